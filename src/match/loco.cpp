// Locomotion and steering of players, the referee and scene actors.
#include "match/loco.h"

#include <cstring>

#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/mochan.h"
#include "match/seq.h"

namespace {

// Bits of the owner's motion-control flags read here: the block steers the
// body itself (otherwise the motion's root moves it), and its direction of
// motion turns towards the target.
constexpr uint8_t MOTION_STEERED = 0x8;
constexpr uint8_t MOTION_TURNS = 0x1;
// Bits of the motion control's locoFlags set here.
constexpr uint32_t LF_SPEEDUP = 0x20;
constexpr uint32_t LF_SLOWDOWN = 0x40;
// Raised when the speed class changes, and also when the body turns to the other side within class
// 1.
constexpr uint32_t LF_CLASSCHANGE = 0x80;

// Nearer than this the target counts as reached, and its direction is no longer used for steering.
constexpr int32_t ARRIVE_DIST = 8;
constexpr int32_t SLOW_DIST = 160;
constexpr int32_t PASSED_DIST = 80;

// Top speed of each speed class, and the class thresholds by current class.
constexpr Fixed CLASS_MAX[3] = {12 << 16, 5 << 16, 5 << 16};
// Gaps are in 1024ths of a turn. The thresholds depend on the current class so that a gap near a
// border does not flip it each tick: at 150 class 0 stays 0 and class 1 stays 1; at 420 class 1
// stays 1 and class 2 stays 2.
constexpr int32_t CLASS0_UPTO[3] = {171, 114, 114};
constexpr int32_t CLASS2_ABOVE[3] = {455, 455, 398};

Fixed fxmin(Fixed a, Fixed b) { return a < b ? a : b; }

int32_t absangle(int32_t a) { return a < 0 ? -a : a; }

uint32_t speedclass(uint32_t current, int32_t d)
{
    // A class outside 0 to 2 is treated as 0, which keeps the table lookups in range.
    uint32_t c = current < 3 ? current : 0;
    if (d <= CLASS0_UPTO[c])
        return 0;
    if (d > CLASS2_ABOVE[c])
        return 2;
    return 1;
}

// Adding half a sector rounds to the nearest eighth of a turn, and the mask wraps the top one
// round: 63 gives 0, 64 gives 1, and 970 gives 8, masked to 0.
uint32_t octantof(Angle facing) { return (uint32_t)((facing + 64) >> 7) & 7; }

void measuretarget(SteeringBlock* b)
{
    PointDelta d;
    // With no target the block is measured against itself, so distance and differences come out 0
    // and nothing steers it.
    const PitchPoint* target = b->target ? b->target : loco_pos(b);
    fx_octdiff(loco_pos(b), target, &d);
    b->targetDist = d.dist;
    b->targetDx = d.dx;
    b->targetDz = d.dz;
}

void measureball(SteeringBlock* b)
{
    PointDelta d;
    // The old angle goes in first, so ballAngle keeps its value should fx_octdiffangle leave the
    // angle alone.
    d.angle = b->ballAngle;
    fx_octdiffangle(loco_pos(b), &matchball.position, &d);
    b->ballDist = d.dist;
    b->ballDx = d.dx;
    b->ballDz = d.dz;
    b->ballAngle = d.angle;
}

// Whole and fraction parts from the 16.16 position.
void splitpos(SteeringBlock* b)
{
    // The shift floors and the fraction is never negative, so the two add back up below zero too:
    // -0.25 becomes -1 and 0xC000.
    b->x = b->fx >> 16;
    b->xFrac = (uint32_t)b->fx & 0xFFFF;
    b->z = b->fz >> 16;
    b->zFrac = (uint32_t)b->fz & 0xFFFF;
}

// The position set to whole units, fractions 0.
void setwhole(SteeringBlock* b, int32_t x, int32_t z)
{
    b->x = x;
    b->z = z;
    b->xFrac = b->zFrac = 0;
    b->fx = fx_wrapshl(x, 16);
    b->fz = fx_wrapshl(z, 16);
}

// Velocity is laid along moveDir, so moveDir must be up to date before this is called.
void setspeed(SteeringBlock* b, Fixed speed)
{
    PolarVector v;
    fx_polar4(speed, b->moveDir, &v);
    b->speed = v.length;
    b->velX = v.x;
    b->velZ = v.z;
    b->velAngle = v.angle;
}

// The owner's motion root height; a control with no motion playing yet
// stands on the ground.
Fixed rootheight(const MotionControl* motion)
{
    return motion && motion->channel ? MO_rootheight(motion->channel) : LOCO_ROOTHEIGHT;
}

void refreshheight(SteeringBlock* b)
{
    // Height is how far the motion's root is above its standing height. With no motion playing the
    // two are equal and the block is at 0; a root below standing height is also held at 0.
    Fixed h = fx_wrapsub(rootheight(b->motion), LOCO_ROOTHEIGHT);
    if (h < 0)
        h = 0;
    b->y = h >> 16;
    b->yFrac = (uint32_t)h & 0xFFFF;
    b->fy = 0;
}

// A block without a motion control reads as having no flags, so loco_update takes the branch that
// leaves movement to seq_steer.
uint8_t motionflags(const SteeringBlock* b) { return b->motion ? b->motion->seqFlags : 0; }

void setlocoflags(SteeringBlock* b, uint32_t bits)
{
    if (b->motion)
        b->motion->locoFlags |= bits;
}

// Allowed direction change per tick at the current speed.
int32_t turnallowance(const SteeringBlock* b) { return b->turnRate - (b->speed >> 16) + 14; }

// Turns the direction of motion and the facing; 1 when the direction could
// not follow its aim this step (an overshoot).
int turnstep(SteeringBlock* b, int32_t dt)
{
    int overshoot = 0;
    bool still = b->speed < LOCO_STILL;
    // Close to the target its direction means little, so the block aims where it already faces.
    Angle aim = b->targetDist >= ARRIVE_DIST ? loco_targetangle(b) : b->facing;
    Angle oldDir = b->moveDir, oldFacing = b->facing;
    int32_t e = 0;
    if (b->moveDir != aim) {
        // A standing body can set off in any direction at once; the turn limits below apply to a
        // moving one.
        if (still) {
            b->moveDir = aim;
        } else {
            e = fx_anglewrap(aim - b->moveDir);
            if (b->options & LOCO_FORCENEG) {
                // A forced side may mean going the long way round: a turn of 100 becomes -924, and
                // the limit below then spreads it over several steps.
                if (e > 0)
                    e -= 1024;
            } else if (b->options & LOCO_FORCEPOS) {
                if (e < 0)
                    e += 1024;
            } else if (absangle(e) >= 456) {
                // Nearly reversing: turn the way the body wants to face.
                int32_t side = fx_anglewrap(b->wantFacing - b->moveDir);
                // What matters here is the sign, as the size is cut to the limit below: -480
                // becomes 544, the same heading reached from the other side.
                if (side > 0 && e < 0)
                    e += 1024;
                else if (side < 0 && e > 0)
                    e -= 1024;
            }
            // Faster movement turns less: a turnRate of 10 at speed 8 allows 10 - 8 + 14 = 16 a
            // tick, or 32 for a dt of 2.
            int32_t t = turnallowance(b) * dt;
            int32_t limit;
            if (b->options & LOCO_HALFTURN) {
                limit = t >> 1;
                // Halving a small allowance could stop the turn altogether, so at least 2 is
                // allowed.
                if (t < 4 && limit < 2)
                    limit = 2;
            } else {
                limit = t;
                int32_t over = absangle(e) - t;
                // Raised when the turn left over after this step exceeds four more ticks'
                // allowance. With 16 a tick and a dt of 1, that is a turn of more than 80.
                // speedstep answers by braking to 0 unless LOCO_KEEPSPEED is set.
                if (over > 4 * turnallowance(b))
                    overshoot = 1;
            }
            if (e > limit)
                e = limit;
            else if (e < -limit)
                e = -limit;
            b->moveDir = fx_anglewrap(b->moveDir + e);
        }
        b->motionDir = b->moveDir;
    }

    // The forced sides turn the facing against the direction's sense, the
    // long way round when need be.
    int32_t f = (b->options & LOCO_FACEMOVE) && !still ? fx_anglewrap(b->moveDir - b->facing)
                                                        : fx_anglewrap(b->wantFacing - b->facing);
    if (b->options & LOCO_FORCENEG) {
        if (f < 0)
            f += 1024;
    } else if (b->options & LOCO_FORCEPOS) {
        if (f > 0)
            f -= 1024;
    }
    if (f != 0) {
        // Unlike the direction of motion, the facing turns at a rate that does not depend on
        // speed.
        int32_t limit = (b->turnRate + 14) * dt;
        if (b->options & LOCO_HALFTURN)
            limit >>= 1;
        if (f > limit)
            f = limit;
        else if (f < -limit)
            f = -limit;
        b->facing = fx_anglewrap(b->facing + f);
        b->motionFacing = b->facing;
        b->octant = octantof(b->facing);
    }
    // With neither angle changed, the gap between them is the same as before, so class, side and
    // turnGap stay valid.
    if (b->moveDir == oldDir && b->facing == oldFacing) {
        b->turnApplied = e;
        return overshoot;
    }

    // The class comes from how far the body faces away from its movement, after both have turned.
    // The side is recorded for class 1 alone.
    int32_t gap = fx_anglewrap(b->moveDir - b->facing);
    uint32_t cls = speedclass(b->speedClass, absangle(gap));
    uint32_t side = cls == 1 && gap < 0 ? (uint32_t)STEER_NEGTURN : 0u;
    if (cls != b->speedClass || side != (b->steerFlags & STEER_NEGTURN))
        setlocoflags(b, LF_CLASSCHANGE);
    b->steerFlags = (b->steerFlags & ~STEER_NEGTURN) | side;
    b->speedClass = cls;
    b->turnGap = absangle(gap);
    b->turnApplied = e;
    return overshoot;
}

// Distance covered while the speed changes from `from` to `to` over `time`
// (Fixed ticks); nothing while both are below moving speed.
Fixed phasedist(Fixed from, Fixed to, Fixed time)
{
    if (from < LOCO_STILL && to < LOCO_STILL)
        return 0;
    // The average speed times the time: from 2 to 6 over 4 ticks covers 16. The sum is taken in 64
    // bits so that it cannot overflow.
    return fixmul((Fixed)(((int64_t)from + to) >> 1), time);
}

void speedstep(SteeringBlock* b, int32_t dt, int overshoot)
{
    Fixed w = b->runSpeed;
    // Within 160 units the wanted speed falls to a sixteenth of the distance plus 1: 80 units
    // gives 6, 8 units gives 1.5, and anything nearer gives 0. In stop mode this easing is
    // skipped.
    if (!(b->steerFlags & STEER_STOPMODE) && b->targetDist < SLOW_DIST)
        w = b->targetDist < ARRIVE_DIST ? 0 : fxmin(w, fx_wrapshl(b->targetDist, 12) + FX_ONE);
    if (overshoot && !(b->options & LOCO_KEEPSPEED))
        w = 0;
    // Standing and staying so: the position is left alone, but the motion is still steered and the
    // height refreshed, since the animation goes on.
    if (b->speed < LOCO_STILL && w < LOCO_STILL) {
        b->speed = b->velX = b->velZ = 0;
        seq_steer(b->motion, b);
        refreshheight(b);
        return;
    }
    // Caps of 6.5, 8 and 12.5; if several are set, the lowest wins because it is tested first.
    if (b->options & LOCO_CAP65)
        w = fxmin(w, 0x68000);
    else if (b->options & LOCO_CAP80)
        w = fxmin(w, 8 << 16);
    else if (b->options & LOCO_CAP125)
        w = fxmin(w, 0xC8000);
    bool sprint = (b->options & LOCO_SPRINT) != 0;
    Fixed top = sprint ? b->sprintSpeed : b->baseSpeed;
    if (b->options & LOCO_WITHBALL)
        top = fx_wrapsub(top, b->ballPenalty);
    w = fxmin(w, top);
    // Reports, without slowing the block, that the wanted speed is at least half the maximum of
    // the class that the wanted facing would give: 6 for class 0, 2.5 for the others.
    if (b->options & LOCO_FACEMOVE) {
        uint32_t c = speedclass(b->speedClass, absangle(fx_anglewrap(b->wantFacing - b->moveDir)));
        if (w >= CLASS_MAX[c] >> 1)
            b->events |= LOCOE_TURNLIMITED;
    }
    Fixed m = CLASS_MAX[b->speedClass < 3 ? b->speedClass : 0];
    if (w > m) {
        // The event is raised once the block is already at the class maximum, not while it is
        // still speeding up towards it.
        if (m <= b->speed)
            b->events |= LOCOE_TURNLIMITED;
        w = m;
    }

    Fixed span = fx_wrapshl(dt, 16), dist, next;
    if (w == b->speed) {
        next = w;
        dist = w < LOCO_STILL ? 0 : fx_wrapmul(w, dt);
    } else {
        bool slowing = w < b->speed;
        Fixed rate, recip;
        if (slowing) {
            setlocoflags(b, LF_SLOWDOWN);
            rate = b->decel;
            recip = b->decelRecip;
        } else {
            setlocoflags(b, LF_SPEEDUP);
            rate = sprint ? b->sprintAccel : b->accel;
            recip = sprint ? b->sprintAccelRecip : b->accelRecip;
        }
        Fixed change = slowing ? fx_wrapsub(b->speed, w) : fx_wrapsub(w, b->speed);
        // Time needed to reach the wanted speed; it relies on each reciprocal matching its rate.
        // From 4 to 6 at 0.5 a tick takes 4 ticks.
        Fixed t = fixmul(change, recip);
        // The speed is reached within the step, so the distance is the ramp plus a steady part. In
        // that example a dt of 6 covers 20 + 12 = 32, while a dt of 2 takes the other branch,
        // ending at speed 5 after 9 units.
        if (t < span) {
            next = w;
            dist = fx_wrapadd(phasedist(b->speed, w, t), phasedist(w, w, fx_wrapsub(span, t)));
        } else {
            Fixed step = fx_wrapmul(rate, dt);
            next = slowing ? fx_wrapsub(b->speed, step) : fx_wrapadd(b->speed, step);
            dist = phasedist(b->speed, next, span);
        }
    }
    // The new position is worked out before seq_steer and stored after it, so whatever seq_steer
    // does to x and z, the projected point wins.
    FixedPoint from = {b->fx, b->fy, b->fz}, to = from;
    fx_projectfrom(&from, dist, b->moveDir, &to);
    setspeed(b, next);
    seq_steer(b->motion, b);
    b->fx = to.x;
    b->fz = to.z;
    splitpos(b);
    b->steerFlags &= ~STEER_ANGLEVALID;
    refreshheight(b);
}

// The animation's root has moved the block: read speed and direction back.
void motionstep(SteeringBlock* b, int32_t dt, Fixed oldfx, Fixed oldfz)
{
    Fixed d = fx_octdist(fx_wrapsub(b->fx, oldfx), fx_wrapsub(b->fz, oldfz));
    // A dt of 0 would divide by zero, so the distance itself serves as the speed. The cap below
    // limits the recorded speed, not the distance already moved.
    Fixed speed = dt > 0 ? d / dt : d;
    if (speed > CLASS_MAX[0])
        speed = CLASS_MAX[0];
    b->speed = speed;
    b->turnApplied = 0;
    int32_t gap = absangle(fx_anglewrap(b->motionDir - b->motionFacing));
    b->speedClass = speedclass(b->speedClass, gap);
    b->turnGap = gap;
    // Turns motionDir, which the animation's movement follows, before it is copied to moveDir
    // below, so that both carry the new direction.
    if ((motionflags(b) & MOTION_TURNS) && b->targetDist > ARRIVE_DIST) {
        int32_t e = fx_anglewrap(loco_targetangle(b) - b->motionDir);
        int32_t limit = turnallowance(b) * dt;
        if (e > limit)
            e = limit;
        else if (e < -limit)
            e = -limit;
        b->motionDir = fx_anglewrap(b->motionDir + e);
    }
    b->facing = fx_anglewrap(b->motionFacing);
    b->moveDir = fx_anglewrap(b->motionDir);
    b->octant = octantof(b->facing);
    if (d > 0) {
        setspeed(b, speed);
        splitpos(b);
    }
    b->steerFlags &= ~STEER_ANGLEVALID;
    refreshheight(b);
}

// Whether a coordinate moved to the other side of the target.
// A difference that stays 0 (a point straight along an axis) does not hold
// the pass back.
bool crossed(int32_t before, int32_t after) { return (before ^ after) < 0 || (before == 0 && after == 0); }

// How far past a point a step may land and still count as passing it.
int32_t passmargin(const SteeringBlock* b, int32_t oldX, int32_t oldZ)
{
    // The extra 1 lets a strict comparison include the whole step: a move of 100 gives a margin of
    // 101, while one of 60 gives the usual 80.
    const int32_t moved = fx_octdist(b->x - oldX, b->z - oldZ) + 1;
    return moved > PASSED_DIST ? moved : PASSED_DIST;
}

}  // namespace

