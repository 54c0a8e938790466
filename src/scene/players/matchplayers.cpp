// The match players container: models of every detail, the slot table,
// the card colour, the per-frame choice of visible people and kit detail,
// the depth-ordered draw with shadows, and the ball's lighting and shadow.
#include "scene/players/matchplayers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "7limra/inithal.h"
#include "cmn/shellsort.h"
#include "match/ball.h"
#include "match/evt.h"
#include "match/ref.h"
#include "match/team.h"
#include "scene/meshes/meshmem.h"
#include "scene/meshes/object3d.h"
#include "scene/meshes/sdfmesh.h"
#include "scene/pipeline/r3dclip.h"
#include "scene/pipeline/r3dview.h"
#include "scene/players/blobshadow.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"
#include "system/session.h"
#include "system/settings.h"
#include "win/cpu.h"
#include "win/threads.h"

namespace {

// A speed measured once is kept; with the library timer stopped nothing can
// be measured, and the low-detail models serve.
uint64_t measuredSpeed()
{
    // A known speed is returned at once. Otherwise 0 can come back, which fails the
    // MP_HIGHDETAILHZ test in MATCHPLAYERS_loadModels, so the medium models also fill the high
    // entries.
    if (const uint64_t known = cpuspeed.load())
        return known;
    return timerrate.load() > 0 ? getcpuspeed() : 0;
}

} // namespace

MatchPlayersShared MATCHPLAYERS_shared{};
uint64_t (*MATCHPLAYERS_cpuSpeed)() = measuredSpeed;
bool (*MATCHPLAYERS_groundLight)(float x, float z, int32_t* rgb) = nullptr;
int32_t MATCHPLAYERS_order[MP_SLOTS + 1] = {};

namespace {

// The cardColour value while no card has been shown; both init and destroy put it back, so a card
// does not carry over to the next match.
constexpr uint32_t CARD_NONE = 0xFFFFFF00u;
// Starting value for every nearest-distance search. It lies beyond the last threshold of
// MATCHPLAYERS_kitLevel, so a search that finds nobody gives level 2.
constexpr float FAR_GROUP = 20000.0f;

MatchPlayersShared& S = MATCHPLAYERS_shared;

// Points the bank at the texture level for a distance. A bank without that level keeps its current
// one: at distance 450 the level is 1, so a bank with levelCount 1 is left as it was.
void setLevel(TextureBank* bank, float distance)
{
    if (!bank)
        return;
    const int32_t level = MATCHPLAYERS_kitLevel(distance);
    if (level < bank->levelCount && bank->levels[level])
        bank->current = bank->levels[level];
}

// A person is tested; visible ones join the list and narrow the group's
// smallest distance.
struct DrawList {
    // Room for 23 people and the ball. MATCHPLAYERS_draw tests each slot at most once and adds the
    // ball once, so add() needs no bound check.
    int32_t keys[MP_SLOTS + 1];
    int32_t values[MP_SLOTS + 1];
    int32_t count = 0;
    float nearest = FAR_GROUP;

