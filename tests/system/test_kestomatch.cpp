// The program's whole match path with the engine bound (Kesto itself; the
// test program KestoScaffold, the game over the scaffold, in a build that
// cannot link the engine): the sample data's
// match.cmd played headless in fast pace with make run-match's input script,
// through the game runner, the frame loop, the world, the menus, the cut
// scenes and the commentary, to the end, twice: one result and one hash.
// Its training.cmd the same way, left with Q by its own script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "kestorun.h"
#include "sampledata.h"
#include "system/regopts.h"
#include "testutil.h"

namespace {

const char* const PROGRAM = KESTORUN_PROGRAM;
// The whole match's frames are drawn for no one: frames of 100 game
// milliseconds draw a third as many, and the match is the same (no choice
// of it hangs on a drawn frame: the scenes' tests play it at other frame
// times to one hash), so its hash is still make run-match's.
const std::string kFrames = "KESTO_PACE=fast:100";

using Played = KestoPlayed;

// The command of one run in the shared data folder, with a lock folder of
// its own (a second copy of the program would end at once); a run that
// has not ended after 'limit' seconds (0: no limit; longer under
// ThreadSanitizer) is stopped, status 124.
// The error output joins "out", or goes to "err" when 'errapart'.
std::string command(const testutil::TempDir& dir, const std::string& tag, const std::string& cmd = "match.cmd",
                    const std::string& script = "input/match.txt", int limit = 0, const std::string& env = "",
                    bool errapart = false)
{
    const std::string own = dir.path + "/" + tag;
    std::filesystem::create_directories(own);
    return "cd " + dir.path + "/data && env -u DISPLAY -u WAYLAND_DISPLAY -u GLIMRA_DRIVERNAME -u KESTO_PACE " +
           "KESTO_VIDEO=null KESTO_AUDIO=null KESTO_SEED=5 KESTO_INPUT=" + script + " KESTO_REGISTRY=" + dir.path +
           "/registry.txt XDG_RUNTIME_DIR=" + own + " " + env + " timeout " +
           std::to_string(limit * testutil::SLOWDOWN) + " " + testutil::programs() +
           PROGRAM + " " + cmd + " >" + own + "/out 2>" + (errapart ? own + "/err" : std::string("&1")) +
           "; echo $? >" + own + "/status";
}

void sampleinto(const testutil::TempDir& dir)
{
    const std::string& sample = testutil::sampledata();
    ASSERT_FALSE(sample.empty());
    std::filesystem::copy(sample, dir.path + "/data", std::filesystem::copy_options::recursive);
    testutil::writefile(dir.path + "/registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
}

Played played(const testutil::TempDir& dir, const std::string& tag)
{
    return kestorun_played(dir.path + "/" + tag);
}

std::string tail(const std::string& s)
{
    return kestorun_tail(s);
}

} // namespace

TEST(KestoMatch, TheCommandFilesMatchPlaysToTheEndWithOneResultAndOneHash)
{
    testutil::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(sampleinto(dir));

    // The two runs side by side: the window, timer and sound threads of
    // each meet another process's load, and still play one match; the
    // second leaves the drawing out (KESTO_DRAW=off), which changes nothing.
    const std::string both = "(" + command(dir, "first", "match.cmd", "input/match.txt", 0, kFrames) + ") & (" +
                             command(dir, "second", "match.cmd", "input/match.txt", 0, kFrames + " KESTO_DRAW=off", true) +
                             "); wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    const Played a = played(dir, "first"), b = played(dir, "second");
    ASSERT_EQ(a.status, 0) << tail(a.out);
    EXPECT_EQ(a.out.find("Cannot run Kesto"), std::string::npos);
    EXPECT_EQ(a.out.find("cannot run without the match engine"), std::string::npos);
    ASSERT_FALSE(a.result.empty()) << tail(a.out);
    ASSERT_FALSE(a.hash.empty());
    std::printf("result %s\nhash %s\n", a.result.c_str(), a.hash.c_str());
    EXPECT_EQ(b.status, 0) << tail(b.out);
    EXPECT_EQ(b.result, a.result);
    EXPECT_EQ(b.hash, a.hash);
    // The second run's standard output alone: the match's lines there are
    // its result and hash, last; the motion library's ADPCM restart line
    // (hundreds a match) goes to the log.
    EXPECT_EQ(b.out.find("adpcm"), std::string::npos) << tail(b.out);
    const std::string last = "result " + b.result + "\nhash " + b.hash + "\n";
    ASSERT_GE(b.out.size(), last.size());
    EXPECT_EQ(b.out.substr(b.out.size() - last.size()), last) << tail(b.out);
#if KESTO_MATCH_ENGINE
    // The game's own match is pinned (make simcheck checks the release
    // build against the same line).
    const std::string pinned = testutil::readfile(std::string(KESTO_TEST_DATA) + "/system/kestomatch.pinned");
    EXPECT_EQ(a.hash, pinned.substr(pinned.rfind('\n', pinned.size() - 2) + 1, 16));
#endif
}

// The program's one whole run under the sanitizers (the matches above play
// the release build's Kesto): make run-match's match without the intro, its
// panels confirmed at once, left with Q a few seconds after the kick-off;
// twice side by side, once with the sound written to a WAV file.  The sound
// never steers the match: one result and one hash; and the file holds
// sound.
TEST(KestoShortMatch, LeftWithQAfterTheKickOffItEndsWithOneResultAndOneHashAndItsSound)
{
    testutil::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(sampleinto(dir));
    std::string cmd = testutil::readfile(dir.path + "/data/match.cmd");
    const size_t end = cmd.find("[/QRM_COMMAND_FILE]");
    ASSERT_NE(end, std::string::npos);
    cmd.insert(end, "DISABLE_MOVIES\n");
    testutil::writefile(dir.path + "/data/short.cmd", cmd);
    std::string script;
    for (int ms = 1000; ms <= 8000; ms += 1000)
        script += std::to_string(ms) + " key RETURN press\n" + std::to_string(ms + 500) + " key B press\n";
    for (int ms = 12000; ms <= 20000; ms += 1000)
        script += std::to_string(ms) + " key Q press 300\n";
    testutil::writefile(dir.path + "/data/input/short.txt", script);
    const std::string wav = dir.path + "/short.wav";
    const std::string both = "(" + command(dir, "quiet", "short.cmd", "input/short.txt") + ") & (" +
                             command(dir, "heard", "short.cmd", "input/short.txt", 0, "KESTO_DRAW=off KESTO_AUDIO=wav:" + wav) +
                             "); wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    const Played a = played(dir, "quiet"), b = played(dir, "heard");
    ASSERT_EQ(a.status, 0) << tail(a.out);
    ASSERT_FALSE(a.result.empty()) << tail(a.out);
    ASSERT_FALSE(a.hash.empty());
    EXPECT_EQ(b.status, 0) << tail(b.out);
    EXPECT_EQ(b.result, a.result);
    EXPECT_EQ(b.hash, a.hash);
    const std::string sound = testutil::readfile(wav);
    size_t loud = 0;
    for (size_t at = 44; at + 2 <= sound.size(); at += 2)
        loud += std::abs(int16_t(uint8_t(sound[at]) | uint8_t(sound[at + 1]) << 8)) >= 1000;
    EXPECT_GT(loud, 22050u) << "the WAV holds less than half a second of sound";
}

// The drills restart by themselves; the session ends when the player
// leaves it with Q, and then prints the drills' score and its hash, the
// same when the frames shown are written out.
TEST(KestoTraining, TheCommandFilesTrainingEndsWhenQIsPressedWithOneResultAndOneHash)
{
    testutil::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(sampleinto(dir));
    const std::string both = "(" + command(dir, "first", "training.cmd", "input/training.txt", 240, "KESTO_DRAW=off") + ") & (" +
                             command(dir, "second", "training.cmd", "input/training.txt", 240,
                                     "KESTO_FRAME_DUMP=" + dir.path + "/frames:25") +
                             "); wait";
    ASSERT_EQ(std::system(both.c_str()), 0);
    const Played a = played(dir, "first"), b = played(dir, "second");
    ASSERT_EQ(a.status, 0) << tail(a.out);
    EXPECT_EQ(a.out.find("Cannot run Kesto"), std::string::npos);
    ASSERT_FALSE(a.result.empty()) << tail(a.out);
    ASSERT_FALSE(a.hash.empty());
    EXPECT_EQ(b.status, 0) << tail(b.out);
    EXPECT_EQ(b.result, a.result);
    EXPECT_EQ(b.hash, a.hash);
    EXPECT_TRUE(testutil::exists(dir.path + "/frames/frame_000001.png"));
}

// The commentary's name test from the command file: the game waits on each
// of the 22 names for a key, in game time, so the script's last press starts
// the match and its Q leaves it soon after: one result and one hash.
TEST(KestoNameTest, TheNamesWaitForTheScriptsKeysThenTheMatchPlays)
{
    testutil::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(sampleinto(dir));
    std::string cmd = testutil::readfile(dir.path + "/data/match.cmd");
    const size_t end = cmd.find("[/QRM_COMMAND_FILE]");
    ASSERT_NE(end, std::string::npos);
    cmd.insert(end, "ENABLE_NAME_TESTBED\n");
    testutil::writefile(dir.path + "/data/names.cmd", cmd);
    std::string script;
    for (int k = 0; k < 22; ++k)
        script += std::to_string(20000 + 600 * k) + " key SPACE press\n";
    for (int k = 0; k < 6; ++k)
        script += std::to_string(40000 + 1000 * k) + " key Q press 500\n";
    testutil::writefile(dir.path + "/data/input/names.txt", script);

    const std::string runs = "(" + command(dir, "first", "names.cmd", "input/names.txt", 240, "KESTO_DRAW=off") + ") & (" +
                             command(dir, "second", "names.cmd", "input/names.txt", 240, "KESTO_DRAW=off") + "); wait";
    ASSERT_EQ(std::system(runs.c_str()), 0);
    const Played a = played(dir, "first"), b = played(dir, "second");
    ASSERT_EQ(a.status, 0) << tail(a.out);
    EXPECT_EQ(a.out.find("Cannot run Kesto"), std::string::npos);
    ASSERT_FALSE(a.hash.empty()) << tail(a.out);
    EXPECT_EQ(b.status, 0) << tail(b.out);
    EXPECT_EQ(b.result, a.result);
    EXPECT_EQ(b.hash, a.hash);
}

// A match restarted from its end page is a match of its own: its
// commentary is set up again (the restart frees the old), and the lines the
// session ends with say that their result and hash are the second match's.
// make run-match's match with halves of two minutes (one-minute halves end
// without the restart page), its pages confirmed, Restart on the end page,
// then Q a while into the second match; the sound log (KESTO_AUDIO_LOG=2)
// names each period's start.
TEST(KestoMatch, ARestartFromTheEndPageHasItsCommentaryAndItsResultSaysWhichMatch)
{
    testutil::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(sampleinto(dir));
    std::string cmd = testutil::readfile(dir.path + "/data/match.cmd");
    const size_t half = cmd.find("HALF_MINUTES: 1\n"), end = cmd.find("[/QRM_COMMAND_FILE]");
    ASSERT_NE(half, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    cmd.insert(end, "DISABLE_MOVIES\n");
    cmd.replace(half, 16, "HALF_MINUTES: 2\n");
    testutil::writefile(dir.path + "/data/restart.cmd", cmd);
    std::string script = "after page2\n3000 key B press\nafter page4 until page5\n";
    for (int ms = 3000; ms <= 30000; ms += 3000)
        script += std::to_string(ms) + " key B press\n";
    script += "after page5\n3000 key B press\n";
    for (int ms = 15000; ms <= 30000; ms += 1000)
        script += std::to_string(ms) + " key Q press 300\n";
    testutil::writefile(dir.path + "/data/input/restart.txt", script);
    ASSERT_EQ(std::system(command(dir, "restarted", "restart.cmd", "input/restart.txt", 300,
                                  "KESTO_DRAW=off KESTO_PACE=fast:100 KESTO_AUDIO_LOG=2")
                              .c_str()),
              0);
    const Played p = played(dir, "restarted");
    ASSERT_EQ(p.status, 0) << tail(p.out);
    ASSERT_FALSE(p.hash.empty()) << tail(p.out);
    // The two matches' speech, split at the second match's first period.
    int speech[2] = {0, 0}, starts = 0;
    std::istringstream log(p.out);
    for (std::string line; std::getline(log, line);) {
        if (line.rfind("t=", 0) != 0)
            continue;
        if (line.find(" period start 0 ") != std::string::npos)
            starts++;
        else if (starts > 0 && line.find(" speech ev=") != std::string::npos)
            speech[starts > 1]++;
    }
    ASSERT_EQ(starts, 2) << "no restart: " << tail(p.out);
    EXPECT_GT(speech[0], 10);
    EXPECT_GT(speech[1], 0) << "the restarted match says nothing";
    // The line before the result names the match they are.
    EXPECT_NE(p.out.find("\nmatch 2: restarted from the end page 1 time\nresult " + p.result + "\nhash " + p.hash +
                         "\n"),
              std::string::npos)
        << tail(p.out);
}
