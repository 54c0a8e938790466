// The process's refused-packet, garbage and resend counts.
#include "cmn/netstats.h"

#include <atomic>

namespace {

std::atomic<uint32_t> g_dropped[NETDROP_KINDS];
std::atomic<uint32_t> g_garbage{0};
std::atomic<uint32_t> g_resent{0};

} // namespace

void netstats_drop(NETDROP where, uint32_t n)
{
    // A kind outside the table is ignored; NETDROP_KINDS is the array's size, so it is refused
    // too.
    if (where >= 0 && where < NETDROP_KINDS)
        g_dropped[where].fetch_add(n, std::memory_order_relaxed);
}

void netstats_garbage(uint32_t bytes)
{
    g_garbage.fetch_add(bytes, std::memory_order_relaxed);
}

void netstats_resent(uint32_t n)
{
    g_resent.fetch_add(n, std::memory_order_relaxed);
}

NETSTATS netstats()
{
    // The sum is built from the values just loaded, not from second loads, so dropped matches by
    // even while other threads add. The counters are still read one after another, not as one
    // snapshot.
    NETSTATS s{};
    for (int i = 0; i < NETDROP_KINDS; i++) {
        s.by[i] = g_dropped[i].load(std::memory_order_relaxed);
        s.dropped += s.by[i];
    }
    s.garbage = g_garbage.load(std::memory_order_relaxed);
    s.resent = g_resent.load(std::memory_order_relaxed);
    return s;
}

void netstats_reset()
{
    for (auto& d : g_dropped)
        d = 0;
    g_garbage = 0;
    g_resent = 0;
}
