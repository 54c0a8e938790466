// The two match sides.
#include "database/matchside.h"

#include <cstring>

MatchTeamSetup matchteamsetup[2];
LeadingScorer leadingscorer;

int MATCHSIDE_squadsize(int team)
{
    if (team < 0 || team > 1)
        return 0;
    int32_t n = matchteamsetup[team].squadSize;
    return n < 0 ? 0 : n > SQUAD_MAX ? SQUAD_MAX : n;
}

void MATCHSIDE_clear()
{
    memset(matchteamsetup, 0, sizeof matchteamsetup);
}
