// The current window, window selection, fills, pixels and colours, and the
// display-side interface the display layer and the 3D driver binder fill.
#pragma once
#include <atomic>
#include <cstdint>

#include "cmn/createw.h"

// A copy of the selected window; drawing code reads its fields directly.
// With none selected it is empty but for bpp, type, kind and the column
// table, which come from page 1.
extern WIND CURWIND;
// The two video page descriptors (display layer or 3D driver start-up).
extern WIND pagewindows[2];

// What the display layer gives the window functions.  Every field may be
// null: no display (tests draw into memory windows).  Installed once with
// setwindisplayhooks by the display layer's start-up.
struct WINDISPLAYHOOKS {
    // locksurface: 1 locked (or nothing to lock: surface null unlocks
    // whatever is locked), 0 failed.  On success it calls updatevideowindow
    // for the window with the locked pitch and memory.
    int (*locksurface)(void* surface, WIND* w);
    void (*unlocksurface)();
    // 1 relocked at the same address; 0: unlocked and forgotten.
    int (*relocksurface)();
    void (*releasesurface)(void* surface);
    // Non-zero while the display record has a surface locked.
    int (*surfacelocked)();
    int (*isdisplaymodex)();
    // The published display depth (0 before graphics start).
    uint32_t (*displaydepth)();
    // librarypalette: 256 entries 0xAARRGGBB.
    const uint32_t* (*librarypalette)();
    // makesurface (width, height, bit count, back buffers, texture format,
    // caps, palette) -> surface or null.
    void* (*makesurface)(int width, int height, int bitcount, int backbuffers, int texformat, uint32_t caps,
                         void* palette);
    // getsurfaceinfo: each output may be null; all 0 on error.
    void (*getsurfaceinfo)(void* surface, int* width, int* height, int* depth, int* pitch, void** memory);
    void (*pagelocksurface)(void* surface);
    void (*pageunlocksurface)(void* surface);
};
void setwindisplayhooks(const WINDISPLAYHOOKS* hooks);
const WINDISPLAYHOOKS* getwindisplayhooks();

// Installed by the 3D driver binder (inithal): selects (locks) a window, or
// with none unlocks; 0 when the lock failed.
extern std::atomic<int (*)(WIND* w)> setwindowhook;
// Set by the driver's lock callback while one of its windows is locked.
extern std::atomic<int> halwindowlocked;

// The library palette (a zero palette without a display layer).
const uint32_t* winlibrarypalette();

// 1 selected; 0 invalid (nothing changes) or not lockable (the fallback
// window becomes current).
int setwindow(WIND* w);
int unsetwindow();
int displaywindow();
int displaywindow2();
WIND* getpage1window();
WIND* getpage2window();

struct WINDSAVE {
    WIND current;
    WIND page1;
};
void savewindow(WINDSAVE* save);
int restorewindow(const WINDSAVE* save);

// 1 while a display surface or a 3D driver window is locked.
int issurfacelocked();
// Lets go of a locked display surface and takes it again between rows of a
// long job; 0 when it could not be relocked.
int surfacebreather();

void fillwindow(uint32_t colour);
void fillrect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);

// Colours: 0xAARRGGBB to the current window's depth.
uint32_t rgbcolour(uint32_t argb);
// Nearest of the library palette's entries 0..253.
uint32_t nearestcolour(uint32_t argb);
uint32_t rgbto565(uint32_t argb);
uint32_t rgbto555(uint32_t argb);
uint32_t argbtoabgr(uint32_t argb);

int detectdirectdraw();
int detectdirect3d();
int detectdirectsound();
int detectgraphics();
