// The match awards: both teams of the last match compared by the five
// points awards the match gave each (result, goals, player of the match,
// chances, fair play) and their total, as numbers on bars, with the teams'
// names, small badges and ratings and the player of the match.  Entered
// from the line-up's road (SC08 before the match) the bars fill in six
// timed stages with sounds; from anywhere else they show at once.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC72(ScreenState* screen, int message, uint32_t parameter);

constexpr int SC72_STAGES = 6;
// The largest value each stage can reach (its bar is full there).
constexpr int SC72_STAGEMAX[SC72_STAGES] = {50, 100, 50, 100, 25, 325};
// The bars: the home bar ends at HOMERIGHT, the away bar starts at
// AWAYLEFT, both at most BARWIDTH wide.
constexpr int SC72_HOMERIGHT = 244, SC72_AWAYLEFT = 396, SC72_BARWIDTH = 176;

struct Sc72State {
    uint16_t team[2];
    uint16_t mode;
    int32_t values[2][SC72_STAGES];
    int16_t stage;              // -1 before the first, 0..5, 6 done
    int16_t shown;              // the running stage's bar level
    int16_t top;                // the larger value of the running stage
    uint32_t wait;
    uint32_t lastStep;
    uint32_t animate;
};
// Where the awards go on to in a game mode: a season's next-match hub, a
// custom cup's hub, else the main menu.
const char* SC72_nextScreen(int mode);
// The screen's state; null when it is not shown.
const Sc72State* SC72_state();
// The value the screen shows for a team and stage (-1 blank).
int SC72_shown(int team, int stage);
