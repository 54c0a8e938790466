// The sample CD folder: the autoplay launcher's script and artwork.
#include "mkdata.h"

#include "mkbmp.h"

#include <cmath>
#include <string>

namespace {

const char kScript[] =
    "// Autoplay script of the sample CD.\n"
    "object dialog d;\n"
    "object button install, play, quit;\n"
    "object text note;\n"
    "\n"
    "d.backdrop = \"back.bmp\";\n"
    "d.caption = \"The KU Veltane League Kesto\";\n"
    "d.layout = #BOTTOM;\n"
    "d.timeout = 30;\n"
    "\n"
    "install.art = \"install.bmp\";\n"
    "install.action = { message(\"The installer is not on this sample CD.\", \"Kesto\"); };\n"
    "play.art = \"play.bmp\";\n"
    "play.action = { message(\"The game is not installed yet.\", \"Kesto\"); };\n"
    "quit.art = \"quit.bmp\";\n"
    "quit.action = { exit(); };\n"
    "\n"
    "note.text = \"Sample CD\";\n"
    "note.x = 20; note.y = 20; note.w = 200; note.h = 24;\n"
    "note.transparent = 1;\n"
    "\n"
    "d:add_buttons(install, play, quit);\n"
    "d:add_texts(note);\n"
    "d:display();\n";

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

} // namespace

bool mkcd(const std::string& dir)
{
    bool ok = mkdata_write(dir + "/autorun.cfg", std::string(kScript));
    ok = mkdata_write(dir + "/back.bmp", mkbmp_encode(backdrop())) && ok;
    ok = mkdata_write(dir + "/install.bmp", mkbmp_encode(button("INSTALL", 0x1030A0))) && ok;
    ok = mkdata_write(dir + "/play.bmp", mkbmp_encode(button("PLAY", 0x108030))) && ok;
    ok = mkdata_write(dir + "/quit.bmp", mkbmp_encode(button("QUIT", 0x902020))) && ok;
    // What a player presses in a headless run: move to PLAY, press it.
    ok = mkdata_write(dir + "/../input/launcher.txt",
                      std::string("# Headless launcher run: focus PLAY, press it.\n"
                                  "800 key TAB press\n"
                                  "1200 key RETURN press\n")) && ok;
    return ok;
}
