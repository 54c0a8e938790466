// The engine's crowd and chants over the recording host, with the crowd and
// chant slots (2 to 7) logged as well.
#pragma once
#include "aevfixture.h"
#include "audio/aevchant.h"
#include "audio/aevcrowd.h"
#include "match/evt.h"
#include "match/stat.h"

struct CrowdLog {
    std::vector<std::array<int, 2>> reactions;   // slot 2: type, level
    std::vector<int> levels;                     // slot 4
    std::vector<std::array<int, 5>> chants;      // slot 5
    std::vector<int> fades;                      // slot 6
    std::vector<int> samples;                    // slot 7
};
inline CrowdLog crowdlog;

class CrowdTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        crowdlog = CrowdLog{};
        audparts = AUD_builtparts();
        // The engine's own parts only: the host side stays out of it.
        audparts.crowdinit = nullptr;
        audparts.chantinit = nullptr;
    }
    void begin(int matchtype = MATCHTYPE_NORMAL)
    {
        AudioHostCallbacks h = recordinghooks();
        h.crowdevent = [](int type, int level) { crowdlog.reactions.push_back({type, level}); };
        h.crowdlevel = [](int level) { crowdlog.levels.push_back(level); };
        h.chantstart = [](int side, int in, int out, int hold, int volume) {
            crowdlog.chants.push_back({side, in, out, hold, volume});
        };
        h.chantfade = [](int t) { crowdlog.fades.push_back(t); };
        h.crowdsample = [](int level) { crowdlog.samples.push_back(level); };
        start(matchtype, h);
    }
    // Period 'index' starts at the current tick.
    static void period(int index)
    {
        matchclock.periodIndex = index;
        matchclock.periodKind = index == 4 ? PERIOD_SHOOTOUT : index;
        AEV_periodstart();
    }
    static void ball(int32_t x, int32_t z)
    {
        matchball.position.x = x;
        matchball.position.z = z;
    }
};
