// The season road in the release build's Kesto, headless in fast pace on a
// copy of the sample data, from the main menu: the chooser's new season
// "TEST", a new user "ABC" made in the panel manages the first team, the
// options, the hub's save question answered yes, Play, the controllers, the
// line-up and the match; back on the hub the next fixture shows, its
// fixtures, the league table and the team's calendar show the match
// played; leaving for the main menu asks 427 and 444, and the save file
// holds the season under its name with the match's result.  Twice side by
// side, alike.  And a custom cup of four teams named on the chooser, set up
// on SC55, played from SC07 and saved on the way to the main menu; seasons
// seasonsim saved, continued from the chooser (the match day, the table and
// the calendar as seasonsim left them) and reviewed at their end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "commandoutput.h"
#include "kestorun.h"
#include "sampledata.h"
#include "system/regopts.h"
#include "testutil.h"

namespace {

// The hub's keys after a match: seconds from the hub's return, once its
// fade-in is over.
constexpr int HUBWAIT = 5;

std::string presses(const std::vector<std::string>& keys)
{
    return kestorun_presses(keys);
}

// The main menu: down to Season (or on to Custom Cup), A opens the
// chooser, A on its new row, the name typed and Return for done.
std::vector<std::string> chooserkeys(bool cup, const char* name)
{
    std::vector<std::string> k = {"DOWN"};
    if (cup)
        k.push_back("DOWN");
    k.push_back("B");
    k.push_back("B");
    for (const char* c = name; *c; c++)
        k.push_back(std::string(1, *c));
    k.push_back("RETURN");
    return k;
}

std::string at(int seconds, int ms = 0)
{
    return "@" + std::to_string(seconds * 1000 + ms);
}

// A press at 'ms' of the script's clock: arrows and the presses that close
// a match's last pages short (one still held when the hub comes back
// would press its Play), others 300 ms.
std::string press(int ms, const std::string& key, bool brief = false)
{
    const bool arrow = key == "UP" || key == "DOWN" || key == "LEFT" || key == "RIGHT";
    return std::to_string(ms) + " key " + key + " press" + (arrow || brief ? " 60" : "") + "\n";
}

// From the hub at 'play' seconds: Play, the keyboard joins the user
// team's side ('side': LEFT home, RIGHT away), Start twice (the
// kick-off's); from the line-up's Start on, N and B in turn every two and
// a half seconds (B for the match's half-time page, N the kick button the
// user side's kick-offs wait for) until its final statistics show; then N
// every five seconds for its last pages (the hub ignores N) until the
// screen 'next' comes.
std::string matchpresses(int play, const char* side = "LEFT", const std::string& next = "SC58")
{
    const int kick = play + 5;
    std::string s = presses({at(play), "B", at(play, 2000), side, at(play, 3000), "RETURN", at(kick), "RETURN"});
    s += "after SC08 until page4\n";
    for (int t = 5; t <= 1200; t += 5)
        s += press(t * 1000 - 2500, "N") + press(t * 1000, "B");
    s += "after page4 until " + next + "\n";
    for (int t = 3; t <= 300; t += 5)
        s += press(t * 1000, "N", true);
    return s;
}

// The match's presses (above), then on the hub ('hub') 'after' (seconds
// from its return, keys); then the run ends.
std::string matchkeys(int play, const std::vector<std::pair<int, const char*>>& after = {},
                      const char* side = "LEFT", const std::string& hub = "SC58")
{
    std::string s = matchpresses(play, side, hub) + "after " + hub + "\n";
    for (const auto& [t, key] : after)
        s += press((HUBWAIT + t) * 1000, key);
    return s + std::to_string((HUBWAIT + (after.empty() ? 10 : after.back().first + 10)) * 1000) + " close\n";
}

// The chooser's new season "TEST"; SC50 after its fade-in: A on the first
// team, new user, "ABC" typed, accepted; down to Continue; SC49 Continue;
// the hub's 444 yes.
std::vector<std::string> seasonkeys()
{
    std::vector<std::string> k = chooserkeys(false, "TEST");
    k.push_back("@33000");
    for (const std::string& key : kestorun_seasonsetup("@40000"))
        k.push_back(key);
    for (const char* key : {"@53000", "B", "@66000", "B"})
        k.push_back(key);
    return k;
}

// The season set up as above, then the match.
std::string seasonscript()
{
    const std::vector<std::string> k = seasonkeys();
    // After the match: the hub's fixtures (SC10), their league table (SC09),
    // right twice and back to the hub, the user teams (SC59), the team's calendar (SC26),
    // its league table, back to the hub; down to the main menu, 427 and
    // 444 answered yes.
    return presses(k) + matchkeys(70, {{0, "DOWN"},  {1, "B"},     {3, "B"},     {5, "RIGHT"},  {6, "RIGHT"},
                                       {7, "B"},     {9, "DOWN"},  {10, "DOWN"}, {11, "B"},     {13, "DOWN"},
                                       {14, "DOWN"}, {15, "B"},    {18, "B"},    {20, "RIGHT"}, {21, "RIGHT"},
                                       {22, "B"},    {24, "DOWN"}, {25, "DOWN"}, {26, "DOWN"},  {27, "DOWN"},
                                       {28, "B"},    {30, "B"},    {32, "B"}});
}

// The season set up as above and its first match; then, as a person meets
// them after it, the awards: left to Save and Continue, A; on the hub the
// run ends.
std::string awardsscript()
{
    return presses(seasonkeys()) + matchpresses(70, "LEFT", "SC72") + "after SC72\n" + presses({"@2000", "LEFT", "B"}) + "after SC58\n5000 close\n";
}

// The season set up as above, then from the hub to the user teams and on
// to the transfer market of the first match day.
std::string marketscript()
{
    std::vector<std::string> k = kestorun_seasonsetup();
    for (const char* key : {"@31000", "B", "@34000", "B", "@38000", "DOWN", "DOWN", "B", "@42000", "DOWN", "DOWN",
                            "RIGHT", "DOWN", "B"})
        k.push_back(key);
    return presses(k) + "48000 close\n";
}

// The chooser's new custom cup "CUP"; SC55: the first team a new user's,
// the next three computer teams (the panel's fourth button); right and
// down the second column to Continue (past the custom teams there are
// not); SC49 Continue; SC07's 444 yes; the match, the user team away in
// its first (the keyboard joins it); back on the hub, down to the main
// menu, 426 and 444 answered yes.
std::string cupscript()
{
    std::vector<std::string> k = chooserkeys(true, "CUP");
    for (const char* key : {"@33000", "B", "B", "A", "B", "C", "RETURN", "@40000"})
        k.push_back(key);
    for (int team = 0; team < 3; team++)
        for (const char* key : {"DOWN", "B", "DOWN", "DOWN", "B"})
            k.push_back(key);
    for (const char* key : {"RIGHT", "DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "B", "@68000", "B", "@81000", "B"})
        k.push_back(key);
    return presses(k) + matchkeys(85, {{0, "DOWN"}, {1, "DOWN"}, {2, "DOWN"}, {3, "DOWN"}, {4, "B"}, {6, "B"}, {8, "B"}}, "RIGHT", "SC07");
}

// A run in a copy of the folder's data and registry of its own (dir/tag,
// which holds its trace, output and status too).  The checks read the
// trace, the save and the front end's own frames: nothing of the match is
// drawn (KESTO_DRAW=off).
std::string run(const testutil::TempDir& dir, const std::string& tag, const std::string& start,
                const std::string& script)
{
    const std::string own = dir.path + "/" + tag;
    std::filesystem::create_directories(own);
    std::filesystem::copy(dir.path + "/data", own + "/data", std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(dir.path + "/registry.txt", own + "/registry.txt");
    testutil::writefile(own + "/script.txt", script);
    return kestorun_command(own, "", own + "/script.txt", "KESTO_FE_START=" + start + " KESTO_DRAW=off ");
}

// The road without the frames' sums unless asked (under a heavy load a
// moving icon may be caught at another point of its move).
std::vector<std::string> road(const std::string& trace, bool sums = false)
{
    return kestorun_road(trace, sums);
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

void expectsteps(const std::vector<std::string>& r, const std::vector<const char*>& steps)
{
    ASSERT_TRUE(kestorun_inorder(r, std::vector<std::string>(steps.begin(), steps.end())));
    EXPECT_EQ(kestorun_at(r, "fe missing"), std::string::npos) << joined(r);
}

struct Folder {
    testutil::TempDir dir;
    bool ready = false;
    Folder()
    {
        const std::string& sample = testutil::sampledata();
        if (sample.empty() || !std::filesystem::exists(sample + "/artingame/fescreens/SC58.lay"))
            return;
        std::filesystem::copy(sample, dir.path + "/data", std::filesystem::copy_options::recursive);
        std::filesystem::remove_all(dir.path + "/data/Save");
        testutil::writefile(dir.path + "/registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
        ready = true;
    }
    std::string save(const std::string& tag) { return testutil::readfile(dir.path + "/" + tag + "/data/Save/savefile.bin"); }
};

// The script played twice side by side from 'start', each in a copy of
// the folder ("first", "second"): both ended well and their roads are
// alike; the first's road.
struct Twice {
    KestoPlayed a, b;
    std::vector<std::string> road;
};
testing::AssertionResult playtwice(const Folder& f, const char* start, const std::string& script, Twice* out)
{
    const std::string both =
        "(" + run(f.dir, "first", start, script) + ") & (" + run(f.dir, "second", start, script) + "); wait";
    if (std::system(both.c_str()) != 0)
        return testing::AssertionFailure() << "the runs did not start";
    out->a = kestorun_played(f.dir.path + "/first"), out->b = kestorun_played(f.dir.path + "/second");
    for (const KestoPlayed* p : {&out->a, &out->b})
        if (p->status != 0)
            return testing::AssertionFailure() << "a run ended " << p->status << ": " << kestorun_tail(p->out);
    out->road = road(testutil::readfile(f.dir.path + "/first/trace.txt"));
    if (out->road != road(testutil::readfile(f.dir.path + "/second/trace.txt")))
        return testing::AssertionFailure() << "the two roads differ";
    return testing::AssertionSuccess();
}

// The words of a trace line after 'key' ("played 1" for "played").
int field(const std::string& line, const std::string& key)
{
    const size_t at = line.find(" " + key + " ");
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + key.size() + 2);
}

// The season's lists after the first match (the road from the hub on):
// the table's page (around the user team) has every team with a match or
// two played, the user team's with its one; the calendar shows the match's
// score with the look of a win, draw or loss from the user team's side
// (home).
void seasonlists(const std::vector<std::string>& r, const std::string& result)
{
    const size_t teams = kestorun_at(r, "match teams");
    ASSERT_NE(teams, std::string::npos);
    std::istringstream words(r[teams].substr(std::string("match teams ").size()));
    int home = 0, away = 0;
    words >> home >> away;
    const size_t table = kestorun_at(r, "screen SC09 enter", teams);
    ASSERT_NE(table, std::string::npos);
    int rows = 0;
    bool user = false;
    for (size_t i = table; i < r.size() && r[i].find("screen SC09 exit") == std::string::npos; i++)
        if (r[i].rfind("figures table row ", 0) == 0) {
            rows++;
            EXPECT_GE(field(r[i], "played"), 1) << r[i];
            if (field(r[i], "team") == home) {
                user = true;
                EXPECT_EQ(field(r[i], "played"), 1) << r[i];
            }
        }
    EXPECT_EQ(rows, 10);
    EXPECT_TRUE(user) << "the user team's row on the page";
    const int a = std::atoi(result.c_str()), b = std::atoi(result.c_str() + result.find('-') + 1);
    const std::string look = a > b ? "WI01" : a < b ? "LO01" : "dp01";
    const std::string day = "opponent " + std::to_string(away) + " home result " + std::to_string(a) + "-" +
                            std::to_string(b) + " look " + look;
    EXPECT_NE(kestorun_at(r, day, kestorun_at(r, "screen SC26 enter", teams)), std::string::npos)
        << day << " in\n" << joined(r);
}

// The save file: the season slots (the state block at 2212), then the
// custom-cup slots (the state block at 1108).
constexpr size_t SEASONSLOT0 = 640, CUPSLOT0 = 640 + 2 * 8800;
constexpr size_t SEASONSTATE = 2212, CUPSTATE = 1108;
std::string slotname(const std::string& save, size_t state)
{
    return save.substr(state, 10).c_str();
}

// A table row as seasonsim prints it where a season stops ("standing
// KIND GROUP POS TEAM P W D L GF GA PTS").
struct Standing {
    int kind = 0, group = 0, position = 0, team = 0, played = 0, won = 0, drawn = 0, lost = 0, goalsFor = 0,
        goalsAgainst = 0, points = 0;
};

std::vector<Standing> standings(const std::string& out)
{
    std::vector<Standing> all;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        Standing t;
        if (std::sscanf(line.c_str(), "standing %d %d %d %d %d %d %d %d %d %d %d", &t.kind, &t.group, &t.position,
                        &t.team, &t.played, &t.won, &t.drawn, &t.lost, &t.goalsFor, &t.goalsAgainst,
                        &t.points) == 11)
            all.push_back(t);
    }
    return all;
}

// The release build's seasonsim on the sample data: its output.
std::string seasonsim(const std::string& args)
{
    int status = -1;
    const std::string out = testutil::commandoutput(testutil::programs() + "/seasonsim " + testutil::sampledata() +
                                                    " " + args + " 2>&1",
                                                    &status);
    EXPECT_EQ(status, 0) << args << "\n" << kestorun_tail(out);
    return out;
}

// The tables of the competition saved in a run's folder, as the
// competition engine restores them from the save file.
std::vector<Standing> savedtables(const std::string& own)
{
    return standings(seasonsim("--season --lines --stop-after 0 --restore " + own + "/data"));
}

// The match the run played as the save holds it: the user team's row has
// one match played with the run's result from its own side.
void resultinsave(const std::string& own, int team, int goalsFor, int goalsAgainst)
{
    const std::vector<Standing> tables = savedtables(own);
    const Standing* row = nullptr;
    for (const Standing& t : tables)
        if (t.team == team)
            row = &t;
    ASSERT_NE(row, nullptr) << "team " << team << " in the saved tables";
    EXPECT_EQ(row->played, 1);
    EXPECT_EQ(row->goalsFor, goalsFor);
    EXPECT_EQ(row->goalsAgainst, goalsAgainst);
    EXPECT_EQ(row->won + row->drawn + row->lost, 1);
    EXPECT_EQ(row->won, goalsFor > goalsAgainst ? 1 : 0);
    EXPECT_EQ(row->lost, goalsFor < goalsAgainst ? 1 : 0);
}

// The two teams of the run's match.
std::pair<int, int> matchteams(const std::vector<std::string>& r)
{
    const size_t at = kestorun_at(r, "match teams");
    int home = -1, away = -1;
    if (at != std::string::npos)
        std::sscanf(r[at].c_str(), "match teams %d %d", &home, &away);
    return {home, away};
}

std::pair<int, int> score(const std::string& result)
{
    return {std::atoi(result.c_str()), std::atoi(result.c_str() + result.find('-') + 1)};
}

} // namespace

TEST(KestoSeason, ANewSeasonFromTheMainMenuIsSetUpPlayedAndSavedAlikeTwice)
{
    Folder f;
    if (!f.ready)
        GTEST_SKIP() << "the sample data has no season hub";
    const std::string script = seasonscript();
    Twice t;
    ASSERT_TRUE(playtwice(f, "SC01,SC58", script, &t));
    const KestoPlayed &a = t.a, &b = t.b;
    const std::vector<std::string>& ra = t.road;
    expectsteps(ra, {"screen SC01 enter", "screen SC50 enter", "panel initials ABC", "screen SC49 enter",
                     "screen SC58 enter", "dialog 444 answer 1", "screen SC69 enter", "screen SC08 enter", "fe exit 2",
                     "fe prepare 26", "match teams", "fe record user ABC side 0 played 1", "screen SC58 enter",
                     "screen SC10 enter", "figures fixture", "screen SC09 enter", "figures table row",
                     "screen SC58 enter", "screen SC59 enter", "screen SC26 enter", "figures calendar",
                     "screen SC58 enter", "dialog 427 answer 1", "dialog 444 answer 1", "screen SC01 enter"});
    ASSERT_FALSE(a.result.empty()) << "the match was played to its end";
    // Both halves' first play soon after their start, the user side's
    // kick-off taken with its kick button.
    const std::vector<int> waits = kestorun_kickoffwaits(testutil::readfile(f.dir.path + "/first/trace.txt"));
    EXPECT_EQ(waits.size(), 2u);
    for (size_t i = 0; i < waits.size(); i++)
        EXPECT_LE(waits[i], KESTORUN_KICKOFFSTEPS) << "half " << i;
    seasonlists(ra, a.result);
    EXPECT_EQ(a.result, b.result);
    EXPECT_EQ(a.hash, b.hash);
    // The save (written again on the way to the main menu, after the
    // match): season slot 0 in use under the name given on the chooser, the
    // same bytes from both runs.
    const std::string save = f.save("first");
    ASSERT_EQ(save.size(), 37416u);
    EXPECT_EQ(save[SEASONSLOT0], 1) << "season slot 0 in use";
    EXPECT_EQ(slotname(save, SEASONSLOT0 + SEASONSTATE), "TEST");
    const std::string other = f.save("second");
    size_t differ = 0;
    while (differ < save.size() && differ < other.size() && save[differ] == other[differ])
        differ++;
    EXPECT_EQ(differ, save.size()) << "the two save files differ from byte " << differ;
    // The match's result in the save: the user team (home) has played it.
    const auto [home, away] = matchteams(ra);
    const auto [homeGoals, awayGoals] = score(a.result);
    resultinsave(f.dir.path + "/first", home, homeGoals, awayGoals);
    // The pinned frames a person looked at: SC50 with the first team
    // marked, the hub after the match as it comes back, Play highlighted
    // (the next fixture, both badges).  The calendar's frame is pinned on
    // the continued season's road.
    const std::vector<std::string> sums = road(testutil::readfile(f.dir.path + "/first/trace.txt"), true);
    const std::string setup = kestorun_lastsum(sums, kestorun_at(sums, "panel initials ABC"), "highlight TM11");
    EXPECT_TRUE(kestorun_pinned("kestoseason.pinned", "SC50", setup)) << "SC50 " << setup;
    const size_t back = kestorun_at(sums, "screen SC58 enter", kestorun_at(sums, "match teams"));
    const std::string hub = kestorun_lastsum(sums, back, "highlight BT01");
    EXPECT_TRUE(kestorun_pinned("kestoseason.pinned", "SC58", hub)) << "SC58 " << hub;
}

// The first match of a new season from the main menu, then the awards
// (the front end's later runs open SC72): Save and Continue leads back to
// the season's hub and saves the season with the match played (nothing
// else saves after it).  Twice side by side, alike.
TEST(KestoSeason, TheFirstMatchsAwardsSaveTheSeasonAndLeadBackToItsHubAlikeTwice)
{
    Folder f;
    if (!f.ready || !std::filesystem::exists(testutil::sampledata() + "/artingame/fescreens/SC72.lay"))
        GTEST_SKIP() << "the sample data has no season hub or awards";
    const std::string script = awardsscript();
    Twice t;
    ASSERT_TRUE(playtwice(f, "SC01,SC72", script, &t));
    const KestoPlayed &a = t.a, &b = t.b;
    const std::vector<std::string>& ra = t.road;
    expectsteps(ra, {"screen SC01 enter", "screen SC50 enter", "screen SC49 enter", "screen SC58 enter",
                     "dialog 444 answer 1", "screen SC08 enter", "fe exit 2", "fe prepare 26", "match teams",
                     "screen SC72 enter", "figures awards home", "highlight BT03", "screen SC72 exit",
                     "screen SC58 enter"});
    const size_t awards = kestorun_at(ra, "screen SC72 enter");
    EXPECT_EQ(kestorun_at(ra, "dialog 444", awards), std::string::npos) << "only the awards saved after the match";
    ASSERT_FALSE(a.result.empty()) << "the match was played to its end";
    EXPECT_EQ(a.hash, b.hash);
    const auto [homeGoals, awayGoals] = score(a.result);
    resultinsave(f.dir.path + "/first", matchteams(ra).first, homeGoals, awayGoals);
}

TEST(KestoSeason, TheTransferMarketShowsTheFirstMatchDaysOffersAlikeTwice)
{
    Folder f;
    if (!f.ready || !std::filesystem::exists(testutil::sampledata() + "/artingame/fescreens/SC12.lay"))
        GTEST_SKIP() << "the sample data has no transfer screen";
    const std::string script = marketscript();
    Twice t;
    ASSERT_TRUE(playtwice(f, "SC50,SC58", script, &t));
    const std::vector<std::string>& ra = t.road;
    expectsteps(ra, {"screen SC58 enter", "dialog 444 answer 1", "screen SC59 enter", "highlight BT08",
                     "screen SC12 enter"});
    // The pinned frame a person looked at: the squad beside the offers,
    // goalkeepers first, with their prices.
    const std::vector<std::string> sums = road(testutil::readfile(f.dir.path + "/first/trace.txt"), true);
    const std::string market = kestorun_lastsum(sums, kestorun_at(sums, "screen SC12 enter"));
    EXPECT_TRUE(kestorun_pinned("kestoseason.pinned", "SC12", market)) << "SC12 " << market;
}

TEST(KestoSeason, ACustomCupOfFourFromTheMainMenuIsSetUpPlayedAndSaved)
{
    Folder f;
    if (!f.ready)
        GTEST_SKIP() << "the sample data has no custom-cup hub";
    ASSERT_EQ(std::system(run(f.dir, "cup", "SC01,SC07", cupscript()).c_str()), 0);
    const KestoPlayed c = kestorun_played(f.dir.path + "/cup");
    ASSERT_EQ(c.status, 0) << kestorun_tail(c.out);
    const std::vector<std::string> r = road(testutil::readfile(f.dir.path + "/cup/trace.txt"));
    expectsteps(r, {"screen SC01 enter", "screen SC55 enter", "panel initials ABC", "panel choose 3", "panel choose 3",
                    "panel choose 3", "screen SC49 enter", "screen SC07 enter", "dialog 444 answer 1",
                    "screen SC69 enter", "screen SC08 enter", "fe exit 2", "fe prepare 22", "match teams",
                    "fe record user ABC side 1 played 1", "screen SC07 enter", "dialog 426 answer 1",
                    "dialog 444 answer 1", "screen SC01 enter"});
    ASSERT_FALSE(c.result.empty()) << "the match was played to its end";
    const std::string save = f.save("cup");
    ASSERT_EQ(save.size(), 37416u);
    EXPECT_EQ(save[CUPSLOT0], 1) << "custom-cup slot 0 in use";
    EXPECT_EQ(slotname(save, CUPSLOT0 + CUPSTATE), "CUP");
    // Saved on the way to the main menu, after the match: the user team
    // (away) has played it.
    const auto [home, away] = matchteams(r);
    const auto [homeGoals, awayGoals] = score(c.result);
    resultinsave(f.dir.path + "/cup", away, awayGoals, homeGoals);
    // The hub as a person saw it after the match, before the highlight
    // sets off down to the main menu: both badges, the next fixture's names.
    const std::vector<std::string> sums = road(testutil::readfile(f.dir.path + "/cup/trace.txt"), true);
    const size_t back = kestorun_at(sums, "screen SC07 enter", kestorun_at(sums, "match teams"));
    const std::string hub = kestorun_lastsum(sums, back, "highlight BT01");
    EXPECT_TRUE(kestorun_pinned("kestoseason.pinned", "SC07", hub)) << "SC07 " << hub;
}

// seasonsim's league matches of the user teams ("day N 4 HOME AWAY HG
// AG"): home, away and their goals.
std::vector<std::tuple<int, int, int, int>> usermatches(const std::string& out)
{
    std::vector<std::tuple<int, int, int, int>> all;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        int n = 0, h = 0, a = 0, hg = 0, ag = 0;
        if (std::sscanf(line.c_str(), "day %d 4 %d %d %d %d", &n, &h, &a, &hg, &ag) == 5)
            all.emplace_back(h, a, hg, ag);
    }
    return all;
}

// The user team's calendar against those matches: each played row is one
// of them, with its score and the look of a win, draw or loss from the
// user team's side.
void calendaragrees(const std::vector<std::string>& r, size_t from, const std::string& out, int user)
{
    const auto matches = usermatches(out);
    int played = 0;
    for (size_t i = from; i < r.size(); i++) {
        int day = 0, opponent = 0, hg = 0, ag = 0;
        char side[8] = "", look[8] = "";
        if (std::sscanf(r[i].c_str(), "figures calendar day %d opponent %d %7s result %d-%d look %7s", &day,
                        &opponent, side, &hg, &ag, look) != 6)
            continue;
        played++;
        const bool home = std::string(side) == "home";
        const auto match = std::make_tuple(home ? user : opponent, home ? opponent : user, hg, ag);
        EXPECT_NE(std::find(matches.begin(), matches.end(), match), matches.end())
            << r[i] << " among seasonsim's user matches";
        const int own = home ? hg : ag, other = home ? ag : hg;
        EXPECT_EQ(std::string(look), own > other ? "WI01" : own < other ? "LO01" : "dp01") << r[i];
    }
    EXPECT_EQ(played, (int)matches.size()) << "the calendar shows the matches played";
}

// A season saved by seasonsim after two match days (one user team, seed
// 3), continued from the main menu's chooser: the fixtures of its next
// match day, those played already with the scores seasonsim played them
// with; then the league table, whose page around the user team agrees row
// by row with the table seasonsim left; back to the hub, the user team and
// its calendar, with the two matches seasonsim played.
TEST(KestoSeason, ASavedSeasonContinuedFromTheMainMenuShowsTheMatchDayAndTableItWasSavedWith)
{
    Folder f;
    if (!f.ready)
        GTEST_SKIP() << "the sample data has no season screens";
    const std::string out =
        seasonsim("--season --quick --lines --users 1 --seed 3 --stop-after 2 --save " + f.dir.path + "/saved");
    std::vector<Standing> table;
    for (const Standing& t : standings(out))
        if (t.kind == 4)
            table.push_back(t);
    ASSERT_EQ(table.size(), 20u) << out;
    // Season, the chooser, its saved row; the fixtures, then their table;
    // its Back to the hub, the user team, the calendar.
    const std::string script = kestorun_presses({"DOWN", "B", "@17000", "DOWN", "@18000", "B", "@26000", "B",
                                                 "@32000", "RIGHT", "@33000", "RIGHT", "@34000", "B", "@40000",
                                                 "DOWN", "@41000", "DOWN", "@42000", "B", "@46000", "DOWN", "@47000",
                                                 "DOWN", "@48000", "B"}) +
                               "58000 close\n";
    const std::string command = run(f.dir, "continued", "SC01,SC58", script);
    std::filesystem::create_directories(f.dir.path + "/continued/data/Save");
    std::filesystem::copy_file(f.dir.path + "/saved/Save/savefile.bin",
                               f.dir.path + "/continued/data/Save/savefile.bin");
    ASSERT_EQ(std::system(command.c_str()), 0);
    const KestoPlayed c = kestorun_played(f.dir.path + "/continued");
    ASSERT_EQ(c.status, 0) << kestorun_tail(c.out);
    const std::vector<std::string> r = road(testutil::readfile(f.dir.path + "/continued/trace.txt"));
    expectsteps(r, {"screen SC01 enter", "screen SC10 enter", "figures fixture", "screen SC09 enter",
                    "figures table row", "screen SC58 enter", "screen SC59 enter", "screen SC26 enter",
                    "figures calendar"});
    // The match day's fixtures: those seasonsim played that day
    // ("fix KIND STAGE GROUP YEAR MONTH DAY HOME AWAY HG AG") with its
    // scores, the others without.
    const size_t fixtures = kestorun_at(r, "figures fixtures kind"), tables = kestorun_at(r, "screen SC09 enter");
    ASSERT_LT(fixtures, tables);
    int kind = 0, day = 0, month = 0, year = 0;
    ASSERT_EQ(std::sscanf(r[fixtures].c_str(), "figures fixtures kind %d day %d month %d year %d", &kind, &day,
                          &month, &year),
              4);
    std::set<std::tuple<int, int, int, int>> played, shown;
    std::istringstream fixlines(out);
    for (std::string line; std::getline(fixlines, line);) {
        int k = 0, stage = 0, group = 0, y = 0, m = 0, d = 0, h = 0, a = 0, hg = 0, ag = 0;
        if (std::sscanf(line.c_str(), "fix %d %d %d %d %d %d %d %d %d %d", &k, &stage, &group, &y, &m, &d, &h, &a,
                        &hg, &ag) == 10 &&
            k == kind && y == year && m == month && d == day)
            played.emplace(h, a, hg, ag);
    }
    int listed = 0;
    for (size_t i = fixtures; i < tables; i++) {
        int n = 0, h = 0, a = 0, hg = -1, ag = -1;
        if (std::sscanf(r[i].c_str(), "figures fixture %d home %d away %d score %d-%d", &n, &h, &a, &hg, &ag) < 3)
            continue;
        listed++;
        if (hg >= 0)
            shown.emplace(h, a, hg, ag);
    }
    EXPECT_GT(listed, (int)played.size());
    EXPECT_FALSE(played.empty()) << "the day's fixtures played before the user team's";
    EXPECT_EQ(shown, played) << "the scores SC10 shows are those seasonsim played";
    int rows = 0;
    const size_t hub = kestorun_at(r, "screen SC58 enter", tables);
    for (size_t i = tables; i < hub; i++) {
        Standing t;
        int row = 0;
        if (std::sscanf(r[i].c_str(),
                        "figures table row %d position %d team %d played %d points %d won %d drawn %d lost %d for %d "
                        "against %d",
                        &row, &t.position, &t.team, &t.played, &t.points, &t.won, &t.drawn, &t.lost, &t.goalsFor,
                        &t.goalsAgainst) != 10)
            continue;
        rows++;
        ASSERT_GE(t.position, 1);
        ASSERT_LE(t.position, 20);
        const Standing& s = table[t.position - 1];
        EXPECT_EQ(row, t.position - 1);
        EXPECT_EQ(std::make_tuple(t.team, t.played, t.won, t.drawn, t.lost, t.goalsFor, t.goalsAgainst, t.points),
                  std::make_tuple(s.team, s.played, s.won, s.drawn, s.lost, s.goalsFor, s.goalsAgainst, s.points))
            << r[i];
    }
    EXPECT_EQ(rows, 10);
    // The user team: the one in both of seasonsim's user matches.
    const auto matches = usermatches(out);
    ASSERT_EQ(matches.size(), 2u) << out;
    const auto [h0, a0, hg0, ag0] = matches[0];
    const int user = h0 == std::get<0>(matches[1]) || h0 == std::get<1>(matches[1]) ? h0 : a0;
    calendaragrees(r, kestorun_at(r, "screen SC26 enter", hub), out, user);
    // The frames a person looked at: the match day's fixtures under their
    // date, the user team in its colour; the table's ten rows around the
    // user team, its points column aligned; the calendar's month with the
    // two results, a win and a draw.
    const std::vector<std::string> sums = road(testutil::readfile(f.dir.path + "/continued/trace.txt"), true);
    const std::string matchday = kestorun_lastsum(sums, kestorun_at(sums, "screen SC10 enter"), "fade out");
    EXPECT_TRUE(kestorun_pinned("kestoseason.pinned", "SC10", matchday)) << "SC10 " << matchday;
    const std::string standing = kestorun_lastsum(sums, kestorun_at(sums, "screen SC09 enter"), "fade out");
    EXPECT_TRUE(kestorun_pinned("kestoseason.pinned", "SC09", standing)) << "SC09 " << standing;
    const std::string calendar = kestorun_lastsum(sums, kestorun_at(sums, "screen SC26 enter"));
    EXPECT_TRUE(kestorun_pinned("kestoseason.pinned", "SC26", calendar)) << "SC26 " << calendar;
}

// A season seasonsim played to its end (one user team, seed 3) and saved
// there, shown by the season review started on its own: the user team
// with its final place and as many honours lines as seasonsim's honours
// give ("honour TEAM USER POSITION BITS": the title, and a bit a cup).
TEST(KestoSeason, TheSeasonReviewShowsASavedSeasonAtItsEnd)
{
    Folder f;
    if (!f.ready || !std::filesystem::exists(testutil::sampledata() + "/artingame/fescreens/SC65.lay"))
        GTEST_SKIP() << "the sample data has no season review";
    const std::string out = seasonsim("--season --quick --lines --users 1 --seed 3 --save " + f.dir.path + "/ended");
    int team = 0, user = 0, place = 0, bits = 0;
    const size_t at = out.find("\nhonour ");
    ASSERT_NE(at, std::string::npos) << kestorun_tail(out);
    ASSERT_EQ(std::sscanf(out.c_str() + at + 1, "honour %d %d %d %d", &team, &user, &place, &bits), 4);
    const std::string command = run(f.dir, "review", "SC65", "12000 close\n");
    std::filesystem::create_directories(f.dir.path + "/review/data/Save");
    std::filesystem::copy_file(f.dir.path + "/ended/Save/savefile.bin", f.dir.path + "/review/data/Save/savefile.bin");
    ASSERT_EQ(std::system(command.c_str()), 0);
    const KestoPlayed c = kestorun_played(f.dir.path + "/review");
    ASSERT_EQ(c.status, 0) << kestorun_tail(c.out);
    const std::vector<std::string> r = road(testutil::readfile(f.dir.path + "/review/trace.txt"));
    expectsteps(r, {"screen SC65 enter", "figures review team"});
    int shown = 0, played = 0, won = 0, shownplace = 0, lines = 0;
    ASSERT_EQ(std::sscanf(r[kestorun_at(r, "figures review team")].c_str(),
                          "figures review team %d played %d won %d place %d honours %d", &shown, &played, &won,
                          &shownplace, &lines),
              5);
    EXPECT_EQ(shown, team);
    EXPECT_EQ(shownplace, place);
    EXPECT_GE(played, 38) << "the league's matches and the cups'";
    const int honours = (place == 1 ? 1 : 0) + __builtin_popcount((unsigned)bits);
    EXPECT_EQ(lines, honours ? honours : 1) << "one line saying none when there is no honour";
    // The frame a person looked at: the runners-up with one cup, every
    // figure beside its label, nobody counting as a scorer.
    const std::vector<std::string> sums = road(testutil::readfile(f.dir.path + "/review/trace.txt"), true);
    const std::string review = kestorun_lastsum(sums, kestorun_at(sums, "screen SC65 enter"));
    EXPECT_TRUE(kestorun_pinned("kestoseason.pinned", "SC65", review)) << "SC65 " << review;
}
