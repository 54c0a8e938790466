// Page flipping and the movie frame presenter.
#include "win/pageflip.h"

#include "win/abort.h"
#include "win/ddlock.h"
#include "win/dispwind.h"
#include "win/initgrf.h"

#include <atomic>

using namespace plat;

namespace {

// Where and how large the movie picture is, as last given to initvideooverlay; drawvideooverlay
// hands these values to the converter with every frame.
struct Overlay {
    int x, y, width, height, doublesize;
    int mode;
};
Overlay g_overlay = {0, 0, 0, 0, 0, OVERLAY_SOFT};
// Null until setvideoconverter is called; atomic, so it can be set while another thread draws.
std::atomic<VIDEOCONVERT> g_convert{nullptr};

} // namespace

void pageflip()
{
    ddrawunsetwindow();
    // A hook takes the place of the whole flip: neither the lock nor the surfaces below are
    // touched.
    if (auto hook = grfpagefliphook.load()) {
        hook();
        return;
    }
    WINDISPLAY* rec = &windisplay;
    LOCK sl = initthreads();
    enterlock(sl);
    Display* d = rec->ddraw;
    // Nothing is shown while the primary surface is lost, or when there is neither a back surface
    // nor a second page to show.
    if (d && rec->primary && !d->islost(rec->primary) && (rec->back || rec->page2)) {
        if (rec->flippages > 1) {
            flipsurfaces(rec, 1);
        } else if (rec->back) {
            // The primary surface covers the picture: no client offset.
            d->blit(rec->primary, 0, 0, rec->back, 0, 0, rec->width, rec->height);
            d->present();
        } else {
            if (rec->modexactive) {
                ABORTPOS();
                fatalabort("pageflip - SHOULD NEVER GET HERE WITH MODEX.\n");
            }
            // With neither flipping nor a back surface, the hook draws page 2 into the locked page
            // 1. The window is let go before the present, as in drawvideooverlay.
            if (windhooks.drawpage2 && locksurface(rec, rec->primary, rec->page1)) {
                windhooks.drawpage2(rec->page2);
                ddrawunsetwindow();
                d->present();
            }
        }
    }
    leavelock(sl);
}

void setvideoconverter(VIDEOCONVERT fn) { g_convert = fn; }

void initvideooverlay(int x, int y, int width, int height, int doublesize, int forcesoftware)
{
    freevideooverlay();
    // The mode starts as software and no path below changes it, so getvideooverlaymode returns 2.
    g_overlay = {x, y, width, height, doublesize, OVERLAY_SOFT};
    if (forcesoftware || !windisplay.ddraw)
        return;
    // YUY2 surfaces are not offered by the platform display: even where its
    // caps report them, frames take the software way.
    DisplayCaps c = windisplay.ddraw->caps();
    (void)c;
}

void drawvideooverlay(const uint8_t* frame)
{
    WINDISPLAY* rec = &windisplay;
    if (!rec->primary || !frame)
        return;
    if (!locksurface(rec, rec->primary, rec->page1))
        return;
    if (auto conv = g_convert.load()) {
        SurfaceInfo si;
        // The converter needs the pitch and depth of the surface itself; lockptr is read only
        // after locksurface has succeeded.
        rec->ddraw->info(rec->primary, si);
        conv(frame, static_cast<uint8_t*>(rec->lockptr), si.pitch, si.bitcount, si.depth, g_overlay.x, g_overlay.y,
             g_overlay.width, g_overlay.height, g_overlay.doublesize);
    }
    ddrawunsetwindow();
    rec->ddraw->present();   // drawn straight on the screen
}

void freevideooverlay() {}

int getvideooverlaymode() { return g_overlay.mode; }
