// The season's small helpers: the user-team cursor, the team buttons, the
// user teams' fixture list in the state block and the screens' text buffer.
#include <gtest/gtest.h>

#include <cstring>

#include "database/season.h"
#include "tournfixture.h"

using namespace tourntest;

namespace {

uint32_t objectid(const char* four)
{
    return (uint32_t)(uint8_t)four[0] | (uint32_t)(uint8_t)four[1] << 8 | (uint32_t)(uint8_t)four[2] << 16 |
           (uint32_t)(uint8_t)four[3] << 24;
}

struct Season : TournTest {
    void TearDown() override
    {
        SeasonUsers none{};
        SEASON_setUsers(&none);
        SEASON_textFree();
        TournTest::TearDown();
    }
};

} // namespace

TEST_F(Season, TheUserTeamCursorWraps)
{
    SeasonUsers u{};
    u.count = 3;
    u.ids[0] = 5;
    u.ids[1] = 9;
    u.ids[2] = 12;
    SEASON_setUsers(&u);
    EXPECT_EQ(SEASON_getUserTeamCount(), 3);
    EXPECT_EQ(SEASON_stepUserTeam(-1), 12) << "back from the first: the last";
    EXPECT_EQ(SEASON_stepUserTeam(1), 5) << "on from the last: the first";
    EXPECT_EQ(SEASON_stepUserTeam(1), 9);
    EXPECT_EQ(SEASON_stepUserTeam(0), 9);
    SeasonUsers none{};
    SEASON_setUsers(&none);
    EXPECT_EQ(SEASON_stepUserTeam(-1), 0) << "no users";
}

TEST_F(Season, TeamButtonsByObjectId)
{
    struct Case {
        const char* id;
        int number;
    };
    for (Case c : {Case{"TM01", 1}, Case{"TM10", 10}, Case{"TM20", 20}, Case{"TM00", 0}, Case{"TM21", 0},
                   Case{"TE07", 0}, Case{"tm10", 0}}) {
        EXPECT_EQ(SEASON_teamButtonNumber(objectid(c.id)), c.number) << c.id;
    }
}

TEST_F(Season, TheFixtureListHoldsNinetyTwoEntries)
{
    clubs();
    ASSERT_EQ(create(4, {1, 2, 3, 4, 5}, 2), 1);
    TOURN_clearTeamFixtureList();
    TOURN_buildTeamFixtureList(rec.get(), 0, 1);
    int one = tournstate.fixtureEntryCount;
    ASSERT_GT(one, 10);
    ASSERT_GT(5 * one, TOURN_FIXTUREENTRIES) << "five teams' fixtures overflow the table";
    for (int i = 0; i < one; i++) {
        const TeamFixtureEntry& e = tournstate.fixtureEntries[i];
        EXPECT_EQ(e.team, 1);
        EXPECT_NE(e.opponent, 1);
    }
    for (int team = 2; team <= 5; team++)
        TOURN_buildTeamFixtureList(rec.get(), 0, team);
    EXPECT_EQ(tournstate.fixtureEntryCount, TOURN_FIXTUREENTRIES) << "later entries dropped";
    EXPECT_EQ(tournstate.fixtureEntries[TOURN_FIXTUREENTRIES - 1].team, (TOURN_FIXTUREENTRIES - 1) / one + 1);
    EXPECT_EQ(tournstate.fixtureEntries[one].team, 2);
    TOURN_buildTeamFixtureList(nullptr, 0, 6);
    TOURN_clearTeamFixtureList();
    EXPECT_EQ(tournstate.fixtureEntryCount, 0);
}

TEST_F(Season, TheTextBufferCursor)
{
    EXPECT_EQ(SEASON_textCursor(), nullptr) << "no buffer";
    SEASON_textNext();
    SEASON_textReserve();
    char* first = SEASON_textCursor();
    ASSERT_NE(first, nullptr);
    strcpy(first, "Alpha");
    SEASON_textNext();
    char* second = SEASON_textCursor();
    EXPECT_EQ(second, first + 6) << "past the text and its terminator";
    // A text running to the end of the buffer stops the cursor there.
    memset(second, 'x', SEASON_TEXTSIZE - 6);
    SEASON_textNext();
    EXPECT_EQ(SEASON_textCursor(), first + SEASON_TEXTSIZE - 1);
    SEASON_textNext();
    EXPECT_EQ(SEASON_textCursor(), first + SEASON_TEXTSIZE - 1);
    SEASON_textReset();
    EXPECT_EQ(SEASON_textCursor(), first);
}
