// Asking the program to end from outside, and a bound on the ending.
// SIGTERM, SIGINT and SIGHUP reach a thread of their own (through a pipe),
// never code they interrupt, so what they ask for goes the program's
// ordinary way out; and a program that does not get out in time (a shut
// down waiting for a thread that will never answer) ends all the same.
#pragma once
#include <cstdint>

namespace plat {

// From now on SIGTERM, SIGINT and SIGHUP (each unless it was ignored when
// the program started, as a shell does for a job in the background) call
// 'onsignal' with the signal's number on a thread of its own.  A second
// signal ends the process at once, with 128 + its number.  False when the
// pipe or the thread cannot be made (the signals keep what they had).
bool quitsignals_catch(void (*onsignal)(int sig));

// Unless the process has ended 'ms' of real time from now, says on
// standard error that 'what' did not end it and ends it with 'status',
// without the exit functions (they are what may hang).  Only the first
// call arms the bound.
void quitwatch_arm(uint32_t ms, int status, const char* what);

// Says 'text' on standard error in one write (when it takes it within a
// moment) and ends with 'status' at once, without the exit functions and
// without stdio: a thread stuck inside stdio (writing to a pipe nobody
// reads) holds the streams' locks, and this ending must not wait for it.
// What stdio still buffers is lost.
[[noreturn]] void endnow(const char* text, int status);

// "SIGTERM", "SIGINT", "SIGHUP", or "signal N".
const char* signalname(int sig);

} // namespace plat
