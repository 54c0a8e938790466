// The program's entry: the checks a machine must pass and what each
// failure shows and returns; the whole run (start-up, intro, loop and
// shutdown) in the order the services are called, with recording fakes in
// the service tables; the driver choice; the intro's legal screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "7limra/inithal.h"
#include "cmn/shape.h"
#include "madenc.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/instance.h"
#include "platform/msgbox.h"
#include "platform/sysinfo.h"
#include "system/arena.h"
#include "system/cmdfile.h"
#include "system/gamefile.h"
#include "system/inputsvc.h"
#include "system/main.h"
#include "system/regopts.h"
#include "system/settings.h"
#include "system/setup.h"
#include "system/shellsvc.h"
#include "testutil.h"
#include "win/ddraw.h"
#include "win/exitfunc.h"

namespace {

const char* const NOKEYTEXT = "Error opening the main registry key, please reinstall the game.";

// A 32-bit shape file of one shape.
std::string shapefile(const char name[4], int width, int height, uint32_t colour)
{
    // Layout in bytes: magic at 0, total size at 4, shape count at 8, "KSTO" at 12, then one
    // directory entry, the name at 16 and the shape's offset at 20. The shape itself starts at 24
    // and its pixels at 40, so a 64 by 48 shape makes 40 + 64 * 48 * 4 = 12328 bytes. All numbers
    // are written low byte first.
    std::string b = "SHPP";
    auto put32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back((char)(v >> (8 * i)));
    };
    // Writes the low 16 bits and drops the rest, so a width or height must stay below 65536.
    auto put16 = [&b](uint32_t v) {
        b.push_back((char)v);
        b.push_back((char)(v >> 8));
    };
    // Holds the place of the total size, which is known once the pixels are in and is written over
    // at the end.
    put32(0);
    put32(1);
    b += "KSTO";
    b.append(name, 4);
    // The offset counts from the start of the file: six 4-byte fields come before the shape.
    // Adding a field or a second directory entry means changing this number too.
    put32(24);
    b.push_back((char)0x7D);
    b.append(3, '\0');
    put16((uint32_t)width);
    put16((uint32_t)height);
    put32(0);
    put32(0);
    for (int i = 0; i < width * height; ++i)
        put32(colour);
    // Fills in the size left as 0 at byte 4. For 12328 (0x3028) the four bytes become 28 30 00 00
    // in hex.
    const uint32_t size = (uint32_t)b.size();
    for (int i = 0; i < 4; ++i)
        b[4 + i] = (char)(size >> (8 * i));
    return b;
}

// A short key-frame movie.
std::string smallmovie(int frames)
{
    madenc::MovieLayout s;
    s.width = 64;
    s.height = 48;
    s.frames = frames;
    s.keyevery = 2;
    // Each picture is one flat colour whose brightness depends on its number n, so neighbouring
    // frames differ. The value has to fit a byte: n = 23 gives 250, and n = 24 would wrap round.
    std::vector<uint8_t> m = madenc::encodemovie(s, [](int n, madenc::Picture& p) {
        std::fill(p.y.begin(), p.y.end(), (uint8_t)(20 + 10 * n));
        std::fill(p.cb.begin(), p.cb.end(), 64);
        std::fill(p.cr.begin(), p.cr.end(), 64);
    });
    return std::string(m.begin(), m.end());
}

// Every call of a service table entry, written to standard error.
void say(const char* text)
{
    // The death tests match these lines in the child's standard error, so the "svc " prefix and
    // the line end are part of their patterns.
    fprintf(stderr, "svc %s\n", text);
    fflush(stderr);
}

