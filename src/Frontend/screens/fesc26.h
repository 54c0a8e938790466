// A user team's calendar (SC26): its league and cup fixtures of one month
// (and its other recorded matches of the season) sorted by day, six rows a
// page: the opponent, home or away, the date, the score coloured by win,
// draw or loss, and the competition, which alternates with the round
// every two seconds.  The heading names the team's next unplayed fixture.
// Left and right switch the user team (BT01) and the month (MO00); the
// month buttons MO01-MO12 choose one at once.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC26(ScreenState* screen, int message, uint32_t parameter);

// A calendar row, 40 bytes; the block "FixDetail" holds 16.
struct CalendarRow {
    char opponentName[32];
    uint16_t opponent;
    uint8_t home;               // 1 when the team shown plays at home
    uint8_t round;              // round-name code, 0-14
    uint8_t day;
    uint8_t weekday;
    uint8_t homeGoals;          // SC26_UNPLAYED: not played
    uint8_t awayGoals;
};
static_assert(sizeof(CalendarRow) == 40);
constexpr int SC26_ROWS = 16;
constexpr uint8_t SC26_UNPLAYED = 255;

struct Sc26View {
    CalendarRow* rows;          // "FixDetail"
    uint16_t month;             // 0-11
    uint16_t count;
    uint8_t first;              // first row shown
    uint8_t blink;
    uint32_t lastBlink;
    // The next unplayed fixture (255: none found).
    uint8_t nextYear, nextMonth, nextDay, nextWeekday;
    uint16_t nextHome, nextAway;
};
extern Sc26View sc26view;
