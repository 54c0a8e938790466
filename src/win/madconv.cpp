// Colour conversion of decoded movie frames.  A pixel is three table
// look-ups: TY + TCb + TCr packs the red, green and blue indices in 9-bit
// fields (with room for carries), and the component tables hold each
// component at its place in the pixel, 16-bit entries rounded in the low
// half and truncated in the high half, a free dither between neighbours.
#include "win/madconv.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "win/window.h"

namespace {

// The component sums reach at most 306, 262 and 354; every 9-bit index
// has an entry all the same.
struct Tables {
    int depth = 0;
    uint32_t ty[128], tcb[128], tcr[128];
    uint32_t red[512], green[512], blue[512];
};
Tables screen;   // truncated (MAD_yuvtables)
Tables overlay;  // rounded (MAD_overlayconvert)

int tabledepth(int depth) { return depth == 15 || depth == 16 ? depth : 32; }

uint32_t field(double f, bool round)
{
    int32_t v = round ? (int32_t)std::lround(f) : (int32_t)f;
    return (uint32_t)v & 0x1FF;
}

// Component c (0..255) at its place: shift for 32 bits, else the 16-bit
// place with 'bits' bits (rounded low, truncated high).
uint32_t entry(int c, int depth, int bits, int place, int shift32)
{
    if (depth == 32)
        return (uint32_t)c << shift32;
    int drop = 8 - bits, top = (1 << bits) - 1;
    uint32_t rounded = (uint32_t)std::min((c + (1 << (drop - 1))) >> drop, top) << place;
    uint32_t truncated = (uint32_t)(c >> drop) << place;
    return rounded | truncated << 16;
}

void build(Tables& t, int depth, bool round)
{
    depth = tabledepth(depth);
    for (int i = 0; i < 128; ++i) {
        double f = (i - 64) + 0.5;
        t.ty[i] = 0x2C821871u + (uint32_t)i * 0x00800801u;
        t.tcb[i] = (field(-0.3441 * f, round) << 11) + field(1.772 * f, round);
        t.tcr[i] = ((field(1.402 * f, round) << 12) + field(-0.7141 * f, round)) << 11;
    }
    int gbits = depth == 15 ? 5 : 6, rplace = depth == 15 ? 10 : 11;
    for (int k = 0; k < 512; ++k) {
        t.red[k] = entry(std::clamp(2 * k - 177, 0, 255), depth, 5, rplace, 16);
        t.green[k] = entry(std::clamp(2 * k - 133, 0, 255), depth, gbits, 5, 8);
        t.blue[k] = entry(std::clamp(2 * k - 225, 0, 255), depth, 5, 0, 0);
    }
    t.depth = depth;
}

inline uint32_t pixelsum(const Tables& t, uint32_t y, uint32_t chroma)
{
    uint32_t s = t.ty[y & 0x7F] + chroma;
    return t.red[s >> 23] + t.green[(s >> 11) & 0x1FF] + t.blue[s & 0x1FF];
}

// Left and right pixel of a pair.
inline void pairpixels(const Tables& t, uint32_t p, uint32_t& left, uint32_t& right)
{
    uint32_t chroma = t.tcb[(p >> 8) & 0x7F] + t.tcr[p & 0x7F];
    left = pixelsum(t, p >> 24, chroma);
    right = pixelsum(t, p >> 16, chroma);
}

inline void store(uint8_t* d, uint32_t v) { memcpy(d, &v, 4); }

// 15/16 bits: one word a pair, the left pixel rounded, the right truncated.
void rowsingle(const Tables& t, const uint32_t* src, int32_t n, uint8_t* dst)
{
    for (int32_t i = 0; i < n; ++i) {
        uint32_t l, r;
        pairpixels(t, src[i], l, r);
        store(dst + 4 * i, (l & 0xFFFF) | (r & 0xFFFF0000));
    }
}

// Two words a pair: each pixel twice at 15/16 bits, once at 32.
void rowdouble(const Tables& t, const uint32_t* src, int32_t n, uint8_t* dst)
{
    for (int32_t i = 0; i < n; ++i) {
        uint32_t l, r;
        pairpixels(t, src[i], l, r);
        store(dst + 8 * i, l);
        store(dst + 8 * i + 4, r);
    }
}

void rowaverage(const uint32_t* a, const uint32_t* b, int32_t n, uint32_t* out)
{
    for (int32_t i = 0; i < n; ++i)
        out[i] = (((a[i] & 0x7F7F7F7F) + (b[i] & 0x7F7F7F7F)) >> 1) & 0x7F7F7F7F;
}

inline uint32_t sample(uint32_t p, int at) { return (p >> (8 * at)) & 0x7F; }
inline uint32_t makepair(uint32_t cr, uint32_t cb, uint32_t yr, uint32_t yl)
{
    return cr | cb << 8 | yr << 16 | yl << 24;
}

// n source pairs -> 2n - 2 pairs with a pixel between every two.
int32_t rowstretch(const uint32_t* src, int32_t n, uint32_t* out)
{
    for (int32_t i = 0; i + 1 < n; ++i) {
        uint32_t p = src[i], q = src[i + 1];
        uint32_t yl = sample(p, 3), yr = sample(p, 2), yn = sample(q, 3);
        uint32_t cr = sample(p, 0), cb = sample(p, 1);
        out[2 * i] = makepair(cr, cb, (yl + yr) / 2, yl);
        out[2 * i + 1] = makepair((cr + sample(q, 0)) / 2, (cb + sample(q, 1)) / 2, (yr + yn) / 2, yr);
    }
    return n > 0 ? 2 * n - 2 : 0;
}

int32_t ceildiv(int64_t a, int32_t b) { return (int32_t)((a + b - 1) / b); }

struct Area {
    int32_t x, y;            // first destination pixel and row
    int32_t pairs, rows;     // source pairs a row, source rows
    int32_t endy;
    const uint32_t* first;   // first source pair
    int64_t pixels;
};

// The part of the frame inside the window, or false when none is.
bool clip(const WIND* w, int32_t x, int32_t y, const uint32_t* frame, int32_t width, int32_t height, int s,
          Area& a)
{
    if (!frame || width < 2 || height < 1 || !w->base || !w->rowtable || !w->coltable || w->width < 1 ||
        w->height < 1)
        return false;
    int32_t left = std::max(w->minx, 0), top = std::max(w->miny, 0);
    int32_t right = std::min(w->maxx, w->width), bottom = std::min(w->maxy, w->height);
    // Pairs land on whole words: x is odd exactly when pixel 0 is not.
    const uint8_t* origin = w->base + w->rowtable[0] + w->coltable[0];
    int64_t fx = (x & ~1) | (int32_t)((uintptr_t)origin >> 1 & 1), fy = y;
    int64_t endx = std::min<int64_t>(fx + int64_t(s) * width, right);
    int64_t endy = std::min<int64_t>(fy + int64_t(s) * height, bottom);
    int32_t skippairs = 0, skiprows = 0;
    if (fx < left) {
        skippairs = ceildiv(left - fx, 2 * s);
        fx += int64_t(skippairs) * 2 * s;
    }
    if (fy < top) {
        skiprows = ceildiv(top - fy, s);
        fy += int64_t(skiprows) * s;
    }
    if (fx >= endx || fy >= endy)
        return false;
    a.x = (int32_t)fx;
    a.y = (int32_t)fy;
    a.endy = (int32_t)endy;
    a.pairs = (int32_t)((endx - fx) / (2 * s));
    a.rows = ceildiv(endy - fy, s);
    a.first = frame + int64_t(skiprows) * (width / 2) + skippairs;
    a.pixels = (endx - fx) * (endy - fy);
    return a.pairs > 0;
}

uint8_t* pixelat(const WIND* w, int32_t x, int32_t y) { return w->base + w->rowtable[y] + w->coltable[x]; }

int convert(const Tables& t, const WIND* w, int32_t x, int32_t y, const uint32_t* frame, int32_t width,
            int32_t height, int mode, bool alwaysstretchpass)
{
    int s = mode ? 2 : 1;
    Area a;
    if (!clip(w, x, y, frame, width, height, s, a))
        return 0;
    int32_t stride = width / 2;
    auto source = [&](int32_t k) { return a.first + int64_t(k) * stride; };
    if (mode == MADSCALE_NORMAL) {
        for (int32_t k = 0; k < a.rows; ++k)
            (t.depth == 32 ? rowdouble : rowsingle)(t, source(k), a.pairs, pixelat(w, a.x, a.y + k));
        return 0;
    }
    std::vector<uint32_t> mix(a.pairs), wide(2 * size_t(a.pairs));
    for (int32_t k = 0; k < a.rows; ++k) {
        uint8_t* d = pixelat(w, a.x, a.y + 2 * k);
        if (mode == MADSCALE_STRETCH)
            rowsingle(t, wide.data(), rowstretch(source(k), a.pairs, wide.data()), d);
        else
            rowdouble(t, source(k), a.pairs, d);
    }
    if (mode == MADSCALE_DOUBLE)
        return 0;
    bool between = a.pixels <= 153600 || (mode == MADSCALE_STRETCH && alwaysstretchpass) || surfacebreather();
    if (!between)
        return 0;
    for (int32_t k = 0; k + 1 < a.rows; ++k) {
        uint8_t* d = pixelat(w, a.x, a.y + 2 * k + 1);
        rowaverage(source(k), source(k + 1), a.pairs, mix.data());
        if (mode == MADSCALE_STRETCH)
            rowsingle(t, wide.data(), rowstretch(mix.data(), a.pairs, wide.data()), d);
        else
            rowdouble(t, mix.data(), a.pairs, d);
    }
    return 0;
}

} // namespace

