// Poses: normalising, twists, body scale, forward kinematics, channel
// poses with cross-fades, sampling without a channel and the replay's
// actor states.
#include <gtest/gtest.h>

#include <cmath>

#include "cmn/fixmath.h"
#include "match/mo.h"
#include "match/mochan.h"
#include "match/moframe.h"
#include "match/mopose.h"
#include "motionwriter.h"

namespace {

using motest::Motion;

// Sums in double because the square of a raw 16.16 part can pass 32 bits; the division makes a
// unit rotation read 1.0.
double len(const Fixed q[4])
{
    double s = 0;
    for (int i = 0; i < 4; ++i)
        s += double(q[i]) * q[i];
    return std::sqrt(s) / 65536.0;
}

TEST(PoseNormalize, KeepsNearUnitRotationsAndRescalesTheRest)
{
    // A kept rotation must come back bit for bit. A squared length of 1.003 (raw w 65634) is
    // inside the tolerance and 1.01 (raw w 65862) is outside it; two parts of 0x4000 are 0.25
    // each, a length of about 0.354.
    struct Case {
        const char* what;
        Fixed in[4];
        bool kept;
    } cases[] = {
        {"length^2 1.003", {0, 0, 0, Fixed(65536 * std::sqrt(1.003))}, true},
        {"length^2 1.01", {0, 0, 0, Fixed(65536 * std::sqrt(1.01))}, false},
        {"half length", {0x4000, 0x4000, 0, 0}, false},
        {"huge from bad data", {0x7FFFFF00, -0x7FFFFF00, 0x7FFFFF00, 0x100}, false},
    };
    for (const Case& c : cases) {
        Pose p;
        MO_identitypose(&p);
        for (int i = 0; i < 4; ++i)
            p.joint[5].rot[i] = c.in[i];
        MO_normalizequats(&p);
        if (c.kept) {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(p.joint[5].rot[i], c.in[i]) << c.what;
        } else {
            EXPECT_NEAR(len(p.joint[5].rot), 1.0, 0.01) << c.what;
        }
        // Joint 0 still holds the identity, so repairing joint 5 must not disturb its neighbours.
        EXPECT_EQ(p.joint[0].rot[3], MO_ONE);
    }
}

TEST(PoseNormalize, RotationsTooSmallToMeasureBecomeTheIdentity)
{
    // Even at 15 in all four parts the raw squares sum to 900, less than the 65536 that make one
    // 16.16 step, so no usable length exists to divide by.
    for (Fixed v : {0, 5, 15}) {
        Pose p;
        MO_identitypose(&p);
        for (int i = 0; i < 4; ++i)
            p.joint[2].rot[i] = v;
        MO_normalizequats(&p);
        EXPECT_EQ(p.joint[2].rot[0], 0) << v;
        EXPECT_EQ(p.joint[2].rot[3], MO_ONE) << v;
    }
}

// Float reference for q = a * q.
void leftmulf(const double a[4], double q[4])
{
    // q is both input and result, so its parts are copied before the first one is overwritten.
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    q[0] = a[3] * x + a[0] * w + a[1] * z - a[2] * y;
    q[1] = a[3] * y + a[1] * w + a[2] * x - a[0] * z;
    q[2] = a[3] * z + a[2] * w + a[0] * y - a[1] * x;
    q[3] = a[3] * w - a[0] * x - a[1] * y - a[2] * z;
}

TEST(PoseTwist, LookTurnsChestByAQuarterAndHeadByAHalfLeanTiltsBoth)
{
    // Four different non-zero parts of nearly unit length make a swapped product order or a wrong
    // sign show up in the result.
    const double q0[4] = {0.2, -0.3, 0.4, 0.84};
    for (int32_t angle : {100, -142, 64}) {
        Pose p;
        MO_identitypose(&p);
        for (int j : {1, 3})
            for (int i = 0; i < 4; ++i)
                p.joint[j].rot[i] = Fixed(q0[i] * 65536);
        Pose twisted = p;
        MO_applytwist(&twisted, angle);
        Pose leaned = p;
        MO_applytwist2(&leaned, angle);
        auto check = [&](const Pose& got, int j, int axis, int32_t turn) {
            // t goes straight into the sine and cosine, so it is the quaternion's half angle:
            // angle 100 gives turn -25 for the chest, t of about -0.153 and a joint rotation of
            // about -0.307 radians.
            double t = turn * 2 * M_PI / 1024;
            double a[4] = {0, 0, 0, std::cos(t)};
            a[axis] = std::sin(t);
            double q[4] = {q0[0], q0[1], q0[2], q0[3]};
            leftmulf(a, q);
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(got.joint[j].rot[i] / 65536.0, q[i], 0.002) << angle << " joint " << j;
        };
        // The minus binds before the shift, and the shift rounds down: angle -142 gives 142 >> 2 =
        // 35, not 35.5.
        check(twisted, 1, 0, -angle >> 2);
        check(twisted, 3, 0, -angle >> 1);
        check(leaned, 1, 2, -angle >> 2);
        check(leaned, 3, 2, -angle >> 2);
        // Joint 2 lies between the two twisted joints and must stay byte for byte the same.
        EXPECT_EQ(memcmp(&twisted.joint[2], &p.joint[2], sizeof(PoseJoint)), 0);
    }
}

TEST(PoseForward, ChainsOffsetsThroughParentRotations)
{
    Pose p;
    MO_identitypose(&p);
    p.joint[0].offset[1] = 50 << 16;
    p.joint[1].offset[0] = 10 << 16;
    p.joint[2].offset[0] = 4 << 16;
    // Joint 1 turned a quarter about y: its x axis becomes +z.
    p.joint[1].rot[1] = Fixed(65536 * std::sqrt(0.5));
    p.joint[1].rot[3] = Fixed(65536 * std::sqrt(0.5));
    const Fixed root[3] = {100 << 16, 0, -(7 << 16)};
    JointTransform out[MO_JOINTS];
    MO_forwardkin(out, &p, root);
    EXPECT_EQ(out[0].pos[0], 100 << 16);
    EXPECT_EQ(out[0].pos[1], 50 << 16);
    EXPECT_EQ(out[1].pos[0], 110 << 16);   // joint 1's offset in joint 0's frame
    // Joint 2's offset of 4 along x is turned into z by joint 1, so x stays at joint 1's 110 while
    // z goes from -7 to -3.
    EXPECT_NEAR(out[2].pos[0] / 65536.0, 110, 0.01);
    EXPECT_NEAR(out[2].pos[2] / 65536.0, -7 + 4, 0.01);   // along joint 1's x: +z
    // Each row of m holds one of the joint's axes: m[0..2] is x, now (0, 0, 1), and m[6..8] is z,
    // now (-1, 0, 0).
    EXPECT_NEAR(out[1].m[2] / 65536.0, 1, 0.001);
    EXPECT_NEAR(out[1].m[6] / 65536.0, -1, 0.001);
    // Joints hanging from joint 1 (4, 7) share its rotation.
    EXPECT_EQ(memcmp(out[4].m, out[1].m, sizeof out[1].m), 0);
}

TEST(PoseLook, BodyScaleStretchesTorsoAndThighsFromTheRestPose)
{
    motest::Library lib;
    MO_identitypose(&molib.restPose);
    molib.restPose.joint[1].offset[0] = 10 << 16;
    molib.restPose.joint[11].offset[0] = 20 << 16;
    molib.restPose.joint[14].offset[0] = 20 << 16;
    Pose p;
    MO_identitypose(&p);
    p.joint[0].offset[1] = 50 << 16;
    // This 99 must be lost: the torso offset is rebuilt as the rest pose's 10 times 1.5, not
    // scaled from the pose.
    p.joint[1].offset[0] = 99 << 16;
    MO_setlook(&p, 0x18000);   // 1.5
    EXPECT_EQ(p.joint[1].offset[0], 15 << 16);
    EXPECT_EQ(p.joint[11].offset[0], 30 << 16);
    EXPECT_EQ(p.joint[14].offset[0], 30 << 16);
    // The root height is scaled from the pose's own value and takes up just 0.4 of the change: 50
    // * 1.2 = 60.
    EXPECT_NEAR(p.joint[0].offset[1] / 65536.0, 50 * (0.6 + 0.4 * 1.5), 0.01);
}

// Joint 0 vector and joints 0 and 1 rotations; 'x' the root's x offset.
Motion posed(int frames, int16_t x, double turn)
{
    // One vector fills w[10..12] and each rotation takes four words, so joint 0's is w[13..16] and
    // joint 1's w[17..20], with the real part last.
    Motion m = motest::shaped(0x1, 0x3);
    for (int f = 0; f < frames; ++f) {
        motest::Words w = m.blank();
        // Positions are in sixteenths, so the travel is 2 units a frame: frame 3 holds 96, which
        // is 6 units.
        w[6] = int16_t(f * 32);
        w[10] = x;
        w[11] = 50 * 16;
        // Rotation words count 256 as 1.0 and hold the half angle; a quarter turn stores 181 both
        // here and in w[16].
        w[14] = int16_t(std::lround(256 * std::sin(turn / 2)));   // joint 0 about y
        w[16] = int16_t(std::lround(256 * std::cos(turn / 2)));
        w[20] = 256;
        m.frames.push_back(w);
    }
    return m;
}

Motion restmotion()
{
    // Three vectors take w[10..18], which moves joint 0's rotation to w[19..22]; the word indices
    // here therefore differ from those in posed().
    Motion m = motest::shaped(0x7, 0x1);
    motest::Words w = m.blank();
    w[11] = 50 * 16;
    w[13] = 8 * 16;   // joint 1
    w[16] = 6 * 16;   // joint 2
    w[22] = 256;
    m.frames = {w, w};
    return m;
}

// Each test gets a fresh library with a rest motion and two playable ones. start() passes the same
// slot every time, so a second start in a test links the first channel as its older one.
struct Poses : ::testing::Test {
    motest::Library lib{{"AAAAAA", "A", "B"},
                        motest::archive({{"AAAAAA", motest::encode(restmotion())},
                                         {"A", motest::encode(posed(9, 0, 0))},
                                         {"B", motest::encode(posed(9, 160, M_PI / 2))}})};
    MotionChannel* slot = nullptr;
    MotionChannel* start(const char* name, int32_t blend, uint32_t flags = 0)
    {
        MotionStart st{};
        st.desc = MO_find(name);
        st.flags = flags;
        return MO_start(&slot, &st, blend);
    }
};

TEST_F(Poses, PoseStartsFromTheRestPoseAndBlendsTheOlderChannel)
{
    ASSERT_EQ(lib.loaded, 1);
    MotionChannel* a = start("A", 0);
    a->twistA = 200;
    Pose pose;
    MO_pose(a, &pose);
    EXPECT_EQ(pose.joint[1].offset[0], 8 << 16);   // from the rest motion
    EXPECT_EQ(pose.joint[2].offset[0], 6 << 16);
    EXPECT_EQ(pose.joint[0].offset[0], 0);
    EXPECT_NE(pose.joint[1].rot[0], 0);            // the look twist
    MotionChannel* b = start("B", 1024);           // four ticks
    ASSERT_EQ(b->older, a);
    // The weight is set by hand to one half instead of running the clock, so the root's x must be
    // midway between A's 0 and B's 10.
    b->weight = 0x8000;
    MO_pose(b, &pose);
    EXPECT_NEAR(pose.joint[0].offset[0] / 65536.0, 5, 0.01);
    // Halfway between no turn and a quarter turn about y, normalised.
    EXPECT_NEAR(pose.joint[0].rot[1] / 65536.0, std::sin(M_PI / 8), 0.01);
    // The plain average of the two rotations has length cos(pi/8), about 0.924, so this fails if
    // the blend is not normalised.
    EXPECT_NEAR(len(pose.joint[0].rot), 1.0, 0.002);
    // B has no twist of its own: half of A's look remains.
    Pose alone;
    // With blending off the older channel is ignored: x is B's full 10 and A's twist is gone.
    molib.blendOn = 0;
    MO_pose(b, &alone);
    EXPECT_EQ(alone.joint[0].offset[0], 10 << 16);
    EXPECT_EQ(alone.joint[1].rot[0], 0);
}

TEST_F(Poses, SamplingWithoutAChannelMatchesTheChannel)
{
    MotionChannel* a = start("B", 0, MOF_MIRROR);
    MO_setheading(a, 100);
    // Three ticks at two ticks a frame lie halfway between frames 1 and 2, so the comparison
    // covers a time that falls on no stored frame. The clock moves first, then the channels catch
    // up with it.
    MO_advanceclock(256 * 3);
    MO_advanceall(&slot);
    Pose fromchannel, sampled;
    MO_buildpose(a, &fromchannel);
    FrameCache cache{};
    cache.tag = -1;
    // The -1 and 100 have to give the same pose as the channel's MOF_MIRROR and heading, down to
    // the last bit.
    ASSERT_EQ(MO_sampleframe(MO_find("B"), 3 * 256, -1, 100, &sampled, &cache), 1);
    EXPECT_EQ(memcmp(&fromchannel, &sampled, sizeof sampled), 0);
    // Blending the same pose in changes nothing.
    ASSERT_EQ(MO_sampleframeex(MO_find("B"), 3 * 256, -1, 100, &sampled, 0x8000, &cache), 1);
    EXPECT_EQ(memcmp(&fromchannel, &sampled, sizeof sampled), 0);
    EXPECT_EQ(MO_sampleframe(nullptr, 0, 0, 0, &sampled, &cache), 0);
}

TEST_F(Poses, SampledWorldTurnsTravelAndBodyTogether)
{
    // B has both a sideways root offset of 10 and forward travel of 6, so joint 0 goes from x 10,
    // z 6 to x 6, z -10; turning just one of the two would miss this.
    JointTransform plain[MO_JOINTS], turned[MO_JOINTS];
    Pose pose;
    const Fixed root[3] = {0, 0, 0};
    ASSERT_EQ(MO_sampleworld(MO_find("B"), root, 6 * 256, 0, 0, plain, &pose), 1);
    ASSERT_EQ(MO_sampleworld(MO_find("B"), root, 6 * 256, 0, 256, turned, &pose), 1);
    for (int j = 0; j < MO_JOINTS; ++j) {
        // A quarter turn takes +z to +x and +x to -z.
        EXPECT_NEAR(turned[j].pos[0] / 65536.0, plain[j].pos[2] / 65536.0, 0.05) << j;
        EXPECT_NEAR(turned[j].pos[2] / 65536.0, -plain[j].pos[0] / 65536.0, 0.05) << j;
        EXPECT_NEAR(turned[j].pos[1] / 65536.0, plain[j].pos[1] / 65536.0, 0.05) << j;
    }
    EXPECT_NEAR(plain[0].pos[2] / 65536.0, 6, 0.01);   // three frames of travel
}

TEST_F(Poses, ActorStatesAreThePoolsFirstStatesWithTheirFramesDropped)
{
    MotionChannel* a = start("A", 0);
    MO_prepareframes(a);
    ASSERT_TRUE(a->valid & MOV_FRAMES);
    // The pool holds two states per actor, so pool index 5 is actor 2, state 1.
    const int index = int(MO_stateof(a) - molib.pool);
    FrameCache* c = MO_actorstate(index / 2, index % 2);
    EXPECT_EQ(c, &MO_stateof(a)->cache);
    // Handing out the state clears the channel's valid bits and frame number, which forces it to
    // decode again before its next pose.
    EXPECT_EQ(a->valid, 0u);
    EXPECT_EQ(a->frame, -1);
    // Both arguments are clamped to their ranges: 99 and 7 become actor 22, state 1, which is 22 *
    // 2 + 1 = 45, and negative values become 0.
    EXPECT_EQ(MO_actorstate(99, 7), &molib.pool[45].cache);
    EXPECT_EQ(MO_actorstate(-3, -1), &molib.pool[0].cache);
    // The replay decodes another motion through it; the channel fetches again.
    FrameCache* replay = MO_actorstate(index / 2, index % 2);
    MO_bindcache(replay, MO_find("B"));
    MO_decodeframe(replay, 2);
    Pose pose;
    // Had the channel still counted its frames as valid, it would pose from B's data and x would
    // be 10.
    MO_buildpose(a, &pose);
    EXPECT_EQ(pose.joint[0].offset[0], 0);   // A's frames, not B's
}

} // namespace
