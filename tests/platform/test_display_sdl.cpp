// The SDL backend in a real window on the tests' virtual X server: what it
// turns SDL's events into, and that frames and posts reach the window thread.
#ifdef KESTO_HAVE_SDL
#include "platform/display.h"

#include "testutil.h"
#include "xserver.h"

#include <gtest/gtest.h>
// After the test framework: the X headers it brings define None and Bool.
#include <SDL.h>
#include <SDL_syswm.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

namespace {

using namespace plat;

struct SdlTest : ::testing::Test {
    testutil::OnXServer x;
    // A window without the focus would not be sent stick events.
    testutil::ScopedEnv bg{"SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1"};
    std::unique_ptr<plat::Display> d;
    uint32_t win = 0;

    void SetUp() override
    {
        if (!x.ready())
            GTEST_SKIP() << testutil::NO_XSERVER;
        std::string err;
        d = display_sdl(err);
        ASSERT_NE(d, nullptr) << err;
        win = d->openwindow(640, 480, false, "Kesto test");
        ASSERT_NE(win, 0u);
        ASSERT_EQ(d->setmode(640, 480, 32, false), DISP_OK);
        // Whatever the window and the window manager say on opening (the
        // focus comes when the manager gives it): until they are quiet.
        WinMsg m;
        for (int i = 0; i < 100 && d->getmessage(m, 300); i++) {
        }
    }
    // The next message other than painting and activation noise.
    WinMsg next(int timeout_ms = 2000)
    {
        WinMsg m;
        while (d->getmessage(m, timeout_ms))
            if (m.message != WM_PAINT)
                return m;
        return WinMsg();
    }
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
};

// The SDL window open (the last made), null when none.
SDL_Window* sdlwindow()
{
    SDL_Window* w = nullptr;
    for (Uint32 id = 1; id < 1000; id++)
        if (SDL_Window* found = SDL_GetWindowFromID(id))
            w = found;
    return w;
}

// Its X window, 0 when none.
unsigned long xwindow()
{
    SDL_Window* w = sdlwindow();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!w || !SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return (unsigned long)info.info.x11.window;
}

// Destroys the window open, as another client of the X server may.
bool destroyfromoutside()
{
    const unsigned long x = xwindow();
    int status = -1;
    if (x)
        testutil::commandoutput("timeout 20 xdotool windowclose " + std::to_string(x), &status);
    return status == 0;
}

TEST_F(SdlTest, KeyMouseFocusAndQuitEventsBecomeWindowMessages)
{
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_RALT;
    push(e);
    WinMsg m = next();
    EXPECT_EQ(m.window, win);
    EXPECT_EQ(m.message, WM_SYSKEYDOWN);
    EXPECT_EQ(m.wparam, VK_MENU);
    EXPECT_EQ(lparam_scan(m.lparam), 0x38u);
    EXPECT_TRUE(lparam_extended(m.lparam));
    e.type = SDL_KEYUP;
    push(e);
    EXPECT_EQ(next().message, WM_SYSKEYUP);

    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    e.button.clicks = 1;
    e.button.x = 10;
    e.button.y = 20;
    push(e);
    m = next();
    EXPECT_EQ(m.message, WM_RBUTTONDOWN);
    EXPECT_EQ(m.wparam, MK_RBUTTON);

    // A window closed before says nothing of this one.
    e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    e.window.windowID = SDL_GetWindowID(sdlwindow()) + 1000;
    push(e);
    e.window.windowID = SDL_GetWindowID(sdlwindow());
    push(e);
    m = next();
    EXPECT_EQ(m.message, WM_ACTIVATEAPP);
    EXPECT_EQ(m.wparam, 0u);
    EXPECT_EQ(next().message, WM_ACTIVATE);
    EXPECT_FALSE(d->isactive());

    e = {};
    e.type = SDL_QUIT;
    push(e);
    EXPECT_EQ(next().message, WM_CLOSE);
}

TEST_F(SdlTest, PostsAndFramesFromOtherThreadsReachTheWindowThread)
{
    Surface* p = d->createprimary(1);
    ASSERT_NE(p, nullptr);
    std::thread game([this] {
        ASSERT_EQ(d->flip(), DISP_OK);
        d->post(WM_USER + 100, 0, 0);
    });
    WinMsg m = next();
    game.join();
    EXPECT_EQ(m.message, WM_USER + 100);
    EXPECT_EQ(d->presented(), 1u);
}

// Whether SDL, left to choose, draws in a window with a GL driver here
// (it prefers one wherever one loads).
bool glloads()
{
    SDL_Window* w = SDL_CreateWindow("GL probe", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    if (!w)
        return false;
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
    SDL_RendererInfo info = {};
    const bool gl = r && SDL_GetRendererInfo(r, &info) == 0 && !(info.flags & SDL_RENDERER_SOFTWARE);
    if (r)
        SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    return gl;
}

// The window's frames are copied by SDL's software renderer: a GL driver
// brought threads of its own that ran on in code it had freed once the
// window was destroyed under the game (a crash at one ending in three).
// Asked where a GL driver loads, with nothing in the settings for SDL.
TEST_F(SdlTest, TheWindowsFramesAreCopiedWithoutAGlDriver)
{
    testutil::ScopedEnv anyrenderer("SDL_RENDER_DRIVER", nullptr);
    if (!glloads())
        GTEST_SKIP() << "no GL driver loads on this X server: SDL would choose software by itself";
    ASSERT_NE(d->openwindow(640, 480, false, "Kesto test"), 0u);
    SDL_Renderer* r = SDL_GetRenderer(sdlwindow());
    ASSERT_NE(r, nullptr);
    SDL_RendererInfo info = {};
    ASSERT_EQ(SDL_GetRendererInfo(r, &info), 0) << SDL_GetError();
    EXPECT_NE(info.flags & SDL_RENDERER_SOFTWARE, 0u) << info.name;
}

TEST_F(SdlTest, JoysticksArriveWithTheirAxesHatsAndButtons)
{
    int dev = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 12, 1);
    if (dev < 0)
        GTEST_SKIP() << SDL_GetError();
    WinMsg m;
    for (int i = 0; i < 20 && d->input().joycount() == 0; ++i)
        d->getmessage(m, 10);
    ASSERT_EQ(d->input().joycount(), 1);
    JoyInfo info;
    ASSERT_TRUE(d->input().joyinfo(0, info));
    EXPECT_EQ(info.buttons, 12);
    EXPECT_EQ(info.povs, 1);

    SDL_Joystick* j = SDL_JoystickOpen(dev);
    ASSERT_NE(j, nullptr);
    SDL_JoystickSetVirtualAxis(j, 0, -32768);
    SDL_JoystickSetVirtualButton(j, 9, 1);
    SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_LEFT);
    SDL_JoystickUpdate();
    JoyState s;
    for (int i = 0; i < 50; ++i) {
        d->getmessage(m, 10);
        ASSERT_TRUE(d->input().joystate(0, s));
        if (s.buttons[9] && s.pov[0] == 27000 && s.axis[0] == 0)
            break;
    }
    EXPECT_EQ(s.axis[0], 0);
    EXPECT_EQ(s.buttons[9], 0x80);
    EXPECT_EQ(s.pov[0], 27000u);
    SDL_JoystickClose(j);
    SDL_JoystickDetachVirtual(dev);
    for (int i = 0; i < 20 && d->input().joycount() != 0; ++i)
        d->getmessage(m, 10);
    EXPECT_EQ(d->input().joycount(), 0);
}

