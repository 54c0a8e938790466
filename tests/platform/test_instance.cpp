/*
 * Checks that an instance lock has one holder per name, both within a process and between a parent
 * and its forked child, and that a lock name cannot leave its folder. XDG_RUNTIME_DIR points at a
 * fresh folder, so locks held elsewhere do not disturb the tests. A refused acquire gives null; a
 * granted handle goes back through instance_release.
 */
#include "platform/instance.h"

#include "testutil.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

struct InstanceTest : ::testing::Test {
    testutil::TempDir t;
    testutil::ScopedEnv run{"XDG_RUNTIME_DIR", t.path.c_str()};
};

TEST_F(InstanceTest, SecondHolderIsRefusedUntilTheFirstLetsGo)
{
    plat::InstanceLock* a = plat::instance_acquire("THE_KU_VELTANE_LEAGUE_KESTO");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(plat::instance_acquire("THE_KU_VELTANE_LEAGUE_KESTO"), nullptr);
    plat::InstanceLock* other = plat::instance_acquire("vantrel");
    EXPECT_NE(other, nullptr);
    plat::instance_release(a);
    plat::InstanceLock* b = plat::instance_acquire("THE_KU_VELTANE_LEAGUE_KESTO");
    EXPECT_NE(b, nullptr);
    plat::instance_release(b);
    plat::instance_release(other);
}

TEST_F(InstanceTest, AnotherProcessSeesTheLockAndTheKernelFreesItAtExit)
{
    // ready carries the child's verdict; go keeps the child alive, blocked in read, until the
    // parent has tried the lock.
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    pid_t kid = fork();
    if (kid == 0) {
        plat::InstanceLock* l = plat::instance_acquire("game");
        char c = l ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(go[0], &c, 1);
        _exit(0);   // never releases: the kernel must
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_EQ(plat::instance_acquire("game"), nullptr);
    (void)!write(go[1], &c, 1);
    // Reap the child before trying again: until it is gone its lock may still be held.
    waitpid(kid, nullptr, 0);
    plat::InstanceLock* mine = plat::instance_acquire("game");
    EXPECT_NE(mine, nullptr);
    plat::instance_release(mine);
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        close(fd);
}

TEST_F(InstanceTest, NamesCannotReachOutsideTheLockFolder)
{
    std::string p = plat::instance_lockpath("../../etc/passwd");
    EXPECT_EQ(p.rfind(t.path + "/kesto-", 0), 0u);
    EXPECT_EQ(p.find('/', t.path.size() + 1), std::string::npos);
}

} // namespace
