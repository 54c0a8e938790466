#include "cmn/crc16.h"

#include <array>

static constexpr std::array<uint16_t, 256> makecrctable()
{
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; i++) {
        uint16_t c = (uint16_t)i;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? (uint16_t)((c >> 1) ^ 0xA001) : (uint16_t)(c >> 1);
        t[i] = c;
    }
    return t;
}

static constexpr std::array<uint16_t, 256> crctable = makecrctable();

uint16_t crc16(const void* adr, int32_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(adr);
    // The table's own pointer: the index is a byte, and the checked
    // operator[] was a call a byte in the sanitizer build.
    const uint16_t* table = crctable.data();
    uint16_t crc = 0xFBB5;
    for (int32_t i = 0; i < count; i++)
        crc = (uint16_t)((crc >> 8) ^ table[(crc ^ p[i]) & 0xFF]);
    return crc;
}
