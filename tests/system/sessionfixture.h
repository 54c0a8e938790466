// Recording fakes in every table the match session calls: the engine's
// (a scripted period length, situation and flags), the shell's, the
// session's (a menu manager with a panel stack and scripted choices), the
// clock, the loader and the input.  Each call is logged by name.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "system/dbsvc.h"
#include "system/inputsvc.h"
#include "system/matchset.h"
#include "system/matchsvc.h"
#include "system/session.h"
#include "system/sessionsvc.h"
#include "system/settings.h"
#include "system/shellsvc.h"

namespace sessiontest {

// Scripts a match session from a test and records what the session does. The test sets fields of
// this struct. The bind functions of SessionFixture then fill the service tables with small
// functions that capture nothing, and these read the script and write their log through the global
// w. Time and input are scripted too: the clock moves only when advanced, and keys, buttons and
// match events are looked up by the number of steps run so far. SetUp must run before any fake is
// called, and TearDown puts the real tables back before w goes null.
struct World {
    std::vector<std::string> log;
    // Engine.
    int64_t steps = 0;          // in the current period
    // Compared with the steps of the current period, which startperiod sets back to 0. With 100,
    // periodstate still answers 0 after 99 steps and changes at the 100th.
    int64_t periodsteps = 100;  // a period ends after this many steps
    int lastperiod = 2;         // the match ends with this period
    int period = 0;
    int situation = 9;
    uint32_t seed = 0;
    int initresult = 1;
    int controlled[2] = {1, 0};
    int finalresult = 0;
    int schedulekind = 0;
    // One listener per event number: adding a second for the same event replaces the first, and
    // removing erases the entry whichever function is named.
    std::map<int, void (*)(int)> listeners;
    // Clock and input.
    uint32_t now = 1000;
    // Only the presence of a key counts here and in qat; the value stored is never read, so an
    // entry of 0 still triggers. Each poll made while the total stands at that step sees it.
    std::map<int64_t, int> escapeat;   // total step -> pause seen
    std::map<int64_t, int> qat;        // total step -> Q down
    std::map<int64_t, uint32_t> buttonsat;
    std::map<uint32_t, uint32_t> buttonsatframe;   // frame counter -> buttons (replay steps count too)
    std::map<int64_t, int> eventat;    // total step -> match event fired
    int64_t total = 0;
    // The path must match what the session asks for character by character, backslashes included.
    std::map<std::string, std::string> files;   // path -> contents
    int loads = 0, unloads = 0;
    int presents = 0;
    // Menus: the panel stack and the choices MENU_update gives.
    std::vector<int> panels;
    // Taken from the front, one for each MENU_update call; an empty queue answers -1.
    std::deque<int> choices;
    // Replay.
    int replayframes = 40;
    // In 16.16 fixed point, so 40 frames are 40 << 16 = 2621440.
    int replaypos = 0;
    int playing = 0;
    // Objects the allocators give (null: allocation fails).
    bool failmenu = false;
    int sceneregister = 2;
    std::vector<std::string> scenenames;
    int bannerkind = -1;
    uint32_t decidinghome = 0, decidingaway = 0;
    // Counts BANNER_step calls over the whole test, as BANNER_new does not set it back. The tenth
    // call is the first to answer 1.
    int bannersteps = 0;
};
// Null outside a test, so a fake may run only between SetUp and the end of TearDown.
inline World* w = nullptr;

inline void L(const std::string& s) { w->log.push_back(s); }
inline int countof(const std::string& s) { return (int)std::count(w->log.begin(), w->log.end(), s); }
// Gives the first match only. An absent entry gives -1, which is below every real index, so a
// check of order between two calls needs both to be present.
inline int indexof(const std::string& s)
{
    auto it = std::find(w->log.begin(), w->log.end(), s);
    return it == w->log.end() ? -1 : (int)(it - w->log.begin());
}

// A non-null token for a type the fakes never look inside; it must not be dereferenced. n has to
// stay within 0 to 7, and each T gets its own storage because the array belongs to the
// instantiation.
template <typename T>
T* obj(int n)
{
    static char storage[8];
    return reinterpret_cast<T*>(&storage[n]);
}

// Exists only to have an address that can pass as a SceneList. Its n is not read: the count and
// the names come from the world's scenenames.
struct SceneListFake {
    int n;
};

class SessionFixture : public ::testing::Test {
protected:
    World world;
    // These copies are taken when the fixture object is constructed, before SetUp overwrites the
    // globals, so they hold what was bound before the test.
    MatchEngineServices savedengine = sessionengine;
    ShellServices savedshell = shellservices;
    SessionServices savedsession = sessionservices;
    InputServices savedinput = inputservices;
    SessionIO savedio = sessionio;
    DatabaseServices saveddb = dbservices;
    MatchSettings savedmatch = matchsettings;
    GameSettings savedgame = gamesettings;

