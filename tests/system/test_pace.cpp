// The game's pace: KESTO_PACE and its default, the virtual clock under the
// timer and the game's time reads, and KESTO_SEED.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "cmn/memstd.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "system/pace.h"
#include "testutil.h"
#include "win/cpu.h"
#include "win/file.h"
#include "win/timer.h"

namespace {

TEST(Pace, TheValueChoosesRealOrFastWithItsFrameTime)
{
    struct Case {
        const char* value;
        int ok, fast;
        uint32_t frametime;
    } cases[] = {
        {nullptr, 1, 1, 33},   {"", 1, 1, 33},        {"real", 1, 0, 33},     {"fast", 1, 1, 33},
        {"fast:16", 1, 1, 16}, {"fast:50", 1, 1, 50}, {"fast:1000", 1, 1, 1000},
        {"fast:0", 0, 1, 33},  {"fast:", 0, 1, 33},   {"fast:x", 0, 1, 33},   {"fast:16ms", 0, 1, 33},
        {"fast:1001", 0, 1, 33}, {"faster", 0, 1, 33}, {"REAL", 0, 1, 33},    {"slow", 0, 1, 33},
    };
    for (const Case& c : cases) {
        PaceChoice p;
        EXPECT_EQ(PACE_parse(c.value, 1, &p), c.ok) << (c.value ? c.value : "(null)");
        EXPECT_EQ(p.fast, c.fast) << (c.value ? c.value : "(null)");
        EXPECT_EQ(p.frametime, c.frametime) << (c.value ? c.value : "(null)");
    }
    PaceChoice p;
    EXPECT_EQ(PACE_parse(nullptr, 0, &p), 1);
    EXPECT_EQ(p.fast, 0);
}

TEST(Pace, FastIsTheDefaultWhenNeitherPicturesNorSoundReachAPerson)
{
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    {
        testutil::ScopedEnv audio{"KESTO_AUDIO", "null"};
        EXPECT_EQ(PACE_defaultfast(0), 1);
    }
    {
        // A WAV file is written at the game's pace, not heard.
        testutil::ScopedEnv audio{"KESTO_AUDIO", "wav:/tmp/x.wav"};
        EXPECT_EQ(PACE_defaultfast(0), 1);
    }
    if (plat::sdlbuiltin()) {
        testutil::ScopedEnv audio{"KESTO_AUDIO", "sdl"};
        EXPECT_EQ(PACE_defaultfast(0), 0);
        EXPECT_EQ(PACE_defaultfast(1), 1);   // the command file switched the sound off
    }
    if (plat::sdlbuiltin()) {
        testutil::ScopedEnv sdl{"KESTO_VIDEO", "sdl"};
        testutil::ScopedEnv audio{"KESTO_AUDIO", "null"};
        EXPECT_EQ(PACE_defaultfast(1), 0);
    }
}

// A command file that asks for a link makes real pace the default, however
// the pictures and the sound go; KESTO_PACE still wins.
TEST(Pace, ALinkedGameDefaultsToRealPace)
{
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    struct Case {
        const char* audio;
        int audiooff, linked, fast;
    } cases[] = {
        {"null", 0, 0, 1}, {"null", 0, 1, 0}, {"null", 1, 1, 0},
        {"wav:/tmp/x.wav", 0, 0, 1}, {"wav:/tmp/x.wav", 0, 1, 0},
    };
    for (const Case& c : cases) {
        testutil::ScopedEnv audio{"KESTO_AUDIO", c.audio};
        EXPECT_EQ(PACE_defaultfast(c.audiooff, c.linked), c.fast) << c.audio << " " << c.audiooff << " " << c.linked;
    }
    for (const char* value : {"fast", "real"}) {
        PaceChoice p;
        EXPECT_EQ(PACE_parse(value, PACE_defaultfast(0, 1), &p), 1);
        EXPECT_EQ(p.fast, value[0] == 'f') << value;
    }
}

TEST(Pace, TheSeedComesFromKestoSeedElseTheTimeOfDay)
{
    {
        testutil::ScopedEnv seed{"KESTO_SEED", "4294967295"};
        EXPECT_EQ(PACE_seed(), 4294967295u);
    }
    {
        testutil::ScopedEnv seed{"KESTO_SEED", "42"};
        EXPECT_EQ(PACE_seed(), 42u);
    }
    for (const char* bad : {"", "x", "4294967296", "-1", "12 "}) {
        testutil::ScopedEnv seed{"KESTO_SEED", bad};
        const uint32_t before = (uint32_t)time(nullptr);
        testing::internal::CaptureStderr();
        const uint32_t got = PACE_seed();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_GE(got, before) << bad;
        EXPECT_LE(got, (uint32_t)time(nullptr)) << bad;
        EXPECT_NE(said.find("KESTO_SEED"), std::string::npos) << bad;
    }
    testutil::ScopedEnv none{"KESTO_SEED", nullptr};
    EXPECT_GE(PACE_seed(), (uint32_t)time(nullptr) - 1);
}

// In fast pace the timer, the tick count, the performance counter and the
// processor's counter all follow the virtual clock, which moves only when
// something waits for time on it.
struct FastPace : ::testing::Test {
    testutil::ScopedEnv pace{"KESTO_PACE", "fast"};
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    void SetUp() override { PACE_setup(0); }
    void TearDown() override
    {
        restoretimer();
        PACE_restore();
    }
};

TEST_F(FastPace, TheTimerTicksOncePerTenMillisecondsOfWaitingAndNeverOnItsOwn)
{
    ASSERT_TRUE(PACE_isfast());
    ASSERT_TRUE(plat::gameclockvirtual());
    inittimer(100);
    const uint32_t ticks = getticks();
    const uint32_t ms = plat::tickcount();
    const uint64_t us = plat::perfcounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(getticks(), ticks);       // real time passing moves nothing
    EXPECT_EQ(plat::tickcount(), ms);
    waitticks(50);                      // each idle pass of the wait sleeps a millisecond on it
    EXPECT_EQ(getticks(), ticks + 50);
    const uint32_t waited = plat::tickcount() - ms;
    EXPECT_GE(waited, 491u);
    EXPECT_LE(waited, 510u);
    EXPECT_EQ(plat::perfcounter() - us, (uint64_t)waited * 1000);
    EXPECT_EQ(plat::perffrequency(), 1000000u);
    EXPECT_EQ(timerresyncs(), 0);
}

TEST_F(FastPace, ALongSleepCountsEveryTickAndTheProcessorCounterFollows)
{
    inittimer(100);
    const uint32_t ticks = getticks();
    const uint64_t counter = cpucounter.load()();
    PACE_advance(1000);
    EXPECT_EQ(getticks(), ticks + 100);
    EXPECT_EQ(cpucounter.load()() - counter, 1000u * 1000 * 1000);   // a steady 1 GHz of game time
    EXPECT_EQ(PACE_frametime(), PACE_FRAMETIME);
}

// A step of the clock returns once the tick it made due has been served,
// however long the timer thread takes (a busy machine may keep it off the
// processor for a while): the game never runs on with a tick pending.
std::atomic<int> slowcalls{0};
std::atomic<bool> slowstarted{false}, slowfinished{false};

void slowtick()
{
    if (++slowcalls != 3)
        return;
    slowstarted = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    slowfinished = true;
}

TEST_F(FastPace, AStepWaitsForASlowTimerThreadToServeItsTick)
{
    slowcalls = 0;
    slowstarted = slowfinished = false;
    inittimer(100);
    addtimer(slowtick);
    for (int i = 0; i < 100 && !slowstarted; i++)
        PACE_advance(1);
    ASSERT_TRUE(slowstarted);
    EXPECT_TRUE(slowfinished) << "the step went on before its tick was served";
    removetimer(slowtick);
}

// A timer thread a busy machine keeps off the processor for longer than a
// step waits for a callback (it has not even taken its wake up) is waited
// for however long that is: a step going on would merge its tick into the
// next, and two runs of one match would part.
std::atomic<int> latewakes{0};
std::atomic<int> latecalls{0};

void latewoken()
{
    if (++latewakes == 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
}

void latetick()
{
    ++latecalls;
}

TEST_F(FastPace, AStepWaitsForATimerThreadThatWakesLate)
{
    latewakes = latecalls = 0;
    inittimer(100);
    addtimer(latetick);
    timerthreadwoken = latewoken;
    for (int i = 0; i < 100 && latewakes < 3; i++)
        PACE_advance(1);
    timerthreadwoken = nullptr;
    ASSERT_GE(latewakes.load(), 3);
    EXPECT_EQ(latecalls.load(), latewakes.load()) << "the step went on before the late thread served its tick";
    const uint32_t ticks = getticks();
    PACE_advance(100);
    EXPECT_EQ(getticks(), ticks + 10);
    removetimer(latetick);
}

// Likewise a file operation a slow disk holds up is waited for, however
// long: its data must come at the same game time in every run.
void slowdisk(uint32_t)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
}

TEST_F(FastPace, AStepWaitsForAFileOperationASlowDiskHoldsUp)
{
    initmemdefault();
    FILE_init(0, 0, 0);
    FILE_carryouttest = slowdisk;
    const uint32_t id = FILE_queuemarker(0, 0, 0);
    ASSERT_NE(id, 0u);
    PACE_advance(1);
    FILE_carryouttest = nullptr;
    EXPECT_NE(FILE_statusop(id), 0) << "the step went on before the operation was carried out";
    FILE_waitop(id);
    FILE_completeop(id);
    FILE_restore();
    restoremem();
}

// Only the thread that set the pace up steps the clock; another thread's
// wait waits for those steps, so how often it runs moves no time.
TEST_F(FastPace, AnotherThreadsWaitWaitsForTheSteppingThread)
{
    const uint32_t start = plat::tickcount();
    std::atomic<bool> started{false}, done{false};
    std::thread other([&started, &done] {
        started = true;
        plat::gameclock().sleepms(25);
        done = true;
    });
    // A busy machine may start the thread late: its wait must have begun
    // before the clock moves.
    for (int i = 0; i < 10000 && !started; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(started);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(plat::tickcount(), start);
    EXPECT_FALSE(done);
    PACE_advance(24);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);
    PACE_advance(1);
    other.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(plat::tickcount() - start, 25u);
}

// A headless run that opens a link goes on in real pace: the virtual
// clock then follows the wall clock from where it stood, and the timer
// ticks on it; a pace KESTO_PACE chose stays.
TEST(DefaultPace, OpeningALinkMakesTheVirtualClockFollowTheWallClockFromItsReading)
{
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    testutil::ScopedEnv audio{"KESTO_AUDIO", "null"};
    {
        testutil::ScopedEnv pace{"KESTO_PACE", "fast"};
        PACE_setup(0);
        ASSERT_TRUE(PACE_isfast());
        EXPECT_EQ(PACE_goreal(), 0) << "KESTO_PACE chose fast";
        PACE_restore();
    }
    testutil::ScopedEnv pace{"KESTO_PACE", nullptr};
    PACE_setup(0);
    ASSERT_TRUE(PACE_isfast());
    inittimer(100);
    PACE_advance(2000);
    const uint32_t ms = plat::tickcount(), ticks = getticks();
    EXPECT_EQ(PACE_goreal(), 1);
    EXPECT_TRUE(PACE_isfollowing());
    EXPECT_EQ(PACE_goreal(), 0) << "once";
    // Nothing waits on the clock, yet it moves, never back, and the timer
    // with it (bounded: a busy machine takes longer).
    uint32_t last = plat::tickcount();
    EXPECT_GE(last, ms);
    for (int i = 0; i < 5000 && plat::tickcount() - ms < 100; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const uint32_t now = plat::tickcount();
        EXPECT_GE(now, last);
        last = now;
    }
    EXPECT_GE(plat::tickcount() - ms, 100u);
    for (int i = 0; i < 5000 && getticks() - ticks < 5; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(getticks() - ticks, 5u);
    // A wait on the clock ends by the wall clock too.
    const uint32_t before = plat::tickcount();
    plat::gameclock().sleepms(20);
    EXPECT_GE(plat::tickcount() - before, 20u);
    restoretimer();
    PACE_restore();
    EXPECT_FALSE(plat::gameclockvirtual());
}

TEST(RealPace, KeepsTheRealClock)
{
    testutil::ScopedEnv pace{"KESTO_PACE", "real"};
    PACE_setup(1);
    EXPECT_FALSE(PACE_isfast());
    EXPECT_FALSE(plat::gameclockvirtual());
    const uint32_t before = plat::tickcount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(plat::tickcount() - before, 15u);
    PACE_advance(1000);                 // nothing to step
    PACE_restore();
}

} // namespace
