// Dynamic meshes: an indexed triangle or quad list filled vertex by vertex.
// Screen use (the game font): screen vertices and primitives for one
// string, drawn, then the counts set back to 0.  Keyed use (the player
// meshes): vertices keyed by a source vertex number with their u, v,
// finished once into arrays of the exact size, then refreshed every frame
// from a projected vertex array.
//
//     MeshBuilder b{};
//     b.create(MESHBUILD_VERTICES, MESHBUILD_INDICES);
//     int32_t a = b.addKeyedVertex(7, 0.25f, 0.5f);  ...  b.addTriangle(a, c, d);
//     b.finish();
//     b.copyTransformedWithOutcodes(projected, codes);   // every frame
//     b.destroy();
//
// Game thread only.
#pragma once
#include <cstdint>

#include "7limra/glimradrv.h"   // R3DVertex

constexpr int32_t MESHBUILD_VERTICES = 3000;
constexpr int32_t MESHBUILD_INDICES = 9000;

struct MeshBuilder {
    int32_t vertexCount = 0;
    int32_t indexCount = 0;
    int32_t primitiveCount = 0;
    float* uvPairs = nullptr;        // u, v a keyed vertex while building
    R3DVertex* vertices = nullptr;
    uint32_t* sourceKeys = nullptr;  // source vertex of a keyed vertex, 0 for a screen vertex
    uint32_t* indices = nullptr;     // three a triangle or four a quad
    uint8_t* outcodes = nullptr;     // one a vertex (the arrays hold indexCapacity)
    int32_t vertexCapacity = 0;
    int32_t indexCapacity = 0;

    // The building arrays for the capacities; false (nothing held) when
    // the arena is full.
    bool create(int32_t vertexCap, int32_t indexCap);
    void destroy();

    // A screen vertex (depth 0, w 1); -1 when the builder is full.
    int32_t addVertex(float x, float y, float u, float v, uint32_t colour);
    // The first vertex with this key and exactly these u, v, else a new
    // one; -1 when the builder is full.
    int32_t addKeyedVertex(uint32_t key, float u, float v);
    // false (nothing added) when the indices do not fit or a vertex number
    // is not one of the vertices added.
    bool addTriangle(int32_t a, int32_t b, int32_t c);
    bool addQuad(int32_t a, int32_t b, int32_t c, int32_t d);
    // Arrays of exactly the counts, u, v in the vertices, white; the
    // building u, v pairs released.  Never filled again.
    void finish();
    // Vertex i := x, y, z, w of source entry sourceKeys[i] (16 bytes each).
    void copyTransformed(const float* source);
    void copyTransformedWithOutcodes(const float* source, const uint8_t* sourceOutcodes);
    // The next string starts empty.
    void clearCounts() { vertexCount = indexCount = primitiveCount = 0; }

private:
    bool fits(const int32_t* corners, int n) const;
};
