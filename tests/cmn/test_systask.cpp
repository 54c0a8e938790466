#include "cmn/systask.h"
#include "cmn/ticks.h"

#include "platform/msgbox.h"
#include "testutil.h"
#include "win/abort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Ticks are moved by hand here (advanceticks, the timer thread's step);
// the timer itself is tested with the win modules.

namespace {

std::vector<std::pair<int32_t, int32_t>> g_calls;   // (arg, late) of taskA
std::atomic<int> g_runsB{0};

int taskA(int32_t arg, int32_t late)
{
    g_calls.push_back({arg, late});
    return 1;
}

int taskB(int32_t, int32_t)
{
    g_runsB++;
    return 4;
}

// Each run moves the tick on, so a wait progresses without a timer.
std::atomic<int> g_steps{0};
int stepper(int32_t, int32_t)
{
    g_steps++;
    advanceticks();
    return 0;
}

std::string g_fatal;
int capturefatal(const char* message)
{
    g_fatal = message;
    return 0;
}

struct SysTaskTest : ::testing::Test {
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    std::vector<SYSTASKFUNC> added;
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        g_calls.clear();
        g_runsB = 0;
        g_steps = 0;
        g_fatal.clear();
        // A fresh tick: no pass has run in it yet.
        advanceticks();
    }
    void TearDown() override
    {
        for (int i = 0; i < SYSTASK_SLOTS; i++)
            if (SYSTASKFUNC f = getsystemtask(i).func)
                removesystemtask(f);
        aborthook = nullptr;
        abortreset();
    }
    int slotof(SYSTASKFUNC f)
    {
        for (int i = 0; i < SYSTASK_SLOTS; i++)
            if (getsystemtask(i).func == f)
                return i;
        return -1;
    }
    int used()
    {
        int n = 0;
        for (int i = 0; i < SYSTASK_SLOTS; i++)
            n += getsystemtask(i).func != nullptr;
        return n;
    }
};

TEST_F(SysTaskTest, AtMostOnePassPerTickAndResultsAreOred)
{
    addsystemtask(taskA, 0, 0);
    addsystemtask(taskB, 0, 0);
    EXPECT_EQ(runsystemtasks(7), 5);
    EXPECT_EQ(runsystemtasks(7), 0);    // same tick: nothing runs
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0], std::make_pair(7, 0));
    advanceticks();
    EXPECT_EQ(runsystemtasks(0), 5);
    EXPECT_EQ(g_runsB, 2);
}

TEST_F(SysTaskTest, DelayAndPeriodCountFromWhenTheTaskFinished)
{
    // Delay 3: due three ticks on; then again 5 ticks after each run.
    addsystemtask(taskA, 5, 3);
    std::vector<int> ranat;
    for (int t = 0; t < 15; t++) {
        size_t before = g_calls.size();
        runsystemtasks(0);
        if (g_calls.size() != before)
            ranat.push_back(t);
        advanceticks();
    }
    EXPECT_EQ(ranat, (std::vector<int>{3, 8, 13}));
}

TEST_F(SysTaskTest, LatenessIsTheTicksPastTheDueTick)
{
    addsystemtask(taskA, 0, 2);
    for (int i = 0; i < 6; i++)
        advanceticks();
    runsystemtasks(0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].second, 4);
}

