// What the two team choice screens share (SC02, the friendly's teams, and
// SC13, the practice set-up): one locals record reached through one
// pointer, the cycle list the sides step through, the turning badges
// (three loaded badge files a side: the previous, the current and the
// next team's) and their draw kind 4, the focused team, and the grounds
// of the 20 database teams (SC03 and the profile screens read them).
//
//     SC02_buildCycleList();           // at entry, after team list 0
//     TEAMCHOICE_initBadges();         // BD01, BD02 loaded for both sides
//     SC02_changeTeam(BT01, 0, +1);    // a step: name, rating, a badge turn
//     TEAMCHOICE_stepBadges();         // every screen tick
#pragma once
#include <cstdint>

#include "Frontend/fefocus.h"

struct FeObject;
struct FeIconEntry;
struct ScreenState;

constexpr uint32_t TEAMCHOICE_BADGEBYTES = 196608;   // one badge file at most
constexpr int TEAMCHOICE_CYCLEMAX = 24;
constexpr int TEAMCHOICE_LISTTEAMS = 20;             // teams of team list 0 in the cycle
constexpr int TEAMCHOICE_VIEWS = 8;                  // views of a badge file
constexpr int TEAMCHOICE_TURNFRAMES = 9;
constexpr uint16_t TEAMCHOICE_NOINDEX = 65535;
constexpr int TEAMCHOICE_CUSTOMFIRST = 81;

struct TeamChoiceLocals {
    uint16_t savedIndex;                    // list index when a team button was selected; 65535 none
    uint32_t activeSide;                    // 0 home (BT01), 1 away (BT02)
    char ratingText[2][4];
    uint8_t changeCounter;
    uint16_t cycleCount;
    uint16_t cycleTeams[TEAMCHOICE_CYCLEMAX];
    char sideNames[2][32];
    char extraNames[4][32];
    uint8_t badgeBuffers[6][TEAMCHOICE_BADGEBYTES];
    uint32_t badgeFrame[2];                 // 0..8
    int32_t badgeDirection[2];              // 0 still; else the list steps of the turn
    uint8_t* badgeShape[2][3];              // previous, current, next (a permutation of the side's buffers)
    uint16_t badgeTeam[2][3];
    // Bytes loaded in each buffer (0: nothing), so that a view is never
    // read past its file.
    uint32_t badgeBytes[6];
};
// The open screen's locals (null while neither screen is open).
extern TeamChoiceLocals* teamchoice;

// Each side's position in the cycle list (shared by SC02 and SC13).
extern int16_t TEAMCHOICE_listIndex[2];


// Badge names: rows 0..19 teams 1..20 ("PB01".."PB20"), rows 20..23 the
// custom teams the cycle list holds.
struct BadgeNameRow {
    uint16_t team;
    char name[6];
};
extern BadgeNameRow BadgeNameTable[TEAMCHOICE_CYCLEMAX];
// The nine custom badge designs.
extern const char CustomBadgeNames[9][5];

// The 20 database teams' grounds, ended by a row without a name.
struct StadiumRow {
    uint32_t team;
    uint32_t stadium;
    const char* name;
};
extern const StadiumRow StadiumTable[TEAMCHOICE_LISTTEAMS + 1];
// Stadium number of the team (0 when it has no row) / team of the stadium
// number (0 when none).
int SC03_stadiumOfTeam(int team);
int SC03_teamOfStadium(int stadium);

// The custom teams a linked game's lobby offers (entry k is team 81 + k),
// and the base team each side's transfer block begins with.  Filled by the
// custom team exchange; count 0 until it is there.
struct LobbyTeamEntry {
    uint16_t badge;             // 65535 none, else a custom design 0..8
    uint16_t baseTeam;
    uint16_t rating;
    char name[32];
};
struct LobbyTeamTable {
    int count;                  // 0..4
    LobbyTeamEntry entries[4];
    uint16_t transferBase[2];   // home, away
};
extern LobbyTeamTable TEAMCHOICE_lobby;
// 1 while a linked game of two machines or more is on.
int TEAMCHOICE_linked();

