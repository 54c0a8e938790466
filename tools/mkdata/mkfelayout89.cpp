// The competition's statistics screens.
#include "mkfelayout89.h"

#include <cstdio>
#include <string>

namespace {

// The names from STR_PLAYERLIST on carry no value of their own, so they count up from 1795 and
// STR_PERSONAL lands on 1814, exactly the limit asserted below. One more name in that run breaks
// the build, and a name put into the middle renumbers all that follow. STR_LASTOWN has to stay
// equal to the last name of the run, or the assertion checks the wrong id. Ids with a written
// value lie outside the run.
enum : int {
    STR_GOALS = 39, STR_CLEANSHEETS = 97, STR_SAVES = 184, STR_EMPTY = 213, STR_KEEPER = 347,
    STR_RATING = 1688, STR_ASSISTS = 1689, STR_BOOKED = 1692, STR_SENTOFF = 1693, STR_BACK = 1583,
    STR_TEAMRATING = 1722,
    STR_PLAYERLIST = 1795, STR_OUTFIELD, STR_KEEPERS, STR_POINTS, STR_TEAMLIST, STR_WINS, STR_SQUADLIST,
    STR_TEAMPROFILE, STR_BEST, STR_PLAYERPROFILE, STR_ATTRIBUTES1, STR_ATTRIBUTES2, STR_SEASONRECORD,
    STR_RECORDROWS1, STR_RECORDROWS2, STR_USERRECORD, STR_USERROWS1, STR_USERROWS2, STR_AVERAGES, STR_PERSONAL,
    STR_LASTOWN = STR_PERSONAL, STR_STATISTICS = 32,
};
// The screens' own strings stay within their allotted ids.
static_assert(STR_LASTOWN <= 1814);

// Both the height of a button and the distance between rows in the player lists. A field is ROW -
// 2 high by default, so plates 26 high leave a gap of 2 between rows. The tables spaced by a
// literal 32 do not follow this constant.
constexpr int ROW = 28;

// A button on a slab a row high: kind 1 stays selected (the lists'
// buttons), kind 9 acts at once.
MkLayObject button(const std::string& name, int text, int x, int y, int width, int kind, const std::string& links)
{
    MkLayObject o = mklayout_button(name, text, x, y, width, kind, "", links);
    // Height and text position are set after mklayout_button has filled the object, so they
    // replace whatever it put there.
    o.height = ROW;
    o.textxy = "0, 4, 2";
    return o;
}

// 220 + 200 + 220 makes 640, so the button sits in the middle of the screen's width. It is for
// screens with a fixed way back; sc42 and sc43 build their back buttons with button() and set no
// target on them.
MkLayObject back(const std::string& name, int y, const std::string& target, const std::string& links)
{
    MkLayObject b = button(name, STR_BACK, 220, y, 200, 9, links);
    b.gotoScreen = target;
    return b;
}

// A text the screen sets, on a plate of 'bank'/'shape' (or none).
MkLayObject field(const std::string& name, const char* bank, const char* shape, int x, int y, int width,
                  int align = 2, int height = ROW - 2)
{
    MkLayObject o = mklayout_picture(name, bank, shape, x, y, width, height);
    // Text 0 marks an object whose words come from the screen at run time; selector() and sc24 set
    // the same value on buttons that show a name.
    o.text = 0;
    o.colour = "wite";
    // The last number is the alignment and the first the offset that goes with it: align 2 gives
    // "0, 3, 2", align 0 gives "6, 3, 0", which keeps names off the plate's edge.
    o.textxy = std::string(align == 2 ? "0" : "6") + ", 3, " + std::to_string(align);
    return o;
}

// One label can caption several rows: its string then holds one line per row, and its height is
// the row count times 32, to match the fields placed beside it.
MkLayObject label(const std::string& name, int text, int x, int y, int width, int height = ROW)
{
    MkLayObject o = mklayout_object(0, name, x, y, width, height);
    o.text = text;
    o.colour = "wite";
    o.textxy = "4, 4, 0";
    return o;
}

MkLayObject marker(int n, int x, int y)
{
    // The number only goes into the object's name, so it must differ for each marker of a screen.
    // Two lists on one screen therefore count on from each other, 0 to 4 and 5 to 9.
    return mklayout_picture(mklayout_two("OX", n), "LV01", "SM00", x, y, 10, 10);
}

// ---- The player lists ----

// One list of a player screen: its header (the list button and the four
// sort buttons with their markers), its rows and its scroll arrows.
struct ListPlace {
    // The entries are filled by position in sc28 and sc61. Swapping two of the numbers here would
    // still compile and silently misplace the lists.
    int y;                      // the header's
    int rows;
    // Number in the object names of the first row. Both lists of a screen use the same prefixes,
    // so the second must start where the first ends: in sc28 the first takes 0 to 4 and the second
    // 5 to 8.
    int firstDigit;
    // Slot of the first row, with one slot for each row after it. The lists must not overlap here
    // either: sc61 uses 2 to 8 and then 9 and 10.
    int firstSlot;
    const char* prefix[6];      // rank, name, four columns
    // The list button comes first, then the four sort buttons in column order; texts runs parallel
    // to it.
    std::string buttons[5];
    int texts[5];
    int firstMarker;
    std::string arrows[2];
    // Slot of the caption for an empty list, kept apart from the rows' slots so that the two can
    // be told apart.
    int emptySlot;
    std::string empty;
    // Names of the objects reached by up and down. All five header buttons share them, so moving
    // between lists does not keep the column.
    std::string above, below;   // what the header leads to
};

// The four columns start at 316, 396, 476 and 556, and the last one ends at 632, inside the 640
// wide screen.
constexpr int COLX = 316, COLW = 76, COLSTEP = 80;

// Appends one whole list to the screen's objects. All positions follow from the header's y and the
// row count, so the caller has to leave room below: with y 52 and 5 rows, the rows start at 86 and
// end at 226.
void playerlist(std::vector<MkLayObject>& o, const ListPlace& l)
{
    for (int b = 0; b < 5; b++) {
        const int x = b == 0 ? 16 : COLX + (b - 1) * COLSTEP;
        const int w = b == 0 ? 288 : COLW;
        // Left and right run in a ring: adding 4 instead of subtracting 1 keeps the index from
        // going negative, so button 0 leads left to button 4, and button 4 leads right to button
        // 0.
        const std::string left = l.buttons[(b + 4) % 5], right = l.buttons[(b + 1) % 5];
        o.push_back(button(l.buttons[b], l.texts[b], x, l.y, w, 1, mklayout_udlr(l.above, l.below, left, right)));
        // The marker is 10 wide, so taking 5 off the button's middle centres it; it starts 6 above
        // the button's top edge.
        o.push_back(marker(l.firstMarker + b, x + w / 2 - 5, l.y - 6));
    }
    for (int r = 0; r < l.rows; r++) {
        // The name number and the slot both advance with the row but start from different values.
        // All six cells of a row get the same slot, which ties them together as one entry.
        const int y = l.y + ROW + 6 + r * ROW, d = l.firstDigit + r, slot = l.firstSlot + r;
        MkLayObject rank = field(mklayout_two(l.prefix[0], d), "LU01", "UB00", 16, y, 56);
        o.push_back(mklayout_inslot(rank, slot));
        o.push_back(mklayout_inslot(field(mklayout_two(l.prefix[1], d), "CL01", "bk01", 76, y, 232, 0), slot));
        for (int c = 0; c < 4; c++)
            o.push_back(mklayout_inslot(
                field(mklayout_two(l.prefix[2 + c], d), "LV01", c % 2 ? "dp01" : "pr01", COLX + c * COLSTEP, y, COLW),
                slot));
    }
    const int bottom = l.y + ROW + 6 + l.rows * ROW;
    // The caption lies over the first row's place, in a slot of its own.
    o.push_back(mklayout_inslot(mklayout_caption(l.empty, -1, 16, l.y + ROW + 10, 608, ROW), l.emptySlot));
    o.push_back(mklayout_arrow(l.arrows[0], 580, bottom - 2, true));
    o.push_back(mklayout_arrow(l.arrows[1], 608, bottom - 2, false));
}

std::string sc28()
{
    std::vector<MkLayObject> o = {mklayout_backdrop("BKSN"), mklayout_caption("TI28", STR_PLAYERLIST, 0, 8, 640, 36)};
    // Up and down form a ring through three stops: this header leads down to BT10, the keepers'
    // header to BT01, and the back button down to BT05 again. A renamed button has to be changed
    // in each of these links.
    playerlist(o, {52, 5, 0, 2, {"NM", "PL", "SR", "GL", "AS", "PP"},
                   {"BT05", "BT06", "BT07", "BT08", "BT09"}, {STR_OUTFIELD, STR_RATING, STR_GOALS, STR_ASSISTS, STR_POINTS},
                   0, {"RR00", "RR01"}, 13, "NA00", "BT01", "BT10"});
    playerlist(o, {250, 4, 5, 7, {"NM", "PL", "SR", "GL", "AS", "PP"},
                   {"BT10", "BT11", "BT12", "BT13", "BT14"}, {STR_KEEPERS, STR_RATING, STR_SAVES, STR_CLEANSHEETS, STR_POINTS},
                   5, {"RR02", "RR03"}, 14, "NA01", "BT05", "BT01"});
    o.push_back(back("BT01", 432, "SC58", mklayout_udlr("BT10", "BT05")));
    // Leads to the same screen as the back button beside it, so a new target has to be set in both
    // places.
    o.push_back(mklayout_icon("BT28", "IC04", 428, 432, 15, "SC58"));
    return mklayout_tabbedscreen("; SC28: the competition's players in two lists, sorted by the chosen column", o, ROW);
}

// The team selector of a user team's screens: its plate, the button with
// the team's name, its arrows and decorations.
void selector(std::vector<MkLayObject>& o, int y, const std::string& links, const char* left, const char* right,
              const char* const decorations[3])
{
    // Every position here hangs on y. The plate reaches 16 beyond the button on either side and 4
    // above and below it.
    o.push_back(mklayout_picture("ML01", "BUTT", "BZ02", 176, y - 4, 288, ROW + 8));
    MkLayObject sw = button("BT01", -1, 192, y, 256, 1, links);
    sw.text = 0;
    o.push_back(sw);
    o.push_back(mklayout_arrow(left, 160, y - 4, true));
    o.push_back(mklayout_arrow(right, 460, y - 4, false));
    // The three bars make an open frame: the lower one runs from 152 to 488, and the side bars end
    // at y + 32, where it starts. The names come from the caller because each screen names them
    // differently; the array must hold three, since a parameter written with [3] is only a pointer
    // and its length is not checked.
    o.push_back(mklayout_picture(decorations[0], "CL01", "wh01", 152, y + ROW + 4, 336, 2));
    o.push_back(mklayout_picture(decorations[1], "CL01", "wh01", 152, y - 6, 4, ROW + 10));
    o.push_back(mklayout_picture(decorations[2], "CL01", "wh01", 484, y - 6, 4, ROW + 10));
}

std::string sc61()
{
    std::vector<MkLayObject> o = {mklayout_backdrop("BKSN"), mklayout_caption("TI61", STR_SQUADLIST, 0, 4, 640, 32)};
    const char* const decorations[3] = {"wh60", "wh61", "wh62"};
    // selector() names its button BT01, so the links on this screen refer to that name: BT01,
    // PL01, KE01 and BT02 form the ring up and down.
    selector(o, 40, mklayout_udlr("BT02", "PL01"), "AR00", "AR02", decorations);
    playerlist(o, {76, 7, 1, 2, {"NO", "BK", "PI", "PR", "PS", "PU"},
                   {"PL01", "ST01", "GZ01", "AS01", "PT01"}, {STR_OUTFIELD, STR_RATING, STR_GOALS, STR_ASSISTS, STR_POINTS},
                   0, {"TI00", "TI01"}, 13, "NA00", "BT01", "KE01"});
    // The squad's nine rows are split 7 and 2, where sc28 splits them 5 and 4. The slots in use, 2
    // to 10 with 13 and 14 for the empty captions, are the same on both screens.
    playerlist(o, {308, 2, 8, 9, {"NO", "BK", "PI", "PR", "PS", "PU"},
                   {"KE01", "ST02", "SA01", "CN02", "PT02"}, {STR_KEEPERS, STR_RATING, STR_SAVES, STR_CLEANSHEETS, STR_POINTS},
                   5, {"TI02", "TI03"}, 14, "NA01", "PL01", "BT02"});
    o.push_back(back("BT02", 432, "SC59", mklayout_udlr("KE01", "BT01")));
    o.push_back(mklayout_icon("BT27", "IC04", 428, 432, 15, "SC59"));
    return mklayout_tabbedscreen("; SC61: a user team's squad in two lists, with the team selector", o, ROW);
}

std::string sc29()
{
    std::vector<MkLayObject> o = {mklayout_backdrop("BKSN"), mklayout_caption("TI29", STR_TEAMLIST, 0, 8, 640, 36)};
    const std::string buttons[4] = {"OP00", "OP01", "OP02", "OP03"};
    const int texts[4] = {STR_TEAMLIST, STR_RATING, STR_WINS, STR_POINTS};
    for (int b = 0; b < 4; b++) {
        // Three columns instead of four, so they are wider: 100 at a distance of 104, starting at
        // 316, 420 and 524. The cells below repeat these numbers and have to change with them.
        const int x = b == 0 ? 16 : 316 + (b - 1) * 104, w = b == 0 ? 288 : 100;
        o.push_back(button(buttons[b], texts[b], x, 52, w, 1,
                           mklayout_udlr("BT01", "BT01", buttons[(b + 3) % 4], buttons[(b + 1) % 4])));
        o.push_back(marker(b, x + w / 2 - 5, 46));
    }
    for (int r = 0; r < 10; r++) {
        // Ten rows in slots 3 to 12, one later than the player lists' first slot. The last row
        // starts at 374 and ends at 400, just above the arrows at 404.
        const int y = 86 + r * 32, slot = 3 + r;
        o.push_back(mklayout_inslot(field(mklayout_two("NM", r), "CL01", "ta02", 16, y, 56), slot));
        o.push_back(mklayout_inslot(field(mklayout_two("PL", r), "CL01", "bk01", 76, y, 232, 0), slot));
        // These prefixes stand under the rating, wins and points buttons in that order, so AS
        // holds the wins here, although playerlist() uses it for assists in sc28.
        const char* cols[3] = {"SR", "AS", "GL"};
        for (int c = 0; c < 3; c++)
            o.push_back(mklayout_inslot(
                field(mklayout_two(cols[c], r), "LV01", c == 1 ? "pr01" : "dp01", 316 + c * 104, y, 100), slot));
    }
    // The names run against the order on the screen: RR02 is the first arrow and RR01 the second.
    o.push_back(mklayout_arrow("RR02", 580, 404, true));
    o.push_back(mklayout_arrow("RR01", 608, 404, false));
    o.push_back(back("BT01", 432, "SC58", mklayout_udlr("OP00", "OP00")));
    o.push_back(mklayout_icon("BT28", "IC04", 428, 432, 15, "SC58"));
    return mklayout_tabbedscreen("; SC29: the competition's teams, sorted by the chosen column", o, ROW);
}

// ---- The profiles ----

// A caption and its value beside it.
void pair(std::vector<MkLayObject>& o, const std::string& caption, int text, const std::string& value, int x, int y,
          int width)
{
    o.push_back(label(caption, text, x, y, width));
    // The value starts 4 after the caption's end. For the team rating in sc42, x 140 and width 160
    // put it at 304.
    o.push_back(field(value, "CL01", "bk01", x + width + 4, y, 64));
}

std::string sc42()
{
    std::vector<MkLayObject> o = {mklayout_backdrop("BKSN"), mklayout_caption("TI42", STR_TEAMPROFILE, 0, 8, 640, 32)};
    o.push_back(field("bk00", "NULL", "NULL", 0, 44, 640, 2, 32));
    o.push_back(mklayout_picture("badg", "MB01", "BADG", 40, 92, 80, 96));
    pair(o, "LT13", STR_TEAMRATING, "ST13", 140, 100, 160);
    o.push_back(field("TMN1", "NULL", "NULL", 140, 140, 300, 0));
    o.push_back(mklayout_picture("MOVI", "ST01", "ST01", 440, 84, 160, 128));
    o.push_back(label("LT11", STR_BEST, 40, 236, 200));
    // The best player: his profile on A.
    MkLayObject best = field("bk11", "CL01", "bk01", 40, 268, 260, 0);
    // Type, subtype, target and links turn a plain text field into something that can be selected.
    // It and BT01 are the only stops on this screen, so each is the other's neighbour up and down.
    best.type = 4;
    best.subtype = "9";
    best.gotoScreen = "SC43";
    best.udlr = mklayout_udlr("BT01", "BT01");
    o.push_back(best);
    o.push_back(field("ATT1", "LU01", "UB00", 310, 268, 56));
    o.push_back(field("ST14", "LV01", "pi02", 372, 268, 60));
    o.push_back(field("ATT2", "LU01", "UB00", 440, 268, 160));
    o.push_back(label("LT20", STR_AVERAGES, 40, 312, 300));
    for (int g = 0; g < 4; g++) {
        // STR_KEEPER + g relies on four ids in a row, 347 to 350, for keepers, defence, midfield
        // and attack; mklayout_statsstrings fills all four. The captions are numbered from 0 but
        // their values from 1.
        o.push_back(label(mklayout_two("LG", g), STR_KEEPER + g, 40 + g * 148, 344, 140));
        // The offset of 38 centres a value 64 wide under a caption 140 wide.
        o.push_back(field(mklayout_two("pr", g + 1), "LV01", "pr01", 40 + g * 148 + 38, 376, 64));
    }
    MkLayObject b = button("BT01", STR_BACK, 220, 432, 200, 0, mklayout_udlr("bk11", "bk11"));
    o.push_back(b);
    return mklayout_tabbedscreen("; SC42: a team's profile: badge, rating, ground, best player and line averages", o,
                                 ROW);
}

std::string sc43()
{
    std::vector<MkLayObject> o = {mklayout_backdrop("BKSN"),
                                  mklayout_caption("TI43", STR_PLAYERPROFILE, 0, 8, 640, 32)};
    o.push_back(field("bk00", "NULL", "NULL", 0, 40, 640, 2, 32));
    o.push_back(mklayout_picture("BADG", "MB01", "BADG", 40, 80, 60, 72));
    o.push_back(field("bk08", "NULL", "NULL", 110, 84, 260, 0));
    pair(o, "LT03", STR_RATING, "ST03", 110, 118, 100);
    o.push_back(field("ATT0", "LU01", "UB00", 290, 118, 56));
    o.push_back(field("ATT1", "LU01", "UB00", 352, 118, 108));
    o.push_back(label("LT04", STR_PERSONAL, 466, 80, 84, 3 * 32));
    for (int i = 0; i < 3; i++)
        o.push_back(field(mklayout_two("bk", i + 1), "CL01", "bk01", 552, 80 + i * 32, 72));
    // The statistics: two counters and the points.
    pair(o, "ta03", STR_GOALS, "pr01", 40, 172, 150);
    pair(o, "ta04", STR_ASSISTS, "dp01", 260, 172, 150);
    pair(o, "ta05", STR_POINTS, "pr02", 460, 172, 80);
    // The ten attributes in two columns of five, a label block each.
    for (int col = 0; col < 2; col++) {
        MkLayObject names = label(mklayout_two("AN", col), col ? STR_ATTRIBUTES2 : STR_ATTRIBUTES1, 40 + col * 300, 218, 150,
                                  5 * 32);
        names.textxy = "4, 4, 0";
        o.push_back(names);
        for (int r = 0; r < 5; r++) {
            // Attributes are numbered 0 to 9 down the first column and then the second, in the
            // order of the lines in the two strings. A mark's name is S, the attribute, 0 and the
            // level: column 1, row 2, mark 3 gives S703, the fourth mark of Stamina, at x 550 and
            // y 288. The name keeps its four characters only while there are at most ten
            // attributes.
            const int a = col * 5 + r;
            for (int k = 0; k < 5; k++)
                o.push_back(mklayout_picture("S" + std::to_string(a) + "0" + std::to_string(k), "LV01", "SM02",
                                             196 + col * 300 + k * 18, 224 + r * 32, 14, 14));
        }
    }
    // A "0" takes the place of a neighbour's name where there is none, so these two buttons are
    // linked only sideways.
    o.push_back(button("BT01", STR_BACK, 40, 432, 160, 0, mklayout_udlr("0", "0", "0", "BT02")));
    o.push_back(button("BT02", STR_STATISTICS, 440, 432, 160, 9, mklayout_udlr("0", "0", "BT01", "0")));
    // back() here is the vector's last element, not the helper above, so this must directly follow
    // the push of BT02.
    o.back().gotoScreen = "SC28";
    o.push_back(mklayout_icon("BT27", "IC04", 404, 432, 15, "SC28"));
    return mklayout_tabbedscreen("; SC43: a player's profile: rating, position, statistics and level marks", o, ROW);
}

std::string sc60()
{
    std::vector<MkLayObject> o = {mklayout_backdrop("BKSN"), mklayout_caption("TI60", STR_SEASONRECORD, 0, 4, 640, 32)};
    const char* const decorations[3] = {"wh01", "wh21", "wh05"};
    selector(o, 44, mklayout_udlr("BT02", "BT02"), "AR00", "AR02", decorations);
    for (int k = 0; k < 4; k++) {
        // Four bars, as x, y, width and height, drawn closely round the selector's button, which
        // covers 192 to 448 by 44 to 72. The numbers are fixed, so they must be moved by hand if
        // the selector's y of 44 changes.
        static const int frame[4][4] = {{188, 40, 264, 4}, {188, 72, 264, 4}, {188, 44, 4, 28}, {448, 44, 4, 28}};
        o.push_back(mklayout_picture(mklayout_two("BV", k), "CL01", "bk01", frame[k][0], frame[k][1], frame[k][2], frame[k][3]));
    }
    o.push_back(mklayout_picture("BA00", "MB01", "BADG", 40, 88, 60, 72));
    pair(o, "LT03", STR_TEAMRATING, "st03", 120, 92, 180);
    o.push_back(label("LT01", STR_BEST, 120, 124, 180));
    o.push_back(field("NA01", "CL01", "bk01", 304, 124, 240, 0));
    MkLayObject rows1 = label("LR01", STR_RECORDROWS1, 40, 170, 220, 6 * 32);
    o.push_back(rows1);
    // Each name stands beside the line of the same position in STR_RECORDROWS1, from played to
    // goals against; reordering one without the other puts values beside the wrong caption.
    const char* values1[6] = {"PA02", "WO02", "DO02", "LO02", "FO02", "AO02"};
    for (int r = 0; r < 6; r++)
        o.push_back(field(values1[r], "CL01", "bk01", 240, 170 + r * 32, 64));
    o.push_back(label("LR02", STR_RECORDROWS2, 330, 170, 220, 8 * 32));
    // The order follows the lines of STR_RECORDROWS2, not the numbers: PR07 is the corners and
    // PR06 the share kept out.
    const char* values2[8] = {"PR01", "PR02", "PR03", "PR04", "PR07", "PR06", "YW02", "PI01"};
    for (int r = 0; r < 8; r++)
        o.push_back(field(values2[r], "CL01", "bk01", 540, 170 + r * 32, 80));
    o.push_back(back("BT02", 440, "SC59", mklayout_udlr("BT01", "BT01")));
    return mklayout_tabbedscreen("; SC60: a user team's season record, with the team selector", o, ROW);
}

std::string sc24()
{
    std::vector<MkLayObject> o = {mklayout_backdrop("BKSN"), mklayout_caption("TI24", STR_USERRECORD, 0, 4, 640, 32)};
    // With only two buttons in the row, left and right both lead to the other one.
    MkLayObject menu = button("BT01", STR_BACK, 40, 40, 160, 9, mklayout_udlr("0", "0", "BT02", "BT02"));
    menu.gotoScreen = "SC01";
    o.push_back(menu);
    o.push_back(mklayout_arrow("AR01", 204, 36, false));
    o.push_back(button("BT02", -1, 400, 40, 200, 1, mklayout_udlr("0", "0", "BT01", "BT01")));
    // Changes the button just pushed, so nothing may be pushed in between.
    o.back().text = 0;
    o.push_back(label("LU01", STR_USERROWS1, 16, 80, 150, 8 * 32));
    const char* left[8] = {"PR00", "PR01", "PR02", "PR03", "PR04", "PR05", "PR06", "PR07"};
    for (int r = 0; r < 8; r++)
        o.push_back(field(left[r], "CL01", "bk01", 170, 80 + r * 32, 70));
    o.push_back(label("LU02", STR_USERROWS2, 256, 80, 150, 7 * 32));
    // Matches the seven lines of STR_USERROWS2, from the fastest goal to the sendings-off; bk01 is
    // the season points.
    const char* right[7] = {"PR08", "PR09", "PR10", "PR11", "bk01", "yw02", "pi02"};
    for (int r = 0; r < 7; r++)
        o.push_back(field(right[r], "CL01", "bk01", 400, 80 + r * 32, 80));
    // The scorers and teams beside the goals and the biggest win.
    const char* names[6] = {"tm00", "tm01", "tm05", "tm02", "tm03", "tm04"};
    // Two names, each 14 high, share the height of one row: i / 2 picks the row and i % 2 the
    // upper or lower half. For i = 3, tm02 lands at 80 + 32 + 15 = 127, the lower line beside the
    // longest goal.
    for (int i = 0; i < 6; i++)
        o.push_back(field(names[i], "NULL", "NULL", 484, 80 + (i / 2) * 32 + (i % 2) * 15, 150, 0, 14));
    const char* honours[5] = {"pg01", "eu01", "wc01", "wl01", "df01"};
    for (int h = 0; h < 5; h++) {
        // Three honours to a line, the other two below: h = 4 puts df01 at x 240, y 384. Caption
        // and count share slot 11 + h, so they belong together, and the counts' names go on from
        // PR11 with numbers 12 to 16.
        o.push_back(mklayout_inslot(label(honours[h], -1, 40 + (h % 3) * 200, 352 + (h / 3) * 32, 150), 11 + h));
        o.push_back(mklayout_inslot(
            field(mklayout_two("PR", 12 + h), "NULL", "NULL", 190 + (h % 3) * 200, 352 + (h / 3) * 32, 40), 11 + h));
    }
    for (const MkLayObject& p : mklayout_userpanel())
        o.push_back(p);
    // Both icons stand at the same spot and differ in their number and target: 15 goes with SC01
    // and 16 with SC58. Moving one means moving the other.
    o.push_back(mklayout_icon("BT29", "IC04", 40, 432, 15, "SC01"));
    o.push_back(mklayout_icon("BT32", "IC04", 40, 432, 16, "SC58"));
    return mklayout_tabbedscreen("; SC24: a user's career record, chosen on the user panel", o, ROW);
}

} // namespace

