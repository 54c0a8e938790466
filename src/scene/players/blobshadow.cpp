// Player shadows: the blob buffer and its template, the blob figure from
// the posed skeleton, the per-light choice between blob and silhouette,
// the software renderer's shadow pass and the far model's silhouette.
#include "scene/players/blobshadow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "7limra/inithal.h"
#include "scene/meshes/idxclip.h"
#include "scene/meshes/meshmem.h"
#include "scene/pipeline/r3dview.h"
#include "scene/players/plrdraw.h"
#include "scene/textures/batch.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"
#include "system/settings.h"

// Each queued shadow owns 26 consecutive vertices and 48 indices. BLOBSHADOW_init() writes the
// texture coordinates and indices once; drawBlobShadow() later changes only positions, colours and
// outcodes. writePos grows by 26 and triangles by 16 per shadow and both return to 0 together,
// which keeps shadow k on the indices prepared for it.
BlobShadowBuffer BLOBSHADOW_buffer{};
float BLOBSHADOW_nearDistance = 65536.0f;

namespace {

BlobShadowBuffer& B = BLOBSHADOW_buffer;

// Triangles of one shadow over its 26 vertex records.
constexpr uint16_t TEMPLATE[BLOB_INDICES] = {
    0,  1,  2,  1,  3,  5,  1,  5,  2,  6,  7,  8,  5,  4,  7,  8,  7,  4,  24, 9,  10, 24, 10, 25,
    16, 14, 15, 14, 13, 15, 14, 12, 13, 12, 11, 13, 22, 20, 21, 20, 19, 21, 20, 18, 19, 18, 17, 19,
};

// Where a template vertex takes its texture coordinates from.
enum Spot { TL, TR, BL, BR, ML, MR, BOTTOMMID, RIGHTMID, LEFTMID };
// Vertex 23 has no row and no triangle uses it. Vertices 24 and 25 lie where 3 and 4 do but need
// rows of their own: a record holds one pair of texture coordinates, and the hip corners need
// "sleg" in the leg triangles and "sbod" in the torso.
struct TemplateUV {
    int8_t vertex;
    const char* entry;
    Spot spot;
};
constexpr TemplateUV UVS[] = {
    {0, "sleg", BOTTOMMID}, {1, "sleg", ML},  {2, "sleg", MR},  {3, "sleg", TL},  {4, "sleg", TL},
    {5, "sleg", TR},        {6, "sleg", BOTTOMMID}, {7, "sleg", MR}, {8, "sleg", ML}, {9, "sbod", TL},
    {10, "sbod", TR},       {11, "sarm", BR}, {12, "sarm", BL}, {13, "sarm", RIGHTMID}, {14, "sarm", LEFTMID},
    {15, "sarm", TR},       {16, "sarm", TL}, {17, "sarm", BR}, {18, "sarm", BL}, {19, "sarm", RIGHTMID},
    {20, "sarm", LEFTMID},  {21, "sarm", TR}, {22, "sarm", TL}, {24, "sbod", BL}, {25, "sbod", BR},
};

void state(int id, intptr_t value)
{
    GLIMRA_TABLE.setstate(id, value);
}

void selectShadowTexture()
{
    DTEX_select(B.bank ? B.bank->current : nullptr);
}

// The uv of a spot of an entry, from its four corners (0, 0 without one).
void spotUV(const TextureBank* bank, const char* entry, Spot spot, float* u, float* v)
{
    float c[4][2] = {};
    if (bank) {
        bank->getUVTopLeft(entry, &c[TL][0], &c[TL][1]);
        bank->getUVTopRight(entry, &c[TR][0], &c[TR][1]);
        bank->getUVBottomLeft(entry, &c[BL][0], &c[BL][1]);
        bank->getUVBottomRight(entry, &c[BR][0], &c[BR][1]);
    }
    const float mu = (c[TL][0] + c[TR][0]) / 2;
    switch (spot) {
    case TL: case TR: case BL: case BR: *u = c[spot][0], *v = c[spot][1]; return;
    case ML: case LEFTMID: *u = spot == ML ? c[BL][0] : c[TL][0], *v = (c[BL][1] + c[TL][1]) / 2; return;
    case MR: case RIGHTMID: *u = spot == MR ? c[BR][0] : c[TR][0], *v = (c[BR][1] + c[TR][1]) / 2; return;
    case BOTTOMMID: *u = mu, *v = c[BL][1]; return;
    }
}

void drawBuffer()
{
    if (B.triangles > 0)
        drawIndexedClipped(B.vertices, B.writePos, B.indices, 3 * B.triangles, B.outcodes);
    B.writePos = 0;
    B.triangles = 0;
}

// Ground point of a world position along the light.
void ground(const float* p, float sx, float sz, float* out, float drop = 0)
{
    // The point slides along the ground by its height times the slope: at height 100 with sx 0.5
    // it moves 50 in x. drop lowers the height first, so a joint at height 10 with drop 10 lands
    // straight below itself.
    const float y = p[1] - drop;
    out[0] = p[0] + y * sx;
    out[1] = 0;
    out[2] = p[2] + y * sz;
}

void jointGround(const PlayerModel* m, int bone, float sx, float sz, float* out, float drop = 0)
{
    const R3DTransform w = PC_boneWorld(m->bones[bone]);
    ground(w.t, sx, sz, out, drop);
}

// a + k b on the ground plane.
void plus(const float* a, float k, const float* b, float* out)
{
    out[0] = a[0] + k * b[0];
    out[1] = 0;
    out[2] = a[2] + k * b[2];
}

float length2(float x, float z)
{
    return std::sqrt(x * x + z * z);
}

// Offsets of a light from a person; false for a light at or below the
// person, which would throw the shadow up or to infinity.
bool lightOffset(const PlayerSlot* slot, const float* light, float* d)
{
    for (int k = 0; k < 3; ++k)
        d[k] = slot->root.t[k] - light[k];
    // The strict test also refuses a light at exactly the person's height, so callers can divide
    // by d[1] without meeting zero.
    return d[1] < 0;
}

float capped(float f)
{
    return std::min(f, 1.5f);
}

float fade(float dx, float dz)
{
    const float r2 = dx * dx + dz * dz;
    // Falls with the fourth power of the distance: 1 under the light, about 0.94 at 2817 units, 0
    // near 5634. Beyond that it turns negative, which is why the callers clamp it.
    return 1.0f - r2 * r2 * 9.924968e-16f;
}

} // namespace

