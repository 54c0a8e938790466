// The referee: the situation queue and machine, the normal entry, the
// referee's stances, out of play and goals, the restart set-up and the
// situations of a stoppage.  The clock with period ends and results, and
// the penalty shoot-out, are in refclock.cpp and refshoot.cpp; refsteps.h
// holds what the three share.
#include "match/ref.h"

#include <cstring>

#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/bpath.h"
#include "match/evt.h"
#include "match/form.h"
#include "match/match.h"
#include "match/mochan.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/plan.h"
#include "match/pst.h"
#include "match/refsteps.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/squad.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamof.h"
#include "match/teamq.h"
#include "match/teamupd.h"
#include "match/train.h"
#include "system/matchset.h"

// Rules on each stoppage and walks the match back into play. A ruling enters through refentry, in
// a normal match ref_normal, which empties the queue, records who restarts and how in matchstate,
// and queues the situations to play out. ref_advance takes the next queue entry and looks up its
// handler here; ref_update then calls that handler every tick, and the handler moves through its
// steps with ref_nextstep until it calls ref_advance itself. A null handler, as for situation 0,
// means nothing is running. Handlers share situationstate.step and ticks, so they keep no state of
// their own between ticks.
const SituationFn situationtable[SIT_COUNT] = {
    nullptr,          ref_sithalftime, ref_sitfulltime, ref_sitprekickoff,     ref_sitrestart, ref_sitfoul,
    ref_sitoffside,   ref_sitgoal,     ref_sitshootoutmiss, ref_sitperiodover, nullptr,        ref_sitdrillover,
    ref_sitpenaltyflight, nullptr,     nullptr,         ref_sitnearmiss,       ref_sitspecialend};

namespace {

constexpr Fixed ONE = FX_ONE;
constexpr Fixed REF_TURNRATE = 3;
constexpr Fixed REF_BASESPEED = 4 * ONE;
constexpr Fixed REF_ACCEL = ONE + ONE / 2;
constexpr Fixed REF_FAST = 10 * ONE;
constexpr Fixed REF_WALK = 3 * ONE;
// Upper limit in ticks for each of the two waits in step 4 of ref_sitrestart, so a player who
// never reaches his place cannot hold up the restart for ever.
constexpr uint32_t PLACE_WAIT_MAX = 2400;
constexpr uint32_t ALL_STATES = 0xFFFFFFFFu;
constexpr uint32_t SITF_RESETPHASE = 0x1;
constexpr uint32_t SITF_SECONDWAIT = 0x2;   // step 4 of the restart waits on its second condition

// 1 while the next substitution would be the first of its batch. ref_sitrestart fires
// EVT_SUBPENDING only then, clears it, and sets it again once no substitution is pending.
int subbatch = 1;

void whistlelater() { msv_AEV_playcrowdsamplelater(REF_SAMPLEWHISTLE); }

// Where the referee follows play from.
PitchPoint followpoint(const PitchPoint& p)
{
    // Three quarters of the ball's z, and half of that across on the opposite sign of x: a ball at
    // z 1000 gives z 750 and x -375, so the referee runs a diagonal.
    int32_t z = p.z - (p.z >> 2);
    int32_t x = (-z) >> 1;
    // Too close to the ball, the point is pushed 288 further out on both axes. A ball at (-300,
    // 800) gives (-300, 600), only 200 away, which becomes (-12, 312). At the centre spot the
    // result is (288, 288).
    if (fx_octdist(x - p.x, z - p.z) < 288) {
        x += x - p.x < 0 ? -288 : 288;
        z += z - p.z >= 0 ? 288 : -288;
    }
    return {x, 0, z};
}

// Does not stop at zero: 100 moved by 288 gives -188, and 0 itself moves to +by.
int32_t towardszero(int32_t v, int32_t by) { return v > 0 ? v - by : v + by; }

// The last toucher of the ball: the owner, else the previous owner, else
// the last kicker.
PlayerRecord* lasttoucher()
{
    const MatchBall& b = matchball;
    return b.owner ? b.owner : b.prevOwner ? b.prevOwner : b.lastKicker;
}

// Scorer and own-goal player for a goal by team s.
void attributegoal(int s)
{
    // The tests below run in order and later ones override earlier ones: a kicker of side s, then
    // an owner of side s, then the slot 0 case, then an owner of the other side.
    MatchState& m = matchstate;
    PlayerRecord* k = matchball.lastKicker;
    PlayerRecord* o = matchball.owner;
    m.scorer = m.ownGoalPlayer = nullptr;
    bool kOther = k && team_sideof(k) != s, oOther = o && team_sideof(o) != s;
    if (k && !kOther)
        m.scorer = k;
    if (o && !oOther)
        m.scorer = o;
    // When the other side's slot 0 player launched the ball, the goal goes to the last kicker of
    // side s instead. That may be null, and then the own-goal fallback below takes over.
    if (kOther && k->slot == 0 && matchball.launchFlag == 1)
        m.scorer = matchball.lastKickerOfTeam[s];
    // The other side owned the ball last, so this is an own goal even if a kicker of side s was
    // found above. The owner becomes both scorer and ownGoalPlayer, which is how later code tells
    // an own goal apart.
    if (oOther && !(o->slot == 0 && matchball.launchFlag == 1))
        m.ownGoalPlayer = m.scorer = o;
    // Nobody on side s can be credited. The other side's owner is preferred to its kicker, and
    // with neither, its player nearest to where the ball went out is charged, so a goal is not
    // left without a name while that side has a player to find.
    if (!m.scorer) {
        PlayerRecord* own = nullptr;
        if (kOther)
            own = k;
        if (oOther)
            own = o;
        if (!own)
            own = team_nearesttopoint(&matchball.exitPoint, team_ofside(1 - s), TEAMQ_NOSLOT, nullptr);
        m.ownGoalPlayer = m.scorer = own;
    }
}

// Books the goal and queues what follows. It relies on attributegoal having filled m.scorer and
// m.ownGoalPlayer, and on ref_normal having just emptied the queue.
void goalbranch(int s)
{
    MatchState& m = matchstate;
    matchclock.periodFlags |= PERF_BALLDEAD;
    PlayerRecord* scorer = m.scorer;
    bool own = m.ownGoalPlayer != nullptr;
    // The side that conceded restarts. For an own goal that is the scorer's own side, otherwise
    // the side facing the scorer; with no scorer it is the side other than s.
    m.restartTeam = own ? team_sideof(m.ownGoalPlayer) : scorer ? 1 - team_sideof(scorer) : 1 - s;
    // For an own goal this is the side of the player who put it in, not the side that gains from
    // it; the own flag passed to stat_loggoal tells the two apart.
    int scorerTeam = scorer ? team_sideof(scorer) : s;
    bool penalty = m.prevPhase == PHASE_PENALTY && scorer && scorer == m.takerInFocus;
    stat_loggoal(scorerTeam, scorer, own, penalty, ref_logseconds());
    if (!own && scorer)
        team_refreshopponent(team_ofside(scorerTeam));
    int conceding = 1 - s;
    msv_AEV_goalcomment(team_goalkeeper(team_ofside(conceding)), scorer);
    if (!own && scorer) {
        matchlog.teams[scorerTeam].stats.shots++;
        if (scorer->ratings)
            scorer->ratings->shots++;
    }
    m.flags &= ~0x200u;

    int32_t kind = matchclock.periodKind;
    // Ends the match on this goal: any goal in extra time, or in a special period one that brings
    // side s to the goal target. The score is read after stat_loggoal has been called, so keep
    // that order.
    bool golden = kind == PERIOD_EXTRA ||
                  (kind == PERIOD_SPECIAL && matchlog.score[s] >= matchsettings.goaltarget);
    if (golden) {
        m.restartPhase = PHASE_WHISTLES;
        int r = ref_finalresult();
        // A result of 0 or 1 names the deciding side directly. Any other value falls back to
        // comparing the scores, where side 1 is chosen unless side 0 has strictly more.
        if (r == 0 || r == 1)
            ref_setend(2, PHASE_DECIDED, r);
        else
            ref_setend(0, PHASE_WON, matchlog.score[0] <= matchlog.score[1] ? 1 : 0);
        // No SIT_RESTART is queued on this path, so play does not resume after the goal.
        ref_queue(SIT_PERIODOVER);
        return;
    }
    m.restartPhase = PHASE_KICKOFF;
    // Sets the restart spot to the centre already now, ahead of the goal scene; ref_sitrestart
    // works it out again later.
    ref_restartspot(PHASE_KICKOFF);
    ref_queue(SIT_GOAL);
    ref_queue(SIT_RESTART);
}

// The restart phase's taker-less state changes of every player by the
// random event of the option word.
void countdownevent()
{
    MatchClock& c = matchclock;
    if (!(matchsettings.optionbits & 0x20000) || c.eventCountdown != 0)
        return;
    // Restarts the count at 10 to 25: the low four bits of the random number add 0 to 15.
    c.eventCountdown = 10 + (rnd_match() & 15);
    PlayerRecord* owner = matchball.owner;
    PlayerRecord* from = owner ? owner : matchball.prevOwner;
    if (!from)
        return;
    // Only a current owner has to let go of the ball. With just a previous owner the ball is
    // already loose, but his team still goes through the sequence below.
    if (owner)
        ball_clearowner(owner);
    TeamRecord* t = team_recordof(from);
    team_playsequence(t, 16, 15);
    team_setallstates(t, PST_IDLE, ALL_STATES, TEAMQ_NOSLOT);
    team_clearengaged(t, 0, nullptr);
}

uint32_t& shootflags() { return shootoutrecord.flags; }

}  // namespace

