// The sheet writer: file header, directory, then each shape block.
#include "mksheet.h"

#include "mkdata.h"

// Coordinates are cut to 12 bits, so negatives stay as two's complement and cannot spill into the
// flag bits; only bits 0 and 1 of flags count. For x = -2, y = 5, flags = 1 the word is 0x54FFE.
uint32_t mksheet_placement(int x, int y, uint32_t flags)
{
    uint32_t word = (uint32_t(x) & 0xFFF) | (uint32_t(y) & 0xFFF) << 16;
    if (flags & 1)
        word |= 1u << 14;
    if (flags & 2)
        word |= 1u << 15;
    return word;
}

size_t mksheet_header(std::vector<uint8_t>& b, const char* magic, size_t count)
{
    b.insert(b.end(), magic, magic + 4);
    // Holds the size's place at offset 4 until mksheet_size fills it, which works only if b was
    // empty on entry.
    mkdata_put32(b, 0);
    mkdata_put32(b, uint32_t(count));
    b.insert(b.end(), {'K', 'S', 'T', 'O'});
    // An offset, not a pointer, because b reallocates as blocks are appended.
    const size_t directory = b.size();
    b.resize(directory + 8 * count, 0);
    return directory;
}

void mksheet_entry(std::vector<uint8_t>& b, size_t directory, size_t i, const std::string& name)
{
    const size_t entry = directory + 8 * i;
    for (size_t k = 0; k < 4; ++k)
        b[entry + k] = k < name.size() ? uint8_t(name[k]) : 0;
    // The current end of b becomes the shape's offset, so this call must come just before the
    // shape's mksheet_block.
    const uint32_t at = uint32_t(b.size());
    for (size_t k = 0; k < 4; ++k)
        b[entry + 4 + k] = uint8_t(at >> (8 * k));
}

void mksheet_block(std::vector<uint8_t>& b, uint8_t type, uint32_t link, int width, int height, int x, int y,
                   uint32_t placement)
{
    b.push_back(type);
    b.push_back(uint8_t(link));
    b.push_back(uint8_t(link >> 8));
    b.push_back(uint8_t(link >> 16));
    mkdata_put16(b, uint32_t(width));
    mkdata_put16(b, uint32_t(height));
    mkdata_put16(b, uint32_t(x));
    mkdata_put16(b, uint32_t(y));
    mkdata_put32(b, placement);
}

void mksheet_size(std::vector<uint8_t>& b)
{
    const uint32_t size = uint32_t(b.size());
    for (size_t k = 0; k < 4; ++k)
        b[4 + k] = uint8_t(size >> (8 * k));
}

std::vector<uint8_t> mksheet(const std::vector<SheetShape>& shapes)
{
    std::vector<uint8_t> b;
    const size_t dir = mksheet_header(b, "SHPS", shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i) {
        const SheetShape& s = shapes[i];
        mksheet_entry(b, dir, i, s.name);
        mksheet_block(b, s.depth == 16 ? 0x78 : 0x7D, 0, s.width, s.height, 0, 0,
                      mksheet_placement(s.x, s.y, s.flags));
        const size_t pixels = size_t(s.width) * size_t(s.height);
        for (size_t p = 0; p < pixels; ++p) {
            // Pixels beyond the end of argb take the fill colour, so a short or empty argb still
            // gives a full block.
            const uint32_t c = p < s.argb.size() ? s.argb[p] : s.fill;
            // 5-6-5 keeps the top bits of each channel and drops alpha: 0xFFFF8000 becomes 0xFC00.
            if (s.depth == 16)
                mkdata_put16(b, ((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
            else
                mkdata_put32(b, c);
        }
    }
    mksheet_size(b);
    return b;
}