    // Positive floats keep their order when their bits are read as integers, so the integer sort
    // can order depths. Depth 1.0 is 0x3F800000 and 2.0 is 0x40000000; once negated, the nearer
    // one has the larger key.
    void add(float depth, int32_t value)
    {
        // Nearest first: the library sort puts the largest key first.
        keys[count] = -std::bit_cast<int32_t>(depth);
        values[count++] = value;
    }
};

// The slot's camera root and view distance are read after PLRDRAW_chooseDetail has run with this
// frame's view. Bit 0 of its result alone decides visibility; a person who fails it affects
// neither the list nor the kit detail.
bool test(MatchPlayers* p, DrawList& list, int32_t s, const R3DTransform* view, float* group)
{
    PlayerSlot& slot = p->slots[s];
    const float at[3] = {(float)p->positions[s][0], (float)p->positions[s][1], (float)p->positions[s][2]};
    if (!(PLRDRAW_chooseDetail(&slot, view, p->models, at) & 1))
        return false;
    list.add(slot.cameraRoot.t[2], s);
    const float d = std::fabs(slot.viewDistance);
    *group = std::min(*group, d);
    list.nearest = std::min(list.nearest, d);
    return true;
}

// The caller owns the result. Null means the allocation failed; a file that cannot be opened still
// yields an object, so callers need not tell the two apart to draw.
template <class M>
M* model(const char* path, bool kits, MatchPlayers* p)
{
    M* m = new (ARENA_NEW) M;
    if (!m)
        return nullptr;
    if (!m->open(path))
        return m;   // an empty model draws nothing
    // The banks are passed as they stand now, so the kit manager must have filled them first. One
    // model serves both teams and is given the home kit here, while each slot carries its own
    // banks.
    if (kits) {
        m->bindKitTextures(p->kitBanks[MP_HOMEKIT], p->skinBanks[0], p->kitBanks[MP_COMMON]);
        if (PC_lightingOn())
            m->prepareLighting();
    }
    return m;
}

// Takes the array entry by reference so that it is nulled as well. Other entries holding the same
// model are not, so aliases must be cleared before this is called.
void freeModel(SkinnedPlayerModel*& m)
{
    if (m)
        ARENA_delete(m);
    m = nullptr;
}

void normalise(float* v)
{
    float out[3];
    R3D_normalize(v, out);
    memcpy(v, out, sizeof out);
}

// A direction turned into the ball's object space (the transpose of its
// rotation).
void toObject(const R3DTransform* t, const float* v, float* out)
{
    // Column c of the matrix is dotted with v, for instance m[0], m[3], m[6] for x. For a pure
    // rotation the transpose is the inverse, so no matrix has to be inverted.
    for (int c = 0; c < 3; ++c)
        out[c] = t->m[c] * v[0] + t->m[3 + c] * v[1] + t->m[6 + c] * v[2];
}

// Fills one colour a ball vertex for renderLit. It needs this frame's S.light and ball transform,
// both set earlier in MATCHPLAYERS_draw. The shadow centre is the one left by the previous draw,
// because on hardware the ball's shadow comes after the people.
void lightBall(MatchPlayers* p)
{
    Object3D* ball = p->ball;
    if (!ball || !ball->getTransform() || !p->ballNormals || !p->ballColours)
        return;
    int32_t rgb[3];
    // The light-map look-up is last, so it runs when every other condition holds, and rgb is read
    // below only if it returned true.
    const bool mapped = p->dayNight != MP_NIGHT && !gamesettings.software && gamesettings.lightmapson &&
                        MATCHPLAYERS_groundLight &&
                        MATCHPLAYERS_groundLight(S.shadowCentre[0], S.shadowCentre[1], rgb);
    float v[3];
    for (int k = 0; k < 3; ++k)
        v[k] = PLRDRAW_state.cameraPosition[k] - S.ballPosition[k];
    normalise(v);
    // Half the sum of the light and view directions, not normalised again: it has length 1 when
    // they agree and shrinks to 0 when they oppose, which weakens the highlight.
    for (int k = 0; k < 3; ++k)
        S.view[k] = (S.light[k] + v[k]) * 0.5f;
    float L[3], H[3];
    // Turning the two vectors into object space once spares turning every vertex normal into world
    // space.
    toObject(ball->getTransform(), S.light, L);
    toObject(ball->getTransform(), S.view, H);
    for (int32_t i = 0; i < p->ballVertices; ++i) {
        if (mapped) {
            // The top byte, which holds the highlight in the other branch, stays 0 here. The three
            // components must fit in a byte each or they would run into their neighbours.
            p->ballColours[i] = (uint32_t)rgb[0] << 16 | (uint32_t)rgb[1] << 8 | (uint32_t)rgb[2];
            continue;
        }
        const float* n = p->ballNormals + 3 * i;
        const float nl = n[0] * L[0] + n[1] * L[1] + n[2] * L[2];
        const float nh = n[0] * H[0] + n[1] * H[1] + n[2] * H[2];
        // Facing the light (nl = 1) gives 313 and is clamped to 255, side-on (nl = 0) gives 185
        // and facing away (nl = -1) gives 57, so the dark side is never black.
        const uint32_t d = (uint32_t)std::clamp((nl + 1.45f) * 128.0f, 0.0f, 255.0f);
        // The highlight starts where nh squared passes 0.8, about nh = 0.894, and reaches 204 at
        // nh = 1. It goes into the top byte above the grey diffuse value.
        const uint32_t s = (uint32_t)std::clamp((nh * nh - 0.8f) * 1020.0f, 0.0f, 255.0f);
        p->ballColours[i] = s << 24 | d << 16 | d << 8 | d;
    }
}

// Works out where the ball's shadow falls, records it in S.shadowCentre and draws it as a flat
// textured quad.
void drawBallShadow(MatchPlayers* p, const R3DTransform* view, const float* light)
{
    const float* b = S.ballPosition;
    uint32_t colour = 0x80FFFFFFu;
    float cx = b[0], cz = b[2];
    if (light && light[1] != 0) {
        // Follows the light direction from the ball down to height 5.5. A ball at y = 105.5 under
        // light (0.6, 0.8, 0) gives t = -125 and a shadow 75 units to the -x side. A horizontal
        // light would divide by zero, so the shadow then stays straight below.
        const float t = -(b[1] - 5.5f) / light[1];
        cx = b[0] + t * light[0];
        cz = b[2] + t * light[2];
        colour = 0xFF000000u;
    }
    // Stored before the visibility test, so the centre keeps following a ball that is hidden.
    S.shadowCentre[0] = cx;
    S.shadowCentre[1] = cz;
    if (!S.ballVisible)
        return;
    const float pts[4][3] = {{cx - 9, 1, cz - 9}, {cx + 9, 1, cz - 9}, {cx + 9, 1, cz + 9}, {cx - 9, 1, cz + 9}};
    R3D_setCamera(view->m, view->t);
    R3D_setOutputStride(32);
    R3DVertex v[4]{};
    uint8_t codes[4] = {};
    R3D_projectCoded(4, &pts[0][0], v, codes);
    // A corner with any clip code drops the whole quad; nothing is clipped here.
    if (codes[0] | codes[1] | codes[2] | codes[3])
        return;
    // shadowCorners is stored row by row, but the quad runs round its edge, so the last two
    // entries change places. Without this the texture would be twisted across the quad.
    static const int CORNER[4] = {0, 1, 3, 2};   // top-left, top-right, bottom-right, bottom-left
    for (int i = 0; i < 4; ++i) {
        v[i].colour = colour;
        v[i].colour2 = 0;
        v[i].u = p->shadowCorners[CORNER[i]][0];
        v[i].v = p->shadowCorners[CORNER[i]][1];
    }
    DTEX_select(p->shadowBank ? p->shadowBank->current : nullptr);
    R3D_drawQuad(&v[0], &v[1], &v[2], &v[3]);
}

} // namespace

