// The network lobby.
#include "mkfelayout92b.h"

namespace {

// Builds the lobby screen as one layout text and supplies its strings in English and German.
// lobby() appends objects to a single vector, using small helpers that start from the shared
// mklayout_ constructors and override a few fields, then hands the vector to mklayout_screen.
// Objects refer to each other by name in their link strings, so renaming or removing a button
// means editing its neighbours too. The ids here tie captions to the string table; those after
// STR_TEAMSDAMAGED count up from 1845, so their order fixes their values.
enum : int {
    STR_HOSTLABEL = 327, STR_JOINLABEL = 332, STR_HOST = 333, STR_LEAVE = 334, STR_PLAYERROW = 338,
    STR_JOINING = 340, STR_GAMEROW = 345, STR_BADPASSWORD = 346, STR_NONETWORK = 384, STR_NOSERVICE = 385,
    STR_GAMEFULL = 467, STR_REFUSED = 468, STR_RECEIVING = 479, STR_SENDING = 480, STR_SENDINGBOTH = 481,
    STR_RECEIVINGONE = 482, STR_WAITING = 483,
    STR_TEAMSDAMAGED = 1845, STR_TITLE, STR_LINKTYPE, STR_MACHINE, STR_MATCH, STR_CONTINUE, STR_BACK, STR_CHAT,
    // Has to follow the last id in the list, since the assertion below checks only this name. It
    // is 1852 now, which leaves seven ids up to 1859.
    STR_LASTOWN = STR_CHAT,
};
// The screen's own strings stay within their allotted ids.
static_assert(STR_LASTOWN <= 1859);

// Works on a copy and returns it, so a freshly made object can be wrapped directly inside
// push_back.
MkLayObject inslot(MkLayObject o, int slot)
{
    o.overlay = slot;
    return o;
}

// Passing -1 as text means no id from the string table is given; the name fields and the row
// buttons do this.
MkLayObject button(const std::string& name, int text, int x, int y, int w, const std::string& udlr)
{
    MkLayObject o = mklayout_picture(name, "BUTT", "BZ01", x, y, w, 30);
    o.type = 4;
    o.subtype = "9";
    o.text = text;
    o.colour = "wite";
    o.textxy = "0, 5, 2";
    // Four object names in the order up, down, left, right, with 0 where there is no neighbour.
    // BT01's "BU01, 0, 0, GO00" goes up to the last row and right to continue.
    o.udlr = udlr;
    o.glow = "wite";
    return o;
}

// A text field the screen fills (a name, a row's game or player).
MkLayObject field(const std::string& name, int x, int y, int w)
{
    MkLayObject o = mklayout_picture(name, "CL01", "wh01", x, y, w, 26);
    o.colour = "blak";
    o.textxy = "8, 3, 0";
    return o;
}

MkLayObject label(const std::string& name, int text, int x, int y, int w)
{
    MkLayObject o = mklayout_caption(name, text, x, y, w, 24);
    o.textxy = "0, 2, 0";
    return o;
}

// Index r pairs a row's field with its button. The button names are also written out in the link
// strings of bk01, BT01 and GO00.
const char* const ROWNAMES[4] = {"bk05", "bk07", "bk09", "bk10"};
const char* const ROWBUTTONS[4] = {"ATT1", "ATT2", "BU00", "BU01"};

void rows(std::vector<MkLayObject>& o)
{
    for (int r = 0; r < 4; r++) {
        // Rows start at 216, 252, 288 and 324. The last button spans 322 to 352, just above the
        // chat panel at 360.
        const int y = 216 + 36 * r;
        o.push_back(field(ROWNAMES[r], 40, y, 380));
        // The end rows link out of the list: row 0 gets "bk01, ATT2, 0, 0" and row 3 gets "BU00,
        // GO00, 0, 0".
        const std::string up = r == 0 ? "bk01" : ROWBUTTONS[r - 1];
        const std::string down = r == 3 ? "GO00" : ROWBUTTONS[r + 1];
        // The rows are the screen's own list of games or players.
        MkLayObject b = button(ROWBUTTONS[r], -1, 440, y - 2, 160, up + ", " + down + ", 0, 0");
        b.ownlinks = true;
        o.push_back(b);
    }
}

// The message box: a dark panel and its text (slot 5).
void messagebox(std::vector<MkLayObject>& o)
{
    // The box covers y 190 to 290, over the first rows, so it needs a slot of its own to be shown
    // apart from them. With 120 pixels on either side it is centred on a 640-pixel screen.
    o.push_back(inslot(mklayout_picture("WEP0", "KB01", "KPAN", 120, 190, 400, 100), 5));
    MkLayObject text = inslot(mklayout_caption("WEE1", -1, 130, 200, 380, 80), 5);
    text.textxy = "0, 28, 2";
    o.push_back(text);
}

// The chat window: the text area, three said lines and the typed one.
void chat(std::vector<MkLayObject>& o)
{
    // Overlaps the back and continue buttons at y 420, hence the separate slot.
    o.push_back(inslot(mklayout_picture("TAT1", "KB01", "KPAN", 40, 360, 560, 104), 16));
    for (int k = 0; k < 4; k++) {
        // Gives DOG1 to DOG4 at y 366, 390, 414 and 438; the last ends at 460, inside the panel's
        // bottom edge at 464.
        MkLayObject line = inslot(mklayout_object(0, "DOG" + std::to_string(k + 1), 50, 366 + 24 * k, 540, 22), 16);
        line.fname = line.sname = "NULL";
        line.colour = "wite";
        line.textxy = "0, 2, 0";
        o.push_back(line);
    }
}

// The keyboard of the name entry (slot 4).
void keyboard(std::vector<MkLayObject>& o)
{
    // Picks the keyboard out of the shared user panel by name prefix: its backdrop KB00, the keys
    // and the cursor, which already carry slot 4. The panel's UP and WB objects are left behind. A
    // keyboard piece renamed to another prefix would drop out here without an error.
    for (const MkLayObject& p : mklayout_userpanel())
        if (p.name.compare(0, 2, "TX") == 0 || p.name.compare(0, 2, "SX") == 0 || p.name.compare(0, 2, "KB") == 0)
            o.push_back(p);
}

MkLayoutFile lobby()
{
    std::vector<MkLayObject> o;
    o.push_back(mklayout_caption("TI75", STR_TITLE, 0, 16, 640, 36));
    o.push_back(button("BT00", STR_LINKTYPE, 220, 60, 200, "0, bk03, 0, 0"));
    o.push_back(mklayout_arrow("AR00", 190, 63, true));
    o.push_back(mklayout_arrow("AR01", 426, 63, false));
    o.push_back(label("NU00", STR_MACHINE, 40, 108, 180));
    o.push_back(label("NU01", STR_MATCH, 40, 144, 180));
    // The two name entries are buttons rather than fields because they need links and a glow; only
    // the text position is changed, to start 8 pixels in.
    MkLayObject machine = button("bk03", -1, 230, 104, 240, "BT00, bk04, 0, 0");
    machine.textxy = "8, 5, 0";
    o.push_back(machine);
    MkLayObject match = button("bk04", -1, 230, 140, 240, "bk03, bk01, 0, 0");
    match.textxy = "8, 5, 0";
    o.push_back(match);
    o.push_back(label("NU02", STR_JOINLABEL, 40, 182, 180));
    // Joins the upper part to the list: the downward chain runs BT00, bk03, bk04, bk01, then the
    // first row's ATT1.
    o.push_back(button("bk01", STR_HOST, 230, 178, 240, "bk04, ATT1, 0, 0"));
    rows(o);
    // Back and continue reach under the link-type button's ends: nothing
    // lies beside that button or the names.
    o.push_back(button("BT01", STR_BACK, 40, 420, 200, "BU01, 0, 0, GO00"));
    o.push_back(mklayout_arrow("AR02", 12, 423, true));
    // The last row's down link leads here, so BT01 is reached from this button by going left.
    MkLayObject go = button("GO00", STR_CONTINUE, 400, 420, 200, "BU01, 0, BT01, 0");
    o.push_back(go);
    o.push_back(mklayout_caption("CH00", STR_CHAT, 240, 424, 160, 24));
    messagebox(o);
    chat(o);
    keyboard(o);
    // Has to run before mklayout_screen reads the vector. The 30 equals the height button() gives
    // its objects.
    mklayout_highlightpieces(o, 30);
    return {"artingame/fescreens/SC75.lay", mklayout_screen("; SC75: the network lobby", o)};
}

} // namespace

