// Kesto (the release build's) in a real window on the tests' virtual X
// server, Xvfb with openbox (the xserver fixture): make run's road played
// by key presses sent through the server as a player's are (xdotool), to
// the first minute of the match, where the window manager's close ends the
// game; and the game ended by its window destroyed under it, by its X
// server going away, and by SIGTERM in the match.  Fast pace: the game's
// clock does not wait for the wall clock, and every press waits for the
// trace line of the screen it is for, so the road is told in the game's
// steps, however busy the machine.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "charset.h"
#include "commandoutput.h"
#include "kestorun.h"
#include "platform/process.h"
#include "sampledata.h"
#include "system/regopts.h"
#include "testutil.h"
#include "xserver.h"

namespace {

// Steps of the game (30 a second): the first minute of the match.
constexpr int MINUTE = 1800;
// How many steps the game may play on after the window manager's close
// was sent: the close goes through the server, the window manager and the
// window thread, the exit task runs 10 ticks after it, and in fast pace
// the game steps on meanwhile as fast as the machine lets it, however
// slowly the machine passes the close on.  Half a minute of the game's
// time; a hung ending shows as no end or as the bound's message.
constexpr int CLOSESTEPS = 900;
// Wall-clock bounds, only against a hang: far above what a busy two-core
// machine needs.
constexpr int WAITMS = 240000, ENDMS = 60000;

// The last step of the match a trace names ("step N ..." or "frame F step N ..."), -1 before any.
// Only the trace's end is read: it is polled while it grows.
int laststep(const std::string& trace)
{
    std::istringstream tail(trace.substr(trace.size() > 4096 ? trace.size() - 4096 : 0));
    int last = -1;
    for (std::string line; std::getline(tail, line);) {
        std::string_view l = line;
        const size_t framed = l.find(' ', 6);
        if (l.starts_with("frame ") && framed != l.npos && charset::allof(l.substr(6, framed - 6), "0123456789"))
            l.remove_prefix(framed + 1);
        const size_t stepped = l.find(' ', 5);
        if (l.starts_with("step ") && stepped != l.npos && charset::allof(l.substr(5, stepped - 5), "0123456789"))
            last = std::max(last, std::stoi(std::string(l.substr(5, stepped - 5))));
    }
    return last;
}

struct KestoWindow : ::testing::Test {
    testutil::TempDir dir;
    std::string display = testutil::xdisplay();
    int pid = -1;

