// Blocking file calls over the threaded file system, and whole-file
// loading and saving into named memory blocks.
//
// The lower layer queues one operation, waits and completes it (reads and
// writes go in operations of at most 8192 bytes).  The upper layer runs
// each call as one atomic call on the file's device at priority 100 (the
// open at 100, the rest at 99).  Public forms stop the program on failure
// while abortonerror is on; the forms ending in q only return 0.
#pragma once
#include <atomic>
#include <cstdint>

constexpr uint32_t SYNC_PIECE = 8192;
constexpr uint32_t BIGHEADER_FIRST = 2704;

int syncopenfile(const char* name, uint32_t flags, int priority, int32_t* handle);
int32_t syncreadfile(int32_t handle, uint32_t offset, void* buffer, uint32_t count, int priority);
int32_t syncwritefile(int32_t handle, uint32_t offset, const void* buffer, uint32_t count, int priority);
int syncclosefile(int32_t handle, int priority);
int32_t syncfilesize(int32_t handle, int priority);
int syncsetend(int32_t handle, uint32_t position, int priority);
int syncopenbig(const char* name, uint32_t memtype, int priority, int32_t* bigid);
int syncclosebig(int32_t bigid, int priority);
int syncexists(const char* name, int priority);
int syncdelete(const char* name, int priority);

// Sees every block loadfileadr loads; 0 refuses it (the block is released).
using LOADHOOK = void* (*)(void* block, const char* name, uint32_t memtype);
extern std::atomic<LOADHOOK> loadhook;

int32_t filesize(const char* name);
int32_t filesizeq(const char* name);
void* loadfileadr(const char* name, uint32_t memtype);
void* loadfileadrq(const char* name, uint32_t memtype);
// Loads a whole file into caller memory of 'capacity' bytes; a file that
// does not fit is refused.
void* loadfileatadr(const char* name, void* address, int32_t capacity);
void* loadfileatadrq(const char* name, void* address, int32_t capacity);
// Writes a temporary file beside the target and renames it over the
// target, so a failed save leaves the old file as it was.
int savefileadr(const char* name, const void* address, int32_t size);
// The archive's directory in a named block, checked against the file.
void* loadbigfileheader(const char* name, uint32_t memtype);
int scatterloadfileadr(int count, const char* const* names, void** results, uint32_t memtype);
int scatterloadfileadrq(int count, const char* const* names, void** results, uint32_t memtype);

int fileexists(const char* name);
// Closes the current big file and opens 'name' (".viv" added when it has
// no '.'); null only closes.  Returns currentbigfile().
const char* setcurrentbigfile(const char* name);
const char* currentbigfile();
