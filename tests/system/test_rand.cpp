// The game's random generator and the processor description.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "system/cpuinfo.h"
#include "system/rand.h"
#include "win/cpu.h"

namespace {

// Pins the random generator to exact values and checks the processor description against scripted
// answers. The generator tests work on the global randstate and run RAND_next beside a separate
// step function that must agree with it. The processor tests replace the global cpuidfunc and
// cpucounter, so FakeCpu's static answers have to be set before a CCpuInfo is built or
// SETUP_initcpuinfo is called.
TEST(Rand, SeedSpreadsOverSixWords)
{
    RAND_seed(0);
    EXPECT_EQ(randstate[0], 0xF22D0E56u);
    EXPECT_EQ(randstate[1], 0xF22D0E56u - 0x69FBE76Du);
    EXPECT_EQ(randstate[5], randstate[4] + 0xD1A9FBE7u);
}

// The same steps written on one 192-bit number, word by word.
uint32_t reference(uint32_t w[6])
{
    // Widened to 64 bits so that the overflow of w[4] + w[5] survives as the carry into w[3].
    uint64_t t = (uint64_t)w[4] + w[5];
    uint32_t carry = t >> 32;
    w[4] = (uint32_t)t;
    // Each word adds its already updated neighbour, so the order 3 down to 0 matters; a result
    // below old means the sum wrapped.
    for (int i = 3; i >= 0; i--) {
        uint32_t old = w[i];
        w[i] = old + carry + w[i + 1];
        carry = w[i] < old;
    }
    // Adds one to the whole number: a word that wraps to 0 passes the carry on, the first that
    // does not stops it.
    for (int i = 5; i >= 0; i--)
        if (++w[i] != 0)
            break;
    return w[0];
}

TEST(Rand, SequenceIsRepeatableAndMatchesTheSteps)
{
    RAND_seed(12345);
    uint32_t w[6];
    // Copied after seeding and before the first draw, so both sides start from the same words.
    memcpy(w, randstate, sizeof w);
    std::vector<uint32_t> first;
    for (int i = 0; i < 1000; i++) {
        first.push_back(RAND_next());
        ASSERT_EQ(first.back(), reference(w)) << i;
    }
    RAND_seed(12345);
    for (int i = 0; i < 1000; i++)
        ASSERT_EQ(RAND_next(), first[i]);
    RAND_seed(12346);
    EXPECT_NE(RAND_next(), first[0]);
}

TEST(Rand, IncrementCarriesThroughWrappedWords)
{
    // w4 + w5 stays small, every lower word wraps on the final increment.
    uint32_t start[6] = {1, 0, 0, 0, 0, 0};
    memcpy(randstate, start, sizeof start);
    EXPECT_EQ(RAND_next(), 1u);
    EXPECT_EQ(randstate[5], 1u);
    // The sums leave 6, three times 0xFFFFFFFE, then 0xFFFFFFFF twice; the increment wraps w[5]
    // and w[4] to 0 and stops in w[3], so the draw returns 6.
    uint32_t all[6] = {7, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0xFFFFFFFF};
    memcpy(randstate, all, sizeof all);
    uint32_t w[6];
    memcpy(w, all, sizeof w);
    EXPECT_EQ(RAND_next(), reference(w));
    EXPECT_EQ(0, memcmp(w, randstate, sizeof w));
}

// A scripted processor for the CPUID routine.
struct FakeCpu {
    static inline bool present = true;
    static inline uint32_t leaf1eax = 0, leaf1edx = 0, extedx = 0;
    static int cpuid(uint32_t leaf, uint32_t r[4])
    {
        if (!present)
            return 0;
        memset(r, 0, 16);
        if (leaf == 0) {
            r[0] = 1;
            // The vendor text is spread over r[1], r[3], r[2] in that order, as CPUID returns it
            // in EBX, EDX, ECX.
            memcpy(&r[1], "Genu", 4);
            memcpy(&r[3], "ineI", 4);
            memcpy(&r[2], "ntel", 4);
        } else if (leaf == 1) {
            r[0] = leaf1eax;
            r[3] = leaf1edx;
        } else if (leaf == 0x80000001) {
            r[3] = extedx;
        }
        return 1;
    }
};

struct CpuInfoTest : ::testing::Test {
    CPUIDFUNC oldid = cpuidfunc.load();
    CPUCOUNTER oldcounter = cpucounter.load();
    // The real functions go back first, because SETUP_initcpuinfo then refills the shared
    // setupcpuinfo through them.
    ~CpuInfoTest() override
    {
        cpuidfunc = oldid;
        cpucounter = oldcounter;
        CPUINFO_setclock(nullptr);
        SETUP_initcpuinfo();
    }
};

TEST_F(CpuInfoTest, NoCpuidKeepsTheAnonymousDefaults)
{
    FakeCpu::present = false;
    cpuidfunc = FakeCpu::cpuid;
    SETUP_initcpuinfo();
    EXPECT_STREQ(setupcpuinfo.vendor, "AnonymousCPU");
    EXPECT_EQ(setupcpuinfo.features & CPUFEAT_MMX, 0u);
    EXPECT_EQ(setupcpuinfo.signature, 0u);
    EXPECT_EQ(setupcpuinfo.MeasureTicksPerMs(10), 0u);
    // The fixture does not restore this static, and later tests need a processor that answers.
    FakeCpu::present = true;
}

TEST_F(CpuInfoTest, FlagsByFamilyAndFeatures)
{
    // Bits 8 to 11 of eax are the family, 5 for 0x0543. An ext of 0x7FFFFFFF sets every bit but
    // the top one and still expects extended 0.
    struct Case {
        uint32_t eax, edx, ext;
        uint32_t counter, extended;
    } cases[] = {
        {0x0543, CPUFEAT_TSC | CPUFEAT_MMX, 0x80000000, 1, 1},  // family 5 with counter, 3DNow
        {0x0480, CPUFEAT_TSC, 0, 0, 0},                        // family 4: counter not trusted
        {0x0633, CPUFEAT_MMX, 0x7FFFFFFF, 0, 0},               // no counter bit
    };
    cpuidfunc = FakeCpu::cpuid;
    for (const Case& c : cases) {
        FakeCpu::leaf1eax = c.eax, FakeCpu::leaf1edx = c.edx, FakeCpu::extedx = c.ext;
        CCpuInfo info;
        EXPECT_STREQ(info.vendor, "GenuineIntel");
        EXPECT_EQ(info.signature, c.eax);
        EXPECT_EQ(info.features, c.edx);
        EXPECT_EQ(info.counterusable, c.counter) << std::hex << c.eax;
        EXPECT_EQ(info.extended, c.extended) << std::hex << c.eax;
    }
}

plat::ManualClock* fakeclock;
uint64_t clockcounter()
{
    // 1000 counts a millisecond, starting near the 32-bit wrap.
    return 0xFFFFF000ull + fakeclock->nowms() * 1000;
}

TEST_F(CpuInfoTest, TicksPerMsAgainstTheClock)
{
    FakeCpu::leaf1eax = 0x0500, FakeCpu::leaf1edx = CPUFEAT_TSC;
    cpuidfunc = FakeCpu::cpuid;
    plat::ManualClock clock(50);
    fakeclock = &clock;
    CPUINFO_setclock(&clock);
    cpucounter = clockcounter;
    CCpuInfo info;
    // 20 ms make 20000 counts, and 20000 / 20 = 1000.
    EXPECT_EQ(info.MeasureTicksPerMs(20), 1000u);
    EXPECT_EQ(info.MeasureTicksPerMs(0), 0u);
}

} // namespace
