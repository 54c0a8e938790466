// A season's squad screens: player development (SC11) and transfers
// (SC12).  Both show a team selector at the top and ten squad rows on the
// left; SC11 the ten attributes of the player being edited on the right,
// SC12 six rows of players on offer.
#include "mkfelayout89b.h"

#include <cstdio>
#include <string>

namespace {

enum : int {
    STR_DEVELOP = 1815, STR_ATTRIBUTE0 = 1816, STR_POINTS = 1826, STR_COST = 1827, STR_TRANSFERS = 1828,
    STR_ONOFFER = 1829,
    STR_LASTOWN = STR_ONOFFER,
    STR_BACK = 1583, STR_RATING = 1722, STR_SQUAD = 1558, STR_KEEPER = 456,
};
// The screens' own strings stay within their allotted ids.
static_assert(STR_LASTOWN <= 1829);

constexpr int ROWSTEP = 28, LISTY = 112;

MkLayObject label(const std::string& name, int text, int x, int y, int w)
{
    MkLayObject o = mklayout_caption(name, text, x, y, w, 24);
    o.textxy = "0, 2, 0";
    return o;
}

// A text of the screen's own.
MkLayObject text(const std::string& name, int x, int y, int w, int align = 0)
{
    MkLayObject o = mklayout_object(0, name, x, y, w, 24);
    o.text = 0;
    o.colour = "wite";
    o.textxy = std::string(align == 2 ? "0" : "4") + ", 2, " + std::to_string(align);
    return o;
}

// A selectable row: a dark slab with the screen's text.  The screen
// moves through its rows and their arrows itself.
MkLayObject row(const std::string& name, int x, int y, int w, int textId = 0)
{
    MkLayObject o = mklayout_picture(name, "CL01", "bk01", x, y, w, 24);
    o.type = 4;
    o.subtype = "9";
    o.text = textId;
    o.colour = "wite";
    o.textxy = "6, 3, 0";
    o.glow = "wite";
    o.ownlinks = true;
    return o;
}

MkLayObject arrow(const std::string& name, int x, int y, bool left)
{
    MkLayObject o = mklayout_picture(name, "AR01", "AT00", x, y, 16, 16);
    o.type = 4;
    o.subtype = "9";
    o.ownlinks = true;
    if (left)
        o.flip = 2;
    return o;
}

// A squad list's scroll arrow, up or down (it pulses as the selectors'
// arrows do when the list will go no further).
MkLayObject scrollarrow(const std::string& name, int x, int y, bool up)
{
    MkLayObject o = mklayout_picture(name, "AR01", up ? "AU00" : "AD00", x, y, 16, 16);
    o.type = 4;
    o.subtype = "9";
    o.ownlinks = true;
    return o;
}

MkLayObject position(const std::string& name, int x, int y)
{
    MkLayObject o = mklayout_picture(name, "LU01", "UB00", x, y + 1, 44, 22);
    o.text = STR_KEEPER;
    o.colour = "wite";
    o.textxy = "0, 3, 2";
    return o;
}

// The pulse beside a list row.
MkLayObject marker(const std::string& name, int x, int y)
{
    MkLayObject o = mklayout_picture(name, "BUAN", "SA00", x, y, 16, 16);
    o.alpha = 128;
    return o;
}

// The three pieces of a row bar: both ends and a rule.
void bar(std::vector<MkLayObject>& o, int first, int x, int w)
{
    o.push_back(mklayout_picture(mklayout_two("SL", first), "CL01", "yw01", x - 4, 0, 4, ROWSTEP));
    o.push_back(mklayout_picture(mklayout_two("SL", first + 1), "CL01", "yw01", x, 0, w, 2));
    o.push_back(mklayout_picture(mklayout_two("SL", first + 2), "CL01", "yw01", x + w, 0, 4, ROWSTEP));
}

void highlightpieces(std::vector<MkLayObject>& o)
{
    o.push_back(mklayout_picture("SLXX", "DA01", "SLXX", 0, 0, 10, 32));
    o.push_back(mklayout_picture("SRXX", "DA01", "SRXX", 0, 0, 10, 32));
    o.push_back(mklayout_picture("SCXX", "DA01", "SCXX", 0, 0, 16, 3));
}

// The team selector: a plate, the button with the team's name, its
// arrows and three rules around it.
void selector(std::vector<MkLayObject>& o, const char* plate, const char* name, const char* left, const char* right,
              const char* rules[3], const std::string& links)
{
    const int bx = 192, by = 44;
    o.push_back(mklayout_picture(plate, "BUTT", "BZ02", bx - 16, by - 6, 288, 44));
    MkLayObject sw = mklayout_glowbutton(name, 0, bx, by, 256, 1, "", links);
    o.push_back(sw);
    MkLayObject l = mklayout_arrow(left, bx - 32, by, true), r = mklayout_arrow(right, bx + 268, by, false);
    o.push_back(l);
    o.push_back(r);
    o.push_back(mklayout_picture(rules[0], "CL01", "wh01", bx - 40, by + 40, 336, 2));
    o.push_back(mklayout_picture(rules[1], "CL01", "wh01", bx - 40, by - 8, 4, 48));
    o.push_back(mklayout_picture(rules[2], "CL01", "wh01", bx + 300, by - 8, 4, 48));
}

// Ten squad rows from x: marker, name, shirt, position, rating.
void squadrows(std::vector<MkLayObject>& o, int x)
{
    for (int r = 0; r < 10; r++) {
        const int y = LISTY + ROWSTEP * r;
        o.push_back(marker(mklayout_two("SR", r), x, y + 4));
        o.push_back(row(mklayout_two("bk", r + 1), x + 20, y, 150));
        o.push_back(text(mklayout_two("pr", r + 11), x + 172, y, 28, 2));
        o.push_back(position(mklayout_two("PI", r + 1), x + 202, y));
        o.push_back(text(mklayout_two("pr", r + 1), x + 248, y, 32, 2));
    }
}

void backbutton(std::vector<MkLayObject>& o, const std::string& links)
{
    o.push_back(mklayout_glowbutton("BT02", STR_BACK, 220, 440, 200, 9, "SC59", links));
    // Its pop-up (A held): the hub, and the profile of the player last in
    // focus, each leading to the other.
    auto icon = [&o](const char* name, const char* shape, int x, const char* target, const char* other) {
        MkLayObject i = mklayout_picture(name, "IC01", shape, x, 440, 32, 32);
        i.overlay = 8;
        i.type = 4;
        i.gotoScreen = target;
        i.udlr = mklayout_udlr(other, other, other, other);
        o.push_back(i);
    };
    icon("BT71", "IC04", 428, "SC58", "BT72");
    icon("BT72", "IC06", 464, "SC43", "BT71");
}

// ---- SC11 ----

std::string development()
{
    std::vector<MkLayObject> o = {mklayout_picture("BK00", "BKSN", "BAK1", 0, 0, 640, 480),
                                  mklayout_caption("TI11", STR_DEVELOP, 0, 6, 640, 30)};
    const char* rules[3] = {"wh62", "wh91", "wh90"};
    selector(o, "ML41", "BT41", "AR00", "AR01", rules, mklayout_udlr("BT02", "bk01"));
    squadrows(o, 20);
    o.push_back(scrollarrow("DAR1", 120, LISTY - 20, true));
    o.push_back(scrollarrow("DAR2", 120, LISTY + ROWSTEP * 10 + 2, false));
    bar(o, 0, 40, 262);
    // The attributes of the player being edited: name, arrows and five
    // level marks a row.
    const int ax = 340, ay = 130;
    o.push_back(mklayout_picture("wr01", "CL01", "bk01", ax, ay, 282, 22));
    for (int a = 0; a < 10; a++) {
        const int y = ay + 24 * a;
        MkLayObject r = row(mklayout_two("rk", a), ax + 20, y, 110, STR_ATTRIBUTE0 + a);
        r.height = 22;
        r.udlr = mklayout_udlr(a ? mklayout_two("rk", a - 1) : "0", a < 9 ? mklayout_two("rk", a + 1) : "0");
        o.push_back(r);
        o.push_back(arrow(mklayout_two("LP", a), ax, y + 3, true));
        o.push_back(arrow(mklayout_two("RP", a), ax + 266, y + 3, false));
        for (int k = 0; k < 5; k++) {
            const char mark[5] = {'S', (char)('0' + a), '0', (char)('0' + k), 0};
            o.push_back(mklayout_picture(mark, "LV01", "SM02", ax + 140 + 22 * k, y + 4, 16, 16));
        }
    }
    bar(o, 6, ax, 282);
    o.push_back(label("PT11", STR_POINTS, 440, 86, 90));
    o.push_back(text("bk14", 540, 86, 80, 2));
    o.push_back(label("CT11", STR_COST, ax + 20, 380, 90));
    o.push_back(text("CO01", ax + 120, 380, 60, 2));
    o.push_back(mklayout_picture("LS10", "LV01", "SM02", ax + 190, 384, 16, 16));
    // The team rating below the list's down arrow.
    o.push_back(label("RT11", STR_RATING, 40, 414, 110));
    o.push_back(text("ST03", 160, 414, 60, 2));
    backbutton(o, mklayout_udlr("BT41", "BT41"));
    highlightpieces(o);
    return mklayout_screen("; SC11: developing the players of a season's user teams", o);
}

// ---- SC12 ----

std::string market()
{
    std::vector<MkLayObject> o = {mklayout_picture("BK00", "BKSN", "BAK1", 0, 0, 640, 480),
                                  mklayout_caption("TI12", STR_TRANSFERS, 0, 6, 640, 30)};
    const char* rules[3] = {"wh60", "wh61", "wh62"};
    selector(o, "ML01", "BT01", "AR01", "AR02", rules, mklayout_udlr("BT02", "bk01"));
    o.push_back(label("HD01", STR_SQUAD, 40, LISTY - 24, 120));
    squadrows(o, 8);
    o.push_back(scrollarrow("SA02", 210, LISTY - 20, true));
    o.push_back(scrollarrow("SA01", 210, LISTY + ROWSTEP * 10 + 2, false));
    bar(o, 0, 28, 262);
    const int ox = 318;
    o.push_back(label("HD02", STR_ONOFFER, ox + 36, LISTY - 24, 150));
    for (int r = 0; r < 6; r++) {
        const int y = LISTY + ROWSTEP * r;
        o.push_back(marker(mklayout_two("RS", r + 1), ox, y + 4));
        o.push_back(row(mklayout_two("rk", r + 1), ox + 18, y, 128));
        o.push_back(text(mklayout_two("pr", 27 + r), ox + 148, y, 26, 2));
        o.push_back(position(mklayout_two("PI", 17 + r), ox + 176, y));
        o.push_back(text(mklayout_two("pr", 21 + r), ox + 222, y, 30, 2));
        MkLayObject price = mklayout_picture(mklayout_two("PI", 11 + r), "SN01", "pr01", ox + 256, y, 58, 24);
        price.text = 0;
        price.colour = "wite";
        price.textxy = "0, 2, 2";
        o.push_back(price);
    }
    o.push_back(scrollarrow("SA04", ox + 170, LISTY - 20, true));
    o.push_back(scrollarrow("SA03", ox + 170, LISTY + ROWSTEP * 6 + 2, false));
    bar(o, 6, ox + 18, 296);
    MkLayObject line = mklayout_picture("TRI1", "CL01", "yw01", 0, 0, 2, 2);
    line.alpha = 160;
    o.push_back(line);
    o.push_back(label("BU12", STR_POINTS, ox + 36, 320, 120));
    o.push_back(text("bk11", ox + 170, 320, 80, 2));
    o.push_back(label("FR12", STR_TRANSFERS, ox + 36, 350, 120));
    o.push_back(text("TD26", ox + 170, 350, 80, 2));
    o.push_back(label("RT12", STR_RATING, 40, 410, 110));
    o.push_back(text("ST03", 160, 410, 60, 2));
    backbutton(o, mklayout_udlr("BT01", "BT01"));
    highlightpieces(o);
    return mklayout_screen("; SC12: the transfer market of a season", o);
}

} // namespace

