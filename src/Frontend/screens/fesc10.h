// The fixtures and results of a match day (SC10): the competition's name
// and the date of its next fixture as a heading, then every fixture of
// that date, ten rows a page: home and away names (a user team's in red)
// and a versus marker or the score.  Longer lists scroll with the cursor
// bar from BT01's up and down links.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC10(ScreenState* screen, int message, uint32_t parameter);
