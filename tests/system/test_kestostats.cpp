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

// SC50 to the user-team hub: A on the first team, new user "ABC", up to
// Continue; SC49 Continue; SC58's 444 yes; down to Team.
const std::vector<std::string> TOHUB = {"B", "B",      "A",      "B", "C", "RETURN", "UP",   "B",
                                        "@23000", "B", "@26000", "B", "@28000", "DOWN", "DOWN", "B"};

std::vector<std::string> road(std::vector<std::string> then)
{
    std::vector<std::string> all = TOHUB;
    all.insert(all.end(), then.begin(), then.end());
    return all;
}

bool pinned(const std::string& name, const std::string& sum)
{
    const std::string pins = testutil::readfile(std::string(KESTO_TEST_DATA) + "/system/kestostats.pinned");
    return pins.find(name + " " + sum + "\n") != std::string::npos;
}

std::string lastsum(const std::vector<std::string>& r)
{
    std::string sum = "none";
    for (const std::string& line : r)
        if (line.rfind("sum ", 0) == 0)
            sum = line.substr(line.size() - 16);
    return sum;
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
        // SC59: left to the players' statistics; down to the outfield list,
        // left to Points, A (sorted by points), B (the list button let go).
        {"lists", road({"@31000", "LEFT", "B", "@34000", "DOWN", "LEFT", "B", "@36000", "N"})},
        // SC59: right and down to the team profile; up to the best player, A.
        {"profile", road({"@31000", "RIGHT", "DOWN", "B", "@34000", "UP", "B"})},
    };
    std::string both;
    for (const Road& r : roads) {
        const std::string own = dir.path + "/" + r.tag;
        std::filesystem::create_directories(own);
        std::filesystem::copy(sample, own + "/data", std::filesystem::copy_options::recursive);
        std::filesystem::remove_all(own + "/data/Save");
        testutil::writefile(own + "/registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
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
    EXPECT_TRUE(pinned("SC28", lastsum(lists))) << "SC28 " << lastsum(lists);
    EXPECT_TRUE(pinned("SC43", lastsum(profile))) << "SC43 " << lastsum(profile);
}
