// The think and control states of an outfield player (idle, pause, zone
// defence and attack, think, wait) and the contact and fall states (fall,
// reaction, tackled, get up, injury), with the human player's target and
// the blocking point between a ball carrier and the defender's goal.
#include <initializer_list>

#include "cmn/fixmath.h"
#include "database/matchside.h"
#include "match/ball.h"
#include "match/bact.h"
#include "match/bpath.h"
#include "match/ctl.h"
#include "match/evt.h"
#include "match/form.h"
#include "match/kick.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/plan.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/pstclose.h"
#include "match/ref.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/squad.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamof.h"
#include "match/teamq.h"
#include "system/matchset.h"

namespace {

// The rating that sets how long a player pauses after closing down.
constexpr int REACTION_SKILL = 4;
constexpr uint32_t OPT_VARIEDFALLS = 0x4000;
constexpr int32_t PAD_OFFSET = 192;
// Taken off the stored offset each call once a digital pad is released: 192 runs down to 0 in six
// calls.
constexpr int32_t PAD_DECAY = 32;

constexpr int SEQ_FALL = 10;
constexpr int SEQ_LYING = 37;
constexpr int SEQ_LYINGHURT = 451;
constexpr int SEQ_DOWN = 38;
constexpr int SEQ_GETUP = 39;
constexpr int SEQ_GESTUREA = 62;
// This is a value of motion.style, not a sequence id like the constants above.
constexpr int SEQ_STYLEFIXED = 11;

// +1 for a team attacking the +z goal.

bool inphase(std::initializer_list<int32_t> phases)
{
    for (int32_t p : phases)
        if (matchstate.phase == p)
            return true;
    return false;
}

void goto_(PlayerRecord* p, PitchPoint to)
{
    // Clamped before planning, so no caller of this helper can send a player to a point outside
    // the clamp's limits.
    pitch_clamp(&to);
    plan_steerto(p, &to);
}

void rolepos(PlayerRecord* p, PitchPoint* out)
{
    *out = *loco_pos(&p->steer);
    // A player without a role function keeps its present position as the target, and so stays
    // where it is.
    if (p->roleFunc)
        form_getrolepos(p->roleFunc, p, out, -1, 1);
}

// A human player is steered by the pad outside phases 4, 6 and 10.
bool padsteers(const PlayerRecord* p)
{
    return p->controller && !inphase({PHASE_PENALTY, PHASE_SHOOTOUT, PHASE_FOUL});
}

void padsteer(PlayerRecord* p)
{
    PitchPoint t;
    pst_humantarget(p, &t);
    goto_(p, t);
    // The same bit as PSTF_PADSPEED: with an analogue pad, pst_humanspeed takes the speed from the
    // stick and clears the bit again, so it is set on each steered tick.
    p->flags |= 0x100000u;
}

int32_t distto(const PlayerRecord* p, const PitchPoint& q) { return fx_octdist(q.x - p->steer.x, q.z - p->steer.z); }

// Multiplying by the attack direction makes the own half negative for both teams; the halfway line
// itself counts as the own half.
bool inownhalf(const PlayerRecord* p) { return p->steer.z * team_attackdir(team_recordof(p)) <= 0; }

int playingid(const PlayerRecord* p) { return p->motion.seq ? p->motion.seq->id : -1; }

bool fixedplaying(const PlayerRecord* p) { return p->motion.style == SEQ_STYLEFIXED; }

bool runcycle(const PlayerRecord* p) { return (p->motion.seqFlags & SEQF_RUNCYCLE) != 0; }

void fallsound(PlayerRecord* p) { msv_AEV_fallsfx(loco_pos(&p->steer)); }

void stop(PlayerRecord* p) { loco_stopat(&p->steer, loco_pos(&p->steer)); }

// The releases every fall starts with.
void letgo(PlayerRecord* p)
{
    bact_cancel(&p->action);
    // Ownership is dropped only if it is this player's, since a rival may already have the ball by
    // the time he falls.
    if (matchball.owner == p)
        ball_clearowner(p);
    plan_forget(p);
}

// Back up: the ground flag goes and the player is idle.
void standup(PlayerRecord* p)
{
    p->flags &= ~PLF_ONGROUND;
    pst_reset(p);
}

// One of the two gestures at the referee, when the motion exists.
void gesture(PlayerRecord* p)
{
    // Drawn before the availability test, so the match's random sequence moves on by one whether
    // or not the motion exists.
    const int32_t pick = rnd_match() & 1;
    int id = SEQ_GESTUREA + pick;
    if (seq_isavailable(id))
        seq_play(&p->motion, id, nullptr, p->steer.facing);
}

// The fouled player turns to the restart point and, once turned with the
// ball away, gestures; `stateWord0` counts the steps.
bool faced(PlayerRecord* p)
{
    // Everyone but the victim counts as faced at once, so the fall states that wait on this hold
    // up only the fouled player.
    if (p != foulrecord.victim)
        return true;
    if (p->stateWord0 == 0) {
        p->flags &= ~PLF_STATE10;
        stop(p);
        loco_facepoint(&p->steer, &matchball.restartSpot);
        p->stateWord0 = 1;
    }
    // Not an else branch: a player who already faces the spot passes both steps in a single call.
    if (p->stateWord0 == 1 && loco_turned(&p->steer)) {
        if (p->steer.ballDist > 320 && matchsettings.matchtype != MATCHTYPE_TRAINING)
            gesture(p);
        p->stateWord0 = 2;
    }
    return p->stateWord0 == 2;
}

void substitute(PlayerRecord* p)
{
    int t = team_sideof(p);
    int in = squad_choosesub(t, (int)p->index, 0);
    // With nobody left to bring on, or no ratings to name the squad place, the hurt player simply
    // plays on.
    if (in == SQUAD_NONE || !p->ratings)
        return;
    squad_makechange(t, p->ratings->squadIndex, in);
    squad_applychanges(t);
}

// The steps of states 2 and 3 that state 4 runs.
void zonestep(PlayerRecord* p, bool defend)
{
    if (defend)
        pst_defendzone(p);
    else
        pst_attackzone(p);
}

}  // namespace

