// Test fixture of the 3D driver binding: a recording host in place of the
// display library, page descriptors of its own, and access to the fake
// drivers' call logs.
#pragma once
#include "7limra/glimrahost.h"
#include "7limra/glimrastate.h"
#include "7limra/initgrf.h"
#include "7limra/inithal.h"
#include "cmn/memstd.h"
#include "platform/module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace glimratest {

// A flat vertex at depth 0.5.
inline R3DVertex vertex(float x, float y, uint32_t colour)
{
    return R3DVertex{x, y, 0.5f, 1.0f, colour, 0, 0, 0};
}

// Clears back page 2 to clearcolour and draws the red triangle
// (100,100) (300,100) (200,300) through the bound table.
inline void drawredtriangle(uint32_t clearcolour)
{
    const GLIMRA_ENTRIES& t = GLIMRA_TABLE;
    t.window(2);
    t.clip(0, 0, 640, 480);
    t.setstate(GLS_CLEARCOLOUR, (intptr_t)clearcolour);
    t.clearwindow();
    R3DVertex a = vertex(100, 100, 0xFFFF0000), b = vertex(300, 100, 0xFFFF0000), c = vertex(200, 300, 0xFFFF0000);
    t.drawtri(&a, &b, &c);
    t.flushwindow();
}

// What the host makes a window descriptor from.
struct FakeWind {
    int kind = 0;
    void* surface = nullptr;
    GLIMRA_PAGE page{};
    bool filled = false;
    void* pixels = nullptr;      // from setwindowpixels
    intptr_t rowbytes = 0;
    int freed = 0;
};

inline WIND* wind(FakeWind& w)
{
    return reinterpret_cast<WIND*>(&w);
}
inline FakeWind& fake(const WIND* w)
{
    return *reinterpret_cast<FakeWind*>(const_cast<WIND*>(w));
}

struct Host {
    std::vector<std::string> log;
    uint32_t state = 0, flags = 0x45, pages = 2;
    int width = 0, height = 0, depth = 0;
    bool window = false;
    GLIMRA_HOOKS hooks{};
    bool hooked = false;
    FakeWind page1, page2;
    const GLIMRA_PRESENTER* presenter = nullptr;
    std::string mono;
    int locked = 0;   // what setwindowlocked was last told

