// The runners over recording fakes: the front end's match and the command
// file's game in their order, restart, a linked game's meetings, the
// closing movie's condition and the timer on every way out.
#include "sessionfixture.h"

#include <cstdlib>
#include <cstring>

#include "system/ctrl.h"
#include "system/rand.h"
#include "system/sesslink.h"
#include "system/setup.h"
#include "system/trace.h"
#include "testutil.h"

namespace sessiontest {
namespace {

class SessionRunners : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        aifiles();
        world.files["dataingame\\fceng.bin"] = "language";
        for (const char* f : {"dataingame\\fcdbeng.dbi", "dataingame\\fcdbteng.dbi", "dataingame\\fcdbpeng.dbi"})
            world.files[f] = f;
        // Short periods keep the runs quick: 50 steps each, and the match ends after period 1, so
        // a full match starts periods 0 and 1.
        world.periodsteps = 50;
        world.lastperiod = 1;
        // Static, so that the captureless lambda can use it. It goes back to 100 for each test and
        // rises with each draw, which lets a test tell from a match_start line which draw seeded
        // it.
        static uint32_t seeds;
        seeds = 100;
        sessionio.clockseed = [] { return seeds++; };
        ShellServices& s = shellservices;
        s.REPLAY_create = [](uint32_t size, uint32_t) { L("REPLAY_create " + std::to_string(size)); return 1; };
        s.REPLAY_destroy = [] { L("REPLAY_destroy"); };
        s.REPLAY_reset = [] { L("REPLAY_reset"); };
        s.CAM_loadScript = [] { L("CAM_loadScript"); };
        s.CAM_initPitch = [](int32_t n) { L("CAM_initPitch " + std::to_string(n)); };
        s.CAM_unhookEvents = [] { L("CAM_unhookEvents"); };
        s.AUD_matchsetup = [] { L("AUD_matchsetup"); };
        s.AUD_matchfree = [] { L("AUD_matchfree"); };
        s.AEV_free = [] { L("AEV_free"); };
        s.IGPOPUP_close = [] { L("IGPOPUP_close"); };
        SessionServices& v = sessionservices;
        v.WORLD_setTeamNames = [](int h, int a) { L("WORLD_setTeamNames " + std::to_string(h) + "," + std::to_string(a)); };
        // The same teams, 9 and 12, that the tests pass to SESSION_rungame, so both runners are
        // expected to name the same sides.
        v.teamId = [](int side) { return side ? 12 : 9; };
        v.FE_cameraSetting = [] { return 0x0E; };
        v.KIT_handleEvent = [](int ev) { L("KIT_handleEvent " + std::to_string(ev)); };
        v.AUD_musicfadeout = [](int p) { L("AUD_musicfadeout " + std::to_string(p)); };
        v.FE_setFullFade = [](int level) { L("FE_setFullFade " + std::to_string(level)); };
        // The flags are read from the fake world at the time of the call, so a test can change
        // them between runs without binding the service again.
        v.sideDecidingFlags = [](int side) { return side ? w->decidingaway : w->decidinghome; };
        DatabaseServices& d = dbservices;
        // Emptied first, so that database services not given here are null for every test.
        d = DatabaseServices{};
        d.FCLG_strings = 1900;
        d.FCLG_reserveIndex = [](int n, int) { L("FCLG_reserveIndex " + std::to_string(n)); return 1; };
        d.FCLG_buildIndex = [](const void*, uint32_t) { L("FCLG_buildIndex"); return 1; };
        d.FCLG_freeIndex = [] { L("FCLG_freeIndex"); return 1; };
        d.FCDB_init = [](int, int, int, int, int, int, int, int) { L("FCDB_init"); return 1u; };
        d.FCDB_attachImages = [](const void*, uint32_t, const void*, uint32_t, const void*, uint32_t) {
            L("FCDB_attachImages");
            return 1;
        };
        d.FCDB_free = [] { L("FCDB_free"); };
        d.FCDB_freeStats = [] { L("FCDB_freeStats"); };
        d.TOURN_prepareCommandMatch = [](int kind, int h, int a, char*, int) {
            L("TOURN_prepareCommandMatch " + std::to_string(kind) + "," + std::to_string(h) + "," + std::to_string(a));
            return 1;
        };
        // Capturing starts last and ends first in TearDown, so what the runners print can be
        // examined and does not mix with the test report.
        testing::internal::CaptureStdout();
    }
    void TearDown() override
    {
        out = testing::internal::GetCapturedStdout();
        SessionFixture::TearDown();
    }
    std::string stdoutnow()
    {
        // Reading the captured text also ends the capture, so it is added to what was read before
        // and a new capture is started. The result is the whole output since SetUp, not just the
        // newest part.
        out += testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return out;
    }
    // Finds every place where a call was logged, for checks that need its second occurrence or an
    // exact count.
    std::vector<int> positions(const std::string& s)
    {
        std::vector<int> at;
        for (size_t i = 0; i < world.log.size(); ++i)
            if (world.log[i] == s)
                at.push_back((int)i);
        return at;
    }
    std::string out;
};

