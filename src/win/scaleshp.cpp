// Scaled drawing and the textured triangle: spans that read the source
// through a table of column offsets.
#include <cstdlib>

#include "cmn/fixdiv.h"
#include "cmn/fixmath.h"
#include "cmn/memstd.h"
#include "win/drawshp.h"
#include "win/window.h"

namespace {

// Source offsets (pixels) of the span's columns, filled two at a time.
int32_t spancols[SPANMAX + 2];

// Plain copies pixels already in the window's depth; Palette turns 8-bit indices into 16-bit
// pixels through clut16, which windowformat must have filled just before.
enum class Span { Plain, Palette };

// Writes count pixels of the current window's depth from src through the
// column table, starting at window pixel x of a row.
void span(Span kind, const uint8_t* src, int64_t srcpixels, int64_t rowoffset, uint8_t* row, int32_t x,
          int32_t count)
{
    // Each offset is held to 0..srcpixels - 1, so a texture position that rounds or runs past the
    // shape repeats its first or last pixel instead of reading outside it.
    auto at = [&](int32_t i) {
        int64_t k = rowoffset + spancols[i];
        return k < 0 ? 0 : k >= srcpixels ? srcpixels - 1 : k;
    };
    if (kind == Span::Palette) {
        for (int32_t i = 0; i < count; ++i)
            pixst16(row + CURWIND.coltable[x + i], clut16[src[at(i)]]);
        return;
    }
    switch (CURWIND.bpp) {
    case 4:
        for (int32_t i = 0; i < count; ++i) {
            int64_t k = at(i);
            // Even pixels sit in the low half of a byte, in source and window alike. The store
            // keeps the other half, which belongs to the neighbouring pixel.
            uint8_t v = (uint8_t)(src[k / 2] >> (k & 1 ? 4 : 0) & 15);
            uint8_t& o = row[CURWIND.coltable[x + i]];
            o = (x + i) & 1 ? (uint8_t)((o & 0x0F) | v << 4) : (uint8_t)((o & 0xF0) | v);
        }
        break;
    case 8:
        for (int32_t i = 0; i < count; ++i)
            row[CURWIND.coltable[x + i]] = src[at(i)];
        break;
    case 15:
    case 16:
        for (int32_t i = 0; i < count; ++i)
            pixst16(row + CURWIND.coltable[x + i], pixld16(src + 2 * at(i)));
        break;
    case 24:
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* p = src + 3 * at(i);
            uint8_t* q = row + CURWIND.coltable[x + i];
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
        }
        break;
    case 32:
        for (int32_t i = 0; i < count; ++i)
            pixst32(row + CURWIND.coltable[x + i], pixld32(src + 4 * at(i)));
        break;
    default:
        break;
    }
}

bool drawabledepth(int bpp)
{
    return bpp == 4 || bpp == 8 || bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32;
}

// The shape in the window's format: the palette span for 8-bit shapes in
// 15/16-bit windows, else a temporary converted copy (*temp, to free).
const SHAPEHDR* windowformat(const SHAPEHDR* shape, Span* kind, SHAPEHDR** temp)
{
    *kind = Span::Plain;
    *temp = nullptr;
    // A null result means there is nothing to draw and nothing to free; callers return at once.
    if (!shape->width || !shape->height)
        return nullptr;
    if (shape->type & 0x80) {
        shaperowbytes(shape);   // reports the packed shape
        return nullptr;
    }
    if (shape->type == CURWIND.type)
        return shape;
    if (shapebpp(shape) == 8 && (CURWIND.bpp == 15 || CURWIND.bpp == 16)) {
        // The colours come as 565 and are turned to 555 for a 15-bit window. clut16 is shared, so
        // the table holds for this draw only, until the next palette shape overwrites it.
        uint16_t pal[256];
        getclut16ptr(shape, pal);
        if (CURWIND.bpp == 15)
            row565to555(pal, clut16, 256);
        else
            for (int i = 0; i < 256; ++i)
                clut16[i] = pal[i];
        *kind = Span::Palette;
        return shape;
    }
    *temp = convshp(shape, CURWIND.type, 0, 0);
    return *temp;
}

// Pixels of a shape as counted by the span (rows of shaperowbytes).
int64_t sourcepixels(const SHAPEHDR* s, Span kind)
{
    // Counts whole stored rows, padding included, because span's limit must cover every offset
    // that lies in the shape's memory.
    int depth = kind == Span::Palette ? 8 : shapebpp(s);
    return (int64_t)s->height * shaperowbytes(s) * 8 / storagebits(depth);
}

} // namespace

