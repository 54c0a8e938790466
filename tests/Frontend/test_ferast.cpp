// The front end's polygon rasteriser: edges, clipping, the shading table
// and both span fillers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Frontend/ferast.h"

namespace {

// A picture with a guard band of 10 pixels around the 640 x 480 area the
// rasteriser may write; the target starts inside it.
struct Guarded {
    // The sizes are tied together: 640 + 2 x 10 = 660 and 480 + 2 x 10 = 500.
    static constexpr int W = 660, H = 500, B = 10;
    std::vector<uint32_t> px;
    explicit Guarded(uint32_t fill = 0xFF102030) : px((size_t)W * H, fill) {}
    // Takes picture coordinates, so the band is reached with -10 to -1 and from 640 or 480 up; 0,0
    // is element 10 x 660 + 10 = 6610.
    uint32_t& at(int x, int y) { return px[(size_t)(y + B) * W + (size_t)(x + B)]; }
    // The row step is the full 660 pixels, not 640, so writing past a row's right end lands in the
    // band. The rasteriser keeps a pointer into px, so a test calls this again for each new
    // picture.
    void target() { FERAST_setTarget(&at(0, 0), W, 480); }
};

// Gives each test a newly opened rasteriser in shaded mode. Target, mode, colour and texture are
// state held between calls, so closing first drops what an earlier test left, and a test sets its
// target and colour or texture before it fills.
struct Rast : ::testing::Test {
    void SetUp() override
    {
        FERAST_close();
        FERAST_open();
        FERAST_selectMode(FERAST_SHADED);
    }
};

// Corners run clockwise on screen, where y grows downwards, starting at the top left; the other
// direction fills nothing. Depth is 1 and the texture spans the quad exactly once.
void quad(FeVertex* v, float x0, float y0, float x1, float y1)
{
    v[0] = {x0, y0, 1, 0, 0};
    v[1] = {x1, y0, 1, 1, 0};
    v[2] = {x1, y1, 1, 1, 1};
    v[3] = {x0, y1, 1, 0, 1};
}

// An entry is -2 x i x (63 - row) / 63, cut towards zero and kept as a byte, with the index i read
// as a signed byte. Row 63 adds nothing and so leaves the pure colour, while row 0 takes off the
// full doubled difference.
TEST_F(Rast, TheShadingTableHalvesTheDifferenceByRow)
{
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(FERAST_shade[63][i], 0u) << i;
    EXPECT_EQ(FERAST_shade[0][1], 0xFEu);
    EXPECT_EQ(FERAST_shade[0][127], 2u);
    EXPECT_EQ(FERAST_shade[0][0x80], 0u) << "-2 x -128 = 256";
    EXPECT_EQ(FERAST_shade[0][0xFF], 2u);
    EXPECT_EQ(FERAST_shade[32][10], 0xF7u) << "trunc(-20 x 31 / 63) = -9";
    EXPECT_EQ(FERAST_shade[32][0xF6], 9u);
}

TEST_F(Rast, AnOversizedQuadFillsExactlyTheImage)
{
    Guarded g;
    g.target();
    FeVertex v[4];
    // The quad covers the guard band as well, so a missing clip on any side would show there.
    quad(v, -10, -10, 650, 490);
    FERAST_setColour(10, 200, 30, 255);
    FERAST_fill(v);
    for (int y = -Guarded::B; y < Guarded::H - Guarded::B; ++y)
        for (int x = -Guarded::B; x < Guarded::W - Guarded::B; ++x) {
            const bool inside = x >= 0 && x < 640 && y >= 0 && y < 480;
            ASSERT_EQ(g.at(x, y), inside ? 0x000AC81Eu : 0xFF102030u) << x << "," << y;
        }
}

TEST_F(Rast, NothingForFlatOrCounterClockwiseOrBrokenPolygons)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    FeVertex flat[4] = {{10, 50, 1, 0, 0}, {90, 50, 1, 0, 0}, {120, 50, 1, 0, 0}, {5, 50, 1, 0, 0}};
    FeVertex ccw[4] = {{0, 0, 1, 0, 0}, {0, 100, 1, 0, 0}, {100, 100, 1, 0, 0}, {100, 0, 1, 0, 0}};
    FeVertex broken[3][4];
    for (auto& b : broken)
        quad(b, 10, 10, 100, 100);
    broken[0][2].x = nan;
    broken[1][1].y = inf;
    // This value is finite, so a test for NaN and infinity alone would let it through, yet it is
    // far beyond what an integer coordinate can hold.
    broken[2][3].x = 1e30f;
    Guarded g;
    g.target();
    // Full white at the top level makes a single stray pixel stand out from the fill value.
    FERAST_setColour(255, 255, 255, 255);
    FERAST_fill(flat);
    FERAST_fill(ccw);
    for (auto& b : broken)
        FERAST_fill(b);
    for (uint32_t p : g.px)
        ASSERT_EQ(p, 0xFF102030u);
}

