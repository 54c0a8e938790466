// Primitive batches and the bank registry.  Every texture bank owns two
// batches: during a frame the drawers pour projected triangles that use the
// bank's texture into them, and a flush draws a batch with one texture
// selection and one indexed draw.  The registry remembers every built bank
// under its kind so the world drawing can flush whole groups at fixed
// points of the frame.
//
//     R3DVertex* v = bank->batchA->reserve(n);   // write up to n vertices
//     ... bank->batchA->vertexCount += n;
//     BATCH_fillTriangle(bank, i0, i1, i2, codes);   // unclipped to A, clipped fans to B
//     BatchRegistry::flushOpaque();
//
// Game thread only.
#pragma once
#include <cstdint>

#include "7limra/glimradrv.h"

struct TextureBank;

// The indexed draw a batch makes on the device: a list of transformed and
// lit vertices, not clipped, extents not updated.
constexpr uint32_t BATCH_VERTEXTYPE = 3;   // transformed-and-lit vertices
constexpr uint32_t BATCH_DRAWFLAGS = 12;   // do not clip | do not update extents

constexpr int32_t BATCH_VERTICES = 1500;
constexpr int32_t BATCH_TRIANGLES_A = 2666;       // batch A of a bank with a texture
constexpr int32_t BATCH_TRIANGLES_WORK = 3000;    // batch A of a bank without one
constexpr int32_t BATCH_TRIANGLES_B = 1666;

struct PrimitiveBatch {
    R3DVertex* vertices;       // vertexCapacity screen-space vertices
    TextureBank* bank;         // its current texture is the one drawn with
    uint16_t* indices;         // three a triangle, triangleCapacity triangles
    int32_t vertexCount;
    int32_t indexCount;
    int32_t groupBase;         // vertexCount at the last reserve
    int32_t triangleCount;
    int32_t triangleCapacity;
    int32_t vertexCapacity;

    // A batch with its two arrays from the game arena; null when it is full.
    static PrimitiveBatch* create(TextureBank* bank, int32_t vertexCapacity, int32_t triangleCapacity);
    static void destroy(PrimitiveBatch* batch);

    // Draws the batch (when it holds triangles) and empties it.
    void flush();
    // Room for n more vertices, emptying the batch first when they would
    // not fit; the group base becomes the vertex count.  Null when n is
    // larger than the whole batch.
    R3DVertex* reserve(int32_t n);
    void addVertex(float x, float y, float z, float w, uint32_t colour, uint32_t colour2, float u, float v);
    // Indices relative to the group base.  A full index array is drawn
    // first (the vertices stay); a triangle reaching past the vertices
    // written is dropped.
    void addTriangle(int32_t a, int32_t b, int32_t c);
    // One indexed draw with the texture already selected; nothing emptied.
    static void submit(const R3DVertex* vertices, int32_t vertexCount, const uint16_t* indices, int32_t indexCount);

private:
    void draw();
};

// The filling procedure for one triangle whose vertices were written into
// the bank's batch A after one reserve (i0..i2 relative to its group base),
// with their outcodes: dropped when they share a bit, added to batch A when
// none is set, else clipped into batch B as a fan.
void BATCH_fillTriangle(TextureBank* bank, int32_t i0, int32_t i1, int32_t i2, const uint8_t* codes);

// The Direct3D device slot: the 3D driver writes its device here when the
// match world hands it the slot's address (setstate 0xDAC3).
extern GLIMRA_DEVICE* BATCH_device;

// The registry's groups.
enum BatchGroup {
    BATCH_TRANSLUCENT = 0,   // kinds 0 and 5 with 8888 or 4444 textures
    BATCH_OPAQUE = 1,        // the other banks of kinds 0 and 5
    BATCH_KITS = 2,          // kind 4
    BATCH_LIGHTMAPS = 3,     // kind 2
    BATCH_MISC = 4,          // kind 6: misc models and trophies
    BATCH_GROUPS = 5,
};

struct BatchRegistry {
    static void add(TextureBank* bank, int32_t kind);
    // Batch A then batch B of each bank of a group, in registration order.
    static void flushSky();
    static void flushOpaque();
    static void flushTranslucent();
    static void flushLightMaps();   // with the light-map combine state
    static void flushKind4();
    static void flushKind6();
    // The world is gone: every list starts again, no work bank.
    static void clear();

    static int32_t count(BatchGroup group);
    static TextureBank* at(BatchGroup group, int32_t index);
    static TextureBank* skyBank();
    static TextureBank* workBank();
};
