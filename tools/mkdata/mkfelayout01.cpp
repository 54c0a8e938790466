// SC01, the main menu on the backdrop "BKMN": a column of slabs in the
// middle (each leads to its screen; Season, Custom Cup and Quit are acted
// on by the screen itself), and on the right
// the saved-competition chooser (controller slot 3): its four rows, the
// keyboard for a new name (slot 4) and the delete question (slot 5).
#include "mkfelayout.h"

namespace {

enum : int {
    STR_FRIENDLY = 9, STR_OPTIONS = 11, STR_YES = 229, STR_NO = 230, STR_NEWSEASON = 275, STR_NEWCUP = 294,
    STR_CUSTOMCUP = 490,
    STR_SEASON = 1655, STR_PRACTICE = 1656, STR_CUSTOMTEAMS = 1657, STR_NETWORK = 1658, STR_QUIT = 1659,
    STR_MAINMENU = 1660, STR_DELETEIT = 1661, STR_DELETE = 1662, STR_SAVED = 1663,
};

constexpr int CHOOSERSLOT = 3, QUESTIONSLOT = 5;
// The menu's column; the chooser's panel on the right.
constexpr int MENUX = 228, MENUY = 96, MENUW = 212, MENUSTEP = 40;
constexpr int PANELX = 452, PANELY = 96, PANELW = 180, PANELH = 360;
constexpr int ROWX = 462, ROWY = 136, ROWW = 160, ROWH = 30, ROWSTEP = 36;
constexpr int KEYX = 464, KEYY = 300;
// The friendly road after its Start on the controller set-up: from the
// line-up on, B every five seconds for the match's panels until the
// restart-or-quit page shows; there Down and B quit the match.  After the
// match the awards, A on their statistics button, the teams' page turned
// (A on the page button, then right), the players' page (the away player
// one step on), its menu held for Continue; then, back on the main menu,
// down to Quit, A, and yes to both questions (the quit question opens on
// no).
const char* const FRIENDLY_QUITMATCH = "after page5\n2500 key DOWN press\n5000 key B press\n";
const char* const FRIENDLY_AFTER = "after SC72\n20000 key B press\n24000 key UP press\n25000 key B press\n"
                                   "26000 key RIGHT press\n29000 key RIGHT press\n30000 key B press\n"
                                   "31000 key RIGHT press\n32000 key B press\n33000 key DOWN press\n"
                                   "34000 key B press 1000\n";
const char* const FRIENDLY_QUIT = "38000 key DOWN press\n38400 key DOWN press\n38800 key DOWN press\n"
                                  "39200 key DOWN press\n39600 key DOWN press\n40000 key DOWN press\n"
                                  "40400 key DOWN press\n42000 key B press\n44000 key LEFT press\n45000 key B press\n"
                                  "48000 key B press\n70000 close\n";

MkLayObject labelled(MkLayObject o, int text, const char* colour = "wite")
{
    o.text = text;
    o.colour = colour;
    o.textxy = "0, 6, 2";
    return o;
}

// A push button of the menu: acts when A is let go, then leads on.
MkLayObject entry(const std::string& name, int text, int row, const char* target)
{
    MkLayObject b = labelled(mklayout_picture(name, "BUTT", "BZ01", MENUX, MENUY + MENUSTEP * row, MENUW, 32), text);
    b.type = 4;
    b.subtype = "9";
    if (target)
        b.gotoScreen = target;
    return b;
}

std::string sc01()
{
    std::vector<MkLayObject> o;
    o.push_back(mklayout_caption("TI01", STR_MAINMENU, 0, 40, 640, 40));
    // The column, top to bottom; its links where a person looks.
    struct Entry {
        const char* name;
        int text;
        const char* target;
    };
    const Entry entries[] = {
        {"BT01", STR_FRIENDLY, "SC63"}, {"BT02", STR_SEASON, nullptr},      {"BT03", STR_CUSTOMCUP, nullptr},
        {"BT13", STR_PRACTICE, "SC13"}, {"BT30", STR_OPTIONS, "SC30"},      {"BT45", STR_CUSTOMTEAMS, "SC76"},
        {"BT68", STR_NETWORK, "SC73"}, {"BT40", STR_QUIT, nullptr},
    };
    const int n = (int)(sizeof entries / sizeof entries[0]);
    for (int i = 0; i < n; i++)
        o.push_back(entry(entries[i].name, entries[i].text, i, entries[i].target));
    // The chooser: its panel, a caption, the new row, the two slots and
    // the delete row.
    o.push_back(mklayout_inslot(mklayout_picture("PN01", "BI02", "BI01", PANELX, PANELY, PANELW, PANELH), CHOOSERSLOT));
    o.push_back(mklayout_inslot(mklayout_caption("TI02", STR_SAVED, PANELX, PANELY + 8, PANELW, 24), CHOOSERSLOT));
    const int rowtexts[4] = {STR_NEWSEASON, -1, -1, STR_DELETE};
    for (int r = 0; r < 4; r++) {
        const bool slot = r == 1 || r == 2;
        MkLayObject row = labelled(mklayout_picture(mklayout_two("BT", 21 + r), slot ? "CL01" : "BUTT", slot ? "wh01" : "BZ01",
                                                    ROWX, ROWY + ROWSTEP * r, ROWW, ROWH),
                                   rowtexts[r], slot ? "blak" : "wite");
        o.push_back(mklayout_inslot(row, CHOOSERSLOT));
    }
    // The keyboard for the new name.
    for (const MkLayObject& k : mklayout_keyboard(KEYX, KEYY))
        o.push_back(k);
    // The delete question: the cursor behind the chosen button.
    o.push_back(mklayout_inslot(mklayout_caption("TK02", STR_DELETEIT, PANELX, KEYY, PANELW, 24), QUESTIONSLOT));
    o.push_back(
        mklayout_inslot(mklayout_picture("SB03", "CL01", "yw01", KEYX + 2 - 3, KEYY + 40 - 4, 76, 40), QUESTIONSLOT));
    o.push_back(mklayout_inslot(
        labelled(mklayout_picture("YE01", "BUTT", "BZ00", KEYX + 2, KEYY + 40, 70, 32), STR_YES), QUESTIONSLOT));
    o.push_back(mklayout_inslot(
        labelled(mklayout_picture("NO01", "BUTT", "BZ01", KEYX + 88, KEYY + 40, 70, 32), STR_NO), QUESTIONSLOT));
    mklayout_highlightpieces(o, 32);
    return mklayout_screen("; SC01: the main menu and the saved-competition chooser", o);
}

} // namespace

