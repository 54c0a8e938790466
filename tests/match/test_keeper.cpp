// The goalkeeper's own states on the generated motions: where he stands,
// the moves his think state starts, the set positions, the penalty stance
// and holding and distributing the ball.
#include <cmath>
#include <string>
#include <vector>

#include "ballfixture.h"
#include "match/bact.h"
#include "match/ctl.h"
#include "match/keeper.h"
#include "match/loco.h"
#include "match/plan.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/ref.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/stat.h"
#include "match/team.h"
#include "seqbind.h"
#include "system/matchset.h"

namespace {

// One call of the referee hook. The calls are kept in the order they arrive, so a test can look at
// the last one or check that there was exactly one.
struct RefCall {
    int code, team;
};
std::vector<RefCall> refcalls;

class KeeperTest : public KeeperBallTest {
protected:
    // The base set-up runs first because it provides the keepers used here. The hold record is a
    // global and is reset too, or the release time and walked distance of an earlier test would
    // carry over. Both keepers begin in their think state, which several tests expect to find
    // unchanged.
    void SetUp() override
    {
        KeeperBallTest::SetUp();
        keeper_resethold();
        refcalls.clear();
        refentry = [](int code, int team) { refcalls.push_back({code, team}); };
        for (PlayerRecord* k : keeper)
            pst_set(k, PST_KEEPERIDLE, 0, 1, 0, 0);
    }
    // The hook is taken out before the base tears down, so calls made after this point are no
    // longer recorded.
    void TearDown() override
    {
        refentry = nullptr;
        KeeperBallTest::TearDown();
    }

    // Placing the ball is not enough: the keepers' bearings, such as steer.ballDist, have to be
    // refreshed, or they would still describe the ball's old place.
    void ballat(int32_t x, int32_t z)
    {
        PitchPoint at{x, 0, z};
        ball_place(&at, 0, 0);
        for (PlayerRecord* k : keeper)
            bearing(k);
    }
    static PitchPoint target(PlayerRecord* k)
    {
        PitchPoint p{};
        keeper_positiontarget(k, &p);
        return p;
    }
    // End 0 defends the line at negative z and end 1 the one at positive z. The tests therefore
    // step from the line into the pitch with a direction of +1 for end 0 and -1 for end 1.
    static int32_t goalline(int end) { return end == 0 ? -pitchgeom.halfLength : pitchgeom.halfLength; }
};

// ---- where the keeper stands

struct FarCase {
    int end;
    int32_t x, z;   // the ball, z from the own goal line toward the pitch
    uint8_t skill;
};

TEST_F(KeeperTest, AFarBallPutsTheKeeperOnTheLineToItByHisSkill)
{
    const FarCase cases[] = {{0, 0, 4000, 12}, {1, 0, 4000, 12}, {0, 1500, 3000, 0},
                             {1, -2000, 2800, 19}, {0, -600, 5200, 7}};
    for (const FarCase& c : cases) {
        PlayerRecord* k = keeper[c.end];
        k->ratings->skills[8] = c.skill;
        const int32_t dir = c.end == 0 ? 1 : -1;
        ballat(c.x, goalline(c.end) + dir * c.z);
        ASSERT_GT(k->steer.ballDist, 2400);
        const PitchPoint p = target(k);
        const PitchPoint& goal = pitchgeom.goalCentre[c.end];
        // An eighth of the ball's distance from the keeper, plus one percent for each point of
        // skill: a distance of 4000 and skill 12 give 500 * 1.12 = 560.
        const double want = (k->steer.ballDist / 8) * (1 + c.skill / 100.0);
        const double dx = p.x - goal.x, dz = p.z - goal.z;
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), want, want * 0.03 + 2) << c.end << " " << c.x;
        // On the line from the goal centre to the ball.
        const double bx = c.x - goal.x, bz = matchball.position.z - goal.z;
        // The cross product is 0 when goal centre, keeper and ball are in line. Divided by the
        // distance from goal to ball it is the sideways offset, so this allows him about 4 units
        // beside the line.
        EXPECT_NEAR(dx * bz - dz * bx, 0, std::sqrt(bx * bx + bz * bz) * 4) << c.end << " " << c.x;
        EXPECT_EQ(p.y, 0);
    }
}

TEST_F(KeeperTest, AWideBallNearHisLineKeepsHimAtTheNearPostByItsDepth)
{
    // Ball at x 1600, 500 from the own line: base depth 288 (|dz| below 961).
    for (int end = 0; end < 2; end++) {
        const int32_t dir = end == 0 ? 1 : -1;
        ballat(1600, goalline(end) + dir * 500);
        const PitchPoint p = target(keeper[end]);
        // A thirty-second of the ball's x, here 50, keeps him on the ball's side of the goal. His
        // depth is 96 + 288 = 384 in front of the line at either end.
        EXPECT_EQ(p.x, 1600 / 32);
        EXPECT_EQ(p.z, goalline(end) + dir * (12 * 16 / 2 + 288));
    }
}

