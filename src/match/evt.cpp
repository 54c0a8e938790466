// The match event bus.
#include "match/evt.h"

#include "match/fx.h"
#include "match/match.h"

// Keeps the callbacks of each event id and runs them. evt_fire stamps the id, marks it active and
// calls the listeners; evt_poll then asks the pollers, call after call, until all have answered 0
// and the id goes quiet. Both walk a list up to its first empty slot, so adding fills the first
// gap and removing closes it up.
EventRecord events[EVT_COUNT];
EvtListener evtlisteners[EVT_COUNT][EVT_SLOTS];
void (*evt_firehook)(int id) = evt_fire;
int (*evt_pollhook)(int id) = evt_poll;
void (*evt_tracehook)(int id) = nullptr;

namespace {

bool validid(int id) { return id >= 0 && id < EVT_COUNT; }

}  // namespace

void evt_reset()
{
    for (int id = 0; id < EVT_COUNT; id++) {
        EventRecord& e = events[id];
        e.active = 0;
        e.fireTick = matchclock.eventTicks;
        for (int s = 0; s < EVT_SLOTS; s++) {
            evtlisteners[id][s] = nullptr;
            e.pollers[s] = nullptr;
            e.pollerBusy[s] = 1;
        }
    }
}

// A callback added twice takes two slots and runs twice per fire. A full list answers 0.
int evt_addlistener(int id, EvtListener callback)
{
    if (!callback || !validid(id))
        return 0;
    for (int s = 0; s < EVT_SLOTS; s++)
        if (!evtlisteners[id][s]) {
            evtlisteners[id][s] = callback;
            return 1;
        }
    return 0;
}

int evt_removelistener(int id, EvtListener callback)
{
    if (!callback || !validid(id))
        return 0;
    EvtListener* slots = evtlisteners[id];
    for (int s = 0; s < EVT_SLOTS; s++)
        if (slots[s] == callback) {
            // Keeps the order and leaves no gap: with A, B and C listed, removing B puts C in slot
            // 1. A callback listed twice loses its first entry only.
            for (; s < EVT_SLOTS - 1; s++)
                slots[s] = slots[s + 1];
            slots[EVT_SLOTS - 1] = nullptr;
            return 1;
        }
    return 0;
}

int evt_haslistener(int id, EvtListener callback)
{
    if (!callback || !validid(id))
        return 0;
    for (int s = 0; s < EVT_SLOTS; s++)
        if (evtlisteners[id][s] == callback)
            return 1;
    return 0;
}

int evt_addpoller(int id, EvtPoller callback)
{
    if (!callback || !validid(id))
        return 0;
    EventRecord& e = events[id];
    for (int s = 0; s < EVT_SLOTS; s++)
        if (!e.pollers[s]) {
            e.pollers[s] = callback;
            e.pollerBusy[s] = 1;
            return 1;
        }
    return 0;
}

int evt_removepoller(int id, EvtPoller callback)
{
    if (!callback || !validid(id))
        return 0;
    EventRecord& e = events[id];
    for (int s = 0; s < EVT_SLOTS; s++)
        if (e.pollers[s] == callback) {
            for (; s < EVT_SLOTS - 1; s++) {
                e.pollers[s] = e.pollers[s + 1];
                // The busy word moves with its poller, so one that has answered 0 is not asked
                // again in this round.
                e.pollerBusy[s] = e.pollerBusy[s + 1];
            }
            e.pollers[EVT_SLOTS - 1] = nullptr;
            e.pollerBusy[EVT_SLOTS - 1] = 1;
            return 1;
        }
    return 0;
}

int evt_haspoller(int id, EvtPoller callback)
{
    if (!callback || !validid(id))
        return 0;
    for (int s = 0; s < EVT_SLOTS; s++)
        if (events[id].pollers[s] == callback)
            return 1;
    return 0;
}

// Firing an id that is still active restarts its elapsed time but not its busy words, so pollers
// already done sit out the rest of the round.
void evt_fire(int id)
{
    if (!validid(id))
        return;
    EventRecord& e = events[id];
    e.fireTick = matchclock.eventTicks;
    e.active = 1;
    if (evt_tracehook)
        evt_tracehook(id);
    // A listener may fire further events; each fire runs its own listeners
    // to the end.
    for (int s = 0; s < EVT_SLOTS && evtlisteners[id][s]; s++)
        evtlisteners[id][s](id);
}

int evt_poll(int id)
{
    if (!validid(id))
        return 0;
    EventRecord& e = events[id];
    if (!e.active)
        return 0;
    // Fired at 100 and polled at 130, the pollers get 30; the wrapping subtraction carries the
    // count over a clock overflow.
    int32_t elapsed = fx_wrapsub(matchclock.eventTicks, e.fireTick);
    int32_t any = 0;
    for (int s = 0; s < EVT_SLOTS && e.pollers[s]; s++)
        if (e.pollerBusy[s]) {
            e.pollerBusy[s] = e.pollers[s](id, elapsed);
            any |= e.pollerBusy[s];
        }
    // An active id without pollers goes quiet at its first poll.
    if (any)
        return 1;
    // Every poller is done: the id is quiet until it fires again.
    for (int s = 0; s < EVT_SLOTS; s++)
        e.pollerBusy[s] = 1;
    e.active = 0;
    return 0;
}
