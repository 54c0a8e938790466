// The game's pace: KESTO_PACE and its default, the virtual clock under the
// timer and the game's time reads, and KESTO_SEED.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

#include "cmn/memstd.h"
#include "cmn/row.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "exactwindow.h"
#include "madenc.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/winmsg.h"
#include "system/pace.h"
#include "testutil.h"
#include "win/cpu.h"
#include "win/ddraw.h"
#include "win/file.h"
#include "win/madplay.h"
#include "win/timer.h"
#include "win/winfixture.h"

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

// The input poll on the timer thread waits until the window thread has
// handled the script's key messages; a window thread a busy machine runs
// seconds late holds the step too, however long (within the poll's own
// bound): a step going on would merge the poll's tick into the next, and
// the keys would reach the match a step later than in another run.
std::atomic<int> keypolls{0};
std::atomic<bool> keypollstarted{false}, keypollfinished{false};

void keypoll()
{
    if (++keypolls != 3)
        return;
    keypollstarted = true;
    displaydevice()->post(plat::WM_KEYDOWN, 0x51, 0);
    PACE_catchupinput();
    keypollfinished = true;
}

TEST_F(FastPace, AStepWaitsForTheInputPollWhileTheWindowThreadHandlesTheScriptsKeysLate)
{
    plat::Display* d = displaydevice();
    ASSERT_NE(d->openwindow(64, 48, false, "pace"), 0u);
    keypolls = 0;
    keypollstarted = keypollfinished = false;
    // The window thread, 3.5 s late: longer than a step waits for a
    // callback that may be waiting for the stepping thread.
    std::thread window([d] {
        while (!keypollstarted)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
        plat::WinMsg m;
        while (d->getmessage(m, 0)) {
        }
    });
    inittimer(100);
    addtimer(keypoll);
    for (int i = 0; i < 100 && !keypollstarted; i++)
        PACE_advance(1);
    const bool finished = keypollfinished;
    window.join();
    removetimer(keypoll);
    d->closewindow();
    ASSERT_TRUE(keypollstarted);
    EXPECT_TRUE(finished) << "the step went on while the input poll waited for the window thread";
}

// Once the input's reader has had its keys handled, a step waits for a
// timer callback that waits for the stepping thread only within its bound
// again: the reader's wait does not outlast it.
std::atomic<int> holdercalls{0};
std::atomic<bool> stepreturned{false}, holdergaveup{false};

void holdsforthestepper()
{
    if (++holdercalls != 3)
        return;
    for (int i = 0; i < 10000 && !stepreturned; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    holdergaveup = !stepreturned;
}

TEST_F(FastPace, AfterTheInputsReaderAStepWaitsForACallbackWaitingForItWithinItsBound)
{
    plat::Display* d = displaydevice();
    ASSERT_NE(d->openwindow(64, 48, false, "pace"), 0u);
    holdercalls = 0;
    stepreturned = holdergaveup = false;
    d->post(plat::WM_KEYDOWN, 0x51, 0);
    std::thread window([d] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        plat::WinMsg m;
        while (d->getmessage(m, 0)) {
        }
    });
    PACE_catchupinput();
    window.join();
    ASSERT_TRUE(d->messageshandled());
    inittimer(100);
    addtimer(holdsforthestepper);
    for (int i = 0; i < 100 && holdercalls < 3; i++)
        PACE_advance(1);
    stepreturned = true;
    removetimer(holdsforthestepper);
    restoretimer();
    d->closewindow();
    ASSERT_GE(holdercalls.load(), 3);
    EXPECT_FALSE(holdergaveup) << "the step waited for the callback beyond its bound";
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

// A thread that waits ms on the game clock.
struct ClockWaiter {
    std::atomic<bool> started{false}, done{false};
    std::thread thread;
    explicit ClockWaiter(uint32_t ms)
        : thread([this, ms] {
              started = true;
              plat::gameclock().sleepms(ms);
              done = true;
          })
    {
        // A busy machine may start the thread late: its wait must have
        // begun before the clock moves.
        for (int i = 0; i < 10000 && !started; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ClockWaiter()
    {
        if (thread.joinable())
            thread.join();
    }
};

// Only the thread that set the pace up steps the clock; another thread's
// wait waits for those steps, so how often it runs moves no time.
TEST_F(FastPace, AnotherThreadsWaitWaitsForTheSteppingThread)
{
    const uint32_t start = plat::tickcount();
    ClockWaiter other(25);
    EXPECT_TRUE(other.started);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(plat::tickcount(), start);
    EXPECT_FALSE(other.done);
    PACE_advance(24);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(other.done);
    PACE_advance(1);
    other.thread.join();
    EXPECT_TRUE(other.done);
    EXPECT_EQ(plat::tickcount() - start, 25u);
}

// Nor does another thread's wait step the clock itself while the stepping
// thread waits for a slow disk, however long: it is not waiting for that
// thread, and the step would come at another game time in every run.
void slowerdisk(uint32_t)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5500));
}

