// The display layer: modes, mode switches, the primary surface and pages.
#include "win/ddraw.h"

#include "cmn/memstd.h"
#include "win/abort.h"
#include "win/ddlock.h"
#include "win/dispwind.h"
#include "win/initgrf.h"
#include "win/startup.h"

#include <mutex>
#include <string>

using namespace plat;

// Opens the platform display for a WINDISPLAY record, lists its modes, switches the screen or
// window to one of them and builds the primary surface with its pages. The usual order is
// createddraw, initddrawmodes, setdisplaymode, then configwindisplay, since each step reads what
// the earlier ones left in the record: the display pointer, the mode list, the size and depth.
// disposewindisplay undoes this. A null record stands for windisplay. Failure shows in the return
// value, and in some calls also as a text in grfoutcome.
WINDISPLAY windisplay = {};
std::atomic<const char*> grfoutcome{nullptr};
int ddrawloglevel = 0;
WINDHOOKS windhooks = {};

namespace {

std::mutex g_devicelock;
// Owns the display. Records and callers hold plain pointers to it, so it must outlive their use of
// them.
std::unique_ptr<Display> g_device;
// Raised when createddraw fills an empty record and by each accepted adoptddraw call, a null one
// included. A release does not lower it.
std::atomic<uint32_t> g_ddrawcount{0};
// Taken from the display last created or adopted, and copied into each mode entry as it is filled.
std::atomic<uint32_t> g_capword{0};
std::atomic<uint32_t> g_depthbits{0};

// Keeps the pointer and not the text, so pass string literals or other text that stays alive.
void fail(const char* text) { grfoutcome = text; }

// An unlisted depth gives 0 and adds nothing to the mask. Depths 8, 16 and 32 together give 1 + 4
// + 16 = 21.
uint32_t depthbit(int depth)
{
    switch (depth) {
    case 8: return 1;
    case 15: return 2;
    case 16: return 4;
    case 24: return 8;
    case 32: return 16;
    default: return 0;
    }
}

uint32_t capwordof(const DisplayCaps& c)
{
    uint32_t w = 0;
    if (c.bankswitched)
        w |= DDCAP_BANKSWITCHED;
    if (c.hwflip)
        w |= DDCAP_FLIP;
    if (c.blt)
        w |= DDCAP_BLT;
    if (c.bltfill)
        w |= DDCAP_BLTFILL;
    if (c.bltstretch)
        w |= DDCAP_BLTSTRETCH;
    if (c.srckey)
        w |= DDCAP_SRCKEY;
    if (c.sysmemblt)
        w |= DDCAP_SYSMEMBLT;
    return w;
}

// Enumerates the modes: counts them without a list, fills up to the
// counted number with one.  Returns the number counted or filled.
int enummodes(WINDISPLAY* rec, bool fill)
{
    std::vector<DisplayMode> modes = rec->ddraw->modes();
    int n = 0;
    if (!fill)
        g_depthbits = 0;   // a new count: only this display's depths
    for (const DisplayMode& m : modes) {
        g_depthbits |= depthbit(m.depth);
        if (!fill) {
            ++n;
            continue;
        }
        // The display is asked for its modes anew on the filling pass and may name more than were
        // counted, so the room is checked before each write.
        if (n >= rec->modecount) {
            logprintf(&ddrawloglevel, 0,
                      "[DDRAW] DirectDraw lied too badly about the number of modes, must abort search.\n");
            break;
        }
        DISPLAYMODEENTRY& e = rec->modelist[n++];
        e = {(uint32_t)m.width, (uint32_t)m.height, (uint32_t)m.refresh, g_capword.load(), 1,
             (uint8_t)m.bitcount, (uint8_t)m.depth};
        logprintf(&ddrawloglevel, 1, "[DDRAW] %c %4dx%4dx%2d(%2d) [%4d] %1d pg %c%c 4cc=%08x\n", ' ', m.width,
                  m.height, m.bitcount, m.depth, 0, 1, 'N', (e.flags & DDCAP_FLIP) ? 'F' : 'D', 0);
    }
    return n;
}

int depthofsurface(Surface* s)
{
    SurfaceInfo si;
    return displaydevice()->info(s, si) ? si.depth : 0;
}

} // namespace

