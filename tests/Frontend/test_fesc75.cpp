// The network lobby SC75 with its real handler and the sample layout over
// a recorded lobby: the games listed (never more than four), joining with
// its answers and refusals, hosting with the players shown (never a
// fifth), leaving when the session drops this machine, and the names.
#include <algorithm>

#include "Frontend/feaddr.h"
#include "Frontend/fechoice.h"
#include "Frontend/fecontrollers.h"
#include "Frontend/feexch.h"
#include "Frontend/screens/fesc75.h"
#include "Frontend/fesession.h"
#include "Frontend/feshape.h"
#include "cmn/ticks.h"
#include "linkfake.h"
#include "samplescreens.h"
#include "system/matchset.h"

using namespace fetest;
using linkfake::s;

namespace {

struct Lobby : SampleScreens {
    void SetUp() override
    {
        SampleScreens::SetUp();
        FE_resetLinkGlobals();
        FE_resetExchange();
        SC75_reset();
        linkfake::install();
        s.linked = 0;
        s.machines = 1;
    }
    void TearDown() override
    {
        if (FE_getScreen()->name[0])
            FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
        linkfake::uninstall();
        SC75_reset();
        FE_setLinkKind(0);
        SampleScreens::TearDown();
    }
    static const Sc75Locals& L() { return *SC75_locals(); }
    static std::string rowtext(int r)
    {
        const char* names[] = {"bk05", "bk07", "bk09", "bk10"};
        const FeObject* o = FEOBJ_findObject(id(names[r]));
        return o && o->literalText ? o->literalText : "";
    }
    static int caption(const char* button) { return FEOBJ_textId(id(button), 0); }
    static void games(int n)
    {
        s.games.clear();
        for (int i = 0; i < n; i++) {
            CommGameEntry g{};
            snprintf(g.name, sizeof g.name, "GAME%d", i);
            g.index = i;
            s.games.push_back(g);
        }
    }
    // Frames with the library tick moving on.
    static void frames(int n, int ticks = 1)
    {
        for (int i = 0; i < n; i++) {
            for (int t = 0; t < ticks; t++)
                advanceticks();
            tick();
        }
    }
    void enter()
    {
        FE_enterScreen("SC75");
        ASSERT_EQ(screen(), "SC75");
        ASSERT_NE(SC75_locals(), nullptr);
    }
};

// The arrows go where a person sees the next button: down the names to
// host and the rows, nothing beside the link-type button, the names or a
// row, back and continue at the bottom; every button lies within reach.
TEST_F(Lobby, TheArrowsGoWhereTheButtonsLie)
{
    games(2);
    enter();
    EXPECT_TRUE(outofreach().empty()) << outofreach().front();
    EXPECT_EQ(arrowwalk("lrdlrdddlrddddlru"), "- - bk03 - - bk04 bk01 ATT1 - - ATT2 BU00 BU01 GO00 BT01 GO00 BU01");
}

TEST_F(Lobby, BrowsingListsAtMostFourGamesAndAnUnusedRowDoesNothing)
{
    games(3);
    feselection.home = feselection.away = 4;
    matchsettings.matchtype = 0;
    enter();
    EXPECT_EQ(L().view, SC75_BROWSING);
    EXPECT_EQ(FE_getLinkKind(), 3);
    // A new link's teams and match type, as on the cable screen.
    EXPECT_EQ(feselection.home, 9);
    EXPECT_EQ(feselection.away, 1);
    EXPECT_EQ(matchsettings.matchtype, 2);
    EXPECT_EQ(rowtext(0), "GAME0");
    EXPECT_EQ(rowtext(2), "GAME2");
    EXPECT_EQ(rowtext(3), "");
    EXPECT_EQ(caption("ATT1"), 345);
    EXPECT_EQ(caption("BU01"), FEOBJ_NOTEXT);
    send(FEMSG_BUTTON_SELECTED, "BU01");
    EXPECT_EQ(L().phase, SC75_NOPHASE);
    EXPECT_EQ(s.joins, 0);

    // Six advertised: four rows; the list is taken again every 400 ticks.
    games(6);
    const int before = s.listings;
    frames(2);
    EXPECT_EQ(s.listings, before);
    frames(1, SC75_REFRESHTICKS);
    EXPECT_EQ(s.listings, before + 1);
    EXPECT_EQ(L().gameCount, 4);
    EXPECT_EQ(rowtext(3), "GAME3");
}

TEST_F(Lobby, AJoinsAnswerShowsItsMessageAndRefusalsGoBackToTheList)
{
    struct Case {
        int result;
        int message;
        uint32_t view;
    } cases[] = {
        {1, 341, SC75_JOINED},
        {0, 344, SC75_BROWSING},
        {-1, 346, SC75_BROWSING},
        {-2, 467, SC75_BROWSING},
        {-3, 468, SC75_BROWSING},
    };
    for (const Case& c : cases) {
        SC75_reset();
        linkfake::install();
        s.linked = 0;
        games(2);
        enter();
        s.joinResult = c.result;
        send(FEMSG_BUTTON_SELECTED, "ATT2");
        EXPECT_EQ(L().phase, SC75_JOINING) << c.result;
        EXPECT_EQ(L().chosenGame, 1u);
        EXPECT_EQ(L().messageShown, 340);
        const int listed = s.listings;
        frames(1);
        EXPECT_EQ(s.joins, 1);
        EXPECT_EQ(L().messageShown, c.message) << c.result;
        EXPECT_EQ(L().view, c.view) << c.result;
        if (c.view == SC75_BROWSING) {
            EXPECT_GT(s.listings, listed) << "the list again at once";
        }
        frames(25);
        EXPECT_EQ(L().phase, SC75_NOPHASE);
        EXPECT_EQ(L().messageShown, -1);
        FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
        FE_getScreen()->name[0] = 0;
    }
}

TEST_F(Lobby, TheHostShowsThePlayersAndClosesTheGameAtFourNeverShowingAFifth)
{
    enter();
    send(FEMSG_BUTTON_SELECTED, "bk01");
    EXPECT_EQ(L().view, SC75_HOSTING);
    EXPECT_EQ(s.hosts, 1);
    s.linked = 1, s.host = 1;
    for (int names : {2, 4, 5}) {
        s.names = names;
        s.machines = std::min(names, 4);
        frames(1, SC75_REFRESHTICKS);
        const int shown = std::min(names, 4);
        EXPECT_EQ(L().machinesShown, shown) << names;
        for (int r = 0; r < 4; r++)
            EXPECT_EQ(rowtext(r), r < shown ? "MACHINE" + std::to_string(r) : "") << names << " row " << r;
        EXPECT_EQ(caption("ATT1"), 338);
    }
    EXPECT_EQ(s.closes, 1) << "closed once, at four";
    EXPECT_EQ(L().gameFull, 1u);
}

// A joining guest gives up 500 ticks after it asked: the host connects a
// waiting player on the next frame, not at its 400-tick refresh.  A
// player lost again takes the joining message with him.
TEST_F(Lobby, TheHostConnectsAWaitingPlayerAtOnceAndHostsAloneWhenHeIsLost)
{
    enter();
    send(FEMSG_BUTTON_SELECTED, "bk01");
    ASSERT_EQ(L().view, SC75_HOSTING);
    s.names = 1;
    frames(1, SC75_REFRESHTICKS);
    EXPECT_EQ(L().machinesShown, 1);
    const int before = s.exchanges;
    frames(3);
    EXPECT_EQ(s.exchanges, before) << "nobody waits: the 400 ticks";
    s.waiting = 1;
    frames(1);
    EXPECT_EQ(s.exchanges, before + 1);
    s.waiting = 0;
    s.linked = 1, s.host = 1, s.names = 2, s.machines = 2;
    frames(1, SC75_REFRESHTICKS);
    EXPECT_EQ(L().machinesShown, 2);
    EXPECT_EQ(L().phase, SC75_PLAYERJOINED);
    EXPECT_EQ(L().messageShown, 340);
    s.linked = 0, s.names = 1, s.machines = 1;
    frames(1, SC75_REFRESHTICKS);
    EXPECT_EQ(L().machinesShown, 1);
    EXPECT_EQ(L().phase, SC75_NOPHASE);
    EXPECT_EQ(L().messageShown, -1);
    EXPECT_EQ(L().view, SC75_HOSTING);
}

TEST_F(Lobby, AnEmptyTableAsksForTheNamesAndTheStartRelayOpensContinuing)
{
    enter();
    send(FEMSG_BUTTON_SELECTED, "bk01");
    s.linked = 1, s.host = 1;
    s.names = 0;
    frames(1, SC75_REFRESHTICKS);
    ASSERT_FALSE(s.relaysSent.empty());
    EXPECT_EQ(s.relaysSent.back(), SC75_NAMERELAY);
    s.relays.push_back(SC75_STARTRELAY);
    frames(1);
    const FeObject* go = FEOBJ_findObject(id("GO00"));
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->f.type, FEOBJ_SELECTABLE);
}