void loco_init(SteeringBlock* block, MotionControl* motion, const PitchPoint* point)
{
    memset(block, 0, sizeof *block);
    setwhole(block, point->x, point->z);
    // Makes the loco_headto below go through. After the memset headPoint is (0, 0), so a start at
    // that very point would otherwise return early and leave the target null.
    block->steerFlags |= STEER_PLACED;
    loco_headto(block, point);
    block->octant = octantof(block->facing);
    block->speedClass = 0;
    block->motion = motion;
    block->posHook = nullptr;
    measureball(block);
    // Set equal so that the first step does not see a jump in the ball's distance.
    block->prevBallDist = block->ballDist;
}

void loco_headto(SteeringBlock* block, const PitchPoint* point)
{
    // Repeating the same point costs nothing and keeps the cached angle. Stop mode or a fresh
    // placement forces the work to be done.
    if (!(block->steerFlags & (STEER_STOPMODE | STEER_PLACED)) && block->headPoint.x == point->x &&
        block->headPoint.z == point->z)
        return;
    block->headPoint.x = point->x;
    block->headPoint.z = point->z;
    block->steerFlags &= ~(STEER_STOPMODE | STEER_ANGLEVALID | STEER_PLACED);
    // The target points into the block itself, so a block copied byte for byte would still follow
    // the original's point.
    block->target = &block->headPoint;
    measuretarget(block);
}

