// Clipping and submission against a recording driver table, and through
// the real software driver.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/scenetest.h"

namespace {

using namespace scenetest;

using ClipTest = RecordingTest;

void expectAt(const R3DVertex& v, float x, float y, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-3f) << what;
    EXPECT_NEAR(v.y, y, 1e-3f) << what;
}

TEST_F(ClipTest, RejectAcceptAndClipOfSingleTriangles)
{
    // All left of the screen: nothing.
    R3DVertex a = vtx(-50, 10, 0.5f), b = vtx(-10, 100, 0.5f), c = vtx(-30, 200, 0.5f);
    R3D_drawTriangle(&a, &b, &c);
    EXPECT_TRUE(recorder.log.empty());

    // Wholly inside: the caller's own vertices go to drawtri.
    R3DVertex d = vtx(10, 10, 0.5f), e = vtx(600, 20, 0.5f), f = vtx(300, 400, 0.5f);
    R3D_drawTriangle(&d, &e, &f);
    ASSERT_EQ(recorder.log.size(), 1u);
    EXPECT_EQ(recorder.log[0], "drawtri");
    EXPECT_EQ(recorder.tris[0], &d);

    // Left, above, and left and above, with no bit shared by all three:
    // clipped, here to nothing (the triangle only passes the corner).
    recorder.log.clear();
    R3DVertex g = vtx(-10, 5, 0.5f), h = vtx(5, -10, 0.5f), i = vtx(-100, -100, 0.5f);
    R3D_drawTriangle(&g, &h, &i);
    EXPECT_TRUE(recorder.log.empty());
    const R3DVertex* refs[3] = {&g, &h, &i};
    uint8_t codes[3];
    for (int k = 0; k < 3; ++k)
        R3D_outcode(refs[k], &codes[k]);
    EXPECT_EQ(R3D_clipPolygon(refs, codes, codes[0] | codes[1] | codes[2], 3), -1);
}

// The worked case: P2 beyond the right edge.
TEST_F(ClipTest, TheRightEdgeFan)
{
    R3DVertex p1 = vtx(100, 100, 0.5f, 0xFF000001), p2 = vtx(700, 100, 0.5f, 0xFF000002),
              p3 = vtx(100, 300, 0.5f, 0xFF000003);
    R3D_drawTriangle(&p1, &p2, &p3);
    ASSERT_EQ(recorder.log.size(), 1u);
    EXPECT_EQ(recorder.log[0], "drawtrimesh 2");
    const Tri& t0 = recorder.triangles[0];
    const Tri& t1 = recorder.triangles[1];
    expectAt(t0.v[0], 100, 300, "P3");
    expectAt(t0.v[1], 100, 100, "P1");
    expectAt(t0.v[2], 640, 100, "made on P1 -> P2");
    EXPECT_EQ(t0.v[2].x, 640.0f);
    EXPECT_EQ(t0.v[2].colour, 0xFF000001u);
    expectAt(t1.v[0], 100, 300, "P3");
    expectAt(t1.v[1], 640, 100, "");
    expectAt(t1.v[2], 640, 120, "made on P2 -> P3");
    EXPECT_EQ(t1.v[2].x, 640.0f);
    EXPECT_EQ(t1.v[2].colour, 0xFF000002u);
    // The caller's vertices are unchanged.
    EXPECT_EQ(p2.x, 700.0f);
}

TEST_F(ClipTest, ScreenEdgeVerticesArePerspectiveCorrect)
{
    // f = 0.5 on P -> Q: u = (uP wP + uQ wQ) / (wP + wQ) = 0.2, not 0.5.
    R3DVertex p = vtx(600, 100, 0.8f, 0xFFFFFFFF, 0.0f, 0.0f), q = vtx(680, 100, 0.2f, 0xFFFFFFFF, 1.0f, 1.0f),
              r = vtx(600, 300, 0.8f);
    const R3DVertex* refs[3] = {&p, &q, &r};
    uint8_t codes[3] = {0, R3D_RIGHT, 0};
    R3DVertex out[16];
    int n = R3D_clipTriangle(refs, codes, R3D_RIGHT, out);
    ASSERT_EQ(n, 4);
    const R3DVertex* made = nullptr;
    for (int i = 0; i < n; ++i)
        if (out[i].x == 640.0f && std::fabs(out[i].y - 100.0f) < 1e-3f)
            made = &out[i];
    ASSERT_NE(made, nullptr);
    EXPECT_NEAR(made->w, 0.5f, 1e-6f);
    EXPECT_NEAR(made->u, 0.2f, 1e-6f);
    EXPECT_NEAR(made->v, 0.2f, 1e-6f);
    // The caller's vertices keep their u and v.
    EXPECT_EQ(out[0].u, 0.0f);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(out[i].colour2, 0u);
}

