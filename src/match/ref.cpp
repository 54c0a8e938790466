// The referee: the situation queue and machine, the normal entry, the
// referee's stances, out of play and goals, the restart set-up, the clock
// with period ends and results, the special mode and the penalty shoot-out.
#include "match/ref.h"

#include <cstring>

#include "cmn/fixmath.h"
#include "database/matchside.h"
#include "match/ball.h"
#include "match/bpath.h"
#include "match/evt.h"
#include "match/form.h"
#include "match/match.h"
#include "match/mochan.h"
#include "match/move.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/plan.h"
#include "match/pst.h"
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
constexpr uint32_t SCENE_WAIT_MAX = 24000;
constexpr uint32_t PLACE_WAIT_MAX = 2400;
constexpr int SAMPLE_WHISTLE = 34;
constexpr int SAMPLE_ENDWHISTLE = 35;
constexpr uint32_t ALL_STATES = 0xFFFFFFFFu;
constexpr uint32_t SITF_RESETPHASE = 0x1;
constexpr uint32_t SITF_SECONDWAIT = 0x2;   // step 4 of the restart waits on its second condition

int subbatch = 1;


TeamRecord* team(int t) { return &matchteams[t & 1]; }

// Next step: its tick count starts again.
void nextstep(uint32_t step)
{
    situationstate.step = step;
    situationstate.ticks = 0;
}

void whistlelater() { msv_AEV_playcrowdsamplelater(SAMPLE_WHISTLE); }

void endskips()
{
    match_cancelskip(SKIP_PLAIN | SKIP_WAIT);
    matchstate.flags &= ~MSF_SKIPWAITALLOWED;
}

void placeref(int32_t x, int32_t z)
{
    const PitchPoint p{x, 0, z};
    loco_place(&situationstate.refSteer, &p, nullptr);
}

// The stance beside a penalty spot.
PitchPoint penaltystance(const PitchPoint& spot)
{
    if (spot.z >= 0)
        return {spot.x - 384, spot.y, spot.z - 480};
    return {spot.x + 384, spot.y, spot.z + 480};
}

// Where the referee follows play from.
PitchPoint followpoint(const PitchPoint& p)
{
    int32_t z = p.z - (p.z >> 2);
    int32_t x = (-z) >> 1;
    if (fx_octdist(x - p.x, z - p.z) < 288) {
        x += x - p.x < 0 ? -288 : 288;
        z += z - p.z >= 0 ? 288 : -288;
    }
    return {x, 0, z};
}

int32_t towardszero(int32_t v, int32_t by) { return v > 0 ? v - by : v + by; }

// Goalkeepers holding the ball let it go before a stoppage.
void keepersdrop()
{
    for (TeamRecord& t : matchteams) {
        PlayerRecord* keeper = team_goalkeeper(&t);
        if (!keeper || matchball.owner != keeper || !(matchball.flags & BALL_CONTROLLED))
            continue;
        ball_clearowner(keeper);
        seq_play(&keeper->motion, SEQ_STANDING, nullptr, situationstate.refSteer.facing);
        if (keeper->controller)
            plan_switchtonearest(keeper);
    }
}

bool stillahead(uint16_t tick)
{
    if (tick == BPATH_NOTICK)
        return false;
    int32_t n = (int32_t)tick - matchball.ticksSinceLaunch;
    return n >= 0 && n <= matchball.path.validCount && bpath_slot(&matchball.path, n) >= 0;
}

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
    MatchState& m = matchstate;
    PlayerRecord* k = matchball.lastKicker;
    PlayerRecord* o = matchball.owner;
    m.scorer = m.ownGoalPlayer = nullptr;
    bool kOther = k && team_sideof(k) != s, oOther = o && team_sideof(o) != s;
    if (k && !kOther)
        m.scorer = k;
    if (o && !oOther)
        m.scorer = o;
    if (kOther && k->slot == 0 && matchball.launchFlag == 1)
        m.scorer = matchball.lastKickerOfTeam[s];
    if (oOther && !(o->slot == 0 && matchball.launchFlag == 1))
        m.ownGoalPlayer = m.scorer = o;
    if (!m.scorer) {
        PlayerRecord* own = nullptr;
        if (kOther)
            own = k;
        if (oOther)
            own = o;
        if (!own)
            own = team_nearesttopoint(&matchball.exitPoint, team(1 - s), TEAMQ_NOSLOT, nullptr);
        m.ownGoalPlayer = m.scorer = own;
    }
}

