// The referee: the situation queue and the normal entry, out of play and
// goal attribution, the restart set-up with substitutions, the clock and
// results, and the penalty shoot-out.
#include <gtest/gtest.h>

#include "enginefixture.h"
#include "match/pst.h"

namespace {

// Drives the referee through whole matches and single calls: stoppages, goals, clock, results and
// the shoot-out. RefTest starts a match and runs it into open play, after which a test usually
// puts the ball out or sets the clock by hand, calls a ref_ function and reads the situation, the
// restart and the match log. Table tests run back to open play between cases, so one restart
// cannot leak into the next. ShootoutTest starts in the shoot-out period instead, and
// EngineRefTest leaves the start to its tests because one has to change the setup beforehand.
class RefTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        startmatch();
        match_startperiod(0);
        ASSERT_TRUE(toopenplay());
    }

    static PlayerRecord* player(int t, int i) { return matchteams[t].players[i]; }
    static int32_t W() { return pitchgeom.halfWidth; }
    static int32_t L() { return pitchgeom.halfLength; }
    // The ball out at the point, last touched by `toucher`.
    static void outat(int32_t x, int32_t z, PlayerRecord* toucher)
    {
        // Without an owner the referee has to go by the last kicker. A test that wants an owner
        // must set one after this call.
        matchball.owner = matchball.prevOwner = nullptr;
        matchball.lastKicker = toucher;
        matchball.exitPoint = matchball.position = {x, 9, z};
        matchball.flags |= BALL_OUTOFPLAY;
        // Goal cases raise this flag again after the call; clearing it here keeps an earlier goal
        // from turning a plain exit into another one.
        matchball.flags &= ~BALL_OUTAFTERGOAL;
        matchball.path.goalTick = BPATH_NOTICK;
        matchstate.phase = PHASE_OPENPLAY;
    }
    // The attacking team's end sign: +1 for the team attacking +z.
    static int32_t attack(int t) { return matchteams[t].end == 0 ? 1 : -1; }
};

TEST_F(RefTest, QueuePushesDropWhenFullAndAdvanceFallsIdle)
{
    ref_queuereset();
    for (uint32_t s : {1u, 2u, 3u, 4u, 5u})
        ref_queue(s);
    // The reset leaves the head on slot 0, so pushes land in slots 1 to 3; the fourth and fifth
    // find the queue full and are dropped.
    EXPECT_EQ(situationqueue.entries[3], 3);
    EXPECT_EQ(situationqueue.entries[4], 0) << "a reset queue holds three";
    EXPECT_EQ(situationqueue.entries[0], 0);
    // Any current situation will do: advancing replaces it with the oldest entry.
    situationstate.situation = 9;
    ref_advance(0);
    EXPECT_EQ(situationstate.situation, 1u);
    // The three calls bring up 2, then 3, then find nothing left and fall idle with no handler.
    for (int i = 0; i < 3; i++)
        ref_advance(0);
    EXPECT_EQ(situationstate.situation, 0u);
    EXPECT_EQ(situationstate.handler, nullptr);
}

TEST_F(RefTest, PeriodStartQueuesThePreKickOffThenTheRestart)
{
    refentry(REF_PERIODSTART, 1);
    EXPECT_EQ(matchstate.phase, PHASE_OPENING);
    EXPECT_EQ(situationstate.situation, SIT_PREKICKOFF);
    // The queue is a ring, so the entry after the current one is found modulo its size.
    EXPECT_EQ(situationqueue.entries[(situationqueue.head + 1) % SIT_QUEUE], (int32_t)SIT_RESTART);
    EXPECT_EQ(matchstate.restartPhase, PHASE_KICKOFF);
    EXPECT_TRUE(matchclock.periodFlags & PERF_CLOCKSTOPPED);
}

TEST_F(RefTest, ThrowInAtTheTouchLineEdge)
{
    // The ball has to clear the line by its radius and 3 more. One unit less at the side counts as
    // not over the touch line.
    int32_t edge = matchball.radius + 3 + W();
    struct Case {
        int32_t x;
        int32_t phase;
    } cases[] = {{edge, PHASE_THROWIN}, {-edge, PHASE_THROWIN}, {edge - 1, PHASE_GOALKICK}};
    for (const Case& c : cases) {
        // The ball is beyond the goal line as well in each case, so x alone decides between
        // throw-in and goal kick.
        outat(c.x, attack(0) * (L() + 20), player(0, 5));
        // Keeps the toucher far from goal, so the third case is a plain goal kick and not a near
        // miss.
        player(0, 5)->steer.z = 0;
        ref_outofplay();
        EXPECT_EQ(matchstate.restartPhase, c.phase) << "x " << c.x;
        EXPECT_EQ(matchstate.restartTeam, 1);
        EXPECT_EQ(situationstate.situation, SIT_RESTART) << "current, run from the next tick";
    }
}

