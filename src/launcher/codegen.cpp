/*
 * Builds stack code for a script from the bottom up, as the grammar's rules supply operands,
 * conditions and statements. Each rule takes over the code of one child, moves any other child's
 * instructions behind it and emits its own, so a child must not be used again afterwards. Working
 * pieces belong to the compiler's pool, while the whole script and script literals are moved into
 * programs from keep_program. Routine, object and property names are looked up during compilation,
 * and the emitted operands hold the addresses found.
 */
#include "launcher/codegen.h"

#include "launcher/compile.h"
#include "launcher/vocab.h"

namespace {

bool fail(const char* message)
{
    log_error(message);
    return false;
}

// A piece's code becomes its parent's: pieces are used once, so no copy.
ScriptProgram* adopt(Compiler& c, ScriptProgram* code)
{
    // Null stands for no code, as with an empty argument list; emit needs a real program to write
    // to.
    return code ? code : new_code(c);
}

// A call's code: arguments, then the extra words, then EXEC.
void gen_exec(Compiler& c, ParseValue& out, const RoutineEntry* e, const ParseValue& args,
              bool method, ScriptWord object)
{
    out.type = e->return_type;
    out.code = adopt(c, args.code);
    // The object goes on top of the arguments and is counted with them. A method call with
    // arguments a and b becomes b, a, PUSH object, PUSH 3, EXEC.
    if (method)
        emit(out.code, ScriptOp::PUSH, object);
    emit(out.code, ScriptOp::PUSH, args.count + (method ? 1 : 0));
    // The operand is the entry's own address, so the entry must stay in place for as long as the
    // code may run.
    emit(out.code, ScriptOp::EXEC, reinterpret_cast<ScriptWord>(e));
}

// Runs before gen_exec, so a call with bad arguments emits nothing.
bool signature_ok(const RoutineEntry* e, const ParseValue& args)
{
    switch (check_signature(e->signature, args.count, args.types)) {
    case 0: return true;
    case 1: return fail("You may not exceed the maximum number of arguments");
    case 2: return fail("Invalid number of arguments");
    case 3: return fail("Invalid argument type");
    default: return fail("Error in argument list");
    }
}

} // namespace

ScriptProgram* new_code(Compiler& c)
{
    // The pool holds unique_ptrs, so the returned pointer stays valid when the pool grows.
    return c.pool.emplace_back(std::make_unique<ScriptProgram>()).get();
}

void emit(ScriptProgram* code, ScriptOp op, ScriptWord operand)
{
    code->code.push_back(ScriptInstruction{op, operand});
}

// dst and src must be different programs. As src ends up empty, its length has to be read before
// this call when a branch needs it.
void append(ScriptProgram* dst, ScriptProgram* src)
{
    if (!src)
        return;
    dst->code.insert(dst->code.end(), src->code.begin(), src->code.end());
    std::vector<ScriptInstruction>().swap(src->code);   // appended from: freed
}

std::int32_t code_length(ScriptProgram* code)
{
    return code ? static_cast<std::int32_t>(code->code.size()) : 0;
}

// The result comes from keep_program, so it does not go when the pool's pieces are destroyed.
void gen_result(Compiler& c, ScriptProgram* code)
{
    ScriptProgram* p = keep_program();
    append(p, code);
    c.result = p;
}

ScriptProgram* gen_list(Compiler& c, ScriptProgram* list, ScriptProgram* statement)
{
    // Null at the first statement of a list. A null statement adds nothing.
    if (!list)
        list = new_code(c);
    append(list, statement);
    return list;
}

// Branch offsets count from the instruction after the branch. With a condition of 2 instructions
// and a body of 3, BRAZERO at index 2 gets 4 and leaves at 7; BRA at index 6 gets -7 and returns
// to 0.
ScriptProgram* gen_while(Compiler& c, ScriptProgram* cond, ScriptProgram* body)
{
    ScriptProgram* p = adopt(c, cond);
    // Measured before append empties the body; the extra 1 skips the closing BRA.
    emit(p, ScriptOp::BRAZERO, code_length(body) + 1);
    append(p, body);
    emit(p, ScriptOp::BRA, -(1 + code_length(p)));   // back to the condition's start
    return p;
}

