// The match engine driver: what the match session calls to set the engine
// up, start a game, lay out its periods and step it, and the one simulation
// tick that runs every module in its fixed order.  Steps are cut at the
// boundaries the players queue, and dead-ball sequences can be run through
// in 30-tick slices within one step (the skip).
#include "match/fx.h"
#include "match/match.h"

#include <cstring>

#include "database/matchside.h"
#include "match/ball.h"
#include "match/cmd.h"
#include "match/ctl.h"
#include "match/evt.h"
#include "match/form.h"
#include "match/keeper.h"
#include "match/kick.h"
#include "match/mo.h"
#include "match/move.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/plan.h"
#include "match/plr.h"
#include "match/pass.h"
#include "match/pst.h"
#include "match/pstrestart.h"
#include "match/ref.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/setp.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamq.h"
#include "match/teamupd.h"
#include "match/train.h"
#include "system/matchset.h"

// Time enters through match_step and passes to match_runslices, which makes at most one match_tick
// call each time. match_tick banks fractions and lets the modules run only when a whole tick is
// due. They share the global records matchstate, matchclock and slicequeue. match_init must come
// first, since it builds those records and the empty slice queue; match_start then seeds the
// generator and zeroes the clock. match_setschedule has to fill an entry before match_startperiod
// copies it into the clock. Once PERF_PERIODOVER is set, plain steps do nothing until
// match_startperiod clears it.
MatchFiles matchfiles;
MatchCallback matchcallbacks[2];

namespace {

constexpr Fixed ONE = FX_ONE;
constexpr Fixed SLOW_OWNER = 0x19999;   // 1.6 units a tick
constexpr Fixed STEP_MAX = 6 * ONE;
constexpr Fixed SKIP_SLICE = 30 * ONE;
constexpr Fixed SKIP_CLOCK = 2 * ONE;
constexpr int32_t SLICE_MAX_TICKS = 32767;   // a Fixed holds no more whole ticks

// Settings come from the command file, the front end or a linked host: every
// value the engine indexes or divides by is brought into its range.
void clampsettings()
{
    MatchSettings& s = matchsettings;
    s.matchtype = fx_clamp(s.matchtype, 0, 17);
    if (s.weather > 4)
        s.weather = 4;
    s.ruleword = fx_clamp(s.ruleword, 0, 1);
    s.weathereffects = fx_clamp(s.weathereffects, 0, 1);
    // An out-of-range speed falls back to 0, which match_step treats as no speed-up, rather than
    // to the nearest valid value.
    if (s.gamespeed < 0 || s.gamespeed > 4)
        s.gamespeed = 0;
    if (s.halflength < 0)
        s.halflength = 0;
    for (MatchTeamSetup& t : matchteamsetup) {
        t.option = fx_clamp(t.option, 0, 2);
        t.onPitch = fx_clamp(t.onPitch, 0, TEAM_PLAYERS);
        // Uses onPitch after its own clamp, so the squad is never smaller than the side on the
        // pitch: 11 on the pitch with a squad of 5 gives a squad of 11.
        t.squadSize = fx_clamp(t.squadSize, t.onPitch, SQUAD_MAX);
    }
}

// The event time base runs with the simulation and while the driver waits.
void addeventtime(Fixed dt)
{
    MatchClock& c = matchclock;
    // The sum is carried in 16.16: a stored fraction of 0.75 plus a dt of 1.5 makes 2.25, so two
    // ticks are added and 0.25 stays for the next call.
    uint32_t frac = (uint32_t)c.eventFrac + (uint32_t)dt;
    c.eventTicks = fx_wrapadd(c.eventTicks, (int32_t)(frac >> 16));
    c.eventFrac = (int32_t)(frac & 0xFFFF);
}

// True when at least one controller currently holds a player of this team; controllers without a
// player are passed over.
bool controlledby(int team)
{
    for (const ControllerRecord& c : controllers)
        if (c.player && team_indexof(c.player) == team)
            return true;
    return false;
}

// Both team updates finish before either side's players are updated, so the players of the first
// side already run after the other team's update. match_tick alternates `first` so that neither
// side has the advantage of order.
void runteams(int first)
{
    team_update(first);
    team_update(1 - first);
    team_updateplayers(first);
    team_updateplayers(1 - first);
}

// Chooses the camera target with a dead band on the ball's height so that it does not flicker. Up
// to 48 the owner is followed. Between 49 and 160 an owner already followed is kept, otherwise the
// ball is taken. A ball rising to 100 leaves the camera on its owner, at 170 the camera goes to
// the ball, and on the way down it stays there until 48. The target is a pointer to a live
// position, so it moves without further calls.
void followplay()
{
    MatchState& s = matchstate;
    PlayerRecord* owner = matchball.owner;
    int32_t y = matchball.position.y;
    if (owner && y <= 48)
        s.cameraTarget = loco_pos(&owner->steer);
    else if (owner && y <= 160 && s.cameraTarget == loco_pos(&owner->steer))
        return;
    else
        s.cameraTarget = &matchball.position;
}

// The first entry of the free list becomes a queued boundary.
int32_t takefree()
{
    TimeSliceQueue& q = slicequeue;
    // Does not test for an empty list: the caller must have checked freeHead. The entry still
    // holds its free-list link, so the caller has to write all three fields.
    int32_t e = q.freeHead;
    q.freeHead = q.entries[e].next;
    q.count++;
    return e;
}

}  // namespace

