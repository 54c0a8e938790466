/*
 * Feeds raw key, mouse, focus and joystick changes into InputState and checks both ways they come
 * out. Changes for the window are posted as WinMsg entries to the MsgQueue that InputState was
 * built on, while polled state is read by calls such as keyboard, mouseread and joystate. Keyboard
 * reads also drive taps, so the number and order of reads matter as much as the messages. The last
 * tests use MsgQueue alone, with posting threads, a full queue and wake-ups that carry no message.
 */
#include "platform/input.h"
#include "platform/keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace plat;

// q has to be declared before in: members are constructed in that order, and in is built on q.
// Tests must empty the queue between steps, or older messages spoil the next call to one().
struct InputTest : ::testing::Test {
    MsgQueue q;
    InputState in{q};
    // Without a window nothing is posted, as the focus test shows with window 0. The 7 comes back
    // in each message's window field.
    void SetUp() override { in.setwindow(7); }
    std::vector<WinMsg> drain()
    {
        std::vector<WinMsg> v;
        for (WinMsg m; q.get(m);)
            v.push_back(m);
        return v;
    }
    // EXPECT is used because ASSERT does not compile in a function that returns a value. An empty
    // queue therefore gives a default WinMsg, and the caller's own checks go on.
    WinMsg one()
    {
        auto v = drain();
        EXPECT_EQ(v.size(), 1u);
        return v.empty() ? WinMsg() : v[0];
    }
};

// Names are found without regard to case and with or without a VK_ or DIK_ prefix. msgvk differs
// from vk for the sided keys: left Shift has VK_LSHIFT as its own code, but its messages carry
// VK_SHIFT.
TEST(Keys, NamesCodesAndVirtualKeysAgree)
{
    struct Case {
        const char* name;
        unsigned dik, vk, msgvk;
    } cases[] = {
        {"ESCAPE", 0x01, VK_ESCAPE, VK_ESCAPE}, {"esc", 0x01, VK_ESCAPE, VK_ESCAPE},
        {"VK_RETURN", 0x1C, VK_RETURN, VK_RETURN}, {"DIK_A", 0x1E, 'A', 'A'},
        {"LSHIFT", 0x2A, VK_LSHIFT, VK_SHIFT}, {"RMENU", 0xB8, VK_RMENU, VK_MENU},
        {"rctrl", 0x9D, VK_RCONTROL, VK_CONTROL}, {"UP", 0xC8, VK_UP, VK_UP},
        {"NUMPAD8", 0x48, VK_NUMPAD0 + 8, VK_NUMPAD0 + 8}, {"F11", 0x57, VK_F11, VK_F11},
        {"F12", 0x58, VK_F12, VK_F12}, {"delete", 0xD3, VK_DELETE, VK_DELETE}, {"1", 0x02, '1', '1'},
    };
    for (const Case& c : cases) {
        const KeyInfo* k = key_byname(c.name);
        ASSERT_NE(k, nullptr) << c.name;
        EXPECT_EQ(k->dik, c.dik) << c.name;
        EXPECT_EQ(k->vk, c.vk) << c.name;
        EXPECT_EQ(key_msgvk(*k), c.msgvk) << c.name;
        // Compares pointers: an alias such as "esc" must lead to the very entry its code leads to,
        // not to a copy.
        EXPECT_EQ(key_bydik(c.dik), k) << c.name;
    }
    EXPECT_EQ(key_byname("NOSUCH"), nullptr);
    EXPECT_EQ(key_byname(""), nullptr);
    EXPECT_EQ(key_bydik(0x00), nullptr);
    // Codes beyond one byte must be refused and not wrapped or read past a table.
    EXPECT_EQ(key_bydik(0x300), nullptr);
}

