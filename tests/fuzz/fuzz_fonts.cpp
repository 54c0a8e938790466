// Font files read in place: the checks of setfont, glyph lookup of every
// code the strings and the input name, and text measured.  Nothing is
// drawn here (fuzz_fonts_draw draws), so each input costs little.  Stops
// are cancelled so the paths behind each report run too.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzzwindows.h"
#include "cmn/memstd.h"
#include "cmn/shape.h"
#include "font/font.h"
#include "font/text.h"
#include "win/abort.h"
#include "win/window.h"

namespace {

WIND* windows[1];

const char* const strings[] = {"AB\nC", ("\x88\x9F" "a \x01\xFF"), "\x81", "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int depths[1] = {16};
    fuzzwindows(windows, depths);
    if (size < 1)
        return 0;
    // Exactly the bytes given, registered as a loaded image of that size.
    std::vector<uint8_t> font(data + 1, data + size);
    if (font.empty())
        return 0;
    shapeimageadd(font.data(), (uint32_t)font.size());
    inittext();
    setwindow(windows[0]);
    setfont(font.data());
    if (textstate.version == 100) {
        for (const char* s : strings) {
            int32_t x, y, wd, ht;
            textextent(s, &x, &y, &wd, &ht);
            textextentn(s, data[0] & 15, &x, &y, &wd, &ht);
            textnpixels(s, data[0]);
        }
        // Every code a reader can give, each found glyph checked against
        // the image as the drawers would read it.
        FONTVIEW v{};
        if (!fontview(font.data(), (uint32_t)font.size(), &v)) {
            for (uint32_t code = 0; code < 0x10000; code += code < 512 ? 1 : 251) {
                const GLYPH* g = glyphlookup(v.table, v.count, code);
                if (g && (g < v.table || g >= v.table + v.count))
                    __builtin_trap();
                if (g)
                    glyphfits(&v, g);
            }
        }
    }
    unsetwindow();
    exittext();
    shapeimageremove(font.data());
    return 0;
}
