// The team sheet editor's layouts.  The left column holds the overview's
// buttons (slot 11) or, with a view open, the eleven sheet rows (slot 1)
// under their headings (slot 4); the pitch diagram fills the right, where
// the bench (slots 2 and 5) and the set-piece duties (slot 3) show over it
// when a view asks for them.  The switcher and its arrows are slot 13, the
// view menu below the title slot 14.
#include "mkfelayout16.h"

#include <cstdio>
#include <string>

namespace {

enum : int {
    STR_TEAM = 19, STR_LINEUP = 23, STR_SETPIECES = 29, STR_POSITIONS = 30, STR_LEVELS = 31,
    STR_DEFENCE = 1730, STR_MIDFIELD = 1731, STR_ATTACK = 1732, STR_STYLE = 1733, STR_HEADINGS = 1734,
    STR_BENCH = 1735, STR_DUTIES = 1736, STR_POSHELP = 1737, STR_LEVELHELP = 1738, STR_OVERVIEW = 1739,
    STR_PICKHELP = 1740, STR_MENU = 1697, STR_DONE = 1880,
};

constexpr int ROW = 28;
constexpr int ROWTOP = 80;
// The pitch diagram's box.
constexpr int PX = 392, PY = 56, PW = 232, PH = 392;

const char ROWDIGIT[] = "0123456789A";

std::string id(const char* prefix, char d)
{
    return std::string(prefix) + d;
}

MkLayObject text(const std::string& name, int x, int y, int width, const char* at, int slot)
{
    MkLayObject o = mklayout_object(0, name, x, y, width, ROW - 4);
    o.colour = "wite";
    o.textxy = at;
    return mklayout_inslot(o, slot);
}

// A button a sheet row high, its text at the left.
MkLayObject slab(const std::string& name, int text, int x, int y, int width, int kind, const std::string& udlr,
                 int slot)
{
    MkLayObject o = mklayout_button(name, text, x, y, width, kind, "", udlr);
    o.height = ROW;
    o.textxy = "10, 5, 0";
    return mklayout_inslot(o, slot);
}

// A row's cells, one a column (shirt, name, position, rating, fitness):
// bare areas under the texts that show and hide with their row.
struct Span {
    int x, width;
};
const Span SHEETCELLS[5] = {{22, 30}, {54, 168}, {226, 56}, {284, 36}, {320, 32}};
const Span BENCHCELLS[5] = {{PX + 2, 26}, {PX + 30, 112}, {PX + 144, 40}, {PX + 184, 22}, {PX + 206, 24}};

MkLayObject cell(char column, int row, Span at, int y, int slot)
{
    char name[8];
    snprintf(name, sizeof name, "Q%c%02d", column, row);
    return mklayout_inslot(mklayout_object(0, name, at.x, y, at.width, ROW - 4), slot);
}

// The overview: title, switcher, the eight buttons and their values.
void overview(std::vector<MkLayObject>& o)
{
    // The title leads down to the first button and right to the switcher;
    // a view leads it into its rows while it is open.
    MkLayObject title = slab("BT08", STR_TEAM, 16, 12, 240, 9, "0, BT02, 0, BT01", 0);
    title.textxy = "0, 5, 2";
    o.push_back(title);
    MkLayObject sw = slab("BT01", -1, 300, 12, 260, 1, ", BT02, BT08", 13);
    sw.sname = "BZ00";
    sw.textxy = "0, 5, 2";
    o.push_back(sw);
    MkLayObject left = mklayout_inslot(mklayout_picture("AL01", "AR01", "AT00", 274, 14, 24, 24), 13);
    left.flip = 2;
    o.push_back(left);
    o.push_back(mklayout_inslot(mklayout_picture("AR01", "AR01", "AT00", 562, 14, 24, 24), 13));
    o.push_back(mklayout_inslot(mklayout_picture("AR00", "AR01", "AT00", 562, 14, 24, 24), 13));
    MkLayObject al04 = mklayout_picture("AL04", "AR01", "AT00", 0, 16, 16, 24);
    al04.flip = 2;
    o.push_back(al04);
    for (const char* deco : {"WL54", "WL01", "WL43", "WL99"}) {
        const int at = deco[3] - '0' + 10 * (deco[2] - '0');
        o.push_back(mklayout_inslot(mklayout_picture(deco, "TS01", "RULE", 300 + (at % 4) * 65, 42, 60, 2), 13));
    }
    o.push_back(mklayout_picture("ML01", "TS01", "MS01", 260, 20, 16, 16));
    struct Button {
        const char* name;
        int text;
        const char *value, *up, *down;
    };
    const Button buttons[8] = {{"BT02", STR_LINEUP, nullptr, "BT08", "BT03"}, {"BT03", STR_DEFENCE, "EN03", "BT02", "QT05"},
                               {"QT05", STR_MIDFIELD, "EN05", "BT03", "QT06"}, {"QT06", STR_ATTACK, "EN06", "QT05", "BT04"},
                               {"BT04", STR_STYLE, "EN04", "QT06", "BT05"},    {"BT05", STR_SETPIECES, nullptr, "BT04", "BT06"},
                               {"BT06", STR_POSITIONS, nullptr, "BT05", "BT07"}, {"BT07", STR_LEVELS, nullptr, "BT06", "bodg"}};
    for (int i = 0; i < 8; i++) {
        const Button& b = buttons[i];
        const int y = ROWTOP + i * 44;
        o.push_back(slab(b.name, b.text, 24, y, 340, 9, std::string(b.up) + ", " + b.down, 11));
        if (b.value) {
            MkLayObject v = text(b.value, 250, y + 2, 100, "0, 3, 2", 11);
            if (b.value != std::string("EN04"))
                v.text = 0;
            o.push_back(v);
        }
    }
}

// The menu button under the overview's column and its pop-up (slot 12):
// Done leaves the team sheet.  A push button: a tap leaves as Done does.
void menu(std::vector<MkLayObject>& o)
{
    // Nothing lies below it; the switcher is the one button to its right.
    o.push_back(slab("bodg", STR_MENU, 24, ROWTOP + 8 * 44, 160, 9, "BT07, 0, 0, BT01", 11));
    MkLayObject done = slab("BT19", STR_DONE, 194, ROWTOP + 8 * 44, 160, 9, "", 12);
    done.sname = "BZ02";
    o.push_back(done);
}

// The sheet rows with their headings, and the bench.
void rows(std::vector<MkLayObject>& o)
{
    MkLayObject head = text("HD01", 24, ROWTOP - 26, 360, "0, 2, 0", 4);
    head.text = STR_HEADINGS;
    o.push_back(head);
    for (int r = 0; r < 11; r++) {
        const char d = ROWDIGIT[r];
        const int y = ROWTOP + r * ROW;
        o.push_back(
            mklayout_inslot(mklayout_picture(mklayout_two("ZR", r), "TS01", "ROW0", 20, y - 1, 352, ROW - 2), 1));
        o.push_back(text(id("PNU", d), 22, y, 30, "0, 4, 2", 1));
        MkLayObject name = mklayout_picture(id("PLN", d), "TS01", "BT00", 54, y, 168, ROW - 4);
        name.type = 4;
        name.subtype = "9";
        name.colour = "wite";
        name.textxy = "6, 4, 0";
        const std::string up = r == 0 ? "BT08" : id("PLN", ROWDIGIT[r - 1]);
        const std::string down = r == 10 ? "BT08" : id("PLN", ROWDIGIT[r + 1]);
        name.udlr = up + ", " + down;
        o.push_back(mklayout_inslot(name, 1));
        MkLayObject pos = mklayout_picture(id("PLP", d), "LU01", "UB00", 226, y + 1, 56, ROW - 6);
        pos.text = 456;
        pos.colour = "wite";
        pos.textxy = "0, 3, 2";
        o.push_back(mklayout_inslot(pos, 1));
        o.push_back(text(id("PST", d), 284, y, 36, "0, 4, 2", 1));
        o.push_back(text(id("PLH", d), 320, y, 32, "0, 4, 2", 1));
        o.push_back(mklayout_inslot(mklayout_picture(id("CRD", d), "TS01", "MED1", 354, y + 4, 14, 16), 1));
        for (int c = 0; c < 5; c++)
            o.push_back(cell((char)('A' + c), r, SHEETCELLS[c], y, 1));
    }
    // The bench over the diagram.
    o.push_back(mklayout_inslot(mklayout_picture("BP00", "TS01", "ROW1", PX, ROWTOP - 30, PW, 7 * ROW + 32), 5));
    MkLayObject bench = mklayout_caption("BN01", STR_BENCH, PX, ROWTOP - 28, PW, 24);
    o.push_back(mklayout_inslot(bench, 5));
    o.push_back(mklayout_inslot(mklayout_picture("DD02", "TS01", "RULE", PX, ROWTOP - 4, PW, 2), 5));
    o.push_back(mklayout_inslot(mklayout_picture("DD08", "TS01", "EDGE", PX - 4, ROWTOP, 4, 7 * ROW - 6), 5));
    for (const char* piece : {"DD04", "DD05", "DD06"})
        o.push_back(mklayout_inslot(
            mklayout_picture(piece, "TS01", "RULE", PX + (piece[3] - '4') * 78, ROWTOP + 7 * ROW, 76, 2), 5));
    for (int i = 0; i < 7; i++) {
        const char d = ROWDIGIT[i];
        const int y = ROWTOP + i * ROW;
        o.push_back(
            mklayout_inslot(mklayout_picture(mklayout_two("yr", i), "TS01", "ROW1", PX, y - 1, PW, ROW - 2), 2));
        if (i > 0)
            o.push_back(
                mklayout_inslot(mklayout_picture(mklayout_two("BS", i), "TS01", "RULE", PX + 8, y - 2, PW - 16, 1), 2));
        o.push_back(text(id("SNU", d), PX + 2, y, 26, "0, 4, 2", 2));
        MkLayObject name = mklayout_picture(id("SUN", d), "TS01", "BT00", PX + 30, y, 112, ROW - 4);
        name.type = 4;
        name.subtype = "9";
        name.colour = "wite";
        name.textxy = "4, 4, 0";
        const std::string up = i == 0 ? "" : id("SUN", ROWDIGIT[i - 1]);
        const std::string down = i == 6 ? "" : id("SUN", ROWDIGIT[i + 1]);
        name.udlr = up + ", " + down + ", " + id("PLN", d);
        o.push_back(mklayout_inslot(name, 2));
        MkLayObject pos = mklayout_picture(id("SUP", d), "LU01", "UB00", PX + 144, y + 1, 40, ROW - 6);
        pos.text = 456;
        pos.colour = "wite";
        pos.textxy = "0, 3, 2";
        o.push_back(mklayout_inslot(pos, 2));
        o.push_back(text(id("SST", d), PX + 184, y, 24, "0, 4, 2", 2));
        o.push_back(text(id("SUF", d), PX + 206, y, 24, "0, 4, 2", 2));
        o.push_back(
            mklayout_inslot(mklayout_picture(id("CRD", (char)('B' + i)), "TS01", "BAN1", PX + 214, y + 4, 14, 16), 2));
        for (int c = 0; c < 5; c++)
            o.push_back(cell((char)('F' + c), i, BENCHCELLS[c], y, 2));
    }
}

// The pitch diagram and its markers; the ring and the wedge.
void diagram(std::vector<MkLayObject>& o)
{
    o.push_back(mklayout_picture("PTCH", "TS01", "PTCH", PX, PY, PW, PH));
    o.push_back(mklayout_picture("Pos0", "TS01", "RING", 640, -200, 56, 56));
    o.push_back(mklayout_picture("Pos1", "TS01", "CR01", 640, -200, 56, 56));
    for (int m = 0; m < 11; m++) {
        const std::string jersey = m == 0 ? std::string("JerG") : id("Jer", (char)('0' + m - 1));
        const std::string level = m == 0 ? std::string("AttG") : id("Att", (char)('0' + m - 1));
        MkLayObject j = mklayout_picture(jersey, "TS01", m == 0 ? "GL01" : "DEF0", PX, PY, 28, 28);
        j.text = 0;
        j.colour = "wite";
        j.textxy = "0, 8, 2";
        o.push_back(j);
        o.push_back(mklayout_picture(level, "TS01", "LEV2", PX, PY + 30, 28, 8));
    }
    // Parked past the right edge: a layout keeps no negative place.
    o.push_back(mklayout_picture("SWXX", "TS01", "RULE", 640, 452, 60, 2));
    // The selection bars: sheet rows, bench rows, duty markers.
    for (char n : {'2', '3', '4'})
        for (const char* piece : {"SLX", "SCX", "SRX"}) {
            const std::string shape = std::string(piece).substr(0, 2) + "XX";
            o.push_back(mklayout_picture(id(piece, n), "DA01", shape, 0, 480, piece[1] == 'C' ? 143 : 10, 32));
        }
}

// The set-piece duties (slot 3) and the views' help lines.
void views(std::vector<MkLayObject>& o)
{
    // A panel over the diagram, the title, then a row a duty: its name and
    // its taker's marker.
    o.push_back(mklayout_inslot(mklayout_picture("DP00", "TS01", "ROW1", PX, ROWTOP - 30, PW, 9 * 34 + 34), 3));
    MkLayObject duties = mklayout_caption("DT00", STR_DUTIES, PX, ROWTOP - 28, PW, 24);
    o.push_back(mklayout_inslot(duties, 3));
    // Duty s's marker in screen order: corners, free kick, penalty, then
    // the five shoot-out takers.
    static const char* const MARKERS[9] = {"KT02", "KT03", "KT01", "KT00", "KT04", "KT05", "KT06", "KT07", "KT08"};
    for (int s = 0; s < 9; s++) {
        const int y = ROWTOP + s * 34;
        MkLayObject label = text(mklayout_two("DN", s), PX + 4, y, 96, "0, 4, 0", 3);
        label.text = 1741 + s;
        o.push_back(label);
        MkLayObject m = mklayout_picture(MARKERS[s], "TS01", "BT00", PX + 100, y, PW - 104, 24);
        m.type = 4;
        m.subtype = "9";
        m.colour = "wite";
        m.textxy = "6, 4, 0";
        m.udlr = std::string(s ? MARKERS[s - 1] : "") + ", " + (s < 8 ? MARKERS[s + 1] : "");
        o.push_back(mklayout_inslot(m, 3));
    }
    MkLayObject pick = mklayout_caption("HLP6", STR_PICKHELP, 16, 452, 360, 24);
    o.push_back(mklayout_inslot(pick, 6));
    o.push_back(mklayout_inslot(mklayout_caption("HLP8", STR_POSHELP, 16, 452, 360, 24), 8));
    o.push_back(mklayout_inslot(mklayout_caption("HLP7", STR_LEVELHELP, 16, 452, 360, 24), 7));
    // The view menu under the title: overview first, then the four views.
    static const struct {
        const char* name;
        int text;
    } ITEMS[5] = {{"BT24", STR_OVERVIEW}, {"BT23", STR_LINEUP}, {"BT20", STR_SETPIECES}, {"BT22", STR_POSITIONS},
                  {"BT21", STR_LEVELS}};
    for (int i = 0; i < 5; i++) {
        MkLayObject item = slab(ITEMS[i].name, ITEMS[i].text, 16, 44 + i * ROW, 240, 9,
                                std::string(i ? ITEMS[i - 1].name : "") + ", " + (i < 4 ? ITEMS[i + 1].name : ""), 14);
        item.sname = "BZ02";
        o.push_back(item);
    }
}

MkLayoutFile screen(const char* name, const char* comment)
{
    std::vector<MkLayObject> o;
    // The highlight bar the base handler places under the highlighted
    // object, beneath everything else.
    for (const char* piece : {"SLXX", "SCXX", "SRXX"})
        o.push_back(mklayout_picture(piece, "DA01", piece, 0, 480, piece[1] == 'C' ? 16 : 10, 32));
    diagram(o);
    overview(o);
    menu(o);
    rows(o);
    views(o);
    // The set-piece view's pointer over everything.
    o.push_back(mklayout_object(0, "TRI1", 0, 0, 640, 480));
    // No badge backdrops: the rows and the diagram fill the screen.
    std::vector<MkLayObject> all = mklayout_screenstart(false);
    all.insert(all.end(), o.begin(), o.end());
    for (const MkLayObject& c : mklayout_screenend())
        all.push_back(c);
    return mklayout_screenfile(name, mklayout_text(comment, all));
}

} // namespace