// headPoint is left as it was, and loco_update goes back to it on arrival. Returns 1 if a new stop
// point is already within reach; repeating the current one returns 0.
int loco_stopat(SteeringBlock* block, const PitchPoint* point)
{
    if ((block->steerFlags & STEER_STOPMODE) && block->stopPoint.x == point->x && block->stopPoint.z == point->z)
        return 0;
    block->stopPoint.x = point->x;
    block->stopPoint.z = point->z;
    block->steerFlags = (block->steerFlags | STEER_STOPMODE) & ~STEER_ANGLEVALID;
    block->target = &block->stopPoint;
    measuretarget(block);
    return block->targetDist < ARRIVE_DIST;
}

void loco_setpos(SteeringBlock* block, const PitchPoint* point)
{
    // A jump: the target and speed are kept, but everything measured from the old position has to
    // be measured again.
    setwhole(block, point->x, point->z);
    block->steerFlags &= ~STEER_ANGLEVALID;
    measuretarget(block);
    measureball(block);
    seq_syncchannel(block->motion, block, 1, 0);
}

void loco_place(SteeringBlock* block, const PitchPoint* point, const PitchPoint* facePoint)
{
    if (point)
        setwhole(block, point->x, point->z);
    block->steerFlags |= STEER_PLACED;
    // Heading for its own position gives a target distance of 0, which keeps the block where it
    // was placed. A null point or facePoint leaves the position or the facing as it is.
    PitchPoint here = *loco_pos(block);
    loco_headto(block, &here);
    if (facePoint) {
        Angle a = fx_atan2(fx_wrapsub(facePoint->x, block->x), fx_wrapsub(facePoint->z, block->z));
        block->facing = block->moveDir = a;
        block->turnGap = 0;
        block->octant = octantof(a);
        block->speedClass = 0;
    }
    seq_syncchannel(block->motion, block, point != nullptr, facePoint != nullptr);
    block->speed = block->velX = block->velZ = 0;
    measureball(block);
}

