// The state machine in a running match on the generated data: players put
// out of place at a kick-off walk back and stand still, a player who must
// keep his distance holds the restart until he is back, a player's run
// cycles follow his speed as it rises, and with the ball loose each team's
// chaser goes after it while the others position themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "enginefixture.h"
#include "match/form.h"
#include "match/loco.h"
#include "match/pst.h"
#include "match/seq.h"
#include "match/team.h"

namespace {

// A player moved at the kick-off set-up.  The team's outfield players
// other than the kick-off takers and those moved before are ranked by how
// near their role position lies to the halfway line (0 the nearest, -1 the
// deepest).
enum Where {
    FROMROLE,   // `across` and `ahead` (toward the goal attacked) from the role position
    FROMSPOT,   // the same from the centre spot
    BEHIND,     // `ahead` units further from the ball than the role position, on its line
};
struct Move {
    int team, rank;
    Where where;
    int32_t across, ahead;
    bool holds;     // lands where he must keep his distance
    bool checked;   // can be back in place before the kick-off
};

// Per team: one player deep in the opponents' half (he holds the restart
// longest and need not be back in time), one just over the halfway line,
// one inside the centre circle in his own half, two defenders moved within
// their own half and one put straight behind his place, who runs back
// facing the ball.
constexpr Move kMoves[] = {
    {0, 0, FROMSPOT, 0, 1200, true, false},    {0, 1, FROMSPOT, 300, 250, true, true},
    {0, 2, FROMSPOT, -120, -150, true, true},  {0, -1, FROMROLE, -250, -150, false, true},
    {0, -2, FROMROLE, 300, 300, false, true},  {0, -3, BEHIND, 0, 900, false, true},
    {1, 0, FROMSPOT, 0, 1200, true, false},    {1, 1, FROMSPOT, 300, 250, true, true},
    {1, 2, FROMSPOT, -120, -150, true, true},  {1, -1, FROMROLE, -250, -150, false, true},
    {1, -2, FROMROLE, 300, 300, false, true},  {1, -3, BEHIND, 0, 900, false, true},
};

// Nearer the restart spot than this a player's way to his place may lead
// round the centre circle: its radius, the dead-ball margin and the walk's.
constexpr int32_t kCircleWalk = 384 + 32 + 144;

// The straight run cycles from standing to sprinting.
constexpr int kCycles[] = {SEQ_STANDING, 442, 235, 324, 357};

int cycleindex(int id)
{
    if (id == 7)
        return 0;   // standing near the ball
    for (int i = 0; i < 5; i++)
        if (kCycles[i] == id)
            return i;
    return -1;
}

class PstMatchTest : public EngineTest {
protected:
    struct Seen {
        PlayerRecord* p = nullptr;
        bool held = false;                 // had the walk flag once placed
        bool read = false;
        int32_t dist = 0;                  // to the role position, last dead-ball tick
        Fixed speed = 0;
        int seq = -1;
        int32_t ballDist = 0;
        uint32_t state = 0;
        int arrived = -1;                  // step it first came within 32
        bool strayed = false;              // left 32 again before the kick
        bool offtarget = false;            // steered anywhere but its place
        std::vector<int> cycles;           // straight cycles until it slows down
        Fixed top = 0;
        bool slowing = false;
    };

    // The team's outfield player of that rank (see Move) among those not
    // moved yet.
    static PlayerRecord* ranked(int team, int rank, const std::vector<Seen>& moved)
    {
        std::vector<PlayerRecord*> list;
        for (PlayerRecord* p : matchteams[team].players) {
            bool taken = false;
            for (const Seen& s : moved)
                taken |= s.p == p;
            if (p->slot != 0 && p->state == PST_THINK && !taken)
                list.push_back(p);
        }
        const int32_t dir = matchteams[team].end == 0 ? 1 : -1;
        std::stable_sort(list.begin(), list.end(),
                         [&](PlayerRecord* a, PlayerRecord* b) { return role(a).z * dir > role(b).z * dir; });
        return list[rank >= 0 ? rank : (int)list.size() + rank];
    }

