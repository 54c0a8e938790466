// The input-device object: keyboard state, mouse button states from the
// event buffer, joystick words, and what a lost focus or a pulled-out
// joystick does.
#include <gtest/gtest.h>

#include "inputfixture.h"
#include "platform/msgbox.h"
#include "win/startup.h"

namespace {

using inputtest::InputFixture;

// Every test here builds the object with create(), feeds events into the simulated source `in`,
// then calls a Read method and looks at the object's public fields. Source events show in those
// fields only after the matching Read call. Time is the counter `now`, which moves only when a
// test adds to it, and `debug` collects the text the object reports.
struct DInputTest : InputFixture {};

TEST_F(DInputTest, KeyboardStateFollowsTheKeys)
{
    CDirectInput& d = create();
    EXPECT_EQ(d.keyboardok, 1);
    in.key(0x30, true);
    ASSERT_EQ(d.ReadKeyboard(), 1);
    EXPECT_EQ(d.keystate[0x30], 0x80);
    EXPECT_EQ(d.keystate[0x31], 0);
    in.key(0x30, false);
    d.ReadKeyboard();
    EXPECT_EQ(d.keystate[0x30], 0);
}

TEST_F(DInputTest, LostFocusRefusesTheReadsUntilItComesBack)
{
    CDirectInput& d = create();
    joystick(0, 4);
    // Losing focus makes both reads return 0 without destroying the object, so the same object can
    // read again once focus returns.
    in.activate(false);
    EXPECT_EQ(d.ReadKeyboard(), 0);
    EXPECT_EQ(d.ReadMouse(), 0);
    EXPECT_EQ(debug.find("OTHER APPLICATION HAS PRIORITY\n") != std::string::npos, true);
    in.activate(true);
    EXPECT_EQ(d.ReadKeyboard(), 1);
    EXPECT_EQ(d.ReadMouse(), 1);
}

TEST_F(DInputTest, NoWindowShowsTheBoxAndCreatesNothing)
{
    plat::msgbox_reset();
    plat::msgbox_quiet(true);
    // A zero handle stands for having no window. The hook must be in place before create(),
    // because the constructor is what asks for the handle and raises the box.
    dinputhooks.window = [] { return 0u; };
    CDirectInput& d = create();
    plat::msgbox_quiet(false);
    auto shown = plat::msgbox_history();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Can't get window handle");
    EXPECT_EQ(shown[0].caption, "CDirectInput::CDirectInput()");
    // The object still exists after the failure, so callers must be able to use it: reads return 0
    // and the joystick type is -1.
    EXPECT_EQ(d.keyboardok, 0);
    EXPECT_EQ(d.ReadKeyboard(), 0);
    EXPECT_EQ(d.ReadMouse(), 0);
    EXPECT_EQ(d.GetJoystickType(0), -1);
}

// ---- Mouse ----

struct MouseTest : InputFixture {
    void press(int button, bool down) { in.mousebutton(button, down); }
};

TEST_F(MouseTest, QuickClickReadsAsClickedOnceThenUp)
{
    CDirectInput& d = create();
    press(0, true);
    // 20 ticks is within MOUSE_CLICKTICKS, and both events wait for the same read, so press and
    // release merge into one click.
    now += 20;
    press(0, false);
    ASSERT_EQ(d.ReadMouse(), 1);
    // The indices are crossed: source button 0 is reported in mousebuttons[1], and source button 1
    // in mousebuttons[0].
    EXPECT_EQ(d.mousebuttons[1], MOUSE_CLICKED);
    EXPECT_EQ(d.mousebuttons[0], MOUSE_UP);
    // A read with no new events turns CLICKED into UP, so a click is seen by one read only.
    d.ReadMouse();
    EXPECT_EQ(d.mousebuttons[1], MOUSE_UP);
}

TEST_F(MouseTest, PressHoldRelease)
{
    CDirectInput& d = create();
    press(1, true);   // the right button
    d.ReadMouse();
    EXPECT_EQ(d.mousebuttons[0], MOUSE_PRESSED);
    now += MOUSE_CLICKTICKS;   // not yet more than 50 ticks
    d.ReadMouse();
    EXPECT_EQ(d.mousebuttons[0], MOUSE_PRESSED);
    // The limit is strict: at 50 ticks the button is still PRESSED, at 51 it becomes HELD. No
    // event arrives in between, so the change comes from the clock alone.
    now += 1;
    d.ReadMouse();
    EXPECT_EQ(d.mousebuttons[0], MOUSE_HELD);
    press(1, false);
    d.ReadMouse();
    // Release after a hold has its own state, distinct from a click, and it too lasts for a single
    // read.
    EXPECT_EQ(d.mousebuttons[0], MOUSE_RELEASEDHELD);
    d.ReadMouse();
    EXPECT_EQ(d.mousebuttons[0], MOUSE_UP);
}

TEST_F(MouseTest, ButtonsKeepEachOthersStateAndMovementSums)
{
    CDirectInput& d = create();
    press(0, true);
    // Only the last two arguments enter the sums: 7 + 2 = 9 across and -3 + 5 = 2 down.
    in.mousemove(10, 10, 7, -3);
    in.mousemove(12, 15, 2, 5);
    press(1, true);
    press(2, true);   // the middle button is not used
    ASSERT_EQ(d.ReadMouse(), 1);
    EXPECT_EQ(d.mousedx, 9);
    EXPECT_EQ(d.mousedy, 2);
    EXPECT_EQ(d.mousebuttons[0], MOUSE_PRESSED);
    EXPECT_EQ(d.mousebuttons[1], MOUSE_PRESSED);
    // The sums start again from zero at each read, while button states carry over until a release
    // or ClearMouse.
    d.ReadMouse();
    EXPECT_EQ(d.mousedx, 0);
    d.ClearMouse();
    EXPECT_EQ(d.mousebuttons[0], MOUSE_UP);
    EXPECT_EQ(d.mousebuttons[1], MOUSE_UP);
}

TEST_F(MouseTest, MoreEventsThanOneReadTakesAreLeftForTheNext)
{
    CDirectInput& d = create();
    // Each event moves by 1, so mousedx equals the number of events a read took. The first read
    // stops at DINPUT_BUFFERSIZE and the second gets the remainder, with none lost.
    for (int i = 0; i < 20; i++)
        in.mousemove(i, 0, 1, 0);
    d.ReadMouse();
    EXPECT_EQ(d.mousedx, DINPUT_BUFFERSIZE);
    d.ReadMouse();
    EXPECT_EQ(d.mousedx, 20 - DINPUT_BUFFERSIZE);
}

TEST_F(MouseTest, QueueIndicesWrapAroundManyReads)
{
    CDirectInput& d = create();
    for (int i = 0; i < 40; i++) {
        // Both events fall on the same tick, which still counts as a click. Forty rounds push 80
        // button events through the queue, and its tail must stay a valid index after each read.
        press(0, true);
        press(0, false);
        d.ReadMouse();
        EXPECT_EQ(d.mousebuttons[1], MOUSE_CLICKED);
        EXPECT_GE(d.queuetail, 0);
        EXPECT_LT(d.queuetail, DINPUT_MOUSEQUEUE);
    }
}

// ---- Joysticks ----

struct JoystickTest : InputFixture {};

TEST_F(JoystickTest, NoJoystickGivesTypeMinusOneEverywhere)
{
    CDirectInput& d = create();
    EXPECT_EQ(d.joysticksok, 0);
    EXPECT_NE(debug.find("DIRECTINPUT: NO JOYSTICKS ATTACHED AND/OR DETECTED ON YOUR COMPUTER!\n"),
              std::string::npos);
    // The range runs past both ends on purpose: an invalid number gives -1 just like an empty
    // slot.
    for (int n = -1; n <= 16; n++)
        EXPECT_EQ(d.GetJoystickType(n), -1) << n;
    // Emptied so that the comparison below sees only what the read itself reports.
    debug.clear();
    EXPECT_EQ(d.ReadJoystick(0), 0);
    EXPECT_EQ(debug, "DIRECTINPUT - NO STICK DATA OBTAINED AS YOU DO NOT HAVE A JOYSTICK!\n");
}

TEST_F(JoystickTest, EnumeratesInOrderWithOwnButtonCounts)
{
    // The name is kept only up to the backslash, so "Gamepad Two\extra" becomes "Gamepad Two".
    joystick(0, 2, "Gamepad Two\\extra");
    joystick(2, 12, "Wheel");   // number 1 is empty
    CDirectInput& d = create();
    EXPECT_EQ(d.joystickcount, 2);
    EXPECT_EQ(d.joysticksok, 1);
    EXPECT_EQ(d.GetJoystickType(0), 2);
    // Joysticks are numbered in the order found, without gaps, so the device at source number 2
    // becomes index 1. The type returned is the button count.
    EXPECT_EQ(d.GetJoystickType(1), 12);
    EXPECT_EQ(d.GetJoystickType(2), -1);
    EXPECT_STREQ(d.joysticks[0].name, "Gamepad Two");
    EXPECT_NE(debug.find("Device Name:Gamepad Two\n"), std::string::npos);
    EXPECT_NE(debug.find("Device Name:Wheel\n"), std::string::npos);
}

TEST_F(JoystickTest, WordFromAxesAndButtons)
{
    struct Case {
        int x, y;
        uint32_t dirs;
    };
    // JOY_AXISLOW and JOY_AXISHIGH themselves still count as centred; a direction bit needs a
    // value one step beyond. The axes are judged separately, so a corner sets two bits.
    const Case cases[] = {
        {32767, 32767, 0},  {JOY_AXISLOW, JOY_AXISHIGH, 0},          {JOY_AXISLOW - 1, 32767, JOYW_LEFT},
        {JOY_AXISHIGH + 1, 32767, JOYW_RIGHT}, {32767, 0, JOYW_UP}, {32767, 65535, JOYW_DOWN},
        {0, 0, JOYW_LEFT | JOYW_UP},           {65535, 65535, JOYW_RIGHT | JOYW_DOWN},
    };
    joystick(0, 4);
    CDirectInput& d = create();
    for (const Case& c : cases) {
        in.joyaxis(0, 0, c.x);
        in.joyaxis(0, 1, c.y);
        ASSERT_EQ(d.ReadJoystick(0), 1);
        EXPECT_EQ(d.joywords[0], c.dirs) << c.x << "," << c.y;
    }
    // The last case left both axes at 65535, so they are centred again to keep direction bits out
    // of the button check.
    in.joyaxis(0, 0, 32767);
    in.joyaxis(0, 1, 32767);
    in.joybutton(0, 0, true);
    in.joybutton(0, 3, true);
    in.joybutton(0, 4, true);   // beyond the device's four buttons
    d.ReadJoystick(0);
    // Buttons 0 and 3 give 1 + 8 = 9; button 4 would have added 0x10.
    EXPECT_EQ(d.joywords[0], 0x9u);
}

TEST_F(JoystickTest, AtMostTenButtonsInTheWord)
{
    joystick(0, 16);
    CDirectInput& d = create();
    for (int b = 0; b < 16; b++)
        in.joybutton(0, b, true);
    d.ReadJoystick(0);
    // Equality also shows that buttons 10 to 15 do not spill into other bits of the word.
    EXPECT_EQ(d.joywords[0], (uint32_t)JOYW_BUTTONS);
}

TEST_F(JoystickTest, PulledOutOrOutOfRangeReadsNothing)
{
    joystick(0, 4);
    CDirectInput& d = create();
    EXPECT_EQ(d.ReadJoystick(1), 0);
    EXPECT_EQ(d.ReadJoystick(-1), 0);
    in.joydisconnect(0);
    debug.clear();
    EXPECT_EQ(d.ReadJoystick(0), 0);
    EXPECT_EQ(debug, "JOYSTICK INPUT LOST\n");
}

// ErrorText is called without an object, so this test needs no fixture or devices.
TEST(DInputErrorText, KnownAndUnknownCodes)
{
    EXPECT_STREQ(CDirectInput::ErrorText(DI_OK), "The operation completed successfully.");
    EXPECT_STREQ(CDirectInput::ErrorText(DIERR_INPUTLOST),
                 "Access to the input device has been lost. It must be reacquired.");
    EXPECT_STREQ(CDirectInput::ErrorText(0x12345678), "Unknown Direct Input Error");
}

TEST_F(DInputTest, DestructorReportsTheReleases)
{
    create();
    debug.clear();
    // Dropping the owner runs the destructor now, while its text can still be checked. The
    // joystick line appears even though none was attached.
    di.reset();
    EXPECT_EQ(debug, "Releasing Keyboard\nReleasing Mouse\nReleasing Joystick(s)\n");
}

} // namespace
