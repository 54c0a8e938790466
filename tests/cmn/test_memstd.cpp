/*
 * Checks the block allocator through exact offsets, sizes and messages, over memory the tests
 * supply themselves. A block is a 16-byte header, its data, a guard right behind the data and an
 * optional name, and neighbours sit back to back between a low and a high sentinel. The fixture
 * builds the RAM class and turns pointers into offsets, so expected layouts can be worked out by
 * hand. Errors pass through shared globals: a hook may take the message, abortonerror chooses
 * between ending the process and returning a failure value, and the fixture resets both after each
 * test.
 */
#include "cmn/memstd.h"

#include "platform/msgbox.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A "RAM" class over a 64-byte aligned region, offsets counted from it.
struct MemTest : ::testing::Test {
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    uint8_t* region = nullptr;
    void SetUp() override
    {
        // The "threadsafe" style runs the test program anew for each death test instead of only
        // forking, which matters as other tests here start threads.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        abortreset();
    }
    void TearDown() override
    {
        // Tests switch these globals and may stop early at a failed assertion, so they are reset
        // here and not in the tests. The classes go before the region, since their records live in
        // it. Tests that never call ram leave region null, which free accepts.
        abortonerror = 1;
        aborthook = nullptr;
        removememclass(0);
        removememclass(5);
        free(region);
    }
    // aligned_alloc needs a multiple of 64, so the allocation is rounded up while the class is
    // told the exact size: for 353 bytes, 384 are allocated and 353 are used.
    uint32_t ram(size_t size)
    {
        region = static_cast<uint8_t*>(aligned_alloc(64, (size + 63) / 64 * 64));
        return initmemadr(region, size);
    }
    // Null gives -1, because 0 is a real offset, that of the low sentinel's header.
    long offset(const void* p) { return p ? (long)(static_cast<const uint8_t*>(p) - region) : -1; }
    // The free blocks as (header offset, size), in free-list order.
    std::vector<std::pair<long, uint32_t>> freeblocks(int cls = 0)
    {
        std::vector<std::pair<long, uint32_t>> v;
        for (MEMBLOCK* b = memfirstblock(cls); b; b = memnextblock(b))
            if (b->flags & MEMF_FREE)
                v.push_back({offset(b), uint32_t(b->size)});
        return v;
    }
};

// The heap's bytes in use, where a sanitizer keeps count (null elsewhere).
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

// Taken again and again, the library's memory holds one region: each one
// taken before goes back (fixtures that start it lost 16 MB a time).
TEST(MemTaken, AgainGivesTheRegionTakenBeforeBack)
{
    if (!__sanitizer_get_current_allocated_bytes)
        GTEST_SKIP() << "no heap count";
    // Gives back a region taken earlier, so that the baseline does not include one.
    restoremem();
    const size_t before = __sanitizer_get_current_allocated_bytes();
    for (int i = 0; i < 8; ++i)
        ASSERT_NE(initmem(1 << 20), 0u);
    // Eight regions of 1 MB would add 8 MB if none were returned. The limit of 2 MB leaves room
    // for the one still held and some bookkeeping.
    EXPECT_LT(__sanitizer_get_current_allocated_bytes() - before, 2u << 20);
    restoremem();
    EXPECT_EQ(memregion.load(), nullptr);
}

