/*
 * Writes plain and alpha-blended pixels into the current window, from single pixels up to 4-bit
 * glyph rectangles. Blended colours must already be multiplied by their alpha (alphascaleramp does
 * that), so the blends scale the destination and add the source as it is. glyphblit4 works in
 * whole rows when the rectangle passes fastclip and the depth is 8, 15 or 16; otherwise its pixels
 * go through blendpixel, which clips them singly. The row path at depth 8 needs a table made
 * beforehand by buildblendtable.
 */
#include "font/blend.h"

#include <algorithm>

#include "cmn/fixmath.h"
#include "cmn/shape.h"
#include "win/abort.h"
#include "win/readpix.h"
#include "win/window.h"

int glyphperpixel = 0;

namespace {

bool inclip(int32_t x, int32_t y)
{
    return x >= CURWIND.minx && x < CURWIND.maxx && y >= CURWIND.miny && y < CURWIND.maxy;
}

uint32_t channel(uint32_t c, int shift) { return c >> shift & 0xFF; }

// Destination channels (8 bits each) in 16-bit lanes: red, green, blue.
// One multiply scales all three; each lane stays below 65536.
uint32_t blendlanes(uint64_t lanes, uint32_t argb, uint32_t* r, uint32_t* g, uint32_t* b)
{
    uint32_t a = argb >> 24;
    // The largest lane is 255 * 255 = 65025, so no carry reaches the next one. Shifting by 8
    // divides by 256, not 255: under alpha 0 a channel of 248 would drop to 247, but blend16
    // returns before that case.
    uint64_t m = (lanes * (255 - a)) >> 8 & 0x000000FF00FF00FFull;
    *r = std::min(255u, (uint32_t)(m & 0xFF) + channel(argb, 16));
    *g = std::min(255u, (uint32_t)(m >> 16 & 0xFF) + channel(argb, 8));
    *b = std::min(255u, (uint32_t)(m >> 32 & 0xFF) + channel(argb, 0));
    return a;
}

} // namespace

uint32_t getargb(uint32_t v)
{
    switch (CURWIND.bpp) {
    case 15:
        if (v > 0xFFFF) {
            ABORTPOS();
            fatalabort("getargb - INVALID 15 BIT COLOUR.\nCURRENT WINDOW BPP %d. REQUESTED ARGB FOR COLOUR %d ($%x).\n",
                       CURWIND.bpp, (int)v, v);
            return 0;
        }
        // Bit 15 alone decides between alpha 255 and 0, and the low three bits of a channel stay
        // zero: 0x7FFF gives 0x00F8F8F8.
        return (v & 0x8000 ? 0xFF000000u : 0) | (v >> 10 & 31) << 19 | (v >> 5 & 31) << 11 | (v & 31) << 3;
    case 16:
        if (v > 0xFFFF) {
            ABORTPOS();
            fatalabort("getargb - INVALID 16 BIT COLOUR.\nCURRENT WINDOW BPP %d. REQUESTED ARGB FOR COLOUR %d ($%x).\n",
                       CURWIND.bpp, (int)v, v);
            return 0;
        }
        // With no alpha bit in the format, 0 counts as transparent and other values as opaque:
        // 0xFFFF gives 0xFFF8FCF8.
        return (v ? 0xFF000000u : 0) | (v >> 11 & 31) << 19 | (v >> 5 & 63) << 10 | (v & 31) << 3;
    case 24:
    case 32: return v;
    default:
        if (v > 255) {
            ABORTPOS();
            fatalabort("getargb - INVALID COLOUR INDEX.\nCURRENT WINDOW BPP %d. REQUESTED ARGB FOR COLOUR INDEX %d "
                       "($%x).\n",
                       CURWIND.bpp, (int)v, v);
            return 0;
        }
        return winlibrarypalette()[v];
    }
}