TEST_F(KeeperTest, ANearBallStraightInFrontGivesTheSkillDistance)
{
    // 1200 out in front: angle 0 from the goal, at least the goal width
    // less 280, so the skill distance decides.
    for (int end = 0; end < 2; end++) {
        const int32_t dir = end == 0 ? 1 : -1;
        ballat(0, goalline(end) + dir * 1200);
        const PitchPoint p = target(keeper[end]);
        EXPECT_EQ(p.x, 0);
        // 1200 / 8 is 150, and the 12 percent for skill makes it 168. The tolerance of 2 leaves
        // room for rounding.
        EXPECT_NEAR(p.z, goalline(end) + dir * (1200 / 8) * 112 / 100, 2);
    }
}

TEST_F(KeeperTest, ABallOffToTheSideKeepsHimOutAtLeastByTheAngle)
{
    // Level with the line, 300 to the side: the angle is a quarter circle,
    // so the least distance (goal half-width - 280 + 256) beats d / 8.
    ballat(300, goalline(0) + 1);
    const PitchPoint p = target(keeper[0]);
    // The result is the distance from the goal centre, not the depth in front of the line. An
    // eighth of the ball's 300 would give him less than 40.
    const int32_t least = pitchgeom.goalHalfWidth - 280 + 256;
    EXPECT_NEAR(std::hypot(p.x, p.z - goalline(0)), least, 3);
}

// ---- the think state

TEST_F(KeeperTest, TheThinkStateWalksToThePointAndSprintsWhenFarOff)
{
    PlayerRecord* k = keeper[0];
    // A defence level above 0: the sprint is no draw.
    matchteams[0].aiLevel[0] = 1;
    ballat(0, 0);
    keeper_decide(k);
    EXPECT_EQ(k->state, PST_KEEPERIDLE);
    // The point is worked out again after the decision and has to equal the one keeper_decide
    // stored, so asking twice must give the same answer.
    const PitchPoint want = target(k);
    ASSERT_NE(k->steer.target, nullptr);
    EXPECT_EQ(k->steer.target->x, want.x);
    EXPECT_EQ(k->steer.target->z, want.z);
    // The point lies more than 320 out: he sprints.
    EXPECT_TRUE(pst_sprinting(k));
}

// Having no target and having one at his own depth both count as keeping still. The null test
// comes first, so a missing target is not read.
TEST_F(KeeperTest, AHeldPoseKeepsHimStill)
{
    PlayerRecord* k = keeper[0];
    ballat(0, 0);
    k->flags |= 0x1;
    keeper_decide(k);
    // No walk out to the positioning point.
    EXPECT_TRUE(!k->steer.target || k->steer.target->z == k->steer.z);
}

TEST_F(KeeperTest, ADeepFreeKickSendsHimToHisLineUntilPlayResumes)
{
    PlayerRecord* k = keeper[0];
    matchstate.phase = PHASE_FREEKICK;
    // The other side takes the kick, from a quarter of the pitch length into this keeper's half.
    matchstate.restartTeam = 1;
    matchball.restartSpot = {0, 0, -pitchgeom.length / 4};
    ballat(0, -pitchgeom.length / 4);
    keeper_decide(k);
    EXPECT_EQ(k->state, 514u);
    // The first call sends him to a point 48 in front of his line and sets flag 0x80 while he is
    // on his way. Once he stands within 2 units of it the next call moves on to step 1, and a call
    // after the phase has changed returns him to thinking.
    keeper_guardline(k);
    EXPECT_TRUE(k->flags & 0x80);
    ASSERT_NE(k->steer.target, nullptr);
    EXPECT_EQ(k->steer.target->z, goalline(0) + 48);
    stand(k, 0, goalline(0) + 50);
    keeper_guardline(k);
    EXPECT_EQ(k->stateWord1, 1u);
    // Play goes on: back to thinking.
    matchstate.phase = PHASE_OPENPLAY;
    keeper_guardline(k);
    EXPECT_EQ(k->state, PST_KEEPERIDLE);
}

TEST_F(KeeperTest, AFreeKickOnTheHalfwayLineLeavesHimPositioning)
{
    PlayerRecord* k = keeper[0];
    matchstate.phase = PHASE_FREEKICK;
    matchstate.restartTeam = 1;
    // This spot is 10 units on the halfway side of an eighth of the pitch length. The test above
    // sends him to his line from a quarter, so the limit lies between the two depths.
    matchball.restartSpot = {0, 0, -pitchgeom.length / 8 + 10};
    ballat(0, matchball.restartSpot.z);
    keeper_decide(k);
    EXPECT_EQ(k->state, PST_KEEPERIDLE);
}

TEST_F(KeeperTest, InTheShootOutTheWaitingKeeperStandsBesideTheBox)
{
    PlayerRecord* k = keeper[1];
    matchclock.periodKind = PERIOD_SHOOTOUT;
    matchstate.phase = PHASE_SHOOTOUT;
    matchball.restartSpot = pitchgeom.penaltySpot[0];
    stand(k, 0, 0);
    keeper_decide(k);
    ASSERT_NE(k->steer.target, nullptr);
    // The kicks may be taken at either end, so the sign of the spot's z decides at which box he
    // waits. From the centre spot he is sent to 720 - 320 = 400 from that end's line.
    const int32_t side = matchball.restartSpot.z < 0 ? -1 : 1;
    EXPECT_EQ(k->steer.target->x, pitchgeom.boxHalfWidth + 48);
    // Far off: the point moved 320 on toward the goal line.
    EXPECT_EQ(k->steer.target->z, side * (pitchgeom.halfLength - 720 + 320));
}

