// The control interface (commands, the pad's auto-repeat, key typematic,
// a slot's pad in front-end bits) and the frame's pad events (a press at
// once, the first repeat after 150 ms, then every 60 ms).
#include "fetest.h"
#include "platform/clock.h"
#include "system/ctrl.h"
#include "system/pad.h"
#include "win/keys.h"

using namespace fetest;

namespace {

// Feeds made-up pad words into the control code and checks what comes out at each stage. A test
// sets padword or keyboardword, which readslot hands over as slots 0 and 3; poll() then runs
// commands 2, 3 and 4 and returns a word with presses and repeats in its low half and held bits in
// its high half. PadEvents goes a stage further: after each poll it calls FE_readPads and takes
// the events. The tests share both words, so SetUp clears them before command 0.
uint32_t padword, keyboardword;
uint32_t readslot(int slot)
{
    currentinput.machine = 0;
    return slot == 0 ? padword : slot == 3 ? keyboardword : 0;
}

struct Controls : FrontEnd {
    void SetUp() override
    {
        FrontEnd::SetUp();
        padword = keyboardword = 0;
        FE_setSlotReader(readslot);
        FE_controlCommand(0, nullptr, 0);
    }
    void TearDown() override
    {
        FE_setSlotReader(nullptr);
        setkeysource(nullptr);
        // The typematic test's clock is a local of its body and is gone by now, so the pointer to
        // it must be dropped before anything asks for the time again.
        plat::setgameclock(nullptr);
        FrontEnd::TearDown();
    }
    // One poll and latch; the record's word 3.
    uint32_t poll()
    {
        FE_controlCommand(2, nullptr, 0);
        FE_controlCommand(3, nullptr, 0);
        uint32_t rec[FE_INPUTWORDS];
        FE_controlCommand(4, rec, 0);
        return rec[3];
    }
};

// Fifteen polls pass before the first repeat and five between later ones: 1 + 15 = 16, then 21 and
// 26. The test moves no clock, so the delay is a count of polls.
TEST_F(Controls, AHeldButtonRepeatsInPolls1_16_21_26)
{
    keyboardword = PAD_button(1);
    std::vector<int> reported;
    for (int poll_ = 1; poll_ <= 30; poll_++)
        if (poll() & 0x20)
            reported.push_back(poll_);
    EXPECT_EQ(reported, (std::vector<int>{1, 16, 21, 26}));
    EXPECT_NE(poll() >> 16 & 0x20, 0u) << "held in the high half every poll";
}

TEST_F(Controls, TheRecordExchangesLeftRightAndButtonsZeroAndTwo)
{
    struct Case {
        uint32_t pad, front;
    } cases[] = {{PAD_LEFT, 0x8}, {PAD_RIGHT, 0x4}, {PAD_UP | PAD_DOWN, 0x3}, {PAD_button(0), 0x40},
                 {PAD_button(2), 0x10}, {PAD_button(9), 0x2000}};
    for (const Case& c : cases) {
        FE_resetControls();
        FE_controlCommand(0, nullptr, 0);
        padword = c.pad;
        // On the first poll after a reset a bit is both new and held, so PAD_LEFT gives 0x8 | 0x8
        // << 16 = 0x80008. Without the reset the previous case's pad would still count.
        EXPECT_EQ(poll(), c.front | c.front << 16) << std::hex << c.pad;
    }
    // The keyboard's slot joins the controlling slot's pad.
    FE_resetControls();
    FE_controlCommand(0, nullptr, 0);
    padword = PAD_UP;
    keyboardword = PAD_DOWN;
    EXPECT_EQ(poll() >> 16, 0x3u);
    // Key entry on, with the keyboard busy: the pad's bits are dropped.
    FE_setKeyNavigation(0);
    EXPECT_EQ(poll(), 0u);
}

TEST_F(Controls, CommandsOutsideTheTableAndTheModes)
{
    uint32_t rec[FE_INPUTWORDS];
    padword = PAD_UP;
    poll();
    EXPECT_EQ(FE_controlCommand(16, rec, 5), 0);
    EXPECT_EQ(FE_controlCommand(-1, rec, 5), 0);
    EXPECT_EQ(FE_controlCommand(8, nullptr, 0), 1);
    FE_controlCommand(7, nullptr, 0x102);
    // The mode read back is the low byte of the argument: 0x102 & 0xFF = 2.
    EXPECT_EQ(FE_controlCommand(8, nullptr, 0), 2);
    EXPECT_EQ(poll(), 0u) << "a mode other than 1 leaves the record cleared";
    testing::internal::CaptureStdout();
    for (int c = 9; c <= 15; c++)
        EXPECT_EQ(FE_controlCommand(c, nullptr, 0), 0);
    FE_controlCommand(6, rec, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "RESET CONTROL\nSET CONTROL\nGET CONTROL\nGET LOCAL HK\nGET GLOBAL HK\nGET HOT KEY MACHINE\n"
              "GET LOCAL TEST KEY\nSET CAMERA CALLBACK\n");
}

// Time moves in 30 ms steps, so a delay ends at the first step past it: 1000 ms at 1020. Each
// later wait of 500 ms runs from the repeat before, not from a fixed grid: 1020 + 500 = 1520 is
// met at 1530, then 2030 at 2040 and 2540 at 2550.
TEST_F(Controls, AHeldKeyComesAtOnceAfterASecondThenTwiceASecond)
{
    plat::ManualClock clock(5000);
    plat::setgameclock(&clock);
    setkeysource([]() -> uint32_t { return 'x'; });
    std::vector<uint32_t> taken;
    for (uint32_t ms = 0; ms <= 2600; ms += 30) {
        poll();
        if (FE_takeKey() == 'x')
            taken.push_back(ms);
        clock.advance(30);
    }
    EXPECT_EQ(taken, (std::vector<uint32_t>{0, 1020, 1530, 2040, 2550}));
    // Another key starts afresh.
    setkeysource([]() -> uint32_t { return 'y'; });
    poll();
    EXPECT_EQ(FE_takeKey(), (uint32_t)'y');
    setkeysource(nullptr);
    poll();
    EXPECT_FALSE(FE_keyReady());
}

// Left and right together come out as right alone (0x4), and bits without a counterpart, such as
// button 3, as 0. Button 0 is 0x10 here but 0x40 in the polled record.
TEST_F(Controls, ASlotsPadInFrontEndBits)
{
    struct Case {
        uint32_t pad, front;
    } cases[] = {
        {PAD_UP, 0x1},          {PAD_DOWN, 0x2},          {PAD_LEFT, 0x8},           {PAD_RIGHT, 0x4},
        {PAD_LEFT | PAD_RIGHT, 0x4}, {PAD_button(0), 0x10}, {PAD_button(1), 0x20},    {PAD_button(2), 0x40},
        {PAD_button(3), 0},     {PAD_button(6), 0x200},   {PAD_button(7), 0x400},    {PAD_button(8), 0x100},
        {PAD_button(9), 0x80},  {0x4000, 1u << 31},       {0x200000, 1u << 31},      {0x400000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FE_mapSlotBits(c.pad), c.front) << std::hex << c.pad;
    padword = PAD_button(9);
    EXPECT_EQ(FE_readSlotPad(0), 0x80u);
}

// The frame's pad events, 3 clock steps a frame (30 ms at 33 1/3 frames a
// second).
struct PadEvents : Controls {
    // Returns the frames, counted from 0, that had an event. The pad word stays set afterwards, so
    // a test calls run(0, 1) to release it before a press that must count as new.
    std::vector<int> run(uint32_t word, int frames)
    {
        std::vector<int> events;
        padword = word;
        for (int f = 0; f < frames; f++) {
            poll();
            FE_readPads();
            if (FE_takePadEdges())
                events.push_back(f);
        }
        return events;
    }
};

TEST_F(PadEvents, APressAtOnceThenRepeatsAfter150msEvery60ms)
{
    // At 30 ms a frame, 150 ms is frame 5, and each further 60 ms is two frames: 7, 9, 11.
    EXPECT_EQ(run(PAD_DOWN, 12), (std::vector<int>{0, 5, 7, 9, 11}));
    run(0, 1);
    EXPECT_EQ(run(PAD_button(0), 8), (std::vector<int>{0})) << "buttons do not repeat";
    run(0, 1);
    EXPECT_EQ(run(PAD_DOWN | PAD_button(8), 8), (std::vector<int>{0})) << "held with 0x1000 the repeats are quiet";
    run(0, 1);
    FE_setPadRepeatMode(1);
    // Frame 0 presses, frame 1 ends the press, and frame 2 sees the held direction as a new one,
    // hence every second frame.
    EXPECT_EQ(run(PAD_DOWN, 6), (std::vector<int>{0, 2, 4})) << "mode 1 ends the press at the next frame";
}

// A held direction's repeats are quiet while the buttons held with it are
// exactly 0x1000 or exactly 0x2000 (Start); any other buttons let them come.
TEST_F(PadEvents, RepeatsAreQuietWhileExactlyOneOfTheTwoButtonsIsHeld)
{
    // Buttons 8 and 9 are 0x1000 and 0x2000 in the record. Held together they make 0x3000, which
    // equals neither, so the repeats come.
    const std::vector<int> quiet = {0}, repeating = {0, 5, 7, 9, 11};
    struct Case {
        uint32_t buttons;
        const std::vector<int>& events;
    } cases[] = {{PAD_button(8), quiet}, {PAD_button(9), quiet}, {PAD_button(8) | PAD_button(9), repeating},
                 {PAD_button(1), repeating}, {PAD_button(9) | PAD_button(1), repeating}};
    for (const Case& c : cases) {
        run(0, 1);
        EXPECT_EQ(run(PAD_DOWN | c.buttons, 12), c.events) << std::hex << c.buttons;
    }
}

TEST_F(PadEvents, AHeldButtonBlocksANewPressUnlessModeOne)
{
    // The second frame makes the button held rather than new, so the next run tests the direction
    // alone.
    run(PAD_button(1), 2);
    EXPECT_EQ(run(PAD_button(1) | PAD_UP, 1), (std::vector<int>{}));
    run(0, 1);
    FE_setPadRepeatMode(1);
    run(PAD_button(1), 2);
    EXPECT_EQ(run(PAD_button(1) | PAD_UP, 1), (std::vector<int>{0}));
}

TEST_F(PadEvents, TheEventsWordInFrontEndBits)
{
    struct Case {
        uint32_t word, front;
    } cases[] = {{0x0010, 0x0040}, {0x0040, 0x0010}, {0x0020, 0x0020}, {0x0200, 0x0400}, {0x0400, 0x0200},
                 {0x0800, 0x0400}, {0x1000, 0x0100}, {0x2000, 0x0080}, {0x0080, 0}, {0x0100, 0}, {0xF, 0xF}};
    for (const Case& c : cases)
        EXPECT_EQ(FE_mapPadBits(c.word), c.front) << std::hex << c.word;
    padword = PAD_button(0);
    poll();
    FE_readPads();
    EXPECT_EQ(FE_takePadEdges(), 0x10u) << "the pad's first button is A";
    EXPECT_EQ(FE_takePadEdges(), 0u) << "once per event";
    // Taking the edges clears only the edges; the held word still shows the button.
    EXPECT_EQ(FE_takePadHeld(), 0x10u);
}

} // namespace
