// Batch filling and flushing, and the registry's group flushes.
#include "scene/textures/batch.h"

#include <vector>

#include "7limra/glimrastate.h"
#include "7limra/inithal.h"
#include "scene/pipeline/r3dclip.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"
#include "system/arena.h"
#include "system/settings.h"

// Collects projected triangles per texture bank and hands them to the 3D driver in bulk. A drawer
// reserves room in a bank's batch A, writes vertices and raises vertexCount; BATCH_fillTriangle
// then adds indices to A, or clips into B as a fan. A flush selects the bank's current texture,
// submits the arrays and empties the batch. The registry files banks by kind and flushes a group
// in registration order. It holds bare pointers and owns no bank, so it has to be cleared when the
// banks go.
GLIMRA_DEVICE* BATCH_device = nullptr;

namespace {

// Room a clipped triangle may take in batch B.
constexpr int32_t CLIPROOM = 16;

// The lists grow as banks come (a misc sheet of several cells and a trophy
// exceed two kind-6 banks); they live outside the game arena, so a release
// of the arena never takes them away.
struct Registry {
    std::vector<TextureBank*> lists[BATCH_GROUPS];
    TextureBank* sky = nullptr;
    TextureBank* work = nullptr;
    Registry()
    {
        // In BatchGroup order. These are first reservations, not limits: push_back grows a list
        // past them.
        static const int capacities[BATCH_GROUPS] = {64, 64, 8, 20, 2};
        for (int g = 0; g < BATCH_GROUPS; ++g)
            lists[g].reserve(capacities[g]);
    }
};

Registry& registry()
{
    // Made on first use and not deleted, so it doesn't depend on the order of static
    // initialisation and outlasts the static destructors.
    static Registry* r = new Registry;
    return *r;
}

void flushBank(TextureBank* bank)
{
    if (!bank)
        return;
    // A goes before B, so a bank's unclipped triangles are drawn ahead of its clipped ones,
    // whatever order they were filled in.
    if (bank->batchA)
        bank->batchA->flush();
    if (bank->batchB)
        bank->batchB->flush();
}

void flushGroup(BatchGroup group)
{
    for (TextureBank* bank : registry().lists[group])
        flushBank(bank);
}

} // namespace

PrimitiveBatch* PrimitiveBatch::create(TextureBank* bank, int32_t vertexCapacity, int32_t triangleCapacity)
{
    auto* b = static_cast<PrimitiveBatch*>(ARENA_alloc(sizeof(PrimitiveBatch), "PrimitiveBatch", __FILE__));
    if (!b)
        return nullptr;
    *b = PrimitiveBatch{};
    b->bank = bank;
    b->vertices = static_cast<R3DVertex*>(
        ARENA_alloc((uint32_t)(vertexCapacity * sizeof(R3DVertex)), "PrimitiveBatch vertices", __FILE__));
    b->indices = static_cast<uint16_t*>(
        ARENA_alloc((uint32_t)(triangleCapacity * 3 * sizeof(uint16_t)), "PrimitiveBatch indices", __FILE__));
    // The struct was value-initialised, so an array that was refused is null here and destroy
    // frees just what was obtained.
    if (!b->vertices || !b->indices) {
        destroy(b);
        return nullptr;
    }
    b->vertexCapacity = vertexCapacity;
    b->triangleCapacity = triangleCapacity;
    return b;
}

void PrimitiveBatch::destroy(PrimitiveBatch* b)
{
    if (!b)
        return;
    if (b->vertices)
        ARENA_free(b->vertices);
    if (b->indices)
        ARENA_free(b->indices);
    ARENA_free(b);
}

void PrimitiveBatch::submit(const R3DVertex* vertices, int32_t vertexCount, const uint16_t* indices,
                            int32_t indexCount)
{
    // The software rasteriser takes the driver's own indexed entry, as does
    // a driver that handed over no device.
    if (gamesettings.software || !BATCH_device) {
        // This entry takes a triangle count and no vertex count, so the indices alone decide which
        // vertices are read.
        GLIMRA_TABLE.drawpointmesh(indexCount / 3, vertices, indices);
        return;
    }
    BATCH_device->drawindexed(BATCH_device, GLIMRA_PT_TRIANGLELIST, BATCH_VERTEXTYPE, vertices,
                              (uint32_t)vertexCount, indices, (uint32_t)indexCount, BATCH_DRAWFLAGS);
}

void PrimitiveBatch::draw()
{
    // The texture is looked up at draw time: if the bank's current texture changes between filling
    // and flushing, the pending triangles are drawn with the new one.
    DTEX_select(bank ? bank->current : nullptr);
    submit(vertices, vertexCount, indices, indexCount);
}

void PrimitiveBatch::flush()
{
    // Vertices without triangles are discarded without selecting a texture. The counters are reset
    // either way, and the arrays stay allocated for the next filling.
    if (triangleCount > 0)
        draw();
    indexCount = 0;
    vertexCount = 0;
    triangleCount = 0;
    groupBase = 0;
}

R3DVertex* PrimitiveBatch::reserve(int32_t n)
{
    if (n < 0 || n > vertexCapacity)
        return nullptr;
    // With 1490 of 1500 vertices used, a request for 16 flushes and returns the start of the
    // array. Indices from an earlier group mean nothing after that.
    if (vertexCount + n > vertexCapacity)
        flush();
    // Set after the possible flush, which zeroes vertexCount. The count isn't raised here: the
    // caller does that for the vertices it really wrote.
    groupBase = vertexCount;
    return vertices + vertexCount;
}

