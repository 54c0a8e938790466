// The team sheet in the program itself (the release build's Kesto,
// headless in fast pace): opened with KESTO_FE_START, the overview, down
// to the set pieces, a player chosen and the pointer on the first
// shoot-out taker; twice side by side with the same screens and
// highlights; the overview and the set-piece view pinned as frames a
// person has looked at.  And on the friendly road, from the venue's menu:
// the defence raised to five, a substitute exchanged for a picked player,
// back through the menu's Done, and the line-up shows the new eleven.
// And inside that road's friendly: the pause page's team entry, a
// substitute sent on, Start back to the pause page and on into the match,
// where the substitution is made at the next restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kestorun.h"
#include "kestosaved.h"
#include "sampledata.h"
#include "system/regopts.h"
#include "testutil.h"

namespace {

// B is the keyboard pad's A button.
const char* const SCRIPT = "# the team sheet: the overview, then the set-piece takers with the pointer\n"
                           "15000 key DOWN press\n15800 key DOWN press\n16600 key DOWN press\n"
                           "17400 key DOWN press\n18200 key DOWN press\n19000 key DOWN press\n"
                           "19800 key B press\n21000 key DOWN press\n21800 key B press\n"
                           "22600 key DOWN press\n25000 close\n";

// The front end's lines.
std::vector<std::string> felines(const std::string& trace)
{
    std::vector<std::string> out;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("fe ", 0) == 0)
            out.push_back(line);
    return out;
}

// Without frame numbers and checksums.
std::vector<std::string> steps(const std::vector<std::string>& fe)
{
    std::vector<std::string> out;
    for (std::string line : fe) {
        if (line.find(" sum ") != std::string::npos)
            continue;
        if (line.rfind("fe frame ", 0) == 0)
            line = line.substr(line.find(' ', 9) + 1);
        out.push_back(line);
    }
    return out;
}

// The script played twice side by side from the screens 'start' names,
// each run in its own copy of the sample data (the sheet is committed to
// the database): the two traces, empty when a run failed; 'extra' adds
// settings.
std::vector<std::string> twice(const testutil::TempDir& dir, const std::string& script, const char* start,
                               const std::string& extra = "")
{
    testutil::writefile(dir.path + "/script.txt", script);
    std::string both;
    for (const char* tag : {"first", "second"}) {
        const std::string own = dir.path + "/" + tag;
        kestorun_freshfolder(own);
        const std::string env = std::string("KESTO_FE_START=") + start + " " + extra;
        both += "(" + kestorun_command(own, "run", dir.path + "/script.txt", env) + ") & ";
    }
    std::vector<std::string> traces;
    if (std::system((both + "wait").c_str()) != 0)
        return traces;
    for (const char* tag : {"first", "second"}) {
        const KestoPlayed r = kestorun_played(dir.path + "/" + tag + "/run");
        EXPECT_EQ(r.status, 0) << tag << ": " << kestorun_tail(r.out);
        traces.push_back(r.status == 0 ? testutil::readfile(dir.path + "/" + tag + "/run/trace.txt") : "");
    }
    return traces;
}

} // namespace

TEST(KestoTeamSheet, TheOverviewAndTheSetPiecePointerAlikeTwice)
{
    ASSERT_FALSE(testutil::sampledata().empty());
    testutil::TempDir dir;
    const std::vector<std::string> t = twice(dir, SCRIPT, "SC16,SC05");
    ASSERT_EQ(t.size(), 2u);
    ASSERT_FALSE(t[0].empty());
    const std::vector<std::string> fa = felines(t[0]), fb = felines(t[1]);
    const std::vector<std::string> sa = steps(fa);
    EXPECT_EQ(sa, steps(fb));
    ASSERT_TRUE(kestorun_inorder(sa, {"screen SC16 enter", "highlight BT08", "highlight BT02", "highlight BT05",
                             "highlight PLN0", "highlight PLN1", "highlight KT00", "highlight KT04"}));
    EXPECT_EQ(kestorun_at(sa, "fe missing"), std::string::npos) << sa[kestorun_at(sa, "fe missing")];
    // The overview as the first press finds it, and the last frame: the
    // pointer from the chosen player to the first shoot-out taker.
    auto sumbefore = [&fa](size_t line) {
        for (size_t k = line; k-- > 0;)
            if (fa[k].find(" sum ") != std::string::npos)
                return fa[k].substr(fa[k].size() - 16);
        return std::string("none");
    };
    const std::string pinned = testutil::readfile(std::string(KESTO_TEST_DATA) + "/system/kestoteamsheet.pinned");
    const std::string overview = sumbefore(kestorun_at(fa, "highlight BT02")), pointer = sumbefore(fa.size());
    EXPECT_NE(pinned.find("SC16 " + overview + "\n"), std::string::npos) << overview;
    EXPECT_NE(pinned.find("SC20 " + pointer + "\n"), std::string::npos) << pointer;
}

