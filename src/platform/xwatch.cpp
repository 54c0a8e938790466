// The X library's error handlers: a lost window or server connection is
// noted, never answered by exit() on the thread that met it, nor by the
// program's ending run inside the library.  The library is the one SDL
// loads at run time ("libX11.so.6"); its handlers are the process's,
// whoever set them.
#include "platform/xwatch.h"

#if __has_include(<X11/Xlib.h>)
#include "platform/path.h"
#include "platform/quit.h"

#include <X11/Xlib.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#define KESTO_HAVE_XLIB 1
#endif

namespace plat {

#ifdef KESTO_HAVE_XLIB

namespace {

using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
using SetIOErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);
using SetIOErrorExitHandler = void (*)(Display*, XIOErrorExitHandler, void*);
using GetErrorText = int (*)(Display*, int, char*, int);

const char* const CONNECTIONLOST = "the connection to the X server was lost";

std::atomic<unsigned long> g_window{0};
std::atomic<Display*> g_display{nullptr};   // whose lost connection gives the thread back
std::atomic<bool> g_windowgone{false}, g_otherseen{false};
GetErrorText g_errortext = nullptr;
SetIOErrorExitHandler g_setioexit = nullptr;

// The first loss claims the note and writes its text; the state then
// publishes it (1 the window, 2 the connection) until xwatch_loss takes it.
std::atomic<bool> g_claimed{false};
std::atomic<int> g_noted{0};
char g_why[256];

void note(const char* why, bool connection)
{
    if (g_claimed.exchange(true))
        return;
    snprintf(g_why, sizeof g_why, "%s", why);
    g_noted.store(connection ? 2 : 1, std::memory_order_release);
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
    if (aboutourwindow(e)) {
        if (!g_windowgone.exchange(true)) {
            char why[256];
            snprintf(why, sizeof why, "the window was destroyed under the program (X error %s in request %d)",
                     text, (int)e->request_code);
            note(why, false);
        }
    } else if (!g_windowgone.load() && !g_otherseen.exchange(true)) {
        // Errors of a window already gone follow its loss: only the first other one is said.
        fprintf(stderr, "X error %s in request %d, resource 0x%lx; going on\n", text, (int)e->request_code,
                e->resourceid);
    }
    return 0;
}

// After the handler below: returning gives the thread back to its caller.
void onioexit(Display*, void*) {}

// Returning would let the X library call exit(), unless the connection's
// own exit handler is the one above.
int onioerror(Display* d)
{
    note(CONNECTIONLOST, true);
    if (d && d == g_display.load())
        return 0;
    endnow((programname() + ": " + CONNECTIONLOST + "\n").c_str(), 3);
}

} // namespace

void xwatch_install()
{
    static void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    static bool installed = false;
    if (!lib || installed)
        return;
    auto seterror = reinterpret_cast<SetErrorHandler>(dlsym(lib, "XSetErrorHandler"));
    auto setioerror = reinterpret_cast<SetIOErrorHandler>(dlsym(lib, "XSetIOErrorHandler"));
    g_errortext = reinterpret_cast<GetErrorText>(dlsym(lib, "XGetErrorText"));
    g_setioexit = reinterpret_cast<SetIOErrorExitHandler>(dlsym(lib, "XSetIOErrorExitHandler"));
    if (!seterror || !setioerror)
        return;
    seterror(onerror);
    setioerror(onioerror);
    installed = true;
}

void xwatch_window(void* display, unsigned long xid)
{
    // Set on every window's connection: SDL's next start may make a new
    // connection where the last one was.
    Display* d = static_cast<Display*>(display);
    if (d && g_setioexit) {
        g_setioexit(d, onioexit, nullptr);
        g_display = d;
    }
    g_window = xid;
    if (xid) {
        g_windowgone = false;   // a new window
        if (!g_noted.load())
            g_claimed = false;
    }
}

bool xwatch_loss(std::string& why, bool& connection)
{
    const int noted = g_noted.exchange(0, std::memory_order_acquire);
    if (!noted)
        return false;
    why = g_why;
    connection = noted == 2;
    return true;
}

#else

void xwatch_install() {}
void xwatch_window(void*, unsigned long) {}
bool xwatch_loss(std::string&, bool&) { return false; }

#endif

} // namespace plat
