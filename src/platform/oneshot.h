// A one-shot timer: its own thread sleeps to an absolute deadline on a
// clock and then calls the routine once.  Arming again replaces a pending
// event; the routine may arm the next one itself.
#pragma once
#include <cstdint>

namespace plat {

class Clock;
struct OneShot;

using OneShotProc = void (*)(void* ctx);

// The finest period the timer keeps, in milliseconds.
constexpr uint32_t ONESHOT_RESOLUTION = 1;

// Starts the timer's thread; null when the system refuses a thread.
OneShot* oneshot_create(Clock& clock, OneShotProc fn, void* ctx);
// Fires once when the clock reaches 'deadline' (at once when it has
// passed).  Returns the event's id (never 0).
uint32_t oneshot_arm(OneShot* t, uint64_t deadline);
// True once the timer's thread has started waiting for its events.
bool oneshot_running(OneShot* t);
// Drops the pending event; a routine already running finishes.
void oneshot_kill(OneShot* t);
// Stops the thread and waits for it.  Never from the timer's own routine.
void oneshot_destroy(OneShot* t);

} // namespace plat
