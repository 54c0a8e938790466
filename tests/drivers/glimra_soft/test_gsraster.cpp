// Rasterisation through the loaded driver: coverage, fill rule, texturing,
// depth, blending, scissoring.
#include "gsfixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace {

// One additive unit of red per draw, so a pixel drawn twice shows 2.
constexpr uint32_t UNIT = 0xFF080000;

int redunits(uint16_t p)
{
    return p >> 11;
}

TEST_F(Glimra, TrianglesSharingEdgesDrawNoPixelTwiceAndLeaveNoHole)
{
    api.setstate(GLS_BLEND, 1);
    api.setstate(GLS_DEPTHTEST, 0);
    struct Case {
        float cx, cy, r;
        int n;
        float turn;
    } cases[] = {
        {320.0f, 240.0f, 150.0f, 16, 0.0f},
        {100.37f, 90.81f, 60.2f, 7, 0.13f},
        {320.5f, 240.5f, 200.0f, 4, 0.0f},   // vertices on pixel centres
        {33.3f, 401.9f, 45.5f, 11, 0.71f},
    };
    for (const Case& c : cases) {
        api.clearwindow();
        std::vector<R3DVertex> ring;
        for (int i = 0; i < c.n; ++i) {
            float a = (float)(2 * std::numbers::pi) * ((float)i / c.n + c.turn);
            ring.push_back(vtx(c.cx + c.r * std::cos(a), c.cy + c.r * std::sin(a), UNIT));
        }
        R3DVertex centre = vtx(c.cx, c.cy, UNIT);
        for (int i = 0; i < c.n; ++i)   // both windings, shared edges everywhere
            api.drawtri(&centre, &ring[i], &ring[(i + 1) % c.n]);
        std::vector<uint16_t> p = page();
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                int units = redunits(p[(size_t)y * 640 + x]);
                ASSERT_LE(units, 1) << "pixel " << x << "," << y << " drawn twice";
                // Centres well inside the polygon must be covered.
                float px = x + 0.5f, py = y + 0.5f;
                bool inside = true;
                for (int i = 0; i < c.n && inside; ++i) {
                    const R3DVertex &a = ring[i], &b = ring[(i + 1) % c.n];
                    float cross = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
                    float len = std::hypot(b.x - a.x, b.y - a.y);
                    inside = cross / len > 0.1f;   // beyond the 1/16 pixel snapping
                }
                if (inside) {
                    ASSERT_EQ(units, 1) << "hole at " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(Glimra, TopLeftFillRuleOwnsTopAndLeftEdgesOnly)
{
    // Edges through pixel centres: columns 10..19 and rows 10..19 only.
    for (bool reversed : {false, true}) {
        api.clearwindow();
        R3DVertex a = vtx(10.5f, 10.5f), b = vtx(20.5f, 10.5f), c = vtx(20.5f, 20.5f), d = vtx(10.5f, 20.5f);
        if (reversed)
            api.drawquad(&d, &c, &b, &a);
        else
            api.drawquad(&a, &b, &c, &d);
        std::vector<uint16_t> p = page();
        EXPECT_EQ(countnonzero(p), 100u);
        for (int y = 9; y <= 21; ++y)
            for (int x = 9; x <= 21; ++x)
                EXPECT_EQ(p[(size_t)y * 640 + x] != 0, x >= 10 && x <= 19 && y >= 10 && y <= 19) << x << "," << y;
    }
}

// A 64 x 1 texture whose texel i has red 4i.
int rampTexture()
{
    std::vector<uint32_t> texels(64);
    for (uint32_t i = 0; i < 64; ++i)
        texels[i] = 0xFF000000u | (i * 4) << 16;
    int h = Glimra::api.talloc(64, 1, GLIMRA_TEX_ARGB_8888, 0, 0);
    Glimra::api.tupdate(h, texels.data(), nullptr);
    return h;
}

TEST_F(Glimra, TexturesArePerspectiveCorrectUnlessAffineIsAsked)
{
    int h = rampTexture();
    ASSERT_NE(h, 0);
    api.settexture(h);
    // Left edge near (w 1, u 0), right edge far (w 0.25, u 1).
    R3DVertex a = vtx(100, 100, 0xFFFFFFFF, 0.0f, 1.0f, 0.0f, 0.0f);
    R3DVertex b = vtx(500, 100, 0xFFFFFFFF, 0.75f, 0.25f, 0.999f, 0.0f);
    R3DVertex c = vtx(500, 300, 0xFFFFFFFF, 0.75f, 0.25f, 0.999f, 0.0f);
    R3DVertex d = vtx(100, 300, 0xFFFFFFFF, 0.0f, 1.0f, 0.0f, 0.0f);
    api.drawquad(&a, &b, &c, &d);
    // At the screen midpoint u = (0.25 * 0.5) / (1 * 0.5 + 0.25 * 0.5) = 0.2: texel 12.
    uint32_t mid = pixel(300, 200) >> 16;
    EXPECT_NEAR((int)mid, 12 * 4, 6);
    api.setstate(GLS_PERSPECTIVE, 0);
    api.setstate(GLS_DEPTHTEST, 0);
    api.drawquad(&a, &b, &c, &d);
    EXPECT_NEAR((int)(pixel(300, 200) >> 16), 32 * 4, 6);   // screen-space mean
}

TEST_F(Glimra, TextureCoordinatesWrap)
{
    int h = rampTexture();
    api.settexture(h);
    // u runs 0..2 over 128 pixels: the ramp repeats.
    R3DVertex a = vtx(0, 0, 0xFFFFFFFF, 0.5f, 0.5f, 0.0f, 0.0f), b = vtx(128, 0, 0xFFFFFFFF, 0.5f, 0.5f, 2.0f, 0.0f);
    R3DVertex c = vtx(128, 4, 0xFFFFFFFF, 0.5f, 0.5f, 2.0f, 0.0f), d = vtx(0, 4, 0xFFFFFFFF, 0.5f, 0.5f, 0.0f, 0.0f);
    api.drawquad(&a, &b, &c, &d);
    EXPECT_EQ(pixel(10, 1) >> 16, pixel(74, 1) >> 16);
    EXPECT_LT(pixel(70, 1) >> 16, pixel(60, 1) >> 16);   // back to the start of the ramp
    // Large offsets wrap the same way.
    for (R3DVertex* v : {&a, &b, &c, &d})
        v->u += 4000.0f;
    api.setstate(GLS_DEPTHTEST, 0);
    api.drawquad(&a, &b, &c, &d);
    EXPECT_EQ(pixel(10, 1) >> 16, pixel(74, 1) >> 16);
}

// An 8 x 8 texture whose texel (i, j) has red 32i and green 32j.
int gridTexture()
{
    std::vector<uint32_t> texels(64);
    for (uint32_t j = 0; j < 8; ++j)
        for (uint32_t i = 0; i < 8; ++i)
            texels[j * 8 + i] = 0xFF000000u | (i * 32) << 16 | (j * 32) << 8;
    int h = Glimra::api.talloc(8, 8, GLIMRA_TEX_ARGB_8888, 0, 0);
    Glimra::api.tupdate(h, texels.data(), nullptr);
    return h;
}

TEST_F(Glimra, AFractionalFirstCoordinateSamplesTheRightTexels)
{
    // u runs 0.5..1.5 and v 0.25..1.25 over 64 pixels: eight pixels a texel,
    // starting half-way (u) and a quarter of the way (v) into the texture.
    int h = gridTexture();
    api.settexture(h);
    api.setstate(GLS_COMBINE, 2);
    api.setstate(GLS_DEPTHTEST, 0);
    for (int persp : {1, 0}) {
        api.setstate(GLS_PERSPECTIVE, persp);
        R3DVertex a = vtx(0, 0, 0xFFFFFFFF, 0.5f, 0.5f, 0.5f, 0.25f), b = vtx(64, 0, 0xFFFFFFFF, 0.5f, 0.5f, 1.5f, 0.25f);
        R3DVertex c = vtx(64, 64, 0xFFFFFFFF, 0.5f, 0.5f, 1.5f, 1.25f), d = vtx(0, 64, 0xFFFFFFFF, 0.5f, 0.5f, 0.5f, 1.25f);
        api.drawquad(&a, &b, &c, &d);
        std::vector<uint16_t> p = page();
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                uint32_t i = (4 + x / 8) % 8, j = (2 + y / 8) % 8;
                uint16_t expect = (uint16_t)((i * 32 >> 3) << 11 | (j * 32 >> 2) << 5);
                ASSERT_EQ(p[(size_t)y * 640 + x], expect) << "pixel " << x << "," << y << " perspective " << persp;
            }
    }
    // A line starting at the same fractional coordinate samples the same texels.
    api.clearwindow();
    R3DVertex l0 = vtx(0, 0.5f, 0xFFFFFFFF, 0.5f, 0.5f, 0.5f, 0.25f), l1 = vtx(64, 0.5f, 0xFFFFFFFF, 0.5f, 0.5f, 1.5f, 0.25f);
    api.drawline(&l0, &l1);
    std::vector<uint16_t> p = page();
    for (int x = 0; x < 64; ++x) {
        uint32_t i = (4 + x / 8) % 8;
        ASSERT_EQ(p[(size_t)x], (uint16_t)((i * 32 >> 3) << 11 | (64 >> 2) << 5)) << "line pixel " << x;
    }
}

TEST_F(Glimra, DepthTestAndDepthWrite)
{
    struct Case {
        int test, write;
        bool nearfirst;
        uint32_t expect;   // colour left at the overlap
    } cases[] = {
        {1, 1, true, 0xFF0000},    // the far quad is hidden
        {1, 1, false, 0xFF0000},   // the near quad covers
        {0, 1, true, 0x00FF00},    // without a test the last one wins
        {1, 0, false, 0xFF0000},   // far drawn first leaves no depth: near still draws
        {1, 0, true, 0x00FF00},    // near wrote nothing, so far draws over it
    };
    for (const Case& c : cases) {
        api.setstate(GLS_DEPTHTEST, 1);
        api.setstate(GLS_DEPTHWRITE, 1);
        api.clearwindow();
        api.setstate(GLS_DEPTHTEST, c.test);
        api.setstate(GLS_DEPTHWRITE, c.write);
        auto nearq = [] { quad(50, 50, 150, 150, 0xFFFF0000, 0.2f); };
        auto farq = [] { quad(100, 100, 200, 200, 0xFF00FF00, 0.8f); };
        if (c.nearfirst)
            nearq(), farq();
        else
            farq(), nearq();
        EXPECT_EQ(pixel(120, 120), c.expect) << c.test << c.write << c.nearfirst;
    }
    // Equal depths pass, so a second pass over the same surface lands.
    api.setstate(GLS_DEPTHTEST, 1);
    api.setstate(GLS_DEPTHWRITE, 1);
    api.clearwindow();
    quad(10, 10, 40, 40, 0xFFFF0000, 0.5f);
    quad(10, 10, 40, 40, 0xFF0000FF, 0.5f);
    EXPECT_EQ(pixel(20, 20), 0x0000FFu);
}

TEST_F(Glimra, BlendModes)
{
    struct Case {
        int blend, combine;
        uint32_t colour;
        uint32_t expect;   // over a page of 0x4080C0
    } cases[] = {
        {0, 0, 0x80FF0000, 0xFF0000},   // replace ignores alpha
        {2, 0, 0x80FF0000, 0xA04060},   // half red over the page
        {2, 0, 0xFF00FF00, 0x00FF00},   // opaque
        {1, 0, 0x80404040, 0x60A0E0},   // add colour x alpha
        {0, 1, 0x80404040, 0x60A0E0},   // combine 1 adds too
        {0, 3, 0xFF808080, 0x204060},   // combine 3 multiplies the page
        {2, 0, 0x00FF0000, 0x4080C0},   // alpha 0 is below the reference
    };
    for (const Case& c : cases) {
        api.setstate(GLS_BLEND, 0);
        api.setstate(GLS_COMBINE, 0);
        api.setstate(GLS_DEPTHTEST, 0);
        quad(0, 0, 64, 64, 0xFF4080C0);
        api.setstate(GLS_BLEND, c.blend);
        api.setstate(GLS_COMBINE, c.combine);
        quad(0, 0, 64, 64, c.colour);
        uint32_t got = pixel(32, 32);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR((int)((got >> shift) & 255), (int)((c.expect >> shift) & 255), 9)
                << "blend " << c.blend << " combine " << c.combine << " got " << std::hex << got;
    }
    // Alpha reference 0 draws even fully transparent pixels.
    api.setstate(GLS_BLEND, 0);
    api.setstate(GLS_COMBINE, 0);
    api.setstate(GLS_ALPHAREF, 0);
    quad(0, 0, 64, 64, 0x00FF0000);
    EXPECT_EQ(pixel(32, 32), 0xFF0000u);
}

TEST_F(Glimra, SecondColourIsAddedWhenAsked)
{
    api.setstate(GLS_DEPTHTEST, 0);
    R3DVertex v[4] = {vtx(0, 0, 0xFF400000), vtx(32, 0, 0xFF400000), vtx(32, 32, 0xFF400000), vtx(0, 32, 0xFF400000)};
    for (R3DVertex& x : v)
        x.colour2 = 0x000020FF;
    api.drawquad(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ(pixel(16, 16), 0x420000u);
    api.setstate(GLS_SPECULAR, 1);
    api.drawquad(&v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ(pixel(16, 16), 0x4220FFu);
}

TEST_F(Glimra, PrimitivesAreScissoredToTheClipRectangle)
{
    api.setstate(GLS_BLEND, 1);
    api.setstate(GLS_DEPTHTEST, 0);
    struct Case {
        float x0, y0, x1, y1;
        int cx, cy, cw, ch;
        size_t expect;
    } cases[] = {
        {-320, 100, 320, 200, 0, 0, 640, 480, 320u * 100},          // half off the left edge
        {400, -50, 900, 50, 0, 0, 640, 480, 240u * 50},             // off the right and top
        {-1e6f, -1e6f, 1e6f, 1e6f, 0, 0, 640, 480, 640u * 480},     // far off: cut first
        {-1e6f, -1e6f, 1e6f, 1e6f, 100, 120, 200, 50, 200u * 50},   // and clipped
        {0, 0, 640, 480, 600, 400, 100, 100, 40u * 80},             // rectangle past the page
    };
    for (const Case& c : cases) {
        api.clip(0, 0, 640, 480);
        api.clearwindow();
        api.clip(c.cx, c.cy, c.cw, c.ch);
        quad(c.x0, c.y0, c.x1, c.y1, UNIT);
        std::vector<uint16_t> p = page();
        size_t n = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                int units = redunits(p[(size_t)y * 640 + x]);
                EXPECT_LE(units, 1);
                if (units) {
                    ++n;
                    EXPECT_TRUE(x >= c.cx && x < c.cx + c.cw && y >= c.cy && y < c.cy + c.ch);
                }
            }
        EXPECT_EQ(n, c.expect) << c.x0 << "," << c.y0;
    }
    // Lines and points honour the rectangle too.
    api.clip(0, 0, 640, 480);
    api.clearwindow();
    api.clip(10, 10, 20, 20);
    R3DVertex a = vtx(-100, 15.5f, UNIT), b = vtx(700, 15.5f, UNIT), pt = vtx(5.5f, 5.5f, UNIT);
    api.drawline(&a, &b);
    api.drawpoint(&pt);
    EXPECT_EQ(countnonzero(page()), 20u);
}

TEST_F(Glimra, NonFiniteVerticesAreDropped)
{
    api.setstate(GLS_DEPTHTEST, 0);
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (float f : bad) {
        for (int field = 0; field < 6; ++field) {
            R3DVertex a = vtx(10, 10), b = vtx(300, 10), c = vtx(10, 300);
            float* fields[] = {&b.x, &b.y, &b.z, &b.w, &b.u, &b.v};
            *fields[field] = f;
            api.drawtri(&a, &b, &c);
            api.drawline(&a, &b);
            api.drawpoint(&b);
            EXPECT_EQ(countnonzero(page()), 0u) << "field " << field;
        }
    }
}

TEST_F(Glimra, CullingDropsCounterClockwiseTriangles)
{
    R3DVertex a = vtx(10, 10), b = vtx(100, 10), c = vtx(10, 100);   // clockwise on screen
    api.setstate(GLS_CULL, 1);
    api.drawtri(&a, &c, &b);
    EXPECT_EQ(countnonzero(page()), 0u);
    api.drawtri(&a, &b, &c);
    EXPECT_GT(countnonzero(page()), 0u);
    // Strips alternate their winding, so a culled strip still covers its quad.
    api.clearwindow();
    R3DVertex s[4] = {vtx(200, 200), vtx(300, 200), vtx(200, 300), vtx(300, 300)};
    api.drawtristrip(4, s);
    EXPECT_EQ(countnonzero(page()), 100u * 100u);
}

TEST_F(Glimra, LinesAndPointsLeaveOutTheLastPixel)
{
    api.setstate(GLS_BLEND, 1);
    api.setstate(GLS_DEPTHTEST, 0);
    R3DVertex s[3] = {vtx(10.5f, 10.5f, UNIT), vtx(20.5f, 10.5f, UNIT), vtx(20.5f, 30.5f, UNIT)};
    api.drawlinestrip(3, s);
    std::vector<uint16_t> p = page();
    EXPECT_EQ(countnonzero(p), 30u);   // 10 across, 20 down, joint once
    for (uint16_t v : p)
        EXPECT_LE(redunits(v), 1);
    EXPECT_EQ(redunits(p[10 * 640 + 10]), 1);
    EXPECT_EQ(redunits(p[30 * 640 + 20]), 0);
    api.clearwindow();
    api.drawpointstrip(3, s);
    EXPECT_EQ(countnonzero(page()), 3u);
    EXPECT_EQ(redunits(page()[30 * 640 + 20]), 1);
}

TEST_F(Glimra, MeshesFansAndIndexedEntriesCoverTheirTriangles)
{
    api.setstate(GLS_BLEND, 1);
    api.setstate(GLS_DEPTHTEST, 0);
    R3DVertex v[4] = {vtx(100, 100, UNIT), vtx(200, 100, UNIT), vtx(200, 200, UNIT), vtx(100, 200, UNIT)};
    const uint32_t tri32[] = {0, 1, 2, 0, 2, 3};
    const uint16_t tri16[] = {0, 1, 2, 0, 2, 3};
    const uint32_t quad4[] = {0, 1, 2, 3};
    GLIMRA_DEVICE* dev = nullptr;
    api.setstate(GLS_DEVICE, (intptr_t)&dev);
    ASSERT_NE(dev, nullptr);
    struct Draw {
        const char* name;
        std::function<void()> run;
    } draws[] = {
        {"trimesh", [&] { api.drawtrimesh(2, v, tri32); }},
        {"pointmesh", [&] { api.drawpointmesh(2, v, tri16); }},
        {"quadmesh", [&] { api.drawquadmesh(1, v, quad4); }},
        {"trifan", [&] { api.drawtrifan(4, v); }},
        {"device", [&] { EXPECT_EQ(dev->drawindexed(dev, GLIMRA_PT_TRIANGLELIST, 0, v, 4, tri16, 6, 12), 0); }},
    };
    for (const Draw& d : draws) {
        api.clearwindow();
        d.run();
        std::vector<uint16_t> p = page();
        EXPECT_EQ(countnonzero(p), 100u * 100u) << d.name;
        for (uint16_t x : p)
            ASSERT_LE(redunits(x), 1) << d.name;
    }
    // The device refuses other primitive types and skips indices past the vertices.
    api.clearwindow();
    EXPECT_EQ(dev->drawindexed(dev, 5, 0, v, 4, tri16, 6, 0), -1);
    const uint16_t bad[] = {0, 1, 9, 0, 2, 3};
    dev->drawindexed(dev, GLIMRA_PT_TRIANGLELIST, 0, v, 4, bad, 6, 0);
    EXPECT_EQ(countnonzero(page()), 100u * 99u / 2);   // the diagonal belongs to the skipped one
    // A line mesh draws its pairs.
    api.clearwindow();
    const uint32_t pairs[] = {0, 1, 2, 3};
    api.drawlinemesh(2, v, pairs);
    EXPECT_EQ(countnonzero(page()), 200u);
}

TEST_F(Glimra, GouraudColoursInterpolate)
{
    api.setstate(GLS_DEPTHTEST, 0);
    R3DVertex a = vtx(0, 0, 0xFF000000), b = vtx(256, 0, 0xFFFF0000), c = vtx(256, 8, 0xFFFF0000),
              d = vtx(0, 8, 0xFF000000);
    api.drawquad(&a, &b, &c, &d);
    EXPECT_NEAR((int)(pixel(128, 4) >> 16), 128, 8);
    EXPECT_LT(pixel(20, 4) >> 16, pixel(200, 4) >> 16);
}

} // namespace
