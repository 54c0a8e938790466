// The scene walk and wait states: where a player walks after a goal, when
// it is placed for the next phase and when it is parked off the pitch.
#include "match/loco.h"
#include "match/msv.h"
#include "match/pst.h"
#include "match/pstscene.h"
#include "match/rnd.h"
#include "teamfixture.h"

namespace {

// A cut-scene player the test drives: pending, started, over, and whether
// the playing scene has taken the players as actors.
struct FakeScene {
    int pending = 0, started = 0, over = 0, track = 0;
};
FakeScene scene;

class SceneStateTest : public TeamSetupTest {
protected:
    MatchServices saved{};

    void SetUp() override
    {
        TeamSetupTest::SetUp();
        initboth();
        rnd_seed(3);
        saved = matchservices;
        scene = FakeScene{};
        matchservices.SCENE_pending = [] { return scene.pending; };
        matchservices.SCENE_started = [] { return scene.started; };
        matchservices.SCENE_over = [] { return scene.over; };
        matchservices.SCENE_actorTrack = [](PlayerRecord*) { return scene.track; };
        matchstate.flags = 0;
        matchclock.periodKind = PERIOD_FIRST;
    }
    void TearDown() override
    {
        matchservices = saved;
        TeamSetupTest::TearDown();
    }

