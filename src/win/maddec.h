// Movie frame decoder: 16 x 16 macroblocks of four 8 x 8 luminance blocks
// and one Cb and one Cr block, intra coded (DC, run/level AC codes, a fast
// inverse DCT) or copied from the reference frame with a motion vector and
// a brightness delta.  Frames are rows of pixel pairs: one u32 a pair,
// byte 0 Cr, 1 Cb, 2 Y of the right pixel, 3 Y of the left, all 7-bit.
#pragma once
#include <cstdint>

// Byte positions inside a pixel pair.
constexpr int MADPAIR_CR = 0;
constexpr int MADPAIR_CB = 1;
constexpr int MADPAIR_YRIGHT = 2;
constexpr int MADPAIR_YLEFT = 3;

// Starts a frame: data is the coded frame (size bytes), predicted says
// whether macroblocks carry a header, qscale scales the quantiser matrix.
void MAD_startframe(const uint8_t* data, uint32_t size, int predicted, int qscale);

// Decodes the next macroblock of the started frame into the one at pixel
// (x, y) of destination (width x height pixels, width / 2 pairs a row).
// reference is the previous frame of the same size, null when there is
// none.  Returns 1 when it decoded whole.  Damaged data (a stream that
// ends early, a bad code, a run past the last coefficient, a predicted
// block without a reference) returns 0 and, for the rest of the frame,
// each macroblock repeats the reference (mid grey without one).  Motion
// vectors are held inside the reference frame.
int MAD_decodemacroblock(const uint32_t* reference, uint32_t* destination, int32_t width, int32_t height,
                         int32_t x, int32_t y);

// 1 when a frame of width x height pixels is a whole number of macroblocks
// and fits in a buffer of bufferbytes.
int MAD_framefits(int32_t width, int32_t height, uint32_t bufferbytes);

// One whole frame: start, then every macroblock in raster order.  Returns
// 1 decoded, 0 damaged (see above), -1 when the frame does not fit the
// buffers (nothing is written).
int MAD_decodeframe(const uint8_t* data, uint32_t size, int predicted, int qscale, const uint32_t* reference,
                    uint32_t* destination, int32_t width, int32_t height, uint32_t bufferbytes);

// The pieces, for tests and tools.

// One AC code of the run/level table: code bits (without the sign bit),
// their count, run and level.
struct MADACCODE {
    uint16_t code;
    uint8_t length;
    uint8_t run;
    uint8_t level;
};
const MADACCODE* MAD_accodes(int* count);
constexpr uint32_t MADCODE_EOB = 0x2;     // bits 10
constexpr int MADCODE_EOBLEN = 2;
constexpr uint32_t MADCODE_ESCAPE = 0x1;  // bits 000001
constexpr int MADCODE_ESCAPELEN = 6;

// Storage index (8 x horizontal + vertical frequency) of scan position n.
extern const uint8_t MAD_scanorder[64];
// The default intra quantiser matrix in row order, indexed by storage index.
extern const uint8_t MAD_intramatrix[64];
// Weights of the started frame by storage index.
const int32_t* MAD_weights();
// Inverse DCT of 64 weighted coefficients (by storage index) into 8 rows of
// 8 decoder values (bits 16..23 carry the sample).
void MAD_idct(const int32_t coef[64], int32_t out[64]);
// The 7-bit sample of a decoder value.
uint8_t MAD_sample(int32_t value);
