// Front-end state: game mode, competition slots, the fixture list, the
// mode settings, dialogs, objects and the floppy drive.
#include <gtest/gtest.h>

#include <memory>

#include "Frontend/fedialog.h"
#include "Frontend/fefixture.h"
#include "Frontend/feobj.h"
#include "Frontend/fesettings.h"
#include "Frontend/festate.h"
#include "Frontend/loadsave.h"
#include "database/tournfixture.h"
#include "platform/msgbox.h"
#include "system/matchset.h"
#include "testutil.h"

// Drives the front end's free functions and checks the state they leave behind: the current
// competition, the fixture view, the per-mode settings records, the dialog answers and the floppy
// root. Much of that state is global and outlives a test, so the tests that change the mode, the
// slots or the side map put them back at their end. The fixture list tests build a competition
// first and then read the shared fefixtureview.
TEST(FeState, CompetitionSlots)
{
    auto league = std::make_unique<Competition>();
    auto cup = std::make_unique<Competition>();
    FE_setCompetitionSlot(0, league.get());
    FE_setCompetitionSlot(1, cup.get());
    FE_selectCompetition(1);
    EXPECT_EQ(FE_getCompetition(), cup.get());
    EXPECT_EQ(TOURN_getActiveSlot(), 1);
    // 2 is no slot: both the current competition and the tournament code's active slot have to
    // stay on the cup.
    FE_selectCompetition(2);
    EXPECT_EQ(FE_getCompetition(), cup.get()) << "any other value changes nothing";
    EXPECT_EQ(TOURN_getActiveSlot(), 1);
    FE_selectCompetition(0);
    EXPECT_EQ(FE_getCompetition(), league.get());
    EXPECT_EQ(TOURN_getActiveSlot(), 0);
    // Emptying the slots also keeps the front end from holding pointers to the two competitions,
    // which are freed when the test returns.
    FE_setCompetitionSlot(0, nullptr);
    EXPECT_EQ(FE_getCompetition(), nullptr) << "a freed current slot is no longer current";
    FE_setCompetitionSlot(1, nullptr);
    FE_setGameMode(GAMEMODE_SEASON);
    EXPECT_EQ(FE_getGameMode(), 26);
    FE_setGameMode(GAMEMODE_FRIENDLY);
}

TEST(FeState, SideMapAndProfiles)
{
    // The first reads count on the map being untouched, which is why the test sets side 1 back to
    // -1 below. Index 2 also reads as -1.
    EXPECT_EQ(FE_getSideMap(0), -1);
    EXPECT_EQ(FE_getSideMap(1), -1);
    EXPECT_EQ(FE_getSideMap(2), -1);
    FE_setSideMap(1, 3);
    EXPECT_EQ(FE_getSideMap(1), 3);
    FE_setSideMap(1, -1);
    EXPECT_NE(FE_getUserProfile(0, 3), nullptr);
    // The table has slots 0 to 3, so 4 is the first one past it.
    EXPECT_EQ(FE_getUserProfile(0, 4), nullptr);
    EXPECT_EQ(FE_getUserProfile(1, 0), nullptr) << "no imported image";
}

// The base fixture supplies the clubs, the create call and the competition record in rec.
struct FixtureList : tourntest::TournTest {};

TEST_F(FixtureList, EveryFixtureOfADateAndTheEndMarker)
{
    clubs();
    // The 4 comes back as the view's kind, and team 3 is the one whose game is marked with user 1.
    ASSERT_EQ(create(4, {3}), 1);
    // Months count from 0 here: 7 is August.
    int n = FE_buildFixtureList(rec.get(), 14, 7, 0);
    ASSERT_EQ(n, 8) << "eight games on Saturday 14 August";
    EXPECT_EQ(fefixtureview.count, 8);
    // The marker sits in the row after the last game, at index count, so the row array needs one
    // row more than the games it shows.
    EXPECT_EQ(fefixtureview.rows[8].user, FE_FIXTUREEND);
    EXPECT_EQ(fefixtureview.kind, 4);
    for (int i = 0; i < 8; i++) {
        const FeFixtureRow& r = fefixtureview.rows[i];
        EXPECT_EQ(r.user, r.home == 3 || r.away == 3 ? 1 : 0);
        EXPECT_EQ(r.played, 0);
    }
    // A date without fixtures, and no competition at all.
    EXPECT_EQ(FE_buildFixtureList(rec.get(), 1, 0, 0), 0);
    // An empty list still writes the marker, into row 0, over the eight games of the list before
    // it.
    EXPECT_EQ(fefixtureview.rows[0].user, FE_FIXTUREEND);
    EXPECT_EQ(FE_buildFixtureList(nullptr, 14, 7, 0), 0);
    EXPECT_EQ(fefixtureview.rows[0].user, FE_FIXTUREEND);
    EXPECT_EQ(FE_resetFixtureView(), 0);
    EXPECT_EQ(fefixtureview.count, 0);
}

