// The line-up screen's entry over the sample database (Google Benchmark):
// both teams' lists and line-up lists built, their rows filled and their
// ratings worked out, as SC08 does each time it is entered.  Over the data mkdata writes beside this program
// (or KESTO_BENCH_DATA).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

#include "benchfront.h"
#include "Frontend/femain.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/festate.h"
#include "Frontend/screens/fescreens.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "system/arena.h"
#include "Frontend/fegfx.h"
#include "Frontend/fenav.h"
#include "Frontend/fepc.h"
#include "Frontend/screens/fesc28.h"
#include "Frontend/screens/teamchoice.h"
#include "database/season.h"
#include "database/tmng.h"
#include "win/file.h"
#include "win/madplay.h"
#include "win/window.h"

namespace {

// The database, the screens' handlers and SC08's layout entered once.
bool lineupready()
{
    static const bool ok = [] {
        if (!BENCH_frontEnd())
            return false;
        FE_registerScreens();
        FE_loadDatabase(1);
        FE_setGameMode(GAMEMODE_FRIENDLY);
        feseason.friendlyTeams[0] = 4;
        feseason.friendlyTeams[1] = 9;
        BENCH_enterScreen("SC08");
        return true;
    }();
    return ok;
}

void BM_LineupEntry(benchmark::State& state)
{
    if (!lineupready()) {
        state.SkipWithError("no sample data");
        return;
    }
    ScreenState* s = FE_getScreen();
    for (auto _ : state) {
        FE_callHandler(s, FEMSG_PURGE, 0);
        FE_callHandler(s, FEMSG_PRE_ENTER, FE_makeId("SC08"));
    }
    FE_setLeaving(0);
    FE_setExitCode(0);
}
BENCHMARK(BM_LineupEntry)->Unit(benchmark::kMicrosecond);

} // namespace

// The team choice and venue screens' frames (target 1 ms each): one SC02
// frame while both sides' badges turn (the tick that steps the turns, then
// the renderer redrawing what changed), and one SC03 frame with the ground
// film playing (the tick that services the film, then the redraw).
namespace {

// The database, the graphics, the renderer and the screens' handlers.
bool teamchoiceready()
{
    static const bool ok = [] {
        if (!lineupready())
            return false;
        FE_openGraphics();
        FEPC_open();
        FE_incrementalDrawing = 1;
        IMG_fade.screen = IMG_fade.blend = 255;
        setwindow(FE_graphics.image);
        FILE_init(0, 0, 0);
        MAD_init();
        return FE_graphics.image != nullptr;
    }();
    return ok;
}

void teamchoiceframe()
{
    FE_callHandler(FE_getScreen(), FEMSG_TICK_SCREEN, 0);
    int whole = 0;
    FEPC_drawFrame(&whole);
    benchmark::ClobberMemory();
}

void BM_TeamChoiceFrameDuringBadgeTurn(benchmark::State& state)
{
    if (!teamchoiceready())
        return state.SkipWithError("no sample data");
    BENCH_enterScreen("SC02");
    teamchoiceframe();
    for (auto _ : state) {
        // Both sides keep turning: a new step whenever a turn has ended.
        state.PauseTiming();
        for (int side = 0; side < 2; side++)
            if (teamchoice && teamchoice->badgeDirection[side] == 0)
                FE_callHandler(FE_getScreen(), FEMSG_SELECTION_RIGHT, FEOBJ_id(side ? "BT02" : "BT01"));
        state.ResumeTiming();
        teamchoiceframe();
    }
}
BENCHMARK(BM_TeamChoiceFrameDuringBadgeTurn)->Unit(benchmark::kMicrosecond);

void BM_VenueFrameWithGroundFilm(benchmark::State& state)
{
    if (!teamchoiceready())
        return state.SkipWithError("no sample data");
    FE_graphics.reducedEffects = 0;
    BENCH_enterScreen("SC03");
    teamchoiceframe();
    for (auto _ : state) {
        teamchoiceframe();
        // A film that ended starts again (outside the measured frame).
        if (MAD_isfinished()) {
            state.PauseTiming();
            FE_callHandler(FE_getScreen(), FEMSG_SELECTION_RIGHT, FEOBJ_id("BT01"));
            state.ResumeTiming();
        }
    }
    // The film's own count: frames decoded and drawn while measured.
    state.counters["decoded"] = MAD_state().decoded;
    state.counters["drawn"] = MAD_state().drawn;
}
BENCHMARK(BM_VenueFrameWithGroundFilm)->Unit(benchmark::kMicrosecond);

} // namespace