Angle loco_targetangle(SteeringBlock* block)
{
    if (block->targetDist < ARRIVE_DIST)
        return block->facing;
    // Worked out on first use and then cached, so code that changes the target offset must clear
    // STEER_ANGLEVALID or the old angle is returned.
    if (!(block->steerFlags & STEER_ANGLEVALID)) {
        block->targetAngle = fx_atan2(block->targetDx, block->targetDz);
        block->steerFlags |= STEER_ANGLEVALID;
    }
    return block->targetAngle;
}

int loco_facesball(const SteeringBlock* block)
{
    // 86 of 1024 is about 30 degrees either side, using the ball angle from the last measurement.
    return absangle(fx_anglewrap(block->ballAngle - block->facing)) < 86;
}

int loco_turned(const SteeringBlock* block)
{
    // While moving this way the body is expected to face at most 114 (about 40 degrees) off its
    // path: moving at 0 and wanting 300, it counts as turned at 114.
    if ((block->events & LOCOE_FACEMOVE) && block->speed >= LOCO_MOVING) {
        int32_t d = fx_anglewrap(block->wantFacing - block->moveDir);
        if (d < -114)
            return block->facing == fx_anglewrap(block->moveDir - 114);
        if (d > 114)
            d = 114;
        return block->facing == fx_anglewrap(block->moveDir + d);
    }
    return block->facing == block->wantFacing;
}

