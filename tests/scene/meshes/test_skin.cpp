// Dynamic meshes, skin groups and the clipped indexed submission.
#include <gtest/gtest.h>

#include <cmath>

#include "meshfixture.h"
#include "scene/meshes/idxclip.h"
#include "scene/meshes/meshbuild.h"
#include "scene/meshes/skin.h"

namespace {

using namespace meshtest;

using BuilderTest = MeshFixture;

TEST_F(BuilderTest, KeyedVerticesAreFinishedOnceAndRefreshedByKey)
{
    MeshBuilder b;
    ASSERT_TRUE(b.create(MESHBUILD_VERTICES, MESHBUILD_INDICES));
    EXPECT_EQ(b.addKeyedVertex(7, 0.25f, 0.5f), 0);
    EXPECT_EQ(b.addKeyedVertex(3, 0.0f, 0.0f), 1);
    EXPECT_EQ(b.addKeyedVertex(7, 0.25f, 0.5f), 0);   // same key and coordinates
    EXPECT_EQ(b.addKeyedVertex(7, 0.25f, 0.75f), 2);  // same key, another v
    EXPECT_TRUE(b.addTriangle(2, 1, 0));
    EXPECT_FALSE(b.addTriangle(0, 1, 3));             // no vertex 3
    b.finish();
    EXPECT_EQ(b.uvPairs, nullptr);
    EXPECT_EQ(b.vertexCount, 3);
    EXPECT_EQ(b.indexCount, 3);
    EXPECT_EQ(b.primitiveCount, 1);
    EXPECT_EQ(b.vertices[2].v, 0.75f);
    EXPECT_EQ(b.vertices[1].colour, 0xFFFFFFFFu);
    EXPECT_EQ(b.addKeyedVertex(9, 0, 0), -1);         // finished: never filled again
    // Every frame: x, y, z, w and the outcode of each vertex's source.
    float source[8][4] = {};
    uint8_t codes[8] = {};
    for (int i = 0; i < 8; ++i) {
        source[i][0] = (float)i;
        source[i][3] = 0.5f;
        codes[i] = (uint8_t)(i * 2);
    }
    b.copyTransformedWithOutcodes(&source[0][0], codes);
    EXPECT_EQ(b.vertices[0].x, 7.0f);
    EXPECT_EQ(b.vertices[1].x, 3.0f);
    EXPECT_EQ(b.vertices[2].w, 0.5f);
    EXPECT_EQ(b.outcodes[0], 14);
    EXPECT_EQ(b.vertices[0].u, 0.25f);   // coordinates stay
    b.destroy();
    // A builder finished empty keeps no arrays.
    MeshBuilder e;
    ASSERT_TRUE(e.create(MESHBUILD_VERTICES, MESHBUILD_INDICES));
    e.finish();
    EXPECT_EQ(e.vertices, nullptr);
    EXPECT_EQ(e.sourceKeys, nullptr);
    EXPECT_EQ(e.indices, nullptr);
    EXPECT_EQ(e.outcodes, nullptr);
    EXPECT_EQ(e.uvPairs, nullptr);
    e.destroy();
}

TEST_F(BuilderTest, AFullBuilderRefusesMore)
{
    MeshBuilder b;
    ASSERT_TRUE(b.create(MESHBUILD_VERTICES, MESHBUILD_INDICES));
    for (int i = 0; i < MESHBUILD_VERTICES; ++i)
        ASSERT_EQ(b.addVertex((float)i, 1, 0, 0, 0xFF000000), i);
    EXPECT_EQ(b.addVertex(0, 0, 0, 0, 0), -1);
    EXPECT_EQ(b.vertices[5].z, 0.0f);
    EXPECT_EQ(b.vertices[5].w, 1.0f);
    EXPECT_FALSE(b.addTriangle(0, 1, -1));
    for (int i = 0; i < MESHBUILD_INDICES / 4; ++i)
        ASSERT_TRUE(b.addQuad(0, 1, 2, 3));
    EXPECT_FALSE(b.addQuad(0, 1, 2, 3));
    EXPECT_EQ(b.indexCount, MESHBUILD_INDICES);
    b.clearCounts();
    EXPECT_EQ(b.addVertex(0, 0, 0, 0, 0), 0);
    b.destroy();
}

// ---- skinning ----

struct SkinTest : MeshFixture {
    void TearDown() override
    {
        SKIN_lighting = SkinLighting{};
        MeshFixture::TearDown();
    }
    static void boneAt(SkinPointList& bone, float tx, float ty, float tz, float degreesAboutZ = 0)
    {
        R3DTransform t;
        const float axis[3] = {0, 0, 1};
        R3D_axisRotationDeg(&t, axis, degreesAboutZ);
        memcpy(bone.boneMatrix, t.m, sizeof t.m);
        bone.boneMatrix[9] = tx, bone.boneMatrix[10] = ty, bone.boneMatrix[11] = tz;
        memcpy(bone.lightMatrix, bone.boneMatrix, sizeof bone.lightMatrix);
    }
};

TEST_F(SkinTest, GroupsPutTheirFullWeightPointsFirst)
{
    SkinPointList bone;
    bone.reset(5);
    const float p[5][3] = {{1, 2, 3}, {-1, 0, 0}, {0, 5, 0}, {2, 2, 2}, {0, 0, -4}};
    const uint32_t node[5] = {1, 1, 2, 1, 1}, vertex[5] = {10, 11, 12, 13, 14};
    const float weight[5] = {0.5f, 0.99f, 1.0f, 1.0f, 0.98f};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(bone.addPoint(p[i], node[i], vertex[i], weight[i]));
    EXPECT_FALSE(bone.addPoint(p[0], 1, 15, 1.0f));   // room for five
    EXPECT_EQ(std::vector<float>(bone.boxMin, bone.boxMin + 3), (std::vector<float>{-1, 0, -4}));
    EXPECT_EQ(std::vector<float>(bone.boxMax, bone.boxMax + 3), (std::vector<float>{2, 5, 3}));
    EXPECT_FLOAT_EQ(bone.boxDiagonal, std::sqrt(9.0f + 25 + 49));
    SkinGroup* g = bone.makeGroup(1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->pointCount, 4);
    EXPECT_EQ(g->fullCount, 2);   // 0.99 is full weight, 0.98 is not
    EXPECT_EQ(std::vector<uint32_t>(g->vertexNumbers, g->vertexNumbers + 4), (std::vector<uint32_t>{11, 13, 10, 14}));
    EXPECT_EQ(g->positions[3 * 3 + 2], -4.0f);
    EXPECT_EQ(g->boneMatrix, bone.boneMatrix);
    EXPECT_EQ(bone.makeGroup(7), nullptr);
    g->release();
    ARENA_delete(g);
}

TEST_F(SkinTest, ATwoBoneBendProjectsRigidRunsAndMixesSharedVertices)
{
    // Mesh node 0: vertices 0 and 1 rigid on the upper bone, 2 rigid on the
    // lower one, 3 shared half and half.  The lower bone is bent 90 degrees.
    SkinPointList upper, lower;
    upper.reset(3);
    lower.reset(2);
    const float a[3] = {0, 10, 0}, b[3] = {5, 10, 0}, c[3] = {0, -10, 0}, s[3] = {0, 0, 0};
    upper.addPoint(a, 0, 0, 1.0f);
    upper.addPoint(b, 0, 1, 0.995f);
    upper.addPoint(s, 0, 3, 0.5f);
    lower.addPoint(c, 0, 2, 1.0f);
    lower.addPoint(s, 0, 3, 0.5f);
    boneAt(upper, 0, 20, 400);
    boneAt(lower, 0, 0, 400, 90);
    SkinGroup* gu = upper.makeGroup(0);
    SkinGroup* gl = lower.makeGroup(0);
    ASSERT_TRUE(gu && gl);
    float out[5][4] = {};
    out[4][0] = 99;   // beyond the mesh
    gu->blendProject(&out[0][0]);
    gl->blendProject(&out[0][0]);
    // The rigid runs are the points projected through their bone.
    auto projected = [](const SkinPointList& bone, const float* p, float* v) {
        R3D_setCamera(bone.boneMatrix, bone.boneMatrix + 9);
        R3D_setOutputStride(16);
        R3D_project(1, p, v);
    };
    float expect[4];
    projected(upper, a, expect);
    EXPECT_EQ(std::vector<float>(out[0], out[0] + 4), std::vector<float>(expect, expect + 4));
    projected(upper, b, expect);
    EXPECT_EQ(std::vector<float>(out[1], out[1] + 4), std::vector<float>(expect, expect + 4));
    projected(lower, c, expect);
    EXPECT_EQ(std::vector<float>(out[2], out[2] + 4), std::vector<float>(expect, expect + 4));
    // The shared vertex: the weighted camera-space mix, not projected yet.
    EXPECT_FLOAT_EQ(out[3][0], 0.0f);
    EXPECT_FLOAT_EQ(out[3][1], 10.0f);
    EXPECT_FLOAT_EQ(out[3][2], 400.0f);
    EXPECT_EQ(out[4][0], 99.0f);
    // With outcodes: the rigid run's codes from the first vertex on.
    uint8_t codes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    memset(out, 0, sizeof out);
    gu->blendProjectWithOutcodes(&out[0][0], codes);
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], 0);
    EXPECT_EQ(codes[2], 0xEE);
    // Unprojected: every point weighted, the rest pose.
    memset(out, 0, sizeof out);
    gu->blendAll(&out[0][0]);
    gl->blendAll(&out[0][0]);
    EXPECT_FLOAT_EQ(out[1][0], 5.0f * 0.995f);
    EXPECT_FLOAT_EQ(out[1][1], 30.0f * 0.995f);
    EXPECT_NEAR(out[2][0], 10.0f, 1e-5);   // (0, -10) turned 90 degrees
    gu->release();
    gl->release();
    ARENA_delete(gu);
    ARENA_delete(gl);
}