TEST_F(Lobby, AGuestWhoseHostDropsOutReturnsToTheListWithItsNames)
{
    games(1);
    enter();
    snprintf(FE_machineName, sizeof FE_machineName, "ANNA");
    s.joinResult = 1;
    send(FEMSG_BUTTON_SELECTED, "ATT1");
    frames(1);
    ASSERT_EQ(L().view, SC75_JOINED);
    s.linked = 1;
    s.names = 2;
    frames(1, SC75_REFRESHTICKS);
    EXPECT_EQ(FE_linkIndex, 1u) << "the machine count less one";
    FE_setNetDropped();
    frames(1);
    EXPECT_EQ(L().view, SC75_BROWSING);
    EXPECT_EQ(s.endsessions, 1);
    EXPECT_STREQ(FE_machineName, "ANNA");
    EXPECT_EQ(rowtext(0), "GAME0");
}

// A joined guest sends the start relay once the machines became two; one
// the session refused (a barrier running) is sent again on the next
// frames, not taken as sent.
TEST_F(Lobby, AGuestSendsTheStartRelayAgainUntilTheSessionTakesIt)
{
    for (int refusals : {0, 1, 3}) {
        SCOPED_TRACE(refusals);
        SC75_reset();
        linkfake::install();
        s.linked = 0;
        games(1);
        enter();
        s.joinResult = 1;
        send(FEMSG_BUTTON_SELECTED, "ATT1");
        frames(1);
        ASSERT_EQ(L().view, SC75_JOINED);
        s.joinnowRefusals = refusals;
        s.linked = 1;
        s.names = 2;
        frames(1, SC75_REFRESHTICKS);
        frames(5);
        EXPECT_EQ(s.joinnows, refusals + 1);
        EXPECT_EQ(std::count(s.relaysSent.begin(), s.relaysSent.end(), SC75_STARTRELAY), 1);
        EXPECT_EQ(L().startRelaySent, 1u);
        EXPECT_EQ(FE_linkIndex, 1u);
        FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
        FE_getScreen()->name[0] = 0;
    }
}

