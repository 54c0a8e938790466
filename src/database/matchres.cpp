// Reading the finished match's records.
#include "database/matchres.h"

#include <cstring>
#include <initializer_list>

#include "database/matchside.h"
#include "match/match.h"
#include "match/stat.h"

// Copies the finished match's figures out of the engine's global records (matchlog, matchsummary,
// matchteamsetup and matchclock) and changes none of them. A side, slot or log index is checked
// before it indexes an array, and the functions that fill a struct clear it first, so a refused
// call returns 0 with no stale figures. The small helpers at the top do the shared clamping. The
// only state kept here is this callback, which is null until other code sets it, so MRES_player
// tests it before calling.
int (*mresrating)(int side, int slot);

namespace {

bool validside(int side)
{
    return side == 0 || side == 1;
}

// Bounds both the loop in yellowsinlog and the index check in MRES_booking: a stored count of -1
// reads as 0, and one above STAT_BOOKINGS reads as STAT_BOOKINGS.
int bookings()
{
    int n = matchlog.bookingCount;
    return n < 0 ? 0 : n > STAT_BOOKINGS ? STAT_BOOKINGS : n;
}

// Non-red bookings of a player in the log.
int yellowsinlog(int side, int slot)
{
    int n = 0;
    for (int i = 0; i < bookings(); i++) {
        const BookingEntry& b = matchlog.bookings[i];
        // Side 1 needs the BOOK_TEAM1 bit set and side 0 needs it clear, so the masked flag is
        // compared with the mask, not with the side number.
        if ((b.flags & BOOK_TEAM1) == (side ? BOOK_TEAM1 : 0) && b.slot == slot && !(b.flags & BOOK_RED))
            n++;
    }
    return n;
}

// Takes 64 bits so that a wide counter saturates instead of wrapping when narrowed: -5 gives 0 and
// 3000000000 gives 2147483647.
int nonnegative(int64_t v)
{
    return v < 0 ? 0 : v > 0x7FFFFFFF ? 0x7FFFFFFF : (int)v;
}

} // namespace

int MRES_score(int side)
{
    return validside(side) ? nonnegative(matchlog.score[side]) : 0;
}

int MRES_side(int side, MatchSideResult* out)
{
    memset(out, 0, sizeof *out);
    if (!validside(side))
        return 0;
    const TeamMatchStats& s = matchlog.teams[side].stats;
    out->score = MRES_score(side);
    out->shots = nonnegative(s.shots);
    out->shotsOnTarget = nonnegative(stat_ontarget(s));
    out->saves = nonnegative(s.saves);
    out->corners = nonnegative(s.corners);
    out->bookings = nonnegative(s.bookings);
    out->fouls = nonnegative(s.fouls);
    out->offsides = nonnegative(s.offsides);
    out->forfeited = s.forfeitFlags & 1;
    return 1;
}

int MRES_player(int side, int slot, MatchPlayerResult* out)
{
    memset(out, 0, sizeof *out);
    out->rating = MRES_NORATING;
    // The side is tested first, so MATCHSIDE_squadsize is only asked about side 0 or 1. STAT_SQUAD
    // then caps the slot even if the squad is reported larger.
    if (!validside(side) || slot < 0 || slot >= MATCHSIDE_squadsize(side) || slot >= STAT_SQUAD)
        return 0;
    const PlayerRatings& r = matchlog.teams[side].ratings[slot];
    out->goals = r.goals;
    out->assists = r.assists;
    // A second yellow card clears the booked bit as it sends the player
    // off; the log still holds both cards.
    int logged = yellowsinlog(side, slot);
    out->yellows = logged > 2 ? 2 : logged;
    // The booked bit is only a fallback for a player with no yellow in the log; adding it to the
    // logged count would count the same card twice.
    if (!out->yellows && (r.status & RATE_BOOKED))
        out->yellows = 1;
    out->red = (r.status & RATE_SENTOFF) ? 1 : 0;
    out->injured = (r.status & RATE_LIMPING) ? 1 : 0;
    if (mresrating)
        out->rating = mresrating(side, slot);
    const PlayerView* v = matchteamsetup[side].squad[slot];
    // An id of 0 means nobody was named, so it must not match a player whose own id is 0.
    uint32_t potm = matchsummary.teams[side].potmId;
    out->star = v && potm && v->id == potm ? 1 : 0;
    return 1;
}

int MRES_bookingCount()
{
    return bookings();
}

