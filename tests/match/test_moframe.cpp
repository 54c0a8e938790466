// Frame decoding: delta streams, ADPCM codes, the four-frame window, raw
// readers, and frames turned into poses with heading, mirror,
// interpolation and blending.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "cmn/fixmath.h"
#include "match/mo.h"
#include "match/moframe.h"
#include "match/movec.h"
#include "motionwriter.h"

namespace {

using motest::Library;
using motest::Motion;

// A bare header with valueCount and the widths of words 10.. .
std::vector<uint8_t> header(int vc, const std::vector<uint8_t>& widths)
{
    std::vector<uint8_t> h(size_t(MOH_SIZE + vc), 0);
    h[MOH_VALUECOUNT] = uint8_t(vc);
    for (size_t i = 0; i < widths.size(); ++i)
        h[MOH_WIDTHS + 10 + i] = widths[i];
    return h;
}

// Little-endian frame words.
std::vector<uint8_t> words(const std::vector<uint16_t>& w)
{
    std::vector<uint8_t> b;
    for (uint16_t v : w) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    return b;
}

int16_t wordof(const int16_t* frame, int k)
{
    return int16_t(mo_rd16(reinterpret_cast<const uint8_t*>(frame), uint32_t(2 * k)));
}

// The decoders a frame may take: the plain loops, and the vector paths
// where the machine has them (restored to on when the test ends).
struct Decoders {
    std::vector<bool> vector{false};
    Decoders()
    {
        if (MOVEC_enable(true))
            vector.push_back(true);
        MOVEC_enable(false);
    }
    ~Decoders() { MOVEC_enable(true); }
};

// One delta frame by either decoder; 'prev' exactly as long as its words,
// so a vector read past them is caught.
void deltaframe(bool vector, const std::vector<uint8_t>& h, const std::vector<uint8_t>& raw,
                const std::vector<uint8_t>& prev, int16_t* out)
{
    if (!vector) {
        MO_deltaframe(h.data(), raw.data(), prev.data(), out);
        return;
    }
    MotionDeltaPlan plan;
    ASSERT_TRUE(MOVEC_plan(&plan, h.data()));
    MOVEC_deltaframe(&plan, int32_t(mo_rd16(h.data(), MOH_VALUECOUNT)), raw.data(), prev.data(), false, out);
}

void adpcmframe(bool vector, const std::vector<uint8_t>& h, const std::vector<uint8_t>& raw,
                const std::vector<uint8_t>& prev, int16_t* out, int16_t* index)
{
    if (vector)
        MOVEC_adpcmframe(int32_t(mo_rd16(h.data(), MOH_VALUECOUNT)), raw.data(), prev.data(), false, out, index);
    else
        MO_adpcmframe(h.data(), raw.data(), prev.data(), out, index);
}

TEST(MotionDelta, BitStreamValuesAgainstThePreviousFrame)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> widths;
        std::vector<uint16_t> stream;   // words 10..
        std::vector<int16_t> prev, want;
    } cases[] = {
        {"width 3 bits 111 is -1", {3}, {0xE000, 0}, {100}, {99}},
        {"width 0 keeps the value", {0, 3}, {0x6000, 0}, {7, 5}, {7, 8}},
        {"32767 plus one wraps", {2}, {0x4000, 0}, {32767}, {-32768}},
        {"values cross word boundaries", {12, 12, 12}, {0x0010, 0x02FF, 0xF000, 0}, {0, 0, 0}, {1, 2, -1}},
        {"full 16-bit deltas", {16, 16}, {0x8000, 0x7FFF, 0, 0}, {0, 0}, {-32768, 32767}},
    };
    for (const Case& c : cases) {
        const int vc = 9 + int(c.widths.size());
        auto h = header(vc, c.widths);
        std::vector<uint16_t> raw(10, 0);
        raw.insert(raw.end(), c.stream.begin(), c.stream.end());
        std::vector<uint16_t> prevw(10, 0);
        for (int16_t v : c.prev)
            prevw.push_back(uint16_t(v));
        auto rb = words(raw), pb = words(prevw);
        for (bool vector : Decoders().vector) {
            int16_t out[MO_FRAMEWORDS] = {};
            deltaframe(vector, h, rb, pb, out);
            for (size_t i = 0; i < c.want.size(); ++i)
                EXPECT_EQ(wordof(out, int(10 + i)), c.want[i]) << c.what << " value " << i << " vector " << vector;
        }
    }
}

