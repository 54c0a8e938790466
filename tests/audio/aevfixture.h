// The event engine over a recording host on a cleared match: every slot
// the engine calls is logged, reserved blocks come from the test's own
// memory, and "audsfx.w" is whatever the test puts there.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/aev.h"
#include "audio/aevsfx.h"
#include "audio/aevspeech.h"
#include "audio/audparts.h"
#include "match/matchfixture.h"
#include "match/rnd.h"

struct RecordingHost {
    std::list<std::vector<uint8_t>> blocks;
    std::map<std::string, int32_t> reserved;   // name -> size
    std::vector<std::string> freed;
    std::set<std::string> refuse;              // names the reserve slot answers 0 for
    std::optional<std::string> paramfile;      // "audsfx.w": none when missing
    std::vector<std::string> filesasked;
    int variants = 2;                          // what slot 12 answers
    std::set<int> unrecorded;                  // events slot 12 answers 0 for
    int takes = 1;                             // what slot 13 answers
    std::vector<std::array<int, 5>> lines;     // slot 13: player, team, event, variant, mode
    std::vector<std::array<int, 4>> ducks;     // slot 9
    std::vector<std::array<int, 2>> samples;   // slot 0: id, volume
    std::vector<std::array<int, 4>> patches;   // slot 1: bank, id, pan, volume
};
inline RecordingHost host;

namespace hostfn {
inline int freeblock(void* b)
{
    for (auto it = host.blocks.begin(); it != host.blocks.end(); ++it) {
        if (it->data() == b) {
            host.blocks.erase(it);
            host.freed.push_back("block");
            break;
        }
    }
    return 0;
}
inline int reserve(const char* name, void** out, int32_t size)
{
    host.reserved[name] = size;
    if (host.refuse.count(name)) {
        *out = nullptr;
        return 1;
    }
    host.blocks.emplace_back(size_t(size), uint8_t(0xCD));
    *out = host.blocks.back().data();
    return 1;
}
inline int32_t loadfile(const char* name, void* buffer, int32_t size)
{
    host.filesasked.push_back(name);
    if (std::string(name) != "audsfx.w" || !host.paramfile)
        return 0;
    size_t n = std::min(host.paramfile->size(), size_t(size));
    memcpy(buffer, host.paramfile->data(), n);
    return int32_t(host.paramfile->size());
}
inline void playsample(int id, int v) { host.samples.push_back({id, v}); }
inline void playpatch(int bank, int id, int pan, int v) { host.patches.push_back({bank, id, pan, v}); }
inline void ducking(int a, int b, int c, int d) { host.ducks.push_back({a, b, c, d}); }
inline int eventsamples(int e) { return host.unrecorded.count(e) ? 0 : host.variants; }
inline int playeventfor(int p, int t, int e, int v, int m)
{
    host.lines.push_back({p, t, e, v, m});
    return host.takes;
}
} // namespace hostfn

inline AudioHostCallbacks recordinghooks()
{
    AudioHostCallbacks h{};
    h.free = hostfn::freeblock;
    h.reserve = hostfn::reserve;
    h.loadfile = hostfn::loadfile;
    h.playsample = hostfn::playsample;
    h.playpatch = hostfn::playpatch;
    h.speechducking = hostfn::ducking;
    h.eventsamples = hostfn::eventsamples;
    h.playeventfor = hostfn::playeventfor;
    return h;
}

class EngineTest : public MatchTest {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        host = RecordingHost{};
        audparts = AudioParts{};
        AEV_resethooks();
        AEV_clear();
        rnd_seed(11);
        matchclock.stepTicks = 2;
        matchclock.periodLength = 2700;
    }
    void TearDown() override
    {
        AEV_free();
        AEV_resethooks();
        audparts = AudioParts{};
    }
    // Hooks installed for the match type in the settings, then load and
    // reset.
    void start(int matchtype = MATCHTYPE_NORMAL, AudioHostCallbacks h = recordinghooks())
    {
        matchsettings.matchtype = matchtype;
        AEV_setmemoryhooks(h);
        AEV_setsoundhooks(h);
        AEV_setspeechhooks(h);
        AEV_load();
        AEV_reset();
        AEV_matchstart();
    }
    static void at(uint32_t tick) { matchclock.totalTicks = int32_t(tick); }
    // n steps of the match clock, the engine ticked after each.
    static void ticks(int n)
    {
        for (int i = 0; i < n; i++) {
            matchclock.totalTicks += matchclock.stepTicks;
            AEV_tick();
        }
    }
};
