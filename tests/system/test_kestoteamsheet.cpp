// The team sheet in the program itself (the release build's Kesto,
// headless in fast pace, opened with KESTO_FE_START): the overview, down
// to the set pieces, a player chosen and the pointer on the first
// shoot-out taker.  Twice side by side with the same screens and
// highlights; the overview and the set-piece view pinned as frames a
// person has looked at.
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

// B is the keyboard pad's A button.
const char* const SCRIPT = "# the team sheet: the overview, then the set-piece takers with the pointer\n"
                           "15000 key DOWN press\n15800 key DOWN press\n16600 key DOWN press\n"
                           "17400 key DOWN press\n18200 key DOWN press\n19000 key DOWN press\n"
                           "19800 key B press\n21000 key DOWN press\n21800 key B press\n"
                           "22600 key DOWN press\n25000 close\n";

std::string run(const testutil::TempDir& dir, const std::string& tag)
{
    return kestorun_command(dir.path, tag, dir.path + "/teamsheet.txt", "KESTO_FE_START=SC16,SC05 ");
}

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

} // namespace

TEST(KestoTeamSheet, TheOverviewAndTheSetPiecePointerAlikeTwice)
{
    testutil::TempDir dir;
    const std::string& sample = testutil::sampledata();
    ASSERT_FALSE(sample.empty());
    std::filesystem::copy(sample, dir.path + "/data", std::filesystem::copy_options::recursive);
    testutil::writefile(dir.path + "/registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
    testutil::writefile(dir.path + "/teamsheet.txt", SCRIPT);
    const std::string both = "(" + run(dir, "first") + ") & (" + run(dir, "second") + "); wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    const KestoPlayed a = kestorun_played(dir.path + "/first"), b = kestorun_played(dir.path + "/second");
    ASSERT_EQ(a.status, 0) << kestorun_tail(a.out);
    EXPECT_EQ(b.status, 0) << kestorun_tail(b.out);
    const std::vector<std::string> fa = felines(testutil::readfile(dir.path + "/first/trace.txt"));
    const std::vector<std::string> fb = felines(testutil::readfile(dir.path + "/second/trace.txt"));
    const std::vector<std::string> sa = steps(fa);
    EXPECT_EQ(sa, steps(fb));
    size_t i = 0;
    for (const char* step : {"screen SC16 enter", "highlight BT08", "highlight BT02", "highlight BT05",
                             "highlight PLN0", "highlight PLN1", "highlight KT00", "highlight KT04"}) {
        const size_t next = kestorun_at(sa, step, i);
        ASSERT_NE(next, std::string::npos) << step << " after line " << i;
        i = next;
    }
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
