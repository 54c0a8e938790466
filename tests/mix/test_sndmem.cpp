/*
 * Checks a first-fit heap that cuts a caller's buffer into 4-byte units and tracks the blocks in a
 * table sorted by offset. The tests share one buffer and the global sndmem, so each begins with
 * SNDMEMI_init, which forgets earlier blocks.
 */
#include <gtest/gtest.h>

#include "sndfatal.h"

#include "mix/sndmem.h"

namespace {
alignas(16) uint8_t heap[SNDMEM_LIMIT];
}

TEST(SndHeap, RoundsToUnitsAndFillsTheFirstGapThatFits)
{
    SNDMEMI_init(heap, 1000);
    auto* a = static_cast<uint8_t*>(SNDMEMI_alloc(1));
    auto* b = static_cast<uint8_t*>(SNDMEMI_alloc(40));
    auto* c = static_cast<uint8_t*>(SNDMEMI_alloc(8));
    EXPECT_EQ(a, heap);
    EXPECT_EQ(b, heap + 4);
    EXPECT_EQ(c, heap + 44);
    EXPECT_EQ(SNDMEMI_free(b), 0);
    // Too big for the hole: goes after the last block.
    EXPECT_EQ(SNDMEMI_alloc(44), heap + 52);
    // Fits the hole: first fit, the table stays sorted.
    EXPECT_EQ(SNDMEMI_alloc(20), heap + 4);
    EXPECT_EQ(SNDMEMI_alloc(20), heap + 24);
    for (int i = 1; i < sndmem.count; ++i)
        EXPECT_LT(sndmem.rec[i - 1].offset, sndmem.rec[i].offset);
    // The last block ends at byte 52 + 44 = 96 of 1000, and integer division makes that 9 percent.
    EXPECT_EQ(SNDMEMI_peak(), 96 * 100 / 1000);
}

TEST(SndHeap, SizeLimits)
{
    SNDMEMI_init(heap, SNDMEM_LIMIT - 4);
    EXPECT_EQ(sndmem.units, (SNDMEM_LIMIT - 4) / 4);
    EXPECT_SNDFATAL(SNDMEMI_init(heap, SNDMEM_LIMIT), "SNDMEMI_init - SND HEAP TOO LARGE");
    EXPECT_SNDFATAL(SNDMEMI_init(nullptr, 100), "SNDMEMI_init - pheap WAS NULL");
}

TEST(SndHeap, ExhaustionAndBadFreesAreFatal)
{
    SNDMEMI_init(heap, 100);
    void* a = SNDMEMI_alloc(60);
    // 41 rounds up to 44 before the check, and 60 of the 100 bytes are taken.
    EXPECT_SNDFATAL(SNDMEMI_alloc(41), "SNDMEMI_alloc - 44 REQUESTED, 40 AVAILABLE");
    EXPECT_SNDFATAL(SNDMEMI_free(static_cast<uint8_t*>(a) + 4),
                "SNDMEMI_free - INVALID ADDRESS, NOT ALLOCATED");
    EXPECT_SNDFATAL(SNDMEMI_free(static_cast<uint8_t*>(a) + 2),
                "SNDMEMI_free - INVALID ADDRESS");
    // A roomier heap makes the record table run out before the bytes do.
    SNDMEMI_init(heap, 4096);
    for (int i = 0; i < SNDMEM_RECORDS; ++i)
        SNDMEMI_alloc(4);
    EXPECT_SNDFATAL(SNDMEMI_alloc(4), "SNDMEMI_alloc - OUT OF MEMORY RECORDS");
}
