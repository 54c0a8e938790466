/*
 * Keeps glyph images in memory and draws font quads from them, reached through the table of
 * function pointers at the end. An image is created, filled with 4-bit levels and a colour ramp,
 * then selected; only then can quads be drawn. The selection is one pointer shared by the whole
 * renderer. Each quad is cut down to whole texels inside its image and handed to glyphblit4 with
 * that image's own palette and blend table.
 */
#include "font/fontsoft.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cmn/memstd.h"
#include "win/window.h"

namespace {

const char* const MEMNAME = "ZAVODIZEZA";

SOFTFONTIMAGE* selected;

int32_t stride(int32_t width) { return (width + 1) / 2; }

void* reserve(int32_t bytes)
{
    return reservememadr(MEMNAME, bytes, (uint32_t)defaultmemclass.load());
}

void release(void* p)
{
    if (p)
        purgememadr(p);
}

// Also cleans up after a failed softcreateimage: the record is zeroed before its buffers are
// reserved, so those never obtained are null here and release passes over them.
void softfreeimage(void* handle)
{
    auto* im = static_cast<SOFTFONTIMAGE*>(handle);
    if (!im)
        return;
    // A freed image must not stay selected, or the next softdrawquads would read it.
    if (selected == im)
        selected = nullptr;
    release(im->pixels);
    release(im->palette);
    release(im->draw);
    release(im);
}

void* softcreateimage(int32_t width, int32_t height)
{
    // Computed in 64 bits so that the byte count passed to reserve below cannot overflow an
    // int32_t.
    if (width <= 0 || height <= 0 || (int64_t)stride(width) * height > INT32_MAX)
        return nullptr;
    auto* im = static_cast<SOFTFONTIMAGE*>(reserve(sizeof(SOFTFONTIMAGE)));
    if (!im)
        return nullptr;
    memset(im, 0, sizeof *im);
    im->width = width;
    im->height = height;
    im->pixels = static_cast<uint8_t*>(reserve(stride(width) * height));
    im->palette = static_cast<uint32_t*>(reserve(64));
    im->draw = static_cast<DRAWBUF*>(reserve(sizeof(DRAWBUF)));
    if (!im->pixels || !im->palette || !im->draw) {
        softfreeimage(im);
        return nullptr;
    }
    memset(im->pixels, 0, (size_t)stride(width) * height);
    memset(im->palette, 0, 64);
    // Until a palette window builds the table every level keeps the pixel.
    memset(im->draw->palette, 0, sizeof im->draw->palette);
    for (auto& row : im->draw->table)
        for (int d = 0; d < 256; ++d)
            row[d] = (uint8_t)d;
    return im;
}

// Null pixels leave the stored levels as they are, so a change of colour needs only a new ramp.
int32_t softupload(void* handle, const uint8_t* pixels, const uint32_t ramp[16])
{
    auto* im = static_cast<SOFTFONTIMAGE*>(handle);
    if (!im)
        return 0;
    if (pixels)
        memcpy(im->pixels, pixels, (size_t)stride(im->width) * im->height);
    alphascaleramp(ramp, im->palette);
    memcpy(im->draw->palette, im->palette, 64);
    if (CURWIND.bpp <= 8)
        buildblendtable(im->draw->palette, im->draw->table);
    return 1;
}

void softselectimage(void* handle)
{
    selected = static_cast<SOFTFONTIMAGE*>(handle);
}

// A rectangle that starts on an odd texel or is odd wide goes a row at a
// time through a copy that holds exactly its pixels (zero after them), so
// nothing outside it is read.
void blitcopy(const SOFTFONTIMAGE* im, int32_t x, int32_t y, int32_t u, int32_t v, int32_t w, int32_t h)
{
    std::vector<uint8_t> row((size_t)stride(w));
    for (int32_t r = 0; r < h; ++r) {
        const uint8_t* src = im->pixels + (int64_t)(v + r) * stride(im->width);
        std::fill(row.begin(), row.end(), 0);
        for (int32_t c = 0; c < w; ++c) {
            int32_t t = u + c;
            // Even texels sit in the high nibble. With u = 3, column 0 is the low nibble of byte 1
            // and moves to the high nibble of row[0].
            uint8_t l = t & 1 ? src[t / 2] & 15 : src[t / 2] >> 4;
            row[c / 2] |= c & 1 ? l : (uint8_t)(l << 4);
        }
        glyphblit4(x, y + r, row.data(), 0, 0, w, 1, stride(w), im->draw);
    }
}

// Vertices run top-left, top-right, bottom-right, bottom-left. A 10-texel glyph scaled to twice
// its width still gives w = 10; scaled to half it gives 5, and the right-hand columns are left
// out.
void softquad(const SOFTFONTIMAGE* im, const FONTVERTEX* q)
{
    int32_t x = fontround(q[0].x), y = fontround(q[0].y);
    int32_t u = q[0].u, v = q[0].v;
    // Texels at their own size, never beyond the quad's texel rectangle
    // nor the image, whatever the quad's scale.
    int64_t w = std::min<int64_t>(fontround(q[1].x - q[0].x), (int64_t)q[1].u - u);
    int64_t h = std::min<int64_t>(fontround(q[2].y - q[0].y), (int64_t)q[3].v - v);
    if (u < 0 || v < 0 || u >= im->width || v >= im->height)
        return;
    w = std::min<int64_t>(w, im->width - u);
    h = std::min<int64_t>(h, im->height - v);
    if (w <= 0 || h <= 0)
        return;
    // Wholly outside the clip rectangle: nothing to go through pixel by pixel.
    if ((int64_t)x >= CURWIND.maxx || x + w <= CURWIND.minx || (int64_t)y >= CURWIND.maxy || y + h <= CURWIND.miny)
        return;
    if ((u | w) & 1)
        blitcopy(im, x, y, u, v, (int32_t)w, (int32_t)h);
    else
        glyphblit4(x, y, im->pixels, u, v, (int32_t)w, (int32_t)h, stride(im->width), im->draw);
}

int32_t softdrawquads(int32_t quads, const FONTVERTEX* vertices, const uint32_t*)
{
    if (!selected || !vertices)
        return 0;
    for (int32_t i = 0; i < quads; ++i)
        softquad(selected, vertices + 4 * i);
    return 1;
}

} // namespace

const FONTRENDERER softfontrenderer = {
    softcreateimage, softupload, softfreeimage, softselectimage, softdrawquads, reserve, release,
};
