// The front-end graphics: the 640 x 480 32-bit image every front-end
// picture, text and polygon is drawn into, and the switches the drawing
// reads.  Opening and closing them, and the redraw of changed areas, belong
// to the renderer; the drawing modules only need the image set here.
#pragma once
#include <cstdint>

#include "7limra/img.h"

constexpr int32_t FE_WIDTH = 640, FE_HEIGHT = 480;

struct FeGraphics {
    uint32_t flags;             // 3 while open
    Image32 image;              // the front-end image (null: nothing is drawn)
    int32_t width, height;      // 640 x 480
    uint32_t backdropCopied;
    uint32_t fadesOff;          // slow processor: screen changes without fades
    uint32_t reducedEffects;    // slow processor or inside a match: no badges, no sparkles
};
extern FeGraphics FE_graphics;

// The object fade level (255: no fade) the polygon and line blends take.
inline int FE_fadeLevel()
{
    return IMG_fade.blend;
}
