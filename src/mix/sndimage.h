// Images used in place: a bank, patch or sequence the caller loaded is
// read where it lies.  Its offsets stay offsets (nothing patches a 64-bit
// address into a 32-bit field); every address comes from SNDIMG_at,
// which checks that the bytes asked for lie inside the image.
#pragma once
#include <cstdint>

struct SNDIMAGE {
    uint8_t* base;
    int32_t bytes;
};

// The address of 'len' bytes at 'offset', or null when they do not all lie
// inside the image.
uint8_t* SNDIMG_at(const SNDIMAGE* image, int64_t offset, int64_t len);

// Little-endian and big-endian fields.
inline uint32_t SNDIMG_le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t SNDIMG_le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
inline void SNDIMG_putle32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
