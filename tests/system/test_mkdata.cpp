// The shell's start-up files from the sample data generator, read back by
// the shell's own readers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "system/cmdfile.h"
#include "system/gamefile.h"
#include "system/regopts.h"
#include "system/settings.h"
#include "testutil.h"

namespace {

TEST(MkdataShell, ReadersAcceptTheSampleFiles)
{
    testutil::TempDir out;
    const std::string cmd = std::string(KESTO_BIN_DIR) + "/mkdata " + out.path + " >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    const std::string olddir = std::filesystem::current_path();
    std::filesystem::current_path(out.path);
    installflags = InstallFlags{1, 1, 1, 1, 1, 1, 1};
    SETUP_init3doptions();
    SETUP_defaults();
    gamesettings.software = 0;
    gamesettings.skydome = 0;
    SETUP_read3doptions();
    EXPECT_EQ(gamesettings.software, 1u);
    EXPECT_EQ(gamesettings.skydome, 1u);
    EXPECT_EQ(gamesettings.shadows, 1u);
    EXPECT_EQ(gamesettings.texdetail, 1u);

    const CmdFileHooks saved = cmdfilehooks;
    cmdfilehooks = CmdFileHooks{};
    EXPECT_EQ(SETUP_readcommandfile("match.cmd"), 1);
    cmdfilehooks = saved;
    std::filesystem::current_path(olddir);
    EXPECT_EQ(gamesettings.gamemode, (uint32_t)GAMEMODE_GAME);
    EXPECT_EQ(gamesettings.displaykind, (uint32_t)DISPLAY_SOFTTRI);
    EXPECT_NE(gamesettings.hometeam, 0);
    EXPECT_NE(gamesettings.awayteam, 0);
    EXPECT_NE(gamesettings.hometeam, gamesettings.awayteam);
    EXPECT_EQ(gamesettings.moviesdisabled, 1u);
}

} // namespace
