// The team choice screens and the venue: SC02 (the friendly's teams),
// SC13 (the practice set-up) and SC03 (the ground, weather, day or night
// and half length).  Each side's turning badge above its team button,
// arrows either side of the button, the team list in controller slot 4
// (two columns, "TN01".."TN24" in pool order), and a menu button at the
// foot whose pop-up leads on.
#include "mkfelayout.h"
#include "mkteamart.h"

namespace {

enum : int {
    STR_PLAYERS = 40, STR_OFF = 354, STR_ON = 355,
    STR_CLEAR = 241, STR_SUNNY = 242, STR_SNOW = 243, STR_RAIN = 244, STR_DAY = 245, STR_NIGHT = 246,
    STR_LENGTH1 = 247, STR_LENGTH2, STR_LENGTH3, STR_LENGTH4, STR_LENGTH5,
    STR_TEAMS = 1630, STR_RATING = 1631, STR_PRACTICE = 1632, STR_DRILL = 1633, STR_VENUE = 1634,
    STR_MENU = 1635, STR_CONTINUE = 1636, STR_BACK = 1637, STR_GROUND = 1638, STR_CONDITIONS = 1639,
};

constexpr int LISTSLOT = 4, MENUSLOT = 6;

MkLayObject button(const std::string& name, int text, int x, int y, int w, const std::string& udlr)
{
    MkLayObject b = mklayout_picture(name, "BUTT", "BZ01", x, y, w, 32);
    b.type = 4;
    b.subtype = "1";
    b.text = text;
    b.colour = "wite";
    b.textxy = "0, 8, 2";
    b.udlr = udlr;
    b.glow = "wite";
    return b;
}

MkLayObject arrow(const std::string& name, bool right, int x, int y)
{
    // The arrow points right; the left one is drawn mirrored.
    MkLayObject a = mklayout_picture(name, "AR01", "AT00", x, y + 4, 24, 24);
    if (!right)
        a.flip = 2;
    return a;
}

MkLayObject leads(MkLayObject o, const char* screen)
{
    o.gotoScreen = screen;
    return o;
}

// The team list: a panel ("TN99", the list's menu object) and two columns
// of twelve buttons, linked up, down and across.
void teamlist(std::vector<MkLayObject>& o, int buttons)
{
    const int rows = (buttons + 1) / 2;
    o.push_back(mklayout_inslot(mklayout_picture("TN99", "BI02", "BI01", 150, 92, 340, rows * 24 + 16), LISTSLOT));
    for (int n = 1; n <= buttons; ++n) {
        const int column = (n - 1) / rows, row = (n - 1) % rows;
        const std::string up = mklayout_two("TN", row == 0 ? n + rows - 1 : n - 1);
        const std::string down = mklayout_two("TN", row == rows - 1 ? n - rows + 1 : n + 1);
        const std::string across = mklayout_two("TN", column == 0 ? (n + rows <= buttons ? n + rows : n) : n - rows);
        MkLayObject b = button(mklayout_two("TN", n), -1, 158 + column * 166, 100 + row * 24, 158,
                               up + ", " + down + ", " + across + ", " + across);
        b.fname = "BI02";
        b.sname = "BI02";
        b.textxy = "0, 3, 2";
        b.ownlinks = true;
        o.push_back(mklayout_inslot(b, LISTSLOT));
    }
}

// A side: its badge, its button between two arrows, its rating under a
// label (SC02 only), and the four frame pieces around the button.
void side(std::vector<MkLayObject>& o, int s, const std::string& udlr, const char* left, const char* right,
          bool rating)
{
    const int x = s == 0 ? 40 : 360;
    const std::string n = s == 0 ? "01" : "02";
    o.push_back(mklayout_picture("BD" + n, "BBLG", "BADG", x + 84, 84, MKTEAM_BADGEW, MKTEAM_BADGEH));
    o.push_back(arrow(left, false, x, 232));
    o.push_back(button("BT" + n, -1, x + 32, 232, 216, udlr));
    o.push_back(arrow(right, true, x + 256, 232));
    if (rating) {
        o.push_back(mklayout_caption("LB" + n, STR_RATING, x + 32, 272, 216, 20));
        o.push_back(mklayout_caption("SR" + n, -1, x + 32, 294, 216, 22));
    }
    const int first = s == 0 ? 1 : 5;
    const int fx[4] = {x + 28, x + 28, x + 28, x + 248}, fy[4] = {228, 264, 228, 228};
    const int fw[4] = {224, 224, 4, 4}, fh[4] = {4, 4, 40, 40};
    for (int i = 0; i < 4; ++i)
        o.push_back(mklayout_picture(mklayout_two("YW", first + i), "CL01", "bk01", fx[i], fy[i], fw[i], fh[i]));
}

// A Menu button: a tap goes on as its pop-up's Continue does, held it
// opens the pop-up.
MkLayObject menu(const char* name, int y, const std::string& udlr, const char* next)
{
    MkLayObject m = leads(button(name, STR_MENU, 220, y, 200, udlr), next);
    m.subtype = "9";
    return m;
}

// The menu button at the foot, its arrows, and its pop-up's two buttons
// (slot 6, placed below the menu button).
void footmenu(std::vector<MkLayObject>& o, const char* name, const std::string& udlr, const char* first,
              const char* second, const char* next, const char* back)
{
    o.push_back(arrow("AL03", false, 188, 392));
    o.push_back(menu(name, 392, udlr, next));
    o.push_back(arrow("AR03", true, 428, 392));
    MkLayObject go = button(first, STR_CONTINUE, 220, 300, 200, std::string(second) + ", " + second + ", " + second +
                                                                     ", " + second);
    MkLayObject bk = button(second, STR_BACK, 220, 334, 200, std::string(first) + ", " + first + ", " + first + ", " +
                                                                  first);
    go.subtype = bk.subtype = "9";
    o.push_back(mklayout_inslot(leads(go, next), MENUSLOT));
    o.push_back(mklayout_inslot(leads(bk, back), MENUSLOT));
}

MkLayoutFile sc02()
{
    std::vector<MkLayObject> o;
    o.push_back(mklayout_caption("TI01", STR_TEAMS, 0, 20, 640, 32));
    side(o, 0, "BM08, BT02, , ", "AL01", "AR01", true);
    side(o, 1, "BT01, BM08, , ", "AL02", "AR02", true);
    footmenu(o, "BM08", "BT02, BT01, , ", "BT08", "BT09", "SC03", "SC63");
    teamlist(o, 24);
    // The extra buttons' decorations (custom teams 21-24).
    for (int k = 0; k < 4; ++k) {
        const int y = 100 + (8 + k) * 24;
        o.push_back(mklayout_inslot(mklayout_picture(mklayout_two("WW", 60 + 2 * k), "CL01", "yw01", 480, y + 4, 6, 16),
                                    LISTSLOT));
        o.push_back(mklayout_inslot(mklayout_picture(mklayout_two("WW", 61 + 2 * k), "CL01", "yw01", 316, y + 4, 6, 16),
                                    LISTSLOT));
    }
    mklayout_highlightpieces(o, 32);
    return mklayout_screenfile(
        "SC02", mklayout_screen("; SC02: the friendly's teams (left and right change a side's team)", o));
}

MkLayoutFile sc13()
{
    std::vector<MkLayObject> o;
    o.push_back(mklayout_caption("TI01", STR_PRACTICE, 0, 20, 640, 32));
    side(o, 0, "BT06, BT03, , ", "AR01", "AR02", false);
    side(o, 1, "BT01, BT03, , ", "AR03", "AR04", false);
    // The player counts, the on/off choice and the menu.
    o.push_back(arrow("AR05", false, 40, 324));
    o.push_back(button("BT03", STR_PLAYERS, 72, 324, 216, "BT01, BT06, BT04, BT04"));
    o.push_back(arrow("AR06", true, 296, 324));
    o.push_back(arrow("AR07", false, 360, 324));
    o.push_back(button("BT04", STR_PLAYERS, 392, 324, 216, "BT02, BT06, BT03, BT03"));
    o.push_back(arrow("AR08", true, 616, 324));
    o.push_back(button("BT06", STR_DRILL, 72, 360, 216, "BT03, BT07, , "));
    o.push_back(mklayout_caption("BT05", STR_OFF, 392, 366, 216, 22));
    o.push_back(menu("BT07", 420, "BT06, BT01, , ", "SC69"));
    MkLayObject go = button("BTTR", STR_CONTINUE, 220, 300, 200, "BTTR, BTTR, BTTR, BTTR");
    go.subtype = "9";
    o.push_back(mklayout_inslot(leads(go, "SC69"), MENUSLOT));
    teamlist(o, 20);
    mklayout_highlightpieces(o, 32);
    return mklayout_screenfile(
        "SC13", mklayout_screen("; SC13: the practice set-up (teams, players a side, one on/off choice)", o));
}

// A pop-up entry: its icon from bank IC01, its shape code its own id.
MkLayObject entry(const std::string& id, int x, int y, int slot)
{
    return mklayout_inslot(mklayout_picture(id, "IC01", id, x, y, 32, 32), slot);
}

MkLayoutFile sc03()
{
    std::vector<MkLayObject> o;
    o.push_back(mklayout_caption("TI01", STR_VENUE, 0, 20, 640, 32));
    o.push_back(mklayout_picture("MOVI", "ST01", "ST01", 240, 64, MKTEAM_GROUNDW, MKTEAM_GROUNDH));
    o.push_back(arrow("AL02", false, 188, 204));
    o.push_back(button("BT01", -1, 220, 204, 200, "BT05, BT02, , "));
    o.push_back(arrow("AR02", true, 428, 204));
    o.push_back(mklayout_caption("LB01", STR_GROUND, 160, 240, 320, 20));
    o.push_back(mklayout_caption("TX01", -1, 160, 260, 320, 22));
    o.push_back(mklayout_caption("LB02", STR_CONDITIONS, 0, 288, 640, 20));
    // The three conditions, each with the icon of its choice above it.
    const char* buttons[3] = {"BT02", "BT03", "BT04"};
    const char* icons[3] = {"IC11", "IC12", "IC13"};
    const int first[3] = {STR_RAIN, STR_NIGHT, STR_LENGTH1};
    for (int i = 0; i < 3; ++i) {
        const int x = 40 + i * 200;
        const std::string udlr = std::string("BT01, BT05, ") + buttons[(i + 2) % 3] + ", " + buttons[(i + 1) % 3];
        o.push_back(mklayout_picture(icons[i], "IC01", i == 0 ? "IC00" : i == 1 ? "IC10" : "IC04", x + 64, 312, 32,
                                     32));
        o.push_back(button(buttons[i], first[i], x, 348, 160, udlr));
    }
    o.push_back(mklayout_container("CEHI"));
    // The pop-ups' entries in position order, in a row below each button.
    const char* weather[4] = {"IC00", "IC01", "IC03", "IC02"};
    for (int p = 0; p < 4; ++p)
        o.push_back(entry(weather[p], 40 + p * 40, 390, 1));
    const char* day[2] = {"IC10", "IC09"};
    for (int p = 0; p < 2; ++p)
        o.push_back(entry(day[p], 280 + p * 40, 390, 2));
    for (int p = 0; p < 5; ++p)
        o.push_back(entry(mklayout_two("IC", 4 + p), 420 + p * 40, 390, 3));
    footmenu(o, "BT05", "BT02, BT01, , ", "BT09", "BT10", "SC69", "SC02");
    // The team sheet from the menu, above Continue (its text is among the
    // team sheet's strings).
    constexpr int STR_TEAMSHEET = 1881;
    MkLayObject sheet = button("BT11", STR_TEAMSHEET, 220, 266, 200, "BT10, BT09, BT11, BT11");
    sheet.subtype = "9";
    o.push_back(mklayout_inslot(leads(sheet, "SC16"), MENUSLOT));
    for (MkLayObject& m : o)
        if (m.name == "BT09")
            m.udlr = "BT11, BT10, BT09, BT09";
        else if (m.name == "BT10")
            m.udlr = "BT09, BT11, BT10, BT10";
    teamlist(o, 20);
    mklayout_highlightpieces(o, 32);
    return mklayout_screenfile("SC03",
                               mklayout_screen("; SC03: the venue (ground, weather, day or night, half length)", o));
}

} // namespace