TEST(MotionAdpcm, CodesStepsAndIndexes)
{
    struct Case {
        int code, index;
        int16_t prev, want;
        int nextindex;
    } cases[] = {
        {0, 0, 50, 50, 0},         // 7 >> 3 = 0
        {7, 0, 50, 61, 8},         // 0 + 1 + 3 + 7
        {15, 0, 50, 39, 8},        // the same, negated
        {4, 88, 0, int16_t(32767 + 4095), 88},   // wraps; the index stays at 88
        {1, 15, 10, 10 + 3 + 7, 14},    // step 31: 3 + 7
    };
    for (const Case& c : cases) {
        auto h = header(10, {0});
        auto rb = words({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint16_t(c.code)});
        auto pb = words({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint16_t(c.prev)});
        for (bool vector : Decoders().vector) {
            int16_t out[MO_FRAMEWORDS] = {};
            int16_t index[MO_FRAMEWORDS] = {};
            index[10] = int16_t(c.index);
            adpcmframe(vector, h, rb, pb, out, index);
            EXPECT_EQ(wordof(out, 10), int16_t(c.want)) << "code " << c.code << " vector " << vector;
            EXPECT_EQ(index[10], c.nextindex) << "code " << c.code << " vector " << vector;
        }
    }
}

TEST(MotionAdpcm, FourCodesAWordLowNibbleFirst)
{
    auto h = header(14, {0, 0, 0, 0, 0});
    auto rb = words({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF710, 0x0007});
    auto pb = words(std::vector<uint16_t>(15, 100));
    for (bool vector : Decoders().vector) {
        int16_t out[MO_FRAMEWORDS] = {};
        int16_t index[MO_FRAMEWORDS] = {};
        adpcmframe(vector, h, rb, pb, out, index);
        EXPECT_EQ(wordof(out, 10), 100) << vector;   // code 0
        EXPECT_EQ(wordof(out, 11), 101) << vector;   // code 1: 0 + 1
        EXPECT_EQ(wordof(out, 12), 111) << vector;   // code 7
        EXPECT_EQ(wordof(out, 13), 89) << vector;    // code 15
        EXPECT_EQ(wordof(out, 14), 111) << vector;   // code 7, from the second word
    }
}

