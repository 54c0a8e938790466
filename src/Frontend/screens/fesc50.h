// The teams of a new competition.  SC50, a new season: every team of the
// league plays, and the screen marks up to four of them as users' teams
// (feseason.chosenMarks).  SC55, a new custom cup: each of the 20 league
// teams and the custom teams is left out, entered as a computer team or
// entered as a user's (fecupsetup).  A team button opens the user panel;
// leaving forward checks the choice, leaving for the main menu asks first.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC50(ScreenState* screen, int message, uint32_t parameter);
int FESC55(ScreenState* screen, int message, uint32_t parameter);
