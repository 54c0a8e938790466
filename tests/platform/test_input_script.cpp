#include "platform/display.h"
#include "platform/input_script.h"

#include "testutil.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;

TEST(InputScript, EveryFormParsesIntoTimedEventsInPlayingOrder)
{
    const char* text =
        "# a match kick-off\n"
        "500 key RETURN press\n"
        "100 key 0xC8 down   # Up arrow\n"
        "100 key vk_escape up\r\n"
        "\n"
        "200 pad 1 button 9 press 40\n"
        "200 pad 1 axis x 0\n"
        "200 pad 1 axis 7 65535\n"
        "210 pad 1 pov 0 27000\n"
        "220 pad 1 pov 0 centre\n"
        "0 pad 3 connect 4\n"
        "900 pad 3 disconnect\n"
        "300 mouse move 320 -5\n"
        "300 mouse right press 10\n"
        "400 deactivate minimised\n"
        "410 activate\n"
        "1000 close\n"
        "450 key B tap\n"
        "460 key C tap 40\n";
    InputScript s;
    std::string err;
    ASSERT_TRUE(inputscript_parse(text, s, err)) << err;
    struct Want {
        uint32_t ms;
        ScriptKind kind;
        int64_t a, b, c;
        int line;
    } want[] = {
        {0, SCR_PADCONNECT, 3, 4, 0, 11},
        {100, SCR_KEY, 0xC8, 1, 0, 3},
        {100, SCR_KEY, 0x01, 0, 0, 4},
        {200, SCR_PADBUTTON, 1, 9, 1, 6},
        {200, SCR_PADAXIS, 1, 0, 0, 7},
        {200, SCR_PADAXIS, 1, 7, 65535, 8},
        {210, SCR_PADPOV, 1, 0, 27000, 9},
        {220, SCR_PADPOV, 1, 0, 0xFFFFFFFF, 10},
        {240, SCR_PADBUTTON, 1, 9, 0, 6},
        {300, SCR_MOUSEMOVE, 320, -5, 0, 13},
        {300, SCR_MOUSEBUTTON, 1, 1, 0, 14},
        {310, SCR_MOUSEBUTTON, 1, 0, 0, 14},
        {400, SCR_ACTIVATE, 0, 1, 0, 15},
        {410, SCR_ACTIVATE, 1, 0, 0, 16},
        {450, SCR_KEYTAP, 0x30, 2, 0, 18},
        {460, SCR_KEYTAP, 0x2E, 40, 0, 19},
        {500, SCR_KEY, 0x1C, 1, 0, 2},
        {600, SCR_KEY, 0x1C, 0, 0, 2},
        {900, SCR_PADDISCONNECT, 3, 10, 0, 12},
        {1000, SCR_CLOSE, 0, 0, 0, 17},
    };
    ASSERT_EQ(s.events.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const ScriptEvent& e = s.events[i];
        EXPECT_EQ(e.ms, want[i].ms) << i;
        EXPECT_EQ(e.kind, want[i].kind) << i;
        EXPECT_EQ(e.a, want[i].a) << i;
        EXPECT_EQ(e.b, want[i].b) << i;
        EXPECT_EQ(e.c, want[i].c) << i;
        EXPECT_EQ(e.line, want[i].line) << i;
    }
    EXPECT_EQ(s.autopads, 1u << 1);   // pad 3 has its own connect line
}

TEST(InputScript, MalformedLinesAreRefusedNamingTheLine)
{
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"key A down", "bad time 'key'"},
        {"-5 key A down", "time out of range"},
        {"99999999999 key A down", "time out of range"},
        {"10 key NOPE down", "unknown key 'NOPE'"},
        {"10 key 0x100 down", "key code out of range"},
        {"10 key A", "missing down, up or press"},
        {"10 key A sideways", "expected down, up or press, not 'sideways'"},
        {"10 key A down now", "unexpected 'now'"},
        {"10 key A press -1", "hold time out of range"},
        {"2147483600 key A press 100", "release time out of range"},
        {"10 pad 16 button 0 down", "pad number out of range"},
        {"10 pad 0 button 32 down", "button out of range"},
        {"10 pad 0 axis w 5", "bad axis 'w'"},
        {"10 pad 0 axis x 65536", "axis value out of range"},
        {"10 pad 0 pov 4 0", "hat out of range"},
        {"10 pad 0 pov 0 36000", "hat value out of range"},
        {"10 pad 0 connect 33", "button count out of range"},
        {"10 pad 0 wiggle", "unknown pad action 'wiggle'"},
        {"10 mouse move 5", "missing y"},
        {"10 mouse side down", "unknown mouse action 'side'"},
        {"10 deactivate later", "expected 'minimised' after deactivate"},
        {"10 jump", "unknown event 'jump'"},
        {"10 key 12x down", "bad key code '12x'"},
        {"after", "missing mark"},
        {"after SC02 now", "expected 'until' after the mark"},
        {"after SC02 until", "missing mark"},
        {"after SC02 until SC03 now", "unexpected 'now'"},
        {"gap -1", "reads out of range"},
        {"10 key A tap 256", "reads out of range"},
        {"10 key A tap 3 4", "unexpected '4'"},
    };
    for (const Case& c : cases) {
        std::string text = "0 key A down\n# comment\n" + std::string(c.line) + "\n20 close\n";
        InputScript s;
        std::string err;
        EXPECT_FALSE(inputscript_parse(text, s, err)) << c.line;
        EXPECT_EQ(err.rfind(std::string("line 3: ") + c.message, 0), 0u) << c.line << " -> " << err;
    }
    InputScript s;
    std::string err;
    EXPECT_FALSE(inputscript_parse(std::string("0 close\n") + std::string(2000, 'x'), s, err));
    EXPECT_EQ(err, "line 2: line longer than 1024 characters");
    EXPECT_FALSE(inputscript_parse(std::string("0 close\0", 8), s, err));
    EXPECT_NE(err.find("NUL"), std::string::npos);
}

