// matchsim end to end: whole matches to full time on the generated data,
// what happens in them over a run of seeds, and the determinism of the
// final state hash.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testutil.h"

namespace {

// The generated data folder, made once a test program.
const std::string& datadir()
{
    static testutil::TempDir dir;
    static bool made = std::system((std::string(KESTO_BIN_DIR) + "/mkdata " + dir.path + " >/dev/null").c_str()) == 0;
    static const std::string none;
    return made ? dir.path : none;
}

// matchsim's standard output, "" when it failed.
std::string matchsim(const std::string& args)
{
    std::string cmd = std::string(KESTO_BIN_DIR) + "/matchsim --data " + datadir() + " " + args;
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    return pclose(p) == 0 ? out : std::string();
}

std::vector<std::string> lines(const std::string& out, const std::string& prefix)
{
    std::vector<std::string> v;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, prefix.size(), prefix) == 0)
            v.push_back(line);
    return v;
}

std::string hashof(const std::string& out)
{
    auto h = lines(out, "hash ");
    return h.empty() ? std::string() : h.back().substr(5);
}

// "restarts kickoff N throwin N ..." as name -> count.
std::map<std::string, int> restarts(const std::string& out)
{
    std::map<std::string, int> m;
    auto r = lines(out, "restarts ");
    if (r.empty())
        return m;
    std::istringstream in(r[0].substr(9));
    std::string name;
    int n;
    while (in >> name >> n)
        m[name] = n;
    return m;
}

TEST(Matchsim, PlaysToFullTimeWithTheGoalsListed)
{
    ASSERT_FALSE(datadir().empty());
    std::string out = matchsim("--seed 5 --half 3");
    ASSERT_FALSE(out.empty());
    auto periods = lines(out, "period ");
    ASSERT_GE(periods.size(), 2u);
    EXPECT_NE(periods[0].find("kind 0"), std::string::npos);
    int goals[2] = {0, 0};
    for (const std::string& g : lines(out, "goal team ")) {
        if (g.find("shootout") != std::string::npos)
            continue;
        int team = g[10] - '0';
        bool own = g.find(" own") != std::string::npos;
        goals[own ? 1 - team : team]++;
    }
    auto end = lines(out, "end winner ");
    ASSERT_EQ(end.size(), 1u);
    if (out.find("kind 3") != std::string::npos)
        goals[end[0][11] - '0']++;   // the shoot-out winner's extra goal
    auto result = lines(out, "result ");
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0], "result " + std::to_string(goals[0]) + "-" + std::to_string(goals[1]));
    EXPECT_EQ(hashof(out).size(), 16u);
}

TEST(Matchsim, OverTenSeedsEveryRestartKindAndAShootOut)
{
    int goals = 0, throwins = 0, corners = 0, goalkicks = 0;
    bool shootout = false;
    for (int seed = 1; seed <= 10; seed++) {
        for (int half : {1, 3}) {
            std::string out = matchsim("--seed " + std::to_string(seed) + " --half " + std::to_string(half));
            ASSERT_FALSE(out.empty()) << seed;
            auto r = restarts(out);
            goals += (int)lines(out, "goal team ").size();
            throwins += r["throwin"];
            corners += r["corner"];
            goalkicks += r["goalkick"];
            if (out.find("period 4 kind 3") != std::string::npos) {
                // Level after extra time: decided on penalties.
                EXPECT_NE(out.find("end winner 0"), out.find("end winner 1")) << seed;
                auto result = lines(out, "result ");
                ASSERT_EQ(result.size(), 1u);
                int a = 0, b = 0;
                ASSERT_EQ(sscanf(result[0].c_str(), "result %d-%d", &a, &b), 2);
                EXPECT_NE(a, b) << "the winner's extra goal";
                shootout = true;
            }
        }
    }
    EXPECT_GT(goals, 0);
    EXPECT_GT(throwins, 0);
    EXPECT_GT(corners, 0);
    EXPECT_GT(goalkicks, 0);
    EXPECT_TRUE(shootout);
}

TEST(Matchsim, Determinism)
{
    std::string a = matchsim("--seed 5 --half 3");
    std::string b = matchsim("--seed 5 --half 3");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(hashof(a), hashof(b));
    std::string twice = matchsim("--seed 5 --half 3 --repeat 2");
    auto hashes = lines(twice, "hash ");
    ASSERT_EQ(hashes.size(), 2u);
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(hashes[0].substr(5), hashof(a));
    EXPECT_EQ(hashof(matchsim("--seed 133 --half 3")), hashof(a)) << "only the seed's low bits count";
    EXPECT_NE(hashof(matchsim("--seed 6 --half 3")), hashof(a));
}

TEST(Matchsim, TheHashIsPinned)
{
    std::ifstream pin(std::string(KESTO_TEST_DATA) + "/match/matchsim.pinned");
    std::string line, args, want;
    while (std::getline(pin, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (args.empty())
            args = line;
        else
            want = line;
    }
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(hashof(matchsim(args)), want);
}

TEST(Matchsim, EventsEveryTickAndAroundEverySkip)
{
    std::string out = matchsim("--seed 2 --half 1 --events");
    ASSERT_FALSE(out.empty());
    int last = -1, ticks = 0, open = 0, skips = 0;
    for (const std::string& e : lines(out, "event ")) {
        int id = 0, at = 0;
        ASSERT_EQ(sscanf(e.c_str(), "event %d at %d", &id, &at), 2);
        if (id == 31) {
            EXPECT_GT(at, last) << "one event 31 a tick";
            last = at;
            ticks++;
        } else if (id == 33) {
            EXPECT_EQ(open, 0) << "skips do not nest";
            open = 1;
            skips++;
        } else if (id == 34) {
            EXPECT_EQ(open, 1) << "every skip closes";
            open = 0;
        }
    }
    EXPECT_GT(ticks, 1000);
    EXPECT_GT(skips, 0);
    EXPECT_EQ(open, 0);
}

// With three substitutions the computer manager takes off a tired player
// whose ratings are below his side's average in the second half, and the
// walk-off carries the substitution out; without any allowed, nobody.
TEST(Matchsim, ATiredBelowAveragePlayerIsReplacedInTheSecondHalf)
{
    int replaced = 0;
    for (int seed : {1, 4}) {
        std::string out = matchsim("--seed " + std::to_string(seed) + " --half 3 --subs 3");
        ASSERT_FALSE(out.empty()) << seed;
        for (const std::string& a : lines(out, "sub agreed ")) {
            int team = -1, period = -1, off = -1, on = -1, sprint = -1, below = -1;
            ASSERT_EQ(sscanf(a.c_str(), "sub agreed team %d period %d out %d in %d sprint %d below %d", &team, &period,
                             &off, &on, &sprint, &below),
                      6)
                << a;
            if (period != 1 || sprint != 3)
                continue;
            EXPECT_EQ(below, 1) << seed << ": " << a;
            std::string done = "sub done team " + std::to_string(team) + " period 1 out " + std::to_string(off) +
                               " in " + std::to_string(on);
            EXPECT_NE(out.find(done), std::string::npos) << seed << ": " << a << " never walked off";
            replaced++;
        }
        std::string none = matchsim("--seed " + std::to_string(seed) + " --half 3 --subs 0");
        ASSERT_FALSE(none.empty()) << seed;
        EXPECT_TRUE(lines(none, "sub ").empty()) << seed;
    }
    EXPECT_GT(replaced, 0);
}

TEST(Matchsim, BadArgumentsAreRefused)
{
    EXPECT_EQ(matchsim("--seed x"), "");
    EXPECT_EQ(matchsim("--nosuch 1"), "");
}

}  // namespace
