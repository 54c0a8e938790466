// The rasteriser: triangles, lines and points of screen-space vertices into
// a 5-6-5 page with a float depth buffer.
#pragma once
#include "7limra/glimradrv.h"

#include <cstdint>

// A texture as the rasteriser samples it: ARGB texels, power-of-two sides,
// u and v wrap.
struct GsTexture {
    const uint32_t* texels;
    int width, height;
    int wshift;          // log2 width
};

// Where primitives land.  The clip rectangle is in pixels, maxima exclusive,
// and lies inside the page.
struct GsTarget {
    uint16_t* pixels;
    int pitch;           // pixels between rows
    float* depth;        // same layout as pixels
    int width, height;
    int cx0, cy0, cx1, cy1;
};

enum GsOp { GSOP_REPLACE = 0, GSOP_ADD = 1, GSOP_BLEND = 2, GSOP_MULTIPLY = 3 };

// The render states one primitive is drawn with.
struct GsRender {
    const GsTexture* tex;   // null: untextured
    GsOp op;
    bool decal;             // texture colour alone, vertex colour ignored
    bool cull;              // drop counter-clockwise (screen) triangles
    bool depthtest;
    bool depthwrite;
    bool perspective;
    bool specular;          // add the second colour
    int alpharef;           // pixels with alpha below it are dropped
};

// True when every float of the vertex is finite.
bool gs_finite(const R3DVertex& v);

void gs_triangle(const GsTarget& t, const GsRender& rs, const R3DVertex& a, const R3DVertex& b, const R3DVertex& c);
// The last pixel of a line is left out, so strips do not draw joints twice.
void gs_line(const GsTarget& t, const GsRender& rs, const R3DVertex& a, const R3DVertex& b);
void gs_point(const GsTarget& t, const GsRender& rs, const R3DVertex& a);

// 5-6-5 packing of 8-bit channels, and back.
inline uint16_t gs_pack565(int r, int g, int b)
{
    return (uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
inline uint32_t gs_unpack565(uint16_t p)
{
    uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}
