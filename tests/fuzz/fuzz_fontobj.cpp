// Font objects of the 3D driver layer made from arbitrary font files: the
// checks of FONTcreate, layout with every option, meshes, extents and the
// software renderer drawing into a small window of the depth the input
// picks (every depth over the inputs).  Stops are cancelled so the paths
// behind each report run too.
#include <cstdint>
#include <vector>

#include "fuzzwindows.h"
#include "cmn/shape.h"
#include "font/fontobj.h"
#include "win/window.h"

namespace {

WIND* windows[5];

const char* const strings[] = {"AB\nC", ("\x88\x9F" "a \x01\xFF\t."), "\x81", "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~"};
const int32_t tabs[3] = {4, 9, 30};
const FONTKERN kerning[2] = {{'A', 'B', -3, {}}, {' ', 'a', 100, {}}};

void exercise(FONTOBJ* f, uint8_t knobs, WIND* w)
{
    FONTset(f, 1, (int8_t)knobs << 10);
    FONTset(f, 2, (knobs & 3) << 15 | 0x4000);
    FONTset(f, 3, (knobs >> 2 & 3) << 15 | 0x4000);
    FONTset(f, 4, (int32_t)knobs << 14);
    for (int32_t a = 5; a <= 7; ++a)
        FONTset(f, a, knobs >> a & 1);
    FONTset(f, 9, knobs & 0x80 ? (int32_t)0xFF00FF00 : 0);
    FONT_setclip(f, 0, 20, 0, 12);
    FONTsettabs(f, knobs & 1 ? 3 : 0, tabs);
    if (knobs & 0x10)
        FONTsetkerning(f, kerning, 2);
    {
        setwindow(w);
        FONT_freeimage(f);
        for (const char* s : strings) {
            float x, y, wd, ht;
            FONTdrawtext(f, (int8_t)knobs / 16.0f, (knobs & 0x1F) - 8.0f, 0, s);
            FONTtextextent(f, s, &x, &y, &wd, &ht);
            if (FONTMESH* m = FONTallocmesh(f, 1, 2, 0, s)) {
                FONT_movemesh(m, -3, 5, 0);
                FONT_drawmesh(m);
                FONT_freemesh(m);
            }
        }
        FONT_drawtextf(f, 2, 2, 0, "%s%d", strings[knobs & 3], knobs);
    }
    unsetwindow();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int depths[5] = {8, 15, 16, 24, 32};
    fuzzwindows(windows, depths);
    if (size < 2)
        return 0;
    // Exactly the bytes given, registered as a loaded image of that size.
    std::vector<uint8_t> font(data + 1, data + size);
    shapeimageadd(font.data(), (uint32_t)font.size());
    // Made on the window it draws on: an 8-bit one builds the blend table
    // (a palette search for each of its 4096 entries) for one input in five.
    WIND* w = windows[(data[0] + size) % 5];
    setwindow(w);
    if (FONTOBJ* f = FONTcreate(font.data())) {
        exercise(f, data[0], w);
        FONTfree(f);
    }
    unsetwindow();
    FONT_restoredefault();
    shapeimageremove(font.data());
    return 0;
}
