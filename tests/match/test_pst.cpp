// The player state machine: the state tables, changing state, the off-ball
// choice, the motion callback, and the think and fall states.
#include <cstring>
#include <vector>

#include "match/ball.h"
#include "match/fx.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/pst.h"
#include "match/ref.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "matchfixture.h"
#include "seqbind.h"
#include "match/scaffold/scaffold.h"

namespace {

// The states play real motions and draw random numbers, so each test starts with the sequences
// bound, a fixed seed, no scripted draws and a draw count of 0. Two tests call SetUp again for
// each case, so it must also work on a match already in use.
class PstTest : public MatchTest {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        ASSERT_EQ(seqbind::bind(), 1);   // the states play real motions
        foulrecord = {};
        rnd_seed(7);
        rnd_inject(nullptr, 0);
        rnd_cleardraws();
        // Every player stands at the centre spot heading for it, as the team
        // set-up leaves it: the steering always has a target.
        const PitchPoint centre{0, 0, 0};
        for (PlayerRecord& p : matchplayers) {
            loco_init(&p.steer, &p.motion, &centre);
            p.motion.steer = &p.steer;
            p.steer.baseSpeed = p.steer.runSpeed = 6 << 16;
            // Skill 4 is the reaction that state 1 reads: 10 makes its pause 40 - 2 x 10 = 20
            // ticks.
            p.ratings->skills[4] = 10;
        }
        matchstate.phase = PHASE_OPENPLAY;
    }
    void TearDown() override
    {
        rnd_inject(nullptr, 0);
        seqbind::unbind();
    }

    // The sequence the player's motion plays, -1 for none.
    static int playing(const PlayerRecord* p) { return p->motion.seq ? p->motion.seq->id : -1; }

    static void putat(PlayerRecord* p, int32_t x, int32_t z)
    {
        PitchPoint at{x, 0, z};
        loco_setpos(&p->steer, &at);
    }
    // Runs the think step's share of a tick, then the player's tick.
    static void tick(PlayerRecord* p)
    {
        // Both clocks move before the state runs, so a handler sees a count that includes the
        // current tick. The off-ball choice that pst_thinkstep also makes is left out, so a change
        // of state seen after this comes from the state itself.
        p->stateTicks++;
        if (p->thinkDelay > 0)
            p->thinkDelay--;
        pst_tickplayer(p);
    }
};

// ---- The tables ----

struct FlagCase {
    uint32_t first, last;
    uint8_t flags;
};

TEST_F(PstTest, EveryStateHasItsFlagByteAndNoOtherIdExists)
{
    const FlagCase cases[] = {{0, 4, 3},     {5, 5, 0},     {128, 134, 0}, {256, 256, 0}, {384, 385, 0},
                              {386, 389, 2}, {390, 399, 0}, {512, 512, 3}, {513, 517, 0}, {518, 518, 1},
                              {519, 559, 0}, {640, 641, 3}, {768, 768, 2}, {769, 775, 0}, {776, 777, 3},
                              {778, 778, 0}, {779, 779, 3}, {780, 782, 0}, {896, 899, 0}};
    int listed = 0;
    for (const FlagCase& c : cases)
        for (uint32_t id = c.first; id <= c.last; id++) {
            EXPECT_EQ(pst_stateflags(id), c.flags) << id;
            listed++;
        }
    EXPECT_EQ(listed, 99);
    // These ids lie in the gaps beside the valid blocks. A flag byte of 0 does not mark an id as
    // unknown, since many valid states have 0 too; the null handler does.
    for (uint32_t id : {6u, 127u, 135u, 257u, 400u, 560u, 642u, 783u, 900u, 1024u, 0xFFFFFFFFu}) {
        EXPECT_EQ(pst_handler(id), nullptr) << id;
        EXPECT_EQ(pst_stateflags(id), 0) << id;
    }
    // Shared handlers.
    EXPECT_EQ(pst_handler(387), pst_handler(395));
    EXPECT_EQ(pst_handler(394), pst_handler(398));
    EXPECT_EQ(pst_handler(394), pst_handler(399));
    EXPECT_EQ(pst_handler(521), pst_handler(523));
    EXPECT_EQ(pst_handler(524), pst_handler(559));
    EXPECT_NE(pst_handler(774), nullptr);
    EXPECT_EQ(pst_handler(4), pst_think);
    EXPECT_EQ(pst_handler(133), pst_state133);
}

TEST_F(PstTest, ReciprocalsAreOneOverTheIndexAndZeroAtZero)
{
    // Entry i is 65536 / i cut to a whole number: 65536 / 3 gives 21845 and 65536 / 179 gives 366.
    // Entry 0 holds 0, as there is no reciprocal to store.
    pst_initreciprocals();
    EXPECT_EQ(pstreciprocals[0], 0);
    EXPECT_EQ(pstreciprocals[1], 65536);
    EXPECT_EQ(pstreciprocals[3], 21845);
    EXPECT_EQ(pstreciprocals[179], 366);
}

