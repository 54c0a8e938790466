// The generated motion archive: every motion binds and decodes, the rest
// pose stands, runs go forward, mirrored poses are reflections, feet leave
// the ground when the root is high, and the generator repeats itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "cmn/bigfile.h"
#include "match/mo.h"
#include "match/mochan.h"
#include "match/moframe.h"
#include "match/mopose.h"
#include "motionwriter.h"
#include "sampledata.h"
#include "testutil.h"

namespace {

// The archive of the shared sample set.
const std::string& generated()
{
    // The file is read at the first call and kept for the whole run. Without sample data the
    // string stays empty, so callers assert that it holds something before they use it.
    static std::string bytes = testutil::sampledata().empty()
                                   ? std::string()
                                   : testutil::readfile(testutil::sampledata() + "/dataingame/moai.viv");
    return bytes;
}

std::vector<std::string> entrynames(const std::string& arch)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < bigfilecount(arch.data()); ++i) {
        char n[260];
        bigentryname(arch.data(), int(i), n, sizeof n);
        names.push_back(n);
    }
    return names;
}

// Loads a library for each test from the shared bytes. A fatal failure in SetUp keeps the test
// body from running, so the tests use lib and names unchecked.
struct Archive : ::testing::Test {
    std::vector<std::string> names;
    std::unique_ptr<motest::Library> lib;
    void SetUp() override
    {
        ASSERT_FALSE(generated().empty());
        names = entrynames(generated());
        lib = std::make_unique<motest::Library>(names, generated());
        ASSERT_EQ(lib->loaded, 1);
    }
    const MotionDescriptor* d(const std::string& n) { return MO_find(n.c_str()); }
    // Turns 16.16 fixed point into units: 0x18000 becomes 1.5.
    double u(Fixed v) { return v / 65536.0; }
};

TEST_F(Archive, EveryMotionBindsWithoutComplaint)
{
    EXPECT_GE(names.size(), 100u);
    EXPECT_EQ(names[0], "AAAAAA");
    for (const std::string& n : names) {
        EXPECT_LE(n.size(), 10u) << n;
        EXPECT_TRUE(MO_isavailable(d(n))) << n;
    }
    EXPECT_EQ(motest::Library::printed(), "");
    const char* required[] = {
        "STAND1",   "WALK1",    "JOG1",     "RUN1",     "SPRINT1",  "BACKPED1", "SIDESTEP1", "RUNTL",
        "KDRIVE0",  "KDRIVE3",  "KPASS0",   "KSIDE0",   "KBACK0",   "KCHIP0",   "KVOLLEY",   "HEADSTD",
        "HEADJUMP", "TRAPCHEST", "THROWIN", "TKSTAND",  "TKSLIDE",  "TKPOKE",   "TKBARGE",   "FALLFWD",
        "LIEBACK",  "GETUPB",   "INJURY",   "APPEAL",   "KSTANCE",  "KDIVEL1",  "KDIVET3",   "KCATCHLO",
        "KCATCHHI", "KPUNCH2",  "KGATHER",  "KSMOTHER", "KBLOCK",   "KPICKUP",  "KBOUNCE",   "KTHROW",
        "KPUNT",    "WALLSTAND", "PENRUN",  "CELSLIDE", "REFCARD",  "LLRUNA3",
    };
    for (const char* n : required)
        EXPECT_NE(d(n), nullptr) << n;
}

TEST_F(Archive, AllThreeCodingsAreUsedAndDecodeThroughout)
{
    // plain counts whole motions, while delta and adpcm count frames, because a motion that isn't
    // all plain picks its coding frame by frame. The three thresholds below are therefore not on
    // one scale.
    int plain = 0, delta = 0, adpcm = 0;
    FrameCache cache{};
    // Binding the library's first motion leaves tag 0, so a merely zeroed cache would pass for one
    // already bound to it.
    cache.tag = -1;
    for (const std::string& n : names) {
        const uint8_t* h = MO_lockheader(d(n));
        const MotionHeaderInfo m = MO_headerinfo(h);
        if (m.coding & MO_ALLPLAIN) {
            ++plain;
            continue;
        }
        MO_bindcache(&cache, d(n));
        // Frame 0 has no frame before it to be coded against, so counting starts at 1. Going
        // upward also keeps the decode window moving forward; a frame before the window would
        // restart it from frame 0.
        for (int f = 1; f < m.frameCount; ++f) {
            const uint8_t* raw = MO_framedata(d(n), f);
            (mo_rd16(raw, 2) & MO_EVADPCM ? adpcm : delta) += 1;
            ASSERT_NE(MO_decodeframe(&cache, f), nullptr);
        }
    }
    EXPECT_GT(plain, 50);
    EXPECT_GT(delta, 20);
    EXPECT_GT(adpcm, 20);
}