void pst_humantarget(PlayerRecord* player, PitchPoint* out)
{
    const ControllerRecord* c = player->controller;
    // The offset of the previous call, kept in the player's control words. It carries the target
    // on for a while after a digital pad is let go, whereas an analogue stick at rest clears it at
    // once.
    int32_t ox = (int32_t)player->ctlWordA, oz = (int32_t)player->ctlWordB;
    bool pushed = false;
    if (c && c->analogue) {
        if (c->stickLength == 0) {
            ox = oz = 0;
        } else {
            PolarVector v;
            fx_polar(PAD_OFFSET << 16, c->stickAngle, &v);
            ox = v.x >> 16;
            oz = v.z >> 16;
            pushed = true;
        }
    } else if (c) {
        // Each axis is reduced to -1, 0 or 1, so a diagonal push puts the target 192 units away on
        // both axes, about 271 in a straight line.
        int32_t dx = c->dirX > 0 ? 1 : c->dirX < 0 ? -1 : 0;
        int32_t dz = c->dirZ > 0 ? 1 : c->dirZ < 0 ? -1 : 0;
        pushed = dx || dz;
        if (pushed) {
            ox = dx * PAD_OFFSET;
            oz = dz * PAD_OFFSET;
        } else {
            ox = ox > PAD_DECAY ? ox - PAD_DECAY : ox < -PAD_DECAY ? ox + PAD_DECAY : 0;
            oz = oz > PAD_DECAY ? oz - PAD_DECAY : oz < -PAD_DECAY ? oz + PAD_DECAY : 0;
        }
    }
    // Stored before the ball can replace the target, so the decay and the neutral-pad test in
    // pst_think see only what the pad asked for.
    player->ctlWordA = (uint32_t)ox;
    player->ctlWordB = (uint32_t)oz;
    out->x = player->steer.x + ox;
    out->y = 0;
    out->z = player->steer.z + oz;
    MatchBall& b = matchball;
    // With a loose ball any push, whatever its direction, becomes a run at the ball; a released
    // pad leaves the target beside the player.
    if (matchstate.phase == PHASE_OPENPLAY && !b.owner && pushed) {
        int32_t ticks = b.headCrossTick;
        PitchPoint cross = b.headCrossPoint;
        // The crossing point is used if it looks reachable in time: with 20 ticks left it may be
        // up to 304 units away. With five ticks or fewer the ball itself is the better target.
        if (ticks > 5 && distto(player, cross) <= 12 * ticks + 64) {
            *out = cross;
            pst_startsprint(player);
        } else {
            PitchPoint ahead;
            // Aims one tick ahead of the ball; velocity is 16.16 while positions are whole units,
            // hence the shift.
            out->x = b.position.x + (b.velocity.x >> 16);
            out->z = b.position.z + (b.velocity.z >> 16);
            out->y = bpath_posat(1, 0, &ahead) ? ahead.y : b.position.y;
            team_recordof(player)->sprintPlayer = player;
        }
    } else if (matchstate.phase == PHASE_THROWIN && b.owner && b.owner->team == player->team && b.owner != player) {
        // A target beyond the thrower's reach: the player holds its place.
        if (fx_octdist(out->x - b.owner->steer.x, out->z - b.owner->steer.z) > kickpower.THROW_IN_MAX_DIST)
            *out = *loco_pos(&player->steer);
    }
    // Comes last because the ball branches replace the target with points that have not been
    // clamped.
    pitch_clamp(out);
}

void pst_humancontrol(PlayerRecord* player)
{
    if (padsteers(player))
        padsteer(player);
    // A computer player does nothing while its think delay runs. A human is still steered above,
    // but the change to thinking in open play below waits for the delay too.
    if (!player->controller && player->thinkDelay)
        return;
    if (matchstate.phase != PHASE_OPENPLAY) {
        if (matchstate.flags & MSF_DEADBALL) {
            pst_set(player, PST_THINK, 1, 0, 0, 0);
        } else if (!player->controller) {
            PitchPoint at;
            rolepos(player, &at);
            goto_(player, at);
        }
        return;
    }
    if (player->thinkDelay == 0)
        pst_set(player, PST_THINK, 0, 0, 0, 0);
}

