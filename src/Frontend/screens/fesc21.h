// A competition's pre-match menu: it does not go on to the match set-up
// (SC22) before a team is chosen, nor in a linked game before its first
// linked match.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC21(ScreenState* screen, int message, uint32_t parameter);
// Set when the front end leaves for a linked match; the network screens
// clear it when the machine leaves the game.
extern uint8_t FE_netMatchPlayed;
