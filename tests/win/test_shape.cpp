/*
 * Checks shape lookup, row sizes, the colour-table chain, the position word and shape windows on
 * small banks built in memory. A test describes its shapes with pic(), turns them into file bytes
 * with makebank and passes those to loadblock, whose pointer the lookups take. Damage is made
 * either in the bytes before loading or in the loaded image afterwards. Calls that stop the
 * program run as exit tests in a child process, so the test's own image stays usable after them.
 */
#include <gtest/gtest.h>

#include "cmn/shape.h"
#include "shapebank.h"
#include "winfixture.h"

using namespace shapetest;

namespace {

using ShapeFileTest = WinFixture;

// Fills the whole picture with one value, so the first byte after the 16-byte header tells which
// of two equally named shapes a lookup found. Type 0x7B takes one byte per pixel, hence w * h
// bytes.
Shape pic(const char* name, uint8_t fill, uint16_t w = 2, uint16_t h = 2)
{
    Shape s;
    s.name = name;
    s.picture.type = 0x7B;
    s.picture.width = w;
    s.picture.height = h;
    s.picture.data.assign((size_t)w * h, fill);
    return s;
}

TEST_F(ShapeFileTest, LookupByNumberAndByNameFindsTheLaterOfTwo)
{
    // The length is given because the literal holds zero bytes, at which a plain conversion would
    // stop. A name padded with zeros must not match one padded with spaces.
    std::string ab0("AB\0\0", 4);
    uint8_t* file = loadblock(makebank({pic("SHOE", 1), pic("BALL", 2), pic("SHOE", 3), pic("AB  ", 4)}));
    EXPECT_EQ(shapecount(file), 4);
    SHAPEHDR* s0 = shapepointer(file, 0);
    SHAPEHDR* s2 = shapepointer(file, 2);
    ASSERT_TRUE(s0 && s2);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(s0)[16], 1);
    EXPECT_EQ(locateshape(file, "SHOE"), s2);
    EXPECT_EQ(findshape(file, "SHOE"), s2);
    EXPECT_EQ(findshape(file, "AB  "), shapepointer(file, 3));
    EXPECT_EQ(findshape(file, ab0.data()), nullptr);
    EXPECT_EQ(findshape(file, "shoe"), nullptr);
    // There is room for the four characters only and no terminator, so the string below is built
    // with an explicit length.
    char name[4];
    shapename(file, 1, name);
    EXPECT_EQ(std::string(name, 4), "BALL");
    EXPECT_EQ(shapepointer(file, 4), nullptr);
    EXPECT_EQ(shapepointer(file, 1000000), nullptr);
}

TEST_F(ShapeFileTest, BadNumbersSignaturesAndMissingNamesStop)
{
    uint8_t* file = loadblock(makebank({pic("ONE ", 1)}), "pics.fsh");
    // The 'available' in the message is the highest valid number, not the count: one shape gives
    // 0.
    EXPECT_EXIT(shapepointer(file, 1000001), testing::ExitedWithCode(3),
                literal("shapename - INVALID SHAPE NUMBER\n requested: 1000001, available: 0\n"));
    EXPECT_EXIT(shapepointer(file, -1), testing::ExitedWithCode(3), literal("requested: -1, available: 0\n"));
    // A count word with its top bit set: the message still counts right.
    const uint32_t count = reinterpret_cast<SHAPEFILEHDR*>(file)->count;
    // Read as a signed 32-bit number this count is -2147483648, and one less no longer fits 32
    // bits, so the message needs wider arithmetic.
    reinterpret_cast<SHAPEFILEHDR*>(file)->count = 0x80000000u;
    EXPECT_EXIT(shapepointer(file, -1), testing::ExitedWithCode(3),
                literal("requested: -1, available: -2147483649\n"));
    // The calls below read the same image and need its real count.
    reinterpret_cast<SHAPEFILEHDR*>(file)->count = count;
    char name[4];
    EXPECT_EXIT(shapename(file, 1, name), testing::ExitedWithCode(3),
                literal("shapename - INVALID SHAPE NUMBER\n requested: 1, available: 0\n"));
    EXPECT_EXIT(locateshape(file, "TWO "), testing::ExitedWithCode(3),
                literal("locateshape - 'TWO ' SHAPE NOT FOUND IN 'pics.fsh'\n"));
    // With abortonerror at 0 the same miss returns null instead of ending the program. It goes
    // back to 1 because the exit checks that follow depend on the stop.
    abortonerror = 0;
    EXPECT_EQ(locateshape(file, "TWO "), nullptr);
    abortonerror = 1;
    memcpy(file, "FNTA", 4);
    EXPECT_EXIT(shapecount(file), testing::ExitedWithCode(3),
                literal("shapecount - UNRECOGNIZED SHAPE SIGNATURE AT 0x") + ".*" +
                    literal(".\nFOUND FNTA. SIGNATURE SHOULD BE SHPx\n"));
    EXPECT_EXIT(shapepointer(file, 0), testing::ExitedWithCode(3), "shapepointer - UNRECOGNIZED SHAPE SIGNATURE");
}

