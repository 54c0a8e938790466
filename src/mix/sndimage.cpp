/*
 * Turns an offset within an image into an address, or null when out of bounds.
 */
#include "mix/sndimage.h"

uint8_t* SNDIMG_at(const SNDIMAGE* image, int64_t offset, int64_t len)
{
    // Subtracting instead of adding offset and len keeps huge values from overflowing.
    if (!image || !image->base || offset < 0 || len < 0 || offset > image->bytes || len > image->bytes - offset)
        return nullptr;
    return image->base + offset;
}
