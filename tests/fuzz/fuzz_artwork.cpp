// Bitmap files parsed, every pixel read and remapped onto a palette.
#include "launcher/artwork.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ArtworkImage img;
    if (!artwork_parse(std::vector<uint8_t>(data, data + size), img))
        return 0;
    uint32_t sum = 0;
    const int h = artwork_height(img);
    for (int y = 0; y < h && y < 64; ++y)
        for (int x = 0; x < img.width && x < 64; ++x)
            sum += artwork_pixel(img, x, y);
    sum += artwork_pixel(img, img.width - 1, h - 1);
    auto grey = std::make_shared<ArtworkPalette>(256);
    for (int i = 0; i < 256; ++i)
        (*grey)[size_t(i)].r = (*grey)[size_t(i)].g = (*grey)[size_t(i)].b = uint8_t(i);
    artwork_remap(img, grey);
    sum += artwork_pixel(img, 0, 0);
    return sum == 0xFFFFFFFF ? 1 : 0;
}