// The vector paths give the plain loops' values, bit for bit, on frames of
// every length with any widths, codes, step indexes and previous values:
// whole 32-value rounds and short tails, the previous frame read both from
// a decoded buffer and from an exactly sized one (as frame 0 in the archive).
TEST(MotionVector, GivesThePlainLoopsValuesOnRandomFrames)
{
    if (!MOVEC_enable(true))
        GTEST_SKIP() << "no vector decoder on this machine";
    std::mt19937 rng(35);
    auto below = [&](uint32_t n) { return int(rng() % n); };
    for (int trial = 0; trial < 3000; ++trial) {
        const int vc = trial < 74 ? 10 + trial : 10 + below(74);
        std::vector<uint8_t> widths;
        uint32_t bits = 0;
        for (int k = 10; k <= vc; ++k) {
            const int pick = below(8);
            widths.push_back(uint8_t(pick == 0 ? 0 : pick == 1 ? 16 : below(17)));
            bits += widths.back();
        }
        auto h = header(vc, widths);
        // The frame exactly as long as its coding needs.
        const bool adpcm = trial % 2;
        std::vector<uint16_t> w(size_t(adpcm ? 10 + (vc - 9 + 3) / 4 : 12 + bits / 16));
        for (uint16_t& x : w)
            x = uint16_t(rng());
        const auto rb = words(w);
        std::vector<uint16_t> pw(size_t(vc + 1));
        for (uint16_t& x : pw)
            x = uint16_t(rng());
        const auto pb = words(pw);
        std::vector<uint8_t> padded(2 * MO_FRAMEWORDS, 0);
        std::copy(pb.begin(), pb.end(), padded.begin());
        int16_t index[MO_FRAMEWORDS];
        for (int k = 0; k < MO_FRAMEWORDS; ++k)
            index[k] = int16_t(below(100) - 5);   // a few outside 0..88, clamped
        int16_t want[MO_FRAMEWORDS] = {}, got[MO_FRAMEWORDS] = {}, fromwhole[MO_FRAMEWORDS] = {};
        int16_t wantindex[MO_FRAMEWORDS], gotindex[MO_FRAMEWORDS], wholeindex[MO_FRAMEWORDS];
        std::copy(index, index + MO_FRAMEWORDS, wantindex);
        std::copy(index, index + MO_FRAMEWORDS, gotindex);
        std::copy(index, index + MO_FRAMEWORDS, wholeindex);
        MotionDeltaPlan plan;
        if (adpcm) {
            MO_adpcmframe(h.data(), rb.data(), pb.data(), want, wantindex);
            MOVEC_adpcmframe(vc, rb.data(), pb.data(), false, got, gotindex);
            MOVEC_adpcmframe(vc, rb.data(), padded.data(), true, fromwhole, wholeindex);
        } else {
            ASSERT_TRUE(MOVEC_plan(&plan, h.data()));
            MO_deltaframe(h.data(), rb.data(), pb.data(), want);
            MOVEC_deltaframe(&plan, vc, rb.data(), pb.data(), false, got);
            MOVEC_deltaframe(&plan, vc, rb.data(), padded.data(), true, fromwhole);
        }
        for (int k = 10; k <= vc; ++k) {
            ASSERT_EQ(got[k], want[k]) << "trial " << trial << " value " << k << (adpcm ? " adpcm" : " delta");
            ASSERT_EQ(fromwhole[k], want[k]) << "trial " << trial << " value " << k;
        }
        // Every step index, those past the last value left as they were.
        for (int k = 0; k < MO_FRAMEWORDS; ++k) {
            ASSERT_EQ(gotindex[k], wantindex[k]) << "trial " << trial << " index " << k;
            ASSERT_EQ(wholeindex[k], wantindex[k]) << "trial " << trial << " index " << k;
        }
    }
}

// Widths outside the format get no plan (the cache decodes such a motion
// with the plain loop); the archive check refuses them anyway.
TEST(MotionVector, NoPlanForAWidthAboveSixteen)
{
    MotionDeltaPlan plan;
    EXPECT_TRUE(MOVEC_plan(&plan, header(12, {16, 0, 16}).data()));
    EXPECT_FALSE(MOVEC_plan(&plan, header(12, {3, 17, 0}).data()));
    EXPECT_EQ(plan.header, nullptr);
}

