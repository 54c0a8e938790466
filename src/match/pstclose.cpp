// Closing down (640) and marking (641).  The closer runs at the carrier,
// holds off at a depth in front of him or goes in with a contact move; the
// marker stays goal-side of his opponent.  All depths are worked in the
// player's team frame: z turned so that his own goal line is at -half
// length.
#include "match/pstclose.h"

#include "match/ball.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/move.h"
#include "match/pitch.h"
#include "match/plangeom.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamai.h"
#include "match/teamq.h"

namespace {

// By defence mode 0..2.
const int32_t HoldGap[3] = {400, 320, 240};
// A draw of 0..31 is compared with these: mode 0 gives no chance, mode 1 gives 12 in 32, mode 2 is
// certain.
const int32_t GiveWay[3] = {0, 12, 32};           // of 32
// Until the carrier has owned the ball this long, close_tacklescore returns 0.
const int32_t TackleWait[3] = {45, 25, 0};        // owner ticks
// Slow-owner limit, slow-owner limit B, owner-ticks limit, depth offset.
const int32_t HoldLimits[3][4] = {{180, 120, 480, 480}, {120, 80, 120, 320}, {60, 0, 60, 160}};
// Own part beyond the box line, own part inside it, middle band, attacking
// part inside, attacking part beyond.
const int32_t ZoneValue[3][5] = {{150, 200, 220, 250, 250}, {80, 130, 150, 180, 180}, {30, 80, 100, 130, 130}};
const int32_t CoverDepth[3] = {288, 224, 128};
const int32_t PushUp[3][2] = {{300, 1500}, {240, 480}, {180, 180}};
// By 64-unit sector of the angle between the two ball bearings (16.16).
const Fixed SectorFactor[9] = {0, 16384, 32768, 65536, 98304, 98304, 65536, 52429, 49152};
// Marking class by team style: marked player's deep own part, elsewhere in
// his own half, in our half away from our goal.
const uint8_t MarkClass[3][5] = {{0, 1, 3, 3, 3}, {1, 2, 3, 2, 1}, {1, 2, 2, 1, 1}};

constexpr uint32_t STATE_CLOSEDOWN = 640;
constexpr uint32_t STATE_CHASE = 777;
constexpr uint32_t STATE_KICKING = 768;
constexpr Fixed SLOW = 19661;                     // 0.3 a tick

const PitchPoint& pos(const PlayerRecord* p) { return *loco_pos(&p->steer); }
int32_t depth(const PlayerRecord* p, int32_t z) { return teamai_depth(p->team, z); }
// The defence level capped at 2, because the result indexes the three-row tables above.
int32_t mode(const PlayerRecord* p)
{
    uint32_t m = p->team->aiLevel[0];
    return m > 2 ? 2 : (int32_t)m;
}
int32_t tackling(const PlayerRecord* p) { return close_ratingmargin(p->ratings ? p->ratings->skills[8] : 0); }
// Size of an angle regardless of side, 0..512, with 1024 units to the full turn.
int32_t fold(Angle a) { return fx_abs(fx_anglewrap(a)); }
// How far off the goal-to-ball line still counts as standing on it. It widens with distance, 85 at
// the ball and 115 at 480 away, and stops at 171 from 1376 on.
int32_t bearinglimit(int32_t d)
{
    int32_t l = d / 16 + 85;
    return l < 171 ? l : 171;
}
const PitchPoint& owngoal(const PlayerRecord* p) { return pitchgeom.goalCentre[p->team->end & 1]; }
Angle goalangle(const PlayerRecord* p)
{
    PointDelta d{};
    return fx_diffangle(&owngoal(p), &matchball.position, &d);
}
// True in the attacking part, more than an eighth of the length past halfway. It expects a depth
// in the team frame, not a raw z.
bool inpart(int32_t z) { return z > pitchgeom.length / 8; }

PitchPoint rolepos(PlayerRecord* p) { return teamai_rolepos(p); }
PitchPoint toward(const PitchPoint& from, const PitchPoint& to, int32_t dist) { return teamai_toward(from, to, dist); }

// Whole ticks to cover the way to the point at the player's base speed.
int32_t reachticks(const PlayerRecord* p, const PitchPoint& at) { return pst_timetoreach(&p->steer, &at) >> 16; }

// The hold gap in front of the carrier for mode m.
int32_t holdgap(const PlayerRecord* p, const PlayerRecord* k, int32_t m)
{
    int32_t kz = depth(p, pos(k).z);
    // In the player's own half the gap starts at half the table value and shrinks as the carrier
    // gets deeper. Mode 0 with the carrier at -800 gives 200 - 50 = 150. Mode 2 skips this and
    // keeps its full value.
    int32_t gap = kz > 0 || m == 2 ? HoldGap[m] : HoldGap[m] / 2 - (fx_abs(kz) >> (4 - m));
    // Long possession draws the closer in by steps of 64, one for each 128 owner ticks: 300 ticks
    // give 150, rounded down to 128.
    gap -= (matchstate.ownerTicks / 2) & ~63;
    if (gap < 64)
        gap = 64;
    // pitch_inanybox does not say which box, so the sign of the depth picks out the player's own.
    if (kz < 0 && pitch_inanybox(&pos(k)))
        gap = 64;
    return gap;
}

int32_t clampdepth(int32_t z)
{
    int32_t lim = pitchgeom.halfLength - 288;
    return z < -lim ? -lim : z > lim ? lim : z;
}

}  // namespace

