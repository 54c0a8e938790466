// The option screens' layouts.  A page is a panel of rows 32 pixels
// apart: the row's button (no picture of its own; the gold highlight bar
// shows under the highlighted one), the rows' names in one caption of
// several lines, and to the right of each its status, bar or choice.
#include "mkfelayout79.h"

#include <cstdio>
#include <string>

namespace {

// Ids 1620 to 1627 have their words in mklayout_optionstrings. That table writes shared ids such
// as 53, 55 and 116 as plain numbers, so a value changed here has to be changed there by hand.
enum : int {
    STR_GAMELABELS = 1620, STR_PRESENTLABELS = 1621, STR_RULELABELS = 1622, STR_RULES = 1623,
    STR_RULELABELS2 = 1624, STR_MATCHDAY = 1625, STR_TEAMLABELS = 1626, STR_MATCHGAMELABELS = 1627,
    STR_FRIENDLY = 9, STR_OPTIONS = 11, STR_CONTINUE = 265, STR_PLAY = 1542, STR_TITLE = 1552,
    STR_GAMEOPTIONS = 1580, STR_PRESENTATION = 1581, STR_CONTROLS = 1582, STR_BACK = 1583, STR_MATCHMENU = 1033,
    STR_EASY = 53, STR_ON = 55, STR_OFF = 56, STR_YES = 63, STR_NEAR = 74, STR_LOW = 71, STR_RAIN = 244,
    STR_NIGHT = 246, STR_LENIENT = 263, STR_HALF = 247, STR_AUTO = 116,
};

// Both the height of a row and the distance to the next. The names of the rows are lines of one
// caption, so buttons and statuses stay beside their names only while this agrees with the
// distance between the text's lines.
constexpr int ROW = 32;

// A row's button: selectable, no picture, the highlight bar shows it.
// Kind 9 acts at once; kind 1 stays selected while left and right change
// its value.
MkLayObject rowbutton(const std::string& name, int x, int y, int width, int kind, const std::string& udlr)
{
    // Type 4 makes it selectable like the other buttons, but no picture or text is set: what is
    // seen on the row comes from labels(), the status objects and the highlight pieces.
    MkLayObject o = mklayout_object(4, name, x, y, width, ROW);
    o.subtype = std::to_string(kind);
    o.udlr = udlr;
    return o;
}

// A labelled slab that leads to another screen.
MkLayObject gobutton(const std::string& name, int text, int x, int y, int width, const std::string& target,
                     const std::string& udlr)
{
    // A press acts at once (subtype 9) and goes to the target. The team buttons of the friendly
    // screen pass an empty target and then set their own subtype.
    MkLayObject o = mklayout_picture(name, "BUTT", "BZ01", x, y, width, ROW);
    o.type = 4;
    o.text = text;
    o.colour = "wite";
    o.textxy = "0, 6, 2";
    o.subtype = "9";
    o.gotoScreen = target;
    o.udlr = udlr;
    return o;
}

// The names of rows, one a line.
MkLayObject labels(const std::string& name, int text, int x, int y, int width, int rows)
{
    // One object covers all the rows, rows * ROW high, which is why a part of the names that must
    // be hidden separately needs a caption of its own, as in rulerows.
    MkLayObject o = mklayout_object(0, name, x, y, width, rows * ROW);
    o.text = text;
    o.colour = "wite";
    o.textxy = "12, 6, 0";
    return o;
}

// An on/off status: a small slab with its word.
MkLayObject status(const std::string& name, int text, int x, int y, int width = 128)
{
    // The slab is 2 pixels smaller than the row at top and bottom. Its text starts 4 down, and 2 +
    // 4 = 6 is the offset used by labels(), so the word lines up with the row's name.
    MkLayObject o = mklayout_picture(name, "BUTT", "BZ01", x, y + 2, width, ROW - 4);
    o.text = text;
    o.colour = "wite";
    o.textxy = "0, 4, 2";
    return o;
}

// The flag is true for the arrow that points left.
MkLayObject arrow(const std::string& name, int x, int y, bool left)
{
    return mklayout_arrow(name, x, y, left);
}

// A bar of two pieces and its knob across [x, x + width).
void bar(std::vector<MkLayObject>& o, const std::string& first, const std::string& second, const std::string& knob,
         int x, int y, int width)
{
    // The second piece takes what is left after halving, so an odd width still adds up: 161 gives
    // 80 and 81. The knob, 12 wide, is centred on the join; with x 368 and width 160 it covers 442
    // to 454.
    o.push_back(mklayout_picture(first, "CL01", "yw01", x, y + 12, width / 2, 8));
    o.push_back(mklayout_picture(second, "CL01", "bk01", x + width / 2, y + 12, width - width / 2, 8));
    o.push_back(mklayout_picture(knob, "CL01", "wh01", x + width / 2 - 6, y + 4, 12, 24));
}

// A pop-up list: its panel and entries in the slot, a row above 'y'.
void popup(std::vector<MkLayObject>& o, const std::string& panel, const std::vector<std::string>& entries, int x,
           int y, int slot)
{
    // Each entry takes 52 pixels and 16 are added for the margins: four entries make a panel 224
    // wide, five make one of 276.
    const int w = 16 + 52 * (int)entries.size();
    // The panel covers y - 56 to y - 4, just clear of the row it belongs to. Each entry's string
    // serves as the object's name and as its shape in IC01, so it has to be a shape of that bank.
    o.push_back(mklayout_inslot(mklayout_picture(panel, "BI02", "BI01", x, y - 56, w, 52), slot));
    for (size_t i = 0; i < entries.size(); i++)
        o.push_back(mklayout_inslot(
            mklayout_picture(entries[i], "IC01", entries[i], x + 10 + 52 * (int)i, y - 46, 32, 32), slot));
}

// A list's row: the icon showing the choice and the choice's name.
void choice(std::vector<MkLayObject>& o, const std::string& icon, const std::string& iconShape,
            const std::string& caption, int text, int x, int y)
{
    // The object's name and its shape are separate here: on the game options the icon named IC05
    // starts with the shape IC00. The name of the choice begins 4 pixels after the 32 pixel icon.
    o.push_back(mklayout_picture(icon, "IC01", iconShape, x, y, 32, 32));
    MkLayObject t = mklayout_object(0, caption, x + 36, y, 120, ROW);
    t.text = text;
    t.colour = "wite";
    t.textxy = "4, 6, 0";
    o.push_back(t);
}

// The highlight bar's pieces, drawn under the rows' names.
void highlightbar(std::vector<MkLayObject>& o)
{
    // The pieces have no row of their own and are given at 0, 0; just their height is tied to the
    // rows. They must come before the captions in the list, or they would cover the names.
    o.push_back(mklayout_picture("SLXX", "DA01", "SLXX", 0, 0, 10, ROW));
    o.push_back(mklayout_picture("SCXX", "DA01", "SCXX", 0, 0, 16, ROW));
    o.push_back(mklayout_picture("SRXX", "DA01", "SRXX", 0, 0, 10, ROW));
}

// Starts a page's list with the panel, its title and the highlight pieces, in that order. Callers
// append their rows to the returned list and so draw over all three.
std::vector<MkLayObject> page(int title, int x, int y, int width, int height)
{
    std::vector<MkLayObject> o;
    o.push_back(mklayout_picture("PN01", "BI02", "BI01", x, y, width, height));
    o.push_back(mklayout_caption("TI01", title, x, y + 8, width, 32));
    highlightbar(o);
    return o;
}

// Screens over the paused match keep its picture: no badges.
std::string matchscreen(const std::string& comment, const std::vector<MkLayObject>& body)
{
    // The flag false leaves out the badges. The two containers are added after the body, and a
    // page's own container for lists has to be in the body by then, which screen() sees to.
    std::vector<MkLayObject> all = mklayout_screenstart(false);
    all.insert(all.end(), body.begin(), body.end());
    all.push_back(mklayout_container("CEDL"));
    all.push_back(mklayout_container("CEMO"));
    return mklayout_text(comment, all);
}

// lists is true for the pages that call popup() and false for the others; it adds the container
// CEHI ahead of the two from matchscreen. The body is taken by value so that this does not alter
// the caller's list.
std::string screen(const std::string& comment, std::vector<MkLayObject> body, bool lists)
{
    if (lists)
        body.push_back(mklayout_container("CEHI"));
    return matchscreen(comment, body);
}

// ---- The options menus and the pre-match menu ----

std::string optionsmenu()
{
    // The links follow the order on screen, BT01, BT02, BT03, BT05, BT04, and wrap at both ends.
    // BT04 is the last button although its number comes before BT05's.
    std::vector<MkLayObject> o = page(STR_OPTIONS, 160, 96, 320, 300);
    o.push_back(gobutton("BT01", STR_GAMEOPTIONS, 200, 146, 240, "SC31", mklayout_udlr("BT04", "BT02")));
    o.push_back(gobutton("BT02", STR_RULES, 200, 186, 240, "SC32", mklayout_udlr("BT01", "BT03")));
    o.push_back(gobutton("BT03", STR_PRESENTATION, 200, 226, 240, "SC33", mklayout_udlr("BT02", "BT05")));
    o.push_back(gobutton("BT05", STR_CONTROLS, 200, 266, 240, "SC69", mklayout_udlr("BT03", "BT04")));
    o.push_back(gobutton("BT04", STR_CONTINUE, 200, 330, 240, "SC99", mklayout_udlr("BT05", "BT01")));
    // Stands 8 pixels to the right of the Continue button, which ends at 200 + 240 = 440.
    o.push_back(arrow("AR02", 448, 330, false));
    return screen("; SC30: the options menu (over the paused match inside one)", o, false);
}

std::string cupmenu()
{
    // Like SC30 without the controls entry. BT05 is the way back to SC01 here, where on SC30 it
    // opens the controls, so the names cannot be carried over from one screen to the other.
    std::vector<MkLayObject> o = page(STR_OPTIONS, 160, 96, 320, 260);
    o.push_back(gobutton("BT01", STR_GAMEOPTIONS, 200, 146, 240, "SC31", mklayout_udlr("BT05", "BT02")));
    o.push_back(gobutton("BT02", STR_RULES, 200, 186, 240, "SC32", mklayout_udlr("BT01", "BT03")));
    o.push_back(gobutton("BT03", STR_PRESENTATION, 200, 226, 240, "SC33", mklayout_udlr("BT02", "BT05")));
    o.push_back(gobutton("BT05", STR_BACK, 200, 290, 240, "SC01", mklayout_udlr("BT03", "BT01")));
    return screen("; SC35: a custom cup's options menu", o, false);
}

std::string prematch()
{
    // Three buttons in a ring, BT03, BT04, BT05; there is no BT01 or BT02 on this screen.
    std::vector<MkLayObject> o = page(STR_MATCHDAY, 160, 96, 320, 260);
    o.push_back(gobutton("BT03", STR_PLAY, 200, 146, 240, "SC22", mklayout_udlr("BT05", "BT04")));
    o.push_back(gobutton("BT04", STR_OPTIONS, 200, 186, 240, "SC30", mklayout_udlr("BT03", "BT05")));
    o.push_back(gobutton("BT05", STR_TITLE, 200, 250, 240, "SC01", mklayout_udlr("BT04", "BT03")));
    return screen("; SC21: a competition's pre-match menu", o, false);
}

// ---- Game options ----

std::string gameoptions(bool inmatch)
{
    // Row buttons run from x to x + w = 312, and what shows their value starts at sx, 28 pixels
    // further on.
    const int top = 96, x = 72, w = 240, sx = 340;
    std::vector<MkLayObject> o = page(STR_GAMEOPTIONS, 48, 40, 544, 400);
    // The two rows dropped inside a match are the last ones, so the others keep their names and
    // places on both screens.
    const int rows = inmatch ? 6 : 8;
    auto y = [&](int r) { return top + r * ROW; };
    // The button of the last row, to which the Back button's up link goes. It has to agree with
    // rows: BT05 for six, BT07 for eight.
    const std::string last = inmatch ? "BT05" : "BT07";
    for (int r = 0; r < rows; r++) {
        // The first row's up and the last row's down both go to BT08, the Back button, which
        // closes the ring. Inside a match the chain therefore jumps from BT05 to BT08.
        const std::string up = r == 0 ? "BT08" : mklayout_two("BT", r - 1), down = r == rows - 1 ? "BT08" : mklayout_two("BT", r + 1);
        // Row 0, the speed bar, and rows 6 and 7, the lists, hold a value that left and right
        // change; the rows between are switches that a press flips.
        const int kind = r == 0 || r >= 6 ? 1 : 9;
        o.push_back(rowbutton(mklayout_two("BT", r), x, y(r), w, kind, mklayout_udlr(up, down)));
    }
    // Inside a match there is no weather or day-or-night row to name.
    o.push_back(labels("LB01", inmatch ? STR_MATCHGAMELABELS : STR_GAMELABELS, x, y(0), w, rows));
    o.push_back(arrow("AR01", sx, y(0), true));
    bar(o, "SB00", "SB02", "PL01", sx + 28, y(0), 160);
    o.push_back(arrow("AR02", sx + 196, y(0), false));
    // The choice among three words (ids 51 to 53) gets a 160 pixel slab and BZ02 as sname, like
    // the two camera rows on SC33; the on and off rows keep the 128 pixel default.
    MkLayObject difficulty = status("BS01", STR_EASY, sx, y(1), 160);
    difficulty.sname = "BZ02";
    o.push_back(difficulty);
    // The statuses are numbered by row, BS02 to BS05. Row 4 starts with the word for automatic
    // because its pair is Auto and Manual, not On and Off.
    for (int r = 2; r <= 5; r++)
        o.push_back(status(mklayout_two("BS", r), r == 4 ? STR_AUTO : STR_ON, sx, y(r)));
    if (!inmatch) {
        // The shape and the word must describe the same choice, since both are set here
        // independently and the list's entries start with that same shape.
        choice(o, "IC05", "IC00", "TX06", STR_RAIN, sx, y(6));
        choice(o, "IC06", "IC10", "TX07", STR_NIGHT, sx, y(7));
        // The panels of the two lists overlap: row 6 is at 288 and its panel covers 232 to 284,
        // row 7 is at 320 and its panel covers 264 to 316. Separate slots, 1 and 2, keep them
        // apart.
        popup(o, "LP06", {"IC00", "IC01", "IC03", "IC02"}, sx, y(6), 1);
        popup(o, "LP07", {"IC10", "IC09"}, sx, y(7), 2);
    }
    o.push_back(gobutton("BT08", STR_BACK, 200, 392, 240, "SC30", mklayout_udlr(last, "BT00")));
    return screen(inmatch ? "; SC51: the game options inside a match (SC31's place)"
                          : "; SC31: the game options",
                  o, !inmatch);
}

// ---- Presentation and audio ----

std::string presentation()
{
    // With ten rows the page starts higher than the game options: 80 + 10 * 32 = 400 leaves 12
    // pixels before the Back button at 412.
    const int top = 80, x = 72, w = 240, sx = 340;
    std::vector<MkLayObject> o = page(STR_PRESENTATION, 48, 28, 544, 430);
    // Buttons from top to bottom. The numbers do not follow the rows and BT06 is not used, so the
    // neighbours are taken from this table; reordering it moves a button together with its links.
    const char* const order[10] = {"BT15", "BT16", "BT01", "BT02", "BT03", "BT04", "BT05", "BT07", "BT08", "BT09"};
    auto y = [&](int r) { return top + r * ROW; };
    for (int r = 0; r < 10; r++) {
        const std::string up = r == 0 ? "BT10" : order[r - 1], down = r == 9 ? "BT10" : order[r + 1];
        o.push_back(rowbutton(order[r], x, y(r), w, r >= 7 ? 1 : 9, mklayout_udlr(up, down)));
    }
    o.push_back(labels("LB01", STR_PRESENTLABELS, x, y(0), w, 10));
    // The camera rows have three words each (ids 74 to 76 and 71 to 73), hence the wide slabs and
    // the sname BZ02.
    MkLayObject cam1 = status("on30", STR_NEAR, sx, y(0), 160), cam2 = status("on31", STR_LOW, sx, y(1), 160);
    cam1.sname = cam2.sname = "BZ02";
    o.push_back(cam1);
    o.push_back(cam2);
    // The number is one less than the row: rows 2, 4, 5 and 6 give on01, on03, on04 and on05. Row
    // 3 gets no status object.
    for (int r : {2, 4, 5, 6})
        o.push_back(status(mklayout_two("on", r - 1), STR_ON, sx, y(r)));
    // For each volume row the left piece, the right piece and the knob, in the order bar() takes
    // them.
    const char* const pieces[3][3] = {{"vol1", "vol2", "ML00"}, {"vol3", "vol4", "ML01"}, {"vol5", "vol6", "ML02"}};
    for (int v = 0; v < 3; v++) {
        // Arrow numbers go on in pairs from 2: AR02 and AR03 for the first volume, AR04 and AR05,
        // then AR06 and AR07.
        o.push_back(arrow(mklayout_two("AR", 2 + 2 * v), sx, y(7 + v), true));
        bar(o, pieces[v][0], pieces[v][1], pieces[v][2], sx + 28, y(7 + v), 160);
        o.push_back(arrow(mklayout_two("AR", 3 + 2 * v), sx + 196, y(7 + v), false));
    }
    o.push_back(gobutton("BT10", STR_BACK, 200, 412, 240, "SC30", mklayout_udlr("BT09", "BT15")));
    return screen("; SC33: the presentation and audio options", o, false);
}

// ---- Rules ----

// The seven switches and two lists from row 'first' at 'top'; ids from
// the button and status names given.
void rulerows(std::vector<MkLayObject>& o, const std::vector<std::string>& buttons, const std::string& statusPrefix,
              int statusFirst, const std::string& above, const std::string& below, int top, int x, int w, int sx,
              bool lists, bool slot4)
{
    // Without the lists just the seven switches are built, and entries 7 and 8 of buttons are not
    // touched. With them, buttons must hold nine names.
    const int n = lists ? 9 : 7;
    auto y = [top](int r) { return top + r * ROW; };
    for (int r = 0; r < n; r++) {
        const std::string up = r == 0 ? above : buttons[r - 1], down = r == n - 1 ? below : buttons[r + 1];
        MkLayObject b = rowbutton(buttons[r], x, y(r), w, r >= 7 ? 1 : 9, mklayout_udlr(up, down));
        // Rows from 6 on (limited subs, referee, half length) go into slot 4, so that the screen
        // can hide them together. The button, the name, the status and the list's icon of such a
        // row all need the slot, or a part of the row would stay visible.
        if (slot4 && r >= 6)
            b.overlay = 4;
        o.push_back(b);
    }
    o.push_back(labels("LB01", STR_RULELABELS, x, y(0), w, 6));
    // The names are split after row 6 because a slot applies to a whole object: these lines can be
    // hidden while the first six stay.
    MkLayObject second = labels("LB02", STR_RULELABELS2, x, y(6), w, lists ? 3 : 1);
    if (slot4)
        second.overlay = 4;
    o.push_back(second);
    for (int r = 0; r < 7; r++) {
        // Statuses count up from statusFirst: BS00 to BS06 on the rules screens, SW03 to SW09 on
        // the friendly one, where they match the numbers of the buttons BT03 to BT09.
        MkLayObject s = status(mklayout_two(statusPrefix.c_str(), statusFirst + r), r == 0 ? STR_YES : STR_ON, sx, y(r), 112);
        if (slot4 && r == 6)
            s.overlay = 4;
        o.push_back(s);
    }
    if (!lists)
        return;
    // Collected apart first, because the slot has to be settled for each object before it joins
    // the page.
    std::vector<MkLayObject> l;
    // The caption takes the number of its row's button, which differs by screen: TX07 and TX08 go
    // with BT07 and BT08, TX11 and TX12 with BT11 and BT12.
    choice(l, "IC01", "IC12", buttons[7] == "BT11" ? "TX11" : "TX07", STR_LENIENT, sx, y(7));
    choice(l, "IC02", "IC04", buttons[8] == "BT12" ? "TX12" : "TX08", STR_HALF, sx, y(8));
    // The offsets make both panels end at the same x. With sx 340, four entries give 280 + 224 =
    // 504 and five give 228 + 276 = 504.
    popup(l, "LP01", {"IC11", "IC12", "IC13", "IC15"}, sx - 60, y(7), 1);
    popup(l, "LP02", {"IC04", "IC05", "IC06", "IC07", "IC08"}, sx - 112, y(8), 2);
    for (MkLayObject& e : l) {
        // A negative overlay means no slot yet. The pop-ups already have slot 1 or 2 and must keep
        // it, or they would show with the rows instead of when opened.
        if (slot4 && e.overlay < 0)
            e.overlay = 4;
        o.push_back(e);
    }
}

std::string rules(bool inmatch)
{
    // Back is BT09 on both versions and serves as the neighbour above the first row and below the
    // last. Its own up link depends on how many rows there are: BT06 for seven, BT08 for nine.
    std::vector<MkLayObject> o = page(STR_RULES, 48, 40, 544, 400);
    const std::vector<std::string> b = {"BT00", "BT01", "BT02", "BT03", "BT04", "BT05", "BT06", "BT07", "BT08"};
    rulerows(o, b, "BS", 0, "BT09", "BT09", 96, 72, 240, 340, !inmatch, true);
    o.push_back(gobutton("BT09", STR_BACK, 200, 392, 240, "SC30", mklayout_udlr(inmatch ? "BT06" : "BT08", "BT00")));
    return screen(inmatch ? "; SC52: the rules inside a match (SC32's place); slot 4: hidden in a season or cup"
                          : "; SC32: the rules; slot 4: hidden in a season or cup",
                  o, !inmatch);
}

// ---- Friendly set-up ----

std::string friendly()
{
    // Begins as page() does, with panel, title and highlight pieces, but by hand, because the
    // title sits 6 pixels below the panel's edge and not 8.
    std::vector<MkLayObject> o;
    o.push_back(mklayout_picture("PN01", "BI02", "BI01", 8, 8, 624, 464));
    o.push_back(mklayout_caption("TI01", STR_FRIENDLY, 8, 14, 624, 32));
    highlightbar(o);
    const int x = 24, sx = 212;
    // The two teams: the button shows the team's name.
    o.push_back(labels("LB00", STR_TEAMLABELS, x, 56, 88, 2));
    // Home is side 0 with BT01, AR00 and AR01; away is side 1 with BT02, AR02 and AR03.
    for (int side = 0; side < 2; side++) {
        const std::string name = side ? "BT02" : "BT01";
        MkLayObject t = gobutton(name, -1, x + 112, 56 + side * ROW, 180, "", "");
        // Undoes what gobutton set up for a screen change: the button stays selected while left
        // and right change the team, and fname and sname are replaced so that the slab's picture
        // is not used.
        t.subtype = "1";
        t.fname = "NULL";
        t.sname = "NULL";
        o.push_back(t);
        o.push_back(arrow(mklayout_two("AR", 2 * side), x + 92, 56 + side * ROW, true));
        o.push_back(arrow(mklayout_two("AR", 2 * side + 1), x + 294, 56 + side * ROW, false));
    }
    // BT10 is left out because it is the Continue button below the rows; the two lists therefore
    // use BT11 and BT12. Nine rows from 136 end at 424, 8 pixels above that button.
    const std::vector<std::string> b = {"BT03", "BT04", "BT05", "BT06", "BT07", "BT08", "BT09", "BT11", "BT12"};
    rulerows(o, b, "SW", 3, "BT02", "BT10", 136, x, 180, sx, true, false);
    o.push_back(gobutton("BT10", STR_CONTINUE, 88, 432, 200, "SC02", ""));
    // The list of team names: two columns of ten, four more below; the
    // arrows go where the names and the buttons lie.
    for (int n = 1; n <= 24; n++) {
        // Names 1 to 20 run down the columns, 21 to 24 run across. So 11 is at the top of the
        // second column, 21 and 22 share row 10 and 23 and 24 row 11; the last row ends at 56 + 11
        // * 34 + 30 = 460, inside the panel.
        const int col = n <= 10 ? 0 : 1, row = n <= 20 ? (n - 1) % 10 : 10 + (n - 21) / 2;
        const int cx = n <= 20 ? 346 + col * 144 : 346 + ((n - 21) % 2) * 144;
        MkLayObject t = mklayout_object(4, mklayout_two("TN", n), cx, 56 + row * 34, 140, 30);
        t.text = -1;
        t.colour = "wite";
        t.textxy = "4, 5, 0";
        t.subtype = "9";
        o.push_back(t);
    }
    // Eight small markers with the same step of 34 as the names, so that each is level with one of
    // the first eight rows; the row is the number less 60.
    for (int n = 60; n <= 67; n++)
        o.push_back(mklayout_picture(mklayout_two("WW", n), "BUAN", "SA00", 340, 64 + (n - 60) * 34, 12, 12));
    // Placed at the lower right corner, 640, 480, just outside the screen, so it exists by name
    // without being seen.
    o.push_back(mklayout_object(0, "TN99", 640, 480, 8, 8));
    return screen("; SC63: the friendly set-up (teams, rules; the team names on the right)", o, true);
}

} // namespace

