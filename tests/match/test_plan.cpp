// The goalkeeper's move records and save planning on the generated motions:
// the records measured at a start, the goal-mouth cells they reach, the
// stopped-shot bookkeeping, the path scans and caches, the small predicates
// and the save choice against shots at every cell of both goals.
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "ballfixture.h"
#include "match/bpath.h"
#include "match/ctl.h"
#include "match/loco.h"
#include "match/plan.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "seqbind.h"

namespace {

// Fast enough that a shot from the farthest distance reaches the goal
// within the path's 180 predicted ticks.
constexpr double SHOT_SPEED = 20;

class PlanTest : public KeeperBallTest {
protected:

    // One tick of the ball with both keepers' bearings refreshed.
    void step()
    {
        tick();
        for (PlayerRecord* k : keeper)
            bearing(k);
    }
    // A shot from `distance` in front of the goal defended by `end`, at
    // SHOT_SPEED units a tick, aimed so it crosses the goal line at (x, y).
    static void shoot(uint32_t end, int32_t distance, int32_t x, int32_t y)
    {
        const int32_t line = end == 0 ? -pitchgeom.halfLength : pitchgeom.halfLength;
        const double sz = line + (end == 0 ? distance : -distance);
        const double dx = x, dz = line - sz, len = std::sqrt(dx * dx + dz * dz);
        const double vx = SHOT_SPEED * dx / len, vz = SHOT_SPEED * dz / len;
        double lo = -2, hi = 12;
        for (int i = 0; i < 24; i++) {
            const double vy = (lo + hi) / 2;
            launch(0, 10, sz, vx, vy, vz);
            (crossheight(line) < y ? lo : hi) = vy;
        }
        launch(0, 10, sz, vx, (lo + hi) / 2, vz);
    }
    // The height at which the current path first reaches the z of a line.
    static int32_t crossheight(int32_t line)
    {
        for (int t = 0; t < BPATH_SLOTS - 1; t++) {
            const BallSample& s = sample(matchball.ticksSinceLaunch + t);
            if ((line < 0 && (s.z >> 16) <= line) || (line > 0 && (s.z >> 16) >= line))
                return s.y >> 16;
        }
        return -1000;
    }
    // A fresh start with a ball the keeper of end 0 can meet that way.
    void meeting(int which)
    {
        SetUp();
        const int32_t line = -pitchgeom.halfLength;
        switch (which) {
        case 0:   // a low ball an attacker chases
            stand(player(1, 9), 300, line + 1400);
            matchteams[1].ballPlayer = player(1, 9);
            launch(100, 9, line + 1200, 0, 0, -12);
            break;
        case 1:   // rolling to a stop in his box, the attacker far off
            stand(player(1, 9), 1500, line + 2500);
            matchteams[1].ballPlayer = player(1, 9);
            launch(50, 9, line + 900, 0, 0, -4);
            break;
        case 2:   // chipped up in front of him, dropping short of the line
            stand(keeper[0], 0, line + 500);
            launch(0, 10, line + 450, 0, 5, -4);
            break;
        default:  // lobbed in to drop in front of his goal, well in his
                  // reach whatever margin the path draws
            launch(0, 10, line + 400, 0, 10, -5);
            break;
        }
        step();
    }
    // The planning's answer for that meeting, and its ticks ahead.
    int ask(int which, int32_t* ticks)
    {
        PitchPoint ball{}, approach{};
        int32_t spare = 0, seq = 0;
        switch (which) {
        case 0:
            return plan_blocktest(keeper[0], ticks, &ball, &spare, &approach, &seq);
        case 1:
            return plan_comeouttest(keeper[0], &ball, ticks);
        case 2:
            return plan_gathertest(keeper[0], &ball, ticks);
        default: {
            const int found = plan_highballtest(keeper[0], PLAN_FIRSTHIGH, &approach, &spare, &ball);
            *ticks = spare + keeperhighballs[0].framesToContact;
            return found;
        }
        }
    }
    static bool middlecolumn(const KeeperMove& r)
    {
        return (r.statCodeA - 1) % 5 == 2 && (r.statCodeB - 1) % 5 == 2 && (r.sideCodeA - 1) % 3 == 1 &&
               (r.sideCodeB - 1) % 3 == 1;
    }
};

// ---- the records

TEST_F(PlanTest, EveryStartPrimesBothPlans)
{
    keeperplans[1].presetSide = 7;
    keeperplans[0].gatherRetry = keeperplans[0].diveRetry = 0;
    keeperplans[1].handlingSpent = 1;
    keeperplans[0].plane.found = 1;
    plan_initreach();
    for (const KeeperPlan& p : keeperplans) {
        EXPECT_EQ(p.presetSide, -1);
        EXPECT_EQ(p.gatherRetry + p.highBallRetry + p.diveRetry + p.blockFailed, 4u);
        EXPECT_EQ(p.handlingSpent, 0u);
        EXPECT_EQ(p.plane.found, 0u);
    }
}

TEST_F(PlanTest, SaveRecordsAreMeasuredFromTheirSequences)
{
    for (int i = 0; i < PLAN_SAVES; i++) {
        const KeeperMove& r = keepersaves[i];
        SCOPED_TRACE(r.stateId);
        EXPECT_EQ(r.stateId, PLAN_FIRSTSAVE + (uint32_t)i);
        int32_t dist = 0, dir = 0;
        ASSERT_GE(seq_measure((int)r.sequenceA, 0, SEQ_CONTACT, 0, 0, &dist, &dir), 0);
        EXPECT_EQ(r.framesToContact, seq_measure((int)r.sequenceA, 0, SEQ_CONTACT, 0, 0, &dist, &dir));
        EXPECT_EQ(r.runDistance, dist);
        EXPECT_EQ(r.contactHeight, seq_contactheight((int)r.sequenceA, SEQ_CONTACT));
        EXPECT_EQ(r.parrySpeedMin, 5);
        EXPECT_EQ(r.parrySpeedMax, 10);
        EXPECT_EQ(r.noHands, r.stateId >= 555u);
    }
    // The follow-ups of a catch, the none of a dive, the punch and the run
    // from the goal among the high balls.
    EXPECT_EQ(keepersaves[0].followUp[0], seq_resolve(140));
    EXPECT_EQ(keepersaves[1].followUp[0], -1);
    EXPECT_EQ(keeperhighballs[1].saveKind, 1u);
    EXPECT_EQ(keeperhighballs[2].approachFromGoal, 1u);
    EXPECT_EQ(keeperhighballs[2].parrySpeedMax, 20);
    EXPECT_EQ(keeperhighballs[0].depthMax, 1600);
    EXPECT_EQ(keepergather.stateId, PLAN_GATHER);
    EXPECT_EQ(keepersmother.followUp[3], seq_resolve(137));
}

// A save record's first sequence takes the keeper to the negative-angle
// side of his facing, its second to the other side: the planning asks for
// the first when the ball crosses on that side, and a pair the wrong way
// round sends every dive away from the ball.
TEST_F(PlanTest, TheFirstSequenceOfEverySidePairDivesToTheNegativeSide)
{
    int pairs = 0;
    for (const KeeperMove& r : keepersaves) {
        if (r.sequenceA == r.sequenceB || r.runDistance < 32)
            continue;
        SCOPED_TRACE(r.stateId);
        pairs++;
        EXPECT_LT(int16_t(r.runDirectionA), -128);
        EXPECT_GT(int16_t(r.runDirectionB), 128);
    }
    EXPECT_GT(pairs, 10);
}

TEST_F(PlanTest, TheGeneratedSavesReachEveryCellOfBothGrids)
{
    std::set<int> stat, side;
    for (const KeeperMove& r : keepersaves) {
        stat.insert({r.statCodeA, r.statCodeB});
        side.insert({r.sideCodeA, r.sideCodeB});
    }
    for (int c = 1; c <= 15; c++)
        EXPECT_TRUE(stat.count(c)) << "stat cell " << c;
    for (int c = 1; c <= 9; c++)
        EXPECT_TRUE(side.count(c)) << "keypad digit " << c;
}

TEST_F(PlanTest, CentredSavesTakeTheMiddleColumnAndHighOnesTheTopRow)
{
    int centred = 0, high = 0;
    for (const KeeperMove& r : keepersaves) {
        SCOPED_TRACE(r.stateId);
        if (r.sequenceA == r.sequenceB) {
            centred++;
            EXPECT_TRUE(middlecolumn(r));
            EXPECT_EQ(r.statCodeA, r.statCodeB);
        }
        // With the ball's radius the contact is 150 or more: the top row,
        // never a row above it.
        if (r.contactHeight + BALL_RADIUS >= 150) {
            high++;
            EXPECT_LE(r.statCodeA, 5);
            EXPECT_LE(r.sideCodeA, 3);
        }
    }
    EXPECT_GT(centred, 0);
    EXPECT_GT(high, 0);
}

// ---- the keeper's bookkeeping

struct StopCase {
    const char* name;
    int32_t periodKind;
    uint32_t ballFlags;
    int commentary, counted;
};

int deflections = 0, saves = 0;
void countdeflection(PlayerRecord*) { deflections++; }
void countsave(int) { saves++; }

TEST_F(PlanTest, AStoppedShotIsCountedOutsideTheShootOut)
{
    const StopCase cases[] = {
        {"open play", PERIOD_FIRST, 0, 1, 1},
        {"after a board", PERIOD_FIRST, BALL_REBOUNDED, 0, 1},
        {"a shoot-out", PERIOD_SHOOTOUT, 0, 1, 0},
    };
    PlayerRecord* shooter = player(1, 9);
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        stat_init();
        evt_reset();
        *shooter->ratings = PlayerRatings{};
        deflections = saves = 0;
        evt_addlistener(EVT_KEEPERSAVE, countsave);
        matchservices.AEV_deflectcomment = countdeflection;
        matchclock.periodKind = c.periodKind;
        matchball.flags = c.ballFlags;
        plan_shotstopped(keeper[0], shooter);
        EXPECT_EQ(deflections, c.commentary);
        EXPECT_EQ(matchlog.teams[1].stats.shots, (uint32_t)c.counted);
        EXPECT_EQ(shooter->ratings->shots, c.counted);
        EXPECT_EQ(matchlog.teams[0].stats.saves, (uint32_t)c.counted);
        EXPECT_EQ(saves, c.counted);
    }
}

