// The X library's error handlers: a lost window or server connection is
// reported, never answered by exit() on the thread that met it.  The
// library is the one SDL loads at run time ("libX11.so.6"); its handlers
// are the process's, whoever set them.
#include "platform/xwatch.h"

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <atomic>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>
#define KESTO_HAVE_XLIB 1
#endif

namespace plat {

#ifdef KESTO_HAVE_XLIB

namespace {

using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
using SetIOErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);
using GetErrorText = int (*)(Display*, int, char*, int);

std::atomic<void (*)(const char*, bool)> g_lost{nullptr};
std::atomic<unsigned long> g_window{0};
std::atomic<bool> g_windowgone{false}, g_otherseen{false};
GetErrorText g_errortext = nullptr;

void tell(const char* why, bool connection)
{
    if (auto lost = g_lost.load())
        lost(why, connection);
}

bool aboutourwindow(const XErrorEvent* e)
{
    const unsigned long w = g_window.load();
    return w && e->resourceid == w && (e->error_code == BadWindow || e->error_code == BadDrawable);
}

int onerror(Display* d, XErrorEvent* e)
{
    char text[160] = "";
    if (g_errortext)
        g_errortext(d, e->error_code, text, sizeof text);
    char why[256];
    snprintf(why, sizeof why, "the window was destroyed under the program (X error %s in request %d)", text,
             (int)e->request_code);
    if (aboutourwindow(e)) {
        if (!g_windowgone.exchange(true))
            tell(why, false);
    } else if (!g_windowgone.load() && !g_otherseen.exchange(true)) {
        // Errors of a window already gone follow its loss: only the first other one is said.
        fprintf(stderr, "X error %s in request %d, resource 0x%lx; going on\n", text, (int)e->request_code,
                e->resourceid);
    }
    return 0;
}

// Returning would let the X library call exit(): this thread stays here.
int onioerror(Display*)
{
    tell("the connection to the X server was lost", true);
    for (;;)
        pause();
}

} // namespace

void xwatch_install(void (*lost)(const char* why, bool connection))
{
    g_lost = lost;
    static void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    static bool installed = false;
    if (!lib || installed)
        return;
    auto seterror = reinterpret_cast<SetErrorHandler>(dlsym(lib, "XSetErrorHandler"));
    auto setioerror = reinterpret_cast<SetIOErrorHandler>(dlsym(lib, "XSetIOErrorHandler"));
    g_errortext = reinterpret_cast<GetErrorText>(dlsym(lib, "XGetErrorText"));
    if (!seterror || !setioerror)
        return;
    seterror(onerror);
    setioerror(onioerror);
    installed = true;
}

void xwatch_window(unsigned long xid)
{
    g_window = xid;
    if (xid)
        g_windowgone = false;   // a new window
}

#else

void xwatch_install(void (*)(const char*, bool)) {}
void xwatch_window(unsigned long) {}

#endif

} // namespace plat