void pst_resume(PlayerRecord* player)
{
    // heldStill is what pst_wait sets; such a player skips the reaction pause.
    if (player->heldStill == 1) {
        pst_set(player, PST_IDLE, 1, 0, 0, 0);
        return;
    }
    if (padsteers(player))
        padsteer(player);
    int32_t reaction = player->ratings ? player->ratings->skills[REACTION_SKILL] : 10;
    // A rating of 10 pauses for 20 ticks, 19 for 2, and 20 or more not at all.
    if ((int32_t)player->stateTicks >= 40 - 2 * reaction)
        pst_set(player, PST_IDLE, 1, 0, 0, 0);
}

namespace {

// The distance to its target beyond which a computer player sprints: 576 units at level 0, 192 at
// level 2, 0 at level 3.
int32_t sprintline(const TeamRecord* team) { return (3 - (int32_t)team->aiLevel[0]) * 192; }

bool sprinting(const PlayerRecord* p) { return p->ratings && p->ratings->sprintLeft > 0; }

// z measured in the team's attacking direction.
int32_t forward(const TeamRecord* team, int32_t z) { return z * team_attackdir(team); }

bool inopphalf(const PlayerRecord* p) { return forward(team_recordof(p), p->steer.z) > 0; }

// The ball's landing point less than 432 units ahead of the player.
bool landingahead(const PlayerRecord* p)
{
    // A ball landing behind the player gives a negative distance and passes as well.
    return forward(team_recordof(p), matchball.landingPoint.z - p->steer.z) < 432;
}

PitchPoint onside(PlayerRecord* p, const PitchPoint& at)
{
    PitchPoint held;
    pst_holdline(p, &at, &held);
    return held;
}

void zonetarget(PlayerRecord* p, PitchPoint* out)
{
    // Bit 0x2000 swaps the role position for a defending one; zonechoose reads the same bit when
    // it decides how far the player may go forward.
    if (p->flags & 0x2000u)
        pst_defendposition(p, out);
    else
        rolepos(p, out);
}

// Outside open play: the role position, a wide player in from its wing at
// a goal kick.
void zonedeadball(PlayerRecord* p)
{
    TeamRecord* team = team_recordof(p);
    PitchPoint at;
    rolepos(p, &at);
    if (matchstate.phase == PHASE_GOALKICK && p->supportRole >= 1 && p->supportRole <= 2) {
        // Mirrored by the attack direction, so that roles 1 and 2 keep to the same wing whichever
        // way the team plays.
        int32_t bx = matchball.position.x * team_attackdir(team);
        // The minus sign puts the point in the own half, 240 units on the halfway side of the box
        // line.
        if (p->supportRole == 1 ? bx < 0 : bx > 0)
            at.z = -team_attackdir(team) * (pitchgeom.boxLine - 240);
    }
    goto_(p, onside(p, at));
}

// Defenders behind the line: a z limit from the team's ball player, the
// carrier blocked when the ball is near.
void zonesweeper(PlayerRecord* p)
{
    TeamRecord* team = team_recordof(p);
    PlayerRecord* t = team->ballPlayer;
    PitchPoint at;
    zonetarget(p, &at);
    // Normally defenders do not drop deeper than the box line. When their own ball player is
    // deeper, the limit moves to 144 units behind him: with a box line of 1000 and him at 950, it
    // becomes 1094.
    int32_t limit = pitchgeom.boxLine;
    if (t && matchball.owner == t) {
        int32_t z = t->steer.z - 144 * team_attackdir(team_recordof(t));
        if (forward(team_recordof(t), z) <= 0 && fx_abs(z) > limit)
            limit = fx_abs(z);
    }
    at.z = at.z > limit ? limit : at.z < -limit ? -limit : at.z;
    PitchPoint block;
    // Without a ball player pst_blockpath returns 0, so a null t falls through to the normal run
    // below.
    if (p->steer.ballDist < 384 && pst_blockpath(p, t, &at, &block)) {
        loco_stopat(&p->steer, &block);
        pst_startsprint(p);
        return;
    }
    if (landingahead(p) && distto(p, at) > sprintline(team) && !(matchball.flags & BALL_CONTROLLED))
        pst_startsprint(p);
    goto_(p, onside(p, at));
}

// Step 0 of a zone player: where to stand, and the next step.
void zonechoose(PlayerRecord* p)
{
    TeamRecord* team = team_recordof(p);
    PlayerRecord* t = team->ballPlayer;
    MatchBall& b = matchball;
    bool open = matchstate.phase == PHASE_OPENPLAY;
    bool wide = (team->flags & TEAMF_BREAK) != 0;
    PitchPoint at;
    zonetarget(p, &at);
    // The untouched zone target, kept so that the later cases can cancel a forward run by going
    // back to it.
    const PitchPoint first = at;
    uint32_t next = 1;
    if (open && (p->supportRole != 3 || p->line == 4)) {
        if (!wide && !team->breakPlayer) {
            int32_t lineZ = t ? t->steer.z + 144 * team_attackdir(team) : 0;
            if (t && (p->line != 4 || (p->flags & 0x2000u)) && forward(team, b.landingPoint.z) > 0 &&
                forward(team, at.z - lineZ) > 0) {
                at.z = lineZ;
                if (p->supportPoint && forward(team, at.z) > pitchgeom.middleLine[1])
                    at.x = p->supportPoint->x;
                at = onside(p, at);
                pitch_clamp(&at);
                p->flags |= 0x4000u;
            }
        } else if (team->breakPlayer) {
            // The box must be at least 160 deep, or the divisor would be zero. The draw spreads
            // runners in steps of 16 so that they do not all head for one depth.
            const int32_t deep = rnd_match() % ((pitchgeom.boxDepth - 144) / 16);
            at.z = team_attackdir(team) * (pitchgeom.halfLength - 480 - 16 * deep);
            next = 2;
            p->flags |= 0x4000u;
        } else {
            if (p->supportPoint) {
                at = *p->supportPoint;
            } else {
                const int32_t across = rnd_match() % (pitchgeom.boxHalfWidth / 16);
                const int32_t deep = rnd_match() % ((pitchgeom.boxDepth - 144) / 16);
                // The sign keeps the runner on the side of the pitch he is already on; x = 0
                // counts as the positive side.
                at.x = (p->steer.x < 0 ? -16 : 16) * across;
                // The draw's range ends short of boxDepth, so this point stays inside the
                // opponents' box, unlike the one for a break player, which starts 480 units out.
                at.z = team_attackdir(team) * (pitchgeom.halfLength - 144 - 16 * deep);
            }
            p->flags |= 0x4000u;
            pst_startsprint(p);
            next = 2;
        }
    }
    if (open && p->supportRole <= 3) {
        PlayerRecord* owner = b.owner;
        int32_t bx = b.position.x * team_attackdir(team);
        bool wing = (p->supportRole == 1 && bx < 0) || (p->supportRole == 2 && bx > 0);
        // While an outfield team-mate controls the ball on this player's wing, he stays back near
        // his own box line instead of joining in.
        if (owner && owner->team == team && owner->slot != 0 && (b.flags & BALL_CONTROLLED) && wing) {
            at = first;
            at.z = -team_attackdir(team) * (pitchgeom.boxLine - 240);
        } else {
            const PitchPoint& shape = team->spots[p->supportRole & 3];
            int32_t d = 0;
            PlayerRecord* nearest = team_nearesttarget(&shape, team, -1, &d);
            // The team spot is taken only when team_nearesttarget reports nobody within 576 units
            // of it and the player's own target is more than 576 away, which fills gaps without
            // pulling settled players about.
            if ((!nearest || d > 576) && fx_octdist(at.x - shape.x, at.z - shape.z) > 576) {
                at = shape;
                p->flags |= 0x4000u;
            }
        }
    }
    // During the first 60 ticks of possession these players do not cross the middle line ahead of
    // the ball's landing point, so an early loss does not find them upfield.
    if ((p->line == 2 || p->roleSlot == 1) && !(p->flags & 0x2000u) && matchstate.ownerTicks < 60 &&
        forward(team, at.z) > pitchgeom.middleLine[1] && forward(team, b.landingPoint.z) <= pitchgeom.middleLine[1])
        at = first;
    // Applied after all the choices, since both the restored first target and the team spot may
    // lie beyond the line.
    at = onside(p, at);
    PitchPoint block;
    if (pst_blockpath(p, t, &at, &block)) {
        pst_startsprint(p);
        pitch_clamp(&block);
        loco_stopat(&p->steer, &block);
        next = 2;
    } else {
        goto_(p, at);
        bool pushing = t && (inopphalf(t) || sprinting(t));
        if ((pushing || forward(team, at.z) > pitchgeom.middleLine[1]) && distto(p, at) > sprintline(team)) {
            pst_startsprint(p);
            next = 2;
        }
    }
    // The index staggers the team's next decisions: index 5 starts at 10 and so reaches the
    // 36-tick limit ten ticks before index 0.
    p->stateTicks = 2 * p->index;
    p->stateWord1 = next;
}

// Steps 1 and 2: on toward the chosen point, onside.
void zonemove(PlayerRecord* p, bool chasing)
{
    TeamRecord* team = team_recordof(p);
    bool free = !(team->flags & TEAMF_BREAK) && !team->breakPlayer;
    bool deep = p->supportRole >= 4;
    // Step 1 lasts while the ball is at least 384 away and no break is on. Deep roles are exempt;
    // of those, only role 6 gets here, as pst_defendzone sends the others to zonesweeper.
    if (!chasing && !((free && p->steer.ballDist >= 384) || deep)) {
        p->stateWord1 = 0;
        return;
    }
    // A chase has no exemption for deep roles: a near ball or a break sends the player back to
    // choose again at once.
    if (chasing && (p->steer.ballDist < 384 || !free)) {
        p->stateWord1 = 0;
        return;
    }
    // A copy, because goto_ below sets a new target. Running the old one through the line again
    // each tick lets the player follow the line as it shifts.
    PitchPoint at = p->steer.target ? *p->steer.target : *loco_pos(&p->steer);
    goto_(p, onside(p, at));
    Angle toward = fx_atan2(at.x - p->steer.x, at.z - p->steer.z);
    // A chaser sprints only when already heading within about 30 degrees of the point (85 of 1024
    // units), so that he does not speed off while still turning.
    if (chasing ? fx_abs(fx_anglewrap(toward - p->steer.moveDir)) < 85 : distto(p, at) > 128)
        pst_startsprint(p);
    uint32_t limit = !chasing && deep ? 60 : 36;
    if (p->stateTicks >= limit)
        p->stateWord1 = 0;
}

}  // namespace

