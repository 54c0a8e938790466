// The match session's frame loop over the real engine (on the generated
// motions and the scaffold's stand-in players): it plays a whole match
// through the session's engine table, the same match a plain step loop
// plays, and one seed gives one hash.
#include <cstdlib>

#include "enginefixture.h"
#include "bindings.h"
#include "match/mo.h"
#include "system/bind/bindsvc.h"
#include "system/matchsvc.h"
#include "system/session.h"

namespace {

int sidesbound(int, int) { return 1; }

uint32_t fakenow;
uint32_t nowms() { return fakenow; }
void advance(uint32_t ms) { fakenow += ms; }

class SessionMatch : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        saved = sessionengine;
        BIND_matchengine(sidesbound);
        matchsettings.halflength = 1;
        fakenow = 1000;
    }
    void TearDown() override
    {
        sessionengine = saved;
        sessionio = savedio;
        EngineTest::TearDown();
    }
    struct Played {
        int32_t score[2];
        uint32_t steps;
        uint64_t hash;
    };
    // The periods the way the runners play them: each through the frame
    // loop until the match has ended.
    static Played play(uint32_t seed, uint32_t frametime = 33)
    {
        const MatchImage motions = seqbind::motions(), table = seqbind::table();
        const void* data[3] = {formations().data, motions.data, table.data};
        const uint64_t sizes[3] = {formations().size, motions.size, table.size};
        const MatchEngineServices& e = sessionengine;
        sessionio = SessionIO{};
        sessionio.nowms = nowms;
        sessionio.advance = advance;
        sessionio.frametime = frametime;
        EXPECT_TRUE(e.init(data, sizes));
        int32_t row[3];
        SESSION_stadiumrow(matchsettings.stadiumindex, row);
        e.setrefpoints(row);
        sessionstate = SessionState{};
        e.start(seed);
        e.setschedule(0, 0);
        SESSION_hashbegin(&sessionhash);
        for (int n = 0; n < MATCH_PERIODS && e.periodstate() != 2; n++) {
            sessionstate.period = n;
            sessionstate.framestate = FRAME_PLAY;
            e.startperiod(n);
            EXPECT_EQ(SESSION_frame(n), 0) << "period " << n;
        }
        Played p{};
        e.score(&p.score[0], &p.score[1]);
        p.steps = sessionstate.framecounter;
        p.hash = sessionhash.h;
        return p;
    }
    SessionIO savedio = sessionio;
    MatchEngineServices saved;
};

TEST_F(SessionMatch, PlaysTheMatchAPlainStepLoopPlays)
{
    ASSERT_TRUE(svc_enginebound());
    const Played r = play(5);
    ASSERT_EQ(sessionengine.periodstate(), 2) << "the match ended";
    const uint64_t finalhash = match_statehash();

    // The same match stepped directly, each period until it is over (the
    // final whistle comes before the period's end).
    SetUp();
    startmatch(5);
    int64_t steps = 0;
    for (int n = 0; n < MATCH_PERIODS; n++) {
        match_startperiod(n);
        while (!(matchclock.periodFlags & PERF_PERIODOVER) && steps < 1000000) {
            match_step(TWO, TWO);
            ++steps;
        }
        if (matchclock.periodFlags & PERF_FULLTIME)
            break;
    }
    EXPECT_EQ(r.steps, (uint32_t)steps);
    EXPECT_EQ(match_statehash(), finalhash);
    EXPECT_EQ(r.score[0], matchlog.score[0]);
    EXPECT_EQ(r.score[1], matchlog.score[1]);
    // Two one-minute halves and their stoppages at 30 steps a second.
    EXPECT_GE(r.steps, 2u * 60 * 30);
}

TEST_F(SessionMatch, OneSeedOneHashAnotherSeedAnother)
{
    // The first match of the process against later ones: nothing an earlier
    // match left behind may reach the running hash.
    const Played a = play(5);
    SetUp();
    const Played b = play(5, 200);
    SetUp();
    const Played c = play(6);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.steps, b.steps);
    EXPECT_NE(a.hash, c.hash);
}

} // namespace

#include "match/ctl.h"
#include "match/msv.h"
#include "match/train.h"

