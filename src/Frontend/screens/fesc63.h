// The friendly set-up: the home and away teams (left and right step
// through the league sorted by name, or a name picked from the list of
// team names), the seven rule switches, referee strictness and half
// length.  Its go-on button leads to the team choice.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC63(ScreenState* screen, int message, uint32_t parameter);
// The teams chosen (home, away) while the screen is shown; 0 otherwise.
uint16_t SC63_team(int side);