int match_init(const MatchImage* formations, const MatchImage* motions, const MatchImage* sequences,
               int32_t motionValue)
{
    MatchFiles& f = matchfiles;
    // Only the pointer and size of each image are kept, not its bytes. A null argument becomes an
    // empty image, and its size of 0 is what later tells "no sequence table" from "unreadable
    // table".
    f.formations = formations ? *formations : MatchImage{};
    f.motions = motions ? *motions : MatchImage{};
    f.sequences = sequences ? *sequences : MatchImage{};
    f.motionValue = motionValue;

    // Comes before the set-up calls below so that they find the settings already in range.
    clampsettings();
    pitchgeom = PitchGeometry{};
    pitchgeom.refFlag = 1;
    pitch_init(matchsettings.pitchsize);
    kick_initaim();

    matchteams[0] = matchteams[1] = TeamRecord{};
    team_initall();
    pst_initreciprocals();

    matchstate = MatchState{};
    situationqueue = SituationQueue{};
    situationstate = SituationState{};
    matchball = MatchBall{};
    matchclock = MatchClock{};
    onballdecision = OnBallDecision{};
    passalternate = 0;
    pst_resetdecision();
    pst_resetrestarts();
    trainingstate = TrainingState{};
    matchsummary = MatchSummary{};

    msv_SCENE_init();
    match_resetslices();

    // A refused file does not cut the set-up short: the remaining modules are still reset, and the
    // failure is only reported through the return value.
    int ok = form_load(&f.formations);
    // A sequence table that was given and cannot be read stops the set-up
    // (seq_init names the file); without one the match runs without motions.
    if (!seq_init(&f.motions, &f.sequences, motionValue, pst_motionevent) && f.sequences.size)
        ok = 0;

    ctl_resetall();
    plan_initreach();
    move_initmoves();
    evt_reset();

    matchteamsetup[0].allComputer = matchteamsetup[1].allComputer = 1;
    return ok;
}

