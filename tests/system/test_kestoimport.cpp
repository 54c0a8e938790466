// A custom team carried from one game folder to another in the release
// build's Kesto, headless in fast pace on copies of the sample data.  In
// the first folder: a season named and saved; on SC37 its human team made
// custom team "HAWKS"; on to the editor (SC34) through the custom teams
// menu, the team renamed "ROVERS" and its first player "KIVI"; back on
// SC37 the floppy copy written to drive A, and leaving writes the export
// copy.  In a second folder that copy is the import copy: SC38 imports the
// team and the season's user; after a restart the friendly's team choice
// offers ROVERS with a badge and a friendly with it kicks off.  The second
// folder's road runs twice side by side: the same trace.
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

// The friendly's script as make run-friendly plays it, the home side six
// to the right (past the listed teams to the custom team) instead of one;
// closed a while into the match.
std::string friendlyscript()
{
    std::string s = "13000 key B press\n16000 key B press\n19000 key B press\n";
    for (int i = 0; i < 6; i++)
        s += std::to_string(20000 + 1000 * i) + " key RIGHT press\n";
    return s + "26000 key B press\n27000 key DOWN press\n28000 key B press 2000\n33000 key DOWN press\n"
               "34000 key RIGHT press\n35000 key B press\n36000 key RIGHT press\n37000 key B press\n"
               "38000 key DOWN press\n39000 key B press 2000\n47000 key RETURN press\n102000 close\n";
}

// The second folder's road: the import, then the restarted game's friendly
// (read by its trace lines alone: nothing drawn, KESTO_DRAW=off).
std::string secondroad(const std::string& dir)
{
    return "(" + kestorun_command(dir, "import", dir + "/import.txt", "KESTO_FE_START=SC38,SC01 ") + ") && (" +
           kestorun_command(dir, "friendly", dir + "/friendly.txt", "KESTO_FE_START=SC01,SC72 KESTO_DRAW=off ") + ")";
}

} // namespace

