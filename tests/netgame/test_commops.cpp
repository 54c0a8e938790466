// The front end's network operations: their settings and checks, the game
// list's merge and names, the name exchange record, the connects' results,
// pending machines that never learn their number, the leave hook on a
// silent peer, and a host with three guests through the real lobby over
// UDP loopback.
#include "netfixture.h"
#include "netstandin.h"

#include <cstdio>
#include <optional>
#include <string>

#include "cmn/lobby.h"
#include "cmn/memcopy.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "loopback.h"
#include "netgame/commnetw.h"
#include "netgame/commops.h"
#include "platform/registry.h"
#include "system/regopts.h"
#include "testutil.h"
#include "win/ipx.h"
#include "win/keys.h"
#include "win/threads.h"

namespace {

using namespace nettest;

// ---- One session, ticks stepped by its own waits ----

CommSession* g_one;
std::vector<uint32_t> g_sendticks;      // when each captured packet left

// One tick: the library tick and the session's tick client.
void onestep()
{
    advanceticks();
    COMM_tick(g_one);
}

struct OpsTest : ::testing::Test {
    CommLinks savedlinks = commlinks;
    std::vector<Bytes> captured;

    void SetUp() override
    {
        abortreset();
        if (!memclasses[0].load())
            initmemdefault();
        ASSERT_TRUE(ARENA_reserve(1 << 22));
        commlinks = CommLinks{};
        commloghook = logline;
        g_log.clear();
        COMM_setwaitstep(onestep);
        g_one = COMM_newsession();
        COMM_use(g_one);
        ASSERT_EQ(COMM_command(COMM_INIT, nullptr, 0), 1);
        netstandin::g_capture = &captured;
    }
    void TearDown() override
    {
        netstandin::g_capture = nullptr;
        CommNet* n = commnet();
        n->games = nullptr;         // the tests' own pool
        COMM_command(COMM_SHUTDOWN, nullptr, 0);
        COMM_use(nullptr);
        COMM_deletesession(g_one);
        COMM_setwaitstep(nullptr);
        commloghook = nullptr;
        commlinks = savedlinks;
        for (uint8_t k : {1, 0x38, 0x44})
            keydowntable[k] = 0;
        ARENA_reserve(0);
        abortreset();
    }

