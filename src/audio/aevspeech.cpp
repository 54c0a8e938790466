/*
 * Decides whether a commentary line may be said, chooses among alternatives and hands the result
 * to the host. AEV_admit is the gate: AEV_queuespeech applies it on entry, AEV_saynow just before
 * speaking, and AEV_speechcommit when held lines are let out. Lines that pass reach sayline, which
 * ducks the other audio, picks a variant and updates the counts and ticks that later admissions
 * and the queue order depend on. A queue is built by clearing, adding, then calling AEV_sayqueued.
 */
#include "audio/aevspeech.h"

#include "audio/aev.h"
#include "audio/aevcomm.h"
#include "match/ball.h"
#include "match/fx.h"
#include "match/pitch.h"
#include "match/rnd.h"
#include "match/team.h"

const uint32_t AEV_repeatgaps[AEV_NEVERAGAIN] = {0,    120,  300,   600,   900,   1200,  1800,
                                                 2700, 3600, 7200, 18000, 36000, 72000, 162000};

namespace {

bool known(int event)
{
    return aev.events && event >= 0 && event < AEV_EVENTS;
}

// The speech-name id and team of the player the line is for; -1, -1 for
// none.
void speaker(const PlayerRecord* player, int* id, int* team)
{
    *id = *team = -1;
    if (!player)
        return;
    *id = player->view ? player->view->nameSpeech & 0x0FFF : 0;
    *team = team_indexof(player);
}

void counted(int event)
{
    SpeechEventState& s = aev.events[event];
    // Stops at 255 so the count cannot wrap to 0, which would make a once-a-match line sayable
    // again.
    if (s.timesSaid < 255)
        s.timesSaid++;
    s.lastTick = AEV_now();
    aev.lastLineTick = AEV_now();
}

// Ducks, picks a variant and hands the line to the host; the bookkeeping
// runs whether or not the host took it.  Non-zero when it did.
int sayline(int event, PlayerRecord* player)
{
    AEV_duckforspeech();
    int count = aevhost.eventsamples(event);
    int variant = count > 0 ? rnd_show() % count : 0;
    int id, team;
    speaker(player, &id, &team);
    int mode = AEV_eventmode(AEV_speechevents[event]);
    int took = aevhost.playeventfor(id, team, event, variant, mode);
    AEV_logcall("slot13 pid=%d team=%d ev=%d var=%d mode=%d", id, team, event, variant, mode);
    if (took)
        aev.lastEvent = (uint16_t)event;
    counted(event);
    return took;
}

bool holding()
{
    return aev.hold && !aev.release;
}

// Into the first empty held line; false when both are full.
bool holdline(int event, PlayerRecord* player)
{
    for (HeldLine& h : aev.held) {
        if (h.event == AEV_NOLINE) {
            h.event = (uint16_t)event;
            h.player = player;
            return true;
        }
    }
    return false;
}

void followup(int event)
{
    if (event == AEV_NOFOLLOWUP)
        return;
    if (holding()) {
        holdline(event, nullptr);
        return;
    }
    // The main line has just stamped lastLineTick, so a follow-up of queue mode 0 fails the
    // 60-tick quiet rule here.
    if (AEV_admit(event))
        sayline(event, nullptr);
}

int timessaid(const SpeechQueueEntry& e)
{
    return aev.events[e.event].timesSaid;
}

} // namespace

bool AEV_admit(int event)
{
    if (!known(event))
        return false;
    if (aevhost.eventsamples(event) <= 0)
        return false;
    const SpeechEventRow& row = AEV_speechevents[event];
    // A chance of 7 admits draws 0 to 6; 0 admits none and 10 or more admits all.
    if (rnd_show() % 10 >= AEV_eventchance(row))
        return false;
    uint32_t now = AEV_now();
    if (AEV_eventmode(row) == 0 && now - aev.lastLineTick < 60)
        return false;
    const SpeechEventState& s = aev.events[event];
    // The gap applies only once the event has been said, so an unset lastTick cannot block a first
    // saying.
    if (s.timesSaid > 0) {
        // Must come before the lookup below: AEV_repeatgaps has entries for categories 0 to 13
        // only.
        if (row.category >= AEV_NEVERAGAIN)
            return false;
        if (now - s.lastTick < AEV_repeatgaps[row.category])
            return false;
    }
    return true;
}

