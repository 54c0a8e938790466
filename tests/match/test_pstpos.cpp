// Where off-ball players stand: dead-ball distance, onside, who acts on the
// ball, and the first reachable point of the ball's path.
#include "match/form.h"
#include "match/loco.h"
#include "match/plangeom.h"
#include "match/pstpos.h"
#include "matchfixture.h"

namespace {

// Team 0 attacks +z, team 1 attacks -z.
class PositionTest : public MatchTest {
protected:
    // All players are parked on one distant spot and told to head for where they already stand.
    // Each test then places the few players it needs, and the rest stay out of its distances.
    void SetUp() override
    {
        MatchTest::SetUp();
        matchclock.totalTicks = 100000;     // past every cached pair
        for (int i = 0; i < MATCH_PLAYERS; i++) {
            place(&matchplayers[i], 4000, 4000);
            loco_headto(&matchplayers[i].steer, loco_pos(&matchplayers[i].steer));
        }
    }
    // Sets the point the player is heading for. The positioning functions correct that same
    // headPoint, so a test gives a target here, makes the call and reads headPoint back.
    static void target(PlayerRecord* p, int32_t x, int32_t z)
    {
        const PitchPoint t{x, 0, z};
        loco_headto(&p->steer, &t);
    }
};

// The distance is inclusive: a player exactly on the radius is far enough, one unit nearer is not.
// For a throw-in taken from z 100, 292 passes and 291 fails.
TEST_F(PositionTest, RestartDistanceByPhase)
{
    const struct {
        int32_t phase, radius;
    } cases[] = {{PHASE_KICKOFF, pitchgeom.centreRadius}, {PHASE_THROWIN, 192}, {PHASE_FREEKICK, 480},
                 {PHASE_CORNER, 480}};
    // The spot lies away from the origin, so a distance measured from the centre of the pitch
    // would give wrong answers here.
    matchball.restartSpot = {100, 0, 100};
    for (const auto& c : cases) {
        matchstate.phase = c.phase;
        const PitchPoint at{100, 0, 100 + c.radius}, near{100, 0, 99 + c.radius};
        EXPECT_EQ(pst_farfromrestart(&at), 1) << c.phase;
        EXPECT_EQ(pst_farfromrestart(&near), 0) << c.phase;
    }
}

// The target is pushed outward on the player's own side of the ball. It ends 16 beyond the 480 of
// a free kick, at 496, and the 32 for a dead ball makes that 528.
TEST_F(PositionTest, PlayersTooNearAFreeKickAreSentOutOfTheCircle)
{
    matchstate.phase = PHASE_FREEKICK;
    matchstate.restartTeam = 0;
    matchstate.flags = 0x2;                 // distance asked
    matchball.restartSpot = matchball.position = {0, 0, 0};
    PlayerRecord* p = player(1, 5);
    place(p, 0, 100);
    target(p, 0, 100);
    pst_keepdistance(p);
    EXPECT_EQ(p->steer.headPoint.x, 0);
    EXPECT_EQ(p->steer.headPoint.z, 496);
    // A dead ball adds 32; a human's control words are cleared.
    matchstate.flags |= MSF_DEADBALL;
    p->controller = &controllers[0];
    p->ctlWordA = p->ctlWordB = 7;
    target(p, 0, 100);
    pst_keepdistance(p);
    EXPECT_EQ(p->steer.headPoint.z, 528);
    EXPECT_EQ(p->ctlWordA, 0u);
    EXPECT_EQ(p->ctlWordB, 0u);
}

// The rows start from the player who is moved in the test above, standing 100 from the ball with
// his target there, and each gives one reason to leave him alone. The target must come back
// unchanged.
TEST_F(PositionTest, PlayersTheDistanceRuleLeavesAlone)
{
    matchstate.phase = PHASE_FREEKICK;
    matchstate.restartTeam = 0;
    matchball.restartSpot = matchball.position = {0, 0, 0};
    struct Case {
        const char* what;
        int team;
        uint32_t flags, state;
        int32_t z, targetX, targetZ;
    };
    const Case cases[] = {
        {"the kicking side", 0, 0x2, 4, 100, 0, 100},
        {"distance not asked", 1, 0, 4, 100, 0, 100},
        {"in the wall", 1, 0x2, 396, 100, 0, 100},
        {"far enough", 1, 0x2, 4, 480 + 144, 0, 480 + 144},
        {"running away from the ball", 1, 0x2, 4, 100, 0, 2000},
    };
    for (const Case& c : cases) {
        PlayerRecord* p = player(c.team, 5);
        matchstate.flags = c.flags;
        p->state = c.state;
        place(p, 0, c.z);
        target(p, c.targetX, c.targetZ);
        pst_keepdistance(p);
        EXPECT_EQ(p->steer.headPoint.x, c.targetX) << c.what;
        EXPECT_EQ(p->steer.headPoint.z, c.targetZ) << c.what;
    }
}

// The result is 0 for the first player and 1 for the second. The nearer one is preferred, but a
// player still thinking loses to one farther away.
TEST_F(PositionTest, WhoShouldActOnTheBall)
{
    PlayerRecord* a = player(0, 4);
    PlayerRecord* b = player(0, 5);
    a->steer.ballDist = 100;
    b->steer.ballDist = 200;
    EXPECT_EQ(pst_prefer(a, b), 0);
    a->thinkDelay = 3;                      // still thinking
    EXPECT_EQ(pst_prefer(a, b), 1);
    a->thinkDelay = 0;
    b->steer.ballDist = 50;
    EXPECT_EQ(pst_prefer(a, b), 1);
    // Owning the ball outweighs distance: a is preferred at 100 although b is only 50 away.
    matchball.owner = a;
    EXPECT_EQ(pst_prefer(a, b), 0);
    matchball.owner = b;
    EXPECT_EQ(pst_prefer(a, b), 1);
}

// A target up to 48 beyond the last defender is left as it is, and one farther on is brought back
// to 48 short of him. With the defender at 1000, 1048 stays but 1049 becomes 952, so the result
// jumps at the limit instead of stopping there.
TEST_F(PositionTest, AttackersAreHeldOnside)
{
    matchstate.phase = PHASE_OPENPLAY;
    PlayerRecord* p = player(0, 9);
    PlayerRecord* line = player(1, 3);
    // The line is taken from the other team's deepestPlayer, which the test has to set by hand;
    // placing the defender is not enough.
    matchteams[1].deepestPlayer = line;
    place(line, 0, 1000);
    matchball.position = {0, 0, 0};
    const struct {
        int32_t in, out;
    } cases[] = {{1100, 952}, {1048, 1048}, {1049, 952}, {500, 500}, {-200, -200}};
    PitchPoint out{};
    for (const auto& c : cases) {
        const PitchPoint in{10, 0, c.in};
        pst_holdline(p, &in, &out);
        EXPECT_EQ(out.z, c.out) << c.in;
        EXPECT_EQ(out.x, 10);
    }
    // The ball beyond the line is the line, unless their keeper holds it.
    matchball.position.z = 1200;
    const PitchPoint deep{0, 0, 1300};
    pst_holdline(p, &deep, &out);
    // The ball at 1200 is now the line, and 48 short of it is 1152. With their keeper as owner the
    // defender at 1000 counts again, which gives 952.
    EXPECT_EQ(out.z, 1152);
    matchball.owner = player(1, 0);
    pst_holdline(p, &deep, &out);
    EXPECT_EQ(out.z, 952);
    // At a throw-in nobody is offside.
    matchstate.phase = PHASE_THROWIN;
    pst_holdline(p, &deep, &out);
    EXPECT_EQ(out.z, 1300);
    // A last man up in our half: stay 48 short of halfway.
    matchstate.phase = PHASE_OPENPLAY;
    place(line, 0, -100);
    pst_holdline(p, &deep, &out);
    EXPECT_EQ(out.z, -48);
}

// Both functions walk along the ball's path tick by tick and compare its distance from the point
// with how far the player can get by then.
TEST_F(PositionTest, TheFirstPointOfThePathInReach)
{
    matchball.position = {0, 0, 0};
    // Speeds are fixed point with 16 fraction bits, so this is 10 units a tick along z.
    matchball.velocity = {0, 0, 10 << 16};
    const PitchPoint at{0, 0, 200};
    PitchPoint out{};
    // Ball at 10k, reach 5(k + 1): first met at k = 13.
    EXPECT_EQ(pst_interceptpoint(&at, 5 << 16, &out), 14);
    EXPECT_EQ(out.z, 130);
    EXPECT_EQ(out.x, 0);
    // At one unit a tick this point is too far off for any part of the path, and -1 reports that.
    const PitchPoint far{30000, 0, 0};
    EXPECT_EQ(pst_pathreach(&far, 1 << 16, &out), -1);
}

}  // namespace