void loco_facedir(SteeringBlock* block, int32_t dx, int32_t dz)
{
    // A zero offset has no direction, so the wanted facing is kept.
    if (dx == 0 && dz == 0)
        return;
    block->wantFacing = fx_anglewrap(fx_atan2(dx, dz));
}

void loco_facepoint(SteeringBlock* block, const PitchPoint* point)
{
    loco_facedir(block, fx_wrapsub(point->x, block->x), fx_wrapsub(point->z, block->z));
}

int32_t loco_reachdist(const SteeringBlock* block, Fixed speedLimit, Angle angle, int32_t ticks, int sprint,
                       int straight)
{
    // Estimates from the current speed without changing the block. A straight run uses the class 0
    // maximum whatever the present class; the ball penalty, the option caps and the easing near a
    // target are not counted.
    Fixed cap = CLASS_MAX[straight || block->speedClass >= 3 ? 0 : block->speedClass];
    Fixed top = sprint ? block->sprintSpeed : block->baseSpeed;
    Fixed v = fxmin(fxmin(cap, speedLimit), top);
    Fixed s = block->speed;

    int32_t d = absangle(fx_anglewrap(block->moveDir - angle));
    // Ticks lost to turning grow with both angle and speed: a quarter turn (256) at speed 8 costs
    // 8 * 2 = 16, leaving 4 of 20.
    int32_t lost = (d >> 5) * (s >> 18);
    int64_t whole = (int64_t)ticks - lost;
    if (whole <= 0)
        return 0;
    // From 0x8000 ticks up the shift would overflow, so the time is held at the largest Fixed.
    Fixed T = whole >= 0x8000 ? 0x7FFFFFFF : (Fixed)(whole << 16);

    if (s == v)
        return v >= FX_ONE ? fixmul(v, T) >> 16 : 0;
    bool slowing = v < s;
    Fixed rate = slowing ? block->decel : sprint ? block->sprintAccel : block->accel;
    Fixed recip = slowing ? block->decelRecip : sprint ? block->sprintAccelRecip : block->accelRecip;
    Fixed c = fixmul(slowing ? fx_wrapsub(s, v) : fx_wrapsub(v, s), recip);
    // Time runs out before the speed is reached, so the whole span is one ramp; otherwise a ramp
    // is followed by a steady run, as in speedstep.
    if (c >= T) {
        Fixed step = fixmul(rate, T);
        Fixed end = slowing ? fx_wrapsub(s, step) : fx_wrapadd(s, step);
        if (s < LOCO_STILL && end < LOCO_STILL)
            return 0;
        return fixmul((Fixed)(((int64_t)s + end) >> 1), T) >> 16;
    }
    if (s < LOCO_STILL && v < LOCO_STILL)
        return 0;
    Fixed dist = fixmul((Fixed)(((int64_t)s + v) >> 1), c);
    if (v >= LOCO_MOVING)
        dist = fx_wrapadd(dist, fixmul(v, fx_wrapsub(T, c)));
    return dist >> 16;
}

