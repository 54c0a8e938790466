// Windows over display surface memory (and the 3D driver's pages).
#pragma once
#include <cstdint>

#include "cmn/createw.h"

constexpr int32_t VIDWIN_MAXWIDTH = 2400;
constexpr int32_t VIDWIN_MAXHEIGHT = 1600;

// where: -1 page 1, -2 page 2, else a memory class for a new "VIDWIND".
WIND* makevideowindow(int32_t width, int32_t height, int32_t pitch, int32_t depth, int32_t where, void* memory,
                      void* surface);
// Fills a descriptor over memory (kind 255, or a 3D driver window number);
// 0 when the row space is exhausted (nothing allocated then).
int initvideowindow(WIND* w, int32_t width, int32_t height, int32_t pitch, int32_t depth, void* memory,
                    void* surface, uint8_t kind);
// After every lock: the memory, and the row table when the pitch changed.
void updatevideowindow(WIND* w, int32_t pitch, void* memory);
void freevideowindow(WIND* w);
WIND* videowindowdefadr(int32_t width, int32_t height, int32_t depth, int32_t where, uint32_t caps);
void pagelockvideowindow(WIND* w);
void pageunlockvideowindow(WIND* w);
