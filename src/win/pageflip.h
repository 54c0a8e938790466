// Showing the drawn page, and the movie frame presenter.
#pragma once
#include <cstdint>

void pageflip();

// Movie frames: 0 YUY2 surface blitted, 1 YUY2 overlay, 2 software conversion.
enum { OVERLAY_BLIT = 0, OVERLAY_HW = 1, OVERLAY_SOFT = 2 };
void initvideooverlay(int x, int y, int width, int height, int doublesize, int forcesoftware);
// frame: packed YUY2 pixel pairs, width / 2 pairs of 4 bytes a row.
void drawvideooverlay(const uint8_t* frame);
void freevideooverlay();
int getvideooverlaymode();

// The software conversion draws a frame into the locked page 1 memory;
// installed by the movie decoder.
using VIDEOCONVERT = void (*)(const uint8_t* frame, uint8_t* bits, int pitch, int bitcount, int depth, int x,
                              int y, int width, int height, int doublesize);
void setvideoconverter(VIDEOCONVERT fn);
