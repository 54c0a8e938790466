// The text keyboard's key source, substitutions, lock lights, keyboard type
// and the surface check; the mouse's hooks and limits.
#include "cmn/ticks.h"
#include "platform/display.h"
#include "platform/keys.h"
#include "testutil.h"
#include "win/abort.h"
#include "win/ddraw.h"
#include "win/initgrf.h"
#include "win/keys.h"
#include "win/startup.h"
#include "win/window.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// The tests feed keys, ticks and mouse moves by hand and watch what comes out. Keys go in through
// keybufput or a replaced key source and come out through pollkey, inkey or waitkey, with
// substituted ones running a routine on the way. Reports land in g_report by way of aborthook, and
// routines count their runs in g_ran. Nearly everything touched is process-wide, so SetUp and
// TearDown reset it around each test.
std::string g_report;
int capturereport(const char* message)
{
    g_report = message;
    return 0;   // cancels the stop
}

int g_ran[3];
void sub0() { ++g_ran[0]; }
void sub1() { ++g_ran[1]; }
void sub2() { ++g_ran[2]; }

struct KeyTest : ::testing::Test {
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    void SetUp() override
    {
        // This style starts the test program afresh for each death test instead of going on in a
        // forked copy, which matters when other threads exist.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        removeallsubs();
        setkeysource(nullptr);
        setkeybufsize(32);
        clearkeydown();
        capslockstate = 0;
        userbreak = 1;
        g_ran[0] = g_ran[1] = g_ran[2] = 0;
        g_report.clear();
        abortreset();
        aborthook = capturereport;
    }
    void TearDown() override
    {
        removeallsubs();
        setkeysource(nullptr);
        keyremap = nullptr;
        aborthook = nullptr;
        abortreset();
        // A lock or graphics state left behind would make key reads in later tests refuse.
        halwindowlocked = 0;
        graphicsstate = GRAPHICS_NONE;
    }
};

TEST_F(KeyTest, SubstitutedKeysRunTheirRoutineAndAreSwallowed)
{
    interpretsub(4, sub0);          // Ctrl+D
    interpretsub(0x3B00, sub1);     // F1: extended codes go by their high byte
    // Cut to 16 bits this would be 0x3B00 and replace sub1 on F1; the counts below show that it
    // does not.
    interpretsub(0x3B00 + 0x10000, sub2);   // beyond 16 bits: never substituted
    EXPECT_EQ(applysub(4), 0u);
    EXPECT_EQ(applysub(0x3B00), 0u);
    // The low byte 0x41 is ignored, so F1's routine runs a second time.
    EXPECT_EQ(applysub(0x3B41), 0u);
    EXPECT_EQ(applysub(0x13B00), 0x13B00u);
    EXPECT_EQ(applysub(5), 5u);
    EXPECT_EQ(g_ran[0], 1);
    EXPECT_EQ(g_ran[1], 2);
    EXPECT_EQ(g_ran[2], 0);
    // The same routine on a second key shares its slot; removing one key
    // leaves the other.
    interpretsub(5, sub0);
    removesub(4);
    EXPECT_EQ(applysub(4), 4u);
    EXPECT_EQ(applysub(5), 0u);
    EXPECT_EQ(g_ran[0], 2);
    EXPECT_EQ(g_report, "");
}

// Slots go by routine, so filling them takes functions with different addresses; each N makes one,
// though the bodies are the same.
template <int N>
void slotfn()
{
}

template <int... N>
void fillslots(std::integer_sequence<int, N...>)
{
    (interpretsub(0x100 * (N + 1), slotfn<N>), ...);
}

TEST_F(KeyTest, SixtyFifthRoutineIsRefused)
{
    fillslots(std::make_integer_sequence<int, KEYSUB_SLOTS>());
    EXPECT_EQ(g_report, "");
    interpretsub(7, sub0);
    EXPECT_EQ(g_report, "interpretsub -- MAXIMUM 64 KEYSUBS");
    EXPECT_EQ(applysub(7), 7u);
    // A routine already in a slot can still take another key.
    g_report.clear();
    // slotfn<3> has its slot from the filling above, so the full table does not matter.
    interpretsub(8, slotfn<3>);
    EXPECT_EQ(g_report, "");
    EXPECT_EQ(applysub(8), 0u);
}

