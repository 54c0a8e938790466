// The process's counts of what the link layers refused: packets dropped
// (by the layer that dropped them), garbage bytes skipped between packets,
// and packets the reliable layer sent again.  Every layer adds to the same
// counters, so one line at exit says whether forged or damaged packets
// were seen; the layers' own per-connection counters stay as they are.
#pragma once
#include <cstdint>

// Where a packet was refused.
enum NETDROP : int {
    NETDROP_FRAME = 0,      // packet layers: bad check, length above the payload, a damaged datagram
    NETDROP_RELIABLE,       // reliable/unreliable: unknown control, replayed or out-of-window data, refused payload
    NETDROP_TRANSPORT,      // datagram transport: short, tag 0, too long, bad SAP packets
    NETDROP_LOBBY,          // lobby: unknown tag, wrong size, a sender that may not send it, stray data
    NETDROP_SESSION,        // game session: kind, sender, position, control, sync value, size
    NETDROP_TABLES,         // front end's tables: forged game entries and name records
    NETDROP_KINDS
};

struct NETSTATS {
    uint32_t dropped;                   // the sum of 'by'
    uint32_t garbage;                   // bytes
    uint32_t resent;                    // packets
    uint32_t by[NETDROP_KINDS];
};

void netstats_drop(NETDROP where, uint32_t n = 1);
void netstats_garbage(uint32_t bytes);
void netstats_resent(uint32_t n = 1);
NETSTATS netstats();
// Back to zero (tests).
void netstats_reset();