// With a condition of 2 instructions, 3 in the then part and 2 in the else part, BRAZERO at index
// 2 gets 4 and lands on the else part at 7. BRA at index 6 gets 2 and lands on 9, just past it.
ScriptProgram* gen_if(Compiler& c, ScriptProgram* cond, ScriptProgram* then_code,
                      ScriptProgram* else_code, bool has_else)
{
    ScriptProgram* p = adopt(c, cond);
    emit(p, ScriptOp::BRAZERO, code_length(then_code) + (has_else ? 1 : 0));
    append(p, then_code);
    if (has_else) {
        emit(p, ScriptOp::BRA, code_length(else_code));
        append(p, else_code);
    }
    return p;
}

bool gen_definition(Compiler&, const char* name, const ParseValue& k)
{
    int ok;
    switch (k.type) {
    case VT_NUMBER: ok = add_numeric_constant(name, script_number(k.word)); break;
    case VT_STRING: ok = add_string_constant(name, script_text(k.word)); break;
    case VT_SCRIPT: ok = add_script_constant(name, script_program(k.word)); break;
    default: return fail("Invalid type code");
    }
    return ok ? true : fail("Could not add new definition");
}

bool gen_object_type(Compiler&, const char* type_name, int* type_code)
{
    return find_type(type_name, type_code) ? true : fail("Undefined type");
}

// The object is created while compiling, not when the script runs, so later rules can place its
// address straight into the code.
bool gen_object(Compiler&, int type_code, const char* name)
{
    ScriptWord address = create_object(type_code);
    if (!address)
        return fail("Failed to allocate object");
    return add_object(type_code, name, address) ? true : fail("Failed to add object");
}

bool gen_assignment(Compiler& c, ParseValue& out, const ParseValue& property, const ParseValue& expr)
{
    // A void expression gets its own message, since the usual cause is a call that returns
    // nothing.
    if (property.type != expr.type)
        return fail(expr.type == VT_VOID ? "Routine or method does not return a value"
                                         : "LValue type does not match expression type");
    out.code = adopt(c, expr.code);
    emit(out.code, ScriptOp::STORE, property.word);
    return true;
}

bool gen_property_call(Compiler& c, ParseValue& out, const ParseValue& property)
{
    if (property.type != VT_SCRIPT)
        return fail("Not a script property");
    out.code = new_code(c);
    // The operand is the property's address, not a program, so what runs depends on the property's
    // content at that time. gen_constant_call fixes the program itself.
    emit(out.code, ScriptOp::ICALL, property.word);
    return true;
}

void gen_constant_call(Compiler& c, ParseValue& out, ScriptWord program)
{
    out.code = new_code(c);
    emit(out.code, ScriptOp::CALL, program);
}

void gen_call_statement(Compiler& c, ParseValue& out, const ParseValue& call)
{
    out.code = adopt(c, call.code);
    // Emitted whatever the return type, so the stack stays level only if EXEC leaves exactly one
    // value.
    emit(out.code, ScriptOp::POP);
}

bool gen_routine_call(Compiler& c, ParseValue& out, const char* name, const ParseValue& args)
{
    const RoutineEntry* e = find_routine(name);
    if (!e)
        return fail("Undefined routine");
    if (!signature_ok(e, args))
        return false;
    gen_exec(c, out, e, args, false, 0);
    return true;
}

bool gen_method_call(Compiler& c, ParseValue& out, const char* object, const char* method,
                     const ParseValue& args)
{
    const ObjectEntry* o = find_object(object);
    if (!o)
        return fail("Undefined object");
    // Methods are looked up by the object's type, so the object has to be resolved first.
    const RoutineEntry* e = find_method(o->type_code, method);
    if (!e)
        return fail("Undefined method");
    if (!signature_ok(e, args))
        return false;
    gen_exec(c, out, e, args, true, o->address);
    return true;
}

