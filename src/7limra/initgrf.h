// Graphics start-up through the bound 3D driver: the display hooks that
// inithal installs, the driver's start and stop, page windows over the
// driver's locked pages, and the callbacks the driver calls back.
#pragma once
#include <cstdint>

#include "7limra/glimradrv.h"
#include "7limra/glimrahost.h"
#include "win/threads.h"

// The start-up hook.  width 0 = 640, -1 = 1024; height 0 = 480, -1 = 768;
// depth 0, -1 or 15 = 16.  1 up, 0 failed (graphics state stays 0).
int GLIMRA_initgraphics(int width, int height, int depth);
void GLIMRA_setdisplaysize(int width, int height, int depth);
// The driver's mode code for a display size (1 = 640 x 480).
int GLIMRA_modecode(int width, int height);

// Opens the main window when there is none, hands the driver its start-up
// state and calls init.  1 started.
int GLIMRA_start(int windowed);
// Restores the driver (closing the main window when 'close' is set).
void GLIMRA_stop(int close);
int GLIMRA_started();
// The live driver is about to be unloaded: releases its locked window and
// stops it (the main window stays).
void GLIMRA_driverclosing();
int GLIMRA_idletask(int arg, int late);

// The restore hook; also an exit function.
void GLIMRA_restoregraphics();
// The abort lock hook while the driver's graphics are up.
LOCK GLIMRA_aborthook();

// The fifth hook: a descriptor over driver window n (255: a video window
// over 'surface'; 0: nothing).
void GLIMRA_makepagewindow(int n, void* surface, WIND* descriptor);
// Bits of a lock record's format code; the storage bits of a depth (its
// shape type is shapetypeofdepth).
int GLIMRA_formatdepth(uintptr_t format);
int GLIMRA_depthbits(int depth);

// The setwindow hook: 1 selected, 0 the driver would not lock the window.
int GLIMRA_setwindow(WIND* descriptor);
int GLIMRA_lockwindow(WIND* descriptor, int kind);
void GLIMRA_unlockwindow();
// The current window over the driver's selected window (unused by the game).
int GLIMRA_lockcurwind();
void GLIMRA_unlockcurwind();
// The pageflip hook.
void GLIMRA_pageflip();

// The library callbacks handed to the driver with setstate 19.
extern const GLIMRA_CALLBACKS GLIMRA_callbacks;
intptr_t GLIMRA_cb_ddraw(void* object);
void GLIMRA_cb_lock(int flag);
void GLIMRA_cb_message(int kind, const char* text);
void GLIMRA_cb_event(int code, intptr_t value);

// 1 while the driver holds one of its windows locked (issurfacelocked).
int GLIMRA_windowlocked();
