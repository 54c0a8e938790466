// Stand-ins for what a human's commands ask of the player AI, until the
// state machine (pst), the contact moves (move), the team AI's tactics
// (teamai) and the keeper plan (plan) land; each of those modules replaces
// its part of this file.
#include "match/ball.h"
#include "match/ctl.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/move.h"
#include "match/plan.h"
#include "match/pst.h"
#include "match/ref.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamai.h"
#include "match/teamq.h"

int16_t pst_turnmotion(PlayerRecord* player, uint32_t button)
{
    (void)player;
    return button ? 117 : 116;
}

void pst_restartapproach(PlayerRecord* player) { (void)player; }

// The move is the contact state with its row in the first state word.  It
// is refused as the real one refuses it: to the ball's owner, outside open
// play or while a foul is dealt with, to a player busy in a state that may
// not be broken off or limping, and during a move already made.
void move_try(PlayerRecord* player, int kind)
{
    const bool limping = player->ratings && (player->ratings->status & RATE_LIMPING);
    if (matchball.owner == player || matchstate.phase != PHASE_OPENPLAY || situationstate.situation == SIT_FOUL ||
        !(player->flags & PLF_INTERRUPTIBLE) || limping || player->state == PST_BALLCONTACT)
        return;
    pst_set(player, PST_BALLCONTACT, 0, 0, 0, 0);
    player->stateWord0 = (uint32_t)kind * 4;
}

void teamai_starttactic1(TeamRecord* team) { team->tacticMode = 1; }
void teamai_starttactic2(TeamRecord* team) { team->tacticMode = 2; }
void teamai_starttactic3(TeamRecord* team) { team->tacticMode = 3; }
void teamai_starttactic4(TeamRecord* team) { team->tacticMode = 4; }

namespace {
ControllerRecord* manualcontrol[2];
}

ControllerRecord** plan_manualcontrol(TeamRecord* team)
{
    for (int t = 0; t < 2; t++)
        if (team == &matchteams[t])
            return &manualcontrol[t];
    return nullptr;
}
