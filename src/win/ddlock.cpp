// Surface locks, lost-surface recovery, palette sending and services.
#include "win/ddlock.h"

#include "win/abort.h"
#include "win/dispwind.h"
#include "win/initgrf.h"
#include "win/startup.h"

using namespace plat;

namespace {

// Set by the first failed lock and cleared by the next successful one, so a run of failures is
// logged once and its end is logged too.
std::atomic<int> g_lockfaillogged{0};

void logd(const char* fmt, int v = 0) { logprintf(&ddrawloglevel, 1, fmt, v); }

// Sends the record's palette entries to the display.
void sendpalette(WINDISPLAY* rec, int first, int count)
{
    rec->ddraw->setpalette(first, count, rec->palentries + first);
}

} // namespace

// An installed hook replaces the unlock rather than adding to it.
void ddrawunsetwindow()
{
    if (windhooks.unsetwindow)
        windhooks.unsetwindow();
    else
        unlocksurface(&windisplay);
}

int ddrawsurfacelocked()
{
    if (windisplay.locked)
        return 1;
    return windhooks.driverlocked && windhooks.driverlocked() ? 1 : 0;
}

// Locks s and, if it was lost, tries to bring it back: first by restoring the surfaces, then by
// reinitialising graphics. Returns 0 on success. bits and pitch may be null and are written on
// success alone. A null rec gets a plain lock without recovery.
int locksurfacerestore(WINDISPLAY* rec, Surface* s, void** bits, int* pitch)
{
    Display* d = rec && rec->ddraw ? rec->ddraw : displaydevice();
    void* b = nullptr;
    int p = 0;
    int r = d->lock(s, &b, &p);
    if (r == DISP_ERR_LOST && rec) {
        logd("[DDRAW] SURFACE LOST, RESTORING\n");
        d->restore(s);
        if (s != rec->primary && rec->primary && d->islost(rec->primary))
            d->restore(rec->primary);
        if (rec->back && rec->back != s && d->islost(rec->back))
            d->restore(rec->back);
        // A surface still lost after restoring ends the attempt here; graphics are reinitialised
        // just when it came back but cannot be locked.
        if (d->islost(s))
            return DDERR_SURFACELOST_LOW;
        r = d->lock(s, &b, &p);
        logd("[DDRAW] relock = %x\n", r);
        if (r != DISP_OK) {
            logd("[DDRAW] restore failed, reiniting\n");
            LOCK sl = initthreads();
            // The thread lock is let go while graphics are reinitialised, then taken again before
            // the surface is locked.
            leavelock(sl);
            reinitgraphics();
            enterlock(sl);
            r = d->lock(s, &b, &p);
            logd("[DDRAW] reinit lock = %x\n", r);
            if (r != DISP_OK)
                return r == DISP_ERR_LOST ? DDERR_SURFACELOST_LOW : r;
        }
        if (rec->fullscreen && !isappactive())
            foregroundmainwindow();
        if (rec->palette) {
            // Marks the changed range as empty, because all 256 entries are sent right below and
            // setwinpalette need not repeat them.
            rec->dirtyfirst = 256;
            rec->dirtylast = -1;
            logd("[DDRAW] reset palette entries (%d)\n", 0);
            sendpalette(rec, 0, 256);
        }
        logd("[DDRAW] restore done\n");
        callwindowchange();
    }
    if (r == DISP_OK) {
        if (bits)
            *bits = b;
        if (pitch)
            *pitch = p;
        return 0;
    }
    return r == DISP_ERR_LOST ? DDERR_SURFACELOST_LOW : r;
}