TEST_F(RefTest, GoalLineCrossings)
{
    int a = 0, d = 1;   // team 0 attacks, team 1 defends
    // The front edge of the penalty box at the attacked end. The toucher's z is given relative to
    // it, 48 units to the yard: 480 short is too far out for a near miss, 240 short still counts.
    int32_t line = L() - pitchgeom.boxDepth;
    int32_t z = attack(a) * (L() + 20);
    struct Case {
        const char* what;
        PlayerRecord* toucher;
        int32_t toucherZ;
        int32_t phase;
        int restartTeam;
    } cases[] = {
        {"wide shot, 10 yards out", player(a, 9), line - 480, PHASE_GOALKICK, d},
        {"near miss, 5 yards out", player(a, 9), line - 240, PHASE_NEARMISS, d},
        {"near miss range ends at 240 inside", player(a, 9), line + 240, PHASE_NEARMISS, d},
        {"a defender's touch", player(d, 3), line, PHASE_CORNER, a},
    };
    for (const Case& c : cases) {
        outat(900, z, c.toucher);
        c.toucher->steer.x = 100;
        // The table gives z towards the attacked goal, and the sign turns it into pitch
        // coordinates.
        c.toucher->steer.z = attack(a) * c.toucherZ;
        ref_outofplay();
        // A near miss is shown before the restart, but the goal kick that follows is already
        // recorded, hence the phase expected below.
        if (c.phase == PHASE_NEARMISS) {
            EXPECT_EQ(situationstate.situation, SIT_NEARMISS) << c.what;
        }
        EXPECT_EQ(matchstate.restartTeam, c.restartTeam) << c.what;
        EXPECT_EQ(matchstate.restartPhase, c.phase == PHASE_CORNER ? PHASE_CORNER : PHASE_GOALKICK) << c.what;
        // Plays the restart out, so the next case begins from open play again.
        ASSERT_TRUE(toopenplay()) << c.what;
    }
}

TEST_F(RefTest, AWideShotCountsForTheShootingSide)
{
    // One hundred units to either side of the box edge: inside it a miss is a shot, outside it is
    // not.
    const int32_t inside = pitchgeom.boxHalfWidth - 100, outside = pitchgeom.boxHalfWidth + 100;
    struct Case {
        const char* what;
        PlayerRecord* kicker;
        int attacking;    // the end the ball goes out at: the team attacking it
        int32_t x;
        int wide;         // the team credited, -1 none
    } cases[] = {
        {"team 0's shot past the post", player(0, 9), 0, inside, 0},
        {"team 1's shot past the post", player(1, 9), 1, -inside, 1},
        {"a defender's touch", player(1, 3), 0, inside, -1},
        {"wide of the box", player(0, 9), 0, outside, -1},
    };
    listen(EVT_WIDE);
    for (const Case& c : cases) {
        // Earlier cases leave their counts in the log, so the checks compare differences, not
        // totals.
        const TeamMatchStats before[2] = {matchlog.teams[0].stats, matchlog.teams[1].stats};
        const int32_t kickerWide = c.kicker->ratings->shotsWide;
        const int events = count(EVT_WIDE);
        outat(c.x, attack(c.attacking) * (L() + 20), c.kicker);
        ref_outofplay();
        for (int t = 0; t < 2; t++) {
            const uint32_t more = c.wide == t ? 1 : 0;
            EXPECT_EQ(matchlog.teams[t].stats.shotsWide, before[t].shotsWide + more) << c.what << ", team " << t;
            // A wide shot raises both the total and the wide count, while the number on target
            // stays as it was.
            EXPECT_EQ(matchlog.teams[t].stats.shots, before[t].shots + more) << c.what << ", team " << t;
            EXPECT_EQ(stat_ontarget(matchlog.teams[t].stats), stat_ontarget(before[t])) << c.what << ", team " << t;
        }
        EXPECT_EQ(c.kicker->ratings->shotsWide, kickerWide + (c.wide >= 0 ? 1 : 0)) << c.what;
        EXPECT_EQ(count(EVT_WIDE), events + (c.wide >= 0 ? 1 : 0)) << c.what;
        ASSERT_TRUE(toopenplay()) << c.what;
    }
}

TEST_F(RefTest, OutOfPlayWithoutAToucherTakesTheOtherSide)
{
    outat(W() + 40, 300, nullptr);
    // With no toucher, the side not due the restart is taken as having touched the ball. Starting
    // from 0 that is team 1, so the throw goes to team 0 again.
    matchstate.restartTeam = 0;
    ref_outofplay();
    EXPECT_EQ(matchstate.restartPhase, PHASE_THROWIN);
    EXPECT_EQ(matchstate.restartTeam, 0) << "team 1 taken as the toucher";
}

