// Font files ("FNTx") read in place: header, glyph records sorted by code,
// and one glyph image (a 1- or 4-bit shape).  Glyph lookup, the character
// code readers and the two built-in fonts.
#pragma once
#include <cstdint>

#include "cmn/shape.h"

struct __attribute__((packed)) FONTHDR {
    char signature[4];   // "FNT" and a letter
    uint32_t size;
    uint16_t version;
    uint16_t count;      // glyph records
    uint32_t flags;      // bits 16-17 == 2: two-byte codes
    int8_t penx, peny;   // added to the text position before the first glyph
    int8_t ascent, descent;
    uint32_t glyphtable; // offset of the glyph records
    uint32_t reserved;
    uint32_t image;      // offset of the glyph image (a shape block)
};
static_assert(sizeof(FONTHDR) == 32);
static_assert(__builtin_offsetof(FONTHDR, count) == 10 && __builtin_offsetof(FONTHDR, image) == 28);

struct __attribute__((packed)) GLYPH {
    uint16_t code;
    uint8_t width, height;
    uint16_t u, v;       // rectangle in the glyph image
    int8_t advance;
    int8_t xoff, yoff;   // rectangle from the pen
};
static_assert(sizeof(GLYPH) == 11 && __builtin_offsetof(GLYPH, advance) == 8);

constexpr uint32_t FONT_TWOBYTEFLAGS = 0x00030000;

// Reads one character code and advances the string pointer.
using CODEREADER = uint32_t (*)(const uint8_t** s);
uint32_t readcode1(const uint8_t** s);
// A byte of 0x80 or more is the high byte of a two-byte code; ASCII 32..127
// becomes its full-width Shift-JIS form.  A string ending after a high byte
// ends there (the terminator is never skipped).
uint32_t readcode2(const uint8_t** s);
// Shift-JIS full-width form of an ASCII code 32..127 (other codes unchanged).
uint32_t asciitosjis(uint32_t code);

// A font checked against the bytes that hold it.
struct FONTVIEW {
    const FONTHDR* header;
    const GLYPH* table;
    int32_t count;
    const SHAPEHDR* image;
    const uint8_t* pixels;  // the image's first row
    int32_t depth;          // 1 or 4
    int32_t rowbytes;
    int32_t imagewidth, imageheight;
    CODEREADER reader;
};

// Null when the font is sound; otherwise why not (the signature is checked
// apart: see fontsignatureok).  'size' is how many bytes were loaded.
// 'depthof' gives the glyph image's depth from its shape type (1 or 4);
// by default the 2D text functions' rule.
const char* fontview(const void* font, uint32_t size, FONTVIEW* view, int (*depthof)(int type) = nullptr);
int fontsignatureok(const void* font);

// Direct guess (record code - 32), then binary search; null when missing.
const GLYPH* glyphlookup(const GLYPH* table, int32_t count, uint32_t code);
// The glyph's rectangle lies inside the glyph image (as the blits read it).
int glyphfits(const FONTVIEW* view, const GLYPH* g);

// Built-in fonts, 8 x 8 glyphs for the codes 32..142: the 2D text font
// (1-bit image) and the 3D driver layer's default font (4-bit image).
// Both lie in memory registered as a loaded image.
const FONTHDR* builtinfont2d();
const FONTHDR* builtinfont3d();
constexpr uint32_t BUILTINFIRST = 32;
constexpr uint32_t BUILTINCOUNT = 111;
// Rows of built-in glyph i (code 32 + i), leftmost pixel in bit 7.
extern const uint8_t builtinglyphs[BUILTINCOUNT][8];
