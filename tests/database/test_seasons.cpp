// Seasons and custom cups played by seasonsim the front end's way on the
// generated sample data: autosaves, follow-on cups and honours, stops and
// restores in a new process, and a save from the release build.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "sampledata.h"
#include "testutil.h"

namespace {

struct Honour {
    int team, user, position, bits;
};

struct Season {
    int days = 0;
    std::map<int, std::vector<std::tuple<int, int, int>>> fixtures;   // kind -> stage, home, away
    std::map<int, std::set<int>> stages;                              // kind -> stages whose tables came
    std::vector<std::pair<int, int>> saved;   // day, status
    std::map<int, int> cups;                  // kind -> winner
    std::vector<Honour> honours;
    std::map<int, std::vector<int>> trophies;   // user -> L K32 K17 K8 F
    std::string hash;
    bool stopped = false;
    int status = -1;
};

struct Seasons : ::testing::Test {
    static inline std::string dir;   // the generated sample set
    static void SetUpTestSuite()
    {
        dir = testutil::sampledata();
        ASSERT_FALSE(dir.empty());
    }
    static Season run(const std::string& args)
    {
        std::string cmd = testutil::programs() + "/seasonsim " + dir + " --lines --season " + args;
        Season r;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p)
            return r;
        char line[256];
        while (fgets(line, sizeof line, p)) {
            std::istringstream in(line);
            std::string tag;
            in >> tag;
            if (tag == "day") {
                r.days++;
            } else if (tag == "fix") {
                int kind, stage, group, year, month, day, home, away;
                in >> kind >> stage >> group >> year >> month >> day >> home >> away;
                r.fixtures[kind].push_back({stage, home, away});
            } else if (tag == "row") {
                int kind, stage;
                in >> kind >> stage;
                r.stages[kind].insert(stage);
            } else if (tag == "saved") {
                int d, s;
                in >> d >> s;
                r.saved.push_back({d, s});
            } else if (tag == "cup") {
                int k, w;
                in >> k >> w;
                r.cups[k] = w;
            } else if (tag == "honour") {
                Honour h;
                in >> h.team >> h.user >> h.position >> h.bits;
                r.honours.push_back(h);
            } else if (tag == "trophies") {
                int u;
                std::vector<int> t(5);
                in >> u >> t[0] >> t[1] >> t[2] >> t[3] >> t[4];
                r.trophies[u] = t;
            } else if (tag == "hash") {
                in >> r.hash;
            } else if (tag == "stopped") {
                r.stopped = true;
            }
        }
        r.status = pclose(p);
        return r;
    }
};

// Every match day was saved first, each save written.
void expectautosaved(const Season& s)
{
    ASSERT_GT(s.days, 20);
    ASSERT_EQ((int)s.saved.size(), s.days);
    for (int d = 0; d < s.days; d++) {
        EXPECT_EQ(s.saved[d].first, d);
        EXPECT_EQ(s.saved[d].second, 0) << "day " << d;
    }
}

// A cup a user team won shows in its honour bits and its user's trophies.
void expecthonours(const Season& s)
{
    const std::map<int, int> column = {{19, 1}, {17, 2}, {18, 3}, {20, 4}};
    for (auto [kind, winner] : s.cups) {
        for (const Honour& h : s.honours) {
            if (h.team != winner || !column.count(kind))
                continue;
            EXPECT_NE(h.bits, 0) << "cup " << kind << " won by user team " << winner;
            ASSERT_TRUE(s.trophies.count(h.user));
            EXPECT_GE(s.trophies.at(h.user)[column.at(kind)], 1) << "cup " << kind;
        }
    }
    for (const Honour& h : s.honours) {
        EXPECT_GE(h.position, 1);
        if (h.position == 1) {
            EXPECT_GE(s.trophies.at(h.user)[0], 1) << "a league title for user " << h.user;
        }
    }
}

} // namespace

TEST_F(Seasons, OneUserTeamPlaysTheSeasonWithItsFollowOnCup)
{
    Season s = run("--users 1 --seed 3");
    ASSERT_EQ(s.status, 0);
    expectautosaved(s);
    ASSERT_EQ(s.honours.size(), 1u);
    EXPECT_EQ(s.honours[0].user, 0);
    // The league's second place earned the eight-team cup.
    EXPECT_TRUE(s.cups.count(18)) << "a follow-on cup";
    expecthonours(s);
    EXPECT_EQ(s.hash.size(), 8u);
    Season again = run("--users 1 --seed 3");
    EXPECT_EQ(again.hash, s.hash) << "the same seed, the same season";
    EXPECT_NE(run("--users 1 --seed 4").hash, s.hash);
}

