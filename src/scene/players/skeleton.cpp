// The player skeleton: the 19 bones found by name, the fixed rest pose,
// poses of the motion system as local transforms, the chains into world
// and camera transforms, and the lighting normals prepared once a model.
#include <cstring>

#include "match/mo.h"
#include "match/ref.h"
#include "match/team.h"
#include "scene/players/pcmodel.h"
#include "scene/replay/replay.h"
#include "system/settings.h"

// Poses the player skeleton and chains its bones into matrices. findBones must succeed first,
// because the other methods work on the bones[] it fills. After that a pose arrives as local
// transforms, from the fixed rest table or from a motion pose, and a later pass multiplies each
// local by its parent's world transform. World results go to lightMatrix, while boneMatrix holds
// either rest or camera transforms, whichever pass ran last. The place of a name in this table is
// the bone's index in bones[].
const char* const PC_boneNames[BONE_COUNT] = {
    "LowerTorso", "UpperTorso", "Neck",   "Head",     "LUpperArm", "LLowArm",     "LHand",
    "RUpperArm",  "RLowArm",    "RHand",  "LThigh_1", "LLowLeg",   "LFoot",       "RThigh_1",
    "RLowLeg",    "RFoot",      "Pelvis", "LCollarBone", "RCollarBone",
};

// Parents while posed: the upper arms hang straight from the upper torso and the thighs from the
// lower torso, bypassing collar bones and pelvis. Every parent has a lower index than its child,
// so one ascending loop can chain them.
const int8_t PC_posedParent[BONE_POSED] = {-1, 0, 1, 2, 1, 4, 5, 1, 7, 8, 0, 10, 11, 0, 13, 14};

namespace {

// The rest hierarchy in chaining order: bone and rest parent.
constexpr int8_t REST_ORDER[BONE_COUNT][2] = {
    {BONE_LOWERTORSO, -1},        {BONE_UPPERTORSO, BONE_LOWERTORSO}, {BONE_NECK, BONE_UPPERTORSO},
    {BONE_HEAD, BONE_NECK},       {BONE_LCOLLAR, BONE_UPPERTORSO},    {BONE_LUPPERARM, BONE_LCOLLAR},
    {BONE_LLOWARM, BONE_LUPPERARM}, {BONE_LHAND, BONE_LLOWARM},       {BONE_RCOLLAR, BONE_UPPERTORSO},
    {BONE_RUPPERARM, BONE_RCOLLAR}, {BONE_RLOWARM, BONE_RUPPERARM},   {BONE_RHAND, BONE_RLOWARM},
    {BONE_PELVIS, BONE_LOWERTORSO}, {BONE_LTHIGH, BONE_PELVIS},       {BONE_LLOWLEG, BONE_LTHIGH},
    {BONE_LFOOT, BONE_LLOWLEG},   {BONE_RTHIGH, BONE_PELVIS},         {BONE_RLOWLEG, BONE_RTHIGH},
    {BONE_RFOOT, BONE_RLOWLEG},
};

// Bone, translation along the parent's x, quaternion x, y, z, w.
struct RestEntry {
    int8_t bone;
    float x, qx, qy, qz, qw;
};
constexpr RestEntry REST_POSE[BONE_COUNT] = {
    {BONE_LOWERTORSO, 0, 0.000066f, 0.001315f, 0.045553f, 0.998961f},
    {BONE_UPPERTORSO, 2.19470f, 0.000297f, -0.003222f, -0.087241f, 0.996182f},
    {BONE_NECK, 0, -0.000529f, 0.002611f, -0.181724f, 0.983346f},
    {BONE_HEAD, 1.03744f, 0.000373f, 0.001460f, 0.239655f, 0.970857f},
    {BONE_LUPPERARM, 1.82160f, 0, 0.551229f, -0.040025f, 0.833394f},
    {BONE_LLOWARM, 2.89417f, 0, -0.024881f, -0.097589f, 0.994916f},
    {BONE_LHAND, 2.59503f, 0, 0.000001f, 0, 1.0f},
    {BONE_RUPPERARM, 1.82897f, -0.000001f, -0.564640f, -0.043349f, 0.824198f},
    {BONE_RLOWARM, 2.88751f, 0, 0.045017f, -0.092912f, 0.994656f},
    {BONE_RHAND, 2.57306f, 0, 0.000003f, -0.000004f, 1.0f},
    {BONE_LTHIGH, 0, 0.034995f, 0.999387f, -0.000001f, 0},
    {BONE_LLOWLEG, 4.18106f, 0, 0, 0.128787f, 0.991672f},
    {BONE_LFOOT, 4.06183f, 0.000001f, -0.000011f, -0.592128f, 0.805844f},
    {BONE_RTHIGH, 0, 0.034995f, 0.999387f, -0.000001f, 0},
    {BONE_RLOWLEG, 4.17936f, 0, 0, 0.132082f, 0.991239f},
    {BONE_RFOOT, 4.06530f, 0.000010f, 0.000002f, -0.596057f, 0.802942f},
    {BONE_PELVIS, 0, 0, 0, 0, 1.0f},
    {BONE_LCOLLAR, 0, 0.042067f, 0.758830f, -0.040900f, 0.648640f},
    {BONE_RCOLLAR, 0, -0.042043f, -0.754254f, -0.041121f, 0.653944f},
};

// The place in this list is the slot in heads[].
constexpr const char* HEAD_NAMES[4] = {"HeadA", "HeadB", "HeadC", "HeadD"};

// Nine floats of rotation, then three of translation; loadMatrix reads the same layout back.
void storeMatrix(float* twelve, const R3DTransform& t)
{
    memcpy(twelve, t.m, sizeof t.m);
    memcpy(twelve + 9, t.t, sizeof t.t);
}

R3DTransform loadMatrix(const float* twelve)
{
    R3DTransform t;
    memcpy(t.m, twelve, sizeof t.m);
    memcpy(t.t, twelve + 9, sizeof t.t);
    return t;
}

} // namespace

