/*
 * Checks the shape drawing code pixel by pixel: clipped, converting, scaled and textured draws,
 * grabbing an area back into a shape, and the stops on bad types. A test makes a window current,
 * fills it with a background value, draws a shape built in memory and reads the pixels back. The
 * current window is shared state, so its clip rectangle and contents last from one draw to the
 * next. Reads outside the clip rectangle give 0, so a test that narrows it must widen it again
 * before checking that the outside is untouched.
 */
#include <gtest/gtest.h>

#include "cmn/memstd.h"
#include "shapebank.h"
#include "win/drawshp.h"
#include "win/readpix.h"
#include "win/vidwin.h"
#include "winfixture.h"

using namespace shapetest;

namespace {

using DrawTest = WinFixture;

// A shape block in memory, pixels given byte by byte.
SHAPEHDR* shape(uint8_t type, uint16_t w, uint16_t h, const std::vector<uint8_t>& pixels)
{
    // Pixels wider than a byte are given low byte first, so 0x08, 0x21 is the 16-bit value 0x2108.
    return shapeof(loadblock(makeshape(type, w, h, pixels), "shape"));
}

// An 8-bit shape whose pixel (x, y) is 10 y + x.
SHAPEHDR* numbered(uint16_t w, uint16_t h)
{
    // A value tells where it came from: 21 is row 2, column 1. This holds up to ten columns.
    std::vector<uint8_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.push_back((uint8_t)(10 * y + x));
    return shape(0x7B, w, h, px);
}

std::vector<uint32_t> row(int y, int x0, int x1)
{
    std::vector<uint32_t> v;
    for (int x = x0; x < x1; ++x)
        v.push_back(readpixel(x, y));
    return v;
}

// The background: no shape drawn over it here holds this value, so finding it means the pixel was
// not touched.
constexpr uint32_t E = 0xEE;

TEST_F(DrawTest, ClippedAtTheTopLeftTheVisiblePartLandsAtTheClipCorner)
{
    current(6, 6, 8);
    fillwindow(E);
    CURWIND.minx = CURWIND.miny = 1;
    // Column 0 and rows 0 and 1 fall outside the clip, so window pixel (1, 1) gets shape pixel (1,
    // 2), which is 21.
    drawshape(numbered(4, 4), 0, -1);
    CURWIND.minx = CURWIND.miny = 0;
    EXPECT_EQ(row(0, 0, 6), (std::vector<uint32_t>{E, E, E, E, E, E}));
    EXPECT_EQ(row(1, 0, 6), (std::vector<uint32_t>{E, 21, 22, 23, E, E}));
    EXPECT_EQ(row(2, 0, 6), (std::vector<uint32_t>{E, 31, 32, 33, E, E}));
    EXPECT_EQ(row(3, 0, 6), (std::vector<uint32_t>{E, E, E, E, E, E}));
    // Right and bottom edges.
    drawshape(numbered(4, 4), 4, 4);
    EXPECT_EQ(row(5, 3, 6), (std::vector<uint32_t>{E, 10, 11}));
    SHAPEHDR* s = numbered(2, 2);
    s->hotx = 1;
    s->hoty = 1;
    // The hot spot (1, 1) lands on the given point, which puts the shape's corner at (0, 0).
    drawshapehot(s, 1, 1);
    EXPECT_EQ(row(0, 0, 2), (std::vector<uint32_t>{0, 1}));
}

TEST_F(DrawTest, GrabThenRedrawRestoresTheArea)
{
    current(8, 5, 16);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x)
            fillrect(x, y, 1, 1, 100 * y + x);
    std::vector<uint32_t> before;
    for (int y = 0; y < 5; ++y)
        for (uint32_t v : row(y, 0, 8))
            before.push_back(v);
    SHAPEHDR* save = shape(0x78, 3, 2, std::vector<uint8_t>(12));
    // Only columns 6 and 7 of row 4 lie inside the window, yet the shape remembers the position
    // asked for, not the clipped one.
    grabshapeat(save, 6, 4);   // partly outside: clipped like a draw
    int32_t x, y;
    shapegetposition(save, &x, &y);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 4);
    // The pixels start 16 bytes into the shape.
    EXPECT_EQ(pixld16(reinterpret_cast<uint8_t*>(save) + 16), 406u);
    fillwindow(0);
    redrawshape(save);
    EXPECT_EQ(row(4, 5, 8), (std::vector<uint32_t>{0, 406, 407}));
    fillwindow(0);
    grabshapeat(save, 1, 1);
    fillrect(0, 0, 8, 5, 0);
    // Uses the position kept from the last grab, (1, 1), and overwrites the pixels saved there.
    regrabshape(save);   // grabs the zeros
    for (int y2 = 0; y2 < 5; ++y2)
        for (int x2 = 0; x2 < 8; ++x2)
            fillrect(x2, y2, 1, 1, before[(size_t)y2 * 8 + x2]);
    // Grabbing and redrawing at the same place must change nothing, so the whole window is
    // compared with the copy taken at the start.
    grabshapeat(save, 2, 3);
    redrawshape(save);
    std::vector<uint32_t> after;
    for (int y2 = 0; y2 < 5; ++y2)
        for (uint32_t v : row(y2, 0, 8))
            after.push_back(v);
    EXPECT_EQ(after, before);
    // A shape of another type is not grabbed into.
    SHAPEHDR* other = shape(0x7B, 2, 2, {1, 2, 3, 4});
    grabshapeat(other, 0, 0);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(other)[16], 1);
}