TEST_F(InputTest, KeyMessagesCarryScanCodeExtendedAltAndTransitionBits)
{
    in.key(0x1E, true);   // A
    WinMsg m = one();
    EXPECT_EQ(m.window, 7u);
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wparam, (uint32_t)'A');
    // The low word is the repeat count of 1 and bits 16 to 23 hold scan code 0x1E. Bits 30 and 31
    // are clear because the key was up before and is now going down.
    EXPECT_EQ(m.lparam, 0x001E0001u);
    EXPECT_EQ(in.keydown(0x1E), true);

    in.key(0x1E, true, true);   // auto-repeat: was down before
    // Bit 30 says the key was already down, which adds 0x40000000. The release below sets bit 31
    // as well, giving 0xC0 in the top byte.
    EXPECT_EQ(one().lparam, 0x401E0001u);
    in.key(0x1E, false);
    m = one();
    EXPECT_EQ(m.message, WM_KEYUP);
    EXPECT_EQ(m.lparam, 0xC01E0001u);
    in.key(0x1E, false);   // a release never pressed is dropped
    EXPECT_TRUE(drain().empty());

    in.key(0xC8, true);   // Up: extended
    m = one();
    EXPECT_EQ(m.wparam, VK_UP);
    // Code 0xC8 is 0x48 with 0x80 added for an extended key. The message splits it: 0x48 as the
    // scan code and a separate extended flag.
    EXPECT_EQ(lparam_scan(m.lparam), 0x48u);
    EXPECT_TRUE(lparam_extended(m.lparam));
    in.key(0xC8, false);
    drain();

    // Alt and what is pressed with it are system keys with the context bit.
    in.key(0x38, true);
    m = one();
    EXPECT_EQ(m.message, WM_SYSKEYDOWN);
    EXPECT_EQ(m.wparam, VK_MENU);
    EXPECT_TRUE(lparam_alt(m.lparam));
    in.key(0x3E, true);   // F4
    m = one();
    EXPECT_EQ(m.message, WM_SYSKEYDOWN);
    // F4 is three codes after F1.
    EXPECT_EQ(m.wparam, VK_F1 + 3);
    in.key(0x3E, false);
    EXPECT_EQ(one().message, WM_SYSKEYUP);
    in.key(0x1D, true);   // Ctrl with Alt: plain key messages, context bit still set
    m = one();
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wparam, VK_CONTROL);
    EXPECT_TRUE(lparam_alt(m.lparam));
    in.key(0x1D, false);
    drain();
    in.key(0x38, false);
    EXPECT_EQ(one().message, WM_SYSKEYUP);
    in.key(0x44, true);   // F10 alone is a system key
    EXPECT_EQ(one().message, WM_SYSKEYDOWN);

    uint8_t state[256];
    // The array is indexed by key code, not by virtual key, and 0x80 means down. F10 was never
    // released, so it still shows; Alt was.
    in.keyboard(state);
    EXPECT_EQ(state[0x44], 0x80);
    EXPECT_EQ(state[0x38], 0);
}

// A tap is down for exactly two keyboard reads, however late they come,
// with one down and one up message.
TEST_F(InputTest, ATapIsDownForTwoKeyboardReads)
{
    uint8_t state[256];
    // The default tap lasts two reads. Its down message is posted at once, while the up message
    // waits for the read that uses up the tap.
    in.tap(0x30);
    EXPECT_EQ(one().message, WM_KEYDOWN);
    EXPECT_TRUE(in.keydown(0x30));   // looking is not reading
    in.keyboard(state);
    EXPECT_EQ(state[0x30], 0x80);
    EXPECT_TRUE(drain().empty());
    // The last read of a tap still reports the key as down, although the same call posts the
    // release. Only the next read sees it up.
    in.keyboard(state);
    EXPECT_EQ(state[0x30], 0x80);
    EXPECT_EQ(one().message, WM_KEYUP);
    in.keyboard(state);
    EXPECT_EQ(state[0x30], 0);
    // Let go before it was read: nothing more to release.
    in.tap(0x30);
    // An explicit release cancels the reads the tap had left, so the two reads below must not post
    // a second up message.
    in.key(0x30, false);
    drain();
    in.keyboard(state);
    in.keyboard(state);
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(state[0x30], 0);
    // A long tap: held for as many reads as it asks.
    in.tap(0x30, 5);
    for (int i = 0; i < 5; i++) {
        in.keyboard(state);
        EXPECT_EQ(state[0x30], 0x80) << i;
    }
    in.keyboard(state);
    EXPECT_EQ(state[0x30], 0);
}