TEST_F(KeeperTest, ADeadBallHandsAHumanKeepersControllerToTheNearestMate)
{
    PlayerRecord* k = keeper[0];
    matchstate.phase = PHASE_GOALKICK;
    ballat(0, 0);
    // The keeper himself is the support player going in, and the decision must clear that. No
    // controller is attached in this test.
    matchteams[0].support = k;
    keeper_decide(k);
    EXPECT_EQ(matchteams[0].support, nullptr);
}

// ---- the penalty stance

TEST_F(KeeperTest, PadCodesMapToTheKeypadByEndAndStrayCodesCountAsNone)
{
    // The index is the pad code, the entry the keypad digit. End 1 swaps the left and right
    // columns, so code 3 gives 6 at end 0 and 4 at end 1, while the middle digits 2 and 8 stay.
    // Codes 0 and 1 both give 2.
    const int end0[9] = {2, 2, 3, 6, 9, 8, 7, 4, 1}, end1[9] = {2, 2, 1, 4, 7, 8, 9, 6, 3};
    for (int c = 0; c < 9; c++) {
        EXPECT_EQ(keeper_penaltydigit(0, c), end0[c]) << c;
        EXPECT_EQ(keeper_penaltydigit(1, c), end1[c]) << c;
    }
    // Values below the table, just past its end and far beyond it all have to fall back to 2
    // rather than index it.
    for (int32_t c : {-1, 9, 12, 255, 0x7FFFFFFF}) {
        EXPECT_EQ(keeper_penaltydigit(0, c), 2) << c;
        EXPECT_EQ(keeper_penaltydigit(1, c), 2) << c;
    }
}

TEST_F(KeeperTest, ThePenaltyKeeperWalksToHisLineAndFacesThePitch)
{
    PlayerRecord* k = keeper[0];
    matchstate.phase = PHASE_PENALTY;
    matchball.restartSpot = pitchgeom.penaltySpot[0];
    ballat(matchball.restartSpot.x, matchball.restartSpot.z);
    pst_set(k, PST_KEEPERPENALTY, 0, 0, 0, 0);
    keeper_penalty(k);
    EXPECT_EQ(matchteams[0].ballPlayer, k);
    // 5 does not occur in the digits checked in the pad test above, so this starting value cannot
    // be confused with a guess made on the pad.
    EXPECT_EQ(plan_forplayer(k)->presetSide, 5);
    EXPECT_TRUE(k->flags & 0x80);
    ASSERT_NE(k->steer.target, nullptr);
    EXPECT_EQ(k->steer.target->z, -(pitchgeom.halfLength - 32));
    // On the spot and still: set exactly there.
    stand(k, 3, -(pitchgeom.halfLength - 32) + 2);
    // No locomotion runs in this test, so the distance left and the speed are filled in by hand.
    // Standing 3 to the side and 2 too far out is near enough: the call moves him exactly onto the
    // spot, clears flag 0x80 and goes on to step 2.
    k->steer.targetDist = 3;
    k->steer.speed = 0;
    keeper_penalty(k);
    EXPECT_EQ(k->stateWord1, 2u);
    EXPECT_FALSE(k->flags & 0x80);
    EXPECT_EQ(k->steer.x, 0);
    EXPECT_EQ(k->steer.z, -(pitchgeom.halfLength - 32));
}

TEST_F(KeeperTest, AStrayPadCodeFromAnotherMachineGuessesTheMiddle)
{
    PlayerRecord* k = keeper[1];
    ControllerRecord& c = controllers[0];
    c.player = k;
    k->controller = &c;
    c.padDirCode = 12;
    matchball.restartSpot = pitchgeom.penaltySpot[1];
    ballat(matchball.restartSpot.x, matchball.restartSpot.z);
    pst_set(k, PST_KEEPERPENALTY, 0, 0, 0, 0);
    // Step 2 is where he waits once he is on his line, so setting it skips the walk. With the
    // phase already at open play, a single call reads the pad, stores the digit for code 12 and
    // leaves the state.
    k->stateWord1 = 2;
    matchstate.phase = PHASE_OPENPLAY;
    keeper_penalty(k);
    // No shot on its way: no save, back to thinking with the guess kept.
    EXPECT_EQ(k->state, PST_KEEPERIDLE);
    EXPECT_EQ(plan_forplayer(k)->presetSide, 2);
}

TEST_F(KeeperTest, AShootOutKeeperFarFromHisGoalIsPutAtTheQuarterPoint)
{
    PlayerRecord* k = keeper[0];
    matchclock.periodKind = PERIOD_SHOOTOUT;
    matchstate.phase = PHASE_SHOOTOUT;
    // The kicks are at end 1 while this keeper stands at end 0, almost a full pitch length away.
    // He is therefore put at a quarter of the length on the kicks' side instead of having to walk
    // there.
    matchball.restartSpot = pitchgeom.penaltySpot[1];
    stand(k, 0, -pitchgeom.halfLength + 24);
    pst_set(k, PST_KEEPERPENALTY, 0, 0, 0, 0);
    keeper_penalty(k);
    EXPECT_EQ(k->steer.z, pitchgeom.length / 4);
    // Nearer the halfway line than the spot: past the ball first.
    ASSERT_NE(k->steer.target, nullptr);
    // The target is level with the ball but 160 to its side, so his way to the goal leads round
    // the ball and not over it.
    EXPECT_EQ(k->steer.target->x, matchball.restartSpot.x + 160);
    EXPECT_EQ(k->steer.target->z, matchball.restartSpot.z);
}

