/*
 * Checks the translation of Windows file names into host paths, along with program-name settings
 * and wildcard matching. The fixture builds a small tree and makes it drive Q through
 * KESTO_DRIVE_Q; mappath then finds the real spelling of a name and reports how far it got, while
 * hostpath gives just the path. The relative-name test changes the current folder of the whole
 * process, so it has to change it back.
 */
#include "platform/path.h"

#include "testutil.h"

#include <gtest/gtest.h>

using testutil::ScopedEnv;
using testutil::TempDir;
using testutil::writefile;

namespace {

struct PathTest : ::testing::Test {
    TempDir t;
    ScopedEnv drive{"KESTO_DRIVE_Q", nullptr};
    void SetUp() override
    {
        writefile(t / "dataingame/camera.scr", "cam");
        writefile(t / "Data/Video/Intro.MAD", "mad");
        // These two names differ only in case, so the fixture needs a case-sensitive file system;
        // elsewhere the second write would replace the first.
        writefile(t / "both/Name.txt", "upper");
        writefile(t / "both/name.txt", "lower");
        setenv("KESTO_DRIVE_Q", t.path.c_str(), 1);
    }
};

TEST_F(PathTest, ResolvesEachComponentWithoutRegardToCase)
{
    struct Case {
        const char* win;
        const char* host;   // below the drive folder
        plat::PathStatus st;
    } cases[] = {
        {"Q:\\dataingame\\CAMERA.SCR", "dataingame/camera.scr", plat::PATH_OK},
        {"q:\\DATAINGAME\\Camera.Scr", "dataingame/camera.scr", plat::PATH_OK},
        {"Q:\\data\\video\\intro.mad", "Data/Video/Intro.MAD", plat::PATH_OK},
        {"Q:/data/VIDEO/intro.mad", "Data/Video/Intro.MAD", plat::PATH_OK},
        // exact match first, even when another name differs only in case
        {"Q:\\both\\name.txt", "both/name.txt", plat::PATH_OK},
        {"Q:\\both\\Name.txt", "both/Name.txt", plat::PATH_OK},
        // a missing component and everything after it stay as written
        {"Q:\\data\\Missing\\File.TXT", "Data/Missing/File.TXT", plat::PATH_PARTIAL},
        {"Q:\\DATA\\video\\new.mad", "Data/Video/new.mad", plat::PATH_PARTIAL},
        // ".." and "." fold by the text, and never climb above the drive
        {"Q:\\data\\..\\dataingame\\.\\camera.scr", "dataingame/camera.scr", plat::PATH_OK},
        {"Q:\\..\\..\\dataingame\\camera.scr", "dataingame/camera.scr", plat::PATH_OK},
        {"Q:\\data\\video\\", "Data/Video/", plat::PATH_OK},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(plat::mappath(c.win, out), c.st) << c.win;
        // The output is checked for partial matches too, because a caller creating a new file
        // needs it: DATA\video\new.mad becomes Data/Video/new.mad, with the existing folders
        // corrected and the new name kept.
        EXPECT_EQ(out, t.path + "/" + c.host) << c.win;
    }
}

TEST_F(PathTest, UnsetDriveDoesNotExist)
{
    // Starts non-empty to show that a missing drive clears the output instead of leaving an old
    // path in it.
    std::string out = "junk";
    EXPECT_EQ(plat::mappath("R:\\anything", out), plat::PATH_NODRIVE);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(plat::hostpath("R:\\anything"), "");
    // A variable set to the empty string counts as no drive, the same as an unset one.
    ScopedEnv empty("KESTO_DRIVE_R", "");
    EXPECT_EQ(plat::mappath("R:\\anything", out), plat::PATH_NODRIVE);
}

TEST_F(PathTest, DriveLetterIsCaseInsensitiveAndFolderNeedsNoSlash)
{
    EXPECT_EQ(plat::drivefolder('q'), t.path + "/");
    // With no backslash after the colon the name is still taken from the drive's folder, not from
    // a current folder of that drive.
    EXPECT_EQ(plat::hostpath("q:dataingame\\camera.scr"), t.path + "/dataingame/camera.scr");
}

TEST_F(PathTest, RelativeNamesResolveFromTheCurrentFolder)
{
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(t.path.c_str()), 0);
    std::string out;
    EXPECT_EQ(plat::mappath("DATAINGAME\\Camera.scr", out), plat::PATH_OK);
    EXPECT_EQ(out, "dataingame/camera.scr");
    // The first .. cancels data; the second has nothing left to cancel and stays in the result. On
    // a drive path such a .. is dropped instead.
    EXPECT_EQ(plat::mappath("data\\..\\..\\kesto-no-such-name", out), plat::PATH_PARTIAL);
    EXPECT_EQ(out, "../kesto-no-such-name");
    ASSERT_EQ(chdir(old), 0);
}

TEST(PathText, RejectsEmptyNames)
{
    std::string out;
    EXPECT_EQ(plat::mappath("", out), plat::PATH_BADNAME);
    // The explicit length keeps the zero byte in the string; built from the literal alone it would
    // be just "a", a valid name.
    EXPECT_EQ(plat::mappath(std::string("a\0b", 3), out), plat::PATH_BADNAME);
}

TEST(ProgramName, PercentPInASettingIsTheRunningProgramsName)
{
    const std::string me = plat::programname();
    ASSERT_FALSE(me.empty());
    EXPECT_EQ(me.find('/'), std::string::npos);
    EXPECT_TRUE(testutil::exists(plat::programdir() + me));
    struct Case {
        const char* value;
        std::string expected;
    } cases[] = {
        {"input/%p.txt", "input/" + me + ".txt"}, {"%p/%p:10", me + "/" + me + ":10"},
        {"frames", "frames"},                     {"100%", "100%"},
        {"%q%P", "%q%P"},                         {"", ""},
    };
    // Only a lower-case %p is replaced, as often as it occurs. A percent sign at the end or before
    // another letter passes through unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(plat::perprogram(c.value), c.expected) << c.value;
}

TEST(Wildcards, MatchLikeWindows)
{
    struct Case {
        const char* pat;
        const char* name;
        bool match;
    } cases[] = {
        {"*.TMP", "a.tmp", true},      {"*.TMP", "a.tmpx", false},  {"*.tmp", ".tmp", true},
        {"*.*", "README", true},       {"*.*", "a.b.c", true},      {"*", "", true},
        {"a?c", "abc", true},          {"a?c", "ac", false},        {"*b*", "aXbY", true},
        {"save*.bin", "SAVE01.BIN", true}, {"save*.bin", "save.bak", false},
        {"name.*", "name", true},
    };
    // Two patterns differ from plain globbing: *.* also matches README, which has no dot, and
    // name.* matches name. A ? still needs one character, so a?c refuses ac.
    for (const Case& c : cases)
        EXPECT_EQ(plat::wildmatch(c.pat, c.name), c.match) << c.pat << " ~ " << c.name;
}

} // namespace
