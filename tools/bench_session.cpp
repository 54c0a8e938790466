// bench_session: the match session's frame loop by itself.  A period of
// stand-in services (an engine that only counts its steps, presentation
// objects that do nothing, no drawing) runs in fast pace: after each frame
// the clock moves on by the frame time and nothing waits.  What is timed is
// the loop's own cost a step: input, pause menu, popups, camera, replay
// recording, the hash and the timing.
//
//   bench_session [--check] [--steps N] [--frame MS]
//
// --check exits 1 below 50,000 steps a second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "system/matchset.h"
#include "system/matchsvc.h"
#include "system/session.h"
#include "system/sessionsvc.h"
#include "system/shellsvc.h"

namespace {

// Plain globals, so the captureless lambdas bound below can reach them: the engine's step stub
// raises stepsdone, and its periodstate stub compares it with periodsteps.
int64_t stepsdone, periodsteps;
// Simulated clock in milliseconds, moved only by io.advance. 2,000,000 advances of 33 ms bring it
// to 66,000,000, well short of the 32-bit wrap.
uint32_t nowms;
char objects[8];

// Gives slot n's address as a distinct non-null T*. No T lives there, only one byte, so the
// pointer may be passed around but not dereferenced; a stub that reads its argument needs a real
// object. n must stay below 8.
template <typename T>
T* object(int n)
{
    return reinterpret_cast<T*>(&objects[n]);
}

void bindengine()
{
    MatchEngineServices& e = sessionengine;
    e.init = [](const void* const*, const uint64_t*) { return 1; };
    e.bindsides = [](int, int) { return 1; };
    e.setrefpoints = [](const int32_t*) {};
    e.start = [](uint32_t) {};
    e.setschedule = [](int, int) {};
    // Clears the count, so a call in mid-run would lengthen the period.
    e.startperiod = [](int) { stepsdone = 0; };
    e.step = [](int32_t, int32_t) { ++stepsdone; };
    // Reports the end once enough steps have run: with periodsteps 3 it gives 0 after the second
    // step and 1 after the third. Testing >= still ends the period if several steps pass between
    // two polls.
    e.periodstate = [] { return stepsdone >= periodsteps ? 1 : 0; };
    e.score = [](int32_t* a, int32_t* b) { *a = *b = 0; };
    // Depends on the step count alone, so equal counts hash alike from run to run. The multiplier
    // is odd, so the product, wrapping at 64 bits, differs for different counts.
    e.statehash = []() -> uint64_t { return (uint64_t)stepsdone * 0x9E3779B97F4A7C15ULL; };
    e.situation = [] { return 9; };
}

void bindpresentation()
{
    ShellServices& s = shellservices;
    s.POPUP_update = [](PopupManager*, int32_t) { return 0; };
    s.POPUP_isBusy = [](const PopupManager*) { return false; };
    s.POPUP_draw = [](PopupManager*) { return 0; };
    s.CAM_update = [] {};
    s.REPLAY_recordFrame = [] {};
    s.AUD_update = [] {};
    SessionServices& v = sessionservices;
    v.MENU_current = [](const MenuManager*) { return -1; };
    v.MENU_draw = [](MenuManager*) {};
    v.PBAR_draw = [](PlayerBars*) {};
    v.WIPER_state = [](const ScreenWiper*) { return 0; };
    v.WIPER_draw = [](ScreenWiper*) {};
    v.WORLD_draw = [](MatchWorld*) {};
    v.WORLD_updateNets = [](MatchWorld*) {};
    v.WORLD_setFrameRate = [](MatchWorld*, float) {};
    v.AEV_setreplayflag = [](int) {};
    matchdata.font = object<GameFont>(0);
    matchdata.menus = object<MenuManager>(1);
    matchdata.popups = object<PopupManager>(2);
    matchdata.playerbars = object<PlayerBars>(3);
    matchdata.wiper = object<ScreenWiper>(4);
    matchdata.world = object<MatchWorld>(5);
}

void bindio(uint32_t frametime)
{
    SessionIO& io = sessionio;
    io.nowms = [] { return nowms; };
    io.advance = [](uint32_t ms) { nowms += ms; };
    io.frametime = frametime;
    io.receiveinput = [] { return 1; };
    io.findpause = [] { return 0; };
    io.getinput = [](int) { return 0u; };
    io.keydown = [](int) { return 0; };
    io.driverstate = [](int) {};
    io.present = [] {};
}

} // namespace

int main(int argc, char** argv)
{
    bool check = false;
    int64_t steps = 2000000;
    uint32_t frame = 33;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--check"))
            check = true;
        else if (!strcmp(argv[i], "--steps") && i + 1 < argc)
            steps = atoll(argv[++i]);
        else if (!strcmp(argv[i], "--frame") && i + 1 < argc)
            frame = (uint32_t)atoi(argv[++i]);
        else {
            fprintf(stderr, "usage: bench_session [--check] [--steps N] [--frame MS]\n");
            return 2;
        }
    }
    if (steps < 1 || frame < 1) {
        fprintf(stderr, "bench_session: steps and frame time must be positive\n");
        return 2;
    }
    // Must be set before the loop runs: left at 0, periodstate would report the end before any
    // step.
    periodsteps = steps;
    bindengine();
    bindpresentation();
    bindio(frame);
    matchsettings.halflength = 45;
    SESSION_hashbegin(&sessionhash);
    // Goes through the bound table, so bindengine has to come first.
    sessionengine.startperiod(1);
    sessionstate.period = 1;
    // Taken after all binding and set-up, so only SESSION_frame is timed.
    const auto t0 = std::chrono::steady_clock::now();
    const int r = SESSION_frame(1);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Uses the steps really run, not those asked for; the tiny divisor covers an elapsed time of
    // zero.
    const double rate = (double)stepsdone / (s > 0 ? s : 1e-9);
    printf("bench_session: %lld steps (frame %u ms) in %.3f s: %.0f steps a second (result %d, hash %016llx)\n",
           (long long)stepsdone, frame, s, rate, r, (unsigned long long)sessionhash.h);
    // At the default 2,000,000 steps the limit is 40 seconds. Without --check a slow run still
    // exits 0.
    if (check && rate < 50000.0) {
        printf("bench_session: below 50000 steps a second\n");
        return 1;
    }
    return 0;
}
