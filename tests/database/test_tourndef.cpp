// The definition interpreter: which field each opcode writes, the quirks of
// SELECT and of the counts, the end of a stage and of the stream, and what
// it refuses.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tournfixture.h"

using namespace tourntest;

namespace {

// Fixture for the interpreter tests: a zeroed competition record on the heap, with b as a short
// name for its body. The body's owner pointer must be set before a run, because opcodes reach
// fields outside the body through the record, such as finalStyle for 50 and 52, and DEF_PAUSE
// depends on the record's replay flag.
struct Def : ::testing::Test {
    std::unique_ptr<Competition> rec = std::make_unique<Competition>();
    CompetitionBody& b = rec->body;
    void SetUp() override { b.owner = rec.get(); }
    // The words are kept in a member, not a temporary, because later calls to
    // TOURN_runStageDefinition get the body alone and go on through the same stream.
    int run(const std::vector<uint32_t>& words)
    {
        stream = words;
        return TOURN_runDefinition(&b, stream.data(), (uint32_t)stream.size());
    }
    std::vector<uint32_t> stream;
    const CompetitionGroup& g(int i) const { return rec->body.groups[i]; }
};

} // namespace

TEST_F(Def, EachOpcodeWritesItsField)
{
    // The field reader takes the whole record, not the body, since opcodes 50 and 52 write
    // finalStyle in the record itself.
    struct Case {
        std::vector<uint32_t> words;
        std::function<int(const Competition&)> field;
        int expected;
    };
    // Opcodes 26 and 37 appear twice because each writes two fields. Operand 0xFFFFFFFF for opcode
    // 10 must read back as -1, so points are signed. Opcode 29 writes watch position 2 because
    // that run of opcodes starts at 27.
    const std::vector<Case> cases = {
        {{1, 4}, [](const Competition& r) { return r.body.stageType; }, 4},
        {{2, 3}, [](const Competition& r) { return r.body.stageCount; }, 3},
        {{3, 61}, [](const Competition& r) { return r.body.bracketCode; }, 61},
        {{4, 12}, [](const Competition& r) { return r.body.groupCount; }, 12},
        {{5, 6}, [](const Competition& r) { return r.body.groups[0].teamCount; }, 6},
        {{6, 13}, [](const Competition& r) { return (int)r.body.groups[0].scheduleTable; }, 13},
        {{7, 48}, [](const Competition& r) { return r.body.scheduleMode; }, 48},
        {{8, 41}, [](const Competition& r) { return r.body.style; }, 41},
        {{9, 2}, [](const Competition& r) { return r.body.groups[0].winPoints; }, 2},
        {{10, 0xFFFFFFFF}, [](const Competition& r) { return r.body.groups[0].lossPoints; }, -1},
        {{11, 1}, [](const Competition& r) { return r.body.groups[0].drawPoints; }, 1},
        {{26, 35}, [](const Competition& r) { return r.body.groups[0].drawRule; }, 35},
        {{26, 35}, [](const Competition& r) { return r.body.groups[0].drawRuleCount; }, 1},
        {{29, 16}, [](const Competition& r) { return r.body.groups[0].watchPositions[2]; }, 16},
        {{32, 9}, [](const Competition& r) { return r.body.groups[0].spare; }, 9},
        {{33, 9}, [](const Competition& r) { return r.body.spareStage; }, 9},
        {{34, 19}, [](const Competition& r) { return r.body.groups[0].teamListId; }, 19},
        {{35, 2}, [](const Competition& r) { return r.body.groups[0].legs; }, 2},
        {{37, 128, 15}, [](const Competition& r) { return r.body.groups[0].carryStage; }, 1},
        {{37, 128, 15}, [](const Competition& r) { return r.body.groups[0].carryPosition; }, 15},
        {{38}, [](const Competition& r) { return r.body.groups[0].receivesCarry; }, 1},
        {{39, 1}, [](const Competition& r) { return r.body.groups[0].fillFromEntrants; }, 1},
        {{42}, [](const Competition& r) { return r.body.pauseAfterSetup; }, 1},
        {{43}, [](const Competition& r) { return (int)r.body.checkSeeded; }, 1},
        {{44}, [](const Competition& r) { return (int)r.body.endWhenAllOut; }, 1},
        {{45, 7}, [](const Competition& r) { return r.body.spareWord45; }, 7},
        {{46, 7}, [](const Competition& r) { return r.body.groups[0].spareWord; }, 7},
        {{47, '7'}, [](const Competition& r) { return r.body.groups[0].roundCode; }, '7'},
        {{49}, [](const Competition& r) { return r.body.qualificationTest; }, 1},
        {{50}, [](const Competition& r) { return r.finalStyle; }, 1},
        {{51}, [](const Competition& r) { return r.body.qualificationTest; }, 2},
        {{52}, [](const Competition& r) { return r.finalStyle; }, 2},
        {{54}, [](const Competition& r) { return r.body.groups[0].spareByte; }, 1},
        {{55}, [](const Competition& r) { return (int)r.body.holderOption; }, 1},
    };
    for (const Case& c : cases) {
        // Clearing the record for every case keeps a value left by an earlier opcode from passing
        // a later check. It also wipes the owner pointer, so that is set again.
        memset(rec.get(), 0, sizeof *rec);
        b.owner = rec.get();
        std::vector<uint32_t> words = c.words;
        // The cases leave out the end word; without it the interpreter would refuse the stream.
        words.push_back(DEF_ENDSTAGE);
        ASSERT_EQ(run(words), 1) << "opcode " << c.words[0];
        EXPECT_EQ(c.field(*rec), c.expected) << "opcode " << c.words[0];
        // The cursor proves that each opcode took exactly its own operands: {37, 128, 15} plus the
        // end word must leave it at 4.
        EXPECT_EQ(b.cursor, words.size()) << "opcode " << c.words[0];
    }
}

