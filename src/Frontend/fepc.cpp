// The front end's graphics and its whole-frame drawing.
#include "Frontend/fepc.h"

#include <cstring>

#include "Frontend/feobj.h"
#include "Frontend/festate.h"
#include "win/cpu.h"
#include "win/window.h"

FeGraphics fegraphics;

namespace {

constexpr uint64_t SLOWMACHINE = 200000000;   // Hz

} // namespace

void FE_openGraphics()
{
    if (fegraphics.flags)
        return;
    fegraphics = FeGraphics{};
    fegraphics.flags = 3;
    fegraphics.width = 640;
    fegraphics.height = 480;
    fegraphics.image = IMG_create(fegraphics.width, fegraphics.height);
    const uint64_t speed = cpuspeed.load();
    if (speed && speed < SLOWMACHINE)
        fegraphics.fadesOff = fegraphics.reducedEffects = 1;
    if (FE_inMatchFlags & FE_INMATCH_OPEN)
        fegraphics.reducedEffects = 1;
}

void FE_closeGraphics()
{
    // No drawing may go on into the image once it is gone.
    if (fegraphics.image)
        unsetwindow();
    IMG_free(fegraphics.image);
    fegraphics = FeGraphics{};
}

void FEPC_open()
{
}

void FEPC_close()
{
}

int FEPC_drawFrame(int* showwhole)
{
    if (showwhole)
        *showwhole = 0;
    // A fade loop draws its own frames.
    if (IMG_fade.screen >= 1 && IMG_fade.screen <= 254)
        return 0;
    if (IMG_fade.blend == 254)
        IMG_fade.blend = 255;
    // Each frame from black: what the layout draws first (its backdrop)
    // covers it.
    if (Image32 im = fegraphics.image)
        for (int32_t y = 0; y < im->height; y++)
            memset(im->base + im->rowtable[y], 0, (size_t)im->width * 4);
    int drawn = 0;
    for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o)) {
        FEOBJ_draw(o);
        drawn++;
    }
    if (showwhole)
        *showwhole = 1;
    return drawn;
}

void FEPC_resetSnapshots()
{
}

void FEPC_hideSparkles()
{
}

void FEPC_slotShown(int)
{
}

void FEPC_slotHidden(int)
{
}
