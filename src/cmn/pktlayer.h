// What the reliable and the unreliable packet layer share: the open's
// checks and its wait for the peer, the activity countdown, the shut-down,
// the close exchange, the packet check and the trace.  Each layer's state
// begins with a PKTLAYERSTATE.
//
// Locks: 'lock' guards the state against sends (game thread), processing
// (secondary timer) and receive notifies (link or timer thread);
// 'notifylock' lets one receive notify run at a time and is held while a
// payload goes up to the receive hook, which runs without 'lock'.
#pragma once
#include <atomic>
#include <cstdint>

#include "cmn/pktconn.h"
#include "win/threads.h"

constexpr int32_t PKT_MAXPAYLOAD = 250;
constexpr uint8_t PKT_SYNC = 0xFE;
constexpr int32_t PKT_OPENING = 1000000000;     // activity countdown while opening
// Reads a receive notify makes at most: a link that never runs dry still
// lets the tick go on.
constexpr int PKT_READSPERNOTIFY = 256;

struct PKTLAYERSTATE {
    uint32_t magic;             // set while the state is set up
    PKTCONN* conn;
    const LinkOps* ops;
    int32_t maxpayload;
    uint8_t ownmemory;          // the work area is our "PKTBUF"
    uint8_t active;             // under lock
    uint8_t linkopen;           // ordered by the active list's lock
    std::atomic<uint8_t> opened;    // the open succeeded: the lost hook may be called
    std::atomic<uint8_t> closing;   // a close packet arrived: the next tick shuts down
    uint16_t number;            // connection number, the trace entries' code
    LOCK lock;
    LOCK notifylock;
    uint8_t* recvarea;
    int32_t recvsize;
    int32_t recvfill;
    int32_t keepalive;          // countdown to the next keep-alive
    std::atomic<uint32_t> heard;        // valid packets
    std::atomic<uint32_t> garbage;      // bytes skipped in this receive notify
    std::atomic<uint32_t> garbagetotal;
    std::atomic<uint32_t> delivered;    // payloads accepted by the receive hook
};

// The packet layers' time-out in ticks (400 at load); the session sets 1000.
// Returns the previous value.
int32_t packetlayer_timeout(int32_t ticks);
int32_t packetlayertimeout();

// The open's checks for a header of 'header' bytes; clamps the payload and
// the window bits.  0 when a check stopped the program.
int pktopencheck(PKTCONN* conn, const LinkOps* ops, int32_t* payload, int32_t* windowbits, int header);
// The state at the start of the connection's work area (or a "PKTBUF" of
// 'size' bytes when it has none), zeroed; null when there is no memory.
// Work areas are sized with PKT_WORKSLACK for the alignment.
constexpr int32_t PKT_WORKSLACK = 8;
void* pktworkarea(PKTCONN* conn, int32_t size, uint8_t* ownmemory);
// Sets up the shared part (the connection's layer, locks, defaults for
// zero reloads).
void pktinitstate(PKTLAYERSTATE* s, PKTCONN* conn, const PacketLayer* layer, const LinkOps* ops,
                  int32_t maxpayload, uint16_t number, uint8_t* recvarea, int header, uint8_t ownmemory);
// A send's length: 1 when it can be framed, 0 when empty (an empty packet
// would read as a control packet); too long stops the program.
int pktsendcheck(const PKTLAYERSTATE* s, int32_t length);
// The receive area: one largest packet on datagram links, two on streams.
int32_t pktrecvsize(const LinkOps* ops, int header);
// Opens the link, lists the connection and waits until it heard the peer;
// on failure undoes everything (release frees the layer's own parts).
int pktopenwait(PKTLAYERSTATE* s, LINKNOTIFY notify, void (*release)(PKTLAYERSTATE* s));
// The per-tick activity countdown; 1 when the connection lives on and its
// link polls alive, else it has been shut down.
int pktactivity(PKTLAYERSTATE* s);
// Shut down: out of the active list, link closed, lost hook, closed list.
void pktshutdown(PKTLAYERSTATE* s);
// The owner's close: the close exchange when active (sendclose writes one
// close packet, 1 when it went out), link closed, the state freed.
int pktclose(PKTLAYERSTATE* s, int (*sendclose)(PKTLAYERSTATE* s), void (*release)(PKTLAYERSTATE* s));
// The state behind a connection, or null when it is not set up.
PKTLAYERSTATE* pktstate(PKTCONN* conn);

// Waits n ticks, running system tasks on the main thread and sleeping
// elsewhere; a non-zero system-task result (a break) ends it and is returned.
int pktwait(uint32_t ticks);
// A test's stepped clock: with no timer running, each pass of a wait calls
// 'step' instead of pausing (1: it moved the ticks, 0: it could not, and
// the pass pauses as without it).  Null: none.
void pktsetwaitstep(int (*step)());

// The check: crc16 of the packet with its two check bytes (at 'at') zero,
// stored high byte first.
void pktseal(uint8_t* packet, int32_t length, int at);
bool pktsealed(const uint8_t* packet, int32_t length, int at);

// Reads once from the link into the receive area and parses it: junk and
// damaged packets are skipped and counted as garbage, and every good packet
// goes to 'onpacket' (packet, payload length; its answers summed) and,
// unless that answers negative (not the peer's), reloads the activity
// countdown and counts as heard.  'closelength' is a length
// byte meaning a packet without payload (-1: none); a bad check skips
// 'badskip' bytes.  -1 when the link had nothing.  One notify at a time.
int pktreadonce(PKTLAYERSTATE* s, int header, int closelength, int badskip,
                int (*onpacket)(PKTLAYERSTATE* s, const uint8_t* packet, int32_t payload));

// A trace entry at the packet layers' level (failures are attention
// entries); label: a 32-bit number, or null.
void pkttrace(const PKTLAYERSTATE* s, int level, const char* text, const void* data = nullptr,
              int32_t length = 0, const uint32_t* label = nullptr);

// Hook calls that take a null hook as answering 0.
int pkthook(PKTHOOK hook, PKTCONN* conn);

// The counters of a connection of either layer.
struct PKTCOUNTS {
    uint32_t heard;
    uint32_t garbage;
    uint32_t delivered;
};
PKTCOUNTS packetconncounts(PKTCONN* conn);
