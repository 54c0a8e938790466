/*
 * Checks the conversion of packed YCbCr frames into window pixels. The drawing tests build a frame
 * from pair words, let the converter draw it into an ExactWindow and compare pixels with a
 * floating-point model: fullrange gives 8-bit components and pixel16 packs them for 15 or 16 bits.
 * Other checks cover pixels that must stay untouched, the return codes for refused modes and
 * depths, and the YUY2 packing. The overlay converter works on the global CURWIND, which has to be
 * set before the call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "exactwindow.h"
#include "win/madconv.h"
#include "win/window.h"

namespace {

// One word carries two pixels: the left Y in the top byte, the right Y below it, then the Cb and
// Cr both share. Samples run from 0 to 127, so no field reaches into its neighbour.
uint32_t pair(int yl, int yr, int cb, int cr) { return (uint32_t)cr | cb << 8 | yr << 16 | (uint32_t)yl << 24; }

// The full-range conversion: Y' = 2y + 1, chroma offsets from 2 (v - 63.5).
struct Rgb {
    int r, g, b;
};
Rgb fullrange(int y, int cb, int cr, bool round)
{
    // Each product becomes an integer before it is doubled, so chroma moves a component in steps
    // of two. The cast cuts toward zero: chroma 64 is an offset of 0.5, and 1.402 x 0.5 = 0.701
    // counts as 0 when truncated but 1 when rounded.
    auto part = [round](double f) { return round ? (int)std::lround(f) : (int)f; };
    double fb = cb - 63.5, fr = cr - 63.5;
    int base = 2 * y + 1;
    return {std::clamp(base + 2 * part(1.402 * fr), 0, 255),
            std::clamp(base + 2 * part(-0.3441 * fb) + 2 * part(-0.7141 * fr), 0, 255),
            std::clamp(base + 2 * part(1.772 * fb), 0, 255)};
}
// 16-bit pixels: the left of a pair takes rounded components, the right
// truncated ones.
uint32_t pixel16(Rgb c, int depth, bool rounded)
{
    int gbits = depth == 15 ? 5 : 6;
    // Rounding adds half of the dropped step before the shift. At the top that overflows the
    // field: 255 in 5 bits gives (255 + 4) >> 3 = 32, so the result is held to 31.
    auto cut = [rounded](int v, int bits) {
        int drop = 8 - bits;
        return rounded ? std::min((v + (1 << (drop - 1))) >> drop, (1 << bits) - 1) : v >> drop;
    };
    return (uint32_t)(cut(c.r, 5) << (depth == 15 ? 10 : 11) | cut(c.g, gbits) << 5 | cut(c.b, 5));
}

TEST(MadColour, ThirtyTwoBitPixelsFollowTheFullRangeConversion)
{
    MAD_yuvtables(32);
    for (int y = 0; y < 128; ++y)
        for (int cb = 0; cb < 128; ++cb)
            for (int cr = 0; cr < 128; ++cr) {
                Rgb c = fullrange(y, cb, cr, false);
                ASSERT_EQ(MAD_pixel(y, cb, cr), (uint32_t)(c.r << 16 | c.g << 8 | c.b)) << y << " " << cb << " " << cr;
            }
    // Neutral chroma truncates to nothing, which leaves the base 2 x 64 + 1 = 129 = 0x81 in all
    // three components.
    EXPECT_EQ(MAD_pixel(64, 64, 64), 0x818181u);
}

TEST(MadColour, ComponentSumsStayInsideTheirTables)
{
    for (int overlay : {0, 1}) {
        int reach[3];
        MAD_tablereach(overlay, reach);
        EXPECT_LE(reach[0], 305);
        EXPECT_LE(reach[1], 261);
        EXPECT_LE(reach[2], 353);
    }
}

TEST(MadColour, SixteenAndFifteenBitPairsDitherLeftRoundedRightTruncated)
{
    const int samples[][3] = {{67, 64, 64}, {0, 0, 0}, {127, 127, 127}, {30, 100, 20}, {90, 10, 120}};
    for (int depth : {16, 15})
        for (auto& s : samples) {
            ExactWindow hw(2, 1, depth);
            // Both pixels get the same Y, so any difference between them comes only from rounding
            // against truncating.
            uint32_t frame[1] = {pair(s[0], s[0], s[1], s[2])};
            ASSERT_EQ(MAD_converttoscreen(&hw.w, 0, 0, frame, 2, 1, MADSCALE_NORMAL), 0);
            Rgb c = fullrange(s[0], s[1], s[2], false);
            EXPECT_EQ(hw.at(0, 0), pixel16(c, depth, true)) << depth << " y " << s[0];
            EXPECT_EQ(hw.at(1, 0), pixel16(c, depth, false)) << depth << " y " << s[0];
        }
    // 135 is where rounding and truncation part: 17 / 16 red, 34 / 33 green.
    ExactWindow hw(2, 1, 16);
    // Y 67 gives 2 x 67 + 1 = 135. Red is (135 + 4) >> 3 = 17 against 135 >> 3 = 16, green (135 +
    // 2) >> 2 = 34 against 135 >> 2 = 33.
    uint32_t frame[1] = {pair(67, 67, 64, 64)};
    MAD_converttoscreen(&hw.w, 0, 0, frame, 2, 1, MADSCALE_NORMAL);
    EXPECT_EQ(hw.at(0, 0), 17u << 11 | 34 << 5 | 17);
    EXPECT_EQ(hw.at(1, 0), 16u << 11 | 33 << 5 | 16);
}

TEST(MadColour, OverlayTablesRound)
{
    // 1.772 x 63.5 = 112.5: truncated 112, rounded 113.
    ExactWindow hw(4, 1, 16);
    // The overlay call takes no window argument, so the target has to be installed here first.
    CURWIND = hw.w;
    uint32_t frame[2] = {pair(100, 100, 127, 64), pair(40, 40, 2, 126)};
    EXPECT_EQ(MAD_overlayconvert(0, 0, frame, 4, 1, MADSCALE_NORMAL), 0);
    for (int i = 0; i < 2; ++i) {
        int y = i ? 40 : 100, cb = i ? 2 : 127, cr = i ? 126 : 64;
        // Green shows the rounding in the first pair: -0.3441 x 63.5 = -21.85 becomes -22, so 201
        // - 44 = 157 and the left pixel holds (157 + 2) >> 2 = 39. Truncated to -21 it would be
        // 159, and 40. Blue saturates at 255 either way.
        Rgb c = fullrange(y, cb, cr, true);
        EXPECT_EQ(hw.at(2 * i, 0), pixel16(c, 16, true));
        EXPECT_EQ(hw.at(2 * i + 1, 0), pixel16(c, 16, false));
    }
    // An unknown mode gives -1; a 32-bit window gives -2 even in normal mode.
    EXPECT_EQ(MAD_overlayconvert(0, 0, frame, 4, 1, 4), -1);
    ExactWindow deep(4, 1, 32);
    CURWIND = deep.w;
    EXPECT_EQ(MAD_overlayconvert(0, 0, frame, 4, 1, MADSCALE_NORMAL), -2);
    // The global outlives the local windows, so it is cleared before they go out of scope.
    memset(&CURWIND, 0, sizeof CURWIND);
}

TEST(MadConvert, ThirtyTwoBitsTakeTwoWordsAPair)
{
    ExactWindow hw(4, 1, 32);
    uint32_t frame[2] = {pair(10, 20, 64, 64), pair(127, 0, 0, 127)};
    ASSERT_EQ(MAD_converttoscreen(&hw.w, 0, 0, frame, 4, 1, MADSCALE_NORMAL), 0);
    const int ys[4] = {10, 20, 127, 0};
    // At this depth there is no left and right dither: both pixels of a pair expect truncated
    // components.
    for (int x = 0; x < 4; ++x) {
        Rgb c = fullrange(ys[x], x < 2 ? 64 : 0, x < 2 ? 64 : 127, false);
        EXPECT_EQ(hw.at(x, 0), (uint32_t)(c.r << 16 | c.g << 8 | c.b));
    }
}

TEST(MadConvert, ModesAndDepthsOutsideTheConvertersAreRefused)
{
    uint32_t frame[1] = {0};
    ExactWindow w8(2, 1, 16);
    // Only the depth field is changed after construction, and the converter must refuse by that
    // field.
    w8.w.bpp = 8;
    ExactWindow w32(4, 2, 32), w16(4, 2, 16);
    EXPECT_EQ(MAD_converttoscreen(&w8.w, 0, 0, frame, 2, 1, 0), -2);
    // -2 means a known mode without a converter for this depth, -1 a mode outside 0 to 3. A
    // refusal must come before the first pixel is written.
    EXPECT_EQ(MAD_converttoscreen(&w32.w, 0, 0, frame, 2, 1, 1), -2);
    EXPECT_EQ(MAD_converttoscreen(&w32.w, 0, 0, frame, 2, 1, 3), -2);
    EXPECT_EQ(MAD_converttoscreen(&w16.w, 0, 0, frame, 2, 1, 4), -1);
    EXPECT_EQ(MAD_converttoscreen(&w16.w, 0, 0, frame, 2, 1, -1), -1);
    EXPECT_TRUE(w32.untouched(0, 0) && w16.untouched(0, 0));
}

// Two source rows of two pairs: row 0 Y 20/40 and 60/80, row 1 ten more.
struct MadDoubled : ::testing::Test {
    uint32_t frame[4] = {pair(20, 40, 64, 64), pair(60, 80, 80, 40), pair(30, 50, 64, 64), pair(70, 90, 80, 40)};
    // Exactly twice the 4 x 2 frame, so source row r lands on window row 2r and row 3 has no
    // source row below it.
    ExactWindow hw{8, 4, 16};
    uint32_t left(int y, int cb, int cr) { return pixel16(fullrange(y, cb, cr, false), 16, true); }
    uint32_t right(int y, int cb, int cr) { return pixel16(fullrange(y, cb, cr, false), 16, false); }
};

TEST_F(MadDoubled, ModeOneDoublesPixelsAndLeavesEverySecondRow)
{
    ASSERT_EQ(MAD_converttoscreen(&hw.w, 0, 0, frame, 4, 2, MADSCALE_DOUBLE), 0);
    // Each source pixel fills a left and a right column, so it appears once rounded and once
    // truncated: Y 20 takes columns 0 and 1, Y 40 columns 2 and 3.
    const uint32_t row0[8] = {left(20, 64, 64), right(20, 64, 64), left(40, 64, 64), right(40, 64, 64),
                              left(60, 80, 40), right(60, 80, 40), left(80, 80, 40), right(80, 80, 40)};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(hw.at(x, 0), row0[x]) << x;
        EXPECT_TRUE(hw.untouched(x, 1));
        EXPECT_TRUE(hw.untouched(x, 3));
    }
    EXPECT_EQ(hw.at(2, 2), left(50, 64, 64));
}

TEST_F(MadDoubled, ModeTwoFillsTheRowBetweenWithTheAverage)
{
    ASSERT_EQ(MAD_converttoscreen(&hw.w, 0, 0, frame, 4, 2, MADSCALE_AVERAGE), 0);
    // Y 20 above and 30 below give 25, 40 and 50 give 45. Chroma is the same in both source rows
    // and stays as it is.
    EXPECT_EQ(hw.at(0, 1), left(25, 64, 64));
    EXPECT_EQ(hw.at(3, 1), right(45, 64, 64));
    EXPECT_EQ(hw.at(4, 1), left(65, 80, 40));
    for (int x = 0; x < 8; ++x)
        EXPECT_TRUE(hw.untouched(x, 3));   // nothing after the last row
}

TEST_F(MadDoubled, ModeThreeStretchesPixelsBetweenAndRowsBetween)
{
    ASSERT_EQ(MAD_converttoscreen(&hw.w, 0, 0, frame, 4, 2, MADSCALE_STRETCH), 0);
    // Pair 0 becomes (20, 30) and (40, 50) with the chroma between pairs.
    EXPECT_EQ(hw.at(0, 0), left(20, 64, 64));
    EXPECT_EQ(hw.at(1, 0), right(30, 64, 64));
    // Halfway to the next pair the chroma is (64 + 80) / 2 = 72 and (64 + 40) / 2 = 52. The Y
    // after it is (40 + 60) / 2 = 50, so stretching needs a pair to the right.
    EXPECT_EQ(hw.at(2, 0), left(40, 72, 52));
    EXPECT_EQ(hw.at(3, 0), right(50, 72, 52));
    // Averaged both ways: 30 lies between 20 and 40 in row 0, 40 between 30 and 50 in row 1, and
    // 35 between those two.
    EXPECT_EQ(hw.at(1, 1), right(35, 64, 64));
    EXPECT_EQ(hw.at(2, 2), left(50, 72, 52));
    // The last pair is not stretched.
    for (int x = 4; x < 8; ++x)
        EXPECT_TRUE(hw.untouched(x, 0) && hw.untouched(x, 1) && hw.untouched(x, 2));
    for (int x = 0; x < 8; ++x)
        EXPECT_TRUE(hw.untouched(x, 3));
}

TEST(MadConvert, ClippedLeftEdgeStartsAtTheFirstWholePair)
{
    ExactWindow hw(8, 1, 16);
    uint32_t frame[4];
    for (int k = 0; k < 4; ++k)
        frame[k] = pair(10 * k, 10 * k + 5, 64, 64);
    // Three frame columns are cut off, which splits pair 1, so drawing begins with pair 2 at
    // column 0. Four columns are left, and column 4 stays empty.
    ASSERT_EQ(MAD_converttoscreen(&hw.w, -3, 0, frame, 8, 1, MADSCALE_NORMAL), 0);
    EXPECT_EQ(hw.at(0, 0), pixel16(fullrange(20, 64, 64, false), 16, true));
    EXPECT_EQ(hw.at(3, 0), pixel16(fullrange(35, 64, 64, false), 16, false));
    EXPECT_TRUE(hw.untouched(4, 0));
}

TEST(MadConvert, PairsLandOnWholeWords)
{
    // Pixel 0 two bytes off a word: x = 4 becomes 5.
    ExactWindow hw(8, 1, 16, 2);
    uint32_t frame[1] = {pair(10, 20, 64, 64)};
    // Column 4 lies at byte 2 + 4 x 2 = 10, which is not a multiple of 4; column 5 lies at byte
    // 12.
    ASSERT_EQ(MAD_converttoscreen(&hw.w, 4, 0, frame, 2, 1, MADSCALE_NORMAL), 0);
    EXPECT_TRUE(hw.untouched(4, 0));
    EXPECT_EQ(hw.at(5, 0), pixel16(fullrange(10, 64, 64, false), 16, true));
    EXPECT_EQ(hw.at(6, 0), pixel16(fullrange(20, 64, 64, false), 16, false));
}

TEST(MadConvert, OnlyTheAreaOfBothFrameAndWindowIsWritten)
{
    const int fw = 64, fh = 48;
    std::vector<uint32_t> frame(fw * fh / 2, pair(100, 100, 30, 90));
    struct Case {
        int bpp, mode, x, y;
        int minx, miny, maxx, maxy;
    };
    const Case cases[] = {
        {16, 0, -5, -7, 4, 2, 36, 18},   {16, 1, -5, -7, 4, 2, 36, 18},  {16, 2, 3, 1, 4, 2, 36, 18},
        {16, 3, -9, 5, 4, 2, 36, 18},    {15, 2, 30, 15, 0, 0, 40, 20},  {32, 0, -20, -20, 1, 1, 39, 19},
        // A clip rectangle larger than the window is held to the window.
        {16, 3, -1, -1, -50, -50, 500, 500}, {32, 0, 10, 10, 0, 0, 500, 500},
    };
    for (const Case& c : cases) {
        ExactWindow hw(40, 20, c.bpp);
        hw.w.minx = c.minx;
        hw.w.miny = c.miny;
        hw.w.maxx = c.maxx;
        hw.w.maxy = c.maxy;
        ASSERT_EQ(MAD_converttoscreen(&hw.w, c.x, c.y, frame.data(), fw, fh, c.mode), 0);
        int written = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                // The clip rectangle includes its minimum edges and excludes its maximum ones.
                bool inside = x >= c.minx && x < c.maxx && y >= c.miny && y < c.maxy;
                if (!inside) {
                    ASSERT_TRUE(hw.untouched(x, y)) << "mode " << c.mode << " at " << x << "," << y;
                }
                // Counted so that a converter that draws nothing cannot pass the clipping check.
                written += !hw.untouched(x, y);
            }
        EXPECT_GT(written, 0) << "mode " << c.mode;
    }
    // A small frame inside: every mode reads only its own pairs and rows.
    for (int bpp : {16, 32})
        for (int mode = 0; mode < (bpp == 32 ? 1 : 4); ++mode) {
            // Three words by three rows, 6 x 3 pixels with no slack behind them.
            std::vector<uint32_t> small(3 * 3, pair(10, 120, 64, 64));
            ExactWindow hw(40, 20, bpp);
            ASSERT_EQ(MAD_converttoscreen(&hw.w, 2, 2, small.data(), 6, 3, mode), 0);
            EXPECT_TRUE(hw.untouched(1, 2) && hw.untouched(2, 1));
            EXPECT_FALSE(hw.untouched(2, 2));
            // The first column past the picture is 2 + 6 = 8 unscaled and 2 + 12 = 14 doubled; the
            // first row past it is 5 or 8.
            EXPECT_TRUE(hw.untouched(2 + 6 * (mode ? 2 : 1), 2));
            EXPECT_TRUE(hw.untouched(2, 2 + 3 * (mode ? 2 : 1)));
        }
    // A frame entirely outside writes nothing.
    ExactWindow hw(40, 20, 16);
    // Column 40 is the first one beyond the window. In the second call the doubled frame is 128
    // wide and ends at column -72.
    EXPECT_EQ(MAD_converttoscreen(&hw.w, 40, 0, frame.data(), fw, fh, 0), 0);
    EXPECT_EQ(MAD_converttoscreen(&hw.w, -200, 0, frame.data(), fw, fh, 2), 0);
    for (int x = 0; x < 40; ++x)
        EXPECT_TRUE(hw.untouched(x, 0));
}

TEST(MadYuy2, PairsPackAsYCbYCrInTheVideoRange)
{
    uint32_t pairs[3] = {pair(0, 127, 64, 1), pair(4, 5, 126, 127), pair(64, 64, 64, 64)};
    uint8_t out[13];
    // Three pairs make 12 bytes; the thirteenth keeps its filler if nothing is written past the
    // end.
    memset(out, 0xEE, sizeof out);
    MAD_rowtoyuy2(pairs, out, 3);
    // The bytes run Y, Cb, Y, Cr, and all fit 1.75 v + 16 rounded up: 5 gives 24.75, so 25, and
    // 127 gives 238.25, so 239.
    const uint8_t want[13] = {16, 128, 239, 18, 23, 237, 25, 239, 128, 128, 128, 128, 0xEE};
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(out[i], want[i]) << i;
}

} // namespace
