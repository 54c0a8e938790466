// The library timer.  A one-shot timer stands in for the system's timer
// event: its routine schedules the next event in 16.16 milliseconds (so the
// rate holds without drift), then wakes the timer thread and the background
// thread.  The timer thread wakes the secondary timer once it has advanced
// the ticks, so the secondary callbacks read the tick they were woken for.
#include "win/timer.h"

#include "cmn/ticks.h"
#include "platform/clock.h"
#include "platform/oneshot.h"
#include "win/abort.h"
#include "win/exitfunc.h"
#include "win/startup.h"
#include "win/threads.h"
#include "win/wintimer.h"

#include <algorithm>
#include <mutex>

std::atomic<void (*)()> timerbackgroundwake{backgroundtick};
std::atomic<void (*)()> timerthreadstart{nullptr};
std::atomic<void (*)()> timerthreadwoken{nullptr};
std::atomic<uint32_t> timerstartms{10000};

namespace {

std::atomic<plat::Clock*> g_clock{nullptr};

// The schedule: written by inittimer before the first event is armed,
// then only by the event routine.
uint32_t g_period;          // 16.16 ms
uint32_t g_fraction;        // low 16 bits carried between events
uint64_t g_nextdue;         // clock ms
uint32_t g_eventid;
plat::OneShot* g_oneshot;

std::atomic<int> g_running{0};
std::atomic<int> g_pause{0};
std::atomic<int> g_resyncs{0};

// The timer thread's wake event, published by the thread itself.
std::mutex g_evlock;
EVENT g_timerev;
THREAD g_timerthread;
std::atomic<int> g_threadalive{0};
std::atomic<int> g_stopthread{0};
// Wakes given, wakes the timer thread has taken up and wakes it has
// finished serving.
std::atomic<uint32_t> g_wakes{0}, g_taken{0}, g_served{0};

std::atomic<TIMERSLOT> g_slots[TIMER_SLOTS];
std::mutex g_slotlock;

// Serialises starting and stopping (re-entered when a start-up report
// ends the program and the exit functions stop the timer).
std::recursive_mutex g_ctl;

// The tick served by the event routine itself, when the timer thread has
// served every tick before it and there is no callback to run on it: then
// the thread would only count the tick, and a clock stepped a millisecond
// at a time would wait for that hand-off on every tick.  1 when served.
bool servetickhere()
{
    if (counttimers())
        return false;
    std::lock_guard<std::mutex> l(g_evlock);
    if (!g_timerev || g_stopthread || !g_running || g_served.load() != g_wakes.load())
        return false;
    advanceticks();
    wintimerwake();
    return true;
}

// 1 when the timer thread was there to wake.
bool waketimerthread()
{
    std::lock_guard<std::mutex> l(g_evlock);
    if (!g_timerev)
        return false;
    g_wakes++;
    setevent(g_timerev);
    return true;
}

void timerthread()
{
    if (auto hook = timerthreadstart.load())
        hook();
    EVENT ev = createevent();
    {
        std::lock_guard<std::mutex> l(g_evlock);
        g_timerev = ev;
    }
    while (!g_stopthread) {
        waitevent(ev);
        if (auto hook = timerthreadwoken.load())
            hook();
        uint32_t wakes = g_wakes.load();
        g_taken = wakes;
        if (g_stopthread || !g_running)
            break;
        advanceticks();
        for (auto& slot : g_slots)
            if (TIMERSLOT fn = slot.load())
                fn();
        wintimerwake();
        g_served = wakes;
    }
    g_served = g_wakes.load();
    g_taken = g_served.load();
    {
        std::lock_guard<std::mutex> l(g_evlock);
        g_timerev = nullptr;
    }
    removeevent(ev);
    timerrate = 0;
    g_threadalive = 0;
}

void timerevent(void*)
{
    uint32_t sum = g_fraction + g_period;
    g_nextdue += sum >> 16;
    g_fraction = sum & 0xFFFF;
    if (g_running) {
        uint64_t now = timerclock().nowms();
        // One millisecond early, as the system's timer fires late.
        int64_t delay = (int64_t)(g_nextdue - now) - 1;
        if (delay < 1) {
            // More than a second behind: start afresh rather than catch up.
            if (delay < -1000) {
                g_nextdue = now + 1;
                g_resyncs++;
            }
            delay = 1;
        }
        g_eventid = plat::oneshot_arm(g_oneshot, now + (uint64_t)delay);
    }
    // While paused (or without a timer thread) the secondary timer is
    // woken here.
    if (g_pause != 0 || (!servetickhere() && !waketimerthread()))
        wintimerwake();
    if (auto bg = timerbackgroundwake.load())
        bg();
}

// A start-up failure: the timer stays stopped.
void startfailed(const char* message)
{
    timerrate = 0;
    g_running = 0;
    ABORTPOS();
    fatalabort("%s", message);
}

void stoptimerthread()
{
    g_stopthread = 1;
    waketimerthread();
    // The timer thread itself (a callback stopping the timer) ends once
    // the callback returns.
    if (isthreadcurrent(&g_timerthread))
        return;
    while (g_threadalive)
        threadsleep(1);
}

bool timerthreadsready()
{
    {
        std::lock_guard<std::mutex> l(g_evlock);
        if (!g_timerev)
            return false;
    }
    return plat::oneshot_running(g_oneshot);
}

// Arms the first event without waking the thread for it.
void armfirstevent(plat::Clock& clock)
{
    int pause = g_pause.exchange(1);
    g_nextdue = clock.nowms();
    timerevent(nullptr);
    g_pause = pause;
}

// Waits for the first tick, 1 ms at a time, under one bound on the real
// clock.  The first event is armed only once the timer thread and the
// one-shot's own run: they wait for nothing but a processor, and a wait on a
// stepped game clock meanwhile would move the game's time on, the ticks of
// the periods that passed before the thread could count them lost (two runs
// of one match would part by how busy the machine was).  From then the
// timer's 'limit' ms pass only as this thread's own sleeps come round too: on
// a machine too busy to schedule a thread in time the timer is late, not
// broken.  Once the timer thread has been woken ('wakes' moved on) its tick
// is on the way, and only the bound ends the wait.
void awaitfirsttick(plat::Clock& clock, uint64_t limit, uint32_t wakes)
{
    plat::Clock& real = plat::realclock();
    const uint64_t start = real.nowms();
    bool armed = false;
    uint64_t passes = 0, armedat = 0;
    while (getticks() == 0 && real.nowms() - start < timerstartms.load()) {
        if (!armed) {
            if (!timerthreadsready()) {
                real.sleepms(1);
                continue;
            }
            armfirstevent(clock);
            armed = true;
            armedat = clock.nowms();
        }
        if (g_wakes.load() == wakes && passes >= limit && clock.nowms() - armedat >= limit)
            return;
        clock.sleepms(1);
        passes++;
    }
}

} // namespace

