// The custom teams' screens and the credits.
#include "mkfelayout91.h"

#include <cstdio>

namespace {

enum : int {
    STR_SURE = 228, STR_CANCEL = 351, STR_NOCUSTOM = 431,
    STR_IMPORTTITLE = 1755, STR_SOURCE, STR_THEIRTEAMS, STR_YOURTEAMS, STR_THEIRUSERS, STR_YOURUSERS,
    STR_EDITTEAMS, STR_PICKTEAM, STR_PICKUSER, STR_BACK, STR_FOLDER, STR_CUSTOMTITLE, STR_EXPORT, STR_IMPORT,
    STR_EDITNAME, STR_BADGE, STR_RESTORE, STR_SEASONS, STR_SEASONTEAMS, STR_DELETE, STR_FLOPPY, STR_PICKSEASON,
    STR_PICKSEASONTEAM, STR_PICKSLOT,
    STR_LASTOWN = STR_PICKSLOT,
    STR_KEEPER = 456, STR_DEFENDER, STR_MIDFIELDER, STR_FORWARD,
};

// The screens' own strings stay within their allotted ids.
static_assert(STR_LASTOWN <= 1779);

// A list row: the screen moves through its lists itself.
MkLayObject row(const std::string& name, int x, int y)
{
    MkLayObject o = mklayout_picture(name, "CL01", "wh01", x, y, 220, 24);
    o.type = 4;
    o.subtype = "9";
    o.colour = "blak";
    o.textxy = "8, 2, 0";
    o.ownlinks = true;
    return o;
}

MkLayObject button(const std::string& name, int text, int x, int y, int w, const std::string& udlr)
{
    return mklayout_glowbutton(name, text, x, y, w, 9, "", udlr);
}

MkLayObject label(const std::string& name, int text, int x, int y, int w)
{
    MkLayObject o = mklayout_caption(name, text, x, y, w, 24);
    o.textxy = "0, 2, 0";
    return o;
}

// A hint line below the lists, one of several in one place: hidden until
// the screen shows the one for what is being chosen.
MkLayObject hint(const std::string& name, int text)
{
    MkLayObject o = mklayout_caption(name, text, 0, 396, 640, 24);
    o.type = 1;
    return o;
}

// The pointer from a source row to its target: a triangle the screen
// places.
MkLayObject pointer()
{
    MkLayObject o = mklayout_object(0, "EB01", 0, 0, 1, 1);
    o.fname = o.sname = "NULL";
    return o;
}

// SC38: the source file's custom teams and users on the left, the
// player's on the right; the source button above, Back and the editor
// below; the confirmation is the prompt's container.
MkLayoutFile importscreen()
{
    std::vector<MkLayObject> o;
    o.push_back(mklayout_caption("TI38", STR_IMPORTTITLE, 0, 20, 640, 40));
    o.push_back(label("DN00", STR_FOLDER, 380, 92, 150));
    MkLayObject d1 = label("DN01", -1, 540, 92, 60), d2 = label("DN02", -1, 270, 92, 60);
    o.push_back(d1);
    o.push_back(d2);
    o.push_back(button("BT09", STR_SOURCE, 40, 88, 220, "0, BT02, 0, 0"));
    MkLayObject entry = mklayout_object(4, "BT02", 24, 156, 8, 8);
    entry.subtype = "9";
    entry.udlr = "BT09, BT04, 0, 0";
    entry.ownlinks = true;
    o.push_back(entry);
    o.push_back(label("HD01", STR_THEIRTEAMS, 40, 128, 220));
    o.push_back(label("HD02", STR_YOURTEAMS, 380, 128, 220));
    for (int i = 0; i < 4; i++) {
        o.push_back(row(mklayout_two("NM", 4 + i), 40, 154 + 26 * i));
        o.push_back(row(mklayout_two("NM", i), 380, 154 + 26 * i));
    }
    MkLayObject users = label("BT05", STR_THEIRUSERS, 40, 264, 220);
    users.type = 4;
    users.subtype = "9";
    users.ownlinks = true;
    o.push_back(users);
    o.push_back(label("HD03", STR_YOURUSERS, 380, 264, 220));
    for (int i = 0; i < 4; i++) {
        o.push_back(row(mklayout_two("NM", 12 + i), 40, 290 + 26 * i));
        o.push_back(row(mklayout_two("NM", 8 + i), 380, 290 + 26 * i));
    }
    o.push_back(hint("YL01", STR_PICKTEAM));
    o.push_back(hint("YL02", STR_PICKUSER));
    // Up from the buttons below them: into the lists.
    MkLayObject back = button("BT04", STR_BACK, 40, 430, 220, "BT02, 0, 0, 0");
    back.gotoScreen = "SC76";
    o.push_back(back);
    o.push_back(button("BT44", STR_EDITTEAMS, 380, 430, 220, "BT02, 0, 0, 0"));
    o.push_back(pointer());
    o.push_back(mklayout_container("CEPR"));
    // A clashing user's new name is typed on the user panel's keyboard.
    for (const MkLayObject& p : mklayout_userpanel())
        o.push_back(p);
    mklayout_highlightpieces(o, 24);
    return mklayout_screenfile("SC38", mklayout_screen("; SC38: importing custom teams and users", o));
}

// The on-screen keyboard's pieces of the user panel (no panel): its back,
// keys and key cursor, controller slot 4.
void keyboard(std::vector<MkLayObject>& o)
{
    for (const MkLayObject& p : mklayout_userpanel())
        if (p.name.compare(0, 2, "TX") == 0 || p.name.compare(0, 2, "SX") == 0 || p.name.compare(0, 2, "KB") == 0)
            o.push_back(p);
}

// SC34: the badge and the team's name with its arrows at the top, the
// actions to the right, eighteen player rows in two columns with their
// roles; the badge grid (slot 2) and the keyboard (slot 4) over them.
MkLayoutFile editor()
{
    std::vector<MkLayObject> o;
    o.push_back(mklayout_caption("TI34", STR_EDITTEAMS, 0, 20, 640, 40));
    o.push_back(mklayout_picture("BA00", "MB81", "BADG", 40, 64, 80, 96));
    MkLayObject name = button("BT01", -1, 170, 88, 300, "BT02, BK01, 0, 0");
    o.push_back(name);
    MkLayObject left = mklayout_picture("AR01", "AR01", "AT00", 140, 92, 24, 24), right = left;
    left.flip = 2;
    right.name = "AR02";
    right.x = 476;
    o.push_back(left);
    o.push_back(right);
    for (int i = 0; i < 4; i++)
        o.push_back(mklayout_picture(mklayout_two("LI", 34 + i), "CL01", "wh01", 170 + (i % 2) * 150, i < 2 ? 84 : 122, 150, 2));
    o.push_back(button("BT02", STR_BACK, 500, 24, 120, "0, ED01, BT01, BT01"));
    o.back().gotoScreen = "SC76";
    o.push_back(button("ED01", STR_EDITNAME, 500, 64, 120, "BT02, ED02, BT01, BT01"));
    o.push_back(button("ED02", STR_BADGE, 500, 100, 120, "ED01, RP00, BT01, BT01"));
    o.push_back(button("RP00", STR_RESTORE, 500, 136, 120, "ED02, ED02, BT02, BT02"));
    o.push_back(mklayout_picture("RT00", "CL01", "yw01", 486, 148, 8, 8));
    // The highlight bar behind a player row or the name and back buttons:
    // its left edge, underline and right edge, placed by the screen.
    o.push_back(mklayout_picture("SL00", "CL01", "yw01", 0, 0, 3, 26));
    o.push_back(mklayout_picture("SL01", "CL01", "yw01", 0, 0, 16, 2));
    o.push_back(mklayout_picture("SL02", "CL01", "yw01", 0, 0, 3, 26));
    for (int n = 1; n <= 18; n++) {
        const int column = (n - 1) / 9, r = (n - 1) % 9;
        const int x = 40 + column * 300, y = 180 + 30 * r;
        const std::string up = r == 0 ? "BT01" : mklayout_two("BK", n - 1), down = r == 8 ? mklayout_two("BK", n) : mklayout_two("BK", n + 1);
        const std::string across = mklayout_two("BK", column ? n - 9 : n + 9);
        MkLayObject b = row(mklayout_two("BK", n), x, y);
        b.width = 200;
        b.height = 26;
        b.fname = "BUTT";
        b.sname = "BZ01";
        b.colour = "wite";
        b.udlr = up + ", " + down + ", " + across + ", " + across;
        b.ownlinks = false;
        o.push_back(b);
        MkLayObject role = mklayout_picture(mklayout_two("TZ", n), "LU01", "UB00", x + 205, y + 2, 72, 22);
        role.colour = "wite";
        role.textxy = "0, 2, 2";
        o.push_back(role);
    }
    MkLayObject panel = mklayout_inslot(mklayout_picture("GP00", "BI02", "BI01", 150, 120, 340, 330), 2);
    o.push_back(panel);
    for (int k = 0; k < 9; k++)
        o.push_back(mklayout_inslot(mklayout_picture(mklayout_two("WB", k + 1), mklayout_two("MB", 81 + k), "BADG",
                                                     180 + 100 * (k % 3), 136 + 104 * (k / 3), 80, 96),
                                    2));
    keyboard(o);
    o.push_back(mklayout_picture("SX02", "CL01", "yw01", 0, 0, 3, 22));
    o.push_back(mklayout_container("CEPR"));
    mklayout_highlightpieces(o, 26);
    return mklayout_screenfile("SC34", mklayout_screen("; SC34: the custom team editor", o));
}

// SC37: the saved seasons and their human teams on the left, the custom
// teams with the floppy and delete rows on the right; the keyboard for a
// new custom team's name.
MkLayoutFile exportscreen()
{
    std::vector<MkLayObject> o;
    o.push_back(mklayout_caption("TI37", STR_EXPORT, 0, 20, 640, 40));
    o.push_back(label("HD01", STR_SEASONS, 40, 76, 220));
    o.push_back(label("HD02", STR_SEASONTEAMS, 40, 166, 220));
    o.push_back(label("HD03", STR_YOURTEAMS, 380, 76, 220));
    for (int i = 0; i < 2; i++)
        o.push_back(row(mklayout_two("NM", i), 40, 102 + 26 * i));
    for (int i = 0; i < 4; i++) {
        o.push_back(row(mklayout_two("NM", 4 + i), 40, 192 + 26 * i));
        o.push_back(row(mklayout_two("NM", 8 + i), 380, 102 + 26 * i));
    }
    // The floppy row above the delete row: up from the delete row is the
    // floppy row, and down from it leaves the lists for Back below.
    MkLayObject floppy = row("NM13", 380, 214), del = row("NM12", 380, 250);
    del.text = STR_DELETE;
    floppy.text = STR_FLOPPY;
    del.textxy = floppy.textxy = "0, 2, 2";
    o.push_back(del);
    o.push_back(floppy);
    o.push_back(mklayout_picture("BA00", "MB81", "BADG", 420, 300, 80, 96));
    o.push_back(mklayout_picture("BA01", "BBLG", "BADG", 520, 300, 80, 96));
    o.push_back(hint("YL01", STR_PICKSEASON));
    o.push_back(hint("YL02", STR_PICKSEASONTEAM));
    o.push_back(hint("YL03", STR_PICKSLOT));
    MkLayObject entry = mklayout_object(4, "BT01", 24, 106, 8, 8);
    entry.subtype = "9";
    entry.udlr = "BT04, BT04, 0, 0";
    entry.ownlinks = true;
    o.push_back(entry);
    MkLayObject back = button("BT04", STR_BACK, 40, 430, 220, "BT01, BT01, BT44, BT44");
    back.gotoScreen = "SC76";
    o.push_back(back);
    o.push_back(button("BT44", STR_EDITTEAMS, 380, 430, 220, "BT01, BT01, BT04, BT04"));
    o.push_back(pointer());
    keyboard(o);
    o.push_back(mklayout_picture("SX02", "CL01", "yw01", 0, 0, 3, 22));
    mklayout_highlightpieces(o, 24);
    return mklayout_screenfile("SC37", mklayout_screen("; SC37: making and exporting custom teams", o));
}

// SC76: the custom teams menu over its own backdrop, four buttons in a
// column.
MkLayoutFile custommenu()
{
    std::vector<MkLayObject> o;
    o.push_back(mklayout_picture("BK76", "BKCT", "BAK1", 0, 0, 640, 480));
    o.push_back(mklayout_caption("TI76", STR_CUSTOMTITLE, 0, 24, 640, 40));
    struct Entry {
        const char* name;
        int text;
        const char* target;
    };
    const Entry entries[] = {
        {"BT06", STR_EXPORT, "SC37"}, {"BT03", STR_EDITTEAMS, ""}, {"BT07", STR_IMPORT, "SC38"}, {"BT05", STR_BACK, "SC01"}};
    for (int i = 0; i < 4; i++) {
        const std::string up = entries[(i + 3) % 4].name, down = entries[(i + 1) % 4].name;
        MkLayObject b = button(entries[i].name, entries[i].text, 200, 150 + 56 * i, 240, up + ", " + down + ", 0, 0");
        b.gotoScreen = entries[i].target;
        o.push_back(b);
    }
    mklayout_highlightpieces(o, 32);
    return mklayout_screenfile("SC76", mklayout_screen("; SC76: the custom teams menu", o));
}

// SC77: seventeen plain text objects the screen places itself, one a line.
MkLayoutFile credits()
{
    std::vector<MkLayObject> o;
    for (int n = 0; n < 17; ++n) {
        MkLayObject t = mklayout_object(0, mklayout_two("TX", n), 0, n * 32, 640, 32);
        t.colour = "wite";
        t.textxy = "0, 0, 0";
        o.push_back(t);
    }
    return mklayout_screenfile("SC77", mklayout_screen("; SC77: the credits", o));
}

// Role, then the people; a heading starting with two backslashes and "u" is
// upper-cased by the screen.
struct CreditBlock {
    const char* role;
    std::vector<const char*> names;
};

const CreditBlock CREDITS[] = {
    {"KESTO", {"The KU Veltane League"}},
    {"\\\\uproduced by", {"Maren Holtby"}},
    {"GAME DESIGN", {"Ilkka Sarvela", "Dora Pentreath"}},
    {"\\\\uprogramming", {"Tobias Wrenfield", "Anja Kettunen", "Ravi Mellander", "Cosmo Delacroix"}},
    {"MATCH ENGINE", {"Petra Lindqvist", "Oskar Brennagh"}},
    {"FRONT END", {"Juno Takamori", "Elsa Morrow"}},
    {"\\\\uartwork", {"Felix Ashdown", "Nadia Orsolya", "Brynn Calloway"}},
    {"ANIMATION", {"Lucan Ferrers", "Mirja Halonen"}},
    {"\\\\umusic and sound", {"Gideon Vale", "Sanna Roukala"}},
    {"COMMENTARY", {"Ambrose Tully", "Kit McAllister"}},
    {"QUALITY ASSURANCE", {"Hester Quill", "Viktor Salm", "Ines Barroso", "Otto Weyland"}},
    {"DATABASE RESEARCH", {"Rosalind Achterberg"}},
    {"WITH THANKS TO", {"Everyone at the Veltane clubs", "and you, for playing"}},
};

} // namespace