// The free size is what the fixed parts leave: 65536 less 112 for the low sentinel, 48 for the
// high one and 16 for the free block's own header gives 65360. Sizes in block headers do not count
// the header itself.
TEST_F(MemTest, RamClassLayout)
{
    EXPECT_EQ(ram(0x10000), 65360u);
    MEMCLASS* c = memclasses[0];
    ASSERT_NE(c, nullptr);
    // Slot 1 holds the same pointer as slot 0, so the two class numbers share one memory and 2 is
    // the first free number.
    EXPECT_EQ(memclasses[1].load(), c);
    EXPECT_STREQ(c->name, "RAM");
    // The class record is the data of the low sentinel block, directly after its 16-byte header.
    // That is why the block functions below can be called on c itself.
    EXPECT_EQ(offset(c), 16);
    EXPECT_EQ(c->high, 0x10000u - 48);
    MEMBLOCK* low = memfirstblock(0);
    EXPECT_EQ(uint32_t(low->flags), MEMF_SENTINEL | 0x700);
    EXPECT_EQ(uint32_t(low->size), 64u);
    EXPECT_STREQ(memblockname(c), "RAM LOW");
    EXPECT_EQ(memblockstate(c), 2);
    EXPECT_EQ(freeblocks(), (std::vector<std::pair<long, uint32_t>>{{112, 65360}}));
    MEMBLOCK* high = memnextblock(memnextblock(low));
    EXPECT_EQ(offset(high), 0x10000 - 48);
    EXPECT_EQ(uint32_t(high->flags), MEMF_SENTINEL | MEMF_HIGH | 0x700);
    EXPECT_STREQ(memblockname(reinterpret_cast<uint8_t*>(high) + 16), "RAM HIGH");
    EXPECT_EQ(memnextblock(high), nullptr);
    EXPECT_EQ(largestfreemem(), 65360);
    EXPECT_EQ(getfreememclass(), 2);
    EXPECT_EQ(validateallmem(), 1);
}

// Runs one fixed sequence and checks the whole free list after each step. A block takes header,
// data, 16 bytes of guard and the name with its zero, rounded up to 8. HIGH1 needs 16+100+16+6 =
// 138, so 144: the high sentinel at 65488 less 144 puts its header at 65344 and its data at 65360.
TEST_F(MemTest, ReserveAndPurgeSequencesGiveExactOffsets)
{
    ram(0x10000);
    // Each step: reserve (name, size, type) or purge step n's block;
    // then the data offset and the free blocks.
    struct Step {
        bool purge;
        const char* name;
        int32_t size;
        uint32_t type;
        int target;
        long data;
        std::vector<std::pair<long, uint32_t>> free;
    } steps[] = {
        {false, "A", 100, 0, 0, 128, {{248, 65224}}},                   // 16+100+16+2 -> 136
        {false, "B", 0, 0, 0, 264, {{296, 65176}}},                     // 0 counts as 8
        {false, nullptr, 20, 0, 0, 312, {{352, 65120}}},                // no name: 16+20+16 -> 56
        {false, "HIGH1", 100, MEMF_HIGH, 0, 65360, {{352, 64976}}},     // top of the free block
        {false, "HIGH2", 100, MEMF_HIGH, 0, 65216, {{352, 64832}}},     // below the first
        {true, nullptr, 0, 0, 1, 0, {{248, 32}, {352, 64832}}},         // B back: its slot is free
        {true, nullptr, 0, 0, 0, 0, {{112, 168}, {352, 64832}}},        // A joins B's space
        {true, nullptr, 0, 0, 2, 0, {{112, 65072}}},                    // between two free: one block
        {true, nullptr, 0, 0, 4, 0, {{112, 65216}}},
        {true, nullptr, 0, 0, 3, 0, {{112, 65360}}},                    // back to the start
    };
    std::vector<void*> blocks;
    for (size_t i = 0; i < std::size(steps); i++) {
        const Step& s = steps[i];
        if (s.purge) {
            EXPECT_EQ(purgememadr(blocks[s.target]), 1) << i;
            // A purge step adds an empty entry, so that blocks stays indexed by step number and
            // target can name a step directly.
            blocks.push_back(nullptr);
        } else {
            void* p = reservememadr(s.name, s.size, s.type);
            EXPECT_EQ(offset(p), s.data) << i;
            blocks.push_back(p);
            // The size read back is the one asked for, even where the block takes more room: B
            // reports 0 although space for 8 was set aside.
            EXPECT_EQ(memblocksize(p), (uint32_t)s.size) << i;
            EXPECT_EQ(memblockflags(p), s.type | MEMF_GUARD | MEMF_POSITION | (s.name ? MEMF_NAME : 0)) << i;
            EXPECT_EQ(memblockstate(p), 1) << i;
            if (s.name) {
                EXPECT_STREQ(memblockname(p), s.name) << i;
            } else {
                EXPECT_EQ(memblockname(p), nullptr) << i;
            }
        }
        EXPECT_EQ(freeblocks(), s.free) << i;
        // An intact class with guards validates as 2, and a damaged one gives 0.
        EXPECT_EQ(validatemem(0), 2) << i;
    }
}

