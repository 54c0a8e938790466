// Positioning and body contact for the player AI: side steps and the
// support run's free space, the header duel, where to stand when the ball
// runs towards a line, the first touch's direction, time to reach a point,
// the free ball against a player's body, the next team-mate, the restart
// flag word and the challenge counters.
#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/bact.h"
#include "match/bpath.h"
#include "match/fx.h"
#include "match/launch.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/mo.h"
#include "match/mopose.h"
#include "match/move.h"
#include "match/pitch.h"
#include "match/plan.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/rnd.h"
#include "match/team.h"
#include "match/teamof.h"
#include "match/teamq.h"

namespace {

// Angles run 1024 units to a turn, so 43 is about 15 degrees: a narrower gap between the two
// neighbours is not stepped into by pst_findspace.
constexpr Angle SIDESTEP_MINSPLIT = 43;
constexpr int32_t WALL_MARGIN = 96;
constexpr int32_t HEADER_REACHMARGIN = 96;
// Extra distance allowed in the opponents' box; in the player's own box pst_goforheader answers
// yes before this value is looked at.
constexpr int32_t HEADER_OWNBOX = 240;
constexpr int32_t HEADER_ELSEWHERE = 144;
constexpr int32_t LINE_MARGIN = 128;
constexpr int32_t STAND_OUT = 96, STAND_WIDE = 112, STAND_CLOSE = 16;
constexpr int32_t CONTACT_REACH = 228;
constexpr int32_t CONTACT_CLOSING = 342;
constexpr int32_t CONTACT_PREDICT = 6;
constexpr int32_t LIMB_NEAR = 25;
constexpr int32_t CROWD_DIST = 288;

PitchPoint straightrun(PlayerRecord* p, int32_t step)
{
    const TeamRecord* t = team_recordof(p);
    // The run aims at the goal post on the player's side of the pitch, x = 0 counting as the
    // negative side, so from the wing the step drifts inwards.
    PitchPoint aim{p->steer.x < 1 ? -pitchgeom.goalHalfWidth : pitchgeom.goalHalfWidth, 0,
                   team_attackdir(t) * pitchgeom.halfLength};
    PitchPoint out = *loco_pos(&p->steer);
    fx_projectfrom(loco_pos(&p->steer), step, fx_atan2(aim.x - p->steer.x, aim.z - p->steer.z), &out);
    return out;
}

// Distances are taken from the point `at`, not from p. Gives null when the list holds nobody else,
// so callers must test the result; on a tie the earlier player in the list stays.
PlayerRecord* nearestmate(PlayerRecord* p, const PitchPoint& at)
{
    TeamRecord* t = team_recordof(p);
    PlayerRecord* best = nullptr;
    int32_t bestDist = 0x7FFFFFFF;
    uint32_t n = t->playerCount < TEAM_PLAYERS ? t->playerCount : TEAM_PLAYERS;
    for (uint32_t i = 0; i < n; i++) {
        PlayerRecord* q = t->players[i];
        if (q == p)
            continue;
        int32_t d = fx_octdistto(*loco_pos(&q->steer), at);
        if (d < bestDist) {
            bestDist = d;
            best = q;
        }
    }
    return best;
}

// The player's place in its team's list, or -1.
int listplace(const PlayerRecord* p)
{
    const TeamRecord* t = team_recordof(p);
    for (int i = 0; i < TEAM_PLAYERS; i++)
        if (t->players[i] == p)
            return i;
    return -1;
}

// Filter run before the geometry tests of pst_bodycontact. It turns away a ball that is owned, too
// high, at rest or last kicked by this same player, then goes by the player's state and his motion
// channel's flag.
bool contactbarred(const PlayerRecord* p, int mode)
{
    const MatchBall& b = matchball;
    // Only mode 0 also needs the ball to be closing in: a distance equal to the previous one
    // already counts as not closing.
    if (mode == 0 && (p->steer.ballDist >= p->steer.prevBallDist || p->steer.ballDist > CONTACT_CLOSING))
        return true;
    if (b.owner || b.position.y > CONTACT_REACH || (b.velocity.x == 0 && b.velocity.y == 0 && b.velocity.z == 0) ||
        b.lastKicker == p)
        return true;
    switch (p->state) {
    case 775:
    case 774:
    case 519:
    case 518:
    case 520:
        return true;
    // State 517 bars contact only outside the box belonging to the end of the player's team.
    case 517:
        if (!pitch_inbox((int)team_recordof(p)->end, loco_pos(&p->steer)))
            return true;
        break;
    default:
        break;
    }
    return p->motion.channel && (p->motion.channel->flags & 0x10000u);
}

// Mode 0 without a touch: while the restart's busy window lasts, a ball
// about to meet the player within six ticks cuts the step at that tick.
void predictcontact(PlayerRecord* p)
{
    MatchBall& b = matchball;
    if (matchclock.totalTicks > matchclock.restartBusyUntil)
        return;
    PitchPoint ahead;
    if (bpath_pos(CONTACT_PREDICT, 0, &ahead) != 2)
        return;
    // Distance from the player to the ball's coming path, without a square root: `along` places
    // him between the path's ends and cross squared over len2 is his squared distance from it.
    // With t = (100, 0) and p = (50, 20), along is 5000 of 10000 and cross is -2000, so he counts
    // as met when reach is at least 20. The squares need 64 bits.
    const int64_t reach = b.radius + 15;
    const int64_t tx = ahead.x - b.position.x, tz = ahead.z - b.position.z;
    const int64_t px = p->steer.x - b.position.x, pz = p->steer.z - b.position.z;
    const int64_t len2 = tx * tx + tz * tz;
    const int64_t along = px * tx + pz * tz;
    if (len2 == 0 || along < 0 || along > len2)
        return;
    const int64_t cross = px * tz - pz * tx;
    if (cross * cross > reach * reach * len2)
        return;
    // The faster of the two ground axes gives the estimate, in whole units per tick. With reach
    // 30, offset 60 and speed 15 it is (15 + 60) / 15 = 5 ticks. A speed below one unit takes the
    // full six ticks, which also avoids dividing by zero.
    const bool alongX = fx_abs(b.velocity.x) >= fx_abs(b.velocity.z);
    const int32_t speed = fx_abs(alongX ? b.velocity.x : b.velocity.z) >> 16;
    const int32_t offset = fx_abs(alongX ? p->steer.ballDx : p->steer.ballDz);
    int32_t ticks = speed < 1 ? CONTACT_PREDICT : (int32_t)((reach / 2 + offset) / speed);
    if (ticks > CONTACT_PREDICT)
        ticks = CONTACT_PREDICT;
    match_addslice(ticks);
    // Ends the busy window, so later calls return at the first test and the same restart is not
    // sliced again.
    matchclock.restartBusyUntil = 0;
}

// Cheap test of ball distance against a fixed reach, using a lower height limit for a player on
// the ground or in a kind 1 move. A near miss is not free of effects: it goes on to
// predictcontact, which may add a time slice.
bool spherecontact(PlayerRecord* p)
{
    const MatchBall& b = matchball;
    const int32_t limit = (p->flags & PLF_ONGROUND) || move_iskind1(p) ? 28 : 114;
    if (b.position.y > limit || p->steer.ballDist > CONTACT_REACH)
        return false;
    if (p->steer.ballDist <= b.radius + 15)
        return true;
    predictcontact(p);
    return false;
}

// One cylinder per entry, starting at joint `a` with its axis pointing to joint `b`. Some pairs
// are listed in both directions, such as 5-6 and 6-5, because the nearness test looks only at
// joint `a`; each end thus gets its own test and radius.
struct Limb {
    uint8_t a, b;
    uint8_t radius;
};
const Limb Limbs[17] = {{3, 2, 18},  {2, 1, 13},  {1, 0, 25},  {4, 5, 8},   {5, 6, 7},   {6, 5, 12},
                        {7, 8, 8},   {8, 9, 7},   {9, 8, 12},  {0, 10, 25}, {10, 11, 13}, {11, 12, 11},
                        {12, 11, 11}, {0, 13, 25}, {13, 14, 13}, {14, 15, 11}, {15, 14, 11}};

// Sweeps the ball from its previous position to the present one against the limb cylinders, so a
// fast ball is not missed between two ticks. `normal` is written only on a hit; otherwise the
// caller's value stays.
bool limbcontact(PlayerRecord* p, FixedPoint* normal)
{
    MatchBall& b = matchball;
    if (p->steer.ballDist > CONTACT_REACH || !p->motion.channel)
        return false;
    JointTransform joints[MO_JOINTS];
    Pose pose;
    MO_jointtransforms(p->motion.channel, joints, &pose);
    const FixedPoint from = b.prevPositionFx;
    const FixedPoint seg{b.positionFx.x - from.x, b.positionFx.y - from.y, b.positionFx.z - from.z};
    bool hit = false;
    Fixed best = 0;
    for (const Limb& l : Limbs) {
        const Fixed* ja = joints[l.a].pos;
        const Fixed* jb = joints[l.b].pos;
        // The cylinder call is given a point and a direction but no length, so this cube round
        // joint `a` is what keeps the ball from touching the axis far beyond the limb.
        if (fx_abs(ja[0] - b.positionFx.x) > LIMB_NEAR << 16 || fx_abs(ja[1] - b.positionFx.y) > LIMB_NEAR << 16 ||
            fx_abs(ja[2] - b.positionFx.z) > LIMB_NEAR << 16)
            continue;
        const FixedPoint axis{jb[0] - ja[0], jb[1] - ja[1], jb[2] - ja[2]};
        FixedPoint dir;
        fx_normalize3(&axis, &dir);
        const FixedPoint at{ja[0], ja[1], ja[2]};
        Fixed tIn = 0, tOut = 0;
        FixedPoint n{};
        if (!fx_linecylinder(&from, &seg, &at, &dir, (b.radius + l.radius) << 16, &tIn, &tOut, &n))
            continue;
        // The smallest entry time wins, whatever the order of the table, so the normal belongs to
        // the limb met first.
        if (!hit || tIn < best) {
            hit = true;
            best = tIn;
            // The reflection wants a unit normal.
            fx_normalize3(&n, normal);
        }
    }
    return hit;
}

}  // namespace