void MAD_yuvtables(int depth) { build(screen, depth, false); }

int MAD_converttoscreen(const WIND* window, int32_t x, int32_t y, const uint32_t* frame, int32_t width,
                        int32_t height, int scalemode)
{
    if (scalemode < 0 || scalemode > 3)
        return -1;
    const WIND* w = window ? window : &CURWIND;
    if (w->bpp != 15 && w->bpp != 16 && !(w->bpp == 32 && scalemode == 0))
        return -2;
    if (screen.depth != w->bpp)
        MAD_yuvtables(w->bpp);
    return convert(screen, w, x, y, frame, width, height, scalemode, true);
}

int MAD_overlayconvert(int32_t x, int32_t y, const uint32_t* frame, int32_t width, int32_t height, int scalemode)
{
    if (scalemode < 0 || scalemode > 3)
        return -1;
    if (CURWIND.bpp != 15 && CURWIND.bpp != 16)
        return -2;
    if (overlay.depth != CURWIND.bpp)
        build(overlay, CURWIND.bpp, true);
    return convert(overlay, &CURWIND, x, y, frame, width, height, scalemode, false);
}

void MAD_rowtoyuy2(const uint32_t* pairs, uint8_t* destination, int32_t count)
{
    auto level = [](uint32_t s) { return (uint8_t)(16 + (7 * s + 3) / 4); };
    for (int32_t i = 0; i < count; ++i) {
        uint32_t p = pairs[i];
        destination[4 * i] = level(sample(p, 3));
        destination[4 * i + 1] = level(sample(p, 1));
        destination[4 * i + 2] = level(sample(p, 2));
        destination[4 * i + 3] = level(sample(p, 0));
    }
}

uint32_t MAD_pixel(int y, int cb, int cr)
{
    if (!screen.depth)
        MAD_yuvtables(32);
    return pixelsum(screen, (uint32_t)y, screen.tcb[cb & 0x7F] + screen.tcr[cr & 0x7F]);
}

void MAD_tablereach(int useoverlay, int reach[3])
{
    Tables t;
    build(t, 32, useoverlay != 0);
    reach[0] = reach[1] = reach[2] = 0;
    for (int y = 0; y < 128; ++y)
        for (int cb = 0; cb < 128; ++cb)
            for (int cr = 0; cr < 128; ++cr) {
                uint32_t s = t.ty[y] + t.tcb[cb] + t.tcr[cr];
                reach[0] = std::max(reach[0], (int)(s >> 23));
                reach[1] = std::max(reach[1], (int)((s >> 11) & 0x1FF));
                reach[2] = std::max(reach[2], (int)(s & 0x1FF));
            }
}
