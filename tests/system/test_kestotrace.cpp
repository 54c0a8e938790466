// The match's presentation end to end: the sample data's match.cmd with cut
// scenes on ("USE_OOPS"), played headless by the program in fast pace with
// KESTO_TRACE, whose lines say which events fired at which game step and
// from which drawn frame the picture changed (session frame state, score
// board, camera record, menu page).  In the scene checks the player presses
// only Escape, which closes the match's panels and is no pad button: it
// never ends a replay and never reaches the match.  The menu checks play
// the match.cmd as it is (or with longer halves, for the pause page) with
// their own key scripts.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kestorun.h"
#include "sampledata.h"
#include "system/regopts.h"
#include "testutil.h"

namespace {

const char* const PROGRAM = KESTORUN_PROGRAM;

constexpr int EV_KICKOFF = 0, EV_PERIODSTART = 1, EV_GOAL = 2, EV_PERIODOVER = 38, EV_SCENEOVER = 42,
              EV_SCENESTART = 45, EV_SCENEIDLE = 46;
constexpr int FRAME_PLAY = 0, FRAME_AUTOREPLAY = 3;
constexpr int CAM_REPLAY1 = 14, CAM_REPLAYS = 10;
// A seed whose match has goals; and one whose match with cut scenes on has
// goals and is decided in its two halves.
constexpr int SEED = 12, SCENESEED = 7;

struct Event {
    int step, id, scene;   // scene: the group code at a scene start, else -1
};
struct Shown {
    int frame, step, state, board, camera, page;
};
struct Played : KestoPlayed {
    std::vector<Event> events;   // without the tick (31)
    std::vector<Shown> shown;
    std::vector<std::string> periodhash;   // the running hash at each period's end
    int end = -1;                          // the step the match's world went at
};

// A copy of the sample data with cut scenes on and Escape every four
// seconds (on frame boundaries of every pace used here).
void copydata(const testutil::TempDir& dir)
{
    std::filesystem::copy(testutil::sampledata(), dir.path + "/data", std::filesystem::copy_options::recursive);
    testutil::writefile(dir.path + "/registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
}

void preparedata(const testutil::TempDir& dir)
{
    copydata(dir);
    std::string cmd = testutil::readfile(dir.path + "/data/match.cmd");
    const size_t end = cmd.find("[/QRM_COMMAND_FILE]");
    ASSERT_NE(end, std::string::npos);
    cmd.insert(end, "USE_OOPS\n");
    testutil::writefile(dir.path + "/data/match.cmd", cmd);
    std::string keys = "# Escape: the panels close, the match never sees it\n";
    for (int ms = 10000; ms <= 15 * 60 * 1000; ms += 4000)
        keys += std::to_string(ms) + " key ESCAPE press 500\n";
    testutil::writefile(dir.path + "/data/input/escape.txt", keys);
}

// A run whose frames are not dumped draws nothing (KESTO_DRAW=off): the
// checks read its trace and output, never its pictures.
std::string command(const testutil::TempDir& dir, const std::string& tag, const std::string& pace,
                    const std::string& dump, const std::string& cmdfile = "match.cmd",
                    const std::string& script = "input/escape.txt", int seed = SEED)
{
    const std::string own = dir.path + "/" + tag;
    std::filesystem::create_directories(own);
    return "cd " + dir.path + "/data && env -u DISPLAY -u WAYLAND_DISPLAY -u GLIMRA_DRIVERNAME -u KESTO_FRAME_DUMP " +
           "KESTO_VIDEO=null KESTO_AUDIO=null KESTO_SEED=" + std::to_string(seed) + " KESTO_PACE=" + pace +
           " KESTO_INPUT=" + script + " KESTO_TRACE=" + own + "/trace " +
           (dump.empty() ? "KESTO_DRAW=off " : "KESTO_FRAME_DUMP=" + dump + " ") + "KESTO_REGISTRY=" + dir.path +
           "/registry.txt XDG_RUNTIME_DIR=" + own + " " + testutil::programs() + PROGRAM + " " + cmdfile + " >" + own +
           "/out 2>&1; echo $? >" + own + "/status";
}

// Runs the commands side by side; each is stopped once its run's trace
// holds 'needle', or after 'seconds'.
void rununtil(const testutil::TempDir& dir, const std::vector<std::pair<std::string, std::string>>& runs,
              const std::string& needle, int seconds)
{
    std::vector<pid_t> pids;
    for (const auto& [tag, cmd] : runs) {
        const pid_t pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            execl("/bin/sh", "sh", "-c", cmd.c_str(), (char*)nullptr);
            _exit(127);
        }
        setpgid(pid, pid);
        pids.push_back(pid);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (size_t left = pids.size(); left > 0;) {
        for (size_t i = 0; i < pids.size(); ++i) {
            if (pids[i] <= 0)
                continue;
            int st = 0;
            if (waitpid(pids[i], &st, WNOHANG) != pids[i]) {
                const bool seen = testutil::readfile(dir.path + "/" + runs[i].first + "/trace").find(needle) !=
                                  std::string::npos;
                if (!seen && std::chrono::steady_clock::now() <= until)
                    continue;
                kill(-pids[i], SIGKILL);
                waitpid(pids[i], &st, 0);
            }
            pids[i] = -1;
            --left;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

Played readrun(const testutil::TempDir& dir, const std::string& tag)
{
    Played r;
    const std::string own = dir.path + "/" + tag;
    static_cast<KestoPlayed&>(r) = kestorun_played(own);
    std::istringstream trace(testutil::readfile(own + "/trace"));
    for (std::string line; std::getline(trace, line);) {
        Event e{};
        Shown s{};
        int code = -1;
        char hash[17] = {};
        if (std::sscanf(line.c_str(), "step %d event %d scene %d", &e.step, &e.id, &code) >= 2) {
            e.scene = code;
            if (e.id != 31)
                r.events.push_back(e);
            if (e.id == EV_PERIODOVER && std::sscanf(line.c_str(), "step %*d event %*d hash %16s", hash) == 1)
                r.periodhash.push_back(hash);
        } else if (std::sscanf(line.c_str(), "frame %d step %d state %d board %d camera %d page %d", &s.frame, &s.step,
                               &s.state, &s.board, &s.camera, &s.page) == 6) {
            r.shown.push_back(s);
        } else if (std::sscanf(line.c_str(), "step %d en%c", &e.step, hash) == 2) {
            r.end = e.step;
        }
    }
    return r;
}


void played(const Played& r)
{
    ASSERT_EQ(r.status, 0) << kestorun_tail(r.out);
    EXPECT_EQ(r.out.find("Cannot run Kesto"), std::string::npos);
    EXPECT_EQ(r.out.find("cut scenes are switched on but not built"), std::string::npos) << kestorun_tail(r.out);
    ASSERT_FALSE(r.result.empty()) << kestorun_tail(r.out);
    ASSERT_FALSE(r.events.empty());
}

int goals(const Played& r)
{
    int home = 0, away = 0;
    return std::sscanf(r.result.c_str(), "%d-%d", &home, &away) == 2 ? home + away : -1;
}

// The match's course: every event with its step counted from the period's
// first event after a period-over (the half-time panel stands for as many
// steps as the player takes to close it).
std::vector<Event> course(const Played& r)
{
    std::vector<Event> out;
    int base = 0;
    bool rebase = false;
    for (Event e : r.events) {
        if (rebase)
            base = e.step, rebase = false;
        rebase = e.id == EV_PERIODOVER;
        e.step -= base;
        out.push_back(e);
    }
    return out;
}

uint64_t fnv(const std::string& bytes)
{
    uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : bytes)
        h = (h ^ c) * 0x100000001b3ULL;
    return h;
}

std::string pinned(const std::string& file)
{
    const std::string text = testutil::readfile(std::string(KESTO_TEST_DATA) + "/system/" + file);
    const size_t last = text.rfind('\n', text.size() - 2);
    return text.substr(last == std::string::npos ? 0 : last + 1, 16);
}

} // namespace

// Cut scenes at the kick-off, at half time and after the goal; the goal
// then replayed from a replay camera without the score board; live play
// after it.  Two runs of the seed give one hash; one dumped frame of the
// replay is pinned.
TEST(KestoScenes, TheGoalPlaysItsSceneThenItsReplayWithoutTheScoreBoard)
{
    if (!KESTORUN_ENGINE)
        GTEST_SKIP() << "the build plays the match scaffold, not the match engine";
    ASSERT_FALSE(testutil::sampledata().empty());
    testutil::TempDir dir;
    preparedata(dir);
    const std::string frames = dir.path + "/frames";
    // The same match again without dumping frames: one hash.
    const std::string both = "(" + command(dir, "run", "fast:300", frames + ":25", "match.cmd", "input/escape.txt",
                                           SCENESEED) +
                             ") & (" + command(dir, "again", "fast:300", "", "match.cmd", "input/escape.txt", SCENESEED) +
                             "); wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    const Played r = readrun(dir, "run"), again = readrun(dir, "again");
    played(r);
    played(again);
    EXPECT_EQ(again.result, r.result);
    EXPECT_FALSE(r.hash.empty());
    EXPECT_EQ(again.hash, r.hash);
    const int scored = goals(r);
    ASSERT_GT(scored, 0) << "the seed's match needs a goal: " << r.result;

    // The match opens with the period-opening scene; each period-over is
    // followed by a period-end scene (level or not) before play resumes.
    ASSERT_GE(r.events.size(), 3u);
    std::vector<int> codes;
    for (const Event& e : r.events)
        if (e.id == EV_SCENESTART && e.scene > 0)
            codes.push_back(e.scene);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), 16);
    EXPECT_NE(std::find(codes.begin(), codes.end(), 80), codes.end());

    // Each goal: its scene (group 32) starts and ends once before the
    // kick-off, then the scene-over event starts the automatic replay.
    int goalscenes = 0;
    for (size_t i = 0; i < r.events.size(); ++i) {
        if (r.events[i].id != EV_GOAL)
            continue;
        SCOPED_TRACE("goal at step " + std::to_string(r.events[i].step));
        int starts = 0, idles = 0, code = -1, over = -1;
        for (size_t j = i + 1; j < r.events.size() && r.events[j].id != EV_KICKOFF; ++j) {
            starts += r.events[j].id == EV_SCENESTART;
            idles += r.events[j].id == EV_SCENEIDLE;
            if (r.events[j].id == EV_SCENESTART)
                code = r.events[j].scene;
            if (r.events[j].id == EV_SCENEOVER && over < 0)
                over = r.events[j].step;
        }
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(idles, 1);
        EXPECT_EQ(code, 32);
        goalscenes += code == 32;
        ASSERT_GE(over, 0);

        // The replay: from the step after the scene ends, frames in the
        // replay state with the board off and a replay camera, for a run
        // of steps; then live play with the board back.
        size_t k = 0;
        while (k < r.shown.size() && !(r.shown[k].step > over && r.shown[k].state == FRAME_AUTOREPLAY))
            ++k;
        ASSERT_LT(k, r.shown.size()) << "no replay after the goal";
        int firstboardless = -1, laststep = -1, replayframe = -1;
        for (; k < r.shown.size() && r.shown[k].state == FRAME_AUTOREPLAY; ++k) {
            const Shown& s = r.shown[k];
            EXPECT_GE(s.camera, CAM_REPLAY1);
            EXPECT_LT(s.camera, CAM_REPLAY1 + CAM_REPLAYS);
            if (s.board == 0 && firstboardless < 0)
                firstboardless = s.step, replayframe = s.frame;
            laststep = s.step;
        }
        ASSERT_LT(k, r.shown.size()) << "live play never resumed";
        ASSERT_GE(firstboardless, 0);
        EXPECT_EQ(r.shown[k].state, FRAME_PLAY);
        EXPECT_EQ(r.shown[k].board, 1);
        const int endstep = r.shown[k].step;
        // Three showings of the highlight at 0.4 speed: well over a second.
        EXPECT_GT(endstep - firstboardless, 90) << "replay from step " << firstboardless << " to " << laststep;

        // A dumped frame inside the first goal's replay, pinned.
        if (goalscenes == 1) {
            const int dumped = (replayframe - 1 + 24) / 25 * 25 + 1;   // the dump writes 1, 26, 51, ...
            const std::string name = frames + "/frame_" + std::string(6 - std::to_string(dumped).size(), '0') +
                                     std::to_string(dumped) + ".png";
            const std::string png = testutil::readfile(name);
            ASSERT_FALSE(png.empty()) << name;
            char got[17];
            std::snprintf(got, sizeof got, "%016llx", (unsigned long long)fnv(png));
            std::printf("replay frame %d: %s\n", dumped, got);
            EXPECT_EQ(got, pinned("kestoreplayframe.pinned")) << name;
        }
    }
    EXPECT_EQ(goalscenes, scored);
}

// Two frame times, one match: the same events at the same steps, the same
// result and the same hash, so no choice of the match hangs on a drawn
// frame.
TEST(KestoScenes, TwoFrameTimesPlayOneMatch)
{
    if (!KESTORUN_ENGINE)
        GTEST_SKIP() << "the build plays the match scaffold, not the match engine";
    ASSERT_FALSE(testutil::sampledata().empty());
    testutil::TempDir dir;
    preparedata(dir);
    const std::string both = "(" + command(dir, "fine", "fast:200", "", "match.cmd", "input/escape.txt", SCENESEED) +
                             ") & (" + command(dir, "coarse", "fast:450", "", "match.cmd", "input/escape.txt", SCENESEED) +
                             "); wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    const Played a = readrun(dir, "fine"), b = readrun(dir, "coarse");
    played(a);
    played(b);
    EXPECT_EQ(a.result, b.result);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.periodhash, b.periodhash);
    const std::vector<Event> ca = course(a), cb = course(b);
    ASSERT_EQ(ca.size(), cb.size());
    for (size_t i = 0; i < ca.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(ca[i].id, cb[i].id);
        EXPECT_EQ(ca[i].step, cb[i].step);
        EXPECT_EQ(ca[i].scene, cb[i].scene);
    }
    // Both periods started.
    int periods = 0;
    for (const Event& e : ca)
        periods += e.id == EV_PERIODSTART;
    EXPECT_EQ(periods, 2);
}

