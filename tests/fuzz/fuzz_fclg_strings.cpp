// A language file: the string index over it, every string read.
#include <cstdint>
#include <cstring>
#include <vector>

#include "database/fclg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        FCLG_reserveIndex(FCLG_STRINGS, 0);
        ready = true;
    }
    // Exactly the input's bytes, so reading past them shows.
    std::vector<char> file(data, data + size);
    FCLG_buildIndex(file.data(), (uint32_t)file.size());
    size_t total = 0;
    for (int i = -1; i <= FCLG_STRINGS; i++)
        if (const char* s = FCLG_getString(i))
            total += strlen(s);
    if (total > size)
        __builtin_trap();
    FCLG_buildIndex(nullptr, 0);
    return 0;
}
