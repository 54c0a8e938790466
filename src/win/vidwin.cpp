/*
 * Wraps display surface memory in WIND descriptors, each with a row table built from the pitch and
 * a column table built from the depth. videowindowdefadr gets a surface through the display hooks
 * and passes the sizes it reports to makevideowindow, which picks a page descriptor or reserves a
 * new block and has initvideowindow fill it. After a lock, updatevideowindow brings the base
 * address and row table in line with the surface. freevideowindow gives back the tables and a
 * reserved block, but does not release the surface.
 */
#include "win/vidwin.h"

#include "cmn/memstd.h"
#include "cmn/row.h"
#include "win/abort.h"
#include "win/window.h"

int initvideowindow(WIND* w, int32_t width, int32_t height, int32_t pitch, int32_t depth, void* memory,
                    void* surface, uint8_t kind)
{
    if (depth == 0)
        depth = (int32_t)windowdepth();
    setwinddesc(w, width, height, depth, kind, static_cast<uint8_t*>(memory));
    w->rowbytes = (uint32_t)pitch;
    w->surface = surface;
    w->rowtable = allocrowrun(0, (uint32_t)pitch, 0, height);
    // The rounding turns depth 15 into 16 and leaves even depths alone, so 15-bit columns are
    // spaced like 16-bit ones.
    w->coltable = allocrowrun(0, (uint32_t)((depth + 1) & ~1), 3, width);
    if (w->rowtable && w->coltable)
        return 1;
    // One table may have been made although the other failed; both are given up and the pointers
    // cleared, so a failed descriptor holds no row space.
    freerows(w->rowtable);
    freerows(w->coltable);
    w->rowtable = w->coltable = nullptr;
    return 0;
}

WIND* makevideowindow(int32_t width, int32_t height, int32_t pitch, int32_t depth, int32_t where, void* memory,
                      void* surface)
{
    if (width < 0 || width > VIDWIN_MAXWIDTH || height < 0 || height > VIDWIN_MAXHEIGHT) {
        ABORTPOS();
        fatalabort("makevideowindow - INVALID WINDOW DIMENSIONS\nrequested: %dx%d maximum: %dx%d\n", width, height,
                   VIDWIN_MAXWIDTH, VIDWIN_MAXHEIGHT);
        return nullptr;
    }
    WIND* w;
    if (where == -1 || where == -2) {
        // -1 - where turns -1 into index 0 and -2 into index 1.
        w = &pagewindows[-1 - where];
    } else {
        // The abort flag is 0 only for the reservation, so that a null result is reported below
        // with the window's size.
        int keep = abortonerror.exchange(0);
        ABORTPOS();
        w = static_cast<WIND*>(reservememadr("VIDWIND", sizeof(WIND), (uint32_t)where));
        abortonerror = keep;
        if (!w) {
            ABORTPOS();
            fatalabort("makevideowindow - OUT OF MEMORY\nrequested: %dx%d available: %d\n", width, height,
                       (int)largestfreememclass((uint32_t)where));
            return nullptr;
        }
    }
    if (!initvideowindow(w, width, height, pitch, depth, memory, surface, WIND_VIDEO)) {
        // Page descriptors are static storage; only a block reserved above may be purged.
        if (where != -1 && where != -2)
            purgememadr(w);
        ABORTPOS();
        fatalabort("makevideowindow - OUT OF ROW SPACE\nrequested: %dx%d\n", width, height);
        return nullptr;
    }
    return w;
}

void updatevideowindow(WIND* w, int32_t pitch, void* memory)
{
    if (!w)
        w = &CURWIND;
    w->base = static_cast<uint8_t*>(memory);
    // Row offsets depend on the pitch, so the table is rebuilt only when that changes; the column
    // table depends on depth and width and stays.
    if ((uint32_t)pitch != w->rowbytes) {
        freerows(w->rowtable);
        w->rowbytes = (uint32_t)pitch;
        w->rowtable = allocrowrun(0, (uint32_t)pitch, 0, w->height);
        if (!w->rowtable) {
            ABORTPOS();
            fatalabort("updatevideowindow - OUT OF ROW SPACE\nrequested: %dx%d\n", w->width, w->height);
        }
    }
    // The minimum is cut first and the maximum then kept at or above it: with width 640, limits
    // 700 to 800 become 640 to 640, an empty range.
    if (w->minx > w->width) w->minx = w->width;
    if (w->miny > w->height) w->miny = w->height;
    if (w->maxx > w->width) w->maxx = w->width;
    if (w->maxx < w->minx) w->maxx = w->minx;
    if (w->maxy > w->height) w->maxy = w->height;
    if (w->maxy < w->miny) w->maxy = w->miny;
}

void freevideowindow(WIND* w)
{
    if (!w)
        return;
    freerows(w->rowtable);
    freerows(w->coltable);
    w->rowtable = w->coltable = nullptr;
    if (w != &pagewindows[0] && w != &pagewindows[1])
        purgememadr(w);
}

WIND* videowindowdefadr(int32_t width, int32_t height, int32_t depth, int32_t where, uint32_t caps)
{
    const WINDISPLAYHOOKS* h = getwindisplayhooks();
    uint32_t display = h && h->displaydepth ? h->displaydepth() : 0;
    if (depth != 0 && (uint32_t)depth != display) {
        ABORTPOS();
        fatalabort("videowindowdefadr - DEPTHS DIFFERENT THAN THAT OF THE DISPLAY NOT YET SUPPORTED.\n");
        return nullptr;
    }
    if (!h || !h->makesurface || !h->getsurfaceinfo)
        return nullptr;
    void* surface = h->makesurface(width, height, (int)display, 0, 0, caps, nullptr);
    if (!surface)
        return nullptr;
    int sw = 0, sh = 0, sd = 0, pitch = 0;
    void* memory = nullptr;
    h->getsurfaceinfo(surface, &sw, &sh, &sd, &pitch, &memory);
    WIND* w = makevideowindow(sw, sh, pitch, sd, where, memory, surface);
    // The surface belongs to this function until a window holds it, so a failed window gives it
    // back here.
    if (!w && h->releasesurface)
        h->releasesurface(surface);
    return w;
}

void pagelockvideowindow(WIND* w)
{
    const WINDISPLAYHOOKS* h = getwindisplayhooks();
    if (w && w->surface && h && h->pagelocksurface)
        h->pagelocksurface(w->surface);
}

void pageunlockvideowindow(WIND* w)
{
    const WINDISPLAYHOOKS* h = getwindisplayhooks();
    if (w && w->surface && h && h->pageunlocksurface)
        h->pageunlocksurface(w->surface);
}