// True only when all 19 bones and the body mesh exist; heads and the number mesh are optional and
// stay null when the model has none.
bool PlayerModel::findBones()
{
    bool ok = true;
    for (int32_t b = 0; b < BONE_COUNT; ++b) {
        PlayerModelNodeBase* n = findNode(PC_boneNames[b]);
        // The type is checked before the cast, so a node of another kind that carries a bone's
        // name counts as not found.
        bones[b] = n && (n->type == PC_TYPE_BONEPOINTS || n->type == PC_TYPE_BONE) ? static_cast<PlayerBone*>(n)
                                                                                   : nullptr;
        ok = ok && bones[b];
    }
    // Mesh nodes hold vertices: a plain node of that name is not one.
    auto mesh = [this](const char* name) -> PlayerModelNode* {
        PlayerModelNodeBase* n = findNode(name);
        return n && n->type == PC_TYPE_MESH ? static_cast<PlayerModelNode*>(n) : nullptr;
    };
    body = mesh("Body");
    headCount = 0;
    for (int h = 0; h < 4; ++h) {
        heads[h] = mesh(HEAD_NAMES[h]);
        headCount += heads[h] != nullptr;
    }
    number = mesh("Number");
    // Parents are linked only once every bone is known, and only for the posed bones.
    for (int32_t b = 0; ok && b < BONE_POSED; ++b)
        bones[b]->parent = PC_posedParent[b] >= 0 ? bones[PC_posedParent[b]] : nullptr;
    return ok && body;
}

// Overwrites the local transforms of the bones, so a motion pose set earlier is lost. Each offset
// lies along x and is scaled by PC_RESTSCALE.
void PlayerModel::setRestPose()
{
    for (const RestEntry& e : REST_POSE) {
        if (!bones[e.bone])
            continue;
        const float t[3] = {e.x * PC_RESTSCALE, 0, 0};
        R3D_quatToMatrix(&bones[e.bone]->local, e.qx, e.qy, e.qz, e.qw, t);
    }
}

// Chains through the pelvis and collar bones, which the posed passes leave out. The result lands
// in boneMatrix, where it lasts until updateMatrices writes camera transforms there.
void PlayerModel::updateRestMatrices(const R3DTransform* root)
{
    R3DTransform world[BONE_COUNT];
    for (const auto& step : REST_ORDER) {
        const int b = step[0], p = step[1];
        if (!bones[b] || (p >= 0 && !bones[p]))
            continue;
        R3D_concat(&bones[b]->local, p >= 0 ? &world[p] : root, &world[b]);
        storeMatrix(bones[b]->boneMatrix, world[b]);
    }
}

