// Frame times of the software 3D driver on one core: the full-screen
// perspective textured quad with and without depth test, a match-like
// frame (about 3,000 textured triangles of mixed sizes over 2.5 screens,
// depth tested, a tenth alpha blended, in mesh-like patches) and the same
// load with every triangle scattered on its own.  Where Mesa's off-screen renderer
// was found at build time, the same workloads also run through llvmpipe on
// one thread in the same process, the two taking turns, and the ratio is
// printed.  Each figure is the best of several rounds.
//
//   bench_glimra [--rounds N] [--bands ROWS] [--simd LEVEL] [--only WORDS] [--alone] [--cpu] [--pixels]
//   (--bands 0: every triangle drawn at once; --only: the workloads whose
//   name holds WORDS; --alone: without llvmpipe; --cpu: the thread's
//   processor time instead of the clock's, for a busy machine, where the
//   clock also counts the time other processes had the core; --pixels: no
//   timing, a checksum of each workload's page after one frame instead, so
//   a faster build can be checked against another one's pixels)
#include "7limra/glimrastate.h"
#include "drivers/glimra_soft/gsbind.h"
#include "drivers/glimra_soft/gsraster.h"
#include "drivers/glimra_soft/gsscene.h"

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#ifdef KESTO_HAVE_OSMESA
#include <GL/gl.h>
#include <GL/osmesa.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

struct Workload {
    const char* name;
    GsScene scene;
    int frames;   // a round
};

bool g_cputime = false;

// FNV-1a over the page's pixels.
uint64_t pagesum(const GsApi& api)
{
    std::vector<uint16_t> page(640 * 480);
    api.readrect(0, 0, 640, 480, page.data());
    uint64_t h = 1469598103934665603ull;
    for (uint16_t p : page)
        h = (h ^ p) * 1099511628211ull;
    return h;
}

double nowms()
{
    if (!g_cputime)
        return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double)ts.tv_sec * 1e3 + (double)ts.tv_nsec * 1e-6;
}

// Milliseconds a frame of 'frames' calls of draw.
double timeframes(int frames, const std::function<void()>& draw)
{
    double t0 = nowms();
    for (int i = 0; i < frames; ++i)
        draw();
    return (nowms() - t0) / frames;
}

struct Ours {
    GsApi api{};
    plat::Module* module = nullptr;

    bool start()
    {
        std::string err;
        module = gsload(api, &err);
        if (!module || !api.init()) {
            std::fprintf(stderr, "bench_glimra: cannot load GlimraSoftwareR: %s\n", err.c_str());
            return false;
        }
        api.window(2);
        api.clip(0, 0, 640, 480);
        return true;
    }
    std::function<void()> prepare(const GsScene& s)
    {
        api.treset();
        std::vector<int> handles = gsscene_upload(api, s);
        api.setstate(GLS_CLEARCOLOURON, 1);
        api.clearwindow();
        return [this, &s, handles] {
            gsscene_draw(api, s, handles);
            api.sync(0);   // the frame is finished, as after glFinish
        };
    }
};

#ifdef KESTO_HAVE_OSMESA
// The same scenes through OpenGL 1.x: vertices as clip coordinates with
// W = 1 / w, so Mesa interpolates texture coordinates the same way.
struct Mesa {
    OSMesaContext ctx = nullptr;
    std::vector<uint16_t> pixels = std::vector<uint16_t>(640 * 480);
    std::vector<GLuint> textures;
    struct Arrays {
        std::vector<float> pos, uv;
        std::vector<uint8_t> rgba;
    };
    std::vector<Arrays> arrays;

    bool start()
    {
        setenv("LP_NUM_THREADS", "0", 1);   // llvmpipe on this thread alone
        ctx = OSMesaCreateContextExt(OSMESA_RGB_565, 24, 0, 0, nullptr);
        if (!ctx || !OSMesaMakeCurrent(ctx, pixels.data(), GL_UNSIGNED_SHORT_5_6_5, 640, 480))
            return false;
        std::printf("mesa: %s\n", (const char*)glGetString(GL_RENDERER));
        glViewport(0, 0, 640, 480);
        return true;
    }
    ~Mesa()
    {
        if (ctx)
            OSMesaDestroyContext(ctx);
    }

