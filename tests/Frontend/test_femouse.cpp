// The mouse: nothing without the settings' flag, the cursor's clamp, the
// id patterns, and the objects under the hot spot: a button highlighted,
// an arrow's selection message sent for its radio base.
#include "Frontend/febind.h"
#include "Frontend/femouse.h"
#include "fetest.h"
#include "system/ctrl.h"

using namespace fetest;

namespace {

// Screen handler 7 is set to the fixture's recorder, so messages sent while SC07 is up land in
// seen, where count() finds them.
struct Mouse : FrontEnd {
    void SetUp() override
    {
        FrontEnd::SetUp();
        FE_bindModules();
        // Must be set before FEMOUSE_open(), which returns null while the flag is 0. It is a
        // global, so TearDown clears it again for later tests.
        FE_mouseFlag = 1;
        FeScreenHandler h = record;
        FE_setScreenHandler(7, h);
    }
    void TearDown() override
    {
        FEMOUSE_close();
        FE_mouseFlag = 0;
        FrontEnd::TearDown();
    }
    // A screen of a 32-pixel cursor, a button and two selectors' arrows.
    void enter(const std::vector<std::string>& extra = {})
    {
        std::vector<std::string> lines = {
            "[object]", "objecttype = 4", "objectname = BT01", "xposition = 100", "yposition = 100",
            "width = 100", "height = 40",
            "[object]", "objecttype = 4", "objectname = SL01", "xposition = 300", "yposition = 100",
            "width = 100", "height = 40",
            "[object]", "objecttype = 1", "objectname = Mou2", "xposition = 0", "yposition = 0", "width = 32",
            "height = 32"};
        lines.insert(lines.end(), extra.begin(), extra.end());
        layout("SC07", lines);
        // A failed ASSERT leaves only enter(), not the test that called it.
        ASSERT_NE(FEMOUSE_open(), nullptr);
        FE_enterScreen("SC07");
        // Drops whatever was recorded on entry, so a test's counts start from zero.
        seen.clear();
    }
    // The cursor whose hot spot lies at (x, y).
    static void point(int x, int y, int buttons = 0)
    {
        // FEMOUSE_update takes the cursor's corner, so the hot spot's offset is subtracted to put
        // the hot spot itself at (x, y).
        FEMOUSE_update(x - FEMOUSE_HOTX, y - FEMOUSE_HOTY, buttons);
    }
};

TEST_F(Mouse, WithTheFlagOffEveryQueryAnswersNo)
{
    FE_mouseFlag = 0;
    // The button fills 640 by 480, so the point (320, 240) lies inside it and a miss cannot
    // explain the answers below.
    layout("SC07", {"[object]", "objecttype = 4", "objectname = BT01", "xposition = 0", "yposition = 0",
                    "width = 640", "height = 480"});
    EXPECT_EQ(FEMOUSE_open(), nullptr);
    FE_enterScreen("SC07");
    FeObject* b = FEOBJ_findObject(id("BT01"));
    FEMOUSE_update(320, 240, 1);
    EXPECT_FALSE(FEMOUSE_isOverObject(b));
    EXPECT_FALSE(FEMOUSE_isOverId(id("BT01")));
    EXPECT_FALSE(FEMOUSE_isOverHighlight());
    EXPECT_EQ(FEMOUSE_isCursorHidden(), 1);
    EXPECT_EQ(FEMOUSE_findObject(), nullptr);
    FE_setMouseCode(0, 2);
    EXPECT_EQ(FE_getMouseCode(0), 0) << "no mouse, no button codes";
}

TEST_F(Mouse, TheCursorStopsHalfItsSizeShortOfTheRightAndBottomEdges)
{
    enter();
    FEMOUSE_update(700, 500, 0);
    int32_t x = 0, y = 0;
    // Starts nonzero so that the 0 expected below must have been written by the call.
    uint32_t buttons = 1;
    FEMOUSE_getPosition(&x, &y, &buttons);
    // Half of the 32-pixel cursor is 16: 640 - 16 = 624 across and 480 - 16 = 464 down.
    EXPECT_EQ(x, 624);
    EXPECT_EQ(y, 464);
    EXPECT_EQ(buttons, 0u);
    FEMOUSE_update(10, 20, 3);
    FEMOUSE_getPosition(&x, &y, &buttons);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    // A nonzero button argument, here 3, reads back as all ones, not as the value passed.
    EXPECT_EQ(buttons, 0xFFFFFFFFu);
    FEMOUSE_updateCursor();
    const FeObject* c = FEOBJ_findObject(id("Mou2"));
    EXPECT_EQ(c->f.x, 10);
    EXPECT_EQ(c->f.y, 20);
}

TEST_F(Mouse, TheHotSpotMustLieStrictlyInsideAndFollowsTheControllerOffset)
{
    enter();
    const FeObject* b = FEOBJ_findObject(id("BT01"));
    const struct {
        int x, y;
        bool over;
    } cases[] = {{150, 120, true}, {100, 120, false}, {101, 120, true}, {200, 120, false}, {150, 140, false}};
    for (const auto& c : cases) {
        point(c.x, c.y);
        EXPECT_EQ(FEMOUSE_isOverObject(b) != 0, c.over) << c.x << "," << c.y;
    }
    FEMOUSE_hideCursor();
    // The same point hit in the first case, so the null result comes from hiding the cursor.
    point(150, 120);
    EXPECT_EQ(FEMOUSE_findObject(), nullptr) << "a hidden cursor hits nothing";
}

TEST_F(Mouse, PatternsTakeNulAsAnyCharacter)
{
    // Exactly four characters with no terminator; the zero in third place matches both X and 0,
    // while the other three must be equal.
    const char any3[4] = {'S', 'L', 0, '1'};
    EXPECT_TRUE(FEMOUSE_matches(id("SLX1"), any3));
    EXPECT_TRUE(FEMOUSE_matches(id("SL01"), any3));
    EXPECT_FALSE(FEMOUSE_matches(id("SL02"), any3));
    EXPECT_FALSE(FEMOUSE_matches(id("BL01"), any3));
    enter();
    point(350, 120);
    const char bt[4] = {'B', 'T', 0, 0};
    FEMOUSE_setInclude(bt);
    EXPECT_EQ(FEMOUSE_findObject(), nullptr) << "SL01 is not included";
    // Removed before the exclusion is set, so the next null can only come from the exclusion.
    FEMOUSE_clearInclude();
    FEMOUSE_setExclude(any3);
    EXPECT_EQ(FEMOUSE_findObject(), nullptr) << "SL01 is excluded";
    FEMOUSE_resetScreen();
    EXPECT_EQ(FEMOUSE_findObject(), FEOBJ_findObject(id("SL01")));
}

TEST_F(Mouse, AButtonUnderTheCursorTakesTheHighlightOnce)
{
    enter();
    // The highlight must start elsewhere, or moving onto SL01 would send no change message.
    ASSERT_EQ(FE_getHighlight(), id("BT01"));
    point(350, 120);
    EXPECT_EQ(FEMOUSE_findObject(), FEOBJ_findObject(id("SL01")));
    EXPECT_EQ(FE_getHighlight(), id("SL01"));
    EXPECT_EQ(count(FEMSG_CHANGE_HILITE), 1);
    EXPECT_EQ(FEMOUSE_findObject(), FEOBJ_findObject(id("SL01")));
    EXPECT_EQ(count(FEMSG_CHANGE_HILITE), 1) << "already highlighted";
    FEMOUSE_setFilter([](const FeObject*) { return 0; });
    EXPECT_EQ(FEMOUSE_findObject(), nullptr) << "the filter refuses it";
}

// An arrow clicked sends its selector's message; hovering only highlights
// the selector.
TEST_F(Mouse, AnArrowsMessageFollowsItsNameAndFlip)
{
    // Name and flip decide together: flip 0 means left on AL01 but down on UA01, and flip 2 means
    // right on both AL01 and AR01.
    const struct {
        const char* name;
        int flip;
        int message;
    } cases[] = {{"AL01", 2, FEMSG_SELECTION_RIGHT}, {"AL01", 0, FEMSG_SELECTION_LEFT},
                 {"AR01", 2, FEMSG_SELECTION_RIGHT}, {"AR01", 6, FEMSG_SELECTION_LEFT},
                 {"UA01", 4, FEMSG_SELECTION_UP},    {"UA01", 0, FEMSG_SELECTION_DOWN}};
    for (const auto& c : cases) {
        // The arrow covers x 420 to 440, clear of SL01's right edge at 400, so the point (430,
        // 120) touches the arrow alone.
        enter({"[object]", "objecttype = 4", std::string("objectname = ") + c.name, "xposition = 420",
               "yposition = 100", "width = 20", "height = 40", "flipxy = " + std::to_string(c.flip),
               "radiobase = SL01"});
        point(430, 120);
        // The previous round left code 2 set, which would turn this hover into a click.
        FE_setMouseCode(0, 0);
        EXPECT_EQ(FEMOUSE_findObject(), nullptr) << c.name;
        EXPECT_EQ(FE_getHighlight(), id("SL01")) << c.name << ": hovering highlights the selector";
        EXPECT_EQ(count(c.message), 0) << c.name;
        FE_setMouseCode(0, 2);
        seen.clear();
        EXPECT_EQ(FEMOUSE_findObject(), nullptr);
        ASSERT_EQ(count(c.message), 1) << c.name << " flip " << c.flip;
        // The ASSERT above proves there is one match, so m can be dereferenced.
        const auto m = std::find_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.message == c.message; });
        EXPECT_EQ(m->parameter, id("SL01"));
        FEMOUSE_close();
    }
}

