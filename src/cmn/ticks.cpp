// Tick counters.  Written by the timer thread, read everywhere: atomics.
#include "cmn/ticks.h"

#include <atomic>

namespace {

// Every counter is unsigned 32-bit and wraps to 0 after 0xFFFFFFFF, so compare ticks by their
// difference, not directly.
std::atomic<uint32_t> g_ticks{0};
std::atomic<uint32_t> g_systicks{0};
std::atomic<uint32_t> g_elapsedmark{0};
std::atomic<uint32_t> g_timeout{0};

} // namespace

uint32_t getticks()
{
    return g_ticks.load();
}

uint32_t ticksince(uint32_t tick)
{
    return g_ticks.load() - tick;
}

uint32_t elapsedticks()
{
    // One read serves both the new mark and the result: with the mark at 100 and the tick at 130
    // it returns 30 and leaves the mark at 130.
    uint32_t now = g_ticks.load();
    return now - g_elapsedmark.exchange(now);
}

int resetticks()
{
    g_ticks = 0;
    g_elapsedmark = 0;
    g_timeout = 0;
    return 0;
}

void settimeout(uint32_t n)
{
    g_timeout = g_ticks.load() + n;
}

int timedout()
{
    return (int32_t)(g_ticks.load() - g_timeout.load()) >= 0 ? 1 : 0;
}

uint32_t getsystemticks()
{
    return g_systicks.load();
}

void advanceticks()
{
    g_ticks.fetch_add(1);
    g_systicks.fetch_add(1);
}