// ---- Shared by the referee's files ----

void ref_nextstep(uint32_t step)
{
    situationstate.step = step;
    situationstate.ticks = 0;
}

void ref_placeat(int32_t x, int32_t z)
{
    const PitchPoint p{x, 0, z};
    loco_place(&situationstate.refSteer, &p, nullptr);
}

// 384 to the side of the spot and 480 back towards the halfway line, mirrored on both axes for the
// other end: a spot at (0, 1000) gives (-384, 520), one at (0, -1000) gives (384, -520).
PitchPoint ref_penaltystance(const PitchPoint& spot)
{
    if (spot.z >= 0)
        return {spot.x - 384, spot.y, spot.z - 480};
    return {spot.x + 384, spot.y, spot.z + 480};
}

// Uses three steps of the calling situation, first to first + 2, so the caller must send all three
// here. It waits for the scene to hand back the referee, then allows skipping, then waits for the
// end. It returns true only in the third step and leaves moving on to the caller.
bool ref_scenewait(uint32_t first)
{
    SituationState& s = situationstate;
    if (s.step == first) {
        if (msv_SCENE_restartReferee() != 0)
            ref_nextstep(first + 1);
        return false;
    }
    if (s.step == first + 1) {
        matchstate.flags |= MSF_SKIPWAITALLOWED;
        ref_nextstep(first + 2);
        return false;
    }
    return ref_scenewaitdone() != 0;
}

// Drops pending skips and withdraws the permission together, so that a button press meant for a
// scene cannot carry over into play.
void ref_endskips()
{
    match_cancelskip(SKIP_PLAIN | SKIP_WAIT);
    matchstate.flags &= ~MSF_SKIPWAITALLOWED;
}