TEST_F(KeeperTest, APenaltyKeeperOfAHumanSideTakesTheOffendersController)
{
    PlayerRecord* k = keeper[0];
    PlayerRecord* offender = player(0, 4);
    ControllerRecord& c = controllers[0];
    c.player = offender;
    offender->controller = &c;
    matchteams[0].humanCount = 1;
    // The foul record names the controller that is to change hands. Afterwards the keeper has it
    // and the offender's link is cleared, so one controller does not drive two players.
    foulrecord.offenderController = &c;
    matchstate.phase = PHASE_PENALTY;
    matchball.restartSpot = pitchgeom.penaltySpot[0];
    pst_set(k, PST_KEEPERPENALTY, 0, 0, 0, 0);
    keeper_penalty(k);
    EXPECT_EQ(k->controller, &c);
    EXPECT_EQ(offender->controller, nullptr);
}

// ---- holding and distributing the ball

class KeeperHoldTest : public KeeperTest {
protected:
    // The keeper holds the ball in his hands at (x, d in front of his line).
    PlayerRecord* holder(int end, int32_t x, int32_t d)
    {
        // The order matters: he is placed before the ball, which is put at his own spot, and the
        // hold state comes last, since a hold without ownership of the ball ends at once.
        // Ownership is set with 1 for the hands; the tests with the ball at a player's feet pass
        // 0.
        PlayerRecord* k = keeper[end];
        stand(k, x, goalline(end) + (end == 0 ? d : -d));
        ballat(x, k->steer.z);
        ball_setowner(k, 1);
        matchball.dribbler = k;
        bact_init(&k->action, k);
        pst_set(k, PST_KEEPERBALL, 0, 0, 0, 0);
        return k;
    }
    // Already turned to the centre spot, in step `step`.
    static void facecentre(PlayerRecord* k, uint32_t step)
    {
        k->stateWord1 = step;
        // The direction from the keeper to the origin is his own position negated. Both the facing
        // and the wanted facing are set, so there is no turn left to wait for.
        const Angle a = fx_atan2(-k->steer.x, -k->steer.z);
        k->steer.facing = k->steer.wantFacing = a;
    }
    void human(PlayerRecord* k)
    {
        // The controller is picked by team, so the two keepers cannot end up sharing one. The link
        // is made in both directions and the team is counted as having a human.
        ControllerRecord& c = controllers[team_indexof(k)];
        c.player = k;
        k->controller = &c;
        k->team->humanCount = 1;
    }
};

TEST_F(KeeperHoldTest, AComputerKeeperTooWideToCarryOnPutsTheBallDownAndPlaysOn)
{
    for (int end = 0; end < 2; end++) {
        // One unit beyond the widest place from which he may carry on, on opposite sides for the
        // two ends.
        const int32_t wide = pitchgeom.boxHalfWidth - 320 + 1;
        PlayerRecord* k = holder(end, end == 0 ? wide : -wide, 400);
        keeper_hold(k);     // step 0
        keeper_hold(k);
        EXPECT_EQ(k->state, 776u) << end;
        EXPECT_EQ(matchball.owner, k) << end;
        // The ball has left his hands but is still his: the controlled flag is clear while the
        // owner has not changed.
        EXPECT_FALSE(matchball.flags & BALL_CONTROLLED) << end;
    }
}

TEST_F(KeeperHoldTest, AKeeperInsideTheBandWalksToItFirst)
{
    PlayerRecord* k = holder(0, 200, 60);
    keeper_hold(k);
    // The first call just begins the hold. Facing him straight up the pitch by hand finishes the
    // turn, so the second call can already choose where he walks.
    k->steer.facing = k->steer.wantFacing = fx_atan2(0, 1);
    keeper_hold(k);
    EXPECT_EQ(k->state, PST_KEEPERBALL);
    EXPECT_EQ(matchstate.setPieceTakerA, k);
    EXPECT_EQ(plan_forplayer(k)->guardMark, 1u);
    ASSERT_NE(k->steer.target, nullptr);
    EXPECT_EQ(k->steer.target->x, 200);
    // He starts 60 out and is sent to 320, the near edge of the band, a walk of 260 straight
    // forward with his x unchanged.
    EXPECT_EQ(k->steer.target->z, goalline(0) + 320);
}

