// A saved season's human team made a custom team in the release build's
// Kesto, headless in fast pace on a copy of the sample data: a season named
// on the main menu, set up and saved on its hub; then, started on the custom teams and
// export screen (SC37), the season chosen, its human team pointed at the
// first free slot, named "ROVERS" on the keyboard; leaving writes the
// export copy "Export\savefile.bin" holding team 81 under that name.  The
// frame with the pointer is one a person looked at.  And the same from the
// main menu, played in a friendly.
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

std::string closing(const std::string& presses, int ms)
{
    return presses + std::to_string(ms) + " close\n";
}

} // namespace

TEST(KestoCustom, ASeasonsHumanTeamBecomesCustomTeamRoversInTheExportCopy)
{
    const std::string& sample = testutil::sampledata();
    if (sample.empty() || !std::filesystem::exists(sample + "/artingame/fescreens/SC37.lay"))
        GTEST_SKIP() << "the sample data has no custom teams screen";
    testutil::TempDir dir;
    ASSERT_TRUE(kestorun_savedseason(dir.path));
    // SC37: down into the lists (the season), A, A on its team (the
    // pointer), A (the keyboard), "ROVERS" typed, Return; up out of the
    // lists to Back, A.
    testutil::writefile(dir.path + "/custom.txt",
                        closing(kestorun_presses({"DOWN", "B", "B", "@19000", "B", "@21000", "R", "O", "V", "E", "R",
                                                  "S", "RETURN", "@28000", "UP", "B"}),
                                34000));
    ASSERT_EQ(std::system(kestorun_command(dir.path, "custom", dir.path + "/custom.txt", "KESTO_FE_START=SC37,SC01 ")
                              .c_str()),
              0);
    const KestoPlayed p = kestorun_played(dir.path + "/custom");
    ASSERT_EQ(p.status, 0) << kestorun_tail(p.out);
    const std::vector<std::string> r = kestorun_road(testutil::readfile(dir.path + "/custom/trace.txt"), true);
    const size_t target = kestorun_at(r, "figures custom team");
    ASSERT_NE(target, std::string::npos) << kestorun_tail(testutil::readfile(dir.path + "/custom/trace.txt"));
    EXPECT_NE(r[target].find("target 81"), std::string::npos) << r[target];
    const size_t keyboard = kestorun_at(r, "figures custom keyboard", target);
    ASSERT_NE(keyboard, std::string::npos);
    ASSERT_NE(kestorun_at(r, "figures custom made 1 team 81 name ROVERS", keyboard), std::string::npos);
    ASSERT_NE(kestorun_at(r, "screen SC76 enter", keyboard), std::string::npos);
    const std::string exported = testutil::readfile(dir.path + "/data/Export/savefile.bin");
    ASSERT_EQ(exported.size(), 37416u);
    EXPECT_NE(exported.find("ROVERS"), std::string::npos) << "team 81's name in the export copy";
    // The frame a person looked at: the season's team pointed at the
    // first free custom slot.
    const std::string sum = kestorun_lastsum(r, target, "figures custom keyboard");
    EXPECT_TRUE(kestorun_pinned("kestocustom.pinned", "SC37", sum)) << "SC37 " << sum;
}

