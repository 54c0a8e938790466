// The team and player records of the match.
#include "match/team.h"

TeamRecord matchteams[2];
PlayerRecord matchplayers[MATCH_PLAYERS];

int team_playernumber(const PlayerRecord* player)
{
    for (int i = 0; i < MATCH_PLAYERS; i++)
        if (player == &matchplayers[i])
            return i;
    return -1;
}

int team_indexof(const PlayerRecord* player)
{
    int n = team_playernumber(player);
    return n < 0 ? 0 : n / TEAM_PLAYERS;
}
