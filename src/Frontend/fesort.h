// The front end's general in-place sort of fixed-size records with a
// caller's comparison (positive when a must come after b).  The 4.3BSD
// quicksort: median of three, recursion on the smaller part, small parts
// finished by one insertion pass behind a sentinel.  Not stable, not
// re-entrant.
#pragma once
#include <cstddef>

using FeCompare = int (*)(const void* a, const void* b);

void FE_sort(void* base, int count, int size, FeCompare compare);
