// bench_frontend: the front end's hot paths, one source an area:
//     bench_frontend [--check] [benchmark options]
// --check (make bench-frontend) runs every benchmark, short runs five times
// each, keeps each one's best CPU time a frame and exits 1 when a target
// below is missed or not measured.  A benchmark that stops with an error
// (no data, a screen that leaves the arena fuller) exits 1 with or without
// it.
#include "benchbest.h"

namespace {

const std::vector<BenchTarget> TARGETS = {
    {"BM_BusyFrameIncremental", "busy front-end frame", 1.0},
    {"BM_FadeFrame", "fade frame", 1.0},
    {"BM_ScreenChange", "screen change", 50.0},
    {"BM_TableFrameWhileScrolling", "league table frame while scrolling", 1.0},
};

bool report(const BenchFigures& f, bool check)
{
    std::printf("\nCPU time, best of the repetitions:\n");
    const bool within = BENCH_checkTargets(f, TARGETS, check);
    for (const std::string& e : f.errors)
        std::printf("stopped: %s\n", e.c_str());
    return within && f.errors.empty();
}

} // namespace

int main(int argc, char** argv)
{
    return BENCH_main(argc, argv, {"--benchmark_repetitions=5", "--benchmark_min_time=0.05"}, true, report);
}