TEST_F(Def, SelectMarkersLeaveGroupZeroSelected)
{
    // The single-match streams write points into group 0 before selecting
    // it: group 0 ends 3/1/0 for every kind.
    for (int kind : {0, 1, 2, 3, 23}) {
        memset(rec.get(), 0, sizeof *rec);
        b.owner = rec.get();
        ASSERT_EQ(TOURN_runKindDefinition(&b, kind), 1);
        EXPECT_EQ(g(0).winPoints, 3) << kind;
        EXPECT_EQ(g(0).drawPoints, 1) << kind;
        EXPECT_EQ(g(0).lossPoints, 0) << kind;
        EXPECT_EQ(b.context[0], 66u);
    }
    // 90 selects group 3 (90 - 87). The markers 70 and 13 do not change the selection, so both
    // team counts go to group 3 and the 5 replaces the 4.
    ASSERT_EQ(run({DEF_SELECT, 90, DEF_SELECT, 70, DEF_TEAMS, 4, DEF_SELECT, 13, DEF_TEAMS, 5, DEF_ENDSTAGE}), 1);
    EXPECT_EQ(g(3).teamCount, 5) << "markers 66-86 and 11/13 keep the selected group";
    EXPECT_EQ(b.context[1], 13u);
}

TEST_F(Def, SelectPastGroupThirtyTwoDoesNothing)
{
    // 87 + 32 selects group 32, the last one. The operands 120 and 126 lie beyond it and are
    // ignored, so all three team counts land in group 32 and the last, 5, stays.
    ASSERT_EQ(run({DEF_SELECT, 87 + 32, DEF_TEAMS, 3, DEF_SELECT, 87 + 33, DEF_TEAMS, 4, DEF_SELECT, 126, DEF_TEAMS, 5,
                   DEF_ENDSTAGE}),
              1);
    EXPECT_EQ(b.selectedGroup, 32);
    EXPECT_EQ(g(32).teamCount, 5);
}

TEST_F(Def, SkipConsumesItsOperand)
{
    // The word after DEF_SKIP is itself a valid opcode. If it were run, it would take the second
    // DEF_TEAMS as its count and 7 would then swallow the end word.
    ASSERT_EQ(run({DEF_SKIP, DEF_TEAMS, DEF_TEAMS, 7, DEF_ENDSTAGE}), 1);
    EXPECT_EQ(g(0).teamCount, 7);
}