std::vector<MkLayoutFile> mklayout_teamsheet()
{
    return {screen("SC16", "; SC16: the team sheet, its overview first"),
            screen("SC15", "; SC15: the team sheet opening on its line-up"),
            screen("SC20", "; SC20: the team sheet opening on its set-piece takers"),
            screen("SC18", "; SC18: the team sheet opening on its positions"),
            screen("SC19", "; SC19: the team sheet opening on its player levels")};
}

std::vector<MkLayoutString> mklayout_teamsheetstrings()
{
    return {
        {STR_LINEUP, "Line-up", "Aufstellung"},
        {STR_SETPIECES, "Set pieces", "Standards"},
        {STR_POSITIONS, "Positions", "Positionen"},
        {STR_LEVELS, "Player levels", "Spielerstufen"},
        {454, "That player cannot play there", "Dieser Spieler kann dort nicht spielen"},
        {463, "Not while the ball is in play", "Nicht waehrend das Spiel laeuft"},
        {1148, "No substitutions left", "Keine Auswechslungen mehr"},
        {STR_DEFENCE, "Defence", "Abwehr"},
        {STR_MIDFIELD, "Midfield", "Mittelfeld"},
        {STR_ATTACK, "Attack", "Angriff"},
        {STR_STYLE, "Style", "Spielweise"},
        {STR_HEADINGS, "No  Name              Pos    Rtg  Fit", "Nr  Name              Pos    Wrt  Fit"},
        {STR_BENCH, "Bench", "Ersatzbank"},
        {STR_DUTIES, "Set-piece takers", "Standardschuetzen"},
        {STR_POSHELP, "Pad moves the player, A keeps, B undoes", "Steuerkreuz verschiebt, A behaelt, B verwirft"},
        {STR_LEVELHELP, "Up and down change the level", "Hoch und runter aendern die Stufe"},
        {STR_OVERVIEW, "Overview", "Uebersicht"},
        {STR_PICKHELP, "Choose the duty for the player", "Aufgabe fuer den Spieler waehlen"},
        {STR_DONE, "Done", "Fertig"},
        {1881, "Team sheet", "Mannschaft"},
        {1741, "Corner L", "Ecke L"},
        {1742, "Corner R", "Ecke R"},
        {1743, "Free kick", "Freistoss"},
        {1744, "Penalty", "Elfmeter"},
        {1745, "Shoot 1", "Schuss 1"},
        {1746, "Shoot 2", "Schuss 2"},
        {1747, "Shoot 3", "Schuss 3"},
        {1748, "Shoot 4", "Schuss 4"},
        {1749, "Shoot 5", "Schuss 5"},
    };
}