void pst_defendzone(PlayerRecord* player)
{
    // Tested before the step logic: in these phases the stored step is left alone and the position
    // is worked out afresh on each call.
    if (inphase({PHASE_KICKOFF, PHASE_CORNER, PHASE_GOALKICK, PHASE_OPENING}) || (matchstate.flags & MSF_DEADBALL)) {
        zonedeadball(player);
        return;
    }
    if (player->supportRole >= 4 && player->supportRole != 6) {
        zonesweeper(player);
        return;
    }
    if (player->stateWord1 == 0)
        zonechoose(player);
    else
        zonemove(player, player->stateWord1 == 2);
}

void pst_attackzone(PlayerRecord* player)
{
    MatchState& m = matchstate;
    TeamRecord* team = team_recordof(player);
    SteeringBlock& s = player->steer;
    PlayerRecord* keeper = team_goalkeeper(team);
    bool keeperHolds = keeper && keeper->state == PST_KEEPERBALL;
    // With the own goalkeeper holding the ball, or at these restarts, marking gives way to the
    // role position.
    if (player->markTarget && !inphase({PHASE_KICKOFF, PHASE_GOALKICK, PHASE_OPENING}) && !keeperHolds) {
        pst_mark(player);
        if (team->flags & TEAMF_DEEP)
            pst_startsprint(player);
    } else {
        PitchPoint at;
        rolepos(player, &at);
        PitchPoint held = onside(player, at);
        PitchPoint here = *loco_pos(&s);
        PitchPoint hereHeld = onside(player, here);
        // Holding the line left his present position unchanged, so he is not beyond it and can go
        // straight to the held role point.
        if (hereHeld.x == here.x && hereHeld.z == here.z) {
            goto_(player, held);
        } else if (forward(team, at.z - held.z) < 0) {
            pitch_clamp(&at);
            loco_stopat(&s, &at);
        } else {
            // The line may also have shifted the point sideways; a role point far enough out takes
            // its own x back, so wide players stay wide.
            if (fx_abs(at.x) > fx_abs(held.z) / 2)
                held.x = at.x;
            goto_(player, held);
        }
        if (s.targetDist > 128)
            pst_startsprint(player);
    }
    TeamRecord* opp = team->opponent;
    PlayerRecord* r = opp ? opp->breakPlayer : nullptr;
    if (r) {
        // Set back before the interception below, which would otherwise count on a speed left over
        // from an earlier choice.
        s.runSpeed = s.baseSpeed;
        // A marked opponent in the box in front of the own goal is not left.
        PlayerRecord* mark = player->markTarget;
        bool guarded = mark && pitch_inbox((int)team->end, loco_pos(&mark->steer));
        if (r == opp->frontPlayer && (player->line == 2 || player->roleSlot == 1) && !guarded) {
            if (team->aiLevel[0] != 0)
                pst_startsprint(player);
            PitchPoint cut;
            // The average of run and base speed: if no sprint began the two are equal, otherwise
            // the estimate lies between them, allowing for the time needed to speed up.
            if (pst_interceptpoint(loco_pos(&s), (s.runSpeed + s.baseSpeed) / 2, &cut) > 0) {
                pitch_clamp(&cut);
                loco_stopat(&s, &cut);
            } else {
                const MatchBall& b = matchball;
                int32_t own = -team_attackdir(team) * pitchgeom.halfLength;
                // No interception: he drops halfway between the ball and the middle of his own
                // goal. With the ball at (400, 600) and the goal line at -1600, that is (200,
                // -500).
                goto_(player, PitchPoint{b.position.x / 2, 0, (own + b.position.z) / 2});
            }
        }
    } else if (m.phase == PHASE_OPENPLAY) {
        pst_coverposition(player);
        if (player->markLink && s.target) {
            PitchPoint pulled;
            // Uses where the linked player is going rather than where he is, so the two shift
            // together; without a target his position has to do.
            PitchPoint linked = player->markLink->steer.target ? *player->markLink->steer.target
                                                               : *loco_pos(&player->markLink->steer);
            form_pullpoint(&pulled, team, s.target, &linked);
            goto_(player, pulled);
        }
    }
    if (!(team->flags & TEAMF_DEEP)) {
        if (s.targetDist > sprintline(team) && landingahead(player))
            pst_startsprint(player);
    } else if (player->line != 4 || team->deepestPlayer == player) {
        pst_startsprint(player);
    }
}

