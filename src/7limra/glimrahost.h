// What the 3D driver binding needs from the rest of the library: the
// display state and graphics hooks, the main window, window descriptors,
// system tasks and exit functions.  One table of function pointers, so the
// binding is tested on its own with a host of the test's making.
//
// GLIMRA_host starts as the display library's host (GLIMRA_displayhost,
// glimrawire.h), so a program that binds a driver and calls inithal needs
// nothing more.  GLIMRA_defaulthost is a headless stand-in for tests: the
// display state lives here, the main window is a token, descriptors and
// system tasks are absent, exit functions go to the C run-time and the
// driver presents its pages itself.
#pragma once
#include <cstdint>

#include "7limra/glimradrv.h"

struct WIND;   // window descriptor of the display library

// A driver page as a window descriptor is made over it.  The descriptor
// gets: id 'WIND', clip (0, 0, width, height), the kind byte, the type,
// the surface, pixel base and row bytes, a row table
// allocrowrun(0, rowbytes, 0, height) and a column table
// allocrowrun(0, storagebits, 3, width).
struct GLIMRA_PAGE {
    int kind;            // driver window number 1..254
    void* pixels;        // null when the driver would not lock the window
    intptr_t rowbytes;
    int width, height;
    int depth;           // 8, 15, 16, 24 or 32
    int type;            // shape type code of the depth (0x7B, 0x7E, 0x78, 0x7F, 0x7D)
    int storagebits;     // bits a pixel takes in memory
    void* surface;
};

// The display library's graphics hooks while a driver is bound.
struct GLIMRA_HOOKS {
    int (*startup)(int width, int height, int depth);       // initgraphics
    void (*restore)();                                      // restoregraphics
    int (*setwindow)(WIND* descriptor);                     // setwindow
    void (*pageflip)();                                     // pageflip
    void (*makepagewindow)(int n, void* surface, WIND* descriptor);   // installed, never called
};

// A system task: (argument of the pass, lateness in ticks) -> or-ed result.
using GLIMRA_TASK = int (*)(int arg, int late);

struct GLIMRA_HOST {
    // Display state of graphics start-up.
    uint32_t (*graphicsstate)();
    void (*setgraphicsstate)(uint32_t state);
    uint32_t (*displayflags)();
    uint32_t (*displaypages)();
    void (*getdisplaysize)(int* width, int* height, int* depth);
    void (*setdisplaysize)(int width, int height, int depth);
    void (*initrow)();                                      // row space, while no graphics are up
    // The five hooks: a table to install, or null to remove them.
    void (*installhooks)(const GLIMRA_HOOKS* hooks);

    // Main window and its message table (window thread).
    void* (*openmainwindow)(int width, int height, int fullscreen);   // null on failure
    void (*closemainwindow)();
    void* (*getmainhwnd)();
    int (*setmsghandler)(unsigned message, GLIMRA_MSGHANDLER* handler);
    GLIMRA_MSGHANDLER* (*findmsghandler)(unsigned message);
    void (*minimisemainwindow)();
    void (*windowchange)();                                 // the window-change callback
    // The driver's DirectDraw object (none: release it) -> query result.
    intptr_t (*ddraw)(void* object);
    // How pages reach the screen: a presenter handed to the driver before
    // init (GLS_PRESENT), or null to let the driver present them itself.
    const GLIMRA_PRESENTER* (*presenter)();

    // Window descriptors.
    WIND* (*page1window)();
    WIND* (*page2window)();
    void (*freepagetables)(WIND* descriptor);               // free and clear row and column tables
    void (*fillpagewindow)(WIND* descriptor, const GLIMRA_PAGE* page);
    void (*windowinfo)(const WIND* descriptor, int* kind, void** surface);
    void (*setwindowpixels)(WIND* descriptor, void* pixels, intptr_t rowbytes);
    int (*locksurface)(WIND* descriptor);                   // DirectDraw surface of a video window
    void (*unlocksurface)();                                // when one is locked
    void (*makevideowindow)(void* surface, WIND* descriptor);
    // The current window built straight over a locked driver window, with
    // row and column tables from the row space; and its release.
    void (*makecurrentwindow)(const GLIMRA_PAGE* page);
    void (*freecurrentwindow)();

    // Runtime.
    void (*runsystemtasks)();
    void (*addsystemtask)(GLIMRA_TASK task, int period, int delay);
    void (*removesystemtask)(GLIMRA_TASK task);
    void (*addexitfunc)(void (*fn)());
    void (*monoprintf)(const char* text);                   // monochrome debug screen
    // Whether a driver window is locked, for issurfacelocked.
    void (*setwindowlocked)(int locked);
};

// The live host (defined with the display library's host).
extern GLIMRA_HOST GLIMRA_host;
// The headless stand-in described above.
GLIMRA_HOST GLIMRA_defaulthost();
