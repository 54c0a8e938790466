// A texture bank's drawn page, 32-bit pixels row by row, and the pixel work
// on it (kept apart from the bank's reading: the sanitizer build traces no
// comparisons of these loops, which meet pixels, never a file's bytes).
#pragma once
#include <cstdint>
#include <vector>

using Page = std::vector<uint32_t>;

// The page of half the size: each channel the mean of a 2 x 2 block.
Page TEXPAGE_halve(const Page& src, int32_t size);
// The texture format its pixels need (TEXTURE_ARGB_8888, _1555 or RGB_565).
int32_t TEXPAGE_alphaClass(const Page& page);
// Every colour channel halved, alpha kept (the night's pages).
void TEXPAGE_darken(Page& page);
