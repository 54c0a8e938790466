// The sample CD folder: the autoplay launcher's script and artwork.  The
// script installs the game from the CD's folder game\ (the programs and a
// copy of the data set) into a folder the player chooses, starts it, and
// hands the installation to its uninstaller, with the launcher's own words.
#include "mkdata.h"

#include "mkbmp.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The programs on the CD beside the data: the game, its drivers, the
// uninstall hook and the uninstaller that loads it.
const char* const PROGRAMS[] = {"Kesto", "GlimraSoftwareR.so", "libvzrsnd.so", "libvzuninst.so", "uninst"};

// The dialog and the three registry places the installation writes: the
// game's own key (the game opens it at start-up), its application path and
// its uninstall entry, both under the install key "Kesto".
const char SCRIPT_HEAD[] =
    "// Autoplay script of the sample CD.  INSTALL copies the game from the\n"
    "// CD's folder game\\ into a folder Kesto\\ in the folder the player\n"
    "// chooses, PLAY starts the installed game, UNINSTALL runs its uninstaller.\n"
    "object dialog d;\n"
    "object button install, play, uninstall, quit;\n"
    "object text note;\n"
    "object string where, back, name, from, to, link;\n"
    "object registry key;\n"
    "object file list, made;\n"
    "object number failed;\n"
    "\n"
    "define GAMEKEY \"SOFTWARE\\VZ Raruvo\\The KU Veltane League Kesto Demo\";\n"
    "define APPKEY \"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Kesto\";\n"
    "define UNINSTKEY \"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kesto\";\n"
    "define TITLE \"The KU Veltane League Kesto Demo\";\n"
    "system.install_key = \"Kesto\";\n"
    "\n"
    "// The Start menu's link to the game, in the Windows folder.\n"
    "define linkname { get_win_dir(link); link:concat(\"Start Menu\\Programs\\Kesto.lnk\"); };\n"
    "// A folder of the installation, name.value: creating a file in it makes\n"
    "// every missing folder of its path.\n"
    "define makefolder {\n"
    "    to.value = where.value; to:concat(name.value, \"kesto.tmp\");\n"
    "    made:create(to.value); made:close(); delete_file(to.value);\n"
    "};\n"
    "// One file of the game, name.value, from the CD into the installation.\n"
    "define copyfile {\n"
    "    from.value = \"game\\\"; from:concat(name.value);\n"
    "    to.value = where.value; to:concat(name.value);\n"
    "    if (copy_file(from.value, to.value, 0) == 0) { failed.value = failed.value + 1; }\n"
    "};\n"
    "\n";

const char SCRIPT_INSTALL_HEAD[] =
    "// INSTALL: the folder, the list the uninstall hook deletes, the files,\n"
    "// the registry and the link.\n"
    "install.action = {\n"
    "  get_dir(back);\n"
    "  if (select_dir(where, \"Install Kesto in\") == 1) {\n"
    "    set_dir(where.value); get_dir(where); set_dir(back.value);\n"
    "    where:concat(\"Kesto\\\");\n"
    "    failed.value = 0;\n"
    "    to.value = where.value; to:concat(\"vzuninst.dat\");\n"
    "    if (list:create(to.value) == 0) { failed.value = 1; }\n";

const char SCRIPT_INSTALL_TAIL[] =
    "    key:create($GAMEKEY);\n"
    "    key:create($APPKEY);\n"
    "    to.value = \"/\"\"; to:concat(where.value, \"Kesto/\" match.cmd\");\n"
    "    key:set_string(\"\", to.value);\n"
    "    key:set_string(\"Path\", where.value);\n"
    "    key:create($UNINSTKEY);\n"
    "    key:set_string(\"DisplayName\", $TITLE);\n"
    "    to.value = \"/\"\"; to:concat(where.value, \"uninst/\" /\"\", where.value, \"vzuninst.dll/\"\");\n"
    "    key:set_string(\"UnInstallString\", to.value);\n"
    "    key:close();\n"
    "    %linkname();\n"
    "    to.value = where.value; to:concat(\"Kesto\");\n"
    "    if (create_link(to.value, link.value, $TITLE) == 0) {\n"
    "      message(\"No link to Kesto could be made in the Start menu.\", \"Kesto\");\n"
    "    }\n"
    "    if (failed.value == 0) { message(\"Kesto is installed.\", \"Kesto\"); }\n"
    "    else { message(\"Kesto could not be installed whole.\", \"Kesto\"); }\n"
    "  }\n"
    "};\n"
    "\n";