void loco_update(SteeringBlock* block, int32_t dt)
{
    block->events = 0;
    // Kept from before the step, so that a change of sign afterwards shows the target was passed.
    int32_t oldDx = block->targetDx, oldDz = block->targetDz;
    uint8_t mflags = motionflags(block);
    if (mflags & MOTION_STEERED) {
        // Turning comes first because speedstep moves along the new moveDir and needs to know
        // about an overshoot.
        int overshoot = (mflags & MOTION_TURNS) ? turnstep(block, dt) : 0;
        const int32_t oldX = block->x, oldZ = block->z;
        speedstep(block, dt, overshoot);
        measuretarget(block);
        // Without a target there is nothing to pass (both differences stay 0).
        // A long step (a 30-tick slice) may land farther past the point than
        // the usual margin: within this step's own travel it still passed it.
        const int32_t margin = passmargin(block, oldX, oldZ);
        // Both axes must have crossed: dx from 30 to -10 with dz staying 0 counts, but dx crossing
        // while dz stays at 40 does not.
        if (block->target && block->targetDist < margin && crossed(oldDx, block->targetDx) &&
            crossed(oldDz, block->targetDz)) {
            if (block->steerFlags & STEER_STOPMODE) {
                block->events |= LOCOE_ARRIVED;
                block->steerFlags &= ~(STEER_STOPMODE | STEER_ANGLEVALID);
                // Snaps onto the stop point, so the target and ball must be measured again and the
                // channel told of the jump.
                setwhole(block, block->stopPoint.x, block->stopPoint.z);
                block->target = &block->headPoint;
                measuretarget(block);
                measureball(block);
                seq_syncchannel(block->motion, block, 1, 0);
            } else {
                // Copied because target points at headPoint, which loco_place rewrites.
                PitchPoint to = *block->target;
                loco_place(block, &to, nullptr);
            }
        } else if ((block->steerFlags & STEER_STOPMODE) && block->targetDist < ARRIVE_DIST) {
            // Near enough without passing also counts as arrival, but the block is left where it
            // is rather than snapped.
            block->steerFlags &= ~STEER_STOPMODE;
            block->target = &block->headPoint;
            block->events |= LOCOE_ARRIVED;
        }
    } else {
        // Taken before seq_steer, which moves the block in this branch; motionstep gets speed from
        // the difference.
        Fixed oldfx = fx_wrapadd(fx_wrapshl(block->x, 16), (Fixed)block->xFrac);
        Fixed oldfz = fx_wrapadd(fx_wrapshl(block->z, 16), (Fixed)block->zFrac);
        seq_steer(block->motion, block);
        motionstep(block, dt, oldfx, oldfz);
        measuretarget(block);
    }
    block->events |= block->options & LOCO_EVENTCOPY;

    int jumped = 0;
    // The hook may move the block through the position it is handed. A nonzero result means it
    // did, so the 16.16 values are rebuilt from the whole and fraction parts.
    if (block->posHook && block->posHook(block, loco_pos(block))) {
        block->fx = fx_wrapadd(fx_wrapshl(block->x, 16), (Fixed)block->xFrac);
        block->fz = fx_wrapadd(fx_wrapshl(block->z, 16), (Fixed)block->zFrac);
        jumped = 1;
    }
    seq_syncchannel(block->motion, block, jumped, 0);
    // Must come before measureball, which overwrites the distance being saved.
    block->prevBallDist = block->ballDist;
    measureball(block);
    block->steerFlags &= ~STEER_ANGLEVALID;
}
