// Poses from the replay: snapshot packing and reading back with signs, the
// live pose, the pose rebuilt in playback (single, blended, between
// frames), descriptors a frame must not be trusted with, and the look
// weight.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cmn/fixmath.h"
#include "match/mochan.h"
#include "match/mopose.h"
#include "match/motionwriter.h"
#include "replayfixture.h"

namespace {

using motest::Motion;

// Joint 0's vector and rotation, the frame's event word, one frame a
// 512-unit step: root x = 16 k, a turn about y of 0.1 k (both by `sign`).
Motion stepping(int frames, uint16_t eventsAt2, int sign)
{
    // Both masks name joint 0 alone, so its vector takes words 10 to 12 and its quaternion words
    // 13 to 16.
    Motion m = motest::shaped(0x1, 0x1);
    for (int f = 0; f < frames; ++f) {
        motest::Words w = m.blank();
        w[1] = int16_t(f == 2 ? eventsAt2 : 0);
        // Vector words count sixteenths of a unit: frame 2 holds 512, which a pose shows as 32.0.
        // The largest value, 9984 at frame 39, still fits int16_t.
        w[10] = int16_t(sign * 16 * 16 * f);
        w[11] = 50 * 16;
        // A quaternion holds half the angle, so a turn of 0.1 a frame uses 0.05, and 256 stands
        // for 1.0. The cosine below needs no sign because it is the same for both directions.
        w[14] = int16_t(std::lround(256 * std::sin(sign * 0.05 * f)));
        w[16] = int16_t(std::lround(256 * std::cos(0.05 * f)));
        m.frames.push_back(w);
    }
    return m;
}

Motion rest()
{
    // Three joints have vectors here, filling words 10 to 18, so the one quaternion moves up to
    // words 19 to 22 and w[22] = 256 alone makes it the identity.
    Motion m = motest::shaped(0x7, 0x1);
    motest::Words w = m.blank();
    w[11] = 50 * 16;
    w[13] = 8 * 16;
    w[16] = 6 * 16;
    w[22] = 256;
    m.frames = {w, w};
    return m;
}

// Keeps one motion channel per actor, slots 0 to 21 for the players and 22 for the referee, so
// that a pose drawn from the live channel can be compared with the one rebuilt from its snapshot.
class Poses : public rtest::ReplayTest {
protected:
    std::unique_ptr<motest::Library> lib;
    MotionChannel* slots[23] = {};

