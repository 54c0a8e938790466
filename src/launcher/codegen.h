// Type checks and code emission for the script grammar's rules.  Each gen_*
// returns false after logging its message; the grammar then recovers.
#pragma once
#include <memory>
#include <vector>

#include "launcher/scan.h"
#include "launcher/vm.h"

// State of one compilation, passed through all the grammar's rules. Destroying it frees the pieces
// in the pool, so no pointer from new_code may be kept longer.
struct Compiler {
    Scanner scan;
    int errors = 0;
    // Null until gen_result runs; refers to a program from keep_program, not to one in the pool.
    const ScriptProgram* result = nullptr;
    std::vector<std::unique_ptr<ScriptProgram>> pool;   // code pieces of this compilation
};

ScriptProgram* new_code(Compiler& c);
// The operand's meaning depends on the instruction: a value or count to push, an address, or a
// relative branch distance.
void emit(ScriptProgram* code, ScriptOp op, ScriptWord operand = 0);
// Moves src's instructions behind dst's; src is left empty.
void append(ScriptProgram* dst, ScriptProgram* src);
// Counts instructions, the unit of the branch distances; null counts as 0.
std::int32_t code_length(ScriptProgram* code);

// Whole script and statements.
void gen_result(Compiler& c, ScriptProgram* code);
ScriptProgram* gen_list(Compiler& c, ScriptProgram* list, ScriptProgram* statement);
ScriptProgram* gen_while(Compiler& c, ScriptProgram* cond, ScriptProgram* body);
// has_else is separate from else_code because an else part without code may be null.
ScriptProgram* gen_if(Compiler& c, ScriptProgram* cond, ScriptProgram* then_code,
                      ScriptProgram* else_code, bool has_else);
bool gen_definition(Compiler& c, const char* name, const ParseValue& constant);
bool gen_object(Compiler& c, int type_code, const char* name);
bool gen_object_type(Compiler& c, const char* type_name, int* type_code);
bool gen_assignment(Compiler& c, ParseValue& out, const ParseValue& property, const ParseValue& expr);
bool gen_property_call(Compiler& c, ParseValue& out, const ParseValue& property);
void gen_constant_call(Compiler& c, ParseValue& out, ScriptWord program);
void gen_call_statement(Compiler& c, ParseValue& out, const ParseValue& call);

// Calls and arguments.
bool gen_routine_call(Compiler& c, ParseValue& out, const char* name, const ParseValue& args);
bool gen_method_call(Compiler& c, ParseValue& out, const char* object, const char* method,
                     const ParseValue& args);
// Starts an argument list; call it before the first gen_argument, which adds to the count and code
// already there.
void gen_no_arguments(ParseValue& out);
bool gen_argument(Compiler& c, ParseValue& list, const ParseValue& expr);

// Conditions and expressions.
bool gen_compare(Compiler& c, ParseValue& out, const ParseValue& l, const ParseValue& r, ScriptOp op);
// Makes no type check and leaves out.type alone; gen_compare and gen_binary check their operands
// before calling it.
void gen_logic(Compiler& c, ParseValue& out, const ParseValue& l, const ParseValue& r, ScriptOp op);
void gen_not(Compiler& c, ParseValue& out, const ParseValue& inner);
bool gen_negate(Compiler& c, ParseValue& out, const ParseValue& inner);
bool gen_binary(Compiler& c, ParseValue& out, const ParseValue& l, const ParseValue& r, ScriptOp op);
void gen_push_constant(Compiler& c, ParseValue& out, const ParseValue& constant);
void gen_push_property(Compiler& c, ParseValue& out, const ParseValue& property);
bool gen_property(Compiler& c, ParseValue& out, const char* object, const char* name);
// Gives the object's type and address in the form of a constant, without emitting code.
bool gen_object_reference(Compiler& c, ParseValue& out, const char* name);
void gen_script_literal(Compiler& c, ParseValue& out, ScriptProgram* block);

// The grammar's parse (generated); 0 on success.
int script_parse(Compiler& c);
