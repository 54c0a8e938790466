// The front end's graphics: its 640 x 480 32-bit image, the flags a slow
// machine sets, and the frame drawing.  Here the frame is drawn whole
// every time (every shown object in pool order) and shown whole; the
// incremental renderer (snapshots, changed rectangles, sparkles and
// backdrops) replaces FEPC_drawFrame and takes over the seams below.
#pragma once
#include <cstdint>

#include "7limra/img.h"

struct FeGraphics {
    uint32_t flags;             // 3 while open
    Image32 image;
    int32_t width, height;
    uint32_t backdropCopied;
    uint32_t fadesOff;          // a processor below 200 MHz
    uint32_t reducedEffects;    // the same, and inside a match
};
extern FeGraphics fegraphics;

// Once per open (nothing when open): the image and the slow-machine flags.
void FE_openGraphics();
void FE_closeGraphics();
// The renderer's block, from the run's start to its end.
void FEPC_open();
void FEPC_close();
// Draws the frame into the image; the objects drawn.  1 in *shown when
// the caller is to show the whole image.
int FEPC_drawFrame(int* showwhole);
// The next frame redraws everything.
void FEPC_resetSnapshots();
void FEPC_hideSparkles();
// A controller slot's objects appear / disappear (the incremental
// renderer snapshots and erases them).
void FEPC_slotShown(int slot);
void FEPC_slotHidden(int slot);
