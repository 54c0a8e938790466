// The network lobby: the games other machines host (four at most), joining
// one or hosting this machine's own, and the players of the joined game
// (four at most), with the machine and match names typed on the keyboard
// and the chat window once joined.  Continuing takes every machine to the
// team choice SC02.
#pragma once
#include <cstdint>

#include "Frontend/fekeyb.h"
#include "netgame/commops.h"

struct ScreenState;

int FESC75(ScreenState* screen, int message, uint32_t parameter);

enum : uint32_t { SC75_HOSTING = 0, SC75_BROWSING = 1, SC75_JOINED = 2 };
enum : uint32_t { SC75_NOPHASE = 0, SC75_JOINING = 1, SC75_PLAYERJOINED = 2, SC75_MESSAGE = 3 };
constexpr int SC75_ROWS = 4;
constexpr uint32_t SC75_REFRESHTICKS = 400;
constexpr uint32_t SC75_STARTRELAY = 0x4A4E6F77, SC75_NAMERELAY = 0x6E616D65;
// The join's refusals (the lobby's wrong password, full game, refused by
// the host) and the messages that tell them.
constexpr int SC75_REFUSALS[3][2] = {{-1, 346}, {-2, 467}, {-3, 468}};

struct Sc75Locals {
    uint32_t view;
    int32_t gameCount;          // games listed
    int32_t machinesShown;
    uint32_t chosenGame;        // the index word of the chosen row's game
    CommGameEntry games[COMM_LISTED];
    uint32_t phase;             // SC75_NOPHASE..SC75_MESSAGE
    uint32_t countdown;
    NameEntry nameEntry;
    int32_t previousCount;      // the machine count at the last frame
    uint32_t startRelaySent;
    uint32_t noNetwork;
    uint32_t linkedAtEntry;
    uint32_t gameFull;
    int32_t messageShown;       // the language string in the message box (-1 none)
    int32_t gamesShown;         // the rows' games at the last listing
};

// The open screen's locals (null while it is not open).
const Sc75Locals* SC75_locals();
// The session lost this machine's game: the lobby leaves it at its next
// refresh.
void FE_setNetDropped();
void FE_setLobbyView(uint32_t view);
void FE_refreshLobby(int force);
// The dropped flag, the refresh time and the machine count (program start
// and the tests).
void SC75_reset();
