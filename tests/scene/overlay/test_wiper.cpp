// The screen wiper: grabbing the screen page into its texture in the page
// formats it takes, the two wipe modes' ends, cancelling by a second start,
// the first frame's quad, and its random values.
#include <gtest/gtest.h>

#include <cstdlib>

#include "match/rnd.h"
#include "menufixture.h"
#include "scene/overlay/wiper.h"

namespace {

using namespace menutest;

// Each test gets a fresh 640 by 480 page in format 4 and an idle wiper in w. The tests start it,
// step it and then read its public fields, its texture or the recorder's log of draw calls.
// Because the page is installed before the wiper is made, a test may remake the page with another
// size or format before its own start.
struct WiperTest : TexFixture {
    ScreenPage page;
    ScreenWiper* w = nullptr;
    void SetUp() override
    {
        TexFixture::SetUp();
        installScreen(page);
        page.make(640, 480, 4);
        w = WIPER_new();
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override
    {
        WIPER_delete(w);
        // The fixture's page is about to be destroyed, so the global pointer is cleared before the
        // base teardown runs.
        screen = nullptr;
        TexFixture::TearDown();
    }
    // Returns a copy of the 256 by 256 sixteen-bit texels, so the result doesn't depend on the
    // wiper's texture staying as it is.
    std::vector<uint16_t> texture()
    {
        DTexInfo info{};
        EXPECT_TRUE(DTEX_getInfo(w->texture, &info));
        const uint16_t* t = reinterpret_cast<const uint16_t*>(info.texels);
        return std::vector<uint16_t>(t, t + 256 * 256);
    }
    // Steps the wipe until it leaves the running state and returns the number of updates made. The
    // limit turns a wipe that never ends into a failed count instead of a hung test.
    int steps(int limit = 1000)
    {
        int n = 0;
        while (w->state == WIPER_RUNNING && n < limit) {
            WIPER_update(w);
            ++n;
        }
        return n;
    }
};

TEST_F(WiperTest, GrabsEveryTexelFromItsScaledScreenPixel)
{
    // The values wrap at 16 bits, but neighbouring pixels still differ, so a grab that is off by
    // one column or row shows up.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            page.at(x, y) = (uint16_t)(x * 3 + y * 640);
    WIPER_start(w, 0);
    ASSERT_EQ(w->enabled, 1);
    const std::vector<uint16_t> t = texture();
    // The scaling truncates: texel (77, 100) comes from pixel (192, 187), and the last texel (255,
    // 255) from (637, 478), not from the page's corner.
    for (int y : {0, 1, 100, 255})
        for (int x : {0, 1, 77, 255})
            EXPECT_EQ(t[(size_t)y * 256 + x], page.at(x * 640 / 256, y * 480 / 256)) << x << "," << y;
    EXPECT_EQ(page.window, 2);   // the back page is the drawing window again
    EXPECT_EQ(page.locks, page.unlocks);
}

TEST_F(WiperTest, FiveFiveFivePagesGrabTheSameColoursAsFiveSixFive)
{
    // (red, green, blue) in five bits each, as both page kinds hold them.
    const int colours[][3] = {{31, 0, 0}, {0, 31, 0}, {0, 0, 31}, {17, 9, 4}, {31, 31, 31}};
    for (uintptr_t format : {(uintptr_t)3, (uintptr_t)10, (uintptr_t)11}) {
        for (const auto& c : colours) {
            page.make(640, 480, 4);
            // Green is doubled to fill six bits with its lowest bit clear, so no colour holds
            // detail that five bits would lose. The colour 17, 9, 4 becomes 0x8A44 here and 0xC524
            // in the other layout below, where the top bit is set as well.
            const uint16_t p565 = (uint16_t)(c[0] << 11 | (c[1] << 1) << 5 | c[2]);
            std::fill(page.pixels.begin(), page.pixels.end(), p565);
            ScreenWiper* a = WIPER_new();
            WIPER_start(a, 0);
            DTexInfo ia{};
            DTEX_getInfo(a->texture, &ia);
            // The page is one flat colour, so any texel would serve; 300 is column 44 of row 1.
            const uint16_t from565 = reinterpret_cast<const uint16_t*>(ia.texels)[300];

            page.make(640, 480, format);
            std::fill(page.pixels.begin(), page.pixels.end(), (uint16_t)(0x8000 | c[0] << 10 | c[1] << 5 | c[2]));
            ScreenWiper* b = WIPER_new();
            WIPER_start(b, 0);
            DTexInfo ib{};
            DTEX_getInfo(b->texture, &ib);
            EXPECT_EQ(reinterpret_cast<const uint16_t*>(ib.texels)[300], from565) << "format " << format;
            EXPECT_EQ(b->enabled, 1);
            WIPER_delete(a);
            WIPER_delete(b);
        }
    }
}

TEST_F(WiperTest, APageItCannotReadSwitchesItOffForGood)
{
    struct Case {
        const char* what;
        int width, height;
        uintptr_t format;
        bool refuse;
    };
    const Case cases[] = {
        {"32-bit page", 640, 480, 6, false},
        {"8-bit page", 640, 480, 2, false},
        {"page narrower than the screen", 320, 480, 4, false},
        {"page shorter than the screen", 640, 200, 4, false},
        {"no page", 640, 480, 4, true},
    };
    for (const Case& c : cases) {
        page.make(c.width, c.height, c.format);
        page.refuse = c.refuse;
        ScreenWiper* x = WIPER_new();
        WIPER_start(x, 1);
        EXPECT_EQ(x->enabled, 0) << c.what;
        // A refused lock is counted but has no unlock to match, so one is taken off for that case.
        // It stands last in the table, so its odd lock can't upset the balance of the others.
        EXPECT_EQ(page.locks - (c.refuse ? 1 : 0), page.unlocks) << c.what;
        // Off for good: later starts, steps and draws do nothing.
        const int locks = page.locks;
        recorder.log.clear();
        WIPER_start(x, 1);
        WIPER_update(x);
        WIPER_draw(x);
        EXPECT_EQ(page.locks, locks) << c.what;
        EXPECT_EQ(recorder.calls("drawtri") + recorder.calls("drawquad"), 0) << c.what;
        WIPER_delete(x);
    }
}

TEST_F(WiperTest, ModeOneEndsOnItsFiftyFirstStep)
{
    WIPER_start(w, 1);
    EXPECT_EQ(steps(), 51);
    EXPECT_EQ(w->state, WIPER_DONE);
    EXPECT_GT(w->points[0][2], 3.0f);
}

TEST_F(WiperTest, ModeZeroWithoutSpinFadesOutAfter114Steps)
{
    WIPER_start(w, 0);
    // This has to follow the start, which draws a random spin of its own. With the spin at zero
    // the number of steps is the same on every run.
    w->spin = 0.0f;
    EXPECT_EQ(steps(), 114);
    EXPECT_LT(w->alpha, 0.1f);
    EXPECT_FLOAT_EQ(w->points[0][2], 1.0f);   // it never receded
}

TEST_F(WiperTest, ASecondStartCancelsAndAThirdStartsAgain)
{
    WIPER_start(w, 1);
    WIPER_update(w);
    const int locks = page.locks;
    // The mode passed here has no effect: a start during a running wipe only ends it, and the new
    // mode is taken up by the start after that.
    WIPER_start(w, 0);
    EXPECT_EQ(w->state, WIPER_DONE);
    EXPECT_EQ(page.locks, locks);   // no new grab
    recorder.log.clear();
    WIPER_draw(w);
    EXPECT_TRUE(recorder.log.empty());
    WIPER_start(w, 0);
    EXPECT_EQ(w->state, WIPER_RUNNING);
    EXPECT_EQ(w->mode, 0);
    EXPECT_FLOAT_EQ(w->alpha, 1.0f);
}

TEST_F(WiperTest, TheFirstFrameCoversTheScreenAtHalfAlpha)
{
    // No update comes between start and draw, so the vertices are those of the untouched starting
    // state.
    WIPER_start(w, 1);
    recorder.log.clear();
    WIPER_draw(w);
    const float corners[4][2] = {{0, 0}, {640, 0}, {0, 480}, {640, 480}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(w->vertices[i].x, corners[i][0]);
        EXPECT_FLOAT_EQ(w->vertices[i].y, corners[i][1]);
        EXPECT_FLOAT_EQ(w->vertices[i].w, 1.0f);
        // The top byte is alpha, 127 out of 255, over full white.
        EXPECT_EQ(w->vertices[i].colour, 0x7FFFFFFFu);
        // Corners run left to right and then top to bottom, so corner 2 at (0, 480) has u 0 and v
        // 1.
        EXPECT_FLOAT_EQ(w->vertices[i].u, (float)(i % 2));
        EXPECT_FLOAT_EQ(w->vertices[i].v, (float)(i / 2));
    }
    // Each half of the quad in both windings, so it shows from either side.
    ASSERT_EQ(recorder.calls("drawtri"), 4);
    // In corner numbers the triangles are 3 1 0, 2 3 0, 0 1 3 and 0 3 2; the last two are the
    // first two reversed.
    const float order[4][3][2] = {{{640, 480}, {640, 0}, {0, 0}},
                                  {{0, 480}, {640, 480}, {0, 0}},
                                  {{0, 0}, {640, 0}, {640, 480}},
                                  {{0, 0}, {640, 480}, {0, 480}}};
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(recorder.triangles[t].v[k].x, order[t][k][0]) << t << " " << k;
            EXPECT_FLOAT_EQ(recorder.triangles[t].v[k].y, order[t][k][1]) << t << " " << k;
        }
}

TEST_F(WiperTest, RandomValuesComeFromTheRuntimeNotTheMatch)
{
    rnd_seed(5);
    const RandomState before = rndmatch;
    std::srand(77);
    // Masking to 15 bits keeps the values within 0 to 32767 even where the library's rand returns
    // more. The declarators are evaluated left to right, so r1 is the first draw.
    const int r1 = std::rand() & 0x7FFF, r2 = std::rand() & 0x7FFF, r3 = std::rand() & 0x7FFF;
    // Seeding again replays the same three draws, so the start must take drift x, drift y and spin
    // in that order with no draw before them.
    std::srand(77);
    WIPER_start(w, 0);
    // Maps 0 to -8 and 32767 to 8; the spin below runs from 0 to 0.1.
    EXPECT_FLOAT_EQ(w->driftX, (2.0f * ((float)r1 / 32767.0f) - 1.0f) * 8.0f);
    EXPECT_FLOAT_EQ(w->driftY, (2.0f * ((float)r2 / 32767.0f) - 1.0f) * 8.0f);
    EXPECT_FLOAT_EQ(w->spin, (float)r3 / 32767.0f * 0.1f);
    // The whole state is compared, because the match generator must not advance for a screen
    // effect.
    EXPECT_EQ(memcmp(&before, &rndmatch, sizeof before), 0);
}

} // namespace
