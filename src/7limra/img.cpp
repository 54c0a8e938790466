#include "7limra/img.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <vector>

#include "7limra/inithal.h"

IMGFADE IMG_fade;
uint8_t IMG_multable[256][256];

namespace {

struct BlitState {
    int kind = 0;     // IMG_PLAIN, IMG_MMX, IMG_DITHER
    int g = 0;        // green bits
    // Dithering tables: kept bits low, dropped bits at the top.
    uint32_t rb[256];
    uint32_t gr[256];
    uint32_t rbdrop = 0, grdrop = 0;
    uint32_t rbmax = 0, grmax = 0;
};
BlitState S;

void filltable()
{
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c)
            IMG_multable[a][c] = (uint8_t)((a * c) >> 8);
}
// Ready before the first blend: the front end's text and pictures blend
// into images that need no display.
[[maybe_unused]] const bool multableready = (filltable(), true);

inline uint32_t pack(uint32_t r, uint32_t g, uint32_t b)
{
    if (S.g == 6)
        return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
}

inline uint32_t packpixel(uint32_t p)
{
    return pack(p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
}

void plainconvert(const uint8_t* src, uint8_t* dst, int32_t w, int32_t h, int32_t ss, int32_t ds)
{
    for (int32_t y = 0; y < h; ++y, src += ss, dst += ds)
        for (int32_t x = 0; x < w; ++x)
            pixst16(dst + 2 * x, packpixel(pixld32(src + 4 * x)));
}

// Four pixels a step with the multiply-add packing; the tail of a row whose
// width is not a multiple of four is packed one by one.
void mmxconvert(const uint8_t* src, uint8_t* dst, int32_t w, int32_t h, int32_t ss, int32_t ds)
{
    const uint32_t mul = S.g == 6 ? 0x40000008u : 0x20000008u;
    for (int32_t y = 0; y < h; ++y, src += ss, dst += ds) {
        int32_t x = 0;
        for (; x + 4 <= w; x += 4)
            for (int i = 0; i < 4; ++i) {
                uint32_t p = pixld32(src + 4 * (x + i));
                uint32_t rb = p & 0x00F800F8;
                uint32_t sum = (rb & 0xFFFF) * (mul & 0xFFFF) + (rb >> 16) * (mul >> 16);
                uint32_t green = S.g == 6 ? (p & 0xFC00) >> 5 : (p & 0xF800) >> 6;
                pixst16(dst + 2 * (x + i), (sum >> 6) | green);
            }
        for (; x < w; ++x)
            pixst16(dst + 2 * x, packpixel(pixld32(src + 4 * x)));
    }
}

inline uint32_t dither(uint32_t entry, uint32_t drop, uint32_t max, uint32_t& acc)
{
    uint32_t kept = entry & ~drop;
    uint32_t before = acc;
    acc += entry & drop;
    if (acc < before && kept < max)
        ++kept;
    return kept;
}

void ditherconvert(const uint8_t* src, uint8_t* dst, int32_t w, int32_t h, int32_t ss, int32_t ds)
{
    uint32_t ar = 0, ag = 0, ab = 0;
    for (int32_t y = 0; y < h; ++y, src += ss, dst += ds)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t p = pixld32(src + 4 * x);
            uint32_t r = dither(S.rb[p >> 16 & 0xFF], S.rbdrop, S.rbmax, ar);
            uint32_t g = dither(S.gr[p >> 8 & 0xFF], S.grdrop, S.grmax, ag);
            uint32_t b = dither(S.rb[p & 0xFF], S.rbdrop, S.rbmax, ab);
            pixst16(dst + 2 * x, r << (S.g + 5) | g << 5 | b);
        }
}

// Each channel's darkened and packed bits looked up once a frame: a pixel
// is three loads and two ors.
void fadeconvert(const uint8_t* src, uint8_t* dst, int32_t w, int32_t h, int32_t ss, int32_t ds)
{
    const uint8_t* t = IMG_multable[IMG_fade.screen];
    uint16_t red[256], green[256], blue[256];
    for (uint32_t c = 0; c < 256; ++c) {
        red[c] = (uint16_t)pack(t[c], 0, 0);
        green[c] = (uint16_t)pack(0, t[c], 0);
        blue[c] = (uint16_t)pack(0, 0, t[c]);
    }
    for (int32_t y = 0; y < h; ++y, src += ss, dst += ds)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t p = pixld32(src + 4 * x);
            pixst16(dst + 2 * x, red[p >> 16 & 0xFF] | green[p >> 8 & 0xFF] | blue[p & 0xFF]);
        }
}

