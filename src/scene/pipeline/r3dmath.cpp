// Transforms, rotations, the shadow shear, the reciprocal seed and codes.
#include "scene/pipeline/r3dmath.h"

#include <bit>
#include <cmath>
#include <cstdlib>

#include "cmn/fvec.h"

uint32_t R3D_recipSeed;

void R3D_initConstants()
{
    // Read at run time, as the seed depends only on the float format.
    volatile float one = 1.0f;
    // 1.0f has the bits 0x3F800000, so the seed becomes 0x7F000000. Until this has run the seed is
    // 0 and R3D_fastRecip returns meaningless values.
    R3D_recipSeed = std::bit_cast<uint32_t>((float)one) * 2u;
}

float R3D_fastRecip(float x)
{
    // Subtracting the bits negates the exponent, which lands near 1/x; powers of two come out
    // exact. For x = 3 the guess is 0.375, and the Newton step makes it 0.375 * (2 - 1.125) =
    // 0.328125.
    float r = std::bit_cast<float>(R3D_recipSeed - std::bit_cast<uint32_t>(x));
    return r * (2.0f - x * r);
}

float R3D_random01()
{
    // Both ends are reachable: 32767 gives exactly 1.0, so a result scaled to an array index can
    // land one past the end.
    return (float)(std::rand() & 0x7FFF) / 32767.0f;
}

uint32_t R3D_nameToCode(const char* name)
{
    // Starting from zeros, a null or empty name gives code 0.
    uint8_t b[5] = {};
    if (name)
        for (int i = 0; i < 4 && name[i]; ++i)
            b[i] = (uint8_t)name[i];
    for (int i = 0; i < 4; ++i)
        if (b[i] >= 'a' && b[i] <= 'z')
            b[i] = (uint8_t)(b[i] - 'a' + 'A');
    // Once set, cut stays set, so characters after the separator are cleared too: "ab_c" gives
    // 'A', 'B', 0, 0, which is 0x4241.
    bool cut = false;
    for (int i = 0; i < 4; ++i) {
        cut = cut || b[i] == '_' || b[i] == ' ' || b[i] == 0;
        if (cut)
            b[i] = 0;
    }
    return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}

// The byte order is the reverse of R3D_nameToCode's, so the code of "ABCD" prints as "DCBA". out
// needs room for five characters.
char* R3D_codeToString(uint32_t code, char* out)
{
    out[0] = (char)(code >> 24);
    out[1] = (char)(code >> 16);
    out[2] = (char)(code >> 8);
    out[3] = (char)code;
    out[4] = 0;
    return out;
}

float R3D_sqrt(float x)
{
    return std::sqrt(x);
}

float R3D_normalize(const float* in, float* out)
{
    float x = in[0], y = in[1], z = in[2];
    float length = R3D_sqrt(x * x + y * y + z * z);
    // Also taken when the squares of a tiny vector underflow to 0. R3D_lookAlong relies on the 0
    // returned here to detect a view straight up or down.
    if (length == 0.0f) {
        out[0] = out[1] = out[2] = 0.0f;
        return 0.0f;
    }
    float inv = 1.0f / length;
    out[0] = x * inv;
    out[1] = y * inv;
    out[2] = z * inv;
    return length;
}

void R3D_identity(R3DTransform* t)
{
    for (int i = 0; i < 9; ++i)
        t->m[i] = (i % 4 == 0) ? 1.0f : 0.0f;
}

void R3D_copyTransform(const R3DTransform* from, R3DTransform* to)
{
    *to = *from;
}

void R3D_transformPoint(const float* p, const R3DTransform* t, float* out)
{
    const float* m = t->m;
    float x = p[0], y = p[1], z = p[2];
    out[0] = m[0] * x + m[3] * y + m[6] * z + t->t[0];
    out[1] = m[1] * x + m[4] * y + m[7] * z + t->t[1];
    out[2] = m[2] * x + m[5] * y + m[8] * z + t->t[2];
}

void R3D_concat(const R3DTransform* a, const R3DTransform* b, R3DTransform* out)
{
    // out->m is written before b->m is read again for the translation, which is why out may not be
    // b.
    matrixmultiply(a->m, b->m, out->m);
    const float* m = b->m;
    for (int j = 0; j < 3; ++j)
        out->t[j] = a->t[0] * m[j] + a->t[1] * m[3 + j] + a->t[2] * m[6 + j] + b->t[j];
}

void R3D_invert(const R3DTransform* t, R3DTransform* out)
{
    // The transpose inverts only a pure rotation: a scale of 2 would stay 2 instead of becoming
    // 0.5. Building in a local lets out be t.
    R3DTransform r;
    const float* m = t->m;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r.m[3 * row + col] = m[3 * col + row];
    for (int j = 0; j < 3; ++j)
        r.t[j] = -(t->t[0] * m[3 * j] + t->t[1] * m[3 * j + 1] + t->t[2] * m[3 * j + 2]);
    *out = r;
}

// Expects a unit quaternion, as nothing is normalised here. The turn runs opposite to
// R3D_axisRotation's: a quarter turn about z takes the x axis to (0, -1, 0) here and to (0, 1, 0)
// there.
void R3D_quatToMatrix(R3DTransform* out, float x, float y, float z, float w, const float* translation)
{
    float X = 2 * x, Y = 2 * y, Z = 2 * z;
    float* m = out->m;
    m[0] = 1 - Y * y - Z * z;
    m[1] = X * y - Z * w;
    m[2] = X * z + Y * w;
    m[3] = X * y + Z * w;
    m[4] = 1 - X * x - Z * z;
    m[5] = Y * z - X * w;
    m[6] = X * z - Y * w;
    m[7] = Y * z + X * w;
    m[8] = 1 - X * x - Y * y;
    out->t[0] = translation[0];
    out->t[1] = translation[1];
    out->t[2] = translation[2];
}

void R3D_axisRotation(R3DTransform* out, const float* axis, float c, float s)
{
    float x = axis[0], y = axis[1], z = axis[2], k = 1 - c;
    float* m = out->m;
    m[0] = (1 - x * x) * c + x * x;
    m[1] = x * y * k + s * z;
    m[2] = x * z * k - s * y;
    m[3] = x * y * k - s * z;
    m[4] = (1 - y * y) * c + y * y;
    m[5] = y * z * k + s * x;
    m[6] = x * z * k + s * y;
    m[7] = y * z * k - s * x;
    m[8] = (1 - z * z) * c + z * z;
    out->t[0] = out->t[1] = out->t[2] = 0.0f;
}

void R3D_axisRotationDeg(R3DTransform* out, const float* axis, float degrees)
{
    // Degrees become fractions of a full turn, so 90 gives 0.25.
    float turns = degrees * 0.0027777778f;
    R3D_axisRotation(out, axis, turncos(turns), turnsin(turns));
}

void R3D_shadowMatrix(const float* light, R3DTransform* out)
{
    float sx = -light[0] / light[1], sz = -light[2] / light[1];
    if (sx > 1.5f)
        sx = 1.5f;
    if (sz > 1.5f)
        sz = 1.5f;
    float* m = out->m;
    m[0] = 1, m[1] = 0, m[2] = 0;
    // A point's height moves it sideways, while the zero column drops y so that t[1] alone sets
    // it. Light (1, -2, 0) gives sx = 0.5, so (0, 10, 0) lands at (5, 0.5, 0).
    m[3] = sx, m[4] = 0, m[5] = sz;
    m[6] = 0, m[7] = 0, m[8] = 1;
    out->t[0] = 0.0f;
    out->t[1] = 0.5f;
    out->t[2] = 0.0f;
}
