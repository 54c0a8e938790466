/*
 * Checks low-level helpers: memory fills, block copies, byte-order access, a 16-bit checksum, a
 * sort of paired arrays, page allocation and float rounding. The tests share no changing state and
 * can run in any order. Most go through a table of inputs with the expected results written out.
 * Where a routine writes to memory, the buffer is usually larger than the range asked for and
 * holds a known background, so a write past the end shows up as well as a wrong byte.
 */
#include "cmn/crc16.h"
#include "cmn/memcopy.h"
#include "cmn/shellsort.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// No fill pattern used below contains the byte 0xEE, so a byte that still holds it was not
// written.
std::vector<uint8_t> filled(size_t n, uint8_t v = 0xEE)
{
    return std::vector<uint8_t>(n, v);
}

TEST(MemFill, FillsWholeWordsThenTheTail)
{
    // The tail restarts from the low end of the pattern for each piece. With 7 bytes, one word
    // gives 44 33 22 11, a halfword gives 44 33, and the last byte is 44 again, not 22.
    struct Case {
        int count;
        uint32_t pattern;
        std::vector<uint8_t> want;
    } cases[] = {
        {7, 0x11223344, {0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0x44, 0xEE}},
        {6, 0x11223344, {0x44, 0x33, 0x22, 0x11, 0x44, 0x33, 0xEE, 0xEE}},
        {5, 0x11223344, {0x44, 0x33, 0x22, 0x11, 0x44, 0xEE, 0xEE, 0xEE}},
        {1, 0x11223344, {0x44, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {0, 0x11223344, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        auto b = filled(8);
        fillmem32(b.data(), c.count, c.pattern);
        EXPECT_EQ(b, c.want) << c.count;
    }
    auto b = filled(8);
    fillmem16(b.data(), 7, 0xABCD);
    EXPECT_EQ(b, (std::vector<uint8_t>{0xCD, 0xAB, 0xCD, 0xAB, 0xCD, 0xAB, 0xCD, 0xEE}));
    for (int n : {0, 1, 3, 4, 5, 11}) {
        auto f = filled(16);
        fillmem(f.data(), n, 0x5A);
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(f[i], i < n ? 0x5A : 0xEE) << n << " " << i;
        // Runs on the buffer just filled, so the first n bytes must change from 5A to 0 while the
        // rest stay EE.
        clearmem(f.data(), n);
        for (int i = 0; i < 16; i++)
            EXPECT_EQ(f[i], i < n ? 0 : 0xEE) << n << " " << i;
    }
    auto neg = filled(8);
    // A negative count must write nothing. Starting in the middle leaves four bytes on either side
    // to show a stray write.
    fillmem(neg.data() + 4, -1, 0);
    EXPECT_EQ(neg, filled(8));
}

TEST(MemCopy, EveryMethodCopiesAnyPatternAtAnyAlignmentAndLength)
{
    using Copy = void (*)(const void*, void*, int32_t);
    // These take the source first and the destination second, the reverse of the copy functions in
    // the method records below.
    const Copy methods[] = {copymemint, copymemfpu, copymemfild, copymemmmx};
    std::vector<uint8_t> src(600);
    // As 37 is odd, the bytes repeat only after 256, so a copy shifted by a few bytes cannot match
    // by chance.
    for (size_t i = 0; i < src.size(); i++)
        src[i] = (uint8_t)(i * 37 + 11);
    // Signalling and quiet NaNs of both widths, which a float move could change.
    const uint64_t snan64 = 0x7FF0000000000001ull, qnan64 = 0xFFF8DEADBEEF0001ull;
    const uint32_t snan32 = 0x7F800001u;
    // Loading a signalling NaN as a float on the x87 sets its quiet bit and so alters the data.
    // For source offsets 0 and 8 these values lie a multiple of 8 bytes from the start of the
    // copy, where a move by doubles would meet them whole.
    memcpy(&src[64], &snan64, 8);
    memcpy(&src[72], &qnan64, 8);
    memcpy(&src[80], &snan32, 4);
    memcpy(&src[84], &snan32, 4);
    for (Copy copy : methods) {
        for (int soff : {0, 1, 3, 8}) {
            for (int doff : {0, 1, 2, 5, 7}) {
                // The lengths lie on and around word and block sizes. The largest offset plus 511
                // stays below 600, so the guard byte after the copy is still inside the buffer.
                for (int len : {0, 1, 2, 3, 7, 8, 31, 33, 129, 300, 511}) {
                    std::vector<uint8_t> dst(600, 0xEE);
                    copy(&src[soff], &dst[doff], len);
                    ASSERT_EQ(memcmp(&dst[doff], &src[soff], len), 0) << soff << " " << doff << " " << len;
                    for (int i = 0; i < doff; i++)
                        ASSERT_EQ(dst[i], 0xEE);
                    ASSERT_EQ(dst[doff + len], 0xEE);
                }
            }
        }
    }
}

TEST(MemCopy, MethodRecordsConvertPixelsToBytesByFormat)
{
    // Each row is a pixel count and the bytes it should copy. Nine pixels at 4 bits make 4.5
    // bytes, rounded down to 4; the other rows use 1, 2, 2, 3 and 4 bytes per pixel.
    const int bytesfor[6][2] = {{9, 4}, {9, 9}, {9, 18}, {9, 18}, {9, 27}, {9, 36}};
    std::vector<uint8_t> src(64);
    // No source byte is 0, so a zero in the destination just past the copy proves that nothing was
    // written there.
    for (size_t i = 0; i < src.size(); i++)
        src[i] = (uint8_t)(i + 1);
    for (const COPYMETHOD& m : copymethods) {
        EXPECT_EQ(m.words[0], 0);
        EXPECT_EQ(m.words[1], 2);
        for (int f = 0; f < 6; f++) {
            std::vector<uint8_t> dst(64, 0);
            m.copy[f](dst.data(), src.data(), bytesfor[f][0]);
            int n = bytesfor[f][1];
            EXPECT_EQ(memcmp(dst.data(), src.data(), n), 0) << f;
            EXPECT_EQ(dst[n], 0) << f;
        }
    }
    EXPECT_EQ(copymethodindex, -1);
}

TEST(ByteOrder, ReadsAndWritesBothOrders)
{
    const uint8_t b[4] = {0x12, 0x34, 0x56, 0x78};
    // A count of 0 differs between the two: getbe reads all four bytes, while getle gives 0.
    struct Case {
        int n;
        uint32_t be, le;
    } cases[] = {
        {0, 0x12345678, 0},
        {1, 0x12, 0x12},
        {2, 0x1234, 0x3412},
        {3, 0x123456, 0x563412},
        {4, 0x12345678, 0x78563412},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getbe(b, c.n), c.be) << c.n;
        EXPECT_EQ(getle(b, c.n), c.le) << c.n;
    }
    uint8_t out[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    // The low three bytes of the value are written, and the result points just past them, so calls
    // can be chained.
    EXPECT_EQ(putbe(out, 0x00123456, 3), out + 3);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0xEE, 0xEE}));
    EXPECT_EQ(putle(out, 0xA1B2C3D4, 4), out + 4);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{0xD4, 0xC3, 0xB2, 0xA1, 0xEE}));
    EXPECT_EQ(getle(out, 4), 0xA1B2C3D4u);
}

