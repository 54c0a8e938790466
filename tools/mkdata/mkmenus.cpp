// The in-match menus' shape sheets: "artingame/popups/Pause_Menu/Pause1..4"
// and "Start1..5", the replay controls' "artingame/replay/replay1" and the
// three badge sheets.  Each art sheet is one 256 x 256 page whose pictures
// the pages' widgets name; the "star" button's 17 highlight frames run over
// five pages, four 128 x 128 cells a page, the way the widgets step through
// the banks.
#include <algorithm>
#include <cstdio>
#include <string>

#include "mkcanvas.h"
#include "mkdata.h"
#include "mkfeart.h"

namespace {

constexpr uint32_t NAVY = 0xFF102848, BLUE = 0xFF2050A0, LIGHT = 0xFF4C88E0, EDGE = 0xFF8CB0E0, PALE = 0xFFDCE6F2;
constexpr uint32_t YELLOW = 0xFFF0D020, WHITE = 0xFFFFFFFF, GREY = 0xFF606870;
constexpr uint32_t GREEN = 0xFF2C8C40, RED = 0xFFC82828, GOLD = 0xFFE8B830;
constexpr int PAGE = 256;

Canvas bar(int w, int h, uint32_t fill, uint32_t edge)
{
    Canvas c(w, h, fill);
    c.frame(0, 0, w, h, edge);
    return c;
}

Canvas label(int w, int h, uint32_t fill, uint32_t edge, const char* s, uint32_t ink, int scale = 1)
{
    Canvas c = bar(w, h, fill, edge);
    const int tw = (int)std::string(s).size() * (MKFACE_WIDTH + 1) * scale;
    c.text(s, (w - tw) / 2 + scale, (h - MKFACE_BASELINE * scale) / 2, scale, ink);
    return c;
}

// An arrow of a d-pad: a filled triangle pointing up, down, left or right.
Canvas arrow(int w, int h, int dir, uint32_t ink)
{
    Canvas c(w, h, 0x00000000);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float fx = (x + 0.5f) / w, fy = (y + 0.5f) / h;
            const float along = dir == 0 ? fy : dir == 1 ? 1 - fy : dir == 2 ? fx : 1 - fx;
            const float across = dir < 2 ? fx : fy;
            if (across - 0.5f <= along * 0.5f && 0.5f - across <= along * 0.5f)
                c.set(x, y, ink);
        }
    return c;
}

// A round replay button with a symbol.
Canvas knob(int w, int h, uint32_t ground, const char* symbol)
{
    Canvas c(w, h, 0x00000000);
    c.disc(w, h, (w < h ? w : h) - 1, ground);
    c.text(symbol, (w - (int)std::string(symbol).size() * (MKFACE_WIDTH + 1)) / 2 + 1, (h - MKFACE_BASELINE) / 2,
           1, WHITE);
    return c;
}

// The star button's frame n of 17 and its "go" picture.
Canvas star(int n)
{
    Canvas c(121, 127, 0x00000000);
    const int r = 90 + (n % 12) * 3;
    c.disc(121, 127, r, n < 5 ? GOLD : (n % 2 ? YELLOW : GOLD));
    c.text("GO", 40, 48, 4, NAVY);
    return c;
}

// The statistics page's pitch under its three territory boxes (defence,
// midfield, attack), which cover all but its lowest ten rows: a pitch
// with its lines, and in that strip the boxes' labels under each.
Canvas territory()
{
    Canvas c(188, 58, GREEN);
    for (int x = 0; x < 188; x += 24)
        c.rect(x, 1, 12, 46, 0xFF329848);   // mown stripes
    c.frame(0, 0, 188, 47, WHITE);
    c.rect(93, 0, 2, 47, WHITE);
    c.frame(0, 12, 22, 23, WHITE), c.frame(166, 12, 22, 23, WHITE);
    c.rect(0, 47, 188, 11, NAVY);
    c.frame(0, 0, 188, 58, WHITE);
    // Under the boxes at 4..56, 68..120 and 131..183 of the picture.
    const char* labels[3] = {"DEF", "MID", "ATT"};
    const int centres[3] = {30, 94, 157};
    for (int i = 0; i < 3; ++i)
        c.text(labels[i], centres[i] - 8, 49, 1, WHITE);
    return c;
}

struct Pic {
    std::string name;
    Canvas c;
};

// Shapes placed left to right in rows on one 256 x 256 page.
bool pack(const std::vector<Pic>& pics, std::vector<SheetShape>& out, const char* sheet)
{
    int x = 0, y = 0, row = 0;
    for (const Pic& p : pics) {
        if (x + p.c.w > PAGE) {
            x = 0;
            y += row;
            row = 0;
        }
        if (y + p.c.h > PAGE) {
            fprintf(stderr, "mkdata: %s does not fit its page at %s\n", sheet, p.name.c_str());
            return false;
        }
        out.push_back(p.c.shape(p.name, x, y));
        x += p.c.w;
        row = p.c.h > row ? p.c.h : row;
    }
    return true;
}

