// Kick execution: the 25 kick kinds turned into a target, a distance, a
// loft and a kick class for the kicker's ball action, the aim of pad-aimed
// kicks, the receiver of passes, and the launches at contact.

#include "match/fx.h"
#include "match/kick.h"

#include <cstdio>

#include "cmn/fixdiv.h"
#include "cmn/fixmath.h"
#include "database/fcdbview.h"
#include "match/ball.h"
#include "match/bact.h"
#include "match/bphys.h"
#include "match/cmd.h"
#include "match/ctl.h"
#include "match/flight.h"
#include "match/launch.h"
#include "match/match.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/rnd.h"
#include "match/setp.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamof.h"
#include "match/teamq.h"
#include "system/matchset.h"

namespace {

// The ratings bytes of the kicker's kick power and accuracy.
constexpr int SKILL_KICKPOWER = 12;
constexpr int SKILL_ACCURACY = 2;
// Kicks are aimed from the ball unless it lies farther than this.
constexpr int32_t KICKPOINT_REACH = 320;
// Distance steps of a clearance made instead of a shot from the own half.
constexpr int32_t CLEAR_QUANTUM = 48;
// When set, this bit turns pad aiming off for ordinary kicks; penalties are still aimed with the
// pad.
constexpr uint32_t OPT_PADAIM = 0x10;
// When set, crosses keep the velocity from the solver and the gauge is not spent.
constexpr uint32_t OPT_NOGAUGE = 0x40;

// Indexed by the 0..19 rating. The values are whole units that kick_launch shifts to 16.16, so a
// rating of 10 allows 26.
const int32_t MaxKickSpeed[20] = {20, 21, 22, 23, 23, 23, 24, 24, 24, 25, 26, 27, 28, 29, 29, 30, 30, 30, 30, 30};
// A better rating gives less scatter: 10 gives 26 and 19 gives none.
const int32_t SpreadByAccuracy[20] = {54, 51, 48, 46, 43, 40, 37, 34, 31, 28, 26, 23, 20, 17, 14, 11, 9, 6, 3, 0};
// Pad direction code 0..8 to aim target, tables T1..T6.
const uint8_t PadTargets[6][9] = {{4, 5, 8, 7, 6, 3, 0, 1, 2}, {4, 5, 2, 1, 0, 3, 6, 7, 8},
                                  {4, 1, 2, 5, 8, 7, 6, 3, 0}, {4, 1, 0, 3, 6, 7, 8, 5, 2},
                                  {4, 5, 8, 7, 6, 3, 0, 1, 2}, {4, 5, 2, 1, 0, 3, 6, 7, 8}};
// Grid cells of the two outer columns, three heights on each side; the middle column follows in
// MiddleTargets.
const uint8_t OuterTargets[6] = {0, 3, 6, 2, 5, 8};
const uint8_t MiddleTargets[3] = {1, 4, 7};
// Aim scale by kick kind 0..25.
const Fixed AimScale[KICK_KINDS + 1] = {
    FX_ONE, FX_ONE,     98304,  FX_ONE,     FX_ONE,     FX_ONE,  FX_ONE,  FX_ONE, FX_ONE,
    98304,  98304,      2 << 16, 98304,     98304,      2 << 16, 2 << 16, 2 << 16, 163840,
    2 << 16, FX_ONE,    FX_ONE,  FX_ONE,    FX_ONE / 2, FX_ONE / 2, FX_ONE, 0};

// Filled by kick_initaim, which must run before any aimed kick. The z stays 0 because the goal
// line depends on the team kicking.
PitchPoint aimgrid[9];
KickPrintFn printhook;

void print(const char* line)
{
    if (printhook)
        printhook(line);
    else
        fputs(line, stdout);
}

int32_t rnd() { return rnd_match(); }
// A range of 0 or less gives 0 without drawing, so such a call does not advance the match's random
// sequence.
int32_t rndmod(int32_t n) { return n > 0 ? rnd_match() % n : 0; }

// The player's team: his own link, else his side's record.
TeamRecord* ownteam(const PlayerRecord* p) { return p->team ? p->team : team_recordof(p); }
int32_t& gauge(const PlayerRecord* p) { return kickGauge[team_sideof(p)]; }
bool called(const PlayerRecord* p) { return ownteam(p)->callPlayer == p; }
bool penaltytaker(const PlayerRecord* p) { return p->state == PST_PENALTY || p->state == PST_SHOOTOUTKICK; }
int32_t barvalue() { return pitchgeom.goalHeight; }
int32_t halfgoal() { return pitchgeom.goalWidth / 2; }
// The z of the goal line the team attacks.
// The goal line at the opponents' end: in a shoot-out both teams share an
// end, and every kick goes at that end's goal.
int32_t attackedline(const TeamRecord* t)
{
    uint32_t end = t->opponent ? t->opponent->end : t->end ^ 1;
    return end == 1 ? pitchgeom.halfLength : -pitchgeom.halfLength;
}
// z below 0 belongs to end 0; the centre line itself counts as end 1's half.
bool ownhalf(const PlayerRecord* p) { return ownteam(p)->end == (p->steer.z < 0 ? 0u : 1u); }

int skill(const PlayerRecord* p, int i)
{
    // A player without ratings counts as 10. The clamp keeps the result a valid index into the
    // twenty-entry tables.
    int v = p->ratings ? p->ratings->skills[i] : 10;
    return fx_clamp(v, 0, 19);
}

int viewpercent(const PlayerRecord* p, int byte) { return plr_skillpercent(PV_byte(p->view, byte)); }

// The ball, or the kicker when the ball is far from it.
PitchPoint kickpoint(const PlayerRecord* p)
{
    const PitchPoint& b = matchball.position;
    const PitchPoint* me = loco_pos(&p->steer);
    if (fx_octdist(b.x - me->x, b.z - me->z) > KICKPOINT_REACH)
        return *me;
    return b;
}

void polar(int32_t dist, Angle a, PointDelta* rec)
{
    // dist and a are passed by value, so a record can be rebuilt from its own angle, as
    // kick_longball does.
    PolarVector v;
    fx_polar4(dist, a, &v);
    *rec = {dist, v.x, v.z, fx_anglewrap(a)};
}

void recordto(const PitchPoint* from, const PitchPoint* to, PointDelta* rec)
{
    fx_vecdist(from, to, rec);
    // x goes first, so angle 0 points along positive z, matching the sine for x and cosine for z
    // used elsewhere.
    rec->angle = fx_atan2(rec->dx, rec->dz);
}

int32_t ctldir(const ControllerRecord* c)
{
    int32_t d = c ? c->dirCode : 0;
    // No controller or an unexpected code counts as 0, the centre.
    return d < 0 || d > 8 ? 0 : d;
}

void rebuild()
{
    // The path follows from velocity and spin, so this has to come after the last change to
    // either; both launch functions call it at their end.
    MatchBall& b = matchball;
    bpath_rebuild(&b.path, b.velocity.x, b.velocity.y, b.velocity.z, b.spin, BPATH_SLOTS);
}

void finishlaunch(PlayerRecord* p, int cls)
{
    MatchBall& b = matchball;
    b.flags &= ~BALL_CONTROLLED;
    // Recomputed here because the power step may have replaced the velocity. Code that changes the
    // velocity after this call has to refresh it again.
    b.horizSpeed = fx_octdist(b.velocity.x, b.velocity.z);
    if (p)
        ball_notekick(p, cls);
    b.launchFlag = 0;
}

// The restart or shot power of a human's kick, or a kick the restart flag
// asks for, on top of the solver's velocity.
void applypower(PlayerRecord* p, int cls, bool passOnly)
{
    if (!p || !(p->controller || pst_getrestartflag()))
        return;
    // The request is used up here even when the phase below ends up adding no power.
    pst_setrestartflag(0);
    Fixed speed = 0, vertical = 0;
    int got = 0;
    switch (matchstate.phase) {
    case PHASE_CORNER:
        got = kick_powercorner(p, &speed, &vertical);
        break;
    case PHASE_GOALKICK:
        got = kick_powergoalkick(p, &speed, &vertical);
        p->flags &= ~0x8u;
        break;
    case PHASE_FREEKICK:
        got = kick_powerfreekick(p, &speed, &vertical);
        break;
    default:
        // Passes in open play keep the solver's speed; a restart pass has already been handled by
        // the cases above.
        if (passOnly)
            return;
        if (cls == 3) {
            got = kick_powershot(p, &speed, &vertical);
            break;
        }
        // Apart from shots, only crosses (global class 19) take power from the gauge in open play.
        if (kickstate.globalClass != 19)
            return;
        stat_notekick(p, cls);
        if (matchsettings.optionbits & OPT_NOGAUGE)
            return;
        {
            // A called player kicks at full power, others by the gauge: at 50 the speed is the
            // base plus half the range. The range is divided by 100 first, which keeps the product
            // small.
            int32_t g = called(p) ? 100 : gauge(p);
            speed = kickpower.MIN_POWER_CROSS + kickpower.MAX_POWER_HORIZONTAL_CROSS / 100 * g;
            vertical = kickpower.MIN_POWER_CROSS + kickpower.MAX_POWER_VERTICAL_CROSS / 100 * g;
            gauge(p) = 0;
            got = 1;
        }
        break;
    }
    if (got)
        kick_adjustvelocity(p, speed, vertical);
}

// (speed, vertical) = base + range / 100 x p for the restart's kick choice.
int restartpower(PlayerRecord* p, Fixed base, const Fixed* horiz, const Fixed* vert, Fixed lobBase, Fixed* speed,
                 Fixed* vertical)
{
    int32_t g = gauge(p);
    int mode = setp_launchkind();
    if (g == 0) {
        // A kick without any charge is played as a full-power lob.
        g = 100;
        mode = 2;
    }
    // The gauge and the charging mark are cleared even if the kick choice below is rejected, so
    // the charge cannot carry over to the next kick.
    gauge(p) = 0;
    kickCharging = 0;
    if (mode < 1 || mode > 3)
        return 0;
    // Only the lob, mode 2, has its own base; mode - 1 indexes the ranges in the order pass, lob,
    // shot.
    Fixed b = mode == 2 ? lobBase : base;
    *speed = b + horiz[mode - 1] / 100 * g;
    *vertical = b + vert[mode - 1] / 100 * g;
    return 1;
}

}  // namespace

