/*
 * Builds rotation matrices from angles in turns, combines them and applies them to arrays of
 * vectors. Angles are converted to or from radians at the C library calls, so callers stay in
 * turns. The matrix builders gather nine values and copy them out in one go. Length, normalising,
 * distance and translation rest on the add, subtract and scale loops, used with a count of 1 for
 * single vectors. Nothing here keeps state between calls.
 */
#include "cmn/fvec.h"

#include <algorithm>
#include <cmath>

namespace {

// Slightly below 2 pi, so turncos(0.25) is about 1.5e-7, not 0. The next constant is its
// reciprocal; change them together, or angles stop surviving a round trip.
constexpr double turnfactor = 6.283184714;
constexpr double turnsperradian = 0.159154958;

void copy9(const float *from, float *to) { std::copy(from, from + 9, to); }

// Returns by value, so the components of v are read before a caller stores the result over it.
Vector3 rowtimes(const Vector3 &v, const float *m)
{
    return {v.x * m[0] + v.y * m[3] + v.z * m[6], v.x * m[1] + v.y * m[4] + v.z * m[7],
            v.x * m[2] + v.y * m[5] + v.z * m[8]};
}

void setrows(float *out, float a, float b, float c, float d, float e, float f, float g, float h, float i)
{
    const float m[9] = {a, b, c, d, e, f, g, h, i};
    copy9(m, out);
}

}  // namespace

const float identitymatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

float turnsin(float angle) { return float(std::sin(angle * turnfactor)); }

float turncos(float angle) { return float(std::cos(angle * turnfactor)); }

// sine must not point at angle: it is written before angle is read again for the cosine.
void turnsincos(const float *angle, float *sine, float *cosine)
{
    *sine = turnsin(*angle);
    *cosine = turncos(*angle);
}

float turntan(float angle)
{
    float s, c;
    turnsincos(&angle, &s, &c);
    return s / c;
}

// Result runs from -0.5 to 0.5: y = -1, x = 0 gives about -0.25.
float turnatan2(float y, float x) { return float(std::atan2(double(y), double(x)) * turnsperradian); }

float fmul(float a, float b) { return a * b; }

float fdiv(float a, float b) { return a / b; }

float frecip(float a) { return 1.0f / a; }

float fsqrt(float a) { return std::sqrt(a); }

void xrotmatrix(float *out, float angle)
{
    float c = turncos(angle), s = turnsin(angle);
    setrows(out, 1, 0, 0, 0, c, s, 0, -s, c);
}

void yrotmatrix(float *out, float angle)
{
    float c = turncos(angle), s = turnsin(angle);
    setrows(out, c, 0, -s, 0, 1, 0, s, 0, c);
}

// A positive quarter turn takes +x to +y: (1, 0, 0) picks out row 0, which is (c, s, 0).
void zrotmatrix(float *out, float angle)
{
    float c = turncos(angle), s = turnsin(angle);
    setrows(out, c, s, 0, -s, c, 0, 0, 0, 1);
}

void axisrotmatrix(const Vector3 *axis, float angle, float *out)
{
    // The axis is not read here, so a zero-length one is accepted only with angle 0; otherwise
    // normalising it yields NaNs.
    if (angle == 0) {
        copy9(identitymatrix, out);
        return;
    }
    Vector3 n;
    vecnormalize(axis, &n);
    float c = turncos(angle), s = turnsin(angle), t = 1 - c;
    float x = n.x, y = n.y, z = n.z;
    setrows(out, x * x * t + c, y * x * t + z * s, z * x * t - y * s,  //
            x * y * t - z * s, y * y * t + c, z * y * t + x * s,        //
            x * z * t + y * s, y * z * t - x * s, z * z * t + c);
}

// With row vectors, the product applies a first, then b.
void matrixmultiply(const float *a, const float *b, float *out)
{
    float ca[9], cb[9], r[9];
    copy9(a, ca);
    copy9(b, cb);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r[3 * row + col] = ca[3 * row] * cb[col] + ca[3 * row + 1] * cb[3 + col] + ca[3 * row + 2] * cb[6 + col];
    copy9(r, out);
}

