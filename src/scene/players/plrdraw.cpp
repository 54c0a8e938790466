// Drawing a person and the hardware model class: detail choice, posing,
// lighting vectors, sphere tests and depth order, kit binding into part
// lists, the part-list draws, the referee's card and the held trophy.
#include "scene/players/plrdraw.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "match/mochan.h"
#include "match/ref.h"
#include "match/team.h"
#include "scene/cutscenes/scene.h"
#include "scene/meshes/meshmem.h"
#include "scene/meshes/object3d.h"
#include "scene/pipeline/r3dclip.h"
#include "scene/pipeline/r3dview.h"
#include "scene/textures/batch.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"
#include "system/session.h"
#include "system/settings.h"

// Turns a person into triangles in the batches of their kit's texture banks. PLRDRAW_chooseDetail
// runs first and fills the slot's placement, distance and model; PLRDRAW_drawPerson then poses
// that model, sets up the lighting, draws a card or trophy and takes the plain or the clipped path
// by the sphere tests. The models draw from triangle lists that bindKitTextures must have built
// earlier, and a mesh is skinned before its list is read. A model holds one pose and one kit
// pointer at a time, and the lighting vectors and number bias are global, so one person has to be
// finished before the next begins.
PlayerDrawState PLRDRAW_state = {{0, 0, 0}, 0xFFFFCC00u, 0, nullptr};
// Optional hook: PLRDRAW_drawPerson skips it while null, and calls it only outside software mode,
// once the bone matrices are current.
void (*PLRDRAW_shadowStep)(PlayerSlot*, const R3DTransform*, int32_t, const float*) = nullptr;

// Offsets added to the face list's own u and v, eight cells to a row: face 9 is row 1, column 1,
// so (0.125, 0.25).
const float PLRDRAW_faceCells[22][2] = {
    {0, 0},        {0.125f, 0},     {0.25f, 0},     {0.375f, 0},     {0.5f, 0},      {0.625f, 0},
    {0.75f, 0},    {0.875f, 0},     {0, 0.25f},     {0.125f, 0.25f}, {0.25f, 0.25f}, {0.375f, 0.25f},
    {0.5f, 0.25f}, {0.625f, 0.25f}, {0.75f, 0.25f}, {0.875f, 0.25f}, {0, 0.5f},      {0.125f, 0.5f},
    {0.25f, 0.5f}, {0.375f, 0.5f},  {0.5f, 0.5f},   {0.625f, 0.5f},
};

// Offsets into the same bank as the faces, starting where the face cells stop. Slots 0 to 3 fill a
// two by two block at the right, then come two rows of eight: slot 13 is the second cell of the
// last row, (0.125, 0.875).
const float PLRDRAW_numberCells[20][2] = {
    {0.75f, 0.5f},    {0.875f, 0.5f},   {0.75f, 0.625f},  {0.875f, 0.625f}, {0, 0.75f},       {0.125f, 0.75f},
    {0.25f, 0.75f},   {0.375f, 0.75f},  {0.5f, 0.75f},    {0.625f, 0.75f},  {0.75f, 0.75f},   {0.875f, 0.75f},
    {0, 0.875f},      {0.125f, 0.875f}, {0.25f, 0.875f},  {0.375f, 0.875f}, {0.5f, 0.875f},   {0.625f, 0.875f},
    {0.75f, 0.875f},  {0.875f, 0.875f},
};

namespace {

// The bones whose spheres are tested, with the extra radius of each.
struct SphereBone {
    int32_t bone;
    float extra;
};
constexpr SphereBone SPHERES[10] = {
    {BONE_LFOOT, 0},   {BONE_RFOOT, 0},    {BONE_RLOWLEG, 0}, {BONE_LLOWLEG, 0},    {BONE_RLOWARM, 4.0f},
    {BONE_LLOWARM, 4.0f}, {BONE_LHAND, 0}, {BONE_RHAND, 0},   {BONE_HEAD, 0}, {BONE_LOWERTORSO, 0},
};

// The sphere sits at the bone's own origin, carried by its camera matrix, so updateMatrices must
// have run for this pose.
int sphereTest(const PlayerBone* bone, float extra)
{
    const R3DTransform cam = PC_boneCamera(bone);
    const float pivot[3] = {0, 0, 0};
    return R3D_classifySphere(pivot, bone->boxDiagonal + extra, &cam);
}

// The bit pattern of a bone's camera depth, as a signed integer.
int32_t depthBits(const PlayerBone* bone)
{
    // For depths of zero or more the integers sort as the floats do: 1.0 is 0x3F800000 and 2.0 is
    // 0x40000000. A negative depth gives a negative integer and so sorts below any positive one,
    // but two negative depths compare in reverse.
    return std::bit_cast<int32_t>(bone->boneMatrix[11]);
}

void normalise3(float* v)
{
    float out[3];
    R3D_normalize(v, out);
    memcpy(v, out, sizeof out);
}

} // namespace

