// A scenario runner for the in-play commentary: a match set up in its real
// records (ball, clock, state, pitch, two teams of players with positions,
// playing directions and squad slots), engine entry points called by name,
// the clock advanced through AEV_tick, and a transcript of every host call
// the engine makes, each with its tick:
//
//     t=1234 slot13 pid=417 team=0 ev=650 var=0 mode=2
//     t=1236 slot2 type=7 level=80
//     t=1240 slot10 pid=403 mode=0
//
// Tests state the events that matter ("706 said once, 664 never").
#pragma once
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "aevfixture.h"
#include "audio/aevcomm.h"
#include "audio/aevcrowd.h"
#include "audio/aevplay.h"
#include "audio/aevrating.h"
#include "audio/aevtackle.h"
#include "audio/aevtouch.h"
#include "audio/audparts.h"
#include "database/matchside.h"
#include "match/bpath.h"
#include "match/ref.h"
#include "match/stat.h"

struct Transcript {
    std::vector<std::string> lines;
    int nameanswer = 1;                // what slot 10 answers

    void add(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char text[160];
        va_list args;
        va_start(args, format);
        int n = snprintf(text, sizeof text, "t=%u ", unsigned(AEV_now()));
        vsnprintf(text + n, sizeof text - size_t(n), format, args);
        va_end(args);
        lines.emplace_back(text);
    }
    // How many lines of the transcript hold the text (e.g. "ev=706 ").
    int count(const std::string& part) const
    {
        int n = 0;
        for (const std::string& l : lines)
            n += (l + " ").find(part) != std::string::npos;
        return n;
    }
    int said(int event) const { return count(" ev=" + std::to_string(event) + " "); }
    int crowd(int type) const { return count(" slot2 type=" + std::to_string(type) + " "); }
    int names() const { return count(" slot10 "); }
    std::string text() const
    {
        std::string s;
        for (const std::string& l : lines)
            s += l + "\n";
        return s;
    }
};
inline Transcript transcript;

namespace scenariofn {
inline int playeventfor(int p, int t, int e, int v, int m)
{
    transcript.add("slot13 pid=%d team=%d ev=%d var=%d mode=%d", p, t, e, v, m);
    return 1;
}
inline void crowdevent(int type, int level)
{
    transcript.add("slot2 type=%d level=%d", type, level);
}
inline int sayname(int p, int mode)
{
    transcript.add("slot10 pid=%d mode=%d", p, mode);
    return transcript.nameanswer;
}
inline void playsample(int id, int v)
{
    transcript.add("slot0 id=%d volume=%d", id, v);
}
inline int playevent(int e, int v, int m)
{
    transcript.add("slot14 ev=%d var=%d mode=%d", e, v, m);
    return 1;
}
inline void crowdstart(int level)
{
    transcript.add("slot3 level=%d", level);
}
inline void prematchtail()
{
    transcript.add("slot15");
}
} // namespace scenariofn

// One call of an engine entry point: its name, up to two players (by team
// and list place, -1 none) and a value.
struct ScenarioCall {
    std::string name;
    int a = -1, b = -1;
    int value = 0;
    int ticks = 0;                     // engine ticks after the call
};

class ScenarioTest : public EngineTest {
protected:
    PlayerView views[2][SQUAD_MAX] = {};

    void SetUp() override
    {
        EngineTest::SetUp();
        transcript = Transcript{};
        audparts = AUD_builtparts();
        audparts.crowdinit = nullptr;
        audparts.chantinit = nullptr;
        matchsettings.halflength = 4;
        matchstate.phase = PHASE_OPENPLAY;
        matchclock.periodLength = 240;
        matchball.path.outTick = BPATH_NOTICK;
        matchball.flightTicks = 0;
        for (int t = 0; t < 2; t++) {
            MatchTeamSetup& s = matchteamsetup[t];
            s.squadSize = 18;
            s.onPitch = TEAM_PLAYERS;
            for (int i = 0; i < SQUAD_MAX; i++) {
                views[t][i] = PlayerView{};
                views[t][i].nameSpeech = uint16_t(400 + 20 * t + i);
                if (i < 18)
                    s.squad[i] = &views[t][i];
            }
            for (int i = 0; i < TEAM_PLAYERS; i++) {
                PlayerRecord* p = player(t, i);
                p->view = &views[t][i];
                // Team 0 defends the -z goal, team 1 the +z goal; a line-up
                // of four rows in each own half.
                int32_t row = i == 0 ? 0 : 1 + (i - 1) / 4;
                int32_t z = -(pitchgeom.halfLength - 100) + row * 700;
                place(p, i == 0 ? 0 : -900 + 600 * ((i - 1) % 4), t == 0 ? z : -z);
            }
        }
        matchteams[1].end = 1;
    }

    // The engine over the transcript host, at the first period's start.
    void begin(int matchtype = MATCHTYPE_NORMAL)
    {
        AudioHostCallbacks h = recordinghooks();
        h.playeventfor = scenariofn::playeventfor;
        h.crowdevent = scenariofn::crowdevent;
        h.sayname = scenariofn::sayname;
        h.playsample = scenariofn::playsample;
        h.playevent = scenariofn::playevent;
        h.crowdstart = scenariofn::crowdstart;
        h.prematchtail = scenariofn::prematchtail;
        start(matchtype, h);
        at(100000);
        matchclock.periodIndex = 0;
        matchclock.periodKind = PERIOD_FIRST;
        matchclock.periodSeconds = 60;
        AEV_periodstart();
    }

