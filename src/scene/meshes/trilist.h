// Compact triangle lists: the triangles of one texture bank of a mesh,
// with their corners as list vertices, each a distinct (mesh vertex, u, v).
// One program-wide scratch area holds the list being built; finish copies
// it out into arrays of the exact size.
//
//     TriangleList list{};
//     uint32_t keys[3] = {4, 5, 6};
//     float uv[6] = {...};
//     list.addFace(keys, uv, BATCH_VERTICES, nullptr);   // or addVertex / addTriangle
//     list.finish();                                      // sorted, ready to draw
//
// Game thread only: one list is built at a time.
#pragma once
#include <cstdint>

#include "7limra/glimradrv.h"   // R3DVertex

constexpr int32_t TRILIST_KEYS = 2000;      // list vertices the scratch holds
constexpr int32_t TRILIST_ENTRIES = 6000;   // index entries, u, v pairs and tags

struct TriangleList {
    int32_t triangleCount = 0;
    float* uv = nullptr;           // u, v a list vertex (after finish)
    R3DVertex* slots = nullptr;    // vertexCount + 3 vertices (after finishExpanded)
    uint32_t* keys = nullptr;      // the mesh vertex of each list vertex
    int32_t vertexCount = 0;
    uint32_t* indices = nullptr;   // three a triangle; after finishExpanded a tag a triangle follows
    int32_t indexCount = 0;

    // All fields 0 (nothing is freed).
    void clear();
    // Frees the arrays (the pointers keep their values).
    void release();
    // Frees the arrays and clears the pointers and counts.
    void reset();

    // The number of an equal (key, u, v) already in the list, else of the
    // appended triple; -1 when the scratch is full.
    int32_t addVertex(uint32_t key, float u, float v);
    // false (nothing added) when the scratch has no room for three entries.
    bool addTriangle(int32_t a, int32_t b, int32_t c);
    bool addTaggedTriangle(int32_t a, int32_t b, int32_t c, uint32_t tag);
    // A face's three corners (keys, u v pairs) and its triangle, or nothing
    // when the list would hold more than vertexLimit vertices or overflow
    // the scratch: false then.
    bool addFace(const uint32_t* corners, const float* uv, int32_t vertexLimit, const uint32_t* tag);

    // Copies the list out of the scratch and orders the triangles by the
    // mean of their list-vertex numbers.  An empty list keeps no arrays.
    void finish();
    // Copies it out as vertex slots (white, no texture position yet) with
    // the triangles in the order added, each tag after the indices.
    void finishExpanded();

    // The tags of an expanded list.
    const uint32_t* tags() const { return indices ? indices + indexCount : nullptr; }
};
