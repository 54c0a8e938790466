// The option screens in the release build's Kesto, started on the game
// options (KESTO_FE_START) headless in fast pace on a copy of the sample
// data: what the player changes there and saves on quitting through the
// main menu is shown again by the next run in the same folder; a volume
// change is heard at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cmn/crc16.h"
#include "kestorun.h"
#include "sampledata.h"
#include "system/regopts.h"
#include "testutil.h"

namespace {

struct Folder {
    testutil::TempDir dir;
    bool ready = false;
    Folder()
    {
        const std::string& sample = testutil::sampledata();
        if (sample.empty() || !std::filesystem::exists(sample + "/artingame/fescreens/SC31.lay"))
            return;
        std::filesystem::copy(sample, dir.path + "/data", std::filesystem::copy_options::recursive);
        testutil::writefile(dir.path + "/registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
        ready = true;
    }
    // One run on the script: its trace and its standard output; the exit
    // status.
    int run(const std::string& tag, const std::string& script, const std::string& extra = "")
    {
        const std::string own = dir.path + "/" + tag;
        std::filesystem::create_directories(own);
        testutil::writefile(dir.path + "/data/input/" + tag + ".txt", script);
        const std::string command =
            "cd " + dir.path + "/data && env -u DISPLAY -u WAYLAND_DISPLAY -u GLIMRA_DRIVERNAME -u KESTO_PACE " +
            "-u KESTO_FRAME_DUMP KESTO_VIDEO=null KESTO_AUDIO=null KESTO_SEED=5 KESTO_FE_START=SC31,SC31 " + extra +
            " KESTO_INPUT=input/" + tag + ".txt KESTO_TRACE=" + own + "/trace.txt KESTO_REGISTRY=" + dir.path +
            "/registry.txt XDG_RUNTIME_DIR=" + own + " " + testutil::programs() + KESTORUN_PROGRAM + " >" + own +
            "/out 2>&1";
        const int st = std::system(command.c_str());
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    std::string trace(const std::string& tag) { return testutil::readfile(dir.path + "/" + tag + "/trace.txt"); }
    std::string out(const std::string& tag) { return testutil::readfile(dir.path + "/" + tag + "/out"); }
};

std::vector<std::string> lines(const std::string& text, const std::string& holding)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(holding) != std::string::npos)
            out.push_back(line);
    return out;
}

// The frame sums of a trace between two places.
std::vector<std::string> sums(const std::string& trace, size_t from, size_t to)
{
    std::vector<std::string> out;
    if (from == std::string::npos)
        return out;
    for (const std::string& l : lines(trace.substr(from, to == std::string::npos ? to : to - from), " sum "))
        out.push_back(l.substr(l.size() - 16));
    return out;
}

// The front end opens once the intro is over (some 11 s of the script's
// clock): the keyboard's B is the pad's A.  The first run saves on the way
// out, as a player quits: back to the options menu, on to the main menu
// (the save question: Yes), Quit there (Left and A: Yes; the save question
// again: Yes).
const std::string CHANGE = "# up from Back to the speed, one step right; down to the difficulty, one step\n"
                           "15000 key UP press\n15200 key UP press\n15400 key UP press\n15600 key UP press\n15800 key UP press\n16000 key UP press\n16200 key UP press\n16400 key UP press\n"
                           "16800 key B press\n17200 key RIGHT press\n17600 key B press\n18000 key DOWN press\n18400 key B press\n"
                           "# down to Back; a while later Back, then Continue on the options menu\n"
                           "18800 key DOWN press\n19000 key DOWN press\n19200 key DOWN press\n19400 key DOWN press\n19600 key DOWN press\n19800 key DOWN press\n20000 key DOWN press\n21000 key B press\n24000 key B press\n"
                           "# the save question: Yes\n26000 key B press\n"
                           "# the main menu: down to Quit, A, Left to Yes, A; the save question: Yes\n"
                           "30000 key DOWN press\n30200 key DOWN press\n30400 key DOWN press\n30600 key DOWN press\n"
                           "30800 key DOWN press\n31000 key DOWN press\n31200 key DOWN press\n32000 key B press\n34000 key LEFT press\n35000 key B press\n"
                           "38000 key B press\n45000 close\n";
const std::string IDLE = "20000 close\n";

} // namespace

TEST(KestoOptions, SpeedAndDifficultySavedOnTheGameOptionsAreShownByTheNextRun)
{
    Folder f;
    if (!f.ready)
        GTEST_SKIP() << "the sample data has no game options screen";
    ASSERT_EQ(f.run("first", CHANGE), 0) << kestorun_tail(f.out("first"));
    const std::string first = f.trace("first");
    // Leaving the options menu for the main menu asked once, quitting
    // there asked twice: Yes each time, and the run quit.
    const std::vector<std::string> asked = lines(first, " dialog ");
    ASSERT_EQ(asked.size(), 3u) << first.substr(0, 3000);
    EXPECT_NE(asked[0].find(" dialog 444 answer 1"), std::string::npos) << asked[0];
    EXPECT_NE(asked[1].find(" dialog 270 answer 1"), std::string::npos) << asked[1];
    EXPECT_NE(asked[2].find(" dialog 444 answer 1"), std::string::npos) << asked[2];
    EXPECT_LT(first.find("screen SC30 exit"), first.find("screen SC01 enter"));
    EXPECT_NE(first.find("fe exit 1"), std::string::npos);
    EXPECT_EQ(first.find("fe missing"), std::string::npos);

    const std::string save = testutil::readfile(f.dir.path + "/data/Save/savefile.bin");
    ASSERT_EQ(save.size(), 37416u);
    uint32_t stored = 0;
    memcpy(&stored, save.data() + 37412, 4);
    EXPECT_EQ(stored, crc16(save.data(), 37408)) << "the checksum";
    // The options record: speed 1 (was 0), difficulty 1 (was 2).
    const uint8_t options = (uint8_t)save[37296];
    EXPECT_EQ(options & 15, 1) << std::hex << (int)options;
    EXPECT_EQ((options >> 4) & 3, 1) << std::hex << (int)options;

    ASSERT_EQ(f.run("second", IDLE), 0) << kestorun_tail(f.out("second"));
    const std::string second = f.trace("second");
    // The second run's game options look as the first's did once changed
    // (the highlight back on Back), not as they did before.
    const size_t exit = first.find("screen SC31 exit");
    const std::vector<std::string> before = sums(first, first.find("screen SC31 enter"), first.find("highlight BT00\n", first.find("highlight BT08")));
    const std::vector<std::string> after = sums(first, first.rfind("highlight BT08", exit), exit);
    const std::vector<std::string> shown = sums(second, second.find("screen SC31 enter"), std::string::npos);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(shown.empty());
    const std::string last = shown.back();
    EXPECT_NE(std::find(after.begin(), after.end(), last), after.end()) << last;
    EXPECT_EQ(std::find(before.begin(), before.end(), last), before.end()) << last;
}

