// The main window and its window thread.
#include "win/startup.h"

#include "platform/cmdline.h"
#include "platform/debugout.h"
#include "platform/display_thread.h"
#include "platform/instance.h"
#include "platform/keys.h"
#include "platform/path.h"
#include "platform/quit.h"
#include "platform/winmsg.h"
#include "win/abort.h"
#include "win/ddlock.h"
#include "win/ddraw.h"
#include "win/dispwind.h"
#include "win/keys.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

using namespace plat;

// Null until getwinlock first runs, so take the lock through that function and not from here.
std::atomic<LOCK> winlock{nullptr};
int winloglevel = 0;
// Supplies the argument 0, so that runsystemtasks fits the plain function pointer below.
static void runsystemtaskspass() { runsystemtasks(0); }
// The three task hooks may be null: runwintasks then does nothing, and startexit ends the program
// directly instead of adding a task.
std::atomic<void (*)()> winrunsystemtasks{runsystemtaskspass};
std::atomic<void (*)(SYSTASKFUNC, int32_t, int32_t)> winaddsystemtask{addsystemtask};
std::atomic<void (*)(SYSTASKFUNC)> winremovesystemtask{removesystemtask};
std::atomic<uint32_t> windowchangecount{0};
// How long an ending asked for may take before the process ends at once:
// far longer than a clean shut-down takes on a busy machine.
std::atomic<uint32_t> quitboundms{10000};