// ---- Changing state ----

TEST_F(PstTest, ThinkOnTheGoalkeeperIsTheKeepersIdle)
{
    PlayerRecord* keeper = player(0, 0);
    PlayerRecord* back = player(0, 2);
    // Both start in 777, so the change is not taken for a repeat of the same state. pst_set turns
    // PST_THINK into 512 for the goalkeeper in slot 0; the outfield player gets the think state,
    // 4, and keeps 777 as the state he came from.
    keeper->state = back->state = 777;
    pst_set(keeper, PST_THINK, 0, 0, 0, 0);
    pst_set(back, PST_THINK, 0, 0, 0, 0);
    EXPECT_EQ(keeper->state, 512u);
    EXPECT_EQ(back->state, 4u);
    EXPECT_EQ(back->prevState, 777u);
    EXPECT_EQ(back->stateHandler, pst_think);
    EXPECT_TRUE(back->flags & PLF_INTERRUPTIBLE);
    EXPECT_TRUE(keeper->flags & PLF_INTERRUPTIBLE);
}

TEST_F(PstTest, ALockedPlayerOnlyWalksOff)
{
    PlayerRecord* p = player(1, 5);
    p->state = 4;
    // With the lock on, pst_set drops the kick-off request and leaves him in 4 without telling the
    // caller. The walk-off still gets through and takes him to 390.
    p->flags |= PLF_LOCKED;
    pst_set(p, PST_KICKOFF, 0, 0, 0, 0);
    EXPECT_EQ(p->state, 4u);
    pst_set(p, PST_WALKOFF, 0, 0, 0, 0);
    EXPECT_EQ(p->state, 390u);
}

TEST_F(PstTest, TheSameStateChangesNothingUnlessForced)
{
    PlayerRecord* p = player(0, 6);
    pst_set(p, 2, 0, 0, 11, 12);
    // These values are the opposite of what entering a state leaves behind. The unforced repeat
    // must keep them and the old arguments; the forced one clears the ticks, stateWord1 and 0x400,
    // sets PLF_STATE10, takes the new arguments and records state 2 as its own predecessor.
    p->stateTicks = 30;
    p->stateWord1 = 3;
    p->flags &= ~PLF_STATE10;
    p->flags |= 0x400;
    pst_set(p, 2, 0, 0, 1, 2);
    EXPECT_EQ(p->stateTicks, 30u);
    EXPECT_EQ(p->stateWord1, 3u);
    EXPECT_EQ(p->stateArgA, 11u);
    EXPECT_EQ(p->flags & (PLF_STATE10 | 0x400), 0x400u);
    pst_set(p, 2, 0, 1, 1, 2);
    EXPECT_EQ(p->stateTicks, 0u);
    EXPECT_EQ(p->stateWord1, 0u);
    EXPECT_EQ(p->stateArgA, 1u);
    EXPECT_EQ(p->stateArgB, 2u);
    EXPECT_EQ(p->flags & (PLF_STATE10 | 0x400), (uint32_t)PLF_STATE10);
    EXPECT_EQ(p->prevState, 2u);
}

TEST_F(PstTest, LeavingTheRunWithTheBallTakesOneDrawEvenOnAForcedReentry)
{
    struct Case {
        uint32_t from, to;
        int force;
        uint32_t draws;
    } cases[] = {{776, 4, 0, 1}, {776, 776, 1, 1}, {776, 776, 0, 0}, {777, 4, 0, 0}, {4, 776, 0, 0}};
    for (const Case& c : cases) {
        PlayerRecord* p = player(0, 8);
        // The state is written straight into the record, because setting it through pst_set could
        // itself leave 776 and draw. The draw belongs to leaving 776: a forced re-entry leaves it
        // first, an unforced repeat changes nothing, and entering it takes none.
        p->state = c.from;
        onballdecision.dribbleCount = 5;
        rnd_cleardraws();
        pst_set(p, c.to, 0, c.force, 0, 0);
        EXPECT_EQ(rnd_matchdraws(), c.draws) << c.from << "->" << c.to;
        if (c.draws) {
            EXPECT_EQ(onballdecision.dribbleCount, 0);
        }
    }
}

TEST_F(PstTest, EnteringTheChaseReleasesTheBallAndLeavingTheTurnDropsTheIntent)
{
    PlayerRecord* p = player(0, 9);
    ball_setowner(p, 1);
    // One change from 781 to 777 shows both effects: leaving 781 puts intent back to -1, and
    // entering 777 gives up the ball set as his just above.
    p->state = 781;
    p->intent = 3;
    pst_set(p, 777, 0, 0, 0, 0);
    EXPECT_EQ(matchball.owner, nullptr);
    EXPECT_EQ(p->intent, -1);
}