void scaleshape(const SHAPEHDR* shape, int32_t x, int32_t y, int32_t w, int32_t h)
{
    // A zero size draws nothing; a negative one mirrors the picture, with x and y still its left
    // and top edge.
    if (w == 0 || h == 0 || !drawabledepth(CURWIND.bpp) || !CURWIND.base)
        return;
    Span kind;
    SHAPEHDR* temp;
    const SHAPEHDR* s = windowformat(shape, &kind, &temp);
    if (!s)
        return;
    int64_t aw = std::llabs(w), ah = std::llabs(h);
    // The clip rectangle is also cut to the window's own size, since its limits become indexes
    // into rowtable and coltable.
    int64_t minx = CURWIND.minx < 0 ? 0 : CURWIND.minx, miny = CURWIND.miny < 0 ? 0 : CURWIND.miny;
    int64_t maxx = CURWIND.maxx > CURWIND.width ? CURWIND.width : CURWIND.maxx;
    int64_t maxy = CURWIND.maxy > CURWIND.height ? CURWIND.height : CURWIND.maxy;
    if (x < maxx && y < maxy && x + aw > minx && y + ah > miny && s->width && s->height) {
        // du and dv are the 16.16 source steps per window pixel, sampled at pixel centres. A
        // 4-pixel shape drawn 8 wide has du 0.5 and su 0.25, giving columns 0,0,1,1,2,2,3,3. Drawn
        // -4 wide, du is -1 and su 3.5, giving 3,2,1,0.
        int64_t du = ((int64_t)s->width << 16) / w, dv = ((int64_t)s->height << 16) / h;
        int64_t su = du / 2 + (w < 0 ? (int64_t)s->width << 16 : 0);
        int64_t sv = dv / 2 + (h < 0 ? (int64_t)s->height << 16 : 0);
        int64_t x0 = x, y0 = y;
        // Rows cut at the top move the source start by as many steps, so the rest of the picture
        // keeps its place. The bottom is cut afterwards, from the updated y0 and ah; the columns
        // below work the same way.
        if (y0 < miny) { sv += (miny - y0) * dv; ah -= miny - y0; y0 = miny; }
        if (y0 + ah > maxy) ah = maxy - y0;
        if (x0 < minx) { su += (minx - x0) * du; aw -= minx - x0; x0 = minx; }
        if (x0 + aw > maxx) aw = maxx - x0;
        int32_t rowbytes = shaperowbytes(s);
        int depth = kind == Span::Palette ? 8 : shapebpp(s);
        int64_t rowpixels = (int64_t)rowbytes * 8 / storagebits(depth);
        int64_t total = sourcepixels(s, kind);
        // The pixels start 16 bytes into the shape.
        const uint8_t* pixels = reinterpret_cast<const uint8_t*>(s) + 16;
        // Long rows go in pieces of the column table's size.
        for (int64_t done = 0; done < aw; done += SPANMAX) {
            int32_t n = (int32_t)(aw - done < SPANMAX ? aw - done : SPANMAX);
            // One column table serves all rows of the piece, which is why the rows are the inner
            // loop. Each entry is worked out from done + i, so pieces join without a seam.
            for (int32_t i = 0; i < n; ++i) {
                int64_t c = (su + (done + i) * du) >> 16;
                spancols[i] = (int32_t)(c < 0 ? 0 : c >= s->width ? s->width - 1 : c);
            }
            int64_t v = sv;
            for (int64_t j = 0; j < ah; ++j, v += dv) {
                int64_t r = v >> 16;
                r = r < 0 ? 0 : r >= s->height ? s->height - 1 : r;
                uint8_t* row = CURWIND.base + CURWIND.rowtable[y0 + j];
                span(kind, pixels, total, r * rowpixels, row, (int32_t)(x0 + done), n);
            }
        }
    }
    purgememadr(temp);
}

void scaleshapeat(const SHAPEHDR* shape, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (!shape->width || !shape->height)
        return;
    // Places the shape so that its scaled hot spot falls on x, y. A 32-wide shape with hotx 10
    // drawn 64 wide starts at x - 20. Mirrored, at -64, the hot spot lies (32 - 10) * 2 = 44
    // pixels from the left, so it starts at x - 44.
    Fixed sx = (Fixed)(((int64_t)w << 16) / shape->width), sy = (Fixed)(((int64_t)h << 16) / shape->height);
    int32_t cx = sx >= 0 ? x - fixmul(sx, shape->hotx) : x + fixmul(sx, shape->width - shape->hotx);
    int32_t cy = sy >= 0 ? y - fixmul(sy, shape->hoty) : y + fixmul(sy, shape->height - shape->hoty);
    scaleshape(shape, cx, cy, w, h);
}