    static std::vector<uint32_t> argb(const GsSceneTexture& t)
    {
        std::vector<uint32_t> out((size_t)t.width * t.height);
        for (size_t i = 0; i < out.size(); ++i) {
            const uint8_t* p = &t.texels[i * (t.format == GLIMRA_TEX_ARGB_8888 ? 4 : 1)];
            out[i] = t.format == GLIMRA_TEX_ARGB_8888 ? (uint32_t)p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24
                                                      : t.palette[p[0]];
        }
        return out;
    }

    std::function<void()> prepare(const GsScene& s)
    {
        if (!textures.empty())
            glDeleteTextures((GLsizei)textures.size(), textures.data());
        textures.assign(s.textures.size(), 0);
        glGenTextures((GLsizei)textures.size(), textures.data());
        for (size_t i = 0; i < s.textures.size(); ++i) {
            const GsSceneTexture& t = s.textures[i];
            glBindTexture(GL_TEXTURE_2D, textures[i]);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
            const void* px = t.texels.data();
            switch (t.format) {
            case GLIMRA_TEX_RGB_565:
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, t.width, t.height, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, px);
                break;
            case GLIMRA_TEX_ARGB_1555:
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, px);
                break;
            case GLIMRA_TEX_ARGB_4444:
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, px);
                break;
            default: {
                std::vector<uint32_t> c = argb(t);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.width, t.height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                             c.data());
                break;
            }
            }
        }
        arrays.clear();
        for (const GsSceneBatch& b : s.batches) {
            Arrays a;
            for (const R3DVertex& v : b.vertices) {
                float W = b.perspective && v.w > 0 ? 1.0f / v.w : 1.0f;
                float x = v.x / 320.0f - 1.0f, y = 1.0f - v.y / 240.0f, z = 2.0f * v.z - 1.0f;
                a.pos.insert(a.pos.end(), {x * W, y * W, z * W, W});
                a.uv.insert(a.uv.end(), {v.u, v.v});
                a.rgba.insert(a.rgba.end(), {(uint8_t)(v.colour >> 16), (uint8_t)(v.colour >> 8), (uint8_t)v.colour,
                                             (uint8_t)(v.colour >> 24)});
            }
            arrays.push_back(std::move(a));
        }
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glDepthFunc(GL_LEQUAL);
        glAlphaFunc(GL_GEQUAL, 1.0f / 255.0f);
        glDisable(GL_CULL_FACE);
        glClearDepth(1.0);
        glClear(GL_DEPTH_BUFFER_BIT);
        return [this, &s] { draw(s); };
    }

    void draw(const GsScene& s)
    {
        if (s.clear) {
            uint32_t c = s.clearcolour;
            glClearColor((float)((c >> 16) & 255) / 255, (float)((c >> 8) & 255) / 255, (float)(c & 255) / 255, 1);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        for (size_t i = 0; i < s.batches.size(); ++i) {
            const GsSceneBatch& b = s.batches[i];
            const Arrays& a = arrays[i];
            if (b.texture >= 0) {
                glEnable(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, textures[(size_t)b.texture]);
                glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, b.combine == 2 ? GL_REPLACE : GL_MODULATE);
            } else {
                glDisable(GL_TEXTURE_2D);
            }
            if (b.blend == 0 && b.combine != 1 && b.combine != 3) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
                if (b.combine == 3)
                    glBlendFunc(GL_DST_COLOR, GL_ZERO);
                else if (b.combine == 1 || b.blend == 1)
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                else
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            }
            b.alpharef > 0 ? glEnable(GL_ALPHA_TEST) : glDisable(GL_ALPHA_TEST);
            b.depthtest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
            glDepthMask(b.depthwrite ? GL_TRUE : GL_FALSE);
            glVertexPointer(4, GL_FLOAT, 0, a.pos.data());
            glColorPointer(4, GL_UNSIGNED_BYTE, 0, a.rgba.data());
            glTexCoordPointer(2, GL_FLOAT, 0, a.uv.data());
            glDrawArrays(GL_TRIANGLES, 0, (GLsizei)(a.pos.size() / 4));
        }
        glFinish();
    }
};
#endif

} // namespace