// The input record's machine word carries the left button's code in bits
// 24-26 and the right button's in bits 21-23.
TEST_F(Mouse, TheLeftCodeComesFromBit24AndTheRightFromBit21)
{
    enter();
    // Static so that the lambda can use it without a capture; a capturing lambda would not convert
    // to a plain function pointer.
    static uint32_t machine;
    FE_setSlotReader([](int) -> uint32_t {
        currentinput.machine = machine;
        return 0;
    });
    FE_controlCommand(0, nullptr, 0);
    const struct {
        int left, right;
    } cases[] = {{2, 0}, {0, 2}, {4, 3}, {3, 4}, {7, 1}};
    for (const auto& c : cases) {
        // Left 4 and right 3 give 0x4632064. The two 100s fill only bits below 21, so they must
        // not disturb either code.
        machine = (uint32_t)c.left << 24 | (uint32_t)c.right << 21 | 100u | 100u << 11;
        FE_controlCommand(2, nullptr, 0);
        EXPECT_EQ(FE_getMouseCode(0), c.left) << c.left << " " << c.right;
        EXPECT_EQ(FE_getMouseCode(1), c.right) << c.left << " " << c.right;
    }
    // The reader and the input record outlive the test, so both are put back.
    FE_controlCommand(1, nullptr, 0);
    FE_setSlotReader(nullptr);
    currentinput.machine = 0;
}

} // namespace
