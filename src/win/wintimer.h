// The secondary timer: a thread of its own (library priority 2), woken on
// every tick of the library timer, calls up to 8 callbacks under its own
// lock.  It runs from its first callback until its last is removed or the
// program exits.
#pragma once

#include "win/timer.h"

// Adds the callback (starting the secondary timer on first use) unless it
// is there already; does nothing when all 8 slots are used.
void addwintimer(TIMERSLOT fn);
// The same, but in front of the callbacks already there (moved there when
// it is one of them): one whose work the others use in the same tick.
void addwintimerfirst(TIMERSLOT fn);
// Removes the callback, moving later ones down; the last one out stops
// the secondary timer.
void removewintimer(TIMERSLOT fn);
// Starts the secondary timer; a failure is fatal.
void wininittimer();
// 1 while the secondary timer runs.
int wintimerrunning();

// The library timer wakes the secondary thread here, once a tick.
void wintimerwake();
// 1 when the secondary thread has run its callbacks for every wake it was
// given (or it does not run): a virtual clock moved by hand waits for this
// too, so no secondary tick is merged into the next.
int wintimersettled();
// The same for the secondary thread (timerwakesunseen).
int wintimerwakesunseen();
