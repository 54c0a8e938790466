// Set-piece taking: who takes the throw-in, corner, goal kick or free kick
// and who is the second taker, the aim a human shapes (direction,
// elevation, bend and power, or a free aim spot, or the second taker), the
// taker's stance behind the ball, and the launch values the kick commands
// and the restart sequences use.
#include "match/fx.h"
#include "match/setp.h"

#include "cmn/fixdiv.h"
#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/ctl.h"
#include "match/evt.h"
#include "match/kick.h"
#include "match/launch.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/plan.h"
#include "match/pst.h"
#include "match/team.h"
#include "match/teamq.h"

namespace {

// Fired as the set piece enters mode 1, 3 and 2 respectively; setp_reset fires none of them.
enum : int { EVT_AIMMODE = 22, EVT_SPOTMODE = 23, EVT_TAKERMODE = 24 };
// Aim angles count 1024 to a full turn, so 171 is about 60 degrees of bend either way.
constexpr int32_t CURL_MAX = 171;
// The same angle units: 9 is about 3 degrees, 57 about 20, and the goal kick's higher floor of 26
// about 9.
constexpr int32_t ELEV_MIN = 9, ELEV_MAX = 57, ELEV_MIN_GOALKICK = 26;
constexpr Fixed POWER_START = 19661;   // 0.3

// Raw pad bits the aim reads.
enum : uint32_t { PAD_RIGHT = 0x1, PAD_LEFT = 0x2, PAD_DOWN = 0x4, PAD_UP = 0x8, PAD_BENDNEG = 0x400, PAD_BENDPOS = 0x800 };

// Every aim rate below is per tick and multiplied by this, so a longer step turns the aim
// proportionally further.
int32_t step() { return matchclock.stepTicks; }
// Gives 0 for a null or uncontrolled player, so callers can OR two pads together without testing
// either.
uint32_t padof(const PlayerRecord* p) { return p && p->controller ? p->controller->pad : 0; }

const CornerRange* cornerrow(const PlayerRecord* p)
{
    // Bit 0 is the z side and bit 1 the x side: x = -10, z = 10 picks row 1, and both positive
    // picks row 3. Zero counts as negative. This is not the order of the corner kinds in TakeKind.
    return &cornerranges[(p->steer.z > 0 ? 1 : 0) + 2 * (p->steer.x > 0 ? 1 : 0)];
}

void fire(int id, int on)
{
    if (on)
        evt_fire(id);
}

// Hands the controller to a free second taker: 1 done.
int givesecond(PlayerRecord* p)
{
    // The search is centred on setPieceSpot, so the spot must be set before this is called. On
    // failure nothing has been changed; the caller owns setPieceMode and picks another mode.
    PlayerRecord* r = team_nearestuncontrolled(&matchstate.setPieceSpot, p->team, (int)p->roleSlot);
    if (!r || r->controller || r->slot == 0)
        return 0;
    matchstate.setPieceTakerB = r;
    ctl_handover(p, r);
    matchstate.setPieceState = 2;
    matchstate.shownPlayer = r;
    return 1;
}

void aimmode(int on)
{
    // State 0 and a null controller also stop setp_update from moving the spot.
    matchstate.setPieceMode = 1;
    matchstate.setPieceState = 0;
    matchstate.setPieceController = nullptr;
    fire(EVT_AIMMODE, on);
}

void cornerclamp(PlayerRecord* p)
{
    SetPieceAim& a = setpieceaim;
    a.cornerRange = cornerrow(p);
    a.direction = fx_clamp(a.direction, a.cornerRange->min, a.cornerRange->max);
    // The kick line is the direction less half the curl. When it leaves the range the curl gives
    // way, not the direction: with min 100, direction 120 and curl 60 the line is 90, so the curl
    // becomes 40 and the line lands on 100.
    int32_t t = a.direction - (a.curl >> 1);
    if (t < a.cornerRange->min)
        a.curl = fx_anglewrap(2 * fx_anglewrap(a.direction - a.cornerRange->min));
    else if (t > a.cornerRange->max)
        a.curl = fx_anglewrap(2 * fx_anglewrap(a.direction - a.cornerRange->max));
}

void goalkickclamp(PlayerRecord* p)
{
    SetPieceAim& a = setpieceaim;
    // Wrapped first, because the sign and the quarter-turn limits (256) below only make sense on a
    // wrapped angle. On the positive z side the limits work the other way round: 100 is pushed out
    // to 256 and -100 to -256.
    a.direction = fx_anglewrap(a.direction);
    if (p->steer.z < 0)
        a.direction = fx_clamp(a.direction, -256, 256);
    else if (a.direction > 0 && a.direction < 256)
        a.direction = 256;
    else if (a.direction < 0 && a.direction > -256)
        a.direction = -256;
}

void bend(uint32_t padA, uint32_t padB)
{
    SetPieceAim& a = setpieceaim;
    // The negative button wins when both are held. At 2 units a tick, full bend from straight
    // takes 86 ticks.
    if ((padA | padB) & PAD_BENDNEG)
        a.curl = fx_clamp(a.curl - 2 * step(), -CURL_MAX, CURL_MAX);
    else if ((padA | padB) & PAD_BENDPOS)
        a.curl = fx_clamp(a.curl + 2 * step(), -CURL_MAX, CURL_MAX);
}

// The stance `back` units behind the ball along the kick line, facing it.
void stance(PlayerRecord* walker, const PitchPoint* ball, const PitchPoint* aim, int32_t back)
{
    PointDelta d{};
    Angle a = fx_diffangle(ball, aim, &d);
    // Takes off the whole curl, where setp_humancontrol takes off half. The half turn (512) added
    // below then puts the walker on the far side of the ball from the kick.
    Angle line = fx_anglewrap(a - setpieceaim.curl);
    PitchPoint at;
    fx_projectfrom(ball, back, fx_anglewrap(line + 512), &at);
    at.y = 0;
    plan_steerto(walker, &at);
    walker->steer.wantFacing = line;
}

// Launch values from a speed and an elevation.
void launch(Fixed S, Angle e, int32_t spin, PolarVector* out, int32_t* apex, int32_t* spinOut)
{
    *spinOut = spin;
    // The vertical speed never drops below about 0.1, so a pass at elevation 0 still leaves the
    // ground slightly.
    Fixed vertical = fixmul(S, fixsin(e));
    if (vertical < 6554)
        vertical = 6553;
    Fixed horizontal = fixmul(S, fixcos(e));
    // The prediction uses the aim direction without the curl; the bend reaches the caller only as
    // spin.
    ball_predictlanding(setpieceaim.direction, horizontal, vertical, out, apex);
}

// Scales the curl to -8192..8192: 171 gives 8192 and 85 gives 4072.
int32_t spinofcurl() { return setpieceaim.curl * 8192 / CURL_MAX; }

// (50 - trunc(5e / 85)) x power.
Fixed elevationspeed(Angle e, Fixed power) { return (50 - 5 * e / 85) * power; }

// Throw-ins go at half speed but at least 15.0. For a pass of 50 x power, that makes any power
// under 0.6 come out at the same 15.0.
Fixed throwhalf(Fixed S)
{
    if (matchstate.phase != PHASE_THROWIN)
        return S;
    S /= 2;
    return S < (15 << 16) ? 15 << 16 : S;
}

}  // namespace

