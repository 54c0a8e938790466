// Library start-up on the headless display, with the timer on a manual
// clock that the waits' system tasks move on.
#include "cmn/memdisp.h"
#include "cmn/memstd.h"
#include "cmn/project.h"
#include "cmn/syncfile.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "font/fontobj.h"
#include "font/text.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "testutil.h"
#include "win/abort.h"
#include "win/cpu.h"
#include "win/ddraw.h"
#include "win/file.h"
#include "win/initgrf.h"
#include "win/initlib.h"
#include "win/keys.h"
#include "win/palette.h"
#include "win/prompt.h"
#include "win/snap.h"
#include "win/startup.h"
#include "win/timer.h"
#include "winfixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

plat::ManualClock* g_clock;

// Every pass of a wait is one timer period on the manual clock.
int clocktask(int32_t, int32_t)
{
    // Nothing else here moves the manual clock, so a start-up wait for ticks would not end without
    // this step.
    g_clock->advance(10);
    return 0;
}

int cpuidwithtsc(uint32_t leaf, uint32_t regs[4])
{
    static const char vendor[] = "GenuineIntelu";
    if (leaf == 0) {
        regs[0] = 1;
        // regs holds EAX, EBX, ECX, EDX in that order, while CPUID spreads the vendor over EBX,
        // EDX, ECX: "Genu" goes to 1, "ineI" to 3 and "ntel" to 2. Only the first 12 characters
        // are copied.
        memcpy(&regs[1], vendor, 4);
        memcpy(&regs[3], vendor + 4, 4);
        memcpy(&regs[2], vendor + 8, 4);
        return 1;
    }
    if (leaf == 1) {
        regs[0] = 0x0600;
        regs[1] = regs[2] = 0;
        // Bit 4 reports the time stamp counter and bit 23 MMX; the cpummx check depends on the
        // latter.
        regs[3] = (1u << 4) | (1u << 23);
        return 1;
    }
    return 0;
}

int failingdriver(int, int, int) { return 0; }

struct InitLibraryTest : ::testing::Test {
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    testutil::ScopedEnv splash{"FX_GLIDE_NO_SPLASH", nullptr};
    // Set beforehand so that the test can see initlibrary() remove it.
    testutil::ScopedEnv bpp24{"SST_VIDEO_24BPP", "1"};
    testutil::ScopedEnv ismmx{"ISMMX", nullptr};
    plat::ManualClock clock{5000};
    shapetest::OwnedMemory memory;

    void SetUp() override
    {
        // initlibrary brings memory up; the fixture takes it down again.
        memory.made = !memclasses[0].load();
        g_clock = &clock;
        settimerclock(&clock);
        cpuidfunc = cpuidwithtsc;
        // At 100 ticks a second, 2330000 cycles a tick come to 233000000 a second, the exact
        // cpuspeed expected below.
        cpucounter = []() -> uint64_t { return (uint64_t)getticks() * 2330000; };
        displaywidth = 640;
        displayheight = 480;
        displaydepth = 16;
        displayflags = 0x45;
        displaypages = 2;
        cpuspeed = 0;
        addsystemtask(clocktask, 0, 0);
    }
    void TearDown() override
    {
        // The task goes first: it uses g_clock, which points into this fixture and dangles once
        // the test is over.
        removesystemtask(clocktask);
        FILE_restore();
        restoretimer();
        restoregraphics();
        // The clock is a member of the fixture, so it must not stay installed after the test; the
        // timer has been taken down before it.
        settimerclock(nullptr);
        grfinithook = nullptr;
        cpuidfunc = cpuidinstruction;
        cpucounter = readtsc;
        setkeysource(nullptr);
        removeallsubs();
        restorekeys();
        abortokhook = nullptr;
        FONT_restoredefault();
        memory.down();
    }
};