    // A game list of the test's own (the program's comes from the arena).
    CommGame pool[COMM_GAMELIST] = {};
    CommNet* withgames()
    {
        CommNet* n = commnet();
        n->games = pool;
        for (CommGame& g : pool)
            qbottom(&n->freegames, &g);
        return n;
    }
};

NETADDR addressof(int n)
{
    NETADDR a{};
    const uint8_t ip[4] = {127, 0, 0, (uint8_t)n};
    ipxaddrfromip(&a, ip, (uint16_t)(5000 + n));
    return a;
}

LobbyGameInfo gamenamed(const char* name, uint32_t max = 4)
{
    LobbyGameInfo g{};
    snprintf(g.name, sizeof g.name, "%s", name);
    g.maxplayers = max;
    return g;
}

std::vector<std::string> tablenames(int* count = nullptr)
{
    CommGameEntry t[COMM_LISTED] = {};
    const int n = COMM_gametable(t);
    if (count)
        *count = n;
    std::vector<std::string> out;
    for (int i = 0; i < std::min(n, COMM_LISTED); i++) {
        EXPECT_EQ(t[i].index, i);
        out.emplace_back(t[i].name);
    }
    return out;
}

// One listing: the games reported (address number, name), then the merge.
void listing(CommNet* n, std::vector<std::pair<int, const char*>> games)
{
    for (auto [at, name] : games) {
        const LobbyGameInfo g = gamenamed(name);
        const NETADDR a = addressof(at);
        COMMNETW_reportgame(n, &g, 2, &a);
    }
    COMMNETW_mergegames(n);
}

TEST_F(OpsTest, EqualGameNamesGetADigitAndVanishedGamesDropOutInOrder)
{
    CommNet* n = withgames();
    listing(n, {{1, "Game"}, {2, "Game"}, {3, "Other"}, {4, "Game"}});
    EXPECT_EQ(tablenames(), (std::vector<std::string>{"Game", "Game1", "Other", "Game2"}));
    // Game 2 is gone; 5 is new and goes last; the others keep their order.
    listing(n, {{5, "Fifth"}, {4, "Game"}, {3, "Other"}, {1, "Game"}});
    EXPECT_EQ(tablenames(), (std::vector<std::string>{"Game", "Other", "Game1", "Fifth"}));
    // A full name takes the digit in its last place; a fifth game is
    // counted but not shown.
    const std::string full(31, 'x');
    listing(n, {{1, full.c_str()}, {3, full.c_str()}, {4, "a"}, {5, "b"}, {6, "c"}});
    int count = 0;
    const std::vector<std::string> names = tablenames(&count);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(names[0], full);
    EXPECT_EQ(names[1], std::string(30, 'x') + "1");
}

// A full list listed again stays whole: games listed already take the
// news in their place.
TEST_F(OpsTest, ThirtyTwoGamesListedTwiceStayListed)
{
    CommNet* n = withgames();
    std::vector<std::string> names(COMM_GAMELIST);
    std::vector<std::pair<int, const char*>> all;
    for (int i = 0; i < COMM_GAMELIST; i++) {
        names[i] = "Game " + std::to_string(i);
        all.emplace_back(i + 1, names[i].c_str());
    }
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        listing(n, all);
        int count = 0;
        EXPECT_EQ(tablenames(&count), (std::vector<std::string>{"Game 0", "Game 1", "Game 2", "Game 3"}));
        EXPECT_EQ(count, COMM_GAMELIST);
    }
    // One renamed in its place; one gone.
    names[1] = "Renamed";
    all[1].second = names[1].c_str();
    all.erase(all.begin());
    listing(n, all);
    int count = 0;
    EXPECT_EQ(tablenames(&count), (std::vector<std::string>{"Renamed", "Game 2", "Game 3", "Game 4"}));
    EXPECT_EQ(count, COMM_GAMELIST - 1);
}