void match_start(uint32_t seed)
{
    MatchState& s = matchstate;
    MatchClock& c = matchclock;
    // Seeding comes before the other resets, so that anything they draw depends on this seed and
    // not on an earlier match.
    rnd_seed(seed);
    if (matchsettings.matchtype == MATCHTYPE_SHOOTOUT) {
        s.cameraTarget = &pitchgeom.penaltySpot[1];
        evt_fire(EVT_SHOOTOUTPRACTICE);
    } else {
        s.cameraTarget = &matchball.position;
    }

    c.periodLength = c.matchSeconds = c.periodSeconds = c.addedSeconds = 0;
    c.clockTicks = c.totalTicks = c.eventTicks = c.eventFrac = 0;
    c.minuteTicks = c.minuteCount = 0;
    c.countdown = c.restartBusyUntil = 0;
    c.periodFlags &= ~0x7F;
    memset(s.restartFlags, 0, sizeof s.restartFlags);
    s.controlTurnCount = 0;
    s.flags &= ~(MSF_FROZEN | MSF_CONTROLTURNSKILL);
    // What the earlier matches of the process left behind plays no part.
    ref_setsubbatch(1);
    setplastlaunchkind = 0;
    setpieceaim = SetPieceAim{};
    kickstate = KickState{};
    kickstate.globalClass = 5;
    // A charge left from an earlier match must not bar aiming in this one.
    kickGauge[0] = kickGauge[1] = 0;
    kickCharging = 0;

    MO_resetstates();
    stat_init();
    team_init(0, matchteamsetup[0].onPitch);
    team_init(1, matchteamsetup[1].onPitch);

    // With option bit 0x20 both sides count as all-computer, even when controllers hold players.
    bool own = matchsettings.optionbits & 0x20;
    for (int t = 0; t < 2; t++)
        matchteamsetup[t].allComputer = controlledby(t) && !own ? 0 : 1;

    ref_init();
    ball_reset();
    keeper_initsaves();
    keeper_resethold();
    plan_initreach();
    plr_setform(0);
    plr_setform(1);
    match_clearpaircache();

    matchteams[0].flags &= ~0x400u;
    matchteams[1].flags &= ~0x400u;
    msv_AEV_matchstart();
}

void match_setschedule(int entry, int mode)
{
    int32_t h = matchsettings.halflength;
    // Gives 0 or 1 from one match random number. Only mode 5 and the default mode draw, so the
    // mode chosen also affects what later draws return.
    auto draw = [] { return (rnd_match() & 1) ^ 1; };
    switch (mode) {
    case 2:
        if (entry >= 0 && entry < MATCH_PERIODS)
            periodschedule[entry] = {PERIOD_SHOOTOUT, 0, 0, 1};
        return;
    case 3:
        // Extra time needs two entries, so the last usable start is 3. It takes ends and kick-off
        // from entry 0 instead of drawing again, and the second part reverses both.
        if (entry >= 0 && entry + 1 < MATCH_PERIODS) {
            const PeriodEntry& first = periodschedule[0];
            periodschedule[entry] = {PERIOD_EXTRA, h * 20, first.halfSwap, first.kickoffTeam};
            periodschedule[entry + 1] = {PERIOD_EXTRA, h * 20, first.halfSwap ^ 1, first.kickoffTeam ^ 1};
        }
        return;
    case 4:
        if (entry >= 0 && entry < MATCH_PERIODS)
            periodschedule[entry] = {PERIOD_FIRST, 3000, 0, 0};
        return;
    case 5:
        if (entry >= 0 && entry < MATCH_PERIODS)
            periodschedule[entry] = {PERIOD_SPECIAL, h * 60, 0, draw()};
        return;
    default: {
        int32_t r = draw();
        int32_t extra = mode == 0 ? PERIOD_EXTRA : PERIOD_SECOND;
        // One draw r settles all kick-offs: the periods go r, the other team, r, the other team.
        // Each extra part lasts a third of a half: with a half length of 45 that is 2700 and 900
        // clock seconds.
        periodschedule[0] = {PERIOD_FIRST, h * 60, 0, r};
        periodschedule[1] = {PERIOD_SECOND, h * 60, 1, r ^ 1};
        periodschedule[2] = {extra, h * 20, 0, r};
        periodschedule[3] = {extra, h * 20, 1, r ^ 1};
        periodschedule[4] = {PERIOD_SHOOTOUT, 0, 0, 1};
    }
    }
}

