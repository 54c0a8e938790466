// The network service layer over the IPX transport on loopback: packet
// connections, their handshake and refusal, datagrams outside connections.
#include "cmn/memcopy.h"
#include "cmn/netstats.h"
#include "cmn/pktrel.h"
#include "netfixture.h"
#include "platform/udp.h"

#include <mutex>
#include <string>
#include <vector>

using namespace nettest;

namespace {

// Guards g_got, which the receive hook fills while the test body polls its size.
std::mutex g_gotlock;
std::vector<std::string> g_got;

// Copies by length, since payloads may contain zero bytes. It keeps one entry per call, so a split
// or joined payload would show up in the comparison.
int collect(PKTCONN*, const void* data, int32_t length)
{
    std::lock_guard<std::mutex> l(g_gotlock);
    g_got.emplace_back(static_cast<const char*>(data), (size_t)length);
    return 1;
}

size_t gotcount()
{
    std::lock_guard<std::mutex> l(g_gotlock);
    return g_got.size();
}

// The second side's open, made while the first waits for its peer.
struct PairOpen {
    NETSERVICE* svc;
    PKTCONN* conn;
    NETADDR peer;
    // -1 means not tried yet, 0 failed and 1 open.
    int opened = -1;
    int waits = 0;
};
PairOpen* g_pair;

// Runs as the first side's wait hook, so both ends of the handshake make progress on one thread.
// The first call opens the other side, and later ones only count. It gives nonzero, to end the
// wait, when that open failed or after 3000 further waits.
int openother(PKTCONN*)
{
    PairOpen* p = g_pair;
    if (p->opened < 0)
        p->opened = NET_openconnection(p->svc, p->conn, &p->peer, 250, 6) ? 1 : 0;
    return !p->opened || ++p->waits > 3000;
}

struct NetTest : NetFixture {
    NETSERVICE a{}, b{};
    PKTCONN ca{}, cb{};
    void TearDown() override
    {
        // Only connections with work set are closed, and this happens before the services they run
        // on are stopped. Stopping a service that never started is allowed and gives 0.
        for (PKTCONN* c : {&ca, &cb})
            if (c->work)
                closeconnection(c);
        NET_killservice(&a);
        NET_killservice(&b);
        NetFixture::TearDown();
    }
};

TEST_F(NetTest, AReliableConnectionCarriesPayloadsWholeAndInOrder)
{
    ASSERT_TRUE(start(&a, 1, "alpha"));
    ASSERT_TRUE(start(&b, 2, "beta"));
    {
        std::lock_guard<std::mutex> l(g_gotlock);
        g_got.clear();
    }
    // Set before either side opens, so that no early payload can slip past it.
    cb.receivehook = collect;
    PairOpen pair{&b, &cb, a.self.address};
    g_pair = &pair;
    ca.waithook = openother;
    ASSERT_NE(NET_openconnection(&a, &ca, &b.self.address, 250, 6), 0);
    ca.waithook = nullptr;
    ASSERT_EQ(pair.opened, 1);
    EXPECT_EQ(a.connections.load(), 1);
    std::vector<std::string> sent;
    for (int i = 0; i < 60; i++) {
        // Lengths vary from round to round but stay within 1 to 250, the size given when the
        // connection was opened: round 0 sends 1 byte and round 1 sends 38.
        std::string s((size_t)(1 + (i * 37) % 250), '\0');
        for (size_t k = 0; k < s.size(); k++)
            s[k] = (char)(i * 7 + k * 13);
        sent.push_back(s);
        // A full window refuses: step ticks until it takes the payload.
        ASSERT_TRUE(until([&] { return sendconnection(&ca, s.data(), (int32_t)s.size()) != 0; }, 2000));
    }
    ASSERT_TRUE(until([] { return gotcount() >= 60; }, 5000));
    std::lock_guard<std::mutex> l(g_gotlock);
    EXPECT_EQ(g_got, sent);
}

// The link operations straight, against a raw peer.
struct LinkOpsTest : NetTest {
    void openraw(const NETADDR& peer)
    {
        ca.net.service = &a;
        memcpy(ca.net.peer, &peer, sizeof peer);
        ASSERT_NE(netlinkops.open(&ca, nullptr), 0);
    }
    void TearDown() override
    {
        netlinkops.close(&ca);
        ca = {};
        NetTest::TearDown();
    }
};

TEST_F(LinkOpsTest, AConnectionRequestPrecedesEveryFifthWriteWhileThePeerIsSilent)
{
    ASSERT_TRUE(start(&a, 1, "alpha"));
    RawPeer peer(3);
    openraw(peer.addr);
    EXPECT_EQ(netlinkops.maxpacket, 258);
    EXPECT_EQ(netlinkops.minpayload, 176);
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(netlinkops.write(&ca, "x", 1), 1);
    std::vector<std::string> want;
    // Writes count from 1, so a request goes out ahead of the fifth and the tenth: 12 data packets
    // and 2 requests.
    for (int i = 1; i <= 12; i++) {
        if (i % 5 == 0)
            want.push_back("opn");
        want.push_back("dat");
    }
    EXPECT_EQ(peer.tags(), want);
    // The peer's data completes the handshake: no more requests.
    peer.send(a.self.address, "dat", {0xFE, 0, 0, 0});
    uint8_t buf[300];
    ASSERT_TRUE(until([&] { return netlinkops.read(&ca, buf, sizeof buf) == 4; }, 500));
    // Six writes in a row must include a multiple of five, so a request would show here if the
    // handshake were still open.
    for (int i = 0; i < 6; i++)
        netlinkops.write(&ca, "y", 1);
    EXPECT_EQ(peer.tags(), std::vector<std::string>(6, "dat"));
}

TEST_F(LinkOpsTest, ARefusalEndsTheConnectionsActivity)
{
    ASSERT_TRUE(start(&a, 1, "alpha"));
    RawPeer peer(3), other(4);
    openraw(peer.addr);
    setconnectioncountdown(&ca, 50);
    uint8_t buf[300];
    // A refusal from someone else changes nothing.
    uint32_t handled = lobbycounts().handled;
    other.send(a.self.address, "no!");
    // Waits until the stranger's packet has been handled. Without this, the unchanged countdown
    // might only mean that it had not arrived yet.
    until([&] { return lobbycounts().handled > handled; }, 500);
    netlinkops.read(&ca, buf, sizeof buf);
    EXPECT_EQ(connectioncountdown(&ca), 50);
    peer.send(a.self.address, "no!");
    // The same message from the connected peer sets the countdown from 50 to 0.
    EXPECT_TRUE(until([&] {
        netlinkops.read(&ca, buf, sizeof buf);
        return connectioncountdown(&ca) == 0;
    }, 500));
}

TEST_F(LinkOpsTest, ADatagramLongerThanTheReadersAreaIsDroppedWhole)
{
    ASSERT_TRUE(start(&a, 1, "alpha"));
    RawPeer peer(3);
    openraw(peer.addr);
    peer.send(a.self.address, "dat", std::vector<uint8_t>(200, 7));
    peer.send(a.self.address, "dat", std::vector<uint8_t>(20, 8));
    // The array is larger than the 100 bytes offered to read, and zeroed, so byte 20 still being 0
    // shows that nothing of the longer datagram was left in it.
    uint8_t buf[300] = {};
    int32_t got = 0;
    until([&] { return (got = netlinkops.read(&ca, buf, 100)) != 0; }, 500);
    EXPECT_EQ(got, 20);
    EXPECT_EQ(buf[0], 8);
    EXPECT_EQ(buf[20], 0);
}

TEST_F(NetTest, ADatagramFromAnAddressWithoutAConnectionReachesTheLobby)
{
    ASSERT_TRUE(start(&a, 1, "alpha"));
    RawPeer peer(3);
    LOBBYCOUNTS before = lobbycounts();
    // The counters keep running across tests, so only the differences from here on are compared.
    const uint32_t refused = netstats().by[NETDROP_LOBBY];
    peer.send(a.self.address, "zzz");
    peer.send(a.self.address, "ola");   // not joined to it: forged
    peer.send(a.self.address, "add", std::vector<uint8_t>(3, 1));      // wrong size
    peer.send(a.self.address, "dat", std::vector<uint8_t>(20, 8));     // no connection takes it
    EXPECT_TRUE(until([&] {
        LOBBYCOUNTS now = lobbycounts();
        return now.unknown > before.unknown && now.forged > before.forged && now.wrongsize > before.wrongsize &&
               netstats().by[NETDROP_LOBBY] - refused >= 4;
    }));
    // The wait above accepts four or more drops. This check demands exactly four, so a packet
    // counted twice fails.
    EXPECT_EQ(netstats().by[NETDROP_LOBBY] - refused, 4u) << "each counted once as dropped";
    EXPECT_EQ(a.protocol->ops.datawaiting(a.socket), 0) << "taken by the handler";
}

// Ending a game gives 1 whether the service was never started, is running or has been stopped,
// while killing it gives 1 only if it was running.
TEST_F(NetTest, EndGameOnAStoppedServiceGivesOne)
{
    EXPECT_EQ(NET_endgame(&a), 1);
    EXPECT_EQ(NET_killservice(&a), 0);
    ASSERT_TRUE(start(&a, 1, "alpha"));
    EXPECT_EQ(NET_endgame(&a), 1);
    EXPECT_EQ(NET_killservice(&a), 1);
    EXPECT_EQ(NET_endgame(&a), 1);
}

TEST_F(NetTest, ServicesListTheIpxProtocol)
{
    std::vector<std::string> names;
    NET_getservices(
        [](const uint8_t* id, const char* name, int32_t a, int32_t) {
            EXPECT_EQ(memcmp(id, ipxprotocol.id, 16), 0);
            EXPECT_EQ(a, 250);
            EXPECT_STREQ(name, "DOS IPX compatible");
            return 1;
        },
        0, 0, 0);
    // The expectations in the callback run only if it is called, so the number of protocols is
    // checked separately.
    EXPECT_EQ(NET_protocolcount(), 1);
    EXPECT_EQ(NET_retryinterval(), 10);
}

} // namespace