TEST_F(FixtureList, ResultsOnceTheFixturesArePlayed)
{
    clubs();
    ASSERT_EQ(create(4, {3}), 1);
    // The season is played out before the list is built, so the rows are made from fixtures that
    // have results.
    tourntest::playout(rec.get());
    ASSERT_EQ(FE_buildFixtureList(rec.get(), 14, 7, 0), 8);
    for (int i = 0; i < 8; i++) {
        const FeFixtureRow& r = fefixtureview.rows[i];
        EXPECT_EQ(r.played, 1);
        const Fixture* f = nullptr;
        // A row is traced to its fixture by the ordered pair of teams; the return game has the two
        // swapped and does not match.
        for (const Fixture& x : rec->body.fixtures)
            if (x.home == r.home && x.away == r.away)
                f = &x;
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(r.homeGoals, f->homeGoals);
        EXPECT_EQ(r.awayGoals, f->awayGoals);
    }
}

TEST(FeSettings, DefaultsOnceThenTheCurrentModesRecord)
{
    FE_resetMatchSettings();
    // These values must stand before the first init, which copies them into the four mode records.
    // The 4 minutes are stored as code 1.
    matchsettings.gamespeed = 2;
    matchsettings.difficulty = 1;
    matchsettings.halflength = 4;
    matchsettings.optionbits = 0x1 | 0x2 | 0x40 | 0x400;
    FE_initMatchSettings();
    for (int which = 0; which < 4; which++) {
        const ModeSettings* r = FE_modeSettings(which);
        EXPECT_EQ(FE_settingsField(r, MSF_HOMETEAM), 9);
        EXPECT_EQ(FE_settingsField(r, MSF_AWAYTEAM), 1);
        EXPECT_EQ(FE_settingsField(r, MSF_SPEED), 2);
        EXPECT_EQ(FE_settingsField(r, MSF_DIFFICULTY), 1);
        EXPECT_EQ(FE_settingsField(r, MSF_HALFLENGTH), 1);
        EXPECT_EQ(FE_settingsField(r, MSF_BOOKINGS), 1);
        EXPECT_EQ(FE_settingsField(r, MSF_OFFSIDES), 1);
        EXPECT_EQ(FE_settingsField(r, MSF_RULE1), 1);
        EXPECT_EQ(FE_settingsField(r, MSF_FOULS), 0);
        EXPECT_EQ(FE_settingsField(r, MSF_REPLAYS), 1);
        EXPECT_EQ(FE_settingsField(r, MSF_MUSIC), 70);
    }
    // A second init with speed 3 must leave the records at 2.
    matchsettings.gamespeed = 3;
    FE_initMatchSettings();
    EXPECT_EQ(FE_settingsField(FE_modeSettings(MODESET_SEASON), MSF_SPEED), 2) << "once a run";

    ModeSettings* season = FE_modeSettings(MODESET_SEASON);
    // The values differ from the defaults checked above, so a field that was not copied would
    // show.
    FE_setSettingsField(season, MSF_SPEED, 1);
    FE_setSettingsField(season, MSF_HOMETEAM, 12);
    FE_setSettingsField(season, MSF_EXTRA, 3);
    FE_setSettingsField(season, MSF_KEEP, 1);
    FE_setSettingsField(season, MSF_COMMENTARY, 30);
    FE_setGameMode(GAMEMODE_SEASON);
    FE_applyMatchSettings();
    // The pointer is fetched once and read again after the second apply, so it has to go on naming
    // the same working record.
    const ModeSettings* w = FE_workingSettings();
    EXPECT_EQ(FE_settingsField(w, MSF_SPEED), 1);
    EXPECT_EQ(FE_settingsField(w, MSF_HOMETEAM), 12);
    EXPECT_EQ(FE_settingsField(w, MSF_EXTRA), 3);
    EXPECT_EQ(FE_settingsField(w, MSF_COMMENTARY), 30);
    EXPECT_EQ(FE_settingsField(w, MSF_KEEP), 0) << "the keep flag is not copied";
    FE_setGameMode(GAMEMODE_PRACTICE);
    FE_applyMatchSettings();
    // Speed 2 is the friendly record's untouched default; the season's 1 has been replaced.
    EXPECT_EQ(FE_settingsField(w, MSF_SPEED), 2) << "practice uses the friendly record";
    FE_setGameMode(GAMEMODE_FRIENDLY);
}