TEST_F(PlanTest, ATouchOnAShotThatStillGoesInIsNoSave)
{
    shoot(0, 900, 0, 60);
    matchball.lastKicker = player(1, 9);
    ASSERT_TRUE(bpath_goalinwindow(&matchball));
    plan_touchball(keeper[0]);
    EXPECT_EQ(matchlog.teams[0].stats.saves, 0u);
    // Outside open play nothing is touched at all.
    matchstate.phase = PHASE_THROWIN;
    plan_touchball(keeper[0]);
    EXPECT_EQ(matchlog.teams[0].stats.saves, 0u);
}

TEST_F(PlanTest, TheKeepersTickMarksHisSmotherAndForgetsAWaitingDive)
{
    PlayerRecord* k = keeper[0];
    matchball.position = {2000, 0, 0};
    bearing(k);
    struct Case {
        uint32_t state;
        uint32_t teamBit, waiting;
    } cases[] = {{PLAN_SMOTHER, 1, 0}, {PST_KEEPERIDLE, 0, 0}, {530, 0, 1}, {PLAN_LASTSAVE, 0, 1}, {560, 0, 0}};
    for (const Case& c : cases) {
        k->state = c.state;
        k->stateHandler = nullptr;
        keeperplans[0].diveWaiting = 1;
        matchteams[0].flags = 0x100 | (c.teamBit ^ 1);
        plan_tickkeeper(k);
        EXPECT_EQ(matchteams[0].flags & 1u, c.teamBit) << c.state;
        EXPECT_EQ(matchteams[0].flags & 0x100u, 0x100u) << "only bit 0 is the keeper's";
        EXPECT_EQ(keeperplans[0].diveWaiting, c.waiting) << c.state;
        EXPECT_EQ(matchstate.tickPlayer, k);
    }
    // Near the ball in open play he is marked for the motions; in his smother
    // dive with the other mark.
    k->state = PST_KEEPERIDLE;
    matchball.position = {0, 0, -pitchgeom.halfLength + 300};
    bearing(k);
    plan_tickkeeper(k);
    EXPECT_EQ(k->steer.options & 0x10040000u, 0x40000u);
    k->state = PLAN_SMOTHER;
    plan_tickkeeper(k);
    EXPECT_EQ(k->steer.options & 0x10040000u, 0x10000000u);
}