// Turns the bearing to `other` by w, down for side 1 and up for side 0, and steps that way. The
// point is written to `out` before the upfield correction, which then reads only out->y from it.
void pst_sidestep(PlayerRecord* player, PlayerRecord* other, int32_t step, int side, PitchPoint* out)
{
    const int32_t d = plr_distance(player, other);
    // With fixasinratio as the arcsine of its first argument over its second, w is the angle whose
    // cosine is d / (2 * step), which puts the new point `step` away from both players. For d
    // equal to step that is an equilateral triangle, w about 171.
    const int32_t w = 256 - fixasinratio(d, 2 * step);
    const Angle b = plr_angleto(player, other);
    Angle a = side == 1 ? b - w : b + w;
    while (a > 512)
        a -= 1024;
    while (a < -512)
        a += 1024;
    *out = *loco_pos(&player->steer);
    fx_projectfrom(loco_pos(&player->steer), step, a, out);
    // A step towards the own goal becomes a straight one upfield.
    const int32_t s = side == 1 ? -a : a;
    const TeamRecord* t = team_recordof(player);
    if (t->end == 1 && s > 0)
        *out = {player->steer.x, out->y, player->steer.z - step};
    else if (t->end == 0 && s < 0)
        *out = {player->steer.x, out->y, player->steer.z + step};
}

