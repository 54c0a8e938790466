// The frame loop of one period over recording fakes and an injected
// clock: the steps a frame runs, the pause and quit keys, the end of a
// period and of the match, the pause menu's choices, the automatic replay,
// the banner's choice and the hash.
#include "sessionfixture.h"

namespace sessiontest {
namespace {

class SessionFrame : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        createobjects();
    }
    // Runs a period with a guard against a loop that never ends.
    int frame(int period)
    {
        sessionstate.period = period;
        sessionstate.framestate = FRAME_PLAY;
        world.period = period;
        return SESSION_frame(period);
    }
};

// Steps between drawn frames.
std::vector<int64_t> stepsatpresent;

TEST_F(SessionFrame, FifteenFramesASecondRunTwoStepsAFrameSixtyOneEveryOther)
{
    static int framesdrawn;
    static uint32_t fps;
    for (uint32_t rate : {15u, 60u}) {
        fps = rate;
        framesdrawn = 0;
        world.now = 0;
        world.total = 0;
        world.steps = 0;
        stepsatpresent.clear();
        sessionio.advance = [](uint32_t) {
            ++framesdrawn;
            w->now = (uint32_t)((framesdrawn * 1000 + fps - 1) / fps);
        };
        sessionio.present = [] { stepsatpresent.push_back(w->total); };
        world.periodsteps = 60;
        EXPECT_EQ(frame(1), 0);
        ASSERT_GT(stepsatpresent.size(), 10u);
        // The entry's two steps come before the first frame.
        EXPECT_EQ(stepsatpresent[0], 2);
        for (size_t i = 1; i + 1 < stepsatpresent.size(); ++i) {
            const int64_t n = stepsatpresent[i] - stepsatpresent[i - 1];
            if (rate == 15) {
                EXPECT_EQ(n, 2) << "frame " << i;
            } else {
                EXPECT_EQ(n, i % 2 == 0 ? 1 : 0) << "frame " << i;
            }
        }
    }
}

// A period of 1800 steps (a minute of play) takes a minute of the clock,
// whatever the frames.
TEST_F(SessionFrame, APeriodRunsThirtyStepsASecondOfTheClock)
{
    world.periodsteps = 1800;
    for (uint32_t framems : {33u, 200u}) {
        world.now = 1000;
        world.total = world.steps = 0;
        sessionio.frametime = framems;
        EXPECT_EQ(frame(1), 0) << framems;
        EXPECT_EQ(world.total, 1800) << framems;
        EXPECT_NEAR((double)(world.now - 1000), 60000.0, framems) << framems;
    }
}

TEST_F(SessionFrame, EscapeInSituationTwelveAsksTheEngineToPause)
{
    world.situation = 12;
    world.escapeat[5] = 1;
    EXPECT_EQ(frame(1), 0);
    EXPECT_EQ(countof("requestpause"), 1);
    EXPECT_EQ(indexof("MENU_openPanel 1"), -1);
    EXPECT_EQ(world.steps, world.periodsteps);
}

TEST_F(SessionFrame, EscapeElsewhereOpensThePauseMenuAndStopsTheMatchUntilItCloses)
{
    world.escapeat[5] = 1;
    world.choices = {-1, -1, -1, -1, CHOICE_CLOSED};
    EXPECT_EQ(frame(1), 0);
    const int open = indexof("MENU_openPanel 1");
    ASSERT_GE(open, 0);
    EXPECT_EQ(world.log[(size_t)open - 3], "live 0");
    EXPECT_EQ(world.log[(size_t)open - 2], "AUD_requestpause 0");
    EXPECT_EQ(world.log[(size_t)open - 1], "POPUP_advance");
    // Closing it resumes play, wiped in.
    EXPECT_GT(indexof("AUD_requestpause 1"), open);
    EXPECT_GE(indexof("WIPER_start 0"), 0);
    EXPECT_GE(indexof("live 1"), 0);
    EXPECT_EQ(world.steps, world.periodsteps);
    EXPECT_TRUE(world.choices.empty());
}