void goalbranch(int s)
{
    MatchState& m = matchstate;
    matchclock.periodFlags |= PERF_BALLDEAD;
    PlayerRecord* scorer = m.scorer;
    bool own = m.ownGoalPlayer != nullptr;
    m.restartTeam = own ? team_sideof(m.ownGoalPlayer) : scorer ? 1 - team_sideof(scorer) : 1 - s;
    int scorerTeam = scorer ? team_sideof(scorer) : s;
    bool penalty = m.prevPhase == PHASE_PENALTY && scorer && scorer == m.takerInFocus;
    stat_loggoal(scorerTeam, scorer, own, penalty, ref_logseconds());
    if (!own && scorer)
        team_refreshopponent(team(scorerTeam));
    int conceding = 1 - s;
    msv_AEV_goalcomment(team_goalkeeper(team(conceding)), scorer);
    if (!own && scorer) {
        matchlog.teams[scorerTeam].stats.shots++;
        if (scorer->ratings)
            scorer->ratings->shots++;
    }
    m.flags &= ~0x200u;

    int32_t kind = matchclock.periodKind;
    bool golden = kind == PERIOD_EXTRA ||
                  (kind == PERIOD_SPECIAL && matchlog.score[s] >= matchsettings.goaltarget);
    if (golden) {
        m.restartPhase = PHASE_WHISTLES;
        int r = ref_finalresult();
        if (r == 0 || r == 1)
            ref_setend(2, PHASE_DECIDED, r);
        else
            ref_setend(0, PHASE_WON, matchlog.score[0] <= matchlog.score[1] ? 1 : 0);
        ref_queue(SIT_PERIODOVER);
        return;
    }
    m.restartPhase = PHASE_KICKOFF;
    ref_restartspot(PHASE_KICKOFF);
    ref_queue(SIT_GOAL);
    ref_queue(SIT_RESTART);
}

void resumeplay(int team)
{
    matchclock.periodFlags &= ~(PERF_BALLDEAD | PERF_CLOCKSTOPPED);
    matchstate.flags &= ~MSF_RESTARTHELD;
    matchball.flags &= ~BALL_OUTOFPLAY;
    matchstate.cameraTarget = &matchball.position;
    match_setphase(PHASE_OPENPLAY, team);
}

void fulltime(int32_t result)
{
    matchclock.periodFlags |= PERF_FULLTIME;
    matchstate.whistles = 2;
    matchstate.endPhase = PHASE_WON;
    matchstate.result = result;
    match_summarise(result);
}

void carryon()
{
    matchstate.result = 2;
    matchstate.whistles = 1;
    matchstate.endPhase = PHASE_BREAK;
}

// The restart phase's taker-less state changes of every player by the
// random event of the option word.
void countdownevent()
{
    MatchClock& c = matchclock;
    if (!(matchsettings.optionbits & 0x20000) || c.eventCountdown != 0)
        return;
    c.eventCountdown = 10 + (rnd_match() & 15);
    PlayerRecord* owner = matchball.owner;
    PlayerRecord* from = owner ? owner : matchball.prevOwner;
    if (!from)
        return;
    if (owner)
        ball_clearowner(owner);
    TeamRecord* t = team(team_sideof(from));
    team_playsequence(t, 16, 15);
    team_setallstates(t, PST_IDLE, ALL_STATES, TEAMQ_NOSLOT);
    team_clearengaged(t, 0, nullptr);
}

uint32_t& shootflags() { return shootoutrecord.flags; }

PlayerRecord* shoottaker(int t)
{
    TeamRecord* tr = team(t);
    uint32_t i = shootoutrecord.takerIndex[t];
    return team_onpitch(tr) && i < TEAM_PLAYERS ? tr->players[i] : nullptr;
}

void shootoutdecision(int w)
{
    matchstate.restartPhase = PHASE_WHISTLES;
    int r = ref_finalresult();
    if (r == 0 || r == 1)
        ref_setend(2, PHASE_DECIDED, r);
    else
        ref_setend(0, PHASE_WON, w);
    ref_queue(SIT_PERIODOVER);
}

}  // namespace

// ---- Shared by the situations ----

int ref_skipcheck()
{
    uint32_t f = matchstate.flags;
    if (!(f & MSF_SKIPWAITALLOWED) || (f & MSF_SKIPWAITREQUEST) || !(f & MSF_SKIPBUTTON))
        return 0;
    match_skipdeadball(SKIP_WAIT);
    matchstate.flags &= ~MSF_SKIPWAITALLOWED;
    return 1;
}