// Picks a first candidate from the neighbours on either side, then corrects it in turn: away from
// a crowding team-mate, back to a roughly upfield heading, and inside the playing margins. Later
// corrections overwrite earlier ones, so their order decides the result.
PitchPoint pst_findspace(PlayerRecord* player, PlayerRecord* left, PlayerRecord* right, int32_t radius)
{
    const TeamRecord* t = team_recordof(player);
    const int32_t dir = team_attackdir(t);
    const int32_t step = radius;
    const PitchPoint& at = *loco_pos(&player->steer);
    PitchPoint out = at;
    if ((!left && !right) || step == 0) {
        out = straightrun(player, step);
    } else if (!left) {
        pst_sidestep(player, right, step, 1, &out);
    } else if (!right) {
        pst_sidestep(player, left, step, 0, &out);
    } else {
        const int32_t line = pitchgeom.halfLength - pitchgeom.boxDepth + WALL_MARGIN;
        // The z range is mirrored for a team attacking -z so that z0 stays the smaller value in
        // both cases. If no opponent is found there, the player drops back half a step instead of
        // pushing on.
        const int32_t z0 = dir > 0 ? line : -pitchgeom.halfLength;
        const int32_t z1 = dir > 0 ? pitchgeom.halfLength : -line;
        if (at.z * dir > line &&
            !team_opponentinbox(player, -pitchgeom.halfWidth, pitchgeom.halfWidth, z0, z1, step, 0)) {
            out.z = at.z - dir * (step / 2);
        } else {
            const Angle a1 = plr_angleto(player, left);
            const Angle a2 = plr_angleto(player, right);
            // Wrapped: a team attacking -z sees the two bearings either side
            // of the half turn, and the plain difference would never split
            // the gap between them.
            const int32_t diff = fx_anglewrap(a2 - a1);
            if (diff > SIDESTEP_MINSPLIT) {
                // Heads for the middle of the gap. With a1 = 480 and a2 = -470 the wrapped
                // difference is 74, so the bearing is 480 + 37 = 517, just past the half turn and
                // between the two.
                fx_projectfrom(&at, step, a1 + diff / 2, &out);
            } else if (at.z * dir > pitchgeom.length / 8) {
                out = straightrun(player, step);
            } else {
                const uint32_t draw = rnd_match();
                if (draw & 1)
                    pst_sidestep(player, right, step, 0, &out);
                else
                    pst_sidestep(player, left, step, 1, &out);
            }
        }
    }
    out.y = 0;
    PlayerRecord* crowd = nearestmate(player, out);
    if (crowd && plr_distance(player, crowd) < CROWD_DIST) {
        const uint32_t draw = rnd_match();
        pst_sidestep(player, crowd, step, (int)(draw & 1), &out);
    }
    // Upfield is bearing 0 for end 0 and 512 for the other end. A candidate more than 199 units,
    // about 70 degrees, off it is replaced by half a step along the present facing. The test
    // before it skips an unmoved point, which has no bearing.
    const Angle attack = t->end == 0 ? 0 : 512;
    if (out.x != at.x || out.z != at.z) {
        const Angle to = fx_atan2(out.x - at.x, out.z - at.z);
        if (fx_abs(fx_anglewrap(to - attack)) > 199)
            fx_projectfrom(&at, step / 2, player->steer.facing, &out);
    }
    const int32_t hx = pitchgeom.halfWidth - 576, hz = pitchgeom.halfLength - 288;
    // A candidate too near a goal line is dropped: the player stays, or if he is also wide, he
    // moves inwards when in the attacking half and upfield otherwise. One that is only too wide
    // becomes a plain step upfield. The clamps below hold for whatever remains.
    if (fx_abs(out.z) > hz) {
        out = at;
        if (fx_abs(at.x) > hx) {
            if (at.z * dir > 0)
                out.x += at.x > 0 ? -step : step;
            else
                out.z += dir * step;
        }
    } else if (fx_abs(out.x) > hx) {
        out = at;
        out.z += dir * step;
    }
    out.x = fx_clamp(out.x, -hx, hx);
    out.z = fx_clamp(out.z, -hz, hz);
    out.y = 0;
    return out;
}

