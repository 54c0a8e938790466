// Point, angle and vector helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "match/fx.h"

namespace {

constexpr Fixed F(double v) { return (Fixed)(v * 65536.0); }

// Within `share` of the expected value (and a little more near 0): the
// library's square-root curve is about one percent off, and the cylinder
// steps take it several times.
void near(Fixed got, double want, double share = 0.01)
{
    double g = got / 65536.0;
    EXPECT_NEAR(g, want, share * std::abs(want) + 0.02) << "got " << g;
}

TEST(Fx, OctagonalDistance)
{
    struct Case {
        int32_t a, b, want;
    };
    const Case cases[] = {{3, 4, 6}, {-5, 0, 5}, {0, 0, 0}, {-3, -4, 6}, {10, 10, 15}, {1, 0, 1}, {7, -1, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(fx_octdist(c.a, c.b), c.want) << c.a << "," << c.b;
    // The most negative values wrap as the machine did, without a trap.
    EXPECT_EQ(fx_octdist(INT32_MIN, INT32_MIN), (int32_t)0xC0000000);
}

TEST(Fx, AnglesStayInTheirRange)
{
    EXPECT_EQ(fx_atan2(0, 100), 0);
    EXPECT_EQ(fx_atan2(100, 0), 256);
    EXPECT_EQ(fx_atan2(-100, 0), -256);
    EXPECT_EQ(fx_atan2(0, -100), -512);   // never 512
    EXPECT_EQ(fx_anglewrap(512), -512);
    EXPECT_EQ(fx_anglewrap(1030), 6);
    EXPECT_EQ(fx_anglewrap(-513), 511);
    struct Case {
        Angle a, reversed;
    };
    const Case cases[] = {{0, 512}, {100, -412}, {-100, 412}, {512, 0}, {-512, 0}, {511, -1}, {-511, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(fx_anglereverse(c.a), c.reversed) << c.a;
}

TEST(Fx, DifferencesKeepWhatTheyDoNotWrite)
{
    PitchPoint a = {100, 0, 200}, b = {-200, 50, 600};
    PointDelta d = {-1, -1, -1, 77};
    fx_octdiff(&a, &b, &d);
    EXPECT_EQ(d.dx, -300);
    EXPECT_EQ(d.dz, 400);
    EXPECT_EQ(d.dist, 550);
    EXPECT_EQ(d.angle, 77);

    fx_octdiffangle(&a, &a, &d);   // no direction: the angle stays
    EXPECT_EQ(d.dist, 0);
    EXPECT_EQ(d.angle, 77);
    fx_octdiffangle(&a, &b, &d);
    EXPECT_EQ(d.angle, fx_atan2(-300, 400));

    d = {99, 0, 0, 0};
    EXPECT_EQ(fx_diffangle(&a, &b, &d), fx_atan2(-300, 400));
    EXPECT_EQ(d.dist, 99);

    EXPECT_EQ(fx_vecdist(&a, &b, &d), 500);   // exact
    PointDelta3 d3;
    EXPECT_EQ(fx_dist3(&a, &b, &d3), 502);    // floor of sqrt(300^2 + 50^2 + 400^2) = 502.49
    EXPECT_EQ(d3.dy, 50);
}

TEST(Fx, ProjectionsAndPolarVectors)
{
    PitchPoint base = {100, 5, 200}, out = {0, 7, 0};
    fx_projectfrom(&base, 48, 256, &out);
    EXPECT_EQ(out.x, 148);
    EXPECT_EQ(out.z, 200);
    EXPECT_EQ(out.y, 7);
    fx_projectback(&base, 48, 0, &out);
    EXPECT_EQ(out.x, 100);
    EXPECT_EQ(out.z, 152);

    PolarVector v = {0, 0, 0, 0};
    fx_polar4(F(2.0), 0, &v);
    EXPECT_EQ(v.length, F(2.0));
    EXPECT_EQ(v.x, 0);
    EXPECT_EQ(v.z, F(2.0));
    fx_polar(F(3.0), -256, &v);
    EXPECT_EQ(v.x, F(-3.0));
    EXPECT_EQ(v.angle, 0);   // fx_polar writes x and z only
}

TEST(Fx, LineIntersection)
{
    FixedPoint p = {0, 0, 0}, q = {F(5.0), 0, F(-5.0)}, out = {1, 1, 1};
    ASSERT_EQ(fx_lineintersect(&p, F(1.0), 0, &q, 0, F(1.0), &out), 1);
    EXPECT_EQ(out.x, F(5.0));
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.z, 0);
    // Parallel directions are refused.
    EXPECT_EQ(fx_lineintersect(&p, F(1.0), 0, &q, F(2.0), 0, &out), 0);
    // So nearly parallel that the crossing lies more than 16384 lengths away.
    FixedPoint r = {0, 0, F(1.0)};
    EXPECT_EQ(fx_lineintersect(&p, F(1.0), 0, &r, F(1.0), 1, &out), 0);
}

TEST(Fx, LengthAndNormalisation)
{
    FixedPoint v = {F(3.0), F(4.0), 0};
    near(fx_veclen3(&v), 5.0);
    FixedPoint big = {F(20000.0), F(-15000.0), 0};   // squares far past 32 bits
    near(fx_veclen3(&big), 25000.0);

    FixedPoint zero = {0, 0, 0}, out = {5, 5, 5};
    fx_normalize3(&zero, &out);   // returns, unchanged
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.z, 0);

    FixedPoint tiny = {0, 0, 1};
    fx_normalize3(&tiny, &out);
    near(out.z, 1.0);
    EXPECT_EQ(out.x, 0);
    FixedPoint w = {F(3.0), 0, F(-4.0)};
    fx_normalize3(&w, &out);
    near(out.x, 0.6);
    near(out.z, -0.8);
}

TEST(Fx, RayAgainstCylinder)
{
    FixedPoint axis = {0, 0, 0}, up = {0, F(1.0), 0};
    FixedPoint p = {F(-100.0), F(5.0), 0}, d = {F(1.0), 0, 0}, normal;
    Fixed tin = 0, tout = 0;
    ASSERT_EQ(fx_linecylinder(&p, &d, &axis, &up, F(10.0), &tin, &tout, &normal), 1);
    near(tin, 90.0, 0.03);
    near(tout, 110.0, 0.03);
    // The entry point found is a little short of the surface, so the normal
    // tilts along the axis.
    near(normal.x, -1.0, 0.05);
    EXPECT_LT(std::abs(normal.y / 65536.0), 0.3);
    near(normal.z, 0.0);

    FixedPoint wide = {F(-100.0), F(5.0), F(20.0)};
    EXPECT_EQ(fx_linecylinder(&wide, &d, &axis, &up, F(10.0), &tin, &tout, &normal), 0);

    // Along the axis: inside the cylinder for ever, or never.
    FixedPoint inside = {F(3.0), 0, 0}, outside = {F(30.0), 0, 0};
    ASSERT_EQ(fx_linecylinder(&inside, &up, &axis, &up, F(10.0), &tin, &tout, &normal), 1);
    EXPECT_EQ(tin, -(32767 << 16));
    EXPECT_EQ(tout, 32767 << 16);
    EXPECT_EQ(normal.y, F(-1.0));
    EXPECT_EQ(fx_linecylinder(&outside, &up, &axis, &up, F(10.0), &tin, &tout, &normal), 0);
}

TEST(Fx, CylinderNormal)
{
    FixedPoint axis = {0, 0, 0}, up = {0, F(1.0), 0}, out;
    FixedPoint h = {0, F(5.0), F(10.0)};
    fx_cylindernormal(&axis, &up, F(10.0), &h, &out);
    near(out.z, 1.0);
    near(out.x, 0.0);
    near(out.y, 0.0);
    // Far from the axis point the whole-unit square root takes over.
    FixedPoint far = {F(-10.0), F(200.0), 0};
    fx_cylindernormal(&axis, &up, F(10.0), &far, &out);
    near(out.x, -1.0, 0.05);
    EXPECT_LT(std::abs(out.y / 65536.0), 0.2);
    near(out.z, 0.0);
}

}  // namespace
