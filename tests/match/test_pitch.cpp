// Pitch geometry and the tests against it.
#include "matchfixture.h"
#include "match/rnd.h"

namespace {

using PitchTest = MatchTest;

TEST_F(PitchTest, SizesBySetting)
{
    struct Case {
        int setting;
        int32_t width, length;
    };
    const Case cases[] = {{0, 4080, 5664}, {1, 3840, 5376}, {2, 3648, 5088}, {3, 3600, 4800},
                          {4, 3648, 5088}, {-1, 3648, 5088}, {6, 3648, 5088}, {99, 3648, 5088}};
    for (const Case& c : cases) {
        pitch_init(c.setting);
        EXPECT_EQ(pitchgeom.width, c.width) << c.setting;
        EXPECT_EQ(pitchgeom.length, c.length) << c.setting;
    }
    // Setting 5 keeps the dimensions in the record, or plays as 2 after a
    // clear.
    pitchgeom = PitchGeometry{};
    pitch_init(5);
    EXPECT_EQ(pitchgeom.width, 3648);
    EXPECT_EQ(pitchgeom.length, 5088);
    pitchgeom.width = 4000;
    pitchgeom.length = 6000;
    pitch_init(5);
    EXPECT_EQ(pitchgeom.width, 4000);
    EXPECT_EQ(pitchgeom.halfLength, 3000);
    pitchgeom.width = 0;
    pitch_init(5);
    EXPECT_EQ(pitchgeom.width, 3648);
}

TEST_F(PitchTest, DerivedLinesOfTheStandardPitch)
{
    const PitchGeometry& g = pitchgeom;
    EXPECT_EQ(g.halfLength, 2544);
    EXPECT_EQ(g.halfWidth, 1824);
    EXPECT_EQ(g.boxLine, 1680);
    EXPECT_EQ(g.goalAreaLine, 2256);
    EXPECT_EQ(g.boxHalfWidth, 1056);
    EXPECT_EQ(g.goalAreaHalfWidth, 480);
    EXPECT_EQ(g.goalHalfWidth, 228);
    EXPECT_EQ(g.penaltySpot[0].z, -1968);
    EXPECT_EQ(g.penaltySpot[1].z, 1968);
    EXPECT_EQ(g.middleLine[0], -636);
    EXPECT_EQ(g.middleLine[1], 636);
    EXPECT_EQ(g.goalLine[0], -2544);
    EXPECT_EQ(g.goalCentre[1].z, 2544);
    EXPECT_EQ(g.halfBoxDepth, 432);
    EXPECT_EQ(g.lengthFifth, 1017);
    EXPECT_EQ(g.widthThird, 1216);
    PitchPoint a = {1, 2, 3}, b = {4, 5, 6}, c = {7, 8, 9}, d = {10, 11, 12};
    pitch_setrefpoints(&a, &b, &c, &d);
    EXPECT_EQ(g.endPoint[0].x, 1);
    EXPECT_EQ(g.endPoint[1].x, 7);
    EXPECT_EQ(g.teamPoint[0].x, 4);
    EXPECT_EQ(g.teamPoint[1].x, 10);
}

TEST_F(PitchTest, AreaTests)
{
    struct Case {
        PitchPoint p;
        int anybox, anygoalarea, box0, box1, onpitch;
    };
    const Case cases[] = {
        {{1055, 0, 2544}, 1, 0, 0, 1, 1},     // on the goal line inside the area's width
        {{1056, 0, 2544}, 0, 0, 0, 1, 1},     // inbox takes the edge, inanybox does not
        {{0, 0, -1680}, 0, 0, 1, 0, 1},       // the area's front line
        {{0, 0, -1681}, 1, 0, 1, 0, 1},
        {{479, 0, -2300}, 1, 1, 1, 0, 1},
        {{480, 0, -2300}, 1, 0, 1, 0, 1},
        {{0, 0, 2600}, 1, 0, 0, 0, 0},        // behind the goal line
        {{1824, 0, 0}, 0, 0, 0, 0, 1},
        {{1825, 0, 0}, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.z);
        EXPECT_EQ(pitch_inanybox(&c.p), c.anybox);
        EXPECT_EQ(pitch_inanygoalarea(&c.p), c.anygoalarea);
        EXPECT_EQ(pitch_inbox(0, &c.p), c.box0);
        EXPECT_EQ(pitch_inbox(1, &c.p), c.box1);
        EXPECT_EQ(pitch_onpitch(&c.p), c.onpitch);
    }
    // Any end other than 1 tests the negative-z area.
    PitchPoint edge = {0, 0, -1680};
    EXPECT_EQ(pitch_inbox(2, &edge), 1);
    PitchPoint ga = {0, 0, 2256};
    EXPECT_EQ(pitch_ingoalarea(1, &ga), 1);
    EXPECT_EQ(pitch_ingoalarea(0, &ga), 0);
}

TEST_F(PitchTest, GoalMouthAndNet)
{
    PitchPoint in = {228, 152, 2600}, high = {0, 153, 2600}, deep = {0, 0, 2697}, back = {0, 0, 2696};
    EXPECT_EQ(pitch_ingoal(1, &in), 1);
    EXPECT_EQ(pitch_ingoal(0, &in), 1);   // both goal lines have the same size
    EXPECT_EQ(pitch_ingoal(1, &high), 0);
    EXPECT_EQ(pitch_ingoal(1, &deep), 0);
    EXPECT_EQ(pitch_ingoal(1, &back), 1);
    PitchPoint wide = {229, 0, -2600};
    EXPECT_EQ(pitch_ingoal(0, &wide), 0);
}

TEST_F(PitchTest, ClampAndSpots)
{
    PitchPoint p = {5000, 3, -9000};
    pitch_clamp(&p);
    EXPECT_EQ(p.x, 1824);
    EXPECT_EQ(p.y, 3);
    EXPECT_EQ(p.z, -2544);
    struct Case {
        PitchPoint p;
        int32_t cx, cz, gx, gz;
    };
    const Case cases[] = {{{0, 0, 0}, 1808, 2516, 464, 2288},
                          {{-1, 0, 5}, -1808, 2516, -464, 2288},
                          {{3, 0, -1}, 1808, -2516, 464, -2288},
                          {{-7, 0, -7}, -1808, -2516, -464, -2288}};
    for (const Case& c : cases) {
        PitchPoint corner, goalkick;
        pitch_cornerspot(&c.p, &corner);
        pitch_goalkickspot(&c.p, &goalkick);
        EXPECT_EQ(corner.x, c.cx);
        EXPECT_EQ(corner.z, c.cz);
        EXPECT_EQ(corner.y, 0);
        EXPECT_EQ(goalkick.x, c.gx);
        EXPECT_EQ(goalkick.z, c.gz);
    }
}

TEST_F(PitchTest, ShootingZone)
{
    PlayerRecord* p = player(0, 5);
    p->ratings->shootingRange = 19;   // 26 yards: the zone line is 1248 before the area
    struct Case {
        int32_t x, z, in;
    };
    const Case cases[] = {
        {560, 2444, 1},  {700, 2444, 0},  {-560, -2444, 1}, {-700, -2444, 0},   // the wedge
        {479, 433, 1},   {479, 432, 0},                                       // the zone line 432
        {1535, 1500, 0}, {1536, 2500, 0},                                     // the wedge's edge, the width limit
        {0, 0, 0},
    };
    for (const Case& c : cases) {
        place(p, c.x, c.z);
        EXPECT_EQ(pitch_inshotzone(p), c.in) << c.x << "," << c.z;
    }
    p->ratings->shootingRange = 3;   // 3 yards: the line is 144 before the area
    place(p, 0, 1537);
    EXPECT_EQ(pitch_inshotzone(p), 1);
    place(p, 0, 1536);
    EXPECT_EQ(pitch_inshotzone(p), 0);
}

TEST_F(PitchTest, RandomShootingZoneDrawsOnce)
{
    PlayerRecord* p = player(1, 9);
    p->ratings->shootingRange = 19;   // depth 48 x (r mod 13)
    place(p, 0, 0);
    rnd_seed(3);
    RandomState before = rndmatch;
    int32_t r = rnd_match();
    rndmatch = before;
    EXPECT_EQ(pitch_inshotzonernd(p), 0);
    EXPECT_EQ(matchstate.lastRandom, r);
    // Just beyond the drawn zone line, and at the narrower width limit.
    int32_t line = 1680 - 240 - 48 * (r % 13);
    rndmatch = before;
    place(p, 400, line + 1);
    EXPECT_EQ(pitch_inshotzonernd(p), 1);
    rndmatch = before;
    place(p, 1200, 2500);
    EXPECT_EQ(pitch_inshotzonernd(p), 0);
}

TEST_F(PitchTest, RunsKeepOutOfThePenaltyArea)
{
    matchball.position = {0, 9, 2000};
    struct Case {
        int end;
        PitchPoint from, target;
        int32_t wantx, wantz;
    };
    const Case cases[] = {
        // From inside the area's width, running into it: held at its line.
        {1, {0, 0, 1620}, {0, 0, 2200}, 0, 1648},
        // From beside the area: pushed out to the side the target lies on.
        {1, {1100, 0, 1700}, {900, 0, 1700}, 1088, 1700},
        {1, {-1100, 0, 1700}, {-900, 0, 1700}, -1088, 1700},
        // Too far from the area: nothing.
        {1, {0, 0, 1500}, {0, 0, 2200}, 0, 2200},
        // Running away from it: nothing.
        {1, {0, 0, 1620}, {0, 0, 1000}, 0, 1000},
        // End 0 only guards a target at negative z.
        {0, {0, 0, 1620}, {0, 0, 2200}, 0, 2200},
    };
    for (const Case& c : cases) {
        PitchPoint t = c.target;
        pitch_avoidbox(c.end, &c.from, &t);
        EXPECT_EQ(t.x, c.wantx) << c.from.x << "," << c.from.z;
        EXPECT_EQ(t.z, c.wantz) << c.from.x << "," << c.from.z;
    }
    // The ball in the other half: nothing.
    matchball.position.z = -10;
    PitchPoint from = {0, 0, 1620}, t = {0, 0, 2200};
    pitch_avoidbox(1, &from, &t);
    EXPECT_EQ(t.z, 2200);
    matchball.position.z = 10;
    PitchPoint from0 = {0, 0, -1620}, t0 = {0, 0, -2200};
    pitch_avoidbox(0, &from0, &t0);
    EXPECT_EQ(t0.z, -2200);
    matchball.position.z = -10;
    pitch_avoidbox(0, &from0, &t0);
    EXPECT_EQ(t0.z, -1648);
}

TEST(PitchTable, ShotRangeByRating)
{
    const int32_t want[20] = {2, 3, 3, 3, 5, 5, 5, 7, 7, 9, 12, 15, 20, 22, 24, 24, 25, 26, 26, 26};
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(ShotRange[i], want[i]) << i;
}

}  // namespace
