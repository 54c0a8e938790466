// The game network session: two to four machines playing one match in
// lockstep over a serial cable, a modem line or the network.  Everything
// the game does with a linked game goes through COMM_command (command
// number, pointer, value); the entries below are the few calls the shell,
// the match session and the front end make beside it.
//
// One session serves the program.  Tests and tools that play two machines
// in one process make a second session and give each thread its own
// (COMM_newsession, COMM_use); the hooks of the links and the tick client
// find their session by themselves.
#pragma once
#include <cstdint>

#include "cmn/netstats.h"

struct CommSession;

// Commands 0..35; unknown numbers answer 0.
int COMM_command(int command, void* pointer, int value);

// Command numbers.
enum : int {
    COMM_INIT = 0, COMM_SHUTDOWN = 1, COMM_SETLINK = 2, COMM_GETLINK = 3, COMM_OPEN = 4, COMM_CLOSE = 5,
    COMM_CONNECTHOST = 6, COMM_CONNECTGUEST = 7, COMM_HOSTNUMBER = 8, COMM_MACHINENUMBER = 9,
    COMM_ISHOST = 10, COMM_ERRORS = 11, COMM_LINKED = 12, COMM_PRESENT = 13, COMM_COUNT = 14,
    COMM_INPUTWAIT = 15, COMM_INPUTAHEAD = 16, COMM_INPUTQUEUED = 17, COMM_SYNC = 18,
    COMM_NEXTSYNC = 19, COMM_STARTPLAY = 20, COMM_FRAMESTAMP = 21, COMM_SENDINPUT = 22,
    COMM_TAKEINPUT = 23, COMM_SENDRELAY = 24, COMM_TAKERELAY = 25, COMM_RELAYCOUNT = 26,
    COMM_SENDMESSAGE = 27, COMM_TAKEMESSAGE = 28, COMM_SENDDATA = 29, COMM_TAKEDATA = 30,
    COMM_WAITDATA = 31, COMM_MODEMNAME = 32, COMM_SETMODEM = 33, COMM_SETPORT = 34,
    COMM_WAITDATAPLAYING = 35,
};

// Link types (command 2).
enum : int { COMM_LINK_SERIAL = 1, COMM_LINK_MODEM = 2, COMM_LINK_NETWORK = 3 };

// Error bits (command 11).
enum : uint32_t {
    COMM_ERR_ABORT = 1,         // Escape or the 30-minute deadline
    COMM_ERR_DESYNC = 2,        // the machines' game states differ
    COMM_ERR_NETABORT = 4,      // Alt+F10
    COMM_ERR_LOST = 8,          // every other machine was lost
    COMM_ERR_NOELEMENT = 16,    // no free packet element
};

// Sizes of the input exchange: command 22 takes the 20-byte input record;
// command 23 gives a 104-byte packet whose slot m (24 bytes, the input
// record first) lies at COMM_SLOTAT + 24 m.
constexpr int COMM_INPUTRECORD = 20;
constexpr int COMM_COMBINEDSIZE = 104;
constexpr int COMM_SLOTAT = 4;
constexpr int COMM_SLOTSIZE = 24;
// The largest block commands 27 and 29 send and 28, 30, 31, 35 take.
constexpr int32_t COMM_BLOCKMAX = 65536;

// What the shell and the match session call (bound in SETUP_bindservices).
int COMM_isnetgame();           // the linked flag
int COMM_machinecount();        // 2 after a cable or modem connect; set by the front end on the network
int COMM_machine();             // this machine's number
int COMM_inflight();            // own input records sent and not yet back combined
// The input lag on this machine, in frames of 1/30 s: from an own input
// record sent (command 22) to the game taking the combined input holding
// it (command 23), in lockstep; since the link opened or the last reset.
struct COMMLAG {
    uint32_t samples;
    double average;
    double p99;             // at the 99th percentile
};
COMMLAG COMM_inputlag();
void COMM_inputlagreset();
int COMM_isaborted();           // the abort-requested flag
void COMM_clearabort();
void COMM_endsession();         // close the link; forget the machine count and the connect
int COMM_exchangestart();       // seed, options and team ids at match start; 1
int COMM_exchangeoptions();     // the options record alone; 0 when the guest refused it
uint32_t COMM_seed();           // the seed agreed at the last exchange
void COMM_resetpadslots();      // the 16 controller slots unused, each showing its own pad number
void COMM_setdialstring(const char* number);
void COMM_setport(int port);    // 0..3; other values are ignored

// The tick client: every live session's tick (the secondary timer calls it).
void COMM_tickclient();

// What the links refused since the program started, every layer and
// session together: packets dropped (and by which layer), garbage bytes
// skipped between packets, packets the reliable layer sent again.
NETSTATS COMM_getnetstats();

// ---- Sessions (tests and tools) ----

// A fresh session (not initialised; command 0 starts it) and its end
// (after command 1).  Sessions live on the system heap.
CommSession* COMM_newsession();
void COMM_deletesession(CommSession* s);
// The calling thread's session from now on; null gives back the program's.
void COMM_use(CommSession* s);
// The program's session.
CommSession* COMM_mainsession();
// One tick of the session's tick client.
void COMM_tick(CommSession* s);
// The value the serial host election compares (null: the library tick).
void COMM_setelectiontick(CommSession* s, uint32_t (*tick)());
// One pass of every session wait (null: system tasks and a yield on the
// main thread, a 1 ms sleep elsewhere).  Tests step ticks here.
void COMM_setwaitstep(void (*step)());