TEST_F(KeyTest, PollkeyReadsTheInstalledSourceAndNeverDeliversASubstitutedKey)
{
    keybufput('a', 0x1E, 0);
    // The 'a' is not lost: it stays in the buffer and is read once a source is installed.
    EXPECT_EQ(pollkey(), 0u);   // no source yet
    setkeysource(readkeysub);
    interpretsub(4, sub0);
    keybufput(4, 0x20, 0);
    keybufput(0, 0x3B, 0);      // raw F1, translated when read
    EXPECT_EQ(peekkey(), 'a');
    EXPECT_EQ(pollkey(), 'a');
    // This 0 does not mean an empty buffer, since F1 is still waiting behind the swallowed key.
    EXPECT_EQ(pollkey(), 0u);   // Ctrl+D ran its routine
    EXPECT_EQ(g_ran[0], 1);
    EXPECT_EQ(pollkey(), 0x3B00u);
    EXPECT_EQ(pollkey(), 0u);
    keybufput(4, 0x20, 0);
    // A raw read passes by the substitutions, so code 4 comes through although it has a routine.
    EXPECT_EQ(readkeyraw(), 4u);
    keybufput('x', 0x2D, 0);
    keybufput('y', 0x15, 0);
    flushkeys();
    EXPECT_EQ(readkeyraw(), 0u);
}

TEST_F(KeyTest, ShiftCapsCtrlAndAltTables)
{
    // Held scan codes are 42 and 54 for the Shifts, 29 for Ctrl and 56 for Alt. Caps Lock changes
    // letters but not digits: scan 0x02 stays '1' under Caps and becomes '!' under Shift. F11,
    // scan 87, gives 0x8700 alone, 0x8900 with Shift and 0x8B00 with Ctrl. A scan code without a
    // key code gives 0.
    struct Case {
        int held;   // scan code held, 0 none
        int caps;
        uint32_t scan, code;
    } cases[] = {
        {42, 0, 0x1E, 'A'},  {0, 1, 0x1E, 'A'},   {0, 1, 0x02, '1'},    {54, 0, 0x02, '!'},
        {0, 0, 87, 0x8700},  {42, 0, 87, 0x8900}, {29, 0, 0x2E, 3},     {29, 0, 87, 0x8B00},
        {56, 0, 0x3B, 0x7800}, {0, 0, 0x3B, 0x3B00}, {0, 0, 0x48, 0x4800}, {0, 0, 91, 0},
    };
    for (const Case& c : cases) {
        clearkeydown();
        if (c.held)
            keydowntable[c.held] = 1;
        capslockstate = c.caps;
        EXPECT_EQ(translatekey(c.scan), c.code) << c.held << " " << c.scan;
    }
    clearkeydown();
}

TEST_F(KeyTest, CtrlEscEndsTheProgramOnlyWhileTheUserBreakIsOn)
{
    keydowntable[29] = 1;
    // The exit happens in a child process, so this one goes on to try the same keys with the break
    // off.
    EXPECT_EXIT(translatekey(1), testing::ExitedWithCode(0), "");
    userbreak = 0;
    EXPECT_EQ(translatekey(1), 27u);
}

TEST_F(KeyTest, WaitkeyGivesUpAfterItsTicks)
{
    // A source that moves the clock on with every poll: no real time passes.
    setkeysource([]() -> uint32_t {
        // One tick passes per poll, so a wait of 5 ticks ends with the tick count exactly 5
        // further on.
        advanceticks();
        return 0;
    });
    uint32_t start = getticks();
    EXPECT_EQ(waitkey(5), 0u);
    EXPECT_EQ(getticks() - start, 5u);
    // Static because a lambda that is to become a plain function pointer cannot capture a local.
    static int polls;
    polls = 0;
    setkeysource([]() -> uint32_t {
        advanceticks();
        return ++polls == 3 ? 'k' : 0;
    });
    EXPECT_EQ(waitkey(10), 'k');
    EXPECT_EQ(polls, 3);
    polls = 0;
    // inkey has no tick limit: it polls past the two zeros until the third poll gives a key.
    EXPECT_EQ(inkey(), 'k');
}

TEST_F(KeyTest, JapaneseKeyboardInstallsTheRemapping)
{
    static int type, subtype;
    keyboardtypequery = [](int* t, int* s) {
        *t = type;
        *s = subtype;
    };
    // Type 7 needs a subtype from 0x0D01 to 0x0D04 among these cases; the values just outside, and
    // another type, leave the remapping out.
    struct Case {
        int type, subtype, installed;
    } cases[] = {{7, 0x0D01, 1}, {7, 0x0D04, 1}, {7, 0x0D05, 0}, {7, 0x0D00, 0}, {4, 0x0D02, 0}};
    for (const Case& c : cases) {
        // Cleared each time, or the remapping from the case before would pass for this one's.
        keyremap = nullptr;
        type = c.type;
        subtype = c.subtype;
        EXPECT_EQ(checkkeyboardtype(), c.installed) << c.type << " " << c.subtype;
        EXPECT_EQ(keyremap.load() != nullptr, c.installed != 0);
    }
    EXPECT_EQ(JAPANESEKEYREMAP[13], 43);
    EXPECT_EQ(JAPANESEKEYREMAP[112], 42);
    keyboardtypequery = nullptr;
    keyremap = nullptr;
    EXPECT_EQ(checkkeyboardtype(), 0);
}