void kick_setprint(KickPrintFn fn) { printhook = fn; }

int32_t kick_maxspeed(const PlayerRecord* kicker) { return MaxKickSpeed[skill(kicker, SKILL_KICKPOWER)]; }

int32_t kick_shootingpercent(const PlayerRecord* kicker)
{
    // The rating is preferred; without ratings the same percentage comes from the player's view
    // record.
    return plr_skillpercent(kicker->ratings ? kicker->ratings->shootingRange : PV_byte(kicker->view, 34));
}

int32_t kick_spreadbyrating(int rating) { return SpreadByAccuracy[rating < 0 ? 0 : rating > 19 ? 19 : rating]; }

int32_t kick_spreadvalue(const PlayerRecord* kicker) { return SpreadByAccuracy[skill(kicker, SKILL_ACCURACY)]; }

void kick_initaim()
{
    int32_t g2 = halfgoal(), h = barvalue();
    // Aim points lie 36 inside each post and 32 under the bar. Cells run row by row from the top,
    // so cell 5 is the positive x side at half height.
    const int32_t xs[3] = {36 - g2, 0, g2 - 36};
    const int32_t ys[3] = {h - 32, h / 2, 0};
    for (int i = 0; i < 9; i++)
        aimgrid[i] = {xs[i % 3], ys[i / 3], 0};
}

PitchPoint kick_aimtarget(int i) { return aimgrid[fx_clamp(i, 0, 8)]; }

int kick_powercorner(PlayerRecord* kicker, Fixed* speed, Fixed* vertical)
{
    const KickPowerParams& k = kickpower;
    // The order pass, lob, shot must match the values 1..3 of setp_launchkind, since restartpower
    // indexes both arrays by it.
    const Fixed h[3] = {k.MAX_POWER_HORIZONTAL_PASS_CORNER, k.MAX_POWER_HORIZONTAL_LOB_CORNER,
                        k.MAX_POWER_HORIZONTAL_SHOT_CORNER};
    const Fixed v[3] = {k.MAX_POWER_VERTICAL_PASS_CORNER, k.MAX_POWER_VERTICAL_LOB_CORNER,
                        k.MAX_POWER_VERTICAL_SHOT_CORNER};
    return restartpower(kicker, k.MIN_POWER_CORNER, h, v, k.MIN_POWER_CORNER, speed, vertical);
}

int kick_powergoalkick(PlayerRecord* kicker, Fixed* speed, Fixed* vertical)
{
    const KickPowerParams& k = kickpower;
    const Fixed h[3] = {k.MAX_POWER_HORIZONTAL_PASS_GOALKICK, k.MAX_POWER_HORIZONTAL_LOB_GOALKICK,
                        k.MAX_POWER_HORIZONTAL_SHOT_GOALKICK};
    const Fixed v[3] = {k.MAX_POWER_VERTICAL_PASS_GOALKICK, k.MAX_POWER_VERTICAL_LOB_GOALKICK,
                        k.MAX_POWER_VERTICAL_SHOT_GOALKICK};
    return restartpower(kicker, k.MIN_POWER_GOALKICK, h, v, k.MIN_POWER_GOALKICK, speed, vertical);
}