TEST_F(PstTest, ResetSendsTheKeeperToHisIdleAndReleasesTheBall)
{
    PlayerRecord* keeper = player(1, 0);
    keeper->state = 513;
    keeper->flags |= PLF_TEAMWIDE | PLF_IDLE8000;
    ball_setowner(keeper, 1);
    pst_reset(keeper);
    EXPECT_EQ(keeper->state, 512u);
    EXPECT_EQ(matchball.owner, nullptr);
    EXPECT_EQ(keeper->flags & (PLF_TEAMWIDE | PLF_IDLE8000), 0u);
}

TEST_F(PstTest, PlacingStandsThePlayerIdleWithItsWordsCleared)
{
    PlayerRecord* p = player(0, 7);
    p->state = 130;
    // Old values are planted to see them go. The flags are not simply zeroed: the three bits here
    // are cleared while 0x80030 is set. intent and decisionB end at -1 and 0x80000000, not at 0.
    p->flags = PLF_ONGROUND | 0x4000 | 0x400000;
    p->thinkDelay = 40;
    p->markTimer = 9;
    PitchPoint at{100, 0, -200};
    pst_placeplayer(p, &at, PST_ROLEATPOINT);
    EXPECT_EQ(p->state, 0u);
    EXPECT_EQ(p->steer.x, 100);
    EXPECT_EQ(p->steer.z, -200);
    EXPECT_EQ(p->flags & (PLF_ONGROUND | 0x4000 | 0x400000), 0u);
    EXPECT_EQ(p->flags & 0x80030u, 0x80030u);
    EXPECT_EQ(p->thinkDelay, 0);
    EXPECT_EQ(p->markTimer, 0u);
    EXPECT_EQ(p->intent, -1);
    EXPECT_EQ(p->decisionB, 0x80000000u);
}

// ---- The off-ball choice ----

TEST_F(PstTest, APlayerLeavingTheClosingDownForThinkPausesInstead)
{
    PlayerRecord* owner = player(1, 9);
    ball_setowner(owner, 1);
    matchball.flags &= ~BALL_CONTROLLED;
    PlayerRecord* p = player(0, 4);
    PlayerRecord* challenger = player(0, 5);
    matchteams[0].challenger = challenger;
    p->state = 640;
    // He is 200 farther from the ball than the challenger, so he gives up closing down. Going from
    // 640 to think is turned into the pause, state 1, while the challenger himself goes into 640.
    p->steer.ballDist = 300;
    challenger->steer.ballDist = 100;
    pst_chooseoffball(p);
    EXPECT_EQ(p->state, 1u);
    pst_chooseoffball(challenger);
    EXPECT_EQ(challenger->state, 640u);
}

// A player closing down goes on with it until the challenger is more than
// 64 nearer the ball than he is.
TEST_F(PstTest, TheClosingDownGoesOnUntilTheChallengerIsMoreThan64Nearer)
{
    PlayerRecord* owner = player(1, 9);
    ball_setowner(owner, 1);
    matchball.flags &= ~BALL_CONTROLLED;
    PlayerRecord* challenger = player(0, 5);
    matchteams[0].challenger = challenger;
    challenger->steer.ballDist = 100;
    const struct {
        int32_t dist;
        uint32_t state;
    } cases[] = {{100, 640}, {163, 640}, {164, 640}, {165, 1}, {400, 1}};
    for (const auto& c : cases) {
        PlayerRecord* p = player(0, 4);
        p->state = 640;
        p->steer.ballDist = c.dist;
        pst_chooseoffball(p);
        EXPECT_EQ(p->state, c.state) << c.dist << " from the ball";
    }
}

TEST_F(PstTest, WithTheBallLooseTheChaserChasesAndTheRestThink)
{
    PlayerRecord* chaser = player(0, 9);
    matchteams[0].chaser = chaser;
    matchball.position = {0, 10, 0};
    for (int i = 1; i < TEAM_PLAYERS; i++) {
        player(0, i)->state = 2;
        pst_chooseoffball(player(0, i));
    }
    EXPECT_EQ(chaser->state, 777u);
    EXPECT_EQ(matchstate.restartHelper, chaser);
    EXPECT_EQ(player(0, 3)->state, 4u);
    // A new chaser takes over the helper word; the old one thinks.
    PlayerRecord* next = player(0, 10);
    matchteams[0].chaser = next;
    // The old chaser's own call is enough to move the helper word to the new one, who has made no
    // choice yet.
    pst_chooseoffball(chaser);
    EXPECT_EQ(chaser->state, 4u);
    EXPECT_EQ(matchstate.restartHelper, next);
}