void BLOBSHADOW_init(TextureBank* bank)
{
    B.bank = bank;
    // Runs six vertices past the first shadow; the copies below overwrite those. Shadow 0 must
    // have its colours and texture coordinates before it is copied.
    for (int i = 0; i < 32; ++i) {
        B.vertices[i].colour = 0xFFFFFFFFu;
        B.vertices[i].colour2 = 0;
    }
    for (const TemplateUV& t : UVS)
        spotUV(bank, t.entry, t.spot, &B.vertices[t.vertex].u, &B.vertices[t.vertex].v);
    memcpy(B.indices, TEMPLATE, sizeof TEMPLATE);
    for (int k = 1; k < BLOB_SHADOWS; ++k) {
        memcpy(&B.vertices[k * BLOB_VERTICES], B.vertices, BLOB_VERTICES * sizeof(R3DVertex));
        memcpy(&B.outcodes[k * BLOB_VERTICES], B.outcodes, BLOB_VERTICES);
        for (int i = 0; i < BLOB_INDICES; ++i)
            B.indices[k * BLOB_INDICES + i] = (uint16_t)(TEMPLATE[i] + BLOB_VERTICES * k);
    }
    B.writePos = 0;
    B.triangles = 0;
}

void BLOBSHADOW_begin()
{
    state(2, 0);
    selectShadowTexture();
    B.writePos = 0;
    B.triangles = 0;
}

void BLOBSHADOW_flush()
{
    // Drawing since BLOBSHADOW_begin() may have changed state 2 or the selected texture, and a
    // full buffer does set state 2 to 1, so both are set again before the queued blobs go out.
    if (B.triangles > 0 && !gamesettings.software) {
        state(2, 0);
        selectShadowTexture();
    }
    drawBuffer();
    state(2, 1);
}