// The sign is ignored. The limits belong to the farther level: 199 gives 0, 200 gives 1 and 700
// gives 2.
int32_t MATCHPLAYERS_kitLevel(float distance)
{
    distance = std::fabs(distance);
    return distance < 200.0f ? 0 : distance < 700.0f ? 1 : 2;
}

// Any card value other than 1 or 2 leaves the present colour alone.
void MATCHPLAYERS_cardEvent(int)
{
    if (foulrecord.card == 2)
        PLRDRAW_state.cardColour = 0xFFC80F0Fu;
    else if (foulrecord.card == 1)
        PLRDRAW_state.cardColour = 0xFFFFCC00u;
}

// Clears the pointers without freeing anything, so a container that already holds models must go
// through MATCHPLAYERS_destroy first.
void MATCHPLAYERS_init(MatchPlayers* p)
{
    memset(static_cast<void*>(p), 0, sizeof *p);
    PLRDRAW_state.cardColour = CARD_NONE;
    evt_addlistener(6, MATCHPLAYERS_cardEvent);
}

void MATCHPLAYERS_destroy(MatchPlayers* p)
{
    PLRDRAW_state.cardColour = CARD_NONE;
    evt_removelistener(6, MATCHPLAYERS_cardEvent);
    MESH_free(p->ballNormals);
    MESH_free(p->ballColours);
    p->ballVertices = 0;
    if (p->farModel)
        ARENA_delete(p->farModel);
    p->farModel = nullptr;
    // Without high detail these two entries are second references to the medium models. They are
    // nulled before the loop below, which would otherwise delete the same model twice.
    if (!p->highDetail)
        p->models[MP_HIGH] = p->models[MP_KEEPERHIGH] = nullptr;   // the medium ones again
    // Shares its model with MP_LOW whatever the detail setting.
    p->models[MP_LOW2] = nullptr;
    for (SkinnedPlayerModel*& m : p->models)
        freeModel(m);
    // The slots borrow their models, so they are cleared once the owners are gone.
    for (PlayerSlot& s : p->slots)
        s.farModel = nullptr, s.nearModel = nullptr;
}

