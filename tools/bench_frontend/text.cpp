// The front end's drawing pieces of a busy frame (Google Benchmark): a
// 60-character line of text, a full-screen
// translucent quad and a full-screen textured sparkle quad through the
// rasteriser, the two team badge backdrops through their masks; beside
// them a plain copy and clear of the 640 x 480 x 4 image, the floor any
// full-screen pass stands on; the renderer's busy frame, incremental and
// whole; a screen change up to its first frame; the on-screen keyboard's
// frame with its cursor moving.  Over the sample data the mkdata beside this
// program writes into a temporary folder (or KESTO_BENCH_DATA when set).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "benchfront.h"
#include "Frontend/femake.h"
#include "Frontend/fedialog.h"
#include "Frontend/fefont.h"
#include "Frontend/fegfx.h"
#include "Frontend/fekeyb.h"
#include "Frontend/feobj.h"
#include "Frontend/fepoly.h"
#include "Frontend/ferast.h"
#include "Frontend/fepc.h"
#include "Frontend/fescreen.h"
#include "Frontend/feshape.h"
#include "Frontend/festate.h"
#include "Frontend/feuser.h"
#include "Frontend/layman.h"
#include "system/arena.h"
#include "win/window.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "cmn/shape.h"

namespace {

// Memory, the image, the font and the shared banks over the sample data;
// false when the data cannot be had.
bool ready()
{
    static const bool ok = [] {
        if (!BENCH_frontEnd())
            return false;
        FE_openGraphics();
        FE_preloadShapeFiles();
        return FE_graphics.image && FE_openFont();
    }();
    return ok;
}

uint32_t* pixels()
{
    return reinterpret_cast<uint32_t*>(FE_graphics.image->base + FE_graphics.image->rowtable[0]);
}

constexpr size_t FRAMEBYTES = (size_t)FE_WIDTH * FE_HEIGHT * 4;

void BM_FrameMemcpy(benchmark::State& state)
{
    std::vector<uint8_t> a(FRAMEBYTES, 1), b(FRAMEBYTES);
    for (auto _ : state) {
        memcpy(b.data(), a.data(), FRAMEBYTES);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)FRAMEBYTES);
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

void BM_FrameMemset(benchmark::State& state)
{
    std::vector<uint8_t> a(FRAMEBYTES);
    for (auto _ : state) {
        memset(a.data(), 0x40, FRAMEBYTES);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)FRAMEBYTES);
}
BENCHMARK(BM_FrameMemset)->Unit(benchmark::kMicrosecond);

void BM_TextLine60(benchmark::State& state)
{
    if (!ready())
        return state.SkipWithError("no sample data (mkdata beside this program)");
    const char* line = "Kalby United 3 - 1 Morford City, 55\xA3 possession, 12 shots.";
    for (auto _ : state) {
        FE_text.boxX = 20, FE_text.boxY = 200, FE_text.boxWidth = 600, FE_text.align = 2;
        FE_text.red = FE_text.green = FE_text.blue = 128;
        FE_drawText("%s", line);
    }
    state.SetItemsProcessed(state.iterations() * (int64_t)strlen(line));
}
BENCHMARK(BM_TextLine60)->Unit(benchmark::kMicrosecond);

void BM_ShadedQuadFullScreen(benchmark::State& state)
{
    if (!ready())
        return state.SkipWithError("no sample data (mkdata beside this program)");
    for (auto _ : state) {
        FeVertex v[4] = {{0, 0, 1, 0, 0}, {640, 0, 1, 0, 0}, {640, 480, 1, 0, 0}, {0, 480, 1, 0, 0}};
        FERAST_drawShadedQuad(v, 40, 80, 200, 128);
    }
    state.SetItemsProcessed(state.iterations() * FE_WIDTH * FE_HEIGHT);
}
BENCHMARK(BM_ShadedQuadFullScreen)->Unit(benchmark::kMicrosecond);

void BM_TexturedQuadFullScreen(benchmark::State& state)
{
    if (!ready())
        return state.SkipWithError("no sample data (mkdata beside this program)");
    const SHAPEHDR* star = FE_locateshape(FE_loadShapeFile(FE_packCode("buan")), "star");
    auto quad = std::make_unique<FeObject>();
    FEOBJ_makeTexturedQuad(quad.get());
    FEOBJ_setTexture(quad.get(), reinterpret_cast<const uint32_t*>(star + 1), star->width, star->height);
    FEOBJ_setQuad(quad.get(), 0, 0, 0, 480, 640, 480, 640, 0);
    for (auto _ : state) {
        memset(pixels(), 0, FRAMEBYTES);   // additive: keep it from saturating
        FE_drawTexturedPolygon(quad.get());
    }
    state.SetItemsProcessed(state.iterations() * FE_WIDTH * FE_HEIGHT);
}
BENCHMARK(BM_TexturedQuadFullScreen)->Unit(benchmark::kMicrosecond);