void rescaleshape(const SHAPEHDR* shape, int32_t w, int32_t h)
{
    int32_t x, y;
    // The shape is drawn at the position shapegetposition reports, with only its size replaced.
    shapegetposition(shape, &x, &y);
    scaleshape(shape, x, y, w, h);
}

void scaleshapewh(int32_t w, int32_t h, const SHAPEHDR* shape, int32_t x, int32_t y)
{
    scaleshape(shape, x, y, w, h);
}

void scaleshapeatwh(int32_t w, int32_t h, const SHAPEHDR* shape, int32_t x, int32_t y)
{
    scaleshapeat(shape, x, y, w, h);
}

void rescaleshapewh(int32_t w, int32_t h, const SHAPEHDR* shape)
{
    rescaleshape(shape, w, h);
}

namespace {

// Integer x of a 16.16 edge at height yc.
int64_t edgex(const int32_t* a, const int32_t* b, int64_t yc)
{
    // The result is 16.16 like the vertices: from (0, 0) to (4.0, 8.0), height 2.0 gives 1.0. A
    // flat edge gives its first point's x, avoiding a division by zero. The product needs the 64
    // bits.
    int64_t dy = (int64_t)b[1] - a[1];
    if (dy == 0)
        return a[0];
    return a[0] + ((int64_t)b[0] - a[0]) * (yc - a[1]) / dy;
}

// The first pixel whose centre lies at or right of a 16.16 position.
int64_t firstpixel(int64_t p)
{
    // Rounds p - 0.5 up: 2.5 gives 2, as that pixel's centre is exactly there, and 2.6 gives 3.
    // Negative values are negated first, so the shift rounds them up as well.
    int64_t q = p - 32768;
    return q >= 0 ? (q + 65535) >> 16 : -((-q) >> 16);
}

} // namespace

