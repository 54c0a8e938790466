/*
 * Drives plat::OneShot timers from a ManualClock, where a test reaches a deadline by stepping the
 * time, and then from the real clock, where it has to wait. The callback onfire notes each firing
 * in a Fired, which the tests read back; with rearm set it also arms the timer again, making a
 * chain of events. The last test checks the ManualClock's own arithmetic.
 */
#include "platform/clock.h"
#include "platform/oneshot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// What the callback reads and records. The results are atomic because a firing may come on another
// thread while the test polls. Set clock before arming, and self as well if rearm is used; the
// struct must outlive the timer that points to it.
struct Fired {
    plat::Clock* clock;
    std::atomic<int> count{0};
    std::atomic<uint64_t> at{0};
    plat::OneShot* self = nullptr;
    uint64_t rearm = 0;     // when set: arm again this many ms after firing
};

void onfire(void* p)
{
    Fired* f = static_cast<Fired*>(p);
    // Stored before the count goes up, so a test that sees the new count also sees the time of
    // that firing.
    f->at = f->clock->nowms();
    f->count++;
    // Counts from the time now, not from the deadline that was due, so a late firing moves the
    // rest of the chain along.
    if (f->rearm)
        plat::oneshot_arm(f->self, f->clock->nowms() + f->rearm);
}

struct OneShotTest : ::testing::Test {
    plat::ManualClock clock{1000};
    Fired f;
    plat::OneShot* t = nullptr;
    void SetUp() override
    {
        f.clock = &clock;
        t = plat::oneshot_create(clock, onfire, &f);
        ASSERT_NE(t, nullptr);
        f.self = t;
    }
    // Runs while clock and f still exist, so a timer left armed by a test never outlives them.
    void TearDown() override { plat::oneshot_destroy(t); }
};

TEST_F(OneShotTest, FiresOnceWhenTheClockReachesTheDeadlineAndNotBefore)
{
    EXPECT_NE(plat::oneshot_arm(t, 1010), 0u);
    EXPECT_EQ(clock.nextdeadline(), 1010u);
    clock.advanceto(1009);
    EXPECT_EQ(f.count, 0);
    clock.advanceto(1010);
    EXPECT_EQ(f.count, 1);      // settled before advance returned
    EXPECT_EQ(f.at, 1010u);
    clock.advance(100);
    EXPECT_EQ(f.count, 1);
    EXPECT_EQ(clock.nextdeadline(), UINT64_MAX);
    EXPECT_EQ(clock.firedlog(), std::vector<uint64_t>{1010});
}

TEST_F(OneShotTest, ArmingAgainReplacesThePendingEventAndKillDropsIt)
{
    uint32_t a = plat::oneshot_arm(t, 1050);
    uint32_t b = plat::oneshot_arm(t, 1020);
    EXPECT_NE(a, b);
    // 1030 lies between the two deadlines, so just the second arming can account for this firing.
    clock.advanceto(1030);
    EXPECT_EQ(f.count, 1);
    EXPECT_EQ(clock.firedlog(), std::vector<uint64_t>{1020});
    clock.advanceto(1060);
    EXPECT_EQ(f.count, 1);      // 1050 was replaced

    plat::oneshot_arm(t, 1070);
    plat::oneshot_kill(t);
    clock.advanceto(1100);
    EXPECT_EQ(f.count, 1);
}

TEST_F(OneShotTest, RoutineArmingTheNextEventFiresOncePerDeadlineEvenWhenLate)
{
    f.rearm = 10;
    plat::oneshot_arm(t, 1010);
    for (uint64_t now = 1001; now <= 1040; now++)
        clock.advanceto(now);
    EXPECT_EQ(f.count, 4);      // 1010, 1020, 1030, 1040
    // One late step fires once, then the chain goes on from there.
    clock.advanceto(1100);
    EXPECT_EQ(f.count, 5);
    // The firing at 1100 armed 1100 + 10; the deadlines skipped since 1040 are not made up.
    EXPECT_EQ(clock.nextdeadline(), 1110u);
    f.rearm = 0;
}

TEST_F(OneShotTest, AStepRunsWhatFellDueOnTheSteppingThreadItself)
{
    // A clock stepped a millisecond at a time hands nothing to the timer's
    // thread: each due event has run on this thread when the step returns.
    static std::atomic<std::thread::id> ranon;
    static std::atomic<int> foreign;
    // Statics keep their values if the test is repeated in one process, so both are reset. They
    // are static because the routine below is a lambda without captures, as a plain function
    // pointer needs.
    ranon = std::thread::id();
    foreign = 0;
    plat::OneShot* s = plat::oneshot_create(
        clock,
        [](void* p) {
            if (ranon.load() != std::this_thread::get_id())
                foreign++;
            onfire(p);
        },
        &f);
    ASSERT_NE(s, nullptr);
    // onfire arms whatever self points to, so it must be this timer and not the fixture's.
    f.self = s;
    f.rearm = 10;
    ranon = std::this_thread::get_id();
    plat::oneshot_arm(s, 1010);
    for (uint64_t now = 1001; now <= 1100; now++) {
        clock.advanceto(now);
        // Integer division gives the firings so far: 0 up to 1009, 1 from 1010, and 5 at 1057.
        EXPECT_EQ(f.count, int(now - 1000) / 10) << now;
    }
    EXPECT_EQ(foreign, 0);
    f.rearm = 0;
    plat::oneshot_destroy(s);
    f.self = t;
}

TEST_F(OneShotTest, DeadlineAlreadyPastFiresAtOnce)
{
    // The clock stands at 1000 and is never stepped here, so the firing has to come from the
    // arming itself. The loop gives it about two seconds.
    plat::oneshot_arm(t, 500);
    for (int i = 0; i < 2000 && f.count == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(f.count, 1);
}

TEST(OneShotReal, FiresAfterItsDelayOnTheRealClock)
{
    plat::Clock& real = plat::realclock();
    Fired f;
    f.clock = &real;
    plat::OneShot* t = plat::oneshot_create(real, onfire, &f);
    ASSERT_NE(t, nullptr);
    uint64_t start = real.nowms();
    plat::oneshot_arm(t, start + 20);
    for (int i = 0; i < 2000 && f.count == 0; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    plat::oneshot_destroy(t);
    ASSERT_EQ(f.count, 1);
    // The lower bound is exact, since both times come from the same clock; the upper one is wide
    // to allow for a busy machine.
    EXPECT_GE(f.at, start + 20);
    EXPECT_LT(f.at, start + 2000);
}

TEST(OneShotReal, DestroyedWhileArmedNeverFires)
{
    plat::Clock& real = plat::realclock();
    Fired f;
    f.clock = &real;
    plat::OneShot* t = plat::oneshot_create(real, onfire, &f);
    plat::oneshot_arm(t, real.nowms() + 10);
    plat::oneshot_destroy(t);
    // Sleeps well past the 10 ms deadline, so a firing that survived the destroy would show up in
    // the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(f.count, 0);
}

TEST(ManualClockTest, SleepMovesTheClockAndNeverGoesBack)
{
    plat::ManualClock c(50);
    c.sleepms(7);
    EXPECT_EQ(c.nowms(), 57u);
    // A target behind the present time is ignored: 50 + 7 stays 57, and the next 3 ms lead to 60.
    c.advanceto(10);
    EXPECT_EQ(c.nowms(), 57u);
    c.advance(3);
    EXPECT_EQ(c.nowms(), 60u);
}

} // namespace