TEST_F(PlanTest, TheKeepersTargetStaysInHisBox)
{
    const PitchGeometry& g = pitchgeom;
    for (int t = 0; t < 2; t++) {
        PlayerRecord* k = keeper[t];
        const int32_t own = t == 0 ? -1 : 1;
        struct Case {
            PitchPoint to, expect;
        } cases[] = {
            {{0, 0, own * (g.halfLength - 100)}, {0, 0, own * (g.halfLength - 100)}},
            {{3000, 0, own * g.halfLength}, {g.boxHalfWidth - 144, 0, own * (g.halfLength - 48)}},
            {{-3000, 0, 0}, {-(g.boxHalfWidth - 144), 0, own * (g.boxLine + 48)}},
            {{10, 0, -own * g.halfLength}, {10, 0, own * (g.boxLine + 48)}},
        };
        for (const Case& c : cases) {
            loco_headto(&k->steer, &c.to);
            plan_clampkeepertarget(k);
            ASSERT_TRUE(k->steer.target);
            EXPECT_EQ(k->steer.target->x, c.expect.x) << t;
            EXPECT_EQ(k->steer.target->z, c.expect.z) << t;
        }
    }
}

TEST_F(PlanTest, ADeepFreeKickAndARandomGoalPoint)
{
    matchstate.phase = PHASE_FREEKICK;
    matchstate.restartTeam = 1;
    PlayerRecord* p = player(0, 4);     // defends -z
    const int32_t eighth = pitchgeom.length / 8;
    struct Case {
        int32_t z;
        int32_t team;
        int deep;
    } cases[] = {{-eighth - 1, 1, 1}, {-eighth, 1, 0}, {eighth + 100, 1, 0}, {-eighth - 500, 0, 0}};
    for (const Case& c : cases) {
        matchball.restartSpot = {0, 0, c.z};
        matchstate.restartTeam = c.team;
        EXPECT_EQ(plan_freekickdeep(p), c.deep) << c.z;
    }
    matchstate.phase = PHASE_OPENPLAY;
    EXPECT_EQ(plan_freekickdeep(p), 0);
    // Around the line at the end the team attacks, within a third of the
    // width.
    for (int i = 0; i < 50; i++) {
        PointDelta d{};
        plan_randomgoalpoint(keeper[1], &d);
        EXPECT_LT(fx_abs(d.dx), pitchgeom.width / 3);
        EXPECT_LE(d.dz, -(pitchgeom.halfLength - 16 * 31));
        EXPECT_GE(d.dz, -(pitchgeom.halfLength + 16 * 32));
        EXPECT_EQ(d.dist, fx_octdist(d.dx, d.dz));
    }
}

