// The launcher's bytecode machine: a 128-word stack machine whose words hold
// numbers, text pointers, program pointers and variable addresses alike.
#pragma once
#include <cstdint>
#include <vector>

// One stack word.  Numbers are 32-bit and kept sign-extended; the word is
// pointer-sized because strings, scripts and variables are addresses.
using ScriptWord = std::intptr_t;

enum class ScriptOp : std::int32_t {
    NOP = 0, PUSH, POP, STORE, CALL, RETURN, EXEC, ICALL, IPUSH,
    ADD, SUB, MUL, DIV, NEG, CMPEQ, CMPNE, CMPGT, CMPLT, AND, OR, XOR, NOT,
    JMPZERO, JMP, BRAZERO, BRA, HALT,
};
constexpr std::int32_t SCRIPT_LAST_OPCODE = 26;

struct ScriptInstruction {
    ScriptOp opcode;
    ScriptWord operand;
};

struct ScriptProgram {
    std::vector<ScriptInstruction> code;
};

enum ScriptStatus : int {
    SCRIPT_OK = 0,
    SCRIPT_BAD_OPCODE = 1,
    SCRIPT_STACK_OVERFLOW = 2,
    SCRIPT_STACK_UNDERFLOW = 3,
    SCRIPT_DIVIDE_BY_ZERO = 4,
    SCRIPT_STEP_LIMIT = 5,   // only with a step limit (tests, fuzzing)
};

constexpr int SCRIPT_STACK_WORDS = 128;

struct ScriptMachine {
    std::int64_t pc = 0;
    int top = SCRIPT_STACK_WORDS - 1;   // next free word; grows downwards
    ScriptWord stack[SCRIPT_STACK_WORDS] = {};
    const ScriptProgram* program = nullptr;
    int running = 0;
    int status = SCRIPT_OK;
    std::uint64_t steps_left = 0;       // 0: no limit
    // The return points also kept apart from the stack, so a script that
    // leaves words behind can never return into a stray address.
    int depth = 0;
    struct Return {
        const ScriptProgram* program;
        std::int64_t index;
    } returns[SCRIPT_STACK_WORDS / 2] = {};
};

// A method gets its object plus up to 16 script arguments.
constexpr int NATIVE_MAX_ARGS = 17;

struct NativeFrame {
    std::int32_t count = 0;
    ScriptWord args[NATIVE_MAX_ARGS] = {};
    ScriptMachine* machine = nullptr;
};

using NativeFn = ScriptWord (*)(NativeFrame& frame);

// Runs a program in a fresh machine; returns its status.  A step limit of 0
// means none.  Runs nest (a native may run another script).
int run_script(const ScriptProgram* program, std::uint64_t step_limit = 0);

// Runs a program in the given fresh machine, which stays for inspection.
int run_machine(ScriptMachine& m, const ScriptProgram* program, std::uint64_t step_limit = 0);

// Nested runs deeper than this fail at once with a stack overflow.
constexpr int SCRIPT_MAX_NESTED_RUNS = 64;

// Word conversions.
inline std::int32_t script_number(ScriptWord w)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(w));
}
inline ScriptWord number_word(std::int32_t n) { return n; }
inline const char* script_text(ScriptWord w) { return reinterpret_cast<const char*>(w); }
inline ScriptWord text_word(const char* s) { return reinterpret_cast<ScriptWord>(s); }
inline const ScriptProgram* script_program(ScriptWord w)
{
    return reinterpret_cast<const ScriptProgram*>(w);
}
inline ScriptWord program_word(const ScriptProgram* p) { return reinterpret_cast<ScriptWord>(p); }
