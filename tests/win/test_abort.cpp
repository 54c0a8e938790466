/*
 * Drives the fatal-report and log code and checks what comes out of it. Reports that should stop
 * the program run as death tests: a child process makes the report, and its exit status and
 * standard error are matched. Reports that a hook cancels return to the caller, so those run in
 * the test process itself and are checked through what the hook saw. Position, hooks and switches
 * are globals shared with the code under test, so the fixture resets most of them around a test,
 * and settings must be made before the report.
 */
#include "win/abort.h"

#include "platform/msgbox.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <atomic>
#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

struct AbortTest : ::testing::Test {
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    void SetUp() override
    {
        // The threadsafe style starts the test program anew for the child and runs the test from
        // its beginning up to the death statement. Settings made earlier in the test body
        // therefore apply in the child too, and statics start from their initial values there.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        plat::msgbox_reset();
        abortreset();
        aborthook = nullptr;
        abortprehook = nullptr;
        abortokhook = nullptr;
        abortmemdump = 0;
        abortposlines = 1;
        calledfromfile = nullptr;
    }
    void TearDown() override
    {
        aborthook = nullptr;
        abortprehook = nullptr;
        abortokhook = nullptr;
        abortmemdump = 0;
        // The log test leaves another output mode behind, so it goes back to 2, standard output.
        logoutput = 2;
        abortreset();
        plat::msgbox_reset();
    }
};

void reportbadvalue()
{
    // The position is filled in by hand instead of through the macro, so the expected text does
    // not depend on where this helper stands.
    abortfile = "cmn/memstd.cpp";
    abortfunction = "";
    abortline = 123;
    fatalabort("mything - BAD VALUE %d\n", 7);
}

TEST_F(AbortTest, StopShowsMessageWithPositionLineAndExitsWithStatus3)
{
    EXPECT_EXIT(reportbadvalue(), testing::ExitedWithCode(3),
                "Abort message:.*\nmything - BAD VALUE 7\nFILE cmn/memstd.cpp LINE 123 FUNCTION \n");
}

TEST_F(AbortTest, CallingPositionAddsItsOwnLine)
{
    // A non-null file name is what brings in the second position line; SetUp clears it for the
    // other tests.
    calledfromfile = "game/caller.cpp";
    calledfromfunction = "";
    calledfromline = 9;
    EXPECT_EXIT(reportbadvalue(), testing::ExitedWithCode(3),
                "BAD VALUE 7\nFILE cmn/memstd.cpp LINE 123 FUNCTION \n"
                "CALLED FROM FILE game/caller.cpp LINE 9 FUNCTION \n");
}

TEST_F(AbortTest, PositionLinesCanBeLeftOutAndTheMessageSentToTheDebugger)
{
    abortposlines = 0;
    EXPECT_EXIT(reportbadvalue(), testing::ExitedWithCode(3), "Abort message: \\*\\*\\*\nmything - BAD VALUE 7\n\n");
    abortposlines = 1;
    // The fixture does not reset this switch, so the test has to clear it again at its end.
    abortbreak = 1;
    // Without a debugger attached the text goes to standard error before the box.
    EXPECT_EXIT(reportbadvalue(), testing::ExitedWithCode(3),
                "^mything - BAD VALUE 7\nFILE cmn/memstd.cpp LINE 123 FUNCTION \n\\*\\*\\* Abort message:");
    abortbreak = 0;
}

TEST_F(AbortTest, StopFromAnotherThreadAlsoExitsWithStatus3)
{
    EXPECT_EXIT(
        {
            std::thread t(reportbadvalue);
            t.join();
        },
        testing::ExitedWithCode(3), "mything - BAD VALUE 7");
}

TEST_F(AbortTest, MacroRecordsThisSourceFromTheLibraryRoot)
{
    ABORTPOS();
    // Must stay directly below the macro, because the check on the recorded line subtracts exactly
    // one.
    int line = __LINE__;
    EXPECT_TRUE(std::string(abortfile).ends_with("tests/win/test_abort.cpp")) << abortfile;
    EXPECT_STREQ(abortfunction, "");
    EXPECT_EQ(abortline, line - 1);
    EXPECT_STREQ(abortsourcepath("/x/src/cmn/memstd.cpp"), "cmn/memstd.cpp");
    EXPECT_STREQ(abortsourcepath("plain.cpp"), "plain.cpp");
}

TEST_F(AbortTest, CancellingHookReturnsToTheCallerAndALaterReportStillStops)
{
    // Static, because a lambda converted to a plain function pointer cannot capture a local.
    static std::string seen;
    aborthook = [](const char* msg) {
        seen = msg;
        return 0;
    };
    // Returns here because the hook gave 0, which also means that no box is shown; the hook giving
    // 1 below lets the stop go on.
    reportbadvalue();
    // The hook sees the message before the position lines are added.
    EXPECT_EQ(seen, "mything - BAD VALUE 7\n");
    EXPECT_TRUE(plat::msgbox_history().empty());

    aborthook = [](const char*) { return 1; };
    EXPECT_EXIT(reportbadvalue(), testing::ExitedWithCode(3), "Abort message:");
}