// ---- part lists ----

void PLRDRAW_drawPart(const TriangleList& list, const float* vertices, const uint32_t* colours,
                      const uint8_t* outcodes, TextureBank* bank, float du, float dv, float bias)
{
    const int32_t n = list.vertexCount;
    // An empty or unbuilt list draws nothing, so callers need not test whether a part has faces.
    if (n <= 0 || list.triangleCount <= 0 || !list.uv || !list.keys || !list.indices || !vertices)
        return;
    if (!bank || !bank->batchA || !bank->batchB)
        return;
    PrimitiveBatch* a = bank->batchA;
    R3DVertex* out = a->reserve(n);
    if (!out)
        return;
    for (int32_t i = 0; i < n; ++i) {
        // A list vertex is its own u, v plus a key naming the mesh vertex, so several list
        // vertices can share one skinned position and colour.
        const uint32_t key = list.keys[i];
        const float* p = vertices + 4 * (size_t)key;
        uint32_t c = 0xFFFFFFFFu, c2 = 0;
        if (colours) {
            // The top byte of a lit colour is not alpha but a grey level for the second colour:
            // 0x40FF8020 becomes colour 0xFFFF8020 and second colour 0x00404040.
            const uint32_t lit = colours[key], h = lit >> 24;
            c = lit | 0xFF000000u;
            c2 = h << 16 | h << 8 | h;
        }
        out[i] = R3DVertex{p[0], p[1], p[2] + bias, p[3], c, c2, list.uv[2 * i] + du, list.uv[2 * i + 1] + dv};
    }
    // The triangles below use indices counted from the start of this list, 0 to n - 1, not mesh
    // vertex numbers.
    a->vertexCount += n;
    const uint32_t* idx = list.indices;
    for (int32_t t = 0; t < list.triangleCount; ++t, idx += 3) {
        if (!outcodes) {
            a->addTriangle((int32_t)idx[0], (int32_t)idx[1], (int32_t)idx[2]);
            continue;
        }
        // Outcodes are stored per mesh vertex, so a list index has to go through keys first.
        const uint8_t codes[3] = {outcodes[list.keys[idx[0]]], outcodes[list.keys[idx[1]]],
                                  outcodes[list.keys[idx[2]]]};
        // A bit common to all three corners puts the triangle wholly outside one plane, and it is
        // dropped. Codes 1, 3, 1 share bit 1 and go; codes 1, 1, 0 share none but are not all
        // zero, so that triangle goes to BATCH_fillTriangle with its codes.
        if (codes[0] & codes[1] & codes[2])
            continue;
        if (!(codes[0] | codes[1] | codes[2]))
            a->addTriangle((int32_t)idx[0], (int32_t)idx[1], (int32_t)idx[2]);
        else
            BATCH_fillTriangle(bank, (int32_t)idx[0], (int32_t)idx[1], (int32_t)idx[2], codes);
    }
}

// ---- SkinnedPlayerModel ----

SkinnedPlayerModel::SkinnedPlayerModel()
{
    lineColour = 0xFFFFFFFFu;
}

SkinnedPlayerModel::~SkinnedPlayerModel()
{
    releaseLists();
}

// Runs from the destructor and again at every kit binding, so the deleted lists are set to null
// and a repeated call finds nothing to delete. The face and number lists are members and are only
// reset.
void SkinnedPlayerModel::releaseLists()
{
    for (TriangleList** l : {&kitPart, &legsPart, &handsPart})
        if (*l) {
            (*l)->reset();
            ARENA_delete(*l);
            *l = nullptr;
        }
    for (TriangleList& l : facePart)
        l.reset();
    numberPart.reset();
}

