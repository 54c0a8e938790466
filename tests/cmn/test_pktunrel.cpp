/*
 * Drives the unreliable packet layer over a simulated link, with the fixture's two connections a
 * and b as its ends. Payloads go in through sendconnection or as hand-built packets through
 * inject, move when ticks runs, and come out in the receiver's payload list. The tests fix what
 * the layer does without resending: damaged or refused payloads are lost, later ones still arrive,
 * and idle ticks yield keep-alives. Wrong sizes end the program with exit code 3.
 */
#include "cmn/pktunrel.h"

#include "cmn/netstats.h"
#include "cmn/pktlayer.h"
#include "pktfixture.h"

#include <gtest/gtest.h>

using namespace pkttest;

namespace {

struct UnreliableTest : LinkFixture {
    // Takes the packets that side has written since the last call, so a call whose result is
    // ignored clears the record before a measured stretch.
    std::vector<Bytes> written(int side) { return testlink_take(end(side)); }
};

TEST_F(UnreliableTest, KeepAlivesOnceTheCountdownRanOutAndEveryTickAfter)
{
    makelink(false);
    a.conn.keepalive = 3;
    ASSERT_TRUE(openalone(a, &unreliablepacketlayer, unreliable(0)));
    written(0);
    const Bytes keepalive = {0xfe, 0x00, 0x15, 0x66};
    std::vector<size_t> perTick;
    for (int t = 0; t < 6; t++) {
        ticks(1);
        std::vector<Bytes> w = written(0);
        for (const Bytes& p : w)
            EXPECT_EQ(p, keepalive);
        // With 3 set, the open leaves 2, the first tick leaves 1 and the second reaches 0 and
        // sends. The countdown is not reloaded, or gaps would follow.
        perTick.push_back(w.size());
    }
    // The open's tick counted the first of three down.
    EXPECT_EQ(perTick, (std::vector<size_t>{0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(closeconnection(&a.conn), 1);
    EXPECT_EQ(written(0), (std::vector<Bytes>{{0xfe, 0xff, 0x25, 0x56}}));
}

TEST_F(UnreliableTest, PayloadsArriveAndDamagedOnesAreDroppedSilently)
{
    makelink(true);
    ASSERT_TRUE(openpair(&unreliablepacketlayer));
    EXPECT_EQ(sendconnection(&a.conn, "one", 3), 1);
    ticks(1);
    EXPECT_EQ(b.payloads(), (std::vector<std::string>{"one"}));
    netstats_reset();
    // A damaged packet, then two packets in one datagram.
    Bytes bad = unreliable(3, "two");
    // One flipped bit leaves the length byte alone, so the packet still has its full size but
    // fails its check.
    bad[5] ^= 1;
    inject(1, bad);
    Bytes two = unreliable(5, "three");
    Bytes four = unreliable(4, "four");
    two.insert(two.end(), four.begin(), four.end());
    inject(1, two);
    // Drops what b wrote earlier, so the loop below sees just the answer to the damaged packet.
    written(1);
    ticks(1);
    EXPECT_EQ(b.payloads(), (std::vector<std::string>{"one", "three", "four"}));
    EXPECT_EQ(packetconncounts(&b.conn).garbage, (uint32_t)bad.size());
    EXPECT_EQ(netstats().by[NETDROP_FRAME], 1u) << "the damaged datagram, once";
    EXPECT_EQ(netstats().garbage, (uint32_t)bad.size());
    for (const Bytes& p : written(1))
        EXPECT_EQ(p[1], 0) << "nothing but keep-alives: no one asks again";
    // A refusal loses the payload.
    b.accept = 0;
    sendconnection(&a.conn, "lost", 4);
    ticks(1);
    b.accept = 1;
    sendconnection(&a.conn, "five", 4);
    ticks(1);
    EXPECT_EQ(b.payloads().back(), "five");
    EXPECT_EQ(b.count(), 4u);
    EXPECT_EQ(netstats().by[NETDROP_RELIABLE], 1u) << "the refused payload";
}

TEST_F(UnreliableTest, LengthFFIsAlwaysAClose)
{
    makelink(false);
    ASSERT_TRUE(openpair(&unreliablepacketlayer));
    // A length of 255 cannot mean a payload, since packets stop at 250 bytes.
    inject(1, unreliable(0xFF));
    ticks(2);
    EXPECT_EQ(b.lost.load(), 1);
    EXPECT_TRUE(listed(closedconnections(), &b.conn));
    EXPECT_EQ(sendconnection(&b.conn, "x", 1), 0);
}

TEST_F(UnreliableTest, DropsLoseWholePayloadsOnly)
{
    makelink(false);
    ASSERT_TRUE(openpair(&unreliablepacketlayer));
    TestLinkFaults f;
    f.drop = 20;
    f.corrupt = 10;
    f.split = 30;
    // Set after the pair is open, so the faults hit payloads and not the opening.
    testlink_faults(end(0), f);
    for (int i = 0; i < 300; i++) {
        std::string p = payload(i);
        sendconnection(&a.conn, p.data(), (int32_t)p.size());
        ticks(1);
    }
    ticks(2);
    // What arrived is a run of whole payloads in their order.
    std::vector<std::string> got = b.payloads();
    EXPECT_GT(got.size(), 150u);
    // Fewer than 300 shows that the faults really took effect.
    EXPECT_LT(got.size(), 300u);
    // Lost payloads are skipped and a match is consumed: after 0 and 2 arrive, next is 3.
    int next = 0;
    for (const std::string& p : got) {
        while (next < 300 && payload(next) != p)
            next++;
        ASSERT_LT(next, 300) << "a payload that was never sent, or out of order";
        next++;
    }
}

TEST_F(UnreliableTest, MisuseStops)
{
    makelink(false);
    EXPECT_EXIT(openconnection(&a.conn, &unreliablepacketlayer, ops(), 255, -1), testing::ExitedWithCode(3),
                "openpacketconnaction - MAXIMUM SUPPORTED PACKET SIZE IS 250.\n");
    TestLink* small = testlink_create(true, 200);
    // 196 bytes plus 4 of framing just fill the link's 200; 197 would need 201.
    EXPECT_EQ(openunreliableconnection(nullptr, testlink_ops(small), 196, -1) > 0, true);
    EXPECT_EXIT(openunreliableconnection(nullptr, testlink_ops(small), 197, -1), testing::ExitedWithCode(3),
                "openpacketconnection - PACKETSIZE IS GREATER THAN TRANSPORT LAYER`S MAXIMUM\n");
    testlink_destroy(small);
    ASSERT_TRUE(openpair(&unreliablepacketlayer, 100));
    char big[101] = {};
    EXPECT_EQ(sendconnection(&a.conn, big, 100), 1);
    EXPECT_EXIT(sendconnection(&a.conn, big, 101), testing::ExitedWithCode(3),
                "sendpacket - TOO MUCH DATA TO FIT INTO ONE PACKET.\n");
}

} // namespace
