// The front end's font made from arbitrary files: a metrics file and a
// glyph bank from the input, opened (the checks and the preparing), then
// format strings drawn and measured with a fixed argument list, plain and
// through the case tables and every alignment and spacing style.  The
// program's stops are cancelled so the paths behind each report run too.
//
// Input: u8 n, n bytes of a format string, u16 m, m bytes of the metrics
// file, the rest the glyph bank.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Frontend/fefont.h"
#include "fuzzfront.h"

namespace {

const FeArg ARGS[] = {{0, "x"}, {-45, "A%dB"}, {1000000000, nullptr}, {INT32_MIN, "\n\n"},
                      {7, "\xe9\x94"},  {640, ""}, {-9999, "%s%c"}, {3, "long text, two\nlines"}};
const char* const FORMATS[] = {"%d %s %c%s", "%@x%P%g%bA\nB%", "T7 \xe9%p%t %c", "%%q%", "%sZ"};

void* arenaCopy(const uint8_t* data, size_t size)
{
    void* p = ARENA_alloc((uint32_t)size ? (uint32_t)size : 1, "fuzz font", __FILE__);
    if (p && size)
        memcpy(p, data, size);
    return p;
}

void exercise(const char* format, uint8_t knobs)
{
    for (uint32_t style = 0; style < 6; ++style) {
        FE_text.boxX = (int8_t)knobs, FE_text.boxY = knobs % 64, FE_text.boxWidth = knobs * 3;
        FE_text.align = style % 3;
        FE_text.style = style;
        FE_text.upper = knobs >> style & 1;
        FE_text.lower = knobs >> (style + 1) & 1;
        FE_drawTextList(format, ARGS, (int)(sizeof ARGS / sizeof ARGS[0]) - style);
        FE_measureTextList(format, ARGS, knobs % 9);
        FE_measureTextStyle(format, style);
        FE_charWidth((uint8_t)(knobs + style), style);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzfront(160, 96);
    if (size < 3 || size > (1u << 18))
        return 0;
    const size_t n = data[0];
    if (1 + n + 2 > size)
        return 0;
    const std::string own((const char*)data + 1, n);
    size_t at = 1 + n;
    const size_t m = std::min<size_t>(data[at] | data[at + 1] << 8, size - at - 2);
    at += 2;
    ArenaMark mark;
    ARENA_mark(&mark);
    void* metrics = arenaCopy(data + at, m);
    void* bank = arenaCopy(data + at + m, size - at - m);
    if (metrics && bank && FE_openFontImages(metrics, (uint32_t)m, bank, (uint32_t)(size - at - m))) {
        for (const char* f : FORMATS)
            exercise(f, data[0] ^ (uint8_t)m);
        exercise(own.c_str(), (uint8_t)size);
    }
    FE_closeFont();
    ARENA_release(&mark);
    return 0;
}