float BLOBSHADOW_pushFactor(float f)
{
    // The result is never 0, which drawBlobShadow() needs because it divides sx by sz. Zero counts
    // as positive and becomes 0.4, -0.1 becomes -0.4, and 0.7 passes unchanged.
    if (f >= 0 && f < 0.4f)
        return 0.4f;
    if (f < 0 && f > -0.4f)
        return -0.4f;
    return f;
}

void PlayerModel::drawBlobShadow(float sx, float sz, const R3DTransform* view, uint32_t colour) const
{
    for (int b : {BONE_LFOOT, BONE_RFOOT, BONE_LLOWLEG, BONE_LTHIGH, BONE_RLOWLEG, BONE_RTHIGH, BONE_LUPPERARM,
                  BONE_RUPPERARM, BONE_LHAND, BONE_LLOWARM, BONE_RHAND, BONE_RLOWARM})
        if (!bones[b])
            return;
    if (B.writePos + BLOB_VERTICES > BLOB_SHADOWS * BLOB_VERTICES)
        drawBuffer();   // only when a flush was skipped; never overrun
    sx = BLOBSHADOW_pushFactor(sx);
    sz = BLOBSHADOW_pushFactor(sz);
    // u is the ground direction across the shadow: (sx, sz) dot (1, -sx / sz) is 0. It is not
    // normalised; with sx = sz = 0.4 it is (1, 0, -1), so an offset of 3 spans about 4.2 units.
    const float t = sx / sz;
    const float u[3] = {1, 0, -t};
    float LF[3], RF[3], LL[3], LT[3], RL[3], RT[3], LU[3], RU[3], LH[3], LA[3], RH[3], RA[3];
    jointGround(this, BONE_LFOOT, sx, sz, LF, 10.0f);
    jointGround(this, BONE_RFOOT, sx, sz, RF);
    jointGround(this, BONE_LLOWLEG, sx, sz, LL);
    jointGround(this, BONE_LTHIGH, sx, sz, LT);
    jointGround(this, BONE_RLOWLEG, sx, sz, RL);
    jointGround(this, BONE_RTHIGH, sx, sz, RT);
    jointGround(this, BONE_LUPPERARM, sx, sz, LU);
    jointGround(this, BONE_RUPPERARM, sx, sz, RU);
    jointGround(this, BONE_LHAND, sx, sz, LH);
    jointGround(this, BONE_LLOWARM, sx, sz, LA);
    jointGround(this, BONE_RHAND, sx, sz, RH);
    jointGround(this, BONE_RLOWARM, sx, sz, RA);
    // The hip corners are always the pair farther apart.
    const float hx = LT[0] - RT[0], hz = LT[2] - RT[2];
    // Picks the sign that widens the hips. With u = (1, 0, 0) and the left hip at -10 from the
    // right one, +12 would leave them 2 apart while -12 gives 22, so sg is -1. Legs and shoulders
    // use the same sign, otherwise the figure would cross over between them.
    const float sg = length2(hx - 12 * u[0], hz - 12 * u[2]) > length2(hx + 12 * u[0], hz + 12 * u[2]) ? -1.0f : 1.0f;
    float p[BLOB_POINTS][3];
    memcpy(p[0], LF, sizeof LF);
    plus(LL, 3 * sg, u, p[1]);
    plus(LL, -3 * sg, u, p[2]);
    plus(LT, 6 * sg, u, p[3]);
    plus(RT, -6 * sg, u, p[4]);
    for (int k = 0; k < 3; ++k)
        p[5][k] = (p[3][k] + p[4][k]) / 2;
    memcpy(p[6], RF, sizeof RF);
    plus(RL, 3 * sg, u, p[7]);
    plus(RL, -3 * sg, u, p[8]);
    plus(LU, 3 * sg, u, p[15]);
    plus(RU, -8 * sg, u, p[21]);
    float d[3];
    for (int k = 0; k < 3; ++k)
        d[k] = p[15][k] - p[3][k];
    // d runs from hip to shoulder. With the hip at 0 and the shoulder at 100, point 9 lands at 140
    // and ends the torso beyond the shoulder, while point 16 lands at 60 and gives the arm an
    // upper edge from 60 to 100.
    plus(p[15], 0.4f, d, p[9]);
    plus(p[15], -0.4f, d, p[16]);
    for (int k = 0; k < 3; ++k)
        d[k] = p[21][k] - p[4][k];
    plus(p[21], 0.4f, d, p[10]);
    plus(p[21], -0.4f, d, p[22]);
    plus(LH, 4, u, p[11]);
    plus(LH, -4, u, p[12]);
    plus(LA, 4, u, p[13]);
    plus(LA, -4, u, p[14]);
    plus(RH, 4, u, p[17]);
    plus(RH, -4, u, p[18]);
    plus(RA, 4, u, p[19]);
    plus(RA, -4, u, p[20]);
    R3DVertex* v = &B.vertices[B.writePos];
    uint8_t* codes = &B.outcodes[B.writePos];
    R3D_setCamera(view->m, view->t);
    R3D_setOutputStride(32);
    R3D_projectCoded(BLOB_POINTS, &p[0][0], v, codes);
    for (int i = 0; i < BLOB_VERTICES; ++i)
        v[i].colour = colour;
    // The torso's lower corners repeat hip corners 3 and 4. Taking 0.0001 off z here and on 9 and
    // 10 puts all four torso corners slightly nearer than the limbs they overlap, since z is 1 - w
    // and shrinks towards the camera.
    for (int c : {24, 25}) {
        const R3DVertex& from = v[c == 24 ? 3 : 4];
        v[c].x = from.x, v[c].y = from.y, v[c].z = from.z - 0.0001f, v[c].w = from.w;
        codes[c] = codes[c == 24 ? 3 : 4];
    }
    v[9].z -= 0.0001f;
    v[10].z -= 0.0001f;
    B.writePos += BLOB_VERTICES;
    B.triangles += BLOB_TRIANGLES;
    // The twentieth shadow (320 triangles) draws the buffer at once, so a frame can hold more than
    // 20. State 2 and the texture are set around this draw on hardware only.
    if (B.triangles >= BLOB_SHADOWS * BLOB_TRIANGLES) {
        const bool hardware = !gamesettings.software;
        if (hardware) {
            state(2, 0);
            selectShadowTexture();
        }
        drawBuffer();
        if (hardware)
            state(2, 1);
    }
}

