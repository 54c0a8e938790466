// The one set-up of bench_frontend's parts: each part's own would give back
// the memory, the arena or the folder another part still uses.
#include "benchfront.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Frontend/femain.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "system/arena.h"

namespace {

// A data set mkdata wrote for this run, removed when the program ends.
struct MadeData {
    std::string path;
    ~MadeData()
    {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
};
MadeData made;

// KESTO_BENCH_DATA, else a fresh set from the mkdata beside this program
// in the temporary folder.
std::string datafolder()
{
    if (const char* given = getenv("KESTO_BENCH_DATA"))
        return given;
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return "";
    self[n] = 0;
    const std::string bin = std::string(self).substr(0, std::string(self).rfind('/'));
    const char* tmp = getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/bench-frontend-XXXXXX";
    if (!mkdtemp(dir.data()))
        return "";
    made.path = dir;
    return std::system((bin + "/mkdata " + dir + " >/dev/null").c_str()) == 0 ? dir : "";
}

} // namespace

bool BENCH_frontEnd()
{
    static const bool ok = [] {
        const std::string dir = datafolder();
        if (dir.empty() || chdir(dir.c_str()) != 0)
            return false;
        initmem(16 << 20);
        initrow();
        return ARENA_reserve(64u << 20) && FEOBJ_createPool(FEOBJ_POOLSIZE);
    }();
    return ok;
}

void BENCH_leaveScreen()
{
    FE_leaveScreen();
    FE_freeScreenLocals();
    // The line-up left marks the run as leaving for its match: the
    // benchmarks stay in the front end.
    FE_setLeaving(0);
    FE_setExitCode(0);
}

void BENCH_enterScreen(const char* name)
{
    BENCH_leaveScreen();
    FE_enterScreen(name);
}

int BENCH_arenaBlocksInUse()
{
    int n = 0;
    for (int i = 0; i < ARENA_state().lowcount; i++)
        n += ARENA_block(i).inuse != 0;
    return n;
}