    bool has(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
};

inline Host* g_host = nullptr;
// Exit functions registered in this process (they never run in tests).
// The library registers each once a process, through whichever host is
// in place then: every test's host records them here, so the count holds
// in any order of the tests.
inline std::vector<void (*)()> g_exitfuncs;
inline void recordexitfunc(void (*fn)())
{
    g_exitfuncs.push_back(fn);
}
inline char g_hwnd;

inline void note(const std::string& s)
{
    g_host->log.push_back(s);
}

inline std::string pagetext(const GLIMRA_PAGE& p)
{
    return std::to_string(p.kind) + ":" + std::to_string(p.width) + "x" + std::to_string(p.height) + "/" +
           std::to_string(p.depth) + " pitch " + std::to_string(p.rowbytes) + " type " + std::to_string(p.type) +
           " bits " + std::to_string(p.storagebits);
}

inline GLIMRA_HOST recordinghost()
{
    GLIMRA_HOST h{};
    h.graphicsstate = [] { return g_host->state; };
    h.setgraphicsstate = [](uint32_t s) { g_host->state = s; };
    h.displayflags = [] { return g_host->flags; };
    h.displaypages = [] { return g_host->pages; };
    h.getdisplaysize = [](int* w, int* ht, int* d) { *w = g_host->width, *ht = g_host->height, *d = g_host->depth; };
    h.setdisplaysize = [](int w, int ht, int d) {
        g_host->width = w, g_host->height = ht, g_host->depth = d;
        note("setdisplaysize(" + std::to_string(w) + "," + std::to_string(ht) + "," + std::to_string(d) + ")");
    };
    h.initrow = [] { note("initrow"); };
    h.installhooks = [](const GLIMRA_HOOKS* hk) {
        g_host->hooked = hk != nullptr;
        g_host->hooks = hk ? *hk : GLIMRA_HOOKS{};
    };
    h.openmainwindow = [](int w, int ht, int full) -> void* {
        note("openmainwindow(" + std::to_string(w) + "," + std::to_string(ht) + "," + std::to_string(full) + ")");
        g_host->window = true;
        return &g_hwnd;
    };
    h.closemainwindow = [] {
        note("closemainwindow");
        g_host->window = false;
    };
    h.getmainhwnd = []() -> void* { return g_host->window ? &g_hwnd : nullptr; };
    h.setmsghandler = [](unsigned m, GLIMRA_MSGHANDLER*) {
        note("setmsghandler(" + std::to_string(m) + ")");
        return 1;
    };
    h.findmsghandler = [](unsigned m) -> GLIMRA_MSGHANDLER* {
        note("findmsghandler(" + std::to_string(m) + ")");
        return nullptr;
    };
    h.minimisemainwindow = [] { note("minimise"); };
    h.windowchange = [] { note("windowchange"); };
    h.ddraw = [](void* object) -> intptr_t {
        note(object ? "ddraw(object)" : "ddraw(none)");
        return 7;
    };
    h.presenter = [] { return g_host->presenter; };
    h.page1window = [] { return wind(g_host->page1); };
    h.page2window = [] { return wind(g_host->page2); };
    h.freepagetables = [](WIND* w) { ++fake(w).freed; };
    h.fillpagewindow = [](WIND* w, const GLIMRA_PAGE* p) {
        fake(w).page = *p;
        fake(w).filled = true;
        fake(w).kind = p->kind;
        note("fillpagewindow(" + pagetext(*p) + ")");
    };
    h.windowinfo = [](const WIND* w, int* kind, void** surface) { *kind = fake(w).kind, *surface = fake(w).surface; };
    h.setwindowpixels = [](WIND* w, void* px, intptr_t rb) { fake(w).pixels = px, fake(w).rowbytes = rb; };
    h.locksurface = [](WIND*) {
        note("locksurface");
        return 1;
    };
    h.unlocksurface = [] {};
    h.makevideowindow = [](void*, WIND*) { note("makevideowindow"); };
    h.makecurrentwindow = [](const GLIMRA_PAGE* p) { note("makecurrentwindow(" + pagetext(*p) + ")"); };
    h.freecurrentwindow = [] { note("freecurrentwindow"); };
    h.runsystemtasks = [] { note("systasks"); };
    h.addsystemtask = [](GLIMRA_TASK t, int period, int delay) {
        EXPECT_EQ(t, &GLIMRA_idletask);
        note("addsystemtask(" + std::to_string(period) + "," + std::to_string(delay) + ")");
    };
    h.removesystemtask = [](GLIMRA_TASK) { note("removesystemtask"); };
    h.addexitfunc = recordexitfunc;
    h.monoprintf = [](const char* text) { g_host->mono += text; };
    h.setwindowlocked = [](int locked) { g_host->locked = locked; };
    return h;
}

// A fake driver's call log, read through its own test exports.
struct FakeDriver {
    plat::Module* m;
    explicit FakeDriver(const char* file) : m(plat::module_load(file))
    {
        EXPECT_NE(m, nullptr) << file;
        reset();
    }
    ~FakeDriver() { plat::module_free(m); }
    std::string log() const { return ((const char* (*)())plat::module_symbol(m, "fakeglimra_log"))(); }
    void reset() { ((void (*)())plat::module_symbol(m, "fakeglimra_reset"))(); }
    void set(int initresult, int lockfails, unsigned format)
    {
        ((void (*)(int, int, unsigned))plat::module_symbol(m, "fakeglimra_set"))(initresult, lockfails, format);
    }
    const GLIMRA_CALLBACKS* callbacks() const
    {
        return ((const GLIMRA_CALLBACKS* (*)())plat::module_symbol(m, "fakeglimra_callbacks"))();
    }
};

// Fresh binding state, the recording host and a memory class; every
// binding and the driver are released after the test.
class GlimraTest : public ::testing::Test {
protected:
    Host host;
    GLIMRA_HOST saved;

    void SetUp() override
    {
        saved = GLIMRA_host;
        g_host = &host;
        GLIMRA_host = recordinghost();
        unbindall();
        if (!memclasses[0].load())
            initmem(0x10000);
    }
    void TearDown() override
    {
        GLIMRA_setwindow(nullptr);
        GLIMRA_stop(0);
        host.state = 0;
        unbindall();
        abortlockhook = nullptr;
        GLIMRA_host = saved;
        g_host = nullptr;
        restoremem();
    }
    static void unbindall()
    {
        GLIMRA_close();   // the live binding may be saved nowhere
        for (int slot = GLIMRA_bindingcount() - 1; slot >= 0; --slot) {
            GLIMRA_selectbinding(slot);
            GLIMRA_close();
        }
    }
};

} // namespace glimratest
