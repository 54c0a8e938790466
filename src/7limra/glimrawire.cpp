// The binder's host over the display library, and the presenter that shows
// the driver's pages on the platform display.
#include "7limra/glimrawire.h"

#include "cmn/row.h"
#include "cmn/systask.h"
#include "win/abort.h"
#include "win/ddlock.h"
#include "win/ddraw.h"
#include "win/dispwind.h"
#include "win/drvpage.h"
#include "win/initgrf.h"
#include "win/startup.h"
#include "win/vidwin.h"
#include "win/window.h"
#include "win/wiring.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace {

std::atomic<void (*)(int, void*, WIND*)> g_makepagewindow{nullptr};

// The five hooks go where initgraphics, restoregraphics, setwindow and
// pageflip look for them; none puts the display library back in charge.
void installhooks(const GLIMRA_HOOKS* h)
{
    grfinithook = h ? h->startup : nullptr;
    grfrestorehook = h ? h->restore : nullptr;
    grfpagefliphook = h ? h->pageflip : nullptr;
    setwindowhook = h ? h->setwindow : nullptr;
    g_makepagewindow = h ? h->makepagewindow : nullptr;
}

// As the library's own start-up: the display layer and the window
// descriptors wired together, then the row space.  A fresh row space has
// none of the page descriptors' old tables (graphics were down), so they
// are forgotten rather than freed into it.
void startrows()
{
    for (WIND* w : {getpage1window(), getpage2window()})
        w->rowtable = w->coltable = nullptr;
    wiredisplay();
    if (windhooks.initrow)
        windhooks.initrow();
}

void* handle(uint32_t hwnd) { return reinterpret_cast<void*>(static_cast<uintptr_t>(hwnd)); }

void fillpagewindow(WIND* w, const GLIMRA_PAGE* p)
{
    if (!initvideowindow(w, p->width, p->height, (int32_t)p->rowbytes, p->depth, p->pixels, p->surface,
                         (uint8_t)p->kind))
        logprintf(nullptr, 0, "[GLIMRA] no row space for driver window %d\n", p->kind);
}

void freepagetables(WIND* w)
{
    freerows(w->rowtable);
    freerows(w->coltable);
    w->rowtable = w->coltable = nullptr;
}

void makevideowindow(void* surface, WIND* w)
{
    int width = 0, height = 0, depth = 0, pitch = 0;
    void* bits = nullptr;
    getsurfaceinfo(static_cast<plat::Surface*>(surface), &width, &height, &depth, &pitch, &bits);
    initvideowindow(w, width, height, pitch, depth, bits, surface, WIND_VIDEO);
}

void makecurrentwindow(const GLIMRA_PAGE* p)
{
    initvideowindow(&CURWIND, p->width, p->height, (int32_t)p->rowbytes, p->depth, p->pixels, nullptr,
                    (uint8_t)p->kind);
}

void freecurrentwindow()
{
    freepagetables(&CURWIND);
    CURWIND.base = nullptr;
}

// The monochrome screen when one is installed, else the library's log.
void monotext(const char* text)
{
    if (auto hook = logmonohook.load())
        hook(text);
    else
        logprintf(nullptr, 0, "%s", text);
}

// ---- The driver's pages on the platform display ----

void presentpage(void*, const GLIMRA_LOCK* page)
{
    if (!page || page->format != GLIMRA_FMT_565 || page->width > 0x4000 || page->height > 0x4000)
        return;   // our display shows 5-6-5 pages only
    drvpagepresent(page->pixels, (intptr_t)page->pitch, (int)page->width, (int)page->height);
}

const GLIMRA_PRESENTER g_presenter = {presentpage, nullptr};

// Called as the driver starts, after the main window is open.  Without a
// display to show on the driver presents its pages itself.
const GLIMRA_PRESENTER* presenter()
{
    int w = (int)displaywidth.load(), h = (int)displayheight.load();
    return drvpageopen(w ? w : 640, h ? h : 480) ? &g_presenter : nullptr;
}

// ---- Message handlers of the driver ----

struct DrvMsg {
    uint32_t msg = 0;
    bool used = false;
    GLIMRA_MSGHANDLER* driver = nullptr;   // installed by the driver
    MSGHANDLER library = nullptr;          // the library's, as the driver found it
};
// One entry a message, as many as the library's table holds.  Plain
// memory, so a late message on the window thread never meets a destroyed
// table at exit.
std::mutex g_msglock;   // winlock is never taken while this is held
DrvMsg g_msgs[MSGHANDLER_MAX];

// The message's entry, made when missing (g_msglock held); null when full.
DrvMsg* msgslot(uint32_t msg)
{
    DrvMsg* free = nullptr;
    for (DrvMsg& e : g_msgs) {
        if (e.used && e.msg == msg)
            return &e;
        if (!e.used && !free)
            free = &e;
    }
    if (free)
        *free = DrvMsg{msg, true, nullptr, nullptr};
    return free;
}

DrvMsg msgentry(uint32_t msg)
{
    std::lock_guard<std::mutex> l(g_msglock);
    for (const DrvMsg& e : g_msgs)
        if (e.used && e.msg == msg)
            return e;
    return DrvMsg{};
}