    void SetUp() override
    {
        w = &world;
        sessionstate = SessionState{};
        matchdata = MatchData{};
        sessiondata = SessionData{};
        matchsettings.halflength = 5;
        matchsettings.matchtype = 0;
        matchsettings.optionbits = MOPT_AUTOREPLAYS;
        matchsettings.stadiumindex = -1;
        // Has to come before bindio, which replaces the engine's step; in the other order the step
        // that counts the total would be lost, and the scripts keyed by total step would stay at
        // step 0.
        bindengine();
        bindshell();
        bindsession();
        bindio();
        // Only these two entries are cleared; the rest of the input table stays as it was bound.
        inputservices.COMM_isnetgame = nullptr;
        inputservices.COMM_command = nullptr;
        SESSION_hashbegin(&sessionhash);
    }
    void TearDown() override
    {
        sessionengine = savedengine;
        shellservices = savedshell;
        sessionservices = savedsession;
        inputservices = savedinput;
        sessionio = savedio;
        dbservices = saveddb;
        matchsettings = savedmatch;
        gamesettings = savedgame;
        matchdata = MatchData{};
        sessiondata = SessionData{};
        // Last, since the fakes go through w and the tables have to be free of them first.
        w = nullptr;
    }

    static void bindengine()
    {
        MatchEngineServices& e = sessionengine;
        // Starts from an empty table, so nothing bound earlier shows through an entry that is not
        // faked below.
        e = MatchEngineServices{};
        e.init = [](const void* const*, const uint64_t*) { L("match_init"); return w->initresult; };
        e.bindsides = [](int, int) { return 1; };
        e.setrefpoints = [](const int32_t r[3]) {
            L("setrefpoints " + std::to_string(r[0]) + "," + std::to_string(r[1]) + "," + std::to_string(r[2]));
        };
        e.start = [](uint32_t seed) { w->seed = seed; L("match_start " + std::to_string(seed)); };
        e.setschedule = [](int entry, int kind) { L("setschedule " + std::to_string(entry) + "," + std::to_string(kind)); };
        // The step count restarts with each period, while the total goes on.
        e.startperiod = [](int n) { w->period = n; w->steps = 0; L("startperiod " + std::to_string(n)); };
        e.step = [](int32_t, int32_t) { ++w->steps; };
        // Answers 0 while the period runs, 1 when it is over and another follows, 2 when the match
        // is over. With the defaults, step 100 of period 1 gives 1 and step 100 of period 2 gives
        // 2.
        e.periodstate = [] {
            if (w->steps < w->periodsteps)
                return 0;
            return w->period >= w->lastperiod ? 2 : 1;
        };
        e.score = [](int32_t* a, int32_t* b) { *a = 1; *b = 0; };
        // Depends on the seed and the step within the period only: seed 5 after 3 steps gives 5 *
        // 977 + 3 = 4888. The cast comes first so that the product is made in 64 bits.
        e.statehash = [] { return (uint64_t)w->seed * 977 + (uint64_t)w->steps; };
        e.situation = [] { return w->situation; };
        e.requestpause = [] { L("requestpause"); };
        e.controlledcount = [](int t) { return w->controlled[t]; };
        e.finalresult = [] { return w->finalresult; };
        e.schedulekind = [](int) { return w->schedulekind; };
        e.addlistener = [](int ev, void (*f)(int)) { w->listeners[ev] = f; return 1; };
        e.removelistener = [](int ev, void (*)(int)) { w->listeners.erase(ev); return 1; };
    }

