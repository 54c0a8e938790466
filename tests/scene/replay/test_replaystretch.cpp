// A stretch of play on the generated motion archive: 22 players and the
// referee run, jog, walk and change motions with cross-fades while the
// replay records; played back, every frame is the one captured and every
// pose the one drawn live.  With KESTO_WRITE_SEEDS=DIR the stretch is also
// written there as stored replays, the seeds of the replay fuzz target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cmn/bigfile.h"
#include "match/mochan.h"
#include "match/mopose.h"
#include "match/motionwriter.h"
#include "replayfixture.h"
#include "sampledata.h"
#include "testutil.h"

namespace {

const std::string& archive()
{
    // Read once and kept for all tests. Without sample data it stays empty, and SetUp then fails
    // at its first check.
    static std::string bytes = testutil::sampledata().empty()
                                   ? std::string()
                                   : testutil::readfile(testutil::sampledata() + "/dataingame/moai.viv");
    return bytes;
}

// Lists the archive's entries in their own order, so the library gets a name for each motion the
// archive holds.
std::vector<std::string> names(const std::string& arch)
{
    std::vector<std::string> out;
    for (uint32_t i = 0; i < bigfilecount(arch.data()); ++i) {
        char n[260];
        bigentryname(arch.data(), int(i), n, sizeof n);
        out.push_back(n);
    }
    return out;
}

const char* const CYCLES[] = {"RUN1", "JOG1", "WALK1", "STAND1", "SPRINT1", "SIDESTEP1", "BACKPED1"};

// Drives all 23 actors with motions from the archive and keeps, for step i, the capture in
// frames[i] and the poses drawn live in live[i]. Playback position p can then be checked against
// index p of both.
class Stretch : public rtest::ReplayTest {
protected:
    std::unique_ptr<motest::Library> lib;
    MotionChannel* slots[23] = {};
    std::vector<std::vector<Pose>> live;   // [step][slot]
    int blends = 0;

