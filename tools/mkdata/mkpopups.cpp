// The in-match popups' shape sheets, "artingame/popups/popshp1.fsh" to
// "popshp5.fsh": the intro strips, one background a popup style sized for
// its rows, the icons, the shoot-out column and marks and the forfeit
// panel.  Every picture is opaque: the popups copy them into their window.
#include <string>

#include "mkdata.h"
#include "mkcanvas.h"
#include "mksheet.h"

namespace {

constexpr uint32_t NAVY = 0xFF102848, NAVYLIGHT = 0xFF1C3C68, EDGE = 0xFF6E8CB4, GOLD = 0xFFE8B830;
constexpr uint32_t WHITE = 0xFFFFFFFF, GREEN = 0xFF2CA040, RED = 0xFFC82828, YELLOW = 0xFFF0D020;
constexpr uint32_t BLACK = 0xFF101010, CELL = 0xFF284C80, CLARET = 0xFF5A1420;

// Three framed rows, one a message line.
Canvas background(int width, int rows[4])
{
    Canvas c(width, rows[3], NAVY);
    for (int r = 0; r < 3; ++r) {
        c.rect(2, rows[r] + 2, width - 4, rows[r + 1] - rows[r] - 4, r == 2 ? NAVYLIGHT : NAVY);
        c.frame(1, rows[r] + 1, width - 2, rows[r + 1] - rows[r] - 2, EDGE);
    }
    return c;
}

// The cells that hold a number at the left of the first two rows.
void numberCells(Canvas& c, int x, int width, int rows[4])
{
    for (int r = 0; r < 2; ++r)
        c.rect(x, rows[r] + 3, width, rows[r + 1] - rows[r] - 6, CELL);
}

// A line of text centred on a strip, each face pixel doubled.
void centred(Canvas& c, const char* text, int y, uint32_t ink)
{
    const int w = (int)std::string(text).size() * (MKFACE_WIDTH + 1) * 2 - 2;
    c.text(text, (c.w - w) / 2, y, 2, ink);
}

// The intro banner: a gold-edged band in three strips, each with its
// words, so the banner that stands for a second and a half before every
// run of popups reads as a headline (with only the middle strip's words
// it showed as an empty panel, at full time for some fifty frames).
std::vector<SheetShape> introBank()
{
    Canvas top(248, 30, NAVY), middle(248, 30, NAVY), bottom(248, 32, NAVY);
    top.rect(0, 26, 248, 4, GOLD);
    top.rect(0, 0, 248, 2, EDGE);
    centred(top, "KU VELTANE LEAGUE", 8, GOLD);
    centred(middle, "MATCH NEWS", 8, WHITE);
    bottom.rect(0, 0, 248, 4, GOLD);
    bottom.rect(0, 30, 248, 2, EDGE);
    centred(bottom, "FROM THE GROUND", 10, EDGE);
    return {top.shape("pre1", 0, 0), middle.shape("pre2", 0, 30), bottom.shape("pre3", 0, 60)};
}

Canvas icon(uint32_t ground)
{
    return Canvas(18, 20, ground);
}

// The icons of the style with a minute and an icon in its last row.
std::vector<SheetShape> icons()
{
    std::vector<SheetShape> out;
    Canvas on = icon(NAVYLIGHT), off = icon(NAVYLIGHT);
    for (int y = 0; y < 9; ++y) {
        on.rect(9 - y, 3 + y, 2 * y, 1, GREEN);         // an arrow up
        off.rect(9 - y, 16 - y, 2 * y, 1, RED);         // an arrow down
    }
    on.rect(6, 11, 6, 7, GREEN);
    off.rect(6, 2, 6, 7, RED);
    Canvas inj = icon(NAVYLIGHT);
    inj.rect(1, 2, 16, 16, WHITE);
    inj.rect(7, 4, 4, 12, RED);
    inj.rect(3, 8, 12, 4, RED);
    Canvas equal = icon(NAVYLIGHT);
    equal.rect(3, 6, 12, 3, WHITE);
    equal.rect(3, 12, 12, 3, WHITE);
    Canvas own = icon(NAVYLIGHT), scored = icon(NAVYLIGHT);
    own.disc(18, 20, 15, WHITE);
    own.disc(18, 20, 6, RED);
    scored.disc(18, 20, 15, WHITE);
    scored.disc(18, 20, 6, BLACK);
    scored.rect(0, 0, 3, 3, GOLD);
    scored.rect(15, 0, 3, 3, GOLD);
    Canvas yellow = icon(NAVYLIGHT), red = icon(NAVYLIGHT);
    yellow.rect(4, 2, 10, 16, YELLOW);
    red.rect(4, 2, 10, 16, RED);
    const Canvas* all[8] = {&on, &off, &inj, &equal, &own, &scored, &yellow, &red};
    const char* names[8] = {"son", "soff", "inj", "equl", "owng", "scor", "ylcd", "rdcd"};
    for (int i = 0; i < 8; ++i)
        out.push_back(all[i]->shape(names[i], 18 * i, 92));
    return out;
}

// One sheet a style: its background first, then what only it uses.
std::vector<uint8_t> styleBank(int style)
{
    int rows[4] = {0, 30, 60, 92};
    Canvas bg = background(style == 3 ? 242 : 248, rows);
    if (style == 1)
        numberCells(bg, 5, 28, rows);
    if (style == 3)
        numberCells(bg, 5, 32, rows);
    std::vector<SheetShape> shapes = {bg.shape("pbgd", 0, 0)};
    if (style == 1) {   // the forfeit's second panel
        Canvas panel(248, 93, CLARET);
        for (int r = 0; r < 3; ++r)
            panel.frame(1, 5 + 27 * r, 246, 27, EDGE);
        shapes.push_back(panel.shape("forf", 0, 92));
    }
    if (style == 2) {
        std::vector<SheetShape> more = icons();
        shapes.insert(shapes.end(), more.begin(), more.end());
    }
    if (style == 3) {   // the shoot-out column and its kick marks
        Canvas column(84, 92, NAVY);
        column.frame(1, 1, 82, 28, EDGE);
        column.frame(1, 31, 82, 28, EDGE);
        Canvas hit(13, 13, NAVY), miss(13, 13, NAVY);
        hit.disc(13, 13, 12, GREEN);
        for (int i = 1; i < 12; ++i) {
            miss.rect(i, i, 2, 1, RED);
            miss.rect(11 - i, i, 2, 1, RED);
        }
        shapes.push_back(column.shape("bgd2", 0, 92));
        shapes.push_back(hit.shape("phit", 84, 92));
        shapes.push_back(miss.shape("pmis", 97, 92));
    }
    return mksheet(shapes);
}

} // namespace

bool mkpopups(const std::string& dir)
{
    const std::string folder = dir + "/artingame/popups/";
    bool ok = mkdata_write(folder + "popshp1.fsh", mksheet(introBank()));
    for (int style = 0; style < 4; ++style)
        ok = mkdata_write(folder + "popshp" + std::to_string(style + 2) + ".fsh", styleBank(style)) && ok;
    return ok;
}