TEST_F(SkinTest, LightingOfLitAndShadedPoints)
{
    // Two points whose normals face the light and away from it.
    SkinPointList bone;
    bone.reset(2);
    const float p[3] = {0, 0, 0};
    bone.addPoint(p, 0, 0, 1.0f);
    bone.addPoint(p, 0, 1, 1.0f);
    boneAt(bone, 0, 50, 0);
    SkinGroup* g = bone.makeGroup(0);
    ASSERT_NE(g, nullptr);
    uint32_t colours[2] = {};
    g->light(colours);
    EXPECT_EQ(colours[0], 0u);   // no normals yet
    const float normals[6] = {0, -1, 0, 0, 1, 0};
    g->makeNormals(normals);
    SKIN_lighting.light[0] = 0, SKIN_lighting.light[1] = 1, SKIN_lighting.light[2] = 0;
    SKIN_lighting.halfVector[0] = 1, SKIN_lighting.halfVector[1] = 0, SKIN_lighting.halfVector[2] = 0;
    g->light(colours);
    EXPECT_EQ(colours[0], 0x003A3A3Au);   // d = -1: grey 58
    EXPECT_EQ(colours[1], 0x00FFFFFFu);   // d = 1: 313 held to 255
    // A highlight where the half vector meets the normal.
    SKIN_lighting.halfVector[0] = 0, SKIN_lighting.halfVector[1] = 1;
    g->light(colours);
    EXPECT_EQ(colours[1] >> 24, 204u);
    // In the shade of the light map (level 10): the shaded formula.
    const uint16_t map[2 * 4] = {31, 31, 31, 31, 31, 31, 31, 10};
    SKIN_lighting.texels = map;
    SKIN_lighting.width = 4;
    SKIN_lighting.height = 2;
    SKIN_lighting.xMin = -100, SKIN_lighting.xMax = 100, SKIN_lighting.zMin = -100, SKIN_lighting.zMax = 100;
    SKIN_lighting.xScale = 2.0f / 200, SKIN_lighting.zScale = -(4.0f / 200);
    boneAt(bone, 5000, 50, -5000);   // beyond the map: its last row and column
    g->light(colours);
    EXPECT_EQ(colours[0], 0x00333333u);   // round((0.4 * -1 + 0.4 + 0.4) * 128) = 51
    EXPECT_EQ(colours[1], 0x009A9A9Au);   // round(1.2 * 128) = 154
    g->release();
    ARENA_delete(g);
}

