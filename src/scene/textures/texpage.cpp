// The pixel work on a bank's drawn pages: halving, classifying, darkening.
#include "scene/textures/texpage.h"

#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"

// Each channel the mean of the 2 x 2 block, rounded down.
Page TEXPAGE_halve(const Page& src, int32_t size)
{
    int32_t half = size / 2;
    Page out((size_t)half * half);
    for (int32_t y = 0; y < half; ++y)
        for (int32_t x = 0; x < half; ++x) {
            const uint32_t* p = &src[(size_t)(2 * y) * size + 2 * x];
            const uint32_t a = p[0], b = p[1], c = p[size], d = p[size + 1];
            // Two channels a sum, each in 16 bits (four bytes add to 1020
            // at most): no loop a channel in the page's inner loop.
            const uint32_t even = (a & 0x00FF00FF) + (b & 0x00FF00FF) + (c & 0x00FF00FF) + (d & 0x00FF00FF);
            const uint32_t odd = (a >> 8 & 0x00FF00FF) + (b >> 8 & 0x00FF00FF) + (c >> 8 & 0x00FF00FF) +
                                 (d >> 8 & 0x00FF00FF);
            out[(size_t)y * half + x] = (even >> 2 & 0x00FF00FF) | (odd >> 2 & 0x00FF00FF) << 8;
        }
    return out;
}

// Every pixel other than the background counts: graded alpha anywhere
// gives 8-8-8-8, else near-transparent pixels give 1-5-5-5, else 5-6-5.
int32_t TEXPAGE_alphaClass(const Page& page)
{
    bool clear = false;
    for (uint32_t p : page) {
        if (p == TEXBANK_BACKGROUND)
            continue;
        uint32_t a = p >> 24;
        if (a >= 6 && a <= 249)
            return TEXTURE_ARGB_8888;
        clear = clear || a <= 5;
    }
    return clear ? TEXTURE_ARGB_1555 : TEXTURE_RGB_565;
}

void TEXPAGE_darken(Page& page)
{
    for (uint32_t& p : page)
        p = (p & 0xFF000000u) | ((p >> 1) & 0x7F7F7F);
}
