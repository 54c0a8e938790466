// The cable and modem link screens.
#include "mkfelayout92a.h"

#include <string>

namespace {

enum : int {
    STR_PORT1 = 323, STR_CONNECTED = 341, STR_ANSWER = 342, STR_DIALLING = 343, STR_WAITING = 461,
    STR_CONTINUE = 265, STR_BACK = 1583,
    // The lobby's strings (327, 332-334, 338, 340, 345, 346, 384, 385) are
    // its own texts: these screens name theirs apart.
    STR_CABLE = 1830, STR_MODEM, STR_LINKTITLE, STR_DIAL, STR_HANGUP, STR_CHAT, STR_PORT, STR_CONNECT,
    STR_DISCONNECT, STR_MACHINE, STR_LINKED, STR_BOOK,
    STR_LASTOWN = STR_BOOK,
};
static_assert(STR_LASTOWN <= 1844);

constexpr int MESSAGESLOT = 5, IDLESLOT = 8, LINKEDSLOT = 9, CHATSLOT = 16;
constexpr int KEYX = 246, KEYY = 250;
// The column under the link-type button (the names, the port, connect)
// and the captions left of it.
constexpr int COLUMNX = 220, COLUMNW = 200, LABELX = 60, LABELW = 150;

MkLayObject inslot(MkLayObject o, int slot)
{
    o.overlay = slot;
    return o;
}

// A push button (A acts when let go) or, with subtype "1", a selector.
MkLayObject button(const std::string& name, int text, int x, int y, int w, const std::string& udlr,
                   const char* subtype = "9")
{
    MkLayObject o = mklayout_picture(name, "BUTT", "BZ01", x, y, w, 32);
    o.type = 4;
    o.subtype = subtype;
    o.text = text;
    o.colour = "wite";
    o.textxy = "0, 6, 2";
    o.udlr = udlr;
    o.glow = "wite";
    return o;
}

// A text field the name entry types into.
MkLayObject field(const std::string& name, int x, int y, int w, const std::string& udlr)
{
    MkLayObject o = mklayout_picture(name, "CL01", "wh01", x, y, w, 24);
    o.type = 4;
    o.subtype = "9";
    o.colour = "blak";
    o.textxy = "8, 2, 0";
    o.udlr = udlr;
    return o;
}

MkLayObject label(const std::string& name, int text, int x, int y, int w)
{
    MkLayObject o = mklayout_caption(name, text, x, y, w, 24);
    o.textxy = "0, 2, 0";
    return o;
}

// A line of text the screen fills.
MkLayObject line(const std::string& name, int x, int y, int w)
{
    MkLayObject o = mklayout_caption(name, -1, x, y, w, 20);
    o.textxy = "4, 2, 0";
    return o;
}

// The link-type selector with its arrows, at the top.
void linktype(std::vector<MkLayObject>& o, int text, const std::string& udlr)
{
    o.push_back(mklayout_caption("TI00", STR_LINKTITLE, 0, 16, 640, 36));
    o.push_back(button("BT00", text, 220, 60, 200, udlr, "1"));
    o.push_back(mklayout_arrow("AR00", 190, 60, true));
    o.push_back(mklayout_arrow("AR01", 430, 60, false));
}

// Back, at the bottom left as on the lobby: below the row of the
// connect buttons and continue, not between them.
MkLayObject back()
{
    return button("BC01", STR_BACK, 40, 420, 200, "GO00, BT00, 0, 0");
}

// The message box (slot 5), the chat window (slot 16) and the keyboard
// (slot 4) every link screen has.
void overlays(std::vector<MkLayObject>& o)
{
    o.push_back(inslot(mklayout_picture("WEE0", "BI02", "BI01", 110, 180, 420, 90), MESSAGESLOT));
    MkLayObject text = mklayout_caption("WEE1", STR_WAITING, 120, 200, 400, 50);
    o.push_back(inslot(text, MESSAGESLOT));
    o.push_back(inslot(mklayout_picture("TAT1", "BI02", "BI01", 40, 400, 560, 74), CHATSLOT));
    o.push_back(inslot(label("TAT0", STR_CHAT, 44, 380, 200), CHATSLOT));
    for (int i = 1; i <= 4; i++)
        o.push_back(inslot(line("DOG" + std::to_string(i), 44, 402 + 17 * (i - 1), 552), CHATSLOT));
    for (const MkLayObject& k : mklayout_keyboard(KEYX, KEYY))
        o.push_back(k);
}

// SC73: the machine name, the port (its caption "ATT0" over the button),
// connect, the two linked machines' names, disconnect and continue, back.
MkLayoutFile cable()
{
    std::vector<MkLayObject> o;
    linktype(o, STR_CABLE, "BC01, bk03, 0, 0");
    o.push_back(label("LB03", STR_MACHINE, LABELX, 112, LABELW));
    o.push_back(field("bk03", COLUMNX, 112, COLUMNW, "BT00, bk02, 0, 0"));
    o.push_back(label("LB02", STR_PORT, LABELX, 152, LABELW));
    o.push_back(button("bk02", -1, COLUMNX, 148, COLUMNW, "bk03, bk01, 0, 0"));
    o.push_back(mklayout_caption("ATT0", STR_PORT1, COLUMNX, 154, COLUMNW, 24));
    o.push_back(mklayout_arrow("AR02", COLUMNX + COLUMNW + 10, 148, false));
    o.push_back(button("bk01", STR_CONNECT, COLUMNX, 196, COLUMNW, "bk02, GO00, 0, 0"));
    o.push_back(label("LB05", STR_LINKED, LABELX, 244, LABELW));
    o.push_back(line("bk05", COLUMNX, 244, 340));
    o.push_back(line("bk07", COLUMNX, 268, 340));
    o.push_back(mklayout_picture("ATT2", "CL01", "ta02", 96, 306, 208, 40));
    o.push_back(button("ATT1", STR_DISCONNECT, 100, 310, 200, "bk01, BC01, 0, GO00"));
    o.push_back(button("GO00", STR_CONTINUE, 340, 310, 200, "bk01, BC01, ATT1, 0"));
    o.push_back(back());
    overlays(o);
    mklayout_highlightpieces(o, 32);
    return {"artingame/fescreens/SC73.lay",
            mklayout_screen("; SC73: the cable link, its machine names and the chat", o)};
}

// SC74: the machine name; the idle panel (slot 8) with the address book's
// four rows (name, number, dial button) and its scroll arrows; answer and
// continue; the connected panel (slot 9) with the two machines' names and
// the disconnect buttons; back.
MkLayoutFile modem()
{
    std::vector<MkLayObject> o;
    linktype(o, STR_MODEM, "BC01, bk03, 0, 0");
    o.push_back(label("LB03", STR_MACHINE, LABELX, 104, LABELW));
    o.push_back(field("bk03", COLUMNX, 104, COLUMNW, "BT00, BB00, 0, 0"));
    o.push_back(inslot(mklayout_picture("PN08", "BI02", "BI01", 50, 136, 540, 150), IDLESLOT));
    o.push_back(inslot(label("LB45", STR_BOOK, 60, 140, 200), IDLESLOT));
    for (int r = 0; r < 4; r++) {
        const int y = 166 + r * 28;
        const std::string name = mklayout_two("BB", 2 * r), number = mklayout_two("BB", 2 * r + 1);
        const std::string up = r ? mklayout_two("BB", 2 * r - 2) : "bk03", down = r < 3 ? mklayout_two("BB", 2 * r + 2) : "bk01";
        const std::string upn = r ? mklayout_two("BB", 2 * r - 1) : "bk03", downn = r < 3 ? mklayout_two("BB", 2 * r + 3) : "GO00";
        const std::string dialid = "ATT" + std::to_string(r + 1);
        const std::string upd = r ? "ATT" + std::to_string(r) : "bk03", downd = r < 3 ? "ATT" + std::to_string(r + 2) : "GO00";
        o.push_back(inslot(field(name, 60, y, 200, up + ", " + down + ", 0, " + number), IDLESLOT));
        o.push_back(inslot(field(number, 270, y, 170, upn + ", " + downn + ", " + name + ", " + dialid), IDLESLOT));
        // As high as its row: a taller one would overlap the next row's.
        MkLayObject d = button(dialid, STR_DIAL, 450, y, 100, upd + ", " + downd + ", " + number + ", 0");
        d.height = 24;
        d.textxy = "0, 2, 2";
        o.push_back(inslot(d, IDLESLOT));
    }
    o.push_back(inslot(mklayout_arrow("AU01", 556, 162, false), IDLESLOT));
    o.push_back(inslot(mklayout_arrow("AD00", 556, 248, false), IDLESLOT));
    o.push_back(inslot(mklayout_picture("PN09", "BI02", "BI01", 50, 136, 540, 150), LINKEDSLOT));
    o.push_back(inslot(label("LB40", STR_LINKED, 60, 144, 200), LINKEDSLOT));
    o.push_back(inslot(line("BB08", 80, 172, 400), LINKEDSLOT));
    o.push_back(inslot(line("BB09", 80, 196, 400), LINKEDSLOT));
    o.push_back(inslot(button("ATT5", STR_DISCONNECT, 80, 236, 200, "0, GO00, 0, ATT6"), LINKEDSLOT));
    o.push_back(inslot(button("ATT6", STR_HANGUP, 360, 236, 200, "0, GO00, ATT5, 0"), LINKEDSLOT));
    o.push_back(button("bk01", STR_ANSWER, 100, 304, 200, "BB06, BC01, 0, GO00"));
    o.push_back(button("GO00", STR_CONTINUE, 340, 304, 200, "BB07, BC01, bk01, 0"));
    o.push_back(back());
    overlays(o);
    mklayout_highlightpieces(o, 32);
    return {"artingame/fescreens/SC74.lay",
            mklayout_screen("; SC74: the modem link, the address book, the machine names and the chat", o)};
}

} // namespace

