// Bytes from a modem into the response matcher, from either numeric-mode
// state (the first byte chooses).  The matcher never holds more than its
// 41-character window, and every answer is a code of the table, a code of
// the digit rule (0..9, 1 for larger numbers, -1 for wrapped ones) or -1
// once the window is full.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cmn/hayes.h"

namespace {

bool tablecode(int32_t code)
{
    for (const HAYESRESPONSE& row : hayesresponses)
        if (row.code == code)
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    int numeric = data[0] & 1;
    HAYESREAD r;
    hayesreadstart(&r);
    for (size_t i = 1; i < size; ++i) {
        const char* matched = nullptr;
        int before = numeric;
        int32_t code = hayesfeed(&r, data[i], &numeric, &matched);
        if (r.length > HAYES_WINDOW || std::strlen(r.text) != (size_t)r.length)
            std::abort();
        if (code == HAYES_MORE)
            continue;
        bool digitrule = before && !matched && code >= -1 && code <= 9;
        if (!(matched && tablecode(code)) && !digitrule && code != -1)
            std::abort();
        if (matched && !std::strstr(r.text, matched))
            std::abort();
        hayesreadstart(&r);    // the next response
    }
    return 0;
}