void match_startperiod(int index)
{
    if (index < 0 || index >= MATCH_PERIODS)
        return;
    const PeriodEntry entry = periodschedule[index];
    MatchState& s = matchstate;
    MatchClock& c = matchclock;

    form_resetcache();
    match_resetperiod();
    s.flags &= ~(0x1D5C0u | MSF_CONTROLTURNSKILL);
    // Adds what the previous period had left, so it must run while periodLength and periodSeconds
    // still hold that period's values. With a length of 300 and 290 played it adds 10; for the
    // first period after match_start both are 0.
    c.matchSeconds += c.periodLength - c.periodSeconds;
    setpieceaim.controlPlayer = nullptr;
    s.skipSlices = s.controlTurnCount = s.restartStyle = s.restartStep = 0;

    c.periodKind = entry.kind;
    c.periodLength = entry.length;
    c.periodIndex = index;
    c.periodSeconds = c.clockTicks = c.addedSeconds = 0;
    c.tickFrac = c.stepTicks = c.clockFrac = c.stepClockTicks = 0;
    c.stoppageTicks = c.stoppageGrace = c.countdown = 0;
    c.periodWordA = c.periodWordB = c.restartBusyUntil = c.periodicTicks = 0;
    c.minuteCount = 0;
    c.eventCountdown = 9999;
    // A 45th of the period in ticks, at 60 ticks to a clock second: a 300-second period gives 400.
    // match_tick uses it to time the speed refresh.
    c.minuteTicks = entry.length * 60 / 45;
    // Of the low eight bits only 0x93 can survive, which includes PERF_FULLTIME; ball-dead and
    // clock-stopped are then forced on. This drops PERF_ADDEDANNOUNCED, PERF_TIMEUP and
    // PERF_PERIODOVER, and losing the last is what lets match_step run again.
    c.periodFlags = (c.periodFlags & ~0xFF) | (c.periodFlags & 0x93) | 0x03;
    if (matchsettings.optionbits & 0x20000)
        c.eventCountdown = (rnd_match() & 15) + 10;

    s.halfSwap = entry.halfSwap;
    uint32_t end1 = entry.halfSwap ? 0 : 1;
    // Normally the teams get opposite ends. In a shoot-out both get the same one: halfSwap 0 gives
    // end 0 to each. The phase is set here because match_resetperiod has just put it to kick-off.
    if (entry.kind == PERIOD_SHOOTOUT) {
        end1 = entry.halfSwap ? 1 : 0;
        s.phase = s.restartPhase = PHASE_SHOOTOUT;
    }
    team_setends(&matchteams[0], entry.halfSwap ? 1 : 0);
    team_setends(&matchteams[1], end1);

    team_setcpulevel(0);
    team_setcpulevel(1);
    plan_initreach();
    ball_startperiod();
    ref_startperiod(entry.kind);
    refentry(0, entry.kickoffTeam);
    msv_AEV_periodstart();
}

void match_resetperiod()
{
    MatchState& s = matchstate;
    // In training, any drill type but 2 keeps its current phase and ball position; the rest of the
    // reset still applies.
    bool reset = !(matchsettings.matchtype == MATCHTYPE_TRAINING && trainingstate.drillType != 2);
    if (reset)
        s.phase = s.restartPhase = PHASE_KICKOFF;
    s.flags &= ~0x3F5u;
    // Copied before ball_place below, so the spot records where the ball was and not the centre
    // spot.
    s.setPieceSpot = matchball.position;
    s.teamTurn = s.periodicTeam = s.avoidToggle = s.ownerTicks = s.ownerSlowTicks = s.skipSlices = 0;
    s.shootoutTaker = s.restartHelper = s.shownPlayer = s.restartKicker = s.ownGoalPlayer = nullptr;
    s.setPieceReceiver = s.setPieceTakerA = s.setPieceTakerB = nullptr;
    s.setPieceCommand = 0;
    s.cameraTarget = &matchball.position;
    s.setPieceMode = 1;
    s.setPieceState = 0;
    if (reset)
        ball_place(&pitchgeom.centreSpot, 0, 0);
    pst_resetdecision();
}