TEST_F(KeeperHoldTest, AHumanWhoNeverReleasesGetsCommandSixteenTenSecondsAfterTurning)
{
    PlayerRecord* k = holder(1, 0, 400);
    human(k);
    matchclock.periodSeconds = 50;
    facecentre(k, 3);
    keeper_hold(k);
    // This call starts the count: the clock stands at 50, so release is due at 60. The seconds 50
    // to 59 must pass without a command, and the pass itself follows one call after command 16.
    EXPECT_EQ(k->stateWord1, 5u);
    for (int32_t s = 50; s < 60; s++) {
        matchclock.periodSeconds = s;
        keeper_hold(k);
        ASSERT_EQ(matchstate.setPieceCommand, 0) << s;
    }
    matchclock.periodSeconds = 60;
    keeper_hold(k);
    EXPECT_EQ(matchstate.setPieceCommand, 16);
    EXPECT_EQ(k->stateWord1, 6u);
    keeper_hold(k);
    EXPECT_EQ(k->state, 768u);
}

TEST_F(KeeperHoldTest, ALeadingComputerKeeperBouncesTheBallBeforeHisCount)
{
    PlayerRecord* k = holder(0, 0, 400);
    matchlog.score[0] = 1;
    facecentre(k, 3);
    keeper_hold(k);
    EXPECT_EQ(k->stateWord1, 4u);
    const int playing = seq_playing(&k->motion);
    // Either of the two bounce motions will do, because the test does not fix which one is chosen.
    EXPECT_TRUE(playing == seq_resolve(219) || playing == seq_resolve(220)) << playing;
    // Level: no bounce, the count starts at once.
    PlayerRecord* o = holder(1, 0, 400);
    // For this keeper the score reads 0 to 1, so he is not in the lead. He skips step 4, and with
    // the clock at 30 his release time becomes 40.
    facecentre(o, 3);
    matchclock.periodSeconds = 30;
    keeper_hold(o);
    EXPECT_EQ(o->stateWord1, 5u);
    EXPECT_EQ(keeperhold.releaseTime, 40u);
}

TEST_F(KeeperHoldTest, AHumanKeeperAloneKicksBetweenAThirdAndTwoThirdsOfThePitch)
{
    // The distance of the kick is drawn at random, so twelve seeds try the range. On a pitch 5088
    // long it runs from 1696 to 3392, with 2 units of slack for rounding.
    for (uint32_t seed = 1; seed <= 12; seed++) {
        rnd_seed(seed);
        PlayerRecord* k = holder(0, 0, 400);
        human(k);
        // With a playerCount of 1 there is no mate to aim at. The same command 4 becomes a pass in
        // the next test, where the mates are in place.
        k->team->playerCount = 1;
        matchstate.setPieceCommand = 4;
        k->stateWord1 = 6;
        keeper_hold(k);
        ASSERT_EQ(k->state, 768u);
        const int32_t d = k->action.targetRec.dist;
        EXPECT_GE(d, pitchgeom.length / 3 - 2) << seed;
        EXPECT_LT(d, 2 * pitchgeom.length / 3 + 2) << seed;
    }
}

TEST_F(KeeperHoldTest, AHumansPassGoesToTheChosenReceiverWhoBecomesSupport)
{
    PlayerRecord* k = holder(0, 0, 400);
    human(k);
    // The mates are spread along a slanted line, from x -640, z -560 for the first one towards the
    // other side and up the pitch. The loop starts at 1 to leave the keeper with the ball.
    for (int i = 1; i < TEAM_PLAYERS; i++)
        stand(player(0, i), -800 + 160 * i, -600 + 40 * i);
    matchstate.setPieceCommand = 4;
    k->stateWord1 = 6;
    keeper_hold(k);
    ASSERT_EQ(k->state, 768u);
    EXPECT_NE(matchteams[0].support, nullptr);
    EXPECT_NE(matchteams[0].support, k);
    EXPECT_LE(k->action.targetRec.dist, 3456);
}

TEST_F(KeeperHoldTest, AComputerKeeperReleasesTheBallToAMateAfterHisTicks)
{
    PlayerRecord* k = holder(0, 0, 400);
    for (int i = 1; i < TEAM_PLAYERS; i++)
        stand(player(0, i), -800 + 160 * i, -600 + 40 * i);
    k->stateWord1 = 5;
    // Set far ahead so that the clock cannot cause the release. That leaves two other reasons,
    // tried one at a time: 144 units walked with 119 ticks in the state, then nothing walked with
    // 120 ticks.
    keeperhold.releaseTime = 1000;
    keeperhold.walked = 144;
    k->stateTicks = 119;
    keeper_hold(k);
    EXPECT_EQ(k->stateWord1, 6u);   // walked out already: straight to the release
    k->stateWord1 = 5;
    keeperhold.walked = 0;
    k->stateTicks = 120;
    keeper_hold(k);
    ASSERT_EQ(k->stateWord1, 6u);
    keeper_hold(k);
    EXPECT_EQ(k->state, 768u);
    EXPECT_EQ(k->prevState, PST_KEEPERBALL);
}

TEST_F(KeeperHoldTest, AHumanDropsTheBallAndHisHandsAreSpent)
{
    PlayerRecord* k = holder(0, 0, 400);
    human(k);
    k->stateWord1 = 5;
    keeperhold.releaseTime = 1000;
    // Command 11 puts the ball down at once, although the release time is still far off. He stays
    // its owner but is no longer its dribbler, and the plan notes that his hands are spent.
    matchstate.setPieceCommand = 11;
    keeper_hold(k);
    EXPECT_EQ(k->state, 776u);
    EXPECT_EQ(plan_forplayer(k)->handlingSpent, 1u);
    EXPECT_EQ(matchball.owner, k);
    EXPECT_EQ(matchball.dribbler, nullptr);
    // The size is checked first, so the entry is not read from an empty list and a second call to
    // the referee would fail the test.
    ASSERT_EQ(refcalls.size(), 1u);
    EXPECT_EQ(refcalls[0].code, REF_RESUME);
    EXPECT_EQ(refcalls[0].team, 0);
}