// Adding 180 rounds to the nearest unit for degrees of 0 or more: 20 gives 20660 / 360 = 57, where
// plain division would give 56.
Angle setp_degrees(int32_t degrees) { return (degrees * 1024 + 180) / 360; }

void setp_defaultspot(PlayerRecord* p)
{
    PitchPoint& s = matchstate.setPieceSpot;
    const MatchBall& b = matchball;
    int32_t W2 = pitchgeom.halfWidth, L2 = pitchgeom.halfLength;
    switch (matchstate.phase) {
    case PHASE_THROWIN:
        // On the touchline side where the ball went out, 240 units infield and level with the exit
        // point.
        s = {b.exitPoint.x < 0 ? 240 - W2 : W2 - 240, 0, b.exitPoint.z};
        break;
    case PHASE_CORNER:
        s = {b.position.x < 0 ? 240 - W2 : 0, 0, p->team && p->team->end == 1 ? -(L2 - 384) : L2 - 384};
        break;
    case PHASE_FREEKICK: {
        uint32_t end = p->team ? p->team->end & 1 : 0;
        // Each axis is limited on its own, so the spot lies at most 320 from the taker in x and in
        // z. A taker at x = 1000 gets 680; one at x = 100 gets 0, the middle of the pitch.
        int32_t dx = fx_clamp(0 - p->steer.x, -320, 320);
        int32_t dz = fx_clamp(-pitchgeom.goalLine[end] - p->steer.z, -320, 320);
        s = {p->steer.x + dx, 0, p->steer.z + dz};
        break;
    }
    default:
        s = {pitchgeom.centreSpot.x, 0, pitchgeom.centreSpot.z};
        break;
    }
}