TEST_F(PlanTest, TheKeepersMarkFollowsTheBallInAndOutOfHisHands)
{
    PlayerRecord* k = keeper[0];
    matchteams[0].keeperWithBall = nullptr;
    keeperplans[0].handlingSpent = 1;
    ball_setowner(k, 1);
    plan_keeperpossession(k);
    EXPECT_EQ(matchteams[0].keeperWithBall, k);
    EXPECT_EQ(k->steer.baseSpeed, plr_topspeed(k->ratings));
    EXPECT_EQ(keeperplans[0].handlingSpent, 1u) << "his own ball keeps the mark";
    plan_keeperrelease(k);
    EXPECT_EQ(matchteams[0].keeperWithBall, nullptr);
    EXPECT_EQ(matchball.owner, k) << "an ordinary owner now";
    // Another player has the ball at his next possession step.
    keeperplans[0].handlingSpent = 1;
    ball_setowner(player(1, 7), 1);
    plan_keeperpossession(k);
    EXPECT_EQ(keeperplans[0].handlingSpent, 0u) << "another player has the ball";
}

// ---- the scans and caches

TEST_F(PlanTest, ThePlaneAnswerComesFromTheCacheOnTheNextEvaluation)
{
    shoot(0, 1300, 60, 60);
    step();
    PitchPoint p{};
    int32_t t = 0;
    EXPECT_EQ(plan_saveplane(keeper[0], &p, &t), 0) << "a fresh crossing is only stored";
    EXPECT_EQ(keeperplans[0].plane.found, 1u);
    EXPECT_EQ(keeperplans[0].plane.generation, matchball.pathGeneration);
    EXPECT_EQ(keeperplans[0].diveRetry, 0u);
    step();
    ASSERT_EQ(plan_headingforgoal(keeper[0]), 1);
    EXPECT_EQ(plan_saveplane(keeper[0], &p, &t), 1);
    EXPECT_EQ(p.x, keeperplans[0].plane.point.x);
    EXPECT_EQ(t, (int32_t)(keeperplans[0].plane.meetTick - (uint32_t)matchclock.totalTicks));
    EXPECT_GT(t, 0);
    // The penalty state gets its answer at once.
    plan_initreach();
    keeper[0]->state = PST_KEEPERPENALTY;
    EXPECT_EQ(plan_saveplane(keeper[0], &p, &t), 1);
}

