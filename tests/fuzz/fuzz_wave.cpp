// The sound routine's wave check: whatever it accepts lies inside the input.
#include "launcher/ossvc.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WaveInfo info;
    if (check_wave(data, size, &info)) {
        if (info.data_offset > size || info.data_size > size - info.data_offset || info.channels < 1)
            __builtin_trap();
        volatile uint8_t sink = 0;
        for (size_t i = 0; i < info.data_size; i += 64)
            sink = sink + data[info.data_offset + i];
    }
    return 0;
}