std::vector<MkLayoutFile> mklayout_teamchoice()
{
    return {sc02(), sc13(), sc03()};
}

std::vector<MkLayoutString> mklayout_teamchoicestrings()
{
    return {
        {STR_PLAYERS, "Players", "Spieler"},
        {STR_OFF, "Off", "Aus"},
        {STR_ON, "On", "An"},
        // "Normal": the weather as it comes and the referee between lenient
        // and strict share it.
        {STR_CLEAR, "Normal", "Normal"},
        {STR_SUNNY, "Sunny", "Sonnig"},
        {STR_SNOW, "Snow", "Schnee"},
        {STR_RAIN, "Rain", "Regen"},
        {STR_DAY, "Day", "Tag"},
        {STR_NIGHT, "Night", "Nacht"},
        {STR_LENGTH1, "Halves: 2 min", "Halbzeit: 2 Min"},
        {STR_LENGTH2, "Halves: 4 min", "Halbzeit: 4 Min"},
        {STR_LENGTH3, "Halves: 6 min", "Halbzeit: 6 Min"},
        {STR_LENGTH4, "Halves: 8 min", "Halbzeit: 8 Min"},
        {STR_LENGTH5, "Halves: 10 min", "Halbzeit: 10 Min"},
        {STR_TEAMS, "Friendly: choose the teams", "Freundschaftsspiel: Mannschaften"},
        {STR_RATING, "Rating", "Wertung"},
        {STR_PRACTICE, "Practice match", "Trainingsspiel"},
        {STR_DRILL, "Set pieces only", "Nur Standards"},
        {STR_VENUE, "Venue", "Spielort"},
        {STR_MENU, "Menu", "Menue"},
        {STR_CONTINUE, "Continue", "Weiter"},
        {STR_BACK, "Back", "Zurueck"},
        {STR_GROUND, "Ground", "Stadion"},
        {STR_CONDITIONS, "Weather, time of day and length", "Wetter, Tageszeit und Dauer"},
    };
}
