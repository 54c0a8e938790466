// Child processes and drive letters.
#include <gtest/gtest.h>
#include <signal.h>

#include "platform/drives.h"
#include "platform/process.h"
#include "testutil.h"

namespace {

// Follows children through a timed-out wait, a death by signal, a normal exit and failed starts. A
// timed-out process_wait leaves the child running and still waitable, which the kill and second
// wait rely on.
TEST(Process, BoundedWaitsAndTheCodeOfASignal)
{
    int pid = 0;
    ASSERT_TRUE(plat::process_start("/bin/sleep", {"sleep", "5"}, &pid));
    int code = 0;
    EXPECT_FALSE(plat::process_wait(pid, 30, &code));
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    EXPECT_TRUE(plat::process_wait(pid, -1, &code));
    // A child ended by a signal reports 128 plus its number, as shells do: SIGTERM is 15, so 143.
    EXPECT_EQ(code, 128 + SIGTERM);

    ASSERT_TRUE(plat::process_start("/bin/sh", {"sh", "-c", "exit 3"}, &pid));
    EXPECT_TRUE(plat::process_wait(pid, -1, &code));
    EXPECT_EQ(code, 3);

    std::string err;
    EXPECT_FALSE(plat::process_start("/no/such/program", {"x"}, &pid, &err));
    EXPECT_FALSE(err.empty());
    // A folder exists and may carry execute permission, yet it must not count as a program.
    EXPECT_FALSE(plat::process_start("/tmp", {"x"}, &pid));
    testutil::TempDir dir;
    testutil::writefile(dir / "data", "#!/bin/sh\n");
    EXPECT_EQ(plat::process_findprogram(dir / "data"), "");   // not executable
    EXPECT_FALSE(plat::process_start(dir / "data", {"data"}, &pid));
}

TEST(Drives, LettersKindsAndWindowsForms)
{
    testutil::TempDir dir;
    testutil::ScopedEnv c{"KESTO_DRIVE_C", dir.path.c_str()};
    // D lies inside C's folder, so a path under sub fits both drives; the trailing slash must not
    // affect the match.
    testutil::ScopedEnv d{"KESTO_DRIVE_D", (dir.path + "/sub/").c_str()};
    testutil::ScopedEnv d_type{"KESTO_DRIVETYPE_D", "cdrom"};
    // A kind that drivetype does not know gives DRIVE_UNKNOWN, not a guess.
    testutil::ScopedEnv x_type{"KESTO_DRIVETYPE_C", "floppy"};
    std::vector<char> letters = plat::drivelist();
    ASSERT_GE(letters.size(), 2u);
    EXPECT_EQ(plat::drivetype('d'), plat::DRIVE_CDROM);
    EXPECT_EQ(plat::drivetype('C'), plat::DRIVE_UNKNOWN);
    // The deepest drive folder wins; a drive's own folder is its root.
    EXPECT_EQ(plat::windowspath(dir.path + "/sub/x/y.txt"), "D:\\x\\y.txt");
    EXPECT_EQ(plat::windowspath(dir.path + "/sub"), "D:\\");
    // subway begins with the text of sub but is not inside it, so D must not claim it and C does.
    EXPECT_EQ(plat::windowspath(dir.path + "/subway"), "C:\\subway");
    EXPECT_EQ(plat::windowspath("/elsewhere/a"), "\\elsewhere\\a");
}

} // namespace