TEST_F(MemTest, EmptyBlockHasItsGuardRightAfterTheHeader)
{
    ram(0x1000);
    auto before = freeblocks();
    uint8_t* p = static_cast<uint8_t*>(reservememadr("Z", 0, 0));
    EXPECT_EQ(memblocksize(p), 0u);
    EXPECT_EQ(memcmp(p, "BEND", 4), 0);
    purgememadr(p);
    EXPECT_EQ(freeblocks(), before);
}

// Without its header the request needs 96+16 = 112 bytes. From 176 that leaves 64, which stays
// with the block. From 177 it leaves 65, which becomes a new free block of 49 after its own
// 16-byte header.
TEST_F(MemTest, RemainderSplitsAbove64Bytes)
{
    // One free block of 176 or 177 bytes; an unnamed 96-byte request needs 112.
    struct Case {
        size_t region;
        bool split;
    } cases[] = {{352, false}, {353, true}};
    for (const Case& c : cases) {
        // Takes down the previous case's class and region by hand, as each case needs a memory of
        // its own size. The fixture's own TearDown later handles the last one.
        TearDown();
        ram(c.region);
        void* p = reservememadr(nullptr, 96, 0);
        ASSERT_NE(p, nullptr);
        if (c.split) {
            EXPECT_EQ(freeblocks(), (std::vector<std::pair<long, uint32_t>>{{240, 49}}));
        } else {
            EXPECT_TRUE(freeblocks().empty());
        }
        purgememadr(p);
        // Purging gives the same single free block in both cases, so a remainder that was not
        // split off is not lost.
        EXPECT_EQ(freeblocks(), (std::vector<std::pair<long, uint32_t>>{{112, (uint32_t)c.region - 176}}));
    }
}

// The small "s" blocks stay reserved between a, b and c, so that the three freed holes cannot join
// into one.
TEST_F(MemTest, LargestBlockSearchPicksTheBiggestHole)
{
    ram(0x2000);
    void* a = reservememadr("a", 200, 0);
    void* s1 = reservememadr("s", 8, 0);
    void* b = reservememadr("b", 400, 0);
    void* s2 = reservememadr("s", 8, 0);
    void* c = reservememadr("c", 400, 0);
    reservememadr("s", 8, 0);
    purgememadr(a);
    purgememadr(b);
    purgememadr(c);
    // The tail block is bigger still; fill it so the holes compete.
    void* tail = reservememadr("tail", largestfreemem() - 40, 0);
    ASSERT_NE(tail, nullptr);
    void* first = reservememadr("x", 100, 0);
    EXPECT_EQ(first, a);                    // first fit
    // The holes of b and c are both 424 bytes at this point, and x has already cut a's hole down
    // to 88.
    void* big = reservememadr("y", 100, MEMF_LARGEST);
    EXPECT_EQ(big, b);                      // equal sizes: the first met wins
    // Holes now: 88 bytes at 248, 288 at 536, 424 at 888 (c's): the
    // largest, walked from the top, gives its top 120 bytes.
    void* bighigh = reservememadr("z", 100, MEMF_LARGEST | MEMF_HIGH);
    EXPECT_EQ(offset(c), 904);
    EXPECT_EQ(offset(bighigh), 888 + 304 + 16);
    EXPECT_EQ(memblockflags(big) & MEMF_LARGEST, MEMF_LARGEST);
    EXPECT_EQ(freeblocks(), (std::vector<std::pair<long, uint32_t>>{{248, 88}, {536, 288}, {888, 288}}));
    (void)s1;
    (void)s2;
}