std::vector<MkLayoutFile> mklayout_lobbyfiles()
{
    return {lobby()};
}

std::vector<MkLayoutString> mklayout_lobbystrings()
{
    // Holds more than the captions lobby() places: the status and error messages have no object
    // here that names them. German umlauts are spelled out, as in "ZURUECK", which keeps the table
    // plain ASCII.
    return {
        {STR_HOSTLABEL, "HOSTING", "ALS GASTGEBER"},
        {STR_JOINLABEL, "NEW GAME", "NEUES SPIEL"},
        {STR_HOST, "HOST GAME", "SPIEL EROEFFNEN"},
        {STR_LEAVE, "LEAVE GAME", "SPIEL VERLASSEN"},
        {STR_PLAYERROW, "PLAYER", "SPIELER"},
        {STR_JOINING, "Contacting the other machine...", "Verbindung zum anderen Rechner..."},
        {STR_GAMEROW, "JOIN", "BEITRETEN"},
        {STR_BADPASSWORD, "The game's password does not match.", "Das Passwort des Spiels passt nicht."},
        {STR_NONETWORK, "The network could not be started.", "Das Netzwerk konnte nicht gestartet werden."},
        {STR_NOSERVICE, "No network protocol is installed.", "Kein Netzwerkprotokoll installiert."},
        {STR_GAMEFULL, "That game is full.", "Dieses Spiel ist voll."},
        {STR_REFUSED, "The host refused to let you join.", "Der Gastgeber hat den Beitritt abgelehnt."},
        {STR_RECEIVING, "Receiving teams...", "Mannschaften werden empfangen..."},
        {STR_SENDING, "Sending your team...", "Ihre Mannschaft wird gesendet..."},
        {STR_SENDINGBOTH, "Sending the teams...", "Die Mannschaften werden gesendet..."},
        {STR_RECEIVINGONE, "Receiving a team...", "Eine Mannschaft wird empfangen..."},
        {STR_WAITING, "Waiting for the teams...", "Warten auf die Mannschaften..."},
        {STR_TEAMSDAMAGED, "The teams did not arrive whole. The linked game ends.",
         "Die Mannschaften kamen nicht vollstaendig an. Das verbundene Spiel endet."},
        {STR_TITLE, "NETWORK GAME", "NETZWERKSPIEL"},
        {STR_LINKTYPE, "NETWORK", "NETZWERK"},
        {STR_MACHINE, "YOUR NAME", "IHR NAME"},
        {STR_MATCH, "GAME NAME", "SPIELNAME"},
        {STR_CONTINUE, "CONTINUE", "WEITER"},
        {STR_BACK, "BACK", "ZURUECK"},
        {STR_CHAT, "F4: CHAT", "F4: CHAT"},
    };
}