TEST_F(Lobby, EmptiedNamesBecomePlayerAndGame)
{
    enter();
    EXPECT_STREQ(FE_machineName, "PLAYER");
    EXPECT_STREQ(FE_matchName, "GAME");
    FE_machineName[0] = FE_matchName[0] = 0;
    send(FEMSG_USER_MESSAGE_1, nullptr);
    send(FEMSG_USER_MESSAGE_2, nullptr);
    EXPECT_STREQ(FE_machineName, "PLAYER");
    EXPECT_STREQ(FE_matchName, "GAME");
}

// The badges' places lie under the rows: the main menu's league badge
// must not come back with the entry's badge refresh.
TEST_F(Lobby, NoTeamBadgeShowsUnderTheRows)
{
    FE_setTeamBadges(0, -1);
    enter();
    FE_refreshTeamBadges();
    for (const char* badge : {"BBG1", "BBG2"}) {
        const FeObject* o = FEOBJ_findObject(id(badge));
        ASSERT_NE(o, nullptr) << badge;
        EXPECT_TRUE(o->flags & FEOBJ_HIDDEN) << badge;
    }
}

TEST_F(Lobby, NoNetworkLeavesOnlyTheWayBack)
{
    s.startResult = COMM_LINK_FAILED;
    games(2);
    enter();
    EXPECT_EQ(L().noNetwork, 1u);
    EXPECT_EQ(L().messageShown, 384);
    EXPECT_EQ(rowtext(0), "");
    EXPECT_EQ(s.listings, 0);
}

} // namespace