TEST_F(SessionFrame, WithOneMinuteHalvesEscapeDoesNothing)
{
    matchsettings.halflength = 1;
    world.escapeat[5] = 1;
    EXPECT_EQ(frame(1), 0);
    EXPECT_EQ(indexof("MENU_openPanel 1"), -1);
    EXPECT_EQ(countof("requestpause"), 0);
}

TEST_F(SessionFrame, TheQKeyQuitsOutsideSituationsZeroAndTwelve)
{
    struct Case {
        int situation;
        int result;
        int64_t steps;
    };
    for (const Case& c : {Case{9, 1, 10}, Case{3, 1, 10}, Case{0, 0, 100}, Case{12, 0, 100}}) {
        world.situation = c.situation;
        world.qat = {{10, 1}};
        world.total = 0;
        world.steps = 0;
        EXPECT_EQ(frame(1), c.result) << c.situation;
        EXPECT_EQ(world.steps, c.steps) << c.situation;
    }
}

TEST_F(SessionFrame, OnlyTheFirstPeriodOpensTheStatisticsPanel)
{
    world.choices = {-1, -1, CHOICE_CLOSED};
    EXPECT_EQ(frame(0), 0);
    EXPECT_EQ(countof("MENU_openPanel 2"), 1);
    EXPECT_TRUE(world.choices.empty()) << "the period ends when the panel is closed";

    world.log.clear();
    world.steps = 0;
    world.choices.clear();
    EXPECT_EQ(frame(1), 0);
    EXPECT_EQ(countof("MENU_openPanel 2"), 0);
    EXPECT_EQ(world.steps, world.periodsteps);
}

TEST_F(SessionFrame, TheMatchsEndRecordsTheResultAndTheCountdownEndsItAfterThreeHundredSteps)
{
    world.lastperiod = 1;
    EXPECT_EQ(frame(1), 1);
    const int open = indexof("MENU_openPanel 4");
    ASSERT_GE(open, 0);
    EXPECT_EQ(world.log[(size_t)open + 1], "FE_recordMatchResult");
    EXPECT_EQ(countof("FE_recordMatchResult"), 1);
    EXPECT_EQ(world.steps, world.periodsteps + SESSION_END_STEPS);
    EXPECT_EQ(indexof("BANNER_new 0"), -1) << "no banner in an ordinary match";
}

TEST_F(SessionFrame, ClosingTheFinalStatisticsOffersRestartOrQuitExceptWithOneMinuteHalves)
{
    world.lastperiod = 1;
    world.choices = {-1, CHOICE_CLOSED};
    EXPECT_EQ(frame(1), 1);   // the countdown ends it under the restart/quit panel
    EXPECT_EQ(countof("MENU_openPanel 5"), 1);

    world.log.clear();
    world.panels.clear();
    world.steps = 0;
    matchsettings.halflength = 1;
    world.choices = {-1, CHOICE_CLOSED};
    EXPECT_EQ(frame(1), 0);
    EXPECT_EQ(countof("MENU_openPanel 5"), 0);
    EXPECT_LT(world.steps, world.periodsteps + 10);

    // Only an ordinary match offers it.
    world.log.clear();
    world.panels.clear();
    world.steps = 0;
    matchsettings.halflength = 5;
    matchsettings.matchtype = 2;
    world.controlled[0] = 0;   // no human side: no banner
    world.choices = {-1, CHOICE_CLOSED};
    EXPECT_EQ(frame(1), 0);
    EXPECT_EQ(countof("MENU_openPanel 5"), 0);
}

TEST_F(SessionFrame, RestartAndQuitFromThePauseMenu)
{
    world.escapeat[5] = 1;
    world.choices = {-1, CHOICE_RESTART};
    EXPECT_EQ(frame(1), 2);
    EXPECT_GE(indexof("AUD_applypause"), 0);
    EXPECT_TRUE(world.panels.empty());
    world.total = 0;
    world.steps = 0;
    world.choices = {CHOICE_QUIT};
    EXPECT_EQ(frame(1), 1);
    EXPECT_EQ(world.steps, 5);
}

