// 3D objects and the ground plane: finishing, placement, shared meshes,
// fitting the ground and its tiled draw.
#include <gtest/gtest.h>

#include "meshfixture.h"
#include "scene/meshes/ground.h"
#include "scene/meshes/object3d.h"

namespace {

using namespace meshtest;

using ObjectTest = MeshFixture;

// Drives Object3D and GroundPlane with generated models and sheets. An object loads its mesh,
// finish() normalises, turns, sizes and builds it, the setters fill its transform, and render()
// applies that transform before the camera's and leaves triangles in the bank's batch A. The
// ground goes through init(), fit() and a projection buffer to draw(), whose driver calls the
// recorder logs in order. Tests that read batch contents set gamesettings.software to 0, because
// the hardware path keeps them until a flush.
void bounds(const SdfMesh* m, float* lo, float* hi)
{
    // The limits start inverted so that the first vertex replaces both; a mesh without vertices
    // would keep lo above hi.
    for (int k = 0; k < 3; ++k)
        lo[k] = 1e30f, hi[k] = -1e30f;
    for (int i = 0; i < m->vertexCount; ++i)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], m->vertices[3 * i + k]);
            hi[k] = std::max(hi[k], m->vertices[3 * i + k]);
        }
}

TEST_F(ObjectTest, FinishMakesAUnitBoxThenTurnsAndSizesIt)
{
    SdfModel box = mksdf_box(10, 4, 30, {"pict"});
    for (size_t i = 0; i < box.vertices.size(); i += 3)
        box.vertices[i] += 100;   // off the origin
    TextureBank* b = bank({solid("pict", 0, 0, 8, 8, 0xFFFF0000)});
    Object3D o;
    o.load(model(box).c_str(), b);
    // The shift by 100 and the unequal extents both vanish: the box is centred and brought to size
    // 1, then multiplied by 2, which gives -1 to 1 on each axis.
    o.finish(0, 0, 0, 2, 2, 2);
    float lo[3], hi[3];
    bounds(o.getMesh(), lo, hi);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(lo[k], -1.0f) << k;
        EXPECT_FLOAT_EQ(hi[k], 1.0f) << k;
    }
    EXPECT_EQ(o.getMesh()->faces, nullptr);   // released by the build
    EXPECT_EQ(o.getMesh()->parts[0].triangleCount, 12);
    // Turned before sizing: 90 degrees about y swaps the x and z extents.
    Object3D t;
    t.load(model(box).c_str(), b);
    // Sizing before the turn would carry the 5 onto x; here the sizes apply to the axes as they
    // are after it.
    t.finish(0, 90, 0, 1, 1, 5);
    bounds(t.getMesh(), lo, hi);
    EXPECT_FLOAT_EQ(hi[0] - lo[0], 1.0f);
    EXPECT_FLOAT_EQ(hi[2] - lo[2], 5.0f);
}

TEST_F(ObjectTest, PlacementsTurnAboutZThenYThenX)
{
    Object3D o;
    const float p[3] = {10, 20, 30};
    // 90 degrees about x take (0, 1, 0) to (0, 0, 1); p is added after the turn, giving (10, 20,
    // 31).
    o.setRotation(90, 0, 0, p);
    ASSERT_NE(o.getTransform(), nullptr);
    const float up[3] = {0, 1, 0}, x[3] = {1, 0, 0};
    float out[3];
    R3D_transformPoint(up, o.getTransform(), out);
    EXPECT_NEAR(out[0], 10, 1e-5);
    EXPECT_NEAR(out[1], 20, 1e-5);
    EXPECT_NEAR(out[2], 31, 1e-5);
    // About z first, then x: x goes to y, then to z.
    o.setRotation(90, 0, 90, nullptr);
    // The opposite order would leave x alone at first and end at (0, 1, 0). The null position also
    // drops the p set earlier, unlike the null given to setYaw below.
    R3D_transformPoint(x, o.getTransform(), out);
    EXPECT_NEAR(out[0], 0, 1e-6);
    EXPECT_NEAR(out[1], 0, 1e-6);
    EXPECT_NEAR(out[2], 1, 1e-6);
    // A yaw keeps the translation unless a position is given.
    o.setPosition(p);
    // The yaw replaces the earlier turn instead of adding to it: x goes to -z, so the result has z
    // 30 - 1 = 29.
    o.setYaw(90, nullptr);
    R3D_transformPoint(x, o.getTransform(), out);
    EXPECT_NEAR(out[0], 10, 1e-5);
    EXPECT_NEAR(out[2], 29, 1e-5);
    // Nine values of an identity rotation, then the translation: (1, 0, 0) + (4, 5, 6) = (5, 5,
    // 6).
    const float twelve[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6};
    o.setMatrix(twelve);
    R3D_transformPoint(x, o.getTransform(), out);
    EXPECT_EQ(std::vector<float>(out, out + 3), (std::vector<float>{5, 5, 6}));
    // Without a transform the setters wait for setRotation.
    Object3D bare;
    bare.setYaw(10, p);
    bare.setPosition(p);
    EXPECT_EQ(bare.getTransform(), nullptr);
}

