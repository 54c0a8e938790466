// The delta coder: how one changed word is coded, what an unchanged frame
// costs, and that records turn frames both ways exactly.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "replayfixture.h"

namespace {

// Reads word i low byte first, going through bytes so that the result does not depend on the
// frame's member types.
uint16_t word(const ReplayFrame& f, int i)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&f);
    return uint16_t(p[2 * i] | p[2 * i + 1] << 8);
}

void setword(ReplayFrame& f, int i, uint16_t v)
{
    uint8_t* p = reinterpret_cast<uint8_t*>(&f);
    p[2 * i] = uint8_t(v);
    p[2 * i + 1] = uint8_t(v >> 8);
}

TEST(ReplayCoder, OneChangedWordTakesOneOrTwoBytesByItsSignedDifference)
{
    struct Case {
        uint16_t from, to;
        // Code 1 means one data byte, for differences from -128 to 127; code 2 means two bytes,
        // high byte first. The difference wraps at 16 bits, so 0x7FF0 to 0x8010 is just 0x20, and
        // 0xFFFF to 0 is 1.
        uint32_t code;
        std::vector<uint8_t> data;
    } cases[] = {
        {0, 200, 2, {0x00, 0xC8}},     {5, 4, 1, {0xFF}},          {0, 127, 1, {0x7F}},
        {0, 0xFF80, 1, {0x80}},        {0, 128, 2, {0x00, 0x80}},  {0, 0xFF7F, 2, {0xFF, 0x7F}},
        {0x7FF0, 0x8010, 1, {0x20}},   {0xFFFF, 0, 1, {0x01}},     {0, 0x8000, 2, {0x80, 0x00}},
    };
    // Word 5: its code is bits 5..4 of code byte 1.
    for (const Case& c : cases) {
        ReplayFrame a{}, b{};
        setword(a, 5, c.from);
        setword(b, 5, c.to);
        uint8_t rec[REPLAY_RECORDMAX];
        const uint32_t len = REPLAY_encodeRecord(rec, &a, &b);
        // RECORDMIN covers the two length bytes and all the code bytes; only changed words add
        // data after it.
        ASSERT_EQ(len, REPLAY_RECORDMIN + c.data.size()) << c.from << "->" << c.to;
        EXPECT_EQ(rec[0] << 8 | rec[1], int(len));
        // Four words share a code byte, so word 5 is the second pair of bits in byte 1.
        EXPECT_EQ(rec[2 + 1], c.code << 4) << c.from << "->" << c.to;
        for (uint32_t i = 2; i < REPLAY_RECORDMIN; ++i)
            if (i != 3) {
                EXPECT_EQ(rec[i], 0);
            }
        EXPECT_EQ(std::vector<uint8_t>(rec + REPLAY_RECORDMIN, rec + len), c.data);
        EXPECT_EQ(REPLAY_recordNeeds(rec), len);
        ReplayFrame back = b;
        // Direction 0 undoes the record, turning the later frame into the earlier one; direction 1
        // applies it forwards.
        REPLAY_applyRecord(&back, rec, 0);
        EXPECT_EQ(memcmp(&back, &a, sizeof a), 0);
        REPLAY_applyRecord(&back, rec, 1);
        EXPECT_EQ(memcmp(&back, &b, sizeof b), 0);
    }
}

