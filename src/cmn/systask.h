// System tasks: up to 16 periodic functions that every library wait loop
// runs when they are due, in whichever thread is waiting, at most one pass
// per system tick.  And the waits that run them.
#pragma once
#include <cstdint>

// A task gets the pass's argument and how many system ticks late it is;
// its result is or-ed into the pass's result.
using SYSTASKFUNC = int (*)(int32_t arg, int32_t late);

struct SYSTASK {
    SYSTASKFUNC func;       // null: free slot
    int32_t period;         // system ticks between runs
    uint32_t due;           // next due system tick
    int32_t running;        // set while a thread runs it
};

constexpr int SYSTASK_SLOTS = 16;

// Registers the function (or re-registers it in its slot); first due
// after 'delay' system ticks.  A full table is fatal.
void addsystemtask(SYSTASKFUNC func, int32_t period, int32_t delay);
// Clears the first slot holding the function.
void removesystemtask(SYSTASKFUNC func);
// One pass: the or of the results of the tasks it ran (0 when none, and
// always 0 for a second pass in the same system tick).
int runsystemtasks(int32_t arg);
// A copy of a slot (tests, reports).
SYSTASK getsystemtask(int slot);

// Runs the tasks until n ticks have passed; does not sleep.
void waitticks(uint32_t n);
// Runs the tasks until the settimeout deadline; returns 1.
int waittimeout();
// Runs the tasks for up to n ticks; the first non-zero pass result ends
// the wait early and is returned, else 0.
int waitsystemtasks(uint32_t n);
