/*
 * Draws shapes into the current window and grabs them back from it, both through movdfl, which
 * clips the shape and hands each visible row to a routine from a BLITTABLE. The table decides the
 * direction, so drawing and grabbing share the clipping and the addressing. When depths differ,
 * rows are converted on the way or the whole shape is converted first. The converter and the row
 * buffer are shared by the file, so one blit must end before another starts.
 */
#include "win/drawshp.h"

#include "cmn/memcopy.h"
#include "cmn/memstd.h"
#include "cmn/movemem.h"
#include "win/abort.h"
#include "win/window.h"

namespace {

// Convert-then-copy rows go through here, SPANMAX pixels at a time.
uint8_t rowbuffer[SPANMAX * 4];
// Set by movdfl for one blit and null otherwise; blitrow tests it for each row.
ROWCONV pending = nullptr;

// The slot order is that of the row arrays in the tables below. A depth without a slot gives -1
// and must not be used as an index.
int depthslot(int bpp)
{
    switch (bpp) {
    case 4: return 0;
    case 8: return 1;
    case 15: return 2;
    case 16: return 3;
    case 24: return 4;
    case 32: return 5;
    default: return -1;
    }
}

// Byte offset of pixel n at a depth (15 stored in 16 bits).
int64_t bitsoffset(int64_t n, int depth)
{
    return n * storagebits(depth) / 8;
}

// Row routines take the source first, the copy methods the destination first; this turns the
// arguments round.
template <int M, int D>
void drawrow(const void* s, void* d, int32_t n)
{
    copymethods[M].copy[D](d, s, n);
}

template <int M>
constexpr BLITTABLE drawtable()
{
    return {{drawrow<M, 0>, drawrow<M, 1>, drawrow<M, 2>, drawrow<M, 3>, drawrow<M, 4>, drawrow<M, 5>},
            nullptr, 2, 0, 0};
}
const BLITTABLE drawtables[4] = {drawtable<0>(), drawtable<1>(), drawtable<2>(), drawtable<3>()};

// NUM / DEN is bytes per pixel: 10 pixels take 5 bytes at 4 bits and 30 at 24 bits. For a grab s
// is the shape's row and gets written, hence the cast.
template <int NUM, int DEN>
void grabrow(const void* s, void* d, int32_t n)
{
    movemem(d, const_cast<void*>(s), (size_t)((int64_t)n * NUM / DEN));
}
const BLITTABLE grabtable = {{grabrow<1, 2>, grabrow<1, 1>, grabrow<2, 1>, grabrow<2, 1>, grabrow<3, 1>,
                              grabrow<4, 1>},
                             nullptr, 0, 0, 0};

struct Blit {
    ROWFN row;          // the routine a row goes to
    ROWFN depthrow;     // behind a pending converter
    int srcdepth;       // of the rows handed in
    int dstdepth;
};

// One clipped row, in pieces no longer than the row buffer.
void blitrow(const Blit& b, const uint8_t* src, uint8_t* dst, int32_t count)
{
    if (!pending) {
        b.row(src, dst, count);
        return;
    }
    for (int32_t done = 0; done < count; done += SPANMAX) {
        int32_t n = count - done < SPANMAX ? count - done : SPANMAX;
        pending(src + bitsoffset(done, b.srcdepth), rowbuffer, n);
        b.depthrow(rowbuffer, dst + bitsoffset(done, b.dstdepth), n);
    }
}

// The drawing position stored in a shape.
void storedposition(const SHAPEHDR* shape, int32_t* x, int32_t* y)
{
    shapegetposition(shape, x, y);
}

} // namespace

