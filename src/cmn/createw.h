// Window descriptors: what every 2D drawing call draws into.  An ordinary
// window is one memory block holding the descriptor, a 16-byte shape header
// and the pixels, so the window is a shape too.
#pragma once
#include <cstdint>

constexpr uint32_t WIND_ID = 0x57494E44;      // 'WIND'
constexpr uint32_t WIND_REMOVED = 0x57494E6B; // 'WINk'

// Kinds of window.
constexpr uint8_t WIND_MEMORY = 0;            // 1..254: a 3D driver window number
constexpr uint8_t WIND_VIDEO = 255;

// Largest ordinary window.
constexpr int32_t WIND_MAXWIDTH = 16384;
constexpr int32_t WIND_MAXHEIGHT = 8192;

// Pixel (x, y) lies at base + rowtable[y] + coltable[x].
struct WIND {
    uint32_t id;
    int32_t width;
    int32_t height;
    int32_t minx, miny;   // clip rectangle, inclusive
    int32_t maxx, maxy;   // exclusive
    uint8_t bpp;          // 1, 4, 8, 15, 16, 24, 32
    uint8_t type;         // shape type of the pixels
    uint8_t kind;         // WIND_MEMORY, a driver window number, WIND_VIDEO
    uint8_t* base;        // ordinary window: its shape header
    uint32_t rowbytes;
    uint32_t* rowtable;
    uint32_t* coltable;
    void* surface;        // a video window's display surface
};

// The depth of every new window asked for with depth 0 (0: 8 bits).
uint32_t windowdepth();

// Bits a pixel takes in memory (16 for depth 15).
int storagebits(int depth);
// Bytes of a row of 'width' pixels.
uint32_t windowrowbytes(int width, int depth);

// A cleared descriptor: 'WIND', the size as clip rectangle, depth and type.
void setwinddesc(WIND* w, int32_t width, int32_t height, int depth, uint8_t kind, uint8_t* base);

// memclass: a memory class number with the reserve flags of memstd.h.
WIND* createwindow(int32_t width, int32_t height, int32_t depth, uint32_t memclass);
WIND* trycreatewindow(int32_t width, int32_t height, int32_t depth, uint32_t memclass);
WIND* icreatewindow(int32_t width, int32_t height, int32_t depth, uint32_t memclass, int stop);
// Releases the surface, the tables and the block.  Removing the window that
// is current makes the fallback window current first.
void removewindow(WIND* w);

// The 8 x 8 window drawing goes to when a window cannot be selected (made on
// first need); removed again when graphics are restored.
WIND* getfallbackwindow();
// The fallback window when it was made, else null.
WIND* existingfallbackwindow();
void removefallbackwindow();