int pst_goforheader(PlayerRecord* player, PlayerRecord* other)
{
    if (!other)
        return 0;
    const TeamRecord* t = team_recordof(player);
    if (t->aiLevel[0] != 2) {
        // Level 0 tests bit 0 of the draw and level 1 bit 4, one bit in either case; level 2 skips
        // the draw and goes on to the distances.
        const uint32_t draw = rnd_match();
        if (!(draw & (1u << (4 * t->aiLevel[0]))))
            return 0;
    }
    const MatchBall& b = matchball;
    const PitchPoint c = b.highCrossPoint;
    const Angle bearing = fx_atan2(c.x - player->steer.x, c.z - player->steer.z);
    const int32_t ticks = b.highCrossTick - b.ticksSinceLaunch;
    const int32_t dp = fx_octdistto(*loco_pos(&player->steer), c);
    // The ground he can cover at run speed before the ball gets there must exceed the distance by
    // at least 96, or he leaves it whatever the other player does.
    const int32_t r = loco_reachdist(&player->steer, player->steer.runSpeed, bearing, ticks, 0, 0);
    if (r - dp < HEADER_REACHMARGIN)
        return 0;
    const int32_t dq = fx_octdistto(c, *loco_pos(&other->steer));
    const bool inwidth = fx_abs(c.x) < pitchgeom.boxHalfWidth;
    if (inwidth && fx_abs(c.z) > pitchgeom.boxLine) {
        const bool ownbox = (c.z < 0) == (t->end == 0);
        return ownbox || dp - dq < HEADER_OWNBOX;
    }
    // He may be the farther of the two: with dp = 300 and dq = 200 the difference of 100 is under
    // 144 and he still goes.
    return dp - dq < HEADER_ELSEWHERE;
}

