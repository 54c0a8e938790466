// The float flight step of the ball.
#include "match/bphys.h"

#include <cmath>

#include "match/ball.h"
#include "match/team.h"

// Advances one ball through flight, bounce and roll, one tick per bphys_step. bphys_init puts in
// the model constants, and bphys_load, or bphys_loadpos with bphys_setvel, places the ball before
// the first step. A step first decides between bouncing, landing, stopping and moving on, then
// turns and moves the ball and slows it for the next tick. The functions share this record and the
// markers below, so loading a flight discards the one in progress.
BallFlight ballflight;
BallFlightMarks ballflightmarks = {0, 0, 0, 0, 1.0f, 0, 0};

namespace {

constexpr float BOUNCE_SPEED = 0.75f;
constexpr float STOP_SPEED2 = 0.05f;
// Spin of a flying ball, of a rolling one and of a slowly carried one, per
// unit of speed.
constexpr float FLY_SPIN = 0.037037037f;
constexpr float ROLL_SPIN = 0.022222223f;
constexpr float CARRY_SPIN = 0.0011111111f;
// Owner flag that makes a carried ball spin at the normal rate.
constexpr uint32_t PLF_FASTBALL = 0x20000;

void set3(float v[3], float x, float y, float z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

// q += 0.5 q (0, a), then normalised.
void rotate(float q[4], const float a[3])
{
    float s = q[0];
    const float v[3] = {q[1], q[2], q[3]};
    // The product q (0, a) has the scalar part -v.a and the vector part s a + v x a; swapping the
    // cross product would take the spin in the other frame.
    float s2 = s - 0.5f * fv_dot(v, a);
    float c[3], sa[3], sum[3], half[3], v2[3];
    fv_cross(c, v, a);
    fv_scale(sa, s, a);
    fv_add(sum, c, sa);
    fv_scale(half, 0.5f, sum);
    fv_add(v2, v, half);
    float len = sqrtf(s2 * s2 + fv_dot(v2, v2));
    // An orientation of four zeros, as bphys_clear can leave it, has no length and stays zero
    // instead of being divided into NaN.
    if (len > 0.0f) {
        s2 = s2 / len;
        v2[0] = v2[0] / len;
        v2[1] = v2[1] / len;
        v2[2] = v2[2] / len;
    }
    q[0] = s2;
    q[1] = v2[0];
    q[2] = v2[1];
    q[3] = v2[2];
}

// The spin comes in registers: read back from the record just after its
// three stores, it made every step wait for them.
void integrate(float ax, float ay, float az)
{
    BallFlight& b = ballflight;
    const float spin[3] = {ax, ay, az};
    rotate(b.orientation, spin);
    // The position moves first, so the first step after a load covers the full loaded velocity.
    // Drag and gravity then act for the next tick: a rise of 4.0 becomes 4.0 - 0.01436 - 0.185 =
    // 3.80064.
    b.pos[0] = b.pos[0] + b.vel[0];
    if (!b.rolling)
        b.pos[1] = b.pos[1] + b.vel[1];
    b.pos[2] = b.pos[2] + b.vel[2];
    if (b.rolling) {
        b.vel[0] = b.vel[0] - b.rollFriction * b.vel[0];
        b.vel[2] = b.vel[2] - b.rollFriction * b.vel[2];
    } else {
        b.vel[0] = b.vel[0] - b.airDrag * b.vel[0];
        b.vel[2] = b.vel[2] - b.airDrag * b.vel[2];
        b.vel[1] = b.gravity + (b.vel[1] - b.airDrag * b.vel[1]);
    }
}

}  // namespace

float fv_dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void fv_scale(float out[3], float s, const float v[3]) { set3(out, s * v[0], s * v[1], s * v[2]); }

void fv_cross(float out[3], const float a[3], const float b[3])
{
    float x = a[1] * b[2] - a[2] * b[1];
    float y = a[2] * b[0] - a[0] * b[2];
    float z = a[0] * b[1] - a[1] * b[0];
    set3(out, x, y, z);
}

void fv_add(float out[3], const float a[3], const float b[3]) { set3(out, a[0] + b[0], a[1] + b[1], a[2] + b[2]); }

void bphys_init()
{
    BallFlight& b = ballflight;
    b.radius = 9.0f;
    b.rolling = 1;
    b.gravity = -0.185f;
    b.rollFriction = 0.03f;
    b.airDrag = 0.00359f;
    // v - 1.5 v = -0.5 v, so a fall of -4 comes back as +2.
    b.bounceFactor = 1.5f;
}

void bphys_resetmarks() { ballflightmarks = {0, 0, 0, 0, 1.0f, 0, 0}; }

void bphys_clear()
{
    BallFlight& b = ballflight;
    set3(b.pos, 0.0f, 0.0f, 0.0f);
    set3(b.vel, 0.0f, 0.0f, 0.0f);
    // A carried ball keeps its spin and orientation, so its visible rotation does not jump.
    if (!ballflightmarks.carried) {
        set3(b.angVel, 0.0f, 0.0f, 0.0f);
        b.orientation[0] = b.orientation[1] = b.orientation[2] = b.orientation[3] = 0.0f;
    }
}

void bphys_load(Fixed px, Fixed py, Fixed pz, Fixed vx, Fixed vy, Fixed vz)
{
    BallFlight& b = ballflight;
    BallFlightMarks& m = ballflightmarks;
    b.pos[0] = bphys_tofloat(px);
    b.pos[1] = py < 0 ? 0.0f : bphys_tofloat(py);
    b.pos[2] = bphys_tofloat(pz);
    if (b.pos[1] < b.radius)
        b.pos[1] = b.radius;
    // The exact comparison works because the height was just raised to the radius itself. An
    // upward speed then overrides it, as a ball struck off the ground must fly at once.
    b.rolling = b.pos[1] == b.radius ? 1 : 0;
    if (bphys_tofloat(vy) > 0.0f)
        b.rolling = 0;
    set3(b.vel, bphys_tofloat(vx), bphys_tofloat(vy), bphys_tofloat(vz));
    if (!m.carried) {
        set3(b.angVel, 5.5f, 0.0f, 5.5f);
        b.orientation[0] = b.orientation[1] = b.orientation[2] = b.orientation[3] = 1.0f;
    }
    const PlayerRecord* owner = matchball.owner;
    m.ownerSpecial = owner && (owner->flags & PLF_FASTBALL) ? 1 : 0;
    // Armed again by each load, so one loaded flight gets at most one spin kick.
    m.bounceSpinArmed = m.bounceSpinEnabled;
}

void bphys_loadpos(const FixedPoint* point)
{
    BallFlight& b = ballflight;
    set3(b.pos, bphys_tofloat(point->x), bphys_tofloat(point->y), bphys_tofloat(point->z));
    // Rolling follows from the height alone here, and the velocity stays as it was until
    // bphys_setvel.
    if (b.pos[1] < b.radius) {
        b.pos[1] = b.radius;
        b.rolling = 1;
    } else {
        b.rolling = b.pos[1] == b.radius ? 1 : 0;
    }
    if (!ballflightmarks.carried)
        b.orientation[0] = b.orientation[1] = b.orientation[2] = b.orientation[3] = 0.5f;
}

void bphys_setvel(const FixedPoint* v)
{
    set3(ballflight.vel, bphys_tofloat(v->x), bphys_tofloat(v->y), bphys_tofloat(v->z));
}

Fixed bphys_dragfx() { return bphys_tofixed(ballflight.airDrag); }

void bphys_step(float lift)
{
    BallFlight& b = ballflight;
    BallFlightMarks& m = ballflightmarks;
    if (b.rolling && b.pos[1] > b.radius + lift)
        b.rolling = 0;
    m.bounced = 0;
    if (!b.rolling && b.pos[1] <= b.radius + lift && b.vel[1] <= 0.0f) {
        if (-b.vel[1] >= BOUNCE_SPEED) {
            b.vel[1] = b.vel[1] - b.bounceFactor * b.vel[1];
            if (m.bounceSpinArmed) {
                // In flight the spin comes from the speed one step earlier, vx / 27, so with
                // radius 9 and factor 1.0 the kick takes off about vx / 3: 3.0 becomes about 2.0.
                b.vel[0] = b.vel[0] + -b.angVel[2] * b.radius * m.bounceSpinFactor;
                b.vel[2] = b.vel[2] + b.angVel[0] * b.radius * m.bounceSpinFactor;
                m.bounceSpinArmed = 0;
            }
            m.bounced = 1;
        } else {
            b.rolling = 1;
            b.vel[1] = 0.0f;
            b.pos[1] = b.radius;
        }
        if (b.pos[1] < b.radius + lift)
            b.pos[1] = b.radius + lift;
    } else if (b.rolling && b.vel[0] * b.vel[0] + b.vel[2] * b.vel[2] < STOP_SPEED2) {
        set3(b.vel, 0.0f, 0.0f, 0.0f);
        set3(b.angVel, 0.0f, 0.0f, 0.0f);
        // The position stays put; the call still normalises the orientation.
        integrate(0.0f, 0.0f, 0.0f);
        return;
    }
    if (b.vel[0] != 0.0f || b.vel[2] != 0.0f) {
        float f = FLY_SPIN;
        if (b.rolling)
            f = m.carried && !m.fastSpin && !m.ownerSpecial ? CARRY_SPIN : ROLL_SPIN;
        const float ax = -b.vel[2] * f, az = b.vel[0] * f;
        set3(b.angVel, ax, 0.0f, az);
        integrate(ax, 0.0f, az);
        return;
    }
    // With no horizontal speed there is nothing to derive a spin from, so the last one continues.
    integrate(b.angVel[0], b.angVel[1], b.angVel[2]);
}

void bphys_carryrotate(Fixed out[4])
{
    BallFlight& b = ballflight;
    set3(b.angVel, -b.vel[2] * ROLL_SPIN, 0.0f, b.vel[0] * ROLL_SPIN);
    rotate(b.orientation, b.angVel);
    bphys_getorient(out);
}

void bphys_setcarried(int on) { ballflightmarks.carried = on; }

void bphys_setbouncespin(int enabled, float factor)
{
    // Enabling waits for the next bphys_load, which arms the kick; the factor is read at the
    // bounce itself.
    ballflightmarks.bounceSpinEnabled = enabled;
    ballflightmarks.bounceSpinFactor = factor;
}

void bphys_setfastspin(int on) { ballflightmarks.fastSpin = on; }