TEST_F(Rast, TheLevelBlendsFromThePictureToTheColour)
{
    const uint32_t pictures[] = {0xFF000000, 0xFFFFFFFF, 0xFF123456, 0xFFFE01C8, 0x00808080};
    const uint32_t colour = 0x00C83C96;   // 200, 60, 150
    for (uint32_t picture : pictures)
        for (int level : {0, 3, 128, 252, 255}) {
            SCOPED_TRACE(testing::Message() << std::hex << picture << std::dec << " level " << level);
            Guarded g(picture);
            g.target();
            FeVertex v[4];
            quad(v, 0, 0, 8, 2);
            FERAST_setColour(200, 60, 150, level);
            FERAST_fill(v);
            const uint32_t got = g.at(3, 1);
            // Four levels share a row: 0 and 3 give row 0, 128 gives 32, and both 252 and 255 give
            // 63, the exact colour.
            const int row = level / 4;
            for (int sh = 0; sh <= 16; sh += 8) {
                const int d = (int)(picture >> sh & 0xFF), c = (int)(colour >> sh & 0xFF);
                // For example red 0x12 = 18 towards 200 at level 128: 18 + 182 x 32 / 63 = 18 + 92
                // = 110.
                const int want = d + (c - d) * row / 63;
                // Truncations and a carry from the channel below.
                EXPECT_NEAR((int)(got >> sh & 0xFF), want, row == 63 ? 0 : 3) << "channel " << sh;
                if (row == 0) {
                    EXPECT_LE(std::abs((int)(got >> sh & 0xFF) - d), 2) << "the picture stays";
                }
            }
            EXPECT_LE(got >> 24, 1u) << "the fourth byte takes the carry out of red";
        }
}

TEST_F(Rast, ClippingAtTheTopSkipsRowsAsSteppingWould)
{
    // The same quad once 37 rows above the top, once moved down into view.
    FeVertex high[4] = {{100, -37, 1, 0, 0}, {373.5f, 20.2f, 1, 0, 0}, {250.7f, 300.9f, 1, 0, 0}, {31.2f, 150, 1, 0, 0}};
    FeVertex low[4];
    for (int i = 0; i < 4; ++i) {
        low[i] = high[i];
        low[i].y += 37;
    }
    Guarded a, b;
    FERAST_setColour(255, 255, 255, 255);
    a.target();
    FERAST_fill(high);
    b.target();
    FERAST_fill(low);
    int lit = 0;
    // Row y of the clipped picture matches row y + 37 of the lowered one, so the comparison stops
    // at y = 442.
    for (int y = 0; y + 37 < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            ASSERT_EQ(a.at(x, y), b.at(x, y + 37)) << x << "," << y;
            lit += a.at(x, y) != 0xFF102030u;
        }
    // Two empty pictures would also be equal, so a large number of drawn pixels is required.
    EXPECT_GT(lit, 20000);
}

