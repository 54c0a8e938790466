// Scene maths: codes, transforms, rotations, the shadow shear, the
// reciprocal seed and the goal-mouth test.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "scene/pipeline/r3dgoal.h"
#include "scene/pipeline/r3dmath.h"

namespace {

// Default tolerance for matrix entries, which are at most about 1 in size, so it leaves room for a
// few single precision rounding steps.
constexpr float EPS = 1e-6f;

// Packs four characters with the first in the lowest byte, so 'A', 'B', 0, 0 gives 0x4241. The
// casts to uint8_t stop a negative char from spreading its sign over the other bytes, and the last
// one is widened before its shift so that it can't run into the sign bit of an int.
uint32_t bytes(char a, char b, char c, char d)
{
    return (uint8_t)a | (uint8_t)b << 8 | (uint8_t)c << 16 | (uint32_t)(uint8_t)d << 24;
}

TEST(R3DCodes, NamesBecomeUpperCaseCodesCutAtTheFirstSeparator)
{
    // Underscore and space both end the name, and whatever follows them is dropped; a name that
    // begins with one gives 0. No more than four characters count, so "GrAsSy" stops at the second
    // S.
    struct Case {
        const char* name;
        uint32_t code;
    } cases[] = {
        {"snw1", bytes('S', 'N', 'W', '1')},
        {"net1", bytes('N', 'E', 'T', '1')},
        {"a_bc", bytes('A', 0, 0, 0)},
        {"ab cd", bytes('A', 'B', 0, 0)},
        {"abcd_f", bytes('A', 'B', 'C', 'D')},
        {"_abc", 0},
        {"ab", bytes('A', 'B', 0, 0)},
        {"", 0},
        {"GrAsSy", bytes('G', 'R', 'A', 'S')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R3D_nameToCode(c.name), c.code) << c.name;
    EXPECT_EQ(R3D_nameToCode(nullptr), 0u);
}

TEST(R3DCodes, ShortNamesAreReadOnlyUpToTheirEnd)
{
    // A two-byte buffer with nothing readable behind it under the sanitizer.
    char* two = static_cast<char*>(malloc(3));
    // The three bytes are both letters and the terminator, so reading a fourth character would
    // leave the allocation.
    memcpy(two, "xy", 3);
    EXPECT_EQ(R3D_nameToCode(two), bytes('X', 'Y', 0, 0));
    free(two);
}

TEST(R3DCodes, CodeToStringWritesTheHighestByteFirst)
{
    char out[5];
    // This is the reverse of the order nameToCode packs in: the code of "snw1" would come out as
    // "1WNS". The buffer needs a fifth byte for the terminator.
    EXPECT_STREQ(R3D_codeToString(0x4F626967, out), "Obig");
    // Filled with x first, so the loop proves that all five bytes are written and not just the
    // first.
    char zero[5] = {'x', 'x', 'x', 'x', 'x'};
    R3D_codeToString(0, zero);
    for (char c : zero)
        EXPECT_EQ(c, 0);
}

// Compares the nine rotation entries and leaves the translation to the caller. An eps of 0 asks
// for exact values.
void expectMatrix(const R3DTransform& t, const float (&m)[9], float eps = EPS)
{
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(t.m[i], m[i], eps) << "m[" << i << "]";
}

TEST(R3DTransforms, IdentityKeepsTheTranslation)
{
    R3DTransform t;
    // A value that no identity entry has, so an entry left unwritten is caught.
    for (float& f : t.m)
        f = 7;
    t.t[0] = 1, t.t[1] = 2, t.t[2] = 3;
    R3D_identity(&t);
    expectMatrix(t, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0);
    EXPECT_EQ(t.t[0], 1);
    EXPECT_EQ(t.t[1], 2);
    EXPECT_EQ(t.t[2], 3);
}

TEST(R3DTransforms, ConcatAppliesTheFirstThenTheSecond)
{
    // a: translation only; b: a quarter turn about y with a translation.
    R3DTransform a{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {10, 20, 30}};
    R3DTransform b;
    const float up[3] = {0, 1, 0};
    // Points are row vectors, so this turn takes (x, y, z) to (z, y, -x). The point below goes
    // through a to (13, 16, 35) and through b to (36, 18, -10), which ab must give in one step.
    R3D_axisRotationDeg(&b, up, 90);
    b.t[0] = 1, b.t[1] = 2, b.t[2] = 3;
    R3DTransform ab;
    R3D_concat(&a, &b, &ab);
    // out.t = a.t x b.m + b.t
    for (int j = 0; j < 3; ++j)
        EXPECT_NEAR(ab.t[j], a.t[0] * b.m[j] + a.t[1] * b.m[3 + j] + a.t[2] * b.m[6 + j] + b.t[j], 1e-4f);
    // A point through ab equals the point through a, then through b.
    const float p[3] = {3, -4, 5};
    float viaA[3], viaBoth[3], direct[3];
    R3D_transformPoint(p, &a, viaA);
    R3D_transformPoint(viaA, &b, viaBoth);
    R3D_transformPoint(p, &ab, direct);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(direct[i], viaBoth[i], 1e-4f);
}

TEST(R3DTransforms, TheInverseOfARigidProductUndoesIt)
{
    const float axis1[3] = {0, 1, 0};
    float axis2[3] = {1, 2, -1};
    // Source and result are the same array here, so this also relies on normalize working in
    // place.
    R3D_normalize(axis2, axis2);
    R3DTransform a, b, ab, back;
    R3D_axisRotationDeg(&a, axis1, 33);
    a.t[0] = 100, a.t[1] = -50, a.t[2] = 7;
    R3D_axisRotationDeg(&b, axis2, -71);
    b.t[0] = -3, b.t[1] = 900, b.t[2] = 12;
    R3D_concat(&a, &b, &ab);
    R3D_invert(&ab, &back);
    const float p[3] = {250, -30, 1000};
    float q[3], r[3];
    R3D_transformPoint(p, &ab, q);
    R3D_transformPoint(q, &back, r);
    // Looser than EPS because the coordinates reach 1000, where neighbouring floats are already
    // about 0.00006 apart.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(r[i], p[i], 1e-3f);
    // In place gives the same.
    R3DTransform same = ab;
    // With source and result the same, the entries must be read before they are overwritten; the
    // comparison is bit for bit.
    R3D_invert(&same, &same);
    EXPECT_EQ(memcmp(&same, &back, sizeof same), 0);
}

TEST(R3DTransforms, QuaternionsAndAxisRotations)
{
    const float t0[3] = {0, 0, 0};
    R3DTransform q;
    R3D_quatToMatrix(&q, 0, 0, 0, 1, t0);
    expectMatrix(q, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0);

    float h = 0.3f;
    const float move[3] = {4, 5, 6};
    // The quaternion is passed as x, y, z, w and holds the half angle, so h of 0.3 gives a turn of
    // 0.6 radians.
    R3D_quatToMatrix(&q, 0, std::sin(h), 0, std::cos(h), move);
    float c = std::cos(2 * h), s = std::sin(2 * h);
    expectMatrix(q, {c, 0, s, 0, 1, 0, -s, 0, c});
    EXPECT_EQ(q.t[0], 4);
    EXPECT_EQ(q.t[2], 6);

    const float up[3] = {0, 1, 0};
    R3DTransform r;
    // A leftover value, to show that the axis rotation clears the translation, unlike
    // R3D_identity, which keeps it.
    r.t[0] = 9;
    R3D_axisRotationDeg(&r, up, 90);
    expectMatrix(r, {0, 0, -1, 0, 1, 0, 1, 0, 0});
    EXPECT_EQ(r.t[0], 0);
    // The axis rotation agrees with the quaternion of the same turn.
    R3DTransform fromQuat;
    // The half angle is minus 45 degrees: a positive angle in axisRotationDeg turns the opposite
    // way to a positive quaternion angle about the same axis.
    R3D_quatToMatrix(&fromQuat, 0, std::sin(-0.25f * 3.14159265f), 0, std::cos(-0.25f * 3.14159265f), t0);
    expectMatrix(fromQuat, {r.m[0], r.m[1], r.m[2], r.m[3], r.m[4], r.m[5], r.m[6], r.m[7], r.m[8]});
}

TEST(R3DTransforms, ShadowShearIsCappedAboveOnly)
{
    // m3 is minus light x over light y and m5 is minus light z over light y, each cut to 1.5 at
    // most. The light (4, 1, -0.5) gives -4, which stays, and 0.5.
    struct Case {
        float light[3];
        float m3, m5;
    } cases[] = {
        {{1, 1, 0}, -1.0f, 0.0f},
        {{-2, 1, 0}, 1.5f, 0.0f},    // 2 capped
        {{4, 1, -0.5f}, -4.0f, 0.5f},   // no lower bound
        {{0, 2, -8}, 0.0f, 1.5f},    // 4 capped
    };
    for (const Case& c : cases) {
        R3DTransform t;
        R3D_shadowMatrix(c.light, &t);
        EXPECT_FLOAT_EQ(t.m[3], c.m3);
        EXPECT_FLOAT_EQ(t.m[5], c.m5);
        // The middle row is what a point's height adds to the result. Its zero in the centre drops
        // the height, and the translation then sets y to 0.5.
        expectMatrix(t, {1, 0, 0, t.m[3], 0, t.m[5], 0, 0, 1}, 0);
        EXPECT_EQ(t.t[1], 0.5f);
    }
    // A point lands on y = 0.5.
    R3DTransform t;
    const float light[3] = {1, 2, 0};
    R3D_shadowMatrix(light, &t);
    const float p[3] = {10, 40, 3};
    float out[3];
    R3D_transformPoint(p, &t, out);
    // With a shear of -1/2, the height of 40 moves x from 10 to 10 - 20.
    EXPECT_FLOAT_EQ(out[0], -10);
    EXPECT_FLOAT_EQ(out[1], 0.5f);
    EXPECT_FLOAT_EQ(out[2], 3);
}

TEST(R3DMaths, NormalizeAndTheReciprocalSeed)
{
    const float v[3] = {3, 0, 4};
    float n[3];
    EXPECT_FLOAT_EQ(R3D_normalize(v, n), 5);
    EXPECT_FLOAT_EQ(n[0], 0.6f);
    EXPECT_FLOAT_EQ(n[2], 0.8f);
    const float zero[3] = {0, 0, 0};
    // A zero vector gives length 0 and a zero result, where dividing by the length would give NaN.
    EXPECT_EQ(R3D_normalize(zero, n), 0);
    EXPECT_EQ(n[0], 0);

    R3D_initConstants();
    EXPECT_EQ(R3D_recipSeed, 0x7F000000u);
    // Multiplying back by x makes the allowance relative: for 250 the result may lie between
    // 0.00392 and 0.00408.
    for (float x : {0.37f, 1.0f, 3.0f, 250.0f, 1e-3f})
        EXPECT_NEAR(R3D_fastRecip(x) * x, 1.0f, 0.02f) << x;
}

// The standard pitch of 5088 with the goal mouth of 456 x 152.
constexpr R3DGoalMouth PITCH{5088, 456, 152};
// Half the pitch length, half the mouth width and the bar height, in the units of PITCH.
constexpr float H = 2544, W = 228, G = 152;

TEST(R3DGoal, CrossingsOfTheTwoMouths)
{
    // The result is 1 for the goal at positive z, 2 for the one at negative z and 0 for no goal.
    // The ball must start short of the line and end beyond it, and the crossing point must lie
    // strictly between the posts and under the bar.
    struct Case {
        float from[3], to[3];
        int goal;
    } cases[] = {
        {{0, 50, H - 10}, {0, 50, H + 10}, 1},
        {{W, 50, H - 10}, {W, 50, H + 10}, 0},        // on the post
        {{-W, 50, H - 10}, {-W, 50, H + 10}, 0},      // on the other post
        {{W - 1, 50, H - 10}, {W - 1, 50, H + 10}, 1},
        {{0, G, H - 10}, {0, G, H + 10}, 0},          // on the bar
        {{0, G - 1, H - 10}, {0, G - 1, H + 10}, 1},
        {{0, 50, H + 10}, {0, 50, H - 10}, 0},        // entering the pitch
        {{0, 50, -H + 10}, {0, 50, -H - 10}, 2},
        {{0, 50, H}, {0, 50, H + 10}, 0},             // starts on the line
        {{0, 50, H - 10}, {0, 50, H}, 0},             // ends on the line
        {{-300, 20, H - 20}, {300, 20, H + 20}, 1},   // crosses at x = 0
        {{0, 50, 0}, {0, 50, 100}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R3D_goalCrossing(PITCH, c.from, c.to), c.goal)
            << c.from[0] << "," << c.from[1] << "," << c.from[2] << " -> " << c.to[2];
}

// One answer in every build: the crossing point is the plain single
// precision expression, which this test recomputes step by step.
TEST(R3DGoal, TheCrossingPointIsPlainSinglePrecision)
{
    const float a[3] = {227.3f, 151.9f, 2543.99f}, b[3] = {227.99f, 151.99f, 2544.7f};
    // Each volatile store forces the value to single precision, so the compiler can't carry extra
    // digits or fuse a product with the subtraction after it. Here f is about 0.986, which puts
    // the crossing near x 227.31 and y 151.90, just inside the post and the bar.
    volatile float f = (b[2] - H) / (b[2] - a[2]);
    volatile float dx = (b[0] - a[0]) * f;
    volatile float x = b[0] - dx;
    volatile float dy = (b[1] - a[1]) * f;
    volatile float y = b[1] - dy;
    int expect = (-W < x && x < W && y < G) ? 1 : 0;
    EXPECT_EQ(R3D_goalCrossing(PITCH, a, b), expect);
}

} // namespace