namespace {

// The default windowchangefunc: changes are counted until another function is installed.
void countwindowchange() { ++windowchangecount; }

struct HandlerEntry {
    uint32_t msg;
    MSGHANDLER handler;
};

// Handler table, changed and searched under winlock.
HandlerEntry g_handlers[MSGHANDLER_MAX];
// Only the first g_handlercount entries are live, and they stay sorted by message because
// findhandler searches by halves.
int g_handlercount = 0;
// Set by the first openmainwindow. Later opens skip registration, so handlers changed through
// setmsghandler survive a reopened window.
bool g_handlersready = false;

// Key ring under its own lock.
struct KeyEntry {
    uint8_t extended;
    uint8_t scan;
    // 0 means that just the scan code is known; keybuftake then translates it with the modifiers
    // stored here.
    uint16_t code;
    uint8_t modifiers;   // Shift, Ctrl and Alt when the key went down
};
std::mutex g_keylock;
KeyEntry g_ring[32];
// Equal positions mean empty, so a ring of 32 holds at most 31 keys.
int g_ringread = 0, g_ringwrite = 0, g_ringsize = 32;

std::atomic<int> g_appactive{0};
std::atomic<int> g_stoprequest{0};
// Briefly 2 while openmainwindow replaces a window: the new thread is parked while the old one
// shuts down.
std::atomic<int> g_threadalive{0};   // window threads running
// The new window thread publishes its event here to say that it is parked, and clears it once
// released.
std::atomic<EVENT> g_startevent{nullptr};
// The opener sets 1 to release the parked thread; the thread sets it back to 0 when its window is
// in place.
std::atomic<int> g_startgo{0};
THREAD g_thread = {};
int g_classcount = 0;
std::string g_classname;

// Keyboard filter.
std::atomic<int> g_hookwanted{0}, g_hookinstalled{0}, g_filterflag{0};
// With no callback, the filtered key combinations are simply swallowed.
std::atomic<int (*)(int, int)> g_filtercb{nullptr};
std::atomic<void (*)(int)> g_activatecb{nullptr};
// Keeps the activation callback from hearing of a loss of focus before it has heard of a gain.
std::atomic<int> g_activationseen{0};

std::mutex g_exitlock;
std::vector<void (*)()> g_exitfuncs;
std::atomic<int> g_exitran{0};

// The exit status of the first ending asked for (-1: none yet), which the
// exit task ends the program with.
std::atomic<int> g_quitstatus{-1};
// Set by catchquitsignals: every ending asked for is bounded.
std::atomic<bool> g_boundquit{false};

void wlog(const char* fmt, const char* a = nullptr) { logprintf(&winloglevel, 1, fmt, a); }

void sorthandlers()
{
    std::stable_sort(g_handlers, g_handlers + g_handlercount,
                     [](const HandlerEntry& a, const HandlerEntry& b) { return a.msg < b.msg; });
}

// Binary search over the live entries, giving the index or -1. The caller holds winlock, otherwise
// a sort could move entries during the search.
int findhandler(uint32_t msg)
{
    int lo = 0, hi = g_handlercount - 1;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        if (g_handlers[mid].msg == msg)
            return mid;
        if (g_handlers[mid].msg < msg)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

// Waits for the window thread by polling, running the system tasks; ends
// too when the thread has stopped, so a failed window never hangs us.
template <class F>
void waitwindowthread(F done)
{
    while (!done() && g_threadalive.load()) {
        runwintasks();
        threadsleep(0);
    }
}

// The test for 0 matters: with no window open mainwnd is 0 too, and a message without a window
// would match.
bool formainwindow(uint32_t hwnd) { return hwnd != 0 && hwnd == windisplay.mainwnd.load(); }

// ---- Handlers ----

int lib_activateapp(WINDISPLAY*, uint32_t, uint32_t, uint32_t wp, uint32_t, intptr_t*)
{
    // Like the other handlers it returns 0 to pass the message on to defwindowproc, and nonzero to
    // end it there with *result as the answer.
    g_appactive = wp ? 1 : 0;
    return 0;
}

int lib_activate(WINDISPLAY*, uint32_t hwnd, uint32_t, uint32_t wp, uint32_t, intptr_t* result)
{
    if (!formainwindow(hwnd))
        return 1;
    auto cb = g_activatecb.load();
    // The low word is the activation state and the high word tells whether the window is
    // minimised. 0x00010001, activated but minimised, therefore takes the inactive branch.
    if ((wp & 0xFFFF) != 0 && (wp >> 16) == 0) {
        *result = 0;
        g_activationseen = 1;
        if (g_hookwanted && !g_hookinstalled)
            g_hookinstalled = 1;
        if (cb)
            cb(1);
        wlog("lib_activate (active)\n");
    } else {
        if (cb && g_activationseen)
            cb(0);
        if (g_activationseen.exchange(0))
            wlog("lib_activate (inactive)\n");
        // g_hookwanted stays set, so the next activation puts the filter back.
        if (g_hookwanted && g_hookinstalled)
            g_hookinstalled = 0;
        // Releases of keys still held go to another window from now on; without clearing them they
        // would seem stuck down.
        displaydevice()->showcursor(true);
        clearkeydown();
        *result = 0;
    }
    return 1;
}

int lib_winchange(WINDISPLAY* rec, uint32_t hwnd, uint32_t, uint32_t, uint32_t, intptr_t*)
{
    // Full screen has no position or size of its own to follow, so the change function is left
    // alone there.
    if (formainwindow(hwnd) && !rec->fullscreen)
        callwindowchange();
    return 0;
}

int lib_close(WINDISPLAY*, uint32_t hwnd, uint32_t, uint32_t, uint32_t, intptr_t*)
{
    // Asks for an ending with status 0 and destroys nothing here. The window stays until the
    // shut-down closes it.
    if (formainwindow(hwnd))
        displaydevice()->postquit(0);
    return 1;
}

int lib_windestroyed(WINDISPLAY*, uint32_t, uint32_t, uint32_t, uint32_t, intptr_t*)
{
    wlog("[WIND] window destroyed\n");
    return 0;
}

int lib_paint(WINDISPLAY* rec, uint32_t hwnd, uint32_t, uint32_t, uint32_t, intptr_t* result)
{
    if (!formainwindow(hwnd))
        return 1;
    if (rec->fullscreen)
        displaydevice()->raise();
    // Entering waits for whoever holds the lock. It is left at once, so the change function below
    // runs without it.
    LOCK sl = initthreads();
    enterlock(sl);   // painting never overlaps a locked surface
    leavelock(sl);
    if (!rec->fullscreen)
        callwindowchange();
    *result = 1;
    return 1;
}

int lib_erasebkgnd(WINDISPLAY* rec, uint32_t, uint32_t, uint32_t, uint32_t, intptr_t* result)
{
    *result = 1;
    // In a window the 0 sends the message on to defwindowproc, and the result set above is not
    // used.
    return rec->fullscreen ? 1 : 0;
}

int lib_setchange(WINDISPLAY*, uint32_t, uint32_t, uint32_t, uint32_t, intptr_t*)
{
    wlog("[WIND] setting change\n");
    return 0;
}

int lib_syscommand(WINDISPLAY* rec, uint32_t, uint32_t, uint32_t wp, uint32_t, intptr_t* result)
{
    // The low four bits of a system command are reserved in Win32, so they are masked off before
    // comparing. The four commands below go on to defwindowproc, in full screen as well.
    uint32_t cmd = wp & 0xFFF0;
    if (cmd == SC_CLOSE || cmd == SC_MINIMIZE || cmd == SC_MAXIMIZE || cmd == SC_RESTORE)
        return 0;
    *result = 0;
    return rec->fullscreen ? 1 : 0;   // swallowed in full screen
}

// The cursor placed by another thread: only the window thread moves it.
int lib_setcursor(WINDISPLAY*, uint32_t hwnd, uint32_t, uint32_t, uint32_t lp, intptr_t*)
{
    if (formainwindow(hwnd)) {
        displaydevice()->warpmouse(lparam_x(lp), lparam_y(lp));
        displaydevice()->showcursor(false);
    }
    return 1;
}

int lib_stopthread(WINDISPLAY*, uint32_t hwnd, uint32_t, uint32_t, uint32_t, intptr_t*)
{
    // Just a flag: the loop in windowthread destroys the window after dispatch has returned and
    // released winlock.
    if (formainwindow(hwnd))
        g_stoprequest = 1;
    return 1;
}

unsigned repeatcount(uint32_t lp)
{
    // One message can stand for many repeats. More than the ring's size would merely push each
    // other out. The lock is dropped on return because keybufput takes it again for each key.
    unsigned n = lparam_repeat(lp);
    std::lock_guard<std::mutex> l(g_keylock);
    return std::min<unsigned>(n, (unsigned)g_ringsize);
}

int lib_char(WINDISPLAY*, uint32_t hwnd, uint32_t, uint32_t wp, uint32_t lp, intptr_t*)
{
    if (!formainwindow(hwnd))
        return 1;
    for (unsigned i = repeatcount(lp); i > 0; --i)
        keybufput(wp, lparam_scan(lp), lparam_extended(lp));
    return 1;
}

uint32_t keyscan(uint32_t lp)
{
    uint32_t scan = lparam_scan(lp);
    // A remapped code is cut to 0..127; without a table the scan code passes unchanged.
    if (const uint8_t* remap = keyremap.load())
        scan = remap[scan] & 0x7F;
    return scan;
}

int lib_keydown(WINDISPLAY*, uint32_t hwnd, uint32_t msg, uint32_t wp, uint32_t lp, intptr_t*)
{
    if (!formainwindow(hwnd))
        return 1;
    uint32_t scan = keyscan(lp);
    lastkeydown = scan;
    // The table is updated before any return below, so held keys are tracked in translate mode and
    // for keys without a code too.
    keydowntable[scan] = 1;
    if (userbreak && scan == 0x45 && keydowntable[56]) {
        debugoutput("User break key\n");
        debugbreak();
    }
    unsigned n = repeatcount(lp);
    // Stores the scan code with code 0 and leaves the translation to keybuftake. dispatch skips
    // its own translation in this mode, so the key is not entered twice.
    if (keytranslatemode) {
        for (unsigned i = 0; i < n; ++i)
            keybufput(0, scan, lparam_extended(lp));
        wlog("lib_keydown xlate\n");
        return 1;
    }
    // Cursor, editing and function keys have a code here. Other keys give 0 and reach the ring
    // through lib_char.
    uint32_t code = vkeytocode(msg, wp);
    if (!code) {
        wlog("lib_keydown default\n");
        return 0;
    }
    for (unsigned i = 0; i < n; ++i)
        keybufput(code, scan, lparam_extended(lp));
    wlog("lib_keydown substitution\n");
    return 1;
}

int lib_keyup(WINDISPLAY*, uint32_t hwnd, uint32_t, uint32_t, uint32_t lp, intptr_t*)
{
    if (!formainwindow(hwnd))
        return 0;
    uint32_t scan = keyscan(lp);
    // Both shift keys share their state: releasing either one clears both entries.
    if (scan == 42 || scan == 54)
        keydowntable[42] = keydowntable[54] = 0;
    else
        keydowntable[scan] = 0;
    return 0;
}

uint32_t mousebuttons(uint32_t wp)
{
    // Left is 1, right 2 and middle 4, so left and middle held together give 5.
    return ((wp & MK_LBUTTON) ? 1 : 0) | ((wp & MK_RBUTTON) ? 2 : 0) | ((wp & MK_MBUTTON) ? 4 : 0);
}

int lib_mbutton(WINDISPLAY*, uint32_t hwnd, uint32_t, uint32_t wp, uint32_t lp, intptr_t*)
{
    // The last argument marks a button press; lib_mouse passes 0 for releases and moves.
    if (formainwindow(hwnd))
        setmouse(lparam_x(lp), lparam_y(lp), mousebuttons(wp), 1);
    return 0;
}

int lib_mouse(WINDISPLAY*, uint32_t hwnd, uint32_t, uint32_t wp, uint32_t lp, intptr_t*)
{
    if (formainwindow(hwnd))
        setmouse(lparam_x(lp), lparam_y(lp), mousebuttons(wp), 0);
    return 0;
}

int lib_power(WINDISPLAY*, uint32_t, uint32_t, uint32_t, uint32_t, intptr_t* result)
{
    *result = 0x424D5144;   // BROADCAST_QUERY_DENY
    return 1;
}

void registerhandlers()
{
    // The second press of a double click arrives as a DBLCLK message in place of a DOWN, so both
    // kinds go to lib_mbutton.
    static const struct {
        uint32_t msg;
        MSGHANDLER h;
    } table[] = {
        {WM_ACTIVATEAPP, lib_activateapp}, {WM_ACTIVATE, lib_activate},
        {WM_SIZE, lib_winchange},          {WM_MOVE, lib_winchange},
        {WM_CLOSE, lib_close},             {WM_DESTROY, lib_windestroyed},
        {WM_PAINT, lib_paint},             {WM_ERASEBKGND, lib_erasebkgnd},
        {WM_SETTINGCHANGE, lib_setchange}, {WM_SYSCOMMAND, lib_syscommand},
        {WM_USER_STOPTHREAD, lib_stopthread}, {WM_CHAR, lib_char},
        {WM_KEYDOWN, lib_keydown},         {WM_SYSKEYDOWN, lib_keydown},
        {WM_KEYUP, lib_keyup},             {WM_SYSKEYUP, lib_keyup},
        {WM_LBUTTONDOWN, lib_mbutton},     {WM_MBUTTONDOWN, lib_mbutton},
        {WM_RBUTTONDOWN, lib_mbutton},     {WM_LBUTTONDBLCLK, lib_mbutton},
        {WM_MBUTTONDBLCLK, lib_mbutton},   {WM_RBUTTONDBLCLK, lib_mbutton},
        {WM_LBUTTONUP, lib_mouse},         {WM_MBUTTONUP, lib_mouse},
        {WM_RBUTTONUP, lib_mouse},         {WM_MOUSEMOVE, lib_mouse},
        {WM_POWERBROADCAST, lib_power},    {WM_USER_SETCURSOR, lib_setcursor},
    };
    // setmsghandler sorts on each insertion, so the table's order is free. MSGHANDLER_MAX must
    // leave room for all of it, since a refused entry goes unnoticed here.
    for (const auto& e : table)
        setmsghandler(e.msg, e.h);
}

bool iskeymessage(uint32_t msg)
{
    return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP;
}

// One message taken from the queue, as the loop's GetMessage/Translate/Dispatch.
void dispatch(const WinMsg& m)
{
    // The filter runs before winlock is taken, so its callback is not called under the lock.
    if (iskeymessage(m.message) && g_hookinstalled && keyfilterhook(HC_ACTION, m.wparam, m.lparam))
        return;   // swallowed by the keyboard filter
    // Held for the whole handler, so the table cannot change under it. A handler must not wait for
    // another thread that needs winlock, or both stand still.
    LOCK wl = getwinlock();
    enterlock(wl);
    // Keys that lib_keydown enters itself are left out here; translating them as well could enter
    // them a second time as characters.
    if (!keytranslatemode && !vkeytocode(m.message, m.wparam))
        displaydevice()->input().translate(m);
    libwindowproc(m.window, m.message, m.wparam, m.lparam);
    leavelock(wl);
}

// Set in the thread that runs windowthread, so that code called there does not wait for itself.
thread_local bool t_windowthread = false;

// What asked for an ending with this status, for the bound's message.
const char* endingof(int status)
{
    if (status == 0)
        return "the window's close";
    if (status == 3)
        return "the lost window or display";
    // Signal endings carry 128 plus the signal's number, so 130 is signal 2.
    return status > 128 ? plat::signalname(status - 128) : "the request to end";
}

// Notes the ending asked for (the first one keeps its status) and, once
// the program asked for the bound, arms it: before anything that can wait,
// such as a message to a standard error that takes nothing.
void askexit(int status)
{
    // The exchange succeeds only while the status is still -1. After a signal's 143, a later
    // request with 0 leaves 143 in place.
    int none = -1;
    g_quitstatus.compare_exchange_strong(none, status);
    if (g_boundquit.load())
        plat::quitwatch_arm(quitboundms.load(), g_quitstatus.load(), endingof(g_quitstatus.load()));
}

// Ends the program with 'status' (the first ending asked for keeps its
// own) through the exit task, which the next thread to run the system
// tasks runs; with none installed, here and now.  Bounded once the
// program asked for it.
void startexit(int status)
{
    askexit(status);
    if (auto add = winaddsystemtask.load())
        add(windowsexittask, 1, 10);
    else
        windowsexittask(0, 0);
}

// The backend lost the window or the display under the program: it ends,
// as a failure.  The window thread's loop is told, and goes on taking
// messages until the window is closed.
void windowlost(const std::string& why, bool)
{
    // Noted before the printing, which may block. startexit notes it again without changing the
    // kept status.
    askexit(3);
    fprintf(stderr, "%s: %s; the game ends\n", plat::programname().c_str(), why.c_str());
    fflush(stderr);
    startexit(3);
}

// The window thread's end: display objects, then the window.
void destroymainwindow(WINDISPLAY* rec, uint32_t hwnd)
{
    if (rec->ddraw && rec->modelist) {
        wlog("Dispose library DirectDraw\n");
        disposewindisplay(rec);
    }
    wlog("Destroy window\n");
    Display* d = displaydevice();
    // When a window is being replaced, the new thread has already opened its own, and the display
    // then no longer holds this one. Closing without the test would take the new window.
    if (d->window() == hwnd)
        d->closewindow();
    // Comes last: the zero ends the message loop and lets closemainwindow stop waiting.
    rec->mainwnd = 0;
}

void windowthread()
{
    t_windowthread = true;
    WINDISPLAY* rec = &windisplay;
    Display* d = displaydevice();
    // Installed before the window is opened, so a loss from the first moment on is reported.
    d->setlosthook(windowlost);
    // The caption is the game's name, not the path it was started by.
    uint32_t hwnd = d->openwindow(rec->width ? rec->width : 640, rec->height ? rec->height : 480,
                                  rec->fullscreen != 0, plat::programname());
    // Made even when no window could be opened, because openmainwindow waits for the event before
    // it looks at anything else.
    EVENT ev = createevent();
    g_startevent = ev;
    // Waking is not enough: the flag is tested again, so a wake-up before the go-ahead just waits
    // once more.
    while (!g_startgo.load())
        waitevent(ev);
    // Withdrawn before it is removed, so a later load finds null and not a removed event.
    g_startevent = nullptr;
    removeevent(ev);
    if (!hwnd) {
        logprintf(&winloglevel, 0, "[WIND] failed to create the main window\n");
        display_threadend();
        --g_threadalive;   // ends the opener's wait
        return;
    }
    wlog("[WIND] creating new window\n");
    if (rec->fullscreen)
        d->showcursor(false);
    capslockstate = 0;
    if (!keyremap.load())
        for (int light = 0; light < 3; ++light)
            setkeylight(light, 0);
    // Must precede clearing g_startgo: the opener returns mainwnd as soon as it sees the 0.
    rec->mainwnd = hwnd;
    // Drops a stop request left from an earlier window, which would close this one at once.
    g_stoprequest = 0;
    g_startgo = 0;

    wlog("[WIND] starting message loop\n");
    if (rec->fullscreen) {
        d->raise();
        rec->clientx = rec->clienty = 0;
    }
    g_appactive = 1;
    bool cursorhidden = rec->fullscreen != 0;
    while (rec->mainwnd.load() == hwnd) {
        WinMsg m;
        // The wait is bounded, so the stop request and the cursor are looked after even when no
        // message comes.
        if (d->getmessage(m, 20)) {
            if (m.message == WM_QUIT) {
                wlog("quit message recieved - installing windowsexittask\n");
                // A quit does not leave the loop. The exit task ends the program from whichever
                // thread runs the system tasks, and this window keeps answering until then.
                startexit((int)m.wparam);
            } else {
                dispatch(m);
            }
        }
        if (g_stoprequest.exchange(0)) {
            destroymainwindow(rec, hwnd);
        } else if (rec->fullscreen) {
            // Full screen: no cursor while active (unless someone draws).
            bool hide = g_appactive.load() && !ddrawsurfacelocked();
            // The cursor is touched only when the wanted state changes, not on each turn of the
            // loop.
            if (hide != cursorhidden) {
                d->showcursor(!hide);
                cursorhidden = hide;
            }
        }
    }
    wlog("message loop terminated\n");
    display_threadend();
    // The count drops last, since a waiting opener or closer goes on as soon as it sees the thread
    // gone.
    --g_threadalive;
}

bool onwindowthread() { return t_windowthread; }

void runexitfuncs()
{
    // Both exitprogramstatus and a normal exit() lead here; the exchange lets the first one
    // through and turns later or nested calls away.
    if (g_exitran.exchange(1))
        return;
    std::vector<void (*)()> fns;
    {
        // The list is copied and the lock released before the calls, so an exit function may call
        // addexitfunc without blocking. What it adds then is no longer run.
        std::lock_guard<std::mutex> l(g_exitlock);
        fns = g_exitfuncs;
    }
    // Last added runs first, as with atexit, so later parts shut down before those they were built
    // on.
    for (auto it = fns.rbegin(); it != fns.rend(); ++it)
        (*it)();
}

} // namespace

std::atomic<void (*)()> windowchangefunc{countwindowchange};

void callwindowchange()
{
    if (auto fn = windowchangefunc.load())
        fn();
}

void runwintasks()
{
    if (auto fn = winrunsystemtasks.load())
        fn();
}

LOCK getwinlock()
{
    // Threads that arrive together still get one and the same lock.
    static std::once_flag once;
    std::call_once(once, [] { winlock = createlock(); });
    return winlock.load();
}

void locklibrary() { enterlock(getwinlock()); }
void unlocklibrary() { leavelock(getwinlock()); }

// Replaces, adds or, with a null handler, removes. The result is 0 when there was nothing to
// remove or the table is full.
int setmsghandler(uint32_t msg, MSGHANDLER handler)
{
    LOCK wl = getwinlock();
    enterlock(wl);
    int r = 0;
    int i = findhandler(msg);
    if (i >= 0) {
        if (handler) {
            g_handlers[i].handler = handler;
        } else {
            // The largest value sorts the removed entry to the end, where the smaller count cuts
            // it off. The sort must come before the decrement to reach the last entry: 1, 5, 8
            // without 5 becomes 1, 8, 0x7FFFFFFF with a count of 2.
            g_handlers[i].msg = 0x7FFFFFFF;
            sorthandlers();
            --g_handlercount;
        }
        r = 1;
    } else if (handler && g_handlercount < MSGHANDLER_MAX) {
        g_handlers[g_handlercount++] = {msg, handler};
        sorthandlers();
        r = 1;
    }
    leavelock(wl);
    return r;
}

MSGHANDLER findmsghandler(uint32_t msg)
{
    LOCK wl = getwinlock();
    enterlock(wl);
    int i = findhandler(msg);
    MSGHANDLER h = i >= 0 ? g_handlers[i].handler : nullptr;
    leavelock(wl);
    return h;
}

int msghandlercount()
{
    LOCK wl = getwinlock();
    enterlock(wl);
    int n = g_handlercount;
    leavelock(wl);
    return n;
}

int msghandlerlist(uint32_t* out, int max)
{
    LOCK wl = getwinlock();
    enterlock(wl);
    // The list comes out in ascending message order, and a small max cuts off the highest numbers.
    int n = std::min(max, g_handlercount);
    for (int i = 0; i < n; ++i)
        out[i] = g_handlers[i].msg;
    leavelock(wl);
    return n;
}

intptr_t libwindowproc(uint32_t hwnd, uint32_t msg, uint32_t wp, uint32_t lp)
{
    intptr_t result = 0;
    int i = findhandler(msg);   // the loop holds winlock
    MSGHANDLER h = i >= 0 ? g_handlers[i].handler : nullptr;
    logprintf(&winloglevel, 2, "MSG=%08x [%1x %08x %08x] %c\n", msg, hwnd ? 1 : 0, wp, lp, h ? '=' : ';');
    // The handler's result counts only when it returns nonzero; otherwise defwindowproc decides
    // the answer.
    if (h && h(&windisplay, hwnd, msg, wp, lp, &result))
        return result;
    return defwindowproc(hwnd, msg, wp, lp);
}

intptr_t defwindowproc(uint32_t hwnd, uint32_t msg, uint32_t wp, uint32_t)
{
    if (msg != WM_SYSCOMMAND || !formainwindow(hwnd))
        return 0;
    switch (wp & 0xFFF0) {
    case SC_MINIMIZE: displaydevice()->minimise(); break;
    case SC_RESTORE: displaydevice()->raise(); break;
    // Posted rather than acted on, so that closing goes through the WM_CLOSE handler like any
    // other close.
    case SC_CLOSE: displaydevice()->post(WM_CLOSE, 0, 0); break;
    default: break;
    }
    return 0;
}

// Starts a new window thread, waits until it is parked, stops the thread of an existing window and
// then releases the new one. Returns the new window's handle, or 0 when the thread or its window
// could not be made.
uint32_t openmainwindow(int width, int height, int fullscreen)
{
    WINDISPLAY* rec = &windisplay;
    getwinlock();
    logprintf(&winloglevel, 1, "[WIND] openmainwindow(%d,%d,%d)\n", width, height, fullscreen);
    // The name is taken once, from the program's first argument, unless checkinstance has already
    // set it.
    if (g_classcount++ == 0 && g_classname.empty()) {
        auto args = plat::splitcommandline(plat::commandline());
        g_classname = args.empty() ? "DLL" : args[0];
    }
    if (!g_handlersready) {
        {
            std::lock_guard<std::mutex> l(g_keylock);
            g_ringsize = 32;
            g_ringread = g_ringwrite = 0;
        }
        registerhandlers();
        g_handlersready = true;
    } else if (rec->mainwnd.load() && (fullscreen != 0) != (rec->fullscreen != 0)) {
        return 1;   // only re-centred: the window stays as it is
    }
    g_appactive = 1;
    rec->width = width;
    rec->height = height;
    rec->fullscreen = fullscreen ? 1 : 0;

    displaydevice();   // made here, so the backend's own set-up belongs to a lasting thread
    g_startgo = 0;
    // Counted before the thread exists; otherwise waitwindowthread could see 0 and give up before
    // the thread has started.
    ++g_threadalive;
    if (!createthread(windowthread, 0, 1, &g_thread)) {
        --g_threadalive;
        return 0;
    }
    // The event appears after the attempt to open the window, whether it worked or not.
    waitwindowthread([] { return g_startevent.load() != nullptr; });
    if (uint32_t old = rec->mainwnd.load()) {
        // The new thread is still parked on its event: the old one stops.
        displaydevice()->queue().post({old, WM_USER_STOPTHREAD, 0, 0});
        while (g_threadalive.load() > 1)   // until the old thread has ended
            threadsleep(0);
    }
    // The flag goes before the event. The other way round, the thread could wake, still see 0 and
    // wait again with no further signal coming.
    g_startgo = 1;
    if (EVENT ev = g_startevent.load())
        setevent(ev);
    // Ends when the thread has put its window in place, or when it stopped because it had none.
    waitwindowthread([] { return g_startgo.load() == 0; });
    return rec->mainwnd.load();
}

void closemainwindow()
{
    WINDISPLAY* rec = &windisplay;
    if (rec->mainwnd.load()) {
        wlog("[WIND] closemainwindow\n");
        // An activation callback still installed is taken as audio still running, and the window
        // may not go before it.
        if (g_activatecb.load()) {
            ABORTPOS();
            fatalabort("closemainwindow - YOU MUST SHUT DOWN AUDIO FIRST.  CALL SNDrestore()\n");
        }
        wlog("[WIND] stopping main window thread\n");
        if (onwindowthread()) {
            // Closing from a handler (an exit function, say): no waiting for ourselves.
            destroymainwindow(rec, rec->mainwnd.load());
            if (g_classcount > 0)
                --g_classcount;
            return;
        }
        // The thread destroys its own window. This side waits first for mainwnd to become 0 and
        // then for the thread itself to end.
        sendwinmessage(WM_USER_STOPTHREAD, 0, 0);
        waitwindowthread([rec] { return rec->mainwnd.load() == 0; });
        // The thread ends right after it forgets the window.
        while (g_threadalive.load())
            threadsleep(0);
        rec->mainwnd = 0;
        wlog("[WIND] main window has closed\n");
    }
    if (g_classcount > 0)
        --g_classcount;
}

// Posts to the main window without waiting for the handling. Mind the order: lparam comes before
// wparam, so a system command goes in the last argument. Returns 0 with no window or a full queue.
int sendwinmessage(uint32_t msg, uint32_t lparam, uint32_t wparam)
{
    uint32_t hwnd = windisplay.mainwnd.load();
    if (!hwnd)
        return 0;
    if (!displaydevice()->queue().post({hwnd, msg, wparam, lparam})) {
        logprintf(&winloglevel, 0, "sendwinmessage = %d\n", 1816);   // queue full
        return 0;
    }
    return 1;
}

uint32_t getmainhwnd() { return windisplay.mainwnd.load(); }
int isappactive() { return g_appactive.load() && windisplay.mainwnd.load() ? 1 : 0; }
int windowthreadalive() { return g_threadalive.load(); }

// ---- Key ring ----

void keybufput(uint32_t code, uint32_t scan, uint32_t extended)
{
    std::lock_guard<std::mutex> l(g_keylock);
    // The modifiers are stored with the key because they may have been released by the time it is
    // read and translated.
    g_ring[g_ringwrite] = {(uint8_t)(extended ? 1 : 0), (uint8_t)scan, (uint16_t)code, keymodifiers()};
    g_ringwrite = (g_ringwrite + 1) % g_ringsize;
    // With 31 keys waiting in a ring of 32, the next one makes both positions equal, which would
    // read as empty; moving the read position on prevents that.
    if (g_ringwrite == g_ringread)
        g_ringread = (g_ringread + 1) % g_ringsize;   // full: the oldest goes
}

static uint32_t keybuftake(bool consume)
{
    std::lock_guard<std::mutex> l(g_keylock);
    while (g_ringread != g_ringwrite) {
        const KeyEntry& e = g_ring[g_ringread];
        // Entries without a code are translated now. If that gives nothing, the entry is dropped
        // and the next one tried, even when merely peeking.
        uint32_t code = e.code ? e.code : translatekeyas(e.scan, e.modifiers);
        if (code) {
            if (consume)
                g_ringread = (g_ringread + 1) % g_ringsize;
            // The scan code sits in the upper half and the key code in the lower: scan 0x3B with
            // code 0x3B00 gives 0x003B3B00.
            return ((uint32_t)e.scan << 16) | (code & 0xFFFF);
        }
        g_ringread = (g_ringread + 1) % g_ringsize;
    }
    return 0;
}

uint32_t keybufread() { return keybuftake(true); }
uint32_t keybufpeek() { return keybuftake(false); }

int setkeybufsize(int n)
{
    std::lock_guard<std::mutex> l(g_keylock);
    // A size of n holds n - 1 keys, so 1 keeps none at all. Keys waiting in the ring are
    // discarded.
    g_ringsize = std::clamp(n, 1, 32);
    g_ringread = g_ringwrite = 0;
    return 0;
}

uint32_t vkeytocode(uint32_t msg, uint32_t vk)
{
    // 33 (page up) and 123 (F12) bound the keys that have a code here; key releases give 0.
    if ((msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN) || vk < 33 || vk > 123)
        return 0;
    // F1 to F10 follow one another in steps of 0x100, so F3 is 0x3B00 + 0x200 = 0x3D00. F11 and
    // F12 do not continue the row and are listed below.
    if (vk >= VK_F1 && vk <= VK_F10)
        return 0x3B00 + (vk - VK_F1) * 0x100;
    switch (vk) {
    case VK_PRIOR: case VK_NUMPAD0 + 9: return 0x4900;
    case VK_NEXT: case VK_NUMPAD0 + 3: return 0x5100;
    case VK_END: case VK_NUMPAD0 + 1: return 0x4F00;
    case VK_HOME: case VK_NUMPAD0 + 7: return 0x4700;
    case VK_LEFT: case VK_NUMPAD0 + 4: return 0x4B00;
    case VK_UP: case VK_NUMPAD0 + 8: return 0x4800;
    case VK_RIGHT: case VK_NUMPAD0 + 6: return 0x4D00;
    case VK_DOWN: case VK_NUMPAD0 + 2: return 0x5000;
    case VK_INSERT: case VK_NUMPAD0: return 0x5200;
    case VK_DELETE: return 0x5300;
    case VK_NUMPAD0 + 5: return 0x4C00;
    case VK_F11: return 0x8700;
    case VK_F12: return 0x8800;
    default: return 0;
    }
}

// ---- Keyboard filter ----

void setkeyfilter(int filter, int (*callback)(int, int))
{
    // Flag and callback are set before the filter is switched on, so dispatch does not run it with
    // the old ones.
    g_filterflag = filter;
    g_filtercb = callback;
    if (!g_hookinstalled)
        g_hookinstalled = 1;
    g_hookwanted = 1;
}

void removekeyfilter()
{
    if (windisplay.fullscreen) {
        g_hookinstalled = 0;
        g_hookwanted = 0;
    }
}

int keyfilterhook(int code, uint32_t vk, uint32_t lparam)
{
    if (code != HC_ACTION || !isappactive())
        return 0;
    InputState& in = displaydevice()->input();
    bool ctrl = in.keydown(DIK_LCONTROL) || in.keydown(DIK_RCONTROL);
    // -1 means that the key is not filtered. Otherwise the pair names the combination by scan
    // codes, such as 56 and 15 for Alt+Tab, or is 0 and the virtual key for a key filtered alone.
    int first = -1, second = 0;
    // Alt combinations are filtered only when the flag asks for it; Ctrl+Escape and the single
    // keys below do not depend on it.
    if (g_filterflag && lparam_alt(lparam)) {
        if (vk == VK_TAB)
            first = 56, second = 15;
        else if (vk == VK_ESCAPE)
            first = 56, second = 1;
        else if (vk == VK_SPACE && ctrl)
            first = 56, second = 57;
    } else if (ctrl) {
        if (vk == VK_ESCAPE)
            first = 29, second = 1;
    } else if (vk == VK_LWIN || vk == VK_RWIN || vk == VK_APPS || vk == VK_SNAPSHOT) {
        first = 0, second = (int)vk;
    }
    if (first < 0)
        return 0;
    auto cb = g_filtercb.load();
    // Nonzero makes dispatch drop the message. The callback decides, and with none the key is
    // swallowed.
    return cb ? (cb(first, second) ? 1 : 0) : 1;
}

void setactivatefunc(void (*fn)(int)) { g_activatecb = fn; }

// ---- Exit ----

int addexitfunc(void (*fn)())
{
    static std::once_flag once;
    // Registered once, so the functions also run when the program ends through a plain exit().
    std::call_once(once, [] { std::atexit(runexitfuncs); });
    std::lock_guard<std::mutex> l(g_exitlock);
    g_exitfuncs.push_back(fn);
    return 0;
}

void exitprogram()
{
    exitprogramstatus(0);
}

void exitprogramstatus(int status)
{
    // Static destructors would run under live threads: run only ours.
    runexitfuncs();
    // _Exit need not write out buffered files, so they are flushed first, after the exit functions
    // had their chance to print.
    std::fflush(nullptr);
    std::_Exit(status);
}

int windowsexittask(int32_t, int32_t)
{
    logprintf(nullptr, 0, "System task forcing exit.\n");
    ddrawunsetwindow();
    // Taken off the list before exiting, so the task is not started again while the exit functions
    // run.
    if (auto rm = winremovesystemtask.load())
        rm(windowsexittask);
    // -1, no ending asked for, becomes status 0.
    exitprogramstatus(std::max(g_quitstatus.load(), 0));
}

void quitprogram(int status)
{
    // With a window the request goes through its queue, and the message loop turns it into
    // startexit. Without one, or when posting fails, startexit is called here.
    if (windowthreadalive() && displaydevice()->postquit(status))
        return;
    startexit(status);
}

void catchquitsignals()
{
    // Set before the signals are caught, so that the first one is already bounded.
    g_boundquit = true;
    plat::quitsignals_catch([](int sig) {
        // Noted before the message is printed, as printing can block. Signal 15 gives status 143.
        askexit(128 + sig);
        fprintf(stderr, "%s: %s: the game ends\n", plat::programname().c_str(), plat::signalname(sig));
        quitprogram(128 + sig);
    });
}

// ---- Window services for other threads ----


void foregroundmainwindow()
{
    // Another thread posts the restore command instead; lib_syscommand passes it to defwindowproc,
    // which raises the window on its own thread.
    if (onwindowthread())
        displaydevice()->raise();
    else
        sendwinmessage(WM_SYSCOMMAND, 0, SC_RESTORE);
}

void showmainwindow(int hide)
{
    if (onwindowthread())
        hide ? displaydevice()->minimise() : displaydevice()->raise();
    else
        sendwinmessage(WM_SYSCOMMAND, 0, hide ? SC_MINIMIZE : SC_RESTORE);
}

void setmousexy(WINDISPLAY*, int x, int y)
{
    // Both coordinates travel packed in lparam, and lib_setcursor unpacks them on the window
    // thread.
    sendwinmessage(WM_USER_SETCURSOR, makelparam(x, y), 0);
}

std::atomic<int> exitonsecondinstance{1};

int checkinstance(const char* name)
{
    static std::mutex lock;
    // Kept for the life of the process, since the lock is what tells a second instance of this
    // one.
    static InstanceLock* held = nullptr;
    std::lock_guard<std::mutex> l(lock);
    if (g_classname.empty()) {
        auto args = plat::splitcommandline(plat::commandline());
        g_classname = name ? name : args.empty() ? "DLL" : args[0];
    }
    // Once the lock is held, further calls succeed at once, whatever name they give.
    if (held)
        return 0;
    std::string lockname = name ? name : g_classname;
    // A lock name is a file name: keep only the program's own name.
    size_t slash = lockname.find_last_of("/\\");
    // "/usr/games/play" becomes "play".
    if (slash != std::string::npos)
        lockname = lockname.substr(slash + 1);
    held = plat::instance_acquire(lockname);
    if (held)
        return 0;
    // exitprogram does not return, so the 1 below reaches the caller only when this switch is off.
    if (exitonsecondinstance.load())
        exitprogram();
    return 1;
}

// ---- Background thread ----

namespace {
std::atomic<void (*)()> g_bgfunc{nullptr};
std::atomic<EVENT> g_bgevent{nullptr};
std::atomic<int> g_bgrunning{0};
std::mutex g_bglock;

void backgroundthread()
{
    EVENT ev = createevent();
    g_bgevent = ev;
    // The function is loaded again on each turn, so it can be exchanged while the thread runs;
    // null ends the thread.
    while (auto fn = g_bgfunc.load()) {
        fn();
        waitevent(ev);
    }
    g_bgevent = nullptr;
    removeevent(ev);
    // Cleared last, because setbackgroundfunc(nullptr) returns on seeing it and a new thread may
    // then start.
    g_bgrunning = 0;
}
} // namespace

EVENT setbackgroundfunc(void (*fn)())
{
    std::lock_guard<std::mutex> l(g_bglock);
    if (fn) {
        g_bgfunc = fn;
        // A running thread picks up the new function at its next wake-up, with no second thread
        // started.
        if (g_bgrunning.load())
            return g_bgevent.load();
        g_bgrunning = 1;
        THREAD rec;
        if (!createthread(backgroundthread, 0, 3, &rec)) {
            g_bgrunning = 0;
            g_bgfunc = nullptr;
            return nullptr;
        }
        // The caller gets the event back, so it must exist before this returns.
        while (!g_bgevent.load())
            threadsleep(0);
        return g_bgevent.load();
    }
    g_bgfunc = nullptr;
    // The event is set again on each turn until the thread has seen the null function and ended.
    // Called from the background function itself, this would wait for ever.
    while (g_bgrunning.load()) {
        if (EVENT ev = g_bgevent.load())
            setevent(ev);
        threadsleep(0);
    }
    return nullptr;
}

void backgroundtick()
{
    // Wakes the background thread for one more run of its function; without a thread there is no
    // event and nothing happens.
    if (EVENT ev = g_bgevent.load())
        setevent(ev);
}
