// Training: set-up with reduced squads, the drill restart and placing, the
// training referee and clock, the drill-over situation and the results.
#include "match/refsteps.h"
#include "match/teamof.h"
#include "match/train.h"

#include <cstring>

#include "match/ball.h"
#include "match/ctl.h"
#include "match/evt.h"
#include "match/form.h"
#include "match/match.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/pst.h"
#include "match/ref.h"
#include "match/setp.h"
#include "match/squad.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamq.h"
#include "match/teamupd.h"


namespace {

constexpr int SAMPLE_WHISTLE = 34;
constexpr int32_t TAKER_BACK = 144;     // the taker waits this far from the spot

// Back, middle and front lines by the number of outfield players.
constexpr uint8_t SquadLines[2][TRAIN_MAXOUTFIELD + 1][3] = {
    {{0, 0, 0}, {0, 0, 1}, {0, 2, 0}, {0, 1, 2}, {0, 2, 2}, {0, 3, 2},
     {2, 2, 2}, {2, 2, 3}, {2, 3, 3}, {3, 3, 3}, {3, 3, 4}},
    {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 2, 0}, {2, 2, 0}, {2, 2, 1},
     {3, 2, 1}, {3, 3, 1}, {4, 3, 1}, {4, 3, 2}, {5, 3, 2}}};


bool penalties() { return trainingstate.drillType == DRILL_PENALTIES; }
int32_t drillphase() { return penalties() ? PHASE_PENALTY : PHASE_KICKOFF; }
int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The row of SquadLines is picked by team and outfield count, and its three numbers add up to that
// count: five outfield players give 0-3-2 for team 0 and 2-2-1 for team 1. The keeper count goes
// in byte 0 of the shape, the lines in bytes 2 to 4, and the rest stays zero. outfield indexes the
// table, so it must already be within 0 to TRAIN_MAXOUTFIELD.
void setupteam(int t, int outfield, int keepers)
{
    TeamRecord& team = matchteams[t];
    team.playerCount = (uint32_t)(outfield + keepers);
    uint8_t shape[FORM_SHAPEBYTES] = {};
    shape[0] = (uint8_t)keepers;
    memcpy(&shape[2], SquadLines[t][outfield], 3);
    form_setshape(t, shape);
    squad_fitslots(t, 1);
}

// Every controller that controls a player is assigned again to that
// player's team, keeping its type and option bits.
void reassigncontrollers()
{
    for (int i = 0; i < CTL_RECORDS; i++) {
        const ControllerRecord& c = controllers[i];
        if (!c.player)
            continue;
        uint32_t o = c.options;
        // The option bits are unpacked into single arguments: CTLO_DPADSHOTS is passed inverted,
        // then bits 1 to 5 each as 0 or 1.
        ctl_assignteam(i, team_sideof(c.player), 0, c.type, (o & CTLO_DPADSHOTS) ? 0 : 1, (int)((o >> 1) & 1),
                       (int)((o >> 2) & 1), (int)((o >> 3) & 1), (int)((o >> 4) & 1), (int)((o >> 5) & 1));
    }
}

// The penalty taker named on the team sheet, else the last of the list.
PlayerRecord* penaltytaker()
{
    TeamRecord& t = matchteams[0];
    // With nobody on the pitch the fallback index below would be count minus one, which is outside
    // the list, so callers get null and must test for it.
    if (team_onpitch(t) == 0)
        return nullptr;
    PlayerRecord* p = team_playerbyid(&t, t.sheet.roles[ROLE_PENALTY]);
    return p ? p : t.players[team_onpitch(t) - 1];
}

// The drill is over: nothing more is handled until the next restart.
void drillover()
{
    // ref_training drops every code while this is 1, so a second ending in the same drill can't
    // replace the first result.
    trainingstate.drillOver = 1;
    ref_queue(SIT_DRILLOVER);
}

void sidescored(int side)
{
    matchlog.score[side]++;
    trainingstate.lastResult.side = (uint32_t)side;
}

}  // namespace

