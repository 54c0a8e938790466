// Colour meanings, pixel writes, the 16-bit blends, the palette blend table
// and the 4-bit glyph blits, against hand-computed pixels.
#include <gtest/gtest.h>

#include "fontfixture.h"
#include "win/readpix.h"

using namespace fonttest;
using shapetest::literal;

namespace {

using BlendTest = TextFixture;

// Checks pixel reads, writes and blends by drawing into small windows of each depth and comparing
// what is read back with values worked out by hand. blend16 runs one 16-bit blend on a two-byte
// buffer, checks that the function returns the address of the next pixel, and also supplies
// expected values for the glyph tests. The tests choose their window with current() first, because
// the pixel functions act on the current window, and glyph tests clear it between blits so that
// old pixels can't pass for new ones.
uint32_t blend16(uint8_t* (*fn)(uint8_t*, uint32_t), uint16_t pixel, uint32_t argb)
{
    uint8_t p[2];
    pixst16(p, pixel);
    EXPECT_EQ(fn(p, argb), p + 2);
    return pixld16(p);
}

TEST_F(BlendTest, SixteenBitBlends)
{
    // The two results differ only in how channels are packed. 0x102030 gives red 2, green 8 and
    // blue 6 in 565, which is 0x1106; with five green bits green becomes 4 and the pixel 0x0886.
    struct Case {
        uint16_t pixel;
        uint32_t argb;
        uint32_t want565, want555;
    } cases[] = {
        {0x1234, 0x0FFFFFFF, 0x1234, 0x1234},  // alpha 15 keeps the pixel
        {0x1234, 0xFC102030, 0x1106, 0x0886},  // alpha 252 replaces it
        {0x1234, 0xFFFFFFFF, 0xFFFF, 0x7FFF},  // white
        // alpha 128 over white: 248 * 127 / 256 = 123, + 64 = 187 (565 green 189)
        {0xFFFF, 0x80404040, 0xBDF7, 0x5EF7},
        {0x0000, 0x80404040, 0x4208, 0x2108},  // over black: the colour alone
    };
    for (const Case& c : cases) {
        EXPECT_EQ(blend16(blend565, c.pixel, c.argb), c.want565) << std::hex << c.argb;
        // White has 15 bits set in 555, so the 565 white is swapped for 0x7FFF; the other pixels
        // are used as they are.
        uint16_t p555 = c.pixel == 0xFFFF ? 0x7FFF : c.pixel;
        EXPECT_EQ(blend16(blend555, p555, c.argb), c.want555) << std::hex << c.argb;
    }
}

TEST_F(BlendTest, GetargbByDepth)
{
    // Channels are shifted up and their low bits left zero, so 0xFFFF reads as F8, FC, F8 and not
    // as full white. In 16 bits the value 0 is the one with alpha 0, while in 15 bits the top bit
    // decides the alpha.
    struct Case {
        int depth;
        uint32_t value, argb;
    } cases[] = {
        {16, 0, 0x00000000},      {16, 1, 0xFF000008},      {16, 0xFFFF, 0xFFF8FCF8}, {16, 0xF800, 0xFFF80000},
        {15, 0x8000, 0xFF000000}, {15, 0x7FFF, 0x00F8F8F8}, {15, 0x801F, 0xFF0000F8}, {32, 0x12345678, 0x12345678},
        {24, 0x123456, 0x123456}, {8, 254, 0xFF123456},     {8, 7, 0xFF070707},
    };
    for (const Case& c : cases) {
        current(4, 4, c.depth);
        EXPECT_EQ(getargb(c.value), c.argb) << c.depth << " " << c.value;
    }
    current(4, 4, 16);
    // EXPECT_DEATH matches a regular expression, in which the brackets, dots and dollar sign of
    // this message would be operators, hence literal(). 0x10000 is the first value that no longer
    // fits 16 bits.
    EXPECT_DEATH(getargb(0x10000), literal("getargb - INVALID 16 BIT COLOUR.\nCURRENT WINDOW BPP 16. REQUESTED ARGB FOR COLOUR 65536 ($10000).\n"));
    current(4, 4, 15);
    EXPECT_DEATH(getargb(0x10000), "getargb - INVALID 15 BIT COLOUR");
    current(4, 4, 8);
    EXPECT_DEATH(getargb(256), literal("getargb - INVALID COLOUR INDEX.\nCURRENT WINDOW BPP 8. REQUESTED ARGB FOR COLOUR INDEX 256 ($100).\n"));
}

TEST_F(BlendTest, WritepixelByDepthAndClip)
{
    WIND* w = current(4, 2, 4);
    writepixel(0, 0, 0x5);
    writepixel(1, 0, 0xA);
    writepixel(3, 1, 0xF);
    // In a 4-bit window the left pixel is the low nibble: 5 and then A make 0xA5. The glyph images
    // in this file are the other way round, high nibble first.
    EXPECT_EQ(*pixeladdress(0, 0), 0xA5);
    EXPECT_EQ(readpixel(3, 1), 0xFu);
    EXPECT_EQ(readpixel(2, 1), 0u);
    current(4, 2, 24);
    writepixel(1, 1, 0x112233);
    const uint8_t* p = pixeladdress(1, 1);
    EXPECT_EQ(p[0], 0x33);
    EXPECT_EQ(p[2], 0x11);
    current(4, 2, 32);
    // Narrows only the clip and not the window, so pixel 2 exists in memory and can show whether a
    // write got past the clip.
    CURWIND.maxx = 2;
    writepixel(2, 0, 0xFFFFFFFF);  // on the exclusive maximum
    writepixel(-1, 0, 0xFFFFFFFF);
    writepixel(1, 0, 0xCAFEBABE);
    CURWIND.maxx = 4;
    EXPECT_EQ(readpixel(2, 0), 0u);
    EXPECT_EQ(readpixel(0, 0), 0u);
    EXPECT_EQ(readpixel(1, 0), 0xCAFEBABEu);
    (void)w;
}

TEST_F(BlendTest, BlendpixelGeneralPath)
{
    current(4, 4, 32);
    writepixel(0, 0, 0xFF204060);
    blendpixel(0, 0, 0x80404040);
    // weight 0x8000: 0x20 -> 0x10 + 0x40; alpha 255 - 0 * 127 / 255.
    EXPECT_EQ(readpixel(0, 0), 0xFF506070u);
    // The source colour is added unscaled, and only the old pixel is weighted: 0x40 becomes 0x20 +
    // 0x40 = 0x60. The alpha is 255 - 255 * 127 / 255 = 128, so a half opaque blend over a clear
    // pixel leaves 0x80.
    writepixel(1, 0, 0x00204060);
    blendpixel(1, 0, 0x80404040);
    EXPECT_EQ(readpixel(1, 0), 0x80506070u);
    blendpixel(2, 0, 0xFF123456);  // opaque: written
    EXPECT_EQ(readpixel(2, 0), 0xFF123456u);
    blendpixel(2, 0, 0x00FFFFFF);  // transparent: nothing
    EXPECT_EQ(readpixel(2, 0), 0xFF123456u);
    blendpixel(4, 0, 0xFFFFFFFF);  // outside
    blendpixel(0, -1, 0xFFFFFFFF);
    current(4, 4, 16);
    blendpixel(0, 0, 0xFFFFFFFF);
    EXPECT_EQ(readpixel(0, 0), 0xFFFFu);
}

TEST_F(BlendTest, PerPixelSettingTakesTheGeneralPath)
{
    current(8, 4, 16);
    fillwindow(0xFFFF);
    // A global switch, put back to 0 before the second blend so that the two pixels take different
    // paths.
    glyphperpixel = 1;
    blendpixel(0, 0, 0x80404040);
    glyphperpixel = 0;
    blendpixel(1, 0, 0x80404040);
    // 0xF8 * 0x8000 + 0x40 = 0xBC, 0xFC -> 0xBE: the same pixel both ways.
    EXPECT_EQ(readpixel(0, 0), 0xBDF7u);
    EXPECT_EQ(readpixel(1, 0), 0xBDF7u);
}

TEST_F(BlendTest, BlendTableForPaletteWindows)
{
    current(8, 2, 8);
    uint32_t pal[16] = {};
    pal[1] = 0x80404040;
    pal[15] = 0xFFFFFFFF;
    static uint8_t table[16][256];
    buildblendtable(pal, table);
    // Entry 0 of the palette is fully transparent, so row 0 of the table must map every index to
    // itself.
    for (int d = 0; d < 256; ++d)
        ASSERT_EQ(table[0][d], d);
    EXPECT_EQ(table[15][0], 253);      // white: the lightest grey
    EXPECT_EQ(table[1][100], 113);     // 100 * 127 / 255 + 64
    // Level 0 through the table changes nothing; the pairs are high nibble first.
    uint8_t dst[4] = {9, 100, 200, 254};
    // The levels are 0, 0, 1 and 15: the first two pixels stay, the third goes through row 1 and
    // the last turns white.
    const uint8_t src[2] = {0x00, 0x1F};
    blendtable8(table, src, dst, 2, 1, 0, 0);
    EXPECT_EQ(dst[0], 9);
    EXPECT_EQ(dst[1], 100);
    EXPECT_EQ(dst[2], table[1][200]);
    EXPECT_EQ(dst[3], 253);
}

TEST_F(BlendTest, AlphaScaleRamp)
{
    uint32_t in[16] = {}, out[16];
    in[3] = 0x80FF4000;
    in[15] = 0xFFFFFFFF;
    // Multiplies each colour channel by its alpha and rounds, leaving the alpha itself alone: 64
    // at alpha 128 is 8320 / 255 = 32, or 0x20.
    alphascaleramp(in, out);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[3], 0x80802000u);  // (255 * 128 + 128) / 255, (64 * 128 + 128) / 255
    EXPECT_EQ(out[15], 0xFFFFFFFFu);
}

