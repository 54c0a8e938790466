#include "7limra/glimrawire.h"

#include "cmn/row.h"
#include "cmn/systask.h"
#include "win/ddraw.h"
#include "win/initgrf.h"
#include "win/startup.h"
#include "win/vidwin.h"
#include "win/window.h"

#include <atomic>
#include <cstdint>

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

void* handle(uint32_t hwnd) { return reinterpret_cast<void*>(static_cast<uintptr_t>(hwnd)); }

void fillpagewindow(WIND* w, const GLIMRA_PAGE* p)
{
    initvideowindow(w, p->width, p->height, (int32_t)p->rowbytes, p->depth, p->pixels, p->surface,
                    (uint8_t)p->kind);
}

void freepagetables(WIND* w)
{
    freerows(w->rowtable);
    freerows(w->coltable);
    w->rowtable = w->coltable = nullptr;
}

} // namespace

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
    h.initrow = initrow;
    h.installhooks = installhooks;
    h.openmainwindow = [](int w, int ht, int fs) { return handle(openmainwindow(w, ht, fs)); };
    h.closemainwindow = closemainwindow;
    h.getmainhwnd = [] { return handle(windisplay.mainwnd.load()); };
    h.windowchange = callwindowchange;
    h.page1window = getpage1window;
    h.page2window = getpage2window;
    h.freepagetables = freepagetables;
    h.fillpagewindow = fillpagewindow;
    h.windowinfo = [](const WIND* w, int* kind, void** surface) { *kind = w->kind, *surface = w->surface; };
    h.setwindowpixels = [](WIND* w, void* pixels, intptr_t rowbytes) {
        updatevideowindow(w, (int32_t)rowbytes, pixels);
    };
    h.runsystemtasks = [] { runsystemtasks(0); };
    h.addsystemtask = [](GLIMRA_TASK t, int period, int delay) { addsystemtask(t, period, delay); };
    h.removesystemtask = [](GLIMRA_TASK t) { removesystemtask(t); };
    h.addexitfunc = [](void (*fn)()) { addexitfunc(fn); };
    return h;
}