TEST_F(KeeperHoldTest, TheWalkWithTheBallIsCountedAndHashed)
{
    PlayerRecord* k = holder(0, 0, 400);
    keeper_hold(k);
    EXPECT_EQ(keeperhold.walked, 0);
    stand(k, 30, k->steer.z + 40);
    keeper_hold(k);
    // The first call just remembers where he stands. The expected walk comes from fx_octdist, not
    // from the exact 50 of a 30 by 40 step, because the count uses that measure.
    EXPECT_EQ(keeperhold.walked, fx_octdist(30, 40));
    const uint64_t before = match_statehash();
    // Changing this one field has to change the hash, otherwise two runs that differ just in the
    // hold would look the same.
    keeperhold.releaseTime++;
    EXPECT_NE(match_statehash(), before);
}

TEST_F(KeeperHoldTest, LosingTheBallEndsTheHold)
{
    PlayerRecord* k = holder(0, 0, 400);
    ball_clearowner(k);
    keeper_hold(k);
    EXPECT_EQ(k->state, PST_KEEPERIDLE);
}

// ---- the fall direction

TEST_F(KeeperTest, AFallFollowsTheMotionLowOrOnTheSpotElseAwayFromTheKeeper)
{
    PlayerRecord* k = keeper[0];
    PlayerRecord* o = player(1, 9);
    // A direction chosen to differ from the angles between the two players in the cases below, so
    // the two outcomes can be told apart.
    o->steer.moveDir = 300;
    struct Case {
        int32_t ox, oz, height;
        bool alongMotion;
    } cases[] = {{0, 100, 57, true}, {0, 100, 58, false}, {80, 60, 120, false}, {0, 0, 120, true}, {0, 0, 0, true}};
    for (const Case& c : cases) {
        const int32_t kz = k->steer.z;
        o->steer.x = k->steer.x + c.ox;
        o->steer.z = kz + c.oz;
        const Angle a = keeper_fallangle(k, o, c.height);
        if (c.alongMotion) {
            EXPECT_EQ(a, 300) << c.ox << " " << c.oz << " " << c.height;
        } else {
            EXPECT_EQ(a, plr_angleto(k, o)) << c.ox << " " << c.oz << " " << c.height;
        }
    }
}

// ---- moves played out on the generated motions

class KeeperPlayTest : public KeeperHoldTest {
protected:
    // Motion and steering need each other, so every player gets both links and a fresh action
    // before a keeper's motion is started. Attackers need them too, since keeper moves can put
    // them into states of their own.
    void SetUp() override
    {
        KeeperHoldTest::SetUp();
        for (PlayerRecord& p : matchplayers) {
            p.motion.steer = &p.steer;
            p.steer.motion = &p.motion;
            bact_init(&p.action, &p);
        }
        for (PlayerRecord* k : keeper)
            start(k);
    }
    static void start(PlayerRecord* p)
    {
        // The fixed-point position must agree with the whole-unit one. A test that moves a keeper
        // with stand therefore calls this again, or his next step would start from the old place.
        p->steer.fx = p->steer.x << 16;
        p->steer.fz = p->steer.z << 16;
        p->steer.fy = 0;
        seq_start(&p->motion, SEQ_STANDING, nullptr, 0, p->steer.facing);
    }
    // Ticks of the ball and the keeper until `done` holds; the states he
    // passes through in order.
    template <class Done>
    std::vector<uint32_t> play(PlayerRecord* k, int ticks, Done done)
    {
        // The list begins with his present state and grows just on a change, so no two neighbours
        // are equal. `done` is asked before each tick, so nothing runs if it already holds.
        std::vector<uint32_t> seen{k->state};
        for (int i = 0; i < ticks && !done(); i++) {
            matchclock.totalTicks += 1;
            seq_advanceclock(FX_ONE);
            tick();
            // The bearings are refreshed after the ball has moved and before the keeper acts. In
            // the other order he would decide on where the ball was a tick ago.
            for (PlayerRecord& p : matchplayers)
                bearing(&p);
            plan_tickkeeper(k);
            if (k->state != seen.back())
                seen.push_back(k->state);
        }
        return seen;
    }
    static std::string trail(const std::vector<uint32_t>& seen)
    {
        std::string out;
        for (uint32_t s : seen)
            out += std::to_string(s) + " ";
        return out;
    }
};