void SkinnedPlayerModel::drawSkeleton()
{
    testBones();
}

void SkinnedPlayerModel::testBones()
{
    R3D_setOutputStride(32);
    for (int32_t b = 0; b < BONE_POSED; ++b)
        if (bones[b])
            (void)sphereTest(bones[b], 0);
}

// With head nodes present, a variant outside 0 to 3 or without a node gives null, which drawFace
// takes as no face.
PlayerModelNode* SkinnedPlayerModel::headNode(int32_t head) const
{
    if (headCount == 0)
        return body;
    return head >= 0 && head < 4 ? heads[head] : nullptr;
}

namespace {

// A list made empty and filled with one group of a node's faces.
void fillList(TriangleList* list, const PlayerModelNode* node, uint32_t group)
{
    list->reset();
    if (node)
        node->emitFacesToList(list, group);
    list->finish();
}

// Null when the allocation fails; the binding and drawBody both test for it, so only that part
// goes undrawn.
TriangleList* newList()
{
    TriangleList* l = new (ARENA_NEW) TriangleList;
    if (l)
        l->clear();
    return l;
}

} // namespace

// Faces get their group numbers through mapPart first, because fillList collects by group: 1 kit,
// 2 legs, 3 face or number, 4 arms and hands. Filling a list before mapping would miss its faces.
void SkinnedPlayerModel::bindKitTextures(const TextureBank* kitBank, const TextureBank* skinBank,
                                         const TextureBank* commonBank)
{
    if (!body)
        return;
    struct Row {
        const char* entry;
        const char* faces;
        int bank;   // 0 kit, 1 skin
        uint32_t group;
    };
    // Both shirt halves, shtl and shtr, take the one shrt entry. Legs and arms are both mapped
    // from the skin bank but keep separate groups, since drawBody draws them from different kit
    // words.
    static const Row rows[] = {
        {"boot", "boot", 0, 1}, {"slev", "slev", 0, 1}, {"shrt", "shtl", 0, 1}, {"shrt", "shtr", 0, 1},
        {"srtf", "srtf", 0, 1}, {"srtb", "srtb", 0, 1}, {"legs", "legs", 1, 2}, {"sock", "sock", 0, 1},
        {"arms", "arms", 1, 4}, {"hand", "hand", 1, 4},
    };
    for (const Row& r : rows)
        body->mapPart(r.entry, r.faces, r.bank ? skinBank : kitBank, r.group);
    if (headCount)
        for (PlayerModelNode* h : heads) {
            if (h)
                h->mapPart("face", "face", commonBank, 3);
        }
    else
        body->mapPart("face", "face", commonBank, 3);
    releaseLists();
    kitPart = newList();
    legsPart = newList();
    handsPart = newList();
    if (kitPart)
        fillList(kitPart, body, 1);
    if (legsPart)
        fillList(legsPart, body, 2);
    if (handsPart)
        fillList(handsPart, body, 4);
    // Each face list sits at its head variant's index, or at 0 when Body carries the face;
    // drawFace picks lists by the same rule.
    if (headCount) {
        for (int i = 0; i < 4; ++i)
            if (heads[i])
                fillList(&facePart[i], heads[i], 3);
    } else {
        fillList(&facePart[0], body, 3);
    }
    if (number) {
        number->mapPart("NUMB", "NUMB", commonBank, 3);
        fillList(&numberPart, number, 3);
    }
}

// Reads the vertices and outcodes as they stand, so the matching skin call on Body must come
// first.
void SkinnedPlayerModel::drawBody(bool clipped)
{
    if (!kit || !body)
        return;
    const uint32_t* colours = PC_lightingOn() ? body->colours : nullptr;
    const uint8_t* codes = clipped ? body->outcodes : nullptr;
    if (kitPart)
        PLRDRAW_drawPart(*kitPart, body->vertices, colours, codes, kit[KIT_KIT], 0, 0, 0);
    if (legsPart)
        PLRDRAW_drawPart(*legsPart, body->vertices, colours, codes, kit[KIT_SKIN], 0, 0, 0);
    if (handsPart)
        PLRDRAW_drawPart(*handsPart, body->vertices, colours, codes, kit[KIT_HANDS], 0, 0, 0);
}

