// The front end's layout files: a writer of the layout text (CR LF lines,
// one "[object]" block an object, keys in the reader's grammar) and of
// menu description files, the containers every screen includes, the common
// menu look, and the screens' layouts.
#pragma once
#include <string>
#include <vector>

// One object block.  Empty strings and negative numbers leave a key out.
struct MkLayObject {
    int type = 0;               // 0 plain, 1 on request, 2 disabled, 3 container, 4 selectable
    std::string name;           // four characters
    int x = -1, y = -1, width = -1, height = -1;
    std::string fname, sname;   // shape bank and shape ("NULL": no picture)
    std::string udlr;           // "up, down, left, right"
    int text = -1;              // language string; -1 none (written as 65535)
    int style = 0;              // spacing style
    std::string colour;         // text colour ("wite")
    std::string textxy;         // "x, y, alignment"
    std::string subtype;        // "n" or "n, m"
    std::string gotoScreen;
    std::string glow;
    int overlay = -1;           // controller slot
    int overlayRepeat = -1;
    int alpha = -1;
    int flip = -1;
    std::string repeat;         // "count, 0, step"
    std::string menu;           // a menu description file
    std::string vpath;
    std::string radiobase;
    bool ownlinks = false;      // a list's row the screen moves through itself: its links kept as given
};

// The layout text: a comment line, then the blocks, each placed button
// linked where a person looks (mklayout_seenlinks).
std::string mklayout_text(const std::string& comment, std::vector<MkLayObject> objects);
// A menu description: its width, then one button line a button (id, string
// id, goto screen or "").
struct MkMenuButton {
    std::string id;
    int text;
    std::string gotoScreen;
};
std::string mklayout_menu(int width, const std::vector<MkMenuButton>& buttons);

// The container blocks a screen layout opens with (the backdrop and, unless
// the screen has none, the team badges over it) and ends with.
MkLayObject mklayout_container(const std::string& name);
std::vector<MkLayObject> mklayout_screenstart(bool badges = true);
std::vector<MkLayObject> mklayout_screenend();

// Every layout file: (file name relative to the data folder, text).
struct MkLayoutFile {
    std::string path;
    std::string text;
};
std::vector<MkLayoutFile> mklayout_files();

// make run's input script (input/frontend.txt).
std::string mklayout_runscript();

// Language strings the layouts show: (id, English, German).
struct MkLayoutString {
    int id;
    const char* english;
    const char* german;
};
std::vector<MkLayoutString> mklayout_strings();

// The pieces of a screen's layout: a plain object (no picture), a caption
// centred in its box, a picture, and a whole screen (the shared containers
// around the body).
MkLayObject mklayout_object(int type, const std::string& name, int x, int y, int width, int height);
// An object name: a two-letter prefix and a number of two digits ("TM01").
std::string mklayout_two(const char* prefix, int n);
MkLayObject mklayout_caption(const std::string& name, int text, int x, int y, int width, int height);
MkLayObject mklayout_picture(const std::string& name, const std::string& bank, const std::string& shape, int x, int y,
                             int width, int height);
std::string mklayout_screen(const std::string& comment, const std::vector<MkLayObject>& body);
// A selector's arrow beside a row at 'y' (pointing left when 'left').
MkLayObject mklayout_arrow(const std::string& name, int x, int y, bool left);
// Navigation links "up, down, left, right" ("0": none).
std::string mklayout_udlr(const std::string& up, const std::string& down, const std::string& left = "0",
                          const std::string& right = "0");
// The object, shown with controller slot 'slot'.
MkLayObject mklayout_inslot(MkLayObject o, int slot);
// A button with a caption on a slab, 32 high: kind 9 acts at once (a goto
// when given), kind 1 stays selected.
MkLayObject mklayout_button(const std::string& name, int text, int x, int y, int width, int kind,
                            const std::string& target, const std::string& links);
// The same button glowing white when highlighted.
MkLayObject mklayout_glowbutton(const std::string& name, int text, int x, int y, int width, int kind,
                                const std::string& target, const std::string& links);
// A pop-up's first object: the button's icon, shown in its slot.
MkLayObject mklayout_icon(const std::string& name, const std::string& shape, int x, int y, int slot,
                          const std::string& target);
// The whole-screen backdrop "BK00" from the bank.
MkLayObject mklayout_backdrop(const std::string& bank);
// The highlight's pieces the base handler moves to the highlighted button:
// gold tabs 'tab' high at its two ends and a thin rule above it.
void mklayout_highlightpieces(std::vector<MkLayObject>& o, int tab);
// Each button's links where a person looks: up, down, left and right reach
// the nearest button of its controller slot lying that way, one in its row
// or column before any other, and nothing past the last one (no wrapping
// round).  A link to anything else (another
// slot's pop-up, an object the screen shows itself, a row marked
// 'ownlinks') stays, and so do the links of such a row.
void mklayout_seenlinks(std::vector<MkLayObject>& objects);
// A whole screen with the highlight's pieces after the body.
std::string mklayout_tabbedscreen(const std::string& comment, std::vector<MkLayObject> body, int tab);
// A screen's layout file, "artingame/fescreens/NAME.lay".
MkLayoutFile mklayout_screenfile(const std::string& name, const std::string& text);
// The on-screen keyboard of a name entry (controller slot 4): its panel,
// the keys "TX00".."TX41" from (x, y) on a 24-pixel pitch and the cursor.
std::vector<MkLayObject> mklayout_keyboard(int x, int y);

// SC69, the controller screen (mkfelayout69.cpp), and its strings.
MkLayoutFile mklayout_sc69();
std::vector<MkLayoutString> mklayout_sc69strings();

// The screens' shared pieces (mkfelayoutbase.cpp): the prompt's and the
// choice list's containers, the menu description files, their strings.
std::vector<MkLayoutFile> mklayout_basefiles();
std::vector<MkLayoutString> mklayout_basestrings();

// The user panel and the on-screen keyboard (mkfelayoutuser.cpp): their
// objects, appended to a screen's body, and their strings.
std::vector<MkLayObject> mklayout_userpanel();
std::vector<MkLayoutString> mklayout_userpanelstrings();

// SC02, SC13 and SC03, the team choice screens and the venue
// (mkfelayout02.cpp), and their strings.
std::vector<MkLayoutFile> mklayout_teamchoice();
std::vector<MkLayoutString> mklayout_teamchoicestrings();

// SC01, the main menu with the saved-competition chooser
// (mkfelayout01.cpp), and its strings.
MkLayoutFile mklayout_sc01();
std::vector<MkLayoutString> mklayout_sc01strings();
// make run-friendly's input script (input/friendly.txt).
std::string mklayout_friendlyscript();
// The competition screens (mkfelayout87.cpp): the set-up of a season and
// of a custom cup, their options, the match options, the hubs; and their
// strings.
std::vector<MkLayoutFile> mklayout_competitionfiles();
std::vector<MkLayoutString> mklayout_competitionstrings();