    static void bindshell()
    {
        ShellServices& s = shellservices;
        s = ShellServices{};
        s.AUD_setoption = [](int i, int v) { L("AUD_setoption " + std::to_string(i) + "," + std::to_string(v)); };
        s.AUD_requestpause = [](int st) { L("AUD_requestpause " + std::to_string(st)); return 1; };
        s.AUD_applypause = [] { L("AUD_applypause"); };
        s.AUD_update = [] {};
        s.REPLAY_hookEvents = [] { L("REPLAY_hookEvents"); };
        s.REPLAY_recordFrame = [] {};
        s.REPLAY_getLength = [] { return 10 << 16; };
        s.REPLAY_resetLength = [] { L("REPLAY_resetLength"); };
        s.REPLAY_getPlayTime = [](int32_t* a, int32_t* b) { *a = 5; *b = 0; };
        // Playback begins at the end of the recording, so a rewind has the full length to go. The
        // value returned is one more than the frame count, 41 by default.
        s.REPLAY_startPlayback = [](const void*, uint32_t, int32_t) {
            L("REPLAY_startPlayback");
            w->playing = 1;
            w->replaypos = w->replayframes << 16;
            return w->replayframes + 1;
        };
        s.REPLAY_stopPlayback = [](int32_t) { L("REPLAY_stopPlayback"); w->playing = 0; return 1; };
        // Stops at 0 and answers 1 once there. From 40 << 16 in steps of 1 << 16, the fortieth
        // call is the first to do so.
        s.REPLAY_stepBack = [](int32_t a) {
            w->replaypos = std::max(0, w->replaypos - a);
            return w->replaypos == 0 ? 1 : 0;
        };
        // The mirror of REPLAY_stepBack: it stops at the full length and answers 1 there.
        s.REPLAY_stepForward = [](int32_t a) {
            w->replaypos = std::min(w->replayframes << 16, w->replaypos + a);
            return w->replaypos == (w->replayframes << 16) ? 1 : 0;
        };
        s.CAM_pickReplayCamera = [](int32_t pass) { L("CAM_pickReplayCamera " + std::to_string(pass)); };
        s.CAM_selectRecord = [](int32_t a, int32_t b) { L("CAM_selectRecord " + std::to_string(a) + "," + std::to_string(b)); };
        s.CAM_restoreSaved = [] { L("CAM_restoreSaved"); };
        s.IGPOPUP_startMatch = [](int32_t, void (*)(int32_t)) { L("IGPOPUP_startMatch"); };
        s.IGPOPUP_reset = [] { L("IGPOPUP_reset"); };
        s.IGPOPUP_setFrequency = [](int32_t a, int32_t b) {
            L("IGPOPUP_setFrequency " + std::to_string(a) + "," + std::to_string(b));
        };
        s.GFONT_create = [] { L("GFONT_create"); return obj<GameFont>(0); };
        s.GFONT_destroy = [](GameFont*) { L("GFONT_destroy"); };
        s.POPUP_new = [] { L("POPUP_new"); return obj<PopupManager>(1); };
        s.POPUP_create = [](PopupManager*) { L("POPUP_create"); return true; };
        s.POPUP_destroy = [](PopupManager*) { L("POPUP_destroy"); };
        s.POPUP_delete = [](PopupManager*) { L("POPUP_delete"); };
        s.POPUP_isBusy = [](const PopupManager*) { return false; };
        s.POPUP_advance = [](PopupManager*) { L("POPUP_advance"); };
        s.SCTABLE_set = [](const void*, size_t) { L("SCTABLE_set"); return (int)w->scenenames.size(); };
        s.SCENE_chooseFiles = [](int32_t*, int req) {
            L("SCENE_chooseFiles " + std::to_string(req));
            static SceneListFake list;
            return reinterpret_cast<const SceneList*>(&list);
        };
        // The data is logged as a C string, so it must end in a null. A buffer from the fake
        // loader does, and the log then tells files apart by their contents.
        s.SCENE_register = [](int32_t, void* f, size_t) {
            L(std::string("SCENE_register ") + (const char*)f);
            return w->sceneregister;
        };
        s.SCENE_unregister = [](int32_t, void* f, size_t) {
            L(std::string("SCENE_unregister ") + (const char*)f);
            return 1;
        };
    }

    static void bindsession()
    {
        SessionServices& v = sessionservices;
        v = SessionServices{};
        // With failmenu set the call is still logged but gives null, which lets a test follow the
        // path of a failed allocation.
        v.MENU_new = [](GameFont*) { L("MENU_new"); return w->failmenu ? nullptr : obj<MenuManager>(2); };
        v.MENU_delete = [](MenuManager*) { L("MENU_delete"); };
        v.MENU_current = [](const MenuManager*) { return w->panels.empty() ? -1 : w->panels.back(); };
        v.MENU_openPanel = [](MenuManager*, int p) { L("MENU_openPanel " + std::to_string(p)); w->panels.push_back(p); };
        v.MENU_update = [](MenuManager*) {
            if (w->choices.empty())
                return -1;
            const int c = w->choices.front();
            w->choices.pop_front();
            return c;
        };
        // Drops the top panel, so MENU_current then gives the one below it, or -1. It leaves no
        // log entry.
        v.MENU_switchPanel = [](MenuManager*) {
            if (!w->panels.empty())
                w->panels.pop_back();
        };
        v.PBAR_new = [](GameFont*) { L("PBAR_new"); return obj<PlayerBars>(3); };
        v.PBAR_delete = [](PlayerBars*) { L("PBAR_delete"); };
        v.WIPER_new = [] { L("WIPER_new"); return obj<ScreenWiper>(4); };
        v.WIPER_delete = [](ScreenWiper*) { L("WIPER_delete"); };
        v.WIPER_start = [](ScreenWiper*, int k) { L("WIPER_start " + std::to_string(k)); };
        v.WORLD_new = [](GameFont*) { L("WORLD_new"); return obj<MatchWorld>(5); };
        v.WORLD_delete = [](MatchWorld*) { L("WORLD_delete"); };
        v.WORLD_setLive = [](MatchWorld*, int on) { L("live " + std::to_string(on)); };
        v.BANNER_new = [](int kind, MatchWorld*) {
            L("BANNER_new " + std::to_string(kind));
            w->bannerkind = kind;
            return obj<MatchBanner>(6);
        };
        v.BANNER_step = [](MatchBanner*, int32_t) { return ++w->bannersteps >= 10 ? 1 : 0; };
        v.BANNER_delete = [](MatchBanner*) { L("BANNER_delete"); };
        v.FE_recordMatchResult = [] { L("FE_recordMatchResult"); };
        v.GOALSTAR_reset = [] { L("GOALSTAR_reset"); };
        v.SCENE_listcount = [](const SceneList*) { return (int)w->scenenames.size(); };
        // The pointer belongs to the string in scenenames, so that vector must not change while
        // the session holds a name. The index is not checked.
        v.SCENE_listname = [](const SceneList*, int i) { return w->scenenames[(size_t)i].c_str(); };
    }

