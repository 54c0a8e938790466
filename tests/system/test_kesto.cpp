// The game program Kesto run as a program in a temporary folder: a
// machine without the game's registry key, a second copy, a missing
// command file, a fatal stop with the sound on, the driver chosen by the 3D options file, the intro shown
// headless frame by frame, the run with movies disabled, and the front
// end's title on the sample data until the window closes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "madenc.h"
#include "mkmovie.h"
#include "pngread.h"
#include "sampledata.h"
#include "system/regopts.h"
#include "testutil.h"

namespace {

// A 32-bit shape file of one shape of the given pixels.
std::string shapefile(const char name[4], int width, int height, const std::vector<uint32_t>& pixels)
{
    std::string b = "SHPP";
    auto put32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back((char)(v >> (8 * i)));
    };
    put32(0);
    put32(1);
    b += "KSTO";
    b.append(name, 4);
    put32(24);
    b.push_back((char)0x7D);
    b.append(3, '\0');
    put32((uint32_t)width | (uint32_t)height << 16);
    put32(0);
    put32(0);
    for (uint32_t p : pixels)
        put32(p);
    const uint32_t size = (uint32_t)b.size();
    for (int i = 0; i < 4; ++i)
        b[4 + i] = (char)(size >> (8 * i));
    return b;
}

struct Outcome {
    int status = -1;
    std::string out, err;
};

struct KestoProgram : ::testing::Test {
    testutil::TempDir dir;

    // Put before the program: e.g. a time limit for a run that may hang.
    std::string bound;

    void SetUp() override { std::filesystem::create_directories(dir / "data"); }
    void installkey()
    {
        testutil::writefile(dir / "registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
    }
    void file(const std::string& rel, const std::string& bytes) { testutil::writefile(dir / ("data/" + rel), bytes); }
    void commandfile(const std::string& body)
    {
        file("run.cmd", "[QRM_COMMAND_FILE]\n" + body + "\n[/QRM_COMMAND_FILE]\n");
    }
    // Kesto in the data folder with the test's registry and lock folder,
    // headless and without a display; 'env' adds settings.
    std::string command(const std::string& args, const std::string& env, const std::string& tag) const
    {
        return "cd " + dir.path + "/data && env -u DISPLAY -u WAYLAND_DISPLAY -u GLIMRA_DRIVERNAME KESTO_VIDEO=null " +
               "KESTO_AUDIO=null KESTO_REGISTRY=" + dir.path + "/registry.txt XDG_RUNTIME_DIR=" + dir.path + " " + env +
               " " + bound + testutil::programs() + "/Kesto " + args + " >" + dir.path + "/" + tag + ".out 2>" + dir.path + "/" +
               tag + ".err";
    }
    Outcome run(const std::string& args, const std::string& env = "", const std::string& tag = "run") const
    {
        Outcome r;
        const int s = std::system(command(args, env, tag).c_str());
        r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
        r.out = testutil::readfile(dir / (tag + ".out"));
        r.err = testutil::readfile(dir / (tag + ".err"));
        return r;
    }
    // After the intro the front end runs: here on a screen of the test's
    // own that shows nothing (the database and the layouts linked from the
    // sample set), until the window's close box at 'closems'.  The
    // settings to run Kesto with.
    std::string quietfrontend(int closems)
    {
        EXPECT_TRUE(testutil::linkfrontend(dir / "data"));
        file("artingame/fescreens/SC90.lay", "[object]\r\nobjectname = NONE\r\nsname = NULL\r\nprint = 65535\r\n");
        testutil::writefile(dir / "close.txt", std::to_string(closems) + " close\n");
        return "KESTO_FE_START=SC90 KESTO_INPUT=" + dir.path + "/close.txt";
    }
    std::vector<std::string> frames(const std::string& sub) const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir / sub))
            names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(KestoProgram, WithoutTheRegistryKeyBothBoxesShowAndTheStatusIsThree)
{
    Outcome r = run("");
    EXPECT_EQ(r.status, 3);
    const size_t first = r.err.find("Error opening the main registry key, please reinstall the game.");
    const size_t second = r.err.find("Error loading settings from the registry.");
    EXPECT_NE(first, std::string::npos) << r.err;
    EXPECT_NE(second, std::string::npos) << r.err;
    EXPECT_LT(first, second);
    EXPECT_NE(r.err.find("Kesto - Install Release"), std::string::npos);
    EXPECT_NE(r.err.find("Cannot run Kesto"), std::string::npos);
}

