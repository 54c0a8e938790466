// The controller records and the hand-over of a controller between
// team-mates.
#include "match/ctl.h"

#include <cstring>

#include "match/cmd.h"
#include "match/team.h"

ControllerRecord controllers[CTL_RECORDS];

namespace {

constexpr uint32_t ROTATION_SLOTS = sizeof(TeamRecord::humanPlayers) / sizeof(PlayerRecord*);

// Notes the player in the team's rotation of human players.  The list has
// three places while up to four humans may play one side: the rotation
// wraps at whichever is smaller.
void rotate(TeamRecord* team, PlayerRecord* player)
{
    uint32_t limit = team->humanCount < ROTATION_SLOTS ? team->humanCount : ROTATION_SLOTS;
    if (limit == 0)
        limit = 1;
    if (team->ctlRotation >= limit)
        team->ctlRotation = 0;
    team->humanPlayers[team->ctlRotation] = player;
    uint32_t next = team->ctlRotation + 1u;
    team->ctlRotation = (uint8_t)(next >= limit ? 0 : next);
}

}  // namespace

void ctl_handover(PlayerRecord* from, PlayerRecord* to)
{
    if (!from || !to || !from->controller || to->controller)
        return;
    TeamRecord* team = from->team;
    if (team->sprintPlayer == from)
        team->sprintPlayer = nullptr;
    ControllerRecord* c = from->controller;
    to->controller = c;
    c->player = to;
    to->ctlWordA = from->ctlWordA;
    to->ctlWordB = from->ctlWordB;
    kickGauge[team->index & 1] = 0;
    from->controller = nullptr;
    rotate(team, to);
    memset(c->queue, 0, sizeof c->queue);
}

void ctl_takefromfarthest(PlayerRecord* player, PlayerRecord* excluded)
{
    if (!player || player->controller)
        return;
    TeamRecord* team = player->team;
    if (!team || team->humanCount == 0)
        return;
    PlayerRecord* farthest = nullptr;
    int32_t best = -1;
    uint32_t n = team->playerCount < TEAM_PLAYERS ? team->playerCount : TEAM_PLAYERS;
    for (uint32_t i = 0; i < n; i++) {
        PlayerRecord* p = team->players[i];
        if (p == player || p == excluded || !p->controller)
            continue;
        int32_t d = fx_octdist(fx_wrapsub(p->steer.x, player->steer.x), fx_wrapsub(p->steer.z, player->steer.z));
        if (d > best) {
            best = d;
            farthest = p;
        }
    }
    if (farthest)
        ctl_handover(farthest, player);
}

void ctl_clearall()
{
    memset(controllers, 0, sizeof controllers);
    for (int i = 0; i < CTL_RECORDS; i++)
        controllers[i].index = i;
}

int ctl_gettype(int record) { return record >= 0 && record < CTL_RECORDS ? controllers[record].type : 0; }

void ctl_clearlink(int record)
{
    if (record >= 0 && record < CTL_RECORDS)
        controllers[record].player = nullptr;
}