int ref_scenewaitdone()
{
    if (!(matchstate.flags & MSF_SKIPWAITREQUEST) && !msv_SCENE_idle() && situationstate.ticks <= SCENE_WAIT_MAX)
        return 0;
    if (!(matchstate.flags & MSF_SKIPWAITREQUEST))
        match_skipdeadball(SKIP_PLAIN);
    return 1;
}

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
    if (next == q.head)
        return;
    q.entries[q.tail] = (int32_t)situation;
    q.tail = next;
}

void ref_advance(int run)
{
    SituationQueue& q = situationqueue;
    SituationState& s = situationstate;
    q.entries[q.head] = 0;
    if (q.head != q.tail)
        q.head = q.head + 1 >= SIT_QUEUE ? 0 : q.head + 1;
    uint32_t n = (uint32_t)q.entries[q.head];
    s.situation = n < SIT_COUNT ? n : 0;
    s.ticks = 0;
    s.handler = situationtable[s.situation];
    s.step = 0;
    s.refUpdateLook = s.refUpdateSpeed = 1;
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
    r.accelRecip = r.decelRecip = fixrecip(REF_ACCEL);
    s.refMotion.leanRest = -14;
    seq_resetplayer(&s.refMotion, 0);
}

void ref_startperiod(int32_t periodKind)
{
    SituationState& s = situationstate;
    ref_reset();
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
        if (matchclock.periodIndex == 0)
            loco_headto(&s.refSteer, &pitchgeom.endPoint[0]);
    }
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
            if (m.phase == before) {
                ref_moveto(PHASE_OPENPLAY);
                countdownevent();
            }
        }
    }

    pst_locomote(nullptr, &s.refSteer, (int)s.refUpdateLook, (int)s.refUpdateSpeed, nullptr);
    s.refSteer.options = 0;
    s.refMotion.locoFlags = 0;
    if (m.phase != PHASE_OPENPLAY && m.phase != PHASE_FOUL) {
        s.refSteer.options |= LOCO_FACEMOVE;
        s.refMotion.locoFlags = s.refSteer.options >> 16;
    }
    if (s.handler) {
        s.ticks += (uint32_t)matchclock.stepTicks;
        s.handler();
    }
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
        if (m.whistles == 1)
            ref_queue(SIT_HALFTIME);
        else if (m.whistles == 2)
            ref_queue(SIT_FULLTIME);
        ref_queue(SIT_PERIODOVER);
        team_clearactions(&matchteams[0]);
        team_clearactions(&matchteams[1]);
        break;
    case REF_RESUME:
        resumeplay(teamArg);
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
        to = penaltystance(spot);
        break;
    case PHASE_FREEKICK:
        if (pitchgeom.halfLength - fx_abs(spot.z) < fx_abs(spot.x))
            to = {towardszero(spot.x, 288), spot.y, towardszero(spot.z, 576)};
        else
            to = {towardszero(spot.x, 576), spot.y, towardszero(spot.z, 288)};
        r.runSpeed = REF_FAST;
        break;
    case PHASE_WHISTLES:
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

    if (fx_abs(exit.x) >= b.radius + 3 + pitchgeom.halfWidth) {
        if (m.phase == PHASE_OPENPLAY ||
            (matchsettings.matchtype == MATCHTYPE_TRAINING && trainingstate.drillType == 2))
            refentry(REF_THROWIN, 1 - tt);
        return;
    }
    bool fromThrow = toucher && m.throwInTaker == toucher && m.prevPhase == PHASE_THROWIN;
    if ((b.flags & BALL_OUTAFTERGOAL) && !fromThrow) {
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
        PlayerRecord* kicker = b.lastKicker ? b.lastKicker : (!b.owner ? b.prevOwner : nullptr);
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
        code = team(0)->end != crossEnd ? REF_CORNER : REF_GOALKICK;
    else
        code = team(tt)->end == crossEnd ? REF_CORNER : REF_GOALKICK;

    if (code == REF_GOALKICK && toucher) {
        const PitchPoint* p = loco_pos(&toucher->steer);
        int32_t line = pitchgeom.halfLength - pitchgeom.boxDepth;
        int32_t az = fx_abs(p->z);
        bool sameHalf = (p->z >= 0) == (exit.z >= 0);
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
        p.x = e.x < 1 ? e.x - 32 : e.x + 32;
        break;
    case PHASE_CORNER:
        p = {sx * (W - 16), 0, sz * (L - 28)};
        break;
    case PHASE_GOALKICK:
        p = {sx * (480 - 16), 0, sz * (L - 288 + 32)};
        break;
    case PHASE_PENALTY:
        p = g.penaltySpot[1 - (matchstate.restartEnd & 1)];
        break;
    case PHASE_FREEKICK: {
        const PitchPoint& f = foulrecord.spot;
        auto clamp = [](int32_t v, int32_t m) { return v < -m ? -m : v > m ? m : v; };
        p = {clamp(f.x, W - 80), 0, clamp(f.z, L - 80)};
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
    MatchState& m = matchstate;
    ref_skipcheck();
    switch (s.step) {
    case 0:
        if (msv_SCENE_started()) {
            if (msv_SCENE_restartReferee() != 0)
                nextstep(1);
            return;
        }
        nextstep(3);
        [[fallthrough]];
    case 3:
        if (matchsettings.matchtype != MATCHTYPE_TRAINING)
            placeref(pitchgeom.centreRadius, 0);
        nextstep(4);
        return;
    case 1:
        m.flags |= MSF_SKIPWAITALLOWED;
        nextstep(2);
        return;
    case 2:
        if (ref_scenewaitdone())
            nextstep(3);
        return;
    case 4:
        nextstep(5);
        return;
    default: {
        endskips();
        const MatchClock& c = matchclock;
        if (!(c.periodFlags & PERF_FULLTIME) && c.matchSeconds == 0 && c.clockTicks == 0 &&
            (stat_toofewplayers(0) || stat_toofewplayers(1))) {
            uint32_t n0 = matchteams[0].playerCount, n1 = matchteams[1].playerCount;
            int loser = n0 < n1 ? 0 : n1 < n0 ? 1 : (rnd_match() & 1) ? 0 : 1;
            stat_forfeit(loser);
            evt_fire(EVT_FORFEIT);
            ref_decideend();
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
        keepersdrop();
        if (k == PHASE_KICKOFF) {
            match_resetperiod();
            msv_AEV_scenecue02();
        }
        m.flags &= ~MSF_SUBWAITING;
        m.flags |= MSF_PLAYHELD | MSF_RESTARTHELD | MSF_DEADBALL;
        team_setflag80(&matchteams[0], 1);
        team_setflag80(&matchteams[1], 1);
        ref_restartspot(k);
        if (k == PHASE_PENALTY) {
            ball_place(&matchball.restartSpot, 0, 0);
            m.cameraTarget = &matchball.position;
        }
        match_setphase(k, m.restartTeam);
        s.flags &= ~(SITF_RESETPHASE | SITF_SECONDWAIT);
        nextstep(1);
        [[fallthrough]];
    case 1: {
        if ((squads[0].pending || squads[1].pending) && s.ticks < 60)
            return;
        bool subsNow = matchclock.matchSeconds != 0 && matchclock.periodKind != PERIOD_SHOOTOUT &&
                       (m.phase <= PHASE_GOALKICK || m.phase == PHASE_FREEKICK);
        if (subsNow) {
            if (!(m.flags & MSF_SUBSTITUTING)) {
                int t, pos;
                if (!squad_nextpending(&t, &pos)) {
                    subbatch = 1;
                    nextstep(2);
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
        nextstep(2);
        return;
    }
    case 2:
        if (evt_poll(EVT_SUBEND))
            return;
        m.flags &= ~MSF_SUBWAITING;
        if (s.flags & SITF_RESETPHASE) {
            s.flags &= ~SITF_RESETPHASE;
            match_setphase(k, m.restartTeam);
        }
        ref_moveto(k);
        evt_fire(EVT_REFTORESTART);
        nextstep(3);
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
        nextstep(4);
        return;
    case 4:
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
        nextstep(5);
        return;
    default: {
        int32_t ph = m.phase;
        if (ph == PHASE_KICKOFF || ph == PHASE_PENALTY || ph == PHASE_FREEKICK || ph == PHASE_SHOOTOUT) {
            if (s.ticks < 60)
                return;
            if (!(ph == PHASE_FREEKICK && foulrecord.card == 0))
                msv_AEV_playcrowdsample(SAMPLE_WHISTLE);
        }
        m.flags &= ~(MSF_DEADBALL | MSF_PLAYERUPDATE);
        endskips();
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
        TeamRecord* other = offender ? team(1 - team_sideof(offender)) : nullptr;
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
        const PitchPoint to{f.x <= r.x ? f.x + 96 : f.x - 96, 0, f.z <= r.z ? f.z + 96 : f.z - 96};
        loco_stopat(&r, &to);
        evt_fire(EVT_OFFSIDE);
        nextstep(1);
        return;
    }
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
        nextstep(1);
        return;
    case 1:
        if (evt_poll(EVT_GOAL) || s.ticks <= 90)
            return;
        msv_SCENE_startCutScene(m.phase == PHASE_SHOOTOUT || matchclock.periodKind == PERIOD_SHOOTOUT ? 6 : 13);
        m.flags &= ~MSF_DEADBALL;
        nextstep(2);
        return;
    case 2:
        if (msv_SCENE_restartReferee() != 0)
            nextstep(3);
        return;
    case 3:
        m.flags |= MSF_SKIPWAITALLOWED;
        nextstep(4);
        return;
    case 4:
        if (!ref_scenewaitdone())
            return;
        evt_fire(EVT_SCENEOVER);
        nextstep(5);
        return;
    case 5:
        nextstep(6);
        return;
    case 6:
        if (matchclock.periodKind == PERIOD_SHOOTOUT) {
            PitchPoint at = penaltystance(matchball.restartSpot);
            placeref(at.x, at.z);
            ball_place(&matchball.restartSpot, 0, 0);
        } else {
            placeref(pitchgeom.centreRadius, 0);
        }
        nextstep(7);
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
        nextstep(1);
        return;
    case 1:
        team_setallstates(&matchteams[0], PST_NEARMISS, ALL_STATES, TEAMQ_NOSLOT);
        team_setallstates(&matchteams[1], PST_NEARMISS, ALL_STATES, TEAMQ_NOSLOT);
        nextstep(2);
        return;
    case 2:
        if (s.ticks < 60)
            return;
        m.flags &= ~MSF_DEADBALL;
        nextstep(3);
        return;
    case 3:
        if (msv_SCENE_restartReferee() == 0)
            return;
        m.flags |= MSF_SKIPWAITALLOWED;
        nextstep(4);
        return;
    case 4:
        if (ref_scenewaitdone())
            nextstep(5);
        return;
    case 5:
        nextstep(6);
        return;
    case 6:
        placeref(160, 0);
        nextstep(7);
        return;
    default:
        m.flags &= ~MSF_SKIPWAITALLOWED;
        ref_advance(1);
    }
}

// ---- The clock, period ends and results ----

void ref_clockstep()
{
    MatchClock& c = matchclock;
    const MatchSettings& set = matchsettings;
    bool dead = c.periodFlags & PERF_BALLDEAD;
    bool runs = !(c.periodFlags & (PERF_CLOCKSTOPPED | PERF_TIMEUP)) && (!dead || set.stopclock != 1);
    if (runs) {
        c.clockTicks += c.stepClockTicks;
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
        if (c.stoppageGrace < 600)
            c.stoppageGrace += c.stepClockTicks;
        else
            c.stoppageTicks += c.stepClockTicks;
        int32_t added = set.matchtype == MATCHTYPE_DECIDED ? 0 : c.stoppageTicks / 120;
        int32_t cap = c.periodLength / 8;
        c.addedSeconds = added < cap ? added : cap;
    }
    if (c.periodSeconds == c.periodLength && c.addedSeconds != 0 && !(c.periodFlags & PERF_ADDEDANNOUNCED)) {
        c.periodFlags |= PERF_ADDEDANNOUNCED;
        evt_fire(EVT_ADDEDTIME);
    }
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
    if (!b.owner)
        return fx_abs(b.position.z) > eighth || fx_abs(b.landingPoint.z) > eighth;
    const TeamRecord* t = b.owner->team ? b.owner->team : team(team_sideof(b.owner));
    int32_t z = b.owner->steer.z;
    bool attacking = t->end == 0 ? z >= eighth : z < -eighth;
    if (attacking) {
        if (matchstate.ownerSlowTicks > 300 || matchstate.ownerTicks > 600)
            return 0;
        return c.periodSeconds < limit + 30;
    }
    if (pitch_inanybox(&b.position) && c.periodSeconds < limit + 5)
        return 1;
    return matchstate.ownerTicks < 60;
}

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
    if (*a == *b) {
        *a = (uint32_t)matchteamviews[0].firstLegGoals;
        *b = g1;
    }
}

}  // namespace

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
            m.endPhase = PHASE_DECIDED;
            return;
        }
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
    if (matchclock.periodKind == PERIOD_SHOOTOUT) {
        fulltime(shootoutrecord.scored[0] > shootoutrecord.scored[1] ? 0 : 1);
        return;
    }
    if (g0 == g1) {
        if (set.drawrule != 0 && set.matchtype != MATCHTYPE_DECIDED) {
            carryon();
            return;
        }
        matchclock.periodFlags |= PERF_FULLTIME;
        m.whistles = 2;
        m.endPhase = PHASE_DRAWN;
        m.result = 2;
        match_summarise(2);
        return;
    }
    fulltime(g0 > g1 ? 0 : 1);
}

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
        nextstep(1);
        return;
    }
    if (s.ticks > 59) {
        msv_AEV_playcrowdsample(SAMPLE_WHISTLE);
        ref_advance(1);
    }
}

void ref_sitfulltime()
{
    SituationState& s = situationstate;
    switch (s.step) {
    case 0:
        match_setphase(PHASE_WHISTLES, matchstate.result);
        msv_AEV_playcrowdsample(SAMPLE_ENDWHISTLE);
        nextstep(1);
        return;
    case 1:
        if (s.ticks > 44) {
            msv_AEV_playcrowdsample(SAMPLE_ENDWHISTLE);
            nextstep(2);
        }
        return;
    default:
        if (s.ticks > 44) {
            msv_AEV_playcrowdsample(SAMPLE_WHISTLE);
            ref_advance(1);
        }
    }
}

void ref_sitperiodover()
{
    SituationState& s = situationstate;
    MatchState& m = matchstate;
    s.refSteer.options |= 0x4000000u;
    s.refMotion.locoFlags = s.refSteer.options >> 16;
    s.refUpdateLook = 0;
    ref_skipcheck();
    switch (s.step) {
    case 0:
        m.flags |= MSF_DEADBALL;
        keepersdrop();
        ref_moveto(m.endPhase);
        match_setphase(m.endPhase, m.result);
        msv_AEV_periodend();
        evt_fire(EVT_PERIODEND);
        nextstep(1);
        return;
    case 1:
        if (s.ticks <= 30)
            return;
        msv_SCENE_startCutScene(m.endPhase);
        m.flags &= ~MSF_DEADBALL;
        nextstep(2);
        return;
    case 2:
        if (msv_SCENE_started()) {
            if (msv_SCENE_restartReferee() != 0)
                nextstep(3);
            return;
        }
        nextstep(5);
        return;
    case 3:
        m.flags |= MSF_SKIPWAITALLOWED;
        nextstep(4);
        return;
    case 4:
        if ((matchsettings.optionbits & 0x800) && !ref_scenewaitdone())
            return;
        nextstep(5);
        [[fallthrough]];
    case 5:
        if (m.phase == PHASE_BREAK || !msv_SCENE_checkDecided()) {
            nextstep(11);
        } else {
            m.flags |= MSF_DEADBALL;
            nextstep(6);
        }
        endskips();
        return;
    case 6:
        msv_SCENE_startCutScene(21);
        m.flags &= ~MSF_DEADBALL;
        nextstep(7);
        return;
    case 7:
        if (msv_SCENE_restartReferee() != 0)
            nextstep(8);
        return;
    case 8:
    case 9:
        if (msv_SCENE_idle() || s.ticks > SCENE_WAIT_MAX) {
            match_skipdeadball(SKIP_PLAIN);
            nextstep(10);
        }
        return;
    case 10:
        nextstep(11);
        return;
    case 11:
        placeref(160000, 160000);
        nextstep(12);
        return;
    default:
        match_cancelskip(SKIP_PLAIN | SKIP_WAIT);
        evt_fire(EVT_PERIODOVER);
        matchclock.periodFlags |= PERF_PERIODOVER;
        ref_advance(0);
    }
}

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
            nextstep(1);
        return;
    case 1:
        if (msv_SCENE_idle() || s.ticks > SCENE_WAIT_MAX) {
            match_skipdeadball(SKIP_PLAIN);
            nextstep(2);
        }
        return;
    case 2:
        placeref(160000, 160000);
        nextstep(3);
        return;
    case 3:
        nextstep(4);
        return;
    default:
        match_cancelskip(SKIP_PLAIN | SKIP_WAIT);
        ref_setend(0, PHASE_DECIDED, 0);
        matchclock.periodFlags |= PERF_PERIODOVER;
        ref_advance(0);
    }
}

