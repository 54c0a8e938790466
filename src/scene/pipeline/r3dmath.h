// Scene maths: the transform record every camera, object and bone uses,
// its operations, quaternion and axis rotations, the planar shadow
// transform, the fast-reciprocal seed and the four-character codes that
// name textures, shapes and models.  Single precision throughout.
//
// Points are row vectors multiplied on the left:
//     x' = m[0] x + m[3] y + m[6] z + t[0]   (and columns 1 and 2 for y', z')
// so row r of m is the image of the r-th unit axis, and the product that
// applies A first and then B has the matrix A.m x B.m.
#pragma once
#include <cstdint>

struct R3DTransform {
    float m[9];   // row-major: m[3r + c]
    float t[3];
};
static_assert(sizeof(R3DTransform) == 48);

// Twice the bit pattern of 1.0f: subtracting the bits of a positive float
// from it gives the bits of a first guess of its reciprocal.
extern uint32_t R3D_recipSeed;

// Sets the reciprocal seed; the program's entry calls it once before any
// scene code (tests call it in their set-up).
void R3D_initConstants();
// The seed's first guess of 1/x for a positive x, refined by one Newton step.
float R3D_fastRecip(float x);

// Up to four characters, upper-cased, cut at the first '_', blank or NUL,
// first character in the lowest byte.  Never reads past the name's NUL.
uint32_t R3D_nameToCode(const char* name);
// The word's bytes highest first, then a NUL (the inverse of a
// multi-character constant such as 'Obig'); returns out.
char* R3D_codeToString(uint32_t code, char* out);

// The runtime's general random value as a fraction 0..1: the C library's
// rand kept to the 15 bits (0..32767) the effects were made for; glibc's
// reaches 2^31 - 1 and scattered the weather 65536 times too far.
float R3D_random01();

// out = in / |in|; returns |in|.  A zero vector gives a zero vector.
float R3D_normalize(const float* in, float* out);
float R3D_sqrt(float x);

// m := identity; t is left as it was.
void R3D_identity(R3DTransform* t);
void R3D_copyTransform(const R3DTransform* from, R3DTransform* to);
// out = point mapped by the transform; out may be the point.
void R3D_transformPoint(const float* point, const R3DTransform* t, float* out);
// out applies a first and then b; out must differ from a and b.
void R3D_concat(const R3DTransform* a, const R3DTransform* b, R3DTransform* out);
// Inverse of a rigid transform; out may be the transform.
void R3D_invert(const R3DTransform* t, R3DTransform* out);
void R3D_quatToMatrix(R3DTransform* out, float x, float y, float z, float w, const float* translation);
// Rotation about a unit axis with the angle's cosine and sine; t := 0.
void R3D_axisRotation(R3DTransform* out, const float* axis, float c, float s);
void R3D_axisRotationDeg(R3DTransform* out, const float* axis, float degrees);
// Planar shadow along the light direction onto y = 0.5; each shear term
// above 1.5 is capped to 1.5.
void R3D_shadowMatrix(const float* light, R3DTransform* out);