TEST_F(SessionRunners, TheFrontEndsMatchInItsOrder)
{
    world.choices = {CHOICE_CLOSED};   // the half-time statistics
    EXPECT_EQ(SESSION_runfe(), 1);     // the countdown after the final statistics
    // These calls must come in this order, but others may lie between them. The objects are
    // created before the timer is added, and the sound is set up after it; the command file's game
    // orders these differently.
    const std::vector<std::string> order = {
        "FCLG_reserveIndex 1900", "load dataingame\\fceng.bin", "FCLG_buildIndex", "REPLAY_create 131072",
        "match_init", "CAM_loadScript", "CAM_initPitch 16", "WORLD_setTeamNames 9,12", "GFONT_create", "addtimer",
        "AUD_matchsetup", "startperiod 0", "startperiod 1", "AUD_musicfadeout 100", "removetimer", "FCLG_freeIndex",
        "REPLAY_destroy", "IGPOPUP_close", "AEV_free", "AUD_matchfree"};
    int last = -1;
    for (const std::string& s : order) {
        const int at = indexof(s);
        EXPECT_GT(at, last) << s;
        // Keeping the larger position means one misplaced call is reported by itself and does not
        // loosen the check on those after it. A call that was not made has position -1 and fails
        // too.
        last = std::max(last, at);
    }
    EXPECT_EQ(sessiondata.savedcamera[0], 3);
    EXPECT_EQ(sessiondata.savedcamera[1], 2);
    EXPECT_EQ(sessiondata.sessionquit, 1);
    EXPECT_EQ(sessionstate.inmatch, 0);
    // The progress lines are searched for as one block, so they must follow each other with
    // nothing printed between them.
    EXPECT_NE(stdoutnow().find("Loading Database\nCreating replay buffer\nInitialising AI\nIntialising replays\n"
                               "Intialising camera\nIntialising AI game\nAllocating game data\n"),
              std::string::npos)
        << out;
}

TEST_F(SessionRunners, ARestartBeginsAtPeriodZeroWithANewSeed)
{
    world.escapeat[20] = 1;
    // After the restart the script's Escape comes again: close that pause
    // menu, then the half-time statistics.
    world.choices = {-1, CHOICE_RESTART, CHOICE_CLOSED, CHOICE_CLOSED};
    SESSION_runfe();
    // Two starts of period 0 show that the restart went back to the beginning and did not carry on
    // with period 1.
    EXPECT_EQ(positions("startperiod 0").size(), 2u);
    const int restart = positions("startperiod 0")[1];
    EXPECT_GT(indexof("KIT_handleEvent 50"), indexof("REPLAY_reset"));
    EXPECT_LT(indexof("KIT_handleEvent 50"), restart);
    // Set-up, start, restart: each draws its own seed.
    EXPECT_GE(indexof("match_start 100"), 0);
    EXPECT_GE(indexof("match_start 101"), 0);
    // Seed 102 is the third draw. Together with the checks around it this fixes the restart's
    // order: the match is started again with the new seed, the replay is reset, the kits get event
    // 50 and period 0 begins.
    EXPECT_GT(indexof("match_start 102"), positions("startperiod 0")[0]);
    EXPECT_LT(indexof("match_start 102"), indexof("REPLAY_reset"));
    // The match sound is set up once for the first start and once more for the restart.
    EXPECT_EQ(positions("AUD_matchsetup").size(), 2u);

    // Under packet capture the restart's seed is 0 too.
    world.log.clear();
    world.total = 0;
    gamesettings.writepackets = 1;
    world.choices = {-1, CHOICE_RESTART, CHOICE_CLOSED, CHOICE_CLOSED};
    SESSION_runfe();
    // The set-up, the start and the restart each start the engine, and with packets being written
    // each of the three must use 0 in place of the clock's seed.
    EXPECT_EQ(positions("match_start 0").size(), 3u);
}

TEST_F(SessionRunners, ALinkedGameMeetsBeforeEveryPeriod)
{
    // The lambda below cannot capture, so it reaches the log through this static pointer.
    static std::vector<std::string>* log;
    log = &world.log;
    inputservices.COMM_isnetgame = [] { return 1; };
    inputservices.COMM_command = [](int c, void*, int) {
        if (c == 18)
            log->push_back("COMM_command 18");
        return c == 23 ? 1 : 0;
    };
    world.choices = {CHOICE_CLOSED};
    SESSION_runfe();
    const std::vector<int> meet = positions("COMM_command 18");
    // One meeting for each of the two periods. This must stop the test on failure, as the next
    // lines index both positions.
    ASSERT_EQ(meet.size(), 2u);
    // The meeting is the call directly before the period starts, with nothing logged in between.
    EXPECT_EQ(world.log[(size_t)meet[0] + 1], "startperiod 0");
    EXPECT_EQ(world.log[(size_t)meet[1] + 1], "startperiod 1");
}

