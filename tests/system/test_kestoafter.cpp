// The screens after a friendly in the release build's Kesto, headless in
// fast pace: make run's road to the match, then (KESTO_FE_START=SC04,SC72)
// the awards, the teams' page and the players' page with their portraits.
// The match's ratings come from the commentary and are read after it: the
// hash stays the road's.  One run: the friendly road's test plays these
// screens twice alike after its own match.  The checks read the trace and
// the front end's own frames: nothing of the match is drawn (KESTO_DRAW=off).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "kestorun.h"
#include "sampledata.h"
#include "system/regopts.h"
#include "testutil.h"

namespace {

// The road's presses (its match ends on the final statistics' page, which
// it closes with B); then the screens' presses, timed from the awards'
// entry once their last stage is shown.
std::string script(const std::string& road)
{
    return road + "after SC72\n"
                  "# the awards: A on their statistics button\n30000 key B press\n"
                  "# the teams' page: up to the page button, A, right\n34000 key UP press\n34500 key B press\n"
                  "35000 key RIGHT press\n"
                  "# the players' page: right to the away player, A, one step right, A\n37000 key RIGHT press\n"
                  "38000 key B press\n38500 key RIGHT press\n39000 key B press\n43000 close\n";
}

struct RoadRun {
    int status = -1;
    std::string trace, out;
};

RoadRun play(const testutil::TempDir& dir, const std::string& tag)
{
    const std::string own = dir.path + "/" + tag;
    std::filesystem::create_directories(own);
    const std::string command =
        "cd " + dir.path + "/data && env -u DISPLAY -u WAYLAND_DISPLAY -u GLIMRA_DRIVERNAME -u KESTO_PACE " +
        "-u KESTO_FRAME_DUMP KESTO_DRAW=off KESTO_VIDEO=null KESTO_AUDIO=null KESTO_SEED=5 KESTO_FE_START=SC04,SC72 " +
        "KESTO_INPUT=input/after.txt KESTO_TRACE=" + own + "/trace.txt KESTO_REGISTRY=" + dir.path +
        "/registry.txt XDG_RUNTIME_DIR=" + own + " " + testutil::programs() + KESTORUN_PROGRAM + " >" + own +
        "/out 2>&1";
    const int st = std::system(command.c_str());
    RoadRun r;
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.trace = testutil::readfile(own + "/trace.txt");
    r.out = testutil::readfile(own + "/out");
    return r;
}

std::string line(const std::string& text, const std::string& holding)
{
    const size_t at = text.find(holding);
    return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
}

TEST(KestoAfter, TheAwardsAndTheStatisticsFollowTheMatchWithItsRatingsAndTheRoadsHash)
{
    const std::string& sample = testutil::sampledata();
    if (sample.empty() || !std::filesystem::exists(sample + "/artingame/fescreens/SC72.lay") || !KESTORUN_ENGINE)
        GTEST_SKIP() << "no awards screen or no match engine";
    testutil::TempDir dir;
    std::filesystem::copy(sample, dir.path + "/data", std::filesystem::copy_options::recursive);
    testutil::writefile(dir.path + "/registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
    testutil::writefile(dir.path + "/data/input/after.txt",
                        script(testutil::readfile(dir.path + "/data/input/frontend.txt")));
    const RoadRun a = play(dir, "a");
    ASSERT_EQ(a.status, 0) << kestorun_tail(a.out);
    const std::string& t = a.trace;
    EXPECT_EQ(t.find("fe missing"), std::string::npos);
    const size_t awards = t.find("screen SC72 enter"), stats = t.find("screen SC22 enter");
    const size_t players = t.find("screen SC23 enter");
    ASSERT_NE(awards, std::string::npos) << kestorun_tail(t);
    ASSERT_NE(stats, std::string::npos);
    ASSERT_NE(players, std::string::npos);
    EXPECT_LT(t.find("fe exit 2"), awards);
    EXPECT_LT(awards, stats);
    EXPECT_LT(stats, players);
    EXPECT_LT(players, t.find("figures players 0 1"));
    // Ratings from the commentary: players who played are rated.
    std::istringstream ratings(line(t, "figures ratings home").substr(std::string("figures ratings").size() + 16));
    int rated = 0;
    for (std::string word; ratings >> word;)
        rated += word != "home" && word != "away" && word != "63";
    EXPECT_GT(rated, 11) << line(t, "figures ratings");
    EXPECT_NE(line(t, "figures awards"), "");
    EXPECT_NE(line(t, "figures teams possession"), "");
    // The match is the road's: the same hash.
    const std::string front = testutil::readfile(std::string(KESTO_TEST_DATA) + "/system/kestofront.pinned");
    const std::string hash = kestorun_value(a.out, "hash ", kestorun_ishash);
    ASSERT_NE(hash, "");
    EXPECT_EQ(hash, front.substr(front.rfind('\n', front.size() - 2) + 1, 16))
        << "the road's match plays as make run's";
    // The frames a person looked at.
    const std::string pinned = testutil::readfile(std::string(KESTO_TEST_DATA) + "/system/kestoafter.pinned");
    for (const char* screen : {"SC72", "SC22", "SC23"}) {
        const size_t at = pinned.find(std::string(screen) + " ");
        ASSERT_NE(at, std::string::npos);
        // The screen's last frame, for a person to look at when it differs.
        const size_t exit = t.find(std::string("screen ") + screen + " exit");
        const size_t last = t.rfind(" sum ", exit);
        const std::string lastsum = exit != std::string::npos && last != std::string::npos ? t.substr(last + 5, 16) : "";
        EXPECT_NE(t.find(" sum " + pinned.substr(at + 5, 16) + "\n"), std::string::npos)
            << screen << " in tests/data/system/kestoafter.pinned (its last frame: " << lastsum << ")";
    }
}

} // namespace