TEST_F(Archive, RestPoseStandsUprightFacingForward)
{
    Pose rest;
    ASSERT_EQ(MO_restpose(&rest), 1);
    JointTransform j[MO_JOINTS];
    const Fixed root[3] = {0, 0, 0};
    MO_forwardkin(j, &rest, root);
    auto y = [&](int k) { return u(j[k].pos[1]); };
    auto x = [&](int k) { return u(j[k].pos[0]); };
    EXPECT_NEAR(y(0), 52, 1);
    EXPECT_GT(y(3), y(2));
    EXPECT_GT(y(2), y(1));
    EXPECT_GT(y(1), y(0));
    EXPECT_GT(y(0), y(11));
    EXPECT_GT(y(11), y(12));
    for (int foot : {12, 15})
        EXPECT_NEAR(y(foot), 4, 2) << "on the ground";
    EXPECT_NEAR(y(3) + 9, 94, 3);
    EXPECT_LT(x(10), -3);   // hips apart, left at -x
    EXPECT_GT(x(13), 3);
    EXPECT_LT(x(4), -6);
    EXPECT_GT(x(7), 6);
    // Head over torso over knees.
    for (int k : {1, 2, 3, 11, 14})
        EXPECT_NEAR(u(j[k].pos[2]), 0, 0.5) << k;
    // The torso's forward axis (its y) points along +z.
    EXPECT_NEAR(u(j[1].m[5]), 1, 0.01);
    // Limbs hang down their own x.
    EXPECT_NEAR(u(j[11].m[1]), -1, 0.01);
    EXPECT_NEAR(u(j[5].m[1]), -1, 0.01);
}

TEST_F(Archive, LocomotionTravelsAtItsSpeed)
{
    struct Case {
        const char* name;
        double dx, dz;   // units a tick
    } cases[] = {
        {"WALK1", 0, 1},         {"JOG1", 0, 3},        {"RUN1", 0, 5.5},     {"SPRINT1", 0, 8},
        {"BACKPED1", 0, -1.8},   {"SIDESTEP1", 1.3, 0}, {"LLRUNA3", 0, 5.5}, {"RUNTL", 0, 5.5},
    };
    for (const Case& c : cases) {
        const MotionDescriptor* m = d(c.name);
        ASSERT_NE(m, nullptr) << c.name;
        Fixed a[3], b[3];
        // MO_rootat reads a stored frame without interpolating, so the travel is taken between the
        // exact ends: time 0 and the duration, which lands on the last frame.
        MO_rootat(m, 0, 0, a);
        MO_rootat(m, MO_duration(m), 0, b);
        const double ticks = MO_duration(m) / 256.0;
        EXPECT_NEAR(u(b[0] - a[0]) / ticks, c.dx, 0.05) << c.name;
        EXPECT_NEAR(u(b[2] - a[2]) / ticks, c.dz, 0.05) << c.name;
    }
}

// Mirrored world joints are the unmirrored ones reflected, with left and
// right exchanged.
TEST_F(Archive, MirroredPosesAreReflections)
{
    const Fixed root[3] = {0, 0, 0};
    // The largest error over the whole archive is kept and checked once at the end, so a failure
    // gives one message that names the worst motion, time and joint.
    double worst = 0;
    std::string where;
    for (const std::string& n : names) {
        const MotionDescriptor* m = d(n);
        const int32_t dur = MO_duration(m);
        // The two middle times are pushed off the frame grid so that interpolated poses are
        // mirrored too: a duration of 2048 gives 782 and 1665, both between multiples of 512.
        for (int32_t t : {0, dur / 3 + 100, 2 * dur / 3 + 300, dur}) {
            JointTransform a[MO_JOINTS], b[MO_JOINTS];
            Pose pa, pb;
            ASSERT_EQ(MO_sampleworld(m, root, t, 0, 0, a, &pa), 1);
            ASSERT_EQ(MO_sampleworld(m, root, t, 1, 0, b, &pb), 1);
            for (int j = 0; j < MO_JOINTS; ++j) {
                // Joint j is compared with its partner, such as 4 with 7. The x values must
                // cancel, -6 against 6 giving 0, so they are added where y and z are subtracted.
                const JointTransform& mj = b[MO_mirrorjoint[j]];
                double e = std::max({std::fabs(u(mj.pos[0]) + u(a[j].pos[0])),
                                     std::fabs(u(mj.pos[1]) - u(a[j].pos[1])),
                                     std::fabs(u(mj.pos[2]) - u(a[j].pos[2]))});
                if (e > worst)
                    worst = e, where = n + " at " + std::to_string(t) + " joint " + std::to_string(j);
            }
        }
    }
    EXPECT_LE(worst, 1.0) << where;
}

