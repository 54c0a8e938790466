// Running programs: Windows command lines split into argument lists and
// never handed to a shell, exit codes, waiting, and the installed product's
// commands from the registry store.
#include <sys/stat.h>

#include <filesystem>

#include "osfixture.h"
#include "platform/registry.h"

namespace {

using testutil::exists;

// As an installer would: the key first, then the value.
void set_text(const std::string& key, const std::string& name, const std::string& value)
{
    // A failed assertion leaves only this helper, so the calling test goes on and its own checks
    // report the missing value.
    ASSERT_TRUE(plat::reg_createkey(key));
    ASSERT_TRUE(plat::reg_setstring(key, name, value));
}
using testutil::writefile;

// The program reports "null" or "not-null" on its first line, telling where its output goes, then
// each argument on a line of its own; echoed() gives that report back.
const char k_echo[] = "B:\\launcher_argecho";

TEST_F(OsServices, CommandLinesReachTheProgramAsWindowsWouldSplitThem)
{
    // 'args' follows the program name on the command line; 'lines' is what must come after the
    // "null" line. Backslashes act as escapes only in front of a quote: a\\b keeps both, while in
    // "tail\\" the pair becomes one and the quote still closes the argument.
    struct Case {
        std::string args;
        std::string lines;
    } cases[] = {
        {"plain", "plain\n"},
        {"  two   words ", "two\nwords\n"},
        {"\"with blank\" x", "with blank\nx\n"},
        {"\"say \\\"hi\\\"\"", "say \"hi\"\n"},
        {"a\\\\b c\\d", "a\\\\b\nc\\d\n"},
        {"\"tail\\\\\" next", "tail\\\nnext\n"},
        {"\"\"", "\n"},
    };
    for (const Case& c : cases) {
        int code = -1;
        ASSERT_EQ(run_process(std::string(k_echo) + " " + c.args, true, SHOW_NORMAL, &code), 1) << c.args;
        EXPECT_EQ(code, 0);
        EXPECT_EQ(echoed(), "null\n" + c.lines) << c.args;
    }
}

TEST_F(OsServices, ShellSyntaxIsPassedOnAsPlainText)
{
    std::string marker = dir.path + "/made";
    // A shell reading this line would run touch and create the marker, and would replace `id` and
    // the star. Split at blanks only, "$(touch" and the marker with its ")" are two separate
    // arguments.
    std::string line = std::string(k_echo) + " ; touch " + marker + " | $(touch " + marker + ") `id` > " +
                       marker + " && *";
    ASSERT_EQ(run_process(line, true, SHOW_NORMAL), 1);
    EXPECT_FALSE(exists(marker));
    EXPECT_EQ(echoed(), "null\n;\ntouch\n" + marker + "\n|\n$(touch\n" + marker + ")\n`id`\n>\n" + marker +
                            "\n&&\n*\n");
    // A program name made of shell text names no program.
    EXPECT_EQ(run_process("touch " + marker + "; " + k_echo, true, SHOW_NORMAL), 1);   // touch, via PATH
    // The semicolon stays attached to the path, so touch makes a file whose name ends in ";".
    EXPECT_TRUE(exists(marker + ";"));
    // The quotes make the blank and the "x" part of the program's name, and no such program
    // exists.
    EXPECT_EQ(run_process("\"" + std::string(k_echo) + " x\"", true, SHOW_NORMAL), 0);
}

// A headless run keeps what the programs print: their output and error are
// appended to the console file; one that cannot be opened leaves the null
// device, and the program still runs.
TEST_F(OsServices, TheConsoleSettingKeepsWhatProgramsPrint)
{
    const std::string console = dir.path + "/console.txt";
    {
        testutil::ScopedEnv keep{"KESTO_CONSOLE", console.c_str()};
        ASSERT_EQ(run_process("sh -c \"echo out; echo err >&2\"", true, SHOW_NORMAL), 1);
        ASSERT_EQ(run_process("sh -c \"echo again\"", true, SHOW_NORMAL), 1);
        ASSERT_EQ(run_process(std::string(k_echo) + " x", true, SHOW_NORMAL), 1);
        EXPECT_EQ(echoed(), "not-null\nx\n");
    }
    // The second run adds to the end of the file instead of replacing it. The echo program leaves
    // nothing here, since its report goes to a file of its own.
    EXPECT_EQ(testutil::readfile(console), "out\nerr\nagain\n");
    testutil::ScopedEnv lost{"KESTO_CONSOLE", (dir.path + "/no/such/folder/console.txt").c_str()};
    ASSERT_EQ(run_process(std::string(k_echo) + " y", true, SHOW_NORMAL), 1);
    EXPECT_EQ(echoed(), "null\ny\n");
}

TEST_F(OsServices, ExitCodesMissingProgramsAndNames)
{
    testutil::ScopedEnv exit_code{"KESTO_ARGECHO_EXIT", "7"};
    int code = 0;
    EXPECT_EQ(run_process(k_echo, true, SHOW_MAXIMISED, &code), 1);
    EXPECT_EQ(code, 7);
    // Programs here carry no ".exe"; the name is matched without regard to case.
    EXPECT_EQ(run_process("b:\\LAUNCHER_ARGECHO.EXE x", true, SHOW_MINIMISED, &code), 1);
    EXPECT_EQ(echoed(), "null\nx\n");
    EXPECT_EQ(run_process("C:\\missing.exe", true, SHOW_NORMAL, &code), 0);
    EXPECT_EQ(run_process("Q:\\unmapped.exe", true, SHOW_NORMAL, &code), 0);
    EXPECT_EQ(run_process("", true, SHOW_NORMAL, &code), 0);
    EXPECT_EQ(run_process("   ", true, SHOW_NORMAL, &code), 0);
    // A folder or a file that may not be run is no program.
    writefile(dir.path + "/c/data.txt", "text");
    EXPECT_EQ(run_process("C:\\data.txt", true, SHOW_NORMAL, &code), 0);
    EXPECT_EQ(run_process("C:\\", true, SHOW_NORMAL, &code), 0);
}

TEST_F(OsServices, AnUnquotedProgramPathWithBlanksRunsAsAWhole)
{
    std::filesystem::create_directories(dir.path + "/c/Program Files/Kesto");
    // The commands below say kesto.exe, while the file on disk has no extension. copy_file keeps
    // the permission bits, so the copy can be run.
    std::filesystem::copy_file(std::string(KESTO_BIN_DIR) + "/launcher_argecho",
                               dir.path + "/c/Program Files/Kesto/kesto");
    // Cutting at the first blank would look for "C:\Program"; the full text has to be tried as a
    // path.
    EXPECT_EQ(run_process("C:\\Program Files\\Kesto\\kesto.exe", true, SHOW_NORMAL), 1);
    EXPECT_EQ(echoed(), "null\n");
    EXPECT_EQ(run_process("\"C:\\Program Files\\Kesto\\kesto.exe\" -f", true, SHOW_NORMAL), 1);
    EXPECT_EQ(echoed(), "null\n-f\n");
}

// The pump set below is a lambda without captures, so it counts through a global.
int g_pumped = 0;

TEST_F(OsServices, WaitingPumpsAndNotWaitingReturnsAtOnce)
{
    g_pumped = 0;
    set_wait_pump([] { ++g_pumped; });
    EXPECT_EQ(run_process("sleep 0.2", true, SHOW_NORMAL), 1);
    EXPECT_GT(g_pumped, 0);

    g_pumped = 0;
    EXPECT_EQ(run_process(std::string(k_echo) + " later", false, SHOW_NORMAL), 1);
    EXPECT_EQ(g_pumped, 0);
    // Nothing waits for the program here, so its report is polled for: at most 500 rounds of 10
    // ms, about five seconds.
    for (int i = 0; i < 500 && echoed() != "null\nlater\n"; ++i)
        usleep(10000);
    EXPECT_EQ(echoed(), "null\nlater\n");
    for (int i = 0; i < 500 && unwaited_programs() != 0; ++i)
        usleep(10000);
    EXPECT_EQ(unwaited_programs(), 0u);   // reaped, not left as a zombie
}

TEST_F(OsServices, ExecRunsFromAScriptWithItsShowMode)
{
    // In script text /" stands for a quote inside a string, so the command line carries "two
    // three" as a quoted argument.
    ASSERT_TRUE(run("exec(\"B:\\launcher_argecho one /\"two three/\"\", #MIN);"));
    EXPECT_EQ(echoed(), "null\none\ntwo three\n");
    ASSERT_TRUE(run("exec(\"B:\\launcher_argecho four\");"));
    EXPECT_EQ(echoed(), "null\nfour\n");
    EXPECT_TRUE(run("exec(\"C:\\nothing_here.exe\");"));
}

const char k_app_paths[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths";
const char k_uninstall[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

TEST_F(OsServices, PlayAndRemoveRunTheRegisteredCommands)
{
    // The empty name is the key's default value, where App Paths entries keep the command.
    set_text(std::string(k_app_paths) + "\\Kesto.exe", "", std::string(k_echo) + " played");
    set_text(std::string(k_uninstall) + "\\Kesto", "UnInstallString", std::string(k_echo) + " -u \"C:\\my log\"");
    std::string command;
    EXPECT_TRUE(app_path_command("Kesto.exe", command));
    EXPECT_EQ(command, std::string(k_echo) + " played");
    EXPECT_FALSE(app_path_command("Other.exe", command));

    ASSERT_TRUE(run("system.install_key = \"Kesto.exe\"; play();"));
    EXPECT_EQ(echoed(), "null\nplayed\n");
    ASSERT_TRUE(run("system.install_key = \"Kesto\"; remove();"));
    EXPECT_EQ(echoed(), "null\n-u\nC:\\my log\n");
}

TEST_F(OsServices, CommandsThatDoNotFitOrAreNotTextRunNothing)
{
    std::string key = std::string(k_app_paths) + "\\K.exe";
    std::string padded = std::string(k_echo) + " ";
    // The start takes 20 characters, so 59 are added to reach 79, the longest command accepted.
    std::string fits = padded + std::string(79 - padded.size(), 'x');   // 79 + terminator
    set_text(key, "", fits);
    std::string command;
    EXPECT_TRUE(app_path_command("K.exe", command));
    EXPECT_EQ(command, fits);
    // At 80 characters the command is refused, not cut to fit.
    set_text(key, "", fits + "x");
    EXPECT_FALSE(app_path_command("K.exe", command));
    ASSERT_TRUE(run("system.install_key = \"K.exe\"; play();"));
    EXPECT_FALSE(exists(dir.path + "/echo.txt"));

    ASSERT_TRUE(plat::reg_setdword(key, "", 5));
    EXPECT_FALSE(app_path_command("K.exe", command));
    // The key exists, but its value name only begins like the one looked for, which is no match.
    set_text(std::string(k_uninstall) + "\\K", "UninstallString2", k_echo);
    EXPECT_FALSE(uninstall_command("K", command));
    EXPECT_FALSE(uninstall_command("Missing", command));
}

TEST_F(OsServices, RemoveKeysCountsWhatItDeleted)
{
    plat::reg_createkey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Product\\Sub");
    plat::reg_createkey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other");
    // Of the five names only Product and Other are deleted: Gone does not exist, and the empty
    // name and the lone backslash delete nothing, so the branch above them survives. Sub goes with
    // Product and is not counted.
    ASSERT_TRUE(run("object number n; n.value = remove_keys(\"SOFTWARE\\Maker\\Product\", \"SOFTWARE\\Gone\", "
                    "\"\", \"\\\", \"SOFTWARE\\Other\");"));
    EXPECT_EQ(number("n"), 2);
    EXPECT_FALSE(plat::reg_keyexists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\Product\\Sub"));
    EXPECT_TRUE(plat::reg_keyexists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker"));
    EXPECT_FALSE(plat::reg_keyexists("HKEY_LOCAL_MACHINE\\SOFTWARE\\Other"));
    EXPECT_TRUE(plat::reg_keyexists("HKEY_LOCAL_MACHINE\\SOFTWARE"));
}

} // namespace
