// The options menu of the pause page in Kesto's own match: Escape, down to
// "Options" and A (the keyboard's B) open SC30 over the paused match; the
// loop stays in its front-end state while the screen runs, Start (Escape)
// goes back to the pause page, and the match is the one a run that opened
// nothing plays: the running hashes at half-time and at the final whistle
// are the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "scene/inmatch/kestorun.h"

namespace {

using kestorun::count;
using pngread::Frame;

// Halves of two minutes: the match pauses only when they are longer than
// one.
const std::string MATCHCMD = "[QRM_COMMAND_FILE]\nGAMEMODE: GAME\nDISPLAY: SOFTTRI\nHOME_TEAM_ID: 9\nAWAY_TEAM_ID: 1\n"
                             "HALF_MINUTES: 2\n[/QRM_COMMAND_FILE]\n";

// Escape pauses; four ups from "Continue" reach "Options" round the
// bottom of the page (going down, the camera entries between are
// choosable only in open play, so a count of downs depends on the
// moment); B is the keyboard's A; Escape is Start.  The Escape that leaves
// the screen is not the pause page's: four downs from "Options" and A on
// "Continue" close the page.
const std::string OPTIONS = "26000 key ESCAPE press\n27500 key UP press\n28200 key UP press\n"
                            "28900 key UP press\n29600 key UP press\n33000 key B press\n40000 key ESCAPE press\n"
                            "42000 key DOWN press\n42700 key DOWN press\n43400 key DOWN press\n44100 key DOWN press\n"
                            "47000 key B press\n";

// Then, as make run-match's player, Return and B every five seconds: B
// confirms the half-time panels.  The computer's play ignores both.
std::string throughpanels()
{
    std::string s;
    for (int ms = 52000; ms <= 10 * 60 * 1000; ms += 5000)
        s += std::to_string(ms) + " key RETURN press\n" + std::to_string(ms + 2500) + " key B press\n";
    return s;
}

// The running hashes of a run's trace at the ends of its halves ("step S
// event 38 hash H", H sixteen hex digits).  Read line by line: it is read
// again and again while the runs play.
std::vector<std::string> hashes(const std::string& trace)
{
    std::vector<std::string> out;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("step ");
        char hash[17] = {};
        unsigned step = 0;
        if (at != std::string::npos && std::sscanf(line.c_str() + at, "step %u event 38 hash %16[0-9a-f]", &step, hash) == 2 &&
            std::strlen(hash) == 16)
            out.push_back(hash);
    }
    return out;
}

// The first loop line "frame F step S state STATE ... page P" of 'text';
// with 'page' set, the first whose page is that.
struct LoopLine {
    int frame = -1, step = -1, page = 0;
};
bool loopline(const std::string& text, int state, LoopLine* out, const int* page = nullptr)
{
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find("frame ");
        const size_t pageat = line.rfind(" page ");
        LoopLine l;
        int s = -1;
        if (at == std::string::npos ||
            std::sscanf(line.c_str() + at, "frame %d step %d state %d ", &l.frame, &l.step, &s) != 3 || s != state)
            continue;
        if (pageat != std::string::npos)
            l.page = std::atoi(line.c_str() + pageat + 6);
        if (page && (pageat == std::string::npos || l.page != *page))
            continue;
        *out = l;
        return true;
    }
    return false;
}

kestorun::Run start(const kestorun::Data& d, const std::string& tag, int every)
{
    const std::string folder = d.dir / tag;
    const std::string trace = folder + "/trace.txt";
    std::filesystem::create_directories(folder);
    setenv("KESTO_TRACE", trace.c_str(), 1);
    kestorun::Run r = kestorun::start(d, tag, 5, every);
    unsetenv("KESTO_TRACE");
    return r;
}

