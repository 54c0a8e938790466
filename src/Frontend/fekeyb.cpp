// The on-screen keyboard and the name entry.
#include "Frontend/fekeyb.h"

#include <cstring>

#include "Frontend/fectrl.h"
#include "Frontend/fefont.h"
#include "Frontend/fehooks.h"
#include "Frontend/femain.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/festate.h"

namespace {

// The board, row by row; the typed keys' table differs in three places.
constexpr char LAYOUT[FE_KEYCOUNT + 1] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ^*.1234567890 <#";
// The two tables line up place by place, so an index found here is also the key's place on the
// board: '_' stands at 26 with "^", 8 at 40 with "<" and 13 at 41 with "#". A change to one needs
// the same place changed in the other.
constexpr char TYPED[FE_KEYCOUNT + 1] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ_*.1234567890 \b\r";

enum : uint32_t { UP = 0x1, DOWN = 0x2, RIGHT = 0x4, LEFT = 0x8, SELECT = 0x10, BACK = 0x20 };
constexpr int MOUSECLICKED = 4;
constexpr int SOUNDSHOW = 7, SOUNDMOVE = 10;

bool isdigit(char c)
{
    return c >= '0' && c <= '9';
}

// In digits-only mode only the digits and the two acting keys count.
bool allowed(char key, int digitsOnly)
{
    return !digitsOnly || isdigit(key) || key == FE_KEYDELETE || key == FE_KEYFINISH;
}

FeObject* keyobject(int n)
{
    char name[5] = {'T', 'X', (char)('0' + n / 10), (char)('0' + n % 10), 0};
    return FEOBJ_findObject(FE_makeId(name));
}

FeObject* cursor()
{
    return FEOBJ_findObject(FEOBJ_id("SX01"));
}

bool mousemode()
{
    // The flag alone is not enough, as the hook may be empty; FE_keyUnderMouse calls through it
    // after this test.
    return FE_mouseFlag && fehooks.mouseOverObject;
}

// One key of the board acts on the entry; true when it finished it.
bool act(NameEntry* e, char key)
{
    // Tested before the buffer, so that an entry without one can still be finished.
    if (key == FE_KEYFINISH)
        return true;
    if (!e->buffer || e->capacity == 0)
        return false;
    const size_t length = strnlen(e->buffer, e->capacity);
    if (key == FE_KEYDELETE) {
        if (length > 0)
            e->buffer[length - 1] = 0;
        return false;
    }
    // The pad can rest on a letter in digits-only mode, as its moves skip no keys; selecting it
    // there types nothing.
    if (e->digitsOnly && !isdigit(key))
        return false;
    // A buffer of capacity 0 or 1 takes nothing: there is room for the NUL only.
    if (e->capacity > 1 && length < e->capacity - 1) {
        // With capacity 8 the last character accepted goes to index 6 and the NUL to index 7.
        e->buffer[length] = key;
        e->buffer[length + 1] = 0;
    }
    return false;
}

// Runs once per entry, from FE_startNameEntry. Column and row are left alone, so the cursor
// resumes at the key where the last entry left it.
void start(NameEntry* e)
{
    FE_setControllerEnabled(FE_KEYBOARDSLOT, 1);
    FE_playSound(SOUNDSHOW, 0);
    FE_initKeyboardKeys();
    FE_disableInput();
    // Read only while baseX is -1: later the cursor object stands on some key, and its position
    // would add that key's offset to the base.
    if (e->baseX == -1)
        FE_takeKeyCursorBase(&e->baseX, &e->baseY);
    e->saved[0] = 0;
    if (e->buffer && e->capacity > 0) {
        const size_t n = strnlen(e->buffer, e->capacity);
        // Text beyond 63 characters is cut here, so a cancel brings back only the first 63.
        const size_t kept = n < sizeof e->saved - 1 ? n : sizeof e->saved - 1;
        memcpy(e->saved, e->buffer, kept);
        e->saved[kept] = 0;
        e->buffer[0] = 0;
    }
    e->edges = e->previousEdges = 0;
    e->settling = 1;
    e->state = 2;
    FE_setKeyNavigation(0);
}

// Puts the starting text back, then ends as a finished entry does: the screen receives the same
// message either way.
void cancel(NameEntry* e)
{
    if (e->capacity > 0) {
        const size_t n = strnlen(e->saved, sizeof e->saved);
        // The capacity test above keeps this subtraction from wrapping; capacity 1 gives 0
        // characters and just the NUL.
        const size_t kept = n < e->capacity - 1 ? n : e->capacity - 1;
        memcpy(e->buffer, e->saved, kept);
        e->buffer[kept] = 0;
    }
    FE_endNameEntry(e);
}

// One frame of editing. Mouse, typed key and pad moves set the cursor in that order, a later one
// winning, and then at most one key acts.
void edit(NameEntry* e)
{
    const int32_t column = e->column, row = e->row;
    bool pointed = false, typed = false;
    if (mousemode()) {
        const int k = FE_keyUnderMouse((int)e->digitsOnly);
        if (k >= 0) {
            // Index 40 becomes column 5, row 5.
            e->column = k % FE_KEYCOLUMNS, e->row = k / FE_KEYCOLUMNS;
            pointed = true;
        }
    }
    uint32_t moves = 0;
    if (!FE_settleTypedKeys(&e->settling) && FE_keyReady()) {
        const uint32_t code = FE_takeKey();
        const int k = FE_typedKey(code, (int)e->digitsOnly);
        if (k >= 0) {
            e->column = k % FE_KEYCOLUMNS, e->row = k / FE_KEYCOLUMNS;
            typed = true;
        }
        // A code gives a board key or a pad bit, not both: the arrows lie above 127 and Escape is
        // not in TYPED.
        moves = FE_typedPad(code);
    }
    e->previousEdges = e->edges;
    e->edges = FE_takePadEdges();
    // Typed moves join after the comparison with the last frame, so repeated arrow keys each
    // count, while a pad bit must first go away.
    const uint32_t newly = (e->edges & ~e->previousEdges) | moves;
    FE_moveKeyCursor(newly, &e->column, &e->row);
    if ((newly & SELECT) || (pointed && FE_getMouseCode(0) == MOUSECLICKED) || typed) {
        if (act(e, FE_keyAt(e->column, e->row))) {
            // Return at once: the message's handler may already have started another entry in the
            // same structure.
            FE_endNameEntry(e);
            return;
        }
    }
    if ((newly & BACK) || FE_getMouseCode(1) == MOUSECLICKED) {
        cancel(e);
        return;
    }
    // Compared with the place at the frame's start, so mouse and typed moves sound as well as the
    // pad's.
    FE_placeKeyCursor(e->baseX, e->baseY, e->column, e->row, e->column != column || e->row != row);
}

} // namespace

