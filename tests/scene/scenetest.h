// Test helpers of the match scene: a recording 3D driver table (every entry
// the pipeline, the texture manager and the batches call), the real
// software driver started headless, and the memory the scene needs.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "7limra/glimrastate.h"
#include "7limra/initgrf.h"
#include "7limra/inithal.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "font/fontobj.h"
#include "scene/pipeline/r3dclip.h"
#include "scene/pipeline/r3dmath.h"
#include "scene/pipeline/r3dview.h"
#include "system/arena.h"
#include "system/scenesvc.h"
#include "system/settings.h"
#include "win/abort.h"
#include "win/window.h"

namespace scenetest {

// One triangle as the driver received it.
struct Tri {
    R3DVertex v[3];
};

// What the recording table saw.
struct Recorder {
    std::vector<std::string> log;         // one line a call
    std::vector<Tri> triangles;           // every triangle drawn, in order
    std::vector<int> meshes;              // triangle counts of drawtrimesh calls
    std::vector<int> pointmeshes;         // triangle counts of drawpointmesh calls
    std::vector<int> quadmeshes;          // quad counts of drawquadmesh calls
    std::vector<const R3DVertex*> tris;   // the first vertex address of each drawtri
    int texture = 0;                      // the selected texture
    uint32_t caps[GLIMRA_TEX_COUNT] = {};
    GLIMRA_ABOUT about{};
    int handles = 1000;                   // driver textures talloc still hands out
    int nexthandle = 1;
    std::vector<std::string> uploads;     // "handle:first texel word"

    bool has(const std::string& line) const
    {
        for (const std::string& l : log)
            if (l == line)
                return true;
        return false;
    }
    int calls(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& l : log)
            n += l.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
};

inline Recorder* rec = nullptr;

inline std::string str(int v)
{
    return std::to_string(v);
}

inline void tri(const R3DVertex& a, const R3DVertex& b, const R3DVertex& c)
{
    rec->triangles.push_back(Tri{{a, b, c}});
}

// Every entry the scene calls, recording; the rest stay the real ones.
inline void installRecorder(GLIMRA_ENTRIES& t)
{
    t.drawtri = [](const R3DVertex* a, const R3DVertex* b, const R3DVertex* c) {
        rec->log.push_back("drawtri");
        rec->tris.push_back(a);
        tri(*a, *b, *c);
    };
    t.drawquad = [](const R3DVertex* a, const R3DVertex* b, const R3DVertex* c, const R3DVertex* d) {
        rec->log.push_back("drawquad");
        tri(*a, *b, *c);
        tri(*a, *c, *d);
    };
    t.drawtrimesh = [](int n, const R3DVertex* v, const uint32_t* idx) {
        rec->log.push_back("drawtrimesh " + str(n));
        rec->meshes.push_back(n);
        for (int i = 0; i < n; ++i)
            tri(v[idx[3 * i]], v[idx[3 * i + 1]], v[idx[3 * i + 2]]);
    };
    t.drawquadmesh = [](int n, const R3DVertex* v, const uint32_t* idx) {
        rec->log.push_back("drawquadmesh " + str(n));
        rec->quadmeshes.push_back(n);
        for (int i = 0; i < n; ++i) {
            tri(v[idx[4 * i]], v[idx[4 * i + 1]], v[idx[4 * i + 2]]);
            tri(v[idx[4 * i]], v[idx[4 * i + 2]], v[idx[4 * i + 3]]);
        }
    };
    t.drawpointmesh = [](int n, const R3DVertex* v, const uint16_t* idx) {
        rec->log.push_back("drawpointmesh " + str(n));
        rec->pointmeshes.push_back(n);
        for (int i = 0; i < n; ++i)
            tri(v[idx[3 * i]], v[idx[3 * i + 1]], v[idx[3 * i + 2]]);
    };
    t.settexture = [](int h) {
        rec->log.push_back("settexture " + str(h));
        rec->texture = h;
    };
    t.talloc = [](int w, int h, int format, int arg, int levels) {
        rec->log.push_back("talloc " + str(w) + "x" + str(h) + " " + str(format) + " " + str(arg) + " " + str(levels));
        if (rec->handles <= 0)
            return 0;
        --rec->handles;
        return rec->nexthandle++;
    };
    t.tupdate = [](int h, const void* texels, const uint32_t* palette) {
        uint32_t first = 0;
        if (texels)
            memcpy(&first, texels, 4);
        rec->log.push_back("tupdate " + str(h) + (palette ? " palette" : ""));
        rec->uploads.push_back(str(h) + ":" + str((int)first));
        return 1;
    };
    t.treset = [] { rec->log.push_back("treset"); };
    t.about = []() -> const GLIMRA_ABOUT* {
        rec->about.caps = rec->caps;
        return &rec->about;
    };
    t.setstate = [](int id, intptr_t value) {
        rec->log.push_back("setstate " + str(id) + " " + str((int)value));
        return 1;
    };
}

// The recorder in place with every texture format but the first answered
// as supported (the overlays' and popups' fixtures).
inline void installSupportingRecorder(Recorder& r, GLIMRA_ENTRIES& t)
{
    rec = &r;
    installRecorder(t);
    for (uint32_t& c : r.caps)
        c = GLIMRA_CAP_SUPPORTED;
    r.caps[0] = 0;
}

// The match's viewport (640 x 480, far 55000, 45 degrees half angle).
inline void matchViewport()
{
    R3D_setViewport(0, 0, 640, 480, 55000.0f, 0.125f);
    R3D_setVertexFormat(0);
    R3D_setOutputStride(32);
}

inline R3DVertex vtx(float x, float y, float w, uint32_t colour = 0xFFFFFFFF, float u = 0, float v = 0)
{
    return R3DVertex{x, y, 1.0f - w, w, colour, 0, u, v};
}

// The recording table in place of the driver's, the match viewport, the
// reciprocal seed and no match.
struct RecordingTest : ::testing::Test {
    Recorder recorder;
    GLIMRA_ENTRIES saved{};
    SceneServices savedServices{};
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        saved = GLIMRA_TABLE;
        savedServices = sceneservices;
        sceneservices = SceneServices{};
        rec = &recorder;
        installRecorder(GLIMRA_TABLE);
        R3D_initConstants();
        matchViewport();
    }
    void TearDown() override
    {
        GLIMRA_TABLE = saved;
        sceneservices = savedServices;
        rec = nullptr;
    }
};