TEST_F(RefTest, GoalAttribution)
{
    int s = 0, o = 1;
    PlayerRecord* striker = player(s, 9);
    PlayerRecord* keeper = team_goalkeeper(&matchteams[o]);
    PlayerRecord* defender = player(o, 4);
    struct Case {
        const char* what;
        PlayerRecord* kicker;
        PlayerRecord* owner;
        // Tells a parry from a kick when the keeper touched the ball last: 1 credits the striker
        // through lastKickerOfTeam, 0 makes it the keeper's own goal.
        int32_t launchFlag;
        PlayerRecord* scorer;
        PlayerRecord* own;
    } cases[] = {
        {"the striker's shot", striker, nullptr, 0, striker, nullptr},
        {"parried by the keeper", keeper, nullptr, 1, striker, nullptr},
        {"the keeper's own kick", keeper, nullptr, 0, keeper, keeper},
        {"a defender carries it in", striker, defender, 0, defender, defender},
    };
    for (const Case& c : cases) {
        outat(0, attack(s) * (L() + 30), c.kicker);
        // Set after outat, which clears the owner. A player carrying the ball in counts before the
        // last kicker, as the fourth case shows.
        matchball.owner = c.owner;
        matchball.launchFlag = c.launchFlag;
        matchball.lastKickerOfTeam[s] = striker;
        matchball.flags |= BALL_OUTAFTERGOAL;
        int before = matchlog.score[s];
        const uint32_t onTarget = stat_ontarget(matchlog.teams[s].stats);
        ref_outofplay();
        EXPECT_EQ(stat_ontarget(matchlog.teams[s].stats), onTarget + (c.own ? 0 : 1))
            << "a goal is a shot on target, an own goal no shot: " << c.what;
        EXPECT_EQ(matchstate.scorer, c.scorer) << c.what;
        EXPECT_EQ(matchstate.ownGoalPlayer, c.own) << c.what;
        EXPECT_EQ(matchlog.score[s], before + 1) << c.what;
        EXPECT_EQ(matchstate.restartTeam, o) << "the conceding side kicks off: " << c.what;
        // The carrier must let go before the match runs on to the kick-off.
        matchball.owner = nullptr;
        ASSERT_TRUE(toopenplay()) << c.what;
    }
}

TEST_F(RefTest, GoalAgainstAnEmptyTeamIsLoggedWithoutAPlayer)
{
    // With no players there is nobody to name as toucher or scorer, yet the goal still counts and
    // is logged with slot 255 for no player.
    matchteams[1].playerCount = 0;
    outat(0, attack(0) * (L() + 30), nullptr);
    matchball.flags |= BALL_OUTAFTERGOAL;
    ref_outofplay();
    EXPECT_EQ(matchstate.scorer, nullptr);
    EXPECT_EQ(matchlog.score[0], 1);
    EXPECT_EQ(matchlog.goals[matchlog.goalCount - 1].slot, 255);
}

TEST_F(RefTest, AddedTimeGoalIsLoggedAtTheNominalEnd)
{
    // Both clocks run 20 seconds over, but the log keeps the nominal length, so a first-half goal
    // in added time is not listed at a second-half time.
    matchclock.periodSeconds = matchclock.periodLength + 20;
    matchclock.matchSeconds = matchclock.periodLength + 20;
    outat(0, attack(0) * (L() + 30), player(0, 9));
    matchball.flags |= BALL_OUTAFTERGOAL;
    ref_outofplay();
    EXPECT_EQ(matchlog.goals[matchlog.goalCount - 1].time, matchclock.periodLength);
}

TEST_F(RefTest, GoldenGoalEndsTheMatch)
{
    // A threshold of 0 puts a win condition in force and ends the match as decided; without
    // conditions the same goal ends it as won.
    struct Case {
        uint32_t winThreshold;
        int32_t endPhase;
    } cases[] = {{0, PHASE_DECIDED}, {0xFFFFFFFFu, PHASE_WON}};
    for (const Case& c : cases) {
        // A fresh start per case, since the previous one ended its match.
        startmatch();
        match_startperiod(2);
        ASSERT_EQ(matchclock.periodKind, PERIOD_EXTRA);
        ASSERT_TRUE(toopenplay());
        matchteamviews[0].winThreshold = matchteamviews[1].winThreshold = c.winThreshold;
        outat(0, attack(1) * (L() + 30), player(1, 9));
        matchball.flags |= BALL_OUTAFTERGOAL;
        ref_outofplay();
        // Full time is set by the goal itself. The period ends some steps later, and the phase
        // becomes the end phase by then.
        EXPECT_TRUE(matchclock.periodFlags & PERF_FULLTIME);
        EXPECT_EQ(matchstate.endPhase, c.endPhase);
        EXPECT_EQ(matchstate.result, 1);
        ASSERT_TRUE(stepuntil([] { return (matchclock.periodFlags & PERF_PERIODOVER) != 0; }));
        EXPECT_EQ(matchstate.phase, c.endPhase);
    }
}

