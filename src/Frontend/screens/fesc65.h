// The season review (SC65): one user team at a time, turning to the next
// every ten seconds: its record over the competition, its final league
// place, the honours it won and its two leading players.  It only reads
// the user-team records, the database and the competition statistics.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC65(ScreenState* screen, int message, uint32_t parameter);

// The screen's state: the user team on show and when it last changed.
struct Sc65View {
    int32_t shown;              // index into the season's user teams
    uint32_t lastSwitch;        // library tick
};
extern Sc65View sc65view;
constexpr uint32_t SC65_TURNTICKS = 1000;
// The percentage of matches won shown (0 with none played).
int SC65_winPercent(int won, int played);
