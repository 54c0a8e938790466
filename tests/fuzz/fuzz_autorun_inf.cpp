// The launcher's "autorun.inf" reading and its command-line splitting.
#include "launcher/startup.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Splits the whole text as launcher arguments, then reads it as a file through fmemopen, once per
// title key and once for the fourth-line title.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text((const char*)data, size);
    // Every argument is a non-overlapping piece of the text.
    size_t total = 0;
    for (const std::string& a : split_launcher_arguments(launcher_argument_text(text)))
        total += a.size();
    if (total > text.size())
        __builtin_trap();
    // fmemopen may refuse a zero length, so empty input ends here.
    if (size == 0)
        return 0;
    std::string title;
    for (const char* key : {"name=", "name2=", "name3=", "name4="}) {
        std::FILE* f = fmemopen((void*)data, size, "r");
        if (!f)
            return 0;
        // A found title may hold at most 98 characters. Reopening for each key starts every search
        // at the first byte.
        if (autorun_title(f, key, title) && title.size() > 98)
            __builtin_trap();
        std::fclose(f);
    }
    std::FILE* f = fmemopen((void*)data, size, "r");
    if (f) {
        if (autorun_fourth_line_title(f, title) && title.size() > 5)
            __builtin_trap();
        std::fclose(f);
    }
    return 0;
}
