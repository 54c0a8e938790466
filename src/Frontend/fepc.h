// The front end's renderer: graphics open and close, and the frame drawing
// into the 640 x 480 32-bit image.  Outside fades it redraws incrementally:
// every object drawn last frame has a snapshot; what changed gets the
// backdrop restored under its old (and new) area, what overlaps a change is
// redrawn inside the overlap only, and only those areas reach the display.
// During fades, with the incremental flag off, or on the first frame of a
// screen, everything is drawn and the whole image shown.
//
//     FE_openGraphics();            // each front-end open
//     FEPC_open();                  // the run's renderer block
//     int whole; FEPC_drawFrame(&whole);   // each frame (FE_redraw)
#pragma once
#include <cstdint>

#include "Frontend/fegfx.h"
#include "Frontend/feobj.h"

constexpr int FEPC_SNAPSHOTS = 520;     // objects that may keep a snapshot
constexpr int FEPC_RECTS = 148;         // redraw rectangles an object may hold
constexpr int FEPC_RESTORELIMIT = 80;   // above: the object is redrawn whole
constexpr int16_t FEPC_UNUSED = 1000;   // a rectangle's left: not in use

// A rectangle on the image, right and bottom exclusive.
struct FeRect {
    int32_t x0, y0, x1, y1;
};

// Redraw modes of the current entries.
enum : uint32_t { FEPC_WHOLE = 0, FEPC_INSIDE = 1, FEPC_UNCHANGED = 2, FEPC_ERASED = 3 };
// Snapshot kinds.
enum : uint32_t { FEPC_SNAPDRAW = 1, FEPC_SNAPERASE = 2 };

// An object as it was drawn (every field but the per-screen data), and the
// area it covered.
struct FeSnapshot {
    FeObject* object;
    uint32_t kind;
    FeRect area;
    uint32_t textSum;           // the literal text's byte sum
    FeObject state;
};

// An object as it is this frame, its mode and its redraw rectangles.
struct FeCurrent {
    FeObject* object;
    FeSnapshot* snapshot;       // null: shown since the last frame
    FeObject state;
    FeRect area;
    uint32_t mode;
    uint32_t rectCount;
    int16_t left[FEPC_RECTS], top[FEPC_RECTS], right[FEPC_RECTS], bottom[FEPC_RECTS];
};

// "FEPCDraw": one arena block from the run's start to its end.
struct FePcDraw {
    uint32_t snapshotCount;
    FeSnapshot snapshots[FEPC_SNAPSHOTS];
    FeCurrent current[FEPC_SNAPSHOTS];
    uint32_t currentCount;
    uint32_t wholeNext;         // the next frame draws and shows everything
    uint32_t overflow;          // more objects than snapshots: drawn whole
    // The sparkles' time base (16.16 turn fraction) and the tick it moved.
    uint32_t sparkleTime;
    uint32_t sparkleTick;
    // What the last frame presented (the tests count it).
    uint32_t presentedCount;
    FeRect presented[4 * FEPC_SNAPSHOTS];
    FeRect lastArea[FEOBJ_POOLSIZE];    // by pool index: where each object was drawn
};

// Once per open (nothing when open): the image, the cache, the rasteriser's
// table, the white line ramp, the slow-machine flags, the common banks.
void FE_openGraphics();
void FE_closeGraphics();
// The renderer's block, from the run's start to its end (null when the
// arena is full: frames are then drawn whole).
void FEPC_open();
void FEPC_close();
FePcDraw* FEPC_block();
// Draws the frame into the image; the snapshots kept.  1 in *showwhole when
// the caller is to show the whole image.
int FEPC_drawFrame(int* showwhole);
// The next frame redraws and shows everything.
void FEPC_resetSnapshots();

// The steps of an incremental frame.
int FEPC_buildSnapshots();
void FEPC_markChanges();
void FEPC_restoreBackground();
void FEPC_splitRects();
void FEPC_drawEffects();
// Copies what changed to the display; the rectangles presented.
int FEPC_present();
uint32_t FEPC_sumString(const char* text);
// The area an object covers on the screen (clipped; empty for none).
FeRect FEPC_areaOf(const FeObject* object);

// The sparkle decoration ("st80".."st91"): hidden for good on this screen.
void FEPC_hideSparkles();
// A controller slot's objects appear / disappear.
void FEPC_slotShown(int slot);
void FEPC_slotHidden(int slot);

// Backdrops: the shape "BAK1" of bank "BACK", or inside a match the kept
// match picture.
void FE_copyBackdrop(FeObject* object);
void FE_copyBackdropRect(int32_t x, int32_t y, int32_t width, int32_t height);
// The part of a full-screen 32-bit picture inside the rectangle, copied to
// the same place of the image (nothing for any other shape).
void FE_copyPictureRect(const SHAPEHDR* shape, int32_t x, int32_t y, int32_t width, int32_t height);
// Draw kind 8: the kept match picture copied whole.
void FE_dimBackground(FeObject* object);
// "BAK1" becomes the match picture.
void FE_showMatchBackdrop();
// The picture a match keeps for the in-match front end (640 x 480, 32
// bits; null: none).
extern Image32 FE_matchPicture;