class SessionPauseMenu : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        createobjects();
        world.panels = {PANEL_PAUSE};
    }
    int simruns = 0, endpanel = 0;
};

TEST_F(SessionPauseMenu, TheReplayChoiceRunsTheReplayUnderItsPanel)
{
    world.choices = {CHOICE_REPLAY};
    EXPECT_EQ(SESSION_pausemenuaction(&simruns, &endpanel), 4);
    EXPECT_EQ(sessionstate.framestate, FRAME_REPLAYPANEL);
    EXPECT_EQ(simruns, 1);
    EXPECT_EQ(world.panels.back(), PANEL_REPLAY);
    EXPECT_EQ(sessionstate.replaymode, 3);
    EXPECT_EQ(sessionstate.replayposition, 0);
    EXPECT_EQ(sessionstate.replayspan, (world.replayframes + 1) << 16);
    EXPECT_LT(indexof("REPLAY_startPlayback"), indexof("CAM_restoreSaved"));
}

TEST_F(SessionPauseMenu, TheStatisticsChoiceOpensTheStatisticsPage)
{
    world.choices = {CHOICE_STATS};
    EXPECT_EQ(SESSION_pausemenuaction(&simruns, &endpanel), 3);
    EXPECT_EQ(world.panels.back(), PANEL_STATSPAGE);
    EXPECT_EQ(sessionstate.framestate, FRAME_PLAY);
    EXPECT_EQ(indexof("REPLAY_startPlayback"), -1);
}

TEST_F(SessionPauseMenu, ClosingResumesPlayAndNothingOpenGoesOn)
{
    world.choices = {CHOICE_CLOSED};
    EXPECT_EQ(SESSION_pausemenuaction(&simruns, &endpanel), 3);
    EXPECT_EQ(simruns, 1);
    EXPECT_TRUE(world.panels.empty());
    // With nothing open and no end panel, play goes on untouched.
    world.log.clear();
    EXPECT_EQ(SESSION_pausemenuaction(&simruns, &endpanel), 3);
    EXPECT_TRUE(world.log.empty());
    // An end panel closing ends the period.
    world.panels = {PANEL_STATS};
    world.choices = {CHOICE_CLOSED};
    endpanel = 1;
    EXPECT_EQ(SESSION_pausemenuaction(&simruns, &endpanel), 0);
    EXPECT_EQ(indexof("WIPER_start 1"), (int)world.log.size() - 1);
}

TEST_F(SessionPauseMenu, TheReplayPanelClosingEndsTheReplay)
{
    world.choices = {CHOICE_REPLAY};
    SESSION_pausemenuaction(&simruns, &endpanel);
    world.log.clear();
    world.choices = {-1, -1, CHOICE_CLOSED};
    world.periodsteps = 30;
    sessionstate.period = 1;
    // Back in play the pause menu is still up; close it too.
    world.choices.push_back(CHOICE_CLOSED);
    EXPECT_EQ(SESSION_frame(1), 0);
    EXPECT_EQ(countof("REPLAY_stopPlayback"), 1);
    EXPECT_EQ(sessionstate.replaymode, 0);
    EXPECT_EQ(sessionstate.framestate, FRAME_PLAY);
}

class SessionReplay : public SessionFrame {
protected:
    void SetUp() override
    {
        SessionFrame::SetUp();
        SESSION_hookreplayevents();
        world.eventat[20] = 42;
        world.periodsteps = 60;
    }
};

