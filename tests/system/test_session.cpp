// The match session: its fixed-step clock, the timer tick's input pattern,
// the stadium's row and the seed, and a command file's game refused for a
// missing file.
#include <gtest/gtest.h>

#include <vector>

#include "system/dbsvc.h"
#include "system/inputsvc.h"
#include "system/matchset.h"
#include "system/matchsvc.h"
#include "system/session.h"
#include "system/settings.h"
#include "system/setup.h"

namespace {

// Steps run by each of `frames` frames of `framems` ms after the entry.
std::vector<int32_t> stepsperframe(uint32_t framems, int frames, uint32_t start = 1000)
{
    SessionTiming t{};
    std::vector<int32_t> out;
    // The entry's own result goes in first, so the vector has `frames` + 1 elements and element 0
    // holds the steps pending before a frame has run.
    out.push_back(SESSION_timingbegin(&t, start));
    uint32_t now = start;
    for (int i = 0; i < frames; ++i) {
        now += framems;
        out.push_back(SESSION_timingframe(&t, now));
    }
    return out;
}

TEST(SessionTiming, StartsWithTwoStepsPending)
{
    EXPECT_EQ(stepsperframe(33, 0)[0], 2);
}

TEST(SessionTiming, FifteenFramesASecondRunTwoStepsAFrame)
{
    // 66.67 ms frames, each read in the millisecond after it was due.
    SessionTiming t{};
    SESSION_timingbegin(&t, 0);
    // The division rounds up. The first frame is read at 67 ms, which is 67 * 3000 = 201000 units
    // at 100000 a step: two steps, with 1000 carried. Rounded down to 66 ms it would be 198000 and
    // a single step.
    for (int i = 1; i <= 15; ++i)
        EXPECT_EQ(SESSION_timingframe(&t, (uint32_t)((i * 1000 + 14) / 15)), 2) << "frame " << i;
}

TEST(SessionTiming, SixtyFramesASecondRunOneStepEveryOtherFrame)
{
    SessionTiming t{};
    SESSION_timingbegin(&t, 0);
    int total = 0;
    for (int i = 1; i <= 60; ++i) {
        // Rounded up here too, so the first reads come at 17, 34 and 50 ms. The first leaves 51000
        // units and no step; the second makes 102000, one step with 2000 carried.
        const int32_t n = SESSION_timingframe(&t, (uint32_t)((i * 1000 + 59) / 60));
        EXPECT_EQ(n, i % 2 == 0 ? 1 : 0) << "frame " << i;
        total += n;
        if (i % 2 == 0) {
            EXPECT_EQ(total, i / 2) << "frame " << i;
        }
    }
}

TEST(SessionTiming, OneSecondRunsThirtyStepsWhateverTheFrames)
{
    for (uint32_t framems : {1u, 7u, 16u, 33u, 50u, 250u, 1000u}) {
        SessionTiming t{};
        SESSION_timingbegin(&t, 5);
        int total = 0;
        uint32_t now = 5;
        // A frame length that does not divide 1000 overshoots the second: 33 ms frames stop at
        // 1023 ms. The checks therefore use the time that really passed, here 1023 * 3 / 100 = 30
        // steps with 69000 units left over.
        while (now - 5 < 1000) {
            now += framems;
            total += SESSION_timingframe(&t, now);
        }
        EXPECT_EQ(total, (int)((now - 5) * 3 / 100)) << framems << " ms frames";
        EXPECT_EQ(t.remainder, (uint64_t)(now - 5) * 3000 % 100000) << framems << " ms frames";
    }
}

TEST(SessionTiming, TheRemainderCarriesAndIsReadable)
{
    SessionTiming t{};
    SESSION_timingbegin(&t, 0);
    EXPECT_EQ(SESSION_timingframe(&t, 20), 0);    // 60000
    // The frame was given a local SessionTiming, yet the remainder is read from the global
    // sessionstate: SESSION_timingframe copies it there.
    EXPECT_EQ(sessionstate.remainder, 60000);
    EXPECT_EQ(SESSION_timingframe(&t, 34), 1);    // 60000 + 42000
    EXPECT_EQ(sessionstate.remainder, 2000);
}

TEST(SessionTiming, TheCounterWrapRunsForwardAndALongStallKeepsEveryStep)
{
    SessionTiming t{};
    SESSION_timingbegin(&t, 0xFFFFFFF0u);
    EXPECT_EQ(SESSION_timingframe(&t, 0x00000010u), 0);  // 32 ms across the wrap: 96000
    // Two more milliseconds add 6000 to the 96000 carried across the wrap, which passes 100000 and
    // gives the step.
    EXPECT_EQ(SESSION_timingframe(&t, 0x00000012u), 1);
    SessionTiming s{};
    SESSION_timingbegin(&s, 0);
    // 40 days without a frame: no overflow, every step counted.
    const uint32_t stall = 40u * 24 * 3600 * 1000;
    // The stall is 3,456,000,000 ms. That fits 32 bits, but its product with 3000 does not;
    // 103,680,000 steps are due in this one frame.
    EXPECT_EQ(SESSION_timingframe(&s, stall), (int32_t)((uint64_t)stall * 3 / 100));
    EXPECT_GE(s.framerate, 0.0f);
    SESSION_timingframe(&s, stall);    // a frame in the same millisecond
    // No time has passed since the last frame, so the rate cannot come from dividing by it; it
    // reads 1000 instead.
    EXPECT_EQ(s.framerate, 1000.0f);
}

int polls;
// SESSION_tickinput reports a poll although this returns 0, so its result says that the poll was
// made, not what the poll answered.
int countpoll()
{
    ++polls;
    return 0;
}

TEST(SessionTimerTick, PollsAtTicksFourSevenAndTenOfEveryTen)
{
    sessionstate = SessionState{};
    polls = 0;
    std::vector<int> at;
    for (int tick = 1; tick <= 100; ++tick)
        if (SESSION_tickinput(countpoll))
            at.push_back(tick);
    EXPECT_EQ(polls, 30);
    ASSERT_EQ(at.size(), 30u);
    // The polls fall where tick * 3 / 10 reaches a new whole number: 12 / 10 at tick 4, 21 / 10 at
    // tick 7 and 30 / 10 at tick 10.
    static const int PATTERN[3] = {4, 7, 0};
    for (size_t i = 0; i < at.size(); ++i)
        EXPECT_EQ(at[i] % 10, PATTERN[i % 3]) << "poll " << i;
}

TEST(SessionTimerTick, TheFrontEndsFrameCounterAdvancesWithEachPoll)
{
    InputServices saved = inputservices;
    sessionstate = SessionState{};
    // This counter is separate from sessionstate and is not cleared with it, so the test compares
    // differences.
    const uint32_t before = sessionfeframes.load();
    for (int tick = 0; tick < 100; ++tick)
        SESSION_timertick();
    EXPECT_EQ(sessionfeframes.load() - before, 30u);
    // A linked game serves its own input: no poll, no frame.
    inputservices.COMM_command = [](int c, void*, int) { return c == 15 ? 1 : 0; };
    // With command 15 answered by 1, another hundred ticks must leave the difference at the 30 it
    // already had.
    for (int tick = 0; tick < 100; ++tick)
        SESSION_timertick();
    EXPECT_EQ(sessionfeframes.load() - before, 30u);
    inputservices = saved;
}

// A scripted engine that records the periods it was asked to start.
std::vector<int> periodsstarted;

class SessionRunner : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = sessionengine;
        // Services not filled in below stay null. The fakes are plain function pointers and cannot
        // capture, which is why periodsstarted lives outside the class.
        sessionengine = MatchEngineServices{};
        MatchEngineServices& e = sessionengine;
        e.init = [](const void* const*, const uint64_t*) { return 1; };
        e.bindsides = [](int, int) { return 1; };
        e.setrefpoints = [](const int32_t*) {};
        e.start = [](uint32_t) {};
        e.setschedule = [](int, int) {};
        e.startperiod = [](int n) { periodsstarted.push_back(n); };
        e.step = [](int32_t, int32_t) {};
        e.periodstate = [] { return 2; };
        e.score = [](int32_t* a, int32_t* b) { *a = *b = 0; };
        e.statehash = [] { return (uint64_t)0; };
        periodsstarted.clear();
    }
    void TearDown() override { sessionengine = saved; }
    MatchEngineServices saved;
};

