// The options of a competition, on the working settings.  SC49, a new
// season's or custom cup's: three rows of three choices (the difficulty,
// or the custom cup's format; injuries; suspensions), mirrored in the
// competition's state block.  SC62, between matches: the game speed on a
// four-step slider, the difficulty and three rule switches.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC49(ScreenState* screen, int message, uint32_t parameter);
int FESC62(ScreenState* screen, int message, uint32_t parameter);
// The difficulty a first-choice position stands for in a season (2, 1, 0).
int SC49_difficultyOf(int position);