// On a 0 return the three outputs are left unwritten, so test the result before reading them.
int MRES_booking(int i, int* side, int* slot, int* red)
{
    if (i < 0 || i >= bookings())
        return 0;
    const BookingEntry& b = matchlog.bookings[i];
    *side = b.flags & BOOK_TEAM1;
    *slot = b.slot;
    *red = (b.flags & BOOK_RED) ? 1 : 0;
    return 1;
}

// ---- What the user profiles take of the match ----

int MRES_bestGoal(int side, int which, MatchGoalResult* out)
{
    memset(out, 0, sizeof *out);
    // Squad place 0 is a real player, so the cleared value cannot stand for "no scorer".
    out->slot = -1;
    if (!validside(side) || (which != 0 && which != 1))
        return 0;
    const int32_t i = matchlog.bestGoal[side][which];
    const int count = matchlog.goalCount < 0 ? 0 : matchlog.goalCount;
    // The index must lie inside the array and among the goals logged: with goalCount 3, index 3 is
    // refused.
    if (i < 0 || i >= STAT_GOALS || i >= count)
        return 0;
    const GoalEntry& g = matchlog.goals[i];
    out->minute = g.minute;
    out->second = g.second;
    out->distance = g.distance;
    out->own = (g.flags & GOAL_OWN) != 0;
    out->shootout = (g.flags & GOAL_SHOOTOUT) != 0;
    out->slot = g.slot == 255 ? -1 : g.slot;
    return 1;
}

int MRES_hasSummary()
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&matchsummary);
    for (size_t i = 0; i < sizeof matchsummary; i++)
        if (p[i])
            return 1;
    return 0;
}

// Adds the award bytes as ints, so the total can pass 255.
int MRES_summaryPoints(int side)
{
    if (!validside(side))
        return 0;
    int award[5];
    MRES_awards(side, award);
    return award[0] + award[1] + award[2] + award[3] + award[4];
}

int64_t MRES_clockTicks()
{
    // The cast makes the multiplication 64-bit; 90 seconds and 30 ticks give 5430.
    return (int64_t)matchclock.matchSeconds * 60 + matchclock.clockTicks;
}

// ---- What the last match's statistics pages take ----

int MRES_playerStats(int side, int slot, MatchPlayerStats* out)
{
    memset(out, 0, sizeof *out);
    if (!validside(side) || slot < 0 || slot >= MATCHSIDE_squadsize(side) || slot >= STAT_SQUAD)
        return 0;
    const PlayerRatings& r = matchlog.teams[side].ratings[slot];
    out->shots = r.shots;
    out->offTarget = nonnegative(r.shotsWide);
    out->fouls = r.fouls;
    out->goals = r.goals;
    out->assists = r.assists;
    out->passes = r.passes;
    out->completedPasses = r.completedPasses;
    out->tackles = r.tackles;
    out->tacklesWon = r.tacklesWon;
    out->booked = (r.status & RATE_BOOKED) ? 1 : 0;
    out->sentOff = (r.status & RATE_SENTOFF) ? 1 : 0;
    out->possession[0] = nonnegative(r.possessionTicks);
    out->possession[1] = nonnegative(r.possessionTicksExtra);
    return 1;
}

int MRES_teamStats(int side, MatchTeamStats* out)
{
    memset(out, 0, sizeof *out);
    if (!validside(side))
        return 0;
    const TeamMatchStats& s = matchlog.teams[side].stats;
    out->onTarget = nonnegative(stat_ontarget(s));
    out->offTarget = nonnegative(s.shotsWide);
    out->cards = nonnegative(s.bookings);
    out->fouls = nonnegative(s.fouls);
    out->zone[0] = s.territoryOtherHalf;
    out->zone[1] = s.territoryMiddle;
    out->zone[2] = s.territoryOwnEndHalf;
    return 1;
}

int MRES_playerOfMatch(int* side, int* id)
{
    // Side 1 is tried first, so it wins if both halves carry an id.
    for (int s : {1, 0})
        if (const uint32_t potm = matchsummary.teams[s].potmId) {
            *side = s;
            *id = (int)potm;
            return 1;
        }
    return 0;
}

int MRES_awards(int side, int out[5])
{
    for (int i = 0; i < 5; i++)
        out[i] = 0;
    if (!validside(side))
        return 0;
    const SummaryHalf& h = matchsummary.teams[side];
    // This order fixes what each index of out means to callers; MRES_summaryPoints only needs the
    // sum.
    const uint8_t award[5] = {h.resultPoints, h.goalPoints, h.potmPoints, h.chancePoints, h.fairPlayPoints};
    for (int i = 0; i < 5; i++)
        out[i] = award[i];
    return 1;
}
