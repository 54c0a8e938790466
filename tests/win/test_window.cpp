/*
 * Checks windows and the tables behind them, from creation through selection and drawing to
 * removal. Creating a window takes a row table and a column table from one shared row space, where
 * equal tables are counted rather than stored twice, and removal gives them back. Selecting a
 * window fills the global CURWIND, which the fill and read calls then draw through and clip
 * against. Failures are tested in two ways: as a quiet null or 0 result, and as a stop with exit
 * code 3 and an exact text. The tests also set globals such as abortonerror, testdepth and the
 * display hooks, which change how later calls in the same test behave.
 */
#include <gtest/gtest.h>

#include "cmn/createw.h"
#include "cmn/row.h"
#include "cmn/shape.h"
#include "cmn/validwin.h"
#include "win/readpix.h"
#include "win/vidwin.h"
#include "win/window.h"
#include "winfixture.h"

using namespace shapetest;

namespace {

// Lists the row space in order as pairs of run length and use count, a count of 0 meaning a free
// run. The count returned may exceed the 64 entries given, so the copy stops at whichever is
// smaller.
std::vector<std::pair<int32_t, int32_t>> runs()
{
    int32_t len[64], use[64];
    int n = rowspaceruns(len, use, 64);
    std::vector<std::pair<int32_t, int32_t>> v;
    for (int i = 0; i < n && i < 64; ++i)
        v.push_back({len[i], use[i]});
    return v;
}

using WindowTest = WinFixture;

TEST_F(WindowTest, TwoSameWindowsShareTablesThatMergeWhenFreed)
{
    WIND* a = createwindow(320, 200, 8, 0);
    WIND* b = createwindow(320, 200, 8, 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->rowtable, b->rowtable);
    EXPECT_EQ(a->coltable, b->coltable);
    // Each run costs its length plus 2 values of bookkeeping: 200 + 2 + 320 + 2 = 524, with a
    // further 2 gone for the free run that follows. Both windows use the same two runs, hence the
    // use counts of 2.
    EXPECT_EQ(runs(), (std::vector<std::pair<int32_t, int32_t>>{{200, 2}, {320, 2}, {14336 - 2 - 524, 0}}));
    // Row offsets count from base, and the pixels start 16 bytes after it, so row 199 lies at 16 +
    // 199 * 320.
    EXPECT_EQ(a->rowtable[0], 16u);
    EXPECT_EQ(a->rowtable[199], 16u + 199 * 320);
    removewindow(a);
    EXPECT_EQ(runs(), (std::vector<std::pair<int32_t, int32_t>>{{200, 1}, {320, 1}, {14336 - 2 - 524, 0}}));
    removewindow(b);
    // With the last user gone, the free neighbours join into one run and the bookkeeping between
    // them becomes free space again: 14336 - 2 values.
    EXPECT_EQ(runs(), (std::vector<std::pair<int32_t, int32_t>>{{14336 - 2, 0}}));
}

TEST_F(WindowTest, ColumnTablesOfDifferentDepthsAreNotShared)
{
    // Both tables begin 0, 0: the whole run must agree before it is shared.
    WIND* one = createwindow(16, 1, 1, 0);
    WIND* four = createwindow(16, 1, 4, 0);
    ASSERT_TRUE(one && four);
    EXPECT_NE(one->coltable, four->coltable);
    // At 4 bits two pixels share a byte, so column 3 is in byte 1; at 1 bit eight do, so byte 1
    // holds column 9.
    EXPECT_EQ(four->coltable[3], 1u);
    EXPECT_EQ(one->coltable[9], 1u);
}

TEST_F(WindowTest, FreeRunJustLongEnoughIsTakenWhole)
{
    static uint32_t mem[40];
    setrowspace(mem, 40);
    // 38 free values: 31 leaves 7 (< 8) behind, so the run is taken whole.
    uint32_t* v = allocrowrun(0, 1, 0, 31);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(runs(), (std::vector<std::pair<int32_t, int32_t>>{{38, 1}}));
    freerows(v);
    uint32_t* w = allocrowrun(0, 1, 0, 30);
    ASSERT_NE(w, nullptr);
    // Taking 30 of the 38 leaves 8, just enough to split: 2 go to the new run's bookkeeping and 6
    // stay free. The request for 7 below therefore fails.
    EXPECT_EQ(runs(), (std::vector<std::pair<int32_t, int32_t>>{{30, 1}, {6, 0}}));
    EXPECT_EQ(allocrowrun(5, 1, 0, 7), nullptr);
    freerowspace();
}

TEST_F(WindowTest, RowBytesByDepth)
{
    // Row bytes are the width times the bits per pixel, rounded up to whole bytes: 3 pixels at 4
    // bits are 12 bits, so 2 bytes. Depth 15 takes 2 bytes a pixel, as 16 does, so 17 pixels need
    // 34.
    struct Case { int w, depth; uint32_t rowbytes; } cases[] = {
        {1, 4, 1}, {3, 4, 2}, {1, 24, 3}, {17, 1, 3}, {17, 15, 34}, {17, 32, 68}, {5, 16, 10},
    };
    for (const Case& c : cases) {
        WIND* w = createwindow(c.w, 2, c.depth, 0);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->rowbytes, c.rowbytes) << c.w << "x" << c.depth;
        EXPECT_EQ(w->rowtable[1], 16 + c.rowbytes);
        // Header and pixels are one memory block: base points just past the WIND, and its first
        // byte holds the shape type for the depth.
        EXPECT_EQ(w->base, reinterpret_cast<uint8_t*>(w + 1));
        EXPECT_EQ(w->base[0], shapetypeofdepth(c.depth));
        removewindow(w);
    }
}