char FE_keyAt(int column, int row)
{
    if (column < 0 || column >= FE_KEYCOLUMNS || row < 0 || row >= FE_KEYROWS)
        return 0;
    return LAYOUT[row * FE_KEYCOLUMNS + column];
}

// The text lives in static storage, one slot a key, because FE_initKeyboardKeys leaves the pointer
// in the object's literalText.
const char* FE_keyCaption(int n)
{
    // One literal text a key; the full stop shows '"' and "<" shows '%'
    // (the font's glyphs for those two keys).
    static char captions[FE_KEYCOUNT][2];
    if (n < 0 || n >= FE_KEYCOUNT)
        return "";
    const char key = LAYOUT[n];
    captions[n][0] = key == '.' ? '"' : key == FE_KEYDELETE ? '%' : key;
    captions[n][1] = 0;
    return captions[n];
}

int FE_typedKey(uint32_t code, int digitsOnly)
{
    // Refused before the cast, which would cut a wide code down to a character: 0x0141 would
    // become 'A'.
    if (code == 0 || code > 127)
        return -1;
    char c = (char)code;
    if (digitsOnly && !isdigit(c) && c != '\b' && c != '\r')
        return -1;
    if (c >= 'a' && c <= 'z')
        c = (char)(c - 'a' + 'A');
    // A typed 'q' is 'Q' by now, found at 16: column 2, row 2.
    const char* at = (const char*)memchr(TYPED, c, FE_KEYCOUNT);
    return at ? (int)(at - TYPED) : -1;
}

uint32_t FE_typedPad(uint32_t code)
{
    switch (code) {
    case 0x4800: return UP;
    case 0x5000: return DOWN;
    case 0x4B00: return LEFT;
    case 0x4D00: return RIGHT;
    case 27: return BACK;
    default: return 0;
    }
}

int FE_keyUnderMouse(int digitsOnly)
{
    if (!mousemode())
        return -1;
    for (int n = 0; n < FE_KEYCOUNT; n++) {
        FeObject* o = keyobject(n);
        if (o && allowed(LAYOUT[n], digitsOnly) && fehooks.mouseOverObject(o))
            return n;
    }
    return -1;
}

// Each bit is applied in turn, so up with down cancels out and a diagonal moves both ways.
void FE_moveKeyCursor(uint32_t newly, int32_t* column, int32_t* row)
{
    if (newly & UP)
        *row = *row == 0 ? FE_KEYROWS - 1 : *row - 1;
    if (newly & DOWN)
        *row = *row == FE_KEYROWS - 1 ? 0 : *row + 1;
    if (newly & LEFT)
        *column = *column == 0 ? FE_KEYCOLUMNS - 1 : *column - 1;
    if (newly & RIGHT)
        *column = *column == FE_KEYCOLUMNS - 1 ? 0 : *column + 1;
}