TEST_F(Def, PlacesOutOfOrderCountHowManyWereWritten)
{
    // Opcodes 12 to 19 each take a position and a destination and write slot opcode - 12, so 19
    // fills slot 7 and 12 fills slot 0. The count is the number of writes, 2, and not the highest
    // slot plus one.
    ASSERT_EQ(run({19, 21, 47, 12, 14, 88, DEF_ENDSTAGE}), 1);
    EXPECT_EQ(g(0).qualifyCount, 2);
    EXPECT_EQ(g(0).qualifyPositions[7], 21);
    EXPECT_EQ(g(0).qualifyDestinations[7], 47);
    EXPECT_EQ(g(0).qualifyPositions[0], 14);
    EXPECT_EQ(g(0).qualifyDestinations[0], 88);
}

TEST_F(Def, CountsAndSizesStayInBounds)
{
    // More entries than there are slots: ten qualifying places for 8, nine tie-breaks for 6 and
    // seven watch positions for 5. The modulo keeps every opcode valid, so only the counts are put
    // under pressure.
    std::vector<uint32_t> w;
    for (int i = 0; i < 10; i++)
        w.insert(w.end(), {12u + (uint32_t)(i % 8), 14, 47});
    for (int i = 0; i < 9; i++)
        w.insert(w.end(), {20u + (uint32_t)(i % 6), 22});
    for (int i = 0; i < 7; i++)
        w.insert(w.end(), {27u + (uint32_t)(i % 5), 15});
    // Operands outside the range are clamped, not refused: 40 groups become 33, 40 teams become 32
    // and 0 legs become 1. The run below covers the upper end for legs, where 5 becomes 2.
    w.insert(w.end(), {DEF_GROUPS, 40, DEF_TEAMS, 40, DEF_LEGS, 0, DEF_ENDSTAGE});
    ASSERT_EQ(run(w), 1);
    EXPECT_EQ(g(0).qualifyCount, 8);
    EXPECT_EQ(g(0).tieBreakCount, 6);
    EXPECT_EQ(g(0).watchCount, 5);
    EXPECT_EQ(b.groupCount, 33);
    EXPECT_EQ(g(0).teamCount, 32);
    EXPECT_EQ(g(0).legs, 1);
    ASSERT_EQ(run({DEF_LEGS, 5, DEF_ENDSTAGE}), 1);
    EXPECT_EQ(g(0).legs, 2);
}

TEST_F(Def, FortyEndsAStageFortyOneTheStream)
{
    // Word positions: the first stage fills words 0 to 4, the second 5 to 7, and the 41 is word 8.
    // That gives the cursors 5 and 8 checked below.
    ASSERT_EQ(run({DEF_STAGES, 2, DEF_GROUPS, 3, DEF_ENDSTAGE, DEF_GROUPS, 5, DEF_ENDSTAGE, DEF_END}), 1);
    EXPECT_EQ(b.groupCount, 3);
    EXPECT_EQ(b.cursor, 5u) << "just after the first 40";
    ASSERT_EQ(TOURN_runStageDefinition(&b), 1);
    EXPECT_EQ(b.groupCount, 5);
    EXPECT_EQ(b.stageCount, 2) << "the stage part alone is cleared";
    EXPECT_EQ(b.cursor, 8u) << "resting on the 41";
    // Asking twice shows that the end is stable: the call succeeds with an empty stage and the
    // cursor never moves past the 41.
    for (int k = 0; k < 2; k++) {
        ASSERT_EQ(TOURN_runStageDefinition(&b), 1);
        EXPECT_EQ(b.groupCount, 0) << "a further stage runs nothing";
        EXPECT_EQ(b.cursor, 8u);
    }
}

TEST_F(Def, RefusesUnknownOpcodesAndUnendedStreams)
{
    EXPECT_EQ(run({DEF_GROUPS, 2, 56, DEF_ENDSTAGE}), 0);
    EXPECT_EQ(run({DEF_GROUPS, 2}), 0) << "no 40 or 41";
    EXPECT_EQ(run({DEF_GROUPS}), 0) << "an operand missing";
    EXPECT_EQ(run({}), 0);
    // A null stream is refused even when the length claims five words.
    EXPECT_EQ(TOURN_runDefinition(&b, nullptr, 5), 0);
}

