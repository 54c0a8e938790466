// The custom team editor: the custom teams of the save file one at a time
// ("BT01" its name, left and right for another), their badge ("BA00", one
// of nine custom badges chosen on the grid "WB01".."WB09", slot 2), their
// players' names ("BK01".."BK18" with their roles "TZ01".."TZ18"), the
// team's and a player's name typed on the keyboard (slot 4, the text
// cursor "SX02"), and the base team's names given back ("RP00", after the
// prompt's 228).  Edits go into the database's edits at once and into the
// save file when the screen is left changed.
#pragma once
#include <cstdint>

#include "database/fcdbview.h"

struct ScreenState;

constexpr int SC34_ROWS = 18;
// Sub-modes.
enum : uint16_t { SC34_BROWSE = 0, SC34_PLAYERNAME = 1, SC34_TEAMNAME = 2, SC34_BADGE = 3 };
// The name field: its room, and where a player's and the team's name end.
constexpr int SC34_FIELD = 18;
constexpr int SC34_PLAYERCHARS = 14, SC34_TEAMCHARS = 17;

// "FESC34 Locals".
struct EditorLocals {
    uint16_t rows;              // player rows, at most 18
    uint16_t teams;             // custom teams in the save file
    uint16_t current, kept;     // the custom team 0..3 shown, the one kept for cancelling
    uint32_t editing;           // the object being edited
    uint16_t keptBadge;
    uint16_t edited;            // the keyboard typed or erased something
    uint16_t row;               // the player row being edited
    PlayerView player;
    TeamView team;
    char names[SC34_ROWS][20];
    uint16_t ids[SC34_ROWS];
    uint16_t roles[SC34_ROWS];
    char teamName[34];
    char field[SC34_FIELD + 1];     // padded with spaces
    uint16_t mode;
    int32_t column, keyRow;     // keyboard key, or badge grid place
    int32_t baseX, baseY;
    uint16_t cursor;            // text cursor position
    uint16_t changed;
    uint16_t blink;
    uint16_t glow;              // ticks the restore button has been highlighted
    struct SaveImage* image;
};
const EditorLocals* SC34_locals();

// The current custom team moved by step (-1, 0, +1) with wrap-around over
// the four slots, past the slots without a team (0: the first at or after
// the current one).
void FE_stepCustomTeam(int step);
// The current team's name, players, ids and roles into the locals.
void FE_loadCustomTeam();
void FE_showCustomTeam();
void FE_showCustomBadge();
// One key on the open keyboard: '<' erases, '#' finishes, another
// character is typed when it fits.  1 when the keyboard closed.
int SC34_key(char key);

// A frame of the keyboard or the badge grid with the frame's pad edges (1
// up, 2 down, 4 right, 8 left, 0x10 select, 0x20 back).
void SC34_frame(uint32_t edges);

int FESC34(ScreenState* screen, int message, uint32_t parameter);