// A window destroyed under the program (by another client, as a window
// manager or a dropped session does) made the X library call exit() on the
// window thread, and the game hung.  Now the loss is told once, the process
// goes on, messages still come, and closing the window does not wait for
// the server's notice of its end (which came long ago: SDL waited for ever).
TEST_F(SdlTest, AWindowDestroyedUnderTheProgramIsToldAndLeftAlone)
{
    if (!testutil::haveprogram("xdotool"))
        GTEST_SKIP() << "no xdotool to destroy the window with";
    std::atomic<int> told{0};
    std::string why;
    bool connection = true;
    d->setlosthook([&](const std::string& w, bool c) {
        why = w, connection = c;
        ++told;
    });
    ASSERT_TRUE(destroyfromoutside());
    WinMsg m;
    for (int i = 0; i < 500 && !told.load(); i++)
        d->getmessage(m, 10);
    ASSERT_EQ(told.load(), 1);
    EXPECT_TRUE(d->lost());
    EXPECT_FALSE(connection);
    EXPECT_NE(why.find("the window was destroyed under the program (X error BadWindow"), std::string::npos) << why;
    // What the window said before it went (its focus lost) comes first.
    ASSERT_TRUE(d->post(WM_USER + 5, 0, 0));
    bool posted = false;
    for (int i = 0; i < 100 && !posted; i++)
        posted = d->getmessage(m, 20) && m.message == WM_USER + 5;
    EXPECT_TRUE(posted);
    d->closewindow();
    EXPECT_EQ(told.load(), 1);
}

