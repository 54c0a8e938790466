// The 2D text functions: drawing with the built-in font, extents and
// centring, colours and blending, save and restore, clipping and boxes.
#include <gtest/gtest.h>

#include <string>

#include "fontfixture.h"
#include "platform/framedump.h"
#include "win/readpix.h"

using namespace fonttest;
using shapetest::literal;

namespace {

using TextTest = TextFixture;

// The built-in glyph of 'c' lies at (x, y) in 'fore' over 'back', seen
// through columns from 'from' on.
void expectglyph(uint32_t c, int32_t x, int32_t y, uint32_t fore, uint32_t back = 0, int from = 0)
{
    for (int r = 0; r < 8; ++r)
        for (int col = from; col < 8; ++col) {
            bool set = builtinglyphs[c - 32][r] & (0x80 >> col);
            ASSERT_EQ(readpixel(x + col, y + r), set ? fore : back) << (char)c << " " << col << "," << r;
        }
}

TEST_F(TextTest, NewlineReturnsToTheStartOneLineLower)
{
    current(64, 32, 8);
    setfont(builtinfont2d());
    textcolour(7, 0);
    fortextat("A\nB", 10, 5);
    expectglyph('A', 10, 5, 7);
    expectglyph('B', 10, 15, 7);
    EXPECT_EQ(textstate.x, 18);
    EXPECT_EQ(textstate.y, 15);
    // Controls and a space move by the space advance; a missing glyph is skipped.
    fillwindow(0);
    fortextat("\t \x8F!", 0, 0);
    expectglyph('!', 16, 0, 7);
    EXPECT_EQ(textstate.x, 24);
}

TEST_F(TextTest, EveryDepthOfTheOneBitDrawer)
{
    for (int depth : {8, 15, 16, 24, 32}) {
        current(16, 8, depth);
        setfont(builtinfont2d());
        const uint32_t fore = depth == 8 ? 200 : depth == 24 ? 0x123456 : 0x7ABC;
        textcolour(fore, 0);
        fortextat("W&", 0, 0);
        expectglyph('W', 0, 0, fore);
        expectglyph('&', 8, 0, fore);
    }
    current(16, 8, 4);
    setfont(builtinfont2d());
    EXPECT_DEATH(fortext("A"), literal("fortext1 - BLIT TO 4 BPP NOT IMPLEMENTED.\n"));
}

TEST_F(TextTest, ClippedGlyphsStartAtTheFirstVisibleColumn)
{
    current(32, 16, 8);
    setfont(builtinfont2d());
    textcolour(9, 0);
    for (int left = 0; left < 8; ++left) {
        fillwindow(0);
        setclip(10 + left, 2, 32, 16);
        fortextat("M", 10, 0);
        setclip(0, 0, 32, 16);
        for (int col = 0; col < left; ++col)
            for (int r = 0; r < 8; ++r)
                ASSERT_EQ(readpixel(10 + col, r), 0u);
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 8; ++col)
                ASSERT_EQ(readpixel(10 + col, r), 0u);
        for (int r = 2; r < 8; ++r)
            for (int col = left; col < 8; ++col)
                ASSERT_EQ(readpixel(10 + col, r), (builtinglyphs['M' - 32][r] & (0x80 >> col)) ? 9u : 0u);
    }
    // Cut on the right and below; wholly outside draws nothing.
    fillwindow(0);
    setclip(0, 0, 13, 5);
    fortextat("MM", 10, 0);
    fortextat("M", -20, -20);
    setclip(0, 0, 32, 16);
    EXPECT_EQ(readpixel(13, 0), 0u);
    EXPECT_EQ(readpixel(11, 5), 0u);
    EXPECT_EQ(readpixel(10, 0), 9u);
}

