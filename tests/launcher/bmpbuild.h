// Small .bmp files for the artwork, dialog and slide show tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace bmpbuild {

inline void put32(std::string& s, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = char((v >> (8 * i)) & 0xFF);
}
inline void put16(std::string& s, size_t at, uint16_t v)
{
    s[at] = char(v & 0xFF), s[at + 1] = char(v >> 8);
}

struct Layout {
    int width = 4, height = 2;   // negative: top-down rows
    int bitcount = 8;
    uint32_t used = 0;           // colour count field
    int table = -1;              // colour table entries written (-1: as the palette needs)
    std::vector<uint32_t> colours;   // 0x00RRGGBB palette entries
    uint8_t fill = 0;            // every pixel byte
};

// A complete file: headers, colour table, then rows of 'fill' bytes.
inline std::string make(const Layout& s)
{
    int entries = s.table;
    if (entries < 0)
        entries = s.bitcount <= 8 ? int(s.used ? s.used : (1u << s.bitcount)) : 0;
    const uint32_t row = uint32_t(((s.width * s.bitcount + 31) / 32) * 4);
    const uint32_t rows = uint32_t(s.height < 0 ? -s.height : s.height);
    const uint32_t bits = 14 + 40 + uint32_t(entries) * 4;
    std::string f(bits + row * rows, char(s.fill));
    f[0] = 'B', f[1] = 'M';
    put32(f, 2, uint32_t(f.size()));
    put32(f, 6, 0);
    put32(f, 10, bits);
    put32(f, 14, 40);
    put32(f, 18, uint32_t(s.width));
    put32(f, 22, uint32_t(s.height));
    put16(f, 26, 1);
    put16(f, 28, uint16_t(s.bitcount));
    put32(f, 30, 0);
    put32(f, 34, row * rows);
    put32(f, 38, 2835);
    put32(f, 42, 2835);
    put32(f, 46, s.used);
    put32(f, 50, 0);
    for (int i = 0; i < entries; ++i) {
        const uint32_t c = i < int(s.colours.size()) ? s.colours[size_t(i)] : 0;
        f[54 + i * 4] = char(c & 0xFF);             // blue
        f[54 + i * 4 + 1] = char((c >> 8) & 0xFF);  // green
        f[54 + i * 4 + 2] = char((c >> 16) & 0xFF); // red
        f[54 + i * 4 + 3] = 0;
    }
    return f;
}

// An 8-bit picture of one colour (palette entry 'index' of 256 grey-ish entries
// plus 'colour' at that index).
inline std::string solid8(int w, int h, uint32_t colour)
{
    Layout s;
    s.width = w, s.height = h, s.bitcount = 8;
    s.colours.assign(256, 0);
    for (int i = 0; i < 256; ++i)
        s.colours[size_t(i)] = uint32_t(i) * 0x010101u;
    s.colours[7] = colour;
    s.fill = 7;
    return make(s);
}

} // namespace bmpbuild
