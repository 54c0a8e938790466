// Font objects of the 3D driver layer: a font file laid out as textured
// quads (four vertices a glyph), scaled, slanted and coloured, and handed
// to a font renderer that owns the glyph image and draws the quads.
#pragma once
#include <cmath>
#include <cstdint>

#include "font/font.h"

// One quad corner.  w is always FONT_W; u and v are texels of the glyph image.
struct FONTVERTEX {
    float x, y, z, w;
    uint32_t colour;  // ARGB
    uint32_t zero;
    int32_t u, v;
};
static_assert(sizeof(FONTVERTEX) == 32);
constexpr float FONT_W = 0.99999f;  // bits 0x3F7FFF58

// A kerning pair as callers keep them (8 bytes, packed).
struct __attribute__((packed)) FONTKERN {
    uint16_t left, right;
    int8_t adjust;       // pixels
    uint8_t unused[3];
};
static_assert(sizeof(FONTKERN) == 8);

// The glyph image a renderer is handed is always 4-bit levels, the first
// pixel of a pair in the high nibble, rows of (width + 1) / 2 bytes.
struct FONTRENDERER {
    void* (*createimage)(int32_t width, int32_t height);  // null on failure
    int32_t (*upload)(void* image, const uint8_t* pixels, const uint32_t ramp[16]);
    void (*freeimage)(void* image);
    void (*selectimage)(void* image);
    int32_t (*drawquads)(int32_t quads, const FONTVERTEX* vertices, const uint32_t* indices);
    void* (*allocate)(int32_t bytes);
    void (*free)(void* p);
};

// Option bits (attributes 5, 6, 7).
constexpr uint32_t FONT_MISSINGBOX = 1, FONT_CLIP = 2, FONT_KERN = 4;

struct FONTOBJ {
    int32_t penx, peny;
    int32_t bpp;               // of the file's glyph image: 1 or 4
    int32_t ascent, descent;   // from glyph 'A' when the font has one
    int32_t linespacing;       // unscaled pixels (attribute 4)
    int32_t fileheight;        // the file's ascent + descent
    int32_t count;             // glyphs
    int32_t rowbytes;          // of the file's glyph image
    int32_t version;           // 100
    const FONTHDR* file;
    const GLYPH* table;
    const SHAPEHDR* image;
    CODEREADER reader;
    int32_t kerncount;
    const FONTKERN* kerning;   // the caller's table
    int32_t tabcount;
    const int32_t* tabs;       // the caller's table, ascending x
    void* imagehandle;         // the renderer's; null when none
    uint32_t corner[4];        // top-left, top-right, bottom-right, bottom-left
    uint32_t colour[4];        // ramp colours C1..C4
    uint32_t ramp[16];
    int32_t outofdate;
    float slant, scalex, scaley;
    uint32_t options;
    float clipminx, clipmaxx, clipminy, clipmaxy;
    // The glyph image's size and first row (checked against the file).
    int32_t imagewidth, imageheight;
    const uint8_t* pixels;
    const FONTRENDERER* renderer;  // that made it; frees it and its image
};

struct FONTMESH {
    FONTOBJ* font;
    int32_t count;             // vertices
    FONTVERTEX* vertices;
    float x, y, z;             // where it was built or last moved to
    const FONTRENDERER* renderer;
};

// The renderer in use (the library's software renderer at start).
extern const FONTRENDERER* fontrenderer;
// The default font object made by FONT_initdefault (null before).
extern FONTOBJ* defaultfont;

FONTOBJ* FONTcreate(const void* file);
void FONTfree(FONTOBJ* font);
int32_t FONT_makeimage(FONTOBJ* font);
void FONT_freeimage(FONTOBJ* font);
void FONTset(FONTOBJ* font, int32_t attribute, int32_t value);
int32_t FONTget(const FONTOBJ* font, int32_t attribute);
void FONTsettabs(FONTOBJ* font, int32_t count, const int32_t* table);
void FONTgettabs(const FONTOBJ* font, int32_t* count, const int32_t** table);
void FONTsetkerning(FONTOBJ* font, const FONTKERN* table, int32_t count);
// The clip rectangle of option bit 1 (all zero at creation).
void FONT_setclip(FONTOBJ* font, float minx, float maxx, float miny, float maxy);
const GLYPH* FONTdraw(const FONTOBJ* font, uint32_t code);

int32_t FONTdrawtext(FONTOBJ* font, float x, float y, float z, const char* s);
int32_t FONT_drawtextf(FONTOBJ* font, float x, float y, float z, const char* format, ...)
    __attribute__((format(printf, 5, 6)));
FONTMESH* FONTallocmesh(FONTOBJ* font, float x, float y, float z, const char* s);
void FONT_movemesh(FONTMESH* mesh, float x, float y, float z);
int32_t FONT_drawmesh(FONTMESH* mesh);
void FONT_freemesh(FONTMESH* mesh);
void FONT_beginblock();
void FONT_endblock();
void FONTtextextent(FONTOBJ* font, const char* s, float* x, float* y, float* width, float* height);

// Lays the string out at (x, y, z) into 'out' (room for 4 vertices per
// byte of the string); returns the vertex count.
int32_t FONT_buildquads(const FONTOBJ* font, float x, float y, float z, const char* s, FONTVERTEX* out);
// The 16-level ramp from C1..C4 and the font file's flags.
void FONTcolourramp(const uint32_t colour[4], uint32_t flags, uint32_t ramp[16]);

// Once a run: the shared index list and the default font object, freed
// again at exit by FONT_restoredefault.
void FONT_initdefault();
void FONT_restoredefault();
// The shared index list 0, 1, 2, ... (grows, never shrinks).
extern uint32_t* fontindices;
extern int32_t fontindexcount;

// A float as a whole number, clamped into range (NaN gives 0).
inline int32_t fontround(float f)
{
    if (!(f == f))
        return 0;
    if (f >= 2147483520.0f)
        return INT32_MAX;
    if (f <= -2147483648.0f)
        return INT32_MIN;
    return (int32_t)roundf(f);
}
