// The team layer of the tick: restart takers, the wall, the chaser's
// hysteresis and the computer manager's substitutions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "match/pst.h"
#include "match/rnd.h"
#include "match/squad.h"
#include "match/stat.h"
#include "match/teamupd.h"
#include "teamfixture.h"

namespace {

void placeat(PlayerRecord* p, int32_t x, int32_t z)
{
    PitchPoint at{x, 0, z};
    loco_setpos(&p->steer, &at);
    loco_headto(&p->steer, &at);
}

int32_t owngoalz(const TeamRecord& t) { return t.end == 1 ? pitchgeom.halfLength : -pitchgeom.halfLength; }

}  // namespace

class TeamUpdateTest : public TeamSetupTest {
protected:
    // Team 0's players spread over its own half, well away from any spot
    // the tests use.
    void spread()
    {
        TeamRecord& tm = *team(0);
        for (uint32_t i = 0; i < tm.playerCount; i++)
            placeat(tm.players[i], -1200 + 240 * (int32_t)i, owngoalz(tm) / 2);
        match_clearpaircache();
    }
};

// Who takes a corner or a free kick.
struct TakerCase {
    const char* what;
    int phase;
    int32_t x, z;          // the spot, z as a fraction of the half length (in 1/8) toward own goal
    int entry;             // the sheet entry changed, -1 none
    int member;            // its new member
    int want;              // the taker's squad member, -1 the last of the list, -2 the keeper
    uint32_t state;
};

TEST_F(TeamUpdateTest, TheRestartTakers)
{
    const TakerCase cases[] = {
        {"corner on side A: its taker", PHASE_CORNER, -1400, -8, -1, 0, 5, PST_CORNER},
        {"corner on side B: its taker", PHASE_CORNER, 1400, -8, -1, 0, 8, PST_CORNER},
        {"corner, the taker on the bench: the last of the list", PHASE_CORNER, -1400, -8, ROLE_CORNERA, 17, -1,
         PST_CORNER},
        {"free kick in the own box: the keeper", PHASE_FREEKICK, 0, 7, -1, 0, -2, PST_FREEKICK},
        {"free kick upfield: its taker", PHASE_FREEKICK, 0, -4, -1, 0, 9, PST_FREEKICK},
        {"penalty, the taker on the bench: the last of the list", PHASE_PENALTY, 0, -6, ROLE_PENALTY, 16, -1,
         PST_PENALTY},
    };
    for (const TakerCase& c : cases) {
        initboth();
        TeamRecord& tm = *team(0);
        spread();
        if (c.entry >= 0)
            tm.sheet.roles[c.entry] = (uint16_t)c.member;
        matchstate.phase = matchstate.restartPhase = c.phase;
        matchstate.restartTeam = 0;
        // Toward the team's own goal for positive z.
        int32_t z = (owngoalz(tm) / 8) * c.z;
        matchball.restartSpot = {c.x, 0, z};
        team_setupphase(0);
        PlayerRecord* want = c.want == -1   ? tm.players[tm.playerCount - 1]
                             : c.want == -2 ? team_goalkeeper(&tm)
                                            : nullptr;
        int takers = 0;
        for (uint32_t i = 0; i < tm.playerCount; i++) {
            PlayerRecord* p = tm.players[i];
            if (p->state != c.state)
                continue;
            takers++;
            if (want) {
                EXPECT_EQ(p, want) << c.what;
            } else {
                EXPECT_EQ(p->ratings->squadIndex, c.want) << c.what;
            }
        }
        EXPECT_EQ(takers, 1) << c.what;
    }
}

TEST_F(TeamUpdateTest, AOnePlayerTeamKicksOffAlone)
{
    initboth();
    TeamRecord& tm = *team(0);
    tm.playerCount = 1;
    matchstate.phase = PHASE_KICKOFF;
    matchstate.restartTeam = 0;
    matchball.restartSpot = pitchgeom.centreSpot;
    team_setupphase(0);
    EXPECT_EQ(tm.players[0]->state, (uint32_t)PST_KICKOFF);
    EXPECT_EQ(tm.restartTaker, tm.players[0]);
}

// The wall against a free kick by the other side: its size by where the
// kick is taken from.
struct WallCase {
    const char* what;
    int32_t x;       // the spot
    int32_t fromGoal;  // distance from the defended goal line
    int size;
};

