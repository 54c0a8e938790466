// The soak's checks over a set of matches: a set that passes, each check
// failing on its own, and the per-match counts scaled to shorter halves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "soak.h"

namespace {

// A match that passes every check at 5-minute halves.
SoakMatch good(uint32_t seed)
{
    // Value-initialised, so a field not set below, such as stalled, refusedStarts or shootout,
    // keeps its initial value. The set must pass with these as they are.
    SoakMatch m{};
    m.seed = seed;
    SimResult& r = m.result;
    // The goal cases further down change goals alone and leave this 2-0 standing, yet each expects
    // a single failure. A check that compared score with goals would break them.
    r.score[0] = 2;
    r.goals = 2;
    // One restart of each kind per match. The no-penalty case clears index 4 in the whole set,
    // because that check looks at the set and not at one match.
    for (int32_t& k : r.restarts)
        k = 1;
    SimSoak& s = r.soak;
    s.fullTime = true;
    s.kicks[0] = s.kicks[1] = 40;
    // The two sides are added together: 12 + 12 = 24 against a floor of 20. Lowering one side to 7
    // gives 19 and just fails.
    s.passes[0] = s.passes[1] = 12;
    s.shots[0] = s.shots[1] = 3;
    // One side's save is enough for the match to count as one with saves; team 1 has none here.
    s.saves[0] = 1;
    // The values are ticks first, and the team and player last. 900 ticks is well over the 600
    // that held may reach, so a good set passes only while soak_check leaves longest alone.
    s.longest = {900, 4, 1, 3};   // an interruptible state: no check
    s.held = {200, 386, 0, 0};
    return m;
}

// The seed equals the index in the set, so a message that begins "seed 2" must come from set[2].
std::vector<SoakMatch> goodset(int n)
{
    std::vector<SoakMatch> set;
    for (int i = 0; i < n; i++)
        set.push_back(good((uint32_t)i));
    return set;
}

// Looks for a substring, so a case need quote only the telling part of a message and the rest of
// its wording stays free.
bool mentions(const std::vector<std::string>& fails, const std::string& what)
{
    for (const std::string& f : fails)
        if (f.find(what) != std::string::npos)
            return true;
    return false;
}

TEST(SoakCheck, ASoundSetPassesEveryCheck)
{
    // Default limits are those for 5-minute halves, the length good() is written for.
    EXPECT_TRUE(soak_check(goodset(4), SoakLimits{}).empty());
    EXPECT_FALSE(soak_check({}, SoakLimits{}).empty()) << "an empty set proves nothing";
}

TEST(SoakCheck, EachCheckFailsOnItsOwn)
{
    // Each case starts from a passing set, spoils one thing and names the text that must be
    // reported. The values are picked to trip one check alone: 21 goals in one match break the
    // limit of 20, while the mean, (21 + 2 + 2 + 2) / 4 = 6.75, stays allowed. Nine goals in each
    // match do the reverse.
    const struct {
        const char* what;
        // Takes the whole set, because some checks work on totals or averages and can't be tripped
        // by changing a single match.
        std::function<void(std::vector<SoakMatch>&)> spoil;
        const char* says;
    } cases[] = {
        {"unfinished", [](auto& s) { s[1].result.soak.fullTime = false; }, "seed 1: the match did not reach full time"},
        {"stalled", [](auto& s) { s[2].result.stalled = true; }, "seed 2: the match did not reach full time"},
        {"a side never kicks", [](auto& s) { s[0].result.soak.kicks[1] = 0; }, "seed 0: team 1 never kicked"},
        {"few passes", [](auto& s) { s[3].result.soak.passes[0] = 7; }, "seed 3: 19 completed passes, fewer than 20"},
        {"a goal feast", [](auto& s) { s[0].result.goals = 21; }, "seed 0: 21 goals, more than 20"},
        {"no goals at all", [](auto& s) { for (auto& m : s) m.result.goals = 0; }, "mean goals 0.00"},
        {"too many goals on average", [](auto& s) { for (auto& m : s) m.result.goals = 9; }, "mean goals 9.00"},
        {"one side never shoots", [](auto& s) { for (auto& m : s) m.result.soak.shots[1] = 0; }, "team 1: 0.00 shots"},
        {"saves in half the matches", [](auto& s) { s[0].result.soak.saves[0] = s[1].result.soak.saves[0] = 0; },
         "saves in 2 of 4 matches"},
        {"no penalty", [](auto& s) { for (auto& m : s) m.result.restarts[4] = 0; }, "no penalty over the set"},
        {"a long spell", [](auto& s) { s[2].result.soak.held.ticks = 601; }, "seed 2: team 0 player 0 stayed 601"},
        {"a refused start", [](auto& s) { s[1].result.soak.refusedStarts = 1; }, "seed 1: 1 motion starts refused"},
        {"a shoot-out kicker stuck", [](auto& s) { s[3].result.soak.shootout = {2400, 393, 1, 7}; },
         "seed 3: shoot-out kick: team 1 player 7 stayed 2400 ticks"},
    };
    for (const auto& c : cases) {
        // A fresh set for each case, so that one case's damage doesn't leak into the next.
        std::vector<SoakMatch> set = goodset(4);
        c.spoil(set);
        const std::vector<std::string> fails = soak_check(set, SoakLimits{});
        // Exactly one failure: a second message would mean that two checks overlap or that the
        // spoiled value is badly chosen.
        EXPECT_EQ(fails.size(), 1u) << c.what;
        // The test for an empty list keeps the message from indexing fails[0] when nothing was
        // reported.
        EXPECT_TRUE(mentions(fails, c.says)) << c.what << ": " << (fails.empty() ? "" : fails[0]);
    }
    std::vector<SoakMatch> set = goodset(4);
    // The edge of the limit: the table's 601 ticks fail and 600 pass, so the limit itself is
    // allowed.
    set[0].result.soak.held.ticks = 600;
    EXPECT_TRUE(soak_check(set, SoakLimits{}).empty()) << "600 ticks is still allowed";
    // A shoot-out kicker's written waits, walk-in and run-up pass 600 ticks
    // by themselves; he is held to the referee's placement wait instead.
    set[1].result.soak.shootout = {2399, 393, 0, 9};
    // Here the limit itself is refused: 2400 ticks fail in the table and 2399 pass, unlike the
    // held spell, where 600 is still accepted.
    EXPECT_TRUE(soak_check(set, SoakLimits{}).empty()) << "a kicker's spell short of the placement wait";
}

TEST(SoakCheck, ShorterHalvesScaleThePerMatchCounts)
{
    SoakLimits two;
    // Per-match limits shrink by 2 / 5: 20 passes become 8, 20 goals become 8, and 1 shot on
    // average becomes 0.40.
    two.half = 2;
    std::vector<SoakMatch> set = goodset(4);
    for (SoakMatch& m : set) {
        m.result.soak.passes[0] = m.result.soak.passes[1] = 4;   // 8 of 20 x 2 / 5
        m.result.goals = 1;
    }
    set[0].result.soak.shots[1] = 2;                             // 2 shots in 4 matches: 0.4 of 1 x 2 / 5
    // The other three matches give team 1 no shots, so its mean is 2 / 4 = 0.5, just over the
    // scaled 0.40. A check made match by match would fail here.
    for (int i = 1; i < 4; i++)
        set[i].result.soak.shots[1] = 0;
    EXPECT_TRUE(soak_check(set, two).empty());
    // 4 + 3 = 7 passes, one short of the scaled 8.
    set[0].result.soak.passes[1] = 3;
    set[1].result.goals = 9;                                     // above 20 x 2 / 5
    // One shot in four matches is a mean of 0.25, now under 0.40.
    set[0].result.soak.shots[1] = 1;
    // Three limits are broken at once, so the messages are searched for and their number is left
    // open.
    const std::vector<std::string> fails = soak_check(set, two);
    EXPECT_TRUE(mentions(fails, "seed 0: 7 completed passes, fewer than 8"));
    EXPECT_TRUE(mentions(fails, "seed 1: 9 goals, more than 8"));
    EXPECT_TRUE(mentions(fails, "team 1: 0.25 shots a match on average, fewer than 0.40"));
    // At full length all four matches fall short of 20 passes, where the scaled limits caught one.
    // That outweighs the nine goals, which are within 20 again.
    EXPECT_TRUE(soak_check(set, SoakLimits{}).size() > fails.size()) << "the long form asks for more";
}

// One happening on the ball: player (team = player / 10) gains it, launches
// a kick of a kind, or the ball goes dead.
struct OnBall {
    char what;      // 'g' gains, 'k' kicks, 'd' dead
    // The tens digit is the team: 2 / 10 = 0 and 11 / 10 = 1.
    int32_t player;
    // Read only for 'k'; the other steps carry a filler value.
    SoakKick kick;
};

// Each script is replayed into a new SoakPasses. A pass stays open until something settles it: in
// "played on first time" the kick by 2 completes the pass from 1 and opens its own, so three
// passes in a row give 3. A deflection by an opponent leaves the pass open, so a team-mate can
// still complete it.
TEST(SoakPasses, APassIsCompletedWhenATeamMateIsTheNextToControlTheBall)
{
    using K = SoakKick;
    const OnBall dead{'d', 0, K::Pass};
    auto g = [](int32_t p) { return OnBall{'g', p, K::Pass}; };
    auto k = [](int32_t p, K kick) { return OnBall{'k', p, kick}; };
    const struct {
        const char* what;
        std::vector<OnBall> play;
        int32_t completed[2];
        // -1 means the case doesn't check attempts. A ball that comes back to the passer counts 0
        // attempts, an interception counts 1, so an attempt is not settled at the kick itself.
        int32_t attempted0 = -1;   // team 0's attempts, where it matters
    } cases[] = {
        {"to a team-mate's feet", {k(1, K::Pass), g(2)}, {1, 0}},
        {"the other side's pass", {k(11, K::Pass), g(12)}, {0, 1}},
        {"intercepted", {k(1, K::Pass), g(11), g(2)}, {0, 0}, 1},
        {"back to the passer", {k(1, K::Pass), g(1), g(2)}, {0, 0}, 0},
        {"out of play before anyone", {k(1, K::Pass), dead, g(2)}, {0, 0}, 1},
        {"played on first time", {k(1, K::Pass), k(2, K::Pass), k(3, K::Pass), g(4)}, {3, 0}},
        {"controlled with a touch", {k(1, K::Pass), k(2, K::Touch), g(2)}, {1, 0}},
        {"a team-mate's shot is played", {k(1, K::Pass), k(2, K::Shot), g(3)}, {1, 0}},
        {"glancing off an opponent", {k(1, K::Pass), k(11, K::Deflection), g(2)}, {1, 0}},
        {"glancing off the receiver to an opponent", {k(1, K::Pass), k(2, K::Deflection), g(12)}, {0, 0}},
        {"the passer kicks again", {k(1, K::Pass), k(1, K::Touch), g(2)}, {0, 0}},
        {"a shot saved by nobody", {k(1, K::Shot), g(2)}, {0, 0}},
        {"a clearance to a team-mate", {k(1, K::Clearance), g(2)}, {0, 0}},
        {"a throw-in to a team-mate", {k(1, K::Throw), g(2)}, {0, 0}},
        {"a touch on to a team-mate", {k(1, K::Touch), g(2)}, {0, 0}},
        {"a give-and-go", {k(1, K::Pass), g(2), k(2, K::Pass), g(1)}, {2, 0}, 2},
    };
    for (const auto& c : cases) {
        // A new counter per case, as an open pass from one script would otherwise be settled by
        // the first step of the next.
        SoakPasses passes;
        for (const OnBall& e : c.play) {
            if (e.what == 'g')
                passes.touched(e.player, e.player / 10);
            else if (e.what == 'k')
                passes.launched(e.player, e.player / 10, e.kick);
            else
                passes.dead();
        }
        EXPECT_EQ(passes.completed[0], c.completed[0]) << c.what;
        EXPECT_EQ(passes.completed[1], c.completed[1]) << c.what;
        // Skips the cases that left attempted0 at its default.
        if (c.attempted0 >= 0) {
            EXPECT_EQ(passes.attempted[0], c.attempted0) << c.what;
        }
    }
}

// Each attempted pass is counted under how it was played, completed or
// not, and one not completed under how it ended.
TEST(SoakPasses, EveryAttemptIsCountedByHowItWasPlayedAndHowItEnded)
{
    const struct {
        const char* what;
        // The kind handed to launched; the scripts in the test above leave that argument out and
        // use its default.
        SoakPassKind how;
        char end;           // 'm' a team-mate, 'o' an opponent, 'x' out of play, 's' a stoppage
        // The order of lost follows the ways to fail: opponent, out of play, stoppage. An
        // interception is therefore {1, 0, 0}.
        int32_t completed, lost[SOAKLOST_KINDS];
    } cases[] = {
        {"a ground pass to a team-mate", SOAKPASS_GROUND, 'm', 1, {0, 0, 0}},
        {"a driven pass intercepted", SOAKPASS_DRIVEN, 'o', 0, {1, 0, 0}},
        {"a lofted pass out of play", SOAKPASS_LOFTED, 'x', 0, {0, 1, 0}},
        {"a header ended by a whistle", SOAKPASS_HEADED, 's', 0, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        SoakPasses passes;
        passes.launched(1, 0, SoakKick::Pass, c.how);
        // The passer is player 1 of team 0, so 2 is a team-mate and 11 an opponent. For a dead
        // ball the argument tells out of play (true) from a stoppage (false).
        if (c.end == 'm' || c.end == 'o')
            passes.touched(c.end == 'm' ? 2 : 11, c.end == 'm' ? 0 : 1);
        else
            passes.dead(c.end == 'x');
        // Goes through the other kinds as well, so that a pass counted under two kinds, or under
        // the wrong one, shows up.
        for (int k = 0; k < SOAKPASS_KINDS; k++) {
            EXPECT_EQ(passes.byKind[k], k == c.how ? 1 : 0) << c.what;
            EXPECT_EQ(passes.completedByKind[k], k == c.how ? c.completed : 0) << c.what;
        }
        for (int k = 0; k < SOAKLOST_KINDS; k++)
            EXPECT_EQ(passes.lost[k], c.lost[k]) << c.what;
    }
    // The passer on it again first: no attempt of any kind.
    SoakPasses again;
    again.launched(1, 0, SoakKick::Pass, SOAKPASS_LOFTED);
    again.touched(1, 0);
    // The kick alone must not leave a count behind: byKind is still 0 once the passer has the ball
    // back.
    EXPECT_EQ(again.byKind[SOAKPASS_LOFTED], 0);
    EXPECT_EQ(again.lost[SOAKLOST_OPPONENT] + again.lost[SOAKLOST_OUT] + again.lost[SOAKLOST_STOPPED], 0);
}

// Attempts on goal as a statistician counts them: a goal or a save is on
// target (with or without a shot on its way), a dead ball or the keeper's
// gathering without a save off target, another player's touch or a second
// shot before the first ended a block.
TEST(SoakShots, EveryAttemptEndsOnOffOrBlocked)
{
    const struct {
        const char* what;
        // The digit after v is the side that shot, not the keeper's: "s1v1" puts the attempt on
        // target for team 1.
        const char* play;   // s shot, g goal, v save, m miss, b blocked (one letter a step; 0/1 the team)
        // Indexed by team. In each case taken equals on + off + blocked, so no attempt is lost or
        // counted twice.
        int32_t taken[2], on[2], off[2], blocked[2];
    } cases[] = {
        {"a shot scored", "s0g0", {1, 0}, {1, 0}, {0, 0}, {0, 0}},
        {"a shot saved", "s1v1", {0, 1}, {0, 1}, {0, 0}, {0, 0}},
        {"a shot wide", "s0m", {1, 0}, {0, 0}, {1, 0}, {0, 0}},
        {"a shot blocked", "s0b", {1, 0}, {0, 0}, {0, 0}, {1, 0}},
        {"a header that went in", "g1", {0, 1}, {0, 1}, {0, 0}, {0, 0}},
        {"the rebound shot", "s0s0v0", {2, 0}, {1, 0}, {0, 0}, {1, 0}},
        {"a dead ball with no shot", "m", {0, 0}, {0, 0}, {0, 0}, {0, 0}},
        {"the other side scores after our shot was blocked", "s0b g1", {1, 1}, {0, 1}, {0, 0}, {1, 0}},
    };
    for (const auto& c : cases) {
        SoakShots a;
        // Steps over single characters; digits and the space reach the default branch and do
        // nothing. Trace of "s0s0v0": the second shot turns the first into a block, the save puts
        // the second on target, so 2 taken, 1 on and 1 blocked.
        for (const char* p = c.play; *p; p++) {
            // Reading p[1] is valid on the last letter too, where it is the terminator and gives
            // team 0. The steps m and b take no team, so the value is not used there.
            const int team = p[1] == '1' ? 1 : 0;
            switch (*p) {
            case 's': a.shot(team); break;
            case 'g':
            // Without an open shot this call counts the attempt as well: "g1" alone gives team 1
            // one taken and one on target.
            case 'v': a.ontarget(team); break;
            case 'm': a.missed(); break;
            case 'b': a.stopped(); break;
            default: break;
            }
        }
        for (int t = 0; t < 2; t++) {
            EXPECT_EQ(a.taken[t], c.taken[t]) << c.what << " team " << t;
            EXPECT_EQ(a.onTarget[t], c.on[t]) << c.what << " team " << t;
            EXPECT_EQ(a.offTarget[t], c.off[t]) << c.what << " team " << t;
            EXPECT_EQ(a.blocked[t], c.blocked[t]) << c.what << " team " << t;
        }
    }
}

TEST(SoakSeeds, RangesAndSeedsInTheOrderGiven)
{
    const struct {
        const char* text;
        // An empty list means that only the count is checked: "0-31" includes both ends and so
        // gives 32 seeds.
        std::vector<uint32_t> seeds;
    } good[] = {
        {"0-31", {}},
        {"7", {7}},
        {"0-2,62", {0, 1, 2, 62}},
        {"62,5-6,5", {62, 5, 6, 5}},
        {"4294967295", {4294967295u}},
        {"4294967294-4294967295", {4294967294u, 4294967295u}},
    };
    // Order and repeats are kept, as in "62,5-6,5". The range that ends at 4294967295 tests the
    // top of uint32_t, where a counter compared with <= would wrap round and never stop.
    for (const auto& c : good) {
        std::vector<uint32_t> got;
        EXPECT_TRUE(soak_seeds(c.text, &got)) << c.text;
        if (c.seeds.empty()) {
            EXPECT_EQ(got.size(), 32u) << c.text;
        } else {
            EXPECT_EQ(got, c.seeds) << c.text;
        }
    }
    // Covers reversed, half-open and empty parts, signs, spaces, hex, and one past the 32-bit
    // maximum. Both ends of "0-99999999" would fit in 32 bits, so it is the length of the range
    // that is refused.
    for (const char* bad : {"", "3-1", "x-2", "4,", ",4", "1,,2", "1-", "-1", "1-2-3", "4294967296", "0-99999999",
                            "1 2", "+1", "0x10"}) {
        // Filled beforehand to catch partial output: "4," and "1,,2" begin with a valid seed,
        // which must not reach the list before the whole text is accepted.
        std::vector<uint32_t> got{99};
        EXPECT_FALSE(soak_seeds(bad, &got)) << bad;
        EXPECT_EQ(got, std::vector<uint32_t>{99}) << bad << ": refused leaves the list alone";
    }
}

TEST(SoakTeams, TwoDifferentDatabaseTeamsForEverySeedOrTheInventedSides)
{
    for (uint32_t seed = 0; seed < 64; seed++) {
        int32_t t[2];
        soak_teams(seed, true, t);
        EXPECT_GE(t[0], 1);
        EXPECT_LE(t[0], 20);
        EXPECT_GE(t[1], 1);
        EXPECT_LE(t[1], 20);
        EXPECT_NE(t[0], t[1]) << seed;
        // The array still holds the two database teams from the call above, so soak_teams has to
        // write the zeros itself.
        soak_teams(seed, false, t);
        // The OR is 0 only when both numbers are 0.
        EXPECT_EQ(t[0] | t[1], 0);
    }
}

}  // namespace
