// The front end's font for a fuzz target: the generator's font files
// written into a fresh folder under /tmp (named after the target), which
// becomes the current folder, and the font opened; a failure aborts.
// Include after fuzzmkdata.h.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "../../tools/mkdata/mkfeart.h"
#include "Frontend/fefont.h"
#include "fuzztemp.h"

inline void fuzzfont(const char* target)
{
    const std::string dir = fuzztempdir(target);
    if (dir.empty() || !mkfonts(dir))
        abort();
    // The glyph bank only: the whole art set took seconds to draw.
    const MkFeFile glyphs = mkfe_glyphbank();
    if (!mkdata_write(dir + "/" + glyphs.path, glyphs.bytes))
        abort();
    if (chdir(dir.c_str()) != 0 || !FE_openFont())
        abort();
}
