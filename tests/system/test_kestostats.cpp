// The season's statistics screens in the release build's Kesto, headless in
// fast pace on copies of the sample data, started on the season set-up: a
// new user "ABC" manages the first team, the hub's save question answered
// yes, then from the user-team hub (SC59) two roads side by side: the
// players' statistics (SC28) sorted by points, and the team
// profile (SC42) on to its best player's profile (SC43).  The last frame of
// each is one a person looked at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kestorun.h"
#include "kestosaved.h"
#include "sampledata.h"
#include "system/regopts.h"
#include "testutil.h"

namespace {

// The presses, then the run closes 20.8 s after the last.
std::string presses(const std::vector<std::string>& keys)
{
    std::string s = kestorun_presses(keys);
    const size_t last = s.rfind('\n', s.size() - 2);
    const int at = std::atoi(s.c_str() + (last == std::string::npos ? 0 : last + 1));
    return s + std::to_string(at + 20800) + " close\n";
}

// SC50 to the user-team hub: A on the first team, new user "ABC", down to
// Continue; SC49 Continue; SC58's 444 yes; down to Team.
std::vector<std::string> road(std::vector<std::string> then)
{
    std::vector<std::string> all = kestorun_seasonsetup();
    for (const char* k : {"@31000", "B", "@34000", "B", "@36000", "DOWN", "DOWN", "B"})
        all.push_back(k);
    all.insert(all.end(), then.begin(), then.end());
    return all;
}

} // namespace

TEST(KestoStats, TheHubLeadsToThePlayerListsAndToAPlayersProfile)
{
    const std::string& sample = testutil::sampledata();
    if (sample.empty() || !std::filesystem::exists(sample + "/artingame/fescreens/SC28.lay"))
        GTEST_SKIP() << "the sample data has no statistics screens";
    testutil::TempDir dir;
    struct Road {
        const char* tag;
        std::vector<std::string> keys;
    } roads[] = {
        // SC59: left to the players' statistics; right from Back and up to
        // the outfield list, right to Points, A (sorted by points), B (the
        // list button let go).
        {"lists", road({"@39000", "LEFT", "B", "@42000", "RIGHT", "UP", "UP", "RIGHT", "B", "@46000", "N"})},
        // SC59: right and down to the team profile; up to the best player, A.
        {"profile", road({"@39000", "RIGHT", "DOWN", "B", "@42000", "UP", "B"})},
    };
    std::string both;
    for (const Road& r : roads) {
        const std::string own = dir.path + "/" + r.tag;
        kestorun_freshfolder(own);
        testutil::writefile(own + "/script.txt", presses(r.keys));
        both += "(" + kestorun_command(own, "run", own + "/script.txt", "KESTO_FE_START=SC50,SC58 ") + ") & ";
    }
    ASSERT_EQ(std::system((both + "wait").c_str()), 0);
    std::vector<std::string> sums[2];
    for (int i = 0; i < 2; i++) {
        const std::string own = dir.path + "/" + roads[i].tag;
        const KestoPlayed p = kestorun_played(own + "/run");
        ASSERT_EQ(p.status, 0) << kestorun_tail(p.out);
        sums[i] = kestorun_road(testutil::readfile(own + "/run/trace.txt"), true);
        EXPECT_EQ(kestorun_at(sums[i], "fe missing"), std::string::npos);
    }
    const std::vector<std::string>& lists = sums[0];
    ASSERT_NE(kestorun_at(lists, "screen SC28 enter", kestorun_at(lists, "screen SC59 enter")), std::string::npos);
    EXPECT_NE(kestorun_at(lists, "highlight BT09", kestorun_at(lists, "screen SC28 enter")), std::string::npos);
    const std::vector<std::string>& profile = sums[1];
    const size_t team = kestorun_at(profile, "screen SC42 enter", kestorun_at(profile, "screen SC59 enter"));
    ASSERT_NE(team, std::string::npos);
    ASSERT_NE(kestorun_at(profile, "screen SC43 enter", team), std::string::npos);
    // The frames a person looked at: the outfield players by points, the
    // column marked; the best player's profile with his level marks.
    EXPECT_TRUE(kestorun_pinned("kestostats.pinned", "SC28", kestorun_lastsum(lists))) << "SC28 " << kestorun_lastsum(lists);
    EXPECT_TRUE(kestorun_pinned("kestostats.pinned", "SC43", kestorun_lastsum(profile))) << "SC43 " << kestorun_lastsum(profile);
}

