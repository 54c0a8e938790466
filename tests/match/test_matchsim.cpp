// matchsim end to end: whole matches to full time on the generated data,
// what happens in them over a run of seeds, and the determinism of the
// final state hash.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "commandoutput.h"
#include "sampledata.h"
#include "testutil.h"

namespace {

// The shared sample set, "" when it could not be written.
const std::string& datadir()
{
    return testutil::sampledata();
}

// matchsim's standard output whatever its exit status, which goes to
// `status`.
std::string matchsimstatus(const std::string& args, int* status)
{
    std::string cmd = testutil::programs() + "/matchsim --data " + datadir() + " " + args + " 2>/dev/null";
    std::string out;
    *status = -1;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int r = pclose(p);
    *status = WIFEXITED(r) ? WEXITSTATUS(r) : -1;
    return out;
}

// matchsim's standard output, "" when it failed.
std::string matchsim(const std::string& args)
{
    int status = 0;
    std::string out = matchsimstatus(args, &status);
    return status == 0 ? out : std::string();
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
    // Seeds 13 and 15 end level after extra time.
    for (int seed = 11; seed <= 20; seed++) {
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
    std::string out = matchsim("--seed 3 --half 1 --events");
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
// walk-off carries the substitution out at the next restart (the seeds are
// ones whose course has a restart after the agreement); without any
// allowed, nobody.
TEST(Matchsim, ATiredBelowAveragePlayerIsReplacedInTheSecondHalf)
{
    int replaced = 0;
    for (int seed : {4, 6}) {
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
    EXPECT_EQ(matchsim("--training shooting"), "");
    EXPECT_EQ(matchsim("--training practice --players x"), "");
    // Without arguments: its usage, status 2.
    int status = 0;
    const std::string said = testutil::commandoutput(std::string(KESTO_BIN_DIR) + "/matchsim 2>&1", &status);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(said.rfind("usage: matchsim", 0), 0u) << said;
}

// The soak plays database teams, a line of figures a match; it counts the
// checks that failed and exits 1 with any; a match is the same played alone.
TEST(MatchsimSoak, PlaysDatabaseTeamsAndPrintsTheFiguresOfEveryMatch)
{
    int status = 0;
    const std::string out = matchsimstatus("--soak 0-1 --half 1", &status);
    const auto played = lines(out, "soak seed ");
    ASSERT_EQ(played.size(), 2u) << out;
    for (const std::string& m : played) {
        unsigned seed = 0;
        int home = 0, away = 0, g0 = 0, g1 = 0, k0 = 0, k1 = 0;
        ASSERT_EQ(sscanf(m.c_str(), "soak seed %u teams %d-%d score %d-%d kicks %d %d", &seed, &home, &away, &g0,
                         &g1, &k0, &k1),
                  7)
            << m;
        EXPECT_GT(home, 0) << m;
        EXPECT_GT(away, 0) << m;
        EXPECT_NE(home, away) << m;
        EXPECT_GT(k0 + k1, 0) << m;
        EXPECT_NE(m.find(" refused "), std::string::npos) << m;
        EXPECT_NE(m.find(" spell "), std::string::npos) << m;
    }
    const auto summary = lines(out, "soak 2 matches, ");
    ASSERT_EQ(summary.size(), 1u) << out;
    int failed = -1;
    ASSERT_EQ(sscanf(summary[0].c_str(), "soak 2 matches, %d checks failed", &failed), 1);
    EXPECT_EQ((int)lines(out, "soak check failed: ").size(), failed);
    EXPECT_EQ(status, failed ? 1 : 0);

    auto hashat = [](const std::string& line) { return line.substr(line.find(" hash "), 23); };
    const auto alone = lines(matchsimstatus("--soak 1-1 --half 1", &status), "soak seed ");
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(hashat(alone[0]), hashat(played[1]));
    EXPECT_NE(hashat(played[0]), hashat(played[1]));

    for (const char* bad : {"--soak 3-1", "--soak 4,", "--soak x-2", "--soak 1,3-2", "--teams 0-3", "--teams 3"}) {
        matchsimstatus(bad, &status);
        EXPECT_EQ(status, 2) << bad;
    }
    // The same teams in a plain match; a team the database lacks is refused.
    const std::string plain = matchsim("--teams 3-4 --half 1");
    EXPECT_FALSE(lines(plain, "result ").empty());
    EXPECT_NE(hashof(plain), hashof(matchsim("--half 1")));
    matchsimstatus("--teams 3-999 --half 1", &status);
    EXPECT_EQ(status, 1);
}

// The closers' contact moves go to the referee: over twenty seeds tackles
// are made and some win the ball, the output lists fouls with their cards,
// and free kicks follow; any penalty is a foul in the box.  (A carrier that
// passes and turns away is tackled less often than one that only ran at
// goal: ten seeds no longer bring a card.  A computer side's card needs
// one player's second rough tackle, rare in two-minute halves: twenty
// seeds of those give one red and no yellow, of four-minute halves four
// yellows and five reds.)
TEST(Matchsim, TacklesBringFoulsCardsAndFreeKicks)
{
    int fouls = 0, yellows = 0, freekicks = 0, penalties = 0, boxfouls = 0, made = 0, won = 0;
    for (int seed = 1; seed <= 20; seed++) {
        std::string out = matchsim("--seed " + std::to_string(seed) + " --half 4");
        ASSERT_FALSE(out.empty()) << seed;
        auto listed = lines(out, "foul team ");
        auto r = restarts(out);
        auto d = lines(out, "discipline ");
        ASSERT_EQ(d.size(), 1u);
        int f = -1, y = -1, red = -1;
        ASSERT_EQ(sscanf(d[0].c_str(), "discipline fouls %d yellow %d red %d", &f, &y, &red), 3);
        EXPECT_EQ((int)listed.size(), f) << seed;
        EXPECT_EQ((int)lines(out, "sent off ").size(), red) << seed;
        auto t = lines(out, "tackles ");
        ASSERT_EQ(t.size(), 1u);
        int m = -1, w = -1;
        ASSERT_EQ(sscanf(t[0].c_str(), "tackles made %d won %d", &m, &w), 2);
        EXPECT_GT(m, 0) << seed;
        EXPECT_LE(w, m) << seed;
        for (const std::string& l : listed)
            boxfouls += l.find(" penalty") != std::string::npos;
        fouls += f;
        yellows += y;
        freekicks += r["freekick"];
        penalties += r["penalty"];
        made += m;
        won += w;
    }
    EXPECT_GT(won, made / 3) << "a good share of the tackles win the ball or knock it loose";
    EXPECT_GT(fouls, 0);
    EXPECT_GT(yellows, 0);
    EXPECT_GT(freekicks, 0);
    EXPECT_EQ(penalties, boxfouls) << "every penalty is a foul in the box";
    // Without the fouls option only fouls on a keeper holding the ball
    // count, and the closers never tackle one.
    std::string off = matchsim("--seed 3 --half 2 --options 0");
    EXPECT_TRUE(lines(off, "foul team ").empty());
    EXPECT_EQ(restarts(off)["freekick"], 0);
}

TEST(Matchsim, TrainingDrillsAreCountedAndLogged)
{
    std::string out = matchsim("--training penalties --drills 6");
    ASSERT_FALSE(out.empty());
    auto drills = lines(out, "drill ");
    ASSERT_EQ(drills.size(), 6u);
    int last[2] = {0, 0};
    for (const std::string& d : drills) {
        int n = 0, result = -1, side = -1, minutes = -1, a = -1, b = -1;
        ASSERT_EQ(sscanf(d.c_str(), "drill %d result %d side %d minutes %d score %d-%d", &n, &result, &side, &minutes,
                         &a, &b),
                  6)
            << d;
        // Every kick is a point for the taker's side or the keeper's.
        EXPECT_EQ(a + b, last[0] + last[1] + 1) << d;
        EXPECT_EQ(side, result == 1 ? 0 : 1) << d;
        EXPECT_EQ(minutes, 0);
        last[0] = a;
        last[1] = b;
    }
    EXPECT_EQ(lines(out, "history ").size(), 6u);
    auto total = lines(out, "training total ");
    ASSERT_EQ(total.size(), 1u);
    unsigned sum = 0, other = 0;
    ASSERT_EQ(sscanf(total[0].c_str(), "training total %u other %u", &sum, &other), 2);
    // 1024 a kick, and one more for each that went the human side's way
    // (with nobody at a controller, the keeper's side).
    EXPECT_EQ(sum, 6u * 1024u + (unsigned)last[1]);

    std::string practice = matchsim("--training practice --players 3 --drills 3");
    ASSERT_FALSE(practice.empty());
    EXPECT_EQ(lines(practice, "drill ").size(), 3u);
    EXPECT_EQ(matchsim("--training practice --players 3 --drills 3"), practice) << "drills are deterministic";
}

// Penalty practice over seeds 1-8, ten kicks each: kicks are scored (1),
// held by the keeper (3) and pushed away to stop or go out (5).
TEST(Matchsim, PenaltyPracticeIsScoredHeldAndPushedAway)
{
    std::map<int, int> results;
    for (int seed = 1; seed <= 8; seed++) {
        std::string out = matchsim("--training penalties --drills 10 --seed " + std::to_string(seed));
        ASSERT_FALSE(out.empty()) << "seed " << seed;
        for (const std::string& d : lines(out, "drill ")) {
            int n = 0, result = -1;
            ASSERT_EQ(sscanf(d.c_str(), "drill %d result %d", &n, &result), 2) << d;
            results[result]++;
        }
    }
    EXPECT_GT(results[1], 0) << "a goal";
    EXPECT_GT(results[3], 0) << "the keeper holds a kick";
    EXPECT_GT(results[5], 0) << "a kick pushed away";
    EXPECT_EQ(results[1] + results[3] + results[5], 80) << "no other ending in penalty practice";
}

}  // namespace

#include "database/invent.h"
#include "database/matchside.h"
#include "match/match.h"
#include "match/plr.h"
#include "match/ref.h"
#include "match/stat.h"
#include "system/bind/bindsvc.h"
#include "system/matchset.h"
#include "system/matchsvc.h"

namespace {

std::vector<uint8_t> readfile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes;
}

InventedSide boundsides[2];
int bindinvented(int home, int away)
{
    INVENT_buildside(&boundsides[0], home, 1);
    INVENT_buildside(&boundsides[1], away, 2);
    INVENT_bindside(0, &boundsides[0]);
    INVENT_bindside(1, &boundsides[1]);
    SideStats[0] = SideStats[1] = -1;
    return 1;
}
void nolistener(int) {}

// A match as the session sets one up: its seed, length, weather, options,
// pitch and sides.
struct SessionMatch {
    uint32_t seed;
    int32_t half, weather;
    uint32_t options;
    int32_t pitch, home, away;
};
const SessionMatch kSeedThree{3, 1, 1, 0xF, 2, 1, 2};

// Plays the match through the engine's table only; its state hash, 0 when
// it could not be set up.  The engine keeps the result for the caller.
uint64_t playsession(const SessionMatch& m)
{
    BIND_matchengine(bindinvented);
    const MatchEngineServices& e = sessionengine;
    matchsettings = MatchSettings{};
    MatchSettings& s = matchsettings;
    s.halflength = m.half;
    s.difficulty = 1;
    s.refstrictness = 50;
    s.optionbits = m.options;
    s.pitchsize = m.pitch;
    s.sprintenergy = 1;
    s.subsallowed = 3;
    s.weather = m.weather;
    s.weathereffects = 1;
    s.stadiumindex = -1;
    if (e.bindsides(m.home, m.away) != 1)
        return 0;
    const std::string dir = datadir() + "/dataingame/";
    const std::vector<uint8_t> files[3] = {readfile(dir + "gen4tbls.t"), readfile(dir + "moai.viv"),
                                           readfile(dir + "aiseqs.tbi")};
    const void* data[3] = {files[0].data(), files[1].data(), files[2].data()};
    const uint64_t sizes[3] = {files[0].size(), files[1].size(), files[2].size()};
    if (e.init(data, sizes) != 1)
        return 0;
    const int32_t stand[3] = {2364, 0, 0};
    e.setrefpoints(stand);
    e.start(m.seed);
    e.setschedule(0, 0);
    if (e.addlistener(20, nolistener) != 1)
        return 0;
    for (int n = 0; n < MATCH_PERIODS; n++) {
        e.startperiod(n);
        for (int64_t i = 0; i < 2000000 && e.periodstate() == 0; i++)
            e.step(2 << 16, 2 << 16);
        if (e.periodstate() == 2)
            break;
    }
    return e.statehash();
}

// The match session's calls, only through the engine's table, play the
// match matchsim plays for the same seed and settings: the same hash.
TEST(Matchsim, TheSessionsTableGivesMatchsimsHash)
{
    const MatchEngineServices saved = sessionengine;
    const MatchEngineServices& e = sessionengine;
    const uint64_t played = playsession(kSeedThree);
    ASSERT_NE(played, 0u);
    int32_t home = -1, away = -1;
    e.score(&home, &away);
    const std::string out = matchsim("--seed 3 --half 1");
    EXPECT_EQ(lines(out, "result ")[0], "result " + std::to_string(home) + "-" + std::to_string(away));
    ASSERT_NE(e.finalresult, nullptr);
    EXPECT_EQ(e.finalresult(), ref_finalresult()) << "the session reads the engine's own result";
    char hash[17];
    snprintf(hash, sizeof hash, "%016llx", (unsigned long long)played);
    EXPECT_EQ(hashof(out), hash);
    sessionengine = saved;
}

// A second match in one process plays as the first would have: nothing an
// earlier match of other sides, length, weather, pitch and options left
// behind plays any part.
TEST(Matchsim, AnEarlierMatchInTheProcessChangesNothing)
{
    const MatchEngineServices saved = sessionengine;
    const uint64_t first = playsession(kSeedThree);
    ASSERT_NE(first, 0u);
    ASSERT_NE(playsession({9, 2, 3, 0xFFFFF, 1, 4, 5}), 0u);
    EXPECT_EQ(playsession(kSeedThree), first);
    sessionengine = saved;
}

// A scripted human on side 0 (the pad script of tests/data): his pass
// reaches a team-mate, his shot goes to the far goal, and the same script
// plays the same match.  The script is timed by steps, so the seed is one
// whose course gives his side the ball while he taps pass and again while
// he runs at goal (picked again on the match's course).
TEST(MatchsimHuman, PassesToATeamMateThenShootsAtGoal)
{
    const std::string script = std::string(KESTO_TEST_DATA) + "/match/human_passshot.pad";
    std::string out = matchsim("--seed 4 --half 3 --human 0 --inputs " + script);
    ASSERT_FALSE(out.empty());
    auto events = lines(out, "human ");
    bool passed = false, shot = false;
    for (size_t i = 0; i + 1 < events.size(); i++) {
        int kind = 0, who = 0, team = 0, to = 0;
        long long step = 0, when = 0;
        if (sscanf(events[i].c_str(), "human kick kind %d player %d step %lld", &kind, &who, &step) != 3)
            continue;
        if (sscanf(events[i + 1].c_str(), "human ball to team %d player %d step %lld", &team, &to, &when) != 3)
            continue;
        EXPECT_GE(when, step);
        if (kind == 5 && team == 0 && to != who)
            passed = true;
        // A shot kind (near or long range) that the other side's keeper
        // (list place 0) gathers.
        if ((kind == 4 || kind == 19) && passed && team == 1 && to == 0)
            shot = true;
    }
    EXPECT_TRUE(passed) << out;
    EXPECT_TRUE(shot) << out;
    EXPECT_EQ(hashof(matchsim("--seed 4 --half 3 --human 0 --inputs " + script)), hashof(out));
    EXPECT_NE(hashof(matchsim("--seed 4 --half 3 --human 0")), hashof(out)) << "the script plays";
}

// A human side's throw-in hands the controller to the second taker (seed
// 4's side 0 takes throw-ins).
TEST(MatchsimHuman, AHumanThrowInStartsWithTheSecondTaker)
{
    std::string human = matchsim("--seed 4 --half 3 --human 0 --events");
    std::string computer = matchsim("--seed 4 --half 3 --events");
    ASSERT_FALSE(human.empty());
    EXPECT_FALSE(lines(human, "event 24 ").empty());
    EXPECT_TRUE(lines(computer, "event 24 ").empty());
}

// A human who never touches the pad, on either side: the match still plays
// to full time (these seeds stalled once a pass to the computer side's
// keeper had stopped short of him; seed 1 for side 1, once the human's
// keeper stood outside his box with the ball at his feet).
TEST(MatchsimHuman, AnIdleHumanSidePlaysToFullTime)
{
    for (const char* args : {"--seed 2 --half 3 --human 0", "--seed 4 --half 3 --human 0",
                             "--seed 1 --half 3 --human 1", "--seed 3 --half 3 --human 1",
                             "--seed 5 --half 3 --human 1"}) {
        int status = -1;
        std::string out = matchsimstatus(args, &status);
        EXPECT_EQ(status, 0) << args;
        EXPECT_TRUE(lines(out, "stalled ").empty()) << args;
        EXPECT_EQ(lines(out, "end winner ").size(), 1u) << args;
    }
}

TEST(MatchsimHuman, BadScriptsAndSidesAreRefused)
{
    testutil::TempDir dir;
    const char* bad[] = {"10 zz\n", "10\n", "20 1\n10 2\n", "x 1\n", "5 100000000\n", "-1 1\n"};
    for (const char* text : bad) {
        std::string path = dir.path + "/bad.pad";
        std::ofstream(path) << text;
        EXPECT_TRUE(matchsim("--half 1 --human 0 --inputs " + path).empty()) << text;
    }
    EXPECT_TRUE(matchsim("--half 1 --human 2").empty());
    EXPECT_TRUE(matchsim("--half 1 --human 0 --pad 9").empty());
    EXPECT_TRUE(matchsim("--half 1 --inputs " + dir.path + "/none.pad").empty());
}

}  // namespace
