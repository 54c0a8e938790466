// The screen wiper: when an in-match page closes, the picture on the screen
// is grabbed into a 256 x 256 texture and drawn as one full-screen quad in
// front of the live scene for the next frames, while it drifts and recedes
// (mode 0) or spins faster and faster as it recedes (mode 1), fading away.
//
//     ScreenWiper* w = WIPER_new();         // match set-up
//     WIPER_start(w, 0);                    // a page closed
//     WIPER_update(w);                      // every step while state > 1
//     WIPER_draw(w);                        // every frame, after the menus
//     WIPER_delete(w);
//
// Its random values come from the runtime's rand(), never from the match
// generator.  Game thread only.
#pragma once
#include <cstdint>

#include "7limra/glimradrv.h"
#include "scene/pipeline/r3dmath.h"

struct DTexture;

constexpr int WIPER_GRIDMAX = 10;
constexpr int32_t WIPER_TEXSIZE = 256;
constexpr int32_t WIPER_WIDTH = 640, WIPER_HEIGHT = 480;

enum : int32_t { WIPER_IDLE = 0, WIPER_DONE = 1, WIPER_RUNNING = 2 };

struct ScreenWiper {
    R3DVertex vertices[WIPER_GRIDMAX * WIPER_GRIDMAX];   // row-major, 10 a row
    float points[WIPER_GRIDMAX * WIPER_GRIDMAX][3];
    int32_t width, height;
    DTexture* texture;               // "wiper", 5-6-5
    uint8_t* texels;                 // its lock record: pixels and format
    int32_t texelFormat;
    int32_t enabled;                 // 0 for good after a failed grab
    int32_t state;                   // WIPER_*
    R3DTransform matrix;             // rotation so far; translation 0
    float alpha;
    float driftX, driftY, spin;      // this run's random values
    int32_t gridSize, vertexCount;
    int32_t mode;
};

// Size, state 0, enabled, and the "wiper" texture (none: disabled).
void WIPER_init(ScreenWiper* w);
// A wiper on the game arena, initialised; null when the arena is full.
ScreenWiper* WIPER_new();
void WIPER_delete(ScreenWiper* w);
int WIPER_state(const ScreenWiper* w);
// Starts a wipe of the picture on screen; a second start while one runs
// cancels it instead.
void WIPER_start(ScreenWiper* w, int mode);
void WIPER_update(ScreenWiper* w);
void WIPER_draw(ScreenWiper* w);
// The 2 x 2 corner grid of a full-screen quad at depth 1.
void WIPER_setupGrid(ScreenWiper* w);
// One step of the running mode.
void WIPER_animate(ScreenWiper* w);
// The grab of the page in window 1 into the texture: false (and the wiper
// off for good) when the texture, the page or its format will not do.
bool WIPER_grab(ScreenWiper* w);
// One 16-bit screen pixel of a lock-record format as 5-6-5; false for a
// format the wiper does not take.
bool WIPER_to565(uintptr_t format, uint16_t pixel, uint16_t* out);
