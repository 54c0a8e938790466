// The competition screens' layouts: the set-up of a new season (SC50) and
// of a custom cup (SC55), their options (SC49), the match options between
// matches (SC62), the season's hubs (SC58 the next match, SC59 the user
// teams) and the hub of a friendly or custom cup (SC07).
#include "mkfelayout.h"

#include <cstdio>
#include <string>

namespace {

// Texts are named by number. The ids from 1705 to 1722 and from 1860 to 1864 get their words in
// mklayout_competitionstrings below; the others, such as STR_CONTINUE or STR_RATING's neighbours
// from 1795 on, are used here without a text in that list. A number changed here must change
// wherever else the same text is numbered, as mkfelayout88.cpp does for 1713, 1715 and 1719.
enum : int {
    STR_SEASONSETUP = 1705, STR_CUPSETUP = 1706, STR_COMPOPTIONS = 1707,
    STR_ONEMATCH = 1709, STR_FULLLENGTH = 1710, STR_TWOMATCHES = 1711, STR_NEXTMATCH = 1712,
    STR_FIXTURES = 1713, STR_TEAM = 1714, STR_MAINMENU = 1715, STR_PLAY = 1716, STR_USERTEAMS = 1717,
    STR_LASTMATCH = 1718, STR_CALENDAR = 1719, STR_MATCHOPTIONS = 1720, STR_MATCHROWS = 1721,
    STR_CONTINUE = 265, STR_HARD = 51, STR_NORMAL = 52, STR_EASY = 53, STR_ON = 55, STR_OFF = 56,
    STR_AUTO = 116, STR_OPTIONS = 11, STR_BACK = 1583, STR_FRIENDLY = 9, STR_RATING = 1722,
    // The statistics screens' names (their strings: mkfelayout89.cpp).
    STR_PLAYERSTATS = 1795, STR_TEAMSTATS = 1799, STR_SQUADSTATS = 1801, STR_TEAMPROFILE = 1802,
    STR_SEASONRECORD = 1807, STR_USERRECORD = 1809,
    STR_COMPUTERTEAM = 1860, STR_LEAVEOUT = 1861, STR_DIFFICULTY = 1862, STR_INJURIES = 1863,
    STR_SUSPENSIONS = 1864,
    STR_DEVELOP = 1815, STR_TRANSFERS = 1828,
};

// The height of an option row, also passed to the helpers that finish a screen. SC62 uses it as
// the distance between rows too, so a new value moves its rows and stretches its label object.
constexpr int ROW = 32;

// A text of the screen's own (empty until the screen sets it).
MkLayObject text(const std::string& name, int x, int y, int width, int align = 2)
{
    // The height is fixed at 28 and the text starts 5 down. The last number of textxy is the
    // alignment: 2 centres, so the text starts from 0, while 0 sets it left with an inset of 6.
    MkLayObject o = mklayout_object(0, name, x, y, width, 28);
    o.text = 0;
    o.colour = "wite";
    o.textxy = std::string(align == 2 ? "0" : "6") + ", 5, " + std::to_string(align);
    return o;
}

// A marker beside a team button: the shape and text the screen sets.
MkLayObject marker(int n, int x, int y, int width, int height)
{
    // Two units are taken off the top and the bottom, so a marker looks set into its row: beside a
    // button 32 high at y 64 it runs from 66 to 94. It bears the same number as its button, which
    // pairs pr07 with TM07 or CT07.
    MkLayObject o = mklayout_picture(mklayout_two("pr", n), "SN01", "pr01", x, y + 2, width, height - 4);
    o.text = STR_AUTO;
    o.colour = "wite";
    o.textxy = "0, 4, 2";
    return o;
}

MkLayObject arrow(const std::string& name, int x, int y, bool left)
{
    return mklayout_arrow(name, x, y, left);
}

// ---- SC50 and SC55: the teams of a new competition ----

// Team buttons in columns of 'rows', each with its marker to the right
// (the button, then its marker, within 'step'); the arrows go where the
// buttons lie.
struct Grid {
    // The step must hold the button, a gap of 4 and the marker: 220 + 4 + 64 = 288 of 304 for a
    // season, 196 + 4 + 100 = 300 of 312 for a cup. Likewise the pitch must exceed the height, or
    // the rows would overlap.
    int rows, x0, step, width, markerWidth, y0, pitch, height;
};

// Fills the grid downwards first and then column by column, counting from 1. The markers take
// their names from n alone, without the prefix, so a second grid on the same screen would repeat
// them.
void teamgrid(std::vector<MkLayObject>& o, const char* prefix, int count, const Grid& g)
{
    for (int n = 1; n <= count; n++) {
        // Integer division picks the column and the remainder the row. For team 13 of a season, 12
        // / 10 = 1 gives x = 24 + 304 = 328, and 12 % 10 = 2 gives y = 64 + 2 * 36 = 136; its
        // marker then starts at 328 + 220 + 4 = 552.
        const int x = g.x0 + (n - 1) / g.rows * g.step, y = g.y0 + (n - 1) % g.rows * g.pitch;
        MkLayObject b = mklayout_button(mklayout_two(prefix, n), -1, x, y, g.width, 9, "", "");
        b.text = 0;
        b.height = g.height;
        // Places a text line about 20 high in the middle: a season's button of 32 starts it 6
        // down, a cup's of 28 starts it 4 down.
        b.textxy = "8, " + std::to_string(g.height / 2 - 10) + ", 0";
        o.push_back(b);
        o.push_back(marker(n, x + g.width + 4, y, g.markerWidth, g.height));
    }
}

// The button and the icon beside it take the same target, so both ways forward stay in step. The
// icon starts at 548, which is the button's 340 + 200 and a gap of 8. The grids have to end above
// y 432: the season's ends at 420 and the cup's at 418.
void setupfooter(std::vector<MkLayObject>& o, const std::string& next)
{
    o.push_back(mklayout_button("BT01", STR_CONTINUE, 340, 432, 200, 9, next, ""));
    o.push_back(mklayout_button("BT02", STR_MAINMENU, 100, 432, 200, 9, "SC01", ""));
    o.push_back(mklayout_icon("BT26", "IC04", 548, 432, 8, next));
}

// A set-up screen: the highlight's pieces, then the user panel over all;
// the panel's third button leaves the team out (a custom cup only), its
// fourth makes it a computer team.
std::string setupscreen(const std::string& comment, std::vector<MkLayObject> o)
{
    // The order matters: the panel's objects are appended last so that they lie above the grid and
    // the highlight.
    mklayout_highlightpieces(o, ROW);
    // Each p is a copy, so the new texts go into this screen's objects alone. The buttons are
    // found by name and numbered from 0, which makes WB02 the third; if the panel renamed them,
    // these two texts would quietly stay as the panel set them.
    for (MkLayObject p : mklayout_userpanel()) {
        if (p.name == "WB02")
            p.text = STR_LEAVEOUT;
        else if (p.name == "WB03")
            p.text = STR_COMPUTERTEAM;
        o.push_back(p);
    }
    return mklayout_screen(comment, o);
}

std::string seasonsetup()
{
    std::vector<MkLayObject> o = {mklayout_backdrop("BKSN"), mklayout_caption("TI50", STR_SEASONSETUP, 0, 16, 640, 36)};
    // Twenty teams make two full columns of ten. The last button starts at y 64 + 9 * 36 = 388 and
    // ends at 420, 12 above the footer.
    teamgrid(o, "TM", 20, Grid{10, 24, 304, 220, 64, 64, 36, 32});
    setupfooter(o, "SC49");
    return setupscreen("; SC50: the teams of a new season, up to four of them managed by users", o);
}

std::string cupsetup()
{
    // The 24 teams on offer are more than the twenty that string 421 names as the most that can
    // enter, so the grid is sized for the choice and not for the entries.
    std::vector<MkLayObject> o = {mklayout_backdrop("BKCS"), mklayout_caption("TI55", STR_CUPSETUP, 0, 16, 640, 36)};
    // Two columns: room for a club's whole name and a marker's "No user".
    teamgrid(o, "CT", 24, Grid{12, 16, 312, 196, 100, 60, 30, 28});
    setupfooter(o, "SC49");
    return setupscreen("; SC55: the teams of a new custom cup: out, a computer team or a user's", o);
}

// ---- SC49: a new competition's options ----

std::string options()
{
    std::vector<MkLayObject> o = {mklayout_backdrop("BKSN"), mklayout_caption("TI49", STR_COMPOPTIONS, 0, 40, 640, 36)};
    // Prefixes of the choices' names: the column from 0 to 2 follows, so the third choice for
    // injuries is IJ02. The order here must match the rows of texts and names below.
    const char* rows[3] = {"DF", "IJ", "MB"};
    const int texts[3][3] = {{STR_HARD, STR_NORMAL, STR_EASY}, {STR_OFF, STR_ONEMATCH, STR_FULLLENGTH},
                             {STR_OFF, STR_ONEMATCH, STR_TWOMATCHES}};
    // Each row's name is its button's text (a custom cup renames the first).
    const int names[3] = {STR_DIFFICULTY, STR_INJURIES, STR_SUSPENSIONS};
    for (int r = 0; r < 3; r++) {
        const int y = 120 + r * 56;
        // Up and down form a ring of the three rows and BT04. Row 0 goes up to BT04 and down to
        // BT02, row 1 to BT01 and BT03, and row 2 up to BT02 and down to BT04.
        const std::string up = r == 0 ? "BT04" : mklayout_two("BT", r), down = r == 2 ? "BT04" : mklayout_two("BT", r + 2);
        MkLayObject row = mklayout_object(4, mklayout_two("BT", r + 1), 40, y, 180, ROW);
        row.subtype = "9";
        row.udlr = mklayout_udlr(up, down);
        row.text = names[r];
        row.colour = "wite";
        row.textxy = "8, 6, 0";
        o.push_back(row);
        for (int c = 0; c < 3; c++) {
            MkLayObject choice = mklayout_picture(mklayout_two(rows[r], c), "BUTT", c ? "BZ01" : "BZ00", 232 + c * 128, y, 120, ROW);
            // The first row's pictures carry no string of their own. Their words are separate
            // captions, TB01 to TB03, with the same place and size, pushed after the picture so
            // that they lie on top of it.
            choice.text = r == 0 ? -1 : texts[r][c];
            choice.colour = "wite";
            choice.textxy = "0, 6, 2";
            o.push_back(choice);
            if (r == 0) {
                MkLayObject t = mklayout_caption(mklayout_two("TB", c + 1), texts[0][c], 232 + c * 128, y, 120, ROW);
                t.textxy = "0, 6, 2";
                o.push_back(t);
            }
        }
    }
    o.push_back(
        mklayout_button("BT04", STR_CONTINUE, 220, 330, 200, 9, "SC58", mklayout_udlr("BT03", "BT01", "BT05", "BT05")));
    // BT05 lies outside the vertical ring: the rows and BT04 reach it by left or right from BT04
    // alone. From here up returns to BT04 and down starts again at BT01.
    o.push_back(
        mklayout_button("BT05", STR_MAINMENU, 220, 380, 200, 9, "SC01", mklayout_udlr("BT04", "BT01", "BT04", "BT04")));
    o.push_back(mklayout_icon("BT27", "IC04", 428, 330, 8, "SC58"));
    return mklayout_tabbedscreen("; SC49: a new season's or custom cup's options", o, ROW);
}

// ---- SC62: the match options between matches ----

std::string matchoptions()
{
    std::vector<MkLayObject> o = {mklayout_backdrop("BKSN"),
                                  mklayout_caption("TI62", STR_MATCHOPTIONS, 0, 40, 640, 36)};
    // One label text of five lines: the rows keep its line pitch.
    const int x = 60, sx = 300, top = 110;
    // Captures top by reference and gives a row's upper edge: 110 for row 0, 238 for row 4. The
    // labels, rows and settings all take their places from it, so they move together.
    auto y = [&](int r) { return top + r * ROW; };
    MkLayObject labels = mklayout_object(0, "LB62", x, y(0), 220, 5 * ROW);
    labels.text = STR_MATCHROWS;
    labels.colour = "wite";
    labels.textxy = "8, 10, 0";
    // The screen order, not the number order: these five follow the lines of STR_MATCHROWS from
    // the game speed to the computer tactics. A line moved in that string needs the same move here
    // and in statuses.
    const char* rows[5] = {"BT00", "BT06", "BT01", "BT02", "BT03"};
    for (int r = 0; r < 5; r++) {
        MkLayObject row = mklayout_object(4, rows[r], x, y(r), 220, ROW - 2);
        // The first row holds a slider and gets a subtype of its own; the other four are switches.
        row.subtype = r == 0 ? "1" : "9";
        // The neighbours come from the list's order, with BT04 closing the ring at both ends. For
        // r = 2, BT01 goes up to BT06 and down to BT02.
        row.udlr = mklayout_udlr(r == 0 ? "BT04" : rows[r - 1], r == 4 ? "BT04" : rows[r + 1]);
        o.push_back(row);
    }
    o.push_back(labels);
    o.push_back(arrow("AR00", sx, y(0), true));
    // The slider's two halves are 80 wide each and meet at sx + 108. The knob is 16 wide and
    // starts at sx + 100, so the layout places its middle on the join.
    o.push_back(mklayout_picture("yw01", "CL01", "yw01", sx + 28, y(0) + 14, 80, 8));
    o.push_back(mklayout_picture("wh00", "CL01", "wh01", sx + 108, y(0) + 14, 80, 8));
    o.push_back(mklayout_picture("PI01", "SN01", "KNOB", sx + 100, y(0) + 2, 16, 32));
    o.push_back(arrow("AR01", sx + 196, y(0), false));
    // These stand for rows 1 to 4, hence the r - 1 below. The numbers do not follow the buttons':
    // yw06 belongs to BT06, but yw02 to BT01, yw03 to BT02 and yw04 to BT03.
    const char* statuses[4] = {"yw06", "yw02", "yw03", "yw04"};
    for (int r = 1; r < 5; r++) {
        MkLayObject s = mklayout_picture(statuses[r - 1], "BUTT", "BZ01", sx, y(r) + 2, 160, ROW - 4);
        s.text = STR_ON;
        s.colour = "wite";
        s.textxy = "0, 4, 2";
        o.push_back(s);
    }
    o.push_back(mklayout_button("BT04", STR_BACK, 220, 380, 200, 9, "SC58", mklayout_udlr("BT03", "BT00")));
    o.push_back(mklayout_icon("BT72", "IC04", 428, 380, 8, "SC58"));
    return mklayout_tabbedscreen("; SC62: the match options between a competition's matches", o, ROW);
}

// ---- SC58, SC59, SC07: the hubs ----

// The next match: the competition's name, both teams' names under their
// badges, the "vs" marker between.
void fixture(std::vector<MkLayObject>& o, int slot)
{
    // Slot 0 means none: SC58 passes 0 and gets plain objects, while SC07 passes 6 and gets the
    // four pieces together in that slot.
    auto put = [&](MkLayObject t) { o.push_back(slot ? mklayout_inslot(t, slot) : t); };
    put(text("DA07", 0, 96, 640));
    // The two names mirror each other: the left one starts 8 from the left edge, and the right one
    // ends at 428 + 204 = 632, 8 from the right edge of 640.
    put(text("TE07", 8, 392, 204));
    put(text("TE08", 428, 392, 204));
    put(mklayout_picture("VS00", "SN01", "VS00", 288, 220, 64, 40));
}

std::string nextmatch()
{
    std::vector<MkLayObject> o = {mklayout_backdrop("BKSN"), mklayout_caption("TI58", STR_NEXTMATCH, 0, 40, 640, 36)};
    fixture(o, 0);
    // Down leads from BT06 through BT01, BT04, BT05 and BT07 back to BT06, and up runs the same
    // ring backwards. A button added or removed needs the neighbours on both sides changed. The
    // wide gap below this button leaves room for the "vs" marker at y 220 to 260.
    o.push_back(mklayout_button("BT06", STR_PLAY, 220, 180, 200, 9, "SC69", mklayout_udlr("BT07", "BT01")));
    o.push_back(mklayout_button("BT01", STR_FIXTURES, 220, 280, 200, 9, "SC10", mklayout_udlr("BT06", "BT04")));
    o.push_back(mklayout_button("BT04", STR_TEAM, 220, 320, 200, 9, "SC59", mklayout_udlr("BT01", "BT05")));
    o.push_back(mklayout_button("BT05", STR_OPTIONS, 220, 360, 200, 9, "SC31", mklayout_udlr("BT04", "BT07")));
    o.push_back(mklayout_button("BT07", STR_MAINMENU, 220, 420, 200, 9, "SC01", mklayout_udlr("BT05", "BT06")));
    // The icons repeat the targets of the buttons they stand beside, so a button sent to another
    // screen needs its icon sent there too.
    o.push_back(mklayout_icon("BT16", "IC04", 428, 180, 8, "SC69"));
    o.push_back(mklayout_icon("BT99", "IC05", 428, 280, 9, "SC10"));
    o.push_back(mklayout_icon("BT87", "IC06", 428, 320, 10, "SC59"));
    o.push_back(mklayout_icon("BT70", "IC07", 428, 360, 11, "SC31"));
    return mklayout_tabbedscreen("; SC58: a season's next match: the fixture, the way to it and the season's screens",
                                 o, ROW);
}

std::string userteams()
{
    std::vector<MkLayObject> o = {mklayout_backdrop("BKSN"), mklayout_caption("TI59", STR_USERTEAMS, 0, 40, 640, 36)};
    o.push_back(mklayout_picture("ML01", "BUTT", "BZ02", 176, 100, 288, 48));
    // The origin of the team switch; its frame, arrows and lines are placed from here. The plate
    // ML01 above has fixed numbers and would have to be moved by hand.
    const int bx = 192, by = 108;
    MkLayObject sw = mklayout_button("BT01", 0, bx, by, 256, 1, "", mklayout_udlr("BT10", "YW01"));
    sw.text = 0;
    o.push_back(sw);
    // Top, bottom, left and right strips, 4 thick. The first two are 256 + 2 * 4 = 264 wide and so
    // close the corners; the side strips fill the 32 between them.
    const int frame[4][4] = {{bx - 4, by - 4, 264, 4}, {bx - 4, by + ROW, 264, 4}, {bx - 4, by, 4, ROW}, {bx + 256, by, 4, ROW}};
    for (int k = 0; k < 4; k++)
        o.push_back(mklayout_picture(mklayout_two("SR", k), "CL01", "bk01", frame[k][0], frame[k][1], frame[k][2], frame[k][3]));
    o.push_back(arrow("AR00", bx - 32, by, true));
    o.push_back(arrow("AR01", bx + 268, by, false));
    o.push_back(mklayout_picture("wh34", "CL01", "wh01", bx - 40, by + ROW + 8, 336, 2));
    o.push_back(mklayout_picture("wh39", "CL01", "wh01", bx - 40, by - 10, 4, ROW + 20));
    o.push_back(mklayout_picture("wh40", "CL01", "wh01", bx + 300, by - 10, 4, ROW + 20));
    o.push_back(mklayout_picture("BA01", "MB01", "BADG", 300, 168, 40, 48));
    MkLayObject rating = mklayout_button("YW01", STR_RATING, 192, 232, 256, 1, "", mklayout_udlr("BT01", "BT10"));
    rating.textxy = "12, 6, 0";
    o.push_back(rating);
    // The rating's figure is a separate text, pushed after the button and lying inside its right
    // part: the button ends at 448, this at 436.
    MkLayObject st = text("st03", 372, 234, 64);
    o.push_back(st);
    o.push_back(arrow("AR02", 456, 232, false));
    // Three columns start here. Going up from the top buttons BT10, BT11 and BT14 leads to YW01,
    // and going down from the bottom ones BT09, BT16 and BT08 leads to BT01. Sideways the first
    // two rows are rings: right from BT10 comes BT14, then BT11, then BT10 again.
    o.push_back(
        mklayout_button("BT10", STR_BACK, 220, 300, 200, 9, "SC58", mklayout_udlr("YW01", "BT06", "BT11", "BT14")));
    o.push_back(mklayout_button("BT06", STR_LASTMATCH, 220, 340, 200, 9, "SC22",
                                mklayout_udlr("BT10", "BT09", "BT12", "BT15")));
    o.push_back(
        mklayout_button("BT09", STR_CALENDAR, 220, 380, 200, 9, "SC26", mklayout_udlr("BT06", "BT01", "BT13", "BT07")));
    // The season's statistics: the competition's players and teams and the
    // user team's squad on the left, its season record and profile on the
    // right, with the squad screens under them: developing the players,
    // transfers.
    o.push_back(mklayout_button("BT11", STR_PLAYERSTATS, 16, 300, 196, 9, "SC28",
                                mklayout_udlr("YW01", "BT12", "BT14", "BT10")));
    o.push_back(
        mklayout_button("BT12", STR_TEAMSTATS, 16, 340, 196, 9, "SC29", mklayout_udlr("BT11", "BT13", "BT15", "BT06")));
    o.push_back(mklayout_button("BT13", STR_SQUADSTATS, 16, 380, 196, 9, "SC61",
                                mklayout_udlr("BT12", "BT16", "BT08", "BT09")));
    // The fourth row has no middle button, so left and right both lead to BT08.
    o.push_back(mklayout_button("BT16", STR_USERRECORD, 16, 420, 196, 9, "SC24",
                                mklayout_udlr("BT13", "BT01", "BT08", "BT08")));
    o.push_back(mklayout_button("BT14", STR_SEASONRECORD, 466, 300, 166, 9, "SC60",
                                mklayout_udlr("YW01", "BT15", "BT10", "BT11")));
    o.push_back(mklayout_button("BT15", STR_TEAMPROFILE, 466, 340, 166, 9, "SC42",
                                mklayout_udlr("BT14", "BT07", "BT06", "BT12")));
    o.push_back(
        mklayout_button("BT07", STR_DEVELOP, 466, 380, 166, 9, "SC11", mklayout_udlr("BT15", "BT08", "BT09", "BT13")));
    o.push_back(mklayout_button("BT08", STR_TRANSFERS, 466, 420, 166, 9, "SC12",
                                mklayout_udlr("BT07", "BT01", "BT09", "BT13")));
    // The right column starts at 466 instead of 428 to leave room for these icons beside the
    // middle buttons.
    o.push_back(mklayout_icon("BT33", "IC04", 428, 300, 8, "SC58"));
    o.push_back(mklayout_icon("BT59", "IC05", 428, 340, 9, "SC22"));
    return mklayout_tabbedscreen("; SC59: a season's user teams, one at a time", o, ROW);
}

std::string hub()
{
    std::vector<MkLayObject> o = {mklayout_backdrop("BKCS"), mklayout_caption("TI07", STR_NEXTMATCH, 0, 40, 640, 36)};
    fixture(o, 6);
    // This caption covers the same place as DA07, which fixture() put in slot 6. Its own slot 7
    // lets the two be told apart; shown together they would print over each other.
    o.push_back(mklayout_inslot(mklayout_caption("FR07", STR_FRIENDLY, 0, 96, 640, 28), 7));
    o.push_back(mklayout_button("BT06", STR_PLAY, 220, 180, 200, 9, "SC69", mklayout_udlr("BT07", "BT01")));
    o.push_back(arrow("AR00", 428, 180, false));
    o.push_back(mklayout_button("BT01", STR_FIXTURES, 220, 280, 200, 9, "SC10", mklayout_udlr("BT06", "BT02")));
    o.push_back(mklayout_button("BT02", STR_TEAM, 220, 320, 200, 9, "SC02", mklayout_udlr("BT01", "BT03")));
    o.push_back(mklayout_button("BT03", STR_OPTIONS, 220, 360, 200, 9, "SC31", mklayout_udlr("BT02", "BT07")));
    o.push_back(mklayout_button("BT07", STR_MAINMENU, 220, 420, 200, 9, "SC01", mklayout_udlr("BT03", "BT06")));
    // Placed at 456 and not at 428 like the other icons, because the arrow AR00 already stands
    // beside the play button.
    o.push_back(mklayout_icon("BT10", "IC04", 456, 180, 8, "SC69"));
    o.push_back(mklayout_icon("BT20", "IC05", 428, 280, 9, "SC10"));
    // This icon and the next share one place beside the team button, one leading to SC02 and the
    // other to SC59. The button itself names SC02. A change of position has to be made to both.
    o.push_back(mklayout_icon("BT25", "IC06", 428, 320, 10, "SC02"));
    o.push_back(mklayout_icon("BT87", "IC06", 428, 320, 10, "SC59"));
    o.push_back(mklayout_icon("BT70", "IC07", 428, 360, 11, "SC31"));
    return mklayout_tabbedscreen("; SC07: the hub of a friendly or a custom cup", o, ROW);
}

} // namespace

