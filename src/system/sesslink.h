// A linked game on the command file's road: the link MULTIPLAYER: names,
// the host's teams on every machine, the controllers, a link lost in the
// match, and the figures printed at the end.
#pragma once
#include <cstdint>

// The link the command file asks for: 0 linked, or 3 (SESSION_fail, the
// "Cannot run Kesto" line) when it cannot be made.
int SESSION_openlink();

// After the match start exchange, on every machine: the sides prepared
// again from the match's team ids (on a guest the host's), the shell's
// generator first seeded with the agreed seed, so both machines build the
// same sides; the match settings the exchange gave are kept.  0 when the
// ids name no team (the sides are then prepared from the command file's).
int SESSION_linkedsides(int fallbackhome, int fallbackaway);

// The side a controller slot plays in a linked command-file game: machine
// m's pad 0 plays home when m is even and away when m is odd; every other
// pad plays nothing.  The same on every machine.
int SESSION_linkedslotside(int slot);
void SESSION_linkedcontrollers();

// A linked game the link dropped goes on here: the lost-link line on
// standard error and in the trace, with the session's error bits.
void SESSION_linklost(uint32_t errors);

// The input lag a player feels, in frames: from the frame whose keys an
// own input record holds to the step that takes the combined record
// holding it.  Reset as the match's periods begin.
struct SessionLag {
    uint32_t samples;
    double average;
    double p99;            // at the 99th percentile
};
SessionLag SESSION_lag();
void SESSION_lagreset();

// At the end of a linked game: the packet layers' counts and the input
// lag, on standard error and in the trace.
void SESSION_netreport(uint32_t steps, uint32_t ms);
// At each period's end of a linked game, in the trace only: the same
// figures so far ("net period P ..."), steps since ms milliseconds.
void SESSION_netprogress(int period, uint32_t steps, uint32_t ms);
