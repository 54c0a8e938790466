// bench_scene: figures of the match scene's pipeline (Google Benchmark; run
// by hand in the release build).  Projection with outcodes against a plain
// loop doing the same transform and reciprocal, mesh submission into a
// counting driver table, clipping, building a 512-wide texture page, a
// 2000-face model drawn against projecting its vertices and copying its
// list vertices alone, a line of the game font, and composing a popup's
// picture into its texture (over the sample data that mkdata, beside this
// program, writes into a temporary folder); the action replay's recording
// of a step and a one-frame step of playback, beside a plain word-by-word
// comparison of two frames; posing, skinning and submitting one medium-detail
// person beside projecting the same number of vertices alone; and the match
// frame: the default match played by the engine to a fixed step, its world
// drawn on both paths through the counting table and through the software
// driver.  Through the driver, the world frame and the match frame are
// timed rasterised and with the driver told to draw nothing (the scene
// side), and one untimed frame counts the driver's triangles and pixels;
// a page's memset and bench_glimra's frames (drawn here from the driver
// tests' shared scenes) are the references.  After the table the frames'
// figures are printed against their targets; --check (make bench-scene)
// fails when one is missing or above its target.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "7limra/glimrahost.h"
#include "benchbest.h"
#include "7limra/glimrastate.h"
#include "7limra/initgrf.h"
#include "7limra/inithal.h"
#include "cmn/bigfile.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "database/fclg.h"
#include "database/matchside.h"
#include "drivers/glimra_soft/gsraster.h"
#include "drivers/glimra_soft/gsscene.h"
#include "match/ball.h"
#include "match/match.h"
#include "match/mochan.h"
#include "match/pitch.h"
#include "match/ref.h"
#include "match/team.h"
#include "mkdata/mkgfont.h"
#include "mkdata/mkpcmodel.h"
#include "mkdata/mksdf.h"
#include "mkdata/mksheet.h"
#include "matchsim/simrun.h"
#include "scene/overlay/igpopup.h"
#include "scene/overlay/popup.h"
#include "scene/meshes/sdfmesh.h"
#include "scene/overlay/gamefont.h"
#include "scene/pipeline/r3dclip.h"
#include "scene/pipeline/r3dmath.h"
#include "scene/pipeline/r3dview.h"
#include "scene/camera/camera.h"
#include "scene/players/matchplayers.h"
#include "scene/players/plrdraw.h"
#include "scene/replay/replay.h"
#include "scene/world/world.h"
#include "platform/clock.h"
#include "platform/framedump.h"
#include "system/cpuinfo.h"
#include "system/matchset.h"
#include "scene/textures/batch.h"
#include "scene/textures/dtexture.h"
#include "scene/textures/texbank.h"
#include "system/arena.h"
#include "system/gamefile.h"
#include "system/settings.h"
#include "win/abort.h"

namespace {

// A driver table that only counts what it is given, with a device whose
// indexed draws (the device path's batches) are counted too.
long countedTriangles = 0;
uint32_t caps[GLIMRA_TEX_COUNT];
GLIMRA_ABOUT about;
int nextHandle = 1;
GLIMRA_DEVICE countingDevice{[](GLIMRA_DEVICE*, uint32_t, uint32_t, const R3DVertex*, uint32_t, const uint16_t*,
                                uint32_t indices, uint32_t) {
    countedTriangles += indices / 3;
    return 0;
}};

void countingTable()
{
    GLIMRA_TABLE.drawtri = [](const R3DVertex*, const R3DVertex*, const R3DVertex*) { ++countedTriangles; };
    GLIMRA_TABLE.drawquad = [](const R3DVertex*, const R3DVertex*, const R3DVertex*, const R3DVertex*) {
        countedTriangles += 2;
    };
    GLIMRA_TABLE.drawtrimesh = [](int n, const R3DVertex*, const uint32_t*) { countedTriangles += n; };
    GLIMRA_TABLE.drawpointmesh = [](int n, const R3DVertex*, const uint16_t*) { countedTriangles += n; };
    GLIMRA_TABLE.settexture = [](int) {};
    GLIMRA_TABLE.talloc = [](int, int, int, int, int) { return nextHandle++; };
    GLIMRA_TABLE.tupdate = [](int, const void*, const uint32_t*) { return 1; };
    GLIMRA_TABLE.treset = [] {};
    GLIMRA_TABLE.setstate = [](int id, intptr_t value) {
        if (id == GLS_DEVICE && value)
            *reinterpret_cast<GLIMRA_DEVICE**>(value) = &countingDevice;
        return 1;
    };
    for (uint32_t& c : caps)
        c = GLIMRA_CAP_SUPPORTED;
    about.caps = caps;
    GLIMRA_TABLE.about = []() -> const GLIMRA_ABOUT* { return &about; };
}

void setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    R3D_initConstants();
    R3D_setViewport(0, 0, 640, 480, 55000.0f, 0.125f);
    R3D_setVertexFormat(0);
    countingTable();
    const size_t size = 16 << 20;
    initmemadr(aligned_alloc(64, size), size);
    initrow();
    ARENA_reserve(ARENA_SIZE);
}

// Points spread in front of a camera looking down the pitch; about one in
// eight falls outside the screen.
std::vector<float> scenePoints(int n)
{
    std::vector<float> p((size_t)n * 3);
    uint32_t r = 12345;
    auto next = [&r] {
        r = r * 1664525u + 1013904223u;
        return (float)(r >> 8) / 16777216.0f;
    };
    for (int i = 0; i < n; ++i) {
        p[3 * i] = (next() - 0.5f) * 2400.0f;
        p[3 * i + 1] = next() * 600.0f;
        p[3 * i + 2] = next() * 3000.0f - 500.0f;
    }
    return p;
}

