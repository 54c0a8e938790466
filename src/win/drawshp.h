// Shape drawing: the clipping blitter with its row-routine tables, the
// shape drawers and grabs, scaled drawing and the textured triangle.
#pragma once
#include <cstdint>

#include "cmn/shape.h"
#include "win/convshp.h"

// (source row, destination row, pixel count): one row from the shape at
// source into the window at destination (grabs copy the other way).
using ROWFN = ROWCONV;

struct BLITTABLE {
    ROWFN row[6];      // by window depth: 4, 8, 15, 16, 24, 32
    ROWFN fixed;       // for every row, no conversion
    int32_t mode;      // 2: a one-step converter is the row routine
    int32_t target;    // type to convert to (0: the window's)
    int32_t unused;
};

// Widest row the blitter, scaled drawer and triangle handle in one piece.
constexpr int32_t SPANMAX = 16384;

// Pixels a display-surface blit moves before it lets go of the surface.
constexpr int32_t BREATHPIXELS = 40000;

void movdfl(const SHAPEHDR* shape, int32_t x, int32_t y, const BLITTABLE* table);

void drawshape(const SHAPEHDR* shape, int32_t x, int32_t y);
void drawshapehot(const SHAPEHDR* shape, int32_t x, int32_t y);
void redrawshape(const SHAPEHDR* shape);

// The window area under the shape into its pixels; the position is stored.
// A shape whose type differs from the window's is left alone.
void grabshapeat(SHAPEHDR* shape, int32_t x, int32_t y);
void grabshapehot(SHAPEHDR* shape, int32_t x, int32_t y);
void regrabshape(SHAPEHDR* shape);

// Stretched to |w| x |h| at (x, y); negative sizes mirror.
void scaleshape(const SHAPEHDR* shape, int32_t x, int32_t y, int32_t w, int32_t h);
void scaleshapeat(const SHAPEHDR* shape, int32_t x, int32_t y, int32_t w, int32_t h);
void rescaleshape(const SHAPEHDR* shape, int32_t w, int32_t h);
void scaleshapewh(int32_t w, int32_t h, const SHAPEHDR* shape, int32_t x, int32_t y);
void scaleshapeatwh(int32_t w, int32_t h, const SHAPEHDR* shape, int32_t x, int32_t y);
void rescaleshapewh(int32_t w, int32_t h, const SHAPEHDR* shape);

// Points: three (x, y) pairs, 16.16 (texturetrii: whole pixels).
void texturetri(const SHAPEHDR* shape, const int32_t* texture, const int32_t* screen);
void texturetrii(const SHAPEHDR* shape, const int32_t* texture, const int32_t* screen);
