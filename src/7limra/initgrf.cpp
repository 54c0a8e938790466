// Graphics start-up through the bound 3D driver.
#include "7limra/initgrf.h"

#include "7limra/glimrastate.h"
#include "7limra/inithal.h"
#include "cmn/memstd.h"
#include "cmn/shape.h"
#include "platform/debugout.h"
#include "win/abort.h"

#include <atomic>
#include <cstdio>

namespace {

// Runs the 3D driver from start-up to shutdown, calling it through T and the rest of the program
// through HOST. GLIMRA_initgraphics starts the driver if needed, sets the mode and measures the
// driver's pages into the host's page windows. Drawing then goes through GLIMRA_setwindow, which
// keeps one window locked until the next selection, GLIMRA_unlockwindow or GLIMRA_pageflip. The
// driver calls back through GLIMRA_callbacks, and its lock callback keeps a separate count of held
// windows.
#define T GLIMRA_TABLE
#define HOST GLIMRA_host

std::atomic<int> g_started{0};
// Set once and not cleared by a stop, so starting again doesn't register the exit functions twice.
bool g_stopregistered = false, g_restoreregistered = false;
// The driver window selected for drawing (game thread only).
GLIMRA_LOCK* g_lockrec = nullptr;
WIND* g_lockdesc = nullptr;
GLIMRA_LOCK* g_currec = nullptr;   // GLIMRA_lockcurwind's lock
std::atomic<int> g_windowlocks{0};

void stopatexit()
{
    GLIMRA_stop(1);
}

// Returns with the lock still entered; leaving it is up to the caller.
LOCK minimiselocked()
{
    LOCK lock = initthreads();
    enterlock(lock);
    if (HOST.getmainhwnd())
        HOST.minimisemainwindow();
    return lock;
}

// Between the driver's start and the first initgraphics.
LOCK startaborthook()
{
    if (isthreadcurrent(nullptr)) {
        GLIMRA_stop(1);
        return nullptr;
    }
    return minimiselocked();
}

// Measures driver window n by locking it briefly, then selects window 0 again. Number 255 goes to
// the host as a video window, and 0 gives an empty page. If the lock fails, the pixel pointer,
// pitch, size and depth stay zero.
GLIMRA_PAGE makepage(int n, void* surface, WIND* descriptor)
{
    GLIMRA_PAGE p{};
    if (n == 255) {
        HOST.makevideowindow(surface, descriptor);
        return p;
    }
    if (n == 0)
        return p;
    p.kind = n;
    p.surface = surface;
    T.window(n);
    if (GLIMRA_LOCK* rec = T.lockwindow()) {
        p.pixels = rec->pixels;
        p.rowbytes = (intptr_t)rec->pitch;
        p.width = (int)rec->width;
        p.height = (int)rec->height;
        p.depth = GLIMRA_formatdepth(rec->format);
        T.unlockwindow(rec);
    }
    T.window(0);
    p.type = shapetypeofdepth(p.depth);
    p.storagebits = GLIMRA_depthbits(p.depth);
    if (descriptor)
        HOST.fillpagewindow(descriptor, &p);
    return p;
}

void systasks()
{
    HOST.runsystemtasks();
}

void* mainhwnd()
{
    return HOST.getmainhwnd();
}

int setmsghandler(unsigned message, GLIMRA_MSGHANDLER* handler)
{
    return HOST.setmsghandler(message, handler);
}

GLIMRA_MSGHANDLER* findmsghandler(unsigned message)
{
    return HOST.findmsghandler(message);
}

} // namespace

// The entries are positional, so their order has to match the fields of GLIMRA_CALLBACKS.
const GLIMRA_CALLBACKS GLIMRA_callbacks = {systasks,        mainhwnd,        setmsghandler,     findmsghandler,
                                           GLIMRA_cb_ddraw, GLIMRA_cb_lock,  GLIMRA_cb_message, GLIMRA_cb_event};

// Width decides first; height counts only for widths not listed. So 800 by 822 gives 2, 640 by 822
// gives 18, and 640 by 480 falls through to 1.
int GLIMRA_modecode(int width, int height)
{
    switch (width) {
    case 320: return 4;
    case 512: return 6;
    case 800: return 2;
    case 960: return 10;
    case 856: return 11;
    case 1024: return 13;
    default: break;
    }
    if (height == 502)
        return 17;
    if (height == 822)
        return 18;
    return 1;
}

// Formats not listed count as 16 bits deep.
int GLIMRA_formatdepth(uintptr_t format)
{
    switch (format) {
    case GLIMRA_FMT_8: return 8;
    case GLIMRA_FMT_555:
    case 11: return 15;
    case GLIMRA_FMT_24: return 24;
    case GLIMRA_FMT_32: return 32;
    default: return 16;
    }
}

// A 15-bit pixel still occupies a 16-bit word; other depths are their own storage size.
int GLIMRA_depthbits(int depth)
{
    return depth == 15 ? 16 : depth;
}

