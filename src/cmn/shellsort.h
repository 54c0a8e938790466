// Sorts 32-bit keys into descending order (largest first, compared as
// signed numbers), moving the value at each index with its key.  Equal keys
// keep their order within each gapped pass.
#pragma once
#include <cstdint>

void shellsort(int32_t count, int32_t* keys, int32_t* values);
