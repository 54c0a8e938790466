// System tasks.  Any thread may add, remove or run tasks, so the table is
// kept under a lock that is never held while a task runs (a task may add
// or remove tasks, itself included, or wait and so start a nested pass).
// A task's running flag is claimed under the lock: two threads never run
// one task at once.
#include "cmn/systask.h"

#include "cmn/ticks.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "win/abort.h"

#include <atomic>
#include <mutex>

namespace {

SYSTASK g_tasks[SYSTASK_SLOTS];
std::mutex g_tasklock;
// The system tick of the last pass; -1 before the first.
std::atomic<int64_t> g_lastpass{-1};

// Claims the slot's task when it is due and idle; its function, or null.
SYSTASKFUNC claim(int i, uint32_t now, int32_t* late)
{
    std::lock_guard<std::mutex> l(g_tasklock);
    SYSTASK& t = g_tasks[i];
    if (!t.func || t.running || (int32_t)(now - t.due) < 0)
        return nullptr;
    t.running = 1;
    *late = (int32_t)(now - t.due);
    return t.func;
}

// After the run: due again a period after it finished.  The flag is
// released even when the slot changed hands meanwhile, since it kept the
// new owner from starting.
void finish(int i, SYSTASKFUNC func)
{
    std::lock_guard<std::mutex> l(g_tasklock);
    SYSTASK& t = g_tasks[i];
    if (t.func == func)
        t.due = getsystemticks() + (uint32_t)t.period;
    t.running = 0;
}

} // namespace

void addsystemtask(SYSTASKFUNC func, int32_t period, int32_t delay)
{
    {
        std::lock_guard<std::mutex> l(g_tasklock);
        int slot = -1;
        for (int i = 0; i < SYSTASK_SLOTS; i++)
            if (g_tasks[i].func == func)
                slot = i;
        for (int i = 0; slot < 0 && i < SYSTASK_SLOTS; i++)
            if (!g_tasks[i].func)
                slot = i;
        if (slot >= 0) {
            SYSTASK& t = g_tasks[slot];
            t.func = func;
            t.period = period;
            t.due = getsystemticks() + (uint32_t)delay;
            // A run in progress keeps its claim until it returns.
            return;
        }
    }
    ABORTPOS();
    fatalabort("addsystemtask - LIST FULL\n");
}

void removesystemtask(SYSTASKFUNC func)
{
    std::lock_guard<std::mutex> l(g_tasklock);
    for (SYSTASK& t : g_tasks) {
        if (t.func == func) {
            t.func = nullptr;
            return;
        }
    }
}

int runsystemtasks(int32_t arg)
{
    uint32_t now = getsystemticks();
    // Claim this tick's pass; a thread that read the tick before another
    // claimed a later one has nothing left to do.
    int64_t last = g_lastpass.load();
    do {
        if (last >= 0 && (int32_t)(now - (uint32_t)last) <= 0)
            return 0;
    } while (!g_lastpass.compare_exchange_weak(last, (int64_t)now));
    int result = 0;
    for (int i = 0; i < SYSTASK_SLOTS; i++) {
        int32_t late = 0;
        SYSTASKFUNC func = claim(i, now, &late);
        if (!func)
            continue;
        result |= func(arg, late);
        finish(i, func);
    }
    return result;
}

SYSTASK getsystemtask(int slot)
{
    std::lock_guard<std::mutex> l(g_tasklock);
    return slot >= 0 && slot < SYSTASK_SLOTS ? g_tasks[slot] : SYSTASK{};
}

void waitticks(uint32_t n)
{
    uint32_t end = getticks() + n;
    while ((int32_t)(getticks() - end) < 0) {
        runsystemtasks(0);
        // Not a sleep: lets the timer thread in on a busy machine (a
        // virtual game clock moves on by a millisecond instead).
        plat::gameidle();
    }
}

int waittimeout()
{
    while (!timedout()) {
        runsystemtasks(0);
        plat::gameidle();
    }
    return 1;
}

int waitsystemtasks(uint32_t n)
{
    uint32_t end = getticks() + n;
    while ((int32_t)(getticks() - end) < 0) {
        int r = runsystemtasks(0);
        if (r)
            return r;
        plat::gameidle();
    }
    return 0;
}
