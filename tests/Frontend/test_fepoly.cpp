// Polygon objects, the line colour ramp and the smooth lines.
#include <memory>

#include "Frontend/feobj.h"
#include "Frontend/fepoly.h"
#include "fedraw.h"

using namespace fetest;

namespace {

// Checks polygon objects and smooth lines from set-up to pixels, each test on a fresh object of
// its own. A make call hides the object and resets its look, a corner call stores the corners and
// decides whether it shows, and a draw call puts the fill and edges on the picture. Smooth lines
// take their colour from the shared ramp and their weight from IMG_fade.blend, so the tests that
// draw lines directly build the ramp first and then count pixels against a known clear colour.
struct Poly : FeDraw {
    std::unique_ptr<FeObject> o = std::make_unique<FeObject>();
    static bool hidden(const FeObject& ob) { return ob.flags & FEOBJ_HIDDEN; }
};

TEST_F(Poly, ATriangleMustLieOnTheImage)
{
    // Both limits count as on the image: x = 640 and y = 480 are accepted although the last pixel
    // is 639,479, while 641, 481 and -1 hide the triangle.
    const struct {
        int x1, y1, x2, y2, x3, y3;
        bool shown;
    } cases[] = {
        {0, 0, 640, 0, 640, 480, true},   {10, 10, 641, 20, 30, 40, false}, {10, 10, 640, 20, 30, 40, true},
        {10, -1, 20, 20, 30, 40, false},  {10, 10, 20, 20, 30, 481, false}, {-1, 10, 20, 20, 30, 40, false},
    };
    for (const auto& c : cases) {
        // Making the polygon hides it again, so a shown object can only come from this round's
        // corners. The changed mark is cleared next because a refused triangle has to set it as
        // well.
        FEOBJ_makeShadedPolygon(o.get(), 1, 2, 3, 4);
        o->changed = 0;
        FEOBJ_setTriangle(o.get(), c.x1, c.y1, c.x2, c.y2, c.x3, c.y3);
        EXPECT_EQ(!hidden(*o), c.shown) << c.x2 << "," << c.y3;
        EXPECT_EQ(o->changed, 1u);
    }
}

TEST_F(Poly, TheCornersGoInClockwiseOrderWithTheirTextureSpots)
{
    FEOBJ_makeShadedPolygon(o.get(), 200, 100, 50, 7);
    EXPECT_TRUE(hidden(*o));
    EXPECT_EQ(o->f.drawKind, FE_KIND_POLYGON);
    EXPECT_EQ(o->poly.fill[0], 200);
    EXPECT_EQ(o->poly.fill[3], 7);
    EXPECT_EQ(o->poly.flags & FEPOLY_OUTLINE, 0u);
    FEOBJ_setTriangle(o.get(), 1, 2, 3, 4, 5, 6);
    // The corners are stored as third, second, first, third: reversed, which turns a
    // counter-clockwise triangle into the clockwise order the rasteriser fills, with the third
    // repeated to make four. The texture spots belong to the slots and do not travel with the
    // corners.
    const FeVertex want[4] = {{5, 6, 1, 0.001f, 0.002f}, {3, 4, 1, 0.999f, 0.002f}, {1, 2, 1, 0.999f, 0.998f},
                              {5, 6, 1, 0.001f, 0.998f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(o->poly.corner[i].x, want[i].x) << i;
        EXPECT_EQ(o->poly.corner[i].y, want[i].y) << i;
        EXPECT_EQ(o->poly.corner[i].z, 1.0f);
        EXPECT_EQ(o->poly.corner[i].u, want[i].u) << i;
        EXPECT_EQ(o->poly.corner[i].v, want[i].v) << i;
    }
    EXPECT_EQ(o->f.shape, FEOBJ_id("TRI1"));
    FEOBJ_setOutlineColour(o.get(), 9, 8, 7, 6);
    EXPECT_EQ(o->poly.flags & FEPOLY_OUTLINE, FEPOLY_OUTLINE);
    EXPECT_EQ(o->poly.outline[3], 6);

    uint32_t texels[4] = {};
    // The object is still shown and outlined here, so the checks below prove that making a quad
    // hides it and drops the outline flag.
    FEOBJ_makeTexturedQuad(o.get());
    EXPECT_TRUE(hidden(*o));
    EXPECT_EQ(o->f.drawKind, FE_KIND_TEXTURED);
    EXPECT_EQ(o->poly.texture, nullptr);
    EXPECT_EQ(o->poly.flags & FEPOLY_OUTLINE, 0u);
    FEOBJ_setTexture(o.get(), texels, 2, 2);
    FEOBJ_setQuad(o.get(), 10, 11, 12, 13, 14, 15, 16, 17);
    EXPECT_FALSE(hidden(*o));
    // A quad keeps its first corner in front and reverses the other three, again swapping the
    // direction of turn.
    const FeVertex quad[4] = {{10, 11, 1, 0.1f, 0.1f}, {16, 17, 1, 0.9f, 0.1f}, {14, 15, 1, 0.9f, 0.9f},
                              {12, 13, 1, 0.1f, 0.9f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(o->poly.corner[i].x, quad[i].x) << i;
        EXPECT_EQ(o->poly.corner[i].u, quad[i].u) << i;
        EXPECT_EQ(o->poly.corner[i].v, quad[i].v) << i;
    }
    // The object holds the caller's pointer, not a copy, so the texels must outlive its use.
    EXPECT_EQ(o->poly.texture, texels);
    FEOBJ_hide(o.get());
    EXPECT_TRUE(hidden(*o));
}

TEST_F(Poly, TheRampRunsFromTheColourToBlackThroughTheGamma)
{
    FE_buildLineRamp(255, 128, 0, 77);
    // The fourth argument lands unscaled in the top byte, 77 = 0x4D, and is still there in the
    // black last entry; it is the colour channels that pass through the 0..63 gamma table.
    EXPECT_EQ(FE_lineRamp[0], 0x4DFFBA00u) << "255 -> 63 -> 255; 128 -> 31 -> 46 x 4.0477";
    EXPECT_EQ(FE_lineRamp[31], 0x4D000000u);
    // Neighbouring entries may be equal, but red must not rise on the way to black.
    for (int i = 1; i < 32; ++i)
        EXPECT_LE(FE_lineRamp[i] >> 16 & 0xFF, FE_lineRamp[i - 1] >> 16 & 0xFF) << i;
    EXPECT_EQ(FE_gamma[0], 0);
    EXPECT_EQ(FE_gamma[63], 63);
}

// A grey with unequal channels: no shade of a white ramp equals it.
constexpr uint32_t BG = 0xFF7F8081;

// The pixels a line left on the grey picture, column by column.
std::vector<int> perColumn(int columns)
{
    std::vector<int> n(columns, 0);
    for (int y = 0; y < FE_HEIGHT; ++y)
        for (int x = 0; x < columns; ++x)
            n[x] += FeDraw::px(x, y) != BG;
    return n;
}

TEST_F(Poly, ALevelLineTakesTheFullColour)
{
    clear(BG);
    FE_buildLineRamp(255, 255, 255, 255);
    FE_drawSmoothLine(10, 20, 14, 20);
    // Both ends are drawn: x = 10 to 14 makes 5 pixels, and below, 30 to 40 makes 11 and the
    // diagonal 45 to 50 makes 6.
    EXPECT_EQ(changed(BG), 5);
    // At fade level 255 the ramp's full colour.
    for (int x = 10; x <= 14; ++x)
        EXPECT_EQ(px(x, 20), 0xFFFFFFFFu) << x;
    // Upright and diagonal lines too; the ends may come in either order.
    clear(BG);
    FE_drawSmoothLine(30, 40, 30, 30);
    EXPECT_EQ(changed(BG), 11);
    clear(BG);
    FE_drawSmoothLine(50, 50, 45, 55);
    EXPECT_EQ(changed(BG), 6);
    EXPECT_NE(px(45, 55), BG);
}

TEST_F(Poly, ASteepOrShallowLineWritesTwoPixelsAStep)
{
    clear(BG);
    FE_buildLineRamp(255, 255, 255, 255);
    FE_drawSmoothLine(0, 0, 10, 5);
    const std::vector<int> columns = perColumn(12);
    EXPECT_EQ(columns[0], 1);
    // At x = 2 the line lies exactly on y = 1, yet the neighbouring pixel is written there too, so
    // the inner columns all count 2.
    for (int x = 1; x <= 9; ++x)
        EXPECT_EQ(columns[x], 2) << x;
    EXPECT_EQ(columns[10], 1);
    EXPECT_EQ(columns[11], 0);
    // A steep line, the other way round: two pixels a row.
    clear(BG);
    FE_drawSmoothLine(20, 30, 16, 10);
    int rows = 0;
    for (int y = 10; y <= 30; ++y) {
        int n = 0;
        for (int x = 0; x < 40; ++x)
            n += px(x, y) != BG;
        // The condition covers both end rows, 10 and 30, which hold one pixel each like the end
        // columns above.
        EXPECT_EQ(n, y == 10 || y == 30 ? 1 : 2) << y;
        rows += n > 0;
    }
    EXPECT_EQ(rows, 21);
}

TEST_F(Poly, TheFadeLevelWeighsTheLine)
{
    FE_buildLineRamp(200, 100, 50, 255);
    clear(0xFF406080);
    IMG_fade.blend = 0;
    FE_drawSmoothLine(100, 100, 200, 140);
    // With the weights used below, level 0 would still turn 0x40 into 64 x 255 >> 8 = 63, so a
    // count of 0 shows that this level leaves the picture alone.
    EXPECT_EQ(changed(0xFF406080), 0);
    IMG_fade.blend = 128;
    FE_blendPixel(5, 5, 0);
    // Line and picture are weighted 128 and 255 - 128 = 127, and each product is cut to a whole
    // number before the sum: the picture's 0x40 gives 64 x 127 >> 8 = 31.
    auto mixed = [](int shift, uint32_t picture) {
        return ((FE_lineRamp[0] >> shift & 0xFF) * 128 >> 8) + (picture * 127 >> 8);
    };
    EXPECT_EQ(px(5, 5), 0xFF000000u | mixed(16, 0x40) << 16 | mixed(8, 0x60) << 8 | mixed(0, 0x80));
    // Off the image nothing is written.
    clear(0xFF406080);
    IMG_fade.blend = 255;
    FE_blendPixel(-1, 0, 0);
    FE_blendPixel(640, 0, 0);
    FE_blendPixel(0, 480, 0);
    // The position is valid here; the shade index 32 is one past the ramp's last entry, 31, and
    // that alone must stop the write.
    FE_blendPixel(0, 0, 32);
    FE_drawSmoothLine(650, 10, 700, 60);
    EXPECT_EQ(changed(0xFF406080), 0);
    // Only the part on the image is written: columns 630 to 639, 10 pixels.
    FE_drawSmoothLine(630, 10, 650, 10);
    EXPECT_EQ(changed(0xFF406080), 10);
}

TEST_F(Poly, AnOutlinedTriangleDrawsItsFillAndThreeEdges)
{
    clear(0xFF000000);
    FEOBJ_makeShadedPolygon(o.get(), 40, 200, 90, 255);
    FEOBJ_setTriangle(o.get(), 100, 100, 100, 200, 220, 200);
    FE_drawShadedPolygon(o.get());
    // 65025 / 256 is 254, and 254 / 4 = 63 selects the last shading row, which leaves the colour
    // unmixed. The top byte is masked off because the shaded filler does not keep the picture's
    // 0xFF there.
    EXPECT_EQ(px(130, 180) & 0xFFFFFF, 0x28C85Au) << "level 255 x 255 / 256: the flat colour";
    EXPECT_EQ(px(300, 180), 0xFF000000u);
    const std::vector<uint32_t> filled = pixels();
    clear(0xFF000000);
    FEOBJ_setOutlineColour(o.get(), 255, 255, 255, 255);
    FE_drawShadedPolygon(o.get());
    EXPECT_EQ(px(100, 150) & 0xFFFFFF, 0xFFFFFFu) << "the upright edge";
    EXPECT_EQ(px(160, 200) & 0xFFFFFF, 0xFFFFFFu) << "the level edge";
    EXPECT_NE(pixels(), filled);
    // Textured quads need a texture.
    clear(0xFF000000);
    // Making the quad anew leaves it without a texture, so the first draw has nothing to read and
    // must leave the picture black.
    FEOBJ_makeTexturedQuad(o.get());
    FEOBJ_setQuad(o.get(), 10, 10, 10, 60, 60, 60, 60, 10);
    FE_drawTexturedPolygon(o.get());
    EXPECT_EQ(changed(0xFF000000), 0);
    std::vector<uint32_t> texels(16 * 16, 0xFF102030);
    FEOBJ_setTexture(o.get(), texels.data(), 16, 16);
    FE_drawTexturedPolygon(o.get());
    EXPECT_EQ(px(30, 30), 0xFF102030u);
    // The right and bottom edges are left out, so x and y both run from 10 to 59.
    EXPECT_EQ(changed(0xFF000000), 50 * 50);
}

} // namespace