TEST_F(MemTest, ResizeGrowsIntoFreeSpaceAndMovesTheGuard)
{
    ram(0x1000);
    uint8_t* a = static_cast<uint8_t*>(reservememadr("grow", 40, 0));
    uint8_t* b = static_cast<uint8_t*>(reservememadr("next", 40, 0));
    uint8_t* after = static_cast<uint8_t*>(reservememadr("after", 40, 0));
    purgememadr(b);
    memset(a, 0x11, 40);
    // -1: everything up to the following reserved block.
    EXPECT_EQ(resize(a, -1), a);
    uint32_t room = (uint32_t)(after - 16 - a);
    EXPECT_EQ(memblocksize(a), room - 16 - 5);
    EXPECT_EQ(memblockstate(a), 1);
    EXPECT_STREQ(memblockname(a), "grow");
    EXPECT_EQ(a[39], 0x11);
    EXPECT_TRUE(freeblocks().size() == 1);
    // Shrinking gives the space back as a free block.
    EXPECT_EQ(resize(a, 10), a);
    EXPECT_EQ(memblocksize(a), 10u);
    EXPECT_EQ(memblockstate(a), 1);
    EXPECT_STREQ(memblockname(a), "grow");
    EXPECT_EQ(freeblocks().size(), 2u);
    // The shrunken block takes 48 bytes from its header on, and a lies 16 past that header, so the
    // new free block starts 32 after a.
    EXPECT_EQ(freeblocks()[0].first, offset(a) + 32);     // 16+10+16+5 -> 48
    EXPECT_EQ(validatemem(0), 2);
}

TEST_F(MemTest, BadResizeStopsOutsideTheLockOrLeavesTheBlockAlone)
{
    ram(0x1000);
    void* a = reservememadr("a", 40, 0);
    // By default a bad size ends the process with code 3. With abortonerror at 0, the same kind of
    // call returns the block as it was.
    EXPECT_EXIT(resize(a, -2), testing::ExitedWithCode(3), "resize - BAD RESIZE VALUE -2\n");
    abortonerror = 0;
    auto before = freeblocks();
    EXPECT_EQ(resize(a, -5), a);
    EXPECT_EQ(memblocksize(a), 40u);
    EXPECT_EQ(freeblocks(), before);
    // The class lock is free again: another thread can reserve.
    std::atomic<void*> got{nullptr};
    THREAD rec;
    createparamthread([](void* g) { static_cast<std::atomic<void*>*>(g)->store(reservememadr("t", 8, 0)); },
                      &got, 0, 0, &rec);
    // The wait is bounded, so a lock left held shows as a failed check below and not as an endless
    // loop.
    for (int i = 0; i < 2000 && !got; i++)
        threadsleep(1);
    EXPECT_NE(got.load(), nullptr);
}

TEST_F(MemTest, OneByteOverrunIsCaughtByValidation)
{
    ram(0x1000);
    // 21 is no multiple of 8, so there is padding in the block. The guard still starts at byte 21
    // and not at the rounded end, which is how a single byte too many is noticed.
    uint8_t* a = static_cast<uint8_t*>(reservememadr("victim", 21, 0));
    reservememadr("other", 8, 0);
    EXPECT_EQ(validatemem(0), 2);
    a[21] = 0;
    EXPECT_EQ(memblockstate(a), 0);
    char want[256];
    // The guard now starts with a NUL: its text is empty, padded to four.
    snprintf(want, sizeof want,
             "validatemem - SENTINEL CORRUPTED.  BLOCK 'victim' ADR 0x%lx, LENGTH 21\nSentinel ADR 0x%lx, VALUE '    '\n",
             (unsigned long)(uintptr_t)a, (unsigned long)(uintptr_t)(a + 21));
    // The hook is a lambda without captures, as a plain function pointer requires, so it can reach
    // the string only because that is static.
    static std::string seen;
    aborthook = [](const char* m) {
        seen = m;
        return 0;
    };
    // The hook's 0 keeps the process running, and the check then reports the damage by its result.
    EXPECT_EQ(validatemem(0), 0);
    EXPECT_EQ(seen, want);
    EXPECT_EQ(validateallmem(), 0);
    aborthook = nullptr;
    EXPECT_EXIT(validatemem(0), testing::ExitedWithCode(3), "validatemem - SENTINEL CORRUPTED.  BLOCK 'victim'");
    abortonerror = 0;
    // Class 1 shares RAM's memory, so checking it meets the same broken guard.
    EXPECT_EQ(validatemem(1), 0);
}

