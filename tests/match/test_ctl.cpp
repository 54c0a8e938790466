// Controller records: polling (stick, pad, mirroring, remap, edges, hold
// time, the skip button), assignment and the moves of a controller between
// team-mates.
#include <gtest/gtest.h>

#include "ctlfixture.h"
#include "database/matchside.h"
#include "match/ball.h"
#include "match/ref.h"
#include "match/team.h"
#include "match/teamq.h"
#include "system/matchset.h"

namespace {

// A button no slot of type 0 reads: polling without commands.
constexpr uint32_t LONE = 0x2000;

// Feeds stick and pad values into controller records bound to players and checks what polling
// makes of them, then how records are given to players and moved between team-mates. The stick,
// the camera and the pad words come from variables of the fixture, and poll passes a pad word and
// a step to one record. Controller and player point at each other, so the assignment and switch
// tests check both ends. Polling also keeps the previous buttons, which makes the order of polls
// matter for edges and hold time.
class CtlPollTest : public CtlTest {
protected:
    ControllerRecord* c = nullptr;
    void SetUp() override
    {
        CtlTest::SetUp();
        c = bind(0, player(0, 5));
    }
};

TEST_F(CtlPollTest, StickDeadZoneAndScreenDirections)
{
    struct Case {
        Fixed length;
        int32_t angle;
        uint32_t set, clear;        // pad direction bits
        bool centred;
    } cases[] = {
        {0x2000, 0, 0, 0xF, true},             // exactly one eighth: centred
        {0x2001, 0, DIR_POSZ, 0x7, false},
        {FX_ONE, 170, DIR_POSZ | DIR_POSX, 0, false},
        {FX_ONE, 171, DIR_POSX, DIR_POSZ, false},
        {FX_ONE, 427, DIR_NEGZ, DIR_POSX, false},
        {FX_ONE, -427, DIR_NEGZ, DIR_NEGX, false},
        {FX_ONE, -200, DIR_NEGX, DIR_POSZ | DIR_POSX, false},
        {FX_ONE, 512, DIR_NEGZ, DIR_POSX | DIR_NEGX, false},
    };
    c->analogue = 1;
    for (const Case& k : cases) {
        sticklength = k.length;
        stickangle = k.angle;
        poll(c, 0);
        EXPECT_EQ(c->pad & k.set, k.set) << k.length << " at " << k.angle;
        EXPECT_EQ(c->pad & k.clear, 0u) << k.length << " at " << k.angle;
        // A stored length of 0 is the mark of a centred stick, even though the device reported an
        // eighth.
        EXPECT_EQ(c->stickLength == 0, k.centred) << k.length;
        if (k.centred) {
            EXPECT_EQ(c->command & CTL_DIRMASK, 0u);
        }
    }
}

TEST_F(CtlPollTest, StickTurnsIntoCameraSpace)
{
    c->analogue = 1;
    sticklength = FX_ONE;
    stickangle = 256;       // the stick pushed a quarter turn
    cameraangle = 256;      // the camera turned the same way: straight on
    poll(c, 0);
    EXPECT_EQ(c->stickAngle, 0);
    EXPECT_EQ(c->stickX, 0);
    // Full deflection is 80 units, here all of it along +z because the camera's turn cancels the
    // stick's.
    EXPECT_EQ(c->stickZ, 80);
    EXPECT_EQ(c->stickRawAngle, 0);
    EXPECT_EQ(c->command & CTL_DIRMASK, DIR_POSZ);
    EXPECT_EQ(c->dirCode, 7);
}

// Whatever a device or a linked machine reports stays inside the tables.
TEST_F(CtlPollTest, AnyStickValuesStayInRange)
{
    // Values outside 0 to one are included on purpose, as are angles far beyond half a turn and
    // both ends of the integer range.
    const Fixed lengths[] = {INT32_MIN, -1, 0x2001, FX_ONE, FX_ONE + 1, INT32_MAX};
    const int32_t angles[] = {INT32_MIN, -513, -512, 511, 512, 100000, INT32_MAX};
    c->analogue = 1;
    for (Fixed l : lengths)
        for (int32_t a : angles) {
            sticklength = l;
            stickangle = a;
            cameraangle = fx_wrapneg(a);
            // All bits set at once, opposite directions and the quadrant bits among them.
            poll(c, 0xFFFFFFFFu);
            EXPECT_GE(c->stickLength, 0);
            EXPECT_LE(c->stickLength, FX_ONE);
            EXPECT_LE(fx_abs(c->stickX), 80);
            EXPECT_LE(fx_abs(c->stickZ), 80);
            EXPECT_GE(c->stickAngle, -512);
            EXPECT_LE(c->stickAngle, 511);
            // The direction code picks one of nine entries, 0 for no direction and 1 to 8 around
            // the circle.
            EXPECT_LE(c->dirCode, 8);
        }
}

TEST(CtlDirections, CodesAndSteps)
{
    struct Case {
        uint32_t bits;
        int code, dx, dz;
    } cases[] = {
        {0x0, 0, 0, 0}, {0x1, 1, 1, 0}, {0x5, 2, 1, -1}, {0x4, 3, 0, -1},  {0x6, 4, -1, -1},
        {0x2, 5, -1, 0}, {0xA, 6, -1, 1}, {0x8, 7, 0, 1}, {0x9, 8, 1, 1},  {0x3, 0, 0, 0},
        {0xC, 0, 0, 0},  {0xF, 0, 0, 0},  {0x7, 0, 0, 0}, {0xB, 0, 0, 0},  {0xFFFFFFF9u, 8, 1, 1},
    };
    for (const Case& k : cases) {
        // Neither output starts at a possible step, so a missing write of 0 would show.
        int32_t dx = 9, dz = 9;
        EXPECT_EQ(ctl_dircode(k.bits, &dx, &dz), k.code) << k.bits;
        EXPECT_EQ(dx, k.dx) << k.bits;
        EXPECT_EQ(dz, k.dz) << k.bits;
    }
}

TEST(CtlDirections, QuadrantRemapTables)
{
    // Each table moves the four direction bits one by one and joins the results. Quadrant 0 turns
    // +x to +z, quadrant 2 turns it to -z, quadrant 1 reverses both axes and quadrant 3 changes
    // nothing. Input 5 in quadrant 0 is 1 to 8 and 4 to 1, so 9.
    const uint8_t expect[4][16] = {
        {0, 8, 4, 12, 1, 9, 5, 13, 2, 10, 6, 14, 3, 11, 7, 15},
        {0, 2, 1, 3, 8, 10, 9, 11, 4, 6, 5, 7, 12, 14, 13, 15},
        {0, 4, 8, 12, 2, 6, 10, 14, 1, 5, 9, 13, 3, 7, 11, 15},
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    };
    for (int q = 0; q < 4; q++)
        for (uint32_t in = 0; in < 16; in++)
            EXPECT_EQ(ctl_quadrantremap(in, q), expect[q][in]) << "quadrant " << q << " input " << in;
}

TEST_F(CtlPollTest, ThrowInRemapsByTheQuadrantInThePadWord)
{
    matchstate.phase = PHASE_THROWIN;
    // The quadrant sits above the direction and button bits, from bit 14 on.
    poll(c, (1u << 14) | DIR_POSX);        // quadrant 1: +x becomes -x
    EXPECT_EQ(c->command & CTL_DIRMASK, DIR_NEGX);
    poll(c, (3u << 14) | DIR_POSX);        // quadrant 3: unchanged
    EXPECT_EQ(c->command & CTL_DIRMASK, DIR_POSX);
    matchstate.phase = PHASE_OPENPLAY;
    poll(c, (1u << 14) | DIR_POSX);        // other phases: unchanged
    EXPECT_EQ(c->command & CTL_DIRMASK, DIR_POSX);
}

TEST_F(CtlPollTest, MirroringByPhase)
{
    struct Case {
        int32_t phase, ballX;
        bool mirrored;
    } cases[] = {
        {PHASE_GOALKICK, 0, true}, {PHASE_FREEKICK, 0, true}, {PHASE_CORNER, 1, true},
        {PHASE_CORNER, 0, false},  {PHASE_CORNER, -5, false}, {PHASE_OPENPLAY, 100, false},
    };
    for (const Case& k : cases) {
        matchstate.phase = k.phase;
        matchball.position.x = k.ballX;
        // The extra button shows that mirroring moves the direction bits and leaves the others in
        // place.
        poll(c, DIR_POSX | DIR_POSZ | LONE);
        uint32_t want = k.mirrored ? (DIR_NEGX | DIR_NEGZ) : (DIR_POSX | DIR_POSZ);
        EXPECT_EQ(c->command & CTL_DIRMASK, want) << "phase " << k.phase << " x " << k.ballX;
        EXPECT_EQ(c->command & LONE, LONE);
    }
}

TEST_F(CtlPollTest, EdgesAndHoldTime)
{
    // More polls than the limit of 250, so the count must have stopped.
    for (int i = 0; i < 300; i++)
        poll(c, LONE);
    EXPECT_GE(c->holdTicks, 250);
    EXPECT_LE(c->holdTicks, 250);
    // The button was already down at the poll before, so a long hold gives no new press.
    EXPECT_EQ(c->pressed, 0u);
    poll(c, 0);
    EXPECT_EQ(c->released, LONE);
    // The release still needs to know how long the button was held, so the count falls to 0 one
    // poll later.
    EXPECT_EQ(c->holdTicks, 250) << "kept the tick of the release";
    poll(c, 0);
    EXPECT_EQ(c->holdTicks, 0);
    poll(c, LONE);
    EXPECT_EQ(c->pressed, LONE);
    EXPECT_EQ(c->holdTicks, 1);
    // Bigger steps may pass the limit by less than a step.
    for (int i = 0; i < 100; i++)
        poll(c, LONE, 3);
    EXPECT_GE(c->holdTicks, 250);
    EXPECT_LT(c->holdTicks, 253);
}

TEST_F(CtlPollTest, AnyButtonSetsTheSkipButtonButAtAGoalOnlyTheScorers)
{
    poll(c, 0);
    ctl_pollall();
    EXPECT_FALSE(matchstate.flags & MSF_SKIPBUTTON);
    padword[0] = LONE;
    ctl_pollall();
    EXPECT_TRUE(matchstate.flags & MSF_SKIPBUTTON);

    // A goal with humans on both sides: only the team that scored skips.
    ControllerRecord* other = bind(1, player(1, 5));
    matchstate.phase = PHASE_GOAL;
    matchstate.scorer = player(1, 9);
    // The first record's button is still down from above, and its player belongs to side 0, which
    // conceded. The flag must therefore go down again although a button is pressed.
    padword[1] = 0;
    ctl_pollall();
    EXPECT_FALSE(matchstate.flags & MSF_SKIPBUTTON) << "the conceding side's button";
    padword[1] = LONE;
    ctl_pollall();
    EXPECT_TRUE(matchstate.flags & MSF_SKIPBUTTON);
    // An own goal counts for the side that did not put it in.
    matchstate.ownGoalPlayer = player(0, 3);
    padword[1] = 0;
    ctl_pollall();
    EXPECT_FALSE(matchstate.flags & MSF_SKIPBUTTON);
    (void)other;
}

TEST_F(CtlPollTest, RecordsWithoutAPlayerAreNotRead)
{
    // A marker that a poll would overwrite with the button set in the next line.
    controllers[3].command = 0x1234;
    padword[3] = LONE;
    ctl_pollall();
    EXPECT_EQ(controllers[3].command, 0x1234u);
}

// Spreads both sides out so that the nearest player is well defined: index 5 stands at x 0 and z
// 450 or -450, and his neighbours are further off.
class CtlAssignTest : public CtlTest {
protected:
    void SetUp() override
    {
        CtlTest::SetUp();
        for (int t = 0; t < 2; t++)
            for (int i = 0; i < TEAM_PLAYERS; i++) {
                PlayerRecord* p = player(t, i);
                place(p, (i - 5) * 300, (t ? 1 : -1) * (200 + i * 50));
                // The distance to the ball is stored with the player and must be filled in by
                // hand. It is measured from the origin, so the ball has to be put there too.
                p->steer.ballDist = fx_octdist(p->steer.x, p->steer.z);
            }
        matchball.position = {0, 0, 0};
    }
};

TEST_F(CtlAssignTest, ASideGetsItsUncontrolledPlayerNearestTheBall)
{
    // The setting's lowest bit counts, and -1 has it set, so CTLO_DPADSHOTS is expected below.
    ctl_setdpadshots(-1);
    ctl_assignteam(0, 1, 0, 0, 0, 1, 1, 0, 1, 1);
    ControllerRecord& c = controllers[0];
    ASSERT_NE(c.player, nullptr);
    EXPECT_EQ(c.player->team, &matchteams[1]);
    EXPECT_NE(c.player->slot, 0u) << "outfield first";
    EXPECT_EQ(c.player->controller, &c);
    EXPECT_EQ(matchteams[1].humanCount, 1u);
    EXPECT_EQ(matchteamsetup[1].allComputer, 0);
    EXPECT_EQ(c.options & 0x3F, CTLO_DPADSHOTS | CTLO_AIMING | CTLO_SHOTATGOAL | CTLO_RECEIVER | CTLO_ASSIGNED);
    EXPECT_TRUE(matchstate.flags & MSF_CONTROLLERSCHANGED);

    // A second record takes the next nearest, never the first's player.
    ctl_assignteam(1, 1, 0, 0, 1, 1, 1, 0, 1, 0);
    EXPECT_NE(controllers[1].player, c.player);
    EXPECT_EQ(controllers[1].options & (CTLO_DPADSHOTS | CTLO_ASSIGNED), 0u) << "paired, no option bit";
    EXPECT_EQ(matchteams[1].humanCount, 2u);
}

TEST_F(CtlAssignTest, DpadShotsSettingDecidesBitOne)
{
    // 2 turns the option off and 3 turns it on, so the value is read as a bit and not as yes or
    // no.
    for (int32_t setting : {0, 1, 2, 3}) {
        ctl_setdpadshots(setting);
        ctl_assignteam(0, 0, 0, 0, 0, 1, 1, 0, 1, 0);
        EXPECT_EQ(controllers[0].options & CTLO_DPADSHOTS, (uint32_t)(setting & 1)) << setting;
    }
}

TEST_F(CtlAssignTest, KeepsTheAllComputerFlagWhenTheOptionSaysSo)
{
    // Without this bit, giving a side a human clears its all-computer flag, as the first
    // assignment test shows.
    matchsettings.optionbits = 0x20;
    ctl_assignteam(0, 0, 0, 0, 0, 1, 1, 0, 1, 0);
    EXPECT_EQ(matchteamsetup[0].allComputer, 1);
}

TEST_F(CtlAssignTest, SideTwoReleasesThePlayerEverywhereAndLeavesTheFlags)
{
    ctl_assignteam(0, 0, 0, 0, 0, 1, 1, 0, 1, 0);
    PlayerRecord* p = controllers[0].player;
    ASSERT_NE(p, nullptr);
    TeamRecord& t = matchteams[0];
    // The player is written into each entry, so that clearing just the first match would fail.
    for (PlayerRecord*& h : t.humanPlayers)
        h = p;
    matchteamsetup[0].allComputer = 0;
    // 5 is no value the assignment would write, so it shows that releasing a record leaves the
    // flags of both sides alone.
    matchteamsetup[1].allComputer = 5;
    foulrecord.offenderController = &controllers[0];
    // Record 4 is not the one released, yet its place in the foul record is emptied as well.
    foulrecord.victimController = &controllers[4];

    // Side 2 stands for no side: the record gives up its player and gets no new one.
    ctl_assignteam(0, 2, 0, 0, 0, 1, 1, 0, 1, 0);
    EXPECT_EQ(controllers[0].player, nullptr);
    EXPECT_EQ(p->controller, nullptr);
    EXPECT_EQ(t.humanCount, 0u);
    for (PlayerRecord* h : t.humanPlayers)
        EXPECT_EQ(h, nullptr) << "every rotation entry forgets him";
    EXPECT_EQ(matchteamsetup[0].allComputer, 0);
    EXPECT_EQ(matchteamsetup[1].allComputer, 5);
    EXPECT_EQ(foulrecord.offenderController, nullptr);
    EXPECT_EQ(foulrecord.victimController, nullptr);
}

TEST_F(CtlAssignTest, RecordsOutsideTheTwentyAreIgnored)
{
    const uint64_t before = match_statehash();
    // The records run from 0 to 19, so 20 and -1 are the first indices outside; an equal state
    // hash shows that nothing in the match was touched.
    ctl_assignteam(20, 0, 0, 0, 0, 1, 1, 0, 1, 0);
    ctl_assignteam(-1, 0, 0, 0, 0, 1, 1, 0, 1, 0);
    EXPECT_EQ(match_statehash(), before);
}

TEST_F(CtlAssignTest, ResetKeepsEachRecordsTypeAndIndex)
{
    ctl_settype(4, 5);
    ctl_settype(25, 1);         // no such record
    // A wrong index on purpose: the reset must write the record's own position, 4, while the type
    // 5 set above is carried over.
    controllers[4].index = 17;
    controllers[4].queueCount = 3;
    controllers[4].analogue = 1;
    ctl_resetall();
    const ControllerRecord& c = controllers[4];
    EXPECT_EQ(c.index, 4);
    EXPECT_EQ(c.type, 5);
    EXPECT_EQ(c.queueCount, 0);
    EXPECT_EQ(c.analogue, 0);
    // For these words and the last gestures -1 means none, so a reset that merely zeroed the
    // record would be wrong.
    EXPECT_EQ(c.switchLock, -1);
    EXPECT_EQ(c.lockSpare, -1);
    EXPECT_EQ(c.recogniser.context, nullptr);
    EXPECT_EQ(c.recogniser.slots[3].last.gesture, -1);
}

// Takes over the spread-out players, which the search for the nearest one needs.
class CtlSwitchTest : public CtlAssignTest {};

TEST_F(CtlSwitchTest, SwitchToPicksTheNthControllerOfTheTeamModuloTheCount)
{
    // The records are bound with gaps between them, so the choice must count the team's
    // controllers and not use the record index.
    ControllerRecord* a = bind(2, player(0, 2));
    ControllerRecord* b = bind(7, player(0, 3));
    ControllerRecord* c3 = bind(9, player(0, 4));
    bind(1, player(1, 4));      // the other side's does not count
    PlayerRecord* target = player(0, 8);
    ctl_switchto(target, 5);    // 5 mod 3: the third in record order
    EXPECT_EQ(target->controller, c3);
    EXPECT_EQ(player(0, 4)->controller, nullptr);
    EXPECT_EQ(c3->player, target);
    EXPECT_EQ(a->player, player(0, 2));
    // A player with a controller swaps with the chosen one's player.
    ctl_switchto(target, 0);
    EXPECT_EQ(target->controller, a);
    EXPECT_EQ(player(0, 2)->controller, c3);
    EXPECT_EQ(c3->player, player(0, 2));
    (void)b;
}

TEST_F(CtlSwitchTest, NobodyHeldStillOrWithoutHumansSwitches)
{
    ControllerRecord* a = bind(2, player(0, 2));
    PlayerRecord* still = player(0, 6);
    still->heldStill = 1;
    ctl_switchto(still, 0);
    EXPECT_EQ(a->player, player(0, 2));
    // Side 1 has no controller, so there is no count to take the modulo by, and the player stays
    // without one.
    ctl_switchto(player(1, 6), 0);
    EXPECT_EQ(player(1, 6)->controller, nullptr);
}

TEST_F(CtlSwitchTest, SwapExchangesControllersAndWords)
{
    ControllerRecord* a = bind(2, player(0, 2));
    ControllerRecord* b = bind(3, player(0, 3));
    player(0, 2)->ctlWordA = 11;
    player(0, 3)->ctlWordA = 22;
    // The swap takes the controller away from this player, so the team's link to him is expected
    // to be emptied.
    matchteams[0].sprintPlayer = player(0, 2);
    ctl_swap(player(0, 2), player(0, 3));
    EXPECT_EQ(a->player, player(0, 3));
    EXPECT_EQ(b->player, player(0, 2));
    // The words move along with the controllers, so 11 and 22 change places.
    EXPECT_EQ(player(0, 2)->ctlWordA, 22u);
    EXPECT_EQ(player(0, 3)->ctlWordA, 11u);
    EXPECT_EQ(matchteams[0].sprintPlayer, nullptr);
    // Nothing when one is held still or has no controller.
    player(0, 3)->heldStill = 1;
    ctl_swap(player(0, 2), player(0, 3));
    EXPECT_EQ(a->player, player(0, 3));
    // Player 7 has no controller to give back, and the swap must not leave player 2 without his.
    ctl_swap(player(0, 2), player(0, 7));
    EXPECT_EQ(b->player, player(0, 2));
}

TEST_F(CtlSwitchTest, SwitchAllNearestMovesEveryControllerToTheBall)
{
    // Far from the origin, beside index 10 at x 1500, so the players bound at index 1 cannot be
    // the right answer.
    matchball.position = {1500, 0, 300};
    ControllerRecord* a = bind(0, player(0, 1));
    ControllerRecord* b = bind(1, player(1, 1));
    ctl_switchallnearest();
    for (ControllerRecord* c : {a, b}) {
        ASSERT_NE(c->player, nullptr);
        // Asks the team's own search with the role slot of the chosen player; it must come back
        // with the same player.
        PlayerRecord* best = team_nearestto(&matchball.position, c->player->team, (int)c->player->roleSlot, 1);
        EXPECT_EQ(best, c->player);
        EXPECT_NE(c->player->index, 1u);
    }
}

TEST_F(CtlPollTest, PadEventTurnsTheAngleAQuarter)
{
    // Static so that the lambda can write to it without a capture, which would stop it from
    // converting to a plain function pointer.
    static int seen[4];
    ctl_setpadeventhook([](int device, int a, int angle, int b) {
        seen[0] = device, seen[1] = a, seen[2] = angle, seen[3] = b;
        return 7;
    });
    EXPECT_EQ(ctl_padevent(&controllers[6], 1, 300, 2), 7);
    EXPECT_EQ(seen[0], 6);
    // 300 plus a quarter turn of 256 is 556, past the upper end of 511, so a full turn is taken
    // off and -468 remains.
    EXPECT_EQ(seen[2], 556 - 1024);
    EXPECT_EQ(ctl_padevent(&controllers[6], 1, -256, 2), 7);
    EXPECT_EQ(seen[2], 0);
    // The hook is global, so it is replaced before later tests could reach this one.
    ctl_setpadeventhook([](int, int, int, int) { return 0; });
}

TEST_F(CtlPollTest, StickVectorAlongTheRawAngle)
{
    // Both start at 1, so the zeros for an unmoved stick must have been written.
    int32_t x = 1, z = 1;
    ctl_stickvector(c, 4, &x, &z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(z, 0);
    c->analogue = 1;
    sticklength = FX_ONE;
    stickangle = 256;           // raw angle 0: along +z
    poll(c, 0);
    ctl_stickvector(c, 4, &x, &z);
    EXPECT_EQ(x, 0);
    // At full deflection the vector has the length asked for, all of it along z.
    EXPECT_EQ(z, 4);
}

}  // namespace