// ---- The penalty shoot-out ----

void ref_shootoutorder(int t)
{
    TeamRecord* tr = team(t);
    uint8_t* order = shootoutorder.order[t & 1];
    memset(order, 0, TEAM_PLAYERS);
    bool used[TEAM_PLAYERS] = {};
    int n = 0;
    for (int k = 0; k < 5; k++) {
        PlayerRecord* p = team_playerbyid(tr, tr->sheet.roles[ROLE_SHOOTOUT + k]);
        // A taker named twice kicks once in the order.
        if (!p || p->index >= TEAM_PLAYERS || used[p->index])
            continue;
        order[n++] = (uint8_t)p->index;
        used[p->index] = true;
    }
    int keeper = -1;
    for (uint32_t i = 0; i < team_onpitch(tr) && n < TEAM_PLAYERS; i++) {
        const PlayerRecord* p = tr->players[i];
        if (used[p->index])
            continue;
        if (p->slot == 0) {
            keeper = (int)p->index;
            continue;
        }
        order[n++] = (uint8_t)p->index;
        used[p->index] = true;
    }
    if (keeper >= 0 && n < TEAM_PLAYERS)
        order[n] = (uint8_t)keeper;
}

int ref_shootoutkick(int scored)
{
    ShootoutRecord& r = shootoutrecord;
    if (r.flags & SHOOT_DECIDED)
        return matchstate.result;
    int s = (int)(r.flags & SHOOT_NEXTTEAM), o = 1 - s;
    r.kicksLeft[s]--;
    PlayerRecord* taker = shoottaker(s);
    stat_loggoal(s, taker, !scored, 1, (int)r.kickNumber);
    uint32_t slot = r.kickNumber % 5;
    if (scored) {
        r.scored[s]++;
        r.marks[s][slot] = SHOT_SCORED;
    } else {
        r.marks[s][slot] = SHOT_MISSED;
    }
    r.takerName[s][slot] = taker && taker->view ? taker->view->surname : nullptr;

    int winner = -1;
    if (r.scored[s] > r.scored[o] + (uint32_t)r.kicksLeft[o])
        winner = s;
    else if (r.scored[o] > r.scored[s] + (uint32_t)r.kicksLeft[s])
        winner = o;
    if (winner >= 0) {
        r.flags = (r.flags | SHOOT_DECIDED) & ~(SHOOT_WINSIFSCORES | SHOOT_LOSESIFMISSES);
        matchlog.score[winner]++;
        matchstate.shootoutTaker = shoottaker((int)(r.flags & SHOOT_NEXTTEAM));
        return winner;
    }
    if (r.kicksLeft[0] == 0 && r.kicksLeft[1] == 0)
        r.kicksLeft[0] = r.kicksLeft[1] = 1;
    r.flags = (r.flags & ~SHOOT_NEXTTEAM) | (uint32_t)o;
    if ((uint32_t)o == r.firstTeam) {
        r.kickNumber++;
        if (r.kickNumber % 5 == 0)
            memset(r.marks, 0, sizeof r.marks);
    }
    // A team with nobody on the pitch takes no kick.
    uint32_t count = team_onpitch(team(o));
    r.takerIndex[o] = count ? shootoutorder.order[o][r.kickNumber % count] : 0;
    r.marks[o][r.kickNumber % 5] = SHOT_TOCOME;
    uint32_t ss = r.scored[s], so = r.scored[o];
    uint32_t ls = (uint32_t)r.kicksLeft[s], lo = (uint32_t)r.kicksLeft[o];
    r.flags &= ~(SHOOT_WINSIFSCORES | SHOOT_LOSESIFMISSES);
    if (ss + ls < so + 1)
        r.flags |= SHOOT_WINSIFSCORES;
    if (so + lo - 1 < ss)
        r.flags |= SHOOT_LOSESIFMISSES;
    matchstate.shootoutTaker = shoottaker(o);
    return 2;
}