void settimerclock(plat::Clock* clock)
{
    g_clock = clock;
}

plat::Clock& timerclock()
{
    plat::Clock* c = g_clock.load();
    return c ? *c : plat::gameclock();
}

int timersettled()
{
    return (!g_threadalive.load() || g_served.load() == g_wakes.load()) && wintimersettled();
}

int timerwakesunseen()
{
    const uint32_t taken = g_taken.load();
    const bool unseen = g_threadalive.load() && g_served.load() == taken && g_wakes.load() != taken;
    return unseen || wintimerwakesunseen();
}

int timerresyncs()
{
    return g_resyncs;
}

void inittimer(int rate)
{
    std::lock_guard<std::recursive_mutex> l(g_ctl);
    restoretimer();
    if (rate == 0)
        rate = 100;
    if (rate < 1 || rate > 10000) {
        ABORTPOS();
        fatalabort("inittimer - BAD TIMER FREQUENCY SPECIFIED %d\n", rate);
        rate = 100;
    }
    g_period = 0x3E80000u / (uint32_t)rate;
    g_fraction = 0;
    g_nextdue = 0;
    resetticks();
    // "inittimer - MULTIMEDIA TIMER NOT FOUND.\n" cannot happen here: the
    // platform's one-shot timer is always there, with its fixed 1 ms
    // resolution, so there are no capabilities to ask for.
    if (g_period < (plat::ONESHOT_RESOLUTION << 16)) {
        startfailed("inittimer - MULTIMEDIA TIMER CANNOT SUPPORT THIS FREQUENCY.\n");
        return;
    }

    g_stopthread = 0;
    g_threadalive = 1;
    const uint32_t wakes = g_wakes.load();
    if (!createthread(timerthread, 0, 2, &g_timerthread)) {
        g_threadalive = 0;
        startfailed("inittimer - FAILED TO CREATE TIMER THREAD.\n");
        return;
    }
    plat::Clock& clock = timerclock();
    g_oneshot = plat::oneshot_create(clock, timerevent, nullptr);
    if (!g_oneshot) {
        timerrate = 0;
        g_running = 0;
        stoptimerthread();
        startfailed("inittimer - FAILED TO INITIALIZE MULTIMEDIA TIMER.\n");
        return;
    }

    static bool exitregistered = false;
    if (!exitregistered) {
        addexitfunc(restoretimer);
        exitregistered = true;
    }
    timerrate = rate;
    g_running = 1;

    // Wait for the first tick: 5 x rate ms, and at least five periods, so
    // that slow rates get their first tick in time too.
    uint64_t limit = std::max<uint64_t>(5u * (uint32_t)rate, 5000u / (uint32_t)rate + 1);
    awaitfirsttick(clock, limit, wakes);
    if (getticks() == 0) {
        restoretimer();
        if (timerrate == 0) {
            ABORTPOS();
            fatalabort("inittimer - FAILED TO INITIALIZE WINDOWS MULTIMEDIA TIMER, TRY RE-RUNNING.\n");
        }
        return;
    }
    aborttimerhook = clearalltimers;
}