TEST_F(Seasons, FourUserTeamsStoppedAndRestoredInANewProcess)
{
    Season whole = run("--users 4 --seed 5");
    ASSERT_EQ(whole.status, 0);
    expectautosaved(whole);
    ASSERT_EQ(whole.honours.size(), 4u);
    std::set<int> users;
    for (const Honour& h : whole.honours)
        users.insert(h.user);
    EXPECT_EQ(users, (std::set<int>{0, 1, 2, 3}));
    expecthonours(whole);
    for (int stop : {1, 20, whole.days - 1}) {
        SCOPED_TRACE(stop);
        testutil::TempDir game;
        Season first = run("--users 4 --seed 5 --stop-after " + std::to_string(stop) + " --save " + game.path);
        ASSERT_EQ(first.status, 0);
        EXPECT_TRUE(first.stopped);
        EXPECT_EQ(first.days, stop);
        Season rest = run("--users 4 --seed 5 --restore " + game.path);
        ASSERT_EQ(rest.status, 0);
        EXPECT_EQ(rest.days, whole.days - stop);
        EXPECT_EQ(rest.hash, whole.hash);
        // The cups the restored season saw end (a cup replaced before the
        // stop is not in its save) with the same winners.
        ASSERT_FALSE(rest.cups.empty());
        for (auto [kind, winner] : rest.cups)
            EXPECT_EQ(whole.cups[kind], winner) << "cup " << kind;
    }
}

TEST_F(Seasons, ASaveFromTheReleaseBuildReplaysToItsHash)
{
    testutil::TempDir game;
    std::string data = std::string(KESTO_TEST_DATA) + "/season/";
    std::string expected = testutil::readfile(data + "hash");
    while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r'))
        expected.pop_back();
    testutil::writefile(game / "Save/savefile.bin", testutil::readfile(data + "savefile.bin"));
    Season rest = run("--users 2 --seed 7 --restore " + game.path);
    ASSERT_EQ(rest.status, 0);
    EXPECT_GT(rest.days, 0);
    EXPECT_EQ(rest.hash, expected) << "regenerate with tests/data/season/README.md when the season changes on purpose";
}

TEST_F(Seasons, CustomCupsOfEveryFormatToAWinnerAndRestored)
{
    const char* settings[] = {"0,6,1,0,1,1,2,2", "1,16,4,2,2,1,9,1", "2,32,0,0,2,2,0,1", "2,4,0,0,1,1,11,1"};
    for (const char* c : settings) {
        SCOPED_TRACE(c);
        Season whole = run(std::string("--custom ") + c + " --users 2 --seed 6");
        ASSERT_EQ(whole.status, 0);
        ASSERT_TRUE(whole.cups.count(22));
        int teams = std::atoi(std::string(c).substr(2).c_str());
        EXPECT_GE(whole.cups[22], 1);
        EXPECT_LE(whole.cups[22], teams);
        EXPECT_EQ((int)whole.saved.size(), whole.days);
        if (whole.days < 3)
            continue;
        testutil::TempDir game;
        Season first = run(std::string("--custom ") + c + " --users 2 --seed 6 --stop-after 2 --save " + game.path);
        ASSERT_EQ(first.status, 0);
        Season rest = run(std::string("--custom ") + c + " --users 2 --seed 6 --restore " + game.path);
        EXPECT_EQ(rest.hash, whole.hash);
    }
    // Over the limits: refused, nothing played.
    Season refused = run("--custom 0,32,1,0,1,1,0,2 --users 1");
    EXPECT_NE(refused.status, 0);
    EXPECT_EQ(refused.days, 0);
}

// Each fixture once, though every match day's rebuild records the played
// ones again: the league's 380, every pair twice; the national cup's tables
// and winner though a follow-on cup takes its place; tables labelled with
// the stage that ended.
TEST_F(Seasons, EachFixtureOnceAndEveryCupsEnd)
{
    Season s = run("--users 1 --seed 3");
    ASSERT_EQ(s.status, 0);
    const auto& league = s.fixtures[4];
    EXPECT_EQ(league.size(), 380u);
    const std::set<std::tuple<int, int, int>> distinct(league.begin(), league.end());
    EXPECT_EQ(distinct.size(), 380u);
    EXPECT_EQ(s.stages[4], (std::set<int>{0}));
    EXPECT_EQ(s.fixtures[19].size(), 71u) << "the national cup's ten preliminary ties and 61 fixtures after";
    EXPECT_EQ(s.stages[19], (std::set<int>{0, 1}));
    ASSERT_TRUE(s.cups.count(19)) << "the national cup's winner";
    EXPECT_TRUE(s.cups.count(18)) << "the follow-on cup in its place";
}

// A save that cannot be written: each autosave's dialog says so, and the
// run ends with the save's status.
TEST_F(Seasons, AnUnwritableSaveEndsWithItsStatusAndTheDialogsText)
{
    testutil::TempDir game;
    std::filesystem::create_directories(game.path + "/save/savefile.bin");
    const std::string cmd = testutil::programs() + "/seasonsim " + dir + " --season --stop-after 2 --save " +
                            game.path + " 2>" + game.path + "/err >/dev/null";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
    const std::string err = testutil::readfile(game.path + "/err");
    size_t shown = 0;
    for (size_t at = err.find("The save file could not be written."); at != std::string::npos;
         at = err.find("The save file could not be written.", at + 1))
        shown++;
    EXPECT_EQ(shown, 3u) << err;
}