TEST_F(RefTest, FoulsLetGoAndOffsidesNotGivenChangeNothing)
{
    refentry(REF_THROWIN, 1);
    // One step takes the throw-in entry on to its restart, giving the calls below something to
    // disturb.
    match_step(TWO, TWO);
    ASSERT_EQ(situationstate.situation, SIT_RESTART);
    ASSERT_EQ(matchstate.phase, PHASE_THROWIN);
    // A copy of the whole ring shows any push or advance, even one that left the current situation
    // alone.
    SituationQueue queue = situationqueue;
    refentry(REF_FOUL, 0);   // no offence recorded, and not in open play
    EXPECT_EQ(situationstate.situation, SIT_RESTART);
    EXPECT_EQ(memcmp(&queue, &situationqueue, sizeof queue), 0);
    refentry(REF_OFFSIDE, 0);   // not in open play
    EXPECT_EQ(situationstate.situation, SIT_RESTART);
    EXPECT_EQ(memcmp(&queue, &situationqueue, sizeof queue), 0);
}

TEST_F(RefTest, ALapsedOffsideStillGivesTheFreeKick)
{
    PlayerRecord* offender = player(0, 10);
    // Cleared and filled by hand, so the offence is known without playing one out.
    foulrecord = FoulRecord{};
    foulrecord.offender = offender;
    foulrecord.spot = {200, 0, 400};
    matchteams[1].deepestPlayer = player(1, 2);
    matchball.flags &= ~BALL_CONTROLLED;
    refentry(REF_OFFSIDE, 1);
    ASSERT_EQ(situationstate.situation, SIT_OFFSIDE);
    EXPECT_EQ(matchstate.restartTeam, 1);
    // The offside is counted on entry, before the referee looks again, so a lapsed one stays in
    // the statistics.
    EXPECT_EQ(matchlog.teams[0].stats.offsides, 1u);
    // No longer beyond the last defender when the referee looks.
    offender->steer.z = player(1, 2)->steer.z - attack(0) * 100;
    // The offender now stands 100 units short of the defender in the attacking direction.
    ASSERT_TRUE(stepuntil([] { return situationstate.situation != SIT_OFFSIDE; }, 50));
    EXPECT_NE(matchstate.phase, PHASE_OFFSIDE) << "the offside display is skipped";
    EXPECT_EQ(situationstate.situation, SIT_RESTART);
    EXPECT_EQ(matchstate.restartPhase, PHASE_FREEKICK);
}

// Event 12 and event 20 in the order they fired.
std::vector<int> subevents;
void notesub(int id) { subevents.push_back(id); }

TEST_F(RefTest, TwoSubstitutionsWalkOffBeforeTheRestart)
{
    // Both events go to one listener, so the vector keeps their order relative to each other,
    // which separate counters would lose.
    evt_addlistener(EVT_SUBPENDING, notesub);
    evt_addlistener(EVT_REFTORESTART, notesub);
    subevents.clear();
    SquadRecord& s = squads[0];
    // Place 4 on the pitch is to be taken by squad member 12 and place 7 by 13; pending counts the
    // two changes. The exchange needs a stoppage, which the throw-in below provides.
    s.committed[4] = 12;
    s.committed[7] = 13;
    s.pending = 2;
    matchclock.matchSeconds = 30;
    outat(W() + 40, 300, player(1, 5));
    ref_outofplay();
    ASSERT_TRUE(stepuntil([] { return situationstate.situation == 0; }, 5000));
    ASSERT_GE(subevents.size(), 2u);
    EXPECT_EQ(subevents[0], EVT_SUBPENDING);
    EXPECT_EQ(std::count(subevents.begin(), subevents.end(), (int)EVT_SUBPENDING), 1) << "once for the batch";
    EXPECT_EQ(subevents[1], EVT_REFTORESTART) << "both off before the referee goes to the restart";
    // The batch is complete when nothing is pending and the current places match the committed
    // ones.
    EXPECT_EQ(s.pending, 0);
    EXPECT_EQ(s.current[4], 12);
    EXPECT_EQ(s.current[7], 13);
    EXPECT_EQ(player(0, 4)->view, matchteamsetup[0].squad[12]);
    EXPECT_EQ(ref_subbatch(), 1);
}

TEST_F(RefTest, StoppageTimeAndItsCap)
{
    MatchClock& c = matchclock;
    matchsettings.stopclock = 0;
    c.periodFlags = PERF_BALLDEAD;
    c.periodLength = 2700;
    c.stoppageTicks = c.stoppageGrace = c.addedSeconds = 0;
    c.periodSeconds = 100;
    c.stepClockTicks = 2;
    // 600 steps of 2 ticks make 1200 ticks, at 60 to the second. Fewer of those 20 seconds are
    // added because the first ones of a stoppage are free.
    for (int i = 0; i < 600; i++)   // 20 clock seconds
        ref_clockstep();
    EXPECT_EQ(c.addedSeconds, 5);
    c.stoppageTicks = 1000000;
    ref_clockstep();
    // The cap is an eighth of the period: 2700 / 8 gives 337 in whole seconds.
    EXPECT_EQ(c.addedSeconds, 337);
    // With the flag gone the ball is live again, which ends the stoppage and resets its free
    // seconds.
    c.periodFlags = 0;
    ref_clockstep();
    EXPECT_EQ(c.stoppageGrace, 0) << "every stoppage starts with its free seconds";
    // This match type gets no added time; the 337 seconds gathered above are wiped too.
    matchsettings.matchtype = MATCHTYPE_DECIDED;
    c.periodFlags = PERF_BALLDEAD;
    ref_clockstep();
    EXPECT_EQ(c.addedSeconds, 0);
}

