// Loose-ball play in a running match on the generated data, at both ends:
// a ball rolled at a computer player is chased, taken with a first touch
// and run with, a human's passes are met or trapped by the team-mate they
// reach, a ball that comes to rest beside an idle human is still played,
// crosses coming down through 142 are headed, two chasers for a high ball
// settle it through the duel messages, and every kick leaves at its
// motion's mark B.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "match/ball.h"
#include "match/fx.h"
#include "match/launch.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/plan.h"
#include "match/pst.h"
#include "match/seq.h"
#include "padmatchfixture.h"

namespace {

// Computer players left to play first halves.  Every time a player goes up
// for a ball coming down through 142 (state 771) the header either goes in
// (the ball is launched off him as a header while he is in 771 or the kick
// it led to) or the state gives up.  Per team: headers tried, connected, and
// the lowest ball one of them met.
struct Headers {
    int tried[2] = {}, met[2] = {};
    int32_t lowest = 1 << 30;
    uint64_t hash = 0;
};

// A first half with a human on one side who never touches the pad: the
// longest a loose ball lay still in open play (ticks), and whether the
// period ended.
struct Lie {
    int longest = 0;
    bool ended = false;
};

class LooseMatchTest : public PadMatchTest {
protected:
    static Lie idlehalf(uint32_t seed, int side)
    {
        Lie lie;
        startmatch(seed);
        ctl_assignteam(0, side, 0, 0, 0, 1, 1, 0, 1, 0);
        match_startperiod(0);
        EXPECT_TRUE(toopenplay());
        int still = 0;
        for (int s = 0; s < 8000 && !(matchclock.periodFlags & PERF_PERIODOVER); s++) {
            match_step(TWO, TWO);
            const bool lying = matchstate.phase == PHASE_OPENPLAY && !matchball.owner && plan_ballstill();
            still = lying ? still + 2 : 0;
            lie.longest = std::max(lie.longest, still);
        }
        lie.ended = (matchclock.periodFlags & PERF_PERIODOVER) != 0;
        return lie;
    }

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

