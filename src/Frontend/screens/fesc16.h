// The team sheet editor: one module behind five screens that differ in the
// view opened first (SC16 the overview, SC15 the line-up, SC20 the
// set-piece takers, SC18 the positions, SC19 the player levels), before a
// match for the players' teams and inside one (over the paused match) for
// a human side.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC16(ScreenState* screen, int message, uint32_t parameter);
int FESC15(ScreenState* screen, int message, uint32_t parameter);
int FESC20(ScreenState* screen, int message, uint32_t parameter);
int FESC18(ScreenState* screen, int message, uint32_t parameter);
int FESC19(ScreenState* screen, int message, uint32_t parameter);

// The view open on the screen (0 the overview), and the teams the
// switcher walks (for the tests).
uint32_t SC16_view();
int SC16_teamCount();