void SkinnedPlayerModel::drawFace(int32_t head, int32_t face, bool clipped, bool lit)
{
    PlayerModelNode* node = headNode(head);
    if (!node || !kit)
        return;   // a variant without its head node draws no face
    // A node other than Body can only come from headNode for a head of 0 to 3, so the index stays
    // inside facePart.
    const TriangleList& list = node == body ? facePart[0] : facePart[head];
    // Body was already skinned by draw or drawClipped; a separate head node has its own vertices
    // and must be skinned here, with outcodes when they will be read.
    if (node != body) {
        if (clipped)
            node->skinWithOutcodes();
        else
            node->skin();
    }
    // A face number outside 0 to 21 falls back to the first cell, whereas drawNumber draws nothing
    // for a slot outside 0 to 19.
    const float* cell = PLRDRAW_faceCells[face >= 0 && face < 22 ? face : 0];
    PLRDRAW_drawPart(list, node->vertices, lit ? node->colours : nullptr, clipped ? node->outcodes : nullptr,
                     kit[KIT_COMMON], cell[0], cell[1], 0);
}

void SkinnedPlayerModel::drawNumber(int32_t numberSlot, bool clipped, bool bias)
{
    if (numberSlot < 0 || numberSlot >= 20 || !number || !kit)
        return;
    if (clipped)
        number->skinWithOutcodes();
    else
        number->skin();
    // No colours are passed, so the number is drawn plain white times its texture, even with
    // lighting on.
    const float* cell = PLRDRAW_numberCells[numberSlot];
    PLRDRAW_drawPart(numberPart, number->vertices, nullptr, clipped ? number->outcodes : nullptr, kit[KIT_COMMON],
                     cell[0], cell[1], bias ? PLRDRAW_state.numberBias : 0);
}

void SkinnedPlayerModel::draw(int32_t head, int32_t numberSlot, int32_t face, uint32_t)
{
    if (!body)
        return;
    body->skin();
    drawBody(false);
    drawFace(head, face, false, PC_lightingOn());
    drawNumber(numberSlot, false, true);
}

void SkinnedPlayerModel::drawClipped(int32_t head, int32_t numberSlot, int32_t face, uint32_t)
{
    if (!body)
        return;
    body->skinWithOutcodes();
    drawBody(true);
    drawFace(head, face, true, PC_lightingOn());
    drawNumber(numberSlot, true, true);
}

// ---- one person ----

int32_t PLRDRAW_chooseDetail(PlayerSlot* slot, const R3DTransform* view, SkinnedPlayerModel* const* models,
                             const float* position)
{
    const float x = position[0], y = position[1], z = position[2];
    // Nine points stand for the person: four around the position at 64 units, at heights 0 and
    // 112, and one at mid-height. The heights are fixed; y only enters the root below.
    const float pts[9][3] = {
        {x - 64, 0, z},   {x, 0, z - 64},   {x + 64, 0, z},   {x, 0, z + 64}, {x - 64, 112, z},
        {x, 112, z - 64}, {x + 64, 112, z}, {x, 112, z + 64}, {x, 56, z + 64},
    };
    slot->visibility = R3D_classifyPoints(9, &pts[0][0], view);
    // On this early return the root, distance and model keep their earlier values, so a caller
    // must test bit 1 before drawing the slot.
    if (!(slot->visibility & 1))
        return slot->visibility;
    R3D_identity(&slot->root);
    slot->root.t[0] = x;
    slot->root.t[1] = y;
    slot->root.t[2] = z;
    R3D_concat(&slot->root, view, &slot->cameraRoot);
    // The camera depth is scaled by the view's factor, so the detail limits follow the view
    // settings as well as the distance.
    const float d = R3D_viewState.viewHeightPerDepth * slot->cameraRoot.t[2];
    slot->viewDistance = d;
    const bool keeper = slot->numberSlot == PLRDRAW_KEEPERSLOT;
    const float* lod = gamesettings.loddist;
    // The limits are tested in ascending order and are exclusive. With limits 100, 200 and 400, a
    // distance of 150 gives models[2], or models[4] for the keeper, and exactly 400 gives
    // models[0]. The keeper has separate models only in the two nearest ranges.
    if (d < lod[0])
        slot->nearModel = models[keeper ? 5 : 3];
    else if (d < lod[1])
        slot->nearModel = models[keeper ? 4 : 2];
    else if (d < lod[2])
        slot->nearModel = models[1];
    else
        slot->nearModel = models[0];
    return slot->visibility;
}

