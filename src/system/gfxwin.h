// The game's window calls, forwarded to the library's window descriptors.
#pragma once
#include <cstdint>

struct WIND;

WIND* GFX_CreateWindow(int32_t width, int32_t height, int32_t bpp, uint32_t flags);
void GFX_RemoveWindow(WIND* w);