TEST_F(Archive, RootIsHighOnlyWithTheFeetOffTheGround)
{
    const Fixed root[3] = {0, 0, 0};
    int high = 0;
    for (const std::string& n : names) {
        const MotionDescriptor* m = d(n);
        const MotionHeaderInfo h = MO_headerinfo(MO_lockheader(m));
        for (int f = 0; f < h.frameCount; ++f) {
            const uint8_t* raw = MO_framedata(m, f);
            // Word 5 is the root height in sixteenths of a unit, so the limit is 80 units against
            // about 52 when standing. Words below 10 are stored uncoded, which lets the raw frame
            // be read without a cache.
            if (mo_word(raw, 5) <= 80 * 16)
                continue;
            ++high;
            JointTransform j[MO_JOINTS];
            Pose p;
            // A frame lasts 512 time units, two ticks, or 1024 when bit 0 of the rate is set. The
            // sample then falls exactly on frame f, so the pose belongs to the raw words just
            // read.
            MO_sampleworld(m, root, f * (512 << (h.rate & 1)), 0, 0, j, &p);
            for (int foot : {12, 15})
                EXPECT_GT(u(j[foot].pos[1]), 8) << n << " frame " << f;
            EXPECT_EQ(mo_rd16(raw, 2) & 0x6, 0u) << n << " frame " << f;
        }
    }
    EXPECT_GT(high, 5);   // jumps and high dives reach up
}

TEST_F(Archive, TimingMarksAndPhase)
{
    for (const std::string& n : names) {
        const MotionDescriptor* m = d(n);
        const MotionHeaderInfo h = MO_headerinfo(MO_lockheader(m));
        const int ticks = MO_duration(m) / 256;
        EXPECT_GE(ticks, 8) << n;
        // Mark B fires two ticks before its stored value, so it may lie up to two ticks past the
        // end. A mark A or C of -1 is absent and passes.
        for (int mark : {h.markA, h.markB - 2, h.markC})
            EXPECT_LE(mark, ticks) << n;
        // The gait phase advances steadily.
        int step = mo_word(MO_framedata(m, 1), 3) - mo_word(MO_framedata(m, 0), 3);
        // The first step sets the pace, and the others may differ from it by 1. The difference
        // isn't wrapped, so the stored phase must climb through the motion without passing the end
        // of its 16 bits.
        for (int f = 1; f < h.frameCount; ++f) {
            int s = mo_word(MO_framedata(m, f), 3) - mo_word(MO_framedata(m, f - 1), 3);
            EXPECT_NEAR(s, step, 1) << n << " frame " << f;
        }
        EXPECT_GT(step, 0) << n;
    }
}

TEST_F(Archive, ContactsMeetTheBallWhereTheMotionSays)
{
    struct Case {
        const char* name;
        double lo, hi;   // contact height at the contact mark
        uint32_t hands;  // hand bits after it
    } cases[] = {
        {"KDRIVE3", 3, 12, 0},     {"KPASS0", 3, 14, 0},        {"KVOLLEY", 30, 50, 0},
        {"HEADSTD", 116, 132, 0},  {"HEADJUMP", 118, 138, 0},   {"HEADSIDE", 109, 124, 0},   {"TRAPCHEST", 60, 85, 0},
        {"KCATCHCH", 66, 78, 0x120}, {"KDIVEL3", 6, 22, 0x120}, {"KDIVET1", 138, 158, 0},
        {"KPUNCH2", 130, 150, 0},  {"TKSLIDE", 2, 14, 0},       {"KSMOTHER", 2, 16, 0x120},
    };
    for (const Case& c : cases) {
        const MotionDescriptor* m = d(c.name);
        ASSERT_NE(m, nullptr) << c.name;
        const MotionHeaderInfo h = MO_headerinfo(MO_lockheader(m));
        // The ball is met at mark C where the motion has one, otherwise at mark A.
        const int contact = h.markC >= 0 ? h.markC : h.markA;
        ASSERT_GE(contact, 0) << c.name;
        Fixed p[3], r[3];
        MO_contactat(m, contact * 256, 0, p);
        MO_rootat(m, contact * 256, 0, r);
        EXPECT_GE(u(p[1]), c.lo) << c.name;
        EXPECT_LE(u(p[1]), c.hi) << c.name;
        // The hand bits are read from the last frame, so they tell what holds when the motion
        // ends: both bits after a catch, neither after a punch.
        const uint32_t ev = mo_rd16(MO_framedata(m, h.frameCount - 1), 2);
        EXPECT_EQ(ev & 0x120, c.hands) << c.name;
    }
    // Dives reach further with their class; a far dive's root travels well over.
    Fixed a[3], b[3];
    MO_rootat(d("KDIVEM3"), 0, 0, a);
    MO_contactat(d("KDIVEM3"), MO_headerinfo(MO_lockheader(d("KDIVEM3"))).markA * 256, 0, b);
    EXPECT_GT(u(b[0] - a[0]), 150);
    MO_contactat(d("KDIVEM1"), MO_headerinfo(MO_lockheader(d("KDIVEM1"))).markA * 256, 0, b);
    EXPECT_LT(u(b[0] - a[0]), 80);
}

