// The team and player records of the match.
#include "match/team.h"

#include <cstdint>

TeamRecord matchteams[2];
PlayerRecord matchplayers[MATCH_PLAYERS];

int team_playernumber(const PlayerRecord* player)
{
    // Compared as numbers: a pointer into another array is simply not found.
    uintptr_t base = reinterpret_cast<uintptr_t>(matchplayers), p = reinterpret_cast<uintptr_t>(player);
    if (p < base || p - base >= sizeof matchplayers || (p - base) % sizeof(PlayerRecord) != 0)
        return -1;
    return (int)((p - base) / sizeof(PlayerRecord));
}

int team_indexof(const PlayerRecord* player)
{
    int n = team_playernumber(player);
    return n < 0 ? 0 : n / TEAM_PLAYERS;
}
