// The front end's software polygon rasteriser: four-vertex convex polygons
// in clockwise order, walked with integer edge stepping, filled either with
// a translucent flat colour (through a 64 x 256 shading table) or with an
// additive, perspective-correct texture.  Columns from 640 and rows from
// 480 are never written (nor anything past the target).
//
//     FERAST_open();
//     FERAST_selectMode(FERAST_TEXTURED);
//     FERAST_setColour(0, 0, 0, 0);
//     FERAST_setTexture(texels, 64, 64);
//     FERAST_setTarget(pixels, 640, 480);
//     FERAST_fill(corners);           // rebuild the corners before each fill
#pragma once
#include <cstdint>

#include "Frontend/feobj.h"

enum { FERAST_SHADED = 0, FERAST_TEXTURED = 1 };

// Entry [row][i]: -2 s (63 - row) / 63 truncated, modulo 256, where s is i
// read as a signed byte.
extern uint32_t FERAST_shade[64][256];

void FERAST_open();
void FERAST_close();
void FERAST_selectMode(int mode);
// Rows of width x 4 bytes; the clip becomes the whole target.
void FERAST_setTarget(uint32_t* pixels, int32_t width, int32_t height);
// Only columns x0..x1-1 and rows y0..y1-1 of the target are written (the
// renderer redraws an object inside one rectangle at a time).
void FERAST_setClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Flat colour and translucency 0..255 of the shaded mode (table row level / 4).
void FERAST_setColour(int r, int g, int b, int level);
// 32-bit texels, the width a power of two (up to 65536); any other width
// leaves the textured mode drawing nothing.
void FERAST_setTexture(const uint32_t* pixels, int32_t width, int32_t height);
// One polygon with the current mode.  The textured mode converts the
// vertices in place (z to 1/z, u and v to texels over z).  Vertices that are
// not finite, or lie further than 4 million pixels out, draw nothing.
void FERAST_fill(FeVertex* vertices);
// The shaded mode into the front-end image in one call.
void FERAST_drawShadedQuad(FeVertex* vertices, int r, int g, int b, int level);