// The functions that take inmatch are called twice, once for each version, so a change to
// gameoptions() or rules() reaches two screens.
std::vector<MkLayoutFile> mklayout_optionfiles()
{
    return {
        mklayout_screenfile("SC30", optionsmenu()),     mklayout_screenfile("SC35", cupmenu()),
        mklayout_screenfile("SC21", prematch()),        mklayout_screenfile("SC31", gameoptions(false)),
        mklayout_screenfile("SC51", gameoptions(true)), mklayout_screenfile("SC33", presentation()),
        mklayout_screenfile("SC32", rules(false)),      mklayout_screenfile("SC52", rules(true)),
        mklayout_screenfile("SC63", friendly()),
    };
}

// In the row names each \n starts the next row, so the lines must keep the order and number of the
// buttons: eight for the game options, six inside a match, ten for the presentation. A line left
// out in one language would shift every name below it.
std::vector<MkLayoutString> mklayout_optionstrings()
{
    return {
        // The four rule switches as the match reads them: long shots at a
        // fixed power (no gauge), a switch no match rule reads, aiming
        // without the pad's direction, human teams on the computer's
        // tactics.
        {STR_GAMELABELS,
         "Game speed\nDifficulty\nFixed shot power\nHouse rule\nShot aiming\nComputer tactics\nWeather\nDay or night",
         "Spieltempo\nSchwierigkeit\nFeste Schusskraft\nHausregel\nZielen\nComputer-Taktik\nWetter\nTag oder Nacht"},
        {STR_MATCHGAMELABELS, "Game speed\nDifficulty\nFixed shot power\nHouse rule\nShot aiming\nComputer tactics",
         "Spieltempo\nSchwierigkeit\nFeste Schusskraft\nHausregel\nZielen\nComputer-Taktik"},
        {STR_PRESENTLABELS,
         "Camera zoom\nCamera height\nGoal celebration\nOverlay\nScore display\nReplays\nClock display\nMusic\n"
         "Effects\nCommentary",
         "Kamerazoom\nKamerahoehe\nTorjubel\nEinblendung\nSpielstand\nWiederholungen\nUhr\nMusik\nEffekte\nKommentar"},
        {STR_RULELABELS, "Advantage\nOffsides\nFouls\nBookings\nInjuries\nFatigue",
         "Vorteil\nAbseits\nFouls\nVerwarnungen\nVerletzungen\nErmuedung"},
        {STR_RULES, "Rules", "Regeln"},
        {STR_RULELABELS2, "Limited subs\nReferee\nHalf length", "Wechsel begrenzt\nSchiedsrichter\nHalbzeitlaenge"},
        {STR_MATCHDAY, "Match day", "Spieltag"},
        {STR_TEAMLABELS, "Home\nAway", "Heim\nGast"},
        {51, "Hard", "Schwer"}, {52, "Normal", "Normal"}, {53, "Easy", "Leicht"},
        {55, "On", "An"}, {56, "Off", "Aus"}, {63, "Yes", "Ja"}, {271, "No", "Nein"},
        {71, "Low", "Tief"}, {72, "Medium", "Mittel"}, {73, "High", "Hoch"},
        {74, "Near", "Nah"}, {75, "Middle", "Mittel"}, {76, "Far", "Fern"},
        {116, "Auto", "Auto"}, {478, "Manual", "Manuell"},
        // 241..251, the weather, day-or-night and half-length choices, come
        // with the venue's lists.
        {263, "Lenient", "Nachsichtig"}, {264, "Strict", "Streng"}, {273, "Random", "Zufall"},
        {398, "Choose a team first.", "Zuerst eine Mannschaft waehlen."},
        {431, "There are no custom teams.", "Es gibt keine eigenen Mannschaften."},
    };
}