TEST_F(TextTest, WidthsAndExtents)
{
    current(64, 32, 8);
    setfont(builtinfont2d());
    struct Case {
        const char* s;
        int32_t n, width;
    } cases[] = {
        {"ABC", 2, 16}, {"ABC", 256, 24}, {"A\tB", 256, 16}, {"", 5, 0}, {"AB", 0, 0}, {"AB\x8F", 256, 16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textnpixels(c.s, c.n), c.width) << c.s << " " << c.n;
    EXPECT_EQ(textpixels(std::string(300, 'A').c_str()), 256 * 8);
    int32_t x, y, w, h;
    textpos(5, 6);
    textextent("AB\nC", &x, &y, &w, &h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 18);
    textextentn("ABCD", 3, &x, &y, &w, &h);
    EXPECT_EQ(w, 24);
    EXPECT_EQ(h, 8);
    textextent("  ", &x, &y, &w, &h);  // only the pen moves
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(textstate.x, 5);
    EXPECT_EQ(textstate.y, 6);
    EXPECT_DEATH(textnpixels(nullptr, 3), literal("textnpixels - STRING IS NULL\n"));
    EXPECT_DEATH(fortext(nullptr), literal("fortext - STRING IS NULL\n"));
}

TEST_F(TextTest, ExtentLeftOfTheStart)
{
    // 'A': 5 wide, 3 left of the pen and 2 above it, advance 6.
    uint8_t* f = makefont({{65, 5, 4, 0, 0, 6, -3, -2}}, 0x79, 8, 4);
    setfont(f);
    int32_t x, y, w, h;
    textextent("AA", &x, &y, &w, &h);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, -2);
    EXPECT_EQ(w, 12);  // final pen 12 beats the box's 8 - (-3)
    EXPECT_EQ(h, 4);
}

TEST_F(TextTest, CentringAndBoundedFormatting)
{
    current(64, 16, 8);
    setfont(builtinfont2d());
    textcolour(3, 0);
    textpos(1, 2);
    textcen("AB", 4);
    expectglyph('A', 24, 4, 3);
    expectglyph('B', 32, 4, 3);
    EXPECT_EQ(textstate.x, 1);
    EXPECT_EQ(textstate.y, 2);
    fillwindow(0);
    textcenf(0, "%d%s", 7, "x");
    expectglyph('7', 24, 0, 3);
    expectglyph('x', 32, 0, 3);
    // An over-long text is cut to 255 characters, centred in a wide window.
    WIND* wide = createwindow(2100, 8, 8, 0);
    setwindow(wide);
    const std::string longtext(400, 'I');
    textcenf(0, "%s", longtext.c_str());
    const int32_t x0 = (2100 - 255 * 8) / 2;
    expectglyph('I', x0, 0, 3);
    expectglyph('I', x0 + 254 * 8, 0, 3);
    for (int32_t x = x0 + 255 * 8; x < 2100; ++x)
        ASSERT_EQ(readpixel(x, 3), 0u) << x;
    for (int32_t x = 0; x < x0; ++x)
        ASSERT_EQ(readpixel(x, 3), 0u) << x;
}

TEST_F(TextTest, TwoByteFonts)
{
    current(64, 16, 8);
    // Full-width A and a kanji; two-byte codes from flags.
    uint8_t* f = makefont({{0x8260, 8, 8, 0, 0, 9, 0, 0}, {0x889F, 8, 8, 8, 0, 12, 0, 0}}, 0x79, 16, 8, 0xFF,
                          0x20000);
    setfont(f);
    EXPECT_EQ(textpixels("A\x88\x9F" "A"), 30);
    EXPECT_EQ(textnpixels("A\x88\x9F" "A", 2), 21);
    EXPECT_EQ(textpixels("\x88"), 0);  // cut inside a code
    EXPECT_DEATH(textcenf(0, "A"), literal("text function - THIS FUNCTION DOES NOT SUPPORT JIS STRINGS.\n"));
}

TEST_F(TextTest, ColoursAndPlainOrBlendedFourBitText)
{
    current(8, 4, 32);
    uint8_t* f = makefont({{65, 2, 1, 0, 0, 2, 0, 0}}, 0x7A, 2, 1, 0xF8);  // levels 15 and 8
    setfont(f);
    EXPECT_EQ(gettextblend(), 1);
    textcolour(0xFFFFFFFF, 0xFF000000);
    // Entry i: alpha 16 i, channels 255 i / 16.
    EXPECT_EQ(textstate.values[15], 0xF0EFEFEFu);
    EXPECT_EQ(textstate.values[8], 0x807F7F7Fu);
    EXPECT_EQ(textstate.values[0], 0u);
    EXPECT_EQ(textstate.drawbuf->palette[15], 0xFFFFFFFFu);
    EXPECT_EQ(textstate.drawbuf->palette[8], 0x88888888u);
    textblend(0);
    fortextat("A", 0, 0);
    EXPECT_EQ(readpixel(0, 0), 0xF0EFEFEFu);
    EXPECT_EQ(readpixel(1, 0), 0x807F7F7Fu);
    // Blended: the foreground over what lies below; the background plays no part.
    textblend(1);
    textcolour(0xFFFFFFFF, 0xFF00FF00);
    fillwindow(0xFF204060);
    fortextat("A", 0, 1);
    EXPECT_EQ(readpixel(0, 1), 0xFFFFFFFFu);
    // Level 8 is 0x88 in every channel: 0x20 * 120 / 256 + 0x88, ...
    EXPECT_EQ(readpixel(1, 1), 0xFF97A6B5u);
    current(4, 4, 8);
    EXPECT_DEATH(textcolour(256, 1), literal("textcolour - INVALID COLOUR INDEX.\nCURRENT WINDOW BPP 8. REQUESTED TEXTCOLOUR(0x100,0x1).\n"));
}

