/* The launcher script grammar: one pass, type checks and code emission in
   the reductions.  Semantic errors log their message and recover through
   the statement error rules, like syntax errors. */
%define api.pure full
%define api.prefix {script_}
%define api.value.type {ParseValue}
%parse-param {Compiler& c}
%lex-param {Compiler& c}

%code requires {
#include "launcher/codegen.h"
}

%code {
#include <cstring>

#include "launcher/compile.h"
#include "launcher/vocab.h"

#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

static int script_lex(ParseValue* v, Compiler& c)
{
    return scan_token(c.scan, *v, c.errors);
}

static void script_error(Compiler&, const char* message)
{
    // The old parser's own wording.
    if (std::strcmp(message, "memory exhausted") == 0)
        log_error("parser stack overflow");
    else
        log_error("parse error");
}

#define NAME(v) script_text((v).word)
#define CHECK(x) do { if (!(x)) YYERROR; } while (0)
}

%token IDSTRING 258 QSTRING 259 NUMBER 260 CONSTSCRIPT 261
%token OBJECT_KEYWORD 262 DEFINE_KEYWORD 263 IF_KEYWORD 264 ELSE_KEYWORD 265
%token WHILE_KEYWORD 266 LOG_AND 267 LOG_OR 268 NOT_EQ 269 EQ 270

%left LOG_AND LOG_OR
%left '&' '|' '^'
%left '-' '+'
%left '*' '/'
%precedence UMINUS

/* '!' carries no precedence: its two conflicts shift, so ! takes the
   whole && / || chain after it. */
%expect 2

%start initial_script

%%

initial_script
    : statement_list            { if (c.errors) YYABORT; gen_result(c, $1.code); }
    ;

statement_list
    : statement                 { $$.code = gen_list(c, nullptr, $1.code); }
    | statement_list statement  { $$.code = gen_list(c, $1.code, $2.code); }
    ;

statement
    : assignment ';'            { $$.code = $1.code; }
    | call_statement ';'        { $$.code = $1.code; }
    | object_declaration ';'    { $$.code = nullptr; }
    | definition ';'            { $$.code = nullptr; }
    | script_call ';'           { $$.code = $1.code; }
    | if_statement              { $$.code = $1.code; }
    | while_statement           { $$.code = $1.code; }
    | error ';'                 { c.errors++; $$.code = nullptr; }
    | error '}'                 { c.errors++; $$.code = nullptr; }
    ;

while_statement
    : WHILE_KEYWORD '(' condition ')' block
                                { $$.code = gen_while(c, $3.code, $5.code); }
    ;

if_statement
    : IF_KEYWORD '(' condition ')' block
                                { $$.code = gen_if(c, $3.code, $5.code, nullptr, false); }
    | IF_KEYWORD '(' condition ')' block ELSE_KEYWORD block
                                { $$.code = gen_if(c, $3.code, $5.code, $7.code, true); }
    ;

definition
    : DEFINE_KEYWORD IDSTRING constant
                                { CHECK(gen_definition(c, NAME($2), $3)); }
    ;

object_declaration
    : OBJECT_KEYWORD IDSTRING IDSTRING
                                { int t = 0; CHECK(gen_object_type(c, NAME($2), &t));
                                  CHECK(gen_object(c, t, NAME($3))); $$.type = t; }
    | object_declaration ',' IDSTRING
                                { CHECK(gen_object(c, $1.type, NAME($3))); $$.type = $1.type; }
    ;

assignment
    : property '=' expression   { CHECK(gen_assignment(c, $$, $1, $3)); }
    ;

script_call
    : property '(' ')'          { CHECK(gen_property_call(c, $$, $1)); }
    | CONSTSCRIPT '(' ')'       { gen_constant_call(c, $$, $1.word); }
    ;

call_statement
    : call                      { gen_call_statement(c, $$, $1); }
    ;

