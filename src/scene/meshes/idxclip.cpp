// Clipped indexed submission: the direct list, the clipped list and the
// clipped-vertex buffer, each submitted when full.
#include "scene/meshes/idxclip.h"

#include <cstring>

#include "scene/pipeline/r3dclip.h"
#include "scene/textures/batch.h"

namespace {

// Sorts projected triangles by their outcodes into those sent as they are, those clipped first and
// those dropped. Inside triangles keep indexing the caller's vertices, while clipped ones get new
// vertices in a shared buffer, so there are two lists with separate submissions. Both are emptied
// before the call returns, and triangles may go out in a different order from the one given.
constexpr int32_t MOSTCLIPPED = 8;                       // vertices of one clipped triangle
constexpr int32_t MOSTFAN = 3 * (MOSTCLIPPED - 2);       // ... and its fan's entries

uint16_t directList[IDXCLIP_ENTRIES];
uint16_t clippedList[IDXCLIP_ENTRIES];
R3DVertex clippedVertices[IDXCLIP_VERTICES];
int32_t directCount = 0, clippedCount = 0, clippedUsed = 0;

void submitDirect(const R3DVertex* vertices, int32_t vertexCount)
{
    if (directCount > 0)
        PrimitiveBatch::submit(vertices, vertexCount, directList, directCount);
    directCount = 0;
}

void submitClipped()
{
    if (clippedCount > 0)
        PrimitiveBatch::submit(clippedVertices, clippedUsed, clippedList, clippedCount);
    clippedCount = 0;
    clippedUsed = 0;
}

// Clips one triangle and appends its fan, submitting what the buffer holds
// first when the fan would not fit.
void clipInto(const R3DVertex* const* refs, const uint8_t* codes)
{
    R3DVertex polygon[16];
    // The combined code names the edges that at least one corner lies outside of.
    int n = R3D_clipTriangle(refs, codes, (uint8_t)(codes[0] | codes[1] | codes[2]), polygon);
    if (n < 3)
        return;
    if (IDXCLIP_VERTICES - clippedUsed < n || IDXCLIP_ENTRIES - clippedCount < 3 * (n - 2))
        submitClipped();
    // Taken only after the possible submission above, which sets clippedUsed back to 0.
    const int32_t first = clippedUsed;
    memcpy(clippedVertices + first, polygon, sizeof(R3DVertex) * (size_t)n);
    clippedUsed += n;
    // A fan round the first vertex: a polygon of 5 gives (0,1,2), (0,2,3) and (0,3,4), nine
    // entries, each offset by first.
    for (int i = 1; i + 1 < n; ++i) {
        clippedList[clippedCount++] = (uint16_t)first;
        clippedList[clippedCount++] = (uint16_t)(first + i);
        clippedList[clippedCount++] = (uint16_t)(first + i + 1);
    }
    // Keep room for the next clipped triangle.
    if (IDXCLIP_VERTICES - clippedUsed < MOSTCLIPPED || IDXCLIP_ENTRIES - clippedCount < MOSTFAN)
        submitClipped();
}

} // namespace

void drawIndexedClipped(const R3DVertex* vertices, int32_t vertexCount, const uint16_t* indices, int32_t indexCount,
                        const uint8_t* outcodes)
{
    directCount = clippedCount = clippedUsed = 0;
    for (int32_t t = 0; t + 3 <= indexCount; t += 3) {
        const uint16_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // Checked before the outcodes are read, since these numbers index that array as well.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        const uint8_t codes[3] = {outcodes[a], outcodes[b], outcodes[c]};
        // A bit set in all three codes puts the triangle wholly beyond one edge. Codes 1, 1, 3
        // share bit 1 and are dropped; 1, 2, 0 share none and are clipped.
        if (codes[0] & codes[1] & codes[2])
            continue;
        if (!(codes[0] | codes[1] | codes[2])) {
            directList[directCount++] = a;
            directList[directCount++] = b;
            directList[directCount++] = c;
            // Submitting as soon as no further triangle fits, at 3000 entries, means the next one
            // can be written without a check.
            if (directCount > IDXCLIP_ENTRIES - 3)
                submitDirect(vertices, vertexCount);
            continue;
        }
        const R3DVertex* refs[3] = {vertices + a, vertices + b, vertices + c};
        clipInto(refs, codes);
    }
    // The direct list refers to the caller's vertices, so it cannot be kept for a later call.
    submitDirect(vertices, vertexCount);
    submitClipped();
}
