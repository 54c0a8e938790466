// Float trigonometry in turns, matrices and vector arrays.
#include <gtest/gtest.h>

#include <cmath>

#include "cmn/fvec.h"

namespace {

// The default tolerance allows for float trigonometry; callers pass 0 where entries are just
// copied or scaled.
void expectmatrix(const float *got, const float *want, float tolerance = 1e-6f)
{
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(got[k], want[k], tolerance) << "entry " << k;
}

void expectvector(const Vector3 &got, const Vector3 &want, float tolerance = 1e-5f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

TEST(FVec, TrigonometryIsInTurns)
{
    // A quarter turn is 0.25, not pi / 2. turnatan2 takes y first and returns a signed angle, so
    // (-1, -1) gives -0.375 rather than 0.625.
    EXPECT_NEAR(turnsin(0.25f), 1, 1e-6);
    EXPECT_NEAR(turncos(0.5f), -1, 1e-6);
    float a = 0.125f, s, c;
    turnsincos(&a, &s, &c);
    EXPECT_NEAR(s, std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(c, std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(turntan(0.125f), 1, 1e-5);
    EXPECT_NEAR(turnatan2(1, 0), 0.25f, 1e-6);
    EXPECT_NEAR(turnatan2(-1, -1), -0.375f, 1e-6);
    EXPECT_FLOAT_EQ(fmul(1.5f, 4.0f), 6);
    EXPECT_FLOAT_EQ(fdiv(3.0f, 4.0f), 0.75f);
    EXPECT_FLOAT_EQ(frecip(4.0f), 0.25f);
    EXPECT_FLOAT_EQ(fsqrt(2.25f), 1.5f);
}

TEST(FVec, RotationMatricesForRowVectors)
{
    float m[9];
    xrotmatrix(m, 0.25f);
    // With row vectors, row k is the image of axis k. A quarter turn about x therefore takes y to
    // z (row 1) and z to -y (row 2).
    const float x[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    expectmatrix(m, x);
    yrotmatrix(m, 0.25f);
    const float y[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    expectmatrix(m, y);
    zrotmatrix(m, 0.25f);
    const float z[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    expectmatrix(m, z);

    // About an axis: identity for no angle, the fixed-axis forms otherwise.
    const Vector3 xaxis = {2, 0, 0}, zaxis = {0, 0, 5};
    // The axes have lengths 5 and 2 on purpose: the result must depend on their direction alone.
    axisrotmatrix(&zaxis, 0, m);
    expectmatrix(m, identitymatrix);
    axisrotmatrix(&xaxis, 0.25f, m);
    expectmatrix(m, x);
    axisrotmatrix(&zaxis, 0.25f, m);
    expectmatrix(m, z);
}

TEST(FVec, ProductsAllowTheOutputToBeAnOperand)
{
    float a[9], b[9], separate[9];
    xrotmatrix(a, 0.1f);
    zrotmatrix(b, 0.3f);
    a[4] *= 2;  // not orthogonal, so that a wrong order shows
    matrixmultiply(a, b, separate);
    // Row 0 of a times column 1 of b, which fixes the order of the product: with row vectors, a is
    // applied first.
    EXPECT_NEAR(separate[1], a[0] * b[1] + a[1] * b[4] + a[2] * b[7], 1e-6);
    float inplace[9];
    std::copy(a, a + 9, inplace);
    // The output is the left operand here and the right one below. Either way, entries still
    // needed must not be overwritten early.
    matrixmultiply(inplace, b, inplace);
    expectmatrix(inplace, separate);
    std::copy(b, b + 9, inplace);
    matrixmultiply(a, inplace, inplace);
    expectmatrix(inplace, separate);

    float t[9];
    transpose3(separate, t);
    EXPECT_EQ(t[1], separate[3]);
    transpose3(t, t);
    // The second transpose runs in place and undoes the first. Entries are moved, not computed, so
    // the match must be exact.
    expectmatrix(t, separate, 0);

    scalematrixrows(identitymatrix, 2, 3, 4, t);
    const float scaled[9] = {2, 0, 0, 0, 3, 0, 0, 0, 4};
    expectmatrix(t, scaled, 0);
}

TEST(FVec, TransformsWorkInPlace)
{
    float m[9];
    zrotmatrix(m, 0.25f);
    Vector3 in[3] = {{1, 0, 0}, {0, 1, 0}, {1, 2, 3}}, out[3];
    transformvectors(3, in, m, out);
    expectvector(out[0], {0, 1, 0});
    expectvector(out[1], {-1, 0, 0});
    // The vector is a weighted sum of the matrix rows: 1 * (0, 1, 0) + 2 * (-1, 0, 0) + 3 * (0, 0,
    // 1).
    expectvector(out[2], {-2, 1, 3});
    transformvectors(3, in, m, in);
    for (int i = 0; i < 3; ++i) expectvector(in[i], out[i], 0);

    const Vector3 t = {10, 20, 30};
    Vector3 v[1] = {{1, 0, 0}};
    transformtranslate(1, v, m, &t, v);
    // The matrix comes first and the offset second: (1, 0, 0) turns into (0, 1, 0), then moves to
    // (10, 21, 30). The other order would give (-20, 11, 30).
    expectvector(v[0], {10, 21, 30});
    // in[0] already holds its transformed value (0, 1, 0). If a count of 0 still processed one
    // vector, out[0] would become (-1, 0, 0) and differ from it.
    transformvectors(0, in, m, out);  // nothing
    expectvector(in[0], out[0], 0);
}

TEST(FVec, FourByFourFromThreeByThree)
{
    const float m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const Vector3 t = {10, 11, 12};
    float out[16];
    matrix4from3(m, out);
    const float plain[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(out[k], plain[k]) << k;
    matrix4from3t(m, &t, out);
    // The translation fills the last row, entries 12 to 14, as row vectors require.
    const float moved[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(out[k], moved[k]) << k;
}

TEST(FVec, VectorProductsLengthsAndAngles)
{
    Vector3 a = {1, 0, 0}, b = {0, 1, 0}, out;
    crossproduct(&a, &b, &out);
    expectvector(out, {0, 0, 1}, 0);
    crossproduct(&a, &b, &a);  // output is an operand
    expectvector(a, {0, 0, 1}, 0);
    Vector3 p = {3, 0, 0}, q = {0, 0, 2};
    // The cross product p x q is (0, -6, 0), scaled to length 1; swapping p and q would flip its
    // sign.
    unitnormal(&p, &q, &out);
    expectvector(out, {0, -1, 0});

    Vector3 v = {3, 4, 12};
    EXPECT_FLOAT_EQ(veclength(&v), 13);
    vecnormalize(&v, &out);
    expectvector(out, {3 / 13.0f, 4 / 13.0f, 12 / 13.0f});
    vecsetlength(&v, 26, &out);
    expectvector(out, {6, 8, 24}, 1e-4f);
    EXPECT_FLOAT_EQ(vecdot(&v, &v), 169);

    Vector3 x = {1, 0, 0}, y = {0, 2, 0};
    // The lengths 1 and 2 must not affect the angle, which is a quarter turn.
    EXPECT_NEAR(vecangle(&x, &y), 0.25f, 1e-6);
    // The normalised dot of this vector with itself rounds to 1.00000012;
    // the angle must still be 0, not NaN.
    Vector3 same = {5.56778431f, 6.01489258f, 4.31941032f};
    EXPECT_EQ(vecangle(&same, &same), 0);

    Vector3 vs[2] = {{1, 2, 3}, {-1, 0, 1}};
    float dots[2];
    dotvectors(2, vs, &v, dots);
    EXPECT_FLOAT_EQ(dots[0], 47);
    EXPECT_FLOAT_EQ(dots[1], 9);
}

TEST(FVec, VectorArraysAddSubtractAndScale)
{
    Vector3 in[2] = {{1, 2, 3}, {4, 5, 6}}, out[2];
    const Vector3 d = {1, 1, 1};
    addvectors(2, in, &d, out);
    expectvector(out[1], {5, 6, 7}, 0);
    subvectors(2, in, &d, out);
    expectvector(out[0], {0, 1, 2}, 0);
    scalevectors(2, in, 2, in);
    expectvector(in[1], {8, 10, 12}, 0);
    // The offset has to be copied before the loop. in[0] changes from (2, 4, 6) to (4, 8, 12)
    // first, and adding that to in[1] would give (12, 18, 24).
    addvectors(2, in, &in[0], in);  // the offset lies in the array it changes
    expectvector(in[1], {10, 14, 18}, 0);
    // A negative count does nothing, just like zero, so in[0] keeps the sum from the call above.
    subvectors(-1, in, &d, in);
    expectvector(in[0], {4, 8, 12}, 0);
    Vector3 a = {1, 1, 1}, b = {4, 5, 1};
    EXPECT_FLOAT_EQ(vecdistance(&a, &b), 5);
}

}  // namespace
