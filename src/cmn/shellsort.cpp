/*
 * Sorts two parallel arrays in place with insertion passes over shrinking gaps; the last pass has
 * gap 1 and leaves the keys fully in order.
 */
#include "cmn/shellsort.h"

// Each gap is three times the previous plus one.
static const int32_t gaps[] = {1, 4, 13, 40, 121, 364, 1093, 3280, 9841, 29524, 88573, 265720, 797161,
                               0x7FFFFFFF};

void shellsort(int32_t count, int32_t* keys, int32_t* values)
{
    if (count < 2)
        return;
    int g = 0;
    // Picks the largest gap below count, 40 for 50 keys. The huge last entry stops the search.
    while (gaps[g + 1] < count)
        g++;
    for (; g >= 0; g--) {
        int32_t gap = gaps[g];
        for (int32_t i = gap; i < count; i++) {
            int32_t key = keys[i];
            int32_t value = values[i];
            int32_t j = i;
            // Only past a strictly smaller neighbour.
            while (j >= gap && keys[j - gap] < key) {
                keys[j] = keys[j - gap];
                values[j] = values[j - gap];
                j -= gap;
            }
            keys[j] = key;
            values[j] = value;
        }
    }
}
