// Signals that ask the program to end, and the bound on its ending.
#include "platform/quit.h"
#include "platform/path.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace plat {

namespace {

const int QUITSIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};
std::atomic<bool> g_armed{false};

// The handler only hands the signal on: a write is safe in any state the
// interrupted code left.
void onsignal(int sig)
{
    const int saved = errno;
    const unsigned char c = (unsigned char)sig;
    ssize_t n = write(g_pipe[1], &c, 1);
    (void)n;   // a full pipe already holds a request to end
    errno = saved;
}

void watchsignals(void (*callback)(int))
{
    bool asked = false;
    for (;;) {
        unsigned char c;
        const ssize_t n = read(g_pipe[0], &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n != 1)
            return;
        if (asked) {
            char text[256];
            snprintf(text, sizeof text, "%s: %s again: ending at once\n", programname().c_str(), signalname(c));
            endnow(text, 128 + c);
        }
        asked = true;
        callback(c);
    }
}

bool ignoredatstart(int sig)
{
    struct sigaction old = {};
    return sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN;
}

} // namespace

void endnow(const char* text, int status)
{
    // A standard error that takes nothing (a full pipe) would hold the
    // ending: the message waits for it a moment at most.
    pollfd p = {STDERR_FILENO, POLLOUT, 0};
    if (poll(&p, 1, 100) == 1 && (p.revents & POLLOUT)) {
        ssize_t n = write(STDERR_FILENO, text, strlen(text));
        (void)n;
    }
    std::_Exit(status);
}

bool quitsignals_catch(void (*callback)(int sig))
{
    if (g_pipe[0] >= 0 || pipe2(g_pipe, O_CLOEXEC) != 0)
        return false;
    fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
    try {
        std::thread(watchsignals, callback).detach();
    } catch (...) {
        close(g_pipe[0]);
        close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    struct sigaction sa = {};
    sa.sa_handler = onsignal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    for (int sig : QUITSIGNALS)
        if (!ignoredatstart(sig))
            sigaction(sig, &sa, nullptr);
    return true;
}

void quitwatch_arm(uint32_t ms, int status, const char* what)
{
    if (g_armed.exchange(true))
        return;
    // The message is made now: nothing the ending holds is needed later.
    char buf[512];
    snprintf(buf, sizeof buf, "%s: %s did not end the program within %u ms; ending at once\n",
             programname().c_str(), what, (unsigned)ms);
    std::string text = buf;
    auto watch = [ms, status, text] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        endnow(text.c_str(), status);
    };
    try {
        std::thread(watch).detach();
    } catch (...) {
        // Without a thread there is no bound: the ending goes on unwatched.
    }
}

const char* signalname(int sig)
{
    switch (sig) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

} // namespace plat