void FE_placeKeyCursor(int32_t baseX, int32_t baseY, int32_t column, int32_t row, int moved)
{
    if (FeObject* o = cursor()) {
        // With a base of 100, column 3 puts the cursor at 172.
        const int32_t x = baseX + column * FE_KEYPITCH, y = baseY + row * FE_KEYPITCH;
        if (o->f.x != x || o->f.y != y) {
            o->f.x = (uint16_t)x;
            o->f.y = (uint16_t)y;
            FEOBJ_setRedraw(o);
        }
    }
    if (moved)
        FE_playSound(SOUNDMOVE, 0);
}

void FE_takeKeyCursorBase(int32_t* x, int32_t* y)
{
    if (const FeObject* o = cursor()) {
        *x = o->f.x;
        *y = o->f.y;
    }
}

int FE_settleTypedKeys(uint32_t* settling)
{
    // Cleared once and not set again until the next start, so later select presses do not hold
    // typing back.
    if (*settling && !((FE_readSlotPad(FE_getControlSlot()) | FE_readKeyboardPad()) & SELECT))
        *settling = 0;
    return *settling ? 1 : 0;
}

void FE_initKeyboardKeys()
{
    for (int n = 0; n < FE_KEYCOUNT; n++)
        if (FeObject* o = keyobject(n)) {
            o->literalText = FE_keyCaption(n);
            o->f.glowColour = FEOBJ_id("WITE");
            FEOBJ_setRedraw(o);
        }
}

// Needed before the first start, which relies on baseX -1 to read the cursor's base. It also
// clears the digits-only mode, so set that afterwards.
void FE_resetNameEntry(NameEntry* e)
{
    memset(e, 0, sizeof *e);
    e->baseX = -1;
}

void FE_setNameEntryDigits(NameEntry* e)
{
    e->digitsOnly = 1;
}

void FE_clearNameEntryDigits(NameEntry* e)
{
    e->digitsOnly = 0;
}

void FE_startNameEntry(NameEntry* e, char* buffer, uint32_t capacity, uint32_t message)
{
    e->buffer = buffer;
    // A null buffer counts as capacity 0, the value that start, act and cancel test before they
    // write.
    e->capacity = buffer ? capacity : 0;
    e->message = message;
    e->state = 1;
    // The first step runs here, so the entry is already in state 2 on return.
    FE_nameEntryStep(e);
}

void FE_nameEntryStep(NameEntry* e)
{
    if (e->state == 1)
        start(e);
    else if (e->state == 2)
        edit(e);
}

// Undoes what start switched. The text needs no copying, since every key already went into the
// caller's buffer.
void FE_endNameEntry(NameEntry* e)
{
    FE_setControllerEnabled(FE_KEYBOARDSLOT, 0);
    FE_playSound(SOUNDSHOW, 0);
    FE_enableInput();
    // Idle before the message, so that its handler may start another entry.
    e->state = 0;
    FE_setKeyNavigation(1);
    FE_sendMessage(FE_getScreen(), (int)e->message, 0);
}

// ---- A name field of the custom team screens ----

int FE_fieldLength(const char* field, int room)
{
    int n = room;
    while (n > 0 && field[n - 1] == ' ')
        n--;
    return n;
}

// The field carries no NUL, and the cursor must lie within 0 to room - 1, as it indexes the field
// unchecked.
int FE_typeIntoField(char* field, int room, uint16_t* cursor, char key, uint32_t style, int32_t width)
{
    if (key == FE_KEYFINISH)
        return 2;
    if (key == FE_KEYDELETE) {
        // After typing, the cursor stands on the space behind the text: in "AB  " at 2 it steps
        // back to 1 and erases the B. In a full field it stands on the last character, which goes
        // directly.
        if (field[*cursor] == ' ' && *cursor > 0)
            --*cursor;
        field[*cursor] = ' ';
        return 1;
    }
    if (!key || (key == ' ' && *cursor == 0))
        return 0;
    char trial[64];
    const int n = room < (int)sizeof trial - 1 ? room : (int)sizeof trial - 1;
    memcpy(trial, field, (size_t)n);
    trial[*cursor] = key;
    const int length = FE_fieldLength(field, n);
    // Ends the trial after the old text or the new character, whichever is further, so the padding
    // is not measured: "AB  " with C at 2 is measured as "ABC".
    trial[length > *cursor + 1 ? length : *cursor + 1] = 0;
    // Without an open font nothing can be measured, and the key goes in whatever its width.
    if (FE_fontOpen() && FE_measureTextStyle(trial, style) > width)
        return 0;
    field[*cursor] = key;
    // At the last place the cursor stays, so the next character replaces the last one.
    if (*cursor < room - 1)
        ++*cursor;
    return 1;
}
