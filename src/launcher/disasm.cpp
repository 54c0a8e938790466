/*
 * Turns a compiled program into text, one line per instruction with its index, name and decoded
 * operand. disassemble lists the main program first. Script literals met in operands, apart from
 * the null program, are queued in the shared Listing and shown as script#N, and the queue is then
 * listed in order.
 */
#include "launcher/disasm.h"

#include <cstdio>
#include <vector>

#include "launcher/vocab.h"

namespace {

// Indexed directly by opcode, so the order must match ScriptOp, and there must be a name for each
// value up to SCRIPT_LAST_OPCODE.
const char* const k_names[] = {
    "NOP", "PUSH", "POP", "STORE", "CALL", "RETURN", "EXEC", "ICALL", "IPUSH",
    "ADD", "SUB", "MUL", "DIV", "NEG", "CMPEQ", "CMPNE", "CMPGT", "CMPLT",
    "AND", "OR", "XOR", "NOT", "JMPZERO", "JMP", "BRAZERO", "BRA", "HALT",
};

struct Listing {
    // A program's number is its position here plus one, so entries must not be reordered or
    // removed.
    std::vector<const ScriptProgram*> literals;
    std::string out;
};

// Bytes outside 32 to 126 become hex escapes. The unsigned cast keeps high bytes from being
// sign-extended: 0xE9 prints as \xe9, which fits the buffer.
std::string quoted(const char* s)
{
    std::string q = "\"";
    for (; *s; ++s) {
        unsigned char ch = static_cast<unsigned char>(*s);
        if (ch == '"' || ch == '\\') {
            q += '\\';
            q += static_cast<char>(ch);
        } else if (ch < 32 || ch > 126) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", ch);
            q += b;
        } else {
            q += static_cast<char>(ch);
        }
    }
    return q + "\"";
}

std::string script_name(Listing& l, ScriptWord w)
{
    const ScriptProgram* p = script_program(w);
    if (p == script_null_program())
        return "NULL";
    // A program met again keeps its number, compared by address, so scripts that refer to each
    // other do not make the listing endless.
    for (size_t i = 0; i < l.literals.size(); ++i)
        if (l.literals[i] == p)
            return "script#" + std::to_string(i + 1);
    l.literals.push_back(p);
    return "script#" + std::to_string(l.literals.size());
}

std::string variable(ScriptWord w)
{
    std::string t;
    if (describe_variable(w, &t))
        return t;
    char b[32];
    std::snprintf(b, sizeof b, "[%#llx]", static_cast<unsigned long long>(w));
    return b;
}

// A word carries no type, so its kind is found by testing: kept text, kept program, known object,
// and a plain number when none fits.
std::string push_operand(Listing& l, ScriptWord w)
{
    std::string t;
    if (is_kept_text(w))
        return quoted(script_text(w));
    if (is_kept_program(w))
        return script_name(l, w);
    if (describe_object(w, &t))
        return "object " + t;
    return std::to_string(script_number(w));
}

// A non-zero type code is put before the name in hex: 0x1a gives "1a:" and the name.
std::string routine(ScriptWord w)
{
    const RoutineEntry* e = reinterpret_cast<const RoutineEntry*>(w);
    if (!e)
        return "?";
    if (e->type_code == 0)
        return e->name;
    char b[16];
    std::snprintf(b, sizeof b, "%x:", static_cast<unsigned>(e->type_code));
    return b + std::string(e->name);
}

std::string operand(Listing& l, const ScriptInstruction& in, size_t index)
{
    switch (in.opcode) {
    case ScriptOp::PUSH: return push_operand(l, in.operand);
    case ScriptOp::STORE:
    case ScriptOp::ICALL:
    case ScriptOp::IPUSH: return variable(in.operand);
    case ScriptOp::CALL: return script_name(l, in.operand);
    case ScriptOp::EXEC: return routine(in.operand);
    case ScriptOp::BRA:
    case ScriptOp::BRAZERO:
        // Branches count from the following instruction: operand -4 at index 10 leads to 10 + 1 -
        // 4 = 7. Jumps, below, print their operand unchanged.
        return std::to_string(script_number(in.operand)) + " (to " +
               std::to_string(static_cast<long long>(index) + 1 + script_number(in.operand)) + ")";
    case ScriptOp::JMP:
    case ScriptOp::JMPZERO: return std::to_string(script_number(in.operand));
    default: return "";
    }
}

void list(Listing& l, const ScriptProgram* p)
{
    for (size_t i = 0; i < p->code.size(); ++i) {
        const ScriptInstruction& in = p->code[i];
        std::int32_t op = static_cast<std::int32_t>(in.opcode);
        char head[32];
        // Keeps an unknown opcode from indexing past the name table; its number is printed
        // instead.
        if (op < 0 || op > SCRIPT_LAST_OPCODE) {
            std::snprintf(head, sizeof head, "%4zu ?%d", i, op);
            l.out += head;
            l.out += '\n';
            continue;
        }
        std::snprintf(head, sizeof head, "%4zu %s", i, k_names[op]);
        std::string text = operand(l, in, i);
        l.out += head;
        if (!text.empty())
            l.out += " " + text;
        l.out += '\n';
    }
}

} // namespace

std::string disassemble(const ScriptProgram* program)
{
    Listing l;
    if (!program)
        return "(none)\n";
    list(l, program);
    // Literals found while listing may name further literals.
    for (size_t i = 0; i < l.literals.size(); ++i) {
        l.out += "script#" + std::to_string(i + 1) + ":\n";
        // This call may append to the literals and move the vector's storage, hence the loop by
        // index with the size read anew on each pass.
        list(l, l.literals[i]);
    }
    return l.out;
}
