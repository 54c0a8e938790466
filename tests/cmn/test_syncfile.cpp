/*
 * Checks the blocking file calls: reads and writes by handle, whole files loaded into memory
 * blocks or caller memory, saves, and big files with their directories. The fixture lets failures
 * return to the test, and a test that expects a stop turns abortonerror on and runs the call in a
 * child process. Block names show whether a refused load left memory behind.
 */
#include "cmn/syncfile.h"

#include "bigbuild.h"
#include "cmn/bigfile.h"
#include "cmn/memstd.h"
#include "filefixture.h"
#include "win/file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using testutil::readfile;
using testutil::writefile;

// Blocks of the default class that carry this name.
int blocksnamed(const std::string& name)
{
    // Free blocks and sentinels are passed over, and the name is asked for just where the flag
    // says there is one. b + 1 is the data address, right behind the block's header.
    int n = 0;
    for (MEMBLOCK* b = memfirstblock(0); b; b = memnextblock(b))
        if (!(b->flags & (MEMF_FREE | MEMF_SENTINEL)) && (b->flags & MEMF_NAME) && memblockname(b + 1) &&
            name == memblockname(b + 1))
            ++n;
    return n;
}

struct SyncFile : testutil::FileFixture {
    void SetUp() override
    {
        FileFixture::SetUp();
        // Failing calls give 0 or null instead of ending the process.
        abortonerror = 0;
    }
    void TearDown() override
    {
        // The current big file is global state, so it is cleared before the base fixture takes its
        // parts down.
        setcurrentbigfile(nullptr);
        FileFixture::TearDown();
    }
};

std::string pattern(size_t n)
{
    std::string s(n, 0);
    // The values repeat after 256 bytes, so a piece put at a wrong offset shows up unless it is
    // off by a multiple of 256.
    for (size_t i = 0; i < n; ++i)
        s[i] = char(i * 31 + 7);
    return s;
}

TEST_F(SyncFile, SplitReadsAndWritesCoverTheWholeRangeAndStopAtAShortPiece)
{
    std::string data = pattern(20000);
    writefile(dir / "f.bin", data);
    int32_t h = 0;
    ASSERT_EQ(syncopenfile("Q:\\F.BIN", FILE_READONLY, 100, &h), 1);
    std::vector<char> buf(30000, 'x');
    // Asks for 30000 bytes of a 20000-byte file: the count is what was read, and the buffer behind
    // it stays as it was.
    EXPECT_EQ(syncreadfile(h, 0, buf.data(), 30000, 99), 20000);
    EXPECT_EQ(memcmp(buf.data(), data.data(), 20000), 0);
    EXPECT_EQ(buf[20000], 'x');
    EXPECT_EQ(syncreadfile(h, 19000, buf.data(), 5000, 99), 1000);
    EXPECT_EQ(syncfilesize(h, 99), 20000);
    EXPECT_EQ(syncclosefile(h, 99), 1);

    ASSERT_EQ(syncopenfile("Q:\\new.bin", FILE_CREATE, 100, &h), 1);
    EXPECT_EQ(syncwritefile(h, 0, data.data(), 20000, 99), 20000);
    // The file still holds its 20000 bytes after this, as the comparison below shows.
    EXPECT_EQ(syncsetend(h, 0, 99), 1);
    syncclosefile(h, 99);
    EXPECT_EQ(readfile(dir / "new.bin"), data);
    EXPECT_EQ(syncopenfile("Q:\\none.bin", FILE_READONLY, 100, &h), 0);
    // h still held the closed handle, so a failed open must clear it.
    EXPECT_EQ(h, 0);
    EXPECT_EQ(syncexists("Q:\\new.bin", 100), 1);
    EXPECT_EQ(syncdelete("Q:\\new.bin", 100), 1);
    EXPECT_EQ(fileexists("Q:\\new.bin"), 0);
}

