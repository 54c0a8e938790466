// The rasteriser: triangles, lines and points of screen-space vertices into
// a 5-6-5 page with a float depth buffer.
//
// Rules every path keeps: pixel centres at +0.5; vertices snapped to 1/16
// pixel; the top-left fill rule; depth passes when less or equal; colours
// are planes in 16.16 fixed point whose gradients are rounded once per
// triangle and which are anchored at the first vertex, so that stepping
// them from pixel to pixel gives exactly their value anywhere; texture
// coordinates wrap on the power-of-two texture and sample the nearest
// texel; with perspective they are exact at the ends of 16-pixel spans and
// linear in between.
#pragma once
#include "7limra/glimradrv.h"

#include <cstdint>

// How a texture's texels are kept: 16-bit formats in their own layout, the
// rest widened to ARGB.
enum GsTexKind { GSTEX_565 = 0, GSTEX_1555 = 1, GSTEX_4444 = 2, GSTEX_8888 = 3 };

// A texture as the rasteriser samples it: power-of-two sides, u and v wrap.
// The texel array holds one spare texel past the end (wide loads may touch
// it).
struct GsTexture {
    const void* texels;
    int kind;            // GsTexKind
    int width, height;
    int wshift;          // log2 width
    bool opaque;         // every texel's alpha is 255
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

struct GsQueue;

// Draws the triangle at once, or with a queue sets it up and leaves its
// pixels for gs_flush.
void gs_triangle(const GsTarget& t, const GsRender& rs, const R3DVertex& a, const R3DVertex& b, const R3DVertex& c,
                 GsQueue* q = nullptr);
// The last pixel of a line is left out, so strips do not draw joints twice.
void gs_line(const GsTarget& t, const GsRender& rs, const R3DVertex& a, const R3DVertex& b);
void gs_point(const GsTarget& t, const GsRender& rs, const R3DVertex& a);

// Queued triangles are drawn a band of rows at a time, every triangle that
// reaches into a band in the order they came, so the band's pixels and
// depth stay in the cache meanwhile; each pixel sees the same triangles in
// the same order as when drawn at once, so the result is the same.  What
// they point at (page, depth, texels) must stay put until gs_flush.
GsQueue* gs_queue_new(int bandrows);
void gs_queue_free(GsQueue* q);
void gs_flush(GsQueue& q);
int gs_bandrows(const GsQueue& q);
void gs_setbandrows(GsQueue& q, int rows);   // draws what is queued first

// The driver's own setstate id for the span code's level: the value caps
// it (0 baseline, 1 AVX2, 2 AVX-512); setstate answers the level then in use.
enum { GS_STATE_SIMD = 0x4B5A0 };
// The driver's own setstate id for queueing: 0 draws every triangle at
// once, n queues them for bands of n rows; setstate answers the rows then
// in use (0 for none).
enum { GS_STATE_BANDS = 0x4B5A1 };
// The driver's own setstate id for timing its callers alone: non-zero takes
// every call as usual but draws nothing into the pages or the depth buffer
// (no triangles, lines, points or clears); setstate answers the setting.
enum { GS_STATE_NULLRASTER = 0x4B5A2 };
// The driver's own setstate id for its frame counters: the value points at
// a GsCounters to fill.  A frame ends at pageflip.
enum { GS_STATE_COUNTERS = 0x4B5A3 };
// The driver's own setstate id for counting pixels (off by default, as it
// costs a pass over each triangle's rows); setstate answers the setting.
enum { GS_STATE_COUNTPIXELS = 0x4B5A4 };

struct GsCounters {
    // The frame being drawn: triangles handed to the driver, and the
    // pixels of the rows the triangles cover inside the clip rectangle,
    // before the depth and alpha tests (zero while pixels are not counted).
    uint64_t triangles, pixels;
    // The same for the last frame finished.
    uint64_t lasttriangles, lastpixels;
};

// Where the rasteriser adds the pixels of the triangles' covered rows, a
// row at a time; null counts nothing.
void gs_countpixels(uint64_t* into);

// Span code: 0 the baseline build (SSE2 on x86-64), 1 AVX2, 2 AVX-512.  The widest
// the processor has is used unless a lower cap is set; the result is the
// level now in use.  Every level draws exactly the same pixels.
int gs_simdlevel();
int gs_setsimdcap(int cap);

// The texel at (iu, iv) (already wrapped) as 0xAARRGGBB.
uint32_t gs_texel(const GsTexture& tex, int iu, int iv);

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