int kick_powerfreekick(PlayerRecord* kicker, Fixed* speed, Fixed* vertical)
{
    const KickPowerParams& k = kickpower;
    const Fixed h[3] = {k.MAX_POWER_HORIZONTAL_PASS_FREEKICK, k.MAX_POWER_HORIZONTAL_LOB_FREEKICK,
                        k.MAX_POWER_HORIZONTAL_SHOT_FREEKICK};
    const Fixed v[3] = {k.MAX_POWER_VERTICAL_PASS_FREEKICK, k.MAX_POWER_VERTICAL_LOB_FREEKICK,
                        k.MAX_POWER_VERTICAL_SHOT_FREEKICK};
    // Unlike corners and goal kicks, a free kick lob has its own base, about 9.2 units.
    return restartpower(kicker, k.MIN_POWER_FREEKICK, h, v, 600000, speed, vertical);
}

int kick_powershot(PlayerRecord* kicker, Fixed* speed, Fixed* vertical)
{
    const KickPowerParams& k = kickpower;
    int32_t g = gauge(kicker);
    // A called player ignores the gauge and shoots by his shooting percentage, capped at 75.
    if (called(kicker)) {
        g = kick_shootingpercent(kicker);
        if (g > 75)
            g = 75;
    }
    // A barely charged shot is lifted to 40, so 10 kicks harder than 11.
    if (g < 11)
        g = 40;
    gauge(kicker) = 0;
    kickCharging = 0;
    *speed = k.MIN_POWER_SHOT + k.MAX_POWER_HORIZONTAL_SHOT / 100 * g;
    *vertical = k.MIN_POWER_SHOT + k.MAX_POWER_VERTICAL_SHOT / 100 * g;
    return 1;
}

// Keeps the direction of the current velocity but gives it new strength, horizontal and vertical
// separately. Unequal values therefore also change the elevation.
void kick_adjustvelocity(PlayerRecord* kicker, Fixed speed, Fixed vertical)
{
    (void)kicker;
    FixedPoint& v = matchball.velocity;
    // A ball at rest has no direction to keep.
    if (!v.x && !v.y && !v.z)
        return;
    Fixed before = fx_veclen3(&v);
    FixedPoint n;
    fx_normalize3(&v, &n);
    FixedPoint out{fixmul(n.x, speed), fixmul(n.y, vertical), fixmul(n.z, speed)};
    Fixed after = fx_veclen3(&out);
    // If the ball got faster, its rise is cut to nine tenths of old over new length: from 20 to 30
    // the vertical part is multiplied by 0.6. The horizontal speed is kept.
    if (after > before && after > 0)
        out.y = fixmul(out.y, fixmul(58982, fixdivwide(before, after)));
    v = out;
}

int32_t kick_freedistance(const PlayerRecord* kicker, Angle angle, int mode)
{
    // The goalkeeper's distance grows with his kick power: a maximum speed of 26 gives (26 + 35) *
    // 16 = 976, or 1856 in mode 2.
    if (kicker->slot == 0)
        return (kick_maxspeed(kicker) + (mode == 2 ? 90 : 35)) * 16;
    if (mode == 2)
        return 1600;
    // Room to the nearest touch line or goal line along the angle; an axis
    // the angle does not move along sets no limit.
    Fixed s = fixsin(angle), c = fixcos(angle);
    int32_t room = 0x7FFFFFFF;
    if (s) {
        int32_t edge = s > 0 ? pitchgeom.halfWidth - kicker->steer.x : pitchgeom.halfWidth + kicker->steer.x;
        // Edge divided by the sine is the distance along the angle to the touch line: 400 away at
        // a sine of one half is 800. A player already outside gets 0, not a negative distance.
        int32_t r = fixdivwide(edge < 0 ? 0 : edge, fx_abs(s));
        room = r < room ? r : room;
    }
    if (c) {
        int32_t edge = c > 0 ? pitchgeom.halfLength - kicker->steer.z : pitchgeom.halfLength + kicker->steer.z;
        int32_t r = fixdivwide(edge < 0 ? 0 : edge, fx_abs(c));
        room = r < room ? r : room;
    }
    // Used for modes without a fixed distance below. 448 is kept free before the line: room 600
    // gives 152 and 2208 gives 1760, while 2209 falls back to 1280 and less than 545 gives 960.
    int32_t d = room < 545 ? 960 : room - 448 <= 1760 ? room - 448 : 1280;
    switch (mode) {
    case 0:
        return 640;
    case 1:
    case 5:
        return 1440;
    case 3:
        return 960;
    case 4:
        return 1920;
    default:
        return d;
    }
}

void kick_longball(PlayerRecord* kicker, PointDelta* record, PitchPoint* target)
{
    // A called player kicks as if the gauge were half full, which gives 960 + 600 = 1560.
    int32_t p = called(kicker) ? 50 : gauge(kicker);
    gauge(kicker) = 0;
    int32_t d = fx_clamp(960 + 1200 * p / 100, 960, 2160);
    // The direction of the record is kept and only its length replaced; the target's height is
    // left to the caller.
    polar(d, record->angle, record);
    const PitchPoint& b = matchball.position;
    target->x = b.x + record->dx;
    target->z = b.z + record->dz;
}

int kick_crosstarget(PlayerRecord* kicker, PointDelta* record, PitchPoint* target)
{
    const PitchPoint& b = matchball.position;
    int c = PV_byte(kicker->view, 31);
    int32_t nearMove, farMove, side;
    // A successful roll uses the full shifts. Otherwise they shrink with the crossing value: 12
    // gives 288, 144 and a sideways shift of only 3.
    if ((rnd() + 1) % 101 <= plr_skillpercent(c)) {
        nearMove = 960;
        farMove = 480;
        side = 384;
    } else {
        nearMove = (c / 2) * 48;
        farMove = (c / 4) * 48;
        side = c / 4;
    }
    int32_t dir = ownteam(kicker)->end == 0 ? 1 : -1;
    // The target moves towards the attacked goal, farther when it lies less than 960 ahead of the
    // ball.
    target->z += dir * (fx_abs(target->z - b.z) < 960 ? nearMove : farMove);
    record->dz = target->z - b.z;
    // Halving both offsets keeps the angle but halves the distance stored at the end; the target
    // stays where it is.
    if (fx_abs(record->dz) < 2 * fx_abs(record->dx)) {
        record->dx >>= 1;
        record->dz >>= 1;
    }
    // The support player is picked by the x from before the sideways shift.
    int32_t xBefore = target->x;
    record->angle = fx_atan2(record->dx, record->dz);
    if (fx_abs(record->angle) < 45) {
        target->x += target->x > b.x ? -side : target->x < b.x ? side : 0;
        record->dx = target->x - b.x;
        record->angle = fx_atan2(record->dx, record->dz);
    }
    record->dist = fx_octdist(record->dx, record->dz);
    PitchPoint at{xBefore, 0, target->z};
    TeamRecord* t = ownteam(kicker);
    PlayerRecord* s = team_nearesttopoint(&at, t, -1, nullptr);
    if (s)
        t->support = s;
    return -1;
}

