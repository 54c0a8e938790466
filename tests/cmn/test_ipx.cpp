// The IPX transport over UDP: what the receive thread keeps, the receive
// rule, advertising with stepped ticks and discovery's scan of responses.
#include "netfixture.h"

#include <atomic>

using namespace nettest;

namespace {

using Bytes = std::vector<uint8_t>;

// Atomic because a datagram from the network is counted on the receive thread while the test polls
// the value.
std::atomic<int> g_callbacks;

void counted(void*, const NETADDR*)
{
    g_callbacks++;
}

NETADDR at(int node, uint16_t port)
{
    // The node becomes the last byte of the IP address, which take() reads back as node[3]: at(2,
    // 500) shows up as "@2".
    uint8_t ip[4] = {127, 9, 9, (uint8_t)node};
    NETADDR a;
    ipxaddrfromip(&a, ip, port);
    return a;
}

Bytes datagram(const char* tag, Bytes payload = {})
{
    // The tag is stored big-endian in the first four bytes, so nettag("ola") travels as B5 'o' 'l'
    // 'a'. A null tag writes four zero bytes.
    Bytes d(4);
    putbe(d.data(), tag ? nettag(tag) : 0, 4);
    d.insert(d.end(), payload.begin(), payload.end());
    return d;
}

struct IpxTest : NetFixture {
    NETSOCKET* s = nullptr;
    void SetUp() override
    {
        NetFixture::SetUp();
        // Reset before the socket opens, as a datagram may be counted from then on.
        g_callbacks = 0;
        s = ipxopensocket(0, nullptr, counted);
        ASSERT_NE(s, nullptr);
    }
    void TearDown() override
    {
        ipxclosesocket(s);
        NetFixture::TearDown();
    }
    // Calls ipxdeliver on the test's own thread, so a result can be checked at once and the sender
    // may be an address where nobody listens.
    void deliver(const Bytes& d, const NETADDR& from) { ipxdeliver(s, d.data(), (int32_t)d.size(), &from); }
    // Takes by the rule: the tag and the sender's node, or "" when none.
    std::string take(const NETADDR* from, const char* tag)
    {
        // The tag goes both ways: the one asked for goes in, and the one taken comes out, or 0
        // when nothing in the queue fits.
        uint32_t t = nettag(tag);
        uint8_t buf[300];
        NETADDR sender{};
        WINIPXRecv(s, from, &t, buf, sizeof buf, &sender);
        if (!t)
            return "";
        // The top byte of a tag is the B5 marker, so only the lower three bytes are turned into
        // letters.
        return std::string(1, (char)(t >> 16)) + (char)(t >> 8) + (char)t + "@" + std::to_string(sender.node[3]);
    }
};

TEST_F(IpxTest, WhatTheReceiveThreadKeeps)
{
    NETADDR a = at(1, 500);
    deliver(datagram("ola"), a);
    deliver({0xB5, 'o', 'l'}, a);               // shorter than a tag
    deliver(datagram(nullptr, {1, 2}), a);      // tag 0
    // Both the three-byte datagram and the one with tag 0 count as dropped, and neither reaches
    // the callback.
    EXPECT_EQ(ipxcounts(s).dropped, 2u);
    EXPECT_EQ(g_callbacks.load(), 1);
    uint32_t tag = nettag("dat");
    uint8_t buf[8] = {9};
    // The return value is the payload length, so 0 may mean an empty datagram or none at all. Only
    // the tag tells them apart: "ola" here, 0 on the next call.
    EXPECT_EQ(WINIPXRecv(s, &a, &tag, buf, sizeof buf, nullptr), 0);
    EXPECT_EQ(tag, nettag("ola")) << "a 4-byte datagram: payload of length 0";
    EXPECT_EQ(WINIPXRecv(s, &a, &tag, buf, sizeof buf, nullptr), 0);
    EXPECT_EQ(tag, 0u);
    // Longer than the reader's area: dropped whole, the next one taken.
    deliver(datagram("one", Bytes(9, 1)), a);
    // Eight bytes exactly fill the reader's area and are accepted; the nine before them did not
    // fit. One call skips "one" and returns "two".
    deliver(datagram("two", Bytes(8, 2)), a);
    tag = nettag("dat");
    EXPECT_EQ(WINIPXRecv(s, &a, &tag, buf, sizeof buf, nullptr), 8);
    EXPECT_EQ(tag, nettag("two"));
    EXPECT_EQ(ipxcounts(s).toolong, 1u);
}

// A queued datagram is passed over only when it has the asked tag but comes from another address.
// With dat@1 and ola@2 queued and "dat" asked from node 2, the first stays, the second is taken,
// and the next call finds nothing.
TEST_F(IpxTest, TheReceiveRule)
{
    NETADDR a = at(1, 500), b = at(2, 500), b2 = at(2, 501);
    struct Case {
        std::vector<std::pair<const char*, NETADDR>> queued;
        const NETADDR* from;
        const char* tag;
        std::vector<std::string> taken;     // in order, until none
    };
    const Case cases[] = {
        {{{"dat", a}}, &b, "dat", {}},                                  // another's data stays
        {{{"dat", a}, {"ola", b}}, &b, "dat", {"ola@2"}},               // past it, another tag
        {{{"dat", a}, {"dat", b}}, &b, "dat", {"dat@2"}},               // the asked tag from the asked
        {{{"ola", a}, {"dat", b}}, &b, "dat", {"ola@1", "dat@2"}},      // other tags from anyone
        {{{"dat", b2}, {"dat", b}}, &b, "dat", {"dat@2"}},              // the socket is compared too
        {{{"dat", a}, {"dat", b}}, nullptr, "dat", {"dat@1", "dat@2"}}, // no address: anyone
    };
    for (const Case& c : cases) {
        for (auto& [t, from] : c.queued)
            deliver(datagram(t), from);
        std::vector<std::string> taken;
        // Each successful call removes one datagram, so the loop ends once only unsuitable ones
        // are left.
        for (std::string got; !(got = take(c.from, c.tag)).empty();)
            taken.push_back(got);
        EXPECT_EQ(taken, c.taken) << c.queued.size();
        // Clears what the rule left behind, such as the "dat" of node 1 in the first case, so the
        // next case starts with an empty queue.
        WINIPXFlush(s, nullptr, nettag("dat"));
        EXPECT_EQ(ipxdatawaiting(s), 0);
    }
}

TEST_F(IpxTest, ADatagramOnLoopbackReachesTheQueueAndTheCallback)
{
    RawPeer peer(2);
    NETADDR own;
    ipxprotocol.ops.ownaddress(s, &own);
    peer.send(own, "hey", {1, 2, 3});
    // The datagram comes in on another thread, so reading the queue before the callback has run
    // could find it empty.
    ASSERT_TRUE(until([] { return g_callbacks.load() == 1; }));
    uint32_t tag = nettag("dat");
    uint8_t buf[300];
    NETADDR sender;
    EXPECT_EQ(WINIPXRecv(s, nullptr, &tag, buf, sizeof buf, &sender), 3);
    EXPECT_TRUE(netaddrsame(&sender, &peer.addr));
    // Sends: at most 280 bytes after the tag.
    EXPECT_EQ(WINIPXSend(s, &peer.addr, nettag("big"), Bytes(280).data(), 280), 1);
    EXPECT_EQ(WINIPXSend(s, &peer.addr, nettag("big"), Bytes(281).data(), 281), 0);
    // 284 is the 4-byte tag plus the 280 bytes of payload; the refused send has no part in it.
    EXPECT_EQ(peer.next().size(), 284u);
}

// A listener on the SAP port of machine 2, which the broadcasts reach.
struct SapTest : IpxTest {
    plat::UdpSocket* listener = nullptr;
    void SetUp() override
    {
        IpxTest::SetUp();
        plat::Ip4 ip;
        // udp_localaddr follows this variable. It names machine 2 just long enough to open the
        // listener there and is then set back, so later lookups give machine 1 again.
        setenv("KESTO_IPX_ADDR", machine(2).c_str(), 1);
        plat::udp_localaddr(&ip);
        listener = plat::udp_open(ip, IPX_SAPSOCKET);
        setenv("KESTO_IPX_ADDR", machine(1).c_str(), 1);
        ASSERT_NE(listener, nullptr);
    }
    void TearDown() override
    {
        // Stopping sends a last response, so it comes while both the socket and the listener are
        // still open. A test may have stopped the advertising already, so a second stop must do no
        // harm.
        ipxadvertisestop(s);
        plat::udp_close(listener);
        IpxTest::TearDown();
    }
    // The hop count of the next response at the listener, -1 when none.
    int nexthops(int ms = 2000)
    {
        uint8_t b[100];
        long n = plat::udp_recvfrom(listener, b, sizeof b, nullptr, nullptr, ms);
        // A response with one entry is 66 bytes: 2 for the packet type, then 2 of server type, 48
        // of name, 12 of address and 2 of hops, which puts the hop count at offset 64.
        if (n != 66)
            return -1;
        return (int)getbe(b + 64, 2);
    }
};

TEST_F(SapTest, ResponsesRepeatEvery60000msAndTheLastHasHops16)
{
    ASSERT_EQ(ipxadvertisestart(s, "VZGAME.test"), 1);
    EXPECT_EQ(nexthops(50), -1) << "nothing before 4 ms of ticks";
    advanceticks();
    EXPECT_EQ(nexthops(), 1);
    // A tick is 10 ms, so 5999 of them make 59990 ms and the next one completes the 60000.
    for (int i = 0; i < 5999; i++)
        advanceticks();
    EXPECT_EQ(nexthops(50), -1);
    advanceticks();
    EXPECT_EQ(nexthops(), 1) << "60000 ms after the first";
    ipxadvertisestop(s);
    // In SAP a hop count of 16 means the service is no longer reachable, so listeners can drop it
    // at once.
    EXPECT_EQ(nexthops(), 16);
}

TEST_F(SapTest, GeneralQueriesForOurTypeAreAnswered)
{
    ASSERT_EQ(ipxadvertisestart(s, "VZGAME.test"), 1);
    RawPeer asker(3);
    plat::Ip4 sap;
    setenv("KESTO_IPX_ADDR", machine(1).c_str(), 1);
    plat::udp_localaddr(&sap);
    struct Case {
        uint16_t type, server;
        bool answered;
    };
    // Packet type 1 is a general query and 3 a nearest-server query. Server type 0xFFFF asks for
    // every type, so it is answered like our own 0x08BE.
    for (Case c : {Case{1, 0x08BE, true}, Case{1, 0xFFFF, true}, Case{3, 0x08BE, false}, Case{1, 0x1234, false}}) {
        uint8_t q[4];
        putbe(q, c.type, 2);
        putbe(q + 2, c.server, 2);
        plat::udp_sendto(asker.udp, sap, IPX_SAPSOCKET, q, 4);
        // The answer goes to the socket that asked. Where none is expected, the wait is short
        // because it always runs to its end.
        Bytes got = asker.next(c.answered ? 2000 : 100);
        EXPECT_EQ(got.size(), c.answered ? 66u : 0u) << c.type << " " << c.server;
        if (c.answered) {
            EXPECT_EQ(getbe(got.data(), 2), 2u);
            EXPECT_EQ(getbe(got.data() + 2, 2), 0x08BEu);
            EXPECT_STREQ(reinterpret_cast<char*>(got.data() + 4), "VZGAME.test");
        }
    }
}

TEST_F(IpxTest, DiscoveryAsksOnlyTheEntriesNamedAndReadsOnlyWhatArrived)
{
    RawPeer server(3);
    ASSERT_EQ(ipxdiscoverystart(s, "VZGAME.x"), 1);
    auto entry = [&](uint16_t type, const char* name) {
        Bytes e(64, 0);
        putbe(e.data(), type, 2);
        memcpy(e.data() + 2, name, strlen(name));
        // Copies twelve bytes starting at network and running on into the node and socket, so
        // these fields of NETADDR must stay adjacent and in this order.
        memcpy(e.data() + 50, server.addr.network, 12);
        putbe(e.data() + 62, 1, 2);
        return e;
    };
    Bytes response = {0, 2};
    for (Bytes e : {entry(0x08BE, "VZGAME.x"), entry(0x08BE, "VZGAME.y"), entry(0x0004, "VZGAME.x")})
        response.insert(response.end(), e.begin(), e.end());
    // Only the first entry has both the right type and the right name. The result counts the
    // entries taken, and the server named in that one gets a single "srv".
    EXPECT_EQ(ipxsapresponse(s, response.data(), (int32_t)response.size()), 1);
    EXPECT_EQ(server.tags(), (std::vector<std::string>{"srv"}));
    // An entry cut short is not read; a name without its end is not taken.
    EXPECT_EQ(ipxsapresponse(s, response.data(), 65), 0);
    Bytes unended = entry(0x08BE, "VZGAME.x");
    // Fills all 48 bytes of the name, leaving no terminating zero inside the field.
    memset(unended.data() + 2, 'x', 48);
    unended.insert(unended.begin(), {0, 2});
    EXPECT_EQ(ipxsapresponse(s, unended.data(), (int32_t)unended.size()), 0);
    ipxdiscoverystop(s);
    // The same bytes that gave 1 above give 0 once discovery has stopped.
    EXPECT_EQ(ipxsapresponse(s, response.data(), (int32_t)response.size()), 0);
}

} // namespace