int32_t close_ratingmargin(int rating)
{
    return RatingMarginTable[rating < 0 ? 0 : rating >= MOVE_RATINGS ? MOVE_RATINGS - 1 : rating];
}

void close_setholddepth(PlayerRecord* player, PlayerRecord* carrier, int m, int32_t d)
{
    m = m < 0 ? 0 : m > 2 ? 2 : m;
    const int32_t kz = depth(player, pos(carrier).z), pz = depth(player, pos(player).z);
    int32_t z = kz - holdgap(player, carrier, m);
    // With the carrier still far upfield, the closer waits no further forward than his role
    // position, and not past halfway. Mode 2 presses regardless.
    if (inpart(kz) && m != 2) {
        int32_t rz = depth(player, rolepos(player).z);
        rz = rz > 0 ? 0 : rz;
        z = z < rz ? z : rz;
    }
    // A closer who is already further up and stands between goal and ball keeps his ground instead
    // of backing off to the computed depth.
    if (z < pz && fold(player->steer.ballAngle - goalangle(player)) < bearinglimit(d))
        z = pz;
    // teamai_depth turns the team-frame depth back into a pitch z, which is how player->depth is
    // stored. Readers must convert it again.
    player->depth = teamai_depth(player->team, clampdepth(z));
}

int32_t close_holdscore(PlayerRecord* player, const PitchPoint* landing, int m)
{
    m = m < 0 ? 0 : m > 2 ? 2 : m;
    const MatchState& ms = matchstate;
    const int32_t* lim = HoldLimits[m];
    // A carrier who dawdles this long removes the wish to hold off, so a tackle score of 0 or more
    // is enough.
    if (ms.ownerSlowTicks > lim[0])
        return 0;
    int32_t s = ms.ownerSlowTicks > lim[1] || ms.ownerTicks > lim[2] ? -50 : 0;
    const int32_t lz = depth(player, landing->z);
    // The ball is due to land well beyond the held depth, on the far side from the player's goal,
    // so holding there is worth less.
    if (lz > depth(player, player->depth) + lim[3])
        s -= 80;
    const bool boxline = fx_abs(landing->z) > pitchgeom.halfLength - 864;
    const int32_t eighth = pitchgeom.length / 8;
    int zone = lz < -eighth ? (boxline ? 0 : 1) : lz <= eighth ? 2 : (boxline ? 4 : 3);
    // Style 2 is neutral and each step away from it shifts the score by 16. A larger tackling
    // margin lowers it, which favours going in. Mode 1, style 2, margin 10, ball in the middle
    // band, no deductions: 150 - 10 = 140.
    return ((int32_t)player->team->style - 2) * 16 - tackling(player) + s + ZoneValue[m][zone];
}