// The main menu to the friendly set-up (target 50 ms): leaving SC01 (its
// settings stored, its chooser freed) and entering SC63 (its team list
// built and sorted, its layout loaded), then the new screen's first frame
// drawn; without the fades, which take their own frames.
namespace {

void BM_MainMenuToFriendlySetUp(benchmark::State& state)
{
    if (!teamchoiceready())
        return state.SkipWithError("no sample data");
    FE_graphics.fadesOff = 1;
    for (auto _ : state) {
        state.PauseTiming();
        FE_changeScreen("SC01");
        teamchoiceframe();
        state.ResumeTiming();
        FE_changeScreen("SC63");
        int whole = 0;
        FEPC_drawFrame(&whole);
        benchmark::ClobberMemory();
        if (strcmp(FE_getScreen()->name, "SC63") != 0 || !whole)
            return state.SkipWithError("the friendly set-up not entered, or its first frame not drawn whole");
    }
    FE_graphics.fadesOff = 0;
}
BENCHMARK(BM_MainMenuToFriendlySetUp)->Unit(benchmark::kMillisecond);

} // namespace

// The credits' frame (target 1 ms): the seventeen lines moved on and laid
// out again, centred by their measured width, then the renderer redrawing
// them.  The screen's own locals are copied, so that the scroll starts
// again from the top before it would leave the screen.
#include "Frontend/fefont.h"
#include "Frontend/screens/fesc77.h"

