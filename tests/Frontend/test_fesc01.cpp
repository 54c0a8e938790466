// The main menu with its real handler on the generated layout: the
// chooser's rows by the slots in use, the new name typed on its keyboard
// (ten characters, '_' for '^', no leading space, refusals), the delete
// question, the game mode set by the next screen, slot names read no
// further than their ten bytes, and the quit question answered no.
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>

#include "Frontend/fesettings.h"
#include "Frontend/screens/fesc01.h"
#include "Frontend/screens/fescreens.h"
#include "basescreens.h"
#include "gamefolder.h"
#include "keyboard.h"
#include "cmn/memstd.h"
#include "database/loadsave.h"
#include "database/matchside.h"
#include "platform/hostfs.h"
#include "sampledata.h"

using namespace fetest;

namespace {

struct MainMenu : BaseScreens {
    testutil::TempDir data;
    GameFolder folder;
    // The typewriter's keys, one a call, from the keyboard tests' queue.
    std::deque<uint32_t>& keys = KeyboardScreen::keys;
    std::unique_ptr<CDirectInput> input;
    CDirectInput* savedInput = nullptr;

    void SetUp() override
    {
        BaseScreens::SetUp();
        FE_registerScreens();
        ASSERT_NO_FATAL_FAILURE(folder.enter(data / "data"));
        FE_loadDatabase(1);
        FE_resetMatchSettings();
        savedInput = gamesettings.input;
        input = std::make_unique<CDirectInput>();
        input->joystickcount = 1;
        gamesettings.input = input.get();
        keys.clear();
        setkeysource(KeyboardScreen::nextkey);
        LOADSAVE_freeImage();
        ASSERT_NE(LOADSAVE_readSaveFile(), nullptr);
        if (!std::filesystem::exists(data / "data/artingame/fescreens/SC01.lay"))
            GTEST_SKIP() << "the sample data has no main menu";
        FE_enterScreen("SC01");
    }
    void TearDown() override
    {
        setkeysource(nullptr);
        gamesettings.input = savedInput;
        LOADSAVE_freeImage();
        FE_unloadDatabase();
        FE_resetMatchSettings();
        BaseScreens::TearDown();
    }
    // A saved slot of the kind with a name.
    static void use(int kind, int slot, const char* name)
    {
        SaveImage* image = LOADSAVE_getImage();
        uint8_t* inUse = kind == 1 ? &image->seasons[slot].inUse : &image->cups[slot].inUse;
        uint8_t* stored = kind == 1 ? image->seasons[slot].state.name : image->cups[slot].state.name;
        *inUse = 1;
        memset(stored, 0, 10);
        memcpy(stored, name, strnlen(name, 10));
    }
    void open(const char* button)
    {
        FE_highlightObjectOf(FE_getScreen(), object(button));
        press(PADA);
        frame(0);
    }
    // A bare layout for a screen the sample data does not have yet.
    void bare(const char* name)
    {
        const std::string at = data / ("data/artingame/fescreens/" + std::string(name) + ".lay");
        if (!std::filesystem::exists(at))
            testutil::writefile(at, "; bare\r\n[object]\r\nobjecttype = 4\r\nobjectname = BT01\r\n");
    }
    void type(const std::string& text)
    {
        for (char c : text) {
            keys.push_back((uint8_t)c);
            frame(0);
            frame(0);
        }
    }
};

constexpr uint32_t PADUP = PAD_UP, PADDOWN = PAD_DOWN, PADLEFT = PAD_LEFT, PADRIGHT = PAD_RIGHT;

TEST_F(MainMenu, TheRowsThatCanBeChosenFollowTheSlotsInUse)
{
    struct Case {
        const char* what;
        int used;                   // 0 none, 1 the first, 3 both
        bool rows[4];
        int opensOn, afterUp, afterDown;
    };
    const Case cases[] = {
        {"none used: only the new row, down stays", 0, {true, false, false, false}, 0, 0, 0},
        {"one used: the new row, its slot and delete", 1, {true, true, false, true}, 0, 0, 3},
        {"both used: no new row, up stays on row 1", 3, {false, true, true, true}, 1, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int slot = 0; slot < 2; slot++)
            if (c.used & (1 << slot))
                use(1, slot, slot ? "SECOND" : "FIRST");
        FE_enterScreen("SC01");
        open("BT02");
        ASSERT_EQ(SC01_chooser().step, 1);
        EXPECT_EQ(SC01_chooser().kind, 1);
        for (int row = 0; row < 4; row++)
            EXPECT_EQ(SC01_rowAvailable(row) != 0, c.rows[row]) << "row " << row;
        EXPECT_EQ(SC01_chooser().selected, c.opensOn);
        press(PADUP);
        EXPECT_EQ(SC01_chooser().selected, c.afterUp);
        press(PADDOWN);
        press(PADDOWN);
        EXPECT_EQ(SC01_chooser().selected, c.afterDown);
        // B closes the chooser and gives the menu its highlight back.
        press(PADB);
        EXPECT_EQ(SC01_chooser().step, 0);
        EXPECT_EQ(FE_getHighlight(), id("BT02"));
        LOADSAVE_defaultImage(LOADSAVE_getImage(), 0);
    }
}

TEST_F(MainMenu, SlotNamesShowTenCharactersAtMost)
{
    SaveImage* image = LOADSAVE_getImage();
    image->cups[1].inUse = 1;
    memset(image->cups[1].state.name, 'Q', 10);
    image->cups[1].state.saveSlot = 'Z';   // the byte after the name is no terminator
    FE_enterScreen("SC01");
    open("BT03");
    EXPECT_EQ(SC01_chooser().kind, 2);
    EXPECT_STREQ(SC01_chooser().slotText[1], "QQQQQQQQQQ\n");
    EXPECT_STREQ(SC01_chooser().slotText[0], "");
    EXPECT_EQ(object("BT21")->f.textId, 294) << "a new custom cup";
}

TEST_F(MainMenu, ANewNameTakesTenCharactersTheUnderscoreAsCaretAndNoLeadingSpace)
{
    open("BT02");
    press(PADA);
    ASSERT_EQ(SC01_chooser().step, 2);
    frame(0);
    type(" ");
    EXPECT_STREQ(SC01_chooser().name, "") << "no space first";
    type("ab_");
    EXPECT_STREQ(SC01_chooser().name, "AB^");
    type("\b\b\b\b");
    EXPECT_STREQ(SC01_chooser().name, "") << "the delete key on an empty name does nothing";
    type("ABCDEFGHIJK");
    EXPECT_STREQ(SC01_chooser().name, "ABCDEFGHIJ") << "the eleventh character is refused";
    // The pad goes on from the last key typed: down from the delete key
    // (bottom row) wraps to the top row's F; select types it.
    type("\b");
    EXPECT_EQ(SC01_chooser().row, 5);
    EXPECT_EQ(SC01_chooser().column, 5);
    press(PADDOWN);
    press(PADA);
    EXPECT_STREQ(SC01_chooser().name, "ABCDEFGHIF");
    EXPECT_EQ(SC01_chooser().row, 0);
    EXPECT_EQ(SC01_chooser().column, 5);
    // Up from the top row wraps to the bottom one.
    press(PADUP);
    EXPECT_EQ(SC01_chooser().row, 5);
    // B leaves the keyboard for the rows.
    press(PADB);
    EXPECT_EQ(SC01_chooser().step, 1);
    EXPECT_EQ(SC01_chooser().selected, 0);
}

TEST_F(MainMenu, ANameOfSpacesOrTheOtherSlotsNameIsRefusedAndTheKeyboardStays)
{
    use(1, 0, "KEPT");
    FE_enterScreen("SC01");
    open("BT02");
    press(PADA);
    frame(0);
    type("KEPT\r");
    EXPECT_NE(traced().find("dialog 443"), std::string::npos);
    EXPECT_EQ(SC01_chooser().step, 2);
    type("\b\b\b\b");
    type("\r");
    EXPECT_NE(traced().find("dialog 442"), std::string::npos);
    EXPECT_EQ(SC01_chooser().step, 2);
    EXPECT_STREQ(FE_getScreen()->name, "SC01");
}

TEST_F(MainMenu, DeletingAsksFirstAndOnlyYesClearsTheSlot)
{
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        use(1, 1, "GONE");
        FE_enterScreen("SC01");
        open("BT02");
        press(PADDOWN);
        press(PADDOWN);
        ASSERT_EQ(SC01_chooser().selected, 3);
        press(PADA);
        EXPECT_EQ(SC01_chooser().submode, 1);
        EXPECT_EQ(SC01_chooser().selected, 2) << "the first used slot";
        EXPECT_FALSE(SC01_rowAvailable(0));
        EXPECT_FALSE(SC01_rowAvailable(3));
        press(PADA);
        ASSERT_EQ(SC01_chooser().step, 3);
        frame(0);
        if (yes)
            press(PADLEFT);
        else
            press(PADRIGHT);
        press(PADA);
        frame(0);
        frame(0);
        EXPECT_EQ(SC01_chooser().step, 1);
        EXPECT_EQ(LOADSAVE_getImage()->seasons[1].inUse != 0, !yes);
        EXPECT_EQ(SC01_chooser().submode, 0);
    }
}