TEST_F(TeamUpdateTest, TheWallBySpot)
{
    initboth();
    const int32_t box = pitchgeom.halfLength - pitchgeom.boxLine;   // the box's depth
    const int32_t deep = pitchgeom.halfLength - (pitchgeom.boxLine - 192);
    ASSERT_LT(deep + 64, 1921) << "the tests need a deep spot nearer than 1921";
    const WallCase cases[] = {
        {"1921 straight out: no wall", 0, 1921, 0},
        {"1920 straight out, deep: 3", 0, 1920, 3},
        {"just beyond the deep line: 3", 0, deep + 1, 3},
        {"on the deep line, central: 4", 0, deep, 4},
        {"in front of the box, central: 4", 0, box + 100, 4},
        {"off centre, still inside the box's width: 4", pitchgeom.boxHalfWidth - 10, box + 100, 4},
        {"wide of the box: 3", pitchgeom.boxHalfWidth + 10, box + 100, 3},
        {"wide on the other side: 3", -pitchgeom.boxHalfWidth - 10, box + 100, 3},
    };
    for (const WallCase& c : cases) {
        for (int t = 0; t < 2; t++) {
            initboth();
            TeamRecord& tm = *team(t);
            int32_t goal = owngoalz(tm);
            matchball.restartSpot = {c.x, 0, goal > 0 ? goal - c.fromGoal : goal + c.fromGoal};
            team_formwall(t);
            int size = 0;
            for (uint32_t i = 0; i < tm.playerCount; i++) {
                const PlayerRecord* p = tm.players[i];
                if (!(p->flags & PLF_WALL))
                    continue;
                size++;
                EXPECT_NE(p->roleSlot, 0u) << c.what << ": the keeper in the wall";
                EXPECT_EQ(p->state, (uint32_t)PST_WALL) << c.what;
                EXPECT_FALSE(p->flags & PLF_EXCLUDED) << c.what;
            }
            EXPECT_EQ(size, c.size) << c.what << ", team " << t;
        }
    }
}

TEST_F(TeamUpdateTest, TheWallStandsBetweenTheBallAndTheGoal)
{
    initboth();
    TeamRecord& tm = *team(0);
    int32_t goal = owngoalz(tm);
    PitchPoint s{0, 0, goal > 0 ? goal - 1000 : goal + 1000};
    matchball.restartSpot = s;
    team_formwall(0);
    int32_t sumx = 0, n = 0;
    for (uint32_t i = 0; i < tm.playerCount; i++) {
        const PlayerRecord* p = tm.players[i];
        if (!(p->flags & PLF_WALL))
            continue;
        const PitchPoint* at = p->steer.target;
        ASSERT_NE(at, nullptr);
        // 560 toward the goal, members 38 apart across the line.
        EXPECT_NEAR(std::abs(at->z - s.z), 560, 4) << i;
        EXPECT_LE(std::abs(at->x), 38 * 2 + 2) << i;
        sumx += at->x;
        n++;
    }
    ASSERT_EQ(n, 4);
    EXPECT_LE(std::abs(sumx / n), 38 / 2 + 2) << "a central wall is centred on the line to goal";
}

// The chaser changes only for a candidate more than 128 from him.
struct ChaserCase {
    int32_t gap;     // the nearer candidate's distance from the current chaser
    bool changes;
};

TEST_F(TeamUpdateTest, TheChaserChangesOnlyForACandidateWellAway)
{
    const ChaserCase cases[] = {{60, false}, {128, false}, {129, true}, {400, true}};
    for (const ChaserCase& c : cases) {
        initboth();
        TeamRecord& tm = *team(0);
        // Everyone far off; the old chaser 500 from the ball's point, the
        // candidate between them.
        for (uint32_t i = 0; i < tm.playerCount; i++)
            placeat(tm.players[i], -1200 + 200 * (int32_t)i, -2000);
        PlayerRecord* old = tm.players[5];
        PlayerRecord* next = tm.players[7];
        placeat(old, 500, 0);
        placeat(next, 500 - c.gap, 0);
        match_clearpaircache();
        matchclock.totalTicks = 1000;   // a cleared pair cache is fresh for the first ticks
        matchball = MatchBall{};
        matchball.landingPoint = {0, 0, 0};
        matchstate.phase = PHASE_OPENPLAY;
        matchstate.teamTurn = 0;
        tm.chaser = old;
        team_update(0);
        EXPECT_EQ(tm.chaser, c.changes ? next : old) << c.gap;
        EXPECT_EQ(tm.ballPlayer, tm.chaser) << "a free ball is the chaser's";
    }
}

