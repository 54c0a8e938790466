// The binder's host filled from the display library: its hooks steer the
// library's graphics calls, its state and tasks are the library's own.
#include "7limra/glimrawire.h"
#include "7limra/initgrf.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "cmn/systask.h"
#include "win/abort.h"
#include "win/ddlock.h"
#include "win/ddraw.h"
#include "win/initgrf.h"
#include "win/pageflip.h"
#include "win/startup.h"
#include "win/window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The hooks are plain function pointers made from lambdas without captures, so their counters have
// to live at namespace scope. SetUp sets them back to zero for each test.
std::atomic<int> g_starts{0}, g_restores{0}, g_flips{0};
// Does no work: the task test looks it up in the task slots by its address.
int hostedtask(int, int) { return 0; }

// Runs a test on a fresh display host and puts back the previous host and log hook afterwards.
// Memory and row space are set up just for tests that call needrows.
struct DisplayHost : ::testing::Test {
    // Member initialisers run before SetUp, so this is the host from before the fixture replaced
    // it. The test of the starting host relies on that.
    GLIMRA_HOST saved = GLIMRA_host;
    decltype(logmonohook.load()) savedmono = logmonohook.load();
    bool madememory = false, maderows = false;
    void SetUp() override
    {
        g_starts = g_restores = g_flips = 0;
        GLIMRA_host = GLIMRA_displayhost();
    }
    void TearDown() override
    {
        // Done while GLIMRA_host is still the display host, so that the library's hooks are
        // cleared before the saved host returns.
        GLIMRA_host.installhooks(nullptr);
        GLIMRA_host = saved;
        logmonohook = savedmono;
        // Given back in the reverse order of needrows: row space first, then the memory set up
        // before it.
        if (maderows)
            freerowspace();
        if (madememory)
            restoremem();
    }
    // Memory and row space for a test, given back by the fixture when it
    // made them, so later tests in the same process start without them.
    void needrows()
    {
        if (!memclasses[0].load()) {
            initmem(1 << 20);
            madememory = true;
        }
        if (!hasrowspace()) {
            GLIMRA_host.initrow();
            maderows = true;
        }
    }
};

TEST_F(DisplayHost, InstalledHooksTakeOverTheGraphicsCallsUntilRemoved)
{
    // Static, so the table outlives the calls made through it. The first hook counts the call,
    // then returns 5 if width, height and depth arrived as 320, 200 and 16, otherwise 0. That 5
    // coming out of initgraphics proves both the arguments and the result pass through.
    static const GLIMRA_HOOKS hooks = {
        [](int w, int h, int d) { return ++g_starts, w == 320 && h == 200 && d == 16 ? 5 : 0; },
        [] { ++g_restores; },
        [](WIND*) { return 1; },
        [] { ++g_flips; },
        [](int, void*, WIND*) {}};
    GLIMRA_host.installhooks(&hooks);
    EXPECT_EQ(initgraphics(320, 200, 16), 5);
    pageflip();
    restoregraphics();
    EXPECT_EQ(g_starts.load(), 1);
    EXPECT_EQ(g_flips.load(), 1);
    EXPECT_EQ(g_restores.load(), 1);
    // This hook isn't called here, so its installation is checked by address instead of by a
    // counter.
    EXPECT_EQ(setwindowhook.load(), hooks.setwindow);
    GLIMRA_host.installhooks(nullptr);
    EXPECT_EQ(grfinithook.load(), nullptr);
    EXPECT_EQ(grfrestorehook.load(), nullptr);
    EXPECT_EQ(grfpagefliphook.load(), nullptr);
    EXPECT_EQ(setwindowhook.load(), nullptr);
}

TEST_F(DisplayHost, StateAndSystemTasksAreTheLibrarys)
{
    GLIMRA_host.setdisplaysize(512, 384, 16);
    EXPECT_EQ(displaywidth.load(), 512u);
    EXPECT_EQ(displayheight.load(), 384u);
    int w = 0, h = 0, d = 0;
    GLIMRA_host.getdisplaysize(&w, &h, &d);
    // Packs both sizes into one number: 512 * 1000 + 384 = 512384.
    EXPECT_EQ(w * 1000 + h, 512384);
    EXPECT_EQ(GLIMRA_host.displayflags(), displayflags.load());

    GLIMRA_host.addsystemtask(hostedtask, 3, 0);
    // Stays -1 if no slot holds the task, which stops the test before the index is used.
    int found = -1;
    for (int i = 0; i < SYSTASK_SLOTS; i++)
        if (getsystemtask(i).func == hostedtask)
            found = i;
    ASSERT_GE(found, 0);
    EXPECT_EQ(getsystemtask(found).period, 3);
    GLIMRA_host.removesystemtask(hostedtask);
    // Looks at the same slot index again: removal clears its function.
    EXPECT_EQ(getsystemtask(found).func, nullptr);
}

