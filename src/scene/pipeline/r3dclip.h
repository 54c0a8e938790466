// Polygon clipping and primitive submission: projected triangles, quads and
// indexed meshes go to the 3D driver, dropped when wholly outside one edge
// or the near plane, passed on unchanged when wholly inside, and otherwise
// clipped here in screen space (perspective-correct u and v) and drawn as
// fans.  R3D_clipTriangle clips into the caller's own array instead, for
// drawers that batch their clipped output themselves.
//
// Vertices arrive projected (r3dview.h) with their outcodes.  The pool and
// the mesh batch are single global buffers: not reentrant, game thread only.
#pragma once
#include <cstdint>

#include "7limra/glimradrv.h"   // R3DVertex

// How clipping treats colours: 0 the colour of the edge's first vertex,
// 1 and 5 never clip (5 clips only at the near plane, so primitives across a
// screen edge go to the driver whole), 2 grey, 3 every channel, 4 alpha,
// 6 grey and alpha interpolated.
extern int32_t R3DVertexFormat;
// Outcode bits that lead to clipping: 1 for format 5, else 255.
extern uint8_t R3D_clipMask;

constexpr int R3D_POOLSLOTS = 100;
constexpr int R3D_FANTRIANGLES = 10;
constexpr int R3D_MESHINDICES = 2000;

// The program-wide clip pool: slots 0..3 take copies of the polygon being
// clipped, new vertices the following ones; the working polygon of each
// pass is a list of slot numbers with their outcodes, each pass appending
// its list behind the previous one; the fan of the result.
struct R3DClipPool {
    R3DVertex slots[R3D_POOLSLOTS];
    int32_t refs[R3D_POOLSLOTS];
    uint8_t codes[R3D_POOLSLOTS];
    uint32_t fan[3 * R3D_FANTRIANGLES];
};
extern R3DClipPool R3D_clipPool;

void R3D_setVertexFormat(int32_t format);
// The second colour of every pool slot := 0 (the clip window does it).
void R3D_clearPoolColours();

void R3D_drawTriangle(const R3DVertex* a, const R3DVertex* b, const R3DVertex* c);
// (a, b, c) and (a, c, d) each as by R3D_drawTriangle unless the quad goes
// whole to the driver.
void R3D_drawQuad(const R3DVertex* a, const R3DVertex* b, const R3DVertex* c, const R3DVertex* d);
// Codes given; triangles sharing a code bit must have been dropped already.
void R3D_drawCodedTriangle(const R3DVertex* const* refs, const uint8_t* codes);
// Triangles (three 32-bit vertex numbers each) of one vertex array with a
// code a vertex: unclipped ones go out in drawtrimesh calls of up to 666.
void R3D_drawMesh(int32_t count, const R3DVertex* vertices, const uint32_t* indices, const uint8_t* codes);

// Clip 3 or 4 vertices (their codes, the masked union of the codes) and
// draw the fan through drawtrimesh: 0, or -1 when fewer than three
// vertices survive some plane.  One clipper a vertex format.
int R3D_clipPolygon(const R3DVertex* const* refs, const uint8_t* codes, uint8_t unionCodes, int32_t count);
int R3D_clipPolygonGrey(const R3DVertex* const* refs, const uint8_t* codes, uint8_t unionCodes, int32_t count);
int R3D_clipPolygonArgb(const R3DVertex* const* refs, const uint8_t* codes, uint8_t unionCodes, int32_t count);
int R3D_clipPolygonAlpha(const R3DVertex* const* refs, const uint8_t* codes, uint8_t unionCodes, int32_t count);
int R3D_clipPolygonGreyAlpha(const R3DVertex* const* refs, const uint8_t* codes, uint8_t unionCodes,
                             int32_t count);
// Clips a triangle as format 0 does and writes the polygon to out (room for
// 16 vertices is plenty): the vertex count (3 or more), or -1.
int R3D_clipTriangle(const R3DVertex* const* refs, const uint8_t* codes, uint8_t unionCodes, R3DVertex* out);