MkLayoutFile mklayout_sc01()
{
    return mklayout_screenfile("SC01", sc01());
}

std::vector<MkLayoutString> mklayout_sc01strings()
{
    return {
        {STR_NEWSEASON, "New Season", "Neue Saison"},
        {STR_NEWCUP, "New Custom Cup", "Neuer Pokal"},
        {STR_SEASON, "Season", "Saison"},
        {STR_PRACTICE, "Practice", "Training"},
        {STR_CUSTOMTEAMS, "Custom Teams", "Eigene Teams"},
        {STR_NETWORK, "Network Game", "Netzwerkspiel"},
        {STR_QUIT, "Quit", "Beenden"},
        {STR_MAINMENU, "Main Menu", "Hauptmenue"},
        {STR_DELETEIT, "Delete it?", "Loeschen?"},
        {STR_DELETE, "Delete", "Loeschen"},
        {STR_SAVED, "Saved games", "Spielstaende"},
    };
}

std::string mklayout_friendlyscript()
{
    // make run-friendly's player: on the main menu Friendly; Continue on
    // the friendly set-up; on the teams (the set-up's pair) the home side
    // one to the right, the away side eight (the road's pair), then the
    // menu held for its Continue; on the venue the half length one to the
    // right (halves of two minutes), then the menu held for its
    // Continue; Return on the controller set-up (both sides the
    // computer's); B every five seconds through the match's panels, Down
    // on the restart-or-quit page so that B quits the match (both timed
    // from the screens and pages they press on); the awards' statistics
    // and the last match's pages; back on the main menu down to Quit,
    // A, left to yes and A, then A for saving.
    std::string script = "# make run-friendly: the main menu's road to a friendly and back, then quit\n"
                         "13000 key B press\n"
                         "16000 key B press\n"
                         "19000 key B press\n19400 key RIGHT press\n19800 key B press\n20200 key RIGHT press\n"
                         "20600 key B press\n21000 key RIGHT press\n21400 key RIGHT press\n21800 key RIGHT press\n"
                         "22200 key RIGHT press\n22600 key RIGHT press\n23000 key RIGHT press\n23400 key RIGHT press\n"
                         "23800 key RIGHT press\n24200 key B press\n24600 key DOWN press\n25000 key B press 1000\n"
                         "28000 key DOWN press\n29000 key RIGHT press\n30000 key B press\n31000 key RIGHT press\n"
                         "32000 key B press\n33000 key DOWN press\n34000 key B press 2000\n"
                         "42000 key RETURN press\n";
    script += "after SC08 until page5\n";
    for (int s = 8; s <= 1200; s += 5)
        script += std::to_string(s * 1000) + " key B press\n";
    return script + FRIENDLY_QUITMATCH + FRIENDLY_AFTER + FRIENDLY_QUIT;
}
