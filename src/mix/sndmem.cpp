/*
 * A first-fit allocator over the caller's block. The records are kept sorted by offset and free
 * space is simply the gaps between them, so freeing a block means deleting its record and
 * neighbouring gaps join by themselves. SNDMEMI_init must come first; it also forgets every
 * earlier allocation.
 */
#include "mix/sndmem.h"

#include "mix/sndsys.h"

SNDMEM sndmem;

void SNDMEMI_init(void* heap, int32_t size)
{
    // Below this limit the heap has at most 65535 units, so offsets and lengths fit their 16-bit
    // fields.
    if (size >= SNDMEM_LIMIT)
        SNDFATAL("SNDMEMI_init - SND HEAP TOO LARGE.\n");
    if (!heap)
        SNDFATAL("SNDMEMI_init - pheap WAS NULL.\n");
    sndmem.heap = static_cast<uint8_t*>(heap);
    sndmem.units = size / 4;
    sndmem.count = 0;
    sndmem.highwater = 0;
}

// Inserts at index 'at', the place that keeps the table sorted, moving later records up from the
// end.
static void *takeblock(int at, int32_t offset, int32_t units)
{
    for (int i = sndmem.count; i > at; --i)
        sndmem.rec[i] = sndmem.rec[i - 1];
    sndmem.rec[at] = {uint16_t(offset), uint16_t(units)};
    ++sndmem.count;
    if (offset + units > sndmem.highwater)
        sndmem.highwater = offset + units;
    return sndmem.heap + offset * 4;
}

void* SNDMEMI_alloc(int32_t bytes)
{
    if (sndmem.count >= SNDMEM_RECORDS)
        SNDFATAL("SNDMEMI_alloc - OUT OF MEMORY RECORDS.\n");
    // Rounded up to whole units: 5 bytes take 2 units.
    int32_t units = (bytes + 3) / 4;
    int32_t start = 0;
    for (int i = 0; i < sndmem.count; ++i) {
        int32_t end = sndmem.rec[i].offset;
        if (end > sndmem.units)
            end = sndmem.units;
        if (end - start >= units)
            return takeblock(i, start, units);
        start = sndmem.rec[i].offset + sndmem.rec[i].length;
    }
    int32_t room = sndmem.units - start;
    // The amount reported as available is the tail behind the last record; earlier gaps are not
    // counted.
    if (room < units)
        SNDFATAL("SNDMEMI_alloc - %i REQUESTED, %i AVAILABLE.\n", units * 4, room > 0 ? room * 4 : 0);
    return takeblock(sndmem.count, start, units);
}

// Takes only the exact address an allocation returned, since a record is found by its starting
// unit.
int SNDMEMI_free(void* address)
{
    auto* p = static_cast<uint8_t*>(address);
    if (p >= sndmem.heap && p < sndmem.heap + sndmem.units * 4 && (p - sndmem.heap) % 4 == 0) {
        int32_t offset = int32_t(p - sndmem.heap) / 4;
        for (int i = 0; i < sndmem.count; ++i) {
            if (sndmem.rec[i].offset != offset)
                continue;
            for (int j = i; j + 1 < sndmem.count; ++j)
                sndmem.rec[j] = sndmem.rec[j + 1];
            --sndmem.count;
            return 0;
        }
    }
    SNDFATAL("SNDMEMI_free - INVALID ADDRESS, NOT ALLOCATED.\n");
    return -8;
}

int SNDMEMI_peak()
{
    return sndmem.units ? int(int64_t(sndmem.highwater) * 100 / sndmem.units) : 0;
}

int32_t SNDMEMI_largest()
{
    if (sndmem.count >= SNDMEM_RECORDS)
        return 0;
    int32_t best = 0, start = 0;
    for (int i = 0; i < sndmem.count; ++i) {
        int32_t gap = sndmem.rec[i].offset - start;
        best = gap > best ? gap : best;
        start = sndmem.rec[i].offset + sndmem.rec[i].length;
    }
    int32_t last = sndmem.units - start;
    best = last > best ? last : best;
    return best * 4;
}