void pst_think(PlayerRecord* player)
{
    MatchState& m = matchstate;
    SteeringBlock& s = player->steer;
    TeamRecord* team = team_recordof(player);
    // A player still on the ground spends this call starting to get up; steering him now would
    // slide him along while lying down.
    if (playingid(player) == SEQ_DOWN) {
        seq_play(&player->motion, SEQ_GETUP, nullptr, s.facing);
        return;
    }
    s.runSpeed = s.baseSpeed;
    PitchPoint role;
    rolepos(player, &role);
    if (m.flags & MSF_DEADBALL) {
        bool asked = (m.flags & MSF_RESTARTHELD) != 0;
        bool near = !pst_farfromrestart(loco_pos(&s));
        bool ours = m.restartTeam == team_sideof(player);
        // Whether the player still has to clear the area: the wrong half at a kick-off, too near
        // the spot for the side not taking the kick, or inside the box at a goal kick or penalty.
        bool keep = false;
        if (m.phase == PHASE_KICKOFF)
            keep = !inownhalf(player) || (near && asked);
        else if (inphase({PHASE_THROWIN, PHASE_CORNER, PHASE_FREEKICK}))
            keep = !ours && near && asked;
        else if (inphase({PHASE_GOALKICK, PHASE_PENALTY, PHASE_SHOOTOUT}))
            keep = pitch_inbox(matchball.restartSpot.z < 0 ? 0 : 1, loco_pos(&s)) != 0;
        // The limit ends the walk even if the distance is never reached, so a blocked player goes
        // back to normal handling after 900 ticks.
        if (keep && player->stateTicks <= 900) {
            player->flags |= PLF_TEAMWIDE;
            pst_aispeed(player);
            goto_(player, role);
            return;
        }
        // The walk is over once the distance is kept.
        player->flags &= ~PLF_TEAMWIDE;
    }
    pst_aispeed(player);
    if (player->controller) {
        if (!padsteers(player))
            return;
        player->flags |= PLF_STATE10;
        PitchPoint t;
        pst_humantarget(player, &t);
        // Both words are zero only once a digital pad's offset has run down. A human who leaves
        // the pad alone at a kick-off is then taken to his role position.
        if (m.phase != PHASE_OPENPLAY && player->ctlWordA == 0 && player->ctlWordB == 0) {
            if (m.phase == PHASE_KICKOFF && (m.flags & MSF_DEADBALL))
                t = role;
            if (inphase({PHASE_GOALKICK, PHASE_FREEKICK}) && player != m.setPieceTakerB) {
                PitchPoint held;
                pst_holdline(player, &t, &held);
                t = held;
            }
        }
        // Keeps a human at least 32 units inside his own half: attacking +z, a target of 10
        // becomes -32; attacking -z, it becomes 32.
        if (m.phase == PHASE_KICKOFF && t.z * team_attackdir(team) > -32)
            t.z = -32 * team_attackdir(team);
        goto_(player, t);
        player->flags |= 0x100000u;
        return;
    }
    if (matchclock.periodKind == PERIOD_SHOOTOUT ||
        !inphase({PHASE_THROWIN, PHASE_CORNER, PHASE_GOALKICK, PHASE_FREEKICK, 7, PHASE_OPENPLAY})) {
        goto_(player, role);
        return;
    }
    bool defend = (team->flags & 0x2) != 0;
    // Both zone functions may start a sprint and set the target; the distance tests below depend
    // on that, so they have to follow.
    zonestep(player, defend);
    if (m.phase != PHASE_OPENPLAY)
        return;
    if (matchball.owner != player)
        loco_facepoint(&s, &matchball.position);
    // Defending players in roles below 4 use the shorter distances, so the two extra motion flags
    // are set for them sooner.
    int32_t far = defend && player->supportRole < 4 ? 288 : 480;
    int32_t near = defend && player->supportRole < 4 ? 144 : 240;
    bool sprint = player->ratings && player->ratings->sprintLeft > 0;
    bool a = !(s.events & 0x1) && s.targetDist > far && (s.events & 0x2);
    bool b = (s.events & 0x1) && s.ballDist > 384 && (s.targetDist > near || sprint);
    if (a || b) {
        s.options |= 0x4000001u;
        // Copies the upper half of the options to the motion, which would otherwise keep the old
        // flags.
        player->motion.locoFlags = s.options >> 16;
    }
}