TEST_F(PlanTest, ABallRisingThroughTheHeightIsMetOnItsWayDown)
{
    launch(0, 10, 0, 0, 9, 4);
    ASSERT_EQ(plan_setheightscan(60 * FX_ONE), 1);
    FixedPoint at{};
    int32_t up = 0, down = 0;
    uint32_t flags = 0;
    ASSERT_EQ(plan_nextheightcross(&at, &up, &flags), 1);
    EXPECT_FALSE(flags & BPS_NOTRISING);
    EXPECT_LE(std::abs((at.y >> 16) - 60), 9);
    ASSERT_EQ(plan_nextheightcross(&at, &down, &flags), 1);
    EXPECT_TRUE(flags & BPS_NOTRISING);
    EXPECT_GT(down, up);
    EXPECT_LE(std::abs((at.y >> 16) - 60), 9);
}

TEST_F(PlanTest, AGatherMeetsTheBallOnItsWayDown)
{
    const int32_t line = -pitchgeom.halfLength;
    stand(keeper[0], 0, line + 500);
    // Chipped up from in front of him, dropping short of the line.
    launch(0, 10, line + 450, 0, 5, -4);
    step();
    ASSERT_EQ(plan_headingforgoal(keeper[0]), 1);
    ASSERT_EQ(plan_setheightscan((Fixed)keepergather.contactHeight * FX_ONE), 1);
    FixedPoint at{};
    int32_t first = 0;
    uint32_t flags = 0;
    ASSERT_EQ(plan_nextheightcross(&at, &first, &flags), 1);
    ASSERT_FALSE(flags & BPS_NOTRISING) << "the ball rises through the height first";
    PitchPoint p{};
    int32_t t = 0;
    ASSERT_EQ(plan_gathertest(keeper[0], &p, &t), 1);
    EXPECT_GT(t, first);
    EXPECT_LT(p.z, line + 450);
    // Asked again on the same path: the stored answer.
    PitchPoint q{};
    int32_t u = 0;
    EXPECT_EQ(plan_gathertest(keeper[0], &q, &u), 1);
    EXPECT_EQ(q.z, p.z);
    EXPECT_EQ(u, t);
}

TEST_F(PlanTest, TheKeeperBlocksALowBallAnAttackerChases)
{
    const int32_t line = -pitchgeom.halfLength;
    PlayerRecord* a = player(1, 9);
    stand(a, 300, line + 1400);
    matchteams[1].ballPlayer = a;
    launch(100, 9, line + 1200, 0, 0, -12);
    step();
    int32_t ticks = 0, spare = 0, seq = 0;
    PitchPoint ball{}, approach{};
    ASSERT_EQ(plan_blocktest(keeper[0], &ticks, &ball, &spare, &approach, &seq), 1);
    EXPECT_EQ(keeperplans[0].blockFailed, 0u);
    EXPECT_TRUE(pitch_inbox(0, &ball));
    EXPECT_GE(spare, 0);
    EXPECT_TRUE(seq == BlockMoveRows[0].sequence || seq == BlockMoveRows[1].sequence);
    // The next tick answers from the cache, counted from then.
    step();
    int32_t ticks2 = 0;
    ASSERT_EQ(plan_blocktest(keeper[0], &ticks2, &ball, &spare, &approach, &seq), 1);
    EXPECT_EQ(ticks2, ticks - 1);
    // Barred from handling: no block, and the failure is marked.
    matchteams[0].handlingBarred = 1;
    EXPECT_EQ(plan_blocktest(keeper[0], &ticks2, &ball, &spare, &approach, &seq), 0);
    EXPECT_EQ(keeperplans[0].blockFailed, 1u);
}

TEST_F(PlanTest, NoPlaneAnswerForABallThatHitsThePostFirst)
{
    // The keeper stands just behind his line: the ball meets the post
    // before it can cross his plane.
    stand(keeper[0], 40, -pitchgeom.halfLength - 60);
    shoot(0, 900, pitchgeom.goalHalfWidth + 4, 60);
    ASSERT_GE(plan_ticksahead(matchball.path.woodworkTick), 0) << "the shot meets the post";
    step();
    PitchPoint p{};
    int32_t t = 0;
    keeper[0]->state = PST_KEEPERPENALTY;
    EXPECT_EQ(plan_saveplane(keeper[0], &p, &t), 0);
    EXPECT_EQ(keeperplans[0].plane.found, 0u);
    // The same shot wide of the post is answered.
    plan_initreach();
    shoot(0, 900, pitchgeom.goalHalfWidth - 60, 60);
    step();
    EXPECT_EQ(plan_saveplane(keeper[0], &p, &t), 1);
}