// A linked front-end match's period lines give the steps a second over
// the time since its periods began, not since the clock's own start (a
// machine up for six hours).
TEST_F(SessionRunners, ALinkedFrontEndMatchsPeriodLinesRateItsOwnTime)
{
    testutil::TempDir dir;
    setenv("KESTO_TRACE", (dir / "trace.txt").c_str(), 1);
    // Closes a trace that may already be open, so that the next line written opens the file just
    // named. The second close, after the run, finishes the file before it is read.
    TRACE_close();
    inputservices.COMM_isnetgame = [] { return 1; };
    inputservices.COMM_command = [](int c, void*, int) { return c == 23 ? 1 : 0; };
    // The clock starts at 21,600,000 ms. A rate taken from the clock's zero would be close to
    // nothing: 100 steps over six hours is about 0.005 a second.
    world.now = 6u * 3600 * 1000;
    const uint32_t begun = world.now;
    world.choices = {CHOICE_CLOSED};
    SESSION_runfe();
    TRACE_close();
    unsetenv("KESTO_TRACE");
    const std::string trace = testutil::readfile(dir / "trace.txt");
    // The last such line is taken, as it covers the longest stretch of play. The rate is the
    // number after its semicolon.
    const size_t at = trace.rfind("net period 1 ");
    ASSERT_NE(at, std::string::npos) << trace;
    const std::string line = trace.substr(at, trace.find('\n', at) - at);
    const double rate = std::atof(line.substr(line.find("; ") + 2).c_str());
    ASSERT_GT(world.now, begun);
    // The divisor covers the whole run, set-up included, so it is no shorter than the time since
    // the periods began and the quotient is a lower bound for the printed rate. The 0.05 allows
    // for a rate rounded to one decimal.
    EXPECT_GE(rate, sessionstate.framecounter * 1000.0 / (world.now - begun) - 0.05) << line;
}

TEST_F(SessionRunners, TheClosingMovieOnlyAfterTheLastLeagueMatchOfBothSidesPlayedToTheEnd)
{
    struct Case {
        int32_t matchtype;
        uint32_t home, away;
        int quit;
        int plays;
    };
    // The first row meets every condition: match type 5, bit 0x200 on both sides, and no quit. Its
    // away flags are 0x201, so the bit is tested and not the whole value. Each later row breaks
    // one condition and must play nothing.
    static const Case CASES[] = {
        {5, 0x200, 0x201, 0, 1}, {5, 0x200, 0x000, 0, 0}, {5, 0x000, 0x200, 0, 0},
        {5, 0x200, 0x200, 1, 0}, {4, 0x200, 0x200, 0, 0}, {0, 0x200, 0x200, 0, 0},
    };
    for (const Case& c : CASES) {
        world.log.clear();
        world.panels.clear();
        world.total = 0;
        world.controlled[0] = 0;   // no banner
        world.decidinghome = c.home;
        world.decidingaway = c.away;
        // SESSION_setup is not run here: the type stays as set.
        matchsettings.matchtype = c.matchtype;
        matchsettings.halflength = 1;
        world.choices = {CHOICE_CLOSED, -1, CHOICE_CLOSED};
        // The cases share one fixture, so the Q scripted for the fourth row has to be taken out
        // again before the later ones.
        world.qat.clear();
        if (c.quit)
            world.qat[10] = 1;
        SESSION_runfe();
        EXPECT_EQ(countof(std::string("playmovie ") + SESSION_COMPLETEMOVIE), c.plays)
            << c.matchtype << " " << c.home << " " << c.away << " " << c.quit;
        if (c.plays) {
            // The screen is put to full fade immediately before the movie, with no other logged
            // call between the two.
            EXPECT_EQ(indexof("FE_setFullFade 255") + 1, indexof(std::string("playmovie ") + SESSION_COMPLETEMOVIE));
        }
    }
}

TEST_F(SessionRunners, TheTimerIsRemovedOnEveryWayOut)
{
    struct Case {
        const char* missing;
        int game;
    };
    // The rows stop the run at different stages. The front end loads its files before it adds the
    // timer, so a missing file there leaves no timer to remove. The command file's game adds the
    // timer before the AI files, so without aiseqs.tbi it fails with the timer running.
    static const Case CASES[] = {
        {nullptr, 0},
        {"dataingame\\moai.viv", 0},
        {"dataingame\\fceng.bin", 0},
        {nullptr, 1},
        {"dataingame\\aiseqs.tbi", 1},
        {"dataingame\\fcdbteng.dbi", 1},
    };
    for (const Case& c : CASES) {
        world.log.clear();
        world.panels.clear();
        world.total = 0;
        world.choices = {CHOICE_CLOSED};
        // The whole file table is copied and put back, so a file removed for one row is there
        // again for the next.
        std::map<std::string, std::string> saved = world.files;
        if (c.missing)
            world.files.erase(c.missing);
        const int st = c.game ? SESSION_rungame(1, 9, 12) : SESSION_runfe();
        world.files = saved;
        // Status 3 must come exactly when a file is missing: a complete run may not return it, and
        // a failed one may not return anything else.
        EXPECT_EQ(st == 3, c.missing != nullptr) << (c.missing ? c.missing : "none");
        // Equal counts cover both outcomes: none added and none removed, or one of each.
        EXPECT_EQ(countof("addtimer"), countof("removetimer")) << (c.missing ? c.missing : "none");
        EXPECT_EQ(world.loads, world.unloads) << (c.missing ? c.missing : "none");
        EXPECT_EQ(sessionstate.inmatch, 0);
        world.loads = world.unloads = 0;
    }
}

