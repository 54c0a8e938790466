// The front end's fades.
#include "Frontend/fefade.h"

#include "7limra/img.h"
#include "Frontend/femain.h"
#include "Frontend/fetrace.h"

namespace {

enum : uint32_t { INITIALISED = 1u << 0, FADEDOUT = 1u << 1 };

// One fade frame through the renderer's whole path.
void fadeframe()
{
    FE_render();
    FE_frameEnd();
}

// Lowers a level by its step to 0, a frame each; then one more frame at
// level 1.
void lower(uint8_t& level, uint32_t step)
{
    while (level > 0) {
        level = (int)level - (int)step <= 0 ? 0 : (uint8_t)(level - step);
        fadeframe();
    }
    level = 1;
    fadeframe();
}

// Raises a level by its step to 255, a frame each, from 15 when it was 0;
// then one more frame.
void raise(uint8_t& level, uint32_t step)
{
    fadeframe();
    if (level == 0)
        level = 15;
    while (level <= 254) {
        level = level + step >= 255 ? 255 : (uint8_t)(level + step);
        fadeframe();
    }
    fadeframe();
}

} // namespace

void FE_initFade()
{
    IMG_fade = IMGFADE{};
    IMG_fade.mode = INITIALISED;
    IMG_fade.screen = IMG_fade.blend = 255;
    IMG_fade.screenstep = IMG_fade.objectstep = FE_FADESTEP;
    IMG_fade.kind = 1;
}

void FE_clearFade()
{
    IMG_fade = IMGFADE{};
    IMG_fade.screen = IMG_fade.blend = 0;
}

void FE_setFadeKind(int kind)
{
    IMG_fade.kind = (uint32_t)kind;
}

int FE_fadeOut()
{
    if (IMG_fade.kind == 0)
        return 0;
    FE_traceFadeOut();
    IMG_fade.mode |= FADEDOUT;
    IMG_fade.word = 0;
    IMG_fade.rate = FE_FADERATE;
    IMG_fade.count++;
    if (IMG_fade.kind == 1) {
        lower(IMG_fade.screen, IMG_fade.screenstep);
        IMG_fade.screen = 0;
    } else if (IMG_fade.kind == 2) {
        // The objects stay at level 1 for the next screen's fade-in.
        lower(IMG_fade.blend, IMG_fade.objectstep);
    }
    return 1;
}

void FE_fadeIn()
{
    if (IMG_fade.mode & FADEDOUT) {
        if (IMG_fade.kind == 1) {
            raise(IMG_fade.screen, IMG_fade.screenstep);
            // The last frames at full level were drawn as changes only, over
            // an image presented at the last level below it: the renderer's
            // next frame presents the whole image (254 as below).
            IMG_fade.blend = 254;
        } else if (IMG_fade.kind == 2) {
            raise(IMG_fade.blend, IMG_fade.objectstep);
            // The renderer's next frame turns 254 into 255 and draws the
            // whole image once.
            IMG_fade.blend = 254;
        }
    }
    IMG_fade.count++;
}

void FE_dialogFadeIn()
{
    if (IMG_fade.screen != 0)
        return;
    const uint32_t kind = IMG_fade.kind;
    IMG_fade.kind = 1;
    IMG_fade.mode |= FADEDOUT;
    FE_fadeIn();
    IMG_fade.kind = kind;
}

void FE_setFullFade(int level)
{
    IMG_fade.screen = IMG_fade.blend = (uint8_t)level;
}
