// The match engine driver: the step rule by game speed, the tick slices and
// their boundary queue, the skip, the schedule and the period start.
#include <gtest/gtest.h>

#include "enginefixture.h"
#include "match/pass.h"
#include "match/pst.h"

namespace {

// Runs the engine through match_step and reads the results from its global clock, slice queue,
// match state and period schedule. Time is passed in fixed point, where ONE is a whole tick, and
// the usual step asks for two ticks of play and two of the clock. Because that state is shared,
// the fixture starts a match and its first period before each test, and cases that play on start
// again themselves. The last tests turn this round and compare state hashes, to show that earlier
// play leaves no trace in a new match.
constexpr Fixed ONE = 1 << 16;

class DriverTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The match must be started before its period. Together they leave the match in
        // PHASE_OPENING, which later tests rely on as the phase before their own.
        startmatch();
        match_startperiod(0);
    }
};

TEST_F(DriverTest, StepRuleByGameSpeed)
{
    // Speed scales the two ticks asked for: at speed 3 they become 2.5, of which 2 are run and
    // half a tick stays in tickFrac; at speed 4 they become 4 with nothing left over.
    struct Case {
        int32_t speed;
        int32_t stepTicks;
        Fixed frac;
    } cases[] = {
        {0, 2, 0},        {1, 2, ONE / 32}, {2, 2, ONE / 8}, {3, 2, ONE / 2}, {4, 4, 0},
        {5, 2, 0},        // any other speed plays as 0
        {-3, 2, 0},
    };
    for (const Case& c : cases) {
        matchsettings.gamespeed = c.speed;
        // Fractions and carry pass from step to step. Without this, the half tick left by speed 3
        // would show up in the row for speed 4.
        matchclock.tickFrac = matchclock.clockFrac = 0;
        slicequeue.carry = 0;
        match_step(2 * ONE, 2 * ONE);
        EXPECT_EQ(matchclock.stepTicks, c.stepTicks) << "speed " << c.speed;
        EXPECT_EQ(matchclock.tickFrac, c.frac) << "speed " << c.speed;
        EXPECT_EQ(matchclock.stepClockTicks, 2) << "the clock does not run faster, speed " << c.speed;
    }
}

TEST_F(DriverTest, ExcessOverSixTicksIsDropped)
{
    // 5 carried ticks and 2 new ones make 7. Six are run, and the seventh is lost rather than
    // carried, so a backlog cannot build up.
    slicequeue.carry = 5 * ONE;
    int32_t before = matchclock.totalTicks;
    match_step(2 * ONE, 2 * ONE);
    EXPECT_EQ(matchclock.stepTicks, 6);
    EXPECT_EQ(matchclock.totalTicks - before, 6);
    EXPECT_EQ(slicequeue.carry, 0);
}

TEST_F(DriverTest, ABoundaryCutsTheStepAndCarriesTheRest)
{
    // The boundary lies one tick ahead, so the step of two stops there and keeps the other tick as
    // carry. Reaching the boundary also takes it off the queue.
    ASSERT_EQ(match_addslice(1), 1);
    match_step(2 * ONE, 2 * ONE);
    EXPECT_EQ(matchclock.stepTicks, 1);
    EXPECT_EQ(slicequeue.carry, ONE);
    EXPECT_EQ(slicequeue.head, -1);
    EXPECT_EQ(slicequeue.count, 0);
    // The carried tick is added to the two new ones, which makes 3.
    match_step(2 * ONE, 2 * ONE);
    EXPECT_EQ(matchclock.stepTicks, 3);
}