    static PitchPoint role(PlayerRecord* p)
    {
        PitchPoint r = *loco_pos(&p->steer);
        if (p->roleFunc)
            form_getrolepos(p->roleFunc, p, &r, -1, 1);
        return r;
    }
    static int32_t dist(const PlayerRecord* p, const PitchPoint& q)
    {
        return fx_octdist(q.x - p->steer.x, q.z - p->steer.z);
    }

    // Period 0 to its kick-off set-up, the moves made, then steps until
    // the kick-off is taken; `heldSteps` counts the steps a moved player
    // still had to keep his distance, `badRestart` those of them the
    // referee was no longer waiting.
    std::vector<Seen> play(uint32_t seed, int* heldSteps, int* badRestart)
    {
        startmatch(seed);
        match_startperiod(0);
        // The referee waits for the players to be in place.
        EXPECT_TRUE(stepuntil([] {
            return matchstate.phase == PHASE_KICKOFF && situationstate.situation == 4 && situationstate.step == 4;
        }));
        std::vector<Seen> seen(std::size(kMoves));
        // Moves `m` (the held flag is read after the next step).
        auto place = [&](size_t i) {
            const Move& m = kMoves[i];
            Seen& s = seen[i];
            s.p = ranked(m.team, m.rank, seen);
            const PitchPoint r = role(s.p);
            const int32_t dir = matchteams[m.team].end == 0 ? 1 : -1;
            const PitchPoint from = m.where == FROMSPOT ? PitchPoint{0, 0, 0} : r;
            PitchPoint to{from.x + m.across, 0, from.z + dir * m.ahead};
            if (m.where == BEHIND) {
                const double len = std::hypot(r.x, r.z);
                to = {r.x + (int32_t)std::lround(m.ahead * r.x / len), 0, r.z + (int32_t)std::lround(m.ahead * r.z / len)};
            }
            // Standing where he is put, facing his place.
            seq_resetplayer(&s.p->motion, 0);
            loco_place(&s.p->steer, &to, &r);
        };
        auto step = [&]() {
            match_step(TWO, TWO);
            for (Seen& s : seen)
                if (s.p && !s.read) {
                    s.held = (s.p->flags & PLF_TEAMWIDE) != 0;
                    s.read = true;
                }
        };
        // The ones deep in the opponents' half go first: they hold the
        // restart while the role positions come through the formation
        // cache, a few slots a step.
        for (size_t i = 0; i < seen.size(); i++)
            if (!kMoves[i].checked)
                place(i);
        auto roles = [] {
            std::vector<PitchPoint> r;
            for (const PlayerRecord& p : matchplayers)
                r.push_back(role(const_cast<PlayerRecord*>(&p)));
            return r;
        };
        std::vector<PitchPoint> was = roles();
        for (int same = 0, n = 0; same < 3 && n < 100; n++) {
            step();
            std::vector<PitchPoint> now = roles();
            bool stable = true;
            for (size_t i = 0; i < now.size(); i++)
                stable &= now[i].x == was[i].x && now[i].z == was[i].z &&
                          (now[i].x || now[i].z || matchplayers[i].slot == 0);
            same = stable ? same + 1 : 0;
            was = now;
        }
        EXPECT_EQ(situationstate.situation, 4u);
        for (size_t i = 0; i < seen.size(); i++)
            if (kMoves[i].checked)
                place(i);
        *heldSteps = *badRestart = 0;
        step();
        for (int step = 1; step < 4000 && matchstate.phase == PHASE_KICKOFF; step++) {
            bool flagged = false;
            for (Seen& s : seen) {
                const PitchPoint r = role(s.p);
                s.dist = dist(s.p, r);
                s.speed = s.p->steer.speed;
                s.seq = seq_playing(&s.p->motion);
                s.ballDist = s.p->steer.ballDist;
                s.state = s.p->state;
                flagged |= (s.p->flags & PLF_TEAMWIDE) != 0;
                if (s.dist < 32 && s.arrived < 0)
                    s.arrived = step;
                s.strayed |= s.arrived >= 0 && s.dist >= 32;
                const PitchPoint* t = s.p->steer.target;
                // Heading for the role position, unless sent out of the
                // restart's circle or round it.
                const PitchPoint spot = matchball.restartSpot;
                if (!(s.p->flags & PLF_TEAMWIDE) && dist(s.p, spot) > kCircleWalk)
                    s.offtarget |= !t || dist(s.p, *t) - s.dist > 8 || s.dist - dist(s.p, *t) > 8;
                s.top = std::max(s.top, s.speed);
                s.slowing |= s.speed < s.top - (1 << 15);
                if (!s.slowing && cycleindex(s.seq) >= 0 && (s.cycles.empty() || s.cycles.back() != s.seq))
                    s.cycles.push_back(s.seq);
            }
            if (flagged) {
                ++*heldSteps;
                // The restart waits while anybody still has to keep his
                // distance: the referee stays in the set-up.
                if (situationstate.situation != 4)
                    ++*badRestart;
            }
            match_step(TWO, TWO);
        }
        EXPECT_EQ(matchstate.phase, PHASE_OPENPLAY) << "the kick-off was never taken";
        return seen;
    }
};

TEST_F(PstMatchTest, PlayersPutOutOfPlaceAtAKickOffWalkBackAndStandStill)
{
    for (uint32_t seed : {5u, 11u}) {
        int held = 0, bad = 0;
        std::vector<Seen> seen = play(seed, &held, &bad);
        for (size_t i = 0; i < seen.size(); i++) {
            const Seen& s = seen[i];
            const Move& m = kMoves[i];
            SCOPED_TRACE(testing::Message() << "seed " << seed << " team " << m.team << " rank " << m.rank);
            EXPECT_EQ(s.held, m.holds);
            if (!m.checked)
                continue;
            // Walked to the role position in the think state and stood
            // still on it until the kick: the standing sequence, which near
            // the ball is the alert stance.
            EXPECT_EQ(s.state, (uint32_t)PST_THINK);
            EXPECT_FALSE(s.offtarget);
            EXPECT_GE(s.arrived, 0);
            EXPECT_FALSE(s.strayed);
            EXPECT_LT(s.dist, 32);
            EXPECT_EQ(s.speed, 0);
            EXPECT_EQ(s.seq, s.ballDist < 1440 ? 7 : SEQ_STANDING) << s.ballDist;
        }
        EXPECT_GT(held, 0);
        EXPECT_EQ(bad, 0);
    }
}

TEST_F(PstMatchTest, FromRestTheRunCyclesFollowTheRisingSpeedInTurn)
{
    int held = 0, bad = 0;
    std::vector<Seen> seen = play(5, &held, &bad);
    // The players put behind their places run straight back at the ball.
    for (size_t i = 0; i < seen.size(); i++) {
        const Seen& s = seen[i];
        if (kMoves[i].where != BEHIND)
            continue;
        SCOPED_TRACE(testing::Message() << "team " << kMoves[i].team << " rank " << kMoves[i].rank);
        std::string list;
        for (int id : s.cycles)
            list += std::to_string(id) + " ";
        SCOPED_TRACE(list);
        ASSERT_GE(s.cycles.size(), 3u);
        // Standing, then each faster cycle in turn up to the run; never a
        // slower one on the way.
        for (size_t k = 1; k < s.cycles.size(); k++)
            EXPECT_GT(cycleindex(s.cycles[k]), cycleindex(s.cycles[k - 1]));
        EXPECT_EQ(s.cycles.front(), SEQ_STANDING);
        EXPECT_GE(cycleindex(s.cycles.back()), 3);
    }
}

// In open play: every run a player starts from standing and makes straight
// on (no turning cycle, no other motion) goes up through the cycles in
// order until he slows; some reach the sprint.
TEST_F(PstMatchTest, InOpenPlayAPlayerSpeedingUpFromStandingGoesUpThroughTheCyclesToTheSprint)
{
    struct Run {
        bool on = false, straight = true;
        Fixed top = 0;
        std::vector<int> cycles;
    };
    int runs = 0, sprints = 0, full = 0;
    for (uint32_t seed : {5u, 11u}) {
        startmatch(seed);
        match_startperiod(0);
        ASSERT_TRUE(toopenplay());
        Run r[MATCH_PLAYERS];
        for (int step = 0; step < 1500 && matchstate.phase == PHASE_OPENPLAY; step++) {
            match_step(TWO, TWO);
            for (int i = 0; i < MATCH_PLAYERS; i++) {
                const PlayerRecord& p = matchplayers[i];
                Run& run = r[i];
                const int id = seq_playing(&p.motion);
                const Fixed v = p.steer.speed;
                if (!run.on) {
                    if (v == 0 && cycleindex(id) == 0)
                        run = Run{true, true, 0, {SEQ_STANDING}};
                    continue;
                }
                run.straight &= cycleindex(id) >= 0;
                run.top = std::max(run.top, v);
                if (v < run.top - (1 << 15) || (v == 0 && run.top > 0)) {
                    // The run is over: judged when it went straight and got
                    // beyond a walk.
                    if (run.straight && run.cycles.size() >= 3) {
                        runs++;
                        for (size_t k = 1; k < run.cycles.size(); k++)
                            EXPECT_GT(cycleindex(run.cycles[k]), cycleindex(run.cycles[k - 1]))
                                << "seed " << seed << " player " << i << " step " << step;
                        sprints += run.cycles.back() == 357;
                        full += run.cycles.size() == 5;
                    }
                    run.on = false;
                    continue;
                }
                if (cycleindex(id) > 0 && run.cycles.back() != id)
                    run.cycles.push_back(id);
            }
        }
    }
    EXPECT_GE(runs, 10);
    EXPECT_GT(sprints, 0);
    EXPECT_GT(full, 0);   // walk, jog, run and sprint, each in turn
}

// With the ball loose and low in open play each team sends one player after
// it, its chaser (or the player already chasing for it, the restart
// helper), and the others free to choose think, that is hold their zones,
// or support.  A change of chaser takes the old one a tick or two to give
// up and the new one to start, hence the share rather than every step.
TEST_F(PstMatchTest, WithTheBallLooseEachTeamsChaserChasesAndTheOthersPositionThemselves)
{
    for (uint32_t seed : {3u, 9u, 11u}) {
        startmatch(seed);
        match_startperiod(0);
        ASSERT_TRUE(toopenplay());
        int loose = 0, chased[2] = {}, free = 0, positioning = 0;
        for (int step = 0; step < 3000; step++) {
            match_step(TWO, TWO);
            if (matchstate.phase != PHASE_OPENPLAY || matchball.owner || matchball.position.y >= 76)
                continue;
            loose++;
            for (int t = 0; t < 2; t++) {
                int chasing = 0;
                bool byChaser = false;
                for (PlayerRecord* p : matchteams[t].players) {
                    if (p->state == 777) {
                        chasing++;
                        byChaser |= p == matchteams[t].chaser || p == matchstate.restartHelper;
                    } else if (p->slot != 0 && (p->flags & PLF_INTERRUPTIBLE) && p->thinkDelay == 0) {
                        free++;
                        positioning += p->state == PST_THINK || p->state == 779;
                    }
                }
                chased[t] += chasing == 1 && byChaser;
            }
        }
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        ASSERT_GT(loose, 200);
        for (int t = 0; t < 2; t++)
            EXPECT_GT(chased[t] * 100, loose * 60) << "team " << t << ": " << chased[t] << " of " << loose;
        EXPECT_GT(positioning * 100, free * 97) << positioning << " of " << free;
    }
}

TEST_F(PstMatchTest, TheSameSeedGivesTheSameHash)
{
    int held = 0, bad = 0;
    play(11, &held, &bad);
    const uint64_t a = match_statehash();
    play(11, &held, &bad);
    EXPECT_EQ(match_statehash(), a);
}

}  // namespace
