// Planning geometry.
#include "match/plangeom.h"

#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/ctl.h"
#include "match/bpath.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/plr.h"
#include "match/seq.h"
#include "match/team.h"
#include "system/matchset.h"

namespace {

constexpr uint32_t OPT_TURNAPPROACH = 0x100000;
// These shape plan_avoidplayers: others beyond AVOID_NEAR are ignored, AVOID_RADIUS sets how wide
// an angle a player covers, and AVOID_PASS is how far from him the sidestep point is placed.
constexpr int32_t AVOID_NEAR = 134, AVOID_RADIUS = 54, AVOID_PASS = 70;
constexpr int32_t BLOCKED_NEAR = 55, BLOCKED_STOP = 38;
// About 0.98 in 16.16 fixed point (64225 / 65536), so a run counts as done slightly before its
// full length.
constexpr Fixed RUN_DONE = 64225;

int32_t octdist(const PitchPoint* a, const PitchPoint* b)
{
    PointDelta d{};
    fx_octdiff(a, b, &d);
    return d.dist;
}

// Height is ignored. Callers test this before asking for an angle, because two equal points have
// no direction between them.
bool samespot(const PitchPoint* a, const PitchPoint* b) { return a->x == b->x && a->z == b->z; }

int32_t fold(int32_t a) { return fx_abs(fx_anglewrap(a)); }

}  // namespace

// Returns 1 when the point lies on the negative-angle side of the facing or on the player's own
// spot, and 0 when it is dead ahead or on the other side.
int plan_sideof(const PlayerRecord* player, const PitchPoint* point)
{
    const PitchPoint* at = loco_pos(&player->steer);
    if (samespot(at, point))
        return 1;
    PointDelta d{};
    Angle a = fx_diffangle(at, point, &d);
    return fx_anglewrap(a - player->steer.facing) < 0;
}

// Finds where the root must start so that the run ends at `contact`. `base` points from the
// contact to the side the player comes from: towards `from` if given, towards the goal at his
// team's end for a ball with no ground velocity, else along the ball's travel so that he meets it
// head on. Half a turn (512) reverses it, and projecting back by the run length gives the start.
void plan_approachfrom(const PlayerRecord* player, int32_t runDistance, Angle runDirection, Angle startFacing,
                       const PitchPoint* contact, int32_t vx, int32_t vz, const PitchPoint* from, PitchPoint* out)
{
    Angle base = 0;
    PointDelta d{};
    if (from) {
        if (!samespot(contact, from))
            base = fx_diffangle(contact, from, &d);
    } else if (vx == 0 && vz == 0) {
        const TeamRecord* t = player->team;
        const PitchPoint& goal = pitchgeom.goalCentre[t ? t->end & 1 : 0];
        if (!samespot(contact, &goal))
            base = fx_diffangle(contact, &goal, &d);
    } else {
        base = fixatan2fine(vx, vz) >> 6;
    }
    int32_t a = base + 512;
    // A motion may travel at an angle to its starting facing. With no fixed `from`, that
    // difference turns the line: a run direction of 100 and a facing of 40 add 60.
    if (!from)
        a += fx_anglewrap(runDirection - startFacing);
    if (matchsettings.optionbits & OPT_TURNAPPROACH)
        a += 512;
    PitchPoint p{0, 0, 0};
    fx_projectback(contact, runDistance, fx_anglewrap(a), &p);
    *out = {p.x, 0, p.z};
}

// Measures the sequence's run to its contact mark, then leaves the placing to plan_approachfrom. A
// search that tries many contact points should measure once and call plan_approachfrom itself, as
// plan_scanmoves does.
void plan_approachpoint(PlayerRecord* player, int sequence, const PitchPoint* contact, int32_t vx, int32_t vz,
                        const PitchPoint* from, PitchPoint* out)
{
    int32_t dist = 0, dir = 0;
    Angle facing = seq_facingat(sequence, 0);
    seq_measure(sequence, 0, SEQ_CONTACT, 0, 0, &dist, &dir);
    plan_approachfrom(player, dist, dir, facing, contact, vx, vz, from, out);
}

// Turns the motion so that its contact direction points from the shifted base to the target, then
// projects to where the root stands at SEQ_END. With toward 300, dir1 100 and dir2 150 the end
// lies along 350. Returns 0 and leaves `out` alone when either mark cannot be measured.
int plan_markpoint(int sequence, const PitchPoint* base, const PitchPoint* target, int32_t dx, int32_t dz,
                   PitchPoint* out)
{
    int32_t dist1 = 0, dir1 = 0, dist2 = 0, dir2 = 0;
    if (seq_measure(sequence, 0, SEQ_CONTACT, 0, 0, &dist1, &dir1) < 0 ||
        seq_measure(sequence, 0, SEQ_END, 0, 0, &dist2, &dir2) < 0)
        return 0;
    PitchPoint p{base->x + dx, 0, base->z + dz};
    PointDelta d{};
    Angle toward = samespot(&p, target) ? 0 : fx_diffangle(&p, target, &d);
    PitchPoint q{0, 0, 0};
    fx_projectfrom(&p, dist2, fx_anglewrap(toward - dir1 + dir2), &q);
    *out = {q.x, 0, q.z};
    return 1;
}