TEST_F(SyncFile, WholeFilesLoadIntoNamedBlocksAndSaveByReplacing)
{
    std::string data = pattern(20000);
    writefile(dir / "data/game.dat", data);
    EXPECT_EQ(filesize("q:\\DATA\\GAME.DAT"), 20000);
    void* p = loadfileadr("Q:\\data\\game.dat", 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(memblocksize(p), 20000u);
    EXPECT_STREQ(memblockname(p), "Q:\\data\\game.dat");
    EXPECT_EQ(blocksnamed("Q:\\data\\game.dat"), 1);
    EXPECT_EQ(memcmp(p, data.data(), 20000), 0);
    purgememadr(p);

    writefile(dir / "save.bin", std::string(5000, 'o'));
    // The 3 new bytes replace the 5000 old ones with no tail left, and the name matches the
    // lower-case file although it is given in capitals.
    EXPECT_EQ(savefileadr("Q:\\SAVE.BIN", "new", 3), 1);
    EXPECT_EQ(readfile(dir / "save.bin"), "new");
    EXPECT_FALSE(testutil::exists(dir / "SAVE.BIN~"));
    EXPECT_EQ(savefileadr("R:\\nodrive.bin", "x", 1), 0);

    writefile(dir / "empty.bin", "");
    char buf[4] = "abc";
    // An empty file is a success: the address comes back and the buffer is untouched, whereas a
    // missing file gives null.
    EXPECT_EQ(loadfileatadr("Q:\\empty.bin", buf, sizeof buf), buf);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(loadfileatadr("Q:\\game.dat", buf, sizeof buf), nullptr);

    // Caller memory: an exact fit loads, one byte more is refused untouched.
    writefile(dir / "three.bin", "xyz");
    char fit[3] = {0, 0, 0};
    EXPECT_EQ(loadfileatadrq("Q:\\three.bin", fit, 3), fit);
    EXPECT_EQ(std::string(fit, 3), "xyz");
    char small[2] = {'-', '-'};
    EXPECT_EQ(loadfileatadrq("Q:\\three.bin", small, 2), nullptr);
    EXPECT_EQ(std::string(small, 2), "--");
}

TEST_F(SyncFile, QuietFormsGiveZeroAndPublicFormsStop)
{
    EXPECT_EQ(loadfileadr("Q:\\missing.bin", 0), nullptr);
    EXPECT_EQ(filesizeq("Q:\\missing.bin"), 0);
    writefile(dir / "a", "A");
    writefile(dir / "c", "C");
    const char* names[] = {"Q:\\a", "Q:\\b", "Q:\\c"};
    void* res[3];
    // One missing file makes the result 0, but the load goes on past it: the entry for b is null
    // and c is still loaded.
    EXPECT_EQ(scatterloadfileadrq(3, names, res, 0), 0);
    EXPECT_NE(res[0], nullptr);
    EXPECT_EQ(res[1], nullptr);
    EXPECT_NE(res[2], nullptr);
    EXPECT_EQ(scatterloadfileadrq(0, names, res, 0), 0);
    abortonerror = 1;
    // The call ends a child process with code 3, so the test itself goes on. The four backslashes
    // are a regex for one.
    EXPECT_EXIT(loadfileadr("Q:\\missing.bin", 0), testing::ExitedWithCode(3),
                "loadfileadr - unable to open file Q:\\\\missing.bin");
    EXPECT_EXIT(scatterloadfileadr(3, names, res, 0), testing::ExitedWithCode(3),
                "scatterloadfileadr - unable to load file Q:\\\\b");
}

TEST_F(SyncFile, ALoadHookThatRefusesReleasesTheBlock)
{
    writefile(dir / "x.bin", "xyz");
    // The file has been read by the time the hook refuses it, so its block must be freed again.
    loadhook = [](void*, const char*, uint32_t) -> void* { return nullptr; };
    EXPECT_EQ(loadfileadr("Q:\\x.bin", 0), nullptr);
    EXPECT_EQ(blocksnamed("Q:\\x.bin"), 0);
}

TEST_F(SyncFile, BigFileHeadersLoadWholeAndBadOnesAreRefused)
{
    std::vector<std::pair<std::string, std::string>> entries;
    // 300 entries make the directory larger than BIGHEADER_FIRST, so one read of that size cannot
    // hold it.
    for (int i = 0; i < 300; ++i)
        entries.push_back({"entry" + std::to_string(i) + ".bin", std::string(3, char('a' + i % 26))});
    std::string a = testutil::makebig(2, entries);
    ASSERT_GT(bigheadersize(a.data()), BIGHEADER_FIRST);
    writefile(dir / "many.viv", a);
    void* h = loadbigfileheader("Q:\\many.viv", 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(memblocksize(h), bigheadersize(a.data()));
    uint32_t off = 0, size = 0;
    EXPECT_NE(findbigentry(h, "ENTRY299.BIN", 0, &off, &size), nullptr);
    // The offset counts from the start of the big file. 299 % 26 is 13, so the entry holds "nnn".
    EXPECT_EQ(a.substr(off, size), std::string(3, char('a' + 299 % 26)));
    purgememadr(h);

    std::string cut = a.substr(0, 3000);   // directory past the end of the file
    writefile(dir / "cut.viv", cut);
    EXPECT_EQ(loadbigfileheader("Q:\\cut.viv", 0), nullptr);
    writefile(dir / "tiny.viv", "BIG");
    EXPECT_EQ(loadbigfileheader("Q:\\tiny.viv", 0), nullptr);
    EXPECT_EQ(blocksnamed("Q:\\cut.viv") + blocksnamed("Q:\\tiny.viv"), 0);
}

TEST_F(SyncFile, TheCurrentBigFileGetsItsExtension)
{
    writefile(dir / "crowd.viv", testutil::makebig(1, {{"cheer", "CHEER"}}));
    writefile(dir / "crowd.big", testutil::makebig(2, {{"boo", "BOO"}}));
    // Without an extension crowd.viv is chosen, although crowd.big is there too; a name with an
    // extension is taken as given.
    EXPECT_STREQ(setcurrentbigfile("Q:\\crowd"), "Q:\\crowd.viv");
    EXPECT_EQ(fileexists("cheer"), 1);
    EXPECT_STREQ(setcurrentbigfile("Q:\\crowd.big"), "Q:\\crowd.big");
    // Setting another big file replaces the first, whose entries are no longer found.
    EXPECT_EQ(fileexists("cheer"), 0);
    EXPECT_EQ(fileexists("BOO"), 1);
    EXPECT_EQ(setcurrentbigfile(nullptr), nullptr);
    EXPECT_EQ(setcurrentbigfile("Q:\\none"), nullptr);
}

} // namespace
