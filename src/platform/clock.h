// Clocks in milliseconds: the real monotonic clock and a manual one that
// tests move by hand.  One-shot timers (oneshot.h) sleep on a clock; the
// manual clock wakes them when it moves and waits until they have run
// what fell due, so a test sees every due event handled when advance
// returns.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace plat {

// Something sleeping to a deadline on a clock (a one-shot timer).
struct ClockSleeper {
    // The deadline it waits for; UINT64_MAX when none.
    virtual uint64_t sleeperdeadline() = 0;
    // The clock moved: wake, run what is due, return once settled.
    virtual void clockmoved() = 0;

protected:
    ~ClockSleeper() = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic milliseconds.
    virtual uint64_t nowms() = 0;
    // Monotonic microseconds (the performance counter's reading).
    virtual uint64_t nowus() { return nowms() * 1000; }
    // Sleeps ms milliseconds of this clock.
    virtual void sleepms(uint32_t ms) = 0;
    // With l held on cv's mutex: waits until the clock reaches 'deadline'
    // or cv is notified (callers loop and look again).
    virtual void waituntil(std::unique_lock<std::mutex>& l, std::condition_variable& cv, uint64_t deadline) = 0;
    virtual void attach(ClockSleeper*) {}
    virtual void detach(ClockSleeper*) {}
    // A sleeper fired for 'deadline' (the manual clock keeps a log).
    virtual void fired(uint64_t) {}
    // Time moves only by hand, and each move settles the attached sleepers
    // (which then need no wake-up until something falls due).
    virtual bool stepped() { return false; }
};

// The process's monotonic clock.
Clock& realclock();

// The game's clock: what the library timer, the game's tick count and
// performance counter and the input script read.  The real clock unless
// start-up installs a virtual one (a manual clock that moves only when a
// wait sleeps on it), so a headless run goes as fast as the machine allows
// and repeats exactly.
Clock& gameclock();
// null: the real clock again.
void setgameclock(Clock* clock);
bool gameclockvirtual();
// One idle pass of a wait for time to pass: a millisecond of a virtual
// game clock, a yield of the processor with the real one.
void gameidle();
// The game's millisecond tick count (it wraps after 49 days).
uint32_t tickcount();
// The game's performance counter and its counts per second.
uint64_t perfcounter();
uint64_t perffrequency();

class ManualClock : public Clock {
public:
    explicit ManualClock(uint64_t start = 0);
    ~ManualClock() override;

    uint64_t nowms() override;
    // Moves the clock by ms, then gives other threads a real moment to run
    // (a waiting loop here stays a loop, not a spin).
    void sleepms(uint32_t ms) override;
    void waituntil(std::unique_lock<std::mutex>& l, std::condition_variable& cv, uint64_t deadline) override;
    void attach(ClockSleeper* s) override;
    void detach(ClockSleeper* s) override;
    void fired(uint64_t deadline) override;
    bool stepped() override { return true; }

    // Moves forward (never back) and settles every sleeper.  Not to be
    // called from a sleeper's own callback.
    void advance(uint64_t ms);
    void advanceto(uint64_t t);
    // The earliest deadline of the attached sleepers; UINT64_MAX when none.
    uint64_t nextdeadline();
    // Deadlines fired so far, in order.
    std::vector<uint64_t> firedlog();

private:
    std::mutex listlock_;       // held through a whole advance
    std::mutex loglock_;
    std::vector<ClockSleeper*> sleepers_;
    std::vector<uint64_t> log_;
    std::atomic<uint64_t> now_;
};

} // namespace plat
