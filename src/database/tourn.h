// The competition record: one league, cup, group tournament, single fixture
// or friendly, with its stage, groups, league tables and fixtures, its own
// random generator and the control fields a saved competition is rebuilt
// with by replay.  Creation, the active slot and its work area, the queries
// of the screens and of match preparation, and the season's user-team
// records and player gains kept in the state block.
//
// Everything here runs on the game thread.  The engine is deterministic:
// the same setup, seeds and stored user results give the same competition.
//
//     Competition* c = (Competition*)ARENA_reservememadrz("VeltCup", sizeof(Competition), 0);
//     TOURN_setActiveSlot0();
//     if (!TOURN_create(c, &setup)) ... refused ...
//     TOURN_advance(c);    // plays up to the next user fixture or stage end
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

#include "database/fcdbstat.h"
#include "database/fcdbview.h"
#include "database/tmngsheet.h"

static_assert(std::endian::native == std::endian::little, "the stored records are little-endian");

constexpr int TOURN_GROUPS = 33;
constexpr int TOURN_GROUPTEAMS = 32;
constexpr int TOURN_FIXTURES = 380;
constexpr int TOURN_USERTEAMS = 32;
constexpr int TOURN_ENTERED = 40;
constexpr int TOURN_QUALIFIERS = 32;
constexpr int TOURN_LISTMAX = 20;
constexpr int TOURN_METMAX = 172;
constexpr int TOURN_SEEDED = 32;
constexpr int TOURN_QUALIFYMAX = 8;
constexpr int TOURN_TIEBREAKMAX = 6;
constexpr int TOURN_WATCHMAX = 5;
constexpr int TOURN_GRIDTEAMS = 40;
constexpr int TOURN_STOREDMAX = 380;
constexpr int TOURN_OUTCOMEMAX = 384;
constexpr int TOURN_KEPTBYTES = 22;
constexpr int TOURN_GAINSMAX = 108;
constexpr int TOURN_SEASONUSERS = 4;
constexpr int TOURN_FIXTUREENTRIES = 92;
constexpr int TOURN_SLOTS = 2;
constexpr int TOURN_CUSTOMWORDS = 4096;         // a custom cup's definition stream
constexpr uint32_t TOURN_NOLINK = 0xFFFFFFFFu;   // a fixture without a link
constexpr uint8_t TOURN_ANYGROUP = '}';          // qualifier destination: any group

// Position codes and qualifying destinations of the definitions.
constexpr int TOURN_FIRSTPLACE = 14;             // 14 first .. 21 eighth
constexpr int TOURN_DESTANY = 47;
constexpr int TOURN_DESTGROUP = 87;              // 87 + g: group g of the next stage

// Stage types.
enum : uint8_t {
    STAGE_GROUPS = 1,
    STAGE_BRACKET = 2,
    STAGE_FIXEDGROUPS = 3,
    STAGE_LEAGUE = 4,
    STAGE_SINGLE = 5,        // 5 and above: single match
};

// Fixture flag bits.
enum : uint8_t { FIXTURE_USER = 1, FIXTURE_PLAYED = 2 };
enum : uint8_t { LIGHT_DAY = 1, LIGHT_FLOOD = 2 };

struct TableRow {
    uint16_t team;
    uint8_t headToHead;      // rebuilt before each sort
    uint8_t played;
    uint8_t won;
    uint8_t wonAway;
    uint8_t lost;
    uint8_t drawn;
    int16_t points;
    uint16_t goalsFor;
    uint16_t goalsAgainst;
    uint16_t homeGoals;      // scored at home
    uint16_t awayGoals;      // scored away
};
static_assert(sizeof(TableRow) == 18);
static_assert(offsetof(TableRow, played) == 3);
static_assert(offsetof(TableRow, points) == 8);
static_assert(offsetof(TableRow, goalsFor) == 10);
static_assert(offsetof(TableRow, goalsAgainst) == 12);

