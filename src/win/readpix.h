// Pixels of the current window.
#pragma once
#include <cstdint>

// 0 outside the clip rectangle.
uint32_t readpixel(int32_t x, int32_t y);
uint32_t getpixel(int32_t x, int32_t y);
// No clipping.
uint8_t* pixeladdress(int32_t x, int32_t y);