// The bank is handed to the far model only if that model exists, so call this after
// MATCHPLAYERS_loadModels for it to take effect there. A null bank leaves the old corner
// coordinates in place.
void MATCHPLAYERS_setShadowBank(MatchPlayers* p, TextureBank* bank)
{
    p->shadowBank = bank;
    if (p->farModel)
        p->farModel->shadowBank = bank;
    if (!bank)
        return;
    float* c = &p->shadowCorners[0][0];
    bank->getUVTopLeft("shad", c, c + 1);
    bank->getUVTopRight("shad", c + 2, c + 3);
    bank->getUVBottomLeft("shad", c + 4, c + 5);
    bank->getUVBottomRight("shad", c + 6, c + 7);
}

// The entries are overwritten without being freed, so a second load needs MATCHPLAYERS_destroy in
// between. With high detail the six entries hold five separate models, without it three.
void MATCHPLAYERS_loadModels(MatchPlayers* p)
{
    S.ballVisible = 1;
    const bool hardware = !gamesettings.software;
    // On the software renderer the test stops at the first operand, so the processor speed is not
    // asked for.
    p->highDetail = hardware && MATCHPLAYERS_cpuSpeed() >= MP_HIGHDETAILHZ ? 1 : 0;
    p->farModel = new (ARENA_NEW) FarPlayerModel;
    if (p->farModel && p->farModel->open("artingame\\models\\player_ulow.pc"))
        p->farModel->buildSilhouette();
    // The renderer picks the class; both kinds are kept and freed through the SkinnedPlayerModel
    // pointer.
    auto make = [&](const char* path) -> SkinnedPlayerModel* {
        return hardware ? model<SkinnedPlayerModel>(path, true, p) : model<BatchedPlayerModel>(path, true, p);
    };
    p->models[MP_LOW] = p->models[MP_LOW2] = make("artingame\\models\\player_low.pc");
    p->models[MP_MEDIUM] = make("artingame\\models\\player_med.pc");
    p->models[MP_HIGH] = p->highDetail ? make("artingame\\models\\player_high.pc") : p->models[MP_MEDIUM];
    p->models[MP_KEEPERMEDIUM] = make("artingame\\models\\player_med_k.pc");
    p->models[MP_KEEPERHIGH] =
        p->highDetail ? make("artingame\\models\\player_high_k.pc") : p->models[MP_KEEPERMEDIUM];
    // Comes last because the slots copy the model pointers.
    MATCHPLAYERS_fillSlots(p);
}

