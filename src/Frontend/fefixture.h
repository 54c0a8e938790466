// The fixtures screen's list: every fixture of one date of a competition,
// group after group, as 8-byte rows ended by a row whose user byte is 234,
// and the screen's view state.
#pragma once
#include <cstdint>

struct Competition;

struct FeFixtureRow {
    uint16_t home;
    uint16_t away;
    uint8_t user;           // 1 when a user team plays; FE_FIXTUREEND in the end row
    uint8_t played;
    uint8_t homeGoals;
    uint8_t awayGoals;
};
static_assert(sizeof(FeFixtureRow) == 8);
constexpr uint8_t FE_FIXTUREEND = 234;
// Every fixture of one date: at most 20 listed per group, and the end row.
constexpr int FE_FIXTUREROWS = 33 * 20 + 1;

struct FeFixtureView {
    FeFixtureRow rows[FE_FIXTUREROWS];
    int32_t count;
    uint16_t cursor;        // row on the page, 0-9
    int32_t offset;         // first row shown
    char scores[10][8];
    uint8_t entry;          // 0 from the hubs, 2 from the saved-competition chooser
    uint16_t kind;          // the competition kind kept with the list
};
extern FeFixtureView fefixtureview;

// Lists the competition's fixtures of that date; the row count.
int FE_buildFixtureList(Competition* competition, int day, int month, int year);
// Clears the screen's state; 0.
int FE_resetFixtureView();
