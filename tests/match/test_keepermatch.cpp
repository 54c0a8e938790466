// The goalkeeper in a running match on the generated data, at either end:
// a slow shot at him is caught, held and played out to a team-mate (first
// bounced by a keeper whose side leads), and a ball rolled toward his box
// is met by coming out, which carries on into the first touch; each course
// has the same state hash on a second run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enginefixture.h"
#include "match/ball.h"
#include "match/launch.h"
#include "match/loco.h"
#include "match/pitch.h"
#include "match/pst.h"

namespace {

// The keeper's course after the ball is struck at him.
struct Course {
    std::vector<uint32_t> states;      // his states in order, each once per stay
    std::vector<uint32_t> holdSteps;   // the steps of 513 in order
    bool passedOut = false;            // a team-mate of his got the ball from him
    uint64_t hash = 0;

    bool saw(uint32_t s) const
    {
        for (uint32_t x : states)
            if (x == s)
                return true;
        return false;
    }
    // `a` is followed (at once) by `b`.
    bool then(uint32_t a, uint32_t b) const
    {
        for (size_t i = 0; i + 1 < states.size(); i++)
            if (states[i] == a && states[i + 1] == b)
                return true;
        return false;
    }
    std::string trail() const
    {
        std::string out;
        for (uint32_t s : states)
            out += std::to_string(s) + " ";
        out += "| hold steps ";
        for (uint32_t s : holdSteps)
            out += std::to_string(s) + " ";
        return out;
    }
};

struct Shot {
    int32_t distance;   // in front of the goal line
    double height;      // where it starts
    double up, speed;   // units a tick
};

class KeeperMatchTest : public EngineTest {
protected:
    // The first period's open play of `seed`: the striker of `attacker`
    // sends the ball straight along the pitch at the other side's keeper
    // and turns away; with `lead` the keeper's side is a goal up.
    static Course play(uint32_t seed, int attacker, const Shot& shot, bool lead = false)
    {
        Course c;
        if (!firstopenplay(seed))
            return c;
        TeamRecord& att = matchteams[attacker];
        TeamRecord& def = matchteams[1 - attacker];
        PlayerRecord* k = team_goalkeeper(&def);
        PlayerRecord* s = att.players[9];
        const int32_t line = pitchgeom.goalCentre[def.end].z, dir = def.end == 0 ? 1 : -1;
        if (matchball.owner)
            ball_clearowner(matchball.owner);
        matchlog.score[1 - attacker] = lead ? 1 : 0;
        const int32_t z = line + dir * shot.distance;
        const PitchPoint from{0, 0, z + dir * 30};
        loco_setpos(&s->steer, &from);
        const FixedPoint at{0, (Fixed)(shot.height * 65536), z << 16};
        ball_place(&at, 0, 1);
        ball_setowner(s, 0);
        ball_clearowner(s);
        const FixedPoint v{0, (Fixed)(shot.up * 65536), (Fixed)(-dir * shot.speed * 65536)};
        ball_launchvel(s, &v, 0, 0, 0);
        const PitchPoint away{pitchgeom.halfWidth - 200, 0, 0};
        loco_setpos(&s->steer, &away);
        s->steer.ballDist = s->steer.prevBallDist = 2000;
        match_clearpaircache();
        c.states.push_back(k->state);
        // Forty game seconds at most.
        for (int step = 0; step < 1200; step++) {
            match_step(TWO, TWO);
            if (k->state != c.states.back())
                c.states.push_back(k->state);
            if (k->state == PST_KEEPERBALL && (c.holdSteps.empty() || c.holdSteps.back() != k->stateWord1))
                c.holdSteps.push_back(k->stateWord1);
            const PlayerRecord* o = matchball.owner;
            // Dead, or the strikers' side has it again.
            if (matchstate.phase != PHASE_OPENPLAY || (o && o->team == &att))
                break;
            if (o && o->team == &def && o != k && c.saw(768)) {
                c.passedOut = true;
                break;
            }
        }
        c.hash = match_statehash();
        return c;
    }
};

// A save state: the gather or one of the dives and catches.
bool saving(uint32_t s) { return s == 516 || (s >= 524 && s <= 559); }

// 513's steps as a string, and the steps a hold takes without a bounce.
std::string steps(const Course& c)
{
    std::string out;
    for (uint32_t s : c.holdSteps)
        out += std::to_string(s);
    return out;
}

// Chest-high at 10 units a tick from 900 in front of his line.
constexpr Shot SLOW_SHOT{900, 9, 5, 10};
// A low ball along the ground from 900 at 8 units a tick.
constexpr Shot LOW_BALL{900, 9, 1, 8};

// Side 0 strikes at the +z goal, side 1 at the -z one.
TEST_F(KeeperMatchTest, ASlowShotAtHimIsCaughtHeldAndPlayedOutToAMate)
{
    for (uint32_t seed : {2u, 3u})
        for (int attacker : {0, 1}) {
            const Course c = play(seed, attacker, SLOW_SHOT);
            size_t held = 0;
            while (held < c.states.size() && c.states[held] != PST_KEEPERBALL)
                held++;
            ASSERT_LT(held, c.states.size()) << "seed " << seed << " side " << attacker << ": " << c.trail();
            EXPECT_TRUE(held > 0 && saving(c.states[held - 1])) << c.trail();
            EXPECT_TRUE(c.then(PST_KEEPERBALL, 768)) << c.trail();
            // Turned, walked, faced the centre spot, counted, released.
            EXPECT_EQ(steps(c), "012356") << c.trail();
            EXPECT_TRUE(c.passedOut) << "seed " << seed << " side " << attacker << ": " << c.trail();
        }
}

TEST_F(KeeperMatchTest, ALeadingKeeperBouncesTheBallAndStillPlaysItOut)
{
    for (uint32_t seed : {2u, 3u})
        for (int attacker : {0, 1}) {
            const Course c = play(seed, attacker, SLOW_SHOT, true);
            EXPECT_EQ(steps(c), "0123456") << "seed " << seed << " side " << attacker << ": " << c.trail();
            EXPECT_TRUE(c.then(PST_KEEPERBALL, 768)) << c.trail();
            EXPECT_TRUE(c.passedOut) << "seed " << seed << " side " << attacker << ": " << c.trail();
        }
}

// The keeper comes out, takes the ball with his feet and plays on.  Toward
// the +z goal the rolling ball shows its small hops, on which the come-out
// gives up and starts again (seed 3 never gets there in time); toward the
// -z goal it never hops.
TEST_F(KeeperMatchTest, AComingOutKeeperCarriesOnIntoHisFirstTouch)
{
    struct Row {
        uint32_t seed;
        int attacker;
    } rows[] = {{2, 1}, {3, 1}, {2, 0}};
    for (const Row& r : rows) {
        const Course c = play(r.seed, r.attacker, LOW_BALL);
        EXPECT_TRUE(c.then(517, 775) || c.then(517, 772)) << "seed " << r.seed << " side " << r.attacker << ": " << c.trail();
        EXPECT_TRUE(c.saw(776)) << c.trail();
        EXPECT_TRUE(c.passedOut) << "seed " << r.seed << " side " << r.attacker << ": " << c.trail();
    }
}

TEST_F(KeeperMatchTest, EachCourseHasTheSameHashOnASecondRun)
{
    struct Row {
        int attacker;
        Shot shot;
        bool lead;
    } rows[] = {{0, SLOW_SHOT, false}, {1, SLOW_SHOT, true}, {1, LOW_BALL, false}};
    for (const Row& r : rows) {
        const Course a = play(2, r.attacker, r.shot, r.lead), b = play(2, r.attacker, r.shot, r.lead);
        EXPECT_EQ(a.trail(), b.trail());
        EXPECT_EQ(a.hash, b.hash) << a.trail();
    }
}

}  // namespace
