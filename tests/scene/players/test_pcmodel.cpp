// The .pc model file, its nodes and the skeleton.
#include <gtest/gtest.h>

#include <cmath>

#include "playerfixture.h"

namespace {

using namespace playertest;

using ModelFile = PlayerFixture;

TEST_F(ModelFile, GeneratedModelsOpenWithEveryBoneAndTheirHeads)
{
    for (int level = 0; level < mkpc::LEVELS; ++level) {
        SCOPED_TRACE(mkpc::fileName(level));
        SkinnedPlayerModel* m = fresh<SkinnedPlayerModel>();
        // Opening prints the body's node line. The comparison is exact, so any further output,
        // such as an error message, fails the test as well.
        testing::internal::CaptureStdout();
        ASSERT_EQ(m->open(file(mkpc::person(level)).c_str()), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Node Name Body Type 1\n");
        EXPECT_EQ(m->boneCount, BONE_COUNT);
        for (PlayerBone* b : m->bones)
            ASSERT_NE(b, nullptr);
        // The thighs are named without the suffix in the file.
        EXPECT_STREQ(m->bones[BONE_LTHIGH]->name, "LThigh");
        EXPECT_STREQ(m->bones[BONE_RTHIGH]->name, "RThigh");
        // Pelvis and collarbones carry no points: rewritten from type 0.
        EXPECT_EQ(m->bones[BONE_PELVIS]->type, PC_TYPE_BONE);
        EXPECT_EQ(m->bones[BONE_PELVIS]->pointCount, 0);
        // Level 0 has neither separate heads nor a number node; the other levels have four heads
        // and a number.
        EXPECT_EQ(m->headCount, level == 0 ? 0 : 4);
        EXPECT_EQ(m->number != nullptr, level != 0);
        ASSERT_NE(m->body, nullptr);
        EXPECT_LT(m->body->capacity, PC_MAXVERTICES);
        // Posed parents as the posed hierarchy; the root has none.
        EXPECT_EQ(m->bones[BONE_LOWERTORSO]->parent, nullptr);
        // In the posed hierarchy the upper arm hangs straight from the upper torso. The rest
        // hierarchy puts the collarbone between them, as a later test shows.
        EXPECT_EQ(m->bones[BONE_LUPPERARM]->parent, m->bones[BONE_UPPERTORSO]);
        EXPECT_EQ(m->bones[BONE_RTHIGH]->parent, m->bones[BONE_LOWERTORSO]);
        // Rigid vertices first: each group's rigid run below the rigid count,
        // its blended points at or above it.
        const PlayerModelNode* body = m->body;
        // Both kinds must be present, or the loop below would pass without having checked one side
        // of the split.
        EXPECT_GT(body->rigidCount, 0);
        EXPECT_GT(body->blendedCount, 0);
        EXPECT_EQ(body->rigidCount + body->blendedCount, body->capacity);
        for (int32_t g = 0; g < body->groupCount; ++g) {
            // The first fullCount numbers of a group are its rigid points and the rest are
            // blended. Since rigid vertices are numbered first in the body, comparing a number
            // with rigidCount tells which kind it is.
            const SkinGroup* s = body->groups[g];
            for (int32_t i = 0; i < s->pointCount; ++i) {
                if (i < s->fullCount) {
                    EXPECT_LT(s->vertexNumbers[i], (uint32_t)body->rigidCount);
                } else {
                    EXPECT_GE(s->vertexNumbers[i], (uint32_t)body->rigidCount);
                }
            }
        }
    }
    // Fewer faces at lower levels.
    SkinnedPlayerModel* low = generated(1);
    // The level 0 body carries its head in the same mesh and must still have the fewest faces.
    SkinnedPlayerModel* ulow = generated(0);
    SkinnedPlayerModel* high = generated(3);
    ASSERT_TRUE(low && ulow && high);
    EXPECT_LT(ulow->body->faceCount, low->body->faceCount);
    EXPECT_LT(low->body->faceCount, high->body->faceCount);
}

// The same type 0 node is loaded twice. With the skinned flag it becomes a bone without points,
// and without the flag a plain part. The tiny file already holds one bone and one part, so either
// way the matching count rises to 2.
TEST_F(ModelFile, TheSkinnedFlagDecidesWhatAnOpenNodeBecomes)
{
    for (uint32_t flag : {0u, 1u}) {
        mkpc::File f = tinyFile();
        f.skinned = flag;
        mkpc::Node open;
        open.type = 0;
        open.name = "Spare";
        f.nodes.push_back(open);
        PlayerModel* m = fresh();
        ASSERT_EQ(m->load(file(f).c_str()), 1);
        ASSERT_TRUE(m->link());
        PlayerModelNodeBase* n = m->findNode("Spare");
        ASSERT_NE(n, nullptr);
        if (flag) {
            EXPECT_EQ(n->type, PC_TYPE_BONE);
            // The dynamic_cast proves the object really is a PlayerBone before the static_cast on
            // the next line relies on it.
            ASSERT_NE(dynamic_cast<PlayerBone*>(n), nullptr);
            EXPECT_EQ(static_cast<PlayerBone*>(n)->pointCount, 0);
            EXPECT_EQ(m->boneCount, 2);
        } else {
            EXPECT_EQ(n->type, PC_TYPE_PLAIN);
            EXPECT_NE(dynamic_cast<PlayerModelNode*>(n), nullptr);
            EXPECT_EQ(m->partCount, 2);
        }
    }
}

TEST_F(ModelFile, TexturesFacesAndAFourCornerFace)
{
    mkpc::File f = tinyFile();
    // A quad between the two triangles: kept empty, its 80 bytes skipped.
    f.nodes[0].faces.insert(f.nodes[0].faces.begin() + 1,
                            mkpc::Face{1, {{3, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 0, 0}}});
    const std::vector<uint8_t> bytes = mkpc::write(f);
    const std::vector<uint8_t> plain = mkpc::write(tinyFile());
    EXPECT_EQ(bytes.size(), plain.size() + 80);
    PlayerModel* m = fresh();
    ASSERT_EQ(m->loadImage(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(m->textureCount, 3);
    // A texture entry holds either a name code or a colour: entry 0 has the code of boot and
    // colour 0, entry 2 has code 0 and a colour with its alpha set to FF.
    EXPECT_EQ(m->textureCodes[0], R3D_nameToCode("boot"));
    EXPECT_EQ(m->textureColours[0], 0u);
    EXPECT_EQ(m->textureCodes[2], 0u);
    EXPECT_EQ(m->textureColours[2], 0xFF0A141Eu);
    auto* body = static_cast<PlayerModelNode*>(m->nodes[0]);
    ASSERT_EQ(body->faceCount, 3);
    // The quad keeps its place in the array as an empty face, so the triangle after it is still
    // faces[2] and the face numbers of the file stay valid.
    EXPECT_EQ(body->faces[1].texture, 0u);
    // The OR is zero only when all three corner numbers are zero.
    EXPECT_EQ(body->faces[1].i0 | body->faces[1].i1 | body->faces[1].i2, 0u);
    EXPECT_EQ(body->faces[2].texture, R3D_nameToCode("face"));
    EXPECT_EQ(body->faces[2].i2, 3u);
    EXPECT_EQ(body->faces[2].uv[0], 0.25f);
    EXPECT_EQ(body->capacity, 4);
}

// The suffix is dropped on both sides: RThigh_1 finds RThigh, and LowerTorso finds LowerTorso_02.
// What remains must match as a whole, so Thigh does not find RThigh, and an empty name finds
// nothing.
TEST_F(ModelFile, FindNodeIgnoresCaseAndTrailingDigitsAndUnderscores)
{
    mkpc::File f = tinyFile();
    for (const char* name : {"RThigh", "LowerTorso_02", "Neck"}) {
        mkpc::Node n;
        n.name = name;
        f.nodes.push_back(n);
    }
    PlayerModel* m = fresh();
    ASSERT_EQ(m->load(file(f).c_str()), 1);
    struct Case {
        const char* want;
        const char* found;   // null: none
    } cases[] = {
        {"RThigh_1", "RThigh"}, {"RTHIGH", "RThigh"}, {"rthigh__9", "RThigh"}, {"LowerTorso", "LowerTorso_02"},
        {"NECK", "Neck"},       {"LThigh_1", nullptr}, {"Thigh", nullptr},     {"", nullptr},
    };
    for (const Case& c : cases) {
        PlayerModelNodeBase* n = m->findNode(c.want);
        if (c.found) {
            ASSERT_NE(n, nullptr) << c.want;
            EXPECT_STREQ(n->name, c.found) << c.want;
        } else {
            EXPECT_EQ(n, nullptr) << c.want;
        }
    }
}

TEST_F(ModelFile, MapPartPointsFacesIntoTheBankOrLeavesThem)
{
    // The one entry is 32 texels wide and 16 high and starts at x = 64, y = 0 of the page.
    TextureBank* b = bank({solid("boot", 64, 0, 32, 16, 0xFF000000u)});
    mkpc::File f = tinyFile();
    // The corners are chosen by texel: 1/32 of the width is exactly 1.0, 0.5 of the width is 16.0,
    // and 17/64 of the height is 4.25. Between them they cover both edges, a texel border and a
    // point inside a texel.
    f.nodes[0].faces[0].corners = {{0, 1.0 / 32, 0}, {1, 1, 1}, {2, 0.5, 17.0 / 32 / 2}};
    PlayerModel* m = fresh();
    ASSERT_EQ(m->load(file(f).c_str()), 1);
    auto* body = static_cast<PlayerModelNode*>(m->nodes[0]);
    const PcFace before = body->faces[0];
    body->mapPart("shrt", "boot", b, 1);   // no such entry: nothing changes
    EXPECT_EQ(memcmp(&before, &body->faces[0], sizeof before), 0);
    body->mapPart("boot", "boot", b, 1);
    // Away from the edges a coordinate moves to the centre of its texel, counted as the next whole
    // number up minus a half: 4.25 gives 4.5, and 16.0 gives 15.5. Near the edges it stops a
    // quarter texel short of the outer texel's centre line, at 0.75 or at the size minus 0.75.
    const PcFace& g = body->faces[0];
    EXPECT_EQ(g.texture, 1u);
    // Both u and v are stored as fractions of the page width, so multiplying by it turns either
    // one back into texels.
    const float page = (float)b->pageWidth;
    EXPECT_FLOAT_EQ(g.uv[0] * page, 64 + 0.5f);    // exactly 1.0 texels: the centre of texel 0
    EXPECT_FLOAT_EQ(g.uv[1] * page, 0 + 0.75f);    // below 1.0
    EXPECT_FLOAT_EQ(g.uv[2] * page, 64 + 31.25f);  // beyond w - 1
    EXPECT_FLOAT_EQ(g.uv[3] * page, 0 + 15.25f);   // beyond h - 1
    EXPECT_FLOAT_EQ(g.uv[4] * page, 64 + 15.5f);   // 16.0: on a border, the texel before
    EXPECT_FLOAT_EQ(g.uv[5] * page, 0 + 4.5f);     // 4.25
    // A mapped face is never mapped again; the other face kept its code.
    body->mapPart("boot", "boot", b, 7);
    // The face now holds 1 in place of the name code, so a second search for boot passes it by and
    // the 7 is not written.
    EXPECT_EQ(body->faces[0].texture, 1u);
    EXPECT_EQ(body->faces[1].texture, R3D_nameToCode("face"));
}

// Files that break the format's limits are refused, not trusted.
TEST_F(ModelFile, BadFilesAreRefused)
{
    // Each case spoils a fresh copy of the tiny file in one way, so a refusal can only come from
    // that one change.
    struct Case {
        const char* what;
        void (*spoil)(mkpc::File&);
    } cases[] = {
        {"a link beyond the nodes", [](mkpc::File& f) { f.nodes[1].parent = 2; }},
        {"a link below -1", [](mkpc::File& f) { f.nodes[0].third = -2; }},
        {"a texture entry beyond T", [](mkpc::File& f) { f.nodes[0].faces[0].texture = 3; }},
        {"a corner at 1000", [](mkpc::File& f) { f.nodes[0].faces[0].corners[1].vertex = 1000; }},
        {"a point on a bone node", [](mkpc::File& f) { f.nodes[1].points[0].mesh = 1; }},
        {"a point on no node", [](mkpc::File& f) { f.nodes[1].points[0].mesh = 9; }},
        {"a point beyond the mesh's vertices", [](mkpc::File& f) { f.nodes[1].points[0].vertex = 4; }},
        {"51 bones",
         [](mkpc::File& f) {
             // The tiny file already has one bone, so 50 more make 51.
             for (int i = 0; i < 50; ++i)
                 f.nodes.push_back(mkpc::Node{4, "B", -1, -1, -1, 0, {}, {}});
         }},
        {"51 parts",
         [](mkpc::File& f) {
             // With the tiny file's own mesh these 50 make 51 parts.
             for (int i = 0; i < 50; ++i)
                 f.nodes.push_back(mkpc::Node{3, "P", -1, -1, -1, 0, {}, {}});
         }},
        {"21 bones on one mesh",
         [](mkpc::File& f) {
             // Each added bone has one half-weight point on the same mesh. With the bone already
             // there, 21 bones share that mesh.
             for (int i = 0; i < 20; ++i)
                 f.nodes.push_back(mkpc::Node{2, "B", -1, -1, -1, 0, {}, {{0, 0, 0, 0, 0, 50}}});
         }},
        {"a vertex rigid under two bones",
         [](mkpc::File& f) {
             // Weight 100 makes a point rigid, and a vertex can be rigid under one bone only, so a
             // second full claim on it must be refused.
             f.nodes.push_back(mkpc::Node{2, "B", -1, -1, -1, 0, {}, {{0, 0, 0, 0, 3, 100}, {0, 0, 0, 0, 2, 100}}});
         }},
    };
    for (const Case& c : cases) {
        mkpc::File f = tinyFile();
        c.spoil(f);
        PlayerModel* m = fresh();
        testing::internal::CaptureStdout();
        const std::vector<uint8_t> bytes = mkpc::write(f);
        // Some faults show while reading and others while linking, so a refusal by either counts.
        // After a failed load the && keeps link from running.
        const bool ok = m->loadImage(bytes.data(), bytes.size()) && m->link();
        testing::internal::GetCapturedStdout();
        EXPECT_FALSE(ok) << c.what;
    }
    // Every cut of a good file is refused and reads nothing beyond it.
    const std::vector<uint8_t> good = mkpc::write(tinyFile());
    for (size_t n = 0; n < good.size(); ++n) {
        // The cut is copied into a vector of exactly n bytes, so a read past its end leaves the
        // allocation and a memory sanitizer can catch it. The lengths run from 0 to one byte short
        // of the whole file.
        std::vector<uint8_t> cut(good.begin(), good.begin() + (long)n);
        PlayerModel* m = fresh();
        EXPECT_EQ(m->loadImage(cut.data(), cut.size()), 0) << n;
    }
    // A model without a bone or Body is refused by open, naming the file.
    for (const char* drop : {"LThigh", "Body", "Head"}) {
        // The node is renamed and not removed, so the links between nodes by number stay valid and
        // the missing name is the only fault.
        mkpc::File f = mkpc::person(2);
        for (mkpc::Node& n : f.nodes)
            if (n.name == drop)
                n.name = "Renamed";
        PlayerModel* m = fresh();
        const std::string path = file(f);
        testing::internal::CaptureStdout();
        EXPECT_EQ(m->open(path.c_str()), 0) << drop;
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("bad model file " + path), std::string::npos) << out;
        // A refused open must leave the model empty, with none of the nodes it had read so far.
        EXPECT_EQ(m->nodeCount, 0);
    }
    PlayerModel* m = fresh();
    testing::internal::CaptureStdout();
    // A file that is not there gets its own message, apart from the one for a bad model.
    EXPECT_EQ(m->open((dir / "absent.pc").c_str()), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot open"), std::string::npos);
}

struct Skeleton : PlayerFixture {
    // A generated model's body in the rest pose, world coordinates (null
    // when the model cannot be made).
    PlayerModelNode* restBody(int level)
    {
        SkinnedPlayerModel* m = generated(level);
        if (!m)
            return nullptr;
        // The order matters: setPose gives the bones their local transforms, updateMatrices chains
        // them from the root, and bindPose then places the vertices by the result.
        const Pose p = restPose();
        m->setPose(&p);
        // With the identity as view and as root, camera space and world space are the same, so the
        // vertices come out in world coordinates.
        const R3DTransform id = identity();
        m->updateMatrices(&id, &id);
        m->body->bindPose();
        return m->body;
    }
};

TEST_F(Skeleton, IdentityRotationsPlaceEachJointAtTheChainedOffsets)
{
    SkinnedPlayerModel* m = generated(2);
    ASSERT_NE(m, nullptr);
    Pose p{};
    for (int j = 0; j < 16; ++j) {
        // Poses are 16.16 fixed point: 0x10000 is 1.0, so this is the identity rotation. Joint j
        // gets the offset (j + 1, -j / 2, 0.25), different for each joint, so a wrong parent shows
        // up in the sum.
        p.joint[j].rot[3] = 0x10000;
        p.joint[j].offset[0] = (j + 1) * 0x10000;
        p.joint[j].offset[1] = -j * 0x8000;
        p.joint[j].offset[2] = 0x4000;
    }
    m->setPose(&p);
    R3DTransform root = identity();
    root.t[0] = 100;
    root.t[2] = -50;
    const R3DTransform view = identity();
    m->updateMatrices(&view, &root);
    for (int j = 0; j < 16; ++j) {
        float want[3] = {100, 0, -50};
        // Walks from the joint up to the root and adds each offset on the way; the root's parent
        // is negative and ends the loop. Plain addition is enough because no joint turns.
        for (int b = j; b >= 0; b = PC_posedParent[b]) {
            want[0] += (float)(b + 1);
            want[1] += -0.5f * (float)b;
            want[2] += 0.25f;
        }
        const R3DTransform w = PC_boneWorld(m->bones[j]);
        const R3DTransform c = PC_boneCamera(m->bones[j]);
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(w.t[k], want[k]) << PC_boneNames[j];
            EXPECT_FLOAT_EQ(c.t[k], want[k]) << PC_boneNames[j];
        }
    }
    // The world transforms alone leave the camera transforms as they were.
    const R3DTransform before = PC_boneCamera(m->bones[BONE_LFOOT]);
    root.t[0] = -300;
    m->updateWorldMatrices(&root);
    const R3DTransform after = PC_boneCamera(m->bones[BONE_LFOOT]);
    EXPECT_EQ(memcmp(&before, &after, sizeof before), 0);
    // The foot's chain is joints 12, 11, 10 and 0, whose x offsets are 13, 12, 11 and 1.
    EXPECT_FLOAT_EQ(PC_boneWorld(m->bones[BONE_LFOOT]).t[0], -300.0f + 13 + 12 + 11 + 1);
}

TEST_F(Skeleton, RestTableScaledAndTheRestHierarchy)
{
    SkinnedPlayerModel* m = generated(2);
    ASSERT_NE(m, nullptr);
    m->setRestPose();
    // Bone lengths are the table's values times 6.095. The two lower legs differ slightly, 4.18106
    // against 4.17936, so swapped sides would be noticed.
    EXPECT_FLOAT_EQ(m->bones[BONE_UPPERTORSO]->local.t[0], 2.19470f * 6.095f);
    EXPECT_FLOAT_EQ(m->bones[BONE_LLOWLEG]->local.t[0], 4.18106f * 6.095f);
    EXPECT_FLOAT_EQ(m->bones[BONE_RLOWLEG]->local.t[0], 4.17936f * 6.095f);
    const R3DTransform root = identity();
    // The rest hierarchy writes its result into the camera transforms, which is why the checks
    // below read PC_boneCamera.
    m->updateRestMatrices(&root);
    // The arms hang from the collarbones, which sit at the upper torso.
    const R3DTransform collar = PC_boneCamera(m->bones[BONE_LCOLLAR]);
    const R3DTransform torso = PC_boneCamera(m->bones[BONE_UPPERTORSO]);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(collar.t[k], torso.t[k]);
    float elbow[3];
    // The upper arm must start at the far end of the collarbone, so a point one collarbone length
    // along the bone's own x axis is carried through the collarbone's transform and compared with
    // the arm's origin.
    const float along[3] = {1.82160f * 6.095f, 0, 0};
    R3D_transformPoint(along, &collar, elbow);
    const R3DTransform upper = PC_boneCamera(m->bones[BONE_LUPPERARM]);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(upper.t[k], elbow[k], 1e-4f);
}

TEST_F(Skeleton, TheRestPoseOfTheMotionsRebuildsTheGeneratedBody)
{
    for (int level : {0, 3}) {
        PlayerModelNode* body = restBody(level);
        ASSERT_NE(body, nullptr);
        // The body stands on the ground, about 94 tall with the head.
        float low = 1e9f, high = -1e9f;
        // Counts the vertices at height 26, where the knee rings lie.
        int knees = 0;
        for (int32_t v = 0; v < body->capacity; ++v) {
            const float y = body->vertices[4 * v + 1];
            low = std::min(low, y);
            high = std::max(high, y);
            knees += std::fabs(y - 26.0f) < 1e-3f;
        }
        EXPECT_NEAR(low, 0.0f, 1e-3f);
        // At level 0 the head is part of the body mesh, so it reaches 93.8. At level 3 the heads
        // are nodes of their own and the body ends at 79.5.
        EXPECT_NEAR(high, level == 0 ? 93.8f : 79.5f, 1e-3f);
        // Both bones of a knee put its shared ring in the same place.
        EXPECT_EQ(knees, 2 * (level == 0 ? 4 : 8));
    }
}

// A keeper's number goes onto his shirt back's picture centred at
// (64.5, 56.5) of 128 x 128: on every generated model that point of the
// picture lands once, in the middle of the back.  Round the tube the
// picture was split at the back's middle (the number showed in pieces at
// a side), and the band above the waist showed it again upside down.
TEST_F(Skeleton, TheShirtBacksMiddleIsTheMiddleOfTheBack)
{
    // The point is given as a fraction of the 128 x 128 picture, the same units as the faces' uv.
    const float target[2] = {64.5f / 128, 56.5f / 128};
    for (int level = 0; level < mkpc::LEVELS; ++level) {
        SCOPED_TRACE(mkpc::fileName(level));
        PlayerModelNode* body = restBody(level);
        ASSERT_NE(body, nullptr);
        int found = 0;
        for (int32_t i = 0; i < body->faceCount; ++i) {
            const PcFace& f = body->faces[i];
            if (f.texture != R3D_nameToCode("srtb"))
                continue;
            // The target's barycentric weights in the face's picture.
            const float* t = f.uv;
            // This is twice the signed area of the face in the picture. A face with next to no
            // area there has no usable weights and is skipped before the divisions.
            const float d = (t[3] - t[5]) * (t[0] - t[4]) + (t[4] - t[2]) * (t[1] - t[5]);
            if (std::fabs(d) < 1e-9f)
                continue;
            const float a = ((t[3] - t[5]) * (target[0] - t[4]) + (t[4] - t[2]) * (target[1] - t[5])) / d;
            const float b = ((t[5] - t[1]) * (target[0] - t[4]) + (t[0] - t[4]) * (target[1] - t[5])) / d;
            // A negative weight, or a sum above 1, puts the target outside the face. Points
            // exactly on an edge stay in, so two neighbouring faces may both count.
            if (a < 0 || b < 0 || a + b > 1)
                continue;
            const uint32_t v[3] = {f.i0, f.i1, f.i2};
            float at[3];
            // The weights found in the picture, applied to the face's three corners, give the
            // place on the body where that point of the picture appears. Vertices are four floats
            // apart.
            for (int k = 0; k < 3; ++k)
                at[k] = a * body->vertices[4 * v[0] + k] + b * body->vertices[4 * v[1] + k] +
                        (1 - a - b) * body->vertices[4 * v[2] + k];
            EXPECT_NEAR(at[0], 0.0f, 1.0f) << "face " << i;
            // The back of the body faces -z, so a picture point that landed on the chest would
            // fail here.
            EXPECT_LT(at[2], 0.0f) << "face " << i;
            EXPECT_GT(at[1], 60.0f) << "face " << i;   // the upper back
            ++found;
        }
        EXPECT_GE(found, 1);
        EXPECT_LE(found, 2);   // on an edge two faces share it
    }
}

TEST_F(Skeleton, SkinningProjectsRigidAndBlendedVerticesWhereTheBodyIs)
{
    SkinnedPlayerModel* m = generated(3);
    ASSERT_NE(m, nullptr);
    // A pose with the knee and elbow bent, so blended vertices matter.
    Pose p = restPose();
    p.joint[BONE_LLOWLEG].rot[2] = 0x8000;   // about z, not normalised on purpose: used as it comes
    // 0xDDB4 is about 0.866 and 0x8000 is 0.5, the cosine and sine of 30 degrees, so the knee
    // bends by 60 degrees. The elbow bends as far the other way.
    p.joint[BONE_LLOWLEG].rot[3] = 0xDDB4;
    p.joint[BONE_RLOWARM].rot[2] = -0x8000;
    p.joint[BONE_RLOWARM].rot[3] = 0xDDB4;
    m->setPose(&p);
    const R3DTransform id = identity();
    R3DTransform root = identity();
    root.t[0] = 20;
    root.t[2] = 30;
    m->updateMatrices(&id, &root);
    PlayerModelNode* body = m->body;
    body->bindPose();
    // The world positions are copied because skinning writes its projected results into the same
    // vertices array.
    std::vector<float> world(body->vertices, body->vertices + 4 * body->capacity);
    R3DTransform view;
    const float eye[3] = {-40, 80, -250}, target[3] = {20, 45, 30};
    R3D_lookAt(&view, eye, target);
    // Same pose and root, now with a real camera; only the view differs from the pass that gave
    // the world positions.
    m->updateMatrices(&view, &root);
    body->skinWithOutcodes();
    std::vector<float> want(4 * (size_t)body->capacity);
    std::vector<uint8_t> codes((size_t)body->capacity);
    R3D_setCamera(view.m, view.t);
    // The stride is in bytes: 16 is four floats, which matches the step of 4 in want.
    R3D_setOutputStride(16);
    for (int32_t v = 0; v < body->capacity; ++v)
        R3D_projectCoded(1, &world[4 * (size_t)v], &want[4 * (size_t)v], &codes[(size_t)v]);
    // Two ways must agree: skinning straight through the bones' camera transforms, and projecting
    // the finished world vertices one at a time. The tolerances allow for rounding along the two
    // paths, but the outcodes must be equal.
    for (int32_t v = 0; v < body->capacity; ++v) {
        EXPECT_NEAR(body->vertices[4 * v], want[4 * (size_t)v], 0.02f) << v;
        EXPECT_NEAR(body->vertices[4 * v + 1], want[4 * (size_t)v + 1], 0.02f) << v;
        EXPECT_NEAR(body->vertices[4 * v + 3], want[4 * (size_t)v + 3], 1e-5f) << v;
        EXPECT_EQ(body->outcodes[v], codes[(size_t)v]) << v;
    }
    // Plain skinning gives the same positions.
    std::vector<float> coded(body->vertices, body->vertices + 4 * body->capacity);
    // The same matrices are still set, so skin() must repeat the positions bit for bit, with no
    // tolerance.
    body->skin();
    for (int32_t v = 0; v < 4 * body->capacity; ++v)
        EXPECT_EQ(body->vertices[v], coded[(size_t)v]);
}

TEST_F(Skeleton, LightingNormalsOnlyWithPlayerLighting)
{
    for (uint32_t level : {0u, 2u}) {
        // Set before the model is made and prepared, because prepareLighting decides by it whether
        // the groups get normals.
        gamesettings.lightmaplevel = level;
        SkinnedPlayerModel* m = generated(2);
        ASSERT_NE(m, nullptr);
        m->prepareLighting();
        for (PlayerModelNode* n : {m->body, m->heads[0], m->heads[3]})
            for (int32_t g = 0; g < n->groupCount; ++g)
                EXPECT_EQ(n->groups[g]->normals != nullptr, level != 0);
        // The number node gets no normals at either level, unlike the body and the heads.
        for (int32_t g = 0; g < m->number->groupCount; ++g)
            EXPECT_EQ(m->number->groups[g]->normals, nullptr);
        EXPECT_EQ(m->body->vertexNormals, nullptr);   // the temporary arrays are gone
        const Pose p = restPose();
        m->setPose(&p);
        R3DTransform view;
        const float eye[3] = {0, 50, -300}, target[3] = {0, 50, 0};
        R3D_lookAt(&view, eye, target);
        const R3DTransform root = identity();
        m->updateMatrices(&view, &root);
        // A marker colour goes into every vertex first, so any colour that skin() writes can be
        // counted afterwards.
        for (int32_t v = 0; v < m->body->capacity; ++v)
            m->body->colours[v] = 0x12345678u;
        m->body->skin();
        int written = 0;
        for (int32_t v = 0; v < m->body->capacity; ++v)
            written += m->body->colours[v] != 0x12345678u;
        // With lighting each body vertex must have been coloured; without it skin() must leave the
        // colours alone.
        EXPECT_EQ(written, level ? m->body->capacity : 0);   // every body vertex belongs to a bone
    }
    // The setting is global, so it goes back to 0 for the tests that follow.
    gamesettings.lightmaplevel = 0;
}

} // namespace
