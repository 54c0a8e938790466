// The goalkeeper's save moves on the generated motions: waiting for the
// last moment and launching, the late dive at a ball going wide, the
// parried and blocked ball, the catch carried over the line, the saves
// counted, the motion after a save, and shots at every cell of both goals.
#include <string>
#include <vector>

#include "keepfixture.h"
#include "match/msv.h"

namespace {

class SaveTest : public KeeperSaveTest {
protected:
    struct Comment {
        int code, argument;
    };
    static inline std::vector<Comment> comments;

    void SetUp() override
    {
        KeeperSaveTest::SetUp();
        comments.clear();
        matchservices.AEV_keepercomment = [](PlayerRecord*, int code, int argument) {
            comments.push_back({code, argument});
        };
    }
    void TearDown() override
    {
        matchservices.AEV_keepercomment = nullptr;
        KeeperSaveTest::TearDown();
    }

    // The save-move part of the keeper's decision at a ball in play, in the
    // order the keeper's think state asks: the high balls, the chosen save,
    // the gather (so the shots meet a save move whether or not the think
    // state itself is linked).  Returns the state entered (0 for none).
    static uint32_t decide(PlayerRecord* k)
    {
        if (k->state != PST_KEEPERIDLE || matchball.owner)
            return 0;
        PitchPoint a{}, b{};
        int32_t spare = 0;
        uint32_t state = 0;
        const bool high521 = plan_highballtest(k, 521, &a, &spare, &b);
        plan_highballtest(k, 523, &a, &spare, &b);
        const bool high522 = plan_highballtest(k, 522, &a, &spare, &b);
        if (high521)
            state = 521;
        else if (high522)
            state = 522;
        else if (!plan_choosesave(k, &state)) {
            int32_t ticks = 0;
            state = plan_gathertest(k, &b, &ticks) ? PLAN_GATHER : 0;
        }
        if (state)
            pst_set(k, state, 0, 0, 0, 0);
        return state;
    }