void pst_wait(PlayerRecord* player)
{
    if (player->stateTicks >= 120) {
        player->heldStill = 0;
        player->thinkDelay = 0;
        pst_reset(player);
        return;
    }
    // Written again on every tick, so other code cannot end the wait early by clearing either
    // field; both are released together after 120 ticks.
    player->heldStill = 1;
    player->thinkDelay = 1;
}

void pst_state128(PlayerRecord* player)
{
    // A player caught in the air is first steered to the spot he is over, before letgo drops his
    // plan.
    if (player->steer.y != 0)
        plan_steerto(player, loco_pos(&player->steer));
    letgo(player);
    player->flags |= PLF_ONGROUND;
    // stateArgA is the fall's sequence and stateArgB its heading; both are passed on, and state
    // 133 picks its lying motion by the sequence.
    seq_play(&player->motion, (int)player->stateArgA, nullptr, (int)player->stateArgB);
    static const uint32_t BySeverity[5] = {129, 131, 132, 133, 133};
    // Severity 2 goes to 132, 3 and 4 to 133; a value outside the table is treated like 0 and goes
    // to 129.
    uint32_t next = BySeverity[foulrecord.severity < 5 ? foulrecord.severity : 0];
    pst_set(player, next, 0, 0, player->stateArgA, player->stateArgB);
}

