// The screens after a match (mkfelayout72.h): SC72 the match awards, SC22
// the teams' statistics and SC23 the players' statistics.
#include "mkfelayout72.h"

#include <cstdio>

namespace {

// Ids 1680 to 1699 get their English and German words in mklayout_afterstrings below; the lower
// ones are used by the screens but have no entry in that table. A new id needs a row there as well
// as a name here.
enum : int {
    STR_SHOTS = 34, STR_ONTARGET = 35, STR_FOULS = 37, STR_CARDS = 38, STR_GOALS = 39, STR_CONTINUE = 265,
    STR_POTM = 1005, STR_POSSESSION = 1014,
    STR_AWARDS = 1680, STR_RESULT = 1681, STR_CHANCES = 1682, STR_FAIRPLAY = 1683, STR_TOTAL = 1684,
    STR_SAVE = 1685, STR_MATCHSTATS = 1686, STR_PLAYERSTATS = 1687, STR_RATING = 1688, STR_ASSISTS = 1689,
    STR_PASSES = 1690, STR_TACKLES = 1691, STR_YELLOW = 1692, STR_RED = 1693, STR_HOMEEND = 1694,
    STR_MIDFIELD = 1695, STR_AWAYEND = 1696, STR_MENU = 1697, STR_TEAMSTATS = 1698, STR_BALLIN = 1699,
};

// Overlay slots of the pop-up buttons. On SC22 and SC23 two pop-ups fill the same rectangle, so
// they need different slots to be shown one at a time.
constexpr int POPUPSLOT = 6, FRIENDLYSLOT = 7;

// Replaces the text placement that mklayout_caption sets. The last number of textxy is 2 for
// centred text and 0 for left-aligned text, which also starts 4 pixels in. Names of teams and
// players are passed as -1, having no string id here.
MkLayObject text(const std::string& name, int text, int x, int y, int width, bool centred = true)
{
    MkLayObject t = mklayout_caption(name, text, x, y, width, 22);
    t.textxy = centred ? "0, 3, 2" : "4, 3, 0";
    return t;
}

// A number the screen fills.
MkLayObject number(const std::string& name, int x, int y, int width)
{
    return text(name, 0, x, y, width);
}

// Gives a button without a target screen; leads() adds one. udlr names the neighbours for up,
// down, left and right in that order: the button's own name keeps the highlight where it is, an
// empty entry is no link.
MkLayObject button(const std::string& name, int text, int x, int y, int w, int h, const std::string& udlr)
{
    MkLayObject b = mklayout_picture(name, "BUTT", "BZ01", x, y, w, h);
    b.type = 4;
    b.subtype = "1";
    b.text = text;
    b.colour = "wite";
    // The caption starts lower on a tall slab: the 32 pixel buttons get 8, the 26 and 28 pixel
    // ones 5.
    b.textxy = h >= 30 ? "0, 8, 2" : "0, 5, 2";
    b.udlr = udlr;
    b.glow = "wite";
    return b;
}

// Has to be applied after button(), because it replaces the subtype "1" set there with "9". It
// works on a copy, so the caller must use the returned object.
MkLayObject leads(MkLayObject o, const char* screen)
{
    o.gotoScreen = screen;
    o.subtype = "9";
    return o;
}

// The Menu button: a tap goes on as its pop-up's Continue does (the
// season's hub here; a friendly's screen points it at its own pop-up's),
// held it opens the pop-up.
MkLayObject menu(const std::string& name, int y, int h, const std::string& udlr)
{
    // x 235 with a width of 170 centres the button on 320, the middle of the 640 pixel screen;
    // popup() uses the same column.
    return leads(button(name, STR_MENU, 235, y, 170, h, udlr), "SC58");
}

// Both directions share one picture; the left arrow is the same one with flip set.
MkLayObject arrow(const std::string& name, bool right, int x, int y)
{
    MkLayObject a = mklayout_picture(name, "AR01", "AT00", x, y, 24, 24);
    if (!right)
        a.flip = 2;
    return a;
}

MkLayObject backdrop(const std::string& name, const char* bank)
{
    return mklayout_picture(name, bank, "BAK1", 0, 0, 640, 480);
}

// The page button at the top with an arrow either side (left and right
// on it turn the page: no links that way).
void pagebutton(std::vector<MkLayObject>& o, int caption, const std::string& udlr)
{
    // The arrows leave 4 pixels to the button on each side (192 + 24 = 216 and 220 + 200 = 420)
    // and, being 24 high against 32, start 4 lower to sit level with its middle.
    o.push_back(arrow("AL01", false, 192, 50));
    o.push_back(button("BT01", caption, 220, 46, 200, 32, udlr));
    o.push_back(arrow("AR01", true, 424, 50));
}

// A one-button pop-up under the menu button that leads to 'screen'.
MkLayObject popup(const char* name, int caption, int slot, const char* screen)
{
    // All four directions name the button itself, as in "BT25, BT25, BT25, BT25", so the highlight
    // cannot wander from the pop-up to a button beneath it.
    const std::string self = std::string(name) + ", " + name + ", " + name + ", " + name;
    return mklayout_inslot(leads(button(name, caption, 235, 320, 170, 26, self), screen), slot);
}

// Puts the shared start objects before the body and the shared end objects after it, then turns
// the list into the layout's text. The body is copied here, so it must be complete, highlight
// pieces included, before this call.
std::string screen(const std::string& comment, const std::vector<MkLayObject>& body, bool badges)
{
    std::vector<MkLayObject> all = mklayout_screenstart(badges);
    all.insert(all.end(), body.begin(), body.end());
    for (const MkLayObject& c : mklayout_screenend())
        all.push_back(c);
    return mklayout_text(comment, all);
}

// ---- SC72 ----

MkLayoutFile sc72()
{
    std::vector<MkLayObject> o;
    o.push_back(backdrop("BK72", "BKTR"));
    o.push_back(mklayout_caption("TI72", STR_AWARDS, 0, 10, 640, 30));
    // The teams: badge, name and rating at either side.
    for (int t = 0; t < 2; t++) {
        // The away side mirrors the home one: 640 - 24 - 32 = 584 for the badge and 640 - 64 - 220
        // = 356 for the name. A change to one side needs its counterpart.
        const int x = t == 0 ? 24 : 584, nx = t == 0 ? 64 : 356;
        o.push_back(mklayout_picture(mklayout_two("BA", t), "SB01", "BADG", x, 50, 32, 38));
        o.push_back(text(mklayout_two("bk", t + 1), -1, nx, 50, 220));
        o.push_back(text(mklayout_two("rt", t + 1), STR_RATING, nx + 40, 72, 90));
        // The prefix has three letters, so a single digit is added by hand to keep the name at
        // four characters; mklayout_two would add two.
        o.push_back(number(std::string("str") + (char)('1' + t), nx + 130, 72, 50));
    }
    // Read in step with labels: values[r] names the figures on the row labelled labels[r]. The
    // names are the same as on SC22 but stand beside other labels, so "sh01" is next to the result
    // here and next to the shots there.
    const char* const values[6] = {"sh", "ot", "ps", "fl", "cd", "gl"};
    const int labels[6] = {STR_RESULT, STR_GOALS, STR_POTM, STR_CHANCES, STR_FAIRPLAY, STR_TOTAL};
    for (int r = 0; r < 6; r++) {
        // Five rows 40 apart run from 110 to 270. The total would come at 310, across the rule
        // drawn at 314, so it is set at 326 instead.
        const int y = r < 5 ? 110 + r * 40 : 326;
        o.push_back(text(mklayout_two("lb", r), labels[r], 250, y, 140));
        // The tens digit is the row and the units digit the side: row 0 has vb01 and vb02, row 5
        // has vb51 and vb52.
        MkLayObject home = mklayout_picture(mklayout_two("vb", r * 10 + 1), "AWB1", "BARH", 68, y + 1, 176, 20);
        MkLayObject away = mklayout_picture(mklayout_two("vb", r * 10 + 2), "AWB1", "BARA", 396, y + 1, 176, 20);
        o.push_back(home);
        o.push_back(away);
        o.push_back(number(mklayout_two(values[r], 1), 16, y, 48));
        o.push_back(number(mklayout_two(values[r], 2), 576, y, 48));
    }
    o.push_back(mklayout_picture("RULE", "LU01", "RULE", 16, 314, 608, 2));
    // The player of the match: the away record's line (PY01 and its rules)
    // and the home one, which stays hidden.
    o.push_back(text("PY00", -1, 120, 374, 400));
    o.push_back(mklayout_picture("linv", "LU01", "RULE", 160, 366, 320, 2));
    o.push_back(mklayout_picture("linw", "LU01", "RULE", 160, 398, 320, 2));
    o.push_back(text("linx", STR_POTM, 120, 356, 400));
    o.push_back(text("liny", STR_POTM, 120, 356, 400));
    o.push_back(mklayout_picture("linz", "LU01", "RULE", 160, 380, 320, 2));
    o.push_back(text("PY01", -1, 120, 384, 400));
    // The ways on in a row, each answering a press: save and continue,
    // the match's statistics (held, its pop-up offers the players' page),
    // continue.
    o.push_back(button("BT03", STR_SAVE, 40, 412, 180, 28, "BT03, BT03, BT03, BT02"));
    o.push_back(leads(button("BT02", STR_MATCHSTATS, 235, 412, 170, 28, "BT02, BT02, BT03, BT04"), "SC22"));
    o.push_back(button("BT04", STR_CONTINUE, 420, 412, 180, 28, "BT04, BT04, BT02, BT04"));
    // Sits in a pop-up slot and links only to itself, so the row above need not name it as a
    // neighbour.
    o.push_back(mklayout_inslot(
        leads(button("BT95", STR_PLAYERSTATS, 235, 300, 170, 28, "BT95, BT95, BT95, BT95"), "SC23"), POPUPSLOT));
    mklayout_highlightpieces(o, 28);
    return mklayout_screenfile("SC72", screen("; SC72: the match awards after a match", o, true));
}

// ---- SC22 ----

MkLayoutFile sc22()
{
    std::vector<MkLayObject> o;
    o.push_back(backdrop("BK22", "BKCS"));
    o.push_back(mklayout_caption("TI22", STR_MATCHSTATS, 0, 10, 640, 30));
    // Up and down both go to BT02, the menu button, whose own links come back to BT01, so the page
    // has a ring of two.
    pagebutton(o, STR_TEAMSTATS, "BT02, BT02, , ");
    o.push_back(mklayout_picture("PN22", "AWB1", "PANL", 96, 92, 448, 212));
    for (int t = 0; t < 2; t++) {
        // Here the badges stand above the names and not beside them. They still mirror each other
        // (640 - 104 - 32 = 504), as do the names at 24 and 396.
        const int x = t == 0 ? 104 : 504, nx = t == 0 ? 24 : 396;
        o.push_back(mklayout_picture(mklayout_two("BA", t), "SB01", "BADG", x, 96, 32, 38));
        o.push_back(text(mklayout_two("bk", t + 1), -1, nx, 138, 220));
        o.push_back(number(std::string("str") + (char)('1' + t), t == 0 ? 144 : 448, 104, 48));
    }
    const char* const values[6] = {"sh", "ot", "ps", "fl", "cd", "gl"};
    const int labels[6] = {STR_SHOTS, STR_ONTARGET, STR_POSSESSION, STR_FOULS, STR_CARDS, STR_GOALS};
    for (int r = 0; r < 6; r++) {
        // Six rows 22 apart end at 164 + 5 * 22 + 22 = 296, within the panel, whose lower edge is
        // at 304. A seventh would run out of it.
        const int y = 164 + r * 22;
        o.push_back(text(mklayout_two("lb", r), labels[r], 240, y, 160));
        o.push_back(number(mklayout_two(values[r], 1), 140, y, 80));
        o.push_back(number(mklayout_two(values[r], 2), 420, y, 80));
    }
    // Possession as one bar split between the teams, then the thirds.
    o.push_back(mklayout_picture("pb01", "AWB1", "BARH", 120, 310, 200, 16));
    // Starts where pb01 ends, at 320; the two halves together span 120 to 520.
    o.push_back(mklayout_picture("pb02", "AWB1", "BARA", 320, 310, 200, 16));
    o.push_back(text("lb10", STR_BALLIN, 120, 334, 400));
    // thirds and bars are read with the same index. Three pieces of 132 at steps of 134 leave 2
    // pixel gaps and end at 388 + 132 = 520, the same span as the possession bar above.
    const int thirds[3] = {STR_HOMEEND, STR_MIDFIELD, STR_AWAYEND};
    const char* const bars[3] = {"BARH", "BARM", "BARA"};
    for (int i = 0; i < 3; i++) {
        o.push_back(text(mklayout_two("lt", i), thirds[i], 120 + i * 134, 354, 132));
        o.push_back(mklayout_picture(mklayout_two("tb", i), "AWB1", bars[i], 120 + i * 134, 378, 132, 18));
        // Pushed after its bar so that the figure lies over it. The caption is 22 high and the bar
        // 18, hence the start 2 pixels higher.
        o.push_back(number(mklayout_two("PC", i), 120 + i * 134, 376, 132));
    }
    o.push_back(menu("BT02", 412, 28, "BT01, BT01, BT02, BT02"));
    o.push_back(popup("BT25", STR_CONTINUE, POPUPSLOT, "SC58"));
    // Same place as BT25 but in the other slot, and it leads to SC01 instead of SC58.
    o.push_back(popup("BT27", STR_CONTINUE, FRIENDLYSLOT, "SC01"));
    mklayout_highlightpieces(o, 28);
    return mklayout_screenfile("SC22", screen("; SC22: the last match's team statistics", o, false));
}

// ---- SC23 ----

MkLayoutFile sc23()
{
    std::vector<MkLayObject> o;
    o.push_back(backdrop("BK23", "BKCS"));
    o.push_back(mklayout_caption("TI23", STR_MATCHSTATS, 0, 10, 640, 30));
    // Going down visits BT01, BT04, BT02, BT03 and then BT01 again, and going up runs the other
    // way. The links are spread over this call, the sides table and the menu button, so a change
    // to one must be matched in the others.
    pagebutton(o, STR_PLAYERSTATS, "BT03, BT04, , ");
    struct Side {
        // Left edge of the side's panel. The code also tells the sides apart by it: below 320 is
        // the home side, which picks the names PNL1, RT01 and LH.
        int x;
        // name is the button showing the player, left and right are the arrows beside it; picture
        // is a plain object of 96 by 120.
        const char *name, *left, *right, *picture, *team, *rating;
        const char *goals, *assists, *shots, *onTarget, *passes, *tackles, *fouls, *yellow, *red, *possession;
        const char* udlr;
    };
    // The names are written out because they follow no common pattern: the home button is BT04,
    // the away one BT02, and the ratings are str2 and str3.
    const Side sides[2] = {
        {8, "BT04", "AR02", "AR03", "TN00", "BN01", "str2", "gl01", "AS01", "sh01", "OT01", "pa01", "ta01", "fl01",
         "cy00", "cr00", "ps01", "BT01, BT02, , "},
        {328, "BT02", "AR05", "AR06", "TN01", "BN02", "str3", "gl02", "AS02", "sh02", "OT02", "pa02", "ta02", "fl02",
         "cy01", "cr01", "ps02", "BT04, BT03, , "},
    };
    // Must keep the order of the values array in the loop below, since both are indexed by row.
    const int labels[10] = {STR_GOALS, STR_ASSISTS, STR_SHOTS, STR_ONTARGET, STR_PASSES,
                            STR_TACKLES, STR_FOULS, STR_YELLOW, STR_RED, STR_POSSESSION};
    for (const Side& s : sides) {
        o.push_back(mklayout_picture(s.x < 320 ? "PNL1" : "PNL2", "AWB1", "PANL", s.x, 84, 304, 326));
        o.push_back(text(s.team, -1, s.x, 90, 304));
        o.push_back(mklayout_object(0, s.picture, s.x + 8, 116, 96, 120));
        o.push_back(arrow(s.left, false, s.x + 110, 124));
        o.push_back(button(s.name, -1, s.x + 136, 120, 136, 32, s.udlr));
        o.push_back(arrow(s.right, true, s.x + 274, 124));
        o.push_back(text(s.x < 320 ? "RT01" : "RT02", STR_RATING, s.x + 120, 170, 100));
        o.push_back(number(s.rating, s.x + 220, 170, 60));
        const char* const values[10] = {s.goals,   s.assists, s.shots, s.onTarget, s.passes,
                                        s.tackles, s.fouls,   s.yellow, s.red,     s.possession};
        for (int r = 0; r < 10; r++) {
            // Rows 0 to 4 fill the left column and 5 to 9 the right one. Row 7 (booked) gets y =
            // 240 + 2 * 32 = 304 and column 1, so its label starts at s.x + 154 and its figure at
            // s.x + 250.
            const int y = 240 + (r % 5) * 32, column = r / 5;
            o.push_back(text(mklayout_two(s.x < 320 ? "LH" : "LA", r), labels[r],
                             s.x + 4 + column * 150, y, 96, false));
            o.push_back(number(values[r], s.x + 100 + column * 150, y, 48));
        }
    }
    o.push_back(menu("BT03", 420, 26, "BT02, BT01, BT03, BT03"));
    o.push_back(popup("BT25", STR_CONTINUE, POPUPSLOT, "SC58"));
    o.push_back(popup("BT28", STR_CONTINUE, FRIENDLYSLOT, "SC01"));
    mklayout_highlightpieces(o, 28);
    return mklayout_screenfile("SC23", screen("; SC23: the last match's player statistics", o, false));
}

} // namespace

