// Point, angle and vector helpers of the match.
#include "match/fx.h"

#include "cmn/fixdiv.h"
#include "cmn/fixmath.h"

namespace {

// Widens before negating, so the most negative 32-bit value gets its true magnitude.
int64_t mag(int32_t a) { return a < 0 ? -int64_t(a) : int64_t(a); }

// The sums wrap rather than saturate, so the result is meaningful only while it fits in 16.16,
// below 32768.0.
Fixed dot3(const FixedPoint& a, const FixedPoint& b)
{
    return fx_wrapadd(fx_wrapadd(fixmul(a.x, b.x), fixmul(a.y, b.y)), fixmul(a.z, b.z));
}

FixedPoint cross3(const FixedPoint& a, const FixedPoint& b)
{
    return {fx_wrapsub(fixmul(a.y, b.z), fixmul(a.z, b.y)), fx_wrapsub(fixmul(a.z, b.x), fixmul(a.x, b.z)),
            fx_wrapsub(fixmul(a.x, b.y), fixmul(a.y, b.x))};
}

FixedPoint sub3(const FixedPoint& a, const FixedPoint& b)
{
    return {fx_wrapsub(a.x, b.x), fx_wrapsub(a.y, b.y), fx_wrapsub(a.z, b.z)};
}

// a + b * s.
FixedPoint addscaled3(const FixedPoint& a, const FixedPoint& b, Fixed s)
{
    return {fx_wrapadd(a.x, fixmul(b.x, s)), fx_wrapadd(a.y, fixmul(b.y, s)), fx_wrapadd(a.z, fixmul(b.z, s))};
}

}  // namespace

Angle fx_anglereverse(Angle a)
{
    // An angle of 100 gives 612 after the mask and so -412. An angle of 0 gives 512, where
    // fx_anglewrap would give -512; compare results with that in mind.
    int32_t v = fx_wrapsub(a, 512) & 1023;
    return v > 512 ? v - 1024 : v;
}

Angle fx_atan2(int32_t x, int32_t z)
{
    int32_t a = fixatan2(x, z);
    return a == 512 ? -512 : a;
}

// Finds the root one binary digit at a time, with no division. For 10 the first usable bit is 4:
// it leaves 6 and r = 4. Then bit 1 takes 5, leaves 1 and makes r = 3.
uint64_t fx_isqrt64(uint64_t v)
{
    uint64_t r = 0, bit = 1ull << 62;
    // Skips to the largest power of four not above v. For v = 0 the bit shifts out altogether and
    // the main loop does not run.
    while (bit > v)
        bit >>= 2;
    while (bit) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return r;
}

void fx_octdiff(const PitchPoint* from, const PitchPoint* to, PointDelta* out)
{
    out->dx = fx_wrapsub(to->x, from->x);
    out->dz = fx_wrapsub(to->z, from->z);
    out->dist = fx_octdist(out->dx, out->dz);
}

void fx_octdiffangle(const PitchPoint* from, const PitchPoint* to, PointDelta* out)
{
    fx_octdiff(from, to, out);
    if (out->dx != 0 || out->dz != 0)
        out->angle = fx_atan2(out->dx, out->dz);
}

Angle fx_diffangle(const PitchPoint* from, const PitchPoint* to, PointDelta* out)
{
    out->dx = fx_wrapsub(to->x, from->x);
    out->dz = fx_wrapsub(to->z, from->z);
    // Unlike fx_octdiffangle, this asks for the angle even when both differences are 0 and
    // overwrites out->angle.
    out->angle = fx_atan2(out->dx, out->dz);
    return out->angle;
}

int32_t fx_vecdist(const PitchPoint* from, const PitchPoint* to, PointDelta* out)
{
    out->dx = fx_wrapsub(to->x, from->x);
    out->dz = fx_wrapsub(to->z, from->z);
    out->dist = fixlength(out->dx, out->dz);
    return out->dist;
}

int32_t fx_dist3(const PitchPoint* from, const PitchPoint* to, PointDelta3* out)
{
    out->dx = fx_wrapsub(to->x, from->x);
    out->dy = fx_wrapsub(to->y, from->y);
    out->dz = fx_wrapsub(to->z, from->z);
    // Squares in 32 bits, as for whole-unit points.
    uint32_t sum = (uint32_t)fx_wrapmul(out->dx, out->dx) + (uint32_t)fx_wrapmul(out->dy, out->dy) +
                   (uint32_t)fx_wrapmul(out->dz, out->dz);
    // The unsigned sum holds squared distances below 2^32, that is distances under 65536 units.
    // Fixed coordinates would wrap.
    out->dist = (int32_t)fixsqrt(sum);
    return out->dist;
}

