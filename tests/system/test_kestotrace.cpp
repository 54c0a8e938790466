// The match's presentation end to end: the sample data's match.cmd with cut
// scenes on ("USE_OOPS"), played headless by the program in fast pace with
// KESTO_TRACE, whose lines say which events fired at which game step and
// from which drawn frame the picture changed (session frame state, score
// board, camera record).  The player presses only Escape, which closes the
// match's panels and is no pad button: it never ends a replay and never
// reaches the match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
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
// A seed whose match has goals and is decided in its two halves.
constexpr int SEED = 9;

struct Event {
    int step, id, scene;   // scene: the group code at a scene start, else -1
};
struct Shown {
    int frame, step, state, board, camera;
};
struct Played : KestoPlayed {
    std::vector<Event> events;   // without the tick (31)
    std::vector<Shown> shown;
};

// A copy of the sample data with cut scenes on and Escape every four
// seconds (on frame boundaries of every pace used here).
void preparedata(const testutil::TempDir& dir)
{
    std::filesystem::copy(testutil::sampledata(), dir.path + "/data", std::filesystem::copy_options::recursive);
    testutil::writefile(dir.path + "/registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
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

std::string command(const testutil::TempDir& dir, const std::string& tag, const std::string& pace,
                    const std::string& dump)
{
    const std::string own = dir.path + "/" + tag;
    std::filesystem::create_directories(own);
    return "cd " + dir.path + "/data && env -u DISPLAY -u WAYLAND_DISPLAY -u GLIMRA_DRIVERNAME -u KESTO_FRAME_DUMP " +
           "KESTO_VIDEO=null KESTO_AUDIO=null KESTO_SEED=" + std::to_string(SEED) + " KESTO_PACE=" + pace +
           " KESTO_INPUT=input/escape.txt KESTO_TRACE=" + own + "/trace " +
           (dump.empty() ? "" : "KESTO_FRAME_DUMP=" + dump + " ") + "KESTO_REGISTRY=" + dir.path +
           "/registry.txt XDG_RUNTIME_DIR=" + own + " " + KESTO_BIN_DIR + PROGRAM + " match.cmd >" + own +
           "/out 2>&1; echo $? >" + own + "/status";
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
        if (std::sscanf(line.c_str(), "step %d event %d scene %d", &e.step, &e.id, &code) >= 2) {
            e.scene = code;
            if (e.id != 31)
                r.events.push_back(e);
        } else if (std::sscanf(line.c_str(), "frame %d step %d state %d board %d camera %d", &s.frame, &s.step, &s.state,
                               &s.board, &s.camera) == 5) {
            r.shown.push_back(s);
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
    const std::string both = "(" + command(dir, "run", "fast:300", frames + ":25") + ") & (" +
                             command(dir, "again", "fast:300", "") + "); wait";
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

// Two frame times, one match: the same events at the same steps and the
// same result, so no choice of the match hangs on a drawn frame.  (The
// hashes differ by the steps the half-time panel stands, which follow when
// the key press is seen.)
TEST(KestoScenes, TwoFrameTimesPlayOneMatch)
{
    if (!KESTORUN_ENGINE)
        GTEST_SKIP() << "the build plays the match scaffold, not the match engine";
    ASSERT_FALSE(testutil::sampledata().empty());
    testutil::TempDir dir;
    preparedata(dir);
    const std::string both =
        "(" + command(dir, "fine", "fast:200", "") + ") & (" + command(dir, "coarse", "fast:450", "") + "); wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    const Played a = readrun(dir, "fine"), b = readrun(dir, "coarse");
    played(a);
    played(b);
    EXPECT_EQ(a.result, b.result);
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
