// The touch history and the kick comment with its deferred checks.
#include "scenario.h"

namespace {

class TouchTest : public ScenarioTest {};

TEST_F(TouchTest, RingKeepsTheFiveLatestTouchesNewestFirst)
{
    begin();
    for (int i = 1; i <= 7; i++)
        AEV_notetouch(player(0, i), i == 3 ? TOUCH_RUN : TOUCH_KICK);
    for (int n = 1; n <= 5; n++)
        EXPECT_EQ(AEV_touch(n)->player, player(0, 8 - n)) << n;
    EXPECT_EQ(AEV_touchkind(2, player(0, 6)), TOUCH_KICK);
    EXPECT_EQ(AEV_touchkind(2, player(0, 5)), -1);   // touch 2 is someone else's
    EXPECT_EQ(AEV_latesttouch(player(0, 3)), -1);    // run off the ring
}

TEST_F(TouchTest, ReceivedTouchIsNeverOverwrittenBySamePlayer)
{
    begin();
    PlayerRecord* p = player(0, 9);
    AEV_notetouch(p, TOUCH_RECEIVED);
    AEV_notetouch(p, TOUCH_KICK);
    AEV_notetouch(p, TOUCH_NEW);
    EXPECT_EQ(AEV_latesttouch(p), TOUCH_RECEIVED);
    AEV_notetouch(player(0, 10), TOUCH_NEW);
    AEV_notetouch(p, TOUCH_KICK);                     // a new entry for him
    EXPECT_EQ(AEV_latesttouch(p), TOUCH_KICK);
}

TEST_F(TouchTest, ChangeOfOutfieldPlayerClearsShotPendingButKeeperDoesNot)
{
    begin();
    AEV_notetouch(player(0, 9), TOUCH_NEW);
    AEV_notekick(player(0, 9));
    ASSERT_EQ(aev.shotPending, 1);
    AEV_notenewtoucher(player(1, 0));                // the keeper gets a touch
    EXPECT_EQ(aev.shotPending, 1);
    AEV_notenewtoucher(player(1, 2));
    EXPECT_EQ(aev.shotPending, 0);
    AEV_notenewtoucher(player(1, 2));                // the same player: no new entry
    EXPECT_EQ(AEV_touch(2)->player, player(1, 0));
}

TEST_F(TouchTest, ClearTouchesEmptiesTheHistory)
{
    begin();
    AEV_notetouch(player(0, 4), TOUCH_KICK);
    AEV_cleartouches();
    for (int n = 1; n <= 5; n++)
        EXPECT_EQ(AEV_touch(n)->player, nullptr);
    EXPECT_EQ(AEV_latesttouch(player(0, 4)), -1);
    EXPECT_EQ(AEV_touch(0), nullptr);
    EXPECT_EQ(AEV_touch(6), nullptr);
}

TEST_F(TouchTest, NullPlayersChangeNothing)
{
    begin();
    AEV_notetouch(player(0, 4), TOUCH_KICK);
    CommentState before = aevcomm;
    AEV_notetouch(nullptr, 3);
    AEV_notenewtoucher(nullptr);
    AEV_notetouch5(nullptr);
    AEV_notetouch6(nullptr);
    AEV_notetouch7(nullptr);
    AEV_notetouch8(nullptr);
    AEV_notekick(nullptr);
    AEV_kickcomment(nullptr, 4);
    EXPECT_TRUE(samecomment(before, aevcomm));
    EXPECT_EQ(aev.shotPending, 0);
}

// One deferred check: how the kick is set up, the world while it waits,
// and what the check gives.
struct CheckCase {
    const char* name;
    int kicker;                        // team x 100 + list place
    int kind;
    int32_t x, z, dx, dz, power;
    int blocker;                       // an opponent put on the aimed point; -1 none
    bool owned;                        // the ball has an owner again
    int touchfirst;                    // the kicker's touch before the kick; -1 none
    int line;                          // -1 none
    int crowd7;                        // crowd reaction 7 expected
    int counter, points;               // on the kicker
    int touch;                         // his newest touch after; -1 not his
};

const CheckCase kChecks[] = {
    // A: out of the own box over the touchline.
    {"A", 2, 4, -300, -2000, -2000, 500, 800, -1, false, 0, 501, 1, 1, 2, TOUCH_GOODA},
    {"A ends when owned", 2, 4, -300, -2000, -2000, 500, 800, -1, true, 0, -1, 0, 1, 0, TOUCH_KICK},
    // B: cleared from the own box to no opponent.
    {"B", 2, 4, -300, -2000, 0, 1700, 800, -1, false, 0, 501, 1, 1, 2, TOUCH_GOODB},
    {"B ends at an opponent", 2, 4, -300, -2000, 0, 1700, 800, 110, false, 0, -1, 0, 1, 0, TOUCH_KICK},
    // C: a long ball forward after a team-mate's kick.
    {"C", 9, 4, 0, -344, 100, 1000, 200, -1, false, 0, 668, 0, 0, 1, TOUCH_KICK},
    {"C ends at an opponent", 9, 4, 0, -344, 100, 1000, 200, 110, false, 0, -1, 0, 0, 0, TOUCH_KICK},
    {"C after a received pass", 9, 4, 0, -344, 100, 1000, 200, -1, false, TOUCH_RECEIVED, 664, 0, 0, 0,
     TOUCH_RECEIVED},
    // D: the keeper's goal kick over the halfway line.
    {"D", 0, 1, 0, -2444, 0, 3000, 1000, -1, false, TOUCH_GOALKICK, 631, 0, 0, 0, TOUCH_GOALKICK},
    {"D too soft", 0, 1, 0, -2444, 0, 3000, 900, -1, false, TOUCH_GOALKICK, -1, 0, 0, 0, TOUCH_GOALKICK},
    // E: out of defence over the touchline.
    {"E", 1, 1, -900, -1744, -1500, 500, 800, -1, false, 0, 506, 1, 1, 2, TOUCH_CLEARE},
    // F: out of defence to the centre line and no opponent.
    {"F", 1, 1, -900, -1744, 0, 1744, 800, -1, false, 0, 505, 1, 1, 2, TOUCH_CLEARF},
    {"F ends at an opponent", 1, 1, -900, -1744, 0, 1744, 800, 110, false, 0, -1, 0, 1, 0, TOUCH_CLEARF},
    {"F by the keeper", 0, 1, 0, -2444, 0, 2444, 800, -1, false, 0, 756, 1, 1, 0, TOUCH_CLEARF},
};

TEST_F(TouchTest, DeferredChecksTable)
{
    for (const CheckCase& c : kChecks) {
        int heard = 0;
        for (uint32_t seed = 1; seed <= 6; seed++) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            SetUp();
            rnd_seed(seed);
            begin();
            PlayerRecord* k = who(c.kicker);
            place(k, c.x, c.z);
            // A team-mate's kick first, so a previous kicker is on record.
            PlayerRecord* mate = player(0, 5);
            kick(mate, 2, 0, 0);
            AEV_notenewtoucher(k);
            if (c.touchfirst >= 0)
                AEV_notetouch(k, c.touchfirst);
            own(k);
            matchball.prevOwner = mate;
            kick(k, c.kind, c.dx, c.dz, c.power);
            PitchPoint aimed{c.x + c.dx, 0, c.z + c.dz};
            if (c.blocker >= 0)
                place(who(c.blocker), aimed.x + 40, aimed.z - 40);
            matchball.flightTicks = 240;
            matchball.path.outTick = 30;
            ballat(c.x + c.dx / 2, 200, c.z + c.dz / 2);
            if (c.owned)
                own(player(1, 9));
            ticks(40);
            if (c.line >= 0) {
                heard += transcript.said(c.line) > 0;
                EXPECT_LE(transcript.said(c.line), 1);
            } else {
                EXPECT_EQ(transcript.count(" slot13 "), 0) << transcript.text();
            }
            EXPECT_EQ(transcript.crowd(7), c.crowd7) << transcript.text();
            EXPECT_EQ(counter(0, c.kicker % 100, c.counter), c.points);
            EXPECT_EQ(counter(0, c.kicker % 100, 1 - c.counter), 0);
            EXPECT_EQ(AEV_latesttouch(k), c.touch);
            TearDown();
        }
        if (c.line >= 0) {
            EXPECT_GT(heard, 0) << c.name;
        }
    }
}

