// A sample shape bank (SHPx): a few named pictures in 8-bit and 16-bit
// types, one with its own palette attached.
#include "mkdata.h"
#include "mkface.h"
#include "mksheet.h"

#include <cstdlib>

namespace {

struct Shape {
    char name[4];
    uint8_t type;                  // 0x7B 8-bit, 0x78 5-6-5, 0x7E 5-5-5
    int width, height;
    std::vector<uint32_t> pixels;  // one value a pixel, top row first
    std::vector<uint32_t> palette; // ARGB; attached as a 0x2A block when not empty
};

uint32_t rgb565(uint32_t r, uint32_t g, uint32_t b) { return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3; }
uint32_t rgb555(uint32_t r, uint32_t g, uint32_t b) { return 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3; }

// A white ball with dark patches on a clear background, in its own palette.
Shape ball()
{
    Shape s{{'b', 'a', 'l', 'l'}, 0x7B, 16, 16, {}, {0x00000000, 0xFFFFFFFF, 0xFF202020, 0xFF20A040}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int dx = 2 * x - 15, dy = 2 * y - 15;
            const bool in = dx * dx + dy * dy <= 15 * 15;
            const bool patch = (std::abs(dx) < 5 && std::abs(dy) < 5) || (std::abs(dx) > 10 && std::abs(dy) < 4);
            s.pixels.push_back(in ? (patch ? 2 : 1) : 0);
        }
    return s;
}

// A flag of three upright stripes.
Shape flag()
{
    Shape s{{'f', 'l', 'a', 'g'}, 0x78, 24, 16, {}, {}};
    const uint32_t stripes[3] = {rgb565(0x10, 0x30, 0xA0), rgb565(0xFF, 0xFF, 0xFF), rgb565(0x90, 0x20, 0x20)};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            s.pixels.push_back(stripes[x / 8]);
    return s;
}

// The name in our face, colour 255 on 0, for the library palette.
Shape logo()
{
    const char text[] = "KESTO";
    Shape s{{'l', 'o', 'g', 'o'}, 0x7B, 30, 7, {}, {}};
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 30; ++x)
            s.pixels.push_back(mkfacepixel(text[x / 6], x % 6, y) ? 255 : 0);
    return s;
}

// A dark-to-light green ramp from left to right.
Shape grass()
{
    Shape s{{'g', 'r', 'a', 's'}, 0x7E, 32, 8, {}, {}};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
            s.pixels.push_back(rgb555(16, uint32_t(64 + x * 6), 24));
    return s;
}

void shape(std::vector<uint8_t>& b, const Shape& s)
{
    const bool wide = s.type != 0x7B;
    const int32_t rows = 16 + s.width * s.height * (wide ? 2 : 1);
    const int32_t link = s.palette.empty() ? 0 : (rows + 3) & ~3;
    mksheet_block(b, s.type, uint32_t(link), s.width, s.height, s.width / 2, s.height / 2, 0);
    for (uint32_t p : s.pixels)
        wide ? mkdata_put16(b, p) : b.push_back(uint8_t(p));
    if (s.palette.empty())
        return;
    b.resize(b.size() + size_t(link - rows), 0);
    mksheet_block(b, 0x2A, 0, int(s.palette.size()), 1, 0, 0, 0);
    for (uint32_t c : s.palette)
        mkdata_put32(b, c);
}

std::vector<uint8_t> bank(const std::vector<Shape>& shapes)
{
    std::vector<uint8_t> b;
    const size_t dir = mksheet_header(b, "SHPP", shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i) {
        b.resize((b.size() + 3) & ~size_t(3), 0);
        mksheet_entry(b, dir, i, std::string(shapes[i].name, 4));
        shape(b, shapes[i]);
    }
    mksheet_size(b);
    return b;
}

} // namespace

bool mkshapes(const std::string& dir)
{
    return mkdata_write(dir + "/data/sample.fsh", bank({ball(), flag(), logo(), grass()}));
}
