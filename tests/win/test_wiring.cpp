// The display layer and the window descriptors connected: graphics start-up
// makes the page windows, drawing through them reaches the presented frame.
#include "cmn/createw.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "platform/display.h"
#include "testutil.h"
#include "win/ddlock.h"
#include "win/ddraw.h"
#include "win/dispwind.h"
#include "win/initgrf.h"
#include "win/pageflip.h"
#include "win/startup.h"
#include "win/window.h"
#include "winfixture.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

struct WiredDisplay : ::testing::Test {
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    Display* d = nullptr;
    shapetest::OwnedMemory memory;

    void SetUp() override
    {
        // Memory comes first, and whatever an earlier test left of the graphics and main window is
        // put away before the new display takes over.
        memory.up(4 << 20);
        restoregraphics();
        closemainwindow();
        setdisplaydevice(display_null());
        d = displaydevice();
        // The one mode on offer is the one the tests ask initgraphics for.
        d->setmodelist({{640, 480, 16, 16, 0}});
        displayflags = 0x45;
        displaypages = 2;
    }
    void TearDown() override
    {
        // Graphics go down before the memory, because the row space restoregraphics frees lives in
        // it.
        restoregraphics();
        closemainwindow();
        displayflags = 0x45;
        memory.down();
    }
    // Fills page 2 red through the window functions and shows it.
    void drawredandflip()
    {
        ASSERT_EQ(displaywindow2(), 1);
        // Compared with each other and not with 1, because the back page may be plain memory with
        // no surface to lock.
        EXPECT_EQ(issurfacelocked(), ddrawsurfacelocked());
        // Pure red is 0xF800 in 565, and its full five bits come back as 255 in the frame.
        fillrect(0, 0, 640, 480, rgbto565(0xFFFF0000));
        unsetwindow();
        EXPECT_EQ(issurfacelocked(), 0);
        uint64_t n = d->presented();
        pageflip();
        EXPECT_EQ(d->presented(), n + 1);
        Frame f = d->lastframe();
        ASSERT_GE(f.rgb.size(), 3u);
        EXPECT_EQ(f.rgb[0], 255);
        EXPECT_EQ(f.rgb[1], 0);
        // The red byte of the last pixel; together with the first it shows that the fill reaches
        // both ends of the page.
        EXPECT_EQ(f.rgb[f.rgb.size() - 3], 255);
    }
};

TEST_F(WiredDisplay, PagesAreWindowsOverTheDisplaySurfaces)
{
    ASSERT_EQ(initgraphics(640, 480, 16), 1);
    WIND* p1 = getpage1window();
    WIND* p2 = getpage2window();
    EXPECT_EQ(windisplay.page1, p1);
    EXPECT_EQ(windisplay.page2, p2);
    EXPECT_EQ(p1->id, WIND_ID);
    EXPECT_EQ(p1->surface, windisplay.primary);
    EXPECT_EQ(p2->surface, windisplay.back);
    EXPECT_EQ(p2->kind, WIND_VIDEO);
    EXPECT_EQ(p2->width, 640);
    ASSERT_NE(p2->rowtable, nullptr);
    // A lock hands the surface memory to the descriptor.
    ASSERT_EQ(displaywindow2(), 1);
    EXPECT_EQ(windisplay.locked.load(), windisplay.back);
    // The window draws through the pointer the lock returned, so it is good only until unsetwindow
    // gives up the lock.
    EXPECT_EQ(CURWIND.base, windisplay.lockptr);
    EXPECT_EQ(issurfacelocked(), 1);
    unsetwindow();
    EXPECT_EQ(windisplay.locked.load(), nullptr);
    drawredandflip();
}

TEST_F(WiredDisplay, ALibraryBackPageIsCopiedToTheScreen)
{
    displayflags = 0x45 | DISPLAY_LIBBACK;
    ASSERT_EQ(initgraphics(640, 480, 16), 1);
    ASSERT_NE(windisplay.page2, nullptr);
    // No back surface exists in this mode: page 2 lies in library memory, yet the flip must still
    // bring it to the screen.
    EXPECT_EQ(windisplay.back, nullptr);
    EXPECT_EQ(windisplay.page2->kind, WIND_MEMORY);
    drawredandflip();
}

TEST_F(WiredDisplay, AFailedRelockLeavesTheFallbackWindowCurrent)
{
    ASSERT_EQ(initgraphics(640, 480, 16), 1);
    WIND* f = getfallbackwindow();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(displaywindow2(), 1);
    // With its memory moved, the locked back page cannot be locked again: surfacebreather returns
    // 0, and the current window takes the fallback's width and base.
    d->movememory(windisplay.back);
    EXPECT_EQ(surfacebreather(), 0);
    EXPECT_EQ(ddrawsurfacelocked(), 0);
    EXPECT_EQ(CURWIND.width, f->width);
    EXPECT_EQ(CURWIND.base, f->base);
}

TEST_F(WiredDisplay, RestoringGraphicsFreesTheRowSpaceAndFallback)
{
    ASSERT_EQ(initgraphics(640, 480, 16), 1);
    EXPECT_EQ(hasrowspace(), 1);
    ASSERT_NE(getfallbackwindow(), nullptr);
    restoregraphics();
    EXPECT_EQ(existingfallbackwindow(), nullptr);
    EXPECT_EQ(hasrowspace(), 0);
}

} // namespace