const char SCRIPT_TAIL[] =
    "// PLAY: the installed game from its application path, in its folder.\n"
    "play.action = {\n"
    "  if (key:open($APPKEY) == 1) {\n"
    "    if (key:get_string(\"Path\", where) == 1) {\n"
    "      get_dir(back);\n"
    "      if (set_dir(where.value) == 1) { play(); }\n"
    "      set_dir(back.value);\n"
    "    }\n"
    "    key:close();\n"
    "  } else {\n"
    "    message(\"The game is not installed yet.\", \"Kesto\");\n"
    "  }\n"
    "};\n"
    "\n"
    "// UNINSTALL: the registered uninstaller; once the game is gone, its keys\n"
    "// and its link go too.\n"
    "uninstall.action = {\n"
    "  if (key:open($APPKEY) == 1) {\n"
    "    key:get_string(\"Path\", where);\n"
    "    key:close();\n"
    "    remove();\n"
    "    to.value = where.value; to:concat(\"Kesto\");\n"
    "    if (exists(to.value) == 0) {\n"
    "      remove_keys($APPKEY, $UNINSTKEY, $GAMEKEY);\n"
    "      %linkname();\n"
    "      delete_file(link.value);\n"
    "    }\n"
    "  } else {\n"
    "    message(\"The game is not installed.\", \"Kesto\");\n"
    "  }\n"
    "};\n"
    "\n"
    "quit.action = { d:end(#CLOSED); };\n"
    "\n"
    "d.backdrop = \"back.bmp\";\n"
    "d.caption = $TITLE;\n"
    "d.layout = #BOTTOM;\n"
    "d.timeout = 0;\n"
    "install.art = \"install.bmp\";\n"
    "play.art = \"play.bmp\";\n"
    "uninstall.art = \"uninstall.bmp\";\n"
    "quit.art = \"quit.bmp\";\n"
    "note.text = \"Sample CD\";\n"
    "note.x = 20; note.y = 20; note.w = 200; note.h = 24;\n"
    "note.transparent = 1;\n"
    "d:add_buttons(install, play, uninstall, quit);\n"
    "d:add_texts(note);\n"
    "d:display(1);\n";

// A name the way the script writes it: Windows separators, and the
// script's escape character '/' doubled.
std::string scriptname(const std::string& rel)
{
    std::string s;
    for (char c : rel)
        s += c == '/' ? std::string("\\") : std::string(1, c);
    return s;
}