namespace {

// With the ball in the own half, a defender's target is moved toward his own goal: by 112 at level
// 0, from -900 to -1012, and by 48 at level 2, to -948. A target ahead of the ball is first
// brought back to the ball's z.
TEST_F(PositionTest, DefendersCoverGoalSideOfTheBall)
{
    matchstate.phase = PHASE_OPENPLAY;
    PlayerRecord* p = player(0, 3);
    p->line = 2;
    p->flags = PLANF_EXACTSTEER;
    place(player(1, 9), 0, -800);           // the opponent to cover
    place(p, 0, -850);
    // The deepest z a covering defender may be sent to. A target 200 beyond it comes back to
    // exactly this line.
    const int32_t limit = pitchgeom.boxLine + pitchgeom.halfBoxDepth;
    const struct {
        const char* what;
        int32_t ballZ, targetZ;
        uint32_t level;
        int32_t want;
    } cases[] = {
        {"goal-side of the ball", -500, -900, 0, -1012},
        {"a higher level stays nearer", -500, -900, 2, -948},
        {"ahead of the ball", -500, -300, 0, -500},
        {"never past the box", -500, -(limit + 200), 0, -limit},
        {"ball in their half", 300, -900, 0, -900},
    };
    for (const auto& c : cases) {
        matchball.position = {0, 0, c.ballZ};
        matchteams[0].aiLevel[0] = c.level;
        target(p, 0, c.targetZ);
        pst_coverposition(p);
        EXPECT_EQ(p->steer.headPoint.z, c.want) << c.what;
    }
    // Only the back line and slot 1 cover.
    p->line = 3;
    matchball.position = {0, 0, -500};
    // The same ball and target as in the first row, which moved to -1012, so an unchanged -900 is
    // due to the line alone.
    target(p, 0, -900);
    pst_coverposition(p);
    EXPECT_EQ(p->steer.headPoint.z, -900);
}

}  // namespace

