// The closing screen of every later front-end run: its layout for 600
// frames, then the program ends.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC05(ScreenState* screen, int message, uint32_t parameter);
// Frames the screen stays before it quits.
constexpr uint32_t SC05_FRAMES = 600;
uint32_t SC05_frameCount();
