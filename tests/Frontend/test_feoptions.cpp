// The option screens with their real handlers on the generated layouts:
// the game options (speed bar, difficulty, lists outside a match only),
// the presentation and audio options (volumes heard at once), the rules
// both rules screens share, the friendly set-up's teams, the options
// menu's save question and the pre-match menu's refusal.
#include <filesystem>

#include "Frontend/feoptions.h"
#include "Frontend/fesettings.h"
#include "Frontend/screens/fesc21.h"
#include "Frontend/screens/fesc63.h"
#include "Frontend/screens/fescreens.h"
#include "basescreens.h"
#include "gamefolder.h"
#include "cmn/memstd.h"
#include "database/fcdbview.h"
#include "database/matchside.h"
#include "database/tmng.h"
#include "platform/hostfs.h"
#include "sampledata.h"

using namespace fetest;

namespace {

// Runs the registered screens over a data folder of its own with the database loaded. Most tests
// put values into the settings, enter a screen, press buttons and read back the working settings
// and the objects; leaving the screen is what stores and commits.
struct Options : BaseScreens {
    testutil::TempDir data;
    // Declared after data, so it is destroyed first, while the directory it was entered from still
    // exists.
    GameFolder folder;
    // Static because the callbacks are lambdas without captures. The values outlive a fixture, so
    // SetUp resets both for each test.
    static inline std::vector<std::pair<int, int>> volumes;     // (which, volume) heard
    static inline bool matchOn;

