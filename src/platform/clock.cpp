// The real clock over the steady clock, and the manual clock for tests.
#include "platform/clock.h"

#include "platform/thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace plat {

namespace {

using Steady = std::chrono::steady_clock;

// Serves the program's time through a replaceable clock: tickcount, perfcounter and gameidle use
// the one given to setgameclock, or the real clock when none is set. ManualClock stands still
// until advance, advanceto or sleepms moves it, and then tells each attached sleeper through
// clockmoved. Its sleeper list and its fired log have separate locks.
class RealClock : public Clock {
public:
    uint64_t nowms() override
    {
        return (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now().time_since_epoch())
            .count();
    }
    uint64_t nowus() override
    {
        return (uint64_t)std::chrono::duration_cast<std::chrono::microseconds>(Steady::now().time_since_epoch())
            .count();
    }
    void sleepms(uint32_t ms) override { plat::sleepms(ms); }
    void waituntil(std::unique_lock<std::mutex>& l, std::condition_variable& cv, uint64_t deadline) override
    {
        // The deadline is in milliseconds from the steady clock's epoch, the same origin as nowms.
        cv.wait_until(l, Steady::time_point(std::chrono::milliseconds(deadline)));
    }
};

std::atomic<Clock*> g_gameclock{nullptr};

} // namespace

Clock& realclock()
{
    static RealClock* c = new RealClock;     // outlives exit handlers
    return *c;
}

Clock& gameclock()
{
    Clock* c = g_gameclock.load();
    return c ? *c : realclock();
}

void setgameclock(Clock* clock)
{
    g_gameclock = clock;
}

bool gameclockvirtual()
{
    return g_gameclock.load() != nullptr;
}

void gameidle()
{
    // A set clock is slept on, because with ManualClock a mere yield would leave a polling loop
    // waiting on time that stands still.
    if (Clock* c = g_gameclock.load())
        c->sleepms(1);
    else
        thread_yield();
}

uint32_t tickcount()
{
    // Wraps to 0 after 2^32 ms, about 49.7 days, so ticks are to be compared by their difference.
    return (uint32_t)gameclock().nowms();
}

uint64_t perfcounter()
{
    return gameclock().nowus();
}

uint64_t perffrequency()
{
    return 1000000;
}

ManualClock::ManualClock(uint64_t start) : now_(start) {}

ManualClock::~ManualClock() = default;

uint64_t ManualClock::nowms()
{
    return now_.load();
}

void ManualClock::sleepms(uint32_t ms)
{
    advance(ms);
    // Virtual time has already moved by the full ms; the real sleep asked for is 1 ms at most.
    plat::sleepms(ms ? 1 : 0);
}

void ManualClock::waituntil(std::unique_lock<std::mutex>& l, std::condition_variable& cv, uint64_t)
{
    // Time moves only through advance, which notifies every sleeper.
    cv.wait(l);
}

void ManualClock::attach(ClockSleeper* s)
{
    std::lock_guard<std::mutex> l(listlock_);
    sleepers_.push_back(s);
}

void ManualClock::detach(ClockSleeper* s)
{
    std::lock_guard<std::mutex> l(listlock_);
    sleepers_.erase(std::remove(sleepers_.begin(), sleepers_.end(), s), sleepers_.end());
}

void ManualClock::fired(uint64_t deadline)
{
    std::lock_guard<std::mutex> l(loglock_);
    log_.push_back(deadline);
}

void ManualClock::advance(uint64_t ms)
{
    advanceto(now_.load() + ms);
}

void ManualClock::advanceto(uint64_t t)
{
    std::lock_guard<std::mutex> l(listlock_);
    if (t > now_.load())
        now_.store(t);
    // Sleepers are told even when t is not later than now. The list's lock is held, so a
    // clockmoved that calls attach, detach or advance on this clock would deadlock.
    for (ClockSleeper* s : sleepers_)
        s->clockmoved();
}

uint64_t ManualClock::nextdeadline()
{
    std::lock_guard<std::mutex> l(listlock_);
    // Stays at UINT64_MAX when no sleeper is attached.
    uint64_t next = UINT64_MAX;
    for (ClockSleeper* s : sleepers_)
        next = std::min(next, s->sleeperdeadline());
    return next;
}

std::vector<uint64_t> ManualClock::firedlog()
{
    std::lock_guard<std::mutex> l(loglock_);
    return log_;
}

} // namespace plat