int pst_lineballpoint(PlayerRecord* player, PlayerRecord* challenger, PitchPoint* out, int* flag)
{
    const MatchBall& b = matchball;
    const SteeringBlock& s = player->steer;
    *out = b.position;
    *flag = 1;
    const bool touch = fx_abs(b.position.x) > pitchgeom.halfWidth - LINE_MARGIN &&
                       fx_abs(s.ballDx) > 2 * fx_abs(s.ballDz);
    const bool end = fx_abs(b.position.z) > pitchgeom.halfLength - LINE_MARGIN &&
                     2 * fx_abs(s.ballDx) < fx_abs(s.ballDz);
    // The two tests exclude each other, since one wants the x offset above twice the z offset and
    // the other below half of it; equal therefore means neither line applies. `out` and `flag` are
    // already written here, so the caller must ignore them on 0.
    if (touch == end)
        return 0;
    const TeamRecord* t = team_recordof(player);
    // Only ticks still ahead on the path count: a throw-in's path starts in
    // the thrower's hands beyond the touch line, so it keeps an out tick of
    // 0 while the ball is in play; standing off for that tick let a ball at
    // rest by the end line lie there for good (the period never ended).
    const int32_t outIn = plan_ticksahead(b.path.outTick);
    // A ball with a goal tick still ahead in the half the team attacks is left to run.
    if (outIn >= 0 && plan_ticksahead(b.path.goalTick) >= 0 && b.position.z * team_attackdir(t) > 0)
        return 0;
    // A more distant challenger widens the window: at 400 units it is 400 / 4 + 60 = 160 ticks. If
    // the opponents had the ball last and it goes out sooner than that, the player stops 96 short
    // on his own side of it.
    const int32_t margin = (challenger ? challenger->steer.ballDist / 4 : 0) + 60;
    if (outIn >= 0 && b.prevOwner && team_recordof(b.prevOwner) != t && outIn < margin) {
        fx_projectfrom(&b.position, STAND_OUT, fx_anglewrap(s.ballAngle - 512), out);
        return 1;
    }
    // Otherwise he goes round the ball to get between it and the line. For a ball at x = 200 near
    // an end line and a player at x = 150, the point is x = 88 and 112 nearer that line. Once he
    // is level with his target or past the ball, the offset shrinks to 16.
    int32_t side = STAND_WIDE;
    if (end) {
        const bool sameHalf = (s.z < 0) == (b.position.z < 0);
        const bool fartherOut = fx_abs(s.z) > fx_abs(b.position.z) + 27;
        if ((s.target && fx_abs(s.target->z - s.z) < 32) || (sameHalf && fartherOut))
            side = STAND_CLOSE;
        out->x += s.x < b.position.x ? -side : side;
        out->z += b.position.z < 0 ? -side : side;
    } else {
        const bool fartherOut = fx_abs(s.x) > fx_abs(b.position.x) + 27;
        if ((s.target && fx_abs(s.target->x - s.x) < 32) || fartherOut)
            side = STAND_CLOSE;
        out->z += s.z < b.position.z ? -side : side;
        out->x += b.position.x < 0 ? -side : side;
    }
    *flag = 0;
    return 1;
}

// Starts from the wanted direction, the goal or the wing during a break, and turns it away from
// the opposing chaser. Without a chaser the wanted direction is returned unchanged.
Angle pst_firsttouchdir(PlayerRecord* player)
{
    const TeamRecord* t = team_recordof(player);
    const int32_t goalZ = team_attackdir(t) * pitchgeom.halfLength;
    PitchPoint aim{0, 0, goalZ};
    if (t->flags & TEAMF_BREAK)
        aim.x = player->steer.x < 0 ? -(pitchgeom.halfWidth - 192) : pitchgeom.halfWidth - 192;
    const Angle preferred = fx_atan2(aim.x - player->steer.x, aim.z - player->steer.z);
    const TeamRecord* opp = t->opponent;
    PlayerRecord* chaser = opp ? opp->chaser : nullptr;
    if (!chaser)
        return preferred;
    const int32_t d = plr_distance(player, chaser);
    const Angle b = plr_angleto(player, chaser);
    int32_t w = d < 160 ? 228 : fixasinratio(128, d >> 1);
    if (w < 85)
        w = 85;
    // x tells on which side of the chaser the wanted direction lies, and the touch goes out on
    // that side. With the chaser at bearing 0 and distance 100, w is 228: a wish of 40 becomes
    // 228, while a wish of 300 is clear of him and becomes 300 + 85 = 385.
    const int32_t x = fx_anglewrap(preferred - b);
    if (fx_abs(x) > 171 && w > 85)
        w = 85;
    const Angle base = fx_abs(x) > 171 ? preferred : b;
    return fx_anglewrap(x < 1 ? base - w : base + w);
}

