// Screenshots: the current window's clip rectangle as a Targa file.
#pragma once
#include <cstdint>

// The file size for the current window.
uint32_t tgasize();
// Header, palette (8 bits) and pixels of the current window into buffer,
// which holds tgasize() bytes.
void tgafill(uint8_t* buffer);
// The save's result; 0 when no memory was available.
int writetga(const char* name);
// The screenshot key: the first video page to "snap.tga", and a message.
void snapshot();
