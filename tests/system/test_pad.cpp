// Pad words through the controller maps, the joystick types given to the
// match engine, and the multimedia joystick path.
#include <gtest/gtest.h>

#include <vector>

#include "inputfixture.h"
#include "platform/registry.h"
#include "system/inputsvc.h"
#include "system/pad.h"
#include "system/settings.h"
#include "testutil.h"

namespace {

// Fixture for the pad and joystick tests. The hooks it installs are lambdas that capture nothing,
// so the state they read and write has to be static, and the constructor resets it because it
// outlives a single test.
struct PadTest : inputtest::InputFixture {
    static inline int inmatch = 0;
    static inline std::vector<std::pair<int, int>> types;
    static inline int clears = 0;
    // Member initialisers run before the constructor's body, so this copies the service table
    // before the body overwrites it; the destructor puts the copy back.
    InputServices savedsvc = inputservices;

    PadTest()
    {
        inmatch = 0;
        types.clear();
        clears = 0;
        inputservices = InputServices{};
        inputservices.inmatch = [] { return inmatch; };
        inputservices.ctl_settype = [](int r, int t) { types.push_back({r, t}); };
        inputservices.ctl_clearall = [] { clears++; };
    }
    ~PadTest() override
    {
        inputservices = savedsvc;
        // A joystick count left by one test would break MultimediaPathFindsNothingUntilCounted,
        // which expects zero before any count.
        JOYSTICK_reset();
    }
    // Takes a fresh keyboard snapshot and then reads controller 0 into a zeroed word, so the top
    // byte of the result is zero too.
    PadWord keyboardpad()
    {
        PAD_updatekeyboard();
        PadWord w = 0;
        EXPECT_EQ(PAD_readkeyboard(0, &w), 1);
        return w;
    }
    // Does not refresh the keyboard: a test that presses a fallback key must call
    // PAD_updatekeyboard first, or the key is not seen here.
    PadWord joypad(int n)
    {
        PadWord w = 0;
        PAD_readjoystick(n, &w);
        return w;
    }
};

TEST_F(PadTest, KeyboardMapButtonsAndDirections)
{
    start();
    inmatch = 1;
    for (int i = 0; i < 10; i++) {
        in.key(PAD_KEYBUTTONS[i], true);
        // Bit 0x10000 comes with any held key of the keyboard pad, beside the button's own bit;
        // with no key held the whole word is 0, as the last check expects.
        EXPECT_EQ(keyboardpad(), PAD_button(i) | 0x10000) << i;
        in.key(PAD_KEYBUTTONS[i], false);
    }
    const PadWord dirs[4] = {PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT};
    for (int i = 0; i < 4; i++) {
        in.key(PAD_KEYDIRS[i], true);
        EXPECT_EQ(keyboardpad(), dirs[i] | 0x10000) << i;
        in.key(PAD_KEYDIRS[i], false);
    }
    EXPECT_EQ(keyboardpad(), 0u);
}

TEST_F(PadTest, PauseIsEnterOutsideAMatchAndEscapeInOne)
{
    start();
    in.key(0x01, true);   // Escape
    EXPECT_EQ(keyboardpad() & PAD_PAUSE, 0u);
    in.key(0x01, false);
    in.key(0x1C, true);   // Enter
    EXPECT_EQ(keyboardpad() & PAD_PAUSE, PAD_PAUSE);
    // Enter is still held, so the changed inmatch alone takes the pause bit away.
    inmatch = 1;
    EXPECT_EQ(keyboardpad() & PAD_PAUSE, 0u);
    in.key(0x1C, false);
    in.key(0x01, true);
    EXPECT_EQ(keyboardpad() & PAD_PAUSE, PAD_PAUSE);
}

TEST_F(PadTest, KeyboardPadKeepsTheTopByte)
{
    start();
    // The low 24 bits start out dirty to show that a read replaces them, while 0xAB in the top
    // byte stays: 0xAB00FFFF becomes 0xAB000000. The keyboardpad helper starts from zero and could
    // not show this.
    PadWord w = 0xAB00FFFF;
    PAD_updatekeyboard();
    PAD_readkeyboard(0, &w);
    EXPECT_EQ(w, 0xAB000000u);
}

TEST_F(PadTest, TwoButtonJoystickUsesFallbackKeys)
{
    joystick(0, 2);
    start();
    // With two device buttons the map is shifted by one: device button 0 gives pad button 1 and
    // device button 1 gives pad button 2. The other eight pad buttons come from the fallback keys
    // below.
    EXPECT_EQ(padmaps[0][1].kind, PADMAP_JOYMASK);
    EXPECT_EQ(padmaps[0][2].kind, PADMAP_JOYMASK);
    in.joybutton(0, 0, true);
    EXPECT_EQ(joypad(0), PAD_button(1));
    in.joybutton(0, 0, false);
    in.joybutton(0, 1, true);
    EXPECT_EQ(joypad(0), PAD_button(2));
    in.joybutton(0, 1, false);
    const int fallback[] = {0, 3, 4, 5, 6, 7, 8, 9};
    for (int i : fallback) {
        in.key(PAD_FALLBACKKEYS[i], true);
        PAD_updatekeyboard();
        EXPECT_EQ(joypad(0), PAD_button(i)) << i;
        in.key(PAD_FALLBACKKEYS[i], false);
    }
}

TEST_F(PadTest, JoystickButtonsAndDirectionsAndExtraCleared)
{
    joystick(0, 6);
    joystick(1, 12);
    start();
    in.joybutton(0, 5, true);
    in.joyaxis(0, 0, 0);
    PadWord w = 0xFFFFFFFF;
    PAD_readjoystick(0, &w);
    EXPECT_EQ(w, 0xFF000000u | PAD_LEFT | PAD_button(5));
    // Six buttons: button 6 comes from its fallback key.
    in.key(PAD_FALLBACKKEYS[6], true);
    PAD_updatekeyboard();
    // Button 5 and the left direction are still held from above, so the word is masked down to the
    // bit under test.
    EXPECT_EQ(joypad(0) & PAD_button(6), PAD_button(6));
    // Twelve buttons: all ten from the device.
    in.joybutton(1, 9, true);
    EXPECT_EQ(joypad(1), PAD_button(9));
}

TEST_F(PadTest, KeyboardStaysControllerFourWithManyJoysticks)
{
    for (int n = 0; n < 6; n++)
        joystick(n, 4);
    start();
    EXPECT_EQ(padmaps[PAD_KEYBOARD][0].code, PAD_KEYBUTTONS[0]);
    // Entries 0 to 9 of a map are the buttons and the directions follow, so entry 13 is direction
    // 3.
    EXPECT_EQ(padmaps[PAD_KEYBOARD][13].code, PAD_KEYDIRS[3]);
    PadWord w = 0;
    PAD_readjoystick(5, &w);   // no map beyond the four joystick controllers
    EXPECT_EQ(w, 0u);
}

TEST_F(PadTest, JoystickTypesGiveTypeSeven)
{
    const int buttons[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (int n = 0; n < 11; n++)
        joystick(n, buttons[n]);
    start();
    PAD_setjoytypes();
    EXPECT_EQ(clears, 1);
    // Comparing vectors fixes the number and order of the calls as well as their values: eleven
    // joysticks give six calls, with type 7 whatever the button count.
    const std::vector<std::pair<int, int>> want = {{1, 7}, {3, 7}, {5, 7}, {7, 7}, {9, 7}, {10, 7}};
    EXPECT_EQ(types, want);
}

TEST_F(PadTest, AnyPressedTestsJoysticksOnly)
{
    joystick(0, 2);
    start();
    EXPECT_EQ(PAD_anypressed(), 0);
    in.key(PAD_KEYBUTTONS[0], true);   // a keyboard-controller key alone
    EXPECT_EQ(PAD_anypressed(), 0);
    in.key(PAD_FALLBACKKEYS[0], true);   // a joystick's fallback key
    // The test makes no PAD_updatekeyboard call, so PAD_anypressed has to pick up the key change
    // itself.
    EXPECT_EQ(PAD_anypressed(), 1);
    in.key(PAD_FALLBACKKEYS[0], false);
    in.joybutton(0, 1, true);
    EXPECT_EQ(PAD_anypressed(), 1);
}

TEST_F(PadTest, MouseButtonsCombined)
{
    start();
    in.mousebutton(1, true);
    in.mousebutton(0, true);
    in.mousemove(5, 5, 4, -2);
    int dx, dy, b;
    ASSERT_EQ(PAD_readmouse(&dx, &dy, &b), 1);
    EXPECT_EQ(dx, 4);
    EXPECT_EQ(dy, -2);
    // Both held buttons share one value as separate bits, 1 + 8 = 9, so it is not a count.
    EXPECT_EQ(b, 1 + 8 * 1);
    in.activate(false);
    EXPECT_EQ(PAD_readmouse(&dx, &dy, &b), 0);
}

TEST_F(PadTest, NoInputObjectReadsNothing)
{
    gamesettings.input = nullptr;
    PadWord w = 0;
    EXPECT_EQ(PAD_updatekeyboard(), 0);
    // Without an input object the keyboard read still reports success with an empty word, whereas
    // the update and the mouse read return 0.
    EXPECT_EQ(PAD_readkeyboard(0, &w), 1);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(PAD_anypressed(), 0);
    int dx, dy, b;
    EXPECT_EQ(PAD_readmouse(&dx, &dy, &b), 0);
}

// ---- Multimedia path ----

TEST_F(PadTest, MultimediaPathFindsNothingUntilCounted)
{
    joystick(0, 10);
    in.joybutton(0, 0, true);
    start();
    EXPECT_EQ(JOYSTICK_getcount(), 0);
    EXPECT_EQ(JOYSTICK_readmask(0), 0u);
    EXPECT_EQ(JOYSTICK_readpair(), 0u);
}

TEST_F(PadTest, MultimediaMask)
{
    struct Case {
        int button;   // -1 none
        int x, y;
        uint32_t mask;
    };
    // The thresholds are strict: 40960 is still centred and 40961 is not, 24576 is still centred
    // and 24575 is not. Button bits are not a plain shift of the button number: 0 gives 0x10, 7
    // gives 0x100 and 9 gives 0x10000.
    const Case cases[] = {
        {-1, 32767, 32767, 0},  {0, 32767, 32767, 0x10},   {7, 32767, 32767, 0x100}, {9, 32767, 32767, 0x10000},
        {-1, 40961, 32767, 0x4}, {-1, 40960, 32767, 0},    {-1, 24575, 32767, 0x8},  {-1, 32767, 40961, 0x2},
        {-1, 32767, 24575, 0x1}, {-1, 32767, 24576, 0},
    };
    joystick(0, 10);
    joystick(1, 10);
    start();
    EXPECT_EQ(JOYSTICK_count(), 2);
    for (const Case& c : cases) {
        // Rewriting all ten buttons and both axes keeps one case's input out of the next.
        for (int b = 0; b < 10; b++)
            in.joybutton(0, b, b == c.button);
        in.joyaxis(0, 0, c.x);
        in.joyaxis(0, 1, c.y);
        EXPECT_EQ(JOYSTICK_readmask(0), c.mask) << c.button << " " << c.x << " " << c.y;
    }
    EXPECT_EQ(JOYSTICK_readmask(2), 0u);
    // The last case left joystick 0 centred with no button down, so the pair values below come
    // from joystick 1's button.
    in.joybutton(1, 1, true);
    EXPECT_EQ(JOYSTICK_readpair(), 0xFu);
    EXPECT_EQ(JOYSTICK_readpairbuttons(), 0x8u);
}

TEST_F(PadTest, MultimediaDeviceNameFromTheRegistry)
{
    testutil::TempDir dir;
    // Points the registry at a file in the temporary directory, so the test starts with no
    // joystick keys and leaves nothing behind.
    testutil::ScopedEnv reg{"KESTO_REGISTRY", (dir / "registry.txt").c_str()};
    joystick(0, 8, "Plain Pad");
    start();
    JOYSTICK_count();
    char name[64];
    int b = 0, a = 0;
    ASSERT_EQ(JOYSTICK_devicename(0, name, sizeof name, &b, &a), 1);
    EXPECT_STREQ(name, "Plain Pad");
    EXPECT_EQ(b, 8);
    const std::string cur =
        "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\MediaResources\\Joystick\\kesto.joy\\CurrentJoystickSettings";
    plat::reg_createkey(cur);
    // Value names count from 1, so device 0 is Joystick1. With no OEM key of that name yet, the
    // lookup returns VID_1234 itself; once the key exists, its OEMName wins.
    plat::reg_setstring(cur, "Joystick1OEMName", "VID_1234");
    ASSERT_EQ(JOYSTICK_devicename(0, name, sizeof name, &b, &a), 1);
    EXPECT_STREQ(name, "VID_1234");
    const std::string oem = "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Control\\MediaProperties\\"
                            "PrivateProperties\\Joystick\\OEM\\VID_1234";
    plat::reg_createkey(oem);
    plat::reg_setstring(oem, "OEMName", "Super Stick");
    ASSERT_EQ(JOYSTICK_devicename(0, name, sizeof name, &b, &a), 1);
    EXPECT_STREQ(name, "Super Stick");
    EXPECT_EQ(JOYSTICK_devicename(1, name, sizeof name, &b, &a), 0);
}

} // namespace