uint32_t BLOBSHADOW_colour(int32_t lightCount, float dx, float dz, bool near)
{
    if (lightCount == 1)
        return near ? 0x5F07180Eu : 0xFFFFFFFFu;
    float f = fade(dx, dz);
    if (near)
        f *= 0.4f;
    // With several lights, a person right under one gets alpha 0.4 * 255 = 102 when near the
    // camera and 255 otherwise. The lower clamp leaves alpha 12 however far away the light is.
    f = std::clamp(f, 0.05f, 1.0f);
    const uint32_t alpha = (uint32_t)(f * 255);
    return alpha << 24 | 0x000C00u;
}

void BLOBSHADOW_personStep(PlayerSlot* slot, const R3DTransform* view, int32_t lightCount, const float* lights)
{
    SkinnedPlayerModel* m = slot->nearModel;
    if (!m || !lights)
        return;
    const float* eye = PLRDRAW_state.cameraPosition;
    const float ex = eye[0] - slot->root.t[0], ez = eye[2] - slot->root.t[2];
    const bool near = ex * ex + ez * ez < BLOBSHADOW_nearDistance;
    for (int32_t i = 0; i < lightCount; ++i) {
        float d[3];
        if (!lightOffset(slot, lights + BLOB_LIGHTFLOATS * i, d))
            continue;
        const uint32_t colour = BLOBSHADOW_colour(lightCount, d[0], d[2], near);
        if (near && slot->farModel && slot->farModel->body) {
            FarPlayerModel* far = slot->farModel;
            far->setPoseFromActor(slot->team, slot->index);
            R3DTransform shadow, root;
            R3D_shadowMatrix(d, &shadow);
            // The person's own placement comes first and the flattening second, so the shadow
            // matrix works on world positions. updateMatrices() has to run before
            // drawSilhouette(), which skins the body.
            R3D_concat(&slot->root, &shadow, &root);
            far->updateMatrices(view, &root);
            far->drawSilhouette(colour);
        } else if (!near) {
            // d[1] is negative, so the minus makes the slope point away from the light: d = (300,
            // -600, 0) yields 0.5. With d = (1200, -600, 0) it would be 2 and is held at 1.5,
            // which limits the shadow's length.
            m->drawBlobShadow(capped(-d[0] / d[1]), capped(-d[2] / d[1]), view, colour);
        }
    }
}