// ---- The computer manager ----

class ManagerTest : public TeamUpdateTest {
protected:
    // Team 0 in the second half with its allowance unused; member i's
    // rating total is 3 + 10 i, so the average is 53 and only members
    // 0..4 are below it. Everyone is tired and booked.
    void setup()
    {
        matchsettings.subsallowed = 3;
        matchclock.matchSeconds = 3000;
        initboth();
        for (int t = 0; t < 2; t++) {
            TeamRecord& tm = *team(t);
            tm.humanCount = 0;
            for (uint32_t i = 0; i < tm.playerCount; i++) {
                PlayerRatings* r = tm.players[i]->ratings;
                int member = r->squadIndex;
                memset(r->skills, 0, sizeof r->skills);
                r->shootingRange = r->afterRange[0] = r->afterRange[1] = r->speedRating = 0;
                r->skills[6] = 19;   // not counted
                r->skills[0] = (uint8_t)(10 * member);
                r->sprintCapacity = 3;
                r->status = (uint8_t)((r->status & ~RATE_LIMPING) | RATE_BOOKED);
            }
        }
        // Member 4 is below the average but sent off.
        stat_ratings(0, 4)->status |= RATE_SENTOFF;
        matchclock.periodIndex = 1;
        matchclock.periodKind = PERIOD_SECOND;
        matchclock.periodLength = 2700;
        matchclock.periodSeconds = 600;
        matchclock.managerWord = 0;
    }
};

TEST_F(ManagerTest, NeverTheKeeperNorAPlayerAtOrAboveTheAverage)
{
    setup();
    const SquadRecord saved[2] = {squads[0], squads[1]};
    std::set<int> out;
    int idle = 0;
    for (uint32_t seed = 1; seed <= 300; seed++) {
        squads[0] = saved[0];
        squads[1] = saved[1];
        matchclock.managerWord = 0;
        rnd_seed(seed);
        const int draw = rnd_match() & 3;
        rnd_seed(seed);
        team_cpumanager();
        bool changed0 = !(squads[0] == saved[0]);
        bool changed1 = !(squads[1] == saved[1]);
        if (draw >= 2) {
            EXPECT_FALSE(changed0 || changed1) << seed << ": a draw of " << draw << " does nothing";
            idle++;
            continue;
        }
        EXPECT_FALSE(draw == 0 ? changed1 : changed0) << seed;
        if (draw != 0)
            continue;
        for (int i = 0; i < TEAM_PLAYERS; i++)
            if (squads[0].committed[i] != squads[0].current[i])
                out.insert(squads[0].current[i]);
    }
    EXPECT_GT(idle, 0);
    ASSERT_FALSE(out.empty()) << "the manager never substituted";
    for (int m : out) {
        EXPECT_NE(m, 0) << "the keeper";
        EXPECT_NE(m, 4) << "a player sent off";
        EXPECT_LT(m, 4) << "at or above the average";
    }
    // Each of the three candidates is drawn at some point.
    EXPECT_EQ(out.size(), 3u);
}

// The manager acts at most every 20 clock seconds.
struct ManagerTimeCase {
    int32_t last, now;
    bool runs;
};

TEST_F(ManagerTest, AtMostEveryTwentySeconds)
{
    const ManagerTimeCase cases[] = {
        {0, 19, false}, {0, 20, true}, {20, 39, false}, {20, 40, true}, {500, 100, true},   // a new period
    };
    for (const ManagerTimeCase& c : cases) {
        setup();
        matchclock.managerWord = c.last;
        matchclock.periodSeconds = c.now;
        rnd_seed(7);
        team_cpumanager();
        EXPECT_EQ(matchclock.managerWord, c.runs ? c.now : c.last) << c.last << " " << c.now;
    }
    // Ticks in a row: one run every 20 seconds at most.
    setup();
    int runs = 0;
    for (int32_t s = 20; s < 220; s++) {
        matchclock.periodSeconds = s;
        int32_t before = matchclock.managerWord;
        team_cpumanager();
        runs += matchclock.managerWord != before;
    }
    EXPECT_EQ(runs, 10);
}