// Each pointer is compared before it is cleared, so a role held by somebody else survives.
// Clearing tickPlayer also makes plan_avoidplayers return 0 until it is set again.
void plan_forget(PlayerRecord* player)
{
    TeamRecord* t = player->team;
    if (t) {
        if (t->support == player)
            t->support = nullptr;
        if (t->restartTaker == player)
            t->restartTaker = nullptr;
    }
    if (matchstate.setPieceReceiver == player)
        matchstate.setPieceReceiver = nullptr;
    if (matchstate.tickPlayer == player)
        matchstate.tickPlayer = nullptr;
}

void plan_relaxsteer(PlayerRecord* player)
{
    // Exact steering is the default; the flag is dropped at the end only if no test below returns
    // first.
    player->flags |= PLANF_EXACTSTEER;
    const SteeringBlock& s = player->steer;
    const TeamRecord* t = player->team;
    if (!t || player->state != 4 || s.ballDist < 960 || player->controller || fx_abs(s.ballDz) < 480)
        return;
    uint32_t role = player->supportRole;
    if (role == 6) {
        // Mirrors z so that a positive value lies beyond halfway from the team's own end: z 500
        // gives 500 for end 0 and -500 for end 1.
        int32_t into = t->end == 0 ? matchball.position.z : -matchball.position.z;
        bool deep = into > pitchgeom.middleLine[1];
        if (!(deep && !t->breakPlayer && !(t->flags & TEAMF_BREAK)))
            return;
    } else if (role == 4) {
        if (t->flags & TEAMF_DEEP)
            return;
    } else if (role < 4) {
        if (matchball.owner && matchball.owner->team == t)
            return;
    }
    player->flags &= ~PLANF_EXACTSTEER;
}

int32_t plan_steerto(PlayerRecord* player, const PitchPoint* point)
{
    SteeringBlock& s = player->steer;
    int32_t d = octdist(loco_pos(&s), point);
    // A small change of target is skipped when steering is not exact. The tolerance grows with
    // distance from the ball: at ballDist 1600 a point up to 200 away leaves the heading as it
    // was. The distance is returned either way.
    if (!(player->flags & PLANF_EXACTSTEER) && d <= s.ballDist / 8 && d >= s.targetDist &&
        matchstate.phase == PHASE_OPENPLAY) {
        player->flags |= PLANF_HOLDING;
        return d;
    }
    loco_headto(&s, point);
    return d;
}

// Places `root` ahead of the player on the line to the approach point, by `lead` plus a share for
// his speed along that line. At speed 12.0 straight down the line, lead 40 gives a reach of 80, so
// k is 0.2 on a 400 run. Returns 1 once k reaches RUN_DONE. `facing` is left unchanged when root
// and object coincide.
int plan_runpoint(PlayerRecord* player, const PitchPoint* approach, const PitchPoint* object, int32_t lead,
                  PitchPoint* root, Angle* facing)
{
    const SteeringBlock& s = player->steer;
    const PitchPoint* at = loco_pos(&s);
    PointDelta d{};
    if (samespot(at, approach)) {
        *root = *approach;
        if (!samespot(approach, object))
            *facing = fx_diffangle(approach, object, &d);
        return 1;
    }
    int32_t len = fx_vecdist(at, approach, &d);
    Angle along = fx_diffangle(at, approach, &d);
    int32_t a = fold(s.moveDir - along);
    Fixed perTick = s.speed / 12;
    int64_t extra = ((int64_t)lead * fixmul(perTick, fixcos(a))) >> 16;
    int64_t reach = lead + extra;
    if (len <= 0)
        len = 1;
    if (reach > len)
        reach = len;
    // Moving away from the approach makes the cosine negative, so a fast player could otherwise
    // get a root behind him.
    if (reach < 0)
        reach = 0;
    Fixed k = (Fixed)((reach << 16) / len);
    *root = {at->x + fixmul(k, d.dx), 0, at->z + fixmul(k, d.dz)};
    if (!samespot(root, object))
        *facing = fx_diffangle(root, object, &d);
    return k >= RUN_DONE;
}

int plan_incontact(PlayerRecord* player)
{
    PitchPoint c{};
    seq_contactpoint(&player->motion, &c);
    const MatchBall& b = matchball;
    // The height tolerance doubles for slot 0 while his team's handling is barred.
    int32_t height = player->slot == 0 && player->team && player->team->handlingBarred ? 48 : 24;
    // A ball with neither owner nor previous owner needs a much closer touch, 8 instead of 48,
    // except in state 518.
    int32_t reach = player->state == 518 ? 48 : (!b.owner && !b.prevOwner) ? 8 : 48;
    return fx_abs(c.y - b.position.y) <= height && octdist(&c, &b.position) <= reach;
}