TEST_F(Archive, RunningCyclesPlantBothFeetAndLoopOnTheirTravel)
{
    for (const char* n : {"WALK1", "JOG1", "RUN1", "SPRINT1"}) {
        const MotionDescriptor* m = d(n);
        const MotionHeaderInfo h = MO_headerinfo(MO_lockheader(m));
        // The two plant bits may come in different frames, so they are gathered over the cycle
        // before the check.
        uint32_t seen = 0;
        for (int f = 0; f < h.frameCount; ++f)
            seen |= mo_rd16(MO_framedata(m, f), 2);
        EXPECT_EQ(seen & 0x6, 0x6u) << n;
        // The last frame is the first moved on by one cycle's travel.
        FrameCache cache{};
        cache.tag = -1;
        MO_bindcache(&cache, m);
        const uint8_t* first = MO_decodeframe(&cache, 0);
        const uint8_t* last = MO_decodeframe(&cache, h.frameCount - 1);
        EXPECT_EQ(mo_word(first, 5), mo_word(last, 5)) << n;
        // The comparison begins after words 10 to 12, the root joint's vector where the motion has
        // one. Signs are dropped because a quaternion and its negative are the same rotation.
        for (int k = 13; k <= h.valueCount; ++k)
            EXPECT_NEAR(std::abs(mo_word(first, k)), std::abs(mo_word(last, k)), 2) << n << " word " << k;
    }
    // A looping channel keeps going forward through its wraps.
    MotionChannel* slot = nullptr;
    MotionStart st{};
    st.desc = d("RUN1");
    st.flags = MOF_LOOP;
    MO_start(&slot, &st, 0);
    for (int t = 0; t < 100; ++t) {
        // The clock has to move before MO_advanceall, which plays a channel on by the time since
        // its last clock. At 5.5 units a tick, 100 ticks give the 550 expected below.
        MO_advanceclock(256);
        MO_advanceall(&slot);
    }
    Fixed p[3];
    MO_position(slot, p);
    EXPECT_NEAR(u(p[2]), 550, 3);
}

// The sample set's archive against its second copy's (two runs of mkdata).
TEST(ArchiveGenerator, WritesTheSameBytesEveryRun)
{
    ASSERT_FALSE(testutil::sampleagain().empty());
    const std::string second = testutil::readfile(testutil::sampleagain() + "/dataingame/moai.viv");
    // Two empty strings would compare equal, so both sides must hold something first.
    ASSERT_FALSE(second.empty());
    ASSERT_FALSE(generated().empty());
    EXPECT_TRUE(second == generated());
}

TEST(ArchiveGenerator, MotiondumpDrawsAContactSheet)
{
    testutil::TempDir out;
    ASSERT_FALSE(generated().empty());
    testutil::writefile(out / "moai.viv", generated());
    const std::string cmd = std::string(KESTO_BIN_DIR) + "/motiondump " + (out / "moai.viv") + " KDIVEH3 --png " +
                            (out / "sheet.png") + " >" + (out / "dump.txt");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string png = testutil::readfile(out / "sheet.png");
    ASSERT_GT(png.size(), 1000u);
    // A PNG file starts with the byte 0x89 and then the letters PNG, hence the offset of 1.
    EXPECT_EQ(png.substr(1, 3), "PNG");
    const std::string dump = testutil::readfile(out / "dump.txt");
    EXPECT_NE(dump.find("marks: A"), std::string::npos);
    EXPECT_NE(dump.find("motion KDIVEH3"), std::string::npos);
}

} // namespace
