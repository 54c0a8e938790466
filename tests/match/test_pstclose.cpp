// Closing down and marking on hand-placed fixtures, for a defender at
// either end: the tackle and hold scores, the hold depth, the give-way
// rule, the marking class and the marker's run.
#include <gtest/gtest.h>

#include "match/ball.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/pst.h"
#include "match/pstclose.h"
#include "match/rnd.h"
#include "match/team.h"
#include "match/teamai.h"
#include "matchfixture.h"

namespace {

class CloseTest : public MatchTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        matchstate.phase = PHASE_OPENPLAY;
        matchclock.stepTicks = 1;
        for (int t = 0; t < 2; t++)
            for (int i = 0; i < TEAM_PLAYERS; i++) {
                PlayerRecord* p = player(t, i);
                p->line = p->lineB = team_slotline(p->slot);
                p->steer.baseSpeed = 4 << 16;
                p->ratings->skills[8] = 10;
            }
        rnd_seed(3);
    }
    void TearDown() override { rnd_cleardraws(); }

    PlayerRecord* defender() { return player(GetParam(), 3); }
    PlayerRecord* carrier() { return player(1 - GetParam(), 9); }
    TeamRecord* T() { return &matchteams[GetParam()]; }
    // x and a depth seen from the defender's team.
    void at(PlayerRecord* p, int32_t x, int32_t depth) { place(p, x, teamai_depth(T(), depth)); }
};

INSTANTIATE_TEST_SUITE_P(BothEnds, CloseTest, ::testing::Values(0, 1));

TEST_P(CloseTest, TackleScoreIs200WithinReachAndNothingDuringAMove)
{
    PlayerRecord* d = defender();
    PlayerRecord* k = carrier();
    matchstate.ownerTicks = 100;
    for (int32_t dist : {0, 16, 32}) {
        d->steer.ballDist = dist;
        k->steer.ballDist = 10;
        EXPECT_EQ(close_tacklescore(d, k, dist), 200) << dist;
    }
    d->steer.ballDist = 33;
    EXPECT_NE(close_tacklescore(d, k, 33), 200);
    // The carrier already in a tackle of kind 0: nothing.
    d->steer.ballDist = 20;
    k->state = PST_BALLCONTACT;
    k->stateWord0 = 1;   // kind 0
    EXPECT_EQ(close_tacklescore(d, k, 20), 0);
    k->state = PST_IDLE;
    // Too early in the carrier's possession for the team's mode.
    struct Case {
        uint32_t mode;
        int32_t ticks;
        bool zero;
    } cases[] = {{0, 44, true}, {0, 45, false}, {1, 24, true}, {1, 25, false}, {2, 0, false}};
    for (Case c : cases) {
        T()->aiLevel[0] = c.mode;
        matchstate.ownerTicks = c.ticks;
        EXPECT_EQ(close_tacklescore(d, k, 20) == 0, c.zero) << c.mode << " " << c.ticks;
    }
}

TEST_P(CloseTest, TackleScoreFromBehindAndFromInFront)
{
    PlayerRecord* d = defender();
    PlayerRecord* k = carrier();
    matchstate.ownerTicks = 100;
    // Farther from the ball than the carrier, straight behind him: sector 0.
    d->steer.ballDist = 100;
    k->steer.ballDist = 20;
    d->steer.ballAngle = k->steer.ballAngle = 0;
    EXPECT_EQ(close_tacklescore(d, k, 100), 50);
    // Opposite bearings (sector 8, factor 0.75), both standing: r = 0,
    // v = 50 + 10 + 30; (90 - 0 + 70) x 0.75.
    d->steer.ballAngle = 512;
    EXPECT_EQ(close_tacklescore(d, k, 100), 120);
    // Nearer the ball than the carrier: (-7 - e) x 8, +100 within engage reach.
    d->steer.ballDist = 40;
    k->steer.ballDist = 60;
    EXPECT_EQ(close_tacklescore(d, k, 600), (-7 + 20) * 8 + (40 <= pst_engagedistance(d) ? 100 : 0));
}