// Each interception the planning offers, on a ball it meets; the same ball
// with the woodwork in its way a tick before the meeting gets no answer,
// with the woodwork at the meeting tick or later it keeps its answer.
enum Meeting { BLOCK, COMEOUT, GATHER, HIGHBALL };
const char* const kMeetingNames[] = {"block", "come-out", "gather", "high ball"};

TEST_F(PlanTest, NoInterceptionIsOfferedBeyondTheWoodwork)
{
    for (Meeting m : {BLOCK, COMEOUT, GATHER, HIGHBALL}) {
        SCOPED_TRACE(kMeetingNames[m]);
        // `woodwork` ticks ahead of the meeting (none for INT32_MIN).
        auto answer = [&](int32_t woodwork, int32_t* ticks) {
            meeting(m);
            if (woodwork != INT32_MIN)
                matchball.path.woodworkTick = (uint16_t)(matchball.ticksSinceLaunch + woodwork);
            return ask(m, ticks);
        };
        int32_t meet = 0, t = 0;
        ASSERT_EQ(answer(INT32_MIN, &meet), 1);
        ASSERT_GT(meet, 1);
        EXPECT_EQ(answer(meet - 1, &t), 0) << "woodwork a tick before the meeting at " << meet;
        EXPECT_EQ(answer(1, &t), 0) << "woodwork next tick";
        EXPECT_EQ(answer(meet, &t), 1) << "woodwork at the meeting";
        EXPECT_EQ(t, meet);
    }
}

// A move whose motion has no contact mark has no height to meet the ball at:
// the high-ball and gather tests offer it nowhere.
TEST_F(PlanTest, AMoveWithoutAContactHeightMeetsNoBall)
{
    struct Case {
        Meeting m;
        KeeperShortMove* record;
    } cases[] = {{HIGHBALL, &keeperhighballs[0]}, {GATHER, &keepergather}};
    for (const Case& c : cases) {
        SCOPED_TRACE(kMeetingNames[c.m]);
        int32_t t = 0;
        meeting(c.m);
        ASSERT_EQ(ask(c.m, &t), 1);
        meeting(c.m);
        c.record->contactHeight = PLAN_NOHEIGHT;
        EXPECT_EQ(ask(c.m, &t), 0);
    }
}

// ---- small predicates

TEST_F(PlanTest, SideClassKeepsTheDividendsSign)
{
    const int expected[][2] = {{-1, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 0}, {4, 1}, {5, 2}, {6, 0}, {7, 1}, {8, 2}, {9, 0}};
    for (const auto& e : expected)
        EXPECT_EQ(keeper_sideclass(e[0]), e[1]) << e[0];
}

TEST_F(PlanTest, APresetSideFromAPadCodeOutsideTheTableCountsAsTheCentre)
{
    ControllerRecord c{};
    keeper[0]->controller = &c;
    c.command = 0x10;
    struct Case {
        int32_t code, preset;
        uint32_t pressed;
        int digit;
    } cases[] = {
        {1, -1, 0, 2}, {8, -1, 0, 1}, {0, 3, 0, 3}, {0, 5, 0, 5}, {0, 3, 0x20, 5},
        {9, 3, 0, 3},  {-1, 3, 0x10, 5}, {1000, 5, 0, 5}, {-7, 6, 0, 6},
    };
    for (const Case& k : cases) {
        c.padDirCode = k.code;
        c.pressed = k.pressed;
        keeperplans[0].presetSide = k.preset;
        EXPECT_EQ(plan_presetside(keeper[0]), k.digit) << k.code << " " << k.preset;
    }
    // No button of the three: the side chosen earlier stands.
    c.command = 0;
    c.padDirCode = 1;
    keeperplans[0].presetSide = 9;
    EXPECT_EQ(plan_presetside(keeper[0]), 9);
    keeper[0]->controller = nullptr;
}