// The library memory, the row space and the game arena the texture banks
// draw and allocate in.
struct SceneMemory {
    static constexpr size_t REGION = 8 << 20;
    uint8_t* region = nullptr;
    void up()
    {
        abortreset();
        abortonerror = 1;
        region = static_cast<uint8_t*>(aligned_alloc(64, REGION));
        initmemadr(region, REGION);
        rowspacesize = 14336;
        initrow();
        memset(&CURWIND, 0, sizeof CURWIND);
        ASSERT_EQ(ARENA_reserve(ARENA_SIZE), 1);
    }
    void down()
    {
        ARENA_reserve(0);
        memset(&CURWIND, 0, sizeof CURWIND);
        // The font's index list lives in the memory given back here.
        fontindices = nullptr;
        fontindexcount = 0;
        removefallbackwindow();
        freerowspace();
        removememclass(0);
        free(region);
        region = nullptr;
    }
};

// The software driver loaded from the program folder and started headless,
// drawing into its back page.
struct SoftwareDriver {
    GLIMRA_HOST savedHost{};
    bool up = false;
    void start()
    {
        savedHost = GLIMRA_host;
        GLIMRA_host = GLIMRA_defaulthost();
        GLIMRA_host.addexitfunc = [](void (*)()) {};   // the test process keeps running
        testing::internal::CaptureStdout();
        int bound = GLIMRA_setdriver("!GlimraSoftwareR");
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(bound, 1);
        ASSERT_EQ(inithal(), 1);
        ASSERT_EQ(GLIMRA_initgraphics(0, 0, 0), 1);
        up = true;
        GLIMRA_TABLE.window(2);
        GLIMRA_TABLE.clip(0, 0, 640, 480);
        GLIMRA_TABLE.setstate(GLS_CLEARCOLOUR, (intptr_t)0xFF000000u);
        GLIMRA_TABLE.clearwindow();
    }
    void stop()
    {
        if (up) {
            GLIMRA_restoregraphics();
            restorehal();
        }
        GLIMRA_close();
        for (int slot = GLIMRA_bindingcount() - 1; slot >= 0; --slot) {
            GLIMRA_selectbinding(slot);
            GLIMRA_close();
        }
        GLIMRA_host = savedHost;
        up = false;
    }
    // The back page as 5-6-5 pixels (row after row, 640 wide).
    static std::vector<uint16_t> page()
    {
        std::vector<uint16_t> px;
        GLIMRA_LOCK* lock = GLIMRA_TABLE.lockwindow();
        if (!lock)
            return px;
        px.resize(640 * 480);
        for (int y = 0; y < 480; ++y)
            memcpy(&px[(size_t)y * 640], static_cast<const char*>(lock->pixels) + y * lock->pitch, 640 * 2);
        GLIMRA_TABLE.unlockwindow(lock);
        return px;
    }
    // The headless driver's checksum of the page shown last.
    static uint32_t shownChecksum()
    {
        GLIMRA_STATS stats{};
        GLIMRA_TABLE.setstate(GLS_STATS, (intptr_t)&stats);
        return stats.checksum;
    }
    // The driver's sampling of a textured triangle whose first vertex has a
    // fractional texel coordinate; false while the driver shifts such
    // textures by whole texels (a driver fault being fixed on its own).
    static bool samplesFractionalOriginsRight()
    {
        int h = GLIMRA_TABLE.talloc(2, 2, 6 /* 8-8-8-8 */, 0, 0);
        const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00};
        GLIMRA_TABLE.tupdate(h, texels, nullptr);
        GLIMRA_TABLE.settexture(h);
        R3DVertex a{10, 10, 0.5f, 0.5f, 0xFFFFFFFF, 0, 0.5f, 0.0f}, b{30, 10, 0.5f, 0.5f, 0xFFFFFFFF, 0, 1.0f, 0.0f},
            c{10, 30, 0.5f, 0.5f, 0xFFFFFFFF, 0, 0.5f, 1.0f};
        GLIMRA_TABLE.drawtri(&a, &b, &c);
        GLIMRA_TABLE.settexture(0);
        uint16_t p = page()[12 * 640 + 12];
        GLIMRA_TABLE.clearwindow();
        GLIMRA_TABLE.treset();
        return p == 0x07E0;   // the right-hand (green) texel column
    }
};

inline uint16_t rgb565(uint32_t argb)
{
    return (uint16_t)((((argb >> 16) & 255) >> 3) << 11 | (((argb >> 8) & 255) >> 2) << 5 | ((argb & 255) >> 3));
}

} // namespace scenetest