// ---- A raised attribute kept over a restart ----

namespace {

// A press at 'ms' of the script's clock, held 'hold' ms.
std::string press(int ms, const std::string& key, int hold = 300)
{
    return std::to_string(ms) + " key " + key + " press " + std::to_string(hold) + "\n";
}

// Presses from 'from' seconds on, 800 ms apart (arrows held 60 ms); "@+"
// waits two seconds more (a screen's fade).
std::string keys(int from, const std::vector<std::string>& list)
{
    std::string s;
    int at = from * 1000;
    for (const std::string& k : list) {
        if (k == "@+") {
            at += 2000;
            continue;
        }
        const bool arrow = k == "UP" || k == "DOWN" || k == "LEFT" || k == "RIGHT";
        s += press(at, k, arrow ? 60 : 300);
        at += 800;
    }
    return s;
}

int lastpress(const std::string& script)
{
    return std::atoi(script.c_str() + script.rfind('\n', script.size() - 2) + 1);
}

// The main menu's saved season (the chooser's first saved row), its
// fixtures left for the hub (right twice to Back), the user teams (SC59).
const std::vector<std::string> TOUSERTEAMS = {"DOWN", "B",    "@+", "DOWN", "B",    "@+", "@+",  "RIGHT",
                                              "RIGHT", "B",   "@+", "DOWN", "DOWN", "B",  "@+"};

std::vector<std::string> along(std::vector<std::string> keys, const std::vector<std::string>& more)
{
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

// On from the user teams to the development screen.
const std::vector<std::string> TODEVELOP = along(TOUSERTEAMS, {"DOWN", "DOWN", "RIGHT", "B", "@+"});

// The first row's player, attribute 0 raised, kept; Back, 302 and 444
// answered yes.
std::string developscript()
{
    std::vector<std::string> k = TODEVELOP;
    for (const char* key : {"DOWN", "B", "RIGHT", "B", "UP", "B", "@+", "B", "@+", "B", "@+"})
        k.push_back(key);
    const std::string s = keys(15, k);
    return s + std::to_string(lastpress(s) + 5000) + " close\n";
}

// The first row's player in focus, up to Back, A held for its pop-up,
// right to the profile, let go.
std::string restartscript()
{
    std::vector<std::string> k = TODEVELOP;
    k.push_back("DOWN");
    k.push_back("UP");
    std::string s = keys(15, k);
    const int at = lastpress(s) + 1500;
    s += press(at, "B", 1600) + press(at + 1000, "RIGHT", 60);
    return s + std::to_string(at + 6000) + " close\n";
}

std::string field(const std::string& line, const std::string& key)
{
    const size_t at = line.find(" " + key + " ");
    if (at == std::string::npos)
        return "";
    const size_t from = at + key.size() + 2;
    return line.substr(from, line.find(' ', from) - from);
}

std::string runin(const std::string& own, const std::string& tag, const std::string& script, const char* start)
{
    testutil::writefile(own + "/" + tag + ".txt", script);
    return kestorun_command(own, tag, own + "/" + tag + ".txt", std::string("KESTO_FE_START=") + start + " ");
}

} // namespace

// A season named on the main menu, set up and saved on its hub, its user
// team given 40 points in the save; restarted from the main menu's saved
// season, on the development screen the first row's player's first
// attribute raised and kept, the season saved (twice side by side,
// alike); restarted again, the
// player's profile (from the back button's pop-up) shows the raised level.
TEST(KestoStats, ARaisedAttributeIsKeptSavedAndShownAfterARestart)
{
    const std::string& sample = testutil::sampledata();
    if (sample.empty() || !std::filesystem::exists(sample + "/artingame/fescreens/SC11.lay"))
        GTEST_SKIP() << "the sample data has no development screen";
    testutil::TempDir dir;
    std::string both;
    for (const char* tag : {"first", "second"}) {
        const std::string own = dir.path + "/" + tag;
        ASSERT_TRUE(kestorun_savedseason(own));
        ASSERT_TRUE(kestorun_givepoints(kestorun_savefile(own), 40));
        both += "(" + runin(own, "develop", developscript(), "SC01,SC58") + ") & ";
    }
    ASSERT_EQ(std::system((both + "wait").c_str()), 0);
    std::vector<std::string> roads[2];
    int i = 0;
    for (const char* tag : {"first", "second"}) {
        const KestoPlayed p = kestorun_played(dir.path + "/" + tag + "/develop");
        ASSERT_EQ(p.status, 0) << kestorun_tail(p.out);
        roads[i++] = kestorun_road(testutil::readfile(dir.path + "/" + tag + "/develop/trace.txt"));
    }
    const std::vector<std::string>& r = roads[0];
    EXPECT_EQ(r, roads[1]) << "the two roads alike";
    const size_t raised = kestorun_at(r, "figures develop player", kestorun_at(r, "screen SC11 enter"));
    ASSERT_NE(raised, std::string::npos) << kestorun_tail(testutil::readfile(dir.path + "/first/develop/trace.txt"));
    EXPECT_EQ(field(r[raised], "answer"), "1") << r[raised];
    EXPECT_EQ(field(r[raised], "points"), "35") << r[raised] << ": 5 for a level below 5, or 10 or 15";
    ASSERT_NE(kestorun_at(r, "dialog 302 answer 1", raised), std::string::npos);
    ASSERT_NE(kestorun_at(r, "dialog 444 answer 1", raised), std::string::npos);
    const std::string save = testutil::readfile(dir.path + "/first/data/Save/savefile.bin");
    ASSERT_EQ(save.size(), 37416u);
    EXPECT_EQ(save, testutil::readfile(dir.path + "/second/data/Save/savefile.bin")) << "the two saves alike";
    // Restarted: the profile shows the raised level.
    const std::string own = dir.path + "/first";
    ASSERT_EQ(std::system(runin(own, "restart", restartscript(), "SC01,SC58").c_str()), 0);
    const KestoPlayed p = kestorun_played(own + "/restart");
    ASSERT_EQ(p.status, 0) << kestorun_tail(p.out);
    const std::vector<std::string> again = kestorun_road(testutil::readfile(own + "/restart/trace.txt"));
    const size_t profile = kestorun_at(again, "figures profile player", kestorun_at(again, "screen SC11 enter"));
    ASSERT_NE(profile, std::string::npos) << kestorun_tail(testutil::readfile(own + "/restart/trace.txt"));
    EXPECT_EQ(field(again[profile], "player"), field(r[raised], "player"));
    EXPECT_EQ(field(again[profile], "levels"), field(r[raised], "value")) << again[profile] << " after " << r[raised];
}

// ---- A transfer answered no ----

namespace {

// From the user teams to the transfers (SC12), 'there' pressed; back out
// through SC59's Back to the hub, down to the main menu, 427 and 444
// answered yes (the season saved).
std::string transferscript(const std::vector<std::string>& there)
{
    std::vector<std::string> k = along(TOUSERTEAMS, {"DOWN", "DOWN", "RIGHT", "DOWN", "B", "@+"});
    k = along(k, there);
    k = along(k, {"@+", "B", "@+", "DOWN", "DOWN", "DOWN", "DOWN", "B", "@+", "B", "@+", "B", "@+"});
    const std::string s = keys(15, k);
    return s + std::to_string(lastpress(s) + 5000) + " close\n";
}

} // namespace

// A saved season restarted from the main menu, on its transfers screen
// the first squad row traded for the first offer; up to Back (the team
// selector of the one user team is out of use), A: 302 answered no; the
// season then saved from the main menu, twice side by side, alike
// (frames too).  The save holds what a season saved without a visit to the
// transfers holds, byte for byte: the squads, the transfer list, the
// budget and the gains the transfer seeded are all as they were.
TEST(KestoStats, ATransferAnsweredNoLeavesTheSavedSeasonAsItWas)
{
    const std::string& sample = testutil::sampledata();
    if (sample.empty() || !std::filesystem::exists(sample + "/artingame/fescreens/SC12.lay"))
        GTEST_SKIP() << "the sample data has no transfers screen";
    testutil::TempDir dir;
    const std::string saved = dir.path + "/saved";
    ASSERT_TRUE(kestorun_savedseason(saved));
    ASSERT_TRUE(kestorun_givepoints(kestorun_savefile(saved), 40));
    // SC12: up from Back to the first squad row, A (the offers), A on the
    // first offer; up to Back, A; right to "no", A.
    const std::string no = transferscript({"UP", "B", "B", "UP", "@+", "B", "@+", "RIGHT", "B", "@+"});
    // SC12 left at once by Back (in focus on entry).
    const std::string untouched = transferscript({"B", "@+"});
    std::string all;
    for (const char* tag : {"first", "second", "untouched"}) {
        const std::string own = dir.path + "/" + tag;
        std::filesystem::create_directories(own);
        std::filesystem::copy(saved + "/data", own + "/data", std::filesystem::copy_options::recursive);
        std::filesystem::copy_file(saved + "/registry.txt", own + "/registry.txt");
        all += "(" + runin(own, "run", tag == std::string("untouched") ? untouched : no, "SC01,SC58") + ") & ";
    }
    ASSERT_EQ(std::system((all + "wait").c_str()), 0);
    std::vector<std::string> roads[3];
    int i = 0;
    for (const char* tag : {"first", "second", "untouched"}) {
        const KestoPlayed p = kestorun_played(dir.path + "/" + tag + "/run");
        ASSERT_EQ(p.status, 0) << tag << ": " << kestorun_tail(p.out);
        roads[i++] = kestorun_road(testutil::readfile(dir.path + "/" + tag + "/run/trace.txt"), true);
    }
    const std::vector<std::string>& r = roads[0];
    EXPECT_EQ(r, roads[1]) << "the two roads alike, frame for frame";
    const size_t market = kestorun_at(r, "screen SC12 enter");
    const size_t traded = kestorun_at(r, "figures transfer player", market);
    ASSERT_NE(traded, std::string::npos) << kestorun_tail(testutil::readfile(dir.path + "/first/run/trace.txt"));
    EXPECT_NE(r[traded].find(" refused 0"), std::string::npos) << r[traded];
    ASSERT_TRUE(kestorun_inorder(r, {"highlight BT02", "dialog 302 answer 0", "screen SC12 exit", "screen SC59 enter",
                             "dialog 427 answer 1", "dialog 444 answer 1", "screen SC01 enter"}, traded));
    EXPECT_EQ(kestorun_at(r, "figures transfer player", traded + 1), std::string::npos) << "one transfer";
    const std::vector<std::string>& u = roads[2];
    EXPECT_NE(kestorun_at(u, "dialog 444 answer 1", kestorun_at(u, "screen SC12 exit")), std::string::npos);
    EXPECT_EQ(kestorun_at(u, "dialog 302"), std::string::npos);
    const std::string save = testutil::readfile(kestorun_savefile(dir.path + "/first"));
    ASSERT_EQ(save.size(), 37416u);
    EXPECT_TRUE(save != testutil::readfile(kestorun_savefile(saved))) << "saved again";
    EXPECT_TRUE(save == testutil::readfile(kestorun_savefile(dir.path + "/second"))) << "the two saves alike";
    EXPECT_TRUE(save == testutil::readfile(kestorun_savefile(dir.path + "/untouched")))
        << "the save as without the transfer";
}