// A fixture: the screens read it by byte position, so it stays 16 bytes;
// its link is a fixture index (TOURN_NOLINK for none), never an address.
struct Fixture {
    uint16_t home;
    uint16_t away;
    uint16_t serialMonth;    // bits 0-11 serial, 12-15 month (0 January)
    uint8_t homeGoals;
    uint8_t awayGoals;
    uint8_t flags;           // bit 0 user, bit 1 played, bits 2-7 minute
    uint8_t date;            // bits 0-1 season year, 2-6 day
    uint8_t time;            // bits 0-4 hour, 5-7 weekday (0 Sunday)
    uint8_t group;           // bits 0-5 group (tie), 6-7 light
    uint32_t link;
};
static_assert(sizeof(Fixture) == 16);
static_assert(offsetof(Fixture, serialMonth) == 4);
static_assert(offsetof(Fixture, homeGoals) == 6);
static_assert(offsetof(Fixture, flags) == 8);
static_assert(offsetof(Fixture, date) == 9);
static_assert(offsetof(Fixture, time) == 10);
static_assert(offsetof(Fixture, group) == 11);

inline int FIX_serial(const Fixture& f) { return f.serialMonth & 0xFFF; }
inline int FIX_month(const Fixture& f) { return f.serialMonth >> 12; }
inline int FIX_year(const Fixture& f) { return f.date & 3; }
inline int FIX_day(const Fixture& f) { return (f.date >> 2) & 31; }
inline int FIX_hour(const Fixture& f) { return f.time & 31; }
inline int FIX_weekday(const Fixture& f) { return f.time >> 5; }
inline int FIX_minute(const Fixture& f) { return f.flags >> 2; }
inline int FIX_group(const Fixture& f) { return f.group & 63; }
inline int FIX_light(const Fixture& f) { return f.group >> 6; }
inline bool FIX_played(const Fixture& f) { return f.flags & FIXTURE_PLAYED; }
inline bool FIX_user(const Fixture& f) { return f.flags & FIXTURE_USER; }

struct QualifierEntry {
    uint8_t destination;     // group index, or TOURN_ANYGROUP
    uint16_t team;
    uint8_t place;           // qualifying position code - 14
    uint32_t placed;
};

struct CompetitionGroup {
    uint8_t teamCount;
    uint8_t legs;
    int8_t winPoints;
    int8_t drawPoints;
    int8_t lossPoints;
    uint32_t scheduleTable;  // number of a fixed schedule table (0 none)
    uint8_t teamsEntered;
    uint8_t spare;
    uint16_t fixtureCount;
    uint16_t fixturesPlayed;
    uint16_t teamListId;
    uint16_t fillFromEntrants;
    uint16_t teams[TOURN_GROUPTEAMS];
    uint16_t firstFixture;
    uint16_t nextFixture;
    uint8_t receivesCarry;
    uint8_t drawn;
    uint8_t roundCode;       // '4' last 32 .. '9' final
    uint16_t spareWord;
    uint8_t spareByte;
    TableRow table[TOURN_GROUPTEAMS];
    uint16_t fixtures;       // index of the group's first fixture
    // Rules.
    uint8_t qualifyCount;
    uint8_t tieBreakCount;
    uint8_t drawRuleCount;
    uint8_t watchCount;
    uint8_t carryPosition;   // 0 none
    uint8_t carryStage;
    uint8_t qualifyPositions[TOURN_QUALIFYMAX];
    uint8_t qualifyDestinations[TOURN_QUALIFYMAX];
    uint8_t tieBreaks[TOURN_TIEBREAKMAX];
    uint8_t drawRule;
    uint8_t spareRules[4];
    uint8_t watchPositions[TOURN_WATCHMAX];
};

struct Competition;

