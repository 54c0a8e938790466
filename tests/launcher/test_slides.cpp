// Slide shows on the test clock, ended by keys and clicks; movies, which
// cannot play here, fail with the failure result.
#include "bmpbuild.h"
#include "launcher/slides.h"
#include "launcher_ui.h"

namespace {

// Puts three solid pictures in the test folder, red, green and blue at half strength, so a test
// can tell from the last frame which one was shown.
class Slides : public LauncherUi {
protected:
    void SetUp() override
    {
        LauncherUi::SetUp();
        testutil::writefile(dir / "1.bmp", bmpbuild::solid8(40, 30, 0x800000));
        testutil::writefile(dir / "2.bmp", bmpbuild::solid8(60, 20, 0x008000));
        testutil::writefile(dir / "3.bmp", bmpbuild::solid8(40, 30, 0x000080));
    }
};

TEST_F(Slides, ThreePicturesWithDelayTwoFinishAfterSixSeconds)
{
    const uint64_t start = clock.t;
    ASSERT_TRUE(run("object slideshow s; object number r; s.fullscreen = 0; s.delay = 2;\n"
                    "s:add_images(\"1.bmp\", \"2.bmp\", \"3.bmp\"); r.value = s:show();\n"));
    EXPECT_EQ(number("r"), SHOW_FINISHED);
    // Three pictures of 2 s each make 6000 ms; the equality can be exact because the time comes
    // from the test clock.
    EXPECT_EQ(clock.t - start, 6000u);
    EXPECT_EQ(display->presented(), 3u);   // one frame a picture
    EXPECT_EQ(display->lastframe().width, 40);
    EXPECT_EQ(display->lastframe().rgb[2], 0x80);   // the third picture, blue
}

TEST_F(Slides, KeysAndClicksAbort)
{
    struct Case {
        const char* events;
        int delay;
        int looped;
    };
    // Each event begins with its time in milliseconds. Without looping the second show would be
    // over after 3 x 2 s, so an abort at 15 s proves that it started again.
    const Case cases[] = {
        {"30000 key SPACE press\n", 0, 0},       // no delay: stays on the first picture
        {"15000 mouse right press\n", 2, 1},     // looped: still showing after 15 s
        {"100 mouse middle press\n", 2, 0},
    };
    for (const Case& c : cases) {
        // Called by hand in pairs, so that each case gets a fresh display; the framework's own
        // calls enclose the loop.
        TearDown();
        display = plat::display_null();
        SetUp();
        input(c.events);
        const uint64_t start = clock.t;
        ASSERT_TRUE(run("object slideshow s; object number r; s.fullscreen = 0;\n"
                        "s.delay = " + std::to_string(c.delay) + "; s.looped = " + std::to_string(c.looped) + ";\n"
                        "s:add_images(\"1.bmp\", \"2.bmp\", \"3.bmp\"); r.value = s:show();\n"));
        EXPECT_EQ(number("r"), SHOW_ABORTED) << c.events;
        // stoul reads the leading number and stops at the blank, so the show must last at least
        // until its event.
        EXPECT_GE(clock.t - start, uint64_t(std::stoul(c.events))) << c.events;
    }
}

TEST_F(Slides, MissingPictureOrEmptyListFailsBeforeShowingAnything)
{
    // The missing picture is the second, so a count of zero frames shows that the list is checked
    // before the first is shown.
    ASSERT_TRUE(run("object slideshow s, e; object number r, q;\n"
                    "s:add_images(\"1.bmp\", \"none.bmp\", \"3.bmp\"); r.value = s:show(); q.value = e:show();\n"));
    EXPECT_EQ(number("r"), SHOW_ERROR);
    EXPECT_EQ(number("q"), SHOW_ERROR);
    EXPECT_EQ(display->presented(), 0u);
}

TEST_F(Slides, FullScreenCentresTheDoubledPicture)
{
    display->setdesktop(plat::DisplayMode{320, 240, 32, 32, 60});
    input("100 key ESCAPE press\n");
    ASSERT_TRUE(run("object slideshow s; s.doubled = 1; s.delay = 0; s:add_images(\"1.bmp\"); s:show();\n"));
    const plat::Frame f = display->lastframe();
    ASSERT_EQ(f.width, 320);
    ASSERT_EQ(f.height, 240);
    // Control 80 x 60 centred at (120, 90); the picture at its own size in its corner.
    auto red = [&](int x, int y) { return f.rgb[(size_t(y) * f.width + x) * 3]; };
    // The control starts at (320 - 80) / 2 = 120 and (240 - 60) / 2 = 90, and the 40 x 30 picture
    // fills x 120 to 159 and y 90 to 119. So (161, 121) is inside the control but off the picture,
    // and (119, 90) is left of both.
    EXPECT_EQ(red(120, 90), 0x80);
    EXPECT_EQ(red(159, 119), 0x80);
    EXPECT_EQ(red(161, 121), 0);
    EXPECT_EQ(red(119, 90), 0);
}

TEST_F(Slides, MoviesCannotPlayAndTheListGoesRoundRobin)
{
    ASSERT_TRUE(run("object movie_player m, e; object number a, b, c, d, x;\n"
                    "m:add_movies(\"one.avi\", \"two.avi\");\n"
                    "a.value = m:play(); b.value = m:play();\n"));
    EXPECT_STREQ(movie_last_name(), "two.avi");
    // The third call goes back to the start of the two-name list.
    ASSERT_TRUE(run("c.value = m:play();\n"));
    EXPECT_STREQ(movie_last_name(), "one.avi");
    ASSERT_TRUE(run("d.value = m:play(\"intro.avi\"); x.value = e:play() + e:play_all() + avi_player:play_all();\n"));
    EXPECT_STREQ(movie_last_name(), "");
    for (const char* n : {"a", "b", "c", "d"})
        EXPECT_EQ(number(n), SHOW_ERROR) << n;
    EXPECT_EQ(number("x"), 3 * SHOW_ERROR);
    EXPECT_EQ(display->presented(), 0u);
}

} // namespace