std::vector<MkLayoutFile> mklayout_squadfiles()
{
    return {mklayout_screenfile("SC11", development()), mklayout_screenfile("SC12", market())};
}

std::vector<MkLayoutString> mklayout_squadstrings()
{
    return {
        {STR_DEVELOP, "Player Development", "Spielerentwicklung"},
        // The rows show the player record's attribute bytes 4, 1, 7, 8, 11, 10,
        // 12, 6, 14 and 13, named by what the match makes of each.
        {STR_ATTRIBUTE0, "Touch", "Ballannahme"},
        {STR_ATTRIBUTE0 + 1, "Accuracy", "Genauigkeit"},
        {STR_ATTRIBUTE0 + 2, "Power", "Schusskraft"},
        {STR_ATTRIBUTE0 + 3, "Crossing", "Flanken"},
        {STR_ATTRIBUTE0 + 4, "Shooting", "Schuss"},
        {STR_ATTRIBUTE0 + 5, "Range", "Schussweite"},
        {STR_ATTRIBUTE0 + 6, "Speed", "Tempo"},
        {STR_ATTRIBUTE0 + 7, "Stamina", "Ausdauer"},
        {STR_ATTRIBUTE0 + 8, "Tackling", "Zweikampf"},
        {STR_ATTRIBUTE0 + 9, "Challenge", "Einsatz"},
        {STR_POINTS, "Points", "Punkte"},
        {STR_COST, "Cost", "Kosten"},
        {STR_TRANSFERS, "Transfers", "Transfers"},
        {STR_ONOFFER, "On offer", "Im Angebot"},
        {313, "The transfer is not allowed: a squad would be too small or too large.",
         "Der Transfer ist nicht erlaubt: ein Kader waere zu klein oder zu gross."},
        {436, "The transfer list is full.", "Die Transferliste ist voll."},
        {437, "This team has made its transfer for this match day.",
         "Diese Mannschaft hat an diesem Spieltag schon einen Transfer gemacht."},
        {455, "There are not enough points for this player.", "Die Punkte reichen fuer diesen Spieler nicht."},
        {487, "There are not enough points for this step.", "Die Punkte reichen fuer diesen Schritt nicht."},
        {488, "A goalkeeper can only be exchanged for a goalkeeper.",
         "Ein Torwart kann nur gegen einen Torwart getauscht werden."},
    };
}
