// The layout manager: reads a screen's layout file (in the folder
// "artingame\fescreens", named "%s.lay"), with the containers it includes
// and the pop-up menus it pulls in (its "menus" folder, laid out by the
// common "menu" layout), into a list of layout records that the screen
// manager turns into objects.
//
//     LAYMAN_open(FEOBJ_POOLSIZE);
//     if (LAYMAN_readLayout("SC04", nullptr) < 0) ... LAYMAN_error() ...
//     for (LayoutObject* r = LAYMAN_firstObject(); r; r = r->next) ...
//     LAYMAN_close();
//
// A layout is text: lines before the first "[object" line are ignored,
// each "[object" line starts a block of key lines ("xposition = 40",
// "udlr = BT01, BT03, 0, 0 ; a comment"), keys matched as prefixes without
// regard to case, "WIN:"/"ENG:" taken and "PSX:"/"N64:"/"GER:" lines
// skipped.  A value has at most 15 characters and a line at most 8 values.
#pragma once
#include <cstddef>
#include <cstdint>

#include "Frontend/feobj.h"

struct LayoutObject {
    FeLayoutFields f;           // becomes the object's leading block
    LayoutObject* next;         // the read list
    LayoutObject* prev;
    LayoutObject* parent;       // the enclosing container's or menu's record
    FeObject* object;           // made from it
    uint8_t preload;            // vpath: load the shape file when made
    uint32_t radioBase;
};

constexpr int LAYMAN_VALUES = 8;        // values a line keeps
constexpr int LAYMAN_VALUELEN = 15;     // characters a value keeps
constexpr int LAYMAN_MAXDEPTH = 8;      // layouts nested in layouts

// Opens the manager ("Layman") with room for 'capacity' records ("Lay
// Objs", "Lay Stack"); 1, or 0 when the arena is full.
int LAYMAN_open(int capacity);
void LAYMAN_close();

// Reads the named layout (no parent: a screen) and everything it names.
// The number of records made, or -1: the reason, naming the file, is in
// LAYMAN_error().  After a failure the list holds what was read before.
int LAYMAN_readLayout(const char* name, LayoutObject* parent);
const char* LAYMAN_error();

LayoutObject* LAYMAN_firstObject();
// The first selectable object's id (0 none).
uint32_t LAYMAN_firstHighlight();

// The pieces the reader works with.  The start of the line after 'line'
// (one blank line after it skipped), null at the end of the text.
const char* LAYMAN_nextLine(const char* line, const char* text, size_t size);
// Splits the key line's values (after the first '=', up to CR, LF, ';' or
// the end; blanks dropped); the count, also kept for LAYMAN_value.
int LAYMAN_splitValues(const char* line, const char* end);
const char* LAYMAN_value(int i);
LayoutObject* LAYMAN_newObject();
void LAYMAN_push(LayoutObject* record);
LayoutObject* LAYMAN_pop();
void LAYMAN_append(LayoutObject* record);

// Where files come from: the whole file in an arena block and its size
// (null when it cannot be read), and how the block is given back.  The
// default is the game's file layer; the fuzz target reads from memory.
using LaymanLoad = void* (*)(const char* path, uint32_t* size);
void LAYMAN_setLoader(LaymanLoad load);
