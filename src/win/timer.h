// The library timer: a one-shot timer event at the timer rate wakes the
// timer thread (library priority 2), which advances the ticks and calls up
// to 8 timer callbacks.  The rate is timerrate (threads.h).
#pragma once
#include <atomic>
#include <cstdint>

namespace plat {
class Clock;
}

// One timer callback slot: a function without arguments, or null.
using TIMERSLOT = void (*)();

constexpr int TIMER_SLOTS = 8;

// Starts the timer at 'rate' ticks per second (0: 100).  Failures are
// fatal and leave the timer stopped (timerrate 0).
void inittimer(int rate);
// Stops the timer (registered to run at program exit).
void restoretimer();

// Adds the callback to the first free slot unless it is there already;
// a full table is fatal.
void addtimer(TIMERSLOT fn);
void removetimer(TIMERSLOT fn);
// Clears every slot (the abort timer hook while the timer runs).
void clearalltimers();
int counttimers();

// While paused the timer thread is not woken and the ticks stop.  Both
// return the new count (never below 0).
int pausetimer();
int resumetimer();

// The clock the timer runs on (null: the game's clock).  Only while stopped.
void settimerclock(plat::Clock* clock);
plat::Clock& timerclock();

// 1 when the timer thread has served every event it was woken for (or
// there is no timer thread): a virtual clock moved by hand waits for this
// so that no tick is merged into the next.
int timersettled();
// 1 when a timer thread that has served all it took up has a wake it has
// not taken up yet: it only waits for a processor then, not for anything
// the stepping thread holds.
int timerwakesunseen();

// Times the schedule was put back to now after running over 1000 ms late.
int timerresyncs();

// Called on every timer event while set: the window library's background
// waker (backgroundtick) unless a test installs its own.
extern std::atomic<void (*)()> timerbackgroundwake;
// Called by the timer thread as it starts, before it can be woken: null
// unless a test stands in for a thread the system starts late.
extern std::atomic<void (*)()> timerthreadstart;
// How long, in real milliseconds, inittimer waits for its threads to run
// and tick at all: far longer than the busiest machine keeps a new thread
// waiting, and still an end for threads that never run.  Tests shorten it.
extern std::atomic<uint32_t> timerstartms;
// Called by the timer thread each time it wakes, before it takes the wake
// up: null unless a test stands in for a thread a busy machine runs late.
extern std::atomic<void (*)()> timerthreadwoken;