// The library handler in front of every driver handler.
int drivermsg(WINDISPLAY* rec, uint32_t hwnd, uint32_t msg, uint32_t wp, uint32_t lp, intptr_t* result)
{
    GLIMRA_MSGHANDLER* h = msgentry(msg).driver;
    return h ? h(rec, hwnd, msg, wp, lp, result) : 0;
}

// What the driver gets for a library handler it found.
int libraryforward(void* display, uint32_t hwnd, uint32_t msg, uint32_t wp, uint32_t lp, intptr_t* result)
{
    MSGHANDLER h = msgentry(msg).library;
    WINDISPLAY* rec = display ? static_cast<WINDISPLAY*>(display) : &windisplay;
    return h ? h(rec, hwnd, msg, wp, lp, result) : 0;
}

} // namespace

int GLIMRA_setdrvmsghandler(unsigned message, GLIMRA_MSGHANDLER* handler)
{
    MSGHANDLER library = nullptr;
    {
        std::lock_guard<std::mutex> l(g_msglock);
        DrvMsg* e = msgslot(message);
        if (!e)
            return 0;
        if (!handler) {
            e->used = false;   // removed altogether
        } else if (handler == &libraryforward) {
            e->driver = nullptr;   // given back: the library's own again
            library = e->library;
        } else {
            e->driver = handler;
            library = drivermsg;
        }
    }
    int r = setmsghandler(message, library);
    if (!r && library == drivermsg) {
        std::lock_guard<std::mutex> l(g_msglock);
        if (DrvMsg* e = msgslot(message))
            e->driver = nullptr;   // the library's table is full
    }
    return r;
}

GLIMRA_MSGHANDLER* GLIMRA_finddrvmsghandler(unsigned message)
{
    MSGHANDLER h = findmsghandler(message);
    if (!h)
        return nullptr;
    std::lock_guard<std::mutex> l(g_msglock);
    DrvMsg* e = msgslot(message);
    if (!e)
        return nullptr;
    if (h == drivermsg)
        return e->driver;
    e->library = h;
    return &libraryforward;
}

GLIMRA_HOST GLIMRA_displayhost()
{
    GLIMRA_HOST h = GLIMRA_defaulthost();
    h.graphicsstate = [] { return graphicsstate.load(); };
    h.setgraphicsstate = [](uint32_t s) { graphicsstate = s; };
    h.displayflags = [] { return displayflags.load(); };
    h.displaypages = [] { return displaypages.load(); };
    h.getdisplaysize = [](int* w, int* ht, int* d) {
        *w = (int)displaywidth.load(), *ht = (int)displayheight.load(), *d = (int)displaydepth.load();
    };
    h.setdisplaysize = [](int w, int ht, int d) {
        displaywidth = (uint32_t)w, displayheight = (uint32_t)ht, displaydepth = (uint32_t)d;
    };
    h.initrow = startrows;
    h.installhooks = installhooks;
    h.openmainwindow = [](int w, int ht, int fs) { return handle(openmainwindow(w, ht, fs)); };
    h.closemainwindow = closemainwindow;
    h.getmainhwnd = [] { return handle(windisplay.mainwnd.load()); };
    h.setmsghandler = GLIMRA_setdrvmsghandler;
    h.findmsghandler = GLIMRA_finddrvmsghandler;
    h.minimisemainwindow = [] { showmainwindow(1); };
    h.windowchange = callwindowchange;
    h.ddraw = [](void* object) { return adoptddraw(&windisplay, object); };
    h.presenter = presenter;
    h.page1window = getpage1window;
    h.page2window = getpage2window;
    h.freepagetables = freepagetables;
    h.fillpagewindow = fillpagewindow;
    h.windowinfo = [](const WIND* w, int* kind, void** surface) { *kind = w->kind, *surface = w->surface; };
    h.setwindowpixels = [](WIND* w, void* pixels, intptr_t rowbytes) {
        updatevideowindow(w, (int32_t)rowbytes, pixels);
    };
    h.locksurface = [](WIND* w) { return locksurface(&windisplay, static_cast<plat::Surface*>(w->surface), w); };
    h.unlocksurface = [] { unlocksurface(&windisplay); };
    h.makevideowindow = makevideowindow;
    h.makecurrentwindow = makecurrentwindow;
    h.freecurrentwindow = freecurrentwindow;
    h.runsystemtasks = [] { runsystemtasks(0); };
    h.addsystemtask = [](GLIMRA_TASK t, int period, int delay) { addsystemtask(t, period, delay); };
    h.removesystemtask = [](GLIMRA_TASK t) { removesystemtask(t); };
    h.addexitfunc = [](void (*fn)()) { addexitfunc(fn); };
    h.monoprintf = monotext;
    h.setwindowlocked = [](int locked) { halwindowlocked = locked; };
    return h;
}

// Any program that binds a driver and calls inithal gets the display
// library's host; tests put their own in its place.
GLIMRA_HOST GLIMRA_host = GLIMRA_displayhost();