void ref_keepersdrop()
{
    for (TeamRecord& t : matchteams) {
        PlayerRecord* keeper = team_goalkeeper(&t);
        // Only a keeper who owns the ball and has it under control is touched; a ball merely
        // rolling near him is left alone.
        if (!keeper || matchball.owner != keeper || !(matchball.flags & BALL_CONTROLLED))
            continue;
        ball_clearowner(keeper);
        seq_play(&keeper->motion, SEQ_STANDING, nullptr, situationstate.refSteer.facing);
        // A controlled keeper without the ball is of no use to the user, so control passes to the
        // nearest player.
        if (keeper->controller)
            plan_switchtonearest(keeper);
    }
}

// Undoes what the stoppage set. BALL_OUTOFPLAY has to go before open play returns, or the next
// ref_update would see the ball as out and rule on it again. MSF_RESTARTHELD, set in the first
// step of ref_sitrestart, lasts until here.
void ref_resumeplay(int team)
{
    matchclock.periodFlags &= ~(PERF_BALLDEAD | PERF_CLOCKSTOPPED);
    matchstate.flags &= ~MSF_RESTARTHELD;
    matchball.flags &= ~BALL_OUTOFPLAY;
    matchstate.cameraTarget = &matchball.position;
    match_setphase(PHASE_OPENPLAY, team);
}


// ---- Shared by the situations ----

int ref_skipcheck()
{
    uint32_t f = matchstate.flags;
    // A press counts only while skipping is allowed and no skip is already requested. Clearing the
    // permission afterwards makes it work once per wait.
    if (!(f & MSF_SKIPWAITALLOWED) || (f & MSF_SKIPWAITREQUEST) || !(f & MSF_SKIPBUTTON))
        return 0;
    match_skipdeadball(SKIP_WAIT);
    matchstate.flags &= ~MSF_SKIPWAITALLOWED;
    return 1;
}

// Three things end the wait: a skip request, an idle scene, or more than REF_SCENEWAITMAX ticks in
// this step. The time limit keeps a scene that never ends from blocking the match.
int ref_scenewaitdone()
{
    if (!(matchstate.flags & MSF_SKIPWAITREQUEST) && !msv_SCENE_idle() && situationstate.ticks <= REF_SCENEWAITMAX)
        return 0;
    if (!(matchstate.flags & MSF_SKIPWAITREQUEST))
        match_skipdeadball(SKIP_PLAIN);
    return 1;
}

// Takes time played beyond the period's length off the match clock. With a period of 2700 seconds,
// 2760 seconds into the second one, 5460 becomes 5400, so added time is logged as the last regular
// second.
int32_t ref_logseconds()
{
    int32_t over = matchclock.periodSeconds - matchclock.periodLength;
    return matchclock.matchSeconds - (over > 0 ? over : 0);
}

// ---- The queue and the machine ----

void ref_queuereset()
{
    SituationQueue& q = situationqueue;
    q.head = 0;
    q.tail = 1;
    memset(q.entries, 0, sizeof q.entries);
}

void ref_queue(uint32_t situation)
{
    SituationQueue& q = situationqueue;
    int32_t next = q.tail + 1 >= SIT_QUEUE ? 0 : q.tail + 1;
    // A full queue drops the new situation silently. One slot always stays unused, since tail
    // meeting head has to mean empty.
    if (next == q.head)
        return;
    q.entries[q.tail] = (int32_t)situation;
    q.tail = next;
}

void ref_advance(int run)
{
    SituationQueue& q = situationqueue;
    SituationState& s = situationstate;
    // Clears the slot being left, so that it reads as situation 0 when the ring comes round to it
    // again.
    q.entries[q.head] = 0;
    // On an empty queue head stays on the cleared slot, and repeated calls keep giving situation 0
    // with no handler.
    if (q.head != q.tail)
        q.head = q.head + 1 >= SIT_QUEUE ? 0 : q.head + 1;
    uint32_t n = (uint32_t)q.entries[q.head];
    // Guards the table lookup: an out-of-range value becomes situation 0.
    s.situation = n < SIT_COUNT ? n : 0;
    s.ticks = 0;
    s.handler = situationtable[s.situation];
    s.step = 0;
    s.refUpdateLook = s.refUpdateSpeed = 1;
    // With run set, the new situation does its first step at once with ticks at 0. Handlers end
    // with ref_advance(1), so one may start inside another's call and must not touch
    // situationstate after it.
    if (run && s.handler)
        s.handler();
}

void ref_init()
{
    SituationState& s = situationstate;
    memset(&s.refSteer, 0, sizeof s.refSteer);
    foulrecord = FoulRecord{};
    // A shoot-out order is drawn when one starts; the last match's goes.
    shootoutorder = ShootoutOrder{};
    // The steering block and the motion record point at each other. The links must be set after
    // the memset, which would wipe the first of them, and before the calls that use the motion.
    s.refSteer.motion = &s.refMotion;
    s.refMotion.steer = &s.refSteer;
    seq_resetplayer(&s.refMotion, 1);
    pst_clearchallenges();
    ref_reset();
}

void ref_reset()
{
    SituationState& s = situationstate;
    ref_queuereset();
    s.handler = nullptr;
    s.situation = s.step = s.ticks = s.waitEvent = 0;
    s.refUpdateLook = s.refUpdateSpeed = 1;
    SteeringBlock& r = s.refSteer;
    r.turnRate = REF_TURNRATE;
    r.baseSpeed = REF_BASESPEED;
    r.decel = r.accel = REF_ACCEL;
    // One reciprocal serves both fields because accel and decel are equal; give them different
    // values and each needs its own.
    r.accelRecip = r.decelRecip = fixrecip(REF_ACCEL);
    s.refMotion.leanRest = -14;
    seq_resetplayer(&s.refMotion, 0);
}

