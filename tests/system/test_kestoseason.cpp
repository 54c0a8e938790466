// The season road in the release build's Kesto, headless in fast pace on a
// copy of the sample data, from the main menu: the chooser's new season
// "TEST", a new user "ABC" made in the panel manages the first team, the
// options, the hub's save question answered yes, Play, the controllers, the
// line-up and the match; back on the hub the next fixture shows, its
// fixtures, the league table and the team's calendar show the match
// played; leaving for the main menu asks 427 and 444, and the save file
// holds the season under its name.  Twice side by side, alike.
// And a custom cup of four teams named on the chooser, set up on SC55 and
// played from SC07.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kestorun.h"
#include "sampledata.h"
#include "system/regopts.h"
#include "testutil.h"

namespace {

// The B presses through a match (seconds of the script's clock from the
// kick-off's Start) end by its statistics page (the last ones short: one
// still held when the hub comes back would press its Play); any key closes
// that page and acts on the hub that follows at once, so N (which the hub
// ignores) closes it.
constexpr int PANELSTO = 420, SHORTFROM = 395, LASTPAGE = 445, HUBBACK = 465;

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

// A press at 'ms' of the script's clock: arrows and the last presses of a
// match short (one still held when the hub comes back would press its
// Play), others 300 ms.
std::string press(int ms, const std::string& key, bool brief = false)
{
    const bool arrow = key == "UP" || key == "DOWN" || key == "LEFT" || key == "RIGHT";
    return std::to_string(ms) + " key " + key + " press" + (arrow || brief ? " 60" : "") + "\n";
}

// From the hub at 'play' seconds: Play, the keyboard joins home, Start
// twice (the kick-off's); B every five seconds through the match's panels,
// N for its last page; back on the hub, 'after' (seconds from its return,
// keys), then the run ends.
std::string matchkeys(int play, const std::vector<std::pair<int, const char*>>& after = {})
{
    const int kick = play + 5, hub = kick + HUBBACK;
    std::string s = presses({at(play), "B", at(play, 2000), "LEFT", at(play, 3000), "RETURN", at(kick), "RETURN"});
    for (int t = play + 10; t <= kick + PANELSTO; t += 5)
        s += press(t * 1000, "B", t >= kick + SHORTFROM);
    s += press((kick + LASTPAGE) * 1000, "N", true);
    for (const auto& [t, key] : after)
        s += press((hub + t) * 1000, key);
    return s + std::to_string((hub + (after.empty() ? 10 : after.back().first + 10)) * 1000) + " close\n";
}

// The chooser's new season "TEST"; SC50 after its fade-in: A on the first
// team, new user, "ABC" typed, accepted; up to Continue; SC49 Continue;
// the hub's 444 yes; the match.
std::string seasonscript()
{
    std::vector<std::string> k = chooserkeys(false, "TEST");
    for (const char* key : {"@33000", "B", "B", "A", "B", "C", "RETURN", "@40000", "UP", "B", "@53000", "B", "@66000",
                            "B"})
        k.push_back(key);
    // After the match: the hub's fixtures (SC10), their league table (SC09),
    // back to the hub, the user teams (SC59), the team's calendar (SC26),
    // its league table, back to the hub; up to the main menu, 427 and 444
    // answered yes.
    return presses(k) + matchkeys(70, {{0, "DOWN"},  {1, "B"},   {3, "B"},   {5, "LEFT"},  {6, "B"},
                                       {8, "DOWN"},  {9, "DOWN"}, {10, "B"}, {12, "DOWN"}, {13, "DOWN"},
                                       {14, "B"},    {17, "B"},   {19, "LEFT"}, {20, "B"},  {22, "UP"},
                                       {23, "B"},    {25, "B"},   {27, "B"}});
}

// The season set up as above, then from the hub to the user teams and on
// to the transfer market of the first match day.
std::string marketscript()
{
    return presses({"B", "B", "A", "B", "C", "RETURN", "UP", "B", "@23000", "B", "@26000", "B", "@30000", "DOWN",
                    "DOWN", "B", "@34000", "DOWN", "DOWN", "RIGHT", "DOWN", "B"}) +
           "40000 close\n";
}

// The chooser's new custom cup "CUP"; SC55: the first team a new user's,
// the next three computer teams (the panel's fourth button); up to
// Continue; SC49 Continue; SC07's 444 yes; the match.
std::string cupscript()
{
    std::vector<std::string> k = chooserkeys(true, "CUP");
    for (const char* key : {"@33000", "B", "B", "A", "B", "C", "RETURN", "@40000"})
        k.push_back(key);
    for (int team = 0; team < 3; team++)
        for (const char* key : {"DOWN", "B", "DOWN", "DOWN", "B"})
            k.push_back(key);
    for (const char* key : {"UP", "UP", "UP", "UP", "B", "@68000", "B", "@81000", "B"})
        k.push_back(key);
    return presses(k) + matchkeys(85);
}

std::string run(const testutil::TempDir& dir, const std::string& tag, const std::string& start,
                const std::string& script)
{
    const std::string own = dir.path + "/" + tag;
    std::filesystem::create_directories(own);
    std::filesystem::copy(dir.path + "/data", own + "/data", std::filesystem::copy_options::recursive);
    testutil::writefile(own + "/script.txt", script);
    return "cd " + own + "/data && env -u DISPLAY -u WAYLAND_DISPLAY -u GLIMRA_DRIVERNAME -u KESTO_PACE " +
           "-u KESTO_FRAME_DUMP KESTO_VIDEO=null KESTO_AUDIO=null KESTO_SEED=5 KESTO_FE_START=" + start +
           " KESTO_INPUT=" + own + "/script.txt KESTO_TRACE=" + own + "/trace.txt KESTO_REGISTRY=" + dir.path +
           "/registry.txt XDG_RUNTIME_DIR=" + own + " " + testutil::programs() + KESTORUN_PROGRAM + " >" + own +
           "/out 2>&1; echo $? >" + own + "/status";
}

// The road without the frames' sums unless asked (under a heavy load a
// moving icon may be caught at another point of its move).
std::vector<std::string> road(const std::string& trace, bool sums = false)
{
    return kestorun_road(trace, sums);
}

// The sum of the last frame drawn before the step found from 'from' on
// (the end of the trace for a null step).
std::string lastsum(const std::vector<std::string>& r, size_t from, const char* step)
{
    const size_t end = step ? kestorun_at(r, step, from) : r.size();
    std::string sum = "none";
    for (size_t i = from; i < end && i < r.size(); i++)
        if (r[i].rfind("sum ", 0) == 0)
            sum = r[i].substr(r[i].size() - 16);
    return sum;
}

bool pinned(const std::string& name, const std::string& sum)
{
    const std::string pins = testutil::readfile(std::string(KESTO_TEST_DATA) + "/system/kestoseason.pinned");
    return pins.find(name + " " + sum + "\n") != std::string::npos;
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
    size_t i = 0;
    for (const char* step : steps) {
        const size_t next = kestorun_at(r, step, i);
        ASSERT_NE(next, std::string::npos) << step << " after line " << i << " of the road:\n" << joined(r);
        i = next;
    }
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

} // namespace

TEST(KestoSeason, ANewSeasonFromTheMainMenuIsSetUpPlayedAndSavedAlikeTwice)
{
    Folder f;
    if (!f.ready)
        GTEST_SKIP() << "the sample data has no season hub";
    const std::string script = seasonscript();
    const std::string both = "(" + run(f.dir, "first", "SC01,SC58", script) + ") & (" +
                             run(f.dir, "second", "SC01,SC58", script) + "); wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    const KestoPlayed a = kestorun_played(f.dir.path + "/first"), b = kestorun_played(f.dir.path + "/second");
    ASSERT_EQ(a.status, 0) << kestorun_tail(a.out);
    EXPECT_EQ(b.status, 0) << kestorun_tail(b.out);
    const std::vector<std::string> ra = road(testutil::readfile(f.dir.path + "/first/trace.txt"));
    EXPECT_EQ(ra, road(testutil::readfile(f.dir.path + "/second/trace.txt"))) << "the two roads alike";
    expectsteps(ra, {"screen SC01 enter", "screen SC50 enter", "panel initials ABC", "screen SC49 enter",
                     "screen SC58 enter", "dialog 444 answer 1", "screen SC69 enter", "screen SC08 enter", "fe exit 2",
                     "fe prepare 26", "match teams", "fe record user ABC side 0 played 1", "screen SC58 enter",
                     "screen SC10 enter", "figures fixture", "screen SC09 enter", "figures table row",
                     "screen SC58 enter", "screen SC59 enter", "screen SC26 enter", "figures calendar",
                     "screen SC58 enter", "dialog 427 answer 1", "dialog 444 answer 1", "screen SC01 enter"});
    ASSERT_FALSE(a.result.empty()) << "the match was played to its end";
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
    // The pinned frames a person looked at: SC50 with the first team
    // marked, the hub after the match (the next fixture, both badges).  The
    // calendar is checked by its trace lines: its rows pulse frame by frame,
    // so no one frame of it stands for the screen.
    const std::vector<std::string> sums = road(testutil::readfile(f.dir.path + "/first/trace.txt"), true);
    const std::string setup = lastsum(sums, kestorun_at(sums, "panel initials ABC"), "highlight BT01");
    EXPECT_TRUE(pinned("SC50", setup)) << "SC50 " << setup;
    const size_t back = kestorun_at(sums, "screen SC58 enter", kestorun_at(sums, "match teams"));
    const std::string hub = lastsum(sums, back, "screen SC58 exit");
    EXPECT_TRUE(pinned("SC58", hub)) << "SC58 " << hub;
}

TEST(KestoSeason, TheTransferMarketShowsTheFirstMatchDaysOffersAlikeTwice)
{
    Folder f;
    if (!f.ready || !std::filesystem::exists(testutil::sampledata() + "/artingame/fescreens/SC12.lay"))
        GTEST_SKIP() << "the sample data has no transfer screen";
    const std::string script = marketscript();
    const std::string both = "(" + run(f.dir, "first", "SC50,SC58", script) + ") & (" +
                             run(f.dir, "second", "SC50,SC58", script) + "); wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    const KestoPlayed a = kestorun_played(f.dir.path + "/first"), b = kestorun_played(f.dir.path + "/second");
    ASSERT_EQ(a.status, 0) << kestorun_tail(a.out);
    EXPECT_EQ(b.status, 0) << kestorun_tail(b.out);
    const std::vector<std::string> ra = road(testutil::readfile(f.dir.path + "/first/trace.txt"));
    EXPECT_EQ(ra, road(testutil::readfile(f.dir.path + "/second/trace.txt"))) << "the two roads alike";
    expectsteps(ra, {"screen SC58 enter", "dialog 444 answer 1", "screen SC59 enter", "highlight BT08",
                     "screen SC12 enter"});
    // The pinned frame a person looked at: the squad beside the offers,
    // goalkeepers first, with their prices.
    const std::vector<std::string> sums = road(testutil::readfile(f.dir.path + "/first/trace.txt"), true);
    const std::string market = lastsum(sums, kestorun_at(sums, "screen SC12 enter"), nullptr);
    EXPECT_TRUE(pinned("SC12", market)) << "SC12 " << market;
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
                    "screen SC07 enter"});
    ASSERT_FALSE(c.result.empty()) << "the match was played to its end";
    const std::string save = f.save("cup");
    ASSERT_EQ(save.size(), 37416u);
    EXPECT_EQ(save[CUPSLOT0], 1) << "custom-cup slot 0 in use";
    EXPECT_EQ(slotname(save, CUPSLOT0 + CUPSTATE), "CUP");
    // The hub as a person saw it after the match: both badges, the next
    // fixture's names.
    const std::vector<std::string> sums = road(testutil::readfile(f.dir.path + "/cup/trace.txt"), true);
    const size_t back = kestorun_at(sums, "screen SC07 enter", kestorun_at(sums, "match teams"));
    const std::string hub = lastsum(sums, back, "screen SC07 exit");
    EXPECT_TRUE(pinned("SC07", hub)) << "SC07 " << hub;
}
