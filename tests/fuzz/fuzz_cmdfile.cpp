// The command file reader: tokens, keyword values and weather-table lines.
#include "system/cmdfile.h"
#include "system/matchset.h"
#include "system/settings.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Exactly the input's bytes, so reading past them shows.
    std::vector<char> text(data, data + size);
    SETUP_defaults();
    SETUP_parsecommandfile(text.data(), text.size());
    const MatchSettings& m = matchsettings;
    for (int32_t count : {m.ndropscount, m.speedscount, m.wetnesscount, m.windcount})
        if (count < 0 || count > MATCH_WEATHERMAX)
            __builtin_trap();
    if (memchr(gamesettings.stadiumname, 0, SETTINGS_STADIUMLEN) == nullptr)
        __builtin_trap();
    return 0;
}
