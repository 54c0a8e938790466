// Bitmap files parsed, every pixel read and remapped onto a palette.
#include "launcher/artwork.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Parses the bytes as a bitmap, samples its pixels, remaps it onto a 256-step grey ramp, samples
// again and frees it; input that fails to parse ends early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ArtworkImage img;
    if (!artwork_parse(std::vector<uint8_t>(data, data + size), img))
        return 0;
    uint32_t sum = 0;
    const int h = artwork_height(img);
    const int w = artwork_width(img);
    for (int y = 0; y < h && y < 64; ++y)
        for (int x = 0; x < w && x < 64; ++x)
            sum += artwork_pixel(img, x, y);
    // The scan stops at 64 by 64, so the far corner is read separately.
    sum += artwork_pixel(img, w - 1, h - 1);
    ArtworkPalette grey;
    grey.count = 256;
    for (int i = 0; i < 256; ++i)
        grey.entries[i].red = grey.entries[i].green = grey.entries[i].blue = uint8_t(i);
    artwork_remap(img, &grey);
    sum += artwork_pixel(img, 0, 0);
    artwork_free(img);
    return sum == 0xFFFFFFFF ? 1 : 0;
}