// The badge name of a custom design word ("PB81".."PB89"); null outside
// 0..8 (a damaged record counts as no design).
const char* TEAMCHOICE_customBadgeName(uint32_t word);
// Rows 20..23 of the badge names and the cycle list (team list 0 first).
void SC02_buildCycleList();

// The icon table row of a side's team button (SC02 and SC13 give theirs).
extern FeIconEntry* TEAMCHOICE_sideRows[2];
// The side's row opens the team list on the side's current team ("TN" and
// the one-based position).
void SC02_setMenuEntry(int side);

// ---- Badges ----

void TEAMCHOICE_initBadges();
void TEAMCHOICE_loadBadges(int side);
void TEAMCHOICE_badgeNeighbour(int side, int k);
// Null when no row has the team.
const char* TEAMCHOICE_badgeName(int team);
void TEAMCHOICE_loadBadgeFile(int side, int k, int team);
void TEAMCHOICE_startBadgeTurn(int side, int delta);
// A side's list index moved by delta over 'count' entries (one wrap either
// way), and the badge turn of that many steps started.
void TEAMCHOICE_step(int side, int delta, int count);
void TEAMCHOICE_stepBadges();
// The view a turn shows at a frame: direction +1 turns 0, 7, 6, .. 1, 0;
// any other direction 0, 1, .. 7, 0.
int TEAMCHOICE_viewOf(int direction, uint32_t frame);

// A view of a loaded badge file: its 8-bit pixels and the palette of 4-byte
// entries (blue, green, red, alpha) that follows them.  0 when the view's
// header, pixels or palette lie past 'size' bytes.
struct BadgeView {
    int32_t width, height;
    const uint8_t* pixels;
    const uint8_t* palette;
    uint32_t entries;
};
int TEAMCHOICE_badgeView(const uint8_t* file, uint32_t size, int n, BadgeView* view);
// Blends the view into the front-end image at x, y inside its clip
// rectangle, weighted by each entry's alpha and the fade level (255 full).
void TEAMCHOICE_drawView(const BadgeView& view, int32_t x, int32_t y, int fade);
// Draw kind 4: the side's current badge at its turn's view (BD01 side 0).
void FEOBJ_drawTeamBadge(FeObject* object);

// ---- Small pieces the team and ground screens share ----

// The object prefix and two digits ("TN", 3: "TN03"); null when missing.
FeObject* TEAMCHOICE_object(const char* prefix, int n);
// n when the id is the prefix and two digits n in first..last, else 0.
int TEAMCHOICE_buttonNumber(uint32_t id, const char* prefix, int first, int last);
// The object's literal text (null: nothing drawn), marked changed.
void TEAMCHOICE_setText(FeObject* object, const char* text);
// An arrow's nudge (amplitude 5, ping-pong).
void TEAMCHOICE_nudge(const char* arrow);
// The list buttons from the prefix show the teams of team list 0, at most
// 'count' of them; a button past the list's end shows nothing.
void TEAMCHOICE_listButtons(const char* prefix, int count);
// The 'count' objects from "TN01" on, in pool order, get "TN99" as their
// menu object, which then takes the id "ME99".
void TEAMCHOICE_groupMenu(int count);

// ---- The screens' frame ----

// Runs a team choice screen's handler: 'enter' at FEMSG_PRE_ENTER, the
// shared close at FEMSG_PURGE, 'handle' for the rest while the locals
// exist; everything else goes to the base handler.
using TeamChoiceEnter = void (*)(ScreenState* screen, uint32_t parameter);
using TeamChoiceHandle = int (*)(ScreenState* screen, int message, uint32_t parameter);
int TEAMCHOICE_run(ScreenState* screen, int message, uint32_t parameter, TeamChoiceEnter enter,
                   TeamChoiceHandle handle);
// A screen tick: the focus follows the highlighted team button (BT01,
// BT02) with the side's chosen team, then the badge turns step.
void TEAMCHOICE_tick(const ScreenState* screen, const uint16_t chosen[2]);

// Program start (the tests).
void TEAMCHOICE_reset();