void ref_startperiod(int32_t periodKind)
{
    SituationState& s = situationstate;
    ref_reset();
    // Training is tested first, so it overrides the special mode and the period kind. ref_moveto
    // does nothing in training, hence the target set directly, far from the centre.
    if (matchsettings.matchtype == MATCHTYPE_TRAINING) {
        refentry = ref_training;
        s.refereeMode = REFMODE_TRAINING;
        const PitchPoint away{10000, 0, 10000};
        loco_headto(&s.refSteer, &away);
    } else if (matchsettings.specialmode == 1) {
        refentry = ref_special;
        s.refereeMode = REFMODE_SPECIAL;
        loco_headto(&s.refSteer, &pitchgeom.endPoint[0]);
    } else if (periodKind == PERIOD_SHOOTOUT) {
        ref_moveto(PHASE_SHOOTOUT);
        refentry = ref_shootout;
        s.refereeMode = REFMODE_SHOOTOUT;
    } else {
        ref_moveto(PHASE_KICKOFF);
        refentry = ref_normal;
        s.refereeMode = REFMODE_NORMAL;
        // In the first period only, this replaces the kick-off target that ref_moveto has just
        // set.
        if (matchclock.periodIndex == 0)
            loco_headto(&s.refSteer, &pitchgeom.endPoint[0]);
    }
    // Puts the referee straight on his target, so that he starts the period there instead of
    // travelling from where the last one left him.
    if (s.refSteer.target) {
        const PitchPoint at = *s.refSteer.target;
        loco_place(&s.refSteer, &at, nullptr);
    }
}

void ref_update()
{
    SituationState& s = situationstate;
    MatchState& m = matchstate;
    m.tickPlayer = nullptr;
    if (s.refereeMode != REFMODE_NORMAL) {
        // Here the foul situation is left out because a foul being handled takes precedence over
        // the ball going out in the meantime.
        if (s.refereeMode == REFMODE_TRAINING)
            ref_clock();
        else if (s.refereeMode == REFMODE_SHOOTOUT && s.situation != SIT_FOUL && m.phase == PHASE_OPENPLAY &&
                 (matchball.flags & BALL_OUTOFPLAY))
            ref_outofplay();
    } else {
        ref_clockstep();
        if (m.phase == PHASE_OPENPLAY) {
            int32_t before = m.phase;
            if (s.situation != SIT_FOUL && (matchball.flags & BALL_OUTOFPLAY))
                ref_outofplay();
            // Re-checked because a ruling may start its situation at once and change the phase, as
            // a near miss does. The referee must then not be sent after open play, nor the
            // countdown event fire.
            if (m.phase == before) {
                ref_moveto(PHASE_OPENPLAY);
                countdownevent();
            }
        }
    }

    // Runs before the handler, so a target a handler sets moves the referee from the next update
    // on. The options set below likewise apply to the next call.
    pst_locomote(nullptr, &s.refSteer, (int)s.refUpdateLook, (int)s.refUpdateSpeed, nullptr);
    s.refSteer.options = 0;
    s.refMotion.locoFlags = 0;
    if (m.phase != PHASE_OPENPLAY && m.phase != PHASE_FOUL) {
        s.refSteer.options |= LOCO_FACEMOVE;
        s.refMotion.locoFlags = s.refSteer.options >> 16;
    }
    if (s.handler) {
        // Counted before the handler runs, so a handler started by ref_advance(0) already sees one
        // step's ticks on its first call.
        s.ticks += (uint32_t)matchclock.stepTicks;
        s.handler();
    }
    // Done last, after both movement and handler, so the ball follows the final pose. The 16.16
    // root position is cut to whole units, and a height below the ground is raised to 0.
    if ((s.refMotion.seqFlags & SEQF_BALLATFEET) && s.refMotion.channel) {
        Fixed root[3];
        MO_rootposition(s.refMotion.channel, root, ONE);
        PitchPoint at{root[0] >> 16, root[1] >> 16, root[2] >> 16};
        if (at.y < 0)
            at.y = 0;
        ball_carryto(&at);
    }
}

int ref_isfoulstate() { return situationstate.situation == SIT_FOUL; }

void ref_setsubbatch(int on) { subbatch = on ? 1 : 0; }

int ref_subbatch() { return subbatch; }

// ---- The normal entry ----