// Plays a script through the null display with a hand-driven clock.
TEST(InputScript, TheDisplayPlaysEachEventWhenItsTimeComes)
{
    auto d = display_null();
    uint64_t now = 5000;
    d->setclock([&now] { return now; });
    InputScript s;
    std::string err;
    ASSERT_TRUE(inputscript_parse("100 key SPACE press 50\n"
                                  "120 pad 0 button 2 down\n"
                                  "130 pad 0 axis y 0\n"
                                  "400 close\n",
                                  s, err))
        << err;
    d->setscript(std::move(s));
    uint32_t win = d->openwindow(640, 480, true, "Kesto");   // time 0 of the script
    ASSERT_NE(win, 0u);
    EXPECT_EQ(d->input().joycount(), 1);   // the script's pad is there from the start

    WinMsg m;
    now += 99;
    EXPECT_FALSE(d->getmessage(m, 0));
    EXPECT_FALSE(d->input().keydown(0x39));
    now += 1;
    ASSERT_TRUE(d->getmessage(m, 0));
    EXPECT_EQ(m.window, win);
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wparam, VK_SPACE);
    EXPECT_TRUE(d->input().keydown(0x39));

    now += 30;   // 130: the pad's button and axis, no message for them
    EXPECT_FALSE(d->getmessage(m, 0));
    JoyState js;
    ASSERT_TRUE(d->input().joystate(0, js));
    EXPECT_EQ(js.buttons[2], 0x80);
    EXPECT_EQ(js.axis[1], 0);

    now += 20;   // 150: Space comes up
    ASSERT_TRUE(d->getmessage(m, 0));
    EXPECT_EQ(m.message, WM_KEYUP);
    now += 1000;
    ASSERT_TRUE(d->getmessage(m, 0));
    EXPECT_EQ(m.message, WM_CLOSE);
    EXPECT_FALSE(d->getmessage(m, 0));
}

// Over a clock that moves in steps only the input's reader plays the
// script, and it can tell when the window thread has handled what came of it.
TEST(InputScript, WithPumpingOffOnlyTheReaderPlaysAndSeesItsMessagesHandled)
{
    auto d = display_null();
    uint64_t now = 5000;
    d->setclock([&now] { return now; });
    d->setpumpscript(false);
    InputScript s;
    std::string err;
    ASSERT_TRUE(inputscript_parse("100 key A press 50\n", s, err)) << err;
    d->setscript(std::move(s));
    ASSERT_NE(d->openwindow(640, 480, false, "Kesto"), 0u);
    WinMsg m;
    EXPECT_FALSE(d->getmessage(m, 0));
    EXPECT_TRUE(d->messageshandled());
    now += 100;
    EXPECT_FALSE(d->getmessage(m, 0)) << "the window thread's pump plays nothing";
    EXPECT_FALSE(d->input().keydown(0x1E));
    d->playscript();
    EXPECT_TRUE(d->input().keydown(0x1E));
    EXPECT_FALSE(d->messageshandled()) << "the key's message waits";
    ASSERT_TRUE(d->getmessage(m, 0));
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_FALSE(d->messageshandled()) << "taken, its handler not yet done";
    EXPECT_FALSE(d->getmessage(m, 0));
    EXPECT_TRUE(d->messageshandled());
    d->setpumpscript(true);
    now += 50;
    ASSERT_TRUE(d->getmessage(m, 0));
    EXPECT_EQ(m.message, WM_KEYUP);
}

