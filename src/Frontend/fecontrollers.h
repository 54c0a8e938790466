// The controller table of the controller screen (SC69): which pad of which
// machine sits in which of four rows, on which side (two places a team),
// with which user profile.  One persistent copy outlives the screen; the
// screen edits a working copy in its locals and copies it back.
//
//     SC69_buildTable(&t);                        // every pad in no row
//     int row = SC69_place(&t, rules, padIndex);  // a pad pushed its stick
//     SC69_moveToSide(&t, rules, row, 0);         // joins the home team
//     SC69_apply(&t, rules);                      // into the input layer
//
// Rows refer to their pad by its index (machine x 4 + pad), never by
// address, so the two copies can be copied into each other as they are.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int SC69_ROWS = 4;
constexpr int SC69_MACHINES = 4;
constexpr int SC69_PADS = 4;
constexpr int SC69_PADRECORDS = SC69_MACHINES * SC69_PADS;
constexpr int SC69_LABEL = 64;
constexpr uint8_t SC69_NOROW = 255;
constexpr uint8_t SC69_NOREMEMBERED = 255;
constexpr int8_t SC69_NOPAD = -1;

// Row positions: 0 middle (not playing), 1 and 2 home, 3 and 4 away.
enum : uint8_t { SC69_MIDDLE = 0, SC69_HOME1 = 1, SC69_HOME2 = 2, SC69_AWAY1 = 3, SC69_AWAY2 = 4 };
enum : int { SC69_SIDEHOME = 0, SC69_SIDEAWAY = 1, SC69_SIDENONE = 2 };

// Front-end pad bits the screen reads.
enum : uint32_t {
    SC69_UP = 0x1, SC69_DOWN = 0x2, SC69_RIGHT = 0x4, SC69_LEFT = 0x8, SC69_SELECT = 0x10, SC69_START = 0x80,
    SC69_EXTRA = 1u << 31,      // one of the extra pad bits was held
};

struct Sc69Pad {
    uint8_t placed;
    uint32_t slot;              // machine x 4 + pad
    uint8_t machine, pad;
    uint32_t current;           // this frame's front-end pad word
    uint32_t previousInverted;
    uint32_t pressed;           // newly pressed this frame
    uint8_t row;                // the row it sits in or sat in last (255 none)
};

struct Sc69Row {
    uint8_t position;           // SC69_MIDDLE .. SC69_AWAY2
    uint8_t user;               // 0 none, else profile + 1
    uint8_t savedUser;
    uint8_t rememberedUser;     // 255 none
    uint32_t icon, anchor, label, marker, fifth;   // object ids
    char text[SC69_LABEL];
    int8_t pad;                 // the pad in the row (SC69_NOPAD: a free row)
    int8_t lastPad;             // the pad that last left it
    uint32_t extra;             // placed with an extra bit held: icon "PAD1"
};

struct ControllerTable {
    Sc69Row rows[SC69_ROWS];
    Sc69Pad pads[SC69_PADRECORDS];
    uint32_t homeCount, awayCount;
    uint32_t machineCount[SC69_MACHINES];
    uint32_t total;
    uint32_t initialised;       // last: the copies leave it alone
};
// What the two copies exchange: everything but the initialised flag.
constexpr size_t SC69_COPYBYTES = offsetof(ControllerTable, initialised);

// What the table's rules need to know of the screen and the game.
struct Sc69Rules {
    int usableRows;             // 1..4
    int machineLimit;           // pads one machine may place
    int practice;               // game mode 2: one row, no away side
    int inMatch;
    int gameMode;
    int thisMachine;
    int teams[2];               // home, away
    const ControllerTable* persistent;   // the copy from before (in a match)
};

// The id of a numbered object: two letters and n as two digits ("SF", 2:
// "SF02"); n is taken modulo 100.
uint32_t SC69_objectId(const char* prefix, int n);

// The persistent copy.
ControllerTable* SC69_persistentTable();
void SC69_copyTable(ControllerTable* to, const ControllerTable* from);

// Rows: 1 in practice, 4 in a linked game of two machines or more, else
// one a joystick and the keyboard, at most 4.
int SC69_usableRows(int practice, int linked, int joysticks);
// Pads one machine may place: 4 alone, 2 in a linked game.
int SC69_machineLimit(int linked);

// A new table: each row its objects' ids and no pad, each pad record
// reset, the counts 0, initialised.
void SC69_buildTable(ControllerTable* table);
// The pad record of machine m, pad p; null for numbers out of range.
Sc69Pad* SC69_padRecord(ControllerTable* table, int machine, int pad);
// Row r; null out of range.
Sc69Row* SC69_row(ControllerTable* table, int row);
// The pad record of a row; null for a free row or a bad index.
Sc69Pad* SC69_rowPad(ControllerTable* table, int row);
// 0 home, 1 away, 2 none.
int SC69_sideOf(int position);

// Places an unplaced pad (index machine x 4 + pad) in the middle of a row:
// its remembered row when free, else the first usable row free with no
// pad left from before, else the first usable free row.  The row, or -1
// (the machine is at its limit, no row is free, or the pad is bad).
int SC69_place(ControllerTable* table, const Sc69Rules& rules, int padIndex);
// The pad of the row leaves it: counts down, the row free.
void SC69_leaveRow(ControllerTable* table, int row);
// From the middle to a side: 1 moved, 0 refused (the away side in
// practice, or a side with two pads).
int SC69_moveToSide(ControllerTable* table, const Sc69Rules& rules, int row, int side);
// From a side to the middle.
void SC69_moveToMiddle(ControllerTable* table, const Sc69Rules& rules, int row);
// The user a row gets when it moves (0 none).
int SC69_defaultUser(const ControllerTable* table, const Sc69Rules& rules, int row);
// 1 when user u may play the row's pad.
int SC69_userFree(const ControllerTable* table, int row, int user);

// Writes the table into the input layer: each slot's team and pad icon,
// this machine's local sides, the per-row sides and the side map.
void SC69_apply(const ControllerTable* table, const Sc69Rules& rules);
// The side of each row as the last apply left it (-1 none, 0 home, 1 away).
int SC69_rowSide(int row);

// ---- The front end's link kind and the line sets ----

// 0 none, 1 serial, 2 modem, 3 network.
int FE_getLinkKind();
void FE_setLinkKind(int kind);
// Hides set 0 ("PY00", "linv", "linw", "linx") or set 1 ("PY01", "liny",
// "linz").
void FE_hideLineSet(int set);

// Program start (the tests): the persistent copy and the link kind cleared.
void SC69_resetTables();