TEST_F(ObjectTest, ASharedMeshOutlivesItsSharer)
{
    TextureBank* b = bank({solid("pict", 0, 0, 8, 8, 0xFFFF0000)});
    auto* owner = new (ARENA_NEW) Object3D;
    owner->load(model(mksdf_box(40, 40, 40, {"pict"})).c_str(), b);
    owner->finish(0, 0, 0, 40, 40, 40);
    auto* sharer = new (ARENA_NEW) Object3D;
    sharer->shareMesh(owner->getMesh());
    EXPECT_EQ(sharer->sharedMesh, 1);
    // Deleting the borrower must not release the mesh, which the owner goes on to read and draw.
    ARENA_delete(sharer);
    ASSERT_EQ(owner->getMesh()->vertexCount, 24);
    // The owner still draws its mesh at its place.
    gamesettings.software = 0;
    const float at[3] = {0, 0, 0};
    owner->setRotation(0, 0, 0, at);
    const R3DTransform cam = camera();
    owner->render(&cam);
    // The box is wholly in view, so nothing is clipped into batch B; the triangles facing away
    // from the camera count as well.
    EXPECT_EQ(b->batchA->triangleCount, 12);
    ARENA_delete(owner);
}

TEST_F(ObjectTest, TheObjectsPlacementComesBeforeTheCamera)
{
    gamesettings.software = 0;
    TextureBank* b = bank({solid("pict", 0, 0, 8, 8, 0xFFFF0000)});
    Object3D o;
    o.load(model(modelOf({0, 0, 0, 1, 0, 0, 0, 1, 0}, {{{0, 1, 2}, "pict"}})).c_str(), b);
    // Binding and building are called directly because finish() would centre and resize the
    // triangle, and vertex 0 would no longer be the model's origin.
    o.getMesh()->bindTextures();
    o.getMesh()->buildParts(1);
    const float p[3] = {40, -30, 100};
    o.setRotation(0, 0, 0, p);
    R3DTransform cam = camera();
    o.render(&cam);
    // The first vertex (the model's origin) lands where p projects.
    R3D_setCamera(cam.m, cam.t);
    float projected[4];
    R3D_setOutputStride(16);
    R3D_project(1, p, projected);
    EXPECT_FLOAT_EQ(b->batchA->vertices[0].x, projected[0]);
    EXPECT_FLOAT_EQ(b->batchA->vertices[0].y, projected[1]);
    // A missing model leaves an empty mesh that draws nothing.
    Object3D missing;
    testing::internal::CaptureStdout();
    missing.load((dir / "absent.sdf").c_str(), b);
    testing::internal::GetCapturedStdout();
    missing.finish(0, 0, 0, 1, 1, 1);
    missing.setRotation(0, 0, 0, p);
    // Empties the batch of the first object's triangle, so a count of 0 below means that the
    // missing model added nothing.
    b->batchA->flush();
    missing.render(&cam);
    EXPECT_EQ(b->batchA->vertexCount, 0);
}

