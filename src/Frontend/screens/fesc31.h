// The game options: game speed on a bar, difficulty, four rule switches
// and, outside a match, the weather and day-or-night lists.  Inside a
// match the screen takes its smaller layout and a commit reaches the
// running match at once.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC31(ScreenState* screen, int message, uint32_t parameter);
