// User profiles: which user a trophy goes to, and the trophy counters of
// the front end's table and of an imported one.
#include <gtest/gtest.h>

#include <cstring>

#include "Frontend/festate.h"
#include "database/matchside.h"
#include "database/profile.h"

namespace {

// Checks how a trophy finds its user: the team id is looked up in the two match sides' views, the
// side map turns that side into a user number, and the counter in that user's profile in table 0
// goes up. All of this is global state, so SetUp() zeroes the profiles and starts with team 12 at
// home for user 0 and team 30 away with no user (-1). Tests then change the map or the views
// before they ask. TearDown() resets the globals because the views they were given are members of
// the fixture and die with it.
struct Profiles : ::testing::Test {
    TeamView home{}, away{};
    void SetUp() override
    {
        MATCHSIDE_clear();
        for (int n = 0; n < PROFILE_USERS; n++)
            memset(FE_getUserProfile(0, n), 0, sizeof(UserProfile));
        FE_setImportedProfiles(nullptr);
        home.id = 12;
        away.id = 30;
        matchteamsetup[0].view = &home;
        matchteamsetup[1].view = &away;
        FE_setSideMap(0, 0);
        FE_setSideMap(1, -1);
    }
    void TearDown() override
    {
        MATCHSIDE_clear();
        FE_setSideMap(0, -1);
        FE_setSideMap(1, -1);
        FE_setImportedProfiles(nullptr);
    }
};

} // namespace

TEST_F(Profiles, NoUserOnASideWinsNothing)
{
    EXPECT_EQ(PROFILE_findByTeam(30), -1);
    // With no user to credit, the add calls return null in place of a counter's address, and no
    // profile changes.
    EXPECT_EQ(PROFILE_addKnockout32Win(30), nullptr);
    for (int n = 0; n < PROFILE_USERS; n++)
        EXPECT_EQ(PROFILE_getKnockout32Wins(0, n), 0);
    EXPECT_EQ(PROFILE_findByTeam(44), -1) << "a team in neither view";
    EXPECT_EQ(PROFILE_addLeagueTitle(44), nullptr);
    matchteamsetup[0].view = nullptr;
    matchteamsetup[1].view = nullptr;
    EXPECT_EQ(PROFILE_findByTeam(12), -1) << "no team views";
}

TEST_F(Profiles, WithTwoUsersOnlyTheHomeSidesUserGainsTheHomeTeamsTrophy)
{
    // User 2 takes the away side: the map holds user numbers, which need not equal the side's
    // number.
    FE_setSideMap(1, 2);
    EXPECT_EQ(PROFILE_findByTeam(12), 0);
    EXPECT_EQ(PROFILE_findByTeam(30), 2);
    uint16_t* c = PROFILE_addLeagueTitle(12);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c, &FE_getUserProfile(0, 0)->leagueTitles);
    EXPECT_EQ(PROFILE_getLeagueTitles(0, 0), 1);
    EXPECT_EQ(PROFILE_getLeagueTitles(0, 2), 0);
    PROFILE_addKind17Win(30);
    PROFILE_addKnockout8Win(30);
    PROFILE_addSingleFinalWin(30);
    EXPECT_EQ(PROFILE_getKind17Wins(0, 2), 1);
    EXPECT_EQ(PROFILE_getKnockout8Wins(0, 2), 1);
    EXPECT_EQ(PROFILE_getSingleFinalWins(0, 2), 1);
    EXPECT_EQ(PROFILE_getKind17Wins(0, 0), 0);
    // The counters are 16-bit and wrap.
    FE_getUserProfile(0, 0)->leagueTitles = 0xFFFF;
    // 0xFFFF + 1 is 0x10000, of which 16 bits keep 0.
    PROFILE_addLeagueTitle(12);
    EXPECT_EQ(PROFILE_getLeagueTitles(0, 0), 0);
}

TEST_F(Profiles, SideMapEntriesOutsideTheUsersCountAsNone)
{
    // User numbers run from 0 to 3, so 4 is the first one past the end; negative values other than
    // -1 must also count as no user.
    for (int bad : {4, 7, 100, -2, -128}) {
        FE_setSideMap(0, bad);
        EXPECT_EQ(PROFILE_findByTeam(12), -1) << bad;
        EXPECT_EQ(PROFILE_addLeagueTitle(12), nullptr) << bad;
    }
}

TEST_F(Profiles, TableOneReadsAnImportedImage)
{
    EXPECT_EQ(PROFILE_getKnockout8Wins(1, 2), 0) << "nothing imported yet";
    UserProfile imported[PROFILE_USERS] = {};
    imported[2].knockout8Wins = 5;
    imported[3].leagueTitles = 2;
    FE_setImportedProfiles(imported);
    EXPECT_EQ(PROFILE_getKnockout8Wins(1, 2), 5);
    EXPECT_EQ(PROFILE_getLeagueTitles(1, 3), 2);
    EXPECT_EQ(PROFILE_getLeagueTitles(0, 3), 0);
    // A user or a table out of range reads as 0.
    EXPECT_EQ(PROFILE_getLeagueTitles(1, 4), 0);
    EXPECT_EQ(PROFILE_getLeagueTitles(2, 0), 0);
    // Trophies always go to table 0.
    PROFILE_addKnockout32Win(12);
    // Team 12 belongs to user 0, so entry 0 is the one that would have changed had the win gone to
    // the imported table.
    EXPECT_EQ(imported[0].knockout32Wins, 0);
    EXPECT_EQ(PROFILE_getKnockout32Wins(0, 0), 1);
}

TEST_F(Profiles, TheRecordIsAFileFormat)
{
    UserProfile p{};
    p.leagueTitles = 0x0102;
    p.singleFinalWins = 0x0304;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&p);
    // The low byte comes first: 0x0102 is stored as 02 at offset 204 and 01 at 205. Moving a field
    // in UserProfile shifts these offsets and breaks files already written.
    EXPECT_EQ(b[204], 0x02);
    EXPECT_EQ(b[205], 0x01);
    EXPECT_EQ(b[212], 0x04);
}