bool writeSheet(const std::string& path, const std::vector<Pic>& pics)
{
    std::vector<SheetShape> shapes;
    return pack(pics, shapes, path.c_str()) && mkdata_write(path, mksheet(shapes));
}

// Four star frames in the cells of a page.
std::vector<Pic> starPage(int first, int count)
{
    std::vector<Pic> pics;
    for (int i = 0; i < count; ++i) {
        char name[8];
        snprintf(name, sizeof name, first + i == 0 ? "star" : "st%02d", first + i);
        Canvas cell(128, 128, 0x00000000);
        Canvas s = star(first + i);
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                cell.set(x, y, s.px[(size_t)y * (size_t)s.w + (size_t)x]);
        pics.push_back({name, cell});
    }
    return pics;
}

// The pages' own badge picture, shown where a team has no badge entry.
Canvas plainBadge()
{
    Canvas c(120, 106, 0x00000000);
    c.disc(120, 106, 100, GREY);
    c.disc(120, 106, 84, WHITE);
    c.disc(120, 106, 76, GREY);
    return c;
}

// A team's badge in the design of its front-end badges: the shield as tall
// as the page's picture, in its middle.
Canvas teamBadge(const MkFeTeam& team)
{
    constexpr int H = 106, W = H * MKFE_BADGEW / MKFE_BADGEH;
    const std::vector<uint32_t> px = mkfe_badgePixels(team, W, H, 2);
    Canvas c(120, H, 0x00000000);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            c.set(x + (120 - W) / 2, y, px[size_t(y) * size_t(W) + size_t(x)]);
    return c;
}

// Entry "BA%02d" of each team's badge number: its id less 'base'.
bool badgeSheet(const std::string& path, const std::vector<MkFeTeam>& teams, int base)
{
    std::vector<SheetShape> shapes;
    int i = 0;
    for (const MkFeTeam& t : teams) {
        char name[8];
        snprintf(name, sizeof name, "BA%02d", t.id - base);
        // A source sheet, never made into a texture: shapes in a column.
        shapes.push_back(teamBadge(t).shape(name, 0, (i++ % 16) * 106));
    }
    return mkdata_write(path, mksheet(shapes));
}

// The badge sheets of the database's teams (1-38, 39-80) and the custom
// designs (81 and up, numbered from 1).
bool badgeSheets(const std::string& folder)
{
    const std::vector<MkFeTeam> all = mkfront_teams(80);
    const std::vector<MkFeTeam> home(all.begin(), all.begin() + std::min<size_t>(38, all.size()));
    const std::vector<MkFeTeam> world(all.begin() + (long)home.size(), all.end());
    return badgeSheet(folder + "BadgesEng.fsh", home, 0) && badgeSheet(folder + "BadgesWorld.fsh", world, 0) &&
           badgeSheet(folder + "BadgesCustom.fsh", mkfe_customTeams(), 80);
}

} // namespace

