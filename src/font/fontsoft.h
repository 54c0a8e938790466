// The library's software font renderer: keeps each font's glyph image as
// 4-bit levels with an alpha-scaled 16-colour ramp and blits the quads'
// glyph rectangles into the current window at their own size.
#pragma once
#include <cstdint>

#include "font/blend.h"
#include "font/fontobj.h"

struct SOFTFONTIMAGE {
    int32_t width, height;
    uint8_t* pixels;     // rows of (width + 1) / 2 bytes
    uint32_t* palette;   // the ramp scaled by its alpha
    DRAWBUF* draw;       // palette and blend table for glyphblit4
};

extern const FONTRENDERER softfontrenderer;
