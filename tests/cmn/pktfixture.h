// Two packet connections over the in-memory test link, with hooks that
// collect what arrives, and hand-made packets for a peer played by the test.
#pragma once
#include "cmn/memstd.h"
#include "cmn/pktconn.h"
#include "cmn/ticks.h"
#include "testlink.h"
#include "win/abort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace pkttest {

using Bytes = std::vector<uint8_t>;

// One side: its connection and what its hooks saw.
struct Peer {
    PKTCONN conn{};
    // Guards got, which the receive hook fills while the test reads it; payloads() therefore hands
    // out a copy, never a reference.
    std::mutex lock;
    std::vector<std::string> got;
    // While this is 0 the receive hook turns packets down and records nothing, so a test can play
    // a side that refuses data.
    std::atomic<int> accept{1};
    std::atomic<int> lost{0};
    std::vector<std::string> payloads()
    {
        std::lock_guard<std::mutex> l(lock);
        return got;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> l(lock);
        return got.size();
    }
};

// The hooks are plain functions that get just the connection, so this map leads them back to their
// Peer. The lock covers the map alone, not the Peer found in it.
inline std::mutex g_peerlock;
inline std::map<PKTCONN*, Peer*> g_peers;

// The pointer is used after the lock is gone. That holds because TearDown closes the connections
// before it erases their entries.
inline Peer* peerof(PKTCONN* c)
{
    std::lock_guard<std::mutex> l(g_peerlock);
    auto it = g_peers.find(c);
    return it == g_peers.end() ? nullptr : it->second;
}

// Returns 1 once the payload is stored, 0 when the connection is unknown or its Peer is not
// accepting. The bytes are copied, so data need not outlive the call.
inline int receivehook(PKTCONN* c, const void* data, int32_t length)
{
    Peer* p = peerof(c);
    if (!p || !p->accept.load())
        return 0;
    std::lock_guard<std::mutex> l(p->lock);
    p->got.emplace_back(static_cast<const char*>(data), (size_t)length);
    return 1;
}

inline int losthook(PKTCONN* c)
{
    if (Peer* p = peerof(c))
        p->lost++;
    return 0;
}

// Six header bytes, then the payload. The length byte comes from the payload and holds at most
// 255. The 4 given to the seal is the index of the two zero bytes.
inline Bytes reliable(uint8_t seqorcode, uint8_t ack, const std::string& payload = "")
{
    Bytes p = {0xFE, (uint8_t)payload.size(), seqorcode, ack, 0, 0};
    p.insert(p.end(), payload.begin(), payload.end());
    return testlink_seal(p, 4);
}
// The length byte is the caller's and is not checked against the payload, so a test can send a
// packet whose stated length is wrong.
inline Bytes unreliable(uint8_t length, const std::string& payload = "")
{
    Bytes p = {0xFE, length, 0, 0};
    p.insert(p.end(), payload.begin(), payload.end());
    return testlink_seal(p, 2);
}

// Payload i of a run: 1..250 bytes, its own content.
inline std::string payload(int i)
{
    // Payload 0 has 1 byte, payload 1 has 38, payload 7 has 1 + 259 % 250 = 10. As 37 and 250
    // share no factor, 250 payloads in a row all differ in length.
    std::string s((size_t)(1 + (i * 37) % 250), '\0');
    for (size_t k = 0; k < s.size(); k++)
        s[k] = (char)(i * 7 + k * 13);
    return s;
}

struct LinkFixture : ::testing::Test {
    TestLink* link = nullptr;
    Peer a, b;
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        abortreset();
        if (!memclasses[0].load())
            initmemdefault();
        testlink_stepper(1);
    }
    // The order matters: connections close while their link and map entries still exist, and the
    // link goes last. The map is global but its keys point into this fixture, so entries left
    // behind would dangle in the next test.
    void TearDown() override
    {
        // A side that was never opened, or is closed already, has neither work nor filters and is
        // skipped.
        for (Peer* p : {&a, &b})
            if (p->conn.work || p->conn.filters)
                closeconnection(&p->conn);
        testlink_stepper(0);
        {
            std::lock_guard<std::mutex> l(g_peerlock);
            g_peers.erase(&a.conn);
            g_peers.erase(&b.conn);
        }
        testlink_destroy(link);
        aborthook = nullptr;
        abortreset();
    }
    // Must run before end(), ops() or any open, which all use link. Side 0 is a and side 1 is b.
    void makelink(bool datagram, uint16_t maxpacket = 0, uint8_t minpayload = 0)
    {
        link = testlink_create(datagram, maxpacket, minpayload);
        for (int i = 0; i < 2; i++) {
            Peer* p = i ? &b : &a;
            testlink_attach(&p->conn, end(i));
            p->conn.receivehook = receivehook;
            p->conn.losthook = losthook;
            std::lock_guard<std::mutex> l(g_peerlock);
            g_peers[&p->conn] = p;
        }
    }
    TestLinkEnd* end(int side) { return testlink_end(link, side); }
    const LinkOps* ops() { return testlink_ops(link); }
    int openpair(const PacketLayer* layer, int32_t payload = 250, int32_t windowbits = 6)
    {
        return testlink_openpair(&a.conn, &b.conn, layer, payload, windowbits);
    }
    // Opens one side against the test's own hand-made peer: a keep-alive
    // from the peer waits already, so the open hears it at once.
    int openalone(Peer& p, const PacketLayer* layer, const Bytes& hello, int32_t payload = 250,
                  int32_t windowbits = 6)
    {
        testlink_inject(end(&p == &b ? 1 : 0), hello.data(), (int32_t)hello.size());
        return openconnection(&p.conn, layer, ops(), payload, windowbits) != 0;
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; i++)
            testlink_tick();
    }
    // Ticks until the peer has n payloads (at most 'limit' ticks); the ticks taken.
    int until(Peer& p, size_t n, int limit)
    {
        // A result equal to limit does not tell success from giving up, as the last payload may
        // come on the last tick; check count() for that.
        int t = 0;
        while (p.count() < n && t < limit) {
            testlink_tick();
            t++;
        }
        return t;
    }
    void inject(int side, const Bytes& bytes) { testlink_inject(end(side), bytes.data(), (int32_t)bytes.size()); }
};

inline bool listed(QUEUE* q, PKTCONN* c)
{
    return qposition(q, c) >= 0;
}

} // namespace pkttest
