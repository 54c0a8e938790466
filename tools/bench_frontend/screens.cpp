// The line-up screen's entry over the sample database (Google Benchmark;
// run by hand on a release build): both teams' lists and line-up lists
// built, their rows filled and their ratings worked out, as SC08 does each
// time it is entered.  Over the data mkdata writes beside this program
// (or KESTO_BENCH_DATA).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Frontend/femain.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/festate.h"
#include "Frontend/screens/fescreens.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "system/arena.h"

namespace {

// The sample data's folder: KESTO_BENCH_DATA, else a fresh set.
std::string datafolder()
{
    if (const char* given = getenv("KESTO_BENCH_DATA"))
        return given;
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    char made[] = "/tmp/bench-frontend-XXXXXX";
    if (n <= 0 || !mkdtemp(made))
        return "";
    self[n] = 0;
    const std::string bin = std::string(self).substr(0, std::string(self).rfind('/'));
    return std::system((bin + "/mkdata " + made + " >/dev/null").c_str()) == 0 ? made : "";
}

// The database, the screens' handlers and SC08's layout entered once.
bool lineupready()
{
    static const bool ok = [] {
        const std::string dir = datafolder();
        if (dir.empty() || chdir(dir.c_str()) != 0)
            return false;
        if (!memclasses[0].load())
            initmem(16 << 20);
        if (!hasrowspace())
            initrow();
        if (!ARENA_state().base && !ARENA_reserve(64u << 20))
            return false;
        FEOBJ_createPool(FEOBJ_POOLSIZE);
        FE_registerScreens();
        FE_loadDatabase(1);
        FE_setGameMode(GAMEMODE_FRIENDLY);
        feseason.friendlyTeams[0] = 4;
        feseason.friendlyTeams[1] = 9;
        FE_enterScreen("SC08");
        return true;
    }();
    return ok;
}

void BM_LineupEntry(benchmark::State& state)
{
    if (!lineupready()) {
        state.SkipWithError("no sample data");
        return;
    }
    ScreenState* s = FE_getScreen();
    for (auto _ : state) {
        FE_callHandler(s, FEMSG_PURGE, 0);
        FE_callHandler(s, FEMSG_PRE_ENTER, FE_makeId("SC08"));
    }
    FE_setLeaving(0);
    FE_setExitCode(0);
}
BENCHMARK(BM_LineupEntry)->Unit(benchmark::kMicrosecond);

} // namespace