struct CompetitionBody {
    Competition* owner;
    uint8_t spareStage;          // opcode 33
    uint8_t stageCount;          // opcode 2
    uint8_t spareByte;
    uint8_t stagesCompleted;
    uint8_t userCount;
    uint8_t division;            // database team list of a league
    uint8_t pauseAfterSetup;     // opcode 42
    uint16_t userTeams[TOURN_USERTEAMS];
    uint32_t userOut[TOURN_USERTEAMS];
    uint16_t roundListCount;
    uint16_t roundList[TOURN_LISTMAX];
    uint16_t teamListCount;
    uint16_t teamList[TOURN_LISTMAX];
    uint16_t nextFreeFixture;
    uint16_t fixturesRecorded;
    uint16_t currentFixture;
    uint16_t currentGroup;
    uint16_t carriedTeam;
    uint16_t qualificationTest;  // opcode 49: 1, opcode 51: 2
    uint32_t holderOption;       // opcode 55
    uint32_t spareOption53;
    uint32_t spareOption48;
    uint32_t allStagesDone;
    uint32_t userFixtureMet;
    uint32_t checkSeeded;        // opcode 43
    uint32_t endWhenAllOut;      // opcode 44
    uint16_t qualifierCount;
    QualifierEntry qualifiers[TOURN_QUALIFIERS];
    uint16_t scheduleCount;
    // The stage part, cleared before each further stage definition runs.
    uint8_t groupCount;          // bracket: groups drawn so far
    uint8_t groupLimit;          // bracket: groups of the whole bracket
    uint8_t stageType;
    uint8_t style;
    uint8_t bracketCode;         // ':' 58 .. '>' 62
    uint32_t stageComplete;
    uint16_t spareWord45;
    uint16_t scheduleMode;       // 48: fixed schedule tables
    CompetitionGroup groups[TOURN_GROUPS];
    // The definition cursor: the stream, its length in words and the
    // position of the next word.
    const uint32_t* stream;
    uint32_t streamLength;
    uint32_t cursor;
    uint32_t opcode;
    uint32_t context[2];         // written by SELECT, read by nothing
    uint16_t selectedGroup;
    Fixture fixtures[TOURN_FIXTURES];
    uint16_t schedule[TOURN_FIXTURES];
};

// The record that creates a competition; stored in the save file.
struct CompetitionSetup {
    uint8_t fresh;               // 0 new (the slot's work area is cleared), else a rebuild
    uint8_t kind;
    uint8_t userCount;           // 0-32
    uint8_t reserved;
    uint16_t userTeams[32];
    uint32_t seeds[6];
    uint16_t customTeams[32];    // kinds 21 and 22
    uint8_t customSettings[8];
    uint8_t reserved2[20];
};
static_assert(sizeof(CompetitionSetup) == 184);
static_assert(offsetof(CompetitionSetup, userTeams) == 4);
static_assert(offsetof(CompetitionSetup, seeds) == 68);
static_assert(offsetof(CompetitionSetup, customTeams) == 92);
static_assert(offsetof(CompetitionSetup, customSettings) == 156);

// The saved form of a competition.
struct CompactCompetition {
    uint8_t reserved[28];
    uint16_t visited;            // fixtures visited when packed
    uint8_t kind;
    uint8_t reserved2;
    uint16_t pendingRedraws;
    uint16_t spareWord;
    CompetitionSetup setup;
    uint16_t advanceCount;
    uint16_t storedCount;
    uint16_t outcomesUsed;
    uint8_t stored[TOURN_STOREDMAX][2];        // home goals, away goals
    uint8_t outcomes[TOURN_OUTCOMEMAX / 4];    // two bits a user fixture
    uint8_t kept[TOURN_KEPTBYTES];             // bit i: team i of the teams met
};
static_assert(sizeof(CompactCompetition) == 1104);
static_assert(offsetof(CompactCompetition, visited) == 28);
static_assert(offsetof(CompactCompetition, pendingRedraws) == 32);
static_assert(offsetof(CompactCompetition, setup) == 36);
static_assert(offsetof(CompactCompetition, advanceCount) == 220);
static_assert(offsetof(CompactCompetition, stored) == 226);
static_assert(offsetof(CompactCompetition, outcomes) == 986);
static_assert(offsetof(CompactCompetition, kept) == 1082);