// A second purge, a purge inside merged space and a pointer to foreign memory must all give 0 and
// leave the free list unchanged. Null is accepted and gives 1.
TEST_F(MemTest, PurgeRefusesWhatIsNotABlock)
{
    ram(0x1000);
    void* a = reservememadr("a", 40, 0);
    void* b = reservememadr("b", 40, 0);
    reservememadr("c", 40, 0);
    EXPECT_EQ(purgememadr(nullptr), 1);
    EXPECT_EQ(purgememadr(b), 1);
    auto before = freeblocks();
    abortonerror = 0;
    // Twice: b is free space now.
    EXPECT_EQ(purgememadr(b), 0);
    // Absorbed into a free neighbour: a's header is no block any more.
    EXPECT_EQ(purgememadr(a), 1);
    auto merged = freeblocks();
    EXPECT_EQ(purgememadr(b), 0);
    EXPECT_EQ(purgememadr(a), 0);
    EXPECT_EQ(freeblocks(), merged);
    uint8_t junk[64] = {};
    // The header is looked for 16 bytes before the given address, so pointing at byte 32 keeps
    // that read inside the array.
    EXPECT_EQ(purgememadr(junk + 32), 0);
    abortonerror = 1;
    uint8_t fake[64] = {};
    // Byte 16 is where the header for address 32 would begin. The message shows the two signature
    // characters in reading order: X is 0x58 and Y is 0x59, hence 0x5859.
    memcpy(fake + 16, "XY", 2);
    EXPECT_EXIT(purgememadr(fake + 32), testing::ExitedWithCode(3),
                "purgememadr - NOT A MEMBLOCK.  BLOCK @ 0x[0-9a-f]{8,}, SIGNATURE 'XY' \\(0x5859\\)\n");
    (void)before;
}

TEST_F(MemTest, OutOfMemoryAndBadSizesReportWithTheLargestBlock)
{
    ram(0x1000);
    int32_t largest = largestfreemem();
    char want[160];
    snprintf(want, sizeof want, "reservememadr - OUT OF MEMORY\nrequested 'huge': %d\navailable: %d. type 0010\n",
             0x7FFFFFFF, largest);
    EXPECT_EXIT(reservememadr("huge", 0x7FFFFFFF, MEMF_HIGH), testing::ExitedWithCode(3), want);
    EXPECT_EXIT(reservememadr("neg", -4, 0), testing::ExitedWithCode(3),
                "reservememadr - INVALID SIZE REQUESTED\nrequested 'neg': -4\navailable: [0-9]+. type 0000 MB_LOW\n");
    abortonerror = 0;
    // Sizes near the top of the 32-bit range neither wrap nor loop.
    EXPECT_EQ(reservememadr("huge", 0x7FFFFFFF, 0), nullptr);
    EXPECT_EQ(reservememadr("huge", 0x7FFFFFF0, MEMF_LARGEST), nullptr);
    // Takes the free block to the last byte: the 16 for the guard and 5 for "fits" with its zero
    // are left out of the request. The next request, for a single byte, must therefore fail.
    EXPECT_EQ(reservememadr("fits", largest - 16 - 5, 0) != nullptr, true);
    EXPECT_EQ(reservememadr("more", 1, 0), nullptr);
    EXPECT_EQ(reservememadr("noclass", 8, 9), nullptr);
}