void preparedither()
{
    const int g = S.g;
    for (uint32_t c = 0; c < 256; ++c) {
        S.rb[c] = c << 29 | c >> 3;
        S.gr[c] = c << (24 + g) | c >> (8 - g);
    }
    S.rbdrop = 0xE0000000u;
    S.grdrop = 0xFF000000u << g;
    S.rbmax = 31;
    S.grmax = 255u >> (8 - g);
}

int greenbitsof(uintptr_t format)
{
    if (format == GLIMRA_FMT_565)
        return 6;
    if (format == GLIMRA_FMT_555 || format == 11)
        return 5;
    return 0;
}

// Window 1 locked, or null.
GLIMRA_LOCK* lockscreen()
{
    GLIMRA_TABLE.window(1);
    return GLIMRA_TABLE.lockwindow();
}

uint8_t* imgrow(WIND* image, int32_t y)
{
    return image->base + image->rowtable[y];
}

const uint8_t* shaperow(const SHAPEHDR* shape, int32_t y)
{
    return reinterpret_cast<const uint8_t*>(shape) + sizeof(SHAPEHDR) + (int64_t)y * shaperowbytes(shape);
}

bool is32(const WIND* image)
{
    return image && image->bpp == 32;
}
// A 32-bit picture: not packed, and not one of the 32-bit palette blocks
// (whose width counts entries, not pixels).
bool is32(const SHAPEHDR* shape)
{
    return shape && shapetypebpp(shape->type) == 32 && !(shape->type & 0x80) && !clutentrybytes(shape->type);
}

// Bytes of a back-buffer row of 'width' pixels for a lock format code.
int64_t lockrowbytes(uintptr_t format, int64_t width)
{
    switch (format) {
    case 1: return width / 2;
    case 2: case 8: return width;
    case 3: case 4: case 7: case 9: case 11: return 2 * width;
    case 5: return 3 * width;
    case 6: return 4 * width;
    default: return 0;
    }
}

enum Mode { PLAIN, FADE, TINT };

struct BlendJob {
    Mode mode = PLAIN;
    uint8_t opacity = 255;
    uint8_t tint[3] = {0, 0, 0};
};

// The colour channels mixed: each (a * s) >> 8 + ((255 - a) * d) >> 8, as
// IMG_multable would give them; the alpha is d's.  Worked in place, two
// channels a multiply, so a pixel needs no loads beyond its own.
inline uint32_t mixchannels(uint32_t s, uint32_t d, uint32_t a)
{
    return (d & 0xFF000000) | (pixscale(s, a) + pixscale(d, 255 - a));
}

// The pixel d becomes under source pixel s; a clear source leaves it as it
// is.  Chosen without branches so that a row's pixels go in step.  For a
// tint, 'tint' is its colour as a pixel word.
template <Mode M>
inline uint32_t blendone(uint32_t d, uint32_t s, uint32_t tint, uint32_t opacity, uint32_t fade)
{
    const uint32_t a = s >> 24;
    uint32_t out;
    if (M == TINT) {
        out = mixchannels(tint, d, (a * fade) >> 8);
    } else {
        out = mixchannels(s, d, M == FADE ? (a * opacity) >> 8 : a);
        if (M == PLAIN)
            out = a == 255 ? s : out;
    }
    return a == 0 ? d : out;
}

// Four pixels as blendone gives each.  Every alpha and weight sits in the
// low half of its word, so a 16-bit product of two is the word itself.
template <Mode M>
inline PixWords blendfour(PixWords d, PixWords s, uint32_t tint, uint32_t opacity, uint32_t fade)
{
    const PixWords a = s >> 24;
    PixWords w = a;
    if (M != PLAIN)
        w = (PixWords)((PixLanes)a * (PixLanes)(PixWords{} + (M == TINT ? fade : opacity))) >> 8;
    const PixLanes k = pixweights4(w);
    PixWords out = (d & 0xFF000000u) | (pixscale4(M == TINT ? PixWords{} + tint : s, k) + pixscale4(d, 255 - k));
    if (M == PLAIN) {
        const PixWords opaque = (PixWords)(a == 255);
        out = (s & opaque) | (out & ~opaque);
    }
    const PixWords clear = (PixWords)(a == 0);
    return (d & clear) | (out & ~clear);
}

