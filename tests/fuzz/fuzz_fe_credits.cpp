// The credits screen over an arbitrary credits text: the lines prepared
// and placed frame by frame until the text's end has been passed, in the
// generator's front-end font (written once a process) so that the
// measuring is the game's own.  Every slot's line stays within its share
// of the buffer and ends with a NUL there.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Frontend/fefont.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/layman.h"
#include "Frontend/screens/fesc77.h"
#include "fuzzfront.h"
#include "fuzzmkdata.h"
#include "fuzzfont.h"

namespace {

void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    fuzzfront(64, 48);
    fuzzfont("fuzz-fe-credits");
    FEOBJ_createPool(SC77_LINES);
}

void check(const CreditsLocals& l)
{
    for (int i = 0; i < SC77_LINES; i++) {
        const char* line = l.text.line[i];
        if (line != l.text.buffer + i * SC77_LINEROOM || !memchr(line, 0, SC77_LINEROOM))
            __builtin_trap();
    }
    if (l.scroll > 31 || l.ring >= SC77_LINES)
        __builtin_trap();
}

} // namespace

// The fuzzer's paths made absolute before the set-up changes folder.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzabsolutepaths(argc, argv);
    setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setup();
    FEOBJ_clearPool();
    for (int n = 0; n < SC77_LINES; n++) {
        LayoutObject o{};
        char name[8];
        snprintf(name, sizeof name, "TX%02d", n);
        o.f.id = FE_makeId(name);
        o.f.height = 32;
        o.f.textId = FEOBJ_NOTEXT;
        FEOBJ_createFromLayout(&o);
    }
    FEOBJ_linkPool();
    // The file's own block: reading past it is caught.
    std::vector<uint8_t> file(data, data + std::min<size_t>(size, 4096));
    static char buffer[SC77_BUFSIZE];
    CreditsLocals l{};
    SC77_openText(&l.text, file.empty() ? nullptr : file.data(), (uint32_t)file.size(), buffer);
    SC77_placeLines(&l);
    check(l);
    // To the end: 16 frames a line, bounded.
    for (int frames = 0; !l.text.passes && frames < 200000; frames++) {
        SC77_scroll(&l);
        check(l);
    }
    if (!l.text.passes)
        __builtin_trap();
    return 0;
}
