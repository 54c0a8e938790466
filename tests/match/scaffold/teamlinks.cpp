// Stand-in until the formation shapes and support links land (that module
// replaces this file): the on-pitch players in list order, no partners.
#include <cstring>

#include "match/team.h"

void team_buildlinks(TeamRecord* team)
{
    memset(team->orderedPlayers, 0, sizeof team->orderedPlayers);
    uint32_t n = team->playerCount < TEAM_PLAYERS ? team->playerCount : TEAM_PLAYERS;
    for (uint32_t i = 0; i < n; i++)
        team->orderedPlayers[i] = team->players[i];
    memset(team->links, 255, sizeof team->links);
}
