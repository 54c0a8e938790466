/*
 * Exercises threads, locks and events with real threads and in real time. A test typically starts
 * a thread on a struct of its own, waits through eventually() for the struct's atomic flags or for
 * the thread to appear among an event's waiters, and then checks what it left. Where something
 * must not happen, a short sleep comes before the check. Threads that use a test's locals have to
 * be done with them before the test returns.
 */
#include "win/threads.h"

#include "platform/event.h"
#include "platform/msgbox.h"
#include "platform/pages.h"
#include "testutil.h"
#include "win/abort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Waits (really) until a condition holds, failing after a few seconds.
template <class F>
bool eventually(F f)
{
    // The limit is a number of rounds, not a deadline, so on a busy machine, where each sleep
    // takes longer, the whole wait stretches too.
    for (int i = 0; i < 5000; i++) {
        if (f())
            return true;
        threadsleep(1);
    }
    return false;
}

// Waits until n threads are really in the event's list. A signal sent earlier would test another
// case, and a pulse would be lost. A failed ASSERT here leaves only this helper, and the calling
// test goes on.
void waitforwaiters(EVENT e, int n)
{
    ASSERT_TRUE(eventually([&] { return plat::event_waiters(e) == n; })) << plat::event_waiters(e);
}

struct ThreadTest : ::testing::Test {
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    void SetUp() override
    {
        // In this style an exit check runs the test program anew instead of only forking. A bare
        // fork keeps just the calling thread, and a lock held by another would stay locked in the
        // child.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        plat::msgbox_reset();
        abortreset();
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion, so a hook set by one test cannot reach the
        // next.
        threadsurfacelocked = nullptr;
        aborthook = nullptr;
        abortreset();
        plat::msgbox_reset();
    }
};

// What a started thread saw of itself.
struct Seen {
    THREAD rec;
    std::atomic<int> done{0};
    // The starting values differ from what the test expects, so a field never written cannot pass;
    // priority starts at -99 because -1 is the right answer there.
    int current = -1, main = -1, self = -1, priority = -99;
    uint32_t tid = 0;
};

void lookaround(void* arg)
{
    Seen* s = static_cast<Seen*>(arg);
    s->current = isthreadcurrent(&s->rec);
    s->main = isthreadcurrent(nullptr);
    s->self = isthreadcurrent(THREAD_SELF);
    s->priority = getthreadpriority(THREAD_SELF);
    // The thread reads its id from the record the starter passed, so the record has to be filled
    // before the thread's function runs.
    s->tid = s->rec.threadid;
    // Set last: the atomic store makes the plain fields above visible to the test, which reads
    // them only after seeing 1.
    s->done = 1;
}

TEST_F(ThreadTest, StartedThreadFindsItsRecordFilledAndIsNotTheMainThread)
{
    // Null stands for the main thread and THREAD_SELF for the caller. Both match here, but in the
    // started thread null must give 0.
    EXPECT_EQ(isthreadcurrent(nullptr), 1);
    EXPECT_EQ(isthreadcurrent(THREAD_SELF), 1);
    Seen s;
    memset(&s.rec, 0, sizeof s.rec);
    ASSERT_EQ(createparamthread(lookaround, &s, 0x4000, -1, &s.rec), 1);
    ASSERT_TRUE(eventually([&] { return s.done.load() == 1; }));
    EXPECT_EQ(s.current, 1);
    EXPECT_EQ(s.main, 0);
    EXPECT_EQ(s.self, 1);
    EXPECT_EQ(s.priority, -1);
    EXPECT_NE(s.tid, 0u);
    EXPECT_EQ(s.rec.stacksize, 0x4000u);
    EXPECT_EQ(s.rec.priority, -1);
    EXPECT_EQ(s.rec.reserved, 0u);
    EXPECT_EQ(isthreadcurrent(&s.rec), 0);
}

std::atomic<int> g_plainran;
void plainthread()
{
    g_plainran++;
}

TEST_F(ThreadTest, ThreadWithoutArgumentRuns)
{
    THREAD rec;
    g_plainran = 0;
    ASSERT_EQ(createthread(plainthread, 0, 0, &rec), 1);
    EXPECT_TRUE(eventually([] { return g_plainran.load() == 1; }));
}

// Shared between a test and a thread running holdon: the test sets stop, and the thread sets
// running to 1 on entry and to 0 only when it leaves because of stop. A thread ended from outside
// therefore leaves running at 1.
struct Hold {
    std::atomic<int> stop{0};
    std::atomic<int> running{0};
};