void kick_overheight(PitchPoint* target, int32_t spread, int32_t g, int32_t r)
{
    if (g < r)
        return;
    // Every full five points over the shooting percentage add 32: 12 points over give 64.
    int32_t over = g - r, w = (over / 5) * 32, h = barvalue(), g2 = halfgoal();
    if (r < 95) {
        // The farther past his percentage, the likelier the miss: 5 points over gives a limit of
        // 75, 16 or more makes it certain.
        int32_t chance = over < 6 ? 75 : over < 11 ? 85 : over <= 15 ? 95 : 100;
        if (rndmod(100) > chance)
            return;
        // With the ball wide of the goal, the aim is also pushed outwards by twice the spread.
        if (fx_abs(matchball.position.x) > g2 + 32) {
            if (target->x < 0)
                target->x = -(g2 - 36 + 2 * spread);
            else if (target->x > 0)
                target->x = g2 - 36 + 2 * spread;
        }
        if (w > 96)
            w = 96;
        // Less than five points over leaves the height alone, though the sideways push above
        // stays.
        if (!w)
            return;
    } else {
        // A shooter at 95 or better overhits only one time in r - 75, so at 95 one in twenty.
        if (rndmod(r - 75) != 0)
            return;
        w = 64;
    }
    int32_t height = h + rndmod(spread) + 3 * over - 32 + w;
    target->y = height < h + 112 ? height : h + 112;
    int32_t d = fx_octdist(fx_abs(matchball.position.x), pitchgeom.halfLength - fx_abs(matchball.position.z));
    // The lowest height of an overhit ball, measured from the bar: the closer the kick, the higher
    // it goes, 224 within 576 units, 208 within 864, then 176.
    int32_t least = h + (d < 576 ? 224 : d < 864 ? 208 : 176);
    if (target->y < least)
        target->y = least;
}

void kick_keepermiss(PlayerRecord* kicker, PitchPoint* target, int32_t spread)
{
    int32_t a = viewpercent(kicker, 34), b = viewpercent(kicker, 24), c = viewpercent(kicker, 30);
    int32_t skillValue;
    // The chance to keep the aim mixes three percentages according to the kick kind; for other
    // kinds the spread itself serves as the chance.
    switch (kickstate.kind) {
    case 6:
        skillValue = (3 * a + b) / 4;
        break;
    case 11:
        skillValue = (a + b) / 2;
        break;
    case 14:
        skillValue = (a + 2 * c) / 3;
        break;
    case 17:
        skillValue = (a + 3 * b) / 4;
        break;
    default:
        skillValue = spread;
        break;
    }
    // The roll is 0..99 and equality keeps the aim, so a value of 80 leaves the target alone 81
    // times in 100.
    if (rndmod(100) <= skillValue)
        return;
    // A target in the upper half is put over the bar, a lower one outside the post on its own
    // side. A low target in the centre stays as it is.
    if (target->y > barvalue() / 2)
        target->y = barvalue() + 32 + spread;
    else if (target->x)
        target->x = (target->x < 0 ? -1 : 1) * (halfgoal() + 28 + spread);
}

int kick_overhit(PlayerRecord* kicker, PitchPoint* target, int32_t* loft, int32_t spread)
{
    int32_t g = gauge(kicker), r = kick_shootingpercent(kicker);
    // A gauge of 50 or less never overhits, whatever the shooting percentage.
    if (g < 51 || g < r)
        return 0;
    int32_t over = g - r, w = (over / 5) * 32;
    if (r > 94) {
        if (rndmod(r - 75) != 0)
            return 0;
        *loft += 350;
        return 1;
    }
    // At a gauge of 80 with 12 points over, the limit is 42, so 43 rolls in 100 overhit. Up to 9
    // points over is forgiven.
    if (over <= 9 || rndmod(100) > over - 50 + g)
        return 0;
    // Twenty or more points over move the target away from height 0 by twice the spread.
    if (over > 19)
        target->y += target->y < 0 ? -2 * spread : 2 * spread;
    if (w)
        *loft += fx_clamp(w, 350, 450);
    return 1;
}

namespace {

// The penalty aim of a computer taker: beside the keeper, or at random.
int penaltyaim(const PlayerRecord* kicker, int* mode, PitchPoint* target)
{
    // One draw serves two choices: its low seven bits give mode 4 in 8 cases of 128, and its low
    // three bits send one kick in eight to the middle column.
    int32_t v = rnd();
    *mode = (v & 127) > 7 ? 0 : 4;
    if ((v & 7) == 0) {
        *target = aimgrid[MiddleTargets[rndmod(3)]];
        return 1;
    }
    TeamRecord* opp = ownteam(kicker)->opponent;
    // The keeper's mark is empty while he puts the ball into play from his
    // hands: the team's goalkeeper stands in, or the goal's centre.
    const PlayerRecord* k = opp ? opp->keeperWithBall : nullptr;
    if (!k && opp)
        k = team_goalkeeper(opp);
    int32_t p = k ? k->steer.x : 0;
    int32_t g2 = halfgoal(), h = barvalue();
    // The farther the keeper stands off centre, the likelier the taker uses the open side: at 64
    // off, 31 draws of 64 exceed 32. Up to 31 he is ignored.
    if (fx_abs(p) > 31 && rndmod(fx_abs(p)) > 32) {
        target->x = p < 1 ? g2 - 36 : 36 - g2;
        // Half the kicks go to mid height, three eighths along the ground and one eighth under the
        // bar.
        target->y = (rnd() & 1) ? h / 2 : (rnd() & 3) == 0 ? h - 32 : 0;
        return 1;
    }
    *target = aimgrid[OuterTargets[rndmod(6)]];
    return 1;
}

}  // namespace

int kick_padtarget(const PlayerRecord* kicker, int32_t code)
{
    const ControllerRecord* c = kicker->controller;
    bool analogue = c && c->analogue;
    bool near = ownteam(kicker)->end == 0 && matchstate.phase != PHASE_SHOOTOUT;
    // Tables come in pairs: ordinary kicks 0, penalties 2, penalties on an analogue pad 4. The
    // second of a pair mirrors the directions for the other end and serves everyone in a
    // shoot-out.
    int table = penaltytaker(kicker) ? (analogue ? 4 : 2) : 0;
    table += near ? 0 : 1;
    // A code from a device or a linked machine outside 0..8 counts as the centre.
    return PadTargets[table][code < 0 || code > 8 ? 0 : code];
}

