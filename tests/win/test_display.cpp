// The main window thread, the display layer, graphics start-up, flips and
// palettes, on the headless display.
#include "cmn/memstd.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "testutil.h"
#include "xserver.h"
#include "win/abort.h"
#include "win/ddlock.h"
#include "win/ddraw.h"
#include "win/initgrf.h"
#include "win/keys.h"
#include "win/pageflip.h"
#include "win/palette.h"
#include "win/startup.h"
#include "winfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace plat;

namespace {

// Polls f up to 3000 times with a threadsleep(1) between tries, because the window thread answers
// in its own time. It returns at the first success, so a passing test waits no longer than it has
// to.
template <class F>
bool eventually(F f)
{
    for (int i = 0; i < 3000; i++) {
        if (f())
            return true;
        threadsleep(1);
    }
    return false;
}

// The same tests on the headless display and, where SDL is built in, in a
// real window on the tests' virtual X server.
struct DisplayTest : ::testing::TestWithParam<const char*> {
    // Members are built in this order before SetUp and destroyed in reverse after TearDown, so the
    // variable is set before the X server helper starts.
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    testutil::OnXServer x;
    // Borrowed: SetUp moves the device into setdisplaydevice and reads the raw pointer back. It
    // stays null when SetUp skips first.
    Display* d = nullptr;
    shapetest::OwnedMemory memory;