namespace {

// Presses at 'at' on, 'next' ms apart.
struct Presses {
    std::string s;
    int at;
    void add(const std::string& key, int times = 1, int next = 800)
    {
        for (int i = 0; i < times; i++, at += next)
            s += std::to_string(at) + " key " + key + "\n";
    }
};

// The friendly road's presses (input/friendly.txt) before 'until' ms of
// its clock (those timed from a screen or a page after it left out).
Presses friendlyuntil(const std::string& friendly, int until, int from)
{
    Presses p{"", from};
    std::istringstream in(friendly);
    for (std::string line; std::getline(in, line) && line.rfind("after ", 0) != 0;)
        if (!line.empty() && line[0] != '#' && std::atoi(line.c_str()) < until)
            p.s += line + "\n";
    return p;
}

// The friendly road's presses up to the venue (before its menu is held),
// then: the venue's menu held, up to the team sheet; on the overview down
// to the defence, pressed five times (five at the back is the limit: down
// to one, then up again one at a time); the line-up, down to the sixth
// row, A, right to the bench, A; up to the title, its view menu held, up
// to the overview; down to the menu button, held for Done; back on the
// venue down to its menu, held for Continue; Return on the controller
// set-up.
std::string venueroad(const std::string& friendly)
{
    Presses p = friendlyuntil(friendly, 34000, 40000);
    p.s += "34000 key B press 2000\n35000 key UP press 40\n";
    p.add("DOWN press", 2);
    p.add("B press", 5);
    p.add("UP press");
    p.add("B press");
    p.add("DOWN press", 5);
    p.add("B press");
    p.add("RIGHT press");
    p.add("B press");
    p.add("UP press", 6);
    p.add("B press 2000", 1, 1000);
    p.add("UP press 40", 1, 1800);
    p.add("DOWN press", 9);
    p.add("B press 2000", 1, 3600);
    p.add("DOWN press", 2);
    p.add("B press 2000", 1, 3200);
    p.add("RETURN press", 1, 3000);
    return p.s + std::to_string(p.at) + " close\n";
}

// The friendly road's presses into its match, then: Escape for the pause
// page while the first kick-off is being set up (outside open play the
// camera rows are greyed), down three to the team entry, A; on the
// overview down to the line-up, A; down to the sixth row, A, right to the
// bench, A; Escape (Start) back to the pause page and Escape again into
// the match.
std::string pauseroad(const std::string& friendly)
{
    Presses p = friendlyuntil(friendly, 60001, 49000);
    p.add("ESCAPE press 600", 1, 1500);
    p.add("DOWN press 600", 3);
    p.add("B press 600", 1, 2000);
    p.add("DOWN press");
    p.add("B press");
    p.add("DOWN press", 5);
    p.add("B press");
    p.add("RIGHT press");
    p.add("B press", 1, 1800);
    p.add("ESCAPE press 600", 1, 2500);
    p.add("ESCAPE press 600");
    return p.s + "240000 close\n";
}

// The road from the friendly's script, from the main menu on.
std::vector<std::string> friendlytwice(const testutil::TempDir& dir, std::string (*road)(const std::string&))
{
    // Checked by their trace lines alone: nothing is drawn (KESTO_DRAW=off).
    return twice(dir, road(testutil::readfile(testutil::sampledata() + "/input/friendly.txt")), "SC01,SC72",
                 "KESTO_DRAW=off ");
}

bool friendlyroad()
{
    const std::string& sample = testutil::sampledata();
    return !sample.empty() && std::filesystem::exists(sample + "/input/friendly.txt");
}

// The numbers after a trace line's words.
std::vector<int> numbers(const std::vector<std::string>& lines, const std::string& words)
{
    std::vector<int> out;
    const size_t at = kestorun_at(lines, words);
    if (at == std::string::npos)
        return out;
    std::istringstream in(lines[at].substr(lines[at].find(words) + words.size()));
    for (int n; in >> n;)
        out.push_back(n);
    return out;
}

} // namespace

