// The input translation: A, B, Start and the directions on a screen of
// buttons, the highlight's moves and their sounds, the direction memory,
// controller slots and the interface sounds.
#include "fetest.h"
#include "system/pad.h"

using namespace fetest;

namespace {

uint32_t padword;
uint32_t readslot(int slot)
{
    return slot == 0 ? padword : 0;
}

std::vector<int> banks;
void playbank(int bank)
{
    banks.push_back(bank);
}

struct Navigation : FrontEnd {
    void SetUp() override
    {
        FrontEnd::SetUp();
        FE_setSlotReader(readslot);
        FE_controlCommand(0, nullptr, 0);
        FE_setSoundOption(2, reinterpret_cast<intptr_t>(&playbank));
        FE_initSounds();
        banks.clear();
        padword = 0;
        FE_setScreenHandler(4, record);
        layout("SC04", {"[object]", "objecttype = 4", "objectname = BT01", "udlr = 0, BT02, 0, GO00", "subtype = 0",
                        "[object]", "objecttype = 4", "objectname = BT02", "udlr = BT01, -1, 0, 0", "subtype = 1, 5",
                        "[object]", "objecttype = 4", "objectname = GO00", "udlr = 0, 0, BT01, 0", "subtype = 9",
                        "[object]", "objecttype = 4", "objectname = BT03", "udlr = BT02, 0, 0, 0", "subtype = 10"});
        layout("SC05", {"[object]", "objectname = XX01"});
        FE_enterScreen("SC04");
        seen.clear();
    }
    void TearDown() override
    {
        FE_setSlotReader(nullptr);
        FE_controlCommand(1, nullptr, 0);
        FrontEnd::TearDown();
    }
    // One frame with the pad word held, then one with it released.
    void press(uint32_t word)
    {
        frame(word);
        frame(0);
    }
    void frame(uint32_t word)
    {
        padword = word;
        FE_controlCommand(2, nullptr, 0);
        FE_controlCommand(3, nullptr, 0);
        FE_readPads();
        FE_translateInput();
    }
    FeObject* object(const char* name) { return FEOBJ_findObject(id(name)); }
};

constexpr uint32_t A = PAD_button(0), B = PAD_button(1), START = PAD_button(9);

TEST_F(Navigation, BWithNothingSelectedReachesTheHandlerTwice)
{
    press(B);
    EXPECT_EQ(messages(), (std::vector<int>{FEMSG_BUTTONB_PUSHED, FEMSG_BUTTONB_PUSHED}));
    EXPECT_EQ(seen[0].parameter, id("BT01"));
    // A selected push button takes B as a cancel, then the direct call.
    FEOBJ_select(id("BT02"));
    FE_highlightId(id("BT02"));
    seen.clear();
    press(B);
    EXPECT_EQ(messages(), (std::vector<int>{FEMSG_BUTTON_CANCEL, FEMSG_BUTTONB_PUSHED}));
    EXPECT_EQ(object("BT02")->flags & FEOBJ_SELECTED, 0u);
}

TEST_F(Navigation, AOnEachKindOfButton)
{
    struct Case {
        const char* highlight;
        bool selected;
        std::vector<int> messages;
        std::vector<int> banks;
        bool selectedafter;
    } cases[] = {
        {"BT01", false, {FEMSG_BUTTON_SELECTED}, {83}, true},
        {"BT02", true, {FEMSG_BUTTON_UNSELECTED}, {84}, false},
        {"GO00", false, {FEMSG_BUTTON_SELECTED}, {}, false},   // a push button
        {"BT03", false, {}, {}, false},                         // kind 10: nothing
        {"", false, {FEMSG_BUTTONA_PUSHED}, {}, false},
    };
    for (const Case& c : cases) {
        FE_highlightId(id(c.highlight));
        for (const char* n : {"BT01", "BT02", "GO00", "BT03"})
            object(n)->flags &= ~FEOBJ_SELECTED;
        if (c.selected)
            object(c.highlight)->flags |= FEOBJ_SELECTED;
        seen.clear();
        banks.clear();
        press(A);
        EXPECT_EQ(messages(), c.messages) << c.highlight;
        EXPECT_EQ(banks, c.banks) << c.highlight;
        if (c.highlight[0]) {
            EXPECT_EQ((object(c.highlight)->flags & FEOBJ_SELECTED) != 0, c.selectedafter) << c.highlight;
        }
    }
}

TEST_F(Navigation, DirectionsMoveTheHighlightWithTheirSounds)
{
    press(PAD_DOWN);
    EXPECT_EQ(messages(), (std::vector<int>{FEMSG_PAD_DOWN, FEMSG_CHANGE_HILITE}));
    EXPECT_EQ(FE_getHighlight(), id("BT02"));
    EXPECT_EQ(banks, (std::vector<int>{81})) << "a second subtype of 0x85";
    FE_highlightId(id("BT01"));
    banks.clear();
    press(PAD_RIGHT);
    EXPECT_EQ(FE_getHighlight(), id("GO00"));
    EXPECT_EQ(banks, (std::vector<int>{82}));
    banks.clear();
    press(PAD_LEFT);
    EXPECT_EQ(FE_getHighlight(), id("BT01"));
    EXPECT_EQ(banks, (std::vector<int>{80}));
    // No neighbour that way: the message, no move.
    seen.clear();
    press(PAD_UP);
    EXPECT_EQ(messages(), (std::vector<int>{FEMSG_PAD_UP}));
    EXPECT_EQ(FE_getHighlight(), id("BT01"));
    // The handler can keep the highlight where it is.
    answers[FEMSG_PAD_DOWN] = [](uint32_t) { return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING; };
    press(PAD_DOWN);
    EXPECT_EQ(FE_getHighlight(), id("BT01"));
}

// A disabled button is shown but out of reach, even where a link still
// names it (the cable screen disables its idle buttons once linked).
TEST_F(Navigation, ALinkToADisabledButtonDoesNotMove)
{
    object("GO00")->f.type = FEOBJ_DISABLED;
    seen.clear();
    press(PAD_RIGHT);
    EXPECT_EQ(messages(), (std::vector<int>{FEMSG_PAD_RIGHT}));
    EXPECT_EQ(FE_getHighlight(), id("BT01"));
    object("GO00")->f.type = FEOBJ_SELECTABLE;
    press(PAD_RIGHT);
    EXPECT_EQ(FE_getHighlight(), id("GO00"));
}

TEST_F(Navigation, ANegativeLinkGoesBackWhereTheHighlightCameFrom)
{
    // BT02's down link is -1: the object last left going up.
    FE_highlightId(id("BT03"));
    press(PAD_UP);
    ASSERT_EQ(FE_getHighlight(), id("BT02"));
    press(PAD_DOWN);
    EXPECT_EQ(FE_getHighlight(), id("BT03"));
    // Once that object's controller slot is off, the memory's fallback is
    // used: the last object of no slot left that way, none here.
    FE_clearNavigation();
    FE_highlightId(id("BT03"));
    object("BT03")->f.controllerSlot = 4;
    FE_setControllerEnabled(4, 1);
    press(PAD_UP);
    ASSERT_EQ(FE_getHighlight(), id("BT02"));
    FE_setControllerEnabled(4, 0);
    press(PAD_DOWN);
    EXPECT_EQ(FE_getHighlight(), id("BT02"));
    FE_setControllerEnabled(4, 1);
    press(PAD_DOWN);
    EXPECT_EQ(FE_getHighlight(), id("BT03"));
    FE_clearNavigation();
    FE_highlightId(id("BT02"));
    press(PAD_DOWN);
    EXPECT_EQ(FE_getHighlight(), id("BT02")) << "nothing remembered: no move";
}

TEST_F(Navigation, DirectionsOnASelectedButtonChangeItsSelection)
{
    FE_highlightId(id("BT02"));
    object("BT02")->flags |= FEOBJ_SELECTED;
    press(PAD_LEFT);
    press(PAD_UP);
    EXPECT_EQ(messages(), (std::vector<int>{FEMSG_SELECTION_LEFT, FEMSG_SELECTION_ANIM_START, FEMSG_SELECTION_UP,
                                            FEMSG_SELECTION_ANIM_START}));
    EXPECT_EQ(FE_getHighlight(), id("BT02")) << "consumed: no move";
    EXPECT_EQ(banks, (std::vector<int>{85, 85}));
}

// What a direction does on a selected button, by its kind: kinds 1, 2, 3,
// 5, 7, 8 and 9 take every direction as a change of their selection, kind
// 6 only left and right; 0 and 255 swallow directions; 4 and 10 up let the
// highlight move as if nothing were selected.
TEST_F(Navigation, ASelectedButtonsKindDecidesWhatADirectionDoes)
{
    const std::vector<int> change = {FEMSG_SELECTION_UP, FEMSG_SELECTION_ANIM_START}, none = {},
                           move = {FEMSG_PAD_UP, FEMSG_CHANGE_HILITE};
    const std::vector<int> left = {FEMSG_SELECTION_LEFT, FEMSG_SELECTION_ANIM_START}, padleft = {FEMSG_PAD_LEFT};
    struct Case {
        int kind;
        const std::vector<int>&up, &sideways;
    } cases[] = {{1, change, left}, {2, change, left}, {3, change, left}, {5, change, left},
                 {7, change, left}, {8, change, left}, {9, change, left}, {6, none, left},
                 {0, none, none},   {255, none, none}, {4, move, padleft}, {10, move, padleft}};
    for (const Case& c : cases) {
        for (const uint32_t pad : {PAD_UP, PAD_LEFT}) {
            FE_highlightId(id("BT02"));
            object("BT02")->f.subtype = (uint8_t)c.kind;
            object("BT02")->flags |= FEOBJ_SELECTED;
            seen.clear();
            press(pad);
            EXPECT_EQ(messages(), pad == PAD_UP ? c.up : c.sideways) << "kind " << c.kind << " pad " << pad;
        }
    }
}

// Two directions at once send the diagonal's own message first, then the
// first of up, down, left and right.
TEST_F(Navigation, DiagonalsSendTheirOwnMessageThenTheFirstDirection)
{
    struct Case {
        uint32_t pad;
        std::vector<int> messages;
    } cases[] = {
        {PAD_UP | PAD_RIGHT, {FEMSG_PAD_UPRIGHT, FEMSG_PAD_UP}},
        {PAD_UP | PAD_LEFT, {FEMSG_PAD_UPLEFT, FEMSG_PAD_UP}},
        {PAD_DOWN | PAD_RIGHT, {FEMSG_PAD_DOWNRIGHT, FEMSG_PAD_DOWN, FEMSG_CHANGE_HILITE}},
        {PAD_DOWN | PAD_LEFT, {FEMSG_PAD_DOWNLEFT, FEMSG_PAD_DOWN, FEMSG_CHANGE_HILITE}},
    };
    for (const Case& c : cases) {
        FE_highlightId(id("BT01"));
        seen.clear();
        press(c.pad);
        EXPECT_EQ(messages(), c.messages) << c.pad;
        EXPECT_EQ(seen[0].parameter, id("BT01")) << c.pad;
    }
}

TEST_F(Navigation, StartFollowsTheScreensStartTarget)
{
    press(START);
    EXPECT_EQ(messages(), (std::vector<int>{FEMSG_START_PUSHED}));
    FE_getScreen()->startTarget = id("BTNA");
    seen.clear();
    press(START);
    EXPECT_EQ(messages(), (std::vector<int>{FEMSG_BUTTON_SELECTED})) << "Start acts as A";
    FE_getScreen()->startTarget = id("SC05");
    seen.clear();
    press(START);
    EXPECT_EQ(messages(), (std::vector<int>{FEMSG_START_PUSHED, FEMSG_PRE_EXIT, FEMSG_CHANGE_SCREEN, FEMSG_PRE_EXIT,
                                            FEMSG_EXIT, FEMSG_PURGE}));
    EXPECT_STREQ(FE_getScreen()->name, "SC05");
}

TEST_F(Navigation, SoundsAreQuietWhileEnteringAndForMutedObjects)
{
    FE_playSound(3, 1);
    FE_playSound(17, 9);
    FE_playObjectSound(object("BT01"), 5, 0);
    object("BT01")->flags |= FEOBJ_MUTE;
    FE_playObjectSound(object("BT01"), 6, 9);
    FE_playObjectSound(nullptr, 6, 9);
    EXPECT_EQ(banks, (std::vector<int>{83, 85}));
    EXPECT_EQ(FE_pendingSound(), 3) << "the higher priority stays pending";
    FE_clearSound();
    EXPECT_EQ(FE_pendingSound(), -1);
}

TEST_F(Navigation, ControllerSlotsAndTheirOffsets)
{
    EXPECT_TRUE(FE_isControllerEnabled(0));
    EXPECT_FALSE(FE_isControllerEnabled(3)) << "cleared at the screen's entry";
    FE_setControllerEnabled(3, 1);
    EXPECT_TRUE(FE_isControllerEnabled(3));
    FE_setControllerOffset(3, 7, -2);
    FE_setControllerOffset(0, 9, 9);
    int32_t x, y;
    FE_getControllerOffset(3, &x, &y);
    EXPECT_EQ(x * 100 + y, 698);
    FE_getControllerOffset(0, &x, &y);
    EXPECT_EQ(x + y, 0) << "slot 0 has no offset";
    // Enabling a slot shows the level cursors for two frames.
    layout("SC05", {"[object]", "objectname = SLXX", "overlay = 2"});
    FE_changeScreen("SC05");
    FE_setControllerEnabled(2, 1);
    FeObject* cursor = object("SLXX");
    for (bool hidden : {false, false, true, true}) {
        FE_runSlotCountdown();
        EXPECT_EQ((cursor->flags & FEOBJ_HIDDEN) != 0, hidden);
        EXPECT_EQ(cursor->f.controllerSlot, 0);
    }
}

} // namespace
