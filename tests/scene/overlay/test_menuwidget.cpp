// Menu widgets: frames taken from consecutive bank entries, texture
// coordinates and mirroring, the highlight animation in its modes, the
// pulsing button's overlay, fills, texts, and drawing across banks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>

#include "../../../tools/mkdata/mkgfont.h"
#include "menufixture.h"
#include "scene/overlay/gamefont.h"
#include "system/session.h"

namespace {

using namespace menutest;

// Half a texel on a sheet 256 texels wide and high: 0.5 / 256 = 1/512. The expected texture
// coordinates lie inside the picture's edges by this much.
constexpr float E = 1.0f / 512.0f;

// Builds the layout record the tests start from: left 100, top 50, width 40, height 20, so the
// right edge is 140, the bottom 70 and the centre (120, 60). A null name leaves that state without
// frames. The count applies to the highlight, as the normal state gets a single frame, and the
// pressed state stays empty unless a test fills it in.
MenuLayoutItem record(int32_t kind, const char* normal, const char* highlight, int32_t count, int32_t mode = 1,
                      bool mirror = false)
{
    MenuLayoutItem it{MENU_ID("test"), kind, 100, 50, 40, 20, mode, {}, mirror ? 1 : 0, 0, {MENUW_WHITE, MENUW_WHITE, 0xFF000000u}};
    if (normal) {
        it.frames[0].count = 1;
        snprintf(it.frames[0].name, sizeof it.frames[0].name, "%s", normal);
    }
    if (highlight) {
        it.frames[1].count = count;
        snprintf(it.frames[1].name, sizeof it.frames[1].name, "%s", highlight);
    }
    return it;
}

// Gives the tests two built banks and frees the widgets that were put in the made list. The two
// sheets share no picture name, so a lookup's result shows which bank it came from.
struct WidgetTest : TexFixture {
    TextureBank* banks[2] = {};
    std::vector<MenuWidget*> made;
    void SetUp() override
    {
        TexFixture::SetUp();
        // The order of these entries matters as much as their names, because an animation runs on
        // through the entries after the named one. The rectangles expected below follow from the
        // numbers here: "cccc" at x 48, y 0, 8 by 8 gives (48, 0, 56, 8).
        const std::string first = sheet({solid("aaaa", 0, 0, 16, 16, 0xFFFF0000), solid("bbbb", 16, 0, 32, 16, 0xFF00FF00),
                                         solid("cccc", 48, 0, 8, 8, 0xFF0000FF), solid("dddd", 0, 16, 64, 32, 0xFFFFFFFF),
                                         solid("eeee", 64, 16, 16, 16, 0xFF808080)});
        const std::string second = sheet({solid("ffff", 8, 8, 24, 24, 0xFF112233)});
        const std::string paths[2] = {first, second};
        for (int i = 0; i < 2; ++i) {
            banks[i] = new (ARENA_NEW) TextureBank();
            ASSERT_EQ(banks[i]->load(paths[i].c_str()), 1);
            banks[i]->build();
        }
        DTEX_uploadAll();
    }
    void TearDown() override
    {
        // The widgets were handed the banks in init(), so they are freed while the banks still
        // exist.
        for (MenuWidget* w : made)
            MENUW_free(w);
        // A failed load ends SetUp() early and leaves a later entry null, hence the check before
        // freeing.
        for (TextureBank* b : banks)
            if (b) {
                b->free();
                ARENA_delete(b);
            }
        TexFixture::TearDown();
    }
    MenuWidget* make(const MenuLayoutItem& it, GameFont* font = nullptr, int32_t bankCount = 2)
    {
        MenuWidget* w = MENUW_create(it.kind);
        // The ASSERT macros need a function that returns void, so a failure here is recorded and
        // the helper carries on.
        EXPECT_NE(w, nullptr);
        EXPECT_TRUE(w->init(it, font, banks, bankCount));
        made.push_back(w);
        return w;
    }
    static MenuRect rect(int l, int t, int r, int b) { return MenuRect{l, t, r, b}; }
};

bool same(const MenuRect& a, const MenuRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Frame f is entry (first + f) modulo the bank's entry count. "cccc" is entry 2 of 5, so its four
// frames are entries 2, 3, 4 and then 0, which is "aaaa". A name found nowhere keeps its frame
// count but gets bank 0 and empty rectangles.
TEST_F(WidgetTest, FramesAreConsecutiveEntriesOfTheFirstBankThatHasTheName)
{
    struct Case {
        const char* name;
        int32_t count;
        int32_t bank;
        std::vector<MenuRect> rects;
    };
    const Case cases[] = {
        {"cccc", 4, 0, {rect(48, 0, 56, 8), rect(0, 16, 64, 48), rect(64, 16, 80, 32), rect(0, 0, 16, 16)}},
        {"ffff", 2, 1, {rect(8, 8, 32, 32), rect(8, 8, 32, 32)}},   // one entry: wraps onto itself
        {"none", 2, 0, {rect(0, 0, 0, 0), rect(0, 0, 0, 0)}},       // no bank has it
    };
    for (const Case& c : cases) {
        MenuWidget* w = make(record(MENUW_SHAPE, "aaaa", c.name, c.count));
        const MenuFrameSlot& s = w->frames[MENUW_HIGHLIGHT];
        // Fatal on a mismatch, because the loop below indexes the rectangles up to this count.
        ASSERT_EQ(s.count, c.count) << c.name;
        EXPECT_EQ(s.bank, c.bank) << c.name;
        for (int32_t f = 0; f < c.count; ++f)
            EXPECT_TRUE(same(s.rects[f], c.rects[(size_t)f])) << c.name << " frame " << f;
    }
}

TEST_F(WidgetTest, TextureCoordinatesAreInsetAndMirroringSwapsOnlyU)
{
    MenuWidget* plain = make(record(MENUW_SHAPE, "bbbb", nullptr, 0));
    MenuWidget* mirrored = make(record(MENUW_SHAPE, "bbbb", nullptr, 0, 0, true));
    const float l = 16.0f / 256 + E, r = 48.0f / 256 - E, t = 0.0f / 256 + E, b = 16.0f / 256 - E;
    // Corners run top left, top right, bottom right, bottom left. For "bbbb" l is 0.0645 and r is
    // 0.1855; mirroring exchanges these two and leaves v and the corner positions alone.
    const float u[4] = {l, r, r, l}, v[4] = {t, t, b, b};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(plain->quad[i].u, u[i]) << i;
        EXPECT_FLOAT_EQ(plain->quad[i].v, v[i]) << i;
        EXPECT_FLOAT_EQ(mirrored->quad[i].u, u[i] == l ? r : l) << i;
        EXPECT_FLOAT_EQ(mirrored->quad[i].v, v[i]) << i;
        EXPECT_FLOAT_EQ(plain->quad[i].x, mirrored->quad[i].x);
    }
    EXPECT_FLOAT_EQ(plain->quad[2].x, 140.0f);
    EXPECT_FLOAT_EQ(plain->quad[2].y, 70.0f);
}

// The first animate() call after the state is set returns false and keeps frame 0; stepping begins
// with the second. With three frames, repeat goes from 2 back to 0, while play once stays on 2.
TEST_F(WidgetTest, HighlightAnimationStartsOnTheSecondCallAndFollowsItsMode)
{
    struct Case {
        const char* what;
        int32_t mode;
        int32_t state;
        std::vector<int32_t> frames;   // after each call
    };
    const Case cases[] = {
        {"repeat", MENUW_REPEAT, MENUW_HIGHLIGHT, {0, 1, 2, 0, 1, 2, 0}},
        {"play once holds the last frame", MENUW_ONCE, MENUW_HIGHLIGHT, {0, 1, 2, 2, 2, 2, 2}},
        {"not highlighted", MENUW_REPEAT, MENUW_NORMAL, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        MenuWidget* w = make(record(MENUW_SHAPE, "aaaa", "aaaa", 3, c.mode));
        w->setState(c.state);
        std::vector<int32_t> frames;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const bool advanced = w->animate();
            // The result says that the highlight is being stepped, not that the frame changed: in
            // play-once mode it stays true while frame 2 is held.
            EXPECT_EQ(advanced, c.state == MENUW_HIGHLIGHT && i > 0) << c.what << " call " << i;
            frames.push_back(w->frame);
        }
        EXPECT_EQ(frames, c.frames) << c.what;
    }
}

// With 17 frames the first run shows 1 to 16, and after that the button repeats the twelve frames
// 5 to 16. The overlay's inset changes by one a frame and is worth ten units a step.
TEST_F(WidgetTest, StarButtonPlaysItsStartOnceThenLoopsWithTheOverlayPulsing)
{
    MenuLayoutItem it = record(MENUW_BUTTON, "aaaa", "aaaa", 17);
    it.width = 120, it.height = 120;
    it.frames[2].count = 1;
    snprintf(it.frames[2].name, sizeof it.frames[2].name, "eeee");
    auto* b = static_cast<MenuButton*>(make(it));
    b->setState(MENUW_HIGHLIGHT);
    b->animate();   // the gate
    std::vector<int32_t> frames;
    for (int i = 0; i < 30; ++i) {
        b->animate();
        frames.push_back(b->frame);
        if (b->frame >= 5) {
            // The overlay sits inset by 5 at frame 5, grows to -1 at frame 11
            // and shrinks back.
            const int inset = b->frame <= 10 ? 5 - (b->frame - 5) : b->frame - 12;
            EXPECT_FLOAT_EQ(b->overlay[0].x - b->quad[0].x, inset * 10.0f) << "frame " << b->frame;
            EXPECT_FLOAT_EQ(b->overlay[2].y - b->quad[2].y, -inset * 10.0f) << "frame " << b->frame;
        }
    }
    std::vector<int32_t> want;
    for (int f = 1; f <= 16; ++f)
        want.push_back(f);
    // Entry 16 of the list is frame 5 again, entry 27 is frame 16 and entry 28 starts the next
    // loop at 5.
    while (want.size() < 30)
        want.push_back(5 + (int32_t)(want.size() - 16) % 12);
    EXPECT_EQ(frames, want);
    // The overlay shows the pressed picture.
    EXPECT_FLOAT_EQ(b->overlay[0].u, 64.0f / 256 + E);
    // A new highlight starts the run again.
    b->setState(MENUW_HIGHLIGHT);
    // The button was already highlighted, so setting the same state must also reset the run, not
    // just a change of state.
    EXPECT_EQ(b->loopFrame, 0);
    EXPECT_EQ(b->inset, 5);
}

// The fill moves the two right-hand corners alone: the width is 40, so 50 percent puts them at
// 120, and 0 percent collapses the quad onto the left edge at 100.
TEST_F(WidgetTest, FillKeepsTheLeftEdgeAndHeight)
{
    MenuWidget* w = make(record(MENUW_SHAPE, "aaaa", nullptr, 0));
    for (float p : {0.0f, 50.0f, 100.0f}) {
        w->setFillPercent(p);
        EXPECT_FLOAT_EQ(w->quad[0].x, 100.0f);
        EXPECT_FLOAT_EQ(w->quad[1].x, 100.0f + 40.0f * p / 100.0f) << p;
        EXPECT_FLOAT_EQ(w->quad[2].x, w->quad[1].x);
        EXPECT_FLOAT_EQ(w->quad[3].x, 100.0f);
        EXPECT_FLOAT_EQ(w->quad[2].y - w->quad[1].y, 20.0f);
    }
}

// The frame is set directly, without animate(), to test how draw() picks the bank. Frames 0 and 4
// use the first bank's texture, 5 and 7 the second's, and 8 and 16 draw nothing.
TEST_F(WidgetTest, LongAnimationsDrawFromTheFollowingBanksAndNothingPastTheLast)
{
    MenuWidget* w = make(record(MENUW_SHAPE, "aaaa", "aaaa", 17));
    w->setState(MENUW_HIGHLIGHT);
    const int handles[2] = {banks[0]->current->handle, banks[1]->current->handle};
    struct Case {
        int32_t frame;
        int texture;   // -1: nothing drawn
    };
    const Case cases[] = {{0, handles[0]}, {4, handles[0]}, {5, handles[1]}, {7, handles[1]}, {8, -1}, {16, -1}};
    for (const Case& c : cases) {
        recorder.log.clear();
        // Cleared so that the texture checked is one bound in this case, not left by the one
        // before.
        recorder.texture = 0;
        w->frame = c.frame;
        // Running past the last bank still counts as success; the false result is for a widget
        // that has no banks.
        EXPECT_TRUE(w->draw());
        EXPECT_EQ(recorder.calls("drawquad") + recorder.calls("drawtri"), c.texture < 0 ? 0 : 1) << c.frame;
        if (c.texture >= 0) {
            EXPECT_EQ(recorder.texture, c.texture) << c.frame;
        }
    }
}

TEST_F(WidgetTest, WithoutBanksAWidgetDrawsNothingAndSaysSo)
{
    MenuWidget* w = MENUW_create(MENUW_SHAPE);
    // Listed before init() is checked, so TearDown() frees the widget even if that check ends the
    // test.
    made.push_back(w);
    ASSERT_TRUE(w->init(record(MENUW_SHAPE, "aaaa", nullptr, 0), nullptr, nullptr, 0));
    recorder.log.clear();
    EXPECT_FALSE(w->draw());
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(MENUW_create(7), nullptr);
}

// The angle is counted in whole turns. The quad is turned by the angle held before the call, and
// the step is taken off afterwards: 3000 * 3.3333334e-05 * 0.01 * 0.25 is about 0.00025. Turning
// by the stepped angle instead would move the corner by about 0.03, well over the tolerance.
TEST_F(WidgetTest, EmblemTurnsByTheStepAccumulator)
{
    MenuLayoutItem it = record(MENUW_EMBLEM, "aaaa", nullptr, 0);
    auto* e = static_cast<MenuEmblem*>(make(it));
    const int32_t saved = sessionstate.remainder;
    sessionstate.remainder = 3000;
    e->angle = 0.25f;   // a quarter turn
    e->draw();
    // The corner (-20, -10) from the centre (120, 60) turned a quarter.
    EXPECT_NEAR(e->quad[0].x, 120.0f + 10.0f, 1e-3f);
    EXPECT_NEAR(e->quad[0].y, 60.0f - 20.0f, 1e-3f);
    EXPECT_FLOAT_EQ(e->angle, 0.25f - 3000 * 3.3333334e-05f * 0.01f * 0.25f);
    sessionstate.remainder = saved;
}

// Text widgets with the generated game font.
struct TextTest : WidgetTest {
    GameFont* font = nullptr;
    void SetUp() override
    {
        WidgetTest::SetUp();
        const std::vector<uint8_t> f = mkgamefont();
        testutil::writefile(dir / "artingame/qrmFONT15.fsh", std::string(f.begin(), f.end()));
        char old[PATH_MAX];
        ASSERT_NE(getcwd(old, sizeof old), nullptr);
        // GFONT_create() takes no path and finds the sheet relative to the working directory. The
        // old directory is restored before the font is checked, so a failed load does not leave
        // later tests in the wrong place.
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        font = GFONT_create();
        ASSERT_EQ(chdir(old), 0);
        ASSERT_NE(font, nullptr);
        DTEX_uploadAll();
    }
    void TearDown() override
    {
        // Text widgets hold the font, so they are freed before it. Emptying the list keeps the
        // base TearDown() from freeing them a second time.
        for (MenuWidget* w : made)
            MENUW_free(w);
        made.clear();
        GFONT_destroy(font);
        WidgetTest::TearDown();
    }
};

TEST_F(TextTest, AFramelessStateDrawsOnlyItsText)
{
    MenuWidget* t = make(record(MENUW_TEXT, nullptr, nullptr, 0), font);
    MenuWidget* boxed = make(record(MENUW_TEXT, "dddd", nullptr, 0), font);
    recorder.log.clear();
    EXPECT_TRUE(t->draw());
    EXPECT_EQ(recorder.calls("drawquad"), 1);   // the text's mesh alone
    EXPECT_EQ(recorder.calls("drawquadmesh"), 1);
    recorder.log.clear();
    EXPECT_TRUE(boxed->draw());
    EXPECT_EQ(recorder.calls("drawquadmesh"), 1);
    // The recorder's count for "drawquad" takes in the "drawquadmesh" calls as well, so the
    // difference is the plain quads.
    EXPECT_EQ(recorder.calls("drawquad") - recorder.calls("drawquadmesh"), 1);   // and its picture
}

// Text id 0 and an id out of range each give their own placeholder. Upper-casing also covers
// Latin-1 letters, so 0xE9 becomes 0xC9, and 200 characters are cut to 63.
TEST_F(TextTest, TextsAreUpperCasedAndCutAt63Characters)
{
    auto* t = static_cast<MenuText*>(make(record(MENUW_TEXT, nullptr, nullptr, 0), font));
    EXPECT_STREQ(t->text, "ZERO TEXT ID");
    MenuLayoutItem missing = record(MENUW_TEXT, nullptr, nullptr, 0);
    missing.textId = 99999;
    EXPECT_STREQ(static_cast<MenuText*>(make(missing, font))->text, "INVALID TEXT ID");
    t->setText("caf\xe9 au lait");
    EXPECT_STREQ(t->text, "CAF\xc9 AU LAIT");
    const std::string longText(200, 'x');
    t->setText(longText.c_str());
    EXPECT_EQ(std::string(t->text), std::string(63, 'X'));
    // The colour: the override, else the state's.
    t->setState(MENUW_PRESSED);
    // This is the third colour in record(), the one for the pressed state.
    EXPECT_EQ(MENUW_textColour(*t), 0xFF000000u);
    t->setColourOverride(0xFF808080u);
    EXPECT_EQ(MENUW_textColour(*t), 0xFF808080u);
}

} // namespace