// Fast double letters: a tap on a key that a tap still holds is a press of
// its own after a read that saw the key up, not lost in the first one.
TEST_F(InputTest, ATapOnAKeyATapStillHoldsComesAfterItsLetGo)
{
    uint8_t state[256];
    in.tap(0x26);
    in.tap(0x26);
    in.tap(0x26, 1);
    // Two default taps give 80 80 0 each, the one-read tap gives 80 0, and the ninth read finds
    // nothing waiting. The 0 between taps is what lets a game that polls see separate presses.
    const std::vector<uint8_t> seen = {0x80, 0x80, 0, 0x80, 0x80, 0, 0x80, 0, 0};
    std::vector<uint8_t> got;
    for (size_t i = 0; i < seen.size(); i++) {
        in.keyboard(state);
        got.push_back(state[0x26]);
    }
    EXPECT_EQ(got, seen);
    int downs = 0, ups = 0;
    for (const WinMsg& m : drain()) {
        if (m.message == WM_KEYDOWN) {
            downs++;
            // Bit 30 is the previous state; it would be set if a waiting tap began before the key
            // had been let go.
            EXPECT_FALSE((m.lparam >> 30) & 1) << "each press is a new one, not a repeat";
        }
        ups += m.message == WM_KEYUP;
    }
    EXPECT_EQ(downs, 3);
    EXPECT_EQ(ups, 3);
    EXPECT_FALSE(in.keydown(0x26));
}

TEST_F(InputTest, KeyDownsTranslateToCharactersAsOnAUsKeyboard)
{
    // Held keys go down before dik. Ctrl with C gives 3, C being the third letter, and keypad 1
    // gives '1' although Num Lock was not pressed.
    struct Case {
        std::vector<unsigned> held;
        unsigned dik, ch;
    } cases[] = {
        {{}, 0x1E, 'a'}, {{0x2A}, 0x1E, 'A'}, {{0x36}, 0x02, '!'}, {{}, 0x1C, '\r'},
        {{}, 0x39, ' '}, {{0x1D}, 0x2E, 3}, {{}, 0x4F, '1'}, {{}, 0xB5, '/'},
        {{0x2A}, 0x28, '"'}, {{}, 0x0E, '\b'},
    };
    for (const Case& c : cases) {
        for (unsigned h : c.held)
            in.key(h, true);
        in.key(c.dik, true);
        // Held keys post their messages first, so the key under test is the last entry. translate
        // posts its character to the same queue, which must be empty by then for one() to find
        // just that.
        auto v = drain();
        ASSERT_FALSE(v.empty());
        EXPECT_TRUE(in.translate(v.back()));
        WinMsg m = one();
        EXPECT_EQ(m.message, WM_CHAR);
        EXPECT_EQ(m.wparam, c.ch) << c.dik;
        EXPECT_EQ(m.lparam, v.back().lparam);
        // Released in the test itself, since a Shift or Ctrl left down would change the next row's
        // character.
        in.key(c.dik, false);
        for (unsigned h : c.held)
            in.key(h, false);
        drain();
    }
    // Caps Lock toggles letters only; F1 and Alt combinations give none.
    in.key(0x3A, true);
    in.key(0x3A, false);
    in.key(0x1E, true);
    in.key(0x02, true);
    auto v = drain();
    // v holds Caps Lock down and up, then A down and 1 down, so the last two entries are the ones
    // to translate.
    in.translate(v[v.size() - 2]);
    in.translate(v.back());
    auto chars = drain();
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wparam, (uint32_t)'A');
    EXPECT_EQ(chars[1].wparam, (uint32_t)'1');
    EXPECT_TRUE(in.toggled(0x3A));
    EXPECT_FALSE(in.toggled(0x45));
    in.key(0x45, true);   // Num Lock's light, as the library's light switch presses it
    in.key(0x45, true, true);   // auto-repeat does not toggle again
    in.key(0x45, false);
    EXPECT_TRUE(in.toggled(0x45));
    in.key(0x3B, true);
    // False means no character was posted, so a caller can tell that the key has none.
    EXPECT_FALSE(in.translate(drain().back()));
    in.key(0x38, true);
    in.key(0x10, true);
    EXPECT_FALSE(in.translate(drain().back()));
}