void setp_initdirection(PlayerRecord* p)
{
    int32_t x = p->steer.x, z = p->steer.z;
    uint32_t end = p->team ? p->team->end & 1 : 0;
    TakeKind k;
    if (p->state == PST_THROWIN)
        k = x >= 1 ? TT_THROW_IN_POSX : TT_THROW_IN_NEGX;
    else if (p->state == PST_GOALKICK || p->state == PST_KEEPERBALL)
        k = end == 0 ? TT_GK_DROPKICK_NEAR : TT_GK_DROPKICK_FAR;
    else if (p->state == PST_CORNER)
        k = z >= 1 ? (x >= 1 ? TT_CORNER_KICK_POSX_POSZ : TT_CORNER_KICK_NEGX_POSZ)
                   : (x >= 1 ? TT_CORNER_KICK_POSX_NEGZ : TT_CORNER_KICK_NEGX_NEGZ);
    else
        k = end == 0 ? TT_FREE_KICK_NEAR : TT_FREE_KICK_FAR;
    // Indexed by kind, so the rows of taketypes must stay in TakeKind order.
    Angle d = taketypes[k].direction;
    if (k == TT_FREE_KICK_NEAR || k == TT_FREE_KICK_FAR) {
        int32_t gz = pitchgeom.goalLine[k == TT_FREE_KICK_NEAR ? 1 : 0];
        d = fx_atan2(0 - x, gz - z);
    }
    setpieceaim.direction = fx_anglewrap(d);
    p->steer.wantFacing = setpieceaim.direction;
}

void setp_start(PlayerRecord* p, Angle direction, int fireEvents)
{
    if (matchstate.phase != matchstate.restartPhase)
        return;
    p->stateTicks = 0;
    // Must come before the second taker is looked up, since that search measures from this spot.
    setp_defaultspot(p);
    ball_setowner(p, 0);
    matchstate.setPieceTakerA = p;
    matchstate.setPieceTakerB = team_nearestuncontrolled(&matchstate.setPieceSpot, p->team, (int)p->roleSlot);
    ctl_takefromfarthest(p, nullptr);
    // Tested only after ctl_takefromfarthest, which may change who holds a controller. Only a
    // controlled thrower begins in mode 2; without a free second taker aimmode puts the mode back
    // to 1.
    if (p->controller && matchstate.phase == PHASE_THROWIN) {
        matchstate.setPieceMode = 2;
        if (givesecond(p))
            fire(EVT_TAKERMODE, fireEvents);
        else
            aimmode(fireEvents);
    } else {
        aimmode(fireEvents);
    }
    SetPieceAim& a = setpieceaim;
    // Null makes the next setp_humancontrol call with a controller only record the taker, without
    // moving direction or elevation.
    a.controlPlayer = nullptr;
    a.direction = direction;
    a.curl = 0;
    a.elevation = matchstate.phase == PHASE_GOALKICK ? 43 : 28;
    a.power = POWER_START;
    a.powerSource = nullptr;
    // Has to follow the assignment of `direction`, which it overwrites for an analogue taker.
    if (p->controller && p->controller->analogue)
        setp_initdirection(p);
}

void setp_reset()
{
    // The takers, the spot and the aim values keep what they had; setp_start sets them again.
    matchstate.setPieceMode = matchstate.setPieceState = 0;
    matchstate.setPieceController = nullptr;
    setpieceaim.controlPlayer = nullptr;
}