void plan_rumble(const PlayerRecord* player, int strength, Angle direction)
{
    if (player->controller)
        ctl_padevent(player->controller, strength, fx_anglewrap(direction - player->steer.facing), 0);
}

void plan_predictplayer(const PlayerRecord* player, int32_t ticks, PitchPoint* out)
{
    const SteeringBlock& s = player->steer;
    // Velocity is 16.16 per tick, so 1.5 over 20 ticks adds 30. The product is widened to 64 bits
    // before the shift to avoid overflow.
    out->x = s.x + (int32_t)(((int64_t)ticks * s.velX) >> 16);
    out->y = s.y;
    out->z = s.z + (int32_t)(((int64_t)ticks * s.velZ) >> 16);
}

int plan_canheadball(const PlayerRecord* player)
{
    const MatchBall& b = matchball;
    PitchPoint at{};
    int32_t ticks = 0;
    uint32_t flags = 0;
    if (b.headCrossTick < 0 || !bpath_sample(b.headCrossTick, &at, &ticks, &flags) || ticks < 6)
        return 0;
    PointDelta d{};
    int32_t len = fx_vecdist(&b.headCrossPoint, loco_pos(&player->steer), &d);
    // Allows 12 units of ground per tick plus 64 of slack: with 10 ticks left the crossing must be
    // less than 184 away.
    return len < 12 * ticks + 64;
}

int plan_avoidplayers(PitchPoint* point, PlayerRecord** avoided)
{
    PlayerRecord* p = matchstate.tickPlayer;
    *avoided = nullptr;
    if (!p)
        return 0;
    const SteeringBlock& s = p->steer;
    *point = *s.target;
    const MatchBall& b = matchball;
    // Outside open play a player with a controller skips this distance gate; the others must be
    // within 576 of where the ball comes down or crosses head height.
    if (matchstate.phase == PHASE_OPENPLAY || !p->controller) {
        int32_t high = b.bounceHeight > b.position.y ? b.bounceHeight : b.position.y;
        const PitchPoint* focus = high < 115 ? &b.landingPoint : &b.headCrossPoint;
        if (octdist(loco_pos(&s), focus) > 576)
            return 0;
    }
    if (s.speed < FX_ONE)
        return 0;
    int result = 0;
    int32_t best = -1;
    Angle avoid = 0;
    bool avoiding = false;
    TeamRecord* own = p->team;
    for (int side = 0; side < 2 && !result; side++) {
        // Team-mates are examined before opponents. A player without a team checks both teams by
        // index.
        TeamRecord* t = own ? (side == 0 ? own : own->opponent) : &matchteams[side];
        uint32_t n = t->playerCount < TEAM_PLAYERS ? t->playerCount : TEAM_PLAYERS;
        for (uint32_t i = 0; i < n; i++) {
            PlayerRecord* q = t->players[i];
            if (!q || q == p)
                continue;
            int32_t dist = plr_distance(p, q);
            if (dist > AVOID_NEAR)
                continue;
            Angle a = plr_angleto(p, q);
            // Somebody stands at the target itself, so stop 38 short on the near side of him. This
            // ends both loops and overrides a sidestep chosen earlier.
            if (!(s.steerFlags & STEER_STOPMODE) && octdist(loco_pos(&q->steer), s.target) <= BLOCKED_NEAR) {
                PitchPoint to{0, 0, 0};
                fx_projectfrom(loco_pos(&q->steer), BLOCKED_STOP, fx_anglewrap(a + 512), &to);
                point->x = to.x;
                point->z = to.z;
                *avoided = q;
                result = 1;
                avoiding = false;
                break;
            }
            // Half the angle the other player covers as seen from here; at distance 108 the ratio
            // is one half, about 85 of 1024. The widest cover wins, and a tie keeps the earlier
            // player.
            int32_t w = fixasinratio(AVOID_RADIUS, dist);
            int32_t dev = s.targetDist > 0 ? fx_anglewrap(s.targetAngle - a) : 0;
            if (w > best && fx_abs(dev) < w) {
                best = w;
                *avoided = q;
                // Pass on the side of him where the target already lies, which is the smaller
                // turn.
                avoid = dev < 0 ? a - w : a + w;
                avoiding = true;
            }
        }
    }
    if (avoiding) {
        PitchPoint to{0, 0, 0};
        fx_projectfrom(loco_pos(&(*avoided)->steer), AVOID_PASS, fx_anglewrap(avoid), &to);
        point->x = to.x;
        point->z = to.z;
        result = 1;
    }
    // At kick-off the point is held at least 32 inside the own half: for end 0, z 10 becomes -32.
    // The result is 1 even if nothing moved.
    if (matchstate.phase == PHASE_KICKOFF && own) {
        int32_t z = own->end == 0 ? -point->z : point->z;     // depth into the own half
        if (z < 32)
            point->z = own->end == 0 ? -32 : 32;
        result = 1;
    }
    point->y = s.target->y;
    return result;
}
