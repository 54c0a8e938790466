// The trusted keys file of the fetched-script check.
#include "launcher/trust.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<TrustKey> keys = trust_parse_keys(std::string((const char*)data, size));
    if (keys.size() > size / 43 + 1)
        __builtin_trap();
    return 0;
}