TEST_F(ClipTest, TheNearPlaneMakesVerticesAtDepthOneHundred)
{
    // A behind the eye (w < 0), B and C in front.
    R3DVertex a = vtx(320, 240, -0.5f, 0xFF0000AA), b = vtx(300, 200, 0.5f, 0xFF0000BB),
              c = vtx(340, 200, 0.5f, 0xFF0000CC);
    R3D_drawTriangle(&a, &b, &c);
    ASSERT_EQ(recorder.log.size(), 1u);
    int made = 0;
    for (const Tri& t : recorder.triangles)
        for (const R3DVertex& v : t.v)
            if (v.w == 1.0f) {
                ++made;
                EXPECT_EQ(v.z, 0.0f);
                // The colour of the edge's first vertex: C -> A and A -> B.
                EXPECT_TRUE(v.colour == 0xFF0000CC || v.colour == 0xFF0000AA) << std::hex << v.colour;
            }
    EXPECT_GT(made, 0);
}

// A vertex nearer than the near plane, far off to one side: the vertices
// the near plane makes on its two edges land off the screen too, and the
// side passes bring them to its edge.
TEST_F(ClipTest, NearPlaneVerticesOffTheScreenAreClippedToItsEdge)
{
    const R3DViewState& v = R3D_viewState;
    struct Case {
        const char* what;
        float x, y;
    } cases[] = {{"left", -1000, 240}, {"right", 1640, 240}, {"above", 320, -1000}, {"below", 320, 1480}};
    for (const Case& c : cases) {
        recorder.log.clear();
        recorder.triangles.clear();
        R3DVertex a = vtx(c.x, c.y, 2.0f), b = vtx(250, 200, 0.5f), d = vtx(390, 280, 0.5f);
        R3D_drawTriangle(&a, &b, &d);
        ASSERT_FALSE(recorder.triangles.empty()) << c.what;
        int onedge = 0;
        for (const Tri& t : recorder.triangles)
            for (const R3DVertex& p : t.v) {
                EXPECT_TRUE(p.x >= v.left && p.x <= v.right && p.y >= v.top && p.y <= v.bottom)
                    << c.what << ": " << p.x << "," << p.y;
                onedge += p.x == v.left || p.x == v.right || p.y == v.top || p.y == v.bottom;
            }
        EXPECT_GT(onedge, 0) << c.what;
    }
}

TEST_F(ClipTest, QuadsGoWholeOrSplitIntoTheirTwoTriangles)
{
    R3DVertex a = vtx(100, 100, 0.5f), b = vtx(300, 100, 0.5f), c = vtx(300, 300, 0.5f), d = vtx(100, 300, 0.5f);
    R3D_drawQuad(&a, &b, &c, &d);
    ASSERT_EQ(recorder.log.size(), 1u);
    EXPECT_EQ(recorder.log[0], "drawquad");

    // One corner behind the near plane: (a, b, c) clipped, (a, c, d) whole.
    recorder.log.clear();
    R3DVertex behind = vtx(300, 100, -0.5f);
    R3D_drawQuad(&a, &behind, &c, &d);
    ASSERT_EQ(recorder.log.size(), 2u);
    EXPECT_EQ(recorder.log[0].rfind("drawtrimesh", 0), 0u);
    EXPECT_EQ(recorder.log[1], "drawtri");
}

