// The "CRCF" trailer check on any bytes: no reads outside them, and the
// answer agrees with a plain reading of the trailer.
#include "cmn/crc16.h"
#include "cmn/crcfile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    std::vector<uint8_t> a(data, data + size);
    auto n = (uint32_t)size;
    int has = hascrctrailerat(a.data(), n);
    int ok = crcmatchesat(a.data(), n);
    bool expecthas = size >= 12 && memcmp(a.data() + size - 12, "CRCF", 4) == 0;
    if (has != (int)expecthas)
        __builtin_trap();
    if (expecthas) {
        uint32_t stored = a[size - 4] | a[size - 3] << 8 | a[size - 2] << 16 | (uint32_t)a[size - 1] << 24;
        if (ok != (int)(stored == crc16(a.data(), (int32_t)(size - 12))))
            __builtin_trap();
    } else if (!ok) {
        __builtin_trap();
    }
    return 0;
}
