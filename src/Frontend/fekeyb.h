// The on-screen keyboard: 42 keys in 6 rows of 7 ("TX00".."TX41", the
// screen's controller slot 4) with the cursor "SX01" on a 24-pixel pitch,
// driven by the pad, the mouse and the typewriter keyboard alike; and the
// name entry that types into a caller's buffer with it.
//
//     NameEntry e;
//     FE_resetNameEntry(&e);                        // at the screen's entry
//     FE_startNameEntry(&e, name, sizeof name, FEMSG_USER_MESSAGE_1);
//     if (e.state) FE_nameEntryStep(&e);            // every frame
//     // the screen receives FEMSG_USER_MESSAGE_1 when the entry ends
#pragma once
#include <cstdint>

constexpr int FE_KEYCOLUMNS = 7, FE_KEYROWS = 6, FE_KEYCOUNT = FE_KEYCOLUMNS * FE_KEYROWS;
constexpr int FE_KEYPITCH = 24;
constexpr int FE_KEYBOARDSLOT = 4;
// The keys that do something besides typing.
constexpr char FE_KEYDELETE = '<', FE_KEYFINISH = '#';

// The key at a column and row ('\0' outside the board).
char FE_keyAt(int column, int row);
// The caption drawn on key n (0..41).
const char* FE_keyCaption(int n);
// The key a typed key code stands for: its index, -1 for none (a lower-case
// letter is its capital; '_' is "^", 8 is "<", 13 is "#").  With digitsOnly
// only the digits, 8 and 13 count.
int FE_typedKey(uint32_t code, int digitsOnly);
// The typewriter's arrow keys as the pad's direction bits and Escape as
// its back button (0 for any other key): the keyboard's pad is muted while
// an entry takes the keys, so these act this way.
uint32_t FE_typedPad(uint32_t code);
// The first key under the mouse in mouse mode (with digitsOnly a digit,
// "<" or "#" only); -1 none.
int FE_keyUnderMouse(int digitsOnly);
// Pad moves of the cursor, wrapping at the board's edges (bits 1 up, 2
// down, 4 right, 8 left of the front end's pad word).
void FE_moveKeyCursor(uint32_t newlyPressed, int32_t* column, int32_t* row);
// The cursor object at base + (column, row) x 24; sound 10 when it moved.
void FE_placeKeyCursor(int32_t baseX, int32_t baseY, int32_t column, int32_t row, int moved);
// The cursor object's place as the base (unchanged when there is none).
void FE_takeKeyCursorBase(int32_t* x, int32_t* y);

// The select press that started an entry types its own key too (the
// keyboard's select is a letter), which may come a frame or more after
// the press: until select is released on the driving pad and on the
// keyboard, typed keys are not taken.  True while they are not.
int FE_settleTypedKeys(uint32_t* settling);

// Gives "TX00".."TX41" their captions and the glow WITE.
void FE_initKeyboardKeys();

struct NameEntry {
    uint32_t state;             // 0 idle, 1 starting, 2 editing
    char* buffer;               // the caller's text
    char saved[64];             // the text at the start: up to 63 characters
    uint32_t capacity;          // of the caller's buffer, the NUL included
    int32_t column, row;
    int32_t baseX, baseY;       // the cursor's base (baseX -1: not taken yet)
    uint32_t edges, previousEdges;
    uint32_t message;           // sent to the screen when the entry ends
    uint32_t digitsOnly;
    uint32_t settling;          // typed keys wait for the starting select's release
};

void FE_resetNameEntry(NameEntry* entry);
void FE_setNameEntryDigits(NameEntry* entry);
void FE_clearNameEntryDigits(NameEntry* entry);
void FE_startNameEntry(NameEntry* entry, char* buffer, uint32_t capacity, uint32_t message);
void FE_nameEntryStep(NameEntry* entry);
void FE_endNameEntry(NameEntry* entry);

// A name field of 'room' characters padded with spaces: its text's length
// (up to the last non-space), and one key typed at the cursor: '<' erases
// (back one first when the cursor stands on a space), '#' answers 2,
// another character (not a space at the start) goes in when the text with
// it still fits 'width' pixels in the font style, the cursor moving on (at
// most to the last place).  1 when the field changed, 0 when not.
int FE_fieldLength(const char* field, int room);
int FE_typeIntoField(char* field, int room, uint16_t* cursor, char key, uint32_t style, int32_t width);