// Opened on first use under the mutex, so two threads asking at once get the same display. The
// caller must not delete it.
Display* displaydevice()
{
    std::lock_guard<std::mutex> l(g_devicelock);
    if (!g_device)
        g_device = display_open();
    return g_device.get();
}

// Destroys the display held before, so records that still point to it must be disposed of first.
void setdisplaydevice(std::unique_ptr<Display> d)
{
    std::lock_guard<std::mutex> l(g_devicelock);
    g_device = std::move(d);
}

uint32_t getddrawcount() { return g_ddrawcount.load(); }
uint32_t ddrawcapword() { return g_capword.load(); }
uint32_t ddrawdepthbits() { return g_depthbits.load(); }

// Only attaches the shared display and reads its capabilities; modes and surfaces come with later
// calls. A record that already has a display returns 1 at once and is not counted again.
int createddraw(WINDISPLAY* rec)
{
    if (!rec)
        rec = &windisplay;
    initthreads();
    threadsurfacelocked = ddrawsurfacelocked;   // no thread starts while a surface is locked
    if (rec->ddraw)
        return 1;
    logprintf(&ddrawloglevel, 1, "[DDRAW] create %s\n", (displayflags & DISPLAY_EMULATION) ? "HEL" : "default HAL");
    rec->ddraw = displaydevice();
    uint32_t n = ++g_ddrawcount;
    logprintf(&ddrawloglevel, 1, "[DDRAW] DirectDrawCreate(%x) = 0x%08x, count = %d, err = %d\n", 0, 0, n, 0);
    g_capword = capwordof(rec->ddraw->caps());
    grfoutcome = nullptr;
    return 1;
}

// Accepts just the object that displaydevice returns, because the pointer is cast to Display
// without any other check of its type.
intptr_t adoptddraw(WINDISPLAY* rec, void* object)
{
    if (!rec)
        rec = &windisplay;
    if (object && object != displaydevice())
        return (intptr_t)DDERR_NOINTERFACE;   // never used as a display it is not
    if (object) {
        rec->ddraw = static_cast<Display*>(object);
        g_capword = capwordof(rec->ddraw->caps());
    } else {
        disposewindisplay(rec);
    }
    uint32_t n = ++g_ddrawcount;
    logprintf(&ddrawloglevel, 1, "[DDRAW] driver's DirectDraw object %s, count = %d\n", object ? "adopted" : "released",
              n);
    return 0;
}

// Builds the mode list in two passes, one to count and one to fill. It may be called again: the
// old list is freed before the new one is reserved.
int initddrawmodes(WINDISPLAY* rec)
{
    if (!rec)
        rec = &windisplay;
    if (!rec->ddraw) {
        fail("DIRECTDRAW IS NOT INITIALIZED");
        return 0;
    }
    // The display must already be attached to the record's main window, so the window has to be
    // created before this call.
    if (!rec->mainwnd.load() || rec->ddraw->window() != rec->mainwnd.load()) {
        fail("GDI WINDOW DOES NOT EXIST.");
        return 0;
    }
    int counted = enummodes(rec, false);
    if (rec->modelist) {
        purgememadr(rec->modelist);
        rec->modelist = nullptr;
    }
    // At least 16 entries are reserved, which leaves room if the second pass finds a few more.
    // With 12 modes counted, 16 * 20 = 320 bytes are reserved and modecount ends as 12.
    rec->modecount = counted < 16 ? 16 : counted;
    ABORTPOS();
    rec->modelist = static_cast<DISPLAYMODEENTRY*>(
        reservememadr("DDRAWMODES", rec->modecount * (int32_t)sizeof(DISPLAYMODEENTRY), rec->memclass));
    if (!rec->modelist) {
        rec->modecount = 0;
        fail("FAILED TO ALLOCATE MEMORY FOR MODE LIST");
        return 0;
    }
    // During the fill modecount is the capacity; from here on it is the number of valid entries.
    rec->modecount = enummodes(rec, true);
    rec->palversion = 0x300;
    rec->palcount = 256;
    rec->clipper = rec->fullscreen ? 0 : 1;
    grfoutcome = nullptr;
    return 1;
}

