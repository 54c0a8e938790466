/*
 * Collects what happens in one tackle, then turns it into ratings, crowd reactions and commentary.
 * AEV_tacklebegin starts the shared record in aevcomm.tackle, the outcome, mark, stage and referee
 * calls fill it in, and AEV_tacklecomment judges it. Cards 2 and 3 are not spoken there: foulDue
 * is set and AEV_foulcomment says the line later. A card closes the record, so a new tackle cannot
 * overwrite it until reopen is called.
 */
#include "audio/aevtackle.h"

#include "audio/aevcomm.h"
#include "audio/aevrating.h"
#include "audio/aevspeech.h"
#include "match/ball.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/ref.h"
#include "match/rnd.h"
#include "match/stat.h"
#include "match/team.h"

namespace {

TackleRecord& rec()
{
    return aevcomm.tackle;
}

void reopen(bool stamp)
{
    rec().closed = 0;
    // Starts the 420-tick pause that AEV_tacklecomment keeps before its ordinary tackle lines.
    if (stamp)
        rec().lastFoulTick = AEV_now();
}

void queue(int line, PlayerRecord* p, int followup = AEV_NOFOLLOWUP)
{
    AEV_queuespeech(line, followup, p);
}

bool keeperholds()
{
    return matchball.owner && !AEV_isoutfield(matchball.owner);
}

// Late in the match: the first period past its half-way mark, or the
// second and third periods.
bool late()
{
    int32_t period = matchclock.periodIndex;
    if (period == 0)
        return matchclock.periodSeconds > aev.periodHalf;
    return period == 1 || period == 2;
}

TeamCounts* countsof(const PlayerRecord* p)
{
    int t = AEV_ratingteam(p);
    // Null when the player has no rated team, so callers test the result.
    return t < 0 ? nullptr : &aevratings.teams[t];
}

void penalise(const TackleRecord& t)
{
    int32_t points = 0;
    if (t.card == 1)
        points = foulrecord.inBox ? -25 : -4;
    else if (t.secondCaution)
        points = -25;
    else if (t.card == 3)
        points = -50;
    else if (t.card == 2)
        points = -8;
    if (points)
        AEV_addratingpoints(points, 1, t.tackler);
}

void crowd(const TackleRecord& t)
{
    if (t.card) {
        // For an outfield victim six draws in ten give reaction 12; a tackled goalkeeper gets 4
        // without a draw.
        AEV_commentcrowd(AEV_isoutfield(t.tackled) && rnd_show() % 10 >= 4 ? 12 : 4);
    } else if (!AEV_isoutfield(t.tackled)) {
        AEV_commentcrowd(4);
    } else if (t.outcome >= 2) {
        AEV_commentcrowd(AEV_ratingteam(t.tackler) == 1 ? 4 : 1);
    } else if ((t.stage == 2 && t.outcome == 1) || (t.markB && t.stage != 0)) {
        AEV_commentcrowd(1);
    }
}

// A foul without a card: said at once after the tackle.
void foulline(const TackleRecord& t)
{
    bool rough = t.outcome >= 2 && t.markA;
    if (foulrecord.inBox) {
        if (rough)
            queue(905, t.tackler);
        queue(577, t.tackler);
    } else {
        // For a pitch length of 3200 the spot must be more than 528 from the middle.
        bool far = AEV_abs(foulrecord.spot.z) > int64_t(pitchgeom.length) / 8 + 128;
        if (AEV_inattack(t.tackled) && far) {
            queue(591, t.tackler);
            queue(592, nullptr);
        }
        if (rough)
            queue(904, t.tackler);
        queue(590, t.tackler);
    }
    // Only one of the lines queued above is said, so queuing several offers alternatives.
    AEV_sayqueued();
    reopen(true);
}

void stagelines(const TackleRecord& t)
{
    bool defending = AEV_indefence(t.tackler);
    if (t.stage == 2) {
        if (t.markB)
            queue(903, t.tackler);
        if (defending)
            queue(509, t.tackler);
        else if (rnd_show() % 10 >= 3)
            queue(rnd_show() % 10 < 4 ? 63 : 908, t.tackler);
        if (t.outcome >= 2)
            queue(906, t.tackler);
    } else if (t.stage == 1) {
        if (t.outcome >= 2)
            queue(64, t.tackler);
    } else if (t.stage == 0) {
        // The tackle failed to win the ball: the tackled player still owns it.
        if (t.outcome <= 1 && matchball.owner == t.tackled) {
            if (t.markB)
                queue(909, t.tackler);
            if (defending)
                queue(5, t.tackler);
        } else if (t.outcome >= 2) {
            queue(7, t.tackler);
            queue(583, t.tackler);
        }
    }
}

} // namespace

void AEV_tacklebegin(PlayerRecord* tackler, PlayerRecord* tackled)
{
    TackleRecord& t = rec();
    // A closed record still belongs to a carded foul awaiting its comment, so the new tackle is
    // ignored.
    if (!tackler || !tackled || t.closed)
        return;
    t.tackler = tackler;
    t.tackled = tackled;
    // foulCount and lastFoulTick are left alone, since they run across tackles.
    t.outcome = t.markA = t.markB = t.stage = t.firstCall = t.card = t.secondCaution = 0;
    // Read at the start, so it tells an earlier limp from an injury caused by this tackle.
    t.injured = tackled->ratings ? (tackled->ratings->status & RATE_LIMPING) : 0;
}

void AEV_tackleoutcome(int level)
{
    if (level < 0 || level > 3)
        return;
    rec().outcome = uint8_t(level);
    if (level >= 2 && rec().foulCount < 255)
        rec().foulCount++;
}

