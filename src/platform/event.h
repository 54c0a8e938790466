// Events: auto-reset (a signal releases one waiter, or stays set until one
// wait takes it) and manual-reset (stays set until reset), pulses (release
// whoever waits now, then reset) and waits for any of several events.
#pragma once
#include <cstdint>

namespace plat {

struct Event;

// The most events one wait may watch.
constexpr int EVENT_MAXWAIT = 64;
constexpr uint32_t EVENT_INFINITE = 0xFFFFFFFF;

Event* event_create(bool manual, bool signalled);
// Releases every waiter still waiting (their waits fail), then frees it.
void event_destroy(Event* e);

void event_set(Event* e);
void event_reset(Event* e);
void event_pulse(Event* e);

// Waits up to 'ms' milliseconds (0: just look; EVENT_INFINITE: no time-out)
// for any of the events.  Returns the index of the one that fired (the
// lowest index when several are set at the call), -1 on time-out or
// failure.  Taking an auto-reset event's signal resets it.
int event_waitany(int count, Event* const* events, uint32_t ms);

// How many waits are watching the event now (tests).
int event_waiters(Event* e);

} // namespace plat