TEST_F(SessionReplay, EventFortyTwoShowsThreeReplaysFromNewCameras)
{
    EXPECT_EQ(frame(1), 0);
    EXPECT_EQ(countof("REPLAY_startPlayback"), 1);
    EXPECT_EQ(countof("CAM_pickReplayCamera 2"), 1);
    EXPECT_EQ(countof("CAM_pickReplayCamera 1"), 1);
    EXPECT_EQ(countof("CAM_pickReplayCamera 0"), 0);
    EXPECT_EQ(countof("REPLAY_stopPlayback"), 1);
    EXPECT_GT(indexof("REPLAY_stopPlayback"), indexof("CAM_pickReplayCamera 1"));
    EXPECT_EQ(world.steps, world.periodsteps);
    // Ten frames of highlight at 0.4 a step, three times.
    EXPECT_GE(sessionstate.framecounter, (uint32_t)(world.periodsteps + 3 * 24));
}

TEST_F(SessionReplay, AButtonOnSlotsZeroToThreeEndsItAtOnce)
{
    world.buttonsat[20] = 0x10;
    EXPECT_EQ(frame(1), 0);
    EXPECT_EQ(countof("REPLAY_startPlayback"), 1);
    EXPECT_EQ(countof("REPLAY_stopPlayback"), 1);
    EXPECT_EQ(countof("GOALSTAR_reset"), 1);
    EXPECT_EQ(indexof("CAM_pickReplayCamera 2"), -1);
}

// The camera picks draw from the simulation's generator: a replay ended by
// a button, whenever it is seen, draws for every pass it did not show, and
// picks no camera for them.
TEST_F(SessionReplay, AReplayEndedByAButtonStillDrawsForThePassesItDidNotShow)
{
    struct Case {
        uint32_t pressed;   // the frame counter at the press, 0 none
        int shown;          // passes after the first shown before it
    };
    // The replay starts after step 20; a pass runs 25 steps (10 frames at 0.4).
    for (const Case c : {Case{0, 2}, Case{22, 0}, Case{55, 1}, Case{80, 2}}) {
        world.steps = world.total = 0;
        sessionstate.framecounter = 0;
        world.log.clear();
        world.buttonsatframe.clear();
        if (c.pressed)
            world.buttonsatframe[c.pressed] = 0x10;
        EXPECT_EQ(frame(1), 0);
        const int picks = countof("CAM_pickReplayCamera 2") + countof("CAM_pickReplayCamera 1");
        EXPECT_EQ(picks, c.shown) << c.pressed;
        EXPECT_EQ(picks + countof("CAM_pickReplayCamera -1"), 2) << c.pressed;
    }
}

TEST_F(SessionReplay, NoneWithReplaysOffInAShootOutOrInSituationsNineteenAndTwenty)
{
    matchsettings.optionbits = 0;
    EXPECT_EQ(frame(1), 0);
    world.steps = world.total = 0;
    matchsettings.optionbits = MOPT_AUTOREPLAYS;
    world.schedulekind = 3;
    EXPECT_EQ(frame(1), 0);
    world.steps = world.total = 0;
    world.schedulekind = 0;
    for (int sit : {19, 20}) {
        world.situation = sit;
        world.steps = world.total = 0;
        EXPECT_EQ(frame(1), 0);
    }
    EXPECT_EQ(countof("REPLAY_startPlayback"), 0);
}

TEST_F(SessionReplay, StepReplayClampsToTheSpan)
{
    sessionstate.replayspan = 5 << 16;
    sessionstate.replayposition = 0;
    EXPECT_EQ(SESSION_stepreplay(-(1 << 16)), 1);
    EXPECT_EQ(sessionstate.replayposition, 0);
    SESSION_stepreplay(3 << 16);
    EXPECT_EQ(sessionstate.replayposition, 3 << 16);
    SESSION_stepreplay(9 << 16);
    EXPECT_EQ(sessionstate.replayposition, 5 << 16);
    EXPECT_EQ(SESSION_replayrate(), 0x6666);
}