TEST_F(RefTest, StopClockStandsAndWhistlesOnTime)
{
    MatchClock& c = matchclock;
    matchsettings.stopclock = 1;
    c.periodFlags = PERF_BALLDEAD;
    int32_t seconds = c.periodSeconds, ticks = c.clockTicks;
    c.stepClockTicks = 2;
    // While the ball is dead the clock stands, so there is no lost time to add.
    for (int i = 0; i < 1000; i++)
        ref_clockstep();
    EXPECT_EQ(c.periodSeconds, seconds);
    EXPECT_EQ(c.clockTicks, ticks);
    EXPECT_EQ(c.addedSeconds, 0);
    // Time up in open play, even with an attack on.
    c.periodFlags = 0;
    c.periodSeconds = c.periodLength;
    matchball.flags |= BALL_SHOTONGOAL;
    // Play would go on under the running clock, which proves that the stop clock does not ask.
    ASSERT_EQ(ref_playon(), 1);
    ref_clockstep();
    EXPECT_TRUE(c.periodFlags & PERF_TIMEUP);
    EXPECT_EQ(matchstate.endPhase, PHASE_BREAK) << "the first half always breaks";
    EXPECT_EQ(matchstate.whistles, 1);
}

TEST_F(RefTest, PlayOnNearTheEnd)
{
    MatchClock& c = matchclock;
    c.periodSeconds = c.periodLength + c.addedSeconds + 10;
    PlayerRecord* owner = player(0, 9);
    matchball.owner = owner;
    matchball.flags &= ~BALL_SHOTONGOAL;
    // No goal, goal-area or woodwork arrival is predicted, so the owner's place and times decide
    // alone.
    matchball.path.goalTick = matchball.path.goalAreaTick = matchball.path.woodworkTick = BPATH_NOTICK;
    // An owner counts as attacking once he is past an eighth of the pitch length beyond the
    // middle.
    owner->steer.z = attack(0) * (pitchgeom.length / 8 + 50);
    matchstate.ownerTicks = matchstate.ownerSlowTicks = 0;
    EXPECT_EQ(ref_playon(), 1) << "an attack plays on up to 30 seconds";
    // More than 300 slow ticks on the ball no longer count as an attack, even in the same place.
    matchstate.ownerSlowTicks = 301;
    EXPECT_EQ(ref_playon(), 0);
    matchstate.ownerSlowTicks = 0;
    c.periodSeconds = c.periodLength + c.addedSeconds + 30;
    EXPECT_EQ(ref_playon(), 0);
    owner->steer.z = 0;
    // Back at the middle there is no attack, and a new owner gets 60 ticks, one second: 59 still
    // plays on, 60 ends it.
    matchball.position = {0, 9, 0};
    c.periodSeconds = c.periodLength + c.addedSeconds + 10;
    matchstate.ownerTicks = 59;
    EXPECT_EQ(ref_playon(), 1);
    matchstate.ownerTicks = 60;
    EXPECT_EQ(ref_playon(), 0);
    matchball.owner = nullptr;
    matchball.position = {0, 9, attack(0) * (pitchgeom.length / 8 + 1)};
    EXPECT_EQ(ref_playon(), 1) << "a loose ball beyond the eighth lines";
}

// A goalkeeper's time on the ball is not counted, so a keeper who keeps it
// at his feet outside his box (an idle human's) is always a fresh owner: he
// holds the period open no longer than an attack would.
TEST_F(RefTest, AKeeperOnTheBallOutsideHisBoxEndsThePeriodLikeAnAttack)
{
    MatchClock& c = matchclock;
    PlayerRecord* keeper = player(0, 0);
    ASSERT_EQ(keeper->slot, 0u);
    matchball.owner = keeper;
    matchball.flags &= ~BALL_SHOTONGOAL;
    matchball.path.goalTick = matchball.path.goalAreaTick = matchball.path.woodworkTick = BPATH_NOTICK;
    // In his own half, 100 units in front of his box, so neither the box nor an attack applies.
    keeper->steer.z = -attack(0) * (pitchgeom.halfLength - pitchgeom.boxDepth - 100);
    matchball.position = {0, 9, keeper->steer.z};
    matchstate.ownerTicks = matchstate.ownerSlowTicks = 0;
    // At 29 seconds over he may play on and at 30 he may not. His owner time is 0 throughout, so
    // the 30 second limit is what ends the period.
    c.periodSeconds = c.periodLength + c.addedSeconds + 29;
    EXPECT_EQ(ref_playon(), 1);
    c.periodSeconds++;
    EXPECT_EQ(ref_playon(), 0);
}

