/*
 * Checks how a command line is split, joined and overridden. Splitting is held to literal cases;
 * joining only has to give text that splits back into the same arguments, so its exact quoting is
 * left open.
 */
#include "platform/cmdline.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandLine, SplitsByTheWindowsRules)
{
    struct Case {
        const char* text;
        std::vector<std::string> args;
    } cases[] = {
        {"a b  c", {"a", "b", "c"}},
        {"  lead\ttab  ", {"lead", "tab"}},
        {"\"C:\\Program Files\\x.exe\" -f", {"C:\\Program Files\\x.exe", "-f"}},
        {"a\\\\\"b c\"", {"a\\b c"}},                 // 2n backslashes + quote
        {"a\\\"b", {"a\"b"}},                          // 2n+1 backslashes + quote
        {"a\\\\b", {"a\\\\b"}},                        // backslashes alone stay
        {"\"\"", {""}},
        {"x \"a \"\"q\"\" b\"", {"x", "a \"q\" b"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::splitcommandline(c.text), c.args) << c.text;
}

TEST(CommandLine, JoinThenSplitGivesTheArgumentsBack)
{
    // These are the arguments quoting can break: an empty one would vanish if left bare, and a
    // final backslash, as in "C:\dir with blank\", would escape the closing quote unless doubled.
    std::vector<std::vector<std::string>> sets = {
        {"prog", "plain"},
        {"prog", "with blank", ""},
        {"prog", "C:\\dir\\", "C:\\dir with blank\\"},
        {"prog", "quote\"inside", "\\\"", "tail\\"},
    };
    for (const auto& args : sets)
        EXPECT_EQ(plat::splitcommandline(plat::joincommandline(args)), args);
}

TEST(CommandLine, ReadsTheProcessOrTheOverride)
{
    std::string own = plat::commandline();
    EXPECT_NE(own.find("test_platform"), std::string::npos);
    plat::setcommandline("uninst.exe -f\"C:\\Games\\Prod\\uninst.log\"");
    EXPECT_EQ(plat::commandline(), "uninst.exe -f\"C:\\Games\\Prod\\uninst.log\"");
    // The override outlives the call that set it, so it is undone here for later tests.
    plat::resetcommandline();
    EXPECT_EQ(plat::commandline(), own);
}

} // namespace
