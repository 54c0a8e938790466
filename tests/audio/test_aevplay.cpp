// Passes, crosses, interceptions, dribbling and name calling.
#include <set>

#include "scenario.h"

namespace {

// Plays short scenes with two or more players and checks what the commentary makes of them. A
// scene follows the order of a real move: the kicker's touch is noted, he owns the ball and kicks,
// then the receiver's touch is noted and he owns it, and only then is the engine function called.
// The results are read from the players' point counters, the latest touch and the transcript. Many
// tests repeat a scene over several random seeds, because some lines are said only by chance.
class PlayTest : public ScenarioTest {
protected:
    // Team 0 attacks +z: a crosser wide in attack kicks towards the box.
    PlayerRecord* cross(int32_t rx, int32_t rz)
    {
        PlayerRecord* k = player(0, 9);
        PlayerRecord* r = player(0, 10);
        // 200 units outside the side of the penalty area and 400 short of the goal line.
        place(k, pitchgeom.boxHalfWidth + 200, pitchgeom.halfLength - 400);
        place(r, rx, rz);
        AEV_notenewtoucher(k);
        own(k);
        kick(k, 1, -1200, 0);
        // Long enough to count as a cross; a flight of 100 is refused in the test of the
        // conditions below.
        matchball.flightTicks = 200;
        // The receiver's newest touch is now TOUCH_NEW, which AEV_passreceived() turns into
        // TOUCH_RECEIVED when it accepts the pass.
        AEV_notenewtoucher(r);
        own(r);
        AEV_passreceived(r);
        return r;
    }
};

TEST_F(PlayTest, CrossIntoTheGoalAreaScoresWithoutLineOrCrowd)
{
    begin();
    PlayerRecord* r = cross(0, pitchgeom.halfLength - 150);
    EXPECT_EQ(counter(0, 9, 0), 3);
    EXPECT_EQ(AEV_latesttouch(r), TOUCH_RECEIVED);
    EXPECT_EQ(transcript.said(706), 0);
    EXPECT_EQ(transcript.crowd(0), 0);
}

TEST_F(PlayTest, CrossReceivedOutsideTheGoalAreaIsCalled)
{
    begin();
    // The same cross ending 500 from the goal line brings the line and the reaction as well.
    PlayerRecord* r = cross(300, pitchgeom.halfLength - 500);
    EXPECT_EQ(counter(0, 9, 0), 3);
    EXPECT_EQ(AEV_latesttouch(r), TOUCH_RECEIVED);
    EXPECT_EQ(transcript.said(706), 1);
    EXPECT_EQ(transcript.crowd(0), 1);
}

TEST_F(PlayTest, PassReceivedNeedsOpenPlayALongFlightAndNoThrowIn)
{
    struct Case {
        // Each row breaks one condition of the cross that is accepted above, with the players in
        // the same places, so a missing award points to that condition.
        const char* name;
        int phase;
        int32_t flight;
        int kickerTouch;
    } cases[] = {
        {"restart phase", 4, 200, TOUCH_NEW},
        {"short flight", PHASE_OPENPLAY, 100, TOUCH_NEW},
        {"after a throw-in", PHASE_OPENPLAY, 200, TOUCH_THROWIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called by hand to give each case a clean start. The test framework also runs its own
        // SetUp() before the body and TearDown() after it, so both must bear being called twice in
        // a row.
        SetUp();
        begin();
        PlayerRecord* k = player(0, 9);
        PlayerRecord* r = player(0, 10);
        place(k, pitchgeom.boxHalfWidth + 200, pitchgeom.halfLength - 400);
        place(r, 300, pitchgeom.halfLength - 500);
        AEV_notetouch(k, c.kickerTouch);
        own(k);
        kick(k, 1, -1200, 0);
        matchstate.phase = c.phase;
        matchball.flightTicks = c.flight;
        AEV_notenewtoucher(r);
        own(r);
        AEV_passreceived(r);
        EXPECT_EQ(counter(0, 9, 0), 0);
        EXPECT_EQ(transcript.said(706), 0);
        EXPECT_EQ(AEV_latesttouch(r), TOUCH_NEW);
        TearDown();
    }
}

// Adds a scene in which the other team takes the pass, shared by the tests that vary the winner's
// place and the lane behind him.
class InterceptTest : public PlayTest {
protected:
    // Team 0's player 6 passes forward from midfield; team 1's player 9
    // cuts it out.
    void intercept(bool mateinlane, int32_t wx, int32_t wz)
    {
        PlayerRecord* k = player(0, 6);
        PlayerRecord* w = player(1, 9);
        place(k, 0, -400);
        place(w, wx, wz);
        // Team 0's attackers stand off to the side, out of the lane ...
        for (int i = 9; i <= 10; i++)
            place(player(0, i), -1700, 1500);
        // ... unless one stands behind the winner, in line with the kick.
        if (mateinlane)
            place(player(0, 10), wx, wz + 400);
        AEV_notenewtoucher(k);
        own(k);
        // The last two arguments are distances from the kicker, not a place. He stands at z -400,
        // so for a winner at z 700 the ball travels 700 + 400 = 1100 up the pitch.
        kick(k, 2, wx, wz + 400);
        AEV_notenewtoucher(w);
        own(w);
        // Works from the kick recorded above and the new owner, so it must come after own().
        AEV_controlcomment(w);
    }
};

TEST_F(InterceptTest, LaneRuleChoosesTheLine)
{
    int lane = 0, open = 0;
    // Whether a line is said depends on chance, so each one needs to be heard only once over the
    // eight seeds. The line that does not fit the lane must not be heard with any of them.
    for (uint32_t seed = 1; seed <= 8; seed++) {
        SetUp();
        rnd_seed(seed);
        begin();
        intercept(true, 0, 700);
        EXPECT_EQ(transcript.said(511), 0);
        lane += transcript.said(510);
        // The points do not depend on chance: for each seed the winner gains 2 in counter 1 and
        // the kicker loses 1 in counter 0.
        EXPECT_EQ(counter(1, 9, 1), 2);
        EXPECT_EQ(counter(0, 6, 0), -1);
        TearDown();

        SetUp();
        rnd_seed(seed);
        begin();
        // The same seed and places, but with no team-mate behind the winner, which changes the
        // line from 510 to 511.
        intercept(false, 0, 700);
        EXPECT_EQ(transcript.said(510), 0);
        open += transcript.said(511);
        TearDown();
    }
    EXPECT_GT(lane, 0);
    EXPECT_GT(open, 0);
}

TEST_F(InterceptTest, NoLineInsideThePenaltyAreaAndNoPointsInAMarkingRound)
{
    begin();
    // Starts a marking round for another player of the winner's team, which is enough to withhold
    // the points of both players in the scene.
    AEV_markrating(player(1, 3));
    // The winner stands 500 from his own goal line, inside the penalty area.
    intercept(false, 0, pitchgeom.halfLength - 500);
    EXPECT_EQ(transcript.said(511), 0);
    EXPECT_EQ(counter(1, 9, 1), 0);
    EXPECT_EQ(counter(0, 6, 0), 0);
}

TEST_F(InterceptTest, LongBallLostFromDefence)
{
    int heard = 0;
    for (uint32_t seed = 1; seed <= 6; seed++) {
        SetUp();
        rnd_seed(seed);
        begin();
        PlayerRecord* k = player(0, 2);
        PlayerRecord* w = player(1, 9);
        place(k, -300, -1500);
        place(w, -200, 300);
        AEV_notenewtoucher(k);
        own(k);
        // From z -1500 this reaches z 300, level with the winner and 100 to one side of him.
        kick(k, 2, 0, 1800);
        AEV_notenewtoucher(w);
        own(w);
        AEV_controlcomment(w);
        heard += transcript.said(708);
        // The long-ball line shares the moment with the two interception lines, and at most one of
        // the three is said.
        EXPECT_LE(transcript.said(708) + transcript.said(511) + transcript.said(510), 1);
        TearDown();
    }
    EXPECT_GT(heard, 0);
}

TEST_F(InterceptTest, LooseTooLongOrShortKickIsNoInterception)
{
    begin();
    PlayerRecord* k = player(0, 6);
    PlayerRecord* w = player(1, 9);
    place(k, 0, -400);
    place(w, 0, -300);                                // 100 from the kick: too near
    own(k);
    kick(k, 2, 0, 400);
    own(w);
    AEV_controlcomment(w);
    EXPECT_EQ(counter(1, 9, 1), 0);
    EXPECT_EQ(aevcomm.kick.kicker, nullptr);          // the kick record is consumed
    // The used kick leaves the current record, but its kicker is kept as the previous one.
    EXPECT_EQ(aevcomm.kick.previous, k);
}

TEST_F(PlayTest, KeeperThrowsAndRestartPasses)
{
    struct Case {
        const char* name;
        // For example, 109 is team 1's player 9 and 5 is team 0's player 5. The counter check
        // below takes the number apart the same way.
        int kicker, receiver;                          // team x 100 + list place
        uint32_t state;                                // the kicker's action state
        int touch;                                     // the kicker's touch before the kick
        int32_t rz;                                    // where the receiver stands
        // A set, because which of the lines is said may vary; the number said may not.
        std::set<int> lines;                           // the lines said are among these
        int said;                                      // how many
        int crowd0;
        int32_t kickerpoints;                          // counter 0
    } cases[] = {
        {"throw to a team-mate in his own half", 0, 2, 186, TOUCH_NEW, -1500, {642, 632}, 1, 0, 0},
        {"throw to a team-mate upfield", 0, 6, 184, TOUCH_NEW, 300, {633, 632}, 1, 0, 0},
        // The lost throw is called, then the throw itself.
        {"throw picked off upfield", 0, 109, 187, TOUCH_NEW, -300, {641, 633, 632}, 2, 1, 0},
        {"kick picked off upfield", 0, 109, 100, TOUCH_NEW, -300, {}, 0, 1, 0},
        {"corner played short", 5, 6, 100, TOUCH_CORNER, 300, {}, 0, 1, 1},
        {"free kick played on", 5, 6, 100, TOUCH_FREEKICK, 300, {}, 0, 1, 1},
        {"corner intercepted", 5, 109, 100, TOUCH_CORNER, 300, {451}, 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        begin();
        PlayerRecord* k = who(c.kicker);
        PlayerRecord* r = who(c.receiver);
        place(k, 0, -1800);
        place(r, 200, c.rz);
        k->state = c.state;
        AEV_notetouch(k, c.touch);
        own(k);
        // Again a distance: the kicker stands at z -1800, so a receiver at z 300 is 2100 up the
        // pitch.
        kick(k, 2, 200, c.rz + 1800);
        AEV_notetouch(k, c.touch);                     // the restart's touch stays his newest
        own(r);
        AEV_controlcomment(r);
        int said = 0;
        for (int line : c.lines)
            said += transcript.said(line);
        EXPECT_EQ(said, c.said) << transcript.text();
        // Ties the total on slot 13 to the lines counted above, so a line outside the set makes
        // the case fail.
        EXPECT_EQ(transcript.count(" slot13 "), said) << transcript.text();
        // The row of the lost throw expects two lines out of three. Without this check 633 and 632
        // could make up the two with the call of the loss missing.
        if (c.lines.count(641)) {
            EXPECT_EQ(transcript.said(641), 1);
        }
        EXPECT_EQ(transcript.crowd(0), c.crowd0);
        EXPECT_EQ(counter(c.kicker / 100, c.kicker % 100, 0), c.kickerpoints);
        // The control comment leaves the receiver's touch as it was; it is not turned into
        // TOUCH_RECEIVED.
        EXPECT_EQ(AEV_latesttouch(r), TOUCH_NEW);
        TearDown();
    }
}

TEST_F(PlayTest, ForwardPassByLength)
{
    struct Case {
        int32_t dz;
        int line, points;
    } cases[] = {{800, 709, 1}, {1600, 707, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        int heard = 0;
        for (uint32_t seed = 1; seed <= 6; seed++) {
            SetUp();
            rnd_seed(seed);
            begin();
            PlayerRecord* k = player(0, 6);
            PlayerRecord* r = player(0, 7);
            place(k, 0, -800);
            place(r, 100, -800 + c.dz);
            AEV_notenewtoucher(k);
            own(k);
            kick(k, 2, 100, c.dz);
            AEV_notenewtoucher(r);
            own(r);
            AEV_controlcomment(r);
            heard += transcript.said(c.line);
            // Checked for each seed, because the points come whether or not the line is said.
            EXPECT_EQ(counter(0, 6, 0), c.points);
            TearDown();
        }
        EXPECT_GT(heard, 0);
    }
}

// Adds a runner who carries the ball step by step and a defender he can pass. Both pointers are
// looked up again in each SetUp(), so tests that call it in a loop work with the current players.
class DribbleTest : public PlayTest {
protected:
    PlayerRecord* runner = nullptr;
    PlayerRecord* defender = nullptr;

    void SetUp() override
    {
        PlayTest::SetUp();
        runner = player(0, 9);
        // The loop below sends him away with the rest of team 1, so a test that needs him in the
        // way must place him again after SetUp().
        defender = player(1, 2);
        // Everyone else of team 1 far out of the way.
        for (int i = 1; i < TEAM_PLAYERS; i++)
            place(player(1, i), -1700, -2400);
    }
    // The runner carries the ball up the pitch 40 units a step.
    void run(int steps, int32_t x, int32_t fromz, int32_t dz = 40)
    {
        // Twice the speed that is too slow to count in the test of slow runs below.
        runner->steer.speed = 2 * FX_ONE;
        runner->steer.velZ = dz;
        for (int i = 0; i < steps; i++) {
            // The first step is at fromz itself, so the last is at fromz + dz * (steps - 1): 12
            // steps of 40 from 700 end at 1140.
            place(runner, x, fromz + dz * i);
            // The ball is moved with the runner before the tick, so the engine sees it at his
            // feet.
            matchball.position = AEV_where(runner);
            ticks(1);
        }
    }
};

TEST_F(DribbleTest, PassingADefenderIsPraisedAndTheMarkedLineNeedsTheMark)
{
    for (bool marked : {false, true}) {
        SCOPED_TRACE(marked);
        int heard547 = 0;
        for (uint32_t seed = 1; seed <= 6; seed++) {
            SetUp();
            rnd_seed(seed);
            begin();
            place(defender, 40, 1000);
            own(runner);
            place(runner, 0, 700);
            // The engine sees the runner as owner while he is still 300 short of the defender, so
            // that passing him can be noticed.
            ticks(1);
            if (marked)
                AEV_markdribbler(runner);
            run(12, 0, 700);                          // from 700 to 1140: past him by more than 48
            EXPECT_EQ(transcript.crowd(8), 1) << transcript.text();
            EXPECT_EQ(counter(0, 9, 0), 3);
            heard547 += transcript.said(547);
            EXPECT_EQ(transcript.said(670), 0);
            TearDown();
        }
        if (marked) {
            EXPECT_GT(heard547, 0);
        } else {
            EXPECT_EQ(heard547, 0);
        }
    }
}

TEST_F(DribbleTest, PassingADefenderNearTheBoxGives670)
{
    begin();
    // He stands 60 short of the box line. The runner starts 200 short of it and ends 80 beyond,
    // 140 past him.
    place(defender, 40, pitchgeom.boxLine - 60);
    own(runner);
    place(runner, 0, pitchgeom.boxLine - 200);
    ticks(1);
    run(8, 0, pitchgeom.boxLine - 200);
    EXPECT_EQ(transcript.said(670), 1);
    EXPECT_EQ(transcript.said(549), 0);
}

TEST_F(DribbleTest, LongRunInAttackOrMidfieldOnceARun)
{
    struct Case {
        const char* name;
        int32_t z;
        int32_t dz;
        // Each pair of rows lies close around its limit: in attack 44 steps bring nothing and 46
        // the award, in midfield 59 and 61. The small steps keep the runner in his zone: 45 moves
        // of 4 take him from z 800 only to 980.
        int steps;                                     // 2 ticks a step
        bool award;
    } cases[] = {
        {"attack, 88 ticks", 800, 4, 44, false},
        {"attack, 90 ticks", 800, 4, 46, true},
        {"midfield, 118 ticks", 100, 2, 59, false},
        {"midfield, 120 ticks", 100, 2, 61, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        begin();
        own(runner);
        place(runner, 0, c.z);
        AEV_notenewtoucher(runner);
        ticks(1);                                      // the new owner's tick
        run(c.steps, 0, c.z, c.dz);
        EXPECT_EQ(AEV_latesttouch(runner), c.award ? TOUCH_RUN : TOUCH_NEW);
        EXPECT_EQ(counter(0, 9, 0), c.award ? 2 : 0);
        EXPECT_EQ(transcript.said(550) + transcript.said(551), c.award ? 1 : 0);
        if (c.award) {
            // Starts one step beyond the last place, so the run continues without a jump.
            run(20, 0, c.z + c.dz * c.steps, c.dz);    // the run goes on: no second award
            EXPECT_EQ(counter(0, 9, 0), 2);
        }
        TearDown();
    }
}

TEST_F(DribbleTest, SlowOrBackwardsOrOwnHalfCountsNothing)
{
    begin();
    own(runner);
    place(runner, 0, -800);                            // own half
    ticks(1);
    // He runs forward and fast enough, but 60 steps of 2 take him only from -800 to -682, still in
    // his own half.
    run(60, 0, -800, 2);
    EXPECT_EQ(aev.ownerTicks, 0u);
    // The place is now in attack and the speed is right, so only the direction keeps the run from
    // counting.
    run(60, 0, 800, -2);                               // back towards the centre line
    EXPECT_EQ(aev.ownerTicks, 0u);
    // Half the speed that run() uses, with the direction forward again; he is ticked where he
    // stands, so only the speed is tried.
    runner->steer.speed = FX_ONE;
    runner->steer.velZ = 2;
    for (int i = 0; i < 60; i++)
        ticks(1);
    EXPECT_EQ(aev.ownerTicks, 0u);
}

TEST_F(PlayTest, NameCallingAboutTwoInThreeAndNeverWithin180Ticks)
{
    int named = 0;
    const int trials = 300;
    for (int t = 0; t < trials; t++) {
        SetUp();
        // The seeds 1000 to 1299 are fixed, so the share of names comes out the same on each run.
        // It must lie above 165 and below 225 of the 300 trials.
        rnd_seed(uint32_t(1000 + t));
        begin();
        // Makes the last line as old as possible, as if it had been said at tick 0.
        aev.lastLineTick = 0;
        PlayerRecord* p = player(0, 6);
        place(p, 0, 0);
        own(p);
        ticks(1);
        named += transcript.names() > 0;
        TearDown();
    }
    EXPECT_GT(named, trials * 55 / 100);
    EXPECT_LT(named, trials * 75 / 100);

    SetUp();
    begin();
    transcript.nameanswer = 1;
    std::vector<uint32_t> when;
    for (int i = 0; i < 600; i++) {
        // The owner changes every 40 ticks, so several new owners fall within one span of 180
        // ticks. Place 0, the keeper, is left out.
        PlayerRecord* p = player(0, 1 + (i / 20) % 10);   // a new owner every 20 steps
        place(p, 0, 0);
        own(p);
        // Remembers the length of the transcript, so that only lines added by this tick are
        // searched and given the current time.
        size_t before = transcript.lines.size();
        ticks(1);
        for (size_t l = before; l < transcript.lines.size(); l++) {
            if (transcript.lines[l].find(" slot10 ") != std::string::npos)
                when.push_back(AEV_now());
        }
    }
    // At least three names are needed to have two gaps to compare.
    ASSERT_GT(when.size(), 2u);
    for (size_t i = 1; i < when.size(); i++)
        EXPECT_GE(when[i] - when[i - 1], 180u);
}

TEST_F(PlayTest, NoNameForAKeeperOrARefusedCallKeepsTheMode)
{
    begin();
    aev.lastLineTick = 0;
    own(player(0, 0));
    ticks(5);
    EXPECT_EQ(transcript.names(), 0);
    transcript.nameanswer = 0;
    PlayerRecord* p = player(0, 10);
    place(p, 0, pitchgeom.halfLength - 500);           // in the box in attack: mode 1
    own(p);
    ticks(1);
    // The request was made, with mode 1, but as it was refused neither the mode nor the last named
    // player is stored.
    EXPECT_EQ(transcript.count(" slot10 pid=410 mode=1"), 1);
    EXPECT_EQ(aevcomm.nameMode, 0);
    EXPECT_EQ(aevcomm.lastNamed, nullptr);
}

TEST_F(PlayTest, LooseTimeRestartsWithEachOwner)
{
    begin();
    ballat(0, 0, 0);
    loose();
    ticks(50);                                         // 100 ticks rolling on the ground
    ASSERT_GE(aev.looseTicks, 100u);
    own(player(0, 6));
    // The count of loose time is cleared by the first tick with an owner.
    ticks(1);
    EXPECT_EQ(aev.looseTicks, 0u);
    // A pass that then rolls 40 ticks is still a pass.
    PlayerRecord* k = player(0, 6);
    PlayerRecord* r = player(0, 7);
    place(k, 0, -800);
    place(r, 100, 0);
    // From z -800 this is a forward pass of 800, worth the 1 point checked at the end.
    kick(k, 2, 100, 800);
    ticks(20);
    own(r);
    AEV_controlcomment(r);
    EXPECT_EQ(counter(0, 6, 0), 1);
}

TEST_F(PlayTest, NullPlayersChangeNothing)
{
    begin();
    // The touch and the kick put something in the comment state, so an unwanted change by one of
    // the calls below would show.
    AEV_notetouch(player(0, 4), TOUCH_KICK);
    kick(player(0, 4), 2, 0, 100);
    CommentState before = aevcomm;
    AEV_passreceived(nullptr);
    AEV_dribblecomment(nullptr);
    AEV_namecalling(nullptr);
    AEV_markdribbler(nullptr);
    EXPECT_TRUE(samecomment(before, aevcomm));
    // Comes after the comparison because, even without a player, this call clears the current
    // kick.
    AEV_controlcomment(nullptr);                      // consumes the kick, nothing more
    EXPECT_EQ(aevcomm.kick.kicker, nullptr);
    EXPECT_TRUE(transcript.lines.empty());
}

} // namespace