// Source index of each visible destination index lo..hi-1 of a span of
// 'dst' pixels over 'src' source pixels: an accumulator taken in 16.16
// with rounding, stepped from the span's start whatever part is visible,
// so a clipped blend draws exactly the pixels of the whole one.
void stepspan(int32_t src, int32_t dst, int32_t lo, int32_t hi, int32_t* out)
{
    const float step = (float)src / (float)dst;
    float acc = 0.0f;
    for (int32_t i = 0; i < hi; ++i, acc += step) {
        if (i < lo)
            continue;
        int32_t col = (int32_t)(std::lround(acc * 65536.0f) >> 16);
        out[i - lo] = std::clamp(col, 0, src - 1);
    }
}

// Whole spans kept for the sizes drawn lately: a picture drawn in many
// clipped pieces (the renderer's rectangles) steps its span once, not once
// a piece from its start.
struct KeptSpan {
    int32_t src = 0, dst = 0;
    std::vector<int32_t> map;
};
constexpr int KEPTSPANS = 8;
constexpr int32_t KEPTSPANMAX = 4096;

void spanmap(int32_t src, int32_t dst, int32_t lo, int32_t hi, int32_t* out)
{
    if (dst > KEPTSPANMAX)
        return stepspan(src, dst, lo, hi, out);
    thread_local KeptSpan kept[KEPTSPANS];
    thread_local int next = 0;
    KeptSpan* k = nullptr;
    for (KeptSpan& c : kept)
        if (c.src == src && c.dst == dst)
            k = &c;
    if (!k) {
        k = &kept[next];
        next = (next + 1) % KEPTSPANS;
        k->src = src, k->dst = dst;
        k->map.resize((size_t)dst);
        stepspan(src, dst, 0, dst, k->map.data());
    }
    std::copy(k->map.begin() + lo, k->map.begin() + hi, out);
}

// The visible part [lo, hi) of a destination span at 'at' of 'len' pixels
// between the clip limits; the indices in the span, mirrored when asked.
bool visible(int32_t at, int32_t len, int32_t cmin, int32_t cmax, int32_t& lo, int32_t& hi)
{
    lo = std::max(at, cmin);
    hi = (int32_t)std::min<int64_t>((int64_t)at + len, cmax);
    return lo < hi;
}

// The destination rows y0..y1-1 of a blend, columns x0 onwards, and where
// each takes its source row and pixels.
struct BlendRows {
    Image32 image;
    int32_t y0, y1, x0, n;
    int32_t y, h;            // the span's top and height
    bool flipy;
    const int32_t* rows;     // source row of each span row from jlo; null: its own
    int32_t jlo;
    const uint8_t* pixels;   // the shape's first row
    int64_t rowbytes;
    const int32_t* cols;     // source index of each column; null: in order from 'skip'
    int32_t skip;
    int32_t sw;              // the shape's width
};

// A row's n pixels from consecutive source pixels, or through the column
// map (source index of each) when one is given.
template <Mode M>
void blendrow(uint8_t* dst, const uint8_t* src, const int32_t* cols, int32_t n, uint32_t tint, uint32_t opacity,
              uint32_t fade)
{
    if (!cols) {
        int32_t k = 0;
        for (; k + 4 <= n; k += 4)
            pixstore4(dst + 4 * k, blendfour<M>(pixload4(dst + 4 * k), pixload4(src + 4 * k), tint, opacity, fade));
        for (; k < n; ++k)
            pixst32(dst + 4 * k, blendone<M>(pixld32(dst + 4 * k), pixld32(src + 4 * k), tint, opacity, fade));
        return;
    }
    for (int32_t k = 0; k < n; ++k)
        pixst32(dst + 4 * k, blendone<M>(pixld32(dst + 4 * k), pixld32(src + 4 * cols[k]), tint, opacity, fade));
}

