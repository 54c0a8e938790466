// Pitch line markings: the geometry from the pitch sizes, one winding for
// every triangle, the far-corner widening and one submission a frame.
#include <gtest/gtest.h>

#include <cmath>

#include "match/pitch.h"
#include "scene/scenetest.h"
#include "scene/world/pitchlines.h"

namespace {

using namespace scenetest;

struct LinesTest : RecordingTest {
    SceneMemory memory;
    GameSettings saved{};
    void SetUp() override
    {
        RecordingTest::SetUp();
        memory.up();
        saved = gamesettings;
        gamesettings.software = 1;
        pitch_init(2);
    }
    void TearDown() override
    {
        gamesettings = saved;
        memory.down();
        RecordingTest::TearDown();
    }
};

float radius(const float* p, float cz = 0)
{
    return std::hypot(p[0], p[2] - cz);
}

TEST_F(LinesTest, GeometryFollowsThePitchSizes)
{
    PitchLines lines(nullptr);
    const PitchGeometry& g = pitchgeom;
    // Centre circle: outer edge at R, inner edge 12 inside it.
    for (int i = 0; i < 32; ++i) {
        EXPECT_NEAR(radius(lines.points[56 + 2 * i]), 384.0f, 0.01f);
        EXPECT_NEAR(radius(lines.points[57 + 2 * i]), 372.0f, 0.01f);
    }
    // Penalty arcs round their centres 634 and 649 units inside each goal line.
    const float l = (float)g.length / 2;
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(radius(lines.points[120 + 2 * i], l - 634), 384.0f, 0.05f);
        EXPECT_NEAR(radius(lines.points[121 + 2 * i], l - 649), 360.0f, 0.05f);
        EXPECT_FLOAT_EQ(lines.points[152 + 2 * i][2], -lines.points[120 + 2 * i][2]);
    }
    // The outline straddles the touch lines; every point lies on the ground.
    EXPECT_FLOAT_EQ(lines.points[0][0], (float)g.width / 2 + 6);
    EXPECT_FLOAT_EQ(lines.points[1][2], -l + 6);
    for (const auto& p : lines.points)
        EXPECT_EQ(p[1], 0.0f);
    // A corner arc's last point stops at 72 degrees, short of the touch line.
    const float* last = lines.points[184 + 8];
    EXPECT_NEAR(last[0], (float)-g.width / 2 + 6 + 60 * sinf(1.2566371f), 0.01f);
}

TEST_F(LinesTest, EveryTriangleHasOneWindingAndNamesThePoints)
{
    PitchLines lines(nullptr);
    for (int t = 0; t < PITCHLINES_TRIANGLES; ++t) {
        const uint16_t* i = PitchLineIndices + 3 * t;
        ASSERT_LT(i[0], PITCHLINES_POINTS);
        ASSERT_LT(i[1], PITCHLINES_POINTS);
        ASSERT_LT(i[2], PITCHLINES_POINTS);
        const float* p0 = lines.points[i[0]];
        const float* p1 = lines.points[i[1]];
        const float* p2 = lines.points[i[2]];
        const float c = (p2[0] - p0[0]) * (p1[2] - p0[2]) - (p2[2] - p0[2]) * (p1[0] - p0[0]);
        EXPECT_LE(c, 0.0f) << "triangle " << t;
    }
    // A second build writes the same table.
    std::vector<uint16_t> first(PitchLineIndices, PitchLineIndices + 3 * PITCHLINES_TRIANGLES);
    PitchLines again(nullptr);
    EXPECT_EQ(first, std::vector<uint16_t>(PitchLineIndices, PitchLineIndices + 3 * PITCHLINES_TRIANGLES));
}

TEST_F(LinesTest, FarCornersAreWidenedToTwoPixels)
{
    PitchLines lines(nullptr);
    struct Case {
        float x0, y0, x1, y1, wantX, wantY;
    };
    const Case cases[] = {
        {100, 100, 100.5f, 100.5f, 102, 102},   // second right and below: 2 further that way
        {100, 100, 99.5f, 99.5f, 98, 98},
        {100, 100, 100, 103, 100, 103},       // 3 pixels apart in y: untouched
    };
    for (const Case& c : cases) {
        lines.vertices[0] = vtx(c.x0, c.y0, 0.5f);
        lines.vertices[1] = vtx(c.x1, c.y1, 0.5f);
        lines.outcodes[1] = 0xFF;
        lines.widenPair(0, 1);
        EXPECT_FLOAT_EQ(lines.vertices[1].x, c.wantX);
        EXPECT_FLOAT_EQ(lines.vertices[1].y, c.wantY);
        EXPECT_EQ(lines.outcodes[1], 0) << "the outcode is recomputed";
    }
}

TEST_F(LinesTest, DrawSubmitsTheMarkingsSeenFromTheStand)
{
    PitchLines lines(nullptr);
    R3DTransform cam;
    const float eye[3] = {2600, 900, 0}, target[3] = {0, 0, 0};
    R3D_lookAt(&cam, eye, target);
    R3D_setCamera(cam.m, cam.t);
    lines.draw();
    EXPECT_GT(recorder.triangles.size(), 100u);
    for (const Tri& t : recorder.triangles)
        for (const R3DVertex& v : t.v) {
            EXPECT_GE(v.x, -1.0f);
            EXPECT_LE(v.x, 641.0f);
        }
}

} // namespace