TEST_F(MainMenu, LeavingSetsTheGameModeAndMenuVariantByTheNextScreen)
{
    struct Case {
        const char* next;
        int mode;
        int variant;
    };
    const Case cases[] = {
        {"SC63", GAMEMODE_OPTIONS, 1}, {"SC30", GAMEMODE_OPTIONS, 1}, {"SC02", GAMEMODE_FRIENDLY, 0},
        {"SC13", GAMEMODE_PRACTICE, 0}, {"SC50", GAMEMODE_SEASON, 0}, {"SC55", GAMEMODE_CUSTOMCUP, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        bare(c.next);
        FE_enterScreen("SC01");
        FE_changeScreen(c.next);
        EXPECT_EQ(FE_getGameMode(), c.mode);
        EXPECT_EQ(FE_getMenuVariant(), c.variant);
        EXPECT_EQ(FE_setupMode, c.mode);
    }
}

TEST_F(MainMenu, AFriendlyKeepsItsTeamsOnTheWayBackToTheTeamsASeasonDoesNot)
{
    // The season's way goes through its fixtures screen (SC09), which
    // leaves for the menu without the set-up's return question.
    static TeamView view{};
    bare("SC09");
    FE_changeScreen("SC02");
    matchteamsetup[0].view = &view;
    FE_changeScreen("SC01");
    FE_changeScreen("SC02");
    EXPECT_EQ(matchteamsetup[0].view, &view) << "after a friendly";
    FE_changeScreen("SC01");
    FE_changeScreen("SC09");
    FE_changeScreen("SC01");
    matchteamsetup[0].view = &view;
    FE_changeScreen("SC02");
    EXPECT_EQ(matchteamsetup[0].view, nullptr) << "after a season";
}

TEST_F(MainMenu, TheQuitQuestionAnsweredNoLeavesTheMenuAsItWas)
{
    // Headless, the question is a message box answered by its default: no.
    FE_highlightObjectOf(FE_getScreen(), object("BT40"));
    const uint16_t mode = FE_getGameMode();
    press(PADA);
    frame(0);
    EXPECT_NE(traced().find("dialog 270 answer"), std::string::npos);
    EXPECT_EQ(traced().find("dialog 444"), std::string::npos);
    EXPECT_EQ(FE_getExitCode(), FE_EXIT_STAY);
    EXPECT_STREQ(FE_getScreen()->name, "SC01");
    EXPECT_EQ(FE_getHighlight(), id("BT40"));
    EXPECT_EQ(FE_getGameMode(), mode);
    EXPECT_EQ(SC01_chooser().step, 0);
}

} // namespace
