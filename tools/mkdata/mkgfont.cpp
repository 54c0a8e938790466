// The game font's sheet from our pixel face: accents over the capitals,
// each face pixel doubled, diagonal steps half filled and a faint edge
// around every stroke.
#include "mkgfont.h"

#include <cstdio>

#include "mkface.h"

namespace {

constexpr int SCALE = 2;
constexpr int ROWS = 11;            // 2 accent rows, 7 above the baseline, 2 below
constexpr int ACCENT = 2;
constexpr uint32_t WHITE = 0x00FFFFFF;
constexpr uint32_t SOLID = 255, STEP = 160, EDGE = 64;

enum Accent { NONE, GRAVE, ACUTE, CIRCUMFLEX, TILDE, DIAERESIS, RING };
const uint8_t accents[][2] = {{0, 0}, {0x08, 0x04}, {0x02, 0x04}, {0x04, 0x0A}, {0x0D, 0x16}, {0x00, 0x0A}, {0x0E, 0x0A}};

// Capitals of our own for letters the face lacks.
const uint8_t ligatureAE[7] = {0x0F, 0x14, 0x14, 0x1F, 0x14, 0x14, 0x17};
const uint8_t eth[7] = {0x1E, 0x09, 0x09, 0x1D, 0x09, 0x09, 0x1E};
const uint8_t slashedO[7] = {0x0F, 0x13, 0x15, 0x15, 0x15, 0x19, 0x1E};
const uint8_t thorn[7] = {0x10, 0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10};
const uint8_t sharpS[7] = {0x0C, 0x12, 0x12, 0x1C, 0x12, 0x12, 0x1C};

// One glyph as 11 rows of 5 bits.
struct Cell {
    uint8_t rows[ROWS] = {};
};

Cell ascii(int c)
{
    Cell g;
    for (int r = 0; r < MKFACE_ROWS; ++r)
        g.rows[ACCENT + r] = mkface[c - MKFACE_FIRST][r];
    return g;
}

Cell withAccent(char base, Accent a)
{
    Cell g = ascii(base);
    g.rows[0] = accents[a][0];
    g.rows[1] = accents[a][1];
    return g;
}

Cell own(const uint8_t* rows)
{
    Cell g;
    for (int r = 0; r < 7; ++r)
        g.rows[ACCENT + r] = rows[r];
    return g;
}

// The Latin-1 capitals 0xC0-0xDF; false for 0xD7, which is no letter.
bool latin1(int c, Cell& g)
{
    static const struct {
        char base;
        Accent accent;
    } table[32] = {
        {'A', GRAVE}, {'A', ACUTE}, {'A', CIRCUMFLEX}, {'A', TILDE}, {'A', DIAERESIS}, {'A', RING}, {0, NONE},
        {'C', NONE},  {'E', GRAVE}, {'E', ACUTE},      {'E', CIRCUMFLEX}, {'E', DIAERESIS}, {'I', GRAVE}, {'I', ACUTE},
        {'I', CIRCUMFLEX}, {'I', DIAERESIS}, {0, NONE}, {'N', TILDE}, {'O', GRAVE}, {'O', ACUTE}, {'O', CIRCUMFLEX},
        {'O', TILDE}, {'O', DIAERESIS}, {0, NONE}, {0, NONE}, {'U', GRAVE}, {'U', ACUTE}, {'U', CIRCUMFLEX},
        {'U', DIAERESIS}, {'Y', ACUTE}, {0, NONE}, {0, NONE},
    };
    switch (c) {
    case 0xC6: g = own(ligatureAE); return true;
    case 0xD0: g = own(eth); return true;
    case 0xD7: return false;
    case 0xD8: g = own(slashedO); return true;
    case 0xDE: g = own(thorn); return true;
    case 0xDF: g = own(sharpS); return true;
    default: break;
    }
    g = withAccent(table[c - 0xC0].base, table[c - 0xC0].accent);
    if (c == 0xC7) {   // the cedilla under the C
        g.rows[ACCENT + 7] = 0x04;
        g.rows[ACCENT + 8] = 0x0C;
    }
    return true;
}

bool lit(const Cell& g, int x, int y)
{
    return x >= 0 && x < MKFACE_WIDTH && y >= 0 && y < ROWS && (g.rows[y] & (0x10 >> x));
}

// Alpha of pixel (px, py) of the doubled cell (no edge offset yet).
uint32_t coverage(const Cell& g, int px, int py)
{
    const int fx = px / SCALE, fy = py / SCALE;
    if (lit(g, fx, fy))
        return SOLID;
    const int qx = px % SCALE ? 1 : -1, qy = py % SCALE ? 1 : -1;
    const bool step = lit(g, fx + qx, fy) && lit(g, fx, fy + qy) && !lit(g, fx + qx, fy + qy);
    return step ? STEP : 0;
}

SheetShape glyph(int code, const Cell& g)
{
    int first = MKFACE_WIDTH, last = -1;
    for (int y = 0; y < ROWS; ++y)
        for (int x = 0; x < MKFACE_WIDTH; ++x)
            if (lit(g, x, y)) {
                first = x < first ? x : first;
                last = x > last ? x : last;
            }
    if (last < 0) {   // the space: three empty columns
        first = 0;
        last = 2;
    }
    SheetShape s;
    char name[8];
    snprintf(name, sizeof name, "%04X", unsigned(code));
    s.name = name;
    s.width = (last - first + 1) * SCALE + 2;
    s.height = MKGFONT_HEIGHT;
    s.argb.resize(size_t(s.width) * size_t(s.height));
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            // The cell sits one pixel in; a pixel beside a stroke is an edge.
            const int cx = x - 1 + first * SCALE, cy = y - 1;
            uint32_t a = x > 0 && y > 0 && x < s.width - 1 && y < s.height - 1 ? coverage(g, cx, cy) : 0;
            if (!a) {
                bool near = false;
                for (const auto& d : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                    const int nx = cx + d.first, ny = cy + d.second;
                    near = near || (nx >= first * SCALE && nx <= last * SCALE + 1 && ny >= 0 && ny < ROWS * SCALE &&
                                    coverage(g, nx, ny) == SOLID);
                }
                a = near ? EDGE : 0;
            }
            s.argb[size_t(y) * size_t(s.width) + size_t(x)] = a << 24 | WHITE;
        }
    return s;
}

} // namespace

std::vector<SheetShape> mkgamefont_shapes()
{
    std::vector<SheetShape> shapes;
    int x = 0, y = 0;
    auto place = [&](int code, const Cell& g) {
        SheetShape s = glyph(code, g);
        if (x + s.width > MKGFONT_SHEETWIDTH) {
            x = 0;
            y += MKGFONT_HEIGHT + 1;
        }
        s.x = x;
        s.y = y;
        x += s.width + 1;
        shapes.push_back(s);
    };
    for (int c = MKFACE_FIRST; c <= MKFACE_LAST; ++c)
        place(c, ascii(c));
    for (int c = 0xC0; c <= 0xDF; ++c) {
        Cell g;
        if (latin1(c, g))
            place(c, g);
    }
    return shapes;
}

std::vector<uint8_t> mkgamefont()
{
    return mksheet(mkgamefont_shapes());
}
