/*
 * Checks the video decoder against bit streams written by the madenc Encoder and against reference
 * values worked out here. The tests go from the run/level code table through single blocks,
 * weights and the inverse DCT to whole key frames, predicted frames and damaged streams.
 * MAD_startframe sets up state that later calls share, namely the bit stream and the weights for a
 * quantiser scale, and MAD_decodemacroblock then reads on from there; MAD_decodeframe takes a
 * whole frame in one call. Decoded frames are words of two pixels, with Y in the upper half and
 * chroma in the lower.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>

#include "madenc.h"
#include "win/maddec.h"

using namespace madenc;

namespace {

// A smooth picture with a few edges: gradients, a disc, a bar.
Picture testpicture(int w, int h)
{
    Picture p(w, h);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            int v = 20 + (x * 80) / w + (r * 20) / h;
            // The disc of radius h / 4 is 20 brighter than the gradient, which gives the transform
            // an edge to reproduce.
            if ((x - w / 2) * (x - w / 2) + (r - h / 2) * (r - h / 2) < (h / 4) * (h / 4))
                v += 20;
            p.Y(x, r) = (uint8_t)std::clamp(v, 0, 127);
        }
    for (int r = 0; r < h / 2; ++r)
        for (int x = 0; x < w / 2; ++x) {
            // Chroma has half the resolution both ways. Cb rises from 40 to the right and Cr falls
            // from 90 downwards, so swapped or transposed planes would show.
            p.Cb(x, r) = (uint8_t)(40 + (x * 50) / (w / 2));
            p.Cr(x, r) = (uint8_t)(90 - (r * 50) / (h / 2));
        }
    return p;
}

std::vector<uint32_t> decodekey(const std::vector<uint8_t>& data, int w, int h, int q, int* result = nullptr)
{
    // Two pixels share a word, so w * h / 2 words hold the frame. The filler makes any word the
    // decoder skips stand out.
    std::vector<uint32_t> f(w * h / 2, 0xDEADBEEF);
    int r = MAD_decodeframe(data.data(), (uint32_t)data.size(), 0, q, nullptr, f.data(), w, h,
                            (uint32_t)f.size() * 4);
    if (result)
        *result = r;
    return f;
}

// Luminance samples of block 0 of a one-macroblock key frame made of
// 'first' for block 0 and DC-only blocks after it.
struct OneBlock {
    std::vector<uint32_t> frame;
    int result;
    int y(int x, int r) const { return frameY(frame, 16, x, r); }
};
// Writes one macroblock of six blocks: 'first' supplies block 0, and five flat blocks with DC 20
// follow. A key frame macroblock has no header, so the stream begins directly with the DC of block
// 0. If block 0 takes the wrong number of bits, the blocks after it come out wrong too.
template <class F>
OneBlock oneblock(F&& first, int q = 1)
{
    Encoder e;
    first(e);
    for (int b = 1; b < 6; ++b)
        e.block(20, {});
    auto data = e.out.finish();
    OneBlock o;
    o.frame = decodekey(data, 16, 16, q, &o.result);
    return o;
}

// The samples the inverse DCT gives one coefficient at scan position pos.
std::vector<int> expectedsamples(int dc, int pos, int level, int q)
{
    // Called for the weights of scale q only. It replaces the decoder's current stream, so a test
    // has to finish decoding before it asks for the expected samples.
    MAD_startframe(nullptr, 0, 0, q);
    int32_t coef[64] = {}, out[64];
    coef[0] = dc * MAD_weights()[0];
    // Scan position 0 is the DC, so a first code with run n belongs to position n + 1. The scan
    // table turns that position into the place in the coefficient array.
    int at = MAD_scanorder[pos];
    coef[at] = level * MAD_weights()[at];
    MAD_idct(coef, out);
    std::vector<int> s;
    for (int32_t v : out)
        s.push_back(MAD_sample(v));
    return s;
}

std::vector<int> block0(const OneBlock& o)
{
    std::vector<int> s;
    // Row by row, the same order in which the inverse DCT stores its output, so the two lists
    // compare directly.
    for (int r = 0; r < 8; ++r)
        for (int x = 0; x < 8; ++x)
            s.push_back(o.y(x, r));
    return s;
}

// --- the run/level code table -------------------------------------------------

TEST(MadCodes, TableIsPrefixFreeCompleteAndUnique)
{
    int n;
    const MADACCODE* t = MAD_accodes(&n);
    std::vector<std::pair<uint32_t, int>> all;
    std::map<std::pair<int, int>, int> seen;
    for (int i = 0; i < n; ++i) {
        all.push_back({t[i].code, t[i].length});
        // The counter is read before it is raised: it is 0 at the first sight of a run and level,
        // and a second entry with the same pair fails.
        EXPECT_EQ(seen[std::make_pair(int(t[i].run), int(t[i].level))]++, 0) << "run " << int(t[i].run) << " level " << int(t[i].level);
        EXPECT_LE(t[i].length, 16);
        EXPECT_LT(t[i].code, 1u << t[i].length);
    }
    // End of block and escape stand outside the table but share its code space, so they take part
    // in the prefix and completeness checks.
    all.push_back({MADCODE_EOB, MADCODE_EOBLEN});
    all.push_back({MADCODE_ESCAPE, MADCODE_ESCAPELEN});
    double kraft = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        // A code of n bits uses up 2^-n of all bit strings. Prefix-free codes that leave no gap
        // add up to exactly 1, so the sum shows how much is unassigned.
        kraft += std::ldexp(1.0, -all[i].second);
        for (size_t j = 0; j < all.size(); ++j) {
            // Only codes at least as long as code i can begin with it. Equal lengths stay in,
            // where the shift is 0 and the test catches plain duplicates.
            if (i == j || all[i].second > all[j].second)
                continue;
            EXPECT_NE(all[j].first >> (all[j].second - all[i].second), all[i].first)
                << "code " << i << " is a prefix of code " << j;
        }
    }
    // Only the codes beginning with twelve zeros are unused.
    EXPECT_DOUBLE_EQ(kraft, 1.0 - std::ldexp(1.0, -12));
}

TEST(MadCodes, CodesFromTheStandardsListDecodeToTheirRunAndLevel)
{
    struct Case {
        const char* bits;
        int run, level;
    };
    const Case cases[] = {
        {"11", 0, 1},           {"011", 1, 1},          {"0100", 0, 2},         {"0101", 2, 1},
        {"00101", 0, 3},        {"00111", 3, 1},        {"00110", 4, 1},        {"000110", 1, 2},
        {"000111", 5, 1},       {"000101", 6, 1},       {"000100", 7, 1},       {"0000110", 0, 4},
        {"0000100", 2, 2},      {"0000111", 8, 1},      {"0000101", 9, 1},      {"00100110", 0, 5},
        {"00100001", 0, 6},     {"00100101", 1, 3},     {"00100100", 3, 2},     {"00100111", 10, 1},
        {"00100011", 11, 1},    {"00100010", 12, 1},    {"00100000", 13, 1},    {"0000001010", 0, 7},
        {"0000001100", 1, 4},   {"0000001011", 2, 3},   {"0000001111", 4, 2},   {"0000001001", 5, 2},
        {"0000001110", 14, 1},  {"0000001101", 15, 1},  {"0000001000", 16, 1},  {"000000011101", 0, 8},
        {"000000011000", 0, 9}, {"000000010011", 0, 10}, {"000000010000", 0, 11}, {"000000011011", 1, 5},
        {"000000010100", 2, 4}, {"000000011100", 3, 3}, {"000000010010", 4, 3}, {"000000011110", 6, 2},
        {"000000010101", 7, 2}, {"000000010001", 8, 2}, {"000000011111", 17, 1}, {"000000011010", 18, 1},
        {"000000011001", 19, 1}, {"000000010111", 20, 1}, {"000000010110", 21, 1},
        {"0000000011010", 0, 12}, {"0000000010011", 3, 4}, {"0000000010000", 10, 2},
        {"0000000011011", 26, 1}, {"00000000011111", 0, 16}, {"00000000010000", 0, 31},
        {"000000000011000", 0, 32}, {"000000000010000", 0, 40}, {"000000000011111", 1, 8},
        {"000000000011001", 1, 14}, {"0000000000010011", 1, 15}, {"0000000000010000", 1, 18},
        {"0000000000010100", 6, 3}, {"0000000000011010", 11, 2}, {"0000000000010101", 16, 2},
        {"0000000000011111", 27, 1}, {"0000000000011011", 31, 1},
    };
    int n;
    const MADACCODE* t = MAD_accodes(&n);
    for (const Case& c : cases) {
        uint32_t code = std::stoul(c.bits, nullptr, 2);
        // The length has to come from the string, because the number loses its leading zeros:
        // 00110, 000110 and 0000110 are all 6 but stand for run 4 level 1, run 1 level 2 and run 0
        // level 4.
        int length = (int)strlen(c.bits);
        bool found = false;
        for (int i = 0; i < n; ++i)
            if (t[i].code == code && t[i].length == length) {
                found = true;
                EXPECT_EQ(t[i].run, c.run) << c.bits;
                EXPECT_EQ(t[i].level, c.level) << c.bits;
            }
        EXPECT_TRUE(found) << c.bits;
    }
}

TEST(MadCodes, EveryCodeAndSignDecodesToItsCoefficient)
{
    int n;
    const MADACCODE* t = MAD_accodes(&n);
    for (int i = 0; i < n; ++i)
        for (int sign : {1, -1}) {
            int run = t[i].run, level = sign * t[i].level;
            // One coefficient behind a DC of -10. It sits at scan position 1 + run, which the
            // expected samples use as well.
            OneBlock o = oneblock([&](Encoder& e) { e.block(-10, {{run, level}}); });
            ASSERT_EQ(o.result, 1) << "run " << run << " level " << level;
            EXPECT_EQ(block0(o), expectedsamples(-10, 1 + run, level, 1)) << "run " << run << " level " << level;
            // The blocks after it were read from the right bit: all DC 20.
            EXPECT_EQ(o.y(8, 0), 74);
            // Cr is the last of the six blocks, so the right value here means that every block
            // before it ended on the right bit.
            EXPECT_EQ(frameCr(o.frame, 16, 0, 0), 74);
        }
}

TEST(MadCodes, EscapeCarriesLevelThenRunAndMayReachTheLastPosition)
{
    // Level -512 and run 62 as the first code: position 63.
    OneBlock last = oneblock([](Encoder& e) { e.block(0, {{62, -512}}); });
    // Written by hand: the encoder would pick the table's code where one exists.
    Encoder hand;
    // The DC comes first as a plain 8-bit value; the run and level codes follow it.
    hand.out.put(0, 8);
    hand.escape(62, -512);
    hand.out.put(MADCODE_EOB, MADCODE_EOBLEN);
    for (int b = 1; b < 6; ++b)
        hand.block(20, {});
    auto data = hand.out.finish();
    int result;
    auto f = decodekey(data, 16, 16, 1, &result);
    ASSERT_EQ(result, 1);
    std::vector<int> got;
    for (int r = 0; r < 8; ++r)
        for (int x = 0; x < 8; ++x)
            got.push_back(frameY(f, 16, x, r));
    // Position 1 + 62 = 63 is the last one of the block, the farthest a single code may reach.
    EXPECT_EQ(got, expectedsamples(0, 63, -512, 1));
    EXPECT_EQ(MAD_scanorder[63], 63);
    EXPECT_EQ(block0(last), got);

    // Levels and runs around the table's reach: (0, 41) and (32, 1) lie one past the listed codes
    // 0/40 and 31/1. Together with the -512 above, 511 marks the ends of a signed 10-bit level.
    for (auto [r, l] : std::vector<std::pair<int, int>>{{0, 41}, {2, -100}, {32, 1}, {5, 511}}) {
        const int run = r, level = l;   // clang 14 cannot capture a structured binding
        OneBlock o = oneblock([&](Encoder& e) {
            e.out.put(5, 8);
            e.escape(run, level);
            e.out.put(MADCODE_EOB, MADCODE_EOBLEN);
        });
        ASSERT_EQ(o.result, 1);
        EXPECT_EQ(block0(o), expectedsamples(5, 1 + run, level, 1)) << run << " " << level;
    }
}

// --- blocks, weights, inverse DCT ---------------------------------------------

TEST(MadBlocks, DcOnlyBlocksAreFlat)
{
    // A DC step is half a sample around mid grey 64, rounded down: -11 gives 58.5, so 58, and 127
    // gives 127.5, so 127. The range -128 to 127 therefore just covers the samples 0 to 127.
    for (auto [dc, sample] : std::vector<std::pair<int, int>>{{0, 64}, {10, 69}, {-11, 58}, {127, 127}, {-128, 0}}) {
        OneBlock o = oneblock([dc = dc](Encoder& e) { e.block(dc, {}); });
        ASSERT_EQ(o.result, 1);
        for (int r = 0; r < 8; ++r)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(o.y(x, r), sample) << "dc " << dc;
    }
}

TEST(MadBlocks, WeightsFoldTheScaleIntoTheMatrix)
{
    MAD_startframe(nullptr, 0, 0, 1);
    // The pointer leads into the decoder's own table, so the same w shows the new weights after
    // the next MAD_startframe.
    const int32_t* w = MAD_weights();
    // In units of 1/65536 sample this is half a sample for each DC step; a lone DC passes through
    // the inverse DCT unscaled.
    EXPECT_EQ(w[0], 32768);
    EXPECT_EQ(w[1], 5906);   // matrix 16, prescale 5906
    EXPECT_EQ(w[8], 5906);
    EXPECT_EQ(w[9], 4258);
    // Scan positions follow the zigzag, stored by (horizontal, vertical).
    const uint8_t first[10] = {0, 8, 1, 2, 9, 16, 24, 17, 10, 3};
    // An entry is 8 x horizontal + vertical frequency, so the second one, 8, is the first
    // horizontal frequency and the third, 1, the first vertical one.
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(MAD_scanorder[n], first[n]);
    MAD_startframe(nullptr, 0, 0, 3);
    EXPECT_EQ(w[0], 32768);  // the DC ignores the scale
    // An AC weight is matrix x scale x prescale / 16. With 16 in the matrix that is the prescale
    // times the scale, hence three times the value seen for scale 1.
    EXPECT_EQ(w[9], 3 * 4258);
    // Matrix 83 at the last place; prescale 1 / (8 c7 c7) in 16.16.
    double c7 = std::sqrt(2.0) * std::cos(7 * M_PI / 16);
    EXPECT_NEAR(w[63], 83 * 3 * 4096 * std::round(65536 / (8 * c7 * c7)) / 65536, 1.0);
}

TEST(MadBlocks, InverseDctMatchesTheDoublePrecisionTransform)
{
    // The fixed seed gives the same coefficients on each run, so a failing trial can be repeated.
    std::mt19937 rng(7);
    double c[8];
    for (int k = 0; k < 8; ++k)
        c[k] = k ? std::sqrt(2.0) * std::cos(k * M_PI / 16) : 1.0;
    for (int trial = 0; trial < 200; ++trial) {
        // Coefficients of a realistic size: a few large, most small.
        int32_t coef[64] = {}, out[64];
        double real[64];
        for (int p = 0; p < 64; ++p) {
            int level = (int)(rng() % 41) - 20;
            // The DC keeps its level, while about two thirds of the other coefficients are
            // cleared.
            if (p && rng() % 3)
                level = 0;
            double prescale = std::round(65536 / (8 * c[p >> 3] * c[p & 7]));
            coef[p] = level * (int32_t)(prescale * (trial % 4 + 1));
            // Dividing by the prescale undoes the fixed-point scaling, so the direct sum below
            // works on plain coefficients.
            real[p] = coef[p] / prescale;   // the coefficient in sample units
        }
        MAD_idct(coef, out);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // The textbook double sum, with u horizontal and v vertical as in the stored
                // order. Frequency zero carries the extra factor sqrt(1/2) in each direction.
                double f = 0;
                for (int u = 0; u < 8; ++u)
                    for (int v = 0; v < 8; ++v)
                        f += (u ? 1 : std::sqrt(0.5)) * (v ? 1 : std::sqrt(0.5)) / 4 * real[8 * u + v] *
                             std::cos((2 * x + 1) * u * M_PI / 16) * std::cos((2 * y + 1) * v * M_PI / 16);
                // Out is in 1/65536 of a sample.
                ASSERT_NEAR(out[8 * y + x] / 65536.0, f, 0.01 + std::fabs(f) * 1e-4)
                    << "trial " << trial << " at " << x << "," << y;
            }
    }
}

// --- key frames ---------------------------------------------------------------

TEST(MadFrames, KeyFrameRoundTripStaysWithinTheQuantiserStep)
{
    const int w = 64, h = 48;
    Picture p = testpicture(w, h);
    // The matrix makes the finest step 83 q / 16 samples: edges ring by a
    // few samples, smooth areas stay close.
    for (int q : {1, 2, 4, 8}) {
        Encoder e;
        auto data = e.keyframe(p, q);
        int result;
        auto f = decodekey(data, w, h, q, &result);
        ASSERT_EQ(result, 1);
        int worst = 0;
        double total = 0;
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x) {
                // All three components are compared at every pixel, so each chroma sample counts
                // four times and the average below divides by 3 w h.
                int d[3] = {frameY(f, w, x, r) - p.Y(x, r), frameCb(f, w, x, r) - p.Cb(x / 2, r / 2),
                            frameCr(f, w, x, r) - p.Cr(x / 2, r / 2)};
                for (int v : d) {
                    worst = std::max(worst, std::abs(v));
                    total += std::abs(v);
                }
            }
        // The limits grow with the scale: at q 1 the worst error is 3 and the average 0.2, at q 8
        // they are 17 and 0.9.
        EXPECT_LE(worst, 2 * q + 1) << "q " << q;
        EXPECT_LE(total / (3 * w * h), 0.1 * q + 0.1) << "q " << q;
    }
}

TEST(MadFrames, BothRowsOfAChromaSquareCarryTheSameChroma)
{
    Picture p = testpicture(32, 32);
    Encoder e;
    auto f = decodekey(e.keyframe(p, 2), 32, 32, 2);
    // Rows are 16 words long and the low half of a word is Cb and Cr. Y is masked off because it
    // may differ between the two rows.
    for (int r = 0; r < 32; r += 2)
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(f[r * 16 + k] & 0xFFFF, f[(r + 1) * 16 + k] & 0xFFFF);
}

// --- predicted frames ---------------------------------------------------------

struct MadPredicted : ::testing::Test {
    // Nine macroblocks, three by three, so the middle one has neighbours on every side to copy
    // from.
    static constexpr int W = 48, H = 48;
    Picture pic = testpicture(W, H);
    std::vector<uint32_t> ref;
    void SetUp() override
    {
        // Distinct samples everywhere, so a displaced copy shows.
        for (int r = 0; r < H; ++r)
            for (int x = 0; x < W; ++x)
                pic.Y(x, r) = (uint8_t)((x * 7 + r * 13) % 128);
        for (int r = 0; r < H / 2; ++r)
            for (int x = 0; x < W / 2; ++x) {
                pic.Cb(x, r) = (uint8_t)((x * 5 + r * 3) % 128);
                pic.Cr(x, r) = (uint8_t)((x * 11 + r * 17) % 128);
            }
        // The reference is a packed copy. A test that changes the picture afterwards has to pack
        // it again before decoding.
        ref = topairs(pic);
    }
    // Decodes a predicted frame at scale 1. Without an explicit reference it uses the fixture's
    // own picture.
    std::vector<uint32_t> decode(const std::vector<uint8_t>& data, int* result = nullptr,
                                 const uint32_t* reference = nullptr)
    {
        std::vector<uint32_t> f(W * H / 2, 0xDEADBEEF);
        int r = MAD_decodeframe(data.data(), (uint32_t)data.size(), 1, 1, reference ? reference : ref.data(),
                                f.data(), W, H, (uint32_t)f.size() * 4);
        if (result)
            *result = r;
        return f;
    }
};

TEST_F(MadPredicted, MacroblockCopiesTheDisplacedReference)
{
    // Centre macroblock moved by (-3, 5); every other stays in place.
    Encoder inorder;
    for (int m = 0; m < 9; ++m) {
        // Macroblocks run row by row, so number 4 is the centre. Each one carries six deltas even
        // where nothing changes, because the decoder reads one for every predicted block.
        m == 4 ? inorder.allpredicted(-3, 5) : inorder.allpredicted(0, 0);
        for (int b = 0; b < 6; ++b)
            inorder.delta(0);
    }
    int result;
    auto f = decode(inorder.out.finish(), &result);
    ASSERT_EQ(result, 1);
    for (int r = 0; r < H; ++r)
        for (int x = 0; x < W; ++x) {
            bool centre = x >= 16 && x < 32 && r >= 16 && r < 32;
            int sx = centre ? x - 3 : x, sy = centre ? r + 5 : r;
            ASSERT_EQ(frameY(f, W, x, r), pic.Y(sx, sy)) << x << "," << r;
        }
    // Chroma: the pairs 2 to the left ((-3) >> 1), rows 21, 23, ... of the reference.
    for (int r = 16; r < 32; ++r)
        for (int x = 16; x < 32; x += 2) {
            // Chroma moves in whole pairs and pairs of rows: output rows 16 and 17 both take
            // reference row 21, rows 18 and 19 take row 23. Horizontally -3 >> 1 is -2, since the
            // shift rounds down, so pair 8 reads pair 6.
            uint32_t src = ref[(16 + 5 + 2 * ((r - 16) / 2)) * (W / 2) + x / 2 - 2];
            EXPECT_EQ(frameCb(f, W, x, r), (int)(src >> 8 & 0xFF));
            EXPECT_EQ(frameCr(f, W, x, r), (int)(src & 0xFF));
        }
}

TEST_F(MadPredicted, BrightnessDeltasClampToTheSampleRange)
{
    // The edge at column 8 separates blocks 0 and 1, so one macroblock can run into both ends of
    // the range.
    for (int r = 0; r < H; ++r)
        for (int x = 0; x < W; ++x)
            pic.Y(x, r) = x < 8 ? 10 : 120;
    ref = topairs(pic);
    Encoder e;
    for (int m = 0; m < 9; ++m) {
        e.allpredicted(0, 0);
        // A delta shifts a whole block: block 0 goes below zero, block 1 above 127, and the other
        // four stay in range.
        for (int b = 0; b < 6; ++b)
            e.delta(b == 0 ? -16 : b == 1 ? 16 : 3);
    }
    auto f = decode(e.out.finish());
    EXPECT_EQ(frameY(f, W, 0, 0), 0);      // 10 - 16
    EXPECT_EQ(frameY(f, W, 8, 0), 127);    // 120 + 16
    EXPECT_EQ(frameY(f, W, 0, 8), 13);     // 10 + 3
    EXPECT_EQ(frameCb(f, W, 0, 0), pic.Cb(0, 0) + 3);
}

TEST_F(MadPredicted, FlagsChooseBlocksAndIntraMacroblocksNeedNoVector)
{
    Encoder e;
    for (int m = 0; m < 9; ++m) {
        if (m == 0) {
            // Blocks 0 and 2 predicted with the vector, the rest coded flat.
            e.somepredicted(0x05, 2, 0);
            // Blocks follow in order, each in its own form: a predicted block carries only its
            // delta, a coded one its DC and coefficients.
            e.delta(0);
            e.block(-40, {});
            e.delta(1);
            e.block(-40, {});
            e.block(0, {});
            e.block(0, {});
        } else if (m == 1) {
            // An intra macroblock has no vector and no deltas; all six blocks are coded in full.
            e.intraheader();
            for (int b = 0; b < 6; ++b)
                e.block(b < 4 ? 60 : -60, {});
        } else {
            e.allpredicted(0, 0);
            for (int b = 0; b < 6; ++b)
                e.delta(0);
        }
    }
    int result;
    auto f = decode(e.out.finish(), &result);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(frameY(f, W, 0, 0), pic.Y(2, 0));
    // Pixel (3, 9) lies in block 2, so it takes the sample two columns to the right plus the delta
    // of 1.
    EXPECT_EQ(frameY(f, W, 3, 9), pic.Y(5, 9) + 1);
    EXPECT_EQ(frameY(f, W, 8, 0), 44);   // -40 / 2 + 64
    EXPECT_EQ(frameY(f, W, 9, 15), 44);
    EXPECT_EQ(frameCb(f, W, 0, 0), 64);
    EXPECT_EQ(frameY(f, W, 16, 0), 94);  // intra: 60 / 2 + 64
    EXPECT_EQ(frameCr(f, W, 20, 6), 34);
    EXPECT_EQ(frameY(f, W, 40, 40), pic.Y(40, 40));
}

// --- damaged frames -----------------------------------------------------------

TEST_F(MadPredicted, VectorsOutsideTheFrameCopyFromItsEdge)
{
    Encoder e;
    for (int m = 0; m < 9; ++m) {
        // Corner blocks point out of the frame on every side.
        int dx = m % 3 == 0 ? -16 : m % 3 == 2 ? 16 : 0, dy = m / 3 == 0 ? -16 : m / 3 == 2 ? 16 : 0;
        // The source position is held inside the frame: column 0 - 16 goes back to 0, and 32 + 16
        // = 48 back to 48 - 16 = 32.
        e.allpredicted(dx, dy);
        for (int b = 0; b < 6; ++b)
            e.delta(0);
    }
    int result;
    auto f = decode(e.out.finish(), &result);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(f, ref);   // every block held at its own place
}

TEST_F(MadPredicted, StreamEndingEarlyKeepsTheReferenceForTheRest)
{
    Encoder e;
    for (int m = 0; m < 9; ++m) {
        e.intraheader();
        for (int b = 0; b < 6; ++b)
            e.block(-100, {{0, 3}, {4, -2}});
    }
    auto data = e.out.finish();
    int result;
    auto whole = decode(data, &result);
    ASSERT_EQ(result, 1);
    // Cut inside the fourth macroblock.
    data.resize(data.size() * 7 / 18 & ~size_t(1));
    // The nine macroblocks are coded alike, so 7/18 of the stream is 3.5 macroblocks. The mask
    // keeps an even number of bytes.
    auto cut = decode(data, &result);
    EXPECT_EQ(result, 0);
    for (int r = 0; r < H; ++r)
        for (int k = 0; k < W / 2; ++k) {
            int mb = (r / 16) * 3 + k / 8;
            // The macroblock that breaks off shows the reference as a whole; none of its blocks
            // decoded before the cut remain.
            ASSERT_EQ(cut[r * (W / 2) + k], mb < 3 ? whole[r * (W / 2) + k] : ref[r * (W / 2) + k])
                << "macroblock " << mb;
        }
    // A key frame without a reference shows mid grey instead.
    MAD_startframe(data.data(), 10, 0, 1);
    std::vector<uint32_t> f(W * H / 2, 0);
    // The bitwise form calls the decoder for every macroblock, even after one has failed, so the
    // remaining ones are filled as well. One failure is enough to turn the result to 0.
    int whole0 = 1;
    for (int y = 0; y < H; y += 16)
        for (int x = 0; x < W; x += 16)
            whole0 &= MAD_decodemacroblock(nullptr, f.data(), W, H, x, y);
    EXPECT_EQ(whole0, 0);
    // 0x40 is 64 in both Y fields and in both chroma fields, the middle of 0 to 127.
    EXPECT_EQ(f.back(), 0x40404040u);
}

TEST_F(MadPredicted, DamagedCodesStopTheFrame)
{
    struct Case {
        const char* what;
        void (*write)(Encoder&);
    };
    // After the DC, run 63 leads to position 1 + 63 = 64, one past the end. Sixty-four codes with
    // run 0 get there one step at a time, and a row of zero bits matches no code at all.
    const Case cases[] = {
        {"run past the last position", [](Encoder& e) { e.out.put(0, 8); e.escape(63, 1); }},
        {"a 64th coefficient",
         [](Encoder& e) {
             e.out.put(0, 8);
             for (int i = 0; i < 64; ++i)
                 e.code(0, 1);
         }},
        {"twelve zero bits", [](Encoder& e) { e.out.put(0, 8); e.out.put(0, 16); }},
        {"nothing at all", [](Encoder&) {}},
    };
    for (const Case& c : cases) {
        Encoder e;
        e.intraheader();
        c.write(e);
        e.out.put(MADCODE_EOB, MADCODE_EOBLEN);
        int result;
        auto f = decode(e.out.finish(), &result);
        EXPECT_EQ(result, 0) << c.what;
        // The damage lies in the first macroblock, and nothing decoded before it may show: the
        // whole picture has to equal the reference.
        EXPECT_EQ(f, ref) << c.what;
    }
    // 63 coefficients fill the block exactly: not damaged.
    Encoder full;
    full.intraheader();
    // Run 0 each time fills positions 1 to 63, one code fewer than in the damaged case above.
    full.block(0, std::vector<std::pair<int, int>>(63, {0, 1}));
    for (int b = 1; b < 6; ++b)
        full.block(0, {});
    // The other eight macroblocks are written out so that the frame is complete and the result
    // depends on the full block.
    for (int m = 1; m < 9; ++m) {
        full.allpredicted(0, 0);
        for (int b = 0; b < 6; ++b)
            full.delta(0);
    }
    int result;
    decode(full.out.finish(), &result);
    EXPECT_EQ(result, 1);
}

TEST_F(MadPredicted, PredictedBlockWithoutReferenceIsDamaged)
{
    Encoder e;
    e.allpredicted(0, 0);
    auto data = e.out.finish();
    std::vector<uint32_t> f(W * H / 2, 7);
    MAD_startframe(data.data(), (uint32_t)data.size(), 1, 1);
    EXPECT_EQ(MAD_decodemacroblock(nullptr, f.data(), W, H, 0, 0), 0);
    // There is no reference to copy, so the macroblock falls back to mid grey, as in a key frame.
    EXPECT_EQ(f[0], 0x40404040u);
    EXPECT_EQ(f[8], 7u);   // only its own macroblock is written
}

TEST(MadFrameSize, FramesThatDoNotFitAreRefused)
{
    std::vector<uint32_t> f(320 * 400 / 2, 5);
    const uint8_t data[4] = {};
    // A pixel takes two bytes: 320 x 400 x 2 = 256000 just fits, while width 336 needs 268800.
    EXPECT_EQ(MAD_framefits(320, 400, 256000), 1);
    EXPECT_EQ(MAD_framefits(336, 400, 256000), 0);
    EXPECT_EQ(MAD_framefits(0, 16, 256000), 0);
    // Sides must be positive multiples of 16. The product of -16 and -16 would look small enough,
    // and 65536 x 65536 wraps to 0 in 32 bits, so a size check on the product alone would accept
    // both.
    EXPECT_EQ(MAD_framefits(24, 16, 256000), 0);
    EXPECT_EQ(MAD_framefits(-16, -16, 256000), 0);
    EXPECT_EQ(MAD_framefits(65536, 65536, 0xFFFFFFFF), 0);
    EXPECT_EQ(MAD_decodeframe(data, 4, 0, 1, nullptr, f.data(), 336, 400, 256000), -1);
    EXPECT_EQ(MAD_decodeframe(data, 4, 0, 1, nullptr, f.data(), 40, 16, 256000), -1);
    EXPECT_EQ(f.front(), 5u);
    EXPECT_EQ(f.back(), 5u);
    // A macroblock outside the frame is not decoded.
    MAD_startframe(data, 4, 0, 1);
    // Column 32 lies beyond a frame of width 32, and column 8 is not on a macroblock boundary.
    // Both return 0 without even the grey filler being written.
    EXPECT_EQ(MAD_decodemacroblock(nullptr, f.data(), 32, 32, 32, 0), 0);
    EXPECT_EQ(MAD_decodemacroblock(nullptr, f.data(), 32, 32, 8, 0), 0);
    EXPECT_EQ(f.front(), 5u);
}

} // namespace
