// Positioning rules of the off-ball players.
#include "match/pstpos.h"

#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/bpath.h"
#include "match/form.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/plangeom.h"
#include "match/plr.h"
#include "match/pstoffside.h"
#include "match/team.h"
#include "match/teamq.h"

namespace {

constexpr int32_t ONSIDE_MARGIN = 48;
constexpr uint32_t MSF_KEEPDISTANCE = 0x2;

// Toward the opponents' goal (positive) for the team, and back.
int32_t fwd(const TeamRecord* t, int32_t z) { return t->end == 0 ? z : -z; }

int32_t octdist(const PitchPoint* a, const PitchPoint* b)
{
    PointDelta d{};
    fx_octdiff(a, b, &d);
    return d.dist;
}

bool inownhalf(const PlayerRecord* p) { return team_atend(p->steer.z) != team_indexof(p); }

}  // namespace

int32_t pst_restartradius()
{
    if (matchstate.phase == PHASE_KICKOFF)
        return pitchgeom.centreRadius;
    return matchstate.phase == PHASE_THROWIN ? 192 : 480;
}

int pst_farfromrestart(const PitchPoint* point)
{
    return octdist(point, &matchball.restartSpot) >= pst_restartradius();
}

// Rewrites the player's current target, which must be set first. Goal kicks and penalties move it
// out of the box; other phases move it round a circle about the restart spot.
void pst_keepdistance(PlayerRecord* player)
{
    MatchState& ms = matchstate;
    SteeringBlock& s = player->steer;
    const PitchPoint& spot = matchball.restartSpot;
    if (ms.phase == PHASE_GOALKICK || (ms.phase == PHASE_PENALTY && player->state != 389 && player->state != 768)) {
        if (player->slot == 0)
            return;
        PitchPoint to = *s.target;
        pitch_avoidbox(spot.z < 0 ? 0 : 1, loco_pos(&s), &to);
        loco_headto(&s, &to);
        return;
    }
    if (team_indexof(player) == ms.restartTeam && !(player->state == 4 && ms.phase == PHASE_KICKOFF))
        return;
    if (!(ms.flags & MSF_KEEPDISTANCE) || player->state == 396)
        return;
    int32_t r = pst_restartradius() + ((ms.flags & MSF_DEADBALL) ? 32 : 0);
    PointDelta toBall{};
    Angle ballBearing = fx_diffangle(loco_pos(&s), &matchball.position, &toBall);
    int32_t ballDist = fx_octdist(toBall.dx, toBall.dz);
    if (ballDist >= r + 144)
        return;
    const PitchPoint target = *s.target;
    // A target outside the circle stays when the straight way there misses the circle. Half the
    // circle's width as he sees it has sine r / ballDist: r 512 at distance 640 gives about 151 of
    // 1024 units, so a bearing 200 off the ball passes clear.
    if (octdist(&target, &spot) > r) {
        PointDelta d{};
        Angle toTarget = fx_diffangle(loco_pos(&s), &target, &d);
        int32_t half = fixasinratio(r, ballDist);
        if (fx_abs(fx_anglewrap(toTarget - ballBearing)) > half)
            return;
    }
    PointDelta d{};
    Angle bearing = fx_diffangle(&spot, &target, &d);
    if (fx_abs(target.x) > pitchgeom.halfWidth || fx_abs(target.z) > pitchgeom.halfLength)
        bearing = fx_anglewrap(bearing + 512);
    Angle away = fx_anglewrap(ballBearing + 512);   // from the ball to the player
    // He is sent at most 28 units (about 10 degrees) round from where he stands, so he follows the
    // edge instead of cutting through the circle.
    int32_t off = fx_anglewrap(bearing - away);
    if (off > 28)
        bearing = fx_anglewrap(away + 28);
    else if (off < -28)
        bearing = fx_anglewrap(away - 28);
    PitchPoint to{0, 0, 0};
    fx_projectfrom(&spot, r + 16, bearing, &to);
    loco_headto(&s, &to);
    if (player->controller)
        player->ctlWordA = player->ctlWordB = 0;
}

// Ownership decides first, then distance. On equal distance, or with a nearer, b is still
// preferred while a has thinkDelay left.
int pst_prefer(const PlayerRecord* a, const PlayerRecord* b)
{
    if (matchball.owner == b)
        return 1;
    if (matchball.owner == a)
        return 0;
    if (b->steer.ballDist < a->steer.ballDist)
        return 1;
    return a->thinkDelay > 0 ? 1 : 0;
}