// Every pixel of a source row of n pixels fully opaque.
bool opaquerow(const uint8_t* src, int32_t n)
{
    uint32_t all = 0xFF000000;
    for (int32_t k = 0; k < n; ++k)
        all &= pixld32(src + 4 * k);
    return (all & 0xFF000000) == 0xFF000000;
}

// A row of an opaque picture drawn plainly through the column map is a
// copy (the stretched panels and bars behind lists are such rows).
void copyrow(uint8_t* dst, const uint8_t* src, const int32_t* cols, int32_t n)
{
    for (int32_t k = 0; k < n; ++k)
        pixst32(dst + 4 * k, pixld32(src + 4 * cols[k]));
}

// Every row in one call: glyphs are a few pixels wide, and a call a row
// cost as much as their pixels.
template <Mode M>
void blendrows(const BlendRows& r, const BlendJob& job)
{
    const uint32_t fade = IMG_fade.blend, opacity = job.opacity;
    const uint32_t tint = (uint32_t)job.tint[0] << 16 | (uint32_t)job.tint[1] << 8 | job.tint[2];
    const uint8_t* checked = nullptr;
    bool opaque = false;
    for (int32_t dy = r.y0; dy < r.y1; ++dy) {
        const int32_t j = r.flipy ? r.y + r.h - 1 - dy : dy - r.y;
        const uint8_t* src = r.pixels + r.rowbytes * (r.rows ? r.rows[j - r.jlo] : j);
        uint8_t* dst = imgrow(r.image, dy) + 4 * r.x0;
        if (M == PLAIN && r.cols) {
            // A stretched row repeats: its source row is checked once.
            if (src != checked)
                checked = src, opaque = opaquerow(src, r.sw);
            if (opaque) {
                copyrow(dst, src, r.cols, r.n);
                continue;
            }
        }
        blendrow<M>(dst, r.cols ? src : src + 4 * r.skip, r.cols, r.n, tint, opacity, fade);
    }
}

int blendjob(Image32 image, const SHAPEHDR* shape, int32_t x, int32_t y, int32_t w, int32_t h, int mirror,
             const BlendJob& job)
{
    if (!is32(image) || !is32(shape) || w <= 0 || h <= 0)
        return 0;
    if ((int64_t)x + w > INT32_MAX || (int64_t)y + h > INT32_MAX)
        return 0;
    if (x > image->maxx || y > image->maxy)
        return 0;
    const int64_t reach = job.mode == TINT ? (int64_t)x + w + 1 : (int64_t)x + w - 1;
    if (reach < image->minx || (int64_t)y + h - 1 < image->miny)
        return 0;
    const int32_t sw = shape->width, sh = shape->height;
    if (sw == 0 || sh == 0)
        return 1;
    int32_t x0, x1, y0, y1;
    if (!visible(x, w, image->minx, image->maxx, x0, x1) || !visible(y, h, image->miny, image->maxy, y0, y1))
        return 1;
    const bool flipx = mirror == 2 || mirror == 6;
    const bool flipy = mirror == 4 || mirror == 6;
    // Span indices of the visible part, after mirroring.
    const int32_t ilo = flipx ? x + w - x1 : x0 - x, ihi = flipx ? x + w - x0 : x1 - x;
    const int32_t jlo = flipy ? y + h - y1 : y0 - y, jhi = flipy ? y + h - y0 : y1 - y;
    // Drawn at its own width and not mirrored, a row's pixels are the
    // source row's in order (the span map would give each its own index):
    // the fades' frames draw every picture this way.
    const bool direct = w == sw && !flipx;
    // At its own height each row's source row is its own index.
    const bool samerows = h == sh;
    std::vector<int32_t> cols(direct ? 0 : x1 - x0), rows(samerows ? 0 : jhi - jlo);
    if (!direct) {
        std::vector<int32_t> span(ihi - ilo);
        spanmap(sw, w, ilo, ihi, span.data());
        // In destination order: mirrored, the last span index comes first.
        for (int32_t dx = x0; dx < x1; ++dx)
            cols[dx - x0] = span[(flipx ? x + w - 1 - dx : dx - x) - ilo];
    }
    if (!samerows)
        spanmap(sh, h, jlo, jhi, rows.data());
    const BlendRows plan{image, y0, y1, x0, x1 - x0, y, h, flipy, samerows ? nullptr : rows.data(), jlo,
                         shaperow(shape, 0), shaperowbytes(shape), direct ? nullptr : cols.data(), x0 - x, sw};
    if (job.mode == FADE)
        blendrows<FADE>(plan, job);
    else if (job.mode == TINT)
        blendrows<TINT>(plan, job);
    else
        blendrows<PLAIN>(plan, job);
    return 1;
}