TEST_F(DrawTest, ConvertingDrawsLeaveNoBlockBehind)
{
    current(4, 1, 8);
    fillwindow(E);
    // 5-5-5 needs two steps to 8 bits: a whole-shape conversion.
    SHAPEHDR* s = shape(0x7E, 2, 1, {0x08, 0x21, 0xFF, 0x7F});
    int before = blocks();
    drawshape(s, 1, 0);
    EXPECT_EQ(blocks(), before);
    EXPECT_EQ(row(0, 0, 4), (std::vector<uint32_t>{E, 64, 248, E}));
    // 8 bits with a palette into 16 bits: one step, straight into the window.
    Shape p;
    p.name = "PICT";
    p.picture = {0x7B, 2, 1, 0, 0, {0, 1}};
    // Two palette entries of four bytes, blue first and alpha last: opaque red, then black with
    // alpha 0.
    p.attached.push_back({0x2A, 2, 0, 0, 0, {0, 0, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}});
    SHAPEHDR* pal = findshape(loadblock(makebank({p})), "PICT");
    current(2, 1, 16);
    // Counted again because loading the bank has added a block of its own.
    before = blocks();
    drawshape(pal, 0, 0);
    EXPECT_EQ(blocks(), before);
    EXPECT_EQ(row(0, 0, 2), (std::vector<uint32_t>{0xF800, 0}));   // transparent black stays 0
}

TEST_F(DrawTest, FourBitShapeOfOddWidthLeavesItsLastColumn)
{
    current(4, 1, 4);
    fillwindow(0xE);
    // The low half of a byte is the left pixel, so 0x21 draws 1, 2. Pixels go in pairs, and the
    // third, 3, is left out.
    drawshape(shape(0x7A, 3, 1, {0x21, 0x03}), 0, 0);
    EXPECT_EQ(row(0, 0, 4), (std::vector<uint32_t>{1, 2, 0xE, 0xE}));
}