// make run-match's match at a frame of 16 and of 50 game milliseconds: its
// presses end the replay and close the half-time and final pages at steps
// that follow the drawn frames, and the pages stand for as many steps.  The
// match under them stands still, so one result and one hash, at each
// period's end too.
TEST(KestoScenes, FramesOf16And50MillisecondsPrintOneHash)
{
    if (!KESTORUN_ENGINE)
        GTEST_SKIP() << "the build plays the match scaffold, not the match engine";
    // Two whole matches drawn at 16 milliseconds a frame outlast a test's
    // time when the programs are this build's under ThreadSanitizer (make
    // tsan plays the release build's).
    if (testutil::THREADSANITIZER && testutil::programs() == KESTO_BIN_DIR)
        GTEST_SKIP() << "two whole matches at 16 ms a frame outlast the test's time under ThreadSanitizer";
    ASSERT_FALSE(testutil::sampledata().empty());
    testutil::TempDir dir;
    copydata(dir);
    const std::string both = "(" + command(dir, "fine", "fast:16", "", "match.cmd", "input/match.txt") + ") & (" +
                             command(dir, "coarse", "fast:50", "", "match.cmd", "input/match.txt") + "); wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    const Played a = readrun(dir, "fine"), b = readrun(dir, "coarse");
    played(a);
    played(b);
    EXPECT_EQ(a.result, b.result);
    ASSERT_FALSE(a.hash.empty());
    EXPECT_EQ(a.hash, b.hash);
    ASSERT_EQ(a.periodhash.size(), 2u);
    EXPECT_EQ(a.periodhash, b.periodhash);
}