void ref_shootout(int code, int teamArg)
{
    if (code == REF_FOUL)
        return;
    MatchState& m = matchstate;
    ShootoutRecord& r = shootoutrecord;
    ref_queuereset();
    m.restartTeam = teamArg;
    int t = teamArg & 1;
    switch (code) {
    case REF_PERIODSTART: {
        r = ShootoutRecord{};
        ref_shootoutorder(0);
        ref_shootoutorder(1);
        r.kicksLeft[0] = r.kicksLeft[1] = 5;
        r.firstTeam = (uint32_t)t;
        r.flags = (uint32_t)t;
        r.takerIndex[t] = shootoutorder.order[t][0];
        m.shootoutTaker = shoottaker(t);
        r.marks[t][0] = SHOT_TOCOME;
        m.flags &= ~MSF_SHOOTOUTSCORED;
        m.restartPhase = PHASE_SHOOTOUT;
        m.restartEnd = (int32_t)matchteams[t].end;
        ref_restartspot(PHASE_SHOOTOUT);
        ball_place(&matchball.restartSpot, 0, 0);
        m.cameraTarget = &matchball.position;
        if (PlayerRecord* keeper = team_goalkeeper(team(1 - t)))
            pst_placeplayer(keeper, nullptr, PHASE_SHOOTOUT);
        msv_SCENE_startCutScene(12);
        evt_fire(EVT_PERIODSTART);
        match_setphase(PHASE_OPENING, t);
        ref_queue(SIT_PREKICKOFF);
        ref_queue(SIT_RESTART);
        break;
    }
    case REF_THROWIN:
    case REF_CORNER:
    case REF_GOALKICK:
    case REF_KEEPERBALL:
    case 12:
    case REF_NEARMISS: {
        int kicking = (int)(r.flags & SHOOT_NEXTTEAM);
        m.flags = kicking == 0 ? m.flags | MSF_SHOOTOUTFAVOURED : m.flags & ~MSF_SHOOTOUTFAVOURED;
        int w = ref_shootoutkick(0);
        m.restartTeam = (int)(r.flags & SHOOT_NEXTTEAM);
        m.flags &= ~MSF_SHOOTOUTSCORED;
        evt_fire(EVT_NEXTSHOOTOUTKICK);
        if (w == 2) {
            m.restartPhase = PHASE_SHOOTOUT;
            ref_restartspot(PHASE_SHOOTOUT);
            ref_queue(SIT_SHOOTOUTMISS);
            ref_queue(SIT_RESTART);
        } else {
            shootoutdecision(w);
        }
        break;
    }
    case REF_GOAL: {
        m.flags = t == 1 ? m.flags | MSF_SHOOTOUTFAVOURED : m.flags & ~MSF_SHOOTOUTFAVOURED;
        int w = ref_shootoutkick(1);
        m.restartTeam = (int)(r.flags & SHOOT_NEXTTEAM);
        m.flags |= MSF_SHOOTOUTSCORED;
        if (w != 2) {
            evt_fire(EVT_GOAL);
            shootoutdecision(w);
            break;
        }
        if (matchsettings.matchtype != MATCHTYPE_TRAINING)
            msv_AEV_goalcomment(team_goalkeeper(team(1 - t)), m.scorer);
        m.restartPhase = PHASE_SHOOTOUT;
        ref_restartspot(PHASE_SHOOTOUT);
        ref_queue(SIT_GOAL);
        ref_queue(SIT_RESTART);
        break;
    }
    case REF_RESUME:
        resumeplay(teamArg);
        situationstate.ticks = 0;
        evt_fire(EVT_PLAYRESUMED);
        ref_queue(SIT_PENALTYFLIGHT);
        break;
    default:
        break;
    }
    ref_advance(0);
}