TEST_P(CloseTest, HoldGapFallsBy64Per128OwnerTicksNeverBelow64)
{
    PlayerRecord* d = defender();
    PlayerRecord* k = carrier();
    // Mode 2 uses the whole gap (240) wherever the carrier is; the defender
    // stands level with the carrier so his own depth does not count.
    T()->aiLevel[0] = 2;
    at(k, 0, 0);
    at(d, 600, -2000);
    d->steer.ballAngle = 256;   // well off the goal line
    struct Case {
        int32_t ticks, gap;
    } cases[] = {{0, 240}, {127, 240}, {128, 176}, {256, 112}, {384, 64}, {5000, 64}};
    for (Case c : cases) {
        matchstate.ownerTicks = c.ticks;
        close_setholddepth(d, k, 2, 2000);
        EXPECT_EQ(teamai_depth(T(), d->depth), -c.gap) << c.ticks;
    }
    // A carrier inside our box: 64 outright.
    matchstate.ownerTicks = 0;
    at(k, 0, -pitchgeom.halfLength + 200);
    close_setholddepth(d, k, 2, 2000);
    EXPECT_EQ(teamai_depth(T(), d->depth), -pitchgeom.halfLength + 288) << "clamped 288 inside the line";
    at(k, 0, -pitchgeom.halfLength + 600);
    close_setholddepth(d, k, 2, 2000);
    EXPECT_EQ(teamai_depth(T(), d->depth), -pitchgeom.halfLength + 600 - 64);
}

TEST_P(CloseTest, HoldScoreByZoneStyleAndTheCarriersTime)
{
    PlayerRecord* d = defender();
    const PitchGeometry& g = pitchgeom;
    T()->style = 2;
    d->depth = teamai_depth(T(), 0);
    const int32_t margin = close_ratingmargin(10);
    struct Case {
        int m;
        int32_t depth;   // of the landing point
        int32_t value;   // the zone value
    } cases[] = {
        {0, -g.halfLength + 100, 150}, {0, -g.length / 8 - 100, 200}, {0, 0, 220},
        {1, -g.halfLength + 100, 80},  {2, 0, 100},
    };
    for (Case c : cases) {
        PitchPoint land{0, 0, teamai_depth(T(), c.depth)};
        matchstate.ownerTicks = matchstate.ownerSlowTicks = 0;
        EXPECT_EQ(close_holdscore(d, &land, c.m), -margin + c.value) << c.m << " " << c.depth;
    }
    PitchPoint mid{0, 0, 0};
    // Style moves it by 16 a step; a long slow possession gives nothing.
    T()->style = 4;
    EXPECT_EQ(close_holdscore(d, &mid, 0), 32 - margin + 220);
    matchstate.ownerSlowTicks = 181;
    EXPECT_EQ(close_holdscore(d, &mid, 0), 0);
    matchstate.ownerSlowTicks = 121;
    EXPECT_EQ(close_holdscore(d, &mid, 0), 32 - margin + 220 - 50);
    // A landing point well beyond the hold depth: -80 more.
    matchstate.ownerSlowTicks = 0;
    PitchPoint ahead{0, 0, teamai_depth(T(), 481)};
    EXPECT_EQ(close_holdscore(d, &ahead, 0), 32 - margin + 220 - 80);
}

TEST_P(CloseTest, MarkClassByStyleAndZoneClass0NearTheirTargetGoal)
{
    // The marked player's zones are seen from his own team.
    PlayerRecord* m = carrier();
    const PitchGeometry& g = pitchgeom;
    auto put = [&](int32_t x, int32_t depth) { place(m, x, teamai_depth(m->team, depth)); };
    const int own[5] = {0, 1, 3, 3, 3}, half[5] = {1, 2, 3, 2, 1}, away[5] = {1, 2, 2, 1, 1};
    for (uint32_t style = 0; style < 5; style++) {
        put(0, -g.length / 8 - 50);
        EXPECT_EQ(mark_class(m, style), own[style]) << style;
        put(0, -50);
        EXPECT_EQ(mark_class(m, style), half[style]) << style;
        put(0, 50);
        EXPECT_EQ(mark_class(m, style), away[style]) << style;
        put(g.boxHalfWidth + 288, g.boxLine - 288);
        EXPECT_EQ(mark_class(m, style), 0) << style;
        put(0, g.length / 8 + 1);
        EXPECT_EQ(mark_class(m, style), 0) << style;
    }
}

TEST_P(CloseTest, ModeZeroNeverGivesWayModeTwoDoesAtOnce)
{
    PlayerRecord* d = defender();
    PlayerRecord* mate = player(GetParam(), 4);
    PlayerRecord* k = carrier();
    TeamRecord* t = T();
    matchball.owner = k;
    t->ballPlayer = mate;
    t->challenger = d;
    mate->steer.ballDist = 100;
    d->steer.ballDist = 400;
    at(mate, 0, -200);
    at(d, 100, -250);
    at(k, 0, 0);
    // The ball player stands on the line from our goal to the ball: covered.
    PointDelta dd{};
    mate->steer.ballAngle = fx_diffangle(&pitchgeom.goalCentre[t->end], &matchball.position, &dd);
    const int32_t draws[] = {0};
    for (uint32_t m : {0u, 2u}) {
        t->aiLevel[0] = m;
        d->state = 640;
        rnd_inject(draws, 1);
        pst_closedown(d);
        EXPECT_EQ(d->state == 640, m == 0) << "mode " << m;
        rnd_cleardraws();
    }
}