    void SetUp() override
    {
        memory.up(4 << 20);
        // Takes down graphics and the window thread while the device they may be using is still
        // installed; setdisplaydevice replaces it further on.
        restoregraphics();
        closemainwindow();
        const bool sdl = std::string(GetParam()) == "sdl";
        // A skip leaves SetUp at once and the test body does not run, but TearDown still does, so
        // TearDown must not rely on d.
        if (sdl && !x.ready())
            GTEST_SKIP() << testutil::NO_XSERVER;
        std::string err;
        std::unique_ptr<Display> dev = sdl ? display_sdl(err) : display_null();
        if (!dev)
            GTEST_SKIP() << err;
        setdisplaydevice(std::move(dev));
        d = displaydevice();
        // The order matters, since mode requests and getdisplaymode name a mode by its index:
        // 800x600 is index 1. There is one 8-bit mode, and 1024x768 is the fallback when 800x600
        // fails.
        d->setmodelist({{640, 480, 16, 16, 0}, {800, 600, 16, 16, 0}, {1024, 768, 16, 16, 0}, {640, 480, 8, 8, 0}});
        // Bit 0x40 is what differs from the 0x05 used for a flipping chain: with it flippages is
        // 1, without it 2.
        displayflags = 0x45;
        displaypages = 2;
        keytranslatemode = 0;
        setkeybufsize(32);
    }
    // Runs after a failed ASSERT as well, so the hooks reset here need no cleanup in the tests.
    // Graphics and the window go first, before the hooks are put back and the memory is given up.
    void TearDown() override
    {
        restoregraphics();
        closemainwindow();
        aborthook = nullptr;
        abortreset();
        winaddsystemtask = addsystemtask;
        initloglevel = 0;
        memory.down();
    }
    // The ASSERT returns from this helper only: a refused post is recorded as a failure, but the
    // calling test carries on.
    void post(uint32_t msg, uint32_t wp, uint32_t lp) { ASSERT_TRUE(d->post(msg, wp, lp)); }
    // Waits until the window thread has taken everything posted so far.
    void drain()
    {
        // Static because a handler is a plain function pointer and cannot capture. The count runs
        // on across tests, so the target is relative: if seen stands at 7, the wait is for 8.
        static std::atomic<int> seen{0};
        setmsghandler(0x7000, [](WINDISPLAY*, uint32_t, uint32_t, uint32_t, uint32_t, intptr_t*) {
            ++seen;
            return 1;
        });
        int want = seen.load() + 1;
        // Messages are handled in the order they were posted, so once this marker has been counted
        // everything before it is done. A message posted later, for example by a handler, may
        // still be waiting.
        post(0x7000, 0, 0);
        ASSERT_TRUE(eventually([&] { return seen.load() >= want; }));
        setmsghandler(0x7000, nullptr);
    }
};

TEST(VkeyToCode, TableOfKeys)
{
    // Extended keys give their scan code in the high byte, so VK_UP is 0x4800, and the number pad
    // keys share the codes of the keys they double. Letters, key releases and WM_CHAR give 0. The
    // values 124 and 32 lie just above VK_F12 and just below VK_PRIOR, outside the ranges that
    // translate.
    struct {
        uint32_t msg, vk, code;
    } cases[] = {
        {WM_KEYDOWN, VK_F11, 0x8700},      {WM_KEYDOWN, VK_F12, 0x8800},     {WM_SYSKEYDOWN, VK_F1, 0x3B00},
        {WM_KEYDOWN, VK_F10, 0x4400},      {WM_KEYDOWN, VK_PRIOR, 0x4900},   {WM_KEYDOWN, VK_NUMPAD9, 0x4900},
        {WM_KEYDOWN, VK_NUMPAD0 + 3, 0x5100}, {WM_KEYDOWN, VK_END, 0x4F00},  {WM_KEYDOWN, VK_HOME, 0x4700},
        {WM_KEYDOWN, VK_LEFT, 0x4B00},     {WM_KEYDOWN, VK_UP, 0x4800},      {WM_KEYDOWN, VK_RIGHT, 0x4D00},
        {WM_KEYDOWN, VK_DOWN, 0x5000},     {WM_KEYDOWN, VK_INSERT, 0x5200},  {WM_KEYDOWN, VK_NUMPAD0, 0x5200},
        {WM_KEYDOWN, VK_DELETE, 0x5300},   {WM_KEYDOWN, VK_NUMPAD0 + 5, 0x4C00}, {WM_KEYDOWN, 'A', 0},
        {WM_KEYUP, VK_F11, 0},             {WM_CHAR, VK_UP, 0},              {WM_KEYDOWN, 124, 0},
        {WM_KEYDOWN, 32, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vkeytocode(c.msg, c.vk), c.code) << std::hex << c.msg << " " << c.vk;
}

TEST(TranslateKey, ShiftStates)
{
    // translatekey reads the global keydowntable and capslockstate, so both need a known start.
    // The table is indexed by scan code: 42 is Shift and 56 is Alt.
    clearkeydown();
    capslockstate = 0;
    EXPECT_EQ(translatekey(0x1E), 'a');
    EXPECT_EQ(translatekey(87), 0x8700u);   // F11
    keydowntable[42] = 1;
    EXPECT_EQ(translatekey(0x1E), 'A');
    EXPECT_EQ(translatekey(87), 0x8900u);
    keydowntable[42] = 0;
    EXPECT_EQ(translatekey(58), 0u);   // Caps Lock toggles
    EXPECT_EQ(translatekey(0x1E), 'A');
    // Caps Lock raises letters but not digits: this key would give '!' if it acted like Shift.
    EXPECT_EQ(translatekey(0x02), '1');
    // A second press turns the toggle off again, so it does not carry over into the Alt case or
    // later tests.
    translatekey(58);
    keydowntable[56] = 1;
    // With Alt down there is no character; the scan code moves to the high byte, 0x10 << 8 =
    // 0x1000.
    EXPECT_EQ(translatekey(0x10), 0x1000u);   // Alt+Q
    clearkeydown();
}

TEST_P(DisplayTest, KeyRingDropsTheOldestAndSkipsUntranslatable)
{
    // Zero is the answer for an empty ring, which is what lets the loops below stop at the first
    // 0.
    EXPECT_EQ(keybufread(), 0u);
    EXPECT_EQ(keybufpeek(), 0u);
    for (uint32_t i = 1; i <= 33; ++i)
        keybufput(i, i, 0);
    // The 33rd key dropped the oldest (the ring keeps 31 behind a full one).
    uint32_t first = keybufread();
    // The bound leaves open whether 31 or 32 keys are kept: after 33 puts the oldest one left is 3
    // or 2.
    EXPECT_GT(first & 0xFFFF, 1u);
    uint32_t last = first, n = 1;
    while (uint32_t k = keybufread()) {
        // Consecutive values show that keys were lost from the old end and not from the middle.
        EXPECT_EQ(k & 0xFFFF, (last & 0xFFFF) + 1);
        last = k;
        ++n;
    }
    EXPECT_EQ(last, (33u << 16) | 33);
    EXPECT_LE(n, 32u);

    // Translation happens at the read, so a Shift still marked down would turn the 'a' into 'A'.
    clearkeydown();
    keybufput(0, 0, 0);      // scan 0 translates to nothing
    keybufput(0, 0x1E, 0);   // 'a'
    // The untranslatable entry must be passed over, as returning its 0 would look like an empty
    // ring and hide the 'a' behind it. Peeking takes nothing out: the read that follows returns
    // the same key.
    EXPECT_EQ(keybufpeek(), (0x1Eu << 16) | 'a');
    EXPECT_EQ(keybufread(), (0x1Eu << 16) | 'a');
    EXPECT_EQ(keybufread(), 0u);
}

TEST_P(DisplayTest, HandlerTableStaysSortedAndRefusesThe129th)
{
    ASSERT_TRUE(openmainwindow(640, 480, 0));
    auto h = [](WINDISPLAY*, uint32_t, uint32_t, uint32_t, uint32_t, intptr_t*) { return 1; };
    EXPECT_EQ(setmsghandler(0x6FFF, nullptr), 0);   // nothing to remove
    std::vector<uint32_t> added;
    // Opening the window has installed handlers of its own, so the loop fills whatever room is
    // left. Counting down from 0x60C8 puts each new number in front of the previous one, which an
    // append without sorting would get wrong.
    for (uint32_t m = 0x6000 + 200; msghandlercount() < MSGHANDLER_MAX; --m) {
        ASSERT_EQ(setmsghandler(m, h), 1);
        added.push_back(m);
    }
    EXPECT_EQ(setmsghandler(0x6FFF, h), 0);
    // Replacing an entry needs no new slot, so a full table must not refuse it.
    EXPECT_EQ(setmsghandler(added[0], h), 1);   // replacing still works when full
    uint32_t list[MSGHANDLER_MAX];
    int n = msghandlerlist(list, MSGHANDLER_MAX);
    EXPECT_TRUE(std::is_sorted(list, list + n));
    EXPECT_EQ(findmsghandler(WM_CLOSE) != nullptr, true);
    // Removal has to close the gaps too; the list is checked for order again afterwards.
    for (uint32_t m : added)
        EXPECT_EQ(setmsghandler(m, nullptr), 1);
    EXPECT_EQ(findmsghandler(added[5]), nullptr);
    n = msghandlerlist(list, MSGHANDLER_MAX);
    EXPECT_TRUE(std::is_sorted(list, list + n));
}

// Written by the window thread and read by the test thread without a lock of its own. The test
// reads it while holding the library lock, or after drain has seen the handlers finish.
std::vector<uint32_t> g_order;

TEST_P(DisplayTest, MessagesDispatchInOrderUnderTheLibraryLock)
{
    ASSERT_TRUE(openmainwindow(640, 480, 0));
    g_order.clear();
    for (uint32_t m = 0x6100; m < 0x6105; ++m)
        setmsghandler(m, [](WINDISPLAY*, uint32_t, uint32_t msg, uint32_t, uint32_t, intptr_t*) {
            g_order.push_back(msg);
            return 1;
        });
    locklibrary();
    // Posted from high to low, against the sorted order of the handler table, so dispatch by table
    // position instead of arrival would show.
    for (uint32_t m = 0x6104; m >= 0x6100; --m)
        post(m, 0, 0);
    // Gives the window thread time to dispatch too early if it did not wait for the lock.
    threadsleep(50);
    EXPECT_TRUE(g_order.empty());   // the window thread waits for the lock
    // Must come before drain, whose marker could not be handled while the lock is held, so the
    // wait would run out.
    unlocklibrary();
    drain();
    EXPECT_EQ(g_order, (std::vector<uint32_t>{0x6104, 0x6103, 0x6102, 0x6101, 0x6100}));
    for (uint32_t m = 0x6100; m < 0x6105; ++m)
        setmsghandler(m, nullptr);
}

TEST_P(DisplayTest, KeysFromTheWindowReachTheRing)
{
    ASSERT_TRUE(openmainwindow(640, 480, 0));
    d->input().key(0x57, true);   // F11
    d->input().key(0x57, false);
    d->input().key(DIK_LSHIFT, true);
    drain();
    EXPECT_EQ(keydowntable[42].load(), 1);
    // Both Shift keys share slot 42, so releasing the right one clears it although the left one is
    // still held on the device.
    d->input().key(DIK_RSHIFT, true);
    d->input().key(DIK_RSHIFT, false);   // either shift releases both
    drain();
    EXPECT_EQ(keydowntable[42].load(), 0);
    // A ring entry holds the scan code in the high word and the translated code in the low word.
    EXPECT_EQ(keybufread(), (0x57u << 16) | 0x8700);
    d->input().key(DIK_LSHIFT, false);

    // A repeat count above the ring size puts the ring size in.
    setkeybufsize(32);
    // A repeat count of 50 against a ring of 32 must neither overrun it nor be cut to a single
    // key.
    post(WM_KEYDOWN, VK_UP, keylparam(0x48, true, 50, false, true, false));
    drain();
    int n = 0;
    while (keybufread())
        ++n;
    EXPECT_GE(n, 31);
    EXPECT_LE(n, 32);
}

// Atomic because the hook can count on the window thread while the test thread polls.
std::atomic<int> g_tasks{0};

// In translate mode a key is read frames after it went down: it keeps the
// Shift, Ctrl and Alt of that moment, and Caps Lock toggles in its turn.
TEST_P(DisplayTest, ABufferedKeyReadsWithTheShiftItWentDownWith)
{
    ASSERT_TRUE(openmainwindow(640, 480, 0));
    initkeys();
    capslockstate = 0;
    // All keys of a case are sent before anything is read, so the state at the read differs from
    // that at the press. In the Caps Lock case the letter reads 'A', the digit stays '1', Shift on
    // top still gives 'A', and after the second toggle the letter is 'a' again. Ctrl with the A
    // key gives 1, its control code.
    struct Case {
        const char* what;
        std::vector<std::pair<unsigned, bool>> keys;   // key, down
        std::vector<uint32_t> read;
    } cases[] = {
        {"shift let go before the read", {{DIK_LSHIFT, true}, {0x13, true}, {0x13, false}, {DIK_LSHIFT, false}}, {'R'}},
        {"right shift", {{DIK_RSHIFT, true}, {0x02, true}, {0x02, false}, {DIK_RSHIFT, false}}, {'!'}},
        {"shift pressed after the key", {{0x13, true}, {0x13, false}, {DIK_LSHIFT, true}}, {'r'}},
        {"a word typed fast", {{DIK_LSHIFT, true}, {0x23, true}, {0x23, false}, {DIK_LSHIFT, false}, {0x17, true},
                               {0x17, false}}, {'H', 'i'}},
        {"caps lock, then shift", {{DIK_CAPITAL, true}, {DIK_CAPITAL, false}, {0x1E, true}, {0x1E, false},
                                   {0x02, true}, {0x02, false}, {DIK_LSHIFT, true}, {0x1E, true}, {0x1E, false},
                                   {DIK_LSHIFT, false}, {DIK_CAPITAL, true}, {DIK_CAPITAL, false}, {0x1E, true},
                                   {0x1E, false}}, {'A', '1', 'A', 'a'}},
        {"ctrl", {{DIK_LCONTROL, true}, {0x1E, true}, {0x1E, false}, {DIK_LCONTROL, false}}, {1}},
        {"alt", {{DIK_LMENU, true}, {0x10, true}, {0x10, false}, {DIK_LMENU, false}}, {0x1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [key, down] : c.keys)
            d->input().key(key, down);
        drain();
        std::vector<uint32_t> read;
        while (uint32_t k = keybufread())
            read.push_back(k & 0xFFFF);
        EXPECT_EQ(read, c.read);
        // The case that presses Shift after the key leaves it down; without this release the next
        // case would start shifted.
        d->input().key(DIK_LSHIFT, false);
        drain();
    }
    restorekeys();
}

TEST_P(DisplayTest, CloseQueuesTheExitTask)
{
    // Installed before the close, and it replaces the real registration, so the exit task is
    // counted and never run. Only the expected task with period 1 and delay 10 counts.
    winaddsystemtask = [](SYSTASKFUNC task, int32_t period, int32_t delay) {
        if (task == windowsexittask && period == 1 && delay == 10)
            ++g_tasks;
    };
    ASSERT_TRUE(openmainwindow(640, 480, 0));
    d->input().close();
    ASSERT_TRUE(eventually([] { return g_tasks.load() == 1; }));
}

TEST_P(DisplayTest, CloseAddsTheExitTaskToTheLibrarysSystemTasks)
{
    ASSERT_TRUE(openmainwindow(640, 480, 0));
    // The slot is not known in advance, so all of them are searched. A task found with another
    // period counts as not queued.
    auto queued = [] {
        for (int i = 0; i < SYSTASK_SLOTS; i++) {
            SYSTASK t = getsystemtask(i);
            if (t.func == windowsexittask)
                return t.period == 1;
        }
        return false;
    };
    d->input().close();
    ASSERT_TRUE(eventually(queued));
    // Has to happen before the task's delay runs out.
    removesystemtask(windowsexittask);   // this test process keeps running
    EXPECT_FALSE(queued());
}

TEST_P(DisplayTest, KeyFilterSwallowsSystemKeysWhileActive)
{
    ASSERT_TRUE(openmainwindow(640, 480, 1));
    // Static because the filter callback cannot capture; cleared because it outlives the run on
    // the other display.
    static std::vector<std::pair<int, int>> seen;
    seen.clear();
    setkeyfilter(1, [](int a, int b) {
        seen.push_back({a, b});
        return 1;
    });
    EXPECT_EQ(keyfilterhook(HC_ACTION, VK_TAB, keylparam(15, false, 1, true, false, false)), 1);
    EXPECT_EQ(keyfilterhook(HC_ACTION, VK_LWIN, keylparam(0x5B, true, 1, false, false, false)), 1);
    EXPECT_EQ(keyfilterhook(HC_ACTION, 'A', keylparam(0x1E, false, 1, false, false, false)), 0);
    // The callback gets the modifier's scan code and the key's: 56 and 15 for Alt+Tab. The Windows
    // key comes as 0 and its virtual key code. The plain 'A' is let through without asking the
    // callback.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{56, 15}, {0, VK_LWIN}}));
    setkeyfilter(0, nullptr);
    EXPECT_EQ(keyfilterhook(HC_ACTION, VK_TAB, keylparam(15, false, 1, true, false, false)), 0);
    removekeyfilter();
}

TEST_P(DisplayTest, OpenAndCloseTheWindowThread)
{
    // Several rounds show that closing leaves nothing behind that blocks the next opening. The
    // checks after closemainwindow do not poll, so it must return only once the thread has ended.
    for (int i = 0; i < 3; ++i) {
        uint32_t w = openmainwindow(320, 240, 0);
        ASSERT_NE(w, 0u);
        EXPECT_EQ(getmainhwnd(), w);
        EXPECT_TRUE(isappactive());
        closemainwindow();
        EXPECT_EQ(getmainhwnd(), 0u);
        EXPECT_FALSE(windowthreadalive());
        EXPECT_EQ(d->window(), 0u);
    }
}

TEST_P(DisplayTest, ModeSearchTakesTheSmallestFittingModeThenTheNext)
{
    ASSERT_EQ(initgraphics(800, 600, 16), 1);
    EXPECT_EQ(d->currentmode(), (DisplayMode{800, 600, 16, 16, 0}));
    EXPECT_EQ(displaywidth.load(), 800u);
    EXPECT_EQ(graphicsstate.load(), (uint32_t)GRAPHICS_DDRAW);
    restoregraphics();

    // With 800x600 refused, both 640x480 modes are too small for the request, which leaves
    // 1024x768.
    d->failmode(800, 600, 16);
    ASSERT_EQ(initgraphics(800, 600, 15), 1);   // 15 is asked as 16
    EXPECT_EQ(d->currentmode(), (DisplayMode{1024, 768, 16, 16, 0}));
}

// Reduces the captured log to the known phrases in order of appearance, so sizes and other wording
// do not matter. Lines without one of the phrases are dropped.
std::vector<std::string> initlines(const std::string& out)
{
    std::vector<std::string> v;
    size_t p = 0;
    while ((p = out.find("[INIT] ", p)) != std::string::npos) {
        size_t e = out.find('\n', p);
        std::string line = out.substr(p, e - p);
        for (const char* keep : {"try smaller", "try 8bit", "attempting default", "all video modes failed"})
            if (line.find(keep) != std::string::npos)
                v.push_back(keep);
        // If the last line has no newline, e is npos; the next find from there fails as well and
        // ends the loop.
        p = e;
    }
    return v;
}

TEST_P(DisplayTest, ModeSearchShrinksThenTries8BitsThenTheDefault)
{
    // Neither mode can serve the search: 320x200 is narrower than 424, the last width tried with a
    // positive height, and the other mode is 32 bits deep.
    d->setmodelist({{320, 200, 8, 8, 0}, {1280, 1024, 32, 32, 0}});
    initloglevel = 1;
    testing::internal::CaptureStdout();
    // An EXPECT, because leaving the test here would keep standard output captured.
    EXPECT_EQ(initgraphics(1024, 768, 16), 0);
    std::string out = testing::internal::GetCapturedStdout();
    // 1024x768, 824x568, 624x368, 424x168 and 224x(negative), at 16 bits then at 8.
    std::vector<std::string> once = {"try smaller", "try smaller", "try smaller", "try smaller", "try 8bit",
                                     "try smaller", "try smaller", "try smaller", "try smaller",
                                     "attempting default", "all video modes failed", "all video modes failed"};
    // Both sides drop by 200 a step, so 168 becomes -32 and ends the row after four smaller tries
    // at either depth.
    std::vector<std::string> want = once;
    want.insert(want.end(), once.begin(), once.end());   // the second attempt, with emulation
    EXPECT_EQ(initlines(out), want) << out;
    EXPECT_EQ(graphicsstate.load(), 0u);
    // The flag raised for the second attempt stays set after the failure; SetUp writes
    // displayflags afresh for the next test.
    EXPECT_TRUE(displayflags.load() & DISPLAY_EMULATION);
}

TEST_P(DisplayTest, RequestWhileInactiveWaitsForActivation)
{
    ASSERT_EQ(initgraphics(640, 480, 16), 1);
    d->input().activate(false);
    ASSERT_TRUE(eventually([] { return !isappactive(); }));
    std::atomic<int> done{0};
    // Not null at the start, so the null checked at the end can only have come from the request.
    // It is a plain pointer, read after the join.
    const char* outcome = "none yet";
    // The request blocks until the program is active again, so it needs a thread of its own; this
    // one has to go on and activate the window.
    std::thread t([&] {
        outcome = sendddrawrequest(WM_USER_SETMODE, 1);
        done = 1;
    });
    threadsleep(300);
    // These are EXPECTs on purpose: returning before the join would destroy a running std::thread
    // and terminate the program.
    EXPECT_EQ(done.load(), 0);
    EXPECT_LT(grfop_pending.load(), 0);
    d->input().activate(true);
    t.join();
    EXPECT_EQ(outcome, nullptr);
    // The 1 passed with the request is the index in the mode list, which is 800x600.
    EXPECT_EQ(d->currentmode(), (DisplayMode{800, 600, 16, 16, 0}));
}

TEST_P(DisplayTest, PageflipCopiesTheBackPageOrFlipsTheChain)
{
    ASSERT_EQ(initgraphics(640, 480, 16), 1);
    ASSERT_NE(windisplay.back, nullptr);
    EXPECT_EQ(windisplay.flippages, 1);
    uint64_t n = d->presented();
    ASSERT_TRUE(locksurface(&windisplay, windisplay.back, nullptr));
    // 0xF800 is full red in 5-6-5, so the first byte of the presented frame must be 255 if the
    // back page was copied.
    static_cast<uint16_t*>(windisplay.lockptr)[0] = 0xF800;
    unlocksurface(&windisplay);
    pageflip();
    EXPECT_EQ(d->presented(), n + 1);
    EXPECT_EQ(d->lastframe().rgb[0], 255);
    restoregraphics();

    // Read when graphics start, so it is set between restoregraphics and the next initgraphics.
    displayflags = 0x05;   // a flipping chain
    ASSERT_EQ(initgraphics(640, 480, 16), 1);
    EXPECT_EQ(windisplay.flippages, 2);
    n = d->presented();
    // Two flips take the two-page chain once round, and both must be presented.
    pageflip();
    pageflip();
    EXPECT_EQ(d->presented(), n + 2);
}

TEST_P(DisplayTest, LostPrimaryShowsNothingAndTheNextLockRestores)
{
    ASSERT_EQ(initgraphics(640, 480, 8), 1);
    uint64_t n = d->presented();
    // A flip with the primary lost is dropped without an error. The surface stays lost until a
    // lock restores it, which also raises windowchangecount.
    d->losesurfaces();
    pageflip();
    EXPECT_EQ(d->presented(), n);
    uint32_t changes = windowchangecount.load();
    ASSERT_EQ(locksurface(&windisplay, windisplay.primary, nullptr), 1);
    EXPECT_TRUE(ddrawsurfacelocked());
    // Locks of the same surface do not nest: the second succeeds, yet one unlock releases it.
    EXPECT_EQ(locksurface(&windisplay, windisplay.primary, nullptr), 1);   // already locked
    unlocksurface(&windisplay);
    EXPECT_FALSE(ddrawsurfacelocked());
    EXPECT_GT(windowchangecount.load(), changes);
    pageflip();
    EXPECT_EQ(d->presented(), n + 1);
}

TEST_P(DisplayTest, PalettesReachAnEightBitDisplayOnly)
{
    ASSERT_EQ(initgraphics(640, 480, 8), 1);
    // Palette values have six bits, and the expected bytes fit (v << 2) | (v >> 4): 63 gives 255,
    // 32 gives 128 + 2 = 130, and 65 loses its high bit and becomes 1, giving 4.
    uint8_t vga[6] = {63, 32, 0, 64 + 1, 0, 0};
    vgapalette(10, 2, vga);
    EXPECT_EQ(librarypalette[10], 0xFFFF8200u);
    EXPECT_EQ(librarypalette[11], 0xFF040000u);   // above 63 the high bits go
    PaletteEntry e;
    d->getpalette(10, 1, &e);
    EXPECT_EQ(e.r, 255);
    EXPECT_EQ(e.g, 130);
    restoregraphics();

    ASSERT_EQ(initgraphics(640, 480, 16), 1);
    uint8_t rgb[3] = {1, 2, 3};
    d->getpalette(20, 1, &e);
    // At 16 bits the library's own copy changes while the display's entry stays as it was, hence
    // the reading before and after.
    setpalette(20, 1, rgb);
    EXPECT_EQ(librarypalette[20], 0xFF010203u);
    PaletteEntry after;
    d->getpalette(20, 1, &after);
    EXPECT_EQ(after.r, e.r);
}

TEST_P(DisplayTest, PaletteWhileLockedStops)
{
    ASSERT_EQ(initgraphics(640, 480, 8), 1);
    static std::string seen;
    aborthook = [](const char* m) {
        seen = m;
        // Returning 0 lets the stopped call come back, so the test can still unlock and compare
        // the message.
        return 0;
    };
    ASSERT_EQ(locksurface(&windisplay, windisplay.primary, nullptr), 1);
    setwinpalette(&windisplay);
    unlocksurface(&windisplay);
    EXPECT_EQ(seen, "setwinpalette - SURFACE MAY NOT BE LOCKED DURING SETPALETTE.\n");
}

TEST_P(DisplayTest, ReopeningReplacesTheWindowOrOnlyRecentres)
{
    uint32_t first = openmainwindow(640, 480, 0);
    ASSERT_NE(first, 0u);
    // The result here is 1 and not a window handle. Opening again with the first flag, 0, does
    // build a new window with a new handle.
    EXPECT_EQ(openmainwindow(640, 480, 1), 1u);   // the other flag: the window stays
    EXPECT_EQ(getmainhwnd(), first);
    uint32_t second = openmainwindow(640, 480, 0);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(windowthreadalive(), 1);
    // A key that arrives as 'a' proves the queue is served by the replacement thread and not left
    // with the ended one.
    d->input().key(0x1E, true);   // the new thread takes the messages
    drain();
    EXPECT_EQ(keybufread() & 0xFFFF, (uint32_t)'a');
    d->input().key(0x1E, false);
}

TEST_P(DisplayTest, AHandlerMayCloseTheMainWindow)
{
    ASSERT_EQ(initgraphics(640, 480, 16), 1);
    setmsghandler(0x7100, [](WINDISPLAY*, uint32_t, uint32_t, uint32_t, uint32_t, intptr_t*) {
        // This closes the window from its own thread, which must not wait for itself to end. The
        // thread can finish only after the handler returns, so the test polls for it.
        restoregraphics();   // as an exit function run on the window thread does
        return 1;
    });
    post(0x7100, 0, 0);
    ASSERT_TRUE(eventually([] { return windowthreadalive() == 0; }));
    EXPECT_EQ(getmainhwnd(), 0u);
    EXPECT_EQ(windisplay.ddraw, nullptr);
    setmsghandler(0x7100, nullptr);
}

TEST_P(DisplayTest, MouseMessagesSetTheClampedMouse)
{
    if (std::string(GetParam()) == "sdl")
        GTEST_SKIP() << "the X server's own pointer moves over a real window as it likes";
    ASSERT_TRUE(openmainwindow(640, 480, 0));
    // No graphics mode is set in this test, so the limits for the mouse are given by hand before
    // initmouse.
    displaywidth = 640;
    displayheight = 480;
    initmouse();
    // Where the system cursor is sent (kept still here, so no real move
    // comes back as a message).
    static std::atomic<uint32_t> placed{0xFFFFFFFF};
    MSGHANDLER cursor = findmsghandler(WM_USER_SETCURSOR);
    setmsghandler(WM_USER_SETCURSOR, [](WINDISPLAY*, uint32_t, uint32_t, uint32_t, uint32_t lp, intptr_t*) {
        placed = lp;
        return 1;
    });
    // Outside on both axes: 700 is held to 640, the limit itself, and -3 to 0. MK_MBUTTON is 0x10
    // in the message but becomes 4 in the mouse state.
    post(WM_RBUTTONDOWN, MK_RBUTTON | MK_MBUTTON, makelparam(700, -3));
    drain();
    MOUSESTATE m = getmousestate();
    EXPECT_EQ(m.x, 640);
    EXPECT_EQ(m.y, 0);
    EXPECT_EQ(m.buttons, 2u | 4u);
    // The request to move the cursor arises while the click is handled and can land behind the
    // first marker, so a second drain is needed before looking at it.
    drain();
    EXPECT_EQ(placed.load(), makelparam(640, 0));
    // Back to a value no cursor position in this test has, so an unwanted move would be seen.
    placed = 0xFFFFFFFF;
    post(WM_MOUSEMOVE, 0, makelparam(100, 200));
    drain();
    m = getmousestate();
    EXPECT_EQ(m.x, 100);
    EXPECT_EQ(m.y, 200);
    EXPECT_EQ(m.buttons, 0u);
    EXPECT_EQ(placed.load(), 0xFFFFFFFFu);   // inside the limits: the cursor stays
    setmsghandler(WM_USER_SETCURSOR, cursor);
}

TEST_P(DisplayTest, OpeningTheWindowSwitchesTheLockLightsOff)
{
    d->input().key(DIK_NUMLOCK, true);
    d->input().key(DIK_NUMLOCK, false);
    d->input().key(DIK_SCROLL, true);
    d->input().key(DIK_SCROLL, false);
    // Without this check the test would pass even if the key presses had not switched the light
    // on.
    ASSERT_TRUE(d->input().toggled(DIK_NUMLOCK));
    ASSERT_TRUE(openmainwindow(640, 480, 0));
    EXPECT_FALSE(d->input().toggled(DIK_NUMLOCK));
    EXPECT_FALSE(d->input().toggled(DIK_SCROLL));
    EXPECT_FALSE(d->input().toggled(DIK_CAPITAL));
    // Not while a scan-code remapping is installed.
    closemainwindow();
    d->input().key(DIK_NUMLOCK, true);
    d->input().key(DIK_NUMLOCK, false);
    keyremap = JAPANESEKEYREMAP;
    ASSERT_TRUE(openmainwindow(640, 480, 0));
    EXPECT_TRUE(d->input().toggled(DIK_NUMLOCK));
    // TearDown does not reset this global, so it would reach the later tests.
    keyremap = nullptr;
}

TEST_P(DisplayTest, MovieFramesTakeTheSoftwareWay)
{
    ASSERT_EQ(initgraphics(640, 480, 16), 1);
    // Stands in for a movie decoder: it fills the w by h rectangle at x, y with blue when the
    // first frame byte is not 0. The pitch is in bytes, so the row is found before the cast to
    // 16-bit pixels.
    setvideoconverter([](const uint8_t* frame, uint8_t* bits, int pitch, int, int, int x, int y, int w, int h, int) {
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                reinterpret_cast<uint16_t*>(bits + (size_t)(y + r) * pitch)[x + c] = frame[0] ? 0x001F : 0;
    });
    initvideooverlay(8, 4, 16, 2, 0, 0);
    EXPECT_EQ(getvideooverlaymode(), OVERLAY_SOFT);
    uint64_t n = d->presented();
    uint8_t frame[64] = {1};
    drawvideooverlay(frame);
    // Drawing the frame presents it by itself, without a pageflip.
    EXPECT_EQ(d->presented(), n + 1);
    Frame f = d->lastframe();
    // Three bytes a pixel with blue last: pixel (8, 4) has its blue at (4 * 640 + 8) * 3 + 2 =
    // 7706. Its left neighbour must stay black.
    EXPECT_EQ(f.rgb[(4 * 640 + 8) * 3 + 2], 255);   // blue where the frame went
    EXPECT_EQ(f.rgb[(4 * 640 + 7) * 3 + 2], 0);
    EXPECT_FALSE(ddrawsurfacelocked());
    setvideoconverter(nullptr);
    freevideooverlay();
}

TEST_P(DisplayTest, AWindowThatCannotOpenDoesNotHang)
{
    EXPECT_EQ(openmainwindow(-5, 480, 0), 0u);
    EXPECT_EQ(windowthreadalive(), 0);
    // With no window thread to answer, sending must return 0 and not wait.
    EXPECT_EQ(sendwinmessage(0x7000, 0, 0), 0);
}

TEST_P(DisplayTest, RelockKeepsTheSameMemoryOrFallsBack)
{
    ASSERT_EQ(initgraphics(640, 480, 16), 1);
    ASSERT_EQ(locksurface(&windisplay, windisplay.back, nullptr), 1);
    EXPECT_EQ(relocksurface(&windisplay), 1);
    EXPECT_EQ(windisplay.locked.load(), windisplay.back);
    // The next lock would give another address, so a caller's pointer would be stale. The relock
    // then returns 0 and leaves the surface unlocked, so no unlock follows here.
    d->movememory(windisplay.back);
    EXPECT_EQ(relocksurface(&windisplay), 0);
    EXPECT_EQ(windisplay.locked.load(), nullptr);
    EXPECT_FALSE(ddrawsurfacelocked());
}

TEST_P(DisplayTest, NoThreadStartsWhileASurfaceIsLocked)
{
    ASSERT_EQ(initgraphics(640, 480, 16), 1);
    static std::string seen;
    aborthook = [](const char* m) {
        seen = m;
        return 0;
    };
    // A locked surface makes createthread refuse with 0 and report through the abort hook; the
    // hook's 0 lets the test go on to unlock.
    ASSERT_EQ(locksurface(&windisplay, windisplay.back, nullptr), 1);
    THREAD rec;
    EXPECT_EQ(createthread([] {}, 0, 0, &rec), 0);
    unlocksurface(&windisplay);
    EXPECT_EQ(seen, "createthread - UNLOCK DDRAW SURFACE BEFORE CALLING.\n");
}

std::atomic<int> g_bgruns{0};

TEST(BackgroundFunc, RunsOncePerTickUntilStopped)
{
    EVENT ev = setbackgroundfunc([] { ++g_bgruns; });
    ASSERT_NE(ev, nullptr);
    ASSERT_TRUE(eventually([] { return g_bgruns.load() >= 1; }));
    int before = g_bgruns.load();
    backgroundtick();
    ASSERT_TRUE(eventually([&] { return g_bgruns.load() >= before + 1; }));
    // The count is read straight after this call, so it must not return while a run is still under
    // way.
    setbackgroundfunc(nullptr);
    int after = g_bgruns.load();
    backgroundtick();
    // Gives a run that should not happen the time to show itself.
    threadsleep(20);
    EXPECT_EQ(g_bgruns.load(), after);
}

TEST_P(DisplayTest, ModeListReportsDepthsShapeTypesAndCapabilities)
{
    // The first mode has 16 bits a pixel but a depth of 15: displaydepth and the depth field
    // report 15, while the shape type follows the 16 bits.
    d->setmodelist({{640, 480, 16, 15, 0}, {640, 480, 8, 8, 0}});
    ASSERT_EQ(initgraphics(640, 480, 15), 1);   // 15 is asked as 16 and takes the 5-5-5 mode
    EXPECT_EQ(d->currentmode(), (DisplayMode{640, 480, 16, 15, 0}));
    EXPECT_EQ(displaydepth.load(), 15u);
    ASSERT_GE(getdisplaymodecount(), 2);
    DISPLAYMODE m;
    ASSERT_EQ(getdisplaymode(0, &m), 1);
    EXPECT_EQ(m.width, 640u);
    EXPECT_EQ(m.depth, 15u);
    EXPECT_EQ(m.shapetype, 0x78u);   // by the bit count
    // Flipping, blits, colour fills, source keys and system-memory blits.
    EXPECT_EQ(m.flags, 0x8u | 0x40 | 0x80 | 0x200 | 0x20);
    ASSERT_EQ(getdisplaymode(1, &m), 1);
    EXPECT_EQ(m.shapetype, 0x7Bu);
    EXPECT_EQ(getdisplaymode(99, &m), 0);
    EXPECT_EQ(getdisplaymode(-1, &m), 0);   // full screen
    uint32_t depths = 0;
    EXPECT_GT(getvideocaps(&depths, nullptr), 0u);
    EXPECT_EQ(depths, 1u | 2u);
}

TEST_P(DisplayTest, FullScreenSwallowsSystemCommandsAndFiltersOnlyWhileActive)
{
    ASSERT_EQ(initgraphics(640, 480, 16), 1);
    intptr_t r = 0;
    MSGHANDLER h = findmsghandler(WM_SYSCOMMAND);
    ASSERT_NE(h, nullptr);
    // Called directly to see the result: 1 means the command is swallowed, 0 that it is passed on,
    // as for minimizing.
    EXPECT_EQ(h(&windisplay, getmainhwnd(), WM_SYSCOMMAND, SC_SCREENSAVE, 0, &r), 1);
    EXPECT_EQ(h(&windisplay, getmainhwnd(), WM_SYSCOMMAND, SC_MONITORPOWER, 0, &r), 1);
    EXPECT_EQ(h(&windisplay, getmainhwnd(), WM_SYSCOMMAND, SC_MINIMIZE, 0, &r), 0);

    setkeyfilter(1, nullptr);
    uint32_t alttab = keylparam(15, false, 1, true, false, false);
    EXPECT_EQ(keyfilterhook(HC_ACTION, VK_TAB, alttab), 1);
    d->input().activate(false);
    ASSERT_TRUE(eventually([] { return !isappactive(); }));
    EXPECT_EQ(keyfilterhook(HC_ACTION, VK_TAB, alttab), 0);
    EXPECT_EQ(locksurface(&windisplay, windisplay.back, nullptr), 0);   // refused while inactive
    d->input().activate(true);
    // Activation is taken in by the window thread, so a lock tried before this wait could still be
    // refused.
    ASSERT_TRUE(eventually([] { return isappactive() != 0; }));
    EXPECT_EQ(locksurface(&windisplay, windisplay.back, nullptr), 1);
    unlocksurface(&windisplay);
    setkeyfilter(0, nullptr);
    removekeyfilter();
}

// Runs the DisplayTest cases once for each name, which SetUp reads through GetParam and which also
// ends the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, DisplayTest, ::testing::Values("null", "sdl"),
                         [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

TEST(DefaultPalette, FixedEntries)
{
    // Packs the three bytes of an entry as 0xRRGGBB. The entries checked are multiples of 4 in
    // each part, such as 0xFC = 63 * 4, except the last, which is full white.
    auto rgb = [](int i) {
        return (uint32_t)DEFAULTPALETTE[i * 3] << 16 | DEFAULTPALETTE[i * 3 + 1] << 8 | DEFAULTPALETTE[i * 3 + 2];
    };
    EXPECT_EQ(rgb(0), 0x000000u);
    EXPECT_EQ(rgb(6), 0xA85400u);
    EXPECT_EQ(rgb(15), 0xFCFCFCu);
    EXPECT_EQ(rgb(16), 0xFCFCFCu);
    EXPECT_EQ(rgb(31), 0x202020u);
    EXPECT_EQ(rgb(32), 0xFCD8D8u);
    EXPECT_EQ(rgb(39), 0xFC0000u);
    EXPECT_EQ(rgb(47), 0x400000u);
    EXPECT_EQ(rgb(225), 0x080808u);
    EXPECT_EQ(rgb(254), 0xF0F0F0u);
    EXPECT_EQ(rgb(255), 0xFFFFFFu);
}

} // namespace
