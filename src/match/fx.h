// Small numeric services of the match: points and angles, differences and
// octagonal distances, polar projections, line intersection, 3D length and
// normalisation without overflow, and a ray against a cylinder.
//
// Positions are PitchPoints of whole units (48 to the yard); speeds,
// fractions and unit vectors are 16.16 Fixed.  The point helpers use only
// x and z unless said otherwise, so they serve whole-unit and Fixed points
// alike.  Angles have 1024 steps a turn, 0 along +z, 256 along +x, and are
// kept in -512..511.
#pragma once
#include <cstdint>

#include "cmn/fixtables.h"

using Angle = int32_t;

struct PitchPoint {
    int32_t x, y, z;
};
// The same triple holding Fixed values.
using FixedPoint = PitchPoint;

// What the difference helpers fill; dx and dz are `to` minus `from`.
struct PointDelta {
    int32_t dist, dx, dz;
    Angle angle;
};

// A vector by length and angle, with its x and z parts.
struct PolarVector {
    Fixed length, x, z;
    Angle angle;
};

// A difference in three dimensions.
struct PointDelta3 {
    int32_t dist, dx, dy, dz;
};

constexpr Fixed FX_ONE = 0x10000;

// Arithmetic that the match lets wrap, modulo 2^32 as on the machine it
// was written for.
inline int32_t fx_wrapadd(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
inline int32_t fx_wrapsub(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
inline int32_t fx_wrapmul(int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); }
inline int32_t fx_wrapneg(int32_t a) { return (int32_t)(0u - (uint32_t)a); }
inline int32_t fx_wrapshl(int32_t a, int n) { return (int32_t)((uint32_t)a << (n & 31)); }
// |a|; the most negative value stays itself.
inline int32_t fx_abs(int32_t a) { return a < 0 ? fx_wrapneg(a) : a; }
// A 64-bit value cut to its low 32 bits.
inline int32_t fx_low32(int64_t v) { return (int32_t)(uint32_t)(uint64_t)v; }

// An angle brought into -512..511 (its low 10 bits).
inline Angle fx_anglewrap(int32_t a)
{
    int32_t v = a & 1023;
    return v >= 512 ? v - 1024 : v;
}
// The opposite direction: (a - 512) & 1023, minus 1024 when above 512.
Angle fx_anglereverse(Angle a);
// Angle of the vector (x, z): the library's arctangent with its 512 turned
// into -512.
Angle fx_atan2(int32_t x, int32_t z);

// floor(sqrt(v)), exact.
uint64_t fx_isqrt64(uint64_t v);
// |a| + |b| - min(|a|, |b|) / 2: the octagonal length of (a, b).
inline int32_t fx_octdist(int32_t a, int32_t b)
{
    int64_t x = a < 0 ? -int64_t(a) : int64_t(a), y = b < 0 ? -int64_t(b) : int64_t(b);
    return fx_low32(x + y - ((x < y ? x : y) >> 1));
}
// The octagonal distance across the pitch (x and z) from a to b.
inline int32_t fx_octdistto(const PitchPoint& a, const PitchPoint& b) { return fx_octdist(b.x - a.x, b.z - a.z); }
// v within [lo, hi].
inline int32_t fx_clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
// out = {octagonal distance, dx, dz}; out->angle untouched.
void fx_octdiff(const PitchPoint* from, const PitchPoint* to, PointDelta* out);
// As fx_octdiff, with the angle; a zero difference keeps out->angle.
void fx_octdiffangle(const PitchPoint* from, const PitchPoint* to, PointDelta* out);
// out = {unchanged, dx, dz, angle}; returns the angle.
Angle fx_diffangle(const PitchPoint* from, const PitchPoint* to, PointDelta* out);
// out = {exact length, dx, dz}; returns the length.
int32_t fx_vecdist(const PitchPoint* from, const PitchPoint* to, PointDelta* out);
// out = {length, dx, dy, dz} from the integer square root; whole units.
int32_t fx_dist3(const PitchPoint* from, const PitchPoint* to, PointDelta3* out);

// out.x/out.z = base + distance along angle (out.y not written).
void fx_projectfrom(const PitchPoint* base, int32_t distance, Angle angle, PitchPoint* out);
// The point `distance` behind base along angle.
void fx_projectback(const PitchPoint* base, int32_t distance, Angle angle, PitchPoint* out);
// out.x = length * sine, out.z = length * cosine.
void fx_polar(Fixed length, Angle angle, PolarVector* out);
// out = {length, length * sine, length * cosine, angle}.
void fx_polar4(Fixed length, Angle angle, PolarVector* out);

// Intersection of the lines p + t(pdx, pdz) and q + s(qdx, qdz): 1 with
// out = (x, 0, z), 0 for lines parallel or nearly so (|t| would reach 16384).
int fx_lineintersect(const FixedPoint* p, Fixed pdx, Fixed pdz, const FixedPoint* q, Fixed qdx, Fixed qdz,
                     FixedPoint* out);
// Length of a Fixed 3D vector without overflow.
Fixed fx_veclen3(const FixedPoint* v);
// v scaled to length 1.0; a zero vector comes back unchanged.
void fx_normalize3(const FixedPoint* v, FixedPoint* out);
// The ray p + t d against the infinite cylinder of `radius` around the axis
// (axisPoint, unit axisDir): 1 with the entry and exit parameters and the
// surface normal at the entry, 0 when it misses.
int fx_linecylinder(const FixedPoint* p, const FixedPoint* d, const FixedPoint* axisPoint,
                    const FixedPoint* axisDir, Fixed radius, Fixed* tIn, Fixed* tOut, FixedPoint* normal);
// Outward unit normal of the cylinder at a point on it.
void fx_cylindernormal(const FixedPoint* axisPoint, const FixedPoint* axisDir, Fixed radius,
                       const FixedPoint* point, FixedPoint* out);