void pst_state129(PlayerRecord* player)
{
    if (player->stateWord1 == 0) {
        letgo(player);
        seq_play(&player->motion, (int)player->stateArgA, nullptr, (int)player->stateArgB);
        player->stateWord1 = 1;
        return;
    }
    // The fall runs in the fixed motion style; once that style has ended, the player can stop and
    // go idle.
    if (!fixedplaying(player)) {
        stop(player);
        pst_reset(player);
    }
}

void pst_state130(PlayerRecord* player)
{
    if (player->stateWord1 == 0) {
        player->stateWord1 = 1;
        bact_cancel(&player->action);
        // Done by hand rather than through letgo, which would also drop the player's plan.
        if (matchball.owner == player)
            ball_clearowner(player);
        TeamRecord* opp = team_recordof(player)->opponent;
        PlayerRecord* r = opp ? opp->chaser : nullptr;
        msv_AEV_tacklebegin(player, r);
        int id = SEQ_FALL;
        if (matchsettings.optionbits & OPT_VARIEDFALLS) {
            static const int Varied[3] = {49, SEQ_FALL, 243};
            const int32_t pick = rnd_match() % 3;
            id = Varied[pick];
        } else {
            fallsound(player);
        }
        seq_play(&player->motion, id, nullptr, (int)player->stateArgB);
        // The opposing chaser decides the call by his distance. Under 32 units it is a foul
        // without a card. From 32, unless he is in slot 0, the other call is possible: at 60
        // certain in the far box and even odds elsewhere, at 120 even odds, at 200 certain.
        if (matchstate.phase == PHASE_OPENPLAY && r) {
            const PitchPoint* at = loco_pos(&player->steer);
            int32_t d = plr_distance(r, player);
            bool booking = false;
            if (d < 32) {
                ref_callfoul(FOUL_NOCARD, r, player, at, 0);
                if (refentry)
                    refentry(REF_FOUL, team_sideof(player));
            } else if (r->slot != 0) {
                if (d < 96) {
                    booking = true;
                    if (inownhalf(player) || (!pitch_inbox(0, at) && !pitch_inbox(1, at))) {
                        const int32_t spare = rnd_match() & 1;
                        booking = spare != 0;
                    }
                } else if (d > 144) {
                    booking = true;
                } else {
                    const int32_t call = rnd_match() & 1;
                    booking = call == 0;
                }
            }
            if (booking) {
                // The two players are passed in the opposite order to the call above, and the side
                // reported to refentry changes with them.
                ref_callfoul(FOUL_BOOKING, player, r, at, 0);
                if (refentry)
                    refentry(REF_FOUL, team_sideof(r));
            }
        }
        // Cleared for both teams whether or not a foul was called, so support runs chosen for the
        // play before the fall end here.
        for (TeamRecord& t : matchteams)
            t.support = nullptr;
        return;
    }
    // The fall is over once a run-cycle sequence is playing again.
    if (runcycle(player)) {
        stop(player);
        pst_reset(player);
    }
}

void pst_state131(PlayerRecord* player)
{
    if (player->stateWord1 == 0) {
        fallsound(player);
        player->stateWord1 = 1;
        return;
    }
    if (!runcycle(player))
        return;
    player->flags &= ~PLF_ONGROUND;
    // After a foul he is turned to the restart spot, but unlike faced this does not wait for the
    // turn to finish.
    if (matchstate.phase == PHASE_FOUL) {
        player->flags &= ~PLF_STATE10;
        stop(player);
        loco_facepoint(&player->steer, &matchball.restartSpot);
    }
    pst_reset(player);
}

void pst_state132(PlayerRecord* player)
{
    switch (player->stateWord1) {
    case 0:
        fallsound(player);
        player->stateWord1 = 1;
        return;
    case 1:
        // Up: 120 more ticks before the turn.
        if (runcycle(player)) {
            // Restarted here, so the 120 ticks count from getting up and not from the fall.
            player->stateTicks = 0;
            player->stateWord1 = 2;
        }
        return;
    case 2:
        if (player->stateTicks >= 120)
            player->stateWord1 = 3;
        return;
    default:
        // The second test matters for the victim: faced may just have started a gesture, and
        // standing up at once would cut it short.
        if (faced(player) && !fixedplaying(player))
            standup(player);
    }
}

