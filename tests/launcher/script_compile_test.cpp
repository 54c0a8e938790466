// Compiling scripts: golden listings, the first compile message, constants,
// and running what was compiled.
#include <gtest/gtest.h>

#include <string>

#include "launcher/compile.h"
#include "launcher/disasm.h"
#include "launcher/vocab.h"
#include "platform/msgbox.h"

namespace {

// Compiles script text and checks the result by its listing, by its log, or by running it and
// reading number objects back. Objects and constants that a text defines stay known to later texts
// of the same test, so the order of the compile calls matters; TearDown resets the vocabulary. A
// compile starts a fresh log, so compile_log() and compile_error_count() have to be read before
// the next one. Two native functions, bound to vocabulary routines by name, show what a running
// script passes out and how it is stopped.
class ScriptCompile : public ::testing::Test {
protected:
    void SetUp() override { register_vocabulary(); }
    void TearDown() override
    {
        // A binding sits in the routine's own entry. Clearing it keeps one test's native from
        // answering in another.
        for (RoutineEntry* e : vocab_routines())
            e->native = nullptr;
        vocab_reset();
    }
    const ScriptProgram* compile(const std::string& text) { return compile_script(text.data(), text.size()); }
    std::string listing(const std::string& text) { return disassemble(compile(text)); }
    // The message of the first log line, or "" when the log is empty.
    std::string first_message(const std::string& text)
    {
        EXPECT_EQ(compile(text), nullptr) << text;
        const std::string& log = compile_log();
        size_t a = log.find('"'), b = a == std::string::npos ? a : log.find('"', a + 1);
        return b == std::string::npos ? "" : log.substr(a + 1, b - a - 1);
    }
    ScriptWord number_value(const char* object)
    {
        // The value is word 0 of the object. The name must already be declared by a compiled text,
        // as the lookup result is used directly.
        return object_word(find_object(object)->address, 0);
    }
};

TEST_F(ScriptCompile, GoldenAssignment)
{
    EXPECT_EQ(listing("object dialog dlg;\ndlg.timeout = 10;\n"),
              "   0 PUSH 10\n"
              "   1 STORE dlg.timeout\n");
}

TEST_F(ScriptCompile, GoldenIfElse)
{
    // Branch distances count from the instruction after the branch: BRAZERO 3 at 3 goes to 3 + 1 +
    // 3 = 7, the else part, and BRA 7 at 6 goes to 14, one past the last instruction, which is a
    // valid place to end. Arguments are pushed last first and followed by their count, and the POP
    // drops the result that the statement does not use.
    EXPECT_EQ(listing("object number a;\n"
                      "if (a.value == 1) { a.value = 2; } else { a.value = 3; message(\"x\", \"y\"); }\n"),
              "   0 IPUSH a.value\n"
              "   1 PUSH 1\n"
              "   2 CMPEQ\n"
              "   3 BRAZERO 3 (to 7)\n"
              "   4 PUSH 2\n"
              "   5 STORE a.value\n"
              "   6 BRA 7 (to 14)\n"
              "   7 PUSH 3\n"
              "   8 STORE a.value\n"
              "   9 PUSH \"y\"\n"
              "  10 PUSH \"x\"\n"
              "  11 PUSH 2\n"
              "  12 EXEC message\n"
              "  13 POP\n");
    // With no else there is nothing to jump over, so the block ends without a BRA.
    EXPECT_EQ(listing("object number b; if (b.value > 0) { b.value = 0; }"),
              "   0 IPUSH b.value\n"
              "   1 PUSH 0\n"
              "   2 CMPGT\n"
              "   3 BRAZERO 2 (to 6)\n"
              "   4 PUSH 0\n"
              "   5 STORE b.value\n");
}

TEST_F(ScriptCompile, GoldenWhile)
{
    // The closing BRA goes back to the condition, 8 + 1 - 9 = 0, so the test is made again before
    // each round. The run below leaves the loop when i reaches 10.
    const ScriptProgram* p = compile("object number i;\nwhile (i.value < 10) { i.value = i.value + 1; }\n");
    EXPECT_EQ(disassemble(p),
              "   0 IPUSH i.value\n"
              "   1 PUSH 10\n"
              "   2 CMPLT\n"
              "   3 BRAZERO 5 (to 9)\n"
              "   4 IPUSH i.value\n"
              "   5 PUSH 1\n"
              "   6 ADD\n"
              "   7 STORE i.value\n"
              "   8 BRA -9 (to 0)\n");
    EXPECT_EQ(run_script(p), SCRIPT_OK);
    EXPECT_EQ(number_value("i"), 10);
}

TEST_F(ScriptCompile, GoldenScriptLiteralsMethodsAndScriptCalls)
{
    // A script literal becomes a program of its own, listed after the main one and closed by
    // RETURN. For a method the object is pushed after the arguments and counted with them, hence
    // PUSH 2 for one button. A script property is called through its variable with ICALL and a
    // named script directly with CALL; neither takes a count or leaves a result to POP.
    EXPECT_EQ(listing("object dialog d; object button b;\n"
                      "d.startup = { b.x = 1; };\n"
                      "d:add_buttons(b);\n"
                      "d.startup();\n"
                      "%NULL();\n"
                      "avi_player.caption = system:version();\n"),
              "   0 PUSH script#1\n"
              "   1 STORE d.startup\n"
              "   2 PUSH object b\n"
              "   3 PUSH object d\n"
              "   4 PUSH 2\n"
              "   5 EXEC 65:add_buttons\n"
              "   6 POP\n"
              "   7 ICALL d.startup\n"
              "   8 CALL NULL\n"
              "   9 PUSH object system\n"
              "  10 PUSH 1\n"
              "  11 EXEC 64:version\n"
              "  12 STORE avi_player.caption\n"
              "script#1:\n"
              "   0 PUSH 1\n"
              "   1 STORE b.x\n"
              "   2 RETURN\n");
}

TEST_F(ScriptCompile, FirstCompileMessage)
{
    // One argument here and 16 from the loop make 17, one more than a call may have.
    std::string seventeen = "remove_keys(\"k\"";
    for (int i = 0; i < 16; ++i)
        seventeen += ", \"k\"";
    seventeen += ");";
    // Only the first message is compared, since an error may bring others after it. Several cases
    // mark the edge of the grammar: a condition must be a comparison, a comparison cannot be
    // assigned or chained, and the last statement needs its semicolon too. version is a method of
    // system, so calling it as a plain routine is undefined.
    const std::pair<std::string, const char*> cases[] = {
        {"message(\"a\");", "Invalid number of arguments"},
        {"message(\"a\", 1);", "Invalid argument type"},
        {"exists(\"a\", \"b\");", "Invalid number of arguments"},
        {"remove_keys();", "Invalid number of arguments"},
        {"exec(\"a\", 1, 2);", "Invalid argument type"},
        {seventeen, "You may not exceed the maximum number of arguments"},
        {"version();", "Undefined routine"},
        {"object string s; s.value = sound(\"x\");", "Routine or method does not return a value"},
        {"object number n; if (n.value) { n.value = 1; }", "parse error"},
        {"object number n; n.value = 1", "parse error"},
        {"object number n; n.value = \"x\";", "LValue type does not match expression type"},
        {"object number n; n.value = -\"x\";", "Can't negate a non-numeric value"},
        {"object string s; s.value = s.value + \"x\";", "Invalid operator for non-numeric type"},
        {"object number n; if (n.value == \"a\") { n.value = 1; }", "Can't compare apples and oranges"},
        {"object number n; n.value();", "Not a script property"},
        {"x.value = 1;", "Undefined object"},
        {"object number n; n.foo = 1;", "Undefined property"},
        {"object number n; n:foo();", "Undefined method"},
        {"avi_player:display();", "Undefined method"},
        {"object thing t;", "Undefined type"},
        {"object system s;", "Undefined type"},
        {"object number n; define X n;", "Invalid type code"},
        {"object string s; s.value = $nope;", "Undefined string"},
        {"%nope();", "Undefined script"},
        {"", "parse error"},
        {"{ }", "parse error"},
        {"object number n; n.value = 1 == 1;", "parse error"},
        {"object number n; if (n.value == 1 == 1) { n.value = 1; }", "parse error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(first_message(c.first), c.second) << c.first;
}

TEST_F(ScriptCompile, MessageFormats)
{
    compile("message(\"a\");\n");
    // The quoted line text is empty because the scanner does not keep the text of the first line.
    EXPECT_EQ(compile_log(), "Error:\"Invalid number of arguments\", line 1:\"\", near \")\".\n");
    // The string ends at the line end; x is then out of place, and the
    // recovery runs into a second unterminated string.
    compile("object string s;\n  s.value = \"abc\nx\";\n");
    EXPECT_EQ(compile_log(), "Warning:\"Unterminated character string\", line 2\n"
                             "Error:\"parse error\", line 3:\"  s.value = \"abc\", near \"x\".\n"
                             "Warning:\"Unterminated character string\", line 3\n");
}

TEST_F(ScriptCompile, ErrorsRecoverAtTheNextStatement)
{
    // Both statements are reported; the script still fails as a whole.
    EXPECT_EQ(compile("version();\nobject number n;\nn.value = \"s\";\nn.value = 2;\n"), nullptr);
    EXPECT_EQ(compile_error_count(), 2);
    const std::string& log = compile_log();
    EXPECT_NE(log.find("Undefined routine\", line 1"), std::string::npos) << log;
    EXPECT_NE(log.find("LValue type does not match expression type\", line 3"), std::string::npos) << log;
    // An undefined $name alone: compiled to the end, nothing returned.
    EXPECT_EQ(compile("object string s; s.value = $nope; s.value = \"ok\";"), nullptr);
    EXPECT_EQ(compile_error_count(), 1);
    // Inside a block the recovery stays in the block.
    EXPECT_EQ(compile("object number k; if (1 == 1) { version(); k.value = 2; } k.value = 3;"), nullptr);
    EXPECT_EQ(compile_error_count(), 1);
    // A bad condition recovers at the next ';' and the block's '}' then
    // recovers again, without a second message so close to the first.
    EXPECT_EQ(compile("object number j; if (j.value) { j.value = 1; }"), nullptr);
    EXPECT_EQ(compile_error_count(), 2);
    // Equal first and last positions mean that the message does not occur twice, although two
    // errors were counted.
    EXPECT_EQ(compile_log().find("parse error"), compile_log().rfind("parse error")) << compile_log();
    // A good script after a bad one compiles (a fresh log).
    EXPECT_NE(compile("object number m; m.value = 1;"), nullptr);
    EXPECT_EQ(compile_log(), "");
}

TEST_F(ScriptCompile, DefinitionsAreSeenByTheTextThatFollows)
{
    // Names are looked up while the text is being read, so a define serves the statements after
    // it, even on the same line. A define can hold a number, a string or a script, used as #X, $S
    // and %R.
    const ScriptProgram* p = compile("object number n, m, k;\n"
                                     "define X 5; n.value = #X;\n"
                                     "define TOP 9; m.value = #TOP;\n"
                                     "define S \"hi\"; define R { k.value = 3; };\n"
                                     "%R();\n");
    ASSERT_NE(p, nullptr) << compile_log();
    EXPECT_EQ(run_script(p), SCRIPT_OK);
    EXPECT_EQ(number_value("n"), 5);
    EXPECT_EQ(number_value("m"), 9);
    EXPECT_EQ(number_value("k"), 3);
    EXPECT_STREQ(find_string_constant("S"), "hi");
    // A constant used before its definition reads 0.
    p = compile("object number q; q.value = #LATER; define LATER 4;");
    // An unknown # name does not fail the compile, unlike an unknown $ or % name.
    ASSERT_NE(p, nullptr);
    run_script(p);
    EXPECT_EQ(number_value("q"), 0);
}

TEST_F(ScriptCompile, AFullConstantTableRefusesNewDefinitions)
{
    // 29 numeric constants are registered; the table holds 127.
    std::string text;
    // 29 + 98 = 127 fills the table exactly. The constants outlast this compile, so the single
    // define in the next text is the one refused.
    for (int i = 0; i < 98; ++i)
        text += "define C" + std::to_string(i) + " " + std::to_string(i) + ";\n";
    EXPECT_NE(compile(text), nullptr) << compile_log();
    EXPECT_EQ(first_message("define ONE_MORE 1;"), "Could not add new definition");
}

TEST_F(ScriptCompile, AFullObjectTableRefusesNewObjects)
{
    // Two global objects are registered; the table holds 127.
    std::string text = "object number o0";
    // o0 and o1 to o124 are 125 objects, and with the two registered ones they make 127.
    for (int i = 1; i < 125; ++i)
        text += ", o" + std::to_string(i);
    EXPECT_NE(compile(text + ";"), nullptr) << compile_log();
    EXPECT_EQ(first_message("object text t;"), "Failed to add object");
}

TEST_F(ScriptCompile, RunningCompiledExpressions)
{
    // The values pin down how operators group. a is 10 - 6 = 4, where working from left to right
    // would give 14. d is (2 - 1) - 1 = 0, where grouping from the right would give 2. b shows
    // that division drops the fraction towards zero, giving -3 and not -4, and e negates the
    // bracket before doubling it, -5 * 2 = -10.
    const ScriptProgram* p = compile("object number a, b, c, d, e, f, g;\n"
                                     "a.value = 10 - 3 * 2;\n"
                                     "b.value = -7 / 2;\n"
                                     "c.value = 1 + 2 & 3 | 8;\n"
                                     "d.value = 2 - 1 - 1;\n"
                                     "e.value = -(2 + 3) * 2;\n"
                                     "if (1 == 1 && 2 == 3 || 1 == 1) { f.value = 1; }\n"
                                     "if (!1 == 2 && 1 == 2) { g.value = 1; }\n");
    ASSERT_NE(p, nullptr) << compile_log();
    EXPECT_EQ(run_script(p), SCRIPT_OK);
    EXPECT_EQ(number_value("a"), 4);
    EXPECT_EQ(number_value("b"), -3);
    EXPECT_EQ(number_value("c"), 11);
    EXPECT_EQ(number_value("d"), 0);
    EXPECT_EQ(number_value("e"), -10);
    EXPECT_EQ(number_value("f"), 1);
    EXPECT_EQ(number_value("g"), 1);   // ! covers the whole && after it
}

TEST_F(ScriptCompile, DeclarationsTakeEffectAtCompileTime)
{
    // m is declared in a block that never runs, yet it exists afterwards because the compiler
    // creates objects as it reads them. Assigning the literal to s only stores it; the two calls
    // take c from 0 to 2.
    const ScriptProgram* p = compile("object number c; object script s;\n"
                                     "if (1 == 2) { object number m; }\n"
                                     "m.value = 4;\n"
                                     "s.value = { c.value = c.value + 1; };\n"
                                     "s.value(); s.value();\n");
    ASSERT_NE(p, nullptr) << compile_log();
    EXPECT_EQ(run_script(p), SCRIPT_OK);
    EXPECT_EQ(number_value("m"), 4);
    EXPECT_EQ(number_value("c"), 2);
}

TEST_F(ScriptCompile, DivisionByZeroInAScriptStopsTheRun)
{
    const ScriptProgram* p = compile("object number a, b; a.value = 0; b.value = 7 / a.value; b.value = 1;");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(run_script(p), SCRIPT_DIVIDE_BY_ZERO);
    // The failed division stores nothing and the last assignment is not reached, so b keeps its
    // starting 0. Had the run gone on, b would be 1.
    EXPECT_EQ(number_value("b"), 0);
}

// The last frame that record saw, copied because the tests look at its count and arguments after
// the run has ended.
NativeFrame g_frame;
// Returns 1 so that a script can store the result and the test can tell that it arrived.
ScriptWord record(NativeFrame& f)
{
    g_frame = f;
    return 1;
}
// Clearing running ends the run after this call, and the run still counts as SCRIPT_OK.
ScriptWord stop(NativeFrame& f)
{
    f.machine->running = 0;
    return 0;
}

TEST_F(ScriptCompile, NativesReceiveTheirArgumentsInWrittenOrder)
{
    // The first argument is 0 for a plain routine and the object's type for a method. Binding
    // fails for a name that the vocabulary does not hold.
    ASSERT_TRUE(bind_native(0, "copy_file", record));
    ASSERT_TRUE(bind_native(OT_STRING, "concat", record));
    ASSERT_TRUE(bind_native(0, "exit", stop));
    EXPECT_FALSE(bind_native(0, "no_such_routine", record));
    const ScriptProgram* p = compile("object number n; object string s;\n"
                                     "n.value = copy_file(\"from\", \"to\", 1);\n");
    ASSERT_NE(p, nullptr) << compile_log();
    run_script(p);
    EXPECT_EQ(g_frame.count, 3);
    EXPECT_STREQ(script_text(g_frame.args[0]), "from");
    EXPECT_STREQ(script_text(g_frame.args[1]), "to");
    EXPECT_EQ(g_frame.args[2], 1);
    EXPECT_EQ(number_value("n"), 1);

    // s and n are still known from the first text. The method call has a count of 3 because the
    // object itself comes first, as args[0], so "b" is found at args[2].
    p = compile("s:concat(\"a\", \"b\"); exit(); n.value = 5;");
    ASSERT_NE(p, nullptr) << compile_log();
    EXPECT_EQ(run_script(p), SCRIPT_OK);
    EXPECT_EQ(g_frame.count, 3);
    EXPECT_EQ(g_frame.args[0], find_object("s")->address);
    EXPECT_STREQ(script_text(g_frame.args[2]), "b");
    EXPECT_EQ(number_value("n"), 1);   // nothing runs after exit
}

TEST_F(ScriptCompile, AMethodWithSixteenArgumentsReachesItsNative)
{
    ASSERT_TRUE(bind_native(OT_STRING, "concat", record));
    std::string text = "object string s; s:concat(\"a0\"";
    for (int i = 1; i < 16; ++i)
        text += ", \"a" + std::to_string(i) + "\"";
    const ScriptProgram* p = compile(text + ");");
    ASSERT_NE(p, nullptr) << compile_log();
    EXPECT_EQ(run_script(p), SCRIPT_OK);
    // 16 arguments and the object make 17, which shifts the last one, "a15", to index 16.
    EXPECT_EQ(g_frame.count, 17);
    EXPECT_STREQ(script_text(g_frame.args[16]), "a15");
}

TEST_F(ScriptCompile, TheLogIsShownInItsBox)
{
    // Emptying the history first means that the one box counted below is the one from show_log.
    plat::msgbox_reset();
    plat::msgbox_quiet(true);
    compile("version();");
    show_log();
    std::vector<plat::MsgBoxShown> shown = plat::msgbox_history();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Parser Errors and Warnings");
    EXPECT_EQ(shown[0].text, compile_log());
    plat::msgbox_quiet(false);
}

TEST_F(ScriptCompile, StringsCompareByIdentity)
{
    // == compares the words that stand for the texts and not their characters, so a script cannot
    // use it to test what a string says.
    const ScriptProgram* p = compile("object number a, b; object string s;\n"
                                     "s.value = \"x\";\n"
                                     "if (s.value == \"x\") { a.value = 1; }\n"
                                     "if (s.value == s.value) { b.value = 1; }\n");
    ASSERT_NE(p, nullptr);
    run_script(p);
    EXPECT_EQ(number_value("a"), 0);   // another literal, another text
    EXPECT_EQ(number_value("b"), 1);
}

TEST_F(ScriptCompile, DeepNestingOverflowsTheParserStack)
{
    // An open bracket stays on the parser's stack until it is closed, so depth is what fills it:
    // 12000 levels are too many and 2000 still fit.
    std::string text = "object number n; n.value = " + std::string(12000, '(') + "1" + std::string(12000, ')') + ";";
    EXPECT_EQ(first_message(text), "parser stack overflow");
    text = "object number n; n.value = " + std::string(2000, '(') + "1" + std::string(2000, ')') + ";";
    EXPECT_NE(compile(text), nullptr);
}

} // namespace