int32_t close_tacklescore(PlayerRecord* player, PlayerRecord* carrier, int32_t d)
{
    if (move_iskind0(carrier) || move_iskind1(carrier) || matchstate.ownerTicks < TackleWait[mode(player)])
        return 0;
    const SteeringBlock& s = player->steer;
    const SteeringBlock& k = carrier->steer;
    if (s.ballDist <= 32)
        return 200;
    // Zero or negative when the closer is at least as near the ball as the carrier. Being 20
    // nearer scores (-7 + 20) * 8 = 104, plus 100 inside engaging distance; being level scores -56
    // before that bonus.
    const int32_t e = s.ballDist - k.ballDist;
    if (e <= 0)
        return (-7 - e) * 8 + (s.ballDist <= pst_engagedistance(player) ? 100 : 0);
    // Sector 0 means both see the ball in nearly the same direction with the closer further away,
    // so he gets a flat 50. Higher sectors mean he comes from across or from the far side.
    const int32_t sector = fold(s.ballAngle - k.ballAngle) / 64;
    if (sector == 0)
        return 50;
    int32_t r;
    // At low speed r is the speed difference in quarter units a tick. With both moving fast it
    // measures how far the closer's approach is from head-on to the carrier's run. Small values
    // are good in either case.
    if (s.speed <= 3 * FX_ONE / 2 || k.speed <= 7 * FX_ONE / 2)
        r = fx_octdist(s.velX - k.velX, s.velZ - k.velZ) / 16384;
    else
        r = fold(s.ballAngle - fx_anglereverse(k.moveDir)) / 8;
    int32_t v = (50 - r > 0 ? 50 - r : 0) + k.ballDist / 2 + (k.speed < SLOW ? 30 : 0);
    // Distance past 160 costs a quarter of itself, up to 72 points at 448 and beyond.
    int32_t far = d - 160 < 0 ? 0 : d - 160 > 288 ? 288 : d - 160;
    // With v 60 and d 240 the sum is 60 - 20 + 70 = 110; sector 4 multiplies it by 1.5, giving
    // 165.
    int64_t score = (int64_t)(v - far / 4 + 70) * SectorFactor[sector > 8 ? 8 : sector];
    return (int32_t)(score >> 16);
}