    void SetUp() override
    {
        BaseScreens::SetUp();
        FE_registerScreens();
        // A fatal failure inside enter would otherwise end only that call, and the database would
        // be loaded without its folder.
        ASSERT_NO_FATAL_FAILURE(folder.enter(data / "data"));
        FE_loadDatabase(1);
        FE_resetMatchSettings();
        FE_setGameMode(GAMEMODE_OPTIONS);
        volumes.clear();
        FE_setVolumeCallback([](int which, int volume) { volumes.push_back({which, volume}); });
        // The main menu is not this test's: a bare screen in its place.
        // (Its own file, not the shared sample set's through the link.)
        std::filesystem::remove(data / "data/artingame/fescreens/SC01.lay");
        testutil::writefile(data / "data/artingame/fescreens/SC01.lay",
                            "; SC01\r\n[object]\r\nobjecttype = 4\r\nobjectname = BT01\r\nsubtype = 9\r\n");
        matchOn = false;
        FE_teamFocus = TeamFocus{};
        FE_netMatchPlayed = 0;
    }
    void TearDown() override
    {
        // The hooks and team views are global. They are cleared before the database is unloaded,
        // so no view is left set past that point.
        FE_setVolumeCallback(nullptr);
        inputservices.inmatch = nullptr;
        matchteamsetup[0].view = matchteamsetup[1].view = nullptr;
        FE_unloadDatabase();
        FE_resetMatchSettings();
        BaseScreens::TearDown();
    }
    // The hook reads matchOn at each call. It must be in place before a screen is entered, because
    // the screens choose their objects and links on entry.
    void inmatch()
    {
        matchOn = true;
        inputservices.inmatch = [] { return matchOn ? 1 : 0; };
    }
    // The highlight put on the object, then A.
    void choose(const char* name)
    {
        // The ASSERT leaves only this helper: the test goes on with nothing pressed, and its later
        // checks then fail as well.
        ASSERT_NE(object(name), nullptr) << name;
        FE_highlightObjectOf(FE_getScreen(), object(name));
        press(PADA);
    }
    // Reads the working settings, the ones an open screen edits. What is stored for each mode is
    // reached through FE_modeSettings.
    static int field(ModeField f) { return FE_settingsField(FE_workingSettings(), f); }
    static void setfield(ModeField f, int v) { FE_setSettingsField(FE_workingSettings(), f, v); }
    // False for a missing object, a hidden one, or one whose controller slot is disabled. Slot 0
    // means the object belongs to no slot.
    bool shown(const char* name)
    {
        const FeObject* o = object(name);
        return o && !(o->flags & FEOBJ_HIDDEN) && (!o->f.controllerSlot || FE_isControllerEnabled(o->f.controllerSlot));
    }
    int dialogs(const char* string)
    {
        // Counts the times a dialog with this string was answered in the trace so far. The count
        // adds up over a test, so an expected 1 late in a test also says that nothing was asked
        // earlier.
        const std::string t = traced(), key = std::string(" dialog ") + string + " answer";
        int n = 0;
        for (size_t at = t.find(key); at != std::string::npos; at = t.find(key, at + 1))
            n++;
        return n;
    }
};

constexpr uint32_t PADLEFT = PAD_LEFT, PADRIGHT = PAD_RIGHT, PADDOWN = PAD_DOWN;

// ---- Game options ----

TEST_F(Options, DifficultyStepsDownAndWrapsFromZeroToTwo)
{
    FE_initMatchSettings();
    // Written to the options' stored settings before the screen is entered, since the screen opens
    // on what is stored there; text 51 below shows that the 2 arrived.
    FE_setSettingsField(FE_modeSettings(MODESET_OPTIONS), MSF_DIFFICULTY, 2);
    FE_enterScreen("SC31");
    EXPECT_EQ(FE_getHighlight(), id("BT08"));
    EXPECT_EQ(object("BS01")->f.textId, 51);
    // Each row is the difficulty after a press and the text for it. The text is 53 minus the
    // value: 1 gives 52, 0 gives 53, and the wrap to 2 gives 51 again.
    const int expect[3][2] = {{1, 52}, {0, 53}, {2, 51}};
    for (const auto& e : expect) {
        choose("BT01");
        EXPECT_EQ(field(MSF_DIFFICULTY), e[0]);
        EXPECT_EQ(object("BS01")->f.textId, e[1]);
    }
}

TEST_F(Options, SpeedStopsAtItsEndsPlaysTheArrowOnlyOnAChangeAndBackRestoresIt)
{
    FE_enterScreen("SC31");
    const int start = field(MSF_SPEED);
    choose("BT00");
    ASSERT_TRUE(object("BT00")->flags & FEOBJ_SELECTED);
    // The positions run from 0 to 3, so five presses reach the end from any start and also push
    // against it.
    for (int i = 0; i < 5; i++)
        press(PADRIGHT);
    EXPECT_EQ(field(MSF_SPEED), 3);
    const FeObject *first = object("SB00"), *second = object("SB02"), *knob = object("PL01");
    // The two bar pieces share 160 units: the first grows with the speed as the second shrinks,
    // down to 0 at position 3.
    EXPECT_EQ(first->f.width + second->f.width, 160);
    EXPECT_EQ(second->f.width, 0) << "the whole bar at the last position";
    // The knob's right edge sits at the end of the filled piece. At position 0 that would put it
    // left of the bar, so there it stays at the bar's start.
    EXPECT_EQ(knob->f.x, first->f.x + first->f.width - knob->f.width);
    // Ends the arrow animations of the earlier presses, so that one found afterwards must come
    // from the press just made.
    FECM_stopAll();
    press(PADRIGHT);
    EXPECT_EQ(FECM_findAnim(object("AR02")), nullptr) << "no change, no arrow";
    press(PADLEFT);
    EXPECT_NE(FECM_findAnim(object("AR01")), nullptr);
    for (int i = 0; i < 5; i++)
        press(PADLEFT);
    EXPECT_EQ(field(MSF_SPEED), 0);
    EXPECT_EQ(first->f.width, 0);
    EXPECT_EQ(knob->f.x, first->f.x) << "not moved left at the first position";
    press(PADB);
    EXPECT_EQ(field(MSF_SPEED), start) << "B puts back the speed kept when it was selected";
}

TEST_F(Options, OutsideAMatchTheWeatherListShowsItsChoiceAndLeavingStoresIt)
{
    setfield(MSF_WEATHER, 3);
    FE_initMatchSettings();
    FE_setSettingsField(FE_modeSettings(MODESET_OPTIONS), MSF_WEATHER, 3);
    FE_enterScreen("SC31");
    ASSERT_NE(object("BT06"), nullptr);
    EXPECT_EQ(object("TX06")->f.textId, 244) << "a weather of 3 opens on rain";
    EXPECT_FALSE(shown("IC00")) << "the list is closed at entry";
    choose("BT06");
    EXPECT_TRUE(shown("IC00") && shown("HI01"));
    // The list is open, so the arrows move its choice and not the highlight. The text follows at
    // once, before A confirms.
    press(PADLEFT);                 // left moves the list on
    EXPECT_EQ(object("TX06")->f.textId, 242);
    press(PADA);
    EXPECT_FALSE(shown("IC00"));
    // The button's icon takes over the picture of the chosen list entry.
    EXPECT_EQ(object("IC05")->f.shape, id("IC01"));
    // The choice is stored and the change counted by leaving the screen, not by the A that closed
    // the list.
    FE_changeScreen("SC30");
    EXPECT_EQ(FE_settingsField(FE_modeSettings(MODESET_OPTIONS), MSF_SPEED), field(MSF_SPEED));
    EXPECT_EQ(settingsChangeCount, 1u) << "the changed weather was committed";
}

TEST_F(Options, InsideAMatchTheListsAreGoneAndAWeatherOfThreeComesBackAsRain)
{
    inmatch();
    FE_setGameMode(GAMEMODE_FRIENDLY);
    // Leaving writes back the positions taken at entry: every weather but
    // 3 comes back as it was, 3 as rain, which is a change to commit.
    struct Case {
        int weather, commits;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {3, 1}};
    for (const Case& c : cases) {
        // Every round starts from fresh settings, so a commit counted for one weather can't show
        // up in the next.
        FE_resetMatchSettings();
        FE_initMatchSettings();
        FE_setSettingsField(FE_modeSettings(MODESET_FRIENDLY), MSF_WEATHER, c.weather);
        FE_enterScreen("SC31");
        // Inside a match these objects are taken out altogether: the lookup gives null, where a
        // closed list outside a match merely hides its entries.
        for (const char* gone : {"BT06", "BT07", "IC05", "IC06", "TX06"})
            EXPECT_EQ(object(gone), nullptr) << gone;
        EXPECT_NE(object("BT05"), nullptr);
        FE_changeScreen("SC30");
        EXPECT_EQ(settingsChangeCount, (uint32_t)c.commits) << c.weather;
    }
    EXPECT_EQ(dialogs("444"), 0) << "nothing is asked inside a match";
}

// ---- Presentation and audio ----

TEST_F(Options, VolumesStepByTenStopAtTheirEndsAndAreHeardAtOnce)
{
    FE_enterScreen("SC33");
    EXPECT_EQ(FE_getHighlight(), id("BT10"));
    struct Case {
        const char* button;
        ModeField field;
        int which;              // the volume callback's channel
    } cases[] = {{"BT07", MSF_MUSIC, 1}, {"BT08", MSF_EFFECTS, 3}, {"BT09", MSF_COMMENTARY, 2}};
    for (const Case& c : cases) {
        choose(c.button);
        // A step is ten, so ten presses cover the whole range from 0 to 100 and the other two push
        // against the end.
        for (int i = 0; i < 12; i++)
            press(PADRIGHT);
        EXPECT_EQ(field(c.field), 100) << c.button;
        // Forgets the calls made on the way up, so the list shows what the single press at 100
        // causes: nothing.
        volumes.clear();
        press(PADRIGHT);
        EXPECT_TRUE(volumes.empty()) << c.button << ": nothing changed at 100";
        press(PADLEFT);
        ASSERT_FALSE(volumes.empty());
        // Searched for and not compared as a whole, because a step may set other channels too: the
        // commentary preview also changes the interface's.
        EXPECT_NE(std::find(volumes.begin(), volumes.end(), std::pair{c.which, 90}), volumes.end()) << c.button;
        for (int i = 0; i < 12; i++)
            press(PADLEFT);
        EXPECT_EQ(field(c.field), 0) << c.button;
        // Ends the editing of this volume, so the next button starts as a fresh selection.
        press(PADA);
    }
}

TEST_F(Options, TheCommentaryPreviewPlaysAtTheCommentaryLevelAndTheInterfaceComesBack)
{
    FE_enterScreen("SC33");
    const int effects = field(MSF_EFFECTS);
    choose("BT09");
    // Emptied after the button is chosen, so that only the sounds and volumes caused by the step
    // to the left are looked at.
    banks.clear();
    volumes.clear();
    press(PADLEFT);
    const int commentary = field(MSF_COMMENTARY);
    EXPECT_NE(std::find(banks.begin(), banks.end(), 80 + 12), banks.end()) << "sound 12";
    // The interface at the commentary's level, then its own again.
    std::vector<int> interface;
    // Channel 0 is the interface. The order of its calls is kept, because the last one must be the
    // level put back after the preview.
    for (auto [which, v] : volumes)
        if (which == 0)
            interface.push_back(v);
    ASSERT_GE(interface.size(), 2u);
    EXPECT_NE(std::find(interface.begin(), interface.end(), commentary), interface.end());
    // The interface plays at the effects' level, so that is the value it returns to. The kept
    // options must hold it too, or the preview's temporary level would outlast the preview.
    EXPECT_EQ(interface.back(), effects);
    EXPECT_EQ(FE_keptGameOptions(2)->interfaceVolume, effects);
}

TEST_F(Options, BackOnAVolumeRestoresTheValueKeptWhenItWasSelected)
{
    FE_enterScreen("SC33");
    const int music = field(MSF_MUSIC);
    choose("BT07");
    press(PADLEFT);
    press(PADLEFT);
    press(PADLEFT);
    // Three steps of ten. The stored music volume has to be at least 30 for this to hold, or the
    // steps would stop at 0.
    EXPECT_EQ(field(MSF_MUSIC), music - 30);
    press(PADB);
    EXPECT_EQ(field(MSF_MUSIC), music);
    // The restored value must reach the kept game options as well as the working settings.
    EXPECT_EQ(FE_keptGameOptions(2)->musicVolume, music);
}

TEST_F(Options, CamerasStepUpAndWrapSwitchesToggleWithTheirLook)
{
    FE_enterScreen("SC33");
    setfield(MSF_CAMERA1, 1);
    // Starting from camera 1, the steps go to 2, wrap to 0 and return to 1. The text is 74 plus
    // the value, so 76, 74 and 75.
    for (int expect : {2, 0, 1}) {
        choose("BT15");
        EXPECT_EQ(field(MSF_CAMERA1), expect);
        EXPECT_EQ(object("on30")->f.textId, 74 + expect);
    }
    const int on = field(MSF_SCOREDISPLAY);
    choose("BT03");
    EXPECT_EQ(field(MSF_SCOREDISPLAY), !on);
    // Text 56 with BZ01 is the look of a switch that is off, 55 with BZ00 of one that is on. Which
    // one is expected depends on the state found at entry.
    EXPECT_EQ(object("on03")->f.textId, on ? 56 : 55);
    EXPECT_EQ(object("on03")->f.shape, on ? id("BZ01") : id("BZ00"));
}

// ---- Rules ----

TEST_F(Options, FoulsOffTurnsBookingsOffAndBookingsWaitForFoulsOnBothScreens)
{
    struct Case {
        const char* screen;
        const char *fouls, *bookings, *bookingStatus;
    } cases[] = {{"SC63", "BT05", "BT06", "SW06"}, {"SC32", "BT02", "BT03", "BS03"}};
    for (const Case& c : cases) {
        FE_resetMatchSettings();
        FE_setGameMode(GAMEMODE_OPTIONS);
        FE_enterScreen(c.screen);
        // Set after entry, so both rules are on whatever the screen took from the settings.
        setfield(MSF_FOULS, 1);
        setfield(MSF_BOOKINGS, 1);
        choose(c.fouls);
        EXPECT_EQ(field(MSF_FOULS), 0) << c.screen;
        EXPECT_EQ(field(MSF_BOOKINGS), 0) << c.screen;
        EXPECT_EQ(object(c.bookingStatus)->f.textId, 56) << c.screen;
        choose(c.bookings);
        EXPECT_EQ(field(MSF_BOOKINGS), 0) << c.screen << ": not without fouls";
        // Fouls coming back on doesn't bring bookings with it. If it did, the press on bookings
        // that follows would switch them off and the check for 1 would fail.
        choose(c.fouls);
        choose(c.bookings);
        EXPECT_EQ(field(MSF_BOOKINGS), 1) << c.screen;
        EXPECT_EQ(object(c.bookingStatus)->f.shape, id("BZ00")) << c.screen;
        FE_changeScreen("SC30");
    }
}

TEST_F(Options, InASeasonOrCupTheRulesHideSlotFourAndSkipFromBT05ToBT09)
{
    struct Case {
        uint16_t mode;
        bool hidden;
    } cases[] = {{GAMEMODE_SEASON, true}, {GAMEMODE_CUSTOMCUP, true}, {GAMEMODE_OPTIONS, false},
                 {GAMEMODE_FRIENDLY, false}};
    for (const Case& c : cases) {
        // The mode comes before the entry, because the screen decides on entry whether slot 4 is
        // enabled.
        FE_setGameMode(c.mode);
        FE_enterScreen("SC32");
        EXPECT_EQ(FE_isControllerEnabled(4), c.hidden ? 0 : 1) << c.mode;
        EXPECT_EQ(shown("BT07"), !c.hidden) << c.mode;
        FE_highlightObjectOf(FE_getScreen(), object("BT05"));
        press(PADDOWN);
        // Down from BT05 normally reaches BT06. With slot 4 off the link has to jump to BT09, past
        // the buttons that don't show.
        EXPECT_EQ(FE_getHighlight(), c.hidden ? id("BT09") : id("BT06")) << c.mode;
        FE_changeScreen("SC30");
    }
}

TEST_F(Options, TheListsKeepTheirChoiceAndBackPutsTheOldOneBack)
{
    FE_enterScreen("SC32");
    const int half = field(MSF_HALFLENGTH), strictness = field(MSF_STRICTNESS);
    // Left moves the list on by one, and the final check expects strictness + 1, so the start must
    // not be the last entry, where the list would wrap.
    ASSERT_LT(strictness, 3);
    choose("BT08");
    press(PADLEFT);
    press(PADB);
    EXPECT_FALSE(shown("IC04"));
    choose("BT07");
    // Taken with the list already open, so the difference seen next comes from the arrow alone.
    const uint16_t before = object("TX07")->f.textId;
    press(PADLEFT);
    EXPECT_NE(object("TX07")->f.textId, before);
    press(PADA);
    FE_changeScreen("SC30");
    EXPECT_EQ(field(MSF_HALFLENGTH), half) << "B undid the half length";
    EXPECT_EQ(field(MSF_STRICTNESS), strictness + 1) << "the strictness stays";
}

// ---- Friendly set-up ----

TEST_F(Options, TheFriendlySetUpStepsTeamsInNameOrderAndWraps)
{
    feselection.home = 4;
    feselection.away = 9;
    FE_enterScreen("SC63");
    EXPECT_EQ(FE_getHighlight(), id("BT10"));
    EXPECT_EQ(SC63_team(0), 4);
    EXPECT_EQ(SC63_team(1), 9);
    // The names: sorted, twenty shown, the last four hidden, under "ME99".
    for (int n = 1; n < 20; n++) {
        // Compares each name with the one below it, from TN01 and TN02 up to TN19 and TN20. Equal
        // names would pass too.
        char a[16], b[16];
        snprintf(a, sizeof a, "TN%02d", n);
        snprintf(b, sizeof b, "TN%02d", n + 1);
        EXPECT_LE(strcmp(object(a)->literalText, object(b)->literalText), 0) << n;
    }
    for (const char* hidden : {"TN21", "TN22", "TN23", "TN24", "WW60", "WW67"})
        EXPECT_FALSE(shown(hidden)) << hidden;
    EXPECT_EQ(object("TN99"), nullptr);
    ASSERT_NE(object("ME99"), nullptr);
    EXPECT_EQ(object("TN05")->parent, object("ME99"));
    // TN20 is the last name shown, so down from it must not lead to the hidden TN21.
    EXPECT_EQ(object("TN20")->f.down, 0u);
    // Left from the first team gives the last.
    choose("BT01");
    const int first = TMNG_getTeamIdAt(0, 0);
    const int last = TMNG_getTeamIdAt(0, TMNG_getTeamCount(0) - 1);
    // The team's place in name order, counted from 0. That many steps left from team 4 reach the
    // first team, and one more wraps to the last.
    const int at = TMNG_indexOfTeam(0, 4);
    for (int i = 0; i < at; i++)
        press(PADLEFT);
    EXPECT_EQ(SC63_team(0), first);
    press(PADLEFT);
    EXPECT_EQ(SC63_team(0), last);
    // The button must show the same name as the list. This relies on the sample's last team
    // standing in the twentieth row.
    EXPECT_STREQ(object("BT01")->literalText, object("TN20")->literalText);
    press(PADB);
    EXPECT_EQ(SC63_team(0), 4) << "B puts the team kept at the selection back";
    // A picked name sets the remembered button's team.
    frame(0);
    // The pick carries only the name's id. Which side it changes is decided by the button
    // remembered here, so the frame before it is needed to have BT01 noted.
    EXPECT_EQ(FE_teamFocus.focusObject, id("BT01"));
    FE_sendMessage(FE_getScreen(), FEMSG_MENU_SELECTION, id("TN02"));
    const int second = TMNG_getTeamIdAt(0, 1);
    EXPECT_EQ(SC63_team(0), second);
    FE_changeScreen("SC30");
    EXPECT_EQ(feselection.home, second);
    EXPECT_EQ(FE_teamFocus.focusObject, 0u) << "forgotten on the way anywhere but the profile";
    EXPECT_EQ(dialogs("444"), 0) << "SC63 to SC30 asks nothing";
}

// The arrows go where the names and buttons lie and reach only names
// shown: right from Continue and down from the tenth name go nowhere; the
// list buttons' left and right keep the direction memory.
TEST_F(Options, OnTheFriendlySetUpNoArrowLeadsToAHiddenName)
{
    FE_enterScreen("SC63");
    // Walks the whole pool and the four links of each object. Links of 0 or to an id with no
    // object pass; a failure needs a visible object that leads to a hidden one.
    for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o))
        for (uint32_t link : {o->f.up, o->f.down, o->f.left, o->f.right}) {
            const FeObject* to = link ? FEOBJ_findObject(link) : nullptr;
            EXPECT_FALSE(!(o->flags & FEOBJ_HIDDEN) && to && (to->flags & FEOBJ_HIDDEN))
                << FE_idToName(o->f.id) << " to " << FE_idToName(link);
        }
    EXPECT_EQ(object("TN10")->f.down, 0u);
    for (const char* list : {"BT11", "BT12"}) {
        // This value is no object's id but a marker that asks for the remembered direction, so the
        // lookup in the loop above finds nothing for it.
        EXPECT_EQ(object(list)->f.left, (uint32_t)-8) << list;
        EXPECT_EQ(object(list)->f.right, (uint32_t)-8) << list;
    }
    EXPECT_EQ(object("BT01")->f.right, id("TN01"));
    EXPECT_EQ(object("TN01")->f.left, id("BT01"));
    ASSERT_EQ(FE_getHighlight(), id("BT10"));
    press(PADRIGHT);
    EXPECT_EQ(FE_getHighlight(), id("BT10"));
}

