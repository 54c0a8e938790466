// What the set-up screens of a new season or custom cup leave for the
// competition start and for the hub screens: the custom cup's choice of
// teams (out, computer, or a user's) and the lists built from it, the
// set-up done byte the hubs ask to save after, the options screen's first
// choice, and the team button the user panel works on.
//
//     fecupsetup.choices[n] = 2 + user;      // a database button, in and managed
//     FE_buildCupLists();                    // teams and user teams, in button order
//     SEASON_startCustomCup(settings, fecupsetup.teams, fecupsetup.teamCount, ...);
#pragma once
#include <cstdint>

constexpr int FE_CUPDBBUTTONS = 20, FE_CUPCUSTOMBUTTONS = 4;
constexpr int FE_CUPBUTTONS = FE_CUPDBBUTTONS + FE_CUPCUSTOMBUTTONS;
constexpr int FE_SETUPUSERS = 4;

// A custom cup's set-up choice of a button.
enum : uint8_t { FE_CUPOUT = 0, FE_CUPCOMPUTER = 1, FE_CUPUSER = 2 };   // FE_CUPUSER + user n

struct FeCupSetup {
    uint8_t choices[FE_CUPBUTTONS];     // 20 database buttons, then 4 custom-team buttons
    uint16_t customIds[FE_CUPCUSTOMBUTTONS];   // the custom teams on the custom buttons, in order
    uint8_t customCount;
    uint8_t teamCount;                  // entered teams: database buttons first, then custom
    uint16_t teams[FE_CUPBUTTONS];
    uint8_t userCount;                  // user teams in button order
    uint16_t users[FE_SETUPUSERS];
    uint8_t userNumbers[FE_SETUPUSERS];
    uint8_t format;                     // the options screen's first choice for a custom cup (0..2)
};
extern FeCupSetup fecupsetup;

// 1 once a set-up screen was left forward with a valid choice; the hub
// screens clear it when they ask whether to save.
extern uint8_t FE_setupDone;
// The team button (0-based) the user panel works on.
extern uint32_t FE_currentTeam;
// The options screen: its first choice's position and how many it offers.
extern uint8_t FE_firstChoice, FE_firstChoices;
// The game mode the set-up screens were entered for (26 season, 22 custom
// cup), read by the options screen and the hub.
extern uint16_t FE_chosenGameMode;
// The month of the next fixture, kept by the season hub at entry.
extern uint16_t FE_nextFixtureMonth;

// The competition screens' message run: the locals reserved under the tag
// at entry (cleared) and freed at FEMSG_PURGE; at FEMSG_PRE_ENTER 'enter'
// (or, without memory, the plain set-up with the icon table); otherwise
// 'handle' while the locals exist, then the yes/no prompt, then, unless
// 'handle' answered, the base handler.
struct ScreenState;
struct FeIconTable;
struct FeCompetitionScreen {
    void** locals;
    const char* tag;
    int size;
    const FeIconTable* icons;
    void (*enter)(ScreenState* screen, int message, uint32_t parameter);
    int (*handle)(ScreenState* screen, int message, uint32_t parameter);
};
int FE_runCompetitionScreen(const FeCompetitionScreen& s, ScreenState* screen, int message, uint32_t parameter);

// The object highlighted again (nothing when it is not on the screen).
void FE_rehighlight(ScreenState* screen, uint32_t object);
// Leaving for the main menu: the Start-change hold, then the question
// with two choices; "no" gives the highlight back and keeps the screen
// (FEMSG_RETURN_DONT_CHANGE_SCREEN), "yes" 0.
int FE_askLeaveForMenu(ScreenState* screen, int question, uint32_t highlighted);

// Every custom-cup choice cleared: all teams out.
void FE_clearCupChoices();
// The team list and user-team list from the choices and the team ids of
// the database buttons (team list 0, at most 20 read) and the custom
// buttons; lists and counts are cut to their arrays.
void FE_buildCupLists(const uint16_t* databaseTeams, int databaseCount);
// The eight custom-cup settings the format choice makes for the entered
// teams: 0 a league, 1 a league home and away, 2 a knock-out (groups
// first when the teams do not fill a bracket).  Always a cup the engine
// takes, for 2 to 20 teams.
void FE_cupSettings(int format, int teams, uint8_t out[8]);
// Program start (and the tests).
void FE_resetSetup();
