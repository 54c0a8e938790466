// Triangle lists: de-duplicated list vertices in the scratch, copied out
// and sorted once.
#include "scene/meshes/trilist.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "scene/meshes/meshmem.h"

namespace {

// The list being built.  Its counts are the list's own.
struct Scratch {
    // Only the counts say how much of the scratch is in use, and they live in the list. A second
    // list begun before the first is finished would overwrite it.
    uint32_t keys[TRILIST_KEYS];
    float uv[2 * TRILIST_ENTRIES];
    uint32_t indices[TRILIST_ENTRIES];
    uint32_t tags[TRILIST_ENTRIES];
};
Scratch scratch;

} // namespace

void TriangleList::clear()
{
    *this = TriangleList{};
}

void TriangleList::release()
{
    if (uv)
        ARENA_free(uv);
    if (slots)
        ARENA_free(slots);
    if (keys)
        ARENA_free(keys);
    if (indices)
        ARENA_free(indices);
}

void TriangleList::reset()
{
    // release reads the pointers that clear wipes, so it goes first.
    release();
    clear();
}

int32_t TriangleList::addVertex(uint32_t key, float u, float v)
{
    // Searched before the test for room, so a full list still finds its own vertices. The match is
    // exact: key 4 at (0, 0) twice gives one number, key 4 at (0.5, 0) another.
    for (int32_t i = 0; i < vertexCount; ++i)
        if (scratch.keys[i] == key && scratch.uv[2 * i] == u && scratch.uv[2 * i + 1] == v)
            return i;
    if (vertexCount < 0 || vertexCount >= TRILIST_KEYS)
        return -1;
    scratch.keys[vertexCount] = key;
    scratch.uv[2 * vertexCount] = u;
    scratch.uv[2 * vertexCount + 1] = v;
    return vertexCount++;
}

bool TriangleList::addTriangle(int32_t a, int32_t b, int32_t c)
{
    if (indexCount < 0 || indexCount > TRILIST_ENTRIES - 3)
        return false;
    scratch.indices[indexCount++] = (uint32_t)a;
    scratch.indices[indexCount++] = (uint32_t)b;
    scratch.indices[indexCount++] = (uint32_t)c;
    ++triangleCount;
    return true;
}

bool TriangleList::addTaggedTriangle(int32_t a, int32_t b, int32_t c, uint32_t tag)
{
    // Taken before addTriangle raises the count, so the tag lands at the triangle's own number.
    int32_t t = triangleCount;
    if (t < 0 || t >= TRILIST_ENTRIES || !addTriangle(a, b, c))
        return false;
    scratch.tags[t] = tag;
    return true;
}

bool TriangleList::addFace(const uint32_t* corners, const float* faceUV, int32_t vertexLimit, const uint32_t* tag)
{
    // Setting the count back is enough to undo the corners, because the triangle is added last.
    // With a limit of 100 and 99 vertices held, a second new corner makes 101 and the count
    // returns to 99.
    const int32_t before = vertexCount;
    vertexLimit = std::min(vertexLimit, TRILIST_KEYS);
    int32_t n[3];
    for (int k = 0; k < 3; ++k) {
        n[k] = addVertex(corners[k], faceUV[2 * k], faceUV[2 * k + 1]);
        if (n[k] < 0 || vertexCount > vertexLimit) {
            vertexCount = before;   // the corners appended go again
            return false;
        }
    }
    bool added = tag ? addTaggedTriangle(n[0], n[1], n[2], *tag) : addTriangle(n[0], n[1], n[2]);
    if (!added)
        vertexCount = before;
    return added;
}

void TriangleList::finish()
{
    const int32_t vc = vertexCount, ic = indexCount, tc = triangleCount;
    // Nulled first so that reset below frees only what this call allocated. Arrays kept from an
    // earlier finish would be lost, so such a list has to be reset before it is built again.
    uv = nullptr;
    slots = nullptr;
    keys = nullptr;
    indices = nullptr;
    if (vc > 0 && ic > 0) {
        uv = MESH_alloc<float>(2 * (int64_t)vc, "TriangleList uv");
        keys = MESH_alloc<uint32_t>(vc, "TriangleList keys");
        indices = MESH_alloc<uint32_t>(ic, "TriangleList indices");
    }
    if (!uv || !keys || !indices) {
        reset();
        return;
    }
    memcpy(uv, scratch.uv, sizeof(float) * 2 * (size_t)vc);
    memcpy(keys, scratch.keys, sizeof(uint32_t) * (size_t)vc);
    // Ascending by the sum of the three numbers, which orders as the mean.
    std::vector<int32_t> order((size_t)tc);
    for (int32_t t = 0; t < tc; ++t)
        order[(size_t)t] = t;
    const uint32_t* s = scratch.indices;
    auto sum = [s](int32_t t) { return (uint64_t)s[3 * t] + s[3 * t + 1] + s[3 * t + 2]; };
    // Stable, so triangles with equal sums keep the order they were added in.
    std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) { return sum(a) < sum(b); });
    for (int32_t i = 0; i < tc; ++i)
        memcpy(indices + 3 * i, s + 3 * order[(size_t)i], 3 * sizeof(uint32_t));
}

void TriangleList::finishExpanded()
{
    const int32_t vc = vertexCount, ic = indexCount, tc = triangleCount;
    uv = nullptr;
    slots = nullptr;
    keys = nullptr;
    indices = nullptr;
    if (vc > 0 && tc > 0) {
        slots = MESH_alloc<R3DVertex>((int64_t)vc + 3, "TriangleList slots");
        keys = MESH_alloc<uint32_t>(vc, "TriangleList keys");
        // One block for both: two triangles give indices 0 to 5 and tags at 6 and 7, where tags()
        // finds them by indexCount.
        indices = MESH_alloc<uint32_t>((int64_t)ic + tc, "TriangleList indices");
    }
    if (!slots || !keys || !indices) {
        reset();
        return;
    }
    for (int32_t i = 0; i < vc + 3; ++i) {
        // The three slots past the list vertices have no scratch entry behind them and get zero
        // coordinates.
        const bool real = i < vc;
        slots[i] = R3DVertex{0, 0, 0, 0, 0xFFFFFFFFu, 0, real ? scratch.uv[2 * i] : 0.0f,
                             real ? scratch.uv[2 * i + 1] : 0.0f};
    }
    memcpy(keys, scratch.keys, sizeof(uint32_t) * (size_t)vc);
    memcpy(indices, scratch.indices, sizeof(uint32_t) * (size_t)ic);
    memcpy(indices + ic, scratch.tags, sizeof(uint32_t) * (size_t)tc);
}
