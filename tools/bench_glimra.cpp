// Frame rate of full-screen textured 640 x 480 frames through the software
// driver: the draw alone, and the draw with a headless page flip.
#include "7limra/glimrastate.h"
#include "drivers/glimra_soft/gsbind.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

GsApi api;

bool setup()
{
    static plat::Module* m = nullptr;
    if (m)
        return true;
    std::string err;
    m = gsload(api, &err);
    if (!m || !api.init())
        return false;
    std::vector<uint16_t> texels(256 * 256);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = (uint16_t)(i * 2654435761u >> 16);
    int tex = api.talloc(256, 256, GLIMRA_TEX_RGB_565, 0, 0);
    api.tupdate(tex, texels.data(), nullptr);
    api.settexture(tex);
    api.window(2);
    api.clip(0, 0, 640, 480);
    return true;
}

void fullscreen()
{
    // Perspective: the top of the screen is four times farther away.
    R3DVertex v[4] = {{0, 0, 0.75f, 0.25f, 0xFFFFFFFF, 0, 0, 0},
                      {640, 0, 0.75f, 0.25f, 0xFFFFFFFF, 0, 4, 0},
                      {640, 480, 0.0f, 1.0f, 0xFFFFFFFF, 0, 4, 4},
                      {0, 480, 0.0f, 1.0f, 0xFFFFFFFF, 0, 0, 4}};
    api.clearwindow();
    api.drawquad(&v[0], &v[1], &v[2], &v[3]);
}

void BM_TexturedFrame(benchmark::State& state)
{
    if (!setup()) {
        state.SkipWithError("cannot load GlimraSoftwareR");
        return;
    }
    api.setstate(GLS_PERSPECTIVE, state.range(0));
    for (auto _ : state) {
        fullscreen();
        if (state.range(1))
            api.pageflip();
    }
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TexturedFrame)->ArgNames({"perspective", "flip"})->Args({1, 0})->Args({0, 0})->Args({1, 1});

} // namespace

BENCHMARK_MAIN();
