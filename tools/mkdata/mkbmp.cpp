// .bmp writer and text in our pixel face for the sample artwork.
#include "mkbmp.h"

#include "mkdata.h"
#include "mkface.h"

#include <cctype>

std::vector<uint8_t> mkbmp_encode(const MkPicture& pic)
{
    // Rows are padded to a multiple of four bytes, as the format requires: a width of 5 takes 8.
    const uint32_t rowbytes = (uint32_t(pic.width) + 3) & ~3u;
    const uint32_t colours = uint32_t(pic.palette.size());
    // The pixels follow the 14-byte file header, the 40-byte info header and four bytes a colour,
    // so a full palette of 256 puts them at 1078.
    const uint32_t offbits = 14 + 40 + colours * 4;
    const uint32_t size = offbits + rowbytes * uint32_t(pic.height);
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    mkdata_put32(b, size);
    mkdata_put32(b, 0);
    mkdata_put32(b, offbits);
    mkdata_put32(b, 40);
    mkdata_put32(b, uint32_t(pic.width));
    mkdata_put32(b, uint32_t(pic.height));
    mkdata_put16(b, 1);
    mkdata_put16(b, 8);
    mkdata_put32(b, 0);                       // no compression
    mkdata_put32(b, rowbytes * uint32_t(pic.height));
    mkdata_put32(b, 2835);
    mkdata_put32(b, 2835);
    mkdata_put32(b, colours);
    mkdata_put32(b, colours);
    for (uint32_t c : pic.palette) {   // blue, green, red, reserved
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c >> 16));
        b.push_back(0);
    }
    // The positive height in the header declares the bottom row first, so this order and that sign
    // must change together.
    for (int y = pic.height - 1; y >= 0; --y) {
        const uint8_t* row = &pic.pixels[size_t(y) * size_t(pic.width)];
        b.insert(b.end(), row, row + pic.width);
        b.insert(b.end(), rowbytes - uint32_t(pic.width), 0);
    }
    return b;
}

void mkbmp_fill(MkPicture& pic, int x, int y, int w, int h, uint8_t colour)
{
    // Each pixel is tested against the picture, so a rectangle may hang over any edge; a zero or
    // negative size draws nothing.
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i)
            if (i >= 0 && j >= 0 && i < pic.width && j < pic.height)
                pic.pixels[size_t(j) * size_t(pic.width) + size_t(i)] = colour;
}

void mkbmp_text(MkPicture& pic, int x, int y, const std::string& text, uint8_t colour, int scale)
{
    for (char ch : text) {
        // The cast keeps characters above 127 from reaching toupper as negative values, for which
        // it is undefined.
        const int up = std::toupper((unsigned char)ch);
        for (int r = 0; r < MKFACE_ROWS; ++r)
            for (int c = 0; c < MKFACE_WIDTH; ++c)
                if (mkfacepixel(up, c, r))
                    mkbmp_fill(pic, x + c * scale, y + r * scale, scale, scale, colour);
        // The pen moves 6 face pixels a character, 12 picture pixels at scale 2, whether or not
        // anything was drawn. There is no line wrapping.
        x += 6 * scale;
    }
}