void kick_padaimed(PlayerRecord* kicker, PointDelta* out, int32_t* loft, int32_t* height, int mode, Fixed scale)
{
    const PitchPoint from = kickpoint(kicker);
    kickstate.kickPoint = from;
    TeamRecord* t = ownteam(kicker);
    bool penalty = penaltytaker(kicker);
    int32_t g2 = halfgoal(), h = barvalue(), L2 = pitchgeom.halfLength;
    PitchPoint target{0, 0, 0};
    // Mode 2 is no shot at the corners: it goes straight ahead from the kicker's own x at a fixed
    // height.
    if (mode == 2) {
        target = {kicker->steer.x, 160, 0};
    } else {
        msv_AEV_notekick(kicker);
        const ControllerRecord* c = kicker->controller;
        // The option cannot take a penalty away from the pad, and mode 6 is always random.
        if (mode != 6 && c && (!(matchsettings.optionbits & OPT_PADAIM) || penalty)) {
            int32_t d = ctldir(c);
            bool analogue = c->analogue != 0;
            if (analogue) {
                char line[32];
                snprintf(line, sizeof line, "ANPAD:%d\n", (int)d);
                print(line);
            }
            target = aimgrid[kick_padtarget(kicker, d)];
            if (penalty && analogue) {
                // The stick length scales the aim by up to 1.05, so a half-pushed stick stays
                // nearer the centre and a full push goes slightly beyond the grid point.
                Fixed deflect = fixmul(fx_clamp(c->stickLength, 0, FX_ONE), 0x10CCC);
                target.x = fixmul(target.x, deflect);
                target.y = fixmul(target.y, deflect);
            }
        } else if (mode == 7) {
            // May change mode to 4, which lengthens the kick further down.
            penaltyaim(kicker, &mode, &target);
        } else if (mode == 6) {
            target = aimgrid[OuterTargets[rndmod(6)]];
        } else {
            // 27 draws in 128 aim at the middle column, the others at the outer ones.
            target = (rnd() & 127) > 100 ? aimgrid[MiddleTargets[rndmod(3)]] : aimgrid[OuterTargets[rndmod(6)]];
        }
    }
    // The goal line attacked, or the near one for a kicker right on it.
    int32_t line = attackedline(t);
    if (fx_abs(fx_abs(kicker->steer.z) - L2) < 160 && fx_abs(kicker->steer.x) < g2 + 80 &&
        (kicker->steer.z < 0) == (line < 0))
        target.z = kicker->steer.z < 0 ? -L2 : L2;
    else
        target.z = line;
    // Ground targets in mode 5 are placed below the ground, from -80 to -319.
    if (mode == 5 && target.y == 0)
        target.y += -80 - rndmod(240);

    Fixed v = fixmul(kick_spreadvalue(kicker), scale);
    // The spread with a quarter added: 26 at a scale of 1.5 is 39, then 48. It is at least 1, so
    // the draws below have a range.
    int32_t s = v + (v >> 2);
    if (s < 1)
        s = 1;
    // The difference of two draws centres the error on 0 and makes large errors rare; with 48 it
    // lies within -47..47.
    int32_t e = rndmod(s) - rndmod(s);
    PointDelta rec;
    recordto(&from, &target, &rec);
    rec.dist += (int32_t)((int64_t)rec.dist * e / 1440);
    // Closer than 1200 the angle error shrinks with the distance, so at 600 it is halved.
    if (rec.dist < 1200)
        e = (int32_t)((int64_t)e * rec.dist / 1200);

    if (penalty) {
        int32_t r = kick_shootingpercent(kicker), g = gauge(kicker);
        // A human penalty charged past the taker's shooting percentage is sent at least 112 above
        // the bar.
        if (kicker->controller && g > r) {
            int32_t over = g - r;
            int32_t lift = fx_clamp((over / 5) * 32, 32, 96);
            if (target.y == 76)
                target.y = 121;
            else if (target.y == 120)
                target.y = 180;
            int32_t up = h + rndmod(s) + over * 3 - 32 + lift;
            target.y = up < h + 112 ? h + 112 : up;
        }
        char text[48];
        snprintf(text, sizeof text, "TX:%d TY:%d\n", (int)target.x, (int)target.y);
        print(text);
        if (target.y < 0)
            target.y = 0;
    } else {
        // The height error grows with distance: draws adding up to 40 lift a kick of 800 by 20.
        // Mode 3 skips it.
        if (mode != 3)
            target.y += (int32_t)((int64_t)rec.dist * (rndmod(s) + rndmod(s) + rndmod(s) + (rnd() & 15)) / 1600);
        bool attacking = (t->end == 0) == (kicker->steer.z > 0);
        // Misses by skill or overcharging apply only in the opponents' half, and only while
        // pitch_inshotzone is false.
        if (!pitch_inshotzone(kicker) && attacking) {
            int32_t r = kick_shootingpercent(kicker), g = gauge(kicker);
            if (called(kicker)) {
                kick_keepermiss(kicker, &target, s);
            } else if (g > 50 && (g != r || g == 100)) {
                // The charge exceeds the percentage by more than the percentage itself, as with 40
                // and 90, so the ball is sent high, and outwards when aimed at a side.
                if (r < g - r) {
                    int32_t w = (rndmod(3) + 2) * 32;
                    if (target.x)
                        target.x = (target.x < 0 ? -1 : 1) * (g2 + w / 2 - 36);
                    target.y = w + 2 * s - 32 + h;
                } else {
                    kick_overheight(&target, s, g, r);
                }
            }
        }
    }
    *height = target.y;
    switch (mode) {
    case 2:
        *loft = ((rnd() & 7) + 12) * 16 + rec.dist / 32;
        break;
    case 4:
        *loft = -1;
        // Mode 4 aims 1.75 times as far in the same direction.
        rec.dist = (rec.dist * 7) >> 2;
        break;
    case 3: {
        (void)rnd();
        // The loft uses the distance from before the shift: 1600 gives 100 + 228 = 328. The target
        // itself moves by -48 to +64 along z.
        int32_t before = rec.dist;
        target.z += -48 + (rnd() & 7) * 16;
        *loft = fx_clamp(before / 16 + 228, 160, 400);
        recordto(&from, &target, &rec);
        break;
    }
    default:
        *loft = -1;
        break;
    }
    Angle a = fx_anglewrap(rec.angle + e);
    // Mode 2 ignores the distance to its target and kicks 1440 to 2880 in its direction.
    int32_t dist = mode == 2 ? ((rnd() & 15) + 15) * 96 : rec.dist;
    polar(dist, a, out);
}

