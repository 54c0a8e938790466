// The ball record: placing, possession and its history, kickers, carrying,
// the update, and the fresh start of every match.
#include "ballfixture.h"
#include "match/cmd.h"
#include "match/kick.h"
#include "match/rnd.h"

namespace {

// The flags, owner and generation are dirtied first, so the checks on flags and owner show what
// the reset itself clears.
TEST_F(BallTest, ResetSetsTheBallUp)
{
    matchball.flags = BALL_CONTROLLED | BALL_PLACED;
    matchball.owner = player(0, 3);
    matchball.pathGeneration = 77;
    ball_reset();
    EXPECT_EQ(matchball.flags & BALL_CONTROLLED, 0u);
    EXPECT_EQ(matchball.owner, nullptr);
    EXPECT_EQ(matchball.radius, 9);
    EXPECT_EQ(ballflight.radius, 9.0f);
    EXPECT_NE(flightRecip[3], 0);
    EXPECT_EQ(kickpower.HEADER_POWER_SHORT, 52428);
    // The lob table's predictions leave the ball on the centre spot.
    EXPECT_EQ(matchball.position.x, 0);
    EXPECT_EQ(matchball.position.z, 0);
}

TEST_F(BallTest, PlacingKeepsAndClearsTheRightFlags)
{
    // With every bit set, the result shows exactly which bits a placing clears. Keeping the
    // dribbler turns the low byte from FF to 33, so bits CC go; dropping him turns 33 into 13, so
    // bit 20 goes too.
    matchball.flags = 0xFFFFFFFF;
    matchball.dribbler = player(0, 2);
    PitchPoint p{100, 0, -200};
    ball_place(&p, 1, 0);
    EXPECT_EQ(matchball.flags, 0xFFFFFF33u);
    EXPECT_EQ(matchball.dribbler, player(0, 2)) << "kept when asked";
    ball_place(&p, 0, 0);
    EXPECT_EQ(matchball.flags, 0xFFFFFF13u) << "the carried flag goes with the dribbler";
    EXPECT_EQ(matchball.dribbler, nullptr);
    EXPECT_EQ(matchball.position.y, 0) << "a ball placed on the ground stays there until the update";
    EXPECT_EQ(matchball.positionFx.x, 100 << 16);
    EXPECT_EQ(matchball.flightTicks, -1);
    EXPECT_EQ(matchball.bounceHeight, -1);
    EXPECT_EQ(matchball.recentCount, -1);
    EXPECT_EQ(matchball.lastKicker, nullptr);
    EXPECT_NE(matchball.path.flags & BPATH_ATREST, 0u);
    // The first update lifts the ball from 0 to its radius of 9, in both the whole and the Fixed
    // position.
    tick();
    EXPECT_EQ(matchball.position.y, 9);
    EXPECT_EQ(matchball.positionFx.y, 9 << 16);
    EXPECT_EQ(matchball.position.x, 100);
    // A Fixed point is taken as Fixed.
    FixedPoint fx = {F(12.5), F(30.0), F(-7.25)};
    // The last argument says that the point is already Fixed. Whole coordinates round down, not
    // towards zero: 12.5 becomes 12 and -7.25 becomes -8, while positionFx keeps the fraction.
    ball_place(&fx, 0, 1);
    EXPECT_EQ(matchball.position.x, 12);
    EXPECT_EQ(matchball.position.z, -8);
    EXPECT_EQ(matchball.positionFx.z, F(-7.25));
}

TEST_F(BallTest, GivingTheBallToItsOwnerOnlyTouchesIt)
{
    // The hook is a plain function pointer, so its lambda can capture nothing and the counter has
    // to be static. It is zeroed by hand because a static outlives the test body.
    static int touches;
    touches = 0;
    matchservices.AEV_notetouch = [](PlayerRecord*, int kind) { touches += kind == 0; };
    PlayerRecord* a = player(0, 4);
    ball_setowner(a, 1);
    PlayerRecord* before = matchball.prevOwner;
    matchball.flags |= BALL_REBOUNDED;
    // Giving the ball to the player who already has it leaves the history alone but still notes a
    // touch of kind 0, the only one of that kind in the two calls so far. It also clears the
    // rebound mark, and the second argument, now 0, takes the controlled flag away.
    ball_setowner(a, 0);
    EXPECT_EQ(touches, 1);
    EXPECT_EQ(matchball.owner, a);
    EXPECT_EQ(matchball.prevOwner, before);
    EXPECT_EQ(matchball.flags & (BALL_CONTROLLED | BALL_REBOUNDED), 0u);
    ball_setowner(a, 1);
    EXPECT_NE(matchball.flags & BALL_CONTROLLED, 0u);
}

// Follows the three owner fields through a chain. After a then b, the owner is b and the previous
// one a. Freeing the ball moves b to previous and a to the one before, with no owner.
TEST_F(BallTest, OwnerHistory)
{
    PlayerRecord* a = player(0, 4);
    PlayerRecord* b = player(1, 6);
    PlayerRecord* c = player(0, 9);
    ball_setowner(a, 0);
    ball_setowner(b, 0);
    EXPECT_EQ(matchball.owner, b);
    EXPECT_EQ(matchball.prevOwner, a);
    ball_clearowner(b);
    EXPECT_EQ(matchball.owner, nullptr);
    EXPECT_EQ(matchball.prevOwner, b);
    EXPECT_EQ(matchball.prevPrevOwner, a);
    // Regained by the player who freed it: he is not his own predecessor.
    ball_setowner(b, 0);
    EXPECT_EQ(matchball.owner, b);
    EXPECT_EQ(matchball.prevOwner, a);
    // The regain left b as owner with a before him, so c's gain pushes both back one place: b is
    // now previous and a the one before.
    ball_setowner(c, 0);
    EXPECT_EQ(matchball.prevOwner, b);
    EXPECT_EQ(matchball.prevPrevOwner, a);
    // Clearing for someone else, or nobody, does nothing.
    ball_clearowner(a);
    ball_clearowner(nullptr);
    EXPECT_EQ(matchball.owner, c);
}

// Both sides start with a support and a restart taker, because a gain by one side must clear those
// of the other side as well.
TEST_F(BallTest, ANewOwnerGetsTheTeamsBookkeeping)
{
    PlayerRecord* a = player(0, 4);
    PlayerRecord* keeper = player(0, 0);
    matchteams[0].support = player(0, 7);
    matchteams[0].restartTaker = a;
    matchteams[1].support = player(1, 5);
    matchteams[1].restartTaker = player(1, 2);
    matchstate.restartHelper = player(1, 1);
    matchstate.ownerTicks = 50;
    // Filled here but read only at the very end, after the keeper has released the ball.
    kickGauge[0] = 30;
    ball_setowner(a, 0);
    EXPECT_EQ(matchteams[0].ballPlayer, a);
    EXPECT_EQ(matchteams[0].support, nullptr) << "no call player: the support goes";
    EXPECT_EQ(matchteams[0].restartTaker, nullptr);
    EXPECT_EQ(matchteams[1].support, nullptr);
    EXPECT_EQ(matchteams[1].restartTaker, nullptr);
    EXPECT_EQ(matchstate.restartHelper, nullptr);
    EXPECT_EQ(matchstate.ownerTicks, 0);
    EXPECT_NE(a->flags & PLF_GAINED, 0u);
    // With a call player the support stays, unless the taker is the keeper.
    matchteams[0].callPlayer = player(0, 8);
    // Named again because the first gain, made without a call player, had cleared it.
    matchteams[0].support = player(0, 7);
    ball_setowner(player(0, 5), 0);
    EXPECT_EQ(matchteams[0].support, player(0, 7));
    ball_setowner(keeper, 0);
    EXPECT_EQ(matchteams[0].support, nullptr);
    // Releasing empties the gauge.
    ball_clearowner(keeper);
    EXPECT_EQ(kickGauge[0], 0);
}

// Plays a whole pass by hand: own, kick, mark as pending, release, then a new owner. The gain is
// what settles the pass, adding 1 to the passer's ratings when the support takes it and 0 when an
// opponent does.
TEST_F(BallTest, APassToTheSupportCountsOnceAndThePendingMarkGoesEitherWay)
{
    PlayerRecord* a = player(0, 4);
    PlayerRecord* receiver = player(0, 7);
    for (bool toSupport : {true, false}) {
        // Starts each round afresh, so that the owner history and the pass count of the first
        // round do not reach the second.
        SetUp();
        ball_setowner(a, 0);
        ball_notekick(a, 2);
        a->flags |= PLF_PASSPENDING;
        ball_clearowner(a);
        matchteams[0].support = receiver;
        PlayerRecord* taker = toSupport ? receiver : player(1, 3);
        ball_setowner(taker, 0);
        EXPECT_EQ(a->ratings->completedPasses, toSupport ? 1 : 0);
        EXPECT_EQ(a->flags & PLF_PASSPENDING, 0u);
    }
}

// Who takes a pending pass decides whether it was completed: any team-mate
// of the passer, whether or not the support word still names him; never an
// opponent, nor the passer regaining his own ball.
TEST_F(BallTest, APassTakenByAnyTeamMateIsCompleted)
{
    struct Case {
        const char* what;
        int takerTeam, takerIndex;  // -1: the passer himself
        int supportIndex;           // -1: no support named
        int completed;
    };
    // The second to fourth rows separate team membership from the support field: the taker is a
    // team-mate but not the named support, and the pass still counts.
    const Case cases[] = {
        {"the support", 0, 7, 7, 1},
        {"another team-mate", 0, 9, 7, 1},
        {"a team-mate with no support named", 0, 9, -1, 1},
        {"the keeper, dropped from support", 0, 0, -1, 1},
        {"an opponent", 1, 3, 7, 0},
        {"the passer again", 0, -1, 7, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        PlayerRecord* a = player(0, 4);
        ball_setowner(a, 0);
        ball_notekick(a, 2);
        a->flags |= PLF_PASSPENDING;
        // The ball must be released before the next gain. In the last row the passer takes it back
        // himself, so the gain has to be told from a pass by who kicked.
        ball_clearowner(a);
        matchteams[0].support = c.supportIndex >= 0 ? player(0, c.supportIndex) : nullptr;
        ball_setowner(c.takerIndex >= 0 ? player(c.takerTeam, c.takerIndex) : a, 0);
        EXPECT_EQ(a->ratings->completedPasses, c.completed) << c.what;
        // The pending mark goes in every row, completed or not, so one pass cannot be counted
        // again at a later gain.
        EXPECT_EQ(a->flags & PLF_PASSPENDING, 0u) << c.what;
    }
}

// Covers the kicker history of one side and what a kick does to the call player and restart fields
// of both sides.
TEST_F(BallTest, KickersOfEachTeam)
{
    PlayerRecord* a = player(1, 2);
    PlayerRecord* b = player(1, 8);
    ball_notekick(b, 1);
    ball_notekick(a, 3);
    EXPECT_EQ(matchball.prevKickerOfTeam[1], b);
    // A second kick in a row by a changes the kick kind from 3 to 4 but not the history: b remains
    // the previous kicker, rather than a standing in both places.
    ball_notekick(a, 4);
    EXPECT_EQ(matchball.prevKickerOfTeam[1], b) << "the same kicker twice keeps the one before";
    EXPECT_EQ(matchball.lastKickerOfTeam[1], a);
    EXPECT_EQ(matchball.lastKicker, a);
    EXPECT_EQ(matchball.kickKind, 4);
    EXPECT_EQ(matchball.lastKickerOfTeam[0], nullptr);
    // The call player survives only a kick by himself or to the support.
    matchteams[1].callPlayer = player(1, 5);
    // Team 0 gets a call player and a restart taker too, to show that a kick by team 1 ends them
    // as well.
    matchteams[0].callPlayer = player(0, 5);
    matchteams[0].restartTaker = player(0, 6);
    matchstate.restartKicker = player(0, 1);
    ball_notekick(a, 2);
    EXPECT_EQ(matchteams[1].callPlayer, nullptr);
    EXPECT_EQ(matchteams[0].callPlayer, nullptr);
    EXPECT_EQ(matchteams[0].restartTaker, nullptr);
    EXPECT_EQ(matchstate.restartKicker, nullptr);
    // The same kick again, but now the call player is also the support, and this time he stays.
    matchteams[1].callPlayer = player(1, 5);
    matchteams[1].support = player(1, 5);
    ball_notekick(a, 2);
    EXPECT_EQ(matchteams[1].callPlayer, player(1, 5));
}

// Carrying needs two things at once: the carrier must be the ball's dribbler, and he must be the
// player now being updated. With either one missing the call leaves the ball alone.
TEST_F(BallTest, CarryingFollowsTheDribblerOnly)
{
    PlayerRecord* d = player(0, 6);
    PitchPoint to{10, 3, 12};
    ball_setowner(d, 1);
    matchball.dribbler = d;
    ball_carryto(&to);
    EXPECT_EQ(matchball.position.x, 0) << "not the player being updated";
    matchstate.tickPlayer = d;
    ball_carryto(&to);
    EXPECT_EQ(matchball.position.x, 10);
    // The ball's own height is raised from 3 to the radius of 9, while carryPoint keeps the 3 that
    // was asked for.
    EXPECT_EQ(matchball.position.y, 9) << "below the radius it is lifted";
    EXPECT_EQ(matchball.positionFx.y, 9 << 16);
    EXPECT_EQ(matchball.carryPoint.y, 3);
    EXPECT_NE(matchball.flags & BALL_CARRIED, 0u);
    // The update moves it back and then along a sample to the carry point.
    tick();
    EXPECT_EQ(matchball.position.x, 10);
    EXPECT_EQ(matchball.position.z, 12);
    EXPECT_EQ(matchball.flags & BALL_CARRIED, 0u);
    // The player being updated is still d, so he no longer matches the dribbler and the carried
    // flag stays down.
    matchball.dribbler = player(0, 7);
    ball_carryto(&to);
    EXPECT_EQ(matchball.flags & BALL_CARRIED, 0u);
}

TEST_F(BallTest, TheUpdateKeepsTheSavedVelocityUnlessHeld)
{
    launch(0, 9, 0, 5.0, 0, 0);
    tick();
    tick();
    EXPECT_EQ(matchball.savedVelocity.x, matchball.velocity.x);
    EXPECT_GT(matchball.velocity.x, 0);
    // Taken by value, as the saved velocity goes on changing once the hold is over.
    FixedPoint held = matchball.savedVelocity;
    // The hold counts down by the ticks of each update: 3 becomes 1 after a step of two, and the
    // next step of two stops at 0 instead of going to -1. The update after that saves the velocity
    // again.
    matchball.velocityHoldTicks = 3;
    tick(2);
    EXPECT_EQ(matchball.velocityHoldTicks, 1);
    EXPECT_EQ(matchball.savedVelocity.x, held.x);
    tick(2);
    EXPECT_EQ(matchball.velocityHoldTicks, 0);
    tick();
    EXPECT_EQ(matchball.savedVelocity.x, matchball.velocity.x);
    EXPECT_EQ(matchball.lastPosition.x, matchball.position.x);
    EXPECT_EQ(matchball.recentCount, 1);
}

// Three starts in a row show the three places: where the ball lies, the centre spot in a shoot-out
// period, and the penalty spot at the restart end when the match itself is a shoot-out.
TEST_F(BallTest, StartingAPeriod)
{
    launch(300, 9, 200, 4.0, 0, 0);
    tick(3);
    matchball.owner = player(0, 1);
    matchball.lastKickerOfTeam[0] = player(0, 1);
    matchball.flags |= BALL_SHOTONGOAL;
    matchball.spin = 5;
    PitchPoint where = matchball.position;
    ball_startperiod();
    EXPECT_EQ(matchball.owner, nullptr);
    EXPECT_EQ(matchball.position.x, where.x) << "placed where it is";
    EXPECT_EQ(matchball.exitPoint.x, where.x);
    EXPECT_EQ(matchball.lastKickerOfTeam[0], nullptr);
    EXPECT_EQ(matchball.flags & BALL_SHOTONGOAL, 0u);
    matchclock.periodKind = PERIOD_SHOOTOUT;
    ball_startperiod();
    EXPECT_EQ(matchball.position.x, 0);
    EXPECT_EQ(matchball.position.z, 0) << "the centre spot";
    // The period kind is still the shoot-out set above, so the match type alone moves the ball
    // from the centre to the penalty spot.
    matchsettings.matchtype = MATCHTYPE_SHOOTOUT;
    matchstate.restartEnd = 1;
    ball_startperiod();
    EXPECT_EQ(matchball.position.z, pitchgeom.penaltySpot[1].z) << "the restart spot at the kicking end";
    EXPECT_EQ(matchstate.cameraTarget, &matchball.position);
}

TEST_F(BallTest, RotationComesFromTheReachedSample)
{
    launch(0, 40, 0, 3.0, 1.0, 2.0);
    tick(3);
    Fixed q[4];
    ball_getrotation(q);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(q[i], matchball.orientation[i]);
    // The rotation is a unit quaternion in 16.16 Fixed, so its squares carry a scale of 65536 *
    // 65536 = 4294967296 and need 64 bits. Dividing the sum by that scale must give 1.0, here to
    // within a thousandth.
    int64_t n = 0;
    for (Fixed v : q)
        n += (int64_t)v * v;
    EXPECT_NEAR((double)n / 4294967296.0, 1.0, 1e-3);
}

// Every marker and the collision state start afresh with each match, so
// a match never depends on what was played before it.
uint64_t playshot()
{
    // The same seed each time, so that two runs draw the same random numbers and can be compared
    // by hash.
    rnd_seed(3);
    PitchPoint spot{0, 0, 2000};
    ball_place(&spot, 0, 0);
    // In 16.16 these are 0.5 across, 2.0 up and 14.0 along the pitch for each tick.
    FixedPoint v = {0x8000, 0x20000, 0xE0000};
    ball_launchvel(nullptr, &v, 0, 0, 0);
    for (int i = 0; i < 120; i++) {
        // The clock moves on before the ball does, one tick at a time, for 120 ticks.
        matchclock.stepTicks = 1;
        matchclock.totalTicks++;
        ball_update();
    }
    return match_statehash();
}

TEST_F(BallTest, AMatchDoesNotDependOnTheOnePlayedBefore)
{
    uint64_t first = playshot();
    // Something else played in between, with spin and the carry markers set.
    bphys_setbouncespin(1, 1.0f);
    bphys_setfastspin(1);
    bphys_setcarried(1);
    launch(-200, 9, 2400, 3.0, 2.0, 9.0);
    for (int i = 0; i < 60; i++)
        tick();
    // Only this set-up stands between the disturbed state and the second shot. Anything it left
    // over that reaches the ball would change the hash.
    SetUp();
    EXPECT_EQ(playshot(), first);
}

}  // namespace

namespace {

TEST_F(BallTest, TheHashFollowsTheBall)
{
    launch(0, 9, 0, 2.0, 3.0, 1.0);
    tick(3);
    uint64_t h = match_statehash();
    // Hashing twice with nothing changed gives the same value, so taking the hash does not disturb
    // the state.
    EXPECT_EQ(match_statehash(), h);
    const struct {
        const char* what;
        void (*apply)();
    } changes[] = {
        {"position", [] { matchball.position.x++; }},
        {"velocity", [] { matchball.velocity.z++; }},
        {"flags", [] { matchball.flags ^= BALL_SHOTONGOAL; }},
        {"owner", [] { matchball.owner = &matchplayers[4]; }},
        {"path head", [] { matchball.path.head++; }},
        {"path mark", [] { matchball.path.goalTick = 30; }},
        {"sample", [] { matchball.path.samples[100].flags ^= 1; }},
    };
    // The changes pile up and are not undone, so each one is compared with the hash taken just
    // before it and not with the first.
    for (const auto& c : changes) {
        uint64_t before = match_statehash();
        c.apply();
        EXPECT_NE(match_statehash(), before) << c.what;
    }
}

}  // namespace