TEST_F(SessionRunners, TheCommandFilesGameInItsOrder)
{
    world.choices = {CHOICE_CLOSED};
    EXPECT_EQ(SESSION_rungame(1, 9, 12), 1);
    // Unlike the front end's match, the timer is added before the engine's set-up and the objects
    // are created after the match sound. The database is loaded by this runner itself, and freed
    // by it at the end.
    const std::vector<std::string> order = {
        "FCDB_init", "load dataingame\\fcdbeng.dbi", "load dataingame\\fceng.bin", "FCDB_attachImages",
        "TOURN_prepareCommandMatch 0,9,12", "REPLAY_create 131072", "addtimer", "match_init", "CAM_initPitch 16",
        "AUD_matchsetup", "GFONT_create", "startperiod 0", "startperiod 1", "removetimer", "FCDB_free",
        "FCDB_freeStats"};
    int last = -1;
    for (const std::string& s : order) {
        const int at = indexof(s);
        EXPECT_GT(at, last) << s;
        last = std::max(last, at);
    }
    EXPECT_EQ(countof("AUD_matchsetup"), 1);
    // The front end's match fades its music and prints progress lines; this runner does neither.
    EXPECT_EQ(countof("AUD_musicfadeout 100"), 0);
    EXPECT_EQ(stdoutnow().find("Loading Database"), std::string::npos) << "no progress lines";
}

TEST_F(SessionRunners, WithoutTheDatabaseTheGameSaysSoAndPlaysNothing)
{
    dbservices = DatabaseServices{};
    // A database that is absent altogether gives 0 and a printed line, where a missing database
    // file gives status 3. The run ends before the engine and the timer are touched, so there is
    // nothing to undo.
    EXPECT_EQ(SESSION_rungame(1, 9, 12), 0);
    EXPECT_NE(stdoutnow().find("the football database is not built in"), std::string::npos);
    EXPECT_EQ(indexof("match_init"), -1);
    EXPECT_EQ(indexof("addtimer"), -1);
}

// The commentary's name test: the game's two sides, eleven names each, the
// next one on a key going down; in game time, since the wait moves the
// game clock.  The key is down from 400 to 800 ms of every 800.
class SessionNameTest : public SessionRunners {
protected:
    void SetUp() override
    {
        SessionRunners::SetUp();
        // Static, so the lambda can read it without capturing. The member pointer lets a test turn
        // the switch off after SetUp has run.
        static int on;
        on = 1;
        nametest = &on;
        shellservices.AEV_nametestbed = [] { return on; };
        shellservices.AUD_update = [] { ++w->presents; };
        SessionServices& v = sessionservices;
        // The name tells the side and the place, and the id is 100 * side + place + 1: home has 1
        // to 11 and away 101 to 111. Place 4 answers -1 on either side, but still gets a name.
        v.nametestplayer = [](int side, int n, char* name, int size) {
            snprintf(name, size_t(size), "P%d.%d", side, n);
            return n == 4 ? -1 : 100 * side + n + 1;   // one empty place
        };
        v.AUD_saynamealone = [](int id, int mode) {
            L("say " + std::to_string(id) + "," + std::to_string(mode));
            // The time of each name is kept beside the log, since the log holds no times and the
            // test has to match names to key presses.
            saidat.push_back(w->now);
            return 1;
        };
        v.WORLD_showMessageScreen = [](const char* text) { shown.push_back(text); };
        // With this rule the key is down at 1500 ms, as 1500 / 400 is 3 and odd. It comes up at
        // 1600 and goes down again at 2000.
        sessionio.anykeydown = [] { return (w->now / 400) % 2 ? 1 : 0; };
        sessionio.flushkeys = [] { L("flushkeys"); };
        // These two are static members and outlive a test, so the last test's entries must be
        // dropped.
        saidat.clear();
        shown.clear();
        world.now = 1500;   // a key held when the first name comes
        world.choices = {CHOICE_CLOSED};
    }
    static inline std::vector<uint32_t> saidat;
    static inline std::vector<std::string> shown;
    int* nametest = nullptr;
};