void train_setup(int drillType, int outfield0, int keepers0, int outfield1, int keepers1)
{
    TrainingState& s = trainingstate;
    // A copy by value, because the whole state is reset on the next line and only the last result
    // is carried over.
    const TrainingEntry last = s.lastResult;
    s = TrainingState{};
    s.lastResult = last;
    // A new session starts as if a drill had just ended, so referee codes are ignored until
    // train_restart clears this.
    s.drillOver = 1;
    s.placePending = 1;
    s.drillType = (uint32_t)drillType;
    matchlog.score[0] = matchlog.score[1] = 0;

    match_setschedule(0, 4);
    match_startperiod(0);

    // The counts index the squad tables.
    setupteam(0, clampi(outfield0, 0, TRAIN_MAXOUTFIELD), clampi(keepers0, 0, 1));
    setupteam(1, clampi(outfield1, 0, TRAIN_MAXOUTFIELD), clampi(keepers1, 0, 1));
    squad_sortlist(0);
    squad_sortlist(1);

    reassigncontrollers();
    match_setphase(PHASE_WHISTLES, 0);
    // humanSide is 0 when only team 0 has humans, 2 when both teams do, and 1 whenever team 0 has
    // none, even if team 1 has none either.
    if (matchteams[0].humanCount == 0)
        s.humanSide = 1;
    else
        s.humanSide = matchteams[1].humanCount != 0 ? 2 : 0;
}

void train_restart()
{
    TrainingState& s = trainingstate;
    MatchState& m = matchstate;
    setp_reset();
    s.ballSpot = pitchgeom.centreSpot;
    if (penalties()) {
        s.ballSpot = pitchgeom.penaltySpot[1];
        if (PlayerRecord* taker = penaltytaker()) {
            // The taker stands short of the spot along z: with the spot at z 1000 he is placed at
            // 856. The ball itself goes on the spot.
            const PitchPoint at{s.ballSpot.x, 0, s.ballSpot.z - TAKER_BACK};
            loco_place(&taker->steer, &at, &s.ballSpot);
            loco_headto(&taker->steer, &at);
        }
    }
    m.setPieceSpot = s.ballSpot;
    ball_place(&s.ballSpot, 0, 0);
    // Both calls only set the phase and raise the same request bit; the players are moved later by
    // train_placedeferred, which handles both teams at once.
    train_placeteam(1, 1);
    train_placeteam(0, 1);
    matchclock.matchSeconds = matchclock.periodSeconds = 0;
    // Must come before the period start is reported, since ref_training ignores that code too
    // while the drill counts as over.
    s.drillOver = 0;
    refentry(REF_PERIODSTART, 0);
}

// The phase is set in both modes. Deferred mode ignores the team and leaves a request; otherwise
// each player is placed where he already stands, for the new phase, and then set to think.
void train_placeteam(int t, int deferred)
{
    MatchState& m = matchstate;
    m.phase = drillphase();
    if (deferred) {
        trainingstate.deferredPlace |= 1;
        return;
    }
    TeamRecord& team = matchteams[t & 1];
    for (uint32_t i = 0; i < team_onpitch(team); i++) {
        PlayerRecord* p = team.players[i];
        const PitchPoint at{p->steer.x, p->steer.y, p->steer.z};
        pst_placeplayer(p, &at, m.phase);
        pst_set(p, PST_THINK, 1, 0, 0, 0);
    }
}

// Carries out the request left by train_placeteam. If the phase is not the drill's starting phase,
// the request bit stays set and is tried again on a later call.
void train_placedeferred()
{
    TrainingState& s = trainingstate;
    if (!(s.deferredPlace & 1) || matchstate.phase != drillphase())
        return;
    s.deferredPlace &= ~1u;
    for (TeamRecord& team : matchteams)
        for (uint32_t i = 0; i < team_onpitch(team); i++) {
            SteeringBlock& b = team.players[i]->steer;
            if (b.steerFlags & STEER_STOPMODE)
                b.target = &b.headPoint;
            // The point is copied because the target may lie inside the very block that is being
            // placed. A player without a target stays at his own position.
            const PitchPoint at = b.target ? *b.target : PitchPoint{b.x, b.y, b.z};
            loco_place(&b, &at, nullptr);
        }
}

