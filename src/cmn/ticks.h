// The library's tick counters: the library tick (resettable) and the
// system tick (never reset; system tasks run against it), both advanced
// by the timer thread at the timer rate, with the elapsed-ticks mark and
// the time-out deadline.
#pragma once
#include <cstdint>

uint32_t getticks();
// The library tick minus 'tick'.
uint32_t ticksince(uint32_t tick);
// Ticks since the previous call (moves the mark to now).
uint32_t elapsedticks();
// Sets the library tick and both marks to 0; returns 0.
int resetticks();

// Deadline = now + n ticks; timedout is 1 once the deadline is reached.
void settimeout(uint32_t n);
int timedout();

uint32_t getsystemticks();

// One timer period: both ticks move on by one.  The timer thread's step
// (tests without a timer call it by hand).
void advanceticks();