void GLIMRA_setdisplaysize(int width, int height, int depth)
{
    HOST.setdisplaysize(width ? width : 640, height ? height : 480, depth ? depth : 16);
    if (HOST.graphicsstate() == 0)
        HOST.initrow();
}

int GLIMRA_initgraphics(int width, int height, int depth)
{
    if (!memclasses[0].load()) {
        ABORTPOS();
        fatalabort("initgraphics - INITMEM REQUIRED BEFORE INITGRAPHICS\n");
        return 0;
    }
    // Zero asks for 640 by 480 and -1 for 1024 by 768, each dimension on its own. With -1 for all
    // three arguments the result is 1024 by 768 at depth 16, mode code 13.
    width = width == 0 ? 640 : width == -1 ? 1024 : width;
    height = height == 0 ? 480 : height == -1 ? 768 : height;
    if (depth == 0 || depth == -1 || depth == 15)
        depth = 16;
    GLIMRA_setdisplaysize(width, height, depth);

    // A later call while graphics are up skips the start and only changes the mode and rebuilds
    // the pages.
    if (HOST.graphicsstate() == 0) {
        if (!GLIMRA_start(!(HOST.displayflags() & 0x1)))
            return 0;
        if (!g_restoreregistered) {
            g_restoreregistered = true;
            HOST.addexitfunc(GLIMRA_restoregraphics);
        }
        // Replaces the hook GLIMRA_start installed, because an abort now has to undo the graphics
        // state as well as the driver.
        abortlockhook = GLIMRA_aborthook;
    }
    T.setvideomode(GLIMRA_modecode(width, height), 2, 1);

    WIND* page1 = HOST.page1window();
    WIND* page2 = HOST.page2window();
    HOST.freepagetables(page1);
    HOST.freepagetables(page2);
    HOST.setgraphicsstate(1);
    GLIMRA_PAGE p = makepage(1, nullptr, page1);
    if (HOST.displaypages() > 1)
        makepage(2, nullptr, page2);
    // The size and depth the driver actually gave replace the requested ones.
    HOST.setdisplaysize(p.width, p.height, p.depth);
    // The registry store writes through at once: nothing to flush.
    return 1;
}

int GLIMRA_start(int windowed)
{
    if (g_started)
        return 1;
    initthreads();
    if (!HOST.getmainhwnd()) {
        int w, h, d;
        HOST.getdisplaysize(&w, &h, &d);
        if (!HOST.openmainwindow(w ? w : 640, h ? h : 480, !windowed))
            return 0;
    }
    // The window, callbacks and presenter are handed over before T.init, so the driver has them
    // while it initialises.
    T.setstate(GLS_WINDOWED, windowed);
    T.setstate(GLS_MAINWINDOW, (intptr_t)HOST.getmainhwnd());
    T.setstate(GLS_CALLBACKS, (intptr_t)&GLIMRA_callbacks);
    if (const GLIMRA_PRESENTER* presenter = HOST.presenter())
        T.setstate(GLS_PRESENT, (intptr_t)presenter);
    // On failure g_started stays 0, so a later call tries the whole start again.
    if (!T.init()) {
        HOST.closemainwindow();
        return 0;
    }
    if (GLIMRA_bound(GLIMRA_SLOT_idle))
        HOST.addsystemtask(GLIMRA_idletask, 1, 1);
    if (!g_stopregistered) {
        g_stopregistered = true;
        HOST.addexitfunc(stopatexit);
    }
    g_started = 1;
    abortlockhook = startaborthook;
    return 1;
}

int GLIMRA_started()
{
    return g_started;
}

int GLIMRA_idletask(int, int)
{
    T.idle();
    return 0;
}

// Also reached from exit functions, perhaps after the driver was closed:
// only entries still bound are called.
void GLIMRA_stop(int close)
{
    // Makes repeated stops harmless, as when stopatexit runs after GLIMRA_restoregraphics has
    // already stopped the driver.
    if (!g_started)
        return;
    if (GLIMRA_bound(GLIMRA_SLOT_idle))
        HOST.removesystemtask(GLIMRA_idletask);
    if (GLIMRA_bound(GLIMRA_SLOT_restore))
        T.restore();
    if (close)
        HOST.closemainwindow();
    g_started = 0;
}

void GLIMRA_driverclosing()
{
    // The window is released first, while the driver's entries can still be called. The 0 passed
    // to GLIMRA_stop leaves the main window open.
    if (g_lockdesc || g_currec)
        GLIMRA_unlockwindow();
    GLIMRA_stop(0);
}

void GLIMRA_restoregraphics()
{
    if (HOST.graphicsstate() == 0)
        return;
    // Releases any held window before the driver is stopped.
    GLIMRA_setwindow(nullptr);
    GLIMRA_stop(1);
    HOST.setgraphicsstate(0);
    abortlockhook = nullptr;
}

