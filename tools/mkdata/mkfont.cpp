// Sample fonts (FNTx) in our pixel face: the 2D text functions' 1-bit form
// and the 4-bit form the 3D driver layer's font objects read, and the front
// end's font in its own face (mkfeface.h).
#include <algorithm>

#include "mkdata.h"
#include "mkface.h"
#include "mkfeface.h"

namespace {

constexpr int kGlyphs = MKFACE_LAST - MKFACE_FIRST + 1;
constexpr uint32_t kTable = 32;                                // right after the header
constexpr uint32_t kImage = (kTable + kGlyphs * 11 + 3) & ~3u;  // glyph image, 4-aligned

struct FontForm {
    uint8_t type;    // 0x79 (1 bit) or 0x7A (4 bits)
    int scale;       // face pixels are scale x scale
    int8_t ascent, descent;
};

// Level 0..15 of pixel (x, y) of the scaled glyph of c.  Above scale 1 the
// empty quarter of a cell that closes a diagonal step (both neighbours on
// its side set, the cell across the corner clear) is half lit.
int level(int c, int x, int y, int scale)
{
    const int fx = x / scale, fy = y / scale;
    if (mkfacepixel(c, fx, fy))
        return 15;
    if (scale < 2)
        return 0;
    const int qx = x % scale < scale / 2 ? -1 : 1, qy = y % scale < scale / 2 ? -1 : 1;
    const bool step = mkfacepixel(c, fx + qx, fy) && mkfacepixel(c, fx, fy + qy) && !mkfacepixel(c, fx + qx, fy + qy);
    return step ? 7 : 0;
}

std::vector<uint8_t> font(const FontForm& form)
{
    const bool onebit = form.type == 0x79;
    const int gw = MKFACE_WIDTH * form.scale, gh = MKFACE_ROWS * form.scale;
    // 1-bit glyphs start on whole bytes, in one row; 4-bit ones on even
    // columns, 16 a row, with a blank line and column between them.
    const int cw = onebit ? (gw + 7) / 8 * 8 : (gw + 2) & ~1, ch = onebit ? gh : gh + 1;
    const int columns = onebit ? kGlyphs : 16, rows = (kGlyphs + columns - 1) / columns;
    const int iw = cw * columns, ih = ch * rows, depth = onebit ? 1 : 4;
    const uint32_t rowbytes = uint32_t(depth * iw + 7) / 8;
    const uint32_t size = kImage + 16 + rowbytes * uint32_t(ih);

    std::vector<uint8_t> f = {'F', 'N', 'T', 'F'};
    mkdata_put32(f, size);
    mkdata_put16(f, 100);                  // version
    mkdata_put16(f, kGlyphs);
    mkdata_put32(f, 0);                    // flags: one-byte codes, two-colour ramp
    f.push_back(0);                        // pen offsets
    f.push_back(0);
    f.push_back(uint8_t(form.ascent));
    f.push_back(uint8_t(form.descent));
    mkdata_put32(f, kTable);
    mkdata_put32(f, 0);
    mkdata_put32(f, kImage);
    for (int i = 0; i < kGlyphs; ++i) {
        const int c = MKFACE_FIRST + i;
        mkdata_put16(f, uint32_t(c));
        f.push_back(uint8_t(gw));
        f.push_back(uint8_t(mkfaceheight(c) * form.scale));
        mkdata_put16(f, uint32_t(cw * (i % columns)));
        mkdata_put16(f, uint32_t(ch * (i / columns)));
        f.push_back(uint8_t((MKFACE_WIDTH + 1) * form.scale));  // advance
        f.push_back(0);                                          // offsets from the pen
        f.push_back(0);
    }
    f.resize(kImage, 0);
    f.push_back(form.type);
    f.insert(f.end(), 3, 0);               // no attached blocks
    mkdata_put16(f, uint32_t(iw));
    mkdata_put16(f, uint32_t(ih));
    f.insert(f.end(), 8, 0);               // hot spot and position
    const size_t pixels = f.size();
    f.resize(size, 0);
    for (int i = 0; i < kGlyphs; ++i)
        for (int y = 0; y < gh; ++y)
            for (int x = 0; x < gw; ++x) {
                const int l = level(MKFACE_FIRST + i, x, y, form.scale);
                const int px = cw * (i % columns) + x, py = ch * (i / columns) + y;
                uint8_t& b = f[pixels + size_t(py) * rowbytes + size_t(px * depth / 8)];
                if (onebit)
                    b |= l ? uint8_t(0x80 >> (px & 7)) : 0;
                else
                    b |= uint8_t(px & 1 ? l : l << 4);   // first pixel in the high nibble
            }
    return f;
}

// The front end's font: every glyph of its face in a full cell, 16 a row
// of the 4-bit image with a blank column and line between them.  Height
// (record byte 3) and offsets are those of the whole cell, so the font
// objects place the cells on the line and the front end, which reads the
// height as its top offset, draws each cell's top at the pen.
std::vector<uint8_t> frontfont()
{
    std::vector<MkFeGlyph> glyphs;
    int cw = 0;
    for (int c : mkfeface_codes()) {
        glyphs.push_back(mkfeface_glyph(c));
        cw = std::max(cw, (glyphs.back().width + 2) & ~1);
    }
    const int count = (int)glyphs.size(), columns = 16, rows = (count + columns - 1) / columns;
    const int ch = MKFE_CELL + 1, iw = cw * columns, ih = ch * rows;
    const uint32_t image = (kTable + (uint32_t)count * 11 + 3) & ~3u;
    const uint32_t rowbytes = uint32_t(iw + 1) / 2;
    const uint32_t size = image + 16 + rowbytes * uint32_t(ih);
    std::vector<uint8_t> f = {'F', 'N', 'T', 'F'};
    mkdata_put32(f, size);
    mkdata_put16(f, 100);
    mkdata_put16(f, uint32_t(count));
    mkdata_put32(f, 0);
    f.push_back(0);
    f.push_back(0);
    f.push_back(MKFE_CELL);                // ascent: a line is one cell
    f.push_back(0);
    mkdata_put32(f, kTable);
    mkdata_put32(f, 0);
    mkdata_put32(f, image);
    for (int i = 0; i < count; ++i) {
        const MkFeGlyph& g = glyphs[size_t(i)];
        mkdata_put16(f, uint32_t(g.code));
        f.push_back(uint8_t(g.width));
        f.push_back(MKFE_CELL);
        mkdata_put16(f, uint32_t(cw * (i % columns)));
        mkdata_put16(f, uint32_t(ch * (i / columns)));
        f.push_back(uint8_t(g.advance));
        f.push_back(0);
        f.push_back(0);
    }
    f.resize(image, 0);
    f.push_back(0x7A);
    f.insert(f.end(), 3, 0);
    mkdata_put16(f, uint32_t(iw));
    mkdata_put16(f, uint32_t(ih));
    f.insert(f.end(), 8, 0);
    const size_t pixels = f.size();
    f.resize(size, 0);
    for (int i = 0; i < count; ++i) {
        const MkFeGlyph& g = glyphs[size_t(i)];
        for (int y = 0; y < MKFE_CELL; ++y)
            for (int x = 0; x < g.width; ++x) {
                const int l = (g.cover[size_t(y * g.width + x)] * 15 + 127) / 255;
                const int px = cw * (i % columns) + x, py = ch * (i / columns) + y;
                f[pixels + size_t(py) * rowbytes + size_t(px / 2)] |= uint8_t(px & 1 ? l : l << 4);
            }
    }
    return f;
}

} // namespace

bool mkfonts(const std::string& dir)
{
    // Lines of ten face rows: the 2D text functions move down by ascent +
    // descent, the font objects by the file's ascent.
    bool ok = mkdata_write(dir + "/data/plain.ffn", font({0x79, 1, 0, 10}));
    ok = mkdata_write(dir + "/artingame/fescreens/font/QRM12.ffn", frontfont()) && ok;
    ok = mkdata_write(dir + "/artingame/popups/QRM15.ffn", font({0x7A, 2, 20, 0})) && ok;
    return ok;
}
