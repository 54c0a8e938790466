// Pitch geometry and the tests against it.
#include "match/pitch.h"

#include "match/ball.h"
#include "match/form.h"
#include "match/rnd.h"
#include "match/stat.h"
#include "match/team.h"

// One shared record holds the pitch dimensions. pitch_init derives them from a size setting, and
// the tests and spot helpers below read them unchecked, so it must run first. Coordinates start at
// the centre spot, so many tests fold both halves together with absolute values, while pitch_inbox
// and pitch_ingoalarea pick the sign of z by end. The shot-zone tests add a player's rating to the
// geometry, and pitch_avoidbox also reads the live ball position.
PitchGeometry pitchgeom;

const int32_t ShotRange[20] = {2, 3, 3, 3, 5, 5, 5, 7, 7, 9, 12, 15, 20, 22, 24, 24, 25, 26, 26, 26};

namespace {

// Width and length by setting 0..4.
const int32_t kSizes[5][2] = {{4080, 5664}, {3840, 5376}, {3648, 5088}, {3600, 4800}, {3648, 5088}};

int32_t absv(int32_t v) { return fx_abs(v); }

// The player's shooting-range rating as a table index.
int rangerating(const PlayerRecord* player)
{
    // A player without ratings counts as rating 0, the shortest range; the cap at 19 keeps the
    // index inside ShotRange.
    int r = player->ratings ? player->ratings->shootingRange : 0;
    return r > 19 ? 19 : r;
}

// The zone test, with the zone line and the width limit of its wedge.
int inzone(const PlayerRecord* player, int32_t zoneLine, int32_t limit)
{
    const PitchGeometry& g = pitchgeom;
    int32_t ax = absv(player->steer.x), az = absv(player->steer.z);
    // Straight in front of the goal area, depth past the zone line is enough; the goal line is not
    // tested here.
    if (az > zoneLine && ax < g.goalAreaHalfWidth)
        return 1;
    // The wedge narrows towards the goal line. With halfLength 2544, ax 900 is 420 outside the
    // goal area: inside at az 2000 (420 < 544), outside at az 2200 (420 >= 344).
    if (az <= zoneLine || ax >= limit)
        return 0;
    // A 45-degree wedge from the sides of the goal area to the goal line.
    return ax - g.goalAreaHalfWidth < g.halfLength - az;
}

}  // namespace

void pitch_init(int setting)
{
    PitchGeometry& g = pitchgeom;
    // Setting 5 passes this check because it keeps the width and length already in the record,
    // falling back to size 2 if either is zero.
    if (setting < 0 || setting > 5)
        setting = 2;
    if (setting < 5) {
        g.width = kSizes[setting][0];
        g.length = kSizes[setting][1];
    } else if (g.width == 0 || g.length == 0) {
        g.width = kSizes[2][0];
        g.length = kSizes[2][1];
    }
    g.boxWidth = 2112;
    g.boxDepth = 864;
    g.spotDistance = 576;
    g.goalAreaWidth = 960;
    g.goalAreaDepth = 288;
    g.goalHeight = 152;
    g.goalWidth = 456;
    g.netTopDepth = 76;
    g.netDepth = 152;
    g.postThickness = 6;
    g.barThickness = 6;
    g.centreRadius = 384;
    // The halves come before the lines derived from them. Size 2 gives halfLength 2544, boxLine
    // 1680 and goalAreaLine 2256.
    g.halfWidth = g.width / 2;
    g.halfLength = g.length / 2;
    g.boxHalfWidth = g.boxWidth / 2;
    g.boxLine = g.halfLength - g.boxDepth;
    g.goalAreaHalfWidth = g.goalAreaWidth / 2;
    g.goalHalfWidth = g.goalWidth / 2;
    g.goalAreaLine = g.halfLength - g.goalAreaDepth;
    g.centreSpot = {0, 0, 0};
    g.penaltySpot[0] = {0, 0, -(g.halfLength - g.spotDistance)};
    g.penaltySpot[1] = {0, 0, g.halfLength - g.spotDistance};
    g.goalLine[0] = -g.halfLength;
    g.goalLine[1] = g.halfLength;
    g.middleLine[0] = -(g.length / 8);
    g.middleLine[1] = g.length / 8;
    g.lengthFifth = g.length / 5;
    g.widthQuarter = g.width / 4;
    g.lengthQuarter = g.length / 4;
    g.widthThird = g.width / 3;
    g.lengthThird = g.length / 3;
    g.halfBoxDepth = g.boxDepth / 2;
    g.goalCentre[0] = {0, 0, -g.halfLength};
    g.goalCentre[1] = {0, 0, g.halfLength};
    // Comes last, once every dimension above has its new value.
    form_scale();
}

void pitch_setrefpoints(const PitchPoint* a, const PitchPoint* b, const PitchPoint* c, const PitchPoint* d)
{
    // The arguments alternate: a and c are stored by end, b and d by team. All four are
    // dereferenced, so none may be null.
    pitchgeom.endPoint[0] = *a;
    pitchgeom.teamPoint[0] = *b;
    pitchgeom.endPoint[1] = *c;
    pitchgeom.teamPoint[1] = *d;
}

