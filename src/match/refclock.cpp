// The referee's clock: the match clock's step and added time, playing on
// near the end, the results and the end of a period (half-time, full time,
// the period over) and the special mode.
#include "match/ref.h"

#include "database/matchside.h"
#include "match/ball.h"
#include "match/bpath.h"
#include "match/evt.h"
#include "match/match.h"
#include "match/move.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/pst.h"
#include "match/refsteps.h"
#include "match/stat.h"
#include "match/teamof.h"
#include "system/matchset.h"

namespace {

constexpr int SAMPLE_ENDWHISTLE = 35;

// The tick counts from the launch, so the ticks already flown come off first: tick 50 with 20
// flown leaves 30, which must lie within the path's valid count and have a slot. BPATH_NOTICK is
// ruled out before the subtraction, since it would otherwise pass as an ordinary tick.
bool stillahead(uint16_t tick)
{
    if (tick == BPATH_NOTICK)
        return false;
    int32_t n = (int32_t)tick - matchball.ticksSinceLaunch;
    return n >= 0 && n <= matchball.path.validCount && bpath_slot(&matchball.path, n) >= 0;
}

// Leaves the end phase at PHASE_WON; a caller that wants PHASE_DECIDED overwrites it afterwards,
// by which time the summary has been made.
void fulltime(int32_t result)
{
    matchclock.periodFlags |= PERF_FULLTIME;
    matchstate.whistles = 2;
    matchstate.endPhase = PHASE_WON;
    matchstate.result = result;
    match_summarise(result);
}

// The match goes on after this period: result 2 names neither side, PERF_FULLTIME stays clear and
// no summary is made.
void carryon()
{
    matchstate.result = 2;
    matchstate.whistles = 1;
    matchstate.endPhase = PHASE_BREAK;
}

}  // namespace

// ---- The clock, period ends and results ----

void ref_clockstep()
{
    MatchClock& c = matchclock;
    const MatchSettings& set = matchsettings;
    bool dead = c.periodFlags & PERF_BALLDEAD;
    // A dead ball stops the clock only under stopclock 1; the stopped and time-up flags stop it
    // under every setting.
    bool runs = !(c.periodFlags & (PERF_CLOCKSTOPPED | PERF_TIMEUP)) && (!dead || set.stopclock != 1);
    if (runs) {
        c.clockTicks += c.stepClockTicks;
        // The remainder is carried over: 58 ticks plus a step of 7 makes one second and leaves 5.
        // At most one second is taken off per call.
        if (c.clockTicks >= 60) {
            c.clockTicks -= 60;
            c.matchSeconds++;
            c.periodSeconds++;
            // The option's event counts down once a clock second.
            if ((set.optionbits & 0x20000) && c.eventCountdown > 0)
                c.eventCountdown--;
        }
    }
    if (!dead) {
        c.stoppageGrace = 0;
    } else if (runs) {
        // Each stoppage has its first 600 clock ticks free, and a live ball renews that grace.
        // Only the excess adds up over the period, and half of it is given back: a stoppage of
        // 1200 ticks counts 600, which makes 5 added seconds. The cap is an eighth of the period.
        if (c.stoppageGrace < 600)
            c.stoppageGrace += c.stepClockTicks;
        else
            c.stoppageTicks += c.stepClockTicks;
        int32_t added = set.matchtype == MATCHTYPE_DECIDED ? 0 : c.stoppageTicks / 120;
        int32_t cap = c.periodLength / 8;
        c.addedSeconds = added < cap ? added : cap;
    }
    // The equality holds for every tick of that second, so the flag keeps the event to one firing.
    if (c.periodSeconds == c.periodLength && c.addedSeconds != 0 && !(c.periodFlags & PERF_ADDEDANNOUNCED)) {
        c.periodFlags |= PERF_ADDEDANNOUNCED;
        evt_fire(EVT_ADDEDTIME);
    }
    // Time is called only in open play, and stopclock 1 allows no playing on. The flag goes up
    // first, which also stops the clock, and the end fields are filled before the entry is called
    // because the whistle situations read the result from them.
    if (c.periodSeconds >= c.periodLength + c.addedSeconds && matchstate.phase == PHASE_OPENPLAY &&
        !(c.periodFlags & PERF_TIMEUP) && (set.stopclock == 1 || !ref_playon())) {
        c.periodFlags |= PERF_TIMEUP;
        if (set.matchtype != MATCHTYPE_DECIDED && (c.periodKind == PERIOD_FIRST || c.periodKind == PERIOD_EXTRA))
            carryon();
        else
            ref_decideend();
        refentry(REF_TIMEUP, 0);
    }
}

