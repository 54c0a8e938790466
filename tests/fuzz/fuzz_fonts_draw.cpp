// Font files drawn: text put, measured and centred into small windows of
// every depth, plain and blended.  The blend table of the palette windows
// is built only when the colour or palette changes, so the inputs run
// fast.  Stops are cancelled so the paths behind each report run too.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzzwindows.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "cmn/shape.h"
#include "font/text.h"
#include "win/abort.h"
#include "win/window.h"

namespace {

WIND* windows[6];

const char* const strings[] = {"AB\nC", ("\x88\x9F" "a \x01\xFF"), "\x81", "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"};

void drawall(uint8_t knobs)
{
    for (WIND* w : windows) {
        setwindow(w);
        textblend(knobs & 1);
        // Palette windows keep one colour, so their blend table is built
        // once for the whole run.
        textcolour(w->bpp <= 8 ? 253 : 0x7FFF ^ knobs, 1);
        for (const char* s : strings) {
            int32_t x, y, wd, ht;
            fortextat(s, (int8_t)knobs / 8, (knobs & 0x1F) - 8);
            textextent(s, &x, &y, &wd, &ht);
            textnpixels(s, knobs);
            textcen(s, 2);
        }
    }
    unsetwindow();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int depths[6] = {8, 15, 16, 24, 32, 4};
    fuzzwindows(windows, depths);
    if (size < 1)
        return 0;
    std::vector<uint8_t> font(data + 1, data + size);
    if (font.empty())
        return 0;
    shapeimageadd(font.data(), (uint32_t)font.size());
    // A fresh text state for each input, except its draw buffer, which
    // lives on as in the game.
    DRAWBUF* keep = textstate.drawbuf;
    int32_t keepsize = textstate.drawbufsize;
    memset(&textstate, 0, sizeof textstate);
    textstate.drawbuf = keep;
    textstate.drawbufsize = keepsize;
    setwindow(windows[0]);
    setfont(font.data());
    if (textstate.version == 100)
        drawall(data[0]);
    unsetwindow();
    shapeimageremove(font.data());
    return 0;
}
