// Drawing a person: detail choice, the choice of the clipping draw, face
// and number cells, the referee's card, the held trophy and the software
// model's mesh order.
#include <gtest/gtest.h>

#include <cmath>

#include "match/team.h"
#include "playerfixture.h"
#include "scene/cutscenes/scene.h"
#include "scene/cutscenes/scenecam.h"
#include "scene/meshes/object3d.h"
#include "scene/players/plrdraw.h"
#include "scene/textures/batch.h"

namespace {

using namespace playertest;

// A model that records which draw drawPerson chose.
struct SpyModel : SkinnedPlayerModel {
    // Names of the draws in call order; a test that draws repeatedly clears it between draws,
    // while flags holds only the last call's value.
    std::vector<std::string> calls;
    uint32_t flags = 0;
    // Neither override calls the base class, so nothing is rendered and the test sees only which
    // draw was chosen and its flags.
    void draw(int32_t, int32_t, int32_t, uint32_t f) override
    {
        calls.push_back("draw");
        flags = f;
    }
    void drawClipped(int32_t, int32_t, int32_t, uint32_t f) override
    {
        calls.push_back("drawClipped");
        flags = f;
    }
};

struct PersonTest : PlayerFixture {
    // The library's rest pose is global, so it is kept here and put back in TearDown; otherwise
    // later tests would inherit this fixture's pose.
    Pose savedRest{};
    R3DTransform view{};