namespace {

// The spot is a base z, from the role or from the team's ballPlayer when he is near, shifted by
// 432 and then kept 144 inside the goal lines.
TEST_F(PositionTest, DefensiveSpotFromTheRoleOrTheNearBallPlayer)
{
    matchstate.phase = PHASE_OPENPLAY;
    PlayerRecord* p = player(0, 4);
    place(p, 0, -300);
    PitchPoint role{}, out{};
    // The role's own position is asked for here, so the expected values follow the formation in
    // use and need no fixed numbers.
    form_getrolepos(p->roleFunc, p, &role, -1, 0);
    const int32_t cap = pitchgeom.halfLength - 144;
    auto clampz = [cap](int32_t z) { return z > cap ? cap : z < -cap ? -cap : z; };
    // Forward when the role row is below the second row, else back.
    p->line = 2;
    p->lineB = 3;
    pst_defendposition(p, &out);
    EXPECT_EQ(out.z, clampz(role.z + 432));
    // Equal rows count as back, so the 432 now goes toward the own goal.
    p->lineB = 2;
    pst_defendposition(p, &out);
    EXPECT_EQ(out.z, clampz(role.z - 432));
    // Their ball carrier near: his z is the base.
    PlayerRecord* carrier = player(0, 8);
    matchteams[0].ballPlayer = carrier;
    place(carrier, 100, -1000);
    // The players have moved, so the clock goes on as well, to get past what is cached for the
    // pair.
    matchclock.totalTicks += 20;
    pst_defendposition(p, &out);
    // The carrier is about 707 away, inside the 816 limit, so the base is his -1000 and 432 back
    // from it is -1432.
    EXPECT_EQ(out.z, -1432);
    // Never nearer the goal line than 144.
    place(p, 0, -2200);
    place(carrier, 100, -2400);
    matchclock.totalTicks += 20;
    pst_defendposition(p, &out);
    // 432 back from -2400 would be -2832, which the limit cuts to -cap.
    EXPECT_EQ(out.z, -cap);
    place(p, 0, -300);
    place(carrier, 100, 1000);                 // farther than 816: ignored
    matchclock.totalTicks += 20;
    pst_defendposition(p, &out);
    EXPECT_EQ(out.z, clampz(role.z - 432));
}

}  // namespace
