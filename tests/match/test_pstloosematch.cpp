// Loose-ball play in a running match on the generated data, at both ends:
// a ball rolled at a computer player is chased, taken with a first touch
// and run with, and a human's passes are met or trapped by the team-mate
// they reach.
#include <gtest/gtest.h>

#include <vector>

#include "match/ball.h"
#include "match/launch.h"
#include "match/pitch.h"
#include "match/pst.h"
#include "padmatchfixture.h"

namespace {

class LooseMatchTest : public PadMatchTest {
protected:
    // A minute into the first period the ball, wherever it is, is put 400
    // units in front of the player (toward the goal his team attacks) and
    // rolled at him at 5 units a tick.  The states he passes through until
    // somebody owns the ball, and whether that is he.
    static std::vector<uint32_t> rollat(uint32_t seed, int team, int slot, bool* his)
    {
        startmatch(seed);
        match_startperiod(0);
        EXPECT_TRUE(toopenplay());
        for (int i = 0; i < 60; i++)
            match_step(TWO, TWO);
        PlayerRecord* p = matchteams[team].players[slot];
        const int32_t dir = matchteams[team].end == 0 ? 1 : -1;
        PitchPoint at{p->steer.x, 0, p->steer.z + dir * 400};
        pitch_clamp(&at);
        if (matchball.owner)
            ball_clearowner(matchball.owner);
        ball_place(&at, 0, 0);
        const FixedPoint v{0, 0, -dir * (5 << 16)};
        ball_launchvel(nullptr, &v, 0, 0, 0);
        std::vector<uint32_t> states;
        for (int s = 0; s < 200 && !matchball.owner; s++) {
            match_step(TWO, TWO);
            if (states.empty() || states.back() != p->state)
                states.push_back(p->state);
        }
        *his = matchball.owner == p;
        return states;
    }
};

// Players whom the roll reaches first: no team-mate of theirs (the carrier
// the ball was taken from among them) stands nearer to it.
TEST_F(LooseMatchTest, ABallRolledAtAComputerPlayerIsChasedTouchedAndRunWith)
{
    const struct {
        uint32_t seed;
        int team, slot;
    } cases[] = {{5, 0, 3}, {5, 0, 4}, {5, 1, 6}, {5, 1, 4}, {11, 0, 6}, {11, 0, 4}, {11, 1, 5}, {11, 1, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " team " << c.team << " slot " << c.slot);
        bool his = false;
        std::vector<uint32_t> states = rollat(c.seed, c.team, c.slot, &his);
        ASSERT_TRUE(his);
        // Chase, first touch, then on the ball: in that order, at the end.
        ASSERT_GE(states.size(), 3u);
        const size_t n = states.size();
        EXPECT_EQ(states[n - 3], 777u);
        EXPECT_EQ(states[n - 2], 775u);
        EXPECT_EQ(states[n - 1], 776u);
    }
}

TEST_F(LooseMatchTest, TheRolledBallScenarioGivesTheSameHashTwice)
{
    bool his = false;
    rollat(11, 1, 6, &his);
    const uint64_t a = match_statehash();
    rollat(11, 1, 6, &his);
    EXPECT_EQ(match_statehash(), a);
}

// A human on either side taps pass (0x20) whenever his player has the ball
// in open play (seeds where he gets it: in seed 5 his side's player stands
// idle as its chaser while the other side's helper is its keeper, and the
// ball lies loose for the rest of the period).  A pass a team-mate gets is met first time (770), trapped
// (775) or, for a ball dropping on him, brought down (772); now and then a
// team-mate who was not expecting it is hit by it.
TEST_F(LooseMatchTest, AHumansPassIsMetOrTrappedByTheTeamMate)
{
    for (int side : {0, 1}) {
        int mates = 0, received = 0;
        for (uint32_t seed : {3u, 9u, 11u}) {
            padword = 0;
            startmatch(seed);
            ctl_assignteam(0, side, 0, 0, 0, 1, 1, 0, 1, 0);
            match_startperiod(0);
            ASSERT_TRUE(toopenplay());
            int tap = 0;
            PlayerRecord* passer = nullptr;
            uint32_t before[MATCH_PLAYERS] = {};
            for (int s = 0; s < 4000 && !(matchclock.periodFlags & PERF_PERIODOVER); s++) {
                PlayerRecord* h = controllers[0].player;
                if (tap > 0 && --tap == 0)
                    padword = 0;
                // Tapped once the pad is in the carrier's context: a press on
                // the tick the context changes is held back until released.
                if (!tap && !passer && h && matchball.owner == h && matchstate.phase == PHASE_OPENPLAY &&
                    ctl_contextof(&controllers[0]) == 0) {
                    padword = 0x20;
                    tap = 3;
                    passer = h;
                }
                for (int i = 0; i < MATCH_PLAYERS; i++)
                    before[i] = matchplayers[i].state;
                PlayerRecord* was = matchball.owner;
                match_step(TWO, TWO);
                PlayerRecord* o = matchball.owner;
                if (!passer || !o || o == was)
                    continue;
                if (o != passer && team_indexof(o) == side) {
                    const uint32_t how = before[o - matchplayers];
                    mates++;
                    received += how == 770 || how == 775 || how == 772;
                }
                passer = nullptr;
            }
        }
        SCOPED_TRACE(testing::Message() << "side " << side);
        EXPECT_GE(mates, 40);
        EXPECT_GE(received * 100, mates * 90) << received << " of " << mates;
    }
}

// A human who lets go of the pad while his player has the ball: the player
// stands (he is not left running on the spot at full speed), the match
// counts him a slow carrier and the opponents come to win the ball.
TEST_F(LooseMatchTest, AHumanCarrierWhoLetsGoOfThePadStandsAndLosesTheBall)
{
    padword = 0;
    startmatch(5);
    ctl_assignteam(0, 0, 0, 0, 0, 1, 1, 0, 1, 0);
    match_startperiod(0);
    ASSERT_TRUE(toopenplay());
    const PlayerRecord* h = nullptr;
    int held = 0, standing = 0;
    for (int s = 0; s < 600 && (!h || matchball.owner == h); s++) {
        match_step(TWO, TWO);
        if (!h && matchball.owner && matchball.owner == controllers[0].player)
            h = matchball.owner;
        if (!h || matchball.owner != h)
            continue;
        // A second after taking the ball he has come to a halt.
        if (++held > 30) {
            EXPECT_EQ(h->steer.speed, 0) << "step " << s;
            EXPECT_GT(matchstate.ownerSlowTicks, 0) << "step " << s;
            standing++;
        }
    }
    ASSERT_NE(h, nullptr) << "the human's player gets the ball";
    EXPECT_GT(standing, 0);
    EXPECT_NE(matchball.owner, h) << "held for " << held << " steps";
    EXPECT_LT(held, 300);
}

}  // namespace
