// The season lists: fixtures and results, league tables, the team
// calendar and the season review.  Rows alternate two shades, team names
// sit left on their slabs, the figures in narrow centred columns, and a
// user team's slab turns red when the screen fills it.
#include "mkfelayout88.h"

#include <cstdio>
#include <string>

namespace {

// The first sixteen ids count up from 1779, so STR_PLAYERROWS is 1794 and the range is full. An id
// inserted among them shifts the later ones and trips the assertion below; one added at the end
// needs STR_LASTOWN pointed at it. The next number, 1795, is already STR_PLAYERSTATS in
// mkfelayout87.cpp. The second group repeats ids numbered elsewhere, so those values must stay as
// they are.
enum : int {
    STR_TABLE = 1779, STR_SAVE, STR_PLAYED, STR_WON, STR_DRAWN, STR_LOST, STR_FOR, STR_AGAINST, STR_POINTS,
    STR_NEXTFIXTURE, STR_REVIEW, STR_RECORDROWS, STR_CARDROWS, STR_FOULS, STR_PLACEROWS, STR_PLAYERROWS,
    STR_LASTOWN = STR_PLAYERROWS,
    STR_FIXTURES = 1713, STR_MAINMENU = 1715, STR_CALENDAR = 1719, STR_BACK = 1583, STR_TEAM = 19,
    STR_CUSTOMCUP = 490, STR_MONTH0 = 152, STR_HOME = 206,
};
// The screens' own strings stay within their allotted ids.
static_assert(STR_LASTOWN <= 1794);

// A text the screen writes (none until then): left (align 0) or centred.
MkLayObject text(const std::string& name, int x, int y, int width, int height, int align = 2)
{
    MkLayObject o = mklayout_object(0, name, x, y, width, height);
    o.colour = "wite";
    // Centres a line about 20 high in the object: a height of 28 starts it 4 down, 36 starts it 8
    // down. Odd remainders are dropped, so 27 gives 3.
    o.textxy = std::string(align == 2 ? "0" : "8") + ", " + std::to_string((height - 20) / 2) + ", " +
               std::to_string(align);
    return o;
}

// A label of the layout's own: a string, left-aligned; one of several
// lines starts its first line in the first row.
MkLayObject label(const std::string& name, int string, int x, int y, int width, int height, int row = 0)
{
    // Built on text() with alignment 0, which already centres a single line by the whole height.
    MkLayObject o = text(name, x, y, width, height, 0);
    o.text = string;
    if (row)
        o.textxy = "8, " + std::to_string((row - 20) / 2) + ", 0";
    return o;
}

// A slab the screen writes a team's name on ("bk01", "rd01" for a user's).
MkLayObject slab(const std::string& name, int x, int y, int width, int height)
{
    // A picture that also takes a text, so the screen can change the shape and the name on the
    // same object.
    MkLayObject o = mklayout_picture(name, "CL01", "bk01", x, y, width, height);
    o.colour = "wite";
    o.textxy = "8, " + std::to_string((height - 20) / 2) + ", 0";
    return o;
}

// The row's shade behind it: the rows alternate two.
MkLayObject shade(const std::string& name, int row, int x, int y, int width, int height)
{
    // Rows with an even number get ta02, odd ones bl01. SC10 and SC09 count from 0 and begin with
    // ta02; SC26 counts from 1 and begins with bl01.
    return mklayout_picture(name, "CL01", row % 2 ? "bl01" : "ta02", x, y, width, height);
}

// The list arrows, pointing up or down; the screens show and pulse them.
MkLayObject listarrow(const std::string& name, int x, int y, bool up)
{
    return mklayout_picture(name, "SL01", up ? "UA00" : "DN00", x, y, 24, 16);
}

// The heading's corner plates ("CR00" shown by the screen on one side).
void corners(std::vector<MkLayObject>& o)
{
    // The plates stand 16 from each side of the 640 wide screen and leave 64 to 576 free, which is
    // just where the headings of SC10 and SC09 lie.
    o.push_back(mklayout_picture("ML01", "SL01", "PL00", 16, 16, 48, 48));
    o.push_back(mklayout_picture("MR01", "SL01", "PL00", 576, 16, 48, 48));
}

// ---- SC10 ----

constexpr int FIXTOP = 100, FIXROW = 28;

std::string fixtures()
{
    std::vector<MkLayObject> o = {mklayout_backdrop("BKSN")};
    corners(o);
    o.push_back(text("PG01", 64, 16, 512, 36));
    o.push_back(text("PG02", 64, 52, 512, 32));
    o.push_back(mklayout_picture("WL00", "CL01", "wh01", 40, 90, 560, 2));
    o.push_back(mklayout_picture("WL06", "CL01", "wh01", 40, 386, 560, 2));
    for (int r = 0; r < 10; r++) {
        // A row's pieces share one slot, 6 for the first row to 15 for the tenth, so that a row is
        // handled as a whole. The last row starts at 100 + 9 * 28 = 352 and ends at 378, above the
        // line at 386.
        const int y = FIXTOP + FIXROW * r, slot = 6 + r;
        o.push_back(mklayout_inslot(shade(mklayout_two("RS", r), r, 40, y, 560, FIXROW - 2), slot));
        o.push_back(mklayout_inslot(slab(mklayout_two("CN", r), 44, y + 1, 236, FIXROW - 4), slot));
        // The right-hand teams continue the numbering: CN00 to CN09 are on the left and CN10 to
        // CN19 on the right, so row 3 pairs CN03 with CN13. The offset has to equal the number of
        // rows.
        o.push_back(mklayout_inslot(slab(mklayout_two("CN", r + 10), 360, y + 1, 236, FIXROW - 4), slot));
        o.push_back(
            mklayout_inslot(mklayout_picture(mklayout_two("VS", r), "SN01", "VS00", 292, y + 1, 56, FIXROW - 4), slot));
        // The score box lies over the "vs" marker of its row: it is pushed later and reaches 4
        // further on each side, 288 to 352 against 292 to 348.
        MkLayObject score =
            mklayout_inslot(mklayout_picture(mklayout_two("YP", r), "SN01", "SCBX", 288, y + 1, 64, FIXROW - 4), slot);
        score.colour = "blak";
        score.textxy = "0, 2, 2";
        o.push_back(score);
    }
    // The list's entry: highlighted, the cursor bar marks the row.
    MkLayObject list = mklayout_object(4, "CN00", 40, FIXTOP, 560, FIXROW - 2);
    // This entry has the name of the first row's left slab, CN00, and is an object of type 4. The
    // neighbours named CN00 below mean this entry, so renaming it means renaming them as well.
    list.subtype = "9";
    list.udlr = mklayout_udlr("BT01", "BT01");
    o.push_back(list);
    // Laid out for the first row: it covers y 125 to 128, the bottom edge of the row and the gap
    // under it. For another row it has to move by FIXROW each time. Slot 5 keeps it apart from the
    // rows' slots.
    o.push_back(mklayout_inslot(mklayout_picture("CB00", "CL01", "yw01", 36, FIXTOP + FIXROW - 3, 568, 3), 5));
    o.push_back(listarrow("AU00", 608, FIXTOP + 4, true));
    o.push_back(listarrow("AD00", 608, FIXTOP + FIXROW * 9 + 6, false));
    o.push_back(mklayout_inslot(mklayout_caption("EX10", STR_CUSTOMCUP, 0, 392, 640, 24), 4));
    o.push_back(mklayout_arrow("AR02", 12, 416, false));
    o.push_back(mklayout_arrow("AR03", 608, 416, true));
    // Left and right circle through the three buttons, but up and down to the list are given on
    // this one alone; the other two have "0" there. BT02 and BT03 name no screen to go to.
    o.push_back(
        mklayout_button("BT01", STR_TABLE, 40, 420, 180, 9, "SC09", mklayout_udlr("CN00", "CN00", "BT03", "BT02")));
    o.push_back(mklayout_button("BT02", STR_SAVE, 230, 420, 180, 9, "", mklayout_udlr("0", "0", "BT01", "BT03")));
    o.push_back(mklayout_button("BT03", STR_BACK, 420, 420, 180, 9, "", mklayout_udlr("0", "0", "BT02", "BT01")));
    // Both icons share one place and lead to SC09 like the button BT01; a change of target
    // concerns all three.
    o.push_back(mklayout_icon("BT30", "IC05", 40, 384, 8, "SC09"));
    o.push_back(mklayout_icon("BT26", "IC05", 40, 384, 9, "SC09"));
    return mklayout_tabbedscreen("; SC10: the fixtures and results of the next match day", o, 32);
}

// ---- SC09 ----

constexpr int TABTOP = 92, TABROW = 29;

// One column of figures in the table. Its ten cells are named by the prefix and the row plus the
// offset, so the offsets under one prefix must lie ten apart or two columns would share names.
struct Column {
    const char* prefix;
    int offset;         // the object number's offset from the row
    int x, width;
    int heading;
};
// The prefixes take turns from left to right. Offsets for "pr" start at 10 because pr00 to pr09
// are the cells left of the team names. In row 3 the figures are pr13, dp03, pr23, dp13, pr33,
// dp23 and pr43.
const Column COLUMNS[] = {{"pr", 10, 300, 36, STR_PLAYED}, {"dp", 0, 340, 36, STR_WON},  {"pr", 20, 380, 36, STR_DRAWN},
                          {"dp", 10, 420, 36, STR_LOST},   {"pr", 30, 460, 40, STR_FOR}, {"dp", 20, 504, 40, STR_AGAINST},
                          {"pr", 40, 552, 48, STR_POINTS}};

std::string tables()
{
    std::vector<MkLayObject> o = {mklayout_backdrop("BKSN")};
    corners(o);
    o.push_back(mklayout_caption("TI09", STR_TABLE, 64, 16, 512, 36));
    o.push_back(label("HD00", STR_TEAM, 72, 58, 200, 28));
    for (const Column& c : COLUMNS) {
        // The heading's number is the offset, with 1 added for a "dp" column. Without it, offset 0
        // would give HD00, which is the team heading, and offsets 10 and 20 would repeat HD10 and
        // HD20; so they become HD01, HD11 and HD21.
        MkLayObject h = text(mklayout_two("HD", c.offset + (c.prefix[0] == 'd' ? 1 : 0)), c.x, 58, c.width, 28);
        h.text = c.heading;
        o.push_back(h);
    }
    o.push_back(mklayout_picture("WH98", "CL01", "wh01", 36, 88, 568, 2));
    o.push_back(mklayout_picture("WH99", "CL01", "wh01", 36, TABTOP + TABROW * 10 + 2, 568, 2));
    for (int r = 0; r < 10; r++) {
        const int y = TABTOP + TABROW * r, slot = 6 + r;
        o.push_back(mklayout_inslot(shade(mklayout_two("RS", r), r, 36, y, 568, TABROW - 2), slot));
        o.push_back(mklayout_inslot(text(mklayout_two("pr", r), 36, y, 32, TABROW - 2), slot));
        o.push_back(mklayout_inslot(slab(mklayout_two("bk", r), 72, y + 1, 220, TABROW - 4), slot));
        // Goes through the same columns as the headings, so a figure stands under its heading
        // whatever x or width the list gives.
        for (const Column& c : COLUMNS)
            o.push_back(mklayout_inslot(text(mklayout_two(c.prefix, r + c.offset), c.x, y, c.width, TABROW - 2), slot));
    }
    // The table itself: selected, up and down scroll it.
    MkLayObject table = mklayout_object(4, "BT02", 36, TABTOP, 568, TABROW * 10);
    table.subtype = "1";
    table.udlr = mklayout_udlr("BT01", "BT01");
    o.push_back(table);
    o.push_back(listarrow("AU00", 610, TABTOP + 4, true));
    o.push_back(listarrow("AD00", 610, TABTOP + TABROW * 9 + 8, false));
    o.push_back(mklayout_inslot(mklayout_caption("EX09", STR_CUSTOMCUP, 0, 396, 640, 24), 4));
    o.push_back(mklayout_arrow("AR00", 12, 416, false));
    o.push_back(mklayout_arrow("AR01", 608, 416, true));
    o.push_back(
        mklayout_button("BT01", STR_FIXTURES, 40, 420, 180, 9, "SC10", mklayout_udlr("BT02", "BT02", "BT04", "BT03")));
    o.push_back(mklayout_button("BT03", STR_SAVE, 230, 420, 180, 9, "", mklayout_udlr("BT02", "BT02", "BT01", "BT04")));
    o.push_back(mklayout_button("BT04", STR_BACK, 420, 420, 180, 9, "", mklayout_udlr("BT02", "BT02", "BT03", "BT01")));
    o.push_back(mklayout_icon("BT29", "IC05", 40, 384, 8, "SC10"));
    o.push_back(mklayout_icon("BT25", "IC05", 40, 384, 9, "SC10"));
    // This icon shares its place with the two before it, but it is the one object of the layout
    // that leads to SC65.
    o.push_back(mklayout_icon("BT71", "IC07", 40, 384, 10, "SC65"));
    return mklayout_tabbedscreen("; SC09: the league and group tables", o, 32);
}

// ---- SC26 ----

constexpr int CALTOP = 226, CALROW = 30;

std::string calendar()
{
    std::vector<MkLayObject> o = {mklayout_backdrop("BKSN")};
    o.push_back(mklayout_caption("TI26", STR_CALENDAR, 0, 8, 640, 32));
    o.push_back(mklayout_picture("ML01", "SN01", "UB00", 176, 40, 288, 40));
    // Down leads from here through MO00, the list VSBT and BT08 back to this button. Up goes
    // straight to the list.
    MkLayObject team = mklayout_button("BT01", 0, 192, 44, 256, 1, "", mklayout_udlr("VSBT", "MO00"));
    team.text = -1;
    o.push_back(team);
    o.push_back(mklayout_arrow("AR00", 160, 44, true));
    o.push_back(mklayout_arrow("AR01", 460, 44, false));
    o.push_back(mklayout_picture("wh50", "CL01", "wh01", 152, 82, 336, 2));
    o.push_back(mklayout_picture("wh51", "CL01", "wh01", 152, 38, 4, 44));
    o.push_back(mklayout_picture("wh62", "CL01", "wh01", 484, 38, 4, 44));
    o.push_back(mklayout_button("MO00", STR_MONTH0, 192, 90, 256, 1, "", mklayout_udlr("BT01", "VSBT", "BT08", "0")));
    o.push_back(mklayout_arrow("AR03", 160, 90, true));
    o.push_back(mklayout_arrow("AR04", 460, 90, false));
    // The months' pop-up: two rows of six in slot 8.
    for (int m = 0; m < 12; m++) {
        // Month m counts from 0, while the buttons are MO01 to MO12; MO00 is the closed month
        // button above. The strings count along with m, so ids 152 to 163 must stay in calendar
        // order.
        const int col = m % 6, row = m / 6;
        // With two rows, up and down both mean the same column of the other row. Left and right
        // wrap within the row; adding 5 instead of taking 1 away avoids a negative remainder.
        // June, m = 5, goes up to MO12, left to MO05 and right to MO01.
        const std::string up = mklayout_two("MO", (m + 6) % 12 + 1), left = mklayout_two("MO", row * 6 + (col + 5) % 6 + 1),
                          right = mklayout_two("MO", row * 6 + (col + 1) % 6 + 1);
        MkLayObject b = mklayout_inslot(mklayout_button(mklayout_two("MO", m + 1), STR_MONTH0 + m, 20 + 100 * col,
                                                        128 + 36 * row, 96, 9, "", mklayout_udlr(up, up, left, right)),
                                        8);
        b.fname = "CL01";
        b.sname = "bl01";
        o.push_back(b);
    }
    o.push_back(label("NX00", STR_NEXTFIXTURE, 40, 134, 200, 28));
    o.push_back(text("DA07", 240, 134, 360, 28));
    o.push_back(text("TE07", 40, 168, 260, 28));
    o.push_back(text("TE08", 340, 168, 260, 28));
    o.push_back(mklayout_picture("WH26", "CL01", "wh01", 20, 212, 600, 2));
    // The rows count from 1 to 6 because TE07, TE08 and DA07 are the next fixture's texts above. A
    // seventh row would repeat two of those names.
    for (int r = 1; r <= 6; r++) {
        // Taking 1 off puts row 1 at the list's top; row 6 starts at 376 and ends at 404. The
        // slots run from 10 to 15, clear of the months' slot 8.
        const int y = CALTOP + CALROW * (r - 1), slot = 9 + r;
        o.push_back(mklayout_inslot(shade(mklayout_two("RS", r), r, 20, y, 600, CALROW - 2), slot));
        o.push_back(mklayout_inslot(slab(mklayout_two("TE", r), 24, y + 1, 190, CALROW - 4), slot));
        MkLayObject where =
            mklayout_inslot(mklayout_picture(mklayout_two("HA", r), "SL01", "yw02", 220, y + 1, 64, CALROW - 4), slot);
        where.text = STR_HOME;
        where.colour = "blak";
        where.textxy = "0, 2, 2";
        o.push_back(where);
        o.push_back(mklayout_inslot(text(mklayout_two("DA", r), 290, y, 84, CALROW - 2), slot));
        MkLayObject result =
            mklayout_inslot(mklayout_picture(mklayout_two("RT", r), "CL01", "bk01", 378, y + 1, 58, CALROW - 4), slot);
        result.colour = "wite";
        result.textxy = "0, 2, 2";
        o.push_back(result);
        o.push_back(mklayout_inslot(text(mklayout_two("CP", r), 440, y, 180, CALROW - 2, 0), slot));
    }
    // The result shapes a row copies: a win, a loss, a draw or no result.
    const char* looks[3][2] = {{"WI01", "gr01"}, {"LO01", "rd01"}, {"dp01", "bk01"}};
    // Three objects of type 1 that only hold a shape. The shape of dp01 is bk01, the one the RT
    // boxes start with, so a box that has shown a win or a loss can be set back from it.
    for (const auto& l : looks) {
        MkLayObject t = mklayout_picture(l[0], "CL01", l[1], 0, 0, 8, 8);
        t.type = 1;
        o.push_back(t);
    }
    // One object over the six rows takes the selection for the whole list, as in SC09.
    MkLayObject list = mklayout_object(4, "VSBT", 20, CALTOP, 600, CALROW * 6);
    list.subtype = "1";
    list.udlr = mklayout_udlr("MO00", "BT08");
    o.push_back(list);
    o.push_back(listarrow("AA01", 620, CALTOP + 4, true));
    o.push_back(listarrow("AD00", 620, CALTOP + CALROW * 5 + 8, false));
    o.push_back(
        mklayout_button("BT08", STR_TABLE, 120, 424, 200, 9, "SC09", mklayout_udlr("VSBT", "BT01", "MO00", "GO00")));
    // Starts as a picture and is turned into something to select: type 4 and subtype 9 are what
    // the list entry of SC10 uses too. It has to name its target and neighbours itself, since the
    // picture helper takes neither.
    MkLayObject go = mklayout_picture("GO00", "GO01", "GO00", 420, 420, 96, 40);
    go.type = 4;
    go.subtype = "9";
    go.gotoScreen = "SC59";
    go.udlr = mklayout_udlr("MO00", "0", "BT08", "0");
    o.push_back(go);
    o.push_back(mklayout_icon("BT31", "IC05", 328, 424, 9, "SC09"));
    return mklayout_tabbedscreen("; SC26: a user team's calendar, one month at a time", o, 32);
}

// ---- SC65 ----

constexpr int REVTOP = 96, REVROW = 32;

std::string review()
{
    std::vector<MkLayObject> o = {mklayout_backdrop("BKSN")};
    o.push_back(mklayout_caption("TI65", STR_REVIEW, 0, 8, 640, 36));
    o.push_back(text("tm04", 0, 48, 640, 36));
    // One label with eight lines, set against eight separate figures PR00 to PR07. Both use REVROW
    // as their pitch, so line i of the string has to describe figure i.
    o.push_back(label("LB01", STR_RECORDROWS, 228, REVTOP, 128, REVROW * 8, REVROW));
    for (int i = 0; i < 8; i++)
        o.push_back(text(mklayout_two("PR", i), 356, REVTOP + REVROW * i, 56, REVROW));
    o.push_back(label("LB02", STR_CARDROWS, 420, REVTOP, 120, REVROW * 2, REVROW));
    o.push_back(text("yw02", 540, REVTOP, 60, REVROW));
    o.push_back(text("pi02", 540, REVTOP + REVROW, 60, REVROW));
    // The label and its figure share slot 1, so that the fouls can be shown or left out without
    // touching the cards above.
    o.push_back(mklayout_inslot(label("LB03", STR_FOULS, 420, REVTOP + REVROW * 2, 120, REVROW), 1));
    o.push_back(mklayout_inslot(text("SAWD", 540, REVTOP + REVROW * 2, 60, REVROW), 1));
    o.push_back(label("LB04", STR_PLACEROWS, 420, REVTOP + REVROW * 3, 120, REVROW * 2, REVROW));
    // Stands beside the first line of LB04, the final place. The second line heads the list of
    // honours that starts one row lower.
    o.push_back(text("tm00", 536, REVTOP + REVROW * 3, 100, REVROW));
    // The order here is the order down the screen, 26 apart from y 256 on.
    const char* honours[5] = {"pg01", "eu01", "wc01", "wl01", "df01"};
    for (int i = 0; i < 5; i++) {
        // Slots 2 to 6, one for each honour, so that they can be shown independently of one
        // another. The place of each is fixed, so one left out leaves its line empty.
        MkLayObject h = mklayout_inslot(text(honours[i], 420, REVTOP + REVROW * 5 + 26 * i, 216, 26, 0), 2 + i);
        h.text = -1;
        o.push_back(h);
    }
    o.push_back(mklayout_picture("WH65", "CL01", "wh01", 40, 362, 560, 2));
    // Again one label of two lines, with tm03 beside the first and tm05 one REVROW lower beside
    // the second.
    o.push_back(label("LB05", STR_PLAYERROWS, 40, 368, 220, REVROW * 2, REVROW));
    o.push_back(text("tm03", 260, 368, 340, REVROW, 0));
    o.push_back(text("tm05", 260, 368 + REVROW, 340, REVROW, 0));
    // Two buttons are all there is to select, so left and right both lead to the other one and up
    // and down are "0".
    o.push_back(mklayout_button("BT01", STR_TABLE, 110, 436, 200, 9, "SC09", mklayout_udlr("0", "0", "BT02", "BT02")));
    o.push_back(
        mklayout_button("BT02", STR_MAINMENU, 330, 436, 200, 9, "SC01", mklayout_udlr("0", "0", "BT01", "BT01")));
    o.push_back(mklayout_icon("BT70", "IC05", 318, 436, 8, "SC09"));
    return mklayout_tabbedscreen("; SC65: the season review, one user team at a time", o, 32);
}

} // namespace

