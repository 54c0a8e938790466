// The script machine on hand-built programs.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "launcher/vm.h"
#include "launcher/vocab.h"

namespace {

using Op = ScriptOp;

// Runs hand-built instruction lists on the script machine and checks the status, the stored words
// and the stack. STORE, IPUSH and ICALL take the address of a test variable as their operand, and
// calls take the address of a program or routine entry, so those objects must stay in place during
// the run. The stack grows down from word 127, with top at the next free word, and the outer frame
// takes two words before the first instruction. run_machine works on a machine the test owns, so
// that its stack can be examined afterwards.
ScriptProgram prog(std::vector<ScriptInstruction> code) { return ScriptProgram{std::move(code)}; }
ScriptWord addr(ScriptWord& v) { return reinterpret_cast<ScriptWord>(&v); }

// One case: left is pushed first, so right lies on top when op runs.
struct Binary {
    std::int32_t left, right;
    Op op;
    std::int32_t expected;
};

TEST(ScriptVm, ArithmeticWrapsAs32BitTwosComplement)
{
    // Results are cut to 32 bits: 65536 * 65536 is 2^32 and leaves 0. INT_MIN / -1 has no 32-bit
    // answer and is undefined in C++, so the machine has to give INT_MIN without doing the plain
    // division.
    const Binary cases[] = {
        {10, 3, Op::SUB, 7},
        {10, 3, Op::DIV, 3},
        {-7, 2, Op::DIV, -3},
        {7, -2, Op::DIV, -3},
        {INT_MIN, -1, Op::DIV, INT_MIN},
        {INT_MAX, 1, Op::ADD, INT_MIN},
        {INT_MIN, 1, Op::SUB, INT_MAX},
        {65536, 65536, Op::MUL, 0},
        {-3, 5, Op::MUL, -15},
        {6, 3, Op::AND, 2},
        {6, 3, Op::OR, 7},
        {6, 3, Op::XOR, 5},
        {-1, 1, Op::CMPLT, 1},
        {-1, 1, Op::CMPGT, 0},
        {4, 4, Op::CMPEQ, 1},
        {4, 4, Op::CMPNE, 0},
    };
    for (const Binary& b : cases) {
        // None of the cases expects 12345, so a STORE that did not happen would be noticed.
        ScriptWord out = 12345;
        ScriptProgram p = prog({{Op::PUSH, b.left}, {Op::PUSH, b.right}, {b.op, 0}, {Op::STORE, addr(out)}});
        EXPECT_EQ(run_script(&p), SCRIPT_OK) << b.left << " op " << int(b.op) << " " << b.right;
        EXPECT_EQ(out, b.expected) << b.left << " op " << int(b.op) << " " << b.right;
    }
}

TEST(ScriptVm, NegateAndNot)
{
    // The starting values differ from the expected ones. Negating INT_MIN gives INT_MIN again,
    // since 2^31 does not fit.
    ScriptWord a = 0, b = 0, c = 5;
    ScriptProgram p = prog({{Op::PUSH, INT_MIN}, {Op::NEG, 0}, {Op::STORE, addr(a)},
                            {Op::PUSH, 9}, {Op::NEG, 0}, {Op::STORE, addr(b)},
                            {Op::PUSH, 0}, {Op::NOT, 0}, {Op::STORE, addr(c)}});
    EXPECT_EQ(run_script(&p), SCRIPT_OK);
    EXPECT_EQ(a, INT_MIN);
    EXPECT_EQ(b, -9);
    EXPECT_EQ(c, 1);
}

TEST(ScriptVm, DivisionByZeroStopsWithTheLeftOperandStillStacked)
{
    ScriptWord out = 0;
    ScriptProgram p = prog({{Op::PUSH, 7}, {Op::PUSH, 0}, {Op::DIV, 0}, {Op::STORE, addr(out)}});
    ScriptMachine m;
    EXPECT_EQ(run_machine(m, &p), SCRIPT_DIVIDE_BY_ZERO);
    EXPECT_EQ(m.top, 124);            // the outer frame's two words and the 7
    // The zero divisor has been popped, and the 7 lies in the first word below the frame's words
    // 127 and 126.
    EXPECT_EQ(m.stack[125], 7);
    EXPECT_EQ(out, 0);
}

TEST(ScriptVm, TheStackHolds128WordsWithTheOuterFrame)
{
    // 126 pushes and the frame's two words make exactly 128. Words left over at the end of a
    // program are no error.
    std::vector<ScriptInstruction> code(126, ScriptInstruction{Op::PUSH, 1});
    ScriptProgram fits = prog(code);
    EXPECT_EQ(run_script(&fits), SCRIPT_OK);
    code.push_back({Op::PUSH, 1});   // the 129th word pushed
    ScriptProgram over = prog(code);
    EXPECT_EQ(run_script(&over), SCRIPT_STACK_OVERFLOW);
}

TEST(ScriptVm, StatusesOfBadPrograms)
{
    ScriptProgram unknown = prog({{Op::PUSH, 1}, {static_cast<Op>(27), 0}});
    EXPECT_EQ(run_script(&unknown), SCRIPT_BAD_OPCODE);
    ScriptProgram negative = prog({{static_cast<Op>(-1), 0}});
    EXPECT_EQ(run_script(&negative), SCRIPT_BAD_OPCODE);
    // The first two POPs take the outer frame's own words, and the third finds the stack empty.
    ScriptProgram underflow = prog({{Op::POP, 0}, {Op::POP, 0}, {Op::POP, 0}});
    EXPECT_EQ(run_script(&underflow), SCRIPT_STACK_UNDERFLOW);
    // The target is 0 + 1 - 5 = -4, before the first instruction.
    ScriptProgram before_start = prog({{Op::BRA, -5}});
    EXPECT_EQ(run_script(&before_start), SCRIPT_BAD_OPCODE);
    ScriptProgram empty;
    EXPECT_EQ(run_script(&empty), SCRIPT_OK);
    EXPECT_EQ(run_script(nullptr), SCRIPT_OK);
}

TEST(ScriptVm, PushStoreRunsToItsEnd)
{
    ScriptWord v = 0;
    ScriptProgram p = prog({{Op::PUSH, 5}, {Op::STORE, addr(v)}});
    EXPECT_EQ(run_script(&p), SCRIPT_OK);
    EXPECT_EQ(v, 5);
}

TEST(ScriptVm, CallsReturnToTheInstructionAfterTheCall)
{
    ScriptWord v = 0, trace = 0;
    // The literal sets v; the second one has no RETURN and runs off its end.
    ScriptProgram with_return = prog({{Op::PUSH, 4}, {Op::STORE, addr(v)}, {Op::RETURN, 0}});
    ScriptProgram without = prog({{Op::IPUSH, addr(v)}, {Op::PUSH, 10}, {Op::MUL, 0}, {Op::STORE, addr(v)}});
    // ICALL takes the address of a word that holds a program, while CALL takes the program's word
    // itself. The first call sets v to 4 and the second multiplies it by 10.
    ScriptWord var = program_word(&with_return);
    ScriptProgram p = prog({{Op::ICALL, addr(var)}, {Op::CALL, program_word(&without)},
                            {Op::PUSH, 1}, {Op::STORE, addr(trace)}});
    ScriptMachine m;
    EXPECT_EQ(run_machine(m, &p), SCRIPT_OK);
    EXPECT_EQ(v, 40);
    EXPECT_EQ(trace, 1);
    EXPECT_EQ(m.top, 127);   // the outer frame was popped by the final return
}

TEST(ScriptVm, EndlessRecursionOverflows)
{
    // Declared before its code is set because the code needs the program's own address.
    ScriptProgram self;
    self.code = {{Op::CALL, program_word(&self)}};
    EXPECT_EQ(run_script(&self), SCRIPT_STACK_OVERFLOW);
    // Popping its own return words cannot take it past the return table.
    ScriptProgram sneaky;
    // The two POPs remove the words that the call pushed, so the stack never fills. The limit on
    // open calls is what stops this one.
    sneaky.code = {{Op::POP, 0}, {Op::POP, 0}, {Op::CALL, program_word(&sneaky)}};
    EXPECT_EQ(run_script(&sneaky), SCRIPT_STACK_OVERFLOW);
}

TEST(ScriptVm, LeftoverWordsNeverBecomeReturnAddresses)
{
    // If the return took 77 or 99 for its address, the run would not come back to the PUSH 3 after
    // the call and v would stay 0.
    ScriptWord v = 0;
    ScriptProgram callee = prog({{Op::PUSH, 77}, {Op::PUSH, 99}});   // leaves two words behind
    ScriptProgram p = prog({{Op::CALL, program_word(&callee)}, {Op::PUSH, 3}, {Op::STORE, addr(v)}});
    EXPECT_EQ(run_script(&p), SCRIPT_OK);
    EXPECT_EQ(v, 3);
}

TEST(ScriptVm, BranchesAndJumps)
{
    // BRAZERO at 1 goes to 1 + 1 + 1 = 3, past the 100. JMPZERO and JMP name their targets
    // directly, 9 and 11, and so pass the HALTs at 8 and 10. The HALT at 13 keeps v at 8; without
    // it the last two instructions would make it 9.
    ScriptWord v = 0;
    // BRAZERO 1 skips one instruction; BRA 0 goes on; JMPZERO/JMP absolute.
    ScriptProgram p = prog({
        {Op::PUSH, 0}, {Op::BRAZERO, 1}, {Op::PUSH, 100},   // skipped
        {Op::PUSH, 1}, {Op::BRAZERO, 5},                    // not taken
        {Op::BRA, 0},
        {Op::PUSH, 0}, {Op::JMPZERO, 9}, {Op::HALT, 0},
        {Op::JMP, 11}, {Op::HALT, 0},
        {Op::PUSH, 8}, {Op::STORE, addr(v)}, {Op::HALT, 0}, {Op::PUSH, 9}, {Op::STORE, addr(v)},
    });
    EXPECT_EQ(run_script(&p), SCRIPT_OK);
    EXPECT_EQ(v, 8);
}

ScriptWord g_args[NATIVE_MAX_ARGS];
// -1 means that record has not been called, as a real count is 0 or more.
int g_count = -1;

ScriptWord record(NativeFrame& f)
{
    g_count = f.count;
    for (int i = 0; i < f.count; ++i)
        g_args[i] = f.args[i];
    return 55;
}

// Ends the run from inside a native. The 66 lets the test find the result on the stack.
ScriptWord stop_machine(NativeFrame& f)
{
    f.machine->running = 0;
    return 66;
}

TEST(ScriptVm, ExecPassesArgumentsInWrittenOrderAndPushesTheResult)
{
    RoutineEntry e{0, "t", VT_NUMBER, {}, record};
    ScriptWord out = 0;
    // The arguments go on last first, then their count, so the native finds 1 at args[0] and 3 at
    // args[2].
    ScriptProgram p = prog({{Op::PUSH, 3}, {Op::PUSH, 2}, {Op::PUSH, 1}, {Op::PUSH, 3},
                            {Op::EXEC, reinterpret_cast<ScriptWord>(&e)}, {Op::STORE, addr(out)}});
    EXPECT_EQ(run_script(&p), SCRIPT_OK);
    EXPECT_EQ(g_count, 3);
    EXPECT_EQ(g_args[0], 1);
    EXPECT_EQ(g_args[2], 3);
    EXPECT_EQ(out, 55);
}

TEST(ScriptVm, AMethodWithSixteenArgumentsFitsItsFrame)
{
    RoutineEntry e{OT_STRING, "t", VT_NUMBER, {}, record};
    std::vector<ScriptInstruction> code;
    // Pushes 116 down to 100. The 100 goes on last and takes the object's place at args[0], which
    // leaves 116 at args[16].
    for (int i = 16; i >= 0; --i)
        code.push_back({Op::PUSH, 100 + i});   // 16 arguments and the object
    code.push_back({Op::PUSH, 17});
    code.push_back({Op::EXEC, reinterpret_cast<ScriptWord>(&e)});
    ScriptProgram p = prog(code);
    EXPECT_EQ(run_script(&p), SCRIPT_OK);
    EXPECT_EQ(g_count, 17);
    EXPECT_EQ(g_args[16], 116);
    // A count the frame cannot hold is refused before anything is popped.
    g_count = -1;
    ScriptProgram too_many = prog({{Op::PUSH, 18}, {Op::EXEC, reinterpret_cast<ScriptWord>(&e)}});
    // No arguments were pushed, yet the status is not an underflow: the count itself is refused
    // and record is not called.
    EXPECT_EQ(run_script(&too_many), SCRIPT_BAD_OPCODE);
    ScriptProgram negative = prog({{Op::PUSH, -1}, {Op::EXEC, reinterpret_cast<ScriptWord>(&e)}});
    EXPECT_EQ(run_script(&negative), SCRIPT_BAD_OPCODE);
    EXPECT_EQ(g_count, -1);
}

TEST(ScriptVm, ANativeThatStopsTheMachineStillHasItsResultPushed)
{
    RoutineEntry e{0, "exit", VT_VOID, {}, stop_machine};
    ScriptWord after = 0;
    ScriptProgram p = prog({{Op::PUSH, 0}, {Op::EXEC, reinterpret_cast<ScriptWord>(&e)},
                            {Op::PUSH, 1}, {Op::STORE, addr(after)}});
    ScriptMachine m;
    EXPECT_EQ(run_machine(m, &p), SCRIPT_OK);
    // The word above top is the one pushed last.
    EXPECT_EQ(m.stack[m.top + 1], 66);
    EXPECT_EQ(after, 0);
}

TEST(ScriptVm, UnboundNativesGiveTheEmptyValueOfTheirType)
{
    RoutineEntry n{0, "n", VT_NUMBER, {}, nullptr};
    RoutineEntry s{0, "s", VT_STRING, {}, nullptr};
    RoutineEntry sc{0, "sc", VT_SCRIPT, {}, nullptr};
    ScriptWord a = 9, b = 0, c = 0;
    auto ex = [](RoutineEntry& e) { return ScriptInstruction{Op::EXEC, reinterpret_cast<ScriptWord>(&e)}; };
    // The last ICALL shows that the empty script value can be called like any other.
    ScriptProgram p = prog({{Op::PUSH, 0}, ex(n), {Op::STORE, addr(a)},
                            {Op::PUSH, 0}, ex(s), {Op::STORE, addr(b)},
                            {Op::PUSH, 0}, ex(sc), {Op::STORE, addr(c)}, {Op::ICALL, addr(c)}});
    EXPECT_EQ(run_script(&p), SCRIPT_OK);
    EXPECT_EQ(a, 0);
    EXPECT_STREQ(script_text(b), "");
    EXPECT_EQ(script_program(c), script_null_program());
}

const ScriptProgram* g_inner;
int g_runs = 0;

// Starts a whole new run from inside a native and hands its status back as an ordinary number.
ScriptWord run_inner(NativeFrame&)
{
    ++g_runs;
    return run_script(g_inner);
}

TEST(ScriptVm, RunsNestAndEndlessNestingStops)
{
    ScriptWord v = 0, status = -1;
    ScriptProgram inner = prog({{Op::PUSH, 3}, {Op::STORE, addr(v)}});
    RoutineEntry e{0, "run", VT_NUMBER, {}, run_inner};
    ScriptProgram outer = prog({{Op::PUSH, 0}, {Op::EXEC, reinterpret_cast<ScriptWord>(&e)}, {Op::STORE, addr(status)}});
    g_inner = &inner;
    EXPECT_EQ(run_script(&outer), SCRIPT_OK);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(status, 0);
    // A run that is refused only makes run_inner return another number, so the runs around it
    // still end with SCRIPT_OK. Each run that is let in calls the native once, which is why g_runs
    // equals the nesting limit.
    g_inner = &outer;   // runs itself again and again
    g_runs = 0;
    EXPECT_EQ(run_script(&outer), SCRIPT_OK);
    EXPECT_EQ(g_runs, SCRIPT_MAX_NESTED_RUNS);
}

TEST(ScriptVm, AStepLimitStopsEndlessLoops)
{
    // The branch goes to 0 + 1 - 1 = 0, itself, and pushes nothing, so only the limit of 1000
    // steps can end it.
    ScriptProgram loop = prog({{Op::BRA, -1}});
    EXPECT_EQ(run_script(&loop, 1000), SCRIPT_STEP_LIMIT);
}

} // namespace
