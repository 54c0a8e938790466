// The test programs' temporary folders: made under $TMPDIR, and gone after
// a death test whose child ends inside its statement, whichever way the
// child was started; a forked child never takes its parent's folder.
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using testutil::TempDir;

int entries(const std::string& dir)
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir))
        n++;
    return n;
}

// A child that makes a folder of its own, writes in it and ends the way a
// fatal stop does; the folder it made before the statement as well.
void makeandexit()
{
    TempDir mine;
    testutil::writefile(mine / "f", "x");
    exit(3);
}

TEST(TempDirDeathTest, AChildsFoldersGoWithItAndTheParentsStay)
{
    const std::string was = GTEST_FLAG_GET(death_test_style);
    for (const char* style : {"threadsafe", "fast"}) {
        SCOPED_TRACE(style);
        TempDir outer;
        testutil::ScopedEnv tmp{"TMPDIR", outer.path.c_str()};
        GTEST_FLAG_SET(death_test_style, style);
        TempDir parents;
        testutil::writefile(parents / "kept", "k");
        EXPECT_EQ(parents.path.rfind(outer.path + "/kesto-test-", 0), 0u) << "made under $TMPDIR";
        EXPECT_EXIT(makeandexit(), testing::ExitedWithCode(3), "");
        EXPECT_EQ(testutil::readfile(parents / "kept"), "k") << "the parent's folder stays";
        EXPECT_EQ(entries(outer.path), 1) << "only the parent's folder is left";
    }
    GTEST_FLAG_SET(death_test_style, was);
}

} // namespace