// Success with a surface leaves the thread lock held until unlocksurface. Locks are not counted:
// asking again for the locked surface returns 1 at once, and one unlock ends it. A null s just
// unlocks whatever is held and returns 1.
int locksurface(WINDISPLAY* rec, Surface* s, WIND* w)
{
    if (!rec)
        rec = &windisplay;
    if (s && rec->locked == s)
        return 1;
    // A record holds one locked surface at a time, so the old one and its hold on the thread lock
    // go first.
    if (rec->locked)
        unlocksurface(rec);
    if (!s)
        return 1;
    LOCK sl = initthreads();
    enterlock(sl);
    void* bits = nullptr;
    int pitch = 0;
    int r;
    if (rec->fullscreen && !isappactive())
        r = DISP_ERR_NOEXCLUSIVE;   // refused without touching the surface
    else
        r = locksurfacerestore(rec, s, &bits, &pitch);
    if (r != 0) {
        if (!g_lockfaillogged.exchange(1))
            logprintf(&ddrawloglevel, 0, "[DDRAW] locksurface - FAILED TO LOCK SURFACE (%08x)\n", r);
        rec->locked = nullptr;
        rec->lockptr = nullptr;
        // A failed lock must give the thread lock back, since unlocksurface does nothing while
        // rec->locked is null.
        leavelock(sl);
        return 0;
    }
    if (g_lockfaillogged.exchange(0))
        logprintf(&ddrawloglevel, 0, "[DDRAW] locksurface - RESTORED\n");
    rec->locked = s;
    rec->lockptr = bits;
    if (w && windhooks.updatevideowindow) {
        uint8_t* p = static_cast<uint8_t*>(bits);
        if (s == rec->primary && !rec->fullscreen) {
            SurfaceInfo si;
            rec->ddraw->info(s, si);
            // In a window the video code gets the start of the client area: at client position
            // (10, 2) with 32 bits and a pitch of 2560 the offset is 40 + 5120 = 5160 bytes.
            // lockptr still points at the start of the surface.
            p += rec->clientx * (si.bitcount / 8) + rec->clienty * pitch;
        }
        windhooks.updatevideowindow(w, p, pitch);
    }
    return 1;
}

void unlocksurface(WINDISPLAY* rec)
{
    if (!rec)
        rec = &windisplay;
    if (!rec->locked)
        return;
    Display* d = rec->ddraw ? rec->ddraw : displaydevice();
    d->unlock(rec->locked);
    rec->locked = nullptr;
    rec->lockptr = nullptr;
    // Left last, so a thread waiting for the lock finds the record already cleared.
    leavelock(initthreads());
}

// Gives waiting threads a turn in the middle of a long lock. It succeeds just when the surface
// comes back at the same address, as the caller still works with the old pointer. On failure the
// thread lock has been released and the record cleared, so the caller must stop drawing.
int relocksurface(WINDISPLAY* rec)
{
    if (!rec)
        rec = &windisplay;
    Surface* s = rec->locked;
    if (!s)
        return 1;
    void* old = rec->lockptr;
    Display* d = rec->ddraw;
    d->unlock(s);
    LOCK sl = initthreads();
    leavelock(sl);   // waiting threads get their turn
    enterlock(sl);
    void* bits = nullptr;
    if (locksurfacerestore(rec, s, &bits) == 0 && bits == old)
        return 1;
    // The lock succeeded but the memory moved, so it is undone; after a failed lock bits is null
    // and there is nothing to undo.
    if (bits && bits != old)
        d->unlock(s);
    rec->locked = nullptr;
    rec->lockptr = nullptr;
    leavelock(sl);
    if (windhooks.setfallbackwindow)
        windhooks.setfallbackwindow();
    logprintf(&ddrawloglevel, 0, "relocksurface failed\n");
    return 0;
}

// Sends the changed entries to a display of 8 bits or fewer. The range includes both ends, so 10
// to 12 sends 3 entries, and 256 with -1 stands for an empty range.
void setwinpalette(WINDISPLAY* rec)
{
    if (!rec)
        rec = &windisplay;
    if (rec->locked) {
        ABORTPOS();
        fatalabort("setwinpalette - SURFACE MAY NOT BE LOCKED DURING SETPALETTE.\n");
        return;
    }
    if (!rec->palette || rec->bitcount >= 9 || !rec->ddraw)
        return;
    logd("[DDRAW] setwinpalette\n");
    if (rec->dirtyfirst < 256 && rec->dirtylast >= rec->dirtyfirst) {
        sendpalette(rec, rec->dirtyfirst, rec->dirtylast - rec->dirtyfirst + 1);
        logprintf(&ddrawloglevel, 1, "[DDRAW] set entries (%d, %d); err=%d\n", rec->dirtyfirst, rec->dirtylast, 0);
    }
    // Reading all entries back keeps the record in step with what the display really holds.
    if (!rec->fullscreen)
        rec->ddraw->getpalette(0, 256, rec->palentries);   // the desktop palette is shared
    rec->dirtyfirst = 256;
    rec->dirtylast = -1;
}

int countbits(uint32_t v) { return __builtin_popcount(v); }

void getclientsize(int* w, int* h)
{
    if (w)
        *w = (int)windisplay.width;
    if (h)
        *h = (int)windisplay.height;
}

WINDISPLAY* getwindisplay() { return &windisplay; }
int isdisplaymodex() { return windisplay.modexactive; }
int canvramflip() { return windisplay.hwflip && !windisplay.sysmemB && !windisplay.sysmemD ? 1 : 0; }
int isbankswitched() { return windisplay.bankswitched; }