int pitch_onpitch(const PitchPoint* p)
{
    // A point exactly on a line is on the pitch; height is ignored.
    return absv(p->x) <= pitchgeom.halfWidth && absv(p->z) <= pitchgeom.halfLength;
}

void pitch_clamp(PitchPoint* p)
{
    const PitchGeometry& g = pitchgeom;
    if (p->x > g.halfWidth)
        p->x = g.halfWidth;
    if (p->x < -g.halfWidth)
        p->x = -g.halfWidth;
    if (p->z > g.halfLength)
        p->z = g.halfLength;
    if (p->z < -g.halfLength)
        p->z = -g.halfLength;
}

int pitch_inanybox(const PitchPoint* p)
{
    // The front and side lines are outside here, and nothing limits the depth behind the goal
    // line.
    return absv(p->z) > pitchgeom.boxLine && absv(p->x) < pitchgeom.boxHalfWidth;
}

int pitch_inanygoalarea(const PitchPoint* p)
{
    int32_t az = absv(p->z);
    return az > pitchgeom.goalAreaLine && az <= pitchgeom.halfLength && absv(p->x) < pitchgeom.goalAreaHalfWidth;
}

int pitch_inbox(int end, const PitchPoint* p)
{
    const PitchGeometry& g = pitchgeom;
    // Unlike pitch_inanybox, this counts the lines as inside and rejects points behind the goal
    // line.
    if (absv(p->x) > g.boxHalfWidth || absv(p->z) > g.halfLength)
        return 0;
    return end == 1 ? p->z >= g.halfLength - g.boxDepth : p->z <= g.boxDepth - g.halfLength;
}

int pitch_ingoalarea(int end, const PitchPoint* p)
{
    const PitchGeometry& g = pitchgeom;
    if (absv(p->x) > g.goalAreaHalfWidth || absv(p->z) > g.halfLength)
        return 0;
    return end == 1 ? p->z >= g.halfLength - g.goalAreaDepth : p->z <= g.goalAreaDepth - g.halfLength;
}

int pitch_ingoal(int end, const PitchPoint* p)
{
    const PitchGeometry& g = pitchgeom;
    int32_t line = absv(g.goalLine[end == 1 ? 1 : 0]);
    int32_t az = absv(p->z);
    return absv(p->x) <= g.goalHalfWidth && p->y <= g.goalHeight && az >= line && az <= line + g.netDepth;
}

void pitch_cornerspot(const PitchPoint* p, PitchPoint* out)
{
    int32_t x = pitchgeom.halfWidth - 16, z = pitchgeom.halfLength - 28;
    *out = {p->x < 0 ? -x : x, 0, p->z < 0 ? -z : z};
}

void pitch_goalkickspot(const PitchPoint* p, PitchPoint* out)
{
    // The spot lies 32 inside the front line of the goal area; for size 2 that is x 464, z 2288. A
    // zero coordinate takes the positive side.
    int32_t x = pitchgeom.goalAreaHalfWidth - 16, z = pitchgeom.halfLength - pitchgeom.goalAreaDepth + 32;
    *out = {p->x < 0 ? -x : x, 0, p->z < 0 ? -z : z};
}

int pitch_inshotzone(const PlayerRecord* player)
{
    // Yards become units: rating 10 gives 12 * 48 = 576 in front of the box line.
    int32_t d = ShotRange[rangerating(player)] * 48;
    return inzone(player, pitchgeom.boxLine - d, pitchgeom.boxHalfWidth + 480);
}

int pitch_inshotzonernd(const PlayerRecord* player)
{
    int32_t half = ShotRange[rangerating(player)] / 2;
    int32_t r = rnd_match();
    int32_t depth = half > 0 ? r % half : 0;
    return inzone(player, pitchgeom.boxLine - 240 - 48 * depth, pitchgeom.boxHalfWidth + 144);
}

void pitch_avoidbox(int end, const PitchPoint* from, PitchPoint* target)
{
    const PitchGeometry& g = pitchgeom;
    if (absv(from->z) < g.boxLine - 144)
        return;
    int32_t bz = matchball.position.z;
    // Nothing is changed while the ball is in the other half from the player.
    if ((from->z >= 1 && bz < 0) || (from->z < 0 && bz > 0))
        return;
    PitchPoint step = *from;
    // Looks 32 units ahead towards the target; only a step that enters the box, widened by 32,
    // changes the target.
    fx_projectfrom(from, 32, fx_atan2(fx_wrapsub(target->x, from->x), fx_wrapsub(target->z, from->z)), &step);
    if (absv(step.z) <= g.boxLine - 32 || absv(step.x) >= g.boxHalfWidth + 32)
        return;
    // From beside the box the target moves out past the side line, on the target's own side.
    // Otherwise it is pulled back in front of the box, and only at the given end.
    if (absv(from->x) >= g.boxHalfWidth)
        target->x = target->x < 1 ? -(g.boxHalfWidth + 32) : g.boxHalfWidth + 32;
    else if (end != 0 && target->z > 0)
        target->z = g.boxLine - 32;
    else if (end == 0 && target->z < 0)
        target->z = -(g.boxLine - 32);
}