LOCK GLIMRA_aborthook()
{
    if (isthreadcurrent(nullptr)) {
        GLIMRA_restoregraphics();
        return nullptr;
    }
    return minimiselocked();
}

void GLIMRA_makepagewindow(int n, void* surface, WIND* descriptor)
{
    makepage(n, surface, descriptor);
}

// Whatever was locked is released first, so a null descriptor means release only. Kinds 1 to 254
// are driver windows; otherwise a surface, if there is one, is locked through the host. A
// descriptor with neither needs no lock and succeeds.
int GLIMRA_setwindow(WIND* descriptor)
{
    if (g_lockdesc || g_currec)
        GLIMRA_unlockwindow();
    HOST.unlocksurface();
    if (!descriptor)
        return 1;
    int kind = 0;
    void* surface = nullptr;
    HOST.windowinfo(descriptor, &kind, &surface);
    if (kind >= 1 && kind <= 254)
        return GLIMRA_lockwindow(descriptor, kind);
    if (surface)
        return HOST.locksurface(descriptor);
    return 1;
}

int GLIMRA_lockwindow(WIND* descriptor, int kind)
{
    T.window(kind);
    GLIMRA_LOCK* rec = T.lockwindow();
    if (!rec)
        return 0;
    // The descriptor takes the address and pitch of this particular lock.
    HOST.setwindowpixels(descriptor, rec->pixels, (intptr_t)rec->pitch);
    g_lockrec = rec;
    g_lockdesc = descriptor;
    return 1;
}

// Releases whichever of the two locks is held, then selects window 0 even if neither was.
void GLIMRA_unlockwindow()
{
    if (g_lockdesc) {
        if (GLIMRA_bound(GLIMRA_SLOT_unlockwindow))
            T.unlockwindow(g_lockrec);
        g_lockrec = nullptr;
        g_lockdesc = nullptr;
    } else if (g_currec) {
        GLIMRA_unlockcurwind();
    }
    if (GLIMRA_bound(GLIMRA_SLOT_window))
        T.window(0);
}

// Locks whichever window the driver has selected, without choosing one itself. Pixels and pitch
// come from the lock, but size and depth come from the host's display settings.
int GLIMRA_lockcurwind()
{
    GLIMRA_LOCK* rec = T.lockwindow();
    if (!rec)
        return 0;
    g_currec = rec;
    GLIMRA_PAGE p{};
    p.kind = 1;
    p.pixels = rec->pixels;
    p.rowbytes = (intptr_t)rec->pitch;
    HOST.getdisplaysize(&p.width, &p.height, &p.depth);
    p.type = shapetypeofdepth(p.depth);
    p.storagebits = GLIMRA_depthbits(p.depth);
    HOST.makecurrentwindow(&p);
    return 1;
}

void GLIMRA_unlockcurwind()
{
    if (!g_currec)
        return;
    if (GLIMRA_bound(GLIMRA_SLOT_unlockwindow))
        T.unlockwindow(g_currec);
    g_currec = nullptr;
    HOST.freecurrentwindow();
}

void GLIMRA_pageflip()
{
    // The window lock has to be gone before the driver flips.
    GLIMRA_unlockwindow();
    T.pageflip();
}

intptr_t GLIMRA_cb_ddraw(void* object)
{
    return HOST.ddraw(object);
}

// Held for as long as the driver keeps a window locked, as for a surface
// lock: thread creation and the sound library refuse to work meanwhile.
// The library's flag follows the count while syslock is still held, so it
// never reads unlocked while the driver still holds a window.
void GLIMRA_cb_lock(int flag)
{
    if (flag) {
        // Entered once per driver lock and left once per counted release, so nested locks stay
        // balanced.
        enterlock(initthreads());
        if (++g_windowlocks == 1)
            HOST.setwindowlocked(1);
        return;
    }
    int n = g_windowlocks;
    // Lowers the count only while it is above zero; a failed exchange reloads n and tries again.
    // From 2, the first release leaves the flag set and the second, seeing n as 1, clears it.
    while (n > 0 && !g_windowlocks.compare_exchange_weak(n, n - 1)) {
    }
    if (n <= 0)   // a release without a lock leaves nothing
        return;
    if (n == 1)
        HOST.setwindowlocked(0);
    leavelock(syslock);
}

void GLIMRA_cb_message(int kind, const char* text)
{
    if (!text)
        text = "";
    switch (kind) {
    case 0:
        ABORTPOS();
        // Passed as an argument, so percent signs in the driver's text are not read as formats.
        fatalabort("%s", text);
        break;
    case 1: HOST.monoprintf(text); break;
    case 2:
        fputs(text, stdout);
        fflush(stdout);
        break;
    case 3: plat::debugoutput(text); break;
    default: break;
    }
}

void GLIMRA_cb_event(int code, intptr_t)
{
    if (code == 2)
        HOST.windowchange();
}

int GLIMRA_windowlocked()
{
    return g_windowlocks > 0;
}
