// Player shadows: the blob buffer's template and batching, the projection
// factors and ground points, the colours by light count and distance, the
// choice of blob or silhouette, and lights that cannot cast a shadow.
#include <gtest/gtest.h>

#include "match/mo.h"
#include "playerfixture.h"
#include "scene/players/blobshadow.h"
#include "scene/players/plrdraw.h"

namespace {

using namespace playertest;

// The buffer is global and shared by all tests here, so each test that counts its contents calls
// BLOBSHADOW_begin first.
BlobShadowBuffer& B = BLOBSHADOW_buffer;

struct ShadowTest : PlayerFixture {
    Pose savedRest{};
    R3DTransform view{};
    TextureBank* shadows = nullptr;
    SkinnedPlayerModel* model = nullptr;
    PlayerSlot slot{};

    void SetUp() override
    {
        PlayerFixture::SetUp();
        savedRest = molib.restPose;
        molib.restPose = restPose();
        // Looking down at the origin from above and behind.
        const float eye[3] = {0, 400, -600}, target[3] = {0, 0, 0};
        R3D_lookAt(&view, eye, target);
        // The three entries lie side by side in the sheet: body at x 0 to 32, leg 32 to 48, arm 48
        // to 64. The template test reads its coordinates back from them.
        shadows = bank({solid("sbod", 0, 0, 32, 32, 0x80000000), solid("sleg", 32, 0, 16, 32, 0x80000000),
                        solid("sarm", 48, 0, 16, 32, 0x80000000)});
        // The bank has to exist by now, because the buffer's texture coordinates are taken from
        // its entries.
        BLOBSHADOW_init(shadows);
        model = generated(1);
        ASSERT_NE(model, nullptr);
        R3D_identity(&slot.root);
        slot.root.t[0] = slot.root.t[1] = slot.root.t[2] = 0;
        slot.nearModel = model;
        // Team 0, player 1: the same actor that pose() reads, so the slot and the model describe
        // one person.
        slot.team = 0;
        slot.index = 1;
    }
    void TearDown() override
    {
        molib.restPose = savedRest;
        // Detaches the buffer from this test's bank before the base class cleans up.
        BLOBSHADOW_init(nullptr);
        PLRDRAW_state.cameraPosition[0] = PLRDRAW_state.cameraPosition[1] = PLRDRAW_state.cameraPosition[2] = 0;
        PlayerFixture::TearDown();
    }
    // Must run before a blob is drawn directly or expected() is called, since both work from the
    // bones' world matrices.
    void pose()
    {
        model->setPoseFromActor(0, 1);
        model->updateWorldMatrices(&slot.root);
    }
    // A joint's ground point along (sx, sz), projected as the buffer has it.
    R3DVertex expected(int bone, float sx, float sz, float drop) const
    {
        const R3DTransform w = PC_boneWorld(model->bones[bone]);
        const float y = w.t[1] - drop;
        // The point slides along the light by its height times the factor and lands at y = 0. A
        // joint at height 20 with factor 0.4 moves 8 units; a drop of 10 leaves height 10 and a
        // shift of 4.
        const float p[3] = {w.t[0] + y * sx, 0, w.t[2] + y * sz};
        // This changes the renderer's global camera and output stride, so the values are computed
        // after the shadow under test has been drawn.
        R3D_setCamera(view.m, view.t);
        R3D_setOutputStride(32);
        R3DVertex v{};
        R3D_project(1, p, &v);
        return v;
    }
};

TEST_F(ShadowTest, TemplateRepeatsIndicesAndCoordinatesForEveryShadow)
{
    float u, v, tlu, tlv, tru, tmp;
    // Vertex 0: the middle of the leg entry's bottom edge.
    shadows->getUVTopLeft("sleg", &tlu, &tlv);
    shadows->getUVTopRight("sleg", &tru, &tmp);
    shadows->getUVBottomLeft("sleg", &u, &v);
    // u is halfway between the entry's left and right edges, while v is taken from its bottom
    // edge.
    EXPECT_FLOAT_EQ(B.vertices[0].u, (tlu + tru) / 2);
    EXPECT_FLOAT_EQ(B.vertices[0].v, v);
    // Vertex 24 copies the hip corner on the body entry's bottom left.
    shadows->getUVBottomLeft("sbod", &u, &v);
    EXPECT_FLOAT_EQ(B.vertices[24].u, u);
    EXPECT_FLOAT_EQ(B.vertices[24].v, v);
    // The first copy and the last of the 20 shadows stand for all of them.
    for (int k : {1, 19}) {
        for (int i = 0; i < BLOB_INDICES; ++i)
            ASSERT_EQ(B.indices[k * BLOB_INDICES + i], B.indices[i] + BLOB_VERTICES * k) << k << " " << i;
        for (int i = 0; i < BLOB_VERTICES; ++i) {
            // Texture coordinates and indices are prepared once for all 20; drawing a shadow then
            // has to fill in only what changes from person to person.
            EXPECT_EQ(B.vertices[k * BLOB_VERTICES + i].u, B.vertices[i].u);
            EXPECT_EQ(B.vertices[k * BLOB_VERTICES + i].colour, 0xFFFFFFFFu);
        }
    }
    // Vertex 23 is never named by a triangle.
    for (int i = 0; i < BLOB_INDICES; ++i)
        EXPECT_NE(B.indices[i], 23);
}

TEST_F(ShadowTest, FactorsArePushedAwayFromZero)
{
    // The sign is kept and the size raised to at least 0.4, so -0.1 becomes -0.4 while 1.2 passes
    // unchanged. Zero counts as positive.
    const struct {
        float in, out;
    } cases[] = {{0, 0.4f}, {0.39f, 0.4f}, {0.4f, 0.4f}, {-0.1f, -0.4f}, {-0.4f, -0.4f}, {1.2f, 1.2f}, {-1.5f, -1.5f}};
    for (auto c : cases)
        EXPECT_FLOAT_EQ(BLOBSHADOW_pushFactor(c.in), c.out) << c.in;
}

TEST_F(ShadowTest, LightStraightAboveProjectsFeetAlongFactorsOfPointFour)
{
    PLRDRAW_state.cameraPosition[0] = 5000;   // far: a blob
    pose();
    // A light directly overhead gives factors close to zero, which are pushed up to 0.4 on both
    // axes.
    const float light[BLOB_LIGHTFLOATS] = {0, 3000, 0};
    BLOBSHADOW_begin();
    BLOBSHADOW_personStep(&slot, &view, 1, light);
    ASSERT_EQ(B.triangles, BLOB_TRIANGLES);
    // The left foot from 10 below its joint, the right foot from the joint.
    const R3DVertex lf = expected(BONE_LFOOT, 0.4f, 0.4f, 10.0f), rf = expected(BONE_RFOOT, 0.4f, 0.4f, 0);
    EXPECT_NEAR(B.vertices[0].x, lf.x, 1e-3);
    EXPECT_NEAR(B.vertices[0].y, lf.y, 1e-3);
    EXPECT_NEAR(B.vertices[6].x, rf.x, 1e-3);
    EXPECT_NEAR(B.vertices[6].y, rf.y, 1e-3);
    // A control: the foot without the drop must land somewhere else, or the checks above could not
    // tell whether the 10 units were applied. They shift the ground point by 10 x 0.4 = 4 along
    // both axes.
    const R3DVertex wrong = expected(BONE_LFOOT, 0.4f, 0.4f, 0);
    EXPECT_GT(std::fabs(B.vertices[0].y - wrong.y) + std::fabs(B.vertices[0].x - wrong.x), 1e-3);
    // One light: a white blob; the copies sit just in front of their hips.
    EXPECT_EQ(B.vertices[5].colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(B.vertices[24].z, B.vertices[3].z - 0.0001f);
    EXPECT_FLOAT_EQ(B.vertices[25].x, B.vertices[4].x);
}

TEST_F(ShadowTest, TwentiethShadowDrawsTheBatchAndTwentyFirstStartsAnother)
{
    pose();
    BLOBSHADOW_begin();
    for (int i = 0; i < 19; ++i)
        model->drawBlobShadow(0.5f, 0.5f, &view, 0xFFFFFFFF);
    // Nineteen shadows are only queued; nothing reaches the renderer yet.
    EXPECT_TRUE(recorder.triangles.empty());
    EXPECT_EQ(B.triangles, 19 * BLOB_TRIANGLES);
    // The twentieth fills the buffer, which is drawn at once and reset without waiting for a
    // flush.
    model->drawBlobShadow(0.5f, 0.5f, &view, 0xFFFFFFFF);
    EXPECT_FALSE(recorder.triangles.empty());
    EXPECT_EQ(B.triangles, 0);
    EXPECT_EQ(B.writePos, 0);
    model->drawBlobShadow(0.5f, 0.5f, &view, 0xFFFFFFFF);
    EXPECT_EQ(B.triangles, BLOB_TRIANGLES);
    // writePos counts vertices, so after one shadow it stands at the start of the next shadow's
    // block.
    EXPECT_EQ(B.writePos, BLOB_VERTICES);
}

TEST_F(ShadowTest, FlushDrawsWhatIsQueuedAndAlwaysRestoresState)
{
    BLOBSHADOW_begin();
    // begin turns render state 2 off and flush turns it back on, so the two belong together as a
    // pair.
    EXPECT_TRUE(recorder.has("setstate 2 0"));
    recorder.log.clear();
    // Flushing an empty buffer draws nothing but must still restore the state, or whatever is
    // drawn next would inherit it.
    BLOBSHADOW_flush();
    EXPECT_TRUE(recorder.triangles.empty());
    ASSERT_FALSE(recorder.log.empty());
    EXPECT_EQ(recorder.log.back(), "setstate 2 1");
    pose();
    model->drawBlobShadow(0.5f, 0.5f, &view, 0xFFFFFFFF);
    BLOBSHADOW_flush();
    EXPECT_FALSE(recorder.triangles.empty());
    EXPECT_EQ(B.triangles, 0);
}

TEST_F(ShadowTest, ColourByLightCountDistanceAndNearness)
{
    // The top byte is the alpha. With four lights it falls with distance, from 255 at 0 to 96 at
    // 5000. Nearness scales it by 0.4: 255 gives 102, and 96 gives 38.4, cut to 38.
    const struct {
        int lights;
        float dx;
        bool near;
        uint32_t colour;
    } cases[] = {
        {1, 0, false, 0xFFFFFFFFu},       {1, 9000, true, 0x5F07180Eu},
        {4, 5000, false, 96u << 24 | 0xC00}, {4, 5000, true, 38u << 24 | 0xC00},
        {4, 5600, false, 12u << 24 | 0xC00}, {4, 5450, true, 12u << 24 | 0xC00},
        {4, 0, false, 255u << 24 | 0xC00},  {4, 0, true, 102u << 24 | 0xC00},
    };
    for (auto c : cases)
        EXPECT_EQ(BLOBSHADOW_colour(c.lights, c.dx, 0, c.near), c.colour) << c.lights << " " << c.dx << " " << c.near;
}

TEST_F(ShadowTest, ALightAtOrBelowThePersonCastsNoShadow)
{
    // Far enough from the person for blobs, so an empty buffer cannot be explained by a silhouette
    // having been drawn instead.
    PLRDRAW_state.cameraPosition[0] = 5000;
    pose();
    for (float height : {0.0f, -100.0f}) {
        // The second light starts at index 8, one full light record after the first. Both heights
        // are at or below the person's ground level of 0.
        const float lights[2 * BLOB_LIGHTFLOATS] = {100, height, 0, 0, 0, 0, 0, 0, -100, height, 0};
        BLOBSHADOW_begin();
        BLOBSHADOW_personStep(&slot, &view, 2, lights);
        // Both entry points are tried, as each could queue a blob of its own.
        BLOBSHADOW_drawPersonShadow(&slot, &view, 2, lights);
        EXPECT_EQ(B.triangles, 0) << height;
    }
    // One light above and one below: only the one above.
    const float mixed[2 * BLOB_LIGHTFLOATS] = {100, 2000, 0, 0, 0, 0, 0, 0, -100, -5, 0};
    BLOBSHADOW_begin();
    BLOBSHADOW_drawPersonShadow(&slot, &view, 2, mixed);
    // Exactly one blob: the light at height 2000 casts it, and the one at -5 is skipped without
    // stopping the other.
    EXPECT_EQ(B.triangles, BLOB_TRIANGLES);
    EXPECT_EQ(B.vertices[0].colour, 178u << 24);   // 1.0 x 0.7 x 255, black
}

TEST_F(ShadowTest, NearPeopleGetTheFarModelsSilhouetteInTheWorkBank)
{
    // The silhouette is queued in the batch of this work sheet, where the test can read its
    // vertices.
    auto* work = new (ARENA_NEW) TextureBank(0, TEXBANK_WORKSHEET);
    work->build();
    built.push_back(work);
    auto* far = fresh<FarPlayerModel>();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(far->open(file(mkpc::person(0)).c_str()));
    testing::internal::GetCapturedStdout();
    // The silhouette is derived from the opened model, so this has to follow open.
    far->buildSilhouette();
    // Checked with an assert because the next line dereferences it.
    ASSERT_NE(far->kitPart, nullptr);
    EXPECT_GT(far->kitPart->triangleCount, 0);
    slot.farModel = far;
    PLRDRAW_state.cameraPosition[0] = 100;   // 100 units away: near
    pose();
    const float light[BLOB_LIGHTFLOATS] = {0, 3000, 0};
    BLOBSHADOW_begin();
    BLOBSHADOW_personStep(&slot, &view, 1, light);
    EXPECT_EQ(B.triangles, 0);   // no blob
    // Without this the loop below would pass on an empty batch.
    ASSERT_GT(work->batchA->vertexCount, 0);
    for (int i = 0; i < work->batchA->vertexCount; ++i) {
        // The same colour that BLOBSHADOW_colour gives for one light and a near person.
        EXPECT_EQ(work->batchA->vertices[i].colour, 0x5F07180Eu);
        EXPECT_EQ(work->batchA->vertices[i].u, 0.0f);
    }
}

} // namespace