void holdon(void* arg)
{
    Hold* h = static_cast<Hold*>(arg);
    h->running = 1;
    while (!h->stop)
        threadsleep(1);
    h->running = 0;
}

TEST_F(ThreadTest, PrioritiesKeepTheRequestedLevelAndTreatOthersAsNormal)
{
    Hold h;
    THREAD rec;
    ASSERT_EQ(createparamthread(holdon, &h, 0, 0, &rec), 1);
    // Of the levels asked for, those between -3 and 3 are kept. 7 and -4 lie outside and become 0,
    // not the nearest level.
    struct Case {
        int set, get;
    } cases[] = {{3, 3}, {2, 2}, {7, 0}, {-4, 0}, {1, 1}, {-3, -3}, {-2, -2}};
    for (const Case& c : cases) {
        setthreadpriority(&rec, c.set);
        EXPECT_EQ(getthreadpriority(&rec), c.get) << c.set;
        EXPECT_EQ(rec.priority, c.get) << c.set;
    }
    // The main thread keeps its level too (raised, then back to normal).
    setthreadpriority(nullptr, 1);
    EXPECT_EQ(getthreadpriority(nullptr), 1);
    setthreadpriority(THREAD_SELF, 0);
    EXPECT_EQ(getthreadpriority(nullptr), 0);
    // The thread uses h, which lives on this stack, so it has to leave its loop before the test
    // returns.
    h.stop = 1;
    EXPECT_TRUE(eventually([&] { return h.running.load() == 0; }));
}

TEST_F(ThreadTest, RemovingEndsAThreadAndTheMainThreadIsRefused)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer does not follow a cancelled thread's unwinding";
#endif
    Hold h;
    THREAD rec;
    ASSERT_EQ(createparamthread(holdon, &h, 0, 0, &rec), 1);
    // Removed before it entered its loop, the thread would never set running, and the check for 1
    // below would fail.
    ASSERT_TRUE(eventually([&] { return h.running.load() == 1; }));
    removethread(&rec);
    // Ended in its sleep: it never gets to clear its running flag.
    threadsleep(30);
    EXPECT_EQ(h.running.load(), 1);
    // Removal clears the handle, so the record no longer names a thread when it is passed a second
    // time.
    EXPECT_EQ(rec.handle, 0u);
    removethread(&rec);    // already gone: nothing happens

    EXPECT_EXIT(removethread(nullptr), testing::ExitedWithCode(3),
                "removethread - CANNOT REMOVE THE MAIN THREAD.\n");
}

std::atomic<int> g_afterself;
// The store after the removal shows whether the call returned: g_afterself stays 0 only if the
// thread ended inside removethread.
void endsitself()
{
    removethread(THREAD_SELF);
    g_afterself = 1;
}

TEST_F(ThreadTest, ThreadCanEndItself)
{
    THREAD rec;
    g_afterself = 0;
    ASSERT_EQ(createthread(endsitself, 0, 0, &rec), 1);
    threadsleep(30);
    EXPECT_EQ(g_afterself.load(), 0);
}

TEST_F(ThreadTest, NoThreadStartsWhileASurfaceIsLocked)
{
    threadsurfacelocked = [] { return 1; };
    EXPECT_EXIT(createthread(plainthread, 0, 0, nullptr), testing::ExitedWithCode(3),
                "createthread - UNLOCK DDRAW SURFACE BEFORE CALLING.\n");
    EXPECT_EXIT(createparamthread(holdon, nullptr, 0, 0, nullptr), testing::ExitedWithCode(3),
                "createparamthread - UNLOCK DDRAW SURFACE BEFORE CALLING.\n");
    // A cancelled stop returns 0 and leaves the record alone.
    aborthook = [](const char*) { return 0; };
    THREAD rec;
    // The pattern shows whether a refused start wrote to the record: an untouched id reads
    // 0x5A5A5A5A.
    memset(&rec, 0x5A, sizeof rec);
    g_plainran = 0;
    EXPECT_EQ(createthread(plainthread, 0, 0, &rec), 0);
    EXPECT_EQ(rec.threadid, 0x5A5A5A5Au);
    threadsleep(10);
    EXPECT_EQ(g_plainran.load(), 0);
}