TEST_F(AbortTest, SecondReportWhileTheFirstIsHandledReturnsAtOnce)
{
    // Reports from inside the handling of the first report. The nested call must return, so its
    // trace line is expected ahead of the box text of the outer report.
    abortprehook = [] {
        fatalabort("second - NOT SHOWN\n");
        fprintf(stderr, "inner report returned\n");
    };
    EXPECT_EXIT(reportbadvalue(), testing::ExitedWithCode(3),
                "inner report returned\n\\*\\*\\* Abort message: \\*\\*\\*\nmything - BAD VALUE 7");
}

void reportfromtwothreads()
{
    std::atomic<int> go{0};
    auto report = [&go] {
        // Both threads spin until the flag is set, so that their reports start as close together
        // as possible.
        while (!go) {
        }
        fatalabort("race - FIRST WINS\n");
    };
    std::thread a(report);
    std::thread b(report);
    go = 1;
    a.join();
    b.join();
    std::this_thread::sleep_for(std::chrono::seconds(5));
}

TEST_F(AbortTest, OnlyOneOfTwoThreadsReportingAtOnceGetsThrough)
{
    static std::atomic<int> entered;
    abortprehook = [] {
        // Give the other thread time to pass the re-entry flag if it could.
        if (++entered > 1)
            _exit(9);
        // Keeps the first thread inside the hook while the other one reports. A second entry would
        // end the child with status 9 instead of 3, whichever thread notices it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (entered != 1)
            _exit(9);
    };
    EXPECT_EXIT(reportfromtwothreads(), testing::ExitedWithCode(3), "race - FIRST WINS");
}

TEST_F(AbortTest, OkHookRunsOnlyOnOkWithAMemoryDumpAsked)
{
    // The OK hook ends with its own status, so the status shows whether it ran.
    abortokhook = [] { _exit(7); };
    // Three runs: dump asked and the box answered OK gives 7 from the hook, a scripted Cancel
    // gives 3, and OK without a dump gives 3 again.
    abortmemdump = 1;
    EXPECT_EXIT(reportbadvalue(), testing::ExitedWithCode(7), "");
    plat::msgbox_script({plat::IDCANCEL});
    EXPECT_EXIT(reportbadvalue(), testing::ExitedWithCode(3), "");
    plat::msgbox_reset();
    abortmemdump = 0;
    EXPECT_EXIT(reportbadvalue(), testing::ExitedWithCode(3), "");
}

TEST_F(AbortTest, LongMessagesAreCutToTheBuffer)
{
    static size_t len;
    aborthook = [](const char* msg) {
        len = strlen(msg);
        return 0;
    };
    std::string big(2000, 'x');
    fatalabort("%s", big.c_str());
    // 2000 letters come out as 511, which leaves room for the terminating NUL in 512 bytes.
    EXPECT_EQ(len, 511u);
}

TEST_F(AbortTest, LogPrintsByLevelAndOutputMode)
{
    int level0 = 0, level2 = 2;
    // A null level pointer prints whatever the message level; otherwise a message prints when its
    // level is not above the one pointed to, so with 2 a level 2 message appears and a level 3
    // message does not. Mode 1 goes to standard error, 2 to standard output, 3 to the mono hook
    // and 4 nowhere.
    struct Case {
        int mode;
        const int* level;
        int lvl;
        bool out, err, mono;
    } cases[] = {
        {2, nullptr, 5, true, false, false},
        {2, &level0, 1, false, false, false},
        {2, &level2, 2, true, false, false},
        {2, &level2, 3, false, false, false},
        {1, &level2, 1, false, true, false},
        {3, &level2, 1, false, false, true},
        {4, nullptr, 0, false, false, false},
    };
    static std::string mono;
    auto oldhook = logmonohook.exchange([](const char* t) { mono += t; });
    for (const Case& c : cases) {
        mono.clear();
        logoutput = c.mode;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The percent sign inside the argument shows that the formatted text is not used as a
        // format a second time.
        logprintf(c.level, c.lvl, "[FILE] %s %d%%\n", "100% sure", 5);
        std::string out = testing::internal::GetCapturedStdout();
        std::string err = testing::internal::GetCapturedStderr();
        const std::string want = "[FILE] 100% sure 5%\n";
        EXPECT_EQ(out, c.out ? want : "") << c.mode << " " << c.lvl;
        EXPECT_EQ(err, c.err ? want : "") << c.mode << " " << c.lvl;
        EXPECT_EQ(mono, c.mono ? want : "") << c.mode << " " << c.lvl;
    }
    logmonohook = oldhook;
}

} // namespace
