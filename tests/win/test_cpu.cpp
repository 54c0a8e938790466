// CPU detection from the identification leaves, and the clock rate: trial
// choice, rounding to the usual clocks, and a measurement on a clock that
// only moves when the waits run.
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "testutil.h"
#include "win/abort.h"
#include "win/cpu.h"
#include "win/threads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A processor: its leaves.
std::map<uint32_t, std::vector<uint32_t>> g_leaves;

// Stands in for the identification instruction. A leaf that is not in the map returns 0 and leaves
// regs untouched; a stored leaf must have four words, in the order eax, ebx, ecx, edx, because 16
// bytes are copied.
int fakecpuid(uint32_t leaf, uint32_t regs[4])
{
    auto it = g_leaves.find(leaf);
    if (it == g_leaves.end())
        return 0;
    memcpy(regs, it->second.data(), 16);
    return 1;
}

// Leaf 0 for a vendor text of 12 letters: ebx, edx, ecx.
std::vector<uint32_t> leaf0(uint32_t highest, const char* vendor)
{
    // For "GenuineIntel", "Genu" goes to word 1, "ineI" to word 3 and "ntel" to word 2. The text
    // must have at least 12 letters.
    uint32_t r[4] = {highest, 0, 0, 0};
    memcpy(&r[1], vendor, 4);
    memcpy(&r[3], vendor + 4, 4);
    memcpy(&r[2], vendor + 8, 4);
    return {r[0], r[1], r[2], r[3]};
}

// Feature bits of the edx word; the 3DNow bit is used with leaf 0x80000001.
constexpr uint32_t MMX = 1u << 23, TSC = 1u << 4, CMOV = 1u << 15, NOW3D = 1u << 31;

std::vector<std::string> g_reports;
// Records the report and returns 0, which cancels the stop, so the code under test carries on and
// a test can compare the reports in order.
int capture(const char* m)
{
    g_reports.push_back(m);
    return 0;
}

struct CpuTest : ::testing::Test {
    testutil::ScopedEnv ismmx{"ISMMX", nullptr};
    void SetUp() override
    {
        g_leaves.clear();
        cpuidfunc = fakecpuid;
        g_reports.clear();
        abortreset();
        aborthook = capture;
    }
    // Puts the real instruction and counter back and clears the timer rate. Detection results are
    // not reset here, so a test has to run the detection itself before reading them.
    void TearDown() override
    {
        cpuidfunc = cpuidinstruction;
        cpucounter = readtsc;
        timerrate = 0;
        aborthook = nullptr;
        abortreset();
    }
};

TEST_F(CpuTest, IntelFlagsComeFromLeafOne)
{
    g_leaves[0] = leaf0(2, "GenuineIntel");
    // The signature 0x0634 reads as family 6, model 3, stepping 4, one hex digit each. Family 6
    // sets the 586 flag as well as the 686 one, hence the sum of 2 below.
    g_leaves[1] = {0x0634, 0, 0, MMX | TSC | CMOV};
    cpudetect();
    EXPECT_STREQ(cpuvendor, "GenuineIntel");
    EXPECT_EQ(cpuintel.load(), 1);
    EXPECT_EQ(cpuamd.load() + cpucyrix.load(), 0);
    EXPECT_EQ(cpufamily.load(), 6);
    EXPECT_EQ(cpumodel.load(), 3);
    EXPECT_EQ(cpustepping.load(), 4);
    EXPECT_EQ(cpu586.load() + cpu686.load(), 2);
    EXPECT_EQ(cpummx.load() + cputsc.load() + cpucmov.load(), 3);
    EXPECT_EQ(cpu3dnow.load(), 0);
}

TEST_F(CpuTest, AmdFlagsComeFromTheExtendedLeaf)
{
    g_leaves[0] = leaf0(1, "AuthenticAMD");
    g_leaves[1] = {0x0400, 0, 0, 0};
    // Differs from leaf 1 on purpose: family 5 and the feature bits can only have come from this
    // leaf, since leaf 1 gives family 4 and no features.
    g_leaves[0x80000001] = {0x0582, 0, 0, MMX | TSC | NOW3D};
    cpudetect();
    EXPECT_EQ(cpuamd.load(), 1);
    EXPECT_EQ(cpufamily.load(), 5);
    EXPECT_EQ(cpumodel.load(), 8);
    EXPECT_EQ(cpustepping.load(), 2);
    EXPECT_EQ(cpu586.load(), 1);
    EXPECT_EQ(cpu686.load(), 0);
    EXPECT_EQ(cpu3dnow.load(), 1);
    EXPECT_EQ(cpucmov.load(), 0);
}

TEST_F(CpuTest, IsmmxOverridesAndMissingLeavesLeaveZeros)
{
    g_leaves[0] = leaf0(1, "CyrixInstead");
    g_leaves[1] = {0x0520, 0, 0, MMX};
    {
        // Overrides the MMX bit that leaf 1 reports. The variable is restored at the end of the
        // inner scope, so the next detection sees the bit again.
        testutil::ScopedEnv off{"ISMMX", "0"};
        cpudetect();
        EXPECT_EQ(cpucyrix.load(), 1);
        EXPECT_EQ(cpummx.load(), 0);
    }
    cpudetect();
    EXPECT_EQ(cpummx.load(), 1);
    // Highest leaf 0: the vendor is known, nothing else.
    g_leaves[0] = leaf0(0, "GenuineIntel");
    // Leaf 1 is still in the map but lies above the highest leaf, so it must not be used, and the
    // flags from the previous detection must go back to 0.
    cpudetect();
    EXPECT_STREQ(cpuvendor, "GenuineIntel");
    EXPECT_EQ(cpuintel.load() + cpummx.load() + cpufamily.load(), 0);
    // No identification at all.
    g_leaves.clear();
    cpudetect();
    EXPECT_STREQ(cpuvendor, "");
    // Without a counter the argument itself comes back.
    EXPECT_EQ(gettsc(1234), 1234u);
}

