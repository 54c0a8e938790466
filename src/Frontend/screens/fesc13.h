// SC13, the practice match's set-up: the two teams (from the 20 teams of
// team list 0, with turning badges as on SC02), the number of players on
// each side (home 3..11, away 1..11, wrapping) and one on/off choice.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC13(ScreenState* screen, int message, uint32_t parameter);

// Moves a side through team list 0 by delta (wrapping) and turns its badge.
void SC13_changeTeam(uint32_t button, int side, int delta);
// The side's player count by delta, wrapping in its range.
void SC13_stepPlayerCount(int side, int delta);
// The step, its arrow's nudge, and both counts shown on BT03 and BT04.
void SC13_changePlayerCount(int side, int delta);
// The on/off choice flipped when 'flip' is set, then shown on BT05.
void SC13_toggleOption(int flip);

// The pair chosen (home, away) and the on/off choice (kept across visits).
extern uint16_t SC13_chosen[2];
extern uint8_t SC13_option;

// Program start (the tests).
void SC13_reset();
