// Font files: glyph lookup, character code readers, the built-in fonts and
// damaged files.
#include <gtest/gtest.h>

#include "fontfixture.h"

using namespace fonttest;

namespace {

using FontTest = TextFixture;

// Checks the path a font file takes: fontview validates the bytes and fills a FONTVIEW,
// glyphlookup finds a record by its code, and glyphfits tells whether that record's rectangle lies
// inside the image. A null result from fontview means the file was accepted; anything else is a
// refusal. The built-in fonts are compared with the face they are made from, while makefont
// supplies small files for the other cases, some of them damaged on purpose. The last test goes
// through setfont, which leaves its result in textstate.
TEST_F(FontTest, BuiltinFontsFindEveryGlyphByDirectGuess)
{
    for (const FONTHDR* f : {builtinfont2d(), builtinfont3d()}) {
        FONTVIEW v{};
        ASSERT_EQ(fontview(f, shapeimagerest(f), &v), nullptr);
        EXPECT_EQ(v.reader, readcode1);
        // The 111 codes from 32 to 142 have no gaps, so code c must be record c - 32. 31 and 143
        // are the nearest misses on either side.
        for (uint32_t c = 32; c <= 142; ++c) {
            const GLYPH* g = glyphlookup(v.table, v.count, c);
            ASSERT_EQ(g, v.table + (c - 32)) << c;
            EXPECT_TRUE(glyphfits(&v, g)) << c;
        }
        EXPECT_EQ(glyphlookup(v.table, v.count, 143), nullptr);
        EXPECT_EQ(glyphlookup(v.table, v.count, 31), nullptr);
    }
}

TEST_F(FontTest, BuiltinLayouts)
{
    FONTVIEW a{}, b{};
    fontview(builtinfont2d(), shapeimagerest(builtinfont2d()), &a);
    fontview(builtinfont3d(), shapeimagerest(builtinfont3d()), &b);
    EXPECT_EQ(a.depth, 1);
    // All 111 glyphs stand in one row, 8 pixels each: 111 * 8 = 888, and glyph 5 starts at 40.
    EXPECT_EQ(a.imagewidth, 888);
    EXPECT_EQ(a.header->descent, 10);
    EXPECT_EQ(pixld16(&a.table[5].u), 40u);
    EXPECT_EQ(b.depth, 4);
    EXPECT_EQ(b.imagewidth, 120);
    // Twelve glyphs to a row make ten rows, spaced 9 pixels apart with one pixel in front: 10 * 9
    // + 1 = 91.
    EXPECT_EQ(b.imageheight, 91);
    EXPECT_EQ(b.header->flags, 8u);
    EXPECT_EQ(b.header->ascent, 10);
    // Glyph 13: column 1, row 1; glyph 12: column 0 starts at x 1.
    EXPECT_EQ(pixld16(&b.table[13].u), 10u);
    // Records are 11 bytes long, so u and v can lie at odd addresses and are read through pixld16,
    // not as plain fields.
    EXPECT_EQ(pixld16(&b.table[13].v), 10u);
    EXPECT_EQ(pixld16(&b.table[12].u), 1u);
    EXPECT_EQ(memcmp(a.header->signature, "FNTF", 4), 0);
    EXPECT_EQ(a.header->version, 100);
}

TEST_F(FontTest, BuiltinImagesHoldTheFace)
{
    FONTVIEW a{}, b{};
    fontview(builtinfont2d(), shapeimagerest(builtinfont2d()), &a);
    fontview(builtinfont3d(), shapeimagerest(builtinfont3d()), &b);
    for (uint32_t i = 0; i < BUILTINCOUNT; ++i)
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                // Each face row is one byte with its leftmost pixel in the top bit.
                const bool set = builtinglyphs[i][r] & (0x80 >> c);
                const uint32_t x2 = pixld16(&a.table[i].u) + c, y2 = pixld16(&a.table[i].v) + r;
                ASSERT_EQ(bool(a.pixels[y2 * a.rowbytes + x2 / 8] & (0x80 >> (x2 & 7))), set) << i;
                const uint32_t x4 = pixld16(&b.table[i].u) + c, y4 = pixld16(&b.table[i].v) + r;
                const uint8_t byte = b.pixels[y4 * b.rowbytes + x4 / 2];
                // An even x is the high nibble and an odd x the low one. A set pixel has to be the
                // full level 15, so a nibble swapped with its neighbour fails too.
                ASSERT_EQ(x4 & 1 ? byte & 15 : byte >> 4, set ? 15 : 0) << i;
            }
}