// Draws nothing when the shape lies outside the clip rectangle or no row routine fits the window's
// depth.
void movdfl(const SHAPEHDR* shape, int32_t x, int32_t y, const BLITTABLE* table)
{
    if (!shapebpp(shape)) {
        ABORTPOS();
        fatalabort("movdfl - INVALID SHAPE TYPE ($%02x)\n", shape->type);
        return;
    }
    if (shape->type & 0x80) {
        shaperowbytes(shape);   // reports the packed shape
        return;
    }
    int target = table->target ? table->target : CURWIND.type;
    if (!target) {
        ABORTPOS();
        fatalabort("movdfl - INVALID TARGET (WINDOW) TYPE %d\n", target);
        return;
    }
    pending = nullptr;
    ROWFN modeconv = nullptr;
    SHAPEHDR* temp = nullptr;
    if (!table->fixed && shape->type != target) {
        // In mode 2 the converter writes straight to the window in place of the depth routine. In
        // other modes it fills the row buffer and the depth routine follows.
        ROWCONV conv = getrowconverter(shape, target, table->mode != 2);
        if (conv && table->mode == 2)
            modeconv = conv;
        else if (conv)
            pending = conv;
        else {
            temp = convshp(shape, target, table->mode == 1, table->mode != 2);
            if (!temp)
                return;
            // Width, depth and row length are read further down, so they come from the converted
            // copy.
            shape = temp;
        }
    }

    // The clip rectangle, never beyond the window.
    int64_t minx = CURWIND.minx < 0 ? 0 : CURWIND.minx, miny = CURWIND.miny < 0 ? 0 : CURWIND.miny;
    int64_t maxx = CURWIND.maxx > CURWIND.width ? CURWIND.width : CURWIND.maxx;
    int64_t maxy = CURWIND.maxy > CURWIND.height ? CURWIND.height : CURWIND.maxy;
    int64_t x0 = x < minx ? minx : x, y0 = y < miny ? miny : y;
    // The sums are 64 bit, so a position near the integer limit cannot wrap. With x = -5, width 20
    // and a clip from 0 to 640, columns 0 to 14 are drawn, starting at source pixel 5.
    int64_t x1 = (int64_t)x + shape->width, y1 = (int64_t)y + shape->height;
    if (x1 > maxx) x1 = maxx;
    if (y1 > maxy) y1 = maxy;
    int slot = depthslot(CURWIND.bpp);
    Blit b{};
    b.row = table->fixed ? table->fixed : modeconv ? modeconv : slot >= 0 ? table->row[slot] : nullptr;
    b.depthrow = slot >= 0 ? table->row[slot] : nullptr;
    b.srcdepth = shapebpp(shape);
    b.dstdepth = CURWIND.bpp;
    if (x1 > x0 && y1 > y0 && b.row && (!pending || b.depthrow) && CURWIND.base) {
        int32_t count = (int32_t)(x1 - x0);
        int32_t srcrow = shaperowbytes(shape);
        const uint8_t* src = reinterpret_cast<const uint8_t*>(shape) + 16 + (y0 - y) * (int64_t)srcrow +
                             bitsoffset(x0 - x, b.srcdepth);
        int32_t run = 0;
        for (int64_t row = y0; row < y1; ++row, src += srcrow) {
            // The base is read anew for each row, so a new value left by surfacebreather takes
            // effect.
            uint8_t* dst = CURWIND.base + CURWIND.rowtable[row] + CURWIND.coltable[x0];
            blitrow(b, src, dst, count);
            // Only windows on a display surface count pixels and pause. A 0 from surfacebreather
            // ends the drawing early, but the clean-up below still runs.
            if (CURWIND.surface && (run += count) > BREATHPIXELS) {
                run = 0;
                if (!surfacebreather())
                    break;
            }
        }
    }
    pending = nullptr;
    purgememadr(temp);
}

void drawshape(const SHAPEHDR* shape, int32_t x, int32_t y)
{
    // The copy record is chosen once; every record gives the same bytes here.
    if (copymethodindex < 0)
        copymethodindex = 1;
    movdfl(shape, x, y, &drawtables[copymethodindex & 3]);
    // MMX shares its registers with the x87 floating point unit, so the state is reset before
    // other code uses it.
    if (copymethodindex == 3)
        endmmx();
}

// Puts the hot spot at x, y: with hotx 8 and x 100 the left edge is at 92.
void drawshapehot(const SHAPEHDR* shape, int32_t x, int32_t y)
{
    drawshape(shape, x - shape->hotx, y - shape->hoty);
}

void redrawshape(const SHAPEHDR* shape)
{
    int32_t x, y;
    storedposition(shape, &x, &y);
    drawshape(shape, x, y);
}

// A shape of another type is left untouched, since a grab does no conversion. Pixels clipped away
// keep their old content. The top left corner is stored, so redrawshape and regrabshape return to
// the same place without applying the hot spot again.
void grabshapeat(SHAPEHDR* shape, int32_t x, int32_t y)
{
    if (shape->type != CURWIND.type)
        return;
    movdfl(shape, x, y, &grabtable);
    shapesetposition(shape, x, y);
}

void grabshapehot(SHAPEHDR* shape, int32_t x, int32_t y)
{
    grabshapeat(shape, x - shape->hotx, y - shape->hoty);
}

void regrabshape(SHAPEHDR* shape)
{
    int32_t x, y;
    storedposition(shape, &x, &y);
    grabshapeat(shape, x, y);
}