// The blend table of a palette window follows the library palette: setting
// the same colour again after the palette changed builds it afresh.
TEST_F(TextTest, BlendTableFollowsTheLibraryPalette)
{
    current(8, 4, 8);
    uint8_t* f = makefont({{65, 2, 1, 0, 0, 2, 0, 0}}, 0x7A, 2, 1, 0xF8);
    setfont(f);
    textblend(1);
    textcolour(253, 0);   // the lightest grey of the ramp
    EXPECT_EQ(textstate.drawbuf->table[15][0], 253);
    textcolour(253, 0);
    EXPECT_EQ(textstate.drawbuf->table[15][0], 253);
    shapetest::testpalette[200] = shapetest::testpalette[253];   // an exact match lower down
    textcolour(253, 0);
    EXPECT_EQ(textstate.drawbuf->table[15][0], 200);
}

TEST_F(TextTest, SaveAndRestore)
{
    current(32, 16, 16);
    setfont(builtinfont2d());
    textcolour(0xF800, 0);
    textpos(3, 4);
    TEXTSTATE saved;
    savetext(&saved);
    uint8_t* other = makefont({{65, 2, 1, 0, 0, 2, 0, 0}}, 0x7A, 2, 1);
    setfont(other);
    textcolour(0x001F, 0x07E0);
    textblend(0);
    textpos(9, 9);
    restoretext(&saved);
    EXPECT_EQ(textstate.font, builtinfont2d());
    EXPECT_EQ(textstate.fore, 0xF800u);
    EXPECT_EQ(textstate.x, 3);
    EXPECT_EQ(textstate.y, 4);
    EXPECT_EQ(textstate.drawer, glyphblit1);
    fortext("Z");
    expectglyph('Z', 3, 4, 0xF800);
}

TEST_F(TextTest, NoFontSetStops)
{
    current(8, 8, 8);
    EXPECT_DEATH(fortext("A"), literal("fortext - font not set or font version incorrect\n"));
}

TEST_F(TextTest, DrawboxAndClipRectangles)
{
    WIND* w = current(8, 6, 8);
    drawbox(5, 4, 1, 1, 2);  // corners in any order
    const char* want[6] = {"........", ".XXXXX..", ".X...X..", ".X...X..", ".XXXXX..", "........"};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(readpixel(x, y), want[y][x] == 'X' ? 2u : 0u) << x << "," << y;
    setclip(-5, 2, 100, 3);
    EXPECT_EQ(CURWIND.minx, 0);
    EXPECT_EQ(CURWIND.maxx, 8);
    EXPECT_EQ(CURWIND.maxy, 3);
    setwindowclip(w, 1, 1, 2, 2);
    EXPECT_EQ(w->maxy, 2);
    resetwindowclip(w);
    EXPECT_EQ(w->maxx, 8);
    EXPECT_EQ(w->maxy, 6);
}

// The built-in face at every code, in 5-6-5, as a picture to look at.
TEST_F(TextTest, BuiltinFaceDump)
{
    current(16 * 8 + 8, 8 * 10 + 4, 16);
    fillwindow(0x18E3);
    setfont(builtinfont2d());
    textcolour(0xFFFF, 0);
    std::string s;
    for (int c = 32; c <= 142; ++c) {
        s += (char)c;
        if (c % 16 == 15)
            s += '\n';
    }
    fortextat(s.c_str(), 4, 2);
    plat::Frame frame;
    ASSERT_TRUE(plat::frame_convert(pixeladdress(0, 0), (int)CURWIND.rowbytes, CURWIND.width, CURWIND.height, 16, 16,
                                    nullptr, frame));
    expectglyph('g', 4 + 7 * 8, 2 + 40, 0xFFFF, 0x18E3);
    if (const char* dir = getenv("KESTO_FONT_DUMP"))
        plat::writefile_atomic(std::string(dir) + "/builtin2d.png", plat::png_encode(frame));
}

} // namespace
