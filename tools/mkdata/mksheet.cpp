// The sheet writer: file header, directory, then each shape block.
#include "mksheet.h"

#include "mkdata.h"

uint32_t mksheet_placement(int x, int y, uint32_t flags)
{
    uint32_t word = (uint32_t(x) & 0xFFF) | (uint32_t(y) & 0xFFF) << 16;
    if (flags & 1)
        word |= 1u << 14;
    if (flags & 2)
        word |= 1u << 15;
    return word;
}

std::vector<uint8_t> mksheet(const std::vector<SheetShape>& shapes)
{
    std::vector<uint8_t> b = {'S', 'H', 'P', 'S'};
    mkdata_put32(b, 0);   // size, filled in below
    mkdata_put32(b, uint32_t(shapes.size()));
    b.insert(b.end(), {'K', 'S', 'T', 'O'});
    const size_t dir = b.size();
    b.resize(dir + 8 * shapes.size(), 0);
    for (size_t i = 0; i < shapes.size(); ++i) {
        const SheetShape& s = shapes[i];
        for (size_t k = 0; k < 4; ++k)
            b[dir + 8 * i + k] = k < s.name.size() ? uint8_t(s.name[k]) : 0;
        const uint32_t at = uint32_t(b.size());
        for (int k = 0; k < 4; ++k)
            b[dir + 8 * i + 4 + size_t(k)] = uint8_t(at >> (8 * k));
        b.push_back(s.depth == 16 ? 0x78 : 0x7D);
        b.insert(b.end(), {0, 0, 0});   // no attached blocks
        mkdata_put16(b, uint32_t(s.width));
        mkdata_put16(b, uint32_t(s.height));
        mkdata_put16(b, 0);
        mkdata_put16(b, 0);
        mkdata_put32(b, mksheet_placement(s.x, s.y, s.flags));
        const size_t pixels = size_t(s.width) * size_t(s.height);
        for (size_t p = 0; p < pixels; ++p) {
            const uint32_t c = p < s.argb.size() ? s.argb[p] : s.fill;
            if (s.depth == 16)
                mkdata_put16(b, ((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
            else
                mkdata_put32(b, c);
        }
    }
    const uint32_t size = uint32_t(b.size());
    for (int k = 0; k < 4; ++k)
        b[4 + size_t(k)] = uint8_t(size >> (8 * k));
    return b;
}