TEST_F(ObjectTest, FittingTheGround)
{
    GroundPlane g;
    g.init();
    EXPECT_EQ(g.bounds[1][0], 1e6f);
    EXPECT_EQ(g.tint, 0xFFFFFFFFu);
    const float corners[4][3] = {{2, 1, 7}, {12, 1, 7}, {12, 5, 7}, {2, 5, 7}};
    memcpy(g.points, corners, sizeof corners);
    ASSERT_TRUE(g.allocQuads(3));
    const float uvA[6] = {0.25f, 0.5f, 1, 1, 0, 0.75f}, uvB[6] = {2, -1, 0.5f, 0.5f, 0.5f, 0.5f}, uvC[6] = {9, 9, 9, 9, 9, 9};
    memcpy(g.quads[0].uv, uvA, sizeof uvA);
    memcpy(g.quads[1].uv, uvB, sizeof uvB);
    memcpy(g.quads[2].uv, uvC, sizeof uvC);   // only the first two count
    g.fit(100, 60);
    EXPECT_EQ(std::vector<float>(g.centre, g.centre + 3), (std::vector<float>{7, 3, 7}));
    // The corners span 10 by 4, so the scales are 100 / 10 and 60 / 4.
    EXPECT_FLOAT_EQ(g.scaleA, 10.0f);
    EXPECT_FLOAT_EQ(g.scaleB, 15.0f);
    // The points are replaced by a rectangle around the origin in the plane y = 0. The first size
    // passed to fit() runs along z (half of 100) and the second along x (half of 60).
    const float expect[4][3] = {{30, 0, 50}, {-30, 0, 50}, {-30, 0, -50}, {30, 0, -50}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::vector<float>(g.points[i], g.points[i] + 3), std::vector<float>(expect[i], expect[i] + 3)) << i;
    // The order is least u, least v, greatest u, greatest v. Quad 0 alone has u from 0 to 1; quad
    // 1 raises the greatest u to 2 and lowers the least v to -1.
    EXPECT_EQ(std::vector<float>(g.uvBounds, g.uvBounds + 4), (std::vector<float>{0, -1, 2, 1}));
    // Points without extent keep the scales of 1.
    GroundPlane flat;
    flat.init();
    flat.fit(100, 60);
    EXPECT_EQ(flat.scaleA, 1.0f);
    EXPECT_EQ(flat.scaleB, 1.0f);
    g.free();
    EXPECT_EQ(g.quads, nullptr);
}

TEST_F(ObjectTest, TheGroundIsOneTiledQuadThenTheOverlay)
{
    TextureBank* grass = bank({solid("gras", 0, 0, 16, 16, 0xFF00A000)});
    DTEX_uploadAll();
    R3DTransform cam;
    const float eye[3] = {0, 300, -1}, target[3] = {0, 0, 0};
    R3D_lookAt(&cam, eye, target);
    R3D_setCamera(cam.m, cam.t);
    struct Case {
        int secondPass;
        bool overlay;
        // The overlay needs both secondPass and a bank of its own, so only the last case draws a
        // second quad.
        int quads;
    } cases[] = {{0, false, 1}, {1, false, 1}, {0, true, 1}, {1, true, 2}};
    for (const Case& c : cases) {
        GroundPlane g;
        g.init();
        ASSERT_TRUE(g.allocProjection(4));
        g.fit(100, 60);
        g.secondPass = (uint8_t)c.secondPass;
        if (c.overlay) {
            // Made without bank(), so TearDown does not delete it; g.free() takes care of the
            // pointer.
            g.overlayBank = new (ARENA_NEW) TextureBank(sheet({solid("ovly", 0, 0, 8, 8, 0x80FFFFFF)}).c_str());
            g.overlayBank->build();
            DTEX_uploadAll();
        }
        recorder.log.clear();
        recorder.triangles.clear();
        g.draw(grass);
        EXPECT_EQ(recorder.calls("drawquad"), c.quads);
        // The tiled pass, then the two states, then the overlay.
        ASSERT_GE(recorder.log.size(), 4u);
        EXPECT_EQ(recorder.log[0], "settexture " + std::to_string(grass->current->handle));
        EXPECT_EQ(recorder.log[1], "drawquad");
        EXPECT_EQ(recorder.log[2], "setstate 10 2");
        EXPECT_EQ(recorder.log[3], "setstate 104 0");
        // A quad is recorded as two triangles, so corner 3 is the last vertex of triangle 1 and
        // the overlay begins at triangle 2.
        const R3DVertex* t = recorder.triangles[0].v;   // corners 0, 1, 2
        EXPECT_EQ(t[0].u, 0.0f);
        EXPECT_EQ(t[0].v, 16.0f);
        EXPECT_EQ(t[2].u, 24.0f);
        EXPECT_EQ(recorder.triangles[1].v[2].v, 16.0f);   // corner 3: (24, 16)
        if (c.quads == 2) {
            EXPECT_EQ(recorder.triangles[2].v[0].v, 1.0f);
        }
        g.free();
        EXPECT_EQ(g.overlayBank, nullptr);
    }
    // No bank, or no projection buffer: nothing.
    GroundPlane g;
    g.init();
    recorder.log.clear();
    g.draw(grass);
    ASSERT_TRUE(g.allocProjection(4));
    g.draw(nullptr);
    EXPECT_TRUE(recorder.log.empty());
    g.free();
}

} // namespace
