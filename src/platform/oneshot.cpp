// One-shot timers over a thread and a condition variable.
#include "platform/oneshot.h"

#include "platform/clock.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace plat {

struct OneShot final : ClockSleeper {
    Clock* clock;
    OneShotProc fn;
    void* ctx;
    std::mutex m;
    std::condition_variable wake;   // to the timer thread
    std::condition_variable idle;   // from it, when its state changed
    bool armed = false;
    bool firing = false;
    bool quit = false;
    std::atomic<bool> running{false};
    uint64_t deadline = 0;
    uint32_t lastid = 0;
    std::thread th;

    uint64_t sleeperdeadline() override
    {
        std::lock_guard<std::mutex> l(m);
        return armed ? deadline : UINT64_MAX;
    }

    // The clock moved: what fell due fires here, on the thread that moved
    // it, which waits for that anyway.  Handing it to the timer's own
    // thread would cost a wake-up per event, and a clock stepped a
    // millisecond at a time on a busy machine waits most of its time for
    // those.
    void clockmoved() override
    {
        std::unique_lock<std::mutex> l(m);
        while (!quit) {
            if (firing)
                idle.wait(l);
            else if (armed && deadline <= clock->nowms())
                fire(l);
            else
                return;
        }
    }

    void run()
    {
        std::unique_lock<std::mutex> l(m);
        running = true;
        while (!quit) {
            if (!armed || firing) {
                wake.wait(l);
                continue;
            }
            if (clock->nowms() < deadline) {
                clock->waituntil(l, wake, deadline);
                continue;
            }
            fire(l);
        }
        idle.notify_all();
    }

    // With l held: runs the due event without it.
    void fire(std::unique_lock<std::mutex>& l)
    {
        armed = false;
        firing = true;
        uint64_t due = deadline;
        l.unlock();
        clock->fired(due);
        fn(ctx);
        l.lock();
        firing = false;
        idle.notify_all();
    }
};

OneShot* oneshot_create(Clock& clock, OneShotProc fn, void* ctx)
{
    OneShot* t = new OneShot;
    t->clock = &clock;
    t->fn = fn;
    t->ctx = ctx;
    try {
        t->th = std::thread([t] { t->run(); });
    } catch (const std::system_error&) {
        delete t;
        return nullptr;
    }
    clock.attach(t);
    return t;
}

uint32_t oneshot_arm(OneShot* t, uint64_t deadline)
{
    std::lock_guard<std::mutex> l(t->m);
    t->armed = true;
    t->deadline = deadline;
    if (++t->lastid == 0)
        t->lastid = 1;
    // A stepped clock's move fires what falls due later itself.
    if (!t->clock->stepped() || deadline <= t->clock->nowms())
        t->wake.notify_all();
    t->idle.notify_all();
    return t->lastid;
}

bool oneshot_running(OneShot* t)
{
    return t->running.load();
}

void oneshot_kill(OneShot* t)
{
    std::lock_guard<std::mutex> l(t->m);
    t->armed = false;
    t->wake.notify_all();
    t->idle.notify_all();
}

void oneshot_destroy(OneShot* t)
{
    if (!t)
        return;
    {
        std::lock_guard<std::mutex> l(t->m);
        t->quit = true;
        t->armed = false;
        t->wake.notify_all();
        t->idle.notify_all();
    }
    t->th.join();
    t->clock->detach(t);
    delete t;
}

} // namespace plat
