// Move recognition: gestures of a slot, the first emitting slot, context
// changes, the command maps and layouts, and the context choice.
#include <gtest/gtest.h>

#include <vector>

#include "ctlfixture.h"
#include "match/ball.h"
#include "match/plan.h"
#include "match/pst.h"
#include "match/team.h"

namespace {

// Feeds a recogniser block one button word per tick and compares the gestures, ticks and commands
// that come out. The block keeps the state of its slots from tick to tick, so a case that needs a
// clean start rebuilds the block and configures it again. Further tests read the tables directly:
// which slots survive a change of context, which command a gesture gives and which button belongs
// to a slot. The last group polls a controller bound to a player in a prepared match state and
// reads back the context that was chosen.
struct Emitted {
    int tick;
    int gesture;
    int command;
};

class RecogniserTest : public ::testing::Test {
protected:
    RecogniserBlock block{};
    // The arguments after the block are the context and then the type. Without a context the
    // recogniser emits nothing, so even the plainest test needs this call.
    void SetUp() override { ctl_setconfig(&block, 0, 0); }

    // Runs the block one tick at a time with the buttons of each tick;
    // what it emitted, by tick.
    std::vector<Emitted> run(const std::vector<uint32_t>& buttons)
    {
        std::vector<Emitted> out;
        for (size_t t = 0; t < buttons.size(); t++) {
            // Cleared every tick, so a record counts for the tick that produced it. The record,
            // not the command, decides what is kept: a long hold on slot 0 in context 0 maps to
            // command 0 and would be lost if zeros were skipped.
            GestureRecord* g = nullptr;
            uint8_t c = ctl_recognise(&block, 1, buttons[t], &g);
            if (g)
                out.push_back({(int)t, g->gesture, c});
        }
        return out;
    }
    // Takes the list by value and returns it with n more ticks of the word, so calls nest from the
    // inside out: held(held({}, B0, 5), 0, 20) is B0 down on ticks 0 to 4, then nothing on ticks 5
    // to 24.
    static std::vector<uint32_t> held(std::vector<uint32_t> v, uint32_t word, int n)
    {
        v.insert(v.end(), (size_t)n, word);
        return v;
    }
};

// The buttons of slots 0 and 1 in the layout of type 0.
constexpr uint32_t B0 = 0x10, B1 = 0x20;

TEST_F(RecogniserTest, TapThenSingleTapCompleted)
{
    // The first released tick is 5, where gesture 3 is due. Gesture 4 follows after 12 more ticks
    // without a press, at tick 17, well inside the 25 ticks fed in.
    auto in = held(held({}, B0, 5), 0, 20);
    auto out = run(in);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].gesture, 0);
    EXPECT_EQ(out[0].tick, 0);
    EXPECT_EQ(out[0].command, 102);
    EXPECT_EQ(out[1].gesture, 3);
    EXPECT_EQ(out[1].tick, 5);
    EXPECT_EQ(out[1].command, 1);
    EXPECT_EQ(out[2].gesture, 4);
    EXPECT_EQ(out[2].tick, 5 + 12);
}

TEST_F(RecogniserTest, SecondPressBeforeTheTapEndsIsADoubleTap)
{
    // The release falls on tick 3 and the second press on tick 8, 5 ticks into the 12-tick wait,
    // so 7 comes where 4 would have ended a single tap.
    auto in = held(held(held(held({}, B0, 3), 0, 5), B0, 3), 0, 20);
    auto out = run(in);
    std::vector<int> gestures;
    for (const Emitted& e : out)
        gestures.push_back(e.gesture);
    EXPECT_EQ(gestures, (std::vector<int>{0, 3, 7, 3, 5}));
}