TEST_F(DisplayHost, PageWindowsAreDescriptorsOverTheDriversPixels)
{
    EXPECT_EQ(GLIMRA_host.page1window(), getpage1window());
    needrows();
    // A row is 20 pixels of 2 bytes, of which the page shows 16; the last 4 are padding.
    uint16_t pixels[8][20] = {};   // rows padded to 40 bytes
    GLIMRA_PAGE page = {3, pixels, 40, 16, 8, 16, 0x78, 16, nullptr};
    WIND w = {};
    GLIMRA_host.fillpagewindow(&w, &page);
    ASSERT_EQ(w.id, WIND_ID);
    int kind = 0;
    // Starts as a non-null address, so the null found afterwards must have been written by
    // windowinfo.
    void* surface = &kind;
    GLIMRA_host.windowinfo(&w, &kind, &surface);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(surface, nullptr);
    ASSERT_EQ(setwindow(&w), 1);
    fillrect(0, 0, 16, 8, 0xF800);
    unsetwindow();
    // Column 15 of row 7 is the last visible pixel and column 16 the first of the padding. A fill
    // that took the row length for the width would run into it.
    EXPECT_EQ(pixels[7][15], 0xF800);
    EXPECT_EQ(pixels[7][16], 0);   // the padding stays
    GLIMRA_host.freepagetables(&w);
    EXPECT_EQ(w.rowtable, nullptr);
}

} // namespace

