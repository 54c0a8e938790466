// The user panel on the road make run plays (the release build's Kesto,
// headless in fast pace): on the controller set-up the keyboard joins the
// home side, its A opens the user panel, new user, "A" and "B" typed, the
// cursor moved right onto "C" with the arrow key and "C" typed, the
// initials confirmed; the panel opened again shows the new user; the
// friendly is played and the new user's record has one match on the home
// side.  Twice side by side, with the same trace; two frames pinned (the
// front end's own: nothing of the match is drawn, KESTO_DRAW=off).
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

// make run's presses, with the panel's between joining a side and Start:
// B is the keyboard pad's A button, N its B, Return its Start.  Each press
// is held 300 ms (a frame under load may take longer than make run's
// 100 ms) and the next comes 800 ms later.
std::string script()
{
    std::string s = "# the user panel on the controller set-up\n"
                    "12000 key SPACE press 300\n"
                    "14000 key LEFT press 300\n";
    int at = 15000;
    for (const char* key : {"B", "B", "A", "B", "RIGHT", "C", "RETURN", "B", "N", "RETURN"}) {
        s += std::to_string(at) + " key " + key + " press 300\n";
        at += 800;
    }
    for (int t = 28; t <= 1200; t += 5)
        s += std::to_string(t * 1000) + " key B press\n";
    return s;
}

std::string run(const testutil::TempDir& dir, const std::string& tag)
{
    return kestorun_command(dir.path, tag, dir.path + "/userpanel.txt", "KESTO_DRAW=off ");
}

// The front end's lines (frame numbers dropped, repeats folded) and the
// match's teams and result.
std::vector<std::string> road(const std::string& trace)
{
    return kestorun_road(trace, false, true);
}

} // namespace

TEST(KestoUserRoad, NewInitialsOnTheControllerSetUpPlayTheMatchAlikeTwice)
{
    testutil::TempDir dir;
    const std::string& sample = testutil::sampledata();
    ASSERT_FALSE(sample.empty());
    if (!std::filesystem::exists(sample + "/artingame/fescreens/SC69.lay"))
        GTEST_SKIP() << "the sample data has no controller set-up screen yet";
    std::filesystem::copy(sample, dir.path + "/data", std::filesystem::copy_options::recursive);
    testutil::writefile(dir.path + "/registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
    testutil::writefile(dir.path + "/userpanel.txt", script());
    const std::string both = "(" + run(dir, "first") + ") & (" + run(dir, "second") + "); wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    const KestoPlayed a = kestorun_played(dir.path + "/first"), b = kestorun_played(dir.path + "/second");
    ASSERT_EQ(a.status, 0) << kestorun_tail(a.out);
    EXPECT_EQ(b.status, 0) << kestorun_tail(b.out);
    const std::vector<std::string> ra = road(testutil::readfile(dir.path + "/first/trace.txt"));
    const std::vector<std::string> rb = road(testutil::readfile(dir.path + "/second/trace.txt"));
    EXPECT_EQ(ra, rb);
    ASSERT_TRUE(kestorun_inorder(ra, {"screen SC69 enter", "panel open", "panel new 0", "panel cursor C", "panel initials ABC",
                             "panel close", "panel open", "panel close", "screen SC08 enter", "fe exit 2", "match teams", "fe record user ABC side 0 played 1",
                             "screen SC05 enter"}));
    EXPECT_EQ(kestorun_at(ra, "fe missing"), std::string::npos) << ra[kestorun_at(ra, "fe missing")];

    // The pinned frames: the first drawn after the cursor reached C, and
    // the first of the panel opened again.
    std::vector<std::string> fe;
    std::istringstream in(testutil::readfile(dir.path + "/first/trace.txt"));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("fe ", 0) == 0)
            fe.push_back(line);
    auto sumafter = [&fe](size_t line) {
        const size_t sum = line == std::string::npos ? line : kestorun_at(fe, " sum ", line);
        return sum == std::string::npos ? std::string("none") : fe[sum].substr(fe[sum].size() - 16);
    };
    const std::string pinned = testutil::readfile(std::string(KESTO_TEST_DATA) + "/system/kestouser.pinned");
    const size_t cursor = kestorun_at(fe, "panel cursor C"), again = kestorun_at(fe, "panel open", kestorun_at(fe, "panel close") + 1);
    EXPECT_NE(pinned.find("KEYBOARD " + sumafter(cursor) + "\n"), std::string::npos) << sumafter(cursor);
    EXPECT_NE(pinned.find("PANEL " + sumafter(again) + "\n"), std::string::npos) << sumafter(again);
}