    // Puts the keeper into a save state with motion A playing up to its
    // mark A and the ball, struck by the shooter at `v` units a tick, at
    // his contact point: the next run of the handler meets it.
    void atcontact(PlayerRecord* k, uint32_t state, FixedPoint v)
    {
        const uint32_t seq = state >= PLAN_FIRSTSAVE                    ? keepersaves[state - PLAN_FIRSTSAVE].sequenceA
                             : state >= PLAN_FIRSTHIGH && state < 524 ? keeperhighballs[state - PLAN_FIRSTHIGH].sequence
                                                                     : keepergather.sequence;
        KeeperPlan* plan = plan_forplayer(k);
        pst_set(k, state, 0, 1, 0, 0);
        plan->saveState = state;
        seq_play(&k->motion, (int)seq, keeper_followup, k->steer.facing);
        plan->saveSequence = seq;
        k->stateWord1 = 2;
        const int mark = seq_markA((int)seq);
        for (int t = 0; t < mark; t++) {
            matchclock.totalTicks += 1;
            seq_advanceclock(FX_ONE);
            seq_steer(&k->motion, &k->steer);
        }
        PitchPoint c{};
        seq_contactpoint(&k->motion, &c);
        PlayerRecord* s = shooter(k->team->end);
        const FixedPoint at{c.x << 16, c.y << 16, c.z << 16};
        ball_place(&at, 0, 1);
        ball_setowner(s, 0);
        ball_clearowner(s);
        ball_launchvel(s, &v, 0, 0, 0);
    }
};

constexpr Fixed U = FX_ONE;

// ---- the records measured at match start

TEST_F(SaveTest, TheKeeperSequencesAreMeasuredAtMatchStart)
{
    static const uint32_t ids[KEEPER_SAVESEQUENCES] = {427, 425, 429, 439, 428, 426, 430, 438, 431, 432};
    for (int i = 0; i < KEEPER_SAVESEQUENCES; i++) {
        const KeeperSaveSequence& r = keepersavesequences[i];
        EXPECT_EQ(r.sequence, ids[i]) << i;
        EXPECT_GT(r.ticks, 0) << i;
        int32_t d = 0;
        EXPECT_EQ(seq_measure((int)r.sequence, 0, SEQ_MARKA, 0, 1, &d, nullptr), r.ticks) << i;
        EXPECT_EQ(r.rootToMark[0], d) << i;
    }
}

// ---- waiting and launching

TEST_F(SaveTest, ADiveWaitsWithTicksToSpareAndLaunchesOnTheFirstTickThereAreNone)
{
    for (uint32_t end = 0; end < 2; end++) {
        TearDown();
        SetUp();
        PlayerRecord* k = keeper[end];
        const int32_t w = pitchgeom.goalWidth / 5;
        shoot(end, 1700, -pitchgeom.goalHalfWidth + w + w / 2, 60, 14);
        int waited = 0, launched = -1;
        int32_t before = 1;
        for (int t = 0; t < 200 && launched < 0; t++) {
            decide(k);
            const uint32_t was = k->stateWord1;
            const bool diving = k->state >= PLAN_FIRSTSAVE && k->state <= PLAN_LASTSAVE;
            step();
            if (!diving)
                continue;
            ASSERT_TRUE(k->state >= PLAN_FIRSTSAVE && k->state <= PLAN_LASTSAVE) << end << " dive given up at " << t;
            PitchPoint a{}, b{};
            int32_t spare = 0;
            ASSERT_TRUE(plan_divetest(k, k->state, &a, &spare, &b));
            if (k->stateWord1 == 1) {
                EXPECT_GT(spare, 0) << end << " tick " << t;
                waited += was <= 1;
            } else if (k->stateWord1 == 2 && was <= 1) {
                launched = t;
                EXPECT_LE(spare, 0) << end;
                EXPECT_GT(before, 0) << end << " not the first tick without spare time";
                EXPECT_EQ((uint32_t)seq_playing(&k->motion), keeperplans[end].saveSequence) << end;
            }
            before = spare;
        }
        EXPECT_GE(launched, 0) << end;
        EXPECT_GT(waited, 10) << end;
    }
}

// A ball 3 ticks late for the longest dive: going wide the keeper lets it
// go, going in he still dives.
TEST_F(SaveTest, ALateKeeperDivesOnlyAtABallThatStillGoesIn)
{
    const struct {
        int32_t x;
        bool launches;
    } cases[] = {{pitchgeom.goalHalfWidth + 60, false}, {pitchgeom.goalHalfWidth - 60, true}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        PlayerRecord* k = keeper[0];
        online(k, c.x > 0 ? pitchgeom.goalHalfWidth - 40 : 0);
        shoot(0, 260, c.x, 30, 12);
        const uint32_t state = 533;    // frames 16 to the contact
        const KeeperMove& r = keepersaves[state - PLAN_FIRSTSAVE];
        pst_set(k, state, 0, 1, 0, 0);
        PitchPoint a{}, b{};
        int32_t spare = 0;
        plan_divetest(k, state, &a, &spare, &b);
        // Only the ball moves: the keeper stands while it comes.
        int n = 0;
        while (plan_divetest(k, state, &a, &spare, &b) && spare > -3 && n++ < 40) {
            matchclock.stepTicks = 1;
            matchclock.totalTicks += 1;
            ball_update();
            seeball(k, k->steer.ballDist);
        }
        ASSERT_LE(spare, -3) << c.x;
        EXPECT_EQ(plan_ticksahead(matchball.path.goalTick) >= 0, c.launches) << c.x;
        k->stateWord1 = 1;
        keeper_dive(k);
        const int playing = seq_playing(&k->motion);
        EXPECT_EQ(k->stateWord1 == 2, c.launches) << c.x;
        EXPECT_EQ(playing == (int)r.sequenceA || playing == (int)r.sequenceB, c.launches) << c.x;
        EXPECT_EQ(keeperplans[0].metOnTime, 0u) << c.x << " late";
    }
}

// ---- the ball met

// A parry move with no parry vector sends the ball on with a quarter of its
// speed, into the speed band, at least 12 along the pitch and away from
// the goal.
TEST_F(SaveTest, AZeroParryVectorSendsTheBallOnAwayFromTheGoal)
{
    const struct {
        uint32_t end;
        FixedPoint in, out;
    } cases[] = {
        {0, {0, 0, 0}, {0, 4 * U, 12 * U}},          // still: nothing to scale
        {1, {0, 0, 0}, {0, 4 * U, -12 * U}},
        {0, {0, 0, -20 * U}, {0, 4 * U, 12 * U}},    // a quarter is 5, in the band
        {0, {0, 0, -60 * U}, {0, 4 * U, 12 * U}},    // 15 scaled to 10, pushed to 12
        {0, {8 * U, 0, 0}, {5 * U, 4 * U, 12 * U}},  // 2 scaled up to 5
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        PlayerRecord* k = keeper[c.end];
        const uint32_t state = 525;
        memset(keepersaves[state - PLAN_FIRSTSAVE].parryVector, 0, 5);
        pst_set(k, state, 0, 1, 0, 0);
        const FixedPoint at{0, 50 * U, goalline(k, 30) * U};
        ball_place(&at, 0, 1);
        ball_launchvel(nullptr, &c.in, 0, 0, 0);
        keeper_parry(k);
        EXPECT_EQ(matchball.velocity.x, c.out.x) << c.end << " " << c.in.z;
        EXPECT_EQ(matchball.velocity.y, c.out.y) << c.end << " " << c.in.z;
        EXPECT_EQ(matchball.velocity.z, c.out.z) << c.end << " " << c.in.z;
        EXPECT_EQ(plan_ticksahead(matchball.path.goalTick), -1) << c.end << " " << c.in.z;
        EXPECT_EQ(matchball.lastKicker, k);
    }
}

// Catch, parry or block by the move's kind; the cell and the commentary.
TEST_F(SaveTest, TheKindOfTheMoveDecidesWhatBecomesOfTheBall)
{
    enum Outcome { HELD, PARRIED, BLOCKED };
    const struct {
        uint32_t state;
        Outcome outcome;
        int code;
    } cases[] = {{531, HELD, 4}, {537, HELD, 2}, {525, PARRIED, 1}, {532, PARRIED, 5}, {555, BLOCKED, 10}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        PlayerRecord* k = keeper[0];
        const KeeperMove& r = keepersaves[c.state - PLAN_FIRSTSAVE];
        atcontact(k, c.state, {3 * U, 2 * U, -8 * U});
        keeper_dive(k);
        ASSERT_EQ(saves, 1) << c.state;
        EXPECT_EQ(k->stateWord1, 3u) << c.state;
        EXPECT_EQ(keeperplans[0].lastSaveCell, r.statCodeA) << c.state;
        ASSERT_EQ(comments.size(), 1u) << c.state;
        EXPECT_EQ(comments[0].code, c.code) << c.state;
        EXPECT_EQ(comments[0].argument, r.commentaryArg) << c.state;
        const MatchBall& b = matchball;
        switch (c.outcome) {
        case HELD:
            EXPECT_EQ(b.owner, k) << c.state;
            EXPECT_TRUE(b.flags & BALL_CONTROLLED) << c.state;
            EXPECT_EQ(b.dribbler, k) << c.state;
            break;
        case PARRIED:
            EXPECT_EQ(b.owner, nullptr) << c.state;
            EXPECT_GE(fx_abs(b.velocity.z), 12 * U) << c.state;
            break;
        case BLOCKED:
            // Back the way it came, slowly, along the ground.
            EXPECT_EQ(b.owner, k) << c.state;
            EXPECT_FALSE(b.flags & BALL_CONTROLLED) << c.state;
            EXPECT_EQ(b.velocity.x, -U / 4) << c.state;
            EXPECT_EQ(b.velocity.y, 0) << c.state;
            EXPECT_EQ(b.velocity.z, U / 4) << c.state;
            break;
        }
    }
}

// The high balls and the gather: a catch or a punch, the high cell and
// their own commentary; a high ball counts only while it would still have
// gone in or hit the woodwork, the gathered ball always rebounds.
TEST_F(SaveTest, HighBallsAndTheGatherMeetTheBall)
{
    const struct {
        uint32_t state;
        bool toGoal, held, counted;
        int code, argument;
    } cases[] = {{521, true, true, true, 2, 1},   {522, true, false, true, 1, 1},
                 {521, false, true, false, 2, 1}, {PLAN_GATHER, true, false, true, 0, 2}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        PlayerRecord* k = keeper[0];
        atcontact(k, c.state, {0, c.toGoal ? -2 * U : 3 * U, c.toGoal ? -10 * U : 10 * U});
        ASSERT_EQ(plan_ticksahead(matchball.path.goalTick) >= 0, c.toGoal) << c.state;
        if (c.state == PLAN_GATHER) {
            k->stateWord1 = 1;
            keeper_gather(k);
        } else {
            keeper_highball(k);
        }
        EXPECT_EQ(k->stateWord1, c.state == PLAN_GATHER ? 2u : 3u) << c.state;
        EXPECT_EQ(saves, c.counted ? 1 : 0) << c.state;
        EXPECT_EQ(matchball.owner == k, c.held) << c.state;
        EXPECT_EQ(keeperplans[0].lastSaveCell, 8u) << c.state;
        ASSERT_EQ(comments.size(), 1u) << c.state;
        EXPECT_EQ(comments[0].code, c.code) << c.state;
        EXPECT_EQ(comments[0].argument, c.argument) << c.state;
        if (!c.held) {
            EXPECT_GE(fx_abs(matchball.velocity.z), 12 * U) << c.state;
        }
    }
}

TEST_F(SaveTest, ABlockNeverLeavesTheBallFasterThanAQuarterUnitATick)
{
    const FixedPoint ins[] = {{0, 0, -U / 8}, {20 * U, 5 * U, 3 * U}, {-U / 10, -U, -30 * U}};
    for (const FixedPoint& in : ins) {
        TearDown();
        SetUp();
        PlayerRecord* k = keeper[1];
        atcontact(k, 557, in);
        keeper_dive(k);
        ASSERT_EQ(k->stateWord1, 3u);
        EXPECT_LE(fx_abs(matchball.velocity.x), U / 4);
        EXPECT_LE(fx_abs(matchball.velocity.z), U / 4);
        EXPECT_EQ(matchball.velocity.x, in.x < -U / 4 ? U / 4 : in.x > U / 4 ? -U / 4 : -in.x);
        EXPECT_EQ(matchball.velocity.y, 0);
    }
}

// A save counts for the keeper's team and as a shot of the kicker's, and
// fires the save event; not in the shoot-out, not after a board, not while
// the keeper may not handle the ball.
TEST_F(SaveTest, TheSaveIsCountedOutsideTheShootOut)
{
    const struct {
        int32_t periodKind;
        uint32_t barred, rebounded;
        bool counted;
    } cases[] = {{PERIOD_FIRST, 0, 0, true}, {PERIOD_SHOOTOUT, 0, 0, false}, {PERIOD_SECOND, 1, 0, false},
                 {PERIOD_FIRST, 0, 1, false}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        PlayerRecord* k = keeper[0];
        matchclock.periodKind = c.periodKind;
        atcontact(k, 537, {0, 0, -8 * U});
        matchteams[0].handlingBarred = c.barred;
        if (c.rebounded)
            matchball.flags |= BALL_REBOUNDED;
        const uint32_t shots = shooter(0)->ratings->shots;
        keeper_dive(k);
        ASSERT_EQ(k->stateWord1, 3u) << c.periodKind << c.barred << c.rebounded;
        EXPECT_EQ(saves, c.counted ? 1 : 0);
        EXPECT_EQ(matchlog.teams[0].stats.saves, c.counted ? 1u : 0u);
        EXPECT_EQ(matchlog.teams[1].stats.shots, c.counted ? 1u : 0u);
        EXPECT_EQ(shooter(0)->ratings->shots, shots + (c.counted ? 1 : 0));
        EXPECT_EQ(matchball.owner, k) << "the ball is held all the same";
    }
}

// ---- after the save

TEST_F(SaveTest, ACaughtBallCarriedOverTheLineIsPutBackInFrontOfIt)
{
    for (uint32_t end = 0; end < 2; end++) {
        TearDown();
        SetUp();
        PlayerRecord* k = keeper[end];
        atcontact(k, 537, {0, 0, end == 0 ? -8 * U : 8 * U});
        keeper_dive(k);
        ASSERT_EQ(matchball.owner, k);
        const PitchPoint behind{40, 0, goalline(k, -6)};
        loco_setpos(&k->steer, &behind);
        keeper_dive(k);
        EXPECT_EQ(k->steer.z, goalline(k, 32)) << end;
        EXPECT_EQ(k->steer.x, 40) << end;
        // Wide of the goal he is left where he is.
        const PitchPoint wide{pitchgeom.goalHalfWidth + 120, 0, goalline(k, -6)};
        loco_setpos(&k->steer, &wide);
        keeper_dive(k);
        EXPECT_EQ(k->steer.z, goalline(k, -6)) << end;
    }
}

TEST_F(SaveTest, TheMotionAfterASaveGoesByTheSideAndTheBallHeld)
{
    PlayerRecord* k = keeper[0];
    matchstate.tickPlayer = k;
    KeeperPlan* plan = &keeperplans[0];
    const KeeperMove& r524 = keepersaves[0];
    const struct {
        uint32_t saveState;
        int finished;
        bool held;
        int expect;
    } cases[] = {
        {524, (int)r524.sequenceA, true, r524.followUp[0]},
        {524, (int)r524.sequenceB, true, r524.followUp[1]},
        {524, (int)r524.sequenceA, false, r524.followUp[2]},
        {524, (int)r524.sequenceB, false, r524.followUp[3]},
        {525, (int)keepersaves[1].sequenceA, true, 77},               // no follow-up: the default
        {518, (int)keepersmother.sequenceB, false, keepersmother.followUp[3]},
    };
    for (const auto& c : cases) {
        plan->saveState = c.saveState;
        matchball.owner = c.held ? k : nullptr;
        matchball.flags = c.held ? (uint32_t)BALL_CONTROLLED : 0u;
        SeqChainOut out{nullptr};
        EXPECT_EQ(keeper_followup(c.finished, 77, &out), c.expect) << c.saveState << " " << c.finished;
    }
    EXPECT_EQ(keepersmother.followUp[3], 137);
}

TEST_F(SaveTest, TheProgressOfASaveMotion)
{
    PlayerRecord* k = keeper[0];
    const uint32_t seq = keepersaves[537 - PLAN_FIRSTSAVE].sequenceA;
    int done = 0, contact = 0, aborted = 0;
    // Back on the run cycle: the motion ended.
    keeper_moveprogress(k, seq, &done, &contact, &aborted);
    EXPECT_EQ(aborted, 1);
    // Another motion: the move has been replaced.
    seq_play(&k->motion, (int)keepersaves[0].sequenceA, nullptr, 0);
    keeper_moveprogress(k, seq, &done, &contact, &aborted);
    EXPECT_EQ(done + 2 * contact + 4 * aborted, 1);
    // Before mark A nothing, even with the ball in the hands' reach.
    seq_play(&k->motion, (int)seq, nullptr, 0);
    PitchPoint c{};
    seq_contactpoint(&k->motion, &c);
    const FixedPoint at{c.x << 16, c.y << 16, c.z << 16};
    ball_place(&at, 0, 1);
    keeper_moveprogress(k, seq, &done, &contact, &aborted);
    EXPECT_EQ(done + 2 * contact + 4 * aborted, 0);
}

// ---- shots at the goal mouth

// What became of a shot: the first save state the keeper entered and a
// letter: C caught, P parried, B blocked, - not touched.
std::string outcome(uint32_t state, char how) { return std::to_string(state) + how; }

// 45 shots at each end: the 15 cells (rows from the top, columns from -x)
// from 900, 1300 and 1700 units at 10, 12 and 14 units a tick.
const char* const PinnedOutcomes[2][3] = {
    {"536- 544C 536- 544C 536- 521C 521C 536- 521C 521C 537C 537C 537C 537C 537C",
     "521C 521C 521C 521C 521C 524C 524C 524C 524C 524C 524C 524C 524C 524C 524C",
     "521C 521C 521C 521C 521C 524C 524C 524C 524C 524C 537C 537C 537C 537C 537C"},
    {"536- 544C 536- 544C 536- 521C 521C 536- 521C 521C 537C 537C 537C 537C 537C",
     "521C 521C 521C 521C 521C 524C 524C 524C 524C 524C 524C 524C 524C 524C 524C",
     "521C 521C 521C 521C 521C 524C 524C 524C 524C 524C 537C 537C 537C 537C 537C"}};

class GoalMouth : public SaveTest {
protected:
    // One shot at the keeper defending `end`; returns its outcome.
    std::string run(uint32_t end, int di, int cell)
    {
        static const int32_t distances[3] = {900, 1300, 1700};
        static const int32_t heights[3] = {105, 60, 18};
        PlayerRecord* k = keeper[end];
        const int32_t w = pitchgeom.goalWidth / 5;
        const int32_t x = -pitchgeom.goalHalfWidth + w * (cell % 5) + w / 2;
        shoot(end, distances[di], x, heights[cell / 5], 10 + 2 * di);
        // The first save move the keeper makes, whichever think state sent
        // him into it.
        uint32_t first = 0;
        auto note = [&] {
            if (!first && (k->state == PLAN_GATHER || k->state >= PLAN_FIRSTHIGH))
                first = k->state;
        };
        for (int t = 0; t < 260; t++) {
            decide(k);
            note();
            const int before = saves;
            step();
            note();
            if (saves != before) {
                const MatchBall& b = matchball;
                const char how = b.owner != k ? 'P' : (b.flags & BALL_CONTROLLED) ? 'C' : 'B';
                EXPECT_EQ(matchlog.teams[end].stats.saves, 1u);
                return outcome(first, how);
            }
        }
        return outcome(first, '-');
    }
};

TEST_F(GoalMouth, EveryLowShotFromFurtherOutIsSavedAndTheOutcomesArePinned)
{
    for (uint32_t end = 0; end < 2; end++)
        for (int di = 0; di < 3; di++) {
            std::string row;
            for (int cell = 0; cell < 15; cell++) {
                TearDown();
                SetUp();
                const std::string o = run(end, di, cell);
                row += (cell ? " " : "") + o;
                if (di > 0 && cell >= 5) {
                    EXPECT_NE(o.back(), '-') << end << " " << di << " " << cell;
                }
            }
            EXPECT_EQ(row, PinnedOutcomes[end][di]) << end << " " << di;
        }
}

// A low shot straight at the keeper from further out: caught in a save
// move, the keeper gets up with the ball in his hands, the referee hears
// that the keeper has the ball and the keeper goes on to hold it.
TEST_F(GoalMouth, ACatchEndsWithTheKeeperHoldingTheBall)
{
    for (uint32_t end = 0; end < 2; end++) {
        TearDown();
        SetUp();
        PlayerRecord* k = keeper[end];
        ASSERT_EQ(run(end, 2, 12), "537C");
        for (int t = 0; t < 120 && k->state != PST_KEEPERBALL; t++) {
            ASSERT_EQ(matchball.owner, k) << end << " tick " << t;
            ASSERT_TRUE(matchball.flags & BALL_CONTROLLED) << end << " tick " << t;
            step();
        }
        EXPECT_EQ(k->state, (uint32_t)PST_KEEPERBALL) << end;
        ASSERT_FALSE(refcalls.empty());
        EXPECT_EQ(refcalls.back(), (RefCall{REF_KEEPERBALL, (int)end})) << end;
    }
}

TEST_F(GoalMouth, TheSameShotTwiceGivesTheSameHash)
{
    auto scenario = [this](int cell) {
        TearDown();
        SetUp();
        run(1, 1, cell);
        return match_statehash();
    };
    const uint64_t first = scenario(11);
    EXPECT_EQ(scenario(11), first);
    EXPECT_NE(scenario(12), first);
}

}  // namespace
