// Shared set-up of the front end's fuzz targets: memory, the row space and
// the game arena, a front-end image of the given size (small, to keep the
// blends short), the rasteriser's table, and every stop cancelled so the
// paths behind each report run too.
#pragma once
#include "Frontend/fegfx.h"
#include "Frontend/ferast.h"
#include "Frontend/feshape.h"
#include "fuzzwindows.h"
#include "system/arena.h"

inline void fuzzfront(int32_t width, int32_t height)
{
    static WIND* spare[1];
    static const int depths[1] = {32};
    fuzzwindows(spare, depths);
    if (FE_graphics.image)
        return;
    FE_banghook = [](const char*) { return 0; };
    ARENA_reserve(ARENA_SIZE);
    FE_graphics.image = IMG_create(width, height);
    FERAST_open();
}
