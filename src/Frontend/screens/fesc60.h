// SC60, a user team's season record: its matches, goals and tallies, the
// per-match values and percentages they make, its best rated player, its
// rating and badge; the selector steps through the season's user teams,
// B on it goes back to the team shown when it was selected.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC60(ScreenState* screen, int message, uint32_t parameter);

// value x 10 / played as "2.5", or "3" when the tenths are 0; "0" when
// either is 0.
void SC60_perMatch(char* out, int size, int value, int played);
// "%d" and the font's percent sign (0xA3).
void SC60_percent(char* out, int size, int value);
// The share of shots on goal kept out: 100 - against x 100 / (against +
// saves), 0 when nothing was let in.
int SC60_keptOut(int against, int saves);