TEST_F(ShapeFileTest, OffsetsAndCountsBeyondTheLoadedImageFindNothing)
{
    std::vector<uint8_t> bytes = makebank({pic("GOOD", 1), pic("BADO", 2), pic("ROWS", 3, 4, 4)});
    // Entry 1 points past the end; entry 2's rows run past it.
    uint32_t far = (uint32_t)bytes.size() + 100;
    // The directory starts after a 16-byte file header and has 8 bytes per entry, name then
    // offset, so 16 + 8 + 4 = 28 is the offset field of entry 1.
    memcpy(&bytes[16 + 8 + 4], &far, 4);
    // Losing a single byte is enough to leave the 4 by 4 pixels of ROWS incomplete.
    bytes.resize(bytes.size() - 1);
    // A count far larger than the directory that fits.
    uint32_t count = 0x10000000;
    memcpy(&bytes[8], &count, 4);
    uint8_t* file = loadblock(bytes);
    EXPECT_NE(shapepointer(file, 0), nullptr);
    EXPECT_EQ(shapepointer(file, 1), nullptr);
    EXPECT_EQ(shapepointer(file, 2), nullptr);
    EXPECT_EQ(findshape(file, "BADO"), nullptr);
    EXPECT_EQ(findshape(file, "ROWS"), nullptr);
    EXPECT_NE(findshape(file, "GOOD"), nullptr);
    // The name is in the directory, so locateshape reports the shape as damaged rather than as not
    // found, while findshape gives null for both.
    EXPECT_EXIT(locateshape(file, "ROWS"), testing::ExitedWithCode(3),
                literal("locateshape - 'ROWS' SHAPE DAMAGED IN 'test.fsh'\n"));
    // Memory outside every image holds no shapes.
    static uint8_t loose[64] = {'S', 'H', 'P', 'I'};
    EXPECT_EQ(findshape(loose, "GOOD"), nullptr);
    // Once registered, the array is read as an image, and the zeros after its signature give a
    // count of 0. It is static, so it has to be taken off the list again before later tests.
    shapeimageadd(loose, sizeof loose);
    EXPECT_EQ(shapecount(loose), 0);
    shapeimageremove(loose);
}

TEST_F(ShapeFileTest, RowBytesByType)
{
    // Odd widths show the rounding. At four bits a pixel, 17 pixels need 8.5 bytes: type 0x7A
    // rounds up to 9, type 0x40 to an even 10. In the same way 0x41 turns 17 into 18 and 0x43
    // turns 51 into 52.
    struct Case { uint8_t type; uint16_t width; int32_t rowbytes; } cases[] = {
        {0x7A, 3, 2}, {0x40, 3, 2}, {0x7A, 17, 9}, {0x40, 17, 10}, {0x79, 17, 3}, {0x7B, 17, 17},
        {0x41, 17, 18}, {0x7E, 17, 34}, {0x42, 17, 34}, {0x78, 17, 34}, {0x6D, 17, 34}, {0x7F, 17, 51},
        {0x43, 17, 52}, {0x7D, 17, 68},
    };
    for (const Case& c : cases) {
        SHAPEHDR h{};
        h.type = c.type;
        h.width = c.width;
        EXPECT_EQ(shaperowbytes(&h), c.rowbytes) << std::hex << (int)c.type;
    }
    SHAPEHDR packed{};
    // 0xFB differs from the one-byte type 0x7B only in its top bit, and must be refused rather
    // than sized like it.
    packed.type = 0xFB;
    EXPECT_EXIT(shaperowbytes(&packed), testing::ExitedWithCode(3),
                literal("shaperowbytes - PACKED SHAPES NOT SUPPORTED. PACKTYPE fb\n"));
}