TEST_F(FontTest, GapsAreFoundByBinarySearch)
{
    // Codes with gaps of every size; every glyph found, every gap missing.
    std::vector<uint16_t> codes = {1, 10, 32, 33, 40, 41, 42, 90, 200, 201, 300, 1000, 0x889F, 0xFFFF};
    // Runs over every table length from 1 to 14, so the search meets odd and even counts and keys
    // at both ends.
    for (size_t n = 1; n <= codes.size(); ++n) {
        std::vector<GLYPH> t;
        for (size_t i = 0; i < n; ++i)
            t.push_back(GLYPH{codes[i], 1, 1, 0, 0, 1, 0, 0});
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(glyphlookup(t.data(), (int32_t)n, codes[i]), &t[i]) << n << " " << codes[i];
        // These codes are in none of the tables: one before the first, some between neighbours,
        // and 0x88A0 just past 0x889F.
        for (uint32_t c : {0u, 2u, 34u, 43u, 199u, 301u, 0x88A0u})
            EXPECT_EQ(glyphlookup(t.data(), (int32_t)n, c), nullptr) << n << " " << c;
    }
    EXPECT_EQ(glyphlookup(nullptr, 0, 65), nullptr);
}

TEST_F(FontTest, TwoByteCodes)
{
    const uint8_t s[] = {'A', 0x88, 0x9F, ' ', '0', 'z', '"', '-', '~', 127, 10, 0};
    const uint8_t* p = s;
    // Plain characters are widened to two-byte codes, so 'A' reads as 0x8260, while 0x88 0x9F is
    // joined with the high byte first. The line feed and the end mark come through unchanged.
    const uint32_t want[] = {0x8260, 0x889F, 0x8140, 0x824F, 0x829A, 0x8167, 0x817C, 0x8160, 0x81A6, 10, 0};
    for (uint32_t w : want)
        EXPECT_EQ(readcode2(&p), w);
    // The closing zero is consumed too, unlike in the cut string below, where the pointer stops on
    // the zero and never reaches the 'X'.
    EXPECT_EQ(p, s + sizeof s);
    // A high byte right before the end stops there.
    const uint8_t cut[] = {0x88, 0, 'X'};
    p = cut;
    EXPECT_EQ(readcode2(&p), 0u);
    EXPECT_EQ(p, cut + 1);
}

TEST_F(FontTest, ReaderChoice)
{
    // With no flags the codes decide: a first code of 256, or 256 records running from 32 to 287,
    // needs two bytes. 0x20000 asks for two bytes even for small codes, but not when 0x10000 is
    // set as well.
    struct Case {
        uint32_t flags;
        int count;
        uint16_t first;
        bool two;
    } cases[] = {
        {0, 10, 32, false},      {0x20000, 10, 32, true}, {0x30000, 10, 32, false},
        {0x10000, 10, 32, false}, {0, 10, 256, true},      {0, 256, 32, true},
    };
    for (const Case& c : cases) {
        std::vector<GlyphDef> g;
        for (int i = 0; i < c.count; ++i)
            g.push_back({(uint16_t)(c.first + i), 8, 8, 0, 0, 8, 0, 0});
        uint8_t* f = makefont(g, 0x79, 8, 8, 0, c.flags);
        FONTVIEW v{};
        ASSERT_EQ(fontview(f, shapeimagerest(f), &v), nullptr);
        EXPECT_EQ(v.reader == readcode2, c.two) << c.flags << " " << c.count << " " << c.first;
        purgememadr(f);
    }
}

TEST_F(FontTest, SingleByteFontReadsHighBytesAsCharacters)
{
    std::vector<GlyphDef> g;
    // Advances are 1 below 0x80 and 3 from there up, so the text width shows how the bytes were
    // read: 3 + 3 + 1 = 7.
    for (int i = 1; i <= 255; ++i)
        g.push_back({(uint16_t)i, 8, 8, 0, 0, (int8_t)(i >= 0x80 ? 3 : 1), 0, 0});
    uint8_t* f = makefont(g, 0x79, 8, 8);
    setfont(f);
    EXPECT_EQ(textstate.reader, readcode1);
    // The literal is split because a hex escape takes every hex digit after it, and the 'A' would
    // become part of \xFF.
    EXPECT_EQ(textpixels("\x80\xFF" "A"), 7);
}