void pst_holdline(PlayerRecord* player, const PitchPoint* in, PitchPoint* out)
{
    *out = *in;
    const TeamRecord* t = player->team;
    if (!t || matchstate.phase == PHASE_THROWIN)
        return;
    const PlayerRecord* line = t->opponent->deepestPlayer;
    if (!line || team_atend(in->z) != (int)t->index)     // not in the opponents' half
        return;
    int32_t at = fwd(t, in->z);
    // Once that opponent has left his own half, halfway is the limit: z becomes -48 for end 0 and
    // 48 for end 1.
    if (!inownhalf(line)) {
        out->z = fwd(t, -ONSIDE_MARGIN);
        return;
    }
    int32_t limit = fwd(t, line->steer.z);
    int32_t ball = fwd(t, matchball.position.z);
    const PlayerRecord* owner = matchball.owner;
    bool keeperHolds = owner && owner->team == t->opponent && owner->slot == 0;
    // A player level with or behind the ball is onside, so a ball beyond that opponent moves the
    // limit up to itself.
    if (ball > limit && at > ball && !keeperHolds)
        limit = ball;
    // With a limit of 1000, a point at 1048 stands but one at 1049 is pulled back to 952.
    if (at > limit + ONSIDE_MARGIN)
        out->z = fwd(t, limit - ONSIDE_MARGIN);
}

void pst_coverposition(PlayerRecord* player)
{
    TeamRecord* t = player->team;
    if (!t || (player->line != 2 && player->roleSlot != 1))
        return;
    const MatchBall& b = matchball;
    // A high or high-bouncing ball is judged by where it lands, since it cannot be played where it
    // is now.
    bool high = b.position.y >= 86 || b.bounceHeight >= 86;
    int32_t r = high ? b.landingPoint.z : b.position.z;
    // Depth toward the team's own goal: positive inside its half.
    auto back = [t](int32_t z) { return -fwd(t, z); };
    if (back(r) < 0)
        return;
    PlayerRecord* opp = player->markTarget;
    if (!opp)
        opp = team_nearesttopoint(loco_pos(&player->steer), t->opponent, 255, nullptr);
    if (!opp || (opp == t->opponent->support && !b.owner))
        return;
    PitchPoint to = *player->steer.target;
    int32_t depth = back(to.z), ballDepth = back(r);
    int32_t limit = pitchgeom.boxLine + pitchgeom.halfBoxDepth;
    // Already goal-side of the ball: aiLevel 0 drops him 112 deeper, 3 only 16, and 4 brings him
    // 16 forward, with the limit as the deepest point. Otherwise he is brought level with the
    // ball.
    if (depth >= ballDepth) {
        if (ballDepth + 32 < limit && depth > limit)
            depth = limit;
        depth += 112 - 32 * (int32_t)t->aiLevel[0];
        if (depth > limit)
            depth = limit;
    } else {
        depth = ballDepth;
    }
    to.z = -fwd(t, depth);
    pitch_clamp(&to);
    plan_steerto(player, &to);
}

void pst_defendposition(PlayerRecord* player, PitchPoint* out)
{
    form_getrolepos(player->roleFunc, player, out, -1, 0);
    const TeamRecord* t = player->team;
    if (!t)
        return;
    if (t->ballPlayer && plr_distance(player, t->ballPlayer) < 816)
        out->z = t->ballPlayer->steer.z;
    // The shift and the cap are worked out in forward terms, so one rule serves both ends; fwd
    // then turns the result back.
    int32_t z = fwd(t, out->z) + (player->line < player->lineB ? 432 : -432);
    int32_t cap = pitchgeom.halfLength - 144;
    z = z > cap ? cap : z < -cap ? -cap : z;
    out->z = fwd(t, z);
}

// Extends the ball's present velocity in whole units per tick and takes only the height from the
// predicted path. Nothing is written to out on failure.
int pst_pathreach(const PitchPoint* position, Fixed speed, PitchPoint* out)
{
    const MatchBall& b = matchball;
    int32_t vx = b.velocity.x >> 16, vz = b.velocity.z >> 16;
    int32_t step = speed >> 16;
    for (int k = 1; k <= BPATH_SLOTS; k++) {
        PitchPoint c{b.position.x + k * vx, 0, b.position.z + k * vz};
        PitchPoint at{};
        if (bpath_posat(k, 0, &at))
            c.y = at.y;
        int64_t dx = c.x - position->x, dz = c.z - position->z;
        uint64_t sq = (uint64_t)(dx * dx + dz * dz);
        // fixsqrt takes 32 bits; a larger square has a root above 65535, so the length is capped
        // there.
        uint32_t len = sq > 0xFFFFFFFFull ? 0xFFFFu : fixsqrt((uint32_t)sq);
        // One tick more than k is allowed: at step 4, a ball 8 away at k 1 counts as reached and
        // gives 2, the smallest result.
        if ((int64_t)len <= (int64_t)(k + 1) * step) {
            *out = c;
            return k + 1;
        }
    }
    return -1;
}

int pst_interceptpoint(const PitchPoint* position, Fixed speed, PitchPoint* out)
{
    return pst_pathreach(position, speed, out);
}
