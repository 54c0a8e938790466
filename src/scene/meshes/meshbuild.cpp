// Dynamic meshes: filling, finishing and the per-frame copies.
#include "scene/meshes/meshbuild.h"

#include <cstring>

#include "scene/meshes/meshmem.h"

// Collects vertices and primitives in roomy arrays, then packs them into exact ones whose
// positions are refreshed from an outside vertex array. A keyed mesh goes through create, the add
// calls and one finish before any copy; uvPairs is non-null only while building and so marks that
// phase. Source keys link each vertex to its place in the outside array. Outcodes are kept one a
// vertex but allocated by index capacity, which is why fewer indices than vertices is refused.
bool MeshBuilder::create(int32_t vertexCap, int32_t indexCap)
{
    destroy();
    uvPairs = MESH_alloc<float>(2 * (int64_t)vertexCap, "MeshBuilder uv");
    vertices = MESH_alloc<R3DVertex>(vertexCap, "MeshBuilder vertices");
    sourceKeys = MESH_alloc<uint32_t>(vertexCap, "MeshBuilder keys");
    indices = MESH_alloc<uint32_t>(indexCap, "MeshBuilder indices");
    outcodes = MESH_alloc<uint8_t>(indexCap, "MeshBuilder outcodes");
    if (!uvPairs || !vertices || !sourceKeys || !indices || !outcodes || indexCap < vertexCap) {
        destroy();
        return false;
    }
    vertexCapacity = vertexCap;
    indexCapacity = indexCap;
    return true;
}

// MESH_free nulls each pointer, so this also works on a new builder and after a create that got
// only some of its arrays.
void MeshBuilder::destroy()
{
    MESH_free(uvPairs);
    MESH_free(vertices);
    MESH_free(sourceKeys);
    MESH_free(indices);
    MESH_free(outcodes);
    vertexCount = indexCount = primitiveCount = 0;
    vertexCapacity = indexCapacity = 0;
}

int32_t MeshBuilder::addVertex(float x, float y, float u, float v, uint32_t colour)
{
    if (vertexCount >= vertexCapacity)
        return -1;
    vertices[vertexCount] = R3DVertex{x, y, 0.0f, 1.0f, colour, 0, u, v};
    sourceKeys[vertexCount] = 0;
    outcodes[vertexCount] = 0;
    return vertexCount++;
}

int32_t MeshBuilder::addKeyedVertex(uint32_t key, float u, float v)
{
    if (!uvPairs)
        return -1;   // finished
    // A linear search over the vertices so far, comparing u and v exactly. Key 7 at (0.25, 0.5)
    // added twice gives one vertex; key 7 at (0.75, 0.5) gives a second, which later receives the
    // same position.
    for (int32_t i = 0; i < vertexCount; ++i)
        if (sourceKeys[i] == key && uvPairs[2 * i] == u && uvPairs[2 * i + 1] == v)
            return i;
    if (vertexCount >= vertexCapacity)
        return -1;
    sourceKeys[vertexCount] = key;
    uvPairs[2 * vertexCount] = u;
    uvPairs[2 * vertexCount + 1] = v;
    return vertexCount++;
}

bool MeshBuilder::fits(const int32_t* corners, int n) const
{
    // After finish the capacity is 0, so this refuses every primitive.
    if (indexCount > indexCapacity - n)
        return false;
    for (int k = 0; k < n; ++k)
        if (corners[k] < 0 || corners[k] >= vertexCount)
            return false;
    return true;
}

bool MeshBuilder::addTriangle(int32_t a, int32_t b, int32_t c)
{
    const int32_t corners[3] = {a, b, c};
    if (!fits(corners, 3))
        return false;
    for (int32_t k : corners)
        indices[indexCount++] = (uint32_t)k;
    ++primitiveCount;
    return true;
}

// The index list has no mark between primitives, so triangles and quads in one builder could not
// be told apart afterwards.
bool MeshBuilder::addQuad(int32_t a, int32_t b, int32_t c, int32_t d)
{
    const int32_t corners[4] = {a, b, c, d};
    if (!fits(corners, 4))
        return false;
    for (int32_t k : corners)
        indices[indexCount++] = (uint32_t)k;
    ++primitiveCount;
    return true;
}

// Call this once: with uvPairs already gone, a second call would free the finished arrays and
// leave the mesh empty. The new arrays are allocated while the old ones still exist, so the arena
// must hold both. If that fails the builder ends up empty, which shows only in its counts and null
// pointers.
void MeshBuilder::finish()
{
    R3DVertex* v = nullptr;
    uint32_t* k = nullptr;
    uint32_t* idx = nullptr;
    uint8_t* codes = nullptr;
    if (vertexCount > 0 && uvPairs) {
        v = MESH_alloc<R3DVertex>(vertexCount, "MeshBuilder vertices");
        k = MESH_alloc<uint32_t>(vertexCount, "MeshBuilder keys");
        idx = indexCount > 0 ? MESH_alloc<uint32_t>(indexCount, "MeshBuilder indices") : nullptr;
        codes = MESH_alloc<uint8_t>(vertexCount, "MeshBuilder outcodes");
        if (!v || !k || !codes || (indexCount > 0 && !idx)) {
            MESH_free(v);
            MESH_free(k);
            MESH_free(idx);
            MESH_free(codes);
            vertexCount = indexCount = primitiveCount = 0;
        }
    }
    // Positions stay zero until the first copyTransformed.
    for (int32_t i = 0; v && i < vertexCount; ++i)
        v[i] = R3DVertex{0, 0, 0, 0, 0xFFFFFFFFu, 0, uvPairs[2 * i], uvPairs[2 * i + 1]};
    if (v) {
        memcpy(k, sourceKeys, sizeof(uint32_t) * (size_t)vertexCount);
        memcpy(codes, outcodes, (size_t)vertexCount);
        if (idx)
            memcpy(idx, indices, sizeof(uint32_t) * (size_t)indexCount);
    }
    MESH_free(uvPairs);
    MESH_free(vertices);
    MESH_free(sourceKeys);
    MESH_free(indices);
    MESH_free(outcodes);
    vertices = v;
    sourceKeys = k;
    indices = idx;
    outcodes = codes;
    if (!v)
        vertexCount = indexCount = primitiveCount = 0;
    // Finished: nothing more is added.
    vertexCapacity = indexCapacity = 0;
}

void MeshBuilder::copyTransformed(const float* source)
{
    for (int32_t i = 0; i < vertexCount; ++i) {
        // Key 7 reads floats 28 to 31. The source must reach as far as the largest key, as nothing
        // here checks it.
        const float* p = source + 4 * (size_t)sourceKeys[i];
        R3DVertex& out = vertices[i];
        out.x = p[0];
        out.y = p[1];
        out.z = p[2];
        out.w = p[3];
    }
}

void MeshBuilder::copyTransformedWithOutcodes(const float* source, const uint8_t* sourceOutcodes)
{
    copyTransformed(source);
    // Looked up by source key, not by vertex number, so vertices split by their u, v share one
    // code.
    for (int32_t i = 0; i < vertexCount; ++i)
        outcodes[i] = sourceOutcodes[sourceKeys[i]];
}
