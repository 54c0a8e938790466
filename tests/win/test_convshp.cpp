/*
 * Checks the conversion of shapes between pixel formats at three levels: single pixels through the
 * row converters, palettes through the getters, and whole shapes through the stepwise conversion.
 * Shapes are built as banks in memory, loaded into a named block and looked up by name, and their
 * pixels are read 16 bytes after the header. Whole-shape tests also compare the number of memory
 * blocks before and after, which shows whether intermediate shapes were released. Failing
 * conversions are run as death tests, or in place with a hook that cancels the stop.
 */
#include <gtest/gtest.h>

#include "cmn/memstd.h"
#include "shapebank.h"
#include "win/convshp.h"
#include "winfixture.h"

using namespace shapetest;

namespace {

using ConvertTest = WinFixture;

// One conversion with its input and expected output as raw bytes in memory order. The keep value
// decides whether transparent and opaque black pixels stay distinguishable in 16 bits.
struct PixelCase {
    int from, to;   // conversion classes
    int keep;
    std::vector<uint8_t> in, out;
};

std::vector<uint8_t> le(uint32_t v, int n)
{
    std::vector<uint8_t> b;
    // Lowest byte first; with n = 2 the upper half of v is dropped.
    for (int i = 0; i < n; ++i)
        b.push_back((uint8_t)(v >> 8 * i));
    return b;
}

TEST_F(ConvertTest, OnePixelByEachFormula)
{
    // Worked example: 0xFF102030 to 5-6-5 takes red 0x10 >> 3 = 2, green 0x20 >> 2 = 8 and blue
    // 0x30 >> 3 = 6, so 2 << 11 | 8 << 5 | 6 = 0x1106. Alpha 0x3F still counts as transparent and
    // 0x40 as opaque. When keeping, 0 is reserved for transparent, so opaque black becomes 1 in
    // 5-6-5 and 0x8000 in 5-5-5.
    const PixelCase cases[] = {
        // ARGB to 5-6-5: nearly transparent gives 0, opaque black 1 (keeping).
        {5, 3, 1, le(0x3FFFFFFF, 4), le(0, 2)},
        {5, 3, 0, le(0x3FFFFFFF, 4), le(0xFFFF, 2)},
        {5, 3, 1, le(0xFF000000, 4), le(1, 2)},
        {5, 3, 0, le(0xFF000000, 4), le(0, 2)},
        {5, 3, 1, le(0x40000000, 4), le(1, 2)},
        {5, 3, 1, le(0xFF102030, 4), le(0x1106, 2)},
        {5, 1, 1, le(0x3F102030, 4), le(0, 2)},   // towards 8 bits: through 5-6-5
        // ARGB to 5-5-5.
        {5, 2, 1, le(0x3FFFFFFF, 4), le(0, 2)},
        {5, 2, 0, le(0x3FFFFFFF, 4), le(0xFFFF, 2)},
        {5, 2, 1, le(0xFF000000, 4), le(0x8000, 2)},
        {5, 2, 0, le(0x00000000, 4), le(0, 2)},
        {5, 7, 0, le(0xFF0800F8, 4), le(0x8000 | 1 << 10 | 31, 2)},
        // 16-bit formats between themselves.
        {2, 3, 1, le(0x7FFF, 2), le(0xFFDF, 2)},
        {2, 3, 1, le(0x8000, 2), le(0, 2)},
        {3, 2, 1, le(0xFFFF, 2), le(0x7FFF, 2)},
        {2, 7, 1, le(0xFC00, 2), le(0x001F, 2)},
        {7, 5, 1, le(0x001F, 2), le(0x7C00, 2)},
        // Towards 32 bits; 0 stays transparent.
        {3, 5, 1, le(0, 2), le(0, 4)},
        {3, 5, 1, le(1, 2), le(0xFF000008, 4)},
        {2, 5, 1, le(0x8000, 2), le(0xFF000000, 4)},
        {2, 5, 1, le(0, 2), le(0, 4)},
        {3, 4, 1, le(0xF800, 2), {0, 0, 0xF8}},
        {4, 5, 1, {0x10, 0x20, 0x30}, le(0xFF302010, 4)},
        {4, 4, 1, {0x10, 0x20, 0x30}, {0x10, 0x20, 0x30}},
        {5, 4, 1, le(0xFF302010, 4), {0x10, 0x20, 0x30}},
        // 4-4-4-4.
        {5, 6, 1, le(0x8F4F2F1F, 4), le(0x8421, 2)},
        {6, 5, 1, le(0x8421, 2), le(0x88442211, 4)},
        {3, 6, 1, le(0xFFFF, 2), le(0xFFFF, 2)},
        {3, 6, 1, le(0, 2), le(0, 2)},
        // 4-bit pairs: the even pixel in the low nibble.
        {0, 1, 1, {0x21}, {1, 2}},
        {0, 0, 1, {0x21}, {0x21}},
    };
    for (const PixelCase& c : cases) {
        // Sized to the expected result and filled with 0xEE, so a byte the converter leaves
        // unwritten shows up as a difference.
        std::vector<uint8_t> out(c.out.size(), 0xEE);
        // Class 0 packs two pixels into a byte, so a single input byte needs a count of two.
        int count = c.from == 0 ? 2 : 1;
        rowconverter(c.from, c.to, c.keep)(c.in.data(), out.data(), count);
        EXPECT_EQ(out, c.out) << c.from << "->" << c.to << " keep " << c.keep;
    }
    uint8_t packed = 0x90;
    uint8_t eight[2] = {3, 4};
    // The first pixel, 3, goes to the low nibble and the second, 4, to the high one. With an odd
    // count the high nibble of the last byte must survive, so 0x90 becomes 0x93.
    rowconverter(1, 0, 1)(eight, &packed, 2);
    EXPECT_EQ(packed, 0x43);
    packed = 0x90;
    rowconverter(1, 0, 1)(eight, &packed, 1);
    EXPECT_EQ(packed, 0x93);   // the other nibble kept
}

TEST_F(ConvertTest, NextTypeTableAndClasses)
{
    // The table gives the next step, not the final type: 0x7A reaches 0x7D by way of 0x7B, and
    // 0x7E reaches 0x7B by way of 0x78. A type without a conversion class gives -1.
    EXPECT_EQ(nextshapetype(convclass(0x7A), convclass(0x7D)), 0x7B);
    EXPECT_EQ(nextshapetype(convclass(0x7E), convclass(0x7B)), 0x78);
    EXPECT_EQ(nextshapetype(convclass(0x78), convclass(0x7B)), 0x7B);
    EXPECT_EQ(nextshapetype(convclass(0x6D), convclass(0x78)), 0x7D);
    EXPECT_EQ(convclass(0x79), -1);
    EXPECT_EQ(convclass(0x43), 4);
    EXPECT_EQ(depthindex(15), 2);
    EXPECT_EQ(depthindex(4), 0);
}

// A picture with a palette block attached, loaded as a block.
SHAPEHDR* withpalette(uint8_t type, uint16_t w, std::vector<uint8_t> pixels, uint8_t paltype, uint16_t entries,
                      std::vector<uint8_t> paldata)
{
    // Builds a picture one row high. A paltype of 0 attaches no palette; otherwise the width field
    // of the palette block carries its number of entries. The returned header lies inside a newly
    // reserved block, so a test that counts blocks must take its starting count after this call.
    Shape s;
    s.name = "PICT";
    s.picture.type = type;
    s.picture.width = w;
    s.picture.height = 1;
    s.picture.data = std::move(pixels);
    if (paltype) {
        Block p;
        p.type = paltype;
        p.width = entries;
        p.data = std::move(paldata);
        s.attached.push_back(p);
    }
    return findshape(loadblock(makebank({s})), "PICT");
}

TEST_F(ConvertTest, FourBitsToThirtyTwoGoThroughEightAndLeaveNoIntermediate)
{
    std::vector<uint8_t> pal;
    for (int i = 0; i < 16; ++i)
        pal.insert(pal.end(), {(uint8_t)(i * 16), 0x11, (uint8_t)i});
    // Three pixels in two bytes, low nibble first: 0x21 gives indices 1 and 2, and 0x0F gives 15.
    // Entry 1 is (16, 0x11, 1), hence 0xFF101101 below.
    SHAPEHDR* s = withpalette(0x7A, 3, {0x21, 0x0F}, 0x24, 16, pal);
    s->hotx = 5;
    int before = blocks();
    SHAPEHDR* out = convertshapedepth(s, 32);
    ASSERT_NE(out, nullptr);
    // One block more means that the 8-bit shape in between was released while the source was left
    // alone. The name of the result is that of the last step.
    EXPECT_EQ(blocks(), before + 1);
    EXPECT_STREQ(memblockname(out), "8to32");
    EXPECT_EQ(out->type, 0x7D);
    EXPECT_EQ(out->hotx, 5);
    const uint8_t* px = reinterpret_cast<uint8_t*>(out) + 16;
    EXPECT_EQ(pixld32(px), 0xFF101101u);
    EXPECT_EQ(pixld32(px + 4), 0xFF201102u);
    EXPECT_EQ(pixld32(px + 8), 0xFFF0110Fu);
    // Three pixels of four bytes end at offset 12, where the marker text follows directly.
    EXPECT_EQ(memcmp(px + 12, "CSHP", 4), 0);
    purgememadr(out);
    EXPECT_EQ(blocks(), before);
}

TEST_F(ConvertTest, FiveFiveFiveToIndexedGoesThroughFiveSixFive)
{
    // Grey 5-5-5 (8, 8, 8): through 5-6-5 green becomes 16 << 2 = 64, the
    // others 8 << 3 = 64; the grey ramp's entry 64.
    SHAPEHDR* s = withpalette(0x7E, 2, {0x08, 0x21, 0xFF, 0x7F}, 0, 0, {});
    int before = blocks();
    SHAPEHDR* out = convertshapedepth(s, 8);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->type, 0x7B);
    // The name belongs to the second step, since the first one only led to 5-6-5.
    EXPECT_STREQ(memblockname(out), "16to8");
    const uint8_t* px = reinterpret_cast<uint8_t*>(out) + 16;
    EXPECT_EQ(px[0], 64);
    EXPECT_EQ(px[1], 248);   // white: 5 bits a channel reach 248
    purgememadr(out);
    EXPECT_EQ(blocks(), before);
}