void AEV_clearqueue()
{
    aev.queueCount = 0;
}

void AEV_queuespeech(int event, int followup, PlayerRecord* player)
{
    if (!aev.queue || !aev.order || aev.queueCount >= AEV_QUEUE || !AEV_admit(event))
        return;
    int n = aev.queueCount;
    aev.queue[n] = SpeechQueueEntry{(uint16_t)event, (uint16_t)followup, player};
    int said = aev.events[event].timesSaid;
    int at = 0;
    // order holds indices into queue, sorted by times said, with ties after earlier entries. If
    // the queued lines were said 0 and 2 times, a new one said once makes the order 0, 2, 1.
    while (at < n && timessaid(aev.queue[aev.order[at]]) <= said)
        at++;
    // Shifts from the top down so no index is overwritten before it is copied.
    for (int i = n; i > at; i--)
        aev.order[i] = aev.order[i - 1];
    aev.order[at] = (uint8_t)n;
    aev.queueCount = n + 1;
}

void AEV_sayqueued()
{
    if (!aev.queue || !aev.events || aev.queueCount <= 0)
        return;
    // The order is sorted, so the least-said lines form its front: counts 0, 0, 3 give k = 2 and
    // an even draw between the first two.
    int least = timessaid(aev.queue[aev.order[0]]);
    int k = 1;
    while (k < aev.queueCount && timessaid(aev.queue[aev.order[k]]) == least)
        k++;
    const SpeechQueueEntry chosen = aev.queue[aev.order[rnd_show() % k]];
    // Admitted when queued, so neither the chance nor the gap is tested again.
    sayline(chosen.event, chosen.player);
    followup(chosen.followup);
}

int AEV_saynow(int event, PlayerRecord* player)
{
    // Held lines skip admission for now; AEV_speechcommit applies it when they are released.
    if (holding()) {
        holdline(event, player);
        return 1;
    }
    if (!AEV_admit(event))
        return 0;
    return sayline(event, player) ? 1 : 0;
}

void AEV_speechcommit()
{
    // Set first so that holding() is false from here on and new lines are spoken.
    aev.release = 1;
    for (HeldLine& h : aev.held) {
        if (h.event != AEV_NOLINE && AEV_admit(h.event))
            sayline(h.event, h.player);
    }
    for (HeldLine& h : aev.held)
        h = HeldLine{AEV_NOLINE, nullptr};
}

void AEV_duckforspeech()
{
    int32_t lo = aevparams.crowdCentreMiddle, hi = aevparams.crowdGoalMiddle;
    int32_t c = aev.crowdLevel < lo ? lo : aev.crowdLevel > hi ? hi : aev.crowdLevel;
    int32_t duck = 40;
    // Scales the duck from 40 to 60 across the crowd's range: with 20 and 60 as limits, level 30
    // gives 45. An empty range keeps 40 and avoids dividing by zero.
    if (hi > lo) {
        Fixed part = (Fixed)(((int64_t)(c - lo) << 16) / (hi - lo));
        duck = 40 + (int32_t)(((int64_t)20 * part) >> 16);
        if (duck > 100)
            duck = 100;
    }
    if (pitch_inanybox(&matchball.position))
        duck = 40;
    int32_t boost = 0;
    // The first matching state wins, replacing the value worked out above.
    if (aev.scorelinePending || aev.emphasis) {
        duck = 10;
        boost = 30;
    } else if (aev.hold) {
        duck = 15;
        boost = 15;
    } else if (aev.shotPending) {
        duck = 30;
    }
    aevhost.speechducking(60, duck, boost, 120);
}
