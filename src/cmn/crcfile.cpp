// CRC-checked loading.
#include "cmn/crcfile.h"

#include "cmn/crc16.h"
#include "cmn/memcopy.h"
#include "cmn/memstd.h"
#include "cmn/syncfile.h"
#include "win/abort.h"

#include <cstring>

int hascrctrailerat(const void* data, uint32_t length)
{
    if (!data || length < CRCF_TRAILER)
        return 0;
    // In a 100-byte file the tag sits at offset 88 and the stored CRC at 96 to 99.
    return memcmp(static_cast<const uint8_t*>(data) + length - CRCF_TRAILER, "CRCF", 4) == 0;
}

// Like computedcrc, needs a length of at least CRCF_TRAILER; callers test for the trailer first.
static uint32_t storedcrc(const void* data, uint32_t length)
{
    return getle(static_cast<const uint8_t*>(data) + length - 4, 4);
}

static uint32_t computedcrc(const void* data, uint32_t length)
{
    return crc16(data, (int32_t)(length - CRCF_TRAILER));
}

int crcmatchesat(const void* data, uint32_t length)
{
    if (!hascrctrailerat(data, length))
        return 1;
    // All 32 stored bits are compared with a 16-bit result, so a stored value with its upper half
    // set does not match.
    return storedcrc(data, length) == computedcrc(data, length);
}

int hascrctrailer(const void* block)
{
    return block ? hascrctrailerat(block, memblocksize(block)) : 0;
}

int crcmatches(const void* block)
{
    return block ? crcmatchesat(block, memblocksize(block)) : 1;
}

// The trailer test comes first because crcmatchesat also returns 1 when there is no trailer, and
// the cut below would then take 12 bytes of real data. On a mismatch the block itself is not
// released here.
void* loadfile(void* block, const char* name, uint32_t)
{
    if (!block)
        return nullptr;
    uint32_t length = memblocksize(block);
    if (!hascrctrailerat(block, length))
        return block;
    if (crcmatchesat(block, length))
        return resize(block, (int32_t)(length - CRCF_TRAILER));
    if (abortonerror) {
        ABORTPOS();
        fatalabort("loadfile - CRC FOR FILE '%s' DOES NOT MATCH CALCULATION.\nfilelen %ld, crcfile %lx,crccalc %lx\n",
                   name ? name : "", (long)length, (unsigned long)storedcrc(block, length),
                   (unsigned long)computedcrc(block, length));
    }
    return nullptr;
}

void installcrccheck()
{
    loadhook = loadfile;
}
