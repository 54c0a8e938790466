// The in-memory test link: a LinkOps pair joined by two one-way pipes, as a
// byte stream (a serial cable) or as datagrams (a network connection), with
// a seeded fault injector on what each end writes (whole writes, or a noisy
// line's bytes and latency).  Tests of the packet
// layers, and later of the links and the session, open packet connections
// over it and step the library ticks by hand.
//
//     TestLink* link = testlink_create(false);       // a stream
//     testlink_attach(&a, testlink_end(link, 0));
//     testlink_attach(&b, testlink_end(link, 1));
//     testlink_stepper(true);                        // every wait steps a tick
//     testlink_openpair(&a, &b, &reliablepacketlayer, 250, 6);
//     sendconnection(&a, "abc", 3);
//     testlink_tick();                               // one tick: both processed
//     ...
//     closeconnection(&a); closeconnection(&b);
//     testlink_stepper(false);
//     testlink_destroy(link);
//
// Ticks: testlink_tick() moves the library tick on (advanceticks), lets the
// delayed datagrams that fell due arrive, and runs every connection's
// processing (processconnections) on the calling thread, as the secondary
// timer would.  With the stepper on, each system-task pass is such a tick,
// so the library's waits on the main thread (an open waiting for its peer,
// a close's pauses) step ticks themselves and return at once.
//
// Data arrives through poll, as on a serial port: the layer's processing
// polls the link, which calls the receive notify when something waits.
// testlink_notify calls it directly, as a link thread would.
#pragma once
#include <cstdint>
#include <vector>

#include "cmn/pktconn.h"

struct TestLinkFaults {
    uint32_t seed = 1;
    int drop = 0;           // percent of writes lost whole
    int corrupt = 0;        // percent of writes with one byte changed
    int duplicate = 0;      // percent of writes arriving twice
    int junk = 0;           // percent of writes preceded by 1..8 random bytes
    int split = 0;          // streams: percent of reads that take only part of what waits
    int reorder = 0;        // datagrams: percent put ahead of the one written before
    int delay = 0;          // datagrams: each held up to this many ticks
    int refuse = 0;         // nonzero: every write is refused (returns 0)
    int full = 0;           // nonzero: no transmit space
    uint32_t lose = 0;      // bit n: the n-th write from now on (0 the first) is lost
    int echo = 0;           // nonzero: every write also comes back to its own end
    // A noisy line (streams and datagrams): per mille of bytes lost or with
    // one bit flipped, and every write arriving this many ticks late.
    int bytedrop = 0;
    int bytecorrupt = 0;
    int latency = 0;
};

struct TestLink;
struct TestLinkEnd;

// A pair of ends; limits as the LinkOps word (maximum packet, minimum
// payload); datagram links hold datagrams of up to 'maxpacket' (or any) bytes.
TestLink* testlink_create(bool datagram, uint16_t maxpacket = 0, uint8_t minpayload = 0);
void testlink_destroy(TestLink* link);
const LinkOps* testlink_ops(TestLink* link);
TestLinkEnd* testlink_end(TestLink* link, int side);    // 0 or 1
// Binds a connection to an end (its second link word); before the open.
void testlink_attach(PKTCONN* conn, TestLinkEnd* end);

// Faults on what the end writes from now on.
void testlink_faults(TestLinkEnd* end, const TestLinkFaults& faults);
// A cut link: both ends' polls answer dead.
void testlink_cut(TestLink* link, int cut);
// The end's open fails (answers 0) while set.
void testlink_failopen(TestLinkEnd* end, int fail);

// Bytes arriving at the end as one write (or one datagram), past the faults.
void testlink_inject(TestLinkEnd* to, const void* data, int32_t n);
// What the end wrote that has not been read at the other end, one entry
// per write (or datagram), taken out of the pipe.
std::vector<std::vector<uint8_t>> testlink_take(TestLinkEnd* from);
// Bytes (streams) or datagrams waiting to be read at the end.
int32_t testlink_waiting(TestLinkEnd* end);
// Calls the end's receive notify, as a link thread would; 0 when it has none.
int testlink_notify(TestLinkEnd* end);

struct TestLinkCounts {
    int32_t writes;         // write calls that were taken
    int32_t refused;        // write calls refused
    int32_t bytes;          // bytes taken
    int32_t dropped, corrupted, duplicated;
    int32_t opens, closes;
};
TestLinkCounts testlink_counts(TestLinkEnd* end);

// A packet as the packet layers frame it, with its check (crc16 of the
// packet with the two check bytes zero, high byte first) put at 'at'.
std::vector<uint8_t> testlink_seal(std::vector<uint8_t> packet, size_t at);

// One tick by hand (see above).
void testlink_tick();
// The stepper system task on or off.
void testlink_stepper(int on);

// Opens a through openconnection and, once it waits for its peer, b (the
// peer must be open for a to hear it); 1 when both opened.  Needs the
// stepper; gives up after 1000 ticks.  a's and b's own wait hooks are
// asked too.
int testlink_openpair(PKTCONN* a, PKTCONN* b, const PacketLayer* layer, int32_t payload, int32_t windowbits);
