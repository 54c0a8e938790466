// Shape files ("SHPx") read in place, shape headers, depths and row sizes,
// the colour-table chain and windows over a shape's pixels.
//
// Every address handed in must lie inside a loaded image: a block of the
// library's memory classes or memory added with shapeimageadd.  Directory
// offsets and links are checked against that image's end.
#pragma once
#include <cstdint>
#include <cstring>

#include "cmn/createw.h"

// The 16-byte header of a shape block and of every attached block.
struct __attribute__((packed)) SHAPEHDR {
    uint8_t type;       // bits 0-6 shape type, bit 7 packed
    uint8_t link[3];    // signed 24-bit offset of the next attached block
    uint16_t width;     // palette blocks: the number of entries
    uint16_t height;
    int16_t hotx;
    int16_t hoty;
    uint32_t position;  // 12-bit x in bits 0-11, 12-bit y in bits 16-27
};
static_assert(sizeof(SHAPEHDR) == 16);
static_assert(__builtin_offsetof(SHAPEHDR, width) == 4 && __builtin_offsetof(SHAPEHDR, position) == 12);

// The file header and directory entry.
struct __attribute__((packed)) SHAPEFILEHDR {
    char signature[4];  // "SHP" and a platform letter
    uint32_t size;
    uint32_t count;
    char dirid[4];
};
struct __attribute__((packed)) SHAPEDIRENTRY {
    uint32_t name;      // four characters, first in the lowest byte
    uint32_t offset;    // from the start of the file
};
static_assert(sizeof(SHAPEFILEHDR) == 16 && sizeof(SHAPEDIRENTRY) == 8);

// Unaligned little-endian pixel access (shape data lies at any address).
inline uint32_t pixld16(const void* p) { uint16_t v; memcpy(&v, p, 2); return v; }
inline uint32_t pixld32(const void* p) { uint32_t v; memcpy(&v, p, 4); return v; }
inline void pixst16(void* p, uint32_t v) { uint16_t x = (uint16_t)v; memcpy(p, &x, 2); }
inline void pixst32(void* p, uint32_t v) { memcpy(p, &v, 4); }

// The colour channels of 0xAARRGGBB words, worked two at a time: red and
// blue in the 16-bit halves of one word, green in another.  A byte times a
// weight of at most 255 fits its half, so each channel is exact.
// Each channel c becomes (c * k) >> 8; alpha 0.
inline uint32_t pixscale(uint32_t p, uint32_t k)
{
    return ((p & 0x00FF00FFu) * k >> 8 & 0x00FF00FFu) | ((p & 0x0000FF00u) * k >> 8 & 0x0000FF00u);
}
// Each channel (s * w + d * (255 - w)) >> 8, for w up to 255; alpha 0.
inline uint32_t pixmix(uint32_t s, uint32_t d, uint32_t w)
{
    const uint32_t v = 255 - w;
    return (((s & 0x00FF00FFu) * w + (d & 0x00FF00FFu) * v) >> 8 & 0x00FF00FFu) |
           (((s & 0x0000FF00u) * w + (d & 0x0000FF00u) * v) >> 8 & 0x0000FF00u);
}

// The same four words at once, in the compiler's vector types: a channel
// and its weight in a 16-bit lane, so the multiplies are 16-bit ones.
// 'k' holds each word's weight (up to 255) in both its halves
// (pixweights4).
typedef uint32_t PixWords __attribute__((vector_size(16)));
typedef uint16_t PixLanes __attribute__((vector_size(16)));
inline PixWords pixload4(const void* p) { PixWords v; memcpy(&v, p, 16); return v; }
inline void pixstore4(void* p, PixWords v) { memcpy(p, &v, 16); }
inline PixLanes pixweights4(PixWords w) { return (PixLanes)(w | w << 16); }
inline PixWords pixscale4(PixWords p, PixLanes k)
{
    return (PixWords)(((PixLanes)(p & 0x00FF00FFu) * k) >> 8) |
           ((PixWords)(((PixLanes)(p >> 8 & 0xFFu) * k) >> 8) << 8);
}
inline PixWords pixmix4(PixWords s, PixWords d, PixLanes w)
{
    const PixLanes v = 255 - w;
    const PixWords rb = (PixWords)(((PixLanes)(s & 0x00FF00FFu) * w + (PixLanes)(d & 0x00FF00FFu) * v) >> 8);
    const PixWords g = (PixWords)(((PixLanes)(s >> 8 & 0xFFu) * w + (PixLanes)(d >> 8 & 0xFFu) * v) >> 8);
    return rb | g << 8;
}

// Caller memory holding shapes (outside the memory classes).
void shapeimageadd(const void* base, uint32_t size);
void shapeimageremove(const void* base);
// The loaded image that holds p: its start and size; 0 when none does.
int shapeimagebounds(const void* p, const uint8_t** base, uint32_t* size);
// Bytes of the image from p to its end (0 when p lies in none).
uint32_t shapeimagerest(const void* p);

int32_t shapecount(const void* file);
SHAPEHDR* shapepointer(const void* file, int32_t n);
void shapename(const void* file, int32_t n, char* name);
// The last entry of that name (no signature check); locateshape reports a
// missing one while abortonerror is on.
SHAPEHDR* locateshape(const void* file, const char* name);
SHAPEHDR* findshape(const void* file, const char* name);

int shapebpp(const SHAPEHDR* shape);
// The standard shape type of a depth (1, 4, 8, 15, 16, 24, 32); 0 for any
// other depth.  Windows, display modes and the 3D driver's pages use it.
uint8_t shapetypeofdepth(int depth);
// Depth of a type code (0: not a picture).
int shapetypebpp(int type);
int32_t shaperowbytes(const SHAPEHDR* shape);
// Bytes of a whole shape block: header and rows (0 for a non-picture).
int64_t shapebytes(const SHAPEHDR* shape);
// The first palette block on the shape's link chain, or null.
SHAPEHDR* getshapeclut(const SHAPEHDR* shape);
// Bytes of one palette entry of a palette type (0: not a palette).
int clutentrybytes(int type);
// A window drawing into the shape's own pixels.
WIND* shapewindow(SHAPEHDR* shape, uint32_t memclass);

// The stored drawing position.
void shapesetposition(SHAPEHDR* shape, int32_t x, int32_t y);
void shapegetposition(const SHAPEHDR* shape, int32_t* x, int32_t* y);
// The signed 24-bit link.
int32_t shapelink(const SHAPEHDR* shape);