void match_step(Fixed dt, Fixed clockDt)
{
    MatchState& s = matchstate;
    if (s.flags & MSF_FROZEN)
        return;
    // Any other speed would shift by a negative or huge count.
    int32_t speed = matchsettings.gamespeed;
    // Speed 4 doubles dt, 3 adds a quarter, 2 a sixteenth and 1 a sixty-fourth; 0 leaves it alone.
    // clockDt is not scaled.
    if (speed >= 1 && speed <= 4)
        dt += dt >> ((4 - speed) * 2);
    // Keeps steps to multiples of 1/256 tick. A smaller dt becomes 0, and the plain branch below
    // then returns without a step.
    dt &= ~0xFF;

    uint32_t wanted = s.flags & (MSF_SKIPREQUEST | MSF_SKIPWAITREQUEST);
    if (!wanted) {
        if ((matchclock.periodFlags & PERF_PERIODOVER) || dt <= 0)
            return;
        form_update();
        match_runslices(dt, clockDt, STEP_MAX);
        return;
    }
    // While waiting, the simulation stands still and only the event time base moves on; the skip
    // starts once evt_poll returns 0.
    if (s.flags & MSF_SKIPWAITING) {
        addeventtime(dt);
        if (evt_poll(EVT_SKIPWAIT))
            return;
        s.flags &= ~MSF_SKIPWAITING;
    } else if (s.flags & MSF_SKIPWAITREQUEST) {
        evt_fire(EVT_SKIPWAIT);
        if (evt_poll(EVT_SKIPWAIT)) {
            s.flags |= MSF_SKIPWAITING;
            return;
        }
    }

    // Remembered now because reaching open play clears the request bits inside the loop.
    bool waited = wanted & MSF_SKIPWAITREQUEST;
    evt_fire(EVT_SKIPSTART);
    while (s.flags & (MSF_SKIPREQUEST | MSF_SKIPWAITREQUEST)) {
        // Open play ends the skip, but the current pass still runs its slice. With the request
        // already cleared, that slice moves the clock by the full 30 ticks.
        if (s.phase == PHASE_OPENPLAY) {
            s.flags &= ~(MSF_SKIPREQUEST | MSF_SKIPWAITREQUEST);
            s.skipSlices = 0;
        }
        if (matchclock.periodFlags & PERF_PERIODOVER)
            break;
        form_update();
        // A plain skip simulates 30 ticks but gives the clock only 2, so skipped dead-ball time
        // hardly counts. A wait skip alone gives it all 30.
        match_runslices(SKIP_SLICE, (s.flags & MSF_SKIPREQUEST) ? SKIP_CLOCK : SKIP_SLICE, SKIP_SLICE);
        s.skipSlices++;
        evt_fire(EVT_SKIPSLICE);
    }
    evt_fire(EVT_SKIPEND);
    if (waited)
        evt_fire(EVT_SKIPWAITED);
}

void match_runslices(Fixed dt, Fixed clockDt, Fixed maxDt)
{
    TimeSliceQueue& q = slicequeue;
    // Time left over from a cut step is added first, then the sum is capped at maxDt and the
    // excess dropped: a carry of 1.5 plus 5 ticks runs 6 under the plain cap.
    Fixed total = dt + q.carry;
    q.carry = 0;
    Fixed n = total < maxDt ? total : maxDt;
    // A boundary within reach ends the step there: with n at 2 and delta at 0.5, half a tick runs
    // and 1.5 is carried to the next call. The full clockDt is passed even for a cut step.
    if (q.head >= 0 && q.entries[q.head].delta <= n) {
        int32_t e = q.head;
        Fixed delta = q.entries[e].delta;
        q.head = q.entries[e].next;
        if (q.head >= 0)
            q.entries[q.head].prev = -1;
        q.entries[e] = {0, -1, q.freeHead};
        q.freeHead = e;
        q.count--;
        q.carry = n - delta;
        match_tick(delta, clockDt);
        return;
    }
    // Entries hold distances from their predecessor, so only the head has to shrink as time
    // passes.
    if (q.head >= 0)
        q.entries[q.head].delta -= n;
    if (n != 0)
        match_tick(n, clockDt);
}

