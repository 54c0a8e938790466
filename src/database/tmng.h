// Team management lists: what the team, squad and tactics screens work on,
// before a match and inside one (the in-match team screen).  One team at a
// time: its sheet, its squad laid out as rows with status flags, the lists
// of teams to choose from, and in a match the match's own team data, with
// line-up changes and substitutions carried back into the match.  The
// state is one block, reserved on first use and freed when the screens
// close.
//
//     TMNG_open(teamId);
//     TMNG_buildPlayerList(0, TMNG_ROWS, TMNGGROUP_PITCH | TMNGGROUP_SQUAD | TMNGGROUP_LEFTOUT);
//     ... TMNG_getPlayerId(0, row), TMNG_getPlayerFlags(0, row) ...
//     TMNG_commitTeamSheet();
//     TMNG_close();
#pragma once
#include <cstdint>

#include "database/fcdbstat.h"
#include "database/fcdbview.h"
#include "database/tmngsheet.h"

constexpr int TMNG_ROWS = 25;
constexpr uint16_t TMNG_NOPLAYER = 65535;

// Row status flags.
enum : uint16_t {
    TMNGROW_PITCH = 129,        // on the pitch
    TMNGROW_SQUAD = 258,        // another squad player
    TMNGROW_LEFTOUT = 288,
    TMNGROW_ROLE = 2,
    TMNGROW_INJURED = 4,
    TMNGROW_SUSPENDED = 8,      // or sent off in the match
    TMNGROW_BANNED = 16,
    TMNGROW_GONE = 64,          // replaced in the match
};
// Row groups of TMNG_buildPlayerList.
enum : int { TMNGGROUP_PITCH = 1, TMNGGROUP_SQUAD = 2, TMNGGROUP_LEFTOUT = 4, TMNGGROUP_ROLES = 8 };

struct TmngPlayer {
    PlayerView view;
    PlayerStatsView stats;
    uint16_t position;          // for this team: club position, a national side's altPosition
    uint16_t position2;
    uint16_t place;             // on the sheet; 0 off the pitch
    uint16_t flags;
    uint16_t spare;
};

struct TmngTeamList {
    int count;
    int databaseCount;          // the entries before the custom teams
    int customCount;
    TeamView* teams;            // "TMNG Teams"
    int16_t* sorted;            // "TMNG Teams Sorted"
    uint16_t* leagueTeams;      // "TMNG League Teams"
    uint16_t group;
    char title[32];
};

// The screens' model of a formation.
struct TmngFormationModel {
    uint8_t defence;            // with the sweeper
    uint8_t noSweeper;
    uint8_t midfield;
    uint8_t attack;
    uint8_t switchA;            // 1 or 2
    uint8_t switchB;
};

struct TmngPrivate {
    TeamSheet sheet;
    int rowCount[2];
    int16_t order[2][TMNG_ROWS];
    TmngPlayer rows[2][TMNG_ROWS];
    int32_t placeX[11];
    int32_t placeY[11];
    uint32_t sheetMode;
    uint16_t teamIds[2];
    int currentSheet;
    TmngTeamList lists[2];
    int lastList;
    int groupCounters[4];
    // What the screens keep.
    TeamSheet backup;
    int chosenRow;              // -1 none
    int changed;
    int subsLeft;
    TmngFormationModel model;
    int8_t rowX[TMNG_ROWS];
    int8_t rowY[TMNG_ROWS];
    // The match side loaded in a match; whether rows of players on the
    // pitch were built (the sheet is then packed on commit).
    int matchSide;
    int pitchRowsBuilt;
};

// The block, null while the screens are closed.
TmngPrivate* TMNG_state();

// ---- Team and sheet ----

void TMNG_open(int teamId);
void TMNG_close();
void TMNG_selectTeam(int team, int fromLineup);
// 1 when stored: into the match side in a match, else packed.
int TMNG_commitTeamSheet();
void TMNG_loadPlaceCoordinates(int sheetNumber);
int TMNG_getTeamId(int side);
int TMNG_getSheetMode();
void TMNG_setSheetMode(int value);
uint8_t* TMNG_getFormation(int k);
int TMNG_getSheetSwitchA(int k);
int TMNG_getSheetSwitchB(int k);
uint8_t* TMNG_getSheetTactics(int k);
int TMNG_findSheetSlot(int side, int playerId);

// ---- Rows ----

// Builds side n's rows from the groups (TMNGGROUP_ bits), at most 'rows'
// and 25 rows; the row count.
int TMNG_buildPlayerList(int side, int rows, int groups);
void TMNG_sortRows(int side, int first, int count);
// The sort key of a row's flags: (S x 20 + I) x 5 + X.
int TMNG_rowKey(uint16_t flags);
int TMNG_getPlayerId(int side, int row);
const char* TMNG_getPlayerName(int side, int row);
int TMNG_getPlayerInitial(int side, int row);
int TMNG_getShirtNumber(int side, int row);
const uint8_t* TMNG_getPlayerAttributes(int side, int row);
const PlayerStatsView* TMNG_getPlayerStats(int side, int row);
int TMNG_getPlayerFlags(int side, int row);
void TMNG_setPlayerFlags(int side, int row, int value);
int TMNG_getPlayerRole(int side, int row);
int TMNG_getPlayerCount(int side);
int TMNG_findPlayerRow(int side, int playerId);
int TMNG_fetchTeam(TeamView* view, int teamId);
int TMNG_fetchPlayer(PlayerView* view, int playerId);
int TMNG_fetchStats(PlayerStatsView* view, int playerId);

// ---- In-match changes ----

// 0 and the kind of change (1-5) when allowed, else a refusal 1-5.
int TMNG_checkSubstitution(int side, int squadIndexA, int squadIndexB, int* kind);
int TMNG_substitute(int rowA, int rowB);
int TMNG_swapLineup(int side, int first, int second);
int TMNG_applyLineupChanges(int side);
void TMNG_placeMatchPlayer(int side, int place, int squadIndex);
void TMNG_refreshMatchPlayer(int side, int place);
void TMNG_dropRolePlayer(int side, int squadIndex);
void TMNG_chooseMatchRoles(int side);
// The place for the set-piece partner of a player on place k: the first
// listed place used on the sheet (six-place row, then eleven-place row);
// -1 for none.
int TMNG_findRolePlace(const FormationSheet* sheet, int k);
// Substitutions the side may still make.
int TMNG_subsLeft(int side);
// The movement tables (16.16, 20 entries).
extern const int32_t TMNG_moveTableA[20];
extern const int32_t TMNG_moveTableB[20];
extern const int32_t TMNG_moveTableC[20];
// The match's side takes an edited sheet back (the squad module binds it);
// null: the match cannot take it and the commit reports 0.
extern int (*tmngimportlineup)(const TeamSheet* sheet, int side);

// ---- Team lists ----

void TMNG_buildTeamList(int list, int count, const uint16_t* teamIds, int sortCount);
void TMNG_buildModeTeamList(int list, int group);
void TMNG_buildLeagueList(int list);
void TMNG_buildAllTeamsList(int list, int group);
void TMNG_freeTeamList(int list);
int TMNG_getTeamCount(int list);
int TMNG_getTeamLimit(int list);
int TMNG_getTeamIdAt(int list, int i);
const TeamView* TMNG_getTeamAt(int list, int i);
int TMNG_indexOfTeam(int list, int teamId);
const char* TMNG_getTeamListTitle(int list);
