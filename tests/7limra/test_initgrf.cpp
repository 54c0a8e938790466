/*
 * Checks graphics start-up, page windows, locking, shutdown and the driver's callbacks against a
 * fake driver and a fake host that record calls as text. The fixture binds the driver and installs
 * the hooks; most tests then call GLIMRA_initgraphics, which sets the video mode and fills the
 * page windows, and go on to lock, flip or restore those pages. Calls into the driver are read
 * from drv.log() and calls into the rest of the library from host.log, so order is checked within
 * each log, not between the two.
 */
#include "glimratest.h"
#include "testutil.h"

#include "7limra/glimrastate.h"
#include "win/abort.h"

#include <algorithm>
#include <string>
#include <thread>

namespace {

using namespace glimratest;
using testing::ExitedWithCode;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// The space goes in front of an entry once s holds text, so "a" and "b" give "a b" and an empty
// log gives an empty string.
std::string joined(const std::vector<std::string>& log)
{
    std::string s;
    for (const std::string& e : log)
        s += (s.empty() ? "" : " ") + e;
    return s;
}

// Counts duplicates rather than testing for presence, so a second registration of the same
// function shows up as 2.
int registered(void (*fn)())
{
    return (int)std::count(g_exitfuncs.begin(), g_exitfuncs.end(), fn);
}

// A fake driver bound and the hooks installed.
class GlimraGraphics : public GlimraTest {
protected:
    FakeDriver drv{"GlimraFakeR"};

