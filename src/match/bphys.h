// The ball's flight step, in single-precision floating point, run only while
// the predicted path is generated: gravity, air drag, a bounce that halves
// and reverses the vertical speed, rolling friction, a spin kick at the
// first bounce and the ball's visible rotation.  Everything else in the
// match is 16.16 fixed point; the conversions multiply by 1/65536 and by
// 65536 and truncate toward zero.  The module builds without contraction
// into fused multiply-adds, so every build gives the same samples.
#pragma once
#include <climits>
#include <cstdint>
#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

#include "match/fx.h"

struct BallFlight {
    float pos[3];
    float vel[3];
    float angVel[3];
    float radius;                   // 9.0
    float gravity;                  // -0.185 per tick squared
    float airDrag;                  // 0.00359
    float rollFriction;             // 0.03
    float bounceFactor;             // 1.5
    float orientation[4];           // w, x, y, z
    int32_t rolling;
};

// The markers the step keeps beside the record.
struct BallFlightMarks {
    int32_t carried;
    int32_t ownerSpecial;
    int32_t fastSpin;
    int32_t bounceSpinEnabled;
    float bounceSpinFactor;         // starts at 1.0
    int32_t bounceSpinArmed;
    int32_t bounced;
};

extern BallFlight ballflight;
extern BallFlightMarks ballflightmarks;

// Fixed to float (times 1/65536).
inline float bphys_tofloat(Fixed v) { return (float)v * 1.5258789e-5f; }
// Float to whole units, toward zero; NaN gives 0 and values beyond the
// range the nearest end of it.
inline int32_t bphys_toint(float v)
{
#if defined(__SSE__) || defined(_M_X64)
    // The truncating conversion answers INT32_MIN for NaN and for anything
    // out of range, so one test of the result finds every special case.
    const int32_t r = _mm_cvttss_si32(_mm_set_ss(v));
    if (r != INT32_MIN)
        return r;
    return v != v ? 0 : v > 0.0f ? INT32_MAX : INT32_MIN;
#else
    if (v != v)
        return 0;
    if (v >= 2147483648.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return (int32_t)v;
#endif
}
// Float to Fixed: times 65536, then as bphys_toint.
inline Fixed bphys_tofixed(float v) { return bphys_toint(v * 65536.0f); }

// The model constants; the markers back to their start values.
void bphys_init();
// Clears every marker (each match starts from the same state).
void bphys_resetmarks();
void bphys_clear();
void bphys_load(Fixed px, Fixed py, Fixed pz, Fixed vx, Fixed vy, Fixed vz);
void bphys_loadpos(const FixedPoint* point);
void bphys_setvel(const FixedPoint* v);
// Position and velocity times 65536; the orientation in Fixed.  Read for
// every sample of a path, so inline.
inline void bphys_getpos(float out[3])
{
    for (int i = 0; i < 3; i++)
        out[i] = 65536.0f * ballflight.pos[i];
}
inline void bphys_getvel(float out[3])
{
    for (int i = 0; i < 3; i++)
        out[i] = 65536.0f * ballflight.vel[i];
}
inline void bphys_getorient(Fixed out[4])
{
    for (int i = 0; i < 4; i++)
        out[i] = bphys_tofixed(ballflight.orientation[i]);
}
// The air drag in Fixed (235).
Fixed bphys_dragfx();
void bphys_step(float lift);
// The rotation step of a carried ball; the new orientation in Fixed.
void bphys_carryrotate(Fixed out[4]);
void bphys_setcarried(int on);
void bphys_setbouncespin(int enabled, float factor);
void bphys_setfastspin(int on);

float fv_dot(const float a[3], const float b[3]);
void fv_scale(float out[3], float s, const float v[3]);
void fv_cross(float out[3], const float a[3], const float b[3]);
void fv_add(float out[3], const float a[3], const float b[3]);
