// Player shadows: flat blob figures laid on the ground under each person
// (one per light, gathered in one buffer and drawn together with the
// shadow texture), and on 3D hardware the far model's body flattened onto
// the ground for people close to the camera.
//
//     BLOBSHADOW_init(miscBank);             // at every world creation
//     BLOBSHADOW_begin();                    // each frame, before the people
//     model->drawBlobShadow(sx, sz, &view, colour);
//     BLOBSHADOW_flush();                    // after them
//
// Game thread only.
#pragma once
#include <cstdint>

#include "7limra/glimradrv.h"   // R3DVertex
#include "scene/pipeline/r3dmath.h"

struct PlayerSlot;
struct TextureBank;

constexpr int32_t BLOB_SHADOWS = 20;
constexpr int32_t BLOB_VERTICES = 26;    // a shadow's vertex records (23 points, 23 unused, two copies)
constexpr int32_t BLOB_POINTS = 23;
constexpr int32_t BLOB_INDICES = 48;     // 16 triangles
constexpr int32_t BLOB_TRIANGLES = 16;

struct BlobShadowBuffer {
    TextureBank* bank;                   // "sbod", "sleg", "sarm"
    R3DVertex vertices[BLOB_SHADOWS * BLOB_VERTICES];
    uint8_t outcodes[BLOB_SHADOWS * BLOB_VERTICES];
    uint16_t indices[BLOB_SHADOWS * BLOB_INDICES];
    int32_t writePos;                    // the next shadow's first vertex
    int32_t triangles;                   // queued, 16 a shadow
};
extern BlobShadowBuffer BLOBSHADOW_buffer;

// Squared horizontal distance from the camera within which people on 3D
// hardware get the silhouette (256 units).
extern float BLOBSHADOW_nearDistance;

void BLOBSHADOW_init(TextureBank* bank);
void BLOBSHADOW_begin();
void BLOBSHADOW_flush();

// A projection factor pushed away from 0 to at least 0.4 either way.
float BLOBSHADOW_pushFactor(float f);
// The colour of a person's shadow for one light whose horizontal offset
// from the person is (dx, dz): several lights fade it with distance, one
// light gives white blobs and a fixed dark silhouette.
uint32_t BLOBSHADOW_colour(int32_t lightCount, float dx, float dz, bool near);

// The shadow step of drawing a person on 3D hardware (the model posed and
// its matrices current): a silhouette or a blob for each light.
void BLOBSHADOW_personStep(PlayerSlot* slot, const R3DTransform* view, int32_t lightCount, const float* lights);
// The software renderer's shadow pass for one person: blobs only.
void BLOBSHADOW_drawPersonShadow(PlayerSlot* slot, const R3DTransform* view, int32_t lightCount,
                                 const float* lights);

// Light records: 8 floats each, the first three the light's position.
constexpr int32_t BLOB_LIGHTFLOATS = 8;