TEST_F(RefTest, OutcomeAndTheTwoLegRule)
{
    MatchTeamView* v = matchteamviews;
    // Without a condition neither side can win, so even 2-1 gives 2, the answer for level.
    for (int t = 0; t < 2; t++)
        v[t].winThreshold = v[t].drawThreshold = v[t].trailThreshold = 0xFFFFFFFFu;
    EXPECT_EQ(ref_outcome(2, 1), 2);
    v[0].winThreshold = v[1].winThreshold = 0;
    EXPECT_EQ(ref_outcome(2, 1), 0);
    EXPECT_EQ(ref_outcome(0, 3), 1);
    EXPECT_EQ(ref_outcome(1, 1), 2);
    // A level score now satisfies team 1 at one goal each, which makes 1-1 a win for it.
    v[1].drawThreshold = 1;
    EXPECT_EQ(ref_outcome(1, 1), 1);
    // Team 0's lead at 3-1 misses its threshold of 5, and team 1 has the one goal that its own
    // trailing condition asks for.
    v[0].winThreshold = 5;
    v[1].trailThreshold = 1;
    EXPECT_EQ(ref_outcome(3, 1), 1) << "the trailing side's condition";

    // Second leg: first leg 0-1, this leg 1-0; level on aggregate and on
    // away goals.
    matchsettings.drawrule = 4;
    v[0].firstLegGoals = 0;
    v[1].firstLegGoals = 1;
    matchlog.score[0] = 1;
    matchlog.score[1] = 0;
    v[0].winThreshold = v[1].winThreshold = 0;
    v[0].drawThreshold = v[1].drawThreshold = 0xFFFFFFFFu;
    EXPECT_EQ(ref_finalresult(), 2) << "ref_outcome(0, 0)";
    // Level on both counts, the tie is judged as 0-0, so a draw threshold of 0 is met by team 0.
    v[0].drawThreshold = 0;
    EXPECT_EQ(ref_finalresult(), 0);
    matchlog.score[1] = 1;   // 1-1 now: team 1 ahead on aggregate
    EXPECT_EQ(ref_finalresult(), 1);
}

TEST_F(RefTest, PeriodEndsByMatchType)
{
    // Level scores are where the types part: type 0 goes on to extra time, type 2 does so with
    // drawrule 1 and is drawn otherwise, and type 6 is drawn even with drawrule 1.
    struct Case {
        int32_t type, tie, kind, g0, g1;
        int32_t endPhase, whistles, result;
        bool full;
    } cases[] = {
        {0, 0, PERIOD_SECOND, 1, 1, PHASE_BREAK, 1, 2, false},   // level: extra time follows
        {0, 0, PERIOD_SECOND, 2, 1, PHASE_WON, 2, 0, true},
        {2, 0, PERIOD_SECOND, 1, 1, PHASE_DRAWN, 2, 2, true},
        {2, 1, PERIOD_SECOND, 1, 1, PHASE_BREAK, 1, 2, false},
        {2, 0, PERIOD_SECOND, 0, 3, PHASE_WON, 2, 1, true},
        {6, 1, PERIOD_SECOND, 1, 1, PHASE_DRAWN, 2, 2, true},
    };
    for (const Case& c : cases) {
        matchsettings.matchtype = c.type;
        matchsettings.drawrule = c.tie;
        matchclock.periodKind = c.kind;
        // Raised by any case that ends the match, so it is cleared to let the next one show its
        // own answer.
        matchclock.periodFlags &= ~PERF_FULLTIME;
        matchlog.score[0] = c.g0;
        matchlog.score[1] = c.g1;
        // ref_outcome alone would call 2-1 level with these values, but the period end falls back
        // on the plain score when no condition is set.
        for (MatchTeamView& v : matchteamviews)
            v.winThreshold = v.drawThreshold = v.trailThreshold = 0xFFFFFFFFu;
        ref_decideend();
        EXPECT_EQ(matchstate.endPhase, c.endPhase) << c.type << " " << c.g0 << "-" << c.g1;
        // One whistle for a break, two for the end of the match.
        EXPECT_EQ(matchstate.whistles, c.whistles) << c.type << " " << c.g0 << "-" << c.g1;
        EXPECT_EQ(matchstate.result, c.result) << c.type << " " << c.g0 << "-" << c.g1;
        EXPECT_EQ((matchclock.periodFlags & PERF_FULLTIME) != 0, c.full) << c.type << " " << c.g0 << "-" << c.g1;
    }
}