// Builds each screen afresh from constants. The builders share no changing state, so their order
// here does not affect what they produce; a new screen needs its own function and an entry in this
// list.
std::vector<MkLayoutFile> mklayout_statsfiles()
{
    return {
        mklayout_screenfile("SC28", sc28()), mklayout_screenfile("SC61", sc61()), mklayout_screenfile("SC29", sc29()),
        mklayout_screenfile("SC42", sc42()), mklayout_screenfile("SC43", sc43()), mklayout_screenfile("SC60", sc60()),
        mklayout_screenfile("SC24", sc24()),
    };
}

// Each entry is an id with its English and German text. In the strings with several lines, both
// languages need the same lines in the same order, because the screens place their value fields by
// row.
std::vector<MkLayoutString> mklayout_statsstrings()
{
    // A hex escape swallows all hex digits that follow it, so \xA3 must be followed by something
    // else, as here by a line break or the end of the string. The German texts spell umlauts out,
    // as in Torhueter.
    return {
        {STR_CLEANSHEETS, "Shutouts", "Zu Null"},
        {STR_SAVES, "Saves", "Paraden"},
        {STR_KEEPER, "Keepers", "Torhueter"},
        {STR_KEEPER + 1, "Defence", "Abwehr"},
        {STR_KEEPER + 2, "Midfield", "Mittelfeld"},
        {STR_KEEPER + 3, "Attack", "Angriff"},
        {STR_PLAYERLIST, "Player Statistics", "Spielerstatistik"},
        {STR_OUTFIELD, "Outfield players", "Feldspieler"},
        {STR_KEEPERS, "Goalkeepers", "Torhueter"},
        {STR_POINTS, "Points", "Punkte"},
        {STR_TEAMLIST, "Team Statistics", "Mannschaftsstatistik"},
        {STR_WINS, "Won \xA3", "Siege \xA3"},
        {STR_SQUADLIST, "Squad Statistics", "Kaderstatistik"},
        {STR_TEAMPROFILE, "Team Profile", "Mannschaftsprofil"},
        {STR_BEST, "Best player", "Bester Spieler"},
        {STR_PLAYERPROFILE, "Player Profile", "Spielerprofil"},
        // The level marks' rows, as the development screen names them.
        {STR_ATTRIBUTES1, "Touch\nAccuracy\nPower\nCrossing\nShooting",
         "Ballannahme\nGenauigkeit\nSchusskraft\nFlanken\nSchuss"},
        {STR_ATTRIBUTES2, "Range\nSpeed\nStamina\nTackling\nChallenge",
         "Schussweite\nTempo\nAusdauer\nZweikampf\nEinsatz"},
        {STR_SEASONRECORD, "Season Record", "Saisonbilanz"},
        {STR_RECORDROWS1, "Played\nWon\nDrawn\nLost\nGoals for\nGoals against",
         "Spiele\nSiege\nUnentschieden\nNiederlagen\nTore\nGegentore"},
        {STR_RECORDROWS2, "Goals a match\nShots a match\nOn target\nOn target \xA3\nCorners a match\nKept out \xA3\nBooked\nSent off",
         "Tore je Spiel\nSchuesse je Spiel\nAufs Tor\nAufs Tor \xA3\nEcken je Spiel\nGehalten \xA3\nGelb\nRot"},
        {STR_USERRECORD, "User Record", "Spielerbilanz"},
        {STR_USERROWS1, "Played\nWon\nDrawn\nLost\nWon \xA3\nGoals for\nGoals against\nClean sheets",
         "Spiele\nSiege\nUnentschieden\nNiederlagen\nSiege \xA3\nTore\nGegentore\nZu null"},
        {STR_USERROWS2, "Fastest goal\nLongest goal\nBiggest win\nTime played\nSeason points\nBooked\nSent off",
         "Schnellstes Tor\nWeitestes Tor\nHoechster Sieg\nSpielzeit\nSaisonpunkte\nGelb\nRot"},
        {STR_AVERAGES, "Average rating by line", "Durchschnitt je Mannschaftsteil"},
        {STR_PERSONAL, "Height\nAge\nWeight", "Groesse\nAlter\nGewicht"},
    };
}