    void SetUp() override
    {
        // Three descriptors take indices 0 to 2, which makes 3 the first index past the table.
        lib = std::make_unique<motest::Library>(
            std::vector<std::string>{"AAAAAA", "RUN", "TURN"},
            motest::archive({{"AAAAAA", motest::encode(rest())},
                             {"RUN", motest::encode(stepping(40, 0x20, 1))},
                             {"TURN", motest::encode(stepping(40, 0x100, -1))}}));
        ASSERT_EQ(lib->loaded, 1);
        rtest::ReplayTest::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the fixture goes down while the library it was set up over is
        // still there.
        rtest::ReplayTest::TearDown();
        lib.reset();
    }
    MotionChannel* start(int slot, const char* name, int32_t blend = 0, uint32_t flags = MOF_LOOP)
    {
        MotionStart st{};
        st.desc = MO_find(name);
        st.flags = flags;
        // With a blend the new channel takes the slot and the old one hangs from its `older`, so
        // the match's own pointer has to be set from the slot again afterwards.
        MotionChannel* ch = MO_start(&slots[slot], &st, blend);
        if (slot < 22)
            matchplayers[slot].motion.channel = slots[slot];
        else
            situationstate.refMotion.channel = slots[slot];
        return ch;
    }
    // A game step: two ticks of motion, then the capture.
    void step()
    {
        // 512 units are one frame of RUN and TURN, so a motion started at time 0 shows frame n
        // after n steps.
        MO_advanceclock(512);
        for (MotionChannel*& s : slots)
            if (s)
                MO_advanceall(&s);
        // Advancing gets the slots by address and may change them, so the match's pointers are
        // renewed before record() captures through them.
        for (int k = 0; k < 22; ++k)
            matchplayers[k].motion.channel = slots[k];
        situationstate.refMotion.channel = slots[22];
        gentle(int(frames.size()));
        record();
    }
    // Largest difference of a single component. Offsets are divided by a further 16, so a limit of
    // 0.002 allows 0.032 units of offset but 0.002 of a rotation component.
    static double diff(const Pose& a, const Pose& b)
    {
        double worst = 0;
        for (int j = 0; j < MO_JOINTS; ++j) {
            for (int i = 0; i < 3; ++i)
                worst = std::max(worst, std::abs(a.joint[j].offset[i] - b.joint[j].offset[i]) / 65536.0 / 16);
            for (int i = 0; i < 4; ++i)
                worst = std::max(worst, std::abs(a.joint[j].rot[i] - b.joint[j].rot[i]) / 65536.0);
        }
        return worst;
    }
};

TEST_F(Poses, SnapshotsPackTheChannelAndReadBackWithTheirSigns)
{
    MotionChannel* run = start(0, "RUN");
    run->flags |= MOF_MIRROR;
    run->time = 0x1234;
    run->heading = -100;
    run->twistA = -5;
    run->twistB = 300;
    MotionSnapshot s;
    REPLAY_packMotion(&s, run);
    const uint32_t idx = MO_find("RUN")->index;
    // Bit 0 is the mirror flag, the rest of the low byte the weight >> 10 (1.0 gives 0x40), bits 8
    // to 19 the index and the top 12 bits the time >> 6.
    EXPECT_EQ(s.w[0], 1u | 0x40u | idx << 8 | (0x1234u >> 6) << 20);
    // The heading takes 14 bits in two's complement; the two bits above it are 1 for a single
    // motion and 2 for a cross-fade.
    EXPECT_EQ(s.w[1] & 0xFFFF, (uint32_t(-100) & 0x3FFF) | 1u << 14);
    EXPECT_EQ(s.w[2], uint32_t(-5) & 0x3FFF);
    EXPECT_EQ(s.w[3], 0u);
    EXPECT_EQ(s.w[4], 0u);
    EXPECT_EQ(s.w[5], 300u);
    const SnapshotFields f = REPLAY_channelFields(s.w[0]);
    EXPECT_EQ(f.mirror, -1);
    EXPECT_EQ(f.weight, MO_ONE);
    EXPECT_EQ(f.index, int32_t(idx));
    // The six low bits of the time are lost: 0x1234 comes back as 0x1200.
    EXPECT_EQ(f.time, 0x1234 & ~63);
    EXPECT_EQ(REPLAY_field14(s.w[1]), -100);
    EXPECT_EQ(REPLAY_field14(s.w[2]), -5);

    // A cross-fade: the source keeps 1.0 x (1 - 0.25) of the pose.
    MotionChannel* turn = start(0, "TURN", 1024);
    ASSERT_EQ(turn->older, run);
    turn->weight = 0x4000;
    run->weight = MO_ONE;
    turn->twistA = 100;
    run->twistA = 300;
    turn->twistB = 0;
    run->twistB = -400;
    // The time field is signed, so this value reads back as minus 0x20000.
    turn->time = 0x800 << 6;   // the top bit of the time field
    REPLAY_packMotion(&s, turn);
    EXPECT_EQ((s.w[1] >> 14) & 3, 2u);
    EXPECT_EQ((s.w[0] >> 1) & 0x7F, 0x30u >> 1);
    EXPECT_EQ(REPLAY_channelFields(s.w[0]).weight, 0xC000);
    EXPECT_EQ(REPLAY_channelFields(s.w[0]).time, -(0x800 << 6));
    // Twists are mixed into one value by the weights: 100 + (300 - 100) x 0.75 = 250, and for
    // twistB 0 + (-400 - 0) x 0.75 = -300.
    EXPECT_EQ(REPLAY_field14(s.w[2]), 100 + 150);
    EXPECT_EQ(REPLAY_field14(s.w[5]), -300);
    const SnapshotFields src = REPLAY_channelFields(s.w[3]);
    EXPECT_EQ(src.mirror, -1);
    EXPECT_EQ(src.index, int32_t(idx));
    EXPECT_EQ(src.weight, 0xC000);
    EXPECT_EQ(REPLAY_field14(s.w[4]), -100);

    // Index 0x800 and up reads back negative.
    EXPECT_EQ(REPLAY_channelFields(0xFFFu << 8).index, -1);
    EXPECT_EQ(REPLAY_channelFields(0x800u << 8).index, -2048);
    // No channel clears the whole snapshot, overwriting what the cross-fade left in it.
    REPLAY_packMotion(&s, nullptr);
    for (uint32_t w : s.w)
        EXPECT_EQ(w, 0u);
}

TEST_F(Poses, PlaybackRebuildsTheLivePoseAndItsEventWord)
{
    start(0, "RUN");
    MotionChannel* turn = start(14, "TURN");
    turn->twistA = 40;
    MO_setheading(turn, 200);
    start(22, "TURN", 0, MOF_LOOP | MOF_MIRROR);
    std::vector<Pose> live[3];
    std::vector<int32_t> roots[3];
    const int slots3[3] = {0, 14, 22};
    for (int i = 0; i < 12; ++i) {
        step();
        for (int k = 0; k < 3; ++k) {
            Pose* p;
            roots[k].push_back(REPLAY_getPose(slots3[k], slots[slots3[k]], &p, 0));
            live[k].push_back(*p);
        }
    }
    // The returned word is the event word of the frame shown.
    EXPECT_EQ(roots[0][1], 0x20);   // frame 2 is shown after the second step
    ASSERT_EQ(REPLAY_startPlayback(nullptr, 0, -1), 12);
    // Twelve captures end at position 11, and going back twelve frames stops at position 1, the
    // lowest one.
    REPLAY_stepBack(12 << 16);
    for (int p = 1; p <= 11; ++p) {
        for (int k = 0; k < 3; ++k) {
            Pose* pose;
            // A null channel is enough in playback, as the pose comes from the replayed snapshot.
            // Times here are multiples of 512, so dropping their six low bits costs nothing.
            EXPECT_EQ(REPLAY_getPose(slots3[k], nullptr, &pose, 0), roots[k][size_t(p)]) << p;
            EXPECT_LT(diff(*pose, live[k][size_t(p)]), 0.002) << "slot " << slots3[k] << " at " << p;
        }
        REPLAY_stepForward(0x10000);
    }
}

TEST_F(Poses, BetweenFramesThePoseIsBlendedAndTheNextEventWordIsGiven)
{
    start(0, "RUN");
    for (int i = 0; i < 6; ++i)
        step();
    // Position p shows RUN's frame p + 1; frame 2 carries 0x20.
    ASSERT_EQ(REPLAY_startPlayback(nullptr, 0, -1), 6);
    // Six captures start playback at position 5, and four frames back is position 1.
    REPLAY_stepBack(0x40000);
    ASSERT_EQ(replay.position, 1);
    Pose* pose;
    EXPECT_EQ(REPLAY_getPose(0, nullptr, &pose, 0), 0x20);
    EXPECT_NEAR(pose->joint[0].offset[0] / 65536.0, 32.0, 0.01);
    // Halfway to frame 3: its word, and the root halfway from 32 to 48.
    EXPECT_EQ(REPLAY_stepForward(0x8000), -1);
    EXPECT_EQ(REPLAY_getPose(0, nullptr, &pose, 0), 0);
    EXPECT_NEAR(pose->joint[0].offset[0] / 65536.0, 40.0, 0.1);
}

TEST_F(Poses, CrossFadesPlayBackBlendedAndNormalised)
{
    start(5, "RUN");
    for (int i = 0; i < 3; ++i)
        step();
    // The fade is long enough for all five captures below to fall inside it, which the check on
    // the mode bits confirms.
    start(5, "TURN", 4096);
    std::vector<double> runx, turnx;
    for (int i = 0; i < 5; ++i) {
        step();
        ASSERT_EQ((frames.back().home[5].w[1] >> 14) & 3, 2u) << i;
        // Root x that each motion alone would give: in the first faded step RUN is at frame 4, so
        // 64, and TURN at frame 1, so -16.
        runx.push_back(slots[5]->older->time / 512 * 16.0);
        turnx.push_back(-(slots[5]->time / 512) * 16.0);
    }
    ASSERT_EQ(REPLAY_startPlayback(nullptr, 0, -1), 8);
    for (int back = 0; back < 5; ++back) {
        Pose* p;
        REPLAY_getPose(5, nullptr, &p, 0);
        const double x = p->joint[0].offset[0] / 65536.0;
        const size_t i = size_t(4 - back);
        // Playback runs from the newest capture backwards, hence i = 4 - back. The blended root
        // must lie more than one unit inside both ends, so neither motion may be shown alone.
        EXPECT_LT(x, runx[i] - 1) << back;
        EXPECT_GT(x, turnx[i] + 1) << back;
        const Fixed* q = p->joint[0].rot;
        EXPECT_NEAR(std::hypot(std::hypot(q[0], q[1]), std::hypot(q[2], q[3])) / 65536.0, 1.0, 0.003);
        REPLAY_stepBack(0x10000);
    }
}

TEST_F(Poses, DescriptorsAFrameNamesOutsideTheLibraryGiveTheRestPose)
{
    start(0, "RUN");
    start(1, "RUN");
    start(2, "RUN");
    for (int i = 0; i < 3; ++i)
        step();
    std::vector<uint8_t> image(REPLAY_saveImage(nullptr, 0));
    ASSERT_EQ(REPLAY_saveImage(image.data(), uint32_t(image.size())), image.size());
    // The image starts with four bytes, then the newest frame in full. That is where playback
    // starts, so the changed words are used without any step.
    ReplayFrame* f = reinterpret_cast<ReplayFrame*>(image.data() + 4);
    f->home[0].w[0] = (f->home[0].w[0] & ~(0xFFFu << 8)) | 3u << 8;       // past the table
    f->home[1].w[0] = (f->home[1].w[0] & ~(0xFFFu << 8)) | 0x800u << 8;   // negative
    f->home[2].w[1] = (f->home[2].w[1] & ~(3u << 14)) | 3u << 14;          // blend from ...
    f->home[2].w[3] = 0xFFFu << 8;                                          // ... index -1
    REPLAY_reset();
    ASSERT_EQ(REPLAY_startPlayback(image.data(), uint32_t(image.size()), -1), 3);
    // Built the way playback does it, look weight included, because the comparison is byte for
    // byte.
    Pose resting = molib.restPose;
    MO_setlook(&resting, MO_ONE);
    for (int slot = 0; slot < 2; ++slot) {
        Pose* p;
        REPLAY_getPose(slot, nullptr, &p, 0);
        EXPECT_EQ(memcmp(p, &resting, sizeof(Pose)), 0) << slot;
    }
    Pose* p;
    REPLAY_getPose(2, nullptr, &p, 0);
    EXPECT_NEAR(p->joint[0].offset[0] / 65536.0, 16 * 3, 0.01);   // RUN alone
    // Slots outside the scene get the rest pose too.
    EXPECT_EQ(REPLAY_getPose(23, nullptr, &p, 0), 0);
    EXPECT_EQ(REPLAY_getPose(-1, nullptr, &p, 0), 0);
}

TEST_F(Poses, ThePlayersLookWeightScalesThePoseTheRefereesNever)
{
    start(3, "RUN");
    start(22, "RUN");
    step();
    struct Case {
        int slot;
        uint32_t on;
        Fixed scale, applied;
    } cases[] = {{3, 1, 0x18000, 0x18000}, {3, 0, 0x18000, MO_ONE}, {22, 1, 0x18000, MO_ONE}};
    for (const Case& c : cases) {
        // Player 3's scale is set in the last case too, where slot 22 is drawn, to show that it
        // does not reach the referee.
        matchplayers[3].motion.bodyScaleOn = c.on;
        matchplayers[3].motion.bodyScale = c.scale;
        Pose expect;
        MO_pose(slots[c.slot], &expect);
        MO_setlook(&expect, c.applied);
        Pose* got;
        REPLAY_getPose(c.slot, slots[c.slot], &got, 0);
        EXPECT_EQ(memcmp(got, &expect, sizeof expect), 0) << c.slot << " " << c.on;
        // The last argument picks the path: 0 has to agree with MO_pose and 1 with MO_buildpose.
        MO_buildpose(slots[c.slot], &expect);
        MO_setlook(&expect, c.applied);
        REPLAY_getPose(c.slot, slots[c.slot], &got, 1);
        EXPECT_EQ(memcmp(got, &expect, sizeof expect), 0) << "built " << c.slot;
    }
}

} // namespace
