/*
 * Checks a Windows-style file layer against real folders on the host. Tests that go to disk make a
 * temporary folder and point drive Q at it through an environment variable; drive R, where set up,
 * is given none and serves as the missing drive. Files are prepared and read back with host
 * helpers, so the layer's results are compared with what the disk really holds. The handle tests
 * share a fixture whose table of eight slots is built before and freed after each test.
 */
#include "win/winfile.h"

#include "platform/file.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testutil::readfile;
using testutil::writefile;

struct FileLayer : ::testing::Test {
    // Declared before the drive setting, which takes its path: members are built in this order.
    testutil::TempDir dir;
    testutil::ScopedEnv drive{"KESTO_DRIVE_Q", dir.path.c_str()};
    testutil::ScopedEnv nodrive{"KESTO_DRIVE_R", nullptr};
    void SetUp() override { initfiletable(8); }
    void TearDown() override { freefiletable(); }
    int32_t open(const std::string& name, uint32_t flags, uint32_t unit = 0)
    {
        // Neither the failure value nor a real handle, so a failed fileopen must itself store 0
        // for the check below to hold.
        int32_t h = 7;
        int ok = fileopen(name.c_str(), flags, unit, &h);
        EXPECT_EQ(ok != 0, h != 0);
        return h;
    }
};

