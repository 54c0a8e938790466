// A computer ball carrier runs at a lone computer defender 400 units away on
// the generated data, toward either goal: the defender closes down and goes
// in with a contact move, and mostly the ball changes side, runs loose or
// the referee blows.  The outcome of every seed is pinned and each run's
// state hash is the same on a second run.
#include <gtest/gtest.h>

#include <string>

#include "enginefixture.h"
#include "match/ball.h"
#include "match/loco.h"
#include "match/pitch.h"
#include "match/pst.h"

namespace {

constexpr uint32_t BOOKINGS = 0x1, FOULS = 0x8;
constexpr uint32_t SEEDS = 20;

// What ended the run: W the defenders have the ball, L it runs loose (not
// from the carrier's own kick), F a foul is whistled, D it went dead another
// way, P the carrier passed or shot, K the carrier still has it at the end.
struct Duel {
    char outcome = '?';
    bool wentIn = false;   // the defender went from closing down into a contact move
    uint64_t hash = 0;
};

class TackleMatchTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        matchsettings.refstrictness = 50;
        matchsettings.optionbits = BOOKINGS | FOULS;
    }

    // The team keeps its goalkeeper and the player at `index` (made its
    // second); the others leave the pitch.
    static PlayerRecord* keeponly(TeamRecord& t, uint32_t index)
    {
        PlayerRecord* keeper = team_goalkeeper(&t);
        PlayerRecord* kept = t.players[index];
        for (uint32_t i = 0; i < t.playerCount; i++) {
            PlayerRecord* p = t.players[i];
            if (p == keeper || p == kept)
                continue;
            const PitchPoint away{-pitchgeom.halfWidth - 400 - 40 * (int32_t)i, 0, 0};
            if (matchball.owner == p)
                ball_clearowner(p);
            loco_setpos(&p->steer, &away);
            p->flags |= PLF_LOCKED;
        }
        const PlayerRecord* order[2] = {keeper, kept};
        for (uint32_t at = 0; at < 2; at++)
            for (uint32_t i = 0; i < t.playerCount; i++)
                if (t.players[i] == order[at])
                    std::swap(t.players[i], t.players[at]);
        t.playerCount = 2;
        return kept;
    }
    static void put(PlayerRecord* p, int32_t z, Angle facing)
    {
        const PitchPoint at{0, 0, z};
        loco_setpos(&p->steer, &at);
        p->steer.facing = p->steer.moveDir = facing;
    }
    // The ball fields the steering update leaves.
    static void seeball(PlayerRecord* p)
    {
        SteeringBlock& s = p->steer;
        s.ballDx = matchball.position.x - s.x;
        s.ballDz = matchball.position.z - s.z;
        s.ballDist = s.prevBallDist = fx_octdist(s.ballDx, s.ballDz);
        s.ballAngle = fx_atan2(s.ballDx, s.ballDz);
    }

    // The first period's open play of `seed`: the striker of `attacker`
    // gets the ball 200 short of the halfway line and runs with it; a
    // centre back of the other side waits 200 beyond it.
    static Duel duel(uint32_t seed, int attacker)
    {
        Duel d;
        if (!firstopenplay(seed))
            return d;
        TeamRecord& att = matchteams[attacker];
        TeamRecord& def = matchteams[1 - attacker];
        PlayerRecord* carrier = keeponly(att, 9);
        PlayerRecord* defender = keeponly(def, 4);
        if (carrier->controller || defender->controller)
            return d;
        const int32_t dir = att.end == 0 ? 1 : -1;
        if (matchball.owner)
            ball_clearowner(matchball.owner);
        put(carrier, -200 * dir, dir > 0 ? 0 : 512);
        put(defender, 200 * dir, dir > 0 ? 512 : 0);
        ball_place(loco_pos(&carrier->steer), 0, 0);
        seeball(carrier);
        seeball(defender);
        ball_setowner(carrier, 0);
        att.ballPlayer = carrier;
        def.ballPlayer = def.challenger = defender;
        pst_set(carrier, 776, 1, 0, 0, 0);
        pst_set(defender, PST_THINK, 0, 1, 0, 0);
        match_clearpaircache();
        d.outcome = 'K';
        uint32_t was = defender->state;
        // Twenty game seconds at most.
        for (int step = 0; step < 600; step++) {
            match_step(TWO, TWO);
            d.wentIn |= was == 640 && defender->state == PST_BALLCONTACT;
            was = defender->state;
            const PlayerRecord* o = matchball.owner;
            if (matchstate.phase != PHASE_OPENPLAY)
                d.outcome = situationstate.situation == SIT_FOUL ? 'F' : 'D';
            else if (o && o->team == &def)
                d.outcome = 'W';
            else if (!o)
                d.outcome = carrier->state == 768 && matchball.lastKicker == carrier ? 'P' : 'L';
            else
                continue;
            break;
        }
        d.hash = match_statehash();
        return d;
    }
    // Seeds 1..20 with side 0 attacking the +z goal, then with side 1
    // attacking the -z goal.
    static std::vector<Duel> table()
    {
        std::vector<Duel> all;
        for (int attacker : {0, 1})
            for (uint32_t seed = 1; seed <= SEEDS; seed++)
                all.push_back(duel(seed, attacker));
        return all;
    }
};

TEST_F(TackleMatchTest, TheDefenderGoesInAndMostlyWinsTheBallKnocksItLooseOrFouls)
{
    const std::vector<Duel> all = table();
    std::string outcomes;
    int wentIn = 0, stopped = 0;
    for (const Duel& d : all) {
        outcomes += d.outcome;
        wentIn += d.wentIn;
        stopped += d.outcome == 'W' || d.outcome == 'L' || d.outcome == 'F';
    }
    EXPECT_EQ(wentIn, (int)all.size()) << outcomes;
    EXPECT_GT(stopped, (int)all.size() / 2) << outcomes;
    // Side 0 toward +z, then side 1 toward -z, seeds 1 to 20 each.
    EXPECT_EQ(outcomes.substr(0, SEEDS), "LWPPWLPLLFLLLWFPPWLP");
    EXPECT_EQ(outcomes.substr(SEEDS), "WLLPFFLPLFPLLWFPLLPL");
}

TEST_F(TackleMatchTest, EachRunHasTheSameHashOnASecondRun)
{
    const std::vector<Duel> a = table(), b = table();
    for (size_t i = 0; i < a.size(); i++) {
        EXPECT_EQ(a[i].outcome, b[i].outcome) << "run " << i;
        EXPECT_EQ(a[i].hash, b[i].hash) << "run " << i;
    }
}

}  // namespace