// The total has two meanings. In the penalty drill each kick adds 1024 and each one won by a lone
// human side adds 1, so five kicks with three won make 5123. In the other drill it is the sum of
// seconds played. It reads periodSeconds, so it must run before train_restart zeroes the clock.
void train_scoreresult()
{
    TrainingState& s = trainingstate;
    const MatchClock& c = matchclock;
    if (penalties()) {
        s.total += 1024;
        s.lastResult.minutes = 0;
    } else {
        s.lastResult.minutes = (uint32_t)(c.periodSeconds / 60);
        s.total += (uint32_t)c.periodSeconds;
    }
    bool scored = true;
    if (!penalties()) {
        if (s.result == DRILL_TEAM0SCORED)
            sidescored(0);
        else if (s.result == DRILL_TEAM1SCORED)
            sidescored(1);
        else {
            s.otherEnds++;
            scored = false;
        }
    } else if (s.result == DRILL_TEAM0SCORED) {
        // Every kick counts for one side: the taker's or the keeper's.
        if (s.humanSide == 0)
            s.total++;
        sidescored(0);
    } else {
        // Any result other than a team 0 goal lands here, so a saved, dead or timed-out kick
        // counts for side 1.
        if (s.humanSide == 1)
            s.total++;
        sidescored(1);
    }
    // With humans on both sides humanSide is 2, which is no valid index into the scores.
    if (scored && s.humanSide != 2) {
        int human = (int)s.humanSide;
        int32_t lead = matchlog.score[1 - human] - matchlog.score[human];
        if (lead > s.bestLead)
            s.bestLead = lead;
    }
    s.lastResult.result = s.result;
}

void train_logresult()
{
    TrainingState& s = trainingstate;
    matchclock.periodWordB = 0;
    s.placePending = 0;
    train_placeteam(0, 0);
    train_placeteam(1, 0);
    s.goalTotal = (uint32_t)(matchlog.score[0] + matchlog.score[1]);
    // Drills that ended without a goal for either side leave the sum unchanged and add no history
    // entry.
    if (s.goalTotal == s.loggedGoals)
        return;
    // loggedGoals doubles as the next free index: with three logged and a sum of four, the entry
    // goes to index 3. Once the history is full, the oldest entry is shifted out and the newest
    // takes the last place.
    if (s.loggedGoals < (uint32_t)TRAIN_HISTORY) {
        s.history[s.loggedGoals] = s.lastResult;
    } else {
        memmove(&s.history[0], &s.history[1], (TRAIN_HISTORY - 1) * sizeof s.history[0]);
        s.history[TRAIN_HISTORY - 1] = s.lastResult;
    }
    s.loggedGoals = s.goalTotal;
}

// Turns a referee code into the drill's next situation: the old queue is cleared, a restart or an
// ending is queued where the code calls for one, and the referee is advanced.
void ref_training(int code, int team)
{
    TrainingState& s = trainingstate;
    MatchState& m = matchstate;
    if (s.drillOver == 1 || code == REF_OFFSIDE)
        return;
    // A foul the referee lets go changes nothing, as in a match: resetting
    // the queue first could leave the drill without its ending.
    if (code == REF_FOUL && !ref_judgefoul())
        return;
    ref_queuereset();
    m.restartTeam = team;
    switch (code) {
    case REF_PERIODSTART:
        m.restartPhase = drillphase();
        ref_queue(SIT_RESTART);
        break;
    case REF_THROWIN:
    case REF_CORNER:
    case REF_GOALKICK:
    case REF_FOUL:
        matchclock.periodFlags |= PERF_BALLDEAD;
        m.restartTeam = 0;
        // Except for a foul, the referee code is used directly as the phase value, so the two sets
        // of numbers must agree for these cases.
        m.restartPhase = code == REF_FOUL ? PHASE_FREEKICK : code;
        msv_AEV_playcrowdsamplelater(SAMPLE_WHISTLE);
        ref_queue(SIT_RESTART);
        break;
    // A keeper holding the ball ends a penalty, but in the other drill play goes on and both teams
    // are just set up again for the current phase.
    case REF_KEEPERBALL:
        if (penalties()) {
            s.result = DRILL_SAVED;
            drillover();
        } else {
            team_setupphase(0);
            team_setupphase(1);
        }
        break;
    case REF_GOAL:
        if (!m.ownGoalPlayer) {
            s.goalScored = 1;
            // Without a recorded scorer, the team passed with the code gets the goal.
            int scorer = m.scorer ? team_sideof(m.scorer) : team & 1;
            s.result = scorer == 0 ? DRILL_TEAM0SCORED : DRILL_TEAM1SCORED;
            drillover();
        } else {
            m.restartTeam = 0;
            // An own goal counts for the opposite side: one by a team 1 player is a team 0 score.
            s.result = team_sideof(m.ownGoalPlayer) == 1 ? DRILL_TEAM0SCORED : DRILL_TEAM1SCORED;
            m.restartPhase = PHASE_GOALKICK;
            ref_queue(SIT_DRILLOVER);
        }
        break;
    case REF_TIMEUP:
        s.result = DRILL_TIMEUP;
        drillover();
        break;
    case REF_RESUME:
        matchclock.periodFlags &= ~(PERF_BALLDEAD | PERF_CLOCKSTOPPED);
        m.flags &= ~MSF_RESTARTHELD;
        matchball.flags &= ~BALL_OUTOFPLAY;
        situationstate.ticks = 0;
        m.cameraTarget = &matchball.position;
        match_setphase(PHASE_OPENPLAY, team);
        team_clearactions(&matchteams[0]);
        team_clearactions(&matchteams[1]);
        if (penalties())
            ref_queue(SIT_PENALTYFLIGHT);
        evt_fire(EVT_PLAYRESUMED);
        break;
    case REF_DRILLOVER:
        drillover();
        break;
    case REF_NEARMISS:
        s.result = penalties() ? DRILL_SAVED : team != 0 ? DRILL_NEARTEAM0 : DRILL_DEAD;
        drillover();
        break;
    default:
        break;
    }
    ref_advance(0);
}

