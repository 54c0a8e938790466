/*
 * Runs script bytecode on a downward-growing word stack. run_machine seeds an outermost frame and
 * hands over to run, which fetches one instruction at a time and lets step carry it out. Faults
 * are not thrown: push, pop and the other helpers record a status and clear 'running', and the
 * loop ends at its next test. Since run adds 1 to pc after every step, whatever moves pc must
 * store the target minus 1.
 */
#include "launcher/vm.h"

#include <cstdint>
#include <iterator>

#include "launcher/vocab.h"

namespace {

// Counted per thread, because a native may call back into run_script on the same thread.
thread_local int g_nested_runs = 0;

void stop(ScriptMachine& m, int status)
{
    m.status = status;
    m.running = 0;
}

// 'top' goes from 127 on an empty stack to -1 on a full one, so all 128 words are usable.
bool push(ScriptMachine& m, ScriptWord w)
{
    if (m.top < 0) {
        stop(m, SCRIPT_STACK_OVERFLOW);
        return false;
    }
    m.stack[m.top--] = w;
    return true;
}

// On underflow '*w' is not written, so callers must test the result before using it.
bool pop(ScriptMachine& m, ScriptWord* w)
{
    if (m.top + 1 >= SCRIPT_STACK_WORDS) {
        stop(m, SCRIPT_STACK_UNDERFLOW);
        return false;
    }
    *w = m.stack[++m.top];
    return true;
}

// 32-bit two's complement results, kept sign-extended in the word.
ScriptWord wrap(std::uint32_t v) { return number_word(static_cast<std::int32_t>(v)); }

ScriptWord arith(ScriptOp op, ScriptWord lw, ScriptWord rw)
{
    // Unsigned arithmetic wraps where signed overflow would be undefined: 2147483647 + 1 becomes
    // -2147483648. The comparisons use the full words instead, so two strings are equal only when
    // their addresses are.
    std::uint32_t l = static_cast<std::uint32_t>(lw), r = static_cast<std::uint32_t>(rw);
    switch (op) {
    case ScriptOp::ADD: return wrap(l + r);
    case ScriptOp::SUB: return wrap(l - r);
    case ScriptOp::MUL: return wrap(l * r);
    case ScriptOp::AND: return wrap(l & r);
    case ScriptOp::OR: return wrap(l | r);
    case ScriptOp::XOR: return wrap(l ^ r);
    case ScriptOp::CMPEQ: return lw == rw;
    case ScriptOp::CMPNE: return lw != rw;
    case ScriptOp::CMPGT: return lw > rw;
    case ScriptOp::CMPLT: return lw < rw;
    default: return 0;
    }
}

// The caller must have ruled out a zero divisor. Quotients round toward zero: -7 / 2 gives -3.
ScriptWord divide(ScriptWord lw, ScriptWord rw)
{
    std::int32_t l = script_number(lw), r = script_number(rw);
    if (l == INT32_MIN && r == -1)
        return number_word(INT32_MIN);   // the one quotient that does not fit
    return number_word(l / r);
}

// What an unbound native gives: the empty value of its return type.
ScriptWord empty_result(const RoutineEntry* e)
{
    if (e && e->return_type == VT_STRING)
        return text_word(script_empty_text());
    if (e && e->return_type == VT_SCRIPT)
        return program_word(script_null_program());
    return 0;
}

// Expects the argument count on top of the stack with the arguments below it, so args[0] is the
// one pushed last. A result is pushed even for void routines, which keeps the stack effect the
// same for all.
void exec(ScriptMachine& m, const RoutineEntry* e)
{
    ScriptWord w;
    if (!pop(m, &w))
        return;
    std::int64_t count = w;
    if (count < 0 || count > NATIVE_MAX_ARGS) {
        stop(m, SCRIPT_BAD_OPCODE);   // a frame cannot hold that many
        return;
    }
    NativeFrame frame;
    frame.count = static_cast<std::int32_t>(count);
    frame.machine = &m;
    for (int i = 0; i < frame.count; ++i)
        if (!pop(m, &frame.args[i]))
            return;
    ScriptWord result = e && e->native ? e->native(frame) : empty_result(e);
    push(m, result);
}

void call(ScriptMachine& m, const ScriptProgram* p)
{
    if (m.depth >= static_cast<int>(std::size(m.returns))) {
        stop(m, SCRIPT_STACK_OVERFLOW);
        return;
    }
    // The two words pushed here only keep the stack layout; ret takes its real target from
    // m.returns.
    if (!push(m, program_word(m.program)) || !push(m, static_cast<ScriptWord>(m.pc + 1)))
        return;
    m.returns[m.depth++] = {m.program, m.pc + 1};
    m.program = p ? p : script_null_program();
    m.pc = -1;   // the step's increment lands on instruction 0
}

void ret(ScriptMachine& m)
{
    // Popped in the reverse of call's order, and used only to find an underflow.
    ScriptWord index, program;
    if (!pop(m, &index) || !pop(m, &program))
        return;
    if (m.depth == 0) {   // the outermost frame: the run ends
        m.program = nullptr;
        return;
    }
    const ScriptMachine::Return& r = m.returns[--m.depth];
    m.program = r.program;
    // A CALL at 5 saved index 6; this stores 5 and run's increment gives 6.
    m.pc = r.index - 1;
}

// A target past the end is allowed: run then treats it as a return.
void branch_to(ScriptMachine& m, std::int64_t target)
{
    if (target < 0)
        stop(m, SCRIPT_BAD_OPCODE);   // nothing lies before instruction 0
    else
        m.pc = target - 1;
}

void step(ScriptMachine& m, const ScriptInstruction& in)
{
    ScriptWord a, b;
    switch (in.opcode) {
    case ScriptOp::NOP: break;
    case ScriptOp::PUSH: push(m, in.operand); break;
    case ScriptOp::POP: pop(m, &a); break;
    case ScriptOp::STORE:
        if (pop(m, &a))
            *reinterpret_cast<ScriptWord*>(in.operand) = a;
        break;
    case ScriptOp::CALL: call(m, script_program(in.operand)); break;
    case ScriptOp::RETURN: ret(m); break;
    case ScriptOp::EXEC: exec(m, reinterpret_cast<const RoutineEntry*>(in.operand)); break;
    case ScriptOp::ICALL:
        // The operand is a variable's address, so the program is whichever one the variable holds
        // at this moment.
        call(m, script_program(*reinterpret_cast<const ScriptWord*>(in.operand)));
        break;
    case ScriptOp::IPUSH: push(m, *reinterpret_cast<const ScriptWord*>(in.operand)); break;
    case ScriptOp::DIV:
        if (!pop(m, &b))
            break;
        if (script_number(b) == 0) {
            stop(m, SCRIPT_DIVIDE_BY_ZERO);   // the left operand stays
            break;
        }
        if (pop(m, &a))
            push(m, divide(a, b));
        break;
    case ScriptOp::NEG:
        if (pop(m, &a))
            push(m, wrap(0u - static_cast<std::uint32_t>(a)));
        break;
    case ScriptOp::NOT:
        if (pop(m, &a))
            push(m, a == 0);
        break;
    case ScriptOp::JMPZERO:
        if (pop(m, &a) && a == 0)
            branch_to(m, in.operand);
        break;
    case ScriptOp::JMP: branch_to(m, in.operand); break;
    case ScriptOp::BRAZERO:
        // Offsets count from the next instruction: at pc 4, an operand of -3 leads to 4 + 1 - 3 =
        // 2.
        if (pop(m, &a) && a == 0)
            branch_to(m, m.pc + 1 + script_number(in.operand));
        break;
    case ScriptOp::BRA: branch_to(m, m.pc + 1 + script_number(in.operand)); break;
    case ScriptOp::HALT: m.running = 0; break;
    default:   // the binary operators
        // The right operand was pushed last and so comes off first.
        if (pop(m, &b) && pop(m, &a))
            push(m, arith(in.opcode, a, b));
        break;
    }
}

void run(ScriptMachine& m)
{
    while (m.running && m.program) {
        if (m.steps_left != 0 && --m.steps_left == 0) {
            stop(m, SCRIPT_STEP_LIMIT);
            break;
        }
        const ScriptProgram& p = *m.program;
        if (m.pc >= static_cast<std::int64_t>(p.code.size())) {
            ret(m);   // running off the end returns
        } else {
            const ScriptInstruction& in = p.code[m.pc];
            std::int32_t op = static_cast<std::int32_t>(in.opcode);
            // Must precede step, whose default case would take an unknown opcode for a binary
            // operator.
            if (op < 0 || op > SCRIPT_LAST_OPCODE) {
                stop(m, SCRIPT_BAD_OPCODE);
                break;
            }
            step(m, in);
        }
        m.pc++;
    }
}

} // namespace

int run_script(const ScriptProgram* program, std::uint64_t step_limit)
{
    ScriptMachine m;
    return run_machine(m, program, step_limit);
}

int run_machine(ScriptMachine& m, const ScriptProgram* program, std::uint64_t step_limit)
{
    if (!program || program->code.empty())
        return SCRIPT_OK;
    if (g_nested_runs >= SCRIPT_MAX_NESTED_RUNS)
        return SCRIPT_STACK_OVERFLOW;   // scripts running themselves endlessly
    m.program = program;
    m.running = 1;
    // The extra 1 is there because run decrements before testing: a limit of 3 starts at 4, and
    // three steps run before the count reaches 0.
    m.steps_left = step_limit == 0 ? 0 : step_limit + 1;
    // Pushed in call's order, but with depth left at 0, which is how ret knows the outermost
    // frame.
    push(m, program_word(nullptr));   // outermost frame: returning ends the run
    push(m, 0);
    ++g_nested_runs;
    run(m);
    --g_nested_runs;
    return m.status;
}
