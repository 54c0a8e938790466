// The secondary timer.  The slots and the running instance are kept under
// one recursive lock, which callbacks run under (so they may add and remove
// callbacks themselves).  An instance is freed only once its thread has
// gone: by the stopper, or by the thread itself when a callback stopped it.
#include "win/wintimer.h"

#include "win/abort.h"
#include "win/exitfunc.h"
#include "win/threads.h"

#include <algorithm>
#include <mutex>

namespace {

struct WinTimer {
    EVENT ev;
    // Wakes given, wakes taken up and wakes whose callbacks have run.
    std::atomic<uint32_t> wakes{0}, taken{0}, served{0};
    THREAD th;
    std::atomic<int> quit{0};
    std::atomic<int> gone{0};
    bool selffree = false;      // written and read by its own thread only
};

std::recursive_mutex g_wlock;   // slots, g_wt changes, callbacks
std::mutex g_wakelock;          // g_wt for the timer event's wake
WinTimer* g_wt;
TIMERSLOT g_wslots[TIMER_SLOTS];

// One tick's calls, in slot order and each callback once.  A callback may
// add, move or remove callbacks, which shifts the slots under the walk: so
// each call is of the first callback in the slots not called yet this tick
// (at most twice the slots, however many a callback keeps adding).
void runcallbacks()
{
    TIMERSLOT called[2 * TIMER_SLOTS];
    int n = 0;
    while (n < 2 * TIMER_SLOTS) {
        TIMERSLOT next = nullptr;
        for (int i = 0; i < TIMER_SLOTS && g_wslots[i] && !next; i++)
            if (std::find(called, called + n, g_wslots[i]) == called + n)
                next = g_wslots[i];
        if (!next)
            return;
        called[n++] = next;
        next();
    }
}

void winthread(void* arg)
{
    WinTimer* w = static_cast<WinTimer*>(arg);
    for (;;) {
        waitevent(w->ev);
        const uint32_t wakes = w->wakes.load();
        w->taken = wakes;
        std::lock_guard<std::recursive_mutex> l(g_wlock);
        if (w->quit)
            break;
        runcallbacks();
        w->served = wakes;
    }
    if (w->selffree) {
        removeevent(w->ev);
        delete w;
        return;
    }
    w->gone = 1;
}

// Stops the running instance; with 'onlyifempty', only while no callback
// is left (one may have been added since the caller looked).
void wintimerstop(bool onlyifempty)
{
    WinTimer* w;
    {
        std::lock_guard<std::recursive_mutex> l(g_wlock);
        w = g_wt;
        if (!w || (onlyifempty && g_wslots[0]))
            return;
        {
            std::lock_guard<std::mutex> wl(g_wakelock);
            g_wt = nullptr;
        }
        w->quit = 1;
        setevent(w->ev);
        if (isthreadcurrent(&w->th)) {
            w->selffree = true;
            return;
        }
    }
    while (!w->gone)
        threadsleep(0);
    removeevent(w->ev);
    delete w;
}

void wintimerexit()
{
    wintimerstop(false);
}

// Starts the secondary timer unless it runs (under the slots' lock); false
// when it could not.
bool started()
{
    if (!g_wt)
        wininittimer();
    return g_wt != nullptr;
}

} // namespace

void wininittimer()
{
    std::lock_guard<std::recursive_mutex> l(g_wlock);
    if (g_wt)
        return;
    static bool exitregistered = false;
    if (!exitregistered) {
        addexitfunc(wintimerexit);
        exitregistered = true;
    }
    WinTimer* w = new WinTimer;
    w->ev = createevent();
    if (!createparamthread(winthread, w, 0, 2, &w->th)) {
        removeevent(w->ev);
        delete w;
        ABORTPOS();
        fatalabort("wininittimer - FAILED TO CREATE SECONDARY TIMER`S THREAD.\n");
        return;
    }
    std::lock_guard<std::mutex> wl(g_wakelock);
    g_wt = w;
}

int wintimerrunning()
{
    std::lock_guard<std::mutex> wl(g_wakelock);
    return g_wt ? 1 : 0;
}

void wintimerwake()
{
    std::lock_guard<std::mutex> wl(g_wakelock);
    if (g_wt) {
        g_wt->wakes++;
        setevent(g_wt->ev);
    }
}

int wintimersettled()
{
    std::lock_guard<std::mutex> wl(g_wakelock);
    return !g_wt || g_wt->quit || g_wt->served.load() == g_wt->wakes.load();
}

int wintimerwakesunseen()
{
    std::lock_guard<std::mutex> wl(g_wakelock);
    if (!g_wt || g_wt->quit)
        return 0;
    const uint32_t taken = g_wt->taken.load();
    return g_wt->served.load() == taken && g_wt->wakes.load() != taken;
}

void addwintimer(TIMERSLOT fn)
{
    std::lock_guard<std::recursive_mutex> l(g_wlock);
    if (!started())
        return;
    for (TIMERSLOT f : g_wslots)
        if (f == fn)
            return;
    for (TIMERSLOT& f : g_wslots) {
        if (!f) {
            f = fn;
            return;
        }
    }
}

void addwintimerfirst(TIMERSLOT fn)
{
    std::lock_guard<std::recursive_mutex> l(g_wlock);
    if (!started())
        return;
    int at = 0;
    while (at < TIMER_SLOTS && g_wslots[at] && g_wslots[at] != fn)
        at++;
    if (at == TIMER_SLOTS)
        return;
    for (; at > 0; at--)
        g_wslots[at] = g_wslots[at - 1];
    g_wslots[0] = fn;
}

void removewintimer(TIMERSLOT fn)
{
    {
        std::lock_guard<std::recursive_mutex> l(g_wlock);
        for (int i = 0; i < TIMER_SLOTS; i++) {
            if (g_wslots[i] == fn) {
                for (int j = i; j + 1 < TIMER_SLOTS; j++)
                    g_wslots[j] = g_wslots[j + 1];
                g_wslots[TIMER_SLOTS - 1] = nullptr;
                break;
            }
        }
        if (g_wslots[0])
            return;
    }
    wintimerstop(true);
}
