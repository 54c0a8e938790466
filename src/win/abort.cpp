// Fatal abort and log.
#include "win/abort.h"

#include "platform/debugout.h"
#include "platform/msgbox.h"
#include "win/mono.h"
#include "win/threads.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Reports a fatal error and ends the process, and separately prints log text filtered by level. A
// reporting site stores its position in the thread's own variables, then calls fatalabort, which
// builds the message, gives a hook the chance to cancel, appends the positions, shows the box and
// exits with status 3. One atomic flag admits a single report at a time. Settings and hooks are
// atomics, so other threads may change them while the program runs.
thread_local const char* abortfile;
thread_local const char* abortfunction;
thread_local int32_t abortline;
thread_local const char* calledfromfile;
thread_local const char* calledfromfunction;
thread_local int32_t calledfromline;

std::atomic<int> abortonerror{1};
std::atomic<int> abortposlines{1};
std::atomic<int> abortbreak{0};
std::atomic<int> abortmemdump{0};

std::atomic<AbortHook> aborthook{nullptr};
std::atomic<AbortVoidHook> abortprehook{nullptr};
std::atomic<AbortLockHook> abortlockhook{nullptr};
std::atomic<AbortVoidHook> aborttimerhook{nullptr};
std::atomic<AbortVoidHook> abortokhook{nullptr};

std::atomic<int> logoutput{2};
std::atomic<void (*)(const char*)> logmonohook{monoputs};

// Set while a fatal message is handled; never cleared on the stopping
// path, so a second report (another thread, a hook, an exit handler)
// returns and the first message stays the one shown.
static std::atomic<int> g_inabort{0};

// System-modal: no other window of the system takes input meanwhile.
static const unsigned MB_SYSTEMMODAL_ = 0x1000;

enum { MESSAGEMAX = 512, POSLINEMAX = 256, LOGMAX = 1024 };

const char* abortsourcepath(const char* file)
{
    if (!file)
        return nullptr;
    const char* p = strstr(file, "src/");
    const char* last = nullptr;
    while (p) {
        last = p;
        p = strstr(p + 1, "src/");
    }
    return last ? last + 4 : file;
}

// Appends text to the message, cutting it at the buffer's end.
static void append(char* msg, const char* text)
{
    size_t used = strlen(msg);
    // The message holds at most 511 characters, so the size left is at least 1 and the terminator
    // always fits.
    snprintf(msg + used, MESSAGEMAX - used, "%s", text);
}

static void appendposition(char* msg, const char* prefix, const char* file, int line, const char* function)
{
    char pos[POSLINEMAX];
    snprintf(pos, sizeof pos, "%sFILE %s LINE %d FUNCTION %s\n", prefix, file, line, function ? function : "");
    append(msg, pos);
}

[[noreturn]] static void endprocess()
{
    // exit runs the exit handlers here with the in-progress flag still set, so a fatal report from
    // one of them returns at once.
    if (isthreadcurrent(nullptr)) {
        exit(3);
    }
    // Another thread: end at once, without the exit handlers.
    fflush(stdout);
    fflush(stderr);
    _Exit(3);
}

void abortreset()
{
    g_inabort = 0;
}

int abortinprogress()
{
    return g_inabort.load();
}

void fatalabort(const char* format, ...)
{
    // Tests and sets in one atomic step, so of two threads reporting together only one goes on.
    if (g_inabort.exchange(1))
        return;

    char msg[MESSAGEMAX] = "";
    if (format) {
        va_list ap;
        va_start(ap, format);
        vsnprintf(msg, sizeof msg, format, ap);
        va_end(ap);
    }

    // The hook gets the message without its position lines. A result of 0 clears the flag, so
    // later reports are handled again, and returns to the reporting site.
    if (AbortHook hook = aborthook.load()) {
        if (hook(msg) == 0) {
            g_inabort = 0;
            return;
        }
    }

    if (abortposlines) {
        if (abortfile)
            appendposition(msg, "", abortfile, abortline, abortfunction);
        if (calledfromfile)
            appendposition(msg, "CALLED FROM ", calledfromfile, calledfromline, calledfromfunction);
    }

    if (abortbreak) {
        plat::debugoutput(msg);
        plat::debugbreak();
    }

    if (AbortVoidHook pre = abortprehook.load())
        pre();
    // A lock handed over by the hook stays held while the box is open and is left before the
    // process ends, so it is free when exit handlers run.
    LOCK lock = nullptr;
    if (AbortLockHook lh = abortlockhook.load())
        lock = lh();
    if (AbortVoidHook th = aborttimerhook.load())
        th();

    // The cursor is the display layer's: its lock hook shows it.
    int answer = plat::messagebox(msg, "Abort message:",
                                  plat::MB_OKCANCEL | plat::MB_ICONEXCLAMATION | MB_SYSTEMMODAL_ |
                                      plat::MB_SETFOREGROUND);

    // The dump hook runs only when the box is answered with OK and abortmemdump is not 0. The
    // message is printed first, to head the hook's output.
    if (answer == plat::IDOK && abortmemdump) {
        if (AbortVoidHook ok = abortokhook.load()) {
            printf("%s", msg);
            ok();
        }
    }

    if (lock)
        leavelock(lock);
    endprocess();
}

void logprintf(const int* level, int lvl, const char* format, ...)
{
    // With *level at 2, calls with lvl up to 2 print and lvl 3 is dropped.
    if (level && *level < lvl)
        return;
    char text[LOGMAX];
    va_list ap;
    va_start(ap, format);
    // Longer text is cut to 1023 characters.
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    switch (logoutput.load()) {
    case 1:
        plat::debugoutput(text);
        break;
    case 2:
        fputs(text, stdout);
        fflush(stdout);
        break;
    case 3:
        if (auto mono = logmonohook.load())
            mono(text);
        break;
    default:
        break;
    }
}