// A free ball at the feet of a human side's nearest player, not moving
// toward him: he takes it, whatever his exact distance.
struct AssistCase {
    int32_t dx, dz;     // the ball from the player
    int32_t vx;         // ball velocity x, whole units a tick
    bool takes;
};

TEST_F(TeamUpdateTest, AHumanSidesPlayerTakesALooseBallAtHisFeet)
{
    const AssistCase cases[] = {
        {3, 4, 0, true},      // 5 exactly
        {4, 4, 0, true},      // 5.66: a still ball is not approaching
        {10, 10, 0, true},
        {10, 10, -3, false},  // a tick ago it was farther: approaching
        {10, 10, 3, true},    // moving away
    };
    for (const AssistCase& c : cases) {
        initboth();
        TeamRecord& tm = *team(0);
        spread();
        PlayerRecord* n = tm.players[6];
        placeat(n, 0, 0);
        n->state = PST_THINK;
        n->steer.ballDist = 8;
        tm.support = tm.players[8];
        tm.support->state = 3;
        matchball = MatchBall{};
        matchball.position = {c.dx, 9, c.dz};
        matchball.velocity = {c.vx << 16, 0, 0};
        matchstate.phase = PHASE_OPENPLAY;
        team_humanassist(0);
        EXPECT_EQ(matchball.owner == n, c.takes) << c.dx << "," << c.dz << " v " << c.vx;
        if (c.takes) {
            EXPECT_EQ(n->state, 776u);
            EXPECT_EQ(tm.support, nullptr);
            EXPECT_EQ(tm.players[8]->state, (uint32_t)PST_THINK) << "the support goes back to thinking";
        }
    }
}

// Late in the second half the score picks who may go: behind by one or
// two, a defender (a tactical change); ahead by one or two, an attacker
// (here none is below the average, so nobody); otherwise anyone tired or
// booked.
struct ManagerModeCase {
    const char* what;
    int32_t seconds;     // of 2700
    int own, other;
    bool anyone;         // someone was replaced
    bool tactical;
};

TEST_F(ManagerTest, TheScoreLateOnPicksWhoGoes)
{
    const ManagerModeCase cases[] = {
        {"level late on", 2500, 1, 1, true, false},
        {"one behind past nine tenths", 2431, 0, 1, true, true},
        {"one behind at exactly nine tenths", 2430, 0, 1, true, false},
        {"two behind", 2500, 0, 2, true, true},
        {"three behind: no tactical change", 2500, 0, 3, true, false},
        {"one ahead: only attackers, none below average", 2500, 1, 0, false, false},
    };
    for (const ManagerModeCase& c : cases) {
        setup();
        matchclock.periodSeconds = c.seconds;
        matchlog.score[0] = c.own;
        matchlog.score[1] = c.other;
        const SquadRecord saved[2] = {squads[0], squads[1]};
        bool anyone = false, tactical = false, untactical = false;
        for (uint32_t seed = 1; seed <= 100; seed++) {
            squads[0] = saved[0];
            squads[1] = saved[1];
            matchclock.managerWord = 0;
            rnd_seed(seed);
            if ((rnd_match() & 3) != 0)
                continue;
            rnd_seed(seed);
            team_cpumanager();
            for (int i = 0; i < TEAM_PLAYERS; i++)
                if (squads[0].committed[i] != squads[0].current[i]) {
                    anyone = true;
                    EXPECT_GE(squads[0].current[i], 1) << c.what;
                    EXPECT_LE(squads[0].current[i], 3) << c.what;
                    (squads[0].tacticalDone ? tactical : untactical) = true;
                }
        }
        EXPECT_EQ(anyone, c.anyone) << c.what;
        EXPECT_EQ(tactical, c.tactical) << c.what;
        if (c.anyone) {
            EXPECT_NE(untactical, c.tactical) << c.what;
        }
    }
    matchlog.score[0] = matchlog.score[1] = 0;
}