void fx_projectfrom(const PitchPoint* base, int32_t distance, Angle angle, PitchPoint* out)
{
    Fixed s, c;
    fixsincos(angle, &s, &c);
    // Sine goes with x and cosine with z because angle 0 points along +z. The fractions are 16.16,
    // so the product has the unit of distance, whole or Fixed.
    out->x = fx_wrapadd(base->x, fixmul(distance, s));
    out->z = fx_wrapadd(base->z, fixmul(distance, c));
}

void fx_projectback(const PitchPoint* base, int32_t distance, Angle angle, PitchPoint* out)
{
    Fixed s, c;
    fixsincos(angle, &s, &c);
    out->x = fx_wrapsub(base->x, fixmul(distance, s));
    out->z = fx_wrapsub(base->z, fixmul(distance, c));
}

void fx_polar(Fixed length, Angle angle, PolarVector* out)
{
    Fixed s, c;
    fixsincos(angle, &s, &c);
    out->x = fixmul(length, s);
    out->z = fixmul(length, c);
}

void fx_polar4(Fixed length, Angle angle, PolarVector* out)
{
    fx_polar(length, angle, out);
    out->length = length;
    out->angle = angle;
}

int fx_lineintersect(const FixedPoint* p, Fixed pdx, Fixed pdz, const FixedPoint* q, Fixed qdx, Fixed qdz,
                     FixedPoint* out)
{
    Fixed a = fixmul(pdx, qdz), b = fixmul(pdz, qdx);
    // Equal products mean parallel directions, or a direction of zero length. out is left
    // unwritten whenever 0 is returned.
    if (a == b)
        return 0;
    Fixed den = fx_wrapsub(b, a);
    // Crossing both line equations with q's direction removes s and leaves t = num / den. From (0,
    // 0) along (1, 0) against (5, -3) along (0, 1), den is -1 and num -5, so t = 5 and the point
    // is (5, 0, 0).
    Fixed num = fx_wrapsub(fixmul(fx_wrapsub(p->x, q->x), qdz), fixmul(fx_wrapsub(p->z, q->z), qdx));
    // Rejects |t| of 16384 or more before dividing, so the quotient fits in 16.16.
    if (mag(den) <= (mag(num) >> 14))
        return 0;
    Fixed t = fixdiv(num, den);
    out->x = fx_wrapadd(p->x, fixmul(t, pdx));
    out->y = 0;
    out->z = fx_wrapadd(p->z, fixmul(t, pdz));
    return 1;
}

// Halves all three components until each can be squared, then doubles the root back as often. The
// limit is the root of 32767 / 3, about 104.5; a component of 400.0 is halved twice to 100.0 and
// the root is multiplied by 4.
Fixed fx_veclen3(const FixedPoint* v)
{
    // Components up to this size square and sum without passing 32767.0.
    static const Fixed limit = fixtablecurve(fixdiv(32767 << 16, 3 << 16));
    int32_t x = v->x, y = v->y, z = v->z;
    int n = 0;
    for (;;) {
        int64_t m = mag(x);
        if (mag(y) > m)
            m = mag(y);
        if (mag(z) > m)
            m = mag(z);
        if (m <= limit)
            break;
        x >>= 1;
        y >>= 1;
        z >>= 1;
        n++;
    }
    Fixed sum = fx_wrapadd(fx_wrapadd(fixmul(x, x), fixmul(y, y)), fixmul(z, z));
    // Lengths of 32768.0 and above do not fit in Fixed and wrap in this shift.
    return fx_wrapshl(fixtablecurve(sum), n);
}

void fx_normalize3(const FixedPoint* v, FixedPoint* out)
{
    // Working on a copy lets out be the same vector as v.
    FixedPoint c = *v;
    // A zero vector must leave here, as the doubling loop below would not end for it.
    if (c.x == 0 && c.y == 0 && c.z == 0) {
        *out = c;
        return;
    }
    // Short vectors would lose nearly all their bits when squared. Doubling keeps the direction: a
    // length of 0.01 along x becomes 1.28 after seven rounds.
    while (mag(c.x) < FX_ONE && mag(c.y) < FX_ONE && mag(c.z) < FX_ONE) {
        c.x *= 2;
        c.y *= 2;
        c.z *= 2;
    }
    Fixed len = fx_veclen3(&c);
    out->x = fixdiv(c.x, len);
    out->y = fixdiv(c.y, len);
    out->z = fixdiv(c.z, len);
}