TEST_F(WindowTest, DepthZeroTakesTheDisplayDepth)
{
    testdepth = 16;
    WIND* w = createwindow(4, 4, 0, 0);
    EXPECT_EQ(w->bpp, 16);
    // The block keeps the depth as requested, 0, while bpp holds the one really used. With a
    // display depth of 0 as well, the window falls back to 8.
    EXPECT_STREQ(memblockname(w), "4x4x0");
    testdepth = 0;
    WIND* e = createwindow(4, 4, 0, 0);
    EXPECT_EQ(e->bpp, 8);
}

struct CreateFault {
    int w, h, depth;
    std::string message;
};

TEST_F(WindowTest, CreationFaultsStopWithTheirTextsOrFailQuietly)
{
    // The last case is within the size limits, so it gets as far as the allocation. Its text ends
    // before the amount available, which differs by machine; the match only needs to find this
    // part in the output.
    const CreateFault faults[] = {
        {16385, 10, 8, "createwindow - INVALID WINDOW DIMENSIONS\nrequested: 16385x10x8 maximum: 16384x8192\n"},
        {10, 8193, 8, "createwindow - INVALID WINDOW DIMENSIONS\nrequested: 10x8193x8 maximum: 16384x8192\n"},
        {-1, 10, 8, "createwindow - INVALID WINDOW DIMENSIONS\nrequested: -1x10x8 maximum: 16384x8192\n"},
        {10, 10, 7, "createwindow - INVALID DEPTH\nrequested: 10x10x7 BPP MUST BE 1,4,8,15,16,24,OR 32\n"},
        {16384, 8192, 32,
         "createwindowadr - OUT OF MEMORY\nrequested: 16384x8192x32 bytes: " +
             std::to_string(sizeof(WIND) + 16 + 16384 * 8192 * 4) + " available: "},
    };
    int before = blocks();
    for (const CreateFault& f : faults) {
        EXPECT_EQ(trycreatewindow(f.w, f.h, f.depth, 0), nullptr);
        // A failed creation must not leave a memory block behind. The stop tested next happens in
        // a child process, so it cannot disturb the count here.
        EXPECT_EQ(blocks(), before);
        EXPECT_EXIT(createwindow(f.w, f.h, f.depth, 0), testing::ExitedWithCode(3),
                    literal(f.message));
    }
    // With abortonerror at 0 the same fault makes createwindow return null instead of stopping.
    abortonerror = 0;
    EXPECT_EQ(createwindow(10, 10, 7, 0), nullptr);
}

