// What the team sheet editor's overview (fesc16.cpp) and its views
// (fesc15.cpp line-up, fesc20.cpp set pieces, positions, levels) share:
// the screen's locals, the objects by row, the pitch diagram, the ring,
// and the steps every view takes on opening and closing.
#pragma once
#include <cstdint>

#include "Frontend/screens/sc16rules.h"

struct FeObject;
struct ScreenState;

enum : uint32_t {
    SC16_KEPT = 1u << 0,        // a line-up row is kept
    SC16_PICKING = 1u << 1,     // a set-piece duty is being chosen
    SC16_MOVING = 1u << 2,      // a position is edited
    SC16_LEVELLING = 1u << 3,   // a level is edited
    SC16_BUSY = 0xFu,
};
enum : uint32_t { SC16_OVERVIEW = 0, SC16_LINEUP = 1, SC16_SETPIECES = 2, SC16_POSITIONS = 3, SC16_LEVELS = 4 };
constexpr uint16_t SC16_NOROW = 65535;
constexpr int32_t SC16_FULL = 65536, SC16_REDUCED = 43253;
constexpr int SC16_ROWS = 11;

struct Sc16Locals {
    uint32_t mode;
    uint32_t view;
    uint16_t stamp, elapsed;
    uint16_t team;                      // shown: a team id, in a match the side
    uint16_t teams[4];
    uint16_t teamIndex, teamCount;
    uint16_t hiRow;                     // list row highlighted
    uint32_t chosenObject;
    uint16_t targetRow;
    uint8_t refresh;
    uint8_t refreshIsTeamChange;
    uint32_t returnFlag;
    int8_t savedX, savedY;
    uint8_t savedLevel;
    uint8_t choice;                     // in a match: 0-2
    uint8_t bLock;
    // The ring: base size, size and positions in 16.16.
    int32_t baseW, baseH;
    int32_t size, sizeTarget;
    int32_t cx, cy, sx, sy, tx, ty, glide;
    uint16_t ringRow;
    // The diagram's markers: top-left, halved offsets, the list row each
    // stands for (SC16_NOROW none).
    int markerCount;
    int16_t markerX[SC16_MARKERS], markerY[SC16_MARKERS];
    int8_t halfX[SC16_MARKERS], halfY[SC16_MARKERS];
    uint16_t markerRow[SC16_MARKERS];
    char markerText[SC16_MARKERS][4];
    // The sheet rows and the bench as shown.
    int sheetRows;                      // n: rows built from the sheet
    uint16_t shownRow[SC16_ROWS];       // the list row each sheet row object shows
    int shownCount;
    char names[SC16_ROWS][24], ratings[SC16_ROWS][4], shirts[SC16_ROWS][4], fitness[SC16_ROWS][4];
    uint16_t benchRow[SC16_BENCH], benchRole[SC16_BENCH];
    int benchCount;
    char benchNames[SC16_BENCH][24], benchRatings[SC16_BENCH][4], benchShirts[SC16_BENCH][4],
        benchFitness[SC16_BENCH][4];
    char takers[9][20];
    char teamName[34];
    // Links replaced while a view is open: BT08 up, down; BT01 up, down,
    // left, right; PLN0 up.
    uint32_t savedLinks[7];
    uint8_t listOpen;                   // the view's list is built
    int32_t mouseY;                     // the cursor's height at the last tick
};

extern Sc16Locals* SC16;

// Objects by name and by row ('0'..'9', 'A').
FeObject* SC16_obj(const char* name);
FeObject* SC16_rowObj(const char* prefix, int row);
uint32_t SC16_rowId(const char* prefix, int row);
// The row number of a row object of the prefix, -1 for another object.
int SC16_rowOf(const char* prefix, uint32_t id);
void SC16_setText(FeObject* o, const char* text);
int SC16_inMatch();

// The name of a row as the rows show it ("%c.%s", or the surname).
void SC16_nameText(int row, char* out, int size);
// The diagram of the open list, a row highlighted (SC16_NOROW none).
void SC16_drawDiagram(uint16_t hiRow);
// The sheet rows filled from the open list (the picked rows in order).
void SC16_fillRows();
// A row's five cells from column letter first on ("Q%c%02d"), shown or hidden.
void SC16_showCells(char first, int row, bool shown);
// The ring toward a row's marker (or parked).
void SC16_ringTo(uint16_t row);

// The cursor (its hot spot) when the mouse is in use and shown.
bool SC16_mouse(int32_t* x, int32_t* y);
// Jersey markers under the mouse: the row of a marker near the cursor is
// highlighted, a click on it presses the row.
void SC16_markersUnderMouse(ScreenState* s);

// The steps of every view's opening and closing; the view's own list is
// built and freed by the view.
void SC16_enterView(uint32_t view, int title, const char* item);
void SC16_exitView(const char* button);
// The selection bars under the highlighted row, bench row or marker.
void SC16_followBars(ScreenState* s);

// The views' handlers (0 or a return code) and their openers and closers.
int SC15_handle(ScreenState* s, int message, uint32_t parameter);
void SC15_open();
void SC15_close();
// A row's stamina in the match (0-63), -1 without one.
int SC15_stamina(int row);
int SC20_handle(ScreenState* s, int message, uint32_t parameter);
void SC20_open(uint32_t view);
void SC20_close();
// Opens a view by number (1-4); closes the open one first.
void SC16_openView(uint32_t view);
void SC16_closeView();
