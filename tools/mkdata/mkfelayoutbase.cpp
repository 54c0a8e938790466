// The screens' shared pieces: the yes/no prompt's container "CEPR" (its
// objects in controller slot 5), the choice list's highlight container
// "CEHI", and every menu description file the context remap can choose,
// each a small menu of the main road's screens.
#include <string>
#include <vector>

#include "mkfelayout.h"

namespace {

// Generates the text of two shared containers and a set of small menu files, and supplies the
// strings they show. The containers are assembled from objects made by piece() and labelled() and
// written out by mklayout_text, while the menus come from a table of button lists that
// mklayout_menu turns into text. mklayout_basefiles() gathers both kinds into one list. Captions
// are carried as string ids throughout, so the enum, the menu table and the string table have to
// agree.
const char* const FESCREENS = "artingame/fescreens/";

// STR_YES onwards count up from 1540 to STR_REVIEW at 1559. A name inserted in the middle shifts
// every id after it, so new ones belong at the end.
enum : int {
    STR_KEEP = 302,
    STR_YES = 1540, STR_NO, STR_PLAY, STR_CONTROLLERS, STR_OPTIONS, STR_TEAM, STR_TACTICS, STR_SEASON, STR_CUP,
    STR_FIXTURES, STR_TABLE, STR_TOMATCH, STR_TITLE, STR_CABLE, STR_MODEM, STR_NETWORK, STR_SAVE, STR_STATS,
    STR_SQUAD, STR_REVIEW,
};

// Starts with both picture names set to "NULL"; callers overwrite them when the object has a
// picture, and the question keeps them as they are.
MkLayObject piece(int type, const char* name, int x, int y, int w, int h, int slot)
{
    MkLayObject o;
    o.type = type;
    o.name = name;
    o.x = x, o.y = y, o.width = w, o.height = h;
    o.fname = o.sname = "NULL";
    o.overlay = slot;
    return o;
}

// Takes and returns a copy, so it can wrap piece() in one expression. It leaves the picture names
// alone.
MkLayObject labelled(MkLayObject o, int text)
{
    o.text = text;
    o.colour = "wite";
    o.textxy = "0, 6, 2";
    return o;
}

// The question across a panel, "yes" and "no" below it, the choice bar
// under the chosen one.
std::string prompt()
{
    MkLayObject back = piece(0, "TK00", 160, 180, 320, 120, 5);
    back.fname = "BI02";
    back.sname = "BI01";
    // Has the panel's own x and width, so its text area spans the whole panel.
    MkLayObject question = labelled(piece(0, "TK01", 160, 196, 320, 32, 5), STR_KEEP);
    // The two buttons cover x 184 to 304 and 336 to 456, which leaves 24 pixels to each panel edge
    // and 32 between them.
    MkLayObject yes = labelled(piece(0, "YE01", 184, 244, 120, 32, 5), STR_YES);
    MkLayObject no = labelled(piece(0, "NO01", 336, 244, 120, 32, 5), STR_NO);
    yes.fname = no.fname = "BUTT";
    yes.sname = "BZ01";
    // Differs from the picture of "yes", so the two buttons do not start out looking alike.
    no.sname = "BZ00";
    yes.glow = no.glow = "wite";
    // Placed under "yes": x 180 to 308 overhangs that button by 4 pixels on each side, and y 278
    // is 2 below its bottom edge. The same overhang under "no" would start at x 332. Moving the
    // buttons means moving this as well.
    MkLayObject bar = piece(0, "SB03", 180, 278, 128, 4, 5);
    bar.fname = "DA01";
    bar.sname = "SCXX";
    return mklayout_text("; the yes/no prompt: question TK01, buttons YE01 NO01, choice bar SB03, slot 5",
                         {back, question, yes, no, bar});
}

std::string highlight()
{
    // Sits at 0, 0, so the layout itself gives only its size and slot, not a place beside a list
    // entry.
    MkLayObject hi = piece(0, "HI01", 0, 0, 46, 38, 8);
    hi.fname = hi.sname = "HI01";
    return mklayout_text("; the choice list's highlight, shown with the list (slot 8)", {hi});
}

// The file name has no folder; mklayout_basefiles() adds it. The pointer refers to a string
// literal, so it stays valid after menus() returns.
struct Menu {
    const char* file;
    std::vector<MkMenuButton> buttons;
};

// The main road's screens: the title (SC04), the pre-match screen (SC08),
// the controllers (SC69), the closing screen (SC05) and, inside a match,
// back to the match (SC99).
std::vector<Menu> menus()
{
    // Entries that recur across the menus, each with a fixed object name, caption and target
    // screen. Changing one here changes every menu that lists it.
    const MkMenuButton play{"BT71", STR_PLAY, "SC08"}, pads{"BT72", STR_CONTROLLERS, "SC69"},
        title{"BT73", STR_TITLE, "SC04"}, back{"BT74", STR_TOMATCH, "SC99"};
    // Makes an entry for a single menu. Caption and target are independent: "Options" opens SC69,
    // the same screen as the controllers entry, and "Tactics" goes to SC08 from the team menus but
    // to SC99 in menutm_ingame.txt.
    auto with = [](const char* id, int text, const char* go) { return MkMenuButton{id, text, go}; };
    return {
        {"menufmm.txt", {play, pads, with("BT75", STR_OPTIONS, "SC69"), title}},
        {"menucmm.txt", {with("BT71", STR_CUP, "SC08"), pads, title}},
        {"menu0202.txt", {with("BT71", STR_CABLE, "SC69"), play, title}},
        {"menu0203.txt", {with("BT71", STR_MODEM, "SC69"), play, title}},
        {"menu0204.txt", {with("BT71", STR_NETWORK, "SC69"), play, title}},
        {"menuftm_int.txt", {with("BT71", STR_TEAM, "SC08"), with("BT72", STR_TACTICS, "SC08")}},
        {"menustm_int.txt", {with("BT71", STR_SQUAD, "SC08"), with("BT72", STR_TACTICS, "SC08")}},
        {"menutm_ingame.txt", {with("BT71", STR_TACTICS, "SC99"), back}},
        {"menufop.txt", {pads, with("BT72", STR_OPTIONS, "SC69")}},
        {"menuop.txt", {pads, with("BT72", STR_OPTIONS, "SC69"), title}},
        {"menusop.txt", {pads, with("BT72", STR_SAVE, "SC05")}},
        {"menucop.txt", {pads, with("BT72", STR_SAVE, "SC05")}},
        {"menuop_ingame.txt", {back, with("BT71", STR_CONTROLLERS, "SC69")}},
        {"menusc24.txt", {play, pads}},
        {"menufsc.txt", {play, pads, title}},
        {"menufsd.txt", {with("BT71", STR_TEAM, "SC08"), title}},
        {"menussc.txt", {play, with("BT72", STR_FIXTURES, "SC08"), with("BT73", STR_TABLE, "SC08")}},
        {"menussd.txt", {with("BT71", STR_SEASON, "SC08"), title}},
        {"menucsc.txt", {play, with("BT72", STR_FIXTURES, "SC08")}},
        {"menucscngs.txt", {with("BT71", STR_CUP, "SC08"), title}},
        {"menuspecial.txt", {play, with("BT72", STR_STATS, "SC08")}},
        {"menuspecial2.txt", {with("BT71", STR_REVIEW, "SC08"), with("BT72", STR_SAVE, "SC05")}},
        {"menuspecial3.txt", {with("BT71", STR_CUP, "SC08"), with("BT72", STR_SAVE, "SC05")}},
        {"menucspecial.txt", {with("BT71", STR_STATS, "SC08"), play}},
        {"menusover.txt", {with("BT71", STR_REVIEW, "SC08"), with("BT72", STR_SAVE, "SC05"), title}},
        {"menusps.txt", {with("BT71", STR_SEASON, "SC08"), pads}},
        {"menucps.txt", {with("BT71", STR_CUP, "SC08"), pads}},
    };
}

} // namespace

