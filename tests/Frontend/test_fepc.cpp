// The front end's renderer: incremental frames against whole ones, what a
// change redraws and presents, the rectangle cutting, backdrops and the
// draw kinds on the sample set.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "Frontend/fepc.h"
#include "Frontend/fenav.h"
#include "Frontend/festate.h"
#include "Frontend/layman.h"
#include "win/window.h"
#include "fedraw.h"
#include "femake.h"

using namespace fetest;

namespace {

uint32_t code(const char* s)
{
    return FE_packCode(s);
}

struct Renderer : FeDraw {
    void SetUp() override
    {
        FeDraw::SetUp();
        ARENA_mark(&mark);
        ASSERT_NE(FEOBJ_createPool(FEOBJ_POOLSIZE), nullptr);
        FEPC_open();
        ASSERT_NE(FEPC_block(), nullptr);
        ASSERT_EQ(FE_openFont(), 1);
        FE_incrementalDrawing = 1;
        IMG_fade.screen = IMG_fade.blend = 255;
    }
    void TearDown() override
    {
        FEPC_close();
        FEOBJ_freePool();
        ARENA_release(&mark);
        FE_incrementalDrawing = 1;
        FeDraw::TearDown();
    }
    ArenaMark mark{};

    FeObject* make(const char* name, const char* bank, const char* shape, int x, int y, int w, int h,
                   std::function<void(LayoutObject&)> more = nullptr)
    {
        return makeObject(name, bank, shape, x, y, w, h, std::move(more));
    }
    // A screen: the backdrop, a column of buttons with texts, a translucent
    // panel across them, a literal text.
    void screen()
    {
        make("BAK1", "BACK", "BAK1", 0, 0, 640, 480);
        for (int i = 0; i < 4; ++i) {
            char name[5];
            snprintf(name, sizeof name, "BT%02d", i);
            buttons[i] = make(name, "BUTT", "BZ00", 220, 100 + 48 * i, 200, 32, [](LayoutObject& r) {
                r.f.textId = 3;
                r.f.textAlign = 2;
            });
        }
        panel = make("PNL1", "BI02", "BI01", 300, 140, 256, 128, [](LayoutObject& r) { r.f.alpha = 128; });
        strcpy(literal, "Score 0");
        words = make("LT01", "NULL", "NULL", 20, 420, 300, 32);
        words->literalText = literal;
        words->changed = 1;
    }

    int frame()
    {
        int whole = 0;
        setwindow(frontImage());
        FEPC_drawFrame(&whole);
        return whole;
    }
    // The image every object drawn whole in pool order gives; the
    // renderer's own image is kept.
    static std::vector<uint32_t> wholeImage()
    {
        const std::vector<uint32_t> kept = pixels();
        clear(0xFF000000);
        for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o))
            FEOBJ_draw(o);
        std::vector<uint32_t> drawn = pixels();
        for (int y = 0; y < FE_HEIGHT; ++y)
            memcpy(row(y), &kept[(size_t)y * FE_WIDTH], FE_WIDTH * 4);
        return drawn;
    }
    // Where the renderer's image differs from the whole one ("" when not).
    static std::string differences()
    {
        const std::vector<uint32_t> now = pixels(), want = wholeImage();
        int n = 0, x0 = FE_WIDTH, y0 = FE_HEIGHT, x1 = -1, y1 = -1;
        for (int i = 0; i < FE_WIDTH * FE_HEIGHT; ++i)
            if (now[(size_t)i] != want[(size_t)i]) {
                n++;
                x0 = std::min(x0, i % FE_WIDTH), x1 = std::max(x1, i % FE_WIDTH);
                y0 = std::min(y0, i / FE_WIDTH), y1 = std::max(y1, i / FE_WIDTH);
            }
        return n ? std::to_string(n) + " pixels differ in " + std::to_string(x0) + "," + std::to_string(y0) + " .. " +
                       std::to_string(x1) + "," + std::to_string(y1)
                 : "";
    }
    const FeCurrent* entryOf(const FeObject* o)
    {
        const FePcDraw* b = FEPC_block();
        for (uint32_t i = 0; i < b->currentCount; ++i)
            if (b->current[i].object == o)
                return &b->current[i];
        return nullptr;
    }
    static bool inside(const FeRect& r, const FeRect& in)
    {
        return r.x0 >= in.x0 && r.y0 >= in.y0 && r.x1 <= in.x1 && r.y1 <= in.y1;
    }

    FeObject* buttons[4] = {};
    FeObject* panel = nullptr;
    FeObject* words = nullptr;
    char literal[32] = {};
};