TEST_F(ShapeFileTest, ColourTableChain)
{
    Shape s = pic("PAL ", 0);
    Block other;
    other.type = 0x6F;   // a non-palette block first
    other.data.assign(8, 0);
    Block pal;
    pal.type = 0x2A;
    pal.width = 2;
    pal.data.assign(8, 0x11);
    s.attached = {other, pal};
    uint8_t* file = loadblock(makebank({s, pic("NONE", 0)}));
    SHAPEHDR* shape = findshape(file, "PAL ");
    SHAPEHDR* clut = getshapeclut(shape);
    ASSERT_NE(clut, nullptr);
    EXPECT_EQ(clut->type, 0x2A);
    EXPECT_EQ(clut->width, 2);
    EXPECT_EQ(getshapeclut(findshape(file, "NONE")), nullptr);
    EXPECT_EQ(getshapeclut(nullptr), nullptr);
    // A link back onto itself loops: bounded, no palette.
    uint8_t* o = reinterpret_cast<uint8_t*>(shape) + 16 + 4;   // the 'other' block
    uint32_t self = 0x6F;
    // A block's first word holds its type in the low byte and the link to the next block in the
    // upper 24 bits, so writing the bare type also clears the link.
    memcpy(o, &self, 4);
    o[1] = 0;   // link 0: the chain ends
    EXPECT_EQ(getshapeclut(shape), nullptr);
    // Links are signed and count from the block that holds them. This block lies 16 + 4 = 20 bytes
    // after the shape, so -20 leads back to the shape, whose own link leads here again.
    int32_t back = -(int32_t)(16 + 4);
    uint32_t word = 0x6F | (uint32_t)back << 8;
    memcpy(o, &word, 4);
    EXPECT_EQ(getshapeclut(shape), nullptr);
    // A link past the image's end.
    uint32_t away = 0x7B | 0x100000u << 8;
    memcpy(shape, &away, 4);
    EXPECT_EQ(getshapeclut(shape), nullptr);
    SHAPEHDR bad{};
    bad.type = 0x6E;
    EXPECT_EXIT(getshapeclut(&bad), testing::ExitedWithCode(3), literal("getshapeclut - INVALID SHAPE TYPE ($6e)\n"));
}

TEST_F(ShapeFileTest, PositionWordKeepsItsOtherBits)
{
    SHAPEHDR h{};
    h.position = 0xA000B000;
    shapesetposition(&h, -3, 2049);
    // Each coordinate has 12 bits, x from bit 0 and y from bit 16: -3 is stored as 0xFFD and 2049
    // as 0x801. The A and B above them stay.
    EXPECT_EQ(h.position, 0xA000B000u | 0xFFDu | 0x801u << 16);
    int32_t x, y;
    shapegetposition(&h, &x, &y);
    EXPECT_EQ(x, -3);
    // 0x801 has its sign bit, bit 11, set and reads back as 2049 - 4096 = -2047; only values from
    // -2048 to 2047 return unchanged.
    EXPECT_EQ(y, -2047);
}

TEST_F(ShapeFileTest, ShapeWindowDrawsIntoTheShapesPixels)
{
    uint8_t* file = loadblock(makebank({pic("CANV", 0, 4, 3)}));
    SHAPEHDR* s = findshape(file, "CANV");
    WIND* w = shapewindow(s, 0);
    ASSERT_NE(w, nullptr);
    // The window's block holds the WIND record alone; its pixels are the shape's own.
    EXPECT_EQ(memblocksize(w), sizeof(WIND));
    setwindow(w);
    // In a shape 4 pixels wide, two pixels from column 1 of row 1 are bytes 1 * 4 + 1 = 5 and 6.
    fillrect(1, 1, 2, 1, 9);
    const uint8_t* px = reinterpret_cast<uint8_t*>(s) + 16;
    EXPECT_EQ(std::vector<uint8_t>(px, px + 12), (std::vector<uint8_t>{0, 0, 0, 0, 0, 9, 9, 0, 0, 0, 0, 0}));
}

} // namespace
