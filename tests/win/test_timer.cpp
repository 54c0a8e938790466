#include "win/timer.h"

#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "testutil.h"
#include "win/abort.h"
#include "win/exitfunc.h"
#include "win/startup.h"
#include "win/threads.h"
#include "win/wintimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Waits (really) until a condition holds, failing after a few seconds.
template <class F>
bool eventually(F f)
{
    for (int i = 0; i < 5000; i++) {
        if (f())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

std::string g_fatal;
int capturefatal(const char* message)
{
    g_fatal = message;
    return 0;
}

// What the callbacks below saw; every test starts from nothing, so the
// tests hold in any order and repeated.
std::atomic<uint64_t> g_startedat{0};
std::mutex g_orderlock;
std::vector<int> g_order;
std::atomic<int> g_onmain{-1};
std::atomic<int> g_bgwakes{0};
std::atomic<int> g_stopperruns{0};
std::mutex g_seenlock;
std::vector<uint32_t> g_seen;
std::atomic<int> g_w1{0}, g_w2{0}, g_w3{0};
std::atomic<int> g_selfruns{0};
void resetseen()
{
    g_fatal.clear();
    g_startedat = 0;
    {
        std::lock_guard<std::mutex> l(g_orderlock);
        g_order.clear();
    }
    g_onmain = -1;
    g_bgwakes = 0;
    g_stopperruns = 0;
    {
        std::lock_guard<std::mutex> l(g_seenlock);
        g_seen.clear();
    }
    g_w1 = g_w2 = g_w3 = 0;
    g_selfruns = 0;
}

// The timer on a manual clock: each tick() moves the clock to the next
// armed event and waits for the timer thread to count it.
struct TimerTest : ::testing::Test {
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    plat::ManualClock clock{1000};
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        plat::msgbox_reset();
        abortreset();
        resetseen();
        settimerclock(&clock);
    }
    void TearDown() override
    {
        restoretimer();
        clearalltimers();
        settimerclock(nullptr);
        aborthook = nullptr;
        abortreset();
        plat::msgbox_reset();
    }
    void tick()
    {
        uint32_t n = getticks();
        uint64_t next = clock.nextdeadline();
        ASSERT_NE(next, UINT64_MAX);
        clock.advanceto(next);
        ASSERT_TRUE(eventually([&] { return getticks() != n; }));
    }
    // Due times of the events fired so far (each fires 1 ms ahead of its
    // due time), as steps from the start.
    std::vector<uint64_t> periods(size_t n)
    {
        while (clock.firedlog().size() < n)
            tick();
        std::vector<uint64_t> log = clock.firedlog(), steps;
        uint64_t prev = 1000;
        for (size_t i = 0; i < n; i++) {
            steps.push_back(log[i] + 1 - prev);
            prev = log[i] + 1;
        }
        return steps;
    }
};

TEST_F(TimerTest, ThirtyHertzCarriesTheFractionBetweenPeriods)
{
    inittimer(30);
    EXPECT_EQ(timerrate, 30);
    EXPECT_EQ(periods(7), (std::vector<uint64_t>{33, 33, 33, 34, 33, 33, 34}));
    EXPECT_GE(getticks(), 6u);
}

TEST_F(TimerTest, RateZeroRunsAtOneHundredHertzInTenMillisecondSteps)
{
    inittimer(0);
    EXPECT_EQ(timerrate, 100);
    EXPECT_EQ(periods(6), (std::vector<uint64_t>(6, 10)));
    EXPECT_EQ(aborttimerhook.load(), clearalltimers);
}

TEST_F(TimerTest, UnsupportedRatesAreFatalAndLeaveTheTimerStopped)
{
    struct Case {
        int rate;
        const char* message;
    };
    const Case cases[] = {
        {2000, "inittimer - MULTIMEDIA TIMER CANNOT SUPPORT THIS FREQUENCY.\n"},
        {1001, "inittimer - MULTIMEDIA TIMER CANNOT SUPPORT THIS FREQUENCY.\n"},
        {20000, "inittimer - BAD TIMER FREQUENCY SPECIFIED 20000\n"},
        {-5, "inittimer - BAD TIMER FREQUENCY SPECIFIED -5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        EXPECT_EXIT(inittimer(c.rate), ::testing::ExitedWithCode(3), c.message);
    }
    // Cancelled: a bad rate runs at 100 Hz; one the timer cannot keep stops.
    aborthook = capturefatal;
    inittimer(-5);
    EXPECT_EQ(g_fatal, "inittimer - BAD TIMER FREQUENCY SPECIFIED -5\n");
    EXPECT_EQ(timerrate, 100);
    inittimer(2000);
    EXPECT_EQ(g_fatal, "inittimer - MULTIMEDIA TIMER CANNOT SUPPORT THIS FREQUENCY.\n");
    EXPECT_EQ(timerrate, 0);
    EXPECT_EQ(clock.nextdeadline(), UINT64_MAX);
    // 1000 Hz is a whole millisecond: kept.
    inittimer(1000);
    EXPECT_EQ(timerrate, 1000);
}

TEST_F(TimerTest, SlowRateGetsItsFirstTick)
{
    // 5 x rate ms would be over before the first 200 ms period.
    inittimer(5);
    EXPECT_EQ(timerrate, 5);
    EXPECT_EQ(periods(2), (std::vector<uint64_t>{200, 200}));
}

// A timer thread the system starts late: held a third of a second (real
// time is the point: a busy machine's), the clock read as it starts.
plat::ManualClock* g_lateclock;
void latethreadstart()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    g_startedat = g_lateclock->nowms();
}
// Late, and then never woken: no tick comes at all.
void latepausedthreadstart()
{
    latethreadstart();
    pausetimer();
}

// Starts the timer at 30 Hz with the thread start 'hook', stops cancelled.
void startwithhook(plat::ManualClock& clock, void (*hook)())
{
    g_lateclock = &clock;
    aborthook = capturefatal;
    timerthreadstart = hook;
    inittimer(30);
    timerthreadstart = nullptr;
}

// The game's time stands while the thread is on its way: the first tick
// comes one period on, as for a thread that started at once, so a busy
// machine moves no tick of a stepped clock's run.
TEST_F(TimerTest, ATimerThreadStartedLateGetsItsFirstTickOnePeriodOn)
{
    startwithhook(clock, latethreadstart);
    EXPECT_EQ(g_fatal, "");
    EXPECT_EQ(timerrate, 30);
    EXPECT_EQ(g_startedat.load(), 1000u) << "the clock moved before the thread ran";
    EXPECT_EQ(periods(3), (std::vector<uint64_t>{33, 33, 33}));
    EXPECT_EQ(getticks(), clock.firedlog().size()) << "an event passed uncounted";
}

TEST_F(TimerTest, ATimerThatNeverTicksIsReportedOnceItsThreadsRun)
{
    startwithhook(clock, latepausedthreadstart);
    EXPECT_EQ(g_fatal, "inittimer - FAILED TO INITIALIZE WINDOWS MULTIMEDIA TIMER, TRY RE-RUNNING.\n");
    EXPECT_EQ(timerrate, 0);
    // The 167 ms were counted from the thread's start, and the far longer
    // bound for threads that never start was not what ended the wait.
    EXPECT_GE(clock.nowms(), g_startedat.load() + 167);
    EXPECT_LT(clock.nowms(), 1000u + 10000u);
}

// A timer thread that has not run by the time the start gives up: held
// until the timer has started and stopped again (a few seconds at most).
void heldthreadstart()
{
    eventually([] { return timerrate != 0; });
    eventually([] { return timerrate == 0; });
}

// Threads that do not run within the start's bound end the start at that
// bound, with the report: one wait on the real clock, after which nothing
// is armed and the game's clock has not moved.
TEST_F(TimerTest, AStartWhoseThreadsDoNotRunIsReportedAtItsOneBound)
{
    const uint32_t keep = timerstartms.exchange(100);
    startwithhook(clock, heldthreadstart);
    timerstartms = keep;
    EXPECT_EQ(g_fatal, "inittimer - FAILED TO INITIALIZE WINDOWS MULTIMEDIA TIMER, TRY RE-RUNNING.\n");
    EXPECT_EQ(timerrate, 0);
    EXPECT_EQ(clock.nowms(), 1000u) << "a second wait ran on the game's clock";
    EXPECT_EQ(clock.nextdeadline(), UINT64_MAX);
}

TEST_F(TimerTest, MoreThanASecondLateResynchronisesInsteadOfCatchingUp)
{
    inittimer(100);
    tick();
    int before = timerresyncs();
    // Half a second late: caught up at one event a millisecond.
    clock.advance(500);
    EXPECT_EQ(clock.nextdeadline(), clock.nowms() + 1);
    EXPECT_EQ(timerresyncs(), before);
    // Over a second late: the schedule starts again from now.
    clock.advance(1500);
    EXPECT_EQ(timerresyncs(), before + 1);
    uint64_t now = clock.nowms();
    EXPECT_EQ(clock.nextdeadline(), now + 1);
    clock.advanceto(now + 1);
    EXPECT_EQ(clock.nextdeadline(), now + 10);
}

void cb1()
{
    std::lock_guard<std::mutex> l(g_orderlock);
    g_order.push_back(1);
    g_onmain = isthreadcurrent(nullptr);
}
void cb2()
{
    std::lock_guard<std::mutex> l(g_orderlock);
    g_order.push_back(2);
}
void cb3()
{
    std::lock_guard<std::mutex> l(g_orderlock);
    g_order.push_back(3);
}
size_t ordersize()
{
    std::lock_guard<std::mutex> l(g_orderlock);
    return g_order.size();
}

// The tick count moves before the callbacks of its event have run: wait
// for the expected number of calls before taking them.
std::vector<int> takeorder(size_t expect = 0)
{
    if (expect)
        eventually([&] { return ordersize() >= expect; });
    std::lock_guard<std::mutex> l(g_orderlock);
    std::vector<int> o;
    o.swap(g_order);
    return o;
}

TEST_F(TimerTest, WithoutCallbacksATickIsCountedBeforeTheClocksStepReturns)
{
    // Nothing to run on the timer thread: the step counts the tick itself,
    // so a clock stepped by hand waits for no other thread.
    inittimer(100);
    ASSERT_EQ(getticks(), 1u);
    for (uint32_t n = 2; n <= 50; n++) {
        clock.advanceto(clock.nextdeadline());
        EXPECT_EQ(getticks(), n);
    }
    // A callback added later runs on the timer thread on every tick again.
    addtimer([] { g_w1++; });
    for (int i = 0; i < 3; i++)
        tick();
    EXPECT_TRUE(eventually([] { return g_w1.load() == 3; }));
    EXPECT_EQ(getticks(), 53u);
}

TEST_F(TimerTest, CallbacksRunOnTheTimerThreadInSlotOrder)
{
    inittimer(100);
    takeorder();
    addtimer(cb2);
    addtimer(cb1);
    addtimer(cb2);
    EXPECT_EQ(counttimers(), 2);
    tick();
    EXPECT_EQ(takeorder(2), (std::vector<int>{2, 1}));
    EXPECT_EQ(g_onmain, 0);
    // A freed slot is the first free one again.
    removetimer(cb2);
    addtimer(cb3);
    tick();
    EXPECT_EQ(takeorder(2), (std::vector<int>{3, 1}));
    clearalltimers();
    EXPECT_EQ(counttimers(), 0);
    tick();
    EXPECT_TRUE(takeorder().empty());
}

template <int N>
void slotfn()
{
}

TEST_F(TimerTest, NinthCallbackIsFatal)
{
    TIMERSLOT fns[] = {slotfn<0>, slotfn<1>, slotfn<2>, slotfn<3>, slotfn<4>, slotfn<5>, slotfn<6>, slotfn<7>};
    for (TIMERSLOT f : fns)
        addtimer(f);
    EXPECT_EQ(counttimers(), TIMER_SLOTS);
    EXPECT_EXIT(addtimer(slotfn<8>), ::testing::ExitedWithCode(3), "addtimer - LIST FULL");
    aborthook = capturefatal;
    addtimer(slotfn<8>);
    EXPECT_EQ(g_fatal, "addtimer - LIST FULL\n");
    EXPECT_EQ(counttimers(), TIMER_SLOTS);
}

TEST_F(TimerTest, PausedTimerFiresButDoesNotTick)
{
    inittimer(100);
    tick();
    EXPECT_EQ(pausetimer(), 1);
    EXPECT_EQ(pausetimer(), 2);
    uint32_t t = getticks();
    size_t fired = clock.firedlog().size();
    for (int i = 0; i < 5; i++)
        clock.advanceto(clock.nextdeadline());
    EXPECT_EQ(clock.firedlog().size(), fired + 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(getticks(), t);
    EXPECT_EQ(resumetimer(), 1);
    EXPECT_EQ(resumetimer(), 0);
    EXPECT_EQ(resumetimer(), 0);    // never below 0
    tick();
    EXPECT_EQ(getticks(), t + 1);
}

TEST_F(TimerTest, RestoreStopsTheTicksAndAStartResetsTheLibraryTick)
{
    inittimer(100);
    tick();
    tick();
    EXPECT_GE(getticks(), 2u);
    restoretimer();
    EXPECT_EQ(timerrate, 0);
    EXPECT_EQ(clock.nextdeadline(), UINT64_MAX);
    EXPECT_EQ(aborttimerhook.load(), nullptr);
    uint32_t t = getticks();
    clock.advance(100);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(getticks(), t);
    restoretimer();     // stopping twice is harmless

    inittimer(50);
    EXPECT_EQ(timerrate, 50);
    EXPECT_LE(getticks(), 2u);
}

void bgwake()
{
    g_bgwakes++;
}
void stopper()
{
    g_stopperruns++;
    restoretimer();
}

TEST_F(TimerTest, EveryEventWakesTheBackgroundThreadEvenWhilePaused)
{
    auto keep = timerbackgroundwake.exchange(bgwake);
    inittimer(100);
    int before = g_bgwakes;
    pausetimer();
    for (int i = 0; i < 3; i++)
        clock.advanceto(clock.nextdeadline());
    EXPECT_EQ(g_bgwakes, before + 3);
    resumetimer();
    timerbackgroundwake = keep;
}

TEST_F(TimerTest, CallbackStoppingTheTimerDoesNotWaitForItself)
{
    inittimer(100);
    addtimer(stopper);
    tick();
    // The stop runs on the timer thread: wait until its one-shot is gone.
    ASSERT_TRUE(eventually([&] { return timerrate == 0 && clock.nextdeadline() == UINT64_MAX; }));
    EXPECT_EQ(g_stopperruns, 1);
    removetimer(stopper);
    // It starts again as usual once the old thread has gone.
    inittimer(100);
    EXPECT_EQ(timerrate, 100);
    tick();
}

// The system task of the acceptance: counts its runs.
int countingtask(int32_t, int32_t late)
{
    std::lock_guard<std::mutex> l(g_seenlock);
    g_seen.push_back(late);
    return 0;
}

TEST_F(TimerTest, SystemTaskAddedTwiceRunsOncePerTickFromEveryWaiter)
{
    inittimer(100);
    addsystemtask(countingtask, 0, 0);
    addsystemtask(countingtask, 0, 0);
    int slots = 0;
    for (int i = 0; i < SYSTASK_SLOTS; i++)
        slots += getsystemtask(i).func == countingtask;
    EXPECT_EQ(slots, 1);

    // Two threads wait and run passes while the clock ticks: the task
    // runs once in each tick, in one of them.
    std::atomic<bool> stop{false};
    auto spin = [&] {
        while (!stop)
            runsystemtasks(0);
    };
    std::thread a(spin), b(spin);
    auto runs = [] {
        std::lock_guard<std::mutex> l(g_seenlock);
        return g_seen.size();
    };
    // A run still returning when the next tick comes keeps that tick's pass
    // from claiming the task (it runs a tick later): each tick waits for
    // the last run to be over, however late a busy machine lets it finish.
    auto running = [] {
        for (int i = 0; i < SYSTASK_SLOTS; i++)
            if (getsystemtask(i).func == countingtask && getsystemtask(i).running)
                return true;
        return false;
    };
    EXPECT_TRUE(eventually([&] { return runs() == 1; }));
    for (size_t i = 2; i <= 6; i++) {
        EXPECT_TRUE(eventually([&] { return !running(); }));
        tick();
        EXPECT_TRUE(eventually([&] { return runs() >= i; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(runs(), i);
    }
    stop = true;
    a.join();
    b.join();
    removesystemtask(countingtask);
}

TEST_F(TimerTest, WaitTicksReturnsAfterTheTimerTicked)
{
    inittimer(100);
    std::atomic<bool> done{false};
    std::thread waiter([&] {
        waitticks(3);
        done = true;
    });
    while (!done)
        clock.sleepms(1);
    waiter.join();
    EXPECT_GE(getticks(), 3u);
}

void w1() { g_w1++; }
void w2() { g_w2++; }
void w3() { g_w3++; }

TEST_F(TimerTest, SecondaryTimerRunsWhileItHasCallbacks)
{
    inittimer(100);
    EXPECT_EQ(wintimerrunning(), 0);
    addwintimer(w1);
    addwintimer(w2);
    addwintimer(w1);
    EXPECT_EQ(wintimerrunning(), 1);
    tick();
    ASSERT_TRUE(eventually([] { return g_w1 > 0 && g_w2 > 0; }));

    // Removing one moves the next down; the ninth add is ignored.
    removewintimer(w1);
    EXPECT_EQ(wintimerrunning(), 1);
    TIMERSLOT more[] = {slotfn<10>, slotfn<11>, slotfn<12>, slotfn<13>, slotfn<14>, slotfn<15>, slotfn<16>};
    for (TIMERSLOT f : more)
        addwintimer(f);
    addwintimer(w3);
    int w2before = g_w2;
    tick();
    ASSERT_TRUE(eventually([&] { return g_w2 > w2before; }));
    tick();
    EXPECT_EQ(g_w3, 0);

    // The last one out stops the thread; the next add starts it again.
    for (TIMERSLOT f : more)
        removewintimer(f);
    removewintimer(w2);
    EXPECT_EQ(wintimerrunning(), 0);
    addwintimer(w3);
    EXPECT_EQ(wintimerrunning(), 1);
    tick();
    ASSERT_TRUE(eventually([] { return g_w3 > 0; }));
    removewintimer(w3);
    EXPECT_EQ(wintimerrunning(), 0);
}

// A callback added first runs ahead of those already there (one already
// there moves to the front); with all 8 slots used a new one is ignored.
TEST_F(TimerTest, SecondaryCallbackAddedFirstRunsAheadOfTheOthers)
{
    inittimer(100);
    addwintimer(cb1);
    addwintimer(cb2);
    addwintimerfirst(cb3);
    addwintimerfirst(cb2);
    tick();
    ASSERT_TRUE(eventually([] { return ordersize() >= 3; }));
    EXPECT_EQ(takeorder(), (std::vector<int>{2, 3, 1}));
    TIMERSLOT more[] = {slotfn<20>, slotfn<21>, slotfn<22>, slotfn<23>, slotfn<24>};
    for (TIMERSLOT f : more)
        addwintimer(f);
    addwintimerfirst(w1);
    int w1before = g_w1;
    tick();
    ASSERT_TRUE(eventually([] { return ordersize() >= 3; }));
    EXPECT_EQ(takeorder(), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(g_w1, w1before);
    for (TIMERSLOT f : more)
        removewintimer(f);
    for (TIMERSLOT f : {cb1, cb2, cb3})
        removewintimer(f);
    EXPECT_EQ(wintimerrunning(), 0);
}

// A secondary callback (9 in the order) that on its first call adds or
// removes a callback itself.
enum Act { ADDFIRST = 1, REMOVESELF, REMOVEFIRST };
std::atomic<int> g_act{0};
void actor()
{
    {
        std::lock_guard<std::mutex> l(g_orderlock);
        g_order.push_back(9);
    }
    switch (g_act.exchange(0)) {
    case ADDFIRST: addwintimerfirst(cb1); break;
    case REMOVESELF: removewintimer(actor); break;
    case REMOVEFIRST: removewintimer(cb1); break;
    }
}

// The slots shift under the tick that runs the callback: still every
// callback in them runs once in that tick, in their order.
TEST_F(TimerTest, ASecondaryCallbackThatAddsOrRemovesOneRunsEachOnceInItsTick)
{
    struct Case {
        const char* what;
        std::vector<TIMERSLOT> slots;
        Act act;
        std::vector<int> tick, next;
    };
    const Case cases[] = {
        {"adds one first", {actor, cb2}, ADDFIRST, {9, 1, 2}, {1, 9, 2}},
        {"removes itself", {actor, cb2}, REMOVESELF, {9, 2}, {2}},
        {"removes the one before it", {cb1, actor, cb2}, REMOVEFIRST, {1, 9, 2}, {9, 2}},
    };
    inittimer(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (TIMERSLOT f : c.slots)
            addwintimer(f);
        g_act = c.act;
        for (const std::vector<int>* expect : {&c.tick, &c.next}) {
            tick();
            ASSERT_TRUE(eventually([] { return wintimersettled() != 0; }));
            EXPECT_EQ(takeorder(), *expect);
        }
        for (TIMERSLOT f : {actor, cb1, cb2})
            removewintimer(f);
        EXPECT_EQ(wintimerrunning(), 0);
    }
}

void selfremover()
{
    g_selfruns++;
    removewintimer(selfremover);
}

TEST_F(TimerTest, SecondaryCallbackRemovingItselfStopsTheTimerFromItsOwnThread)
{
    inittimer(100);
    addwintimer(selfremover);
    tick();
    ASSERT_TRUE(eventually([] { return wintimerrunning() == 0; }));
    EXPECT_EQ(g_selfruns, 1);
    addwintimer(w1);
    EXPECT_EQ(wintimerrunning(), 1);
    removewintimer(w1);
}

void exitA()
{
    fputs("exit A\n", stderr);
}
void exitB()
{
    fputs("exit B\n", stderr);
}

TEST_F(TimerTest, ExitFunctionsRunLastFirstAndStopTheTimers)
{
    EXPECT_EXIT(
        {
            addexitfunc(exitA);
            addexitfunc(exitB);
            inittimer(100);
            addwintimer(w1);
            exit(0);
        },
        ::testing::ExitedWithCode(0), "exit B\nexit A\n");
    // A fatal stop on the main thread with both timers running ends
    // cleanly through the exit functions.
    EXPECT_EXIT(
        {
            inittimer(100);
            addwintimer(w1);
            ABORTPOS();
            fatalabort("test - STOP\n");
        },
        ::testing::ExitedWithCode(3), "test - STOP");
}

TEST(TimerReal, RealClockTicksAtRoughlyTheRate)
{
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    settimerclock(nullptr);
    auto start = std::chrono::steady_clock::now();
    inittimer(100);
    ASSERT_EQ(timerrate, 100);
    // Twenty ticks come (a busy machine may hold them back, never bring
    // them early: the schedule runs from the start, at 10 ms a tick).
    ASSERT_TRUE(eventually([] { return getticks() >= 20; }));
    auto took = std::chrono::steady_clock::now() - start;
    restoretimer();
    EXPECT_GE(took, std::chrono::milliseconds(180));
    EXPECT_EQ(timerrate, 0);
}

} // namespace

namespace {
std::atomic<int> g_helperruns{0};
std::atomic<int> g_waitertask{0};
int waitertask(int32_t, int32_t)
{
    ++g_waitertask;
    return 0;
}
} // namespace

TEST_F(TimerTest, TicksWakeTheWindowLibrarysBackgroundHelper)
{
    ASSERT_NE(setbackgroundfunc([] { ++g_helperruns; }), nullptr);
    inittimer(100);
    for (int i = 0; i < 3; i++) {
        int before = g_helperruns.load();
        tick();
        EXPECT_TRUE(eventually([&] { return g_helperruns.load() > before; }));
    }
    setbackgroundfunc(nullptr);
}

TEST(WindowWaits, RunTheLibrarysSystemTasks)
{
    addsystemtask(waitertask, 1, 0);
    advanceticks();   // a pass of its own
    int before = g_waitertask.load();
    runwintasks();
    EXPECT_EQ(g_waitertask.load(), before + 1);
    removesystemtask(waitertask);
    advanceticks();
    runwintasks();
    EXPECT_EQ(g_waitertask.load(), before + 1);
}
