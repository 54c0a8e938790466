// The session's records and what its modules share: the wire format of a
// session packet, packet elements, received blocks, machine records and the
// session state.  Internal to the netgame folder.
//
// Locking: the session lock guards the queues' contents taken together, the
// masks, the machine records' fields and the counters; single flags that
// other threads read are atomics.  The lock is never held across a wait, an
// open or a close of a connection (the connection processing holds its own
// list's lock while it calls the session's hooks).
#pragma once
#include <atomic>
#include <cstdint>

#include "cmn/pktconn.h"
#include "cmn/queue.h"
#include "netgame/comm.h"
#include "netgame/commfe.h"
#include "netgame/commstart.h"
#include "win/threads.h"
#include "win/window.h"

struct CommStartTarget;
struct CommNet;

constexpr int COMM_MACHINES = 4;
constexpr int COMM_ELEMENTS = 1024;
// Combined inputs waiting for a busy game to take them before its own input
// waits (and with it every other machine).  Each one waiting is a frame
// more between a key and the step that reads it, and one that waits as a
// period begins waits all period (the game steps at the input's own pace
// from then on): two let a game that draws slowly take two a frame, and
// keep the machines' games well within the desync check's window.
constexpr int COMM_BACKLOG = 2;
// The input lag's send times kept (a power of two, past the backlog and
// the inputs in flight) and its histogram's milliseconds (the last bin
// takes every longer lag).
constexpr uint32_t COMM_LAGKEPT = 256;
constexpr uint32_t COMM_LAGBINS = 4096;
constexpr int COMM_NETPACKET = 104;
constexpr int COMM_NETPAYLOAD = 100;
constexpr int COMM_SERIALPACKET = 28;
constexpr int COMM_SERIALPAYLOAD = 24;
constexpr int COMM_MASKAT = 100;            // network packets: the announced mask
constexpr uint32_t COMM_DEADLINE = 180000;  // ticks: 30 minutes at 100 Hz
// Received blocks waiting to be taken, at most: the game takes each one
// (a name record, a chat line, a transfer's chunk) before the next comes,
// so a handful wait at a time; beyond these a peer is flooding, and the
// blocks are dropped.  The bytes: four blocks of the largest size.
constexpr uint32_t COMM_BLOCKSKEPT = 64;
constexpr uint32_t COMM_BLOCKBYTES = 4 * (uint32_t)COMM_BLOCKMAX;

// Packet kinds, control codes and block positions.
enum : int { KIND_INPUT = 1, KIND_RELAY = 2, KIND_COMBINED = 3, KIND_CONTROL = 4, KIND_MESSAGE = 5, KIND_DATA = 6 };
enum : int { CTL_NUMBER = 1, CTL_READY = 2, CTL_SYNC = 3, CTL_VALUE = 4, CTL_ERRORS = 5 };
enum : int { POS_FIRST = 0, POS_MIDDLE = 1, POS_LAST = 2, POS_WHOLE = 3 };

// Byte 0 of a packet: bits 7-6 position, 5-3 kind, 2-0 sender.
inline uint8_t packethead(int position, int kind, int sender)
{
    return (uint8_t)((position & 3) << 6 | (kind & 7) << 3 | (sender & 7));
}
inline int packetposition(const uint8_t* p) { return p[0] >> 6; }
inline int packetkind(const uint8_t* p) { return (p[0] >> 3) & 7; }
inline int packetsender(const uint8_t* p) { return p[0] & 7; }

struct PCKTELEM {
    QLINK link;
    uint8_t packet[2 * COMM_NETPACKET];     // one packet, or two joined
    uint8_t spare;
    uint8_t count;
    uint16_t sendmask;                      // bit n: still to go to machine n
};

// A block received (or being received) from one machine; the data follow.
struct INFO {
    QLINK link;
    int32_t sender;
    int32_t kind;           // 0 message block, 1 data block
    int32_t lastposition;
    uint32_t length;
    uint32_t crc;
    uint8_t* read;
    uint8_t* write;
    uint8_t* base;
};

