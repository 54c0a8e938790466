// The custom team exchange on the sample database, one machine of a linked
// game at a time over a recorded link: transfers in chunks with their
// synchronisation points and check, the offers gathered by the host and
// taken by a guest (with the peer's data made safe), the teams stored under
// this machine's ids, and a damaged transfer that stores nothing.
#include <memory>

#include "Frontend/feexch.h"
#include "Frontend/fecustom.h"
#include "Frontend/feaddr.h"
#include "Frontend/fesettings.h"
#include "Frontend/screens/teamchoice.h"
#include "database/fcdb.h"
#include "database/loadsave.h"
#include "Frontend/fehooks.h"
#include "Frontend/femain.h"
#include "Frontend/fescreen.h"
#include "linkfake.h"
#include "linkpair.h"
#include "samplescreens.h"

using namespace fetest;
using linkfake::s;

namespace {

struct Exchange : SampleScreens {
    void SetUp() override
    {
        SampleScreens::SetUp();
        FE_loadDatabase(1);
        plat::msgbox_reset();
        plat::msgbox_quiet(true);
        FE_resetExchange();
        linkfake::install();
    }
    void TearDown() override
    {
        linkfake::uninstall();
        FE_resetExchange();
        plat::msgbox_quiet(false);
        FE_unloadDatabase();
        SampleScreens::TearDown();
    }
    static std::string teamname(int id)
    {
        TeamView t;
        FCDB_getTeam(&t, id);
        return t.name;
    }
    static LobbyTeamOffer offer(uint16_t owner, uint16_t badge, uint16_t base, const char* name)
    {
        LobbyTeamOffer o{};
        o.owner[0] = (uint8_t)owner;
        o.badge[0] = (uint8_t)badge, o.badge[1] = (uint8_t)(badge >> 8);
        o.base[0] = (uint8_t)base;
        snprintf(o.name, sizeof o.name, "%s", name);
        return o;
    }
};

TEST_F(Exchange, TransfersGoInChunksOf128WithASynchronisationPointEach)
{
    struct Case {
        int size;
        std::vector<size_t> chunks;
    } cases[] = {
        {1928, {}},
        {3856, {}},
        {14, {14}},
    };
    for (int i = 0; i < 15; i++)
        cases[0].chunks.push_back(128);
    cases[0].chunks.push_back(8);
    for (int i = 0; i < 30; i++)
        cases[1].chunks.push_back(128);
    cases[1].chunks.push_back(16);
    for (const Case& c : cases) {
        linkfake::install();
        std::vector<uint8_t> data((size_t)c.size);
        for (size_t i = 0; i < data.size(); i++)
            data[i] = (uint8_t)(i * 7);
        EXPECT_EQ(FE_sendWithProgress(data.data(), c.size, FE_STR_SENDING), 1);
        ASSERT_EQ(s.sent.size(), c.chunks.size() + 1) << c.size;
        EXPECT_EQ(s.sent[0].size(), 4u) << "the check goes first";
        EXPECT_EQ(s.sent[0][0] | s.sent[0][1] << 8, FE_tableCheck(data.data(), data.size()));
        for (size_t k = 0; k < c.chunks.size(); k++)
            EXPECT_EQ(s.sent[k + 1].size(), c.chunks[k]) << c.size << " chunk " << k;
        EXPECT_EQ(s.syncs, (int)c.chunks.size());
        EXPECT_EQ(FE_transferChunks(c.size), (int)c.chunks.size());

        // The same bytes received, with their check and with another.
        for (int damaged = 0; damaged < 2; damaged++) {
            linkfake::install();
            linkfake::queuetransfer(data.data(), data.size(), FE_tableCheck(data.data(), data.size()) ^ damaged);
            std::vector<uint8_t> got((size_t)c.size);
            EXPECT_EQ(FE_receiveWithProgress(got.data(), c.size, FE_STR_RECEIVING), !damaged) << c.size;
            EXPECT_EQ(got, data);
            EXPECT_EQ(s.syncs, (int)c.chunks.size());
        }
    }
    // Taking part without data: the synchronisation points alone.
    linkfake::install();
    EXPECT_EQ(FE_sendWithProgress(nullptr, 1928, FE_STR_WAITING), 1);
    EXPECT_TRUE(s.sent.empty());
    EXPECT_EQ(s.syncs, 16);
}

TEST_F(Exchange, ALostSessionEndsATransferAndItsDataFailsTheCheck)
{
    std::vector<uint8_t> data(1928, 5);
    linkfake::queuetransfer(data.data(), 640, FE_tableCheck(data.data(), data.size()));
    std::vector<uint8_t> got(1928);
    EXPECT_EQ(FE_receiveWithProgress(got.data(), 1928, FE_STR_RECEIVING), 0);
    EXPECT_EQ(s.syncs, 5) << "the chunks that came";
    linkfake::install();
    s.linked = 0;
    EXPECT_EQ(FE_sendWithProgress(data.data(), 1928, FE_STR_SENDING), 0);
    EXPECT_EQ(s.syncs, 1);
}

TEST_F(Exchange, TwoDatabaseTeamsTransferNothing)
{
    FE_takeLobbyTable(std::vector<LobbyTeamOffer>{offer(0, 3, 7, "ROVERS"), {}, {}, {}}.data(), 1);
    for (int host = 0; host < 2; host++) {
        linkfake::install();
        s.host = host;
        uint16_t home = 4, away = 9;
        EXPECT_EQ(FE_importCustomTeams(&home, &away), 0);
        EXPECT_EQ(home, 4);
        EXPECT_EQ(away, 9);
        EXPECT_TRUE(s.sent.empty());
        EXPECT_EQ(s.syncs, 2) << "the start and the end";
        EXPECT_EQ(CTRL_inputpause.load(), 0u);
    }
}

TEST_F(Exchange, TheHostGathersTheOffersAndKeepsOnlyTeamsOnOffer)
{
    s.host = 1, s.machines = 4;
    const LobbyTeamOffer none = offer(1, FE_NOOFFER, 0, ""), rovers = offer(2, 3, 7, "ROVERS"),
                         town = offer(3, 70, 9, "TOWN");
    for (const LobbyTeamOffer& o : {none, rovers, town})
        s.inbox.push_back(linkfake::bytes(&o, sizeof o));
    FE_exchangeCustomTeams();
    // The set-up record, the count and the table.
    ASSERT_EQ(s.sent.size(), 3u);
    EXPECT_EQ(s.sent[0].size(), (size_t)FE_SETUPBYTES);
    EXPECT_EQ(s.sent[1], (linkfake::Bytes{2, 0, 0, 0}));
    ASSERT_EQ(s.sent[2].size(), 160u);
    EXPECT_EQ(FE_lobbyTeamCount, 2u);
    EXPECT_STREQ(FE_lobbyTeams[0].name, "ROVERS") << "the machine offering nothing is overwritten";
    EXPECT_STREQ(FE_lobbyTeams[1].name, "TOWN");
    EXPECT_EQ(TEAMCHOICE_lobby.count, 2);
    EXPECT_EQ(TEAMCHOICE_lobby.entries[0].badge, 3);
    EXPECT_EQ(TEAMCHOICE_lobby.entries[1].badge, FE_NOBADGE) << "a badge word past 0..8 is none";
    EXPECT_EQ(TEAMCHOICE_lobby.entries[1].baseTeam, 9);
    EXPECT_EQ(FE_customTeamsTaken, 1u);
}

TEST_F(Exchange, AGuestSendsItsOfferTakesTheHostsSetUpAndHoldsTheReceivedTableSafe)
{
    s.host = 0;
    FE_linkIndex = 1;
    uint8_t setup[FE_SETUPBYTES];
    for (int i = 0; i < FE_SETUPBYTES; i++)
        setup[i] = (uint8_t)(0xA0 + i);
    const uint8_t before = FE_modeSettings(MODESET_FRIENDLY)->bytes[0];
    LobbyTeamOffer table[4];
    memset(table, 'x', sizeof table);   // names without their NUL
    for (LobbyTeamOffer& o : table)
        o.badge[0] = 65534 & 255, o.badge[1] = 65534 >> 8;
    const uint8_t count[4] = {9, 0, 0, 0};
    s.inbox.push_back(linkfake::bytes(setup, sizeof setup));
    s.inbox.push_back(linkfake::bytes(count, 4));
    s.inbox.push_back(linkfake::bytes(table, sizeof table));
    FE_exchangeCustomTeams();
    ASSERT_EQ(s.sent.size(), 1u);
    ASSERT_EQ(s.sent[0].size(), 40u);
    EXPECT_EQ(s.sent[0][0], 1) << "the owner word is the link index";
    EXPECT_EQ(s.sent[0][2] | s.sent[0][3] << 8, FE_NOOFFER) << "no custom team in the database's edits";
    EXPECT_EQ(memcmp(FE_modeSettings(MODESET_FRIENDLY)->bytes, setup, sizeof setup), 0);
    EXPECT_EQ(TEAMCHOICE_lobby.count, 4) << "the count held to 4";
    for (const LobbyTeamEntry& e : TEAMCHOICE_lobby.entries) {
        EXPECT_EQ(strlen(e.name), 31u);
        EXPECT_EQ(e.badge, FE_NOBADGE);
    }
    // Leaving alone puts the guest's own set-up back.
    FE_restoreCustomTeams();
    EXPECT_EQ(FE_modeSettings(MODESET_FRIENDLY)->bytes[0], before);
    EXPECT_EQ(FE_customTeamsTaken, 0u);
}

// The host's custom team chosen at home: every machine stores the host's
// block as team 81, its players under its own ids of team 81.
struct Received : Exchange {
    TeamTransferBlock pair[2];
    void SetUp() override
    {
        Exchange::SetUp();
        makecustomteam(4, "ROVERS", "Striker");
        FE_packTeamBlock(4, 7, &pair[0]);
        memset(&pair[1], 0, sizeof pair[1]);
        FE_takeLobbyTable(std::vector<LobbyTeamOffer>{offer(0, 3, 7, "ROVERS"), {}, {}, {}}.data(), 1);
    }
};

TEST_F(Received, AGuestStoresTheHostsTeamAsItsTeam81)
{
    TeamView own;
    ASSERT_TRUE(FCDB_getTeam(&own, 81));
    linkfake::queuetransfer(pair, sizeof pair, FE_tableCheck(pair, sizeof pair));
    s.inbox.push_back(linkfake::WHOLE);
    uint16_t home = 81, away = 9;
    EXPECT_EQ(FE_importCustomTeams(&home, &away), 1);
    EXPECT_EQ(home, 81);
    EXPECT_EQ(away, 9);
    EXPECT_EQ(teamname(81), "ROVERS");
    TeamView stored;
    ASSERT_TRUE(FCDB_getTeam(&stored, 81));
    EXPECT_EQ(stored.squad[0], own.squad[0]) << "this machine's ids";
    PlayerView first;
    ASSERT_TRUE(FCDB_getPlayer(&first, own.squad[0]));
    EXPECT_STREQ(first.surname, "Striker");
    EXPECT_EQ(TEAMCHOICE_lobby.transferBase[0], 7);
    EXPECT_EQ(s.sent, std::vector<linkfake::Bytes>{linkfake::WHOLE}) << "its verdict to the host";
    EXPECT_EQ(s.endsessions, 0);
    EXPECT_EQ(s.syncs, 2 + FE_transferChunks(sizeof pair));
}

TEST_F(Received, ATeamWhoseCheckDiffersIsNotStoredAndTheLinkedGameEnds)
{
    // The guest took the host's set-up and table when it left its link screen.
    FE_linkIndex = 1;
    const uint8_t own = FE_modeSettings(MODESET_FRIENDLY)->bytes[0];
    uint8_t setup[FE_SETUPBYTES];
    memset(setup, own ^ 0x5A, sizeof setup);
    const uint8_t count[4] = {1, 0, 0, 0};
    const std::vector<LobbyTeamOffer> table{offer(0, 3, 7, "ROVERS"), {}, {}, {}};
    s.inbox.push_back(linkfake::bytes(setup, sizeof setup));
    s.inbox.push_back(linkfake::bytes(count, sizeof count));
    s.inbox.push_back(linkfake::bytes(table.data(), table.size() * sizeof table[0]));
    FE_exchangeCustomTeams();
    ASSERT_NE(FE_modeSettings(MODESET_FRIENDLY)->bytes[0], own);
    s.sent.clear();
    const std::string before = teamname(81);
    linkfake::queuetransfer(pair, sizeof pair, FE_tableCheck(pair, sizeof pair) ^ 1);
    s.inbox.push_back(linkfake::WHOLE);     // a host that would store it
    uint16_t home = 81, away = 9;
    FE_importCustomTeams(&home, &away);
    EXPECT_EQ(teamname(81), before);
    EXPECT_EQ(s.sent, std::vector<linkfake::Bytes>{linkfake::DAMAGED}) << "its verdict to the host";
    EXPECT_EQ(s.endsessions, 1);
    EXPECT_EQ(CTRL_inputpause.load(), 0u);
    // Alone, it plays the database team the host's team is based on, under
    // its own set-up.
    EXPECT_EQ(home, 7);
    EXPECT_EQ(away, 9);
    EXPECT_EQ(FE_modeSettings(MODESET_FRIENDLY)->bytes[0], own);
    EXPECT_EQ(FE_customTeamsTaken, 0u);
}

TEST_F(Received, TheHostSendsBothBlocksUnderTheInputPause)
{
    s.host = 1;
    makecustomteam(81, "HOSTTEAM", "Keeper");
    s.inbox.push_back(linkfake::WHOLE);
    uint16_t home = 81, away = 9;
    EXPECT_EQ(FE_importCustomTeams(&home, &away), 1);
    ASSERT_EQ(s.sent.size(), 1u + FE_transferChunks(sizeof pair) + 1u);
    EXPECT_EQ(s.sent.back(), linkfake::WHOLE) << "the guests' verdicts and its own";
    for (uint32_t paused : s.pausedAt)
        EXPECT_EQ(paused, 1u);
    EXPECT_EQ(CTRL_inputpause.load(), 0u);
    EXPECT_EQ(teamname(81), "HOSTTEAM") << "its own team 81, packed and stored again";
}

TEST_F(Received, AnOwningGuestSendsItsTeamAndTheOthersOnlyKeepStep)
{
    FE_takeLobbyTable(std::vector<LobbyTeamOffer>{offer(2, 3, 7, "ROVERS"), {}, {}, {}}.data(), 1);
    for (uint32_t index : {2u, 1u}) {
        linkfake::install();
        FE_linkIndex = index;
        linkfake::queuetransfer(pair, sizeof pair, FE_tableCheck(pair, sizeof pair));
        s.inbox.push_back(linkfake::WHOLE);
        uint16_t home = 9, away = 81;
        EXPECT_EQ(FE_importCustomTeams(&home, &away), 1);
        EXPECT_EQ(away, 82);
        EXPECT_EQ(s.sent.size(), (index == 2 ? 1u + 16u : 0u) + 1u) << index;
        EXPECT_EQ(s.syncs, 2 + 16 + FE_transferChunks(sizeof pair));
    }
}

TEST_F(Received, ABlockClaimingMoreThan19PlayersStoresNoneBeyondTheSquad)
{
    TeamView t;
    memcpy(&t, pair[0].team, sizeof t);
    t.squadCount = 250;
    memcpy(pair[0].team, &t, sizeof t);
    TeamView own;
    ASSERT_TRUE(FCDB_getTeam(&own, 81));
    const int stored = FE_storeReceivedTeam(&pair[0], 0);
    EXPECT_LE(stored, std::min<int>(own.squadCount, FCDB_SQUADMAX));
    TeamView after;
    ASSERT_TRUE(FCDB_getTeam(&after, 81));
    EXPECT_EQ(after.squadCount, own.squadCount) << "the squad stays this machine's";
    EXPECT_EQ(after.squad[0], own.squad[0]);
}

// What one machine of a pair made of the import.
struct Outcome {
    int ended, shown, syncs, stranded, outofstep, paused;
    char team81[32];
    uint16_t home, away;        // the teams the machine goes on with
};

// The team choice's end on one machine of two: home is "ROVERS", team 81
// of the machine that owns it.
Outcome importone(int owner, int self, int damageAt)
{
    linkpair::m.damageAt = damageAt;
    FE_linkIndex = (uint32_t)self;
    if (owner == self)
        makecustomteam(81, "ROVERS", "Striker");
    LobbyTeamOffer table[FE_LOBBYTEAMS] = {};
    table[0].owner[0] = (uint8_t)owner;
    table[0].badge[0] = 3;
    table[0].base[0] = 4;
    snprintf(table[0].name, sizeof table[0].name, "ROVERS");
    FE_takeLobbyTable(table, 1);
    plat::msgbox_reset();
    uint16_t home = 81, away = 9;
    FE_importCustomTeams(&home, &away);
    Outcome o{};
    o.ended = linkpair::m.endsessions;
    for (const plat::MsgBoxShown& b : plat::msgbox_history())
        o.shown += b.text == FE_languageString(FE_STR_TEAMSDAMAGED);
    o.syncs = linkpair::m.syncs;
    o.stranded = linkpair::m.stranded;
    o.outofstep = linkpair::m.outofstep;
    o.paused = (int)CTRL_inputpause.load();
    TeamView t{};
    FCDB_getTeam(&t, 81);
    snprintf(o.team81, sizeof o.team81, "%s", t.name);
    o.home = home, o.away = away;
    return o;
}

// A block damaged on its way, from either machine, in either transfer:
// both machines leave the linked game with the message, neither stores a
// team, and neither waits for what the other never sends.
TEST_F(Exchange, ADamagedTeamEndsTheLinkedGameOnBothMachinesAlike)
{
    const std::string before = teamname(81);
    struct Case {
        const char* what;
        int owner, hostDamage, guestDamage, damaged, syncs;
    } cases[] = {
        // The guest sends its check and 16 chunks, the host its check and
        // 31; the verdicts last.
        {"the guest's team damaged on its way to the host", 1, -1, 3, 1, 2 + 16},
        {"the guest's check damaged", 1, -1, 0, 1, 2 + 16},
        {"both blocks damaged on their way to the guest", 1, 7, -1, 1, 2 + 16 + 31},
        {"the host's team damaged on its way to the guest", 0, 31, -1, 1, 2 + 31},
        {"nothing damaged, the guest's team", 1, -1, -1, 0, 2 + 16 + 31},
        {"nothing damaged, the host's team", 0, -1, -1, 0, 2 + 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome host{}, guest{};
        ASSERT_TRUE(linkpair::playpair([&] { return importone(c.owner, 0, c.hostDamage); },
                                       [&] { return importone(c.owner, 1, c.guestDamage); }, &host, &guest))
            << "the guest never finished";
        for (const Outcome* o : {&host, &guest}) {
            const char* who = o == &host ? "host" : "guest";
            EXPECT_EQ(o->ended, c.damaged) << who;
            EXPECT_EQ(o->shown, c.damaged) << who;
            EXPECT_EQ(o->stranded, 0) << who << " waited for what never came";
            EXPECT_EQ(o->outofstep, 0) << who;
            EXPECT_EQ(o->syncs, c.syncs) << who;
            EXPECT_EQ(o->paused, 0) << who;
        }
        const Outcome& other = c.owner == 0 ? guest : host;
        const Outcome& owner = c.owner == 0 ? host : guest;
        EXPECT_EQ(other.team81, c.damaged ? before : "ROVERS") << "the machine the team went to";
        // Alone, the owner still has ROVERS as its team 81; the other has
        // no ROVERS and plays the database team it is based on.
        EXPECT_EQ(owner.home, 81);
        EXPECT_EQ(other.home, c.damaged ? 4 : 81) << "the machine the team went to";
        for (const Outcome* o : {&host, &guest})
            EXPECT_EQ(o->away, 9);
        linkpair::uninstall();
        // The next case starts from the sample database again.
        FE_unloadDatabase();
        FE_loadDatabase(1);
    }
}

// While the match input is paused for a transfer no combined input comes:
// a linked front end runs one frame a tick, not 101 of the input it had.
TEST_F(Exchange, ALinkedFrontEndRunsOneFrameATickWhileTheInputIsPaused)
{
    static int frames, waiting;
    const FeHooks kept = fehooks;
    fehooks.mouseUpdateCursor = [] { frames++; };
    inputservices.COMM_command = [](int c, void*, int) {
        if (c == 23)
            return waiting > 0 ? (waiting--, 3) : 0;
        return c == 13 ? 1 : 0;
    };
    struct Case {
        uint32_t paused;
        int waiting, frames;
    } cases[] = {{0, 3, 3}, {0, 0, 0}, {1, 0, 1}, {1, 3, 1}};
    for (const Case& c : cases) {
        frames = 0, waiting = c.waiting;
        CTRL_inputpause = c.paused;
        FE_tick();
        EXPECT_EQ(frames, c.frames) << "paused " << c.paused << ", " << c.waiting << " inputs waiting";
    }
    CTRL_inputpause = 0;
    fehooks = kept;
}

} // namespace