TEST(SessionBanner, TheKindByCompetitionStageAndResult)
{
    struct Case {
        int32_t family, stage, leg, cup;
        uint32_t deciding;
        int won;
        int kind;
    };
    static const Case CASES[] = {
        {2, 1, 2, 0, 0x201, 1, 5},  {2, 1, 2, 0, 0x204, 0, 5},  {2, 1, 2, 0, 0x240, 1, 6},
        {2, 1, 2, 0, 0x100, 1, -1}, {2, 1, 2, 0, 0x001, 1, -1},
        {3, 0, 2, 0, 0, 1, 0},      {3, 0, 2, 0, 0, 0, 4},
        {3, 4, 1, 0, 0, 1, 0},      {3, 4, 0, 1, 0, 1, -1},
        {3, 5, 1, 0, 0, 1, 1},      {3, 5, 0, 1, 0, 0, 4},      {3, 5, 0, 0, 0, 1, -1},
        {3, 6, 0, 1, 0, 1, 2},      {3, 7, 1, 3, 0, 1, 3},
        {3, 8, 2, 0, 0, 1, 9},      {3, 8, 2, 0, 0, 0, 10},     {3, 8, 2, 1, 0, 1, 11},
        {3, 8, 2, 1, 0, 0, 12},     {3, 8, 2, 2, 0, 1, 7},      {3, 8, 2, 2, 0, 0, 8},
        {3, 8, 2, 3, 0, 1, -1},     {3, 2, 1, 1, 0, 1, -1},     {0, 8, 1, 1, 0, 1, -1},
        {1, 0, 2, 0, 0, 1, -1},
    };
    static uint32_t deciding;
    SessionServices saved = sessionservices;
    sessionservices.sideDecidingFlags = [](int) { return deciding; };
    sessionservices.teamId = [](int side) { return side ? 12 : 40; };
    MatchSettings savedm = matchsettings;
    for (const Case& c : CASES) {
        matchsettings.compfamily = c.family;
        matchsettings.stagevalue = c.stage;
        matchsettings.leg = c.leg;
        matchsettings.cup = c.cup;
        deciding = c.deciding;
        EXPECT_EQ(SESSION_bannerkind(c.won, 0), c.kind)
            << c.family << " " << c.stage << " " << c.leg << " " << c.cup << " " << c.deciding << " " << c.won;
    }
    // The final's two special teams.
    matchsettings.compfamily = 3;
    matchsettings.stagevalue = 8;
    matchsettings.cup = 0;
    sessionservices.teamId = [](int side) { return side ? 80 : 40; };
    EXPECT_EQ(SESSION_bannerkind(1, 0), 13);
    EXPECT_EQ(SESSION_bannerkind(0, 0), 14);
    sessionservices = saved;
    matchsettings = savedm;
}

