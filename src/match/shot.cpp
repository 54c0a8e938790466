// Shot choice of a computer player: see shot.h.
#include "match/shot.h"

#include <climits>

#include "cmn/fixmath.h"
#include "match/pass.h"
#include "match/pitch.h"
#include "match/plr.h"
#include "match/rnd.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamq.h"

const int32_t ShotDistanceTable[20] = {672,  816,  816,  1008, 1056, 1248, 1344, 1344, 1392, 1536,
                                       1728, 1920, 2208, 2352, 2640, 3120, 3168, 3408, 3648, 3888};

namespace {

// Rows by the adjusted shot length, columns by team style.
const int32_t DistanceLimits[4] = {288, 576, 960, 1344};
const int32_t DistanceFactor[5][5] = {{200, 200, 200, 200, 200},
                                      {150, 140, 130, 120, 100},
                                      {60, 30, 20, 5, 0},
                                      {50, 20, 10, 0, 0},
                                      {40, 10, 5, 0, 0}};
const int32_t AngleLimits[4] = {14, 43, 114, 171};
const int32_t ShotAngleTable[5][5] = {{40, 20, 5, 0, 0},
                                      {50, 35, 20, 20, 20},
                                      {100, 90, 60, 60, 60},
                                      {100, 100, 95, 95, 95},
                                      {100, 100, 100, 100, 100}};

constexpr int32_t KEEPER_STATE_OUT = 518;   // the keeper coming off his line

int rating(int v) { return v < 0 ? 0 : v > 19 ? 19 : v; }

int band(const int32_t* limits, int32_t v)
{
    int i = 0;
    while (i < 4 && v >= limits[i])
        i++;
    return i;
}

int32_t anglegap(int32_t a, int32_t b) { return fx_abs(fx_anglewrap(a - b)); }

// In the half the team attacks.
bool inattackhalf(const PlayerRecord* p) { return p->team->end == 0 ? p->steer.z >= 0 : p->steer.z < 0; }
bool inownhalf(const PlayerRecord* p) { return !inattackhalf(p); }

bool isoutfield(const PlayerRecord* p) { return p->slot != 0; }

// Direction and octagonal distance to the target, the distance held to
// the shooter's range.
void aim(const PlayerRecord* p, const ShotCandidate* c, int32_t range, int32_t* a, int32_t* dist)
{
    int32_t dx = c->target[0] - p->steer.x, dz = c->target[2] - p->steer.z;
    *a = fx_atan2(dx, dz);
    int32_t d = fx_octdist(dx, dz);
    *dist = d > range ? range : d;
}

// A shot turned away from the facing: the nearest outfield opponent may
// reach the line before the shooter has turned.
bool turnblocked(const PlayerRecord* p, TeamRecord* o, int32_t a)
{
    PlayerRecord* q = team_nearesttopoint(loco_pos(&p->steer), o, 0, nullptr);
    if (!q)
        return true;
    int64_t u = anglegap(a, p->steer.facing);
    int32_t toQ = plr_angleto(p, q);
    int32_t v = anglegap(toQ, q->steer.moveDir);
    int64_t run = q->steer.runSpeed;
    int64_t lead = run - ((int64_t)v << ((run >> 17) & 31));
    int64_t reach = (((lead >> 6) * u) >> 5) + 128;
    if (inownhalf(p) && pitch_inanybox(loco_pos(&p->steer)))
        reach += 48;
    return plr_distance(p, q) < reach && anglegap(toQ, a) <= 171;
}

// Each opponent's distance, direction and cone from the shooter, asked by
// all five aims: taken when first needed, so the pair cache is asked at the
// same moments as without the memo.
struct ConeMemo {
    bool have[TEAM_PLAYERS];
    int32_t dist[TEAM_PLAYERS], cone[TEAM_PLAYERS];
    Angle angle[TEAM_PLAYERS];
};

// The opponents one by one against the shot line: an outfield player in
// the cone ends it; the keeper sets the score and may make it a low shot, a
// placed one or a chip.
void scoreline(PlayerRecord* p, TeamRecord* o, ShotCandidate* c, int32_t range, int32_t* a, int32_t* dist,
               ConeMemo* m)
{
    c->blockScore = 100;
    for (uint32_t i = 0; i < o->playerCount && i < TEAM_PLAYERS; i++) {
        PlayerRecord* r = o->players[i];
        if (!r)
            continue;
        int32_t dr, wb;
        if (m->have[i]) {
            dr = m->dist[i];
            wb = m->cone[i];
        } else {
            dr = plr_distance(p, r);
            wb = fixasinratio(48, dr / 2);
            m->angle[i] = plr_angleto(p, r);
            // A fresh direction refreshes the pair's distance too: the next
            // aim reads the new one.
            m->dist[i] = plr_distance(p, r);
            m->cone[i] = fixasinratio(48, m->dist[i] / 2);
            m->have[i] = true;
        }
        int32_t u = anglegap(m->angle[i], *a);
        if (isoutfield(r)) {
            if (u < (wb < 85 ? wb : 85)) {
                c->blockScore = 0;
                return;
            }
            continue;
        }
        c->blockScore = shot_keepercover(u, wb, fixasinratio(80, dr / 2)) - 30 +
                        ShotRange[rating(p->ratings ? p->ratings->shootingRange : 0)];
        int32_t wallRnd = rnd_match();
        int32_t wall = 152 - 64 + (wallRnd & 15);
        if (wall > *dist / 2)
            wall = *dist / 2;
        int32_t near = r->state == KEEPER_STATE_OUT ? 576 : 480;
        int32_t closeRnd = dr < near ? rnd_match() : 0;
        if (dr < near && (closeRnd & 3) != 0) {
            int32_t lowRnd = rnd_match();
            if ((lowRnd & 1) == 0) {
                c->target[1] = wall;
            } else {
                c->strength = 0;
                c->target[1] = 0;
            }
        } else if (c->blockScore < 51) {
            c->target[1] = wall;
            if (inattackhalf(p) && pitch_inshotzonernd(p) && *dist > 576 && *dist - dr > 384) {
                int32_t chipRnd = rnd_match();
                if ((chipRnd & 3) == 0) {
                    c->strength = *dist / 16 + 228;
                    c->blockScore *= 4;
                    int32_t heightRnd = rnd_match();
                    c->target[1] = 16 * (heightRnd & 3);
                    int32_t depthRnd = rnd_match();
                    c->target[2] = c->target[2] - 48 + 16 * (depthRnd & 7);
                    aim(p, c, range, a, dist);
                }
            }
        }
    }
    if (*dist > 864)
        c->blockScore -= c->blockScore >> 2;
}

} // namespace

