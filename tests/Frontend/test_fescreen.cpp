// The screen manager: names, the message flow of a change, refusals and
// redirects, the back history, "SC99", the tick before a screen is ready
// and the handler table's bounds.
#include "fetest.h"
#include "platform/msgbox.h"
#include "win/keys.h"

#include <utility>

using namespace fetest;

namespace {

TEST(ScreenNames, PackingUnpackingAndNumbers)
{
    // The first character goes into the lowest byte, and a short name is padded with blanks: "AB"
    // becomes the bytes A, B, 0x20, 0x20 from low to high.
    EXPECT_EQ(FE_makeId("AB"), (uint32_t)'A' | (uint32_t)'B' << 8 | 0x20u << 16 | 0x20u << 24);
    // Nothing is padded here: an empty name, the name "0" and a null pointer all pack to 0, so no
    // blank-filled id arises from them.
    EXPECT_EQ(FE_makeId(""), 0u);
    EXPECT_EQ(FE_makeId("0"), 0u);
    EXPECT_EQ(FE_makeId(nullptr), 0u);
    EXPECT_EQ(FE_makeId("SC04extra"), FE_makeId("SC04"));
    EXPECT_STREQ(FE_idToName(FE_makeId("A")), "A   ") << "blanks are kept";
    // A number is read only from "SC" followed by two digits; a wrong prefix, a letter among the
    // digits or a missing digit gives -1. SC99 still yields 99, although no handler can be reached
    // under that name.
    struct Case {
        const char* name;
        int number;
    } cases[] = {{"SC00", 0}, {"SC04", 4}, {"SC77", 77}, {"SC99", 99}, {"XX12", -1}, {"SCa1", -1}, {"SC1", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(FE_screenNumber(FE_makeId(c.name)), c.number) << c.name;
    // Bytes above 127 are mapped too: 224 becomes 192 and 252 becomes 220, 32 lower, while 247
    // between them must stay as it is. 148 and 152 follow no such step and go to 153 and 138.
    char upper[] = {'a', 'z', (char)224, (char)246, (char)247, (char)249, (char)252, (char)148, (char)152, '_', 0};
    FE_upperName(upper);
    const unsigned char want[] = {'A', 'Z', 192, 214, 247, 217, 220, 153, 138, '_'};
    for (size_t i = 0; i < sizeof want; i++)
        EXPECT_EQ((unsigned char)upper[i], want[i]) << i;
}

// Each layout has one object named after its own screen (s + 2 skips "SC", so SC04 holds HI04) and
// a BT02 that they all share. Finding HI04 or HI05 therefore tells which layout is loaded.
struct Screens : FrontEnd {
    void SetUp() override
    {
        FrontEnd::SetUp();
        for (const char* s : {"SC04", "SC05", "SC06", "SC07"})
            layout(s, {"[object]", "objecttype = 4", std::string("objectname = HI") + (s + 2), "[object]",
                       "objecttype = 4", "objectname = BT02"});
        // SC06 is left out, which makes it a screen with a layout but no handler.
        for (int n : {4, 5, 7})
            FE_setScreenHandler(n, record);
    }
};

TEST_F(Screens, AChangeLeavesThenEntersInOrder)
{
    FE_enterScreen("SC04");
    EXPECT_STREQ(FE_getScreen()->name, "SC04");
    EXPECT_EQ(FE_getHighlight(), id("HI04")) << "the layout's first selectable";
    EXPECT_TRUE(FE_isScreenReady());
    EXPECT_TRUE(FE_isInputEnabled());
    // Entering SC04 has already recorded messages; without this the indices into seen below would
    // be off.
    seen.clear();
    EXPECT_EQ(FE_changeScreen("SC05"), 1);
    // The order matters to handlers: the old screen is purged before the new one hears PRE_ENTER.
    // Index 0 goes to SC04 with the target's id as parameter, and index 4 already goes to SC05.
    const std::vector<int> want = {FEMSG_CHANGE_SCREEN, FEMSG_PRE_EXIT, FEMSG_EXIT, FEMSG_PURGE, FEMSG_PRE_ENTER,
                                   FEMSG_POST_ENTER};
    EXPECT_EQ(messages(), want);
    EXPECT_EQ(seen[0].screen, "SC04");
    EXPECT_EQ(seen[0].parameter, id("SC05"));
    EXPECT_EQ(seen[4].screen, "SC05");
    EXPECT_STREQ(FE_getScreen()->name, "SC05");
    EXPECT_STREQ(FE_getScreen()->previousName, "SC04");
    EXPECT_NE(FEOBJ_findObject(id("HI05")), nullptr);
    EXPECT_EQ(FEOBJ_findObject(id("HI04")), nullptr);
}

TEST_F(Screens, PreExitAnsweredOneKeepsTheScreenAndItsHighlight)
{
    FE_enterScreen("SC04");
    // The highlight is moved off HI04, the layout's default, so that a refused change that reset
    // the highlight would be noticed.
    FE_highlightId(id("BT02"));
    answers[FEMSG_PRE_EXIT] = [](uint32_t) { return FEMSG_RETURN_DONT_CHANGE_SCREEN; };
    seen.clear();
    // A refused change returns 0, where a completed one returns 1.
    EXPECT_EQ(FE_changeScreen("SC05"), 0);
    EXPECT_STREQ(FE_getScreen()->name, "SC04");
    EXPECT_EQ(FE_getHighlight(), id("BT02"));
    EXPECT_EQ(count(FEMSG_EXIT), 0);
    EXPECT_FALSE(FE_changeInProgress());
}

TEST_F(Screens, AnswersThatAreScreenIdsRedirect)
{
    FE_enterScreen("SC04");
    answers[FEMSG_CHANGE_SCREEN] = [](uint32_t) { return (int)id("SC07"); };
    FE_changeScreen("SC05");
    EXPECT_STREQ(FE_getScreen()->name, "SC07");
    // The answer to CHANGE_SCREEN would otherwise stay in force and send the next change to SC07
    // as well.
    answers.clear();
    answers[FEMSG_PRE_EXIT] = [](uint32_t) { return (int)id("SC06"); };
    FE_changeScreen("SC05");
    EXPECT_STREQ(FE_getScreen()->name, "SC06") << "a layout-only screen";
    answers.clear();
    FE_changeScreen("SC04");
    // Set only once SC04 is current, so it is SC04's EXIT that turns the change from SC07 to SC05.
    answers[FEMSG_EXIT] = [](uint32_t) { return (int)id("SC05"); };
    FE_changeScreen("SC07");
    EXPECT_STREQ(FE_getScreen()->name, "SC05");
}

TEST_F(Screens, TheHistoryRemembersGoesBackAndBottomsOutAtSC00)
{
    layout("SC00", {"[object]", "objectname = BAK1"});
    FE_enterScreen("SC04");
    FE_setRememberScreen(1);
    FE_changeScreen("SC05");
    ASSERT_EQ(FE_historyCount(), 1);
    EXPECT_STREQ(FE_historyAt(0), "SC04");
    // Going back takes SC04 off the list without adding SC05; the SC00 found afterwards is what an
    // emptied list is refilled with.
    FE_goBack();
    EXPECT_STREQ(FE_getScreen()->name, "SC04");
    ASSERT_EQ(FE_historyCount(), 1) << "the last name out leaves SC00";
    EXPECT_STREQ(FE_historyAt(0), "SC00");
    FE_clearHistory();
    char name[FE_NAMELEN];
    FE_popHistory(name);
    EXPECT_STREQ(name, "") << "an empty history pops nothing";
    ASSERT_EQ(FE_historyCount(), 1);
    EXPECT_STREQ(FE_historyAt(0), "SC00");
    FE_popHistory(name);
    EXPECT_STREQ(name, "SC00");
    EXPECT_STREQ(FE_historyAt(0), "SC00") << "emptied again, it holds SC00";
    // Going back to the screen that is current does nothing.
    FE_clearHistory();
    // Puts the current screen's own name on top, so the step back below has SC04 as both source
    // and target and must send no message.
    FE_pushHistory();
    seen.clear();
    FE_goBack();
    EXPECT_TRUE(seen.empty());
    // A full history drops its oldest name; a name already in it is not added.
    FE_clearHistory();
    // Twelve names, SC10 to SC21, are each pushed twice into a list that holds ten, so SC10 and
    // SC11 fall out. If the repeats were stored as well, the oldest entry would be SC17 instead of
    // SC12.
    for (int i = 10; i < 22; i++) {
        char n[8];
        snprintf(n, sizeof n, "SC%02d", i);
        // FE_pushHistory takes no argument and stores the current screen's name, so the name is
        // written straight into the screen state.
        snprintf(FE_getScreen()->name, FE_NAMELEN, "%s", n);
        FE_pushHistory();
        FE_pushHistory();
    }
    ASSERT_EQ(FE_historyCount(), 10);
    EXPECT_STREQ(FE_historyAt(0), "SC12");
    EXPECT_STREQ(FE_historyAt(9), "SC21");
}

TEST_F(Screens, SC99OutsideALinkedGameEntersNothing)
{
    FE_enterScreen("SC04");
    FE_inMatchFlags = 0;
    seen.clear();
    // The result is 1 although no screen follows: the old one is left, the name ends up empty and
    // the leaving bit is set.
    EXPECT_EQ(FE_changeScreen("SC99"), 1);
    EXPECT_EQ(FE_getScreen()->name[0], 0);
    EXPECT_EQ(FE_getExitCode(), 0);
    EXPECT_EQ(count(FEMSG_PRE_ENTER), 0);
    EXPECT_NE(FE_inMatchFlags & FE_INMATCH_LEAVING, 0u);
    FE_inMatchFlags = 0;
}

TEST_F(Screens, OnceLeavingAChangeOnlyLeaves)
{
    FE_enterScreen("SC04");
    FE_setLeaving(1);
    EXPECT_EQ(FE_changeScreen("SC05"), 1);
    EXPECT_EQ(FE_getScreen()->name[0], 0);
    // seen is not emptied after SC04 was entered, so the single PRE_ENTER counted is the one from
    // that entry.
    EXPECT_EQ(count(FEMSG_PRE_ENTER), 1) << "only SC04's";
    FE_setLeaving(0);
}

TEST_F(Screens, ATickBeforeTheScreenIsReadyIsAnsweredTwo)
{
    FE_enterScreen("SC04");
    FE_clearScreenReady();
    seen.clear();
    // The framework answers this tick itself; the handler sees ticks only from FE_setScreenReady
    // on.
    EXPECT_EQ(FE_sendMessage(FE_getScreen(), FEMSG_TICK_SCREEN, 0), FEMSG_RETURN_MSG_NOT_PROCESSED);
    EXPECT_TRUE(seen.empty());
    FE_setScreenReady();
    EXPECT_EQ(FE_sendMessage(FE_getScreen(), FEMSG_TICK_SCREEN, 0), 0);
    EXPECT_EQ(count(FEMSG_TICK_SCREEN), 1);
}

TEST_F(Screens, OnlyScreenNamesOfTheTableHaveHandlers)
{
    ScreenState s{};
    // In turn: a letter for a digit, a foreign prefix, the first number past the table, the
    // leave-the-menus name and no name.
    for (const char* name : {"SCX5", "XX04", "SC78", "SC99", ""}) {
        snprintf(s.name, sizeof s.name, "%s", name);
        seen.clear();
        EXPECT_EQ(FE_callHandler(&s, FEMSG_EXIT, 0), 0) << name;
        EXPECT_TRUE(seen.empty()) << name;
    }
    snprintf(s.name, sizeof s.name, "SC04");
    EXPECT_EQ(FE_callHandler(&s, 0, 0), 0) << "message 0 reaches no handler";
    EXPECT_TRUE(seen.empty());
    // Numbers outside the table are ignored rather than stored, so neither 78 nor 0 can be given a
    // handler.
    FE_setScreenHandler(78, record);
    FE_setScreenHandler(0, record);
    EXPECT_EQ(FE_getScreenHandler(78), nullptr);
    EXPECT_EQ(FE_getScreenHandler(0), nullptr);
}

TEST_F(Screens, TheFrameworksOwnHandlingOfButtonsAndHighlights)
{
    FE_enterScreen("SC04");
    FeObject* b = FEOBJ_findObject(id("BT02"));
    ScreenState* s = FE_getScreen();
    FE_sendMessage(s, FEMSG_BUTTON_SELECTED, id("BT02"));
    EXPECT_NE(b->flags & FEOBJ_SELECTED, 0u);
    answers[FEMSG_BUTTON_UNSELECTED] = [](uint32_t) { return FEMSG_RETURN_DONT_UNSELECT_BUTTON; };
    FE_sendMessage(s, FEMSG_BUTTON_UNSELECTED, id("BT02"));
    EXPECT_NE(b->flags & FEOBJ_SELECTED, 0u);
    // The answer set above belongs to UNSELECTED only, so the cancel goes through and clears the
    // flag.
    FE_sendMessage(s, FEMSG_BUTTON_CANCEL, id("BT02"));
    EXPECT_EQ(b->flags & FEOBJ_SELECTED, 0u);
    FE_sendMessage(s, FEMSG_CHANGE_HILITE, id("BT02"));
    EXPECT_EQ(FE_getHighlight(), id("BT02"));
    seen.clear();
    // LEFT is answered with "no animation" and RIGHT is not, so only RIGHT is followed by
    // ANIM_START: three messages for two sent.
    answers[FEMSG_SELECTION_LEFT] = [](uint32_t) { return FEMSG_RETURN_NO_BUTTON_ANIM; };
    FE_sendMessage(s, FEMSG_SELECTION_LEFT, id("BT02"));
    FE_sendMessage(s, FEMSG_SELECTION_RIGHT, id("BT02"));
    EXPECT_EQ(messages(), (std::vector<int>{FEMSG_SELECTION_LEFT, FEMSG_SELECTION_RIGHT, FEMSG_SELECTION_ANIM_START}));
    // A released button with a goto changes to it.
    b->f.gotoId = id("SC05");
    FE_sendMessage(s, FEMSG_NORMAL_BUTTON_RELEASED, id("BT02"));
    EXPECT_STREQ(FE_getScreen()->name, "SC05");
}

// A handler keeps its button selected with its own answer to each message:
// 7 to the unselection, 8 to the cancel; any other answer lets it go.
TEST_F(Screens, EachUnselectionKeepsTheButtonOnlyForItsOwnAnswer)
{
    FE_enterScreen("SC04");
    ScreenState* s = FE_getScreen();
    FeObject* b = FEOBJ_findObject(id("BT02"));
    struct Case {
        int message, answer;
        bool kept;
    } cases[] = {
        {FEMSG_BUTTON_UNSELECTED, FEMSG_RETURN_DONT_UNSELECT_BUTTON, true},
        {FEMSG_BUTTON_UNSELECTED, FEMSG_RETURN_FORCE_SC00_OVERLAY, false},
        {FEMSG_BUTTON_CANCEL, FEMSG_RETURN_FORCE_SC00_OVERLAY, true},
        {FEMSG_BUTTON_CANCEL, FEMSG_RETURN_DONT_UNSELECT_BUTTON, false},
        {FEMSG_BUTTON_CANCEL, 0, false},
    };
    for (const Case& c : cases) {
        // Selected afresh for each case, because a case that lets the button go would leave the
        // next one nothing to keep.
        FEOBJ_select(id("BT02"));
        answers[c.message] = [answer = c.answer](uint32_t) { return answer; };
        EXPECT_EQ(FE_sendMessage(s, c.message, id("BT02")), 0);
        EXPECT_EQ((b->flags & FEOBJ_SELECTED) != 0, c.kept) << c.message << " answered " << c.answer;
        answers.erase(c.message);
    }
}

// A change to or from the main menu fades the whole screen (kind 1), one
// to "SC00" does not fade (0), any other fades the objects (2).
TEST_F(Screens, TheFadeKindFollowsTheMainMenuAndSC00)
{
    layout("SC00", {"[object]", "objectname = BAK1"});
    layout("SC01", {"[object]", "objecttype = 4", "objectname = BT01"});
    // Static, so that the hook's lambda can reach it without a capture.
    static std::vector<int> kinds;
    fehooks.setFadeKind = [](int kind) { kinds.push_back(kind); };
    struct Case {
        const char *from, *to;
        // SC01 to SC00 meets both rules and expects 0: the rule for SC00 goes before the one for
        // the main menu.
        int kind;
    } cases[] = {{"SC04", "SC05", 2}, {"SC04", "SC01", 1}, {"SC01", "SC04", 1},
                 {"SC01", "SC00", 0}, {"SC04", "SC00", 0}, {"SC05", "SC07", 2}};
    for (const Case& c : cases) {
        FE_enterScreen(c.from);
        kinds.clear();
        EXPECT_EQ(FE_changeScreen(c.to), 1);
        EXPECT_EQ(kinds, std::vector<int>{c.kind}) << c.from << " to " << c.to;
    }
}

TEST_F(Screens, EscapeAnsweredYesQuitsFromAnyScreen)
{
    FE_enterScreen("SC04");
    FE_armEscape();
    FE_resetEscape();
    FE_armEscape();
    // Makes the key source deliver one code once: std::exchange hands out the code and leaves 0,
    // so later polls find no key.
    auto key = [](uint32_t code) {
        setkeysource(nullptr);
        static uint32_t next;
        next = code;
        setkeysource([]() -> uint32_t { return std::exchange(next, 0u); });
    };
    plat::msgbox_reset();
    plat::msgbox_quiet(true);
    // The quit question is answered from this script, so the test waits for nobody.
    plat::msgbox_script({plat::IDYES});
    FE_controlCommand(0, nullptr, 0);
    // The guard counts 30 ticks down first; a key then is dropped unless it
    // is Escape.
    for (int i = 0; i < 30; i++)
        FE_tickMessage();
    key('a');
    FE_controlCommand(2, nullptr, 0);
    FE_tickMessage();
    EXPECT_EQ(FE_getExitCode(), 0);
    key(27);
    FE_controlCommand(2, nullptr, 0);
    seen.clear();
    FE_tickMessage();
    EXPECT_EQ(FE_getExitCode(), FE_EXIT_QUIT);
    // Quitting sends PURGE alone. PRE_EXIT is not asked, so a screen cannot refuse it as it can
    // refuse a change.
    EXPECT_EQ(messages(), (std::vector<int>{FEMSG_PURGE}));
    // One box for two keys: the 'a' was dropped without a question.
    ASSERT_EQ(plat::msgbox_history().size(), 1u);
    setkeysource(nullptr);
    plat::msgbox_quiet(false);
    plat::msgbox_reset();
    FE_controlCommand(1, nullptr, 0);
}

} // namespace
