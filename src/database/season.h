// Seasons and custom cups: a season is a league (slot 0) and a cup (slot 1)
// played side by side by up to four user teams; a custom cup is one
// competition in slot 1 built from the user's settings.  Here: starting
// them, the follow-on cups a season's results earn (national cup, then the
// eight-team cup; league, then the tournament and the single final),
// honours, rebuilding both competitions when the front end opens again,
// the user teams' fixture lists and the small helpers the screens use.
//
//     feseason.chosenMarks[i] = user + 1;     // on team list 0
//     SEASON_start();
//     ... each match day: LOADSAVE_autoSave(); TOURN_prepareMatch(FE_getCompetition()); play;
//     SEASON_rebuild();                       // the front end opens again
#pragma once
#include <cstdint>

#include "database/tourn.h"

struct SeasonUsers {
    int count;
    uint16_t ids[TOURN_SEASONUSERS];
    uint8_t numbers[TOURN_SEASONUSERS];   // the user profile (0-3) playing the team
};
extern SeasonUsers seasonusers;

// ---- Starting and rebuilding ----

// Starts a season (game mode 26) from the chosen marks of team list 0:
// creates the cup (kind 19) and the league (kind 4).  1, or 0 when no team
// is chosen or a competition cannot be made (nothing started).
int SEASON_start();
// Starts a custom cup (game mode 22, kind 22 in a "CustomCup" record): the
// eight settings, the teams in drawing order and the user teams with their
// user numbers.  1, or 0 when refused (the settings, or no user team).
int SEASON_startCustomCup(const uint8_t settings[8], const uint16_t* teams, int teamCount, const uint16_t* users,
                          const uint8_t* userNumbers, int userCount);
// After a match day: advances the competitions once, records final places
// and cup wins, starts the follow-on cups and picks the current competition.
void SEASON_recordHonours();
void SEASON_pickCurrentCompetition();
// When the front end opens: every competition rebuilt from its compact form.
void SEASON_rebuild();
void SEASON_restoreEdits();
// Reserves the league ("VeltCup") and cup ("ExtraCup") records.
void SEASON_reserveSlots();
void SEASON_free();
void SEASON_startTournament();
void SEASON_finishTournament();
void SEASON_finishNationalCup();
// 1 while a season or custom cup is running.
int SEASON_isCreated();
// The season's user teams as a restored season brings them back; the
// cursor returns to the first and the season counts as created.
void SEASON_setUsers(const SeasonUsers* users);

// ---- The user teams' fixture lists (in the state block) ----

void TOURN_clearTeamFixtureList();
void TOURN_buildTeamFixtureList(Competition* record, int unused, int team);
void SEASON_buildUserFixtureLists(Competition* record, int unused);

// ---- Screen helpers ----

constexpr int SEASON_TEXTSIZE = 2048;
void SEASON_textReserve();
void SEASON_textFree();
void SEASON_textReset();
// The cursor, where a screen writes its next text (null without a buffer).
char* SEASON_textCursor();
void SEASON_textNext();
// The bytes from the cursor to the buffer's end, a text's terminator
// included (0 without a buffer).
int SEASON_textRoom();
// Copies the team's name (at most 32 bytes with the terminator) into buffer.
void SEASON_getTeamName(char* buffer, int team);
// The current fixture's two names into "TE07" and "TE08", the competition's
// name into "DA07"; the three texts (null for none) are kept for
// SEASON_fixtureText.
void SEASON_fillFixtureTexts();
const char* SEASON_fixtureText(int i);
int SEASON_stepUserTeam(int delta);
// A new season's set-up: the user-team cursor back on the first.
void SEASON_resetUserCursor();
int SEASON_getUserTeamCount();
int SEASON_countChosenTeams();
// "TM01" .. "TM20" give 1 .. 20, any other object id 0.
int SEASON_teamButtonNumber(uint32_t objectId);
