// The season road in the release build's Kesto, headless in fast pace on a
// copy of the sample data, started on the season set-up (KESTO_FE_START,
// until the main menu's chooser leads there): a new user "ABC" made in the
// panel manages the first team, the options, the hub's save question
// answered yes, Play, the controllers, the line-up and the match; back on
// the hub the next fixture shows, and the save file holds the season.  Twice side by side, alike.  And a custom
// cup of four teams set up on SC55 and started on SC07, saved.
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

// Presses from 15 s of the script's clock, 800 ms apart ("@MS" moves on to
// that time); arrows held 60 ms (longer ones repeat), others 300 ms.
std::string presses(const std::vector<std::string>& keys)
{
    std::string s;
    int at = 15000;
    for (const std::string& k : keys) {
        if (k[0] == '@') {
            at = std::atoi(k.c_str() + 1);
            continue;
        }
        const bool arrow = k == "UP" || k == "DOWN" || k == "LEFT" || k == "RIGHT";
        s += std::to_string(at) + " key " + k + " press " + (arrow ? "60" : "300") + "\n";
        at += 800;
    }
    return s;
}

// SC50: A on the first team, new user, "ABC" typed, accepted; up to
// Continue; SC49 Continue; the hub's 444 yes; Play; the keyboard joins home;
// Start twice; B through the match's panels; the hub after the match.
std::string seasonscript()
{
    std::string s = presses({"B", "B", "A", "B", "C", "RETURN", "UP", "B", "@23000", "B", "@26000", "B", "@30000",
                             "B", "@32000", "LEFT", "@33000", "RETURN", "@35000", "RETURN"});
    for (int t = 40; t < 470; t += 5)
        s += std::to_string(t * 1000) + " key B press\n";
    // Leaving for the main menu waits for its screen (not built yet): the
    // run ends on the hub after the match.
    return s + "480000 close\n";
}

// The season set up as above, then from the hub to the user teams and on
// to the transfer market of the first match day.
std::string marketscript()
{
    return presses({"B", "B", "A", "B", "C", "RETURN", "UP", "B", "@23000", "B", "@26000", "B", "@30000", "DOWN",
                    "DOWN", "B", "@34000", "DOWN", "DOWN", "LEFT", "B"}) +
           "40000 close\n";
}

// SC55: the first team a new user's, the next three computer teams (the
// panel's third button); up to Continue; SC49 Continue; SC07's 444 yes.
std::string cupscript()
{
    std::vector<std::string> k = {"B", "B", "A", "B", "C", "RETURN", "@21000"};
    for (int team = 0; team < 3; team++)
        for (const char* key : {"DOWN", "B", "DOWN", "DOWN", "B"})
            k.push_back(key);
    for (const char* key : {"UP", "UP", "UP", "UP", "B", "@40000", "B", "@44000", "B"})
        k.push_back(key);
    return presses(k) + "50000 close\n";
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

// Save file offsets: the season slots, then the custom-cup slots.
constexpr size_t SEASONSLOT0 = 640, CUPSLOT0 = 640 + 2 * 8800;

} // namespace

TEST(KestoSeason, ANewSeasonIsSetUpPlayedAndSavedAlikeTwice)
{
    Folder f;
    if (!f.ready)
        GTEST_SKIP() << "the sample data has no season hub";
    const std::string script = seasonscript();
    const std::string both = "(" + run(f.dir, "first", "SC50,SC58", script) + ") & (" +
                             run(f.dir, "second", "SC50,SC58", script) + "); wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    const KestoPlayed a = kestorun_played(f.dir.path + "/first"), b = kestorun_played(f.dir.path + "/second");
    ASSERT_EQ(a.status, 0) << kestorun_tail(a.out);
    EXPECT_EQ(b.status, 0) << kestorun_tail(b.out);
    const std::vector<std::string> ra = road(testutil::readfile(f.dir.path + "/first/trace.txt"));
    EXPECT_EQ(ra, road(testutil::readfile(f.dir.path + "/second/trace.txt"))) << "the two roads alike";
    expectsteps(ra, {"screen SC50 enter", "panel initials ABC", "screen SC49 enter", "screen SC58 enter",
                     "dialog 444 answer 1", "screen SC69 enter", "screen SC08 enter", "fe exit 2", "fe prepare 26",
                     "match teams", "fe record user ABC side 0 played 1", "screen SC58 enter"});
    EXPECT_FALSE(a.result.empty()) << "the match was played to its end";
    EXPECT_EQ(a.result, b.result);
    EXPECT_EQ(a.hash, b.hash);
    // The save (at the set-up and before the match): season slot 0 in use,
    // the same bytes from both runs.
    const std::string save = f.save("first");
    ASSERT_EQ(save.size(), 37416u);
    EXPECT_EQ(save[SEASONSLOT0], 1) << "season slot 0 in use";
    EXPECT_EQ(save, f.save("second"));
    // The pinned frames a person looked at: SC50 with the first team
    // marked, the hub after the match (the next fixture, both badges).
    const std::vector<std::string> sums = road(testutil::readfile(f.dir.path + "/first/trace.txt"), true);
    const std::string setup = lastsum(sums, kestorun_at(sums, "panel initials ABC"), "highlight BT01");
    EXPECT_TRUE(pinned("SC50", setup)) << "SC50 " << setup;
    const size_t back = kestorun_at(sums, "screen SC58 enter", kestorun_at(sums, "match teams"));
    const std::string hub = lastsum(sums, back, nullptr);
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

TEST(KestoSeason, ACustomCupOfFourIsSetUpStartedAndSaved)
{
    Folder f;
    if (!f.ready)
        GTEST_SKIP() << "the sample data has no custom-cup hub";
    ASSERT_EQ(std::system(run(f.dir, "cup", "SC55,SC07", cupscript()).c_str()), 0);
    const KestoPlayed c = kestorun_played(f.dir.path + "/cup");
    ASSERT_EQ(c.status, 0) << kestorun_tail(c.out);
    const std::vector<std::string> r = road(testutil::readfile(f.dir.path + "/cup/trace.txt"));
    expectsteps(r, {"screen SC55 enter", "panel initials ABC", "panel choose 3", "panel choose 3", "panel choose 3",
                    "screen SC49 enter", "screen SC07 enter", "dialog 444 answer 1"});
    const std::string save = f.save("cup");
    ASSERT_EQ(save.size(), 37416u);
    EXPECT_EQ(save[CUPSLOT0], 1) << "custom-cup slot 0 in use";
    // The hub as a person saw it at the end: both badges, the fixture's names.
    const std::vector<std::string> sums = road(testutil::readfile(f.dir.path + "/cup/trace.txt"), true);
    const std::string hub = lastsum(sums, kestorun_at(sums, "screen SC07 enter"), nullptr);
    EXPECT_TRUE(pinned("SC07", hub)) << "SC07 " << hub;
}
