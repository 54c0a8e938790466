// Screenshots.
#include "win/snap.h"

#include "cmn/memstd.h"
#include "cmn/syncfile.h"
#include "win/prompt.h"
#include "win/readpix.h"
#include "win/window.h"

#include <cstring>

namespace {

// The palette block is 256 entries of 3 bytes, 768 in all.
enum { HEADER = 18, PALETTE = 768 };

struct Layout {
    int32_t width, height, depth;   // depth in bits, a multiple of 8
    bool mapped;                    // 8 bits: colour-mapped with the palette
};

// The maxima are exclusive, and an empty or inverted rectangle gives 0 rather than a negative
// size. Depth rounds up to whole bytes: 15 bits become 16.
Layout layout()
{
    const WIND& w = CURWIND;
    int32_t width = w.maxx > w.minx ? w.maxx - w.minx : 0;
    int32_t height = w.maxy > w.miny ? w.maxy - w.miny : 0;
    int32_t depth = (w.bpp + 7) / 8 * 8;
    return {width, height, depth, depth == 8};
}

void put16(uint8_t* p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

} // namespace

// 640 by 480 at 8 bits is 307200 + 18 + 768 = 307986 bytes. tgafill works from the same layout, so
// the window must not change between the two calls.
uint32_t tgasize()
{
    Layout l = layout();
    return (uint32_t)l.width * (uint32_t)l.height * (uint32_t)l.depth / 8 + HEADER + (l.mapped ? PALETTE : 0);
}

void tgafill(uint8_t* buffer)
{
    const WIND w = CURWIND;
    Layout l = layout();
    uint8_t* p = buffer;
    memset(p, 0, HEADER);
    p[1] = l.mapped ? 1 : 0;
    p[2] = l.mapped ? 1 : 2;
    put16(p + 5, l.mapped ? 256 : 0);
    p[7] = l.mapped ? 24 : 0;
    put16(p + 8, (uint32_t)w.minx);
    // The y origin counts from the bottom of the window, hence the rows below the rectangle.
    put16(p + 10, (uint32_t)(w.height - w.maxy));
    put16(p + 12, (uint32_t)l.width);
    put16(p + 14, (uint32_t)l.height);
    p[16] = (uint8_t)l.depth;
    p[17] = 32;   // first row at the top
    p += HEADER;
    if (l.mapped) {
        const uint32_t* pal = winlibrarypalette();
        for (int i = 0; i < 256; ++i) {
            uint32_t c = pal ? pal[i] : 0;
            *p++ = (uint8_t)c;
            *p++ = (uint8_t)(c >> 8);
            *p++ = (uint8_t)(c >> 16);
        }
    }
    int bytes = l.depth / 8;
    for (int32_t y = w.miny; y < w.miny + l.height; ++y) {
        for (int32_t x = w.minx; x < w.minx + l.width; ++x) {
            uint32_t v = readpixel(x, y);
            // Shifting drops green's lowest bit and moves red down beside it, while blue stays:
            // 0xFFFF becomes 0x7FFF.
            if (w.bpp == 16)   // 5-6-5 becomes 5-5-5
                v = ((v >> 1) & 0x7FE0) | (v & 0x1F);
            for (int b = 0; b < bytes; ++b)
                *p++ = (uint8_t)(v >> (8 * b));
        }
    }
}

int writetga(const char* name)
{
    uint32_t size = tgasize();
    void* block = reservememstd((int32_t)size);
    if (!block)
        return 0;
    tgafill(static_cast<uint8_t*>(block));
    // The pixels are already in the block, so the window can be unset while the file is written.
    WINDSAVE save;
    savewindow(&save);
    unsetwindow();
    int r = savefileadr(name, block, (int32_t)size);
    restorewindow(&save);
    purgememstd(block);
    return r;
}

void snapshot()
{
    WINDSAVE save;
    savewindow(&save);
    displaywindow();
    writetga("snap.tga");
    messagebar("saved snap.tga", 4);
    restorewindow(&save);
}