TEST_F(DriverTest, BoundaryQueueKeepsTimeOrder)
{
    TimeSliceQueue& q = slicequeue;
    EXPECT_EQ(match_addslice(0), 0);
    EXPECT_EQ(match_addslice(32768), 0) << "no Fixed holds it";
    ASSERT_EQ(match_addslice(5), 1);
    ASSERT_EQ(match_addslice(3), 1);
    ASSERT_EQ(match_addslice(5), 1) << "already there";
    ASSERT_EQ(match_addslice(9), 1);
    EXPECT_EQ(q.count, 3);
    // An entry stores its distance from the one before it, not from now: boundaries at 3, 5 and 9
    // read 3, 2 and 4. The second 5 reports success but adds no entry.
    std::vector<Fixed> deltas;
    for (int e = q.head; e >= 0; e = q.entries[e].next)
        deltas.push_back(q.entries[e].delta);
    EXPECT_EQ(deltas, (std::vector<Fixed>{3 * ONE, 2 * ONE, 4 * ONE}));

    match_resetslices();
    // Fills the queue with boundaries at 1, 2, 3 and so on, so that the next step stops after one
    // tick and frees exactly one entry.
    for (int i = 0; i < SLICE_ENTRIES; i++)
        ASSERT_EQ(match_addslice(i + 1), 1);
    EXPECT_EQ(match_addslice(40), 0) << "full";
    match_step(2 * ONE, 2 * ONE);
    EXPECT_EQ(q.count, SLICE_ENTRIES - 1);
    EXPECT_GE(q.freeHead, 0) << "the freed entry is the whole free list";
    EXPECT_EQ(q.entries[q.freeHead].next, -1);
    // The boundary refused a moment ago now fits, in the entry just freed.
    EXPECT_EQ(match_addslice(40), 1);
}

TEST_F(DriverTest, BoundaryBeforeAHeadWithAFraction)
{
    // Half a tick run: the head lies 2.5 ticks ahead of now.
    matchclock.tickFrac = ONE / 2;
    // A boundary is counted from the last whole tick but stored from now: with half a tick already
    // run, 3 becomes 2.5.
    ASSERT_EQ(match_addslice(3), 1);
    EXPECT_EQ(slicequeue.entries[slicequeue.head].delta, 2 * ONE + ONE / 2);
    // 2 becomes 1.5 and goes in front. The old head must then shrink from 2.5 to 1, or its
    // boundary would move later.
    ASSERT_EQ(match_addslice(2), 1);
    int head = slicequeue.head;
    EXPECT_EQ(slicequeue.entries[head].delta, ONE + ONE / 2) << "2 ticks from the last whole tick";
    EXPECT_EQ(slicequeue.entries[slicequeue.entries[head].next].delta, ONE);
    // Found as a duplicate although no entry reads 3: 1.5 and 1 add up to the same 2.5 from now.
    EXPECT_EQ(match_addslice(3), 1);
    EXPECT_EQ(slicequeue.count, 2);
}

// The clock ticks each skip slice ran with.
std::vector<int32_t> sliceclock;
// Listener for EVT_SKIPSLICE. It notes the value while the slice is current, since one match_step
// can run many slices and the next overwrites it.
void noteslice(int) { sliceclock.push_back(matchclock.stepClockTicks); }

TEST_F(DriverTest, SkipSlicesAdvanceTheClockSlowlyOrFast)
{
    struct Case {
        int bits;
        int32_t clock;
    } cases[] = {{SKIP_PLAIN, 2}, {SKIP_WAIT, 30}};
    for (const Case& c : cases) {
        startmatch();
        match_startperiod(0);
        evt_addlistener(EVT_SKIPSLICE, noteslice);
        listen(EVT_SKIPSTART);
        listen(EVT_SKIPEND);
        listen(EVT_SKIPWAITED);
        // Both lists outlive a case, so they are emptied for the counts below to cover this case
        // alone.
        sliceclock.clear();
        fired.clear();
        // Each situation's end cancels the skip: ask again until play resumes.
        int steps = 0;
        // The phase is tested first, so steps goes up just when a step follows and ends as the
        // number of steps run. The limit of 20 keeps a skip that never reaches open play from
        // hanging the test.
        while (matchstate.phase != PHASE_OPENPLAY && steps++ < 20) {
            // Without this flag a waiting skip is refused, so it is set before every request.
            matchstate.flags |= MSF_SKIPWAITALLOWED;
            match_skipdeadball(c.bits);
            ASSERT_TRUE(matchstate.flags & (MSF_SKIPREQUEST | MSF_SKIPWAITREQUEST));
            match_step(2 * ONE, 2 * ONE);
        }
        EXPECT_LE(steps, 4) << "a stoppage runs through in a few steps";
        ASSERT_FALSE(sliceclock.empty());
        // The last slice is left out: it runs after the request has gone and takes 30 clock ticks
        // for either kind of skip.
        for (size_t i = 0; i + 1 < sliceclock.size(); i++)
            EXPECT_EQ(sliceclock[i], c.clock) << "bits " << c.bits << " slice " << i;
        EXPECT_EQ(sliceclock.back(), 30) << "the slice after the request was dropped";
        EXPECT_EQ(count(EVT_SKIPSTART), steps);
        EXPECT_EQ(count(EVT_SKIPEND), steps);
        EXPECT_EQ(count(EVT_SKIPWAITED), c.bits == SKIP_WAIT ? steps : 0);
        EXPECT_EQ(matchstate.phase, PHASE_OPENPLAY);
        EXPECT_EQ(matchstate.skipSlices, 1) << "one slice more once play resumed";
        EXPECT_EQ(matchstate.flags & MSF_SKIPREQUEST, 0u);
    }
}