// Splits the problem by the common perpendicular of ray and axis. A ray from (-10, 0, 0) along x
// against a cylinder of radius 3 around the y axis has its closest approach at t = 10 and a half
// chord of 3, so it enters at 7 and leaves at 13.
int fx_linecylinder(const FixedPoint* p, const FixedPoint* d, const FixedPoint* axisPoint,
                    const FixedPoint* axisDir, Fixed radius, Fixed* tIn, Fixed* tOut, FixedPoint* normal)
{
    const FixedPoint& U = *axisDir;
    FixedPoint w = sub3(*p, *axisPoint);
    FixedPoint n = cross3(*d, U);
    Fixed nlen = fx_veclen3(&n);
    if (nlen == 0) {
        // Along the axis: inside for ever or never.
        FixedPoint c = addscaled3(w, U, fx_wrapneg(dot3(w, U)));
        *tIn = -(32767 << 16);
        *tOut = 32767 << 16;
        *normal = {fx_wrapneg(d->x), fx_wrapneg(d->y), fx_wrapneg(d->z)};
        // For a ray along the axis the outputs are filled in even when the answer is 0. The
        // comparison drops fractions, so a ray less than one unit outside may still count as
        // inside.
        return (fx_veclen3(&c) >> 16) <= (radius >> 16);
    }
    FixedPoint nn;
    fx_normalize3(&n, &nn);
    Fixed dist = dot3(w, nn);
    if (dist < 0)
        dist = fx_wrapneg(dist);
    // dist is the shortest distance between the two lines. On this miss tIn, tOut and normal are
    // not written.
    if (dist > radius)
        return 0;
    Fixed t = fx_wrapneg(fixdiv(dot3(cross3(w, U), nn), nlen));
    FixedPoint o = cross3(nn, U), on;
    fx_normalize3(&o, &on);
    // Half the chord inside the circle, divided by the ray's speed across the axis. The radius
    // must be at most 181 for its square to fit in Fixed.
    Fixed s = fixdiv(fixtablecurve(fx_wrapsub(fixmul(radius, radius), fixmul(dist, dist))), dot3(*d, on));
    // The divisor's sign depends on the ray's direction; a positive s keeps tIn at or before tOut.
    if (s < 0)
        s = fx_wrapneg(s);
    *tIn = fx_wrapsub(t, s);
    *tOut = fx_wrapadd(t, s);
    FixedPoint h = addscaled3(*p, *d, *tIn);
    fx_cylindernormal(axisPoint, axisDir, radius, &h, normal);
    return 1;
}

void fx_cylindernormal(const FixedPoint* axisPoint, const FixedPoint* axisDir, Fixed radius,
                       const FixedPoint* point, FixedPoint* out)
{
    // About 181.0, the longest length whose square still fits in Fixed.
    static const Fixed small = fixtablecurve(32767 << 16);
    FixedPoint v = sub3(*point, *axisPoint);
    Fixed len = fx_veclen3(&v);
    // Distance from axisPoint to the foot of the perpendicular, from len squared minus radius
    // squared. The root is taken as positive, so the point is expected on the side of axisPoint
    // that axisDir points to.
    Fixed along;
    if (len <= small) {
        Fixed sq = fx_wrapsub(fixmul(len, len), fixmul(radius, radius));
        along = sq > 0 ? fixtablecurve(sq) : 0;
    } else {
        // Too long to square in Fixed: whole units.
        int64_t l = len >> 16, r = radius >> 16;
        // Capped at 32 bits for fixsqrt. Whole units lose the fraction, which matters little at
        // lengths above 181.
        int64_t sq = l * l - r * r;
        along = sq > 0 ? fx_wrapshl((int32_t)fixsqrt((uint32_t)(sq > 0xFFFFFFFFll ? 0xFFFFFFFFll : sq)), 16) : 0;
    }
    FixedPoint foot = addscaled3(*axisPoint, *axisDir, along);
    FixedPoint rel = sub3(*point, foot);
    fx_normalize3(&rel, out);
}
