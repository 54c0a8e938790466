// The threaded file system: every file access of the library is a queued
// file operation (FILEOP) carried out by the thread of its device.
// Device n serves drive letter n ('A' is 1); device 0 serves names without
// a drive letter and entries of open big files ("archive|entry").  On one
// device operations run one at a time, lower priority numbers first and,
// within a priority, in the order they were allocated.
//
// Use: queue an operation (the call returns its id, 0 when nothing was
// queued), learn its end by FILE_statusop / FILE_waitop or a callback,
// then hand it back with FILE_completeop, which gives its value.
#pragma once
#include <atomic>
#include <cstdint>

#include "cmn/queue.h"
#include "win/threads.h"

enum : uint32_t {
    FOP_OPEN, FOP_CLOSE, FOP_READ, FOP_WRITE, FOP_SIZE, FOP_SETEND,
    FOP_EXISTS, FOP_DELETE, FOP_MARKER, FOP_OPENBIG, FOP_CLOSEBIG,
};

// FILEOP flags.
enum : uint32_t {
    FOPF_NAMECOPY = 1,
    FOPF_CANCELLED = 2,
    FOPF_CALLBACK = 4,
    FOPF_CALLED = 8,
};

// Open flags of FILE_queueopen and syncopenfile.
enum : uint32_t {
    FILE_READONLY = 1,      // also looks in open big files
    FILE_CREATE = 2,
    FILE_TRUNCATE = 4,
    FILE_MAPPED = 8,
    FILE_NOBUFFER = 16,
    FILE_SEQUENTIAL = 32,
};

// outcome: -1 cancelled, else the result (1 done, -2 failed).
using FILECALLBACK = void (*)(uint32_t id, int32_t outcome, intptr_t user);

struct FILEOP {
    QLINK link;
    uint32_t id;            // (sequence << 5) | device; 0 while in the pool
    uint32_t type;
    // Read by callers while a device thread carries the operation out.
    std::atomic<uint32_t> flags;
    std::atomic<int8_t> result;   // 0 pending, 1 done, -2 failed
    uint8_t priority;
    uint32_t error;
    int32_t handle;
    intptr_t user;
    FILECALLBACK callback;
    uint32_t param;
    uint32_t count;
    void* pointer;
};

// One big-file archive opened through the file system (a named memory block).
struct BIGOPEN {
    QLINK link;
    int32_t id;             // -1, -2, ...
    int32_t device;
    int32_t handle;         // of the mapped archive
    void* address;          // the mapping
    char name[260];
};

// Called while FILE_waitop polls on the main thread, before each 1 ms
// sleep: the program sets it to run the due system tasks.
extern std::atomic<void (*)()> FILE_waittasks;

int FILE_init(int slots, int unused, int ops);
// Stops the device threads, waits for every call still inside the file
// system (what is queued meanwhile is dropped; later calls are refused) and
// frees it all.  A second call meanwhile returns once the first is done.
// Never from inside a file call or a device's callback.
void FILE_restore();

uint32_t FILE_queueopen(const char* name, uint32_t flags, int priority, intptr_t user);
uint32_t FILE_queueclose(int32_t handle, int priority, intptr_t user);
uint32_t FILE_queueread(int32_t handle, uint32_t offset, void* buffer, uint32_t count, int priority, intptr_t user);
uint32_t FILE_queuewrite(int32_t handle, uint32_t offset, const void* buffer, uint32_t count, int priority,
                         intptr_t user);
uint32_t FILE_queuesize(int32_t handle, int priority, intptr_t user);
uint32_t FILE_queuesetend(int32_t handle, uint32_t position, int priority, intptr_t user);
uint32_t FILE_queueexists(const char* name, int priority, intptr_t user);
uint32_t FILE_queuedelete(const char* name, int priority, intptr_t user);
uint32_t FILE_queuemarker(int device, int priority, intptr_t user);
uint32_t FILE_queueopenbig(const char* name, uint32_t memtype, int priority, intptr_t user);
uint32_t FILE_queueclosebig(int32_t bigid, int priority, intptr_t user);

int FILE_pathdevice(const char* name);
int FILE_handledevice(int32_t handle);

// The operation keeps FILE_restore from freeing anything until
// FILE_queueop has queued it.
FILEOP* FILE_allocateop(uint32_t type, int priority, intptr_t user, int device);
// Tests: asked before each allocation; false makes the pool look empty, so
// a caller's handling of "no free operation" can be driven step by step.
extern std::atomic<bool (*)(uint32_t type)> FILE_allocatetest;
// Tests: called by a device's thread before it carries an operation out;
// stands in for a disk a busy machine makes slow.
extern std::atomic<void (*)(uint32_t type)> FILE_carryouttest;
uint32_t FILE_queueop(FILEOP* op);
// 1 when no device has an operation running or ready to run (a chain's
// callback queueing its next step counts as running).
int FILE_idle();
// 1 when a device's thread has an operation to carry out, or is carrying
// one out, outside its callback: it waits then for nothing but the disk
// and a processor, never for another thread.
int FILE_onlyslow();
void FILE_callbackop(uint32_t id, FILECALLBACK callback);
// 0 pending or running; -1 cancelled, 1 done, -2 failed; -3 unknown.
int FILE_statusop(uint32_t id);
int FILE_waitop(uint32_t id);
intptr_t FILE_completeop(uint32_t id);
void FILE_cancelop(uint32_t id);
void FILE_setpriorityop(uint32_t id, int priority);
uint32_t FILE_errorop(uint32_t id);
intptr_t FILE_userop(uint32_t id);
int FILE_deviceop(uint32_t id);

// Runs fn(priority, arg) with the device held at that priority: meanwhile
// its thread starts only operations of that priority or a smaller number.
using FILEATOMICFN = intptr_t (*)(int priority, void* arg);
intptr_t FILE_atomic(FILEATOMICFN fn, int device, int priority, void* arg);

int FILE_fullpath(const char* name, char* buffer);
void FILE_setdirectory(const char* path);
void FILE_getdirectory(char* buffer);
void* FILE_mapaddress(int32_t handle);
