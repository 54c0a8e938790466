#pragma once
// Single-precision trigonometry in turns (1.0 = a full turn), 3 x 3 matrices
// (nine floats, row-major; element [r][c] is entry 3r + c) and operations on
// vectors, which are row vectors multiplied from the left.
// Arrays given to the vector operations may be the same as their outputs;
// a count of 0 or less does nothing.

struct Vector3 {
    float x, y, z;
};

float turnsin(float angle);
float turncos(float angle);
void turnsincos(const float *angle, float *sine, float *cosine);
float turntan(float angle);
float turnatan2(float y, float x);

// Beside the C library's narrowing fmul, fdiv and fsqrt (double arguments):
// pass floats.
float fmul(float a, float b);
float fdiv(float a, float b);
float frecip(float a);
float fsqrt(float a);

extern const float identitymatrix[9];

void xrotmatrix(float *out, float angle);
void yrotmatrix(float *out, float angle);
void zrotmatrix(float *out, float angle);
void axisrotmatrix(const Vector3 *axis, float angle, float *out);
// out = a * b; out may be a or b.
void matrixmultiply(const float *a, const float *b, float *out);
void transpose3(const float *m, float *out);
void scalematrixrows(const float *m, float f0, float f1, float f2, float *out);
void transformvectors(int count, const Vector3 *in, const float *m, Vector3 *out);
void transformtranslate(int count, const Vector3 *in, const float *m, const Vector3 *t, Vector3 *out);
// 4 x 4 row-major: the 3 x 3 rows padded with 0, last row 0 0 0 1 (or t 1).
void matrix4from3(const float *m, float *out);
void matrix4from3t(const float *m, const Vector3 *t, float *out);

void crossproduct(const Vector3 *a, const Vector3 *b, Vector3 *out);
void unitnormal(const Vector3 *a, const Vector3 *b, Vector3 *out);
float veclength(const Vector3 *v);
void vecnormalize(const Vector3 *v, Vector3 *out);
// Angle between two vectors, in turns.
float vecangle(const Vector3 *a, const Vector3 *b);
float vecdot(const Vector3 *a, const Vector3 *b);
void dotvectors(int count, const Vector3 *vectors, const Vector3 *v, float *out);
void vecsetlength(const Vector3 *v, float length, Vector3 *out);

void addvectors(int count, const Vector3 *in, const Vector3 *d, Vector3 *out);
void subvectors(int count, const Vector3 *in, const Vector3 *d, Vector3 *out);
void scalevectors(int count, const Vector3 *in, float s, Vector3 *out);
float vecdistance(const Vector3 *a, const Vector3 *b);