void BLOBSHADOW_drawPersonShadow(PlayerSlot* slot, const R3DTransform* view, int32_t lightCount,
                                 const float* lights)
{
    SkinnedPlayerModel* m = slot->nearModel;
    if (!m || !lights || !m->bones[BONE_LOWERTORSO])
        return;
    // Unlike BLOBSHADOW_personStep(), this pass poses the model itself; otherwise drawBlobShadow()
    // would project the joints of an earlier pose.
    m->setPoseFromActor(slot->team, slot->index);
    m->updateWorldMatrices(&slot->root);
    for (int32_t i = 0; i < lightCount; ++i) {
        float d[3];
        if (!lightOffset(slot, lights + BLOB_LIGHTFLOATS * i, d))
            continue;
        const float f = std::clamp(fade(d[0], d[2]), 0.05f, 1.0f);
        const uint32_t colour = (uint32_t)(f * 0.7f * 255) << 24;
        m->drawBlobShadow(capped(-d[0] / d[1]), capped(-d[2] / d[1]), view, colour);
    }
}

// ---- the far model's silhouette ----

void FarPlayerModel::buildSilhouette()
{
    if (!body)
        return;
    body->clearFaces();
    releaseLists();
    kitPart = new (ARENA_NEW) TriangleList;
    if (!kitPart)
        return;
    kitPart->clear();
    body->emitFacesToList(kitPart, 0);
    kitPart->finish();
}

void FarPlayerModel::drawSilhouette(uint32_t colour)
{
    TextureBank* work = BatchRegistry::workBank();
    if (!body || !kitPart || !work || !work->batchA)
        return;
    body->skinWithOutcodes();
    const TriangleList& list = *kitPart;
    const int32_t n = list.vertexCount;
    if (n <= 0 || list.triangleCount <= 0 || !list.keys || !list.indices)
        return;
    PrimitiveBatch* a = work->batchA;
    if (a->vertexCount + n > a->vertexCapacity || a->triangleCount + list.triangleCount > a->triangleCapacity)
        a->flush();
    R3DVertex* out = a->reserve(n);
    if (!out)
        return;
    for (int32_t i = 0; i < n; ++i) {
        const float* p = body->vertices + 4 * (size_t)list.keys[i];
        out[i] = R3DVertex{p[0], p[1], p[2], p[3], colour, 0, 0, 0};
    }
    a->vertexCount += n;
    const uint32_t* idx = list.indices;
    for (int32_t t = 0; t < list.triangleCount; ++t, idx += 3) {
        const uint8_t codes[3] = {body->outcodes[list.keys[idx[0]]], body->outcodes[list.keys[idx[1]]],
                                  body->outcodes[list.keys[idx[2]]]};
        // A bit common to all three codes puts the triangle wholly beyond one bound: 4, 4 and 20
        // share 4 and are skipped. Codes 4, 16 and 0 share none but are not all zero, so that
        // triangle goes to BATCH_fillTriangle() with its codes.
        if (codes[0] & codes[1] & codes[2])
            continue;
        if (!(codes[0] | codes[1] | codes[2]))
            a->addTriangle((int32_t)idx[0], (int32_t)idx[1], (int32_t)idx[2]);
        else
            BATCH_fillTriangle(work, (int32_t)idx[0], (int32_t)idx[1], (int32_t)idx[2], codes);
    }
}