// Pairs each screen's name with its layout, built anew on each call.
std::vector<MkLayoutFile> mklayout_seasonlistfiles()
{
    return {
        mklayout_screenfile("SC10", fixtures()),
        mklayout_screenfile("SC09", tables()),
        mklayout_screenfile("SC26", calendar()),
        mklayout_screenfile("SC65", review()),
    };
}

std::vector<MkLayoutString> mklayout_seasonliststrings()
{
    // Each entry is an id, the English text and the German one. The weekdays 145 to 151 run from
    // Monday and the months from January. The endings 166 and 167 are both a full stop in German.
    // In the strings of several lines, each language needs the same number of lines in the same
    // order, or the labels of SC65 slip against their figures. After \xA3 the line break also ends
    // the escape; a letter from a to f or a digit there would be read as part of it.
    return {
        {129, "Group", "Gruppe"},
        {145, "Mon", "Mo"},
        {146, "Tue", "Di"},
        {147, "Wed", "Mi"},
        {148, "Thu", "Do"},
        {149, "Fri", "Fr"},
        {150, "Sat", "Sa"},
        {151, "Sun", "So"},
        {152, "January", "Januar"},
        {153, "February", "Februar"},
        {154, "March", "Maerz"},
        {155, "April", "April"},
        {156, "May", "Mai"},
        {157, "June", "Juni"},
        {158, "July", "Juli"},
        {159, "August", "August"},
        {160, "September", "September"},
        {161, "October", "Oktober"},
        {162, "November", "November"},
        {163, "December", "Dezember"},
        {166, "rd", "."},
        {167, "th", "."},
        {206, "Home", "Heim"},
        {207, "Away", "Ausw."},
        {213, "None", "Keine"},
        {414, "Champions", "Meister"},
        {415, "Runners-up", "Vizemeister"},
        {STR_TABLE, "League table", "Tabelle"},
        {STR_SAVE, "Save", "Speichern"},
        {STR_PLAYED, "P", "Sp"},
        {STR_WON, "W", "S"},
        {STR_DRAWN, "D", "U"},
        {STR_LOST, "L", "N"},
        {STR_FOR, "F", "T"},
        {STR_AGAINST, "A", "GT"},
        {STR_POINTS, "Pts", "Pkt"},
        {STR_NEXTFIXTURE, "Next fixture", "Naechstes Spiel"},
        {STR_REVIEW, "Season review", "Saisonrueckblick"},
        // The front end's font draws its percent sign for the pound code.
        {STR_RECORDROWS, "Played\nWon\nDrawn\nLost\nWin \xA3\nGoals for\nGoals against\nClean sheets",
         "Spiele\nSiege\nUnentschieden\nNiederlagen\nSiege in \xA3\nTore\nGegentore\nOhne Gegentor"},
        {STR_CARDROWS, "Yellow cards\nRed cards", "Gelbe Karten\nRote Karten"},
        {STR_FOULS, "Fouls", "Fouls"},
        {STR_PLACEROWS, "Final place\nHonours", "Endplatz\nTitel"},
        {STR_PLAYERROWS, "Top scorer\nGoals and assists", "Torschuetze\nTore und Vorlagen"},
    };
}