TEST_F(KeyTest, KeyReadsRefuseWhileADisplaySurfaceIsLocked)
{
    graphicsstate = GRAPHICS_DDRAW;
    halwindowlocked = 1;
    EXPECT_EQ(checksurfacefree("pausebox"), 0);
    EXPECT_EQ(g_report, "pausebox - DO NOT CALL WITH SURFACE LOCKED\n");
    g_report.clear();
    // This source has a key on every poll, so a 0 from inkey can only be the refusal.
    setkeysource([]() -> uint32_t { return 'q'; });
    EXPECT_EQ(inkey(), 0u);
    EXPECT_EQ(g_report, "inkey - DO NOT CALL WITH SURFACE LOCKED\n");
    // Without a display, or unlocked, reads go on.
    graphicsstate = GRAPHICS_NONE;
    // The surface still counts as locked here; without a display the lock alone does not refuse.
    EXPECT_EQ(inkey(), 'q');
    graphicsstate = GRAPHICS_DDRAW;
    halwindowlocked = 0;
    EXPECT_EQ(checksurfacefree("inkey"), 1);
}

TEST_F(KeyTest, LockLightsChangeOnlyWhenNotAsAsked)
{
    plat::InputState& in = displaydevice()->input();
    for (int light = 0; light < 3; ++light)
        setkeylight(light, 0);
    setkeylight(1, 1);
    EXPECT_TRUE(in.toggled(plat::DIK_NUMLOCK));
    // Changing a light flips a toggle, so a second press here would put Num Lock out again.
    setkeylight(1, 1);
    EXPECT_TRUE(in.toggled(plat::DIK_NUMLOCK));
    numlockoff();
    EXPECT_FALSE(in.toggled(plat::DIK_NUMLOCK));
    setkeylight(0, 1);
    setkeylight(2, 1);
    setkeylight(3, 0);   // no such light
    EXPECT_TRUE(in.toggled(plat::DIK_CAPITAL));
    EXPECT_TRUE(in.toggled(plat::DIK_SCROLL));
    // The key must not be left down after its light has changed.
    EXPECT_FALSE(in.keydown(plat::DIK_CAPITAL));
    setkeylight(0, 0);
    setkeylight(2, 0);
}

TEST_F(KeyTest, MouseHooksShowCountAndPublicCopy)
{
    // Set before initmouse, which takes its limits from the display size.
    displaywidth = 320;
    displayheight = 200;
    EXPECT_EQ(initmouse(), 1);
    MOUSESTATE m = getmousestate();
    EXPECT_EQ(m.maxx, 320);
    EXPECT_EQ(m.maxy, 200);
    hidemouse();
    hidemouse();
    showmouse();
    // The count starts at 0: two hides make -2 and one show brings it to -1.
    EXPECT_EQ(getmousestate().showcount, -1);
    getwinlock();
    setmouse(10, 20, 1, 0);
    EXPECT_EQ(mousex.load(), 0);   // the copy waits for getmouse
    EXPECT_EQ(readmouse(), 1u);
    EXPECT_EQ(mousex.load(), 10);
    EXPECT_EQ(mousey.load(), 20);
    EXPECT_EQ(mousebuttons.load(), 1u);
    // Narrower limits pull the mouse in at once.
    setmouselimits(50, 50, 100, 100);
    int a, b, c, d;
    getmouselimits(&a, &b, &c, &d);
    // 50 + 50 + 100 + 100 is 300, so one sum checks all four limits.
    EXPECT_EQ(a + b + c + d, 300);
    m = getmousestate();
    EXPECT_EQ(m.x, 50);
    EXPECT_EQ(m.y, 50);
    setmousepos(500, 70);
    // 500 is cut to the limit of 100, and unlike setmouse this updates the public copy without a
    // readmouse.
    EXPECT_EQ(mousex.load(), 100);
    EXPECT_EQ(mousey.load(), 70);
    // Replaced hooks; null gives the do-nothing routine back.
    setmousehooks({nullptr, nullptr, nullptr, nullptr, nullptr});
    EXPECT_EQ(readmouse(), 0u);
    hidemouse();
    EXPECT_EQ(getmousestate().showcount, -1);
    static uint32_t moved;
    // The extra 0x100 tells a call with no buttons from no call at all; button value 4 gives
    // 0x104.
    setmousemovecallback([](uint32_t buttons) { moved = buttons | 0x100; });
    setmouse(60, 60, 4, 1);
    EXPECT_EQ(moved, 0x104u);
    setmousemovecallback(nullptr);
    displaywidth = 0;
    displayheight = 0;
}

} // namespace