int main(int argc, char** argv)
{
    // Keep freed memory in the process: a renderer that allocates large
    // buffers every frame is timed drawing, not taking page faults.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    int rounds = 15, bands = -1, simd = -1;
    const char* only = nullptr;
    bool alone = false, pixels = false;
    for (int i = 1; i < argc; ++i) {
        alone = alone || std::strcmp(argv[i], "--alone") == 0, g_cputime = g_cputime || std::strcmp(argv[i], "--cpu") == 0;
        pixels = pixels || std::strcmp(argv[i], "--pixels") == 0;
    }
    alone = alone || pixels;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--bands") == 0)
            bands = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--simd") == 0)
            simd = std::max(0, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--only") == 0)
            only = argv[++i];
    Ours ours;
    if (!ours.start())
        return 1;
    if (bands >= 0)
        ours.api.setstate(GS_STATE_BANDS, bands);
    if (simd >= 0)
        simd = (int)ours.api.setstate(GS_STATE_SIMD, simd);
    std::printf("span code level %d (0 baseline, 1 AVX2, 2 AVX-512)\n", (int)ours.api.setstate(GS_STATE_SIMD, simd >= 0 ? simd : 16));
#ifdef KESTO_HAVE_OSMESA
    Mesa mesa;
    bool withmesa = !alone && mesa.start();
    if (!withmesa && !alone)
        std::printf("mesa: off-screen context refused; timing the driver alone\n");
#else
    std::printf("mesa: not built in (make bench-raster installs it); timing the driver alone\n");
#endif
    std::vector<Workload> work;
    // Short rounds, many of them: on a busy machine the best finds a quiet moment.
    work.push_back({"quad, depth test", gsscene_quad(true), 20});
    work.push_back({"quad, no depth", gsscene_quad(false), 20});
    work.push_back({"match frame", gsscene_matchframe(), 8});
    work.push_back({"scattered triangles", gsscene_scattered(), 8});
    std::printf("640 x 480, one core, best of %d rounds; ms a frame%s\n", rounds, g_cputime ? " (thread time)" : "");
    std::printf("%-20s %10s %12s %8s\n", "workload", "ours", "llvmpipe", "ratio");
    for (const Workload& w : work) {
        if (only && !std::strstr(w.name, only))
            continue;
        std::function<void()> a = ours.prepare(w.scene);
        if (pixels) {
            a();
            std::printf("%-20s page %016llx\n", w.name, (unsigned long long)pagesum(ours.api));
            continue;
        }
        std::function<void()> b;
#ifdef KESTO_HAVE_OSMESA
        if (withmesa)
            b = mesa.prepare(w.scene);
#endif
        a();   // warm caches and lazily built state
        if (b)
            b();
        double besta = 1e30, bestb = 1e30;
        for (int r = 0; r < rounds; ++r) {
            besta = std::min(besta, timeframes(w.frames, a));
            if (b)
                bestb = std::min(bestb, timeframes(w.frames, b));
        }
        if (b)
            std::printf("%-20s %10.3f %12.3f %7.2fx\n", w.name, besta, bestb, bestb / besta);
        else
            std::printf("%-20s %10.3f %12s %8s\n", w.name, besta, "-", "-");
        std::fflush(stdout);
    }
    std::printf("match frame: %zu triangles in patches of 40; scattered: %zu on their own\n",
                work[2].scene.triangles(), work[3].scene.triangles());
    return 0;
}