TEST_F(DrawTest, ScaledDrawsMirrorStretchAndClip)
{
    current(10, 3, 8);
    SHAPEHDR* s = shape(0x7B, 4, 1, {1, 2, 3, 4});
    // A negative width mirrors but still starts at x. For width 2 the sample points are 1 and 3 of
    // the four source pixels, giving 2 and 4.
    struct Case { int x, w; std::vector<uint32_t> row; } cases[] = {
        {0, -4, {4, 3, 2, 1, E, E, E, E, E, E}},
        {0, 8, {1, 1, 2, 2, 3, 3, 4, 4, E, E}},
        {-2, 8, {2, 2, 3, 3, 4, 4, E, E, E, E}},
        {8, 4, {E, E, E, E, E, E, E, E, 1, 2}},
        {1, 2, {E, 2, 4, E, E, E, E, E, E, E}},   // centres of the source pairs
        {0, 0, {E, E, E, E, E, E, E, E, E, E}},
        {10, 4, {E, E, E, E, E, E, E, E, E, E}},
    };
    for (const Case& c : cases) {
        fillwindow(E);
        scaleshape(s, c.x, 1, c.w, 1);
        EXPECT_EQ(row(1, 0, 10), c.row) << c.x << " " << c.w;
    }
    // Upside down, two rows from one.
    SHAPEHDR* col = shape(0x7B, 1, 2, {7, 8});
    fillwindow(E);
    // Three rows from two sample rows 0, 1, 1, which is 7, 8, 8; the negative height turns that
    // round.
    scaleshape(col, 0, 0, 1, -3);
    EXPECT_EQ((std::vector<uint32_t>{readpixel(0, 0), readpixel(0, 1), readpixel(0, 2)}),
              (std::vector<uint32_t>{8, 8, 7}));
    // Zero sizes convert nothing: a 1-bit shape would stop the program.
    SHAPEHDR* bits = shape(0x79, 8, 1, {0xFF});
    // Must return before any conversion takes place.
    scaleshape(bits, 0, 0, 0, 5);
    scaleshape(bits, 0, 0, 5, 0);
    // Extreme factors read inside the shape.
    scaleshape(s, 0, 0, -2000000000, 3);
    scaleshape(s, -1000000000, 0, 2000000000, 2);
}

TEST_F(DrawTest, ScaledHotSpotAndPaletteSpan)
{
    current(20, 20, 16);
    fillwindow(0);
    SHAPEHDR* s = numbered(4, 4);
    s->hotx = 2;
    s->hoty = 2;
    // The hot spot is scaled with the shape: 10 - 2 * 2 = 6. Pixel (13, 13) then comes from source
    // (3, 3), value 33 or 0x21.
    scaleshapeat(s, 10, 10, 8, 8);
    // Corner at (6, 6); no palette: the library's grey ramp as 5-6-5.
    EXPECT_EQ(readpixel(5, 6), 0u);
    EXPECT_EQ(readpixel(6, 6), 1u);        // grey 0: opaque black keeps 1
    EXPECT_EQ(readpixel(8, 6), argbto565(0xFF010101, 1));
    EXPECT_EQ(readpixel(13, 13), argbto565(0xFF212121, 1));
    EXPECT_EQ(readpixel(14, 14), 0u);
    current(4, 1, 15);
    scaleshape(numbered(1, 1), 0, 0, 4, 1);
    EXPECT_EQ(readpixel(3, 0), r565to555(1));
}

TEST_F(DrawTest, TexturedTriangle)
{
    current(8, 8, 8);
    fillwindow(E);
    std::vector<uint8_t> tex;
    for (int i = 0; i < 64; ++i)
        tex.push_back((uint8_t)i);
    SHAPEHDR* t = shape(0x7B, 8, 8, tex);
    // Three points on one row: nothing.
    const int32_t flat[6] = {0, 2, 5, 2, 7, 2};
    texturetrii(t, flat, flat);
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(row(y, 0, 8), std::vector<uint32_t>(8, E));
    // The texture mapped onto itself.
    const int32_t pts[6] = {0, 0, 7, 0, 0, 7};
    texturetrii(t, pts, pts);
    int drawn = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            uint32_t v = readpixel(x, y);
            if (v != E) {
                ++drawn;
                EXPECT_EQ(v, (uint32_t)(8 * y + x)) << x << "," << y;
            }
        }
    // A loose lower bound, as the triangle covers about 24 pixels and the exact edge rule is left
    // open.
    EXPECT_GE(drawn, 20);
    EXPECT_EQ(readpixel(0, 0), 0u);
    EXPECT_EQ(readpixel(7, 7), E);
    // Partly outside the clip rectangle: only inside pixels, still mapped.
    fillwindow(E);
    CURWIND.minx = 2;
    CURWIND.maxy = 5;
    const int32_t big[6] = {-4, -4, 12, -4, -4, 12};
    texturetrii(t, pts, big);
    for (int y = 0; y < 5; ++y)
        EXPECT_EQ(readpixel(1, y), 0u);   // outside the clip rectangle reads 0
    // Opened again so that the loop below sees the real pixels outside the clip, not the 0 that
    // reads there return.
    CURWIND.minx = 0;
    CURWIND.maxy = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if (x < 2 || y >= 5) {
                EXPECT_EQ(readpixel(x, y), E) << x << "," << y;
            }
    EXPECT_NE(readpixel(2, 0), E);
}

