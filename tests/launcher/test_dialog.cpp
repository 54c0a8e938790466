// The launcher dialog driven headless: scripted mouse and keys, the
// countdown on a test clock, layouts written back, artwork failures and
// `end` told apart, refresh and the window-state methods.
#include "bmpbuild.h"
#include "launcher_ui.h"

namespace {

class Dialog : public LauncherUi {
protected:
    void SetUp() override
    {
        LauncherUi::SetUp();
        testutil::writefile(dir / "back.bmp", bmpbuild::solid8(200, 150, 0x2040C0));
        testutil::writefile(dir / "wide.bmp", bmpbuild::solid8(640, 480, 0x2040C0));
        testutil::writefile(dir / "b.bmp", bmpbuild::solid8(99, 39, 0xC02020));
        testutil::writefile(dir / "small.bmp", bmpbuild::solid8(19, 9, 0x404040));
    }
    // A dialog d with buttons b1..b3 (ids 300..302), a text t (303) and n
    // counting what ran.
    std::string setup(const std::string& back = "back.bmp", const char* art = "small.bmp")
    {
        return std::string("object dialog d; object button b1, b2, b3; object text t; object number n, r;\n") +
               "d.backdrop = \"" + back + "\"; d.layout = 2;\n" +
               "b1.art = \"" + art + "\"; b2.art = \"" + art + "\"; b3.art = \"" + art + "\";\n" +
               "b1.action = { n.value = n.value + 1; }; b2.action = { n.value = n.value + 2; };\n" +
               "b3.action = { n.value = n.value + 4; };\n"
               "d.shutdown = { n.value = n.value + 100; };\n"
               "t.text = \"Install\"; t.x = 10; t.y = 10; t.w = 80; t.h = 20;\n"
               "d:add_buttons(b1, b2, b3); d:add_texts(t);\n";
    }
    ButtonObject* button(const char* name) { return object_as<ButtonObject>(object(name)); }
};

TEST_F(Dialog, CountdownOfTenExpiresWith400AfterElevenTicks)
{
    const uint64_t start = clock.t;
    ASSERT_TRUE(run(setup() + "d.timeout = 10; d.expired = { n.value = n.value + 1000; };\n"
                              "r.value = d:display();\n"));
    EXPECT_EQ(number("r"), 400);
    EXPECT_EQ(number("n"), 1100);   // expired, then shutdown; no button action
    EXPECT_EQ(script_number(object_as<DialogObject>(object("d"))->result), 400);
    EXPECT_GE(clock.t - start, 11000u);
    EXPECT_LT(clock.t - start, 12000u);
    EXPECT_GT(display->presented(), 0u);
    EXPECT_EQ(display->window(), 0u);   // closed at the end
}

TEST_F(Dialog, MouseOverTheBackdropRestartsTheCountdown)
{
    const uint64_t start = clock.t;
    input("1500 mouse move 5 140\n2500 mouse move 6 140\n");
    ASSERT_TRUE(run(setup() + "d.timeout = 2; r.value = d:display();\n"));
    EXPECT_EQ(number("r"), 400);
    // The last movement at 2.5 s sets it back to 2: three more ticks.
    EXPECT_GE(clock.t - start, 5000u);
}

TEST_F(Dialog, BottomLayoutOfThreeButtonsOn640WideClient)
{
    ASSERT_TRUE(run(setup("wide.bmp", "b.bmp") +
                    "b1.border = 0; b2.border = 0; b3.border = 0; d.timeout = 1; d:display();\n"));
    // Bottom centres at x 160, 320, 480 and y 480 - 50; controls 100 x 40 measured.
    const char* names[] = {"b1", "b2", "b3"};
    const int centres[] = {160, 320, 480};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(button(names[i])->x, centres[i] - 50) << names[i];
        EXPECT_EQ(button(names[i])->y, 430 - 40) << names[i];
    }
}

TEST_F(Dialog, HiddenButtonIsSkippedByTheLayout)
{
    ASSERT_TRUE(run(setup("wide.bmp", "b.bmp") + "b1.border = 0; b3.border = 0; b2.visible = 0; b2.x = 7;\n"
                                                  "d.timeout = 1; d:display();\n"));
    EXPECT_EQ(button("b1")->x, 213 - 50);   // 641 / 3
    EXPECT_EQ(button("b3")->x, 426 - 50);
    EXPECT_EQ(button("b2")->x, 7);
}

TEST_F(Dialog, ButtonsArePressedByMouseAndKeys)
{
    struct Case {
        const char* events;
        int result;
        int n;   // the action that ran after the dialog closed, plus shutdown
    };
    // Back 200 x 150, three bordered 23 x 13 buttons at the bottom: d = 50.
    const Case cases[] = {
        {"100 mouse move 100 92\n200 mouse left press\n", 301, 102},
        {"100 key RETURN press\n", 300, 101},
        {"100 key TAB press\n300 key TAB press\n500 key SPACE press\n", 302, 104},
        {"100 mouse move 100 92\n200 mouse left down\n250 mouse move 5 5\n300 mouse left up\n", 2, 100},
        {"100 key ESCAPE press\n", 2, 100},   // no button has an id below 300
    };
    for (const Case& c : cases) {
        TearDown();
        display = plat::display_null();
        SetUp();
        input(std::string(c.events) + "5000 close\n");   // the cases that press nothing end here
        ASSERT_TRUE(run(setup() + "d.timeout = 0; r.value = d:display();\n"));
        EXPECT_EQ(number("r"), c.result) << c.events;
        EXPECT_EQ(number("n"), c.n) << c.events;
    }
}