void ref_sitpenaltyflight()
{
    SituationState& s = situationstate;
    if (s.step != 0)
        return;
    if (!((matchball.horizSpeed == 0 && !matchball.owner) || s.ticks > 239))
        return;
    if (matchsettings.matchtype == MATCHTYPE_SHOOTOUT || trainingstate.drillType == 3) {
        trainingstate.result = 5;
        refentry(REF_DRILLOVER, matchstate.restartTeam);
    } else {
        refentry(REF_THROWIN, 0);
    }
}

void ref_sitshootoutmiss()
{
    SituationState& s = situationstate;
    MatchState& m = matchstate;
    ref_skipcheck();
    switch (s.step) {
    case 0:
        m.flags |= MSF_DEADBALL;
        ref_moveto(PHASE_SHOOTOUT);
        match_setphase(PHASE_SHOOTOUTMISS, m.restartTeam);
        nextstep(1);
        return;
    case 1:
        if (s.ticks <= 30)
            return;
        m.flags &= ~MSF_DEADBALL;
        msv_SCENE_startCutScene(6);
        nextstep(2);
        return;
    case 2:
        if (msv_SCENE_restartReferee() != 0)
            nextstep(3);
        return;
    case 3:
        m.flags |= MSF_SKIPWAITALLOWED;
        nextstep(4);
        return;
    case 4:
        if (!ref_scenewaitdone())
            return;
        evt_fire(EVT_SCENEOVER);
        nextstep(5);
        return;
    case 5:
        nextstep(6);
        return;
    case 6: {
        PitchPoint at = penaltystance(matchball.restartSpot);
        placeref(at.x, at.z);
        ball_place(&matchball.restartSpot, 0, 0);
        nextstep(7);
        return;
    }
    default:
        m.flags &= ~MSF_SKIPWAITALLOWED;
        ref_advance(1);
    }
}