// The installation script: every folder made, every file copied, and the
// uninstall hook's list of what the installation put in its folder.
std::string script(const std::vector<std::string>& files, const std::vector<std::string>& folders)
{
    std::vector<std::string> top;   // the list's lines
    for (const std::string& f : folders)
        if (f.find('/') == std::string::npos)
            top.push_back(f + " //D");
    for (const std::string& f : files)
        if (f.find('/') == std::string::npos)
            top.push_back(f);
    // What the game makes there itself.
    for (const char* f : {"Save //D", "Export //D", "vzuninst.dat"})
        top.push_back(f);
    std::string s = SCRIPT_HEAD;
    s += SCRIPT_INSTALL_HEAD;
    for (const std::string& line : top)
        s += "    list:writestr(\"" + line + "/n\");\n";
    s += "    list:close();\n";
    for (const std::string& f : folders)
        s += "    name.value = \"" + scriptname(f) + "\\\"; %makefolder();\n";
    for (const std::string& f : files)
        s += "    name.value = \"" + scriptname(f) + "\"; %copyfile();\n";
    s += SCRIPT_INSTALL_TAIL;
    s += SCRIPT_TAIL;
    return s;
}
MkPicture backdrop()
{
    MkPicture p;
    p.width = 640;
    p.height = 480;
    p.pixels.assign(size_t(p.width) * p.height, 0);
    // Palette: a green ramp for the pitch stripes, then white and dark grey.
    for (int i = 0; i < 64; ++i)
        p.palette.push_back(uint32_t(10 + i / 4) << 16 | uint32_t(80 + i * 2) << 8 | 24u);
    p.palette.push_back(0xFFFFFF);   // 64 white
    p.palette.push_back(0x202020);   // 65 dark
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.pixels[size_t(y) * p.width + x] = uint8_t(((x / 64) & 1) ? 20 + y / 16 : 10 + y / 16);
    // The halfway line and the centre circle.
    mkbmp_fill(p, 318, 0, 4, 480, 64);
    for (int a = 0; a < 720; ++a) {
        double t = a * 3.14159265358979 / 360.0;
        int cx = 320 + int(80 * std::cos(t)), cy = 200 + int(80 * std::sin(t));
        mkbmp_fill(p, cx - 1, cy - 1, 3, 3, 64);
    }
    mkbmp_text(p, 140, 60, "KESTO", 65, 12);
    return p;
}

MkPicture button(const std::string& label, uint32_t colour)
{
    MkPicture p;
    p.width = 120;
    p.height = 40;
    p.pixels.assign(size_t(p.width) * p.height, 0);
    p.palette = {colour, 0xFFFFFF, 0x000000};
    mkbmp_fill(p, 0, 0, 120, 2, 2);
    mkbmp_fill(p, 0, 38, 120, 2, 2);
    mkbmp_fill(p, 0, 0, 2, 40, 2);
    mkbmp_fill(p, 118, 0, 2, 40, 2);
    int textw = int(label.size()) * 12 - 2;
    mkbmp_text(p, (120 - textw) / 2, 13, label, 1, 2);
    return p;
}

// The data set's files and folders below 'out' (relative, '/' separated,
// in name order), the CD's own folder left out.
void gamefiles(const std::string& out, std::vector<std::string>& files, std::vector<std::string>& folders)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(out, ec), end; !ec && it != end; it.increment(ec)) {
        std::string rel = fs::relative(it->path(), out, ec).generic_string();
        if (rel == "cd") {
            it.disable_recursion_pending();
            continue;
        }
        (it->is_directory(ec) ? folders : files).push_back(rel);
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
}

} // namespace

bool mkcd(const std::string& out)
{
    std::vector<std::string> files, folders;
    gamefiles(out, files, folders);
    for (const char* p : PROGRAMS)
        files.push_back(p);
    const std::string dir = out + "/cd";
    bool ok = mkdata_write(dir + "/autorun.cfg", script(files, folders));
    ok = mkdata_write(dir + "/back.bmp", mkbmp_encode(backdrop())) && ok;
    ok = mkdata_write(dir + "/install.bmp", mkbmp_encode(button("INSTALL", 0x1030A0))) && ok;
    ok = mkdata_write(dir + "/play.bmp", mkbmp_encode(button("PLAY", 0x108030))) && ok;
    ok = mkdata_write(dir + "/uninstall.bmp", mkbmp_encode(button("UNINSTALL", 0x806010))) && ok;
    ok = mkdata_write(dir + "/quit.bmp", mkbmp_encode(button("QUIT", 0x902020))) && ok;
    // What a player presses in a headless run: INSTALL (the first button
    // has the focus), then PLAY, UNINSTALL and QUIT.  Presses made while a
    // button's action runs wait their turn.
    ok = mkdata_write(out + "/input/launcher.txt",
                      std::string("# Headless launcher run: INSTALL, PLAY, UNINSTALL, QUIT.\n"
                                  "1000 key RETURN press\n"
                                  "1500 key TAB press\n"
                                  "1600 key RETURN press\n"
                                  "2000 key TAB press\n"
                                  "2100 key RETURN press\n"
                                  "2500 key TAB press\n"
                                  "2600 key RETURN press\n")) && ok;
    return ok;
}
