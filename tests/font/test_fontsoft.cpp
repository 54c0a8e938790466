// The library's software font renderer drawing font objects into small
// in-memory windows: the built-in face, blends, and glyph rectangles read
// exactly at any scale, odd texel and odd width.
#include <gtest/gtest.h>

#include "fontobjfixture.h"
#include "font/fontsoft.h"
#include "win/readpix.h"

using namespace fonttest;

namespace {

struct FontSoftTest : FontObjFixture {
    void SetUp() override
    {
        FontObjFixture::SetUp();
        fontrenderer = &softfontrenderer;
    }
};

// Every pixel of the window: 'on' inside the rectangle where set(x, y), 0 elsewhere.
template <typename F>
void expectonly(int w, int h, uint32_t on, F set)
{
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(readpixel(x, y), set(x, y) ? on : 0u) << x << "," << y;
}

bool builtinpixel(char c, int x, int y)
{
    return x >= 0 && x < 8 && y >= 0 && y < 8 && (builtinglyphs[c - 32][y] & (0x80 >> x));
}

TEST_F(FontSoftTest, BuiltinFaceInWhite)
{
    current(32, 16, 16);
    fillwindow(0);
    const int before = blocks();
    FONTOBJ* f = FONTcreate(builtinfont3d());
    ASSERT_NE(f->imagehandle, nullptr);
    EXPECT_STREQ(memblockname(f->imagehandle), "ZAVODIZEZA");
    // 'D' starts on texel column 1 of the image, 'A' on an even one.
    FONTdrawtext(f, 2, 3, 0, "DA");
    expectonly(32, 16, 0xFFFF, [](int x, int y) {
        return builtinpixel('D', x - 2, y - 3) || builtinpixel('A', x - 10, y - 3);
    });
    // A new first ramp colour shows on the next draw.
    fillwindow(0);
    FONTset(f, 8, (int32_t)0xFFFF0000);
    FONTdrawtext(f, 0, 0, 0, "A");
    expectonly(32, 16, 0xF800, [](int x, int y) { return builtinpixel('A', x, y); });
    FONTfree(f);
    // Only the shared index list stays.
    EXPECT_EQ(blocks(), before + 1);
}

TEST_F(FontSoftTest, PaletteWindowsBlendThroughTheTable)
{
    current(16, 8, 8);
    fillwindow(0);
    FONTOBJ* f = FONTcreate(builtinfont3d());
    FONTdrawtext(f, 0, 0, 0, "H");
    // White is the grey ramp's top, 253.
    expectonly(16, 8, 253, [](int x, int y) { return builtinpixel('H', x, y); });
    FONTfree(f);
}

// A 7 x 3 image (rows of 4 bytes): level 15 in the glyph's rectangle
// (1, 1, 3 x 2), level 8 everywhere around it.
uint8_t* framedfont()
{
    uint8_t* file = makefont({{'A', 3, 2, 1, 1, 4, 0, 0}}, 0x7A, 7, 3, 0x88, 0, 2, 0);
    uint8_t* px = file + 32 + 11 + 16;
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 3; ++x)
            px[y * 4 + x / 2] |= x & 1 ? 0x0F : 0xF0;
    return file;
}

TEST_F(FontSoftTest, ReadsOnlyTheGlyphRectangle)
{
    current(24, 16, 16);
    fillwindow(0);
    FONTOBJ* f = FONTcreate(framedfont());
    struct Case {
        int32_t scale;  // 16.16, both ways
        float x, y;
    } cases[] = {{1 << 16, 5, 4}, {2 << 16, 2, 3}, {3 << 16, 9, 1}};
    for (const Case& c : cases) {
        fillwindow(0);
        FONTset(f, 2, c.scale);
        FONTset(f, 3, c.scale);
        FONTdrawtext(f, c.x, c.y, 0, "A");
        const int x0 = (int)c.x, y0 = (int)c.y;
        expectonly(24, 16, 0xFFFF, [&](int x, int y) { return x >= x0 && x < x0 + 3 && y >= y0 && y < y0 + 2; });
    }
    FONTfree(f);
}

TEST_F(FontSoftTest, QuadsOutsideTheImageOrWindowDrawNothing)
{
    current(16, 16, 16);
    fillwindow(0);
    FONTOBJ* f = FONTcreate(framedfont());
    // A box for a missing glyph squeezes the whole image: only its corner
    // shows, never past the image.
    FONTset(f, 5, 1);
    FONTset(f, 4, 40 << 16);
    FONTdrawtext(f, 0, 0, 0, "\x8F");
    // Texels 0..6 by 0..2: 6 x 2 pixels at their own size.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(readpixel(x, y) != 0, x < 6 && y < 2) << x << "," << y;
    fillwindow(0);
    FONTdrawtext(f, -1e9f, 1e9f, 0, "AAAA");
    FONTdrawtext(f, 3e9f, -3e9f, 0, "A");
    expectonly(16, 16, 0xFFFF, [](int, int) { return false; });
    FONTfree(f);
}

TEST_F(FontSoftTest, DefaultFontMadeOnceAndFreedAtExit)
{
    current(16, 8, 16);
    fillwindow(0);
    const int before = blocks();
    FONT_initdefault();
    ASSERT_NE(defaultfont, nullptr);
    EXPECT_EQ(fontindexcount, 400);
    EXPECT_EQ(fontindices[399], 399u);
    EXPECT_STREQ(memblockname(fontindices), "ZAVODIZEZA");
    FONTdrawtext(defaultfont, 0, 0, 0, "A");
    expectonly(16, 8, 0xFFFF, [](int x, int y) { return builtinpixel('A', x, y); });
    FONT_restoredefault();
    EXPECT_EQ(defaultfont, nullptr);
    EXPECT_EQ(blocks(), before);
}

} // namespace
