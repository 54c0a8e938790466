// Free memory from /proc/meminfo, and the screen-saver flag.
#include "platform/sysinfo.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#ifdef KESTO_HAVE_SDL
#include <SDL.h>
#endif

namespace plat {

namespace {

std::atomic<uint64_t> g_fixedfree{UINT64_MAX};
std::atomic<bool> g_saver{false};

// The value in kB of one "Name:   1234 kB" line; false when it is not there.
bool field(const std::string& text, const char* name, uint64_t* kb)
{
    size_t at = 0;
    const size_t n = strlen(name);
    while ((at = text.find(name, at)) != std::string::npos) {
        if ((at == 0 || text[at - 1] == '\n') && text.compare(at + n, 1, ":") == 0) {
            *kb = strtoull(text.c_str() + at + n + 1, nullptr, 10);
            return true;
        }
        at += n;
    }
    return false;
}

} // namespace

uint64_t meminfo_free(const std::string& text)
{
    uint64_t available = 0, swapfree = 0;
    field(text, "MemAvailable", &available);
    field(text, "SwapFree", &swapfree);
    // Both in kB: the sum stays far below 2^64 bytes.
    return (available + swapfree) * 1024;
}

uint64_t freememory()
{
    uint64_t fixed = g_fixedfree.load();
    if (fixed != UINT64_MAX)
        return fixed;
    std::ifstream f("/proc/meminfo");
    if (!f)
        return 0;
    std::stringstream s;
    s << f.rdbuf();
    return meminfo_free(s.str());
}

void setfreememory(uint64_t bytes)
{
    g_fixedfree = bytes;
}

void setscreensaverrunning(bool on)
{
    g_saver = on;
#ifdef KESTO_HAVE_SDL
    // Only once the real window's video system is up; headless the flag
    // is all there is.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        if (on)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }
#endif
}

bool screensaverrunning()
{
    return g_saver.load();
}

} // namespace plat