// The builders run anew on each call, and their layout text is paired with the screen's name here.
// A new screen needs its entry in this list, since the builders are local to this file.
std::vector<MkLayoutFile> mklayout_competitionfiles()
{
    return {
        mklayout_screenfile("SC50", seasonsetup()), mklayout_screenfile("SC55", cupsetup()),
        mklayout_screenfile("SC49", options()),     mklayout_screenfile("SC62", matchoptions()),
        mklayout_screenfile("SC58", nextmatch()),   mklayout_screenfile("SC59", userteams()),
        mklayout_screenfile("SC07", hub()),
    };
}

std::vector<MkLayoutString> mklayout_competitionstrings()
{
    // Each entry is an id, the English text and the German one, with umlauts spelled out as ae, oe
    // and ue. The five lines of STR_MATCHROWS must keep their number and order in both languages,
    // because SC62 sets one row beside each line.
    return {
        {200, "Format", "Modus"},
        {201, "League", "Liga"},
        {202, "Home and away", "Hin und Rueck"},
        {204, "Knock-out", "K.-o.-System"},
        {302, "Keep these changes?", "Diese Aenderungen behalten?"},
        {316, "Choose a team for at least one player.", "Mindestens ein Spieler muss eine Mannschaft waehlen."},
        {317, "Enter at least two teams.", "Mindestens zwei Mannschaften melden."},
        {421, "No more than 20 teams can enter.", "Hoechstens 20 Mannschaften koennen teilnehmen."},
        {426, "Leave the custom cup for the main menu?", "Den eigenen Pokal verlassen und zum Hauptmenue?"},
        {427, "Return to the main menu?", "Zurueck zum Hauptmenue?"},
        {STR_SEASONSETUP, "New season: choose your teams", "Neue Saison: Mannschaften waehlen"},
        {STR_CUPSETUP, "Custom cup: enter the teams", "Eigener Pokal: Mannschaften melden"},
        {STR_COMPOPTIONS, "Competition options", "Wettbewerbsoptionen"},
        {STR_ONEMATCH, "One match", "Ein Spiel"},
        {STR_FULLLENGTH, "Full length", "Volle Dauer"},
        {STR_TWOMATCHES, "Two matches", "Zwei Spiele"},
        {STR_NEXTMATCH, "Next match", "Naechstes Spiel"},
        {STR_FIXTURES, "Fixtures", "Spielplan"},
        {STR_TEAM, "Team", "Mannschaft"},
        {STR_MAINMENU, "Main menu", "Hauptmenue"},
        {STR_PLAY, "Play", "Spielen"},
        {STR_USERTEAMS, "Your teams", "Deine Mannschaften"},
        {STR_LASTMATCH, "Last match", "Letztes Spiel"},
        {STR_CALENDAR, "Calendar", "Kalender"},
        {STR_MATCHOPTIONS, "Match options", "Spieloptionen"},
        {STR_MATCHROWS, "Game speed\nDifficulty\nFixed shot power\nShot aiming\nComputer tactics",
         "Spieltempo\nSchwierigkeit\nFeste Schusskraft\nZielen\nComputer-Taktik"},
        {STR_RATING, "Team rating", "Mannschaftswert"},
        {STR_COMPUTERTEAM, "Computer team", "Computer-Team"},
        {STR_LEAVEOUT, "Leave out", "Nicht melden"},
        {STR_DIFFICULTY, "Difficulty", "Schwierigkeit"},
        {STR_INJURIES, "Injuries", "Verletzungen"},
        {STR_SUSPENSIONS, "Suspensions", "Sperren"},
    };
}