TEST_F(RecogniserTest, HoldingEmitsLongHoldThenEveryTickThenRelease)
{
    // B0 is down on ticks 0 to 15: the press at 0, the long hold at 12, a repeat on 13, 14 and 15,
    // and the release at 16 make the six gestures.
    auto in = held(held({}, B0, 16), 0, 2);
    auto out = run(in);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[0].gesture, 0);
    EXPECT_EQ(out[1].gesture, 1);
    EXPECT_EQ(out[1].tick, 12);
    for (int i = 2; i < 5; i++) {
        EXPECT_EQ(out[i].gesture, 15);
        EXPECT_EQ(out[i].tick, 11 + i);
    }
    EXPECT_EQ(out[5].gesture, 2);
    EXPECT_EQ(out[5].tick, 16);
    // The record handed back carries the slot timer at the gesture.
    GestureRecord* g = nullptr;
    // The run above left its state in the slots. From a new block, 13 ticks end exactly on tick
    // 12, and g shows what that last call emitted, since the recogniser sets it to null on a tick
    // without a gesture.
    block = RecogniserBlock{};
    ctl_setconfig(&block, 0, 0);
    for (int t = 0; t < 13; t++)
        ctl_recognise(&block, 1, B0, &g);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->gesture, 1);
    EXPECT_EQ(g->eventTimer, 12);
}

TEST_F(RecogniserTest, TapsAndHoldsAfterTaps)
{
    // In both rows with a hold, 14 ticks down are enough for the long hold, yet no 15 is expected
    // between it and the release, unlike a hold with no taps before it.
    struct Case {
        std::vector<uint32_t> in;
        std::vector<int> gestures;
    } cases[] = {
        // tap, press and hold: 10, released: 13
        {held(held(held(held({}, B0, 2), 0, 2), B0, 14), 0, 1), {0, 3, 7, 10, 13}},
        // three taps, then the third release and the wait: 6, no gesture at the end
        {held(held(held(held(held(held({}, B0, 2), 0, 2), B0, 2), 0, 2), B0, 2), 0, 20), {0, 3, 7, 3, 8, 6}},
        // two taps then hold: 11, released: 14
        {held(held(held(held(held(held({}, B0, 2), 0, 2), B0, 2), 0, 2), B0, 14), 0, 1), {0, 3, 7, 3, 8, 11, 14}},
    };
    for (const Case& k : cases) {
        block = RecogniserBlock{};
        ctl_setconfig(&block, 0, 0);
        std::vector<int> got;
        for (const Emitted& e : run(k.in))
            got.push_back(e.gesture);
        EXPECT_EQ(got, k.gestures);
    }
}

TEST_F(RecogniserTest, OnlyTheLowerSlotEmitsInOneTick)
{
    // Both presses start on tick 0. Slot 1's is not lost but put off to tick 1, when slot 0 has
    // nothing new to emit; the third tick shows that neither press is emitted twice.
    auto out = run({B0 | B1, B0 | B1, B0 | B1});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].gesture, 0);
    EXPECT_EQ(out[0].command, 102);     // slot 0's first press
    EXPECT_EQ(out[1].tick, 1);
    EXPECT_EQ(out[1].command, 2);       // slot 1's, a tick later
    EXPECT_EQ(block.slots[1].state, 1);
}

TEST_F(RecogniserTest, NoContextNoCommandsAndNoAdvance)
{
    // Context -1 means none. The slot must also stay in state 0: the press is not tracked
    // silently.
    ctl_setconfig(&block, -1, 0);
    GestureRecord* g = nullptr;
    EXPECT_EQ(ctl_recognise(&block, 1, B0, &g), 0);
    EXPECT_EQ(g, nullptr);
    EXPECT_EQ(block.slots[0].state, 0);
}