bool mkmenus(const std::string& dir)
{
    const std::string pm = dir + "/artingame/popups/Pause_Menu/";
    std::vector<Pic> p1 = {
        {"home", plainBadge()},
        {"away", plainBadge()},
        {"blmb", bar(204, 32, NAVY, EDGE)},
        {"mous", arrow(32, 32, 0, WHITE)},
        {"vs", label(29, 29, BLUE, EDGE, "VS", WHITE)},
        {"mbwh", bar(188, 10, WHITE, WHITE)},
        {"sbwh", bar(118, 10, WHITE, WHITE)},
        {"bbox", bar(8, 8, EDGE, EDGE)},
        {"linh", bar(8, 2, EDGE, EDGE)},
        {"linv", bar(2, 8, EDGE, EDGE)},
    };
    std::vector<Pic> p2 = {
        {"bllb", bar(214, 32, BLUE, EDGE)},  {"lbhl", bar(214, 32, LIGHT, WHITE)},
        {"yllb", bar(214, 32, YELLOW, WHITE)}, {"blob", bar(214, 32, NAVY, EDGE)},
        {"bohl", bar(214, 32, LIGHT, WHITE)}, {"ttle", bar(100, 34, YELLOW, EDGE)},
        {"lgtl", bar(150, 34, YELLOW, EDGE)},
    };
    std::vector<Pic> s3 = starPage(16, 1);
    s3.push_back({"go", [] {
                      Canvas c(128, 128, 0x00000000);
                      c.disc(121, 127, 116, GREEN);
                      c.text("GO", 40, 48, 4, WHITE);
                      return c;
                  }()});
    std::vector<Pic> s4 = {
        {"ptch", territory()},
        {"glow", bar(52, 52, LIGHT, WHITE)},
        {"dial", [] {
             Canvas c(79, 68, 0x00000000);
             c.disc(158, 136, 130, NAVY);
             c.disc(158, 136, 110, BLUE);
             return c;
         }()},
        {"rtst", [] {
             // A light plate: the page writes the team's rating on it in black.
             Canvas c = bar(95, 88, PALE, EDGE);
             c.text("RATING", 30, 6, 1, NAVY);
             return c;
         }()},
        {"bxst", bar(198, 32, NAVY, EDGE)},
        {"esbb", bar(91, 32, BLUE, EDGE)},
    };
    std::vector<Pic> s5 = {
        {"boxb", bar(193, 86, NAVY, EDGE)},
        {"borh", bar(8, 4, EDGE, EDGE)},
        {"borv", bar(4, 8, EDGE, EDGE)},
        {"butn", bar(78, 44, BLUE, EDGE)},
        {"buth", bar(78, 44, LIGHT, WHITE)},
    };
    for (int i = 0; i < 12; ++i) {
        char name[8];
        snprintf(name, sizeof name, i ? "sc%02d" : "sctl", i);
        s5.push_back({name, bar(75, 17, i % 2 ? LIGHT : BLUE, i < 6 ? EDGE : YELLOW)});
    }
    s5.push_back({"ssel", bar(75, 17, YELLOW, WHITE)});
    for (int i = 1; i <= 6; ++i) {
        char name[8];
        snprintf(name, sizeof name, "aro%d", i);
        Canvas c(44, 34, 0x00000000);
        Canvas a = arrow(44 - 6 * (i - 1) % 12, 34, 2, i == 6 ? YELLOW : WHITE);
        for (int y = 0; y < a.h; ++y)
            for (int x = 0; x < a.w; ++x)
                c.set(x, y, a.px[(size_t)y * (size_t)a.w + (size_t)x]);
        s4.push_back({name, c});
    }
    std::vector<Pic> r1 = {
        {"dpr", [] {
             Canvas c(102, 102, 0x00000000);
             c.disc(204, 204, 200, NAVY);
             c.disc(204, 204, 60, BLUE);
             return c;
         }()},
        {"dpad", [] {
             Canvas c(61, 61, 0x00000000);
             c.rect(20, 0, 21, 61, NAVY);
             c.rect(0, 20, 61, 21, NAVY);
             return c;
         }()},
        {"repo", knob(51, 56, RED, "")},
        {"repc", knob(33, 33, WHITE, "R")},
        {"bufb", bar(220, 10, NAVY, EDGE)},
        {"bufo", bar(216, 6, YELLOW, YELLOW)},
        {"bubl", bar(2, 12, WHITE, WHITE)},
        {"line", bar(2, 12, EDGE, EDGE)},
        {"anrm", knob(38, 37, BLUE, "A")},
        {"asel", knob(38, 37, YELLOW, "A")},
        {"bnrm", knob(38, 37, BLUE, "B")},
        {"bsel", knob(38, 37, YELLOW, "B")},
    };
    const char* small[][3] = {{"play", "plsl", ">"}, {"paus", "pusl", "="},  {"crot", "crsl", "@"},
                              {"zmin", "zisl", "+"}, {"zmot", "zosl", "-"}, {"fdec", "fdsl", "<"},
                              {"finc", "fisl", ">"}, {"rewd", "rwsl", "<<"}, {"ffwd", "ffsl", ">>"}};
    for (const auto& s : small) {
        r1.push_back({s[0], knob(24, 24, BLUE, s[2])});
        r1.push_back({s[1], knob(24, 24, YELLOW, s[2])});
    }
    r1.push_back({"arup", arrow(26, 16, 1, WHITE)});
    r1.push_back({"ardn", arrow(26, 16, 0, WHITE)});
    r1.push_back({"arlf", arrow(16, 26, 3, WHITE)});
    r1.push_back({"arrt", arrow(16, 26, 2, WHITE)});
    return writeSheet(pm + "Pause1.fsh", p1) && writeSheet(pm + "Pause2.fsh", p2) &&
           writeSheet(pm + "Pause3.fsh", starPage(0, 4)) && writeSheet(pm + "Pause4.fsh", starPage(4, 4)) &&
           writeSheet(pm + "Start1.fsh", starPage(8, 4)) && writeSheet(pm + "Start2.fsh", starPage(12, 4)) &&
           writeSheet(pm + "Start3.fsh", s3) && writeSheet(pm + "Start4.fsh", s4) &&
           writeSheet(pm + "Start5.fsh", s5) && writeSheet(dir + "/artingame/replay/replay1.fsh", r1) &&
           badgeSheets(pm);
}