// Begins at period 4, which puts the referee straight into shoot-out mode. Kicks are then fed to
// ref_shootoutkick without playing them, the sides taking turns from firstTeam on.
class ShootoutTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        startmatch();
        match_startperiod(4);
        ASSERT_EQ(situationstate.refereeMode, REFMODE_SHOOTOUT);
    }
    // Kicks in order: true scored.
    static int kicks(std::initializer_list<bool> outcomes)
    {
        // 2 means still open; once a side has won, its index comes back instead.
        int w = 2;
        for (bool scored : outcomes)
            w = ref_shootoutkick(scored ? 1 : 0);
        return w;
    }
};

TEST_F(ShootoutTest, DecidedWithAKickLeft)
{
    int first = (int)shootoutrecord.firstTeam;
    // 3-2 after four each, then the first side scores its fifth: 4-2.
    EXPECT_EQ(kicks({true, true, true, false, true, true, false, false}), 2);
    // The second side has 2 goals and one kick left, so it can reach 3 at most against 4.
    EXPECT_EQ(kicks({true}), first);
    EXPECT_TRUE(shootoutrecord.flags & SHOOT_DECIDED);
    EXPECT_EQ(shootoutrecord.kicksLeft[1 - first], 1);
    // The shoot-out goals stay out of the match score, which gains a single goal to name the
    // winner.
    EXPECT_EQ(matchlog.score[first], 1) << "the winner's extra goal";
    EXPECT_EQ(ref_shootoutkick(1), matchstate.result) << "after the decision the stored result";
}

TEST_F(ShootoutTest, MarksReadScoredMissedAndToCome)
{
    int first = (int)shootoutrecord.firstTeam, second = 1 - first;
    EXPECT_EQ(shootoutrecord.marks[first][0], SHOT_TOCOME);
    // The numbers themselves are checked because the marks are stored and read as plain values.
    EXPECT_EQ(SHOT_MISSED, 1u);
    EXPECT_EQ(SHOT_SCORED, 2u);
    EXPECT_EQ(SHOT_TOCOME, 3u);
    kicks({true});
    EXPECT_EQ(shootoutrecord.marks[first][0], 2u) << "a scored kick";
    // After a kick the other side's next place is marked as to come.
    EXPECT_EQ(shootoutrecord.marks[second][0], 3u) << "the next to come";
    kicks({false});
    EXPECT_EQ(shootoutrecord.marks[second][0], 1u) << "a missed kick";
    EXPECT_EQ(shootoutrecord.marks[first][1], 3u);
}

TEST_F(ShootoutTest, SuddenDeath)
{
    int first = (int)shootoutrecord.firstTeam;
    // Five goals each leave it level, and both sides are then granted one more kick.
    for (int i = 0; i < 10; i++)
        ASSERT_EQ(ref_shootoutkick(1), 2) << i;
    EXPECT_EQ(shootoutrecord.kicksLeft[0], 1);
    EXPECT_EQ(shootoutrecord.kicksLeft[1], 1);
    EXPECT_EQ(ref_shootoutkick(1), 2) << "6-5 is open while the other side has its kick";
    EXPECT_TRUE(shootoutrecord.flags & SHOOT_LOSESIFMISSES) << "the second side loses if it misses";
    // The miss completes the pair, so the side that scored first in it wins 6-5.
    EXPECT_EQ(ref_shootoutkick(0), first);
    EXPECT_EQ(shootoutrecord.scored[first], 6u);
}

TEST_F(ShootoutTest, WinsIfItScoresBit)
{
    // 4-4 after four each... first side misses its fifth: the second wins
    // by scoring its fifth.
    EXPECT_EQ(kicks({true, true, true, true, true, true, true, true, false}), 2);
    // The first side has no kick left at 4-4, so one goal by the second would settle it.
    EXPECT_TRUE(shootoutrecord.flags & SHOOT_WINSIFSCORES);
}

TEST_F(ShootoutTest, OrderSkipsDuplicateTakersAndKeepsTheKeeperLast)
{
    TeamRecord& t = matchteams[0];
    // All five shoot-out roles name the same player. He may take one place in the order, and the
    // others have to be filled from the rest of the team.
    for (int k = 0; k < 5; k++)
        t.sheet.roles[ROLE_SHOOTOUT + k] = (uint16_t)t.players[3]->ratings->squadIndex;
    ref_shootoutorder(0);
    const uint8_t* order = shootoutorder.order[0];
    EXPECT_EQ(order[0], 3);
    int keeper = -1;
    // The goalkeeper is known by his slot, not by his index in the team.
    for (uint32_t i = 0; i < t.playerCount; i++)
        if (t.players[i]->slot == 0)
            keeper = (int)i;
    ASSERT_GE(keeper, 0);
    EXPECT_EQ(order[10], keeper);
    bool seen[11] = {};
    for (int i = 0; i < 11; i++) {
        // Eleven different entries mean that everybody kicks once before anybody kicks again.
        EXPECT_FALSE(seen[order[i]]) << "index " << (int)order[i] << " twice";
        seen[order[i]] = true;
    }
}

