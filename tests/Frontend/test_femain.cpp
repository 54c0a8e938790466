// Whole front-end runs on the sample data in fast pace, with handlers of
// the tests' own for the first and the later screen: which screen each run
// enters, the frame rate, what leaving for a match prepares (or not), the
// version file's language, the start switch and what the scene is given.
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <unordered_set>

#include "Frontend/febase.h"
#include "Frontend/febind.h"
#include "Frontend/fecontrollers.h"
#include "Frontend/fedialog.h"
#include "Frontend/feprepare.h"
#include "Frontend/screens/fesc21.h"
#include "Frontend/screens/fescreens.h"
#include "Frontend/screens/fesc69.h"
#include "Frontend/fesettings.h"
#include "Frontend/feshape.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "cmn/ticks.h"
#include "database/fclg.h"
#include "database/tmng.h"
#include "database/tournfixture.h"
#include "fetest.h"
#include "screenlook.h"
#include "seenlinks.h"
#include "gamefolder.h"
#include "platform/clock.h"
#include "platform/framedump.h"
#include "platform/hostfs.h"
#include "platform/msgbox.h"
#include "sampledata.h"
#include "samplescreens.h"
#include "system/gamefile.h"
#include "system/inputsvc.h"
#include "system/matchset.h"
#include "system/pace.h"
#include "system/pad.h"
#include "system/scenesvc.h"
#include "system/trace.h"
#include "testutil.h"
#include "win/file.h"
#include "win/timer.h"

using namespace fetest;

namespace {

// What a run's screens do: after 'frames' ticks set the exit code, with
// 'during' run at the first tick.
struct Plan {
    int frames = 3;
    int exitcode = FE_EXIT_PLAY;
    std::function<void()> during;
    std::vector<std::string> entered;
    std::vector<uint32_t> tickms;
    int ticks = 0;
};
Plan plan;

int screen(ScreenState* s, int message, uint32_t)
{
    if (message == FEMSG_PRE_ENTER)
        plan.entered.push_back(s->name);
    if (message != FEMSG_TICK_SCREEN)
        return 0;
    plan.tickms.push_back(PACE_nowms());
    if (plan.ticks++ == 0 && plan.during)
        plan.during();
    if (plan.ticks >= plan.frames)
        FE_setExitCode(plan.exitcode);
    return 0;
}

struct Runs : FrontEnd {
    testutil::ScopedEnv pace{"KESTO_PACE", "fast"};
    testutil::ScopedEnv video{"KESTO_VIDEO", "null"};
    testutil::ScopedEnv start{"KESTO_FE_START", nullptr};
    testutil::ScopedEnv trace{"KESTO_TRACE", nullptr};
    testutil::TempDir dir;
    GameFolder folder;

