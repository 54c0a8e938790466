// Button layouts along each side, the logo's place, and the countdown.
#include "launcher/dlglayout.h"

#include <gtest/gtest.h>

namespace {

// Checks the dialog's arithmetic with no window open. layout_dialog takes a side, the client
// rectangle, the buttons and the logo, and writes the computed places back into the buttons and
// logo. The countdown is stepped by calling tick directly, so no clock is involved. Button sizes
// are given one less than they measure: 99 by 39 counts as 100 by 40.
std::vector<LayoutButton> three(int w, int h)
{
    std::vector<LayoutButton> v(3);
    for (LayoutButton& b : v)
        b.w = w, b.h = h;
    return v;
}

TEST(DialogLayout, BottomOfThreeOn640)
{
    auto b = three(99, 39);   // measured 100 x 40
    LayoutLogo logo{true, 30, 20};
    layout_dialog(LAYOUT_BOTTOM, LayoutRect{0, 0, 640, 480}, b, logo);
    // d = 641 / 4 = 160: bottom centres at x 160, 320, 480, y 430.
    const int centres[] = {160, 320, 480};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b[i].left, centres[i] - 50) << i;
        EXPECT_EQ(b[i].top, 430 - 40) << i;
        EXPECT_EQ(b[i].x, b[i].left);
        EXPECT_EQ(b[i].y, b[i].top);
    }
    EXPECT_EQ(logo.left, 50);
    EXPECT_EQ(logo.top, 50);
}

TEST(DialogLayout, EachSide)
{
    // The step is the client side plus one, divided by the visible buttons plus one: 401 / 3 = 133
    // across and 301 / 3 = 100 down. Half the button is then taken off, so the second one on top
    // starts at 266 - 10 = 256.
    struct Case {
        int layout;
        int left0, top0, left1, top1;   // first two buttons
        int logo_left, logo_top;
    };
    // Client 400 x 300, buttons measured 20 x 10, logo 30 x 20, two visible.
    const Case cases[] = {
        {LAYOUT_TOP, 133 - 10, 50, 266 - 10, 50, 50, 300 - 20 - 51},
        {LAYOUT_LEFT, 50, 100 - 5, 50, 200 - 5, 400 - 30 - 51, 50},
        {LAYOUT_BOTTOM, 133 - 10, 250 - 10, 266 - 10, 250 - 10, 50, 50},
        {LAYOUT_RIGHT, 350 - 20, 100 - 5, 350 - 20, 200 - 5, 50, 50},
    };
    for (const Case& c : cases) {
        std::vector<LayoutButton> b(3);
        for (LayoutButton& x : b)
            x.w = 19, x.h = 9;
        b[1].visible = false;   // hidden: no step, not moved
        b[1].left = 7, b[1].top = 8;
        LayoutLogo logo{true, 30, 20};
        layout_dialog(c.layout, LayoutRect{0, 0, 400, 300}, b, logo);
        EXPECT_EQ(b[0].left, c.left0) << c.layout;
        EXPECT_EQ(b[0].top, c.top0) << c.layout;
        // The third button takes the second place because the hidden one uses no step.
        EXPECT_EQ(b[2].left, c.left1) << c.layout;
        EXPECT_EQ(b[2].top, c.top1) << c.layout;
        EXPECT_EQ(b[1].left, 7) << c.layout;
        EXPECT_EQ(logo.left, c.logo_left) << c.layout;
        EXPECT_EQ(logo.top, c.logo_top) << c.layout;
    }
}

TEST(DialogLayout, ManualTakesTheEdgeOffBorderedButtons)
{
    std::vector<LayoutButton> b(2);
    b[0].x = 100, b[0].y = 60, b[0].border = true;
    b[1].x = 10, b[1].y = 20, b[1].border = false;
    LayoutLogo logo;
    layout_dialog(LAYOUT_MANUAL, LayoutRect{0, 0, 640, 480}, b, logo);
    EXPECT_EQ(b[0].left, 100 - DIALOG_EDGE);
    EXPECT_EQ(b[0].top, 60 - DIALOG_EDGE);
    EXPECT_EQ(b[1].left, 10);
    EXPECT_EQ(b[1].top, 20);
    // If the shifted place were stored, each further layout would move the button by another edge.
    EXPECT_EQ(b[0].x, 100);   // not written back
}

TEST(DialogLayout, WindowPlace)
{
    int x, y;
    dialog_window_place(640, 480, 400, 300, &x, &y);
    // Centring would give 120 here, but a 640 by 480 screen gets a fixed corner. The larger screen
    // does centre: (1024 - 400) / 2 = 312.
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, -3);
    dialog_window_place(1024, 768, 400, 300, &x, &y);
    EXPECT_EQ(x, 312);
    EXPECT_EQ(y, 234);
}

TEST(Countdown, TenExpiresOnTheEleventhTickAndMovementRestartsIt)
{
    Countdown c;
    c.start(10);
    int ticks = 0;
    while (!c.tick())
        ++ticks;
    // The loop counts the ticks that did not expire, ten of them, and the one that ended it makes
    // eleven.
    EXPECT_EQ(ticks + 1, 11);

    c.start(3);
    c.tick(), c.tick(), c.tick();
    c.touch();
    EXPECT_EQ(c.left, 3);
    Countdown off;
    // Starting from zero switches the countdown off instead of expiring at once.
    off.start(0);
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(off.tick());
}

} // namespace
