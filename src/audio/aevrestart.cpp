/*
 * Picks the lines for restarts, offsides, substitutions and replays from the foul record, the
 * match phase and the latest touches. The functions speak at once, except for substitutions:
 * AEV_countsubstitution counts and starts a timer, and AEV_substitutionline speaks when it runs
 * out. The static player pointer links those two and also shows that a line is waiting, so
 * AEV_restartreset must clear it before it can point to a player of an earlier match.
 */
#include "audio/aevrestart.h"

#include "audio/aev.h"
#include "audio/aevcomm.h"
#include "audio/aevrating.h"
#include "audio/aevresult.h"
#include "audio/aevspeech.h"
#include "audio/aevtouch.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/ref.h"
#include "match/stat.h"
#include "match/team.h"
#include "system/matchset.h"

namespace {

// The player who left the pitch, while his line waits.
PlayerRecord* substituted;

// Periods 2 and 3 count as late throughout, period 1 only from stage 2.
bool late()
{
    return matchclock.periodIndex == 2 || matchclock.periodIndex == 3 ||
           (matchclock.periodIndex == 1 && aev.periodStage >= 2);
}

} // namespace

void AEV_restartreset()
{
    substituted = nullptr;
}

void AEV_restartcomment(PlayerRecord* taker)
{
    if (!taker || foulrecord.kind == 3 || AEV_latesttouch(foulrecord.offender) == TOUCH_OFFSIDE)
        return;
    AEV_clearqueue();
    // Measured from the halfway line: with a pitch length of 8000 the spot must be more than 1128
    // away.
    if (AEV_inattack(taker) && AEV_abs(foulrecord.spot.z) > int64_t(pitchgeom.length) / 8 + 128) {
        AEV_queuespeech(11, AEV_NOFOLLOWUP, taker);
        int t = team_indexof(taker);
        // A taker without a valid team gets -1, which fails the test below. Level or one goal
        // ahead passes it.
        int64_t lead = t == 0 || t == 1 ? int64_t(matchlog.score[t]) - matchlog.score[1 - t] : -1;
        if ((lead == 0 || lead == 1) && late() && AEV_matchtype() != MATCHTYPE_DECIDED)
            AEV_queuespeech(12, AEV_NOFOLLOWUP, taker);
    }
    AEV_sayqueued();
}

void AEV_restartline(PlayerRecord* player)
{
    if (player && !aevcomm.shotDone)
        AEV_saynow(629, player);
}

void AEV_penaltytaker(PlayerRecord* player)
{
    if (!player)
        return;
    if (matchclock.periodKind == PERIOD_SHOOTOUT)
        AEV_shootoutkickline(player);
    else if (foulrecord.inBox)
        AEV_saynow(578, player);
}

void AEV_offsideline(PlayerRecord* player)
{
    if (!player)
        return;
    AEV_clearqueue();
    const TeamRecord* own = player->team;
    const PlayerRecord* last = own && own->opponent ? own->opponent->deepestPlayer : nullptr;
    if (last) {
        // Depth along the pitch only: a gap of 64 still counts as close, 65 does not.
        bool close = AEV_abs(int64_t(AEV_where(player).z) - AEV_where(last).z) <= 64;
        AEV_queuespeech(close ? 700 : 701, close ? 42 : 41, player);
    }
    // Queued after the paired line too, and the only candidate when the opponents have no deepest
    // player.
    AEV_queuespeech(701, AEV_NOFOLLOWUP, player);
    AEV_sayqueued();
}

void AEV_phasecomment(PlayerRecord* taker)
{
    if (!taker)
        return;
    const TouchEntry* newest = AEV_touch(1);
    const TouchEntry* second = AEV_touch(2);
    if (matchstate.phase == PHASE_CORNER) {
        if (newest && newest->kind == TOUCH_CLEARE)
            AEV_commentcrowd(7);
        AEV_saynow(452, taker);
    } else if (matchstate.phase == PHASE_THROWIN) {
        // The line is held back only when the second newest touch is one of these four kinds.
        if (!second || second->kind == AEV_NOTOUCH || !AEV_isin(second->kind, {11, 12, 2, 1}))
            AEV_saynow(911, taker);
    }
}

void AEV_countsubstitution(PlayerRecord* player)
{
    int t = player ? team_indexof(player) : -1;
    if (t != 0 && t != 1)
        return;
    // Counted even while a line is waiting, but only the first player gets a line: a second change
    // within the 180 ticks raises the number and starts no timer.
    aevratings.teams[t].substitutions++;
    if (substituted)
        return;
    substituted = player;
    AEV_addtimer(AEV_substitutionline, 180);
}

int AEV_substitutionline()
{
    PlayerRecord* p = substituted;
    // Cleared before the early returns; otherwise no later substitution could start its timer.
    substituted = nullptr;
    int t = p ? team_indexof(p) : -1;
    if (t != 0 && t != 1)
        return 1;
    // Stays silent when the last event was itself a substitution line.
    if (aev.lastEvent >= 817 && aev.lastEvent <= 821)
        return 1;
    AEV_clearqueue();
    uint32_t n = aevratings.teams[t].substitutions;
    int first = -1;
    // A goalkeeper's change gets its own line whatever the count. A number without a line of its
    // own leaves first at -1, and 817 is said alone.
    if (!AEV_isoutfield(p))
        first = 819;
    else if (n == 1)
        first = 818;
    else if (n == 2)
        first = 820;
    else if (n == 3 && matchsettings.subsallowed == 3)
        first = 821;
    if (first >= 0)
        AEV_queuespeech(first, 817, p);
    else
        AEV_queuespeech(817, AEV_NOFOLLOWUP, p);
    AEV_sayqueued();
    return 1;
}

void AEV_setreplayflag(int on)
{
    aevcomm.replay = on ? 1 : 0;
}

void AEV_replaycomment()
{
    if (!aevcomm.replay)
        return;
    AEV_saynow(669, nullptr);
    // One line for each time the flag is set.
    aevcomm.replay = 0;
}