TEST_F(SysTaskTest, AddingTwiceKeepsOneSlotWithTheNewTimes)
{
    addsystemtask(taskB, 0, 0);
    addsystemtask(taskA, 9, 9);
    int slot = slotof(taskA);
    addsystemtask(taskA, 2, 0);
    EXPECT_EQ(used(), 2);
    EXPECT_EQ(slotof(taskA), slot);
    EXPECT_EQ(getsystemtask(slot).period, 2);
    runsystemtasks(0);
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(SysTaskTest, RemovedSlotIsReusedAndAFullTableIsFatal)
{
    addsystemtask(taskA, 0, 0);
    removesystemtask(taskA);
    EXPECT_EQ(used(), 0);
    runsystemtasks(0);
    EXPECT_TRUE(g_calls.empty());

    // Sixteen distinct functions fill the table.
    static SYSTASKFUNC const fill[SYSTASK_SLOTS] = {
        [](int32_t, int32_t) { return 0; }, [](int32_t, int32_t) { return 1; },
        [](int32_t, int32_t) { return 2; }, [](int32_t, int32_t) { return 3; },
        [](int32_t, int32_t) { return 4; }, [](int32_t, int32_t) { return 5; },
        [](int32_t, int32_t) { return 6; }, [](int32_t, int32_t) { return 7; },
        [](int32_t, int32_t) { return 8; }, [](int32_t, int32_t) { return 9; },
        [](int32_t, int32_t) { return 10; }, [](int32_t, int32_t) { return 11; },
        [](int32_t, int32_t) { return 12; }, [](int32_t, int32_t) { return 13; },
        [](int32_t, int32_t) { return 14; }, [](int32_t, int32_t) { return 15; },
    };
    for (SYSTASKFUNC f : fill)
        addsystemtask(f, 1, 1);
    EXPECT_EQ(used(), SYSTASK_SLOTS);
    addsystemtask(fill[4], 1, 1);       // already there: no new slot needed
    EXPECT_TRUE(g_fatal.empty());
    aborthook = capturefatal;
    addsystemtask(taskA, 0, 0);
    EXPECT_EQ(g_fatal, "addsystemtask - LIST FULL\n");
    EXPECT_EQ(slotof(taskA), -1);
    aborthook = nullptr;
    EXPECT_EXIT(addsystemtask(taskA, 0, 0), ::testing::ExitedWithCode(3), "addsystemtask - LIST FULL");
}

// A task that waits (a nested pass) and removes and re-adds itself.
std::atomic<int> g_nested{-1};
int waiter(int32_t, int32_t)
{
    g_nested = runsystemtasks(0);
    removesystemtask(waiter);
    addsystemtask(waiter, 0, 2);
    return 0;
}

TEST_F(SysTaskTest, NestedPassInTheSameTickRunsNothing)
{
    addsystemtask(waiter, 0, 0);
    addsystemtask(taskB, 0, 0);
    runsystemtasks(0);
    EXPECT_EQ(g_nested, 0);
    EXPECT_EQ(g_runsB, 1);      // run once, by the outer pass
    // Re-added from inside its run: finishing the run sets it due again
    // (period 0) rather than after the delay it asked for.
    int slot = slotof(waiter);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(getsystemtask(slot).running, 0);
    EXPECT_EQ(getsystemtask(slot).due, getsystemticks());
}

// A task held inside its run until released.
std::atomic<int> g_inside{0}, g_maxinside{0}, g_blockedruns{0};
std::atomic<bool> g_release{false};
int blocker(int32_t, int32_t)
{
    int n = ++g_inside;
    if (n > g_maxinside)
        g_maxinside = n;
    g_blockedruns++;
    while (!g_release)
        std::this_thread::yield();
    g_inside--;
    return 0;
}

TEST_F(SysTaskTest, TaskRunningInOneThreadIsNotStartedByAnother)
{
    addsystemtask(blocker, 0, 0);
    addsystemtask(taskB, 0, 0);
    g_release = false;
    std::thread other([] { runsystemtasks(0); });
    while (g_inside == 0)
        std::this_thread::yield();
    // Later ticks: this thread's passes skip the task that is still running
    // elsewhere, but run the others.
    for (int i = 0; i < 3; i++) {
        advanceticks();
        runsystemtasks(0);
    }
    EXPECT_EQ(g_blockedruns, 1);
    g_release = true;
    other.join();
    EXPECT_EQ(g_maxinside, 1);
    EXPECT_GE(g_runsB, 3);
    advanceticks();
    runsystemtasks(0);
    EXPECT_EQ(g_blockedruns, 2);
}

TEST_F(SysTaskTest, WaitsRunTheTasksUntilTheirTicksPass)
{
    addsystemtask(stepper, 0, 0);
    waitticks(4);
    EXPECT_EQ(g_steps, 4);

    // No task result: the wait runs out and returns 0.
    g_steps = 0;
    EXPECT_EQ(waitsystemtasks(3), 0);
    EXPECT_EQ(g_steps, 3);

    // A non-zero result ends the wait at once.
    addsystemtask(taskB, 0, 2);
    g_steps = 0;
    EXPECT_EQ(waitsystemtasks(100), 4);
    EXPECT_EQ(g_steps, 3);      // taskB was due on the third pass

    settimeout(2);
    g_steps = 0;
    EXPECT_EQ(waittimeout(), 1);
    EXPECT_EQ(g_steps, 2);
}

TEST(Ticks, MarksAndTimeoutsFollowTheLibraryTick)
{
    resetticks();
    EXPECT_EQ(getticks(), 0u);
    EXPECT_EQ(elapsedticks(), 0u);
    uint32_t sys = getsystemticks();
    for (int i = 0; i < 5; i++)
        advanceticks();
    EXPECT_EQ(getsystemticks(), sys + 5);
    EXPECT_EQ(ticksince(2), 3u);
    EXPECT_EQ(elapsedticks(), 5u);
    EXPECT_EQ(elapsedticks(), 0u);

    settimeout(2);
    EXPECT_EQ(timedout(), 0);
    advanceticks();
    EXPECT_EQ(timedout(), 0);
    advanceticks();
    EXPECT_EQ(timedout(), 1);
    // A deadline beyond the counter's wrap is still ahead.
    settimeout(0x7FFFFFF0u);
    EXPECT_EQ(timedout(), 0);

    // Reset clears the library tick only; the system tick runs on.
    EXPECT_EQ(resetticks(), 0);
    EXPECT_EQ(getticks(), 0u);
    EXPECT_EQ(getsystemticks(), sys + 7);
}

} // namespace
