/*
 * Keeps a copy of the selected window in CURWIND and draws fills and converts colours by that
 * copy's fields. setwindow checks a window, has it locked by the 3D driver's hook or else by the
 * display layer's, and only then copies it; selecting null unlocks and leaves a mostly empty
 * CURWIND. The page descriptors, the hook pointers and the fill pattern are shared state, so the
 * hooks must be installed before display windows are selected, and a window selected before fills.
 * Without a display layer, locking counts as done and the palette is zero.
 */
#include "win/window.h"

#include <cstring>

#include "cmn/memcopy.h"
#include "cmn/validwin.h"
#include "win/abort.h"
#include "win/drawshp.h"
#include "win/threads.h"

WIND CURWIND;
WIND pagewindows[2];
std::atomic<int (*)(WIND* w)> setwindowhook{nullptr};
std::atomic<int> halwindowlocked{0};

namespace {

// Only the pointer is kept, so the installed table must outlive its use here.
std::atomic<const WINDISPLAYHOOKS*> displayhooks{nullptr};
const uint32_t zeropalette[256] = {};

int locksurfaceof(WIND* w)
{
    const WINDISPLAYHOOKS* h = displayhooks.load();
    if (h && h->locksurface)
        return h->locksurface(w->surface, w);
    return 1;
}

void unlocksurfaces()
{
    const WINDISPLAYHOOKS* h = displayhooks.load();
    if (h && h->unlocksurface)
        h->unlocksurface();
}

int surfacelockedrecord()
{
    const WINDISPLAYHOOKS* h = displayhooks.load();
    return h && h->surfacelocked ? h->surfacelocked() : 0;
}

// The fill of fillrect, replicated to 32 bits by the window's depth.
uint32_t fillpattern;

// Each fill routine gets a count of pixels and turns it into bytes for its depth; two 4-bit pixels
// share a byte, hence n / 2. The source pointer is ignored.
void fill4(const void*, void* d, int32_t n) { fillmem32(d, n / 2, fillpattern); }
void fill8(const void*, void* d, int32_t n) { fillmem32(d, n, fillpattern); }
void fill16(const void*, void* d, int32_t n) { fillmem32(d, n * 2, fillpattern); }
// Three bytes do not divide a 32-bit pattern evenly, so each pixel is stored on its own from the
// low 24 bits.
void fill24(const void*, void* d, int32_t n)
{
    uint8_t* p = static_cast<uint8_t*>(d);
    for (int32_t i = 0; i < n; ++i, p += 3)
        putle(p, fillpattern, 3);
}
void fill32(const void*, void* d, int32_t n) { fillmem32(d, n * 4, fillpattern); }

const BLITTABLE filltable = {{fill4, fill8, fill16, fill16, fill24, fill32}, nullptr, 2, 0, 0};

// No thread may start while a surface is locked.
[[maybe_unused]] const bool threadcheck = [] {
    // Runs during static initialisation, which is why a constant with no other use is set from a
    // lambda.
    threadsurfacelocked = issurfacelocked;
    return true;
}();

} // namespace

void setwindisplayhooks(const WINDISPLAYHOOKS* hooks)
{
    displayhooks = hooks;
}

const WINDISPLAYHOOKS* getwindisplayhooks()
{
    return displayhooks.load();
}

const uint32_t* winlibrarypalette()
{
    const WINDISPLAYHOOKS* h = displayhooks.load();
    const uint32_t* p = h && h->librarypalette ? h->librarypalette() : nullptr;
    return p ? p : zeropalette;
}

int setwindow(WIND* w)
{
    if (w && !checkwindow(w))
        return 0;
    // The hook is loaded once, so the test and the call see the same pointer even if it is
    // replaced meanwhile.
    int (*hook)(WIND*) = setwindowhook.load();
    int ok = 1;
    if (hook)
        ok = hook(w);
    else if (w)
        ok = locksurfaceof(w);
    else
        unlocksurfaces();
    if (w) {
        if (ok) {
            // The copy must follow the lock, because locking may give the descriptor a new base
            // address and row table.
            CURWIND = *w;
            return 1;
        }
        // The lock failed: the fallback window is copied in without a lock of its own, and the
        // caller still gets 0.
        WIND* f = getfallbackwindow();
        if (f)
            CURWIND = *f;
        return 0;
    }
    memset(&CURWIND, 0, sizeof CURWIND);
    CURWIND.bpp = pagewindows[0].bpp;
    CURWIND.type = pagewindows[0].type;
    CURWIND.kind = pagewindows[0].kind;
    CURWIND.coltable = pagewindows[0].coltable;
    return hook ? ok : 1;
}

int unsetwindow()
{
    return setwindow(nullptr);
}

int displaywindow()
{
    const WINDISPLAYHOOKS* h = displayhooks.load();
    int modex = h && h->isdisplaymodex ? h->isdisplaymodex() : 0;
    if (modex == 1) {
        ABORTPOS();
        fatalabort("displaywindow - DOES NOT WORK IN THIS DISPLAY MODE (isdisplaymodex()=%d)\n", modex);
    }
    return setwindow(&pagewindows[0]);
}

int displaywindow2()
{
    return setwindow(&pagewindows[1]);
}

WIND* getpage1window()
{
    return &pagewindows[0];
}

WIND* getpage2window()
{
    return &pagewindows[1];
}

void savewindow(WINDSAVE* save)
{
    save->current = CURWIND;
    save->page1 = pagewindows[0];
}