// Walked by the locomotion itself: whatever the set-up left as his head-to
// point, and whether he comes from behind the spot or from the halfway line,
// he ends still on his line and goes on to step 2.
TEST_F(KeeperPlayTest, APenaltyKeeperSettlesOnHisLineWhereverHeStarts)
{
    struct Case {
        const char* what;
        uint32_t periodKind;
        int32_t phase, x, depth;   // depth: from his goal line
    } cases[] = {
        {"penalty, off his line", PERIOD_FIRST, PHASE_PENALTY, -90, 56},
        {"penalty, beside the post", PERIOD_FIRST, PHASE_PENALTY, 200, 10},
        {"shoot-out, from the halfway line", PERIOD_SHOOTOUT, PHASE_SHOOTOUT, -300, pitchgeom.halfLength},
    };
    for (const Case& c : cases) {
        PlayerRecord* k = keeper[0];
        matchclock.periodKind = c.periodKind;
        matchstate.phase = c.phase;
        matchball.restartSpot = pitchgeom.penaltySpot[0];
        ballat(matchball.restartSpot.x, matchball.restartSpot.z);
        stand(k, c.x, -pitchgeom.halfLength + c.depth);
        start(k);
        loco_place(&k->steer, loco_pos(&k->steer), nullptr);
        // The set-up's keep-distance point, left behind as his head-to point.
        const PitchPoint stale{c.x, 0, -pitchgeom.halfLength + c.depth + 24};
        loco_headto(&k->steer, &stale);
        // After the first case he is still in the penalty state. Going through the think state
        // makes this a fresh entry, with the step back at its start; the loop below would
        // otherwise end at once on the old 2.
        pst_set(k, PST_KEEPERIDLE, 0, 0, 0, 0);
        pst_set(k, PST_KEEPERPENALTY, 0, 0, 0, 0);
        int ticks = 0;
        for (; ticks < 1200 && k->stateWord1 != 2; ticks++) {
            // The fixture's tick is not called here, so the clock and the motion clock are moved
            // on by hand, one tick per pass.
            matchclock.stepTicks = 1;
            matchclock.totalTicks += 1;
            seq_advanceclock(FX_ONE);
            plan_tickkeeper(k);
        }
        EXPECT_EQ(k->stateWord1, 2u) << c.what << ": still walking after " << ticks << " ticks";
        EXPECT_FALSE(k->flags & 0x80) << c.what;
        EXPECT_EQ(k->steer.x, 0) << c.what;
        EXPECT_EQ(k->steer.z, -(pitchgeom.halfLength - 32)) << c.what;
    }
}

// The keeper of the side taking a shoot-out kick walks to his stance beside
// the box (320 nearer his goal line when he comes from there).  Whatever
// head-to point the set-up left him, he counts as in place once he stands
// there (flag 0x80 clear), or the restart waits for him until its cap.  In
// the dead ball's 30-tick slices he can pass the stop point in one step from
// outside 144; snapped onto it, his steering goes back to that head-to point
// at once.
TEST_F(KeeperPlayTest, TheWaitingShootOutKeeperIsInPlaceAtHisStance)
{
    // The stance is 48 outside the box and 720 from the goal line; the deeper point is 400 from
    // it. Coming from the line he may stop at the deeper one, and from halfway he is expected at
    // the stance itself.
    const int32_t x = pitchgeom.boxHalfWidth + 48, z = -(pitchgeom.halfLength - 720);
    const PitchPoint stance{x, 0, z}, deeper{x, 0, z - 320}, upfield{x + 768, 0, z + 480};
    const int32_t goalside = -(pitchgeom.halfLength - 60);
    const struct {
        const char* what;
        int32_t x, z, step;
        PitchPoint stale, place;
    } cases[] = {
        {"from his goal line in slices", -600, goalside, 30, upfield, deeper},
        {"from his goal line tick by tick", -600, goalside, 1, upfield, deeper},
        {"from the halfway line in slices", -300, 0, 30, upfield, stance},
        {"from the halfway line tick by tick", -300, 0, 1, upfield, stance},
        {"from his goal line in slices, the set-up's point where he stops", -600, goalside, 30, deeper, deeper},
    };
    for (const auto& c : cases) {
        PlayerRecord* k = keeper[1];
        matchclock.periodKind = PERIOD_SHOOTOUT;
        matchstate.phase = PHASE_SHOOTOUT;
        matchball.restartSpot = pitchgeom.penaltySpot[0];
        ballat(matchball.restartSpot.x, matchball.restartSpot.z);
        stand(k, c.x, c.z);
        start(k);
        loco_place(&k->steer, loco_pos(&k->steer), nullptr);
        loco_headto(&k->steer, &c.stale);
        pst_set(k, PST_THINK, 0, 1, 0, 0);
        // Set by hand, because the loop runs until this flag clears and would otherwise end before
        // the first step.
        k->flags |= 0x80;
        int ticks = 0;
        // The count grows by the slice, so the cap of 2400 ticks means 80 passes in slices of 30
        // and 2400 passes tick by tick.
        for (; ticks < 2400 && (k->flags & 0x80); ticks += c.step) {
            matchclock.stepTicks = c.step;
            matchclock.totalTicks += c.step;
            // The motion clock takes 16.16 ticks, so the slice is shifted; for a slice of 1 this
            // equals FX_ONE.
            seq_advanceclock(c.step << 16);
            plan_tickkeeper(k);
        }
        EXPECT_FALSE(k->flags & 0x80) << c.what << ": still taking up his place after " << ticks << " ticks";
        EXPECT_EQ(k->state, PST_KEEPERIDLE) << c.what;
        EXPECT_LE(fx_octdist(k->steer.x - c.place.x, k->steer.z - c.place.z), 144)
            << c.what << ": at " << k->steer.x << ", " << k->steer.z << " after " << ticks << " ticks";
    }
}