void ref_normal(int code, int teamArg)
{
    MatchState& m = matchstate;
    MatchClock& c = matchclock;
    // A foul the referee lets go and an offside that is not given change
    // nothing: the running situation and what waits behind it go on.
    if (code == REF_FOUL && !ref_judgefoul())
        return;
    if (code == REF_OFFSIDE &&
        !((m.phase == PHASE_OPENPLAY && !(matchball.flags & BALL_CONTROLLED)) || m.phase == PHASE_FREEKICK))
        return;

    // From here the ruling is accepted: whatever was running or waiting is dropped. Both refusals
    // above must therefore come first.
    ref_queuereset();
    m.restartTeam = teamArg;
    bool run = false;
    switch (code) {
    case REF_PERIODSTART:
        c.periodFlags |= PERF_CLOCKSTOPPED;
        m.restartPhase = PHASE_KICKOFF;
        msv_SCENE_startCutScene(12);
        match_setphase(PHASE_OPENING, m.restartTeam);
        evt_fire(EVT_PERIODSTART);
        ref_queue(SIT_PREKICKOFF);
        ref_queue(SIT_RESTART);
        run = true;
        break;
    case REF_THROWIN:
    case REF_CORNER:
    case REF_GOALKICK:
        // The code is stored directly as the phase, so these three REF_ codes must keep the same
        // values as their PHASE_ counterparts.
        m.restartPhase = code;
        c.periodFlags |= PERF_BALLDEAD;
        if (code == REF_CORNER && (teamArg == 0 || teamArg == 1))
            matchlog.teams[teamArg].stats.corners++;
        whistlelater();
        ref_queue(SIT_RESTART);
        break;
    case REF_KEEPERBALL:
        team_setupphase(0);
        team_setupphase(1);
        break;
    case REF_GOAL:
        goalbranch(teamArg & 1);
        break;
    case REF_FOUL:
        c.periodFlags |= PERF_BALLDEAD;
        // The side opposite the offender restarts; teamArg counts only when no offender is
        // recorded.
        m.restartTeam = foulrecord.offender ? 1 - team_sideof(foulrecord.offender) : teamArg;
        m.restartPhase = foulrecord.inBox ? PHASE_PENALTY : PHASE_FREEKICK;
        ref_queue(SIT_FOUL);
        ref_queue(SIT_RESTART);
        run = true;
        break;
    case REF_OFFSIDE:
        m.restartTeam = foulrecord.offender ? 1 - team_sideof(foulrecord.offender) : teamArg;
        c.periodFlags |= PERF_BALLDEAD;
        m.restartPhase = PHASE_FREEKICK;
        stat_countoffside();
        whistlelater();
        ref_queue(SIT_OFFSIDE);
        ref_queue(SIT_RESTART);
        run = true;
        break;
    case REF_TIMEUP:
        m.flags |= MSF_DEADBALL;
        c.periodFlags |= PERF_BALLDEAD;
        m.restartPhase = PHASE_WHISTLES;
        run = true;
        // The whistle count picks the scene. Any other count queues none and goes straight to
        // SIT_PERIODOVER, which must stay last.
        if (m.whistles == 1)
            ref_queue(SIT_HALFTIME);
        else if (m.whistles == 2)
            ref_queue(SIT_FULLTIME);
        ref_queue(SIT_PERIODOVER);
        team_clearactions(&matchteams[0]);
        team_clearactions(&matchteams[1]);
        break;
    // Queues nothing, so the ref_advance below leaves no situation running while play goes on.
    case REF_RESUME:
        ref_resumeplay(teamArg);
        stat_resetchance();
        team_clearactions(&matchteams[0]);
        team_clearactions(&matchteams[1]);
        evt_fire(EVT_PLAYRESUMED);
        break;
    case REF_NEARMISS:
        c.periodFlags |= PERF_BALLDEAD;
        m.restartPhase = PHASE_GOALKICK;
        whistlelater();
        ref_queue(SIT_NEARMISS);
        ref_queue(SIT_RESTART);
        run = true;
        break;
    default:
        break;
    }
    ref_advance(run);
}

void ref_moveto(int kind)
{
    if (matchsettings.matchtype == MATCHTYPE_TRAINING)
        return;
    SteeringBlock& r = situationstate.refSteer;
    const PitchPoint& spot = matchball.restartSpot;
    // Back to normal speed before the cases, so that a fast run to one restart does not last into
    // the next move. Cases that need another speed set it themselves.
    r.runSpeed = r.baseSpeed;
    PitchPoint to;
    switch (kind) {
    case PHASE_KICKOFF:
        to = {pitchgeom.centreRadius, 0, 0};
        break;
    case PHASE_THROWIN:
    case PHASE_CORNER:
        to = followpoint(spot);
        r.runSpeed = REF_FAST;
        break;
    case PHASE_GOALKICK:
        to = {160, 0, 0};
        r.runSpeed = REF_FAST;
        break;
    case PHASE_PENALTY:
    case PHASE_SHOOTOUT:
        to = ref_penaltystance(spot);
        break;
    case PHASE_FREEKICK:
        // The larger shift goes along the axis with more room. With a half length of 2000, a spot
        // at (900, 1500) is 500 from the goal line and 900 off centre, giving (612, 924). A spot
        // at (100, 1500) gives (-476, 1212), across the middle.
        if (pitchgeom.halfLength - fx_abs(spot.z) < fx_abs(spot.x))
            to = {towardszero(spot.x, 288), spot.y, towardszero(spot.z, 576)};
        else
            to = {towardszero(spot.x, 576), spot.y, towardszero(spot.z, 288)};
        r.runSpeed = REF_FAST;
        break;
    case PHASE_WHISTLES:
        // His own position as target: he stays where he is.
        to = *loco_pos(&r);
        break;
    case PHASE_OPENPLAY:
        to = followpoint(matchball.position);
        break;
    case PHASE_BREAK:
    case PHASE_DRAWN:
    case PHASE_WON:
    case PHASE_DECIDED:
        to = pitchgeom.endPoint[0];
        r.runSpeed = REF_WALK;
        break;
    default:
        return;
    }
    to.y = 0;
    loco_headto(&r, &to);
}

// ---- Out of play and goals ----