struct UserTeamRecord {
    uint16_t team;               // 0 unused
    uint16_t wonSheets;          // 0-5 clean sheets, 6-11 won, 12-15 honours
    uint16_t drawnLost;          // 0-5 drawn, 6-11 lost
    uint16_t goalsFor;
    uint16_t goalsAgainst;
    uint16_t shots;
    uint16_t shotsOnTarget;
    uint8_t yellow;
    uint8_t red;
    uint16_t fouls;
    uint8_t finalPosition;       // 0 none, 1 champion, n n-th
    uint8_t reserved;
};
static_assert(sizeof(UserTeamRecord) == 20);
static_assert(offsetof(UserTeamRecord, yellow) == 14);
static_assert(offsetof(UserTeamRecord, fouls) == 16);
static_assert(offsetof(UserTeamRecord, finalPosition) == 18);

// Honour bits of UserTeamRecord::wonSheets.
enum : uint16_t { HONOUR_KIND19 = 1 << 12, HONOUR_KIND17 = 1 << 13, HONOUR_KIND18 = 1 << 14, HONOUR_KIND20 = 1 << 15 };

struct PlayerGains {
    uint16_t player;
    uint8_t gains[5];            // low nibble first: a4 a1, a7 a8, a11 a10, a12 a6, a14 a13
    uint8_t reserved;
};
static_assert(sizeof(PlayerGains) == 8);

struct TeamFixtureEntry {
    uint8_t day;
    uint8_t month;
    uint8_t weekday;
    uint8_t home;                // 1 when the user team plays at home
    uint8_t roundName;
    uint8_t homeGoals;
    uint8_t awayGoals;
    uint8_t reserved;
    uint16_t team;
    uint16_t opponent;
};
static_assert(sizeof(TeamFixtureEntry) == 12);

// The state of a season or custom cup; stored in the save file.
struct CompetitionStateBlock {
    uint8_t name[10];
    uint8_t saveSlot;
    uint8_t gainsCount;
    uint8_t injuryOption;        // 0 none, 1 one match, 2 full length
    uint8_t suspensionOption;    // matches
    TeamFixtureEntry fixtureEntries[TOURN_FIXTUREENTRIES];
    uint16_t fixtureEntryCount;
    uint16_t cupEntrants[2];     // the league's first and second (kind 18)
    uint16_t chosenTeam;         // kinds 17 and 20
    uint16_t reserved;
    uint32_t eightTeamCupCreated;
    uint32_t tournamentCreated;
    UserTeamRecord userTeams[TOURN_SEASONUSERS];
    PlayerGains gains[TOURN_GAINSMAX];
    uint8_t reserved2[4];
    uint16_t userCount;
    uint16_t userIds[TOURN_SEASONUSERS];
    uint16_t userTallies[TOURN_SEASONUSERS];
    uint8_t userNumbers[TOURN_SEASONUSERS];
    uint8_t reserved3[2];
    uint32_t seasonSelection;
    uint8_t seasonSelectionBytes[4];
    uint32_t sheetOffset;
    uint32_t transferOffset;
    uint32_t statsOffset;
    uint16_t sheetCount;
    uint16_t transferCount;
    uint8_t settings[14];
    uint8_t reserved4[2];
    uint8_t data[4336];
};
static_assert(sizeof(CompetitionStateBlock) == 6484);
static_assert(offsetof(CompetitionStateBlock, injuryOption) == 12);
static_assert(offsetof(CompetitionStateBlock, fixtureEntries) == 14);
static_assert(offsetof(CompetitionStateBlock, fixtureEntryCount) == 1118);
static_assert(offsetof(CompetitionStateBlock, cupEntrants) == 1120);
static_assert(offsetof(CompetitionStateBlock, chosenTeam) == 1124);
static_assert(offsetof(CompetitionStateBlock, eightTeamCupCreated) == 1128);
static_assert(offsetof(CompetitionStateBlock, userTeams) == 1136);
static_assert(offsetof(CompetitionStateBlock, gains) == 1216);
static_assert(offsetof(CompetitionStateBlock, userCount) == 2084);
static_assert(offsetof(CompetitionStateBlock, userTallies) == 2094);
static_assert(offsetof(CompetitionStateBlock, userNumbers) == 2102);
static_assert(offsetof(CompetitionStateBlock, seasonSelection) == 2108);
static_assert(offsetof(CompetitionStateBlock, sheetOffset) == 2116);
static_assert(offsetof(CompetitionStateBlock, sheetCount) == 2128);
static_assert(offsetof(CompetitionStateBlock, settings) == 2132);
static_assert(offsetof(CompetitionStateBlock, data) == 2148);