TEST_F(DrawTest, WidestWindowRowsFitTheDrawersTables)
{
    // 16384 pixels: the convert-then-copy buffer and the column table.
    freerowspace();
    // The row buffer is sized when initrow runs, so it is freed first and set up again with the
    // larger size.
    rowspacesize = 20000;
    initrow();
    WIND* w = current(16384, 2, 16);
    fillwindow(0);
    std::vector<uint8_t> argb(16384 * 4, 0xFF);
    SHAPEHDR* s = shape(0x7D, 16384, 1, argb);
    ROWFN copy16 = [](const void* src, void* dst, int32_t n) { memcpy(dst, src, (size_t)n * 2); };
    const BLITTABLE keeping = {{nullptr, nullptr, copy16, copy16, nullptr, nullptr}, nullptr, 0, 0, 0};
    movdfl(s, 0, 0, &keeping);
    EXPECT_EQ(readpixel(16383, 0), 0xFFFFu);
    scaleshape(numbered(2, 1), 0, 1, 16384, 1);
    EXPECT_EQ(readpixel(16383, 1), argbto565(0xFF010101, 1));
    // The column halfway is the last one from source pixel 0, and opaque black is stored as 1.
    EXPECT_EQ(readpixel(8191, 1), 1u);
    (void)w;
}

TEST_F(DrawTest, BlitterFaults)
{
    current(4, 4, 8);
    SHAPEHDR bad{};
    bad.type = 0x6E;
    // Runs in a child process, so the exit with code 3 does not end the test program.
    EXPECT_EXIT(drawshape(&bad, 0, 0), testing::ExitedWithCode(3), literal("movdfl - INVALID SHAPE TYPE ($6e)\n"));
    memset(&CURWIND, 0, sizeof CURWIND);
    EXPECT_EXIT(drawshape(numbered(1, 1), 0, 0), testing::ExitedWithCode(3),
                literal("movdfl - INVALID TARGET (WINDOW) TYPE 0\n"));
}

int breaths;
// The number of the relock call from which the hook starts to fail.
int letgo;

TEST_F(DrawTest, SurfaceBlitsBreatheEvery40000Pixels)
{
    std::vector<uint8_t> mem(300 * 300, 0);
    breaths = 0;
    letgo = 1000;
    hooks.relocksurface = [] { return ++breaths < letgo ? 1 : 0; };
    WIND* v = makevideowindow(300, 300, 300, 8, 0, mem.data(), (void*)&mem);
    ASSERT_EQ(setwindow(v), 1);
    SHAPEHDR* s = shape(0x7B, 300, 300, std::vector<uint8_t>(300 * 300, 5));
    drawshape(s, 0, 0);
    // The blit pauses after whole rows: 134 rows of 300 are 40200 pixels, the first count past
    // 40000, so 90000 pixels give two pauses.
    EXPECT_EQ(breaths, 90000 / 40200);
    EXPECT_EQ(mem[299 * 300 + 299], 5);
    // A relock that fails ends the blit.
    std::fill(mem.begin(), mem.end(), 0);
    breaths = 0;
    letgo = 1;
    drawshape(s, 0, 0);
    // The first relock fails after rows 0 to 133, so row 134 is never written.
    EXPECT_EQ(mem[133 * 300], 5);
    EXPECT_EQ(mem[134 * 300], 0);
    unsetwindow();
    freevideowindow(v);
}

} // namespace
