// The overlap-safe memory move.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "cmn/movemem.h"

namespace {

// Each byte starts out equal to its index, so a value in the result tells where it was copied
// from.
std::vector<unsigned char> run(int from, int to, int count)
{
    std::vector<unsigned char> b(64);
    std::iota(b.begin(), b.end(), 0);
    movemem(b.data() + from, b.data() + to, count);
    return b;
}

TEST(MoveMem, OverlappingRangesCopyAsIfThroughABuffer)
{
    struct Case {
        int from, to, count;
    } cases[] = {
        {10, 11, 20},  // destination one byte after the source
        {10, 25, 20},
        {11, 10, 20},  // destination before the source
        {25, 10, 20},
        {10, 10, 20},
        {0, 40, 20},  // apart
        {40, 0, 20},
        {5, 6, 0},
    };
    // The expected bytes come from the indices, not from the buffer. For 10 to 11, a plain forward
    // copy would spread the value 10 over the whole range instead of giving 10 to 29.
    for (const Case &c : cases) {
        std::vector<unsigned char> want(64);
        std::iota(want.begin(), want.end(), 0);
        for (int i = 0; i < c.count; ++i) want[c.to + i] = static_cast<unsigned char>(c.from + i);
        EXPECT_EQ(run(c.from, c.to, c.count), want) << c.from << " -> " << c.to << " x " << c.count;
    }
}

// The source is the first argument, the reverse of memmove.
TEST(MoveMem, SourceComesFirst)
{
    char source[] = "abc", destination[] = "xyz";
    movemem(source, destination, 3);
    EXPECT_STREQ(destination, "abc");
    EXPECT_STREQ(source, "abc");
}

}  // namespace
