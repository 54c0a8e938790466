// The base handler every screen passes its messages to: Start and B, the
// held A's icon pop-up, the push buttons' gotos, the base screen change
// with its remaps and its swallow flag, the player views' back screen,
// the selection panel, and the object animations.
#include "Frontend/fefocus.h"
#include "Frontend/femouse.h"
#include "basescreens.h"

using namespace fetest;

namespace {

const FeIconItem ITEMS[] = {{FEOBJ_id("BT71"), {}}, {}};
const FeIconEntry ENTRIES[] = {{FEOBJ_id("BT01"), FEOBJ_id("BT70"), FEICON_TEXTCOLOUR | FEICON_RIGHTBACK, ITEMS}, {}};
const FeIconTable TABLE = {{FEOBJ_id("BT01"), FEOBJ_id("BT02"), 0, 0}, ENTRIES};

struct Base : BaseScreens {
    void SetUp() override
    {
        BaseScreens::SetUp();
        table = &TABLE;
        // BT01 has a pop-up of two items (BT70 stays, BT71 goes to SC08);
        // BT02 is a push button to SC08, without a pop-up.
        for (const char* n : {"SC02", "SC69", "SC43"})
            layout(n, {"[object]", "objecttype = 4", "objectname = BT01", "udlr = 0, BT02, 0, 0", "subtype = 1, 2",
                       "xposition = 100", "yposition = 100", "width = 120", "height = 26",
                       "[object]", "objecttype = 4", "objectname = BT02", "udlr = BT01, 0, 0, 0", "subtype = 9",
                       "goto = SC08", "xposition = 100", "yposition = 140",
                       "[object]", "objecttype = 4", "objectname = BT70", "udlr = 0, BT71, 0, 0", "subtype = 0",
                       "goto = SC02", "overlay = 3", "xposition = 300", "yposition = 300",
                       "[object]", "objecttype = 4", "objectname = BT71", "udlr = BT70, 0, 0, 0", "subtype = 0",
                       "goto = SC08", "overlay = 4", "xposition = 300", "yposition = 330",
                       "[object]", "objectname = GO00"});
    }
};

TEST_F(Base, StartFollowsTheScreenAndTheMatch)
{
    struct Case {
        const char* from;
        bool inmatch;
        std::vector<std::string> screens;
    } cases[] = {
        {"SC69", false, {"SC69 enter", "SC69 exit", "SC08 enter"}},
        {"SC02", false, {"SC02 enter", "SC02 exit", "SC69 enter"}},
        {"SC34", false, {"SC34 enter"}},                       // a screen Start does nothing on
        {"SC02", true, {"SC02 enter", "SC02 exit"}},           // leaves the in-match front end
    };
    for (const Case& c : cases) {
        TRACE_close();
        FE_inMatchFlags = 0;
        inputservices.inmatch = c.inmatch ? +[] { return 1; } : nullptr;
        FE_enterScreen(c.from);
        press(PADSTART);
        EXPECT_EQ(screens(), c.screens) << c.from;
        EXPECT_EQ((FE_inMatchFlags & FE_INMATCH_LEAVING) != 0, c.inmatch) << c.from;
        remove((dir / "trace.txt").c_str());
        FE_resetScreens();
    }
}

TEST_F(Base, StartIsBlockedByTheMenuFlagAndTheShortcutBlock)
{
    FE_enterScreen("SC02");
    FE_setFlagOn();
    press(PADSTART);
    FE_setFlagOff();
    FE_blockStartShortcut();
    press(PADSTART);
    EXPECT_STREQ(FE_getScreen()->name, "SC02") << "no change to the controller screen";
    FE_allowStartShortcut();
    press(PADSTART);
    EXPECT_STREQ(FE_getScreen()->name, "SC69");
    FE_blockStartShortcut();
    press(PADSTART);
    EXPECT_STREQ(FE_getScreen()->name, "SC08") << "the block only keeps Start from the controller screen";
}

TEST_F(Base, FlagBitEightSwallowsOneChange)
{
    FE_enterScreen("SC02");
    FE_swallowNextChange();
    press(PADSTART);
    EXPECT_STREQ(FE_getScreen()->name, "SC02");
    press(PADSTART);
    EXPECT_STREQ(FE_getScreen()->name, "SC69");
}

TEST_F(Base, TheBaseChangeRemapsForSeasonsAndCustomCups)
{
    struct Case {
        uint16_t mode;
        const char* target;
        const char* reached;
    } cases[] = {
        {GAMEMODE_FRIENDLY, "SC31", "SC31"}, {GAMEMODE_SEASON, "SC31", "SC62"}, {GAMEMODE_SEASON, "SC30", "SC30"},
        {GAMEMODE_CUSTOMCUP, "SC31", "SC62"}, {GAMEMODE_CUSTOMCUP, "SC30", "SC35"},
    };
    for (const Case& c : cases) {
        FE_setGameMode(c.mode);
        FE_enterScreen("SC02");
        EXPECT_EQ(FE_baseChangeScreen(id(c.target)), FEMSG_RETURN_DONT_SELECT_BUTTON);
        EXPECT_STREQ(FE_getScreen()->name, c.reached) << c.mode << " " << c.target;
        EXPECT_EQ(FE_baseChangeScreen(id(c.reached)), 0) << "no change to the screen itself";
    }
}

TEST_F(Base, AHeldForSixtyOneTicksOpensTheButtonsPopUp)
{
    FE_enterScreen("SC02");
    ASSERT_EQ(FE_getHighlight(), id("BT01"));
    frame(PADA, 1);   // the timer starts
    for (int t = 0; t < 60; t++)
        frame(PADA, 1);
    EXPECT_FALSE(FE_isIconMode()) << "60 ticks";
    EXPECT_EQ(count(FEMSG_MENU_POPUP), 0);
    frame(PADA, 1);
    ASSERT_TRUE(FE_isIconMode()) << "61 ticks";
    EXPECT_EQ(count(FEMSG_MENU_POPUP), 1);
    EXPECT_EQ(FE_getHighlight(), id("BT70"));
    EXPECT_EQ(FE_currentIconParent(), id("BT01"));
    EXPECT_TRUE(FE_isControllerEnabled(3) && FE_isControllerEnabled(4)) << "the pop-up and its items shown";
    EXPECT_EQ(object("BT01")->flags & FEOBJ_SELECTED, 0u) << "the button is let go";
    EXPECT_EQ(object("BT01")->f.textColour, id("blak"));
    EXPECT_EQ(object("BT71")->f.textColour, id("wite")) << "linked from the pop-up";
    EXPECT_NE(std::find(banks.begin(), banks.end(), 88), banks.end()) << "sound 8";
    // Placed right of the button through its slot's offset.
    int32_t dx, dy;
    FE_getControllerOffset(3, &dx, &dy);
    EXPECT_EQ(dx, 100 + 120 - 300);
    EXPECT_EQ(dy, 100 - 300);
    // Released on an item whose goto is this screen: the choice stays.
    seen.clear();
    frame(0);
    EXPECT_EQ(count(FEMSG_MENU_SELECTION), 1);
    EXPECT_FALSE(FE_isIconMode());
    EXPECT_FALSE(FE_isControllerEnabled(3));
    EXPECT_EQ(FE_getHighlight(), id("BT01"));
    EXPECT_STREQ(FE_getScreen()->name, "SC02");
}

// A menu whose first object, the one put below its button, is its bottom
// item (a view menu shows the view on show first): the items above it in
// its slot stay on the screen, the whole menu moved down as far as its
// top needs.
const FeIconItem VIEWS[] = {{FEOBJ_id("BT72"), {}}, {FEOBJ_id("BT73"), {}}, {}};
const FeIconEntry VIEWENTRIES[] = {{FEOBJ_id("BT01"), FEOBJ_id("BT74"), 1u << 7, VIEWS}, {}};
const FeIconTable VIEWTABLE = {{FEOBJ_id("BT01"), 0, 0, 0}, VIEWENTRIES};

TEST_F(Base, AMenuShowingItsLastItemFirstStaysWhollyOnTheScreen)
{
    table = &VIEWTABLE;
    std::vector<std::string> lines = {"[object]", "objecttype = 4", "objectname = BT01", "subtype = 1, 2",
                                      "xposition = 20", "yposition = 20", "width = 200", "height = 40"};
    for (const char* n : {"BT72", "BT73", "BT74"})
        for (const std::string& l : {std::string("[object]"), std::string("objecttype = 4"),
                                     std::string("objectname = ") + n, std::string("subtype = 0"),
                                     std::string("overlay = 3"), std::string("xposition = 300"),
                                     "yposition = " + std::to_string(300 + 40 * (n[3] - '2')), std::string("height = 40")})
            lines.push_back(l);
    lines.push_back("[object]");
    lines.push_back("objectname = GO00");
    layout("SC13", lines);
    FE_enterScreen("SC13");
    ASSERT_EQ(FE_getHighlight(), id("BT01"));
    for (int t = 0; t < 62; t++)
        frame(PADA, 1);
    ASSERT_TRUE(FE_isIconMode());
    int32_t dx, dy;
    FE_getControllerOffset(3, &dx, &dy);
    // Below the button the shown item would lie at 60 and the top one at
    // -20, out of sight.
    EXPECT_EQ(dx, 20 - 300);
    EXPECT_EQ(300 + dy, 0) << "the top item at the screen's top";
    EXPECT_EQ(380 + dy + 40, 120) << "the shown item below it, on the screen";
}

TEST_F(Base, ALinkedGameCountsSixteenCallsNotTicks)
{
    inputservices.COMM_isnetgame = [] { return 1; };
    FE_enterScreen("SC02");
    for (int f = 0; f < 15; f++)
        frame(PADA, 0);
    EXPECT_FALSE(FE_isIconMode());
    frame(PADA, 0);
    EXPECT_TRUE(FE_isIconMode());
}

TEST_F(Base, TheHighlightAnimatesAndTheBarFollows)
{
    // BT01's second subtype is 130: its frame runs down from 9, and its
    // text turns "wite" in the second half.
    layout("SC13", {"[object]", "objecttype = 4", "objectname = BT01", "subtype = 1, 2", "sname = HL00",
                    "xposition = 100", "yposition = 200", "width = 120", "print = 1, 0, 255, blak",
                    "[object]", "objectname = SLXX", "width = 10", "[object]", "objectname = SCXX",
                    "[object]", "objectname = SRXX", "width = 10"});
    FE_enterScreen("SC13");
    FeObject* b = object("BT01");
    ASSERT_EQ(b->f.subtype2, 130);
    std::vector<std::string> frames;
    for (int f = 0; f < 10; f++) {
        frame(0);
        frames.push_back(std::string(FE_idToName(b->f.shape)).substr(2));
        if (f == 2) {
            EXPECT_EQ(b->f.textColour, id("blak")) << "first half";
        }
    }
    EXPECT_EQ(frames, (std::vector<std::string>{"08", "07", "06", "05", "04", "03", "02", "01", "00", "00"}));
    EXPECT_EQ(b->f.textColour, id("wite"));
    EXPECT_EQ(object("SLXX")->f.x, 90);
    EXPECT_EQ(object("SCXX")->f.x, 100);
    EXPECT_EQ(object("SCXX")->f.width, 120);
    EXPECT_EQ(object("SRXX")->f.x, 220);
    EXPECT_EQ(object("SRXX")->f.y, 200);
}

TEST_F(Base, TheMouseSelectsAndChoosesOverTheHighlight)
{
    fehooks.mousePresent = [] { return 1; };
    fehooks.mouseOverObject = [](const FeObject* o) { return (int)(o->f.id == FEOBJ_id("BT70")); };
    FE_enterScreen("SC02");
    for (int t = 0; t < 25; t++)
        frame(PADA);
    ASSERT_TRUE(FE_isIconMode());
    frame(PADA);
    seen.clear();
    mouse[0] = 4;   // a click on the item while A is still held
    frame(PADA);
    EXPECT_EQ(count(FEMSG_MENU_SELECTION), 1);
    EXPECT_FALSE(FE_isIconMode());
    // Pressing the left button over the highlight selects it.
    fehooks.mouseOverObject = [](const FeObject*) { return 1; };
    seen.clear();
    mouse[0] = 1;
    frame(0);
    EXPECT_GE(count(FEMSG_BUTTON_SELECTED), 1);
}

TEST_F(Base, ReleasingOnAnItemOfAnotherScreenChangesToIt)
{
    FE_enterScreen("SC02");
    for (int t = 0; t < 25; t++)
        frame(PADA);
    ASSERT_TRUE(FE_isIconMode());
    frame(PADA | PAD_DOWN);   // the pad repeats while A is held
    frame(PADA);
    ASSERT_EQ(FE_getHighlight(), id("BT71"));
    EXPECT_FALSE(object("BT70")->flags & FEOBJ_SELECTED) << "A held in a pop-up selects nothing";
    frame(0);
    EXPECT_EQ(count(FEMSG_MENU_SELECTION), 0);
    EXPECT_STREQ(FE_getScreen()->name, "SC08");
    EXPECT_FALSE(FE_isIconMode()) << "the new screen starts afresh";
}

TEST_F(Base, TheHoldKeepsThePopUpOnItsScreenOnce)
{
    FE_enterScreen("SC02");
    for (int t = 0; t < 25; t++)
        frame(PADA);
    frame(PADA | PAD_DOWN);
    FE_holdStartChange();
    frame(0);
    EXPECT_STREQ(FE_getScreen()->name, "SC02");
    EXPECT_EQ(count(FEMSG_MENU_SELECTION), 1);
    EXPECT_FALSE(FE_takeStartChangeHold()) << "taken";
}

TEST_F(Base, APushButtonGoesOnReleaseAndOpensNoPopUpWithoutAnEntry)
{
    FE_enterScreen("SC02");
    FE_highlightId(id("BT02"));
    for (int t = 0; t < 40; t++)
        frame(PADA);
    EXPECT_FALSE(FE_isIconMode()) << "BT02 has no icon entry";
    EXPECT_STREQ(FE_getScreen()->name, "SC02");
    frame(0);
    EXPECT_STREQ(FE_getScreen()->name, "SC08");
}

TEST_F(Base, ATargetForBAndThePlayerViewsBackScreen)
{
    FE_enterScreen("SC02");
    FE_setBaseBTarget(id("SC13"));
    press(PADA);   // selects BT01
    ASSERT_TRUE(object("BT01")->flags & FEOBJ_SELECTED);
    EXPECT_EQ(object("BT01")->f.textColour, id("wite"));
    press(PADA);   // unselects: changes to the B target
    EXPECT_STREQ(FE_getScreen()->name, "SC13");
    // A held mouse button on a listed screen remembers it as the back screen.
    FE_sendMessage(FE_getScreen(), FEMSG_MOUSE_HELD, id("BT01"));
    EXPECT_EQ(FE_getBackScreen(), id("SC13"));
    FE_changeScreen("SC43");
    FE_getScreen()->highlight = id("BT02");
    FE_sendMessage(FE_getScreen(), FEMSG_SELECTION_RIGHT, id("BT02"));
    EXPECT_STREQ(FE_getScreen()->name, "SC43") << "BT02 has no entry with the right-back flag";
    FE_getScreen()->highlight = id("BT01");
    FE_sendMessage(FE_getScreen(), FEMSG_SELECTION_RIGHT, id("BT01"));
    EXPECT_STREQ(FE_getScreen()->name, "SC13");
}

// While a pop-up is open the mouse hits only the pop-up's own objects
// (those of its container), not the screen's buttons behind it.
TEST_F(Base, InAPopUpTheMouseHitsOnlyThePopUpsObjects)
{
    layout("CEPU", {"[object]", "objecttype = 4", "objectname = BT70", "udlr = 0, BT71, 0, 0", "overlay = 3",
                    "xposition = 300", "yposition = 300", "width = 100", "height = 26",
                    "[object]", "objecttype = 4", "objectname = BT71", "udlr = BT70, 0, 0, 0", "overlay = 4",
                    "xposition = 300", "yposition = 330", "width = 100", "height = 26"});
    layout("SC13", {"[object]", "objecttype = 4", "objectname = BT01", "udlr = 0, BT02, 0, 0", "subtype = 1",
                    "xposition = 100", "yposition = 100", "width = 120", "height = 26",
                    "[object]", "objecttype = 4", "objectname = BT02", "udlr = BT01, 0, 0, 0", "subtype = 1",
                    "xposition = 100", "yposition = 140", "width = 120", "height = 26",
                    "[object]", "objecttype = 3", "objectname = CEPU", "yposition = 0"});
    FE_mouseFlag = 1;
    ASSERT_NE(FEMOUSE_open(), nullptr);
    struct Closed {
        ~Closed()
        {
            FEMOUSE_close();
            FE_mouseFlag = 0;
            FE_setMouseCode(0, 0);
            FE_setMouseCode(1, 0);
        }
    } closed;
    FE_enterScreen("SC13");
    ASSERT_NE(object("BT70"), nullptr);
    ASSERT_EQ(object("BT70")->parent, object("CEPU"));
    auto over = [](const char* name) {
        const FeObject* o = FEOBJ_findObject(id(name));
        int32_t dx = 0, dy = 0;
        FE_getControllerOffset(o->f.controllerSlot, &dx, &dy);
        FEMOUSE_update(o->f.x + dx + 10 - FEMOUSE_HOTX, o->f.y + dy + 10 - FEMOUSE_HOTY, 0);
        return FEMOUSE_findObject();
    };
    EXPECT_EQ(over("BT02"), object("BT02")) << "no pop-up open: any button";
    FEMOUSE_update(600 - FEMOUSE_HOTX, 20 - FEMOUSE_HOTY, 0);
    FE_setHighlight(FE_getScreen(), id("BT01"));
    for (int t = 0; t < 25; t++)
        frame(PADA);
    ASSERT_TRUE(FE_isIconMode()) << FE_idToName(FE_getHighlight());
    EXPECT_EQ(over("BT02"), nullptr) << "a button of the screen behind the pop-up";
    EXPECT_EQ(over("BT71"), object("BT71"));
    EXPECT_EQ(FE_getHighlight(), id("BT71"));
}

// A held mouse button remembers the friendly set-up as the back screen
// only while its focused team is a database team (a custom team has no
// profile to go to).
TEST_F(Base, TheFriendlySetUpIsABackScreenOnlyForADatabaseTeam)
{
    const struct {
        uint16_t team;
        bool remembered;
    } cases[] = {{1, true}, {80, true}, {81, false}, {84, false}};
    layout("SC63", {"[object]", "objecttype = 4", "objectname = BT01", "subtype = 1"});
    for (const auto& c : cases) {
        FE_setBackScreen(0);
        FE_teamFocus.team = c.team;
        FE_enterScreen("SC63");
        FE_sendMessage(FE_getScreen(), FEMSG_MOUSE_HELD, id("BT01"));
        EXPECT_EQ(FE_getBackScreen(), c.remembered ? id("SC63") : 0u) << c.team;
        FE_resetScreens();
    }
    FE_teamFocus = TeamFocus{};
}

// The right button over a team button or a player row, or A held on a
// button without a pop-up of its own, leads at the next tick to the
// profile of what the screen has in focus, remembering the screen to go
// back to; the right button's release on the profile is no B.
TEST_F(Base, TheRightButtonOrAHeldLeadsToTheFocusedProfile)
{
    const struct {
        const char* from;
        uint16_t team;              // in focus (0 none)
        uint16_t player;
        bool byA;
        const char* reached;
    } cases[] = {
        {"SC50", 5, 0, false, "SC42"}, {"SC59", 5, 0, true, "SC42"},  {"SC02", 9, 0, false, "SC42"},
        {"SC12", 0, 40, false, "SC43"}, {"SC16", 0, 40, true, "SC43"}, {"SC11", 0, 40, false, "SC43"},
        {"SC50", 0, 0, false, "SC50"},  // nothing in focus
        {"SC12", 5, 0, false, "SC12"},  // a squad screen's team has no shortcut
        {"SC69", 5, 40, false, "SC69"}, // nor has a screen without profiles
        {"SC63", 81, 0, false, "SC63"}, // a custom team has no profile
    };
    fehooks.mousePresent = [] { return 1; };
    for (const auto& c : cases) {
        layout(c.from, {"[object]", "objecttype = 4", "objectname = BT02", "subtype = 1", "xposition = 100",
                        "yposition = 140", "width = 120", "height = 26"});
        layout("SC43", {"[object]", "objecttype = 4", "objectname = BT01", "subtype = 1"});
        FE_setBackScreen(0);
        FE_enterScreen(c.from);
        FE_setHighlight(FE_getScreen(), id("BT02"));
        FE_teamFocus = TeamFocus{c.team, c.team != 0, id("BT02")};
        FE_playerFocus = PlayerFocus{c.player, c.player != 0, id("BT02"), 0, 0};
        if (c.byA) {
            for (int t = 0; t < 30; t++)
                frame(PADA);
        } else {
            FE_sendMessage(FE_getScreen(), FEMSG_MOUSE_HELD, id("BT02"));
            EXPECT_STREQ(FE_getScreen()->name, c.from) << "not before the screen's tick";
            mouse[1] = 1;   // still down
            frame(0);
        }
        EXPECT_STREQ(FE_getScreen()->name, c.reached) << c.from << (c.byA ? " A" : " right");
        const bool moved = strcmp(c.reached, c.from) != 0;
        if (moved) {
            EXPECT_EQ(FE_getBackScreen(), id(c.from)) << c.from;
        }
        if (moved && !c.byA) {
            EXPECT_TRUE(FE_rightCarried()) << "the button that led here";
        }
        mouse[1] = 4;       // let go
        frame(0);
        EXPECT_EQ(FE_rightCarried(), moved && !c.byA) << "until its release";
        mouse[1] = 0;
        frame(0);
        EXPECT_FALSE(FE_rightCarried());
        mouse[1] = -1;
        FE_setMouseCode(1, 0);
        FE_resetScreens();
    }
    FE_teamFocus = TeamFocus{};
    FE_playerFocus = PlayerFocus{};
}

// A selected button's picture pulses until it is let go; a push button,
// let go at once, does not keep pulsing.
TEST_F(Base, ASelectedButtonPulsesUntilItIsUnselected)
{
    layout("SC13", {"[object]", "objecttype = 4", "objectname = BT01", "udlr = 0, BT02, 0, 0", "subtype = 1",
                    "sname = BZ00", "xposition = 100", "yposition = 100", "width = 120", "height = 26",
                    "[object]", "objecttype = 4", "objectname = BT02", "udlr = BT01, 0, 0, 0", "subtype = 9",
                    "sname = BZ00", "goto = SC08", "xposition = 100", "yposition = 140", "width = 120",
                    "height = 26"});
    FE_enterScreen("SC13");
    FeObject* b = object("BT01");
    ASSERT_EQ(b->f.alpha, 255);
    press(PADA);
    ASSERT_TRUE(b->flags & FEOBJ_SELECTED);
    int least = 255, most = 0;
    for (int f = 0; f < 14; f++) {
        frame(0);
        least = std::min<int>(least, b->f.alpha);
        most = std::max<int>(most, b->f.alpha);
    }
    EXPECT_LT(least, 200) << "it fades";
    EXPECT_GE(least, 255 * 5 / 8);
    EXPECT_GT(most, least) << "and comes back";
    press(PADA);
    ASSERT_FALSE(b->flags & FEOBJ_SELECTED);
    EXPECT_EQ(b->f.alpha, 255) << "its own opacity again";
    frame(0);
    EXPECT_EQ(b->f.alpha, 255);
    // The push button.
    FE_setHighlight(FE_getScreen(), id("BT02"));
    FeObject* p = object("BT02");
    frame(PADA);
    for (int f = 0; f < 6; f++) {
        frame(PADA);
        EXPECT_EQ(p->f.alpha, 255) << f;
    }
}

TEST_F(Base, NothingRunsWhileChangingOrFromWithin)
{
    FE_enterScreen("SC02");
    FE_setChanging(1);
    EXPECT_EQ(FE_screenDefault(FE_getScreen(), FEMSG_START_PUSHED, 0), 0);
    FE_setChanging(0);
    FE_base()->depth = 1;
    EXPECT_EQ(FE_screenDefault(FE_getScreen(), FEMSG_START_PUSHED, 0), 0);
    FE_base()->depth = 0;
    EXPECT_STREQ(FE_getScreen()->name, "SC02");
    EXPECT_EQ(FE_screenDefault(FE_getScreen(), FEMSG_START_PUSHED, 0), FEMSG_RETURN_DONT_SELECT_BUTTON);
    EXPECT_STREQ(FE_getScreen()->name, "SC69");
}

TEST_F(Base, TheInitCopiesGoLinksAndHidesThePanel)
{
    layout("SC13", {"[object]", "objecttype = 4", "objectname = GO00", "[object]", "objectname = GO01",
                    "[object]", "objectname = GO02", "xposition = 40", "width = 200", "[object]", "objectname = GO03"});
    FE_enterScreen("SC13");
    EXPECT_EQ(object("GO00")->f.up, id("BT01"));
    EXPECT_EQ(object("GO00")->f.down, id("BT02"));
    EXPECT_TRUE(object("GO02")->flags & FEOBJ_HIDDEN);
    EXPECT_TRUE(FE_base()->flags & FEBASE_PANEL);
    FE_openPanel(1, id("GO00"), 0);
    for (int i = 0; i < 10; i++)
        frame(0, 3);
    const FeBase* b = FE_base();
    EXPECT_EQ(b->alpha, 256 * 65536) << "10 a tick up to 256";
    EXPECT_FALSE(object("GO02")->flags & FEOBJ_HIDDEN);
    EXPECT_EQ(object("GO02")->f.alpha, 255);
    EXPECT_EQ(object("GO01")->f.alpha, 0);
    EXPECT_EQ(std::string(FE_idToName(object("GO02")->f.shape)).substr(0, 2), "GI");
    // B closes it; everything runs back to 0, then it is closed.
    press(PADB);
    EXPECT_TRUE(b->flags & FEBASE_PANELCLOSING);
    for (int i = 0; i < 60 && (b->flags & FEBASE_PANELOPEN); i++)
        frame(0, 3);
    EXPECT_FALSE(b->flags & (FEBASE_PANELOPEN | FEBASE_PANELCLOSING));
    EXPECT_TRUE(object("GO02")->flags & FEOBJ_HIDDEN);
}

// ---- Object animations ----

struct Anims : FrontEnd {
    FeObject* o = nullptr;
    void SetUp() override
    {
        FrontEnd::SetUp();
        FECM_stopAll();
        layout("SC13", {"[object]", "objectname = AR01", "sname = AT00", "[object]", "objectname = AR02"});
        FE_loadLayout("SC13");
        o = FEOBJ_findObject(id("AR01"));
    }
    void TearDown() override
    {
        FECM_stopAll();
        FrontEnd::TearDown();
    }
    std::string frame() { return std::string(FE_idToName(o->f.shape)).substr(2); }
};

TEST_F(Anims, EachKindEndsWhereItShould)
{
    struct Case {
        uint32_t flags;
        int ticks;
        std::string frame;
        bool running;
    } cases[] = {
        {0, 3, "03", true},
        {0, 5, "05", false},                                // plain: stops at the end
        {0, 9, "05", false},
        {FECM_LOOP, 7, "02", true},                         // wraps by the length
        {FECM_PINGPONG, 7, "03", true},                     // turned at 5, two back
        {FECM_PINGPONG, 10, "00", false},                   // ends back at its start
        {FECM_PINGPONG, 40, "00", false},
        {FECM_PINGPONG | FECM_LOOP, 12, "02", true},        // turns again at 0
        {FECM_BACKWARDS, 2, "03", true},
    };
    for (const Case& c : cases) {
        FECM_stopAll();
        ASSERT_NE(FECM_startAnim(o, 0, 5, 65536, c.flags), nullptr);
        for (int t = 0; t < c.ticks; t++)
            FECM_updateAnims(1);
        EXPECT_EQ(frame(), c.frame) << c.flags << " " << c.ticks;
        EXPECT_EQ(FECM_findAnim(o) != nullptr, c.running) << c.flags << " " << c.ticks;
    }
}

TEST_F(Anims, RestartAlphaAndStaleObjects)
{
    ASSERT_NE(FECM_startAnim(o, 0, 5, 65536, 0), nullptr);
    EXPECT_EQ(FECM_startAnim(o, 0, 5, 65536, 0), nullptr) << "already animated";
    FECM_ANIM* a = FECM_startAnim(o, 2, 9, 65536, FECM_RESTART);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(FECM_count(), 1);
    FECM_setAlpha(a, 0, 300, 100 * 65536);
    FECM_updateAnims(4);
    EXPECT_EQ(o->f.alpha, 256) << "clamped to 256";
    FECM_stopAnim(o);
    EXPECT_EQ(frame(), "09") << "finished at the end";
    // An object gone from the pool is never written.
    FECM_startAnim(o, 0, 5, 65536, FECM_LOOP);
    FEOBJ_clearPool();
    FECM_updateAnims(3);
    FECM_stopAll();
    EXPECT_EQ(FECM_count(), 0);
}

} // namespace
