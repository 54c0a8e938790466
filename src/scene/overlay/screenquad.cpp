// Screen quads.
#include "scene/overlay/screenquad.h"

#include "7limra/inithal.h"
#include "scene/overlay/gamefont.h"
#include "scene/textures/dtexture.h"

namespace {
constexpr float TEXTSCALE = 0.95f;
}

// The corners run clockwise from the top left. init(8, 8, 120, 20) gives (8, 8), (128, 8), (128,
// 28) and (8, 28). z and w are 1, so these are plain screen positions without perspective.
void ScreenQuad::init(int32_t qx, int32_t qy, int32_t w, int32_t h, uint32_t colour)
{
    x = qx;
    y = qy;
    width = w;
    height = h;
    const float at[4][2] = {{(float)qx, (float)qy},
                            {(float)(qx + w), (float)qy},
                            {(float)(qx + w), (float)(qy + h)},
                            {(float)qx, (float)(qy + h)}};
    for (int i = 0; i < 4; ++i)
        corners[i] = R3DVertex{at[i][0], at[i][1], 1.0f, 1.0f, colour, 0, 0.0f, 0.0f};
}

void ScreenQuad::drawWithText(const char* text, GameFont* font, int32_t align, float scaleX)
{
    // Deselects the texture first, so the box shows its flat colour.
    DTEX_select(nullptr);
    GLIMRA_TABLE.drawquad(&corners[0], &corners[1], &corners[2], &corners[3]);
    if (!font)
        return;
    // Plain text ignores width and height; boxed text uses them, with the box raised one pixel.
    if (align == -1)
        font->drawText(x, y, text, scaleX, TEXTSCALE);
    else
        font->drawTextInBox(x, y - 1, width, height, text, align, 0xFFFFFFFFu, scaleX, TEXTSCALE);
}