// A pass to the keeper makes him the restart helper, and the keeper never
// runs the off-ball choice: once the ball has stopped off him while he
// stands idle, the chaser takes the role and goes for it; while it still
// rolls, or while he is coming out for it, the team leaves it to him.
TEST_F(PstTest, AKeeperHelperStandingOffAStoppedBallHandsTheRoleToTheChaser)
{
    // The first two rows hand the role on, one for each team. Each of the others breaks one
    // condition: the ball rolls, the keeper is in 517 instead of idle, or the one asking is not
    // the chaser. Then the asker thinks and the helper word stays with the keeper.
    struct Case {
        int team;
        bool rolling;
        uint32_t keeperState;
        bool chaserAsks;        // else a team-mate that is not the chaser
        bool handedOn;
    } cases[] = {
        {0, false, PST_KEEPERIDLE, true, true},
        {1, false, PST_KEEPERIDLE, true, true},
        {0, true, PST_KEEPERIDLE, true, false},
        {1, false, 517, true, false},
        {0, false, PST_KEEPERIDLE, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "team " << c.team << " rolling " << c.rolling << " keeper "
                                        << c.keeperState << " chaser " << c.chaserAsks);
        PlayerRecord* keeper = player(c.team, 0);
        PlayerRecord* chaser = player(c.team, 9);
        PlayerRecord* asker = c.chaserAsks ? chaser : player(c.team, 4);
        matchteams[c.team].chaser = chaser;
        matchteams[c.team].support = keeper;
        matchstate.restartHelper = keeper;
        keeper->state = c.keeperState;
        asker->state = 4;
        matchball.owner = nullptr;
        // Team 0 defends the -z end and team 1 the +z end, so the ball lies on the keeper's own
        // side in either case.
        matchball.position = {300, BALL_RADIUS, c.team ? 600 : -600};
        matchball.velocity = {0, 0, c.rolling ? 3 << 16 : 0};
        pst_chooseoffball(asker);
        EXPECT_EQ(asker->state, c.handedOn ? 777u : 4u);
        EXPECT_EQ(matchstate.restartHelper, c.handedOn ? asker : keeper);
        EXPECT_EQ(keeper->state, c.keeperState);
    }
}

TEST_F(PstTest, TheOwnerIsRecordedAndTheSupportSupports)
{
    PlayerRecord* owner = player(1, 7);
    PlayerRecord* support = player(1, 8);
    ball_setowner(owner, 1);
    matchteams[1].support = support;
    owner->state = support->state = 4;
    // The owner's choice records him as ballPlayer and leaves him thinking, and the support goes
    // to 779. The kick-off phase overrides this even though the ball still has its owner and the
    // support is still named.
    pst_chooseoffball(owner);
    pst_chooseoffball(support);
    EXPECT_EQ(matchteams[1].ballPlayer, owner);
    EXPECT_EQ(owner->state, 4u);
    EXPECT_EQ(support->state, 779u);
    // At a kick-off everybody thinks.
    matchstate.phase = PHASE_KICKOFF;
    pst_chooseoffball(support);
    EXPECT_EQ(support->state, 4u);
}

// ---- The motion callback ----

TEST_F(PstTest, TheMotionEventWithNoPlayerTouchesNothing)
{
    // Player 3 has the ball and a pending action, so the event would find work if it went by
    // anything other than tickPlayer. The players and the ball are compared byte for byte to show
    // that it does not.
    matchstate.tickPlayer = nullptr;
    ball_setowner(player(0, 3), 1);
    player(0, 3)->action.flags = BACT_PENDING;
    std::vector<uint8_t> before(sizeof matchplayers + sizeof matchball);
    memcpy(before.data(), matchplayers, sizeof matchplayers);
    memcpy(before.data() + sizeof matchplayers, &matchball, sizeof matchball);
    pst_motionevent();
    EXPECT_EQ(memcmp(before.data(), matchplayers, sizeof matchplayers), 0);
    EXPECT_EQ(memcmp(before.data() + sizeof matchplayers, &matchball, sizeof matchball), 0);
    EXPECT_EQ(rnd_matchdraws(), 0u);
}

TEST_F(PstTest, TheMotionEventDropsTheDribblerAndCancelsAnActionOfKindFifteenOrMore)
{
    PlayerRecord* p = player(0, 3);
    matchstate.tickPlayer = p;
    matchball.dribbler = p;
    bact_init(&p->action, p);
    p->action.flags = BACT_PENDING;
    p->action.launchKind = 15;
    pst_motionevent();
    EXPECT_EQ(matchball.dribbler, nullptr);
    EXPECT_FALSE(p->action.flags & BACT_PENDING);
}

TEST_F(PstTest, AFailedContactClearsTheRestartHelper)
{
    PlayerRecord* p = player(0, 3);
    matchstate.tickPlayer = p;
    matchstate.restartHelper = p;
    bact_init(&p->action, p);
    p->action.flags = BACT_PENDING;
    // With the ball at an opponent's feet the pending contact cannot succeed. The helper word has
    // to go along with the pending bit, or it would go on naming a player whose attempt is over.
    ball_setowner(player(1, 2), 1);   // somebody else has the ball
    pst_motionevent();
    EXPECT_EQ(matchstate.restartHelper, nullptr);
    EXPECT_FALSE(p->action.flags & BACT_PENDING);
}