int match_addslice(int32_t ticks)
{
    TimeSliceQueue& q = slicequeue;
    // Refusing here, before anything is changed, also covers the three takefree calls below, which
    // do not check the list themselves.
    if (q.count >= SLICE_ENTRIES || q.freeHead < 0 || ticks < 1 || ticks > SLICE_MAX_TICKS)
        return 0;
    Fixed rest = ticks * ONE;
    if (q.head < 0) {
        int32_t e = takefree();
        // Shortened by the banked fraction so that the boundary falls on a whole tick: 3 ticks
        // asked at a fraction of 0.25 gives 2.75.
        q.entries[e] = {rest - matchclock.tickFrac, -1, -1};
        q.head = e;
        return 1;
    }
    int32_t prev = -1;
    for (int32_t cur = q.head; cur >= 0; prev = cur, cur = q.entries[cur].next) {
        Fixed d = q.entries[cur].delta;
        Fixed frac = 0;
        // Only the head can carry a fraction, since it counts from the present moment. Rounding it
        // up restores the whole-tick count: 2.75 compares as 3.
        if (cur == q.head) {
            frac = d & 0xFFFF;
            if (frac)
                d = (d + 0xFFFF) & ~0xFFFF;
        }
        if (d < rest) {
            rest -= d;
            continue;
        }
        if (d == rest)
            return 1;
        // The new entry splits the gap before `cur`. With a head of 2.75 and 1 tick asked, delta
        // becomes 0.75 and the old head keeps 2, so its boundary does not move.
        Fixed delta = rest;
        if (cur == q.head && frac)
            delta -= ONE - frac;
        int32_t e = takefree();
        q.entries[e] = {delta, prev, cur};
        q.entries[cur].delta -= delta;
        q.entries[cur].prev = e;
        if (prev >= 0)
            q.entries[prev].next = e;
        else
            q.head = e;
        return 1;
    }
    int32_t e = takefree();
    q.entries[e] = {rest, prev, -1};
    q.entries[prev].next = e;
    return 1;
}

void match_resetslices()
{
    TimeSliceQueue& q = slicequeue;
    // Chains the entries into a free list from 0 upwards, the last one ending it with -1.
    for (int i = 0; i < SLICE_ENTRIES; i++)
        q.entries[i] = {0, -1, i + 1 < SLICE_ENTRIES ? i + 1 : -1};
    q.count = 0;
    q.freeHead = 0;
    q.head = -1;
    q.carry = 0;
}