// A 4-bit glyph image of 4 x 2: levels 15 0 15 8 / 0 15 0 15.
const uint8_t glyph4[2][2] = {{0xF0, 0xF8}, {0x0F, 0x0F}};

// A ramp of white already multiplied by alpha: level i has i * 17 in all four channels, so level 8
// is 0x88888888 and level 15 is 0xFFFFFFFF.
DRAWBUF whitebuf()
{
    DRAWBUF b{};
    for (uint32_t i = 0; i < 16; ++i)
        b.palette[i] = (i * 255 / 15) << 24 | (i * 255 / 15) * 0x010101u;
    return b;
}

TEST_F(BlendTest, Glyphblit4FastAndSlowPaths)
{
    DRAWBUF buf = whitebuf();
    current(8, 4, 16);
    // Width 3 is odd: one pixel more is drawn.
    glyphblit4(1, 1, &glyph4[0][0], 0, 0, 3, 2, 2, &buf);
    // The row's levels 15, 0, 15, 8 land on x 1 to 4. The 8 at x 4 is the extra pixel that the odd
    // width brings along, and x 5 must stay black.
    const uint32_t row1[8] = {0, 0xFFFF, 0, 0xFFFF, blend16(blend565, 0, buf.palette[8]), 0, 0, 0};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(readpixel(x, 1), row1[x]) << x;
    EXPECT_EQ(readpixel(2, 2), 0xFFFFu);
    EXPECT_EQ(readpixel(1, 2), 0u);
    // Right edge exactly on the clip maximum: the per-pixel path, drawn whole.
    fillwindow(0);
    glyphblit4(4, 2, &glyph4[0][0], 0, 0, 4, 2, 2, &buf);
    EXPECT_EQ(readpixel(4, 2), 0xFFFFu);
    EXPECT_EQ(readpixel(6, 2), 0xFFFFu);
    EXPECT_EQ(readpixel(7, 3), 0xFFFFu);
    // Partly outside: only the inside is drawn.
    fillwindow(0);
    // Two columns fall off the left and the second row falls below the window, so levels 15 and 8
    // of the first row land on x 0 and 1.
    glyphblit4(-2, 3, &glyph4[0][0], 0, 0, 4, 2, 2, &buf);
    EXPECT_EQ(readpixel(0, 3), 0xFFFFu);
    EXPECT_EQ(readpixel(1, 3), blend16(blend565, 0, buf.palette[8]));
}

TEST_F(BlendTest, Glyphblit4PaletteAndPlain)
{
    current(8, 4, 8);
    DRAWBUF buf = whitebuf();
    // An 8-bit window blends through this table, so it must be built from the same palette before
    // the blit.
    buildblendtable(buf.palette, buf.table);
    fillwindow(50);
    glyphblit4(1, 1, &glyph4[0][0], 0, 0, 4, 2, 2, &buf);
    EXPECT_EQ(readpixel(1, 1), 253u);
    EXPECT_EQ(readpixel(2, 1), 50u);
    EXPECT_EQ(readpixel(4, 1), buf.table[8][50]);
    EXPECT_EQ(readpixel(0, 1), 50u);
    uint32_t values[16];
    for (uint32_t i = 0; i < 16; ++i)
        values[i] = 100 + i;
    fillwindow(0);
    // Writes the value listed for each level without blending, and level 0 writes nothing: the
    // zeros expected below are the cleared window, not values[0], which is 100.
    glyphplain4(0, 0, &glyph4[0][0], 0, 0, 4, 2, 2, values);
    const uint32_t want[2][4] = {{115, 0, 115, 108}, {0, 115, 0, 115}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(readpixel(x, y), want[y][x]) << x << "," << y;
}

} // namespace
