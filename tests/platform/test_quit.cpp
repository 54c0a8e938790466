// The signals that ask the program to end reach a thread of their own; a
// second one ends it at once; one ignored from the start stays ignored.
// The bound on an ending ends a program that does not get out.
#include "platform/quit.h"

#include "stuckstdio.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace {

pthread_t g_main;

// A child that never ends by itself is failed by SIGALRM, not waited for.
[[noreturn]] void waitforend()
{
    alarm(10);
    for (;;)
        pause();
}

// Ends the child with the signal's number, from another thread than the
// one the signal interrupted (and 99 on that same thread: inside the handler).
void endwithsignal(int sig)
{
    fprintf(stderr, "asked by %s\n", plat::signalname(sig));
    fflush(stderr);
    _Exit(pthread_equal(pthread_self(), g_main) ? 99 : sig);
}

struct Quit : ::testing::Test {
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(Quit, EachSignalReachesItsCallbackOnAThreadOfItsOwn)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_EXIT(
            {
                g_main = pthread_self();
                if (!plat::quitsignals_catch(endwithsignal))
                    _Exit(98);
                raise(sig);
                waitforend();
            },
            testing::ExitedWithCode(sig), std::string("asked by ") + plat::signalname(sig));
}

TEST_F(Quit, ASecondSignalEndsAtOnce)
{
    EXPECT_EXIT(
        {
            plat::quitsignals_catch([](int) {});   // the program's ending would take its time
            raise(SIGTERM);
            raise(SIGTERM);
            waitforend();
        },
        testing::ExitedWithCode(128 + SIGTERM), "SIGTERM again: ending at once");
}

// A job a shell starts in the background has SIGINT ignored, so that the
// terminal's Ctrl+C is not for it: the program leaves it so.
TEST_F(Quit, ASignalIgnoredFromTheStartStaysIgnored)
{
    EXPECT_EXIT(
        {
            signal(SIGINT, SIG_IGN);
            plat::quitsignals_catch(endwithsignal);
            raise(SIGINT);
            usleep(300 * 1000);
            _Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(Quit, TheBoundEndsAProgramStillRunningWithTheFirstStatus)
{
    EXPECT_EXIT(
        {
            plat::quitwatch_arm(100, 7, "the test's close");
            plat::quitwatch_arm(50, 9, "a later request");
            waitforend();
        },
        testing::ExitedWithCode(7), "the test's close did not end the program within 100 ms");
}

// A thread stuck inside stdio holds its stream's lock: the endings that
// cut the program short do not wait for it (nor for any stream).
TEST_F(Quit, TheBoundAndASecondSignalEndAProgramWithAThreadStuckInStdio)
{
    struct Ending {
        const char* name;
        void (*end)();
        int status;
        const char* said;
    };
    const Ending endings[] = {
        {"the bound", [] { plat::quitwatch_arm(100, 7, "the test's close"); }, 7,
         "the test's close did not end the program within 100 ms; ending at once"},
        {"a second signal",
         [] {
             plat::quitsignals_catch([](int) {});
             raise(SIGTERM);
             raise(SIGTERM);
         },
         128 + SIGTERM, "SIGTERM again: ending at once"},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        EXPECT_EXIT(
            {
                if (!testutil::stickastream())
                    _Exit(98);
                e.end();
                waitforend();
            },
            testing::ExitedWithCode(e.status), e.said);
    }
}

} // namespace