TEST_F(FastPace, AnotherThreadsWaitDoesNotStepForAStepperASlowDiskHoldsUp)
{
    initmemdefault();
    FILE_init(0, 0, 0);
    const uint32_t start = plat::tickcount();
    ClockWaiter other(2);
    FILE_carryouttest = slowerdisk;
    const uint32_t id = FILE_queuemarker(0, 0, 0);
    ASSERT_NE(id, 0u);
    PACE_advance(1);
    FILE_carryouttest = nullptr;
    EXPECT_EQ(plat::tickcount() - start, 1u) << "the waiting thread stepped the clock";
    EXPECT_FALSE(other.done);
    PACE_advance(2);   // enough for a wait that began late too
    other.thread.join();
    EXPECT_TRUE(other.done);
    FILE_waitop(id);
    FILE_completeop(id);
    FILE_restore();
    restoremem();
}

// A movie read from a disk a busy machine holds up for longer than the
// player waits for a stalled stream plays whole, and takes as many frames
// of game time as on an idle machine: the player waits for the disk
// however long it takes, as a step does.
std::atomic<int> moviereads{0};
std::atomic<uint32_t> movieholdms{0};

// The movie's first read, which the player waits for to start it.
void slowmoviedisk(uint32_t type)
{
    if (type == FOP_READ && ++moviereads == 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(movieholdms.load()));
}

struct MoviePlayed {
    int updates;
    uint32_t shown, decoded;
    int32_t ms;
};

struct FastPaceMovie : FastPace {
    static constexpr int FRAMES = 24;
    testutil::TempDir dir;
    testutil::ScopedEnv drive{"KESTO_DRIVE_Q", dir.path.c_str()};
    shapetest::OwnedMemory memory;
    ExactWindow target{640, 480, 16};
    void SetUp() override
    {
        FastPace::SetUp();
        memory.up(16 << 20);
        rowspacesize = 14336;
        initrow();
        cpuspeed = 3000000000ull;
        FILE_init(0, 0, 0);
        inittimer(100);
        MAD_init();
        madenc::MovieLayout s;
        s.width = 64;
        s.height = 48;
        s.frames = FRAMES;
        s.keyevery = 4;
        s.framems = 40;
        const std::vector<uint8_t> m = madenc::encodemovie(s, [](int n, madenc::Picture& p) {
            for (int r = 0; r < p.height; ++r)
                for (int x = 0; x < p.width; ++x)
                    p.Y(x, r) = (uint8_t)(16 + 4 * n + (x + r + 3 * n) % 32);
            std::fill(p.cb.begin(), p.cb.end(), 100);
            std::fill(p.cr.begin(), p.cr.end(), 140);
        });
        FILE* f = fopen((dir.path + "/movie.mad").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(m.data(), 1, m.size(), f);
        fclose(f);
    }
    void TearDown() override
    {
        FILE_carryouttest = nullptr;
        MAD_shutdown();
        FILE_restore();
        memory.down();
        FastPace::TearDown();
    }
    MoviePlayed play(uint32_t holdms)
    {
        moviereads = 0;
        movieholdms = holdms;
        FILE_carryouttest = slowmoviedisk;
        const uint32_t start = plat::tickcount();
        MAD_open(&target.w, "Q:\\movie.mad", 0, 0, MADF_DRAWINUPDATE);
        MoviePlayed p{0, 0, 0, 0};
        while (!MAD_isfinished() && p.updates < 1000) {
            MAD_update(0);
            PACE_advance(10);
            ++p.updates;
        }
        FILE_carryouttest = nullptr;
        p.shown = MAD_state().shown;
        p.decoded = MAD_state().decoded;
        p.ms = (int32_t)(plat::tickcount() - start);
        return p;
    }
};

TEST_F(FastPaceMovie, AMovieASlowDiskHoldsUpPlaysWholeAndTakesTheSameGameTime)
{
    const MoviePlayed idle = play(0);
    ASSERT_EQ(idle.decoded, (uint32_t)FRAMES);
    const MoviePlayed held = play(3000);
    ASSERT_GE(moviereads.load(), 1) << "the disk was never held up";
    EXPECT_EQ(held.decoded, idle.decoded) << "the movie was cut short";
    EXPECT_EQ(held.shown, idle.shown);
    EXPECT_EQ(held.updates, idle.updates);
    EXPECT_EQ(held.ms, idle.ms);
}

// A stream whose reads cannot run at all (here a section that holds the
// disk's lower priorities back opens the movie) is still given up.
TEST_F(FastPaceMovie, AMovieWhoseReadsCannotRunIsGivenUp)
{
    auto opened = [](int, void* self) -> intptr_t {
        static_cast<FastPaceMovie*>(self)->play(0);
        return MAD_state().decoded;
    };
    EXPECT_EQ(FILE_atomic(opened, FILE_pathdevice("Q:\\movie.mad"), 10, this), 0);
    EXPECT_EQ(MAD_isfinished(), 1);
    const MoviePlayed again = play(0);
    EXPECT_EQ(again.decoded, (uint32_t)FRAMES) << "the stream was not left fit for the next movie";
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
