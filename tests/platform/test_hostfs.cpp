/*
 * Exercises the host layer against real files in a temporary folder: kinds of entries, listing,
 * removal, whole-file reads and writes, the current folder, name comparison, the environment and
 * the processor's counter. Most file tests first build a small tree with std::filesystem or
 * testutil and then ask the plat functions about it, so that the two views check each other. The
 * current folder and the environment belong to the whole process, so tests that change them put
 * them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/cpu.h"
#include "platform/hostfs.h"
#include "platform/path.h"
#include "platform/process.h"
#include "testutil.h"

namespace fs = std::filesystem;

TEST(HostFs, KindsWithAndWithoutFollowingLinks)
{
    testutil::TempDir dir;
    testutil::writefile(dir / "f.txt", "x");
    fs::create_directory(dir / "sub");
    fs::create_symlink(dir / "sub", dir / "tosub");
    // The target is never created. A link may point at nothing, which gives the one case that is
    // missing when followed and a link when not.
    fs::create_symlink(dir / "gone", dir / "dangling");
    // follow is the kind expected when links are followed, own the kind of the entry itself.
    struct {
        const char* name;
        plat::HostKind follow, own;
    } cases[] = {
        {"f.txt", plat::HOST_FILE, plat::HOST_FILE},
        {"sub", plat::HOST_FOLDER, plat::HOST_FOLDER},
        {"tosub", plat::HOST_FOLDER, plat::HOST_LINK},
        {"dangling", plat::HOST_MISSING, plat::HOST_LINK},
        {"missing", plat::HOST_MISSING, plat::HOST_MISSING},
    };
    for (auto& c : cases) {
        EXPECT_EQ(plat::host_kind(dir / c.name, true), c.follow) << c.name;
        EXPECT_EQ(plat::host_kind(dir / c.name, false), c.own) << c.name;
    }
    EXPECT_EQ(plat::host_kind("", true), plat::HOST_MISSING);

    std::vector<plat::HostEntry> list;
    ASSERT_TRUE(plat::host_list(dir.path, list));
    // A folder is listed in no fixed order, so it is sorted before entries are picked by position:
    // dangling, f.txt, sub, tosub.
    std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.name < b.name; });
    // Four entries means "." and ".." are left out and the dangling link is kept.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].name, "dangling");
    EXPECT_EQ(list[3].name, "tosub");
    // Listing gives the link's own kind, like host_kind with false, so a caller walking a tree can
    // avoid going through it.
    EXPECT_EQ(list[3].kind, plat::HOST_LINK);
    EXPECT_FALSE(plat::host_list(dir / "missing", list));
}

TEST(HostFs, RemovalNeverFollowsALinkNorTakesAFolder)
{
    testutil::TempDir dir;
    fs::create_directory(dir / "sub");
    testutil::writefile(dir / "sub/kept.txt", "k");
    fs::create_symlink(dir / "sub", dir / "tosub");
    EXPECT_FALSE(plat::host_remove(dir / "sub"));
    EXPECT_TRUE(plat::host_remove(dir / "tosub"));
    EXPECT_TRUE(testutil::exists(dir / "sub/kept.txt"));
    EXPECT_FALSE(plat::host_removefolder(dir / "sub"));   // not empty
    EXPECT_TRUE(plat::host_remove(dir / "sub/kept.txt"));
    EXPECT_TRUE(plat::host_removefolder(dir / "sub"));
    // The folder is gone by now: removing something that does not exist reports failure too.
    EXPECT_FALSE(plat::host_remove(dir / "sub"));
}

TEST(HostFs, FoldersAndWholeFiles)
{
    testutil::TempDir dir;
    EXPECT_TRUE(plat::host_makefolder(dir / "new"));
    EXPECT_TRUE(plat::host_makefolder(dir / "new"));   // already there
    testutil::writefile(dir / "file", "x");
    // An existing folder counts as success, but a file of that name does not, because nothing
    // could be put inside it.
    EXPECT_FALSE(plat::host_makefolder(dir / "file"));

    std::string path = dir / "new/data.bin";
    // Longer than 64 KiB, so a transfer that stopped after one such piece would show.
    std::string data(100000, 'q');
    ASSERT_TRUE(plat::host_writefile(path, data, 0640, false));
    std::string back;
    unsigned mode = 0;
    ASSERT_TRUE(plat::host_readfile(path, back, &mode));
    EXPECT_EQ(back, data);
    // Only the permission bits come back, without the file type bits that stat keeps beside them.
    EXPECT_EQ(mode, 0640u);
    // With the last argument true an existing file is not replaced and the call returns false.
    EXPECT_FALSE(plat::host_writefile(path, "other", 0644, true));   // kept
    back.clear();
    plat::host_readfile(path, back);
    EXPECT_EQ(back, data);
    std::vector<plat::HostEntry> list;
    plat::host_list(dir / "new", list);
    EXPECT_EQ(list.size(), 1u);   // no temporary file left
    EXPECT_FALSE(plat::host_readfile(dir / "new", back));   // a folder
}

TEST(HostFs, CurrentFolderAndSystemVersion)
{
    testutil::TempDir dir;
    // Kept for going back before dir is destroyed, so later tests don't run in a deleted folder.
    std::string here = plat::host_curdir();
    ASSERT_FALSE(here.empty());
    ASSERT_TRUE(plat::host_setcurdir(dir.path));
    // The temporary path may lead through a link, while the system reports the resolved folder,
    // hence canonical.
    EXPECT_EQ(fs::path(plat::host_curdir()), fs::canonical(dir.path));
    EXPECT_TRUE(plat::host_setcurdir(here));
    EXPECT_FALSE(plat::host_setcurdir(dir / "missing"));
    std::string name, release;
    ASSERT_TRUE(plat::systemversion(name, release));
    EXPECT_FALSE(name.empty());
    EXPECT_FALSE(release.empty());
}

TEST(HostFs, NamesCompareWithoutAsciiCase)
{
    EXPECT_EQ(plat::casecmp("Setup.EXE", "setup.exe"), 0);
    EXPECT_LT(plat::casecmp("abc", "ABD"), 0);
    EXPECT_GT(plat::casecmp("abcd", "ABC"), 0);
    // Five characters cover "x.TRE" and match; the sixth is '1' against '2'.
    EXPECT_EQ(plat::casencmp("x.TRE1", "x.tre2", 5), 0);
    EXPECT_NE(plat::casencmp("x.TRE1", "x.tre2", 6), 0);
}

TEST(HostFs, EnvironmentIsSetAndRemoved)
{
    testutil::ScopedEnv keep("KESTO_TEST_SETENV", nullptr);
    plat::setenvironment("KESTO_TEST_SETENV", "1.0");
    ASSERT_NE(getenv("KESTO_TEST_SETENV"), nullptr);
    EXPECT_STREQ(getenv("KESTO_TEST_SETENV"), "1.0");
    // An empty value removes the variable: getenv gives null afterwards, not an empty string.
    plat::setenvironment("KESTO_TEST_SETENV", "");
    EXPECT_EQ(getenv("KESTO_TEST_SETENV"), nullptr);
}

#if defined(__x86_64__) || defined(__i386__)
TEST(Cpu, IdentificationAndCounter)
{
    uint32_t r[4] = {};
    ASSERT_TRUE(plat::cpuid(0, r));
    EXPECT_GE(r[0], 1u);   // the highest standard leaf
    // Declarators in one declaration are evaluated in order, so a is read before b. Equal values
    // are allowed.
    uint64_t a = plat::readtsc(), b = plat::readtsc();
    EXPECT_GE(b, a);
}
#endif