TEST(MotionEvents, MirrorSwapsSidesKeepsNeutralBitsDropsTheRest)
{
    struct Case {
        uint32_t in, out;
    } cases[] = {
        {0x2, 0x4},   {0x4, 0x2},     {0x20, 0x100}, {0x100, 0x20}, {0x2000, 0},
        {0x601, 0x601}, {0x38, 0x1C0}, {0x1C0, 0x38}, {0xFFFF, 0x7FF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MO_mirrorevents(c.in), c.out) << std::hex << c.in;
}

TEST(MotionQuat, HemisphereFlipsTheFartherSign)
{
    const Fixed r[4] = {0, 0, 0, MO_ONE};
    Fixed near[4] = {100, 0, 0, 60000};
    MO_samehemisphere(r, near);
    EXPECT_EQ(near[3], 60000);
    Fixed far[4] = {100, 0, 0, -60000};
    MO_samehemisphere(r, far);
    EXPECT_EQ(far[0], -100);
    EXPECT_EQ(far[3], 60000);
    Fixed tie[4] = {MO_ONE, 0, 0, 0};   // equally far both ways: negated
    MO_samehemisphere(r, tie);
    EXPECT_EQ(tie[0], -MO_ONE);
}

// A motion whose value 10.. runs along a smooth curve, frame by frame.
Motion curve(motest::Coding coding, int frames, uint32_t rotMask = 0x3)
{
    Motion m = motest::shaped(0x1, rotMask);
    m.coding = coding;
    for (int f = 0; f < frames; ++f) {
        motest::Words w = m.blank();
        w[1] = int16_t(f == 3 ? 0x6 : 0);
        w[2] = int16_t(f * 7);
        w[3] = int16_t(f * 32);
        w[4] = int16_t(f * 16 * 5);
        w[5] = 52 * 16;
        w[7] = int16_t(100 + f);
        for (int k = 10; k <= m.valueCount; ++k)
            w[size_t(k)] = int16_t(std::lround(300 * std::sin(0.15 * f + k)));
        m.frames.push_back(w);
    }
    return m;
}

struct Decoding : ::testing::TestWithParam<motest::Coding> {};

void decodeall(const Motion& m);

// Every frame decodes to what the writer says the decoder will see, going
// forward, back and jumping, and the lossy codes stay near the source.
TEST_P(Decoding, EveryFrameInAnyOrderMatchesTheWriter)
{
    for (bool vector : Decoders().vector)
        for (uint32_t rotMask : {0x3u, 0xFFFFu}) {
            MOVEC_enable(vector);
            SCOPED_TRACE(testing::Message() << "vector " << vector << " rotations " << rotMask);
            decodeall(curve(GetParam(), 24, rotMask));
        }
}

INSTANTIATE_TEST_SUITE_P(Codings, Decoding,
                         ::testing::Values(motest::Coding::Plain, motest::Coding::Delta,
                                           motest::Coding::Adpcm, motest::Coding::Mixed));

void decodeall(const Motion& m)
{
    const motest::Coding coding = m.coding;
    std::vector<motest::Words> expect;
    std::string entry = motest::encode(m, &expect);
    Library lib({"AAAAAA", "M"}, motest::archive({{"AAAAAA", entry}, {"M", entry}}));
    ASSERT_EQ(lib.loaded, 1);
    FrameCache cache{};
    cache.tag = -1;
    MO_bindcache(&cache, &lib.descs[1]);
    std::vector<int> order;
    for (int n = 0; n < 24; ++n)
        order.push_back(n);
    for (int n = 23; n >= 0; n -= 3)
        order.push_back(n);
    order.insert(order.end(), {5, 20, 2, 30, -4});
    for (int n : order) {
        const uint8_t* f = MO_decodeframe(&cache, n);
        ASSERT_NE(f, nullptr);
        int want = n < 0 ? 0 : n > 23 ? 23 : n;
        for (int k = 1; k <= m.valueCount; ++k) {
            int16_t got = int16_t(mo_rd16(f, uint32_t(2 * k)));
            int16_t exp = expect[size_t(want)][size_t(k)];
            ASSERT_EQ(got, exp) << "frame " << n << " word " << k;
            if (coding != motest::Coding::Plain && k >= 10) {
                EXPECT_LE(std::abs(got - m.frames[size_t(want)][size_t(k)]), coding == motest::Coding::Delta ? 0 : 24);
            }
        }
    }
}

TEST(MotionWindow, HoldsFourFramesAndRestartsWhenAskedForAnEarlierOne)
{
    Motion m = curve(motest::Coding::Adpcm, 12);
    std::string entry = motest::encode(m);
    Library lib({"AAAAAA", "M"}, motest::archive({{"AAAAAA", entry}, {"M", entry}}));
    FrameCache cache{};
    cache.tag = -1;
    MO_bindcache(&cache, &lib.descs[1]);
    motest::Library::printed().clear();
    const uint8_t* f5 = MO_decodeframe(&cache, 5);
    EXPECT_EQ(motest::Library::printed(), "adpcm\n");
    EXPECT_EQ(cache.end, 8);   // two past 5
    EXPECT_EQ(cache.first, 4);
    const uint8_t* f4 = MO_decodeframe(&cache, 4);
    EXPECT_EQ(MO_decodeframe(&cache, 5), f5);
    EXPECT_NE(f4, f5);
    EXPECT_EQ(motest::Library::printed(), "adpcm\n");
    MO_decodeframe(&cache, 3);   // before the window: from frame 0 again
    EXPECT_EQ(motest::Library::printed(), "adpcm\nadpcm\n");
    EXPECT_EQ(cache.first, 2);
    EXPECT_EQ(cache.end, 6);
    // Binding the same motion keeps the window; another empties it.
    MO_bindcache(&cache, &lib.descs[1]);
    EXPECT_EQ(cache.end, 6);
    MO_bindcache(&cache, &lib.descs[0]);
    EXPECT_EQ(cache.end, 0);
    EXPECT_EQ(cache.tag, 0);
}

TEST(MotionWindow, PlainMotionsAreUsedInPlaceAndNeverPrint)
{
    Motion m = curve(motest::Coding::Plain, 6);
    std::string entry = motest::encode(m);
    Library lib({"AAAAAA"}, motest::archive({{"AAAAAA", entry}}));
    FrameCache cache{};
    cache.tag = -1;
    MO_bindcache(&cache, &lib.descs[0]);
    motest::Library::printed().clear();
    EXPECT_EQ(MO_decodeframe(&cache, 4), MO_framedata(&lib.descs[0], 4));
    EXPECT_EQ(MO_decodeframe(&cache, 0), MO_header(&lib.descs[0]));
    EXPECT_EQ(motest::Library::printed(), "");
}

TEST(MotionRaw, ReadersClampTheFrameAndMirrorX)
{
    Motion m = curve(motest::Coding::Delta, 5);
    m.rate = MO_HALFRATE;
    std::string entry = motest::encode(m);
    Library lib({"AAAAAA"}, motest::archive({{"AAAAAA", entry}}));
    const MotionDescriptor* d = &lib.descs[0];
    EXPECT_EQ(MO_duration(d), 1024 * 4);
    Fixed r[3];
    MO_rootat(d, 1024 * 2 + 1023, 0, r);   // frame 2 at half rate
    EXPECT_EQ(r[0], 2 * 80 * 4096);
    EXPECT_EQ(r[1], 52 * 16 * 4096);
    MO_rootat(d, 99999, 1, r);   // past the end: the last frame, mirrored
    EXPECT_EQ(r[0], -4 * 80 * 4096);
    MO_contactat(d, -5, 0, r);
    EXPECT_EQ(r[0], 100 * 4096);
    EXPECT_EQ(MO_facingatframe(d, 3 * 1024, 0), 21);
    EXPECT_EQ(MO_facingatframe(d, 3 * 1024, 1), -21);
    EXPECT_EQ(MO_framedata(d, -3), MO_header(d));
    EXPECT_EQ(MO_framedata(d, 77), MO_framedata(d, 4));
    EXPECT_EQ(MO_frameindex(reinterpret_cast<const uint8_t*>(MO_lockheader(d)), 5000), 4);
    EXPECT_EQ(MO_framefrac(MO_lockheader(d), 512), 0x8000u);
}

// One frame of joint 0 and joint 4 vectors and rotations.
struct PoseFrame {
    std::vector<uint8_t> h, f;
};

PoseFrame poseframe(const std::vector<int16_t>& values)
{
    PoseFrame p;
    p.h = header(int(9 + values.size()), {});
    p.h[MOH_VECMASK] = 0x11;   // joints 0 and 4
    p.h[MOH_ROTMASK] = 0x11;
    std::vector<uint16_t> w(10, 0);
    for (int16_t v : values)
        w.push_back(uint16_t(v));
    p.f = words(w);
    return p;
}

TEST(MotionPose, HeadingTurnsTheFirstVectorAndRotationOnly)
{
    // Joint 0 vector (10, 2, 0), joint 4 vector (0, 0, 3); joint 0 rotation
    // the identity, joint 4's (1, 0, 0, 0) in file units.
    PoseFrame p = poseframe({160, 32, 0, 0, 0, 48, 0, 0, 0, 256, 256, 0, 0, 0});
    Pose pose;
    MO_identitypose(&pose);
    MO_framepose(&pose, p.h.data(), p.f.data(), 0, 256);   // a quarter turn
    EXPECT_EQ(pose.joint[0].offset[0], 0);
    EXPECT_EQ(pose.joint[0].offset[1], 2 << 16);
    EXPECT_EQ(pose.joint[0].offset[2], -(10 << 16));
    EXPECT_EQ(pose.joint[4].offset[2], 3 << 16);   // not turned
    Fixed s2, c2;
    fixsincos(-128, &s2, &c2);
    EXPECT_EQ(pose.joint[0].rot[1], s2);
    EXPECT_EQ(pose.joint[0].rot[3], c2);
    EXPECT_EQ(pose.joint[4].rot[0], MO_ONE);
}

TEST(MotionPose, MirrorMovesJointsToTheirPartnersAndReflects)
{
    PoseFrame p = poseframe({160, 32, 48, 16, 32, 48, 10, 20, 30, 256, 1, 2, 3, 4});
    Pose pose;
    MO_identitypose(&pose);
    MO_framepose(&pose, p.h.data(), p.f.data(), 1, 0);
    // First vector: x negated.
    EXPECT_EQ(pose.joint[0].offset[0], -(10 << 16));
    EXPECT_EQ(pose.joint[0].offset[2], 3 << 16);
    // Joint 4 lands on joint 7 with z negated.
    EXPECT_EQ(pose.joint[7].offset[0], 1 << 16);
    EXPECT_EQ(pose.joint[7].offset[2], -(3 << 16));
    EXPECT_EQ(pose.joint[4].offset[0], 0);
    // First rotation (x, y, z, w) becomes (-z, w, -x, y); others (-x, -y, z, w).
    EXPECT_EQ(pose.joint[0].rot[0], -30 * 256);
    EXPECT_EQ(pose.joint[0].rot[1], 256 * 256);
    EXPECT_EQ(pose.joint[0].rot[2], -10 * 256);
    EXPECT_EQ(pose.joint[0].rot[3], 20 * 256);
    EXPECT_EQ(pose.joint[7].rot[0], -256);
    EXPECT_EQ(pose.joint[7].rot[1], -512);
    EXPECT_EQ(pose.joint[7].rot[2], 768);
    EXPECT_EQ(pose.joint[7].rot[3], 1024);
}

TEST(MotionPose, InterpolationUsesSixteenthsAndBlendingMovesTowardTheFrame)
{
    PoseFrame a = poseframe({0, 0, 0, 0, 0, 0, 0, 0, 0, 256, 0, 0, 0, 256});
    PoseFrame b = poseframe({160, 0, 0, 0, 0, 0, 0, 0, 0, 256, 0, 0, 0, 256});
    Pose pose;
    MO_identitypose(&pose);
    MO_interpframes(&pose, a.h.data(), a.f.data(), b.f.data(), 0, 0, 0x8000);
    EXPECT_EQ(pose.joint[0].offset[0], 5 << 16);
    MO_interpframes(&pose, a.h.data(), a.f.data(), b.f.data(), 0, 0, 0x0FFF);   // f = 0
    EXPECT_EQ(pose.joint[0].offset[0], 0);
    MO_interpframes(&pose, a.h.data(), a.f.data(), b.f.data(), 0, 0, 0xFFFF);   // f = 15
    EXPECT_EQ(pose.joint[0].offset[0], (10 << 16) * 15 / 16);
    MO_framepose(&pose, a.h.data(), a.f.data(), 0, 0);
    MO_blendframe(&pose, b.h.data(), b.f.data(), 0, 0, 0x4000);
    EXPECT_EQ(pose.joint[0].offset[0], (10 << 16) / 4);
    MO_interpblend(&pose, a.h.data(), a.f.data(), b.f.data(), 0, 0, 0x8000, MO_ONE);
    EXPECT_EQ(pose.joint[0].offset[0], 5 << 16);
    // A rotation of the other sign blends as the same rotation.
    PoseFrame flipped = poseframe({0, 0, 0, 0, 0, 0, 0, 0, 0, -256, 0, 0, 0, -256});
    MO_framepose(&pose, a.h.data(), a.f.data(), 0, 0);
    MO_blendframe(&pose, flipped.h.data(), flipped.f.data(), 0, 0, 0x8000);
    EXPECT_EQ(pose.joint[0].rot[3], MO_ONE);
    EXPECT_EQ(pose.joint[4].rot[3], MO_ONE);
}

} // namespace
