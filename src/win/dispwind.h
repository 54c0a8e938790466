// What the display layer needs of the window descriptors (WIND) and their
// video windows, which live in their own module.  That module installs
// these hooks; until it does, the pages have no descriptors and a hook
// that is not installed does nothing.
#pragma once
#include <atomic>

namespace plat {
struct Surface;
}
struct WIND;

struct WINDHOOKS {
    // Selects no window (unlocking whatever is locked).
    void (*unsetwindow)();
    // A video window over a display surface: page 1 or 2.
    WIND* (*makevideowindow)(int page, plat::Surface* s, int width, int height, int pitch, int depth);
    // Stores the locked memory and pitch of a video window.
    void (*updatevideowindow)(WIND* w, void* bits, int pitch);
    void (*freevideowindow)(WIND* w);
    // An ordinary window in main memory (the library back page) as page 2.
    WIND* (*createpagewindow)(int width, int height, int depth, int memclass);
    // Makes the 8 x 8 fallback window current (after a failed lock).
    void (*setfallbackwindow)();
    // Saves the current window and unsets it; restores a saved one.
    WIND* (*savewindow)();
    void (*restorewindow)(WIND* w);
    // Draws page 2's pixels at (0, 0) of the current window (page 1).
    void (*drawpage2)(WIND* page2);
    // Row tables: set up with the graphics, freed (with the fallback window) after.
    void (*initrow)();
    void (*freerowspace)();
    // 1 while a window of the 3D driver is locked.
    int (*driverlocked)();
};
extern WINDHOOKS windhooks;

// The window module's unsetwindow when installed, else just unlocks the display.
void ddrawunsetwindow();