// Finds the team-mate to aim at and writes the way to him into out; with nobody found, out
// describes a kick into the chosen direction. When it sets noReceiver to 1 or 2 it returns before
// writing out, and the caller must aim a shot instead.
PlayerRecord* kick_choosereceiver(PlayerRecord* kicker, PointDelta* out, int mode, int restriction, int humanMode,
                                  PlayerRecord* forced)
{
    (void)restriction;
    TeamRecord* t = ownteam(kicker);
    const MatchBall& b = matchball;
    // Another player is taking the restart: this kicker has nobody to aim at.
    if (!kicker->controller && t->restartTaker && t->restartTaker != kicker && t->restartTaker != forced) {
        *out = {0, 0, 0, 0};
        return nullptr;
    }
    PlayerRecord* receiver = forced;
    Angle dir = kicker->steer.facing;
    if (kicker->controller) {
        const ControllerRecord* c = kicker->controller;
        // An analogue aim stored earlier wins over the present stick, then the pad direction, then
        // the facing. The result is stored again, so the aim stays the same until it is cleared.
        if (c->analogue && kicker->action.storedAim != BACT_NOAIM)
            dir = kicker->action.storedAim;
        else if (ctldir(c))
            dir = fx_atan2(c->dirX, c->dirZ);
        kicker->action.storedAim = dir;
    }
    if (!forced) {
        // A ball in the air is passed on from where it comes down.
        bool fromLanding = mode == 1 || mode == 2 || mode == 7 || called(kicker);
        receiver = pst_searchdirection(kicker, fromLanding ? &b.landingPoint : &b.position, dir, mode);
        // A human's cross goes where he points, so the receiver found is dropped.
        if (kicker->controller && humanMode == 1)
            receiver = nullptr;
    }
    PitchPoint target;
    if (receiver) {
        int32_t dist = fx_octdist(receiver->steer.x - b.position.x, receiver->steer.z - b.position.z);
        // The pass leads the receiver by an eighth of its length along his movement: 800 away
        // gives 100.
        int32_t lead = dist / 8;
        PolarVector v;
        fx_polar(lead << 16, receiver->steer.moveDir, &v);
        int32_t W2 = pitchgeom.halfWidth, L2 = pitchgeom.halfLength;
        // The point stays at least 80 inside the touch line, and below 160 or more from the goal
        // line, so the lead cannot carry the pass out of play.
        target.x = fx_clamp(receiver->steer.x + (v.x >> 16), -(W2 - 80), W2 - 80);
        target.z = fx_clamp(receiver->steer.z + (v.z >> 16), -(L2 - lead / 8 - 160), L2 - lead / 4 - 160);
        target.y = 0;
    } else {
        int32_t L2 = pitchgeom.halfLength;
        // How far the kicker stands beyond the middle line on his attacking side; negative in his
        // own half.
        int32_t into = t->end == 0 ? kicker->steer.z - pitchgeom.middleLine[1] : pitchgeom.middleLine[0] - kicker->steer.z;
        if (kickstate.noReceiver != -1 && (mode == 0 || mode == 1 || mode == 4) && into > pitchgeom.length / 8 &&
            fx_abs(kicker->steer.x) < pitchgeom.boxHalfWidth) {
            // Close in front of goal a pass without receiver becomes a shot: 2 asks perform for
            // kind 2, 1 for kind 1. A caller that has set -1 rules this out.
            if (mode == 0 && fx_abs(kicker->steer.z) > L2 - 960 && fx_abs(kicker->steer.x) < 320) {
                kickstate.noReceiver = 2;
                return nullptr;
            }
            if (mode != 0 && fx_abs(kicker->steer.z) > L2 - 1680) {
                kickstate.noReceiver = 1;
                return nullptr;
            }
        }
        int32_t d = mode == 7 ? out->dist : kick_freedistance(kicker, dir, mode);
        fx_projectfrom(&b.position, d, dir, &target);
        target.y = 0;
    }
    recordto(&b.position, &target, out);
    return receiver;
}

void kick_launch(PlayerRecord* kicker, const PointDelta* record, int32_t power, int32_t aux, int32_t spin,
                 int kickClass)
{
    MatchBall& b = matchball;
    Fixed speedLimit = 40 << 16, verticalLimit = 35 << 16;
    if (kickClass == 4) {
        Fixed s = fixtablecurve(fixmul(b.velocity.y, b.velocity.y) + fixmul(b.horizSpeed, b.horizSpeed));
        int heading = kicker && kicker->ratings ? kicker->ratings->skills[6] : 0;
        // A class 4 kick draws on the incoming ball: 0.65 of s, a quarter of the rating and 9.5,
        // at most 23.5. With s at 10 and a rating of 12 that is 6.5 + 3 + 9.5 = 19, and 7 for the
        // vertical limit.
        speedLimit = fixmul(42598, s) + ((heading / 4) << 16) + 0x98000;
        if (speedLimit > 0x178000)
            speedLimit = 0x178000;
        verticalLimit = fixmul(26214, s) + (3 << 16);
        if (verticalLimit > (10 << 16))
            verticalLimit = 10 << 16;
    }
    // The kicker's own maximum comes last, so it also caps class 4.
    if (kicker && speedLimit > (kick_maxspeed(kicker) << 16))
        speedLimit = kick_maxspeed(kicker) << 16;
    FixedPoint here = b.positionFx;
    ball_place(&here, 0, 1);
    b.spin = spin;
    // A shot from the own half is no shot: the ball is cleared upfield.
    if (kickClass == 3 && kicker && ownhalf(kicker) && matchstate.phase != PHASE_SHOOTOUT) {
        // The next multiple of 48 beyond the ball's distance from the middle: 1000 gives 21 * 48 =
        // 1008.
        int32_t d = (fx_abs(b.position.z) / CLEAR_QUANTUM + 1) * CLEAR_QUANTUM;
        PitchPoint to;
        fx_projectfrom(loco_pos(&kicker->steer), d, kicker->steer.facing, &to);
        to.y = 0;
        PointDelta rec;
        recordto(&b.position, &to, &rec);
        // Class 1 does not enter this branch again, so the call nests only once. It finishes the
        // launch completely, and only the gauge is left to clear.
        kick_launch(kicker, &rec, 336, 85, spin, 1);
        gauge(kicker) = 0;
        return;
    }
    kickstate.kickPoint = b.position;
    // record gives the horizontal offset and aux the height at the target; whole units become
    // 16.16.
    FixedPoint to{fx_wrapshl(b.position.x + record->dx, 16), fx_wrapshl(aux, 16),
                  fx_wrapshl(b.position.z + record->dz, 16)};
    int32_t dist = fixlength(record->dx, record->dz);
    if (dist < 16) {
        // Too short to have a usable direction. kick_adjustvelocity leaves a resting ball alone,
        // so power added below does not move it.
        b.velocity = {0, 0, 0};
    } else if (kickClass == 2 || kickClass == 14) {
        // ball_launchpass does its own power, bookkeeping and path, so nothing below may run for a
        // pass.
        ball_launchpass(kicker, record);
        return;
    } else if (power >= 1) {
        ball_solvelob(&b.positionFx, &to, spin, fx_wrapshl(power, 16), 0, speedLimit, verticalLimit, &b.velocity);
    } else {
        ball_solvecapped(&b.positionFx, &to, spin, speedLimit, verticalLimit, &b.velocity);
    }
    applypower(kicker, kickClass, false);
    // A computer player's shot from the attacking half gets fixed strengths of about 38.5 and 30.9
    // units, on top of whatever applypower did.
    if (kickClass == 3 && kicker && !kicker->controller && !ownhalf(kicker))
        kick_adjustvelocity(kicker, 2525000, 2025000);
    finishlaunch(kicker, kickClass);
    // Class 12 keeps 0.35 of its horizontal speed and stays flat. horizSpeed has to be refreshed
    // because finishlaunch has already stored it.
    if (kickClass == 12) {
        b.velocity.x = fixmul(b.velocity.x, 22938);
        b.velocity.z = fixmul(b.velocity.z, 22938);
        b.velocity.y = 0;
        b.horizSpeed = fx_octdist(b.velocity.x, b.velocity.z);
    }
    rebuild();
    if (kickstate.globalClass == 19)
        kickstate.globalClass = 5;
}