TEST_F(ClipTest, MeshesGoOutInBatchesOf666)
{
    std::vector<R3DVertex> v = {vtx(10, 10, 0.5f), vtx(100, 10, 0.5f), vtx(10, 100, 0.5f), vtx(-100, 50, 0.5f),
                                vtx(700, 50, 0.5f)};
    std::vector<uint8_t> codes(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        R3D_outcode(&v[i], &codes[i]);
    std::vector<uint32_t> idx;
    for (int t = 0; t < 700; ++t)
        idx.insert(idx.end(), {0, 1, 2});
    R3D_drawMesh(700, v.data(), idx.data(), codes.data());
    ASSERT_EQ(recorder.meshes.size(), 2u);
    EXPECT_EQ(recorder.meshes[0], 666);
    EXPECT_EQ(recorder.meshes[1], 34);

    // Ten unclipped, then one across the screen: the clipped one first.
    recorder.log.clear();
    recorder.meshes.clear();
    idx.assign(30, 0);
    for (int t = 0; t < 10; ++t)
        idx[3 * t] = 0, idx[3 * t + 1] = 1, idx[3 * t + 2] = 2;
    idx.insert(idx.end(), {3, 4, 2});
    R3D_drawMesh(11, v.data(), idx.data(), codes.data());
    ASSERT_EQ(recorder.meshes.size(), 2u);
    EXPECT_GE(recorder.meshes[0], 1);   // the clipped fan
    EXPECT_EQ(recorder.meshes[1], 10);

    // A triangle sharing an outside bit is skipped; an empty mesh draws nothing.
    recorder.meshes.clear();
    const uint32_t left[3] = {3, 3, 3};
    R3D_drawMesh(1, v.data(), left, codes.data());
    R3D_drawMesh(0, v.data(), left, codes.data());
    EXPECT_TRUE(recorder.meshes.empty());
}

TEST_F(ClipTest, FormatFiveClipsOnlyAtTheNearPlane)
{
    R3D_setVertexFormat(5);
    EXPECT_EQ(R3D_clipMask, 1);
    R3DVertex a = vtx(-50, 100, 0.5f), b = vtx(200, 100, 0.5f), c = vtx(100, 300, 0.5f);
    R3D_drawTriangle(&a, &b, &c);
    ASSERT_EQ(recorder.log.size(), 1u);
    EXPECT_EQ(recorder.log[0], "drawtri");   // across the left edge, unclipped
    R3DVertex behind = vtx(100, 100, -0.5f);
    R3D_drawTriangle(&behind, &b, &c);
    EXPECT_EQ(recorder.log.size(), 1u);      // across the near plane: not drawn
    R3D_setVertexFormat(1);
    EXPECT_EQ(R3D_clipMask, 255);
    R3D_drawTriangle(&a, &b, &c);
    EXPECT_EQ(recorder.log.size(), 1u);      // format 1 draws nothing that needs clipping
}

TEST_F(ClipTest, EachFormatColoursTheNewVertices)
{
    // P inside, Q beyond the right edge, f = 0.25 (P.x 560, Q.x 880).
    const uint32_t P = 0x80402010, Q = 0x00C0A0F0;
    struct Case {
        int format;
        uint32_t colour;
    } cases[] = {
        {0, P},
        {2, 0},   // the expected colours are worked out below
        {3, 0},
        {4, 0},
        {6, 0},
    };
    auto lerp = [](uint32_t p, uint32_t q, int shift) {
        int a = (int)((p >> shift) & 255), b = (int)((q >> shift) & 255);
        return (uint32_t)(a - (int)((float)(a - b) * 0.25f));
    };
    uint32_t g = lerp(P, Q, 0), al = lerp(P, Q, 24);
    cases[1].colour = 0xFF000000u | g << 16 | g << 8 | g;
    cases[2].colour = al << 24 | lerp(P, Q, 16) << 16 | lerp(P, Q, 8) << 8 | g;
    cases[3].colour = al << 24 | (P & 0x00FFFFFF);
    cases[4].colour = al << 24 | g << 16 | g << 8 | g;
    for (const Case& c : cases) {
        recorder.triangles.clear();
        R3D_setVertexFormat(c.format);
        R3DVertex p = vtx(560, 100, 0.5f, P), q = vtx(880, 100, 0.5f, Q), r = vtx(560, 300, 0.5f, P);
        R3D_drawTriangle(&p, &q, &r);
        bool found = false;
        for (const Tri& t : recorder.triangles)
            for (const R3DVertex& v : t.v)
                if (v.x == 640.0f && std::fabs(v.y - 100.0f) < 1e-3f) {
                    found = true;
                    EXPECT_EQ(v.colour, c.colour) << "format " << c.format << std::hex << " got " << v.colour;
                }
        EXPECT_TRUE(found) << "format " << c.format;
    }
}

TEST_F(ClipTest, CodedTrianglesSkipTheSharedBitTest)
{
    R3DVertex a = vtx(100, 100, 0.5f), b = vtx(200, 100, 0.5f), c = vtx(150, 200, 0.5f);
    const R3DVertex* refs[3] = {&a, &b, &c};
    const uint8_t inside[3] = {0, 0, 0};
    R3D_drawCodedTriangle(refs, inside);
    EXPECT_EQ(recorder.log, std::vector<std::string>{"drawtri"});
}

// Through the real driver: a triangle crossing every edge of a window
// smaller than the page draws inside the window only.
struct ClipDriverTest : ::testing::Test {
    SoftwareDriver driver;
    void SetUp() override
    {
        if (!memclasses[0].load())
            initmem(0x100000);
        R3D_initConstants();
        driver.start();
    }
    void TearDown() override { driver.stop(); }
};

TEST_F(ClipDriverTest, ATriangleAcrossEveryEdgeStaysInsideTheWindow)
{
    R3D_setViewport(100, 80, 400, 300, 55000.0f, 0.125f);
    R3D_setVertexFormat(0);
    GLIMRA_TABLE.window(2);
    R3DVertex a = vtx(-200, 200, 0.5f, 0xFFFF8000), b = vtx(800, -100, 0.5f, 0xFF00FF80),
              c = vtx(700, 700, 0.5f, 0xFF4080FF);
    R3D_drawTriangle(&a, &b, &c);
    std::vector<uint16_t> px = SoftwareDriver::page();
    ASSERT_EQ(px.size(), 640u * 480u);
    int inside = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            bool in = x >= 100 && x < 500 && y >= 80 && y < 380;
            uint16_t p = px[(size_t)y * 640 + x];
            (in ? inside : outside) += p != 0;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 400 * 300 / 2);
    GLIMRA_TABLE.pageflip();
    // Shaded across three colours: pinned for the driver's 16.16 colour
    // planes, so a change in clipping or submission shows here.
    EXPECT_EQ(SoftwareDriver::shownChecksum(), 0xF9A5FCDFu) << std::hex << SoftwareDriver::shownChecksum();
}

} // namespace
