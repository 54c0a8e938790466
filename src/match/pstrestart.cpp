// The scripted restart sequences and their motion scripts: see pstrestart.h.
#include "match/pstrestart.h"

#include "match/bact.h"
#include "match/ball.h"
#include "match/cmd.h"
#include "match/ctl.h"
#include "match/evt.h"
#include "match/kick.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/plan.h"
#include "match/plangeom.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/ref.h"
#include "match/rnd.h"
#include "match/setp.h"
#include "match/squad.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamof.h"
#include "match/teamq.h"
#include "system/matchset.h"

namespace {

// Drives players through corners, free kicks, kick-offs, throw-ins, goal kicks, penalties,
// substitutions and the wall, one step at a time. The step is kept in stateWord1 and its age in
// stateTicks, so a handler called again picks up where it stopped. A taker typically places
// himself and the ball, waits out the dead ball, opens the aim, and kicks once setPieceAimWord
// falls to 0, a computer choice is due or a deadline passes. The kick goes through bact_kickto and
// the kicker is handed to the kick state. The handlers share matchstate, restartpoints and
// matchclock, so one restart's fields are overwritten by the next.
constexpr uint32_t STATE_KICK = 768;
constexpr uint32_t STATE_SUPPORT = 779;
constexpr uint32_t STATE_CHASE = 777;
constexpr uint32_t STATE_RUNWITHBALL = 776;
constexpr int SEQ_KICKOFFWAIT = 337;

// Corner approach bearing from the ball and the taker's facing.
const Angle CornerBearing[4] = {256, -256, -256, 256};
// Opposite in turn to the bearing with the same index: a taker standing at bearing 256 from the
// ball faces -256, straight back at it. The two tables must change together.
const Angle CornerFacing[4] = {-256, 256, 256, -256};

// The wall's fidgets: {start, loop, end} sequences.
const int16_t WallFidgets[8 * 3] = {360, 360, 360, 354, 355, 356, 354, 355, 356, 354, 355, 356,
                                    354, 355, 356, 354, 355, 356, 354, 355, 356, 354, 355, 356};

// Spin steps of a free-kick shot by (shooting + control) / 2.
const int32_t ShotSpin[20] = {1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10};

PitchPoint* pos(PlayerRecord* p) { return loco_pos(&p->steer); }
// Turns a z so that positive means towards the goal the team attacks, and turns it back again,
// since the flip is its own inverse. For end 1, 100 becomes -100.
int32_t forend(const TeamRecord* t, int32_t n) { return t->end == 0 ? n : -n; }
bool humanteam(const TeamRecord* t) { return t->humanCount != 0; }
bool training() { return matchsettings.matchtype == MATCHTYPE_TRAINING; }
// Callers store their draws in locals one by one. C++ leaves the order of calls within one
// expression largely open, so merging draws into an expression could change which value goes
// where.
uint32_t draw() { return (uint32_t)rnd_match(); }
int32_t clampv(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
int32_t sign(int32_t v, bool negative) { return negative ? -v : v; }

// Step bookkeeping: the step is stateWord1.
void nextstep(PlayerRecord* p)
{
    // The tick count restarts with the step, so the waits below are measured from the entry of
    // their own step and not from the start of the sequence.
    p->stateWord1++;
    p->stateTicks = 0;
}
void tostep(PlayerRecord* p, uint32_t step)
{
    p->stateWord1 = step;
    p->stateTicks = 0;
}
void enter(PlayerRecord* p, uint32_t state) { pst_set(p, state, 1, 0, 0, 0); }
// After `ticks` in the step the dead ball may be skipped, and on.
void skipafter(PlayerRecord* p, uint32_t ticks)
{
    if (p->stateTicks < ticks)
        return;
    match_skipdeadball(1);
    nextstep(p);
}

// The seconds a human's aim deadline is measured in: the period's clock,
// except where that clock stands still for the whole restart (a shoot-out
// has none; the stop-clock option stops it while the ball is dead).  There
// the match's own ticks count, 60 a second, so an idle human still has his
// kick taken for him and never holds the match up.
int32_t aimseconds()
{
    const MatchClock& c = matchclock;
    bool still = c.periodKind == PERIOD_SHOOTOUT || (matchsettings.stopclock == 1 && (c.periodFlags & PERF_BALLDEAD));
    return still ? c.totalTicks / 60 : c.periodSeconds;
}

// The human's aim deadline has passed and the kick is taken for him.
bool deadlinepassed(const PlayerRecord* p, int32_t deadline)
{
    // The deadline itself still belongs to the human: opened at second 100 with 30 seconds, the
    // aim runs through 130 and is taken over at 131. In training it never runs out.
    return humanteam(team_recordof(p)) && aimseconds() > deadline && !training();
}
void openaim(int32_t* deadline, int32_t seconds)
{
    // The aim word stays nonzero while the aim is open, and the kick steps read 0 as the kick
    // being away. The deadline has to come from aimseconds, the same clock deadlinepassed compares
    // it with.
    matchstate.setPieceAimWord = 1;
    matchstate.setPieceCommand = 0;
    *deadline = aimseconds() + seconds;
}

// A controller for the taker of a human team: the fouled player's when he
// had one (`foul`), else the team's next in rotation.
void givecontroller(PlayerRecord* p, bool foul)
{
    TeamRecord* t = team_recordof(p);
    if (!humanteam(t) || p->controller)
        return;
    PlayerRecord* victim = foulrecord.victim;
    // The fouled player gives up his controller only if he still holds the one recorded at the
    // foul. If it has moved since, the rotation decides.
    if (foul && victim && victim != p && team_recordof(victim) == t && victim->controller &&
        foulrecord.victimController == victim->controller) {
        ctl_handover(victim, p);
        return;
    }
    ctl_switchto(p, t->ctlRotation);
}

// The set-piece kick is away: play goes on through the kick state.
void kicktaken()
{
    setp_reset();
    evt_fire(EVT_RESTARTTAKEN);
    // The owner can be null here, which is why the last step of setpiecetaker falls back to the
    // taker himself.
    matchstate.restartKicker = matchball.owner;
}

bool restartlost(const PlayerRecord* p)
{
    int32_t phase = matchstate.phase;
    (void)p;
    // Open play and the restart's own phase both keep the sequence alive. A different phase, or a
    // substitution under way, ends it.
    return (phase != PHASE_OPENPLAY && phase != matchstate.restartPhase) || (matchstate.flags & MSF_SUBSTITUTING);
}

void abortsetpiece(PlayerRecord* p)
{
    setp_reset();
    pst_reset(p);
}

PitchPoint point(int32_t x, int32_t y, int32_t z) { return PitchPoint{x, y, z}; }

PointDelta offsetto(const PitchPoint* from, const PitchPoint* to)
{
    PointDelta d{};
    fx_octdiffangle(from, to, &d);
    return d;
}

// The offset cut to lo..hi along its own direction.
PointDelta clampoffset(PointDelta d, int32_t lo, int32_t hi)
{
    int32_t len = clampv(d.dist, lo, hi);
    // An offset already in range comes back untouched. Otherwise it is rebuilt from the origin on
    // the same bearing, so 4000 cut to 64..2880 becomes 2880 with dx and dz to match.
    if (len == d.dist)
        return d;
    Angle a = fx_atan2(d.dx, d.dz);
    PitchPoint o{0, 0, 0}, to{0, 0, 0};
    fx_projectfrom(&o, len, a, &to);
    return PointDelta{len, to.x, to.z, a};
}

void face(PlayerRecord* p, Angle a) { p->steer.wantFacing = a; }

}  // namespace

// Motion scripts.

void pst_playscript(PlayerRecord* player, Angle heading, const ScriptList* list, uint32_t count)
{
    // The cut to the list's length keeps pst_scriptnext, which trusts the stored count, from
    // reading past the entries.
    if (count > list->length)
        count = list->length;
    player->script = list->entries;
    player->scriptCounters = 0;
    // Index, count and flags share one word. The index starts at 0, and the count is masked so
    // that it cannot spill into the flags.
    player->scriptPosition = (count & SCRIPT_COUNTMASK) << SCRIPT_COUNTSHIFT | SCRIPT_RUNNING;
    uint32_t first = list->entries[0];
    SeqChainFn callback = pst_scriptnext;
    // A final first entry is marked as started at once with the index moved past it. Without a
    // callback nothing follows from the script when that motion ends.
    if (first & SCRIPT_FINAL) {
        player->scriptPosition |= 1 | SCRIPT_FINALSTARTED;
        callback = nullptr;
    }
    seq_play(&player->motion, (int)(first & SCRIPT_IDMASK), callback, heading);
}

namespace {

uint32_t amountof(uint32_t entry) { return entry >> SCRIPT_AMOUNTSHIFT; }
int idof(uint32_t entry) { return (int)(entry & SCRIPT_IDMASK); }

}  // namespace

// Chooses the motion that follows when one has ended. An entry with SCRIPT_DURATION compares its
// amount with the low half of the counters, the others with the plays counted in the high half. An
// amount of 2 without that flag is played twice: the first end counts 1 and repeats it, the second
// counts 2 and moves on.
int pst_scriptnext(int currentId, int nextId, SeqChainOut* out)
{
    (void)currentId;
    PlayerRecord* p = matchstate.tickPlayer;
    out->fn = nullptr;
    if (!p || !p->script)
        return nextId;
    uint32_t& pos = p->scriptPosition;
    uint32_t& ctr = p->scriptCounters;
    uint32_t index = pos & SCRIPT_INDEXMASK;
    uint32_t count = (pos >> SCRIPT_COUNTSHIFT) & SCRIPT_COUNTMASK;
    uint32_t entry = p->script[index];
    if (!(entry & SCRIPT_DURATION))
        ctr += 1u << 16;
    // The loop passes over an entry whose amount is 0, because the counters were just cleared and
    // 0 < 0 fails. It leaves with a motion to play or with the sequence's own successor.
    for (;;) {
        uint32_t done = entry & SCRIPT_DURATION ? (ctr & 0xFFFF) : ctr >> 16;
        if (done < amountof(entry)) {
            out->fn = pst_scriptnext;
            return idof(entry);
        }
        index++;
        // Past the last entry the script stops running, and with no callback set the motion's
        // normal successor takes over.
        if (index >= count) {
            pos = (pos & ~(SCRIPT_INDEXMASK | SCRIPT_RUNNING)) | index;
            return nextId;
        }
        ctr = 0;
        entry = p->script[index];
        // A final entry is played without a callback, so the script does not advance after it. The
        // running flag goes only if it was also the last entry, and waiting code therefore has to
        // look at SCRIPT_FINALSTARTED as well.
        if (entry & SCRIPT_FINAL) {
            index++;
            pos = (pos & ~SCRIPT_INDEXMASK) | index | SCRIPT_FINALSTARTED;
            if (index >= count)
                pos &= ~SCRIPT_RUNNING;
            return idof(entry);
        }
        // The loop entry is a marker and is not played itself; the script goes straight on with
        // entry 0 and cleared counters.
        if (entry & SCRIPT_LOOP) {
            index = 0;
            entry = p->script[0];
        }
        pos = (pos & ~SCRIPT_INDEXMASK) | index;
    }
}

// Carries a fidget from its start motion through the loop to its end motion. startfidget stores
// the index of the middle entry of a triple, so the entry after it is the end.
int pst_wallfidget(int currentId, int nextId, SeqChainOut* out)
{
    (void)currentId;
    PlayerRecord* p = matchstate.tickPlayer;
    out->fn = nullptr;
    if (!p)
        return nextId;
    uint32_t idx = p->scriptPosition & SCRIPT_INDEXMASK;
    // Index 0 has no start before it, and the last index has no end after it. Both bounds keep the
    // reads inside the 24 entries.
    if (idx < 1 || idx + 1 >= sizeof WallFidgets / sizeof WallFidgets[0])
        return nextId;
    if ((p->scriptCounters & 0xFFFF) < p->scriptCounters >> 16) {
        out->fn = pst_wallfidget;
        return WallFidgets[idx];
    }
    uint32_t holdDraw = draw();
    // Sets the rest before the next fidget to 180..435 and clears the low half in the same
    // assignment. With the running flag off, pst_wallplayer may start another once the low half
    // has passed that value.
    p->scriptCounters = (180 + (holdDraw & 255)) << 16;
    p->scriptPosition &= ~SCRIPT_RUNNING;
    return WallFidgets[idx + 1];
}

// The set-piece takers: corners and free kicks.

namespace {

// The launch of a human's aim at half power, for the kick taken for him.
void halfpowerlaunch(PointDelta* offset, int32_t* strength)
{
    // Half power goes into the shared aim itself, because setp_calclaunch takes no power as an
    // argument. The direction the human had set is left alone.
    setpieceaim.power = FX_ONE / 2;
    PolarVector v{};
    int32_t apex = 0, spin = 0;
    setp_calclaunch(&v, &apex, &spin);
    *offset = PointDelta{v.length, v.x, v.z, v.angle};
    *strength = apex + 114;
}

// Corners and free kicks share the code below, and whatever is not in the free-kick state counts
// as a corner.
bool iscorner(const PlayerRecord* p) { return p->state != PST_FREEKICK; }

Angle setpiecefacing(PlayerRecord* p)
{
    if (iscorner(p))
        return CornerFacing[pst_cornerindex(&matchball.restartSpot) & 3];
    return p->steer.ballAngle;
}

void approachpoint(PlayerRecord* p, PitchPoint* out)
{
    const PitchPoint& spot = matchball.restartSpot;
    *out = spot;
    // A corner taker starts 160 from the ball on the table's bearing. A free-kick taker starts 160
    // behind it on the line from the attacked goal: for end 0 a ball on the centre spot puts him
    // at z -160.
    if (iscorner(p)) {
        fx_projectfrom(&spot, 160, CornerBearing[pst_cornerindex(&spot) & 3], out);
    } else {
        PitchPoint goal{0, 0, forend(team_recordof(p), pitchgeom.halfLength)};
        fx_projectfrom(&spot, 160, fx_atan2(spot.x - goal.x, spot.z - goal.z), out);
    }
    out->y = spot.y;
}

// The team-mate ahead of the ball nearest the goal the team attacks.
PlayerRecord* mateahead(PlayerRecord* p)
{
    TeamRecord* t = team_recordof(p);
    int32_t goalz = forend(t, pitchgeom.halfLength);
    PlayerRecord* best = nullptr;
    int32_t bestd = 0;
    for (uint32_t i = 0; i < team_onpitch(t); i++) {
        PlayerRecord* q = t->players[i];
        // Leaves out players on the ground or excluded, and the taker himself, who is known by his
        // role slot.
        if ((q->flags & (PLF_ONGROUND | PLF_EXCLUDED)) || q->roleSlot == p->roleSlot)
            continue;
        // A team-mate exactly level with the ball is not ahead of it. When nobody is, the result
        // is null and the taker shoots.
        if (forend(t, q->steer.z) <= forend(t, matchball.position.z))
            continue;
        // Distance along the pitch and across it are simply added: 600 short of the goal line and
        // 200 wide counts as 800. On a tie the earlier player in the team stays.
        int32_t d = fx_abs(goalz - q->steer.z) + fx_abs(q->steer.x);
        if (!best || d < bestd) {
            best = q;
            bestd = d;
        }
    }
    return best;
}

void freekickpass(PlayerRecord* p, PlayerRecord* mate)
{
    PitchPoint aim = *pos(mate);
    PointDelta offset{};
    fx_octdiff(pos(p), &aim, &offset);
    uint32_t parity = draw();
    // Half of the draws give a prepared kick aimed at the team-mate. The rest give a spinning pass
    // with a spin of 3000 to 6000 and a strength between a quarter and a seventh of the distance,
    // so 1400 gives 350 down to 200.
    if (!(parity & 1)) {
        bact_preparekick(p, &offset, 0, 1, &aim, 0, 0, 0, 1, 1, 0, 2);
        return;
    }
    uint32_t spinDraw = draw();
    int32_t spin = (int32_t)((spinDraw & 3) + 3) * 1000;
    uint32_t lengthDraw = draw();
    bact_kickto(&p->action, &offset, 0, nullptr, offset.dist / (int32_t)((lengthDraw & 3) + 4), -1, spin, 1, 1, 0, 2);
}

void freekickshot(PlayerRecord* p)
{
    const PlayerRatings* r = p->ratings;
    // Missing ratings count as 10. The clamp below keeps the index inside the 20 entries of the
    // spin table.
    int32_t rating = r ? (r->shootingRange + r->skills[3]) / 2 : 10;
    int32_t steps = ShotSpin[clampv(rating, 0, 19)];
    uint32_t d1 = draw();
    uint32_t d2 = draw();
    uint32_t d3 = draw();
    // Three coin flips are added to half the table value and one more. A rating of 10 reads 6 from
    // the table, so its spin runs from 4000 to 7000; the next draw picks the side.
    int32_t spin = (int32_t)((d1 & 1) + (d2 & 1) + (d3 & 1) + (steps >> 1) + 1) * 1000;
    uint32_t side = draw();
    if (side & 1)
        spin = -spin;
    PointDelta offset{};
    int32_t strength = 0, height = 0;
    kick_padaimed(p, &offset, &strength, &height, 6, FX_ONE * 3 / 10);
    PitchPoint aim = matchball.position;
    aim.x += offset.dx;
    aim.z += offset.dz;
    bact_kickto(&p->action, &offset, 1, &aim, strength, height, spin, 3, 2, 0, 0);
}

void cross(PlayerRecord* p)
{
    uint32_t r1 = draw();
    uint32_t r2 = draw();
    // The aim lies 320 to 1279 short of the goal line, and across from the post on the taker's
    // side to 1023 towards the other side. It is built for positive x and z and then mirrored for
    // the taker's side and the team's end.
    PitchPoint aim{pitchgeom.goalHalfWidth - (int32_t)(r2 & 1023), 0, pitchgeom.halfLength - (int32_t)(r1 % 960 + 320)};
    if (p->steer.x < 0)
        aim.x = -aim.x;
    if (team_recordof(p)->end == 1)
        aim.z = -aim.z;
    PointDelta offset{};
    fx_octdiff(pos(p), &aim, &offset);
    uint32_t s1 = draw();
    uint32_t s2 = draw();
    uint32_t s3 = draw();
    // The first draw is used again, so a ball aimed further from the goal line gets more spin.
    // With dice adding up to 4 and a depth part of 400 the spin is 4 * 400 * 1000 / 800 = 2000.
    int32_t spin = (int32_t)((s1 & 3) + (s2 & 3) + (s3 & 1)) * (int32_t)(r1 % 960) * 1000 / 800;
    uint32_t lengthDraw = draw();
    bact_kickto(&p->action, &offset, 0, nullptr, offset.dist / (int32_t)((lengthDraw & 7) + 6), -1, spin, 1, 1, 0, 2);
}

// A computer taker's choice once it may kick.
void computersetpiece(PlayerRecord* p)
{
    if (iscorner(p)) {
        cross(p);
        return;
    }
    TeamRecord* t = team_recordof(p);
    int32_t ballz = matchball.position.z;
    // The free-kick taker has to be more than an eighth of the length past halfway. From there a
    // ball within 576 of the goal line is crossed like a corner.
    bool advanced = forend(t, p->steer.z) > pitchgeom.length / 8;
    if (advanced && fx_abs(ballz) > pitchgeom.halfLength - 576) {
        cross(p);
        return;
    }
    if (advanced && fx_abs(matchball.position.x) <= 3 * (pitchgeom.halfWidth / 4))
        draw();
    PlayerRecord* mate = mateahead(p);
    bool inopp = forend(t, p->steer.z) > 0;
    // Shoots when nobody is ahead of the ball or when the taker stands in the shot zone of the
    // opposing half; otherwise the ball goes to the team-mate ahead.
    if (!mate || (inopp && pitch_inshotzone(p)) || mate == p)
        freekickshot(p);
    else
        freekickpass(p, mate);
}

PointDelta reprojected(PointDelta d, int32_t lo, int32_t hi) { return clampoffset(d, lo, hi); }

// The kick taken for a human after his deadline; false without one.
bool autosetpiece(PlayerRecord* p)
{
    if (!deadlinepassed(p, restartpoints.setPieceDeadline))
        return false;
    PlayerRecord* owner = matchball.owner ? matchball.owner : p;
    PointDelta offset{};
    int32_t strength = 0;
    // In mode 2 the second taker's controller goes to the taker before a receiver is chosen for
    // him. Mode 1 plays the human's aim at half power, and the remaining case kicks towards the
    // stored spot.
    if (matchstate.setPieceMode == 2) {
        ctl_handover(matchstate.setPieceTakerB, p);
        PlayerRecord* receiver = kick_choosereceiver(owner, &offset, 0, 0, 0, matchstate.setPieceTakerB);
        if (receiver) {
            team_recordof(receiver)->support = receiver;
            pst_set(receiver, STATE_SUPPORT, 0, 0, 0, 0);
        }
        // The cut bounds the strength too: a sixth of 2880 makes 480 the hardest kick of this
        // branch.
        offset = reprojected(offset, 64, 2880);
        strength = offset.dist / 6;
    } else if (matchstate.setPieceMode == 1) {
        halfpowerlaunch(&offset, &strength);
    } else {
        offset = reprojected(offsetto(&matchball.position, &matchstate.setPieceSpot), 64, 2880);
        strength = offset.dist / 6;
    }
    bact_kickto(&owner->action, &offset, 0, nullptr, strength, -1, 0, 1, 1, 0, 2);
    return true;
}

// Step 5: true once the kick is away.
bool setpiecekick(PlayerRecord* p)
{
    bool computer = !p->controller;
    // A computer corner waits 200 ticks when the restart spot's x is below 1 and 140 otherwise,
    // counted from the opening of the aim.
    if (computer && iscorner(p) && p->stateTicks < (matchball.restartSpot.x < 1 ? 200u : 140u))
        return false;
    // A change of controllers starts the aim afresh and leaves the step as it is, so the new
    // holder is not bound by a half-finished aim.
    if (matchstate.flags & MSF_CONTROLLERSCHANGED) {
        setp_start(p, setpiecefacing(p), 1);
        return false;
    }
    // In mode 1 the computer waits 61 ticks and chooses for itself. In the other modes it goes
    // through the same aim update as a human.
    if (computer && matchstate.setPieceMode == 1) {
        if (p->stateTicks < 61)
            return false;
        computersetpiece(p);
        return true;
    }
    match_cancelskip(3);
    if (matchstate.setPieceMode == 1 && p->controller)
        setp_humancontrol(p);
    else
        setp_updateaim(p);
    if (autosetpiece(p))
        return true;
    // With no kick taken for the human, the aim word alone tells whether he has kicked: it is
    // nonzero while he still aims.
    return matchstate.setPieceAimWord == 0;
}

void setpiecetaker(PlayerRecord* p)
{
    // Checked ahead of the steps, so a lost restart resets the aim and the taker wherever the
    // sequence stands.
    if (restartlost(p)) {
        abortsetpiece(p);
        return;
    }
    if (matchstate.flags & MSF_SKIPBUTTON)
        match_skipdeadball(2);
    bool corner = iscorner(p);
    for (;;) {
        switch (p->stateWord1) {
        case 0:
            matchstate.setPieceTakerA = p;
            matchstate.flags |= MSF_SKIPWAITALLOWED;
            // The fouled player's controller is considered only for a free kick outside training.
            // For a corner the team's rotation decides.
            givecontroller(p, !corner && !training());
            ball_setowner(p, 0);
            p->flags |= PLF_TEAMWIDE;
            // For a corner this holds the corner's index, not a step number, although other
            // restarts use the same field for their progress.
            matchstate.restartStep = pst_cornerindex(&matchball.restartSpot);
            approachpoint(p, &restartpoints.approach);
            plan_steerto(p, &restartpoints.approach);
            ball_setowner(p, 0);
            nextstep(p);
            return;
        case 1:
            skipafter(p, 60);
            return;
        case 2:
            // After these 60 ticks the taker is put on the approach point whether or not he has
            // walked there, so the kick cannot be held up by his run.
            if (p->stateTicks < 60)
                return;
            loco_setpos(&p->steer, &restartpoints.approach);
            p->flags &= ~PLF_STATE10;
            face(p, setpiecefacing(p));
            ball_place(&matchball.restartSpot, 0, 0);
            matchstate.cameraTarget = pos(p);
            nextstep(p);
            return;
        case 3:
            if (p->stateTicks < 60)
                return;
            if (p->slot == 0)
                team_clearactions(team_recordof(p));
            matchstate.flags &= ~MSF_SKIPWAITALLOWED;
            match_cancelskip(1);
            evt_fire(EVT_CAMERATOTAKER);
            p->flags &= ~PLF_STATE10;
            face(p, setpiecefacing(p));
            if (!corner)
                msv_AEV_restartcomment(p);
            nextstep(p);
            return;
        case 4:
            // A computer corner taker goes straight on, the others wait 40 ticks. The aim then
            // stays shut until the dead ball is over.
            if (!((!p->controller && corner) || p->stateTicks > 39))
                return;
            p->flags &= ~PLF_TEAMWIDE;
            if (matchstate.flags & MSF_DEADBALL)
                return;
            setp_start(p, setpiecefacing(p), 1);
            openaim(&restartpoints.setPieceDeadline, 30);
            nextstep(p);
            return;
        case 5:
            if (!setpiecekick(p))
                return;
            kicktaken();
            nextstep(p);
            // The kick and the hand-over below happen in the same tick; this is the one step that
            // runs on without returning.
            continue;
        default: {
            // The recorded kicker need not be the player who ran this sequence. The kicker enters
            // the kick state, and the original taker is then reset so that he does not stay in the
            // set piece.
            PlayerRecord* kicker = matchstate.restartKicker ? matchstate.restartKicker : p;
            msv_AEV_notetouch(kicker, corner ? 5 : 6);
            if (corner)
                matchclock.countdown = 300;
            if (kicker->slot == 0)
                plan_switchtonearest(kicker);
            matchclock.restartBusyUntil = matchclock.totalTicks + 90;
            enter(kicker, STATE_KICK);
            if (kicker != p)
                pst_reset(p);
            return;
        }
        }
    }
}

}  // namespace

void pst_cornertaker(PlayerRecord* player) { setpiecetaker(player); }
void pst_freekicktaker(PlayerRecord* player) { setpiecetaker(player); }

// The kick-off: the taker taps the ball to the nearest team-mate, who plays
// it back into his own half.

namespace {

constexpr int32_t SEQ_MEASURETOCONTACT = -100;

void kickoffcontroller(PlayerRecord* p)
{
    if (!p->controller)
        ctl_takefromfarthest(p, nullptr);
}

void kickoffstart(PlayerRecord* p)
{
    TeamRecord* t = team_recordof(p);
    // Style 0 needs the waiting motion. Where it is not available style 1 is forced, and otherwise
    // a coin decides.
    if (!seq_isavailable(SEQ_KICKOFFWAIT)) {
        matchstate.restartStyle = 1;
    } else {
        uint32_t styleDraw = draw();
        matchstate.restartStyle = (int32_t)(styleDraw & 1);
    }
    matchstate.restartStep = 0;
    match_cancelskip(3);
    ball_setowner(p, 0);
    loco_setpos(&p->steer, pos(p));
    kickoffcontroller(p);
    p->flags |= PLF_TEAMWIDE;
    PitchPoint start = matchball.restartSpot;
    int32_t side = p->steer.x < 0 ? -1 : 1;
    if (matchstate.restartStyle == 0) {
        int32_t dist = 0, ang = 0;
        // Measures the motion up to its contact mark, giving the ticks, the distance and the angle
        // that arm the action. The stand beside the ball is then worked out from that angle,
        // turned half round for end 0.
        int ticks = seq_measure(SEQ_KICKOFFWAIT, 0, SEQ_MEASURETOCONTACT, 0, 1, &dist, &ang);
        bact_arm(&p->action, SEQ_KICKOFFWAIT, ticks, dist, ang);
        PitchPoint spot = start;
        fx_projectfrom(&spot, 8, fx_anglewrap(ang + (t->end == 0 ? 512 : 0)), &start);
        start.x += 16 * side;
    } else {
        start.x += 32 * side;
        // The plain style stands 32 to the side and 6 inside the taker's own half, which is
        // negative z for end 0.
        start.z += t->end == 0 ? -6 : 6;
        matchstate.restartStyle = 1;
    }
    plan_steerto(p, &start);
}

// A human taker's kick button.
bool kickpressed(const ControllerRecord* c)
{
    uint32_t bit = c->type == 2 || c->type == 3 ? 0x10 : c->type == 4 ? 0x40 : 0x20;
    return (c->pressed & bit) && !(c->pad & 0xC00);
}

void kickoffkick(PlayerRecord* p)
{
    TeamRecord* t = team_recordof(p);
    msv_AEV_cleartouches();
    msv_AEV_kickoffcomment();
    PlayerRecord* receiver = team_nearesttopoint(pos(p), t, (int)p->roleSlot, nullptr);
    // The taker must not tap the ball to himself. Without a receiver the ball goes 288 along his
    // facing.
    if (receiver == p)
        receiver = nullptr;
    PointDelta offset{};
    if (receiver) {
        ctl_takefromfarthest(receiver, nullptr);
        PitchPoint to = *pos(receiver);
        // The aim lies 16 beyond the receiver towards the opposing goal, and the offset is
        // measured from the ball rather than from the taker.
        to.z += t->end == 0 ? 16 : -16;
        offset = offsetto(&matchball.position, &to);
    } else {
        PitchPoint o{0, 0, 0}, to{0, 0, 0};
        fx_projectfrom(&o, 288, p->steer.facing, &to);
        offset = PointDelta{288, to.x, to.z, p->steer.facing};
    }
    // Makes the tap go forward for end 0: a dz of -10 or 3 becomes 16, while 4 and above stay. The
    // next test mirrors this for end 1.
    if (t->end == 0 && offset.dz < 4)
        offset.dz = 16;
    if (t->end == 1 && offset.dz > -4)
        offset.dz = -16;
    if (team_onpitch(t) > 1)
        matchstate.restartKicker = p;
    bact_kickto(&p->action, &offset, 0, nullptr, 8, -1, 0, 2, 0, 0, 2);
    enter(p, STATE_KICK);
}

}  // namespace

void pst_kickofftaker(PlayerRecord* player)
{
    PlayerRecord* p = player;
    if (matchstate.phase != PHASE_KICKOFF) {
        pst_reset(p);
        return;
    }
    // Finished steps run on within the same tick, so a taker already in place with no dead ball
    // left does not lose a tick on each of them.
    for (;;) {
        switch (p->stateWord1) {
        case 0:
            kickoffstart(p);
            nextstep(p);
            continue;
        case 1:
            kickoffcontroller(p);
            if (p->steer.targetDist > 16)
                return;
            nextstep(p);
            continue;
        case 2:
            // This step can be entered again on many ticks while the ball is dead. The restart
            // step marks that the waiting motion has started, which keeps it from beginning anew.
            if (matchstate.restartStyle == 0 && matchstate.restartStep == 0) {
                if (p->stateTicks < 15)
                    return;
                p->flags &= ~PLF_STATE10;
                face(p, team_recordof(p)->end == 0 ? -255 : 256);
                pst_playscript(p, fx_anglewrap(p->steer.ballAngle - p->action.motionFacing), &scriptkickoff, 1);
                matchstate.restartStep++;
            }
            p->flags &= ~PLF_TEAMWIDE;
            if (matchstate.flags & MSF_DEADBALL)
                return;
            nextstep(p);
            continue;
        case 3:
            if (!p->controller) {
                // A computer taker waits 60 ticks, then up to 120 for the ball to be within 132.
                // If he is given a controller here and the step does not end, the next tick
                // follows the human rules.
                if (p->stateTicks < 60)
                    return;
                kickoffcontroller(p);
                if (p->steer.ballDist > 132 && p->stateTicks < 120)
                    return;
            } else {
                match_cancelskip(3);
                // An idle human kicks off by himself after 1200 ticks, except in training, where
                // the wait has no end.
                if (!kickpressed(p->controller) && (p->stateTicks <= 1200 || training()))
                    return;
            }
            nextstep(p);
            continue;
        default:
            kickoffkick(p);
            return;
        }
    }
}

namespace {

// The point the partner plays the ball back to and the player nearest it.
PlayerRecord* kickoffreceiver(PlayerRecord* p)
{
    TeamRecord* t = team_recordof(p);
    uint32_t zDraw = draw();
    // The point lies in the own half, between a twelfth and a quarter of the length from halfway:
    // a length of 2400 gives 200 to 599.
    int32_t z = (int32_t)(zDraw % (uint32_t)(pitchgeom.length / 6)) + pitchgeom.length / 12;
    uint32_t xDraw = draw();
    PitchPoint aim{(int32_t)(xDraw % (uint32_t)pitchgeom.width) - pitchgeom.halfWidth, 0, t->end == 0 ? -z : z};
    PlayerRecord* best = nullptr;
    int32_t bestd = 0;
    for (uint32_t i = 0; i < team_onpitch(t); i++) {
        PlayerRecord* q = t->players[i];
        if (q->slot == 0)
            continue;
        int32_t d = fx_octdist(aim.x - q->steer.x, aim.z - q->steer.z);
        if (!best || d < bestd) {
            best = q;
            bestd = d;
        }
    }
    // When the partner himself is nearest the point there is nobody to pass to, and partnerpass
    // lets him run with the ball.
    return best == p ? nullptr : best;
}

// The opponent nearest the ball, then the next one, go for it at once.
void wakeopponents(PlayerRecord* p)
{
    TeamRecord* o = team_recordof(p)->opponent;
    if (!o)
        return;
    PlayerRecord* first = team_nearesttoball(o, -1);
    if (!first)
        return;
    // Clearing the delay and returning to idle lets the player decide anew at once. A human's
    // player is left alone, but the second one is still looked for.
    if (!first->controller) {
        first->thinkDelay = 0;
        enter(first, PST_IDLE);
    }
    PlayerRecord* second = team_nearesttoball(o, (int)first->roleSlot);
    if (second && !second->controller) {
        second->thinkDelay = 0;
        enter(second, PST_IDLE);
    }
}

void partnerpass(PlayerRecord* p)
{
    // Until the ball is within 64 the partner just moves to it. The last step repeats, so the pass
    // follows on a later tick.
    if (p->steer.ballDist > 64) {
        loco_stopat(&p->steer, &matchball.position);
        return;
    }
    ball_setowner(p, 0);
    PlayerRecord* receiver = kickoffreceiver(p);
    team_recordof(p)->support = receiver;
    if (!receiver) {
        enter(p, STATE_RUNWITHBALL);
        return;
    }
    PointDelta offset = offsetto(pos(p), pos(receiver));
    wakeopponents(p);
    bact_kickto(&p->action, &offset, 0, nullptr, offset.dist >> 4, -1, 0, 2, 0, 0, 2);
    enter(p, STATE_KICK);
}

}  // namespace

void pst_kickoffpartner(PlayerRecord* player)
{
    PlayerRecord* p = player;
    int32_t phase = matchstate.phase;
    // Open play is allowed as well as the kick-off, because the partner's later steps run after
    // the tap has set the ball in play.
    if (phase != PHASE_KICKOFF && phase != PHASE_OPENPLAY) {
        pst_reset(p);
        return;
    }
    TeamRecord* t = team_recordof(p);
    switch (p->stateWord1) {
    case 0: {
        if (phase != PHASE_KICKOFF) {
            pst_reset(p);
            return;
        }
        p->flags |= PLF_TEAMWIDE;
        PlayerRecord* taker = t->ballPlayer;
        // Waits for the team's ball player to be in the kick-off state and gives up after 600
        // ticks, so a taker who never comes does not leave the partner standing.
        if (!taker || taker == p || taker->state != PST_KICKOFF) {
            if (p->stateTicks > 600) {
                p->flags &= ~PLF_TEAMWIDE;
                pst_reset(p);
            }
            return;
        }
        // Stands 128 on the other side of halfway's middle from the taker's target and 16 inside
        // the own half: a target x of -32 gives 128.
        PitchPoint stand{taker->steer.target ? (taker->steer.target->x < 1 ? 128 : -128) : 128, 0,
                         t->end == 0 ? -16 : 16};
        plan_steerto(p, &stand);
        nextstep(p);
        return;
    }
    case 1:
        if (p->steer.targetDist > 16)
            return;
        tostep(p, 2);
        p->flags &= ~PLF_TEAMWIDE;
        return;
    case 2:
        if (phase != PHASE_OPENPLAY)
            return;
        // A human partner is sent to chase the ball and plays on by himself. Only a computer
        // partner falls through to the scripted pass.
        if (p->controller) {
            enter(p, STATE_CHASE);
            return;
        }
        nextstep(p);
        [[fallthrough]];
    default:
        partnerpass(p);
        return;
    }
}

// The throw-in.

namespace {

void throwpoint(PlayerRecord* p, PitchPoint* out)
{
    TeamRecord* t = team_recordof(p);
    int32_t z = p->steer.z;
    // Well into the attacking half the point is in the middle, midway between the thrower and the
    // goal line: z 1000 with a half length of 1800 gives 1400. Elsewhere it is level with him, up
    // to 719 from the middle on his own side.
    if (t->end == 0 && z > 960) {
        *out = point(0, 0, (z + pitchgeom.halfLength) / 2);
    } else if (t->end == 1 && z < -960) {
        *out = point(0, 0, (z - pitchgeom.halfLength) / 2);
    } else {
        uint32_t xDraw = draw();
        *out = point(sign((int32_t)(xDraw % 720), p->steer.x < 0), 0, z);
    }
}

// The throw taken for a human after his deadline; false without one.
bool autothrow(PlayerRecord* p)
{
    if (!deadlinepassed(p, restartpoints.throwInDeadline))
        return false;
    PlayerRecord* owner = matchball.owner ? matchball.owner : p;
    // In mode 2 the second taker's pass command makes the throw, and the step counts as done even
    // when there is no such player.
    if (matchstate.setPieceMode == 2) {
        if (matchstate.setPieceTakerB)
            cmd_restartpass(matchstate.setPieceTakerB, nullptr);
        return true;
    }
    PointDelta offset{};
    int32_t strength = 0;
    if (matchstate.setPieceMode == 1) {
        halfpowerlaunch(&offset, &strength);
    } else {
        offset = clampoffset(offsetto(&matchball.position, &matchstate.setPieceSpot), 160, 1920);
        // With the distance held to 160..1920 the strength runs from 134 to 354.
        strength = 114 + offset.dist / 8;
    }
    bact_kickto(&owner->action, &offset, 0, nullptr, strength, -1, 0, 9, 11, 0, 0);
    return true;
}

// Step 4: the throw, once it may be taken; false while waiting.
bool throwin(PlayerRecord* p, PitchPoint* target, bool* computer)
{
    if (matchstate.flags & MSF_DEADBALL)
        return false;
    PitchPoint aim = matchstate.setPieceMode == 2 && matchstate.setPieceTakerB ? *pos(matchstate.setPieceTakerB) : matchstate.setPieceSpot;
    if (matchstate.setPieceMode != 1) {
        PitchPoint here = *pos(p);
        loco_place(&p->steer, &here, &aim);
    }
    // The ball is tied to the thrower on each tick of this step, after he has been turned to the
    // aim, so that it stays in his hands while he waits.
    ball_setowner(p, 1);
    matchball.dribbler = p;
    if (matchstate.flags & MSF_CONTROLLERSCHANGED) {
        setp_start(p, p->steer.wantFacing, 1);
        ball_setcontrolled(1);
        return false;
    }
    *computer = !p->controller && matchstate.setPieceMode == 1;
    if (*computer) {
        PlayerRecord* second = team_secondtoball(team_recordof(p), (int)p->roleSlot);
        // A computer thrower holds the ball until the second team-mate is closer than 640. After
        // 300 ticks he throws anyway, and with no such team-mate he does not wait.
        if (second && plr_distance(second, p) >= 640 && p->stateTicks <= 300)
            return false;
        matchstate.setPieceCommand = 8;
        throwpoint(p, target);
        return true;
    }
    match_cancelskip(3);
    if (matchstate.setPieceMode == 1)
        setp_humancontrol(p);
    if (autothrow(p))
        return true;
    return matchstate.setPieceAimWord == 0;
}

void thrown(PlayerRecord* p, const PitchPoint* target, bool computer)
{
    setp_reset();
    evt_fire(EVT_RESTARTTAKEN);
    matchstate.restartStep = 2;
    PlayerRecord* owner = matchball.owner;
    matchstate.restartKicker = owner;
    matchclock.countdown = 300;
    msv_AEV_notetouch(owner ? owner : p, 9);
    matchstate.throwInTaker = p;
    if (computer) {
        // The computer's target only turns the thrower here. pst_releasepass then scores the
        // passes itself and chooses where the ball really goes.
        PointDelta offset = clampoffset(offsetto(pos(p), target), 80, 640);
        Angle a = fx_atan2(offset.dx, offset.dz);
        p->steer.facing = p->steer.wantFacing = a;
        pst_releasepass(p, PST_RELEASE_THROWIN);
        return;
    }
    // For a human the throw has already been asked for, so the owner just has to enter the kick
    // state.
    matchball.dribbler = owner;
    if (owner)
        enter(owner, STATE_KICK);
}

}  // namespace

void pst_throwintaker(PlayerRecord* player)
{
    PlayerRecord* p = player;
    // Unlike the other takers, the thrower also gives way to a substitution that is still waiting.
    if (restartlost(p) || (matchstate.flags & MSF_SUBWAITING)) {
        abortsetpiece(p);
        return;
    }
    match_skipdeadball(2);
    p->steer.options |= 0x11;
    const PitchPoint& spot = matchball.restartSpot;
    switch (p->stateWord1) {
    case 0:
        nextstep(p);
        return;
    case 1:
        skipafter(p, 6);
        return;
    case 2: {
        if (p->stateTicks < 6)
            return;
        PitchPoint stand = spot;
        // The thrower stands 64 outside the restart spot, on the outer side of the touchline.
        stand.x += spot.x >= 1 ? 64 : -64;
        matchstate.restartStep = 1;
        loco_headto(&p->steer, &stand);
        loco_setpos(&p->steer, &stand);
        matchstate.cameraTarget = pos(p);
        ball_place(&spot, 0, 0);
        p->flags &= ~PLF_STATE10;
        face(p, p->steer.x < 0 ? 256 : -256);
        nextstep(p);
        return;
    }
    case 3:
        if (p->stateTicks < 6)
            return;
        setp_start(p, p->steer.x < 0 ? 256 : -255, 1);
        ball_setcontrolled(1);
        ball_setowner(p, 1);
        // Taking the ball may not have made him its owner, so he becomes the dribbler only once
        // the owner field says so.
        if (matchball.owner == p)
            matchball.dribbler = p;
        match_cancelskip(1);
        matchstate.flags &= ~MSF_SKIPWAITALLOWED;
        p->flags &= ~PLF_TEAMWIDE;
        openaim(&restartpoints.throwInDeadline, 20);
        nextstep(p);
        return;
    default: {
        PitchPoint target{0, 0, 0};
        bool computer = false;
        if (throwin(p, &target, &computer))
            thrown(p, &target, computer);
        return;
    }
    }
}

// The goal kick.

namespace {

void standpoint(PlayerRecord* p)
{
    const PitchPoint& spot = matchball.restartSpot;
    PitchPoint stand = spot;
    // Moves the stand away from halfway and from the middle line, so the taker starts behind the
    // ball and outside it: a spot at (200, 1500) gives (340, 1660).
    stand.z += spot.z < 0 ? -160 : 160;
    stand.x += spot.x < 0 ? -140 : 140;
    p->steer.options |= LOCO_FACEMOVE;
    plan_steerto(p, &stand);
    loco_targetangle(&p->steer);
}

// Step 6: true once the kick is away.
bool goalkick(PlayerRecord* p)
{
    if (matchstate.flags & MSF_CONTROLLERSCHANGED) {
        setp_start(p, matchball.restartSpot.z >= 1 ? 512 : 0, 1);
        // The direction is written again after setp_start, in the same order as when the aim was
        // first opened.
        setpieceaim.direction = matchball.position.z >= 0 ? 404 : -116;
        return false;
    }
    PointDelta offset{};
    // The computer kicks towards a random point on the first tick it may, at an eighth of the
    // distance, so 1600 gives 200.
    if (!p->controller && matchstate.setPieceMode == 1) {
        matchstate.setPieceCommand = 8;
        plan_randomgoalpoint(p, &offset);
        bact_kickto(&p->action, &offset, 0, nullptr, offset.dist >> 3, -1, 0, 1, 1, 0, 0);
        return true;
    }
    if (p->controller && matchstate.setPieceMode == 1)
        setp_humancontrol(p);
    else
        setp_updateaim(p);
    // A human who lets the deadline pass gets the same kind of random kick as the computer,
    // whatever he had aimed at.
    if (deadlinepassed(p, restartpoints.goalKickDeadline)) {
        plan_randomgoalpoint(p, &offset);
        bact_kickto(&p->action, &offset, 0, nullptr, offset.dist >> 3, -1, 0, 1, 1, 0, 2);
        return true;
    }
    return matchstate.setPieceAimWord == 0;
}

}  // namespace

void pst_goalkicktaker(PlayerRecord* player)
{
    PlayerRecord* p = player;
    int32_t phase = matchstate.phase;
    // Ends the sequence in phases other than open play and the goal kick, and during a
    // substitution.
    if ((phase != PHASE_OPENPLAY && phase != PHASE_GOALKICK) || (matchstate.flags & MSF_SUBSTITUTING)) {
        abortsetpiece(p);
        return;
    }
    TeamRecord* t = team_recordof(p);
    if (humanteam(t))
        pst_setrestartflag(1);
    switch (p->stateWord1) {
    case 0:
        matchstate.restartFlags[sizeof matchstate.restartFlags - 1] = 0;
        matchstate.restartStyle = 0;
        p->flags |= PLF_TEAMWIDE;
        nextstep(p);
        return;
    case 1:
        if (p->stateTicks < 60)
            return;
        matchstate.flags |= MSF_SKIPWAITALLOWED;
        msv_AEV_restartline(p);
        team_clearactions(t);
        match_skipdeadball(1);
        nextstep(p);
        return;
    case 2:
        if (p->stateTicks < 60)
            return;
        givecontroller(p, false);
        ball_setowner(p, 0);
        ball_place(&matchball.restartSpot, 0, 0);
        matchstate.cameraTarget = pos(p);
        p->steer.runSpeed = 5 << 15;
        standpoint(p);
        evt_fire(EVT_CAMERATOTAKER);
        nextstep(p);
        return;
    case 3:
        p->steer.runSpeed = 5 << 15;
        // Waits until the taker is within 16 of his stand, asking for the move facing again on the
        // ticks he is still under way.
        if (p->steer.targetDist > 16) {
            p->steer.options |= LOCO_FACEMOVE;
            return;
        }
        p->flags &= ~PLF_STATE10;
        loco_facepoint(&p->steer, &pitchgeom.centreSpot);
        nextstep(p);
        return;
    case 4:
        p->flags &= ~PLF_TEAMWIDE;
        loco_facepoint(&p->steer, &pitchgeom.centreSpot);
        nextstep(p);
        return;
    case 5:
        // The aim opens only after the turn towards the centre spot is finished and the dead ball
        // is over. Until then the step repeats.
        if (!loco_turned(&p->steer))
            return;
        matchstate.flags &= ~MSF_SKIPWAITALLOWED;
        match_cancelskip(3);
        if (matchstate.flags & MSF_DEADBALL)
            return;
        setp_start(p, matchball.restartSpot.z >= 1 ? 512 : 0, 1);
        openaim(&restartpoints.goalKickDeadline, 20);
        setpieceaim.direction = matchball.position.z >= 0 ? 404 : -116;
        nextstep(p);
        return;
    default: {
        if (!goalkick(p))
            return;
        PlayerRecord* owner = matchball.owner ? matchball.owner : p;
        msv_AEV_notetouch(owner, 13);
        setp_reset();
        evt_fire(EVT_RESTARTTAKEN);
        plan_switchtonearest(owner);
        enter(owner, STATE_KICK);
        // If another player owned the ball, he goes on to the kick and the taker is released, as
        // after a corner or free kick.
        if (owner != p)
            pst_reset(p);
        return;
    }
    }
}

// Penalties and shoot-out kicks.

namespace {

// Before this step the dead ball may still be skipped. pst_restartapproach also sends a taker back
// to it to line up and aim afresh.
constexpr uint32_t PENALTY_AIMSTEP = 7;

// The spot moved `back` towards halfway and `across` in x.
PitchPoint fromspot(int32_t back, int32_t across)
{
    PitchPoint at = matchball.restartSpot;
    // Towards halfway from either end: a spot at z 1500 moved back 800 gives 700, and one at -1500
    // gives -700.
    at.z += at.z > 0 ? -back : back;
    at.x += across;
    return at;
}

int32_t startdistance(int style)
{
    int32_t d = penaltystyles[style & 3].startDistance;
    // A zero in the table stands for a distance measured from sequence 1 over its full length.
    if (d == 0)
        seq_measure(1, 0, SEQ_END, 0, 0, &d, nullptr);
    return d;
}

void choosestyle()
{
    uint32_t styleDraw = draw();
    int32_t style = (int32_t)(styleDraw & 3);
    // Steps on from the drawn style to the next one whose motion is available. When none is, four
    // steps round the table end at the drawn style again.
    for (int i = 0; i < 4 && !seq_isavailable(penaltystyles[style].sequence); i++)
        style = (style + 1) & 3;
    matchstate.restartStyle = style;
}

void penaltycontroller(PlayerRecord* p)
{
    // The fouled player's controller is considered only for a penalty within the match. In a
    // shoot-out and in training the rotation decides.
    bool foul = p->state == PST_PENALTY && !training() && matchstate.restartPhase == PHASE_PENALTY;
    givecontroller(p, foul);
}

void penaltykick(PlayerRecord* p)
{
    PointDelta offset{};
    int32_t strength = 0, height = 0;
    // A human's own command chooses the placement, while the computer uses 7. The strength and
    // height come back through the pointers and give the aim point its height.
    kick_padaimed(p, &offset, &strength, &height, p->controller ? matchstate.setPieceCommand : 7, FX_ONE);
    matchclock.restartBusyUntil = matchclock.totalTicks + 90;
    PitchPoint aim = matchball.position;
    aim.x += offset.dx;
    aim.z += offset.dz;
    aim.y = height;
    matchstate.takerInFocus = p;
    bact_kickto(&p->action, &offset, 1, &aim, strength, height, 0, 3, 2, 0, 3);
    enter(p, STATE_KICK);
}

// One step; true to run the next one in the same tick.
bool penaltystep(PlayerRecord* p)
{
    SteeringBlock& s = p->steer;
    int style = matchstate.restartStyle & 3;
    switch (p->stateWord1) {
    case 0:
        choosestyle();
        matchstate.restartStep = 0;
        matchstate.setPieceAimWord = 0;
        nextstep(p);
        return true;
    case 1: {
        bool shootout = matchstate.restartPhase == PHASE_SHOOTOUT;
        if (shootout && p->stateTicks < 60)
            return false;
        ball_setowner(p, 0);
        matchstate.cameraTarget = pos(p);
        p->flags |= PLF_TEAMWIDE;
        if (shootout) {
            // In a shoot-out the taker is set down 800 back from the spot and walks up to his
            // start from there.
            PitchPoint wait = fromspot(800, 0);
            loco_setpos(&s, &wait);
        }
        PitchPoint start = fromspot(startdistance(style), 0);
        plan_steerto(p, &start);
        bact_init(&p->action, p);
        msv_AEV_notetouch7(p);
        nextstep(p);
        return false;
    }
    case 2:
        matchstate.cameraTarget = pos(p);
        evt_fire(EVT_CAMERATOTAKER);
        nextstep(p);
        return false;
    case 3:
        if (s.targetDist > 8)
            return false;
        matchstate.restartStep = 1;
        p->flags &= ~PLF_STATE10;
        face(p, s.ballAngle);
        nextstep(p);
        return true;
    case 4:
        if (!loco_turned(&s))
            return false;
        pst_playscript(p, s.facing, &scriptpenalty[style], 3);
        nextstep(p);
        return false;
    case 5: {
        // Style 0 does not wait for its script. The others wait until the final entry has started
        // or the script has stopped running.
        if (style != 0 && (p->scriptPosition & (SCRIPT_RUNNING | SCRIPT_FINALSTARTED)) == SCRIPT_RUNNING)
            return false;
        int32_t d = penaltystyles[style].finalDistance;
        uint32_t sideDraw = draw();
        // The last approach is as long as the style says and half as far to a random side, so a
        // distance of 64 goes with 32 across.
        PitchPoint runup = fromspot(d, sign(d / 2, sideDraw & 1));
        p->flags &= ~PLF_STATE10;
        face(p, fx_atan2(matchball.position.x - runup.x, matchball.position.z - runup.z));
        plan_steerto(p, &runup);
        evt_fire(EVT_TAKERREADY);
        nextstep(p);
        return true;
    }
    case 6:
        s.runSpeed = 5 << 14;
        if (s.targetDist > 24)
            return false;
        p->flags &= ~PLF_TEAMWIDE;
        matchstate.flags &= ~MSF_SKIPWAITALLOWED;
        // A pending skip request is cancelled and the step tried again next tick, so the skip is
        // settled before the aim can open.
        if (matchstate.flags & MSF_SKIPWAITREQUEST) {
            match_cancelskip(2);
            return false;
        }
        if ((matchstate.flags & MSF_DEADBALL) || p->stateTicks < 120)
            return false;
        // The deadline starts here, ahead of the aim, so time spent waiting for the goalkeeper in
        // the next step counts against the human's 20 seconds.
        restartpoints.penaltyDeadline = aimseconds() + 20;
        nextstep(p);
        return true;
    case 7: {
        PlayerRecord* keeper = team_goalkeeper(team_recordof(p)->opponent);
        // Holds the aim back while the goalkeeper is still flagged. A team without a goalkeeper
        // does not block the kick.
        if (keeper && (keeper->flags & PLF_TEAMWIDE))
            return false;
        // Keeps the aim shut until the taker is within 8 of his mark, which also covers a taker
        // sent back here by pst_restartapproach.
        if (s.targetDist > 8) {
            matchstate.setPieceAimWord = 0;
            return false;
        }
        matchstate.setPieceAimWord = 1;
        matchstate.setPieceCommand = 0;
        nextstep(p);
        return true;
    }
    case 8:
        p->flags |= PLF_STATE10;
        if (humanteam(team_recordof(p))) {
            penaltycontroller(p);
            match_cancelskip(3);
            // At the deadline the kick is released with command 1, which penaltykick then passes
            // on as the human's choice.
            if (matchstate.setPieceAimWord && deadlinepassed(p, restartpoints.penaltyDeadline)) {
                matchstate.setPieceAimWord = 0;
                matchstate.setPieceCommand = 1;
            }
        }
        // A taker without a controller shoots after 180 ticks, which also covers a human team that
        // has no controller to give him.
        if (!p->controller && p->stateTicks >= 180)
            matchstate.setPieceAimWord = 0;
        if (matchstate.setPieceAimWord)
            return false;
        nextstep(p);
        return true;
    default:
        penaltykick(p);
        return false;
    }
}

void penaltytaker(PlayerRecord* p)
{
    if (restartlost(p)) {
        pst_reset(p);
        return;
    }
    if (p->stateWord1 == 0)
        matchstate.flags |= MSF_SKIPWAITALLOWED;
    if (p->stateWord1 < PENALTY_AIMSTEP)
        match_skipdeadball(2);
    // Runs on through steps that finish at once. The state test stops it as soon as a step has
    // moved the player to another state.
    while (penaltystep(p) && (p->state == PST_PENALTY || p->state == PST_SHOOTOUTKICK)) {
    }
}

}  // namespace

void pst_penaltytaker(PlayerRecord* player) { penaltytaker(player); }
void pst_shootouttaker(PlayerRecord* player) { penaltytaker(player); }

void pst_restartapproach(PlayerRecord* player)
{
    int32_t d = penaltystyles[matchstate.restartStyle & 3].finalDistance;
    // The side follows where the taker stands now instead of a new draw: x above 0 gives a mark at
    // negative x from the spot.
    PitchPoint at = fromspot(d, sign(d / 2, player->steer.x > 0));
    plan_steerto(player, &at);
    player->flags &= ~PLF_STATE10;
    tostep(player, PENALTY_AIMSTEP);
}

// The substituted player walks off (390) or is changed where he stands (391).

namespace {

// Both forms follow a chain of events, each step going on once its event no longer polls as
// active. The walking form takes the record to the end point, makes the change there and sends the
// same record back to the stored exit.
void substitution(PlayerRecord* p, bool walk)
{
    TeamRecord* t = team_recordof(p);
    const PitchPoint* base = &pitchgeom.endPoint[t->end & 1];
    for (;;) {
        switch (p->stateWord1) {
        case 0:
            evt_fire(EVT_SUBSTART);
            nextstep(p);
            return;
        case 1:
            if (evt_poll(EVT_SUBSTART))
                return;
            p->flags |= PLF_STATE100;
            if (walk) {
                restartpoints.exit = *pos(p);
                // A locked player cannot be sent back to where he stood, so the way back ends 160
                // inside the touchline on the negative x side, level with him.
                if (p->flags & PLF_LOCKED)
                    restartpoints.exit = point(160 - pitchgeom.halfWidth, 0, p->steer.z);
                p->flags &= ~PLF_STATE10;
                loco_facepoint(&p->steer, base);
                plan_steerto(p, base);
            }
            nextstep(p);
            continue;
        case 2:
            // Waits until he is within 16 of the end point or the pending event has ended,
            // whichever comes first.
            if (walk && fx_octdist(base->x - p->steer.x, base->z - p->steer.z) > 16 && evt_poll(EVT_SUBPENDING))
                return;
            if (!walk && evt_poll(EVT_SUBPENDING))
                return;
            // Puts him exactly on the end point before the change, in case the event ended while
            // he was still on his way.
            if (walk)
                loco_place(&p->steer, base, nullptr);
            squad_subone(team_sideof(p));
            evt_fire(EVT_SUBCHANGED);
            pst_resetword(p);
            if (walk)
                seq_play(&p->motion, 235, nullptr, p->steer.moveDir);
            // The record now serves the player coming on, so the marks of the one who was locked
            // or lying on the ground must not stay with it.
            p->flags &= ~(PLF_LOCKED | PLF_ONGROUND);
            if (walk) {
                loco_facepoint(&p->steer, &restartpoints.exit);
                plan_steerto(p, &restartpoints.exit);
            }
            nextstep(p);
            continue;
        case 3:
            if (evt_poll(EVT_SUBCHANGED))
                return;
            evt_fire(EVT_SUBNEXT);
            nextstep(p);
            continue;
        default:
            if (evt_poll(EVT_SUBNEXT))
                return;
            p->flags &= ~PLF_STATE100;
            matchstate.flags &= ~MSF_SUBSTITUTING;
            // The end of the substitutions is announced only when neither side has another one
            // waiting.
            if (!squads[0].pending && !squads[1].pending)
                evt_fire(EVT_SUBEND);
            if (!walk && p->ratings)
                p->ratings->onSince = matchclock.matchSeconds;
            enter(p, PST_IDLE);
            return;
        }
    }
}

}  // namespace

void pst_walkoff(PlayerRecord* player)
{
    player->steer.options |= LOCO_FACEMOVE;
    substitution(player, true);
}

void pst_subinplace(PlayerRecord* player) { substitution(player, false); }

// The wall: stands, fidgets and breaks when the kick is taken.

namespace {

void startfidget(PlayerRecord* p)
{
    uint32_t holdDraw = draw();
    // The loop runs for 45 to 172, and the shift also clears the low half it is measured with.
    p->scriptCounters = (45 + (holdDraw & 127)) << 16;
    uint32_t idxDraw = draw();
    // Gives the middle entry of one of eight triples, 1, 4 and so on up to 22, the layout
    // pst_wallfidget relies on.
    uint32_t idx = (idxDraw & 7) * 3 + 1;
    p->scriptPosition = (p->scriptPosition & ~SCRIPT_INDEXMASK) | idx | SCRIPT_RUNNING;
    seq_play(&p->motion, WallFidgets[idx - 1], pst_wallfidget, p->steer.facing);
}

void breakwall(PlayerRecord* p)
{
    p->scriptCounters = (p->scriptCounters & 0xFFFF) | 1u << 16;
    p->scriptPosition &= ~SCRIPT_RUNNING;
    bool near = p->steer.ballDist < 160;
    bool jump = false;
    if (near) {
        uint32_t jumpDraw = draw();
        // A jump needs the ball within 160, a coin flip and sequence 360 playing. Otherwise the
        // player breaks away with 359.
        jump = (jumpDraw & 4) && seq_playing(&p->motion) == 360;
    }
    seq_play(&p->motion, jump ? 234 : 359, nullptr, p->steer.facing);
    p->flags &= ~PLF_WALL;
}

}  // namespace

void pst_wallplayer(PlayerRecord* player)
{
    PlayerRecord* p = player;
    if (matchstate.flags & MSF_SUBSTITUTING) {
        pst_reset(p);
        return;
    }
    SteeringBlock& s = p->steer;
    switch (p->stateWord1) {
    case 0:
        p->flags |= PLF_TEAMWIDE;
        // The player must be within 9 of his place and out of the stop mode before he turns to the
        // ball.
        if ((s.steerFlags & STEER_STOPMODE) || s.targetDist >= 9)
            return;
        p->flags &= ~PLF_STATE10;
        loco_facepoint(&s, &matchball.restartSpot);
        nextstep(p);
        return;
    case 1: {
        if (!loco_turned(&s))
            return;
        seq_play(&p->motion, 361, nullptr, s.facing);
        uint32_t holdDraw = draw();
        // The first fidget comes after a rest of 120 to 375. Clearing the running flag is what
        // lets the next step start it.
        p->scriptCounters = (120 + (holdDraw & 255)) << 16;
        p->flags &= ~PLF_TEAMWIDE;
        p->scriptPosition &= ~SCRIPT_RUNNING;
        nextstep(p);
        return;
    }
    case 2:
        // Compares the low half with the rest in the high half, and the running flag keeps a
        // fidget under way from being started over.
        if ((p->scriptCounters & 0xFFFF) > p->scriptCounters >> 16 && !(p->scriptPosition & SCRIPT_RUNNING))
            startfidget(p);
        // The wall holds until play is open again, so the phase change from the kick is its signal
        // to break.
        if (matchstate.phase != PHASE_OPENPLAY)
            return;
        breakwall(p);
        nextstep(p);
        return;
    default:
        // Lets the breaking motion show for a few ticks, or until a run cycle has taken over,
        // before the player returns to normal play.
        if (p->stateTicks >= 4 || (p->motion.seqFlags & SEQF_RUNCYCLE))
            pst_reset(p);
        return;
    }
}
