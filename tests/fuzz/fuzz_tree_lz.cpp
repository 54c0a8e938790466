// The archives' own LZ decoder: the first two bytes give the output cap.
#include "launcher/treelz.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    size_t cap = (size_t)data[0] << 8 | data[1];
    std::vector<uint8_t> out;
    int64_t n = tree_lz_decompress(data + 2, size - 2, out, cap);
    if (out.size() > cap || (n >= 0 && (size_t)n != out.size()))
        __builtin_trap();
    return 0;
}