// Copies bank and model pointers into the slots, so it has to run again whenever a bank, a model
// or a skin index of the container is replaced.
void MATCHPLAYERS_fillSlots(MatchPlayers* p)
{
    for (int32_t s = 0; s < MP_SLOTS; ++s) {
        PlayerSlot& slot = p->slots[s];
        const int32_t skin = std::clamp(p->skinIndex[s], 0, 2);
        TextureBank* skinBank = p->skinBanks[skin];
        slot.farModel = p->farModel;
        slot.nearModel = p->models[MP_LOW];
        slot.banks[0] = nullptr;
        slot.banks[KIT_SKIN] = skinBank;
        slot.banks[KIT_COMMON] = p->kitBanks[MP_COMMON];
        slot.banks[KIT_HANDS] = skinBank;
        if (s == 0 || s == 11) {
            slot.team = s == 0 ? 0 : 1;
            slot.index = 0;
            slot.numberSlot = PLRDRAW_KEEPERSLOT;
            slot.face = s;
            // A keeper's hands use the keeper kit bank instead of the skin bank set above.
            slot.banks[KIT_KIT] = slot.banks[KIT_HANDS] = p->kitBanks[s == 0 ? MP_HOMEKEEPER : MP_AWAYKEEPER];
        } else if (s < MP_REFEREE) {
            const bool home = s < 11;
            slot.team = home ? 0 : 1;
            slot.index = home ? s : s - 11;
            // Number slots skip the keepers: home slots 1 to 10 become 0 to 9 and away slots 12 to
            // 21 become 10 to 19, one unbroken run of twenty.
            slot.numberSlot = home ? s - 1 : s - 2;
            slot.face = s;
            slot.banks[KIT_KIT] = p->kitBanks[home ? MP_HOMEKIT : MP_AWAYKIT];
        } else {
            slot.team = 2;
            slot.index = 22;
            slot.numberSlot = PLRDRAW_REFEREESLOT;
            slot.face = 0;
            slot.banks[KIT_KIT] = p->kitBanks[MP_REFEREEKIT];
        }
    }
}