TEST_F(Def, PauseIsIgnoredDuringAReplay)
{
    // With the replay flag set, the opcode is still accepted and passed over, but it does not
    // write the field it sets in an ordinary run.
    rec->replay = 1;
    ASSERT_EQ(run({DEF_PAUSE, DEF_ENDSTAGE}), 1);
    EXPECT_EQ(b.pauseAfterSetup, 0);
}

TEST_F(Def, ARefusedFurtherStageIsLeftEmpty)
{
    // The first run stops at its 40, so the bad word 99 in the second stage goes unnoticed until
    // that stage is asked for.
    ASSERT_EQ(run({DEF_GROUPS, 3, DEF_ENDSTAGE, DEF_GROUPS, 4, 99, DEF_END}), 1);
    EXPECT_EQ(TOURN_runStageDefinition(&b), 0);
    // The 4 read before the bad word must not survive, or a caller could set up half a stage. The
    // cursor goes to the end of the stream, so a repeated call is refused as well.
    EXPECT_EQ(b.groupCount, 0);
    EXPECT_EQ(b.cursor, b.streamLength);
    EXPECT_EQ(TOURN_runStageDefinition(&b), 0);
}

TEST_F(Def, BuiltInStreamsEndWithFortyAndFortyOne)
{
    for (int kind = 0; kind <= 24; kind++) {
        uint32_t n = 0;
        const uint32_t* s = TOURN_kindStream(kind, &n);
        if (!s)
            continue;
        // Guards the unsigned n - 2 below from wrapping round.
        ASSERT_GE(n, 2u);
        EXPECT_EQ(s[n - 1], DEF_END) << kind;
        EXPECT_EQ(s[n - 2], DEF_ENDSTAGE) << kind;
        // The body does the stepping, one opcode and its operands at a time. An operand count of
        // -1 would make the step 0 and loop for ever, so the check has to stop the test.
        for (uint32_t i = 0; i < n;) {
            int k = TOURN_operandCount(s[i]);
            ASSERT_GE(k, 0) << "kind " << kind << " word " << i;
            i += 1 + (uint32_t)k;
        }
    }
}

TEST_F(Def, TheNationalCupBracket)
{
    // Stage one has ten fixed groups, the last holding the preliminary tie. Stage two is a bracket
    // of 31 ties: 16 + 8 + 4 + 2 + 1.
    ASSERT_EQ(TOURN_runKindDefinition(&b, 19), 1);
    EXPECT_EQ(b.stageCount, 2);
    EXPECT_EQ(b.stageType, STAGE_FIXEDGROUPS);
    EXPECT_EQ(b.groupCount, 10);
    EXPECT_EQ(g(9).scheduleTable, SCHED_CUP32PRELIM);
    ASSERT_EQ(TOURN_runStageDefinition(&b), 1);
    EXPECT_EQ(b.stageType, STAGE_BRACKET);
    EXPECT_EQ(b.bracketCode, 62);
    EXPECT_EQ(b.groupCount, 31);
    // Samples from each round, with both ends of the split between the two last-32 tables at
    // groups 7 and 8. Round codes are characters. Only the one-leg final awards points for a win;
    // the two-leg ties have 0.
    struct Case {
        int group, legs, round, win;
        uint32_t table;
    } cases[] = {{0, 2, '4', 0, SCHED_CUP32LAST32A},  {7, 2, '4', 0, SCHED_CUP32LAST32A},
                 {8, 2, '4', 0, SCHED_CUP32LAST32B},  {16, 2, '5', 0, SCHED_CUP32LAST16},
                 {27, 2, '6', 0, SCHED_CUP32QUARTER}, {29, 2, '7', 0, SCHED_CUP32SEMI},
                 {30, 1, '9', 3, SCHED_CUP32FINAL}};
    for (const Case& c : cases) {
        EXPECT_EQ(g(c.group).legs, c.legs) << c.group;
        EXPECT_EQ(g(c.group).roundCode, c.round) << c.group;
        EXPECT_EQ(g(c.group).winPoints, c.win) << c.group;
        EXPECT_EQ(g(c.group).scheduleTable, c.table) << c.group;
        EXPECT_EQ(g(c.group).teamCount, 2) << c.group;
        EXPECT_EQ(g(c.group).tieBreaks[1], TIE_AWAYGOALS2) << c.group;
    }
}