    static void bindio()
    {
        SessionIO& io = sessionio;
        io = SessionIO{};
        io.nowms = [] { return w->now; };
        io.advance = [](uint32_t ms) { w->now += ms; };
        io.frametime = 33;
        // The return type is spelled out because the two returns, nullptr and a pointer, would not
        // deduce to one type. A missing file gives null, leaves size alone and is neither counted
        // nor logged.
        io.load = [](const char* path, uint32_t* size) -> void* {
            auto it = w->files.find(path);
            if (it == w->files.end())
                return nullptr;
            ++w->loads;
            // Size counts the closing null as well: "forms" is reported as 6 bytes.
            L(std::string("load ") + path);
            *size = (uint32_t)it->second.size() + 1;
            // The session gets the map's own string, not a copy, so writing to it would change the
            // scripted file, and the entry must stay while it is in use.
            return const_cast<char*>(it->second.c_str());
        };
        // Frees nothing, as the map owns the bytes; a test can compare the count with loads.
        io.unload = [](void*) { ++w->unloads; };
        io.clockseed = [] { return 4242u; };
        io.receiveinput = [] { return 1; };
        io.findpause = [] { return w->escapeat.count(w->total) ? 27 : 0; };
        // Slot 2 alone has buttons, the two scripts combined with OR; the other slots read 0.
        io.getinput = [](int slot) {
            auto it = w->buttonsat.find(w->total);
            auto at = w->buttonsatframe.find(sessionstate.framecounter);
            const uint32_t b = (it != w->buttonsat.end() ? it->second : 0u) |
                               (at != w->buttonsatframe.end() ? at->second : 0u);
            return slot == 2 ? b : 0u;
        };
        io.keydown = [](int code) { return code == SESSION_QKEY && w->qat.count(w->total) ? 1 : 0; };
        io.present = [] { ++w->presents; };
        io.addtimer = [](void (*)()) { L("addtimer"); };
        io.removetimer = [](void (*)()) { L("removetimer"); };
        io.playmovie = [](const char* name) { L(std::string("playmovie ") + name); return 1; };
        // Steps are counted across periods for the input script.
        sessionengine.step = [](int32_t, int32_t) {
            ++w->steps;
            // Counted before the event lookup, so an entry at 1 in eventat fires during the first
            // step.
            ++w->total;
            // A loop that never ends fails the test instead of hanging it.
            if (w->total > 200000)
                throw std::runtime_error("the session ran away");
            // The listener runs inside the step and gets the event number; an event nobody listens
            // for is dropped.
            auto ev = w->eventat.find(w->total);
            if (ev != w->eventat.end() && w->listeners.count(ev->second))
                w->listeners[ev->second](ev->second);
        };
    }

    // The three AI files present.
    void aifiles()
    {
        world.files["dataingame\\gen4tbls.t"] = "forms";
        world.files["dataingame\\moai.viv"] = "motions";
        world.files["dataingame\\aiseqs.tbi"] = "seqs";
    }
    // The presentation objects as the runners make them.
    void createobjects()
    {
        // Keeps what the creation prints out of the test's output.
        testing::internal::CaptureStdout();
        ASSERT_EQ(SESSION_createdata(), 0);
        testing::internal::GetCapturedStdout();
        // Drops the calls made during creation, so a test's counts and indexes start from what it
        // does next.
        world.log.clear();
    }
};

} // namespace sessiontest