// On the presentation page: three steps down on the commentary, two on the
// music.  Each step is in the sound log at once; each commentary step also
// plays sound 12 (interface sound 92) at the new commentary level, and the
// interface sounds after it are back at their own level.
TEST(KestoOptions, VolumeStepsOnThePresentationPageAreHeardAtOnce)
{
    Folder f;
    if (!f.ready)
        GTEST_SKIP() << "the sample data has no presentation screen";
    const std::string script = "# up to the commentary: A, three lefts, A; up twice to the music: A, two lefts, A\n"
                               "15000 key UP press\n15500 key B press\n16000 key LEFT press\n16500 key LEFT press\n"
                               "17000 key LEFT press\n17500 key B press\n18000 key UP press\n18500 key UP press\n"
                               "19000 key B press\n19500 key LEFT press\n20000 key LEFT press\n20500 key B press\n"
                               "23000 close\n";
    const std::string wav = f.dir.path + "/sound.wav";
    ASSERT_EQ(f.run("audio", script, "KESTO_FE_START=SC33,SC33 KESTO_PACE=fast KESTO_AUDIO=wav:" + wav +
                                         " KESTO_AUDIO_LOG=2"), 0)
        << kestorun_tail(f.out("audio"));
    const std::vector<std::string> log = lines(f.out("audio"), "t=");
    // The levels as the log gives them: "volume <channel>=<level> snd=<tick>".
    auto changes = [&log](int channel) {
        std::vector<int> out;
        const std::string key = " volume " + std::to_string(channel) + "=";
        for (const std::string& l : log)
            if (size_t at = l.find(key); at != std::string::npos)
                out.push_back(std::atoi(l.c_str() + at + key.size()));
        return out;
    };
    EXPECT_EQ(changes(3), (std::vector<int>{70, 60, 50, 40})) << "commentary";
    EXPECT_EQ(changes(4), (std::vector<int>{70, 60, 50})) << "music";
    // Each commentary step: the preview at the same tick, quieter each time;
    // the next other interface sound at the level from before.
    auto field = [](const std::string& l, const char* name) {
        const size_t at = l.find(name);
        return at == std::string::npos ? -1 : std::atoi(l.c_str() + at + strlen(name));
    };
    int previews = 0, last = 1 << 30, ui = -1;
    for (size_t i = 0; i + 1 < log.size(); i++) {
        if (log[i].find(" sfx ") != std::string::npos && log[i].find("id=92 ") == std::string::npos && ui < 0)
            ui = field(log[i], "vol=");
        if (log[i].find(" volume 3=") == std::string::npos || field(log[i], " volume 3=") == 70)
            continue;
        const std::string& next = log[i + 1];
        ASSERT_NE(next.find("id=92 "), std::string::npos) << log[i] << " / " << next;
        EXPECT_EQ(field(next, "snd="), field(log[i], "snd=")) << next;
        EXPECT_LT(field(next, "vol="), last) << next;
        last = field(next, "vol=");
        previews++;
        for (size_t j = i + 2; j < log.size(); j++)
            if (log[j].find(" sfx ") != std::string::npos && log[j].find("id=92 ") == std::string::npos) {
                EXPECT_EQ(field(log[j], "vol="), ui) << log[j];
                break;
            }
    }
    EXPECT_EQ(previews, 3);
    EXPECT_GT(ui, 0);
    EXPECT_GT(testutil::readfile(wav).size(), 44u) << "the recording";
}

// The friendly set-up as it opens (the frame a person looked at): the
// remembered pair of teams, the rules, the list of names.
TEST(KestoOptions, TheFriendlySetUpLooksAsPinned)
{
    Folder f;
    if (!f.ready)
        GTEST_SKIP() << "the sample data has no friendly set-up";
    ASSERT_EQ(f.run("friendly", "16000 close\n", "KESTO_FE_START=SC63,SC63"), 0) << kestorun_tail(f.out("friendly"));
    const std::string t = f.trace("friendly");
    EXPECT_EQ(t.find("fe missing"), std::string::npos) << t;
    const std::vector<std::string> all = sums(t, t.find("screen SC63 enter"), std::string::npos);
    ASSERT_FALSE(all.empty());
    const std::string pinned = testutil::readfile(std::string(KESTO_TEST_DATA) + "/system/kestooptions.pinned");
    // The opening frame: later ones pulse with the selected button.
    EXPECT_NE(pinned.find("SC63 " + all.front() + "\n"), std::string::npos)
        << all.front() << " not in tests/data/system/kestooptions.pinned";
}
