// The match result in the user profiles.
#include "Frontend/feresult.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Frontend/festate.h"
#include "Frontend/fetrace.h"
#include "database/fcdbview.h"
#include "database/matchres.h"
#include "database/matchside.h"
#include "database/profile.h"

namespace {

// Adds a played match to the profiles of the users who took part. FE_recordMatchResult turns away
// modes that keep no record and matches without teams or summary, then calls FE_recordSideResult
// for each side mapped to a user. That reads scores, cards and clock from the match result, names
// from matchteamsetup, and updates the profile in place. Both sources must still hold the match,
// and each call counts it again.
constexpr int SQUAD = 18;

uint16_t add(uint16_t value, int more)
{
    // Counters stop at 65535 instead of wrapping: 65530 plus 10 stays at 65535.
    const int v = value + more;
    return (uint16_t)(v > 0xFFFF ? 0xFFFF : v);
}

// A name copied into a field of the profile: no further than the source
// field (whose name may fill it without a NUL) and NUL-terminated.
template <size_t N, size_t M>
void copyname(char (&field)[N], const char (*name)[M])
{
    // Clearing the whole field supplies the closing NUL and removes the tail of a longer earlier
    // name. A null source leaves the field empty.
    memset(field, 0, N);
    if (name)
        memcpy(field, *name, std::min(strnlen(*name, M), N - 1));
}

// Returns a pointer to the whole array, not its first character, so that copyname can take the
// source's size from the type.
const char (*teamname(int side))[32]
{
    const TeamView* v = matchteamsetup[side].view;
    return v ? &v->name : nullptr;
}

// The fastest and longest goals of the side, when they beat the profile's.
void goals(UserProfile& p, int side)
{
    MatchGoalResult g;
    const PlayerView* scorer = nullptr;
    auto scorerof = [side](const MatchGoalResult& goal) -> const PlayerView* {
        // A slot outside the squad gives no scorer; the goal is still recorded, with an empty
        // surname and initial 0.
        return goal.slot >= 0 && goal.slot < SQUAD_MAX ? matchteamsetup[side].squad[goal.slot] : nullptr;
    };
    if (MRES_bestGoal(side, 0, &g) && !g.own && !g.shootout) {
        const int time = g.minute * 60 + g.second;
        // Times are in seconds, so 2:05 is 125. A stored 0 means no goal yet, and an equal time
        // keeps the earlier entry.
        if (p.fastestGoal == 0 || time < p.fastestGoal) {
            p.fastestGoal = (uint16_t)time;
            copyname(p.fastestTeam, teamname(side));
            scorer = scorerof(g);
            copyname(p.fastestSurname, scorer ? &scorer->surname : nullptr);
            p.fastestInitial = scorer ? scorer->initial : 0;
        }
    }
    if (MRES_bestGoal(side, 1, &g) && !g.own && !g.shootout && g.distance > p.longestGoal) {
        p.longestGoal = (uint16_t)g.distance;
        copyname(p.longestTeam, teamname(side));
        scorer = scorerof(g);
        copyname(p.longestSurname, scorer ? &scorer->surname : nullptr);
        p.longestInitial = scorer ? scorer->initial : 0;
    }
}

} // namespace

void FE_recordMatchResult()
{
    const uint16_t mode = FE_getGameMode();
    if (mode == 1 || mode == 2 || mode == 3 || mode == 23)
        return;
    const TeamView* home = matchteamsetup[0].view;
    const TeamView* away = matchteamsetup[1].view;
    if ((!home && !away) || !MRES_hasSummary())
        return;
    const int homeId = home ? home->id : -1, awayId = away ? away->id : -1;
    for (int side = 0; side < 2; side++) {
        // A negative entry means that no user's profile belongs to this side.
        const int user = FE_getSideMap(side);
        if (user < 0)
            continue;
        const int points = mode == GAMEMODE_SEASON ? MRES_summaryPoints(side) : 0;
        FE_recordSideResult(side, homeId, awayId, user, points);
    }
}

void FE_recordSideResult(int side, int home, int away, int user, int points)
{
    (void)home;
    (void)away;
    UserProfile* profile = user >= 0 && user < PROFILE_USERS && (side == 0 || side == 1) ? FE_getUserProfile(0, user)
                                                                                          : nullptr;
    if (!profile)
        return;
    UserProfile& p = *profile;
    const int own = MRES_score(side), other = MRES_score(1 - side);
    p.played = add(p.played, 1);
    // A draw moves neither counter; it shows only as matches played beyond those won and lost.
    if (own > other)
        p.won = add(p.won, 1);
    else if (own < other)
        p.lost = add(p.lost, 1);
    p.goalsFor = add(p.goalsFor, own);
    p.goalsAgainst = add(p.goalsAgainst, other);
    if (other == 0)
        p.cleanSheets = add(p.cleanSheets, 1);
    for (int slot = 0; slot < SQUAD; slot++) {
        MatchPlayerResult r;
        if (!MRES_player(side, slot, &r))
            continue;
        p.yellows = add(p.yellows, r.yellows);
        p.reds = add(p.reds, r.red ? 1 : 0);
    }
    // The most decisive result: a wider margin, or the same margin with
    // more goals.
    const int hg = MRES_score(0), ag = MRES_score(1);
    const int margin = std::abs(hg - ag), stored = std::abs((int)p.bestHomeGoals - (int)p.bestAwayGoals);
    const int high = hg > ag ? hg : ag, storedHigh = p.bestHomeGoals > p.bestAwayGoals ? p.bestHomeGoals : p.bestAwayGoals;
    // Compares by home and away, not by the user's side, so a heavy defeat is stored too. Over a
    // stored 3-1, a 4-2 replaces it and a 2-0 does not.
    if (margin > stored || (margin == stored && high > storedHigh)) {
        p.bestHomeGoals = (uint16_t)hg;
        p.bestAwayGoals = (uint16_t)ag;
        copyname(p.bestHomeTeam, teamname(0));
        copyname(p.bestAwayTeam, teamname(1));
    }
    // 3600 ticks make a minute, so 324000 add 90; a part minute is dropped at each match.
    p.minutes += (uint32_t)(MRES_clockTicks() / 60 / 60);
    p.tally = add(p.tally, points);
    goals(p, side);
    FE_traceRecord(p.name, side, p.played);
}