int close_holdpoint(PlayerRecord* player, PlayerRecord* carrier, PitchPoint* out, Angle g, int32_t d, int tackle)
{
    const MatchBall& b = matchball;
    const MatchState& ms = matchstate;
    const int32_t m = mode(player), sgn = player->team->end == 0 ? 1 : -1;
    const SteeringBlock& s = player->steer;
    const int32_t kz = depth(player, pos(carrier).z), pz = depth(player, pos(player).z);
    const int32_t bz = depth(player, b.position.z);
    // Turned by half a circle for the team at the other end, so that 0 points upfield from the own
    // goal for both.
    const int32_t gt = fold(g + (sgn > 0 ? 0 : 512));
    // The carrier is deep and the ball lies roughly 60 to 120 degrees off the upfield direction,
    // out to the side of the goal. Holding at a depth in front of him has little meaning there, so
    // a point on the ball-to-goal line is used instead.
    const bool wide = kz < -pitchgeom.length / 8 && gt >= 172 && gt <= 340;
    const int32_t gap = holdgap(player, carrier, 0);
    const bool bearing = fold(s.ballAngle - g) < bearinglimit(d);
    int32_t z = depth(player, player->depth), w = 0;
    if (wide) {
        w = gap + 64 < d ? gap + 64 : d;
        z = pz;
    } else {
        if (bearing) {
            // The ball has come inside the gap while the player is still a long way off, so the
            // line drops back to keep the gap.
            if (bz < z + gap && fx_octdistto(pos(player), b.position) > 2048)
                z = bz - gap;
            // On the goal-to-ball line the closer does not retreat behind where he already stands.
            z = z > pz ? z : pz;
        }
        // The ball is beyond the gap in the attacking part and possession is still young, so the
        // line goes no higher than the role position.
        if (z + gap < bz && m != 2 && inpart(kz) && ms.ownerSlowTicks < PushUp[m][0] && ms.ownerTicks < PushUp[m][1]) {
            int32_t rz = depth(player, rolepos(player).z);
            z = z < rz ? z : rz;
            if (bearing && z < pz)
                z = pz;
        }
    }
    z = clampdepth(z);
    // Saved for the next tick, which starts from this depth and also scores the landing point
    // against it.
    player->depth = z * sgn;
    const int32_t v = CoverDepth[m] + z;
    const int32_t a = fold(s.ballAngle - g);
    // Run at the ball when it has passed the held depth, when going in, when the carrier is in the
    // player's own box, or when a moving carrier nears the line while the closer is distant and
    // off the goal-to-ball line.
    if (bz < z || tackle || (kz < 0 && pitch_inanybox(&pos(carrier))) ||
        (bz < v && d > 480 && carrier->steer.speed > SLOW && a > 85)) {
        // Inside his own box he takes a point between ball and goal rather than chasing an
        // intercept.
        if (pz < 0 && pitch_inanybox(&pos(player))) {
            *out = toward(b.position, owngoal(player), 160);
        } else {
            // The assumed speed allows for turning: each 128 units between movement and ball
            // bearing costs 1 a tick, on top of a fixed half.
            Fixed speed = s.speed < SLOW ? s.baseSpeed - FX_ONE
                                         : s.baseSpeed - fold(s.moveDir - s.ballAngle) * (FX_ONE / 128) - FX_ONE / 2;
            if (speed < 0)
                speed = 0;
            // A negative result means no meeting point was found, so he aims at where the ball
            // would be in 32 ticks at its present velocity.
            if (pst_interceptpoint(&pos(player), speed, out) < 0) {
                *out = b.position;
                out->x += (int32_t)(((int64_t)b.velocity.x * 32) >> 16);
                out->z += (int32_t)(((int64_t)b.velocity.z * 32) >> 16);
                out->y = 0;
            }
        }
        return fx_octdistto(pos(player), *out) > 480 ? 1 : 0;
    }
    if (wide) {
        *out = toward(b.position, owngoal(player), w);
        return 0;
    }
    // Ball inside the cover depth: give up half the shortfall. Mode 0 with z -1000 and the ball at
    // -900 is 188 short of -712, so z drops 94. player->depth was stored earlier and keeps the
    // undropped value.
    if (bz < v)
        z -= (v - bz) / 2;
    // On the line from the own goal centre to the ball, at depth z.
    const PitchPoint& gc = owngoal(player);
    const int32_t gz = depth(player, gc.z);
    // Interpolated between goal centre and ball. The test avoids dividing by zero when the ball is
    // level with the goal line.
    int32_t x = bz != gz ? gc.x + (int32_t)((int64_t)(b.position.x - gc.x) * (z - gz) / (bz - gz)) : b.position.x;
    *out = {x, 0, z * sgn};
    return 0;
}

int mark_class(const PlayerRecord* marked, uint32_t style)
{
    const PitchGeometry& g = pitchgeom;
    const uint32_t st = style < 5 ? style : 4;
    // The depth is in the marked player's own team frame, so positive values mean he is in the
    // marker's half.
    const int32_t z = depth(marked, pos(marked).z);
    if (z < -g.length / 8)
        return MarkClass[0][st];
    if (z < 0)
        return MarkClass[1][st];
    const bool neargoal = z >= g.boxLine - 288 && fx_abs(pos(marked).x) <= g.boxHalfWidth + 288;
    if (neargoal || z > g.length / 8)
        return 0;
    return MarkClass[2][st];
}