TEST_F(TouchTest, CheckWaitsForTheBallToBeOnItsWayOut)
{
    begin();
    PlayerRecord* k = player(0, 2);
    place(k, -300, -2000);
    kick(k, 4, -2000, 500);
    matchball.flightTicks = 100;                      // not long enough in the air
    matchball.path.outTick = 30;
    ticks(20);
    EXPECT_EQ(transcript.said(501), 0);
    EXPECT_NE(aevcomm.kick.check, nullptr);
    matchball.flightTicks = 240;
    ticks(2);
    EXPECT_EQ(transcript.said(501), 1);
    EXPECT_EQ(aevcomm.kick.check, nullptr);
}

TEST_F(TouchTest, KickWithoutTeamMateBeforeRecordsNoTouch)
{
    begin();
    PlayerRecord* k = player(0, 9);
    AEV_notenewtoucher(k);
    kick(player(1, 9), 2, 0, 0);                      // the previous kick was an opponent's
    kick(k, 4, 0, 1000, 200);
    EXPECT_EQ(AEV_latesttouch(k), TOUCH_NEW);
    EXPECT_EQ(aevcomm.kick.check, nullptr);
}

TEST_F(TouchTest, KeeperRestartDoesNotDeferAndFreeKickStoresNothing)
{
    begin();
    PlayerRecord* k = player(0, 1);
    kick(k, 6, 0, 1744);
    EXPECT_EQ(aevcomm.kick.check, nullptr);
    EXPECT_EQ(aevcomm.kick.kicker, k);
}

} // namespace