TEST_F(FontTest, DamagedFilesAreRefused)
{
    uint8_t* good = makefont({{65, 8, 8, 0, 0, 8, 0, 0}}, 0x79, 8, 8);
    const uint32_t size = pixld32(good + 4);  // exactly what was built
    FONTVIEW v{};
    ASSERT_EQ(fontview(good, size, &v), nullptr);
    // One byte short of the 32-byte header.
    EXPECT_NE(fontview(good, 31, &v), nullptr);
    EXPECT_NE(fontview(good, size - 1, &v), nullptr);  // last image row cut
    // Each patch goes into a fresh copy, so the damages don't add up. Only the low bytes of the
    // value are copied, which relies on a little-endian machine.
    auto patched = [&](size_t at, uint32_t value, int bytes) {
        std::vector<uint8_t> copy(good, good + size);
        memcpy(&copy[at], &value, bytes);
        return fontview(copy.data(), size, &v);
    };
    EXPECT_NE(patched(10, 0xFFFF, 2), nullptr);       // records beyond the end
    EXPECT_NE(patched(20, 0xFFFFFFF0u, 4), nullptr);  // table offset wraps
    // Leaves 8 of the 16 bytes that an image header takes.
    EXPECT_NE(patched(28, size - 8, 4), nullptr);     // image header cut
    EXPECT_NE(patched(32 + 11 + 6, 400, 2), nullptr); // image taller than the file
    // A record whose rectangle leaves the image is found but never drawn.
    GLYPH g{66, 8, 8, 8, 0, 8, 0, 0};
    EXPECT_FALSE(glyphfits(&v, &g));
    g.u = 0;
    g.height = 9;
    EXPECT_FALSE(glyphfits(&v, &g));
}

// The 4-bit blits read whole bytes from u / 2: an odd width reads one pixel
// more, which must still lie in the glyph's own row.
TEST_F(FontTest, OddWidthFourBitGlyphAtTheRightEdgeStaysInsideItsRow)
{
    uint8_t* f = makefont({{65, 3, 2, 4, 0, 3, 0, 0}}, 0x7A, 6, 2);   // 3 bytes a row
    FONTVIEW v{};
    ASSERT_EQ(fontview(f, pixld32(f + 4), &v), nullptr);
    ASSERT_EQ(v.rowbytes, 3);
    struct {
        uint16_t u;
        uint8_t width;
        bool fits;
    } cases[] = {
        {4, 2, true}, {4, 3, false}, {2, 3, true}, {3, 3, true},
        {0, 6, true}, {0, 7, false}, {5, 1, true}, {6, 1, false},
    };
    // With 3 bytes a row, u 3 and width 3 starts in byte 1 and reads two bytes, ending exactly at
    // the row's end. u 4 and width 3 starts in byte 2 and would need a fourth byte, so it must not
    // fit.
    for (auto c : cases) {
        GLYPH g{65, c.width, 2, c.u, 0, 3, 0, 0};
        EXPECT_EQ(glyphfits(&v, &g) != 0, c.fits) << c.u << " " << int(c.width);
    }
}

TEST_F(FontTest, SetfontStopsOnBadSignatureAndDamage)
{
    uint8_t* f = makefont({{65, 8, 8, 0, 0, 8, 0, 0}}, 0x79, 8, 8);
    memcpy(f, "FONT", 4);
    EXPECT_DEATH(setfont(f), shapetest::literal("setfont - UNRECOGNIZED FONT SIGNATURE.\nFOUND FONT. SIGNATURE SHOULD BE FNTx\n"));
    // A font of two bytes at the end of its image: nothing past them is read.
    static uint8_t tiny[2] = {5, 5};
    // Registers the two bytes as an image, which tells setfont where the data ends. They are taken
    // out again afterwards so that later lookups don't find them.
    shapeimageadd(tiny, sizeof tiny);
    EXPECT_DEATH(setfont(tiny), "setfont - UNRECOGNIZED FONT SIGNATURE");
    shapeimageremove(tiny);
    // Gives the file an acceptable signature again, since the damage check is only reached after
    // that one. The image offset written next points far beyond the block.
    memcpy(f, "FNTz", 4);
    uint32_t bad = 0x7FFFFFFF;
    memcpy(f + 28, &bad, 4);
    EXPECT_DEATH(setfont(f), "setfont - DAMAGED FONT FILE");
    // With the stop cancelled nothing is taken into use.
    aborthook = [](const char*) { return 0; };
    // The hook's 0 makes the failed check return instead of ending the program, so textstate can
    // be inspected: it must still be empty, with nothing taken from the damaged file.
    setfont(f);
    EXPECT_EQ(textstate.version, 0);
    EXPECT_EQ(textstate.table, nullptr);
}

} // namespace