TEST_F(InputTest, MouseMessagesAndBufferedChanges)
{
    in.mousemove(100, 50, 4, -2);
    WinMsg m = one();
    EXPECT_EQ(m.message, WM_MOUSEMOVE);
    EXPECT_EQ(lparam_x(m.lparam), 100);
    EXPECT_EQ(lparam_y(m.lparam), 50);
    // Shift is held to show that button messages carry keyboard modifiers too. mouse().mk further
    // down holds the buttons alone.
    in.key(0x2A, true);
    drain();
    in.mousebutton(0, true);
    m = one();
    EXPECT_EQ(m.message, WM_LBUTTONDOWN);
    EXPECT_EQ(m.wparam, MK_LBUTTON | MK_SHIFT);
    in.mousebutton(1, true, true);
    EXPECT_EQ(one().message, WM_RBUTTONDBLCLK);
    in.mousebutton(0, false);
    m = one();
    EXPECT_EQ(m.message, WM_LBUTTONUP);
    // The flags describe the state after the change: the left button is already gone from its own
    // up message.
    EXPECT_EQ(m.wparam, MK_RBUTTON | MK_SHIFT);
    in.mousebutton(0, false);   // already up
    in.mousebutton(3, true);    // no such button
    EXPECT_TRUE(drain().empty());
    EXPECT_EQ(in.mouse().mk, MK_RBUTTON);
    EXPECT_EQ(in.mouse().x, 100);

    MouseEvent ev[8];
    // The move, two presses and one release make four. The repeated release and the button that
    // does not exist are not buffered either. A button of -1 marks a movement.
    ASSERT_EQ(in.mouseread(ev, 8), 4u);
    EXPECT_EQ(ev[0].dx, 4);
    EXPECT_EQ(ev[0].dy, -2);
    EXPECT_EQ(ev[0].button, -1);
    EXPECT_EQ(ev[1].button, 0);
    EXPECT_TRUE(ev[1].down);
    EXPECT_EQ(ev[2].button, 1);
    EXPECT_EQ(ev[3].button, 0);
    EXPECT_FALSE(ev[3].down);
    // Reading takes the changes out, so a second read finds none.
    EXPECT_EQ(in.mouseread(ev, 8), 0u);

    // A full buffer loses its oldest changes.
    for (int i = 0; i < (int)InputState::MOUSE_BUFFER + 3; ++i)
        in.mousemove(i, 0, i + 1, 0);
    // Needs room for at least MOUSE_BUFFER entries, or the count below would be cut short by the
    // array.
    std::vector<MouseEvent> all(100);
    ASSERT_EQ(in.mouseread(all.data(), all.size()), InputState::MOUSE_BUFFER);
    EXPECT_EQ(all[0].dx, 4);
}

TEST_F(InputTest, LosingTheFocusPostsActivationAndLetsKeysGo)
{
    in.key(0x1E, true);
    in.mousebutton(0, true);
    drain();
    in.activate(true);   // no change, no message
    EXPECT_TRUE(drain().empty());
    in.activate(false, true);
    auto v = drain();
    // Only the two activation messages: the held key and button are let go in the polled state
    // without up messages of their own.
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(v[0].wparam, 0u);
    EXPECT_EQ(v[1].message, WM_ACTIVATE);
    // The low word is the activation state and the high word is 1 for a minimised window.
    EXPECT_EQ(v[1].wparam, WA_INACTIVE | 1u << 16);
    EXPECT_FALSE(in.isactive());
    EXPECT_FALSE(in.keydown(0x1E));
    EXPECT_EQ(in.mouse().mk, 0u);
    in.activate(true);
    v = drain();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].wparam, 1u);
    EXPECT_EQ(v[1].wparam, WA_ACTIVE);
    in.close();
    EXPECT_EQ(one().message, WM_CLOSE);
    // Closing without a window is harmless: it posts nothing, where the call above gave WM_CLOSE.
    in.setwindow(0);   // no window: nothing is posted
    in.close();
    EXPECT_TRUE(drain().empty());
}

