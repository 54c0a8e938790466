// Ratings by game mode and the extra-team lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>


#include "Frontend/ferate.h"
#include "Frontend/festate.h"
#include "database/dbfixture.h"
#include "database/fcdb.h"
#include "database/fcdbview.h"
#include "database/matchside.h"
#include "database/tourn.h"
#include "system/inputsvc.h"

using namespace dbtest;

namespace {

// Fixture with three teams of known strength: team 1 has eleven players with every attribute 15,
// team 2 a mix of 6s and 9s, team 3 nobody. The game mode, the tournament state and the match hook
// are globals shared by the whole program, so SetUp gives them a known start and TearDown puts
// them back for the next test.
struct Ratings : DbTest {
    void SetUp() override
    {
        DbTest::SetUp();
        std::vector<FcdbBuildPlayer> strong, weak;
        for (int i = 0; i < 11; i++) {
            strong.push_back(makeplayer(101 + i, 2, 60, 15));
            // Players 201 to 206 get 6s and 207 to 211 get 9s, so the team's average differs from
            // the rating of each of its players.
            weak.push_back(makeplayer(201 + i, 2, 60, i < 6 ? 6 : 9));
        }
        db.addteam(maketeam(1, idsof(strong)), strong);
        db.addteam(maketeam(2, idsof(weak)), weak);
        db.addteam(maketeam(3, {}), {});
        db.groups = {{1, 0, 0, 0, {1, 2, 3}, "League"}};
        // A fatal failure in SetUp makes gtest skip the test body, so no rating is checked against
        // a database that was not built.
        ASSERT_EQ(db.build(), 1) << FCDB_attachError();
        FE_setGameMode(GAMEMODE_FRIENDLY);
        FE_rawRating = 0;
        tournstate = CompetitionStateBlock{};
    }
    void TearDown() override
    {
        // The match test hangs a pointer to one of its own locals in the squad, so neither the
        // squad entry nor the hook may outlive that test.
        inputservices.inmatch = nullptr;
        MATCHSIDE_clear();
        FE_setGameMode(GAMEMODE_FRIENDLY);
        tournstate = CompetitionStateBlock{};
        DbTest::TearDown();
    }
};

TEST_F(Ratings, TheTenAttributesGiveThePercentage)
{
    EXPECT_EQ(FE_ratePlayer(101), 100) << "ten 15s";
    EXPECT_EQ(FE_ratePlayer(201), 40) << "ten 6s: 60 x 100 / 150";
    EXPECT_EQ(FE_ratePlayer(9999), 0) << "no such player";
    EXPECT_EQ(FE_rateTeam(1), 100);
    // Integer division: six players at 40 and five at 60 make 540, and 540 / 11 gives 49.
    EXPECT_EQ(FE_rateTeam(2), (6 * 40 + 5 * 60) / 11);
    EXPECT_EQ(FE_rateTeam(3), 0) << "an empty squad";
    EXPECT_EQ(FE_rateTeam(77), 0) << "no such team";
}

TEST_F(Ratings, TheSourceFollowsTheModeAndTheUserTeams)
{
    FE_setGameMode(GAMEMODE_SEASON);
    PlayerView v{};
    ASSERT_EQ(FCDB_getPlayer(&v, 201), 1);
    EXPECT_EQ(FE_ratePlayer(201), FCDB_ratePlayer(&v, 0, 0, 0)) << "a computer team's player: by the date";
    // A user team's player: from the scaled attributes, never the date.
    tournstate.userTeams[0].team = 2;
    EXPECT_EQ(FE_isInUserSquad(201), 1);
    EXPECT_EQ(FE_isInUserSquad(101), 0);
    PlayerView s{};
    FCDB_getPlayer(&s, 201);
    FCDB_scaleAttributes(&s);
    int sum = 0;
    // Ten attributes of four bits each sum to 150 at most, so sum * 100 reaches no more than 15000
    // and the cast to 16 bits loses nothing. The cast applies before the division.
    for (int b : {24, 27, 29, 30, 31, 33, 34, 35, 36, 37})
        sum += PV_byte(&s, b) & 15;
    EXPECT_EQ(FE_ratePlayer(201), (uint16_t)(sum * 100) / 150);
    // Team 2 is still a user team here, yet the rating is the friendly's 40: in these modes the
    // owner of the player makes no difference.
    for (uint16_t mode : {GAMEMODE_PRACTICE, GAMEMODE_CUSTOMCUP, GAMEMODE_NOMATCH}) {
        FE_setGameMode(mode);
        EXPECT_EQ(FE_ratePlayer(201), 40) << mode;
    }
}

TEST_F(Ratings, InAMatchTheMatchRatingOfEitherSquad)
{
    inputservices.inmatch = [] { return 1; };
    PlayerView p{};
    p.id = 101;
    p.rating = 77;
    matchteamsetup[1].squad[3] = &p;
    // The mode is still a friendly, where the database would give 100 for this id, so 77 can only
    // come from the squad entry.
    EXPECT_EQ(FE_ratePlayer(101), 77);
    // Player 102 is in the database with 100 as well; the 0 shows that a match does not fall back
    // on it.
    EXPECT_EQ(FE_ratePlayer(102), 0) << "in neither squad";
}

TEST(ExtraTeams, ATypedNameIsFoundWithoutRegardToCase)
{
    FeExtraTeam kept[FE_EXTRATEAMS];
    // The table belongs to the program and the next test checks its real contents, so it is copied
    // here and put back at the end. The checks between are EXPECTs, which let the test run on to
    // that restore.
    std::copy(FE_extraTeams, FE_extraTeams + FE_EXTRATEAMS, kept);
    int a = 1, b = 2;
    FE_extraTeams[0] = {"Kalby Rovers", &a};
    FE_extraTeams[1] = {"Norte", &b};
    FE_extraTeams[2] = {nullptr, nullptr};
    FE_extraTeams[3] = {"Hidden", &a};
    EXPECT_EQ(FE_findExtraTeam("kalby ROVERS"), &a);
    EXPECT_EQ(FE_findExtraTeam("NORTE"), &b);
    EXPECT_EQ(FE_findExtraTeam("Nort"), nullptr);
    EXPECT_EQ(FE_findExtraTeam("Hidden"), nullptr) << "the table ends at the entry without a name";
    EXPECT_EQ(FE_findExtraTeam(nullptr), nullptr);
    std::copy(kept, kept + FE_EXTRATEAMS, FE_extraTeams);
}

// The program's own table: eight teams, each with a name for every squad
// place, found by their names however typed.
TEST(ExtraTeams, TheBuiltInTableHoldsEightTeamsWithAFullSquadOfNames)
{
    std::set<std::string> teams;
    for (const FeExtraTeam& e : FE_extraTeams) {
        ASSERT_NE(e.name, nullptr);
        teams.insert(e.name);
        const auto* names = static_cast<const char* const*>(e.record);
        ASSERT_NE(names, nullptr) << e.name;
        std::set<std::string> distinct;
        for (int i = 0; i < FCDB_RECORDSQUAD; i++) {
            ASSERT_NE(names[i], nullptr) << e.name << " " << i;
            EXPECT_GT(strlen(names[i]), 0u) << e.name << " " << i;
            // Strictly less, so that the name and its NUL both fit the surname field.
            EXPECT_LT(strlen(names[i]), sizeof PlayerView{}.surname) << names[i];
            distinct.insert(names[i]);
        }
        EXPECT_EQ(distinct.size(), (size_t)FCDB_RECORDSQUAD) << e.name;
        std::string upper = e.name;
        for (char& c : upper)
            c = (char)toupper((unsigned char)c);
        EXPECT_EQ(FE_findExtraTeam(upper.c_str()), e.record) << "as the name keyboard types it";
    }
    // A set drops duplicates, so a full count proves that no two teams share a name.
    EXPECT_EQ(teams.size(), (size_t)FE_EXTRATEAMS);
}

} // namespace
