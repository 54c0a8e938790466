// The team sheet's pictures: bank "TS01".
#include <cmath>

#include "mkcanvas.h"
#include "mkfeart.h"
#include "mkfelayout16.h"

namespace {

// Paints the team sheet's pictures in code and packs them into one bank file. Each helper fills a
// canvas of its own from rectangles, frames or plotted points and returns it; the order of drawing
// matters, since outlines are made by laying a smaller shape over a larger one. mkfe_teamsheetart
// gives the results their four-character names and hands the whole list to mksheet. Colours are
// ARGB, alpha in the top byte.
constexpr uint32_t WHITE = 0xFFFFFFFF, INK = 0xFF101820, CLEAR = 0;

// A green pitch seen from above, our goal at the bottom: stripes, the
// touch and goal lines, halfway line, centre circle, both penalty areas.
Canvas pitch(int w, int h)
{
    Canvas c(w, h, 0xFF2A8C3A);
    // A band is h / 10 rows: 39 at a height of 392, which leaves two rows over as an eleventh band
    // in the base green. Heights below 10 would divide by zero.
    for (int y = 0; y < h; y++)
        if ((y / (h / 10)) % 2)
            c.rect(0, y, w, 1, 0xFF32A044);
    const int m = 8;
    const uint32_t L = 0xF0FFFFFF;
    c.frame(m, m, w - 2 * m, h - 2 * m, L);
    c.frame(m + 1, m + 1, w - 2 * m - 2, h - 2 * m - 2, L);
    c.rect(m, h / 2 - 1, w - 2 * m, 2, L);
    const int r = w / 7;
    // Half-degree steps: 720 points on a circle about 207 pixels round (radius 232 / 7 = 33) leave
    // no gaps.
    for (int a = 0; a < 720; a++) {
        const double t = a * M_PI / 360;
        c.set((int)std::lround(w / 2.0 + r * std::cos(t)), (int)std::lround(h / 2.0 + r * std::sin(t)), L);
    }
    const int aw = w / 2, ad = h / 7, gw = w / 4, gd = h / 18;
    // Both boxes share a side with the goal line: at 392 high they are 56 deep and start at rows 8
    // and 328, the lower one ending on the margin at 384.
    for (int top : {m, h - m - ad}) {
        c.frame((w - aw) / 2, top, aw, ad, L);
        c.frame((w - aw) / 2 + 1, top + 1, aw - 2, ad - 2, L);
    }
    for (int top : {m, h - m - gd})
        c.frame((w - gw) / 2, top, gw, gd, L);
    return c;
}

// A shirt: body and sleeves in the first colour, collar and cuffs in the
// second, an ink outline.
Canvas jersey(uint32_t body, uint32_t trim)
{
    Canvas c(28, 28, CLEAR);
    // The whole silhouette goes down in ink before any colour, so body and sleeves join without an
    // ink line between them.
    auto shirt = [&](int inset, uint32_t colour) {
        c.rect(7 + inset, 4 + inset, 14 - 2 * inset, 22 - 2 * inset, colour);
        c.rect(1 + inset, 4 + inset, 27 - 2 * inset, 8 - 2 * inset, colour);
    };
    shirt(0, INK);
    shirt(1, body);
    c.rect(2, 9, 5, 2, trim);
    c.rect(21, 9, 5, 2, trim);
    c.rect(11, 5, 6, 2, trim);
    return c;
}

// A level: five pips, the first n lit.
Canvas level(int n)
{
    Canvas c(28, 8, CLEAR);
    for (int i = 0; i < 5; i++) {
        c.rect(1 + i * 5 + (i > 2 ? 1 : 0), 1, 4, 6, INK);
        // Pip n itself is lit too: level 0 lights one pip, level 4 all five.
        c.rect(2 + i * 5 + (i > 2 ? 1 : 0), 2, 2, 4, i <= n ? 0xFFF0C020 : 0xFF506070);
    }
    return c;
}

Canvas ring(int size, int thickness, uint32_t colour)
{
    Canvas c(size, size, CLEAR);
    const double mid = size / 2.0, outer = size / 2.0 - 0.5, inner = outer - thickness;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            // Measured from the pixel's centre, so the ring is symmetric for even sizes.
            const double d = std::hypot(x + 0.5 - mid, y + 0.5 - mid);
            if (d <= outer && d >= inner)
                c.set(x, y, colour);
        }
    return c;
}

Canvas slab(int w, int h, uint32_t face, uint32_t edge)
{
    Canvas c(w, h, face);
    c.frame(0, 0, w, h, edge);
    return c;
}

Canvas mark(uint32_t colour, bool cross)
{
    Canvas c(14, 16, CLEAR);
    c.rect(1, 1, 12, 14, INK);
    c.rect(2, 2, 10, 12, colour);
    if (cross) {
        c.rect(6, 4, 2, 8, WHITE);
        c.rect(3, 7, 8, 2, WHITE);
    }
    return c;
}

} // namespace

MkFeFile mkfe_teamsheetart()
{
    std::vector<SheetShape> s;
    s.push_back(pitch(232, 392).shape("PTCH", 0, 0));
    s.push_back(jersey(0xFFE8C020, INK).shape("GL01", 0, 0));
    s.push_back(jersey(0xFFC82820, WHITE).shape("DEF0", 0, 0));
    s.push_back(jersey(0xFFC82820, 0xFF2458C8).shape("MID0", 0, 0));
    s.push_back(jersey(0xFF2458C8, WHITE).shape("ATT0", 0, 0));
    for (int n = 0; n < 5; n++)
        s.push_back(level(n).shape(std::string("LEV") + (char)('0' + n), 0, 0));
    s.push_back(ring(56, 3, 0xFFF0F0F0).shape("RING", 0, 0));
    s.push_back(ring(56, 4, 0xFFF0C020).shape("PLHI", 0, 0));
    s.push_back(ring(56, 2, 0xC0FFFFFF).shape("CR01", 0, 0));
    s.push_back(slab(168, 24, 0xFF1C3468, 0xFF3A64B8).shape("BT00", 0, 0));
    s.push_back(slab(168, 24, 0xFFB08010, 0xFFF0D040).shape("BT04", 0, 0));
    s.push_back(slab(352, 26, 0xC0102040, 0xFF24407C).shape("ROW0", 0, 0));
    s.push_back(slab(232, 26, 0xE0182C58, 0xFF24407C).shape("ROW1", 0, 0));
    s.push_back(mark(0xFF30A040, true).shape("MED1", 0, 0));
    s.push_back(mark(0xFFD02020, false).shape("BAN1", 0, 0));
    s.push_back(mark(0xFFF0D020, false).shape("YCD1", 0, 0));
    s.push_back(Canvas(32, 2, 0xC0E6ECFA).shape("RULE", 0, 0));
    s.push_back(Canvas(4, 32, 0xFFF0C020).shape("EDGE", 0, 0));
    // With thickness 8 the inner radius is 7.5 - 8 = -0.5, so this ring is a filled disc.
    s.push_back(ring(16, 8, 0xFFF0C020).shape("MS01", 0, 0));
    s.push_back(ring(16, 8, 0xFF506070).shape("MS00", 0, 0));
    return MkFeFile{"artingame/fescreens/fsh/TS01.fsh", mksheet(s)};
}
