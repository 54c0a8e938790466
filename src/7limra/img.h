// Full-screen 32-bit pictures: packing them onto the 3D driver's 16-bit
// back buffer (plain, four-at-a-time, dithered or faded), grabbing the
// back buffer, and copying and alpha-blending 32-bit shapes into them.
//
//     IMG_initblit(0, 1);           // once, after the driver is up
//     Image32 pic = IMG_create(640, 480);
//     IMG_blend(pic, logo, 100, 40, 0);
//     IMG_showfullscreen(pic);
#pragma once
#include <cstdint>

#include "cmn/shape.h"

// A depth-32 window; pixels are 0xAARRGGBB words.
using Image32 = WIND*;

// The fade record the front end animates and the blits read (255: no
// fade).  'screen' darkens the full-screen show; 'blend' (the object level)
// scales the fading and tinted blends.  The other words belong to the
// front end's fade loops.
struct IMGFADE {
    uint32_t mode = 0;          // bit 0 initialised, bit 1 a fade-out ran (the next fade-in runs)
    uint32_t count = 0;         // one more at each fade-out and fade-in
    uint32_t kind = 0;          // 0 none, 1 the whole screen, 2 the objects
    uint32_t word = 0;
    uint32_t rate = 0;          // 16.16
    uint8_t screen = 255;
    uint8_t blend = 255;
    uint32_t screenstep = 0;
    uint32_t objectstep = 0;
};
extern IMGFADE IMG_fade;

// Entry [a][c] = (a * c) >> 8.
extern uint8_t IMG_multable[256][256];

// (source, destination, width, height, source stride, destination stride)
using IMGCONVERTER = void (*)(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height, int32_t srcstride,
                               int32_t dststride);

enum { IMG_PLAIN = 1, IMG_MMX = 2, IMG_DITHER = 3 };

// 1 ready; 0 the lock failed or the back buffer is not 5-6-5 or 5-5-5.
int IMG_initblit(int usemmx, int dither);
// The converter IMG_initblit chose (IMG_PLAIN, ...; 0 before it ran).
int IMG_converterkind();
// Green bits of the chosen format (6 or 5; 0 before IMG_initblit).
int IMG_greenbits();

Image32 IMG_create(int32_t width, int32_t height);
void IMG_free(Image32 image);

int IMG_showfullscreen(Image32 image);
void IMG_convertrect(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height, int32_t srcstride,
                     int32_t dststride);
int IMG_grabscreen(WIND* image);
int IMG_copyscreen(Image32 image, const SHAPEHDR* shape, int32_t x, int32_t y);

// mirror: 2 left-right, 4 top-bottom, 6 both; anything else none.
int IMG_blend(Image32 image, const SHAPEHDR* shape, int32_t x, int32_t y, int mirror);
int IMG_blendscaled(Image32 image, const SHAPEHDR* shape, int32_t x, int32_t y, int32_t w, int32_t h, int mirror);
int IMG_blendfade(Image32 image, const SHAPEHDR* shape, int32_t x, int32_t y, int mirror, int opacity);
int IMG_blendscaledfade(Image32 image, const SHAPEHDR* shape, int32_t x, int32_t y, int32_t w, int32_t h,
                        int mirror, int opacity);
int IMG_blendtinted(Image32 image, const SHAPEHDR* shape, int32_t x, int32_t y, int mirror, int red, int green,
                    int blue);

// A part of a picture: columns x0..x1-1, rows y0..y1-1.
struct IMGBOX {
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// The smallest box holding every pixel of a 32-bit picture that is not
// clear; 0 (and an empty box) when there is none.
int IMG_inkbox(const SHAPEHDR* shape, IMGBOX* box);

// One picture of a tinted run: where its top left lands and its ink box.
struct IMGGLYPH {
    const SHAPEHDR* shape;
    int32_t x, y;
    IMGBOX ink;
};
// The pictures of a run each IMG_blendtinted unmirrored in turn, with the
// same pixels as a result, drawn a row at a time over the whole run (a
// line of text is one call, not one a glyph).
int IMG_blendtintedrun(Image32 image, const IMGGLYPH* run, int count, int red, int green, int blue);

// 16-bit pixel to 0xFF RR GG BB for a green field of 'greenbits' bits.
uint32_t IMG_widen16(uint32_t pixel, int greenbits);