void BM_BadgePair(benchmark::State& state)
{
    if (!ready())
        return state.SkipWithError("no sample data (mkdata beside this program)");
    auto home = std::make_unique<FeObject>(), away = std::make_unique<FeObject>();
    home->f.id = FEOBJ_id("BBG1"), away->f.id = FEOBJ_id("BBG2");
    home->f.shape = away->f.shape = FEOBJ_id("BADG");
    home->f.x = 20, away->f.x = 420, home->f.y = away->f.y = 120;
    FE_setTeamBadgeObjects(home.get(), away.get(), 9, 1);
    for (auto _ : state) {
        FE_drawFilteredShape(home.get());
        FE_drawFilteredShape(away.get());
    }
}
BENCHMARK(BM_BadgePair)->Unit(benchmark::kMicrosecond);

// A busy screen for the renderer: the backdrop, 26 lines of text filling
// the screen, two badge backdrops, a column of buttons whose highlight
// moves every frame and twelve sparkles.
FeObject* busyObject(const char* id, const char* bank, const char* shape, int x, int y, int w, int h, int kind = 0)
{
    return fetest::makeObject(id, bank, shape, x, y, w, h, [kind](LayoutObject& r) { r.f.drawKind = (uint8_t)kind; });
}

// The busy screen's objects, into the pool.
void busyObjects()
{
    busyObject("BAK1", "BACK", "BAK1", 0, 0, 640, 480);
    FeObject* home = busyObject("BBG1", "BB01", "BADG", 20, 120, 200, 232, 9);
    FeObject* away = busyObject("BBG2", "BB02", "BADG", 420, 120, 200, 232, 9);
    home->f.alpha = away->f.alpha = 255;
    static char lines[26][64];
    for (int i = 0; i < 26; ++i) {
        snprintf(lines[i], sizeof lines[i], "%2d  Kalby United   12  8  3  1  27-11  27  W W D W L", i + 1);
        FeObject* t = busyObject("LN01", "NULL", "NULL", 16, 8 + 18 * i, 608, 18);
        t->literalText = lines[i];
    }
    for (int i = 0; i < 6; ++i) {
        char id[5];
        snprintf(id, sizeof id, "BT%02d", i);
        busyObject(id, "BUTT", i == 0 ? "BZ00" : "BZ02", 220, 60 + 56 * i, 200, 32);
    }
    for (int i = 0; i < 12; ++i) {
        char id[5];
        snprintf(id, sizeof id, "st%02d", 80 + i);
        busyObject(id, "BUAN", "star", 0, 0, 64, 64, 10);
    }
}

bool busyScreen()
{
    static const bool ok = [] {
        if (!ready())
            return false;
        FEOBJ_clearPool();
        FEPC_open();
        busyObjects();
        FE_incrementalDrawing = 1;
        IMG_fade.screen = IMG_fade.blend = 255;
        setwindow(FE_graphics.image);
        int whole = 0;
        FEPC_drawFrame(&whole);
        return true;
    }();
    return ok;
}

