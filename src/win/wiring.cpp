/*
 * Small adapters let the display layer and the window module call into each other, gathered in two
 * constant tables. The w_ functions reorder arguments and keep pagewindows in step with the back
 * pages made and freed; the d_ functions cast plain pointers to surfaces and, where needed, add
 * the one windisplay. Neither table is in use until wiredisplay has installed it.
 */
#include "win/wiring.h"

#include <cstring>

#include "cmn/createw.h"
#include "cmn/row.h"
#include "win/ddlock.h"
#include "win/dispwind.h"
#include "win/initgrf.h"
#include "win/palette.h"
#include "win/vidwin.h"
#include "win/window.h"

using plat::Surface;

namespace {

// ---- What the display layer gets of the window module ----

void w_unsetwindow() { unsetwindow(); }

WIND* w_makevideowindow(int page, Surface* s, int width, int height, int pitch, int depth)
{
    // Page 1 goes in as -1, every other page number as -2.
    return makevideowindow(width, height, pitch, depth, page == 1 ? -1 : -2, nullptr, s);
}

void w_updatevideowindow(WIND* w, void* bits, int pitch) { updatevideowindow(w, pitch, bits); }

// A library back page is an ordinary window; a video page descriptor is
// one of the two page windows.
void w_freepage(WIND* w)
{
    if (w && w->kind == WIND_MEMORY && w != &pagewindows[0] && w != &pagewindows[1]) {
        // pagewindows[1] may be the copy made by w_createpagewindow, with the same base. It is
        // cleared before removewindow, while w->base can still be compared, so that the copy keeps
        // no pointers into the removed window.
        if (pagewindows[1].base == w->base)
            memset(&pagewindows[1], 0, sizeof(WIND));
        removewindow(w);
        return;
    }
    freevideowindow(w);
}

WIND* w_createpagewindow(int width, int height, int depth, int memclass)
{
    WIND* w = createwindow(width, height, depth, (uint32_t)memclass);
    // A plain struct copy that shares w's pixels; the equal base is how w_freepage finds it again.
    // When no window could be made, the old descriptor stays.
    if (w)
        pagewindows[1] = *w;   // displaywindow2 draws into it
    return w;
}

// Without a fallback window nothing stays selected over the lost memory.
void w_setfallbackwindow() { setwindow(existingfallbackwindow()); }

// The only save slot: a second w_savewindow before the restore overwrites the first.
WIND g_saved;

WIND* w_savewindow()
{
    g_saved = CURWIND;
    unsetwindow();
    return &g_saved;
}

void w_restorewindow(WIND* w)
{
    // A descriptor without WIND_ID is not selected; the current selection then stays as it is.
    if (w && w->id == WIND_ID)
        setwindow(w);
}

// Copies page 2's pixels row by row into page 1, which the caller locked.
void w_drawpage2(WIND* page2)
{
    const WIND& d = pagewindows[0];
    if (!page2 || !page2->base || !d.base || !page2->rowtable || !d.rowtable || !page2->coltable || !d.coltable || page2->bpp != d.bpp)
        return;
    int32_t w = page2->width < d.width ? page2->width : d.width;
    int32_t h = page2->height < d.height ? page2->height : d.height;
    if (w <= 0 || h <= 0)
        return;
    // The bpp is equal on both sides here, so raw bytes can be copied: 640 pixels at 16 storage
    // bits are 1280 bytes a row.
    size_t bytes = (size_t)w * (size_t)storagebits(d.bpp) / 8;
    for (int32_t y = 0; y < h; ++y)
        memcpy(d.base + d.rowtable[y] + d.coltable[0], page2->base + page2->rowtable[y] + page2->coltable[0], bytes);
}

void w_freerowspace()
{
    removefallbackwindow();
    freerowspace();
}

int w_driverlocked() { return halwindowlocked.load(); }

// Filled by position, so the order must follow the members of WINDHOOKS.
const WINDHOOKS windowside = {w_unsetwindow, w_makevideowindow, w_updatevideowindow, w_freepage,
                              w_createpagewindow, w_setfallbackwindow, w_savewindow, w_restorewindow,
                              w_drawpage2, initrow, w_freerowspace, w_driverlocked};

// ---- What the window module gets of the display layer ----

int d_locksurface(void* s, WIND* w) { return locksurface(&windisplay, static_cast<Surface*>(s), w); }
void d_unlocksurface() { unlocksurface(&windisplay); }
int d_relocksurface() { return relocksurface(&windisplay); }
void d_releasesurface(void* s) { releasesurface(&windisplay, static_cast<Surface*>(s)); }
uint32_t d_displaydepth() { return displaydepth.load(); }
const uint32_t* d_librarypalette() { return librarypalette; }

void* d_makesurface(int width, int height, int bitcount, int backbuffers, int texformat, uint32_t caps,
                    void* palette)
{
    // Only whether a palette was given goes on, not the pointer itself.
    return makesurface(&windisplay, width, height, bitcount, backbuffers, texformat, caps, palette ? 1 : 0);
}

void d_getsurfaceinfo(void* s, int* width, int* height, int* depth, int* pitch, void** memory)
{
    getsurfaceinfo(static_cast<Surface*>(s), width, height, depth, pitch, memory);
}

void d_pagelock(void* s) { pagelocksurface(static_cast<Surface*>(s)); }
void d_pageunlock(void* s) { pageunlocksurface(static_cast<Surface*>(s)); }

const WINDISPLAYHOOKS displayside = {d_locksurface, d_unlocksurface, d_relocksurface, d_releasesurface,
                                     ddrawsurfacelocked, isdisplaymodex, d_displaydepth, d_librarypalette,
                                     d_makesurface, d_getsurfaceinfo, d_pagelock, d_pageunlock};

} // namespace

void wiredisplay()
{
    // The first table is copied by value, the second handed over by address, which stays valid
    // because displayside is static.
    windhooks = windowside;
    setwindisplayhooks(&displayside);
}