// The same made from the main menu, as a person finds it, then played: with
// a saved season, Custom Teams leads to the custom teams menu, its first
// button to SC37, where the season's team becomes "ROVERS"; Back, Back;
// then a friendly whose team choice offers ROVERS past the listed teams,
// and the match kicks off with it at home.  Twice side by side, alike.
TEST(KestoCustom, FromTheMainMenuACustomTeamIsMadeAndPlaysAFriendlyAlikeTwice)
{
    const std::string& sample = testutil::sampledata();
    if (sample.empty() || !std::filesystem::exists(sample + "/artingame/fescreens/SC76.lay"))
        GTEST_SKIP() << "the sample data has no custom teams menu";
    testutil::TempDir dir;
    ASSERT_TRUE(kestorun_savedseason(dir.path + "/base"));
    std::string script = kestorun_after("SC01", {"DOWN", "DOWN", "DOWN", "DOWN", "DOWN", "B"}) +
                         kestorun_after("SC76", {"B"}) +
                         kestorun_after("SC37", {"DOWN", "B", "B", "@6000", "B", "@8000", "R", "O", "V", "E", "R", "S",
                                                 "RETURN", "@15000", "UP", "B"}) +
                         kestorun_after("SC76", {"DOWN", "DOWN", "DOWN", "B"}) + kestorun_after("SC01", {"B"}) +
                         kestorun_after("SC63", {"B"}) +
                         kestorun_after("SC02",
                                        {"B", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "B", "DOWN"}) +
                         "10000 key B press 2000\n" +
                         kestorun_after("SC03", {"DOWN", "RIGHT", "B", "RIGHT", "B", "DOWN"}) +
                         "8000 key B press 2000\n" + kestorun_after("SC69", {"RETURN"}) + "after SC08\n60000 close\n";
    std::string both;
    for (const char* tag : {"first", "second"}) {
        const std::string own = dir.path + "/" + tag;
        std::filesystem::create_directories(own);
        std::filesystem::copy(dir.path + "/base/data", own + "/data", std::filesystem::copy_options::recursive);
        std::filesystem::copy_file(dir.path + "/base/registry.txt", own + "/registry.txt");
        testutil::writefile(own + "/road.txt", script);
        both += (both.empty() ? "(" : " & (") +
                kestorun_command(own, "", own + "/road.txt", "KESTO_FE_START=SC01,SC72 KESTO_DRAW=off ") + ")";
    }
    ASSERT_EQ(std::system((both + "; wait").c_str()), 0);
    std::vector<std::string> roads[2];
    for (int run = 0; run < 2; run++) {
        const std::string own = dir.path + (run ? "/second" : "/first");
        const KestoPlayed p = kestorun_played(own);
        ASSERT_EQ(p.status, 0) << kestorun_tail(p.out);
        const std::string t = testutil::readfile(own + "/trace.txt");
        roads[run] = kestorun_road(t);
        ASSERT_TRUE(kestorun_inorder(
            roads[run], {"screen SC01 enter", "screen SC76 enter", "screen SC37 enter",
                         "figures custom made 1 team 81 name ROVERS", "screen SC76 enter", "screen SC01 enter",
                         "screen SC63 enter", "screen SC02 enter", "figures team side 0 id 81 name ROVERS",
                         "screen SC03 enter", "screen SC69 enter", "screen SC08 enter", "fe prepare 0 home 81 away 1",
                         "match teams 81 1 names ROVERS"}));
        EXPECT_EQ(kestorun_at(roads[run], "fe missing"), std::string::npos);
        EXPECT_EQ(kestorun_at(roads[run], "dialog 431"), std::string::npos) << "no dead end on the way";
        EXPECT_GE(kestorun_lines(t, {"step"}).size(), 300u) << "the match played a while";
    }
    EXPECT_EQ(roads[0], roads[1]);
}

// The credits started on their own scroll to their end and leave for the
// season review, which shows without a season.
TEST(KestoCustom, TheCreditsScrollToTheirEndAndLeaveForTheSeasonReview)
{
    const std::string& sample = testutil::sampledata();
    if (sample.empty() || !std::filesystem::exists(sample + "/artingame/fescreens/SC77.lay"))
        GTEST_SKIP() << "the sample data has no credits screen";
    testutil::TempDir dir;
    std::filesystem::copy(sample, dir.path + "/data", std::filesystem::copy_options::recursive);
    testutil::writefile(dir.path + "/registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
    testutil::writefile(dir.path + "/credits.txt", "90000 close\n");
    ASSERT_EQ(std::system(kestorun_command(dir.path, "credits", dir.path + "/credits.txt", "KESTO_FE_START=SC77,SC01 ")
                              .c_str()),
              0);
    const KestoPlayed p = kestorun_played(dir.path + "/credits");
    ASSERT_EQ(p.status, 0) << kestorun_tail(p.out);
    const std::vector<std::string> r = kestorun_road(testutil::readfile(dir.path + "/credits/trace.txt"));
    const size_t credits = kestorun_at(r, "screen SC77 enter");
    ASSERT_NE(credits, std::string::npos);
    const size_t review = kestorun_at(r, "screen SC65 enter", credits);
    ASSERT_NE(review, std::string::npos) << "the credits end in the review";
    EXPECT_EQ(kestorun_at(r, "screen SC77 exit", credits), review - 1);
    EXPECT_EQ(kestorun_at(r, "fe missing"), std::string::npos);
}