TEST_F(Renderer, IncrementalFramesEqualWholeOnesAlongAWalk)
{
    screen();
    ASSERT_EQ(frame(), 1) << "the first frame is drawn and shown whole";
    EXPECT_EQ(pixels(), wholeImage());
    // Each step changes the screen the way screens do; every frame after it
    // must look as if drawn whole.
    const std::vector<std::pair<const char*, std::function<void()>>> walk = {
        {"nothing", [] {}},
        {"highlight the first button", [&] { FEOBJ_select(code("BT00")); }},
        {"move the highlight", [&] { FEOBJ_unselect(code("BT00")), FEOBJ_select(code("BT01")); }},
        {"literal text changed in place", [&] { literal[6] = '3'; }},
        {"hide a button under the panel", [&] { FEOBJ_show(buttons[1], 0); }},
        {"show it again", [&] { FEOBJ_show(buttons[1], 1); }},
        {"move the panel", [&] { panel->f.x = 120, panel->f.y = 200, panel->changed = 1; }},
        {"fade the panel", [&] { panel->f.alpha = 60, panel->changed = 1; }},
        {"panel fully clear", [&] { panel->f.alpha = 0; }},
        {"text id changed", [&] { buttons[3]->f.textId = 4; }},
        {"resize a button", [&] { buttons[2]->f.width = 120; }},
        {"nothing again", [] {}},
    };
    for (const auto& [what, step] : walk) {
        step();
        EXPECT_EQ(frame(), 0) << what;
        EXPECT_EQ(differences(), "") << what;
    }
}

// A badge backdrop blends its whole shape (200 x 232 in the sample set),
// whatever its layout size says: a dialog shown and hidden again over its
// right part leaves every pixel of it as before.
TEST_F(Renderer, ADialogClosedOverABadgeLeavesTheWholeBadge)
{
    make("BAK1", "BACK", "BAK1", 0, 0, 640, 480);
    FeObject* badge = make("BBG1", "BBLG", "BADG", 40, 176, 128, 128, [](LayoutObject& r) { r.f.drawKind = 9; });
    int32_t w = 0, h = 0;
    ASSERT_EQ(FE_filteredShapeSize(badge, &w, &h), 1);
    ASSERT_GT(w, 128) << "the badge draws past its layout size";
    FeObject* box = make("Dlg8", "DLG1", "BOX0", 150, 200, 200, 120);
    FEOBJ_show(box, 0);
    frame();
    frame();
    const std::vector<uint32_t> before = pixels();
    FEOBJ_show(box, 1);
    frame();
    EXPECT_NE(pixels(), before) << "the dialog shows";
    FEOBJ_show(box, 0);
    frame();
    EXPECT_EQ(differences(), "");
    EXPECT_TRUE(pixels() == before) << "the badge as before the dialog";
}

TEST_F(Renderer, WhatAChangeRedrawsAndPresents)
{
    screen();
    frame();
    frame();
    const FePcDraw* b = FEPC_block();
    EXPECT_EQ(b->presentedCount, 0u) << "nothing changed, nothing presented";

    // One button: only its own area reaches the display.
    FEOBJ_select(code("BT03"));
    frame();
    const FeRect button = FEPC_areaOf(buttons[3]);
    ASSERT_GT(b->presentedCount, 0u);
    for (uint32_t i = 0; i < b->presentedCount; ++i)
        EXPECT_TRUE(inside(b->presented[i], button)) << i;
    EXPECT_EQ(entryOf(buttons[3])->mode, FEPC_WHOLE);
    EXPECT_EQ(entryOf(buttons[0])->mode, FEPC_UNCHANGED);

    // The literal text's bytes alone changed: redrawn.
    literal[0] = 's';
    frame();
    EXPECT_EQ(entryOf(words)->mode, FEPC_WHOLE);

    // An object overlapping a moved one is redrawn inside the overlap only.
    const FeRect before = FEPC_areaOf(panel);
    panel->f.y = (uint16_t)(panel->f.y + 40);
    frame();
    const FeRect after = FEPC_areaOf(panel);
    const FeCurrent* under = entryOf(buttons[1]);
    ASSERT_EQ(under->mode, FEPC_INSIDE);
    const FeRect area = FEPC_areaOf(buttons[1]);
    for (uint32_t k = 0; k < under->rectCount; ++k) {
        const FeRect r{under->left[k], under->top[k], under->right[k], under->bottom[k]};
        EXPECT_TRUE(inside(r, area)) << k;
        EXPECT_TRUE(inside(r, FeRect{std::min(before.x0, after.x0), std::min(before.y0, after.y0),
                                     std::max(before.x1, after.x1), std::max(before.y1, after.y1)}))
            << k;
    }
    EXPECT_EQ(entryOf(buttons[0])->mode, FEPC_UNCHANGED) << "clear of the panel";

    // Hiding: the next frame restores the backdrop there and presents it.
    const FeRect gone = FEPC_areaOf(buttons[0]);
    FEOBJ_show(buttons[0], 0);
    frame();
    bool shown = false;
    for (uint32_t i = 0; i < b->presentedCount; ++i)
        shown = shown || inside(gone, b->presented[i]);
    EXPECT_TRUE(shown);
    frame();
    EXPECT_EQ(entryOf(buttons[0])->mode, FEPC_ERASED);
}

