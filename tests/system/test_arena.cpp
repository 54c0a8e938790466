// The game arena: both ends, reuse, give-back, marks and the arena's new.
#include <gtest/gtest.h>

#include <cstring>

#include "system/arena.h"

namespace {

// Each test starts from a fresh small arena and gives it back after.
struct ArenaTest : ::testing::Test {
    explicit ArenaTest(uint32_t size = 1 << 20) { EXPECT_EQ(ARENA_reserve(size), 1); }
    ~ArenaTest() override { ARENA_reserve(0); }
};

TEST_F(ArenaTest, BlocksAreAlignedClearedAndApart)
{
    const Arena& a = ARENA_state();
    uint8_t* p = (uint8_t*)ARENA_alloc(13, "t", "test");
    uint8_t* q = (uint8_t*)ARENA_alloc(1, "t", "test");
    ASSERT_TRUE(p && q);
    EXPECT_EQ((uintptr_t)p % 8, 0u);
    EXPECT_EQ((uintptr_t)q % 8, 0u);
    EXPECT_GE(q, p + 13);
    EXPECT_EQ(a.low, a.base + 21 + 9);
    EXPECT_EQ(ARENA_block(0).size, 21u);
    for (int i = 0; i < 13; i++)
        EXPECT_EQ(p[i], 0);
    uint8_t* h = (uint8_t*)ARENA_allochigh(100);
    ASSERT_TRUE(h);
    EXPECT_EQ((uintptr_t)h % 8, 0u);
    EXPECT_LE(h + 100, a.end);
    EXPECT_EQ(a.highindex, ARENA_BLOCKS - 1);
    EXPECT_EQ(ARENA_block(ARENA_BLOCKS - 1).user, h);
}

// Fresh pages are left as the system gave them (zero); memory handed out
// before is cleared again, whichever end takes it next.
TEST_F(ArenaTest, MemoryGivenBackComesAgainCleared)
{
    const Arena& a = ARENA_state();
    ArenaMark m;
    ARENA_mark(&m);
    uint8_t* used = (uint8_t*)ARENA_alloc(4000, "t", "test");
    ASSERT_TRUE(used);
    memset(used, 0xA5, 4000);
    ARENA_release(&m);
    // Over the old block and past it.
    uint8_t* low = (uint8_t*)ARENA_alloc(6000, "t", "test");
    ASSERT_EQ(low, used);
    for (int i = 0; i < 6000; i++)
        ASSERT_EQ(low[i], 0) << i;
    memset(low, 0x5A, 6000);
    ARENA_release(&m);
    // The high end grown down over what the low end used.
    const uint32_t all = uint32_t(a.high - a.low) - 64;
    uint8_t* high = (uint8_t*)ARENA_allochigh(all);
    ASSERT_TRUE(high);
    ASSERT_LT(high, low + 1000);
    for (uint32_t i = 0; i < all; i++)
        ASSERT_EQ(high[i], 0) << i;
}

TEST_F(ArenaTest, FreedBlockOfTheSameSizeComesBackWithItsContents)
{
    char* p = (char*)ARENA_alloc(32, "t", "test");
    ARENA_alloc(8, "t", "test");   // keeps p from being given back
    strcpy(p, "kept");
    ARENA_free(p);
    EXPECT_NE(ARENA_alloc(31, "t", "test"), p);   // sizes must match exactly
    char* again = (char*)ARENA_alloc(32, "t", "test");
    EXPECT_EQ(again, p);
    EXPECT_STREQ(again, "kept");
}

// The named call that promises a cleared block keeps it even when a block
// given back earlier is handed out again (a screen's locals reused the
// team list a screen before had freed, with its team ids still in it).
TEST_F(ArenaTest, AClearedNamedBlockIsClearedWhenAFreedOneComesBack)
{
    uint8_t* p = (uint8_t*)ARENA_reservememadr("LIST", 40, 0);
    ASSERT_TRUE(p);
    ARENA_alloc(8, "t", "test");
    memset(p, 0x0d, 40);
    ARENA_purgememadr(p);
    uint8_t* q = (uint8_t*)ARENA_reservememadrz("LOCALS", 40, 0);
    ASSERT_EQ(q, p);
    for (int i = 0; i < 40; i++)
        EXPECT_EQ(q[i], 0) << i;
}

TEST_F(ArenaTest, TopBlocksGoBackOnlyWhileOneBelowIsInUse)
{
    const Arena& a = ARENA_state();
    void* p0 = ARENA_alloc(16, "t", "test");
    void* p1 = ARENA_alloc(16, "t", "test");
    void* p2 = ARENA_alloc(16, "t", "test");
    uint8_t* after1 = ARENA_block(2).raw;
    ARENA_free(p2);
    ARENA_free(p1);
    // The next allocation first gives back entries 1 and 2 (0 is in use).
    void* p3 = ARENA_alloc(40, "t", "test");
    EXPECT_EQ(a.lowcount, 2);
    EXPECT_EQ(ARENA_block(1).raw, after1 - 24);
    EXPECT_NE(p3, nullptr);
    // With every block free nothing is given back.
    ARENA_free(p0);
    ARENA_free(p3);
    ARENA_alloc(100, "t", "test");
    EXPECT_EQ(a.lowcount, 3);
}

TEST_F(ArenaTest, MarkAndReleaseDropEverythingAfterTheMark)
{
    const Arena& a = ARENA_state();
    void* before = ARENA_alloc(64, "t", "test");
    ARENA_free(before);
    ArenaMark m;
    ARENA_mark(&m);
    uint8_t* low = a.low;
    EXPECT_EQ(a.floor, 1);
    // The free block below the mark is never reused after it.
    void* inside = ARENA_alloc(64, "t", "test");
    EXPECT_NE(inside, before);
    ArenaMark inner;
    ARENA_mark(&inner);
    ARENA_alloc(500, "t", "test");
    ARENA_release(&inner);
    ARENA_alloc(1000, "t", "test");
    ARENA_release(&m);
    EXPECT_EQ(a.low, low);
    EXPECT_EQ(a.lowcount, 1);
    EXPECT_EQ(a.floor, 0);
    // Released out of order, the inner mark would bring blocks back.
    ARENA_release(&inner);
    EXPECT_EQ(a.lowcount, 1);
    EXPECT_EQ(ARENA_alloc(64, "t", "test"), before);
}

TEST_F(ArenaTest, FullArenaGivesNull)
{
    const Arena& a = ARENA_state();
    EXPECT_EQ(ARENA_alloc(2 << 20, "t", "test"), nullptr);
    EXPECT_EQ(ARENA_allochigh(2 << 20), nullptr);
    EXPECT_EQ(ARENA_alloc(0xFFFFFFFF, "t", "test"), nullptr);
    EXPECT_NE(ARENA_allochigh((1 << 19) - 8), nullptr);
    EXPECT_NE(ARENA_alloc((1 << 19) - 8, "t", "test"), nullptr);   // exactly meets the high end
    EXPECT_EQ(a.low, a.high);
    EXPECT_EQ(ARENA_alloc(0, "t", "test"), nullptr);
    EXPECT_EQ(ARENA_allochigh(0), nullptr);
}

TEST_F(ArenaTest, BlockTableFullGivesNull)
{
    for (int i = 0; i < ARENA_BLOCKS / 2; i++)
        ASSERT_NE(ARENA_allochigh(0), nullptr) << i;
    for (int i = 0; i < ARENA_BLOCKS / 2; i++)
        ASSERT_NE(ARENA_alloc(0, "t", "test"), nullptr) << i;
    EXPECT_EQ(ARENA_alloc(0, "t", "test"), nullptr);
    EXPECT_EQ(ARENA_allochigh(0), nullptr);
}

TEST_F(ArenaTest, FreeFindsHighBlocksAndIgnoresStrangers)
{
    void* h = ARENA_allochigh(24);
    int local;
    EXPECT_EQ(ARENA_free(&local), 0);
    EXPECT_EQ(ARENA_free(nullptr), 0);
    EXPECT_EQ(ARENA_glimrafree(h), 0);
    EXPECT_EQ(ARENA_block(ARENA_BLOCKS - 1).inuse, 0);
    // High blocks are never reused.
    EXPECT_NE(ARENA_allochigh(24), h);
}

TEST_F(ArenaTest, NamedBlockCallsAndDriverAllocator)
{
    void* p = ARENA_reservememadr("REPLAY", 128, 0x10);
    void* z = ARENA_reservememadrz("POOL", 64, 0);
    void* g = ARENA_glimraalloc(256);
    ASSERT_TRUE(p && z && g);
    EXPECT_EQ(ARENA_reservememadr("BAD", -1, 0), nullptr);
    EXPECT_EQ(ARENA_purgememadr(p), 0);
    EXPECT_EQ(ARENA_block(0).inuse, 0);
}

struct Counted {
    static inline int alive = 0;
    int value;
    explicit Counted(int v) : value(v) { alive++; }
    ~Counted() { alive--; }
};

TEST_F(ArenaTest, ArenaNewConstructsOnTheArenaAndFailsToNull)
{
    const Arena& a = ARENA_state();
    Counted* c = new (ARENA_NEW) Counted(7);
    ASSERT_NE(c, nullptr);
    EXPECT_GE((uint8_t*)c, a.base);
    EXPECT_LT((uint8_t*)c, a.end);
    EXPECT_EQ(Counted::alive, 1);
    ARENA_delete(c);
    EXPECT_EQ(Counted::alive, 0);
    EXPECT_EQ(ARENA_block(0).inuse, 0);
    struct Huge {
        char bytes[2 << 20];
        Huge() { Counted::alive = 100; }
    };
    EXPECT_EQ(new (ARENA_NEW) Huge, nullptr);
    EXPECT_EQ(Counted::alive, 0);
    int* many = new (ARENA_NEW) int[10]();
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(many[9], 0);
}

TEST(ArenaReserve, LazyReservationAndGiveBack)
{
    ARENA_reserve(0);
    const Arena& a = ARENA_state();
    EXPECT_EQ(a.base, nullptr);
    EXPECT_EQ(a.highindex, ARENA_BLOCKS);
    ArenaMark m;
    ARENA_mark(&m);
    void* p = ARENA_alloc(10, "t", "test");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(a.end - a.base, (ptrdiff_t)ARENA_SIZE);
    ARENA_release(&m);
    EXPECT_EQ(a.low, a.base);
    EXPECT_EQ(a.lowcount, 0);
    EXPECT_EQ(ARENA_reserve(0), 1);
    EXPECT_EQ(a.base, nullptr);
    EXPECT_EQ(a.low, nullptr);
    EXPECT_EQ(a.lowcount, 0);
}

} // namespace