namespace {

void steerloose(PlayerRecord* p, PitchPoint at)
{
    // Computed targets can fall off the pitch. `at` is a copy, so the caller's point stays as it
    // was.
    pitch_clamp(&at);
    plan_steerto(p, &at);
}

void steerexact(PlayerRecord* p, PitchPoint at)
{
    pitch_clamp(&at);
    loco_stopat(&p->steer, &at);
}

// 1 when a contact move started (it ends the tick).
bool trymove(PlayerRecord* p, int kind)
{
    move_try(p, kind);
    return p->state == PST_BALLCONTACT;
}

// The contact-move decision with the ball low and near.
bool goin(PlayerRecord* p, PlayerRecord* k, bool tackle, bool far, int32_t m)
{
    const MatchBall& b = matchball;
    TeamRecord* t = p->team;
    const PitchPoint& land = b.landingPoint;
    bool ownbox = depth(p, land.z) < 0 && pitch_inanybox(&land);
    bool go = tackle;
    // In the player's own box even a closer who chose to hold may go in, by the GiveWay odds, if
    // the point is far or the carrier's sequence has flag 4.
    if (!go && ownbox && (rnd_match() & 31) < GiveWay[m]) {
        const SequenceEntry* e = k->motion.seq;
        go = far || (e && (e->flags & 4));
    }
    if (go) {
        if (t->humanCount == 0 || m == 2) {
            // Against a team with human players, mode 0 holds back three times in four while the
            // carrier is kicking.
            bool wait = t->opponent->humanCount && m == 0 && k->state == STATE_KICKING && (rnd_match() & 3) != 0;
            if (!wait && trymove(p, 3))
                return true;
        } else if (m != 0) {
            // On a team with humans, modes 1 and 2 differ: mode 2 took the branch above, while
            // mode 1 leaves the ball to a human teammate already within 577 of it.
            PlayerRecord* n = team_nearesttoball(t, (int)p->roleSlot);
            bool wait = n && n->controller && n->steer.ballDist <= 577;
            if (!wait && trymove(p, 0))
                return true;
        }
    }
    // Last chance, whatever was decided above: margins below 5 pass on any draw, and a margin of
    // 20 needs 16 or more, half the draws.
    return tackling(p) < (rnd_match() & 31) + 5 && trymove(p, 3);
}

}  // namespace

void pst_closedown(PlayerRecord* player)
{
    const MatchBall& b = matchball;
    TeamRecord* t = player->team;
    SteeringBlock& s = player->steer;
    if (matchstate.phase != PHASE_OPENPLAY ||
        (player != t->ballPlayer && player != t->challenger && player != t->chaser)) {
        pst_reset(player);
        return;
    }
    if (loco_facesball(&s))
        s.options |= 0x20000;
    if (player->controller) {
        s.options |= 0x20000;
        player->flags |= 0x100010;
        PitchPoint at{};
        pst_humantarget(player, &at);
        steerloose(player, at);
        return;
    }
    if (depth(player, pos(player).z) < 0)
        pst_startsprint(player);
    const int32_t m = mode(player);
    const Angle g = goalangle(player);
    PlayerRecord* bp = t->ballPlayer;
    // With no ball player the angle is set to the worst value, so the tests for a small angle
    // below fail.
    const int32_t a = bp ? fold(bp->steer.ballAngle - g) : 512;
    bool covered = false;
    if (bp && bp != player &&
        ((a < 57 && bp->steer.ballDist < 480) || (plr_distance(player, bp) < 256 && bp->steer.ballDist < 256))) {
        // A teammate already covers the goal side or is at the ball with him, so this player may
        // drop out; if he stays, he goes in.
        if (s.ballDist > 192 && (rnd_match() & 31) < GiveWay[m]) {
            pst_reset(player);
            return;
        }
        covered = true;
    }
    PlayerRecord* k = b.owner;
    if (!k) {
        player->flags |= PLF_STATE10;
        if (player == bp) {
            PitchPoint at = b.position;
            // Aims a little below base speed so the meeting point is one he can comfortably make.
            Fixed speed = s.baseSpeed > FX_ONE ? s.baseSpeed - FX_ONE : 0;
            if (pst_interceptpoint(&pos(player), speed, &at) < 0)
                at = b.position;
            steerexact(player, at);
        }
        return;
    }
    if (k->team == t) {
        pst_reset(player);
        return;
    }
    player->flags &= ~PLF_STATE10;
    loco_facepoint(&s, &b.position);
    // Seeds the hold depth on the first tick with a carrier. It must come before the scores, which
    // read player->depth; afterwards close_holdpoint keeps it current.
    if (player->stateWord1 == 0) {
        close_setholddepth(player, k, m, s.ballDist);
        player->stateWord1 = 1;
    }
    const int32_t h = close_holdscore(player, &b.landingPoint, m);
    const int32_t sc = close_tacklescore(player, k, s.ballDist);
    // The opponents' front player draws a second closer, unless the one picked is human, is this
    // player or is closing down already.
    if (k == t->opponent->frontPlayer) {
        PlayerRecord* c = team_pickchaser(&pos(k), t, (int)player->roleSlot);
        if (c && c != player && c->state != STATE_CLOSEDOWN && !c->controller)
            pst_set(c, STATE_CLOSEDOWN, 0, 0, 0, 0);
    }
    bool tackle = covered || h <= sc;
    // Mode 2 commits with a chance of the tackling margin in 16, or at once against a nearly
    // standing carrier, and sends a teammate to chase as well.
    if (m == 2 && ((rnd_match() & 15) < tackling(player) || k->steer.speed < SLOW)) {
        PlayerRecord* c = team_pickchaser(&pos(k), t, (int)player->roleSlot);
        if (c && c != player && b.owner != c && c->state != STATE_CHASE && !c->controller)
            pst_set(c, STATE_CHASE, 0, 0, 0, 0);
        tackle = true;
        pst_startsprint(player);
    }
    if (reachticks(player, b.position) < reachticks(k, b.position))
        pst_startsprint(player);
    PitchPoint at{};
    const bool far = close_holdpoint(player, k, &at, g, s.ballDist, tackle) != 0;
    // A started move has changed the state, so the steering below must not run.
    if (b.position.y < 57 && s.ballDist <= 192 && goin(player, k, tackle, far, m))
        return;

    bool loose = !far && (fx_octdistto(pos(player), at) <= 320 || a < 85);
    if (!(s.events & LOCOE_FACEMOVE)) {
        if (s.ballDist > s.prevBallDist)
            s.options |= LOCO_FACEMOVE;
    } else {
        // Once facing while moving, he keeps it beyond 240 and relaxes under 160. The band between
        // stops him flickering from one to the other.
        int32_t d = fx_octdistto(pos(player), at);
        if (d > 240)
            s.options |= LOCO_FACEMOVE;
        else if (d < 160)
            loose = true;
    }
    if (loose) {
        s.runSpeed = s.baseSpeed;
        steerloose(player, at);
    } else {
        pst_startsprint(player);
        steerexact(player, at);
    }
}