TEST_F(SkinTest, TheShadeLevelReadsTheMapWhereTheLightMeetsTheGround)
{
    EXPECT_EQ(SKIN_shadeLevel(0, 10, 0), 31);   // no map
    uint16_t map[4 * 4];
    for (int i = 0; i < 16; ++i)
        map[i] = (uint16_t)(0xFFE0 | i);   // high bits are not the level
    SKIN_lighting.texels = map;
    SKIN_lighting.width = 4;
    SKIN_lighting.height = 4;
    SKIN_lighting.xMax = 2, SKIN_lighting.zMax = 2;
    SKIN_lighting.xScale = 1, SKIN_lighting.zScale = -1;
    SKIN_lighting.light[0] = 1, SKIN_lighting.light[1] = 1, SKIN_lighting.light[2] = 0;
    struct Case {
        float x, y, z;
        int level;
    } cases[] = {
        {-2, 0, 2, 0},     // row 0, column 0
        {0, 0, 1, 9},      // row 2, column 1
        {1, 1, 1, 9},      // along the light to (0, 0, 1)
        {50, 0, -50, 15},  // held to the last row and column
        {-50, 0, 50, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SKIN_shadeLevel(c.x, c.y, c.z), c.level) << c.x << " " << c.z;
    SKIN_lighting.light[1] = 0;   // a light along the ground: no crash, a texel of the map
    int level = SKIN_shadeLevel(1, 1, 1);
    EXPECT_TRUE(level >= 0 && level <= 15);
}

// ---- clipped indexed submission ----

using ClipTest = MeshFixture;

// Triangles of one vertex array: 'inside' fully on screen, 'crossing'
// across the left edge, 'outside' wholly past the right edge.
struct Soup {
    std::vector<R3DVertex> v;
    std::vector<uint8_t> codes;
    std::vector<uint16_t> idx;
    void add(float x0, float y0, float x1, float y1, float x2, float y2)
    {
        for (auto [x, y] : {std::pair{x0, y0}, std::pair{x1, y1}, std::pair{x2, y2}}) {
            idx.push_back((uint16_t)v.size());
            v.push_back(vtx(x, y, 0.5f));
            codes.push_back(R3D_outcodeOf(x, y, 0.5f));
        }
    }
    void draw() const
    {
        drawIndexedClipped(v.data(), (int32_t)v.size(), idx.data(), (int32_t)idx.size(), codes.data());
    }
};

TEST_F(ClipTest, InsideTrianglesGoOutByIndexInLargeCalls)
{
    Soup s;
    for (int i = 0; i < 1500; ++i)
        s.add(10, 10, 20, 10, 10, 20);
    s.add(-10, 100, 30, 90, 30, 110);     // clipped
    s.add(700, 10, 720, 10, 700, 20);     // dropped
    s.draw();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"drawpointmesh 1000", "drawpointmesh 500", "drawpointmesh 2"}));
    // A triangle naming a vertex past the array is skipped.
    recorder.log.clear();
    Soup bad;
    bad.add(10, 10, 20, 10, 10, 20);
    bad.idx[2] = 3;
    bad.draw();
    EXPECT_TRUE(recorder.log.empty());
}