TEST_F(Dialog, ActionsInsideKeepItOpenUntilTheScriptEndsIt)
{
    input("100 key RETURN press\n300 key RETURN press\n");
    ASSERT_TRUE(run(setup() + "d.timeout = 0;\n"
                              "b1.action = { n.value = n.value + 1; if (n.value == 2) { r.value = d:end(0); } };\n"
                              "object number shown; shown.value = d:end(5);\n"
                              "object number got; got.value = d:display(1); n.value = n.value + 10000;\n"));
    EXPECT_EQ(number("shown"), 0);    // `end` on a dialog not shown
    EXPECT_EQ(number("r"), 1);        // `end` from inside
    EXPECT_EQ(number("got"), 0);      // ended with 0: not an artwork failure
    EXPECT_EQ(number("n"), 10102);    // two presses, shutdown, and the script went on
    EXPECT_TRUE(plat::msgbox_history().empty());
}

TEST_F(Dialog, MissingArtworkStopsTheScript)
{
    struct Case {
        std::string script;
        const char* message;
    };
    const Case cases[] = {
        {setup("none.bmp"), "You must specify backdrop artwork!"},
        {setup("bad.bmp"), "You must specify backdrop artwork!"},   // malformed
        {setup("back.bmp", "none.bmp"), "You must specify button artwork!"},
    };
    for (bool debug : {false, true}) {
        for (const Case& c : cases) {
            TearDown();
            display = plat::display_null();
            SetUp();
            dialog_set_debug(debug);
            testutil::writefile(dir / "bad.bmp", "BM not really");
            ASSERT_TRUE(run(c.script + "r.value = 9; r.value = d:display(); r.value = 7;\n"));
            EXPECT_EQ(number("r"), 9) << c.message;   // the script stopped inside display
            EXPECT_EQ(number("n"), 0);                // no shutdown
            const auto boxes = plat::msgbox_history();
            ASSERT_EQ(boxes.size(), debug ? 1u : 0u);
            if (debug) {
                EXPECT_EQ(boxes[0].text, c.message);
                EXPECT_EQ(boxes[0].caption, "Autorun Error!");
            }
        }
    }
}

TEST_F(Dialog, RefreshThatClearsTheTimeoutStopsTheCountdown)
{
    input("500 key RETURN press\n60000 close\n");
    ASSERT_TRUE(run(setup() + "d.timeout = 3;\n"
                              "b1.action = { d.timeout = 0; t:set_text(\"Wait\"); r.value = d:refresh(); };\n"
                              "object number got; got.value = d:display(1);\n"));
    EXPECT_EQ(number("got"), 2);   // closed, never expired
    EXPECT_EQ(number("r"), 1);
}

TEST_F(Dialog, WindowStateMethodsNeedTheDialogShown)
{
    input("100 key RETURN press\n200 close\n");
    ASSERT_TRUE(run(setup() + "d.timeout = 0; object number before, during;\n"
                              "before.value = d:minimize() + d:restore() + d:show() + d:hide() + d:refresh();\n"
                              "b1.action = { during.value = d:minimize() + d:restore() + d:hide() + d:show(); };\n"
                              "d:display(1);\n"));
    EXPECT_EQ(number("before"), 0);
    EXPECT_EQ(number("during"), 4);
}

TEST_F(Dialog, FramesShowTheBackdropButtonsAndLabels)
{
    input("200 close\n");
    ASSERT_TRUE(run(setup() + "d.timeout = 0; t.transparent = 1; d:display();\n"));
    const plat::Frame f = display->lastframe();
    ASSERT_EQ(f.width, 200);
    ASSERT_EQ(f.height, 150);
    auto at = [&](int x, int y) {
        const uint8_t* p = &f.rgb[(size_t(y) * f.width + x) * 3];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    EXPECT_EQ(at(150, 40), 0x2040C0u);   // backdrop
    // b1's picture inside its edge (the control is 23 x 13, bottom centre at
    // (50, 100)), in the backdrop's palette.
    EXPECT_EQ(at(50, 95), 0x404040u);
    EXPECT_EQ(at(38, 86), 0xFFFFFFu);    // raised edge
    EXPECT_EQ(at(12, 15), 0x000000u);    // the label's first letter
}

TEST_F(Dialog, TooltipShowsOverALabelThatAsksForIt)
{
    input("100 mouse move 30 15\n200 close\n");
    ASSERT_TRUE(run(setup() + "d.timeout = 0; t.use_tip = 1; d:display();\n"));
    const plat::Frame f = display->lastframe();
    const uint8_t* p = &f.rgb[(size_t(15 + 20 + 1) * f.width + 30 + 1) * 3];   // inside the tip's border
    EXPECT_EQ(p[0], 0xFF);
    EXPECT_EQ(p[2], 0xE1);
}

TEST(DialogTooltip, TextOfALabelOrUnknownTool)
{
    DialogContext ctx;
    EXPECT_EQ(dialog_tooltip_text(ctx, 300), "Unknown tool");
}

} // namespace