void recordingfakes()
{
    // The table is emptied first, so nothing set by an earlier test stays in an entry that is not
    // filled below.
    shellservices = {};
    shellservices.R3D_initConstants = [] { say("R3D_initConstants"); };
    shellservices.DTEX_setPreferIndexed = [](int32_t p) { say(p ? "DTEX_setPreferIndexed(1)" : "DTEX_setPreferIndexed(0)"); };
    shellservices.rnd_seed = [](uint32_t s) {
        fprintf(stderr, "svc rnd_seed(%u)\n", s);
        fflush(stderr);
    };
    shellservices.AUD_init = [] {
        say("AUD_init");
        return 1;
    };
    shellservices.AUD_shutdown = [] { say("AUD_shutdown"); };
    shellservices.LOADSAVE_freeImage = [] { say("LOADSAVE_freeImage"); };
    shellservices.COMM_resetpadslots = [] { say("COMM_resetpadslots"); };
    shellservices.FE_resetState = [] { say("FE_resetState"); };
    shellservices.FE_initFade = [] { say("FE_initFade"); };
    shellservices.FE_clearFade = [] { say("FE_clearFade"); };
    // The front end asks to quit once it has run.
    static int exitcode;
    // The lambdas capture nothing and so share this through a static, which outlives the call and
    // has to be set back to 0 by hand. It turns 1 when FE_enter runs; in a run that skips the
    // front end, FE_getExitCode goes on answering 0.
    exitcode = 0;
    shellservices.FE_enter = [] {
        say("FE_enter");
        exitcode = 1;
        return 1;
    };
    shellservices.FE_getExitCode = [] {
        say("FE_getExitCode");
        return exitcode;
    };
    // Records the call but does the real lookup, so the intro gets a usable shape from the file
    // the test wrote. At most four characters of the name are printed.
    shellservices.FE_locateshape = [](const void* file, const char* name) {
        fprintf(stderr, "svc FE_locateshape(%.4s)\n", name);
        return findshape(file, name);
    };
    inputservices = {};
    inputservices.COMM_command = [](int command, void*, int) {
        fprintf(stderr, "svc COMM_command(%d)\n", command);
        fflush(stderr);
        return 0;
    };
}

// The order of the members matters: dir comes first because registry and runtime build their
// values from its path.
struct Entry : ::testing::Test {
    testutil::TempDir dir;
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    testutil::ScopedEnv audio{"KESTO_AUDIO", "null"};
    testutil::ScopedEnv pace{"KESTO_PACE", nullptr};
    testutil::ScopedEnv seed{"KESTO_SEED", "1234"};
    testutil::ScopedEnv registry{"KESTO_REGISTRY", (dir.path + "/registry.txt").c_str()};
    testutil::ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.path.c_str()};
    std::string olddir;

    void SetUp() override
    {
        // In this style the child starts the test program anew and runs the test from its
        // beginning, so SetUp and the lines before the death statement happen in the child as
        // well.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // A whole run ends its process through the game's exit functions
        // and no others: a death test's child takes its folder with them.
        static const bool registered = (addexitfunc(testutil::TempDirs::removeleft), true);
        (void)registered;
        // The run opens its files by relative names, so the test moves into its own data folder
        // and keeps the old one for TearDown.
        olddir = std::filesystem::current_path();
        std::filesystem::create_directories(dir / "data");
        std::filesystem::current_path(dir / "data");
        plat::msgbox_reset();
        plat::msgbox_quiet(true);
        plat::setfreememory(UINT64_MAX);
        installflags = {};
        recordingfakes();
    }
    void TearDown() override
    {
        // Leaves the temporary folder while it still exists: dir is destroyed after TearDown, and
        // the next SetUp has to be able to read the current folder.
        std::filesystem::current_path(olddir);
        shellservices = {};
        inputservices = {};
        plat::msgbox_quiet(false);
        plat::msgbox_reset();
        plat::setfreememory(UINT64_MAX);
        plat::setscreensaverrunning(false);
        ARENA_reserve(0);
    }
    void installkey()
    {
        // A section with no values under it is enough to get past the registry check; without this
        // file MAIN_run ends with status 3.
        testutil::writefile(dir / "registry.txt", std::string("[") + SETUP_REGKEY + "]\n");
    }
    void commandfile(const std::string& body)
    {
        testutil::writefile(dir / "data/run.cmd", "[QRM_COMMAND_FILE]\n" + body + "\n[/QRM_COMMAND_FILE]\n");
    }
    void introfiles()
    {
        // Both paths lie under dir/data, the current folder, so the run sees them as data/video
        // and artingame/fescreens.
        testutil::writefile(dir / "data/data/video/vz_sting.mad", smallmovie(4));
        testutil::writefile(dir / "data/artingame/fescreens/fsh/legalscreen.fsh",
                            shapefile("SC00", 64, 48, 0xFF3060C0));
    }
    static std::vector<std::string> captions()
    {
        std::vector<std::string> out;
        for (const auto& b : plat::msgbox_history())
            out.push_back(b.caption + ": " + b.text);
        return out;
    }
};