TEST_F(InputTest, JoysticksReportAxesHatsAndButtonsInDirectInputRanges)
{
    EXPECT_EQ(in.joycount(), 0);
    JoyState s;
    EXPECT_FALSE(in.joystate(0, s));
    JoyInfo info;
    info.name = "Pad";
    info.buttons = 40;   // more than the state holds
    in.joyconnect(2, info);
    // The count is one more than the highest connected number, so a lone pad 2 gives 3 and loops
    // from 0 reach it. Pads 0 and 1 are not connected.
    EXPECT_EQ(in.joycount(), 3);
    ASSERT_TRUE(in.joyinfo(2, info));
    // A device claiming 40 buttons is cut to JOY_BUTTONS, so callers can use the count to index
    // the state.
    EXPECT_EQ(info.buttons, JOY_BUTTONS);
    ASSERT_TRUE(in.joystate(2, s));
    EXPECT_EQ(s.axis[0], JOY_AXIS_CENTRE);
    EXPECT_EQ(s.pov[0], JOY_POV_CENTRED);

    // Axis values outside the range are clamped to its ends, 70000 to the maximum and -5 to the
    // minimum, unlike hats, where a wrong value means centred.
    in.joyaxis(2, 1, 70000);
    in.joyaxis(2, 0, -5);
    // Hats count in hundredths of a degree clockwise from up, so 9000 is right and 36000 is one
    // past the last valid value.
    in.joypov(2, 0, 9000);
    in.joypov(2, 1, 36000);   // out of range: centred
    in.joybutton(2, 31, true);
    in.joybutton(2, 32, true);   // ignored
    in.joyaxis(9, 0, 0);         // not connected: ignored
    ASSERT_TRUE(in.joystate(2, s));
    EXPECT_EQ(s.axis[1], JOY_AXIS_MAX);
    EXPECT_EQ(s.axis[0], JOY_AXIS_MIN);
    EXPECT_EQ(s.pov[0], 9000u);
    EXPECT_EQ(s.pov[1], JOY_POV_CENTRED);
    EXPECT_EQ(s.buttons[31], 0x80);
    EXPECT_FALSE(in.joystate(9, s));
    in.joydisconnect(2);
    EXPECT_EQ(in.joycount(), 0);
}

TEST(MsgQueue, KeepsEachSendersOrderAcrossThreadsAndRefusesWhenFull)
{
    MsgQueue q;
    const int senders = 4, each = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < senders; ++t)
        threads.emplace_back([&q, t] {
            // The message number names the sender and wparam counts its posts. post returns false
            // when the queue is full, so the sender yields and tries the same message again; going
            // on would leave a hole in its sequence.
            for (int i = 0; i < each; ++i)
                while (!q.post({1, WM_USER + (uint32_t)t, (uint32_t)i, 0}))
                    std::this_thread::yield();
        });
    std::vector<int> next(senders, 0);
    int got = 0;
    while (got < senders * each) {
        WinMsg m;
        ASSERT_TRUE(q.wait(m, 5000));
        int t = (int)(m.message - WM_USER);
        // Senders may interleave freely, so each has its own expected number. A lost, doubled or
        // reordered message breaks the sequence at once.
        ASSERT_EQ((int)m.wparam, next[t]) << "sender " << t;
        ++next[t];
        ++got;
    }
    for (auto& th : threads)
        th.join();
    WinMsg m;
    EXPECT_FALSE(q.wait(m, 1));

    for (size_t i = 0; i < MsgQueue::LIMIT; ++i)
        ASSERT_TRUE(q.post({1, WM_USER, 0, 0}));
    // Even WM_CLOSE gets no reserved place in a full queue, and the refused message must not
    // change the size.
    EXPECT_FALSE(q.post({1, WM_CLOSE, 0, 0}));
    EXPECT_EQ(q.size(), MsgQueue::LIMIT);
    q.clear();
    EXPECT_TRUE(q.post({1, WM_CLOSE, 0, 0}));
}

// A frame to show wakes the window thread's wait without a message; the
// nudge is taken by that wait, and a nudge before the wait is not lost.
TEST(MsgQueue, ANudgeEndsOneWaitWithoutAMessage)
{
    MsgQueue q;
    EXPECT_FALSE(q.waitnonempty(1));
    q.nudge();
    // The nudge came before this wait and is remembered. The next wait times out because one nudge
    // ends one wait, and size stays 0 because it is not a message.
    EXPECT_TRUE(q.waitnonempty(5000));
    EXPECT_FALSE(q.waitnonempty(1));
    EXPECT_EQ(q.size(), 0u);
    std::thread other([&q] {
        // The pause gives the main thread time to be inside its wait, so this covers waking a
        // sleeper, not finding an earlier nudge.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        q.nudge();
    });
    // -1 waits without a time limit, so only the other thread's nudge can end it.
    EXPECT_TRUE(q.waitnonempty(-1));
    other.join();
}

} // namespace
