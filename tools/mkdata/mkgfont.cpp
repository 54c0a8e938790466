// The game font's sheet: the front end's face in plain-text form, so the
// match's labels read as the menus' do and fit the boxes the screens give
// them (about eight pixels a capital).
#include "mkgfont.h"

#include <cstdio>

namespace {

SheetShape glyph(int code)
{
    const MkFeGlyph g = mkfeface_textglyph(code);
    SheetShape s;
    char name[8];
    snprintf(name, sizeof name, "%04X", unsigned(code));
    s.name = name;
    s.width = g.width;
    s.height = MKGFONT_HEIGHT;
    // A fringe fainter than the 4-bit alpha of a 16-bit texture keeps is
    // left clear: the sheet shows what the screen does.
    for (uint8_t c : g.cover)
        s.argb.push_back(uint32_t(c < 16 ? 0 : c) << 24 | 0xFFFFFF);
    return s;
}

} // namespace

std::vector<SheetShape> mkgamefont_shapes()
{
    std::vector<SheetShape> shapes;
    int x = 0, y = 0;
    auto place = [&](int code) {
        SheetShape s = glyph(code);
        if (x + s.width > MKGFONT_SHEETWIDTH) {
            x = 0;
            y += MKGFONT_HEIGHT + 1;
        }
        s.x = x;
        s.y = y;
        x += s.width + 1;
        shapes.push_back(s);
    };
    for (int c = 32; c <= 126; ++c)
        place(c);
    for (int c = 0xC0; c <= 0xDF; ++c)
        if (c != 0xD7)   // the multiplication sign is no letter
            place(c);
    return shapes;
}

std::vector<uint8_t> mkgamefont()
{
    return mksheet(mkgamefont_shapes());
}
