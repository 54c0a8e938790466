// The command file's road to a linked game: the link its MULTIPLAYER:
// names is made without the front end (a serial cable, a modem line or a
// lobby game on the network), the players' names are exchanged, and the
// guest waits for the host's join-now, so both machines meet the match
// start exchange together.  It acts on the calling thread's session.
#pragma once
#include <cstdint>

// The links, as the command file numbers them.
enum : int { COMM_ROAD_NETWORK = 0, COMM_ROAD_MODEM = 1, COMM_ROAD_SERIAL = 2 };

struct CommRoad {
    int link;               // COMM_ROAD_*
    int host;               // NETWORK: HOST (1) or CLIENT (0): who hosts the lobby game, who dials
    uint32_t waitticks;     // how long a wait for the other machine lasts (library ticks)
};
// The road's wait for the other machine: 30 seconds.
constexpr uint32_t COMM_ROADWAIT = 3000;

// 1 when linked: names exchanged and join-now passed (the name of every
// machine in 'names', comma-separated).  Else 0, the link closed and the
// reason in 'why'.
int COMM_openroad(const CommRoad& road, char* names, int namessize, char* why, int whysize);
