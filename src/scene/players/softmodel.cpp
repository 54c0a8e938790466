// The software renderer's player model: without a depth buffer the body is
// split into 13 meshes at load time and drawn back to front in the order
// the depth flags choose, each mesh submitted at once.
#include <cstring>

#include "7limra/inithal.h"
#include "scene/pipeline/r3dclip.h"
#include "scene/players/plrdraw.h"
#include "scene/textures/batch.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"

namespace {

// Face groups of the software form.
enum : uint32_t {
    // G_NUMBER and G_LEGS share the value 3. They do not mix because the number group is mapped on
    // the number node and the legs on the body.
    G_BOOT = 1, G_SOCK = 2, G_LEGS = 3, G_SHTL = 4, G_SHTR = 5, G_SHIRT = 6, G_SLEEVE = 7, G_ARMS = 8,
    G_NUMBER = 3, G_FACE = 10,
};

// The bank of each mesh at draw time.
constexpr int32_t MESH_BANK[BATCHED_MESHES] = {KIT_KIT,  KIT_KIT, KIT_KIT, KIT_KIT, KIT_SKIN,  KIT_SKIN, KIT_KIT,
                                               KIT_KIT,  KIT_KIT, KIT_KIT, KIT_KIT, KIT_HANDS, KIT_HANDS};

// The two orders; -1 ends, 8 is the shirt whose place the flags move.
constexpr int8_t ORDER_LEFTNEAR[] = {1, 3, 5, 12, 10, 7, 0, 2, 4, 6, 8, 11, 9, -1};
// Even meshes from 0 to 6 belong to the left side, odd ones from 1 to 7 to the right. With the
// right hand near, the whole left side goes first (boot 0, sock 2, leg 4, arm 11, sleeve 9, shirt
// part 6), then the right leg and shirt part, the shirt 8, and the right arm 12 and sleeve 10 on
// top.
constexpr int8_t ORDER_RIGHTNEAR[] = {0, 2, 4, 11, 9, 6, 1, 3, 5, 7, 8, 12, 10, -1};

// Empties both batches of a bank now, so that what they hold is drawn ahead of the meshes
// submitted after it.
void flushBank(TextureBank* bank)
{
    if (!bank)
        return;
    if (bank->batchA)
        bank->batchA->flush();
    if (bank->batchB)
        bank->batchB->flush();
}

} // namespace

BatchedPlayerModel::~BatchedPlayerModel()
{
    for (MeshBuilder& m : meshes)
        m.destroy();
}

// Tags faces with a group by texture name, then sorts the groups into the 13 meshes. Mapping has
// to come before emitting, since the emit calls pick faces by group. It can run again for another
// kit: meshes and lists are rebuilt from nothing.
void BatchedPlayerModel::bindKitTextures(const TextureBank* kitBank, const TextureBank* skinBank,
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
    // The left and right shirt parts share the entry "shrt" but get separate groups, so each can
    // be drawn with its own side. Front and back share G_SHIRT and end up together in mesh 8;
    // hands and arms share G_ARMS.
    static const Row rows[] = {
        {"boot", "boot", 0, G_BOOT},   {"slev", "slev", 0, G_SLEEVE}, {"shrt", "shtl", 0, G_SHTL},
        {"shrt", "shtr", 0, G_SHTR},   {"srtf", "srtf", 0, G_SHIRT},  {"srtb", "srtb", 0, G_SHIRT},
        {"legs", "legs", 1, G_LEGS},   {"hand", "hand", 1, G_ARMS},   {"sock", "sock", 0, G_SOCK},
        {"arms", "arms", 1, G_ARMS},
    };
    for (const Row& r : rows)
        body->mapPart(r.entry, r.faces, r.bank ? skinBank : kitBank, r.group);
    if (headCount)
        for (PlayerModelNode* h : heads) {
            if (h)
                h->mapPart("face", "face", commonBank, G_FACE);
        }
    else
        body->mapPart("face", "face", commonBank, G_FACE);

    // Old storage is released before each mesh is created anew.
    for (MeshBuilder& m : meshes) {
        m.destroy();
        m.create(MESHBUILD_VERTICES, MESHBUILD_INDICES);
    }
    PlayerBone* const* b = bones;
    // The mesh numbers used here are a contract with MESH_BANK and the two order tables; moving
    // one means changing all three.
    body->emitFacesOfBone(&meshes[0], G_BOOT, b[BONE_LFOOT]);
    body->emitFacesOfBone(&meshes[1], G_BOOT, b[BONE_RFOOT]);
    body->emitFacesOfBone(&meshes[2], G_SOCK, b[BONE_LLOWLEG]);
    body->emitFacesOfBone(&meshes[3], G_SOCK, b[BONE_RLOWLEG]);
    // A leg takes faces of both the lower leg and the thigh, while the sock and boot meshes take a
    // single bone each.
    body->emitFacesOfBones(&meshes[4], G_LEGS, b[BONE_LLOWLEG], b[BONE_LTHIGH]);
    body->emitFacesOfBones(&meshes[5], G_LEGS, b[BONE_RLOWLEG], b[BONE_RTHIGH]);
    body->emitFaces(&meshes[6], G_SHTL);
    body->emitFaces(&meshes[7], G_SHTR);
    body->emitFaces(&meshes[8], G_SHIRT);
    body->emitFacesOfBone(&meshes[9], G_SLEEVE, b[BONE_LUPPERARM]);
    body->emitFacesOfBone(&meshes[10], G_SLEEVE, b[BONE_RUPPERARM]);
    body->emitFacesOfBones(&meshes[11], G_ARMS, b[BONE_LLOWARM], b[BONE_LHAND]);
    body->emitFacesOfBones(&meshes[12], G_ARMS, b[BONE_RLOWARM], b[BONE_RHAND]);
    for (MeshBuilder& m : meshes)
        m.finish();

    // All four lists are cleared even if fewer heads exist, so no faces of an earlier binding
    // survive.
    for (TriangleList& l : facePart)
        l.reset();
    numberPart.reset();
    auto fill = [](TriangleList* list, const PlayerModelNode* node, uint32_t group) {
        list->reset();
        node->emitFacesToList(list, group);
        list->finish();
    };
    // List i belongs to head i. A model without separate heads keeps its face in list 0, taken
    // from the body.
    if (headCount) {
        for (int i = 0; i < 4; ++i)
            if (heads[i])
                fill(&facePart[i], heads[i], G_FACE);
    } else {
        fill(&facePart[0], body, G_FACE);
    }
    if (number) {
        number->mapPart("NUMB", "NUMB", commonBank, G_NUMBER);
        fill(&numberPart, number, G_NUMBER);
    }
}