TEST(ContextChange, FromFourToZeroBlocksHeldButtonsUntilReleased)
{
    ControllerRecord c{};
    ctl_setconfig(&c.recogniser, 4, 0);
    GestureRecord* g = nullptr;
    ctl_recognise(&c.recogniser, 1, B1, &g);
    ASSERT_NE(g, nullptr);
    // B1 is still down from context 4. Were its slot not blocked, the press would act a second
    // time under the commands of context 0.
    ctl_setcontext(&c, 0);
    EXPECT_EQ(ctl_contextof(&c), 0);
    // 30 ticks run well past the 12 that make a long hold, so neither a late press nor a hold may
    // slip through.
    for (int t = 0; t < 30; t++) {
        EXPECT_EQ(ctl_recognise(&c.recogniser, 1, B1, &g), 0) << t;
        EXPECT_EQ(g, nullptr);
    }
    // One tick with the button up lifts the block; the next press then counts as a first press,
    // command 2 for slot 1.
    ctl_recognise(&c.recogniser, 1, 0, &g);         // released
    EXPECT_EQ(ctl_recognise(&c.recogniser, 1, B1, &g), 2);
}

TEST(ContextChange, KeepMasksAndFirstContext)
{
    ControllerRecord c{};
    ctl_setconfig(&c.recogniser, -1, 0);
    ctl_setcontext(&c, 7);                           // from none: every slot blocked
    for (const GestureSlot& s : c.recogniser.slots)
        EXPECT_EQ(s.state, 12);
    // State 12 marks a blocked slot. Setting every slot to 1 beforehand lets the next check tell a
    // kept slot from a blocked one.
    for (GestureSlot& s : c.recogniser.slots)
        s.state = 1;
    ctl_setcontext(&c, 0);                           // 7 -> 0 keeps slots 0..2
    for (int i = 0; i < CTL_SLOTS; i++)
        EXPECT_EQ(c.recogniser.slots[i].state, i < 3 ? 1 : 12) << i;
    for (GestureSlot& s : c.recogniser.slots)
        s.state = 1;
    ctl_setcontext(&c, 0);                           // the same: nothing
    ctl_setcontext(&c, 6);
    EXPECT_EQ(c.recogniser.slots[0].state, 12);      // 0 -> 6 is not in the table
    ctl_setcontext(&c, -1);
    EXPECT_EQ(c.recogniser.context, nullptr);

    // A mask names the slots that carry on through the change: staying in context 12 gives 0xFF,
    // and 0x00 blocks every slot.
    EXPECT_EQ(ctl_changemask(5, 7), 0x02);
    EXPECT_EQ(ctl_changemask(12, 12), 0xFF);
    EXPECT_EQ(ctl_changemask(9, 3), 0xC0);
    EXPECT_EQ(ctl_changemask(9, 8), 0x00);
    EXPECT_EQ(ctl_changemask(14, 3), 0x00);
}