namespace {

constexpr int FRAME_REPLAYPANEL = 1;
constexpr int PAGE_NONE = -1, PAGE_PAUSE = 1, PAGE_HALFTIME = 2, PAGE_FINAL = 4, PAGE_REPLAY = 6;
constexpr int CAM_MANUALREPLAY = 24;

// The sample data's match.cmd with its half length.
void halfminutes(const testutil::TempDir& dir, int minutes, const std::string& name)
{
    std::string cmd = testutil::readfile(dir.path + "/data/match.cmd");
    const size_t at = cmd.find("HALF_MINUTES: ");
    ASSERT_NE(at, std::string::npos);
    cmd.replace(at, cmd.find('\n', at) - at, "HALF_MINUTES: " + std::to_string(minutes));
    testutil::writefile(dir.path + "/data/" + name, cmd);
}

// The first frame line from 'from' on that 'pred' holds for; size() if none.
template <class Pred>
size_t findshown(const Played& r, size_t from, Pred pred)
{
    while (from < r.shown.size() && !pred(r.shown[from]))
        ++from;
    return from;
}

} // namespace

// Escape in open play, down to "rply" and confirm: the replay runs under
// its panel from the manual replay camera; Escape back to the pause page
// and again to play on.  A second run pauses as long without the replay:
// both play the first half alike, step for step, to one running hash.
TEST(KestoScenes, AManualReplayFromThePausePageLeavesTheMatchAsItWas)
{
    if (!KESTORUN_ENGINE)
        GTEST_SKIP() << "the build plays the match scaffold, not the match engine";
    ASSERT_FALSE(testutil::sampledata().empty());
    testutil::TempDir dir;
    copydata(dir);
    // Pausing needs halves longer than a minute.
    halfminutes(dir, 2, "long.cmd");
    // Game milliseconds: the kick-off falls near 16000, the first goal
    // after 30000.  Each key is held two frames of fast:300.
    const std::string pause = "21000 key ESCAPE press 600\n22500 key DOWN press 600\n";
    const std::string resume = "30900 key ESCAPE press 600\n";
    testutil::writefile(dir.path + "/data/input/replay.txt",
                        pause + "24000 key B press 600\n29100 key ESCAPE press 600\n" + resume);
    testutil::writefile(dir.path + "/data/input/pause.txt", pause + resume);
    rununtil(dir,
             {{"replay", command(dir, "replay", "fast:300", "", "long.cmd", "input/replay.txt")},
              {"pause", command(dir, "pause", "fast:300", "", "long.cmd", "input/pause.txt")}},
             "event 38", 120 * testutil::SLOWDOWN);
    const Played r = readrun(dir, "replay"), p = readrun(dir, "pause");
    ASSERT_EQ(r.periodhash.size(), 1u) << "the first half never ended";
    ASSERT_EQ(p.periodhash.size(), 1u) << "the first half never ended";

    // The replay run: pause page, the replay under its panel from the
    // manual replay camera, the pause page again, live play.
    size_t k = findshown(r, 0, [](const Shown& s) { return s.page == PAGE_PAUSE; });
    ASSERT_LT(k, r.shown.size()) << "the pause page never opened";
    const int paused = r.shown[k].step;
    k = findshown(r, k, [](const Shown& s) { return s.state == FRAME_REPLAYPANEL; });
    ASSERT_LT(k, r.shown.size()) << "the replay never started";
    EXPECT_EQ(r.shown[k].page, PAGE_REPLAY);
    EXPECT_EQ(r.shown[k].camera, CAM_MANUALREPLAY);
    EXPECT_EQ(r.shown[k].board, 0);
    const int replayed = r.shown[k].step;
    k = findshown(r, k, [](const Shown& s) { return s.state != FRAME_REPLAYPANEL; });
    ASSERT_LT(k, r.shown.size()) << "the replay never ended";
    EXPECT_EQ(r.shown[k].page, PAGE_PAUSE);
    EXPECT_EQ(r.shown[k].state, FRAME_PLAY);
    EXPECT_GT(r.shown[k].step - replayed, 100) << "the replay stood for seconds";
    k = findshown(r, k, [](const Shown& s) { return s.page == PAGE_NONE; });
    ASSERT_LT(k, r.shown.size()) << "live play never resumed";
    EXPECT_EQ(r.shown[k].state, FRAME_PLAY);
    EXPECT_EQ(r.shown[k].board, 1);
    const int resumed = r.shown[k].step;
    EXPECT_LT(resumed, r.events.back().step) << "the match went on after the replay";

    // The pause run: the same pause, no replay.
    for (const Shown& s : p.shown)
        EXPECT_NE(s.state, FRAME_REPLAYPANEL) << "frame " << s.frame;
    k = findshown(p, 0, [](const Shown& s) { return s.page == PAGE_PAUSE; });
    ASSERT_LT(k, p.shown.size());
    EXPECT_EQ(p.shown[k].step, paused);
    k = findshown(p, k, [](const Shown& s) { return s.page == PAGE_NONE; });
    ASSERT_LT(k, p.shown.size());
    EXPECT_EQ(p.shown[k].step, resumed);

    // One first half: the same events at the same steps, one hash.
    ASSERT_EQ(r.events.size(), p.events.size());
    for (size_t i = 0; i < r.events.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(r.events[i].id, p.events[i].id);
        EXPECT_EQ(r.events[i].step, p.events[i].step);
    }
    EXPECT_EQ(r.periodhash[0], p.periodhash[0]);
}

