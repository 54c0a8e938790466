/*
 * Feeds hand-made byte lists to the tag reader and offsets to the image address check. readall
 * drives SNDTAG_start and SNDTAG_next and records each result, so a test can compare the whole
 * sequence. A result of 1 is a tag, 0 the proper end and -1 a list that ran out of bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "mix/sndimage.h"
#include "mix/sndtag.h"

namespace {

struct Read {
    int got;
    int tag;
    int32_t length;
    int32_t value;
};

// The closing result is stored too, so the returned list is never empty and back() tells how the
// reading ended. Clearing t each time keeps values of the previous tag out of the next entry.
std::vector<Read> readall(const std::vector<uint8_t>& b)
{
    std::vector<Read> out;
    SNDTAGS r;
    SNDTAG_start(&r, b.data(), int32_t(b.size()), 0);
    for (;;) {
        SNDTAG t{};
        int got = SNDTAG_next(&r, &t);
        out.push_back({got, t.tag, t.length, t.value});
        if (got <= 0)
            return out;
    }
}

} // namespace

TEST(SndTags, ValuesAreBigEndianAndShortOnesSignExtended)
{
    // Sign extension starts from the top bit of the bytes present: 80 00 gives -32768, while 01 00
    // 00 gives 65536. The five-byte value yields 0, yet its length still carries the reader on to
    // the 0xFF.
    struct { std::vector<uint8_t> bytes; int32_t value; int32_t length; } cases[] = {
        {{0x07, 1, 0x3C, 0xFF}, 60, 1},
        {{0x07, 1, 0xFF, 0xFF}, -1, 1},
        {{0x07, 2, 0x80, 0x00, 0xFF}, -32768, 2},
        {{0x07, 3, 0x01, 0x00, 0x00, 0xFF}, 65536, 3},
        {{0x07, 3, 0xFF, 0xFF, 0xFE, 0xFF}, -2, 3},
        {{0x07, 4, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF}, -2, 4},
        {{0x07, 4, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF}, 0x7FFFFFFF, 4},
        {{0x07, 0, 0xFF}, 0, 0},
        {{0x07, 5, 1, 2, 3, 4, 5, 0xFF}, 0, 5},   // longer than 4: no number
    };
    for (auto& c : cases) {
        auto r = readall(c.bytes);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0].got, 1);
        EXPECT_EQ(r[0].value, c.value) << int(c.bytes[1]);
        EXPECT_EQ(r[0].length, c.length);
        EXPECT_EQ(r[1].got, 0);
    }
}

TEST(SndTags, PaddingOpenCloseAndTheLongLengthForm)
{
    // 0xFC is skipped, and 0xFD and 0xFE carry no length byte. After 0x98 the length byte 0xFF
    // announces four more bytes, 00 00 01 00, which make 256. A misread length would land in the
    // 0xAB filler and miss tag 5.
    std::vector<uint8_t> b = {0xFC, 0xFC, 0xFD, 0x80, 1, 0, 0xFE, 0xFC, 0x98, 0xFF, 0, 0, 1, 0};
    b.resize(b.size() + 256, 0xAB);
    b.push_back(0x05);
    b.push_back(1);
    b.push_back(3);
    b.push_back(0xFF);
    auto r = readall(b);
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].tag, 0xFD);
    EXPECT_EQ(r[0].length, 0);
    EXPECT_EQ(r[1].tag, 0x80);
    EXPECT_EQ(r[2].tag, 0xFE);
    EXPECT_EQ(r[3].tag, 0x98);
    EXPECT_EQ(r[3].length, 256);
    EXPECT_EQ(r[4].tag, 5);
    EXPECT_EQ(r[4].value, 3);
    EXPECT_EQ(r[5].got, 0);
}

TEST(SndTags, AListThatRunsPastItsBytesFails)
{
    const std::vector<std::vector<uint8_t>> cases = {
        {},                               // no end
        {0xFC, 0xFC},                     // only padding
        {0x07},                           // no length
        {0x07, 2, 0x01},                  // value cut short
        {0x98, 0xFF, 0, 0},               // long length cut short
        {0x98, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0},   // a huge length
        {0x98, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0},   // a length that would wrap
        {0x07, 1, 1},                     // no 0xFF after the last tag
    };
    for (auto& c : cases) {
        auto r = readall(c);
        // Only the last result counts, since a list may give good tags first: 07 1 1 reads as a
        // tag and then fails for want of the 0xFF.
        EXPECT_EQ(r.back().got, -1) << c.size();
    }
}

TEST(SndImage, AddressesOnlyInsideTheImage)
{
    uint8_t data[16] = {};
    // Offset 16 with length 0 is the end of the image and still valid, but 17 is not. The
    // INT64_MAX cases require a check that does not overflow when offset and length are combined.
    SNDIMAGE im{data, 16};
    EXPECT_EQ(SNDIMG_at(&im, 0, 16), data);
    EXPECT_EQ(SNDIMG_at(&im, 16, 0), data + 16);
    EXPECT_EQ(SNDIMG_at(&im, 12, 4), data + 12);
    EXPECT_EQ(SNDIMG_at(&im, 12, 5), nullptr);
    EXPECT_EQ(SNDIMG_at(&im, -1, 1), nullptr);
    EXPECT_EQ(SNDIMG_at(&im, 17, 0), nullptr);
    EXPECT_EQ(SNDIMG_at(&im, 4, -1), nullptr);
    EXPECT_EQ(SNDIMG_at(&im, INT64_MAX, 1), nullptr);
    EXPECT_EQ(SNDIMG_at(&im, 1, INT64_MAX), nullptr);
}