// A pop-up's controller slot hidden and shown again before the next frame,
// moved by its offset meanwhile (a menu opened beside another button):
// the old place gets the backdrop back and the new one the pop-up; and
// hidden for good, its area is restored.
TEST_F(Renderer, ASlotHiddenAndShownElsewhereInOneFrameLeavesNothingBehind)
{
    screen();
    FeObject* popup = make("PU01", "BUTT", "BZ01", 40, 40, 200, 32, [](LayoutObject& r) {
        r.f.controllerSlot = 6;
        r.f.textId = 3;
    });
    FE_setControllerEnabled(6, 1);
    frame();
    frame();
    const FeRect before = FEPC_areaOf(popup);
    FE_setControllerEnabled(6, 0);
    FE_setControllerOffset(6, 300, 300);
    FE_setControllerEnabled(6, 1);
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(differences(), "") << "moved with its slot";
    bool presented = false;
    for (uint32_t i = 0; i < FEPC_block()->presentedCount; ++i)
        presented = presented || inside(before, FEPC_block()->presented[i]);
    EXPECT_TRUE(presented) << "the old place reaches the display";
    FE_setControllerEnabled(6, 0);
    frame();
    EXPECT_EQ(differences(), "") << "hidden";
    FE_clearControllerSlots();
}

TEST_F(Renderer, WholeFramesWhileIncrementalDrawingIsOffOrFading)
{
    screen();
    frame();
    FE_incrementalDrawing = 0;
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(frame(), 1) << n;
    FE_incrementalDrawing = 1;
    EXPECT_EQ(frame(), 0) << "with the flag back, the snapshots the whole frames kept serve";
    EXPECT_EQ(differences(), "");
    IMG_fade.blend = 254;
    EXPECT_EQ(frame(), 1);
    EXPECT_EQ(IMG_fade.blend, 255) << "the second level's last step";
    IMG_fade.screen = 100;
    EXPECT_EQ(frame(), 0) << "a fade loop draws its own frames";
    IMG_fade.screen = 255;
    FEPC_resetSnapshots();
    EXPECT_EQ(frame(), 1) << "a screen entry shows everything";
}

TEST_F(Renderer, RectanglesAreCutApartAndTooManyFallBack)
{
    // A button under a crowd of small changed pictures: its rectangles
    // never overlap, whatever the changes' pattern.
    make("BAK1", "BACK", "BAK1", 0, 0, 640, 480);
    FeObject* big = make("BIG1", "BUTT", "BZ01", 0, 0, 640, 480);
    std::vector<FeObject*> dots;
    for (int i = 0; i < 90; ++i)
        dots.push_back(make("DOT1", "BUAN", "SA00", (i * 37) % 600, (i * 53) % 440, 16, 16));
    frame();
    for (int i = 0; i < 30; ++i)
        dots[(size_t)i]->f.x = (uint16_t)(dots[(size_t)i]->f.x + 5);
    frame();
    const FeCurrent* e = entryOf(big);
    ASSERT_EQ(e->mode, FEPC_INSIDE);
    long covered = 0;
    std::vector<uint8_t> hits((size_t)FE_WIDTH * FE_HEIGHT);
    for (uint32_t k = 0; k < e->rectCount; ++k)
        for (int y = e->top[k]; y < e->bottom[k]; ++y)
            for (int x = e->left[k]; x < e->right[k]; ++x)
                covered += hits[(size_t)y * FE_WIDTH + (size_t)x]++ == 0;
    EXPECT_EQ(std::count_if(hits.begin(), hits.end(), [](uint8_t h) { return h > 1; }), 0) << "no pixel twice";
    EXPECT_GT(covered, 0);
    EXPECT_EQ(differences(), "");
    // Every dot moved: more than 80 overlaps, the big button is redrawn whole.
    for (FeObject* d : dots)
        d->f.y = (uint16_t)(d->f.y + 3);
    frame();
    EXPECT_EQ(entryOf(big)->mode, FEPC_WHOLE);
    EXPECT_EQ(differences(), "");
}

TEST_F(Renderer, MoreObjectsThanSnapshotsAreDrawnWhole)
{
    make("BAK1", "BACK", "BAK1", 0, 0, 640, 480);
    for (int i = 0; i < FEPC_SNAPSHOTS + 20; ++i)
        make("DOT1", "BUAN", "SA00", (i * 7) % 620, (i * 11) % 460, 16, 16);
    EXPECT_EQ(frame(), 1);
    EXPECT_EQ(FEPC_block()->overflow, 1u);
    EXPECT_EQ(frame(), 1) << "still too many: whole again";
}

TEST_F(Renderer, TheBackdropIsTheSampleStadiumAndAScreensBankReplacesIt)
{
    screen();
    frame();
    // Pixels far from every object show the backdrop: not one colour.
    std::vector<uint32_t> corner;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            corner.push_back(px(x, y));
    std::sort(corner.begin(), corner.end());
    EXPECT_GT(std::unique(corner.begin(), corner.end()) - corner.begin(), 50);
    const uint32_t before = px(10, 300);
    FE_setBackdropFile(code("BKMN"));
    frame();
    EXPECT_NE(px(10, 300), before) << "the new backdrop shows";
    EXPECT_EQ(differences(), "");
    EXPECT_TRUE(bangs.empty());
}

} // namespace