// One per competition slot: the slot's compact form and what match
// preparation builds for the two sides.
struct CompetitionWorkArea {
    uint32_t spare;
    CompactCompetition compact;
    TeamView views[2];                    // home, away
    PlayerView players[2][18];
    PlayerStatsView stats[2][18];
    TeamSheet sheets[2];
    uint16_t metCount;                    // teams the competition has met
    uint16_t met[TOURN_METMAX];
};

// The calendar's dates.
struct DrawDate {
    uint8_t month;               // 0 January
    uint8_t day;
    uint8_t weekday;             // 0 Sunday
    uint8_t year;                // season year
    uint8_t step;                // position in the gap pattern
};
struct RunDate {
    uint8_t month;
    uint8_t day;
    uint8_t weekday;
    uint8_t year;
};

struct SeededEntrant {
    uint16_t team;
    uint8_t rest[4];
};

struct Competition {
    Fixture* current;            // the fixture being played or simulated
    CompetitionBody body;
    uint8_t weather;             // of the prepared match: 0 clear, 1 sunny, 2 rain, 4 snow
    uint8_t prepared;            // cleared before each match preparation
    CompactCompetition* compact; // the slot's compact form
    SeededEntrant seeded[TOURN_SEEDED];
    uint16_t seededCount;
    uint16_t seededCursor;
    uint8_t kind;
    uint16_t stagesCreated;
    uint16_t currentStage;
    uint16_t fixturesRecorded;
    uint32_t replay;             // non-zero while a saved competition is rebuilt
    uint8_t abandoned;
    int16_t advanceCount;
    uint32_t initialSeeds[6];
    uint32_t rng[6];
    uint16_t storedUsed;
    uint16_t outcomesUsed;
    uint8_t finalStyle;
    uint16_t enteredCount;
    uint16_t entered[TOURN_ENTERED];
    uint16_t setupPending;
    uint32_t waiting;            // stopped after a stage end until the draw was shown
    uint32_t seedCopy;
    uint16_t holder;
    uint16_t goals;
    uint16_t visited;
    uint32_t lastKey;
    uint16_t pendingRedraws;
    uint16_t spareWord;
    DrawDate drawDate;
    RunDate runDate;
    uint16_t dayOffset;
    uint16_t rounds;
    uint16_t visited2;
    CompetitionGroup topScorers;
    CompetitionSetup setup;
    uint8_t grids[2][TOURN_GRIDTEAMS * TOURN_GRIDTEAMS][3];
    uint32_t finished;
    // The teams met in name order, for the results grids; rebuilt when the
    // teams met change.
    uint8_t gridReady;
    uint8_t gridCount;
    uint16_t gridTeams[TOURN_GRIDTEAMS];
    // A custom cup's definition stream, built from its settings; the body
    // runs its later stages from here.
    uint32_t customLength;
    uint32_t customStream[TOURN_CUSTOMWORDS];
};

extern CompetitionWorkArea tournworkareas[TOURN_SLOTS];
extern CompetitionStateBlock tournstate;

// ---- Creation and slots ----

// Builds a competition in 'record' (sizeof(Competition) bytes).  1 when
// built, or a kind without a definition left empty; 0 when refused (a
// scheduled kind with no user teams or more than 32, a definition that
// does not parse, a stage needing more than 380 fixtures): the record is
// left cleared.
int TOURN_create(Competition* record, const CompetitionSetup* setup);
// The same with the given definition stream in place of the kind's built-in
// one (the custom cups' streams, and outside data).
int TOURN_createFromStream(Competition* record, const CompetitionSetup* setup, const uint32_t* stream,
                           uint32_t length);
void TOURN_setActiveSlot0();
void TOURN_setActiveSlot1();
int TOURN_getActiveSlot();
CompetitionWorkArea* TOURN_workArea();
void TOURN_addUserTeam(CompetitionBody* body, uint16_t team);
void TOURN_markUserFixtures(Competition* record);
void TOURN_setUserFixture(CompetitionBody* body, Fixture* fixture, int on);
void TOURN_freeStats();