// Needs current matrices and all the tested bones, which are read without a null test. The sphere
// results and the depth order bits share one word; PLRDRAW_CLIP in it selects the clipped draw.
uint32_t PLRDRAW_depthFlags(const PlayerModel* m)
{
    uint32_t flags = 0;
    for (const SphereBone& s : SPHERES)
        flags |= (uint32_t)sphereTest(m->bones[s.bone], s.extra);
    const int32_t torso = depthBits(m->bones[BONE_LOWERTORSO]);
    const int32_t head = depthBits(m->bones[BONE_HEAD]);
    const int32_t right = depthBits(m->bones[BONE_RHAND]);
    const int32_t left = depthBits(m->bones[BONE_LHAND]);
    // A greater depth is farther away, so this marks the head as behind the torso. The comparisons
    // are strict, and equal depths set no bit.
    if (head > torso)
        flags |= PLRDRAW_HEADBACK;
    if (right > torso)
        flags |= PLRDRAW_RIGHTBACK;
    if (left > torso)
        flags |= PLRDRAW_LEFTBACK;
    if (right < left)
        flags |= PLRDRAW_RIGHTNEAR;
    return flags;
}

void PLRDRAW_drawPerson(PlayerSlot* slot, const R3DTransform* view, int32_t lightCount, const float* lights)
{
    SkinnedPlayerModel* m = slot->nearModel;
    if (!m || !m->body || !m->bones[BONE_LOWERTORSO])
        return;
    // Pose before matrices, and both before everything below: the shadow hook, card, trophy and
    // sphere tests all follow the bones.
    m->setPoseFromActor(slot->team, slot->index);
    m->updateMatrices(view, &slot->root);
    if (!gamesettings.software) {
        if (PLRDRAW_shadowStep)
            PLRDRAW_shadowStep(slot, view, lightCount, lights);
        const float x = slot->root.t[0], y = slot->root.t[1], z = slot->root.t[2];
        float* L = SKIN_lighting.light;
        // With exactly one light the vector already in SKIN_lighting is kept. Otherwise it is
        // derived from the position: x = 4000, z = 0 gives (1, 1, 0), normalised to about (0.707,
        // 0.707, 0).
        if (lightCount != 1) {
            L[0] = x * 0.00025f;
            L[1] = 1.0f;
            L[2] = z * 0.00035f;
            normalise3(L);
        }
        // Direction to the camera from a point 56 units above the root, the mid-height used in the
        // visibility test.
        float e[3] = {PLRDRAW_state.cameraPosition[0] - x, PLRDRAW_state.cameraPosition[1] - (y + 56.0f),
                      PLRDRAW_state.cameraPosition[2] - z};
        normalise3(e);
        // A plain average that is not normalised again, so it gets shorter as the light and eye
        // directions part.
        for (int k = 0; k < 3; ++k)
            SKIN_lighting.halfVector[k] = (L[k] + e[k]) * 0.5f;
        // Added to the number's depth in PLRDRAW_drawPart to pull it in front of the shirt; at
        // distance 200 it is about -0.005, and it shrinks with distance.
        PLRDRAW_state.numberBias = -R3D_fastRecip(slot->viewDistance);
    }
    if (slot->team == 2)
        PLRDRAW_drawRefereeCard(slot, view);
    PLRDRAW_placeHeldObject(slot, view);
    m->kit = slot->banks;
    const uint32_t flags = PLRDRAW_depthFlags(m);
    if (flags & PLRDRAW_CLIP)
        m->drawClipped(slot->head, slot->numberSlot, slot->face, flags);
    else
        m->draw(slot->head, slot->numberSlot, slot->face, flags);
}

// ---- the referee's card and the held trophy ----

int32_t PLRDRAW_cardHand(uint32_t frameFlags)
{
    // The right hand wins when both bits are set; -1 means no card is shown.
    if (frameFlags & 0x100)
        return BONE_RHAND;
    if (frameFlags & 0x20)
        return BONE_LHAND;
    return -1;
}

