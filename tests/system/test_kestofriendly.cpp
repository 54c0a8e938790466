// The friendly road as make run-friendly plays it (the release build's
// Kesto): make run's data, the front end started on the main menu, headless
// in fast pace with the script mkdata writes (input/friendly.txt): the main
// menu, the friendly set-up, the teams (from the set-up's pair the home
// team one to the right, the away team eight), the venue (halves of two
// minutes), the controller set-up, the line-up, the
// friendly (both sides the computer's; the match quit on its
// restart-or-quit page), the awards (KESTO_FE_START=SC01,SC72) with their
// stage sounds in the sound log (KESTO_AUDIO_LOG=2), the last match's
// statistics (the teams' page, the players' page), the main menu again and
// the quit question answered yes twice; twice side by side: the same
// trace, the same frames and one hash, the pinned one.  The front end's
// frames are its own: nothing of the match is drawn (KESTO_DRAW=off).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kestorun.h"
#include "sampledata.h"
#include "system/regopts.h"
#include "testutil.h"

namespace {

std::string roadcommand(const testutil::TempDir& dir, const std::string& tag)
{
    const std::string own = dir.path + "/" + tag;
    std::filesystem::create_directories(own);
    return "cd " + dir.path + "/" + tag + "data && env -u DISPLAY -u WAYLAND_DISPLAY -u GLIMRA_DRIVERNAME -u KESTO_PACE " +
           "-u KESTO_FRAME_DUMP KESTO_FE_START=SC01,SC72 KESTO_DRAW=off KESTO_VIDEO=null KESTO_AUDIO=null " +
           "KESTO_AUDIO_LOG=2 KESTO_SEED=5 " +
           "KESTO_INPUT=input/friendly.txt KESTO_TRACE=" + own + "/trace.txt KESTO_REGISTRY=" + dir.path +
           "/registry.txt XDG_RUNTIME_DIR=" + own + " " + testutil::programs() + KESTORUN_PROGRAM + " >" + own +
           "/out 2>&1; echo $? >" + own + "/status";
}

// The front end's screens, highlights, dialogs and answers in order,
// without frame numbers and checksums (as the front-end road's test: under
// a heavy load a moving icon is caught at other points of its move).
std::vector<std::string> events(const std::string& t)
{
    std::vector<std::string> out;
    for (std::string line : kestorun_lines(t, {"fe "})) {
        if (line.rfind("fe frame ", 0) == 0) {
            line = line.substr(line.find(' ', 9) + 1);
            if (line.rfind("sum ", 0) == 0)
                continue;
        }
        out.push_back(line);
    }
    return out;
}

} // namespace