TEST(ReplayCoder, FirstWordIsTheTopBitsOfTheFirstCodeByte)
{
    ReplayFrame a{}, b{};
    setword(b, 0, 1);
    setword(b, 3, 1000);
    setword(b, REPLAY_FRAMEWORDS - 1, 0xFFFF);
    uint8_t rec[REPLAY_RECORDMAX];
    const uint32_t len = REPLAY_encodeRecord(rec, &a, &b);
    // Word 0 has code 1 in the top two bits (0x40), and word 3 has code 2 in the lowest two
    // (0x02).
    EXPECT_EQ(rec[2], 0x40 | 0x02);
    EXPECT_EQ(rec[REPLAY_RECORDMIN - 1], 0x01);
    // One byte for +1, two for +1000 (0x03E8), and one for the last word, whose 0xFFFF counts as
    // -1.
    EXPECT_EQ(len, REPLAY_RECORDMIN + 1 + 2 + 1);
    // Data in word order.
    EXPECT_EQ(rec[REPLAY_RECORDMIN], 0x01);
    EXPECT_EQ(rec[REPLAY_RECORDMIN + 1], 0x03);
    EXPECT_EQ(rec[REPLAY_RECORDMIN + 2], 0xE8);
    EXPECT_EQ(rec[REPLAY_RECORDMIN + 3], 0xFF);
}

TEST(ReplayCoder, AnUnchangedFrameIsA331ByteRecordOfZeroCodes)
{
    ReplayFrame a{};
    for (int i = 0; i < int(REPLAY_FRAMEWORDS); ++i)
        setword(a, i, uint16_t(i * 977));
    uint8_t rec[REPLAY_RECORDMAX];
    // Two length bytes plus 329 code bytes, one for every four of the 1316 words.
    ASSERT_EQ(REPLAY_encodeRecord(rec, &a, &a), 331u);
    EXPECT_EQ(rec[0], 0x01);
    EXPECT_EQ(rec[1], 0x4B);
    for (uint32_t i = 2; i < 331; ++i)
        ASSERT_EQ(rec[i], 0) << i;
}

TEST(ReplayCoder, RecordsTurnFramesForwardsAndBackwardsExactly)
{
    // A fixed seed, so a failure repeats on every run.
    rtest::Lcg g{7};
    std::vector<ReplayFrame> chain(40);
    for (size_t k = 1; k < chain.size(); ++k) {
        chain[k] = chain[k - 1];
        const int changes = g.range(0, int(REPLAY_FRAMEWORDS));
        for (int c = 0; c < changes; ++c) {
            const int i = g.range(0, REPLAY_FRAMEWORDS - 1);
            // Small, large and wrapping differences.
            const uint32_t d = g.next() % 3 == 0 ? g.next() : uint32_t(g.range(-130, 130));
            setword(chain[k], i, uint16_t(word(chain[k], i) + d));
        }
    }
    std::vector<std::vector<uint8_t>> recs;
    for (size_t k = 1; k < chain.size(); ++k) {
        std::vector<uint8_t> r(REPLAY_RECORDMAX);
        r.resize(REPLAY_encodeRecord(r.data(), &chain[k - 1], &chain[k]));
        ASSERT_LE(r.size(), REPLAY_RECORDMAX);
        recs.push_back(r);
    }
    // The same frame is carried through the whole chain and never reloaded, so an error in one
    // step would also spoil the next.
    ReplayFrame f = chain[0];
    for (size_t k = 0; k < recs.size(); ++k) {
        REPLAY_applyRecord(&f, recs[k].data(), 1);
        ASSERT_EQ(memcmp(&f, &chain[k + 1], sizeof f), 0) << k;
    }
    // The index is unsigned, so it is tested before the decrement and the loop still reaches
    // record 0.
    for (size_t k = recs.size(); k-- > 0;) {
        REPLAY_applyRecord(&f, recs[k].data(), 0);
        ASSERT_EQ(memcmp(&f, &chain[k], sizeof f), 0) << k;
    }
}

TEST(ReplayCoder, EveryWordChangedByMuchGivesTheLargestRecord)
{
    ReplayFrame a{}, b{};
    for (int i = 0; i < int(REPLAY_FRAMEWORDS); ++i)
        setword(b, i, 0x1234);
    uint8_t rec[REPLAY_RECORDMAX];
    // A difference of 0x1234 needs two data bytes in each word: 331 + 2 x 1316 = 2963.
    EXPECT_EQ(REPLAY_encodeRecord(rec, &a, &b), 2963u);
}

} // namespace