void ref_clock()
{
    MatchClock& c = matchclock;
    const MatchBall& b = matchball;
    if (!(c.periodFlags & (PERF_BALLDEAD | PERF_CLOCKSTOPPED | PERF_TIMEUP))) {
        c.clockTicks += c.stepClockTicks;
        // The remainder is carried over: 50 ticks plus a step of 15 make one second with 5 left.
        // At most one second is added per call.
        if (c.clockTicks >= 60) {
            c.clockTicks -= 60;
            c.matchSeconds++;
            c.periodSeconds++;
        }
        // Asked every tick; the entry ignores it once the drill is over.
        if (c.periodSeconds >= c.periodLength + c.addedSeconds)
            refentry(REF_TIMEUP, 0);
    }
    if (matchstate.phase != PHASE_OPENPLAY)
        return;
    // Past the far end the whole ball must be over by a margin: with a half length of 1000 and a
    // radius of 10, z must exceed 1013.
    bool gone = b.position.z < 0 || b.position.z > b.radius + 3 + pitchgeom.halfLength;
    // A ball flagged as out after a goal is excluded, so that kick is not marked dead here.
    if (penalties() && gone && !(b.flags & BALL_OUTAFTERGOAL)) {
        trainingstate.result = DRILL_DEAD;
        refentry(REF_DRILLOVER, matchstate.restartTeam);
    } else if (b.flags & BALL_OUTOFPLAY) {
        ref_outofplay();
    }
}

// Called repeatedly, one step at a time: score the drill and stop the clock, wait for the goal
// event if there was a goal, wait for the period end event, then hold until ticks reaches 120
// before logging and restarting.
void ref_sitdrillover()
{
    SituationState& st = situationstate;
    TrainingState& s = trainingstate;
    switch (st.step) {
    case 0:
        if (s.goalScored == 1)
            evt_fire(EVT_GOAL);
        train_scoreresult();
        matchclock.periodFlags |= PERF_CLOCKSTOPPED;
        msv_AEV_playcrowdsample(SAMPLE_WHISTLE);
        match_setphase(PHASE_WHISTLES, 0);
        ref_nextstep(1);
        return;
    case 1:
        if (s.goalScored == 1 && evt_poll(EVT_GOAL))
            return;
        s.goalScored = 0;
        evt_fire(EVT_PERIODEND);
        ref_nextstep(2);
        return;
    case 2:
        if (!evt_poll(EVT_PERIODEND))
            ref_nextstep(3);
        return;
    default:
        if (st.ticks <= 119)
            return;
        // The result is logged before the restart, which clears the clock and opens the next
        // drill.
        train_logresult();
        ref_advance(1);
        train_restart();
    }
}
