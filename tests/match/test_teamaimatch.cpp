// Two computer sides on the generated data with the team AI playing: over
// a few seeds both sides close down, mark, offer support and win the ball
// back, and each run's state hash is the same on a second run.
#include <gtest/gtest.h>

#include "enginefixture.h"
#include "match/pst.h"
#include "match/teamai.h"

namespace {

struct Seen {
    int closing[2] = {};       // ticks with a player of the team in 640
    int tackles[2] = {};       // contact moves started from 640
    int marking[2] = {};       // ticks with a marking link
    int support[2] = {};       // ticks with a support spot taken
    int won[2] = {};           // times the team gained the ball from the other
    uint64_t hash = 0;
};

class TeamAiMatchTest : public EngineTest {
protected:
    static Seen play(uint32_t seed);
};

// Three game minutes of the first period (or until it ends).
Seen TeamAiMatchTest::play(uint32_t seed)
{
    Seen s;
    startmatch(seed);
    match_startperiod(0);
    int owner = -1;
    uint32_t was[MATCH_PLAYERS] = {};
    for (int step = 0; step < 5400 && !(matchclock.periodFlags & PERF_PERIODOVER); step++) {
        match_step(2 << 16, 2 << 16);
        if (matchstate.phase != PHASE_OPENPLAY)
            continue;
        bool closing[2] = {}, marking[2] = {}, support[2] = {};
        for (int i = 0; i < MATCH_PLAYERS; i++) {
            const PlayerRecord& p = matchplayers[i];
            int t = i / TEAM_PLAYERS;
            closing[t] |= p.state == 640;
            marking[t] |= p.markTarget != nullptr;
            support[t] |= p.supportRole < 4;
            s.tackles[t] += was[i] == 640 && p.state == PST_BALLCONTACT;
            was[i] = p.state;
        }
        for (int t = 0; t < 2; t++) {
            s.closing[t] += closing[t];
            s.marking[t] += marking[t];
            s.support[t] += support[t];
        }
        if (matchball.owner) {
            int t = team_indexof(matchball.owner);
            if (owner >= 0 && t != owner)
                s.won[t]++;
            owner = t;
        }
    }
    s.hash = match_statehash();
    return s;
}

TEST_F(TeamAiMatchTest, BothSidesCloseDownMarkSupportAndWinTheBall)
{
    // Marking needs the opponents deep in our half: over the six seeds each
    // side marks in most of them (in seed 2 side 0 never has to).
    int markedIn[2] = {};
    for (uint32_t seed : {1u, 2u, 3u, 6u, 8u, 9u}) {
        Seen s = play(seed);
        for (int t = 0; t < 2; t++) {
            EXPECT_GT(s.closing[t], 0) << "seed " << seed << " team " << t;
            EXPECT_GT(s.support[t], 0) << "seed " << seed << " team " << t;
            EXPECT_GT(s.won[t], 0) << "seed " << seed << " team " << t;
            markedIn[t] += s.marking[t] > 0;
        }
        EXPECT_GT(s.tackles[0] + s.tackles[1], 0) << "seed " << seed;
    }
    EXPECT_GE(markedIn[0], 4);
    EXPECT_GE(markedIn[1], 4);
}

TEST_F(TeamAiMatchTest, TheSameSeedGivesTheSameHash)
{
    Seen a = play(7);
    Seen b = play(7);
    EXPECT_EQ(a.hash, b.hash);
    EXPECT_EQ(a.closing[0], b.closing[0]);
    EXPECT_EQ(a.marking[1], b.marking[1]);
}

}  // namespace
