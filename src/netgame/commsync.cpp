// The session's waits, sync points and the ready barrier.
#include <atomic>

#include "cmn/pktlayer.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "netgame/commstate.h"
#include "platform/clock.h"

namespace {

std::atomic<void (*)()> g_waitstep{nullptr};

// Every connected machine's field passes the test (under the lock).
template <class Test>
bool everyconnected(CommSession* s, Test test)
{
    CommLock l(s);
    for (QLINK* e = s->connected.head; e; e = e->next)
        if (!test(reinterpret_cast<MACHINE*>(e)))
            return false;
    return true;
}

// Waits until every connected machine sent ready (polling every 2 ticks),
// the abort check answers or none is left; then takes one ready of each.
// Readies are counted, not flagged: a machine that leaves one barrier and
// enters the next sends two back to back, and a flag set twice before this
// wait ended lost the second, leaving both sides waiting for ever.
void waitready(CommSession* s)
{
    auto ready = [](MACHINE* m) { return m->ready != 0; };
    const CommPeerWait w = commpeerwait();
    while (!everyconnected(s, ready) && !commabort(s) && s->connectedmask && !commgiveup(s, w, ready))
        commwaitticks(2);
    CommLock l(s);
    for (int i = 0; i < COMM_MACHINES; i++)
        if (s->machines[i].ready > 0)
            s->machines[i].ready--;
}

void sendready(CommSession* s)
{
    if (!s->linked)
        return;
    commsendcontrol(s, CTL_READY, 0, s->connectedmask);
    commwaitticks(5);
}

void freeall(CommSession* s, QUEUE* q)
{
    while (auto* e = static_cast<PCKTELEM*>(qpop(q)))
        commfreeelement(s, e);
}

} // namespace

void COMM_setwaitstep(void (*step)())
{
    g_waitstep = step;
}

void commstep()
{
    if (auto step = g_waitstep.load()) {
        step();
        return;
    }
    if (isthreadcurrent(nullptr)) {
        runsystemtasks(0);
        plat::gameidle();
    } else {
        threadsleep(1);
    }
}

CommPeerWait commpeerwait()
{
    return CommPeerWait{getticks() + (uint32_t)packetlayertimeout()};
}

void commrearm(CommPeerWait* w)
{
    *w = commpeerwait();
}

bool commwaitover(const CommPeerWait& w)
{
    return (int32_t)(getticks() - w.end) >= 0;
}

void commwaitticks(uint32_t n)
{
    const uint32_t end = getticks() + n;
    while ((int32_t)(getticks() - end) < 0)
        commstep();
}

void commemptyqueues(CommSession* s)
{
    CommLock l(s);
    s->framecounter = 0;
    s->framestamp = 0;
    for (QUEUE* q : {&s->outgoing, &s->relay, &s->combined})
        freeall(s, q);
    for (int i = 0; i < COMM_MACHINES; i++) {
        MACHINE& m = s->machines[i];
        freeall(s, &m.input);
        m.ready = 0;
        for (INFO*& b : m.block) {
            commfreeblock(b);
            b = nullptr;
        }
    }
    s->inflight = 0;
    s->taken = 0;
    s->ownsent = 0;
    s->digest = 0;
    for (uint32_t& d : s->digests)
        d = 0;
}

int commsyncpoint(CommSession* s)
{
    if (!s->linked) {
        commemptyqueues(s);
        return 0;
    }
    commenter(s);
    s->deadline = getticks() + COMM_DEADLINE;
    int counter;
    {
        CommLock l(s);
        counter = s->local->syncvalue % 31 + 1;
        s->local->syncvalue = counter;
    }
    // Guests announce first; the host's answer releases them.
    if (!commishost(s))
        commsendcontrol(s, CTL_SYNC, (uint32_t)counter, s->connectedmask);
    auto arrived = [counter](MACHINE* m) { return m->syncvalue == counter; };
    const CommPeerWait w = commpeerwait();
    int met = 0;
    for (;;) {
        if (!s->linked || !s->connectedmask || commabort(s))
            break;
        if (everyconnected(s, arrived)) {
            met = 1;
            break;
        }
        if (!commgiveup(s, w, arrived))
            commstep();
    }
    if (met) {
        if (commishost(s))
            commsendcontrol(s, CTL_SYNC, (uint32_t)counter, s->connectedmask);
        commbarrier(s, nullptr, 0);
        // The barrier may have given up on the machines.
        met = s->linked && s->connectedmask;
    }
    commleave(s);
    return met;
}

void commbarrier(CommSession* s, void (*middle)(CommSession* s, int value), int value)
{
    s->syncing = 1;
    if (s->linked)
        commwaitticks(5);
    commenter(s);
    auto reset = [&] {
        commemptyqueues(s);
        if (middle)
            middle(s, value);
    };
    if (commishost(s)) {
        waitready(s);
        sendready(s);
        waitready(s);
        reset();
        sendready(s);
        waitready(s);
    } else {
        sendready(s);
        waitready(s);
        sendready(s);
        waitready(s);
        reset();
        sendready(s);
    }
    commleave(s);
    s->syncing = 0;
}
