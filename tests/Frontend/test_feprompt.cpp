// The in-screen yes/no prompt, its Start-change hold, the list-slot
// marker and the tick stamps.
#include "basescreens.h"

using namespace fetest;

namespace {

// Drives the yes/no prompt through screen messages and pad presses on a small screen built for it.
// The prompt's objects share overlay 5, the controller slot that is enabled while it is open, and
// BT01 and SL07 stay outside it. A test opens the prompt with ask(), feeds it input, and reads the
// answer from the messages the screen received.
struct Prompt : BaseScreens {
    void SetUp() override
    {
        BaseScreens::SetUp();
        layout("SC13", {"[object]", "objecttype = 4", "objectname = BT01", "[object]", "objectname = TK01",
                        "overlay = 5", "[object]", "objectname = YE01", "overlay = 5", "xposition = 200",
                        "[object]", "objectname = NO01", "overlay = 5", "xposition = 340", "[object]",
                        "objectname = SB03", "overlay = 5", "[object]", "objectname = SL07", "sname = SA00"});
        FE_enterScreen("SC13");
    }
    void ask(int choice)
    {
        // The text id goes first, so that it is in place when the second message opens the prompt
        // with its default choice.
        FE_callHandler(FE_getScreen(), FEMSG_USER_MESSAGE_3, 302);
        FE_callHandler(FE_getScreen(), FEMSG_USER_MESSAGE_1, (uint32_t)choice);
    }
    // Collects the parameter of each answer message in order of arrival. A comparison with a
    // one-element list therefore also fails if an answer is sent twice.
    std::vector<uint32_t> answers2()
    {
        std::vector<uint32_t> a;
        for (const Seen& s : seen)
            if (s.message == FEMSG_USER_MESSAGE_2)
                a.push_back(s.parameter);
        return a;
    }
};

TEST_F(Prompt, OpeningShowsTheDefaultAndHoldsStartChanges)
{
    ask(1);
    EXPECT_TRUE(FE_promptOpen());
    EXPECT_EQ(FE_prompt()->marker, 0x1234);
    EXPECT_TRUE(FE_isControllerEnabled(5));
    EXPECT_FALSE(FE_isInputEnabled());
    EXPECT_EQ(object("TK01")->f.textId, 302);
    // Choice 1 is no, so NO01 takes the highlighted shape and YE01 the plain one.
    EXPECT_EQ(object("NO01")->f.shape, id("BZ01")) << "drawn at once";
    EXPECT_EQ(object("YE01")->f.shape, id("BZ00"));
    EXPECT_EQ(object("NO01")->f.shapeFile, id("BUTT"));
    // The layout puts NO01 at 340; SB03 stands 4 to the left of the chosen button.
    EXPECT_EQ(object("SB03")->f.x, 336);
    EXPECT_EQ(FE_prompt()->hold, 1u);
}

TEST_F(Prompt, AnswersByPad)
{
    // Answer 0 is yes and 1 is no. Left goes to yes and right to no without wrapping: after two
    // presses to the right the choice is still no, where a toggle would be back at yes.
    struct Case {
        int choice;
        std::vector<uint32_t> presses;
        uint32_t answer;
    } cases[] = {
        {1, {PADA}, 1},                       // confirm at once
        {0, {PADA}, 0},
        {1, {PAD_LEFT, PADA}, 0},
        {0, {PAD_RIGHT, PAD_RIGHT, PADA}, 1},
        {0, {PADB}, 1},                       // cancel answers no whatever was chosen
    };
    for (const Case& c : cases) {
        // Earlier answers must go, as each round expects exactly one.
        seen.clear();
        ask(c.choice);
        for (uint32_t p : c.presses)
            press(p);
        EXPECT_EQ(answers2(), std::vector<uint32_t>{c.answer}) << c.choice;
        EXPECT_FALSE(FE_promptOpen());
        EXPECT_TRUE(FE_isInputEnabled());
        EXPECT_FALSE(FE_isControllerEnabled(5));
    }
    EXPECT_NE(traced().find("dialog 302 answer 1"), std::string::npos);
}

TEST_F(Prompt, ARightClickOnNothingCancels)
{
    fehooks.mousePresent = [] { return 1; };
    fehooks.mouseOverObject = [](const FeObject*) { return 0; };
    FE_mouseFlag = 1;
    // The default is yes, so an answer of 1 can only come from the cancel and not from a confirmed
    // choice.
    ask(0);
    FE_setMouseCode(1, 4);
    FE_tickMessage();
    FE_mouseFlag = 0;
    EXPECT_EQ(answers2(), std::vector<uint32_t>{1});
}

TEST_F(Prompt, ClosingWithoutAnAnswer)
{
    ask(1);
    FE_callHandler(FE_getScreen(), FEMSG_USER_MESSAGE_4, 0);
    EXPECT_FALSE(FE_promptOpen());
    EXPECT_TRUE(FE_isInputEnabled());
    EXPECT_FALSE(FE_isControllerEnabled(5));
    // The confirm press comes after the close, and a closed prompt must not turn it into a late
    // answer.
    press(PADA);
    EXPECT_TRUE(answers2().empty());
}

TEST_F(Prompt, ListSlotMarkerAndStamps)
{
    // The prefix and the number name the object, SL and 7 giving SL07. Marking swaps its shape and
    // starts an animation; unmarking brings SA00 back and removes the animation.
    FE_markListSlot(7, "SL", 1);
    EXPECT_EQ(object("SL07")->f.shape, id("SW00"));
    ASSERT_NE(FECM_findAnim(object("SL07")), nullptr);
    EXPECT_EQ(FECM_findAnim(object("SL07"))->step, 8192);
    FE_markListSlot(7, "SL", 0);
    EXPECT_EQ(object("SL07")->f.shape, id("SA00"));
    EXPECT_EQ(FECM_findAnim(object("SL07")), nullptr);
    FE_markListSlot(8, "SL", 1);   // no such object: nothing
    // The second stamp lies just before the 16-bit wrap: 96 - 65500 + 65536 = 132 ticks, which
    // counts as elapsed, while 96 - 40 = 56 further down does not.
    uint16_t stamps[2] = {0, 65500};
    resetticks();
    for (int i = 0; i < 96; i++)
        advanceticks();
    // Only the first stamp takes the current tick count; the second stays as the earlier time to
    // measure from.
    FE_stampListTicks(stamps);
    EXPECT_EQ(stamps[0], 96);
    EXPECT_TRUE(FE_ticksElapsed(stamps)) << "across the wrap: 132";
    stamps[1] = 40;
    EXPECT_FALSE(FE_ticksElapsed(stamps)) << "56";
}

} // namespace
