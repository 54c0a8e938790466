// Tackles, cards and the foul comment.
#include <set>

#include "scenario.h"

namespace {

// Plays a tackle through the referee's decision and checks the points, the spoken lines and the
// tackle record that result. The helper tackle() makes the calls in match order: begin, outcome,
// stage, an optional first call, the card, then the comment. Cautions and sending-offs leave the
// record closed with a foul comment due, which the tests release through AEV_foulcomment or
// AEV_foulcommentdue. Tests with several situations call SetUp and begin again for each, since
// counters, ratings and the record would otherwise carry over.
class TackleTest : public ScenarioTest {
protected:
    PlayerRecord* tackler = nullptr;
    PlayerRecord* tackled = nullptr;

    void SetUp() override
    {
        ScenarioTest::SetUp();
        tackler = player(0, 2);                        // in his defence
        tackled = player(1, 9);
        place(tackled, -300, -1500);
    }
    // A tackle that the referee judges with 'card' (0..3).
    void tackle(int outcome, int stage, int card, int firstcall = 0)
    {
        // The players go in first, because later calls act on the record opened here. The offender
        // is likewise named before the card is given.
        AEV_tacklebegin(tackler, tackled);
        AEV_tackleoutcome(outcome);
        AEV_tacklestage(stage);
        if (firstcall)
            AEV_refereefirstcall(firstcall);
        foulrecord.offender = tackler;
        AEV_refereecard(card);
        AEV_tacklecomment();
    }
    // Reads the queue, which stays filled after a line is said, so it can be checked after the
    // comment. Being a set, it ignores order and repeats.
    static std::set<int> queued()
    {
        std::set<int> s;
        for (int i = 0; i < aev.queueCount; i++)
            s.insert(aev.queue[i].event);
        return s;
    }
};

TEST_F(TackleTest, KeeperHoldingTheBallWithoutACardGivesNoComment)
{
    begin();
    // List place 0 is the keeper. The same tackle without his holding the ball earns the tackled
    // player a point in the won-tackle test.
    own(player(1, 0));
    tackle(1, 2, 0);
    EXPECT_TRUE(transcript.lines.empty()) << transcript.text();
    EXPECT_EQ(counter(1, 9, 1), 0);
    EXPECT_EQ(counter(0, 2, 1), 0);
}

TEST_F(TackleTest, PointsToTheTacklerByCard)
{
    // The box turns -4 into -25, and an earlier booking turns a caution's -8 into -25. Cards run
    // from 0 for play on, through 1 for a foul and 2 for a caution, to 3 for a sending-off.
    struct Case {
        const char* name;
        int card;
        uint32_t inBox;
        bool booked;
        int32_t points;
    } cases[] = {
        {"foul", 1, 0, false, -4},
        {"foul in the box", 1, 1, false, -25},
        {"caution", 2, 0, false, -8},
        {"second caution", 2, 0, true, -25},
        {"sending-off", 3, 0, false, -50},
        {"play on", 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        begin();
        foulrecord.inBox = c.inBox;
        // The earlier booking must be on the rating before the tackle, since it decides how the
        // caution is judged.
        tackler->ratings->status = c.booked ? RATE_BOOKED : 0;
        tackle(2, 0, c.card);
        EXPECT_EQ(counter(0, 2, 1), c.points);
        TearDown();
    }
}

TEST_F(TackleTest, FoulWithoutCardIsCalledAtOnceAndReopensTheRecord)
{
    begin();
    tackle(2, 0, 1);
    EXPECT_EQ(transcript.said(590), 1);
    // A foul with no card leaves the record open for the next tackle, where a caution would close
    // it.
    EXPECT_EQ(aevcomm.tackle.closed, 0);
    EXPECT_EQ(aevcomm.tackle.lastFoulTick, AEV_now());
    EXPECT_EQ(aevcomm.tackle.foulDue, 0);
}

TEST_F(TackleTest, CautionWaitsForTheFoulSituationThenFollowsUpAHardFirstCall)
{
    for (int firstcall : {1, 2}) {
        SCOPED_TRACE(firstcall);
        SetUp();
        begin();
        tackle(2, 0, 2, firstcall);
        EXPECT_TRUE(transcript.lines.empty() || transcript.said(585) == 0);
        ASSERT_EQ(aevcomm.tackle.foulDue, 1);
        AEV_foulcommentdue();
        EXPECT_EQ(transcript.said(585), 1);
        // The follow-up 61 depends on the first call: 2 brings it, 1 does not.
        EXPECT_EQ(transcript.said(61), firstcall >= 2 ? 1 : 0);
        EXPECT_EQ(aevcomm.tackle.foulDue, 0);
        AEV_foulcommentdue();                          // nothing more is due
        EXPECT_EQ(transcript.said(585), 1);
        TearDown();
    }
}

TEST_F(TackleTest, SecondCautionAndTheFifthSendingOff)
{
    begin();
    tackler->ratings->status = RATE_BOOKED;
    tackle(2, 0, 2);
    AEV_foulcomment();
    EXPECT_EQ(transcript.said(588), 1);
    // A second caution counts as a sending-off for the team.
    EXPECT_EQ(aevratings.teams[0].sentOff, 1u);

    SetUp();
    begin();
    // Four are already off, so this one makes five, and 703 replaces 588 and sets the emphasis.
    aevratings.teams[0].sentOff = 4;
    tackler->ratings->status = RATE_BOOKED;
    tackle(2, 0, 2);
    AEV_foulcomment();
    EXPECT_EQ(transcript.said(703), 1);
    EXPECT_EQ(transcript.said(588), 0);
    EXPECT_EQ(aev.emphasis, 1);
}

TEST_F(TackleTest, SendingOffAlternatives)
{
    struct Case {
        const char* name;
        uint32_t onpitch;
        int period;
        int32_t score0, score1;
        int firstcall;
        std::set<int> lines;
    } cases[] = {
        {"early, eleven on", 11, 0, 0, 0, 0, {582, 584}},
        {"late and level", 10, 1, 0, 0, 0, {580, 584}},
        {"late, first team one up", 11, 2, 2, 1, 3, {582, 580, 586, 584}},
        {"late, first team two up", 11, 1, 2, 0, 2, {582, 587, 584}},
        {"late, first team behind", 11, 1, 0, 1, 0, {582, 584}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        begin();
        matchteams[0].playerCount = c.onpitch;
        matchclock.periodIndex = c.period;
        matchlog.score[0] = c.score0;
        matchlog.score[1] = c.score1;
        tackle(3, 0, 3, c.firstcall);
        AEV_foulcomment();
        EXPECT_EQ(queued(), c.lines);
        EXPECT_EQ(aevratings.teams[0].sentOff, 1u);
        TearDown();
    }
}

TEST_F(TackleTest, WonTackleCreditsTheTackledAndComments)
{
    begin();
    tackle(1, 2, 0);
    EXPECT_EQ(counter(1, 9, 1), 1);
    // Counter 0 stays put because the tackled player is outside his own defence; the second half
    // moves him there and expects -1.
    EXPECT_EQ(counter(1, 9, 0), 0);
    EXPECT_EQ(transcript.crowd(1), 1);
    EXPECT_EQ(transcript.said(509), 1);

    SetUp();
    begin();
    place(tackled, -300, 1500);                        // in his own defence
    tackle(1, 2, 0);
    EXPECT_EQ(counter(1, 9, 1), 1);
    EXPECT_EQ(counter(1, 9, 0), -1);
}

TEST_F(TackleTest, InjuringTackleAndSelfTackle)
{
    begin();
    tackle(3, 0, 0);
    EXPECT_EQ(transcript.said(907), 1);
    EXPECT_EQ(transcript.said(65), 1);

    SetUp();
    begin();
    // The status has to be set before the tackle, because the injury line depends on it.
    tackled->ratings->status = RATE_LIMPING;           // already injured: no 907
    tackle(3, 0, 0);
    EXPECT_EQ(transcript.said(907), 0);

    SetUp();
    begin();
    // The helper passes both pointers, so making them equal produces a player tackling himself.
    tackled = tackler;
    tackle(0, 2, 0);
    // The helper asked for outcome 0 and stage 2; a self-tackle ends as 2 and 0 whatever was
    // passed.
    EXPECT_EQ(aevcomm.tackle.outcome, 2);
    EXPECT_EQ(aevcomm.tackle.stage, 0);
    EXPECT_EQ(transcript.count(" slot13 "), 0);
}

TEST_F(TackleTest, CardClosesTheRecordUntilTheFoulComment)
{
    begin();
    tackle(2, 0, 2);
    ASSERT_EQ(aevcomm.tackle.closed, 1);
    AEV_tacklebegin(player(0, 3), player(1, 4));
    // The second begin was ignored: the closed record still belongs to the first tackler until the
    // foul comment has been made.
    EXPECT_EQ(aevcomm.tackle.tackler, tackler);
    AEV_foulcomment();
    AEV_tacklebegin(player(0, 3), player(1, 4));
    EXPECT_EQ(aevcomm.tackle.tackler, player(0, 3));
    EXPECT_EQ(aevcomm.tackle.card, 0);
}

TEST_F(TackleTest, OutOfRangeCardsAndLevelsAreIgnored)
{
    begin();
    AEV_tacklebegin(tackler, tackled);
    foulrecord.offender = tackler;
    // The values lie just outside 0 to 3 on both sides, at the top of a byte, and at 1048576,
    // whose low byte is 0 and would pass for a valid card if cut to eight bits.
    for (int bad : {-1, 4, 255, 1 << 20}) {
        AEV_refereecard(bad);
        AEV_tackleoutcome(bad);
    }
    EXPECT_EQ(aevcomm.tackle.card, 0);
    EXPECT_EQ(aevcomm.tackle.closed, 0);
    EXPECT_EQ(aevcomm.tackle.outcome, 0);
    EXPECT_EQ(aevcomm.tackle.foulCount, 0);
    AEV_tackleoutcome(3);
    // A valid outcome 3 raises the foul count at once, while the four rejected ones left it at 0.
    EXPECT_EQ(aevcomm.tackle.foulCount, 1);
}

TEST_F(TackleTest, FirstCallIsKept)
{
    begin();
    AEV_tacklebegin(tackler, tackled);
    AEV_refereefirstcall(2);
    AEV_refereefirstcall(3);
    EXPECT_EQ(aevcomm.tackle.firstCall, 2);
}

TEST_F(TackleTest, NullPlayersChangeNothing)
{
    begin();
    // A full copy taken before the calls, so a change to any field that samecomment compares is
    // noticed.
    CommentState before = aevcomm;
    AEV_tacklebegin(nullptr, tackled);
    AEV_tacklebegin(tackler, nullptr);
    // No tackle is on record here, so both comment calls must cope with having no players.
    AEV_tacklecomment();
    AEV_foulcomment();
    EXPECT_TRUE(samecomment(before, aevcomm));
    EXPECT_TRUE(transcript.lines.empty());
}

} // namespace