// A program that set no hook (the launcher's dialogs would wait for ever
// for a press) ends, with the reason and status 3.
TEST_F(SdlTest, WithoutAHookAWindowDestroyedUnderTheProgramEndsIt)
{
    if (!testutil::haveprogram("xdotool"))
        GTEST_SKIP() << "no xdotool to destroy the window with";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!destroyfromoutside())
                _Exit(98);
            WinMsg m;
            for (int i = 0; i < 500; i++)
                d->getmessage(m, 10);
            _Exit(99);
        },
        testing::ExitedWithCode(3), "the window was destroyed under the program");
}

// How often the calling thread has slept (its voluntary context switches).
long sleepsofthisthread()
{
    rusage u = {};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_nvcsw;
}

uint64_t nowms()
{
    using namespace std::chrono;
    return (uint64_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// An idle window's thread sleeps until the server, a post or a frame
// wakes it: it woke every 10 ms to look at the server, 100 times a second.
TEST_F(SdlTest, AnIdleWindowsThreadSleepsUntilSomethingComes)
{
    if (d->input().joycount() > 0)
        GTEST_SKIP() << "a stick is open here: sticks are read by pumping, as often as before";
    WinMsg m;
    int messages = 0;
    const long before = sleepsofthisthread();
    for (const uint64_t end = nowms() + 1000; nowms() < end;)
        messages += d->getmessage(m, (int)(end - nowms())) ? 1 : 0;
    const long sleeps = sleepsofthisthread() - before;
    EXPECT_LE(sleeps, 10 + 3 * messages) << messages << " messages came";
}

// A key the server sends ends a long wait at once: the thread sleeps on the
// X connection too, not only on the queue.
TEST_F(SdlTest, AKeyFromTheServerEndsALongWaitAtOnce)
{
    if (!testutil::haveprogram("xdotool"))
        GTEST_SKIP() << "no xdotool to press the key with";
    const std::string w = std::to_string(xwindow());
    testutil::commandoutput("timeout 20 xdotool windowactivate --sync " + w);
    WinMsg m;
    while (d->getmessage(m, 300)) {   // the focus's messages
    }
    std::atomic<uint64_t> pressed{0};
    std::thread presser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        testutil::commandoutput("timeout 20 xdotool key --window " + w + " b");
        pressed = nowms();
    });
    bool key = false;
    uint64_t came = 0;
    for (const uint64_t end = nowms() + 10000; !key && nowms() < end;) {
        key = d->getmessage(m, 5000) && m.message == WM_KEYDOWN && m.wparam == 'B';
        came = nowms();
    }
    presser.join();
    ASSERT_TRUE(key);
    // Not a measure of speed: a wait that missed the connection would end
    // only when it looks again, most of a second later.
    EXPECT_LT((int64_t)(came - pressed.load()), 400);
}