void pst_mark(PlayerRecord* player)
{
    PlayerRecord* x = player->markTarget;
    if (!x)
        return;
    TeamRecord* t = player->team;
    SteeringBlock& s = player->steer;
    const PitchPoint& goal = owngoal(player);
    const int32_t m = mode(player);
    int32_t dist;
    if (matchstate.phase != PHASE_OPENPLAY) {
        if (player->stateTicks < 10)
            return;
        dist = 48;
    } else {
        switch (mark_class(x, t->style)) {
        case 0: {
            int32_t gd = fx_octdistto(pos(x), goal);
            dist = gd <= 288 ? 16 : gd <= 576 ? 32 : 48;
            break;
        }
        case 1:
            dist = (x->ratings ? x->ratings->skills[7] : 0) + 80;
            break;
        case 2: {
            int32_t cap = fx_octdistto(pos(player), goal) / 2;
            cap = cap < 480 ? cap : 480;
            dist = s.ballDist / 2;
            // The floor of 48 comes before the cap, so close to his own goal the cap wins even
            // when it is smaller.
            dist = dist < 48 ? 48 : dist;
            dist = dist > cap ? cap : dist;
            break;
        }
        default:
            dist = s.ballDist / 2;
            break;
        }
        if (m == 0)
            dist *= 2;
        if ((m == 1 && depth(player, pos(player).z) < -pitchgeom.length / 8) || m == 2)
            pst_startsprint(player);
    }
    // Led towards our goal by how long the run there takes.
    PitchPoint at = toward(pos(x), goal, dist);
    // 32 units for each tick of the run, at most 480: a run of 10 ticks gives 320, which replaces
    // a marking distance of 100.
    int32_t lead = 32 * reachticks(player, at);
    lead = lead > 480 ? 480 : lead;
    at = toward(pos(x), goal, dist > lead ? dist : lead);
    // The opponent has got goal-side. With enough free defenders the marker lets him go; otherwise
    // he sprints for the point midway between the opponent and the middle of his own goal line.
    if (fx_octdistto(pos(x), goal) < fx_octdistto(pos(player), goal)) {
        if (player->line != 2 && player->roleSlot != 1 && t->freeDefenders > 2) {
            teamai_release(player);
            pst_reset(player);
            return;
        }
        const int32_t gl = teamai_depth(t, -pitchgeom.halfLength);
        at = {pos(x).x / 2, 0, (pos(x).z + gl) / 2};
        pst_startsprint(player);
    }
    steerloose(player, at);
}
