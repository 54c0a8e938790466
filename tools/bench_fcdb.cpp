// Benchmarks of the football database over a generated data folder:
//     bench_fcdb DATADIR [benchmark options]
// FCDB_getTeam and TMNG_autoPickTeam per team over every team, and the
// whole player list sorted by name.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database/fcdb.h"
#include "database/fcdbstat.h"
#include "database/fcdbview.h"
#include "database/tmngsheet.h"

namespace {

// Kept at namespace scope so the pointers given to FCDB_attachImages stay valid after loadimages
// returns.
std::vector<uint8_t> images[3];
std::vector<uint16_t> teamids;
std::vector<uint16_t> playerids;

void loadimages(const std::string& dir)
{
    const char* names[3] = {"fcdbeng.dbi", "fcdbteng.dbi", "fcdbpeng.dbi"};
    for (int i = 0; i < 3; i++) {
        // A file that cannot be opened gives an empty image here, with no message; it goes on to
        // FCDB_attachImages with size 0.
        std::ifstream f(dir + "/dataingame/" + names[i], std::ios::binary);
        images[i].assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    FCDB_init(0, 0, 0, 0, 0, 0, 0, 7000);
    FCDB_reserveStats(0, 0);
    if (!FCDB_attachImages(images[0].data(), (uint32_t)images[0].size(), images[1].data(),
                           (uint32_t)images[1].size(), images[2].data(), (uint32_t)images[2].size())) {
        fprintf(stderr, "bench_fcdb: no database in %s\n", dir.c_str());
        exit(1);
    }
    const FcdbTable* t = FCDB_getTable(FCDB_TTEAMS);
    for (uint32_t i = 0; i < t->count; i++)
        teamids.push_back((uint16_t)FCDB_recordKey(t, (int)i));
    const FcdbTable* p = FCDB_getTable(FCDB_TPLAYERS);
    for (uint32_t i = 0; i < p->count; i++)
        playerids.push_back((uint16_t)FCDB_recordKey(p, (int)i));
}

// Time per team.
void BM_getTeam(benchmark::State& state)
{
    TeamView v;
    for (auto _ : state)
        for (uint16_t id : teamids)
            benchmark::DoNotOptimize(FCDB_getTeam(&v, id));
    // One iteration walks the whole id list, so items are iterations times teams: 10 iterations
    // over 200 teams count as 2000, and the reported rate is per team.
    state.SetItemsProcessed(state.iterations() * (int64_t)teamids.size());
}
BENCHMARK(BM_getTeam);

void BM_autoPickTeam(benchmark::State& state)
{
    TeamSheet s;
    for (auto _ : state)
        for (uint16_t id : teamids)
            benchmark::DoNotOptimize(TMNG_autoPickTeam(&s, id, 0));
    state.SetItemsProcessed(state.iterations() * (int64_t)teamids.size());
}
BENCHMARK(BM_autoPickTeam);

void BM_sortPlayersByName(benchmark::State& state)
{
    FcdbTable* list = FCDB_getTable(FCDB_TPLAYERLIST);
    for (auto _ : state) {
        state.PauseTiming();
        // Refilled from playerids before each sort, so that every iteration starts from the same
        // order and not from the last one's sorted result. The refill is kept out of the timing.
        list->count = 0;
        for (uint16_t id : playerids)
            FCDB_appendId(list, id);
        state.ResumeTiming();
        FCDB_sortPlayerList(0);
    }
}
BENCHMARK(BM_sortPlayersByName)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argv[1][0] == '-') {
        fprintf(stderr, "usage: bench_fcdb DATADIR [benchmark options]\n");
        return 2;
    }
    // Has to come before the benchmarks run: they loop over the ids it collects. It exits with 1
    // when the images do not attach.
    loadimages(argv[1]);
    // Drops DATADIR so the benchmark library sees only its own options: {prog, DIR, opt} with argc
    // 3 becomes {prog, opt} with argc 2.
    argv[1] = argv[0];
    argc--;
    argv++;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