TEST_F(OpsTest, ForgedListedGamesAreDroppedAndCounted)
{
    CommNet* n = withgames();
    struct Case {
        const char* what;
        int address;        // 0: no address
        int32_t players;
        uint32_t max;
    } cases[] = {
        {"no address", 0, 2, 4},       {"no players", 1, 0, 4},          {"players past 33", 1, 34, 4},
        {"a maximum past 32", 1, 2, 33}, {"a negative count", 1, -5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t before = n->counts.forgedgames;
        const LobbyGameInfo g = gamenamed("Forged", c.max);
        const NETADDR a = c.address ? addressof(c.address) : NETADDR{};
        COMMNETW_reportgame(n, &g, c.players, &a);
        EXPECT_EQ(n->counts.forgedgames, before + 1);
        EXPECT_EQ(qlength(&n->newgames), 0);
    }
    // An unterminated name is cut at 31; the same address twice in one
    // listing counts once; a game without a name (the one hosted at link
    // start) is left out.
    LobbyGameInfo g{};
    memset(g.name, 'N', sizeof g.name);
    const NETADDR a = addressof(1);
    COMMNETW_reportgame(n, &g, 2, &a);
    COMMNETW_reportgame(n, &g, 2, &a);
    const LobbyGameInfo unnamed = gamenamed("");
    const NETADDR b = addressof(2);
    COMMNETW_reportgame(n, &unnamed, 2, &b);
    COMMNETW_mergegames(n);
    EXPECT_EQ(tablenames(), (std::vector<std::string>{std::string(31, 'N')}));
}

TEST_F(OpsTest, AJoinWithABadIndexOrAnEmptyListGivesZero)
{
    CommNet* n = withgames();
    n->running = 1;         // a service, as far as the join can tell
    EXPECT_EQ(COMM_joinlobbygame(0), 0) << "an empty list";
    listing(n, {{1, "Game"}, {2, "Other"}});
    for (int bad : {-1, 2, 3, 4, 99}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(COMM_joinlobbygame(bad), 0);
    }
    n->running = 0;
    EXPECT_EQ(COMM_joinlobbygame(0), 0) << "no service";
    EXPECT_EQ(COMM_listgames(nullptr), 0) << "no service";
}

// A name record as the host sends it.
Bytes namerecord(uint32_t mark, uint32_t count, int fill = 0)
{
    Bytes b(sizeof(CommNameRecord), (uint8_t)fill);
    putle(b.data(), mark, 4);
    putle(b.data() + 4, count, 4);
    return b;
}

TEST_F(OpsTest, TheNameRecordIsTakenOnlyWholeAndMarked)
{
    struct Case {
        const char* what;
        Bytes block;
        int taken, count;
    } cases[] = {
        {"two names", namerecord(COMM_NAMEMARK, 2), 1, 2},
        {"a count past four", namerecord(COMM_NAMEMARK, 9), 1, 4},
        {"a negative count", namerecord(COMM_NAMEMARK, 0xFFFFFFFF), 1, 0},
        {"another mark", namerecord(0x656D616E, 2), 0, -1},
        {"one byte short", [] {
             Bytes b = namerecord(COMM_NAMEMARK, 2);
             b.pop_back();
             return b;
         }(), 0, -1},
        {"one byte long", [] {
             Bytes b = namerecord(COMM_NAMEMARK, 2);
             b.push_back(0);
             return b;
         }(), 0, -1},
        {"unterminated names", namerecord(COMM_NAMEMARK, 4, 'z'), 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommNameEntry table[4];
        memset(table, 0x77, sizeof table);
        int count = -1;
        const uint32_t forged = commnet()->counts.forgednames;
        EXPECT_EQ(COMM_takenames(c.block.data(), (int32_t)c.block.size(), table, &count), c.taken);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(commnet()->counts.forgednames, forged + (c.taken ? 0 : 1));
        for (int i = 0; i < std::max(c.count, 0); i++) {
            EXPECT_EQ(table[i].index, i);
            EXPECT_LE(strlen(table[i].name), 50u);
            EXPECT_LE(strlen(table[i].id), 18u);
        }
        if (!c.taken) {
            EXPECT_EQ(table[0].index, 0x77777777) << "the table is left alone";
        }
    }
}

TEST_F(OpsTest, SettingsKeepTheirBounds)
{
    COMM_setport(2);
    COMM_setport(4);
    COMM_setport(-1);
    EXPECT_EQ(g_one->serialport, 2) << "ports past 0..3 are ignored";
    COMM_setdialstring("555 0123");
    COMM_setdialstring("555\r+++ATH");
    EXPECT_STREQ(g_one->dialstring, "555 0123") << "a control character refuses the number";
    COMM_setgamename(std::string(40, 'g').c_str());
    EXPECT_EQ(std::string(commnet()->settings.name), std::string(31, 'g'));
    COMM_setplayername(std::string(60, 'p').c_str());
    EXPECT_EQ(std::string(commnet()->lobbyname), std::string(50, 'p'));
    // The id is the tick count, in four digits or more as the process ages.
    const std::string id = commnet()->lobbyid;
    EXPECT_GE(id.size(), 4u);
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
    // The lobby game's defaults, and the local player's.
    CommSession* fresh = COMM_newsession();
    const LobbyGameInfo& g = commnetof(fresh)->settings;
    EXPECT_GT(strlen(g.name), 0u);
    EXPECT_EQ(g.words[0], 6);
    EXPECT_EQ(g.words[1], 250);
    EXPECT_EQ(g.longs[0], 0x565A5220u);
    EXPECT_EQ(g.longs[1], 0x4F555453u);
    EXPECT_EQ(g.maxplayers, 4u);
    EXPECT_STREQ(commnetof(fresh)->name, "DEFAULT_NAME");
    EXPECT_STREQ(commnetof(fresh)->id, "YKX_BC");
    COMM_deletesession(fresh);
}

TEST_F(OpsTest, TheLobbyPasswordIsASettingOfEightCharacters)
{
    testutil::TempDir dir;
    testutil::ScopedEnv store("KESTO_REGISTRY", (dir / "registry.txt").c_str());
    EXPECT_STREQ(COMM_lobbypassword(), "RARUVORO") << "the default";
    ASSERT_TRUE(plat::reg_createkey(SETUP_REGKEY));
    COMM_setlobbypassword("longerthaneight");
    EXPECT_STREQ(COMM_lobbypassword(), "longerth");
    std::string stored;
    ASSERT_TRUE(plat::reg_getstring(SETUP_REGKEY, "LobbyPassword", stored));
    EXPECT_EQ(stored, "longerth");
    COMM_setlobbypassword("");
    EXPECT_STREQ(COMM_lobbypassword(), "RARUVORO");
    for (const std::string& line : g_log)
        EXPECT_EQ(line.find("longerth"), std::string::npos) << "never in the log";
}

// Starting each kind of link: what it prepares and its result.
TEST_F(OpsTest, StartingALinkPreparesItsKind)
{
    // Modem lines: none gives 3; of five, four go into the table and the
    // first is chosen.
    EXPECT_EQ(COMM_startlink(COMM_START_MODEM), COMM_NO_MODEM);
    EXPECT_EQ(COMM_command(COMM_GETLINK, nullptr, 0), COMM_LINK_MODEM);
    commlinks.modemlinename = [](int line) -> const char* {
        static const char* names[] = {"Line A", "Line B", "Line C", "Line D", "Line E"};
        return line >= 0 && line < 5 ? names[line] : nullptr;
    };
    EXPECT_EQ(COMM_startlink(COMM_START_MODEM), COMM_LINK_READY);
    ASSERT_EQ(COMM_modemlinecount(), COMM_MODEMLINES);
    EXPECT_STREQ(COMM_modemlines()[3].name, "Line D");
    EXPECT_EQ(COMM_modemlines()[3].index, 3);
    COMM_selectline(2);
    EXPECT_EQ(g_one->modemline, 2);
    COMM_selectline(7);
    EXPECT_EQ(g_one->modemline, 2) << "no such line";
    // The cable; a kind outside the three prepares nothing.
    EXPECT_EQ(COMM_startlink(COMM_START_SERIAL), COMM_LINK_READY);
    EXPECT_EQ(COMM_command(COMM_GETLINK, nullptr, 0), COMM_LINK_SERIAL);
    EXPECT_EQ(COMM_startlink(3), COMM_LINK_READY);
    EXPECT_EQ(COMM_command(COMM_GETLINK, nullptr, 0), COMM_LINK_SERIAL);
    // The network without a service.
    EXPECT_EQ(COMM_startlink(COMM_START_NETWORK), COMM_NO_SERVICE);
    EXPECT_EQ(COMM_command(COMM_GETLINK, nullptr, 0), COMM_LINK_NETWORK);
    // Every start installs the leave hook and starts play with lockstep off.
    EXPECT_EQ(g_one->leavehook.load(), &COMM_leavehook);
    EXPECT_EQ(g_one->lockstep.load(), 0);
}

// ---- Connects ----

TestLink* g_cable;

int32_t lonecable(PKTCONN* conn, int32_t payload, int32_t windowbits)
{
    testlink_attach(conn, testlink_end(g_cable, 0));
    return openlinkconnection(conn, testlink_ops(g_cable), LINK_SERIAL, payload, windowbits);
}

// Escape held while a cable or modem connect waits for a peer that never
// comes: 6, once; the link is closed and the connect forgotten.
TEST_F(OpsTest, EscapeDuringAConnectGivesSix)
{
    g_cable = testlink_create(false);
    commlinks.openserial = lonecable;
    commlinks.openmodem = lonecable;
    struct Case {
        const char* what;
        int kind;
        int (*connect)();
    } cases[] = {{"cable", COMM_LINK_SERIAL, COMM_connecthost},
                 {"dial", COMM_LINK_MODEM, COMM_connectdial},
                 {"answer", COMM_LINK_MODEM, COMM_connectanswer}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        COMM_command(COMM_SETLINK, nullptr, c.kind);
        keydowntable[1] = 1;
        EXPECT_EQ(c.connect(), COMM_CONNECT_CANCELLED);
        keydowntable[1] = 0;
        EXPECT_EQ(COMM_iscancelled(), 0) << "the flag is cleared";
        EXPECT_EQ(COMM_command(COMM_LINKED, nullptr, 0), 0);
        EXPECT_EQ(COMM_machinecount(), 0);
    }
    testlink_destroy(g_cable);
}

// A guest whose host never tells it its number: control 1 every 20 ticks,
// given up at tick 500; the record goes to the closed machines.
TEST_F(OpsTest, APendingMachineThatNeverConfirmsIsDroppedAtTick500)
{
    COMM_command(COMM_SETLINK, nullptr, COMM_LINK_NETWORK);
    g_one->hostrole = 0;
    commlinks.opennet = [](PKTCONN* conn, int32_t, int32_t) -> int32_t {
        conn->layer = &netstandin::standinlayer;
        return 1;
    };
    g_one->packetsize = COMM_NETPACKET;
    g_one->payloadsize = COMM_NETPAYLOAD;
    NetPlayerEntry host{};
    snprintf(host.name, sizeof host.name, "host");
    ASSERT_EQ(COMM_addpending(&host), 1);
    EXPECT_EQ(COMM_playerwaiting(), 1);
    static uint32_t start;
    start = getticks();
    g_sendticks.clear();
    COMM_setwaitstep([] {
        const size_t before = netstandin::g_capture->size();
        onestep();
        for (size_t i = before; i < netstandin::g_capture->size(); i++)
            g_sendticks.push_back(getticks() - start);
    });
    EXPECT_EQ(COMM_connectpending(), 0);
    const uint32_t gaveup = getticks() - start;
    EXPECT_EQ(gaveup, 500u);
    EXPECT_EQ(COMM_playerwaiting(), 0);
    ASSERT_EQ(captured.size(), 25u) << "at 0, 20, ... 480";
    for (size_t i = 0; i < captured.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(packetkind(captured[i].data()), KIND_CONTROL);
        EXPECT_EQ(captured[i][4], CTL_NUMBER);
        EXPECT_EQ(g_sendticks[i], g_sendticks[0] + 20 * i);
    }
    EXPECT_LE(g_sendticks[0], 1u);
    COMM_setwaitstep(onestep);
    EXPECT_EQ(COMM_command(COMM_LINKED, nullptr, 0), 0);
    {
        CommLock l(g_one);
        EXPECT_EQ(qlength(&g_one->closed), 1);
        EXPECT_EQ(qlength(&g_one->connected), 0);
    }
    COMM_command(COMM_CLOSE, nullptr, 0);
}

// Waiting for a message ends when one comes (terminated) and when the link
// is gone or aborted.
TEST_F(OpsTest, WaitingForAMessageEndsWhenTheLinkGoes)
{
    char text[16];
    memset(text, 'x', sizeof text);
    EXPECT_EQ(COMM_waitmessage(text, sizeof text), 0) << "not linked";
    EXPECT_EQ(text[0], 0);
    netstandin::link(g_one, COMM_LINK_NETWORK, 1, 0x1, 0);
    Bytes p(COMM_NETPACKET, 0);
    p[0] = packethead(POS_WHOLE, KIND_MESSAGE, 0);
    putle(p.data() + 2, 6, 2);
    memcpy(p.data() + 4, "hello!", 6);          // no terminator of its own
    commreceive(&netstandin::machine(g_one, 0)->conn, p.data(), COMM_NETPACKET);
    EXPECT_EQ(COMM_waitmessage(text, sizeof text), 1);
    EXPECT_STREQ(text, "hello!");
    g_one->errors = COMM_ERR_LOST;
    EXPECT_EQ(COMM_waitmessage(text, sizeof text), 0) << "lost";
    g_one->errors = 0;
    g_one->abortrequested = 1;
    EXPECT_EQ(COMM_waitmessage(text, sizeof text), 0) << "aborted";
    g_one->abortrequested = 0;
    COMM_command(COMM_CLOSE, nullptr, 0);
}

// ---- The leave hook, two sessions over the in-memory datagram link ----

struct LeaveTest : SessionFixture {};

int32_t netend(PKTCONN* conn, int32_t payload, int32_t windowbits)
{
    testlink_attach(conn, testlink_end(g_link, t_side));
    return openlinkconnection(conn, &g_ops, LINK_NETWORK, payload, windowbits);
}

std::atomic<int> g_left{0}, g_leftmachine{-1};

int countleave(int machine)
{
    g_left++;
    g_leftmachine = machine;
    return 1;
}

// A guest whose datagrams stop reaching the host: past the connection's
// time-out the host's hook is called once with the guest's number; with no
// hook set nothing is called.
TEST_F(LeaveTest, TheLeaveHookFiresOnceWhenAPeerGoesSilent)
{
    for (bool set : {true, false}) {
        SCOPED_TRACE(set ? "a hook" : "no hook");
        {
            std::lock_guard<std::mutex> l(g_steplock);
            testlink_destroy(g_link);
            g_link = testlink_create(true);
            g_ops = *testlink_ops(g_link);
        }
        commlinks.startservice = [] { return 1; };
        commlinks.opennet = netend;
        g_left = 0;
        g_leftmachine = -1;
        int connected[2] = {};
        both([&](int side) {
            COMM_command(COMM_SETLINK, nullptr, COMM_LINK_NETWORK);
            s[side]->hostrole = side == 0;
            COMM_setleavehook(side == 0 && set ? countleave : nullptr);
            ASSERT_EQ(COMM_command(COMM_OPEN, nullptr, 0), 1);
            NetPlayerEntry other{};
            ASSERT_EQ(COMM_addpending(&other), 1);
            connected[side] = COMM_connectpending();
        });
        ASSERT_EQ(connected[0] & connected[1], 1);
        TestLinkFaults silent;
        silent.drop = 100;
        // The ticks by hand from here: a starved test thread must not see
        // the loss late while the ticker goes on.
        stopticker();
        testlink_faults(testlink_end(g_link, 1), silent);
        const uint32_t quiet = getticks();
        for (int guard = 0; s[0]->connectedmask.load() && guard < 60000; guard++)
            step();
        // The time-out counts from the last datagram heard, a tick or two
        // before the guest fell silent.
        const uint32_t after = getticks() - quiet;
        EXPECT_GE(after, 990u) << "not before the time-out";
        EXPECT_LE(after, 1100u);
        for (int i = 0; i < 300; i++)
            step();
        startticker();
        EXPECT_EQ(g_left.load(), set ? 1 : 0);
        if (set) {
            EXPECT_EQ(g_leftmachine.load(), 1);
            EXPECT_EQ(on(0, COMM_ERRORS), (int)COMM_ERR_LOST);
        }
        both([](int) {
            COMM_setleavehook(nullptr);
            COMM_command(COMM_CLOSE, nullptr, 0);
        });
    }
}

// ---- A host and three guests through the real lobby, UDP on loopback ----

// Four sessions in one process, each on its own loopback address, on the
// stepped clock: a tick (the library tick, every connection's processing,
// the session's tick client and the lobby's pulse) moves once the host's
// thread and the guests' (the test's own) both came to a wait, so a thread
// starved on a busy machine never finds its peers timed out.  Each tick
// also gives the sockets' receive threads a real millisecond, so
// datagrams on loopback arrive while the ticks go on.
void pulse()
{
    LOBBY_pulse();
    threadsleep(1);
}

// The lobby's own waits on the test's thread (a listing, a request) run
// the system tasks instead of the session's waits: each pass is a wait on
// the clock too.
int lobbywait(int32_t, int32_t)
{
    waitstep();
    return 0;
}

struct LobbyOpsTest : ::testing::Test {
    CommSession* s[4] = {};
    CommLinks savedlinks = commlinks;
    std::thread timer;
    testutil::TempDir dir;

    void SetUp() override
    {
        abortreset();
        if (!memclasses[0].load())
            initmemdefault();
        ASSERT_TRUE(ARENA_reserve(1 << 23));
        setenv("KESTO_REGISTRY", (dir / "registry.txt").c_str(), 1);
        setenv("KESTO_IPX_BROADCAST", (loopbackmachine(1) + "-4").c_str(), 1);
        setenv("KESTO_IPX_ADDR", loopbackmachine(1).c_str(), 1);
        ASSERT_NE(ipxregister(), nullptr);
        commlinks = CommLinks{};
        COMMNETW_bind();
        commloghook = logline;
        g_steptoo = pulse;
        COMM_setwaitstep(waitstep);
        for (int i = 0; i < 4; i++) {
            s[i] = COMM_newsession();
            as(i);
            ASSERT_EQ(COMM_command(COMM_INIT, nullptr, 0), 1);
        }
        addsystemtask(lobbywait, 0, 0);
        timer = startclock();
    }
    void TearDown() override
    {
        for (int i = 3; i >= 0; i--) {
            as(i);
            COMM_command(COMM_SHUTDOWN, nullptr, 0);
            COMM_use(nullptr);
            COMM_deletesession(s[i]);
        }
        stopclock(timer);
        removesystemtask(lobbywait);
        COMM_setwaitstep(nullptr);
        g_steptoo = nullptr;
        commloghook = nullptr;
        commlinks = savedlinks;
        unsetenv("KESTO_REGISTRY");
        ARENA_reserve(0);
        abortreset();
    }
    // The calling thread acts as machine i (its session and its address).
    void as(int i)
    {
        COMM_use(s[i]);
        setenv("KESTO_IPX_ADDR", loopbackmachine(i + 1).c_str(), 1);
    }
};

std::vector<std::string> names(const CommNameEntry* table, int count)
{
    std::vector<std::string> out;
    for (int i = 0; i < count; i++) {
        EXPECT_EQ(table[i].index, i);
        out.emplace_back(table[i].name);
    }
    return out;
}

// "Ann" hosts "Game"; "ann", "ann" and "Bob" list it, join it and learn
// every name; the host closes the game.
TEST_F(LobbyOpsTest, AHostAndThreeGuestsListJoinAndExchangeNames)
{
    const char* player[4] = {"Ann", "ann", "ann", "Bob"};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        as(i);
        COMM_setplayername(player[i]);
        ASSERT_EQ(COMM_startlink(COMM_START_NETWORK), COMM_LINK_READY);
    }
    as(0);
    COMM_setgamename("Game");
    ASSERT_NE(COMM_hostlobbygame(), 0);
    // The host's screen asks for names every frame while guests join.
    CommNameEntry hosttable[4] = {};
    int hostcount = 0;
    std::atomic<int> stop{0};
    clocksides(3);
    std::thread host([&] {
        ClockSide side(0);
        COMM_use(s[0]);
        for (int guard = 0; hostcount < 4 && !stop.load() && guard < 30000; guard++) {
            COMM_exchangenames(hosttable, &hostcount);
            waitstep();
        }
        COMM_use(nullptr);
    });
    std::optional<ClockSide> guests(1);
    for (int g = 1; g < 4; g++) {
        SCOPED_TRACE(g);
        as(g);
        CommGameEntry table[COMM_LISTED] = {};
        int listed = 0;
        for (int tries = 0; tries < 5 && listed < 1; tries++)
            listed = COMM_listgames(table);
        EXPECT_EQ(listed, 1) << "the games hosted at link start have no name";
        EXPECT_STREQ(table[0].name, "Game");
        EXPECT_EQ(COMM_joinlobbygame(0), 1);
        EXPECT_EQ(COMM_machine(), g);
        EXPECT_EQ(COMM_isnetgame(), 1);
    }
    guests.reset();
    stop = 1;
    host.join();
    const std::vector<std::string> want{"Ann", "ann 1", "ann 2", "Bob"};
    EXPECT_EQ(names(hosttable, hostcount), want);
    for (int g = 1; g < 4; g++) {
        SCOPED_TRACE(g);
        as(g);
        CommNameEntry table[4] = {};
        int count = 0;
        for (int guard = 0; count < 4 && guard < 5000; guard++)
            if (!COMM_exchangenames(table, &count))
                waitstep();
        EXPECT_EQ(names(table, count), want);
    }
    as(0);
    EXPECT_EQ(COMM_closegame(), 1);
    EXPECT_EQ(COMM_isnetgame(), 1);
    for (int g = 1; g < 4; g++) {
        as(g);
        EXPECT_EQ(COMM_closegame(), 0) << "only the host closes";
    }
    COMM_use(nullptr);
}

// "Ann" hosts, her screen exchanging names every frame; "Bob" joins with
// his game thread held (a busy machine: the ticks and the links go on)
// once his connect to her started.  Held past the connect's 500 ticks he
// is back on the list, unlinked, and she hosts alone again; held 200 ticks
// he joins, and the pair meet at a sync point (no lost bit or old count
// left on her from the first guest).
TEST_F(LobbyOpsTest, AGuestHeldDuringItsJoinJoinsOrIsBackOnTheListAndTheHostAlone)
{
    for (int i = 0; i < 2; i++) {
        as(i);
        COMM_setplayername(i ? "Bob" : "Ann");
        ASSERT_EQ(COMM_startlink(COMM_START_NETWORK), COMM_LINK_READY);
    }
    as(0);
    COMM_setgamename("Game");
    ASSERT_NE(COMM_hostlobbygame(), 0);
    std::atomic<int> hostcount{0}, hostmost{0}, stop{0};
    // The hook stands before the host's thread starts and until it has
    // ended: every step of that thread reads it.
    static std::atomic<uint32_t> holdticks{0};
    g_hold = [this](int side) {
        if (side != 1 || !holdticks.load() || !s[1]->connecting.load())
            return;
        holdside(side, holdticks.exchange(0));
    };
    clocksides(3);
    std::thread host([&] {
        ClockSide side(0);
        COMM_use(s[0]);
        CommNameEntry table[4] = {};
        for (int guard = 0; !stop.load() && guard < 60000; guard++) {
            int count = 0;
            if (COMM_exchangenames(table, &count)) {
                hostcount = count;
                hostmost = std::max(hostmost.load(), count);
            }
            waitstep();
        }
        COMM_use(nullptr);
    });
    {
        ClockSide guest(1);
        as(1);
        for (uint32_t held : {600u, 200u}) {
            SCOPED_TRACE(held);
            CommGameEntry table[COMM_LISTED] = {};
            int listed = 0;
            for (int tries = 0; tries < 5 && listed < 1; tries++)
                listed = COMM_listgames(table);
            ASSERT_EQ(listed, 1);
            hostmost = 0;
            holdticks = held;
            const int joined = COMM_joinlobbygame(0);
            EXPECT_EQ(holdticks.load(), 0u) << "held in the connect";
            // She saw him connect either way; lost again, she hosts alone.
            const int want = held < 500 ? 2 : 1;
            for (int guard = 0; (hostcount.load() != want || hostmost.load() != 2) && guard < 5000; guard++)
                waitstep();
            EXPECT_EQ(hostmost.load(), 2);
            EXPECT_EQ(hostcount.load(), want);
            if (held < 500) {
                EXPECT_EQ(joined, 1);
                EXPECT_EQ(COMM_isnetgame(), 1);
                EXPECT_EQ(COMM_machine(), 1);
            } else {
                EXPECT_EQ(joined, 0) << "no link: no answer";
                EXPECT_EQ(COMM_isnetgame(), 0);
                EXPECT_EQ(COMM_machine(), 0);
                EXPECT_EQ(s[0]->linked.load(), 0) << "the host alone";
                EXPECT_TRUE(logcount("COMM_joinlobbygame - NO CONNECTION TO THE HOST\n"));
            }
        }
    }
    stop = 1;
    host.join();
    g_hold = nullptr;
    ASSERT_EQ(s[0]->errors.load(), 0u) << "a sync point would fail at once";
    ASSERT_EQ(s[1]->errors.load(), 0u);
    int met[2] = {};
    std::thread t[2];
    clocksides(3);
    for (int i = 0; i < 2; i++)
        t[i] = std::thread([&, i] {
            ClockSide side(i);
            COMM_use(s[i]);
            met[i] = COMM_command(COMM_SYNC, nullptr, 0);
            COMM_use(nullptr);
        });
    for (auto& x : t)
        x.join();
    EXPECT_EQ(met[0], 1);
    EXPECT_EQ(met[1], 1);
}

} // namespace
