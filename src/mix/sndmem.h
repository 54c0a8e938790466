// The sound library's private heap: one caller block managed in 4-byte
// units through a sorted table of at most 128 allocation records.
#pragma once
#include <cstdint>

constexpr int SNDMEM_RECORDS = 128;
constexpr int32_t SNDMEM_LIMIT = 262144;   // heaps must be smaller

struct SNDMEMREC {
    uint16_t offset;   // units
    uint16_t length;   // units
};

struct SNDMEM {
    uint8_t* heap;
    int32_t units;
    int32_t count;
    int32_t highwater;   // units
    SNDMEMREC rec[SNDMEM_RECORDS];
};

extern SNDMEM sndmem;

void SNDMEMI_init(void* heap, int32_t size);
void* SNDMEMI_alloc(int32_t bytes);
int SNDMEMI_free(void* address);
// The largest block an allocation could take now, in bytes (0 when the
// records are used up).
int32_t SNDMEMI_largest();
// Peak use in percent of the heap.
int SNDMEMI_peak();
