// The sample data generator's fonts and shape bank, written by the real
// tool and read back through the library's font and shape readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "../../tools/mkdata/mkface.h"
#include "fontobjfixture.h"
#include "font/fontsoft.h"
#include "font/text.h"
#include "sampledata.h"
#include "win/drawshp.h"
#include "win/readpix.h"

using namespace fonttest;

namespace {

// The sample data is only checked for presence once per suite; each test then reads the files it
// needs through load(). The fatal assertion there keeps the tests from running against an empty
// path.
struct MkdataTest : FontObjFixture {
    static void SetUpTestSuite() { ASSERT_FALSE(testutil::sampledata().empty()); }
    void SetUp() override
    {
        FontObjFixture::SetUp();
        // This has to follow the base SetUp, as the tests below read real window pixels and so
        // need the software renderer in place before a font object is created or drawn.
        fontrenderer = &softfontrenderer;
        inittext();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the text state goes first, then what the base
        // fixture set up.
        exittext();
        FontObjFixture::TearDown();
    }
    // The file in a block of class 0, as a whole-file load leaves it.
    static uint8_t* load(const std::string& rel, uint32_t* size = nullptr)
    {
        // The bytes are copied out of a temporary string into a block of the library's own
        // allocator, since the font and shape readers keep pointing into the file. The block is
        // named after the relative path, and size is written only when the caller asks for it.
        const std::string bytes = testutil::readfile(testutil::sampledata() + "/" + rel);
        EXPECT_FALSE(bytes.empty()) << rel;
        auto* p = static_cast<uint8_t*>(reservememadr(rel.c_str(), (int32_t)bytes.size(), 0));
        memcpy(p, bytes.data(), bytes.size());
        if (size)
            *size = (uint32_t)bytes.size();
        return p;
    }
};

// Characters drawn at places in the face scaled by 'scale'.
struct Placed {
    // x and y are the top-left window pixel of the character's cell, not a baseline position.
    char c;
    int x, y;
};
bool faceat(const std::vector<Placed>& text, int scale, int x, int y)
{
    // The tests against p.x and p.y must come before the division, which truncates towards zero:
    // at scale 2 a pixel one to the left would give -1 / 2 = 0 and wrongly read column 0 of the
    // face.
    for (const Placed& p : text)
        if (x >= p.x && y >= p.y && mkfacepixel(p.c, (x - p.x) / scale, (y - p.y) / scale))
            return true;
    return false;
}
bool inbox(const std::vector<Placed>& text, int scale, int x, int y)
{
    // The whole cell counts here, lit or not, with exclusive right and bottom edges. It leaves out
    // the one-column gap that the advance adds after each character.
    for (const Placed& p : text)
        if (x >= p.x && y >= p.y && x < p.x + MKFACE_WIDTH * scale && y < p.y + MKFACE_ROWS * scale)
            return true;
    return false;
}

struct FontCase {
    const char* file;
    // depth is bits per pixel in the file; scale is how many font pixels, each way, stand for one
    // face pixel.
    int depth, scale;
};
const FontCase kFonts[] = {
    {"data/plain.ffn", 1, 1},
    {"artingame/popups/QRM15.ffn", 4, 2},
};

const char* const FRONTFONT = "artingame/fescreens/font/QRM12.ffn";
const char* const FRONTGLYPHS = "artingame/fescreens/font/QRM12.fsh";

// Level 0..15 of pixel (x, y) of a glyph of a 4-bit font.
int fourbit(const FONTVIEW& v, const GLYPH* g, int x, int y)
{
    const uint32_t px = pixld16(&g->u) + (uint32_t)x, py = pixld16(&g->v) + (uint32_t)y;
    // Two pixels share a byte, the even one in the high half: px 5 lies in byte 2, low half.
    const uint8_t b = v.pixels[py * (uint32_t)v.rowbytes + px / 2];
    return px & 1 ? b & 15 : b >> 4;
}

TEST_F(MkdataTest, FontsHoldThePrintableCharactersInOurFace)
{
    for (const FontCase& fc : kFonts) {
        SCOPED_TRACE(fc.file);
        uint32_t size = 0;
        const uint8_t* file = load(fc.file, &size);
        FONTVIEW v{};
        ASSERT_EQ(fontview(file, size, &v), nullptr);
        EXPECT_TRUE(fontsignatureok(file));
        EXPECT_EQ(v.header->size, size);
        EXPECT_EQ(v.depth, fc.depth);
        EXPECT_EQ(v.reader, readcode1);
        // The exact count, together with finding every code in the loop below, means the table
        // holds these characters and no others.
        ASSERT_EQ(v.count, MKFACE_LAST - MKFACE_FIRST + 1);
        EXPECT_EQ(glyphlookup(v.table, v.count, MKFACE_LAST + 1), nullptr);
        for (int c = MKFACE_FIRST; c <= MKFACE_LAST; ++c) {
            const GLYPH* g = glyphlookup(v.table, v.count, (uint32_t)c);
            ASSERT_NE(g, nullptr) << c;
            // Fatal on purpose: the loops below index the pixel data directly from the glyph's
            // rectangle.
            ASSERT_TRUE(glyphfits(&v, g)) << c;
            EXPECT_EQ(g->advance, (MKFACE_WIDTH + 1) * fc.scale);
            // Every pixel of the rectangle: full where the face is set,
            // never full where it is not.
            const uint32_t u = pixld16(&g->u), vv = pixld16(&g->v);
            for (int y = 0; y < g->height; ++y)
                for (int x = 0; x < g->width; ++x) {
                    const uint32_t px = u + (uint32_t)x;
                    // One formula serves both depths: px 13 at 1 bit is in byte 1, px 5 at 4 bits
                    // is in byte 20 / 8 = 2.
                    const uint8_t b = v.pixels[(vv + (uint32_t)y) * (uint32_t)v.rowbytes + px * (uint32_t)v.depth / 8];
                    // At 1 bit the leftmost pixel is the top bit, so px 13 is shifted down by 7 -
                    // 5 = 2, and a set bit counts as the full level 15. This puts both depths on
                    // one scale.
                    const int level = v.depth == 1 ? (b >> (7 - px % 8) & 1) * 15 : px & 1 ? b & 15 : b >> 4;
                    ASSERT_EQ(level == 15, mkfacepixel(c, x / fc.scale, y / fc.scale)) << (char)c << " " << x << "," << y;
                }
        }
    }
}

// The front end's font: a font object's file whose glyphs, each a whole
// 16-row cell, are the shapes "00xx" of its glyph bank at 4 bits.
TEST_F(MkdataTest, FrontEndFontMatchesItsGlyphBank)
{
    uint32_t size = 0;
    const uint8_t* file = load(FRONTFONT, &size);
    FONTVIEW v{};
    ASSERT_EQ(fontview(file, size, &v), nullptr);
    EXPECT_EQ(v.depth, 4);
    EXPECT_EQ(v.reader, readcode1);
    const uint8_t* bank = load(FRONTGLYPHS);
    // Equal counts, with a shape found for each glyph below, also rule out leftover shapes as long
    // as no code repeats.
    ASSERT_EQ(v.count, shapecount(bank));
    std::vector<int> codes;
    for (int i = 0; i < v.count; ++i) {
        const GLYPH* g = v.table + i;
        const int code = pixld16(&g->code);
        codes.push_back(code);
        ASSERT_TRUE(glyphfits(&v, g)) << code;
        EXPECT_EQ(g->height, 16) << code;
        EXPECT_EQ(g->xoff, 0);
        EXPECT_EQ(g->yoff, 0);
        char name[8];
        // Lower-case hexadecimal, so 'A' becomes "0041" and 252 becomes "00fc". Even a four-digit
        // code fits the eight bytes with its terminator.
        snprintf(name, sizeof name, "00%02x", code);
        const SHAPEHDR* s = findshape(bank, name);
        ASSERT_NE(s, nullptr) << name;
        ASSERT_EQ(s->width, g->width);
        ASSERT_EQ(s->height, g->height);
        // Pixels follow the header directly, four bytes each with alpha last, hence the start at 3
        // and the step of 4. Alpha is rounded to the nearest of 16 levels: 128 gives (1920 + 127)
        // / 255 = 8.
        const uint8_t* alpha = reinterpret_cast<const uint8_t*>(s + 1) + 3;
        for (int y = 0; y < g->height; ++y)
            for (int x = 0; x < g->width; ++x)
                ASSERT_EQ(fourbit(v, g, x, y), (alpha[4 * (y * g->width + x)] * 15 + 127) / 255) << name;
    }
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    // Printable ASCII, the lower-case digits, the percent sign and the
    // accented letters of the case tables.
    std::vector<int> want = {138, 148, 152, 153, 163};
    for (int c = 16; c <= 25; ++c)
        want.push_back(c);
    for (int c = 32; c <= 126; ++c)
        want.push_back(c);
    // Leaves out 215, 216, 221 to 223, 247 and 248.
    for (int c = 192; c <= 252; ++c)
        if (c <= 214 || (c >= 217 && c <= 220) || (c >= 224 && c <= 246) || c >= 249)
            want.push_back(c);
    // A one-way check: the font may hold further glyphs without failing.
    for (int c : want)
        EXPECT_NE(glyphlookup(v.table, v.count, (uint32_t)c), nullptr) << c;
}

TEST_F(MkdataTest, OneBitFontDrawsThroughTheTextFunctions)
{
    current(40, 24, 8);
    fillwindow(0);
    setfont(load("data/plain.ffn"));
    textcolour(7, 0);
    fortextat("Kg!\nA", 2, 1);
    // Each advance is 6 pixels, so the first line starts its characters at 2, 8 and 14. The
    // newline returns to x 2 and goes down 10.
    const std::vector<Placed> text = {{'K', 2, 1}, {'g', 8, 1}, {'!', 14, 1}, {'A', 2, 11}};
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(readpixel(x, y), faceat(text, 1, x, y) ? 7u : 0u) << x << "," << y;
    // The pen rests one advance past the 'A', at 2 + 6, still on the second line.
    EXPECT_EQ(textstate.x, 8);
    EXPECT_EQ(textstate.y, 11);
    EXPECT_EQ(textpixels("Kg!"), 18);
}

TEST_F(MkdataTest, FourBitFontsDrawAsFontObjects)
{
    current(48, 32, 16);
    fillwindow(0);
    uint32_t size = 0;
    const uint8_t* front = load(FRONTFONT, &size);
    FONTVIEW v{};
    ASSERT_EQ(fontview(front, size, &v), nullptr);
    FONTOBJ* small = FONTcreate(front);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->bpp, 4);
    // Whole cells side by side from the top of the line: full where the
    // glyph is full, nothing where it is empty.
    FONTdrawtext(small, 1, 2, 0, "Aq");
    const GLYPH* a = glyphlookup(v.table, v.count, 'A');
    const GLYPH* q = glyphlookup(v.table, v.count, 'q');
    ASSERT_TRUE(a && q);
    // The second cell starts at the first one's advance, while the first ends at its width; where
    // the width is larger, the two cells share columns.
    const int qleft = 1 + a->advance, aright = 1 + a->width;
    const std::pair<const GLYPH*, int> cells[] = {{a, 1}, {q, qleft}};
    for (const auto& [g, left] : cells)
        for (int y = 0; y < g->height; ++y)
            for (int x = 0; x < g->width; ++x) {
                const int level = fourbit(v, g, x, y), at = left + x;
                // An empty pixel must be black only where the other glyph cannot have lit it. Full
                // pixels are checked everywhere, and levels in between not at all.
                const bool alone = g == a ? at < qleft : at >= aright;   // the other cell is not here
                if (level == 15) {
                    ASSERT_EQ(readpixel(at, 2 + y), 0xFFFFu) << at << "," << y;
                } else if (level == 0 && alone) {
                    ASSERT_EQ(readpixel(at, 2 + y), 0u) << at << "," << y;
                }
            }
    FONTfree(small);

