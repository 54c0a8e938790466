// Stand-in until the ball-action module lands (it replaces this file).
#include <cstring>

#include "match/ball.h"
#include "match/bact.h"

void bact_init(BallAction* action, PlayerRecord* player)
{
    memset(action, 0, sizeof *action);
    action->player = player;
}

void bact_cancel(BallAction* action)
{
    if (matchball.dribbler && matchball.dribbler == action->player)
        matchball.dribbler = nullptr;
    action->flags &= ~(BACT_PENDING | BACT_PREPARED);
}
