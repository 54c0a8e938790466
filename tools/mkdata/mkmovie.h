// The sample movies: the intro sting ("KESTO" sliding over a green
// gradient with a bouncing ball, and a rising three-note chime), the
// end-of-match film (a rising trophy) and a short silent clip for each
// team film name; and the legal screen's notice.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "madenc.h"

constexpr int MKMOVIE_INTROW = 320, MKMOVIE_INTROH = 240;
constexpr int MKMOVIE_INTROFRAMES = 100;   // 4 s at 25 a second
// Frames are whole macroblocks: 160 x 128 is the nearest to 160 x 120.
constexpr int MKMOVIE_CLIPW = 160, MKMOVIE_CLIPH = 128;
constexpr int MKMOVIE_LEGALW = 640, MKMOVIE_LEGALH = 480;

// Frame n of the intro as 0xRRGGBB pixels, row after row.
std::vector<uint32_t> mkmovie_introrgb(int n);
// The chime: 16-bit stereo at 22050 Hz, interleaved, as long as the intro.
std::vector<int16_t> mkmovie_chime();
madenc::MovieLayout mkmovie_introlayout();
// The intro movie file; 'decoded' receives each frame as the player
// decodes it.
std::vector<uint8_t> mkmovie_intro(std::vector<std::vector<uint32_t>>* decoded = nullptr);
std::vector<uint8_t> mkmovie_complete();
// The clip of the index-th film name: its own colours, silent.
// The legal notice: 640 x 480 pixels 0xAARRGGBB, opaque.
std::vector<uint32_t> mkmovie_legalnotice();
