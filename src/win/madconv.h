// Colour conversion of decoded movie frames (rows of pixel pairs, see
// maddec.h) into 15-, 16- and 32-bit windows through three-part colour
// tables, and the YUY2 packer of the video overlay.
#pragma once
#include <cstdint>

#include "cmn/createw.h"

// Scale modes: 0 own size; 1 double size, every second row left as it
// was; 2 double size, rows between filled with the average; 3 as 2 with
// the pixels between stretched too.
enum { MADSCALE_NORMAL = 0, MADSCALE_DOUBLE = 1, MADSCALE_AVERAGE = 2, MADSCALE_STRETCH = 3 };

// Builds the conversion tables (truncated) for depth 15, 16, or 32 bits
// for any other depth.
void MAD_yuvtables(int depth);

// Converts a width x height frame into window (the current window when
// null) at x, y, inside the window's clip rectangle and its size.  0 done,
// -1 scale mode outside 0..3, -2 a depth other than 15 or 16 bits (or 32
// bits at scale mode 0).
int MAD_converttoscreen(const WIND* window, int32_t x, int32_t y, const uint32_t* frame, int32_t width,
                        int32_t height, int scalemode);

// The software path of the video overlay: as MAD_converttoscreen into the
// current window, 15 and 16 bits only, with tables built by rounding.
int MAD_overlayconvert(int32_t x, int32_t y, const uint32_t* frame, int32_t width, int32_t height, int scalemode);

// Packs count pixel pairs as YUY2 (Y left, Cb, Y right, Cr; samples
// scaled to 16..239), 4 bytes a pair.
void MAD_rowtoyuy2(const uint32_t* pairs, uint8_t* destination, int32_t count);

// The pixel (0xAARRGGBB at 32 bits, else the 16-bit pixel with the
// rounded value low and the truncated high) of 7-bit y, cb, cr through the
// tables of MAD_yuvtables, for tests.
uint32_t MAD_pixel(int y, int cb, int cr);
// Largest red, green and blue table index any 7-bit sample triple reaches
// with the screen (overlay == 0) or overlay tables of rounded values.
void MAD_tablereach(int overlay, int reach[3]);
