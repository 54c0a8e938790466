// The season's small helpers: the user-team cursor, the team buttons, the
// user teams' fixture list in the state block and the screens' text buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "Frontend/festate.h"
#include "database/loadsave.h"
#include "database/season.h"
#include "platform/msgbox.h"
#include "testutil.h"
#include "tournfixture.h"

using namespace tourntest;

namespace {

// Exercises the season helpers, which all work on global state: the list of user teams with its
// cursor, the fixture entries in tournstate, one text buffer and the save image. Each test sets up
// the part it needs, and the fixture's TearDown() empties the user list and frees the text buffer
// before the base class cleans up the tournament. The function below builds the ids for the button
// test by packing four characters with the first in the lowest byte, so "TM01" becomes 0x31304D54;
// the casts to uint8_t keep a negative char from spreading into the higher bytes.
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
    // A step of 0 gives the current team without moving the cursor.
    EXPECT_EQ(SEASON_stepUserTeam(0), 9);
    SeasonUsers none{};
    SEASON_setUsers(&none);
    // With an empty list there is no team to wrap to, and the answer is 0.
    EXPECT_EQ(SEASON_stepUserTeam(-1), 0) << "no users";
}

TEST_F(Season, TeamButtonsByObjectId)
{
    struct Case {
        const char* id;
        int number;
    };
    // Only an upper-case TM followed by 01 to 20 is a team button; 0 stands for everything else,
    // TM00 included.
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
    // Makes sure the rest of the test really overflows the table; with fewer fixtures the check
    // for dropped entries would prove nothing.
    ASSERT_GT(5 * one, TOURN_FIXTUREENTRIES) << "five teams' fixtures overflow the table";
    for (int i = 0; i < one; i++) {
        const TeamFixtureEntry& e = tournstate.fixtureEntries[i];
        EXPECT_EQ(e.team, 1);
        EXPECT_NE(e.opponent, 1);
    }
    for (int team = 2; team <= 5; team++)
        TOURN_buildTeamFixtureList(rec.get(), 0, team);
    EXPECT_EQ(tournstate.fixtureEntryCount, TOURN_FIXTUREENTRIES) << "later entries dropped";
    // Teams are appended in order with the same number of entries, so entry i belongs to team i /
    // one + 1. With 20 entries a team and a table of 92, the last index 91 gives 91 / 20 + 1 = 5.
    EXPECT_EQ(tournstate.fixtureEntries[TOURN_FIXTUREENTRIES - 1].team, (TOURN_FIXTUREENTRIES - 1) / one + 1);
    EXPECT_EQ(tournstate.fixtureEntries[one].team, 2);
    // The call without a competition only has to return; the clear after it brings the count to 0
    // in any case.
    TOURN_buildTeamFixtureList(nullptr, 0, 6);
    TOURN_clearTeamFixtureList();
    EXPECT_EQ(tournstate.fixtureEntryCount, 0);
}

TEST_F(Season, TheTextBufferCursor)
{
    EXPECT_EQ(SEASON_textCursor(), nullptr) << "no buffer";
    // Stepping before the buffer is reserved must do no harm.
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
    // The fill has overwritten everything from second to the buffer's end, so no terminator is
    // left to find. The cursor must stop on the last byte, not one past it, and stay there when
    // stepped again.
    SEASON_textNext();
    EXPECT_EQ(SEASON_textCursor(), first + SEASON_TEXTSIZE - 1);
    SEASON_textNext();
    EXPECT_EQ(SEASON_textCursor(), first + SEASON_TEXTSIZE - 1);
    SEASON_textReset();
    EXPECT_EQ(SEASON_textCursor(), first);
}

// Autosaving a custom cup: written after a match day; when the tables no
// longer fit the state block's data area nothing is written (status 7)
// and the old file stays as it was.
TEST_F(Season, AnAutosaveThatDoesNotFitKeepsTheOldFile)
{
    // Room for 200 transfers.
    FCDB_free();
    FCDB_freeStats();
    FCDB_init(0, 0, 0, 200, 0, 0, 0, 7000);
    FCDB_reserveStats(0, 0);
    clubs();
    testutil::TempDir game;
    auto old = std::filesystem::current_path();
    // The save file's path is relative to the working directory, so the test moves into a
    // temporary one and leaves the real saves alone.
    std::filesystem::current_path(game.path);
    plat::msgbox_quiet(true);
    LOADSAVE_freeImage();
    // The new directory holds no save file yet; an image has to come back all the same.
    ASSERT_NE(LOADSAVE_readSaveFile(), nullptr);
    ASSERT_EQ(tourntest::startcustomcup(3), 1);
    tournstate.saveSlot = 1;
    // autoSave() returns false here and also in the failing case below, so only the status tells
    // the two apart.
    EXPECT_FALSE(LOADSAVE_autoSave());
    EXPECT_EQ(LOADSAVE_getStatus(), SAVE_OK);
    std::string path = game / "Save/savefile.bin";
    const std::string before = testutil::readfile(path);
    ASSERT_EQ(before.size(), 37416u);
    EXPECT_EQ(((const SaveImage*)before.data())->cups[1].inUse, 1);

    FcdbTable* sheets = FCDB_getTable(FCDB_TSHEETS);
    FcdbTable* transfers = FCDB_getTable(FCDB_TTRANSFERS);
    // Fills the table to its last slot. The assertion inside also ends the loop if an insert
    // fails, which would otherwise leave a free slot and run on for ever.
    for (int id = 1; FCDB_freeSlots(sheets) > 0; id++)
        ASSERT_GE(FCDB_findOrInsert(sheets, (uint32_t)id), 0);
    for (int i = 0; FCDB_freeSlots(transfers) > 0; i++)
        ASSERT_GE(FCDB_insertRecord(transfers, (uint32_t)(101 + i)), 0);
    Competition* cup = FE_getCompetitionSlot(1);
    ASSERT_NE(cup, nullptr);
    // Keeps 20 teams and gives 17 players of each a statistics record, 340 in all, on top of the
    // full tables. Player ids are team * 100 + p, so player 5 of team 3 is 305.
    for (int team = 1; team <= 20; team++) {
        TOURN_keepTeam(cup, (uint16_t)team);
        for (int p = 1; p <= 17; p++)
            dbtest::setstats(team * 100 + p, 1, 1, team);
    }
    EXPECT_FALSE(LOADSAVE_autoSave());
    EXPECT_EQ(LOADSAVE_getStatus(), SAVE_NOWRITE);
    EXPECT_EQ(testutil::readfile(path), before) << "the old file kept";

    SEASON_free();
    LOADSAVE_freeImage();
    plat::msgbox_quiet(false);
    // Leaves the temporary directory before game goes out of scope at the end of the test.
    std::filesystem::current_path(old);
}