    void SetUp() override
    {
        PlayerFixture::SetUp();
        savedRest = molib.restPose;
        molib.restPose = restPose();   // what a pose without a motion is
        // Puts the camera 400 units in front of the origin, the depth the detail test counts on.
        look(0, -400);
    }
    void TearDown() override
    {
        molib.restPose = savedRest;
        // The trophy test points this global at a cup it deletes itself, so the pointer must not
        // outlive the test.
        PLRDRAW_state.cup = nullptr;
        PlayerFixture::TearDown();
    }
    // The camera at (x, 50, z) looking along +z.
    void look(float x, float z)
    {
        // Eye and target share x and height, so the view is level and a point's camera depth is
        // simply its z minus the eye's z.
        const float eye[3] = {x, 50, z}, target[3] = {x, 50, z + 100};
        R3D_lookAt(&view, eye, target);
    }
    // Builds an unrotated person standing on the ground at (x, z). Number slot 0 is an outfield
    // shirt, and the texture banks stay empty unless the test fills them in.
    static PlayerSlot slotAt(SkinnedPlayerModel* m, float x, float z)
    {
        PlayerSlot s{};
        R3D_identity(&s.root);
        s.root.t[0] = x;
        s.root.t[1] = 0;
        s.root.t[2] = z;
        s.nearModel = m;
        s.numberSlot = 0;
        return s;
    }
};

TEST_F(PersonTest, DetailByViewDistanceAndKeeperModels)
{
    // The models are never drawn; only their addresses matter, to see which entry chooseDetail
    // picked.
    SkinnedPlayerModel* models[6];
    for (int i = 0; i < 6; ++i)
        models[i] = fresh<SkinnedPlayerModel>();
    const float pos[3] = {0, 0, 0};
    PlayerSlot s{};
    // Bit 0 of the result means visible. This first call is also needed for its side effect, the
    // slot's viewDistance, from which all the thresholds below are built.
    ASSERT_EQ(PLRDRAW_chooseDetail(&s, &view, models, pos) & 1, 1);
    // Thresholds placed around the measured distance hit the boundaries exactly, whatever the
    // projection's scale. Here the distance is the depth 400 times viewHeightPerDepth.
    const float d = s.viewDistance;
    EXPECT_NEAR(d, R3D_viewState.viewHeightPerDepth * 400.0f, 0.01f);
    EXPECT_EQ(s.cameraRoot.t[2], 400.0f);
    struct Case {
        float near, middle, far;
        // Indices into models. Outfield players and keepers have separate high (3, 5) and medium
        // (2, 4) models but share the two low ones, 1 and 0.
        int outfield, keeper;
    } cases[] = {
        {d + 1, d + 2, d + 3, 3, 5},   // below near: high
        {d, d + 2, d + 3, 2, 4},       // exactly near: medium
        {d - 2, d, d + 3, 1, 1},       // exactly middle: the second low reference
        {d - 3, d - 2, d, 0, 0},       // exactly far: the first low reference
    };
    // The distances are global settings, so they are saved before the cases overwrite them and
    // restored further down.
    const float saved[3] = {gamesettings.loddist[0], gamesettings.loddist[1], gamesettings.loddist[2]};
    for (const Case& c : cases) {
        gamesettings.loddist[0] = c.near;
        gamesettings.loddist[1] = c.middle;
        gamesettings.loddist[2] = c.far;
        // Slot 3 stands for any outfield shirt; the same distances are then tried with the
        // keeper's slot, which must lead to the keeper column.
        s.numberSlot = 3;
        PLRDRAW_chooseDetail(&s, &view, models, pos);
        EXPECT_EQ(s.nearModel, models[c.outfield]);
        s.numberSlot = PLRDRAW_KEEPERSLOT;
        PLRDRAW_chooseDetail(&s, &view, models, pos);
        EXPECT_EQ(s.nearModel, models[c.keeper]);
    }
    // The default distances: 300 chooses medium.
    gamesettings.loddist[0] = 300.0f;
    gamesettings.loddist[1] = 700.0f;
    gamesettings.loddist[2] = 1200.0f;
    // Dividing by viewHeightPerDepth cancels the factor chooseDetail multiplies by, so the view
    // distance comes out at 300, right on the near threshold.
    look(0, -300.0f / R3D_viewState.viewHeightPerDepth);
    s.numberSlot = 3;
    PLRDRAW_chooseDetail(&s, &view, models, pos);
    EXPECT_NEAR(s.viewDistance, 300.0f, 0.01f);
    // The distance may round to just under 300, which selects the high model, or to 300 and above,
    // which selects the medium one, so both are accepted.
    EXPECT_TRUE(s.nearModel == models[2] || s.nearModel == models[3]);
    for (int k = 0; k < 3; ++k)
        gamesettings.loddist[k] = saved[k];
    // Behind the camera: not visible, the slot's model untouched.
    const float behind[3] = {0, 0, -2000};
    // Cleared first, so that a write to the slot for a hidden person would show. The camera looks
    // along +z, so z = -2000 lies behind it.
    s.nearModel = nullptr;
    EXPECT_EQ(PLRDRAW_chooseDetail(&s, &view, models, behind), 0);
    EXPECT_EQ(s.nearModel, nullptr);
}

TEST_F(PersonTest, SphereTestsChooseTheClippingDraw)
{
    SpyModel* m = generated<SpyModel>(2);
    ASSERT_NE(m, nullptr);
    PlayerSlot inside = slotAt(m, 0, 0);
    PLRDRAW_drawPerson(&inside, &view, 1, nullptr);
    ASSERT_EQ(m->calls.size(), 1u);
    EXPECT_EQ(m->calls[0], "draw");
    // The whole person is on screen, so the visible flag is set and the clip flag is not.
    EXPECT_EQ(m->flags & (PLRDRAW_VISIBLE | PLRDRAW_CLIP), PLRDRAW_VISIBLE);
    // This compares addresses: the model is pointed at the slot's own bank array and holds no
    // copy, so the slot has to stay alive while the model draws.
    EXPECT_EQ(m->kit, inside.banks);
    // Half across the screen's edge: one sphere crossing is enough.
    float edge = 0;
    // Moves the person sideways in steps of 2 until the clip flag first appears. Such small steps
    // stop at the first crossing, when most of the body is still on screen.
    for (float x = 0; x < 2000; x += 2) {
        PlayerSlot s = slotAt(m, x, 0);
        m->calls.clear();
        PLRDRAW_drawPerson(&s, &view, 1, nullptr);
        if (m->flags & PLRDRAW_CLIP) {
            edge = x;
            break;
        }
    }
    // Zero would mean that the flag never came up, or that it was already set for a person in the
    // middle of the screen.
    ASSERT_GT(edge, 0);
    // calls was emptied before the draw that set the flag, so its last entry belongs to that draw.
    EXPECT_EQ(m->calls.back(), "drawClipped");
    // Facing the camera in the rest pose: the head is not behind the torso.
    EXPECT_EQ(m->flags & PLRDRAW_HEADBACK, 0u);
}

TEST_F(PersonTest, LightingVectorsAndTheNumberBiasOnTheHardwarePath)
{
    SpyModel* m = generated<SpyModel>(2);
    ASSERT_NE(m, nullptr);
    // The lighting vectors and the number bias are set only on the hardware path, so it is
    // selected explicitly.
    gamesettings.software = 0;
    // Each light takes 8 floats and starts with its position: (0, 5000, 0) and (100, 5000, 100).
    const float lights[16] = {0, 5000, 0, 0, 0, 0, 0, 0, 100, 5000, 100, 0, 0, 0, 0, 0};
    // Already of unit length (0.36 + 0.64 = 1), so it can serve as a light direction as it stands.
    const float frameLight[3] = {0.6f, 0.8f, 0};
    memcpy(SKIN_lighting.light, frameLight, sizeof frameLight);
    PLRDRAW_state.cameraPosition[0] = 1000;
    // Height 56 matches the body height used for the eye vector, which therefore has no vertical
    // part and is exactly (0, 0, -1).
    PLRDRAW_state.cameraPosition[1] = 56;
    PLRDRAW_state.cameraPosition[2] = 2000 - 300;
    PlayerSlot s = slotAt(m, 1000, 2000);
    // Set by hand because chooseDetail, which normally fills it in, is not called here; the number
    // bias is derived from it.
    s.viewDistance = 250.0f;
    look(1000, 2000 - 300);
    // One light: the frame's direction stays.
    PLRDRAW_drawPerson(&s, &view, 1, lights);
    EXPECT_EQ(SKIN_lighting.light[0], 0.6f);
    EXPECT_EQ(SKIN_lighting.light[1], 0.8f);
    // The eye straight behind (-z from the person at body height): V halfway.
    EXPECT_NEAR(SKIN_lighting.halfVector[0], 0.3f, 1e-5f);
    // The half vector is the plain average of light and eye directions, not normalised: x = (0.6 +
    // 0) / 2 = 0.3 and z = (0 - 1) / 2 = -0.5.
    EXPECT_NEAR(SKIN_lighting.halfVector[2], -0.5f, 1e-5f);
    // The bias shrinks with distance: at 250 it is -0.004.
    EXPECT_NEAR(PLRDRAW_state.numberBias, -1.0f / 250.0f, 1e-5f);
    // Two lights: the direction from the person's place.
    PLRDRAW_drawPerson(&s, &view, 2, lights);
    // With two lights the direction depends on where the person stands, not on the lights'
    // positions. For (1000, 2000) it is (0.25, 1, 0.7), of length about 1.246, which normalises to
    // about (0.201, 0.803, 0.562).
    const float l[3] = {1000 * 0.00025f, 1.0f, 2000 * 0.00035f};
    const float n = std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(SKIN_lighting.light[k], l[k] / n, 1e-6f);
    // The software renderer leaves them alone.
    gamesettings.software = 1;
    // The two-light draw above replaced the direction, so the frame's value is put back first; a
    // changed value afterwards could then come only from the software path.
    memcpy(SKIN_lighting.light, frameLight, sizeof frameLight);
    PLRDRAW_drawPerson(&s, &view, 2, lights);
    EXPECT_EQ(SKIN_lighting.light[0], 0.6f);
    const float up[3] = {0, 1, 0};
    // Both vectors are global, so they are left pointing straight up rather than at this test's
    // values.
    memcpy(SKIN_lighting.light, up, sizeof up);
    memcpy(SKIN_lighting.halfVector, up, sizeof up);
}

TEST_F(PersonTest, NumberCellsFaceCellsAndNoNumberForKeepersAndTheReferee)
{
    dress();
    SkinnedPlayerModel* m = generated(2);
    ASSERT_NE(m, nullptr);
    m->bindKitTextures(kit[KIT_KIT], kit[KIT_SKIN], kit[KIT_COMMON]);
    // Without vertices in both parts the counts below would compare zero with zero and prove
    // nothing.
    ASSERT_GT(m->numberPart.vertexCount, 0);
    ASSERT_GT(m->facePart[1].vertexCount, 0);
    // Face and number both go into the common bank's first batch, where they stay queued and can
    // be counted and read back.
    PrimitiveBatch* common = kit[KIT_COMMON]->batchA;
    struct Case {
        int32_t numberSlot;
        // Whether a number is expected. Shirt slots 0 to 19 index the cell table; the keeper, the
        // referee and -1 must not reach it.
        bool number;
    } cases[] = {{0, true}, {7, true}, {19, true}, {PLRDRAW_KEEPERSLOT, false}, {PLRDRAW_REFEREESLOT, false}, {-1, false}};
    for (const Case& c : cases) {
        // Resetting the three counts empties the batch without drawing it, so each case's vertices
        // start at index 0.
        common->vertexCount = common->indexCount = common->triangleCount = 0;
        PlayerSlot s = slotAt(m, 0, 0);
        for (int k = 0; k < KIT_WORDS; ++k)
            s.banks[k] = kit[k];
        s.numberSlot = c.numberSlot;
        // head picks the face part of the mesh, here facePart[1], while face picks the texture
        // cell it is shifted to.
        s.head = 1;
        s.face = 9;
        PLRDRAW_drawPerson(&s, &view, 1, nullptr);
        const int32_t faces = m->facePart[1].vertexCount;
        // The face is always expected; the number's vertices are added only for shirts that carry
        // one.
        const int32_t expected = faces + (c.number ? m->numberPart.vertexCount : 0);
        EXPECT_EQ(common->vertexCount, expected) << c.numberSlot;
        // The face moved to cell 9, the number to the slot's cell.
        const R3DVertex& f = common->vertices[0];
        // The cell is an offset added to the model's own coordinates, so subtracting those must
        // leave exactly the table entry.
        EXPECT_NEAR(f.u - m->facePart[1].uv[0], PLRDRAW_faceCells[9][0], 1e-6f);
        EXPECT_NEAR(f.v - m->facePart[1].uv[1], PLRDRAW_faceCells[9][1], 1e-6f);
        if (c.number) {
            // The face is queued before the number, so the number's first vertex follows directly
            // after the face's vertices.
            const R3DVertex& n = common->vertices[faces];
            EXPECT_NEAR(n.u - m->numberPart.uv[0], PLRDRAW_numberCells[c.numberSlot][0], 1e-6f);
            EXPECT_NEAR(n.v - m->numberPart.uv[1], PLRDRAW_numberCells[c.numberSlot][1], 1e-6f);
        }
    }
    // Literal values pin the table itself, since the checks above compare the drawing only with
    // whatever the table holds.
    EXPECT_EQ(PLRDRAW_numberCells[0][0], 0.75f);
    EXPECT_EQ(PLRDRAW_numberCells[0][1], 0.5f);
    common->vertexCount = common->indexCount = common->triangleCount = 0;
}

TEST_F(PersonTest, AHeadVariantWithoutItsNodeDrawsNoFace)
{
    dress();
    mkpc::File f = mkpc::person(2);
    // Renaming the node hides one head variant from the loader while leaving the rest of the file
    // intact.
    for (mkpc::Node& n : f.nodes)
        if (n.name == "HeadC")
            n.name = "Hat";
    SkinnedPlayerModel* m = fresh<SkinnedPlayerModel>();
    // Whatever open prints about this model is captured and dropped to keep the test output
    // readable.
    testing::internal::CaptureStdout();
    ASSERT_EQ(m->open(file(f).c_str()), 1);
    testing::internal::GetCapturedStdout();
    // This counts the variants found and is no upper limit for head: variant 2 is missing, yet
    // variant 3 keeps its index and is drawn below.
    EXPECT_EQ(m->headCount, 3);
    m->bindKitTextures(kit[KIT_KIT], kit[KIT_SKIN], kit[KIT_COMMON]);
    PrimitiveBatch* common = kit[KIT_COMMON]->batchA;
    for (int head : {2, 3}) {
        common->vertexCount = common->indexCount = common->triangleCount = 0;
        PlayerSlot s = slotAt(m, 0, 0);
        for (int k = 0; k < KIT_WORDS; ++k)
            s.banks[k] = kit[k];
        // A keeper has no shirt number, so every vertex in the batch must come from the face.
        s.numberSlot = PLRDRAW_KEEPERSLOT;
        s.head = head;
        PLRDRAW_drawPerson(&s, &view, 1, nullptr);
        EXPECT_EQ(common->vertexCount, head == 2 ? 0 : m->facePart[3].vertexCount) << head;
    }
    common->vertexCount = common->indexCount = common->triangleCount = 0;
}

TEST_F(PersonTest, TheCardIsInTheFlaggedHandTheRightWithBoth)
{
    // 0x100 flags the right hand and 0x20 the left; right wins when both are set, and other bits
    // alone give -1, no card.
    EXPECT_EQ(PLRDRAW_cardHand(0x20 | 0x100), BONE_RHAND);
    EXPECT_EQ(PLRDRAW_cardHand(0x100), BONE_RHAND);
    EXPECT_EQ(PLRDRAW_cardHand(0x20), BONE_LHAND);
    EXPECT_EQ(PLRDRAW_cardHand(0x1 | 0x2 | 0x4), -1);
    SkinnedPlayerModel* m = generated(2);
    ASSERT_NE(m, nullptr);
    const Pose p = restPose();
    // The pose must be set before updateMatrices, which turns it into the bone matrices that the
    // card and the checks below read.
    m->setPose(&p);
    R3DTransform root = identity();
    m->updateMatrices(&view, &root);
    recorder.triangles.clear();
    PLRDRAW_drawCard(m, PLRDRAW_cardHand(0x120), &view, 0xFFC80F0Fu);
    // A quad is two triangles, and drawing it from both sides makes four.
    ASSERT_EQ(recorder.triangles.size(), 4u);   // both sides
    // The quad lies at the right hand, in the card's colour.
    const R3DTransform hand = PC_boneCamera(m->bones[BONE_RHAND]);
    const R3DTransform other = PC_boneCamera(m->bones[BONE_LHAND]);
    // The bone positions are already in camera space, so they are projected with an identity
    // camera; using the view here would apply it twice.
    R3D_setCamera(identity().m, identity().t);
    R3D_setOutputStride(32);
    R3DVertex h[2]{};
    const float pts[6] = {hand.t[0], hand.t[1], hand.t[2], other.t[0], other.t[1], other.t[2]};
    R3D_project(2, pts, h);
    const scenetest::Tri& t = recorder.triangles[0];
    EXPECT_EQ(t.v[0].colour, 0xFFC80F0Fu);
    const float cx = (t.v[0].x + t.v[1].x + t.v[2].x) / 3;
    // Only the horizontal distance is compared: the triangle's centre must lie nearer to the right
    // hand's screen position than to the left's.
    EXPECT_LT(std::fabs(cx - h[0].x), std::fabs(cx - h[1].x));
}

TEST_F(PersonTest, TheTrophyIsHeldBetweenTheHands)
{
    // The motion name is matched by its start and without regard to case, so a trailing letter is
    // accepted, but a different digit or a shorter name is not.
    EXPECT_TRUE(PLRDRAW_holdsTrophy("AXSHTB2"));
    EXPECT_TRUE(PLRDRAW_holdsTrophy("axshtb2L"));
    EXPECT_FALSE(PLRDRAW_holdsTrophy("AXSHTB1"));
    EXPECT_FALSE(PLRDRAW_holdsTrophy("AXSH"));
    SkinnedPlayerModel* m = generated(2);
    ASSERT_NE(m, nullptr);
    const Pose p = restPose();
    m->setPose(&p);
    R3DTransform root = identity();
    // Moving the body off the origin shows that the cup is placed in world space and not relative
    // to the body.
    root.t[0] = 40;
    m->updateMatrices(&view, &root);
    Object3D* cup = new (ARENA_NEW) Object3D;
    ASSERT_NE(cup, nullptr);
    PLRDRAW_holdBetweenHands(m, cup, &view);
    // The new cup was given no transform, so the call itself has to supply one.
    ASSERT_NE(cup->getTransform(), nullptr);
    const R3DTransform l = PC_boneWorld(m->bones[BONE_LHAND]);
    const R3DTransform r = PC_boneWorld(m->bones[BONE_RHAND]);
    const R3DTransform* t = cup->getTransform();
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(t->t[k], (l.t[k] + r.t[k]) / 2);
    EXPECT_NEAR(t->t[0], 40.0f, 1e-3f);   // the hands hang either side of the body
    // Each row of the rotation must have length 1, so the cup is neither stretched nor shrunk by
    // being held.
    for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(std::hypot(t->m[3 * row], t->m[3 * row + 1], t->m[3 * row + 2]), 1.0f, 1e-5f);
    ARENA_delete(cup);
}

TEST_F(PersonTest, OnlyATrophyMotionInATrophySceneHoldsTheCup)
{
    SkinnedPlayerModel* m = generated(2);
    ASSERT_NE(m, nullptr);
    Object3D* cup = new (ARENA_NEW) Object3D;
    ASSERT_NE(cup, nullptr);
    PLRDRAW_state.cup = cup;
    // drawPerson finds the motion's name through team, player record, channel and descriptor, so a
    // minimal chain of these is built on the stack.
    PlayerRecord player{};
    MotionChannel channel{};
    MotionDescriptor desc{};
    player.motion.channel = &channel;
    channel.desc = &desc;
    PlayerRecord* saved = matchteams[1].players[4];
    // The record lives on this test's stack, so the real pointer must go back into the team before
    // the test ends.
    matchteams[1].players[4] = &player;
    const uint16_t savedState = scenestateword, savedCode = scene.code;
    struct Case {
        // The cup is held only if all conditions agree: a trophy motion, the playing state, a
        // trophy scene (256 and 288 qualify, 32 does not) and a person from one of the teams. Each
        // false row breaks just one of them.
        const char* motion;
        uint16_t state, code;
        int32_t team;
        bool held;
    } cases[] = {
        {"AXSHTB2", SCENESTATE_PLAYING, 256, 1, true},  {"axshtb2b", SCENESTATE_PLAYING, 288, 1, true},
        {"AXSHTB2", SCENESTATE_PLAYING, 32, 1, false},  {"AXSHTB2", 0, 272, 1, false},
        {"KDRIVE1", SCENESTATE_PLAYING, 256, 1, false}, {"AXSHTB2", SCENESTATE_PLAYING, 256, 2, false},
    };
    for (const Case& c : cases) {
        // Only the letters are copied, so the cleared field supplies the terminating zero and
        // removes the previous case's longer name.
        memset(desc.name, 0, sizeof desc.name);
        memcpy(desc.name, c.motion, strlen(c.motion));
        scenestateword = c.state;
        scene.code = c.code;
        PlayerSlot s = slotAt(m, 120, 0);
        s.team = c.team;
        s.index = 4;
        // An unrotated matrix with a marker position of -999, which no held cup could have here.
        const float far[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, -999, -999, -999};
        // Before it is first held the cup has no transform to mark; in that first case simply
        // gaining one counts as being moved.
        if (cup->getTransform())
            cup->setMatrix(far);
        PLRDRAW_drawPerson(&s, &view, 1, nullptr);
        const bool moved = cup->getTransform() && cup->getTransform()->t[0] != -999;
        EXPECT_EQ(moved, c.held) << c.motion << " " << c.code << " " << c.team;
        if (moved) {
            // The slot stands at x = 120 and the hands hang evenly on both sides, so their
            // midpoint has the same x.
            EXPECT_NEAR(cup->getTransform()->t[0], 120.0f, 1e-3f);
        }
    }
    scenestateword = savedState;
    scene.code = savedCode;
    matchteams[1].players[4] = saved;
    ARENA_delete(cup);
}

// The software model: 13 meshes in the order of the depth flags.
struct SoftwareModel : PersonTest {
    BatchedPlayerModel* m = nullptr;
    void SetUp() override
    {
        PersonTest::SetUp();
        // Fills the kit banks that the model is bound to below.
        dress();
        m = generated<BatchedPlayerModel>(2);
        ASSERT_NE(m, nullptr);
        m->bindKitTextures(kit[KIT_KIT], kit[KIT_SKIN], kit[KIT_COMMON]);
        const Pose p = restPose();
        m->setPose(&p);
        R3DTransform root = identity();
        m->updateMatrices(&view, &root);
        // These tests call draw directly, so the kit pointer that drawPerson would set is set
        // here.
        m->kit = kit;
    }
    // The meshes drawn, by their triangle counts, and where the common
    // bank's draw came.
    std::vector<int> drawnMeshes() const { return recorder.meshes; }
    // Turns mesh numbers into the triangle counts the recorder stores. Meshes without triangles
    // are left out, since they would leave no entry there.
    std::vector<int> expected(std::initializer_list<int> order) const
    {
        std::vector<int> out;
        for (int i : order)
            if (m->meshes[i].primitiveCount > 0)
                out.push_back(m->meshes[i].primitiveCount);
        return out;
    }
};

TEST_F(SoftwareModel, EveryMeshHoldsItsFacesAndTheBodyIsCovered)
{
    int total = 0;
    for (int i = 0; i < BATCHED_MESHES; ++i) {
        EXPECT_GT(m->meshes[i].primitiveCount, 0) << i;
        total += m->meshes[i].primitiveCount;
    }
    // Every body face but the face's own lands in some mesh; faces that
    // use two bones of one mesh's pair are not taken twice.
    int bodyFaces = 0;
    // The comparison adds 1 for each face whose texture is not 10. If a face were dropped or put
    // into two meshes, this sum and the meshes' total would differ.
    for (int32_t i = 0; i < m->body->faceCount; ++i)
        bodyFaces += m->body->faces[i].texture != 10;
    EXPECT_EQ(total, bodyFaces);
}

TEST_F(SoftwareModel, MeshOrderFollowsTheNearHandAndTheShirtFlags)
{
    struct Case {
        uint32_t flags;
        // The far side's meshes come first and the near side's last. Mesh 8 is drawn before the
        // near side's last two meshes, or after them when that side's back flag is set. The last
        // row shows that the far side's back flag changes nothing.
        std::initializer_list<int> order;
    } cases[] = {
        {0, {1, 3, 5, 12, 10, 7, 0, 2, 4, 6, 8, 11, 9}},
        {PLRDRAW_LEFTBACK, {1, 3, 5, 12, 10, 7, 0, 2, 4, 6, 11, 9, 8}},
        {PLRDRAW_RIGHTNEAR, {0, 2, 4, 11, 9, 6, 1, 3, 5, 7, 8, 12, 10}},
        {PLRDRAW_RIGHTNEAR | PLRDRAW_RIGHTBACK, {0, 2, 4, 11, 9, 6, 1, 3, 5, 7, 12, 10, 8}},
        {PLRDRAW_RIGHTNEAR | PLRDRAW_LEFTBACK, {0, 2, 4, 11, 9, 6, 1, 3, 5, 7, 8, 12, 10}},
    };
    for (const Case& c : cases) {
        recorder.meshes.clear();
        recorder.log.clear();
        m->draw(0, 0, 0, c.flags);
        EXPECT_EQ(drawnMeshes(), expected(c.order)) << c.flags;
    }
    // Clipped: the same order through the clipping mesh draw.
    recorder.meshes.clear();
    m->drawClipped(0, 0, 0, PLRDRAW_RIGHTNEAR);
    EXPECT_EQ(drawnMeshes(), expected({0, 2, 4, 11, 9, 6, 1, 3, 5, 7, 8, 12, 10}));
}

TEST_F(SoftwareModel, TheFaceComesFirstWhenTheHeadIsBehind)
{
    for (uint32_t flags : {0u, (uint32_t)PLRDRAW_HEADBACK}) {
        recorder.log.clear();
        // The keeper's slot leaves out the number, so the first point mesh in the log can only be
        // the face.
        m->draw(0, PLRDRAW_KEEPERSLOT, 0, flags);
        // The common bank's batches go out as point meshes; the body meshes
        // as triangle meshes.
        int firstMesh = -1, firstFace = -1;
        for (int i = 0; i < (int)recorder.log.size(); ++i) {
            const std::string& l = recorder.log[(size_t)i];
            // rfind with position 0 tests only the start of the string, so this is a prefix
            // comparison.
            if (firstMesh < 0 && l.rfind("drawtrimesh", 0) == 0)
                firstMesh = i;
            if (firstFace < 0 && l.rfind("drawpointmesh", 0) == 0)
                firstFace = i;
        }
        // Both must be found first: an index still at -1 would satisfy one of the order checks by
        // accident.
        ASSERT_GE(firstMesh, 0);
        ASSERT_GE(firstFace, 0);
        if (flags) {
            EXPECT_LT(firstFace, firstMesh);
        } else {
            EXPECT_GT(firstFace, firstMesh);
        }
    }
}

} // namespace
