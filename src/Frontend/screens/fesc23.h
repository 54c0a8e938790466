// The last match statistics' player page (SC23): one player of each team
// at a time with his portrait, rating and figures; left and right on a
// player's button step through his team's squad, wrapping at both ends.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC23(ScreenState* screen, int message, uint32_t parameter);

// The shown player (squad index) of a side; -1 when the page is not shown.
int SC23_shown(int side);