// In a death test's child, since a thread left in the X library stays
// there for good: after 'take' takes the window (or the server) away, the
// loss is told on the window thread's loop, outside the X library.  The
// ending told waits for a lock the test holds; meanwhile setmode, which
// takes the backend's video lock, answers from another thread (inside the
// library the window thread held it), and once let go the loop goes on
// taking messages.  Ends 0 when all that holds, else 1 with the reason.
void losstoldontheloop(plat::Display& d, const std::function<bool()>& take, bool connection,
                                    const std::function<void()>& cleanup = [] {})
{
    alarm(60);
    auto end = [&](int status, const std::string& said) {
        cleanup();
        fprintf(stderr, "%s\n", said.c_str());
        _Exit(status);
    };
    std::mutex ending;   // a lock the ending needs
    std::unique_lock<std::mutex> held(ending);
    std::atomic<int> told{0};
    std::atomic<bool> connectiongone{false}, stop{false}, posted{false};
    d.setlosthook([&](const std::string&, bool c) {
        connectiongone = c;
        ++told;
        std::lock_guard<std::mutex> l(ending);
    });
    std::thread window([&] {
        WinMsg m;
        while (!stop)
            if (d.getmessage(m, 50) && m.message == WM_USER + 7)
                posted = true;
    });
    if (!take())
        end(2, "could not take the window away");
    for (int i = 0; i < 1000 && !told; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (told != 1 || connectiongone != connection)
        end(1, "the loss was not told once, as what it was");
    auto mode = std::async(std::launch::async, [&] { return d.setmode(800, 600, 32, false); });
    const bool answered = mode.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    held.unlock();
    if (!answered)
        end(1, "the ending ran with the video lock held (inside the X library)");
    d.post(WM_USER + 7, 0, 0);
    for (int i = 0; i < 500 && !posted; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!posted)
        end(1, "the window thread's loop did not go on after the loss");
    stop = true;
    window.join();
    end(0, "told on the window thread's loop");
}

TEST_F(SdlTest, AWindowDestroyedUnderTheProgramIsToldOnTheWindowThreadsLoop)
{
    if (!testutil::haveprogram("xdotool"))
        GTEST_SKIP() << "no xdotool to destroy the window with";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(losstoldontheloop(*d, destroyfromoutside, false), testing::ExitedWithCode(0),
                "told on the window thread's loop");
}

// The same when the X server goes away: a server of the child's own, ended
// under the window (the connection's calls fail from then on, and the
// window thread comes back from them).
void serverlosschild()
{
    testutil::TempDir dir;
    testutil::PrivateXServer own(dir.path + "/xserver");
    auto cleanup = [&] {
        own.end();
        std::filesystem::remove_all(dir.path);
    };
    testutil::ScopedEnv x("DISPLAY", own.display().c_str());
    testutil::ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    testutil::ScopedEnv renderer("SDL_RENDER_DRIVER", "software");
    std::string err = "no X server of its own";
    std::unique_ptr<plat::Display> d = own.display().empty() ? nullptr : display_sdl(err);
    if (!d || !d->openwindow(640, 480, false, "Kesto test") || d->setmode(640, 480, 32, false) != DISP_OK) {
        cleanup();
        fprintf(stderr, "no window on a server of its own: %s\n", err.c_str());
        _Exit(2);
    }
    losstoldontheloop(*d, [&] { return own.end(), true; }, true, cleanup);
}

TEST(SdlLoss, AServerGoneIsToldOnTheWindowThreadsLoop)
{
    if (!testutil::haveprogram("Xvfb"))
        GTEST_SKIP() << testutil::NO_XSERVER;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(serverlosschild(), testing::ExitedWithCode(0), "told on the window thread's loop");
}

} // namespace
#endif