    void SetUp() override
    {
        if (display.empty())
            GTEST_SKIP() << testutil::NO_XSERVER;
        if (!testutil::haveprogram("xdotool"))
            GTEST_SKIP() << "no xdotool to press the keys with (scripts/deps.sh installs it)";
        const std::string& sample = testutil::sampledata();
        ASSERT_FALSE(sample.empty());
        std::filesystem::copy(sample, dir.path + "/data", std::filesystem::copy_options::recursive);
        testutil::writefile(dir.path + "/registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
    }
    void TearDown() override
    {
        if (pid > 0 && !plat::process_wait(pid, 0)) {
            kill(pid, SIGKILL);
            plat::process_wait(pid, -1);
        }
    }

    // Starts the game in a window on 'on' without a command file, fast
    // pace, its trace and output in the test's folder; 'env' adds settings.
    void start(const std::string& on, const std::string& env = "")
    {
        const std::string cmd = "cd " + dir.path + "/data && exec env -u WAYLAND_DISPLAY -u GLIMRA_DRIVERNAME " +
                                "-u KESTO_FE_START -u KESTO_FRAME_DUMP -u KESTO_INPUT -u KESTO_MATCH_HASH " + env +
                                " DISPLAY=" + on + " KESTO_VIDEO=sdl KESTO_AUDIO=null KESTO_PACE=fast KESTO_SEED=5 " +
                                "KESTO_TRACE=" + dir.path + "/trace.txt KESTO_REGISTRY=" + dir.path +
                                "/registry.txt XDG_RUNTIME_DIR=" + dir.path + " " + testutil::programs() +
                                KESTORUN_PROGRAM;
        std::string err;
        ASSERT_TRUE(plat::process_start("/bin/sh", {"sh", "-c", cmd}, &pid, &err, dir.path + "/out")) << err;
    }
    std::string trace() const { return testutil::readfile(dir.path + "/trace.txt"); }
    std::string out() const { return testutil::readfile(dir.path + "/out"); }
    bool running() const { return pid > 0 && kill(pid, 0) == 0 && !exited(); }
    bool exited() const
    {
        // A child that ended but is not reaped yet still takes signals.
        const std::string stat = testutil::readfile("/proc/" + std::to_string(pid) + "/stat");
        return stat.empty() || stat.find(") Z") != std::string::npos;
    }
    // Until the game's trace holds 'text' (a line of it, or the step
    // reached with "step N"); false when the game ended or time ran out.
    bool waitfor(const std::string& text, int ms = WAITMS)
    {
        const bool step = text.rfind("step ", 0) == 0;
        for (int waited = 0; waited < ms; waited += 20) {
            const std::string t = trace();
            if (step ? laststep(t) >= std::stoi(text.substr(5)) : t.find(text) != std::string::npos)
                return true;
            if (!running())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // The game's exit status once it ended, -1 when it did not within ENDMS.
    int waitend()
    {
        int status = -1;
        const bool ended = plat::process_wait(pid, ENDMS, &status);
        if (ended)
            pid = -1;
        return ended ? status : -1;
    }
    // xdotool on the game's display: its output, its status into 'status'.
    std::string xdo(const std::string& args, int* status = nullptr) const
    {
        return testutil::commandoutput("DISPLAY=" + display + " timeout 20 xdotool " + args + " 2>&1", status);
    }
    // The game's window, focused (the keys the server sends go there).
    std::string focusedwindow() const
    {
        std::string w = xdo("search --sync --pid " + std::to_string(pid));
        w = w.substr(0, w.find('\n'));
        xdo("windowactivate --sync " + w);
        return w;
    }
    // A key pressed and let go as a player does, through the X server.
    void press(const std::string& key) const
    {
        xdo("keydown " + key);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        xdo("keyup " + key);
    }
    std::string failure() const { return "\n" + kestorun_tail(out()) + "\n" + kestorun_tail(trace()); }
};

TEST_F(KestoWindow, ThePlayersRoadInARealWindowEndsAtTheWindowManagersClose)
{
    start(display);
    ASSERT_TRUE(waitfor("screen SC04 enter")) << failure();
    const std::string window = focusedwindow();
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(xdo("getwindowname " + window), "Kesto\n");   // the game's name, not the program's path
    press("space");
    ASSERT_TRUE(waitfor("screen SC69 enter")) << failure();
    press("Left");   // the keyboard's pad under the home team
    press("Return");
    ASSERT_TRUE(waitfor("screen SC08 enter")) << failure();
    ASSERT_TRUE(waitfor("match teams")) << failure();
    ASSERT_TRUE(waitfor("step " + std::to_string(MINUTE))) << failure();

    // The window manager's close (openbox's Alt+F4) ends the game, at once
    // and as a player's quit does.
    focusedwindow();
    const int closed = laststep(trace());
    xdo("key alt+F4");
    ASSERT_EQ(waitend(), 0) << failure();
    EXPECT_LE(laststep(trace()) - closed, CLOSESTEPS) << failure();
    EXPECT_EQ(out().find("did not end the program"), std::string::npos) << failure();

    const std::vector<std::string> road = kestorun_road(trace());
    EXPECT_TRUE(kestorun_inorder(road, {"screen SC04 enter", "screen SC04 exit", "screen SC69 enter",
                                        "screen SC69 exit", "screen SC08 enter", "screen SC08 exit", "fe exit 2",
                                        "fe prepare 0 home 4 away 9", "match teams 4 9 names"}));
    EXPECT_EQ(kestorun_at(road, "screen SC05"), std::string::npos) << "the match was to end at the close";
}

// The endings from outside: each ends the game by itself, with its status
// and its message, and never by the bound that cuts a hanging ending short.
struct Ending {
    const char* name;
    const char* when;   // the trace line (or step) it comes at
    int status;
    const char* said;
};

TEST_F(KestoWindow, AWindowDestroyedUnderTheGameOrSigtermInTheMatchEndsIt)
{
    const Ending endings[] = {
        {"windowclose", "screen SC04 enter", 3, "the window was destroyed under the program"},
        {"SIGTERM", "step 300", 128 + SIGTERM, "SIGTERM: the game ends"},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        std::filesystem::remove(dir.path + "/trace.txt");
        std::filesystem::remove(dir.path + "/out");
        start(display, "KESTO_INPUT=input/frontend.txt");   // make run's presses, played inside the game
        ASSERT_TRUE(waitfor(e.when)) << failure();
        if (std::string(e.name) == "SIGTERM")
            kill(pid, SIGTERM);
        else
            xdo("windowclose " + focusedwindow());
        ASSERT_EQ(waitend(), e.status) << failure();
        EXPECT_NE(out().find(e.said), std::string::npos) << failure();
        EXPECT_EQ(out().find("did not end the program"), std::string::npos) << failure();
    }
}

// The X server going away (its connection lost) ends the game too: a
// server of this test's own, ended under the game.
TEST_F(KestoWindow, TheXServerGoingAwayEndsTheGame)
{
    testutil::PrivateXServer own(dir.path + "/xserver");
    if (own.display().empty())
        GTEST_SKIP() << testutil::NO_XSERVER;
    start(own.display(), "KESTO_INPUT=input/frontend.txt");
    ASSERT_TRUE(waitfor("screen SC04 enter")) << failure();
    own.end();
    ASSERT_EQ(waitend(), 3) << failure();
    EXPECT_NE(out().find("the connection to the X server was lost"), std::string::npos) << failure();
    EXPECT_EQ(out().find("did not end the program"), std::string::npos) << failure();
}

} // namespace
