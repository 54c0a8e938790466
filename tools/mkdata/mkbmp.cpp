// .bmp writer and a tiny block face for the sample artwork.
#include "mkbmp.h"

#include <cctype>
#include <cstring>

static void put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

static void put32(std::vector<uint8_t>& b, uint32_t v)
{
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

std::vector<uint8_t> mkbmp_encode(const MkPicture& pic)
{
    const uint32_t rowbytes = (uint32_t(pic.width) + 3) & ~3u;
    const uint32_t colours = uint32_t(pic.palette.size());
    const uint32_t offbits = 14 + 40 + colours * 4;
    const uint32_t size = offbits + rowbytes * uint32_t(pic.height);
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    put32(b, size);
    put32(b, 0);
    put32(b, offbits);
    put32(b, 40);
    put32(b, uint32_t(pic.width));
    put32(b, uint32_t(pic.height));
    put16(b, 1);
    put16(b, 8);
    put32(b, 0);                       // no compression
    put32(b, rowbytes * uint32_t(pic.height));
    put32(b, 2835);
    put32(b, 2835);
    put32(b, colours);
    put32(b, colours);
    for (uint32_t c : pic.palette) {   // blue, green, red, reserved
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c >> 16));
        b.push_back(0);
    }
    for (int y = pic.height - 1; y >= 0; --y) {
        const uint8_t* row = &pic.pixels[size_t(y) * size_t(pic.width)];
        b.insert(b.end(), row, row + pic.width);
        b.insert(b.end(), rowbytes - uint32_t(pic.width), 0);
    }
    return b;
}

void mkbmp_fill(MkPicture& pic, int x, int y, int w, int h, uint8_t colour)
{
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (i >= 0 && j >= 0 && i < pic.width && j < pic.height)
                pic.pixels[size_t(j) * size_t(pic.width) + size_t(i)] = colour;
}

// 5x7 glyphs, one byte a row (bit 4 leftmost), for the letters the sample
// artwork uses.
struct Glyph {
    char c;
    uint8_t rows[7];
};

static const Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}}, {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {' ', {0, 0, 0, 0, 0, 0, 0}},
};

void mkbmp_text(MkPicture& pic, int x, int y, const std::string& text, uint8_t colour, int scale)
{
    for (char ch : text) {
        char up = char(std::toupper((unsigned char)ch));
        for (const Glyph& g : kGlyphs) {
            if (g.c != up)
                continue;
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 5; ++c)
                    if (g.rows[r] & (0x10 >> c))
                        mkbmp_fill(pic, x + c * scale, y + r * scale, scale, scale, colour);
        }
        x += 6 * scale;
    }
}
