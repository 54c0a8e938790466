// Packet connections: a PKTCONN (owned and zeroed by the caller) joins a
// packet layer (reliable or unreliable) and a link (LinkOps: the byte or
// datagram transport of a serial port, a modem or a network service).  The
// module keeps the active and closed connection lists, runs every active
// connection's packet layer once a tick on the secondary timer (ahead of
// its other callbacks, so they see what arrived in that tick), carries
// data through a connection's filter stack and closes everything at exit.
//
// A link registers nothing: its opener fills a LinkOps table and calls
// openlinkconnection (or openconnection) with it.  The link finds its own
// state through the connection's two link words; it calls the receive
// notify it was given at open whenever bytes or datagrams wait (from its
// own thread, or from its poll, which the processing calls every tick),
// and must not hold a lock of its own there that its write takes.
//
// Threads: processing, receive notifies and the hooks they call run on the
// secondary timer (or the link's) thread; opens, sends and closes come from
// the game thread.  Hooks run without the layer's lock (they may send), but
// must not close their own connection, and no one may open or close a
// connection while holding a lock its hooks take.
//
// Ticks: everything counts library ticks.  Tests that step ticks by hand
// run processconnections themselves after advanceticks (the in-memory test
// link's stepper does both).
#pragma once
#include <atomic>
#include <cstdint>

#include "cmn/queue.h"

struct PKTCONN;
struct PKTFILTER;

// The receive notify a packet layer gives the link at open.
using LINKNOTIFY = void (*)(PKTCONN* conn);

// A link: seven operations, then its limits.
struct LinkOps {
    int (*open)(PKTCONN* conn, LINKNOTIFY notify);      // nonzero: connected
    int (*close)(PKTCONN* conn);
    int (*poll)(PKTCONN* conn);                         // nonzero: alive
    int32_t (*txspace)(PKTCONN* conn);                  // bytes a write takes now
    int32_t (*rxcount)(PKTCONN* conn);                  // nonzero: data waits
    int32_t (*read)(PKTCONN* conn, void* buffer, int32_t n);
    int32_t (*write)(PKTCONN* conn, const void* buffer, int32_t n);
    uint16_t maxpacket;     // 0: no limit
    uint8_t minpayload;
    uint8_t datagram;       // 1: every read returns whole packets; 0: a byte stream
};

// A packet layer.
enum : int32_t { PKTLAYER_RELIABLE = 0, PKTLAYER_UNRELIABLE = 5 };
struct PacketLayer {
    int32_t kind;
    // A null connection: the work-area size for that payload and window.
    int32_t (*open)(PKTCONN* conn, const LinkOps* ops, int32_t payload, int32_t windowbits);
    int (*send)(PKTCONN* conn, const void* data, int32_t length);
    int (*process)(PKTCONN* conn);
    int (*close)(PKTCONN* conn);
};

// Link kinds.
enum : uint16_t { LINK_NETWORK = 0, LINK_SERIAL = 3, LINK_HAYES = 4, LINK_TAPI = 6 };

// Hooks.  Left null, each answers 0: the open never gives up, a time-out
// closes the connection, and a payload is refused (and offered again).
using PKTHOOK = int (*)(PKTCONN* conn);
using PKTTIMEOUTHOOK = int32_t (*)(PKTCONN* conn);
using PKTRECEIVEHOOK = int (*)(PKTCONN* conn, const void* data, int32_t length);

struct PKTSERIALLINK {
    int32_t connected;
    int32_t port;
    int32_t tapiline;
    int32_t speed, parity, stopbits, databits;     // as serialset takes them
    int32_t speakeroff;
    int32_t tonedial;
    const char* init[3];    // modem initialisation commands (null: none)
    const char* dialprefix;
    const char* dialnumber; // null or empty: answer
};

struct PKTNETLINK {
    uint8_t peer[20];       // the peer's network address
    int32_t handshake;
    void* service;
};