int effectiveopacity(int opacity)
{
    opacity = std::clamp(opacity, 0, 255);
    return IMG_fade.blend < 255 ? (IMG_fade.blend * opacity) >> 8 : opacity;
}

} // namespace

int IMG_initblit(int usemmx, int dither)
{
    filltable();
    GLIMRA_LOCK* lock = lockscreen();
    if (!lock)
        return 0;
    const int g = greenbitsof(lock->format);
    if (!g) {
        GLIMRA_TABLE.unlockwindow(lock);
        return 0;
    }
    S.g = g;
    if (usemmx) {
        S.kind = IMG_MMX;
    } else if (dither) {
        S.kind = IMG_DITHER;
        preparedither();
    } else {
        S.kind = IMG_PLAIN;
    }
    GLIMRA_TABLE.unlockwindow(lock);
    return 1;
}

int IMG_converterkind()
{
    return S.kind;
}

int IMG_greenbits()
{
    return S.g;
}

Image32 IMG_create(int32_t width, int32_t height)
{
    return createwindow(width, height, 32, 0);
}

void IMG_free(Image32 image)
{
    if (image)
        removewindow(image);
}

int IMG_showfullscreen(Image32 image)
{
    if (!is32(image) || !S.kind)
        return 0;
    GLIMRA_LOCK* lock = lockscreen();
    if (!lock)
        return 0;
    // Only the area both the image and the back buffer hold.
    const int32_t w = (int32_t)std::min<uintptr_t>(image->width, lock->width);
    const int32_t h = (int32_t)std::min<uintptr_t>(image->height, lock->height);
    IMGCONVERTER conv = S.kind == IMG_MMX ? mmxconvert : S.kind == IMG_DITHER ? ditherconvert : plainconvert;
    if (IMG_fade.screen < 255)
        conv = fadeconvert;
    if (lock->pixels && greenbitsof(lock->format) == S.g && w > 0 && h > 0)
        conv(imgrow(image, 0), static_cast<uint8_t*>(lock->pixels), w, h, (int32_t)image->rowbytes,
             (int32_t)lock->pitch);
    GLIMRA_TABLE.unlockwindow(lock);
    return 1;
}

void IMG_convertrect(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height, int32_t srcstride,
                     int32_t dststride)
{
    plainconvert(src, dst, width, height, srcstride, dststride);
}