void match_tick(Fixed dt, Fixed clockDt)
{
    MatchState& s = matchstate;
    MatchClock& c = matchclock;
    addeventtime(dt);
    c.tickFrac += dt;
    c.clockFrac += clockDt;
    // Until a whole tick has built up, only the time base and the two fractions move; no module
    // runs.
    if (c.tickFrac < ONE)
        return;
    c.stepClockTicks = c.clockFrac >> 16;
    c.clockFrac &= 0xFFFF;
    c.stepTicks = c.tickFrac >> 16;
    c.tickFrac &= 0xFFFF;
    c.totalTicks += c.stepTicks;
    c.periodicTicks += c.stepTicks;

    // Once more than minuteTicks have passed, both teams' speeds are refreshed. The count restarts
    // from 0, so any excess is not carried over.
    if (matchsettings.sprintenergy) {
        c.minuteCount += c.stepTicks;
        if (c.minuteCount > c.minuteTicks) {
            team_refreshspeeds(&matchteams[0]);
            team_refreshspeeds(&matchteams[1]);
            c.minuteCount = 0;
        }
    }

    msv_SCENE_control();
    if (msv_SCENE_playing())
        msv_SCENE_step(dt);
    else
        seq_advanceclock(dt);
    // Counts down to 0 and stays there.
    if (c.countdown)
        c.countdown = c.countdown > c.stepTicks ? c.countdown - c.stepTicks : 0;
    s.aimTarget = nullptr;
    s.teamTurn ^= 1;

    // Controllers are polled before the ball, referee and teams, so those act on this tick's
    // input.
    ctl_pollall();
    setp_update();
    ball_update();
    ref_update();
    team_think(0);
    team_think(1);
    // The two teams take turns, so at one tick a step each gets its periodic call every 62 ticks.
    if (c.periodicTicks > 30) {
        c.periodicTicks = 0;
        s.periodicTeam ^= 1;
        team_periodic(s.periodicTeam);
    }

    PlayerRecord* owner = matchball.owner;
    if (s.phase == PHASE_OPENPLAY && owner && owner->slot != 0) {
        // The slow count starts again as soon as the owner reaches 1.6 units a tick, while
        // ownerTicks keeps adding up regardless of speed.
        s.ownerSlowTicks = owner->steer.speed < SLOW_OWNER ? s.ownerSlowTicks + c.stepTicks : 0;
        s.ownerTicks += c.stepTicks;
    }
    runteams(s.teamTurn == 1 ? 0 : 1);
    if (matchsettings.matchtype != MATCHTYPE_TRAINING && matchsettings.matchtype != MATCHTYPE_SHOOTOUT)
        team_cpumanager();
    s.flags &= ~MSF_CONTROLLERSCHANGED;

    // Read again because the updates above may have changed the owner. Team 2 stands for neither
    // side, when there is no owner and no restart helper.
    owner = matchball.owner;
    int team = 2;
    if (owner) {
        s.possessionTeam = team_indexof(owner);
        stat_possession(c.stepTicks, owner);
        team = s.possessionTeam;
    } else if (s.restartHelper) {
        team = team_indexof(s.restartHelper);
    }
    stat_territory(c.stepTicks, team, matchball.position.z);
    msv_AEV_tick();
    if (s.phase == PHASE_OPENPLAY)
        followplay();
    evt_fire(EVT_TICK);
}

void match_setphase(int32_t phase, int team)
{
    MatchState& s = matchstate;
    s.prevPhase = s.phase;
    s.phase = phase;
    // Any value other than 1 counts as team 0, which keeps the index into matchteams valid.
    s.restartTeam = team == 1 ? 1 : 0;
    s.restartEnd = (int32_t)matchteams[s.restartTeam].end;
    if (phase == PHASE_OPENPLAY) {
        setpieceaim.controlPlayer = nullptr;
        team_setflag80(&matchteams[0], 0);
        team_setflag80(&matchteams[1], 0);
    } else if (phase == PHASE_THROWIN) {
        s.restartHelper = nullptr;
    }
    // Runs last so that the teams are set up with the new phase, restart team and end already in
    // place. Teams without players are left out.
    for (int t = 0; t < 2; t++)
        if (matchteams[t].playerCount > 0)
            team_setupphase(t);
    if (matchsettings.matchtype == MATCHTYPE_TRAINING)
        train_placedeferred();
}

void match_skipdeadball(int bits)
{
    MatchState& s = matchstate;
    // Requests made in open play are ignored. Otherwise only bits are set here, and the skip
    // itself happens in a later match_step.
    if (s.phase == PHASE_OPENPLAY)
        return;
    if (bits & SKIP_PLAIN) {
        s.flags |= MSF_SKIPREQUEST;
        s.skipSlices = 0;
    }
    if ((bits & SKIP_WAIT) && (s.flags & MSF_SKIPWAITALLOWED)) {
        s.flags |= MSF_SKIPWAITREQUEST;
        s.skipSlices = 0;
    }
}

void match_cancelskip(int bits)
{
    // The skip loop in match_step tests these bits on each pass, so a cancel made during a slice
    // ends the skip after that slice.
    if (bits & SKIP_PLAIN)
        matchstate.flags &= ~MSF_SKIPREQUEST;
    if (bits & SKIP_WAIT)
        matchstate.flags &= ~MSF_SKIPWAITREQUEST;
}

void match_setcallbacks(MatchCallback first, MatchCallback second)
{
    // Null leaves the stored hook as it is, so a hook can be replaced but not removed through this
    // call.
    if (first)
        matchcallbacks[0] = first;
    if (second)
        matchcallbacks[1] = second;
}