void ref_outofplay()
{
    MatchState& m = matchstate;
    const MatchBall& b = matchball;
    PlayerRecord* toucher = lasttoucher();
    // Every restart gives the ball a kicker; without one the side that did
    // not take the last restart is taken as the toucher.
    int tt = toucher ? team_sideof(toucher) : 1 - (m.restartTeam & 1);
    const PitchPoint& exit = b.exitPoint;

    // The sideline is tested before the goal line, so a ball past both counts as a throw-in. It
    // must clear the line by its radius and 3 more.
    if (fx_abs(exit.x) >= b.radius + 3 + pitchgeom.halfWidth) {
        if (m.phase == PHASE_OPENPLAY ||
            (matchsettings.matchtype == MATCHTYPE_TRAINING && trainingstate.drillType == 2))
            refentry(REF_THROWIN, 1 - tt);
        return;
    }
    // A throw-in that goes into the goal untouched does not count. It is then treated below as an
    // ordinary ball over the goal line.
    bool fromThrow = toucher && m.throwInTaker == toucher && m.prevPhase == PHASE_THROWIN;
    if ((b.flags & BALL_OUTAFTERGOAL) && !fromThrow) {
        // s is the scoring side. In a shoot-out the ends do not tell the sides apart, so the flag
        // does; its masked value is used unshifted as a team number, so SHOOT_NEXTTEAM has to be
        // bit 0.
        int s = matchclock.periodKind == PERIOD_SHOOTOUT ? (int)(shootflags() & SHOOT_NEXTTEAM) : team_atend(b.position.z);
        attributegoal(s);
        refentry(REF_GOAL, s);
        return;
    }
    if (m.phase != PHASE_OPENPLAY)
        return;

    uint32_t crossEnd = exit.z >= 0 ? 1 : 0;
    if (!bpath_goalinwindow(&b) && matchclock.periodKind != PERIOD_SHOOTOUT && fx_abs(exit.x) <= pitchgeom.boxHalfWidth) {
        int defending = 1 - team_atend(exit.z);
        // The previous owner stands in for a missing kicker only when nobody owns the ball now.
        PlayerRecord* kicker = b.lastKicker ? b.lastKicker : (!b.owner ? b.prevOwner : nullptr);
        // Only a ball put out by the attacking side is a shot; a defender's touch over his own
        // line is not counted.
        if (kicker && team_sideof(kicker) != defending) {
            TeamMatchStats& st = matchlog.teams[1 - defending].stats;
            st.shots++;
            st.shotsWide++;
            if (kicker->ratings) {
                kicker->ratings->shots++;
                kicker->ratings->shotsWide++;
            }
            evt_fire(EVT_WIDE);
        }
    }

    // Training gives every restart to team 0: a corner at the end it
    // attacks, a goal kick at its own, whoever touched the ball last. (Going
    // by the toucher's controllers gave a computer-run team 0 a goal kick at
    // the far end, which its keeper kicked straight out again, for ever.)
    int code;
    if (matchsettings.matchtype == MATCHTYPE_TRAINING)
        code = team_ofside(0)->end != crossEnd ? REF_CORNER : REF_GOALKICK;
    else
        code = team_ofside(tt)->end == crossEnd ? REF_CORNER : REF_GOALKICK;

    if (code == REF_GOALKICK && toucher) {
        const PitchPoint* p = loco_pos(&toucher->steer);
        int32_t line = pitchgeom.halfLength - pitchgeom.boxDepth;
        int32_t az = fx_abs(p->z);
        bool sameHalf = (p->z >= 0) == (exit.z >= 0);
        // The last toucher stood near the front edge of the box: from 288 in front of it to 240
        // inside, and at most 1248 from the middle. With a half length of 2000 and a box depth of
        // 500, that is z 1212 to 1740.
        if (sameHalf && az >= line - 288 && az <= line + 240 && fx_abs(p->x) <= 960 + 288)
            code = REF_NEARMISS;
    }
    refentry(code, 1 - tt);
}

void ref_restartspot(int kind)
{
    const PitchGeometry& g = pitchgeom;
    const MatchBall& b = matchball;
    const PitchPoint& e = b.exitPoint;
    int32_t W = g.halfWidth, L = g.halfLength;
    int32_t sx = e.x < 0 ? -1 : 1, sz = e.z < 0 ? -1 : 1;
    PitchPoint p{e.x, 0, e.z};
    switch (kind) {
    case PHASE_KICKOFF:
        p = g.centreSpot;
        break;
    case PHASE_THROWIN:
        // Moves the spot 32 further out, so the thrower stands behind the line; z stays where the
        // ball crossed.
        p.x = e.x < 1 ? e.x - 32 : e.x + 32;
        break;
    case PHASE_CORNER:
        p = {sx * (W - 16), 0, sz * (L - 28)};
        break;
    case PHASE_GOALKICK:
        p = {sx * (480 - 16), 0, sz * (L - 288 + 32)};
        break;
    case PHASE_PENALTY:
        // Takes the opposite index to the shoot-out case below: here restartEnd is turned round,
        // there it is used as it is.
        p = g.penaltySpot[1 - (matchstate.restartEnd & 1)];
        break;
    case PHASE_FREEKICK: {
        const PitchPoint& f = foulrecord.spot;
        auto clamp = [](int32_t v, int32_t m) { return v < -m ? -m : v > m ? m : v; };
        p = {clamp(f.x, W - 80), 0, clamp(f.z, L - 80)};
        // In the middle strip a free kick is kept at least 288 from the goal line: (300, L - 100)
        // becomes (300, L - 288). Wider out, 80 is enough.
        if (fx_abs(p.x) < 480)
            p.z = clamp(p.z, L - 288);
        break;
    }
    case PHASE_SHOOTOUT:
        p = g.penaltySpot[matchstate.restartEnd & 1];
        break;
    default:
        break;
    }
    p.y = 0;
    // The limit lies 64 outside the lines, not on them, so that a throw-in spot 32 outside
    // survives it.
    p.x = p.x < -W - 64 ? -W - 64 : p.x > W + 64 ? W + 64 : p.x;
    p.z = p.z < -L - 64 ? -L - 64 : p.z > L + 64 ? L + 64 : p.z;
    matchball.restartSpot = p;
    const FixedPoint fx{p.x * ONE, 0, p.z * ONE};
    form_ballzone(&fx, matchball.restartZone, 0);
}

// ---- The situations of a stoppage ----