// The command file's COMPETITION: and ROUND: (stored 0..5 and 0..8) make a
// competition match whose banner follows the table: the cups' finals their
// own, the last legs and single matches of the rounds "through", the first
// legs nothing (but in cup 1), the league none without its last match.
TEST(SessionBanner, TheCommandFilesCompetitionAndRoundChooseTheBanner)
{
    enum { LEAGUE, EURO, WORLD_CLUB, WORLD_CHAMP, DREAM_TEAM, OTHER };
    enum { FINAL, QTR_LEG1, QTR_LEG2, QUAL_LEG1, QUAL_LEG2, ROUND1_LEG1, ROUND1_LEG2, SEMI_LEG1, SEMI_LEG2 };
    struct Case {
        uint32_t competition, round;
        int won, lost;   // banner kinds, -1 none
    };
    static const Case CASES[] = {
        {EURO, FINAL, 7, 8},          {WORLD_CLUB, FINAL, 9, 10},     {WORLD_CHAMP, FINAL, 11, 12},
        {DREAM_TEAM, FINAL, -1, -1},  {EURO, SEMI_LEG2, 3, 4},        {EURO, SEMI_LEG1, -1, -1},
        {WORLD_CHAMP, SEMI_LEG1, 3, 4}, {EURO, QTR_LEG2, 2, 4},       {WORLD_CLUB, QTR_LEG1, -1, -1},
        {EURO, ROUND1_LEG2, 0, 4},    {EURO, ROUND1_LEG1, -1, -1},    {EURO, QUAL_LEG1, 0, 4},
        {LEAGUE, FINAL, -1, -1},      {LEAGUE, SEMI_LEG2, -1, -1},
    };
    SessionServices saved = sessionservices;
    MatchSettings savedm = matchsettings;
    sessionservices.sideDecidingFlags = [](int) { return 0u; };
    sessionservices.teamId = [](int side) { return side ? 12 : 40; };
    for (const Case& c : CASES) {
        matchsettings = MatchSettings{};
        ASSERT_EQ(SESSION_commandcompetition(c.competition, c.round, &matchsettings), 1);
        EXPECT_EQ(matchsettings.matchtype, 5);
        EXPECT_EQ(SESSION_bannerkind(1, 0), c.won) << c.competition << " " << c.round;
        EXPECT_EQ(SESSION_bannerkind(0, 0), c.lost) << c.competition << " " << c.round;
    }
    // The single final's banner is the dream final's, by its teams.
    sessionservices.teamId = [](int side) { return side ? 79 : 40; };
    SESSION_commandcompetition(DREAM_TEAM, FINAL, &matchsettings);
    EXPECT_EQ(SESSION_bannerkind(1, 0), 13);
    EXPECT_EQ(SESSION_bannerkind(0, 0), 14);
    // A competition not named, or a round out of range, leaves the ordinary match.
    for (const auto& [competition, round] : {std::pair<uint32_t, uint32_t>{OTHER, FINAL}, {EURO, 9u}}) {
        matchsettings = MatchSettings{};
        EXPECT_EQ(SESSION_commandcompetition(competition, round, &matchsettings), 0);
        EXPECT_EQ(matchsettings.matchtype, 0);
        EXPECT_EQ(matchsettings.compfamily, 0);
    }
    sessionservices = saved;
    matchsettings = savedm;
}

class SessionChooseBanner : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        matchsettings.matchtype = 5;
        matchsettings.compfamily = 3;
        matchsettings.stagevalue = 8;
        matchsettings.cup = 0;
        sessionservices.teamId = [](int) { return 1; };
        sessionservices.WORLD_scorePair = [](const MatchWorld*, int32_t s[2]) { s[0] = 2; s[1] = 2; };
        sessionservices.AEV_leadingteam = [] { return 1; };
        createobjects();
    }
};

TEST_F(SessionChooseBanner, NoneInALinkedGameAnOrdinaryMatchAfterQuitOrWithoutAHumanSide)
{
    EXPECT_NE(SESSION_choosebanner(), nullptr);
    matchsettings.matchtype = 0;
    EXPECT_EQ(SESSION_choosebanner(), nullptr);
    matchsettings.matchtype = 5;
    sessiondata.sessionquit = 1;
    EXPECT_EQ(SESSION_choosebanner(), nullptr);
    sessiondata.sessionquit = 0;
    world.controlled[0] = world.controlled[1] = 0;
    EXPECT_EQ(SESSION_choosebanner(), nullptr);
    world.controlled[0] = 1;
    inputservices.COMM_isnetgame = [] { return 1; };
    EXPECT_EQ(SESSION_choosebanner(), nullptr);
}

TEST_F(SessionChooseBanner, TheWinnerAndTheHumanSide)
{
    struct Case {
        int home, away;      // human-controlled players
        int finalresult;
        int32_t stage;
        int kind;
    };
    static const Case CASES[] = {
        {1, 0, 0, 8, 9},    // home human, home won
        {1, 0, 1, 8, 10},   // home human, away won
        {0, 1, 1, 8, 9},    // the away side is the human one
        {1, 0, 2, 8, 10},   // a draw goes to the leading team (away)
        {1, 1, 1, 8, 9},    // both human: never lost in the cups
        {1, 0, 0, 0, 4},    // preliminary: the second counter not below the first wins
    };
    for (const Case& c : CASES) {
        world.controlled[0] = c.home;
        world.controlled[1] = c.away;
        world.finalresult = c.finalresult;
        matchsettings.stagevalue = c.stage;
        world.bannerkind = -1;
        EXPECT_NE(SESSION_choosebanner(), nullptr);
        EXPECT_EQ(world.bannerkind, c.kind) << c.home << c.away << " " << c.finalresult << " " << c.stage;
    }
}