// ---- The checks before anything starts ----

TEST_F(Entry, ASecondCopyEndsAtOnceWithoutAWord)
{
    installkey();
    // The test holds the lock itself, so MAIN_run finds it taken. It then returns 0, unlike the
    // failed checks, which return 3.
    plat::InstanceLock* first = plat::instance_acquire(MAIN_INSTANCENAME);
    ASSERT_NE(first, nullptr);
    char arg0[] = "Kesto";
    char* argv[] = {arg0, nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(MAIN_run(1, argv), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(plat::msgbox_history().empty());
    plat::instance_release(first);
}

TEST_F(Entry, EachFailedCheckShowsItsBoxesAndEndsWithStatusThree)
{
    char arg0[] = "Kesto";
    char* argv[] = {arg0, nullptr};
    // No registry key.
    EXPECT_EQ(MAIN_run(1, argv), 3);
    // The missing key is the one failure here with two boxes, its own and then the general one.
    // The box history is cleared before each later case, so captions() shows that case alone.
    EXPECT_EQ(captions(), (std::vector<std::string>{"Kesto - Install Release: " + std::string(NOKEYTEXT),
                                                    "Cannot run Kesto: Error loading settings from the registry."}));
    EXPECT_FALSE(plat::screensaverrunning());
    // Too little memory.
    installkey();
    plat::msgbox_reset();
    // 0x5000000 is 80 MiB, or 83886080 bytes; one byte less must already be refused.
    plat::setfreememory(0x5000000 - 1);
    EXPECT_EQ(MAIN_run(1, argv), 3);
    EXPECT_EQ(captions(), (std::vector<std::string>{"Cannot run Kesto: Unable to reserve enough system memory."}));
    plat::setfreememory(0x5000000);
    // A desktop below 256 colours, before anything else is looked at.
    plat::msgbox_reset();
    const plat::DisplayMode desktop = displaydevice()->desktop();
    displaydevice()->setdesktop({1024, 768, 4, 4, 60});
    EXPECT_EQ(MAIN_run(1, argv), 3);
    // The display device outlives this test, so its mode is put back before the boxes are
    // compared. EXPECT above, unlike ASSERT, lets the test reach this line even when the status is
    // wrong.
    displaydevice()->setdesktop(desktop);
    EXPECT_EQ(captions(), (std::vector<std::string>{"Cannot run Kesto: Please set your desktop to 256 colours or higher."}));
    // The lock is given back on every failed path.
    plat::InstanceLock* lock = plat::instance_acquire(MAIN_INSTANCENAME);
    // A run that kept the lock would make the next one return 0 instead of 3; this last try covers
    // the third run, which has none after it.
    EXPECT_NE(lock, nullptr);
    plat::instance_release(lock);
}

TEST_F(Entry, ARejectedCommandFileEndsStartUpWithItsLineAndTheScreenSaverFlagCleared)
{
    installkey();
    char arg0[] = "Kesto", arg1[] = "missing.cmd";
    char* argv[] = {arg0, arg1, nullptr};
    testing::internal::CaptureStdout();
    EXPECT_EQ(MAIN_run(2, argv), 3);
    // A refused command line is told on standard output and not in a box, which is why the box
    // history must stay empty.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR - FILE missing.cmd NOT FOUND\nInvalid command line \n");
    EXPECT_FALSE(plat::screensaverrunning());
    EXPECT_TRUE(plat::msgbox_history().empty());

    // This time the file is found but one value in it is refused, so the message names the file,
    // the line and the value.
    commandfile("HALF_MINUTES: 16");
    char arg2[] = "run.cmd";
    argv[1] = arg2;
    testing::internal::CaptureStdout();
    EXPECT_EQ(MAIN_run(2, argv), 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "run.cmd: line 2: HALF_MINUTES: does not take '16'\nInvalid command line \n");
}

// ---- The whole run ----

// The services in the order the run calls them, on standard error; the
// process ends with status 0 from the shutdown.
void runwhole(const char* commandfile)
{
    char arg0[] = "Kesto";
    std::string arg = commandfile ? commandfile : "";
    // Without a command file the second entry is an empty string, but the count passed below is 1,
    // so it is not an argument of the run.
    char* argv[] = {arg0, arg.data(), nullptr};
    // EXPECT_EXIT looks at standard error alone, so standard output is sent there too. This
    // happens in the death test's child and leaves the parent's output as it was.
    dup2(2, 1);   // the run's own lines among the services
    MAIN_run(commandfile ? 2 : 1, argv);
}

TEST_F(Entry, StartUpAndShutdownCallTheServicesInOrder)
{
    installkey();
    commandfile("DISABLE_MOVIES");
    // Lines without a leading .* must follow the one before directly; .* leaves room for other
    // output. With movies disabled no fade call may come between FE_resetState and the seed, and
    // 1234 is the KESTO_SEED the fixture sets.
    EXPECT_EXIT(runwhole("run.cmd"), ::testing::ExitedWithCode(0),
                "svc R3D_initConstants\n"
                "svc COMM_resetpadslots\n"
                ".*svc DTEX_setPreferIndexed\\(0\\)\n"
                ".*svc AUD_init\n"
                "svc COMM_command\\(0\\)\n"
                "svc FE_resetState\n"
                "svc rnd_seed\\(1234\\)\n"
                "svc FE_enter\n"
                "svc FE_getExitCode\n"
                "svc FE_getExitCode\n"
                "svc LOADSAVE_freeImage\n"
                "svc COMM_command\\(1\\)\n"
                ".*svc AUD_shutdown\n");
}

TEST_F(Entry, TheIntroPlaysBetweenTheFadeCallsBeforeTheSeed)
{
    installkey();
    introfiles();
    // No command file is given, so the movies stay enabled. The lines must follow each other
    // directly, which puts the whole intro before the seed and the front end.
    EXPECT_EXIT(runwhole(nullptr), ::testing::ExitedWithCode(0),
                "svc FE_resetState\n"
                "svc FE_initFade\n"
                "svc FE_locateshape\\(SC00\\)\n"
                "svc FE_clearFade\n"
                "svc rnd_seed\\(1234\\)\n"
                "svc FE_enter\n");
}

TEST_F(Entry, WithoutTheFrontEndOneMatchRunsAndTheProgramEnds)
{
    installkey();
    commandfile("DISABLE_MOVIES GAMEMODE: TRAINING HOME_TEAM_ID: 7 AWAY_TEAM_ID: 9");
    // FE_enter is missing between the seed and the first FE_getExitCode, so the recorded exit code
    // stays 0, and the run still has to end after one match.
    EXPECT_EXIT(runwhole("run.cmd"), ::testing::ExitedWithCode(0),
                "svc rnd_seed\\(1234\\)\n"
                "svc FE_getExitCode\n"
                "Kesto: the match session cannot run without the match engine and its sides; no training "
                "session \\(home team 7, away team 9\\) is played.\n"
                "svc FE_getExitCode\n"
                "svc LOADSAVE_freeImage\n");
}

TEST_F(Entry, AbsentServicesSayWhatIsMissingAndTheRunStillEnds)
{
    installkey();
    commandfile("DISABLE_MOVIES DISABLE_AUDIO");
    // SetUp has filled both tables with fakes; they are emptied here, ahead of the death
    // statement, so the child runs with none.
    shellservices = {};
    inputservices = {};
    EXPECT_EXIT(runwhole("run.cmd"), ::testing::ExitedWithCode(0),
                "Kesto: the front end is not built yet; nothing to show.\n");
}

// ---- Start-up pieces ----

TEST(SetupDriver, TheDisplayKindOrTheSoftwareFlagChoosesTheDriver)
{
    // The first two fields go in, the rest is what must come out. A definite display kind wins
    // over the flag and corrects it: DISPLAY_VOODOO with software 1 ends with 0, DISPLAY_SOFTTRI
    // with 0 ends with 1. With DISPLAY_NONE the flag decides.
    struct Case {
        uint32_t kind, software;
        const char* driver;
        uint8_t hwmodels;
        uint32_t card3d, softwareafter, lightmaplevel;
    } cases[] = {
        {DISPLAY_VOODOO, 1, GLIMRA_D3DDRIVER, 1, 1, 0, 2},
        {DISPLAY_D3D, 1, GLIMRA_D3DDRIVER, 1, 0, 0, 2},
        {DISPLAY_SOFTTRI, 0, GLIMRA_SOFTDRIVER, 0, 0, 1, 0},
        {DISPLAY_NONE, 0, GLIMRA_D3DDRIVER, 1, 7, 0, 2},
        {DISPLAY_NONE, 1, GLIMRA_SOFTDRIVER, 0, 0, 1, 0},
    };
    const GameSettings saved = gamesettings;
    for (const Case& c : cases) {
        // Every case starts from the defaults again, so what one choice wrote cannot carry over
        // into the next.
        SETUP_init3doptions();
        SETUP_defaults();
        gamesettings.displaykind = c.kind;
        gamesettings.software = c.software;
        gamesettings.card3d = 7;   // left alone where the table says nothing
        gamesettings.lightmaps = 1;
        EXPECT_STREQ(SETUP_choosedriver(), c.driver) << c.kind << " " << c.software;
        EXPECT_EQ(gamesettings.hwmodels, c.hwmodels) << c.kind;
        EXPECT_EQ(gamesettings.card3d, c.card3d) << c.kind;
        EXPECT_EQ(gamesettings.software, c.softwareafter) << c.kind;
        EXPECT_EQ(gamesettings.lightmaplevel, c.lightmaplevel) << c.kind;
        // The flag was set to 1 before the choice, so level 2 must leave it on and level 0 must
        // switch it off.
        EXPECT_EQ(gamesettings.lightmaps, c.lightmaplevel ? 1u : 0u) << c.kind;
    }
    gamesettings = saved;
}

TEST(SetupServices, TheStandInsAnswerAsTheAbsentSubsystemsWould)
{
    shellservices = {};
    // Starting values other than 255 show that the call really writes both fields.
    IMG_fade.screen = 10;
    IMG_fade.blend = 20;
    svc_feinitfade();
    EXPECT_EQ(IMG_fade.screen, 255);
    EXPECT_EQ(IMG_fade.blend, 255);
    IMG_fade.blend = 3;
    svc_feclearfade();
    EXPECT_EQ(IMG_fade.blend, 255);
    EXPECT_EQ(svc_readsavefile(), nullptr);
    EXPECT_EQ(svc_findobject(5), nullptr);
    EXPECT_EQ(svc_fegetexitcode(), 0);
}

TEST(SetupServicesDeath, AMissingLegalShapeStopsWithTheFrontEndsBox)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    shellservices = {};
    static std::string file = shapefile("SC00", 2, 2, 0);
    // The lookups below get a bare pointer without a size, so the image is registered with its
    // size first and taken out again at the end.
    shapeimageadd(file.data(), (uint32_t)file.size());
    // Shows that the image can be read and holds SC00, so the two endings below come from the
    // wrong name and from the null pointer.
    EXPECT_NE(svc_locateshape(file.data(), "SC00"), nullptr);
    EXPECT_EXIT(svc_locateshape(file.data(), "SC01"), ::testing::ExitedWithCode(3), "Can't find shape SC01");
    EXPECT_EXIT(svc_locateshape(nullptr, "SC00"), ::testing::ExitedWithCode(3),
                "NULL Shapefile Ptr in locateshape looking for shape SC00");
    shapeimageremove(file.data());
}

} // namespace
