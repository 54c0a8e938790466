// The game's road as make run plays it (the release build's Kesto): the
// sample data without a command file, headless in fast pace with the
// script mkdata writes (input/frontend.txt): the intro, the title, the
// controller set-up, the line-up, the friendly between teams 4 and 9 and
// the closing screen, twice side by side: the same trace, the same frames
// and one hash, the pinned one.  Nothing of the match is drawn
// (KESTO_DRAW=off): the front end's frames are its own, and the checks
// read the trace and the output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kestorun.h"
#include "sampledata.h"
#include "system/regopts.h"
#include "testutil.h"

TEST(KestoFront, TheRoadGoesFromTheTitleThroughTheMatchToTheClosingScreenAlikeTwice)
{
    testutil::TempDir dir;
    const std::string& sample = testutil::sampledata();
    ASSERT_FALSE(sample.empty());
    if (!std::filesystem::exists(sample + "/artingame/fescreens/SC69.lay"))
        GTEST_SKIP() << "the sample data has no controller set-up screen yet";
    std::filesystem::copy(sample, dir.path + "/data", std::filesystem::copy_options::recursive);
    testutil::writefile(dir.path + "/registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
    const std::string both = "(" + kestorun_command(dir.path, "first", "input/frontend.txt", "KESTO_DRAW=off ") +
                             ") & (" + kestorun_command(dir.path, "second", "input/frontend.txt", "KESTO_DRAW=off ") +
                             "); wait";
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
    // The match's steps alike, and the front end's screens, highlights,
    // dialogs and frame checksums in the same order (under a heavy load
    // the front end may present a frame more or less, which moves the
    // frame numbers of the lines after it).
    EXPECT_EQ(kestorun_lines(ta, {"step", "match"}), kestorun_lines(tb, {"step", "match"}));
    auto screens = [](const std::string& t) {
        std::vector<std::string> out;
        for (std::string line : kestorun_lines(t, {"fe "})) {
            if (line.rfind("fe frame ", 0) == 0)
                line = line.substr(line.find(' ', 9) + 1);
            if (out.empty() || out.back() != line)
                out.push_back(line);
        }
        return out;
    };
    EXPECT_EQ(screens(ta), screens(tb));
    const std::vector<std::string> road = kestorun_lines(ta, {"fe ", "match teams", "step"});
    // The screens in order, the match between them.
    ASSERT_TRUE(kestorun_inorder(road, {"screen SC04 enter", "screen SC69 enter", "screen SC08 enter", "fe exit 2",
                             "fe prepare 0 home 4 away 9", "match teams 4 9 names", "event 38 hash",
                             "screen SC05 enter", "fe exit 1"}));
    // Every period's first play soon after its start: the scene that
    // opens a half leaves the players at their places, and the road's
    // player presses the kick button when his side kicks off.
    const std::vector<int> waits = kestorun_kickoffwaits(ta);
    EXPECT_GE(waits.size(), 2u);
    for (size_t i = 0; i < waits.size(); i++)
        EXPECT_LE(waits[i], KESTORUN_KICKOFFSTEPS) << "period " << i;
    // Both teams named on the match's boards.
    const std::string teams = road[kestorun_at(road, "match teams")];
    EXPECT_EQ(teams.find("names  /"), std::string::npos) << teams;
    EXPECT_NE(teams.back(), ' ') << teams;
    EXPECT_EQ(kestorun_at(road, "fe missing"), std::string::npos) << road[kestorun_at(road, "fe missing")];
    // The front end's frames were checksummed.
    EXPECT_NE(kestorun_at(road, " sum "), std::string::npos);

    // The pinned frames: the title's first, the line-up's last, the
    // closing screen's; and the pinned hash.
    const std::string pinned = testutil::readfile(std::string(KESTO_TEST_DATA) + "/system/kestofront.pinned");
    const std::vector<std::string> fe = kestorun_lines(ta, {"fe "});
    auto sumof = [&fe](size_t line) {
        return line < fe.size() && fe[line].find(" sum ") != std::string::npos ? fe[line].substr(fe[line].size() - 16)
                                                                                : std::string("none");
    };
    const size_t title = kestorun_at(fe, "screen SC04 enter"), lineup = kestorun_at(fe, "screen SC08 exit"),
                 closing = kestorun_at(fe, "screen SC05 enter");
    ASSERT_NE(lineup, std::string::npos);
    EXPECT_NE(pinned.find("SC04 " + sumof(title + 1) + "\n"), std::string::npos) << sumof(title + 1);
    EXPECT_NE(pinned.find("SC08 " + sumof(lineup - 1) + "\n"), std::string::npos) << sumof(lineup - 1);
    EXPECT_NE(pinned.find("SC05 " + sumof(closing + 1) + "\n"), std::string::npos) << sumof(closing + 1);
    EXPECT_EQ(a.hash, pinned.substr(pinned.rfind('\n', pinned.size() - 2) + 1, 16))
        << "tests/data/system/kestofront.pinned";
}

// A person's press acts on one screen: Return (Start) tapped for 0.15 s on
// the friendly's teams goes to the controller set-up, where the same press,
// still held as the screen comes, does nothing; the next tap goes on to the
// line-up.
TEST(KestoFront, OneReturnTapChangesOneScreen)
{
    testutil::TempDir dir;
    const std::string& sample = testutil::sampledata();
    ASSERT_FALSE(sample.empty());
    std::filesystem::copy(sample, dir.path + "/data", std::filesystem::copy_options::recursive);
    testutil::writefile(dir.path + "/registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
    struct Case {
        const char* script;
        std::vector<std::string> road;
    };
    const Case cases[] = {
        {"15000 key RETURN press 150\n25000 close\n", {"screen SC69 enter"}},
        {"15000 key RETURN press 150\n20000 key RETURN press 150\n25000 close\n",
         {"screen SC69 enter", "screen SC08 enter"}},
    };
    for (const Case& c : cases) {
        testutil::writefile(dir.path + "/taps.txt", c.script);
        ASSERT_EQ(std::system(kestorun_command(dir.path, "taps", dir.path + "/taps.txt", "KESTO_FE_START=SC02 ").c_str()),
                  0);
        const std::string trace = testutil::readfile(dir.path + "/taps/trace.txt");
        std::vector<std::string> changes;
        for (const std::string& line : kestorun_road(trace))
            if (line.rfind("screen ", 0) == 0 && line.ends_with(" enter") && line != "screen SC02 enter")
                changes.push_back(line);
        EXPECT_EQ(changes, c.road) << c.script << kestorun_tail(trace);
    }
}

// On the main menu each arrow a person presses is answered by a new frame:
// the highlight's move is drawn, so the trace's frame number moves on with
// it (a highlight that drew nothing presented nothing, and the menu looked
// as if it ignored the keys).
TEST(KestoFront, EachArrowOnTheMainMenuIsAnsweredByANewFrame)
{
    testutil::TempDir dir;
    const std::string& sample = testutil::sampledata();
    ASSERT_FALSE(sample.empty());
    std::filesystem::copy(sample, dir.path + "/data", std::filesystem::copy_options::recursive);
    testutil::writefile(dir.path + "/registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
    testutil::writefile(dir.path + "/keys.txt", kestorun_presses({"DOWN", "DOWN", "UP", "UP", "UP"}) + "20000 close\n");
    ASSERT_EQ(std::system(kestorun_command(dir.path, "keys", dir.path + "/keys.txt", "KESTO_FE_START=SC01 ").c_str()), 0);
    const std::string trace = testutil::readfile(dir.path + "/keys/trace.txt");
    std::vector<std::string> highlights;
    std::vector<int> frames;
    for (const std::string& line : kestorun_lines(trace, {"fe frame "})) {
        const int frame = std::atoi(line.c_str() + 9);
        if (line.find(" highlight ") != std::string::npos && frame > 1) {
            highlights.push_back(line.substr(line.find(" highlight ") + 11));
            frames.push_back(frame);
        }
    }
    // Up from the top stays there.
    EXPECT_EQ(highlights, (std::vector<std::string>{"BT02", "BT03", "BT02", "BT01"})) << kestorun_tail(trace);
    for (size_t i = 1; i < frames.size(); i++)
        EXPECT_GT(frames[i], frames[i - 1]) << "press " << i << "\n" << kestorun_tail(trace);
}