int32_t shot_keepercover(int32_t u, int32_t w, int32_t wk)
{
    if (u >= wk)
        return 100;
    if (u <= w)
        return 20;
    int32_t q = (wk - w) >> 2;
    if (u >= w + 3 * q)
        return 80;
    if (u >= w + 2 * q)
        return 60;
    return 40;
}

int shot_choose(PlayerRecord* p, ShotCandidate cand[SHOT_CANDIDATES])
{
    const PitchGeometry& g = pitchgeom;
    TeamRecord* t = p->team;
    TeamRecord* o = t->opponent;
    const PlayerRatings* rt = p->ratings;
    int turnSkill = rating(rt ? rt->skills[9] : 0);
    int32_t factorA = p->line == 4 ? 100 : PassTurnFactorA[turnSkill];
    int32_t factorB = p->line == 4 ? 100 : PassTurnFactorB[turnSkill];
    int32_t discarded = rnd_match();
    (void)discarded;
    int range = rating(rt ? rt->afterRange[0] : 0);
    int32_t rangeDist = ShotDistanceTable[range];

    // One height for all five points; a shooter on the centre of the goal
    // line has no band to draw in and shoots at height 0.
    int32_t d0 = fx_octdist(p->steer.x, g.halfLength - fx_abs(p->steer.z));
    int32_t heightBand = d0 / 2;
    int32_t level = (int32_t)t->aiLevel[0];
    if (heightBand > 152 + 32 * (2 - level))
        heightBand = 152 + 32 * (2 - level);
    int32_t heightRnd = rnd_match();
    int32_t y = heightBand > 0 ? heightRnd % heightBand : 0;
    int32_t z = -16 - g.goalLine[t->end];

    int32_t sideRnd = rnd_match();
    int32_t start = (sideRnd & 1) == 0 ? -196 : 196;
    int32_t step = (sideRnd & 1) == 0 ? 98 : -98;
    int32_t points[5] = {196, 0, 0, 0, 0};
    for (int k = 1; k < 5; k++) {
        int32_t x = start + k * step;
        if (fx_abs(x) < 96)
            x = x > 0 ? 96 : -96;
        points[k] = x;
    }
    static const int Order[5] = {0, 1, 4, 3, 2};

    int32_t goalLine = g.goalLine[t->end ^ 1];
    int32_t postA = fx_atan2(228 - p->steer.x, goalLine - p->steer.z);
    int32_t postB = fx_atan2(-228 - p->steer.x, goalLine - p->steer.z);
    int32_t angleFactor = ShotAngleTable[band(AngleLimits, anglegap(postA, postB) & 1023)][t->style % 5];
    bool inBox = inattackhalf(p) && pitch_inanybox(loco_pos(&p->steer));
    int32_t shootRange = range;

    int best = 0;
    int32_t bestScore = INT32_MIN;
    ConeMemo cones{};
    for (int i = 0; i < SHOT_CANDIDATES; i++) {
        ShotCandidate* c = &cand[i];
        c->target[0] = points[Order[i]];
        c->target[1] = y;
        c->target[2] = z;
        c->strength = -1;
        int32_t a, dist;
        aim(p, c, rangeDist, &a, &dist);
        if (dist > 1728)
            c->blockScore = 0;
        else if (fx_isbehind(a, p->steer.facing) && turnblocked(p, o, a))
            c->blockScore = 0;
        else
            scoreline(p, o, c, rangeDist, &a, &dist, &cones);

        int32_t turn = anglegap(a, p->steer.facing);
        c->facingFactor = turn < 256 ? 100 : turn < 342 ? factorA : factorB;
        int32_t len = dist + 128 - 16 * shootRange;
        c->distanceFactor = DistanceFactor[band(DistanceLimits, len)][t->style % 5];
        if (c->strength > 227 && len >= 960 && len < 1344)
            c->distanceFactor += 50;
        if (inBox)
            c->distanceFactor += 100;
        c->angleFactor = angleFactor;
        int32_t s = ((c->facingFactor * c->blockScore * 655 / 65536 + 3) & ~3);
        if (s != 0)
            s += (c->angleFactor + c->distanceFactor) >> 1;
        c->score = s;
        if (s >= bestScore) {
            bestScore = s;
            best = i;
        }
    }
    return best;
}
