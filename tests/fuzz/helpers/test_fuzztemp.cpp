// fuzzrewrite: the one writer of the fuzz targets' files.  It writes over
// a file of its own in place, and never through a link into a folder of
// kept inputs, whatever input it is given.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "fuzz/fuzztemp.h"
#include "testutil.h"

namespace {

ino_t inode(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

bool rewrite(const std::string& path, const std::string& bytes)
{
    return fuzzrewrite(path, bytes.data(), bytes.size());
}

} // namespace

// A kept input reached through a link (a corpus folder copied with hard
// links, or a symbolic link to it) keeps its bytes and size when a target
// writes a longer input under the link's name; the name then holds the input.
TEST(FuzzRewrite, NeverWritesThroughALink)
{
    struct Case {
        const char* what;
        std::function<void(const std::string& kept, const std::string& name)> link;
    };
    const Case cases[] = {
        {"hard link", [](const std::string& kept, const std::string& name) { std::filesystem::create_hard_link(kept, name); }},
        {"symbolic link", [](const std::string& kept, const std::string& name) { std::filesystem::create_symlink(kept, name); }},
    };
    const std::string seed = "a kept input of some bytes", input(5 * seed.size(), 'x');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::TempDir dir;
        const std::string kept = dir / "corpus/mkdata-german", name = dir / "work/0004.fsh";
        testutil::writefile(kept, seed);
        std::filesystem::create_directories(dir / "work");
        c.link(kept, name);
        const ino_t keptinode = inode(kept);
        ASSERT_TRUE(rewrite(name, input));
        EXPECT_EQ(testutil::readfile(kept), seed);
        EXPECT_EQ(inode(kept), keptinode);
        EXPECT_EQ(testutil::readfile(name), input);
        EXPECT_NE(inode(name), keptinode);
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(name)));
        // The next input is written over the new file in place.
        const ino_t made = inode(name);
        ASSERT_TRUE(rewrite(name, "y"));
        EXPECT_EQ(testutil::readfile(name), "y");
        EXPECT_EQ(inode(name), made);
        EXPECT_EQ(testutil::readfile(kept), seed);
    }
}

// A file of its own is written over in place, longer or shorter than before,
// and a missing one is made; a folder in the way is refused, not removed.
TEST(FuzzRewrite, WritesItsOwnFileInPlace)
{
    testutil::TempDir dir;
    const std::string name = dir / "input.bin";
    ASSERT_TRUE(rewrite(name, "first input"));
    const ino_t made = inode(name);
    for (const std::string bytes : {"a much longer second input", "short", ""}) {
        ASSERT_TRUE(rewrite(name, bytes));
        EXPECT_EQ(testutil::readfile(name), bytes);
        EXPECT_EQ(inode(name), made);
    }
    std::filesystem::create_directories(dir / "folder");
    EXPECT_FALSE(rewrite(dir / "folder", "bytes"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
}
