// The lobby on loopback: joining, pulses and time-outs with stepped ticks,
// discovery and player lists, and the bytes of its messages.
#include "netfixture.h"

#include <atomic>
#include <thread>

using namespace nettest;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes be(uint32_t v)
{
    return {(uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v};
}
Bytes addrbytes(const NETADDR& a)
{
    return Bytes(reinterpret_cast<const uint8_t*>(&a), reinterpret_cast<const uint8_t*>(&a) + 20);
}
Bytes cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
Bytes field(const char* text, size_t size)
{
    Bytes b(size, 0);
    memcpy(b.data(), text, strlen(text));
    return b;
}
Bytes entry(const NETADDR& a, const char* name, const char* id)
{
    return cat({addrbytes(a), field(name, 52), field(id, 20)});
}

struct LobbyTest : NetFixture {
    NETSERVICE host{};
    NETSERVICE client[5]{};
    LobbyGameInfo game{};
    void SetUp() override
    {
        NetFixture::SetUp();
        strcpy(game.name, "Friday five-a-side");
        game.bytes[0] = 7;
        game.words[0] = 0x1234;
        game.longs[1] = 0xCAFE;
        game.maxplayers = 4;
    }
    void TearDown() override
    {
        for (NETSERVICE& c : client)
            NET_killservice(&c);
        NET_killservice(&host);
        NetFixture::TearDown();
    }
    void hostgame(const char* password, uint32_t max = 4)
    {
        ASSERT_TRUE(start(&host, 1, "host"));
        game.maxplayers = max;
        ASSERT_EQ(NET_newgame(&host, &game, password, nullptr), 1);
    }
};

TEST_F(LobbyTest, JoinTable)
{
    hostgame("secret");
    for (int i = 0; i < 4; i++)
        ASSERT_TRUE(start(&client[i], 2 + i, ("player" + std::to_string(i)).c_str()));
    // A wrong password takes no slot.
    EXPECT_EQ(NET_setgame(&client[0], &host.self.address, "guess"), LOBBY_BADPASSWORD);
    EXPECT_EQ(lobbyplayercount(&host), 0);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(NET_setgame(&client[i], &host.self.address, "secret"), LOBBY_JOINED) << i;
    EXPECT_EQ(NET_setgame(&client[3], &host.self.address, "secret"), LOBBY_FULL);
    EXPECT_EQ(lobbyplayercount(&host), 3);
    // Joined already: at once.
    EXPECT_EQ(NET_setgame(&client[1], &host.self.address, "anything"), LOBBY_JOINED);
}

TEST_F(LobbyTest, AGameWithoutAPasswordAcceptsAnyAndTheHostMayRefuse)
{
    ASSERT_TRUE(start(&host, 1, "host"));
    static std::atomic<int> refuse{0};
    ASSERT_EQ(NET_newgame(&host, &game, nullptr, [](NETSERVICE*, const NetPlayerEntry*, int32_t number) {
                  EXPECT_GE(number, 1);
                  return refuse.load() ? 0 : 1;
              }),
              1);
    ASSERT_TRUE(start(&client[0], 2, "a"));
    ASSERT_TRUE(start(&client[1], 3, "b"));
    EXPECT_EQ(NET_setgame(&client[0], &host.self.address, "whatever"), LOBBY_JOINED);
    refuse = 1;
    EXPECT_EQ(NET_setgame(&client[1], &host.self.address, ""), LOBBY_REFUSED);
    EXPECT_EQ(lobbyplayercount(&host), 1);
}

TEST_F(LobbyTest, JoiningAgainGivesTheOldIndexAndTheAnswersBytes)
{
    hostgame("secret");
    RawPeer raw(3);
    Bytes add = cat({be(0x01020304), addrbytes(host.self.address), field("secret", 16), entry(raw.addr, "raw", "rid"),
                     Bytes(4, 0)});
    ASSERT_EQ(add.size(), 136u);
    Bytes rsp = cat({{0xB5, 'r', 's', 'p'}, be(0x01020304), addrbytes(host.self.address), be(1), be(0)});
    for (int i = 0; i < 2; i++) {
        raw.send(host.self.address, "add", add);
        EXPECT_EQ(raw.next(), rsp) << "attempt " << i;
    }
    EXPECT_EQ(lobbyplayercount(&host), 1);
    // The game's settings: 'dec' answers 'req'.
    raw.send(host.self.address, "req", cat({be(0x0A0B0C0D), Bytes(168, 0)}));
    Bytes dec = cat({{0xB5, 'd', 'e', 'c'}, be(0x0A0B0C0D), addrbytes(host.self.address),
                     Bytes(kGameId, kGameId + 16), field("Friday five-a-side", 32), {7, 0, 0, 0},
                     {0x12, 0x34, 0, 0}, be(0), be(0xCAFE), be(4), Bytes(16, 0), be(1), Bytes(60, 0)});
    EXPECT_EQ(raw.next(), dec);
    // Players: -1 the host's own, 0 the raw peer, 5 nobody.
    raw.send(host.self.address, "get", cat({be(9), addrbytes(host.self.address), be(0xFFFFFFFF)}));
    EXPECT_EQ(raw.next(), cat({{0xB5, 'p', 'l', 'y'}, be(9), addrbytes(host.self.address), be(0xFFFFFFFF),
                               entry(host.self.address, "host", "id")}));
    raw.send(host.self.address, "get", cat({be(10), addrbytes(host.self.address), be(0)}));
    EXPECT_EQ(raw.next(), cat({{0xB5, 'p', 'l', 'y'}, be(10), addrbytes(host.self.address), be(0),
                               entry(raw.addr, "raw", "rid")}));
    raw.send(host.self.address, "get", cat({be(11), addrbytes(host.self.address), be(5)}));
    EXPECT_EQ(raw.next(), cat({{0xB5, 'b', 'a', 'd'}, be(11), addrbytes(host.self.address), be(5)}));
    // Pulses: 'ola' to the player on the pulsing tick (the counter below 2).
    for (int t = 0; t < 98; t++)
        LOBBY_pulse();
    EXPECT_TRUE(raw.next(50).empty());
    LOBBY_pulse();
    EXPECT_EQ(raw.next(), (Bytes{0xB5, 'o', 'l', 'a'}));
    // The host ends: 'bye' to the player.
    EXPECT_EQ(NET_endgame(&host), 1);
    EXPECT_EQ(raw.next(), cat({{0xB5, 'b', 'y', 'e'}, be(0), addrbytes(raw.addr)}));
}

TEST_F(LobbyTest, TheClientsMessagesBytes)
{
    ASSERT_TRUE(start(&client[0], 2, "cli"));
    RawPeer server(3);
    std::atomic<int> result{99};
    std::thread join([&] { result = NET_setgame(&client[0], &server.addr, "pw"); });
    Bytes add = server.next();
    ASSERT_EQ(add.size(), 140u);
    Bytes id(add.begin() + 4, add.begin() + 8);
    EXPECT_EQ(add, cat({{0xB5, 'a', 'd', 'd'}, id, addrbytes(server.addr), field("pw", 16),
                        entry(client[0].self.address, "cli", "id"), Bytes(4, 0)}));
    server.send(client[0].self.address, "rsp", cat({id, addrbytes(server.addr), be(1), be(2)}));
    join.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(client[0].joined.load(), 1);
    // A pulse from the server is echoed; one from elsewhere is not.
    RawPeer stranger(4);
    stranger.send(client[0].self.address, "ola");
    server.send(client[0].self.address, "ola");
    EXPECT_EQ(server.next(), (Bytes{0xB5, 'o', 'l', 'a'}));
    EXPECT_TRUE(stranger.next(50).empty());
    // Reading the game: 'req' is the id, then zeros.
    std::thread read([&] { NET_readgame(&client[0], nullptr, nullptr); });
    Bytes req = server.next();
    read.join();
    server.tags(50);    // its repeats, unanswered
    ASSERT_EQ(req.size(), 176u);
    EXPECT_EQ(Bytes(req.begin() + 8, req.end()), Bytes(168, 0));
    // A 'bye' from a stranger changes nothing; leaving sends ours.
    stranger.send(client[0].self.address, "bye", cat({be(1), addrbytes(stranger.addr)}));
    until([&] { return false; }, 20);
    EXPECT_EQ(client[0].joined.load(), 1);
    EXPECT_EQ(NET_endgame(&client[0]), 1);
    Bytes bye = server.next();
    ASSERT_EQ(bye.size(), 28u);
    EXPECT_EQ(Bytes(bye.begin(), bye.begin() + 4), (Bytes{0xB5, 'b', 'y', 'e'}));
    EXPECT_EQ(Bytes(bye.begin() + 8, bye.end()), addrbytes(client[0].self.address));
}

TEST_F(LobbyTest, SilentPlayersAndSilentServersTimeOutAt450Ticks)
{
    hostgame(nullptr);
    ASSERT_TRUE(start(&client[0], 2, "quiet"));
    ASSERT_EQ(NET_setgame(&client[0], &host.self.address, nullptr), LOBBY_JOINED);
    // On a busy machine the join may have been sent more than once, and a
    // late repeat would list the player again after its time-out.  The
    // host's receive thread handles one sender's datagrams in the order
    // they came (loopback keeps it): once a later request is answered,
    // every repeat has been handled.
    LobbyGameInfo info{};
    ASSERT_EQ(NET_readgame(&client[0], &host.self.address, &info), 1);
    // The client's echoes would keep it alive: it stops answering.
    client[0].joined = 0;
    const uint32_t forged = lobbycounts().forged;
    for (int t = 0; t < 449; t++)
        LOBBY_pulse();
    EXPECT_EQ(lobbyplayercount(&host), 1);
    LOBBY_pulse();
    EXPECT_EQ(lobbyplayercount(&host), 0);
    // The host's pulses on ticks 99, 198, 297 and 396 reach a client that
    // is not joined: all four handled before it counts as joined again,
    // or a late one would restart its time-out.
    ASSERT_TRUE(until([&] { return lobbycounts().forged - forged == 4; }));
    // A joined client whose server says nothing forgets it at 450.
    client[0].joined = 1;
    client[0].servertimeout = LOBBY_TIMEOUT;
    NET_killservice(&host);
    for (int t = 0; t < 449; t++)
        LOBBY_pulse();
    EXPECT_EQ(client[0].joined.load(), 1);
    LOBBY_pulse();
    EXPECT_EQ(client[0].joined.load(), 0);
}

TEST_F(LobbyTest, DiscoveryFindsTheGameAndListsItsPlayers)
{
    hostgame("pw");
    ASSERT_TRUE(start(&client[0], 2, "finder"));
    ASSERT_TRUE(start(&client[1], 3, "other"));
    ASSERT_EQ(NET_setgame(&client[1], &host.self.address, "pw"), LOBBY_JOINED);
    static std::vector<std::string> found;
    static NETADDR where;
    found.clear();
    ASSERT_NE(NET_getgames(&client[0],
                           [](NETSERVICE*, const LobbyGameInfo* g, int32_t players, const NETADDR* server) {
                               found.push_back(std::string(g->name) + "/" + std::to_string(players));
                               where = *server;
                               return 0;
                           },
                           2000, nullptr),
              0);
    ASSERT_EQ(found, (std::vector<std::string>{"Friday five-a-side/2"}));
    EXPECT_TRUE(netaddrsame(&where, &host.self.address));
    static std::vector<std::string> players;
    players.clear();
    auto list = [](NETSERVICE*, const NetPlayerEntry* p, int32_t number, int32_t isserver) {
        players.push_back(std::string(p->name) + "/" + std::to_string(number) + "/" + std::to_string(isserver));
        return 1;
    };
    EXPECT_EQ(NET_getplayers(&client[0], &where, list), 2);
    EXPECT_EQ(players, (std::vector<std::string>{"host/0/1", "other/1/0"}));
    players.clear();
    EXPECT_EQ(NET_getplayers(&host, nullptr, list), 2);
    EXPECT_EQ(players, (std::vector<std::string>{"host/0/1", "other/1/0"}));
}

TEST_F(LobbyTest, AnAdvertisedNameFromTheGameIdentifier)
{
    char name[48];
    lobbygamename(kGameId, name);
    EXPECT_STREQ(name, "VZGAME.12345678.9abcdef0.01020304.05060708");
}

std::string g_stopped;

TEST_F(LobbyTest, MisuseStopsTheProgram)
{
    // The hook takes the message and cancels the stop.
    aborthook = [](const char* message) {
        g_stopped = message;
        return 0;
    };
    ASSERT_TRUE(start(&host, 1, "host"));
    struct Case {
        uint32_t max;
        const char* message;
    };
    for (Case c : {Case{1, "MAXPLAYERS CANNOT BE LESS THAN 2"}, Case{33, "MAXPLAYERS CANNOT EXCEED 32"}}) {
        g_stopped.clear();
        game.maxplayers = c.max;
        abortreset();
        EXPECT_EQ(NET_newgame(&host, &game, nullptr, nullptr), 0);
        EXPECT_NE(g_stopped.find(c.message), std::string::npos) << g_stopped;
    }
    abortreset();
    NET_killplayer(&host, &host.self.address);
    EXPECT_NE(g_stopped.find("ONLY THE GAME SERVER MAY CALL killnetplayer"), std::string::npos) << g_stopped;
    game.maxplayers = 0;
    ASSERT_EQ(NET_newgame(&host, &game, nullptr, nullptr), 1);
    EXPECT_EQ(host.hosted->slots, 31);
    abortreset();
    NET_killplayer(&host, &host.self.address);
    EXPECT_NE(g_stopped.find("CANNOT KILL SERVER'S PLAYER"), std::string::npos) << g_stopped;
    aborthook = nullptr;
}

} // namespace
