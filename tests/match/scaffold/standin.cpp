// The scaffold's stand-in players (see standin.h).  No real module replaces
// this file: it goes when the last player-AI stand-in that calls it does.
#include "standin.h"

#include "match/bact.h"
#include "match/ball.h"
#include "match/bpath.h"
#include "match/ctl.h"
#include "match/form.h"
#include "match/kick.h"
#include "match/launch.h"
#include "match/match.h"
#include "match/mo.h"
#include "match/move.h"
#include "match/pitch.h"
#include "match/pst.h"
#include "match/ref.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/setp.h"
#include "match/squad.h"
#include "match/team.h"
#include "match/teamq.h"
#include "scaffold.h"

namespace {

constexpr int32_t REACH = 20;           // a free ball this near can be taken
constexpr int32_t TACKLE_REACH = 64;    // a carrier this near can be tackled
constexpr int32_t SETTLE = 32;          // in place within this of the spot
constexpr uint32_t SETTLE_TICKS = 300;  // or after this long
constexpr uint32_t KICK_WAIT = 20;      // ticks a taker stands at the ball

MatchState& M() { return matchstate; }
MatchBall& B() { return matchball; }

int teamindex(const PlayerRecord* p) { return team_indexof(p) & 1; }
TeamRecord* teamof(const PlayerRecord* p) { return &matchteams[teamindex(p)]; }
// +1 for a team attacking the +z goal.
int32_t attackdir(const TeamRecord* t) { return t->end == 0 ? 1 : -1; }
uint32_t onpitch(const TeamRecord* t) { return t->playerCount < TEAM_PLAYERS ? t->playerCount : TEAM_PLAYERS; }

int32_t rnd(int32_t n) { return n > 0 ? rnd_match() % n : 0; }

int32_t clampi(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

int32_t distto(const PlayerRecord* p, const PitchPoint& q)
{
    return fx_octdist(fx_wrapsub(q.x, p->steer.x), fx_wrapsub(q.z, p->steer.z));
}

void keepin(PitchPoint* p, int32_t margin)
{
    p->x = clampi(p->x, -pitchgeom.halfWidth + margin, pitchgeom.halfWidth - margin);
    p->z = clampi(p->z, -pitchgeom.halfLength + margin, pitchgeom.halfLength - margin);
}

void goto_(PlayerRecord* p, const PitchPoint& to)
{
    PitchPoint t{to.x, 0, to.z};
    loco_headto(&p->steer, &t);
}

// In place once near the spot, or after waiting long enough.
void settle(PlayerRecord* p, const PitchPoint& spot)
{
    if ((p->flags & PLF_TEAMWIDE) && (distto(p, spot) < SETTLE || p->stateTicks > SETTLE_TICKS))
        p->flags &= ~PLF_TEAMWIDE;
}

// The team-mate nearest to a point, other than the player itself and the
// goalkeeper; null for none.
PlayerRecord* mateat(PlayerRecord* p, const PitchPoint& at)
{
    TeamRecord* t = teamof(p);
    PlayerRecord* best = nullptr;
    int32_t bestDist = 0x7FFFFFFF;
    for (uint32_t i = 0; i < onpitch(t); i++) {
        PlayerRecord* q = t->players[i];
        if (q == p || q->slot == 0)
            continue;
        int32_t d = distto(q, at);
        if (d < bestDist) {
            bestDist = d;
            best = q;
        }
    }
    return best;
}

// The last shot: who took it and when.
struct Shot {
    const PlayerRecord* by;
    int64_t tick;
};
Shot lastshot{nullptr, 0};

// The shot is still on its way: nobody has touched it since.  A human's
// shot is not the stand-ins' own: the ball's path into the goal tells it.
bool shotlive()
{
    const MatchBall& b = B();
    if (!b.owner && (b.flags & BALL_SHOTONGOAL))
        return true;
    int64_t since = (int64_t)matchclock.totalTicks - lastshot.tick;
    return lastshot.by && b.lastKicker == lastshot.by && !b.owner && since >= 0 && since < 60;
}

// Kicks go through the ball action: the kick is prepared and its motion
// started; the stand-in motion holds the kicker and keeps an owned ball at
// the foot until its contact tick, when the action meets the ball.
ScaffoldKickLog kicklog;
// What a kicker does once its kick has left: 1 a restart taker hands play
// back, 2 a goalkeeper does, 0 nothing.
int resumeafter[MATCH_PLAYERS];
int kickticks[MATCH_PLAYERS];
// The state a started kick was started in (0: none outstanding) and the gap
// between the ball and the contact point the motion's contact will find.
uint32_t kickerstate[MATCH_PLAYERS];
// The motion binding a kick was started under: a kick of an earlier match
// (the motions are bound afresh at every match set-up) is forgotten.
uint32_t kickbinding[MATCH_PLAYERS];
int32_t kickgap[MATCH_PLAYERS];

int number(const PlayerRecord* p)
{
    int n = team_playernumber(p);
    return n < 0 ? 0 : n;
}

void face(PlayerRecord* p, const PitchPoint& at)
{
    PointDelta d{};
    Angle a = fx_diffangle(loco_pos(&p->steer), &at, &d);
    if (d.dx || d.dz)
        p->steer.facing = p->steer.wantFacing = a;
}

bool started(PlayerRecord* p)
{
    if (!(p->action.flags & BACT_PREPARED))
        return false;
    bact_start(&p->action);
    kickticks[number(p)] = 0;
    kickerstate[number(p)] = p->state;
    kickbinding[number(p)] = molib.generation;
    return true;
}

// Kick kind `kind` along the facing; false when it found no target.
bool perform(PlayerRecord* p, int kind)
{
    if (p->action.flags & BACT_PENDING)
        return true;
    p->action.flags &= ~BACT_PREPARED;
    kick_perform(p, kind, 0);
    return started(p);
}

// A kick at a point with the given launch (the restart shots).
bool kickat(PlayerRecord* p, const PitchPoint& to, int launchKind, int32_t power, int kickClass)
{
    if (p->action.flags & BACT_PENDING)
        return true;
    const PitchPoint& b = matchball.position;
    PointDelta rec{0, to.x - b.x, to.z - b.z, 0};
    bact_preparekick(p, &rec, launchKind, 1, &to, power, 0, 0, kickClass, 1, 0, 0);
    return started(p);
}

void handback(PlayerRecord* p, int how);

// The action launched the ball from the foot and left the kicker its owner
// (the motion's contact mark performs it while he still carries the ball):
// he lets it go, as the kicking state does after its kick.
void letgo(PlayerRecord* p)
{
    if (matchball.owner == p)
        ball_clearowner(p);
}

// The contact is over: logged, and the kicker handed back when it hit.
void kickdone(PlayerRecord* p, bool hit, int32_t gap)
{
    int n = number(p);
    kickerstate[n] = 0;
    if (hit) {
        letgo(p);
        kicklog.contacts++;
        kicklog.worst = gap > kicklog.worst ? gap : kicklog.worst;
        if (p->action.kickClass == 3)
            lastshot = {p, (int64_t)matchclock.totalTicks};
        handback(p, resumeafter[n]);
    } else if (resumeafter[n] && !matchball.owner) {
        // A restart kick that missed the ball still let it go: the taker
        // hands play back rather than take the restart again and again.
        kicklog.cancelled++;
        handback(p, resumeafter[n]);
    } else {
        // A ball another player has taken or played off the kicker's foot
        // is a challenge won, not a kick that missed.
        bool taken = (matchball.owner && matchball.owner != p) || (matchball.lastKicker && matchball.lastKicker != p);
        (taken ? kicklog.taken : kicklog.cancelled)++;
        p->stateWord1 = 0;
    }
    resumeafter[n] = 0;
}

// The kicker's tick while its action waits for the contact: true while the
// kick holds it.  The kick's motion makes the contact at its contact mark
// (the motion callback, during the movement step); the kicker only keeps
// the ball at his foot until then, and takes the contact himself for a
// motion that has no mark.
bool kicking(PlayerRecord* p)
{
    int n = number(p);
    if (kickerstate[n] && kickbinding[n] != molib.generation)
        kickerstate[n] = 0, resumeafter[n] = 0;
    if (!(p->action.flags & BACT_PENDING)) {
        if (!kickerstate[n])
            return false;
        // A kick started in another state is no longer this state's.
        if (kickerstate[n] != p->state) {
            kickerstate[n] = 0;
            resumeafter[n] = 0;
            if (p->action.flags & BACT_PERFORMED)
                letgo(p);
            return false;
        }
        kickdone(p, (p->action.flags & BACT_PERFORMED) != 0, kickgap[n]);
        return true;
    }
    PitchPoint foot;
    seq_contactpoint(&p->motion, &foot);
    const PitchPoint& b = matchball.position;
    int32_t off = fx_octdist(b.x - foot.x, b.z - foot.z);
    int32_t dy = fx_abs(b.y - foot.y);
    kickgap[n] = off > dy ? off : dy;
    if (matchball.owner == p) {
        // On the field: a throw is taken from just outside the line.  Its
        // spot may lie beyond the goal line near a corner: only x is kept
        // in then, or the ball would leave the thrower's hands.
        PitchPoint at = foot;
        if (M().phase == PHASE_THROWIN)
            at.x = clampi(at.x, -pitchgeom.halfWidth + 12, pitchgeom.halfWidth - 12);
        else
            keepin(&at, 12);
        matchball.dribbler = p;
        ball_carryto(&at);
    }
    // A motion without a contact mark: the contact the measured number of
    // ticks after its start, well after the mark would have come.
    if (++kickticks[n] < 2 * p->action.contactFrame + 8)
        return true;
    // The foot takes the ball off the kicker; the action makes him its
    // last owner.
    if (matchball.owner == p) {
        ball_clearowner(p);
        matchball.dribbler = nullptr;
    }
    kickdone(p, bact_contact(&p->action) != 0, kickgap[n]);
    return true;
}

// A pass along the ground to the team-mate nearest to `length` units
// upfield (negative: back); false when there is nobody to pass to.
bool pass(PlayerRecord* p, int32_t length)
{
    const TeamRecord* t = teamof(p);
    PitchPoint at = B().position;
    at.z += attackdir(t) * length;
    at.x += rnd(1600) - 800;
    keepin(&at, 64);
    PlayerRecord* mate = mateat(p, at);
    if (!mate)
        return false;
    // Turned to the team-mate; the pass finds him, or runs on along the line.
    face(p, *loco_pos(&mate->steer));
    return perform(p, 5);
}

// At the goal on the +z side for goalSign 1, else the -z one: open play
// through the shot kick, a penalty at a point of the goal.
void shoot(PlayerRecord* p, int32_t goalSign, bool penalty)
{
    PitchPoint goal{0, 0, goalSign * pitchgeom.halfLength};
    face(p, goal);
    if (!penalty && perform(p, 6))
        return;
    // Some shots go wide.
    int32_t half = pitchgeom.goalHalfWidth + 160;
    // Aimed beyond the line, so the ball crosses it.
    PitchPoint to{rnd(2 * half + 1) - half, 0, goalSign * (pitchgeom.halfLength + 200)};
    // A low drive in the air: along the ground it would die before the line.
    kickat(p, to, LAUNCH_LOB, 20 + rnd(50), 3);
}

// A long kick upfield in the air, to a team-mate when there is one.
void clearance(PlayerRecord* p)
{
    const TeamRecord* t = teamof(p);
    PitchPoint at{rnd(1200) - 600, 0, B().position.z + attackdir(t) * (1400 + rnd(800))};
    keepin(&at, 96);
    PlayerRecord* mate = mateat(p, at);
    PitchPoint to = mate ? *loco_pos(&mate->steer) : at;
    keepin(&to, 64);
    face(p, to);
    // A human's pad would aim the kick, and at a goal kick it reads
    // mirrored: the stand-in clears upfield for him.
    if (p->controller || !perform(p, 4))
        kickat(p, to, LAUNCH_LOB, 220, 1);
}

// The phase each restart state is taken in.
int32_t restartphase(uint32_t state)
{
    switch (state) {
    case PST_KICKOFF:
        return PHASE_KICKOFF;
    case PST_THROWIN:
        return PHASE_THROWIN;
    case PST_CORNER:
        return PHASE_CORNER;
    case PST_FREEKICK:
        return PHASE_FREEKICK;
    case PST_PENALTY:
        return PHASE_PENALTY;
    case PST_GOALKICK:
        return PHASE_GOALKICK;
    case PST_SHOOTOUTKICK:
        return PHASE_SHOOTOUT;
    default:
        return -1;
    }
}

// A taker walks to the spot and, once the referee has handed the restart
// over, kicks and reports the ball in play.
void taker(PlayerRecord* p)
{
    const TeamRecord* t = teamof(p);
    int32_t phase = restartphase(p->state);
    const PitchPoint spot = B().restartSpot;
    // Both sides kick at one goal in a shoot-out.
    int32_t goalSign = phase == PHASE_SHOOTOUT ? (spot.z < 0 ? -1 : 1) : attackdir(t);
    // Beside the ball: a thrower stands on the line, not where it rolled to.
    PitchPoint at{clampi(spot.x, -pitchgeom.halfWidth - 8, pitchgeom.halfWidth + 8), 0, spot.z - goalSign * 20};
    goto_(p, at);
    settle(p, at);
    // Still far from the ball when his time is up: he is put beside it,
    // as the set-piece takers are, rather than kick it from afar.
    if (p->stateTicks > SETTLE_TICKS && distto(p, at) >= 24)
        loco_setpos(&p->steer, &at);
    bool ready = distto(p, at) < 24;
    if (!ready || situationstate.situation != 0 || M().phase != phase) {
        p->stateWord1 = 0;
        return;
    }
    if (++p->stateWord1 < KICK_WAIT)
        return;
    if (phase != PHASE_KICKOFF && phase != PHASE_PENALTY && phase != PHASE_SHOOTOUT) {
        // The ball is thrown in from the line itself.
        PitchPoint from = spot;
        from.x = clampi(from.x, -pitchgeom.halfWidth + 12, pitchgeom.halfWidth - 12);
        ball_place(&from, 0, 0);
        // Aimed at the goal attacked; the set piece hands over the ball and
        // names the second taker.
        PitchPoint goal{0, 0, goalSign * pitchgeom.halfLength};
        face(p, goal);
        // A human side's set piece announces its modes.
        setp_start(p, p->steer.facing, teamof(p)->humanCount ? 1 : 0);
    }
    M().takerInFocus = M().restartKicker = p;
    // The taker has the ball at his foot for the kick.
    if (B().owner != p)
        ball_setowner(p, 0);
    if (phase == PHASE_THROWIN)
        M().throwInTaker = p;
    resumeafter[number(p)] = 1;
    bool ok;
    if (phase == PHASE_PENALTY || phase == PHASE_SHOOTOUT) {
        shoot(p, goalSign, true);
        ok = true;
    } else if (phase == PHASE_GOALKICK) {
        clearance(p);
        ok = true;
    } else if (phase == PHASE_THROWIN) {
        PlayerRecord* second = M().setPieceTakerB ? M().setPieceTakerB : mateat(p, spot);
        if (second)
            face(p, *loco_pos(&second->steer));
        ok = perform(p, 25);
    } else if (phase == PHASE_CORNER) {
        face(p, pitchgeom.penaltySpot[teamof(p)->end ^ 1]);
        ok = perform(p, 8);
    } else if (phase == PHASE_FREEKICK) {
        ok = perform(p, 4);
    } else {
        ok = pass(p, -400);
    }
    if (!ok)
        shoot(p, goalSign, true);
}

void handback(PlayerRecord* p, int how)
{
    if (!how)
        return;
    setp_reset();
    // A keeper goes back to his own idle state.
    if (how == 2 || p->slot == 0)
        pst_set(p, PST_KEEPERIDLE, 0, 0, 0, 0);
    else
        pst_set(p, PST_IDLE, 0, 0, 0, 0);
    refentry(REF_RESUME, teamindex(p));
}

// The substitute's walk: off over the near touch line, then the squad
// brings the new player on in the same record.
void walkoff(PlayerRecord* p)
{
    int32_t side = p->steer.x < 0 ? -1 : 1;
    PitchPoint out{side * (pitchgeom.halfWidth + 60), 0, p->steer.z};
    goto_(p, out);
    if (distto(p, out) > 24 && p->stateTicks < SETTLE_TICKS)
        return;
    p->flags &= ~PLF_LOCKED;
    squad_subone(teamindex(p));
    M().flags &= ~MSF_SUBSTITUTING;
    pst_set(p, PST_IDLE, 0, 0, 0, 0);
}

// The owner runs at goal with the ball.
void dribble(PlayerRecord* p)
{
    resumeafter[number(p)] = 0;
    const TeamRecord* t = teamof(p);
    int32_t dir = attackdir(t);
    // The shooting zone lies at both ends: only the one attacked counts.
    bool attackingHalf = dir > 0 ? p->steer.z > 0 : p->steer.z < 0;
    bool inrange = attackingHalf && fx_abs(p->steer.z) > pitchgeom.halfLength - 1100;
    if ((attackingHalf && pitch_inshotzone(p) && rnd(30) == 0) || (inrange && rnd(60) == 0)) {
        shoot(p, dir, false);
        return;
    }
    if (rnd(90) == 0 && pass(p, 500 + rnd(900)))
        return;
    if (rnd(120) == 0) {
        // A long ball out to a wing, sometimes over the touch line.
        int32_t side = p->steer.x < 0 ? 1 : -1;
        PitchPoint to{side * (pitchgeom.halfWidth - 60 + rnd(160)), 0, p->steer.z + dir * (300 + rnd(600))};
        keepin(&to, -200);
        face(p, to);
        kickat(p, to, LAUNCH_LOB, 160 + rnd(120), 1);
        return;
    }
    PitchPoint goal{p->steer.x - p->steer.x / 4, 0, dir * pitchgeom.halfLength};
    keepin(&goal, 96);
    goto_(p, goal);
    B().dribbler = p;
    PolarVector ahead;
    fx_polar(16 << 16, p->steer.facing, &ahead);
    PitchPoint at{p->steer.x + (ahead.x >> 16), 0, p->steer.z + (ahead.z >> 16)};
    ball_carryto(&at);
}

// Where a free ball will be a few ticks from now.
PitchPoint ballahead(int n)
{
    PitchPoint at = B().position;
    PitchPoint later;
    if (bpath_posat(n, 0, &later) == 2)
        at = later;
    return at;
}

bool takeable(const PlayerRecord* p, int32_t reach, int32_t height = 60)
{
    const MatchBall& b = B();
    if (b.position.y > height || distto(p, b.position) > reach)
        return false;
    // A shot (aimed beyond the goal line) beats the outfield players: only
    // the keeper stops it.
    if (p->slot != 0 && shotlive())
        return false;
    // A kicker does not meet his own kick at once.
    return !(p == b.lastKicker && b.ticksSinceLaunch < 20);
}

void openplay(PlayerRecord* p)
{
    MatchBall& b = B();
    TeamRecord* t = teamof(p);
    if (b.owner == p) {
        dribble(p);
        return;
    }
    PitchPoint home;
    standin_homespot(p, &home);
    // The think step sends one player to close the carrier down (640); he
    // need not be the team's chaser.
    bool chases = t->chaser == p || p->state == 640;
    if (chases && (!b.owner || teamof(b.owner) != t)) {
        if (!b.owner) {
            goto_(p, ballahead(6));
            if (takeable(p, REACH)) {
                ball_setowner(p, 1);
                b.dribbler = p;
            }
            return;
        }
        // Close the owner down and tackle him once near enough: the
        // contact move decides what comes of it.
        goto_(p, b.position);
        if (distto(p, b.position) < TACKLE_REACH && b.owner->slot != 0)
            move_try(p, 3);
        return;
    }
    goto_(p, home);
}

// A human's player: the commands prepare his kicks, which start here as a
// stand-in's do; in open play he runs where the pad points, keeps a ball
// he owns at his foot and takes a loose ball he reaches.  False leaves the
// player to the stand-in.
bool human(PlayerRecord* p)
{
    const ControllerRecord* c = p->controller;
    if (!c)
        return false;
    if (started(p))
        return true;
    if (restartphase(p->state) >= 0 || p->state == PST_WALKOFF || p->state == PST_KICKOFFSECOND ||
        M().phase != PHASE_OPENPLAY)
        return false;
    MatchBall& b = B();
    PitchPoint to = *loco_pos(&p->steer);
    to.x += c->dirX * 64;
    to.z += c->dirZ * 64;
    goto_(p, to);
    if (!b.owner && takeable(p, REACH)) {
        ball_setowner(p, 1);
        b.dribbler = p;
    }
    if (b.owner == p) {
        b.dribbler = p;
        PolarVector ahead;
        fx_polar(16 << 16, p->steer.facing, &ahead);
        PitchPoint at{p->steer.x + (ahead.x >> 16), 0, p->steer.z + (ahead.z >> 16)};
        ball_carryto(&at);
    }
    return true;
}

}  // namespace

const ScaffoldKickLog& scaffold_kicklog() { return kicklog; }

void scaffold_resetkicklog()
{
    kicklog = ScaffoldKickLog{};
    for (int i = 0; i < MATCH_PLAYERS; i++) {
        resumeafter[i] = kickticks[i] = 0;
        kickerstate[i] = 0;
        kickgap[i] = 0;
    }
}

void standin_gridspot(const PlayerRecord* player, PitchPoint* out)
{
    uint32_t slot = player->roleSlot <= 16 ? player->roleSlot : player->index;
    static const int32_t depthPercent[5] = {95, 75, 60, 35, 10};
    static const uint32_t firstSlot[5] = {0, 1, 2, 7, 12};
    uint32_t line = team_slotline(slot);
    if (line > 4)
        line = 3;
    int32_t place = (int32_t)(slot - firstSlot[line]);
    int32_t z = pitchgeom.halfLength * depthPercent[line] / 100;
    const TeamRecord* team = player->team;
    int sign = team && team->end == 1 ? 1 : -1;
    out->x = line <= 1 ? 0 : (place - 2) * (pitchgeom.width / 6);
    out->y = 0;
    out->z = sign * z;
}

void standin_homespot(PlayerRecord* player, PitchPoint* out)
{
    if (player->roleFunc && formtables.PL) {
        *out = *loco_pos(&player->steer);
        form_getrolepos(player->roleFunc, player, out, -1, 0);
        return;
    }
    standin_gridspot(player, out);
    int32_t phase = M().phase;
    if (phase == PHASE_KICKOFF || phase == PHASE_OPENING)
        return;
    const PitchPoint& b = phase == PHASE_OPENPLAY ? B().position : B().restartSpot;
    out->x += b.x / 4;
    out->z += b.z * 3 / 5;
    keepin(out, 48);
}

void standin_state(PlayerRecord* p)
{
    if (kicking(p)) {
        loco_stopat(&p->steer, loco_pos(&p->steer));
        return;
    }
    uint32_t state = p->state;
    // A human's own commands take the kicks.
    if (human(p))
        return;
    if (restartphase(state) >= 0) {
        taker(p);
    } else if (state == PST_WALKOFF) {
        walkoff(p);
    } else if (state == PST_KICKOFFSECOND) {
        // Once the kick-off is taken a human partner chases the ball and a
        // computer one goes back to the team's play; the partner is often
        // his team's chaser, and while he stands here nobody chases.
        if (M().phase != PHASE_KICKOFF) {
            if (M().phase == PHASE_OPENPLAY && p->controller)
                pst_set(p, 777, 0, 0, 0, 0);
            else
                pst_reset(p);
            return;
        }
        const TeamRecord* t = teamof(p);
        PitchPoint at{48, 0, -attackdir(t) * 24};
        goto_(p, at);
        settle(p, at);
    } else if (M().phase == PHASE_OPENPLAY && matchclock.periodKind != PERIOD_SHOOTOUT) {
        openplay(p);
    } else {
        PitchPoint home;
        standin_homespot(p, &home);
        goto_(p, home);
        settle(p, home);
    }
}
void scaffold_reset() { scaffold_resetkicklog(); }