TEST_F(ClipTest, ManyClippedTrianglesAreSubmittedAsTheBufferFills)
{
    // 600 triangles across a corner: each clips to five vertices.
    Soup s;
    for (int i = 0; i < 600; ++i)
        s.add(-20, 40, 40, -20, 60, 60);
    s.draw();
    int drawn = 0;
    for (int n : recorder.pointmeshes)
        drawn += n;
    EXPECT_EQ(drawn, 600 * 3);
    EXPECT_GT(recorder.pointmeshes.size(), 1u);
    for (const Tri& t : recorder.triangles)
        for (const R3DVertex& v : t.v)
            EXPECT_TRUE(v.x >= 0 && v.y >= 0) << v.x << " " << v.y;
}

// The real driver: a grid of 600 triangles spilling over every edge drawn
// at once, against the same triangles one by one.
struct ClipDriverTest : ::testing::Test {
    SceneMemory memory;
    SoftwareDriver driver;
    GameSettings saved{};
    void SetUp() override
    {
        memory.up();
        saved = gamesettings;
        gamesettings.software = 1;
        R3D_initConstants();
        driver.start();
        matchViewport();
    }
    void TearDown() override
    {
        driver.stop();
        gamesettings = saved;
        memory.down();
    }
};

TEST_F(ClipDriverTest, TheGridDrawsExactlyTheTrianglesPixels)
{
    const int columns = 21, rows = 16;   // 20 x 15 cells, 600 triangles
    std::vector<R3DVertex> v;
    std::vector<uint8_t> codes;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const float px = -150.0f + (float)x * 47.0f, py = -120.0f + (float)y * 48.0f;
            const uint32_t colour = 0xFF000000u | (uint32_t)(x * 12) << 16 | (uint32_t)(y * 16) << 8 | 0x40u;
            v.push_back(vtx(px, py, 0.5f, colour));
            codes.push_back(R3D_outcodeOf(px, py, 0.5f));
        }
    std::vector<uint16_t> idx;
    for (int y = 0; y + 1 < rows; ++y)
        for (int x = 0; x + 1 < columns; ++x) {
            const uint16_t a = (uint16_t)(y * columns + x), b = (uint16_t)(a + 1), c = (uint16_t)(a + columns),
                           d = (uint16_t)(c + 1);
            idx.insert(idx.end(), {a, b, d, a, d, c});
        }
    ASSERT_EQ(idx.size(), 1800u);
    GLIMRA_TABLE.settexture(0);
    GLIMRA_TABLE.clearwindow();
    drawIndexedClipped(v.data(), (int32_t)v.size(), idx.data(), (int32_t)idx.size(), codes.data());
    std::vector<uint16_t> batched = SoftwareDriver::page();
    GLIMRA_TABLE.clearwindow();
    for (size_t t = 0; t < idx.size(); t += 3)
        R3D_drawTriangle(&v[idx[t]], &v[idx[t + 1]], &v[idx[t + 2]]);
    std::vector<uint16_t> single = SoftwareDriver::page();
    ASSERT_EQ(batched.size(), 640u * 480u);
    int differ = 0, black = 0;
    for (size_t i = 0; i < batched.size(); ++i) {
        differ += batched[i] != single[i];
        black += single[i] == 0;
    }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(black, 0);   // the grid covers the whole window
}

} // namespace