namespace {

void BM_CreditsFrame(benchmark::State& state)
{
    if (!teamchoiceready() || !FE_openFont())
        return state.SkipWithError("no sample data");
    // Leaving the line-up marks the run as leaving: the credits are entered
    // after it.
    FE_changeScreen("SC77");
    FE_setLeaving(0);
    if (!SC77_locals())
        BENCH_enterScreen("SC77");
    if (!SC77_locals())
        return state.SkipWithError("no credits screen");
    CreditsLocals credits = *SC77_locals();
    int whole = 0;
    FEPC_drawFrame(&whole);
    for (auto _ : state) {
        if (credits.text.passes) {
            state.PauseTiming();
            credits.text.passes = 0;
            credits.text.top = credits.text.start;
            SC77_prepareLines(&credits.text);
            state.ResumeTiming();
        }
        SC77_scroll(&credits);
        FEPC_drawFrame(&whole);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CreditsFrame)->Unit(benchmark::kMicrosecond);
// The team sheet (targets: opening the line-up view within 50 ms, a frame
// with the highlight ring gliding within 1 ms): the line-up view opened
// from the overview (the list, the rows, the diagram), and one frame while
// the ring glides between two players (the tick that moves it, then the
// redraw).
} // namespace

namespace {

void BM_TeamSheetLineupViewOpening(benchmark::State& state)
{
    if (!teamchoiceready())
        return state.SkipWithError("no sample data");
    BENCH_enterScreen("SC16");
    ScreenState* s = FE_getScreen();
    for (auto _ : state) {
        FE_callHandler(s, FEMSG_BUTTON_SELECTED, FEOBJ_id("BT02"));
        state.PauseTiming();
        FE_callHandler(s, FEMSG_MENU_SELECTION, FEOBJ_id("BT24"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TeamSheetLineupViewOpening)->Unit(benchmark::kMicrosecond);

void BM_TeamSheetFrameWithTheRingGliding(benchmark::State& state)
{
    if (!teamchoiceready())
        return state.SkipWithError("no sample data");
    BENCH_enterScreen("SC16");
    ScreenState* s = FE_getScreen();
    FE_callHandler(s, FEMSG_BUTTON_SELECTED, FEOBJ_id("BT02"));
    teamchoiceframe();
    int n = 0;
    for (auto _ : state) {
        // A new player every 30 frames: the ring glides most of the time.
        if (n++ % 30 == 0) {
            state.PauseTiming();
            FE_highlightId(FEOBJ_id(n % 60 == 1 ? "PLN1" : "PLN9"));
            state.ResumeTiming();
        }
        teamchoiceframe();
    }
    FE_callHandler(s, FEMSG_MENU_SELECTION, FEOBJ_id("BT24"));
}
BENCHMARK(BM_TeamSheetFrameWithTheRingGliding)->Unit(benchmark::kMicrosecond);
// The season's next-match hub with a 20-team league (targets: entering it
// within 50 ms with its fixture texts and both badges; one frame within
// 1 ms): entered from the user-team hub each time, then its frames.
} // namespace

namespace {

// Entering a screen again and again keeps the arena as a first entry and
// frame left it: a block more each time would fill the arena's table.
struct ArenaKept {
    int blocks = BENCH_arenaBlocksInUse();
    void check(benchmark::State& state) const
    {
        static char why[80];
        if (const int more = BENCH_arenaBlocksInUse() - blocks; more > 0) {
            snprintf(why, sizeof why, "%d arena blocks more after %lld entries", more, (long long)state.iterations());
            state.SkipWithError(why);
        }
    }
};

bool seasonready()
{
    static const bool ok = [] {
        if (!teamchoiceready())
            return false;
        feseason.chosenMarks[0] = 1;
        FE_setGameMode(GAMEMODE_SEASON);
        BENCH_enterScreen("SC58");
        return SEASON_isCreated() != 0 && TMNG_getTeamCount(0) >= 0;
    }();
    return ok;
}

void BM_SeasonHubEntry(benchmark::State& state)
{
    if (!seasonready())
        return state.SkipWithError("no sample data or no season");
    BENCH_enterScreen("SC59");
    BENCH_enterScreen("SC58");
    teamchoiceframe();
    const ArenaKept kept;
    for (auto _ : state) {
        state.PauseTiming();
        BENCH_enterScreen("SC59");
        BENCH_leaveScreen();
        state.ResumeTiming();
        FE_enterScreen("SC58");
        teamchoiceframe();
    }
    kept.check(state);
}
BENCHMARK(BM_SeasonHubEntry)->Unit(benchmark::kMillisecond);

void BM_SeasonHubFrame(benchmark::State& state)
{
    if (!seasonready())
        return state.SkipWithError("no sample data or no season");
    BENCH_enterScreen("SC58");
    teamchoiceframe();
    for (auto _ : state)
        teamchoiceframe();
}
BENCHMARK(BM_SeasonHubFrame)->Unit(benchmark::kMicrosecond);

// The statistics lists (SC28, the players of the league's teams):
// entered from the hub each time (within 50 ms), and their sort by points
// with FE_sort beside std::sort of the same pointers, the ratio of the two
// reported as "fe_over_std".
void BM_StatsListsEntry(benchmark::State& state)
{
    if (!seasonready())
        return state.SkipWithError("no sample data or no season");
    BENCH_enterScreen("SC58");
    BENCH_enterScreen("SC28");
    teamchoiceframe();
    const ArenaKept kept;
    for (auto _ : state) {
        state.PauseTiming();
        BENCH_enterScreen("SC58");
        BENCH_leaveScreen();
        state.ResumeTiming();
        FE_enterScreen("SC28");
        teamchoiceframe();
    }
    kept.check(state);
    const Sc28Lists* l = SC28_lists();
    state.counters["players"] = l ? l->count[0] + l->count[1] : 0;
}
BENCHMARK(BM_StatsListsEntry)->Unit(benchmark::kMillisecond);

bool bypoints(const StatsEntry* a, const StatsEntry* b)
{
    const int va = SC28_value(a, SC28_POINTS, 0), vb = SC28_value(b, SC28_POINTS, 0);
    return va != vb ? va > vb : strncmp(a->team->name, b->team->name, sizeof a->team->name) < 0;
}

void BM_StatsListsSort(benchmark::State& state)
{
    if (!seasonready())
        return state.SkipWithError("no sample data or no season");
    BENCH_enterScreen("SC28");
    const Sc28Lists* l = SC28_lists();
    if (!l || l->count[0] < 2)
        return state.SkipWithError("no lists");
    // The outfield players repeated up to a full list's 608 entries.
    std::vector<StatsEntry*> from;
    for (int i = 0; (int)from.size() < SC28_PLAYERS; i = (i + 1) % l->count[0])
        from.push_back(l->list[0][i]);
    std::vector<StatsEntry*> work;
    double fetime = 0, stdtime = 0;
    for (auto _ : state) {
        work = from;
        auto t0 = std::chrono::steady_clock::now();
        SC28_sortEntries(work.data(), (int)work.size(), SC28_POINTS, 0);
        auto t1 = std::chrono::steady_clock::now();
        work = from;
        auto t2 = std::chrono::steady_clock::now();
        std::sort(work.begin(), work.end(), bypoints);
        auto t3 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(work.data());
        fetime += std::chrono::duration<double>(t1 - t0).count();
        stdtime += std::chrono::duration<double>(t3 - t2).count();
    }
    state.counters["entries"] = (double)from.size();
    state.counters["fe_over_std"] = stdtime > 0 ? fetime / stdtime : 0;
}
BENCHMARK(BM_StatsListsSort)->Unit(benchmark::kMicrosecond);

// The season lists over the same 20-team league (targets: entering the
// table or the fixtures within 50 ms each; one table frame while it
// scrolls within 1 ms): entered from the hub each time.
void BM_SeasonListEntry(benchmark::State& state, const char* screen)
{
    if (!seasonready())
        return state.SkipWithError("no sample data or no season");
    BENCH_enterScreen("SC58");
    FE_selectCompetition(0);
    BENCH_enterScreen(screen);
    teamchoiceframe();
    const ArenaKept kept;
    for (auto _ : state) {
        state.PauseTiming();
        BENCH_enterScreen("SC58");
        FE_selectCompetition(0);
        BENCH_leaveScreen();
        state.ResumeTiming();
        FE_enterScreen(screen);
        teamchoiceframe();
    }
    kept.check(state);
    BENCH_enterScreen("SC58");
}
BENCHMARK_CAPTURE(BM_SeasonListEntry, Table, "SC09")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SeasonListEntry, Fixtures, "SC10")->Unit(benchmark::kMillisecond);

void BM_TableFrameWhileScrolling(benchmark::State& state)
{
    if (!seasonready())
        return state.SkipWithError("no sample data or no season");
    FE_selectCompetition(0);
    BENCH_enterScreen("SC09");
    ScreenState* s = FE_getScreen();
    teamchoiceframe();
    int n = 0;
    for (auto _ : state) {
        // Down to the last page and back up, a row a frame.
        FE_callHandler(s, (n++ / 10) % 2 ? FEMSG_SELECTION_UP : FEMSG_SELECTION_DOWN, FEOBJ_id("BT02"));
        teamchoiceframe();
    }
    BENCH_enterScreen("SC58");
}
BENCHMARK(BM_TableFrameWhileScrolling)->Unit(benchmark::kMicrosecond);

} // namespace

// After the match (targets: one portrait composed within 1 ms; one awards
// frame with its bars filling within the 1 ms frame): a player's portrait
// composed again for another player of the squad (head layers and kit
// into its image), and one SC72 frame entered from the line-up, so that
// its bars fill stage by stage (the tick that steps them, then the
// redraw), over invented sides with awards on both.
#include "Frontend/fplayer.h"
#include "Frontend/screens/fesc72.h"
#include "cmn/ticks.h"
#include "database/invent.h"
#include "match/stat.h"

namespace {

InventedSide benchsides[2];

bool afterready()
{
    static const bool ok = [] {
        if (!teamchoiceready())
            return false;
        INVENT_buildside(&benchsides[0], 4, 11);
        INVENT_buildside(&benchsides[1], 9, 12);
        INVENT_bindside(0, &benchsides[0]);
        INVENT_bindside(1, &benchsides[1]);
        const uint8_t award[2][5] = {{50, 20, 0, 50, 25}, {0, 10, 50, 25, 0}};
        for (int t = 0; t < 2; t++) {
            SummaryHalf& h = matchsummary.teams[t];
            h.resultPoints = award[t][0], h.goalPoints = award[t][1], h.potmPoints = award[t][2];
            h.chancePoints = award[t][3], h.fairPlayPoints = award[t][4];
        }
        return true;
    }();
    return ok;
}

void BM_PortraitCompose(benchmark::State& state)
{
    if (!afterready())
        return state.SkipWithError("no sample data");
    BENCH_enterScreen("SC23");
    if (!FPLAYER_data)
        return state.SkipWithError("no portraits");
    int n = 0;
    for (auto _ : state) {
        const PlayerView& p = benchsides[0].players[n++ % SQUAD_MAX];
        FPLAYER_setPlayer(0, &p, 0);
        benchmark::ClobberMemory();
    }
    BENCH_enterScreen("SC08");
}
BENCHMARK(BM_PortraitCompose)->Unit(benchmark::kMicrosecond);

void BM_AwardsFrameWithBarsFilling(benchmark::State& state)
{
    if (!afterready())
        return state.SkipWithError("no sample data");
    // Leaving the line-up would start the match: the awards are entered
    // straight after it.
    auto fromlineup = [] {
        BENCH_enterScreen("SC08");
        BENCH_enterScreen("SC72");
        teamchoiceframe();
    };
    fromlineup();
    if (!SC72_state())
        return state.SkipWithError("no awards screen");
    for (auto _ : state) {
        // Two ticks a frame; the stages begin again once they have ended.
        state.PauseTiming();
        advanceticks();
        advanceticks();
        const Sc72State* s = SC72_state();
        if (!s || s->stage >= SC72_STAGES)
            fromlineup();
        state.ResumeTiming();
        teamchoiceframe();
    }
    BENCH_enterScreen("SC08");
}
BENCHMARK(BM_AwardsFrameWithBarsFilling)->Unit(benchmark::kMicrosecond);

} // namespace
