// The program's endings asked for from outside the game's loops: the
// window's close, a signal, a window or display lost under the program.
// Each ends the process through the exit task with its own status, and a
// program that does not get out in time ends all the same.
#include "cmn/systask.h"
#include "cmn/ticks.h"
#include "platform/display.h"
#include "platform/stuckstdio.h"
#include "win/ddraw.h"
#include "win/startup.h"
#include "win/threads.h"
#include "winfixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace plat;

// A display whose backend loses its window (or its connection) when told:
// on the window thread's loop, at the end of its pump, as a real one tells.
class LosingDisplay : public Display {
public:
    const char* name() const override { return "losing"; }
    std::atomic<int> losing{0};   // 1 the window, 2 the connection

protected:
    bool openwin(int, int, bool, const std::string&) override { return true; }
    void closewin() override {}
    bool applymode(const DisplayMode&, bool) override { return true; }
    void waitevents(int ms) override { queue().waitnonempty(ms); }
    void show(const Frame&) override {}
    void pumpevents() override
    {
        const int what = losing.exchange(0);
        if (!what)
            return;
        lose(what == 2 ? "the test took the display" : "the test took the window", what == 2);
    }
};

enum class Ending { CLOSE, SIGTERM_SENT, SIGINT_SENT, WINDOW_LOST, DISPLAY_LOST };

// Runs the system tasks, as the game's loops do, a timer tick apart,
// until the exit task ends the process (a child of a death test); 5 s
// without it ends it with 99.
[[noreturn]] void runtasksuntilended()
{
    for (int i = 0; i < 5000; i++) {
        advanceticks();
        runwintasks();
        threadsleep(1);
    }
    _Exit(99);
}

bool exittaskqueued()
{
    for (int i = 0; i < SYSTASK_SLOTS; i++)
        if (getsystemtask(i).func == windowsexittask)
            return true;
    return false;
}

// In a death test's child: the main window on a losing display, then the
// ending asked for; closing the window after it never waits for a window
// thread that will not answer.
[[noreturn]] void endby(Ending how)
{
    auto own = std::make_unique<LosingDisplay>();
    LosingDisplay* d = own.get();
    setdisplaydevice(std::move(own));
    catchquitsignals();
    if (!openmainwindow(640, 480, 0))
        _Exit(98);
    switch (how) {
    case Ending::CLOSE: d->input().close(); break;
    case Ending::SIGTERM_SENT: kill(getpid(), SIGTERM); break;
    case Ending::SIGINT_SENT: kill(getpid(), SIGINT); break;
    case Ending::WINDOW_LOST: d->losing = 1; break;
    case Ending::DISPLAY_LOST: d->losing = 2; break;
    }
    for (int i = 0; i < 5000 && !exittaskqueued(); i++)
        threadsleep(1);
    closemainwindow();
    fprintf(stderr, "window closed\n");
    runtasksuntilended();
}

struct Quit : ::testing::Test {
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(Quit, EachEndingEndsTheProcessWithItsStatusAndSaysWhy)
{
    const struct {
        Ending how;
        int status;
        const char* said;
    } cases[] = {
        {Ending::CLOSE, 0, "window closed"},
        {Ending::SIGTERM_SENT, 128 + SIGTERM, "SIGTERM: the game ends(.|\n)*window closed"},
        {Ending::SIGINT_SENT, 128 + SIGINT, "SIGINT: the game ends(.|\n)*window closed"},
        {Ending::WINDOW_LOST, 3, "the test took the window; the game ends(.|\n)*window closed"},
        {Ending::DISPLAY_LOST, 3, "the test took the display; the game ends(.|\n)*window closed"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(endby(c.how), testing::ExitedWithCode(c.status), c.said) << "ending " << (int)c.how;
}

// A clean-up that never finishes (an exit function waiting for a thread
// that will not answer) no longer keeps the process: the bound ends it,
// with the status asked for.
TEST_F(Quit, AnEndingThatHangsIsCutShortByTheBound)
{
    EXPECT_EXIT(
        {
            quitboundms = 200;
            addexitfunc([] {
                for (;;)
                    pause();
            });
            endby(Ending::SIGTERM_SENT);
        },
        testing::ExitedWithCode(128 + SIGTERM), "SIGTERM did not end the program within 200 ms");
}

// An ending whose message finds standard error taking nothing (a full
// pipe nobody reads, another thread stuck writing to it) is still cut
// short by the bound: the bound is armed before the message is said.
TEST_F(Quit, AnEndingWhoseStandardErrorIsStuckIsCutShortByTheBound)
{
    const struct {
        Ending how;
        int status;
    } cases[] = {
        {Ending::SIGTERM_SENT, 128 + SIGTERM},
        {Ending::WINDOW_LOST, 3},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(
            {
                alarm(20);   // a child the bound never ends dies of the alarm
                quitboundms = 200;
                if (!testutil::stickastream(true))
                    _Exit(97);
                endby(c.how);
            },
            testing::ExitedWithCode(c.status), "")
            << "ending " << (int)c.how;
}

} // namespace