// make run-match's presses (Return, then B, every five seconds) close the
// half-time statistics page: a run without them from just before half time
// keeps it open until they start again.  With none after the second half's
// start the final page stands 300 steps and the match ends by itself.
TEST(KestoScenes, TheHalfTimePageClosesByThePressAndTheFinalPageByItself)
{
    if (!KESTORUN_ENGINE)
        GTEST_SKIP() << "the build plays the match scaffold, not the match engine";
    ASSERT_FALSE(testutil::sampledata().empty());
    testutil::TempDir dir;
    copydata(dir);
    // In game milliseconds: the half ends near 95000, the match near 250000.
    const std::string makerun = testutil::readfile(dir.path + "/data/input/match.txt");
    auto keep = [&](const std::string& name, auto pressed) {
        std::istringstream in(makerun);
        std::string keys;
        for (std::string line; std::getline(in, line);)
            if (line.empty() || line[0] == '#' || pressed(std::atoi(line.c_str())))
                keys += line + "\n";
        testutil::writefile(dir.path + "/data/input/" + name, keys);
    };
    keep("halftime.txt", [](int ms) { return ms < 180000; });
    keep("late.txt", [](int ms) { return ms < 80000 || (ms >= 150000 && ms < 180000); });
    const std::string both = "(" + command(dir, "run", "fast:300", "", "match.cmd", "input/halftime.txt") + ") & (" +
                             command(dir, "late", "fast:300", "", "match.cmd", "input/late.txt") + "); wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    const Played r = readrun(dir, "run"), late = readrun(dir, "late");
    played(r);
    played(late);
    ASSERT_EQ(r.periodhash.size(), 2u);

    // The half-time page's steps from opening to closing.
    auto halftime = [](const Played& p) {
        const size_t open = findshown(p, 0, [](const Shown& s) { return s.page == PAGE_HALFTIME; });
        const size_t shut = findshown(p, open, [](const Shown& s) { return s.page != PAGE_HALFTIME; });
        return shut < p.shown.size() ? p.shown[shut].step - p.shown[open].step : -1;
    };
    std::printf("half-time page: %d steps, %d without the presses\n", halftime(r), halftime(late));
    EXPECT_GT(halftime(late), halftime(r) + 300) << "the page closed without a press";

    // Half time: the page opens after the first period and closes by a
    // press before the second period starts.
    int over = -1, second = -1;
    for (const Event& e : r.events) {
        if (e.id == EV_PERIODOVER && over < 0)
            over = e.step;
        else if (e.id == EV_PERIODSTART && over >= 0 && second < 0)
            second = e.step;
    }
    ASSERT_GE(over, 0);
    ASSERT_GT(second, over) << "the second period never started";
    size_t k = findshown(r, 0, [](const Shown& s) { return s.page == PAGE_HALFTIME; });
    ASSERT_LT(k, r.shown.size()) << "no half-time page";
    EXPECT_GE(r.shown[k].step, over);
    EXPECT_LT(r.shown[k].step, second);
    k = findshown(r, k, [](const Shown& s) { return s.page != PAGE_HALFTIME; });
    ASSERT_LT(k, r.shown.size());
    EXPECT_EQ(r.shown[k].page, PAGE_NONE);
    EXPECT_GE(r.shown[k].step, second);

    // Full time: the final page, alone to the end, 300 steps (the frame
    // line comes at the first drawn frame, up to a frame's 9 steps later).
    int fulltime = -1;
    for (const Event& e : r.events)
        if (e.id == EV_PERIODOVER)
            fulltime = e.step;
    k = findshown(r, k, [](const Shown& s) { return s.page == PAGE_FINAL; });
    ASSERT_LT(k, r.shown.size()) << "no final page";
    EXPECT_GE(r.shown[k].step, fulltime);
    const int opened = r.shown[k].step;
    EXPECT_EQ(k + 1, r.shown.size()) << "the page changed before the end";
    ASSERT_GT(r.end, opened) << "the match never ended";
    EXPECT_LE(r.end - opened, 300);
    EXPECT_GE(r.end - opened, 300 - 9);
}

