// Movie decoding and colour conversion: one 640 x 480 key frame, one
// predicted frame of moved blocks, and a 320 x 240 frame drawn at double
// size into a 16-bit window; then the player running the whole intro into
// a 640 x 480 16-bit window at scale mode 3 without waiting (its "speed"
// counter is the multiple of the intro's own frame rate, at least 20, on
// the process's processor time, the stream's reading included).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "cmn/memstd.h"
#include "cmn/row.h"
#include "exactwindow.h"
#include "madenc.h"
#include "mkmovie.h"
#include "platform/clock.h"
#include "win/cpu.h"
#include "win/initgrf.h"
#include "win/madconv.h"
#include "win/maddec.h"
#include "win/madplay.h"
#include "win/window.h"

namespace {

constexpr int W = 640, H = 480;

madenc::Picture picture(int w, int h)
{
    madenc::Picture p(w, h);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
            p.Y(x, r) = (uint8_t)((x / 3 + r / 5 + ((x ^ r) & 15)) & 127);
    for (int r = 0; r < h / 2; ++r)
        for (int x = 0; x < w / 2; ++x) {
            p.Cb(x, r) = (uint8_t)(32 + (x & 63));
            p.Cr(x, r) = (uint8_t)(96 - (r & 63));
        }
    return p;
}

void decodekey(benchmark::State& state)
{
    madenc::Picture p = picture(W, H);
    madenc::Encoder e;
    std::vector<uint8_t> data = e.keyframe(p, 4);
    std::vector<uint32_t> frame(W * H / 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(MAD_decodeframe(data.data(), (uint32_t)data.size(), 0, 4, nullptr, frame.data(), W,
                                                 H, (uint32_t)frame.size() * 4));
}
BENCHMARK(decodekey)->Unit(benchmark::kMillisecond);

void decodepredicted(benchmark::State& state)
{
    madenc::Picture p = picture(W, H);
    std::vector<uint32_t> ref = madenc::topairs(p), frame(W * H / 2);
    madenc::Encoder e;
    for (int m = 0; m < W * H / 256; ++m) {
        e.allpredicted(m % 7 - 3, m % 5 - 2);
        for (int b = 0; b < 6; ++b)
            e.delta(b - 3);
    }
    std::vector<uint8_t> data = e.out.finish();
    for (auto _ : state)
        benchmark::DoNotOptimize(MAD_decodeframe(data.data(), (uint32_t)data.size(), 1, 4, ref.data(), frame.data(),
                                                 W, H, (uint32_t)frame.size() * 4));
}
BENCHMARK(decodepredicted)->Unit(benchmark::kMillisecond);

void convertdouble(benchmark::State& state)
{
    madenc::Picture p = picture(W / 2, H / 2);
    std::vector<uint32_t> frame = madenc::topairs(p);
    ExactWindow target(W, H, 16);
    const int mode = (int)state.range(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(MAD_converttoscreen(&target.w, 0, 0, frame.data(), W / 2, H / 2, mode));
}
BENCHMARK(convertdouble)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

// A game clock that moves only when told.
struct StepClock : plat::ManualClock {
    using ManualClock::ManualClock;
    void sleepms(uint32_t ms) override { advance(ms); }
};

void playintro(benchmark::State& state)
{
    initmem(32 << 20);
    rowspacesize = 14336;
    initrow();
    StepClock clock{1000};
    plat::setgameclock(&clock);
    displaywidth = W;
    displayheight = H;
    cpuspeed = 4000000000ull;   // the top decode level: disposable frames, scale mode 3
    snprintf(cpuvendor, sizeof cpuvendor, "GenuineIntel");
    ExactWindow target(W, H, 16);
    std::vector<uint8_t> intro = mkmovie_intro();
    const madenc::MovieLayout layout = mkmovie_introlayout();
    MAD_init();
    int64_t frames = 0;
    for (auto _ : state) {
        MAD_openmemory(&target.w, intro.data(), (uint32_t)intro.size(), MAD_CENTRE, MAD_CENTRE, MADF_DRAWINUPDATE);
        if (MAD_state().scalemode != 3) {
            state.SkipWithError("the player did not choose scale mode 3");
            break;
        }
        // Every update finds the next frame due: nothing is waited for.
        while (!MAD_isfinished()) {
            MAD_update(0);
            clock.advance((uint32_t)layout.framems);
        }
        frames += MAD_state().drawn;
        MAD_stop();
    }
    MAD_shutdown();
    unsetwindow();
    plat::setgameclock(nullptr);
    state.counters["fps"] = benchmark::Counter((double)frames, benchmark::Counter::kIsRate);
    state.counters["speed"] =
        benchmark::Counter((double)frames * layout.framems / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(playintro)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