void ref_sitprekickoff()
{
    SituationState& s = situationstate;
    ref_skipcheck();
    switch (s.step) {
    case 0:
        // With no scene running, steps 0 and 3 share one tick and the scene steps are passed over.
        // Otherwise steps 0 to 2 belong to ref_scenewait.
        if (msv_SCENE_started()) {
            ref_scenewait(0);
            return;
        }
        ref_nextstep(3);
        [[fallthrough]];
    case 3:
        if (matchsettings.matchtype != MATCHTYPE_TRAINING)
            ref_placeat(pitchgeom.centreRadius, 0);
        ref_nextstep(4);
        return;
    case 1:
    case 2:
        if (ref_scenewait(0))
            ref_nextstep(3);
        return;
    case 4:
        ref_nextstep(5);
        return;
    default: {
        ref_endskips();
        const MatchClock& c = matchclock;
        // Only before the clock has moved at all, so a side that becomes short later does not
        // forfeit here.
        if (!(c.periodFlags & PERF_FULLTIME) && c.matchSeconds == 0 && c.clockTicks == 0 &&
            (stat_toofewplayers(0) || stat_toofewplayers(1))) {
            uint32_t n0 = matchteams[0].playerCount, n1 = matchteams[1].playerCount;
            // The side with fewer players loses; equal numbers are settled by one random bit.
            int loser = n0 < n1 ? 0 : n1 < n0 ? 1 : (rnd_match() & 1) ? 0 : 1;
            stat_forfeit(loser);
            evt_fire(EVT_FORFEIT);
            ref_decideend();
            // ref_normal empties the queue on this call, discarding the waiting restart. Advancing
            // after it would skip the situation it has just started, hence the return.
            refentry(REF_TIMEUP, 0);
            return;
        }
        ref_advance(1);
    }
    }
}

void ref_sitrestart()
{
    SituationState& s = situationstate;
    MatchState& m = matchstate;
    int32_t k = m.restartPhase;
    switch (s.step) {
    case 0:
        ref_keepersdrop();
        if (k == PHASE_KICKOFF) {
            // Only a kick-off resets the period's set-up; other restarts continue from where the
            // players are.
            match_resetperiod();
            msv_AEV_scenecue02();
        }
        m.flags &= ~MSF_SUBWAITING;
        m.flags |= MSF_PLAYHELD | MSF_RESTARTHELD | MSF_DEADBALL;
        // Marks both teams as still to be placed. Step 4 waits until no player carries the mark.
        team_setflag80(&matchteams[0], 1);
        team_setflag80(&matchteams[1], 1);
        ref_restartspot(k);
        if (k == PHASE_PENALTY) {
            ball_place(&matchball.restartSpot, 0, 0);
            m.cameraTarget = &matchball.position;
        }
        match_setphase(k, m.restartTeam);
        s.flags &= ~(SITF_RESETPHASE | SITF_SECONDWAIT);
        ref_nextstep(1);
        [[fallthrough]];
    case 1: {
        // Gives pending changes up to 60 ticks before the substitutions are looked at.
        if ((squads[0].pending || squads[1].pending) && s.ticks < 60)
            return;
        // No substitutions before the clock has run or in a shoot-out. The comparison with
        // PHASE_GOALKICK depends on the order of the phase values.
        bool subsNow = matchclock.matchSeconds != 0 && matchclock.periodKind != PERIOD_SHOOTOUT &&
                       (m.phase <= PHASE_GOALKICK || m.phase == PHASE_FREEKICK);
        if (subsNow) {
            // One substitution at a time: while the flag is set the step just waits, and the next
            // pending player is fetched once it is cleared. When none is left, the batch closes
            // and step 2 follows.
            if (!(m.flags & MSF_SUBSTITUTING)) {
                int t, pos;
                if (!squad_nextpending(&t, &pos)) {
                    subbatch = 1;
                    ref_nextstep(2);
                    return;
                }
                if (subbatch) {
                    subbatch = 0;
                    evt_fire(EVT_SUBPENDING);
                }
                m.flags |= MSF_SUBSTITUTING;
                PlayerRecord* p = matchteams[t].players[pos];
                m.subPlayer = p;
                msv_AEV_countteamrestart(p);
                pst_set(p, PST_WALKOFF, 1, 0, 0, 0);
            }
            m.flags |= MSF_SUBWAITING;
            s.flags |= SITF_RESETPHASE;
            return;
        }
        ref_nextstep(2);
        return;
    }
    case 2:
        if (evt_poll(EVT_SUBEND))
            return;
        m.flags &= ~MSF_SUBWAITING;
        // A substitution took place, so the restart phase is set again before the players line up.
        if (s.flags & SITF_RESETPHASE) {
            s.flags &= ~SITF_RESETPHASE;
            match_setphase(k, m.restartTeam);
        }
        ref_moveto(k);
        evt_fire(EVT_REFTORESTART);
        ref_nextstep(3);
        return;
    case 3:
        ref_moveto(k);
        if (evt_poll(EVT_REFTORESTART))
            return;
        if (k == PHASE_SHOOTOUT) {
            if (s.ticks < 180)
                return;
            ball_place(&matchball.restartSpot, 0, 0);
        }
        ref_nextstep(4);
        return;
    case 4:
        // Two waits in one step, each with its own limit. The flag records that the first is over,
        // so it is not tested again, and the ticks start afresh; together they can last twice
        // PLACE_WAIT_MAX.
        if (!(s.flags & SITF_SECONDWAIT)) {
            bool waiting = team_anyflag80(&matchteams[0]) || team_anyflag80(&matchteams[1]);
            if (waiting && s.ticks < PLACE_WAIT_MAX)
                return;
            s.flags |= SITF_SECONDWAIT;
            s.ticks = 0;
        }
        {
            bool busy = (m.flags & 0x400u) || team_anyflag100(&matchteams[0]) || team_anyflag100(&matchteams[1]);
            if (busy && s.ticks < PLACE_WAIT_MAX)
                return;
        }
        s.flags &= ~SITF_SECONDWAIT;
        ref_restartspot(k);
        if (k != PHASE_THROWIN && k != PHASE_CORNER && k != PHASE_GOALKICK && k != PHASE_FREEKICK)
            ball_place(&matchball.restartSpot, 0, 0);
        if (k != PHASE_CORNER && k != PHASE_FREEKICK && k != PHASE_SHOOTOUT)
            m.cameraTarget = &matchball.position;
        m.flags &= ~MSF_PLAYHELD;
        ref_nextstep(5);
        return;
    default: {
        int32_t ph = m.phase;
        if (ph == PHASE_KICKOFF || ph == PHASE_PENALTY || ph == PHASE_FREEKICK || ph == PHASE_SHOOTOUT) {
            if (s.ticks < 60)
                return;
            // A free kick without a card gets no whistle at this point; the other three kinds
            // always do.
            if (!(ph == PHASE_FREEKICK && foulrecord.card == 0))
                msv_AEV_playcrowdsample(REF_SAMPLEWHISTLE);
        }
        m.flags &= ~(MSF_DEADBALL | MSF_PLAYERUPDATE);
        ref_endskips();
        ref_advance(1);
    }
    }
}