call
    : IDSTRING '(' argument_list ')'
                                { CHECK(gen_routine_call(c, $$, NAME($1), $3)); }
    | IDSTRING ':' IDSTRING '(' argument_list ')'
                                { CHECK(gen_method_call(c, $$, NAME($1), NAME($3), $5)); }
    ;

argument_list
    : %empty                    { gen_no_arguments($$); }
    | expression                { gen_no_arguments($$); CHECK(gen_argument(c, $$, $1)); }
    | argument_list ',' expression
                                { $$ = $1; CHECK(gen_argument(c, $$, $3)); }
    ;

condition
    : expression EQ expression  { CHECK(gen_compare(c, $$, $1, $3, ScriptOp::CMPEQ)); }
    | expression NOT_EQ expression
                                { CHECK(gen_compare(c, $$, $1, $3, ScriptOp::CMPNE)); }
    | expression '>' expression { CHECK(gen_compare(c, $$, $1, $3, ScriptOp::CMPGT)); }
    | expression '<' expression { CHECK(gen_compare(c, $$, $1, $3, ScriptOp::CMPLT)); }
    | '(' condition ')'         { $$ = $2; }
    | condition LOG_AND condition
                                { gen_logic(c, $$, $1, $3, ScriptOp::AND); }
    | condition LOG_OR condition
                                { gen_logic(c, $$, $1, $3, ScriptOp::OR); }
    | '!' condition             { gen_not(c, $$, $2); }
    ;

expression
    : operand                   { $$ = $1; }
    | '(' expression ')'        { $$ = $2; }
    | '-' expression %prec UMINUS
                                { CHECK(gen_negate(c, $$, $2)); }
    | expression '+' expression { CHECK(gen_binary(c, $$, $1, $3, ScriptOp::ADD)); }
    | expression '-' expression { CHECK(gen_binary(c, $$, $1, $3, ScriptOp::SUB)); }
    | expression '*' expression { CHECK(gen_binary(c, $$, $1, $3, ScriptOp::MUL)); }
    | expression '/' expression { CHECK(gen_binary(c, $$, $1, $3, ScriptOp::DIV)); }
    | expression '&' expression { CHECK(gen_binary(c, $$, $1, $3, ScriptOp::AND)); }
    | expression '|' expression { CHECK(gen_binary(c, $$, $1, $3, ScriptOp::OR)); }
    | expression '^' expression { CHECK(gen_binary(c, $$, $1, $3, ScriptOp::XOR)); }
    ;

operand
    : constant                  { gen_push_constant(c, $$, $1); }
    | property                  { gen_push_property(c, $$, $1); }
    | call                      { $$ = $1; }
    ;

constant
    : string_constant           { $$.type = VT_STRING; $$.word = $1.word; }
    | number_constant           { $$.type = VT_NUMBER; $$.word = $1.word; }
    | script_value              { $$.type = VT_SCRIPT; $$.word = $1.word; }
    | object_reference          { $$ = $1; }
    ;

property
    : IDSTRING '.' IDSTRING     { CHECK(gen_property(c, $$, NAME($1), NAME($3))); }
    ;

object_reference
    : IDSTRING                  { CHECK(gen_object_reference(c, $$, NAME($1))); }
    ;

script_value
    : block                     { gen_script_literal(c, $$, $1.code); }
    | CONSTSCRIPT               { $$.word = $1.word; }
    ;

block
    : '{' statement_list '}'    { $$.code = $2.code; }
    ;

string_constant
    : QSTRING                   { $$.word = $1.word; }
    ;

number_constant
    : NUMBER                    { $$.word = $1.word; }
    ;

%%

static_assert(int(IDSTRING) == tok::IDSTRING && int(EQ) == tok::EQ &&
              int(WHILE_KEYWORD) == tok::WHILE_KEYWORD,
              "scanner and grammar agree on token numbers");

int script_parse(Compiler& c);