TEST_F(WindowTest, NoRowSpaceOrTooLittleStopsWithTheirTexts)
{
    freerowspace();
    int before = blocks();
    EXPECT_EQ(trycreatewindow(8, 8, 8, 0), nullptr);
    EXPECT_EQ(blocks(), before);
    EXPECT_EXIT(createwindow(8, 8, 8, 0), testing::ExitedWithCode(3),
                literal("createwindow - ROW TABLE MANAGER NOT INITIALIZED\ncall initrow or initgraphics "
                                   "first.  requested: 8x8x8.\n"));
    rowspacesize = 203;
    EXPECT_EXIT(initrow(), testing::ExitedWithCode(3),
                literal("initrow - INSUFFICIENT ROW TABLE SPACE (203)\nMUST BE AT LEAST 204.\n"));
    rowspacesize = 204;
    initrow();
    // 202 values: the 200-row table fits, the 320-column one does not.
    EXPECT_EQ(trycreatewindow(320, 200, 8, 0), nullptr);
    // The row table was already taken when the column table failed, so it has to be given back:
    // the space is one free run again.
    EXPECT_EQ(runs(), (std::vector<std::pair<int32_t, int32_t>>{{202, 0}}));
    // The one extra block is the row space that initrow allocated after the count was taken.
    EXPECT_EQ(blocks(), before + 1);
    EXPECT_EXIT(createwindow(320, 200, 8, 0), testing::ExitedWithCode(3),
                literal("createwindowblock - OUT OF ROW SPACE\nrequested: 320x200\n"));
}

TEST_F(WindowTest, FreeingAStrayPointerStops)
{
    WIND* w = createwindow(8, 8, 8, 0);
    // Only the start of a run can be freed; one value further in is not the start of any run.
    EXPECT_EXIT(freerows(w->rowtable + 1), testing::ExitedWithCode(3),
                literal("removewindow - ROW SPACE CORRUPTED\n"));
}

TEST_F(WindowTest, CheckWindowReportsEachBadField)
{
    WIND* empty = createwindow(0, 0, 8, 0);
    ASSERT_NE(empty, nullptr);
    abortonerror = 0;
    EXPECT_EQ(checkwindow(empty), 0);
    WIND* good = createwindow(3, 3, 8, 0);
    EXPECT_EQ(checkwindow(good), 1);
    abortonerror = 1;
    EXPECT_EXIT(checkwindow(empty), testing::ExitedWithCode(3),
                literal("checkwindow - BAD WINDOW FIELD 'width'.\nVALUE IS 0.  SHOULD BE 1..16384.  0x0x8 @ "));
    // A copy of the header that shares pixels and tables with the good window, so only the changed
    // id can make the check fail.
    WIND bad = *good;
    bad.id = WIND_REMOVED;
    EXPECT_EXIT(checkwindow(&bad), testing::ExitedWithCode(3),
                literal("checkwindow - BAD WINDOW FIELD 'id'.\nVALUE IS 57494e6b.  SHOULD BE 57494e44.  3x3x8 @ "));
    // Invalid: nothing changes.
    WIND* cur = current(5, 5, 8);
    abortonerror = 0;
    EXPECT_EQ(setwindow(&bad), 0);
    EXPECT_EQ(CURWIND.base, cur->base);
}

TEST_F(WindowTest, RemovingTheCurrentWindowMakesTheFallbackCurrent)
{
    WIND* w = current(64, 64, 8);
    removewindow(w);
    EXPECT_EQ(CURWIND.width, 8);
    EXPECT_EQ(CURWIND.height, 8);
    // The removed window's pixels are gone, so CURWIND must not go on pointing at them.
    EXPECT_EQ(CURWIND.base, getfallbackwindow()->base);
    fillrect(0, 0, 64, 64, 7);   // lands in the 8 x 8 window only
    EXPECT_EQ(readpixel(7, 7), 7u);
    // Removing the fallback while current leaves no window at all.
    removefallbackwindow();
    EXPECT_EQ(CURWIND.id, 0u);
    // With no window selected the fill has to do nothing; reaching the end of the test is the
    // check.
    fillrect(0, 0, 64, 64, 7);
}

