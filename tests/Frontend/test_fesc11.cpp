// The player development screen (SC11) on a season of the sample data:
// step costs and refunds, the floor at the entry value, undo on B, the
// question on leaving (gains written or every account restored), the
// accounts' limits and the row marker's pulse.
#include "Frontend/screens/fesc11.h"

#include "cmn/ticks.h"
#include "fetest.h"
#include "squadscreens.h"

using namespace fetest;

namespace {

// Each test opens a season with startseason and enters SC11 before edit, step or view can work,
// because the helpers talk to whatever screen is current. Edits go in as frontend messages and are
// read back through SC11_view, so handler and state are checked together.
struct Development : SquadScreens {
    // The list entered on row 'n' (1..10), then that player edited.
    static void edit(int n)
    {
        char row[5];
        snprintf(row, sizeof row, "bk%02d", n);
        send(FEMSG_CHANGE_HILITE, row);
        send(FEMSG_BUTTON_SELECTED, row);
    }
    static Sc11View view()
    {
        // Zeroed first, so a failed SC11_view, which does not end the test here, hands back mode 0
        // and player 0 rather than stray memory.
        Sc11View v{};
        EXPECT_TRUE(SC11_view(&v));
        return v;
    }
    static int step(const char* attribute, int delta)
    {
        // Only the sign of delta counts: one call is one pad press and so one level at most.
        return FE_callHandler(FE_getScreen(), delta < 0 ? FEMSG_PAD_LEFT : FEMSG_PAD_RIGHT, id(attribute));
    }
};

TEST(DevelopmentCosts, StepsCostFiveTenFifteenByLevelAndLoweringGivesTheSameBack)
{
    struct Case {
        int value, delta, cost;
    };
    // The price depends on the level the step starts from, in such a way that a raise and the
    // lowering that undoes it match: 4 up costs 5 and 5 down returns 5; 10 up costs 15 and 11 down
    // returns 15.
    const Case cases[] = {{0, 1, 5}, {4, 1, 5}, {5, 1, 10}, {9, 1, 10}, {10, 1, 15}, {14, 1, 15},
                          {11, -1, 15}, {10, -1, 10}, {6, -1, 10}, {5, -1, 5}, {1, -1, 5}, {0, -1, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(SC11_stepCost(c.value, c.delta), c.cost) << c.value << " by " << c.delta;
    uint8_t all[SC11_ATTRIBUTES];
    memset(all, 15, sizeof all);
    EXPECT_EQ(SC11_rateAttributes(all), 100);
    memset(all, 0, sizeof all);
    EXPECT_EQ(SC11_rateAttributes(all), 0);
}

TEST(DevelopmentGains, TheTenGainsAreNibblesInRowOrderLowFirst)
{
    uint8_t g[5] = {};
    // Ten different values expose swapped nibbles: attributes 0 and 1 get 3 and 4, packed as 0x43,
    // and attributes 8 and 9 get 11 and 12, packed as 0xCB.
    for (int k = 0; k < SC11_ATTRIBUTES; k++)
        SC11_setGain(g, k, k + 3);
    EXPECT_EQ(g[0], 0x43);
    EXPECT_EQ(g[4], 0xCB);
    for (int k = 0; k < SC11_ATTRIBUTES; k++)
        EXPECT_EQ(SC11_gainOf(g, k), k + 3);
    SC11_setGain(g, 1, 17);
    EXPECT_EQ(SC11_gainOf(g, 0), 3) << "a value past four bits does not spill into its neighbour";
}

TEST_F(Development, AccountsStayWithinTheirRange)
{
    startseason({2}, 0);
    const int team = tournstate.userIds[0];
    struct Case {
        int set, stored;
    };
    // Out-of-range amounts are clamped, not rejected: the setter still returns 0 for -5 and for
    // 40000.
    for (const Case& c : {Case{-5, 0}, Case{120, 120}, Case{40000, SC11_POINTSMAX}}) {
        EXPECT_EQ(SC11_setTeamPoints(team, c.set), 0);
        EXPECT_EQ(SC11_getTeamPoints(team), c.stored) << c.set;
    }
    // With a single user team, whichever of 1 and 2 it is not must lack an account: the lookup
    // gives 65535, and getter and setter both give -1.
    const int other = team == 1 ? 2 : 1;
    EXPECT_EQ(SC11_findUserTeam(other), 65535);
    EXPECT_EQ(SC11_getTeamPoints(other), -1);
    EXPECT_EQ(SC11_setTeamPoints(other, 5), -1);
}

TEST_F(Development, RaisingPaysLoweringRefundsAndNothingGoesBelowTheEntryValue)
{
    startseason({2}, 200);
    const int team = tournstate.userIds[0];
    FE_enterScreen("SC11");
    edit(2);
    Sc11View v = view();
    ASSERT_EQ(v.mode, 2);
    ASSERT_NE(v.playerId, 0);
    // Untouched: lowering is refused, points stay.
    EXPECT_EQ(SC11_changeAttribute(id("rk00"), -1), 0);
    EXPECT_EQ(view().attributes[0], v.entry[0]);
    EXPECT_EQ(SC11_getTeamPoints(team), 200);
    // Up twice, each at the cost of its level; down once gives it back.
    int points = 200;
    int value = v.entry[0];
    // Stops at 15, the top level. From an entry value of 4, for example, the two raises cost 5 and
    // 10 and leave 185 of the 200 points.
    for (int i = 0; i < 2 && value < 15; i++) {
        points -= SC11_stepCost(value, 1);
        step("rk00", 1);
        value++;
        EXPECT_EQ(view().attributes[0], value);
        EXPECT_EQ(view().points, points);
        EXPECT_EQ(SC11_getTeamPoints(team), points);
    }
    // Priced at the raised value, before the step down: in the same example 6 down returns 10,
    // making 195.
    points += SC11_stepCost(value, -1);
    // LP00 reaches the same attribute as rk00, and so does RP00 below; the direction comes from
    // the message or delta, not from the object.
    step("LP00", -1);
    EXPECT_EQ(view().attributes[0], value - 1);
    EXPECT_EQ(SC11_getTeamPoints(team), points);
    // Down to the entry value and no further.
    while (view().attributes[0] > v.entry[0])
        step("rk00", -1);
    EXPECT_EQ(SC11_getTeamPoints(team), 200);
    EXPECT_EQ(SC11_changeAttribute(id("RP00"), -1), 0);
    EXPECT_EQ(view().attributes[0], v.entry[0]);
}

TEST_F(Development, WithoutPointsTheStepIsRefusedWith487)
{
    // Three points are below the cheapest step of 5, so the raise is refused for lack of points at
    // whatever level it starts.
    startseason({2}, 3);
    FE_enterScreen("SC11");
    edit(1);
    const Sc11View before = view();
    dialogs();
    // The direct call reports 2 for too few points and shows nothing itself; the single 487
    // expected below comes from the pad press.
    EXPECT_EQ(SC11_changeAttribute(id("rk03"), 1), 2);
    step("rk03", 1);
    EXPECT_EQ(dialogs(), std::vector<std::string>{text(487)});
    EXPECT_EQ(view().attributes[3], before.attributes[3]);
    EXPECT_EQ(SC11_getTeamPoints(tournstate.userIds[0]), 3);
}

TEST_F(Development, BWhileEditingRestoresTheAttributesAndThePoints)
{
    startseason({2}, 100);
    const int team = tournstate.userIds[0];
    FE_enterScreen("SC11");
    edit(3);
    const Sc11View before = view();
    step("rk01", 1);
    step("rk05", 1);
    // Makes sure points were really spent, or the undo would have nothing to prove.
    ASSERT_LT(SC11_getTeamPoints(team), 100);
    // Sent from rk05, yet the raise on rk01 must go too: B undoes the whole edit of the player,
    // not just the highlighted attribute.
    send(FEMSG_BUTTONB_PUSHED, "rk05");
    const Sc11View after = view();
    EXPECT_EQ(after.mode, 1);
    EXPECT_EQ(0, memcmp(after.attributes, before.attributes, SC11_ATTRIBUTES));
    EXPECT_EQ(after.points, 100);
    EXPECT_EQ(SC11_getTeamPoints(team), 100);
    // Nothing was changed: leaving asks nothing.
    dialogs();
    EXPECT_EQ(leave("SC59"), 0);
    EXPECT_TRUE(dialogs().empty());
}

TEST_F(Development, LeavingWithNoRestoresEveryAccountAndYesWritesTheGains)
{
    startseason({2, 5}, 100);
    const int first = tournstate.userIds[0], second = tournstate.userIds[1];
    const int gainsBefore = tournstate.gainsCount;
    // Leaves SC11 open with one raise kept for a player of each user team, so the same pending
    // changes can be answered first with no and then with yes.
    auto changeboth = [&]() -> std::pair<int, int> {
        FE_enterScreen("SC11");
        edit(1);
        const int a = view().playerId;
        step("rk02", 1);
        send(FEMSG_BUTTON_SELECTED, "rk02");        // kept, back to the list
        EXPECT_EQ(view().mode, 1);
        send(FEMSG_CHANGE_HILITE, "BT41");
        send(FEMSG_SELECTION_RIGHT, "BT41");
        edit(4);
        const int b = view().playerId;
        step("rk07", 1);
        send(FEMSG_BUTTON_SELECTED, "rk07");
        EXPECT_LT(SC11_getTeamPoints(first), 100);
        EXPECT_LT(SC11_getTeamPoints(second), 100);
        return {a, b};
    };
    auto [a, b] = changeboth();
    plat::msgbox_script({plat::IDNO});
    EXPECT_EQ(leave("SC59"), 0);
    EXPECT_EQ(dialogs(), std::vector<std::string>{text(302)});
    EXPECT_EQ(SC11_getTeamPoints(first), 100);
    EXPECT_EQ(SC11_getTeamPoints(second), 100);
    EXPECT_EQ(tournstate.gainsCount, gainsBefore);
    EXPECT_EQ(TOURN_sumPlayerGains(a), 0);
    EXPECT_EQ(TOURN_sumPlayerGains(b), 0);
    // The first round ended on the second user team. Closing the screen and stepping back lets the
    // second round start on the first team, as changeboth expects.
    FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
    SEASON_stepUserTeam(-1);

    // Kept: each changed player gains one step in its attribute; the save
    // question follows.
    std::tie(a, b) = changeboth();
    // Answers are used in order: yes to 302 keeps the gains, no to 444 declines the save.
    plat::msgbox_script({plat::IDYES, plat::IDNO});
    EXPECT_EQ(leave("SC59"), 0);
    EXPECT_EQ(dialogs(), (std::vector<std::string>{text(302), text(444)}));
    PlayerGains g;
    TOURN_getPlayerGains(&g, a);
    EXPECT_EQ(SC11_gainOf(g.gains, 2), 1);
    // A total of 1 shows that no other attribute of the player gained anything.
    EXPECT_EQ(TOURN_sumPlayerGains(a), 1);
    TOURN_getPlayerGains(&g, b);
    EXPECT_EQ(SC11_gainOf(g.gains, 7), 1);
    EXPECT_LT(SC11_getTeamPoints(first), 100);
}

TEST_F(Development, AGainAlreadyAtFifteenCannotGrow)
{
    startseason({2}, 500);
    FE_enterScreen("SC11");
    edit(1);
    const int player = view().playerId;
    // The first visit only finds out who stands in row 1. It is closed before the gain is planted,
    // so that the next entry reads it into the entry values.
    FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
    PlayerGains g{};
    g.player = (uint16_t)player;
    SC11_setGain(g.gains, 4, 15);
    ASSERT_TRUE(TOURN_setPlayerGains(&g));
    FE_enterScreen("SC11");
    edit(1);
    EXPECT_EQ(view().entry[4], 15);
    // With 500 points any step is affordable, so the result is 0, stopped at the limit, and not 2.
    EXPECT_EQ(SC11_changeAttribute(id("rk04"), 1), 0);
    EXPECT_EQ(SC11_getTeamPoints(tournstate.userIds[0]), 500);
}

TEST_F(Development, TheCursorScrollsToSeventeenAndTheRowMarkerPulsesAfterSixtyTicks)
{
    startseason({2}, 0);
    FE_enterScreen("SC11");
    send(FEMSG_CHANGE_HILITE, "bk01");
    FE_getScreen()->highlight = id("bk01");
    // Thirty presses are more than the list is long: the cursor must stop at the last player, with
    // the window scrolled so that he is on the bottom row, and not wrap round.
    for (int i = 0; i < 30; i++)
        send(FEMSG_PAD_DOWN, "bk01");
    Sc11View v = view();
    EXPECT_EQ(v.player, SC11_LASTINDEX);
    EXPECT_EQ(v.row, SC11_ROWS - 1);
    for (int i = 0; i < 30; i++)
        send(FEMSG_PAD_UP, "bk01");
    EXPECT_EQ(view().player, 0);
    EXPECT_TRUE(hidden("DAR1"));

    // The highlight rests on row 2: nothing pulses before 60 ticks.
    resetticks();
    // A tick with the highlight off the rows comes first, so the wait for row 2 starts afresh.
    FE_getScreen()->highlight = id("BT02");
    tick();
    send(FEMSG_CHANGE_HILITE, "bk02");
    FE_getScreen()->highlight = id("bk02");
    for (int t = 0; t < 60; t++)
        advanceticks();
    // The limit is exclusive: at 60 ticks the marker is still, and the 61st starts it. The
    // flashing row is counted from 0, so bk02 reads as 1.
    tick();
    EXPECT_EQ(view().flashing, -1);
    advanceticks();
    tick();
    EXPECT_EQ(view().flashing, 1);
    EXPECT_EQ(FE_idToName(object("SR01")->f.shape), std::string("SW00"));
    EXPECT_EQ(object("SR01")->f.alpha, 255);
    EXPECT_EQ(FE_playerFocus.valid, 1u);
    // The highlight moves on: the marker goes still.
    FE_getScreen()->highlight = id("BT02");
    send(FEMSG_CHANGE_HILITE, "BT02");
    tick();
    EXPECT_EQ(view().flashing, -1);
    EXPECT_EQ(FE_idToName(object("SR01")->f.shape), std::string("SA00"));
    EXPECT_EQ(object("SR01")->f.alpha, 128);
}

} // namespace
