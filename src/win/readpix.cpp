/*
 * Reads single pixels of the current window: readpixel clips, pixeladdress adds the window's row
 * and column byte offsets to its base, and the depth decides how many bytes are read.
 */
#include "win/readpix.h"

#include "cmn/memcopy.h"
#include "win/abort.h"
#include "win/window.h"

uint8_t* pixeladdress(int32_t x, int32_t y)
{
    return CURWIND.base + CURWIND.rowtable[y] + CURWIND.coltable[x];
}

uint32_t readpixel(int32_t x, int32_t y)
{
    if (x < CURWIND.minx || x >= CURWIND.maxx || y < CURWIND.miny || y >= CURWIND.maxy)
        return 0;
    const uint8_t* p = pixeladdress(x, y);
    switch (CURWIND.bpp) {
    // Two pixels share a byte, the even x in the low half: 0xA5 gives 5, then 10.
    case 4: return x & 1 ? *p >> 4 : *p & 15;
    case 8: return *p;
    case 15:
    case 16: return getle(p, 2);
    case 24: return getle(p, 3);
    case 32: return getle(p, 4);
    default:
        ABORTPOS();
        fatalabort("readpixel - INVALID CURRENTWINDOW. BPP %d\n", CURWIND.bpp);
        return 0;
    }
}

uint32_t getpixel(int32_t x, int32_t y)
{
    return readpixel(x, y);
}