// Unlocks first and does not lock again, so pointers from an earlier locksurface are no longer
// valid after the flip.
int flipsurfaces(WINDISPLAY* rec, int)
{
    if (!rec)
        rec = &windisplay;
    unlocksurface(rec);
    return rec->ddraw && rec->ddraw->flip() == DISP_OK ? 1 : 0;
}

// Fills out with opaque colours, or with zeros when the display has no palette.
void getwinpalette(uint32_t out[256])
{
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = windisplay.palentries[i];
        out[i] = windisplay.palette ? 0xFF000000u | (e.r << 16) | (e.g << 8) | e.b : 0;
    }
}

// Tries a lock and undoes it at once, leaving rec->locked as it was. A lost surface goes through
// the full recovery on the way.
int testlocksurface(WINDISPLAY* rec, Surface* s)
{
    if (!rec)
        rec = &windisplay;
    if (locksurfacerestore(rec, s) != 0)
        return 0;
    rec->ddraw->unlock(s);
    return 1;
}

void releasesurface(WINDISPLAY* rec, Surface* s)
{
    if (!rec)
        rec = &windisplay;
    if (!s)
        return;
    // Without this the record would keep pointing at a released surface and the thread lock would
    // stay held.
    if (rec->locked == s)
        unlocksurface(rec);
    Display* d = rec->ddraw ? rec->ddraw : displaydevice();
    d->release(s);
}

int issurfacelost(Surface* s) { return displaydevice()->islost(s) ? 1 : 0; }

int fillsurfacerect(Surface* s, int x, int y, int w, int h, uint32_t colour)
{
    return displaydevice()->fill(s, x, y, w, h, colour) == DISP_OK ? 1 : 0;
}

// Of the options just the bit worth 16 is used; it turns on the source colour key.
int blitsurface(WINDISPLAY* rec, Surface* dst, int dx, int dy, Surface* src, int sx, int sy, int w, int h,
                unsigned options)
{
    if (!rec)
        rec = &windisplay;
    // The primary surface covers the picture only: no client offset here.
    unsigned flags = (options & 16) ? (unsigned)BLIT_SRCKEY : 0u;
    return displaydevice()->blit(dst, dx, dy, src, sx, sy, w, h, flags) == DISP_OK ? 1 : 0;
}

void primarypoint(Surface* s, int* x, int* y)
{
    // The platform's primary surface covers the picture only: the client
    // position is already its origin, so nothing moves.
    (void)s, (void)x, (void)y;
}

void primaryrect(Surface* s, int* x0, int* y0, int* x1, int* y1)
{
    primarypoint(s, x0, y0);
    primarypoint(s, x1, y1);
}

void getscreensize(int32_t out[3])
{
    DisplayMode m = displaydevice()->currentmode();
    // A width of 0 means that no display mode is set, so the desktop size is reported instead.
    if (m.width == 0)
        m = displaydevice()->desktop();
    out[0] = m.width;
    out[1] = m.height;
    out[2] = 0;
}

// Calls fn once, with 16 zero bytes as the identifier.
void enumddrawdrivers(void (*fn)(const uint8_t*, const char*, const char*))
{
    static const uint8_t zero[16] = {};
    fn(zero, displaydevice()->name(), "display");
}

int getscanline() { return 0; }
int isflipdone() { return 1; }   // flips complete at once here
int isinvblank() { return 1; }
void waitvblank(int) {}

Surface* getbackbuffer(Surface* primary) { return displaydevice()->backbuffer(primary); }

void waitblitdone(Surface*) {}   // blits complete at once here

void getsurfaceinfo(Surface* s, int* width, int* height, int* depth, int* pitch, void** bits)
{
    SurfaceInfo si;
    bool ok = displaydevice()->info(s, si);
    if (width)
        *width = ok ? si.width : 0;
    if (height)
        *height = ok ? si.height : 0;
    if (depth)
        *depth = ok ? si.depth : 0;
    if (pitch)
        *pitch = ok ? si.pitch : 0;
    // The pixel pointer is known just for the surface locked in the main record; for others, and
    // when info fails, bits is set to null.
    if (bits)
        *bits = ok && s == windisplay.locked ? windisplay.lockptr : nullptr;
}

int pagelocksurface(Surface* s) { return s ? 1 : 0; }   // main memory never pages out here
int pageunlocksurface(Surface* s) { return s ? 1 : 0; }