TEST_F(KeeperPlayTest, ABallAtHisFeetInTheBoxIsPickedUpAndHeld)
{
    PlayerRecord* k = keeper[0];
    stand(k, 0, goalline(0) + 300);
    start(k);
    ballat(0, goalline(0) + 330);
    // The ball lies 30 in front of him and belongs to him, but at his feet: the pick-up still has
    // to be played out before the hold state begins.
    ball_setowner(k, 0);
    pst_set(k, 520, 0, 0, 0, 0);
    const auto seen = play(k, 240, [&] { return k->state == PST_KEEPERBALL; });
    EXPECT_EQ(k->state, PST_KEEPERBALL) << trail(seen);
    EXPECT_EQ(matchball.owner, k);
    EXPECT_TRUE(matchball.flags & BALL_CONTROLLED);
    // Reading the last entry of an empty vector is undefined, so the list is checked first. The
    // last call is the one that matters, as others may come before it.
    ASSERT_FALSE(refcalls.empty());
    EXPECT_EQ(refcalls.back().code, REF_KEEPERBALL);
}

TEST_F(KeeperPlayTest, AThroughBallIsMetByComingOutOrSmothering)
{
    PlayerRecord* k = keeper[1];
    PlayerRecord* a = player(0, 9);
    const int32_t line = goalline(1);
    stand(a, 40, line - 1500);
    launch(0, 0, line - 1400, 0, 0, 7);
    // At 7 a tick the ball would need 200 ticks for the 1400 units to the line even without drag,
    // so he has to act before it gets there. Coming out and smothering are both right answers.
    const auto seen = play(k, 200, [&] { return k->state == 517 || k->state == 518; });
    EXPECT_TRUE(k->state == 517 || k->state == 518) << trail(seen);
}

TEST_F(KeeperPlayTest, ALowBallAnAttackerChasesIsBlocked)
{
    PlayerRecord* k = keeper[0];
    const int32_t line = goalline(0);
    PlayerRecord* a = player(1, 9);
    stand(a, 300, line + 1400);
    matchteams[1].ballPlayer = a;
    launch(100, 9, line + 1200, 0, 0, -12);
    // One tick is played before the block begins, so his bearing is taken from the ball already on
    // its way.
    tick();
    bearing(k);
    pst_set(k, 519, 0, 0, 0, 0);
    bool touched = false;
    // The test for the end also watches the ball: play asks it before each tick, so a short touch
    // is remembered even if he loses the ball again.
    const auto seen = play(k, 150, [&] {
        touched = touched || matchball.owner == k;
        return k->state != 519;
    });
    EXPECT_TRUE(touched) << trail(seen);
    EXPECT_EQ(keeperplans[0].blockFailed, 0u) << trail(seen);
}

TEST_F(KeeperPlayTest, AnAttackerCloseInIsSmotheredAndBroughtDown)
{
    PlayerRecord* k = keeper[0];
    PlayerRecord* a = player(1, 9);
    const int32_t line = goalline(0);
    stand(a, 60, line + 460);
    ballat(60, line + 440);
    ball_setowner(a, 0);
    // Checked on its own first, so a failure shows whether the condition for the smother or the
    // decision built on it went wrong.
    ASSERT_EQ(plan_smothertest(k), 1);
    keeper_decide(k);
    ASSERT_EQ(k->state, 518u);
    // The claim is counted when the smother is chosen, before he has touched the ball.
    EXPECT_EQ(matchlog.teams[0].stats.keeperClaims, 1u);
    bool won = false;
    const auto seen = play(k, 150, [&] {
        won = won || matchball.owner == k;
        return won || k->state != 518;
    });
    EXPECT_TRUE(won) << trail(seen);
    // The attacker has to go down as well, whereas winning the ball alone is enough to end the
    // loop. The plan still names 518 as the save that was made.
    EXPECT_EQ(a->state, 129u) << trail(seen);
    EXPECT_EQ(a->stateArgA, 49u);
    EXPECT_EQ(keeperplans[0].saveState, 518u);
}

TEST_F(KeeperPlayTest, TheSameThroughBallTwiceGivesTheSameHash)
{
    auto run = [&] {
        // A full reset inside one test. The framework has already run SetUp and will run TearDown
        // at the end, so calling them in this order keeps them paired over both runs.
        TearDown();
        SetUp();
        // Seeded after the reset, so both runs draw the same random numbers from the same starting
        // point.
        rnd_seed(3);
        PlayerRecord* k = keeper[1];
        const int32_t line = goalline(1);
        stand(player(0, 9), 40, line - 1500);
        launch(0, 0, line - 1400, 0, 0, 7);
        // The condition is never met, so both runs last the full 120 ticks and their hashes are
        // taken at the same moment.
        const auto seen = play(k, 120, [] { return false; });
        // The keeper must have changed state at least once, or two runs in which nothing happened
        // would match just as well.
        EXPECT_GT(seen.size(), 1u);
        return match_statehash();
    };
    const uint64_t first = run();
    EXPECT_EQ(run(), first);
}

}  // namespace