TEST_F(ConvertTest, PalettesToArgbAnd565)
{
    // 0x24: entry 255 transparent whatever its bytes.
    std::vector<uint8_t> rgb(256 * 3, 0x40);
    SHAPEHDR* s = withpalette(0x7B, 1, {0}, 0x24, 256, rgb);
    uint32_t buf[256];
    // Use the returned pointer, not the buffer: without a palette in the shape the getter returns
    // the library's own table, as checked further down.
    const uint32_t* p = getclutptr(s, buf);
    EXPECT_EQ(p[0], 0xFF404040u);
    EXPECT_EQ(p[255], 0x00404040u);
    // 6-bit triplets.
    std::vector<uint8_t> six = {63, 32, 0};
    SHAPEHDR* s6 = withpalette(0x7B, 1, {0}, 0x22, 1, six);
    // Six bits widen by repeating their top bits: 32 becomes 32 << 2 | 32 >> 4 = 130, or 0x82, and
    // 63 becomes 255.
    EXPECT_EQ(getclutptr(s6, buf)[0], 0xFFFF8200u);
    // No palette: the library palette itself.
    SHAPEHDR* none = withpalette(0x7B, 1, {0}, 0, 0, {});
    EXPECT_EQ(getclutptr(none, buf), winlibrarypalette());
    uint16_t b16[256];
    EXPECT_EQ(getclut16ptr(none, b16)[0], 1);   // opaque black keeps 1
    // 0x23 gives the same colours both ways.
    std::vector<uint8_t> bgr;
    // In this palette type red sits in the low five bits: 0x7C00 is full blue and 0x001F full red.
    for (uint32_t v : {0x7C00u, 0x001Fu, 0x1234u, 0u})
        bgr.insert(bgr.end(), {(uint8_t)v, (uint8_t)(v >> 8)});
    SHAPEHDR* s23 = withpalette(0x7B, 1, {0}, 0x23, 4, bgr);
    const uint32_t* a = getclutptr(s23, buf);
    const uint16_t* b = getclut16ptr(s23, b16);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a[i], r565toargb(b[i])) << i;
    EXPECT_EQ(a[0], 0xFF0000F8u);
    uint32_t b16a[256];
    // Here an entry holds the 5-6-5 value in its low half and the alpha in its top byte.
    EXPECT_EQ(getclut16aptr(s23, b16a)[1], 0xFF000000u | 31u << 11);
}

