// The last match statistics, two pages: SC22 sets the two teams side by
// side (name, small badge, rating, shots, shots on target, possession,
// fouls, cards, goals, and the share of the match the ball spent in each
// third of the pitch); SC23 shows one player of each team at a time,
// chosen with left and right, with his portrait and his figures.  Left or
// right on the page button (BT01) turns to the other page.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC22(ScreenState* screen, int message, uint32_t parameter);