TEST_F(ThreadTest, LocksAreRecursiveAndExclusive)
{
    LOCK lock = createlock();
    ASSERT_NE(lock, nullptr);
    // Entered twice, the lock has to be left twice. After one leavelock the other thread must
    // still be kept out, and after the second it gets in.
    enterlock(lock);
    enterlock(lock);
    struct Other {
        LOCK lock;
        std::atomic<int> in{0};
        std::atomic<int> out{0};
    } o{lock};
    THREAD rec;
    // A lambda without captures converts to a plain function pointer, so what the thread needs
    // comes through its argument.
    ASSERT_EQ(createparamthread(
                  [](void* a) {
                      Other* o = static_cast<Other*>(a);
                      enterlock(o->lock);
                      o->in = 1;
                      leavelock(o->lock);
                      o->out = 1;
                  },
                  &o, 0, 0, &rec),
              1);
    leavelock(lock);
    threadsleep(20);
    EXPECT_EQ(o.in.load(), 0);    // still held once
    leavelock(lock);
    // The thread sets out after its leavelock, so once this holds nobody is inside the lock and it
    // can be removed.
    EXPECT_TRUE(eventually([&] { return o.out.load() == 1; }));
    EXPECT_EQ(o.in.load(), 1);
    removelock(lock);
    removelock(nullptr);
}

TEST_F(ThreadTest, LockPoolGrowsByWholePagesOnlyWhenEmpty)
{
    initthreads();
    int made, pooled;
    lockpoolstats(&made, &pooled);
    std::vector<LOCK> locks;
    // Taking exactly as many locks as are pooled empties the pool without making new records; the
    // one after that forces it to grow.
    for (int i = 0; i < pooled; i++)
        locks.push_back(createlock());
    int made2, pooled2;
    lockpoolstats(&made2, &pooled2);
    EXPECT_EQ(made2, made);
    EXPECT_EQ(pooled2, 0);
    locks.push_back(createlock());
    lockpoolstats(&made2, &pooled2);
    int grown = made2 - made;
    EXPECT_GT(grown, 0);
    // With pages of 4096 bytes this is 73 records, 73 * 56 = 4088, and the last 8 bytes stay
    // unused.
    EXPECT_EQ(grown, (int)(plat::pagesize() / 56));    // one page of 56-byte records
    // One of the new records went straight to the createlock call that made the pool grow.
    EXPECT_EQ(pooled2, grown - 1);
    for (LOCK l : locks)
        removelock(l);
    // A second removal is ignored instead of pooling the record twice.
    removelock(locks[0]);
    lockpoolstats(&made2, &pooled2);
    // The grown - 1 records left in the pool and the pooled + 1 locks given back make pooled +
    // grown. Pooling locks[0] twice would give one more.
    EXPECT_EQ(pooled2, pooled + grown);
    EXPECT_NE(syslock.load(), nullptr);
}

TEST_F(ThreadTest, ErrorWordAndItsText)
{
    // The text shows only the low 16 bits, 70000 - 65536 = 4464, padded to five places, while the
    // return value keeps the whole number.
    setthreaderror(70000);
    char buf[32];
    EXPECT_EQ(threaderrortext(buf), 70000);
    EXPECT_STREQ(buf, "[ 4464] sorry, not implemented");
    setthreaderror(5);
    EXPECT_EQ(threaderrortext(nullptr), 5);
}

// One waiter on a thread: waits for its events and records what fired.
struct Waiter {
    std::vector<EVENT> events;
    std::atomic<EVENT> fired{nullptr};
    std::atomic<int> done{0};
    THREAD rec;
    // The thread gets this object's address, so a Waiter must not move or go away until done is
    // set.
    void start()
    {
        ASSERT_EQ(createparamthread(
                      [](void* a) {
                          Waiter* w = static_cast<Waiter*>(a);
                          // fired is stored before done, so a test that has seen done can read the
                          // event.
                          w->fired = waitevents((int)w->events.size(), w->events.data());
                          w->done = 1;
                      },
                      this, 0, 0, &rec),
                  1);
    }
};

// n waiters on one event, all waiting before the constructor returns.
struct Waiters {
    // Sized once in the constructor and never resized, because each running thread holds the
    // address of its element.
    std::vector<Waiter> list;
    Waiters(int n, EVENT e) : list(n)
    {
        for (Waiter& w : list) {
            w.events = {e};
            w.start();
        }
        waitforwaiters(e, n);
    }
    // done is never cleared, so this count only rises; a test can wait for a number and then check
    // that it goes no further.
    int released()
    {
        int n = 0;
        for (Waiter& w : list)
            n += w.done;
        return n;
    }
};