TEST_F(ConvertTest, PaletteGettersReadAtMost256Entries)
{
    // 300 entries claimed, 256 present at the very end of the image.
    std::vector<uint8_t> data(256 * 4, 0x22);
    Shape sh;
    sh.name = "BIGP";
    sh.picture = {0x7B, 1, 1, 0, 0, {0}};
    sh.attached.push_back({0x2A, 300, 0, 0, 0, data});
    std::vector<uint8_t> bytes = makebank({sh});
    // The bank lies in a plain vector, so its address and size are registered; the size lets the
    // palette lookup tell whether a block still fits in the image.
    shapeimageadd(bytes.data(), (uint32_t)bytes.size());
    SHAPEHDR* s = findshape(bytes.data(), "BIGP");
    uint32_t buf[256];
    uint16_t b16[256];
    EXPECT_EQ(getclutptr(s, buf)[255], 0x22222222u);
    getclut16ptr(s, b16);
    getclut16aptr(s, buf);
    // One entry short of 256: the block does not fit and is not used.
    bytes.pop_back();
    // Removing the last byte of a vector does not move its data, so the address and s stay valid,
    // and registering again makes the shorter size known.
    shapeimageremove(bytes.data());
    shapeimageadd(bytes.data(), (uint32_t)bytes.size());
    EXPECT_EQ(getshapeclut(s), nullptr);
    shapeimageremove(bytes.data());
    SHAPEHDR fake{};
    fake.type = 0x25;
    EXPECT_EXIT(clutargb(&fake, buf), testing::ExitedWithCode(3), literal("getclutptr - UNSUPPORTED CLUT TYPE 0x25\n"));
}

