// The input lag a player feels: from the moment an own input record goes
// out (its frame's keys just read) to the moment the game takes the
// combined input that holds it.  In lockstep the n-th combined input since
// a barrier holds every machine's n-th record, so the send times are kept
// by count.
#include <algorithm>

#include "netgame/commstate.h"
#include "platform/clock.h"

namespace {

constexpr double FRAMEMS = 1000.0 / 30.0;

} // namespace

void commlagsent(CommSession* s)
{
    s->sentms[s->ownsent & (COMM_LAGKEPT - 1)] = plat::tickcount();
    s->ownsent++;
}

void commlagtaken(CommSession* s)
{
    if (!s->lockstep || s->taken >= s->ownsent || s->ownsent - s->taken > COMM_LAGKEPT)
        return;
    const uint32_t ms = plat::tickcount() - s->sentms[s->taken & (COMM_LAGKEPT - 1)];
    s->lagms[std::min(ms, (uint32_t)COMM_LAGBINS - 1)]++;
}

COMMLAG commlagof(CommSession* s)
{
    CommLock l(s);
    COMMLAG r{};
    double sum = 0;
    for (uint32_t ms = 0; ms < COMM_LAGBINS; ms++) {
        r.samples += s->lagms[ms];
        sum += (double)ms * s->lagms[ms];
    }
    if (!r.samples)
        return r;
    r.average = sum / r.samples / FRAMEMS;
    uint64_t below = 0;
    for (uint32_t ms = 0; ms < COMM_LAGBINS; ms++) {
        below += s->lagms[ms];
        if (below * 100 >= (uint64_t)r.samples * 99) {
            r.p99 = ms / FRAMEMS;
            break;
        }
    }
    return r;
}

void commlagreset(CommSession* s)
{
    CommLock l(s);
    std::fill(std::begin(s->lagms), std::end(s->lagms), 0u);
}