TEST_F(PlanTest, TheReactionWaitsNothingForASlowBall)
{
    launch(0, 10, -pitchgeom.halfLength + 900, 3, 2, -7.9);
    for (int rating : {3, 12, 19}) {
        keeper[0]->ratings->shootingRange = (uint8_t)rating;
        keeper[0]->ratings->skills[3] = (uint8_t)rating;
        for (uint32_t level : {0u, 1u, 2u}) {
            matchteams[0].aiLevel[1] = level;
            EXPECT_EQ(plan_reactiondelay(keeper[0]), 0) << rating << " " << level;
        }
    }
    // A fast one: the delay comes from the ratings and the level.
    launch(0, 10, -pitchgeom.halfLength + 1500, 0, 2, -12);
    matchteams[0].aiLevel[1] = 2;
    EXPECT_GE(plan_reactiondelay(keeper[0]), 5);
}

TEST_F(PlanTest, AVolleyIsMetBetweenKneeAndChest)
{
    PlayerRecord* p = player(0, 9);     // attacks +z
    const int32_t z = pitchgeom.boxLine + 100;
    stand(p, -300, z - 200);
    launch(0, 100, 0, 0, 6, 8);
    const PitchPoint low{-260, 85, z}, high{-260, 120, z};
    EXPECT_EQ(plan_canvolley(p, &low, 60), 1);
    EXPECT_EQ(plan_canvolley(p, &high, 60), 0);
    matchball.lastKicker = p;
    EXPECT_EQ(plan_canvolley(p, &low, 60), 0) << "not his own kick";
}

// The save's side is the side of the keeper the ball passes: a point at a
// negative angle from his facing (his right as he faces the pitch) mirrors
// the move, which then plays its A motion.
TEST_F(PlanTest, TheDiveSideIsTheSideOfTheKeeperTheBallPasses)
{
    struct Case {
        uint32_t end;
        int32_t x;
        uint32_t mirror;
    } cases[] = {{0, -300, 1}, {0, 300, 0}, {1, -300, 0}, {1, 300, 1}};
    for (const Case& c : cases) {
        PlayerRecord* k = keeper[c.end];
        shoot(c.end, 1300, c.x, 60);
        step();
        keeperplans[c.end].presetSide = -1;
        k->steer.facing = c.end == 0 ? 0 : 512;
        const int32_t line = c.end == 0 ? -pitchgeom.halfLength + 40 : pitchgeom.halfLength - 40;
        const PitchPoint p{c.x, 60, line};
        keeperplans[c.end].mirrorSide = 1 - c.mirror;
        plan_pickdive(k, &p, 60);
        EXPECT_EQ(keeperplans[c.end].mirrorSide, c.mirror) << "end " << c.end << " x " << c.x;
    }
}

TEST_F(PlanTest, AMiddlePresetSideAcceptsTheMiddleColumn)
{
    PlayerRecord* k = keeper[0];
    shoot(0, 1300, 0, 60);
    step();
    std::set<int> chosen;
    for (int preset : {2, 5, 8})
        for (int h = 10; h <= 150; h += 20) {
            keeperplans[0].presetSide = preset;
            const PitchPoint p{0, h, -pitchgeom.halfLength + 40};
            const int state = plan_pickdive(k, &p, 60);
            if (state < 0)
                continue;
            const KeeperMove& r = keepersaves[state - PLAN_FIRSTSAVE];
            EXPECT_TRUE(r.sideCodeA % 3 == 2 || r.sideCodeA == preset || r.sideCodeB == preset) << preset << " " << h;
            chosen.insert(state);
        }
    EXPECT_GT(chosen.size(), 1u) << "more than one middle-column save is taken";
    // A side preset to a corner takes only that corner's saves.
    keeperplans[0].presetSide = 1;
    const PitchPoint high{0, 140, -pitchgeom.halfLength + 40};
    const int state = plan_pickdive(k, &high, 60);
    if (state >= 0) {
        const KeeperMove& r = keepersaves[state - PLAN_FIRSTSAVE];
        EXPECT_TRUE(r.sideCodeA == 1 || r.sideCodeB == 1);
    }
}

// ---- the save choice

// A shot at each cell of the goal mouth from three distances at each end,
// the keeper standing on his line: the first evaluation stores the
// crossing, the second chooses.
struct ShotAnswer {
    int state;
    int cost0, heightok;
};