// Binds the body and heads and builds their normals with the skeleton at rest at the origin. The
// bones are left in the rest pose, so setPose and updateMatrices have to run again before a posed
// draw.
void PlayerModel::prepareLighting()
{
    if (!PC_lightingOn() || !body)
        return;
    setRestPose();
    R3DTransform root;
    R3D_identity(&root);
    root.t[0] = root.t[1] = root.t[2] = 0;
    updateRestMatrices(&root);
    PlayerModelNode* nodesLit[5] = {body, heads[0], heads[1], heads[2], heads[3]};
    for (PlayerModelNode* n : nodesLit) {
        if (!n)
            continue;
        n->bindPose();
        n->buildNormals();
    }
}

// Pose values are 16.16 fixed point: k is 1/65536, so 32768 becomes 0.5. A null pose leaves the
// bones as they are, and bones past BONE_POSED keep their locals.
void PlayerModel::setPose(const Pose* pose)
{
    if (!pose)
        return;
    constexpr float k = 1.52587890625e-05f;
    for (int32_t j = 0; j < BONE_POSED; ++j) {
        if (!bones[j])
            continue;
        const PoseJoint& p = pose->joint[j];
        const float t[3] = {(float)p.offset[0] * k, (float)p.offset[1] * k, (float)p.offset[2] * k};
        R3D_quatToMatrix(&bones[j]->local, (float)p.rot[0] * k, (float)p.rot[1] * k, (float)p.rot[2] * k,
                         (float)p.rot[3] * k, t);
    }
}

// Slots run home 0 to 10, away 11 to 21, referee 22: kind 1 with index 3 gives slot 14. An index
// outside 0 to 10 changes nothing. The pose returned lives in the replay's shared buffer, so it is
// copied into the bones at once.
void PlayerModel::setPoseFromActor(int32_t kind, int32_t index)
{
    MotionChannel* channel = nullptr;
    int32_t slot = 22;
    if (kind == 0 || kind == 1) {
        if (index < 0 || index > 10)
            return;
        slot = kind == 0 ? index : index + 11;
        const PlayerRecord* player = matchteams[kind].players[index];
        channel = player ? player->motion.channel : nullptr;
    } else {
        channel = situationstate.refMotion.channel;
    }
    Pose* pose = nullptr;
    REPLAY_getPose(slot, channel, &pose, 0);
    setPose(pose);
}

// Fills lightMatrix alone. A null bone ends the pass, leaving the later bones with their previous
// matrices.
void PlayerModel::updateWorldMatrices(const R3DTransform* root)
{
    R3DTransform world[BONE_POSED];
    for (int32_t b = 0; b < BONE_POSED; ++b) {
        if (!bones[b])
            return;
        const int p = PC_posedParent[b];
        R3D_concat(&bones[b]->local, p >= 0 ? &world[p] : root, &world[b]);
        storeMatrix(bones[b]->lightMatrix, world[b]);
    }
}

void PlayerModel::updateMatrices(const R3DTransform* view, const R3DTransform* root)
{
    R3DTransform world[BONE_POSED], camera;
    for (int32_t b = 0; b < BONE_POSED; ++b) {
        if (!bones[b])
            return;
        const int p = PC_posedParent[b];
        // Children chain from the world transform, never from the camera one; the view is applied
        // once, at the end, for each bone.
        R3D_concat(&bones[b]->local, p >= 0 ? &world[p] : root, &world[b]);
        storeMatrix(bones[b]->lightMatrix, world[b]);
        R3D_concat(&world[b], view, &camera);
        storeMatrix(bones[b]->boneMatrix, camera);
    }
}

// The camera transform of a bone as a transform record.
R3DTransform PC_boneCamera(const PlayerBone* bone)
{
    return loadMatrix(bone->boneMatrix);
}

// Current only after updateWorldMatrices or updateMatrices has run for the present pose.
R3DTransform PC_boneWorld(const PlayerBone* bone)
{
    return loadMatrix(bone->lightMatrix);
}