// A script played through the null display on a hand-driven clock; at()
// moves the clock and takes every message due.
struct Scripted {
    std::unique_ptr<Display> d = display_null();
    uint64_t now = 0;
    InputScript s;
    explicit Scripted(const char* text)
    {
        d->setclock([this] { return now; });
        std::string err;
        EXPECT_TRUE(inputscript_parse(text, s, err)) << err;
        d->setscript(s);
        EXPECT_NE(d->openwindow(640, 480, true, "Kesto"), 0u);
    }
    void at(uint64_t ms)
    {
        now = ms;
        WinMsg m;
        while (d->getmessage(m, 0)) {
        }
    }
    bool down(unsigned dik) const { return d->input().keydown(dik); }
};

// Lines after "after MARK" wait for the mark, named after the lines before
// began, and count their time from the moment it is seen.
TEST(InputScript, LinesAfterAMarkWaitForItAndCountFromIt)
{
    Scripted t("100 key A press\n"
               "after TMK2\n"
               "50 key B press\n"
               "after TMK3\n"
               "0 key C press\n");
    ASSERT_EQ(t.s.marks, (std::vector<std::string>{"TMK2", "TMK3"}));
    // Named before the lines waiting for TMK2 began: it does not count.
    inputscript_mark("TMK3");
    t.at(150);
    EXPECT_TRUE(t.down(0x1E));
    t.at(1000);
    EXPECT_FALSE(t.down(0x1E));
    EXPECT_FALSE(t.down(0x30));   // B waits
    inputscript_mark("TMK2");
    t.at(1010);   // seen now: B at 1060
    t.at(1059);
    EXPECT_FALSE(t.down(0x30));
    t.at(1060);
    EXPECT_TRUE(t.down(0x30));
    t.at(5000);
    EXPECT_FALSE(t.down(0x30));
    EXPECT_FALSE(t.down(0x2E));   // the earlier TMK3 is spent
    inputscript_mark("TMK3");
    t.at(5001);
    EXPECT_TRUE(t.down(0x2E));
}

// "until END": the stage's presses not yet played once END is named are
// dropped, save the let-go of a key held down.
TEST(InputScript, AStagesRestIsDroppedOnceItsEndIsNamed)
{
    Scripted t("after TMK4 until TMK5\n"
               "100 key A tap\n"
               "200 key B press 1000\n"
               "2000 key C tap\n"
               "after TMK5\n"
               "100 key D tap\n");
    ASSERT_EQ(t.s.ends, (std::vector<std::string>{"TMK5", ""}));
    inputscript_mark("TMK4");
    t.at(10);
    t.at(300);
    EXPECT_TRUE(t.down(0x1E));    // A, tapped
    EXPECT_TRUE(t.down(0x30));    // B, held
    inputscript_mark("TMK5");
    t.at(400);
    EXPECT_FALSE(t.down(0x30));   // let go at once
    t.at(3000);
    EXPECT_FALSE(t.down(0x2E));   // C dropped
    EXPECT_TRUE(t.down(0x20));    // D, from TMK5 at 400
}

// "gap N": a line plays once it is due and the game has read the keyboard
// N times since the line before played.
TEST(InputScript, AGapWaitsForTheGamesKeyboardReads)
{
    Scripted t("gap 3\n"
               "10 key A tap 1\n"
               "20 key B tap 1\n");
    uint8_t state[256];
    t.at(100);
    EXPECT_TRUE(t.down(0x1E));
    EXPECT_FALSE(t.down(0x30));   // due, but nothing read yet
    t.d->input().keyboard(state);
    t.d->input().keyboard(state);
    t.at(200);
    EXPECT_FALSE(t.down(0x1E));
    EXPECT_FALSE(t.down(0x30));
    t.d->input().keyboard(state);
    t.at(300);
    EXPECT_TRUE(t.down(0x30));
}

TEST(InputScript, RealTimePlaybackWakesAWaitingWindowThread)
{
    auto d = display_null();
    InputScript s;
    std::string err;
    ASSERT_TRUE(inputscript_parse("30 key ESCAPE down\n", s, err));
    d->setscript(std::move(s));
    ASSERT_NE(d->openwindow(640, 480, false, "Kesto"), 0u);
    WinMsg m;
    ASSERT_TRUE(d->getmessage(m, 2000));   // tolerant: only that it comes, not when
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wparam, VK_ESCAPE);
}

TEST(InputScript, LoadingNamesTheFile)
{
    testutil::TempDir t;
    InputScript s;
    std::string err;
    EXPECT_FALSE(inputscript_load(t / "none.txt", s, err));
    EXPECT_EQ(err, t / "none.txt" + ": cannot open the input script");
    testutil::writefile(t / "ok.txt", "10 key F1 press\n");
    ASSERT_TRUE(inputscript_load(t / "ok.txt", s, err)) << err;
    EXPECT_EQ(s.events.size(), 2u);
}

} // namespace
