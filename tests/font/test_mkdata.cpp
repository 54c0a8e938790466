// The sample data generator's fonts and shape bank, written by the real
// tool and read back through the library's font and shape readers.
#include <gtest/gtest.h>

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

struct MkdataTest : FontObjFixture {
    static void SetUpTestSuite() { ASSERT_FALSE(testutil::sampledata().empty()); }
    void SetUp() override
    {
        FontObjFixture::SetUp();
        fontrenderer = &softfontrenderer;
        inittext();
    }
    void TearDown() override
    {
        exittext();
        FontObjFixture::TearDown();
    }
    // The file in a block of class 0, as a whole-file load leaves it.
    static uint8_t* load(const std::string& rel, uint32_t* size = nullptr)
    {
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
    char c;
    int x, y;
};
bool faceat(const std::vector<Placed>& text, int scale, int x, int y)
{
    for (const Placed& p : text)
        if (x >= p.x && y >= p.y && mkfacepixel(p.c, (x - p.x) / scale, (y - p.y) / scale))
            return true;
    return false;
}
bool inbox(const std::vector<Placed>& text, int scale, int x, int y)
{
    for (const Placed& p : text)
        if (x >= p.x && y >= p.y && x < p.x + MKFACE_WIDTH * scale && y < p.y + MKFACE_ROWS * scale)
            return true;
    return false;
}

struct FontCase {
    const char* file;
    int depth, scale;
};
const FontCase kFonts[] = {
    {"data/plain.ffn", 1, 1},
    {"artingame/fescreens/font/QRM12.ffn", 4, 1},
    {"artingame/popups/QRM15.ffn", 4, 2},
};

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
        ASSERT_EQ(v.count, MKFACE_LAST - MKFACE_FIRST + 1);
        EXPECT_EQ(glyphlookup(v.table, v.count, MKFACE_LAST + 1), nullptr);
        for (int c = MKFACE_FIRST; c <= MKFACE_LAST; ++c) {
            const GLYPH* g = glyphlookup(v.table, v.count, (uint32_t)c);
            ASSERT_NE(g, nullptr) << c;
            ASSERT_TRUE(glyphfits(&v, g)) << c;
            EXPECT_EQ(g->advance, (MKFACE_WIDTH + 1) * fc.scale);
            // Every pixel of the rectangle: full where the face is set,
            // never full where it is not.
            const uint32_t u = pixld16(&g->u), vv = pixld16(&g->v);
            for (int y = 0; y < g->height; ++y)
                for (int x = 0; x < g->width; ++x) {
                    const uint32_t px = u + (uint32_t)x;
                    const uint8_t b = v.pixels[(vv + (uint32_t)y) * (uint32_t)v.rowbytes + px * (uint32_t)v.depth / 8];
                    const int level = v.depth == 1 ? (b >> (7 - px % 8) & 1) * 15 : px & 1 ? b & 15 : b >> 4;
                    ASSERT_EQ(level == 15, mkfacepixel(c, x / fc.scale, y / fc.scale)) << (char)c << " " << x << "," << y;
                }
        }
    }
}

TEST_F(MkdataTest, OneBitFontDrawsThroughTheTextFunctions)
{
    current(40, 24, 8);
    fillwindow(0);
    setfont(load("data/plain.ffn"));
    textcolour(7, 0);
    fortextat("Kg!\nA", 2, 1);
    const std::vector<Placed> text = {{'K', 2, 1}, {'g', 8, 1}, {'!', 14, 1}, {'A', 2, 11}};
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(readpixel(x, y), faceat(text, 1, x, y) ? 7u : 0u) << x << "," << y;
    EXPECT_EQ(textstate.x, 8);
    EXPECT_EQ(textstate.y, 11);
    EXPECT_EQ(textpixels("Kg!"), 18);
}

TEST_F(MkdataTest, FourBitFontsDrawAsFontObjects)
{
    current(48, 32, 16);
    fillwindow(0);
    FONTOBJ* small = FONTcreate(load("artingame/fescreens/font/QRM12.ffn"));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->bpp, 4);
    FONTdrawtext(small, 1, 2, 0, "Aq");
    const std::vector<Placed> plain = {{'A', 1, 2}, {'q', 7, 2}};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ(readpixel(x, y), faceat(plain, 1, x, y) ? 0xFFFFu : 0u) << x << "," << y;
    FONTfree(small);

    // The large font's smoothed corners are part-lit; nothing spills out.
    fillwindow(0);
    FONTOBJ* big = FONTcreate(load("artingame/popups/QRM15.ffn"));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->ascent, 14);
    EXPECT_EQ(big->ascent + big->descent, 20);
    FONTdrawtext(big, 2, 3, 0, "Wy");
    const std::vector<Placed> large = {{'W', 2, 3}, {'y', 14, 3}};
    int partlit = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            const uint32_t p = readpixel(x, y);
            if (faceat(large, 2, x, y))
                ASSERT_EQ(p, 0xFFFFu) << x << "," << y;
            else if (!inbox(large, 2, x, y))
                ASSERT_EQ(p, 0u) << x << "," << y;
            else
                partlit += p != 0;
        }
    EXPECT_GT(partlit, 0);
    float ex, ey, ew, eh;
    FONTtextextent(big, "Wy", &ex, &ey, &ew, &eh);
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
        const SHAPEHDR* clut = getshapeclut(sh);
        EXPECT_EQ(clut != nullptr, s.palette);
        if (clut) {
            EXPECT_EQ(clut->type, 0x2A);
            EXPECT_EQ(clut->width, 4);
        }
    }
    EXPECT_EQ(findshape(bank, "Ball"), nullptr);

    // Same-depth draws copy the pixels: palette indices, and 5-6-5 stripes.
    current(40, 20, 8);
    fillwindow(9);
    drawshape(locateshape(bank, "ball"), 0, 0);
    drawshape(locateshape(bank, "logo"), 0, 16);
    EXPECT_EQ(readpixel(8, 8), 2u);    // a patch in the middle
    EXPECT_EQ(readpixel(3, 8), 1u);    // white leather
    EXPECT_EQ(readpixel(0, 16), 255u); // the K's top left
    EXPECT_EQ(readpixel(1, 16), 0u);
    current(40, 20, 16);
    drawshape(locateshape(bank, "flag"), 0, 0);
    EXPECT_EQ(readpixel(0, 0), 0x1194u);
    EXPECT_EQ(readpixel(12, 15), 0xFFFFu);
    EXPECT_EQ(readpixel(23, 0), 0x9104u);
}

} // namespace
