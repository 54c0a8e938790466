// Asynchronous loading: each load is a request from a fixed table that
// drives a chain of file operations (open, size, reads, close) through the
// threaded file system, each operation's callback queueing the next.  A
// finished request's callback runs from a system task, so in whichever
// thread runs the system tasks (the game thread's wait loops).
//
// Request ids are generation << 8 | index; an id from a freed request
// stays unknown even when its block is in use again.
#pragma once
#include <atomic>
#include <cstdint>

#include "win/threads.h"

constexpr int ASYNC_MAXREQUESTS = 256;

using ASYNCCALLBACK = void (*)(uint32_t id);

struct ASYNCREQ {
    uint32_t id;                 // generation << 8 | index; free: the index
    ASYNCREQ* next;              // free list or finished list
    int32_t loaded;              // bytes loaded so far
    std::atomic<uint32_t> cancel;   // 0 active, 1 cancel asked, 2 cancelled
    uintptr_t bufferkind;        // 0 caller's, 1 to reserve, else the reserved block
    ASYNCCALLBACK callback;      // none for the quiet forms
    std::atomic<uint32_t> operation;   // file operation in flight, 0 none
    int32_t handle;
    uint32_t offset;             // file offset of the next read
    uint32_t count;              // whole file: memory type; reads: bytes still to read
    uint8_t* buffer;             // where the next piece goes
    // Beside the chain: the caller's capacity, the step in flight, and
    // the end (finished, or failed: refused or a read error).
    uint32_t capacity;
    uint32_t step;
    std::atomic<int32_t> finished;
    int32_t failed;
    int32_t part;                // a segment or sequential read
};

// Steps of a chain, as the trace hook sees them.
enum : uint32_t { ASYNC_OPEN = 1, ASYNC_SIZE, ASYNC_READ, ASYNC_CLOSE, ASYNC_MARKER };

// Tests: called in the chain's thread right after a step's operation was
// queued (before its callback is attached).
extern std::atomic<void (*)(uint32_t id, uint32_t step, uint32_t offset, uint32_t count)> asynctrace;

void initasync(int count, uint32_t piecesize, uint32_t memtype);
void restoreasync();

// Whole file into an "ASYNCBUF" block of the file's size.
uint32_t asyncloadfile(const char* name, uint32_t memtype, ASYNCCALLBACK callback);
// Whole file into the caller's memory of 'capacity' bytes; a larger file
// is refused (status -1) and nothing is written beyond the capacity.
uint32_t asyncloadfileat(const char* name, void* buffer, uint32_t capacity, ASYNCCALLBACK callback);
uint32_t asyncloadfileinto(const char* name, void* buffer, uint32_t capacity);

// The current file of segment and sequential reads (null: none).
int asyncsetfile(const char* name);
uint32_t asyncloadsegment(uint32_t offset, void* buffer, uint32_t count, ASYNCCALLBACK callback);
uint32_t asyncloadsegmentinto(uint32_t offset, void* buffer, uint32_t count);
uint32_t asyncread(void* buffer, uint32_t count, ASYNCCALLBACK callback);
uint32_t asyncreadinto(void* buffer, uint32_t count);

// -2 unknown or cancelled; 0 running; else the bytes loaded, -1 when none
// or when the load failed.
int32_t asyncstatus(uint32_t id);
void* asyncbuffer(uint32_t id);
void asynccancel(uint32_t id);