// Returns 1 when the mode is set, 0 on failure and -1 when the display refuses exclusive use.
// Windowed, the desktop's bit count is kept and index is only noted; full screen, index picks from
// the mode list and a negative one means 640 x 480 x 16.
int setdisplaymode(WINDISPLAY* rec, int index)
{
    if (!rec)
        rec = &windisplay;
    logprintf(&ddrawloglevel, 1, "[DDRAW] set display mode (%d)\n", index);
    Display* d = rec->ddraw ? rec->ddraw : displaydevice();
    if (!rec->fullscreen) {
        DisplayMode desk = d->desktop();
        // A position below -5000 means not placed yet, and the window is centred: 640 wide on a
        // 1024 wide desktop gives clientx (1024 - 640) / 2 = 192.
        if (rec->clientx < -5000)
            rec->clientx = ((int)desk.width - (int)rec->width) / 2;
        if (rec->clienty < -5000)
            rec->clienty = ((int)desk.height - (int)rec->height) / 2;
        if (d->setmode(rec->width, rec->height, desk.bitcount, false) != DISP_OK)
            return 0;
        rec->bitcount = desk.bitcount;
        rec->depth = (uint8_t)desk.depth;
        rec->modeindex = index;
        return 1;
    }
    if (!rec->modelist) {
        logprintf(&ddrawloglevel, 0, "[DDRAW] ddraw modes not initialized\n");
        return 0;
    }
    int w = 640, h = 480, bits = 16;
    DISPLAYMODEENTRY* entry = nullptr;
    if (index < 0) {
        logprintf(&ddrawloglevel, 1, "[DDRAW] trying for default display mode\n");
    } else {
        if (index >= rec->modecount)
            index = 0;
        entry = &rec->modelist[index];
        w = entry->width, h = entry->height, bits = entry->bitcount;
    }
    // The palette goes black, and the dirty range 0 to 255 marks all of it as still to be sent.
    if (rec->palette) {
        for (auto& p : rec->palentries)
            p = {0, 0, 0, 0};
        rec->dirtyfirst = 0;
        rec->dirtylast = 255;
    }
    int r = d->setmode(w, h, bits, true);
    DisplayMode got = d->currentmode();
    int result;
    // Success also needs the display to report the requested bit count. The screen may be larger
    // than the picture, which is then centred: 640 on an 800 wide screen gives clientx 80.
    if (r == DISP_OK && got.bitcount == bits) {
        result = 1;
        rec->width = w, rec->height = h;
        rec->clientx = got.width > w ? (got.width - w) / 2 : 0;
        rec->clienty = got.height > h ? (got.height - h) / 2 : 0;
        rec->depth = (uint8_t)got.depth;
    } else if (r == DISP_ERR_NOEXCLUSIVE) {
        result = -1;
    } else {
        result = 0;
        // Marks the entry as failed. Lost exclusive use does not come here, as it says nothing
        // about the mode itself.
        if (entry)
            entry->flags |= DDMODE_FAILED;
    }
    // Done on failure too, so the record follows what the display really runs at. A reported 0
    // keeps the old value.
    rec->bitcount = got.bitcount ? got.bitcount : rec->bitcount;
    rec->modeindex = index;
    logprintf(&ddrawloglevel, 1, "[DDRAW] setdisplaymode requested %dx%dx%d, and got %dx%dx%d\n", w, h, bits,
              got.width, got.height, got.bitcount);
    return result;
}