    // The large font's smoothed corners are part-lit; nothing spills out.
    fillwindow(0);
    FONTOBJ* big = FONTcreate(load("artingame/popups/QRM15.ffn"));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->ascent, 14);
    // Twice the 10-pixel line step of the plain font, as this face is drawn at scale 2.
    EXPECT_EQ(big->ascent + big->descent, 20);
    FONTdrawtext(big, 2, 3, 0, "Wy");
    const std::vector<Placed> large = {{'W', 2, 3}, {'y', 14, 3}};
    int partlit = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            const uint32_t p = readpixel(x, y);
            if (faceat(large, 2, x, y)) {
                ASSERT_EQ(p, 0xFFFFu) << x << "," << y;
            } else if (!inbox(large, 2, x, y)) {
                ASSERT_EQ(p, 0u) << x << "," << y;
            } else {
                // Inside a cell but off the face, any value is accepted and only counted; the
                // check after the loops then needs at least one lit pixel there.
                partlit += p != 0;
            }
        }
    EXPECT_GT(partlit, 0);
    float ex, ey, ew, eh;
    FONTtextextent(big, "Wy", &ex, &ey, &ew, &eh);
    // One advance of 12 plus the 10 pixels of 'y': the gap after the last character is not
    // counted, unlike in textpixels above.
    EXPECT_EQ(ew, 22.0f);
    EXPECT_EQ(eh, 18.0f);
    FONTfree(big);
}