TEST(CommandMaps, EntriesByTypeContextGestureAndSlot)
{
    // Command 0 means that the gesture does nothing there. Type 5 has entries of its own, such as
    // 69 where type 0 has 70 in context 3; types 7, 42 and -1 read type 0's, while context 14 and
    // gesture 16 lie outside the tables and give 0.
    struct Case {
        int type, context, gesture, slot, command;
    } cases[] = {
        {0, 0, 0, 0, 102}, {0, 0, 15, 0, 102}, {0, 0, 3, 0, 1},   {0, 0, 9, 1, 2},    {0, 0, 7, 2, 3},
        {0, 0, 4, 6, 48},  {0, 0, 7, 7, 56},   {0, 0, 1, 0, 0},   {0, 1, 8, 5, 7},    {0, 2, 0, 5, 67},
        {0, 3, 0, 0, 70},  {0, 3, 9, 5, 42},   {5, 3, 0, 0, 69},  {5, 3, 15, 4, 4},   {5, 3, 11, 1, 43},
        {5, 3, 4, 1, 42},  {0, 4, 7, 2, 19},   {0, 4, 3, 2, 13},  {0, 5, 6, 2, 15},   {0, 6, 8, 3, 29},
        {0, 6, 3, 3, 0},   {0, 7, 0, 0, 0},    {0, 8, 4, 0, 84},  {0, 8, 11, 0, 83},  {0, 8, 2, 0, 0},
        {0, 9, 3, 0, 36},  {0, 9, 0, 3, 44},   {0, 10, 6, 4, 34}, {5, 10, 6, 4, 33},  {5, 10, 3, 5, 34},
        {0, 11, 1, 1, 15}, {0, 11, 6, 2, 101}, {0, 12, 9, 4, 80}, {0, 13, 9, 2, 93},  {0, 13, 10, 2, 0},
        {7, 3, 0, 0, 70},  {42, 3, 0, 0, 70},  {-1, 0, 0, 0, 102}, {0, 14, 0, 0, 0},  {0, 0, 16, 0, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ctl_mapcommand(k.type, k.context, k.gesture, k.slot), k.command)
            << "type " << k.type << " context " << k.context << " gesture " << k.gesture << " slot " << k.slot;
}

TEST(ButtonLayouts, SlotOrderByType)
{
    // Each row holds the same bits in another order. Type 3 moves 0x40 to the front, type 4 moves
    // 0x20 back to slot 4, and type 6 swaps slots 3 and 4.
    struct Case {
        int type;
        uint32_t masks[CTL_SLOTS];
    } cases[] = {
        {0, {0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800}},
        {3, {0x40, 0x10, 0x20, 0x80, 0x100, 0x200, 0x400, 0x800}},
        {4, {0x10, 0x40, 0x80, 0x100, 0x20, 0x200, 0x400, 0x800}},
        {6, {0x10, 0x20, 0x40, 0x100, 0x80, 0x200, 0x400, 0x800}},
        {9, {0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800}},      // unknown: type 0's
        {-3, {0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800}},
    };
    for (const Case& k : cases)
        for (int s = 0; s < CTL_SLOTS; s++)
            EXPECT_EQ(ctl_slotmask(k.type, s), k.masks[s]) << "type " << k.type << " slot " << s;
}

// A record of an unknown type still recognises, on type 0's tables.
TEST(ButtonLayouts, UnknownTypePlaysAsTypeZero)
{
    ControllerRecord c{};
    c.type = 1000;
    // Context 3 is chosen because the types differ there: 70 is type 0's command for this press,
    // where type 5 would give 69.
    ctl_setconfig(&c.recogniser, 3, c.type);
    GestureRecord* g = nullptr;
    EXPECT_EQ(ctl_recognise(&c.recogniser, 1, 0x10, &g), 70);
}

class ContextChoiceTest : public CtlTest {
protected:
    ControllerRecord* c = nullptr;
    PlayerRecord* p = nullptr;
    void SetUp() override
    {
        CtlTest::SetUp();
        p = player(0, 6);
        c = bind(0, p);
        place(p, 0, -1000);
        // The ball lies 10 units from the player along z.
        matchball.position = {0, 0, -990};
        pitch_init(2);
    }
    // Polls once with the given buttons and returns the context that the poll settled on, -1 for
    // none.
    int choose(uint32_t word = 0)
    {
        poll(c, word);
        return ctl_contextof(c);
    }
};

TEST_F(ContextChoiceTest, OpenPlayContextsByWhoHasTheBall)
{
    // The steps share one match state, so each puts back what it changed, such as the ball's
    // height or the support player, before the next one sets its own condition.
    matchball.owner = p;
    EXPECT_EQ(choose(), 0);
    EXPECT_EQ(matchstate.aimPlayer, p);
    matchball.owner = player(1, 4);
    EXPECT_EQ(choose(), 5);
    matchball.owner = nullptr;
    matchball.position.y = 120;             // a high ball
    EXPECT_EQ(choose(), 4);
    matchball.position.y = 0;
    matchteams[0].support = p;
    EXPECT_EQ(choose(), 6);
    matchteams[0].support = nullptr;
    matchteams[0].restartTaker = p;
    EXPECT_EQ(choose(), 9);
    matchteams[0].restartTaker = nullptr;
    EXPECT_EQ(choose(), 7);
    // His own kick of a moment ago, outside the box: none.
    matchball.lastKicker = p;
    // Nothing else differs from the step above, which gave 7: the last kicker and the 5 ticks
    // since the launch turn it into no context.
    matchball.ticksSinceLaunch = 5;
    EXPECT_EQ(choose(), -1);
}

TEST_F(ContextChoiceTest, StoppagesAndTheHoldingKeeper)
{
    // The throw-in rows show that context 11 needs both the aim word and a team-mate on the ball;
    // with the word alone it stays 5.
    struct Case {
        int32_t phase;
        uint32_t state;
        int32_t aimWord;
        bool mateOwns;
        int context;
    } cases[] = {
        {PHASE_GOAL, 0, 0, false, 10},         {PHASE_FOUL, 0, 0, false, 10},
        {PHASE_SHOOTOUTMISS, 0, 0, false, 10}, {PHASE_THROWIN, 0, 0, false, 5},
        {PHASE_THROWIN, 0, 1, true, 11},       {PHASE_THROWIN, 0, 1, false, 5},
        {PHASE_CORNER, PST_PENALTY, 1, false, 13}, {PHASE_CORNER, PST_PENALTY, 0, false, -1},
        {PHASE_OPENPLAY, PST_KEEPERBALL, 0, false, 12}, {PHASE_OPENPLAY, PST_OPENING, 0, true, -1},
    };
    for (const Case& k : cases) {
        matchstate.phase = k.phase;
        p->state = k.state;
        matchstate.setPieceAimWord = k.aimWord;
        matchball.owner = k.mateOwns ? player(0, 2) : nullptr;
        EXPECT_EQ(choose(), k.context) << "phase " << k.phase << " state " << k.state;
    }
    matchstate.phase = PHASE_THROWIN;
    matchstate.setPieceAimWord = 1;
    // The same throw-in gave 11 in the table; the set-piece mode alone makes it 8.
    matchstate.setPieceMode = 2;
    matchball.owner = player(0, 2);
    p->state = 0;
    EXPECT_EQ(choose(), 8);
}

TEST_F(ContextChoiceTest, AimButtonsPickTheAimContexts)
{
    matchball.owner = p;
    EXPECT_EQ(choose(BTN_AIMLEFT), 1);
    EXPECT_TRUE(p->flags & PLF_AIMING);
    EXPECT_EQ(choose(BTN_AIMRIGHT), 2);
    EXPECT_EQ(choose(0), 0);
    EXPECT_FALSE(p->flags & PLF_AIMING);
    // Without the aiming option the owner stays in context 0.
    c->options &= ~CTLO_AIMING;
    EXPECT_EQ(choose(BTN_AIMLEFT), 0);
    // Both buttons: the two-button aim.
    EXPECT_EQ(choose(BTN_AIMLEFT | BTN_AIMRIGHT), 3);
    // A charge in progress bars it.
    kickCharging = 1;
    // The buttons are let go before the second try, so that context 3 would have to be chosen
    // afresh and is not just kept.
    choose(0);
    EXPECT_NE(choose(BTN_AIMLEFT | BTN_AIMRIGHT), 3);
}

TEST_F(ContextChoiceTest, RightAimButtonTakesTheKeeperWhenTheOpponentsHaveTheBall)
{
    matchball.owner = player(1, 4);
    // Points at the team's own entry for the controller that steers its keeper, so the test can
    // clear it and then watch the poll fill it.
    ControllerRecord** manual = plan_manualcontrol(&matchteams[0]);
    ASSERT_NE(manual, nullptr);
    *manual = nullptr;
    EXPECT_EQ(choose(BTN_AIMRIGHT), -1);
    EXPECT_EQ(*manual, c);
    // Manual control lasts as long as the button: a poll without it empties the entry.
    choose(0);
    EXPECT_EQ(*manual, nullptr);
}

TEST_F(ContextChoiceTest, FormationButtonGivesTheNextFormation)
{
    matchball.owner = p;
    // Starting from 0, the 120 must come from the button press.
    matchteams[0].commandTimer = 0;
    choose(BTN_FORMATION);
    EXPECT_EQ(matchteams[0].commandTimer, 120u);
}

}  // namespace