    void SetUp() override
    {
        GlimraTest::SetUp();
        CaptureStdout();
        // The '!' keeps GLIMRA_DRIVERNAME from replacing the name. A failed ASSERT here makes
        // gtest skip the test body, so no test runs without a driver.
        ASSERT_EQ(GLIMRA_setdriver("!GlimraFakeR"), 1);
        GetCapturedStdout();
        ASSERT_EQ(inithal(), 1);
        // Binding has already logged a version setstate and an about call; dropping them lets the
        // tests compare whole logs from the start-up on.
        drv.reset();
    }
};

TEST_F(GlimraGraphics, StartUpCallsArriveInOrder)
{
    // Zeros ask for the defaults, which come out as 640x480 at 16 bits, mode code 1.
    ASSERT_EQ(GLIMRA_initgraphics(0, 0, 0), 1);
    EXPECT_EQ(drv.log(),
              "setstate(18,0) setstate(25,*) setstate(19,*) init setvideomode(1,2,1) "
              "window(1) lockwindow unlockwindow window(0) window(2) lockwindow unlockwindow window(0)");
    EXPECT_EQ(drv.callbacks(), &GLIMRA_callbacks);
    // The pitch follows from the mode: 640 pixels of 16 bits are 640 * 2 = 1280 bytes. Type 120 is
    // the 0x78 that the page format table below pairs with depth 16.
    EXPECT_EQ(joined(host.log),
              "setdisplaysize(640,480,16) initrow openmainwindow(640,480,1) addsystemtask(1,1) "
              "fillpagewindow(1:640x480/16 pitch 1280 type 120 bits 16) "
              "fillpagewindow(2:640x480/16 pitch 1280 type 120 bits 16) setdisplaysize(640,480,16)");
    EXPECT_EQ(host.state, 1u);
    EXPECT_EQ(host.page1.freed, 1);
    EXPECT_EQ(host.page2.freed, 1);
    EXPECT_NE(host.page1.page.pixels, nullptr);
    // The two pages must not share memory, or drawing on one would show through on the other.
    EXPECT_NE(host.page1.page.pixels, host.page2.page.pixels);
    EXPECT_EQ(GLIMRA_started(), 1);
    EXPECT_EQ(abortlockhook.load(), &GLIMRA_aborthook);
    EXPECT_EQ(registered(GLIMRA_restoregraphics), 1);
    EXPECT_EQ(GLIMRA_windowlocked(), 0);

    // Up already: only the mode and the pages again.
    drv.reset();
    ASSERT_EQ(GLIMRA_initgraphics(640, 480, 16), 1);
    EXPECT_EQ(drv.log(), "setvideomode(1,2,1) window(1) lockwindow unlockwindow window(0) "
                         "window(2) lockwindow unlockwindow window(0)");
}

TEST_F(GlimraGraphics, AWindowedDisplayAndTheHostsPresenterReachTheDriver)
{
    GLIMRA_PRESENTER presenter{};
    host.presenter = &presenter;
    host.flags = 0x44;
    ASSERT_EQ(GLIMRA_initgraphics(0, 0, 0), 1);
    std::string log = drv.log();
    // rfind with position 0 can match only at the start, so this is a prefix test and the rest of
    // the log is left open. Compared with the default start, state 18 becomes 1 and the setstate
    // for the presenter is added ahead of init.
    EXPECT_EQ(log.rfind("setstate(18,1) setstate(25,*) setstate(19,*) setstate(308481,*) init", 0), 0u) << log;
    EXPECT_TRUE(host.has("openmainwindow(640,480,0)"));
}

TEST_F(GlimraGraphics, SizesChooseTheDriversModeCode)
{
    // The last row is the fallback: 700x500 has no code of its own and gets 1, the same as
    // 640x480, so an unlisted size is not an error.
    struct Case {
        int width, height, code;
    } cases[] = {
        {320, 240, 4}, {512, 384, 6}, {800, 600, 2}, {960, 720, 10}, {856, 480, 11}, {1024, 768, 13},
        {640, 502, 17}, {640, 822, 18}, {640, 480, 1}, {700, 500, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GLIMRA_modecode(c.width, c.height), c.code) << c.width << "x" << c.height;

    ASSERT_EQ(GLIMRA_initgraphics(856, 480, 0), 1);
    EXPECT_NE(drv.log().find("setvideomode(11,2,1)"), std::string::npos);
    drv.reset();
    // Minus one is a different request from zero: it ends at 1024x768 with 16 bits, hence code 13
    // instead of 1.
    ASSERT_EQ(GLIMRA_initgraphics(-1, -1, -1), 1);
    EXPECT_NE(drv.log().find("setvideomode(13,2,1)"), std::string::npos);
    EXPECT_TRUE(host.has("setdisplaysize(1024,768,16)"));
}

TEST_F(GlimraGraphics, PageFormatsGiveDepthTypeAndStorage)
{
    // Depth and storage differ for formats 3 and 11, where 15 bits of colour sit in 16 bits of
    // memory. Different formats may share a result, as 4 and 9 do.
    struct Case {
        unsigned format;
        int depth, type, bits;
    } cases[] = {
        {2, 8, 0x7B, 8}, {3, 15, 0x7E, 16}, {11, 15, 0x7E, 16}, {4, 16, 0x78, 16},
        {5, 24, 0x7F, 24}, {6, 32, 0x7D, 32}, {9, 16, 0x78, 16},
    };
    for (const Case& c : cases) {
        drv.set(1, 0, c.format);
        // Graphics stay up from one row to the next. This works because a repeated start sets the
        // mode and makes the pages again, so each row sees its new format.
        ASSERT_EQ(GLIMRA_initgraphics(0, 0, 0), 1);
        EXPECT_EQ(host.page1.page.depth, c.depth) << c.format;
        EXPECT_EQ(host.page1.page.type, c.type) << c.format;
        EXPECT_EQ(host.page1.page.storagebits, c.bits) << c.format;
        EXPECT_EQ(host.depth, c.depth) << c.format;   // the display takes page 1's depth
    }
}

TEST_F(GlimraGraphics, OnePageMakesOnlyWindowOne)
{
    host.pages = 1;
    ASSERT_EQ(GLIMRA_initgraphics(0, 0, 0), 1);
    // The whole log is searched, since the second page must not even be selected in the driver,
    // let alone locked.
    EXPECT_EQ(drv.log().find("window(2)"), std::string::npos) << drv.log();
    EXPECT_TRUE(host.page1.filled);
    EXPECT_FALSE(host.page2.filled);
}

TEST_F(GlimraGraphics, AFailedInitClosesTheWindowAndLeavesGraphicsDown)
{
    // With this setting the start gives up before setvideomode. It has to undo the main window
    // itself, because a failed start leaves nothing marked as started.
    drv.set(0, 0, 4);
    EXPECT_EQ(GLIMRA_initgraphics(0, 0, 0), 0);
    EXPECT_TRUE(host.has("closemainwindow"));
    EXPECT_FALSE(host.window);
    EXPECT_EQ(host.state, 0u);
    EXPECT_EQ(GLIMRA_started(), 0);
    EXPECT_EQ(drv.log().find("setvideomode"), std::string::npos);
}

TEST_F(GlimraGraphics, GraphicsNeedMemoryFirst)
{
    restoremem();
    // EXPECT_EXIT runs the call in a child process, so the exit with code 3 does not end the test
    // program.
    EXPECT_EXIT(GLIMRA_initgraphics(0, 0, 0), ExitedWithCode(3), "initgraphics - INITMEM REQUIRED BEFORE INITGRAPHICS\n");
}

TEST_F(GlimraGraphics, SetwindowLocksDriverPagesUntilTheFlip)
{
    ASSERT_EQ(GLIMRA_initgraphics(0, 0, 0), 1);
    drv.reset();
    // Unlike the lock and unlock pairs of the start-up, this lock stays open, so that the caller
    // can draw through pixels and rowbytes.
    ASSERT_EQ(GLIMRA_setwindow(wind(host.page2)), 1);
    EXPECT_EQ(drv.log(), "window(2) lockwindow");
    EXPECT_EQ(host.page2.pixels, host.page2.page.pixels);
    EXPECT_EQ(host.page2.rowbytes, 1280);
    EXPECT_EQ(GLIMRA_windowlocked(), 1);

    // syslock is held for the lock: another thread cannot take it.
    bool other = true;
    std::thread([&] { other = false; }).join();
    EXPECT_FALSE(other);

    drv.reset();
    GLIMRA_pageflip();
    // The page is unlocked and deselected before the driver flips; the caller needs a new
    // GLIMRA_setwindow before drawing again.
    EXPECT_EQ(drv.log(), "unlockwindow window(0) pageflip");
    EXPECT_EQ(GLIMRA_windowlocked(), 0);

    // Switching windows unlocks the previous one first.
    ASSERT_EQ(GLIMRA_setwindow(wind(host.page1)), 1);
    drv.reset();
    ASSERT_EQ(GLIMRA_setwindow(wind(host.page2)), 1);
    EXPECT_EQ(drv.log(), "unlockwindow window(0) window(2) lockwindow");
    drv.reset();
    // A null window only releases: the old page is unlocked and nothing is selected in its place.
    EXPECT_EQ(GLIMRA_setwindow(nullptr), 1);
    EXPECT_EQ(drv.log(), "unlockwindow window(0)");
    EXPECT_EQ(GLIMRA_windowlocked(), 0);
}

TEST_F(GlimraGraphics, SetwindowOtherKindsAndRefusedLocks)
{
    ASSERT_EQ(GLIMRA_initgraphics(0, 0, 0), 1);
    drv.reset();
    FakeWind memory;                 // kind 0, no surface
    EXPECT_EQ(GLIMRA_setwindow(wind(memory)), 1);
    int surface;
    FakeWind video;
    // A window of this kind with a surface is locked through the host, so the driver's log stays
    // empty for it as well as for the memory window.
    video.kind = 255;
    video.surface = &surface;
    EXPECT_EQ(GLIMRA_setwindow(wind(video)), 1);
    EXPECT_TRUE(host.has("locksurface"));
    EXPECT_EQ(drv.log(), "");

    // Now the driver refuses the lock. GLIMRA_setwindow must return 0 and leave no lock behind, or
    // later calls would try to release one that was never granted.
    drv.set(1, 1, 4);
    EXPECT_EQ(GLIMRA_setwindow(wind(host.page2)), 0);
    EXPECT_EQ(GLIMRA_windowlocked(), 0);
}

TEST_F(GlimraGraphics, RestoreStopsTheDriverOnce)
{
    ASSERT_EQ(GLIMRA_initgraphics(0, 0, 0), 1);
    // Leaves page 2 locked on purpose, to show that the restore unlocks it before it stops the
    // driver.
    ASSERT_EQ(GLIMRA_setwindow(wind(host.page2)), 1);
    drv.reset();
    host.log.clear();
    GLIMRA_restoregraphics();
    EXPECT_EQ(drv.log(), "unlockwindow window(0) restore");
    EXPECT_EQ(joined(host.log), "removesystemtask closemainwindow");
    EXPECT_EQ(host.state, 0u);
    EXPECT_EQ(GLIMRA_started(), 0);
    EXPECT_EQ(abortlockhook.load(), nullptr);
    EXPECT_EQ(GLIMRA_windowlocked(), 0);
    drv.reset();
    GLIMRA_restoregraphics();
    EXPECT_EQ(drv.log(), "");

    // A second start registers no second exit function.
    ASSERT_EQ(GLIMRA_initgraphics(0, 0, 0), 1);
    EXPECT_EQ(registered(GLIMRA_restoregraphics), 1);
    // The total is checked too, so that a restart cannot add some other exit function unnoticed.
    EXPECT_EQ(g_exitfuncs.size(), 2u);
}

TEST_F(GlimraGraphics, AClosedDriverIsNotCalledOnTheWayOut)
{
    ASSERT_EQ(GLIMRA_initgraphics(0, 0, 0), 1);
    ASSERT_EQ(GLIMRA_setwindow(wind(host.page2)), 1);
    drv.reset();
    GLIMRA_close();   // releases the window and stops the driver first
    EXPECT_EQ(drv.log(), "unlockwindow window(0) restore");
    EXPECT_EQ(GLIMRA_windowlocked(), 0);
    EXPECT_EQ(GLIMRA_started(), 0);
    // Closing the driver does not close the host's main window; that is left to
    // GLIMRA_restoregraphics, which must therefore still work with no driver bound.
    EXPECT_TRUE(host.window);
    GLIMRA_restoregraphics();   // the exit function: nothing through the empty slots
    EXPECT_EQ(host.state, 0u);
}

TEST_F(GlimraGraphics, TheIdleTaskFollowsTheDriversExport)
{
    EXPECT_EQ(GLIMRA_idletask(0, 0), 0);
    EXPECT_EQ(drv.log(), "idle");

    // This driver has no idle export. GLIMRA_start then adds no system task, and GLIMRA_stop must
    // not remove one that was never added.
    FakeDriver part("GlimraPartR");
    CaptureStdout();
    ASSERT_EQ(GLIMRA_setdriver("!GlimraPartR"), 1);
    GetCapturedStdout();
    ASSERT_EQ(GLIMRA_start(1), 1);
    EXPECT_FALSE(host.has("addsystemtask(1,1)"));
    GLIMRA_stop(1);
    EXPECT_FALSE(host.has("removesystemtask"));
    EXPECT_TRUE(host.has("closemainwindow"));
}

TEST_F(GlimraGraphics, TheAbortHookRestoresOnTheMainThreadAndLocksElsewhere)
{
    ASSERT_EQ(GLIMRA_initgraphics(0, 0, 0), 1);
    LOCK taken = nullptr;
    std::thread([&] {
        // Off the main thread the hook does not restore graphics. It returns syslock already
        // taken, and the same thread has to leave it, so the release happens inside the lambda.
        taken = GLIMRA_aborthook();
        if (taken)
            leavelock(taken);
    }).join();
    EXPECT_EQ(taken, syslock.load());
    EXPECT_TRUE(host.has("minimise"));
    EXPECT_EQ(host.state, 1u);

    drv.reset();
    // On the main thread the hook restores graphics at once and returns null, so there is no lock
    // for the caller to leave.
    EXPECT_EQ(GLIMRA_aborthook(), nullptr);
    EXPECT_EQ(host.state, 0u);
    EXPECT_EQ(drv.log(), "restore");
}

TEST_F(GlimraGraphics, AFatalStopWithGraphicsUpRestoresTheDriver)
{
    ASSERT_EQ(GLIMRA_initgraphics(0, 0, 0), 1);
    // The abort happens in the child process, where drv.log() cannot be read from here. The
    // driver's restore is therefore looked for on stderr, ahead of the stop message.
    EXPECT_EXIT(
        {
            ABORTPOS();
            fatalabort("game - STOP\n");
        },
        ExitedWithCode(3), "\\[fake\\] restore.*game - STOP");
}

TEST_F(GlimraGraphics, TheCurrentWindowOverTheSelectedDriverWindow)
{
    ASSERT_EQ(GLIMRA_initgraphics(0, 0, 0), 1);
    drv.reset();
    // Selects the window straight through the table, bypassing GLIMRA_setwindow.
    // GLIMRA_lockcurwind then locks whatever is selected, which is why window(1) appears only once
    // in the log below.
    GLIMRA_TABLE.window(1);
    host.log.clear();
    ASSERT_EQ(GLIMRA_lockcurwind(), 1);
    EXPECT_EQ(joined(host.log), "makecurrentwindow(1:640x480/16 pitch 1280 type 120 bits 16)");
    EXPECT_EQ(GLIMRA_windowlocked(), 1);
    GLIMRA_unlockwindow();
    EXPECT_EQ(drv.log(), "window(1) lockwindow unlockwindow window(0)");
    EXPECT_TRUE(host.has("freecurrentwindow"));
    EXPECT_EQ(GLIMRA_windowlocked(), 0);
}

TEST_F(GlimraGraphics, CallbacksReachTheLibrary)
{
    const GLIMRA_CALLBACKS& cb = GLIMRA_callbacks;
    cb.systasks();
    EXPECT_EQ(cb.getmainhwnd(), nullptr);
    // 0x401 is the 1025 seen in the host's log.
    EXPECT_EQ(cb.setmsghandler(0x401, nullptr), 1);
    EXPECT_EQ(cb.findmsghandler(0x401), nullptr);
    int object;
    EXPECT_EQ(cb.cb_ddraw(&object), 7);
    cb.cb_ddraw(nullptr);
    // Two events go in but a single windowchange comes out, so not every event code is passed on.
    cb.cb_event(2, 0);
    cb.cb_event(1, 0);
    EXPECT_EQ(joined(host.log),
              "systasks setmsghandler(1025) findmsghandler(1025) ddraw(object) ddraw(none) windowchange");

    // The first argument picks the destination: 1 the mono screen, 2 stdout, 3 stderr, and 0 stops
    // the program with the text. An unknown code such as 7 is dropped silently.
    cb.cb_message(1, "on the mono screen\n");
    EXPECT_EQ(host.mono, "on the mono screen\n");
    CaptureStdout();
    cb.cb_message(2, "to the console\n");
    cb.cb_message(7, "ignored\n");
    EXPECT_EQ(GetCapturedStdout(), "to the console\n");
    CaptureStderr();
    cb.cb_message(3, "to the debugger\n");
    EXPECT_EQ(GetCapturedStderr(), "to the debugger\n");
    EXPECT_EXIT(cb.cb_message(0, "DRIVER - LOST THE DEVICE\n"), ExitedWithCode(3), "DRIVER - LOST THE DEVICE\n");

    // An unbalanced release leaves syslock alone.
    cb.cb_lock(0);
    EXPECT_EQ(GLIMRA_windowlocked(), 0);
    EXPECT_EQ(host.locked, 0);
    cb.cb_lock(1);
    cb.cb_lock(1);   // nested: the library hears of the first and the last only
    EXPECT_EQ(GLIMRA_windowlocked(), 1);
    EXPECT_EQ(host.locked, 1);
    // The depth goes from 2 to 1 here, so the library must still count as locked; only the next
    // release reaches it.
    cb.cb_lock(0);
    EXPECT_EQ(host.locked, 1);
    cb.cb_lock(0);
    EXPECT_EQ(GLIMRA_windowlocked(), 0);
    EXPECT_EQ(host.locked, 0);
}

} // namespace
