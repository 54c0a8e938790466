// Controller commands: the kick pattern and the long-range rule, charges,
// the queue rule of the dispatcher and its draining, calls for a pass,
// receiver selection, inert ids, and the heads-up values.
#include <gtest/gtest.h>

#include "ctlfixture.h"
#include "match/ball.h"
#include "match/bact.h"
#include "match/setp.h"
#include "match/plr.h"
#include "match/pstspeed.h"
#include "match/seq.h"
#include "match/stat.h"
#include "match/team.h"
#include "system/matchset.h"

namespace {

// Sends command ids through cmd_dispatch for one bound player and reads the effect from the
// globals and records it changes: the player's state and intent, the kick gauge, the team's
// command word, the controller's queue and the prepared ball action. SetUp makes the player
// interruptible, in his own half and in recogniser context 0, so a test changes just the condition
// it is about. Commands that were held are run later by polling, and some tests call the functions
// behind the commands directly.
class CmdTest : public CtlTest {
protected:
    ControllerRecord* c = nullptr;
    PlayerRecord* p = nullptr;
    TeamRecord* t = nullptr;
    void SetUp() override
    {
        CtlTest::SetUp();
        p = player(0, 6);
        t = p->team;
        c = bind(0, p);
        p->flags |= PLF_INTERRUPTIBLE;
        // No intent is set, so a command that does nothing leaves -1 to be seen.
        p->intent = -1;
        bact_init(&p->action, p);
        place(p, 0, -400);          // team 0 defends -z: its own half
        ctl_setconfig(&c->recogniser, 0, 0);
    }
    // Runs a command without a gesture; the commands that read a gesture's timer are dispatched
    // directly with a record.
    void run(int id) { cmd_dispatch(c, id, nullptr); }
    // Turns on or off the motion flag that makes the dispatcher hold commands such as 2. The cast
    // brings the complement, an int after promotion, back to the width of the flags.
    void busy(bool on)
    {
        if (on)
            p->motion.seqFlags |= SEQF_FLAG4;
        else
            p->motion.seqFlags &= (uint8_t)~SEQF_FLAG4;
    }
};

TEST_F(CmdTest, KickCommandOnALooseBallIntercepsOnlyBeyondReach)
{
    // The reach ends at 160: at that distance nothing starts, one unit further the player goes to
    // state 778 with intent 5.
    struct Case {
        int32_t dist;
        uint32_t state;
        int16_t intent;
    } cases[] = {{160, 0, -1}, {161, 778, 5}, {3000, 778, 5}};
    for (const Case& k : cases) {
        // A command that ran has changed state and intent, so each case puts back what the next
        // one depends on.
        p->state = 0;
        p->intent = -1;
        p->flags |= PLF_INTERRUPTIBLE;
        p->steer.ballDist = k.dist;
        run(2);
        EXPECT_EQ(p->state, k.state) << k.dist;
        EXPECT_EQ(p->intent, k.intent) << k.dist;
    }
}

TEST_F(CmdTest, KickCommandNeedsOpenPlayAnInterruptiblePlayerAndAFreeBall)
{
    // 500 is well beyond the reach of 160, so distance is not what stops the command in the three
    // cases below.
    p->steer.ballDist = 500;
    matchball.owner = player(0, 2);         // a team-mate's ball
    run(2);
    EXPECT_EQ(p->state, 0u);
    matchball.owner = nullptr;
    p->flags &= ~PLF_INTERRUPTIBLE;
    run(2);
    EXPECT_EQ(p->state, 0u);
    // Put back, with the ball free again, so that the throw-in phase alone is the obstacle.
    p->flags |= PLF_INTERRUPTIBLE;
    matchstate.phase = PHASE_THROWIN;
    run(2);
    EXPECT_EQ(p->state, 0u);
}

TEST_F(CmdTest, LongRangeRuleByHalf)
{
    // Team 0 attacks +z, so z 200 is the far half and gives the long kinds 19 and 20, while -200
    // gives the short kinds 4 and 7.
    struct Case {
        int id;
        int32_t z;
        int16_t intent;
    } cases[] = {{1, 200, 19}, {1, -200, 4}, {8, 200, 20}, {8, -200, 7}};
    for (const Case& k : cases) {
        place(p, 0, k.z);
        p->state = 0;
        p->flags |= PLF_INTERRUPTIBLE;
        p->steer.ballDist = 400;
        run(k.id);
        EXPECT_EQ(p->intent, k.intent) << "id " << k.id << " z " << k.z;
    }
    // A marked receiver or a controller without the option keeps the short kind.
    place(p, 0, 200);
    // The place is still in the far half, where command 1 gave 19 above; without this option it
    // falls back to 4.
    c->options &= ~CTLO_SHOTATGOAL;
    p->state = 0;
    p->flags |= PLF_INTERRUPTIBLE;
    run(1);
    EXPECT_EQ(p->intent, 4);
}

TEST_F(CmdTest, ChargesFillTheGaugeToAHundred)
{
    matchball.owner = p;
    // Each charge adds 7, so 14 of them make 98; the fifteenth would make 105 and is cut to 100.
    for (int i = 0; i < 14; i++)
        run(102);
    EXPECT_EQ(kickGauge[0], 98);
    EXPECT_EQ(kickCharging, 1);
    run(102);
    EXPECT_EQ(kickGauge[0], 100);
    run(102);
    EXPECT_EQ(kickGauge[0], 100);
    // The gauge is kept per side, and the other side's stays untouched.
    EXPECT_EQ(kickGauge[1], 0);
    EXPECT_EQ(team_kickgauge(p), 100);
}

TEST_F(CmdTest, NoChargeWithoutTheBallOrForAGaugelessLongShot)
{
    run(102);
    EXPECT_EQ(kickGauge[0], 0);
    matchball.owner = p;
    place(p, 0, 200);
    c->command = BTN_AIM;
    // With the aim button held in the far half, this option bit suppresses the charge; clearing
    // the bit alone lets the same command add 7.
    matchsettings.optionbits = 0x40;
    run(102);
    EXPECT_EQ(kickGauge[0], 0);
    matchsettings.optionbits = 0;
    run(102);
    EXPECT_EQ(kickGauge[0], 7);
}

TEST_F(CmdTest, Command98ChargesOutsideTheOwnHalfOfOpenPlay)
{
    matchball.owner = p;
    run(98);
    EXPECT_EQ(kickGauge[0], 0) << "open play, own half";
    place(p, 0, 300);
    run(98);
    EXPECT_EQ(kickGauge[0], 7);
    place(p, 0, -300);
    // The same place in the own half gave nothing in open play; at a free kick the charge goes
    // through and adds 7 to the earlier 7.
    matchstate.phase = PHASE_FREEKICK;
    run(98);
    EXPECT_EQ(kickGauge[0], 14);
}

TEST_F(CmdTest, HeldCommandsQueueOnceInContextZeroAndUpToFourWhileAiming)
{
    busy(true);
    p->steer.ballDist = 500;
    // The second and third tries find the queue already holding one and are dropped.
    for (int i = 0; i < 3; i++)
        run(2);
    EXPECT_EQ(c->queueCount, 1);
    EXPECT_EQ(c->queuedWhileBusy, 1);
    EXPECT_EQ(p->state, 0u) << "held, not run";

    for (int context : {1, 2}) {
        // Both words go back to zero, or the entries of the context before would count against the
        // limit.
        c->queueCount = c->queuedWhileBusy = 0;
        ctl_setconfig(&c->recogniser, context, 0);
        // Two more tries than the queue takes, so the count must stop at 4 and the last slot must
        // be filled.
        for (int i = 0; i < 6; i++)
            run(2);
        EXPECT_EQ(c->queueCount, 4) << context;
        EXPECT_EQ(c->queue[3].command, 2);
    }
    // A command that is not held runs at once, busy or not.
    c->queueCount = 0;
    // The player is still busy here, so the empty queue and the sprint show that command 4 skips
    // the holding.
    run(4);
    EXPECT_EQ(c->queueCount, 0);
    EXPECT_TRUE(pst_sprinting(p));
}

TEST_F(CmdTest, PollRunsTheQueueWhileTheOwnerIsFree)
{
    matchball.owner = p;
    // Commands 35 and 36 write the words 5 and 4 to the team, which shows which entry has run.
    c->queue[0] = {35, {0, 0, 0}};
    c->queue[1] = {36, {0, 0, 0}};
    c->queueCount = 2;
    c->queuedWhileBusy = 1;
    busy(true);
    poll(c, 0);
    EXPECT_EQ(c->queueCount, 2) << "busy: nothing taken";
    busy(false);
    poll(c, 0);
    EXPECT_EQ(t->commandWord, 5u);
    // One poll takes one entry and moves the rest forward, so 36 now stands first.
    EXPECT_EQ(c->queueCount, 1);
    EXPECT_EQ(c->queue[0].command, 36);
    poll(c, 0);
    EXPECT_EQ(t->commandWord, 4u);
    EXPECT_EQ(c->queueCount, 0);
    // The queue is already empty; after this further poll the busy mark is down as well.
    poll(c, 0);
    EXPECT_EQ(c->queuedWhileBusy, 0);
    // Losing the ball empties the queue.
    c->queue[0] = {35, {0, 0, 0}};
    c->queueCount = 1;
    matchball.owner = nullptr;
    // Cleared of the 4 left by command 36, so that an entry run instead of dropped would show as
    // 5.
    t->commandWord = 0;
    poll(c, 0);
    EXPECT_EQ(c->queueCount, 0);
    EXPECT_EQ(t->commandWord, 0u);
}

TEST_F(CmdTest, RepeatedCallRefreshesTheTimerOnlyInContextSeven)
{
    PlayerRecord* q = player(0, 9);
    t->callPlayer = q;
    // Neither 0 nor the 100 of a fresh call, so both a refresh and its absence can be told.
    t->callTimer = 40;
    cmd_callpass(p, 5);
    EXPECT_EQ(q->controller, c) << "the controller goes to the called player";
    EXPECT_EQ(t->callTimer, 40u);
    ctl_setconfig(&c->recogniser, 7, 0);
    // The first call moved the controller, so the second is made by the called player himself.
    cmd_callpass(q, 5);
    EXPECT_EQ(t->callTimer, 100u);
    EXPECT_EQ(t->callKind, 5u);
    EXPECT_EQ(matchstate.restartHelper, q);
    EXPECT_TRUE(q->state == 770 || q->state == 777);
}

TEST_F(CmdTest, CallAfterATeamMatesLaunchWaitsTenTicks)
{
    matchball.lastKicker = player(0, 2);
    // The call with command 25 goes to the player stored here once the wait is over.
    t->support = player(0, 9);
    matchball.ticksSinceLaunch = 9;
    run(25);
    EXPECT_EQ(t->callPlayer, nullptr);
    matchball.ticksSinceLaunch = 10;
    run(25);
    EXPECT_EQ(t->callPlayer, player(0, 9));
    EXPECT_EQ(t->callKind, 5u);
}

TEST_F(CmdTest, ReceiverSelectionMarksTheReceiverAndMovesTheController)
{
    PlayerRecord* r = player(0, 9);
    matchball.owner = p;
    matchstate.aimTarget = r;
    run(43);
    EXPECT_EQ(t->restartTaker, r);
    EXPECT_EQ(r->controller, c);
    EXPECT_EQ(matchball.owner, p) << "the owner keeps the ball";
    // Without the option nothing happens.
    c->options &= ~CTLO_RECEIVER;
    t->restartTaker = nullptr;
    // The roles are exchanged because the controller now sits with r; the command would otherwise
    // lack its owner.
    matchball.owner = r;
    matchstate.aimTarget = p;
    run(43);
    EXPECT_EQ(t->restartTaker, nullptr);
}

TEST_F(CmdTest, InertAndUnknownIdsChangeNothing)
{
    matchball.owner = p;
    const uint64_t before = match_statehash();
    // The list has negative and very large ids too; an id used as a table index without a range
    // check would read outside the table.
    for (int id : {31, 32, 33, 34, 94, 0, -1, 103, 255, 100000})
        run(id);
    EXPECT_EQ(match_statehash(), before);
    // A record without a player runs nothing.
    c->player = nullptr;
    run(102);
    EXPECT_EQ(kickGauge[0], 0);
}

TEST_F(CmdTest, CommandWordsInOpenPlayOnly)
{
    struct Case {
        int id;
        int32_t z;
        uint32_t word;
    } cases[] = {{35, 0, 5}, {36, 0, 4}, {37, 0, 6}, {38, 0, 1}, {39, -200, 18}, {39, 200, 2}, {40, 0, 8}, {41, 0, 7}};
    for (const Case& k : cases) {
        place(p, 0, k.z);
        run(k.id);
        EXPECT_EQ(t->commandWord, k.word) << k.id;
    }
    matchstate.phase = PHASE_CORNER;
    run(35);
    // 7 is what command 41 left in the last case; command 35 would have written 5 in open play.
    EXPECT_EQ(t->commandWord, 7u);
}

TEST(HeadsUp, SkillPercent)
{
    struct Case {
        int rating, percent;
    } cases[] = {{0, 35}, {8, 70}, {15, 100}, {19, 100}, {0x100 + 8, 70}, {255, 100}};
    for (const Case& k : cases)
        EXPECT_EQ(plr_skillpercent(k.rating), k.percent) << k.rating;
}

TEST_F(CmdTest, SprintPercent)
{
    PlayerRatings* r = p->ratings;
    c->command = BTN_SPRINT;
    r->sprintLeft = 10;
    r->sprintCapacity = 19;
    r->sprintHeat = 0;
    // Starts at a value no case gives, so that a written 0 can be told from no write.
    int32_t v = 77;
    EXPECT_EQ(ctl_sprintpercent(0, &v), p);
    EXPECT_EQ(v, 0) << "the first sprinting tick";
    r->sprintHeat = 224;
    EXPECT_EQ(ctl_sprintpercent(0, &v), p);
    // The value is the heat as a share of a limit that depends on the capacity; 224 is half of
    // 448.
    EXPECT_EQ(v, 50);
    r->sprintCapacity = 3;          // the limit is at least 360
    r->sprintHeat = 180;
    ctl_sprintpercent(0, &v);
    // Capacity 3 falls to the lowest limit, where 180 of 360 is again 50.
    EXPECT_EQ(v, 50);
    r->status |= 0x40;              // exhausted
    // An exhausted player yields null but still a written 0, whereas an index outside the records
    // leaves the output alone.
    EXPECT_EQ(ctl_sprintpercent(0, &v), nullptr);
    EXPECT_EQ(v, 0);
    for (int index : {-1, -2, 20, 1000}) {
        v = 33;
        EXPECT_EQ(ctl_sprintpercent(index, &v), nullptr) << index;
        EXPECT_EQ(v, 33) << index;
    }
}

TEST_F(CmdTest, OwnerGaugeAndStamina)
{
    int32_t v = 5;
    EXPECT_EQ(ctl_ownergauge(&v), nullptr);
    EXPECT_EQ(v, 0);
    matchball.owner = p;
    kickGauge[0] = 42;
    EXPECT_EQ(ctl_ownergauge(&v), p);
    EXPECT_EQ(v, 42);
    matchball.owner = nullptr;
    // Nobody owns the ball and the previous owner has no controller, so there is no gauge to
    // report.
    matchball.prevOwner = player(1, 3);     // no controller
    EXPECT_EQ(ctl_ownergauge(&v), nullptr);
    p->ratings->stamina = 63;
    // With no owner the stamina is taken from the previous one, and a stored 63 reads as 100.
    matchball.prevOwner = p;
    EXPECT_EQ(plr_ownerstamina(&v), p);
    EXPECT_EQ(v, 100);
}

TEST_F(CmdTest, HandoverEmptiesTheGauge)
{
    kickGauge[0] = 50;
    ctl_handover(p, player(0, 8));
    EXPECT_EQ(kickGauge[0], 0);
    EXPECT_EQ(c->player, player(0, 8));
}

TEST_F(CmdTest, TurnsAndTheAimButton)
{
    run(46);
    EXPECT_EQ(p->state, 781u);
    EXPECT_EQ(p->intent, 122);
    c->command = BTN_AIMRIGHT;
    run(46);
    EXPECT_EQ(p->intent, 123);
    // The second field is the event timer: at 29 command 50 still turns the player, at 30 command
    // 51 leaves the intent as it is.
    GestureRecord g{0, 29, 0};
    cmd_dispatch(c, 50, &g);
    EXPECT_EQ(p->intent, 116);
    g.eventTimer = 30;
    p->intent = 0;
    cmd_dispatch(c, 51, &g);
    EXPECT_EQ(p->intent, 0);
    // 55 turns until a charge starts, then charges in the attacking half.
    run(55);
    EXPECT_EQ(p->intent, 126);
    kickCharging = 1;
    matchball.owner = p;
    place(p, 0, 400);
    run(55);
    EXPECT_EQ(kickGauge[0], 7);
}

TEST_F(CmdTest, RestartKicksFromTheSpot)
{
    struct Case {
        int kind;
        int32_t phase, curl, dist;
        int32_t power, loft, extra, length;
    } cases[] = {
        {83, PHASE_FREEKICK, 0, 600, 100, 0, 0, 600},
        {86, PHASE_FREEKICK, 171, 600, 50, 0, 8000, 600},
        {85, PHASE_FREEKICK, -171, 600, 50, 0, -8000, 600},
        {88, PHASE_FREEKICK, 85, 600, 0, 0, 3976, 600},
        {87, PHASE_FREEKICK, 0, 10, 0, 0, 0, 64},          // too short: 64
        {84, PHASE_FREEKICK, 0, 5000, 480, 0, 0, 2880},    // too long: 2880
        {83, PHASE_THROWIN, 171, 600, 9 + 85 + 75, 85, 0, 600},
        {86, PHASE_THROWIN, 0, 600, 9 + 18, 0, 0, 600},
        {88, PHASE_THROWIN, 0, 100, 3 + 6, 0, 0, 192},     // a throw: at least 192
    };
    matchball.owner = p;
    matchball.position = {0, 0, -400};
    for (const Case& k : cases) {
        matchstate.phase = k.phase;
        matchstate.setPieceMode = 1;
        // Put back for each kind, because a kick uses the word up and leaves 0.
        matchstate.setPieceAimWord = 1;
        matchstate.setPieceSpot = {0, 0, -400 + k.dist};
        setpieceaim.curl = k.curl;
        // Wiped so that the prepared flag of the case before cannot pass for this one's; the link
        // to the player is then set again.
        p->action = BallAction{};
        p->action.player = p;
        cmd_restartkick(p, k.kind);
        const BallAction& a = p->action;
        EXPECT_TRUE(a.flags & BACT_PREPARED) << k.kind;
        EXPECT_EQ(a.power, k.power) << k.kind << " phase " << k.phase;
        EXPECT_EQ(a.loft, k.loft) << k.kind;
        EXPECT_EQ(a.extra, k.extra) << k.kind;
        EXPECT_EQ(a.restriction, 3) << k.kind;
        EXPECT_NEAR(a.targetRec.dz, k.length, 1) << k.kind;
        EXPECT_EQ(matchstate.setPieceAimWord, 0);
    }
}

TEST_F(CmdTest, RestartKickOfTheSecondTaker)
{
    // The first taker owns the ball throughout, so in mode 2 it is his action that a kick would
    // prepare, and his flag that the test watches.
    PlayerRecord* first = player(0, 2);
    matchball.owner = first;
    matchstate.setPieceMode = 2;
    matchstate.setPieceAimWord = 1;
    matchstate.phase = PHASE_FREEKICK;
    first->action = BallAction{};
    cmd_restartkick(p, 83);                 // not the second taker
    EXPECT_FALSE(first->action.flags & BACT_PREPARED);
    matchstate.setPieceTakerB = p;
    cmd_restartkick(p, 89);                 // 89 and 90 do nothing in mode 2
    EXPECT_FALSE(first->action.flags & BACT_PREPARED);
    // A kind that does nothing leaves the aim word unused, so a later kick can still take it.
    EXPECT_EQ(matchstate.setPieceAimWord, 1);
    // A player that does not own the ball kicks nothing outside mode 2.
    matchstate.setPieceMode = 1;
    // Now the player is the second taker but mode 1 asks for the owner, so his own action stays
    // unprepared.
    cmd_restartkick(p, 83);
    EXPECT_FALSE(p->action.flags & BACT_PREPARED);
}

TEST_F(CmdTest, SetPieceCommandsAndTheOwnerTest)
{
    struct Case {
        int id;
        int32_t command, aimWord;
    } cases[] = {{74, 13, 1}, {75, 12, 1}, {76, 4, 1}, {77, 15, 1}, {78, 14, 1},
                 {79, 16, 1}, {80, 11, 1}, {93, 0, 0},  {95, 4, 0}};
    for (const Case& k : cases) {
        // -1 is no expected value, so the 0 of command 93 counts as a write. Commands 76 and 95
        // both give 4, but just 95 uses up the aim word.
        matchstate.setPieceCommand = -1;
        matchstate.setPieceAimWord = 1;
        run(k.id);
        EXPECT_EQ(matchstate.setPieceCommand, k.command) << k.id;
        EXPECT_EQ(matchstate.setPieceAimWord, k.aimWord) << k.id;
    }
    // The set-piece kicks need the ball, the aim and mode 1.
    matchstate.phase = PHASE_FREEKICK;
    matchstate.setPieceMode = 1;
    matchstate.setPieceAimWord = 1;
    run(99);
    EXPECT_FALSE(p->action.flags & BACT_PREPARED) << "not the owner";
    matchball.owner = p;
    run(99);
    EXPECT_TRUE(p->action.flags & BACT_PREPARED);
    // No target is set for this kick, so its length of about 976 comes from the command.
    EXPECT_NEAR(p->action.targetRec.dist, 976, 2) << "a ground pass of its own length";
    EXPECT_EQ(p->action.restriction, 2);
    EXPECT_EQ(matchstate.setPieceAimWord, 0);
    // The charge word points at the gesture's timer once.
    setpieceaim.powerSource = nullptr;
    // The kick above used up the aim word, so it is set again for command 92.
    matchstate.setPieceAimWord = 1;
    GestureRecord g{0, 17, 0};
    cmd_dispatch(c, 92, &g);
    EXPECT_EQ(setpieceaim.powerSource, &g.eventTimer);
    EXPECT_EQ(g.eventTimer, 0);
    // The pointer leads into a local record and must not outlive it.
    setpieceaim.powerSource = nullptr;
}

}  // namespace
