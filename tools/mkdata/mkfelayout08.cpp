// The line-up's layout (mkfelayout08.h).
#include "mkfelayout08.h"

#include <cstdio>

namespace {

// The line-up's title and its position strings (goalkeeper, defence,
// midfield, attack).
enum : int { STR_LINEUPS = 1597, STR_GOALKEEPER = 456 };

} // namespace

// SC08, the line-up: per side the team's name and rating, a framed panel
// of eleven rows (shirt, name, position, rating), rules between the rows
// with a marker at their left ends.
MkLayoutFile mklayout_sc08()
{
    std::vector<MkLayObject> o;
    // The pieces are collected in order, backdrop first, so that the panels and texts pushed later
    // come after it in the layout.
    o.push_back(mklayout_picture("BK08", "BKMP", "BAK1", 0, 0, 640, 480));
    o.push_back(mklayout_caption("TI08", STR_LINEUPS, 0, 10, 640, 28));
    // Eleven rows of 26 make a panel 286 high; it starts two above TOP, so it runs from y 76 to
    // 362.
    constexpr int TOP = 78, ROW = 26, ROWS = 11;
    struct Side {
        int x;
        const char *team, *rating, *body, *left, *right, *name, *score, *shirt, *position, *rule;
        int marker;
    };
    // With their 4 wide edges the panels meet in the middle: the left one's body ends at 12 + 304
    // = 316 and its edge at 320, where the right one's edge begins (324 - 4).
    const Side sides[2] = {{12, "CL00", "SA01", "WL21", "WL22", "WL23", "NE", "ST", "PL", "PP", "WX", 2},
                           {324, "CB00", "SA02", "WL20", "WL24", "WL25", "NW", "SS", "PM", "PR", "WY", 13}};
    auto text = [](const std::string& name, int x, int y, int width, const char* at) {
        MkLayObject t = mklayout_object(0, name, x, y, width, 24);
        t.colour = "wite";
        t.textxy = at;
        return t;
    };
    // Two letters and two digits, so "NE" and 3 give "NE03"; with the terminator that is five of
    // the eight bytes.
    auto numbered = [](const char* prefix, int n) {
        char id[8];
        snprintf(id, sizeof id, "%.2s%02d", prefix, n);
        return std::string(id);
    };
    for (const Side& s : sides) {
        o.push_back(text(s.team, s.x, 44, 232, "4, 4, 0"));
        MkLayObject rating = text(s.rating, s.x + 240, 44, 64, "0, 4, 2");
        rating.text = 0;
        o.push_back(rating);
        o.push_back(mklayout_picture(s.body, "LU01", "ROWS", s.x, TOP - 2, 304, ROWS * ROW));
        o.push_back(mklayout_picture(s.left, "LU01", "EDGE", s.x - 4, TOP - 2, 4, ROWS * ROW));
        o.push_back(mklayout_picture(s.right, "LU01", "EDGE", s.x + 304, TOP - 2, 4, ROWS * ROW));
        for (int r = 0; r < ROWS; r++) {
            const int y = TOP + r * ROW;
            o.push_back(text(numbered(s.shirt, r), s.x + 4, y, 32, "0, 4, 2"));
            o.push_back(text(numbered(s.name, r), s.x + 40, y, 156, "4, 4, 0"));
            // Each position cell starts out with the goalkeeper's string, whatever its row.
            MkLayObject pos = mklayout_picture(numbered(s.position, r), "LU01", "UB00", s.x + 200, y + 1, 56, 22);
            pos.text = STR_GOALKEEPER;
            pos.colour = "wite";
            pos.textxy = "0, 3, 2";
            o.push_back(pos);
            o.push_back(text(numbered(s.score, r), s.x + 260, y, 40, "0, 4, 2"));
        }
        // Eleven rows have ten gaps, hence r + 1 < ROWS; the first rule lies at 78 + 26 - 3 = 101,
        // the last at 335.
        for (int r = 0; r + 1 < ROWS; r++) {
            const int y = TOP + (r + 1) * ROW - 3;
            o.push_back(mklayout_picture(numbered(s.rule, r), "LU01", "RULE", s.x + 14, y, 284, 2));
            // Both sides share the "SR" prefix, so the start numbers keep the names apart: SR02 to
            // SR11 on the left, SR13 to SR22 on the right. Starting 5 above a rule 2 high centres
            // the 12 high marker on it.
            o.push_back(mklayout_picture(numbered("SR", r + s.marker), "BUAN", "SA00", s.x + 2, y - 5, 12, 12));
        }
    }
    // No badge backdrops: the panels fill the screen.
    std::vector<MkLayObject> all = mklayout_screenstart(false);
    all.insert(all.end(), o.begin(), o.end());
    for (const MkLayObject& c : mklayout_screenend())
        all.push_back(c);
    return mklayout_screenfile("SC08", mklayout_text("; SC08: the line-up of both teams before a match", all));
}

std::vector<MkLayoutString> mklayout_sc08strings()
{
    // The position strings take four ids in a row from STR_GOALKEEPER, 456 to 459.
    return {
        {STR_LINEUPS, "Team line-ups", "Die Aufstellungen"},
        {STR_GOALKEEPER, "GK", "TW"},
        {STR_GOALKEEPER + 1, "DEF", "ABW"},
        {STR_GOALKEEPER + 2, "MID", "MIT"},
        {STR_GOALKEEPER + 3, "ATT", "ANG"},
    };
}