void setp_update()
{
    const ControllerRecord* c = matchstate.setPieceController;
    // State 1 is set by setp_cyclemode on entering mode 3, together with the controller read here.
    if (!c || matchstate.setPieceState != 1)
        return;
    int32_t n = step(), dx = 0, dz = 0;
    if (c->analogue) {
        // A full stick moves the spot 10 units a tick; a digital pad moves it 16.
        dx = (fx_clamp(c->stickX, -80, 80) >> 3) * n;
        dz = (fx_clamp(c->stickZ, -80, 80) >> 3) * n;
    } else {
        int32_t s = 16 * n;
        dx = (c->command & DIR_POSX) ? s : (c->command & DIR_NEGX) ? -s : 0;
        dz = (c->command & DIR_POSZ) ? s : (c->command & DIR_NEGZ) ? -s : 0;
    }
    PitchPoint& spot = matchstate.setPieceSpot;
    const PitchPoint old = spot;
    int32_t W = pitchgeom.halfWidth - 32, L = pitchgeom.halfLength - 32;
    spot.x = fx_clamp(spot.x + dx, -W, W);
    spot.z = fx_clamp(spot.z + dz, -L, L);
    spot.y = 0;
    // Keeps a goal kick's spot out of the penalty box in the ball's half. Undoing z first lets a
    // spot pushed against the front edge still slide sideways. Coming in from the side, the old z
    // is inside the box's depth too, so x is undone as well and the spot stays put.
    if (matchstate.phase == PHASE_GOALKICK && (spot.z > 0) == (matchball.position.z > 0)) {
        int32_t edge = pitchgeom.halfLength - pitchgeom.boxDepth;
        int32_t hw = pitchgeom.boxHalfWidth;
        if (fx_abs(spot.x) < hw && fx_abs(spot.z) > edge)
            spot.z = old.z;
        if (fx_abs(spot.z) > edge && fx_abs(spot.x) < hw)
            spot.x = old.x;
    }
}

void setp_cyclemode(PlayerRecord* p)
{
    // Cycles 1, 2, 3, 1; from 0 it goes to 1.
    int32_t mode = matchstate.setPieceMode + 1;
    if (mode >= 4)
        mode = 1;
    matchstate.setPieceMode = mode;
    if (mode == 1) {
        evt_fire(EVT_AIMMODE);
        return;
    }
    if (mode == 2) {
        if (givesecond(p)) {
            evt_fire(EVT_TAKERMODE);
            setpieceaim.controlPlayer = nullptr;
            return;
        }
        // Nobody can be the second taker, so mode 2 is skipped and the aim spot follows at once.
        matchstate.setPieceMode = 3;
    }
    // The controller goes back to the taker first: the next lines clear the second taker and store
    // the taker's controller for setp_update.
    ctl_handover(matchstate.setPieceTakerB, p);
    matchstate.setPieceTakerB = nullptr;
    matchstate.setPieceState = 1;
    matchstate.setPieceController = p->controller;
    evt_fire(EVT_SPOTMODE);
    setpieceaim.controlPlayer = nullptr;
}