TEST(KestoImport, ACustomTeamEditedExportedAndImportedPlaysAFriendlyInAnotherFolder)
{
    const std::string& sample = testutil::sampledata();
    if (sample.empty() || !std::filesystem::exists(sample + "/artingame/fescreens/SC38.lay"))
        GTEST_SKIP() << "the sample data has no import screen";
    testutil::TempDir dir;
    const std::string one = dir.path + "/one";
    ASSERT_TRUE(kestorun_savedseason(one));

    // SC37: the season's team made "HAWKS"; Back to SC76 and on to the
    // editor: Edit name, "ROVERS"; left to the name, down and left to the
    // first player, "KIVI"; up twice to Back.  SC76 to SC37 again: down
    // into the lists, down to the floppy row, A, A on the dialog; up twice
    // to Back.
    std::string custom = kestorun_presses({"DOWN", "B", "B", "@19000", "B", "@21000", "H", "A", "W", "K", "S",
                                           "RETURN", "@28000", "UP", "B"});
    custom += kestorun_after("SC76", {"DOWN", "B"});
    custom += kestorun_after("SC34", {"DOWN", "B", "@4000", "R", "O", "V", "E", "R", "S", "RETURN", "@10000", "LEFT",
                                   "DOWN", "LEFT", "B", "@14000", "K", "I", "V", "I", "RETURN", "@20000", "UP", "UP",
                                   "B"});
    custom += kestorun_after("SC76", {"B"});
    custom += kestorun_after("SC37", {"DOWN", "DOWN", "B", "@6000", "B", "@8000", "UP", "UP", "B"});
    custom += "after SC76\n3000 close\n";
    testutil::writefile(one + "/custom.txt", custom);
    const std::string floppy = dir.path + "/drivea";
    std::filesystem::create_directories(floppy);
    ASSERT_EQ(std::system(kestorun_command(one, "custom", one + "/custom.txt",
                                           "KESTO_FE_START=SC37,SC01 KESTO_DRIVE_A=" + floppy + " ")
                              .c_str()),
              0);
    const KestoPlayed made = kestorun_played(one + "/custom");
    ASSERT_EQ(made.status, 0) << kestorun_tail(made.out);
    const std::string trace = testutil::readfile(one + "/custom/trace.txt");
    const std::vector<std::string> r = kestorun_road(trace);
    ASSERT_TRUE(kestorun_inorder(r, {"custom made 1 team 81 name HAWKS", "screen SC76 enter", "screen SC34 enter",
                             "custom edit team 81 name ROVERS", "custom edit team 81 player", "screen SC34 exit",
                             "screen SC37 enter", "dialog 451 answer", "screen SC37 exit"}));
    const std::string edited = r[kestorun_at(r, "custom edit team 81 player")];
    ASSERT_NE(edited.find(" name KIVI"), std::string::npos) << edited;
    const std::string kivi = edited.substr(edited.find(" player ") + 8, edited.find(" name ") - edited.find(" player ") - 8);
    EXPECT_EQ(kestorun_at(r, "fe missing"), std::string::npos) << r[kestorun_at(r, "fe missing")];
    const std::string exported = testutil::readfile(one + "/data/Export/savefile.bin");
    ASSERT_EQ(exported.size(), 37416u);
    EXPECT_NE(exported.find("ROVERS"), std::string::npos) << "the team's new name in the export copy";
    EXPECT_NE(exported.find("KIVI"), std::string::npos) << "the player's new name in the export copy";
    EXPECT_EQ(exported.find("HAWKS"), std::string::npos) << "the old name is gone";
    // The floppy copy is the same file.
    EXPECT_EQ(testutil::readfile(floppy + "/savefile.bin"), exported);

    // The second folder, twice: the export copy imported, then a friendly.
    for (const char* tag : {"first", "second"}) {
        const std::string two = dir.path + "/" + tag;
        kestorun_freshfolder(two);
        std::filesystem::create_directories(two + "/data/import");
        std::filesystem::copy_file(one + "/data/Export/savefile.bin", two + "/data/import/savefile.bin");
        // Up into the lists at their user: A, A on the first free user, A
        // on yes; up to their team: the same; down twice to Back, A.
        testutil::writefile(two + "/import.txt",
                            kestorun_after("SC38", {"UP", "B", "B", "B", "@8000", "UP", "B", "B", "B", "@14000", "DOWN",
                                                 "DOWN", "B"}) +
                                "after SC76\n3000 close\n");
        testutil::writefile(two + "/friendly.txt", friendlyscript());
    }
    const std::string both = "(" + secondroad(dir.path + "/first") + ") & (" + secondroad(dir.path + "/second") +
                             "); wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    std::vector<std::string> roads[2];
    for (int run = 0; run < 2; run++) {
        const std::string two = dir.path + (run ? "/second" : "/first");
        const KestoPlayed imported = kestorun_played(two + "/import");
        ASSERT_EQ(imported.status, 0) << kestorun_tail(imported.out);
        const KestoPlayed friendly = kestorun_played(two + "/friendly");
        ASSERT_EQ(friendly.status, 0) << kestorun_tail(friendly.out);
        const std::string t = testutil::readfile(two + "/import/trace.txt");
        const std::vector<std::string> ri = kestorun_road(t);
        ASSERT_TRUE(kestorun_inorder(ri, {"screen SC38 enter", "import user 0 to 0", "import team 0 to 0", "screen SC38 exit",
                                 "screen SC76 enter"}));
        const std::string saved = testutil::readfile(two + "/data/Save/savefile.bin");
        ASSERT_EQ(saved.size(), 37416u);
        for (const char* name : {"ROVERS", "KIVI", "ABC"})
            EXPECT_NE(saved.find(name), std::string::npos) << name << " in the save file";

        const std::string f = testutil::readfile(two + "/friendly/trace.txt");
        roads[run] = kestorun_lines(f, {"fe ", "match teams", "step"});
        for (std::string& line : roads[run])
            if (line.rfind("fe frame ", 0) == 0)
                line = line.substr(line.find(' ', 9) + 1);
        const std::vector<std::string> rf = kestorun_road(f);
        const size_t offered = kestorun_at(rf, "figures team side 0 id 81 name ROVERS badge ");
        ASSERT_NE(offered, std::string::npos) << kestorun_tail(f);
        EXPECT_EQ(rf[offered].find("badge none"), std::string::npos) << rf[offered];
        ASSERT_TRUE(kestorun_inorder(rf, {"figures lineup home 81 " + kivi + " ", "fe prepare 0 home 81 away 1",
                                          "match teams 81 1 names ROVERS"}, offered));
        EXPECT_GE(kestorun_lines(f, {"step"}).size(), 500u) << "the match played a while";
    }
    // Sums aside (a busy machine catches a moving icon elsewhere), the
    // same road and the same match steps.
    for (std::vector<std::string>& road : roads)
        std::erase_if(road, [](const std::string& l) { return l.rfind("sum ", 0) == 0; });
    EXPECT_EQ(roads[0], roads[1]);
}

// A fatal stop once the sound plays (the season review's layout missing
// when the credits end) ends the program with status 3 and the message,
// in bounded time: the sound's shutdown in the exit handlers used to wait
// for ever on a music stream's file read.
TEST(KestoImport, AFatalStopAfterTheSoundStartedEndsTheProgram)
{
    const std::string& sample = testutil::sampledata();
    if (sample.empty() || !std::filesystem::exists(sample + "/artingame/fescreens/SC77.lay"))
        GTEST_SKIP() << "the sample data has no credits screen";
    testutil::TempDir dir;
    kestorun_freshfolder(dir.path);
    std::filesystem::remove(dir.path + "/data/artingame/fescreens/SC65.lay");
    testutil::writefile(dir.path + "/credits.txt", "90000 close\n");
    std::string command = kestorun_command(dir.path, "credits", dir.path + "/credits.txt", "KESTO_FE_START=SC77,SC01 ");
    command.replace(command.find(" env "), 5, " timeout 120 env ");
    ASSERT_EQ(std::system(command.c_str()), 0);
    const KestoPlayed p = kestorun_played(dir.path + "/credits");
    EXPECT_EQ(p.status, 3) << "124: still running after 120 s\n" << kestorun_tail(p.out);
    EXPECT_NE(p.out.find("SC65.lay is missing"), std::string::npos) << kestorun_tail(p.out);
}
