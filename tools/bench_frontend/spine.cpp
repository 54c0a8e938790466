// The framework: reading and building the largest layout with its menus
// (target under 1 ms), finding an object in a full pool, and one frame of
// the input translation on that screen.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "benchfront.h"
#include "Frontend/fectrl.h"
#include "Frontend/femain.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/layman.h"
#include "Frontend/layoutfiles.h"
#include "mkfelayout.h"
#include "system/arena.h"

namespace {

// The generated layouts, and "SCBG": a screen as full as a layout gets,
// four menus of eight buttons and rows of repeated buttons and captions
// up to some 600 objects.
bool prepare()
{
    static bool done = false;
    if (done || !BENCH_frontEnd())
        return done;
    done = true;
    for (const MkLayoutFile& f : mklayout_files())
        layoutfiles::put(f.path, f.text);
    std::vector<MkLayObject> body;
    for (int m = 0; m < 4; m++) {
        MkLayObject menu;
        menu.name = "MN0" + std::to_string(m);
        menu.x = 40 + 150 * m;
        menu.y = 40;
        menu.overlay = 5 + m;
        menu.menu = "bench" + std::to_string(m);
        body.push_back(menu);
        std::vector<MkMenuButton> buttons;
        for (int b = 0; b < 8; b++) {
            char id[8];
            snprintf(id, sizeof id, "M%d%02d", m, b);
            buttons.push_back({id, 100 + b, b % 2 ? "SC05" : ""});
        }
        layoutfiles::put("artingame/fescreens/menus/bench" + std::to_string(m), mklayout_menu(120, buttons));
    }
    for (int row = 0; row < 26; row++) {
        MkLayObject button;
        button.type = 4;
        char name[8];
        snprintf(name, sizeof name, "%c%c00", 'A' + row, 'A' + row);
        button.name = name;
        button.x = 20;
        button.y = 20 + 16 * row;
        button.width = 100;
        button.height = 14;
        button.fname = "BUTT";
        button.sname = "BZ00";
        button.udlr = "0, 0, 0, 0";
        button.text = 200 + row;
        button.colour = "wite";
        button.repeat = "17, 0, 0";
        body.push_back(button);
    }
    std::vector<MkLayObject> all = mklayout_screenstart();
    all.insert(all.end(), body.begin(), body.end());
    for (const MkLayObject& o : mklayout_screenend())
        all.push_back(o);
    layoutfiles::put("artingame/fescreens/SCBG.lay", mklayout_text("; the benchmark's screen", all));
    return true;
}

// The layouts above read from memory while a benchmark runs; the data's
// own files again after it, for the other parts' screens.
struct InMemoryLayouts {
    InMemoryLayouts() { LAYMAN_setLoader(layoutfiles::load); }
    ~InMemoryLayouts() { LAYMAN_setLoader(nullptr); }
};

int build()
{
    FEOBJ_clearPool();
    LAYMAN_open(FEOBJ_POOLSIZE);
    const int made = LAYMAN_readLayout("SCBG", nullptr);
    for (LayoutObject* r = LAYMAN_firstObject(); r; r = r->next)
        FEOBJ_createFromLayout(r);
    FEOBJ_linkPool();
    LAYMAN_close();
    return made;
}

void BM_ReadAndBuildLargestLayout(benchmark::State& state)
{
    if (!prepare())
        return state.SkipWithError("no sample data");
    InMemoryLayouts layouts;
    int made = 0;
    for (auto _ : state) {
        ArenaMark m;
        ARENA_mark(&m);
        made = build();
        benchmark::DoNotOptimize(made);
        ARENA_release(&m);
    }
    if (made < 0)
        state.SkipWithError(LAYMAN_error());
    state.counters["objects"] = made;
}
BENCHMARK(BM_ReadAndBuildLargestLayout)->Unit(benchmark::kMicrosecond);

void BM_FindObjectFullPool(benchmark::State& state)
{
    if (!prepare())
        return state.SkipWithError("no sample data");
    FEOBJ_clearPool();
    LayoutObject r{};
    for (int i = 0; i < FEOBJ_POOLSIZE; i++) {
        char name[8];
        snprintf(name, sizeof name, "%04d", i);
        r.f.id = FE_makeId(name);
        FEOBJ_createFromLayout(&r);
    }
    const uint32_t last = r.f.id;
    for (auto _ : state)
        benchmark::DoNotOptimize(FEOBJ_findObject(last));
    state.counters["objects"] = FEOBJ_pool()->count;
}
BENCHMARK(BM_FindObjectFullPool);

constexpr int BENCHSCREEN = 70;
uint32_t pad;
uint32_t readslot(int slot)
{
    return slot == 0 ? pad : 0;
}

int handler(ScreenState*, int, uint32_t)
{
    return 0;
}

void BM_TranslateInputFrame(benchmark::State& state)
{
    if (!prepare())
        return state.SkipWithError("no sample data");
    InMemoryLayouts layouts;
    // A number no screen of the game has, so the game's own handlers stay.
    FE_setScreenHandler(BENCHSCREEN, handler);
    FE_resetNavigation();
    FE_setSlotReader(readslot);
    FE_controlCommand(0, nullptr, 0);
    const std::string screen = layoutfiles::files()[layoutfiles::key("artingame/fescreens/SCBG.lay")];
    layoutfiles::put("artingame/fescreens/SC70.lay", screen);
    BENCH_enterScreen("SC70");
    uint32_t n = 0;
    for (auto _ : state) {
        // Down every other frame: a move, then a release.
        pad = (n++ & 1) ? 0 : 2;
        FE_controlCommand(2, nullptr, 0);
        FE_controlCommand(3, nullptr, 0);
        FE_processInput();
    }
    FE_controlCommand(1, nullptr, 0);
    FE_setSlotReader(nullptr);
    FE_setScreenHandler(BENCHSCREEN, nullptr);
}
BENCHMARK(BM_TranslateInputFrame);

} // namespace
