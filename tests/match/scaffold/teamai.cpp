// Stand-in until the team AI lands (that module replaces this file): no
// marking, tactics or support spots; a team attacks while it owns the ball,
// and its defence and midfield counts are its lines as they stand.
#include "match/ball.h"
#include "match/team.h"
#include "match/teamai.h"

void teamai_clearmarking(TeamRecord* team) { (void)team; }

int teamai_isattacking(TeamRecord* team)
{
    const PlayerRecord* owner = matchball.owner;
    return owner && owner->team == team ? 1 : 0;
}

void teamai_supportspots(TeamRecord* team) { (void)team; }

void teamai_assignmarking(TeamRecord* team) { (void)team; }

void teamai_swappositions(TeamRecord* team) { (void)team; }

void teamai_countahead(TeamRecord* team) { (void)team; }

void teamai_linepositions(TeamRecord* team)
{
    uint32_t defence = 0, midfield = 0;
    uint32_t n = team->playerCount < TEAM_PLAYERS ? team->playerCount : TEAM_PLAYERS;
    for (uint32_t i = 0; i < n; i++) {
        uint32_t line = team->players[i]->line;
        defence += line == 1 || line == 2;
        midfield += line == 3;
    }
    team->defenceCount = defence;
    team->midfieldCount = midfield;
}

void teamai_runtactic(TeamRecord* team) { (void)team; }

void teamai_unmark(PlayerRecord* player)
{
    PlayerRecord* marker = player->markRecord;
    if (!marker)
        return;
    player->markTimer = 0;
    marker->markTarget = nullptr;
    player->markRecord = nullptr;
}