int restorewindow(const WINDSAVE* save)
{
    // setwindow may change the descriptor it locks, so it works on a local copy and the saved one
    // stays as it was.
    WIND current = save->current;
    int keep = abortonerror.exchange(0);
    int r = setwindow(&current);
    abortonerror = keep;
    pagewindows[0] = save->page1;
    return r;
}

int issurfacelocked()
{
    return surfacelockedrecord() || halwindowlocked.load() ? 1 : 0;
}

int surfacebreather()
{
    if (!CURWIND.surface)
        return 1;
    if (!setwindowhook.load()) {
        const WINDISPLAYHOOKS* h = displayhooks.load();
        return h && h->relocksurface ? h->relocksurface() : 1;
    }
    WINDSAVE save;
    savewindow(&save);
    // With a driver hook installed, selecting nothing unlocks through the hook and restoring the
    // saved window locks again.
    unsetwindow();
    restorewindow(&save);
    return 1;
}

void fillwindow(uint32_t colour)
{
    fillrect(CURWIND.minx, CURWIND.miny, CURWIND.maxx - CURWIND.minx, CURWIND.maxy - CURWIND.miny, colour);
}

void fillrect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour)
{
    // The cases fall through, doubling the pattern each time: 4-bit colour 5 becomes 0x55, then
    // 0x5555, then 0x55555555. Depths 24 and 32 use the colour as given.
    switch (CURWIND.bpp) {
    case 4: colour &= 15; colour |= colour << 4; [[fallthrough]];
    case 8: colour &= 0xFF; colour |= colour << 8; [[fallthrough]];
    case 15:
    case 16: colour &= 0xFFFF; colour |= colour << 16; break;
    default: break;
    }
    // The fill routines take no colour argument, so the pattern must be set before movdfl and stay
    // unchanged until it returns.
    fillpattern = colour;
    // Cut to the window first: the pseudo-shape's sizes are 16-bit.
    int64_t x0 = x, y0 = y, x1 = (int64_t)x + width, y1 = (int64_t)y + height;
    // The edges are 64-bit, so x + width cannot overflow before the cut.
    if (x0 < CURWIND.minx) x0 = CURWIND.minx;
    if (y0 < CURWIND.miny) y0 = CURWIND.miny;
    if (x1 > CURWIND.maxx) x1 = CURWIND.maxx;
    if (y1 > CURWIND.maxy) y1 = CURWIND.maxy;
    if (x1 <= x0 || y1 <= y0 || x1 - x0 > 0xFFFF || y1 - y0 > 0xFFFF)
        return;
    // The header carries only a type and a size; there are no pixels behind it, as the fill
    // routines do not read a source.
    SHAPEHDR header = {};
    header.type = CURWIND.type;
    header.width = (uint16_t)(x1 - x0);
    header.height = (uint16_t)(y1 - y0);
    movdfl(&header, (int32_t)x0, (int32_t)y0, &filltable);
}

uint32_t rgbto565(uint32_t c)
{
    // Keeps the top 5, 6 and 5 bits and drops alpha: 0xFF8040 gives 31, 32 and 8, packed as
    // 0xFC08.
    return ((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31);
}

uint32_t rgbto555(uint32_t c)
{
    // Only a value of 0 in all 32 bits stays 0; other colours get bit 15, so 0xFF000000 becomes
    // 0x8000.
    if (c == 0)
        return 0;
    return 0x8000 | ((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31);
}

uint32_t argbtoabgr(uint32_t c)
{
    // Swaps red and blue and keeps alpha and green, so 0x11223344 becomes 0x11443322; a second
    // call undoes it.
    return (c & 0xFF00FF00) | (c >> 16 & 0xFF) | (c & 0xFF) << 16;
}

uint32_t nearestcolour(uint32_t c)
{
    const uint32_t* pal = winlibrarypalette();
    int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    int32_t best = 99999;
    uint32_t index = 0;
    for (uint32_t i = 0; i < 254; ++i) {
        int dr = (int)(pal[i] >> 16 & 0xFF) - r, dg = (int)(pal[i] >> 8 & 0xFF) - g, db = (int)(pal[i] & 0xFF) - b;
        int32_t d = dr * dr + dg * dg + db * db;
        // The strict comparison gives ties to the lowest index; with the zero palette the result
        // is therefore 0.
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

uint32_t rgbcolour(uint32_t c)
{
    switch (CURWIND.bpp) {
    case 15: return rgbto555(c);
    case 16: return rgbto565(c);
    case 24:
    case 32: return c;
    default: return CURWIND.bpp < 9 ? nearestcolour(c) : 0;
    }
}

namespace {
// Answers 1 without probing anything, so the detect functions report their device as present; the
// text goes out only if a log hook is set.
int notimplemented(const char* text)
{
    void (*mono)(const char*) = logmonohook.load();
    if (mono)
        mono(text);
    return 1;
}
} // namespace

int detectdirectdraw()
{
    return notimplemented("WARNING:  detectdirectdraw NOT IMPLEMENTED IN LIBRARY.\n");
}

int detectdirect3d()
{
    return notimplemented("WARNING:  detectdirect3d NOT IMPLEMENTED IN LIBRARY.\n");
}

int detectdirectsound()
{
    return notimplemented("WARNING:  detectdirectsound NOT IMPLEMENTED IN LIBRARY.\n");
}

int detectgraphics()
{
    return detectdirectdraw();
}
