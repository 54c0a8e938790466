// The 3D options file reader.
#include "system/regopts.h"
#include "system/settings.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Initialises the 3D options, parses the input as text and traps unless both card names hold a
// terminator within SETTINGS_NAMELEN and the card type is at most 4.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    SETUP_init3doptions();
    SETUP_parse3doptions(text.data(), text.size());
    const GameSettings& s = gamesettings;
    if (!memchr(s.cardname, 0, SETTINGS_NAMELEN) || !memchr(s.cardname2, 0, SETTINGS_NAMELEN) || s.cardtype > 4)
        __builtin_trap();
    return 0;
}