void writepixel(int32_t x, int32_t y, uint32_t value)
{
    if (!inclip(x, y))
        return;
    uint8_t* p = pixeladdress(x, y);
    switch (CURWIND.bpp) {
    // An even x sits in the low nibble, the reverse of the glyph images that level() reads.
    case 4: *p = x & 1 ? (uint8_t)((*p & 0x0F) | (value & 15) << 4) : (uint8_t)((*p & 0xF0) | (value & 15)); break;
    case 8: *p = (uint8_t)value; break;
    case 15:
    case 16: pixst16(p, value); break;
    case 24: p[0] = (uint8_t)value; p[1] = (uint8_t)(value >> 8); p[2] = (uint8_t)(value >> 16); break;
    case 32: pixst32(p, value); break;
    default:
        ABORTPOS();
        fatalabort("writepixel - INVALID CURRENTWINDOW. BPP %d\n", CURWIND.bpp);
    }
}

namespace {

// A 16-bit format: red above green, 5 or 6 green bits, blue in bits 0-4.
template <int GBITS>
uint8_t* blend16(uint8_t* p, uint32_t argb)
{
    constexpr int RSHIFT = 5 + GBITS;
    constexpr uint32_t GMASK = (1u << GBITS) - 1;
    // Alpha below 16 leaves the pixel alone, but the address still advances so that a row of
    // blends stays in step.
    if (argb < 0x10000000u)
        return p + 2;
    uint32_t r, g, b;
    if (argb >= 0xFC000000u) {
        r = channel(argb, 16), g = channel(argb, 8), b = channel(argb, 0);
    } else {
        uint32_t d = pixld16(p);
        uint64_t lanes = (uint64_t)((d >> RSHIFT & 31) << 3) | (uint64_t)((d >> 5 & GMASK) << (8 - GBITS)) << 16 |
                         (uint64_t)((d & 31) << 3) << 32;
        // Half-alpha red 0x80800000 over white 0xFFFF at depth 16: red keeps 248 * 127 >> 8 = 123
        // and gains 128, making 251; green keeps 125 and blue 123. The stored pixel is 0xFBEF.
        blendlanes(lanes, argb, &r, &g, &b);
    }
    pixst16(p, (r >> 3) << RSHIFT | (g >> (8 - GBITS)) << 5 | (b >> 3));
    return p + 2;
}

} // namespace

uint8_t* blend565(uint8_t* p, uint32_t argb)
{
    return blend16<6>(p, argb);
}

uint8_t* blend555(uint8_t* p, uint32_t argb)
{
    return blend16<5>(p, argb);
}

void blendpixel(int32_t x, int32_t y, uint32_t argb)
{
    if (!inclip(x, y))
        return;
    // The shortcut drops alpha below 16, which the code below does not, so glyphperpixel can
    // change a 16-bit result.
    if (CURWIND.bpp == 16 && !glyphperpixel) {
        blend565(pixeladdress(x, y), argb);
        return;
    }
    uint32_t a = argb >> 24;
    if (a == 255) {
        writepixel(x, y, rgbcolour(argb));
        return;
    }
    if (a == 0)
        return;
    uint32_t d = getargb(readpixel(x, y));
    const Fixed f = (Fixed)(0x10000 - a * 256);
    // Coverage adds up: alpha 128 over a transparent destination gives 255 - 255 * 127 / 255 =
    // 128, over an opaque one 255.
    uint32_t out = (255 - (255 - (d >> 24)) * (255 - a) / 255) << 24;
    for (int shift : {16, 8, 0}) {
        uint32_t c = std::min<uint32_t>(255, (uint32_t)fixmul((Fixed)channel(d, shift), f) + channel(argb, shift));
        out |= c << shift;
    }
    writepixel(x, y, rgbcolour(out));
}

void blendtable8(const uint8_t table[16][256], const uint8_t* src, uint8_t* dst, int32_t pairs, int32_t rows,
                 int32_t srcskip, int32_t dstskip)
{
    // The skips apply after a row has advanced both pointers: pitch less pairs for the source,
    // pitch less pairs * 2 for the destination.
    for (int32_t r = 0; r < rows; ++r, src += srcskip, dst += dstskip)
        for (int32_t i = 0; i < pairs; ++i, ++src, dst += 2) {
            dst[0] = table[*src >> 4][dst[0]];
            dst[1] = table[*src & 15][dst[1]];
        }
}