struct MACHINE {
    QLINK link;
    PKTCONN conn;
    std::atomic<int32_t> number;
    int32_t ready;          // readies received and not yet taken by a barrier's wait
    int32_t syncvalue;
    NetPlayerEntry player;
    QUEUE input;
    // Blocks under reception, a message and a data block apart: a data
    // block goes out at once while message packets wait for the tick, so
    // one machine's two kinds may arrive interleaved.
    INFO* block[2];
    CommSession* session;
};

struct CommSession {
    int32_t initialised;
    std::atomic<int32_t> linktype;
    std::atomic<int32_t> hostrole;
    std::atomic<int32_t> linked;
    std::atomic<int32_t> lockstep;
    std::atomic<int32_t> syncing;
    std::atomic<uint32_t> errors;
    std::atomic<uint32_t> deadline;
    std::atomic<uint32_t> connectwait;      // ticks a link's open may take (0: COMM_DEADLINE)
    std::atomic<int32_t> packetsize;
    std::atomic<int32_t> payloadsize;
    std::atomic<uint32_t> connectedmask;
    uint32_t announcedmask;
    std::atomic<uint32_t> hostmask;
    uint16_t framecounter;
    uint16_t framestamp;
    int32_t inflight;
    std::atomic<uint32_t> owntick;
    std::atomic<uint32_t> peertick;
    std::atomic<int32_t> gotpeertick;
    std::atomic<int32_t> gotnumber;
    std::atomic<int (*)(CommSession*)> abortcheck;
    int32_t serialport;
    int32_t modemline;
    char dialstring[61];
    std::atomic<int (*)(int machine)> leavehook;
    std::atomic<int32_t> wasconnected;
    std::atomic<int32_t> abortrequested;
    std::atomic<int32_t> cancel;            // Escape during a cable or modem connect
    std::atomic<int32_t> machinecount;
    int32_t nesting;
    WINDSAVE savedwindow;
    int32_t windowsaved;
    LOCK lock;

    uint8_t* libpkt;
    int32_t areasize;
    MACHINE* machines;
    PCKTELEM* elements;
    QUEUE freeelems, outgoing, combined, relay, blocks;
    uint32_t blockcount, blockbytes;        // what 'blocks' holds (under the lock)
    QUEUE freemachines, pending, connected, closed;
    MACHINE* local;
    int (*inputtag)();
    int32_t sendfailures;

    // Combined inputs taken since the last barrier and the running digest
    // of their records; digests[n & 255] after the n-th.
    uint32_t taken;
    uint32_t digest;
    uint32_t digests[256];
    // The input lag (commlag.cpp): own inputs sent since the last barrier
    // and when (game clock ms, by count), and the lags seen, by millisecond.
    uint32_t ownsent;
    uint32_t sentms[COMM_LAGKEPT];
    uint32_t lagms[COMM_LAGBINS];

    std::atomic<uint32_t> seed;
    uint32_t (*electiontick)();
    const CommStartTarget* target;          // null: the program's
    CommStartTarget roadtarget;             // the command file's road's (commroad.cpp)
    CommNet* net;                           // the network side (commnetw.h); made on first use
    // The machine whose connection is opening (cable or network): its
    // packets count before the session is linked (the peer may send as
    // soon as its own end is open).
    std::atomic<MACHINE*> connecting;
};

// ---- comm.cpp ----
CommSession* commsession();                  // the calling thread's
CommSession* commswap(CommSession* s);       // the thread's from now on; the one before
void commlock(CommSession* s);
void communlock(CommSession* s);
struct CommLock {
    CommSession* s;
    explicit CommLock(CommSession* session) : s(session) { commlock(s); }
    ~CommLock() { communlock(s); }
    CommLock(const CommLock&) = delete;
    CommLock& operator=(const CommLock&) = delete;
};
int commishost(CommSession* s);             // the local machine is machine 0
int commnetwork(CommSession* s);            // the link is the network
int commnumber(CommSession* s);             // the local machine's number
// The session whose machine owns the connection, and the machine; null for
// a connection of no session.
MACHINE* commmachineof(PKTCONN* conn);
// Log lines: the console, or the tests' hook.
void commlog(const char* format, ...) __attribute__((format(printf, 1, 2)));
extern void (*commloghook)(const char* text);