// The competition's random generator: 0..65535.
uint32_t TOURN_random(Competition* record);

// ---- Queries ----

int TOURN_getKind(const Competition* record);
int TOURN_isScheduled(const Competition* record);
int TOURN_getStageStyle(const Competition* record, int stage);
int TOURN_getGroupCount(const Competition* record, int stage);
int TOURN_getGroupSize(const Competition* record, int stage, int group);
int TOURN_getGroupTeam(const Competition* record, int stage, int group, int i);
CompetitionGroup* TOURN_getGroup(Competition* record, int stage, int group);
Fixture* TOURN_getCurrentFixture(Competition* record);
TableRow* TOURN_getTableRow(Competition* record, int stage, int group, int i);
int TOURN_getTablePosition(const CompetitionGroup* group, int team);
int TOURN_hasTeam(const Competition* record, int stage, int team);
int TOURN_isUserTeam(const CompetitionBody* body, int team);
TableRow* TOURN_findRow(CompetitionGroup* group, int team);
int TOURN_getTeamAtPosition(const CompetitionGroup* group, int code);
int TOURN_getWinner(Competition* record, int group);
int TOURN_getRoundCode(const Competition* record);
int TOURN_getRoundName(const Competition* record, int tie);
int TOURN_listRoundFixtures(Competition* record, int stage, int group, int day, int month, int year);
Fixture* TOURN_getRoundFixture(Competition* record, int stage, int i);
int TOURN_listTeamFixtures(Competition* record, int stage, int group, int team);
Fixture* TOURN_getTeamFixture(Competition* record, int stage, int i);
int TOURN_getScheduleCount(const Competition* record, int stage);
Fixture* TOURN_getScheduledFixture(Competition* record, int stage, int i);
int TOURN_returnZero();

// ---- User-team records and player gains (the state block) ----

void TOURN_resetUserTeams(const CompetitionSetup* setup);
int TOURN_findUserTeamRow(int team);    // 0-3, -1 none
int TOURN_getWon(int team);
int TOURN_getDrawn(int team);
int TOURN_getLost(int team);
int TOURN_getPlayed(int team);
int TOURN_getGoalsFor(int team);
int TOURN_getGoalsAgainst(int team);
int TOURN_getTeamTally2(int team);
int TOURN_getTeamTally10(int team);
int TOURN_getTeamTally12(int team);
int TOURN_getTeamTally14(int team);
int TOURN_getTeamTally15(int team);
int TOURN_getTeamTally16(int team);
int TOURN_getFinalPosition(int team);
int TOURN_wonKnockout32(int team);
int TOURN_wonKind17(int team);
int TOURN_wonKnockout8(int team);
int TOURN_wonSingleFinal(int team);
int TOURN_setFinalPosition(int team, int position);
int TOURN_setWonKind19(int team);
int TOURN_setWonKind17(int team);
int TOURN_setWonKind18(int team);
int TOURN_setWonKind20(int team);
void TOURN_setCupEntrant(int i, int team);
void TOURN_setChosenTeam(int team);
int TOURN_getChosenTeam();
int TOURN_isLeagueTeamId(int team);
void TOURN_getPlayerGains(PlayerGains* out, int player);
// 1 when stored; 0 when a new player would be the 109th.
int TOURN_setPlayerGains(const PlayerGains* gains);
int TOURN_sumPlayerGains(int player);
void TOURN_clearPlayerGains();
int TOURN_getSuspensionOption();
int TOURN_getInjuryOption();

// ---- Outcome codes of the compact form ----

int TOURN_getOutcomeCode(const CompactCompetition* compact, int i);
void TOURN_writeOutcomeCode(CompactCompetition* compact, int i, int code);
// Writes the code for this user fixture and moves the code index on.
void TOURN_setOutcomeCode(Competition* record, int code);

// ---- Results grids ----

// The grid cell (3 bytes) of two teams, null when either is not among the
// teams met.
uint8_t* TOURN_gridCell(Competition* record, int grid, int home, int away);