// Returns a surface that has passed a trial lock, or null. The caller owns it and gives it back
// through releasesurface. Of caps only the primary bit is used here, to choose between the two
// create calls; a primary surface takes its back buffers with it and ignores width and height.
plat::Surface* makesurface(WINDISPLAY* rec, int width, int height, int bitcount, int backbuffers,
                           int texformat, uint32_t caps, int palette)
{
    if (!rec)
        rec = &windisplay;
    Display* d = rec->ddraw;
    if (!d)
        return nullptr;
    bool primary = (caps & DDSCAPS_PRIMARYSURFACE) != 0;
    if (!primary && texformat > 0) {
        ABORTPOS();
        fatalabort("makesurface - ALTERNATIVE TEXTURE FORMATS NOT YET SUPPORTED.\n");
        return nullptr;
    }
    logprintf(&ddrawloglevel, 1, "[DDRAW] CreateSurface(%dx%dx%d %d pages)\n", width, height, bitcount,
              backbuffers + 1);
    int err = 0;
    Surface* s = primary ? d->createprimary(backbuffers, &err)
                         : d->createoffscreen(width, height, 0, &err);
    if (!s) {
        logprintf(&ddrawloglevel, 0, "[DDRAW] CreateSurface err=%x\n", err);
        return nullptr;
    }
    // A surface that cannot be locked is no use to the library.
    LOCK sl = initthreads();
    // The display lock is held across the trial, so no other holder of it can come between lock
    // and unlock. The null record means a lost surface is not restored.
    enterlock(sl);
    int lerr = locksurfacerestore(nullptr, s);
    if (lerr == 0)
        d->unlock(s);
    leavelock(sl);
    if (lerr != 0) {
        logprintf(&ddrawloglevel, 0, "[DDRAW] CreateSurface LOCK failure (%x)\n", lerr);
        d->release(s);
        return nullptr;
    }
    // The transparent colour is index 255 for palette surfaces and 0 for deeper ones.
    d->setcolourkey(s, bitcount <= 8 ? 0xFF : 0);
    (void)palette;
    return s;
}

// Windows go before the surfaces they lie over, and the back surface before the primary. The
// pointers are cleared, so a repeated call finds nothing to free.
int removewinsurfaces(WINDISPLAY* rec)
{
    if (!rec)
        rec = &windisplay;
    logprintf(&ddrawloglevel, 1, "[DDRAW] removing previous surfaces & windows\n");
    if (windhooks.freevideowindow) {
        if (rec->page2)
            windhooks.freevideowindow(rec->page2);
        if (rec->page1)
            windhooks.freevideowindow(rec->page1);
    }
    rec->page1 = rec->page2 = nullptr;
    if (rec->back)
        releasesurface(rec, rec->back);
    if (rec->primary)
        releasesurface(rec, rec->primary);
    rec->back = rec->primary = nullptr;
    logprintf(&ddrawloglevel, 1, "[DDRAW] old video system destroyed\n");
    return 1;
}

// The primary surface by the fallback order of caps.
static Surface* makeprimarysurface(WINDISPLAY* rec, uint32_t caps)
{
    const uint32_t mem = DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY;
    const uint32_t other = (caps & DDSCAPS_VIDEOMEMORY) ? DDSCAPS_SYSTEMMEMORY : DDSCAPS_VIDEOMEMORY;
    // For primary plus video memory (0x4200) the tries are 0x4200, 0x200 without a memory kind,
    // and 0xA00 with system memory.
    const uint32_t tries[3] = {caps, caps & ~mem, (caps & ~mem) | other};
    static const char* logs[3] = {"[DDRAW] trying for requested backsurface\n", "[DDRAW] trying for any backsurface\n",
                                  "[DDRAW] trying for other kind of backsurface\n"};
    for (int i = 0; i < 3; ++i) {
        logprintf(&ddrawloglevel, 1, "%s", logs[i]);
        if (Surface* s = makesurface(rec, rec->width, rec->height, rec->bitcount, rec->flippages - 1, 0, tries[i],
                                     rec->palette))
            return s;
    }
    if (rec->flippages < 2)
        return nullptr;
    logprintf(&ddrawloglevel, 1, "[DDRAW] trying for nonflipping surface\n");
    // configwindisplay reads flippages afterwards, so lowering it here makes it look for a
    // separate back page instead of a flipping one.
    rec->flippages = 1;
    return makesurface(rec, rec->width, rec->height, rec->bitcount, 0, 0, caps & ~mem, rec->palette);
}

