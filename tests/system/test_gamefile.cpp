// The game's file routines: whole-file loads into the arena, data paths.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "system/arena.h"
#include "system/gamefile.h"
#include "testutil.h"

namespace {

using testutil::TempDir;
using testutil::writefile;

// A temporary current folder holding the game's data, and a small arena.
struct GameFileTest : ::testing::Test {
    TempDir dir;
    // Member initialisers run before the constructor body, so this holds the folder that was
    // current before the change.
    std::string olddir = std::filesystem::current_path();
    GameFileTest()
    {
        std::filesystem::current_path(dir.path);
        ARENA_reserve(1 << 20);
        // With all seven flags set and an empty prefix, names resolve inside the temporary folder
        // rather than on a CD.
        installflags = InstallFlags{1, 1, 1, 1, 1, 1, 1};
        cddataprefix[0] = 0;
    }
    ~GameFileTest() override
    {
        ARENA_reserve(0);
        // The destructor body runs before the members are destroyed, so the process has left the
        // temporary folder by the time `dir` goes away.
        std::filesystem::current_path(olddir);
    }
};

TEST_F(GameFileTest, LoadFindsTheFileWithoutRegardToCase)
{
    std::string big(100000, 'x');
    // A different last byte proves that the load reached the end of the file.
    big[99999] = 'z';
    writefile(dir / "dataingame/FCeng.bin", big);
    char* p = (char*)FILE_Load("DataInGame\\fceng.BIN");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 'x');
    EXPECT_EQ(p[99999], 'z');
    // The block is 8 bytes larger than the file's 100000.
    EXPECT_EQ(ARENA_block(0).size, 100008u);
    EXPECT_EQ(FILE_Size("dataingame\\fceng.bin"), 100000u);
    EXPECT_EQ(FILE_Load("dataingame\\missing.bin"), nullptr);
    // A missing file has size 0 here, whereas FILE_Length ends the program.
    EXPECT_EQ(FILE_Size("dataingame\\missing.bin"), 0u);
}

TEST_F(GameFileTest, EmptyFileIsAValidBlockAndHighLoadsUseTheHighEnd)
{
    writefile(dir / "empty.dat", "");
    writefile(dir / "four.dat", "abcd");
    // An empty file must not give null, since null is how a failed load is told apart.
    EXPECT_NE(FILE_Load("empty.dat"), nullptr);
    char* h = (char*)FILE_LoadFlagged("four.dat", FILE_HIGH);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ARENA_block(ARENA_BLOCKS - 1).user, (uint8_t*)h);
    EXPECT_EQ(std::string(h, 4), "abcd");
    EXPECT_NE(FILE_LoadFlagged("four.dat", 0), nullptr);
    EXPECT_NE(FILE_LoadUnflagged("four.dat", FILE_HIGH), nullptr);
    // The high index still stands at the last entry, so FILE_LoadUnflagged did not act on the
    // FILE_HIGH it was given.
    EXPECT_EQ(ARENA_state().highindex, ARENA_BLOCKS - 1);
}

TEST_F(GameFileTest, FileTooLargeForTheArenaGivesNull)
{
    // 2 << 20 bytes is twice the arena that the fixture reserves, and the failed load must leave
    // no low block behind.
    writefile(dir / "big.dat", std::string(2 << 20, 'b'));
    EXPECT_EQ(FILE_Load("big.dat"), nullptr);
    EXPECT_EQ(ARENA_state().lowcount, 0);
}

