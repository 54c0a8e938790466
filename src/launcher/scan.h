// The script scanner: tokens for the grammar, with named constants looked
// up as they are scanned.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "launcher/vm.h"

namespace tok {
enum : int {
    END = 0,
    IDSTRING = 258,
    QSTRING = 259,
    NUMBER = 260,
    CONSTSCRIPT = 261,
    OBJECT_KEYWORD = 262,
    DEFINE_KEYWORD = 263,
    IF_KEYWORD = 264,
    ELSE_KEYWORD = 265,
    WHILE_KEYWORD = 266,
    LOG_AND = 267,
    LOG_OR = 268,
    NOT_EQ = 269,
    EQ = 270,
};
}

struct ScriptProgram;

// The value of one grammar symbol.  Tokens use `word` alone.
struct ParseValue {
    std::int16_t type;
    ScriptWord word;
    ScriptProgram* code;
    std::int32_t count;
    std::int16_t types[16];
};

constexpr int SCAN_LINE_KEPT = 499;
constexpr int SCAN_STRING_MAX = 255;

struct Scanner {
    const char* text = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    bool ended = false;
    int line = 0;                  // line ends consumed
    std::string line_text;         // the line being scanned (not the first)
    std::string token_text;        // what the last pattern matched
    std::deque<std::string> names;  // identifier copies of this compilation
};

void scan_start(Scanner& s, const char* text, std::size_t size);
// The next token number; sets v.word.  Reports through the compile log and
// counts its own errors into `errors`.
int scan_token(Scanner& s, ParseValue& v, int& errors);