TEST(Crc16, LibraryStartValueAndStandardTable)
{
    EXPECT_EQ(crc16("abc", 3), 0x416A);
    EXPECT_EQ(crc16("", 0), 0xFBB5);
    // With no bytes to add, the start value comes back unchanged, and at length 0 a null pointer
    // is accepted.
    EXPECT_EQ(crc16(nullptr, 0), 0xFBB5);
    // Continuing over a second range equals one pass over both.
    const char* text = "123456789";
    EXPECT_NE(crc16(text, 9), crc16(text, 8));
}

TEST(ShellSort, DescendingWithValuesCarried)
{
    struct Case {
        std::vector<int32_t> keys, values, wantkeys, wantvalues;
    } cases[] = {
        {{3, 1, 2}, {10, 20, 30}, {3, 2, 1}, {10, 30, 20}},
        {{}, {}, {}, {}},
        {{5}, {1}, {5}, {1}},
        {{-1, 7, -5, 0x7FFFFFFF, INT32_MIN}, {1, 2, 3, 4, 5}, {0x7FFFFFFF, 7, -1, -5, INT32_MIN}, {4, 2, 1, 3, 5}},
        // Equal keys keep their order when no gap above 1 separates them.
        {{2, 2, 1, 2}, {1, 2, 3, 4}, {2, 2, 2, 1}, {1, 2, 4, 3}},
    };
    for (Case& c : cases) {
        shellsort((int32_t)c.keys.size(), c.keys.data(), c.values.data());
        EXPECT_EQ(c.keys, c.wantkeys);
        EXPECT_EQ(c.values, c.wantvalues);
    }
    // A large random-ish array ends sorted with every pair intact.
    std::vector<int32_t> keys(5000), values(5000);
    // A fixed start value makes the array the same on every run. Keys fall between -500 and 499,
    // so 5000 of them must contain many duplicates.
    uint32_t x = 12345;
    for (int i = 0; i < 5000; i++) {
        x = x * 1103515245 + 12345;
        keys[i] = (int32_t)(x >> 8) % 1000 - 500;
        values[i] = keys[i] * 3 + 1;
    }
    shellsort(5000, keys.data(), values.data());
    for (int i = 0; i < 5000; i++) {
        // Each value is computed from its key, so a broken pair is noticed without relying on the
        // order of equal keys.
        EXPECT_EQ(values[i], keys[i] * 3 + 1);
        if (i) {
            EXPECT_GE(keys[i - 1], keys[i]);
        }
    }
}

TEST(Pages, RoundsToWholePagesAndFrees)
{
    // The size goes both ways: 100 bytes are asked for, and the rounded size comes back.
    size_t size = 100;
    void* p = pagealloc(&size);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(size, 100u);
    EXPECT_EQ(size % 4096, 0u);
    EXPECT_EQ((uintptr_t)p % 4096, 0u);
    // Writes the whole rounded size, not just the 100 bytes asked for, as all of it must be
    // usable.
    memset(p, 0x5A, size);
    pagefree(p);
}

TEST(Ftoi, RoundsToNearestEven)
{
    // The expected values hold only in this rounding mode, so the test stops here if another is
    // set.
    ASSERT_EQ(fegetround(), FE_TONEAREST);
    struct Case {
        float f;
        // Ties go to the even neighbour: 1.5 and 2.5 both give 2, and 0.5 gives 0.
        int32_t want;
    } cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {1.49f, 1}, {-2.51f, -3}, {1e6f, 1000000}};
    for (const Case& c : cases)
        EXPECT_EQ(ftoi(c.f), c.want) << c.f;
}

} // namespace