TEST_F(ThreadTest, AutoResetEventsReleaseOneWaiterPerSignal)
{
    EVENT e = createevent();
    EXPECT_EQ(testevent(e), 0);
    setevent(e);
    setevent(e);          // signals do not add up
    EXPECT_EQ(testevent(e), 1);
    EXPECT_EQ(testevent(e), 0);

    Waiters ws(2, e);
    setevent(e);
    ASSERT_TRUE(eventually([&] { return ws.released() == 1; }));
    // Gives a second waiter, released by mistake, time to show up in the count.
    threadsleep(10);
    EXPECT_EQ(ws.released(), 1);
    EXPECT_EQ(testevent(e), 0);     // the released waiter took the signal
    // A signal through seteventcb has to release the remaining waiter just as setevent released
    // the first.
    seteventcb(nullptr, e);
    ASSERT_TRUE(eventually([&] { return ws.released() == 2; }));
    EXPECT_EQ(ws.list[0].fired.load(), e);
    EXPECT_EQ(ws.list[1].fired.load(), e);
    EXPECT_EQ(testevent(e), 0);
    removeevent(e);
}

TEST_F(ThreadTest, ManualEventsStaySetUntilReset)
{
    EVENT e = createmanualevent();
    EXPECT_EQ(testevent(e), 0);
    setmanualevent(e);
    EXPECT_EQ(testevent(e), 1);
    EXPECT_EQ(testevent(e), 1);
    // Returns at once because the event is set; no other thread is there to set it later.
    EXPECT_EQ(waitmanualevent(e), e);
    resetmanualevent(e);
    EXPECT_EQ(testevent(e), 0);

    Waiters ws(2, e);
    setmanualevent(e);
    EXPECT_TRUE(eventually([&] { return ws.released() == 2; }));
    EXPECT_EQ(testevent(e), 1);
    removeevent(e);
}

TEST_F(ThreadTest, PulsesReleaseOnlyThoseWaitingNow)
{
    // A pulse releases both waiters of a manual event but only one of an auto-reset event, and
    // with nobody waiting it leaves nothing behind.
    struct Case {
        bool manual;
        int waiters, released;
    } cases[] = {{true, 0, 0}, {true, 2, 2}, {false, 0, 0}, {false, 2, 1}};
    for (const Case& c : cases) {
        EVENT e = c.manual ? createmanualevent() : createevent();
        Waiters ws(c.waiters, e);
        pulsemanualevent(e);
        EXPECT_TRUE(eventually([&] { return ws.released() == c.released; }));
        threadsleep(10);
        EXPECT_EQ(ws.released(), c.released) << c.manual << " " << c.waiters;
        // A pulse leaves the event reset.
        EXPECT_EQ(testevent(e), 0) << c.manual << " " << c.waiters;
        closeevent(e);      // the rest are released by the close
        // The waiters live in ws, which goes out of scope with this round, so all their threads
        // have to be done first.
        EXPECT_TRUE(eventually([&] { return ws.released() == c.waiters; }));
    }
}

TEST_F(ThreadTest, WaitAnyReturnsTheEventThatFired)
{
    EVENT a = createevent(), b = createmanualevent(), c = createevent();
    EVENT all[3] = {a, b, c};
    // Several set at the call: the first in the list wins.
    setevent(c);
    setmanualevent(b);
    // b wins by its place in the list although c was set first. The wait must leave c's signal
    // alone, as the next one expects to find it.
    EXPECT_EQ(waitevents(3, all), b);
    resetmanualevent(b);
    EXPECT_EQ(waitevents(3, all), c);
    EXPECT_EQ(testevent(c), 0);

    Waiter w;
    w.events = {a, b, c};
    w.start();
    waitforwaiters(c, 1);
    setevent(c);
    ASSERT_TRUE(eventually([&] { return w.done.load() == 1; }));
    EXPECT_EQ(w.fired.load(), c);
    // The waiter left the other events' lists.
    EXPECT_EQ(plat::event_waiters(a), 0);
    EXPECT_EQ(plat::event_waiters(b), 0);
    EXPECT_EQ(testevent(c), 0);
    removeevent(a);
    removeevent(b);
    removeevent(c);
}

TEST_F(ThreadTest, TickWaitsTimeOutAfterTheirTicks)
{
    EVENT e = createevent();
    auto t0 = Clock::now();
    EXPECT_EQ(waiteventticks(e, 3), 0);     // 30 ms at the default 100 Hz
    // Only the lower bound is checked, since a busy machine may wake the thread at any later time.
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(29));
    setevent(e);
    EXPECT_EQ(waiteventticks(e, 3), 1);
    // At 1000 ticks a second, 20 ticks last 20 ms; at 100 Hz they would last 200 ms.
    timerrate = 1000;
    t0 = Clock::now();
    sleepticks(20);
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(19));
    // The rate is global and would otherwise stay at 1000 for the tests that follow.
    timerrate = 0;
    removeevent(e);
}

} // namespace
