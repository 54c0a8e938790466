// The wait both packet layers share, with no timer running.
#include "cmn/pktlayer.h"

#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "platform/clock.h"
#include "win/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> g_passes, g_moves;

// A stepper that moves the ticks at the wait's first passes, then stops.
int stepfirst(int32_t, int32_t)
{
    if (g_passes++ < g_moves.load())
        advanceticks();
    return 0;
}

// A wait of 3 ticks whose ticks stand still from the start, or after one
// or two moved, ends by itself once the ticks left have passed on the
// game's clock; one whose ticks moved and then stopped used to wait for
// ever (a close hung in its last wait).
TEST(PacketWaitTest, EndsWhenTheTicksStandStill)
{
    ASSERT_EQ(timerrate.load(), 0) << "no timer";
    ASSERT_TRUE(isthreadcurrent(nullptr)) << "the wait runs the system tasks";
    for (int moves : {0, 1, 2}) {
        SCOPED_TRACE(moves);
        g_passes = 0;
        g_moves = moves;
        addsystemtask(stepfirst, 0, 0);
        advanceticks();     // due at a tick no pass has claimed yet
        // A wait that does not end is freed, so the test fails, not hangs.
        std::atomic<int> done{0}, freed{0};
        std::thread guard([&] {
            for (int i = 0; i < 1000 && !done.load(); i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done.load()) {
                freed = 1;
                for (int i = 0; i < 3; i++)
                    advanceticks();
            }
        });
        const uint32_t start = plat::tickcount();
        EXPECT_EQ(pktwait(3), 0);
        const uint32_t took = plat::tickcount() - start;
        done = 1;
        guard.join();
        removesystemtask(stepfirst);
        EXPECT_EQ(freed.load(), 0) << "the wait ended by itself";
        EXPECT_GE(g_passes.load(), moves);
        EXPECT_GE(took, (uint32_t)(3 - moves) * 10) << "the ticks left, 10 ms each";
    }
}

std::atomic<int> g_steps;

int stepatick()
{
    g_steps++;
    advanceticks();
    return 1;
}

int cannotstep()
{
    g_steps++;
    return 0;
}

// With a test's stepped clock the wait's ticks are its steps, on the main
// thread and elsewhere, instead of 10 ms of real time each once the ticks
// stand still.  A step that cannot move the ticks leaves the wait to end
// as without one.
TEST(PacketWaitTest, AStepperMovesTheTicksOfTheWaitItself)
{
    ASSERT_EQ(timerrate.load(), 0) << "no timer";
    struct Case {
        const char* name;
        bool mainthread;
        int (*step)();
        int steps;          // at least
    } cases[] = {
        {"main thread", true, stepatick, 40},
        {"other thread", false, stepatick, 40},
        {"cannot step", true, cannotstep, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_steps = 0;
        pktsetwaitstep(c.step);
        const uint32_t ticks = getticks();
        int r = -1;
        if (c.mainthread)
            r = pktwait(40);
        else
            std::thread([&r] { r = pktwait(40); }).join();
        pktsetwaitstep(nullptr);
        EXPECT_EQ(r, 0);
        EXPECT_GE(g_steps.load(), c.steps);
        if (c.step == stepatick) {
            EXPECT_EQ(g_steps.load(), 40) << "one step a tick";
            EXPECT_EQ(getticks() - ticks, 40u);
        }
    }
}

} // namespace