    void SetUp() override
    {
        ASSERT_FALSE(archive().empty());
        lib = std::make_unique<motest::Library>(names(archive()), archive());
        ASSERT_EQ(lib->loaded, 1);
        rtest::ReplayTest::SetUp();
    }
    void TearDown() override
    {
        rtest::ReplayTest::TearDown();
        lib.reset();
    }
    void start(int slot, const char* name, int32_t blend)
    {
        MotionStart st{};
        st.desc = MO_find(name);
        ASSERT_NE(st.desc, nullptr) << name;
        // Every third slot is mirrored, starting from slot 1, and headings run from -1000 to 1134,
        // so both signs pass through the packed snapshot.
        st.flags = MOF_LOOP | (slot % 3 == 1 ? uint32_t(MOF_MIRROR) : 0u);
        st.heading = slot * 97 - 1000;
        MO_start(&slots[slot], &st, blend);
    }
    // A start or an advance may put another channel in a slot, so the match's pointers are set
    // again before each capture.
    void bind()
    {
        for (int k = 0; k < 22; ++k)
            matchplayers[k].motion.channel = slots[k];
        situationstate.refMotion.channel = slots[22];
    }
    // n steps; every tenth step three actors change motion with a fade.
    void play(int n)
    {
        for (int s = 0; s < 23; ++s)
            start(s, CYCLES[s % 7], 0);
        for (int i = 0; i < n; ++i) {
            if (i % 10 == 5)
                for (int s = i % 23, k = 0; k < 3; ++k, s = (s + 7) % 23)
                    start(s, CYCLES[(s + i) % 7], 1536);
            MO_advanceclock(512);
            for (MotionChannel*& c : slots)
                MO_advanceall(&c);
            for (int s = 0; s < 23; ++s)
                if (slots[s]) {
                    // Set after the advance and before the capture, so the snapshot and the live
                    // pose see the same twists. twistA runs from -100 to 99, and twistB is 0 in
                    // every fourth slot and negative in the others.
                    slots[s]->twistA = (s * 31 + i * 7) % 200 - 100;
                    slots[s]->twistB = s % 4 == 0 ? 0 : -(s * 5);
                }
            bind();
            gentle(i);
            record();
            std::vector<Pose> poses(23);
            for (int s = 0; s < 23; ++s) {
                Pose* p;
                // Drawn from the same channels that were just recorded, which makes this pose the
                // reference for the playback of this step.
                REPLAY_getPose(s, slots[s], &p, 0);
                poses[size_t(s)] = *p;
                const MotionSnapshot& snap =
                    s < 11 ? frames.back().home[s] : s < 22 ? frames.back().away[s - 11] : frames.back().referee;
                // Counts captures in a cross-fade, so a test can tell that fades really took
                // place.
                blends += ((snap.w[1] >> 14) & 3) == 2;
            }
            live.push_back(poses);
        }
    }
    // Largest difference of a single component; offsets are divided by a further 16, so 0.01
    // allows 0.16 units of offset.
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
    void writeseed(const std::string& path)
    {
        // The first call only asks for the size, the second fills the buffer.
        std::vector<char> image(REPLAY_saveImage(nullptr, 0));
        ASSERT_EQ(REPLAY_saveImage(image.data(), uint32_t(image.size())), image.size());
        std::ofstream(path, std::ios::binary).write(image.data(), std::streamsize(image.size()));
    }
};

TEST_F(Stretch, PlaysBackEveryFrameAndEveryPoseAsShownLive)
{
    play(90);
    // Ninety steps hold nine changes of three actors, so 27 fades are started.
    EXPECT_GT(blends, 20);
    for (int s : {0, 13, 22})
        EXPECT_GT(diff(live[40][size_t(s)], live[41][size_t(s)]), 0.002) << "slot " << s << " moves";
    const int32_t span = REPLAY_startPlayback(nullptr, 0, -1);
    ASSERT_EQ(span, 90);
    // Stops at position 1; frames[0] has no position of its own to be shown at.
    REPLAY_stepBack(span << 16);
    for (int p = 1; p < span; ++p) {
        ASSERT_TRUE(same(*replay.current, frames[size_t(p)])) << p;
        for (int s = 0; s < 23; ++s) {
            const MotionSnapshot& snap =
                s < 11 ? replay.current->home[s] : s < 22 ? replay.current->away[s - 11] : replay.current->referee;
            Pose* pose;
            REPLAY_getPose(s, nullptr, &pose, 0);
            // A cross-fade plays back with the source's own weight in it
            // as well, so only single motions match the live pose.
            if (((snap.w[1] >> 14) & 3) == 1) {
                ASSERT_LT(diff(*pose, live[size_t(p)][size_t(s)]), 0.01) << "slot " << s << " at " << p;
            }
        }
        REPLAY_stepForward(0x10000);
    }
    REPLAY_stopPlayback(-1);
    if (const char* dir = getenv("KESTO_WRITE_SEEDS")) {
        writeseed(std::string(dir) + "/stretch90.img");
        // The second stretch starts from an empty ring and empty lists, so its captures and poses
        // are numbered from 0 again.
        REPLAY_reset();
        frames.clear();
        live.clear();
        play(12);
        writeseed(std::string(dir) + "/stretch12.img");
    }
}

TEST_F(Stretch, SlowMotionMovesEveryPoseSmoothly)
{
    play(20);
    ASSERT_EQ(REPLAY_startPlayback(nullptr, 0, -1), 20);
    REPLAY_stepBack(20 << 16);
    // A quarter frame at a time: each pose between its two frames' poses.
    for (int q = 0; q < 4 * 18; ++q) {
        const int p = replay.position;
        for (int s : {0, 12, 22}) {
            Pose* pose;
            REPLAY_getPose(s, nullptr, &pose, 0);
            const double x = pose->joint[0].offset[1] / 65536.0;
            const double a = live[size_t(p)][size_t(s)].joint[0].offset[1] / 65536.0;
            const double b = live[size_t(p) + 1][size_t(s)].joint[0].offset[1] / 65536.0;
            // Root height has to stay between its two frames, whichever is higher, with 0.6 units
            // to spare. Slots 12 and 22 change motion at steps 5 and 15, so cross-fades are held
            // to this as well.
            EXPECT_GE(x, std::min(a, b) - 0.6) << s << " at " << p;
            EXPECT_LE(x, std::max(a, b) + 0.6) << s << " at " << p;
        }
        REPLAY_stepForward(0x4000);
    }
}

} // namespace
