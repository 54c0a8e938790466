// Fills, copies, byte order, pages and rounding.
#include "cmn/memcopy.h"

#include "platform/pages.h"

#include <cmath>
#include <cstring>

void fillmem(void* adr, int32_t count, uint8_t value)
{
    if (count <= 0)
        return;
    // The product repeats the byte in all four places, 0x5A becoming 0x5A5A5A5A. Whole words go
    // through fillmem32 and the loop writes the rest: a count of 7 is 4 bytes plus 3.
    fillmem32(adr, count & ~3, value * 0x01010101u);
    uint8_t* p = static_cast<uint8_t*>(adr) + (count & ~3);
    for (int32_t i = 0; i < (count & 3); i++)
        p[i] = value;
}

void clearmem(void* adr, int32_t count)
{
    fillmem(adr, count, 0);
}

void fillmem32(void* adr, int32_t count, uint32_t pattern)
{
    if (count <= 0)
        return;
    uint8_t* p = static_cast<uint8_t*>(adr);
    // Little-endian words, as the pattern lies in memory.
    uint8_t bytes[4] = {(uint8_t)pattern, (uint8_t)(pattern >> 8), (uint8_t)(pattern >> 16),
                        (uint8_t)(pattern >> 24)};
    int32_t words = count / 4;
    for (int32_t i = 0; i < words; i++, p += 4)
        memcpy(p, bytes, 4);
    // Pattern 0x44332211 with a count of 7 lays down 11 22 33 44, then 11 22, then 11 again: the
    // last byte restarts at the low byte instead of going on to the third.
    int32_t left = count & 3;
    if (left >= 2) {
        memcpy(p, bytes, 2);
        p += 2;
        left -= 2;
    }
    if (left)
        *p = bytes[0];
}

void fillmem16(void* adr, int32_t count, uint16_t pattern)
{
    fillmem32(adr, count, pattern * 0x00010001u);
}

// One forward copy: align the destination to the unit, move blocks, then
// the remainder.  Units move through memcpy, so floating-point bit
// patterns (signalling NaNs included) pass unchanged.
template <size_t Unit, size_t Block>
static void forwardcopy(const void* src, void* dst, int32_t count)
{
    if (count <= 0)
        return;
    const uint8_t* s = static_cast<const uint8_t*>(src);
    uint8_t* d = static_cast<uint8_t*>(dst);
    size_t n = (size_t)count;
    auto step = [&](size_t k) {
        memcpy(d, s, k);
        d += k;
        s += k;
        n -= k;
    };
    // Each step clears the lowest set bit of the destination address and may carry into the next,
    // so the order must be 1, 2, 4. An address ending in 3 takes 1 byte, then 4, to reach a
    // multiple of 8. The source may stay unaligned.
    if (((uintptr_t)d & 1) && n >= 1)
        step(1);
    if (((uintptr_t)d & 2) && n >= 2)
        step(2);
    if (Unit == 8 && ((uintptr_t)d & 4) && n >= 4)
        step(4);
    while (n >= Block)
        step(Block);
    while (n >= 32)
        step(32);
    while (n >= 8)
        step(8);
    // Fewer than 8 bytes are left, so one step of each size is enough: 7 is 4 + 2 + 1.
    if (n >= 4)
        step(4);
    if (n >= 2)
        step(2);
    if (n)
        step(1);
}

void copymemint(const void* src, void* dst, int32_t count)
{
    forwardcopy<4, 32>(src, dst, count);
}

void copymemfpu(const void* src, void* dst, int32_t count)
{
    forwardcopy<8, 128>(src, dst, count);
}

void copymemfild(const void* src, void* dst, int32_t count)
{
    forwardcopy<8, 128>(src, dst, count);
}

void copymemmmx(const void* src, void* dst, int32_t count)
{
    forwardcopy<8, 128>(src, dst, count);
}

void endmmx()
{
}

// Row copies of one method: the pixel count becomes bytes by format.
template <void (*Copy)(const void*, void*, int32_t)>
struct Rows {
    // The records take the destination first and the copies the source first, so each row function
    // swaps them. Two pixels share a byte here and n / 2 rounds down.
    static void c4(void* d, const void* s, int32_t n) { Copy(s, d, n / 2); }
    static void c8(void* d, const void* s, int32_t n) { Copy(s, d, n); }
    static void c16(void* d, const void* s, int32_t n) { Copy(s, d, n * 2); }
    static void c24(void* d, const void* s, int32_t n) { Copy(s, d, n * 3); }
    static void c32(void* d, const void* s, int32_t n) { Copy(s, d, n * 4); }
    // The 15-bit and 16-bit formats both take two bytes a pixel and share c16.
    static constexpr COPYMETHOD record = {{c4, c8, c16, c16, c24, c32}, {0, 2, 0, 0}};
};

const COPYMETHOD copymethods[4] = {
    Rows<copymemint>::record,
    Rows<copymemfpu>::record,
    Rows<copymemfild>::record,
    Rows<copymemmmx>::record,
};
int32_t copymethodindex = -1;

uint32_t getbe(const void* adr, int n)
{
    if (n == 0)
        n = 4;
    if (n < 0 || n > 4)
        return 0;
    const uint8_t* p = static_cast<const uint8_t*>(adr);
    uint32_t v = 0;
    for (int i = 0; i < n; i++)
        v = (v << 8) | p[i];
    return v;
}

uint32_t getle(const void* adr, int n)
{
    if (n <= 0 || n > 4)
        return 0;
    const uint8_t* p = static_cast<const uint8_t*>(adr);
    uint32_t v = 0;
    // Starts at the last byte, the most significant one: 34 12 in memory gives 0x1234.
    for (int i = n - 1; i >= 0; i--)
        v = (v << 8) | p[i];
    return v;
}

uint8_t* putbe(void* adr, uint32_t value, int n)
{
    uint8_t* p = static_cast<uint8_t*>(adr);
    // Highest of the n bytes first: 0x1234 with n = 2 writes 12 34. n must not exceed 4, as a
    // shift by 32 or more is undefined; with n of 0 or less nothing is written and adr comes back.
    for (int i = n - 1; i >= 0; i--)
        *p++ = (uint8_t)(value >> (8 * i));
    return p;
}

uint8_t* putle(void* adr, uint32_t value, int n)
{
    uint8_t* p = static_cast<uint8_t*>(adr);
    for (int i = 0; i < n; i++)
        *p++ = (uint8_t)(value >> (8 * i));
    return p;
}

void* pagealloc(size_t* size)
{
    return plat::pagealloc(size);
}

void pagefree(void* adr)
{
    plat::pagefree(adr);
}

int32_t ftoi(float f)
{
    // A plain cast would truncate. In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    return (int32_t)lrintf(f);
}