TEST_F(KestoProgram, AMissingCommandFileEndsWithInvalidCommandLine)
{
    installkey();
    Outcome r = run("nothere.cmd");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "ERROR - FILE nothere.cmd NOT FOUND\nInvalid command line \n");
}

// A data folder holding nothing but the command file: the intro's movie,
// the first of the game's data it reads, is named as missing and the
// status is three.  The movie's stream stopped the program with a
// developer's abort naming cmn/stream.cpp and a line.
TEST_F(KestoProgram, AFolderWithOnlyTheCommandFileNamesTheMissingMovie)
{
    installkey();
    commandfile("GAMEMODE: GAME\nDISPLAY: SOFTTRI");
    Outcome r = run("run.cmd");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("Cannot run Kesto"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("data\\video\\VZ_Sting.mad cannot be loaded."), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("LINE"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Abort"), std::string::npos) << r.err;
}

// A command file cut short inside a keyword: the line and what is wrong
// with it before "Invalid command line", and the status three.
TEST_F(KestoProgram, ATruncatedCommandFileSaysWhatIsWrongWithIt)
{
    installkey();
    file("cut.cmd", "[QRM_COMMAND_FILE]\nGAMEMODE: GAME\nDISPLAY: SOFTTRI\nHOME_TEAM_ID: 9\nAWAY_TEA");
    Outcome r = run("cut.cmd");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "cut.cmd: line 5: unknown keyword 'AWAY_TEA'\nInvalid command line \n");
}

// A fatal stop once the sound runs (here the front end's first layout is
// missing) shows its message and ends with status three at either pace:
// in fast pace the sound is served by the game's steps, with no thread of
// its own, and the stop at exit once waited for that thread for ever.
TEST_F(KestoProgram, AFatalStopWithTheSoundOnEndsWithItsMessageAtEitherPace)
{
    installkey();
    commandfile("DISABLE_MOVIES");
    ASSERT_TRUE(testutil::linkfrontend(dir / "data"));
    bound = "timeout -s KILL 60 ";
    for (const char* pace : {"fast", "real"}) {
        Outcome r = run("run.cmd",
                        std::string("KESTO_PACE=") + pace + " KESTO_AUDIO=wav:" + dir.path + "/fatal.wav KESTO_FE_START=SC91",
                        pace);
        EXPECT_EQ(r.status, 3) << pace << "\n" << r.out << r.err;
        EXPECT_NE((r.out + r.err).find("SC91.lay is missing"), std::string::npos) << pace << "\n" << r.out << r.err;
    }
}

TEST_F(KestoProgram, ASecondCopyWhileTheFirstRunsEndsAtOnceSilently)
{
    installkey();
    madenc::MovieLayout s;
    s.width = 64;
    s.height = 48;
    s.frames = 25;
    std::vector<uint8_t> movie = madenc::encodemovie(s, [](int n, madenc::Picture& p) {
        std::fill(p.y.begin(), p.y.end(), (uint8_t)n);
    });
    file("data/video/vz_sting.mad", std::string(movie.begin(), movie.end()));
    // The first copy takes the lock, then opens its display, which reads
    // the input script: here a pipe that the test fills only once the
    // second copy has ended.  So the first holds the lock for as long as
    // the test needs, however slowly a busy machine runs either copy.
    const std::string frontend = quietfrontend(2500);
    const std::string script = testutil::readfile(dir / "close.txt");
    std::filesystem::remove(dir / "close.txt");
    ASSERT_EQ(mkfifo((dir / "close.txt").c_str(), 0600), 0);
    // A copy that hangs fails the test rather than the test's time limit.
    bound = "timeout -s KILL 120 ";
    Outcome first;
    std::atomic<bool> ended{false};
    std::thread t([&] {
        first = run("", frontend, "first");
        ended = true;
    });
    // The pipe opens for writing once the first copy has it open for
    // reading; it then waits for the script's end.
    int gate = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    while (gate < 0 && !ended && std::chrono::steady_clock::now() < until) {
        gate = open((dir / "close.txt").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (gate < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (gate < 0) {
        t.join();
        FAIL() << "the first copy never read its input script: " << first.out << first.err;
    }
    Outcome second = run("", "", "second");
    EXPECT_EQ(write(gate, script.data(), script.size()), (ssize_t)script.size());
    close(gate);
    t.join();
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(first.status, 0) << first.out << first.err;
}

TEST_F(KestoProgram, WithoutADisplayKindTheOptionsFilesSoftwareFlagChoosesTheDriver)
{
    installkey();
    commandfile("DISABLE_MOVIES");
    const std::string frontend = quietfrontend(500);
    file("setup/3doptions.dat", "3D Card      : 0\nSoftware     : 1\n");
    Outcome soft = run("run.cmd", frontend);
    EXPECT_EQ(soft.status, 0) << soft.err;
    EXPECT_NE(soft.out.find("GlimraSoftwareR"), std::string::npos) << soft.out;
    // The Direct3D driver the flag asks for does not exist here: start-up
    // stops naming it.
    file("setup/3doptions.dat", "3D Card      : 0\nSoftware     : 0\n");
    Outcome d3d = run("run.cmd");
    EXPECT_EQ(d3d.status, 3);
    EXPECT_NE((d3d.out + d3d.err).find("GlimraD3DR"), std::string::npos) << d3d.out << d3d.err;
    // The command file's display kind wins over the flag.
    commandfile("DISABLE_MOVIES DISPLAY: SOFTTRI");
    Outcome chosen = run("run.cmd", frontend);
    EXPECT_EQ(chosen.status, 0) << chosen.err;
}

TEST_F(KestoProgram, WithMoviesDisabledNeitherTheMovieNorTheLegalScreenIsShown)
{
    installkey();
    commandfile("DISABLE_MOVIES");
    file("data/video/vz_sting.mad", "not a movie");   // never opened
    file("artingame/fescreens/fsh/legalscreen.fsh", shapefile("SC00", 2, 2, {~0u, ~0u, ~0u, ~0u}));
    std::filesystem::create_directories(dir / "frames");
    Outcome r = run("run.cmd", "KESTO_FRAME_DUMP=" + dir.path + "/frames " + quietfrontend(300));
    EXPECT_EQ(r.status, 0) << r.err;
    // Only the cleared start-up page is shown, then the front end's empty
    // screen.
    for (const std::string& f : frames("frames")) {
        pngread::Frame got;
        ASSERT_TRUE(pngread::readpng(testutil::readfile(f), got)) << f;
        for (uint8_t v : got.rgb)
            ASSERT_EQ(v, 0) << f;
    }
}

// Until the match engine is bound in the program, the command file's match
// says so in one line, naming the player AI's stand-ins, and nothing
// pretends to play.
TEST_F(KestoProgram, WithoutTheMatchEngineTheCommandFilesMatchIsNotPlayed)
{
#if KESTO_MATCH_ENGINE
    GTEST_SKIP() << "the build links the match engine";
#endif
    installkey();
    commandfile("DISABLE_MOVIES\nGAMEMODE: GAME\nHOME_TEAM_ID: 9\nAWAY_TEAM_ID: 12");
    Outcome r = run("run.cmd");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Kesto: the match session cannot run without the match engine and its sides (the player AI "
                         "still has "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(" stand-ins ("), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("); no match (home team 9, away team 12) is played.\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("result "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("hash "), std::string::npos) << r.out;
}

// The intro headless: the movie's frames, then the legal screen faded in;
// a frame from the middle of the movie is the encoder's source within a
// small error.
TEST_F(KestoProgram, TheIntroShowsTheMovieThenTheLegalScreen)
{
    installkey();
    std::vector<uint8_t> intro = mkmovie_intro();
    file("data/video/vz_sting.mad", std::string(intro.begin(), intro.end()));
    std::vector<uint32_t> notice(64 * 48, 0xFFC04020u);
    file("artingame/fescreens/fsh/legalscreen.fsh", shapefile("SC00", 64, 48, notice));
    std::filesystem::create_directories(dir / "frames");
    Outcome r = run("", "KESTO_FRAME_DUMP=" + dir.path + "/frames:4 KESTO_SEED=5 KESTO_TRACE=" + dir.path +
                            "/trace.txt " + quietfrontend(11000));
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> shown = frames("frames");
    ASSERT_GT(shown.size(), 30u);
    std::vector<pngread::Frame> got(shown.size());
    for (size_t i = 0; i < shown.size(); ++i)
        ASSERT_TRUE(pngread::readpng(testutil::readfile(shown[i]), got[i])) << shown[i];
    // The source frames of the middle of the movie (at double size) against
    // every frame shown, on a coarse grid; then the whole picture of the
    // closest pair.
    auto error = [](const pngread::Frame& f, const std::vector<uint32_t>& source, int step) {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < 240; y += step)
            for (int x = 0; x < 320; x += step) {
                const uint8_t* p = &f.rgb[((size_t)(2 * y) * 640 + 2 * x) * 3];
                const uint32_t s = source[(size_t)y * 320 + x];
                sum += std::abs(p[0] - (int)(s >> 16 & 0xFF)) + std::abs(p[1] - (int)(s >> 8 & 0xFF)) +
                       std::abs(p[2] - (int)(s & 0xFF));
                n += 3;
            }
        return sum / n;
    };
    size_t best = 0;
    int bestframe = 0;
    double besterror = 1e9;
    for (int n = 45; n <= 55; ++n) {
        const std::vector<uint32_t> source = mkmovie_introrgb(n);
        for (size_t i = 0; i < got.size(); ++i) {
            const double e = got[i].width == 640 ? error(got[i], source, 8) : 1e9;
            if (e < besterror)
                besterror = e, best = i, bestframe = n;
        }
    }
    // About 3 levels in 255: the codec, then the 16-bit page.
    EXPECT_LT(error(got[best], mkmovie_introrgb(bestframe), 1), 6.0) << shown[best] << " frame " << bestframe;
    // The last frame in the legal screen's colour is the legal screen, faded
    // in completely, after the movie; the front end followed it (it presents
    // its screen once and then only what changes, so the dump's cadence may
    // miss it: its trace says it ran).
    auto legal = [](const pngread::Frame& f) {
        const uint8_t* p = &f.rgb[(10 * 640 + 10) * 3];
        return std::abs(p[0] - 0xC0) <= 8 && std::abs(p[1] - 0x40) <= 8 && std::abs(p[2] - 0x20) <= 8;
    };
    size_t last = got.size() - 1;
    while (last > 0 && !(got[last].width == 640 && legal(got[last])))
        --last;
    EXPECT_TRUE(legal(got[last])) << shown[last];
    EXPECT_LT(best, last);
    EXPECT_NE(testutil::readfile(dir / "trace.txt").find("screen SC90 enter"), std::string::npos)
        << "the front end followed";
}

// The front end's road without the intro: the sample set, the title with a
// few keys that do not continue (only space and the buttons do) until the
// window closes; two runs trace the same front-end lines.
TEST_F(KestoProgram, TheFrontEndRunsItsTitleUntilTheWindowClosesAndTracesAlikeTwice)
{
    installkey();
    for (const auto& e : std::filesystem::directory_iterator(testutil::sampledata()))
        std::filesystem::create_symlink(e.path(), dir / ("data/" + e.path().filename().string()));
    testutil::writefile(dir / "run.cmd", "[QRM_COMMAND_FILE]\nDISABLE_MOVIES\n[/QRM_COMMAND_FILE]\n");
    testutil::writefile(dir / "keys.txt", "300 key DOWN press\n600 key X press\n900 key UP press\n2000 close\n");
    std::string lines[2];
    for (int i = 0; i < 2; i++) {
        const std::string trace = dir / ("trace" + std::to_string(i) + ".txt");
        Outcome r = run(dir / "run.cmd", "KESTO_INPUT=" + dir / "keys.txt" + " KESTO_TRACE=" + trace,
                        "fe" + std::to_string(i));
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        std::istringstream in(testutil::readfile(trace));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("fe ", 0) == 0)
                lines[i] += line + "\n";
    }
    EXPECT_EQ(lines[0].find("fe frame 1 screen SC04 enter\n"), 0u) << lines[0];
    EXPECT_EQ(lines[0].find("SC69"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0], lines[1]);
}

// The intro with its sound to a WAV file, at the pace given ("": the
// default).
std::string introwav(KestoProgram& k, const std::string& pace)
{
    k.installkey();
    k.commandfile("");
    std::vector<uint8_t> intro = mkmovie_intro();
    k.file("data/video/vz_sting.mad", std::string(intro.begin(), intro.end()));
    k.file("artingame/fescreens/fsh/legalscreen.fsh", shapefile("SC00", 2, 2, {~0u, ~0u, ~0u, ~0u}));
    Outcome r = k.run("run.cmd", (pace.empty() ? "" : "KESTO_PACE=" + pace) + " KESTO_AUDIO=wav:" + k.dir.path +
                                     "/intro.wav " + k.quietfrontend(11000));
    EXPECT_EQ(r.status, 0) << r.err;
    return testutil::readfile(k.dir / "intro.wav");
}

// The intro's sound: the chime, note by note, in the WAV the sound goes to
// (written at the game's pace, the default for a WAV file).
TEST_F(KestoProgram, TheIntroIsHeardWithItsChime)
{
    const std::string wav = introwav(*this, "");
    ASSERT_GT(wav.size(), 44u);
    auto u16 = [&wav](size_t at) { return (uint32_t)(uint8_t)wav[at] | (uint32_t)(uint8_t)wav[at + 1] << 8; };
    ASSERT_EQ(u16(22), 2u);                          // stereo
    const uint32_t rate = u16(24) | u16(26) << 16;
    ASSERT_GT(rate, 0u);
    std::vector<double> left;
    for (size_t at = 44; at + 4 <= wav.size(); at += 4)
        left.push_back((int16_t)u16(at));
    // The first note's onset, then each note's power at its own pitch in
    // its half second against the half second before it.
    size_t onset = 0;
    while (onset < left.size() && std::abs(left[onset]) < 2000)
        ++onset;
    ASSERT_LT(onset, left.size()) << "the WAV is silent";
    auto power = [&](double start, double hz) {
        const long from = (long)onset + (long)(start * rate), n = (long)rate * 4 / 10;
        double re = 0, im = 0;
        for (long i = std::max(0L, -from); i < n && from + i < (long)left.size(); ++i) {
            const double a = 2 * M_PI * hz * (double)i / rate;
            re += left[from + i] * std::cos(a);
            im += left[from + i] * std::sin(a);
        }
        return re * re + im * im;
    };
    const double notes[3] = {523.25, 659.25, 783.99};
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(power(0.5 * i + 0.02, notes[i]), 4 * power(0.5 * i - 0.48, notes[i])) << "note " << i;
    }
}

// At real pace, as a player with a sound card hears it, the sound service
// runs on its own thread: sound comes out.  (How much of it depends on the
// machine's load, so nothing more is asked.)
TEST_F(KestoProgram, AtRealPaceTheIntroIsHeard)
{
    const std::string wav = introwav(*this, "real");
    ASSERT_GT(wav.size(), 44u);
    size_t loud = 0;
    for (size_t at = 44; at + 2 <= wav.size(); at += 2)
        loud += std::abs(int16_t(uint8_t(wav[at]) | uint8_t(wav[at + 1]) << 8)) >= 2000;
    EXPECT_GT(loud, 1000u) << "the WAV is silent";
}

} // namespace