static WIND* makepage(WINDISPLAY* rec, int page, Surface* s)
{
    if (!s || !windhooks.makevideowindow)
        return nullptr;
    SurfaceInfo si;
    rec->ddraw->info(s, si);
    return windhooks.makevideowindow(page, s, rec->width, rec->height, si.pitch, rec->depth);
}

// Needs a display in the record and the size from setdisplaymode. The old pages and surfaces are
// removed first, so after a failure the record has none.
int configwindisplay(WINDISPLAY* rec)
{
    if (!rec)
        rec = &windisplay;
    // Rebuilding would release the surface that someone is still writing to.
    if (rec->locked) {
        ABORTPOS();
        fatalabort("initgraphics - CONFIG DISPLAY WHILE SURFACE LOCKED, PLEASE REPORT.\n");
        return 0;
    }
    LOCK sl = initthreads();
    enterlock(sl);
    removewinsurfaces(rec);
    DisplayCaps caps = rec->ddraw->caps();
    if (rec->reqpages == 0)
        rec->reqpages = 1;
    if (rec->reqpages > 2) {
        fail("ONLY 1 OR 2 VIDEO PAGES SUPPORTED.");
        leavelock(sl);
        return 0;
    }
    rec->hwflip = caps.hwflip ? 1 : 0;
    rec->bankswitched = caps.bankswitched ? 1 : 0;
    // This request overrides the page settings: two pages, no flipping, and the back page in
    // system memory.
    if (rec->modexreq) {
        rec->libback = 0;
        rec->sysmemD = 1;
        rec->reqpages = 2;
        rec->flippages = 1;
    } else if (rec->libback) {
        rec->sysmemB = rec->sysmemD = 1;
    }
    uint32_t sc = DDSCAPS_PRIMARYSURFACE;
    // A memory kind is asked for only when flipping. Without it the first two tries in
    // makeprimarysurface are the same.
    if (rec->flippages > 1) {
        if (!rec->hwflip && rec->bankswitched)
            sc |= DDSCAPS_SYSTEMMEMORY;
        else if (rec->modexreq || (!rec->sysmemB && !rec->sysmemD))
            sc |= DDSCAPS_VIDEOMEMORY;
        else
            sc |= DDSCAPS_SYSTEMMEMORY;
    }
    // The palette goes to the display whole.
    rec->palette = 1;
    rec->ddraw->setpalette(0, 256, rec->palentries);
    // The whole palette has just been sent, so the range is set to its clean state, 256 and -1.
    rec->dirtyfirst = 256;
    rec->dirtylast = -1;
    rec->modexactive = 0;
    logprintf(&ddrawloglevel, 1, "[DDRAW] Requested config: %s, %s\n",
              rec->flippages > 1 && !(sc & DDSCAPS_SYSTEMMEMORY) ? "pageflip" : "doublebuffer",
              rec->libback ? "LIBMEM" : (sc & DDSCAPS_VIDEOMEMORY) ? "VRAM" : "DRAM");
    rec->primary = makeprimarysurface(rec, sc);
    if (!rec->primary) {
        fail("FAILED TO CREATE PRIMARY SURFACE");
        leavelock(sl);
        return 0;
    }
    if (rec->flippages >= 2) {
        // A flipping primary brings its own back buffer, so none is created here.
        rec->back = rec->ddraw->backbuffer(rec->primary);
    } else if (!rec->libback && rec->reqpages == 2) {
        if (!rec->sysmemB && !rec->sysmemD) {
            logprintf(&ddrawloglevel, 1, "[DDRAW] make backbuffer VRAM surface\n");
            rec->back = makesurface(rec, rec->width, rec->height, rec->bitcount, 0, 0,
                                    DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY, 0);
        }
        // Reached directly when system memory was asked for, and as the fallback when video memory
        // gave no surface.
        if (!rec->back) {
            logprintf(&ddrawloglevel, 1, "[DDRAW] make backbuffer DRAM surface\n");
            rec->back = makesurface(rec, rec->width, rec->height, rec->bitcount, 0, 0,
                                    DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY, 0);
        }
    }
    // A default mode has index -1 and no entry to correct.
    if (rec->modeindex >= 0 && rec->modeindex < rec->modecount && rec->modelist) {
        uint32_t& f = rec->modelist[rec->modeindex].flags;
        f = rec->hwflip ? (f | DDCAP_FLIP) : (f & ~DDCAP_FLIP);
    }
    // Must come before the pages are made, since they take their depth from the record. A 16 bit
    // mode can turn out to be depth 15 here.
    rec->depth = (uint8_t)depthofsurface(rec->primary);
    rec->page1 = makepage(rec, 1, rec->primary);
    rec->page2 = makepage(rec, 2, rec->back);
    // Serves the library back page, and also the case where both kinds of back surface failed.
    if (!rec->back && rec->reqpages == 2 && windhooks.createpagewindow) {
        logprintf(&ddrawloglevel, 1, "[DDRAW] attempting to use library window\n");
        rec->page2 = windhooks.createpagewindow(rec->width, rec->height, rec->depth, rec->memclass);
    }
    logprintf(&ddrawloglevel, 1, "[DDRAW] New video mode: %3dx%3dx%2d(%2d) %1dpg %c%c%c%c%c\n", rec->width,
              rec->height, rec->bitcount, rec->depth, rec->reqpages, rec->modexactive ? 'X' : ' ',
              rec->libback ? 'L' : ' ', rec->sysmemD ? 'D' : 'V', rec->sysmemB ? 'B' : ' ',
              rec->flippages > 1 ? 'F' : ' ');
    leavelock(sl);
    // Called after the display lock is left, so the callback does not run under it.
    callwindowchange();
    grfoutcome = nullptr;
    return 1;
}