TEST_F(SessionNameTest, EveryPlayersNameIsSaidAndShownUntilAKeyGoesDown)
{
    EXPECT_EQ(SESSION_rungame(1, 9, 12), 1);
    // Two sides of eleven. Later checks index up to the last entry, so a wrong count has to stop
    // the test here.
    ASSERT_EQ(saidat.size(), 22u);
    std::vector<std::string> said;
    for (const std::string& e : world.log)
        if (e.rfind("say ", 0) == 0)
            said.push_back(e);
    EXPECT_EQ(said[0], "say 1,0");
    // Entry 4 is the home side's empty place and entry 11 the away side's first, since the home
    // side is finished before the away side begins.
    EXPECT_EQ(said[4], "say -1,0") << "an empty place waits as well";
    EXPECT_EQ(said[11], "say 101,0");
    EXPECT_EQ(said[21], "say 111,0");
    // The key held when the test starts does not pass the first name.
    EXPECT_GE(saidat[1], 2000u);
    for (size_t i = 1; i < saidat.size(); ++i) {
        // The start of the press that a name belongs to. A name said at 2010 gives 2010 / 800 *
        // 800 + 400 = 2000, and it must follow that start by less than 33 ms.
        const uint32_t down = saidat[i] / 800 * 800 + 400;
        EXPECT_TRUE(saidat[i] >= down && saidat[i] - down < 33) << i << ": " << saidat[i];
        // Numbers the key's cycles: a name at 2010 lies in cycle 2 and one at 1500 in cycle 1.
        // Consecutive names must be exactly one cycle apart, so no press is missed or used twice.
        EXPECT_EQ((saidat[i] - 400) / 800, (saidat[i - 1] - 400) / 800 + 1) << i << ": one press, one name";
    }
    EXPECT_NE(std::find(shown.begin(), shown.end(), "P0.0"), shown.end());
    EXPECT_EQ(shown.back(), "P1.10");
    // The last name is shown again and again while the test waits for a key, not once when it is
    // said.
    EXPECT_GE(std::count(shown.begin(), shown.end(), "P1.10"), 10) << "shown every frame of the wait";
    // The presses are dropped before the kick-off.
    EXPECT_GT(indexof("flushkeys"), indexof("say 111,0"));
    EXPECT_LT(indexof("flushkeys"), indexof("startperiod 0"));
    // The names go through the message screen, so the test may begin only after the presentation
    // objects have been created.
    EXPECT_GT(indexof("say 1,0"), indexof("GFONT_create"));
}

TEST_F(SessionNameTest, NoTestWithoutItsSwitchOrInTraining)
{
    *nametest = 0;
    EXPECT_EQ(SESSION_rungame(1, 9, 12), 1);
    EXPECT_TRUE(saidat.empty());
    EXPECT_EQ(indexof("flushkeys"), -1);

    *nametest = 1;
    // The second half turns the switch on again but runs a drill, so the empty list now depends on
    // training alone.
    world.log.clear();
    world.total = 0;
    sessionengine.trainsetup = [](int, int, int, int, int) {};
    matchsettings.matchtype = 1;
    // With a period this long the drill does not end by itself; the scripted Q on the next line is
    // what lets the runner return.
    world.periodsteps = 1 << 30;
    world.qat[40] = 1;
    EXPECT_EQ(SESSION_runtraining(1, 9, 12, 0), 1);
    EXPECT_TRUE(saidat.empty());
}

} // namespace
} // namespace sessiontest

