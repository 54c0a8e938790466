// The predicted path: the ring and its queries, the marks of a flight, the
// rolling hop, bounces near the owner, and what the advance reports.
#include <cstring>

#include "ballfixture.h"
#include "match/evt.h"
#include "match/rnd.h"

namespace {

// A launch fills the whole ring at once. Its first sample is the start itself, so the first tick
// leaves the ball at 100 and the second brings it to 104.
TEST_F(BallTest, GeneratedTickZeroIsTheStartAndTheBallMovesFromTheSecondTick)
{
    launch(100, 30, -50, 4.0, 2.0, -3.0);
    EXPECT_EQ(matchball.path.validCount, BPATH_SLOTS);
    EXPECT_EQ(matchball.path.generatedTicks, BPATH_SLOTS);
    EXPECT_EQ(sample(0).x, F(100));
    EXPECT_EQ(sample(0).y, F(30));
    tick();
    EXPECT_EQ(matchball.position.x, 100);
    EXPECT_EQ(matchball.position.y, 30);
    tick();
    EXPECT_EQ(matchball.position.x, 104);
    EXPECT_EQ(matchball.position.z, -53);
    EXPECT_EQ(matchball.velocity.x, F(4.0));
    // The update tops the ring up before each advance.
    EXPECT_EQ(matchball.path.validCount, BPATH_SLOTS - 1);
    EXPECT_EQ(matchball.path.generatedTicks, BPATH_SLOTS + 1);
}

// All three queries share one limit: 180 ticks ahead is answered with 2, and 181 gives 0. A tick
// behind the ball is refused too.
TEST_F(BallTest, QueriesReachOneHundredAndEightyTicksAhead)
{
    launch(0, 9, 0, 1.0, 5.0, 2.0);
    tick(5);
    PitchPoint p{};
    FixedPoint v{};
    Fixed apex = 0;
    EXPECT_EQ(bpath_posat(180, 1, &p), 2);
    EXPECT_EQ(bpath_posat(181, 1, &p), 0);
    EXPECT_EQ(p.x, matchball.position.x) << "a failed query answers the ball itself";
    EXPECT_EQ(bpath_posat(0, 0, &p), 2);
    EXPECT_EQ(bpath_posat(-1, 1, &p), 0);
    EXPECT_EQ(bpath_velat(180, 1, &v), 2);
    EXPECT_EQ(bpath_velat(181, 1, &v), 0);
    EXPECT_EQ(bpath_apexat(180, 1, &apex), 2);
    EXPECT_EQ(bpath_apexat(181, 1, &apex), 0);
    // One tick ahead is the next sample; its velocity is measured from here.
    EXPECT_EQ(bpath_posat(1, 0, &p), 2);
    // The head is the slot of the next sample to be reached, so one tick ahead reads the head
    // itself and not the slot after it.
    const BallSample& next = matchball.path.samples[matchball.path.head];
    EXPECT_EQ(p.x, next.x >> 16);
    EXPECT_EQ(bpath_velat(1, 0, &v), 2);
    EXPECT_EQ(v.x, next.x - matchball.positionFx.x);
    // Zero ticks ahead has no step to measure, so the ball's current velocity is the answer.
    EXPECT_EQ(bpath_velat(0, 0, &v), 2);
    EXPECT_EQ(v.y, matchball.velocity.y);
}

// One update of seven ticks starts from a full ring of 180 and leaves the head at 7 with 173
// samples ahead. The numbers below all follow from these two.
TEST_F(BallTest, SlotsOffsetsAndSamples)
{
    launch(0, 9, 0, 3.0, 4.0, 0.0);
    tick(7);
    const BallPath& path = matchball.path;
    EXPECT_EQ(path.head, 7);
    EXPECT_EQ(bpath_slot(&path, 0), 7);
    // The slot wraps round the ring: 7 + 175 = 182, less 180 is 2.
    EXPECT_EQ(bpath_slot(&path, 175), 2);
    EXPECT_EQ(bpath_offsetof(&path, 7), 1);
    EXPECT_EQ(path.validCount, 173);
    EXPECT_EQ(bpath_offsetof(&path, 6), -1) << "behind the samples still ahead";
    // The offset counts from 1 at the head, so slot 0 is 180 - 7 + 1 = 174 and is still answered.
    // Slot 1 would be 175 and slot 6 would be 180, and both give -1.
    EXPECT_EQ(bpath_offsetof(&path, 0), 174);
    EXPECT_EQ(bpath_offsetof(&path, 1), -1);
    EXPECT_EQ(bpath_offsetof(&path, 8), 2);
    PitchPoint p;
    int32_t dt;
    uint32_t flags;
    EXPECT_EQ(bpath_sample(-1, &p, &dt, &flags), 0);
    EXPECT_EQ(bpath_sample(6, &p, &dt, &flags), 0) << "a tick already reached";
    EXPECT_EQ(bpath_sample(-5, &p, &dt, &flags), 0);
    // The first argument is a tick of the path, not a distance from the ball. Ticks up to 6 are
    // already reached, and tick 20 lies 20 - 7 = 13 ahead.
    ASSERT_EQ(bpath_sample(20, &p, &dt, &flags), 1);
    EXPECT_EQ(dt, 13);
    EXPECT_EQ(p.x, sample(20).x >> 16);
    EXPECT_EQ(flags, sample(20).flags);
    // The sample of a tick is read from its slot even once it has been
    // overwritten by a later tick.
    ASSERT_EQ(bpath_sample(187, &p, &dt, &flags), 1);
    // 187 - 180 = 7, so the answer comes from slot 7.
    EXPECT_EQ(p.x, sample(7).x >> 16);
}

TEST_F(BallTest, AFlightsMarks)
{
    launch(0, 9, -500, 0.0, 5.0, 6.0);
    const BallPath& path = matchball.path;
    // Rising until the vertical speed is spent, then down to the first bounce.
    ASSERT_GE(path.riseEndCount, 1);
    int apex = path.riseEndList[0];
    EXPECT_GT(sample(apex - 1).y, sample(apex - 2).y);
    EXPECT_NE(sample(apex).flags & BPS_RISEEND, 0u);
    EXPECT_EQ(matchball.bounceHeight, sample(apex).y >> 16);
    ASSERT_NE(path.firstBounceTick, BPATH_NOTICK);
    EXPECT_EQ(path.landingList[0], path.firstBounceTick);
    const BallSample& land = sample(path.firstBounceTick);
    EXPECT_NE(land.flags & BPS_BOUNCE, 0u);
    EXPECT_EQ(land.y, 0) << "a bounce sample lies on the ground";
    EXPECT_EQ(matchball.landingPoint.z, land.z >> 16);
    EXPECT_EQ(matchball.flightTicks, path.firstBounceTick);
    // The launch was at z -500, so adding 500 to the landing z gives the distance travelled. There
    // is no movement in x.
    EXPECT_EQ(matchball.landingOffset[0], fx_octdist(0, (land.z >> 16) + 500));
    EXPECT_GT(path.landingCount, 1);
    EXPECT_NE(path.rollTick, BPATH_NOTICK);
    EXPECT_NE(sample(path.rollTick).flags & BPS_ROLLING, 0u);
    EXPECT_EQ(path.outTick, BPATH_NOTICK);
    // Advancing past a bounce moves the marks on.
    int before = path.landingCount;
    // Sample 0 takes a tick of its own, so reaching the sample of tick N needs N + 1 ticks.
    for (int i = 0; i <= path.firstBounceTick; i++)
        tick();
    EXPECT_EQ(matchball.bounceTicks, 1);
    EXPECT_EQ(path.landingCount, before - 1);
    EXPECT_EQ(matchball.bounceHeight, sample(path.riseEndList[0]).y >> 16) << "the next hop's height";
    EXPECT_EQ(matchball.landingPoint.z, matchball.position.z) << "past the flight: the ball itself";
}

TEST_F(BallTest, TheRollingHopShowsOnlyForFastRollsAlongPlusXOrZ)
{
    // Hops are drawn at random, and a fixed seed makes the measured share the same on every run.
    rnd_seed(11);
    const struct {
        double vx, vz;
        bool hops;
    } cases[] = {{7.0, 0.0, true}, {0.0, 7.0, true}, {-7.0, -7.0, false}, {-7.0, 1.5, false}};
    for (const auto& c : cases) {
        int eligible = 0, hops = 0;
        for (int run = 0; run < 40; run++) {
            launch(0, 9, 0, c.vx, 0, c.vz);
            // Starts at 1 because the speed of a sample is its distance from the one before it.
            for (int k = 1; k < BPATH_SLOTS; k++) {
                const BallSample& s = sample(k);
                if (!(s.flags & BPS_ROLLING))
                    continue;
                FixedPoint v = {s.x - sample(k - 1).x, 0, s.z - sample(k - 1).z};
                // A sample counts only when its signed speed along x or z is above 2.0. Speed in
                // the minus direction does not qualify, however great it is.
                if (v.x <= F(2.0) && v.z <= F(2.0))
                    continue;
                eligible++;
                hops += s.y == F(11.0);
                // A rolling sample lies either at the radius, 9, or two units above it; no other
                // height is allowed.
                EXPECT_TRUE(s.y == F(9.0) || s.y == F(11.0)) << s.y;
            }
        }
        if (c.hops) {
            ASSERT_GT(eligible, 400);
            // About 15 in 100 of the counted samples hop. With 400 samples the standard deviation
            // is near 0.018, so the margin of 0.04 is a little over two of them.
            EXPECT_NEAR((double)hops / eligible, 0.15, 0.04) << c.vx << " " << c.vz;
        } else {
            EXPECT_EQ(hops, 0) << c.vx << " " << c.vz;
        }
    }
}

TEST_F(BallTest, ABounceAtTheOwnersFeetIsDamped)
{
    static int sounds;
    sounds = 0;
    matchservices.AEV_bouncesfx = [] { sounds++; };
    // The two distances lie on either side of the limit: at 63 the bounce is damped, at 64 it is
    // an ordinary one.
    for (int32_t reach : {63, 64}) {
        launch(0, 30, 0, 0.0, -2.0, 0.0);
        PlayerRecord* owner = player(0, 5);
        matchball.owner = owner;
        owner->steer.ballDist = reach;
        int bounce = matchball.path.firstBounceTick;
        ASSERT_NE(bounce, BPATH_NOTICK);
        // Stops one tick short of the bounce sample, so the generation and sound counts can be
        // read just before the tick that reaches it.
        for (int i = 0; i < bounce; i++)
            tick();
        uint32_t generation = matchball.pathGeneration;
        int soundsBefore = sounds;
        tick();
        Fixed arriving = matchball.positionFx.y - matchball.prevPositionFx.y;
        if (reach == 63) {
            EXPECT_EQ(matchball.pathGeneration, generation + 1) << "rebuilt";
            // A damped bounce builds a new path that starts with a quarter of the arriving
            // vertical speed. It makes no bounce sound, whereas the ordinary bounce keeps its path
            // and sounds once.
            EXPECT_EQ(matchball.path.startVel.y, arriving >> 2);
            EXPECT_EQ(matchball.velocity.y, arriving >> 2);
            EXPECT_EQ(sounds, soundsBefore);
        } else {
            EXPECT_EQ(matchball.pathGeneration, generation);
            EXPECT_EQ(sounds, soundsBefore + 1);
        }
        EXPECT_EQ(matchball.bounceTicks, 1);
        matchball.owner = nullptr;
    }
}

TEST_F(BallTest, LeavingTheFieldIsOutOfPlayInOpenPlayOnly)
{
    static int comments;
    comments = 0;
    matchservices.AEV_shotcomment = [] { comments++; };
    // A free kick counts like open play here: leaving the field sets the flag. In a throw-in the
    // ball crosses the line without being marked.
    const struct {
        int32_t phase;
        bool out;
    } cases[] = {{PHASE_OPENPLAY, true}, {PHASE_FREEKICK, true}, {PHASE_THROWIN, false}};
    for (const auto& c : cases) {
        matchstate.phase = c.phase;
        matchteams[0].support = player(0, 3);
        // Starts 30 units inside the side line and moves 12 a tick towards it, so it crosses after
        // a few ticks.
        launch(pitchgeom.halfWidth - 30, 9, 100, 12.0, 0.0, 0.0);
        int out = matchball.path.outTick;
        ASSERT_NE(out, BPATH_NOTICK);
        for (int i = 0; i <= out; i++)
            tick();
        EXPECT_EQ((matchball.flags & BALL_OUTOFPLAY) != 0, c.out) << c.phase;
        if (c.out) {
            EXPECT_EQ(matchteams[0].support, nullptr);
            EXPECT_EQ(matchball.exitPoint.x, matchball.position.x);
            // The exit point takes the ball's x as it is, but its z lies one unit further on.
            EXPECT_EQ(matchball.exitPoint.z, matchball.position.z + 1);
        }
    }
    EXPECT_GE(comments, 2);
    // Back in play once a reached sample is inside again.
    matchball.flags |= BALL_OUTOFPLAY;
    launch(0, 9, 0, 1.0, 0, 0);
    tick();
    EXPECT_EQ(matchball.flags & BALL_OUTOFPLAY, 0u);
}

TEST_F(BallTest, ABallPlacedOnTheGroundAnswersOnlyForTheTicksGenerated)
{
    PitchPoint p{10, 0, 10};
    ball_place(&p, 0, 0);
    // Cut down by hand to five ticks, with the clock set to the path's base tick, so that those
    // five still lie ahead and a query for 100 goes far beyond them.
    matchball.path.generatedTicks = 5;
    matchball.path.validCount = 5;
    matchclock.totalTicks = (int32_t)matchball.path.baseTick;
    PitchPoint out;
    // Limited to generated tick 4: a query far ahead reads that sample.
    EXPECT_EQ(bpath_pos(100, 0, &out), 2);
    EXPECT_EQ(out.x, sample(3).x >> 16);
    // Once the clock has passed the generated ticks, no limit.
    matchclock.totalTicks += 10;
    EXPECT_EQ(bpath_pos(100, 0, &out), 0);
}

TEST_F(BallTest, ABallComingToRestReadsAsTheStepsThatFollowGiveIt)
{
    // A push along the ground, a lob that bounces and rolls to a stop, a
    // ball over the touch line, one rolling into the goal: each at rest
    // within the ring, whose last samples repeat the resting one.
    const struct {
        double x, y, z, vx, vy, vz;
    } cases[] = {{300, 9, 1530, 0.5, 0, 5.0},
                 {0, 9, 0, -1.0, 3.0, 1.5},
                 {-1700, 9, 200, -5.0, 0, 0.5},
                 {30, 9, 2300, 0.3, 0, 12.0}};
    for (const auto& c : cases) {
        // Seeded anew for each case, so that a case does not depend on how many random numbers the
        // earlier ones drew.
        rnd_seed(7);
        launch(c.x, c.y, c.z, c.vx, c.vy, c.vz);
        ASSERT_EQ(matchball.path.generatedTicks, BPATH_SLOTS);
        // Copied, because the slot it comes from is written again as the ring moves on.
        const BallSample rest = sample(BPATH_SLOTS - 1);
        // Two equal samples at the end of the ring show that the ball has stopped within it, which
        // the rest of the test relies on.
        ASSERT_TRUE(memcmp(&rest, &sample(BPATH_SLOTS - 2), sizeof rest) == 0) << c.x << " still within the ring";
        const BallPath marks = matchball.path;
        // The update steps on a tick at a time: every later step gives the
        // resting sample again and leaves the marks as they were.
        for (int t = 0; t < BPATH_SLOTS; t++) {
            tick();
            // The last slot holds the newest sample generated, the one that must repeat the
            // resting sample.
            const BallSample& s = matchball.path.samples[matchball.path.lastSlot];
            // The ring is full at the first tick, so nothing is added then: 180 at t = 0, 181 at t
            // = 1, and 359 at the end.
            ASSERT_EQ(matchball.path.generatedTicks, BPATH_SLOTS + t) << "a step a tick, after the first";
            ASSERT_TRUE(memcmp(&s, &rest, sizeof rest) == 0) << c.x << " tick " << t;
        }
        EXPECT_EQ(matchball.path.rollTick, marks.rollTick);
        EXPECT_EQ(matchball.path.outTick, marks.outTick);
        EXPECT_EQ(matchball.path.goalTick, marks.goalTick);
    }
}

// The search is strict and runs on a rising list: above 9 comes 12, not 9 itself. With nothing
// greater, or with a count of zero or less, the answer is -1.
TEST(PathLists, FirstAbove)
{
    const int16_t list[] = {3, 9, 12, 40};
    EXPECT_EQ(fx_firstabove(list, 4, 9), 12);
    EXPECT_EQ(fx_firstabove(list, 4, 2), 3);
    EXPECT_EQ(fx_firstabove(list, 4, 40), -1);
    EXPECT_EQ(fx_firstabove(list, 0, 0), -1);
    EXPECT_EQ(fx_firstabove(list, -3, 0), -1);
}

}  // namespace