Fixed pst_timetoreach(const SteeringBlock* steer, const PitchPoint* point)
{
    if (steer->baseSpeed <= 0)
        return 0x7FFFFFFF;
    // Both shifts are needed: the first makes the distance 16.16, the second keeps the quotient
    // 16.16. 100 units at speed 4.0 give 25.0 ticks. Without a speed, or on overflow, the result
    // is the largest value.
    const int64_t d = (int64_t)fx_octdist(point->x - steer->x, point->z - steer->z) << 16;
    const int64_t t = (d << 16) / steer->baseSpeed;
    return t > 0x7FFFFFFF ? 0x7FFFFFFF : (Fixed)t;
}

// Mode 0 tests the ball against a simple reach, other modes against the posed limbs. Returns 1
// only after the ball has been touched and sent off.
int pst_bodycontact(PlayerRecord* player, int mode)
{
    if (contactbarred(player, mode))
        return 0;
    FixedPoint normal{0, FX_ONE, 0};
    if (mode == 0) {
        if (!spherecontact(player))
            return 0;
    } else if (!limbcontact(player, &normal)) {
        return 0;
    }
    for (TeamRecord& t : matchteams)
        t.support = nullptr;
    matchstate.restartHelper = nullptr;
    // The owner is set and cleared at once, in this order, so that the touch is credited to the
    // player but the ball is free when it is sent off below.
    ball_setowner(player, 0);
    ball_clearowner(player);
    if (mode == 1)
        ball_reflect(player, &normal, FX_ONE / 2, player->slot == 0);
    else
        ball_deflectrandom(player);
    return 1;
}

PlayerRecord* pst_nextteammate(PlayerRecord* player)
{
    TeamRecord* t = team_recordof(player);
    const int n = t->playerCount < TEAM_PLAYERS ? (int)t->playerCount : TEAM_PLAYERS;
    if (n == 0)
        return nullptr;
    const int own = listplace(player);
    // Walks the list in a ring from the place after the player. A player not in the list has own =
    // -1, so the walk starts at place 0. If only slot 0 or the player himself turns up, the first
    // entry is returned, which may be either of them.
    for (int k = 1; k <= n; k++) {
        PlayerRecord* q = t->players[(own + k) % n];
        if (q != player && q->slot != 0)
            return q;
    }
    return t->players[0];
}

// The direction search a kick without a forced receiver makes: the
// outfield team-mate nearest the start point within a sixth of a turn of
// the direction, none nearer than 96.  The mode (where the ball is kicked
// from) needs nothing more of it: the caller picks the start point.
PlayerRecord* pst_searchdirection(PlayerRecord* kicker, const PitchPoint* from, Angle direction, int mode)
{
    (void)mode;
    TeamRecord* t = kicker->team;
    if (!t)
        return nullptr;
    PlayerRecord* best = nullptr;
    int32_t bestDist = 0x7FFFFFFF;
    const uint32_t n = t->playerCount < TEAM_PLAYERS ? t->playerCount : TEAM_PLAYERS;
    for (uint32_t i = 0; i < n; i++) {
        PlayerRecord* q = t->players[i];
        if (q == kicker || q->slot == 0)
            continue;
        PointDelta d{};
        const Angle a = fx_diffangle(from, loco_pos(&q->steer), &d);
        const int32_t dist = fx_octdist(d.dx, d.dz);
        // The wrap lets the cone cross the half turn: direction 500 and bearing -480 are 44 apart,
        // not 980.
        if (fx_abs(fx_anglewrap(a - direction)) > 171 || dist < 96)
            continue;
        if (dist < bestDist) {
            bestDist = dist;
            best = q;
        }
    }
    return best;
}

void pst_setrestartflag(int32_t value) { pstrestartflag = value; }

int32_t pst_getrestartflag() { return pstrestartflag; }

void pst_clearchallenges()
{
    for (auto& team : pstchallenges)
        for (int32_t& c : team)
            c = 0;
}