TEST(FeSettings, HalfLengthCodesAndFieldBounds)
{
    struct Case {
        // From 2 minutes up the code is half the minutes less one: 10 gives 5 - 1 = 4. Shorter and
        // negative lengths stop at 0.
        int minutes, code;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {4, 1}, {6, 2}, {10, 4}, {-3, 0}};
    for (const Case& c : cases) {
        ModeSettings r{};
        matchsettings.halflength = c.minutes;
        FE_defaultModeSettings(&r);
        EXPECT_EQ(FE_settingsField(&r, MSF_HALFLENGTH), c.code) << c.minutes;
    }
    ModeSettings r{};
    // The field is three bits wide: 0xFF is cut to 7, and byte 1 as a whole reads 7, so no
    // neighbouring bit was set.
    FE_setSettingsField(&r, MSF_WEATHER, 0xFF);
    EXPECT_EQ(FE_settingsField(&r, MSF_WEATHER), 7);
    EXPECT_EQ(r.bytes[1], 7) << "a field keeps to its bits";
    // MSF_FIELDS is used as a field number past the real ones; byte 14 must stay 0.
    FE_setSettingsField(&r, MSF_FIELDS, 1);
    // Sixteen-bit fields are stored low byte first, 0x34 and then 0x12.
    FE_setSettingsField(&r, MSF_AWAYTEAM, 0x1234);
    EXPECT_EQ(r.bytes[12], 0x34);
    EXPECT_EQ(r.bytes[13], 0x12);
    EXPECT_EQ(r.bytes[14], 0) << "past the 14 saved bytes";
}

// Quiet boxes let the questions be answered without a user. The reset on both sides keeps one
// test's script and history out of the next.
struct Dialog : ::testing::Test {
    void SetUp() override
    {
        plat::msgbox_reset();
        plat::msgbox_quiet(true);
    }
    void TearDown() override
    {
        plat::msgbox_reset();
        plat::msgbox_quiet(false);
    }
};

TEST_F(Dialog, HeadlessQuestionsAnswerTheSafeButton)
{
    // With no scripted answer the second button of a yes/no box is taken, which comes back as 0.
    EXPECT_EQ(FE_showDialog("Save the changes?", 3), 0);
    auto shown = plat::msgbox_history();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Save the changes?");
    EXPECT_EQ(shown[0].type & plat::MB_TYPEMASK, (unsigned)plat::MB_YESNO);
    plat::msgbox_script({plat::IDYES});
    EXPECT_EQ(FE_showDialog("Quit?", 35), 1) << "the first button";
    EXPECT_EQ(FE_showDialog("The save file is damaged", 4), 1) << "one button";
    EXPECT_EQ(FE_showDialog("\"Quoted\"", 1), 1);
    EXPECT_EQ(plat::msgbox_history().back().text, "Quoted");
    // The same unanswered question gave 0 above; the raw choice is the button's index counted from
    // 0, so the second button is 1.
    EXPECT_EQ(FE_showDialog("raw", 3 | DLG_RAWCHOICE), 1) << "the raw choice of the second button";
    EXPECT_EQ(FE_showDialog("working", DLG_PROGRESS), 1);
    FE_setDialogButtons("Ja", "Nein");
    EXPECT_STREQ(FE_dialogButton(1), "Nein");
    EXPECT_STREQ(FE_dialogButton(2), "");
}

TEST(FeObjects, NoneWithoutAPool)
{
    EXPECT_EQ(FEOBJ_findObject(FEOBJ_id("TE07")), nullptr);
    EXPECT_EQ(FEOBJ_findObject(0), nullptr);
    // The first character goes into the lowest byte: 'T' is 0x54 at the bottom and '7' is 0x37 at
    // the top.
    EXPECT_EQ(FEOBJ_id("TE07"), 0x37304554u);
}

TEST(FeFloppy, DriveAElseB)
{
    testutil::TempDir a, b;
    {
        // A null value stands for an unmapped drive. The inner blocks end each pair of settings
        // before the next pair is made.
        testutil::ScopedEnv ea("KESTO_DRIVE_A", nullptr), eb("KESTO_DRIVE_B", nullptr);
        EXPECT_EQ(LOADSAVE_findFloppyDrive(), 0);
        EXPECT_STREQ(LOADSAVE_floppyRoot(), "");
    }
    {
        testutil::ScopedEnv ea("KESTO_DRIVE_A", nullptr), eb("KESTO_DRIVE_B", b.path.c_str());
        EXPECT_EQ(LOADSAVE_findFloppyDrive(), 1);
        EXPECT_STREQ(LOADSAVE_floppyRoot(), "b:\\");
        EXPECT_GT(LOADSAVE_floppyFreeSpace(), 0u);
    }
    {
        // With both mapped, drive A is taken. The result is still 1: it says that a drive was
        // found, not which one.
        testutil::ScopedEnv ea("KESTO_DRIVE_A", a.path.c_str()), eb("KESTO_DRIVE_B", b.path.c_str());
        EXPECT_EQ(LOADSAVE_findFloppyDrive(), 1);
        EXPECT_STREQ(LOADSAVE_floppyRoot(), "a:\\");
    }
    {
        // Finding a drive looks at the mapping alone, so a folder that does not exist still
        // counts, with no free space.
        testutil::ScopedEnv ea("KESTO_DRIVE_A", "/nonexistent/kesto-floppy"), eb("KESTO_DRIVE_B", nullptr);
        EXPECT_EQ(LOADSAVE_findFloppyDrive(), 1) << "mapped, if empty";
        EXPECT_EQ(LOADSAVE_floppyFreeSpace(), 0u);
    }
}
