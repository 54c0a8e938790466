// The main window and the window thread: the thread that owns the window,
// takes its messages from the display's queue and dispatches each one
// under winlock through a sorted table of (message, handler) pairs; the
// key ring the key messages feed; the keyboard filter; program exit.
#pragma once
#include <atomic>
#include <cstdint>

#include "cmn/systask.h"
#include "win/threads.h"

struct WINDISPLAY;

// Private messages of the window thread.
enum : uint32_t {
    WM_USER_INITGRAPHICS = 0x0400 + 100,
    WM_USER_SETMODE = 0x0400 + 101,
    WM_USER_STOPTHREAD = 0x0400 + 102,
    WM_USER_SETCURSOR = 0x0400 + 103,   // lParam x, y: place the cursor from another thread
};

// handler(display record, window, message, wParam, lParam, &result):
// nonzero when it handled the message.
using MSGHANDLER = int (*)(WINDISPLAY* rec, uint32_t hwnd, uint32_t msg, uint32_t wp, uint32_t lp,
                           intptr_t* result);
enum { MSGHANDLER_MAX = 128 };

// The window module's lock; created on first use.
extern std::atomic<LOCK> winlock;
LOCK getwinlock();
void locklibrary();
void unlocklibrary();

// Window handle; 0 on failure; 1 when only re-centred.
uint32_t openmainwindow(int width, int height, int fullscreen);
void closemainwindow();
// Posts to the main window: 1 posted, 0 not.
int sendwinmessage(uint32_t msg, uint32_t lparam, uint32_t wparam);
uint32_t getmainhwnd();
// 1 when the application-active flag is set and a main window exists.
int isappactive();
// 1 while the window thread runs (the waits for it end when it stops).
int windowthreadalive();

int setmsghandler(uint32_t msg, MSGHANDLER handler);
MSGHANDLER findmsghandler(uint32_t msg);
int msghandlercount();
// The table's messages in order (tests and reports); returns the count.
int msghandlerlist(uint32_t* out, int max);
// The window procedure: looks the message up and calls its handler.
intptr_t libwindowproc(uint32_t hwnd, uint32_t msg, uint32_t wp, uint32_t lp);

// What the system's default window procedure does (system commands).
intptr_t defwindowproc(uint32_t hwnd, uint32_t msg, uint32_t wp, uint32_t lp);

// Brings the main window forward; hides (minimises) or shows it.
void foregroundmainwindow();
void showmainwindow(int hide);
// Moves the cursor to a client point and gives it an empty shape.
void setmousexy(WINDISPLAY* rec, int x, int y);

// 0 when no other instance runs; a second instance ends the program while
// exitonsecondinstance is on (it is at start), else the result is 1.
extern std::atomic<int> exitonsecondinstance;
int checkinstance(const char* name);

// A function run once per timer tick on its own time-critical thread
// (none stops the thread); the timer's tick calls backgroundtick.
EVENT setbackgroundfunc(void (*fn)());
void backgroundtick();

// Key ring.
void keybufput(uint32_t code, uint32_t scan, uint32_t extended);
uint32_t keybufread();
uint32_t keybufpeek();
int setkeybufsize(int n);
// The key code a key-down's virtual key stands for, 0 for none.
uint32_t vkeytocode(uint32_t msg, uint32_t vk);

// Keyboard filter: swallows system key combinations while active.
void setkeyfilter(int filter, int (*callback)(int first, int second));
void removekeyfilter();
enum { HC_ACTION = 0 };
// 1 when the key is swallowed.
int keyfilterhook(int code, uint32_t vk, uint32_t lparam);

void setactivatefunc(void (*fn)(int active));
// Called after the client area moved or was repainted, and after surfaces
// were recreated; the default counts into windowchangecount.
extern std::atomic<void (*)()> windowchangefunc;
extern std::atomic<uint32_t> windowchangecount;
void callwindowchange();

// Runs the exit functions and ends the process with status 0.
[[noreturn]] void exitprogram();
// The same with the process's exit status.
[[noreturn]] void exitprogramstatus(int status);
int addexitfunc(void (*fn)());
// System task: ends the program from whichever thread runs it, with the
// status of the first ending asked for (0 for the window's close).
int windowsexittask(int32_t arg, int32_t late);
// Any thread: ends the program with 'status' the way the window's close
// does (WM_QUIT, then the exit task); without a window thread, through the
// exit task straight away.
void quitprogram(int status);
// For the program's entry: SIGTERM, SIGINT and SIGHUP end the program as
// the window's close does, with status 128 + the signal's number; and
// every ending asked for (a close, a signal, a lost window or display) is
// bounded: a program still running quitboundms later ends at once, with
// the status asked for.  A window or display lost under the program always
// ends it, with status 3.
void catchquitsignals();
// That bound in ms (tests shorten it).
extern std::atomic<uint32_t> quitboundms;

// The system-task service the waits and WM_QUIT use: the library's
// system tasks unless a test installs its own.  With none the waits only
// sleep and WM_QUIT ends the program straight away.
extern std::atomic<void (*)()> winrunsystemtasks;
extern std::atomic<void (*)(SYSTASKFUNC task, int32_t period, int32_t delay)> winaddsystemtask;
extern std::atomic<void (*)(SYSTASKFUNC task)> winremovesystemtask;
void runwintasks();

// Log level of the module (0 at start).
extern int winloglevel;