std::vector<MkLayoutFile> mklayout_afterfiles()
{
    return {sc72(), sc22(), sc23()};
}

// Each row is an id, the English words and the German ones. A hex escape takes in every hex digit
// after it, so \xA3 must not be followed directly by a digit or a letter from A to F.
std::vector<MkLayoutString> mklayout_afterstrings()
{
    return {
        {STR_AWARDS, "Match Awards", "Auszeichnungen"},
        {STR_RESULT, "Result", "Ergebnis"},
        {STR_CHANCES, "Chances", "Chancen"},
        {STR_FAIRPLAY, "Fair Play", "Fairplay"},
        {STR_TOTAL, "Total", "Gesamt"},
        {STR_SAVE, "Save and Continue", "Speichern und weiter"},
        {STR_MATCHSTATS, "Match Statistics", "Spielstatistik"},
        {STR_PLAYERSTATS, "Players", "Spieler"},
        {STR_RATING, "Rating", "Wertung"},
        {STR_ASSISTS, "Assists", "Vorlagen"},
        {STR_PASSES, "Passes \xA3", "Paesse \xA3"},
        {STR_TACKLES, "Tackles \xA3", "Zweikaempfe \xA3"},
        {STR_YELLOW, "Booked", "Gelb"},
        {STR_RED, "Sent Off", "Rot"},
        {STR_HOMEEND, "Home End", "Heimdrittel"},
        {STR_MIDFIELD, "Midfield", "Mittelfeld"},
        {STR_AWAYEND, "Away End", "Gastdrittel"},
        {STR_MENU, "Menu", "Menue"},
        {STR_TEAMSTATS, "Teams", "Mannschaften"},
        {STR_BALLIN, "Where the ball was", "Wo der Ball war"},
    };
}
