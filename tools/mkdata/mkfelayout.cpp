// The front end's layouts: the writer, the shared containers, the menu
// look and the screens.
#include "mkfelayout.h"
#include "mkfeart.h"
#include "mkfelayout72.h"
#include "mkfelayout08.h"
#include "mkfelayout79.h"
#include "mkfelayout91.h"
#include "mkfelayout89.h"
#include "mkfelayout88.h"
#include "mkfelayout89b.h"
#include "mkfelayout92b.h"
#include "mkfelayout92a.h"
#include "mkfelayout16.h"

#include <algorithm>
#include <cstdlib>

namespace {

const char* const CRLF = "\r\n";
const char* const FESCREENS = "artingame/fescreens/";

// String ids of the screens' own captions.
enum : int { STR_TITLE = 1590, STR_PRESSSPACE = 1591, STR_CLOSING = 1592, STR_CLOSING2 = 1593 };

void key(std::string& s, const char* name, const std::string& value)
{
    if (!value.empty())
        s += std::string(name) + " = " + value + CRLF;
}

void key(std::string& s, const char* name, int value)
{
    if (value >= 0)
        key(s, name, std::to_string(value));
}

MkLayObject object(int type, const std::string& name, int x, int y, int width, int height)
{
    MkLayObject o;
    o.type = type;
    o.name = name;
    o.x = x;
    o.y = y;
    o.width = width;
    o.height = height;
    o.fname = o.sname = "NULL";
    return o;
}

// A caption centred across its box.
MkLayObject caption(const std::string& name, int text, int x, int y, int width, int height)
{
    MkLayObject o = object(0, name, x, y, width, height);
    o.text = text;
    o.colour = "wite";
    o.textxy = "0, 0, 2";
    return o;
}

// A picture: the shape of a bank drawn at the box's size.
MkLayObject picture(const std::string& name, const std::string& bank, const std::string& shape, int x, int y,
                    int width, int height)
{
    MkLayObject o = object(0, name, x, y, width, height);
    o.fname = bank;
    o.sname = shape;
    return o;
}

std::string layout(const std::string& comment, std::vector<MkLayObject> body)
{
    std::vector<MkLayObject> all = mklayout_screenstart();
    all.insert(all.end(), body.begin(), body.end());
    for (const MkLayObject& o : mklayout_screenend())
        all.push_back(o);
    return mklayout_text(comment, all);
}

// The dialog set: box, frame pieces, two buttons, the selection frame,
// four spare pieces and the progress bar, off-screen until a dialog shows.
std::string dialogs()
{
    std::vector<MkLayObject> objects;
    const char* const names = "0123456789ABCDEFG";
    for (int i = 0; i < 17; i++) {
        MkLayObject o = object(0, std::string("Dlg") + names[i], 640, 640, 16, 16);
        // Corners 0 2 4 6, edges 1 3 5 7 (stretched), the box, the
        // selection frame, the bar; the buttons take "BUTT" when shown.
        if (i < 8 || i == 8 || i == 11 || i == 16) {
            o.fname = "DLG1";
            o.sname = i == 8 ? "BOX0" : i == 11 ? "DSEL" : i == 16 ? "DBAR" : i % 2 ? "DE00" : "DC00";
        }
        if (i == 16)
            o.height = 12;
        if (i == 8) {
            o.width = 200;
            o.height = 120;
            o.textxy = "0, 20, 2";
            o.colour = "wite";
        } else if (i == 9 || i == 10) {
            o.width = 70;
            o.height = 24;
            o.textxy = "0, 4, 2";
            o.colour = "wite";
        }
        objects.push_back(o);
    }
    return mklayout_text("; the dialog set: box Dlg8, frame Dlg0-Dlg7, buttons Dlg9 DlgA, selection DlgB, bar DlgG",
                         objects);
}

// The common look of every menu: corners and edges around the buttons,
// the two rules and the button repeated once a menu button.
std::string menulook()
{
    std::vector<MkLayObject> o;
    o.push_back(object(0, "TV04", 0, 0, 32, 32));
    MkLayObject top = object(0, "TV08", 0, 0, 0, 32);
    o.push_back(top);
    o.push_back(object(0, "TV07", 0, 0, 32, 32));
    MkLayObject left = object(0, "TV03", 0, 0, 32, 0);
    o.push_back(left);
    MkLayObject right = object(0, "TV05", 0, 0, 32, 0);
    o.push_back(right);
    o.push_back(object(0, "TV06", 0, 0, 32, 32));
    MkLayObject bottom = object(0, "TV02", 0, 0, 0, 32);
    o.push_back(bottom);
    o.push_back(object(0, "TV01", 0, 0, 32, 32));
    o.push_back(object(0, "WV00", 0, 0, 0, 2));
    o.push_back(object(0, "WW00", 0, 0, 2, 26));
    MkLayObject button = object(4, "BT00", 0, 0, 0, 26);
    button.text = 0;
    button.colour = "wite";
    button.textxy = "8, 4, 0";
    button.subtype = "0";
    button.repeat = "0, 0, 14";
    o.push_back(button);
    o.push_back(object(0, "GV00", 0, 0, 0, 2));
    return mklayout_text("; the menu look: each menu places these by its position, width and buttons", o);
}

// The in-match screens' strings (their layouts: mkfelayout79.cpp).
enum : int { STR_GAMEOPTIONS = 1580, STR_PRESENTATION = 1581, STR_CONTROLS = 1582, STR_BACK = 1583,
             STR_GAMEPAGE = 1584, STR_PRESENTPAGE = 1585 };

// ---- Neighbour links from where the buttons are ----

constexpr int SCREENW = 640, SCREENH = 480;

std::string trimmed(const std::string& v)
{
    const size_t a = v.find_first_not_of(' '), b = v.find_last_not_of(' ');
    return a == std::string::npos ? "" : v.substr(a, b - a + 1);
}

// The four values of a udlr line, "0" where one is missing.
std::vector<std::string> linksof(const std::string& udlr)
{
    std::vector<std::string> out;
    size_t from = 0;
    while (out.size() < 4) {
        const size_t comma = udlr.find(',', from);
        const std::string v = trimmed(udlr.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        out.push_back(v.empty() ? "0" : v);
        if (comma == std::string::npos)
            break;
        from = comma + 1;
    }
    out.resize(4, "0");
    return out;
}

int slotof(const MkLayObject& o)
{
    return o.overlay > 0 ? o.overlay : 0;
}

// A button a person moves the highlight to: selectable, placed once, on
// the screen.
bool placed(const MkLayObject& o)
{
    return o.type == 4 && o.name.size() == 4 && o.repeat.empty() && o.overlayRepeat < 0 && o.x >= 0 && o.y >= 0 &&
           o.width > 0 && o.height > 0 && o.x < SCREENW && o.y < SCREENH;
}

// From 'o' in 'way' (0 up, 1 down, 2 left, 3 right): of the buttons of its
// controller slot lying wholly past that side of it, those in line with it
// (overlapping it across the way) first, a row's or a column's own before
// any other however near; of those the nearest, its centre's distance
// along the way plus twice its offset across; "0" when nothing lies that
// way.
std::string seen(const MkLayObject& o, int way, const std::vector<MkLayObject>& all)
{
    const MkLayObject* best = nullptr;
    long bestscore = 0;
    bool bestinline = false;
    for (const MkLayObject& c : all) {
        if (&c == &o || !placed(c) || c.ownlinks || slotof(c) != slotof(o))
            continue;
        const bool past = way == 0 ? c.y + c.height <= o.y : way == 1 ? c.y >= o.y + o.height
                          : way == 2 ? c.x + c.width <= o.x : c.x >= o.x + o.width;
        if (!past)
            continue;
        const bool inline_ = way < 2 ? c.x < o.x + o.width && o.x < c.x + c.width
                                     : c.y < o.y + o.height && o.y < c.y + c.height;
        const long dx = std::labs((c.x * 2 + c.width) - (o.x * 2 + o.width));
        const long dy = std::labs((c.y * 2 + c.height) - (o.y * 2 + o.height));
        const long score = way < 2 ? dy + 2 * dx : dx + 2 * dy;
        if (!best || inline_ > bestinline || (inline_ == bestinline && score < bestscore))
            best = &c, bestscore = score, bestinline = inline_;
    }
    return best ? best->name : "0";
}

} // namespace

void mklayout_seenlinks(std::vector<MkLayObject>& objects)
{
    std::vector<std::string> derived(objects.size());
    for (size_t i = 0; i < objects.size(); i++) {
        const MkLayObject& o = objects[i];
        if (!placed(o) || o.ownlinks)
            continue;
        std::vector<std::string> links = linksof(o.udlr);
        for (int way = 0; way < 4; way++) {
            const std::string& l = links[way];
            const bool button = std::any_of(objects.begin(), objects.end(), [&](const MkLayObject& c) {
                return c.name == l && placed(c) && !c.ownlinks && slotof(c) == slotof(o);
            });
            if (l[0] == '0' || button)
                links[way] = seen(o, way, objects);
        }
        derived[i] = links[0] + ", " + links[1] + ", " + links[2] + ", " + links[3];
    }
    for (size_t i = 0; i < objects.size(); i++)
        if (!derived[i].empty())
            objects[i].udlr = derived[i];
}

std::string mklayout_text(const std::string& comment, std::vector<MkLayObject> objects)
{
    // A screen's arrows go where its buttons lie.
    mklayout_seenlinks(objects);
    std::string s = comment + CRLF;
    for (const MkLayObject& o : objects) {
        s += std::string("[object]") + CRLF;
        key(s, "objecttype", o.type);
        key(s, "objectname", o.name);
        key(s, "xposition", o.x);
        key(s, "yposition", o.y);
        key(s, "width", o.width);
        key(s, "height", o.height);
        key(s, "fname", o.fname);
        key(s, "sname", o.sname);
        key(s, "udlr", o.udlr);
        std::string print = std::to_string(o.text < 0 ? 65535 : o.text) + ", " + std::to_string(o.style);
        if (!o.colour.empty())
            print += ", 255, " + o.colour;
        key(s, "print", print);
        key(s, "textxy", o.textxy);
        key(s, "subtype", o.subtype);
        key(s, "goto", o.gotoScreen);
        key(s, "glow", o.glow);
        key(s, "overlayrepeat", o.overlayRepeat);
        key(s, "overlay", o.overlay);
        key(s, "alpha", o.alpha);
        key(s, "flipxy", o.flip);
        key(s, "repeat", o.repeat);
        key(s, "menu", o.menu);
        key(s, "vpath", o.vpath);
        key(s, "radiobase", o.radiobase);
    }
    return s;
}

std::string mklayout_menu(int width, const std::vector<MkMenuButton>& buttons)
{
    std::string s = "size " + std::to_string(width) + ", " + std::to_string(buttons.size()) + CRLF;
    for (const MkMenuButton& b : buttons) {
        s += "button " + b.id + ", " + std::to_string(b.text);
        if (!b.gotoScreen.empty())
            s += ", " + b.gotoScreen;
        s += CRLF;
    }
    return s;
}

MkLayObject mklayout_container(const std::string& name)
{
    MkLayObject o;
    o.type = 3;
    o.name = name;
    o.x = 0;
    o.y = 0;
    o.fname = o.sname = "NULL";
    return o;
}

std::vector<MkLayObject> mklayout_screenstart(bool badges)
{
    // The badges lie on the backdrop, under everything the screen draws.
    if (!badges)
        return {mklayout_container("CEBK")};
    return {mklayout_container("CEBK"), mklayout_container("CEBB")};
}

std::vector<MkLayObject> mklayout_screenend()
{
    return {mklayout_container("CEDL"), mklayout_container("CEMO")};
}

std::vector<MkLayoutFile> mklayout_files()
{
    std::vector<MkLayoutFile> files;
    auto add = [&files](const std::string& name, const std::string& text) {
        files.push_back(mklayout_screenfile(name, text));
    };
    // The backdrop, first in every screen's drawing order.
    MkLayObject back = object(0, "BAK1", 0, 0, 640, 480);
    back.fname = "BACK";
    back.sname = "BAK1";
    add("CEBK", mklayout_text("; the screen backdrop", {back}));
    // The two team badges, shown when a screen sets them: as large as their
    // shapes, each fading towards its own side of the screen.
    MkLayObject home = object(1, "BBG1", 40, 176, MKFE_BADGEW, MKFE_BADGEH),
                away = object(1, "BBG2", 640 - 40 - MKFE_BADGEW, 176, MKFE_BADGEW, MKFE_BADGEH);
    home.fname = away.fname = "BBLG";
    home.sname = away.sname = "BADG";
    add("CEBB", mklayout_text("; the two team badges", {home, away}));
    add("CEDL", dialogs());
    // The mouse cursor, last in drawing order, shown while the mouse is on.
    add("CEMO", mklayout_text("; the mouse cursor", {object(1, "Mou2", 320, 240, 32, 32)}));
    add("menu", menulook());
    add("SC04", layout("; SC04: the title screen of the first run",
                       {picture("TLOG", "LG01", "LOGB", 64, 40, 512, 128), caption("TI01", STR_TITLE, 0, 184, 640, 48),
                        picture("TBDG", "BBLG", "BADG", 272, 232, 96, 112),
                        caption("TI02", STR_PRESSSPACE, 0, 392, 640, 32)}));
    files.push_back(mklayout_sc69());
    // SC00, the bottom of the back history: a screen of its layout alone,
    // the game's logo and name.  With no handler its buttons would lead
    // nowhere, so it has none (Escape still asks whether to quit).
    add("SC00", layout("; SC00: the bottom of the back history",
                       {caption("TI00", STR_TITLE, 0, 20, 640, 40), picture("TLOG", "LG01", "LOGB", 64, 176, 512, 128)}));
    add("SC05", layout("; SC05: the closing screen of every later run",
                       {picture("BK05", "BKCS", "BAK1", 0, 0, 640, 480), picture("TLOG", "LG01", "LOGO", 192, 80, 256, 64),
                        caption("TI01", STR_CLOSING, 0, 200, 640, 48), caption("TI02", STR_CLOSING2, 0, 280, 640, 32)}));
    files.push_back(mklayout_sc08());
    for (const MkLayoutFile& f : mklayout_optionfiles())
        files.push_back(f);
    for (const MkLayoutFile& f : mklayout_teamchoice())
        files.push_back(f);
    files.push_back(mklayout_sc01());
    for (const MkLayoutFile& f : mklayout_customfiles())
        files.push_back(f);
    for (const MkLayoutFile& f : mklayout_linkfiles())
        files.push_back(f);
    for (const MkLayoutFile& f : mklayout_teamsheet())
        files.push_back(f);
    for (const MkLayoutFile& f : mklayout_competitionfiles())
        files.push_back(f);
    for (const MkLayoutFile& f : mklayout_afterfiles())
        files.push_back(f);
    for (const MkLayoutFile& f : mklayout_statsfiles())
        files.push_back(f);
    for (const MkLayoutFile& f : mklayout_seasonlistfiles())
        files.push_back(f);
    for (const MkLayoutFile& f : mklayout_squadfiles())
        files.push_back(f);
    for (const MkLayoutFile& f : mklayout_lobbyfiles())
        files.push_back(f);
    return files;
}

std::vector<MkLayoutString> mklayout_strings()
{
    std::vector<MkLayoutString> strings = {
        {STR_TITLE, "The KU Veltane League", "Die KU Veltane Liga"},
        {STR_PRESSSPACE, "Press space", "Leertaste druecken"},
        {STR_CLOSING, "Thank you for playing", "Danke fuers Spielen"},
        {STR_CLOSING2, "Kesto Demo", "Kesto Demo"},
        // The in-match screens and the dialogs.
        {STR_GAMEOPTIONS, "Game Options", "Spieloptionen"},
        {STR_PRESENTATION, "Presentation", "Praesentation"},
        {STR_CONTROLS, "Controls", "Steuerung"},
        {STR_BACK, "Back", "Zurueck"},
        {STR_GAMEPAGE, "Set after the match", "Nach dem Spiel einstellen"},
        {STR_PRESENTPAGE, "Camera and display", "Kamera und Anzeige"},
        {444, "Save the changes?", "Aenderungen speichern?"},
    };
    for (const MkLayoutString& s : mklayout_sc69strings())
        strings.push_back(s);
    for (const MkLayoutString& s : mklayout_userpanelstrings())
        strings.push_back(s);
    for (const MkLayoutString& s : mklayout_optionstrings())
        strings.push_back(s);
    for (const MkLayoutString& s : mklayout_teamchoicestrings())
        strings.push_back(s);
    for (const MkLayoutString& s : mklayout_sc01strings())
        strings.push_back(s);
    for (const MkLayoutString& s : mklayout_customstrings())
        strings.push_back(s);
    for (const MkLayoutString& s : mklayout_linkstrings())
        strings.push_back(s);
    for (const MkLayoutString& s : mklayout_teamsheetstrings())
        strings.push_back(s);
    for (const MkLayoutString& s : mklayout_afterstrings())
        strings.push_back(s);
    for (const MkLayoutString& s : mklayout_statsstrings())
        strings.push_back(s);
    for (const MkLayoutString& s : mklayout_squadstrings())
        strings.push_back(s);
    for (const MkLayoutString& s : mklayout_lobbystrings())
        strings.push_back(s);
    return strings;
}

std::string mklayout_runscript()
{
    // make run's player: space on the title a second after it has faded
    // in, left on the controller set-up so that the keyboard joins the home
    // side, Return as Start there.  From the line-up on, B every five
    // seconds for the match's half-time panel, and N between them: the
    // keyboard side's kick-off taker waits for its kick button.  Once the
    // final statistics show, B for them; the closing screen ends by itself.
    std::string script = "# make run: the front end's road to a match and back\n"
                         "12000 key SPACE press\n"
                         "14000 key LEFT press\n"
                         "16000 key RETURN press\n"
                         "after SC08 until page4\n";
    for (int s = 4; s <= 1200; s += 5)
        script += std::to_string(s * 1000) + " key B press\n" + std::to_string(s * 1000 + 2500) + " key N press\n";
    return script + "after page4\n3000 key B press\n";
}

// ---- The pieces, for the screens' own layout writers ----

MkLayObject mklayout_object(int type, const std::string& name, int x, int y, int width, int height)
{
    return object(type, name, x, y, width, height);
}

std::string mklayout_two(const char* prefix, int n)
{
    char id[16];
    snprintf(id, sizeof id, "%.2s%02d", prefix, n % 100);
    return id;
}

MkLayObject mklayout_caption(const std::string& name, int text, int x, int y, int width, int height)
{
    return caption(name, text, x, y, width, height);
}

MkLayObject mklayout_picture(const std::string& name, const std::string& bank, const std::string& shape, int x, int y,
                             int width, int height)
{
    return picture(name, bank, shape, x, y, width, height);
}

std::string mklayout_screen(const std::string& comment, const std::vector<MkLayObject>& body)
{
    return layout(comment, body);
}

std::vector<MkLayObject> mklayout_keyboard(int x, int y)
{
    constexpr int SLOT = 4, PITCH = 24, SIZE = 22;
    std::vector<MkLayObject> o;
    o.push_back(picture("KB00", "KB01", "KPAN", x - 10, y - 10, PITCH * 7 + 18, PITCH * 6 + 18));
    for (int k = 0; k < 42; k++) {
        const std::string id = std::string("TX") + (char)('0' + k / 10) + (char)('0' + k % 10);
        MkLayObject key = picture(id, "KB01", "KEY0", x + PITCH * (k % 7), y + PITCH * (k / 7), SIZE, SIZE);
        key.colour = "wite";
        key.textxy = "0, 0, 2";
        o.push_back(key);
    }
    o.push_back(picture("SX01", "KB01", "KCUR", x - 1, y - 1, PITCH, PITCH));
    for (MkLayObject& k : o)
        k.overlay = SLOT;
    return o;
}

MkLayObject mklayout_arrow(const std::string& name, int x, int y, bool left)
{
    MkLayObject o = picture(name, "AR01", "AT00", x, y + 6, 20, 20);
    if (left)
        o.flip = 2;
    return o;
}

std::string mklayout_udlr(const std::string& up, const std::string& down, const std::string& left,
                          const std::string& right)
{
    return up + ", " + down + ", " + left + ", " + right;
}

MkLayObject mklayout_inslot(MkLayObject o, int slot)
{
    o.overlay = slot;
    return o;
}

MkLayObject mklayout_button(const std::string& name, int text, int x, int y, int width, int kind,
                            const std::string& target, const std::string& links)
{
    MkLayObject o = picture(name, "BUTT", "BZ01", x, y, width, 32);
    o.type = 4;
    o.text = text;
    o.colour = "wite";
    o.textxy = "0, 6, 2";
    o.subtype = std::to_string(kind);
    o.gotoScreen = target;
    o.udlr = links;
    return o;
}

MkLayObject mklayout_glowbutton(const std::string& name, int text, int x, int y, int width, int kind,
                                const std::string& target, const std::string& links)
{
    MkLayObject o = mklayout_button(name, text, x, y, width, kind, target, links);
    o.glow = "wite";
    return o;
}

MkLayObject mklayout_icon(const std::string& name, const std::string& shape, int x, int y, int slot,
                          const std::string& target)
{
    MkLayObject o = mklayout_inslot(picture(name, "IC01", shape, x, y, 32, 32), slot);
    o.type = 4;
    o.gotoScreen = target;
    return o;
}

MkLayObject mklayout_backdrop(const std::string& bank)
{
    return picture("BK00", bank, "BAK1", 0, 0, 640, 480);
}

void mklayout_highlightpieces(std::vector<MkLayObject>& o, int tab)
{
    o.push_back(picture("SLXX", "DA01", "SLXX", 0, 0, 10, tab));
    o.push_back(picture("SRXX", "DA01", "SRXX", 0, 0, 10, tab));
    o.push_back(picture("SCYY", "DA01", "SCXX", 0, 0, 16, 3));
}

std::string mklayout_tabbedscreen(const std::string& comment, std::vector<MkLayObject> body, int tab)
{
    mklayout_highlightpieces(body, tab);
    return layout(comment, body);
}

MkLayoutFile mklayout_screenfile(const std::string& name, const std::string& text)
{
    return {std::string(FESCREENS) + name + ".lay", text};
}
