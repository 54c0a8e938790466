// The library palette (256 colours 0xAARRGGBB) and its sending to an
// 8-bit display.
#pragma once
#include <cstdint>

#include "win/ddraw.h"

extern uint32_t librarypalette[256];

void setpalette(int first, int count, const uint8_t* rgb);
void setpalette32(int first, int count, const uint32_t* argb);
void vgapalette(int first, int count, const uint8_t* vga);
void getpalette(int first, int count, uint8_t* rgb);
void getpalette32(int first, int count, uint32_t* argb);
[[noreturn]] void getvgapalette();
void applypalette(WINDISPLAY* rec, int first, int count);