TEST_F(DriverTest, SkipIgnoredInOpenPlayAndWaitNeedsItsPermission)
{
    matchstate.phase = PHASE_OPENPLAY;
    match_skipdeadball(SKIP_PLAIN | SKIP_WAIT);
    EXPECT_EQ(matchstate.flags & (MSF_SKIPREQUEST | MSF_SKIPWAITREQUEST), 0u);
    matchstate.phase = PHASE_THROWIN;
    // Now in a stoppage, the waiting skip is still refused while its flag is clear; the plain one
    // needs no permission.
    matchstate.flags &= ~MSF_SKIPWAITALLOWED;
    match_skipdeadball(SKIP_WAIT);
    EXPECT_EQ(matchstate.flags & MSF_SKIPWAITREQUEST, 0u);
    match_skipdeadball(SKIP_PLAIN);
    EXPECT_TRUE(matchstate.flags & MSF_SKIPREQUEST);
    match_cancelskip(SKIP_PLAIN);
    EXPECT_EQ(matchstate.flags & MSF_SKIPREQUEST, 0u);
}

int busy = 3;
// Answers busy for as many polls as the counter holds, 3 here, and 0 from then on, even once the
// counter is below zero.
int32_t pollbusy(int, int32_t) { return busy-- > 0; }

TEST_F(DriverTest, AWaitingSkipWaitsForEvent36)
{
    evt_addpoller(EVT_SKIPWAIT, pollbusy);
    busy = 3;
    matchstate.flags |= MSF_SKIPWAITALLOWED;
    match_skipdeadball(SKIP_WAIT);
    // Taken before the first step, so the later comparison covers that step too: the skip begins
    // to wait without running a tick.
    int32_t ticks = matchclock.totalTicks;
    match_step(2 * ONE, 2 * ONE);
    EXPECT_TRUE(matchstate.flags & MSF_SKIPWAITING);
    int32_t events = matchclock.eventTicks;
    match_step(2 * ONE, 2 * ONE);
    EXPECT_EQ(matchclock.totalTicks, ticks) << "nothing simulated while waiting";
    EXPECT_EQ(matchclock.eventTicks, events + 2) << "event time runs";
    // Each step polls again, and the wait ends once the poller answers 0. Only then does the match
    // time move.
    while (matchstate.flags & MSF_SKIPWAITING)
        match_step(2 * ONE, 2 * ONE);
    EXPECT_GT(matchclock.totalTicks, ticks);
}

TEST_F(DriverTest, FrozenAndPeriodOverStepNothing)
{
    int32_t ticks = matchclock.totalTicks;
    matchstate.flags |= MSF_FROZEN;
    match_step(2 * ONE, 2 * ONE);
    EXPECT_EQ(matchclock.totalTicks, ticks);
    // Cleared before the other flag is set, so that each of the two is shown to stop the step by
    // itself.
    matchstate.flags &= ~MSF_FROZEN;
    matchclock.periodFlags |= PERF_PERIODOVER;
    match_step(2 * ONE, 2 * ONE);
    EXPECT_EQ(matchclock.totalTicks, ticks);
}

TEST_F(DriverTest, SetPhaseTeamAndEnd)
{
    // There are teams 0 and 1; a 2 is stored as team 0. The call also moves the current phase into
    // prevPhase.
    match_setphase(PHASE_FREEKICK, 2);
    EXPECT_EQ(matchstate.restartTeam, 0);
    EXPECT_EQ(matchstate.prevPhase, PHASE_OPENING);
    match_setphase(PHASE_THROWIN, 1);
    EXPECT_EQ(matchstate.restartEnd, (int32_t)matchteams[1].end);
    // Set by hand on one player, to show that entering open play clears it.
    matchplayers[3].flags |= PLF_TEAMWIDE;
    match_setphase(PHASE_OPENPLAY, 0);
    EXPECT_EQ(matchplayers[3].flags & PLF_TEAMWIDE, 0u);
}