namespace {

// The host a program gets without doing anything is the display library's.
TEST_F(DisplayHost, IsTheHostAProgramStartsWith)
{
    // Compared with saved, not with GLIMRA_host, which SetUp has already replaced by a display
    // host.
    GLIMRA_HOST fresh = GLIMRA_displayhost();
    EXPECT_EQ(saved.installhooks, fresh.installhooks);
    EXPECT_EQ(saved.presenter, fresh.presenter);
    EXPECT_EQ(saved.setmsghandler, fresh.setmsghandler);
}

// The handlers append to one string, so a single comparison checks which of them ran, in what
// order and with what arguments.
struct Calls {
    std::string log;
};
Calls g_calls;

// Logs the message, its first parameter and whether it was given the library's own display record.
// The 42 it stores is what libwindowproc must return.
int drvfirst(void* display, uint32_t, uint32_t msg, uint32_t wp, uint32_t, intptr_t* result)
{
    g_calls.log += "drv(" + std::to_string(msg) + "," + std::to_string(wp) + (display == &windisplay ? ",rec" : "") + ") ";
    *result = 42;
    return 1;
}

// Where drvchained passes its message. It has to be set before that handler can be called.
GLIMRA_MSGHANDLER* g_found = nullptr;

// Handles the message and passes it on to what was there before.
int drvchained(void* display, uint32_t hwnd, uint32_t msg, uint32_t wp, uint32_t lp, intptr_t* result)
{
    g_calls.log += "chained ";
    return g_found(display, hwnd, msg, wp, lp, result);
}

// A handler in the library's own signature, with a typed record where the driver's handlers take
// void*. Its result, 7, differs from the 42 of drvfirst, so the result tells which one answered.
int libhandler(WINDISPLAY* rec, uint32_t, uint32_t msg, uint32_t, uint32_t, intptr_t* result)
{
    g_calls.log += "lib(" + std::to_string(msg) + (rec == &windisplay ? ",rec" : "") + ") ";
    *result = 7;
    return 1;
}

TEST_F(DisplayHost, DriverMessageHandlersLiveInTheLibrarysTable)
{
    const GLIMRA_CALLBACKS& cb = GLIMRA_callbacks;
    g_calls.log.clear();
    ASSERT_EQ(cb.setmsghandler(0x7101, drvfirst), 1);
    // The library's lookup just has to find something, while the driver's lookup on the next line
    // must give back the very function it registered.
    EXPECT_NE(findmsghandler(0x7101), nullptr);
    EXPECT_EQ(cb.findmsghandler(0x7101), &drvfirst);
    EXPECT_EQ(libwindowproc(0, 0x7101, 5, 0), 42);
    // 28929 is 0x7101 in decimal.
    EXPECT_EQ(g_calls.log, "drv(28929,5,rec) ");

    // A library handler found, wrapped by the driver's, then given back.
    ASSERT_EQ(setmsghandler(0x7102, libhandler), 1);
    // Fetches a library handler through the driver's interface, which makes it callable with the
    // driver's signature.
    g_found = cb.findmsghandler(0x7102);
    ASSERT_NE(g_found, nullptr);
    ASSERT_EQ(cb.setmsghandler(0x7102, drvchained), 1);
    g_calls.log.clear();
    EXPECT_EQ(libwindowproc(0, 0x7102, 0, 0), 7);
    EXPECT_EQ(g_calls.log, "chained lib(28930,rec) ");
    // Giving back the found handler must restore libhandler itself, not a wrapper around it, or
    // repeated saving and restoring would pile up layers.
    ASSERT_EQ(cb.setmsghandler(0x7102, g_found), 1);
    EXPECT_EQ(findmsghandler(0x7102), &libhandler);

    // Removing takes the message out of the table.
    EXPECT_EQ(cb.setmsghandler(0x7101, nullptr), 1);
    EXPECT_EQ(findmsghandler(0x7101), nullptr);
    EXPECT_EQ(cb.findmsghandler(0x7101), nullptr);
    g_calls.log.clear();
    // With no handler left the result is 0 and nothing is logged.
    EXPECT_EQ(libwindowproc(0, 0x7101, 0, 0), 0);
    EXPECT_EQ(g_calls.log, "");
    // The table belongs to the library and the fixture doesn't reset it, so the test takes its own
    // entry out.
    setmsghandler(0x7102, nullptr);
}

TEST_F(DisplayHost, TheDriversDirectDrawObjectIsThePlatformDisplayOnly)
{
    plat::Display* display = displaydevice();
    uint32_t count = getddrawcount();
    // Its address serves as a pointer that is not the platform display.
    int other = 0;
    EXPECT_EQ(GLIMRA_cb_ddraw(&other), (intptr_t)DDERR_NOINTERFACE);
    EXPECT_EQ(windisplay.ddraw, nullptr);
    // A refused object changes neither the stored pointer nor the count.
    EXPECT_EQ(getddrawcount(), count);
    EXPECT_EQ(GLIMRA_cb_ddraw(display), 0);
    EXPECT_EQ(windisplay.ddraw, display);
    EXPECT_EQ(getddrawcount(), count + 1);
    EXPECT_EQ(GLIMRA_cb_ddraw(nullptr), 0);
    EXPECT_EQ(windisplay.ddraw, nullptr);
    // The count goes up when the object is cleared as well as when it is set: it counts changes,
    // not objects in use.
    EXPECT_EQ(getddrawcount(), count + 2);
}

TEST_F(DisplayHost, ADriverWindowLockIsASurfaceLockToTheLibrary)
{
    EXPECT_EQ(issurfacelocked(), 0);
    GLIMRA_cb_lock(1);
    // Only the driver's callback is used here, so the library's answer has to follow from that
    // callback alone.
    EXPECT_EQ(issurfacelocked(), 1);
    GLIMRA_cb_lock(0);
    EXPECT_EQ(issurfacelocked(), 0);
}

TEST_F(DisplayHost, DriverTextForTheMonoScreenGoesToTheLogWithoutOne)
{
    // Without a hook the text must come out on standard output, unchanged.
    logmonohook = nullptr;
    testing::internal::CaptureStdout();
    GLIMRA_cb_message(1, "driver says hello\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "driver says hello\n");
    // A static can be used in a lambda without a capture, which the plain function pointer hook
    // requires. It is cleared because it would keep its text if the test ran again in the same
    // process.
    static std::string mono;
    mono.clear();
    logmonohook = [](const char* text) { mono += text; };
    GLIMRA_cb_message(1, "on the screen\n");
    EXPECT_EQ(mono, "on the screen\n");
}

TEST_F(DisplayHost, TheCurrentWindowOverADriverWindowAndItsRelease)
{
    needrows();
    // 12 pixels of 2 bytes make the 24-byte row; the page below shows 10 of them.
    uint16_t pixels[4][12] = {};   // rows padded to 24 bytes
    GLIMRA_PAGE page = {1, pixels, 24, 10, 4, 16, 0x78, 16, nullptr};
    GLIMRA_host.makecurrentwindow(&page);
    ASSERT_EQ(CURWIND.id, WIND_ID);
    EXPECT_EQ(CURWIND.kind, 1);
    fillrect(0, 0, 10, 4, 0x07E0);
    EXPECT_EQ(pixels[3][9], 0x07E0);
    // The first padding pixel, just right of the filled area, must stay untouched.
    EXPECT_EQ(pixels[3][10], 0);
    GLIMRA_host.freecurrentwindow();
    // All three pointers must be null afterwards, so that the current window no longer refers to
    // the local pixel array.
    EXPECT_EQ(CURWIND.rowtable, nullptr);
    EXPECT_EQ(CURWIND.coltable, nullptr);
    EXPECT_EQ(CURWIND.base, nullptr);
}

} // namespace