void restoretimer()
{
    std::lock_guard<std::recursive_mutex> l(g_ctl);
    if (g_running || g_threadalive) {
        timerrate = 0;
        g_running = 0;
        plat::oneshot_destroy(g_oneshot);
        g_oneshot = nullptr;
        stoptimerthread();
    }
    g_fraction = 0;
    g_pause = 0;
    g_eventid = 0;
    AbortVoidHook ours = clearalltimers;
    aborttimerhook.compare_exchange_strong(ours, nullptr);
}

void addtimer(TIMERSLOT fn)
{
    {
        std::lock_guard<std::mutex> l(g_slotlock);
        for (auto& slot : g_slots)
            if (slot.load() == fn)
                return;
        for (auto& slot : g_slots) {
            if (!slot.load()) {
                slot = fn;
                return;
            }
        }
    }
    ABORTPOS();
    fatalabort("addtimer - LIST FULL\n");
}

void removetimer(TIMERSLOT fn)
{
    std::lock_guard<std::mutex> l(g_slotlock);
    for (auto& slot : g_slots) {
        if (slot.load() == fn) {
            slot = nullptr;
            return;
        }
    }
}

void clearalltimers()
{
    // Runs inside the fatal path: no lock.
    for (auto& slot : g_slots)
        slot = nullptr;
}

int counttimers()
{
    int n = 0;
    for (auto& slot : g_slots)
        n += slot.load() != nullptr;
    return n;
}

int pausetimer()
{
    return ++g_pause;
}

int resumetimer()
{
    int v = g_pause.load();
    while (v > 0 && !g_pause.compare_exchange_weak(v, v - 1)) {
    }
    return v > 0 ? v - 1 : 0;
}
