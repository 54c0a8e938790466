// Screen quads: a flat-coloured screen rectangle with a line of the game
// font on it (the boxes of the clock and score display).
//
//     ScreenQuad q;
//     q.init(8, 8, 120, 20, 0xC0000040);
//     q.drawWithText("HOME", font, GFONT_CENTRE);   // -1: plain text at the corner
//
// Game thread only.
#pragma once
#include <cstdint>

#include "7limra/glimradrv.h"   // R3DVertex

struct GameFont;

struct ScreenQuad {
    int32_t x = 0, y = 0, width = 0, height = 0;
    R3DVertex corners[4] = {};   // (x, y), (x + width, y), (x + width, y + height), (x, y + height)

    void init(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
    // The rectangle without texture, then the text at 0.95 scale (across
    // at 'scaleX'): at its top-left corner for align -1, else boxed with
    // that alignment.
    void drawWithText(const char* text, GameFont* font, int32_t align, float scaleX = 0.95f);
};