namespace {

struct BannerSeen {
    int made = -1, kind = -1, letters = -1, shown = -1, firstframe = -1, end = -1, draws = 0;
};

// The banner's lines of a run's trace.
BannerSeen bannerseen(const testutil::TempDir& dir, const std::string& tag)
{
    BannerSeen b;
    std::istringstream trace(testutil::readfile(dir.path + "/" + tag + "/trace"));
    for (std::string line; std::getline(trace, line);) {
        int step = 0, kind = 0, n = 0, frame = 0;
        char end[4] = {};
        if (std::sscanf(line.c_str(), "step %d banner %d letters %d", &step, &kind, &n) == 3) {
            b.made = step, b.kind = kind, b.letters = n;
        } else if (std::sscanf(line.c_str(), "frame %d step %d banner %d shown %d", &frame, &step, &kind, &n) == 4) {
            if (b.firstframe < 0)
                b.firstframe = frame;
            b.shown = std::max(b.shown, n);
            ++b.draws;
        } else if (std::sscanf(line.c_str(), "step %d banner %3s", &step, end) == 2 && std::string(end) == "end") {
            b.end = step;
        }
    }
    return b;
}

} // namespace

// The command file's cup final with a human home side ends with the
// European cup's banner, "WINNER" or "RUNNER UP" by the home side's result,
// spelt out letter by letter before the final page.  The same final played
// computer against computer has none: the banner is the human side's.
TEST(KestoScenes, ACupFinalFromTheCommandFileEndsWithItsBanner)
{
    if (!KESTORUN_ENGINE)
        GTEST_SKIP() << "the build plays the match scaffold, not the match engine";
    ASSERT_FALSE(testutil::sampledata().empty());
    testutil::TempDir dir;
    copydata(dir);
    std::string cmd = testutil::readfile(dir.path + "/data/match.cmd");
    const size_t close = cmd.find("[/QRM_COMMAND_FILE]");
    ASSERT_NE(close, std::string::npos);
    cmd.insert(close, "COMPETITION: EURO\nROUND: FINAL\n");
    testutil::writefile(dir.path + "/data/final.cmd", cmd);
    cmd.insert(cmd.find("[/QRM_COMMAND_FILE]"), "CONTROLLER1_SIDE: HOME\n");
    testutil::writefile(dir.path + "/data/human.cmd", cmd);
    const std::string both = "(" + command(dir, "human", "fast:300", "", "human.cmd", "input/match.txt") + ") & (" +
                             command(dir, "computer", "fast:300", "", "final.cmd", "input/match.txt") + "); wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    const Played r = readrun(dir, "human"), c = readrun(dir, "computer");
    played(r);
    played(c);

    const BannerSeen b = bannerseen(dir, "human");
    int home = 0, away = 0;
    ASSERT_EQ(std::sscanf(r.result.c_str(), "%d-%d", &home, &away), 2);
    // "EUROPEAN CUP|WINNER|" and "EUROPEAN CUP|RUNNER UP|" without blanks.
    if (home != away) {
        EXPECT_EQ(b.kind, home > away ? 7 : 8) << r.result;
    } else {
        EXPECT_TRUE(b.kind == 7 || b.kind == 8) << b.kind;
    }
    EXPECT_EQ(b.letters, b.kind == 7 ? 17 : 19);
    int fulltime = -1;
    for (const Event& e : r.events)
        if (e.id == EV_PERIODOVER)
            fulltime = e.step;
    EXPECT_GE(b.made, fulltime) << "made at the match's end";
    // Drawn while it spells itself out, to its last letter, then freed
    // before the final page opens.
    EXPECT_GE(b.draws, 2);
    EXPECT_EQ(b.shown, b.letters);
    ASSERT_GT(b.end, b.made);
    const size_t k = findshown(r, 0, [](const Shown& s) { return s.page == PAGE_FINAL; });
    ASSERT_LT(k, r.shown.size()) << "no final page";
    EXPECT_GT(r.shown[k].frame, b.firstframe);
    EXPECT_GE(r.shown[k].step, b.end);

    const BannerSeen none = bannerseen(dir, "computer");
    EXPECT_EQ(none.made, -1) << "a banner with no human side";
    EXPECT_EQ(none.draws, 0);
    EXPECT_LT(findshown(c, 0, [](const Shown& s) { return s.page == PAGE_FINAL; }), c.shown.size());
}
