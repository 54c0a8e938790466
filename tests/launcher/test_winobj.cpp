// Window objects on their own threads: placement, text centring, create
// and kill in every state.
#include "launcher/winobj.h"
#include "launcher_ui.h"
#include "platform/thread.h"

namespace {

// Runs window objects through scripts and direct calls and watches them with window_view. Creating
// starts a thread that brings the window up in its own time, so tests wait with shown() before
// they look at it; after a kill they check at once, since nothing may be left running. The fixture
// fixes the screen at 640 by 480 so that placement can be computed, and undoes this before the
// base class tears down.
class WindowObj : public LauncherUi {
protected:
    void SetUp() override
    {
        LauncherUi::SetUp();
        window_set_screen(640, 480);
    }
    void TearDown() override
    {
        window_set_screen(0, 0);
        LauncherUi::TearDown();
    }
    WindowObject* window(const char* name) { return object_as<WindowObject>(object(name)); }
    // Waits (real time, tolerant) until the window shows.
    static bool shown(WindowObject* w)
    {
        // Up to 500 naps of 10 ms, about five seconds, then it gives up so that a window that
        // never comes fails the test instead of hanging it.
        for (int i = 0; i < 500; ++i) {
            if (window_view(w).exists)
                return true;
            plat::sleepms(10);
        }
        return false;
    }
};

TEST_F(WindowObj, DefaultSizeIsCentredAndKillClosesIt)
{
    ASSERT_TRUE(run("object window w; object number c;\n"
                    "w.caption = \"Copying\"; w.text = \"one/ntwo two/nthree\"; w.anim = 1; c.value = w:create();\n"));
    EXPECT_EQ(number("c"), 1);
    WindowObject* w = window("w");
    ASSERT_TRUE(shown(w));
    const WindowView v = window_view(w);
    // Centred on the fixed screen: (640 - 320) / 2 = 160 and (480 - 240) / 2 = 120.
    EXPECT_EQ(v.x, 160);
    EXPECT_EQ(v.y, 120);
    EXPECT_EQ(v.w, 320);
    EXPECT_EQ(v.h, 240);
    // Three lines centred as one block.
    EXPECT_EQ(v.lines, 3);
    EXPECT_EQ(v.text_x, (320 - v.text_w) / 2);
    EXPECT_EQ(v.text_y, (240 - v.text_h) / 2);
    EXPECT_NE(w->window.load(), nullptr);
    EXPECT_NE(w->thread.load(), 0u);

    ASSERT_TRUE(run("object number k; k.value = w:kill();\n"));
    EXPECT_EQ(number("k"), 1);
    EXPECT_FALSE(window_view(w).exists);
    EXPECT_EQ(w->window.load(), nullptr);
    EXPECT_EQ(w->thread.load(), 0u);
    // The frame count can still be read after the kill and shows that the window was drawn at
    // least once.
    EXPECT_GE(window_view(w).frames, 1u);
}

TEST_F(WindowObj, CreateWhileShownFailsAndAfterKillOpensAgain)
{
    ASSERT_TRUE(run("object window w; object number a, b, c, d, e, f;\n"
                    "a.value = w:kill(); b.value = w:create();\n"));
    ASSERT_TRUE(shown(window("w")));
    // All in one script, so the second create follows the kill with no wait between them and must
    // find the object ready for use again.
    ASSERT_TRUE(run("c.value = w:create(); d.value = w:kill(); e.value = w:create();\n"));
    ASSERT_TRUE(shown(window("w")));
    ASSERT_TRUE(run("f.value = w:kill();\n"));
    EXPECT_EQ(number("a"), 0);   // never created
    EXPECT_EQ(number("b"), 1);
    EXPECT_EQ(number("c"), 0);   // already shown
    EXPECT_EQ(number("d"), 1);
    EXPECT_EQ(number("e"), 1);
    EXPECT_EQ(number("f"), 1);
}

TEST_F(WindowObj, KillRightAfterCreateStopsTheThread)
{
    // However early kill comes, the thread it started is stopped.
    auto* w = object_as<WindowObject>(create_object(OT_WINDOW));
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(window_create(w), 1);
        // There is deliberately no wait for the window: the kill may arrive before it exists.
        // Repeating this 20 times lets the two threads meet at different points.
        EXPECT_EQ(window_kill(w), 1);
        EXPECT_FALSE(window_view(w).exists);
        EXPECT_EQ(w->thread.load(), 0u);
        EXPECT_EQ(w->window.load(), nullptr);
    }
}

} // namespace
