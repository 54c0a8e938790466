// The presentation and audio options: two camera choices, four
// presentation switches and the music, effects and commentary volumes,
// each volume step heard at once.
#pragma once
#include <cstdint>

struct ScreenState;

int FESC33(ScreenState* screen, int message, uint32_t parameter);