TEST_F(WindowTest, FillRectClipsAndReplicatesByDepth)
{
    struct Case { int depth; uint32_t colour; uint32_t expect; } cases[] = {
        {4, 0x1B, 0xB}, {8, 0x1234, 0x34}, {15, 0x12345, 0x2345}, {16, 0xABCD, 0xABCD}, {24, 0x123456, 0x123456},
        {32, 0x89ABCDEF, 0x89ABCDEF},
    };
    for (const Case& c : cases) {
        WIND* w = current(10, 6, c.depth);
        fillwindow(0);
        // The lower bounds are inclusive and the upper ones exclusive: columns 2 to 7 and rows 1
        // to 4 can be drawn.
        CURWIND.minx = 2;
        CURWIND.miny = 1;
        CURWIND.maxx = 8;
        CURWIND.maxy = 5;
        fillrect(-5, -5, 100, 100, c.colour);
        EXPECT_EQ(readpixel(2, 1), c.expect) << c.depth;
        EXPECT_EQ(readpixel(7, 4), c.expect) << c.depth;
        // Edges of the clip rectangle read 0 and were not written.
        EXPECT_EQ(readpixel(8, 4), 0u);
        EXPECT_EQ(readpixel(7, 5), 0u);
        // Reads outside the clip rectangle give 0 whatever is stored there, so it is opened to the
        // full window before checking that the pixels around it were left alone.
        CURWIND.minx = CURWIND.miny = 0;
        CURWIND.maxx = 10;
        CURWIND.maxy = 6;
        EXPECT_EQ(readpixel(1, 1), 0u) << c.depth;
        EXPECT_EQ(readpixel(9, 1), 0u) << c.depth;
        fillwindow(c.colour);
        EXPECT_EQ(readpixel(9, 5), c.expect) << c.depth;
        unsetwindow();
        removewindow(w);
    }
}

TEST_F(WindowTest, ColoursAtEachDepth)
{
    WIND* w15 = current(2, 2, 15);
    EXPECT_EQ(rgbcolour(0), 0u);
    EXPECT_EQ(rgbcolour(0xFF000000), 0x8000u);
    // Each channel keeps its top 5 bits: FF gives 31, 80 gives 16, 40 gives 8. Bit 15 is set here
    // though the top byte is 0; of these three inputs only a full 0 leaves it clear.
    EXPECT_EQ(rgbcolour(0x00FF8040), 0x8000u | 31 << 10 | 16 << 5 | 8);
    current(2, 2, 16);
    // Green has 6 bits at this depth, so 80 gives 32 rather than 16.
    EXPECT_EQ(rgbcolour(0x00FF8040), 31u << 11 | 32 << 5 | 8);
    current(2, 2, 32);
    EXPECT_EQ(rgbcolour(0x12345678), 0x12345678u);
    current(2, 2, 8);
    EXPECT_EQ(rgbcolour(0x00101010), 0x10u);
    EXPECT_EQ(argbtoabgr(0x11223344), 0x11443322u);
    (void)w15;
}

TEST_F(WindowTest, NearestColourSkipsTheLastTwoAndPrefersTheLowerIndex)
{
    // Exact matches sit in the two skipped entries, so an answer of 0 below shows that they were
    // not considered.
    testpalette[254] = 0xFFFF0000;
    testpalette[255] = 0xFFFF0000;
    // No entry of 0..253 is within 99999 of pure red: entry 0.
    for (int i = 0; i < 254; ++i)
        testpalette[i] = 0xFF0000FF;
    EXPECT_EQ(nearestcolour(0xFFFF0000), 0u);
    testpalette[10] = 0xFF800000;
    testpalette[20] = 0xFF800000;
    EXPECT_EQ(nearestcolour(0xFFFF0000), 10u);
}

// An in-memory display surface behind the hooks.
struct Surface {
    std::vector<uint8_t> memory = std::vector<uint8_t>(64 * 16);
    int pitch = 64;
    bool refuse = false;
    bool locked = false;
    int relocks = 0;
};
// The hook lambdas capture nothing, so they reach the test's surface through this pointer. It
// refers to a local of that test and is valid only while the test runs.
Surface* thesurface;