void AEV_tacklemarka()
{
    rec().markA = 1;
}

void AEV_tacklemarkb()
{
    rec().markB = 1;
}

void AEV_tacklestage(int stage)
{
    rec().stage = uint8_t(stage);
}

void AEV_refereefirstcall(int level)
{
    // Keeps the first non-zero level; later calls do not change it.
    if (rec().firstCall == 0)
        rec().firstCall = uint8_t(level);
}

void AEV_refereecard(int card)
{
    if (card < 0 || card > 3)
        return;
    TackleRecord& t = rec();
    t.card = uint8_t(card);
    if (card == 0)
        return;
    t.closed = 1;
    PlayerRecord* offender = foulrecord.offender;
    TeamCounts* counts = countsof(offender);
    // Needs the offender's status from before this card. If RATE_BOOKED were set for it earlier, a
    // first booking would count as a sending-off.
    if (card == 2 && offender && offender->ratings && (offender->ratings->status & RATE_BOOKED)) {
        t.secondCaution = 1;
        if (counts)
            counts->sentOff++;
    } else if (card == 3 && counts) {
        counts->sentOff++;
    }
}

void AEV_tacklecomment()
{
    TackleRecord& t = rec();
    t.foulDue = 0;
    if (!t.tackler || !t.tackled || !AEV_isoutfield(t.tackler))
        return;
    // With the ball in a goalkeeper's hands play has moved on, but a carded foul is still handled.
    if (keeperholds() && t.card == 0)
        return;
    bool self = t.tackler == t.tackled;
    // A player recorded as tackling himself is treated as a level 2 foul with no marks or stage.
    if (self) {
        t.outcome = 2;
        t.markA = t.markB = t.stage = t.firstCall = 0;
    }
    penalise(t);
    crowd(t);
    AEV_clearqueue();
    if (t.card == 1) {
        foulline(t);
        return;
    }
    if (t.card >= 2) {
        // The record stays closed here, which preserves it until AEV_foulcomment has spoken.
        t.foulDue = 1;
        return;
    }
    // Ratings and crowd have been dealt with by now; quiet suppresses only the lines.
    bool quiet = self || aev.shotPending || aevcomm.kick.kind == 3;
    if (t.stage == 2) {
        AEV_addratingpoints(1, 1, t.tackled);
        if (AEV_indefence(t.tackled))
            AEV_addratingpoints(-1, 0, t.tackled);
    }
    if (quiet) {
        reopen(false);
        return;
    }
    if (t.outcome == 3 && !t.injured) {
        queue(907, t.tackler, 65);
        AEV_sayqueued();
        reopen(true);
        return;
    }
    PlayerRecord* lastkicker = matchball.lastKicker;
    const TeamRecord* team = t.tackler->team;
    // The tackler is his team's deepest player and the ball is within 1056 of the centre line
    // lengthwise.
    if (team && team->deepestPlayer == t.tackler && t.stage == 2 && AEV_abs(matchball.position.x) <= 1056) {
        queue(502, lastkicker);
        queue(916, lastkicker);
        AEV_sayqueued();
        reopen(false);
        return;
    }
    if (AEV_elapsed(t.lastFoulTick) < 420)
        return;
    if (t.stage != 0 && t.outcome == 0 && AEV_indefence(t.tackler)) {
        queue(507, lastkicker);
        queue(4, lastkicker);
    }
    stagelines(t);
    // The threshold is redrawn each time between 10 and 14, so a count of 9 never qualifies and 14
    // does whatever is drawn.
    if (t.outcome >= 2 && matchclock.periodIndex >= 1 && t.foulCount >= 10 + rnd_show() % 5)
        queue(66, t.tackler);
    // The pause starts only if some line was admitted to the queue.
    reopen(aev.queueCount > 0);
    AEV_sayqueued();
}

void AEV_foulcommentdue()
{
    if (rec().foulDue)
        AEV_foulcomment();
}

void AEV_foulcomment()
{
    TackleRecord& t = rec();
    t.foulDue = 0;
    if (!t.tackler || !t.tackled)
        return;
    TeamCounts* counts = countsof(t.tackler);
    // AEV_refereecard has already added this sending-off, so 5 means this one is the fifth.
    bool fifth = counts && counts->sentOff == 5;
    AEV_clearqueue();
    if (t.secondCaution || t.card == 3) {
        if (fifth) {
            // Must be cleared before AEV_saynow, which could otherwise put the line among the held
            // ones; emphasis makes the ducking stronger. The queue stays empty, so AEV_sayqueued
            // below adds nothing.
            aev.hold = 0;
            aev.emphasis = 1;
            AEV_saynow(703, t.tackler);
        } else if (t.secondCaution) {
            queue(588, t.tackler);
        } else {
            const TeamRecord* team = t.tackler->team;
            if (team && team->playerCount == TEAM_PLAYERS)
                queue(582, t.tackler);
            int64_t lead = int64_t(matchlog.score[0]) - matchlog.score[1];
            if (late() && AEV_matchtype() != MATCHTYPE_DECIDED && (lead == 0 || lead == 1))
                queue(580, t.tackler, 10);
            if (t.firstCall == 3)
                queue(586, t.tackler);
            if (t.firstCall == 2)
                queue(587, t.tackler);
            queue(584, t.tackler);
        }
    } else if (t.card == 2) {
        // A follow-up is attached only when the referee's first call was level 2 or higher.
        queue(585, t.tackler, t.firstCall >= 2 ? 61 : AEV_NOFOLLOWUP);
    }
    AEV_sayqueued();
    // Lets the next tackle use the record, which the card had closed.
    reopen(true);
}
