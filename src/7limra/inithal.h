// Binding of the outside 3D driver library: the live entry table, eight
// saved bindings, and the hand-over of the display library's graphics
// hooks to the driver (inithal / restorehal).
//
//     GLIMRA_setdriver("GlimraSoftwareR");   // bound, slot 1 current
//     inithal();                            // initgraphics now starts the driver
//     GLIMRA_TABLE.window(2);
#pragma once
#include <cstdint>

#include "7limra/glimradrv.h"

// The 34 entries in table order, with the bytes of arguments in their
// Windows export names ("_GLIMRA_drawtri@12").
#define GLIMRA_ENTRY_LIST(X)                                                                       \
    X(clearwindow, 0) X(drawpoint, 4) X(drawtri, 12) X(unlockwindow, 4) X(writerect, 20)           \
    X(about, 0) X(restore, 0) X(drawlinemesh, 12) X(tupdate, 12) X(drawquadmesh, 12)               \
    X(pageflip, 0) X(drawline, 8) X(settexture, 4) X(setvideomode, 12) X(init, 0)                  \
    X(drawpointmesh, 12) X(lockwindow, 0) X(talloc, 20) X(readrect, 20) X(drawpointstrip, 8)       \
    X(flushwindow, 0) X(idle, 0) X(sync, 4) X(setstate, 8) X(treset, 0) X(drawtrifan, 8) X(is, 0) \
    X(drawlinestrip, 8) X(drawtristrip, 8) X(drawquad, 16) X(drawtrimesh, 12) X(window, 4)        \
    X(clip, 16) X(selectdisplay, 4)

// Slot numbers: GLIMRA_SLOT_idle and so on.
enum GlimraSlot {
#define GLIMRA_SLOT_ENUM(name, bytes) GLIMRA_SLOT_##name,
    GLIMRA_ENTRY_LIST(GLIMRA_SLOT_ENUM)
#undef GLIMRA_SLOT_ENUM
    GLIMRA_SLOTS
};
static_assert(GLIMRA_SLOTS == 34);

struct GLIMRA_ENTRIES {
#define GLIMRA_ENTRY_FIELD(name, bytes) GLIMRA_##name##_fn* name;
    GLIMRA_ENTRY_LIST(GLIMRA_ENTRY_FIELD)
#undef GLIMRA_ENTRY_FIELD
};

// The live table.  An entry the driver does not provide is never null: it
// holds a stand-in that stops the program with a message naming the entry
// and why the driver lacks it, so no caller jumps through an empty slot.
// Use GLIMRA_bound to ask whether the driver really exports an entry.
extern GLIMRA_ENTRIES GLIMRA_TABLE;

// The export names of the table ("_GLIMRA_clearwindow@0", ...); the
// module loader strips the decoration.
extern const char* const GLIMRA_EXPORTNAMES[GLIMRA_SLOTS];

// The driver files: Direct3D cards and the software rasteriser.  This
// platform has no Direct3D driver, so its default is the software one.
inline constexpr const char* GLIMRA_D3DDRIVER = "GlimraD3DR";
inline constexpr const char* GLIMRA_SOFTDRIVER = "GlimraSoftwareR";
inline constexpr int GLIMRA_DEFAULTSOFTWARE = 1;

// 1 bound, 0 not.  A leading '!' takes the name as it is; otherwise the
// environment variable GLIMRA_DRIVERNAME, when set, replaces it.
int GLIMRA_setdriver(const char* name);
// Loads the library (or the name with "a" appended), binds the table and
// checks the version: 1 when bound and version 104.
int GLIMRA_opendll(const char* name);
void GLIMRA_close();

// Saved bindings 0..7 (outside that: 0).  Slot 0 is never saved into.
void GLIMRA_selectbinding(int slot);
void GLIMRA_savebinding(int slot);
int GLIMRA_getbinding();
int GLIMRA_bindingcount();

// Whether the driver exports the entry of a slot.
bool GLIMRA_bound(int slot);
// The host path of the library behind the live table ("" when none).
const char* GLIMRA_loadedpath();

// Installs the graphics hooks; stops the program when the driver lacks an
// entry the library needs.  1.
int inithal();
// Removes the hooks; refused while graphics are up.
void restorehal();