TEST_F(SessionFrame, TheBannerIsHeldThenTheResultIsRecorded)
{
    matchsettings.matchtype = 5;
    matchsettings.compfamily = 3;
    matchsettings.stagevalue = 0;
    world.lastperiod = 1;
    EXPECT_EQ(frame(1), 1);
    // The human home side lost the preliminary on the score pair (0-0).
    ASSERT_GE(indexof("BANNER_new 4"), 0);
    EXPECT_LT(indexof("BANNER_new 4"), indexof("BANNER_delete"));
    EXPECT_LT(indexof("BANNER_delete"), indexof("MENU_openPanel 4"));
    // Ten steps to reach its place, then held for ninety steps there in
    // all (the tenth the first of them).
    EXPECT_EQ(world.steps, world.periodsteps + 9 + 89 + SESSION_END_STEPS);
}

TEST_F(SessionFrame, TheFrontEndsScreenRunsWithoutDrawingThenItsNameActs)
{
    static int updates;
    updates = 3;
    sessionservices.FE_updateInMatch = [] { return updates-- > 0 ? 1 : 0; };
    sessionservices.FE_closeInMatch = [](char name[5]) {
        memcpy(name, "SC16", 5);
        sessionstate.framestate = FRAME_PLAY;
    };
    sessionservices.KIT_handleEvent = [](int ev) { L("KIT_handleEvent " + std::to_string(ev)); };
    sessionstate.period = 1;
    sessionstate.framestate = FRAME_FRONTEND;
    EXPECT_EQ(SESSION_frame(1), 0);
    EXPECT_EQ(countof("KIT_handleEvent 50"), 1);
    EXPECT_EQ(countof("AUD_applypause"), 3);
}

TEST_F(SessionFrame, OneSeedOneHashWhateverTheFramePace)
{
    auto run = [&](uint32_t seed, uint32_t frametime) {
        SESSION_hashbegin(&sessionhash);
        sessionengine.start(seed);
        world.steps = world.total = 0;
        sessionio.frametime = frametime;
        frame(1);
        return sessionhash.h;
    };
    const uint64_t a = run(7, 33), b = run(7, 200), c = run(8, 33);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

// The half-time page stands for as many steps as the player takes to close
// it, and a key is seen at whichever step follows its drawn frame.  Under
// the page the match stands still: those steps, and the keys, leave the
// hash as it was.  A match that moved under the page would change it.
TEST_F(SessionFrame, StepsThatLeaveTheMatchAsItWasAndKeysAddNothingToTheHash)
{
    auto run = [&](size_t waits, uint32_t buttons, bool still) {
        SESSION_hashbegin(&sessionhash);
        world.steps = world.total = 0;
        world.panels.clear();
        world.choices.assign(waits, -1);
        world.choices.push_back(CHOICE_CLOSED);
        world.buttonsat.clear();
        if (buttons)
            world.buttonsat[20] = buttons;
        if (still)
            sessionengine.statehash = [] {
                return (uint64_t)w->seed * 977 + (uint64_t)std::min(w->steps, w->periodsteps);
            };
        else
            sessionengine.statehash = [] { return (uint64_t)w->seed * 977 + (uint64_t)w->steps; };
        EXPECT_EQ(frame(0), 0);
        EXPECT_EQ(countof("MENU_openPanel 2"), 1);
        world.log.clear();
        return sessionhash.h;
    };
    const uint64_t brief = run(2, 0, true);
    EXPECT_EQ(run(40, 0, true), brief);
    EXPECT_EQ(run(2, 0x30, true), brief) << "a button the match does not read";
    EXPECT_NE(run(40, 0, false), run(2, 0, false));
}

} // namespace
} // namespace sessiontest