void PrimitiveBatch::addVertex(float x, float y, float z, float w, uint32_t colour, uint32_t colour2, float u,
                               float v)
{
    if (vertexCount >= vertexCapacity)
        return;
    vertices[vertexCount++] = R3DVertex{x, y, z, w, colour, colour2, u, v};
}

void PrimitiveBatch::addTriangle(int32_t a, int32_t b, int32_t c)
{
    int32_t ia = groupBase + a, ib = groupBase + b, ic = groupBase + c;
    // vertexCount must already cover the triangle's vertices, so it has to be raised before this
    // call or the triangle is dropped.
    if (ia < 0 || ib < 0 || ic < 0 || ia >= vertexCount || ib >= vertexCount || ic >= vertexCount)
        return;
    if (triangleCount >= triangleCapacity) {
        // The index array is full: draw what it holds and keep the vertices
        // the following triangles still use.
        draw();
        // flush() won't do here: it would also zero vertexCount and groupBase, and ia, ib and ic
        // would then point past the vertices.
        indexCount = 0;
        triangleCount = 0;
    }
    // The cast holds while vertexCapacity is at most 65536; BATCH_VERTICES is 1500.
    indices[indexCount++] = (uint16_t)ia;
    indices[indexCount++] = (uint16_t)ib;
    indices[indexCount++] = (uint16_t)ic;
    ++triangleCount;
}

void BATCH_fillTriangle(TextureBank* bank, int32_t i0, int32_t i1, int32_t i2, const uint8_t* codes)
{
    PrimitiveBatch* a = bank ? bank->batchA : nullptr;
    PrimitiveBatch* b = bank ? bank->batchB : nullptr;
    // A shared bit puts all three corners outside the same edge. Codes 1, 1, 3 share bit 1 and are
    // dropped; codes 1, 0, 2 share none and go on to be clipped.
    if (!a || !b || (codes[0] & codes[1] & codes[2]))
        return;
    uint8_t any = codes[0] | codes[1] | codes[2];
    if (!any) {
        a->addTriangle(i0, i1, i2);
        return;
    }
    int32_t at[3] = {a->groupBase + i0, a->groupBase + i1, a->groupBase + i2};
    for (int32_t i : at)
        if (i < 0 || i >= a->vertexCount)
            return;
    // A full B is drawn at this point, ahead of what is still pending in A. B's capacity must be
    // at least CLIPROOM, or reserve returns null.
    R3DVertex* out = b->reserve(CLIPROOM);
    const R3DVertex* refs[3] = {a->vertices + at[0], a->vertices + at[1], a->vertices + at[2]};
    int n = R3D_clipTriangle(refs, codes, any, out);
    // Nothing visible is left. vertexCount hasn't moved, so the next reserve hands out the same
    // room again.
    if (n < 3)
        return;
    // Raised first because addTriangle checks against it. Five corners then give the triangles
    // 0-1-2, 0-2-3 and 0-3-4.
    b->vertexCount += n;
    for (int k = 1; k + 1 < n; ++k)
        b->addTriangle(0, k, k + 1);
}

void BatchRegistry::add(TextureBank* bank, int32_t kind)
{
    Registry& r = registry();
    switch (kind) {
    case 1: r.work = bank; break;
    case 3: r.sky = bank; break;
    case 2: r.lists[BATCH_LIGHTMAPS].push_back(bank); break;
    case 4: r.lists[BATCH_KITS].push_back(bank); break;
    case 6: r.lists[BATCH_MISC].push_back(bank); break;
    default: {
        // The format chosen for the driver decides, not the source format, and it is read once, so
        // the bank needs its current texture before it is registered. A 1555 texture counts as
        // opaque.
        int32_t format = DTEX_getFormat(bank ? bank->current : nullptr);
        bool graded = format == TEXTURE_ARGB_8888 || format == TEXTURE_ARGB_4444;
        r.lists[graded ? BATCH_TRANSLUCENT : BATCH_OPAQUE].push_back(bank);
        break;
    }
    }
}

void BatchRegistry::flushSky()
{
    flushBank(registry().sky);
}

void BatchRegistry::flushOpaque()
{
    flushGroup(BATCH_OPAQUE);
}

void BatchRegistry::flushTranslucent()
{
    flushGroup(BATCH_TRANSLUCENT);
}

void BatchRegistry::flushLightMaps()
{
    GLIMRA_TABLE.setstate(GLS_COMBINE, 3);
    flushGroup(BATCH_LIGHTMAPS);
    // Put back at once, or the draws that follow would still use the light-map combine state.
    GLIMRA_TABLE.setstate(GLS_COMBINE, 0);
}

void BatchRegistry::flushKind4()
{
    flushGroup(BATCH_KITS);
}

void BatchRegistry::flushKind6()
{
    flushGroup(BATCH_MISC);
}

void BatchRegistry::clear()
{
    Registry& r = registry();
    // Forgets the pointers but keeps the lists' capacity; the banks themselves are not destroyed.
    for (auto& list : r.lists)
        list.clear();
    r.work = nullptr;
}

int32_t BatchRegistry::count(BatchGroup group)
{
    return group >= 0 && group < BATCH_GROUPS ? (int32_t)registry().lists[group].size() : 0;
}

TextureBank* BatchRegistry::at(BatchGroup group, int32_t index)
{
    // count gives 0 for a group out of range, so this one test covers a bad group as well as a bad
    // index.
    if (index < 0 || index >= count(group))
        return nullptr;
    return registry().lists[group][(size_t)index];
}

TextureBank* BatchRegistry::skyBank()
{
    return registry().sky;
}

TextureBank* BatchRegistry::workBank()
{
    return registry().work;
}