void BatchedPlayerModel::draw(int32_t head, int32_t numberSlot, int32_t face, uint32_t flags)
{
    drawSoftware(head, numberSlot, face, flags, false);
}

void BatchedPlayerModel::drawClipped(int32_t head, int32_t numberSlot, int32_t face, uint32_t flags)
{
    drawSoftware(head, numberSlot, face, flags, true);
}

// Skins the body once, hands the result to every mesh, then submits them back to front. Nothing is
// drawn until both a body and a kit are set.
void BatchedPlayerModel::drawSoftware(int32_t head, int32_t numberSlot, int32_t face, uint32_t flags, bool clipped)
{
    if (!body || !kit)
        return;
    // The clipped path also needs outcodes, which R3D_drawMesh receives with each mesh.
    if (clipped)
        body->skinWithOutcodes();
    else
        body->skin();
    for (MeshBuilder& m : meshes) {
        if (clipped)
            m.copyTransformedWithOutcodes(body->vertices, body->outcodes);
        else
            m.copyTransformed(body->vertices);
    }
    TextureBank* common = kit[KIT_COMMON];
    // A head behind the torso is drawn and flushed first so that the body covers it; otherwise the
    // face waits until the body is done.
    if (flags & PLRDRAW_HEADBACK) {
        drawFace(head, face, clipped, false);
        flushBank(common);
    }
    // The shirt goes last when the near arm's hand is behind the torso.
    const bool rightNear = flags & PLRDRAW_RIGHTNEAR;
    // Flags 24, right near and right back, take ORDER_RIGHTNEAR, skip 8 in the loop and submit the
    // shirt after 12 and 10.
    const bool shirtLast = flags & (rightNear ? PLRDRAW_RIGHTBACK : PLRDRAW_LEFTBACK);
    const int8_t* order = rightNear ? ORDER_RIGHTNEAR : ORDER_LEFTNEAR;
    int32_t selected = 0;
    auto submit = [&](int i) {
        const MeshBuilder& m = meshes[i];
        if (m.primitiveCount <= 0 || !m.vertices)
            return;
        TextureBank* bank = kit[MESH_BANK[i]];
        // The texture is selected again only when the next mesh uses a different bank.
        if (MESH_BANK[i] != selected) {
            DTEX_select(bank ? bank->current : nullptr);
            selected = MESH_BANK[i];
        }
        if (clipped)
            R3D_drawMesh(m.primitiveCount, m.vertices, m.indices, m.outcodes);
        else if (GLIMRA_TABLE.drawtrimesh)
            GLIMRA_TABLE.drawtrimesh(m.primitiveCount, m.vertices, m.indices);
    };
    for (const int8_t* p = order; *p >= 0; ++p) {
        if (*p == 8 && shirtLast)
            continue;
        submit(*p);
    }
    if (shirtLast)
        submit(8);
    if (!(flags & PLRDRAW_HEADBACK))
        drawFace(head, face, clipped, false);
    drawNumber(numberSlot, clipped, false);
    flushBank(common);
}