TEST(FrontEndInMatch, OptionsOpensSC30OverThePausedMatchAndStartGoesBackWithTheMatchUnchanged)
{
    kestorun::Data withmenu(MATCHCMD, OPTIONS + throughpanels()), without(MATCHCMD, throughpanels());
    ASSERT_TRUE(withmenu.ready && without.ready);
    // The frames of the screen from one run, stopped once the pause page
    // is closed; the whole match, to the final whistle, from two more
    // read by their traces alone, which draw nothing.
    const int every = 2, none = 0;
    kestorun::Run shown = start(withmenu, "shown", every), a = start(withmenu, "menu", none),
                  b = start(without, "plain", none);
    const auto closed = [](const kestorun::Run& r) {
        const std::string t = testutil::readfile(r.folder + "/trace.txt");
        const size_t exit = t.find("screen SC30 exit\n");
        return exit != std::string::npos && t.find(" page -1\n", exit) != std::string::npos;
    };
    const auto whistle = [](const kestorun::Run& r) {
        return hashes(testutil::readfile(r.folder + "/trace.txt")).size() >= 2;
    };
    kestorun::finishwhen({&shown, &a, &b},
                         [&](const kestorun::Run& r) { return &r == &shown ? closed(r) : whistle(r); }, 600);
    ASSERT_TRUE(shown.stopped) << kestorun::output(shown);
    ASSERT_TRUE(a.stopped) << kestorun::output(a);
    ASSERT_TRUE(b.stopped) << kestorun::output(b);
    const std::string t = testutil::readfile(shown.folder + "/trace.txt");
    // The screen's own lines, and the loop's state 4 while it is open.
    const size_t enter = t.find("screen SC30 enter\n"), exit = t.find("screen SC30 exit\n");
    ASSERT_NE(enter, std::string::npos) << t.substr(0, 3000);
    ASSERT_NE(exit, std::string::npos);
    const std::string during = t.substr(enter, exit - enter);
    LoopLine open, returned, continued;
    ASSERT_TRUE(loopline(during, 4, &open)) << during;
    const int first = open.frame, opened = open.step;
    const std::string after = t.substr(exit);
    ASSERT_TRUE(loopline(after, 0, &returned)) << after.substr(0, 500);
    const int back = returned.frame;
    EXPECT_GT(back, first + 1) << "the screen drew frames of its own";
    // Back on the pause page, which stays open until its own "Continue".
    EXPECT_EQ(returned.page, 1) << "the Escape that left the screen did not close the page";
    const int closedpage = -1;
    ASSERT_TRUE(loopline(after, 0, &continued, &closedpage)) << "Continue went back to the match";
    EXPECT_GT(continued.step - opened, 300);
    // The open screen's frames (the first drawn whole, then the fade out
    // as Start leaves): the menu's navy panel in the middle over the
    // match, dimmed, beside it.
    int looked = 0, panel = 0;
    for (int n = first + 1; n < back; ++n) {
        Frame f;
        if ((n - 1) % every || !kestorun::frame(shown, n, f))
            continue;
        ++looked;
        panel = std::max(panel, count(f, 0x2A3E78, 40, 200, 120, 440, 150));
        EXPECT_LT(count(f, 0x2A3E78, 40, 0, 0, 150, 480), 2000) << "frame " << n << ": the match beside it";
    }
    EXPECT_GT(looked, 0);
    EXPECT_GT(panel, 3000) << "the menu's panel";
    // Paused steps fold nothing: the same match as the run that opened
    // nothing, at half-time and at the final whistle.
    const std::string menu = testutil::readfile(a.folder + "/trace.txt");
    const std::string plain = testutil::readfile(b.folder + "/trace.txt");
    ASSERT_NE(menu.find("state 4"), std::string::npos);
    EXPECT_EQ(plain.find("state 4"), std::string::npos);
    const std::vector<std::string> ha = hashes(menu), hb = hashes(plain);
    ASSERT_GE(ha.size(), 2u);
    ASSERT_GE(hb.size(), 2u);
    EXPECT_EQ(ha[0], hb[0]) << "half-time";
    EXPECT_EQ(ha[1], hb[1]) << "the final whistle";
}

} // namespace
