// The session's side of the front end's network operations: the flags the
// front end reads (abort requested, cancel, machine count), the leave hook
// it installs, and the machine records of network players (pending, then
// connected through the network service).  The front end's screens and
// the lobby build on these.
#pragma once
#include <cstdint>

#include "cmn/net.h"    // NetPlayerEntry: a player of the lobby's list

struct CommSession;

// What the session calls in the front end (filled in SETUP_bindservices;
// null: not there).
struct CommFrontEnd {
    void (*FE_setNetDropped)();     // this machine left or was dropped from the network game
};
extern CommFrontEnd commfrontend;

// The leave hook the front end installs when a link starts: in a match it
// asks for an abort; outside one, losing the host tells the front end and
// asks for an abort.  Answers 1.
int COMM_leavehook(int machine);
// Installs the leave hook (null: none) for the calling thread's session.
void COMM_setleavehook(int (*hook)(int machine));
// The front end's count of machines in the game (it sets it on the network).
void COMM_setmachinecount(int count);
// The host role on the network: hosting a game sets it, joining one clears
// it (a cable or modem connect sets it itself).
void COMM_sethost(int host);
// Escape during a cable or modem connect raised the cancel flag.
int COMM_iscancelled();
void COMM_clearcancel();

// Network players.  Adds a pending machine for the player: a guest first
// takes machine number 1 for itself, then the lowest free record is the
// player's (the host's record on a guest).  Its connection gets the lost
// hook, the receive routine and the player's address.  0 when no record is
// free.
int COMM_addpending(const NetPlayerEntry* player);
// Connects every pending machine through the network service (500 ticks
// each; Escape gives up): connected machines join the mask and make the
// session linked; a guest then asks the host for its number every 20 ticks
// until it comes.  Failures go back to the free records.  The number of
// machines connected.
int COMM_connectpending();
// A player the lobby accepted, or a pending machine, waits for its
// connection: the host's screen connects it at once rather than at its
// next refresh, while the joining guest's 500 ticks run.
int COMM_playerwaiting();
// The player entries of the connected machines in number order (for the
// name exchange); the count copied.
int COMM_connectedplayers(NetPlayerEntry* out, int max);