    static Headers headersin(std::initializer_list<uint32_t> seeds)
    {
        Headers h;
        for (uint32_t seed : seeds) {
            startmatch(seed);
            match_startperiod(0);
            EXPECT_TRUE(toopenplay());
            bool open[MATCH_PLAYERS] = {};
            for (int s = 0; s < 6000 && !(matchclock.periodFlags & PERF_PERIODOVER); s++) {
                const int32_t since = matchball.ticksSinceLaunch;
                match_step(TWO, TWO);
                const bool launched = matchball.ticksSinceLaunch < since;
                for (int i = 0; i < MATCH_PLAYERS; i++) {
                    PlayerRecord* p = &matchplayers[i];
                    const int t = team_indexof(p);
                    if (!open[i] && p->state == 771) {
                        open[i] = true;
                        h.tried[t]++;
                    }
                    if (!open[i])
                        continue;
                    if (launched && matchball.lastKicker == p && matchball.kickKind == 4) {
                        h.met[t]++;
                        h.lowest = std::min(h.lowest, matchball.position.y);
                        open[i] = false;
                    } else if (p->state != 771 && p->state != 768) {
                        open[i] = false;
                    }
                }
            }
            h.hash = match_statehash();
        }
        return h;
    }
};

// Players whom the roll reaches first: no team-mate of theirs (the carrier
// the ball was taken from among them) stands nearer to it.
TEST_F(LooseMatchTest, ABallRolledAtAComputerPlayerIsChasedTouchedAndRunWith)
{
    const struct {
        uint32_t seed;
        int team, slot;
    } cases[] = {{5, 0, 3}, {5, 0, 4}, {5, 1, 7}, {5, 1, 4}, {11, 0, 6}, {11, 0, 5}, {11, 1, 5}, {11, 1, 4}};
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
// in open play (seeds where he gets it).  A pass a team-mate gets is met
// first time (770), trapped (775) or, for a ball dropping on him, brought
// down (772); now and then a team-mate who was not expecting it is hit by it.
TEST_F(LooseMatchTest, AHumansPassIsMetOrTrappedByTheTeamMate)
{
    static const uint32_t SEEDS[] = {3u, 9u, 11u, 12u};
    for (int side : {0, 1}) {
        int mates = 0, received = 0;
        for (uint32_t seed : SEEDS) {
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
        // Most are met or trapped; with the markers on them across the
        // box's whole width some arrive contested and are won by a chase.
        EXPECT_GE(received * 100, mates * 85) << received << " of " << mates;
    }
}

// A human who never touches the pad, on either side: every ball that comes
// to rest in open play is played within 300 ticks and the half ends.  (A
// pass to a keeper that stopped short of him made him the restart helper
// for good, his team-mates left the ball to him, and the idle human's side
// never came for it: the ball lay there for the rest of the period.)
TEST_F(LooseMatchTest, WithAnIdleHumanABallThatComesToRestIsPlayed)
{
    const struct {
        int side;
        uint32_t seed;
    } runs[] = {{0, 18}, {0, 20}, {1, 2}, {1, 3}};
    for (const auto& r : runs) {
        SCOPED_TRACE(testing::Message() << "human side " << r.side << " seed " << r.seed);
        padword = 0;
        const Lie lie = idlehalf(r.seed, r.side);
        EXPECT_TRUE(lie.ended);
        EXPECT_LE(lie.longest, 300);
    }
    const uint64_t hash = match_statehash();
    idlehalf(3, 1);
    EXPECT_EQ(match_statehash(), hash);
}

// The header's forehead meets the ball where it comes down through 142;
// those that miss are placed too far off it or give up before the contact.
TEST_F(LooseMatchTest, ACrossComingDownThrough142IsHeaded)
{
    const Headers h = headersin({1, 2, 3, 4, 5, 11});
    for (int t : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "team " << t << ": " << h.met[t] << " of " << h.tried[t]);
        EXPECT_GE(h.tried[t], 16);
        EXPECT_GE(h.met[t], 8);
        EXPECT_GE(h.met[t] * 4, h.tried[t]);
    }
    EXPECT_GE(h.lowest, 120);
    EXPECT_EQ(headersin({11}).hash, h.hash);
}

// Computer sides left to play first halves.  When a chaser goes up for a
// high ball (777 to 771) while the other side's ball player is chasing it
// too, his code 1 settles the duel: three ticks on the other is in his own
// header step (3), waits (5) or shadows him (7), unless he has gone up for
// it, volleyed or kicked it himself.  Counted per team of the header-taker.
TEST_F(LooseMatchTest, TwoChasersForAHighBallSettleItThroughCode1)
{
    static const uint32_t SEEDS[] = {1u, 2u, 4u, 5u, 6u, 11u};
    int duels[2] = {}, header[2] = {}, shadow[2] = {}, unsettled = 0;
    for (uint32_t seed : SEEDS) {
        startmatch(seed);
        match_startperiod(0);
        ASSERT_TRUE(toopenplay());
        uint32_t was[MATCH_PLAYERS] = {};
        struct Duel {
            PlayerRecord* o;
            int team, due;
        };
        std::vector<Duel> open;
        for (int s = 0; s < 6000 && !(matchclock.periodFlags & PERF_PERIODOVER); s++) {
            for (int i = 0; i < MATCH_PLAYERS; i++)
                was[i] = matchplayers[i].state;
            match_step(TWO, TWO);
            for (int i = 0; i < MATCH_PLAYERS; i++) {
                PlayerRecord* p = &matchplayers[i];
                const int t = team_indexof(p);
                PlayerRecord* o = matchteams[1 - t].ballPlayer;
                if (p->state == 771 && was[i] == 777 && o && o->state == 777)
                    open.push_back({o, t, s + 3});
            }
            for (size_t k = 0; k < open.size();) {
                const Duel d = open[k];
                if (d.due != s) {
                    k++;
                    continue;
                }
                // The other side may hand its chase to a nearer team-mate
                // meanwhile; the one replaced goes back to thinking (4), and
                // the duel is the new chaser's: not this one's to judge.
                if (matchteams[1 - d.team].ballPlayer != d.o) {
                    open.erase(open.begin() + k);
                    continue;
                }
                // A whistle ends the duel unsettled: not the chase's doing.
                if (matchstate.phase != PHASE_OPENPLAY) {
                    open.erase(open.begin() + k);
                    continue;
                }
                duels[d.team]++;
                const uint32_t step = d.o->stateWord1;
                if (d.o->state == 777 && step == 3)
                    header[d.team]++;
                else if (d.o->state == 777 && (step == 5 || step == 7))
                    shadow[d.team]++;
                else if (d.o->state != 771 && d.o->state != 769 && d.o->state != 768)
                    unsettled++;
                open.erase(open.begin() + k);
            }
        }
    }
    for (int t : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "team " << t << ": " << duels[t] << " duels, " << header[t]
                                        << " to the header step, " << shadow[t] << " waiting or shadowing");
        EXPECT_GE(duels[t], 6);
        EXPECT_GE(header[t], 3);
    }
    EXPECT_GE(shadow[0] + shadow[1], 1);
    EXPECT_EQ(unsettled, 0);
}

// Computer sides left to play first halves: every kick, pass, shot or header
// the kicking state (768) carries out leaves at the kicker's motion's mark
// B, from within the 39 units of his contact point that a kick reaches.  The
// kick's sound cue comes as the ball leaves; counted per team there.
struct Kicks {
    int kicks[2] = {}, atMarkB[2] = {}, near[2] = {};
};
Kicks kicksseen;

void notekick(PlayerRecord* p)
{
    // The kicking state's kicks; a kick without a motion has no mark.
    if (p->state != 768 || (p->action.motion == 16 && p->action.contactFrame < 0))
        return;
    const int t = team_indexof(p);
    const int id = int(p->motion.seq - seq_entry(0));
    PitchPoint c;
    seq_contactpoint(&p->motion, &c);
    const PitchPoint& at = matchball.position;
    kicksseen.kicks[t]++;
    kicksseen.atMarkB[t] += seq_channeltime(&p->motion) == seq_lastframe(id);
    kicksseen.near[t] += std::abs(c.y - at.y) < 39 && fx_octdist(c.x - at.x, c.z - at.z) < 39;
}

TEST_F(LooseMatchTest, EveryKickLeavesAtMarkBWithin39OfTheContactPoint)
{
    kicksseen = {};
    const MatchServices saved = matchservices;
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 11u}) {
        startmatch(seed);
        matchservices.AEV_kicksfx = notekick;
        match_startperiod(0);
        ASSERT_TRUE(toopenplay());
        for (int s = 0; s < 6000 && !(matchclock.periodFlags & PERF_PERIODOVER); s++)
            match_step(TWO, TWO);
    }
    matchservices = saved;
    for (int t : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "team " << t);
        EXPECT_GE(kicksseen.kicks[t], 20);
        EXPECT_EQ(kicksseen.atMarkB[t], kicksseen.kicks[t]);
        EXPECT_EQ(kicksseen.near[t], kicksseen.kicks[t]);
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