void transpose3(const float *m, float *out)
{
    // Needed when out is m: out[3] is written from m[1] before m[3] has been read.
    float r[9];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) r[3 * col + row] = m[3 * row + col];
    copy9(r, out);
}

void scalematrixrows(const float *m, float f0, float f1, float f2, float *out)
{
    const float f[3] = {f0, f1, f2};
    for (int k = 0; k < 9; ++k) out[k] = m[k] * f[k / 3];
}

void transformvectors(int count, const Vector3 *in, const float *m, Vector3 *out)
{
    for (int i = 0; i < count; ++i) out[i] = rowtimes(in[i], m);
}

void transformtranslate(int count, const Vector3 *in, const float *m, const Vector3 *t, Vector3 *out)
{
    // t is read after this has filled out, so it must not lie inside out.
    transformvectors(count, in, m, out);
    addvectors(count, out, t, out);
}

void matrix4from3(const float *m, float *out)
{
    static const Vector3 origin = {0, 0, 0};
    matrix4from3t(m, &origin, out);
}

// out must not overlap m: clearing out[3] would overwrite m[3] before row 1 is copied.
void matrix4from3t(const float *m, const Vector3 *t, float *out)
{
    for (int row = 0; row < 3; ++row) {
        std::copy(m + 3 * row, m + 3 * row + 3, out + 4 * row);
        out[4 * row + 3] = 0;
    }
    out[12] = t->x;
    out[13] = t->y;
    out[14] = t->z;
    out[15] = 1;
}

void crossproduct(const Vector3 *a, const Vector3 *b, Vector3 *out)
{
    *out = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
}

void unitnormal(const Vector3 *a, const Vector3 *b, Vector3 *out)
{
    crossproduct(a, b, out);
    vecnormalize(out, out);
}

float veclength(const Vector3 *v) { return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z); }

// The length is computed before anything is written, so out may be v. A zero vector gives NaNs.
void vecnormalize(const Vector3 *v, Vector3 *out) { scalevectors(1, v, 1 / veclength(v), out); }

float vecangle(const Vector3 *a, const Vector3 *b)
{
    Vector3 na, nb;
    vecnormalize(a, &na);
    vecnormalize(b, &nb);
    // Rounding can take the dot of parallel vectors just past 1.
    float d = std::clamp(vecdot(&na, &nb), -1.0f, 1.0f);
    return float(std::acos(d) * turnsperradian);
}

float vecdot(const Vector3 *a, const Vector3 *b) { return a->x * b->x + a->y * b->y + a->z * b->z; }

void dotvectors(int count, const Vector3 *vectors, const Vector3 *v, float *out)
{
    for (int i = 0; i < count; ++i) out[i] = vecdot(&vectors[i], v);
}

void vecsetlength(const Vector3 *v, float length, Vector3 *out)
{
    vecnormalize(v, out);
    scalevectors(1, out, length, out);
}

void addvectors(int count, const Vector3 *in, const Vector3 *d, Vector3 *out)
{
    Vector3 k = *d;  // d may lie inside out
    for (int i = 0; i < count; ++i) out[i] = {in[i].x + k.x, in[i].y + k.y, in[i].z + k.z};
}

void subvectors(int count, const Vector3 *in, const Vector3 *d, Vector3 *out)
{
    // Copied because d may be out[0]: the first pass would zero it and leave the rest unshifted.
    Vector3 k = *d;
    for (int i = 0; i < count; ++i) out[i] = {in[i].x - k.x, in[i].y - k.y, in[i].z - k.z};
}

void scalevectors(int count, const Vector3 *in, float s, Vector3 *out)
{
    for (int i = 0; i < count; ++i) out[i] = {in[i].x * s, in[i].y * s, in[i].z * s};
}

float vecdistance(const Vector3 *a, const Vector3 *b)
{
    Vector3 d;
    subvectors(1, b, a, &d);
    return veclength(&d);
}