namespace {

// The motion library's lines go to the program's log: a damaged motion's
// at once, the ADPCM restart line (hundreds a match) only from level 2.
TEST(ProgramLog, TheMotionLibrarysLinesGoToTheLogTheRestartLineFromLevelTwo)
{
    struct Case {
        const char* level;   // KESTO_MOTION_LOG; null unset
        const char* printed;
    } cases[] = {
        {nullptr, "moai.viv: RUNA: no frames\n"},
        {"0", ""},
        {"2", "adpcm\nmoai.viv: RUNA: no frames\n"},
    };
    for (const Case& c : cases) {
        if (c.level)
            setenv("KESTO_MOTION_LOG", c.level, 1);
        {
            ProgramBindings bound;
            testing::internal::CaptureStdout();
            MO_print("adpcm\n");
            MO_print("moai.viv: RUNA: no frames\n");
            EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << (c.level ? c.level : "unset");
        }
        unsetenv("KESTO_MOTION_LOG");
    }
}

// What the frame loop and the training runner read and set through the
// engine's table.
TEST_F(SessionMatch, TheFrameLoopsEntriesAnswerFromTheEngine)
{
    startmatch(5);
    const MatchEngineServices& e = sessionengine;
    ASSERT_TRUE(e.situation && e.requestpause && e.controlledcount && e.trainsetup && e.trainrestart);
    e.startperiod(0);
    EXPECT_EQ(e.situation(), PHASE_OPENING) << "the opening, where no pause is offered";
    matchteams[1].humanCount = 2;
    EXPECT_EQ(e.controlledcount(1), 2);
    EXPECT_EQ(e.controlledcount(0), 0);
    EXPECT_EQ(e.controlledcount(7), 0);
    matchstate.flags &= ~MSF_SKIPBUTTON;
    e.requestpause();
    EXPECT_TRUE(matchstate.flags & MSF_SKIPBUTTON);
}

TEST_F(SessionMatch, TrainingDrillsRunThroughTheTable)
{
    matchsettings.matchtype = MATCHTYPE_TRAINING;
    matchsettings.refstrictness = 100;
    startmatch(5, 4);
    const MatchEngineServices& e = sessionengine;
    e.trainsetup(3, 10, 1, 10, 1);
    e.trainrestart();
    EXPECT_EQ(trainingstate.drillType, 3u);
    int logged = 0;
    for (int i = 0; i < 60000 && logged < 3; i++) {
        uint32_t before = situationstate.situation;
        e.step(TWO, TWO);
        logged += before == SIT_DRILLOVER && situationstate.situation != SIT_DRILLOVER;
        ASSERT_EQ(e.periodstate(), 0) << "drills never end the period";
    }
    EXPECT_EQ(logged, 3);
    EXPECT_EQ(trainingstate.total / 1024, 3u);
    EXPECT_EQ(matchlog.score[0] + matchlog.score[1], 3);
}

// The input layer's entries: cleared records keep their numbers, and the
// controlled-player lists follow the players' controller links.
TEST_F(SessionMatch, TheInputLayersEntriesWorkOnTheRecordsAndLists)
{
    ProgramBindings bound;
    startmatch(5);
    const InputServices& in = inputservices;
    ASSERT_TRUE(in.ctl_clearall && in.ctl_gettype && in.ctl_clearlink && in.team_listcontrolled &&
                in.team_clearcontrolled);
    controllers[4].type = 7;
    controllers[4].player = matchteams[0].players[3];
    EXPECT_EQ(in.ctl_gettype(4), 7);
    EXPECT_EQ(in.ctl_gettype(20), 0);
    EXPECT_EQ(in.ctl_gettype(-1), 0);
    in.ctl_clearlink(4);
    EXPECT_EQ(controllers[4].player, nullptr);
    in.ctl_clearlink(20);   // out of range: nothing
    in.ctl_clearall();
    for (int i = 0; i < CTL_RECORDS; i++) {
        EXPECT_EQ(controllers[i].index, i);
        EXPECT_EQ(controllers[i].type, 0);
    }

    // Four controlled players on team 0: three listed, four counted.
    for (int i : {9, 2, 6, 4})
        matchteams[0].players[i]->controller = &controllers[i];
    matchteams[1].players[5]->controller = &controllers[10];
    in.team_listcontrolled();
    EXPECT_EQ(matchteams[0].humanCount, 4u);
    EXPECT_EQ(matchteams[0].humanPlayers[0], matchteams[0].players[2]) << "in squad order";
    EXPECT_EQ(matchteams[0].humanPlayers[1], matchteams[0].players[4]);
    EXPECT_EQ(matchteams[0].humanPlayers[2], matchteams[0].players[6]);
    EXPECT_EQ(matchteams[1].humanCount, 1u);
    in.team_clearcontrolled();
    EXPECT_EQ(matchteams[0].humanCount, 0u);
    EXPECT_EQ(matchteams[0].humanPlayers[0], nullptr);
    EXPECT_EQ(matchteams[0].players[2]->controller, nullptr);
    EXPECT_EQ(matchteams[1].players[5]->controller, nullptr);
    EXPECT_NE(matchteams[0].players[9]->controller, nullptr) << "only listed players lose the link";
}

// The command file's side ratings reach the match's players.
TEST_F(SessionMatch, TheCommandFilesSideRatingsReachTheMatch)
{
    ProgramBindings bound;
    const char text[] = "[QRM_COMMAND_FILE]\nSIDE_STATS_HOME: 3 SIDE_STATS_AWAY: 12\n[/QRM_COMMAND_FILE]\n";
    ASSERT_EQ(SETUP_parsecommandfile(text, sizeof text - 1), 1);
    EXPECT_EQ(SideStats[0], 3);
    EXPECT_EQ(SideStats[1], 12);
}

// "DPADSHOTS:" sets the switch the controller assignment reads.
TEST_F(SessionMatch, TheCommandFilesDpadShotsReachTheControllers)
{
    ProgramBindings bound;
    const int32_t was = DpadShots;
    for (const auto& [value, want] : {std::pair{"ON", 1}, std::pair{"OFF", 0}}) {
        DpadShots = -1;
        std::string text = std::string("[QRM_COMMAND_FILE]\nDPADSHOTS: ") + value + "\n[/QRM_COMMAND_FILE]\n";
        ASSERT_EQ(SETUP_parsecommandfile(text.c_str(), text.size()), 1) << value;
        EXPECT_EQ(DpadShots, want) << value;
    }
    DpadShots = was;
}

} // namespace