void PLRDRAW_drawCard(const PlayerModel* model, int32_t hand, const R3DTransform* view, uint32_t colour)
{
    if (hand < 0 || hand >= BONE_POSED || !model->bones[hand])
        return;
    const R3DTransform world = PC_boneWorld(model->bones[hand]);
    // An 8 by 6 rectangle in the hand's own space, so the card turns with the hand.
    static const float corners[4][3] = {{4, 2, 0}, {4, 8, 0}, {12, 8, 0}, {12, 2, 0}};
    float pts[4][3];
    for (int i = 0; i < 4; ++i)
        R3D_transformPoint(corners[i], &world, pts[i]);
    R3D_setCamera(view->m, view->t);
    R3D_setOutputStride(32);
    R3DVertex v[4]{};
    R3D_project(4, &pts[0][0], v);
    for (R3DVertex& p : v) {
        p.colour = colour;
        p.colour2 = 0;
    }
    DTEX_select(nullptr);
    R3D_drawQuad(&v[0], &v[1], &v[2], &v[3]);
    // The same quad with its corners reversed, so one of the two faces the viewer whichever way
    // the hand turns.
    R3D_drawQuad(&v[3], &v[2], &v[1], &v[0]);
}

void PLRDRAW_drawRefereeCard(PlayerSlot* slot, const R3DTransform* view)
{
    if (slot->team != 2 || !SCENE_playing() || sessionstate.framestate != FRAME_PLAY)
        return;
    const int32_t hand = PLRDRAW_cardHand(MO_prepareframes(situationstate.refMotion.channel));
    if (hand >= 0 && slot->nearModel)
        PLRDRAW_drawCard(slot->nearModel, hand, view, PLRDRAW_state.cardColour);
}

// Matches the first seven characters, ignoring case in the name, so longer names with this prefix
// also match. A shorter name fails at its terminator, before anything beyond it is read.
bool PLRDRAW_holdsTrophy(const char* name)
{
    static const char want[] = "AXSHTB2";
    for (int i = 0; i < 7; ++i)
        if (!name || toupper((unsigned char)name[i]) != want[i])
            return false;
    return true;
}

void PLRDRAW_holdBetweenHands(const PlayerModel* model, Object3D* object, const R3DTransform* view)
{
    const R3DTransform r = PC_boneWorld(model->bones[BONE_RHAND]);
    const R3DTransform l = PC_boneWorld(model->bones[BONE_LHAND]);
    float twelve[12];
    for (int row = 0; row < 3; ++row) {
        // Averaging two unit rows shortens them, hence the normalising: (1, 0, 0) and (0, 1, 0)
        // average to (0.5, 0.5, 0), which becomes about (0.707, 0.707, 0).
        const float mean[3] = {(r.m[3 * row] + l.m[3 * row]) * 0.5f, (r.m[3 * row + 1] + l.m[3 * row + 1]) * 0.5f,
                               (r.m[3 * row + 2] + l.m[3 * row + 2]) * 0.5f};
        R3D_normalize(mean, twelve + 3 * row);
    }
    for (int k = 0; k < 3; ++k)
        twelve[9 + k] = (r.t[k] + l.t[k]) * 0.5f;
    // The zero angles do not last, as setMatrix replaces the whole placement straight after.
    if (!object->getTransform())
        object->setRotation(0, 0, 0, twelve + 9);   // a placement to write into
    object->setMatrix(twelve);
    object->render(view);
}

void PLRDRAW_placeHeldObject(PlayerSlot* slot, const R3DTransform* view)
{
    if (slot->team != 0 && slot->team != 1)
        return;
    if (!SCENE_playing() || !(scene.code & 0x100) || !PLRDRAW_state.cup || !slot->nearModel)
        return;
    // Keeps the index within the eleven players of a team before the lookup.
    if (slot->index < 0 || slot->index > 10)
        return;
    const PlayerRecord* player = matchteams[slot->team].players[slot->index];
    const MotionChannel* channel = player ? player->motion.channel : nullptr;
    if (!channel || !channel->desc)
        return;
    // One byte longer than the name field and zeroed, so the copy stays terminated even when the
    // name fills the field.
    char name[MO_NAMELEN + 1] = {};
    memcpy(name, channel->desc->name, MO_NAMELEN);
    if (PLRDRAW_holdsTrophy(name))
        PLRDRAW_holdBetweenHands(slot->nearModel, PLRDRAW_state.cup, view);
}
