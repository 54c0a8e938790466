// Clipped indexed triangle submission for projected vertex arrays with one
// outcode a vertex (goal nets, pitch lines, players, shadows).  Triangles
// wholly inside go out by index in few large calls; those crossing an edge
// are clipped into a program-wide buffer and go out as fans; those wholly
// outside one edge are dropped.  Each submission is the batches' indexed
// draw (the driver's own on the software path, else the device).
//
//     drawIndexedClipped(vertices, count, indices, indexCount, codes);
//
// Game thread only.
#pragma once
#include <cstdint>

#include "7limra/glimradrv.h"   // R3DVertex

constexpr int32_t IDXCLIP_ENTRIES = 3000;    // entries of the direct and the clipped list
constexpr int32_t IDXCLIP_VERTICES = 1500;   // clipped vertices the buffer holds

// indices: three 16-bit vertex numbers a triangle; a triangle naming a
// vertex beyond vertexCount is skipped.
void drawIndexedClipped(const R3DVertex* vertices, int32_t vertexCount, const uint16_t* indices, int32_t indexCount,
                        const uint8_t* outcodes);
