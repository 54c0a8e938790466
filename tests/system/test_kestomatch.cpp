// The program's whole match path with the engine bound (KestoScaffold, the
// game program over the scaffold's stand-in players, until Kesto links the
// engine itself): the sample data's
// match.cmd played headless in fast pace with make run's input script,
// through the game runner, the frame loop, the world, the menus, the cut
// scenes and the commentary, to the end, twice: one result and one hash.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "sampledata.h"
#include "system/regopts.h"
#include "testutil.h"

namespace {

// The program itself once its build links the engine.
#if KESTO_MATCH_ENGINE
const char* const PROGRAM = "/Kesto";
#else
const char* const PROGRAM = "/KestoScaffold";
#endif

struct Played {
    int status = -1;
    std::string out, result, hash;
};

Played playmatch(const testutil::TempDir& dir, const std::string& tag)
{
    const std::string data = dir.path + "/data";
    const std::string cmd = "cd " + data + " && env -u DISPLAY -u WAYLAND_DISPLAY -u GLIMRA_DRIVERNAME -u KESTO_PACE " +
                            "KESTO_VIDEO=null KESTO_AUDIO=null KESTO_SEED=5 KESTO_INPUT=input/match.txt " +
                            "KESTO_REGISTRY=" + dir.path + "/registry.txt XDG_RUNTIME_DIR=" + dir.path + " " +
                            KESTO_BIN_DIR + PROGRAM + " match.cmd >" + dir.path + "/" + tag + ".out 2>&1";
    Played p;
    const int s = std::system(cmd.c_str());
    p.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    p.out = testutil::readfile(dir.path + "/" + tag + ".out");
    std::smatch m;
    if (std::regex_search(p.out, m, std::regex("\nresult ([0-9]+-[0-9]+)\n")))
        p.result = m[1];
    if (std::regex_search(p.out, m, std::regex("\nhash ([0-9a-f]{16})\n")))
        p.hash = m[1];
    return p;
}

} // namespace

TEST(KestoMatch, TheCommandFilesMatchPlaysToTheEndWithOneResultAndOneHash)
{
    const std::string& sample = testutil::sampledata();
    ASSERT_FALSE(sample.empty());
    testutil::TempDir dir;
    std::filesystem::copy(sample, dir.path + "/data", std::filesystem::copy_options::recursive);
    testutil::writefile(dir.path + "/registry.txt", std::string("[") + SETUP_REGKEY + "]\n");

    const Played a = playmatch(dir, "first");
    ASSERT_EQ(a.status, 0) << a.out.substr(a.out.size() > 4000 ? a.out.size() - 4000 : 0);
    EXPECT_EQ(a.out.find("Cannot run Kesto"), std::string::npos);
    EXPECT_EQ(a.out.find("cannot run without the match engine"), std::string::npos);
    ASSERT_FALSE(a.result.empty()) << a.out.substr(a.out.size() > 4000 ? a.out.size() - 4000 : 0);
    ASSERT_FALSE(a.hash.empty());
    std::printf("result %s\nhash %s\n", a.result.c_str(), a.hash.c_str());

    const Played b = playmatch(dir, "second");
    EXPECT_EQ(b.status, 0);
    EXPECT_EQ(b.result, a.result);
    EXPECT_EQ(b.hash, a.hash);
}