TEST(KestoFriendly, TheMainMenuLeadsThroughTheFriendlysScreensToTheMatchAndQuitsAlikeTwice)
{
    testutil::TempDir dir;
    const std::string& sample = testutil::sampledata();
    ASSERT_FALSE(sample.empty());
    if (!std::filesystem::exists(sample + "/artingame/fescreens/SC01.lay") ||
        !std::filesystem::exists(sample + "/input/friendly.txt"))
        GTEST_SKIP() << "the sample data has no main menu yet";
    // Each run its own data folder: quitting writes the save file.
    for (const char* tag : {"first", "second"})
        std::filesystem::copy(sample, dir.path + "/" + tag + "data", std::filesystem::copy_options::recursive);
    testutil::writefile(dir.path + "/registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
    const std::string both = "(" + roadcommand(dir, "first") + ") & (" + roadcommand(dir, "second") + "); wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    const KestoPlayed a = kestorun_played(dir.path + "/first"), b = kestorun_played(dir.path + "/second");
    ASSERT_EQ(a.status, 0) << kestorun_tail(a.out);
    ASSERT_FALSE(a.hash.empty()) << kestorun_tail(a.out);
    EXPECT_EQ(b.status, 0) << kestorun_tail(b.out);
    EXPECT_EQ(b.result, a.result);
    EXPECT_EQ(b.hash, a.hash);
    std::printf("result %s\nhash %s\n", a.result.c_str(), a.hash.c_str());

    const std::string ta = testutil::readfile(dir.path + "/first/trace.txt");
    const std::string tb = testutil::readfile(dir.path + "/second/trace.txt");
    EXPECT_EQ(kestorun_lines(ta, {"step", "match"}), kestorun_lines(tb, {"step", "match"}));
    EXPECT_EQ(events(ta), events(tb));
    const std::vector<std::string> road = kestorun_lines(ta, {"fe ", "match teams", "step"});
    ASSERT_TRUE(kestorun_inorder(road, {"screen SC01 enter", "screen SC63 enter", "screen SC02 enter", "screen SC03 enter", "screen SC69 enter",
          "screen SC08 enter", "fe exit 2", "fe prepare 0 home 18 away 9", "fe conditions half 2 ",
          "match teams 18 9 names", "event 38 hash", "screen SC72 enter", "figures awards home",
          "figures ratings home", "screen SC72 exit", "screen SC22 enter", "figures teams possession",
          "screen SC23 enter", "figures players 0 0", "figures players 0 1", "highlight BT28", "screen SC01 enter",
          "highlight BT40", "dialog 270 answer 1", "dialog 444 answer 1", "fe exit 1"}));
    EXPECT_EQ(kestorun_at(road, "fe missing"), std::string::npos) << road[kestorun_at(road, "fe missing")];
    EXPECT_EQ(kestorun_at(road, "highlight BT95"), std::string::npos) << "the statistics by a press, no pop-up";
    // Both halves' first play soon after their start: the scene that opens
    // a half leaves the players at their places.
    const std::vector<int> waits = kestorun_kickoffwaits(ta);
    EXPECT_EQ(waits.size(), 2u);
    for (size_t i = 0; i < waits.size(); i++)
        EXPECT_LE(waits[i], KESTORUN_KICKOFFSTEPS) << "half " << i;
    // The awards came from the line-up, so their bars fill in stages: after
    // the match's own sounds come the bars' steps (sound 6) and a stage's
    // end (sound 4), before any select (sound 3).
    std::vector<int> after;
    {
        std::istringstream log(a.out);
        for (std::string l; std::getline(log, l);)
            if (const size_t at = l.find(" sfx bank=0 id="); l.rfind("t=", 0) == 0 && at != std::string::npos) {
                const int sound = std::atoi(l.c_str() + at + 15);
                if (sound < 80)
                    after.clear();
                else
                    after.push_back(sound - 80);
            }
    }
    const auto steps = std::find(after.begin(), after.end(), 6);
    const auto select = std::find(steps, after.end(), 3);
    ASSERT_NE(steps, after.end());
    EXPECT_EQ(std::find(after.begin(), steps, 3), steps) << "a select before the awards' bars";
    EXPECT_GE(std::count(steps, select, 6), 3);
    EXPECT_NE(std::find(steps, select, 4), select);
    // Quitting saved: the save file is there in full.
    EXPECT_EQ(std::filesystem::file_size(dir.path + "/firstdata/Save/savefile.bin"), 37416u);

    // The pinned frames: the main menu and the friendly set-up as each is
    // first shown; and the hash.
    const std::string pinned = testutil::readfile(std::string(KESTO_TEST_DATA) + "/system/kestofriendly.pinned");
    const std::vector<std::string> fe = kestorun_lines(ta, {"fe "});
    for (const char* screen : {"SC01", "SC63"}) {
        const size_t entered = kestorun_at(fe, std::string("screen ") + screen + " enter");
        const size_t sum = kestorun_at(fe, " sum ", entered);
        ASSERT_NE(sum, std::string::npos) << screen;
        const std::string first = fe[sum].substr(fe[sum].size() - 16);
        EXPECT_NE(pinned.find(screen + (" " + first) + "\n"), std::string::npos) << screen << " " << first;
    }
    EXPECT_EQ(a.hash, pinned.substr(pinned.rfind('\n', pinned.size() - 2) + 1, 16))
        << "tests/data/system/kestofriendly.pinned";
}
