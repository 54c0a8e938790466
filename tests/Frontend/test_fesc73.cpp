// The cable and modem link screens (SC73, SC74) with their real handlers
// and the sample layouts, over a network session played by hand: what
// entering starts, the port button, a connect's three outcomes with the
// names both machines end up with, continuing alone, the address book's
// scrolling and dialling, the missing modem, and the dialling message's
// format taken from data.
#include <deque>
#include <string>
#include <vector>

#include "Frontend/feaddr.h"
#include "Frontend/fecontrollers.h"
#include "Frontend/screens/fesc73.h"
#include "Frontend/screens/fesc74.h"
#include "Frontend/screens/linkscreen.h"
#include "database/fclg.h"
#include "samplescreens.h"
#include "system/inputsvc.h"
#include "system/linksvc.h"
#include "system/matchset.h"

using namespace fetest;

namespace {

// The session the screens talk to.
struct Session {
    int startResult = COMM_LINK_READY;
    int connectResult = COMM_CONNECTED;
    int host = 1;
    int linked = 0;
    int machines = 1;
    std::vector<int> started, ports;
    std::vector<std::string> dialled, playerNames, gameNames;
    int connects = 0;
    // Texts on their way: the session hands each to every machine, its
    // sender included.
    std::deque<std::string> texts;
    std::string other;          // what the other machine sends
};
Session S;

struct LinkScreens : SampleScreens {
    LinkServices savedLink;
    InputServices savedInput;
    std::string language;       // the sample's English strings
    void SetUp() override
    {
        SampleScreens::SetUp();
        language = testutil::readfile(testutil::sampledata() + "/dataingame/fceng.bin");
        ASSERT_EQ(FCLG_reserveIndex(FCLG_STRINGS, 0), 0);
        FCLG_buildIndex(language.data(), (uint32_t)language.size());
        S = Session{};
        savedLink = linkservices;
        savedInput = inputservices;
        FE_resetLinkGlobals();
        FE_setLinkKind(0);
        LinkServices& l = linkservices;
        l = LinkServices{};
        l.COMM_startlink = [](int kind) {
            S.started.push_back(kind);
            return S.startResult;
        };
        l.COMM_setport = [](int port) { S.ports.push_back(port); };
        l.COMM_setdialstring = [](const char* n) { S.dialled.push_back(n); };
        auto connect = [] {
            S.connects++;
            if (S.connectResult == COMM_CONNECTED) {
                S.linked = 1;
                S.machines = 2;
                // The host's text comes first on both machines.
                if (!S.host)
                    S.texts.push_back(S.other);
            }
            return S.connectResult;
        };
        l.COMM_connecthost = connect;
        l.COMM_connectdial = connect;
        l.COMM_connectanswer = connect;
        l.COMM_endsession = [] { S.linked = 0, S.machines = 1; };
        l.COMM_setplayername = [](const char* n) { S.playerNames.push_back(n); };
        l.COMM_setgamename = [](const char* n) { S.gameNames.push_back(n); };
        l.COMM_sendtext = [](const char* t) {
            S.texts.push_back(t);
            if (S.host)
                S.texts.push_back(S.other);
        };
        l.COMM_waitmessage = [](char* buffer, int size) {
            if (S.texts.empty())
                return 0;
            snprintf(buffer, (size_t)size, "%s", S.texts.front().c_str());
            S.texts.pop_front();
            return 1;
        };
        inputservices.COMM_isnetgame = [] { return S.linked; };
        inputservices.COMM_machinecount = [] { return S.machines; };
        inputservices.COMM_command = [](int command, void*, int) { return command == 10 ? S.host : 0; };
    }
    void TearDown() override
    {
        if (FE_getScreen()->name[0])
            FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
        linkservices = savedLink;
        inputservices = savedInput;
        FE_resetLinkGlobals();
        FE_setLinkKind(0);
        FCLG_freeIndex();
        SampleScreens::TearDown();
    }
    static FeObject* obj(const char* name) { return FEOBJ_findObject(id(name)); }
    static std::string text(const char* name)
    {
        const FeObject* o = obj(name);
        return o && o->literalText ? o->literalText : "";
    }
    static int shown() { return FE_isControllerEnabled(FE_LINKMESSAGESLOT); }
    static int message() { return obj("WEE1")->f.textId; }
    static void ticks(int n)
    {
        for (int i = 0; i < n; i++)
            tick();
    }
    // A book of sixteen entries "E0".."E15" with numbers "1000".."1015".
    void putbook()
    {
        FE_loadAddressBook();
        AddressBook* b = FE_addressBook();
        for (int i = 0; i < FE_BOOK_ENTRIES; i++) {
            snprintf(b->name[i], sizeof b->name[i], "E%d", i);
            snprintf(b->dial[i], sizeof b->dial[i], "%d", 1000 + i);
        }
        FE_saveAddressBook();
    }
};

TEST_F(LinkScreens, TheCableLinkStartsOnTheChosenPortWithTheBooksNames)
{
    FE_linkPort = 2;
    matchsettings.matchtype = 0;
    FE_enterScreen("SC73");
    ASSERT_NE(SC73_view(), nullptr);
    EXPECT_EQ(S.started, std::vector<int>{COMM_START_SERIAL});
    EXPECT_EQ(S.ports, std::vector<int>{2});
    EXPECT_EQ(FE_getLinkKind(), 1);
    EXPECT_EQ(feselection.home, 9);
    EXPECT_EQ(feselection.away, 1);
    EXPECT_EQ(matchsettings.matchtype, 2);
    // No book yet: its empty default's names.
    EXPECT_EQ(text("bk03"), "PLAYER");
    ASSERT_FALSE(S.playerNames.empty());
    EXPECT_EQ(S.playerNames.back(), "PLAYER");
    EXPECT_EQ(S.gameNames.back(), "GAME");
    EXPECT_EQ(obj("ATT0")->f.textId, LINKSTR_PORT0 + 2);
    EXPECT_FALSE(shown());
    EXPECT_EQ(obj("bk01")->f.type, FEOBJ_SELECTABLE) << "the idle look";
}

TEST_F(LinkScreens, ThePortButtonCyclesZeroOneTwoThreeZero)
{
    FE_enterScreen("SC73");
    std::vector<int> captions;
    for (int i = 0; i < 4; i++) {
        send(FEMSG_BUTTON_SELECTED, "bk02");
        captions.push_back(obj("ATT0")->f.textId);
    }
    EXPECT_EQ(S.ports, (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_EQ(captions, (std::vector<int>{324, 325, 326, 323}));
    EXPECT_EQ(FE_linkPort, 0u);
}

// Connect: the waiting message with the input off, the connect two
// frames later, its outcome's message for 25 frames, then idle again.
TEST_F(LinkScreens, AConnectShowsItsOutcomeThenTheScreenIsIdleAgain)
{
    struct Case {
        int result, host, message, connected;
    } cases[] = {
        {COMM_CONNECTED, 1, LINKSTR_CONNECTED, 1},
        {COMM_CONNECTED, 0, LINKSTR_CONNECTED, 1},
        {COMM_CONNECT_FAILED, 1, LINKSTR_FAILED, 0},
        {COMM_CONNECT_CANCELLED, 1, LINKSTR_CANCELLED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        S = Session{};
        S.connectResult = c.result;
        S.host = c.host;
        S.other = "OTHER";
        FE_enterScreen("SC73");
        send(FEMSG_BUTTON_SELECTED, "bk01");
        EXPECT_EQ(message(), LINKSTR_WAITING);
        EXPECT_TRUE(shown());
        EXPECT_FALSE(FE_isInputEnabled());
        tick();
        EXPECT_EQ(S.connects, 0);
        tick();
        EXPECT_EQ(S.connects, 1);
        EXPECT_EQ(message(), c.message);
        EXPECT_EQ(SC73_view()->connected, (uint32_t)c.connected);
        if (c.connected) {
            // Entry 0 is the host's name on both machines.
            EXPECT_EQ(text("bk05"), c.host ? "PLAYER" : "OTHER");
            EXPECT_EQ(text("bk07"), c.host ? "OTHER" : "PLAYER");
            EXPECT_EQ(obj("bk01")->f.type, FEOBJ_DISABLED);
            EXPECT_EQ(FE_getScreen()->highlight, id("ATT1"));
        } else {
            EXPECT_EQ(text("bk05"), "");
        }
        ticks(LINK_MESSAGEFRAMES - 1);
        EXPECT_TRUE(shown());
        tick();
        EXPECT_FALSE(shown());
        EXPECT_TRUE(FE_isInputEnabled());
        EXPECT_EQ(SC73_view()->state, 0u);
        // Disconnecting brings the idle look back.
        send(FEMSG_BUTTON_SELECTED, "ATT1");
        EXPECT_EQ(obj("bk01")->f.type, FEOBJ_SELECTABLE);
        EXPECT_EQ(S.linked, 0);
        FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
    }
}

// The arrows on the idle link screens go where a person sees the next
// button: down the column under the link-type button, along the address
// book's rows to its dial buttons, the connect row, back at the bottom;
// every button lies within their reach.
TEST_F(LinkScreens, TheArrowsGoWhereTheIdleScreensButtonsLie)
{
    struct Case {
        const char* screen;
        const char* presses;
        const char* way;
    } cases[] = {
        {"SC73", "lrddddd", "- - bk03 bk02 bk01 ATT1 BC01"},
        {"SC73", "dddddurdrl", "bk03 bk02 bk01 ATT1 BC01 ATT1 GO00 BC01 GO00 ATT1"},
        {"SC74", "ddrrddddld", "bk03 BB00 BB01 ATT1 ATT2 ATT3 ATT4 GO00 bk01 BC01"},
        {"SC74", "ddduruuu", "bk03 BB00 BB02 BB00 BB01 bk03 BT00 -"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + c.presses);
        FE_enterScreen(c.screen);
        ASSERT_EQ(FE_getScreen()->highlight, id("BT00"));
        EXPECT_TRUE(outofreach().empty()) << outofreach().front();
        EXPECT_EQ(arrowwalk(c.presses), c.way);
        FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
    }
}

// The link goes from under a connected screen: both screens are idle
// again, the names gone.
TEST_F(LinkScreens, ADroppedLinkBringsTheIdleLookBack)
{
    struct Case {
        const char* screen;
        const char* connect;
        const char* idleButton;
    } cases[] = {{"SC73", "bk01", "bk01"}, {"SC74", "bk01", "BB00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        S = Session{};
        S.other = "OTHER";
        FE_enterScreen(c.screen);
        send(FEMSG_BUTTON_SELECTED, c.connect);
        ticks(4 + LINK_MESSAGEFRAMES);
        ASSERT_EQ(obj(c.idleButton)->f.type, FEOBJ_DISABLED);
        S.linked = 0, S.machines = 1;
        tick();
        EXPECT_EQ(obj(c.idleButton)->f.type, FEOBJ_SELECTABLE);
        EXPECT_EQ(FE_machineNames[0].name[0], 0);
        EXPECT_EQ(FE_getScreen()->highlight, id("BT00"));
        FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
    }
}

// Right and left on the link-type button go round the link screens: the
// screen come to holds the button in hand, so the next right or left goes
// on (and A lets it go).
TEST_F(LinkScreens, AScreenComeToSidewaysHoldsTheLinkTypeButton)
{
    auto held = [] { return (obj("BT00")->flags & FEOBJ_SELECTED) != 0; };
    FE_enterScreen("SC01");
    FE_changeScreen("SC73");
    EXPECT_TRUE(held()) << "from the main menu";
    send(FEMSG_SELECTION_RIGHT, "BT00");
    ASSERT_EQ(screen(), "SC74");
    EXPECT_TRUE(held()) << "the modem screen from the cable screen";
    send(FEMSG_SELECTION_LEFT, "BT00");
    ASSERT_EQ(screen(), "SC73");
    EXPECT_TRUE(held()) << "the cable screen from the modem screen";
}

// Answering or dialling on the modem screen: the outcome's message for 25
// frames in its message state (3), then idle; a cancel has no message of
// its own there.
TEST_F(LinkScreens, AModemConnectShowsItsOutcomeInItsMessageState)
{
    struct Case {
        const char* button;
        int result, message, connected;
    } cases[] = {
        {"bk01", COMM_CONNECTED, LINKSTR_CONNECTED, 1},     {"bk01", COMM_CONNECT_FAILED, LINKSTR_FAILED, 0},
        {"bk01", COMM_CONNECT_CANCELLED, LINKSTR_FAILED, 0}, {"ATT1", COMM_CONNECTED, LINKSTR_CONNECTED, 1},
        {"ATT1", COMM_CONNECT_CANCELLED, LINKSTR_FAILED, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.result));
        S = Session{};
        S.connectResult = c.result;
        S.other = "OTHER";
        FE_clearMachineNames();
        putbook();
        FE_enterScreen("SC74");
        send(FEMSG_BUTTON_SELECTED, c.button);
        for (int i = 0; i < 10 && !S.connects; i++)
            tick();
        ASSERT_EQ(S.connects, 1);
        EXPECT_EQ(message(), c.message);
        EXPECT_EQ(SC74_view()->state, 3u);
        EXPECT_EQ(SC74_view()->countdown, (uint32_t)LINK_MESSAGEFRAMES);
        EXPECT_EQ(SC74_view()->connected, (uint32_t)c.connected);
        EXPECT_EQ(text("BB09"), c.connected ? "OTHER" : "");
        ticks(LINK_MESSAGEFRAMES);
        EXPECT_FALSE(shown());
        EXPECT_EQ(SC74_view()->state, 0u);
        FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
    }
}

// The message shows for 25 frames in each screen's message state.
TEST_F(LinkScreens, ContinuingWithFewerThanTwoMachinesShows382)
{
    for (const char* screen : {"SC73", "SC74"}) {
        FE_enterScreen(screen);
        send(FEMSG_BUTTON_SELECTED, "GO00");
        EXPECT_EQ(message(), LINKSTR_ALONE) << screen;
        EXPECT_TRUE(shown());
        EXPECT_EQ(FE_getScreen()->name, std::string(screen));
        const bool cable = std::string(screen) == "SC73";
        EXPECT_EQ(cable ? SC73_view()->state : SC74_view()->state, cable ? 2u : 3u) << screen;
        EXPECT_EQ(cable ? SC73_view()->countdown : SC74_view()->countdown, (uint32_t)LINK_MESSAGEFRAMES) << screen;
        ticks(LINK_MESSAGEFRAMES);
        EXPECT_FALSE(shown()) << screen;
        FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
    }
}

TEST_F(LinkScreens, AClearedMachineNameBecomesPlayerAndTheBookKeepsIt)
{
    FE_enterScreen("SC73");
    FE_machineName[0] = 0;
    send(FEMSG_USER_MESSAGE_1, nullptr);
    EXPECT_STREQ(FE_machineName, "PLAYER");
    EXPECT_EQ(S.playerNames.back(), "PLAYER");
    snprintf(FE_machineName, sizeof FE_machineName, "KITCHEN");
    send(FEMSG_USER_MESSAGE_1, nullptr);
    EXPECT_EQ(text("bk03"), "KITCHEN");
    FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
    FE_loadAddressBook();
    EXPECT_STREQ(FE_machineName, "KITCHEN");
}

TEST_F(LinkScreens, TheBookScrollsOneEntryAtATimeAndStopsWithEntriesTwelveToFifteenShown)
{
    putbook();
    FE_enterScreen("SC74");
    EXPECT_EQ(text("BB00"), "E0");
    EXPECT_TRUE(obj("AU01")->flags & FEOBJ_HIDDEN);
    EXPECT_FALSE(obj("AD00")->flags & FEOBJ_HIDDEN);
    send(FEMSG_SELECTION_DOWN, "BB06");
    EXPECT_EQ(text("BB00"), "E1");
    EXPECT_FALSE(obj("AU01")->flags & FEOBJ_HIDDEN);
    for (int i = 0; i < 20; i++)
        send(FEMSG_SELECTION_DOWN, "BB06");
    EXPECT_EQ(FE_bookFirst(), 12);
    EXPECT_EQ(text("BB00"), "E12");
    EXPECT_EQ(text("BB07"), "1015");
    EXPECT_TRUE(obj("AD00")->flags & FEOBJ_HIDDEN);
    // Down on another row does not scroll; up on the top row does.
    send(FEMSG_SELECTION_UP, "BB02");
    EXPECT_EQ(FE_bookFirst(), 12);
    for (int i = 0; i < 20; i++)
        send(FEMSG_SELECTION_UP, "BB00");
    EXPECT_EQ(FE_bookFirst(), 0);
    EXPECT_TRUE(obj("AU01")->flags & FEOBJ_HIDDEN);
}

// A dial button dials its entry's number; an empty number, or one holding
// a control character (a book written elsewhere), does nothing.
TEST_F(LinkScreens, ADialButtonDialsOnlyAUsableNumber)
{
    struct Case {
        const char* number;
        bool dials;
    } cases[] = {{"5551234", true}, {"", false}, {"555\x01" "1", false}, {"55\x7f", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        S = Session{};
        putbook();
        AddressBook* b = FE_addressBook();
        snprintf(b->dial[1], sizeof b->dial[1], "%s", c.number);
        snprintf(b->name[1], sizeof b->name[1], "AUNT");
        FE_saveAddressBook();
        FE_enterScreen("SC74");
        send(FEMSG_BUTTON_SELECTED, "ATT2");
        ticks(2);
        if (c.dials) {
            EXPECT_EQ(S.dialled, std::vector<std::string>{c.number});
            EXPECT_STREQ(SC74_view()->message, "Dialling AUNT (5551234)");
            EXPECT_EQ(message(), LINKSTR_CONNECTED);
            EXPECT_EQ(FE_getScreen()->highlight, id("ATT5"));
            EXPECT_TRUE(FE_isControllerEnabled(FE_MODEMLINKEDSLOT));
            EXPECT_FALSE(FE_isControllerEnabled(FE_MODEMIDLESLOT));
        } else {
            EXPECT_TRUE(S.dialled.empty());
            EXPECT_EQ(S.connects, 0);
            EXPECT_FALSE(shown());
        }
        FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
    }
}

TEST_F(LinkScreens, WithoutAModemTheScreenSays383AndLeavesOnlyBack)
{
    S.startResult = COMM_NO_MODEM;
    FE_enterScreen("SC74");
    EXPECT_EQ(S.started, std::vector<int>{COMM_START_MODEM});
    EXPECT_EQ(message(), LINKSTR_NOMODEM);
    EXPECT_TRUE(shown());
    EXPECT_EQ(SC74_view()->noModem, 1u);
    EXPECT_EQ(obj("BT00")->f.down, id("BC01"));
    EXPECT_EQ(obj("BC01")->f.up, id("BT00"));
    EXPECT_EQ(obj("bk01")->f.type, FEOBJ_DISABLED);
    EXPECT_EQ(obj("GO00")->f.type, FEOBJ_DISABLED);
    // Nor does a dial button or Start do anything.
    send(FEMSG_BUTTON_SELECTED, "ATT1");
    send(FEMSG_START_PUSHED, nullptr);
    EXPECT_EQ(S.connects, 0);
    EXPECT_EQ(message(), LINKSTR_NOMODEM);
}

TEST(LinkFormat, OnlyTwoTextsGoInAndNoOtherDirectiveIsRead)
{
    struct Case {
        const char* format;
        const char* out;
    } cases[] = {
        {"Dialling %s (%s)", "Dialling AUNT (555)"},
        {"%s%s%s", "AUNT555"},
        {"100%% %n %d %s", "100% %n %d AUNT"},
        {"%", "%"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char out[64];
        LINK_format(out, sizeof out, c.format, "AUNT", "555");
        EXPECT_STREQ(out, c.out) << c.format;
    }
    char small[6];
    LINK_format(small, sizeof small, "Dialling %s", "AUNT", "555");
    EXPECT_STREQ(small, "Diall");
}

} // namespace