void MATCHPLAYERS_prepareBall(MatchPlayers* p, Object3D* ball)
{
    p->ball = ball;
    SdfMesh* mesh = ball ? ball->getMesh() : nullptr;
    MESH_free(p->ballNormals);
    MESH_free(p->ballColours);
    // Stays 0 until both arrays exist, so a failed allocation leaves a count that matches no data.
    p->ballVertices = 0;
    if (!mesh || mesh->vertexCount <= 0 || !mesh->vertices)
        return;
    const int32_t n = mesh->vertexCount;
    p->ballNormals = MESH_alloc<float>(3 * n, "ball normals");
    p->ballColours = MESH_alloc<uint32_t>(n, "ball colours");
    if (!p->ballNormals || !p->ballColours)
        return;
    p->ballVertices = n;
    std::fill(p->ballNormals, p->ballNormals + 3 * n, 0.0f);
    // Each vertex sums the normals of the faces around it.
    for (int32_t f = 0; mesh->faces && f < mesh->faceCount; ++f) {
        const uint32_t* v = mesh->faces[f].v;
        // A face naming a vertex beyond the mesh is skipped, since its corners could not be read.
        if (v[0] >= (uint32_t)n || v[1] >= (uint32_t)n || v[2] >= (uint32_t)n)
            continue;
        const float* a = mesh->vertices + 3 * v[0];
        const float* b = mesh->vertices + 3 * v[1];
        const float* c = mesh->vertices + 3 * v[2];
        const float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        // The cross product is not normalised: its length is twice the face's area, so large faces
        // pull the vertex normal more than small ones.
        const float fn[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        for (uint32_t k : {v[0], v[1], v[2]})
            for (int j = 0; j < 3; ++j)
                p->ballNormals[3 * k + j] += fn[j];
    }
    for (int32_t i = 0; i < n; ++i)
        normalise(p->ballNormals + 3 * i);
}

// The order of the steps matters: detail and depth first, then the sort, then the light, which the
// shadows, the people and the ball all read.
int32_t MATCHPLAYERS_draw(MatchPlayers* p, const R3DTransform* view, int32_t lightCount, const float* lights)
{
    // 1.
    S.ballVisible = !(matchball.flags & 0x10) || sessionstate.framestate != FRAME_PLAY ? 1 : 0;
    // 2 to 5. Visible people by group, and the kit detail of each group.
    DrawList list;
    // Limited to 11 so that the groups below stay inside the slot table. With 10 home players the
    // outfield group is slots 1 to 9; with a count of 0 its range is empty.
    const int32_t home = (int32_t)std::min<uint32_t>(matchteams[0].playerCount, 11);
    const int32_t away = (int32_t)std::min<uint32_t>(matchteams[1].playerCount, 11);
    struct Group {
        int32_t first, last, bank;
    };
    const Group groups[5] = {{0, 0, MP_HOMEKEEPER},
                             {1, home - 1, MP_HOMEKIT},
                             {11, 11, MP_AWAYKEEPER},
                             {12, 10 + away, MP_AWAYKIT},
                             {MP_REFEREE, MP_REFEREE, MP_REFEREEKIT}};
    for (const Group& g : groups) {
        float nearest = FAR_GROUP;
        bool seen = false;
        for (int32_t s = g.first; s <= g.last; ++s)
            seen |= test(p, list, s, view, &nearest);
        // Keepers and the referee keep their detail while out of sight.
        if (seen || g.bank == MP_HOMEKIT || g.bank == MP_AWAYKIT)
            setLevel(p->kitBanks[g.bank], nearest);
    }
    // Everybody shares the common bank, so it follows the nearest person of all groups.
    setLevel(p->kitBanks[MP_COMMON], list.nearest);
    // The ball where the frame has it.
    if (p->ball && p->ball->getTransform()) {
        const float* q = p->ballRotation;
        R3D_quatToMatrix(p->ball->getTransform(), q[0], q[1], q[2], q[3], S.ballPosition);
    }
    // 6. The ball in its depth place.
    float ballCam[3];
    R3D_transformPoint(S.ballPosition, view, ballCam);
    // The ball is entered even when hidden, with the value 23 that no person has, so the order
    // list and the returned count include it.
    list.add(ballCam[2], MP_SLOTS);
    // 7.
    shellsort(list.count, list.keys, list.values);
    // 8. The main light.
    if (lightCount == 1 && lights) {
        R3D_normalize(lights, S.light);
        // Sideways shift of a shadow for each unit of height: light (0.6, 0.8, 0) gives -0.75 in
        // x. A horizontal light gives 0 instead of a division by zero.
        S.shadowFactors[0] = S.light[1] != 0 ? -S.light[0] / S.light[1] : 0;
        S.shadowFactors[1] = S.light[1] != 0 ? -S.light[2] / S.light[1] : 0;
    } else {
        // With no light or several, a nearly vertical direction stands in, leaning with the ball's
        // position: x = 1000 leans it by 0.2 before normalising.
        const float l[3] = {S.ballPosition[0] * 0.0002f, 1.0f, S.ballPosition[2] * 0.0003f};
        R3D_normalize(l, S.light);
    }
    if (!gamesettings.software)
        SKIN_lighting.light[0] = S.light[0], SKIN_lighting.light[1] = S.light[1], SKIN_lighting.light[2] = S.light[2];
    // 9. Shadows before the people on the software renderer.
    const bool hardware = !gamesettings.software;
    if (!hardware && gamesettings.shadows) {
        BLOBSHADOW_begin();
        for (int32_t i = 0; i < list.count; ++i)
            if (list.values[i] < MP_SLOTS)
                BLOBSHADOW_drawPersonShadow(&p->slots[list.values[i]], view, lightCount, lights);
        BLOBSHADOW_flush();
        drawBallShadow(p, view, S.light);
    } else if (hardware) {
        // On hardware the batch opened here stays open while the people are drawn and is flushed
        // after them.
        BLOBSHADOW_begin();
    }
    // 10.
    for (int32_t i = 0; i < list.count; ++i) {
        const int32_t s = list.values[i];
        // Entries past the returned count are left over from earlier draws.
        MATCHPLAYERS_order[i] = s;
        if (s < MP_SLOTS) {
            PLRDRAW_drawPerson(&p->slots[s], view, lightCount, lights);
        } else if (S.ballVisible && p->ball) {
            // The highlight depends on the camera and the ball's rotation, so the colours are
            // worked out afresh just before each use.
            lightBall(p);
            p->ball->renderLit(view, p->ballColours);
        }
    }
    // 11.
    BLOBSHADOW_flush();
    if (hardware)
        drawBallShadow(p, view, S.light);
    return list.count;
}
