// Launcher start-up: the command line, "autorun.inf", the archives, the
// script, and the program itself spawned in a temporary CD folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "launcher/object.h"
#include "launcher/startup.h"
#include "launcher/tree.h"
#include "launcher/vocab.h"
#include "platform/cmdline.h"
#include "platform/instance.h"
#include "platform/msgbox.h"
#include "platform/path.h"
#include "testutil.h"
#include "treebuild.h"

namespace {

using testutil::TempDir;
using testutil::writefile;

TEST(LauncherArguments, SplitByBlanksAndQuotes)
{
    struct Case {
        const char* text;
        std::vector<std::string> args;
    } cases[] = {
        {"", {}},
        {" \t  ", {}},
        {"a.cfg", {"a.cfg"}},
        {"  setup.scr game.tre\t+aextra.tre +d ", {"setup.scr", "game.tre", "+aextra.tre", "+d"}},
        {"\"My Script.cfg\" +d", {"My Script.cfg", "+d"}},
        {"x\"y z\"", {"x\"y", "z\""}},   // a quote only groups at an argument's start
        {"\"\" a", {"", "a"}},
        {"\"open ended", {"open ended"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split_launcher_arguments(c.text), c.args) << c.text;
    // The program's name is cut off, with its quotes if it has them, and the blank before the
    // first argument stays.
    EXPECT_EQ(launcher_argument_text("vantrel a.cfg +d"), " a.cfg +d");
    EXPECT_EQ(launcher_argument_text("\"/cd rom/vantrel\" b.cfg"), " b.cfg");
    EXPECT_EQ(launcher_argument_text("vantrel"), "");
}

// Reads an "autorun.inf" text through the file functions the launcher uses.
struct Inf {
    // Owned by this object and closed in the destructor, so an Inf must not be copied.
    std::FILE* f;
    explicit Inf(const std::string& text) : f(std::tmpfile())
    {
        std::fputs(text.c_str(), f);
        // Writing leaves the position at the end; without the rewind the launcher's functions
        // would find nothing to read.
        std::rewind(f);
    }
    ~Inf() { std::fclose(f); }
};

TEST(AutorunInf, TitlesByKey)
{
    std::string title;
    {
        Inf inf("[autorun]\nname2=Other\nname=Product Setup\n");
        // The "=" belongs to the key searched for, so the "name2=" line above does not match.
        EXPECT_TRUE(autorun_title(inf.f, "name=", title));
        EXPECT_EQ(title, "Product Setup");
    }
    {
        Inf inf("name=Product Setup");   // no final line end: the last character goes
        EXPECT_TRUE(autorun_title(inf.f, "name=", title));
        EXPECT_EQ(title, "Product Setu");
    }
    {
        Inf inf("name2=x\nNAME=y\n");
        EXPECT_FALSE(autorun_title(inf.f, "name=", title));
    }
    {
        Inf inf("one\ntwo\nthree\nfour:Title\nfive\n");
        // In these cases the title is the last five characters of the line, its line end included:
        // "four:Title\n" gives "itle\n", and "two:ABCDE\n" below gives "BCDE\n".
        EXPECT_TRUE(autorun_fourth_line_title(inf.f, title));
        EXPECT_EQ(title, "itle\n");
    }
    {
        Inf inf("one\ntwo:ABCDE\n");   // shorter file: its last line
        EXPECT_TRUE(autorun_fourth_line_title(inf.f, title));
        EXPECT_EQ(title, "BCDE\n");
    }
    {
        Inf inf("a\nb\nc\nd\n");   // too short to give a title
        // Success with an empty title is not the same as failure, which the empty file below
        // gives.
        EXPECT_TRUE(autorun_fourth_line_title(inf.f, title));
        EXPECT_EQ(title, "");
    }
    {
        Inf inf("");
        EXPECT_FALSE(autorun_fourth_line_title(inf.f, title));
    }
}

// launcher_main in this process, in a temporary current folder.
class LauncherStartup : public ::testing::Test {
protected:
    // Declared first because the two settings below use its path; members are destroyed in
    // reverse, so the settings go before the folder does.
    TempDir dir;
    // The instance lock file is kept in this folder, so a launcher running elsewhere on the
    // machine does not get in the way of the tests.
    testutil::ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path.c_str()};
    testutil::ScopedEnv reg{"KESTO_REGISTRY", (dir.path + "/registry.txt").c_str()};
    std::filesystem::path old_cwd;
    static inline std::vector<std::string> titles_asked;
    static inline int hook_runs = 0;

    void SetUp() override
    {
        old_cwd = std::filesystem::current_path();
        // The tests give the launcher bare file names, which are then looked up in the temporary
        // folder.
        std::filesystem::current_path(dir.path);
        reset_boxes();
        titles_asked.clear();
        hook_runs = 0;
        // Takes the place of the search for a window: it notes each title asked for and reports
        // only "Product Setup" as open.
        set_window_finder([](const std::string& t) {
            titles_asked.push_back(t);
            return t == "Product Setup";
        });
    }
    void TearDown() override
    {
        // These settings belong to the whole process, so what one test's launch sets up would
        // otherwise reach the next test.
        set_window_finder(nullptr);
        plat::resetcommandline();
        plat::msgbox_reset();
        plat::msgbox_quiet(false);
        vocab_reset();
        objects_free_all();
        set_object_factory(nullptr);
        for (RoutineEntry* e : vocab_routines())
            e->native = nullptr;
        std::filesystem::current_path(old_cwd);
    }
    int launch(const std::string& args)
    {
        // The first word takes the place of the program's name, which is cut off again. Most tests
        // pass +d, since without it the launcher changes to its own program folder.
        plat::setcommandline("vantrel " + args);
        return launcher_main();
    }
    static void reset_boxes()
    {
        plat::msgbox_reset();
        plat::msgbox_quiet(true);
    }
    // The texts of the boxes shown, "caption|text".
    static std::vector<std::string> boxes()
    {
        std::vector<std::string> out;
        for (const plat::MsgBoxShown& b : plat::msgbox_history())
            out.push_back(b.caption + "|" + b.text);
        return out;
    }
};

TEST_F(LauncherStartup, TheLastScriptNameRunsAndExitStopsIt)
{
    writefile(dir / "a.cfg", "message(\"a ran\", \"A\");");
    writefile(dir / "b.cfg", "message(\"b ran\", \"B\"); exit(); message(\"after exit\", \"B\");");
    // Of two script names the last one is used, and exit() ends the script without making the
    // launcher fail.
    EXPECT_EQ(launch("a.cfg b.cfg +d"), 0);
    EXPECT_EQ(boxes(), std::vector<std::string>{"B|b ran"});
    EXPECT_TRUE(launcher_debug());
}

TEST_F(LauncherStartup, TheDefaultScriptAndExitHooksAfterIt)
{
    // The default name is found in capitals too, and the switches -x and +q do not keep the script
    // from running.
    writefile(dir / "AUTORUN.CFG", "message(\"default\", \"Autorun\");");
    add_launcher_exit_hook([] { hook_runs += 10; });
    EXPECT_EQ(launch("  \t +d -x +q"), 0);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Autorun|default"});
    EXPECT_EQ(hook_runs, 10);
    EXPECT_EQ(launch("+dx"), 0);   // each hook runs once
    EXPECT_EQ(hook_runs, 10);
}

TEST_F(LauncherStartup, AScriptThatCannotLoadOrCompileShowsTwoBoxes)
{
    EXPECT_EQ(launch("+d missing.cfg"), 3);
    // The parser's box comes first and is empty, as there was no text to complain about; the
    // launcher's own follows.
    std::vector<std::string> want = {"Parser Errors and Warnings|", "Autorun Error!|Failed to load script file"};
    EXPECT_EQ(boxes(), want);
    EXPECT_EQ(plat::msgbox_history()[1].type & plat::MB_ICONHAND, plat::MB_ICONHAND);

    reset_boxes();
    // The undeclared "n" on the second line fails the whole script at compile time, so the message
    // on the first line is not shown.
    writefile(dir / "bad.cfg", "message(\"never\", \"x\");\nn.value = 1;\n");
    EXPECT_EQ(launch("bad.cfg +d"), 3);
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_NE(boxes()[0].find("Undefined object"), std::string::npos) << boxes()[0];
    EXPECT_EQ(boxes()[1], "Autorun Error!|Failed to load script file");
}

TEST_F(LauncherStartup, ARunningProductEndsTheLauncherFirst)
{
    writefile(dir / "autorun.cfg", "message(\"ran\", \"x\");");
    // "name=" is tried first although "name3=" stands above it. Its window is open, so no other
    // title is asked for and nothing else happens.
    writefile(dir / "autorun.inf", "[autorun]\nname3=Nothing\nname=Product Setup\n");
    EXPECT_EQ(launch("-h +d"), 0);
    EXPECT_TRUE(boxes().empty());   // not even the usage box
    EXPECT_EQ(titles_asked, (std::vector<std::string>{"Product Setup"}));

    // Without "name=" the numbered keys are used. The empty "name2=" is skipped, and as "Other
    // Window" is not open, the script runs.
    writefile(dir / "autorun.inf", "name4=Other Window\nname2=\n");
    titles_asked.clear();
    EXPECT_EQ(launch("+d"), 0);
    EXPECT_EQ(titles_asked, (std::vector<std::string>{"Other Window"}));
    EXPECT_EQ(boxes(), std::vector<std::string>{"x|ran"});
}

TEST_F(LauncherStartup, UsageBoxAndTheFourthLineCheck)
{
    writefile(dir / "autorun.cfg", "message(\"ran\", \"x\");");
    EXPECT_EQ(launch("+d -h autorun.cfg"), 0);
    ASSERT_EQ(plat::msgbox_history().size(), 1u);
    EXPECT_EQ(plat::msgbox_history()[0].caption, "About Autorun...");
    EXPECT_EQ(plat::msgbox_history()[0].text.rfind("Usage: AUTORUN.EXE [<script_name>] [+d|-d]", 0), 0u);

    struct Case {
        const char* inf;   // nullptr: no file
        bool runs;
    } cases[] = {
        {nullptr, false},                         // no file ends the program
        {"", false},                              // nor does an empty one
        {"1\n2\n3\n12345Setup\n", false},         // "etup\n" is a window title
        {"1\n2\n3\nno window\n", true},
        {"1\n2\n", true},                         // too short for a title
    };
    set_window_finder([](const std::string& t) { return t == "etup\n"; });
    for (const Case& c : cases) {
        // Clears away the file of the case before, so that a null 'inf' means no file.
        std::filesystem::remove(dir / "autorun.inf");
        if (c.inf)
            writefile(dir / "autorun.inf", c.inf);
        reset_boxes();
        EXPECT_EQ(launch("+d -n"), 0);
        EXPECT_EQ(!boxes().empty(), c.runs) << (c.inf ? c.inf : "(none)");
    }
}

TEST_F(LauncherStartup, ArchivesFromTheCommandLineComeBeforeAutorunTre)
{
    auto script = [](const char* from) {
        return std::string("message(\"") + from + "\", \"from\");";
    };
    writefile(dir / "autorun.tre", treebuild::build({{"autorun.cfg", script("autorun.tre")}, {"s.cfg", script("auto s")}}));
    writefile(dir / "more.tre", treebuild::build({{"autorun.cfg", script("more.tre")}}));
    writefile(dir / "game.tre", treebuild::build({{"setup.scr", script("game.tre")}}));
    writefile(dir / "extra.tre", treebuild::build({{"setup.scr", script("extra.tre")}, {"s.cfg", script("extra s")}}));
    // autorun.tre is used without being named, but it comes after more.tre, so the first archive
    // holding autorun.cfg is more.tre.
    EXPECT_EQ(launch("+d +amore.tre"), 0);
    EXPECT_EQ(boxes(), std::vector<std::string>{"from|more.tre"});
    reset_boxes();
    // Both named archives hold setup.scr; the one named first is used, and it needs no plus sign.
    EXPECT_EQ(launch("setup.scr game.tre +aextra.tre +d"), 0);
    EXPECT_EQ(boxes(), std::vector<std::string>{"from|game.tre"});
    reset_boxes();
    // EXTRA.Tre is taken as an archive without a plus sign, whatever the case of its name, and the
    // file extra.tre is found.
    EXPECT_EQ(launch("s.cfg +d EXTRA.Tre"), 0);
    EXPECT_EQ(boxes(), std::vector<std::string>{"from|extra s"});
    EXPECT_EQ(tree_open("s.cfg"), NULL_TREE_HANDLE);   // every archive freed at the end
}

TEST_F(LauncherStartup, AskAnswersAndAddArchivesServesLaterReads)
{
    // inner.cfg exists only inside this archive, so it can be read only after add_archives, and
    // the missing.tre named before it must not stop that.
    writefile(dir / "late.tre", treebuild::build({{"inner.cfg", "message(\"from late.tre\", \"late\");"}}));
    writefile(dir / "autorun.cfg", "object number yes, no; object script s;\n"
                                   "yes.value = ask(\"Install?\", \"Setup\"); no.value = ask(\"Again?\", \"Setup\");\n"
                                   "add_archives(\"missing.tre\", \"late.tre\"); s:read(\"inner.cfg\"); s:run();\n"
                                   "if (yes.value == 1 && no.value == 0) { message(\"answers\", \"ok\"); }\n");
    // The answers are handed out in this order: Yes makes ask() give 1 and No gives 0, which the
    // script's last line needs for its "answers" box.
    plat::msgbox_script({plat::IDYES, plat::IDNO});
    EXPECT_EQ(launch("+d"), 0);
    std::vector<std::string> want = {"Setup|Install?", "Setup|Again?", "late|from late.tre", "ok|answers"};
    EXPECT_EQ(boxes(), want);
    EXPECT_EQ(plat::msgbox_history()[0].type & plat::MB_TYPEMASK, plat::MB_YESNO);
}

TEST_F(LauncherStartup, WithoutDebugTheProgramFolderBecomesCurrent)
{
    EXPECT_EQ(launch("-d missing.cfg"), 3);
    EXPECT_EQ(std::filesystem::current_path().string() + "/", plat::programdir());
    EXPECT_FALSE(launcher_debug());
}

TEST_F(LauncherStartup, AHeldLockEndsTheLauncherSilently)
{
    writefile(dir / "autorun.cfg", "message(\"ran\", \"x\");");
    // Takes the same lock as the launcher; the launch after the release shows that nothing else
    // held it back.
    plat::InstanceLock* lock = plat::instance_acquire("VantrelLaunchMutex");
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(launch("+d"), 0);
    EXPECT_TRUE(boxes().empty());
    plat::instance_release(lock);
    EXPECT_EQ(launch("+d"), 0);
    EXPECT_EQ(boxes().size(), 1u);
}

// The built program, copied into a CD folder as it would sit on the disc.
class VantrelProgram : public ::testing::Test {
protected:
    TempDir cd;
    std::string program = cd / "vantrel";

    void SetUp() override
    {
        std::filesystem::copy_file(std::string(KESTO_BIN_DIR) + "/vantrel", program);
        mkdir((cd / "run").c_str(), 0700);
    }
    // Starts the program with its standard error going to 'err'.
    pid_t spawn(const std::vector<std::string>& args, const std::string& err)
    {
        pid_t pid = fork();
        if (pid == 0) {
            int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // The program's message boxes come out as text on standard error, which the tests read
            // back from this file.
            dup2(fd, 2);
            if (chdir("/") != 0)   // the launcher finds its folder itself
                _exit(120);
            setenv("KESTO_VIDEO", "null", 1);
            setenv("XDG_RUNTIME_DIR", (cd / "run").c_str(), 1);
            // execv wants plain char pointers but does not change the strings; they belong to
            // 'program' and 'args', which outlive the call.
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and buffered output
            // copied from the test process.
            _exit(127);
        }
        return pid;
    }
    // The exit status, or -1 when it did not end within the time.
    static int wait_for(pid_t pid, int seconds)
    {
        // 50 polls of 20 ms make a second, so 60 seconds are 3000 polls. WNOHANG returns 0 while
        // the child still runs. A child ended by a signal counts as 200, apart from the codes the
        // tests expect.
        for (int i = 0; i < seconds * 50; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
};

TEST_F(VantrelProgram, RunsItsScriptAndReportsAMissingOne)
{
    writefile(cd / "autorun.cfg", "object number n;\n"
                                  "while (n.value < 4) { n.value = n.value + 1; }\n"
                                  "if (n.value == 4) { message(\"Welcome to the CD\", \"Autorun\"); }\n");
    EXPECT_EQ(wait_for(spawn({}, cd / "err1"), 60), 0);
    std::string err = testutil::readfile(cd / "err1");
    EXPECT_NE(err.find("Welcome to the CD"), std::string::npos) << err;
    EXPECT_NE(err.find("Autorun"), std::string::npos) << err;

    EXPECT_EQ(wait_for(spawn({"nothere.cfg"}, cd / "err2"), 60), 3);
    err = testutil::readfile(cd / "err2");
    EXPECT_NE(err.find("Failed to load script file"), std::string::npos) << err;
    EXPECT_NE(err.find("Autorun Error!"), std::string::npos) << err;
}

TEST_F(VantrelProgram, ASecondInstanceEndsAtOnce)
{
    // The first instance blocks opening a pipe until the test writes to it.
    ASSERT_EQ(mkfifo((cd / "gate").c_str(), 0600), 0);
    // Opening a pipe to read blocks until a writer comes, which holds the first launcher in its
    // script with the lock taken.
    writefile(cd / "autorun.cfg", "object file f;\n"
                                  "f:open(\"gate\"); f:close();\n"
                                  "message(\"first done\", \"Autorun\");\n");
    pid_t first = spawn({}, cd / "err1");
    // Wait until the first holds the lock (it is blocked in the pipe then).
    std::string lockpath = cd.path + "/run/kesto-VantrelLaunchMutex.lock";
    for (int i = 0; i < 3000 && !testutil::exists(lockpath); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The lock is taken before the script runs, so the first launcher needs a moment more to reach
    // the pipe.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    pid_t second = spawn({}, cd / "err2");
    // Kept and checked only after the first has been let go, so a wrong status does not leave it
    // blocked.
    int second_status = wait_for(second, 30);
    // Without a reader (the first died early) the open fails instead of blocking.
    int gate = -1;
    for (int i = 0; i < 500 && gate < 0; ++i) {
        // With O_NONBLOCK the open fails while there is no reader, so it is tried for up to ten
        // seconds. When it succeeds, the first launcher's own open returns as well.
        gate = open((cd / "gate").c_str(), O_WRONLY | O_NONBLOCK);
        if (gate < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GE(gate, 0);
    close(gate);
    EXPECT_EQ(wait_for(first, 60), 0);
    EXPECT_EQ(second_status, 0);
    EXPECT_EQ(testutil::readfile(cd / "err2"), "");
    EXPECT_NE(testutil::readfile(cd / "err1").find("first done"), std::string::npos);
}

} // namespace
