// Threads, locks and events of the game library: the library's priority
// scale -3..3, pooled recursive locks, auto-reset, manual-reset and pulsed
// events, and a record of the program's main thread.
#pragma once
#include <atomic>
#include <cstdint>

namespace plat {
struct Event;
}

// A thread started by createthread or createparamthread.
struct THREAD {
    uintptr_t handle;
    uint32_t stacksize;
    int32_t priority;       // library priority -3..3
    uint32_t reserved;      // 0
    uint32_t threadid;
};
// Record arguments: nullptr names the main thread, THREAD_SELF the caller.
#define THREAD_SELF (reinterpret_cast<THREAD*>(-1))

// A lock handle: the address of a pooled record; 0 none.
struct LOCKREC;
using LOCK = LOCKREC*;

// An event handle; 0 none.
using EVENT = plat::Event*;

// The library's global lock (display surfaces, the abort lock hook).
extern std::atomic<LOCK> syslock;

// Ticks per second of the library timer (0 while it is stopped: the tick
// conversions then use 100).  The timer module sets it.
extern std::atomic<int32_t> timerrate;

// The display layer installs this: non-zero while a display surface is
// locked, when no thread may be created.
extern std::atomic<int (*)()> threadsurfacelocked;

// Records the main thread (done on its own at program start) and creates
// syslock once; returns syslock.
LOCK initthreads();

// Starts fn (or fn(arg)) with a stack size (0 default) and priority; fills
// the record before the thread runs.  1 on success, 0 when refused.
int createthread(void (*fn)(), uint32_t stacksize, int priority, THREAD* rec);
int createparamthread(void (*fn)(void*), void* arg, uint32_t stacksize, int priority, THREAD* rec);
// Ends the thread (THREAD_SELF: the caller, which does not return).
void removethread(THREAD* rec);

void setthreadpriority(THREAD* rec, int priority);
int getthreadpriority(THREAD* rec);
// nullptr: whether the caller is the main thread; THREAD_SELF: 1;
// a record: whether the caller is that thread.
int isthreadcurrent(THREAD* rec);

void threadsleep(uint32_t ms);
void sleepticks(uint32_t ticks);

// Recursive locks from a pool that grows by whole pages.
LOCK createlock();
void enterlock(LOCK lock);
void leavelock(LOCK lock);
void removelock(LOCK lock);
// Records made so far and records waiting in the pool (tests, reports).
void lockpoolstats(int* made, int* pooled);

// Auto-reset events.
EVENT createevent();
void setevent(EVENT e);
void seteventcb(void* unused, EVENT e);
// 1 when signalled (taking the signal), without waiting.
int testevent(EVENT e);
EVENT waitevent(EVENT e);
// 1 when signalled within ticks × 1000 / rate milliseconds.
int waiteventticks(EVENT e, uint32_t ticks);
// Waits for any; the event that fired, 0 on failure.
EVENT waitevents(int count, const EVENT* events);
void removeevent(EVENT e);

// Manual-reset events.
EVENT createmanualevent();
void setmanualevent(EVENT e);
void resetmanualevent(EVENT e);
void pulsemanualevent(EVENT e);
EVENT waitmanualevent(EVENT e);
// Signals the event, then closes it.
void closeevent(EVENT e);

void setthreaderror(int code);
// Writes "[%5d] sorry, not implemented" (buffer of at least 32 bytes, or
// null) and returns the calling thread's error word.
int threaderrortext(char* buffer);