// ---- commlag.cpp (under the session lock but for the last two) ----
void commlagsent(CommSession* s);           // an own input queued
void commlagtaken(CommSession* s);          // before the combined input's count moves on
COMMLAG commlagof(CommSession* s);
void commlagreset(CommSession* s);

// ---- commlink.cpp ----
int commopen(CommSession* s);
int commconnect(CommSession* s, int host);
void commclose(CommSession* s);
// A machine was lost: out of the connected queue and mask; the leave hook
// and the error bits as the rules say.  Acts only on a connected machine.
void commlost(CommSession* s, MACHINE* m);
// Closes the closed machines' connections and frees their records.
void commreleaseclosed(CommSession* s);
// The free record numbered n and the local one change numbers (under the
// session lock).
void commtakenumber(CommSession* s, int n);
// The machine's quarter of "LIBPKT".
uint8_t* commworkarea(CommSession* s, MACHINE* m);
// Back to the free records: its queued input and blocks go.
void commfreemachine(CommSession* s, MACHINE* m);
// The network-call bracket.
void commenter(CommSession* s);
void commleave(CommSession* s);
// The installed abort check's answer (0 when none).
int commabort(CommSession* s);
int commkeycheck(CommSession* s);
int commnetcheck(CommSession* s);
// Session reset (flags, masks, counters), as opening and closing do.
void commreset(CommSession* s);
// The machine record's connection hooks.
int commwaithook(PKTCONN* conn);
int commlosthook(PKTCONN* conn);
int32_t commtimeouthook(PKTCONN* conn);

// ---- commfe.cpp ----
// A pending machine for a network player (see COMM_addpending).
int commaddpending(CommSession* s, const NetPlayerEntry* player);

// Loses every connected machine whose bit is in the mask (a wait gave up
// on them).
void commlosemask(CommSession* s, uint32_t mask);

// ---- commsync.cpp ----
void commstep();
void commwaitticks(uint32_t n);
// A wait on the other machines ends, at the latest, at the link's time-out
// (the packet layers' silence time-out): a machine whose link stays alive
// while its game never comes is lost then, as one whose link went silent.
struct CommPeerWait {
    uint32_t end;
};
CommPeerWait commpeerwait();                // from now
void commrearm(CommPeerWait* w);            // the machines moved on: from now again
bool commwaitover(const CommPeerWait& w);
// Past the wait's end: every connected machine that has not 'answered' is
// lost; true then.
template <class Answered>
bool commgiveup(CommSession* s, const CommPeerWait& w, Answered answered)
{
    if (!commwaitover(w))
        return false;
    uint32_t late = 0;
    {
        CommLock l(s);
        for (QLINK* e = s->connected.head; e; e = e->next) {
            auto* m = reinterpret_cast<MACHINE*>(e);
            if (!answered(m))
                late |= 1u << (m->number & 15);
        }
    }
    commlosemask(s, late);
    return true;
}
int commsyncpoint(CommSession* s);
// The barrier; 'middle' (or null) runs in its reset step.
void commbarrier(CommSession* s, void (*middle)(CommSession* s, int value), int value);
// The barrier's reset step alone: frame counter and stamp, the queues.
void commemptyqueues(CommSession* s);

// ---- commpkt.cpp ----
PCKTELEM* commtakeelement(CommSession* s);  // cleared, count 1; null (error bit 4) when none
void commfreeelement(CommSession* s, PCKTELEM* e);
// Queues a control packet to every connected machine (or one) for the tick.
int commsendcontrol(CommSession* s, int code, uint32_t value, uint32_t mask);
int commreceive(PKTCONN* conn, const void* data, int32_t length);
int commsendinput(CommSession* s, const void* record);
int commtakeinput(CommSession* s, void* buffer);
int commsendrelay(CommSession* s, uint32_t value);
int commtakerelay(CommSession* s, void* out);
int commrelaycount(CommSession* s);
int commframestamp(CommSession* s, int value);

// ---- commblock.cpp ----
int commsendblock(CommSession* s, int kind, const void* data, int32_t length);
int commtakeblock(CommSession* s, int kind, void* buffer, int32_t capacity, int wait, int playing);
void commfreeblock(INFO* block);
// A packet of a block arrived from the machine (under the session lock).
void commblockpacket(CommSession* s, MACHINE* m, const uint8_t* packet);