// Safe to repeat, as a record without a display returns at once. Only the record's pointer is
// dropped; the display itself stays open in g_device for the next createddraw.
void disposewindisplay(WINDISPLAY* rec)
{
    if (!rec)
        rec = &windisplay;
    if (!rec->ddraw)
        return;
    logprintf(&ddrawloglevel, 1, "[DDRAW] disposewindisplay\n");
    LOCK sl = initthreads();
    enterlock(sl);
    removewinsurfaces(rec);
    logprintf(&ddrawloglevel, 1, "[DDRAW] direct draw object released!\n");
    if (rec->modelist)
        purgememadr(rec->modelist);
    rec->modelist = nullptr;
    rec->modecount = 0;
    rec->clipper = 0;
    rec->palette = 0;
    rec->ddraw = nullptr;
    leavelock(sl);
}

// Each output may be null. Returns 0 without a display, or when it has no modes; in the latter
// case the outputs are still written.
int getddrawcaps(WINDISPLAY* rec, uint32_t* total, uint32_t* freemem, int* bankswitched, uint32_t* depths)
{
    if (!rec)
        rec = &windisplay;
    if (!rec->ddraw)
        return 0;
    DisplayCaps c = rec->ddraw->caps();
    if (total)
        *total = c.vidmem_total;
    if (freemem)
        *freemem = c.vidmem_free;
    if (bankswitched)
        *bankswitched = c.bankswitched;
    // Counting leaves the mode list alone but rebuilds the depth bits, so it must come before they
    // are read.
    int n = enummodes(rec, false);
    logprintf(&ddrawloglevel, 1, "[DDRAW] got %d modes\n", n);
    if (depths)
        *depths = g_depthbits.load();
    return n > 0 ? 1 : 0;
}