uint32_t IMG_widen16(uint32_t p, int greenbits)
{
    const int redshift = greenbits == 6 ? 11 : 10;
    const float gmax = greenbits == 6 ? 63.0f : 31.0f;
    const uint32_t gmask = greenbits == 6 ? 63 : 31;
    uint32_t g = (uint32_t)((float)(p >> 5 & gmask) / gmax * 255.0f);
    uint32_t r = (uint32_t)((float)(p >> redshift & 31) * (1.0f / 31.0f) * 255.0f);
    uint32_t b = (uint32_t)((float)(p & 31) * (1.0f / 31.0f) * 255.0f);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

int IMG_grabscreen(WIND* image)
{
    if (!image)
        return 0;
    GLIMRA_LOCK* lock = lockscreen();
    if (!lock)
        return 0;
    int done = 0;
    const int32_t h = (int32_t)std::min<uintptr_t>(image->height, lock->height);
    const int32_t w = (int32_t)std::min<uintptr_t>(image->width, lock->width);
    const auto* src = static_cast<const uint8_t*>(lock->pixels);
    if (src && image->bpp == 16) {
        const int64_t n = std::min<int64_t>(lockrowbytes(lock->format, w), image->rowbytes);
        for (int32_t y = 0; y < h; ++y)
            memcpy(imgrow(image, y), src + (int64_t)y * lock->pitch, (size_t)n);
        done = 1;
    } else if (src && image->bpp == 32 && greenbitsof(lock->format)) {
        const int g = greenbitsof(lock->format);
        for (int32_t y = 0; y < h; ++y) {
            const uint8_t* s = src + (int64_t)y * lock->pitch;
            uint8_t* d = imgrow(image, y);
            for (int32_t x = 0; x < w; ++x) {
                uint32_t v = IMG_widen16((uint32_t)s[2 * x] | (uint32_t)s[2 * x + 1] << 8, g);
                memcpy(d + 4 * x, &v, 4);
            }
        }
        done = 1;
    }
    GLIMRA_TABLE.unlockwindow(lock);
    return done;
}

int IMG_copyscreen(Image32 image, const SHAPEHDR* shape, int32_t x, int32_t y)
{
    if (!is32(image) || !is32(shape) || x > image->maxx || y > image->maxy)
        return 0;
    // The whole shape must land inside the image: rows are copied whole.
    if (x < 0 || y < 0 || (int64_t)x + shape->width > image->width || (int64_t)y + shape->height > image->height)
        return 0;
    const size_t bytes = (size_t)shape->width * 4;
    for (int32_t r = 0; r < shape->height; ++r)
        memcpy(imgrow(image, y + r) + 4 * (size_t)x, shaperow(shape, r), bytes);
    return 1;
}

int IMG_blend(Image32 image, const SHAPEHDR* shape, int32_t x, int32_t y, int mirror)
{
    if (!shape)
        return 0;
    return blendjob(image, shape, x, y, shape->width, shape->height, mirror, BlendJob{});
}

int IMG_blendscaled(Image32 image, const SHAPEHDR* shape, int32_t x, int32_t y, int32_t w, int32_t h, int mirror)
{
    if (!shape)
        return 0;
    return blendjob(image, shape, x, y, w, h, mirror, BlendJob{});
}

int IMG_blendfade(Image32 image, const SHAPEHDR* shape, int32_t x, int32_t y, int mirror, int opacity)
{
    const int eff = effectiveopacity(opacity);
    if (eff == 255)
        return IMG_blend(image, shape, x, y, mirror);
    if (!shape)
        return 0;
    BlendJob job;
    job.mode = FADE;
    job.opacity = (uint8_t)eff;
    return blendjob(image, shape, x, y, shape->width, shape->height, mirror, job);
}

int IMG_blendscaledfade(Image32 image, const SHAPEHDR* shape, int32_t x, int32_t y, int32_t w, int32_t h,
                        int mirror, int opacity)
{
    const int eff = effectiveopacity(opacity);
    if (eff == 255)
        return IMG_blendscaled(image, shape, x, y, w, h, mirror);
    if (!shape)
        return 0;
    if (w == shape->width && h == shape->height)
        return IMG_blendfade(image, shape, x, y, mirror, opacity);
    BlendJob job;
    job.mode = FADE;
    job.opacity = (uint8_t)eff;
    return blendjob(image, shape, x, y, w, h, mirror, job);
}

int IMG_blendtinted(Image32 image, const SHAPEHDR* shape, int32_t x, int32_t y, int mirror, int red, int green,
                    int blue)
{
    if (!shape)
        return 0;
    BlendJob job;
    job.mode = TINT;
    job.tint[0] = (uint8_t)std::clamp(red, 0, 255);
    job.tint[1] = (uint8_t)std::clamp(green, 0, 255);
    job.tint[2] = (uint8_t)std::clamp(blue, 0, 255);
    return blendjob(image, shape, x, y, shape->width, shape->height, mirror, job);
}

int IMG_inkbox(const SHAPEHDR* shape, IMGBOX* box)
{
    IMGBOX b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    if (is32(shape))
        for (int32_t y = 0; y < shape->height; ++y) {
            const uint8_t* row = shaperow(shape, y);
            for (int32_t x = 0; x < shape->width; ++x)
                if (pixld32(row + 4 * x) >> 24) {
                    b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x + 1);
                    b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y + 1);
                }
        }
    const bool some = b.x1 > b.x0;
    if (box)
        *box = some ? b : IMGBOX{};
    return some ? 1 : 0;
}

