// The per-mode match settings' commit: what reaches the match settings and
// the game-option records, the draws made on each commit, the keep flags of
// the competitions in the options mode, the change test, the choice tables
// and the save question on leaving the options.
#include <set>

#include "Frontend/fesettings.h"
#include "cmn/ticks.h"
#include "fetest.h"
#include "platform/msgbox.h"
#include "system/matchset.h"
#include "system/scenesvc.h"
#include "system/sessionsvc.h"

using namespace fetest;

namespace {

// Each volume the callback receives as (index, volume), in the order of the calls.
std::vector<std::pair<int, int>> heard;

// Puts the friendly mode, first-run options and a freshly applied working record under each test.
// The globals touched here outlive a test, so TearDown has to undo them as well.
struct Settings : FrontEnd {
    MatchSettings before{};
    void SetUp() override
    {
        FrontEnd::SetUp();
        before = matchsettings;
        FE_resetMatchSettings();
        FE_inMatchFlags = 0;
        FE_setGameMode(GAMEMODE_FRIENDLY);
        FE_firstRunOptions(0);
        heard.clear();
        // Nothing after this point in the set-up may report a volume: the volume test compares the
        // list without clearing it first.
        FE_setVolumeCallback([](int which, int volume) { heard.push_back({which, volume}); });
        FE_initMatchSettings();
        // Brings the working record in line with the mode's stored one; the change test expects no
        // difference right after this call. A test that switches the mode and wants that mode's
        // values has to call it again.
        FE_applyMatchSettings();
        plat::msgbox_reset();
        plat::msgbox_quiet(true);
    }
    void TearDown() override
    {
        plat::msgbox_quiet(false);
        plat::msgbox_reset();
        // One test installs a lambda here; left in place, it would go on being called by later
        // commits made inside a match.
        sessionservices.team_setcpulevel = nullptr;
        FE_inMatchFlags = 0;
        FE_resetMatchSettings();
        FE_setGameMode(GAMEMODE_FRIENDLY);
        // Comes after the resets above, so that whatever they write to the match settings is
        // overwritten too.
        matchsettings = before;
        FrontEnd::TearDown();
    }
    static ModeSettings* W() { return FE_workingSettings(); }
    static int get(const ModeSettings* r, ModeField f) { return FE_settingsField(r, f); }
};

TEST_F(Settings, StrictnessChoicesGiveTheirLevelsAndChoiceThreeDraws50To80)
{
    // The match gets the level while the game-option record keeps the choice: choice 1 is stored
    // as 1 but plays as 40.
    for (auto [choice, level] : {std::pair{0, 15}, {1, 40}, {2, 65}}) {
        FE_setSettingsField(W(), MSF_STRICTNESS, choice);
        FE_storeMatchSettings();
        EXPECT_EQ(matchsettings.refstrictness, level) << choice;
        EXPECT_EQ(FE_gameOptions(2)->strictness, choice);
    }
    FE_setSettingsField(W(), MSF_STRICTNESS, 3);
    // The level is drawn, so no single value can be expected. Both bounds are inclusive, and 40
    // commits need to give only two different levels.
    std::set<int> seen;
    for (int i = 0; i < 40; i++) {
        FE_storeMatchSettings();
        EXPECT_GE(matchsettings.refstrictness, 50);
        EXPECT_LE(matchsettings.refstrictness, 80);
        seen.insert(matchsettings.refstrictness);
        // Moves the tick on between commits, so that a draw taken from it can come out
        // differently.
        advanceticks();
    }
    EXPECT_GT(seen.size(), 1u) << "drawn afresh on each commit";
}

TEST_F(Settings, ACommitCarriesTheRulesAndDrawsWeatherDayAndTheHalfLength)
{
    FE_setSettingsField(W(), MSF_SPEED, 2);
    FE_setSettingsField(W(), MSF_OFFSIDES, 0);
    FE_setSettingsField(W(), MSF_RULE1, 1);
    FE_setSettingsField(W(), MSF_LIMITSUBS, 0);
    FE_setSettingsField(W(), MSF_FATIGUE, 0);
    // Chosen only to be overruled: without FE_chooseConditions the commit puts code 1 into the
    // working record, as checked below.
    FE_setSettingsField(W(), MSF_HALFLENGTH, 4);
    FE_setSettingsField(W(), MSF_CAMERA1, 2);
    FE_setSettingsField(W(), MSF_CAMERA2, 1);
    FE_setSettingsField(W(), MSF_EXTRA, 3);
    // The weather for each tick modulo 12. The draw is uneven: 0 and 2 have four places each, 1
    // has two, 3 and 4 one each.
    const uint8_t draw[12] = {3, 2, 2, 0, 0, 1, 1, 0, 0, 2, 2, 4};
    // Read before the commit, as the expected weather and day are worked out from the tick the
    // commit draws with. Tick 7 gives weather draw[7] = 0 and day (7 % 4) & 1 = 1.
    const uint32_t tick = getticks();
    FE_storeMatchSettings();
    const ModeSettings* m = FE_modeSettings(MODESET_FRIENDLY);
    EXPECT_EQ(matchsettings.gamespeed, 2);
    EXPECT_EQ(matchsettings.optionbits & 2u, 0u) << "offsides off";
    // The shift binds tighter than the &, so this tests bit 6 alone.
    EXPECT_EQ(matchsettings.optionbits & 1u << 6, 1u << 6) << "rule switch 1";
    EXPECT_EQ(matchsettings.subsallowed, 0);
    EXPECT_EQ(matchsettings.sprintenergy, 0);
    EXPECT_EQ(matchsettings.halflength, 1) << "code 1 whatever was chosen, as minutes";
    EXPECT_EQ(get(W(), MSF_HALFLENGTH), 1);
    EXPECT_EQ(matchsettings.weather, draw[tick % 12]);
    // The drawn weather is written back to the mode's stored record too, not just to the match.
    EXPECT_EQ(get(m, MSF_WEATHER), draw[tick % 12]);
    EXPECT_EQ(matchsettings.dayornight, (int)(tick % 4) & 1);
    // The two camera choices are packed into one number: 2 and 1 give 2 * 4 + 1 = 9, the value the
    // session test sees split into row 2 and column 1.
    EXPECT_EQ(FE_gameOptions(2)->camera, 9);
    EXPECT_EQ(FE_gameOptions(2)->extraChoice, 3);
    EXPECT_EQ(FE_gameOptions(2)->replays, 1);
    EXPECT_EQ(get(m, MSF_SPEED), 2);
}

// Once a screen that shows them was left, the weather, day or night and
// half length the player chose hold (the list's minutes), commit after
// commit; nothing is drawn any more.
TEST_F(Settings, ChosenConditionsReachTheMatchInsteadOfTheDraws)
{
    // Here the half-length code is looked up in the list, so code 1 means 4 minutes. In the drawn
    // case above, the same code 1 reaches the match as 1.
    const struct {
        int weather, day, code, minutes;
    } cases[] = {{2, 0, 0, 2}, {4, 1, 1, 4}, {1, 0, 4, 10}};
    // Called once for all the cases: the switch from drawn to chosen conditions has to last over
    // every commit below.
    FE_chooseConditions();
    for (const auto& c : cases) {
        FE_setSettingsField(W(), MSF_WEATHER, c.weather);
        FE_setSettingsField(W(), MSF_DAYNIGHT, c.day);
        FE_setSettingsField(W(), MSF_HALFLENGTH, c.code);
        // The second commit, one tick later, would expose a draw that comes back after the first
        // or a code that is converted twice.
        for (int twice = 0; twice < 2; twice++) {
            FE_storeMatchSettings();
            advanceticks();
        }
        const ModeSettings* m = FE_modeSettings(MODESET_FRIENDLY);
        EXPECT_EQ(matchsettings.weather, c.weather);
        EXPECT_EQ(matchsettings.dayornight, c.day);
        EXPECT_EQ(matchsettings.halflength, c.minutes);
        EXPECT_EQ(get(m, MSF_HALFLENGTH), c.code);
        EXPECT_EQ(get(W(), MSF_HALFLENGTH), c.code);
    }
}

TEST_F(Settings, PracticeCommitsNothing)
{
    FE_setGameMode(GAMEMODE_PRACTICE);
    // This changes the working record only. In practice the commit must carry it neither to the
    // friendly record, whose speed stays 0, nor to the match settings.
    FE_setSettingsField(W(), MSF_SPEED, 3);
    FE_storeMatchSettings();
    EXPECT_EQ(get(FE_modeSettings(MODESET_FRIENDLY), MSF_SPEED), 0);
    EXPECT_NE(matchsettings.gamespeed, 3);
}

TEST_F(Settings, VolumesAreHeardAtOnceAndInAMatchTheDifficultyActs)
{
    FE_setSettingsField(W(), MSF_MUSIC, 30);
    FE_setSettingsField(W(), MSF_EFFECTS, 50);
    FE_setSettingsField(W(), MSF_COMMENTARY, 90);
    FE_storeMatchSettings();
    // The callback's indices are 0 interface, 1 music, 2 commentary and 3 effects. The effects
    // setting drives two of them, so its 50 shows up at both 0 and 3.
    const std::vector<std::pair<int, int>> want = {{0, 50}, {1, 30}, {2, 90}, {3, 50}};
    EXPECT_EQ(heard, want) << "interface, music, commentary, effects";
    EXPECT_EQ(FE_keptGameOptions(2)->interfaceVolume, 50);
    EXPECT_EQ(FE_gameOptions(2)->commentaryVolume, 90);

    // Static so that the lambda can use it without a capture. A static outlives the test body,
    // hence the clear before use.
    static std::vector<int> levels;
    levels.clear();
    sessionservices.team_setcpulevel = [](int team) { levels.push_back(team); };
    FE_storeMatchSettings();
    EXPECT_TRUE(levels.empty()) << "outside a match";
    // With this flag set the same commit does more: it sets the computer level for teams 0 and 1,
    // refreshes the kept copy and the scene, and sends the four volumes twice, which makes the 8
    // calls counted below.
    FE_inMatchFlags = FE_INMATCH_OPEN;
    FE_setSettingsField(W(), MSF_SCOREDISPLAY, 0);
    heard.clear();
    FE_storeMatchSettings();
    EXPECT_EQ(levels, (std::vector<int>{0, 1}));
    EXPECT_EQ(FE_keptGameOptions(2)->scoreDisplay, 0) << "the running match reads the kept copy";
    EXPECT_EQ(sceneoptions.score, 0) << "and the scene its bytes";
    EXPECT_EQ(heard.size(), 8u) << "applied twice";
}

TEST_F(Settings, AKeptSeasonRecordKeepsItsDifficultyInTheOptionsMode)
{
    ModeSettings* season = FE_modeSettings(MODESET_SEASON);
    ModeSettings* cup = FE_modeSettings(MODESET_CUSTOMCUP);
    // The season record is marked as keeping its own values, and these are set to 0 so that they
    // differ from the 1 the options mode is about to commit.
    FE_setSettingsField(season, MSF_KEEP, 1);
    FE_setSettingsField(season, MSF_DIFFICULTY, 0);
    FE_setSettingsField(season, MSF_INJURIES, 0);
    FE_setGameMode(GAMEMODE_OPTIONS);
    FE_applyMatchSettings();
    FE_setSettingsField(W(), MSF_DIFFICULTY, 1);
    FE_setSettingsField(W(), MSF_INJURIES, 1);
    // In the options mode one commit reaches the records of several modes. At the flagged season
    // the season's 0 takes the place of the options' 1 and is carried on to the cup after it, so
    // the order of the records matters. The working record must end with its own 1 again.
    FE_storeMatchSettings();
    EXPECT_EQ(get(season, MSF_DIFFICULTY), 0);
    EXPECT_EQ(get(season, MSF_INJURIES), 0);
    EXPECT_EQ(get(cup, MSF_DIFFICULTY), 0) << "the cup after it gets the kept values";
    EXPECT_EQ(get(FE_modeSettings(MODESET_FRIENDLY), MSF_DIFFICULTY), 1);
    EXPECT_EQ(get(FE_modeSettings(MODESET_OPTIONS), MSF_DIFFICULTY), 1);
    EXPECT_EQ(get(FE_modeSettings(MODESET_OPTIONS), MSF_KEEP), 1);
    EXPECT_EQ(get(W(), MSF_DIFFICULTY), 1) << "the working record has the options' values back";
    // A cup with its own keep flag keeps its own.
    FE_setSettingsField(cup, MSF_KEEP, 1);
    FE_setSettingsField(cup, MSF_DIFFICULTY, 2);
    // With two records flagged, each holds its own value through the commit: the cup its 2, the
    // season its 0.
    FE_storeMatchSettings();
    EXPECT_EQ(get(cup, MSF_DIFFICULTY), 2);
    EXPECT_EQ(get(season, MSF_DIFFICULTY), 0);
}

TEST_F(Settings, ChangesAreThoseTheScreensEdit)
{
    EXPECT_EQ(FE_matchSettingsChanged(), 0);
    // One byte of the record, the bits to flip in it, and whether the change test must notice.
    // What counts is decided bit by bit: in byte 4, flipping 0x40 is a change and flipping 0x80 is
    // not.
    struct Case {
        int byte;
        uint8_t bits;
        int changed;
    } cases[] = {{0, 0x01, 1}, {0, 0x40, 0}, {1, 0x80, 1}, {2, 0x80, 1}, {3, 0x80, 0}, {4, 0x40, 1},
                 {4, 0x80, 0}, {5, 0x04, 0}, {5, 0x02, 1}, {8, 0x01, 1}, {9, 0xFF, 0}, {11, 0x01, 1}, {14, 1, 0}};
    for (const Case& c : cases) {
        FE_applyMatchSettings();
        const ModeSettings keep = *W();
        // XOR alters the chosen bits whatever they held, so each case really differs from the
        // stored record, even those expected to report 0.
        W()->bytes[c.byte] ^= c.bits;
        EXPECT_EQ(FE_matchSettingsChanged(), c.changed) << c.byte << " " << (int)c.bits;
        *W() = keep;
    }
}

TEST(ChoiceTables, ValuesAndPositionsWithTheEndRowsFallBack)
{
    EXPECT_EQ(FE_valueToChoice(FE_weatherChoices, 0), 3);
    EXPECT_EQ(FE_valueToChoice(FE_weatherChoices, 4), 2);
    // An unlisted value falls back to position 0, which is also the position of the first listed
    // value, so the caller can't tell the two apart. The other direction can: a position past the
    // end gives -1.
    EXPECT_EQ(FE_valueToChoice(FE_weatherChoices, 3), 0) << "weather 3 has no place in the list";
    EXPECT_EQ(FE_choiceToValue(FE_weatherChoices, 2), 4);
    EXPECT_EQ(FE_choiceToValue(FE_weatherChoices, 9), -1);
    EXPECT_EQ(FE_valueToChoice(FE_dayNightChoices, 2), 0);
    EXPECT_EQ(FE_choiceToValue(FE_dayNightChoices, 1), 1);
    // The round trip shows that each code from 0 to 4 has a row of its own. A missing one would
    // fall back to position 0 and come back as the code listed there.
    for (int code = 0; code <= 4; code++)
        EXPECT_EQ(FE_choiceToValue(FE_halfLengthChoices, FE_valueToChoice(FE_halfLengthChoices, code)), code);
}

TEST_F(Settings, LeavingTheOptionsAsksOnceWhateverTheAnswer)
{
    // The count stands for unsaved changes: leaving asks only when it isn't zero, and asking sets
    // it back to zero.
    settingsChangeCount = 1;
    FE_leaveOptions(id("SC31"));
    EXPECT_TRUE(plat::msgbox_history().empty()) << "still inside the options";
    EXPECT_EQ(settingsChangeCount, 1u);
    FE_leaveOptions(id("SC01"));
    // An ASSERT, because the next line indexes the first entry and must not run on an empty
    // history.
    ASSERT_EQ(plat::msgbox_history().size(), 1u);
    EXPECT_EQ(plat::msgbox_history()[0].text, FE_languageString(444));
    EXPECT_EQ(settingsChangeCount, 0u) << "cleared though the answer was no";
    FE_leaveOptions(id("SC01"));
    EXPECT_EQ(plat::msgbox_history().size(), 1u) << "nothing changed since";
    settingsChangeCount = 2;
    // Inside a match the count must survive along with the silence, so the changes are still there
    // to ask about later.
    FE_inMatchFlags = FE_INMATCH_OPEN;
    FE_leaveOptions(id("SC01"));
    EXPECT_EQ(plat::msgbox_history().size(), 1u) << "inside a match nothing happens";
    EXPECT_EQ(settingsChangeCount, 2u);
}

} // namespace