void gen_no_arguments(ParseValue& out)
{
    out = ParseValue{};
}

bool gen_argument(Compiler& c, ParseValue& list, const ParseValue& expr)
{
    // Tested before the write below, which would otherwise run past the types array.
    if (list.count >= SIGNATURE_ARGS)
        return fail("You may not exceed the maximum number of arguments");
    // Types stay in source order for check_signature although the code is reversed: for (a, b) the
    // types are a, b and the code is b, a.
    list.types[list.count++] = expr.type;
    // Later arguments go first, so the first argument ends on top.
    ScriptProgram* p = adopt(c, expr.code);
    append(p, list.code);
    list.code = p;
    return true;
}

bool gen_compare(Compiler& c, ParseValue& out, const ParseValue& l, const ParseValue& r, ScriptOp op)
{
    if (l.type != r.type)
        return fail("Can't compare apples and oranges");
    gen_logic(c, out, l, r, op);
    return true;
}

// The left value is pushed first, so the right one is on top when the operator runs. No branch is
// emitted, so both sides are evaluated even when the left one decides the result.
void gen_logic(Compiler& c, ParseValue& out, const ParseValue& l, const ParseValue& r, ScriptOp op)
{
    out.code = adopt(c, l.code);
    append(out.code, r.code);
    emit(out.code, op);
}

void gen_not(Compiler& c, ParseValue& out, const ParseValue& inner)
{
    out.code = adopt(c, inner.code);
    emit(out.code, ScriptOp::NOT);
}

bool gen_negate(Compiler& c, ParseValue& out, const ParseValue& inner)
{
    if (inner.type != VT_NUMBER)
        return fail("Can't negate a non-numeric value");
    out.type = VT_NUMBER;
    out.code = adopt(c, inner.code);
    emit(out.code, ScriptOp::NEG);
    return true;
}

// Checks the types, then leaves the emission to gen_logic; the result is a number again.
bool gen_binary(Compiler& c, ParseValue& out, const ParseValue& l, const ParseValue& r, ScriptOp op)
{
    if (l.type != VT_NUMBER || r.type != VT_NUMBER)
        return fail("Invalid operator for non-numeric type");
    out.type = VT_NUMBER;
    gen_logic(c, out, l, r, op);
    return true;
}

void gen_push_constant(Compiler& c, ParseValue& out, const ParseValue& k)
{
    out.type = k.type;
    out.code = new_code(c);
    emit(out.code, ScriptOp::PUSH, k.word);
}

void gen_push_property(Compiler& c, ParseValue& out, const ParseValue& property)
{
    out.type = property.type;
    out.code = new_code(c);
    emit(out.code, ScriptOp::IPUSH, property.word);
}

// Emits no code. It yields the property's type and address, which assignment, property call and
// push each turn into a different instruction.
bool gen_property(Compiler&, ParseValue& out, const char* object, const char* name)
{
    const ObjectEntry* o = find_object(object);
    if (!o)
        return fail("Undefined object");
    const PropertyEntry* p = find_property(o->type_code, name);
    if (!p)
        return fail("Undefined property");
    out.type = p->value_type;
    out.word = property_address(o->address, *p);
    return true;
}

bool gen_object_reference(Compiler&, ParseValue& out, const char* name)
{
    const ObjectEntry* o = find_object(name);
    if (!o)
        return fail("Undefined object");
    out.type = o->type_code;
    out.word = o->address;
    return true;
}

void gen_script_literal(Compiler&, ParseValue& out, ScriptProgram* block)
{
    // Compiled once; every use shares this program.
    ScriptProgram* p = keep_program();
    // Moves the block out of the pool; a null block leaves a program holding just RETURN.
    append(p, block);
    emit(p, ScriptOp::RETURN);
    out.type = VT_SCRIPT;
    out.word = program_word(p);
}
