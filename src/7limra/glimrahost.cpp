// The headless stand-in for the display library (tests).
#include "7limra/glimrahost.h"

#include "win/abort.h"

#include <atomic>
#include <cstdlib>

namespace {

// Shared by every table GLIMRA_defaulthost returns: a second host carries on with the first one's
// state instead of starting afresh.
std::atomic<uint32_t> g_state{0};
std::atomic<uint32_t> g_flags{0x45};
std::atomic<int> g_width{0}, g_height{0}, g_depth{0};
std::atomic<bool> g_window{false};
char g_windowtoken;   // stands in for a main window handle

void getsize(int* w, int* h, int* d)
{
    *w = g_width, *h = g_height, *d = g_depth;
}

void setsize(int w, int h, int d)
{
    g_width = w, g_height = h, g_depth = d;
}

// Non-null only between openmainwindow and closemainwindow, and then the same address each time.
void* mainwindow()
{
    return g_window ? &g_windowtoken : nullptr;
}

void monotext(const char* text)
{
    // Loaded once, so the pointer tested is the one called even if the hook changes in between.
    // Without a hook the text is dropped.
    if (auto hook = logmonohook.load())
        hook(text);
}

void atexitfunc(void (*fn)())
{
    // The C run-time calls these in reverse order of registration.
    std::atexit(fn);
}

} // namespace

// GLIMRA_displayhost starts from this table and puts its own functions over the entries.
GLIMRA_HOST GLIMRA_defaulthost()
{
    GLIMRA_HOST h{};
    // Lambdas without captures convert to the plain function pointers the table holds, which is
    // why the state sits at namespace scope.
    h.graphicsstate = [] { return g_state.load(); };
    h.setgraphicsstate = [](uint32_t s) { g_state = s; };
    h.displayflags = [] { return g_flags.load(); };
    h.displaypages = []() -> uint32_t { return 2; };
    h.getdisplaysize = getsize;
    h.setdisplaysize = setsize;
    h.initrow = [] {};
    h.installhooks = [](const GLIMRA_HOOKS*) {};
    // Ignores the requested size and leaves the display size alone; it never reports failure.
    h.openmainwindow = [](int, int, int) -> void* {
        g_window = true;
        return mainwindow();
    };
    h.closemainwindow = [] { g_window = false; };
    h.getmainhwnd = mainwindow;
    // Keeps no handler, so findmsghandler finds none afterwards.
    h.setmsghandler = [](unsigned, GLIMRA_MSGHANDLER*) { return 0; };
    h.findmsghandler = [](unsigned) -> GLIMRA_MSGHANDLER* { return nullptr; };
    h.minimisemainwindow = [] {};
    h.windowchange = [] {};
    h.ddraw = [](void* object) -> intptr_t { return object ? -1 : 0; };   // no DirectDraw here
    h.presenter = []() -> const GLIMRA_PRESENTER* { return nullptr; };
    h.page1window = []() -> WIND* { return nullptr; };
    h.page2window = []() -> WIND* { return nullptr; };
    h.freepagetables = [](WIND*) {};
    h.fillpagewindow = [](WIND*, const GLIMRA_PAGE*) {};
    // Both outputs are written and the descriptor is not read, so the null from page1window will
    // do.
    h.windowinfo = [](const WIND*, int* kind, void** surface) { *kind = 0, *surface = nullptr; };
    h.setwindowpixels = [](WIND*, void*, intptr_t) {};
    h.locksurface = [](WIND*) { return 1; };
    h.unlocksurface = [] {};
    h.makevideowindow = [](void*, WIND*) {};
    h.makecurrentwindow = [](const GLIMRA_PAGE*) {};
    h.freecurrentwindow = [] {};
    h.runsystemtasks = [] {};
    // The task is dropped: runsystemtasks will not call it.
    h.addsystemtask = [](GLIMRA_TASK, int, int) {};
    h.removesystemtask = [](GLIMRA_TASK) {};
    h.addexitfunc = atexitfunc;
    h.monoprintf = monotext;
    h.setwindowlocked = [](int) {};
    return h;
}