TEST_P(CloseTest, AMarkerStaysGoalSideOfHisOpponent)
{
    PlayerRecord* d = defender();
    PlayerRecord* x = carrier();
    TeamRecord* t = T();
    t->style = 2;
    t->aiLevel[0] = 1;
    d->markTarget = x;
    x->markRecord = d;
    d->state = 641;
    at(x, 300, -1200);
    at(d, 300, -1300);
    d->steer.ballDist = 600;
    pst_mark(d);
    ASSERT_NE(d->steer.target, nullptr);
    // The run ends between the opponent and our goal.
    EXPECT_LT(teamai_depth(t, d->steer.target->z), -1200);
    // An opponent past him toward our goal: a defender chases back goal-side.
    at(x, 300, -2000);
    pst_mark(d);
    EXPECT_EQ(d->markTarget, x);
    EXPECT_EQ(teamai_depth(t, d->steer.target->z), (-2000 - pitchgeom.halfLength) / 2);
    EXPECT_EQ(d->steer.target->x, 150);
    // A midfielder with more than two free defenders behind lets him go.
    PlayerRecord* mid = player(GetParam(), 7);
    mid->markTarget = x;
    x->markRecord = mid;
    mid->state = 641;
    at(mid, 300, -1300);
    t->freeDefenders = 3;
    pst_mark(mid);
    EXPECT_EQ(mid->markTarget, nullptr);
    EXPECT_EQ(x->markRecord, nullptr);
}

// Marking an opponent near our goal (class 0), the marker stands between
// him and the goal: 16 in front of him within 288 of it, 32 within 576,
// else 48.  (The marker stands on that point already, so no lead for his
// run adds to it.)
TEST_P(CloseTest, TheMarkingDepthGoesByTheOpponentsDistanceFromOurGoal)
{
    PlayerRecord* d = defender();
    PlayerRecord* x = carrier();
    TeamRecord* t = T();
    t->aiLevel[0] = 1;
    d->markTarget = x;
    x->markRecord = d;
    d->state = 641;
    const PitchPoint& goal = pitchgeom.goalCentre[t->end & 1];
    const struct {
        int32_t fromGoal, depth;
    } cases[] = {{200, 16}, {288, 16}, {289, 32}, {576, 32}, {577, 48}, {900, 48}};
    for (const auto& c : cases) {
        at(x, 0, -pitchgeom.halfLength + c.fromGoal);
        ASSERT_EQ(mark_class(x, t->style), 0) << c.fromGoal;
        const PitchPoint stand = teamai_toward(*loco_pos(&x->steer), goal, c.depth);
        place(d, stand.x, stand.z);
        d->steer.targetDist = 1000;   // not holding an old target: steered afresh
        pst_mark(d);
        ASSERT_NE(d->steer.target, nullptr) << c.fromGoal;
        EXPECT_EQ(fx_octdist(d->steer.target->x - x->steer.x, d->steer.target->z - x->steer.z), c.depth)
            << c.fromGoal << " from goal";
    }
}

}  // namespace

TEST_P(CloseTest, AGoingInDefenderWhoCannotReachThePathRunsToTheBallsPointInThirtyTwoTicks)
{
    // The carrier's ball runs away from him faster than his step: no point
    // of the path is within reach, so he heads for where the ball will be.
    PlayerRecord* d = defender();
    PlayerRecord* k = carrier();
    TeamRecord* t = T();
    t->aiLevel[0] = 1;
    at(d, 0, -300);
    at(k, 100, 200);
    matchball.owner = k;
    matchball.position = {100, 0, teamai_depth(t, 200)};
    matchball.velocity = {0, 0, teamai_depth(t, 8) << 16};
    d->steer.speed = 0;
    d->steer.ballDist = 520;
    PitchPoint out{1, 1, 1};
    EXPECT_EQ(close_holdpoint(d, k, &out, 0, 520, 1), 1);
    EXPECT_EQ(out.x, 100);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(teamai_depth(t, out.z), 200 + 32 * 8);
}
