// bench_frontend: the front end's hot paths, one source an area (run by
// hand on a release build):
//     bench_frontend [benchmark options]
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