TEST_F(ShootoutTest, ATeamWithNobodyTakesNoKick)
{
    // Team 1 has nobody left: its turns come round without a taker and are
    // logged without a player, while team 0's kicks keep theirs.
    matchteams[1].playerCount = 0;
    int logged[2] = {};
    for (int i = 0; i < 10 && !(shootoutrecord.flags & SHOOT_DECIDED); i++) {
        // Read before the kick, which passes the turn to the other side.
        const int kicking = (int)(shootoutrecord.flags & SHOOT_NEXTTEAM);
        const int before = matchlog.goalCount;
        // Odd kicks score, so the side going second leads 3-0 after six. The other can then reach
        // 2 at most, and the loop ends early.
        ref_shootoutkick(i & 1);
        ASSERT_EQ(matchlog.goalCount, before + 1) << "kick " << i;
        const GoalEntry& g = matchlog.goals[before];
        EXPECT_EQ(g.flags & 1, kicking) << "kick " << i;
        // Holds in both directions: team 1's kicks are logged with 255 and team 0's kicks keep a
        // real slot.
        EXPECT_EQ(g.slot == 255, kicking == 1) << "kick " << i;
        logged[kicking]++;
        // After the decision there is no next taker to check.
        if (!(shootoutrecord.flags & SHOOT_DECIDED)) {
            const PlayerRecord* next = matchstate.shootoutTaker;
            if (kicking == 0) {
                EXPECT_EQ(next, nullptr) << "team 1 has no taker, kick " << i;
            } else {
                ASSERT_NE(next, nullptr) << "kick " << i;
                EXPECT_EQ(team_indexof(next) & 1, 0) << "kick " << i;
            }
        }
    }
    EXPECT_GT(logged[0], 0);
    EXPECT_GT(logged[1], 0);
}

TEST_F(ShootoutTest, AShootOutPlaysToADecision)
{
    // The kicks are really played here, so the step limit is high, but it still stops a shoot-out
    // that never ends.
    ASSERT_TRUE(stepuntil([] { return (matchclock.periodFlags & PERF_PERIODOVER) != 0; }, 60000));
    EXPECT_TRUE(matchclock.periodFlags & PERF_FULLTIME);
    EXPECT_TRUE(shootoutrecord.flags & SHOOT_DECIDED);
    // The scores differ because the winner is given its extra goal.
    EXPECT_NE(matchlog.score[0], matchlog.score[1]);
}

}  // namespace

namespace {

class EngineRefTest : public EngineTest {};

TEST_F(EngineRefTest, TooFewPlayersForfeitAtTheFirstKickOff)
{
    // Set before startmatch, so the match begins with six players on one side.
    matchteamsetup[1].onPitch = 6;
    startmatch();
    listen(EVT_FORFEIT);
    match_startperiod(0);
    ASSERT_TRUE(stepuntil([] { return (matchclock.periodFlags & PERF_PERIODOVER) != 0; }));
    EXPECT_EQ(count(EVT_FORFEIT), 1);
    // The forfeit is scored 2-0 for the side that has enough players.
    EXPECT_EQ(matchlog.score[0], 2);
    EXPECT_EQ(matchlog.score[1], 0);
    EXPECT_TRUE(matchclock.periodFlags & PERF_FULLTIME);
    EXPECT_EQ(matchstate.result, 0);
}

TEST_F(EngineRefTest, TheOptionsEventCountsDownOnceAClockSecond)
{
    startmatch();
    match_startperiod(0);
    ASSERT_TRUE(toopenplay());
    MatchClock& c = matchclock;
    // The option bit switches the countdown on; without it the count stays at 5.
    for (uint32_t option : {0u, 0x20000u}) {
        matchsettings.optionbits = option;
        c.periodFlags = 0;
        // Two ticks short of a full second: the first step of 2 reaches 60 and counts down, the
        // single tick after it does not.
        c.clockTicks = 58;
        c.stepClockTicks = 2;
        c.eventCountdown = 5;
        ref_clockstep();
        EXPECT_EQ(c.eventCountdown, option ? 4 : 5);
        c.stepClockTicks = 1;
        ref_clockstep();
        EXPECT_EQ(c.eventCountdown, option ? 4 : 5) << "not within the second";
    }
    // At 0 the owner's side stops where it is and a new count is drawn.
    PlayerRecord* owner = matchteams[0].players[6];
    // The option bit is still set from the last pass above, which the event needs.
    ball_setowner(owner, 1);
    owner->state = 77;
    c.eventCountdown = 0;
    c.periodSeconds = 1;
    ref_update();
    EXPECT_EQ(matchball.owner, nullptr);
    // The new count is drawn from 10 to 25, so the test checks the range and not a value.
    EXPECT_GE(c.eventCountdown, 10);
    EXPECT_LE(c.eventCountdown, 25);
    EXPECT_EQ(owner->state, PST_IDLE);
}

}  // namespace