// One frame of the busy screen: the highlight moves on, the sparkles turn,
// only what changed is redrawn.
void BM_BusyFrameIncremental(benchmark::State& state)
{
    if (!busyScreen())
        return state.SkipWithError("no sample data");
    int n = 0;
    for (auto _ : state) {
        char id[5];
        snprintf(id, sizeof id, "BT%02d", n % 6);
        FeObject* b = FEOBJ_findObject(FE_packCode(id));
        b->f.shape = FE_packCode(b->f.shape == FE_packCode("BZ00") ? "BZ02" : "BZ00");
        n++;
        int whole = 0;
        FEPC_drawFrame(&whole);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BusyFrameIncremental)->Unit(benchmark::kMicrosecond);

// The same screen drawn whole (the fades' and the first frame's path).
void BM_BusyFrameWhole(benchmark::State& state)
{
    if (!busyScreen())
        return state.SkipWithError("no sample data");
    for (auto _ : state) {
        FEPC_resetSnapshots();
        int whole = 0;
        FEPC_drawFrame(&whole);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BusyFrameWhole)->Unit(benchmark::kMicrosecond);

// A screen change between the title and the closing screen: the screen
// left, the next one's layout read and its objects built, its first frame
// drawn whole (no fades).
void BM_ScreenChange(benchmark::State& state)
{
    if (!busyScreen())
        return state.SkipWithError("no sample data");
    BENCH_enterScreen("SC04");
    int n = 0;
    for (auto _ : state) {
        const int changed = FE_changeScreen(n++ & 1 ? "SC04" : "SC05");
        int whole = 0;
        FEPC_drawFrame(&whole);
        benchmark::ClobberMemory();
        if (!changed || !whole)
            return state.SkipWithError("no change, or a first frame not drawn whole");
    }
    state.counters["objects"] = FEOBJ_pool()->count;
}
BENCHMARK(BM_ScreenChange)->Unit(benchmark::kMicrosecond);

// One frame of a fade: the busy screen drawn whole with the object level
// half down, every picture blended by it (a fade's frames all take this
// path).
void BM_FadeFrame(benchmark::State& state)
{
    if (!busyScreen())
        return state.SkipWithError("no sample data");
    FEOBJ_clearPool();
    busyObjects();
    FEPC_resetSnapshots();
    for (auto _ : state) {
        IMG_fade.blend = 128;
        int whole = 0;
        FEPC_drawFrame(&whole);
        benchmark::ClobberMemory();
    }
    IMG_fade.blend = 255;
}
BENCHMARK(BM_FadeFrame)->Unit(benchmark::kMicrosecond);

// One frame of a two-button dialog over the busy screen: the choice moves
// every frame, the buttons and the selection frame change, only what they
// cover is redrawn.
void BM_DialogFrame(benchmark::State& state)
{
    if (!busyScreen())
        return state.SkipWithError("no sample data");
    FEOBJ_clearPool();
    busyObjects();
    const char* const names = "0123456789ABCDEFG";
    for (int i = 0; i < 17; i++) {
        const char id[5] = {'D', 'l', 'g', names[i], 0};
        const char* shape = i == 8 ? "BOX0" : i == 11 ? "DSEL" : i == 16 ? "DBAR" : i % 2 ? "DE00" : "DC00";
        fetest::makeObject(id, i == 9 || i == 10 ? "BUTT" : "DLG1", i == 9 || i == 10 ? "BZ01" : shape, 640, 640, 16,
                           i == 9 || i == 10 ? 24 : 16, [&id](LayoutObject& r) {
                               r.f.id = FE_makeId(id);
                               r.f.textAlign = 2;
                               r.f.textY = id[3] == '8' ? 20 : 4;
                           });
    }
    FE_setDialogButtons("Yes", "No");
    int n = 0;
    FE_dialogLayout("Save the changes before you leave?", 3);
    int whole = 0;
    FEPC_drawFrame(&whole);
    for (auto _ : state) {
        FE_setDialogChoice(n++ & 1);
        FE_dialogButtons();
        FEPC_drawFrame(&whole);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DialogFrame)->Unit(benchmark::kMicrosecond);

} // namespace

// One frame of the user panel's initials over the controller screen: the
// on-screen keyboard open, its cursor moved on a key each frame (its old
// and new places redrawn), the slot's text changed every seventh frame.
void BM_KeyboardFrame(benchmark::State& state)
{
    if (!busyScreen())
        return state.SkipWithError("no sample data");
    FE_setScreenHandler(69, nullptr);
    BENCH_enterScreen("SC69");
    FE_openUserPanelFor(0);
    PROFILE_beginNameEdit(0);
    if (!FEOBJ_findObject(FE_packCode("SX01")))
        return state.SkipWithError("no keyboard on SC69");
    FEPC_resetSnapshots();
    int whole = 0;
    FEPC_drawFrame(&whole);
    int n = 0;
    for (auto _ : state) {
        n++;
        FE_placeKeyCursor(FE_userPanel.baseX, FE_userPanel.baseY, n % FE_KEYCOLUMNS, (n / FE_KEYCOLUMNS) % FE_KEYROWS,
                          0);
        if (n % 7 == 0)
            FEOBJ_setRedraw(FEOBJ_findObject(FE_packCode("WB04")));
        FEPC_drawFrame(&whole);
        benchmark::ClobberMemory();
    }
    FE_closeUserPanel();
}
BENCHMARK(BM_KeyboardFrame)->Unit(benchmark::kMicrosecond);