// A required file that cannot be loaded stops the session with status 3
// and a message naming it, before anything is played.
// The command file's game loads the football database first.
TEST_F(SessionRunner, AMissingMatchFileStopsWithStatusThreeNamingIt)
{
    const uint32_t mode = gamesettings.gamemode;
    const DatabaseServices saveddb = dbservices;
    gamesettings.gamemode = GAMEMODE_GAME;
    // The database services accept whatever they are given, so the run gets as far as loading its
    // files and the refusal comes from the file.
    dbservices.FCDB_init = [](int, int, int, int, int, int, int, int) { return 1u; };
    dbservices.FCDB_attachImages = [](const void*, uint32_t, const void*, uint32_t, const void*, uint32_t) { return 1; };
    dbservices.TOURN_prepareCommandMatch = [](int, int, int, char*, int) { return 1; };
    testing::internal::CaptureStdout();
    const int status = SETUP_runmatch();
    const std::string out = testing::internal::GetCapturedStdout();
    // The globals are put back before the checks, so a failed check leaves nothing changed for
    // later tests.
    gamesettings.gamemode = mode;
    dbservices = saveddb;
    EXPECT_EQ(status, 3);
    EXPECT_NE(out.find("Cannot run Kesto: dataingame\\fcdbeng.dbi cannot be loaded."), std::string::npos) << out;
    EXPECT_TRUE(periodsstarted.empty());
}