// With no pair chosen in the run the set-up shows the pair the friendly's
// settings remember; the pair it shows when it is left is the selection's,
// which the team choice starts from.
TEST_F(Options, WithNoPairChosenTheSetUpShowsTheRememberedPairAndLeavesItsOwn)
{
    // 0 on both sides means that no pair was chosen. The entry then falls back on the two team
    // fields of the working settings.
    feselection.home = feselection.away = 0;
    FE_setSettingsField(FE_workingSettings(), MSF_HOMETEAM, 9);
    FE_setSettingsField(FE_workingSettings(), MSF_AWAYTEAM, 1);
    FE_enterScreen("SC63");
    EXPECT_EQ(SC63_team(0), 9);
    EXPECT_EQ(SC63_team(1), 1);
    choose("BT01");
    press(PADRIGHT);
    const int home = SC63_team(0);
    // Only the home side was stepped. Leaving must hand on the new home team together with the
    // untouched away team 1.
    EXPECT_NE(home, 9);
    FE_changeScreen("SC30");
    EXPECT_EQ(feselection.home, home);
    EXPECT_EQ(feselection.away, 1);
}

// A held on a team button opens the list of names on that team's name;
// letting A go on another name takes it, and the next hold opens there.
// A team past the names shown opens nothing.
TEST_F(Options, AHeldTeamButtonOpensTheNamesOnItsTeamAndFollowsTheChange)
{
    feselection.home = 4;
    feselection.away = 9;
    FE_enterScreen("SC63");
    // Places in name order, counted from 0. The names on the screen count from TN01, which nameof
    // makes up for: place 0 is TN01.
    const int home = TMNG_indexOfTeam(0, 4), away = TMNG_indexOfTeam(0, 9);
    ASSERT_GE(home, 0);
    ASSERT_LT(home + 1, 20) << "the sample's team 4 has a shown name below it";
    // Starts with an idle frame so that A counts as newly pressed, then holds it until the list
    // opens or 63 frames have passed. It doesn't check the outcome, because for a team beyond the
    // shown names the list must stay shut.
    auto hold = [this](const char* button) {
        FE_highlightObjectOf(FE_getScreen(), object(button));
        frame(0);
        for (int t = 0; t < 63 && !FE_isIconMode(); t++)
            frame(PADA, 1);
    };
    auto nameof = [](int position) {
        char n[16];
        snprintf(n, sizeof n, "TN%02d", position + 1);
        return FE_makeId(n);
    };
    hold("BT02");
    ASSERT_TRUE(FE_isIconMode());
    EXPECT_EQ(FE_getHighlight(), nameof(away)) << "the away team's name";
    frame(0);
    EXPECT_FALSE(FE_isIconMode());
    EXPECT_EQ(SC63_team(1), 9) << "let go on its own name: the same team";
    hold("BT01");
    ASSERT_TRUE(FE_isIconMode());
    EXPECT_EQ(FE_getHighlight(), nameof(home));
    // A stays down while the arrow moves the highlight, since letting go is what makes the choice.
    // The idle frame after it takes the name one row further down.
    frame(PADA | PADDOWN, 1);
    EXPECT_EQ(FE_getHighlight(), nameof(home + 1));
    frame(0);
    EXPECT_FALSE(FE_isIconMode());
    EXPECT_EQ(SC63_team(0), TMNG_getTeamIdAt(0, home + 1));
    EXPECT_EQ(FE_getHighlight(), id("BT01"));
    hold("BT01");
    EXPECT_EQ(FE_getHighlight(), nameof(home + 1)) << "aimed again at the new team";
    frame(0);
    // The arrows move the aim too; past the shown names nothing opens.
    const int n = TMNG_getTeamCount(0);
    choose("BT01");
    // The team now stands at home + 1, so this many steps reach the last place. With 20 teams and
    // home at 5 it is 13 steps, from place 6 to 19.
    for (int i = 0; i < n - 1 - (home + 1); i++)
        press(PADRIGHT);
    press(PADA);
    ASSERT_EQ(SC63_team(0), TMNG_getTeamIdAt(0, n - 1));
    hold("BT01");
    // What to expect depends on the size of the sample: with more than twenty teams the last one
    // has no shown name to open on, otherwise the list opens on its row.
    if (n > 20) {
        EXPECT_FALSE(FE_isIconMode()) << "no name shown for the last team";
    } else {
        ASSERT_TRUE(FE_isIconMode());
        EXPECT_EQ(FE_getHighlight(), nameof(n - 1));
    }
}