// Answers 1 while the whistle should wait. Threats already under way come first and have no time
// limit here; after them the ball's place and the owner's time on it decide.
int ref_playon()
{
    const MatchBall& b = matchball;
    const MatchClock& c = matchclock;
    if (matchstate.phase != PHASE_OPENPLAY || (b.flags & BALL_SHOTONGOAL))
        return 1;
    if (bpath_goalinwindow(&b) || stillahead(b.path.goalAreaTick) || stillahead(b.path.woodworkTick))
        return 1;
    if (situationstate.situation == SIT_FOUL)
        return 1;
    for (const TeamRecord& t : matchteams)
        for (uint32_t i = 0; i < team_onpitch(&t); i++) {
            const PlayerRecord* p = t.players[i];
            if (move_iskind0(p) || move_iskind1(p) || move_iskind2(p))
                return 1;
            if ((p->state >= 128 && p->state <= 133) || p->state == PST_FOULREACT)
                return 1;
        }
    int32_t eighth = pitchgeom.length / 8;
    int32_t limit = c.periodLength + c.addedSeconds;
    // A loose ball holds the whistle while it, or the point where it will land, is more than an
    // eighth of the pitch length from z = 0, towards either end.
    if (!b.owner)
        return fx_abs(b.position.z) > eighth || fx_abs(b.landingPoint.z) > eighth;
    const TeamRecord* t = b.owner->team ? b.owner->team : team_ofside(team_sideof(b.owner));
    int32_t z = b.owner->steer.z;
    // A team with end 0 attacks towards positive z, the other towards negative z, so the owner
    // must be an eighth of the length into that side.
    bool attacking = t->end == 0 ? z >= eighth : z < -eighth;
    if (attacking) {
        // A slow or long possession ends the attack's credit at once; otherwise it lasts until 30
        // seconds past the limit.
        if (matchstate.ownerSlowTicks > 300 || matchstate.ownerTicks > 600)
            return 0;
        return c.periodSeconds < limit + 30;
    }
    if (pitch_inanybox(&b.position) && c.periodSeconds < limit + 5)
        return 1;
    // A fresh owner gets his moment, but never longer than an attack: a
    // goalkeeper's time on the ball is not counted, so one who keeps it at
    // his feet outside his box would otherwise hold the period open for ever.
    return matchstate.ownerTicks < 60 && c.periodSeconds < limit + 30;
}

// Returns 0 or 1 for the side that meets its threshold, 2 when neither does. On level goals side 0
// is asked first. Otherwise the leader is tested, then the trailing side: at 2-1, with a win
// threshold of 3 for side 0 and a trail threshold of 1 for side 1, side 1 goes through.
int ref_outcome(uint32_t a, uint32_t b)
{
    const MatchTeamView* v = matchteamviews;
    if (a == b) {
        if (v[0].drawThreshold <= a)
            return 0;
        if (v[1].drawThreshold <= b)
            return 1;
        return 2;
    }
    int w = a > b ? 0 : 1, l = 1 - w;
    uint32_t hi = a > b ? a : b, lo = a > b ? b : a;
    if (v[w].winThreshold <= hi)
        return w;
    if (v[l].trailThreshold <= lo)
        return l;
    return 2;
}

namespace {

// The goals the result rules compare: with the two-leg rule the aggregate,
// then the away goals.
void comparedgoals(uint32_t* a, uint32_t* b)
{
    uint32_t g0 = (uint32_t)matchlog.score[0], g1 = (uint32_t)matchlog.score[1];
    *a = g0;
    *b = g1;
    if (matchsettings.drawrule != 4)
        return;
    *a = g0 + (uint32_t)matchteamviews[0].firstLegGoals;
    *b = g1 + (uint32_t)matchteamviews[1].firstLegGoals;
    // Side 0 played away in the first leg and side 1 does now. A 1-0 score after a first leg of
    // 1-2 is 2-2 overall, so 1 is compared with 0 and side 0 leads.
    if (*a == *b) {
        *a = (uint32_t)matchteamviews[0].firstLegGoals;
        *b = g1;
    }
}

}  // namespace