std::vector<MkLayoutFile> mklayout_basefiles()
{
    // The containers go through mklayout_screenfile, which takes just the screen's name; the menus
    // below need their full path built by hand.
    std::vector<MkLayoutFile> files = {
        mklayout_screenfile("CEPR", prompt()),
        mklayout_screenfile("CEHI", highlight()),
    };
    // The first entry becomes artingame/fescreens/menus/menufmm.txt. Each menu gets the same first
    // argument, 176, so only the button list varies. A new menu needs nothing more than a row in
    // menus().
    for (const Menu& m : menus())
        files.push_back({std::string(FESCREENS) + "menus/" + m.file, mklayout_menu(176, m.buttons)});
    return files;
}

std::vector<MkLayoutString> mklayout_basestrings()
{
    // Covers each id from 1540 to 1559, used by the prompt's buttons and the menus. An id added to
    // the enum needs its English and German text here too, with umlauts spelled out as in
    // "Zurueck".
    return {
        {STR_YES, "Yes", "Ja"}, {STR_NO, "No", "Nein"}, // STR_KEEP with the competition strings
        {STR_PLAY, "Play match", "Spiel starten"}, {STR_CONTROLLERS, "Controllers", "Steuerung"},
        {STR_OPTIONS, "Options", "Optionen"}, {STR_TEAM, "Team", "Mannschaft"}, {STR_TACTICS, "Tactics", "Taktik"},
        {STR_SEASON, "Season", "Saison"}, {STR_CUP, "Custom cup", "Eigener Pokal"},
        {STR_FIXTURES, "Fixtures", "Spielplan"}, {STR_TABLE, "League table", "Tabelle"},
        {STR_TOMATCH, "Back to the match", "Zurueck zum Spiel"}, {STR_TITLE, "Title screen", "Titelbild"},
        {STR_CABLE, "Cable link", "Kabelverbindung"}, {STR_MODEM, "Modem link", "Modemverbindung"},
        {STR_NETWORK, "Network game", "Netzwerkspiel"}, {STR_SAVE, "Save and leave", "Speichern und beenden"},
        {STR_STATS, "Statistics", "Statistik"}, {STR_SQUAD, "Squad", "Kader"},
        {STR_REVIEW, "Season review", "Saisonrueckblick"},
    };
}