void texturetri(const SHAPEHDR* shape, const int32_t* tex, const int32_t* scr)
{
    // tex and scr hold three x, y pairs in 16.16. Windows of 4 bits are refused here, although
    // scaleshape draws in them.
    if (!CURWIND.base || !drawabledepth(CURWIND.bpp) || CURWIND.bpp == 4)
        return;
    int top = 0, bottom = 0;
    for (int i = 1; i < 3; ++i) {
        if (scr[2 * i + 1] < scr[2 * top + 1]) top = i;
        if (scr[2 * i + 1] > scr[2 * bottom + 1]) bottom = i;
    }
    // The strict comparisons leave both at 0 only when all three heights are equal, a triangle
    // without rows. Otherwise the indexes differ and, as 0 + 1 + 2 = 3, the subtraction below
    // finds the third vertex.
    if (top == bottom)
        return;
    int mid = 3 - top - bottom;
    const int32_t *T = scr + 2 * top, *M = scr + 2 * mid, *Bt = scr + 2 * bottom;
    const int32_t *tT = tex + 2 * top, *tM = tex + 2 * mid, *tB = tex + 2 * bottom;
    int64_t height = (int64_t)Bt[1] - T[1];
    if (height < 65536)
        return;
    // The long edge at the middle vertex's row gives the row gradients.
    int64_t f = (int64_t)M[1] - T[1];
    int64_t lx = T[0] + ((int64_t)Bt[0] - T[0]) * f / height;
    int64_t lu = tT[0] + ((int64_t)tB[0] - tT[0]) * f / height;
    int64_t lv = tT[1] + ((int64_t)tB[1] - tT[1]) * f / height;
    // The signed distance from the long edge to the middle vertex, negative when that vertex lies
    // to the left. Under one pixel nothing is drawn, which also keeps the divisor below away from
    // zero; neither is a triangle 1536 or more pixels wide.
    int64_t width = M[0] - lx;
    if (std::llabs(width) < 65536 || std::llabs(width) >= 1536LL * 65536)
        return;
    // Texture change per pixel to the right. The mapping is linear, so these two values hold for
    // every row and one column table is enough.
    Fixed dudx = fixdivsafe((Fixed)(tM[0] - lu), (Fixed)width);
    Fixed dvdx = fixdivsafe((Fixed)(tM[1] - lv), (Fixed)width);
    // Texture change along the whole long edge.
    int64_t dudy_long = (int64_t)tB[0] - tT[0], dvdy_long = (int64_t)tB[1] - tT[1];

    Span kind;
    SHAPEHDR* temp;
    const SHAPEHDR* s = windowformat(shape, &kind, &temp);
    if (!s)
        return;
    const int64_t W = s->width;
    // The widest row is the middle one; the 3 extra columns allow for rounding at both ends.
    int64_t cols = std::llabs(width) / 65536 + 3;
    if (cols > SPANMAX)
        cols = SPANMAX;
    for (int64_t i = 0; i < cols; ++i) {
        // Each entry is the pixel offset from a row's first texture point, with half a pixel added
        // before rounding down. It can be negative, as span clamps only the sum with the row's own
        // offset.
        int64_t u = 32768 + i * (int64_t)dudx, v = 32768 + i * (int64_t)dvdx;
        spancols[i] = (int32_t)((v >> 16) * W + (u >> 16));
    }
    int64_t total = sourcepixels(s, kind);
    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(s) + 16;

    int64_t minx = CURWIND.minx < 0 ? 0 : CURWIND.minx, miny = CURWIND.miny < 0 ? 0 : CURWIND.miny;
    int64_t maxx = CURWIND.maxx > CURWIND.width ? CURWIND.width : CURWIND.maxx;
    int64_t maxy = CURWIND.maxy > CURWIND.height ? CURWIND.height : CURWIND.maxy;
    // Takes rows whose centre is at or below the top vertex and strictly above the bottom one, so
    // triangles that meet at a height do not both draw the row there. Pixels within a row follow
    // the same rule through firstpixel.
    for (int64_t y = firstpixel(T[1]); (y << 16) + 32768 < Bt[1]; ++y) {
        if (y < miny || y >= maxy)
            continue;
        int64_t yc = (y << 16) + 32768;
        int64_t xl = edgex(T, Bt, yc);
        // The short side changes from the upper to the lower edge at the middle vertex, while the
        // long edge runs the full height.
        int64_t xs = yc < M[1] ? edgex(T, M, yc) : edgex(M, Bt, yc);
        // Texture at the long edge's point of this row.
        int64_t ul = tT[0] + dudy_long * (yc - T[1]) / height, vl = tT[1] + dvdy_long * (yc - T[1]) / height;
        int64_t left = xl < xs ? xl : xs, right = xl < xs ? xs : xl;
        int64_t px0 = firstpixel(left), px1 = firstpixel(right);
        int64_t count = px1 - px0;
        if (count <= 0)
            continue;
        if (count > cols)
            count = cols;
        int64_t pc = (px0 << 16) + 32768;
        // Moves from the long edge to the centre of the first pixel drawn. When the long edge is
        // on the right, pc - xl is negative and the step goes back along the row.
        int64_t u = ul + (pc - xl) * dudx / 65536, v = vl + (pc - xl) * dvdx / 65536;
        int64_t offset = (v >> 16) * W + (u >> 16);
        int64_t start = px0;
        if (start < minx) {
            int64_t cut = minx - start;
            if (cut >= count)
                continue;
            // Pixels cut at the left advance the texture by the table's own entry for that column.
            // cut is below count, and so within the part of the table filled above.
            offset += spancols[cut];
            count -= cut;
            start = minx;
        }
        if (start + count > maxx)
            count = maxx - start;
        // The right cut can leave nothing when the row starts beyond the clip rectangle.
        if (count <= 0)
            continue;
        uint8_t* row = CURWIND.base + CURWIND.rowtable[y];
        span(kind, pixels, total, offset, row, (int32_t)start, (int32_t)count);
    }
    purgememadr(temp);
}

void texturetrii(const SHAPEHDR* shape, const int32_t* texture, const int32_t* screen)
{
    int32_t t[6], s[6];
    for (int i = 0; i < 6; ++i) {
        // Whole coordinates become pixel centres in 16.16: 3 turns into 3.5, or 229376, and -1
        // into -0.5. Unsigned arithmetic keeps negative and large values clear of signed overflow.
        t[i] = (int32_t)((uint32_t)texture[i] * 65536u + 32768u);
        s[i] = (int32_t)((uint32_t)screen[i] * 65536u + 32768u);
    }
    texturetri(shape, t, s);
}
