// The library's fatal-error routine and its level-filtered log.
//
// A reporting site records its position and then calls fatalabort:
//     ABORTPOS();
//     fatalabort("mything - BAD VALUE %d\n", v);
//     return 0;     // reached only when a hook cancelled the stop
#pragma once
#include <atomic>
#include <cstdint>

#include "win/threads.h"

// The reporting site's position.  Kept per thread, so two threads that
// report at once never mix their positions.
extern thread_local const char* abortfile;
extern thread_local const char* abortfunction;
extern thread_local int32_t abortline;
// A wrapper's caller, when it recorded one (null file: none).
extern thread_local const char* calledfromfile;
extern thread_local const char* calledfromfunction;
extern thread_local int32_t calledfromline;

// Abort settings (value at start): stop on failures to find things (1),
// append the position lines (1), debugger break before the box (0), and
// the count of memory-map dumps asked for (0).
extern std::atomic<int> abortonerror;
extern std::atomic<int> abortposlines;
extern std::atomic<int> abortbreak;
extern std::atomic<int> abortmemdump;

// Hooks (none at start).  aborthook returning 0 cancels the stop;
// abortlockhook returns a lock to leave after the box, or 0.
using AbortHook = int (*)(const char* message);
using AbortVoidHook = void (*)();
using AbortLockHook = LOCK (*)();
extern std::atomic<AbortHook> aborthook;
extern std::atomic<AbortVoidHook> abortprehook;
extern std::atomic<AbortLockHook> abortlockhook;
extern std::atomic<AbortVoidHook> aborttimerhook;
extern std::atomic<AbortVoidHook> abortokhook;

// The path of a source file from the library root ("cmn/memstd.cpp").
const char* abortsourcepath(const char* file);

// Records the calling site as the abort position (the function text is
// always empty).
#define ABORTPOS()                                                              \
    (abortfile = abortsourcepath(__FILE__), abortfunction = "", abortline = __LINE__)

// Composes the message, runs the hooks, shows the box "Abort message:" and
// ends the process with exit status 3.  Returns only when aborthook
// cancelled the stop or a fatal message is already being handled.
void fatalabort(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests: clears the re-entry flag (a stop that really ends never does).
void abortreset();
// 1 while a fatal stop is handled, its exit handlers included.
int abortinprogress();

// logprintf output: 1 debugger output, 2 standard output (the default),
// 3 the monochrome debug screen; other values discard the text.
extern std::atomic<int> logoutput;
// Where mode 3 goes (the monochrome screen's monoputs; none: discarded).
extern std::atomic<void (*)(const char* text)> logmonohook;

// Prints when 'level' is null or *level >= lvl.
void logprintf(const int* level, int lvl, const char* format, ...) __attribute__((format(printf, 3, 4)));