std::string mkcredits_text()
{
    std::string s;
    for (int i = 0; i < 8; ++i)
        s += "\r\n";
    for (const CreditBlock& b : CREDITS) {
        s += std::string(b.role) + "\r\n";
        for (const char* n : b.names)
            s += std::string(n) + "\r\n";
        s += "\r\n";
    }
    // Room at the end: the last names reach the middle before it ends.
    for (int i = 0; i < 8; ++i)
        s += "\r\n";
    return s;
}

std::vector<MkLayoutFile> mklayout_customfiles()
{
    return {exportscreen(), importscreen(), editor(), custommenu(), credits()};
}

std::vector<MkLayoutString> mklayout_customstrings()
{
    return {
        {288, "All four places are taken. Replace the chosen one?", "Alle vier Plaetze sind belegt. Den gewaehlten ersetzen?"},
        {447, "A user of that name exists already. Give this one a new name?",
         "Ein Spieler dieses Namens existiert schon. Diesem einen neuen Namen geben?"},
        {448, "Rename", "Umbenennen"},
        {STR_IMPORTTITLE, "Import Teams and Users", "Mannschaften und Spieler importieren"},
        {STR_SOURCE, "Import from floppy", "Von Diskette importieren"},
        {STR_THEIRTEAMS, "Their custom teams", "Deren eigene Mannschaften"},
        {STR_YOURTEAMS, "Your custom teams", "Deine eigenen Mannschaften"},
        {STR_THEIRUSERS, "Their users", "Deren Spieler"},
        {STR_YOURUSERS, "Your users", "Deine Spieler"},
        {STR_EDITTEAMS, "Edit custom teams", "Eigene Mannschaften bearbeiten"},
        {STR_PICKTEAM, "Choose a custom team to copy, then its place", "Waehle eine Mannschaft, dann ihren Platz"},
        {STR_PICKUSER, "Choose a user to copy, then the place", "Waehle einen Spieler, dann den Platz"},
        {STR_BACK, "Back", "Zurueck"},
        {STR_FOLDER, "Import folder on", "Importordner auf"},
        {STR_CUSTOMTITLE, "Custom Teams", "Eigene Mannschaften"},
        {432, "A saved custom cup plays with this team. Delete the team and the cup?",
         "Ein gespeicherter Pokal spielt mit dieser Mannschaft. Mannschaft und Pokal loeschen?"},
        {433, "Both saved custom cups play with this team. Delete the team and both cups?",
         "Beide gespeicherten Pokale spielen mit dieser Mannschaft. Mannschaft und beide Pokale loeschen?"},
        {434, "The save file could not be copied to a floppy disk.",
         "Der Spielstand konnte nicht auf Diskette kopiert werden."},
        {451, "The save file was copied to the floppy disk.", "Der Spielstand wurde auf Diskette kopiert."},
        {STR_SEASONS, "Saved seasons", "Gespeicherte Saisons"},
        {STR_SEASONTEAMS, "Their human teams", "Deren Spielermannschaften"},
        {STR_DELETE, "Delete a custom team", "Eigene Mannschaft loeschen"},
        {STR_FLOPPY, "Copy to floppy disk", "Auf Diskette kopieren"},
        {STR_PICKSEASON, "Choose a saved season", "Waehle eine gespeicherte Saison"},
        {STR_PICKSEASONTEAM, "Choose a team to make a custom team", "Waehle eine Mannschaft fuer eine eigene"},
        {STR_PICKSLOT, "Choose the custom team's place", "Waehle den Platz der eigenen Mannschaft"},
        {STR_EDITNAME, "Name", "Name"},
        {STR_BADGE, "Badge", "Wappen"},
        {STR_RESTORE, "Restore", "Zuruecksetzen"},
        // The position groups' words are the line-up's (456..459).
        {STR_EXPORT, "Make and export teams", "Mannschaften anlegen und exportieren"},
        {STR_IMPORT, "Import teams and users", "Mannschaften und Spieler importieren"},
    };
}
