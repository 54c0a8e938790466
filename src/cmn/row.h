// The shared row space: runs of u32 byte offsets (row and column tables of
// the window descriptors), where windows of the same layout share one run.
// A run is {u32 length, u32 use count (0 free), values}.
#pragma once
#include <cstdint>

// Words reserved by initrow (14336 at start); at least 204.
extern int32_t rowspacesize;

// Reserves "rowtbl" in the default memory class when there is no space yet;
// the whole space becomes one free run.
void initrow();
// The same over caller memory of n words.
void setrowspace(uint32_t* memory, int32_t n);
// Frees "rowtbl" (caller memory is only forgotten) and forgets the space.
void freerowspace();
// Whether a row space exists.
int hasrowspace();

// The values (start + i * step) >> shift for i < count, shared with an
// identical run in use; 0 when no free run is long enough.
uint32_t* allocrowrun(uint32_t start, uint32_t step, int shift, int32_t count);
// Drops one use of the run; the last use frees it and merges free neighbours.
void freerows(uint32_t* values);

// Tests and reports: the runs in order as (length, use count).
int rowspaceruns(int32_t* lengths, int32_t* uses, int max);
