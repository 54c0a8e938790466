// The script scanner: text to tokens.
#include <gtest/gtest.h>

#include <string>

#include "launcher/scan.h"
#include "launcher/vocab.h"

namespace {

// Scans text and checks the tokens, mostly by writing them as words in one string. scan_start sets
// a Scanner on the text, and each scan_token call moves it on by one token, fills a ParseValue and
// adds to an error count, so the calls have to follow the order of the text. The fixture registers
// the vocabulary first because names after #, $ and % are looked up during the scan.
std::string show_text(const char* s)
{
    std::string out;
    for (; *s; ++s) {
        // Without the cast a byte such as 0xC3 could be negative where char is signed, and would
        // show as <-61> and not <195>.
        unsigned char c = static_cast<unsigned char>(*s);
        if (c < 32 || c > 126)
            out += "<" + std::to_string(c) + ">";
        else
            out += static_cast<char>(c);
    }
    return out;
}

// Every token of a text, one word each, space separated.
std::string tokens(const std::string& text, int* errors = nullptr)
{
    Scanner s;
    scan_start(s, text.data(), text.size());
    std::string out;
    int errs = 0;
    // The limit of 100 tokens turns a scanner that never reaches END into a failed comparison
    // instead of a hang.
    for (int guard = 0; guard < 100; ++guard) {
        ParseValue v;
        int t = scan_token(s, v, errs);
        if (!out.empty())
            out += ' ';
        switch (t) {
        case tok::END: out += "END"; break;
        case tok::IDSTRING: out += "ID(" + std::string(script_text(v.word)) + ")"; break;
        case tok::QSTRING: out += "STR(" + show_text(script_text(v.word)) + ")"; break;
        case tok::NUMBER: out += "NUM(" + std::to_string(script_number(v.word)) + ")"; break;
        case tok::CONSTSCRIPT:
            out += script_program(v.word) == script_null_program() ? "SCRIPT(NULL)" : "SCRIPT";
            break;
        case tok::OBJECT_KEYWORD: out += "OBJECT"; break;
        case tok::DEFINE_KEYWORD: out += "DEFINE"; break;
        case tok::IF_KEYWORD: out += "IF"; break;
        case tok::ELSE_KEYWORD: out += "ELSE"; break;
        case tok::WHILE_KEYWORD: out += "WHILE"; break;
        case tok::LOG_AND: out += "&&"; break;
        case tok::LOG_OR: out += "||"; break;
        case tok::NOT_EQ: out += "!="; break;
        case tok::EQ: out += "=="; break;
        default:
            // A character with no token of its own comes back as its own code, so bytes from 128
            // up are shown as numbers.
            out += t < 128 ? std::string("'") + static_cast<char>(t) + "'" : "CHAR(" + std::to_string(t) + ")";
        }
        if (t == tok::END)
            break;
    }
    // The caller's old value is overwritten with the count for this text alone.
    if (errors)
        *errors = errs;
    return out;
}

class ScriptScan : public ::testing::Test {
protected:
    void SetUp() override { register_vocabulary(); }
    void TearDown() override { vocab_reset(); }
};

TEST_F(ScriptScan, TextToTokens)
{
    // In a string the slash is the escape sign and a backslash is an ordinary character. /x takes
    // at most two hex digits, so /x123 is byte 18 followed by 3, and with no digit it stands for a
    // plain x. Numbers drop their fraction, so 1.2.3 reads as 1.2 and .3, giving 1 and 0, and they
    // wrap at 32 bits: 4294967297 is 2^32 + 1 and gives 1. A string still open at the end of the
    // text gives no token.
    const std::pair<std::string, const char*> cases[] = {
        {"IF If if iF", "IF IF IF IF END"},
        {"OBJECT Define ELSE while", "OBJECT DEFINE ELSE WHILE END"},
        {"Dialog dialog objects ifx _a1", "ID(Dialog) ID(dialog) ID(objects) ID(ifx) ID(_a1) END"},
        {"1.2.3", "NUM(1) NUM(0) END"},
        {".5 1.5 42 007", "NUM(0) NUM(1) NUM(42) NUM(7) END"},
        {"1.", "NUM(1) '.' END"},
        {"4294967297", "NUM(1) END"},
        {"#1", "'#' NUM(1) END"},
        {"-5", "'-' NUM(5) END"},
        {"#RIGHT #nope #CUR_NO", "NUM(3) NUM(0) NUM(-2147451000) END"},
        {"%NULL", "SCRIPT(NULL) END"},
        {"a/b", "ID(a) '/' ID(b) END"},
        {"\"a/b\"", "STR(a<8>) END"},
        {"\"/x41/x123/x/X4a\"", "STR(A<18>3xJ) END"},
        {"\"/n/T/r/B/f\"", "STR(<10><9><13><8><12>) END"},
        {"\"//x /\" /q\"", "STR(/x \" q) END"},
        {"\"C:\\Games\\x\"", "STR(C:\\Games\\x) END"},
        {"\"a/\nb\"", "STR(ab) END"},
        {"\"abc\nx", "STR(abc) ID(x) END"},
        {"\"abc", "END"},
        {"&& || != == = ! & |", "&& || != == '=' '!' '&' '|' END"},
        {"x // a comment \"q\nY", "ID(x) ID(Y) END"},
        {"a\r\n\tb", "ID(a) ID(b) END"},
        {"\xC3\xA9", "CHAR(195) CHAR(169) END"},
        {std::string("\"a/\0b\"", 6), "STR(a) END"},   // a NUL is kept as a byte
        {"", "END"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tokens(c.first), c.second) << c.first;
}

TEST_F(ScriptScan, UnknownStringAndScriptConstantsAreErrorsWithSubstitutes)
{
    // An unknown name adds one error and still gives a token of the right kind, so a parser can
    // carry on.
    int errors = 0;
    EXPECT_EQ(tokens("$nope %nope", &errors), "STR() SCRIPT(NULL) END");
    EXPECT_EQ(errors, 2);
    add_string_constant("TITLE", keep_text("Setup"));
    EXPECT_EQ(tokens("$TITLE", &errors), "STR(Setup) END");
    EXPECT_EQ(errors, 0);
}

TEST_F(ScriptScan, LongStringsAreCut)
{
    // The 45 characters beyond 255 are skipped up to the closing quote; they do not come back as a
    // token.
    std::string body(300, 'a');
    EXPECT_EQ(tokens("\"" + body + "\" x"), "STR(" + std::string(255, 'a') + ") ID(x) END");
}

TEST_F(ScriptScan, LinesAreCountedAndTheNextLineKept)
{
    // The scanner counts lines from 0, while the compile log counts from 1.
    std::string text = "a\n  second line // c\n\"s\nthird\"\nfour";
    Scanner s;
    scan_start(s, text.data(), text.size());
    ParseValue v;
    int errs = 0;
    EXPECT_EQ(scan_token(s, v, errs), tok::IDSTRING);
    EXPECT_EQ(s.line, 0);
    EXPECT_EQ(s.line_text, "");                       // the first line is never kept
    EXPECT_EQ(scan_token(s, v, errs), tok::IDSTRING);   // second
    EXPECT_EQ(s.line, 1);
    EXPECT_EQ(s.line_text, "  second line // c");
    scan_token(s, v, errs);                            // line
    EXPECT_EQ(scan_token(s, v, errs), tok::QSTRING);  // "s<line end> closes it
    EXPECT_EQ(s.line, 3);
    EXPECT_EQ(s.line_text, "\"s");                    // a string's line end keeps nothing
    EXPECT_EQ(scan_token(s, v, errs), tok::IDSTRING);   // third
    EXPECT_EQ(scan_token(s, v, errs), tok::QSTRING);    // "<line end>four is a string again
    EXPECT_EQ(s.line, 4);
}

TEST_F(ScriptScan, LongLinesAreKeptCut)
{
    std::string text = "a\n" + std::string(600, 'b');
    Scanner s;
    scan_start(s, text.data(), text.size());
    ParseValue v;
    int errs = 0;
    scan_token(s, v, errs);
    // This scan crosses the line end, which is when the text of the new line is kept, cut from 600
    // characters to 499.
    scan_token(s, v, errs);
    EXPECT_EQ(s.line_text.size(), 499u);
}

} // namespace
