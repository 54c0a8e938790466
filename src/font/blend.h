// Per-pixel colours and writes in the current window, alpha blending of
// alpha-scaled colours, the palette blend table and the 4-bit glyph blits
// shared by both text paths.
#pragma once
#include <cstdint>

// The alpha-scaled 16-level foreground ramp and, for palette windows, the
// 16 x 256 blend table (entry [level][index]: the index to write).
struct DRAWBUF {
    uint32_t palette[16];
    uint8_t table[16][256];
};
static_assert(sizeof(DRAWBUF) == 4160);

// 0xAARRGGBB meaning of a pixel value of the current window's depth.
uint32_t getargb(uint32_t value);
// One pixel inside the clip rectangle (outside: nothing).
void writepixel(int32_t x, int32_t y, uint32_t value);
// One alpha-scaled ARGB pixel blended over what lies there.
void blendpixel(int32_t x, int32_t y, uint32_t argb);
// 16-bit pixel blends; return the next pixel's address.
uint8_t* blend565(uint8_t* p, uint32_t argb);
uint8_t* blend555(uint8_t* p, uint32_t argb);
void blendtable8(const uint8_t table[16][256], const uint8_t* src, uint8_t* dst, int32_t pairs, int32_t rows,
                 int32_t srcskip, int32_t dstskip);
void buildblendtable(const uint32_t palette[16], uint8_t table[16][256]);
void alphascaleramp(const uint32_t in[16], uint32_t out[16]);

// 'image' is the glyph image's first row; the rectangle (u, v, width,
// height) must lie inside it (glyphfits).
void glyphblit4(int32_t x, int32_t y, const uint8_t* image, int32_t u, int32_t v, int32_t width, int32_t height,
                int32_t rowbytes, const DRAWBUF* buf);
void glyphplain4(int32_t x, int32_t y, const uint8_t* image, int32_t u, int32_t v, int32_t width, int32_t height,
                 int32_t rowbytes, const uint32_t values[16]);

// Sends every glyph through the per-pixel path (a window setting kept here
// until the window descriptor carries it; 0 at start).
extern int glyphperpixel;