// The library palette is read at build time, so the table has to be built again when that palette
// changes. At alpha 128 a destination channel of 200 and a scaled source channel of 100 give 200 *
// 127 / 255 + 100 = 199.
void buildblendtable(const uint32_t palette[16], uint8_t table[16][256])
{
    const uint32_t* pal = winlibrarypalette();
    for (int l = 0; l < 16; ++l) {
        uint32_t a = palette[l] >> 24;
        for (uint32_t d = 0; d < 256; ++d) {
            if (a == 0) {
                table[l][d] = (uint8_t)d;
                continue;
            }
            uint32_t c = a << 24;
            for (int shift : {16, 8, 0})
                c |= std::min(255u, channel(pal[d], shift) * (255 - a) / 255 + channel(palette[l], shift)) << shift;
            table[l][d] = (uint8_t)rgbcolour(c);
        }
    }
}

// Adding 128 rounds the division: channel 255 at alpha 128 gives 32768 / 255 = 128. An entry is
// read whole before it is written, so in and out may be the same array.
void alphascaleramp(const uint32_t in[16], uint32_t out[16])
{
    for (int i = 0; i < 16; ++i) {
        uint32_t a = in[i] >> 24, c = in[i] & 0xFF000000u;
        for (int shift : {16, 8, 0})
            c |= (channel(in[i], shift) * a + 128) / 255 << shift;
        out[i] = c;
    }
}

namespace {

// Level of pixel 'col' of a glyph row (first pixel in the high nibble).
uint32_t level(const uint8_t* row, int32_t col)
{
    return col & 1 ? row[col / 2] & 15 : row[col / 2] >> 4;
}

bool fastclip(int32_t x, int32_t y, int32_t w, int32_t h)
{
    auto in = [](int32_t v, int32_t lo, int32_t hi) { return lo <= v && v < hi; };
    // x + w itself has to be inside, because an odd width is rounded up to a pair and writes that
    // column: width 7 at x 0 writes columns 0 to 7. A glyph ending exactly at maxx therefore takes
    // the slow path.
    return !glyphperpixel && in(x, CURWIND.minx, CURWIND.maxx) && in(x + w, CURWIND.minx, CURWIND.maxx) &&
           in(y, CURWIND.miny, CURWIND.maxy) && in(y + h, CURWIND.miny, CURWIND.maxy);
}

} // namespace

void glyphblit4(int32_t x, int32_t y, const uint8_t* image, int32_t u, int32_t v, int32_t width, int32_t height,
                int32_t rowbytes, const DRAWBUF* buf)
{
    // An odd u starts at the even pixel before it, since u / 2 names a whole byte.
    const uint8_t* src = image + (int64_t)v * rowbytes + u / 2;
    const int32_t pairs = (width + 1) / 2;
    if (fastclip(x, y, width, height)) {
        int bpp = CURWIND.bpp;
        for (int32_t r = 0; r < height && (bpp == 15 || bpp == 16 || bpp == 8); ++r) {
            const uint8_t* s = src + (int64_t)r * rowbytes;
            uint8_t* d = pixeladdress(x, y + r);
            if (bpp == 8) {
                blendtable8(buf->table, s, d, pairs, 1, 0, 0);
                continue;
            }
            auto blend = bpp == 16 ? blend565 : blend555;
            for (int32_t i = 0; i < pairs; ++i) {
                d = blend(d, buf->palette[s[i] >> 4]);
                d = blend(d, buf->palette[s[i] & 15]);
            }
        }
        if (bpp == 15 || bpp == 16 || bpp == 8)
            return;
    }
    // Other depths and rectangles at the clip edge end up here, with the width rounded up to pairs
    // as above.
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < pairs * 2; ++c)
            if (uint32_t l = level(src + (int64_t)r * rowbytes, c))
                blendpixel(x + c, y + r, buf->palette[l]);
}

// Stores ready pixel values without blending. Level 0 is transparent, so values[0] is not used,
// and the width is exact, not rounded up to pairs.
void glyphplain4(int32_t x, int32_t y, const uint8_t* image, int32_t u, int32_t v, int32_t width, int32_t height,
                 int32_t rowbytes, const uint32_t values[16])
{
    const uint8_t* src = image + (int64_t)v * rowbytes + u / 2;
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c)
            if (uint32_t l = level(src + (int64_t)r * rowbytes, c))
                writepixel(x + c, y + r, values[l]);
}