struct PKTCONN {
    QLINK link;                     // in the active or closed list
    const PacketLayer* layer;       // set by the open
    intptr_t linkword[2];           // the link's (the network link keeps the notify in the first)
    void* work;                     // layer state; null at open: the layer reserves "PKTBUF"
    PKTHOOK waithook;               // while opening: nonzero aborts the open
    PKTHOOK losthook;               // an open connection shut down
    PKTTIMEOUTHOOK timeouthook;     // activity ran out: the new countdown (0 closes)
    PKTRECEIVEHOOK receivehook;     // a payload: nonzero accepts it
    int32_t countdown;              // activity: 0 inactive (read and written atomically)
    uint16_t linkkind;
    uint16_t keepalive;             // reloads in ticks; 0 at open takes 2, 4, 6
    uint16_t nakreload;
    uint16_t resend;
    QUEUE* filters;                 // the filter stack ("LAYER")
    PKTSERIALLINK serial;           // serial, Hayes and TAPI links
    PKTNETLINK net;                 // network links
    // A payload the same as one this side sent has come back: nonzero when
    // it is ours (a line that echoes), not the peer's.  Null: never.
    PKTRECEIVEHOOK echohook;
};

// The activity countdown, which links may end from their own threads.
inline int32_t connectioncountdown(PKTCONN* c)
{
    return std::atomic_ref<int32_t>(c->countdown).load();
}
inline void setconnectioncountdown(PKTCONN* c, int32_t v)
{
    std::atomic_ref<int32_t>(c->countdown).store(v);
}

// Opens a connection: layer, link, payload bytes, window bits.  With a null
// connection, the work-area size the layer needs.  Else the layer's result
// (nonzero when connected).
int32_t openconnection(PKTCONN* conn, const PacketLayer* layer, const LinkOps* ops, int32_t payload,
                       int32_t windowbits);
// An opener's work: link kind and the reloads for it from the timer rate
// (serial r/16, r/10, r/10; Hayes and TAPI r/16, r/4, r/4; network r/30,
// r/15, r/15), then the unreliable layer for window bits -1, else the
// reliable one.
int32_t openlinkconnection(PKTCONN* conn, const LinkOps* ops, uint16_t linkkind, int32_t payload,
                           int32_t windowbits);
// The reloads alone (conn's link kind and three reloads).
void setlinkreloads(PKTCONN* conn, uint16_t linkkind);
// Through the filter stack to the layer's send; the layer's result.
int sendconnection(PKTCONN* conn, const void* data, int32_t length);
// The layer's close, then the filter stack goes; the close's result.
int closeconnection(PKTCONN* conn);
// Closes every connection (run at program exit too).
void restorepacketlayer();

// The secondary timer's callback: every active connection's processing.
void processconnections();
// Whether processing is registered, and by how many connections.
int connectionprocessing();

// The lists (made on first use; the layers move their connections).
QUEUE* activeconnections();
QUEUE* closedconnections();

// Filters.  Data travels as a list of parts; a filter's functions get the
// connection, the filter (its context inside) and the parts, and hand their
// own result on with passdown/passup.
struct PKTPART {
    int32_t length;
    const void* data;
};
using PKTFILTERFN = int (*)(PKTCONN* conn, PKTFILTER* self, const PKTPART* parts, int count);
struct PKTFILTER {
    QLINK link;
    PKTFILTERFN send;
    PKTFILTERFN receive;
    void* context;
};
// Pushes a filter (the caller's record) on top of the stack.
void pushfilter(PKTCONN* conn, PKTFILTER* filter);
// From 'from' (null: the top) to the filter below, or, below the bottom,
// gathered into one "FILTER" block for the layer's send.
int passdown(PKTCONN* conn, PKTFILTER* from, const PKTPART* parts, int count);
// From 'from' (null: below the bottom) to the filter above, or, above the
// top, gathered into one "LAYER" block for the receive hook; its answer.
int passup(PKTCONN* conn, PKTFILTER* from, const PKTPART* parts, int count);
// A packet layer hands a payload up.
int connectionreceive(PKTCONN* conn, const void* data, int32_t length);
