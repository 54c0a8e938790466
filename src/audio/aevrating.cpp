/*
 * Keeps the two point counters of each rated squad slot and works out from them the player of the
 * match, the full-time awards and the match rating. A player is mapped to his record by team index
 * and squad slot; anyone outside the table is ignored, so callers may pass players without
 * checking them. Marks share the same records but count only while marksActive is set. The
 * full-time awards must be added before the sums are read if they are to count.
 */
#include "audio/aevrating.h"

#include <cstdio>

#include "audio/aevcomm.h"
#include "database/matchside.h"
#include "match/stat.h"
#include "match/team.h"
#include "system/matchset.h"

PlayerRating aevratings;

namespace {

// Checks only the upper bounds; callers pass a team of 0 or 1 and a slot from 0 up.
bool listed(int team, int slot)
{
    const MatchTeamSetup& s = matchteamsetup[team];
    return slot < s.squadSize && slot < SQUAD_MAX && s.squad[slot];
}

int32_t sum(const RatingRecord& r)
{
    // Added in 64 bits and then clamped, so two large counters cannot turn into a sum of the other
    // sign.
    int64_t v = int64_t(r.counter[0]) + r.counter[1];
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// The first player who is not an outfield player, or null when the team has none on the pitch.
PlayerRecord* keeperonpitch(TeamRecord& team)
{
    uint32_t n = team.playerCount < TEAM_PLAYERS ? team.playerCount : TEAM_PLAYERS;
    for (uint32_t i = 0; i < n; i++) {
        if (team.players[i] && !AEV_isoutfield(team.players[i]))
            return team.players[i];
    }
    return nullptr;
}

} // namespace

void AEV_ratingreset()
{
    aevratings = PlayerRating{};
}

int AEV_ratingteam(const PlayerRecord* player)
{
    if (!player || !player->team || player->team->index > 1)
        return -1;
    return int(player->team->index);
}

RatingRecord* AEV_ratingof(const PlayerRecord* player)
{
    int team = AEV_ratingteam(player);
    if (team < 0 || !player->ratings)
        return nullptr;
    int32_t slot = player->ratings->squadIndex;
    if (slot < 0 || slot >= AEV_RATEDSLOTS)
        return nullptr;
    // Points into the shared table: AEV_ratingreset empties the record under a pointer that is
    // still held.
    return &aevratings.players[team][slot];
}

void AEV_addratingpoints(int32_t points, int counter, const PlayerRecord* player)
{
    RatingRecord* r = AEV_ratingof(player);
    if (!r || counter < 0 || counter > 1)
        return;
    r->counter[counter] = fx_wrapadd(r->counter[counter], points);
    AEV_logcall("points team=%d slot=%d counter=%d %+d", AEV_ratingteam(player), int(player->ratings->squadIndex),
                counter, int(points));
}

void AEV_markrating(PlayerRecord* player)
{
    if (!player)
        return;
    // Marks of the last round stay in the records after AEV_endmarking and are wiped here. The
    // round starts even when this player has no record to mark.
    if (!aevratings.marksActive) {
        for (auto& team : aevratings.players) {
            for (RatingRecord& r : team)
                r.mark = 0;
        }
        aevratings.marksActive = 1;
    }
    if (RatingRecord* r = AEV_ratingof(player))
        r->mark = 1;
}

void AEV_endmarking()
{
    aevratings.marksActive = 0;
}

bool AEV_ismarked(const PlayerRecord* player)
{
    const RatingRecord* r = AEV_ratingof(player);
    return aevratings.marksActive && r && r->mark;
}

namespace {

// The choice with every listed player's sum, so a log reader can check it.
void logchoice(int team, int slot)
{
    if (AEV_loglevel() < 2)
        return;
    // Unlisted slots show as "-".
    char sums[2][AEV_RATEDSLOTS * 12 + 1] = {};
    for (int t = 0; t < 2; t++) {
        // An entry takes at most 12 characters, as " -2147483648" does, so 18 of them and the
        // terminator fit.
        size_t at = 0;
        for (int s = 0; s < AEV_RATEDSLOTS; s++) {
            if (listed(t, s))
                at += snprintf(sums[t] + at, sizeof sums[t] - at, " %d", int(sum(aevratings.players[t][s])));
            else
                at += snprintf(sums[t] + at, sizeof sums[t] - at, " -");
        }
    }
    const PlayerView* view = team >= 0 && slot >= 0 ? matchteamsetup[team].squad[slot] : nullptr;
    AEV_logcall("player of the match team=%d slot=%d id=%d %.18s; sums team0:%s team1:%s", team, slot,
                view ? int(view->id) : -1, view ? view->surname : "-", sums[0], sums[1]);
}

} // namespace

void AEV_playerofmatch(int* team, int* slot)
{
    if (!team || !slot)
        return;
    *team = *slot = -1;
    int32_t best = 0;
    for (int t = 0; t < 2; t++) {
        for (int s = 0; s < AEV_RATEDSLOTS; s++) {
            int32_t v = sum(aevratings.players[t][s]);
            // Best starts at 0 and equal sums replace it: with 7 in team 0 slot 4 and 7 in team 1
            // slot 2, the second is chosen.
            if (listed(t, s) && v >= best) {
                best = v;
                *team = t;
                *slot = s;
            }
        }
    }
    logchoice(*team, *slot);
}

int32_t AEV_cleansheetpoints(int32_t halflength)
{
    // The bounds belong to the lower step: 10 gives 8 points, 11 gives 15.
    if (halflength <= 6)
        return 4;
    if (halflength <= 10)
        return 8;
    if (halflength <= 20)
        return 15;
    return 30;
}

void AEV_fulltimeawards(int winner, bool onpenalties)
{
    // AEV_periodend passes 2 for a draw, which ends here without awards.
    if (winner != 0 && winner != 1)
        return;
    if (!onpenalties && matchlog.score[1 - winner] == 0) {
        if (PlayerRecord* keeper = keeperonpitch(matchteams[winner]))
            AEV_addratingpoints(AEV_cleansheetpoints(int32_t(matchsettings.halflength)), 1, keeper);
    }
    for (int s = 0; s < AEV_RATEDSLOTS; s++) {
        // Written straight to the record, because a listed player need not be on the pitch with a
        // PlayerRecord.
        if (listed(winner, s))
            aevratings.players[winner][s].counter[0] = fx_wrapadd(aevratings.players[winner][s].counter[0], 5);
    }
}

int AEV_matchrating(int team, int slot, int32_t* rating)
{
    // On a 0 return the caller's rating is left untouched. Otherwise a sum of 70 is given as 59
    // and one of -9 as -4.
    if (team < 0 || team > 1 || slot < 0 || slot >= AEV_RATEDSLOTS || !listed(team, slot))
        return 0;
    const int32_t v = sum(aevratings.players[team][slot]);
    *rating = v < AEV_RATINGLOW ? AEV_RATINGLOW : v > AEV_RATINGHIGH ? AEV_RATINGHIGH : v;
    return 1;
}
