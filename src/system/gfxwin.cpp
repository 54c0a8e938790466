/*
 * Passes window creation and removal straight through, adding no state or checks.
 */
#include "system/gfxwin.h"

#include "cmn/createw.h"

WIND* GFX_CreateWindow(int32_t width, int32_t height, int32_t bpp, uint32_t flags)
{
    return createwindow(width, height, bpp, flags);
}

void GFX_RemoveWindow(WIND* w)
{
    removewindow(w);
}