TEST_F(MemTest, ClassesOutOfRangeAndUnnamedClasses)
{
    // Static, because TearDown removes class 5 after the test body has returned, when a local
    // buffer would be gone.
    alignas(64) static uint8_t buf[4096];
    EXPECT_EXIT(creatememclass(16, "X", buf, sizeof buf, 8, 8, 0, 0, 0, 0, 0), testing::ExitedWithCode(3),
                "creatememclass - CLASS NUMBER OF 16 IS OUT OF RANGE. SHOULD BE 0..15\n");
    // No guard, names or position: no trailer, sizes rounded to 8 only.
    uint32_t got = creatememclass(5, "PLAIN", buf, sizeof buf, 8, 8, 0, 0, 0, 0, 0);
    EXPECT_GT(got, 0u);
    void* p = reservememadr("ignored", 8, 5);
    void* q = reservememadr(nullptr, 8, 5);
    EXPECT_EQ((uint8_t*)q - (uint8_t*)p, 16 + 8);    // header + 8
    EXPECT_EQ(memblockname(p), nullptr);
    // A block without a guard gives 2 when in order, while a guarded one gives 1.
    EXPECT_EQ(memblockstate(p), 2);
    EXPECT_EQ(memblockflags(p), 5u);
    EXPECT_EQ(validatemem(5), 2);
    // Too small a region is refused instead of overrunning it.
    EXPECT_EQ(creatememclass(6, "TINY", buf, 100, 8, 8, 16, 1, 1, 1, 0), 0u);
}

// Four threads share one class, each with 16 slots. Stepping by 7 visits all 16 slots before
// repeating, so blocks are freed in a different pattern from thread to thread. Odd rounds reserve
// from the top and even ones from the bottom, which works both ends of the free space.
TEST_F(MemTest, ThreadsReserveAndPurgeConcurrently)
{
    ram(0x40000);
    struct Ctx {
        std::atomic<int> done{0};
        int id;
    };
    // Both vectors get their full size at once, because the threads keep pointers to the elements
    // and growth would move them.
    std::vector<Ctx> ctx(4);
    std::vector<THREAD> recs(4);
    for (int t = 0; t < 4; t++) {
        ctx[t].id = t;
        createparamthread(
            [](void* a) {
                Ctx* c = static_cast<Ctx*>(a);
                void* held[16] = {};
                for (int i = 0; i < 2000; i++) {
                    int k = (i * 7 + c->id) % 16;
                    if (held[k]) {
                        purgememadr(held[k]);
                        held[k] = nullptr;
                    } else {
                        held[k] = reservememadr("t", 8 + (i % 200), (i & 1) ? MEMF_HIGH : 0);
                        if (held[k])
                            memset(held[k], c->id, 8);
                    }
                }
                // Some slots may be null, which purgememadr accepts.
                for (void* p : held)
                    purgememadr(p);
                c->done = 1;
            },
            &ctx[t], 0, 0, &recs[t]);
    }
    for (Ctx& c : ctx)
        while (!c.done)
            threadsleep(1);
    EXPECT_EQ(validatemem(0), 2);
    EXPECT_EQ(freeblocks().size(), 1u);
    // With everything returned, one free block must remain, smaller than the region by the fixed
    // 176 bytes: 112 at the front, 48 at the end and 16 for its header.
    EXPECT_EQ(largestfreemem(), 0x40000 - 176);
}

TEST_F(MemTest, BlocksRecordTheReservingSite)
{
    ram(0x1000);
    void* p = RESERVEMEMADR("here", 8, 0);
    // The line of the call just above, so the two statements must stay next to each other.
    int line = __LINE__ - 1;
    const char* file;
    int32_t at;
    ASSERT_EQ(memblockposition(p, &file, &at), 1);
    EXPECT_TRUE(std::string(file).ends_with("tests/cmn/test_memstd.cpp"));
    EXPECT_EQ(at, line);
    // While these are set, the recorded position is theirs and not that of the macro's line, so a
    // wrapper can pass on its caller. The file is cleared again right after the call.
    calledfromfile = "game/wrapper.cpp";
    calledfromline = 77;
    void* q = RESERVEMEMADR("there", 8, 1);
    calledfromfile = nullptr;
    ASSERT_EQ(memblockposition(q, &file, &at), 1);
    EXPECT_STREQ(file, "game/wrapper.cpp");
    EXPECT_EQ(at, 77);
    EXPECT_EQ(memblockflags(q) & MEMF_CLASS, 1u);    // class 1 shares RAM but keeps its number
}

} // namespace
