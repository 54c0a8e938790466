// Screenshots of memory windows, and the prompts, the message bar and the
// screenshot key on the headless display.
#include "cmn/memdisp.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "font/text.h"
#include "platform/display.h"
#include "testutil.h"
#include "win/abort.h"
#include "win/ddraw.h"
#include "win/file.h"
#include "win/initgrf.h"
#include "win/keys.h"
#include "win/prompt.h"
#include "win/readpix.h"
#include "win/snap.h"
#include "win/startup.h"
#include "win/window.h"
#include "winfixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace shapetest;

namespace {

// Joins two bytes low byte first; the shift binds tighter than the or, so bytes 0x34, 0x12 give
// 0x1234.
uint32_t u16at(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// Both the size and the contents come from the current window, so a window must be selected, with
// its clip already set, before calling this.
std::vector<uint8_t> tgaof()
{
    std::vector<uint8_t> b(tgasize());
    tgafill(b.data());
    return b;
}

using SnapTest = WinFixture;

// Each size is width * height * bytes per pixel plus an 18-byte header. Only depth 8 adds a
// 768-byte palette: 307200 + 18 + 768 = 307986, while depth 16 gives 614400 + 18 = 614418.
TEST_F(SnapTest, SizesFollowTheDepth)
{
    struct Case {
        int depth;
        uint32_t size;
        uint8_t pixeldepth;
    } cases[] = {
        {8, 307986, 8}, {16, 614418, 16}, {15, 614418, 16}, {24, 921618, 24}, {32, 1228818, 32},
    };
    for (const Case& c : cases) {
        WIND* w = current(640, 480, c.depth);
        EXPECT_EQ(tgasize(), c.size) << c.depth;
        removewindow(w);
    }
}

TEST_F(SnapTest, HeaderPaletteAndClippedPixels)
{
    WIND* w = current(200, 100, 8);
    fillwindow(3);
    // Marks the one pixel that will be the top left corner of the clip set next, so the test can
    // tell where the saved pixels start.
    fillrect(10, 20, 1, 1, 254);
    // The maximum edges are exclusive: 110 - 10 gives the width 100 and 70 - 20 the height 50
    // expected in the header.
    CURWIND.minx = 10;
    CURWIND.miny = 20;
    CURWIND.maxx = 110;
    CURWIND.maxy = 70;
    std::vector<uint8_t> b = tgaof();
    ASSERT_EQ(b.size(), 100u * 50 + 18 + 768);
    EXPECT_EQ(b[0], 0);
    EXPECT_EQ(b[1], 1);
    EXPECT_EQ(b[2], 1);
    EXPECT_EQ(u16at(b, 3), 0u);
    EXPECT_EQ(u16at(b, 5), 256u);
    EXPECT_EQ(b[7], 24);
    EXPECT_EQ(u16at(b, 8), 10u);
    EXPECT_EQ(u16at(b, 10), 30u);   // height - clip bottom
    EXPECT_EQ(u16at(b, 12), 100u);
    EXPECT_EQ(u16at(b, 14), 50u);
    EXPECT_EQ(b[16], 8);
    // Bit 5 of the descriptor byte says that rows run from top to bottom, which fits the top left
    // corner being the first pixel stored.
    EXPECT_EQ(b[17], 32);
    // Entry 254 (0xFF123456) as blue, green, red.
    EXPECT_EQ(b[18 + 254 * 3], 0x56);
    EXPECT_EQ(b[18 + 254 * 3 + 1], 0x34);
    EXPECT_EQ(b[18 + 254 * 3 + 2], 0x12);
    // Pixels start at 18 + 768 = 786, after the header and the palette.
    EXPECT_EQ(b[786], 254);   // the clip rectangle's corner comes first
    EXPECT_EQ(b[787], 3);
    removewindow(w);
}

// At depth 16, red moves down one bit (0xF800 to 0x7C00) and green loses its lowest bit (0x07E0 to
// 0x03E0), while blue stays put. Depth 15 is already in the written layout and passes unchanged.
TEST_F(SnapTest, SixteenBitPixelsBecomeFiveFiveFive)
{
    struct Case {
        int depth;
        uint32_t pixel, written;
    } cases[] = {{16, 0xFFFF, 0x7FFF}, {16, 0xF800, 0x7C00}, {16, 0x07E0, 0x03E0}, {16, 0x001F, 0x001F},
                 {15, 0x7FFF, 0x7FFF}};
    for (const Case& c : cases) {
        WIND* w = current(2, 1, c.depth);
        fillwindow(c.pixel);
        std::vector<uint8_t> b = tgaof();
        EXPECT_EQ(b[2], 2);
        EXPECT_EQ(b[16], 16);
        EXPECT_EQ(u16at(b, 18), c.written) << std::hex << c.pixel;
        removewindow(w);
    }
}

TEST_F(SnapTest, WriteTgaSavesTheFileAndFreesItsBlock)
{
    FILE_init(0, 0, 0);
    WIND* w = current(4, 3, 24);
    fillwindow(0x123456);
    int before = blocks();
    testutil::TempDir dir;
    std::string name = dir.path + "/shot.tga";
    ASSERT_EQ(writetga(name.c_str()), 1);
    EXPECT_EQ(blocks(), before);
    std::string file = testutil::readfile(name);
    // Built from the window still selected after the write, so the comparison also depends on
    // writetga leaving the current window and its clip as they were.
    std::vector<uint8_t> want = tgaof();
    EXPECT_EQ(file, std::string(want.begin(), want.end()));
    EXPECT_EQ(CURWIND.base, w->base);   // the current window is back
    FILE_restore();
    removewindow(w);
}

// The headless display at 640 x 480 x 16.
struct PromptTest : ::testing::Test {
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    shapetest::OwnedMemory memory;
    // The memory comes up first and goes down last in TearDown. The mode list must be set on the
    // device before initgraphics asks for 640 x 480 x 16.
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        memory.up(8 << 20);
        setdisplaydevice(plat::display_null());
        displaydevice()->setmodelist({{640, 480, 16, 16, 0}});
        displayflags = 0x45;
        displaypages = 2;
        ASSERT_EQ(initgraphics(640, 480, 16), 1);
        inittext();
        setkeybufsize(32);
        setmousehooks({});
        advanceticks();   // a fresh system tick for the first task pass
    }
    void TearDown() override
    {
        exittext();
        restoregraphics();
        closemainwindow();
        setmousehooks({});
        memory.down();
    }
    // Selects the display only for the one read and unselects it before returning, so tests and
    // system tasks can call it between other drawing steps.
    static uint32_t pixel(int x, int y)
    {
        displaywindow();
        uint32_t v = readpixel(x, y);
        unsetwindow();
        return v;
    }
    static void paint(uint32_t colour)
    {
        displaywindow();
        fillwindow(colour);
        unsetwindow();
    }
};

struct Seen {
    uint32_t outline, inside, outside;
};
// Globals carry the samples and the answer, because a system task is a plain function that
// receives just two integers.
Seen g_seen;
uint32_t g_answer;

// Runs while the prompt waits: what is on the page, then the answer.
int lookandanswer(int32_t, int32_t)
{
    // Must match the box position the test passes to promptbox: x = 176, y = 232. The samples are
    // then (180, 236) on the outline, (177, 233) inside it and (175, 232) just left of the box.
    int x = 640 / 2 - 144, y = 480 / 2 - 8;
    g_seen = {PromptTest::pixel(x + 4, y + 4), PromptTest::pixel(x + 1, y + 1), PromptTest::pixel(x - 1, y)};
    // Queued after the samples are taken, so the prompt cannot end before the page has been looked
    // at.
    keybufput(g_answer, 0x15, 0);
    return 0;
}

TEST_F(PromptTest, BoxIsDrawnWhileWaitingAndTheAreaComesBack)
{
    paint(0x1234);
    g_answer = 'n';
    addsystemtask(lookandanswer, 0, 0);
    EXPECT_EQ(promptbox("PAUSE - PRESS ANY KEY TO RESUME", 640 / 2 - 144, 480 / 2 - 8, 288, 24, 1), 0);
    removesystemtask(lookandanswer);
    EXPECT_EQ(g_seen.outline, rgbto565(0xFFAA0000));
    EXPECT_EQ(g_seen.inside, 0u);
    EXPECT_EQ(g_seen.outside, 0x1234u);
    EXPECT_EQ(pixel(640 / 2 - 144 + 4, 480 / 2 - 8 + 4), 0x1234u);
    EXPECT_EQ(pixel(640 / 2, 480 / 2), 0x1234u);
    // Each pass of the task queues one key, so an empty buffer shows that the prompt consumed the
    // answer and left no second one behind.
    EXPECT_EQ(keybufread(), 0u);
}

TEST_F(PromptTest, AnswersByKeyOrByTheLeftButton)
{
    keybufput('Y', 0x15, 0);
    EXPECT_EQ(promptbox("Exit (Y/N)", 10, 10, 160, 24, 7), 1);
    keybufput('y', 0x15, 0);
    EXPECT_EQ(promptbox("Exit (Y/N)", 10, 10, 160, 24, 7), 1);
    keybufput(27, 1, 0);
    EXPECT_EQ(promptbox("Exit (Y/N)", 10, 10, 160, 24, 7), 0);
    // A button still held from before is waited out first.
    static std::vector<uint32_t> reads;
    // The first two reads are the old press, the zeros its release, and the last 1 the new press
    // that confirms. The list is static so that the hook, a lambda without captures, can reach it.
    reads = {1, 1, 0, 0, 1};
    setmousehooks({nullptr, nullptr, nullptr, []() -> uint32_t {
                       uint32_t v = reads.empty() ? 0 : reads.front();
                       if (!reads.empty())
                           reads.erase(reads.begin());
                       return v;
                   },
                   nullptr});
    EXPECT_EQ(promptbox("Exit (Y/N)", 10, 10, 160, 24, 7), 1);
    // An empty list proves the prompt read past the held button to the fifth value instead of
    // accepting the first.
    EXPECT_TRUE(reads.empty());
    reads = {0, 2};   // the right button ends the wait but does not confirm
    EXPECT_EQ(promptbox("Exit (Y/N)", 10, 10, 160, 24, 7), 0);
}

TEST_F(PromptTest, ExitPromptEndsTheProgramOnYes)
{
    keybufput('n', 0x31, 0);
    exitprompt();
    keybufput('y', 0x15, 0);
    // The threadsafe style runs this test again from its start in the child, so the 'n' prompt
    // above must return there too before the 'y' ends the process.
    EXPECT_EXIT(exitprompt(), testing::ExitedWithCode(0), "");
}

uint32_t g_barpixel;

// One tick a pass; the last passes run while the bar waits.
int tickbytask(int32_t, int32_t)
{
    // Overwritten on every pass, so what remains is the bottom left pixel as the last pass saw it,
    // with the bar up.
    g_barpixel = PromptTest::pixel(0, 479);
    advanceticks();
    return 0;
}

TEST_F(PromptTest, ScreenshotKeyWritesSnapTgaAndShowsTheMessage)
{
    FILE_init(0, 0, 0);
    testutil::TempDir dir;
    std::filesystem::path here = std::filesystem::current_path();
    // The screenshot goes to a relative name, so the working directory is moved into the temporary
    // one and put back before that is deleted.
    std::filesystem::current_path(dir.path);
    paint(0xF800);
    installkeysubs();
    addsystemtask(tickbytask, 0, 0);
    uint32_t start = getticks();
    EXPECT_EQ(applysub(22), 0u);   // Ctrl+V
    removesystemtask(tickbytask);
    EXPECT_GE(getticks() - start, 4u);
    EXPECT_EQ(g_barpixel, 0u);
    std::string file = testutil::readfile(dir.path + "/snap.tga");
    ASSERT_EQ(file.size(), 614418u);
    // The first saved pixel is the painted red 0xF800 in its five-five-five form, just after the
    // 18-byte header.
    EXPECT_EQ((uint8_t)file[18] | (uint8_t)file[19] << 8, 0x7C00);
    EXPECT_EQ(pixel(0, 479), 0xF800u);   // the bar is gone again
    std::filesystem::current_path(here);
    FILE_restore();
    removeallsubs();
}

uint32_t g_headerwhite;

// Esc, after counting the white pixels of the first text row.
uint32_t countandleave()
{
    displaywindow();
    g_headerwhite = 0;
    // Each comparison adds 0 or 1, so the sum is the number of white pixels in the top eight rows.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 640; ++x)
            g_headerwhite += readpixel(x, y) == 0xFFFF;
    unsetwindow();
    return 27;
}

TEST_F(PromptTest, MemoryDisplayDrawsOnTheGameDisplay)
{
    paint(0x1234);
    setfont(builtinfont2d());   // as the library's start-up leaves it
    setkeysource(countandleave);
    memdisplaygame();
    setkeysource(nullptr);
    EXPECT_GT(g_headerwhite, 20u);
    // This point was painted 0x1234 beforehand, so reading 0 shows that the memory display cleared
    // areas far from its text as well.
    EXPECT_EQ(pixel(639, 300), 0u);   // the whole screen is the display's
    EXPECT_EQ(CURWIND.id, 0u);        // no window is left selected
}

} // namespace