TEST_F(InitLibraryTest, BringsEverythingUpInOrder)
{
    // A full press and release flips Num Lock, which gives start-up something to switch off.
    displaydevice()->input().key(plat::DIK_NUMLOCK, true);
    displaydevice()->input().key(plat::DIK_NUMLOCK, false);
    initlibrary();
    // Memory, the card driver's settings and the display.
    EXPECT_NE(memclasses[0].load(), nullptr);
    EXPECT_STREQ(getenv("FX_GLIDE_NO_SPLASH"), "1");
    EXPECT_STREQ(getenv("SSTV2_GAMMA"), "1.0");
    EXPECT_EQ(getenv("SST_VIDEO_24BPP"), nullptr);
    EXPECT_EQ(graphicsstate.load(), GRAPHICS_DDRAW);
    EXPECT_EQ(librarypalette[255], 0xFFFFFFFFu);
    // Timer, processor and its clock.
    EXPECT_EQ(timerrate.load(), 100);
    EXPECT_EQ(cpummx.load(), 1);
    EXPECT_EQ(cpuspeed.load(), 233000000u);
    // Text, mouse and keys.
    EXPECT_EQ(textstate.font, builtinfont2d());
    EXPECT_NE(defaultfont, nullptr);
    EXPECT_EQ(getmousestate().initialised, 1);
    EXPECT_EQ(getmousestate().maxx, 640);
    EXPECT_FALSE(displaydevice()->input().toggled(plat::DIK_NUMLOCK));
    EXPECT_EQ(keytranslatemode.load(), 1);
    EXPECT_EQ(getkeysource(), readkeysub);
    EXPECT_EQ(userbreak.load(), 1);
    // Control keys have their letter's number as code: 4 is Ctrl+D, 16 Ctrl+P, 24 Ctrl+X.
    EXPECT_EQ(getsub(4), memdisplaygame);
    EXPECT_EQ(getsub(5), memdisplaymono);
    EXPECT_EQ(getsub(16), pausebox);
    EXPECT_EQ(getsub(22), snapshot);
    EXPECT_EQ(getsub(23), togglewindowed);
    EXPECT_EQ(getsub(24), exitprompt);
    EXPECT_EQ(abortokhook.load(), printdefaultmemmap);
    // Files and projection.
    EXPECT_EQ(FILE_init(0, 0, 0), 1);
    testutil::TempDir dir;
    std::string name = dir.path + "/x.bin";
    ASSERT_EQ(savefileadr(name.c_str(), "abc", 3), 1);
    EXPECT_EQ(fileexists(name.c_str()), 1);
    EXPECT_EQ(projection.halfwidth, 320);
    EXPECT_EQ(projection.halfheight, 240);
}

TEST_F(InitLibraryTest, StopsAfterTheDisplayWhenItCannotStart)
{
    grfinithook = failingdriver;
    // Compared with its earlier value, not with 0, since an earlier test in the same process may
    // have initialised the mouse.
    int mouse = getmousestate().initialised;
    initlibrary();
    EXPECT_EQ(graphicsstate.load(), GRAPHICS_NONE);
    // The card's settings are made even when the display then fails.
    EXPECT_STREQ(getenv("FX_GLIDE_NO_SPLASH"), "1");
    EXPECT_EQ(timerrate.load(), 0);
    EXPECT_EQ(cpuspeed.load(), 0u);
    EXPECT_EQ(getmousestate().initialised, mouse);
    EXPECT_EQ(getkeysource(), nullptr);
    EXPECT_EQ(abortokhook.load(), nullptr);
    EXPECT_EQ(defaultfont, nullptr);
}

TEST(SetEnvVar, EmptyValueRemoves)
{
    testutil::ScopedEnv keep{"KESTO_TEST_VAR", nullptr};
    // The value holds an equals sign itself and must come back whole.
    setenvvar("KESTO_TEST_VAR", "a=b");
    EXPECT_STREQ(getenv("KESTO_TEST_VAR"), "a=b");
    setenvvar("KESTO_TEST_VAR", "");
    EXPECT_EQ(getenv("KESTO_TEST_VAR"), nullptr);
}

} // namespace
