// The pre-match line-up: both teams' picked players side by side with
// shirt numbers, ratings and positions and each team's rating; the menu
// music fades, and after a short while (or at Start) the front end leaves
// to play the match.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC08(ScreenState* screen, int message, uint32_t parameter);

// One side's columns: the row objects' prefixes and the team name object.
struct Sc08Columns {
    const char* name;
    const char* rating;
    const char* shirt;
    const char* position;
    const char* teamName;
};
// Fills a side's rows from its team's line-up list; the rows shown.
int SC08_showSide(int side, const Sc08Columns& columns);

constexpr int SC08_ROWS = 11;
constexpr int SC08_ROWHEIGHT = 26;
// The tick the music fades on and the last tick before the screen leaves
// (both counted from 0).
constexpr uint32_t SC08_FADETICK = 20, SC08_LASTTICK = 40;
// The ticks the screen has run (0 when it is not shown).
uint32_t SC08_ticks();