void pst_state133(PlayerRecord* player)
{
    switch (player->stateWord1) {
    case 0: {
        evt_fire(EVT_PLAYERDOWN);
        const TeamRecord* team = team_recordof(player);
        // Only a side run by the computer is changed automatically; a human's hurt player stays
        // on, and the choice is left to him.
        if (team->humanCount == 0 || matchteamsetup[team_sideof(player)].allComputer)
            substitute(player);
        player->stateWord1 = 1;
        return;
    }
    case 1: {
        // Nothing moves on while the event is pending, so the player keeps his fall motion until
        // it has been dealt with.
        if (evt_poll(EVT_PLAYERDOWN))
            return;
        static const uint32_t Hurt[] = {16, 17, 18, 30, 47, 55};
        int lying = SEQ_LYING;
        for (uint32_t a : Hurt)
            if (player->stateArgA == a)
                lying = SEQ_LYINGHURT;
        // Skipped if the right lying motion is already running, so that it neither restarts nor
        // repeats the sound.
        if (playingid(player) != lying) {
            fallsound(player);
            seq_play(&player->motion, lying, nullptr, player->steer.facing);
        }
        player->stateWord1 = 2;
        return;
    }
    case 2:
        // This state does not restart the tick count between its steps, so the time spent waiting
        // for the event counts toward the 300.
        if (player->stateTicks > 300) {
            seq_play(&player->motion, SEQ_GETUP, nullptr, player->steer.facing);
            player->stateWord1 = 3;
        }
        return;
    default:
        if (faced(player) && !fixedplaying(player))
            standup(player);
    }
}

void pst_state134(PlayerRecord* player) { pst_reset(player); }

int pst_blockpath(PlayerRecord* defender, PlayerRecord* carrier, const PitchPoint* in, PitchPoint* out)
{
    *out = *in;
    // The output already holds the wanted point here, so it is usable even when 0 comes back; a
    // carrier 721 or more units away is not worth blocking.
    if (!carrier || carrier == defender || plr_distance(defender, carrier) >= 721)
        return 0;
    const SteeringBlock& c = carrier->steer;
    const SteeringBlock& d = defender->steer;
    Angle bearing = fx_atan2(c.x - d.x, c.z - d.z);
    // Where the carrier will be eight ticks from now if he keeps his velocity; the blocking points
    // below are measured from there.
    PitchPoint ahead{c.x + ((c.velX * 8) >> 16), 0, c.z + ((c.velZ * 8) >> 16)};
    int32_t targetFromAhead = fx_octdist(in->x - ahead.x, in->z - ahead.z);
    int32_t defenderFromAhead = fx_octdist(d.x - ahead.x, d.z - ahead.z);
    Angle targetBearing = fx_atan2(in->x - ahead.x, in->z - ahead.z);
    Angle toTarget = fx_atan2(in->x - d.x, in->z - d.z);
    bool moving = c.speed > LOCO_STILL;
    if (targetFromAhead < 656) {
        // The bearing runs from defender to carrier, so half a turn off it points back at the
        // defender. The result is still 0, and the zone callers then ignore this point.
        fx_projectfrom(&ahead, 624, fx_anglewrap(bearing - 512), out);
        pitch_clamp(out);
        return 0;
    }
    // The defender is close, and the way to his point lies within about 40 degrees of the
    // carrier's run, so he can step in on his own side of the carrier.
    if (defenderFromAhead < 656 && moving && fx_abs(fx_anglewrap(toTarget - c.moveDir)) < 114) {
        Angle a = fx_anglewrap(bearing + 512);
        int32_t off = fx_anglewrap(targetBearing - a);
        // Holds the blocking direction within 114 units of the line to the target: with that line
        // at 300 and the defender's side at 100, 186 is used; a side at 250 stays.
        if (fx_abs(off) >= 114)
            a = fx_anglewrap(targetBearing + (off > 0 ? -114 : 114));
        fx_projectfrom(&ahead, 624, a, out);
    } else {
        int32_t off = fx_anglewrap(targetBearing - toTarget);
        // Only when carrier and defender see the target in nearly the same direction is the point
        // moved; otherwise the wanted position stands.
        if (fx_abs(off) < 114) {
            int32_t line = fx_abs(fx_anglewrap(targetBearing - fx_anglewrap(bearing + 512)));
            // The farther the defender is from the line to the target, the wider the swing;
            // between 114 and 256 the point lies on the line itself.
            int32_t turn = line > 256 ? 228 : line < 114 ? 114 : 0;
            fx_projectfrom(&ahead, 624, fx_anglewrap(targetBearing + (off < 0 ? -turn : turn)), out);
        }
    }
    PitchPoint held;
    // The block may lie beyond the line the defence holds, so it is pulled back to it before
    // clamping.
    pst_holdline(defender, out, &held);
    *out = held;
    pitch_clamp(out);
    Angle towardDefender = fx_anglewrap(bearing + 512);
    // A carrier running at the defender is always worth blocking; otherwise it counts only while
    // the defender is more than 128 units from his wanted point.
    if (moving && fx_abs(fx_anglewrap(c.moveDir - towardDefender)) < 114)
        return 1;
    return fx_octdist(d.x - in->x, d.z - in->z) > 128 ? 1 : 0;
}