TEST_F(FileLayer, WindowsNamesOpenThroughTheDriveWithoutRegardToCase)
{
    writefile(dir / "dataingame/camera.scr", "script");
    int32_t h = open("Q:\\DATAINGAME\\CAMERA.SCR", FO_READ | FO_SHAREREAD);
    ASSERT_LT(h, 0);
    EXPECT_EQ(filedrive(h), 'Q' - 64);
    char buf[16] = {};
    EXPECT_EQ(fileread(h, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "script");
    EXPECT_EQ(fileclose(h), 1);
    EXPECT_EQ(fileclose(h), 0);   // the slot is free again
}

TEST(FileFlags, DispositionAndUnitTables)
{
    // FO_CREATE alone insists on a new file; with FO_TRUNCATE it replaces whatever is there, and
    // FO_TRUNCATE without it needs an existing file.
    struct { uint32_t flags; int disp; } disp[] = {
        {FO_READ, plat::DISP_OPEN_EXISTING},
        {FO_READ | FO_WRITE | FO_CREATE, plat::DISP_CREATE_NEW},
        {FO_READ | FO_WRITE | FO_CREATE | FO_TRUNCATE, plat::DISP_CREATE_ALWAYS},
        {FO_WRITE | FO_TRUNCATE, plat::DISP_TRUNCATE_EXISTING},
    };
    for (auto& c : disp)
        EXPECT_EQ(filedisposition(c.flags), c.disp) << c.flags;
    // A zero on either side gives the default of 16384. Otherwise the first number is rounded up
    // to a multiple of the second: 5000 by 2048 takes three, 6144.
    struct { uint32_t asked, bps, unit; } units[] = {
        {0, 512, 16384}, {4096, 0, 16384}, {100, 512, 512}, {512, 512, 512},
        {513, 512, 1024}, {8192, 2048, 8192}, {5000, 2048, 6144},
    };
    for (auto& c : units)
        EXPECT_EQ(fileunit(c.asked, c.bps), c.unit) << c.asked << " " << c.bps;
}

TEST_F(FileLayer, DispositionsAgainstTheDiskAndTheirErrors)
{
    writefile(dir / "old.bin", "0123456789");
    // The rows run in order on one folder and build on each other: the third empties old.bin, and
    // new.bin has to be missing for the fourth and fifth before the sixth creates it.
    struct {
        const char* name;
        uint32_t flags;
        bool opens;
        int error;
        const char* after;   // content afterwards (null: no file)
    } cases[] = {
        {"Q:\\old.bin", FO_READ | FO_WRITE | FO_CREATE, false, plat::FERR_FILE_EXISTS, "0123456789"},
        {"Q:\\old.bin", FO_READ | FO_WRITE, true, 0, "0123456789"},
        {"Q:\\old.bin", FO_READ | FO_WRITE | FO_CREATE | FO_TRUNCATE, true, 0, ""},
        {"Q:\\new.bin", FO_READ | FO_WRITE | FO_TRUNCATE, false, plat::FERR_FILE_NOT_FOUND, nullptr},
        {"Q:\\new.bin", FO_READ, false, plat::FERR_FILE_NOT_FOUND, nullptr},
        {"Q:\\new.bin", FO_READ | FO_WRITE | FO_CREATE, true, 0, ""},
        {"R:\\x.bin", FO_READ, false, plat::FERR_PATH_NOT_FOUND, nullptr},
        {"Q:\\", FO_READ, false, plat::FERR_ACCESS_DENIED, nullptr},
    };
    for (auto& c : cases) {
        // Cleared so that an error left by an earlier row cannot pass for this one's.
        plat::setlasterror(0);
        int32_t h = open(c.name, c.flags);
        EXPECT_EQ(h != 0, c.opens) << c.name << " " << c.flags;
        if (!c.opens) {
            EXPECT_EQ(plat::lasterror(), c.error) << c.name;
        }
        fileclose(h);
        if (c.after && c.name[3] != 0) {
            EXPECT_EQ(readfile(dir / (c.name + 3)), c.after) << c.name;
        }
    }
}

TEST(FileErrors, ErrnoMapsToTheLayersCodes)
{
    struct { int e, code; } cases[] = {
        {0, 0}, {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {EACCES, 5}, {EBADF, 6},
        {EEXIST, 80}, {ENOSPC, 112}, {ENAMETOOLONG, 123}, {EAGAIN, 997}, {EIO, 31},
    };
    for (auto& c : cases)
        EXPECT_EQ(plat::errorfromerrno(c.e), c.code) << c.e;
}

TEST_F(FileLayer, ReadsStopAtTheEndAndWritesGrowPlainFiles)
{
    std::string data(20000, 0);
    // The pattern repeats only after 256 bytes, so data shifted by less than that fails the
    // comparison.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    writefile(dir / "big.bin", data);
    int32_t h = open("q:\\BIG.BIN", FO_READ | FO_WRITE);
    std::vector<char> buf(40000);
    EXPECT_EQ(fileread(h, buf.data(), 40000), 20000);
    EXPECT_EQ(memcmp(buf.data(), data.data(), 20000), 0);
    EXPECT_EQ(fileread(h, buf.data(), 10), 0);
    EXPECT_EQ(filetell(h), 20000);
    EXPECT_TRUE(fileseek(h, 19990));
    EXPECT_EQ(fileread(h, buf.data(), 100), 10);
    EXPECT_TRUE(fileseek(h, 50000));   // clamped to the size
    EXPECT_EQ(filetell(h), 20000);
    // The clamped position is the end of the file, so the write appends: 20000 + 4 = 20004.
    EXPECT_EQ(filewrite(h, "tail", 4), 4);
    int32_t size = 0;
    fileinfo(h, nullptr, nullptr, &size);
    EXPECT_EQ(size, 20004);
    EXPECT_TRUE(fileseek(h, 100));
    // Cuts the file at the current position, which is why the seek to 100 comes first.
    EXPECT_EQ(filesetend(h, 0), 1);
    fileinfo(h, nullptr, nullptr, &size);
    EXPECT_EQ(size, 100);
    fileclose(h);
    EXPECT_EQ(readfile(dir / "big.bin").size(), 100u);
}

TEST_F(FileLayer, MappedFilesNeverGrowAndMemoryFilesStayInTheirRange)
{
    writefile(dir / "map.bin", "abcdef");
    int32_t h = open("Q:\\map.bin", FO_READ | FO_WRITE | FO_MAP);
    ASSERT_NE(filemapaddress(h), nullptr);
    EXPECT_TRUE(fileseek(h, 4));
    // The mapping is six bytes long; from 4 only X and Y fit, and the rest is dropped.
    EXPECT_EQ(filewrite(h, "XYZW", 4), 2);
    EXPECT_EQ(filesetend(h, 0), 0);
    fileclose(h);
    EXPECT_EQ(readfile(dir / "map.bin"), "abcdXY");

    // An empty file cannot be mapped: it works unmapped.
    writefile(dir / "empty.bin", "");
    h = open("Q:\\empty.bin", FO_READ | FO_MAP);
    uint32_t flags = 0;
    fileinfo(h, &flags, nullptr, nullptr);
    EXPECT_EQ(flags & FO_MAP, 0u);
    fileclose(h);

    const char mem[] = "0123456789";
    // The range starts two bytes in and is four long, so the read of 16 yields 2345 and stops
    // although the array goes on. The 3 is the drive number filedrive reports.
    ASSERT_EQ(filememopen(mem + 2, 4, 3, 0, &h), 1);
    EXPECT_EQ(filedrive(h), 3);
    char buf[16] = {};
    EXPECT_EQ(fileread(h, buf, 16), 4);
    EXPECT_STREQ(buf, "2345");
    fileclose(h);
}

TEST_F(FileLayer, HandlesAreComplementedSlotsAndAFullTableFailsQuietly)
{
    writefile(dir / "a", "a");
    std::vector<int32_t> hs;
    for (int i = 0; i < 8; ++i)
        hs.push_back(open("Q:\\a", FO_READ));
    // Slot i is handed out as its complement, -1 - i, so the eight handles run from -1 to -8 and 0
    // stays free to mean failure.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(hs[i], -1 - i);
    EXPECT_EQ(open("Q:\\a", FO_READ), 0);
    // None of these names a slot: -9 would be slot 8, one past the table. The null buffer needs a
    // bad handle to be turned away before the memory is touched.
    for (int32_t h : {0, 1, -9, 12345})
        EXPECT_EQ(fileread(h, nullptr, 4), 0);
}

TEST(FilePaths, RootsAndDrives)
{
    testutil::TempDir dir;
    testutil::ScopedEnv q{"KESTO_DRIVE_Q", dir.path.c_str()};
    testutil::ScopedEnv r{"KESTO_DRIVE_R", nullptr};
    // A share's root takes in server and share with the separator after them; a path with nothing
    // beyond its root, or with no root, comes back whole.
    struct { const char* path; const char* root; } roots[] = {
        {"C:\\games\\x.dat", "C:\\"},
        {"\\\\server\\share\\dir\\x", "\\\\server\\share\\"},
        {"//server/share", "//server/share"},
        {"noseparator", "noseparator"},
    };
    char root[FILE_MAXPATH];
    for (auto& c : roots) {
        pathroot(c.path, root);
        EXPECT_STREQ(root, c.root) << c.path;
    }
    EXPECT_EQ(pathdrive("q:\\data\\x"), 'Q' - 64);
    EXPECT_EQ(pathdriveletter("big.viv|entry"), 0);
    EXPECT_EQ(drivefrompath("Q:\\data\\x", root), 'Q');
    EXPECT_STREQ(root, "Q:\\");
    EXPECT_EQ(drivefrompath("R:\\data", root), 0);
    EXPECT_EQ(drivefrompath("\\\\server\\share\\x", root), 0);
    EXPECT_GT(diskfreespace("Q:\\"), 0u);
    EXPECT_EQ(diskfreespace("R:\\"), 0u);

    writefile(dir / "Data/Camera.SCR", "");
    char full[FILE_MAXPATH];
    // The parent step is resolved and the last part takes the spelling on disk, while drive and
    // folder keep the caller's: DATA stays although the disk has Data.
    EXPECT_EQ(fullpathname("q:\\data\\..\\DATA\\camera.scr", full, sizeof full), 1);
    EXPECT_STREQ(full, "q:\\DATA\\Camera.SCR");
    EXPECT_EQ(fullpathname("R:\\x", full, sizeof full), 0);
    EXPECT_STREQ(full, "R:\\x");
}

TEST(FileFind, WildcardSearchInOneFolder)
{
    testutil::TempDir dir;
    testutil::ScopedEnv q{"KESTO_DRIVE_Q", dir.path.c_str()};
    writefile(dir / "saves/ONE.SAV", "1");
    writefile(dir / "saves/two.sav", "22");
    writefile(dir / "saves/three.txt", "333");
    FINDREC rec;
    std::vector<std::string> names;
    for (int ok = filefindfirst("Q:\\SAVES\\*.sav", &rec); ok; ok = filefindnext(&rec)) {
        names.push_back(rec.name);
        EXPECT_EQ(rec.attributes, 0x80u);
        EXPECT_EQ(rec.size, rec.name[0] == 'O' ? 1u : 2u);
    }
    filefindclose(&rec);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ONE.SAV", "two.sav"}));
    EXPECT_EQ(filefindfirst("Q:\\saves\\*.bmp", &rec), 0);
    EXPECT_EQ(filefindfirst("Q:\\nofolder\\*", &rec), 0);
}

// The search lists names sorted without regard to case, as the original
// file system did, whatever order the folder holds them in.
TEST(FileFind, NamesComeSortedWithoutRegardToCase)
{
    testutil::TempDir dir;
    testutil::ScopedEnv q{"KESTO_DRIVE_Q", dir.path.c_str()};
    // Plain byte order would put the capitals first. Without case, a full stop still comes before
    // a digit, so alpha.ASF precedes ALPHA0.asf.
    for (const char* n : {"zeta.asf", "Beta.asf", "alpha.ASF", "beta2.asf", "ALPHA0.asf", "gamma.asf"})
        writefile(dir / (std::string("musc/") + n), "x");
    FINDREC rec;
    std::vector<std::string> names;
    for (int ok = filefindfirst("Q:\\musc\\*.asf", &rec); ok; ok = filefindnext(&rec))
        names.push_back(rec.name);
    filefindclose(&rec);
    EXPECT_EQ(names, (std::vector<std::string>{"alpha.ASF", "ALPHA0.asf", "Beta.asf", "beta2.asf", "gamma.asf",
                                               "zeta.asf"}));
}

} // namespace
