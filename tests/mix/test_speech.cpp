/*
 * Tests the bit reader, pulse codes, headers and packet decoding of the speech codec, then the
 * frame decoder of the vocoder. Speech tests write codes into a BitWriter and decode them either a
 * subframe at a time with SPEECH_pulses or as a packet with SPEECH_packet. Both decoders keep
 * state between calls, so the order of packets or frames decides several of the expected values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mix/sdecode.h"
#include "speechbits.h"

using namespace speechtest;

namespace {

// Decodes one subframe from the start of the writer's bytes. Tests may write just the first few
// symbols: bits past the end read as zeros, and zeros decode to pulse 0 in either code.
std::vector<int> pulses(BitWriter& w, bool vlc)
{
    SPEECHBITS b;
    SPEECH_bitsinit(&b, w.bytes.data(), int32_t(w.bytes.size()));
    std::vector<int> p(SPEECH_PULSES);
    SPEECH_pulses(&b, vlc, p.data());
    return p;
}

} // namespace

TEST(SpeechCodec, BitsAreReadLeastSignificantFirst)
{
    const uint8_t data[2] = {0xB5, 0x03};   // 1011 0101, 0000 0011
    SPEECHBITS b;
    SPEECH_bitsinit(&b, data, 2);
    EXPECT_EQ(SPEECH_bits(&b, 3), 5u);
    // The five bits left in 0xB5 are 10110, or 22; bit 0 of the next byte becomes the sixth bit
    // and adds 32, giving 54.
    EXPECT_EQ(SPEECH_bits(&b, 6), 54u);   // bits 3..7 of the first byte, bit 0 of the second
    EXPECT_EQ(SPEECH_bits(&b, 1), 1u);
    EXPECT_FALSE(b.overrun);
    // Ten of the 16 bits are used, so six zero bits remain and the read runs two bits over. That
    // partial shortage is enough to set overrun.
    EXPECT_EQ(SPEECH_bits(&b, 8), 0u);   // past the end: zeros
    EXPECT_TRUE(b.overrun);
}

TEST(SpeechCodec, VariableLengthCodeInBothContexts)
{
    // Context 0 codes, then each value's next context is shown by the
    // context-1 code that follows a non-trivial symbol.
    struct { const char* code0; const char* code1; int value; } table[] = {
        {"00", "00", 0},         {"01", "010", -1},       {"10", "011", 1},
        {"1100", "100", -2},     {"1101", "101", 2},      {"11100", "1100", -3},
        {"11101", "1101", 3},    {"111100", "11100", -4}, {"111101", "11101", 4},
        {"1111100", "111100", -5}, {"1111101", "111101", 5}, {"11111100", "1111100", -6},
        {"11111101", "1111101", 6},
    };
    for (auto& e : table) {
        // "100" after the code reads +1 in context 0 and -2 in context 1,
        // so it shows the context the symbol left behind.
        int after = e.value >= -1 && e.value <= 1 ? 1 : -2;
        // Take the row for 2. Here 1101 then 100 gives 2 and -2, as a 2 leaves context 1 behind.
        // In the second half 1101, 101, 100 gives 2, 2, -2, so the symbol under test sits at p[1].
        BitWriter w0;
        w0.code(e.code0);
        w0.code("100");
        auto p = pulses(w0, true);
        EXPECT_EQ(p[0], e.value) << e.code0;
        EXPECT_EQ(p[1], after) << e.code0;
        // A +2 first puts the decoder in context 1.
        BitWriter w1;
        w1.code("1101");
        w1.code(e.code1);
        w1.code("100");
        p = pulses(w1, true);
        EXPECT_EQ(p[1], e.value) << e.code1;
        EXPECT_EQ(p[2], after) << e.code1;
    }
}

TEST(SpeechCodec, EscapeAndRunSymbols)
{
    BitWriter w;
    w.code("11111110" "0" "1");        // escape, magnitude 7, positive
    // After the escape prefix the magnitude is 7 plus the number of ones before a zero, followed
    // by a sign bit. The ones in 1 and 110 make three, so this is 10, and the sign bit 0 makes it
    // negative.
    w.code("1111110" "1" "110" "0");   // context 1 escape: 8 + 2 more ones, negative
    w.code("1111111");                 // context 1 run
    w.put(3, 6);                       // 3 + 7 zeros
    // The run fills places 2 to 11, so this symbol lands at 12. Still in context 1, these bits and
    // the zeros after them would read as 100, which is -2.
    w.code("10");                      // back in context 0: +1
    auto p = pulses(w, true);
    EXPECT_EQ(p[0], 7);
    EXPECT_EQ(p[1], -10);
    for (int i = 2; i < 12; ++i)
        EXPECT_EQ(p[i], 0) << i;
    EXPECT_EQ(p[12], 1);
}

TEST(SpeechCodec, RunIsCutAtTheSubframeEnd)
{
    BitWriter w;
    // Fifty +1 symbols leave four of the 54 places and keep context 0, where the run code has
    // eight ones.
    for (int i = 0; i < 50; ++i)
        w.code("10");
    w.code("11111111");   // run of 63 + 7 with 4 places left
    w.put(63, 6);
    w.code("10");         // belongs to the next subframe
    SPEECHBITS b;
    SPEECH_bitsinit(&b, w.bytes.data(), int32_t(w.bytes.size()));
    int p[SPEECH_PULSES];
    SPEECH_pulses(&b, true, p);
    EXPECT_EQ(p[49], 1);
    for (int i = 50; i < 54; ++i)
        EXPECT_EQ(p[i], 0);
    // The reader must stop right after the run's 6-bit count. The 66 zeros that do not fit are
    // dropped, not carried over, and the next symbol is untouched.
    EXPECT_EQ(SPEECH_bits(&b, 2), 1u);   // "10" read first bit first: 1 then 0
}

TEST(SpeechCodec, TernaryCode)
{
    // In this code 10 means -2, while in context 0 of the variable-length code it means +1, so the
    // vlc flag must match the writer.
    BitWriter w;
    w.code("0" "10" "11");
    auto p = pulses(w, false);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], -2);
    EXPECT_EQ(p[2], 2);
}

TEST(SpeechCodec, HeaderSetsThresholdAndGainTable)
{
    BitWriter w;
    header(w, 4, 2, 10);
    SPEECHBITS b;
    SPEECH_bitsinit(&b, w.bytes.data(), int32_t(w.bytes.size()));
    SPEECHSTATE st;
    SPEECH_header(&st, &b);
    // The threshold is 32 minus the first field, 4. The first gain is 24, against 8 for a zero
    // field in a later test, and each further gain is 1.05 times the one before.
    EXPECT_EQ(st.threshold, 28);
    EXPECT_FLOAT_EQ(st.gains[0], 24.0f);
    EXPECT_FLOAT_EQ(st.gains[1], 24.0f * 1.05f);
    // 24 times 1.05 to the 63rd is about 519. The margin is relative, because rounding errors can
    // add up over 63 float multiplications.
    EXPECT_NEAR(st.gains[63], 24.0 * std::pow(1.05, 63), 24.0 * std::pow(1.05, 63) * 1e-4);
}

TEST(SpeechCodec, PacketHeaderFollowsItsFlagByte)
{
    // A nonzero flag byte of any of these forms means that a header follows. 0x80 has its lowest
    // bit clear, so testing that bit alone would miss it.
    for (uint8_t flag : {uint8_t(1), uint8_t(0xFF), uint8_t(0x80)}) {
        BitWriter w;
        packetheader(w, 4, 2, 10, flag);
        zeroparams(w, 0);
        std::vector<float> out(SPEECH_FRAME);
        SPEECHSTATE st{};
        SPEECH_packet(&st, w.bytes.data(), int32_t(w.bytes.size()), out.data(), 1);
        EXPECT_EQ(st.threshold, 28) << int(flag);
        EXPECT_FLOAT_EQ(st.gains[0], 24.0f) << int(flag);
        EXPECT_FLOAT_EQ(st.gains[1], 24.0f * 1.05f) << int(flag);
    }
}

TEST(SpeechCodec, PulseOnTheGridAndItsHalfBandNeighbours)
{
    for (int mode = 0; mode < 2; ++mode) {
        BitWriter w;
        packetheader(w, 0, 0, 0);   // threshold 32, gain 8
        singlepulseframe(w, mode);
        std::vector<float> out(SPEECH_FRAME);
        SPEECHSTATE st;
        EXPECT_EQ(SPEECH_packet(&st, w.bytes.data(), int32_t(w.bytes.size()), out.data(), 1), SPEECH_FRAME);
        // Mode 1 leaves the pulse alone at full gain. Mode 0 halves the gain to 4 and fills the
        // odd samples beside it with weighted copies, out[1] being about 2.39.
        if (mode == 1) {
            EXPECT_FLOAT_EQ(out[0], 8.0f);
            EXPECT_FLOAT_EQ(out[1], 0.0f);
        } else {
            EXPECT_FLOAT_EQ(out[0], 4.0f);   // gain halved
            EXPECT_FLOAT_EQ(out[1], 4.0f * 0.59738594f);
            EXPECT_FLOAT_EQ(out[3], 4.0f * -0.11459156f);
            EXPECT_FLOAT_EQ(out[5], 4.0f * 0.01803268f);
            EXPECT_FLOAT_EQ(out[7], 0.0f);
        }
        // A subframe is 108 samples long, so this checks that the pulse does not spill into the
        // later ones.
        for (int i = 108; i < SPEECH_FRAME; ++i)
            ASSERT_EQ(out[i], 0.0f) << i;
    }
}

TEST(SpeechCodec, LongTermPartRepeatsTheExcitationAfterTheLag)
{
    BitWriter w;
    packetheader(w, 0, 0, 0);
    zeroparams(w, 0);
    // Each subframe has 20 bits of parameters (8, 4, 6, 1 and 1) and then 54 pulse codes. In
    // subframe 0 the code 0010 holds two symbols, 0 and +1; pulses lie two samples apart, so the
    // second falls on sample 2. The filler loop starts at 2 there to keep the total at 54.
    for (int k = 0; k < 4; ++k) {
        w.put(k == 1 ? 2 : 0, 8);        // subframe 1 looks 110 back
        w.put(k == 1 ? 15 : 0, 4);       // gain 1
        w.put(0, 6);
        w.put(0, 1);
        w.put(1, 1);
        w.code(k == 0 ? "0010" : "00");  // +1 at position 2
        for (int j = k == 0 ? 2 : 1; j < 54; ++j)
            w.code("00");
    }
    std::vector<float> out(SPEECH_FRAME);
    SPEECHSTATE st;
    SPEECH_packet(&st, w.bytes.data(), int32_t(w.bytes.size()), out.data(), 1);
    EXPECT_FLOAT_EQ(out[2], 8.0f);
    EXPECT_FLOAT_EQ(out[108 + 4], 8.0f);   // 112 - 110 = 2
}

TEST(SpeechCodec, PacketWithoutHeaderKeepsTheGainTable)
{
    BitWriter w;
    packetheader(w, 6, 3, 20);
    zeroparams(w, 40);
    for (int k = 0; k < 4; ++k) {
        // Covers the same 20 parameter bits in one call. With them all zero, each pulse takes a
        // single bit.
        w.put(0, 20);
        for (int j = 0; j < 54; ++j)
            w.code("0");
    }
    std::vector<float> out(SPEECH_FRAME * 2);
    SPEECHSTATE st;
    SPEECH_packet(&st, w.bytes.data(), int32_t(w.bytes.size()), out.data(), 1);
    float g1 = st.gains[1];
    // A zero flag byte means no header. The threshold 26, from 32 - 6, and the gains must
    // therefore survive from the first packet, whatever the frame bits decode to.
    std::vector<uint8_t> next = {0};
    next.insert(next.end(), w.bytes.begin() + 3, w.bytes.end());   // any frame bits
    SPEECH_packet(&st, next.data(), int32_t(next.size()), out.data(), 1);
    EXPECT_EQ(st.threshold, 26);
    EXPECT_FLOAT_EQ(st.gains[1], g1);
}

TEST(SpeechCodec, TruncatedPacketStopsAtItsEnd)
{
    BitWriter w;
    packetheader(w, 0, 0, 0);
    zeroparams(w, 0);
    // Has room for the four frames asked for, though the bytes given do not fill even one.
    std::vector<float> out(SPEECH_FRAME * 4);
    SPEECHSTATE st;
    // Decodes (zeros past the end) but never reads beyond the bytes given.
    EXPECT_LE(SPEECH_packet(&st, w.bytes.data(), int32_t(w.bytes.size()), out.data(), 4), SPEECH_FRAME);
}

namespace {
// Builds a frame with the pitch in 256ths, low byte first, and the gain in 256ths. A pitch of 40 *
// 256 is stored as 00 28, and a gain of 128 means 0.5. Pitch 0 marks the frame as unvoiced; the
// other bytes stay zero.
std::vector<uint8_t> vframe(int pitch256, int gain256)
{
    std::vector<uint8_t> f(VOCODER_BYTES, 0);
    f[0] = uint8_t(pitch256);
    f[1] = uint8_t(pitch256 >> 8);
    f[2] = uint8_t(gain256);
    return f;
}
} // namespace

TEST(Vocoder, VoicedThenUnvoicedKeepsTheVoicedFrameOnce)
{
    VOCODERSTATE st{};
    float out[VOCODER_FRAME];
    auto voiced = vframe(40 * 256, 128);
    VOCODER_frame(&st, voiced.data(), out);   // no previous voiced frame: silence
    for (float v : out)
        ASSERT_EQ(v, 0.0f);
    VOCODER_frame(&st, voiced.data(), out);
    // With gain 0.5 and pitch 40 this is about 6689.
    float amp = 0.5f / std::sqrt(240.0f / 40.0f) * 32767.0f;
    EXPECT_FLOAT_EQ(out[0], amp);
    EXPECT_EQ(out[1], 0.0f);
    // Counting from 40 down to 0 takes 41 samples, so the pulses are 41 apart, not 40.
    EXPECT_FLOAT_EQ(out[41], amp);             // counter from 40 down to 0
    auto unvoiced = vframe(0, 128);
    VOCODER_frame(&st, unvoiced.data(), out);  // still the voiced values
    // This frame was given unvoiced data but still plays pulses from the frame before; the change
    // is heard one call later.
    int pulses = 0;
    for (float v : out)
        pulses += v != 0.0f;
    EXPECT_EQ(pulses, 4);
    VOCODER_frame(&st, unvoiced.data(), out);  // now noise
    // About 1832. The noise runs from 0 up to this and does not go negative; the 0.01 below allows
    // for float rounding.
    float noiseamp = 0.5f / std::sqrt(80.0f) * 32767.0f;
    int nonzero = 0;
    float largest = 0.0f;
    for (float v : out) {
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, noiseamp + 0.01f);
        nonzero += v != 0.0f;
        largest = std::max(largest, v);
    }
    EXPECT_GT(nonzero, 100);
    EXPECT_GE(largest, 0.8f * noiseamp);   // the noise spans the amplitude
}

TEST(Vocoder, OutputIsClampedToFullScale)
{
    VOCODERSTATE st{};
    float out[VOCODER_FRAME];
    auto f = vframe(256, 255);
    for (int i = 3; i < 13; ++i)
        f[i] = 0x7F;
    // The first call from a cleared state gives silence, as the test above shows, so one call
    // would not try the clamp. Both limits are inclusive.
    for (int n = 0; n < 4; ++n) {
        VOCODER_frame(&st, f.data(), out);
        for (float v : out) {
            ASSERT_LE(v, 32767.0f);
            ASSERT_GE(v, -32767.0f);
        }
    }
}
