// Windows .bmp writing for the sample data: 8-bit paletted pictures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MkPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;        // top row first, one palette index a pixel
    std::vector<uint32_t> palette;      // 0xRRGGBB, at most 256
};

// The file bytes: BITMAPFILEHEADER, BITMAPINFOHEADER, palette, bottom-up rows.
std::vector<uint8_t> mkbmp_encode(const MkPicture& pic);

// Draws text (upper-cased) in our pixel face (mkface.h), scaled by 'scale'.
void mkbmp_text(MkPicture& pic, int x, int y, const std::string& text, uint8_t colour, int scale);
void mkbmp_fill(MkPicture& pic, int x, int y, int w, int h, uint8_t colour);