    void SetUp() override
    {
        if (!ARENA_state().base) {
            ASSERT_EQ(ARENA_reserve(ARENA_SIZE), 1);
        }
        // The library's own memory: the front end's image and the movie
        // player's windows.
        if (!memclasses[0].load())
            initmem(8 << 20);
        if (!hasrowspace())
            initrow();
        FrontEnd::SetUp();
        ASSERT_NO_FATAL_FAILURE(folder.enter(dir / "data"));
        installflags = InstallFlags{1, 1, 1, 1, 1, 1, 1};
        PACE_setup(0);
        inittimer(100);
        TRACE_close();
        setenv("KESTO_TRACE", (dir / "trace.txt").c_str(), 1);
        plan = Plan{};
        FE_setScreenHandler(4, screen);
        FE_setScreenHandler(5, screen);
        FE_resetState();
        // The title's badges as the program starts them: a run before
        // (the custom team editor hides both) leaves its own.
        FE_badges = FeBadgeState{{0, -1}, 0};
        // The match settings as the program starts them: a run before may
        // have committed others (the weather SC03 shows, conditions chosen).
        FE_resetMatchSettings();
        FE_setGameMode(GAMEMODE_FRIENDLY);
        feseason.friendlyTeams[0] = 4;
        feseason.friendlyTeams[1] = 9;
    }
    void TearDown() override
    {
        TRACE_close();
        restoretimer();
        PACE_restore();
        // A run that left for a cup's or a season's match leaves it created,
        // as the game keeps it for the match: it ends with the test.
        SEASON_free();
        FE_setGameMode(GAMEMODE_FRIENDLY);
        FE_inMatch = 0;
        FrontEnd::TearDown();
    }
    // One run inside an arena mark of its own, as the shell runs it.
    void run()
    {
        plan.ticks = 0;
        ArenaMark m;
        ARENA_mark(&m);
        EXPECT_EQ(FE_enter(), 1);
        ARENA_release(&m);
    }
    // The screens "SCnn" that have a layout file in the sample set, in order.
    std::vector<std::string> screensWithLayouts()
    {
        std::vector<std::string> screens;
        for (const auto& e : std::filesystem::directory_iterator(dir / "data/artingame/fescreens")) {
            const std::string name = e.path().stem().string();
            if (name.size() == 4 && name.starts_with("SC") && e.path().extension() == ".lay")
                screens.push_back(name);
        }
        std::sort(screens.begin(), screens.end());
        return screens;
    }
    std::string traced()
    {
        TRACE_close();
        return testutil::readfile(dir / "trace.txt");
    }
};

TEST_F(Runs, TheFirstRunEntersSC04AndEveryLaterRunSC05)
{
    run();
    run();
    run();
    EXPECT_EQ(plan.entered, (std::vector<std::string>{"SC04", "SC05", "SC05"}));
    EXPECT_EQ(FE_inMatch, 1) << "left to play";
    const std::string t = traced();
    EXPECT_EQ(t.find("fe frame 1 screen SC04 enter\n"), 0u) << t;
    EXPECT_NE(t.find("fe exit 2\n"), std::string::npos) << t;
    EXPECT_NE(t.find("screen SC05 enter\n"), std::string::npos) << t;
}

// Back past the first screen of a run reaches the bottom of the history:
// SC00, a screen of its layout alone, which stays until the player quits.
TEST_F(Runs, BackPastTheFirstScreenShowsSC00)
{
    plan.frames = 1000;
    // The first back empties the history, the second goes to its bottom.
    plan.during = [] {
        FE_goBack();
        FE_goBack();
    };
    static int frames;
    frames = 0;
    FE_setSlotReader([](int) -> uint32_t {
        if (strcmp(FE_getScreen()->name, "SC00") == 0 && ++frames == 100)
            FE_setExitCode(FE_EXIT_QUIT);
        return 0;
    });
    run();
    FE_setSlotReader(nullptr);
    EXPECT_GE(frames, 100);
    EXPECT_EQ(plan.entered, std::vector<std::string>{"SC04"});
    const std::string t = traced();
    EXPECT_NE(t.find("screen SC00 enter\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("fe missing"), std::string::npos) << t;
    EXPECT_NE(t.find("fe exit 1\n"), std::string::npos) << t;
}

TEST_F(Runs, InFastPaceThreeSecondsOfGameTimeGiveExactlyOneHundredFrames)
{
    plan.frames = 150;
    plan.exitcode = FE_EXIT_QUIT;
    run();
    ASSERT_GE(plan.tickms.size(), 101u);
    const uint32_t t0 = plan.tickms[0];
    int within = 0;
    for (uint32_t ms : plan.tickms)
        within += ms - t0 < 3000;
    EXPECT_EQ(within, 100);
    for (size_t i = 1; i < plan.tickms.size(); i++)
        ASSERT_EQ(plan.tickms[i] - plan.tickms[i - 1], 30u) << "frame " << i;
}

TEST_F(Runs, QuittingPreparesNothingAndStaysOutOfTheMatch)
{
    plan.exitcode = FE_EXIT_QUIT;
    run();
    EXPECT_EQ(FE_inMatch, 0);
    const std::string t = traced();
    EXPECT_NE(t.find("fe exit 1\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("fe prepare"), std::string::npos) << t;
}

// A linked game's run that leaves for its match marks a linked match
// played (the pre-match menu and the lobby read it); quitting does not.
TEST_F(Runs, LeavingALinkedGameForItsMatchMarksALinkedMatchPlayed)
{
    static int linked;
    inputservices.COMM_isnetgame = [] { return linked; };
    for (const int code : {FE_EXIT_QUIT, FE_EXIT_PLAY}) {
        linked = 0;
        FE_netMatchPlayed = 0;
        plan.frames = 1;
        plan.exitcode = code;
        // The link comes up at the run's last frame: its frames stay the
        // stand-alone ones.
        plan.during = [] { linked = 1; };
        run();
        EXPECT_EQ(FE_netMatchPlayed, code == FE_EXIT_PLAY) << code;
    }
    linked = 0;
    plan.during = nullptr;
    run();
    EXPECT_EQ(FE_netMatchPlayed, 1) << "a stand-alone run leaves the flag as it was";
    inputservices.COMM_isnetgame = nullptr;
    FE_netMatchPlayed = 0;
}

TEST_F(Runs, AFriendlyIsPreparedAndLeavesNoCompetitionBehind)
{
    // The friendly's teams, as the title screen sets them.
    plan.during = [] {
        feseason.friendlyTeams[0] = 4;
        feseason.friendlyTeams[1] = 9;
    };
    // The arena as the run leaves it, before the shell's release.
    ArenaMark m;
    ARENA_mark(&m);
    FE_enter();
    int competitions = 0;
    for (int i = 0; i < ARENA_state().lowcount; i++)
        competitions += ARENA_block(i).inuse && ARENA_block(i).size == sizeof(Competition) + 8;
    ARENA_release(&m);
    EXPECT_EQ(competitions, 0) << "the temporary \"CustomCup\" block is freed";
    EXPECT_EQ(FE_getCompetitionSlot(1), nullptr);
    const std::string t = traced();
    EXPECT_NE(t.find("fe prepare 0 home 4 away 9\n"), std::string::npos) << t;
    EXPECT_NE(fekits.home.kit + fekits.away.kit, 0u) << "the kits were resolved";
}

// The link screens choose match type 2; a linked game's friendly keeps it
// (the linked kind), a plain friendly is an ordinary match (0).
TEST_F(Runs, ALinkedFriendlyKeepsTheLinkScreensMatchType)
{
    struct Case {
        int linked, matchtype;
    };
    for (const Case c : {Case{1, 2}, Case{0, 0}}) {
        static int linked;
        static int32_t type;
        static uint16_t teams[2];
        linked = c.linked;
        type = -1;
        plan = Plan{};
        plan.during = [] {
            feseason.friendlyTeams[0] = 9;
            feseason.friendlyTeams[1] = 1;
            matchsettings.matchtype = 2;
            const auto saved = inputservices.COMM_isnetgame;
            inputservices.COMM_isnetgame = [] { return linked; };
            FE_prepareFriendly();
            inputservices.COMM_isnetgame = saved;
            type = matchsettings.matchtype;
            teams[0] = feselection.home;
            teams[1] = feselection.away;
        };
        run();
        EXPECT_EQ(type, c.matchtype) << "linked " << c.linked;
        EXPECT_EQ(teams[0], 9) << "linked " << c.linked;
        EXPECT_EQ(teams[1], 1) << "linked " << c.linked;
    }
}

TEST_F(Runs, ACustomCupsMatchIsItsCurrentFixturePackedWithTheSettings)
{
    plan.during = [] {
        ASSERT_EQ(tourntest::startcustomcup(3), 1);
        SEASON_recordHonours();
        FE_setSettingsField(FE_modeSettings(MODESET_CUSTOMCUP), MSF_MUSIC, 30);
    };
    run();
    const std::string t = traced();
    int home = -1, away = -1;
    ASSERT_EQ(sscanf(t.substr(t.find("fe prepare")).c_str(), "fe prepare 22 home %d away %d", &home, &away), 2) << t;
    EXPECT_TRUE(home == 3 || away == 3) << "the user team's fixture: " << home << " " << away;
    EXPECT_EQ(FE_getCompetitionSlot(1), nullptr) << "the cup's block is freed before the match";
    EXPECT_EQ(memcmp(tournstate.settings, FE_modeSettings(MODESET_CUSTOMCUP)->bytes, sizeof tournstate.settings), 0)
        << "the compact form carries the cup's settings";
}

TEST_F(Runs, GameMode23LeavesWithNothingPrepared)
{
    plan.during = [] { FE_setGameMode(GAMEMODE_NOMATCH); };
    run();
    const std::string t = traced();
    EXPECT_NE(t.find("fe prepare 23 home 0 away 0\n"), std::string::npos) << t;
}

TEST_F(Runs, AVersionFileStartingGERLoadsTheGermanDatabase)
{
    std::string seen;
    int language = -1;
    plan.during = [&] {
        seen = FE_languageString(9);
        language = FE_keptGameOptions(2)->language;
    };
    testutil::writefile(dir / "data/dataingame/ver.bin", "GER:1.0");
    run();
    EXPECT_EQ(seen, "Freundschaftsspiel");
    EXPECT_EQ(language, 3);
    EXPECT_EQ(FE_gameOptions(2)->language, 3) << "the third record's at the first entry";
    // Any other start, or a file shorter than four bytes, is English.
    for (const char* other : {"ENG:1.0", "GER", "ger:"}) {
        testutil::writefile(dir / "data/dataingame/ver.bin", other);
        run();
        EXPECT_EQ(seen, "Friendly") << other;
        EXPECT_EQ(language, 1) << other;
    }
}

TEST_F(Runs, TheSceneOptionsFollowTheOptionRecord)
{
    // The option screens edit the working record; leaving for the match
    // commits it into the third record.
    plan.during = [] {
        ModeSettings* w = FE_workingSettings();
        FE_setSettingsField(w, MSF_CLOCKDISPLAY, 0);
        FE_setSettingsField(w, MSF_SCOREDISPLAY, 1);
        FE_setSettingsField(w, MSF_CAMERA1, 2);
        FE_setSettingsField(w, MSF_CAMERA2, 3);
    };
    run();
    EXPECT_EQ(sceneoptions.clock, 0);
    EXPECT_EQ(sceneoptions.score, 1);
    EXPECT_EQ(sceneoptions.cameraRow, 2);
    EXPECT_EQ(sceneoptions.cameraColumn, 3);
    EXPECT_EQ(FE_cameraSetting(), 11);
    sceneoptions = SceneOptions{1, 1, 1, 1, 1, 1, 70};
}

TEST_F(Runs, TheStartSwitchPicksTheScreensAndStillAppliesTheFirstRunDefaults)
{
    setenv("KESTO_FE_START", "SC05,SC04", 1);
    FE_resetState();
    FE_firstRunMarker = 0;
    run();
    run();
    EXPECT_EQ(plan.entered, (std::vector<std::string>{"SC05", "SC04"}));
    EXPECT_EQ(FE_firstRunMarker, FE_FIRSTRUNMARKER);
}

TEST(StartSwitch, ABadValueStopsNamingTheVariable)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* bad : {"SC5", "SC05,", "sc05", "SC05,SC6x", "SC05;SC06"}) {
        testutil::ScopedEnv start{"KESTO_FE_START", bad};
        EXPECT_EXIT(FE_resetState(), ::testing::ExitedWithCode(3), "KESTO_FE_START=") << bad;
    }
    testutil::ScopedEnv start{"KESTO_FE_START", "SC07"};
    FE_resetState();
    EXPECT_STREQ(FE_firstScreen(), "SC07");
    EXPECT_STREQ(FE_laterScreen(), "SC05");
}

} // namespace

namespace {

// The frame the last render left in the front end's image.
std::vector<uint32_t> capturedFrame;

// What the screens showed that a person should not meet (screenlook.h).
std::vector<std::string> lookFaults;

std::string faultLines()
{
    std::string out;
    for (const std::string& f : lookFaults)
        out += f + "\n";
    return out;
}

void lookAt(const std::string& screen)
{
    for (const auto& faults : {screenlook::screenTextFaults(screen), screenlook::geometryFaults(screen)})
        lookFaults.insert(lookFaults.end(), faults.begin(), faults.end());
}

// The front end's image as the last frame left it.
std::vector<uint32_t> imageNow()
{
    std::vector<uint32_t> pixels;
    Image32 im = FE_graphics.image;
    for (int y = 0; im && y < im->height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(im->base + im->rowtable[y]);
        pixels.insert(pixels.end(), row, row + im->width);
    }
    return pixels;
}

int walkerScreen(ScreenState* s, int message, uint32_t parameter)
{
    if (message == FEMSG_TICK_SCREEN && plan.ticks + 1 >= plan.frames && FE_graphics.image) {
        capturedFrame = imageNow();
        lookAt(s->name);
    }
    return screen(s, message, parameter);
}

// Screen 0 ("SC00", the bottom of the back history) takes no handler: a
// walk on it counts its frames at the pads' reads instead, once a frame
// (by the tick count), and 'tick' does there what a handler does at its
// tick; 'pads' answers the reads.
struct HandlerlessFrames {
    std::function<void(ScreenState*)> tick;
    FeSlotReader pads = nullptr;
    uint32_t last = ~0u;
};
HandlerlessFrames handlerless;

uint32_t readHandlerless(int slot)
{
    ScreenState* s = FE_getScreen();
    if (handlerless.tick && s->name[0] && FE_screenNumberOfRecord(s) == 0 && getticks() != handlerless.last) {
        handlerless.last = getticks();
        handlerless.tick(s);
    }
    return handlerless.pads ? handlerless.pads(slot) : 0;
}

// The walk's frames on a screen without a handler as 'handler' takes them.
void walkHandlerless(FeScreenHandler handler, FeSlotReader pads = nullptr)
{
    handlerless = HandlerlessFrames{[handler](ScreenState* s) { handler(s, FEMSG_TICK_SCREEN, 0); }, pads};
    FE_setSlotReader(readHandlerless);
}

// The frame's distinct colours, counted up to 'enough' (sorting a whole
// frame's pixels took most of the walker's time).
size_t colourcount(const std::vector<uint32_t>& pixels, size_t enough)
{
    std::unordered_set<uint32_t> seen;
    for (size_t i = 0; i < pixels.size() && seen.size() < enough; ++i)
        seen.insert(pixels[i]);
    return seen.size();
}

uint64_t checksumOf(const std::vector<uint32_t>& pixels, plat::Frame& f)
{
    f = plat::Frame{};
    if (!plat::frame_convert(reinterpret_cast<const uint8_t*>(pixels.data()), FE_WIDTH * 4, FE_WIDTH, FE_HEIGHT, 32,
                             32, nullptr, f))
        return 0;
    return plat::frame_checksum(f);
}

} // namespace

// Every screen with a layout in the sample set is entered and drawn until
// its fade-in is over: nothing a screen names may be missing, no frame is
// one colour, every text shown is a real one in glyphs the font has, the
// badge backdrops lie under what they overlap and no text spills into
// another object, and the pinned screens look as a person saw them.  With
// KESTO_FE_GOLDEN=DIR (make fe-golden) the frames go to DIR as pictures and
// their checksums to the pin file.
TEST_F(Runs, TheWalkerDrawsEveryScreenThatHasALayout)
{
    const std::vector<std::string> screens = screensWithLayouts();
    ASSERT_FALSE(screens.empty());
    const char* golden = getenv("KESTO_FE_GOLDEN");
    const std::string pinfile = std::string(KESTO_TEST_DATA) + "/Frontend/screens.pinned";
    const std::string pinned = golden ? "" : testutil::readfile(pinfile);
    std::string pins = "# the front end's screens as the walker draws them (make fe-golden): the checksum\n"
                       "# of each frame's RGB pixels, pinned after a person looked at the pictures.\n";
    lookFaults.clear();
    walkHandlerless(walkerScreen);
    for (const std::string& name : screens) {
        const int n = std::stoi(name.substr(2));
        FE_setScreenHandler(n, walkerScreen);
        setenv("KESTO_FE_START", name.c_str(), 1);
        FE_resetState();
        plan.frames = 6;
        plan.exitcode = FE_EXIT_QUIT;
        capturedFrame.clear();
        run();
        ASSERT_EQ((int)capturedFrame.size(), FE_WIDTH * FE_HEIGHT) << name;
        EXPECT_GT(colourcount(capturedFrame, 101), 100u) << name << ": one colour";
        plat::Frame f;
        char line[64];
        snprintf(line, sizeof line, "%s %016llx\n", name.c_str(), (unsigned long long)checksumOf(capturedFrame, f));
        pins += line;
        if (golden) {
            ASSERT_TRUE(plat::writefile_atomic(std::string(golden) + "/" + name + ".png", plat::png_encode(f)));
        } else if (name == "SC04" || name == "SC05") {
            EXPECT_NE(pinned.find(line), std::string::npos) << line << "not pinned in " << pinfile;
        }
    }
    FE_setSlotReader(nullptr);
    const std::string t = traced();
    EXPECT_EQ(t.find("fe missing"), std::string::npos) << t;
    EXPECT_TRUE(lookFaults.empty()) << faultLines();
    if (golden) {
        ASSERT_TRUE(plat::writefile_atomic(pinfile, std::vector<uint8_t>(pins.begin(), pins.end())));
    }
}

namespace {

uint64_t imagesum()
{
    std::vector<uint32_t> pixels;
    Image32 im = FE_graphics.image;
    for (int y = 0; im && y < im->height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(im->base + im->rowtable[y]);
        pixels.insert(pixels.end(), row, row + im->width);
    }
    plat::Frame f;
    return checksumOf(pixels, f);
}

// The rows of the lists a screen moves through itself (its pad messages
// move a row cursor): the player development's rows and their arrows, the
// transfer market's, the custom teams' and the import's name rows with
// the button that enters them, and the lobby's row buttons, its games or
// its players as it fills them.  Links into them are the screen's own road.
bool selfmoved(const std::string& screen, const char* name)
{
    static const struct {
        const char* screen;
        std::vector<std::string> prefixes;
    } LISTS[] = {{"SC11", {"bk", "rk", "LP", "RP", "DAR"}}, {"SC12", {"bk", "rk", "SA"}},
                 {"SC37", {"NM", "BT01"}}, {"SC38", {"NM", "BT05", "BT02"}}, {"SC75", {"ATT", "BU"}}};
    for (const auto& l : LISTS)
        for (const std::string& p : l.prefixes)
            if (screen == l.screen && std::string(name).compare(0, p.size(), p) == 0)
                return true;
    return false;
}

// The buttons whose neighbour links go where a person looks.
std::vector<FeObject*> linkedbuttons(const std::string& screen)
{
    std::vector<FeObject*> out = seenlinks::selectables();
    std::erase_if(out, [&](const FeObject* o) { return selfmoved(screen, FE_idToName(o->f.id)); });
    return out;
}

// One screen's visit: its layout under the shared base handler; once it
// has faded in, its links are checked against what a person sees and the
// highlight moves to a neighbour; a few frames later the frame must differ.
struct HighlightVisit {
    int ticks = 0;
    uint64_t before = 0, after = 0;
    std::string from, to;
    std::vector<std::string> wrong;
};
HighlightVisit visit;
const char* const DIRECTIONS[4] = {"up", "down", "left", "right"};

// At the visit's ticks: the links looked at and the highlight moved, then
// the frame compared.
void highlightTick(ScreenState* s)
{
    if (++visit.ticks == 4) {
        const std::vector<FeObject*> all = linkedbuttons(s->name);
        for (const FeObject* o : all)
            for (int d = 0; d < 4; d++) {
                const uint32_t link = seenlinks::linkof(o, d);
                // A link to what the screen shows itself later (a pop-up,
                // a list) is its own road.
                const bool shown = !link || std::any_of(all.begin(), all.end(), [link](const FeObject* c) {
                    return c->f.id == link;
                });
                if (const std::string fault = shown ? seenlinks::linkfault(o, d, link, all) : ""; !fault.empty())
                    visit.wrong.push_back(std::string(FE_idToName(o->f.id)) + " " + DIRECTIONS[d] + " " + fault);
            }
        FeObject* h = FE_getHighlightObject(s);
        visit.before = imagesum();
        if (h)
            visit.from = FE_idToName(h->f.id);
        for (int d = 0; h && d < 4 && visit.to.empty(); d++)
            if (const uint32_t to = FE_moveHighlight(h, d))
                visit.to = FE_idToName(to);
    } else if (visit.ticks == 9) {
        visit.after = imagesum();
        FE_setExitCode(FE_EXIT_QUIT);
    }
}

int highlightScreen(ScreenState* s, int message, uint32_t parameter)
{
    if (message == FEMSG_PRE_ENTER) {
        FE_screenInit(s, message, parameter, nullptr);
        return 0;
    }
    if (message == FEMSG_TICK_SCREEN)
        highlightTick(s);
    return FE_screenDefault(s, message, parameter);
}

FeScreenHandler realHandlers[FE_SCREENS];
int dialogReads;

// A screen's own handler; once the walk's ticks are over, its texts and
// geometry are looked at and the run ends.  A dialog's text is looked at
// as it shows.
int playedScreen(ScreenState* s, int message, uint32_t parameter)
{
    const int n = atoi(s->name + 2);
    const FeScreenHandler real = n > 0 && n < FE_SCREENS ? realHandlers[n] : nullptr;
    const int r = real ? real(s, message, parameter) : 0;
    if (message != FEMSG_TICK_SCREEN)
        return r;
    if (FE_dialogShowing()) {
        for (const std::string& f : screenlook::textFaults(std::string(s->name) + " dialog", FE_dialogText()))
            lookFaults.push_back(f);
        return r;
    }
    if (++plan.ticks == plan.frames) {
        // Then the quit the Escape question gives: the screen purged first.
        lookAt(s->name);
        capturedFrame = imageNow();
        if (real)
            real(s, FEMSG_PURGE, 0);
        // The run's memory goes next: a team manager left open would point
        // into it when a later run opens it again.
        if (TMNG_state())
            lookFaults.push_back(std::string(s->name) + ": the team manager is open past the screen's purge");
        FE_setExitCode(FE_EXIT_QUIT);
    }
    return r;
}

// A dialog is answered with A, pressed and let go in turn.
uint32_t answerDialogs(int)
{
    return FE_dialogShowing() && dialogReads++ % 4 < 2 ? PAD_button(0) : 0;
}

} // namespace

// Every screen the walker draws, as a person meets it: a move of the
// highlight shows in the frame, and up, down, left and right from each
// button reach the button that lies that way on the screen, or nothing
// when none does (no wrapping round).
TEST_F(Runs, TheHighlightShowsAndMovesWhereAPersonLooks)
{
    const std::vector<std::string> screens = screensWithLayouts();
    ASSERT_FALSE(screens.empty());
    handlerless = HandlerlessFrames{highlightTick};
    FE_setSlotReader(readHandlerless);
    for (const std::string& name : screens) {
        FE_setScreenHandler(std::stoi(name.substr(2)), highlightScreen);
        setenv("KESTO_FE_START", name.c_str(), 1);
        FE_resetState();
        visit = HighlightVisit{};
        plan.frames = 1000;
        run();
        ASSERT_GE(visit.ticks, 9) << name;
        for (const std::string& w : visit.wrong)
            ADD_FAILURE() << name << ": " << w;
        if (!visit.to.empty() && visit.to != visit.from) {
            EXPECT_NE(visit.before, visit.after) << name << ": the highlight moved from " << visit.from << " to "
                                                 << visit.to << " and no pixel changed";
        }
    }
    FE_setSlotReader(nullptr);
}

// Every screen with a layout, entered from the start as a player can with
// its own handler (no season, cup or team chosen): the same looks as the
// walker's, now with the texts and dialogs the screens set themselves.
// With KESTO_FE_GOLDEN=DIR the frames go to DIR/SCnn-own.png for a person
// to look at.
TEST_F(Runs, TheWalkerShowsEveryScreenWithItsOwnHandlerInRealTextsThatFit)
{
    namespace fs = std::filesystem;
    FE_registerScreens();
    FE_bindModules();
    walkHandlerless(playedScreen, answerDialogs);
    // The venue's film of the ground plays through the file system.
    FILE_init(0, 0, 0);
    fs::create_directories(dir / "data/data");
    fs::create_directory_symlink(fs::path(testutil::sampledata()) / "data/video", dir / "data/data/video");
    const std::vector<std::string> screens = screensWithLayouts();
    for (int n = 1; n < FE_SCREENS; n++) {
        realHandlers[n] = FE_getScreenHandler(n);
        FE_setScreenHandler(n, playedScreen);
    }
    lookFaults.clear();
    for (const std::string& name : screens) {
        setenv("KESTO_FE_START", name.c_str(), 1);
        FE_resetState();
        plan = Plan{};
        plan.frames = 6;
        capturedFrame.clear();
        run();
        plat::Frame f;
        if (getenv("KESTO_FE_GOLDEN") && capturedFrame.size() == (size_t)FE_WIDTH * FE_HEIGHT && checksumOf(capturedFrame, f)) {
            ASSERT_TRUE(plat::writefile_atomic(std::string(getenv("KESTO_FE_GOLDEN")) + "/" + name + "-own.png",
                                               plat::png_encode(f)));
        }
    }
    FE_setSlotReader(nullptr);
    FILE_restore();
    EXPECT_TRUE(lookFaults.empty()) << faultLines();
}

namespace {

// A press of A on one button of a screen reached along a route of screens
// (each left at its first tick), in a game mode set up as the first one
// is entered: from the 20th tick for 'length' ticks, and again briefly from
// the 80th when 'again'.  The run ends 30 ticks into the next screen.
struct ButtonPress {
    int mode = GAMEMODE_FRIENDLY;
    std::vector<std::string> route;
    const char* button = nullptr;
    int length = 0;
    bool again = false;
    int ticks = 0, after = 0;
    bool popup = false;         // the pop-up showed
    bool popupKept = false;     // still open at tick 75
    bool selectedKept = false;  // the button selected at tick 75
    bool barBeside = true;      // the bar at the highlighted item then
    bool itemShown = true;      // that item all on the screen
    int selections = 0;         // pop-up choices answered on the pressed screen
    std::vector<std::string> reached;
    bool pressing() const { return reached.size() == route.size() && reached.back() == route.back(); }
};
ButtonPress buttonPress;

// The game mode's state a player would have built before the route.
void setUpMode(int mode)
{
    FE_setupDone = 0;
    FE_chosenGameMode = (uint16_t)mode;
    if (mode == GAMEMODE_SEASON) {
        FE_setGameMode(GAMEMODE_SEASON);
        feseason.chosenMarks[0] = 1;
    } else if (mode == GAMEMODE_CUSTOMCUP) {
        setupcustomcup();
        fecupsetup.choices[0] = FE_CUPUSER;
        fecupsetup.choices[1] = FE_CUPCOMPUTER;
    }
}

int pressedScreen(ScreenState* s, int message, uint32_t parameter)
{
    ButtonPress& p = buttonPress;
    const int n = atoi(s->name + 2);
    const FeScreenHandler real = n > 0 && n < FE_SCREENS ? realHandlers[n] : nullptr;
    if (message == FEMSG_PRE_ENTER) {
        p.reached.push_back(s->name);
        if (p.reached.size() == 1)
            setUpMode(p.mode);
    }
    if (message == FEMSG_MENU_SELECTION && p.pressing())
        p.selections++;
    const int r = real ? real(s, message, parameter) : 0;
    if (message != FEMSG_TICK_SCREEN || FE_dialogShowing())
        return r;
    if (p.reached.size() < p.route.size()) {
        FE_changeScreen(p.route[p.reached.size()].c_str());
        return r;
    }
    if (p.pressing()) {
        if (++p.ticks == 2)
            FE_highlightId(FE_makeId(p.button));
        p.popup |= FE_isIconMode() != 0;
        if (p.ticks == 75) {
            const FeObject* b = FEOBJ_findObject(FE_makeId(p.button));
            p.popupKept = FE_isIconMode() != 0;
            p.selectedKept = b && (b->flags & FEOBJ_SELECTED);
            // The highlight's bar lies where the item is drawn: beside the
            // button, moved with the pop-up's slot.
            const FeObject* h = FE_getHighlightObject(s);
            const FeObject* bar = FEOBJ_findObject(FE_makeId("SLXX"));
            if (p.popupKept && h && bar) {
                int32_t dx = 0, dy = 0;
                FE_getControllerOffset(h->f.controllerSlot, &dx, &dy);
                const int x = h->f.x + dx, y = h->f.y + dy;
                p.barBeside = bar->f.x + bar->f.width == x && bar->f.y == y;
                p.itemShown = x >= 0 && y >= 0 && x + h->f.width <= FE_WIDTH && y + h->f.height <= FE_HEIGHT;
            }
        }
    }
    if ((p.reached.size() > p.route.size() && ++p.after > 30) || p.ticks > 160) {
        if (real)
            real(s, FEMSG_PURGE, 0);
        FE_setExitCode(FE_EXIT_QUIT);
    }
    return r;
}

uint32_t pressA(int)
{
    const ButtonPress& p = buttonPress;
    if (FE_dialogShowing())
        return dialogReads++ % 4 < 2 ? PAD_button(0) : 0;
    if (!p.pressing())
        return 0;
    const bool first = p.ticks >= 20 && p.ticks < 20 + p.length;
    const bool second = p.again && p.ticks >= 80 && p.ticks < 83;
    return first || second ? PAD_button(0) : 0;
}

} // namespace

// Every button with a pop-up, tapped and held: a tap does what the button
// is for (goes where it leads, as a Menu button goes where its pop-up's
// Continue leads; a button that leads nowhere itself opens its pop-up,
// which stays open for the next press to choose from; a selector turns
// selected for its arrows); held, the pop-up opens and, let go, its first
// item is chosen.  A press never acts twice: the next screen stays as it
// came, a pop-up never opens and closes on one press.
TEST_F(Runs, AButtonWithAPopUpAnswersATapAndOpensItsPopUpWhenHeld)
{
    namespace fs = std::filesystem;
    FE_registerScreens();
    FE_bindModules();
    FILE_init(0, 0, 0);
    fs::create_directories(dir / "data/data");
    fs::create_directory_symlink(fs::path(testutil::sampledata()) / "data/video", dir / "data/data/video");
    for (int n = 1; n < FE_SCREENS; n++) {
        realHandlers[n] = FE_getScreenHandler(n);
        FE_setScreenHandler(n, pressedScreen);
    }
    FE_setSlotReader(pressA);
    // What a press reaches: a screen, "pop-up" (open, then the second tap
    // chooses from it), "chosen" (the pop-up's item answered on the
    // screen), "selected" (the button selected), "stays" (refused as the
    // screen's rule says).
    constexpr int F = GAMEMODE_FRIENDLY, S = GAMEMODE_SEASON, C = GAMEMODE_CUSTOMCUP;
    const struct {
        int mode;
        std::vector<std::string> route;
        const char* button;
        const char* tap;
        const char* held;
    } buttons[] = {
        // Menu buttons.
        {F, {"SC02"}, "BM08", "SC03", "SC03"},
        {F, {"SC03"}, "BT05", "SC69", "SC69"},
        {F, {"SC13"}, "BT07", "SC69", "SC69"},
        {F, {"SC22"}, "BT02", "SC01", "SC01"},
        {F, {"SC23"}, "BT03", "SC01", "SC01"},
        {F, {"SC07", "SC16"}, "bodg", "SC07", "SC07"},
        // The hubs.
        {F, {"SC07"}, "BT06", "SC69", "SC69"},
        {F, {"SC07"}, "BT01", "SC10", "SC10"},
        {F, {"SC07"}, "BT02", "SC02", "SC02"},
        {F, {"SC07"}, "BT03", "SC31", "SC31"},
        {C, {"SC07"}, "BT02", "SC59", "SC59"},
        {S, {"SC58"}, "BT06", "SC69", "SC69"},
        {S, {"SC58"}, "BT01", "SC10", "SC10"},
        {S, {"SC58"}, "BT04", "SC59", "SC59"},
        {S, {"SC58"}, "BT05", "SC62", "SC62"},
        {S, {"SC58", "SC59"}, "BT10", "SC58", "SC58"},
        {S, {"SC58", "SC59"}, "BT06", "stays", "stays"},
        // A competition's set-up and options.
        {S, {"SC50"}, "BT01", "SC49", "SC49"},
        {C, {"SC55"}, "BT01", "SC49", "SC49"},
        {S, {"SC49"}, "BT04", "SC58", "SC58"},
        {C, {"SC49"}, "BT04", "SC07", "SC07"},
        {C, {"SC07", "SC62"}, "BT04", "SC07", "SC07"},
        // The season's lists and statistics.
        {S, {"SC58", "SC09"}, "BT01", "SC10", "SC10"},
        {S, {"SC58", "SC10"}, "BT01", "SC09", "SC09"},
        {S, {"SC58", "SC26"}, "MO00", "selected", "chosen"},
        {S, {"SC58", "SC26"}, "BT08", "SC09", "SC09"},
        {S, {"SC58", "SC65"}, "BT01", "SC09", "SC09"},
        {S, {"SC58", "SC28"}, "BT01", "SC58", "SC58"},
        {S, {"SC58", "SC29"}, "BT01", "SC58", "SC58"},
        {S, {"SC58", "SC61"}, "BT02", "SC59", "SC59"},
        {S, {"SC58", "SC43"}, "BT02", "SC28", "SC28"},
        {S, {"SC58", "SC24"}, "BT01", "SC58", "SC58"},
        {F, {"SC24"}, "BT01", "SC01", "SC01"},
        // Squads: Back goes back; its pop-up offers the hub first.
        {S, {"SC58", "SC11"}, "BT02", "SC59", "SC58"},
        {S, {"SC58", "SC12"}, "BT02", "SC59", "SC58"},
        // The team sheet's title: its pop-up is the view menu.
        {F, {"SC16"}, "BT08", "pop-up", "chosen"},
    };
    for (const auto& b : buttons)
        for (const int length : {3, 90}) {
            const bool held = length > 61;
            const std::string expected = held ? b.held : b.tap;
            const std::string name = b.route.back() + " " + b.button + (held ? " held" : " tapped");
            setenv("KESTO_FE_START", b.route[0].c_str(), 1);
            FE_resetState();
            SEASON_free();
            buttonPress = ButtonPress{};
            buttonPress.mode = b.mode;
            buttonPress.route = b.route;
            buttonPress.button = b.button;
            buttonPress.length = length;
            buttonPress.again = expected == "pop-up";
            run();
            const ButtonPress& p = buttonPress;
            ASSERT_GE(p.reached.size(), b.route.size()) << name;
            EXPECT_EQ(p.reached[b.route.size() - 1], b.route.back()) << name;
            EXPECT_EQ(p.popup, held || expected == "pop-up") << name << ": the pop-up opens only when held, or at a tap on a button for nothing else";
            const bool screen = expected.starts_with("SC");
            ASSERT_EQ(p.reached.size(), b.route.size() + (screen ? 1 : 0)) << name << ": " << testing::PrintToString(p.reached);
            if (screen)
                EXPECT_EQ(p.reached.back(), expected) << name;
            if (!held)
                EXPECT_EQ(p.popupKept, expected == "pop-up") << name << ": the pop-up a tap opened stays open";
            EXPECT_TRUE(p.itemShown) << name << ": the pop-up's item lies off the screen";
            EXPECT_TRUE(p.barBeside) << name << ": the highlight's bar lies away from the pop-up's item";
            EXPECT_EQ(p.selectedKept, expected == "selected") << name;
            // Let go on an item that leads to no other screen, the pop-up
            // answers its choice on the screen.
            if (!held || expected == "chosen")
                EXPECT_EQ(p.selections, expected == "chosen" || expected == "pop-up" ? 1 : 0)
                    << name << ": the pop-up's choice";
        }
    FE_setSlotReader(nullptr);
    FILE_restore();
}

namespace {

int sc69frames;

// SC69 with its own handler; on the 14th tick the frame drawn last is kept
// and the run ends.
int sc69Screen(ScreenState* s, int message, uint32_t parameter)
{
    const int r = FESC69(s, message, parameter);
    if (message == FEMSG_TICK_SCREEN && ++sc69frames == 14 && FE_graphics.image) {
        Image32 im = FE_graphics.image;
        capturedFrame.clear();
        for (int y = 0; y < im->height; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(im->base + im->rowtable[y]);
            capturedFrame.insert(capturedFrame.end(), row, row + im->width);
        }
        FE_setExitCode(FE_EXIT_QUIT);
    }
    return r;
}

} // namespace

// The controller screen after the keyboard pushed left: its pad icon has
// moved under the home team's badge and name, as a person saw it (with
// KESTO_FE_GOLDEN=DIR the picture goes to DIR/SC69-home.png and its checksum
// to the pin file).
TEST_F(Runs, TheWalkerDrawsSC69AfterTheKeyboardJoinedHome)
{
    sc69frames = 0;
    FE_setScreenHandler(69, sc69Screen);
    FE_setSlotReader([](int slot) -> uint32_t {
        // The keyboard: its keys set the extra bit, and its icon shows.
        return slot == 0 && sc69frames >= 3 && sc69frames < 6 ? PAD_LEFT | PAD_KEYBOARDDOWN : 0;
    });
    setenv("KESTO_FE_START", "SC69", 1);
    FE_resetState();
    capturedFrame.clear();
    run();
    FE_setSlotReader(nullptr);
    ASSERT_EQ((int)capturedFrame.size(), FE_WIDTH * FE_HEIGHT);
    EXPECT_EQ(SC69_persistentTable()->rows[0].pad, -1) << "a run outside a match keeps nothing it did not confirm";
    plat::Frame f;
    char line[64];
    snprintf(line, sizeof line, "SC69-home %016llx\n", (unsigned long long)checksumOf(capturedFrame, f));
    const std::string pinfile = std::string(KESTO_TEST_DATA) + "/Frontend/sc69.pinned";
    if (const char* golden = getenv("KESTO_FE_GOLDEN")) {
        ASSERT_TRUE(plat::writefile_atomic(std::string(golden) + "/SC69-home.png", plat::png_encode(f)));
        const std::string pins = "# SC69 after the keyboard joined home (make fe-golden), looked at by a person.\n" +
                                 std::string(line);
        ASSERT_TRUE(plat::writefile_atomic(pinfile, std::vector<uint8_t>(pins.begin(), pins.end())));
    } else {
        EXPECT_NE(testutil::readfile(pinfile).find(line), std::string::npos) << line << "not pinned in " << pinfile;
    }
    const std::string t = traced();
    EXPECT_NE(t.find("screen SC69 enter"), std::string::npos) << t;
    EXPECT_EQ(t.find("fe missing"), std::string::npos) << t;
}

// ---- Dialogs, the Escape question and the in-match screens ----

#include "Frontend/febind.h"
#include "Frontend/fedialog.h"
#include "Frontend/feinmatch.h"
#include "Frontend/screens/fesc30.h"
#include "system/ctrl.h"
#include "system/inputsvc.h"
#include "system/pad.h"
#include "system/session.h"
#include "win/keys.h"

namespace {

// A test screen (SC07, the title's layout) that arms the Escape guard and
// plays a script by its ticks: a key, or the keyboard slot's pad word, for
// the tick after; 'at' runs at every tick (nested ticks inside a dialog
// too).
struct Script {
    std::map<int, uint32_t> keys, pads;
    int ticks = 0, depth = 0, endAt = 120;
    std::function<void(int tick)> at;
};
Script script;
std::atomic<uint32_t> keynow{0}, padnow{0};

// The keyboard's slot, or inside a match the pause slot.
uint32_t scriptedpad(int slot)
{
    return slot == (svc_inmatch() ? CTRL_getpauseslot() : 3) ? padnow.load() : 0;
}

uint32_t scriptedkey()
{
    return keynow.exchange(0);
}

int escapescreen(ScreenState*, int message, uint32_t)
{
    if (message == FEMSG_POST_ENTER)
        FE_armEscape();
    if (message != FEMSG_TICK_SCREEN)
        return 0;
    const int t = ++script.ticks;
    keynow = script.keys.count(t + 1) ? script.keys[t + 1] : 0;
    padnow = script.pads.count(t + 1) ? script.pads[t + 1] : 0;
    if (script.at) {
        script.depth++;
        script.at(t);
        script.depth--;
    }
    if (t >= script.endAt)
        FE_setExitCode(FE_EXIT_PLAY);
    return 0;
}

// Presses of the keyboard's pad: held two ticks from 'tick'.
void press(int tick, uint32_t pad)
{
    script.pads[tick] = script.pads[tick + 1] = pad;
}


struct Dialogs : Runs {
    void SetUp() override
    {
        Runs::SetUp();
        FE_bindModules();
        script = Script{};
        // The test screen: the title's objects and the dialog set.
        // SC07.lay is a link into the shared sample set: replaced, never
        // written through.
        const std::string title = testutil::readfile(dir / "data/artingame/fescreens/SC04.lay");
        std::filesystem::remove(dir / "data/artingame/fescreens/SC07.lay");
        testutil::writefile(dir / "data/artingame/fescreens/SC07.lay", title);
        FE_setScreenHandler(7, escapescreen);
        setenv("KESTO_FE_START", "SC07,SC07", 1);
        FE_resetState();
        FE_setSlotReader(scriptedpad);
        setkeysource(scriptedkey);
        plat::msgbox_quiet(true);
    }
    void TearDown() override
    {
        setkeysource(nullptr);
        FE_setSlotReader(nullptr);
        plat::msgbox_reset();
        plat::msgbox_quiet(false);
        IMG_fade = IMGFADE{};
        Runs::TearDown();
    }
    // The pinned frame 'name' (KESTO_FE_GOLDEN=DIR writes it there as a
    // picture and its line to the pin file instead).
    void pin(const std::string& name, const std::vector<uint32_t>& pixels)
    {
        ASSERT_EQ((int)pixels.size(), FE_WIDTH * FE_HEIGHT) << name;
        plat::Frame f;
        char line[64];
        snprintf(line, sizeof line, "%s %016llx\n", name.c_str(), (unsigned long long)checksumOf(pixels, f));
        const std::string pinfile = std::string(KESTO_TEST_DATA) + "/Frontend/inmatch.pinned";
        if (const char* golden = getenv("KESTO_FE_GOLDEN")) {
            ASSERT_TRUE(plat::writefile_atomic(std::string(golden) + "/" + name + ".png", plat::png_encode(f)));
            std::string pins = testutil::readfile(pinfile);
            const size_t at = pins.find(name + " ");
            if (at != std::string::npos)
                pins.erase(at, pins.find('\n', at) + 1 - at);
            pins += line;
            ASSERT_TRUE(plat::writefile_atomic(pinfile, std::vector<uint8_t>(pins.begin(), pins.end())));
            return;
        }
        EXPECT_NE(testutil::readfile(pinfile).find(line), std::string::npos) << line << "not pinned in " << pinfile;
    }
};

constexpr uint32_t LEFT = PAD_LEFT, BUTTONA = PAD_button(0);
constexpr uint32_t ESCAPE = 27;

// Escape on a screen that armed the guard asks string 270 with the second
// button chosen: A alone keeps the screen, Left then A quits.
TEST_F(Dialogs, TheEscapeQuestionQuitsOnlyOnTheFirstButton)
{
    const struct {
        const char* what;
        std::vector<uint32_t> pads;
        const char* answer;
        int exitcode;
    } cases[] = {{"Escape, A", {BUTTONA}, "dialog 270 answer 0\n", FE_EXIT_PLAY},
                 {"Escape, Left, A", {LEFT, BUTTONA}, "dialog 270 answer 1\n", FE_EXIT_QUIT}};
    for (const auto& c : cases) {
        script = Script{};
        script.keys[40] = ESCAPE;
        int tick = 45;
        for (uint32_t p : c.pads) {
            press(tick, p);
            tick += 5;
        }
        int shown = 0;
        script.at = [&](int) { shown += FE_dialogShowing(); };
        run();
        EXPECT_GT(shown, 3) << c.what << ": the dialog ran frames of its own";
        const std::string t = traced();
        EXPECT_NE(t.find(c.answer), std::string::npos) << c.what << "\n" << t;
        EXPECT_NE(t.find("fe exit " + std::to_string(c.exitcode) + "\n"), std::string::npos) << c.what << "\n" << t;
        EXPECT_EQ(t.find("fe exit " + std::to_string(3 - c.exitcode) + "\n"), std::string::npos) << c.what;
        EXPECT_EQ(t.find("fe missing"), std::string::npos) << t;
        TRACE_close();
        std::filesystem::remove(dir / "trace.txt");
    }
}

// A dialog inside the screen's own tick: the answer, the frames it ran,
// what its buttons showed.
struct Asked {
    int answer = -1, frames = 0;
    std::string first, second;
    bool frameShown = false;
};

Asked asked;

Asked& ask(const char* text, int flags, int (*progress)() = nullptr)
{
    Asked& a = asked;
    a = Asked{};
    script.at = [&, text, flags, progress](int t) {
        if (script.depth > 1) {
            a.frames++;
            const FeObject* b9 = FEOBJ_findObject(FEOBJ_id("Dlg9"));
            const FeObject* bA = FEOBJ_findObject(FEOBJ_id("DlgA"));
            if (b9 && b9->f.x < 640 && b9->literalText)
                a.first = b9->literalText;
            if (bA && bA->f.x < 640 && bA->literalText)
                a.second = bA->literalText;
            return;
        }
        if (t == 10) {
            FE_setDialogProgress(progress);
            a.answer = FE_showDialog(text, flags);
        }
    };
    return a;
}

TEST_F(Dialogs, AProgressCallbackGiving100EndsAfterOneFrameWithOne)
{
    Asked& a = ask("Loading", DLG_PROGRESS, [] { return 100; });
    script.endAt = 20;
    run();
    EXPECT_EQ(a.answer, 1);
    EXPECT_EQ(a.frames, 1);
    FE_setDialogProgress(nullptr);
}

// The progress bar grows 3.08 pixels a percent: 308 wide at 100.
TEST_F(Dialogs, TheProgressBarGrows308PixelsOverTheWhole100)
{
    static std::vector<int> widths;
    static int calls;
    widths.clear();
    calls = 0;
    Asked& a = ask("Loading", DLG_PROGRESS, [] {
        if (const FeObject* bar = FEOBJ_findObject(FEOBJ_id("DlgG")))
            widths.push_back(bar->f.width);
        static const int STEPS[] = {25, 50, 99, 100};
        return STEPS[std::min(calls++, 3)];
    });
    script.endAt = 30;
    run();
    EXPECT_EQ(a.answer, 1);
    EXPECT_EQ(widths, (std::vector<int>{0, 77, 154, 304}));
    FE_setDialogProgress(nullptr);
}

TEST_F(Dialogs, OneButtonShowsCaptionAForFlags1AndCaptionBForFlags2)
{
    const struct {
        int flags;
        const char* caption;
    } cases[] = {{1, "Yes"}, {2, "No"}, {1 | DLG_RAWCHOICE, "No"}};
    for (const auto& c : cases) {
        script = Script{};
        Asked& a = ask("The save file was damaged", c.flags);
        press(14, BUTTONA);
        script.endAt = 30;
        run();
        EXPECT_EQ(a.first, c.caption) << c.flags;
        EXPECT_EQ(a.second, "") << "the second button stays off-screen";
        EXPECT_EQ(a.answer, (c.flags & DLG_RAWCHOICE) ? 0 : 1) << c.flags;
        EXPECT_GT(a.frames, 1);
    }
}

// The two-button question as a person sees it: centred, bevelled, the
// question and both buttons readable over the title screen.
TEST_F(Dialogs, ATwoButtonQuestionIsPinned)
{
    std::vector<uint32_t> pixels;
    Asked& a = ask("Save the changes?", 3);
    auto inner = script.at;
    script.at = [&](int t) {
        inner(t);
        if (script.depth > 1 && t == 18)
            pixels = imageNow();
    };
    press(16, LEFT);
    press(24, BUTTONA);
    script.endAt = 40;
    run();
    EXPECT_EQ(a.first, "Yes");
    EXPECT_EQ(a.second, "No");
    EXPECT_EQ(a.answer, 0) << "Left from the first button chooses the second";
    pin("dialog", pixels);
}

// ---- The in-match front end, driven as the match loop drives it ----

// A picture of a match: stripes of grass, the lines, a few players.
std::vector<uint8_t> matchpicture()
{
    std::vector<uint8_t> p(FE_MATCHPICTUREHEADER + 640 * 480 * 4);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            uint32_t c = (y / 40) % 2 ? 0x2A8C3A : 0x32A044;
            if (y == 60 || y == 420 || x == 60 || x == 580 || x == 320 ||
                std::abs((x - 320) * (x - 320) + (y - 240) * (y - 240) - 70 * 70) < 140)
                c = 0xF0F0F0;
            for (int k = 0; k < 6; k++)
                if (std::abs(x - (120 + 80 * k)) < 6 && std::abs(y - (200 + 30 * (k % 3))) < 14)
                    c = k % 2 ? 0xD02020 : 0x2040D0;
            memcpy(&p[FE_MATCHPICTUREHEADER + ((size_t)y * 640 + x) * 4], &c, 4);
        }
    return p;
}

int inmatchflag()
{
    return 1;
}

struct InMatch : Dialogs {
    void SetUp() override
    {
        Dialogs::SetUp();
        inputservices.inmatch = inmatchflag;
        FE_loadDatabase(1);
        sessionstate.framestate = 0;
    }
    void TearDown() override
    {
        FE_closeInMatch();
        FE_unloadDatabase();
        inputservices.inmatch = nullptr;
        sessionstate.framestate = 0;
        Dialogs::TearDown();
    }
};

TEST_F(InMatch, TheScreenRunsInFrontEndStateOverTheKeptPictureUntilStartLeaves)
{
    const std::vector<uint8_t> picture = matchpicture();
    sessionstate.framestate = 1;
    ASSERT_EQ(FE_openInMatch("SC30", picture.data()), 1);
    EXPECT_EQ(FE_openInMatch("SC16", picture.data()), 0) << "one at a time";
    EXPECT_STREQ(FE_getScreen()->name, "SC30");
    EXPECT_EQ(sessionstate.framestate, FRAME_FRONTEND);
    EXPECT_EQ(ctrlslots.freeze, 1) << "the match's controls are frozen";
    for (int i = 0; i < 8; i++)
        ASSERT_EQ(FE_updateInMatch(), 1);
    pin("SC30", imageNow());
    // A on "Game Options" goes to SC31, drawn with its in-match layout.
    auto hold = [](uint32_t pad, int n) {
        padnow = pad;
        for (int i = 0; i < n; i++)
            FE_updateInMatch();
    };
    hold(BUTTONA, 2);
    hold(0, 20);
    EXPECT_STREQ(FE_getScreen()->name, "SC31");
    EXPECT_NE(FEOBJ_findObject(FEOBJ_id("PN01")), nullptr);
    // Start leaves for the match.
    padnow = PAD_button(9);
    int frames = 0;
    while (FE_updateInMatch() && frames < 20)
        frames++;
    padnow = 0;
    EXPECT_LT(frames, 20) << "Start left the screen";
    EXPECT_STREQ(FE_inMatchName(), "SC30");
    EXPECT_EQ(FE_closeInMatch(), 1);
    EXPECT_EQ(FE_closeInMatch(), 0);
    EXPECT_EQ(sessionstate.framestate, 1) << "the match's state word is back";
    EXPECT_EQ(ctrlslots.freeze, 0);
    EXPECT_EQ(FE_updateInMatch(), 0);
    const std::string t = traced();
    EXPECT_NE(t.find("screen SC30 enter\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("fe missing"), std::string::npos) << t;
}

// The pause page opens the screen with A (or the key that stands for it)
// still down: letting it go is not a press on the screen, whose Continue
// would leave for the match at once.
TEST_F(InMatch, TheKeyStillDownFromThePausePageIsNotAPressOnTheScreen)
{
    const std::vector<uint8_t> picture = matchpicture();
    FE_setScreenHandler(30, FESC30);
    padnow = BUTTONA;
    ASSERT_EQ(FE_openInMatch("SC30", picture.data()), 1);
    ASSERT_EQ(FE_getHighlight(), FEOBJ_id("BT04")) << "Continue: back to the match";
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(FE_updateInMatch(), 1);
    padnow = 0;
    for (int i = 0; i < 20; i++)
        ASSERT_EQ(FE_updateInMatch(), 1) << "frame " << i << " after A was let go";
    EXPECT_STREQ(FE_getScreen()->name, "SC30");
    // A pressed on the screen itself still takes Continue.
    padnow = BUTTONA;
    FE_updateInMatch();
    FE_updateInMatch();
    padnow = 0;
    int frames = 0;
    while (FE_updateInMatch() && frames < 20)
        frames++;
    EXPECT_LT(frames, 20) << "Continue left the screen";
    FE_setScreenHandler(30, nullptr);
}

TEST_F(InMatch, TheOptionPagesTakeTheirInMatchLayouts)
{
    const std::vector<uint8_t> picture = matchpicture();
    for (const char* name : {"SC31", "SC32"}) {
        ASSERT_EQ(FE_openInMatch(name, picture.data()), 1);
        EXPECT_STREQ(FE_getScreen()->name, name);
        EXPECT_NE(FEOBJ_findObject(FEOBJ_id("PN01")), nullptr) << name << " reads its in-match layout";
        FE_updateInMatch();
        EXPECT_EQ(FE_closeInMatch(), 1);
    }
    EXPECT_EQ(traced().find("fe missing"), std::string::npos);
}

} // namespace

// ---- The team choice and the venue, pinned as a person saw them ----

#include "Frontend/screens/fesc02.h"
#include "Frontend/screens/fesc03.h"
#include "Frontend/screens/teamchoice.h"

namespace {

int pinnedTicks;

void capture()
{
    Image32 im = FE_graphics.image;
    capturedFrame.clear();
    for (int y = 0; y < im->height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(im->base + im->rowtable[y]);
        capturedFrame.insert(capturedFrame.end(), row, row + im->width);
    }
}

// SC02: on the 30th tick both sides step right; three ticks into the
// turn (its fourth view) the frame drawn last is kept and the run ends.
int sc02Screen(ScreenState* s, int message, uint32_t parameter)
{
    if (message == FEMSG_TICK_SCREEN && ++pinnedTicks == 30) {
        FE_callHandler(s, FEMSG_SELECTION_RIGHT, FEOBJ_id("BT01"));
        FE_callHandler(s, FEMSG_SELECTION_RIGHT, FEOBJ_id("BT02"));
    }
    if (message == FEMSG_TICK_SCREEN && pinnedTicks == 33 && FE_graphics.image) {
        capture();
        FE_setExitCode(FE_EXIT_QUIT);
    }
    return FESC02(s, message, parameter);
}

// SC03 in the reduced-effects mode: the ground's picture; on the 10th
// tick the frame drawn last is kept.
int sc03Screen(ScreenState* s, int message, uint32_t parameter)
{
    if (message == FEMSG_PRE_ENTER)
        FE_graphics.reducedEffects = 1;
    if (message == FEMSG_TICK_SCREEN && ++pinnedTicks == 10 && FE_graphics.image) {
        capture();
        FE_setExitCode(FE_EXIT_QUIT);
    }
    return FESC03(s, message, parameter);
}

} // namespace

// SC02 in the middle of a badge turn on both sides (two badges, two names
// and ratings) and SC03 showing its ground picture, as a person saw them
// (with KESTO_FE_GOLDEN=DIR the pictures go to DIR and the checksums to
// the pin file).  Two runs draw the same frames.
TEST_F(Runs, TheTeamChoiceMidTurnAndTheVenueWithItsGroundPicture)
{
    namespace fs = std::filesystem;
    const fs::path from = fs::path(testutil::sampledata()) / "artingame/fescreens/fsh/bdgs";
    fs::create_directories(dir / "data/artingame/fescreens/fsh/bdgs");
    for (const auto& e : fs::directory_iterator(from))
        fs::create_symlink(e.path(), dir / "data/artingame/fescreens/fsh/bdgs" / e.path().filename());
    struct Case {
        const char* name;
        const char* screen;
        int number;
        int (*handler)(ScreenState*, int, uint32_t);
    };
    const Case cases[] = {{"SC02-turn", "SC02", 2, sc02Screen}, {"SC03-ground", "SC03", 3, sc03Screen}};
    const char* golden = getenv("KESTO_FE_GOLDEN");
    const std::string pinfile = std::string(KESTO_TEST_DATA) + "/Frontend/teamchoice.pinned";
    std::string pins = "# SC02 mid-turn and SC03 with its ground picture (make fe-golden), looked at by a person.\n";
    for (const Case& c : cases) {
        uint64_t sums[2] = {0, 1};
        plat::Frame f;
        for (uint64_t& sum : sums) {
            TEAMCHOICE_reset();
            SC02_reset();
            SC03_reset();
            pinnedTicks = 0;
            FE_setScreenHandler(c.number, c.handler);
            setenv("KESTO_FE_START", c.screen, 1);
            FE_resetState();
            capturedFrame.clear();
            run();
            FE_graphics.reducedEffects = 0;
            ASSERT_EQ((int)capturedFrame.size(), FE_WIDTH * FE_HEIGHT) << c.name;
            sum = checksumOf(capturedFrame, f);
        }
        EXPECT_EQ(sums[0], sums[1]) << c.name << ": two runs, one frame";
        char line[64];
        snprintf(line, sizeof line, "%s %016llx\n", c.name, (unsigned long long)sums[0]);
        pins += line;
        if (golden) {
            ASSERT_TRUE(plat::writefile_atomic(std::string(golden) + "/" + c.name + ".png", plat::png_encode(f)));
        } else {
            EXPECT_NE(testutil::readfile(pinfile).find(line), std::string::npos) << line << "not pinned in " << pinfile;
        }
    }
    if (golden) {
        ASSERT_TRUE(plat::writefile_atomic(pinfile, std::vector<uint8_t>(pins.begin(), pins.end())));
    }
    const std::string t = traced();
    EXPECT_NE(t.find("screen SC02 enter"), std::string::npos) << t;
    EXPECT_EQ(t.find("fe missing"), std::string::npos) << t;
}

// ---- The credits mid-scroll, pinned as a person saw them ----

#include "Frontend/screens/fesc77.h"

namespace {

// SC77 on its 90th tick: the text has moved up five lines and 20 pixels.
int sc77Screen(ScreenState* s, int message, uint32_t parameter)
{
    const int r = FESC77(s, message, parameter);
    if (message == FEMSG_TICK_SCREEN && ++pinnedTicks == 90 && FE_graphics.image) {
        capture();
        FE_setExitCode(FE_EXIT_QUIT);
    }
    return r;
}

} // namespace

// The sample credits mid-scroll: headings and names centred, the top line
// half out of the screen, as a person saw them (with KESTO_FE_GOLDEN=DIR
// the picture goes to DIR/SC77-scroll.png and its checksum to the pin
// file).  Two runs draw the same frame.
TEST_F(Runs, TheCreditsMidScroll)
{
    uint64_t sums[2] = {0, 1};
    plat::Frame f;
    for (uint64_t& sum : sums) {
        pinnedTicks = 0;
        FE_setScreenHandler(77, sc77Screen);
        setenv("KESTO_FE_START", "SC77", 1);
        FE_resetState();
        capturedFrame.clear();
        run();
        ASSERT_EQ((int)capturedFrame.size(), FE_WIDTH * FE_HEIGHT);
        sum = checksumOf(capturedFrame, f);
    }
    EXPECT_EQ(sums[0], sums[1]) << "two runs, one frame";
    char line[64];
    snprintf(line, sizeof line, "SC77-scroll %016llx\n", (unsigned long long)sums[0]);
    const std::string pinfile = std::string(KESTO_TEST_DATA) + "/Frontend/credits.pinned";
    if (const char* golden = getenv("KESTO_FE_GOLDEN")) {
        ASSERT_TRUE(plat::writefile_atomic(std::string(golden) + "/SC77-scroll.png", plat::png_encode(f)));
        const std::string pins = "# the credits mid-scroll (make fe-golden), looked at by a person.\n" + std::string(line);
        ASSERT_TRUE(plat::writefile_atomic(pinfile, std::vector<uint8_t>(pins.begin(), pins.end())));
    } else {
        EXPECT_NE(testutil::readfile(pinfile).find(line), std::string::npos) << line << "not pinned in " << pinfile;
    }
    const std::string t = traced();
    EXPECT_NE(t.find("screen SC77 enter"), std::string::npos) << t;
    EXPECT_EQ(t.find("fe missing"), std::string::npos) << t;
}

// ---- The custom team editor with its badge grid open ----

#include "Frontend/screens/fesc34.h"
#include "database/fcdbview.h"
#include "database/loadsave.h"

namespace {

// SC34 over a save with custom team 81 (based on team 7, renamed): on its
// 3rd tick the badge grid opens and its cursor moves right; on the 10th the
// frame drawn last is kept.
int sc34Screen(ScreenState* s, int message, uint32_t parameter)
{
    if (message == FEMSG_PRE_ENTER) {
        SaveImage* image = LOADSAVE_readSaveFile();
        TeamView t, base;
        FCDB_getTeam(&t, 81);
        FCDB_getTeam(&base, 7);
        snprintf(t.name, sizeof t.name, "ROVERS");
        FCDB_putTeam(&t, 81);
        image->customTeams[0] = CustomTeamRecord{65535, 7, {}};
        for (int i = 0; i < 18 && i < base.squadCount; i++)
            image->customTeams[0].squad[i] = base.squad[i];
        LOADSAVE_storeEdits(image);
    }
    const int r = FESC34(s, message, parameter);
    if (message == FEMSG_TICK_SCREEN && ++pinnedTicks == 3) {
        FE_callHandler(s, FEMSG_BUTTON_SELECTED, FEOBJ_id("ED02"));
        SC34_frame(0x4);
    }
    if (message == FEMSG_TICK_SCREEN && pinnedTicks == 10 && FE_graphics.image) {
        capture();
        FE_setExitCode(FE_EXIT_QUIT);
    }
    return r;
}

} // namespace

// The editor with the badge grid open on the second badge, as a person saw
// it (with KESTO_FE_GOLDEN=DIR the picture goes to DIR/SC34-badges.png and
// its checksum to the pin file).
TEST_F(Runs, TheCustomTeamEditorWithItsBadgeGridOpen)
{
    pinnedTicks = 0;
    FE_setScreenHandler(34, sc34Screen);
    setenv("KESTO_FE_START", "SC34", 1);
    FE_resetState();
    capturedFrame.clear();
    run();
    LOADSAVE_freeImage();
    ASSERT_EQ((int)capturedFrame.size(), FE_WIDTH * FE_HEIGHT);
    plat::Frame f;
    char line[64];
    snprintf(line, sizeof line, "SC34-badges %016llx\n", (unsigned long long)checksumOf(capturedFrame, f));
    const std::string pinfile = std::string(KESTO_TEST_DATA) + "/Frontend/custom.pinned";
    if (const char* golden = getenv("KESTO_FE_GOLDEN")) {
        ASSERT_TRUE(plat::writefile_atomic(std::string(golden) + "/SC34-badges.png", plat::png_encode(f)));
        const std::string pins = "# the custom team editor's badge grid (make fe-golden), looked at by a person.\n" +
                                 std::string(line);
        ASSERT_TRUE(plat::writefile_atomic(pinfile, std::vector<uint8_t>(pins.begin(), pins.end())));
    } else {
        EXPECT_NE(testutil::readfile(pinfile).find(line), std::string::npos) << line << "not pinned in " << pinfile;
    }
    EXPECT_EQ(traced().find("fe missing"), std::string::npos);
}