TEST_F(CpuTest, GettscGivesTheCounterWhenThereIsOne)
{
    g_leaves[0] = leaf0(1, "GenuineIntel");
    g_leaves[1] = {0x0500, 0, 0, TSC};
    cpudetect();
    cpucounter = []() -> uint64_t { return 0x123456789ABull; };
    // The low 32 bits of the counter; the argument is ignored when a counter exists.
    EXPECT_EQ(gettsc(7), 0x456789ABu);
}

TEST(CpuSpeed, MeasurementsRoundToTheUsualClocks)
{
    // Values near a usual clock snap to it, such as 198.6 MHz to 200 and 166 to 167, while 90 MHz,
    // 3 GHz and 0 pass unchanged.
    struct Case {
        uint64_t cycles, hz;
    } cases[] = {
        {199000000, 200000000},  {198600000, 200000000}, {233500000, 233000000}, {300000000, 300000000},
        {450000000, 450000000},  {166000000, 167000000}, {3000000000ull, 3000000000ull},
        {90000000, 90000000},    {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cpuroundspeed(c.cycles), c.hz) << c.cycles;
}

TEST(CpuSpeed, TrialChoiceSkipsTheFirstAndTakesTheSecondSmallest)
{
    // In the first case the leading 1 is dropped and 3, 4, 5, 9 remain, so 4 is picked. Zeros do
    // not count as trials; a single trial left is taken as it is, and none gives 0.
    struct Case {
        std::vector<uint64_t> trials;
        uint64_t pick;
    } cases[] = {
        {{1, 5, 3, 4, 9}, 4}, {{1, 0, 0, 7, 0}, 7}, {{1, 0, 0, 0, 0}, 0}, {{1, 6, 6, 2, 0}, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cputrialpick(c.trials.data(), (int)c.trials.size()), c.pick);
}

TEST_F(CpuTest, ReadCountsTurnIntoHertzByProcessorClass)
{
    // The same million reads stand for a different rate per class. Family 4 appears under two
    // vendors with different results, so the vendor matters as well as the family.
    struct Case {
        const char* vendor;
        uint32_t signature;
        uint64_t hz;
    } cases[] = {
        {"GenuineIntel", 0x0600, 41342030}, {"GenuineIntel", 0x0500, 57443423},
        {"CyrixInstead", 0x0400, 57298994}, {"GenuineIntel", 0x0400, 58400051},
    };
    for (const Case& c : cases) {
        g_leaves[0] = leaf0(1, c.vendor);
        g_leaves[1] = {c.signature, 0, 0, 0};
        cpudetect();
        EXPECT_EQ(cpuratefromreads(1000000), c.hz) << c.vendor << " " << c.signature;
    }
}

// Each pass of the waits' system tasks is one timer tick.
int tickbytask(int32_t, int32_t)
{
    advanceticks();
    return 0;
}

TEST_F(CpuTest, MeasuresCounterCyclesAgainstTheTicks)
{
    g_leaves[0] = leaf0(1, "GenuineIntel");
    g_leaves[1] = {0x0600, 0, 0, TSC};
    cpudetect();
    // 199 MHz at 100 ticks a second, with the first trial thrown off.
    cpucounter = []() -> uint64_t {
        static int reads;
        // 1,990,000 cycles a tick at 100 ticks a second make 199 MHz, which rounds to 200. The
        // second read is 50,000,000 too high, which spoils the first trial, the one that the
        // choice skips.
        return (uint64_t)getticks() * 1990000 + (++reads == 2 ? 50000000 : 0);
    };
    timerrate = 100;
    // The ticks advance through this task, so it must be in place before the measurement starts,
    // and it is removed afterwards so that later tests do not run it.
    addsystemtask(tickbytask, 0, 0);
    EXPECT_EQ(getcpuspeed(), 200000000u);
    removesystemtask(tickbytask);
    EXPECT_EQ(cpuspeed.load(), 200000000u);
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(CpuTest, WithoutATimerBothReportsComeAndNothingIsMeasured)
{
    g_leaves[0] = leaf0(1, "GenuineIntel");
    g_leaves[1] = {0x0600, 0, 0, TSC};
    // With no timer rate both reports are made and cancelled by the hook, and the speed stays 0.
    // The test does not call the detection itself; getcpuspeed does.
    timerrate = 0;
    EXPECT_EQ(getcpuspeed(), 0u);
    EXPECT_EQ(g_reports, (std::vector<std::string>{
                             "getcpuspeed - INITTIMER MUST BE INITIALIZED TO MEASURE CPU PERFORMANCE\n",
                             "getcpuspeed - INITTIMER REQUIRED TO DETERMINE CLOCK RATE\n"}));
    EXPECT_EQ(cpuspeed.load(), 0u);
    EXPECT_EQ(cputsc.load(), 1);   // detection ran first
}

} // namespace