TEST_F(DriverTest, ScheduleModes)
{
    // Half length is in minutes and the schedule in seconds: 5 gives 300, extra time gets a third
    // of that, 100, and mode 4 ten times as much, 3000.
    matchsettings.halflength = 5;
    match_setschedule(0, 0);
    EXPECT_EQ(periodschedule[0].length, 300);
    EXPECT_EQ(periodschedule[1].halfSwap, 1);
    EXPECT_EQ(periodschedule[1].kickoffTeam, 1 - periodschedule[0].kickoffTeam);
    EXPECT_EQ(periodschedule[2].kind, PERIOD_EXTRA);
    EXPECT_EQ(periodschedule[3].length, 100);
    EXPECT_EQ(periodschedule[4].kind, PERIOD_SHOOTOUT);
    match_setschedule(0, 1);
    EXPECT_EQ(periodschedule[2].kind, PERIOD_SECOND) << "a mode other than 0 decides extra time at its end";
    match_setschedule(4, 2);
    EXPECT_EQ(periodschedule[4].kind, PERIOD_SHOOTOUT);
    EXPECT_EQ(periodschedule[4].kickoffTeam, 1);
    match_setschedule(1, 3);
    EXPECT_EQ(periodschedule[1].kind, PERIOD_EXTRA);
    EXPECT_EQ(periodschedule[2].halfSwap, 1 - periodschedule[0].halfSwap);
    match_setschedule(0, 4);
    EXPECT_EQ(periodschedule[0].length, 3000);
    match_setschedule(3, 5);
    EXPECT_EQ(periodschedule[3].kind, PERIOD_SPECIAL);
    EXPECT_EQ(periodschedule[3].length, 300);
    // Entry 5 is past the end. Mode 3 also fills the entry after the one named, as it did with 1
    // and 2 above, so at 4 the whole call is dropped and entry 4 must stay the same byte for byte.
    PeriodEntry before = periodschedule[4];
    match_setschedule(5, 2);
    match_setschedule(4, 3);
    EXPECT_EQ(memcmp(&before, &periodschedule[4], sizeof before), 0) << "entries out of range are left";
}

TEST_F(DriverTest, PeriodStartClockAndEnds)
{
    matchsettings.halflength = 5;
    match_setschedule(0, 0);
    match_startperiod(0);
    EXPECT_EQ(matchclock.minuteTicks, 400);
    EXPECT_EQ(matchclock.periodFlags & 0x3, 0x3);
    EXPECT_NE(matchteams[0].end, matchteams[1].end);
    // Both clocks are set 47 seconds past the scheduled 300, so a second half that simply carried
    // on from them would start at 347.
    matchclock.periodSeconds = 347;   // 47 seconds of added time played
    matchclock.matchSeconds = 347;
    match_startperiod(1);
    EXPECT_EQ(matchclock.matchSeconds, 300) << "the second half starts at the first half's scheduled length";
    match_startperiod(4);
    EXPECT_EQ(matchteams[0].end, matchteams[1].end) << "one goal for the shoot-out";
    EXPECT_EQ(matchstate.restartPhase, PHASE_SHOOTOUT);
    EXPECT_EQ(situationstate.refereeMode, REFMODE_SHOOTOUT);
}

TEST_F(DriverTest, TickOrderTurnsTeamsAndFiresEvent31)
{
    listen(EVT_TICK);
    // The step below covers two ticks, yet the turn changes once and EVT_TICK fires once: both go
    // by the step, not by the tick.
    int32_t turn = matchstate.teamTurn;
    match_step(2 * ONE, 2 * ONE);
    EXPECT_EQ(matchstate.teamTurn, 1 - turn);
    EXPECT_EQ(count(EVT_TICK), 1);
    EXPECT_EQ(matchstate.aimTarget, nullptr);
}