void setp_humancontrol(PlayerRecord* p)
{
    SetPieceAim& a = setpieceaim;
    int32_t phase = matchstate.phase;
    // Runs before the controller test, so the charge counts even without one. A source of 40 gives
    // 0.4 + 0.2 = 0.6, or 0.4 + 0.5 = 0.9 for a goal kick; full power is reached at 80 and 50.
    if (a.powerSource) {
        Fixed t = fixdivwide(fx_wrapshl(*a.powerSource, 16), 100 << 16);
        if (phase == PHASE_GOALKICK)
            a.power = fx_clamp(t + FX_ONE / 2, FX_ONE / 2, FX_ONE);
        else
            a.power = fx_clamp(t + 13107, POWER_START, FX_ONE);
    }
    const ControllerRecord* c = p->controller;
    if (!c)
        return;
    if (p->state == PST_KEEPERBALL && plan_guardmark(p->team))
        return;
    int32_t sx = 0, sz = 0;
    if (c->analogue) {
        ctl_stickvector(c, 4, &sx, &sz);
        sx = fx_clamp(sx, -4, 4);
        sz = fx_clamp(sz, -4, 4);
    }
    // The first call for a new aim only records the taker and holds his facing; the stick and pad
    // count from the next call.
    if (!a.controlPlayer) {
        a.controlPlayer = p;
        p->steer.wantFacing = p->steer.facing;
        return;
    }
    int32_t n = step();
    uint32_t pad = c->pad;
    int32_t lo = phase == PHASE_GOALKICK ? ELEV_MIN_GOALKICK : ELEV_MIN;
    if (c->analogue) {
        // The stick is limited to 4, so elevation changes by at most 4 units a tick. On a digital
        // pad it is 1, and only while neither up nor down is held.
        a.elevation = fx_clamp(a.elevation + n * sx, lo, ELEV_MAX);
    } else if (!(pad & (PAD_DOWN | PAD_UP))) {
        if (pad & PAD_LEFT)
            a.elevation = a.elevation + n > ELEV_MAX ? ELEV_MAX : a.elevation + n;
        else if (pad & PAD_RIGHT)
            a.elevation = a.elevation - n < lo ? lo : a.elevation - n;
    }
    int32_t x = p->steer.x;
    uint32_t state = p->state;
    if (state == PST_THROWIN || state == PST_KEEPERBALL) {
        if (!c->analogue) {
            // The sign flips with the side of the pitch so that up moves a thrower's direction
            // away from 0 on both touchlines, and down towards it.
            if (pad & PAD_UP)
                a.direction += x < 1 ? n : -n;
            if (pad & PAD_DOWN)
                a.direction += x > 0 ? n : -n;
        } else if (state == PST_THROWIN) {
            a.direction += x > 0 ? n * sz : -n * sz;
        }
        if (state == PST_THROWIN)
            a.direction = x < 1 ? fx_clamp(a.direction, 43, 469) : fx_clamp(a.direction, -469, -43);
        a.direction = fx_anglewrap(a.direction);
        a.controlPlayer = p;
        p->steer.wantFacing = a.direction;
        return;
    }
    if (state != PST_CORNER && state != PST_FREEKICK && state != PST_GOALKICK) {
        a.controlPlayer = p;
        p->steer.wantFacing = p->steer.facing;
        return;
    }
    bool corner = state == PST_CORNER, goalkick = state == PST_GOALKICK;
    if (!c->analogue) {
        if (pad & (PAD_DOWN | PAD_UP)) {
            if (corner) {
                if (pad & PAD_UP)
                    a.direction += x < 1 ? n : -n;
                if (pad & PAD_DOWN)
                    a.direction += x < 1 ? -n : n;
                // Limits the direction and then the curl, before the bend buttons are read.
                cornerclamp(p);
            } else {
                if (pad & PAD_UP)
                    a.direction -= 2 * n;
                else
                    a.direction += 2 * n;
                if (goalkick)
                    goalkickclamp(p);
            }
        }
    } else if (sz) {
        a.direction += corner && x < 1 ? -n * sz : n * sz;
        if (corner)
            cornerclamp(p);
        if (goalkick)
            goalkickclamp(p);
    }
    bend(pad, 0);
    int32_t h = a.curl >> 1;
    Angle line = fx_anglewrap(a.direction - h);
    // After bending, the direction gives way rather than the curl, the reverse of cornerclamp:
    // with min 100, direction 100 and curl 20 the line is 90, so the direction moves to 110.
    if (corner) {
        a.cornerRange = cornerrow(p);
        if (line < a.cornerRange->min)
            a.direction = fx_anglewrap(a.cornerRange->min + h);
        else if (line > a.cornerRange->max)
            a.direction = fx_anglewrap(a.cornerRange->max + h);
        line = fx_anglewrap(a.direction - h);
    }
    const PitchPoint& spot = matchball.restartSpot;
    PitchPoint at;
    // A goal kicker stands 114 units (about 40 degrees) off straight behind the ball. The sign of
    // the curl picks the side, with no curl counting as negative; its size does not matter.
    if (goalkick)
        fx_projectfrom(&spot, 160, fx_anglewrap(a.direction + (a.curl < 1 ? 626 : 398)), &at);
    else
        fx_projectfrom(&spot, corner ? 80 : 160, fx_anglewrap(line + 512), &at);
    at.y = 0;
    plan_steerto(p, &at);
    a.controlPlayer = p;
    p->steer.wantFacing = p->steer.ballAngle;
}