    static PlayerRecord* who(int code) { return code < 0 ? nullptr : player(code / 100, code % 100); }

    // The entry points by name.
    static void call(const ScenarioCall& c)
    {
        using Fn = std::function<void(PlayerRecord*, PlayerRecord*, int)>;
        static const std::map<std::string, Fn> entries = {
            {"notetouch", [](PlayerRecord* a, PlayerRecord*, int v) { AEV_notetouch(a, v); }},
            {"notenewtoucher", [](PlayerRecord* a, PlayerRecord*, int) { AEV_notenewtoucher(a); }},
            {"notetouch5", [](PlayerRecord* a, PlayerRecord*, int) { AEV_notetouch5(a); }},
            {"notetouch6", [](PlayerRecord* a, PlayerRecord*, int) { AEV_notetouch6(a); }},
            {"notetouch7", [](PlayerRecord* a, PlayerRecord*, int) { AEV_notetouch7(a); }},
            {"notetouch8", [](PlayerRecord* a, PlayerRecord*, int) { AEV_notetouch8(a); }},
            {"cleartouches", [](PlayerRecord*, PlayerRecord*, int) { AEV_cleartouches(); }},
            {"notekick", [](PlayerRecord* a, PlayerRecord*, int) { AEV_notekick(a); }},
            {"kickcomment", [](PlayerRecord* a, PlayerRecord*, int v) { AEV_kickcomment(a, v); }},
            {"passreceived", [](PlayerRecord* a, PlayerRecord*, int) { AEV_passreceived(a); }},
            {"controlcomment", [](PlayerRecord* a, PlayerRecord*, int) { AEV_controlcomment(a); }},
            {"markdribbler", [](PlayerRecord* a, PlayerRecord*, int) { AEV_markdribbler(a); }},
            {"tacklebegin", [](PlayerRecord* a, PlayerRecord* b, int) { AEV_tacklebegin(a, b); }},
            {"tackleoutcome", [](PlayerRecord*, PlayerRecord*, int v) { AEV_tackleoutcome(v); }},
            {"tacklemarka", [](PlayerRecord*, PlayerRecord*, int) { AEV_tacklemarka(); }},
            {"tacklemarkb", [](PlayerRecord*, PlayerRecord*, int) { AEV_tacklemarkb(); }},
            {"tacklestage", [](PlayerRecord*, PlayerRecord*, int v) { AEV_tacklestage(v); }},
            {"refereefirstcall", [](PlayerRecord*, PlayerRecord*, int v) { AEV_refereefirstcall(v); }},
            {"refereecard", [](PlayerRecord*, PlayerRecord*, int v) { AEV_refereecard(v); }},
            {"tacklecomment", [](PlayerRecord*, PlayerRecord*, int) { AEV_tacklecomment(); }},
            {"foulcommentdue", [](PlayerRecord*, PlayerRecord*, int) { AEV_foulcommentdue(); }},
            {"foulcomment", [](PlayerRecord*, PlayerRecord*, int) { AEV_foulcomment(); }},
            {"markrating", [](PlayerRecord* a, PlayerRecord*, int) { AEV_markrating(a); }},
            {"owner", [](PlayerRecord* a, PlayerRecord*, int) { a ? own(a) : loose(); }},
        };
        auto it = entries.find(c.name);
        ASSERT_NE(it, entries.end()) << c.name;
        it->second(who(c.a), who(c.b), c.value);
        ticks(c.ticks);
    }
    static void play(const std::vector<ScenarioCall>& calls)
    {
        for (const ScenarioCall& c : calls)
            call(c);
    }

    // Ball ownership as the match changes it.
    static void own(PlayerRecord* p)
    {
        if (matchball.owner && matchball.owner != p)
            matchball.prevOwner = matchball.owner;
        matchball.owner = p;
    }
    static void loose()
    {
        if (matchball.owner)
            matchball.prevOwner = matchball.owner;
        matchball.owner = nullptr;
    }
    // A kick of the given kind and vector by p, at contact.
    static void kick(PlayerRecord* p, int kind, int32_t dx, int32_t dz, int32_t power = 800)
    {
        p->action.targetRec.dx = dx;
        p->action.targetRec.dz = dz;
        p->action.power = power;
        p->action.kickClass = uint8_t(kind);
        AEV_kickcomment(p, kind);
        loose();
    }
    static int32_t counter(int team, int slot, int c) { return aevratings.players[team][slot].counter[c]; }
    // The commentary's records compared field by field.
    static bool samecomment(const CommentState& a, const CommentState& b)
    {
        for (int i = 0; i < AEV_TOUCHES; i++) {
            if (a.touches.entries[i].kind != b.touches.entries[i].kind ||
                a.touches.entries[i].player != b.touches.entries[i].player)
                return false;
        }
        const TackleRecord &s = a.tackle, &t = b.tackle;
        return a.touches.newest == b.touches.newest && a.kick.kicker == b.kick.kicker &&
               a.kick.previous == b.kick.previous && a.kick.check == b.kick.check && s.tackler == t.tackler &&
               s.tackled == t.tackled && s.outcome == t.outcome && s.card == t.card && s.closed == t.closed &&
               s.foulDue == t.foulDue && s.foulCount == t.foulCount && s.markA == t.markA && s.markB == t.markB &&
               s.stage == t.stage && s.firstCall == t.firstCall && a.naming == b.naming &&
               a.lastNamed == b.lastNamed && a.dribbleMark == b.dribbleMark;
    }
    static void ballat(int32_t x, int32_t y, int32_t z)
    {
        matchball.position = PitchPoint{x, y, z};
    }
};