namespace {

// What a glyph of a run draws: its ink inside the clip rectangle, in image
// rows y0..y1-1 and columns x0..x1-1, from the source pixel at 'src'.
struct InkPiece {
    const uint8_t* src;
    int64_t rowbytes;
    int32_t x0, x1, y0, y1;
};

// False when nothing of the glyph shows.  Pixels outside the ink box are
// clear, and a clear pixel leaves the image as it is.
bool inkpiece(const WIND* image, const IMGGLYPH& g, InkPiece& p)
{
    if (!is32(g.shape) || g.shape->width <= 0 || g.shape->height <= 0)
        return false;
    const IMGBOX ink{std::max(g.ink.x0, 0), std::max(g.ink.y0, 0), std::min<int32_t>(g.ink.x1, g.shape->width),
                     std::min<int32_t>(g.ink.y1, g.shape->height)};
    const int64_t x0 = std::max<int64_t>((int64_t)g.x + ink.x0, image->minx);
    const int64_t x1 = std::min<int64_t>((int64_t)g.x + ink.x1, image->maxx);
    const int64_t y0 = std::max<int64_t>((int64_t)g.y + ink.y0, image->miny);
    const int64_t y1 = std::min<int64_t>((int64_t)g.y + ink.y1, image->maxy);
    if (x0 >= x1 || y0 >= y1)
        return false;
    p.rowbytes = shaperowbytes(g.shape);
    p.src = shaperow(g.shape, (int32_t)(y0 - g.y)) + 4 * (x0 - g.x);
    p.x0 = (int32_t)x0, p.x1 = (int32_t)x1, p.y0 = (int32_t)y0, p.y1 = (int32_t)y1;
    return true;
}

// The tint's share and the weight of each source alpha at the fade level
// (a glyph's pixels take few distinct alphas).
struct TintTable {
    uint32_t share[256];    // the tint's channels scaled by the weight
    uint8_t weight[256];    // (alpha * fade) >> 8
};

void filltint(TintTable& t, uint32_t tint, uint32_t fade)
{
    for (uint32_t a = 0; a < 256; ++a) {
        t.weight[a] = (uint8_t)((a * fade) >> 8);
        t.share[a] = pixscale(tint, t.weight[a]);
    }
}

// A glyph's row: its clear pixels (most of a glyph's) leave the image as
// it is, the others mix as blendone<TINT> does.
void tintrow(uint8_t* dst, const uint8_t* src, int32_t n, const TintTable& t)
{
    for (int32_t k = 0; k < n; ++k) {
        const uint32_t a = pixld32(src + 4 * k) >> 24;
        if (!a)
            continue;
        const uint32_t d = pixld32(dst + 4 * k);
        pixst32(dst + 4 * k, (d & 0xFF000000) | (t.share[a] + pixscale(d, 255 - t.weight[a])));
    }
}

// The pieces row by row, each row's in the run's order: a pixel two glyphs
// touch gets the first one's blend before the second's, as one by one.
void blendpieces(Image32 image, const InkPiece* pieces, int n, const TintTable& t)
{
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    for (int k = 0; k < n; ++k)
        top = std::min(top, pieces[k].y0), bottom = std::max(bottom, pieces[k].y1);
    for (int32_t dy = top; dy < bottom; ++dy) {
        uint8_t* row = imgrow(image, dy);
        for (int k = 0; k < n; ++k) {
            const InkPiece& p = pieces[k];
            if (dy >= p.y0 && dy < p.y1)
                tintrow(row + 4 * p.x0, p.src + p.rowbytes * (dy - p.y0), p.x1 - p.x0, t);
        }
    }
}

} // namespace

int IMG_blendtintedrun(Image32 image, const IMGGLYPH* run, int count, int red, int green, int blue)
{
    if (!is32(image) || !run)
        return 0;
    const uint32_t tint = (uint32_t)std::clamp(red, 0, 255) << 16 | (uint32_t)std::clamp(green, 0, 255) << 8 |
                          (uint32_t)std::clamp(blue, 0, 255);
    TintTable table;
    filltint(table, tint, IMG_fade.blend);
    constexpr int PIECES = 64;
    InkPiece pieces[PIECES];
    int n = 0;
    for (int k = 0; k < count; ++k) {
        if (inkpiece(image, run[k], pieces[n]))
            n++;
        if (n == PIECES || (n && k == count - 1))
            blendpieces(image, pieces, n, table), n = 0;
    }
    return 1;
}