void ball_launchpass(PlayerRecord* kicker, const PointDelta* record)
{
    MatchBall& b = matchball;
    b.spin = 0;
    FixedPoint here = b.positionFx;
    ball_place(&here, 0, 1);
    // A pass starts from the ground, so a ball in the air is put down first.
    if (b.positionFx.y > 0) {
        here = b.positionFx;
        here.y = 0;
        ball_place(&here, 0, 1);
    }
    PitchPoint target{b.position.x + record->dx, 0, b.position.z + record->dz};
    FixedPoint to{fx_wrapshl(target.x, 16), 0, fx_wrapshl(target.z, 16)};
    int32_t dist = fixlength(record->dx, record->dz);
    if (dist < 481) {
        // Up to 480 the ball rolls: the time along the ground fixes the ticks, the solver finds a
        // velocity for them, and its vertical part is dropped.
        Fixed t = ball_groundtime(fx_wrapshl(dist, 16), 5 << 16);
        int32_t ticks = flight_roundticks(t);
        ball_solvelaunch(&b.positionFx, &to, ticks, 50 << 16, &b.velocity);
        b.velocity.y = 0;
        b.flightTicks = ticks;
    } else {
        // The first row whose rollLimit covers the distance is taken, so the table must be in
        // rising order; beyond its end the last row serves.
        const LobEntry* e = &flightlob[FLIGHT_LOBS - 1];
        for (int i = 0; i < FLIGHT_LOBS; i++)
            if (flightlob[i].rollLimit >= dist) {
                e = &flightlob[i];
                break;
            }
        // Scales the row's horizontal speed to the wanted distance: 540 with a rollDistance of 600
        // gives 0.9. The row's rise and ticks are used unchanged.
        Fixed h = e->rollDistance > 0 ? fixdivwide(fx_wrapshl(dist, 16), e->rollDistance) : 0;
        Angle a = fx_atan2(record->dx, record->dz);
        b.velocity = {fixmul(h, fixsin(a)), e->vy, fixmul(h, fixcos(a))};
        b.flightTicks = e->rollTick;
        b.flags |= BALL_LANDINGFIXED;
    }
    b.landingPoint = target;
    applypower(kicker, 2, true);
    finishlaunch(kicker, 2);
    // Open-play passes are made faster and flatter by the multiplier, except after a class 4
    // action and for a computer goalkeeper.
    if (matchstate.phase == PHASE_OPENPLAY && kicker && kicker->action.kickClass != 4 &&
        (kicker->controller || kicker->slot != 0)) {
        Fixed f = kickpower.PASS_POWER_MULTIPLIER;
        // Below 160 the factor slides towards 1.35, which it reaches at distance 0; at 80 it is
        // halfway between.
        if (dist < 160)
            f -= (int32_t)((int64_t)(f - 88474) * (160 - dist) / 160);
        b.velocity.x = fixmul(b.velocity.x, f);
        b.velocity.z = fixmul(b.velocity.z, f);
        b.velocity.y = fixdivwide(b.velocity.y, f);
        b.horizSpeed = fx_octdist(b.velocity.x, b.velocity.z);
    }
    if (kicker) {
        stat_notekick(kicker, 2);
        if (kickstate.globalClass == 8) {
            int32_t p = called(kicker) ? 50 : gauge(kicker);
            // A through pass takes its horizontal strength from the gauge, with 50 for a called
            // player. This follows the multiplier, so the gauge decides the final speed.
            kick_adjustvelocity(kicker, kickpower.MIN_POWER_THRUPASS + kickpower.MAX_POWER_HORIZONTAL_THRUPASS / 100 * p,
                                b.velocity.y);
            gauge(kicker) = 0;
            kickstate.globalClass = 5;
            b.horizSpeed = fx_octdist(b.velocity.x, b.velocity.z);
        }
        // Every pass waits for its completion, whether or not the support
        // word still names a receiver when the ball leaves.
        if (kicker->ratings)
            kicker->ratings->passes++;
        kicker->flags |= PLF_PASSPENDING;
    }
    // Last, because the power, the multiplier and the through pass all change the velocity.
    rebuild();
}