TEST(SessionStadium, ThirtyTwoRowsAndTheDefaultOutsideThem)
{
    struct Case {
        int32_t index;
        int32_t x, z;
    };
    static const Case CASES[] = {
        {0, 2364, 0},     {1, 2364, -5000},  {2, 2364, 0},      {7, -2364, 5000},  {8, -2364, 5000},
        {16, 2364, 5000}, {19, 2364, 5000},  {21, -2364, 5000}, {23, -2364, -5000}, {27, -2364, -5000},
        {29, -2364, 5000}, {30, 2364, 0},    {31, 2364, 5000},  {-1, 2364, 0},     {32, 2364, 0},
        {-7, 2364, 0},    {1 << 30, 2364, 0},
    };
    for (const Case& c : CASES) {
        // The nines show up an element that SESSION_stadiumrow leaves unwritten, the middle one
        // included.
        int32_t row[3] = {9, 9, 9};
        SESSION_stadiumrow(c.index, row);
        EXPECT_EQ(row[0], c.x) << c.index;
        EXPECT_EQ(row[1], 0) << c.index;
        EXPECT_EQ(row[2], c.z) << c.index;
    }
    // The shapes appear as often as the table has them.
    int counts[3] = {};
    for (int32_t i = 0; i < SESSION_STADIUMS; ++i) {
        int32_t row[3];
        SESSION_stadiumrow(i, row);
        // Sorts a row by shape: 0 for z of zero, then 1 for positive x and 2 for negative x. Row 1
        // (2364, -5000) counts as 1 and row 7 (-2364, 5000) as 2. The three totals add up to 32.
        counts[row[2] == 0 ? 0 : row[0] > 0 ? 1 : 2]++;
    }
    EXPECT_EQ(counts[0], 22);
    EXPECT_EQ(counts[1], 4);
    EXPECT_EQ(counts[2], 6);
}

TEST(SessionSeed, PacketSwitchesSeedZero)
{
    // The first argument is the packet switch: off passes the seed through, on replaces it with 0.
    EXPECT_EQ(SESSION_seed(0, 99), 99u);
    EXPECT_EQ(SESSION_seed(1, 99), 0u);
}

} // namespace
