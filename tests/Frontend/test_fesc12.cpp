// The transfer screen (SC12) on a season of the sample data: one transfer
// a user team a match day (437, allowed again on the next), what is not
// offered (user teams' players, players in the transfer list, players
// outside their market window), the offer arrows, the refusals and "no"
// putting squads, budgets, counts and the seeded gains back; on both squad
// screens (with SC11), the arrows between Back, the team selector and the
// squad's first row.
#include "Frontend/screens/fesc12.h"

#include <algorithm>
#include <set>

#include "Frontend/festate.h"
#include "Frontend/screens/fesc11.h"
#include "database/fcdb.h"
#include "database/fcdbview.h"
#include "fetest.h"
#include "squadscreens.h"

using namespace fetest;

namespace {

struct Transfers : SquadScreens {
    void SetUp() override
    {
        SquadScreens::SetUp();
        memset(SC12_transfersMade, 0, sizeof SC12_transfersMade);
        SC12_matchDayKey = 0;
    }
    static Sc12View view()
    {
        Sc12View v{};
        EXPECT_TRUE(SC12_view(&v));
        return v;
    }
    static int group(int code) { return code == 0 ? 0 : code <= 6 ? 1 : code <= 11 ? 2 : 3; }
    // Squad row and offer row (both counted from 0, on the first page) of
    // an exchange of two outfield players, or of two goalkeepers.
    static bool pick(bool keepers, int* squad, int* offer)
    {
        const Sc12View v = view();
        *squad = *offer = -1;
        for (int i = 0; i < v.squadCount && i < SC12_SQUADLINES && *squad < 0; i++) {
            PlayerView p;
            FCDB_getPlayer(&p, v.squad[i]);
            TeamView t;
            FCDB_getTeam(&t, v.team);
            if ((FCDB_getPlayerRole(&p, &t) == 0) == keepers)
                *squad = i;
        }
        for (int k = 0; k < v.offerCount && k < SC12_OFFERLINES && *offer < 0; k++)
            if ((v.offers[k].position == 0) == keepers)
                *offer = k;
        return *squad >= 0 && *offer >= 0;
    }
    // The squad row chosen, then the offer row: 0 done, 1 refused.
    static int exchange(int squad, int offer)
    {
        char row[16];
        snprintf(row, sizeof row, "bk%02d", squad + 1);
        send(FEMSG_CHANGE_HILITE, row);
        send(FEMSG_BUTTON_SELECTED, row);
        EXPECT_EQ(view().mode, 2);
        snprintf(row, sizeof row, "rk%02d", offer + 1);
        send(FEMSG_CHANGE_HILITE, row);
        send(FEMSG_BUTTON_SELECTED, row);
        // Done: back to the squad list; refused: still choosing.
        return view().mode == 1 ? 0 : 1;
    }
    static std::vector<uint16_t> squadof(int team)
    {
        TeamView t;
        EXPECT_TRUE(FCDB_getTeam(&t, team));
        return std::vector<uint16_t>(t.squad, t.squad + t.squadCount);
    }
    static int entries() { return (int)FCDB_getTable(FCDB_TTRANSFERS)->count; }
    // A date inside every whole-season row of the market.
    static int midseason() { return SC12_dateValue(15, 9, 0); }
};

TEST(MarketTable, RowsNameThreeCandidatesAndAnEnclosingWindow)
{
    const MarketRow* m = SC12_marketTable();
    for (int r = 0; r < SC12_MARKETROWS; r++) {
        EXPECT_NE(m[r].candidates[0].player, 0) << r;
        EXPECT_LE(SC12_dateValue(m[r].first[0], m[r].first[1], m[r].first[2]),
                  SC12_dateValue(m[r].last[0], m[r].last[1], m[r].last[2]))
            << r;
    }
    EXPECT_EQ(m[SC12_MARKETROWS].candidates[0].player, 0) << "the end row";
    uint8_t a[SC12_MARKETROWS], b[SC12_MARKETROWS];
    SC12_makeMarketChoice(7, a);
    SC12_makeMarketChoice(7, b);
    EXPECT_EQ(0, memcmp(a, b, sizeof a));
    std::set<int> seen(a, a + SC12_MARKETROWS);
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST_F(Transfers, OffersComeGoalkeepersFirstAndLeaveOutUserTeamsAndListedPlayers)
{
    startseason({2}, 0);
    uint8_t choice[SC12_MARKETROWS] = {};
    Sc12Offer offers[SC12_OFFERS];
    const int n = SC12_collectOffers(midseason(), choice, offers);
    ASSERT_GE(n, 7);
    for (int k = 1; k < n; k++)
        EXPECT_LE(group(offers[k - 1].position), group(offers[k].position)) << k;
    EXPECT_EQ(offers[0].position, 0);
    // The first offer's club becomes a user team; the second is entered
    // in the transfer list: neither is offered any more.
    const uint16_t a = offers[0].player, b = offers[1].player;
    const int clubA = SC12_teamOfPlayer(a), clubB = SC12_teamOfPlayer(b);
    ASSERT_NE(clubA, 65535);
    ASSERT_NE(clubB, 65535);
    tournstate.userIds[1] = (uint16_t)clubA;
    tournstate.userCount = 2;
    ASSERT_TRUE(FCDB_recordTransfer(b, clubB, clubB == 3 ? 4 : 3));
    Sc12Offer after[SC12_OFFERS];
    const int m = SC12_collectOffers(midseason(), choice, after);
    EXPECT_LE(m, n - 2);
    for (int k = 0; k < m; k++) {
        EXPECT_NE(after[k].player, a);
        EXPECT_NE(after[k].player, b);
        EXPECT_FALSE(SC12_isUserTeam(SC12_teamOfPlayer(after[k].player)));
    }
}

TEST_F(Transfers, OffersAppearOnlyFromTheFirstToTheLastDayOfTheirRow)
{
    startseason({2}, 0);
    uint8_t choice[SC12_MARKETROWS] = {};
    const MarketRow* m = SC12_marketTable();
    auto offered = [&](int date, uint16_t player) {
        Sc12Offer o[SC12_OFFERS];
        const int n = SC12_collectOffers(date, choice, o);
        for (int k = 0; k < n; k++)
            if (o[k].player == player)
                return true;
        return false;
    };
    int checked = 0;
    for (int r = 12; r < SC12_MARKETROWS && checked < 3; r++) {
        const uint16_t p = m[r].candidates[0].player;
        bool unique = true;
        for (int q = 0; q < SC12_MARKETROWS; q++)
            unique = unique && (q == r || m[q].candidates[0].player != p);
        if (!unique)
            continue;
        const int first = SC12_dateValue(m[r].first[0], m[r].first[1], m[r].first[2]);
        const int last = SC12_dateValue(m[r].last[0], m[r].last[1], m[r].last[2]);
        EXPECT_FALSE(offered(first - 1, p)) << r;
        EXPECT_TRUE(offered(first, p)) << r;
        EXPECT_TRUE(offered(last, p)) << r;
        EXPECT_FALSE(offered(last + 1, p)) << r;
        checked++;
    }
    EXPECT_EQ(checked, 3);
}

TEST_F(Transfers, OneTransferAMatchDayThe437RefusalAndTheNextDay)
{
    startseason({2}, 500);
    const int team = tournstate.userIds[0];
    FE_enterScreen("SC12");
    int squad, offer;
    ASSERT_TRUE(pick(false, &squad, &offer));
    const Sc12View before = view();
    const uint16_t out = before.squad[squad], in = before.offers[offer].player;
    const int price = before.offers[offer].price;
    dialogs();
    ASSERT_EQ(exchange(squad, offer), 0);
    EXPECT_TRUE(dialogs().empty());
    Sc12View v = view();
    EXPECT_EQ(v.mode, 1);
    EXPECT_EQ(v.budget, 500 - price);
    EXPECT_EQ(SC11_getTeamPoints(team), 500 - price);
    const std::vector<uint16_t> now = squadof(team);
    EXPECT_NE(std::find(now.begin(), now.end(), in), now.end());
    EXPECT_EQ(std::find(now.begin(), now.end(), out), now.end());
    EXPECT_EQ(SC12_transfersMade[0], 1);
    for (int k = 0; k < v.offerCount; k++)
        EXPECT_NE(v.offers[k].player, in) << "a listed player is offered no more";

    // A second one on the same day: 437, nothing changes.
    ASSERT_TRUE(pick(false, &squad, &offer));
    const int entriesBefore = entries();
    EXPECT_EQ(exchange(squad, offer), 1);
    EXPECT_EQ(dialogs(), std::vector<std::string>{text(437)});
    EXPECT_EQ(entries(), entriesBefore);
    EXPECT_EQ(view().budget, 500 - price);
    plat::msgbox_script({plat::IDYES, plat::IDNO});
    EXPECT_EQ(leave("SC59"), 0);
    EXPECT_EQ(dialogs(), (std::vector<std::string>{text(302), text(444)}));
    FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);

    // Entered again the same day the count holds; on the next match day
    // the team may trade again.
    FE_enterScreen("SC12");
    ASSERT_TRUE(pick(false, &squad, &offer));
    EXPECT_EQ(exchange(squad, offer), 1);
    EXPECT_EQ(dialogs(), std::vector<std::string>{text(437)});
    FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
    Fixture* f = TOURN_getCurrentFixture(FE_getCompetition());
    ASSERT_NE(f, nullptr);
    const uint16_t serial = f->serialMonth;
    f->serialMonth = (uint16_t)((serial & 0xF000) | ((serial + 1) & 0xFFF));
    FE_enterScreen("SC12");
    ASSERT_TRUE(pick(false, &squad, &offer));
    EXPECT_EQ(exchange(squad, offer), 0);
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(SC12_transfersMade[0], 1);
    f->serialMonth = serial;
}

TEST_F(Transfers, RefusalsLeaveBudgetSquadsAndListAsTheyWere)
{
    startseason({2}, 500);
    const int team = tournstate.userIds[0];
    FE_enterScreen("SC12");
    int squad, offer, keeper, keeperOffer;
    ASSERT_TRUE(pick(false, &squad, &offer));
    ASSERT_TRUE(pick(true, &keeper, &keeperOffer));
    int paid = -1;
    for (int k = 0; k < view().offerCount && k < SC12_OFFERLINES && paid < 0; k++)
        if (view().offers[k].position != 0 && view().offers[k].price > 0)
            paid = k;
    ASSERT_GE(paid, 0);
    const std::vector<uint16_t> before = squadof(team);
    const int entriesBefore = entries();
    struct Case {
        const char* name;
        int squad, offer, budget, string;
    };
    const Case cases[] = {
        {"a goalkeeper for an outfield player", keeper, offer, 500, 488},
        {"an outfield player for a goalkeeper", squad, keeperOffer, 500, 488},
        {"a price beyond the budget", squad, paid, -1, 455},
    };
    for (const Case& c : cases) {
        const int price = view().offers[c.offer].price;
        const int budget = c.budget < 0 ? price - 1 : c.budget;
        SC11_setTeamPoints(team, budget);
        FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
        FE_enterScreen("SC12");
        dialogs();
        EXPECT_EQ(exchange(c.squad, c.offer), 1) << c.name;
        EXPECT_EQ(dialogs(), std::vector<std::string>{text(c.string)}) << c.name;
        EXPECT_EQ(view().budget, budget) << c.name;
        EXPECT_EQ(squadof(team), before) << c.name;
        EXPECT_EQ(entries(), entriesBefore) << c.name;
        EXPECT_EQ(SC12_transfersMade[0], 0) << c.name;
    }
}

TEST_F(Transfers, NoPutsSquadsBudgetsAndCountsBack)
{
    startseason({2, 6}, 300);
    const int first = tournstate.userIds[0], second = tournstate.userIds[1];
    FE_enterScreen("SC12");
    const std::vector<uint16_t> squadA = squadof(first), squadB = squadof(second);
    const int entriesBefore = entries();
    // The season's gains as saved: the count and every row, unused ones too.
    const uint8_t gainsCount = tournstate.gainsCount;
    PlayerGains gains[TOURN_GAINSMAX];
    memcpy(gains, tournstate.gains, sizeof gains);
    int squad, offer;
    ASSERT_TRUE(pick(false, &squad, &offer));
    const int club = SC12_teamOfPlayer(view().offers[offer].player);
    const std::vector<uint16_t> clubSquad = squadof(club);
    ASSERT_EQ(exchange(squad, offer), 0);
    // The other user team trades too.
    send(FEMSG_CHANGE_HILITE, "BT01");
    send(FEMSG_SELECTION_RIGHT, "BT01");
    ASSERT_EQ(view().team, second);
    ASSERT_TRUE(pick(false, &squad, &offer));
    ASSERT_EQ(exchange(squad, offer), 0);
    EXPECT_NE(squadof(first), squadA);
    EXPECT_EQ(entries(), entriesBefore + 4);
    EXPECT_EQ((int)tournstate.gainsCount, gainsCount + 2) << "the incoming players' gains seeded";

    plat::msgbox_script({plat::IDNO});
    EXPECT_EQ(leave("SC59"), 0);
    EXPECT_EQ(dialogs(), std::vector<std::string>{text(302)});
    EXPECT_EQ(squadof(first), squadA);
    EXPECT_EQ(squadof(second), squadB);
    EXPECT_EQ(squadof(club), clubSquad);
    EXPECT_EQ(entries(), entriesBefore);
    EXPECT_EQ(SC11_getTeamPoints(first), 300);
    EXPECT_EQ(SC11_getTeamPoints(second), 300);
    EXPECT_EQ(SC12_transfersMade[0], 0);
    EXPECT_EQ(SC12_transfersMade[1], 0);
    EXPECT_EQ((int)tournstate.gainsCount, (int)gainsCount);
    EXPECT_EQ(memcmp(tournstate.gains, gains, sizeof gains), 0) << "the seeded gains taken back";
}

TEST_F(Transfers, FewerThanSevenOffersHideBothOfferArrows)
{
    startseason({2}, 0);
    FE_enterScreen("SC12");
    Sc12View v = view();
    ASSERT_GE(v.offerCount, 7);
    tick();
    send(FEMSG_CHANGE_HILITE, "bk02");
    send(FEMSG_BUTTON_SELECTED, "bk02");
    tick();
    EXPECT_TRUE(hidden("SA04")) << "at the top";
    EXPECT_FALSE(hidden("SA03"));
    FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
    // Every offer but four put in the transfer list.
    int moved = 0;
    for (int k = 0; k < v.offerCount - 4; k++) {
        const int club = SC12_teamOfPlayer(v.offers[k].player);
        for (int to = 21; to <= 80; to++)
            if (to != club && FCDB_recordTransfer(v.offers[k].player, club, to)) {
                moved++;
                break;
            }
    }
    ASSERT_EQ(moved, v.offerCount - 4);
    FE_enterScreen("SC12");
    EXPECT_EQ(view().offerCount, 4);
    send(FEMSG_CHANGE_HILITE, "bk02");
    send(FEMSG_BUTTON_SELECTED, "bk02");
    tick();
    EXPECT_TRUE(hidden("SA03"));
    EXPECT_TRUE(hidden("SA04"));
    EXPECT_TRUE(hidden("rk05")) << "rows past the offers go";
    EXPECT_FALSE(hidden("rk04"));
}

// ---- The arrows on both squad screens ----

struct SquadArrows : SquadScreens {
    enum { UP, DOWN, LEFT, RIGHT };
    struct Step {
        int direction;
        const char* reaches;
    };
    // The screen entered on Back; each arrow and what it leaves highlighted,
    // always an object a person can choose.
    static void walk(const char* screen, std::initializer_list<Step> road)
    {
        static const char* const NAMES[4] = {"up", "down", "left", "right"};
        // No player in focus from the screen before.
        FE_playerFocus = PlayerFocus{};
        FE_enterScreen(screen);
        tick();
        ASSERT_EQ(FE_getHighlight(), id("BT02")) << screen;
        std::string way = screen;
        for (const Step& s : road) {
            press(s.direction);
            way += std::string(" ") + NAMES[s.direction];
            const FeObject* h = FE_getHighlightObject(FE_getScreen());
            ASSERT_NE(h, nullptr) << way;
            EXPECT_EQ(FE_idToName(h->f.id), std::string(s.reaches)) << way;
            EXPECT_EQ((int)h->f.type, 4) << way << ": a selector out of use";
        }
        FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
    }
};

// Two user teams: up from Back to the team selector, down from it to the
// squad's first row and up again; nothing past the top or the bottom.
TEST_F(SquadArrows, WithTwoUserTeamsBackTheSelectorAndTheSquadAreStackedAsSeen)
{
    startseason({2, 6}, 0);
    static const struct {
        const char* screen;
        const char* selector;
    } SCREENS[] = {{"SC11", "BT41"}, {"SC12", "BT01"}};
    for (const auto& c : SCREENS)
        walk(c.screen, {{DOWN, "BT02"}, {LEFT, "BT02"}, {RIGHT, "BT02"}, {UP, c.selector}, {UP, c.selector},
                        {DOWN, "bk01"}, {UP, c.selector}, {DOWN, "bk01"}});
}

// One user team, the selector out of use: up from Back to the squad's
// first row and up from there to Back, never onto the selector; down from
// Back the development screen enters its list, the market has nothing.
TEST_F(SquadArrows, WithOneUserTeamTheSelectorOutOfUseIsPassedBy)
{
    startseason({2}, 0);
    walk("SC11", {{UP, "bk01"}, {UP, "BT02"}, {DOWN, "bk01"}});
    walk("SC12", {{DOWN, "BT02"}, {UP, "bk01"}, {UP, "BT02"}});
}

} // namespace
