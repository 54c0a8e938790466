// The match session's runner over the real engine (on the generated motions
// and the scaffold's stand-in players): it plays a whole match through the
// session's engine table, the same match a plain step loop plays, and one
// seed gives one hash.
#include "enginefixture.h"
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
        EngineTest::TearDown();
    }
    static SessionResult play(uint32_t seed, uint32_t frametime = 33)
    {
        const MatchImage motions = seqbind::motions(), table = seqbind::table();
        const SessionImage files[3] = {{formations().data, formations().size},
                                       {motions.data, motions.size},
                                       {table.data, table.size}};
        return SESSION_runcpu(files, seed, 0, SessionClockHooks{nowms, advance, frametime});
    }
    MatchEngineServices saved;
};

TEST_F(SessionMatch, PlaysTheMatchAPlainStepLoopPlays)
{
    ASSERT_TRUE(svc_enginebound());
    const SessionResult r = play(5);
    ASSERT_EQ(r.status, 0);
    const uint64_t finalhash = match_statehash();

    // The same match stepped directly, period by period.
    SetUp();
    startmatch(5);
    int64_t steps = 0;
    for (int n = 0; n < MATCH_PERIODS; n++) {
        match_startperiod(n);
        while (!(matchclock.periodFlags & (PERF_FULLTIME | PERF_PERIODOVER)) && steps < 1000000) {
            match_step(TWO, TWO);
            ++steps;
        }
        if (matchclock.periodFlags & PERF_FULLTIME)
            break;
    }
    EXPECT_EQ(r.steps, steps);
    EXPECT_EQ(match_statehash(), finalhash);
    EXPECT_EQ(r.score[0], matchlog.score[0]);
    EXPECT_EQ(r.score[1], matchlog.score[1]);
    // Two one-minute halves and their stoppages at 30 steps a second.
    EXPECT_GE(r.steps, 2 * 60 * 30);
}

TEST_F(SessionMatch, OneSeedOneHashAnotherSeedAnother)
{
    // The first match of the process against later ones: nothing an earlier
    // match left behind may reach the running hash.
    const SessionResult a = play(5);
    SetUp();
    const SessionResult b = play(5, 200);
    SetUp();
    const SessionResult c = play(6);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.steps, b.steps);
    EXPECT_NE(a.hash, c.hash);
}

} // namespace
