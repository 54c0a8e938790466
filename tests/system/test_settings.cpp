// Start-up defaults.
#include <gtest/gtest.h>

#include <cstring>

#include "7limra/inithal.h"
#include "system/cpuinfo.h"
#include "system/matchset.h"
#include "system/settings.h"

namespace {

TEST(SetupDefaults, ThreeDOptionsBeforeMain)
{
    // The static defaults are in place before any start-up code runs.
    const GameSettings& s = gamesettings;
    // Later tests in this program call SETUP_defaults on the same global, so these checks mean
    // start-up values only as long as none of that has run yet.
    EXPECT_EQ(s.card3d, 0u);
    EXPECT_EQ(s.skydome, 1u);
    EXPECT_EQ(s.shadows, 1u);
    EXPECT_EQ(s.texdetail, 1u);
    EXPECT_EQ(s.lightmaplevel, 2u);
    EXPECT_EQ(s.software, (uint32_t)GLIMRA_DEFAULTSOFTWARE);
    EXPECT_FLOAT_EQ(s.loddist[2], 1200.0f);
    EXPECT_FLOAT_EQ(s.farlimit, 65536.0f);
    // Compares addresses: the pointer must lead to the one shared setupcpuinfo, and a copy with
    // equal contents would fail.
    EXPECT_EQ(s.cpuinfo, &setupcpuinfo);
}

TEST(SetupDefaults, MainPartAndMatchWeather)
{
    // Fills the fields in front of input with a junk pattern, so a default that SETUP_defaults
    // forgot to write shows up as junk instead of passing as a lucky zero.
    memset(&gamesettings, 0x5A, offsetof(GameSettings, input));
    matchsettings = MatchSettings{};
    SETUP_defaults();
    const GameSettings& s = gamesettings;
    EXPECT_EQ(s.gamemode, GAMEMODE_FE);
    EXPECT_EQ(s.displaykind, DISPLAY_NONE);
    EXPECT_EQ(s.gamespeed, SPEED_FAST);
    EXPECT_STREQ(s.stadiumname, "");
    EXPECT_EQ(s.hometeam, 4);
    EXPECT_EQ(s.awayteam, 32);
    EXPECT_EQ(s.halflength, 3u);
    EXPECT_EQ(s.refstrictness, 50u);
    // With flags of 0 or 1, a sum of 4 means all four are on.
    EXPECT_EQ(s.bookings + s.offsides + s.injuries + s.popups, 4u);
    EXPECT_EQ(s.moviesdisabled + s.replaysdisabled + s.playaudiocd + s.cutscenes, 0u);
    EXPECT_EQ(s.lightmapson, 1);
    EXPECT_FLOAT_EQ(s.pmscale[1], 1.0f);
    EXPECT_EQ(s.input, nullptr);

    const MatchSettings& m = matchsettings;
    // ASSERT stops the test on a wrong count before the list is indexed; of nine entries, index 8
    // is the last.
    ASSERT_EQ(m.ndropscount, 9);
    EXPECT_EQ(m.ndrops[2], 50);
    EXPECT_EQ(m.ndrops[8], 10);
    ASSERT_EQ(m.speedscount, 7);
    EXPECT_EQ(m.speeds[1], 10);
    ASSERT_EQ(m.wetnesscount, 7);
    EXPECT_EQ(m.wetness[6], 40);
    ASSERT_EQ(m.windcount, 4);
    EXPECT_EQ(m.wind[3][1], 50);
    EXPECT_EQ(m.dayornight, 2);
}

TEST(SetupDefaults, PacketSwitchAccessors)
{
    SETUP_defaults();
    EXPECT_EQ(SESSION_getreadpackets(), 0u);
    SESSION_setreadpackets(1);
    SESSION_setwritepackets(1);
    EXPECT_EQ(gamesettings.readpackets, 1u);
    EXPECT_EQ(SESSION_getwritepackets(), 1u);
    SETUP_defaults();
    EXPECT_EQ(SESSION_getwritepackets(), 0u);
}

} // namespace
