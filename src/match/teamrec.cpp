// The team and player records of the match, apart from the operations so
// that readers of the records link without them.
#include <cstdint>

#include "match/team.h"

TeamRecord matchteams[2];
PlayerRecord matchplayers[MATCH_PLAYERS];

int team_indexof(const PlayerRecord* player)
{
    int n = team_playernumber(player);
    return n < 0 ? 0 : n / TEAM_PLAYERS;
}

uint32_t team_slotline(uint32_t slot)
{
    if (slot == 0)
        return 0;
    if (slot == 1)
        return 1;
    if (slot <= 6)
        return 2;
    if (slot <= 11)
        return 3;
    if (slot <= 16)
        return 4;
    return 255;
}