TEST_F(MkdataTest, ShapeBankFindsAndDrawsItsPictures)
{
    const uint8_t* bank = load("data/sample.fsh");
    EXPECT_EQ(shapecount(bank), 4);
    struct {
        const char* name;
        int bpp, width, height;
        bool palette;
    } const kShapes[] = {{"ball", 8, 16, 16, true}, {"flag", 16, 24, 16, false},
                         {"logo", 8, 30, 7, false}, {"gras", 15, 32, 8, false}};
    for (const auto& s : kShapes) {
        SCOPED_TRACE(s.name);
        const SHAPEHDR* sh = locateshape(bank, s.name);
        ASSERT_NE(sh, nullptr);
        EXPECT_EQ(shapebpp(sh), s.bpp);
        EXPECT_EQ(sh->width, s.width);
        EXPECT_EQ(sh->height, s.height);
        // Only "ball" carries a palette; for the others a null result is the expected answer, and
        // the header checks are skipped.
        const SHAPEHDR* clut = getshapeclut(sh);
        EXPECT_EQ(clut != nullptr, s.palette);
        if (clut) {
            EXPECT_EQ(clut->type, 0x2A);
            EXPECT_EQ(clut->width, 4);
        }
    }
    // Names are matched by case.
    EXPECT_EQ(findshape(bank, "Ball"), nullptr);

    // Same-depth draws copy the pixels: palette indices, and 5-6-5 stripes.
    current(40, 20, 8);
    // 9 is none of the values expected below, so a pixel the draws failed to reach shows up, and
    // the 0 at (1, 16) proves that index 0 is copied rather than skipped.
    fillwindow(9);
    drawshape(locateshape(bank, "ball"), 0, 0);
    // The logo starts right under the 16-row ball and its 7 rows run to row 22, past the window's
    // 20, so its last three rows have to be cut off.
    drawshape(locateshape(bank, "logo"), 0, 16);
    EXPECT_EQ(readpixel(8, 8), 2u);    // a patch in the middle
    EXPECT_EQ(readpixel(3, 8), 1u);    // white leather
    EXPECT_EQ(readpixel(0, 16), 255u); // the K's top left
    EXPECT_EQ(readpixel(1, 16), 0u);
    current(40, 20, 16);
    drawshape(locateshape(bank, "flag"), 0, 0);
    // Columns 0, 12 and 23 sample the left, middle and right stripes. 0x1194 splits into red 2,
    // green 12, blue 20, and 0x9104 into red 18, green 8, blue 4.
    EXPECT_EQ(readpixel(0, 0), 0x1194u);
    EXPECT_EQ(readpixel(12, 15), 0xFFFFu);
    EXPECT_EQ(readpixel(23, 0), 0x9104u);
}

} // namespace