struct Textured : Rast {
    void SetUp() override
    {
        // The base set-up must come first, because it reopens the rasteriser and selects shaded
        // mode.
        Rast::SetUp();
        FERAST_selectMode(FERAST_TEXTURED);
        FERAST_setColour(0, 0, 0, 0);
    }
};

TEST_F(Textured, TexelsAreAddedAndCapped)
{
    std::vector<uint32_t> white(64 * 64, 0xFFFFFFFF);
    FERAST_setTexture(white.data(), 64, 64);
    Guarded g(0xFFFFFFFF);
    g.target();
    FeVertex v[4];
    quad(v, 20, 20, 84, 84);
    FERAST_fill(v);
    // 0xFF + 0xFF must stop at 0xFF instead of wrapping or carrying into the next channel.
    EXPECT_EQ(g.at(50, 50), 0xFFFFFFFFu);
    std::vector<uint32_t> grey(64 * 64, 0x40203040);
    FERAST_setTexture(grey.data(), 64, 64);
    Guarded h(0xFF102030);
    h.target();
    quad(v, 20, 20, 84, 84);
    FERAST_fill(v);
    EXPECT_EQ(h.at(50, 50), 0x40305070u) << "each channel added, the fourth byte the texel's";
}

TEST_F(Textured, ARowOf64TexelsIsReadOnceEach)
{
    std::vector<uint32_t> ramp(64 * 2);
    for (uint32_t i = 0; i < ramp.size(); ++i)
        ramp[i] = 0xFF000000 | (i / 64) << 16 | (i % 64);
    // Blue holds the column and red the row, so a read from the wrong place shows in the pixel.
    // The v range up to 0.25 covers half a texel row of two and stays in row 0.
    FERAST_setTexture(ramp.data(), 64, 2);
    Guarded g(0xFF000000);
    g.target();
    FeVertex v[4] = {{0, 0, 1, 0, 0}, {64, 0, 1, 1, 0}, {64, 1, 1, 1, 0.25f}, {0, 1, 1, 0, 0.25f}};
    FERAST_fill(v);
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(g.at(x, 0), 0xFF000000u | (uint32_t)x) << x;
    EXPECT_EQ(g.at(64, 0), 0xFF000000u);
}

TEST_F(Textured, TheTexelIndexStaysInsideTheTexture)
{
    // u runs to five widths on the last row: past the texture's end.
    std::vector<uint32_t> small(16, 0xFF010101);
    small[15] = 0xFF090909;
    FERAST_setTexture(small.data(), 4, 4);
    Guarded g(0xFF000000);
    g.target();
    // At x = 39 u is about 4.9, or column 19, and v lies in row 3: index 3 x 4 + 19 = 31, where
    // the texture ends at 15.
    FeVertex v[4] = {{0, 0, 1, 0, 0.9f}, {40, 0, 1, 5, 0.9f}, {40, 4, 1, 5, 0.99f}, {0, 4, 1, 0, 0.99f}};
    FERAST_fill(v);
    EXPECT_EQ(g.at(39, 3), 0xFF090909u) << "the last texel";
    // A width that is no power of two, or an infinite depth, draws nothing.
    Guarded h(0xFF000000);
    h.target();
    FERAST_setTexture(small.data(), 3, 4);
    FeVertex w[4];
    quad(w, 0, 0, 10, 10);
    FERAST_fill(w);
    // The valid width is set again so that the infinite depth is the only reason left for the
    // second fill to draw nothing.
    FERAST_setTexture(small.data(), 4, 4);
    quad(w, 0, 0, 10, 10);
    w[1].z = std::numeric_limits<float>::infinity();
    FERAST_fill(w);
    for (uint32_t p : h.px)
        ASSERT_EQ(p, 0xFF000000u);
}

} // namespace
