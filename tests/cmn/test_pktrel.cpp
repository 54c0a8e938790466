#include "cmn/pktrel.h"

#include "charset.h"
#include "cmn/capture.h"
#include "cmn/netstats.h"
#include "cmn/pktlayer.h"
#include "pktfixture.h"
#include "testutil.h"
#include "win/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <thread>

using namespace pkttest;

namespace {

struct ReliableTest : LinkFixture {
    // Sends payloads 0..n-1 from a, ticking whenever the window is full.
    void sendrun(int n, int limit = 20000)
    {
        int t = 0;
        for (int i = 0; i < n && t < limit; i++) {
            std::string p = payload(i);
            while (!sendconnection(&a.conn, p.data(), (int32_t)p.size()) && t++ < limit)
                testlink_tick();
        }
    }
    // Both connections closed and the link gone, for a case of its own.
    void droplink()
    {
        for (Peer* p : {&a, &b}) {
            closeconnection(&p->conn);
            p->conn = PKTCONN{};
            std::lock_guard<std::mutex> l(p->lock);
            p->got.clear();
        }
        {
            std::lock_guard<std::mutex> l(g_peerlock);
            g_peers.clear();
        }
        testlink_destroy(link);
        link = nullptr;
    }
    void expectrun(Peer& p, int n)
    {
        std::vector<std::string> got = p.payloads();
        ASSERT_EQ(got.size(), (size_t)n);
        for (int i = 0; i < n; i++)
            ASSERT_EQ(got[i], payload(i)) << "payload " << i;
    }
    // Ticks from when the side's writes start getting lost until a hears
    // nothing any more and shuts down.
    int silence(int side)
    {
        TestLinkFaults silent;
        silent.drop = 100;
        testlink_faults(end(side), silent);
        int t = 0;
        while (listed(activeconnections(), &a.conn) && t < 1000) {
            testlink_tick();
            t++;
        }
        return t;
    }
    // The control packets a side wrote, by code.
    std::vector<uint8_t> controls(int side)
    {
        std::vector<uint8_t> codes;
        for (const Bytes& w : testlink_take(end(side)))
            if (w.size() == 6 && w[1] == 0)
                codes.push_back(w[2]);
        return codes;
    }
};

TEST(Widen, SmallestValueNotBelowTheReference)
{
    const struct {
        uint32_t reference, value, want;
    } cases[] = {
        {0, 0, 0},       {1, 0, 128},        {127, 0, 128},         {128, 127, 255},
        {5, 5, 5},       {200, 72, 200},     {200, 71, 327},        {255, 0, 256},
        {0x7FFFFFF0, 0x71, 0x7FFFFFF1},      {1000, 1000 & 0x7F, 1000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(widen(c.reference, c.value), c.want) << c.reference << ", " << c.value;
}

TEST_F(ReliableTest, GoldenFrames)
{
    makelink(false);
    // A silent peer: the opening side's keep-alives, until its hook gives up.
    static int waits;
    waits = 0;
    a.conn.waithook = [](PKTCONN*) { return (int)(++waits == 10); };
    EXPECT_EQ(openconnection(&a.conn, &reliablepacketlayer, ops(), 250, 6), 0);
    std::vector<Bytes> writes = testlink_take(end(0));
    ASSERT_FALSE(writes.empty());
    for (const Bytes& w : writes)
        EXPECT_EQ(w, (Bytes{0xfe, 0x00, 0xfb, 0x00, 0x4b, 0xdb}));
    // Against a hand-made peer: the first data packet and the close.
    a.conn.waithook = nullptr;
    ASSERT_TRUE(openalone(a, &reliablepacketlayer, reliable(PKTCTL_KEEPALIVE, 0)));
    testlink_take(end(0));
    EXPECT_EQ(sendconnection(&a.conn, "abc", 3), 1);
    EXPECT_EQ(testlink_take(end(0)), (std::vector<Bytes>{{0xfe, 0x03, 0x01, 0x00, 0x46, 0x64, 0x61, 0x62, 0x63}}));
    inject(0, reliable(PKTCTL_KEEPALIVE, 1));      // acknowledged: nothing to resend
    EXPECT_EQ(closeconnection(&a.conn), 1);
    EXPECT_EQ(testlink_take(end(0)), (std::vector<Bytes>{{0xfe, 0x00, 0xff, 0x00, 0x7b, 0xda}}));
}

TEST_F(ReliableTest, SequenceWrapsOnTheWireAndIsWidenedBack)
{
    makelink(false);
    ASSERT_EQ(createcapture(16384, 0), 1);
    int old = pkttracelevel.exchange(3);
    ASSERT_TRUE(openpair(&reliablepacketlayer));
    sendrun(130);
    until(b, 130, 2000);
    expectrun(b, 130);
    // On the wire: 127 and then 0 (the trace's label is the full sequence).
    std::map<uint32_t, int> wire;
    for (int i = 0; i < capturecount(); i++) {
        CAPTUREENTRY e;
        captureentry(i, &e);
        uint32_t seq;
        memcpy(&seq, e.label, 4);
        if (!strcmp((const char*)e.room + e.datalength, "sent") && e.datalength >= 6)
            wire[seq] = e.room[2];
    }
    EXPECT_EQ(wire[127], 127);
    EXPECT_EQ(wire[128], 0);
    EXPECT_EQ(wire[130], 2);
    pkttracelevel = old;
    freecapture();
}

TEST_F(ReliableTest, ADatagramHoldingTwoPacketsDeliversBoth)
{
    makelink(true);
    ASSERT_TRUE(openalone(b, &reliablepacketlayer, reliable(PKTCTL_KEEPALIVE, 0)));
    Bytes two = reliable(1, 0, "first");
    Bytes second = reliable(2, 0, "second");
    two.insert(two.end(), second.begin(), second.end());
    inject(1, two);
    ticks(1);
    EXPECT_EQ(b.payloads(), (std::vector<std::string>{"first", "second"}));
}

// Each profile on both directions; 1000 payloads arrive whole, in order,
// once each.
struct Profile {
    const char* name;
    bool datagram;
    TestLinkFaults faults;
};

void PrintTo(const Profile& p, std::ostream* os)
{
    *os << p.name;
}

class ReliableFaults : public ReliableTest, public ::testing::WithParamInterface<Profile> {
};

TEST_P(ReliableFaults, ThousandPayloadsArriveWholeAndInOrder)
{
    const Profile& p = GetParam();
    makelink(p.datagram);
    ASSERT_TRUE(openpair(&reliablepacketlayer));
    for (int side = 0; side < 2; side++) {
        TestLinkFaults f = p.faults;
        f.seed = 17 + side;
        testlink_faults(end(side), f);
    }
    sendrun(1000, 200000);
    until(b, 1000, 200000);
    expectrun(b, 1000);
    EXPECT_EQ(a.lost.load() + b.lost.load(), 0);
    TestLinkCounts c = testlink_counts(end(0));
    EXPECT_GT(c.dropped + c.corrupted + c.duplicated + (p.faults.split || p.faults.delay), 0);
}

TestLinkFaults faults(int drop, int corrupt, int duplicate, int split, int junk, int reorder, int delay)
{
    TestLinkFaults f;
    f.drop = drop;
    f.corrupt = corrupt;
    f.duplicate = duplicate;
    f.split = split;
    f.junk = junk;
    f.reorder = reorder;
    f.delay = delay;
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, ReliableFaults,
    ::testing::Values(Profile{"StreamDrop10", false, faults(10, 0, 0, 0, 0, 0, 0)},
                      Profile{"StreamCorrupt5", false, faults(0, 5, 0, 0, 0, 0, 0)},
                      Profile{"StreamDuplicate", false, faults(0, 0, 10, 0, 0, 0, 0)},
                      Profile{"StreamSplitAndJunk", false, faults(0, 0, 0, 50, 5, 0, 0)},
                      Profile{"DatagramDrop10", true, faults(10, 0, 0, 0, 0, 0, 0)},
                      Profile{"DatagramCorrupt5", true, faults(0, 5, 0, 0, 0, 0, 0)},
                      Profile{"DatagramDuplicate", true, faults(0, 0, 10, 0, 0, 0, 0)},
                      Profile{"DatagramReorderAndDelay", true, faults(0, 0, 0, 0, 0, 20, 8)},
                      Profile{"DatagramEverything", true, faults(5, 3, 5, 0, 0, 10, 4)}),
    [](const ::testing::TestParamInfo<Profile>& i) { return std::string(i.param.name); });

// Two machines in lockstep over a serial cable, on the stepped clock: each
// tick both connections are processed, then each machine sends its input
// (a 28-byte payload) for every 1/30 s begun, unless more than 4 of its
// own inputs wait for the peer's of the same frame (the game then skips
// the frame).  The pace in frames a second, and the lag in ticks from an
// input sent to its arrival (average and 99th percentile).
struct Lockstep {
    double pace = 0;
    double lag = 0;
    int p99 = 0;
    bool inorder = true;
};
Lockstep lockstep(ReliableTest& t, const TestLinkFaults& line, int seconds)
{
    for (Peer* p : {&t.a, &t.b}) {
        p->conn.keepalive = 6;      // the cable's reloads at 100 ticks a second
        p->conn.nakreload = 10;
        p->conn.resend = 10;
    }
    Lockstep r;
    if (!t.openpair(&reliablepacketlayer, 28, 6))
        return r;
    for (int side = 0; side < 2; side++) {
        TestLinkFaults f = line;
        f.seed = 41 + (uint32_t)side;
        testlink_faults(t.end(side), f);
    }
    auto input = [](int frame) {
        std::string p = payload(frame);
        p.resize(28);
        return p;
    };
    Peer* peer[2] = {&t.a, &t.b};
    std::vector<uint32_t> senttick[2];
    size_t seen[2] = {0, 0};
    int slots[2] = {0, 0};
    std::vector<int> lags;
    for (uint32_t tick = 0; tick < (uint32_t)seconds * 100; tick++) {
        testlink_tick();
        for (int m = 0; m < 2; m++) {
            const std::vector<std::string> got = peer[m]->payloads();
            for (; seen[m] < got.size(); seen[m]++) {
                r.inorder = r.inorder && got[seen[m]] == input((int)seen[m]);
                lags.push_back((int)(tick - senttick[1 - m][seen[m]]));
            }
            for (const int due = (int)(tick * 30 / 100) + 1; slots[m] < due; slots[m]++) {
                const int sent = (int)senttick[m].size();
                const std::string p = input(sent);
                if (sent - (int)seen[m] <= 4 && sendconnection(&peer[m]->conn, p.data(), (int32_t)p.size()))
                    senttick[m].push_back(tick);
            }
        }
    }
    r.pace = (double)std::min(senttick[0].size(), senttick[1].size()) / seconds;
    if (!lags.empty()) {
        double sum = 0;
        for (int l : lags)
            sum += l;
        r.lag = sum / (double)lags.size();
        std::sort(lags.begin(), lags.end());
        r.p99 = lags[lags.size() * 99 / 100];
    }
    return r;
}

// The pace the cable's timers allow: a clean line keeps 30 frames a second
// with the input a tick behind the line; byte faults cost what the resend
// delay and the NAK reload (a tenth of a second each) take to bring a
// damaged input again.  The floors are this layer's figures on these seeds:
// a drop below them is a new stall in the recovery.
struct CableCase {
    const char* name;
    int bytedrop, bytecorrupt, latency;
    int seconds;
    double pace;        // at least
    double lag;         // ticks, at most
};

TEST_F(ReliableTest, LockstepPaceOverTheCableIsWhatItsTimersAllow)
{
    const CableCase cases[] = {
        {"clean", 0, 0, 0, 5, 30, 1},
        {"clean, 30 ms", 0, 0, 3, 5, 30, 3},
        {"1 % corrupted", 0, 10, 0, 20, 24, 8},
        {"1 % lost, 0.5 % corrupted, 30 ms", 10, 5, 3, 20, 12.5, 35},
    };
    for (const CableCase& c : cases) {
        SCOPED_TRACE(c.name);
        makelink(false);
        a.lost = 0;
        b.lost = 0;
        TestLinkFaults line;
        line.bytedrop = c.bytedrop;
        line.bytecorrupt = c.bytecorrupt;
        line.latency = c.latency;
        const Lockstep r = lockstep(*this, line, c.seconds);
        std::printf("%s: %.1f frames a second, lag %.1f ticks, p99 %d\n", c.name, r.pace, r.lag, r.p99);
        EXPECT_TRUE(r.inorder);
        EXPECT_GE(r.pace, c.pace);
        EXPECT_LE(r.lag, c.lag);
        EXPECT_EQ(a.lost + b.lost, 0);
        droplink();
    }
}

// The open recovers whichever of its first packets is lost, on either
// side and on a stream or datagrams: both ends open within a few keep-alive
// reloads, and a run of payloads each way arrives whole and in order soon
// after.
TEST_F(ReliableTest, TheOpenRecoversFromTheLossOfAnyOfItsFirstPackets)
{
    for (bool datagram : {false, true}) {
        for (int side = 0; side < 2; side++) {
            for (int lost = 0; lost < 8; lost++) {
                SCOPED_TRACE(std::string(datagram ? "datagrams" : "stream") + ", side " + std::to_string(side) +
                             ", write " + std::to_string(lost) + " lost");
                makelink(datagram);
                a.lost = 0;
                b.lost = 0;
                TestLinkFaults f;
                f.lose = 1u << lost;
                testlink_faults(end(side), f);
                const uint32_t start = getticks();
                ASSERT_EQ(openpair(&reliablepacketlayer), 1);
                // b's open returns once it heard a; a's once it heard b.
                EXPECT_LT(getticks() - start, 60u);
                const uint32_t opened = getticks();
                const int n = 20;
                for (int i = 0; i < n; i++) {
                    const std::string p = payload(i);
                    for (int guard = 0; !sendconnection(&b.conn, p.data(), (int32_t)p.size()) && guard < 200; guard++)
                        testlink_tick();
                }
                sendrun(n);
                until(a, n, 300);
                until(b, n, 300);
                expectrun(b, n);
                EXPECT_EQ(a.payloads(), b.payloads());
                EXPECT_LT(getticks() - opened, 150u) << "no long stall after the open";
                EXPECT_EQ(a.lost + b.lost, 0);
                droplink();
            }
        }
    }
}

TEST_F(ReliableTest, ALostPacketIsAskedForOnceAndAgainOnlyAfterTheNakReload)
{
    makelink(false);
    b.conn.nakreload = 4;
    ASSERT_TRUE(openalone(b, &reliablepacketlayer, reliable(PKTCTL_KEEPALIVE, 0)));
    testlink_take(end(1));
    // Packet 1 is lost; 2..12 arrive one a tick.
    std::vector<int> naks;
    for (int seq = 2; seq <= 12; seq++) {
        inject(1, reliable((uint8_t)seq, 0, "p" + std::to_string(seq)));
        ticks(1);
        for (uint8_t code : controls(1))
            if (code < 0x80) {
                EXPECT_EQ(code, 1);
                naks.push_back(seq);
            }
    }
    // At once, then after four more checks have counted the reload down.
    EXPECT_EQ(naks, (std::vector<int>{2, 7, 12}));
    EXPECT_EQ(b.count(), 0u);
    inject(1, reliable(1, 0, "p1"));
    ticks(1);
    EXPECT_EQ(b.count(), 12u);
}

TEST_F(ReliableTest, ANakOrAckOutsideTheWindowChangesNothing)
{
    makelink(false);
    ASSERT_TRUE(openalone(a, &reliablepacketlayer, reliable(PKTCTL_KEEPALIVE, 0)));
    for (int i = 0; i < 3; i++)
        sendconnection(&a.conn, "x", 1);
    testlink_take(end(0));
    char before[512] = "";
    dumppacketconnection(&a.conn, before, sizeof before);
    // A NAK for a packet never sent, an acknowledgement of one never sent.
    inject(0, reliable(40, 0x7F & 90));
    inject(0, reliable(PKTCTL_KEEPALIVE, 60));
    ticks(1);
    char after[512] = "";
    dumppacketconnection(&a.conn, after, sizeof after);
    EXPECT_STREQ(before, after);
    for (const Bytes& w : testlink_take(end(0)))
        EXPECT_TRUE(w.size() == 6 && w[2] == PKTCTL_KEEPALIVE) << "only keep-alives, nothing resent";
    // A NAK of a sent one resends it at the next tick, and it is counted.
    const uint32_t resent = netstats().resent;
    inject(0, reliable(2, 0));
    ticks(1);
    std::vector<Bytes> writes = testlink_take(end(0));
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes[0], reliable(2, 0, "x"));
    EXPECT_EQ(netstats().resent - resent, 1u);
}

// An acknowledgement names a packet that was sent: one of the next
// sequence not yet sent, or past it, frees nothing, and the packets in
// flight stay to be resent; the last one sent frees them all.
TEST_F(ReliableTest, AnAcknowledgementOfAPacketNotYetSentFreesNothing)
{
    makelink(false);
    ASSERT_TRUE(openalone(a, &reliablepacketlayer, reliable(PKTCTL_KEEPALIVE, 0)));
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(sendconnection(&a.conn, "x", 1));
    testlink_take(end(0));
    const struct {
        const char* what;
        uint8_t ack;
    } cases[] = {{"the next sequence to send", 4}, {"one past it", 5}, {"far past it", 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        char before[512] = "";
        dumppacketconnection(&a.conn, before, sizeof before);
        inject(0, reliable(PKTCTL_KEEPALIVE, c.ack));
        ticks(1);
        char after[512] = "";
        dumppacketconnection(&a.conn, after, sizeof after);
        EXPECT_STREQ(before, after);
        EXPECT_EQ(packetsinflight(&a.conn), 3);
    }
    inject(0, reliable(PKTCTL_KEEPALIVE, 3));
    ticks(1);
    EXPECT_EQ(packetsinflight(&a.conn), 0);
}

// A stream hands a packet over in pieces: it is delivered at the read that
// completes it, nothing after it needed; a length one past the largest
// payload is no packet, and what follows it is read at once.  A resend,
// split too, is a duplicate and delivered no more.
TEST_F(ReliableTest, AStreamPacketIsDeliveredAtTheReadThatCompletesIt)
{
    makelink(false);
    // Two keep-alives: the first is whole with bytes behind it, however the
    // bound reads.
    Bytes hello = reliable(PKTCTL_KEEPALIVE, 0);
    hello.insert(hello.end(), hello.begin(), hello.end());
    ASSERT_TRUE(openalone(b, &reliablepacketlayer, hello, 28));
    const struct {
        const char* what;
        Bytes before;       // arrives first, a read of its own
        size_t cut;         // the packet's bytes in the read with it
    } cases[] = {
        {"split after the start byte", {}, 1},
        {"split inside the header", {}, 5},
        {"split after the header", {}, 6},
        {"split before its last byte", {}, 10},
        {"behind a length one past the payload", {0xFE, 29}, 11},
        {"behind a length one past the payload, split", {0xFE, 29}, 4},
    };
    uint8_t seq = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes p = reliable(seq, 0, std::string(5, (char)('a' + seq)));
        const size_t had = b.count();
        for (int copy = 0; copy < 2; copy++) {
            Bytes first = c.before;
            first.insert(first.end(), p.begin(), p.begin() + (ptrdiff_t)c.cut);
            inject(1, first);
            ticks(1);
            if (c.cut < p.size()) {
                EXPECT_EQ(b.count(), had + (size_t)copy) << "not before it is whole";
                inject(1, Bytes(p.begin() + (ptrdiff_t)c.cut, p.end()));
                ticks(1);
            }
            EXPECT_EQ(b.count(), had + 1) << (copy ? "the resend is no second delivery" : "delivered");
        }
        seq++;
    }
}

// Forged and damaged packets are refused and counted by the layer that
// refused them; bytes outside any packet count as garbage.
struct Forged {
    const char* what;
    bool datagram;
    std::vector<Bytes> packets;
    NETDROP where;
    uint32_t dropped;
    uint32_t garbage;   // at least
};

Bytes damaged(Bytes p)
{
    p.back() ^= 1;
    return p;
}

void PrintTo(const Forged& f, std::ostream* os)
{
    *os << f.what;
}

struct ReliableForged : ReliableTest, ::testing::WithParamInterface<Forged> {
};

TEST_P(ReliableForged, RefusedPacketsAreCountedWhereTheyWereRefused)
{
    const Forged& c = GetParam();
    makelink(c.datagram);
    ASSERT_TRUE(openalone(b, &reliablepacketlayer, reliable(PKTCTL_KEEPALIVE, 0), 100));
    netstats_reset();
    for (const Bytes& p : c.packets) {
        inject(1, p);
        ticks(1);
    }
    NETSTATS n = netstats();
    EXPECT_EQ(n.by[c.where], c.dropped);
    EXPECT_EQ(n.dropped, c.dropped);
    EXPECT_GE(n.garbage, c.garbage);
}

INSTANTIATE_TEST_SUITE_P(
    Packets, ReliableForged,
    ::testing::Values(
        Forged{"bad check", false, {damaged(reliable(1, 0, "p1"))}, NETDROP_FRAME, 1, 3},
        Forged{"bad check, datagram", true, {damaged(reliable(1, 0, "p1"))}, NETDROP_FRAME, 1, 8},
        Forged{"length above the payload", false, {reliable(1, 0, std::string(120, 'x'))}, NETDROP_FRAME, 1, 2},
        Forged{"length above the payload, datagram", true, {reliable(1, 0, std::string(120, 'x'))}, NETDROP_FRAME,
               1, 126},
        Forged{"unknown control", true, {reliable(0x90, 0)}, NETDROP_RELIABLE, 1, 0},
        Forged{"replayed frame", true, {reliable(1, 0, "p1"), reliable(1, 0, "p1")}, NETDROP_RELIABLE, 1, 0},
        Forged{"bytes without a start", false, {Bytes{1, 2, 3}}, NETDROP_FRAME, 0, 3}));

TEST_F(ReliableTest, ARefusingReceiverHoldsTheWindowUntilItAccepts)
{
    makelink(false);
    ASSERT_TRUE(openpair(&reliablepacketlayer));
    b.accept = 0;
    int sent = 0, idle = 0;
    for (int t = 0; t < 2000 && idle < 100; t++) {
        std::string p = payload(sent);
        if (sendconnection(&a.conn, p.data(), (int32_t)p.size())) {
            sent++;
            idle = 0;
        } else {
            idle++;
            testlink_tick();
        }
    }
    // 31 wait refused at the receiver (acknowledged), 31 more fill the
    // sender's window: then sendpacket answers 0.
    EXPECT_EQ(sent, 62);
    EXPECT_EQ(b.count(), 0u);
    EXPECT_EQ(a.lost.load() + b.lost.load(), 0);
    b.accept = 1;
    until(b, 62, 2000);
    expectrun(b, 62);
    std::string p = payload(62);
    EXPECT_EQ(sendconnection(&a.conn, p.data(), (int32_t)p.size()), 1);
}

TEST_F(ReliableTest, ASilentPeerLeavesTheOpenToItsWaitHook)
{
    makelink(false);
    static std::atomic<int> waits;
    waits = 0;
    a.conn.waithook = [](PKTCONN*) { return (int)(++waits >= 25); };
    ASSERT_EQ(createcapture(64, 0), 1);
    int old = pkttracelevel.exchange(2);
    uint32_t start = getticks();
    EXPECT_EQ(openconnection(&a.conn, &reliablepacketlayer, ops(), 250, 6), 0);
    EXPECT_EQ(waits.load(), 25);
    EXPECT_EQ(getticks() - start, 25u);
    EXPECT_EQ(a.conn.work, nullptr);    // its own "PKTBUF" went
    EXPECT_FALSE(listed(activeconnections(), &a.conn));
    EXPECT_FALSE(listed(closedconnections(), &a.conn));
    EXPECT_EQ(connectionprocessing(), 0);
    TestLinkCounts c = testlink_counts(end(0));
    EXPECT_EQ(c.opens, 1);
    EXPECT_EQ(c.closes, 1);
    EXPECT_EQ(a.lost.load(), 0);
    std::string tags;
    for (int i = 0; i < capturecount(); i++) {
        CAPTUREENTRY e;
        captureentry(i, &e);
        tags += std::string((const char*)e.room + e.datalength) + ";";
    }
    EXPECT_EQ(tags, "OpenPktConn;conn aborted;OpenPktConn Failed;");
    pkttracelevel = old;
    freecapture();
}

TEST_F(ReliableTest, AConnectionThatHearsNothingTimesOutAndCallsTheLostHook)
{
    makelink(false);
    ASSERT_TRUE(openpair(&reliablepacketlayer));
    int t = silence(1);
    // The last packet heard came within a keep-alive period of the cut.
    EXPECT_GE(t, packetlayertimeout() - 4);
    EXPECT_LE(t, packetlayertimeout() + 1);
    EXPECT_EQ(a.lost.load(), 1);
    EXPECT_TRUE(listed(closedconnections(), &a.conn));
    EXPECT_EQ(a.conn.countdown, 0);
    EXPECT_EQ(sendconnection(&a.conn, "x", 1), 0);
    EXPECT_EQ(testlink_counts(end(0)).closes, 1);
}

// Each side's payloads start with its own letter, which its echo hook
// knows (as the session's name their sender).
std::string tagged(char side, int i)
{
    return side + payload(i).substr(1);
}

template <char SIDE>
int ours(PKTCONN*, const void* data, int32_t length)
{
    return length > 0 && *static_cast<const char*>(data) == SIDE;
}

// A line that echoes what it is sent (a modem left in command mode with
// its echo on).  The keep-alives that come back are what a peer's would
// be, so they open the connection; but no data packet of ours is taken for
// the peer's, and once the line is seen echoing nothing of ours keeps the
// connection alive: it times out as with a silent peer.
TEST_F(ReliableTest, ALineThatEchoesNeverTakesOurOwnPacketsForThePeers)
{
    makelink(false);
    a.conn.echohook = ours<'A'>;
    ASSERT_TRUE(openalone(a, &reliablepacketlayer, reliable(PKTCTL_KEEPALIVE, 0)));
    const uint32_t dropped = netstats().by[NETDROP_RELIABLE];
    for (int i = 0; i < 3; i++)
        ASSERT_EQ(sendconnection(&a.conn, tagged('A', i).data(), (int32_t)tagged('A', i).size()), 1);
    int t = 0;
    for (; listed(activeconnections(), &a.conn) && t < 2000; t++) {
        for (const Bytes& w : testlink_take(end(0)))
            inject(0, w);
        testlink_tick();
    }
    EXPECT_TRUE(a.payloads().empty()) << "our own payloads came up as the peer's";
    EXPECT_EQ(a.lost.load(), 1);
    EXPECT_LE(t, packetlayertimeout() + 10);
    EXPECT_GT(netstats().by[NETDROP_RELIABLE], dropped) << "the echoes are counted as refused";
}

// The line echoes for a while (the far modem is not on the call yet),
// then carries to the peer, both sending all along: every payload crosses
// once, whole and in order, and none of ours comes back as the peer's
// (taken, it would have had the peer's own of that sequence dropped).
TEST_F(ReliableTest, AfterAnEchoingSpellThePeersPayloadsAllArriveAndNoneOfOurs)
{
    makelink(false);
    a.conn.echohook = ours<'A'>;
    b.conn.echohook = ours<'B'>;
    ASSERT_TRUE(openpair(&reliablepacketlayer));
    const int n = 40;
    int sent[2] = {0, 0};
    auto sendsome = [&] {
        for (int side = 0; side < 2; side++) {
            const std::string d = tagged(side ? 'B' : 'A', sent[side]);
            if (sent[side] < n && sendconnection(side ? &b.conn : &a.conn, d.data(), (int32_t)d.size()))
                sent[side]++;
        }
    };
    for (int t = 0; t < 60; t++) {
        sendsome();
        testlink_take(end(1));      // the peer is not heard
        for (const Bytes& w : testlink_take(end(0)))
            inject(0, w);
        testlink_tick();
    }
    for (int t = 0; t < 2000 && (a.count() < (size_t)n || b.count() < (size_t)n); t++) {
        sendsome();
        testlink_tick();
    }
    for (int side = 0; side < 2; side++) {
        const std::vector<std::string> got = side ? b.payloads() : a.payloads();
        ASSERT_EQ(got.size(), (size_t)n) << "side " << side;
        for (int i = 0; i < n; i++)
            ASSERT_EQ(got[i], tagged(side ? 'A' : 'B', i)) << "side " << side << " payload " << i;
    }
    EXPECT_EQ(a.lost + b.lost, 0);
}

TEST_F(ReliableTest, TheTimeOutHookGivesMoreTicks)
{
    makelink(false);
    static int asked;
    asked = 0;
    a.conn.timeouthook = [](PKTCONN*) { return (int32_t)(asked++ ? 0 : 30); };
    ASSERT_TRUE(openpair(&reliablepacketlayer));
    int t = silence(1);
    EXPECT_EQ(asked, 2);
    EXPECT_GE(t, packetlayertimeout() + 30 - 4);
    EXPECT_LE(t, packetlayertimeout() + 30 + 1);
    EXPECT_EQ(a.lost.load(), 1);
}

TEST_F(ReliableTest, ACloseSendsItsCloseUpToThreeTimes)
{
    makelink(false);
    ASSERT_TRUE(openpair(&reliablepacketlayer));
    // Heard: the peer shuts down at its next tick and calls its lost hook.
    EXPECT_EQ(closeconnection(&a.conn), 1);
    EXPECT_EQ(testlink_counts(end(0)).closes, 1);
    ticks(1);
    EXPECT_EQ(b.lost.load(), 1);
    EXPECT_TRUE(listed(closedconnections(), &b.conn));
    EXPECT_EQ(closeconnection(&b.conn), 1);
    EXPECT_FALSE(listed(closedconnections(), &b.conn));
    EXPECT_EQ(a.lost.load(), 0);
}

TEST_F(ReliableTest, ACloseTheLinkRefusesTriesThreeTimes)
{
    makelink(false);
    ASSERT_TRUE(openpair(&reliablepacketlayer));
    TestLinkFaults refuse;
    refuse.refuse = 1;
    testlink_faults(end(0), refuse);
    uint32_t start = getticks();
    EXPECT_EQ(closeconnection(&a.conn), 1);
    EXPECT_EQ(testlink_counts(end(0)).refused, 3);
    EXPECT_EQ(getticks() - start, 6u);      // a tick after each failure, then 3
}

TEST_F(ReliableTest, StateDumpAndWorkAreaOfTheCallersOwn)
{
    makelink(true);
    int32_t size = openpacketconnection(nullptr, ops(), 250, 6);
    EXPECT_EQ(size, openconnection(nullptr, &reliablepacketlayer, ops(), 250, 6));
    EXPECT_LT(openpacketconnection(nullptr, ops(), 28, 6), size);
    TestLink* stream = testlink_create(false);
    EXPECT_LT(size, openpacketconnection(nullptr, testlink_ops(stream), 250, 6));
    testlink_destroy(stream);
    // Exactly the size reported, and nothing past it is touched (ASan).
    std::vector<uint8_t> area((size_t)size);
    a.conn.work = area.data();
    ASSERT_TRUE(openalone(a, &reliablepacketlayer, reliable(PKTCTL_KEEPALIVE, 0)));
    sendconnection(&a.conn, "one", 3);
    sendconnection(&a.conn, "two", 3);
    inject(0, reliable(PKTCTL_KEEPALIVE, 1));
    inject(0, reliable(1, 1, "in"));
    ticks(1);
    char text[512] = "state:\n";
    dumppacketconnection(&a.conn, text, sizeof text);
    EXPECT_STREQ(text, "state:\n"
                       "nextsend 00000003\n"
                       "lastack  00000001\n"
                       "numfree  0000001e\n"
                       "numsent  00000001\n"
                       "nextrecv 00000002\n"
                       "nextwait 00000021\n"
                       "numwait  0000001f\n"
                       "numokay  00000000\n");
    EXPECT_EQ(closeconnection(&a.conn), 1);
    EXPECT_EQ(a.conn.work, area.data());   // the caller's, kept
    EXPECT_EQ(closeconnection(&a.conn), 0); // closed already
    a.conn.work = nullptr;
}

TEST_F(ReliableTest, MisuseStops)
{
    makelink(false);
    EXPECT_EXIT(openconnection(&a.conn, &reliablepacketlayer, ops(), 251, 6), testing::ExitedWithCode(3),
                "openpacketconnaction - MAXIMUM SUPPORTED PACKET SIZE IS 250.\n");
    TestLink* small = testlink_create(true, 100);
    EXPECT_EXIT(openpacketconnection(nullptr, testlink_ops(small), 250, 6), testing::ExitedWithCode(3),
                "openpacketconnection - PACKETSIZE IS GREATER THAN TRANSPORT LAYER`S MAXIMUM\n");
    testlink_destroy(small);
    a.conn.countdown = 5;
    EXPECT_EXIT(openconnection(&a.conn, &reliablepacketlayer, ops(), 250, 6), testing::ExitedWithCode(3),
                "openpacketconnection - CALLED WITH AN ACTIVE PKTCONN.\n");
    a.conn.countdown = 0;
    int32_t old = packetlayer_timeout(0);
    EXPECT_EXIT(openconnection(&a.conn, &reliablepacketlayer, ops(), 250, 6), testing::ExitedWithCode(3),
                "packetlayer_timeout - MUST BE NONZERO\n");
    packetlayer_timeout(old);
    ASSERT_TRUE(openpair(&reliablepacketlayer));
    char big[251] = {};
    EXPECT_EQ(sendconnection(&a.conn, big, 250), 1);
    EXPECT_EXIT(sendconnection(&a.conn, big, 251), testing::ExitedWithCode(3),
                "sendpacket - TOO MUCH DATA TO FIT INTO ONE PACKET.\n");
    EXPECT_EQ(sendconnection(&a.conn, big, 0), 0);
}

TEST_F(ReliableTest, CaptureSwitchWritesAReadableDumpAtExit)
{
    makelink(false);
    // The death test's child runs this test again: it writes where the
    // parent, which made the folder, reads.
    const char* given = getenv("KESTO_TEST_CAPTUREFILE");
    std::optional<testutil::TempDir> dir;
    if (!given)
        dir.emplace();
    std::string path = given ? given : *dir / "capture.txt";
    testutil::ScopedEnv handed("KESTO_TEST_CAPTUREFILE", path.c_str());
    EXPECT_EXIT(
        {
            setenv("KESTO_CAPTURE", path.c_str(), 1);
            capturestartup();
            openpair(&reliablepacketlayer);
            sendconnection(&a.conn, "hello", 5);
            until(b, 1, 100);
            closeconnection(&a.conn);
            exitprogramstatus(0);
        },
        testing::ExitedWithCode(0), "");
    std::string dump = testutil::readfile(path);
    for (const char* tag : {"OpenPktConn Success", " sent ", " qdat ", " recv ", "ClosePktConn", "connclosed"})
        EXPECT_NE(dump.find(tag), std::string::npos) << tag;
    // Every line: tick, attention, connection number, label, text, bytes.
    bool sent = false;
    for (size_t at = dump.find('\n'); at != std::string::npos && !sent; at = dump.find('\n', at + 1)) {
        const std::string_view l = std::string_view(dump).substr(at + 1);
        sent = l.size() > 16 && charset::allof(l.substr(0, 8), "0123456789abcdef") && l.substr(8, 6) == "      " &&
               charset::allof(l.substr(14, 2), "0123456789abcdef") &&
               l.substr(16).starts_with(": 00000001 ____ sent  fe 05 01 ");
    }
    EXPECT_TRUE(sent);
}

TEST_F(ReliableTest, ThreadsSendProcessAndNotifyAtOnce)
{
    makelink(false);
    ASSERT_TRUE(openpair(&reliablepacketlayer));
    testlink_stepper(0);
    const int n = 400;
    std::atomic<bool> done{false};
    std::thread timer([&] {
        for (int t = 0; t < 400000 && !done; t++) {
            testlink_tick();
            std::this_thread::yield();
        }
    });
    std::thread linkthread([&] {
        while (!done) {
            testlink_notify(end(1));
            testlink_notify(end(0));
            packetconncounts(&b.conn);
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < n;) {
        std::string p = payload(i);
        if (sendconnection(&a.conn, p.data(), (int32_t)p.size()))
            i++;
        else
            std::this_thread::yield();
        if (i % 50 == 0)
            sendconnection(&b.conn, "back", 4);
    }
    for (int spin = 0; b.count() < (size_t)n && spin < 2000000; spin++)
        std::this_thread::yield();
    done = true;
    timer.join();
    linkthread.join();
    testlink_stepper(1);
    expectrun(b, n);
    EXPECT_EQ(packetconncounts(&b.conn).delivered, (uint32_t)n);
}

} // namespace
