// The title screen of the first front-end run: the first run's defaults,
// then any button or the space bar leads to the controller set-up with the
// friendly's default teams.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC04(ScreenState* screen, int message, uint32_t parameter);
// The friendly's teams the title leaves with.
constexpr uint16_t SC04_HOMETEAM = 4, SC04_AWAYTEAM = 9;