void ref_sitoffside()
{
    SituationState& s = situationstate;
    MatchState& m = matchstate;
    PlayerRecord* offender = foulrecord.offender;
    if (s.step == 0) {
        if (s.ticks < 15)
            return;
        TeamRecord* other = offender ? team_ofside(1 - team_sideof(offender)) : nullptr;
        // Without an offender, or with less than 1 of distance to the deepest opponent, the
        // offside scene is left out and the queued restart follows directly.
        if (!offender || pst_offsidedistance(offender, other->deepestPlayer) < 1) {
            msv_AEV_notetouch8(offender);
            ref_advance(1);
            return;
        }
        match_setphase(PHASE_OFFSIDE, m.restartTeam);
        msv_AEV_notetouch8(offender);
        m.shownPlayer = offender;
        SteeringBlock& r = s.refSteer;
        const PitchPoint& f = foulrecord.spot;
        // Stops 96 to the referee's own side of the spot on each axis: from x 500 towards a spot
        // at x 200 he halts at 296.
        const PitchPoint to{f.x <= r.x ? f.x + 96 : f.x - 96, 0, f.z <= r.z ? f.z + 96 : f.z - 96};
        loco_stopat(&r, &to);
        evt_fire(EVT_OFFSIDE);
        ref_nextstep(1);
        return;
    }
    // Both must hold: the event is over and at least 120 ticks have passed.
    if (!evt_poll(EVT_OFFSIDE) && s.ticks >= 120)
        ref_advance(1);
}

void ref_sitgoal()
{
    SituationState& s = situationstate;
    MatchState& m = matchstate;
    ref_skipcheck();
    switch (s.step) {
    case 0:
        m.flags |= MSF_DEADBALL;
        ref_moveto(m.restartPhase);
        match_setphase(PHASE_GOAL, m.restartTeam);
        evt_fire(EVT_GOAL);
        ref_nextstep(1);
        return;
    case 1:
        if (evt_poll(EVT_GOAL) || s.ticks <= 90)
            return;
        msv_SCENE_startCutScene(m.phase == PHASE_SHOOTOUT || matchclock.periodKind == PERIOD_SHOOTOUT ? 6 : 13);
        m.flags &= ~MSF_DEADBALL;
        ref_nextstep(2);
        return;
    case 2:
    case 3:
    case 4:
        if (!ref_scenewait(2))
            return;
        evt_fire(EVT_SCENEOVER);
        ref_nextstep(5);
        return;
    case 5:
        ref_nextstep(6);
        return;
    case 6:
        if (matchclock.periodKind == PERIOD_SHOOTOUT) {
            PitchPoint at = ref_penaltystance(matchball.restartSpot);
            // Places him where the coming restart will want him, so he does not have to cross the
            // pitch once the scene is over.
            ref_placeat(at.x, at.z);
            ball_place(&matchball.restartSpot, 0, 0);
        } else {
            ref_placeat(pitchgeom.centreRadius, 0);
        }
        ref_nextstep(7);
        return;
    default:
        m.flags &= ~MSF_SKIPWAITALLOWED;
        ref_advance(1);
    }
}

void ref_sitnearmiss()
{
    SituationState& s = situationstate;
    MatchState& m = matchstate;
    ref_skipcheck();
    switch (s.step) {
    case 0:
        match_setphase(PHASE_NEARMISS, m.restartTeam);
        msv_SCENE_startCutScene(20);
        m.flags |= MSF_DEADBALL;
        ref_nextstep(1);
        return;
    case 1:
        // One tick after the scene is started, every player on both sides is put in the near-miss
        // state.
        team_setallstates(&matchteams[0], PST_NEARMISS, ALL_STATES, TEAMQ_NOSLOT);
        team_setallstates(&matchteams[1], PST_NEARMISS, ALL_STATES, TEAMQ_NOSLOT);
        ref_nextstep(2);
        return;
    case 2:
        if (s.ticks < 60)
            return;
        m.flags &= ~MSF_DEADBALL;
        ref_nextstep(3);
        return;
    case 3:
        // Steps 3 and 4 wait as ref_scenewait does, written out with the skip permission given as
        // soon as the referee is back.
        if (msv_SCENE_restartReferee() == 0)
            return;
        m.flags |= MSF_SKIPWAITALLOWED;
        ref_nextstep(4);
        return;
    case 4:
        if (ref_scenewaitdone())
            ref_nextstep(5);
        return;
    case 5:
        ref_nextstep(6);
        return;
    case 6:
        // The same point ref_moveto uses for a goal kick, the restart queued behind this
        // situation.
        ref_placeat(160, 0);
        ref_nextstep(7);
        return;
    default:
        m.flags &= ~MSF_SKIPWAITALLOWED;
        ref_advance(1);
    }
}