TEST_F(WindowTest, VideoWindowsLockThroughTheDisplayHooks)
{
    Surface s;
    thesurface = &s;
    hooks.locksurface = [](void* surface, WIND* w) {
        // A null surface is a request to unlock.
        if (!surface) {
            thesurface->locked = false;
            return 1;
        }
        if (thesurface->refuse)
            return 0;
        thesurface->locked = true;
        // The pitch and address are known only once the surface is locked, so the lock hands them
        // to the window here.
        updatevideowindow(w, thesurface->pitch, thesurface->memory.data());
        return 1;
    };
    hooks.unlocksurface = [] { thesurface->locked = false; };
    hooks.surfacelocked = [] { return thesurface->locked ? 1 : 0; };
    hooks.relocksurface = [] { ++thesurface->relocks; return 1; };
    WIND* v = makevideowindow(16, 16, 32, 16, 0, nullptr, &s);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->kind, WIND_VIDEO);
    EXPECT_EQ(setwindow(v), 1);
    EXPECT_EQ(issurfacelocked(), 1);
    // The lock gave the pitch 64: a new row table.
    EXPECT_EQ(CURWIND.rowbytes, 64u);
    EXPECT_EQ(CURWIND.base, s.memory.data());
    fillrect(1, 2, 1, 1, 0x1234);
    // Pixel (1, 2) at 2 bytes each lies at 2 * 64 + 2, low byte first. With the 32 bytes a row
    // given at creation it would have landed elsewhere.
    EXPECT_EQ(s.memory[2 * 64 + 2], 0x34);
    EXPECT_EQ(surfacebreather(), 1);
    EXPECT_EQ(s.relocks, 1);
    EXPECT_EQ(unsetwindow(), 1);
    EXPECT_EQ(issurfacelocked(), 0);
    // This flag alone counts as a lock, even while the hook reports none.
    halwindowlocked = 1;
    EXPECT_EQ(issurfacelocked(), 1);
    halwindowlocked = 0;
    // A refused lock makes the fallback current.
    s.refuse = true;
    EXPECT_EQ(setwindow(v), 0);
    EXPECT_EQ(CURWIND.base, getfallbackwindow()->base);
    freevideowindow(v);
}

TEST_F(WindowTest, VideoWindowSizeLimits)
{
    static uint8_t mem[4];
    WIND* big = makevideowindow(2400, 1600, 4, 8, 0, mem, nullptr);
    ASSERT_NE(big, nullptr);
    freevideowindow(big);
    EXPECT_EXIT(makevideowindow(2401, 100, 2401, 8, 0, mem, nullptr), testing::ExitedWithCode(3),
                literal("makevideowindow - INVALID WINDOW DIMENSIONS\nrequested: 2401x100 maximum: 2400x1600\n"));
    // Passing -2 yields the fixed page 2 window instead of a new one.
    WIND* page = makevideowindow(8, 8, 8, 8, -2, mem, nullptr);
    EXPECT_EQ(page, getpage2window());
    freevideowindow(page);
}

TEST_F(WindowTest, SaveAndRestoreTheCurrentWindow)
{
    WIND* a = current(4, 4, 8);
    WINDSAVE save;
    savewindow(&save);
    current(6, 6, 8);
    EXPECT_EQ(restorewindow(&save), 1);
    EXPECT_EQ(CURWIND.base, a->base);
    // The driver's hook selects instead of the surface lock.
    static int calls;
    // The count is static so that a lambda without captures can reach it; it is reset because it
    // outlives a repeated run.
    calls = 0;
    setwindowhook = [](WIND* w) { ++calls; return w ? 1 : 0; };
    // Unsetting also goes through the hook, with a null window, so its 0 comes back and the count
    // reaches 2 after the next call.
    EXPECT_EQ(unsetwindow(), 0);
    EXPECT_EQ(setwindow(a), 1);
    EXPECT_EQ(calls, 2);
}

} // namespace
