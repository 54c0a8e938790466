// The binder's host filled from the display library: its hooks steer the
// library's graphics calls, its state and tasks are the library's own.
#include "7limra/glimrawire.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "cmn/systask.h"
#include "win/initgrf.h"
#include "win/pageflip.h"
#include "win/window.h"

#include <gtest/gtest.h>

namespace {

std::atomic<int> g_starts{0}, g_restores{0}, g_flips{0};
int hostedtask(int, int) { return 0; }

struct DisplayHost : ::testing::Test {
    GLIMRA_HOST saved = GLIMRA_host;
    void SetUp() override { GLIMRA_host = GLIMRA_displayhost(); }
    void TearDown() override
    {
        GLIMRA_host.installhooks(nullptr);
        GLIMRA_host = saved;
    }
};

TEST_F(DisplayHost, InstalledHooksTakeOverTheGraphicsCallsUntilRemoved)
{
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
    EXPECT_EQ(w * 1000 + h, 512384);
    EXPECT_EQ(GLIMRA_host.displayflags(), displayflags.load());

    GLIMRA_host.addsystemtask(hostedtask, 3, 0);
    int found = -1;
    for (int i = 0; i < SYSTASK_SLOTS; i++)
        if (getsystemtask(i).func == hostedtask)
            found = i;
    ASSERT_GE(found, 0);
    EXPECT_EQ(getsystemtask(found).period, 3);
    GLIMRA_host.removesystemtask(hostedtask);
    EXPECT_EQ(getsystemtask(found).func, nullptr);
}

TEST_F(DisplayHost, PageWindowsAreDescriptorsOverTheDriversPixels)
{
    EXPECT_EQ(GLIMRA_host.page1window(), getpage1window());
    if (!memclasses[0].load())
        initmem(1 << 20);
    bool hadrows = hasrowspace() != 0;
    if (!hadrows)
        GLIMRA_host.initrow();
    uint16_t pixels[8][20] = {};   // rows padded to 40 bytes
    GLIMRA_PAGE page = {3, pixels, 40, 16, 8, 16, 0x78, 16, nullptr};
    WIND w = {};
    GLIMRA_host.fillpagewindow(&w, &page);
    ASSERT_EQ(w.id, WIND_ID);
    int kind = 0;
    void* surface = &kind;
    GLIMRA_host.windowinfo(&w, &kind, &surface);
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(surface, nullptr);
    ASSERT_EQ(setwindow(&w), 1);
    fillrect(0, 0, 16, 8, 0xF800);
    unsetwindow();
    EXPECT_EQ(pixels[7][15], 0xF800);
    EXPECT_EQ(pixels[7][16], 0);   // the padding stays
    GLIMRA_host.freepagetables(&w);
    EXPECT_EQ(w.rowtable, nullptr);
    if (!hadrows)
        freerowspace();
}

} // namespace
