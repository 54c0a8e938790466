// Stand-in until the team layer lands (the team update and set-up module
// replaces this file): takers get their restart states by the nearest
// player to the spot, the chaser is the outfield player nearest the ball,
// and the players run as the stand-in players.
#include "match/ball.h"
#include "match/bact.h"
#include "match/match.h"
#include "match/plan.h"
#include "match/pst.h"
#include "match/ref.h"
#include "match/team.h"
#include "match/teamq.h"
#include "match/teamupd.h"

namespace {

// Clamps the count to TEAM_PLAYERS so that the loops below stay inside players[].
uint32_t onpitch(const TeamRecord* t) { return t->playerCount < TEAM_PLAYERS ? t->playerCount : TEAM_PLAYERS; }

// Puts the whole side in one state. Callers run it before give, because it would otherwise
// overwrite the taker's state.
void setall(TeamRecord* t, uint32_t state)
{
    for (uint32_t i = 0; i < onpitch(t); i++) {
        PlayerRecord* p = t->players[i];
        if (p->action.flags & BACT_PENDING)
            bact_cancel(&p->action);
        pst_set(p, state, 0, 0, 0, 0);
    }
}

// A null player changes nothing, so restartTaker stays null as team_setupphase left it and the
// side simply has no taker.
void give(TeamRecord* t, PlayerRecord* p, uint32_t state)
{
    if (!p)
        return;
    pst_set(p, state, 1, 0, 0, 0);
    t->restartTaker = p;
}

}  // namespace

// Sets one side up for the current phase: first the state shared by all, then, if this side
// restarts, the taker's own state on top. Only the low bit of teamIndex counts.
void team_setupphase(int teamIndex)
{
    TeamRecord* t = &matchteams[teamIndex & 1];
    int32_t phase = matchstate.phase;
    bool restarting = matchstate.restartTeam == (int)t->index;
    // Cleared before the switch, so a taker from an earlier restart does not survive when nobody
    // is given this one. Open play leaves the taker alone.
    if (phase != PHASE_OPENPLAY)
        t->restartTaker = nullptr;
    if (matchstate.flags & MSF_PLAYHELD)
        setall(t, PST_IDLE);
    PlayerRecord* keeper = nullptr;
    for (uint32_t i = 0; i < onpitch(t) && !keeper; i++)
        if (t->players[i]->slot == 0)
            keeper = t->players[i];
    const PitchPoint& spot = matchball.restartSpot;
    // The first search leaves out slot 0, the keeper's. If it finds nobody, the second search
    // leaves out no slot, so the keeper can be the taker.
    PlayerRecord* t1 = team_nearesttopoint(&spot, t, 0, nullptr);
    if (!t1)
        t1 = team_nearesttopoint(&spot, t, TEAMQ_NOSLOT, nullptr);
    PlayerRecord* t2 = nullptr;
    if (t1) {
        // The flag is up only for this one search, so that t2 is someone other than t1; it must
        // come down again before play goes on.
        t1->flags |= PLF_EXCLUDED;
        t2 = team_nearesttopoint(&spot, t, 0, nullptr);
        t1->flags &= ~PLF_EXCLUDED;
    }
    switch (phase) {
    case PHASE_KICKOFF:
        setall(t, PST_THINK);
        if (restarting) {
            give(t, t1, PST_KICKOFF);
            if (t2)
                pst_set(t2, PST_KICKOFFSECOND, 1, 0, 0, 0);
        }
        break;
    case PHASE_THROWIN:
    case PHASE_CORNER:
    case PHASE_GOALKICK:
        setall(t, 1);
        // A goal kick goes to the keeper when one was found, otherwise to t1 like the other two
        // restarts.
        if (restarting)
            give(t, phase == PHASE_GOALKICK && keeper ? keeper : t1,
                 phase == PHASE_THROWIN ? PST_THROWIN : phase == PHASE_CORNER ? PST_CORNER : PST_GOALKICK);
        break;
    case PHASE_PENALTY:
    case PHASE_FREEKICK:
        setall(t, PST_IDLE);
        if (restarting)
            give(t, t1, phase == PHASE_PENALTY ? PST_PENALTY : PST_FREEKICK);
        break;
    case PHASE_SHOOTOUT:
        setall(t, PST_IDLE);
        if (restarting) {
            // The index is checked against the on-pitch count: with 11 on the pitch, 10 is the
            // last that names a kicker, and 11 gives none.
            uint32_t i = shootoutrecord.takerIndex[t->index & 1];
            give(t, i < onpitch(t) ? t->players[i] : nullptr, PST_SHOOTOUTKICK);
        }
        break;
    case PHASE_OPENPLAY:
        break;
    case PHASE_WHISTLES:
        setall(t, PST_IDLE);
        break;
    default:
        setall(t, 1);
        break;
    }
}

void team_formwall(int teamIndex) { (void)teamIndex; }

// Picks the chaser afresh on each call and ages every on-pitch player's state by the clock's step.
void team_update(int teamIndex)
{
    TeamRecord* t = &matchteams[teamIndex & 1];
    t->chaser = team_nearesttopoint(&matchball.position, t, 0, nullptr);
    for (uint32_t i = 0; i < onpitch(t); i++)
        t->players[i]->stateTicks += (uint32_t)matchclock.stepTicks;
}

void team_updateplayers(int teamIndex)
{
    TeamRecord* t = &matchteams[teamIndex & 1];
    for (uint32_t i = 0; i < onpitch(t); i++) {
        PlayerRecord* p = t->players[i];
        if (p->slot == 0)
            plan_tickkeeper(p);
        else
            pst_tickplayer(p);
    }
}

void team_think(int teamIndex) { (void)teamIndex; }

void team_periodic(int teamIndex) { (void)teamIndex; }

void team_cpumanager() {}

void team_humanassist(int teamIndex) { (void)teamIndex; }