// ---- The tick ----

TEST_F(PstTest, TheTickGathersTheOptionBits)
{
    // Owning a controlled ball gives 0x4010008 and 0x1000000, and a limp gives 0x80000. The bit
    // 0x1000000 also comes from a ball 1000 away but not from one 2000 away. heldStill suppresses
    // them all, even for a limping owner.
    struct Case {
        bool owner, limping, held;
        int32_t ballDist;
        uint32_t want;
    } cases[] = {
        {true, false, false, 0, 0x4010008u | 0x1000000u},
        {false, true, false, 2000, 0x80000u},
        {false, false, false, 1000, 0x1000000u},
        {true, true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        PlayerRecord* p = player(0, 5);
        pst_set(p, 774, 0, 0, 0, 0);   // a state that does nothing
        if (c.owner) {
            ball_setowner(p, 1);
            matchball.flags |= BALL_CONTROLLED;
        } else {
            putat(player(1, 1), c.ballDist, 0);
            ball_setowner(player(1, 1), 1);
            matchball.position = {c.ballDist, 0, 0};
        }
        if (c.limping)
            p->ratings->status |= RATE_LIMPING;
        p->heldStill = c.held;
        putat(p, 0, 0);
        pst_tickplayer(p);
        EXPECT_EQ(matchstate.tickPlayer, p);
        uint32_t gathered = 0x4010008u | 0x1000000u | 0x4000000u | 0x80000u;
        EXPECT_EQ(p->steer.options & gathered, c.want) << c.owner << c.limping << c.held;
        // The motion gets the upper 16 bits of the options, so 0x80000 arrives there as 8.
        EXPECT_EQ(p->motion.locoFlags, p->steer.options >> 16);
    }
}

// ---- Think and control states ----

TEST_F(PstTest, TheHumanTargetFollowsTheDigitalPad)
{
    PlayerRecord* p = player(0, 6);
    ControllerRecord& c = controllers[0];
    p->controller = &c;
    place(p, 100, 100);
    matchstate.phase = PHASE_KICKOFF;
    // Offsets are from the player at 100, 100. A held direction aims 192 ahead on each axis it
    // presses; once the pad is let go, the last direction is kept and the reach shrinks by 32 a
    // call, 192 to 160 to 128. The steps therefore depend on their order.
    struct Step {
        int32_t dirX, dirZ;
        int32_t ox, oz;
    } steps[] = {{1, 0, 192, 0}, {1, -1, 192, -192}, {0, -1, 0, -192}, {0, 0, 0, -160}, {0, 0, 0, -128}};
    for (const Step& s : steps) {
        c.dirX = s.dirX;
        c.dirZ = s.dirZ;
        PitchPoint t;
        pst_humantarget(p, &t);
        EXPECT_EQ(t.x - 100, s.ox) << s.dirX << "," << s.dirZ;
        EXPECT_EQ(t.z - 100, s.oz) << s.dirX << "," << s.dirZ;
    }
    // An analogue stick at rest stops the player where it stands.
    c.analogue = 1;
    c.stickLength = 0;
    PitchPoint t;
    pst_humantarget(p, &t);
    EXPECT_EQ(t.x, 100);
    EXPECT_EQ(t.z, 100);
}

TEST_F(PstTest, AHumanPlayerIdleInOpenPlayHeadsForThePadAndThinksNextTick)
{
    PlayerRecord* p = player(0, 6);
    ControllerRecord& c = controllers[0];
    p->controller = &c;
    putat(p, 0, -400);
    pst_set(p, PST_IDLE, 0, 1, 0, 0);
    c.dirX = 1;
    matchball.owner = player(1, 5);
    tick(p);
    ASSERT_NE(p->steer.target, nullptr);
    EXPECT_EQ(p->steer.target->x, 192);
    EXPECT_EQ(p->steer.target->z, -400);
    EXPECT_EQ(p->state, 4u);
}

TEST_F(PstTest, ThePauseLastsFortyLessTwiceTheReaction)
{
    PlayerRecord* p = player(0, 4);
    pst_set(p, 1, 0, 0, 0, 0);
    int ticks = 0;
    while (p->state == 1 && ticks < 100) {
        tick(p);
        ticks++;
    }
    EXPECT_EQ(ticks, 20);
    EXPECT_EQ(p->state, 4u);   // idle, then on to think in open play
}

TEST_F(PstTest, TheWaitHoldsThePlayerFor120Ticks)
{
    PlayerRecord* p = player(0, 4);
    pst_set(p, 5, 0, 0, 0, 0);
    int ticks = 0;
    while (p->state == 5 && ticks < 500) {
        tick(p);
        ticks++;
        // The wait puts thinkDelay back to 1 on each tick, after tick() has counted it down. These
        // checks hold for 119 ticks; the 120th leaves the state and lets the player go.
        if (p->state == 5) {
            EXPECT_EQ(p->heldStill, 1u);
            EXPECT_EQ(p->thinkDelay, 1);
        }
    }
    EXPECT_EQ(ticks, 120);
    EXPECT_EQ(p->heldStill, 0u);
}

// ---- Contact and fall states ----

TEST_F(PstTest, TackledTheFoulGoesByTheChasersDistance)
{
    // The nearest and the farthest distance take no draw: 20 gives a foul on the fallen player,
    // 200 books him. Between them one draw decides, and its sense turns round: at 50 a 1 books the
    // fall, at 120 a 0 does.
    struct Case {
        int32_t distance;
        int32_t draw;                   // the scripted draw, if one is taken
        uint32_t draws;
        int kind;                       // 0: nothing called
        bool forPlayer;
    } cases[] = {
        {20, 0, 0, FOUL_NOCARD, true},      // a foul on the fallen player
        {50, 0, 1, 0, false},               // outside the boxes: half the time
        {50, 1, 1, FOUL_BOOKING, false},    // ... the fall is booked
        {120, 0, 1, FOUL_BOOKING, false},
        {120, 1, 1, 0, false},
        {200, 0, 0, FOUL_BOOKING, false},
    };
    for (const Case& c : cases) {
        SetUp();
        PlayerRecord* p = player(0, 7);
        PlayerRecord* r = player(1, 8);
        matchteams[1].chaser = r;
        place(p, 0, 0);
        place(r, c.distance, 0);
        match_clearpaircache();
        // A cleared pair cache reads distance 0 up to tick 10, so the clock has to be past that
        // for the state to see the distance just set.
        matchclock.totalTicks = 100;
        pst_set(p, 130, 0, 0, 0, 0);
        // The referee's own draw for a booking (its downgrade roll) comes
        // after the state's own draws and is scripted to keep the card.
        const int32_t scripted[2] = {c.draw, 0x7FF};
        // When the state takes no draw the script starts at its second number, so that the
        // referee's roll still gets 0x7FF and not c.draw.
        const int32_t* draws = c.draws ? scripted : scripted + 1;
        rnd_inject(draws, (int)c.draws + 1);
        rnd_cleardraws();
        pst_tickplayer(p);
        const uint32_t refereeDraws = c.kind == FOUL_BOOKING ? 1 : 0;
        EXPECT_EQ(rnd_matchdraws(), c.draws + refereeDraws) << c.distance << " draw " << c.draw;
        const FoulRecord& f = foulrecord;
        if (c.kind == 0) {
            EXPECT_EQ(f.offender, nullptr) << c.distance << " draw " << c.draw;
            continue;
        }
        EXPECT_EQ(f.kind, (uint32_t)c.kind) << c.distance << " draw " << c.draw;
        EXPECT_EQ(f.offender, c.forPlayer ? r : p);
        EXPECT_EQ(f.victim, c.forPlayer ? p : r);
        EXPECT_EQ(playing(p), 10);
    }
}

TEST_F(PstTest, TheInjuredPlayerLiesDownByTheReaction)
{
    struct Case {
        uint32_t reaction;
        int lying;
    } cases[] = {{30, 451}, {12, 37}, {16, 451}, {55, 451}, {0, 37}};
    for (const Case& c : cases) {
        PlayerRecord* p = player(0, 5);
        // The reaction picks the lying motion: 0 and 12 lead to 37, the other three to 451. The
        // change is forced because from the second case on he is already in 133.
        pst_set(p, 133, 0, 1, c.reaction, 0);
        tick(p);   // the event and the substitute request
        tick(p);   // down
        EXPECT_EQ(playing(p), c.lying) << c.reaction;
        EXPECT_EQ(p->state, 133u);
    }
}

TEST_F(PstTest, AFallPlaysTheReactionAndGoesOnByTheFoulsSeverity)
{
    struct Case {
        uint32_t severity, next;
    } cases[] = {{0, 129}, {1, 131}, {2, 132}, {3, 133}, {4, 133}};
    for (const Case& c : cases) {
        PlayerRecord* p = player(1, 4);
        ball_setowner(p, 1);
        foulrecord.severity = c.severity;
        // The third argument, 1, runs the new state at once, so the whole fall happens inside this
        // call: motion 42 starts, the ball is released, and the state moves on with both arguments
        // carried over. Severities 0, 1 and 2 each have their own next state; 3 and 4 share 133.
        pst_set(p, 128, 1, 1, 42, 300);
        EXPECT_EQ(p->state, c.next) << c.severity;
        EXPECT_EQ(p->stateArgA, 42u);
        EXPECT_EQ(p->stateArgB, 300u);
        EXPECT_TRUE(p->flags & PLF_ONGROUND);
        EXPECT_EQ(matchball.owner, nullptr);
        EXPECT_EQ(playing(p), 42);
    }
}

TEST_F(PstTest, GettingUpAfterAFoulFacesTheRestart)
{
    PlayerRecord* p = player(0, 3);
    matchstate.phase = PHASE_FOUL;
    matchball.restartSpot = {300, 0, 0};
    putat(p, 0, 0);
    p->flags |= PLF_ONGROUND;
    pst_set(p, 131, 0, 1, 0, 0);
    tick(p);
    EXPECT_EQ(p->state, 131u);
    // State 131 waits for this motion flag. The tick without it leaves him in 131; with it raised
    // by hand, the next one has him up, facing from 0, 0 toward the restart spot at x 300, and in
    // state 0.
    p->motion.seqFlags |= SEQF_RUNCYCLE;
    tick(p);
    EXPECT_FALSE(p->flags & PLF_ONGROUND);
    EXPECT_EQ(p->steer.wantFacing, fx_atan2(300, 0));
    EXPECT_EQ(p->state, 0u);
    pst_set(p, 134, 1, 0, 0, 0);
    EXPECT_EQ(p->state, 0u);
}

TEST_F(PstTest, ADownedPlayerGetsUpWhenPlayStops)
{
    PlayerRecord* p = player(0, 3);
    p->flags |= PLF_ONGROUND;
    matchstate.phase = PHASE_THROWIN;
    // The third argument is 0, so no handler runs: the change of state itself gets him up. It
    // depends on the phase, since the same kind of change in open play leaves him on the ground.
    pst_set(p, 4, 0, 0, 0, 0);
    EXPECT_FALSE(p->flags & PLF_ONGROUND);
    // In open play it stays down.
    p->flags |= PLF_ONGROUND;
    matchstate.phase = PHASE_OPENPLAY;
    pst_set(p, 0, 0, 0, 0, 0);
    EXPECT_TRUE(p->flags & PLF_ONGROUND);
}

// An injured player the stoppage takes out of his injury state gets up from
// either lying loop, or he would lie on into open play.
TEST_F(PstTest, AnInjuredPlayerTakenOutOfTheInjuryGetsUp)
{
    for (int lying : {37, 451, 38}) {
        PlayerRecord* p = player(0, 3);
        matchstate.phase = PHASE_FOUL;
        pst_set(p, 133, 0, 1, 0, 0);
        p->flags |= PLF_ONGROUND;
        // Played directly, so that each lying motion can be tried; 37 and 451 are the two that
        // state 133 picks. The phase decides the rest: during the foul he stays down, and at the
        // free kick the change to 0 starts motion 39.
        seq_play(&p->motion, lying, nullptr, 0);
        ASSERT_EQ(playing(p), lying);
        pst_set(p, 399, 0, 0, 0, 0);
        EXPECT_EQ(playing(p), lying) << "still down while the foul is dealt with";
        matchstate.phase = PHASE_FREEKICK;
        pst_set(p, 0, 0, 0, 0, 0);
        EXPECT_EQ(playing(p), 39) << lying;
        EXPECT_FALSE(p->flags & PLF_ONGROUND) << lying;
    }
}

// ---- The think step ----

TEST_F(PstTest, TheThinkStepAdvancesTheClocksAndLetsTheFreeChoose)
{
    TeamRecord* team = &matchteams[0];
    PlayerRecord* keeper = player(0, 0);
    PlayerRecord* busy = player(0, 3);
    PlayerRecord* free = player(0, 4);
    pst_set(keeper, PST_THINK, 0, 1, 0, 0);
    pst_set(busy, 2, 0, 1, 0, 0);
    pst_set(free, 2, 0, 1, 0, 0);
    busy->thinkDelay = 5;
    free->thinkDelay = 1;
    // Adding 2 here would reach 0x80000001 and set the sign bit. The counter comes out as
    // 0x7FFF0001 instead: the low 16 bits go round and the upper half stays.
    busy->decisionTicks = 0x7FFFFFFF;
    ball_setowner(keeper, 1);
    // A step of 2 takes the delays from 5 to 3 and from 1 to 0, not to -1. A player with delay
    // left stays in his state, while the one whose delay has run out makes the off-ball choice and
    // goes to think.
    pst_thinkstep(team, 2);
    EXPECT_EQ(busy->stateTicks, 2u);
    EXPECT_EQ(busy->thinkDelay, 3);
    EXPECT_EQ(busy->decisionTicks, 0x7FFF0001u);
    EXPECT_EQ(busy->state, 2u);
    EXPECT_EQ(free->thinkDelay, 0);
    EXPECT_EQ(free->state, 4u);
    EXPECT_EQ(team->ballPlayer, keeper);
}

// ---- Positioning ----

TEST_F(PstTest, TheBlockingPointAgainstTheCarrier)
{
    PlayerRecord* d = player(0, 3);
    PlayerRecord* c = player(1, 9);
    putat(d, 0, -600);
    const PitchPoint goal{0, 0, -1500};
    PitchPoint out;
    // No carrier, the defender itself, or one too far: nothing.
    EXPECT_EQ(pst_blockpath(d, nullptr, &goal, &out), 0);
    EXPECT_EQ(pst_blockpath(d, d, &goal, &out), 0);
    putat(c, 0, 200);
    // Pair distances are cached for ten ticks, so the clock jumps by 100 after a move to keep an
    // old one from being used. Here the two are 800 apart, which is too far, and the target comes
    // back unchanged.
    matchclock.totalTicks = 100;
    EXPECT_EQ(pst_blockpath(d, c, &goal, &out), 0);
    EXPECT_EQ(out.z, goal.z);
    // A target beside the carrier: 624 from him back toward the defender.
    putat(c, 0, -300);
    matchclock.totalTicks = 200;
    const PitchPoint near{0, 0, -500};
    // Carrier and defender both stand on x 0, so the point is at z -300 - 624 = -924, past the
    // defender at -600.
    EXPECT_EQ(pst_blockpath(d, c, &near, &out), 0);
    EXPECT_EQ(fx_octdist(out.x - c->steer.x, out.z - c->steer.z), 624);
    EXPECT_EQ(out.x, 0);
    EXPECT_LT(out.z, c->steer.z);
    // A carrier running at the defender: stop in his path and sprint.
    c->steer.speed = 4 << 16;
    c->steer.moveDir = fx_atan2(0, -1);
    matchclock.totalTicks = 300;
    EXPECT_EQ(pst_blockpath(d, c, &goal, &out), 1);
}

TEST_F(PstTest, ADeepDefenderHoldsTheBoxLine)
{
    PlayerRecord* p = player(0, 2);
    p->supportRole = 4;
    // Team 0 defends the -z end, so he stands 300 behind his own box line. With the ball far up
    // the pitch the target's z is brought up to the line while his x of 100 is kept.
    putat(p, 100, -(pitchgeom.boxLine + 300));
    matchball.position = {0, 0, 2000};
    p->steer.ballDist = 2000;
    pst_set(p, 2, 1, 1, 0, 0);
    ASSERT_NE(p->steer.target, nullptr);
    EXPECT_EQ(p->steer.target->z, -pitchgeom.boxLine);
    EXPECT_EQ(p->steer.target->x, 100);
}

TEST_F(PstTest, AtADeadBallAPlayerTooNearTheKickOffWalksToItsPlace)
{
    PlayerRecord* p = player(0, 6);
    matchstate.phase = PHASE_KICKOFF;
    matchstate.flags = MSF_DEADBALL | MSF_RESTARTHELD;
    matchball.restartSpot = {0, 0, 0};
    putat(p, 50, 300);   // in the opponents' half
    pst_set(p, PST_THINK, 1, 1, 0, 0);
    EXPECT_TRUE(p->flags & PLF_TEAMWIDE);
    // Never after 900 ticks in the state.
    p->flags &= ~PLF_TEAMWIDE;
    // The handler is called directly because a forced pst_set would put stateTicks back to 0 and
    // the 900-tick limit would not be reached.
    p->stateTicks = 901;
    pst_think(p);
    EXPECT_FALSE(p->flags & PLF_TEAMWIDE);
    // In its own half but inside the circle: only when the distance is
    // asked.
    putat(p, 50, -100);
    pst_set(p, PST_THINK, 1, 1, 0, 0);
    EXPECT_TRUE(p->flags & PLF_TEAMWIDE);
    p->flags &= ~PLF_TEAMWIDE;
    // Without MSF_RESTARTHELD the distance is not asked, so he may stay at 50, -100 in his own
    // half. Being in the opponents' half is judged apart from this flag.
    matchstate.flags = MSF_DEADBALL;
    pst_set(p, PST_THINK, 1, 1, 0, 0);
    EXPECT_FALSE(p->flags & PLF_TEAMWIDE);
    // Out of the opponents' half whether asked or not.
    putat(p, 50, 300);
    pst_set(p, PST_THINK, 1, 1, 0, 0);
    EXPECT_TRUE(p->flags & PLF_TEAMWIDE);
}

TEST_F(PstTest, AtAKickOffAHumanPlayerStaysInItsOwnHalf)
{
    PlayerRecord* p = player(1, 6);   // team 1 defends +z
    ControllerRecord& c = controllers[0];
    p->controller = &c;
    matchstate.phase = PHASE_KICKOFF;
    putat(p, 0, 100);
    // From z 100 the pad would aim at 100 - 192 = -92, across the halfway line. The target is held
    // at 32, on his own side.
    c.dirZ = -1;   // toward the other half
    pst_set(p, PST_THINK, 1, 1, 0, 0);
    ASSERT_NE(p->steer.target, nullptr);
    EXPECT_EQ(p->steer.target->z, 32);
}

}  // namespace
