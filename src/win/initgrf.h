// Graphics start-up and display modes: the game thread prepares the
// display record and asks the window thread, which owns the window, to
// create the display object and switch modes; it polls grfop_pending.
#pragma once
#include <atomic>
#include <cstdint>

#include "win/ddraw.h"
#include "win/threads.h"

enum : uint32_t {
    DISPLAY_FULLSCREEN = 0x1,
    DISPLAY_SYSMEMD = 0x2,
    DISPLAY_SYSMEMB = 0x4,
    DISPLAY_LIBBACK = 0x8,
    DISPLAY_MODEX = 0x10,
    DISPLAY_OVERLAPPED = 0x20,
    DISPLAY_NOFLIPCHAIN = 0x40,
    DISPLAY_EMULATION = 0x80,
};

enum : uint32_t { GRAPHICS_NONE = 0, GRAPHICS_DRIVER = 1, GRAPHICS_DDRAW = 7 };

extern std::atomic<uint32_t> displayflags;    // 0x45 at start
extern std::atomic<uint32_t> displaypages;    // 2 at start
extern std::atomic<uint32_t> graphicsstate;
extern std::atomic<uint32_t> displaywidth, displayheight, displaydepth;
// 1 while the window thread handles a request, 0 done, negative postponed.
extern std::atomic<int32_t> grfop_pending;
extern int initloglevel;

// The start palette: 256 red, green, blue triples.
extern const uint8_t (&DEFAULTPALETTE)[768];

// The 3D driver's graphics hooks, installed by its start-up: the whole
// start-up, the restore and the page flip go to the driver while set.
extern std::atomic<int (*)(int width, int height, int depth)> grfinithook;
extern std::atomic<void (*)()> grfrestorehook;
extern std::atomic<void (*)()> grfpagefliphook;

struct DISPLAYMODE {
    uint32_t width, height, depth, shapetype, flags;
};
static_assert(sizeof(DISPLAYMODE) == 20);

int initgraphics(int width, int height, int depth);
int initgraphicsmode(int index);
int reinitgraphics();
void restoregraphics();
int getdisplaymodecount();
int getdisplaymode(int index, DISPLAYMODE* out);
uint32_t getvideocaps(uint32_t* depthbits, int* bankswitched);
// The outcome text; none on success.
const char* sendddrawrequest(uint32_t msg, int param);
int selectddrawmode(WINDISPLAY* rec);
// Abort lock hook while the library's own graphics are up.
LOCK ddrawaborthook();
