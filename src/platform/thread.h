// Threads over POSIX threads: start with a gate (so the creator can record
// the new thread before it runs), library priorities -3..3, sleeps without
// any clock of the game's own, and the calling thread's error word.
#pragma once
#include <cstddef>
#include <cstdint>

namespace plat {

using ThreadProc = void (*)(void* arg);

// Called on the creating thread with the new thread's handle and kernel id
// while the new thread waits, so the creator can record it first.
using ThreadReady = void (*)(void* ctx, uintptr_t handle, uint32_t tid);

// Starts fn(arg) on a new thread with the given stack size (0: default) and
// library priority.  Before fn runs, ready(ctx, ...) has returned and the
// priority is applied.  Returns false when the system refuses (ready is
// then not called).
bool thread_create(ThreadProc fn, void* arg, size_t stacksize, int priority, ThreadReady ready, void* ctx);

// Registers the calling thread (one not started here, such as the
// program's main thread) so that other threads may change its priority.
void thread_adopt();

// The calling thread's handle and kernel id.
uintptr_t thread_self();
uint32_t thread_currentid();
bool thread_sameself(uintptr_t handle);

// Ends another thread still running (at its next cancellation point);
// false when it has already ended.  A thread never outlives this call's
// check, so a stale handle is never used.
bool thread_cancel(uint32_t tid);
// Ends the calling thread.
[[noreturn]] void thread_exitcurrent();

// Library priority -3 (idle) .. 3 (time-critical); other values mean 0.
// The requested value is kept and read back; the system gets what it
// allows (raising a priority needs privileges on Linux).
int thread_normpriority(int priority);
void thread_setpriority(uint32_t tid, int priority);
int thread_getpriority(uint32_t tid);

void sleepms(uint32_t ms);
void thread_yield();

// The calling thread's last-error word.
void thread_seterror(int code);
int thread_geterror();

} // namespace plat