std::vector<MkLayoutFile> mklayout_linkfiles()
{
    return {cable(), modem()};
}

std::vector<MkLayoutString> mklayout_linkstrings()
{
    return {
        {STR_PORT1, "Port 1", "Anschluss 1"},
        {STR_PORT1 + 1, "Port 2", "Anschluss 2"},
        {STR_PORT1 + 2, "Port 3", "Anschluss 3"},
        {STR_PORT1 + 3, "Port 4", "Anschluss 4"},
        {STR_PORT, "Port", "Anschluss"},
        {STR_CONNECT, "Connect", "Verbinden"},
        {STR_DISCONNECT, "Disconnect", "Trennen"},
        {STR_MACHINE, "Machine name", "Rechnername"},
        {STR_LINKED, "Linked machines", "Verbundene Rechner"},
        {STR_CONNECTED, "The machines are linked.", "Die Rechner sind verbunden."},
        {STR_ANSWER, "Answer", "Annehmen"},
        {STR_DIALLING, "Dialling %s (%s)", "Waehle %s (%s)"},
        {STR_BOOK, "Address book", "Adressbuch"},
        {382, "At least two machines must be linked.", "Mindestens zwei Rechner muessen verbunden sein."},
        {383, "No modem was found.", "Kein Modem gefunden."},
        {419, "Connecting was cancelled.", "Die Verbindung wurde abgebrochen."},
        {STR_WAITING, "Waiting for the other machine (Escape cancels)",
         "Warte auf den anderen Rechner (Escape bricht ab)"},
        {STR_CABLE, "Cable link", "Kabelverbindung"},
        {STR_MODEM, "Modem link", "Modemverbindung"},
        {STR_LINKTITLE, "Link two machines", "Zwei Rechner verbinden"},
        {STR_DIAL, "Dial", "Waehlen"},
        {STR_HANGUP, "Hang up", "Auflegen"},
        {STR_CHAT, "Chat (F4)", "Plaudern (F4)"},
    };
}