// Only reads the score and thresholds, so unlike ref_decideend it can be asked without ending
// anything; the shoot-out tally plays no part in it.
int ref_finalresult()
{
    uint32_t a, b;
    comparedgoals(&a, &b);
    return ref_outcome(a, b);
}

void ref_decideend()
{
    MatchState& m = matchstate;
    int32_t g0 = matchlog.score[0], g1 = matchlog.score[1];
    const MatchSettings& set = matchsettings;
    // A normal match goes by the plain score and ignores the thresholds; a draw carries on.
    if (set.matchtype == MATCHTYPE_NORMAL) {
        if (g0 != g1)
            fulltime(g0 > g1 ? 0 : 1);
        else
            carryon();
        return;
    }
    if (set.drawrule == 4) {
        uint32_t a, b;
        comparedgoals(&a, &b);
        int r = ref_outcome(a, b);
        if (r == 0 || r == 1) {
            fulltime(r);
            // Must follow fulltime, which has just written PHASE_WON.
            m.endPhase = PHASE_DECIDED;
            return;
        }
        // Still level after away goals: play carries on only if both teams have enough players. If
        // not, the score of this match decides, and a level one goes to side 1.
        if (a == b) {
            if (!stat_toofewplayers(0) && !stat_toofewplayers(1)) {
                carryon();
                return;
            }
            m.result = g0 <= g1 ? 1 : 0;
        } else {
            m.result = a <= b ? 1 : 0;
        }
        fulltime(m.result);
        return;
    }
    int r = ref_outcome((uint32_t)g0, (uint32_t)g1);
    if (r == 0 || r == 1) {
        fulltime(r);
        m.endPhase = PHASE_DECIDED;
        return;
    }
    // Reached only when the thresholds gave no verdict. The comparison is strict, so the tally has
    // to be settled before this is called.
    if (matchclock.periodKind == PERIOD_SHOOTOUT) {
        fulltime(shootoutrecord.scored[0] > shootoutrecord.scored[1] ? 0 : 1);
        return;
    }
    if (g0 == g1) {
        if (set.drawrule != 0 && set.matchtype != MATCHTYPE_DECIDED) {
            carryon();
            return;
        }
        // Written out rather than left to fulltime so that PHASE_DRAWN is already in place when
        // the summary is made.
        matchclock.periodFlags |= PERF_FULLTIME;
        m.whistles = 2;
        m.endPhase = PHASE_DRAWN;
        m.result = 2;
        match_summarise(2);
        return;
    }
    fulltime(g0 > g1 ? 0 : 1);
}

// PHASE_BREAK means the match continues, so only other end phases raise the full-time flag and
// summarise.
void ref_setend(int32_t whistles, int32_t endPhase, int32_t result)
{
    matchstate.whistles = whistles;
    matchstate.endPhase = endPhase;
    matchstate.result = result;
    if (endPhase != PHASE_BREAK) {
        matchclock.periodFlags |= PERF_FULLTIME;
        match_summarise(result);
    }
}

void ref_sithalftime()
{
    SituationState& s = situationstate;
    if (s.step == 0) {
        match_setphase(PHASE_WHISTLES, matchstate.result);
        msv_AEV_playcrowdsample(SAMPLE_ENDWHISTLE);
        ref_nextstep(1);
        return;
    }
    if (s.ticks > 59) {
        msv_AEV_playcrowdsample(REF_SAMPLEWHISTLE);
        ref_advance(1);
    }
}

// Blows three times, against two at half-time, waiting for the tick count to pass 44 between them;
// the next situation then runs in the same call.
void ref_sitfulltime()
{
    SituationState& s = situationstate;
    switch (s.step) {
    case 0:
        match_setphase(PHASE_WHISTLES, matchstate.result);
        msv_AEV_playcrowdsample(SAMPLE_ENDWHISTLE);
        ref_nextstep(1);
        return;
    case 1:
        if (s.ticks > 44) {
            msv_AEV_playcrowdsample(SAMPLE_ENDWHISTLE);
            ref_nextstep(2);
        }
        return;
    default:
        if (s.ticks > 44) {
            msv_AEV_playcrowdsample(REF_SAMPLEWHISTLE);
            ref_advance(1);
        }
    }
}