void setp_updateaim(PlayerRecord* p)
{
    PlayerRecord* second = matchstate.setPieceTakerB;
    // Either player's pad can bend the kick, as the controller may be with the second taker.
    bend(padof(second), padof(p));
    const MatchBall& b = matchball;
    if (matchstate.setPieceMode == 3) {
        stance(p, &b.position, &matchstate.setPieceSpot, p->state == PST_CORNER ? 80 : 160);
        return;
    }
    // Outside mode 3 the kick is aimed at the second taker, and it is the ball's owner who is
    // placed, not `p`. Without an owner or a second taker nobody is moved.
    if (b.owner && second)
        stance(b.owner, &b.position, loco_pos(&second->steer), b.owner->state == PST_CORNER ? 80 : 160);
}

void setp_calclaunch(PolarVector* out, int32_t* apex, int32_t* spin)
{
    Angle e = setpieceaim.elevation;
    // At the starting elevation 28 and power 0.3 the speed is 49 x 0.3, about 14.7. Unlike the
    // three routines below, this leaves setplastlaunchkind alone.
    launch(throwhalf(elevationspeed(e, setpieceaim.power)), e, spinofcurl(), out, apex, spin);
}

void setp_passlaunch(PolarVector* out, int32_t* apex, int32_t* spin)
{
    launch(throwhalf(50 * setpieceaim.power), 0, spinofcurl(), out, apex, spin);
    if (matchstate.phase == PHASE_FREEKICK)
        *apex = 1;
    setplastlaunchkind = 1;
}

void setp_loftlaunch(PolarVector* out, int32_t* apex, int32_t* spin)
{
    // Overwrites the shared aim, so full power stays set after the call; setp_shotlaunch does the
    // same.
    setpieceaim.power = FX_ONE;
    int32_t phase = matchstate.phase;
    int32_t deg = phase == PHASE_CORNER     ? kickpower.LOFT_CORNER_LOB
                  : phase == PHASE_GOALKICK ? kickpower.LOFT_GOALKICK_LOB
                  : phase == PHASE_FREEKICK ? kickpower.LOFT_FREEKICK_LOB
                                            : 0;
    Angle e = setp_degrees(deg);
    launch(throwhalf(elevationspeed(e, FX_ONE)), e, 0, out, apex, spin);
    if (phase == PHASE_FREEKICK) {
        *apex = fx_clamp(*apex, 250, 400);
        // The landing offset is limited on each axis for free kicks, so its length has to be
        // worked out again from the new x and z.
        int32_t W = pitchgeom.halfWidth - 250, L = pitchgeom.halfLength - 500;
        out->x = fx_clamp(out->x, -W, W);
        out->z = fx_clamp(out->z, -L, L);
        out->length = fx_octdist(out->x, out->z);
    }
    setplastlaunchkind = 2;
}

void setp_shotlaunch(PolarVector* out, int32_t* apex, int32_t* spin)
{
    setpieceaim.power = FX_ONE;
    int32_t phase = matchstate.phase;
    // Phases other than corner, goal kick and free kick keep speed 0 and get just the minimum
    // vertical speed. The corner's fixed 3000000 is about 45.8, and throwhalf is not applied here.
    Fixed S = 0;
    Angle e = 0;
    if (phase == PHASE_CORNER) {
        e = setp_degrees(kickpower.LOFT_CORNER_SHOT);
        S = 3000000;
    } else if (phase == PHASE_GOALKICK || phase == PHASE_FREEKICK) {
        e = setp_degrees(phase == PHASE_GOALKICK ? kickpower.LOFT_GOALKICK_SHOT : kickpower.LOFT_FREEKICK_SHOT);
        S = elevationspeed(e, FX_ONE);
    }
    launch(S, e, spinofcurl(), out, apex, spin);
    setplastlaunchkind = 3;
}

int32_t setp_launchkind() { return setplastlaunchkind; }