    static PlayerRecord* outfield() { return team(0)->players[7]; }
    static void putat(PlayerRecord* p, int32_t x, int32_t z)
    {
        const PitchPoint at{x, 0, z};
        loco_place(&p->steer, &at, nullptr);
    }
    static void enter(PlayerRecord* p, uint32_t state) { pst_set(p, state, 0, 1, 0, 0); }
    // The outfield player at (300, 500) just put into the state.
    static PlayerRecord* startin(uint32_t state)
    {
        PlayerRecord* p = outfield();
        putat(p, 300, 500);
        enter(p, state);
        return p;
    }
    // Runs the player's handler `n` times.
    static void tick(PlayerRecord* p, int n = 1)
    {
        for (int i = 0; i < n; i++)
            p->stateHandler(p);
    }
    // The role's point now; the generator is seeded again after it, so
    // that a role with draws (the gathering) gives the state the same.
    static PitchPoint roleat(PlayerRecord* p, int role)
    {
        rnd_seed(11);
        PitchPoint at = *loco_pos(&p->steer);
        form_calcrolepos(role, p, &at, -1, 64, 0);
        rnd_seed(11);
        return at;
    }
};

TEST_F(SceneStateTest, TheWalkAfterAGoalHeadsOutwardsAndAShootOutWalkTowardsHalfway)
{
    const struct {
        const char* what;
        int32_t kind, x, z;
        int32_t toX, toZ;
    } cases[] = {
        {"goal, right half", PERIOD_FIRST, 200, 600, 168, 696},
        {"goal, left, other half", PERIOD_SECOND, -200, -600, -168, -696},
        {"shoot-out", PERIOD_SHOOTOUT, 200, 600, 200, 520},
        {"shoot-out, other half", PERIOD_SHOOTOUT, -200, -600, -200, -520},
    };
    for (const auto& c : cases) {
        matchclock.periodKind = c.kind;
        PlayerRecord* p = outfield();
        putat(p, c.x, c.z);
        enter(p, PST_CELEBRATE);
        p->flags &= ~PLF_STATE10;
        tick(p);
        EXPECT_EQ(p->steer.headPoint.x, c.toX) << c.what;
        EXPECT_EQ(p->steer.headPoint.z, c.toZ) << c.what;
        EXPECT_EQ(p->steer.runSpeed, 2 << 16) << c.what;
        EXPECT_EQ(p->flags & (PLF_STATE10 | PLF_STATE20), PLF_STATE10) << c.what;
        EXPECT_EQ(p->steer.options & 0x4000001u, 0x4000001u) << c.what;
        EXPECT_EQ(p->stateWord1, 1u) << c.what;
    }
}

TEST_F(SceneStateTest, APlayerNearAGoalLineWalksOffItFaster)
{
    matchstate.flags = MSF_DEADBALL;   // keeps the walk in its first leg
    PlayerRecord* p = outfield();
    const int32_t line = pitchgeom.halfLength;
    putat(p, 400, line - 40);
    enter(p, PST_CELEBRATE);
    tick(p);
    EXPECT_EQ(p->steer.headPoint.z, line + 56);
    tick(p);
    EXPECT_EQ(p->steer.runSpeed, 3 << 16);
    EXPECT_EQ(p->steer.headPoint.x, 368) << "only players left of x 180 spread out";
    EXPECT_EQ(p->steer.headPoint.z, line + 56 - 160);
    EXPECT_EQ(p->stateWord1, 1u) << "the dead ball holds the walk";
}

TEST_F(SceneStateTest, TheWalkEndsAtTheKickOffPlaceOrTheShootOutGathering)
{
    const struct {
        const char* what;
        int32_t kind;
        int role, otherRole;
    } cases[] = {
        {"after a goal", PERIOD_SECOND, ROLE_KICKOFFPOS, ROLE_GATHERING},
        {"in a shoot-out", PERIOD_SHOOTOUT, ROLE_GATHERING, ROLE_KICKOFFPOS},
    };
    for (const auto& c : cases) {
        matchclock.periodKind = c.kind;
        scene = FakeScene{1, 1, 0, 0};
        PlayerRecord* p = startin(PST_CELEBRATE);
        tick(p, 3);
        EXPECT_EQ(p->stateWord1, 2u) << c.what << ": waits for its scene track";
        scene.track = 1;
        tick(p, 2);
        EXPECT_EQ(p->stateWord1, 3u) << c.what << ": waits for the scene's end";
        scene.over = 1;
        tick(p);
        ASSERT_EQ(p->stateWord1, 4u) << c.what;
        const PitchPoint other = roleat(p, c.otherRole);
        const PitchPoint want = roleat(p, c.role);
        ASSERT_FALSE(want.x == other.x && want.z == other.z) << c.what << ": the roles must differ here";
        tick(p);
        EXPECT_EQ(p->steer.x, want.x) << c.what;
        EXPECT_EQ(p->steer.z, want.z) << c.what;
        EXPECT_EQ(p->state, PST_IDLE) << c.what;
    }
}

// A headless match has no scene player at all: the walk after a goal must
// still end at the kick-off place once the dead ball is released.
TEST_F(SceneStateTest, WithoutASceneThePlayerTheWalkEndsAtTheKickOffPlace)
{
    matchservices = saved;
    matchservices.SCENE_pending = nullptr;
    matchservices.SCENE_started = nullptr;
    matchservices.SCENE_over = nullptr;
    matchservices.SCENE_actorTrack = nullptr;
    matchclock.periodKind = PERIOD_SECOND;
    matchstate.flags = MSF_DEADBALL;
    PlayerRecord* p = startin(PST_CELEBRATE);
    tick(p, 20);
    EXPECT_EQ(p->stateWord1, 1u);
    matchstate.flags = 0;
    const PitchPoint want = roleat(p, ROLE_KICKOFFPOS);
    tick(p, 2);
    EXPECT_EQ(p->steer.x, want.x);
    EXPECT_EQ(p->steer.z, want.z);
    EXPECT_EQ(p->state, PST_IDLE);
}

TEST_F(SceneStateTest, ASkipRequestEndsTheWaitForTheScene)
{
    scene = FakeScene{1, 1, 0, 1};
    PlayerRecord* p = startin(PST_CELEBRATE);
    tick(p, 4);
    EXPECT_EQ(p->stateWord1, 3u);
    matchstate.flags = MSF_SKIPWAITREQUEST;
    tick(p, 2);
    EXPECT_EQ(p->state, PST_IDLE);
}

TEST_F(SceneStateTest, WithNoScenePendingAStoppageWaitPlacesOnceTheDeadBallIsReleased)
{
    matchstate.phase = PHASE_OPENING;
    matchstate.flags = MSF_DEADBALL;
    PlayerRecord* p = startin(PST_OPENING);
    tick(p, 50);
    EXPECT_EQ(p->stateWord1, 0u);
    EXPECT_EQ(p->steer.x, 300);
    EXPECT_EQ(p->steer.z, 500);
    matchstate.flags = 0;
    const PitchPoint want = roleat(p, ROLE_KICKOFFPOS);
    // At once: without a scene the opening lasts a single tick.
    tick(p);
    EXPECT_EQ(p->stateWord1, 6u);
    EXPECT_EQ(p->steer.x, want.x);
    EXPECT_EQ(p->steer.z, want.z);
    tick(p);
    EXPECT_EQ(p->state, PST_IDLE);
}

TEST_F(SceneStateTest, APeriodEndParksThePlayersOffThePitchAndOtherPhasesEndIdle)
{
    const struct {
        int32_t phase;
        bool parked;
        int role;
    } cases[] = {
        {PHASE_BREAK, true, 0},  {PHASE_DRAWN, true, 0},        {PHASE_WON, true, 0},
        {PHASE_DECIDED, true, 0}, {PHASE_SPECIAL, true, 0},     {18, false, 18},
        {PHASE_SHOOTOUTMISS, false, 19}, {PHASE_NEARMISS, false, ROLE_OPENRESTART},
        {PHASE_FOUL, false, PHASE_FREEKICK}, {PHASE_GOALKICK, false, ROLE_OPENRESTART},
    };
    for (const auto& c : cases) {
        matchstate.phase = c.phase;
        PlayerRecord* p = outfield();
        putat(p, 300, 500);
        const PitchPoint want = c.parked ? PST_PARKPOINT : roleat(p, c.role);
        enter(p, PST_NEARMISS);
        tick(p, 200);
        EXPECT_EQ(p->steer.x, want.x) << c.phase;
        EXPECT_EQ(p->steer.z, want.z) << c.phase;
        if (c.parked) {
            EXPECT_EQ(p->state, PST_NEARMISS) << c.phase;
            EXPECT_EQ(p->stateWord1, 6u) << c.phase;
            EXPECT_EQ(p->steer.runSpeed, 0) << c.phase;
            // The park point survives the move into 16.16.
            EXPECT_EQ(p->steer.fx >> 16, PST_PARKPOINT.x) << c.phase;
            EXPECT_EQ(p->steer.fz >> 16, PST_PARKPOINT.z) << c.phase;
            EXPECT_GT(p->steer.x, pitchgeom.halfWidth) << c.phase;
            EXPECT_GT(p->steer.z, pitchgeom.halfLength) << c.phase;
        } else {
            EXPECT_EQ(p->state, PST_IDLE) << c.phase;
        }
    }
}

// An actor of a scene stands where its scene left it until the scene is
// over, then at its place for the phase: the kick-off's after the opening
// (parked, it would walk back on from far off the pitch before the
// kick-off could be taken), off the pitch only at a period's end.
TEST_F(SceneStateTest, AnActorOfAStartedSceneIsPlacedForThePhaseWhenTheSceneEnds)
{
    const struct {
        const char* what;
        int32_t phase, special;
        bool parked, waits;
        int role;
    } cases[] = {
        {"the opening's actor", PHASE_OPENING, 0, false, true, ROLE_KICKOFFPOS},
        {"the special mode places at once", PHASE_OPENING, 1, false, false, ROLE_KICKOFFPOS},
        {"a near miss's actor", PHASE_NEARMISS, 0, false, true, ROLE_OPENRESTART},
        {"a period end's actor", PHASE_BREAK, 0, true, true, 0},
    };
    for (const auto& c : cases) {
        matchsettings.specialmode = c.special;
        matchstate.phase = c.phase;
        scene = FakeScene{1, 1, 0, 0};
        PlayerRecord* p = startin(PST_OPENING);
        tick(p, 3);
        EXPECT_EQ(p->stateWord1, 1u) << c.what << ": waits for its track";
        scene.track = 1;
        tick(p);
        scene.over = 1;
        const PitchPoint want = c.parked ? PST_PARKPOINT : roleat(p, c.role);
        tick(p, 2);
        if (c.waits) {
            EXPECT_EQ(p->stateWord1, 4u) << c.what << ": the scene took it";
            tick(p);
            EXPECT_EQ(p->stateWord1, 6u) << c.what;
        }
        EXPECT_EQ(p->steer.x, want.x) << c.what;
        EXPECT_EQ(p->steer.z, want.z) << c.what;
        tick(p);
        if (c.parked)
            EXPECT_EQ(p->state, PST_OPENING) << c.what << ": the parked player stays";
        else
            EXPECT_EQ(p->state, PST_IDLE) << c.what;
    }
}

}  // namespace