// Steps 0 to 4 show the scene for the end phase, 5 to 10 a further one if the match is decided,
// and 11 onwards close the period. The lines above the switch run on every tick, whatever the
// step.
void ref_sitperiodover()
{
    SituationState& s = situationstate;
    MatchState& m = matchstate;
    s.refSteer.options |= 0x4000000u;
    // The motion's flags are the upper half of the steering options, so the bit just set arrives
    // here as 0x400.
    s.refMotion.locoFlags = s.refSteer.options >> 16;
    s.refUpdateLook = 0;
    ref_skipcheck();
    switch (s.step) {
    case 0:
        m.flags |= MSF_DEADBALL;
        ref_keepersdrop();
        ref_moveto(m.endPhase);
        match_setphase(m.endPhase, m.result);
        msv_AEV_periodend();
        evt_fire(EVT_PERIODEND);
        ref_nextstep(1);
        return;
    case 1:
        if (s.ticks <= 30)
            return;
        msv_SCENE_startCutScene(m.endPhase);
        m.flags &= ~MSF_DEADBALL;
        ref_nextstep(2);
        return;
    case 2:
        // With no scene started there is nothing to wait for, so the waiting steps are passed
        // over.
        if (!msv_SCENE_started()) {
            ref_nextstep(5);
            return;
        }
        [[fallthrough]];
    case 3:
        ref_scenewait(2);
        return;
    case 4:
        // Only option 0x800 adds this further wait; without it the step falls straight through.
        if ((matchsettings.optionbits & 0x800) && !ref_scenewaitdone())
            return;
        ref_nextstep(5);
        [[fallthrough]];
    case 5:
        if (m.phase == PHASE_BREAK || !msv_SCENE_checkDecided()) {
            ref_nextstep(11);
        } else {
            m.flags |= MSF_DEADBALL;
            ref_nextstep(6);
        }
        ref_endskips();
        return;
    case 6:
        msv_SCENE_startCutScene(21);
        m.flags &= ~MSF_DEADBALL;
        ref_nextstep(7);
        return;
    case 7:
        if (msv_SCENE_restartReferee() != 0)
            ref_nextstep(8);
        return;
    case 8:
    case 9:
        // The tick limit keeps a scene that never goes idle from holding up the end of the period.
        if (msv_SCENE_idle() || s.ticks > REF_SCENEWAITMAX) {
            match_skipdeadball(SKIP_PLAIN);
            ref_nextstep(10);
        }
        return;
    case 10:
        ref_nextstep(11);
        return;
    case 11:
        ref_placeat(160000, 160000);
        ref_nextstep(12);
        return;
    default:
        match_cancelskip(SKIP_PLAIN | SKIP_WAIT);
        evt_fire(EVT_PERIODOVER);
        // Raised last, once the skips are cancelled and the event fired; the advance then leaves
        // the next handler uncalled in this tick.
        matchclock.periodFlags |= PERF_PERIODOVER;
        ref_advance(0);
    }
}

// Every code empties the queue, but only a period start lays out a situation; after any other the
// referee is left idle.
void ref_special(int code, int teamArg)
{
    ref_queuereset();
    matchstate.restartTeam = teamArg;
    bool run = false;
    if (code == REF_PERIODSTART) {
        matchstate.restartPhase = PHASE_BREAK;
        match_setphase(PHASE_SPECIAL, teamArg);
        msv_SCENE_startCutScene(21);
        ref_queue(SIT_SPECIALEND);
        run = true;
    }
    ref_advance(run);
}

void ref_sitspecialend()
{
    SituationState& s = situationstate;
    switch (s.step) {
    case 0:
        matchstate.flags &= ~MSF_SKIPWAITALLOWED;
        if (msv_SCENE_restartReferee() != 0)
            ref_nextstep(1);
        return;
    case 1:
        if (msv_SCENE_idle() || s.ticks > REF_SCENEWAITMAX) {
            match_skipdeadball(SKIP_PLAIN);
            ref_nextstep(2);
        }
        return;
    case 2:
        ref_placeat(160000, 160000);
        ref_nextstep(3);
        return;
    case 3:
        ref_nextstep(4);
        return;
    default:
        match_cancelskip(SKIP_PLAIN | SKIP_WAIT);
        // PHASE_DECIDED is not a break, so this also raises the full-time flag and makes the
        // summary, with side 0 as the result.
        ref_setend(0, PHASE_DECIDED, 0);
        matchclock.periodFlags |= PERF_PERIODOVER;
        ref_advance(0);
    }
}