TEST_F(ConvertTest, TargetsWithoutTheirOwnStepAndBadTypes)
{
    SHAPEHDR* s = withpalette(0x7B, 4, {1, 2, 3, 4}, 0, 0, {});
    int before = blocks();
    SHAPEHDR* out = convertshapetype(s, 0x40);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->type, 0x7A);   // never 0x40: ten steps, the last returned
    EXPECT_EQ(blocks(), before + 1);
    purgememadr(out);
    SHAPEHDR* one = withpalette(0x79, 8, {0xFF}, 0, 0, {});
    EXPECT_EXIT(convertshapetype(one, 0x7B), testing::ExitedWithCode(3),
                literal("convertshapedepth - INVALID SOURCE SHAPE TYPE ($79)\n"));
    EXPECT_EXIT(convertshapetype(s, 0x79), testing::ExitedWithCode(3),
                literal("convertshapedepth - INVALID DESTINATION SHAPE TYPE SPECIFIED ($79)\n"));
    // A cancelled stop leaves nothing behind.
    before = blocks();
    // Returning 0 cancels the stop, so the conversion comes back with null in this process instead
    // of ending it.
    aborthook = [](const char*) { return 0; };
    EXPECT_EQ(convertshapetype(one, 0x7B), nullptr);
    EXPECT_EQ(blocks(), before);
}

TEST_F(ConvertTest, RemapTableChoosesLibraryEntries)
{
    SHAPEHDR* s = withpalette(0x7B, 2, {0, 1}, 0, 0, {});
    uint8_t remap[256] = {};
    // Without a palette of its own, index 0 is drawn with library entry 200, grey 0xC8, and index
    // 1 with entry 7.
    remap[0] = 200;
    remap[1] = 7;
    setremaptable(remap);
    SHAPEHDR* out = convshp(s, 0x7D, 1, 1);
    const uint8_t* px = reinterpret_cast<uint8_t*>(out) + 16;
    EXPECT_EQ(pixld32(px), 0xFFC8C8C8u);
    EXPECT_EQ(pixld32(px + 4), 0xFF070707u);
    purgememadr(out);
}

TEST_F(ConvertTest, PaletteConverters)
{
    uint8_t six[3] = {63, 32, 1}, eight[3], back[3];
    // Going up and back must be lossless: 63, 32, 1 become 255, 130, 4, and shifting right by two
    // gives the first values again.
    pal6to8(1, six, eight);
    EXPECT_EQ(std::vector<uint8_t>(eight, eight + 3), (std::vector<uint8_t>{255, 130, 4}));
    pal8to6(1, eight, back);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 3), (std::vector<uint8_t>{63, 32, 1}));
    uint32_t argb[1];
    palrgbtoargb(1, eight, argb);
    EXPECT_EQ(argb[0], 0xFFFF8204u);
    palargbto6(1, argb, back);
    EXPECT_EQ(back[1], 32);
}

} // namespace