namespace sessiontest {
namespace {

class SessionTraining : public SessionRunners {
protected:
    void SetUp() override
    {
        SessionRunners::SetUp();
        // The five arguments are logged in the order they come, so the checks below can compare
        // the drill kind and both sides' numbers as one string.
        sessionengine.trainsetup = [](int k, int h, int hk, int a, int ak) {
            L("train_setup " + std::to_string(k) + "," + std::to_string(h) + "," + std::to_string(hk) + "," +
              std::to_string(a) + "," + std::to_string(ak));
        };
        sessionengine.trainrestart = [] { L("train_restart"); };
        // The practice screen's counts, 5 for home and 3 for away. The tests tell by them how each
        // runner turns the counts into a drill.
        sessionservices.FE_practiceCounts = [](int* h, int* a) {
            *h = 5;
            *a = 3;
        };
        matchsettings.matchtype = 1;
        world.periodsteps = 1 << 30;   // a drill has no end of its own
        world.qat[40] = 1;             // it is left with Q
    }
};

TEST_F(SessionTraining, TheFrontEndsDrillIsSetUpBeforeTheObjectsAndRepeatsUntilLeft)
{
    EXPECT_EQ(SESSION_runfetraining(), 1);
    // A drill uses neither the match's pitch camera nor a period start; the engine's own training
    // set-up and restart take their place.
    EXPECT_EQ(indexof("CAM_initPitch 16"), -1);
    EXPECT_EQ(indexof("startperiod 0"), -1);
    EXPECT_LT(indexof("CAM_loadScript"), indexof("addtimer"));
    // The front end's drill uses one player fewer on each side than the practice counts: 5 and 3
    // become 4 and 2.
    EXPECT_LT(indexof("AUD_matchsetup"), indexof("train_setup 2,4,1,2,1"));
    EXPECT_LT(indexof("train_restart"), indexof("GFONT_create"));
    EXPECT_EQ(countof("AUD_musicfadeout 100"), 0);
    EXPECT_EQ(countof("addtimer"), countof("removetimer"));
    EXPECT_EQ(stdoutnow().find("Loading Database"), std::string::npos);

    // The front end's drill kind sets up the fixed drill; a restart sets
    // it up again, without the popups' reset.
    world.log.clear();
    world.total = 0;
    // Replaces the whole script, so the Q at 40 is gone. Leaving at 60 gives the restart asked for
    // at 20 time to happen first.
    world.qat = {{60, 1}};
    world.escapeat[20] = 1;
    world.choices = {-1, CHOICE_RESTART, CHOICE_CLOSED};
    // With kind 1 the drill is 3,10,1,10,1 and the practice counts of 5 and 3 play no part in it.
    sessionservices.FE_trainingKind = [] { return 1; };
    EXPECT_EQ(SESSION_runfetraining(), 1);
    // Once for the first start and once for the restart, so the drill is set up anew and not just
    // continued.
    EXPECT_EQ(countof("train_setup 3,10,1,10,1"), 2);
    EXPECT_EQ(countof("IGPOPUP_reset"), 0);
    // A match restart sends the kits event 50; a drill's restart must not.
    EXPECT_EQ(countof("KIT_handleEvent 50"), 0);
}

TEST_F(SessionTraining, TheCommandFilesDrillRunsOnceWithTheCountsAsGiven)
{
    EXPECT_EQ(SESSION_runtraining(1, 9, 12, 0), 1);
    // The command file's drill prepares its teams with kind 2, where the command file's game uses
    // kind 0.
    EXPECT_GE(indexof("TOURN_prepareCommandMatch 2,9,12"), 0);
    // Here the counts go through unchanged as 5 and 3, unlike in the front end's drill.
    EXPECT_GE(indexof("train_setup 2,5,1,3,1"), 0);
    EXPECT_LT(indexof("REPLAY_create 131072"), indexof("addtimer"));
    EXPECT_LT(indexof("CAM_loadScript"), indexof("addtimer"));
    EXPECT_GE(indexof("FCDB_free"), 0);
    EXPECT_EQ(countof("addtimer"), countof("removetimer"));
}

// The game mode chooses the runner (the front end's by its match type),
// and every session ends with its score and hash when asked.
TEST_F(SessionTraining, TheGameModeChoosesTheRunnerAndEverySessionPrintsItsResult)
{
    struct Case {
        uint32_t mode;
        int32_t matchtype;
        const char* marks;   // a call only that runner makes
    };
    // The match types are chosen against the mode outside the front end: the game mode has type 1
    // and the training modes type 0, and the mode still decides. In the front end, type 0 plays a
    // match and type 1 a drill.
    const Case cases[] = {
        {GAMEMODE_FE, 0, "startperiod 0"},
        {GAMEMODE_FE, 1, "train_setup 2,4,1,2,1"},
        {GAMEMODE_GAME, 1, "TOURN_prepareCommandMatch 0,9,12"},
        {GAMEMODE_TRAINING, 0, "TOURN_prepareCommandMatch 2,9,12"},
        {GAMEMODE_TRAINING_PK, 0, "TOURN_prepareCommandMatch 2,9,12"},
    };
    setenv("KESTO_MATCH_HASH", "1", 1);
    gamesettings.hometeam = 9;
    gamesettings.awayteam = 12;
    for (const Case& c : cases) {
        world.log.clear();
        world.total = 0;
        // Q ends each session, since a drill would otherwise not finish.
        world.qat = {{40, 1}};
        sessiondata.sessionquit = 1;
        gamesettings.gamemode = c.mode;
        matchsettings.matchtype = c.matchtype;
        // stdoutnow returns everything printed since SetUp, so its length here marks where this
        // case's output begins.
        const size_t before = stdoutnow().size();
        EXPECT_EQ(SETUP_runsession(), 0) << c.marks;
        EXPECT_GE(indexof(c.marks), 0) << c.mode << "," << c.matchtype;
        const std::string printed = stdoutnow().substr(before);
        // The score and the hash must come on consecutive lines. The hash itself is not compared.
        EXPECT_NE(printed.find("\nresult 1-0\nhash "), std::string::npos) << c.marks << printed;
    }
    // The environment belongs to the whole process, so later tests would print their results too
    // if this stayed set.
    unsetenv("KESTO_MATCH_HASH");
}

// The command file's linked game over faked network entries: the link
// first, the host's teams and options after the exchange, pad 0 by
// machine number; a link that cannot be made, linked play the exchange
// ended, and a machine lost in the match.
class SessionLinkedGame : public SessionRunners {
protected:
    void SetUp() override
    {
        SessionRunners::SetUp();
        gamesettings.linkasked = 1;
        gamesettings.multiplayer = 0;
        gamesettings.networkrole = 2;
        // The link's state is static, as the fakes cannot capture, and has to be put back for each
        // test. An abort step of -1 matches no step of the run.
        linked = 0;
        hostids = 0;
        abortat = -1;
        secondprepare = 0;
        SessionServices& v = sessionservices;
        v.COMM_openroad = [](int link, int host, char* names, int size, char*, int) {
            L("COMM_openroad " + std::to_string(link) + "," + std::to_string(host));
            snprintf(names, (size_t)size, "HOST,CLIENT");
            // From here on the other network entries answer as in a linked game, with machine 1 of
            // 2, until the session is ended.
            linked = 1;
            return 1;
        };
        v.COMM_exchangestart = [] {
            L("COMM_exchangestart");
            // After the exchange the fake teamId answers 4 and 2 in place of 9 and 12, as if the
            // host's choice had arrived.
            hostids = 1;
            matchsettings.halflength = 3;   // the host's
            return 1;
        };
        v.COMM_seed = [] { return 77u; };
        // Reports the abort at one chosen step, and only while linked, so ending the session also
        // ends the report.
        v.COMM_isaborted = [] { return (int)(w->total == abortat && linked); };
        v.COMM_endsession = [] {
            L("COMM_endsession");
            linked = 0;
        };
        v.COMM_clearabort = [] {};
        v.teamId = [](int side) { return hostids ? (side ? 2 : 4) : (side ? 12 : 9); };
        inputservices.COMM_isnetgame = [] { return linked; };
        inputservices.COMM_machine = [] { return linked ? 1 : 0; };
        inputservices.COMM_machinecount = [] { return linked ? 2 : 1; };
        // Command 11 answers 8, the number expected as the error bits in the lost link's message.
        inputservices.COMM_command = [](int c, void*, int) { return c == 11 ? 8 : c == 23 ? 1 : 0; };
        // A second preparation, made after the exchange, draws a random number and overwrites two
        // settings. The test can then see which generator it ran on and which of the changes the
        // runner keeps.
        dbservices.TOURN_prepareCommandMatch = [](int kind, int h, int a, char*, int) {
            L("TOURN_prepareCommandMatch " + std::to_string(kind) + "," + std::to_string(h) + "," + std::to_string(a));
            if (hostids) {
                secondprepare = RAND_next();
                matchsettings.halflength = 9;
                matchsettings.fixtureflags = 0x2;
            }
            return 1;
        };
        // The pads' sides are global state, so they are reset before and after each test.
        CTRL_reset();
        world.choices = {CHOICE_CLOSED};
        testing::internal::CaptureStderr();
    }
    void TearDown() override
    {
        // The error output is taken before the base class tears down, in the reverse order of
        // SetUp.
        err = testing::internal::GetCapturedStderr();
        CTRL_reset();
        SessionRunners::TearDown();
    }
    std::string stderrnow()
    {
        // Works as stdoutnow does: reading ends the capture, so the text is added up and a new
        // capture begins.
        err += testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        return err;
    }
    static inline int linked, hostids, secondprepare;
    static inline int64_t abortat;
    std::string err;
};

TEST_F(SessionLinkedGame, TheHostsTeamsAndOptionsWithPadZeroByMachineNumber)
{
    matchsettings.fixtureflags = 0;
    CTRL_setlocalside(1, TEAM_HOME);   // CONTROLLER2_SIDE: no effect in a linked game
    const int result = SESSION_rungame(1, 9, 12);
    EXPECT_EQ(result, 1);
    int last = -1;
    // The teams are prepared twice: first with the command file's 9 and 12, before the exchange,
    // then with the host's 4 and 2. The names shown must be the host's.
    for (const char* s : {"COMM_openroad 0,0", "TOURN_prepareCommandMatch 0,9,12", "COMM_exchangestart",
                                 "TOURN_prepareCommandMatch 0,4,2", "WORLD_setTeamNames 4,2", "startperiod 0"}) {
        const int at = indexof(s);
        EXPECT_GT(at, last) << s;
        last = std::max(last, at);
    }
    // The host's settings stay; what the teams decide comes with them.
    EXPECT_EQ(matchsettings.halflength, 3);
    EXPECT_EQ(matchsettings.fixtureflags, 0x2u);
    // The sides were prepared on the generator seeded with the agreed seed.
    RAND_seed(77);
    // Seeding with the agreed 77 and drawing once must give the number drawn in the second
    // preparation. Otherwise the two machines could prepare different sides.
    EXPECT_EQ((uint32_t)secondprepare, RAND_next());
    for (int slot = 0; slot < CTRL_SLOTS; slot++) {
        // A slot is machine * CTRL_PADS + pad. Pad 0 of an even machine plays home and of an odd
        // one away, so slot 0 is home and slot CTRL_PADS away; the other pads have no side.
        const int want = slot % CTRL_PADS ? TEAM_NONE : (slot / CTRL_PADS) % 2 ? TEAM_AWAY : TEAM_HOME;
        EXPECT_EQ(SESSION_linkedslotside(slot), want) << slot;
        EXPECT_EQ(CTRL_getteam(slot), want) << slot;
    }
    EXPECT_NE(stdoutnow().find("Kesto: linked over the network as machine 1 of 2 (HOST,CLIENT)\n"), std::string::npos);
    const std::string said = stderrnow();
    // The session ends with its network counts on the error output, and they are all 0 as nothing
    // went wrong here.
    EXPECT_NE(said.find("net dropped 0 garbage 0 resent 0\n"), std::string::npos) << said;
    EXPECT_NE(said.find("net lag average "), std::string::npos) << said;
}

TEST_F(SessionLinkedGame, ALinkThatCannotBeMadeEndsTheRunWithStatusThree)
{
    struct Case {
        uint32_t multiplayer;
        bool bound;
        const char* text;
    } cases[] = {
        {2, true, "no link over the serial cable: the other machine did not answer on the serial cable"},
        {1, true, "no link over a modem line: the other machine did not answer"},
        {3, true, "MULTIPLAYER: names no link"},
        {0, false, "the network session is not built in"},
    };
    for (const Case& c : cases) {
        world.log.clear();
        gamesettings.multiplayer = c.multiplayer;
        sessionservices.COMM_openroad = nullptr;
        // The service stays null for the row that is not bound, which must be reported as a
        // session that is not built in.
        if (c.bound)
            sessionservices.COMM_openroad = [](int, int, char*, int, char* why, int size) {
                snprintf(why, (size_t)size, "the other machine did not answer on the serial cable");
                return 0;
            };
        EXPECT_EQ(SESSION_rungame(1, 9, 12), SESSION_CANNOTRUN) << c.text;
        EXPECT_NE(std::string(SESSION_failtext()).find(c.text), std::string::npos) << SESSION_failtext();
        // The failure comes before the teams are prepared and the engine is set up, as the link is
        // the first thing made.
        EXPECT_EQ(indexof("TOURN_prepareCommandMatch 0,9,12"), -1) << c.text;
        EXPECT_EQ(indexof("match_init"), -1) << c.text;
    }
}

TEST_F(SessionLinkedGame, LinkedPlayTheExchangeEndedGoesOnHereAlone)
{
    // The exchange reports success but the link is gone afterwards, so the runner has to ask again
    // whether the game is linked and not go by this result.
    sessionservices.COMM_exchangestart = [] {
        linked = 0;   // the host's teams were refused
        return 1;
    };
    CTRL_setlocalside(0, TEAM_AWAY);
    SESSION_rungame(1, 9, 12);
    // With no link left there is no second preparation, and the teams stay those of the command
    // file.
    EXPECT_EQ(countof("TOURN_prepareCommandMatch 0,9,12"), 1);
    EXPECT_GE(indexof("WORLD_setTeamNames 9,12"), 0);
    // Pad 0 would be home for machine 0 in a linked game; away shows that the local setting is in
    // force again.
    EXPECT_EQ(CTRL_getteam(0), TEAM_AWAY) << "the command file's pad sides";
    EXPECT_NE(stderrnow().find("linked play ended at the match start"), std::string::npos);
}

TEST_F(SessionLinkedGame, AMachineLostInTheMatchGoesOnHereToTheEnd)
{
    // The link drops at step 20, inside the first period of 50 steps, so period 1 can start only
    // if play goes on without the other machine.
    abortat = 20;
    const int result = SESSION_rungame(1, 9, 12);
    EXPECT_EQ(result, 1);
    const int lost = indexof("COMM_endsession");
    ASSERT_GE(lost, 0);
    EXPECT_GT(indexof("startperiod 1"), lost) << "the match plays on";
    const std::string said = stderrnow();
    EXPECT_NE(said.find("the link was lost (error bits 8); the match goes on on this machine"), std::string::npos)
        << said;
    // The network counts are still printed at the end although the session was closed in the
    // middle of the match.
    EXPECT_NE(said.find("net dropped "), std::string::npos) << said;
}

// The input lag the network session measured, reset as the periods begin,
// is what the exit line says.
TEST_F(SessionLinkedGame, TheExitLineSaysTheSessionsInputLag)
{
    static int resets;
    resets = 0;
    sessionservices.COMM_inputlagreset = [] { resets++; };
    sessionservices.COMM_inputlag = [](uint32_t* samples, double* average, double* p99) {
        *samples = 2400;
        *average = 1.25;
        *p99 = 4.5;
    };
    SESSION_rungame(1, 9, 12);
    // One reset for the whole match, not one for each of its two periods, so the figures cover
    // both.
    EXPECT_EQ(resets, 1);
    const std::string said = stderrnow();
    // The average is printed with two decimals and the p99 with one, followed by the number of
    // samples they were taken over.
    EXPECT_NE(said.find("net lag average 1.25 p99 4.5 frames over 2400;"), std::string::npos) << said;
}

} // namespace
} // namespace sessiontest