TEST(KestoTeamSheet, FromTheVenuesMenuTheLineUpShowsTheElevenTheSheetLeftAlikeTwice)
{
    if (!friendlyroad())
        GTEST_SKIP() << "the sample data has no friendly road";
    testutil::TempDir dir;
    const std::vector<std::string> t = friendlytwice(dir, venueroad);
    ASSERT_EQ(t.size(), 2u);
    ASSERT_FALSE(t[0].empty());
    const std::vector<std::string> sa = steps(felines(t[0]));
    EXPECT_EQ(sa, steps(felines(t[1])));
    ASSERT_TRUE(kestorun_inorder(sa, {"screen SC03 enter", "highlight BT11", "screen SC16 enter", "figures lines 1 ",
                             "figures lines 5 ", "figures exchange ", "highlight BT24", "highlight bodg",
                             "highlight BT19", "screen SC03 enter", "screen SC69 enter", "screen SC08 enter",
                             "figures lineup home 18 ", "fe exit 2"}));
    EXPECT_EQ(kestorun_at(sa, "fe missing"), std::string::npos) << sa[kestorun_at(sa, "fe missing")];
    // The eleven the line-up lists: the substitute (the bench row pressed
    // second) in, the picked player kept first out.
    const std::vector<int> swapped = numbers(sa, "figures exchange ");
    ASSERT_EQ(swapped.size(), 2u);
    const std::vector<int> eleven = numbers(sa, "figures lineup home 18 ");
    ASSERT_EQ(eleven.size(), 11u);
    EXPECT_EQ(std::count(eleven.begin(), eleven.end(), swapped[0]), 0) << swapped[0];
    EXPECT_EQ(std::count(eleven.begin(), eleven.end(), swapped[1]), 1) << swapped[1];
}

TEST(KestoTeamSheet, FromThePausePageASubstituteGoesOnAtTheNextRestartAlikeTwice)
{
    if (!KESTORUN_ENGINE)
        GTEST_SKIP() << "the build plays the match scaffold, not the match engine";
    if (!friendlyroad())
        GTEST_SKIP() << "the sample data has no friendly road";
    testutil::TempDir dir;
    const std::vector<std::string> t = friendlytwice(dir, pauseroad);
    ASSERT_EQ(t.size(), 2u);
    ASSERT_FALSE(t[0].empty());
    const std::string &ta = t[0], &tb = t[1];
    EXPECT_EQ(steps(felines(ta)), steps(felines(tb)));
    // The match alike step for step up to the restart that carries the
    // substitution out (the close at the script's end cuts the runs where
    // it finds them).
    auto untilsubstitution = [](const std::string& t) {
        std::vector<std::string> out = kestorun_lines(t, {"step"});
        const size_t end = kestorun_at(out, " event 20", kestorun_at(out, " event 16"));
        if (end != std::string::npos)
            out.resize(end + 1);
        return out;
    };
    const std::vector<std::string> matcha = untilsubstitution(ta);
    EXPECT_EQ(matcha, untilsubstitution(tb));
    EXPECT_NE(kestorun_at(matcha, " event 16"), std::string::npos);
    // The screen over the paused match (state 4), the exchange, the
    // substitutions left one lower, then in the match the substitution's
    // events at the next restart.
    const std::vector<std::string> road = kestorun_lines(ta, {"fe ", "step", "frame "});
    ASSERT_TRUE(kestorun_inorder(road, {"fe prepare 0 home 18 away 9", "screen SC16 enter", " state 4 ", "highlight PLN5",
                             "highlight SUN", "figures exchange ", "figures substitutions left 3 2",
                             "screen SC15 exit", " page -1", " event 12", " event 13", " event 16",
                             " event 20"}));
    EXPECT_EQ(kestorun_at(road, "fe missing"), std::string::npos) << road[kestorun_at(road, "fe missing")];
}
