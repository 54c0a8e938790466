// Fills, forward copies, big- and little-endian numbers, whole pages and
// float rounding: the leaf routines the whole program shares.
#pragma once
#include <cstddef>
#include <cstdint>

void fillmem(void* adr, int32_t count, uint8_t value);
void clearmem(void* adr, int32_t count);
// Whole words of the pattern; 2 or 3 bytes left take one 16-bit word of
// its low half, a last single byte its low byte.
void fillmem32(void* adr, int32_t count, uint32_t pattern);
void fillmem16(void* adr, int32_t count, uint16_t pattern);

// Forward copies (no overlap handling).  All keep every byte pattern.
void copymemint(const void* src, void* dst, int32_t count);
void copymemfpu(const void* src, void* dst, int32_t count);
void copymemfild(const void* src, void* dst, int32_t count);
void copymemmmx(const void* src, void* dst, int32_t count);
void endmmx();

// Copy-method records for the shape drawing: six row copies by pixel
// format (4, 8, 15, 16, 24, 32 bits) taking (destination, source, pixel
// count), then four words (0, 2, 0, 0).  Records: 0 the 32-bit integer
// copy, 1 the 8-byte FPU copy, 2 the 8-byte integer-load copy, 3 MMX.
using CopyRow = void (*)(void* dst, const void* src, int32_t pixels);
struct COPYMETHOD {
    CopyRow copy[6];
    int32_t words[4];
};
extern const COPYMETHOD copymethods[4];
// The record the shape drawing chose (-1 until its first use).
extern int32_t copymethodindex;

// Numbers of n bytes (getbe with n = 0 reads 4; getle with n = 0 gives 0).
uint32_t getbe(const void* adr, int n);
uint32_t getle(const void* adr, int n);
// Write the low n bytes; return the address after them.
uint8_t* putbe(void* adr, uint32_t value, int n);
uint8_t* putle(void* adr, uint32_t value, int n);

// Committed read-write pages: *size is rounded up to whole pages.
void* pagealloc(size_t* size);
void pagefree(void* adr);

// Nearest integer in the current rounding mode (ties to even).
int32_t ftoi(float f);
