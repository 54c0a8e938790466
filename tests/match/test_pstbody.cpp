// Positioning and body contact: the support run's free space and side
// steps, where a chaser stands for a ball running out, the ball against a
// player's body, the next team-mate and the time to reach a point.
#include "loosefixture.h"
#include "match/mo.h"
#include "match/mopose.h"

namespace {

using BodyTest = LooseTest;

// When used is false a null pointer goes to the search in place of that opponent, although his
// record is still put at the listed spot, here the centre.
struct Spot {
    bool used;
    int32_t x, z;
};

// Each case runs once per end, with the second run turned half round the centre spot by negating
// both x and z. The places are written as team 0 sees them, attacking towards +z.
TEST_F(BodyTest, SupportRunsOfTheTwoEndsInMirroredPlacesGiveMirroredPoints)
{
    // 200 beyond the box line, so the runner already stands inside the box he attacks.
    const int32_t deep = pitchgeom.halfLength - pitchgeom.boxDepth + 200;
    const struct {
        const char* what;
        int32_t x, z;
        Spot a, b;
        int32_t step;
    } cases[] = {
        {"no opponents: straight at goal", 300, -200, {false, 0, 0}, {false, 0, 0}, 160},
        {"one on the right", 300, -200, {false, 0, 0}, {true, 420, -120}, 160},
        {"one on the left", 300, -200, {true, 180, -120}, {false, 0, 0}, 160},
        {"a gap between two", 300, -200, {true, 100, 0}, {true, 600, 0}, 200},
        {"two close together", 300, -600, {true, 290, -500}, {true, 310, -500}, 200},
        {"deep in an empty box", 300, deep, {true, 100, deep + 100}, {true, 600, deep + 100}, 200},
        {"near the touch line", pitchgeom.halfWidth - 100, 500, {false, 0, 0}, {true, pitchgeom.halfWidth - 50, 560}, 300},
    };
    for (const auto& c : cases) {
        PitchPoint got[2];
        for (int t = 0; t < 2; t++) {
            const int32_t sign = t == 0 ? 1 : -1;
            PlayerRecord* p = player(t, 5);
            PlayerRecord* a = player(1 - t, 5);
            PlayerRecord* b = player(1 - t, 6);
            putat(p, sign * c.x, sign * c.z);
            // 512 is half a turn, so the second runner faces -z just as the first faces +z.
            p->steer.facing = t == 0 ? 0 : -512;
            putat(a, sign * c.a.x, sign * c.a.z);
            putat(b, sign * c.b.x, sign * c.b.z);
            refresh();
            // Seeding again before each call gives both ends the same random draws; without it a
            // draw could break the mirror by itself.
            rnd_seed(11);
            got[t] = pst_findspace(p, c.a.used ? a : nullptr, c.b.used ? b : nullptr, c.step);
            // The records swap roles between the ends: player 5 of team 1 is opponent a in the
            // first run and the runner in the second. All three are cleared away so that none is
            // left standing in the next run's space.
            putat(p, -1000, t == 0 ? -2400 : 2400);
            putat(a, 1000, 0);
            putat(b, 1100, 0);
        }
        EXPECT_EQ(got[1].x, -got[0].x) << c.what;
        EXPECT_EQ(got[1].z, -got[0].z) << c.what;
        // Folds the pair into one number, 300 and -200 giving 299800. A different number proves
        // that at least one coordinate moved off the starting place.
        EXPECT_NE(got[0].x * 1000 + got[0].z, c.x * 1000 + c.z) << c.what;
    }
}

TEST_F(BodyTest, ABackwardSideStepBecomesAStraightStepOfTheSameLength)
{
    const struct {
        const char* what;
        int team;
        // A plain pitch z, not mirrored by end: +100 is ahead of team 0 but behind team 1, which
        // plays towards -z.
        int32_t otherZ;
        int side;
        bool straight;
    } cases[] = {
        {"end 0, other behind", 0, -100, 0, true},  {"end 0, other behind, other side", 0, -100, 1, true},
        {"end 0, other ahead", 0, 100, 0, false},   {"end 1, other behind", 1, 100, 1, true},
        {"end 1, other ahead", 1, -100, 1, false},
    };
    for (const auto& c : cases) {
        PlayerRecord* p = player(c.team, 5);
        PlayerRecord* q = player(1 - c.team, 5);
        putat(p, 0, 0);
        putat(q, 0, c.otherZ);
        refresh();
        PitchPoint out{};
        pst_sidestep(p, q, 64, c.side, &out);
        const int32_t upfield = c.team == 0 ? 64 : -64;
        if (c.straight) {
            EXPECT_EQ(out.x, 0) << c.what;
            EXPECT_EQ(out.z, upfield) << c.what;
        } else {
            EXPECT_NE(out.x, 0) << c.what;
            // The product is positive when both have the same sign, so one check means "forward"
            // for either end.
            EXPECT_GT(out.z * upfield, 0) << c.what;
            EXPECT_NEAR(fx_octdist(out.x, out.z), 64, 6) << c.what;
        }
        // Moved aside because a later case for the other end reuses these two records in opposite
        // roles.
        putat(q, 1000, 0);
    }
}

TEST_F(BodyTest, ABallRunningOutOffAnOpponentMakesTheChaserStandOff)
{
    // The ball lies 50 inside the +x touch line and the chaser starts 400 further infield, so a
    // smaller x than the ball's means standing off.
    const int32_t x = pitchgeom.halfWidth - 50;
    const struct {
        const char* what;
        // Counted from now, not from the launch. With 10 ticks already gone, 59 is stored as out
        // tick 69 and -10 as 0, the lowest value used, so the unsigned cast cannot wrap.
        int32_t outIn;              // ticks until the ball goes out
        bool opponentTouchedIt;
        int32_t challengerDist;     // -1: no challenger
        bool standsOff;
    } cases[] = {
        {"within 60 ticks", 59, true, -1, true},
        {"at 60 ticks", 60, true, -1, false},
        {"a challenger 80 away adds 20", 79, true, 80, true},
        {"beyond the challenger's margin", 80, true, 80, false},
        {"off a team-mate", 10, false, -1, false},
        // A throw-in's path: out at its first tick, the thrower's hands.
        {"an out tick already passed", -10, true, -1, false},
    };
    for (const auto& c : cases) {
        PlayerRecord* p = player(0, 5);
        PlayerRecord* ch = player(1, 5);
        putat(p, x - 400, 100);
        matchball.position = {x, 0, 120};
        seeball(p, 500);
        ch->steer.ballDist = c.challengerDist;
        matchball.prevOwner = c.opponentTouchedIt ? player(1, 7) : player(0, 7);
        matchball.ticksSinceLaunch = 10;
        matchball.path.outTick = (uint16_t)(10 + c.outIn);
        // No goal on the path, which leaves the out tick to decide the result.
        matchball.path.goalTick = BPATH_NOTICK;
        matchball.path.validCount = BPATH_SLOTS - 1;
        PitchPoint out{};
        // Starts at a value neither branch expects, so the call has to write the flag for a case
        // to pass.
        int flag = -1;
        ASSERT_EQ(pst_lineballpoint(p, c.challengerDist < 0 ? nullptr : ch, &out, &flag), 1) << c.what;
        if (c.standsOff) {
            EXPECT_EQ(flag, 1) << c.what;
            EXPECT_NEAR(fx_octdist(out.x - matchball.position.x, out.z - matchball.position.z), 96, 6) << c.what;
            EXPECT_LT(out.x, matchball.position.x) << c.what;
        } else {
            EXPECT_EQ(flag, 0) << c.what;
            EXPECT_GT(out.x, matchball.position.x) << c.what;   // past the ball, towards the line
        }
    }
    // Neither line near, or a ball with a goal ahead in the attacked half.
    PlayerRecord* p = player(0, 5);
    matchball.position = {0, 0, 0};
    seeball(p, 500);
    PitchPoint out{};
    int flag = 0;
    EXPECT_EQ(pst_lineballpoint(p, nullptr, &out, &flag), 0);
}

TEST_F(BodyTest, ALimbHitTakesHalfTheNormalSpeedOffAndTheBodyTouchedItLast)
{
    PlayerRecord* p = player(0, 5);
    PlayerRecord* kicker = player(1, 5);
    putat(p, 0, 0);
    seq_play(&p->motion, 0, nullptr, 0);
    // The channel is handed to the joint calculation next, so the test stops here if no sequence
    // is playing.
    ASSERT_NE(p->motion.channel, nullptr);
    JointTransform joints[MO_JOINTS];
    Pose pose;
    MO_jointtransforms(p->motion.channel, joints, &pose);
    // The ball flies at the pelvis along -x and has just reached it.
    const Fixed* hip = joints[0].pos;
    launch(kicker, {(hip[0] >> 16) + 40, hip[1] >> 16, hip[2] >> 16}, -8, 0, 0);
    // The previous and current positions put the ball 40 and then 10 out from the pelvis on the +x
    // side. The fixed-point and whole-unit positions are set to agree.
    matchball.prevPositionFx = {hip[0] + (40 << 16), hip[1], hip[2]};
    matchball.positionFx = {hip[0] + (10 << 16), hip[1], hip[2]};
    matchball.position = {(hip[0] >> 16) + 10, hip[1] >> 16, hip[2] >> 16};
    seeball(p, 100);
    // Copied before the contact, which changes the ball's velocity in place.
    const FixedPoint v = matchball.velocity;
    ASSERT_EQ(pst_bodycontact(p, 1), 1);
    EXPECT_EQ(matchball.lastKicker, p);
    EXPECT_EQ(matchball.owner, nullptr);
    EXPECT_EQ(matchball.prevOwner, p);
    // Whatever the limb's normal, the tangential part T of the velocity is
    // kept and half the normal part N is taken off (the ball's reflection
    // takes restitution 0.5 as a multiple of its own):
    // |v|^2 = T + N, |v'|^2 = T + N / 4, v.v' = T + N / 2.
    const FixedPoint w = matchball.velocity;
    // Converting to double before multiplying keeps the 16.16 products from overflowing; the two
    // divisions bring the result back to whole units squared.
    auto dot = [](const FixedPoint& a, const FixedPoint& b) {
        return ((double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z) / 65536.0 / 65536.0;
    };
    // Subtracting the two squared speeds cancels T and leaves 0.75 N. A ball hitting squarely at 8
    // leaves at 4: (64 - 16) / 0.75 gives N = 64, T = 0, and v.v' must be 32.
    const double n = (dot(v, v) - dot(w, w)) / 0.75, t = dot(v, v) - n;
    // An unchanged velocity would give N = 0 and satisfy the next check trivially, so a real
    // normal part is required first.
    EXPECT_GT(n, 1.0);
    EXPECT_NEAR(dot(v, w), t + n / 2, 0.5);
    // A ball far from every joint touches nothing.
    launch(kicker, {200, 40, 200}, -8, 0, 0);
    matchball.prevPositionFx = {240 << 16, 40 << 16, 200 << 16};
    matchball.positionFx = {200 << 16, 40 << 16, 200 << 16};
    seeball(p, 400);
    EXPECT_EQ(pst_bodycontact(p, 1), 0);
}

TEST_F(BodyTest, TheSphereTestTouchesCloseAndPredictsInsideTheBusyWindow)
{
    PlayerRecord* p = player(0, 5);
    PlayerRecord* kicker = player(1, 5);
    putat(p, 0, 0);
    const struct {
        const char* what;
        int32_t ballZ;              // the ball comes along -z at 10 a tick
        int32_t busyFor;            // ticks the window still runs, -1 passed
        int touched;
        int slices;
    } cases[] = {
        {"within radius + 15", 20, -1, 1, 0},
        {"out of reach, window passed", 50, -1, 0, 0},
        {"out of reach, window open", 50, 90, 0, 1},
        {"too far to predict", 150, 90, 0, 0},
    };
    for (const auto& c : cases) {
        // Empties the queue so that the count below belongs to this case alone.
        match_resetslices();
        matchclock.restartBusyUntil = c.busyFor < 0 ? matchclock.totalTicks - 1 : matchclock.totalTicks + c.busyFor;
        // Launched afresh by the opponent each time, since a touch makes p the last kicker and his
        // own kick would not touch him.
        launch(kicker, {0, 10, c.ballZ}, 0, 0, -10);
        seeball(p, c.ballZ + 10);
        EXPECT_EQ(pst_bodycontact(p, 0), c.touched) << c.what;
        EXPECT_EQ(slicequeue.count, c.slices) << c.what;
        if (c.slices) {
            // Queuing the prediction also closes the window by zeroing its end.
            EXPECT_EQ(matchclock.restartBusyUntil, 0) << c.what;
        }
        if (c.touched) {
            EXPECT_EQ(matchball.prevOwner, p) << c.what;
            EXPECT_EQ(matchball.lastKicker, p) << c.what;
        }
    }
    // Its own kick, a high ball or an owned one never touches.
    launch(p, {0, 10, 20}, 0, 0, -10);
    seeball(p, 30);
    EXPECT_EQ(pst_bodycontact(p, 0), 0);
    launch(kicker, {0, 120, 20}, 0, 0, -10);
    seeball(p, 30);
    EXPECT_EQ(pst_bodycontact(p, 0), 0);
}

TEST_F(BodyTest, TheNextTeamMateSkipsTheKeeperAndWraps)
{
    const struct {
        // Slot 0 is the keeper: 10, the last slot, wraps past him to 1, and he himself gets 1.
        int from, expect;
    } cases[] = {{3, 4}, {10, 1}, {0, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(pst_nextteammate(player(0, c.from)), player(0, c.expect)) << c.from;
    // With the keeper alone there is nobody to pass on to, and the search must end by returning
    // him.
    matchteams[0].playerCount = 1;
    EXPECT_EQ(pst_nextteammate(player(0, 0)), player(0, 0));
}

TEST_F(BodyTest, TimeToReachIsTheDistanceOverTheBaseSpeed)
{
    PlayerRecord* p = player(0, 5);
    putat(p, 0, 0);
    const PitchPoint at{0, 0, 600};
    // The time is 16.16 fixed point: 600 units in 100 ticks, a base speed of 6 a tick.
    EXPECT_EQ(pst_timetoreach(&p->steer, &at), 100 << 16);
}

TEST_F(BodyTest, TheRestartFlagAndTheChallengeCounters)
{
    pst_setrestartflag(1);
    EXPECT_EQ(pst_getrestartflag(), 1);
    pst_setrestartflag(0);
    // The last player of the second team, so a clear that stopped short of the table's end would
    // fail.
    pstchallenges[1][10] = 3;
    pst_clearchallenges();
    EXPECT_EQ(pstchallenges[1][10], 0);
}

}  // namespace