TEST_F(DriverTest, InitClampsTheSettingsBothWays)
{
    // Values too low rise to 0 and most that are too high fall to their limit, but game speed 9
    // becomes 0, not 4, in line with unknown speeds playing as 0. The squad of 2 is raised to 11,
    // level with the players on the pitch.
    matchsettings.matchtype = -4;
    matchsettings.weather = 9;
    matchsettings.ruleword = -1;
    matchsettings.weathereffects = 7;
    matchsettings.gamespeed = 9;
    matchsettings.halflength = -2;
    matchteamsetup[0].onPitch = 40;
    matchteamsetup[0].squadSize = 2;
    matchteamsetup[1].onPitch = -3;
    matchteamsetup[1].option = 5;
    MatchImage none{};
    match_init(&formations(), &none, &none, 0);
    EXPECT_EQ(matchsettings.matchtype, 0);
    EXPECT_EQ(matchsettings.weather, 4);
    EXPECT_EQ(matchsettings.ruleword, 0);
    EXPECT_EQ(matchsettings.weathereffects, 1);
    EXPECT_EQ(matchsettings.gamespeed, 0);
    EXPECT_EQ(matchsettings.halflength, 0);
    EXPECT_EQ(matchteamsetup[0].onPitch, 11);
    EXPECT_EQ(matchteamsetup[0].squadSize, 11);
    EXPECT_EQ(matchteamsetup[1].onPitch, 0);
    EXPECT_EQ(matchteamsetup[1].option, 2);
    EXPECT_EQ(matchteamsetup[0].allComputer, 1);
}

TEST_F(DriverTest, InitForgetsTheCarriersLastDecision)
{
    // What an earlier match left would steer the next one's first pass
    // choice and dribble step.
    passalternate = 1;
    onballdecision = OnBallDecision{24, 0, 24, 0, 3, 7};
    MatchImage none{};
    match_init(&formations(), &none, &none, 0);
    EXPECT_EQ(passalternate, 0);
    EXPECT_EQ(onballdecision.stepLength, 0);
    EXPECT_EQ(onballdecision.stepZ, 0);
    EXPECT_EQ(onballdecision.dribbleCount, 0);
}

TEST_F(DriverTest, StartDependsOnlyOnTheSeed)
{
    // Whatever the process played before, a new match starts alike.
    ASSERT_TRUE(toopenplay());
    // 600 steps of two ticks each leave plenty of used state behind before the first of the two
    // starts.
    for (int i = 0; i < 600; i++)
        match_step(2 * ONE, 2 * ONE);
    // Set away from 1, the value that starting a match has to restore.
    ref_setsubbatch(0);
    startmatch(9);
    match_startperiod(0);
    // This start follows a played match and the next one follows a mere start. With the same seed,
    // equal hashes mean that the play before made no difference.
    uint64_t first = match_statehash();
    startmatch(9);
    match_startperiod(0);
    EXPECT_EQ(match_statehash(), first);
    EXPECT_EQ(ref_subbatch(), 1);
}

TEST_F(DriverTest, ASecondMatchPlaysStepForStepLikeTheFirst)
{
    // Nothing a match leaves behind (a chance under way, a kick's start)
    // may reach the next match of the process.
    // Whole matches: what full time leaves behind counts too.
    matchsettings.halflength = 1;
    // Plays one match from a fixed seed and records the state hash before every step. A period
    // ends on either flag, but full time also ends the match, so later periods may not be played.
    // The limit of 100000 hashes keeps a period that never ends from looping for ever.
    auto play = [] {
        std::vector<uint64_t> hashes;
        startmatch(5);
        for (int n = 0; n < MATCH_PERIODS; n++) {
            match_startperiod(n);
            while (!(matchclock.periodFlags & (PERF_FULLTIME | PERF_PERIODOVER)) && hashes.size() < 100000) {
                hashes.push_back(match_statehash());
                match_step(2 * ONE, 2 * ONE);
            }
            if (matchclock.periodFlags & PERF_FULLTIME)
                break;
        }
        return hashes;
    };
    const std::vector<uint64_t> first = play();
    const std::vector<uint64_t> second = play();
    // Equal lengths come first, as the loop indexes both lists by the first one's size. It then
    // stops at the first step that differs, which is where the two matches part.
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); i++)
        ASSERT_EQ(first[i], second[i]) << "step " << i;
}

}  // namespace
