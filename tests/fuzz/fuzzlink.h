// Shared driver of the packet-layer fuzz targets: one open connection a
// run, on end 0 of an in-memory link (a stream or datagrams), fed by a peer
// the input plays.  After the mode byte the input is a list of records
// (op, n, n bytes): raw bytes as one write or datagram, a well-framed data
// packet or control packet built from the record's bytes, or a few ticks.
// Everything fed is kept, so a target can check each delivered payload
// against the valid packets that were really on the line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cmn/memstd.h"
#include "cmn/pktconn.h"
#include "testlink.h"
#include "win/wintimer.h"

namespace fuzzlink {

using Bytes = std::vector<uint8_t>;

struct Run {
    PKTCONN conn{};
    Bytes fed;                          // every byte given to the connection
    std::vector<std::string> got;       // payloads accepted
    uint8_t mode = 0;
    int calls = 0;
};

inline Run* g_run;

inline int receive(PKTCONN*, const void* data, int32_t n)
{
    Run* r = g_run;
    // Mode bit 1: every third offer is refused (offered again later).
    if ((r->mode & 2) && ++r->calls % 3 == 0)
        return 0;
    r->got.emplace_back(static_cast<const char*>(data), (size_t)n);
    return 1;
}

inline TestLink* link(bool datagram)
{
    static TestLink* links[2];
    if (!links[0]) {
        initmem(16 << 20);
        testlink_stepper(1);
        // Keeps the secondary timer's thread (never woken here) for the
        // whole run, instead of one a connection.
        addwintimer([] {});
        links[0] = testlink_create(false);
        links[1] = testlink_create(true);
    }
    return links[datagram ? 1 : 0];
}

// Opens, plays the records and closes; the connection's payload size (mode
// bit 5: 28, else 250), 0 for an input out of bounds.  'frame' builds a
// packet from a record: data (true) or control, and the record's bytes.
inline int32_t play(Run& r, const uint8_t* data, size_t size, const PacketLayer* layer, const Bytes& hello,
                    Bytes (*frame)(bool data, const uint8_t* p, size_t n))
{
    if (size < 1 || size > 2048)
        return 0;
    r.mode = data[0];
    int32_t payload = (r.mode & 0x20) ? 28 : 250;
    bool datagram = r.mode & 1;
    TestLink* l = link(datagram);
    TestLinkEnd* self = testlink_end(l, 0);
    TestLinkEnd* peer = testlink_end(l, 1);
    testlink_take(peer);
    g_run = &r;
    testlink_attach(&r.conn, self);
    r.conn.receivehook = receive;
    testlink_inject(self, hello.data(), (int32_t)hello.size());
    r.fed = hello;
    if (!openconnection(&r.conn, layer, testlink_ops(l), payload, 6))
        __builtin_trap();
    // Packets of our own out, for the peer's acknowledgements to meet.
    for (int i = 0; i < ((r.mode >> 2) & 7) * 5; i++)
        sendconnection(&r.conn, "payload", 7);
    int ticks = 0;
    for (size_t at = 1; at + 2 <= size && ticks < 512;) {
        uint8_t op = data[at];
        size_t n = std::min((size_t)data[at + 1], size - at - 2);
        const uint8_t* p = data + at + 2;
        at += 2 + n;
        Bytes bytes;
        switch (op & 3) {
        case 0: bytes.assign(p, p + n); break;
        case 1: bytes = frame(true, p, n); break;
        case 2: bytes = frame(false, p, n); break;
        case 3:
            for (int t = (n ? p[0] & 7 : 0); t >= 0; t--, ticks++)
                testlink_tick();
            continue;
        }
        if (!bytes.empty()) {
            testlink_inject(self, bytes.data(), (int32_t)bytes.size());
            r.fed.insert(r.fed.end(), bytes.begin(), bytes.end());
        }
        testlink_tick();
        ticks++;
        testlink_take(self);
    }
    closeconnection(&r.conn);
    testlink_take(self);
    testlink_take(peer);
    if (r.conn.work || r.conn.filters || qposition(activeconnections(), &r.conn) >= 0 ||
        qposition(closedconnections(), &r.conn) >= 0)
        __builtin_trap();
    g_run = nullptr;
    return payload;
}

} // namespace fuzzlink