// ---- Menus ----

TEST_F(Options, LeavingTheOptionsMenuForTheMainMenuAfterAChangeAsksOnce)
{
    FE_enterScreen("SC30");
    EXPECT_EQ(FE_getHighlight(), id("BT04"));
    FE_changeScreen("SC31");
    // Steps the difficulty, so there is a change to commit when SC31 is left.
    choose("BT01");
    FE_changeScreen("SC30");
    EXPECT_EQ(settingsChangeCount, 1u);
    EXPECT_EQ(dialogs("444"), 0) << "still inside the options";
    // Leaving the options for the main menu is what asks. The question also settles the pending
    // changes: the counter is back at 0 afterwards.
    FE_changeScreen("SC01");
    EXPECT_EQ(dialogs("444"), 1);
    EXPECT_EQ(settingsChangeCount, 0u);
}

TEST_F(Options, FromTheMainMenuTheOptionsLeadToTheMatchOptionsAndTheFriendlySetUp)
{
    // The variant has to be set before the entry, because the buttons' targets are filled in then.
    // The second half changes both the variant and the match state before it enters the menu
    // again.
    FE_setMenuVariant(1);
    FE_enterScreen("SC30");
    EXPECT_EQ(object("BT02")->f.gotoId, FE_makeId("SC63"));
    EXPECT_EQ(object("BT01")->f.gotoId, FE_makeId("SC62"));
    EXPECT_EQ(object("BT04")->f.gotoId, FE_makeId("SC01")) << "between matches Continue leads to the main menu";
    FE_setMenuVariant(0);
    inmatch();
    FE_enterScreen("SC30");
    EXPECT_EQ(object("BT01")->f.gotoId, FE_makeId("SC31"));
    EXPECT_EQ(object("BT04")->f.gotoId, FE_makeId("SC99")) << "over the paused match, back to it";
}

TEST_F(Options, ThePreMatchMenuRefusesTheSetUpWithoutATeam)
{
    FE_setGameMode(GAMEMODE_SEASON);
    FE_enterScreen("SC21");
    FE_highlightObjectOf(FE_getScreen(), object("BT04"));
    // Lets the screen run a frame with the new highlight before the change is tried.
    frame(0);
    // 0 means the change was refused: the screen answers with dialog 398 and stays current, with
    // its highlight where it was.
    EXPECT_EQ(FE_changeScreen("SC22"), 0);
    EXPECT_EQ(dialogs("398"), 1);
    EXPECT_EQ(FE_getHighlight(), id("BT04")) << "the highlight stays";
    EXPECT_STREQ(FE_getScreen()->name, "SC21");
}

} // namespace
