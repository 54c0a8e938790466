// Memory reports.
#include "cmn/memdisp.h"

#include "cmn/crc16.h"
#include "cmn/memstd.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

const uint8_t* dataof(const MEMBLOCK* b) { return reinterpret_cast<const uint8_t*>(b) + sizeof(MEMBLOCK); }

void rule(char c)
{
    char line[66];
    memset(line, c, 64);
    line[64] = '\n';
    line[65] = 0;
    fputs(line, stdout);
}

bool isfree(const MEMBLOCK* b) { return (b->flags & MEMF_FREE) != 0; }

} // namespace

const char* memguardtext(const MEMBLOCK* b, const char* bad, const char* ok, const char* none)
{
    switch (memblockstate(dataof(b))) {
    case 0: return bad;
    case 1: return ok;
    default: return none;
    }
}

uint16_t memblockcrc(const MEMBLOCK* b)
{
    uint16_t flags = b->flags;
    uint32_t size = b->size;
    if ((flags & (MEMF_FREE | MEMF_SENTINEL)) || size == 0)
        return 0;
    return crc16(dataof(b), (int32_t)size);
}

void printmemmap(int number)
{
    fputs("\n", stdout);
    rule('=');
    rule('=');
    rule('-');
    long total = 0;
    for (MEMBLOCK* b = memfirstblock(number); b; b = memnextblock(b)) {
        MEMBLOCK* next = memnextblock(b);
        long distance = next ? (long)(reinterpret_cast<uint8_t*>(next) - reinterpret_cast<uint8_t*>(b)) : 0;
        uint32_t size = b->size;
        uint16_t flags = b->flags;
        const char* name = "   SPACE ";
        if (isfree(b)) {
            total += (long)size;
        } else {
            const char* n = memblockname(dataof(b));
            name = n ? n : "";
        }
        printf("%-12s %08lx %11ld %11ld %04x %04x %3s", name, (unsigned long)(uintptr_t)dataof(b), (long)size,
               distance, flags, memblockcrc(b), isfree(b) ? "-" : memguardtext(b, "BAD", "ok", "-"));
        const char* file = nullptr;
        int32_t line = 0;
        if (!isfree(b) && memblockposition(dataof(b), &file, &line) && file)
            printf(" %s.%d", file, line);
        fputs("\n", stdout);
    }
    printf("\nTOTAL FREE MEMORY: %ld ($%08lx)\n", total, (unsigned long)total);
    rule('=');
    fflush(stdout);
}

void printdefaultmemmap() { printmemmap(defaultmemclass.load()); }