void camera()
{
    R3DTransform cam;
    const float eye[3] = {0, 300, -1500}, target[3] = {0, 0, 500};
    R3D_lookAt(&cam, eye, target);
    R3D_setCamera(cam.m, cam.t);
}

constexpr int POINTS = 4096;

void BM_ProjectCoded(benchmark::State& state)
{
    setup();
    camera();
    std::vector<float> pts = scenePoints(POINTS);
    std::vector<R3DVertex> out(POINTS);
    std::vector<uint8_t> codes(POINTS);
    R3D_setOutputStride(sizeof(R3DVertex));
    for (auto _ : state) {
        R3D_projectCoded(POINTS, pts.data(), out.data(), codes.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(codes.data());
    }
    state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_ProjectCoded);

void BM_Project(benchmark::State& state)
{
    setup();
    camera();
    std::vector<float> pts = scenePoints(POINTS);
    std::vector<R3DVertex> out(POINTS);
    R3D_setOutputStride(sizeof(R3DVertex));
    for (auto _ : state) {
        R3D_project(POINTS, pts.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_Project);

// The reference: the same transform and reciprocal, nothing else.
__attribute__((noinline)) void plainProject(int n, const float* p, R3DVertex* out, const R3DTransform& t)
{
    const float* m = t.m;
    for (int i = 0; i < n; ++i, p += 3) {
        float X = m[0] * p[0] + m[3] * p[1] + m[6] * p[2] + t.t[0];
        float Y = m[1] * p[0] + m[4] * p[1] + m[7] * p[2] + t.t[1];
        float Z = m[2] * p[0] + m[5] * p[1] + m[8] * p[2] + t.t[2];
        float w = 1.0f / Z;
        out[i].x = X * w;
        out[i].y = Y * w;
        out[i].z = 1.0f - w;
        out[i].w = w;
    }
}

void BM_PlainLoop(benchmark::State& state)
{
    setup();
    camera();
    std::vector<float> pts = scenePoints(POINTS);
    std::vector<R3DVertex> out(POINTS);
    for (auto _ : state) {
        plainProject(POINTS, pts.data(), out.data(), R3D_viewState.viewProj);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_PlainLoop);

// 2000 triangles over a projected grid; those at the edges need clipping.
void BM_DrawMesh(benchmark::State& state)
{
    setup();
    const int side = 33;   // 32 x 32 cells, two triangles each: 2048
    std::vector<R3DVertex> v((size_t)side * side);
    std::vector<uint8_t> codes(v.size());
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            R3DVertex& p = v[(size_t)y * side + x];
            p = R3DVertex{-40.0f + x * 22.0f, -30.0f + y * 17.0f, 0.5f, 0.5f, 0xFFFFFFFF, 0, 0, 0};
            R3D_outcode(&p, &codes[(size_t)y * side + x]);
        }
    std::vector<uint32_t> idx;
    for (int y = 0; y + 1 < side; ++y)
        for (int x = 0; x + 1 < side && idx.size() < 2000 * 3; ++x) {
            uint32_t a = (uint32_t)(y * side + x);
            idx.insert(idx.end(), {a, a + 1, a + (uint32_t)side});
            if (idx.size() < 2000 * 3)
                idx.insert(idx.end(), {a + 1, a + (uint32_t)side + 1, a + (uint32_t)side});
        }
    const int count = (int)idx.size() / 3;
    for (auto _ : state)
        R3D_drawMesh(count, v.data(), idx.data(), codes.data());
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["drawn/call"] = (double)countedTriangles / (double)state.iterations();
    countedTriangles = 0;
}
BENCHMARK(BM_DrawMesh);

// Triangles each crossing one or two screen edges, clipped into an array.
void BM_ClipTriangles(benchmark::State& state)
{
    setup();
    std::vector<R3DVertex> v;
    uint32_t r = 777;
    auto next = [&r] {
        r = r * 1664525u + 1013904223u;
        return (float)(r >> 8) / 16777216.0f;
    };
    for (int i = 0; i < 256 * 3; ++i)
        v.push_back(R3DVertex{next() * 900.0f - 130.0f, next() * 700.0f - 110.0f, 0.5f, 0.2f + next(), 0xFFFFFFFF, 0,
                              next(), next()});
    std::vector<uint8_t> codes(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        R3D_outcode(&v[i], &codes[i]);
    R3DVertex out[16];
    long clipped = 0;
    for (auto _ : state) {
        for (size_t t = 0; t < 256; ++t) {
            const R3DVertex* refs[3] = {&v[3 * t], &v[3 * t + 1], &v[3 * t + 2]};
            uint8_t u = codes[3 * t] | codes[3 * t + 1] | codes[3 * t + 2];
            if (!u || (codes[3 * t] & codes[3 * t + 1] & codes[3 * t + 2]))
                continue;
            benchmark::DoNotOptimize(R3D_clipTriangle(refs, &codes[3 * t], u, out));
            ++clipped;
        }
    }
    state.SetItemsProcessed(clipped);
}
BENCHMARK(BM_ClipTriangles);

// A 512-wide sheet of 24 pictures built into one page and its texture.
void BM_BuildPage512(benchmark::State& state)
{
    setup();
    std::vector<SheetShape> shapes;
    for (int i = 0; i < 24; ++i) {
        SheetShape s;
        s.name = "p" + std::to_string(i);
        s.x = (i % 6) * 80;
        s.y = (i / 6) * 100;
        s.width = 72;
        s.height = 90;
        s.fill = 0xFF000000u | (uint32_t)(i * 0x0A0B0C);
        shapes.push_back(s);
    }
    std::vector<uint8_t> bytes = mksheet(shapes);
    char path[] = "/tmp/bench-scene-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != (ssize_t)bytes.size()) {
        state.SkipWithError("cannot write the sheet");
        return;
    }
    close(fd);
    for (auto _ : state) {
        ArenaMark mark;
        ARENA_mark(&mark);
        {
            TextureBank bank(path);
            bank.build();
            benchmark::DoNotOptimize(bank.current);
        }
        BatchRegistry::clear();
        DTEX_reset();
        ARENA_release(&mark);
    }
    unlink(path);
}
BENCHMARK(BM_BuildPage512)->Unit(benchmark::kMillisecond);

// The sample data in a temporary folder, made by the mkdata beside us.
bool sampleData()
{
    static int made = -1;
    if (made >= 0)
        return made;
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    char dir[] = "/tmp/bench-popups-XXXXXX";
    made = 0;
    if (n <= 0 || !mkdtemp(dir))
        return false;
    self[n] = 0;
    std::string bin(self);
    bin = bin.substr(0, bin.rfind('/'));
    std::string cmd = bin + "/mkdata " + dir + " >/dev/null";
    made = std::system(cmd.c_str()) == 0 && chdir(dir) == 0;
    return made;
}

// A substitution popup (the most elements) composed, its intro strips
// drawn and the window copied into its texture: what a message costs once.
void BM_ComposePopup(benchmark::State& state)
{
    setup();
    if (!sampleData()) {
        state.SkipWithError("cannot write the sample data with mkdata");
        return;
    }
    uint32_t size = 0;
    void* strings = FILE_LoadSized("dataingame\\fceng.bin", 0, &size);
    FCLG_reserveIndex(FCLG_STRINGS, 0);
    FCLG_buildIndex(strings, size);
    static TeamView teams[2];
    snprintf(teams[0].name, sizeof teams[0].name, "Harbour Athletic");
    snprintf(teams[1].name, sizeof teams[1].name, "Vale Rovers");
    matchteamsetup[0].view = &teams[0];
    matchteamsetup[1].view = &teams[1];
    gamesettings.popups = 1;
    IGPOPUP_startMatch(0, nullptr);
    PopupManager* m = POPUP_new();
    if (!POPUP_create(m)) {
        state.SkipWithError("cannot make the popups");
        return;
    }
    DTEX_uploadAll();
    IgPopupMessage msg{};
    msg.type = IGPOPUP_TYPE_SUBOFF;
    snprintf(msg.name, sizeof msg.name, "Featherstone");
    msg.time = 2040;
    for (auto _ : state) {
        igpopupqueue.messages[0] = msg;
        igpopupqueue.count = 1;
        POPUP_update(m, 0);     // builds the picture (and takes one opening step)
        POPUP_advance(m);
    }
    POPUP_delete(m);
    IGPOPUP_close();
    FCLG_freeIndex();
    DTEX_reset();
}
BENCHMARK(BM_ComposePopup)->Unit(benchmark::kMicrosecond);
// A temporary folder with the files given (relative path, bytes).
std::string tempFolder(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files)
{
    char dir[] = "/tmp/bench-scene-XXXXXX";
    if (!mkdtemp(dir))
        return std::string();
    for (const auto& [name, bytes] : files) {
        std::string path = std::string(dir) + "/" + name;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        FILE* f = fopen(path.c_str(), "wb");
        if (!f)
            return std::string();
        bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (fclose(f) != 0 || !ok)
            return std::string();
    }
    return dir;
}

// A 2000-face grid model (1066 vertices) bound to one bank, seen from above.
struct GridModel {
    std::string dir;
    TextureBank* bank = nullptr;
    SdfMesh* mesh = nullptr;
    GridModel()
    {
        SheetShape grass;
        grass.name = "gras";
        grass.width = grass.height = 32;
        grass.fill = 0xFF20A020;
        dir = tempFolder({{"grid.sdf", mksdf(mksdf_grid(40, 25, 10.0f, "gras"))}, {"gras.fsh", mksheet({grass})}});
        bank = new (ARENA_NEW) TextureBank((dir + "/gras.fsh").c_str());
        bank->build();
        mesh = new (ARENA_NEW) SdfMesh;
        mesh->addBank(bank);
        mesh->read((dir + "/grid.sdf").c_str(), nullptr);
        mesh->fitToSize(400, 0, 250);
        mesh->bindTextures();
        mesh->buildParts(1);
        R3DTransform cam;
        const float eye[3] = {0, 420, -80}, target[3] = {0, 0, 0};
        R3D_lookAt(&cam, eye, target);
        R3D_setCamera(cam.m, cam.t);
    }
    ~GridModel()
    {
        ARENA_delete(mesh);
        ARENA_delete(bank);
        BatchRegistry::clear();
        DTEX_reset();
    }
};

// The model drawn on the software path: projection, the pour into the
// bank's batches and their flush into the counting table.
void BM_SdfRender(benchmark::State& state)
{
    setup();
    gamesettings.software = 1;
    GridModel g;
    if (!g.mesh->vertexCount) {
        state.SkipWithError("cannot make the model");
        return;
    }
    countedTriangles = 0;
    for (auto _ : state)
        g.mesh->render();
    state.SetItemsProcessed(state.iterations() * 2000);
    state.counters["drawn/call"] = (double)countedTriangles / (double)state.iterations();
    countedTriangles = 0;
}
BENCHMARK(BM_SdfRender);

// The floor of that: the same projection and the copy of the list vertices.
void BM_SdfProjectAndCopy(benchmark::State& state)
{
    setup();
    gamesettings.software = 1;
    GridModel g;
    const TriangleList& part = g.mesh->parts[0];
    std::vector<R3DVertex> out((size_t)part.vertexCount);
    for (auto _ : state) {
        R3D_setOutputStride(16);
        R3D_projectCoded(g.mesh->vertexCount, g.mesh->vertices, g.mesh->projected, g.mesh->outcodes);
        for (int32_t i = 0; i < part.vertexCount; ++i) {
            const float* p = g.mesh->projected + 4 * (size_t)part.keys[i];
            out[(size_t)i] = R3DVertex{p[0], p[1], p[2], p[3], 0xFFFFFFFF, 0, part.uv[2 * i], part.uv[2 * i + 1]};
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_SdfProjectAndCopy);

// An 80-character line of the generated game font.
void BM_DrawText80(benchmark::State& state)
{
    setup();
    std::string dir = tempFolder({{"artingame/qrmfont15.fsh", mkgamefont()}});
    char old[4096];
    if (dir.empty() || !getcwd(old, sizeof old) || chdir(dir.c_str()) != 0) {
        state.SkipWithError("cannot write the font");
        return;
    }
    GameFont* font = GFONT_create();
    if (chdir(old) != 0 || !font) {
        state.SkipWithError("cannot make the font");
        return;
    }
    const char line[] = "HOME UNITED 2 - 1 AWAY ROVERS  78:12  SUBSTITUTION: NUMBER 14 FOR NUMBER 9 ...!";
    for (auto _ : state)
        font->drawText(10, 400, line, 0.95f, 0.95f);
    state.SetItemsProcessed(state.iterations() * (int64_t)(sizeof line - 1));
    GFONT_destroy(font);
    BatchRegistry::clear();
    DTEX_reset();
}
BENCHMARK(BM_DrawText80);

// ---- the action replay ----

// The generated motion archive bound and 22 players and the referee
// running, jogging and walking on it: what a match gives the replay a step.
struct ReplayMatch {
    std::vector<MotionDescriptor> descs;
    MotionChannel* slots[23] = {};
    int step = 0;
    bool ok = false;

    ReplayMatch()
    {
        uint32_t size = 0;
        void* arch = FILE_LoadSized("dataingame\\moai.viv", 0, &size);
        if (!arch)
            return;
        descs.resize(bigfilecount(arch) + 1);
        for (uint32_t i = 0; i + 1 < descs.size(); ++i) {
            char n[260];
            bigentryname(arch, int(i), n, sizeof n);
            memcpy(descs[i].name, n, std::min<size_t>(strlen(n), MO_NAMELEN));   // unterminated at ten
        }
        MO_free();
        MO_init(69, 0);
        MO_markmissing(descs.data(), int32_t(descs.size()));
        MO_bindnames(descs.data(), int32_t(descs.size()));
        if (!MO_loadarchive(arch, size))
            return;
        pitch_init(2);
        const char* const cycles[] = {"RUN1", "JOG1", "WALK1", "SPRINT1"};
        for (int t = 0; t < 2; ++t) {
            matchteams[t].playerCount = TEAM_PLAYERS;
            for (int i = 0; i < TEAM_PLAYERS; ++i) {
                PlayerRecord& p = matchplayers[t * TEAM_PLAYERS + i];
                p.team = &matchteams[t];
                matchteams[t].players[i] = &p;
            }
        }
        for (int k = 0; k < 23; ++k) {
            MotionStart st{};
            st.desc = MO_find(cycles[k % 4]);
            st.flags = MOF_LOOP | (k % 3 == 1 ? uint32_t(MOF_MIRROR) : 0u);
            st.heading = k * 97 - 1000;
            if (!st.desc || !MO_start(&slots[k], &st, 0))
                return;
        }
        for (int k = 0; k < 22; ++k)
            matchplayers[k].motion.channel = slots[k];
        situationstate.refMotion.channel = slots[22];
        ok = REPLAY_create(0x20000, 0) == 1;
    }
    // The match records as they were before: no teams, no motions, everyone
    // and the ball at the centre spot (the world's frame reads them).
    ~ReplayMatch()
    {
        REPLAY_destroy();
        MO_free();
        for (int k = 0; k < 22; ++k) {
            matchplayers[k].motion.channel = nullptr;
            matchplayers[k].team = nullptr;
            put(matchplayers[k].steer, 0, 0);
        }
        situationstate.refMotion.channel = nullptr;
        put(situationstate.refSteer, 0, 0);
        for (int t = 0; t < 2; ++t) {
            matchteams[t].playerCount = 0;
            for (int i = 0; i < TEAM_PLAYERS; ++i)
                matchteams[t].players[i] = nullptr;
        }
        matchball.position = {};
        matchclock.totalTicks = 0;
    }
    static void put(SteeringBlock& s, int32_t x, int32_t z)
    {
        s.fx = x * 65536;
        s.fz = z * 65536;
        s.x = x;
        s.z = z;
    }
    // One game step: motions advance, everyone moves a little, the ball rolls.
    void advance()
    {
        ++step;
        MO_advanceclock(512);
        for (MotionChannel*& c : slots)
            MO_advanceall(&c);
        for (int k = 0; k < 22; ++k)
            put(matchplayers[k].steer, -1500 + 140 * k + step * (k % 5 - 2), -2000 + 180 * k + 3 * step);
        put(situationstate.refSteer, step, -step);
        matchball.position = {4 * step % 3000, 20 + step % 40, -3 * step % 3000};
        matchclock.totalTicks += 2;
    }
};

ReplayMatch* replayRun = nullptr;

ReplayMatch* replayMatch()
{
    if (!replayRun && sampleData())
        replayRun = new ReplayMatch;
    return replayRun && replayRun->ok ? replayRun : nullptr;
}

// A step's recording: capture of the 23 actors, the ball and the clock,
// and the record coding the 1316 words against the step before (the ring
// dropping its oldest as it fills).  Only the recording is timed.
void BM_ReplayRecordFrame(benchmark::State& state)
{
    setup();
    ReplayMatch* m = replayMatch();
    if (!m) {
        state.SkipWithError("cannot set up the motions and the replay");
        return;
    }
    REPLAY_reset();
    for (auto _ : state) {
        m->advance();
        const auto t0 = std::chrono::steady_clock::now();
        REPLAY_recordFrame();
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["records"] = replay.records;
}
BENCHMARK(BM_ReplayRecordFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Playback a frame at a time, back to the oldest kept and forward to the
// newest by turns: one step an iteration.
void BM_ReplayStepFrame(benchmark::State& state)
{
    setup();
    ReplayMatch* m = replayMatch();
    if (!m) {
        state.SkipWithError("cannot set up the motions and the replay");
        return;
    }
    REPLAY_reset();
    for (int i = 0; i < 400; ++i) {
        m->advance();
        REPLAY_recordFrame();
    }
    const int32_t span = REPLAY_startPlayback(nullptr, 0, -1);
    bool back = true;
    for (auto _ : state) {
        const int32_t r = back ? REPLAY_stepBack(0x10000) : REPLAY_stepForward(0x10000);
        if (r == 1)
            back = !back;
    }
    REPLAY_stopPlayback(-1);
    state.counters["frames"] = span;
}
BENCHMARK(BM_ReplayStepFrame)->Unit(benchmark::kMicrosecond);

// The reference: two consecutive frames compared word by word.
void BM_FrameCompareWords(benchmark::State& state)
{
    setup();
    ReplayMatch* m = replayMatch();
    if (!m) {
        state.SkipWithError("cannot set up the motions and the replay");
        return;
    }
    REPLAY_reset();
    m->advance();
    REPLAY_recordFrame();
    const ReplayFrame a = *replay.current;
    m->advance();
    REPLAY_recordFrame();
    const ReplayFrame b = *replay.current;
    uint16_t wa[REPLAY_FRAMEWORDS], wb[REPLAY_FRAMEWORDS];
    memcpy(wa, &a, sizeof wa);
    memcpy(wb, &b, sizeof wb);
    int changed = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(wa);
        benchmark::DoNotOptimize(wb);
        changed = 0;
        for (uint32_t i = 0; i < REPLAY_FRAMEWORDS; ++i)
            changed += wa[i] != wb[i];
        benchmark::DoNotOptimize(changed);
    }
    state.counters["changed"] = changed;
}
BENCHMARK(BM_FrameCompareWords)->Unit(benchmark::kMicrosecond);



// The match world over the sample data: creation (without the one-second
// counter measurement) and one frame of the first stadium by day with the
// sky dome through open play's middle camera record, the scene side alone
// through the counting table (the software path's indexed entry), and the
// same frame through the software driver, rasterised or with the driver
// told to draw nothing; a page's memset and the driver's benchmark frames
// as references.
struct JumpClock : plat::Clock {
    uint64_t t = 0;
    uint64_t nowms() override { return t += 1000; }
    void sleepms(uint32_t) override {}
    void waituntil(std::unique_lock<std::mutex>&, std::condition_variable&, uint64_t) override {}
};

MatchWorld benchWorld;

bool worldReady(benchmark::State& state)
{
    setup();
    if (!sampleData()) {
        state.SkipWithError("cannot write the sample data with mkdata");
        return false;
    }
    // The replay benchmarks' recording would place the ball and the camera.
    delete replayRun;
    replayRun = nullptr;
    static JumpClock clock;
    CPUINFO_setclock(&clock);
    pitch_init(2);
    gamesettings.software = 1;
    gamesettings.skydome = 1;
    gamesettings.lightmaps = 0;
    gamesettings.sideflagptr = &gamesettings.sideflag;
    gamesettings.texdetail = 2;
    matchsettings = MatchSettings{};
    return true;
}

// The software driver, started once beside the counting table; null when
// it cannot start.
GLIMRA_ENTRIES countingEntries;

const GLIMRA_ENTRIES* softwareDriver()
{
    static GLIMRA_ENTRIES driver{};
    static int started = -1;
    if (started < 0) {
        countingEntries = GLIMRA_TABLE;
        setenv("KESTO_VIDEO", "null", 0);
        GLIMRA_host = GLIMRA_defaulthost();
        GLIMRA_host.addexitfunc = [](void (*)()) {};
        started = GLIMRA_setdriver("!GlimraSoftwareR") && inithal() && GLIMRA_initgraphics(0, 0, 0);
        driver = GLIMRA_TABLE;
        GLIMRA_TABLE = countingEntries;
    }
    return started ? &driver : nullptr;
}

// Over the counting table (0) or over the software driver (1), which is
// given the textures in its own formats.
void BM_WorldCreate(benchmark::State& state)
{
    if (!worldReady(state))
        return;
    const GLIMRA_ENTRIES* driver = state.range(0) ? softwareDriver() : nullptr;
    if (state.range(0) && !driver) {
        state.SkipWithError("cannot start the software 3D driver");
        return;
    }
    if (driver)
        GLIMRA_TABLE = *driver;
    for (auto _ : state) {
        WORLD_create(&benchWorld, nullptr);
        state.PauseTiming();
        WORLD_destroy(&benchWorld);
        DTEX_reset();
        state.ResumeTiming();
    }
    if (driver)
        GLIMRA_TABLE = countingEntries;
}
BENCHMARK(BM_WorldCreate)->ArgName("driver")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Open play's middle record (INPLAY5) on the ball at the centre spot, the
// eye jumped to its rest place.
void worldCamera()
{
    CAM_loadScript();
    CAM_setOpenPlay(1, 1);
    camstate.current = &camrecords[CAM_INPLAY1 + 4];
    camstate.tourTimer = 0;
    camstate.snap = 1;
    camstate.fov = camstate.fovTarget = CAM_FOVPLAY;
}

void BM_WorldFrame(benchmark::State& state)
{
    if (!worldReady(state))
        return;
    WORLD_create(&benchWorld, nullptr);
    worldCamera();
    GLIMRA_TABLE.window = [](int) {};
    GLIMRA_TABLE.clearwindow = [] {};
    countedTriangles = 0;
    for (auto _ : state)
        WORLD_draw(&benchWorld);
    state.counters["triangles"] = benchmark::Counter((double)countedTriangles, benchmark::Counter::kAvgIterations);
    CAM_unhookEvents();
    WORLD_destroy(&benchWorld);
}
BENCHMARK(BM_WorldFrame)->Unit(benchmark::kMicrosecond);

// The world made over the driver for as long as it lives (the driver's
// texture handles are its own), drawing into the back page, rasterised or
// not; afterwards the counting table again.
struct WorldOnDriver {
    bool ok = false;
    WorldOnDriver(benchmark::State& state, bool nullraster)
    {
        const GLIMRA_ENTRIES* driver = softwareDriver();
        if (!driver) {
            state.SkipWithError("cannot start the software 3D driver");
            return;
        }
        GLIMRA_TABLE = *driver;
        GLIMRA_TABLE.window(2);
        GLIMRA_TABLE.clip(0, 0, 640, 480);
        GLIMRA_TABLE.setstate(GS_STATE_NULLRASTER, nullraster);
        WORLD_create(&benchWorld, nullptr);
        DTEX_uploadAll();
        ok = true;
    }
    ~WorldOnDriver()
    {
        if (!ok)
            return;
        WORLD_destroy(&benchWorld);
        DTEX_reset();
        GLIMRA_TABLE.setstate(GS_STATE_NULLRASTER, 0);
        GLIMRA_TABLE = countingEntries;
    }
    // One frame drawn with the pixels counted, untimed (it warms the caches
    // and lazily built state too): the driver's triangles and pixels of the
    // frame as counters.
    static void countFrame(benchmark::State& state)
    {
        // No flip here (the session flips the page): the frame is what the
        // counts of the frame in progress grow by.
        GsCounters before{}, after{};
        GLIMRA_TABLE.setstate(GS_STATE_COUNTPIXELS, 1);
        GLIMRA_TABLE.setstate(GS_STATE_COUNTERS, (intptr_t)&before);
        WORLD_draw(&benchWorld);
        GLIMRA_TABLE.setstate(GS_STATE_COUNTERS, (intptr_t)&after);
        GLIMRA_TABLE.setstate(GS_STATE_COUNTPIXELS, 0);
        const double pixels = (double)(after.pixels - before.pixels);
        state.counters["triangles"] = (double)(after.triangles - before.triangles);
        state.counters["pixels"] = pixels;
        state.counters["screens"] = pixels / (640.0 * 480.0);
    }
    static void timeFrames(benchmark::State& state)
    {
        for (auto _ : state) {
            WORLD_draw(&benchWorld);
            GLIMRA_TABLE.sync(0);   // the frame finished
        }
    }
};

// The world frame through the software driver: rasterised (0) or with the
// driver drawing nothing (1: the scene side and the calls into the driver).
void BM_WorldFrameDriver(benchmark::State& state)
{
    if (!worldReady(state))
        return;
    WorldOnDriver on(state, state.range(0) != 0);
    if (!on.ok)
        return;
    worldCamera();
    WorldOnDriver::countFrame(state);
    WorldOnDriver::timeFrames(state);
    CAM_unhookEvents();
}
BENCHMARK(BM_WorldFrameDriver)->ArgName("null")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The reference for a frame's cost: clearing a 640 x 480 16-bit page.
void BM_PageMemset(benchmark::State& state)
{
    std::vector<uint16_t> page(640 * 480);
    for (auto _ : state) {
        memset(page.data(), 0x5A, page.size() * sizeof page[0]);
        benchmark::DoNotOptimize(page.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(page.size() * sizeof page[0]));
}
BENCHMARK(BM_PageMemset)->Unit(benchmark::kMicrosecond);

// The references of the driver's own benchmark (bench_glimra), drawn the
// same way in this process: its full-screen perspective textured quad with
// the depth test (0) and its match-like frame (1).
void BM_GlimraFrame(benchmark::State& state)
{
    if (!softwareDriver()) {
        state.SkipWithError("cannot start the software 3D driver");
        return;
    }
    GsApi api{};
    std::string err;
    plat::Module* module = gsload(api, &err);   // the library already loaded, bound by name
    if (!module) {
        state.SkipWithError(err.c_str());
        return;
    }
    const GsScene scene = state.range(0) ? gsscene_matchframe() : gsscene_quad(true);
    api.treset();
    const std::vector<int> handles = gsscene_upload(api, scene);
    api.window(2);
    api.clip(0, 0, 640, 480);
    api.setstate(GLS_CLEARCOLOURON, 1);
    api.clearwindow();
    gsscene_draw(api, scene, handles);   // warm
    api.sync(0);
    for (auto _ : state) {
        gsscene_draw(api, scene, handles);
        api.sync(0);
    }
    state.counters["triangles"] = (double)scene.triangles();
    api.treset();
    plat::module_free(module);
}
BENCHMARK(BM_GlimraFrame)->ArgName("matchlike")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// ---- the match frame ----

// A fixed match moment: the sample data's default match (ids 9 and 1),
// seed 5, after MATCH_STEPS steps of the engine with its motions, recorded
// as the session records a step, and seen as in play: through open play's
// middle camera record on the ball, the eye jumped to its rest place.
constexpr int64_t MATCH_STEPS = 1500;

bool matchReady(benchmark::State& state)
{
    static int ready = -1;
    if (ready >= 0)
        return ready == 1 || (state.SkipWithError("the match moment cannot be played"), false);
    ready = 0;
    if (!worldReady(state))
        return false;
    std::string error;
    if (!sim_playtomoment(".", MATCH_STEPS, &error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    if (!REPLAY_create(0x20000, 0)) {
        state.SkipWithError("no replay store for the match moment");
        return false;
    }
    REPLAY_recordFrame();
    WORLD_create(&benchWorld, nullptr);
    PitchPoint ball{}, people[11];
    REPLAY_getScene(people, people, &ball, &ball, nullptr, nullptr, nullptr);
    worldCamera();
    CAM_update();
    ready = 1;
    return true;
}

// The match frame through the counting table (the scene side: transform,
// clip, skinning, submission), on the software path (0) or the device
// path (1).
void BM_MatchFrame(benchmark::State& state)
{
    if (!matchReady(state))
        return;
    gamesettings.software = state.range(0) ? 0 : 1;
    GLIMRA_TABLE.window = [](int) {};
    GLIMRA_TABLE.clearwindow = [] {};
    countedTriangles = 0;
    for (auto _ : state)
        WORLD_draw(&benchWorld);
    gamesettings.software = 1;
    state.counters["triangles"] = benchmark::Counter((double)countedTriangles, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MatchFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// BENCH_SCENE_FRAME=PREFIX: the driver's match frame of each path is
// written to PREFIX-0.png and PREFIX-1.png, to see what is timed.
void writeFrame(int64_t path)
{
    const char* prefix = getenv("BENCH_SCENE_FRAME");
    GLIMRA_LOCK* lock = prefix ? GLIMRA_TABLE.lockwindow() : nullptr;
    if (!lock)
        return;
    const int depth = lock->format == GLIMRA_FMT_32 ? 32 : lock->format == GLIMRA_FMT_555 ? 15 : 16;
    plat::Frame f;
    if (plat::frame_convert(static_cast<const uint8_t*>(lock->pixels), (int)lock->pitch, (int)lock->width,
                            (int)lock->height, depth == 32 ? 32 : 16, depth, nullptr, f))
        plat::writefile_atomic(std::string(prefix) + "-" + std::to_string(path) + ".png", plat::png_encode(f));
    GLIMRA_TABLE.unlockwindow(lock);
}

// The same frame through the software driver into its 640 x 480 back page
// and finished, on the software path (first argument 0) or the device path
// (1), rasterised (second argument 0) or with the driver drawing nothing
// (1: the scene side and the calls into the driver).
void BM_MatchFrameDriver(benchmark::State& state)
{
    if (!matchReady(state))
        return;
    WORLD_destroy(&benchWorld);
    gamesettings.software = state.range(0) ? 0 : 1;
    {
        WorldOnDriver on(state, state.range(1) != 0);
        if (on.ok) {
            WorldOnDriver::countFrame(state);
            WorldOnDriver::timeFrames(state);
            if (!state.range(1))
                writeFrame(state.range(0));
        }
    }
    gamesettings.software = 1;
    WORLD_create(&benchWorld, nullptr);
}
BENCHMARK(BM_MatchFrameDriver)
    ->ArgNames({"device", "null"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// One medium-detail person on the hardware path: the generated model dressed
// from generated sheets, posed from a pose record, its bones chained, the
// body, head and number skinned and poured into the kit record's batches.
struct Person {
    std::string dir;
    TextureBank* kit[KIT_WORDS] = {};
    SkinnedPlayerModel* model = nullptr;
    Pose pose{};
    R3DTransform view{}, root{};
    Person()
    {
        dir = tempFolder({{"med.pc", mkpc::write(mkpc::person(2))},
                          {"kit.fsh", mkpc::kitSheet(0xFFC81818u, 0xFFF0F0F0u, 0xFFC81818u)},
                          {"skin.fsh", mkpc::skinSheet(0xFFD8A070u)},
                          {"common.fsh", mkpc::commonSheet()}});
        kit[KIT_KIT] = new (ARENA_NEW) TextureBank((dir + "/kit.fsh").c_str(), TEXBANK_KITS);
        kit[KIT_SKIN] = new (ARENA_NEW) TextureBank((dir + "/skin.fsh").c_str());
        kit[KIT_COMMON] = new (ARENA_NEW) TextureBank((dir + "/common.fsh").c_str());
        kit[KIT_HANDS] = kit[KIT_SKIN];
        for (int k = KIT_KIT; k < KIT_HANDS; ++k)
            kit[k]->build();
        model = new (ARENA_NEW) SkinnedPlayerModel;
        if (!model->open((dir + "/med.pc").c_str())) {
            ARENA_delete(model);
            model = nullptr;
            return;
        }
        model->bindKitTextures(kit[KIT_KIT], kit[KIT_SKIN], kit[KIT_COMMON]);
        model->kit = kit;
        for (auto& j : pose.joint)
            j.rot[3] = 0x10000;
        pose.joint[0].offset[1] = 52 << 16;
        const float eye[3] = {0, 300, -1500}, target[3] = {0, 0, 500};
        R3D_lookAt(&view, eye, target);
        R3D_identity(&root);
        root.t[0] = root.t[1] = 0;
        root.t[2] = 500;
    }
    ~Person()
    {
        ARENA_delete(model);
        for (int k = KIT_KIT; k < KIT_HANDS; ++k)
            ARENA_delete(kit[k]);
        BatchRegistry::clear();
        DTEX_reset();
    }
    int32_t vertexCount() const
    {
        return model->body->capacity + model->heads[0]->capacity + model->number->capacity;
    }
};

void BM_PlayerPoseSkinSubmit(benchmark::State& state)
{
    setup();
    gamesettings.software = 0;
    gamesettings.lightmaplevel = 0;
    Person p;
    if (!p.model) {
        state.SkipWithError("cannot make the person");
        return;
    }
    countedTriangles = 0;
    for (auto _ : state) {
        p.model->setPose(&p.pose);
        p.model->updateMatrices(&p.view, &p.root);
        p.model->draw(0, 5, 3, 0);
    }
    state.SetItemsProcessed(state.iterations() * p.vertexCount());
    state.counters["vertices"] = p.vertexCount();
}
BENCHMARK(BM_PlayerPoseSkinSubmit)->Unit(benchmark::kMicrosecond);

// The reference: the pipeline's projection of the same vertex count.
void BM_PlayerProjectionAlone(benchmark::State& state)
{
    setup();
    Person p;
    if (!p.model) {
        state.SkipWithError("cannot make the person");
        return;
    }
    const int32_t n = p.vertexCount();
    std::vector<float> points = scenePoints(n);
    std::vector<float> out((size_t)n * 4);
    std::vector<uint8_t> codes((size_t)n);
    camera();
    for (auto _ : state) {
        R3D_setOutputStride(16);
        R3D_projectCoded(n, points.data(), out.data(), codes.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PlayerProjectionAlone)->Unit(benchmark::kMicrosecond);

// ---- the frames' figures and their targets ----

using Figures = BenchFigures;

// A frame through the driver beside the same frame with the driver drawing
// nothing: the times, the rasteriser's share and the counts.
void printFrame(const Figures& f, const char* what, const std::string& drawn, const std::string& scene)
{
    const Figures::Figure* d = f.find(drawn);
    const Figures::Figure* n = f.find(scene);
    if (!d || !n)
        return;
    auto count = [d](const char* c) {
        auto it = d->counters.find(c);
        return it == d->counters.end() ? 0.0 : it->second;
    };
    std::printf("%s: %.3f ms through the driver, scene side %.3f ms, rasteriser %.0f %%; %.0f triangles, "
                "%.0f pixels (%.2f screens)\n",
                what, d->ms, n->ms, d->ms > 0 ? 100.0 * (d->ms - n->ms) / d->ms : 0.0, count("triangles"),
                count("pixels"), count("screens"));
}

const std::vector<BenchTarget> TARGETS = {
    {"BM_WorldCreate/driver:1", "world creation", 150.0},
    {"BM_WorldFrameDriver/null:0", "world frame", 1.5},
    {"BM_MatchFrameDriver/device:0/null:0", "match frame, software path", 2.0},
    {"BM_MatchFrameDriver/device:1/null:0", "match frame, device path", 2.0},
    {"BM_MatchFrameDriver/device:0/null:1", "match frame's scene side, software path", 0.5},
    {"BM_MatchFrameDriver/device:1/null:1", "match frame's scene side, device path", 0.5},
};

// The figures the issue asks for; with 'check', false when one is missing
// or above its target.
bool report(const Figures& f, bool check)
{
    std::printf("\n");
    printFrame(f, "world frame (INPLAY5, day, sky dome)", "BM_WorldFrameDriver/null:0", "BM_WorldFrameDriver/null:1");
    printFrame(f, "match frame, software path", "BM_MatchFrameDriver/device:0/null:0",
               "BM_MatchFrameDriver/device:0/null:1");
    printFrame(f, "match frame, device path", "BM_MatchFrameDriver/device:1/null:0",
               "BM_MatchFrameDriver/device:1/null:1");
    const Figures::Figure* memset = f.find("BM_PageMemset");
    const Figures::Figure* quad = f.find("BM_GlimraFrame/matchlike:0");
    const Figures::Figure* like = f.find("BM_GlimraFrame/matchlike:1");
    if (memset && quad && like)
        std::printf("references: page memset %.3f ms; bench_glimra's textured quad %.3f ms, its match-like frame "
                    "%.3f ms\n",
                    memset->ms, quad->ms, like->ms);
    return BENCH_checkTargets(f, TARGETS, check);
}

} // namespace

// bench_scene [--check] [benchmark flags]: --check runs the frames' figures
// alone (unless a filter is given), ten short times each, keeps each one's
// best and exits 1 when a figure is missing or above its target.
int main(int argc, char** argv)
{
    // Short runs, many of them: on a busy machine the best finds a quiet moment.
    return BENCH_main(argc, argv,
                      {"--benchmark_filter=BM_World|BM_PageMemset|BM_GlimraFrame|BM_MatchFrameDriver",
                       "--benchmark_repetitions=10", "--benchmark_min_time=0.1"},
                      false, report);
}
