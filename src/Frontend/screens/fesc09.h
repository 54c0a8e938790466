// The league tables (SC09): the season's league, a custom cup's league
// stage, or the tournament's group tables (a heading row a group), ten
// rows a page opened around the current user team.  Rows come in the
// engine's table order.  With BT02 selected, up and down scroll the page;
// B takes it back to where it was when BT02 was pressed.
#pragma once
#include <cstdint>

struct Competition;
struct ScreenState;

int FESC09(ScreenState* screen, int message, uint32_t parameter);

// The visit's table: the competition shown, its rows and the page.
struct Sc09View {
    Competition* shown;
    int16_t rows;
    int16_t top;
    int16_t kept;
};
extern Sc09View sc09view;