namespace {

// A kind's loft is loftBase plus the distance over loftDivisor: row 4 at 1200 gives 96 + 100 =
// 196.
struct KindRow {
    int8_t kickClass, motionClass;
    int16_t minDist, maxDist;   // 0, 0: no limit
    int16_t loftBase, loftDivisor;  // divisor 0: the loft comes from elsewhere
};

// By kick kind 1..25.
const KindRow KindRows[KICK_KINDS + 1] = {
    {1, 1, 480, 2880, 96, 12},  // 0: not a kind
    {1, 1, 480, 1600, 0, 0},    {2, 0, 192, 1680, 0, 32},    {1, 1, 0, 0, 178, 3},      {1, 1, 480, 2880, 96, 12},
    {2, 0, 192, 1680, 0, 32},   {3, 2, 480, 2160, 0, 0},    {1, 1, 480, 2880, 96, 12}, {2, 0, 192, 1680, 0, 32},
    {6, 4, 160, 1920, 0, 0},    {6, 4, 480, 2880, 128, 8},  {6, 4, 320, 1920, 0, 0},   {4, 6, 480, 1440, 128, 8},
    {4, 6, 80, 1440, 0, 0},     {4, 6, 240, 1680, 0, 0},    {5, 5, 320, 1920, 142, 32}, {5, 5, 320, 1920, 142, 32},
    {5, 5, 320, 1920, 0, 0},    {1, 1, 480, 2880, 0, 0},    {1, 1, 480, 2880, 160, 12}, {1, 1, 480, 2880, 160, 12},
    {3, 2, 480, 2160, 0, 0},    {2, 0, 192, 1680, 0, 32},   {1, 1, 480, 2880, 96, 12}, {1, 1, 480, 2880, 96, 12},
    {9, 11, 192, 0, 146, 24}};

bool ispass(int kind)
{
    // These kinds share the receiver search in perform. Kind 25 also searches but has its own
    // branch, because its receiver can be forced.
    switch (kind) {
    case 4: case 5: case 7: case 8: case 9: case 10: case 12: case 13: case 15: case 16: case 19: case 20:
        return true;
    default:
        return false;
    }
}

void perform(PlayerRecord* kicker, int kind, int32_t aux)
{
    if (kind < 1 || kind > KICK_KINDS)
        return;
    KickState& ks = kickstate;
    ks.kind = kind;
    bphys_setbouncespin(0, 1.0f);
    TeamRecord* t = ownteam(kicker);
    int actionKind = LAUNCH_GENERAL;
    int32_t loft = 0, height = 0;
    PointDelta rec{0, 0, 0, 0};
    PlayerRecord* receiver = nullptr;
    ks.noReceiver = 0;
    ks.globalClass = 5;

    if (kind == 1 || kind == 23 || kind == 2 || kind == 22) {
        kick_padaimed(kicker, &rec, &loft, &height, kind == 1 || kind == 23 ? 3 : 4, AimScale[kind]);
    } else if (kind == 3) {
        // Kind 3 is played to the kicker himself, 48 ahead of him.
        receiver = kicker;
        height = 114;
        polar(48, kicker->steer.facing, &rec);
    } else if (ispass(kind)) {
        // Kept until the launch: 8 makes ball_launchpass add through-pass power, 19 makes
        // applypower add cross power.
        ks.globalClass = kind == 7 || kind == 8 ? 8 : kind == 19 || kind == 20 ? 19 : 5;
        int restriction = kind == 7 || kind == 8 ? 1 : kind == 19 || kind == 20 ? 3 : kind == 9 || kind == 13 ? 0 : 2;
        int mode;
        if (kind == 5 || kind == 8 || kind == 9 || kind == 16) {
            mode = 0;
        } else if (kind == 13) {
            mode = 3;
        } else if (kind == 12) {
            mode = 5;
            height = 85;
        } else if (kind == 19 || kind == 20) {
            mode = 4;
            height = 85;
        } else {
            mode = 1;
            height = 85;
        }
        // Kinds marked -1 remain passes even close to goal without a receiver.
        ks.noReceiver = kind == 9 || kind == 10 || kind == 12 || kind == 13 ? -1 : 0;
        int humanMode = kicker->controller && (kind == 19 || kind == 20) ? 1 : 0;
        if (!kicker->controller && t->restartTaker && t->restartTaker != kicker)
            return;
        receiver = kick_choosereceiver(kicker, &rec, mode, restriction, humanMode, nullptr);
        if (ks.noReceiver == 2) {
            // The pass has become a shot. kind itself is changed so that the row, the loft and the
            // stored kind below all belong to the shot.
            kind = 2;
            kick_padaimed(kicker, &rec, &loft, &height, 4, 98304);
            } else if (ks.noReceiver == 1) {
            kind = 1;
            kick_padaimed(kicker, &rec, &loft, &height, 3, FX_ONE);
            }
        ks.kind = kind;
    } else if (kind == 6 || kind == 11 || kind == 14 || kind == 17 || kind == 21) {
        int mode = !kicker->controller ? 1 : kind == 14 || kind == 17 ? 5 : 0;
        kick_padaimed(kicker, &rec, &loft, &height, mode, AimScale[kind]);
    } else if (kind == 18) {
        kick_padaimed(kicker, &rec, &loft, &height, 2, AimScale[kind]);
    } else if (kind == 25) {
        height = 85;
        if (!kicker->controller && t->restartTaker && t->restartTaker != kicker)
            return;
        receiver = kick_choosereceiver(kicker, &rec, 0, 0, 0, matchstate.setPieceTakerB);
    } else {
        // 24: a long kick along the facing.
        polar(kick_freedistance(kicker, kicker->steer.facing, 1), kicker->steer.facing, &rec);
        height = 85;
    }
    if (kicker->state == PST_THROWIN)
        height = 85;

    const KindRow& row = KindRows[kind];
    int cls = row.kickClass, motion = row.motionClass, flag = 0;
    int32_t d = rec.dist;
    int32_t maxDist = row.maxDist;
    if (kind == 25) {
        // Every thrower's percentage lies in 35..100: the range always reaches
        // the longest throw.
        int32_t r = fx_clamp(plr_skillpercent(skill(kicker, SKILL_KICKPOWER)) - 5, 0, 10);
        maxDist = kickpower.THROW_IN_MIN_DIST + (kickpower.THROW_IN_MAX_DIST - kickpower.THROW_IN_MIN_DIST) / 10 * r;
    }
    // A row with both limits 0 leaves the distance free, while kind 25 takes its upper limit from
    // the computation above.
    if (row.minDist || maxDist)
        d = fx_clamp(d, row.minDist, maxDist);
    if (kind == 9) {
        // Kind 9 gets one per 64 units of distance and at least 16: 1500 gives 23, and 1087 still
        // gives 16.
        loft = ((d & ~63) > 1024 ? d / 64 : 16) << 16;
        height = -16;
        actionKind = LAUNCH_CAPPED;
    } else if (kind == 13) {
        loft = (d > 15 ? d : 15) << 16;
        height = 0;
        actionKind = LAUNCH_CAPPED;
    } else if (kind == 21) {
        loft = 19;
    } else if (kind == 18) {
        loft = 456;
    } else if (row.loftDivisor && kind != 2) {
        // Kinds 10 and 12 add the caller's aux: 20 + 128 + 960 / 8 = 268.
        loft = (kind == 10 || kind == 12 ? aux + row.loftBase : row.loftBase) + d / row.loftDivisor;
    }
    if (kind == 12 || kind == 13 || kind == 14)
        flag = 1;
    // Rebuilt so that the offsets agree with the limited distance.
    polar(d, rec.angle, &rec);

    t->support = receiver;
    PitchPoint from = kickpoint(kicker);
    PitchPoint target{from.x + rec.dx, height, from.z + rec.dz};
    // Kind 8 replaces the target found so far with one from kick_crosstarget, which may also name
    // a new support player.
    if (kind == 8) {
        kick_crosstarget(kicker, &rec, &target);
        cls = 2;
        loft = -1;
    } else if (cls == 1 && ks.globalClass != 19) {
        kick_longball(kicker, &rec, &target);
        loft = 342;
    }
    // Preparing only stores the kick. It stops before the support player is chosen again by
    // nearness to the target.
    if (ks.prepareOnly) {
        bact_storekick(kicker, actionKind, 1, &target, loft, 0, 0);
        return;
    }
    PlayerRecord* near = team_nearesttopoint(&target, t, -1, nullptr);
    if (near)
        t->support = near;
    int modeValue = kind == 1 ? 2 : kind == 3 || kind == 25 ? 0 : 3;
    bact_preparekick(kicker, &rec, actionKind, 1, &target, loft, 0, 0, cls, motion, flag, modeValue);
}

}  // namespace

void kick_perform(PlayerRecord* kicker, int kind, int32_t aux)
{
    kickstate.prepareOnly = 0;
    perform(kicker, kind, aux);
}

void kick_prepareonly(PlayerRecord* kicker, int kind, int32_t aux)
{
    kickstate.prepareOnly = 1;
    // Clears the aim kept from earlier, so the direction is taken from the pad or the facing as
    // they are now.
    kicker->action.storedAim = BACT_NOAIM;
    perform(kicker, kind, aux);
    // perform can return early, so the mark is cleared here and not inside it.
    kickstate.prepareOnly = 0;
}