TEST_F(GameFileTest, LoadIntoKeepsToTheBuffer)
{
    writefile(dir / "data/ten.dat", "0123456789");
    char buf[8];
    memset(buf, '-', sizeof buf);
    // Four of the ten bytes are copied and no terminator is added, so the dashes from index 4 on
    // survive.
    EXPECT_EQ(FILE_LoadInto("data\\ten.dat", buf, 4), buf);
    EXPECT_EQ(std::string(buf, 8), "0123----");
    // A missing file also returns the buffer and leaves its contents alone, so the return value
    // cannot reveal the failure.
    EXPECT_EQ(FILE_LoadInto("data\\none.dat", buf, 8), buf);
    EXPECT_EQ(std::string(buf, 8), "0123----");
    // The count returned is what was read, capped by the buffer at 8, while FILE_Length gives the
    // full 10.
    EXPECT_EQ(FILE_ReadAll("data\\ten.dat", buf, 8), 8u);
    EXPECT_EQ(FILE_Exists("data\\ten.dat"), 1);
    EXPECT_EQ(FILE_Exists("data\\none.dat"), 0);
    EXPECT_EQ(FILE_Length("data\\ten.dat"), 10u);
}

TEST_F(GameFileTest, StreamsOpenLowerCasedMappedNames)
{
    writefile(dir / "setup/3doptions.dat", "line\n");
    FILE* f = FILE_OpenText("SETUP\\3Doptions.dat");
    ASSERT_NE(f, nullptr);
    char line[16];
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "line\n");
    FILE_Close(f);
    FILE_Close(nullptr);
    EXPECT_EQ(FILE_Open("setup\\nothing"), nullptr);
}

TEST(GameFileDeath, LengthOfAMissingFileEndsTheProgram)
{
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program.
    EXPECT_EXIT(FILE_Length("no\\such\\file.dat"), ::testing::ExitedWithCode(255), "")
        << "prints File Error";
}

TEST(FileMapPath, CdPrefixByKindOfData)
{
    snprintf(cddataprefix, sizeof cddataprefix, "D:\\");
    // The more specific folder decides: speech lies under data\audio but follows its own flag.
    // Other video and art paths fall to otherdata and otherart.
    struct Case {
        const char* path;
        int32_t InstallFlags::*flag;   // the flag that decides; null: never mapped
    } cases[] = {
        {"data\\audio\\crowd.bnk", &InstallFlags::audio},
        {"data\\audio\\speech\\eng.bnk", &InstallFlags::speech},
        {"data\\video\\vz_sting.mad", &InstallFlags::otherdata},
        {"artingame\\fescreens\\fsh\\legal.fsh", &InstallFlags::fescreens},
        {"artingame\\stads\\stad01.viv", &InstallFlags::stadiums},
        {"artingame\\kits\\kit01.fsh", &InstallFlags::otherart},
        {"dataingame\\fceng.bin", nullptr},
        {"setup\\3doptions.dat", nullptr},
    };
    for (const Case& c : cases) {
        for (int onlyflag = 0; onlyflag < 2; onlyflag++) {
            // Everything on the CD, or everything but the deciding flag installed.
            installflags = onlyflag ? InstallFlags{0, 1, 1, 1, 1, 1, 1} : InstallFlags{};
            // Paths without a deciding flag have nothing to clear and must stay unprefixed in both
            // passes.
            if (onlyflag && c.flag)
                installflags.*c.flag = 0;
            char prefix[FILE_PATHMAX] = "";
            FILE_MapPath(prefix, c.path);
            EXPECT_STREQ(prefix, c.flag ? "D:\\" : "") << c.path << onlyflag;
            if (c.flag) {
                // Setting the deciding flag alone removes the prefix, even in the first pass where
                // the other flags are all 0.
                installflags.*c.flag = 1;
                prefix[0] = 0;
                FILE_MapPath(prefix, c.path);
                EXPECT_STREQ(prefix, "") << c.path;
            }
        }
    }
    // The first flag overrides the rest: with it set, audio is not mapped to the CD although its
    // own flag is 0.
    installflags = InstallFlags{1, 0, 0, 0, 0, 0, 0};
    char prefix[FILE_PATHMAX] = "";
    FILE_MapPath(prefix, "data\\audio\\x");
    EXPECT_STREQ(prefix, "");
    // The prefix is a global, so it is emptied to keep later tests off the D: path.
    cddataprefix[0] = 0;
}

} // namespace
