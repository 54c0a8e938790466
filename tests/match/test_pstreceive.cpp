// Receiving the ball: the first touch by the ball's height, the chest
// control, the pushes of the touch table and the pass receiver's meeting.
#include "loosefixture.h"
#include "match/pstreceive.h"

namespace {

using ReceiveTest = LooseTest;

// The table turns a rating into a touch length, and a better rating gives a shorter one: 40 at
// rating 0, 26 at 15 and none at 19.
TEST_F(ReceiveTest, TheTouchTableAndThePushesThatUseIt)
{
    EXPECT_EQ(TouchPushTable[15], 26);
    EXPECT_EQ(TouchPushTable[19], 0);
    EXPECT_EQ(TouchPushTable[0], 40);
    // The chest's push: (touch length >> a random bit) + 32 along the
    // facing, a 32nd of it a tick.
    const struct {
        int rating;
        // Rating 15 has length 26, so the push is 26 + 32 = 58, or 13 + 32 = 45 when the random
        // bit halves it. Rating 0 gives 72 or 52. At 19 there is nothing to halve, which leaves 32
        // alone.
        std::vector<int32_t> speeds;    // whole units x 32 a tick
    } cases[] = {{19, {32}}, {15, {58, 45}}, {0, {72, 52}}};
    for (const auto& c : cases) {
        PlayerRecord* p = player(0, 5);
        p->ratings->skills[10] = (uint8_t)c.rating;
        putat(p, 0, 0);
        p->steer.facing = 0;
        ball_clearowner(matchball.owner);
        launch(player(1, 5), {0, 60, 20}, 0, 0, -1);
        seeball(p, 30);
        enter(p, 775, 2);
        // With the contact on frame 0 the push happens in this very call, and the step goes from 2
        // to 3.
        p->action.contactFrame = 0;
        pst_firsttouch(p);
        EXPECT_EQ(matchball.velocity.x, 0) << c.rating;
        EXPECT_EQ(matchball.velocity.y, -3 * FX_ONE) << c.rating;
        bool known = false;
        // The random bit is not fixed by the test, so either of the row's speeds is accepted.
        for (int32_t v : c.speeds)
            known |= matchball.velocity.z == v * FX_ONE / 32;
        EXPECT_TRUE(known) << c.rating << " " << matchball.velocity.z;
        EXPECT_EQ(p->stateWord1, 3u) << c.rating;
    }
}

// Height decides what becomes of the ball. At 114 and above the player gives up and returns to
// state 0 without it; lower down he becomes the owner, and the state he ends in depends on the
// height.
TEST_F(ReceiveTest, TheFirstTouchTakesTheBallByItsHeight)
{
    const struct {
        int32_t height;
        bool taken;
        uint32_t state, step;
    } cases[] = {
        {200, false, 0, 0}, {114, false, 0, 0},     // too high: never taken
        {60, true, 775, 5},                         // thigh or foot, pushed on at once
        {20, true, 776, 0},                         // at the feet, then run with it
    };
    for (const auto& c : cases) {
        PlayerRecord* p = player(0, 5);
        putat(p, 0, 0);
        p->steer.facing = 0;
        ball_clearowner(matchball.owner);
        launch(player(1, 5), {0, c.height, 30}, 0, 0, -2);
        seeball(p, 40);
        enter(p, 775, 0);
        pst_firsttouch(p);
        EXPECT_EQ(matchball.owner == p, c.taken) << c.height;
        EXPECT_EQ(p->state, c.state) << c.height;
        // The step is compared only for a player still in 775, the one state here whose step the
        // row is meant to check.
        if (c.state == 775) {
            EXPECT_EQ(p->stateWord1, c.step) << c.height;
        }
    }
}

// From step 1 a ball 400 ahead is moved to just in front of the player, BALL_RADIUS + 16 along his
// facing, and keeps its height of 100. One 30 ahead is left where it is, and the player waits for
// the contact in step 2.
TEST_F(ReceiveTest, AChestControlFarFromThePredictedBallPutsItInFrontOfThePlayer)
{
    const struct {
        const char* what;
        int32_t ballZ;
        bool placed;
    } cases[] = {{"far ahead", 400, true}, {"at the chest", 30, false}};
    for (const auto& c : cases) {
        PlayerRecord* p = player(0, 5);
        putat(p, 0, 0);
        p->steer.facing = 0;
        ball_clearowner(matchball.owner);
        launch(player(1, 5), {0, 100, c.ballZ}, 0, 0, -1);
        seeball(p, c.ballZ + 1);
        enter(p, 775, 1);
        pst_firsttouch(p);
        ASSERT_EQ(p->state, 775u) << c.what;
        // Placed, the contact is now and the push follows in the same tick.
        EXPECT_EQ(p->stateWord1, c.placed ? 3u : 2u) << c.what;
        if (c.placed) {
            EXPECT_EQ(matchball.position.x, 0) << c.what;
            EXPECT_EQ(matchball.position.z, BALL_RADIUS + 16) << c.what;
            EXPECT_EQ(matchball.position.y, 100) << c.what;
        } else {
            EXPECT_EQ(matchball.position.z, c.ballZ) << c.what;
        }
    }
}

// A receiver who can be there in time keeps the meeting at the end of the flight and stays in 770.
// One who cannot gets a later meeting, a return value of 0 and state 777.
TEST_F(ReceiveTest, AReceiverThatCannotReachTheMeetingPostponesItTwoTicksAtATime)
{
    const struct {
        const char* what;
        int32_t playerZ, flightLeft;
        int reached;
        // With 100 ticks of flight left the meeting moves by the full 16. With 176 left it moves
        // by only 4, to 180 ticks ahead, because the path runs out.
        int32_t moved;              // meeting tick minus the flight's end
    } cases[] = {
        {"on the spot", 0, 100, 1, 0},
        {"never in time", -3000, 100, 0, 16},
        {"the predicted path ends first", -3000, 176, 0, 4},
    };
    for (const auto& c : cases) {
        PlayerRecord* p = player(0, 5);
        ball_clearowner(matchball.owner);
        launch(player(1, 5), {0, 0, 0}, 0, 0, 0);
        matchball.ticksSinceLaunch = 10;
        // flightTicks counts from the launch, so the 10 ticks already flown are added to what is
        // left.
        matchball.flightTicks = 10 + c.flightLeft;
        matchball.landingPoint = {0, 0, 0};
        putat(p, 0, c.playerZ);
        enter(p, 770, 0);
        PassMeeting m{};
        m.toMarkA = 8;
        EXPECT_EQ(pst_planmeeting(p, m), c.reached) << c.what;
        EXPECT_EQ(m.tick - matchball.flightTicks, c.moved) << c.what;
        // Moving in twos keeps the meeting on the same odd or even tick as the end of the flight.
        EXPECT_EQ(m.tick % 2, matchball.flightTicks % 2) << c.what;
        EXPECT_EQ(p->state, c.reached ? 770u : 777u) << c.what;
    }
}

// With no button held, the stick's direction relative to the ball's travel picks the motion, and a
// centred stick gives the same 424 as pushing toward where the ball comes from. The buttons come
// before that: with the stick at (0, 1), 0x400 gives 418 instead of 424, and at (1, 0), 0x800
// gives 419 instead of 423.
TEST_F(ReceiveTest, TheControlMotionGoesByTheSector)
{
    PlayerRecord* p = player(0, 5);
    ControllerRecord& c = controllers[0];
    p->controller = &c;
    launch(player(1, 5), {0, 0, 100}, 0, 0, -4);     // travelling along -z
    const struct {
        int32_t dirX, dirZ;
        uint32_t pad;
        int motion;
    } cases[] = {{0, 1, 0x400, 418}, {0, 0, 0, 424}, {1, 0, 0x800, 419},
                 {0, -1, 0, 419}, {0, 1, 0, 424}, {1, 0, 0, 423}, {-1, 0, 0, 422}};
    for (const auto& k : cases) {
        c.dirX = k.dirX;
        c.dirZ = k.dirZ;
        c.pad = k.pad;
        EXPECT_EQ(pst_controlmotion(p), k.motion) << k.dirX << " " << k.dirZ << " " << k.pad;
    }
    p->controller = nullptr;
}

}  // namespace
