// A sound driver one minor version too old, for the version check.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int32_t iSNDdllversion()
{
    return 0x140002;
}
