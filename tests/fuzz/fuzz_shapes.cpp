// Shape banks read in place: lookup by number and name, colour tables,
// conversions and every drawer into small windows.  Stops are cancelled so
// the paths behind each report run too.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzzwindows.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "cmn/shape.h"
#include "win/abort.h"
#include "win/convshp.h"
#include "win/drawshp.h"
#include "win/window.h"

namespace {

WIND* windows[4];

void setup()
{
    static const int depths[4] = {8, 16, 32, 4};
    fuzzwindows(windows, depths);
}

// Each byte of pos is read as signed: the low two, over 8, place the shape from -16 to 15, and the
// high two, over 4, give scale arguments from -32 to 31. For 0x40E0F810 that is x 2, y -1, then -8
// and 16.
void drawall(const SHAPEHDR* s, int32_t pos)
{
    uint32_t buf[256];
    uint16_t b16[256];
    getclutptr(s, buf);
    getclut16ptr(s, b16);
    getclut16aptr(s, buf);
    int32_t x = (int8_t)(pos & 0xFF) / 8, y = (int8_t)(pos >> 8) / 8;
    for (WIND* w : windows) {
        setwindow(w);
        drawshape(s, x, y);
        scaleshape(s, x, y, (int8_t)(pos >> 16) / 4, (int8_t)(pos >> 24) / 4);
        int32_t pts[6] = {x, y, x + 20, y + 3, x + 4, y + 14};
        int32_t tex[6] = {0, 0, s->width, 0, 0, s->height};
        texturetrii(s, tex, pts);
    }
    // Each result is released at once; only the conversion itself is exercised.
    for (int depth : {4, 8, 15, 16, 24, 32})
        purgememadr(convertshapedepth(s, depth));
    unsetwindow();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setup();
    if (size > (1 << 20))
        return 0;
    auto* file = static_cast<uint8_t*>(reservememadr("fuzz.fsh", (int32_t)size, 0));
    if (!file)
        return 0;
    memcpy(file, data, size);
    int32_t count = shapecount(file);
    // The last byte lands lowest; inputs under four bytes use 0.
    int32_t pos = size >= 4 ? (int32_t)(data[size - 1] | data[size - 2] << 8 | data[size - 3] << 16 | data[size - 4] << 24) : 0;
    for (int32_t n = 0; n < count && n < 16; ++n) {
        char name[4];
        shapename(file, n, name);
        SHAPEHDR* s = shapepointer(file, n);
        // The lookups are compared with each other, not with s, since a repeated name may find
        // another entry.
        if (findshape(file, name) != locateshape(file, name))
            __builtin_trap();
        if (s && shapebpp(s))
            drawall(s, pos);
    }
    // One past the last index, to run the out-of-range path.
    shapepointer(file, count);
    purgememadr(file);
    return 0;
}