class SaveChoice : public PlanTest {
public:
    ShotAnswer run(uint32_t end, int32_t distance, int row, int col)
    {
        PlayerRecord* k = keeper[end];
        plan_initreach();
        rnd_seed(7);
        const int32_t w = pitchgeom.goalWidth / 5;
        // Under the bar, at the middle and near the ground.
        static const int32_t heights[3] = {105, 60, 18};
        const int32_t x = -pitchgeom.goalHalfWidth + w * col + w / 2;
        shoot(end, distance, x, heights[row]);
        step();
        uint32_t state = 0;
        ShotAnswer a{-1, 0, 0};
        plan_choosesave(k, &state);
        step();
        const int chosen = plan_choosesave(k, &state);
        if (!chosen)
            return a;
        a.state = (int)state;
        PitchPoint p{};
        int32_t t = 0;
        if (!plan_saveplane(k, &p, &t))
            return a;
        const KeeperMove& r = keepersaves[state - PLAN_FIRSTSAVE];
        const int motion = (int)(keeperplans[end].mirrorSide ? r.sequenceA : r.sequenceB);
        FixedPoint v{};
        if (bpath_vel(t, 1, &v) != 2)
            v = matchball.velocity;
        PitchPoint ap{};
        plan_approachpoint(k, motion, &p, v.x, v.z, nullptr, &ap);
        PointDelta d{};
        const int32_t dist = fx_vecdist(loco_pos(&k->steer), &ap, &d);
        int32_t left = t - (int32_t)keeperplans[end].sideDelay - r.framesToContact;
        int32_t reach = loco_reachdist(&k->steer, k->steer.sprintSpeed, d.dx || d.dz ? fx_atan2(d.dx, d.dz) : 0,
                                       left < 0 ? 0 : left, 1, 0);
        if (r.noPresetSide)
            reach -= 32;
        a.cost0 = dist == 0 || dist <= reach;
        a.heightok = std::abs((int)r.contactHeight - p.y) <= 24;
        return a;
    }
};

// The answers for end 0 then end 1, distance by distance, cell by cell
// (rows from the top, columns from -x).
const int PinnedSaves[2][3][15] = {
    {{528, 535, 535, 535, 528, 524, 524, 524, 524, 524, 526, 524, 537, 524, 525},
     {535, 535, 535, 535, 535, 531, 531, 534, 531, 531, 537, 537, 537, 537, 537},
     {535, 535, 535, 535, 535, 531, 531, 534, 531, 531, 537, 537, 537, 537, 537}},
    {{528, 535, 535, 535, 528, 524, 524, 524, 524, 524, 526, 524, 537, 524, 526},
     {535, 535, 535, 535, 535, 531, 531, 534, 531, 531, 537, 537, 537, 537, 537},
     {535, 535, 535, 535, 535, 531, 531, 534, 531, 531, 537, 537, 537, 537, 537}}};

TEST_F(SaveChoice, EveryCellOfBothGoalsGetsASave)
{
    const int32_t distances[3] = {900, 1300, 1700};
    for (uint32_t end = 0; end < 2; end++)
        for (int di = 0; di < 3; di++)
            for (int cell = 0; cell < 15; cell++) {
                SCOPED_TRACE(std::to_string(end) + " " + std::to_string(distances[di]) + " " + std::to_string(cell));
                const ShotAnswer a = run(end, distances[di], cell / 5, cell % 5);
                EXPECT_GE(a.state, (int)PLAN_FIRSTSAVE);
                EXPECT_LE(a.state, (int)PLAN_LASTSAVE);
                // From the longer distances the keeper is in time and at
                // the height of the ball.
                if (di > 0) {
                    EXPECT_TRUE(a.cost0);
                    EXPECT_TRUE(a.heightok);
                }
                EXPECT_EQ(a.state, PinnedSaves[end][di][cell]);
            }
}

TEST_F(SaveChoice, TheSameShotTwiceGivesTheSameHash)
{
    auto scenario = [this](int col) {
        TearDown();
        SetUp();
        run(0, 1300, 1, col);
        return match_statehash();
    };
    const uint64_t first = scenario(3);
    EXPECT_EQ(scenario(3), first);
    EXPECT_NE(scenario(4), first) << "the plans are in the hash";
}

}  // namespace
namespace {
TEST_F(PlanTest, ComeOutMotionsCanBeMeasured)
{
    for (const ComeOutRow& r : ComeOutMoveRows) {
        int32_t d = 0, a = 0;
        EXPECT_GE(seq_measure(r.sequence, 0, SEQ_CONTACT, 0, 0, &d, &a), 0) << r.sequence;
        EXPECT_GE(seq_contactheight(r.sequence, SEQ_CONTACT), 0) << r.sequence;
    }
}
}  // namespace
