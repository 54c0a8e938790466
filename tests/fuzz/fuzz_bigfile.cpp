// Big-file directories: an archive that passes the check never leads a
// look-up outside the bytes held.
#include "cmn/bigfile.h"

#include "win/abort.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    abortonerror = 0;
    // A copy of exactly the input's size, so any overrun is caught.
    std::vector<uint8_t> a(data, data + size);
    if (!bigfilecheck(a.data(), a.size(), a.size()))
        return 0;
    uint32_t count = bigfilecount(a.data());
    char name[260];
    for (uint32_t i = 0; i < count && i < 1000; ++i) {
        uint32_t off = 0, len = 0;
        if (!findbigentry(a.data(), nullptr, (int)i, &off, &len))
            break;
        if ((uint64_t)off + len > size)
            __builtin_trap();
        if (bigentryname(a.data(), (int)i, name, sizeof name))
            findbigentry(a.data(), name, 0, &off, &len);
    }
    return 0;
}
