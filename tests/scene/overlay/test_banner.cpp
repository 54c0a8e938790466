// The text overlay's glyph table and the competition banner: measuring and
// placing the captions, revealing one letter a step with its click, and
// drawing what is revealed in the banner's own camera.
#include <gtest/gtest.h>

#include <set>

#include "../../../tools/mkdata/mkhud.h"
#include "hudfixture.h"
#include "scene/overlay/banner.h"
#include "scene/overlay/textovl.h"
#include "scene/textures/texbank.h"

namespace {

using namespace hudtest;

struct BannerTest : HudFixture {
    TextOverlay overlay{};
    CompetitionBanner banner{};
    void SetUp() override
    {
        HudFixture::SetUp();
        OVERLAY_init(&overlay);
    }
    void TearDown() override
    {
        BANNER_free(&banner);
        OVERLAY_free(&overlay);
        HudFixture::TearDown();
    }
    void load(const std::vector<SheetShape>& shapes)
    {
        ASSERT_TRUE(OVERLAY_load(&overlay, sheet(shapes).c_str()));
        DTEX_uploadAll();
    }
    void build(int32_t kind)
    {
        BANNER_init(&banner, kind, &overlay);
        ASSERT_TRUE(BANNER_build(&banner));
    }
    const OverlayGlyph& glyph(char c) const { return overlay.glyphs[(uint8_t)c]; }
    float letterX(int n) const { return banner.corners[12 * n]; }
    float letterBase(int n) const { return banner.corners[12 * n + 1]; }
    int drawn()
    {
        recorder.log.clear();
        BANNER_draw(&banner);
        return recorder.calls("drawquad");
    }
};

TEST_F(BannerTest, OverlayTakesGlyphsByFirstCharacterAndLeavesOutTheBigLetters)
{
    // "G" in the first cell and again in the second (the later one wins);
    // the big names in any case stay out of the table.
    load({solid("G", 0, 0, 20, 30, 0xFFFFFFFF), solid("Gbig", 40, 0, 50, 60, 0xFFFFFFFF),
          solid("obIg", 100, 0, 12, 12, 0xFFFFFFFF), solid("A", 300, 10, 24, 32, 0xFFFFFFFF),
          solid("G", 330, 0, 18, 28, 0xFFFFFFFF)});
    EXPECT_EQ(glyph('A').width, 24);
    EXPECT_EQ(glyph('A').height, 32);
    EXPECT_EQ(overlay.bankOf[(uint8_t)'A'], 1);
    EXPECT_EQ(glyph('G').width, 18);
    EXPECT_EQ(overlay.bankOf[(uint8_t)'G'], 1);
    EXPECT_EQ(glyph('o').width, 0);
    EXPECT_LT(glyph('A').u[0], glyph('A').u[1]);
    EXPECT_LT(glyph('A').v[1], glyph('A').v[2]);
    EXPECT_FLOAT_EQ(glyph('A').u[0], glyph('A').u[3]);
    for (const char* name : {"Gbig", "GBIG", "xbiG", "Lbig"})
        EXPECT_TRUE(OVERLAY_isBigName(name)) << name;
    for (const char* name : {"BIG", "Gbi", "G", "", "bigX"})
        EXPECT_FALSE(OVERLAY_isBigName(name)) << name;
}

TEST_F(BannerTest, MissingOverlayLeavesEveryGlyphEmpty)
{
    EXPECT_FALSE(OVERLAY_load(&overlay, (dir / "none.fsh").c_str()));
    for (const OverlayGlyph& g : overlay.glyphs)
        EXPECT_EQ(g.width | g.height, 0);
    build(4);   // letters of no size still build
    EXPECT_EQ(banner.letterCount, 25);
}

TEST_F(BannerTest, FinalCaptionBuildsTwentyThreeLettersOnThreeLines)
{
    load(mkhud_overlayShapes());
    build(3);
    ASSERT_EQ(banner.letterCount, 23);
    std::set<float> bases;
    for (int n = 0; n < 23; ++n)
        bases.insert(letterBase(n));
    EXPECT_EQ(bases.size(), 3u);
    // Centred across about x = -18 by the measured width, in which the last
    // letter's advance and each of the two blanks count 6 more than they
    // move; the block is centred on y = 0.
    const OverlayGlyph& y = glyph('Y');
    const OverlayGlyph& h = glyph('H');
    EXPECT_NEAR(letterX(0) + 18.0f, -(letterX(12) + (float)h.width + 12.0f + 12.0f), 1e-3f);
    const float top = letterBase(0) + (float)y.height, bottom = letterBase(22);
    EXPECT_NEAR(top + bottom, 0.0f, 1e-3f);
    // Every letter shows its glyph upright: the bottom corners take the
    // glyph's bottom texture corners.
    EXPECT_FLOAT_EQ(banner.vertices[0].u, y.u[3]);
    EXPECT_FLOAT_EQ(banner.vertices[0].v, y.v[3]);
    EXPECT_FLOAT_EQ(banner.vertices[2].v, y.v[1]);
    EXPECT_GT(banner.vertices[0].v, banner.vertices[3].v);
    EXPECT_EQ(banner.vertices[1].colour, 0xFFFFFFFFu);
}

TEST_F(BannerTest, MissingGlyphsAddMinusSixToTheirLine)
{
    // No glyphs at all: "YOU ARE THROUGH" measures 2 x 20 + 13 x -6 = -38,
    // so x starts at 19 - 18 = 1 and each letter moves 6 to the left, a
    // blank 14 to the right.  Lines of no height sit 18 apart around 0.
    build(3);
    ASSERT_EQ(banner.letterCount, 23);
    const float xs[5] = {1.0f, -5.0f, -11.0f, -3.0f, -9.0f};
    for (int n = 0; n < 5; ++n)
        EXPECT_FLOAT_EQ(letterX(n), xs[n]) << n;
    EXPECT_FLOAT_EQ(letterBase(0), 18.0f);
    EXPECT_FLOAT_EQ(letterBase(13), 0.0f);
    EXPECT_FLOAT_EQ(letterBase(22), -18.0f);
}

TEST_F(BannerTest, EachStepRevealsOneLetterWithItsClickUntilAllAreShown)
{
    load(mkhud_overlayShapes());
    build(3);
    EXPECT_EQ(drawn(), 2);   // the first letter before any step, both sides
    for (int step = 1; step <= 22; ++step) {
        EXPECT_EQ(BANNER_step(&banner, 5), 0) << step;
        EXPECT_EQ(drawn(), 2 * (step + 1)) << step;
    }
    EXPECT_EQ(heard.played, std::vector<int>(22, 90));
    EXPECT_EQ(heard.volumes, std::vector<int>(22, 65));
    EXPECT_EQ(heard.options, std::vector<int>(22, 0));
    // The 23rd step clicks with nothing new; it finishes the banner.
    EXPECT_EQ(BANNER_step(&banner, 5), 1);
    EXPECT_EQ(drawn(), 46);
    EXPECT_EQ(heard.played.size(), 23u);
    // Further steps change nothing and stay silent.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(BANNER_step(&banner, 0), 1);
    EXPECT_EQ(banner.revealed, 23);
    EXPECT_EQ(heard.played.size(), 23u);
    EXPECT_EQ(drawn(), 46);
}

TEST_F(BannerTest, DrawsInItsOwnCameraWithTheDriverStateOffAndBack)
{
    load(mkhud_overlayShapes());
    build(0);
    for (int i = 0; i < 3; ++i)
        BANNER_step(&banner);
    drawn();
    ASSERT_GE(recorder.log.size(), 4u);
    EXPECT_EQ(recorder.log.front(), "setstate 4 0");
    EXPECT_EQ(recorder.log.back(), "setstate 4 1");
    EXPECT_EQ(recorder.calls("settexture"), 1);   // one bank for all letters
    ASSERT_EQ(recorder.triangles.size(), 16u);
    for (const Tri& t : recorder.triangles)
        for (const R3DVertex& v : t.v) {
            EXPECT_FLOAT_EQ(v.z, 0.99f);
            EXPECT_FLOAT_EQ(v.w, 1.01f);
        }
    // The half turn about the vertical: the first letter is left of the
    // second on the screen, and the caption is above the screen's middle.
    const R3DVertex* v = banner.vertices;
    EXPECT_LT(v[0].x, v[4].x);
    EXPECT_GT(v[0].x, 0.0f);
    EXPECT_LT(v[3].y, 240.0f);
}

TEST_F(BannerTest, SessionFormBuildsKnownKindsOnly)
{
    load(mkhud_overlayShapes());
    EXPECT_EQ(BANNER_new(-1, &overlay), nullptr);
    EXPECT_EQ(BANNER_new(BANNER_KINDS, &overlay), nullptr);
    for (int kind = 0; kind < BANNER_KINDS; ++kind) {
        MatchBanner* b = BANNER_new(kind, &overlay);
        ASSERT_NE(b, nullptr) << kind;
        int letters = 0;
        for (const char* p = BANNER_message(kind); *p; ++p)
            letters += *p != ' ' && *p != '|';
        EXPECT_EQ(b->letterCount, letters) << kind;
        BANNER_delete(b);
    }
}

} // namespace
