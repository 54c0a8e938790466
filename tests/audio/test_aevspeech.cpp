// The speech chooser: admission, the queue of alternatives, held lines,
// follow-ups, what reaches the host by match type, and the ducking that
// comes before every line.
#include "aevfixture.h"

namespace {

// Events of the built-in table by what the tests need of them.
constexpr int kOnce = 1;          // category 14, mode 1
// Mode 0 lines need 60 quiet ticks after the last line, whatever that line was.
constexpr int kQuiet = 0;         // category 0, mode 0
// May be said again 120 ticks after it was last said.
constexpr int kGap2s = 560;       // category 1, mode 1
// Can be repeated within the same tick, which lets tests raise its count freely.
constexpr int kFree = 600;        // category 0, mode 2
constexpr int kFree2 = 601;
constexpr int kHalfChance = 13;   // chance 5 in 10

using Speech = EngineTest;

// Index 2 of a recorded line is the event. Unlike a draining helper this leaves host.lines alone,
// so results add up until a test clears them.
std::vector<int> events()
{
    std::vector<int> v;
    for (auto& l : host.lines)
        v.push_back(l[2]);
    return v;
}

TEST_F(Speech, AnEventOfCategory14IsSaidOncePerMatch)
{
    start();
    // Ten rounds with two tries in each, one direct and one through the queue; the first of the
    // twenty is the one said.
    for (uint32_t t = 0; t < 200000; t += 20000) {
        at(t);
        AEV_saynow(kOnce, nullptr);
        AEV_clearqueue();
        AEV_queuespeech(kOnce, AEV_NOFOLLOWUP, nullptr);
        AEV_sayqueued();
    }
    EXPECT_EQ(events(), std::vector<int>{kOnce});
    AEV_reset();   // a new match
    AEV_saynow(kOnce, nullptr);
    // The reset clears the event's count but not the host's record, so the new line is the second.
    EXPECT_EQ(events().size(), 2u);
}

TEST_F(Speech, AQuietLineWaitsSixtyTicksAfterTheLastLine)
{
    start();
    at(1000);
    // This line starts the quiet period: 1059 is 59 ticks later and refused, 1060 is accepted.
    ASSERT_EQ(AEV_saynow(kFree, nullptr), 1);
    at(1059);
    EXPECT_EQ(AEV_saynow(kQuiet, nullptr), 0);
    at(1060);
    EXPECT_EQ(AEV_saynow(kQuiet, nullptr), 1);
    EXPECT_EQ(events(), (std::vector<int>{kFree, kQuiet}));
    // Other modes ignore the quiet rule.
    at(1061);
    EXPECT_EQ(AEV_saynow(kFree2, nullptr), 1);
}

TEST_F(Speech, ALineRepeatsOnlyAfterItsCategorysGap)
{
    start();
    at(5000);
    ASSERT_EQ(AEV_saynow(kGap2s, nullptr), 1);
    at(5119);
    EXPECT_EQ(AEV_saynow(kGap2s, nullptr), 0);
    at(5120);
    EXPECT_EQ(AEV_saynow(kGap2s, nullptr), 1);
    // The refused try at 5119 left the count and the tick untouched; had it counted, this would be
    // 3.
    EXPECT_EQ(aev.events[kGap2s].timesSaid, 2);
    EXPECT_EQ(aev.events[kGap2s].lastTick, 5120u);
}

// Forty fixed seeds show that the choice by count does not depend on chance, while a tie does.
TEST_F(Speech, OfAlternativesTheLeastSaidIsChosen)
{
    start();
    std::set<int> bothnew;
    for (uint32_t seed = 1; seed <= 40; seed++) {
        rnd_seed(seed);
        AEV_reset();
        at(100);
        AEV_saynow(kFree, nullptr);   // said once
        host.lines.clear();
        at(200);
        AEV_clearqueue();
        AEV_queuespeech(kFree, AEV_NOFOLLOWUP, nullptr);
        AEV_queuespeech(kFree2, AEV_NOFOLLOWUP, nullptr);
        AEV_sayqueued();
        // kFree was queued first but has been said once, so kFree2 with a count of 0 must win
        // under every seed.
        ASSERT_EQ(events(), std::vector<int>{kFree2}) << "seed " << seed;

        // Two never said: either, at random.
        AEV_reset();
        host.lines.clear();
        AEV_clearqueue();
        AEV_queuespeech(kFree, AEV_NOFOLLOWUP, nullptr);
        AEV_queuespeech(kFree2, AEV_NOFOLLOWUP, nullptr);
        AEV_sayqueued();
        ASSERT_EQ(host.lines.size(), 1u);
        bothnew.insert(host.lines[0][2]);
    }
    // Both events must have come up at least once over the seeds, or the tie is not being drawn at
    // random.
    EXPECT_EQ(bothnew, (std::set<int>{kFree, kFree2}));
}

TEST_F(Speech, TheQueueHoldsTwentyOrderedByTimesSaid)
{
    start();
    at(1000);
    for (int e = 600; e < 603; e++)
        AEV_saynow(e, nullptr);
    AEV_saynow(600, nullptr);   // 600 twice, 601 and 602 once
    AEV_clearqueue();
    // Offers 25 events to 20 places, so 620 to 624 are dropped for coming last.
    for (int e = 600; e < 625; e++)
        AEV_queuespeech(e, AEV_NOFOLLOWUP, nullptr);
    ASSERT_EQ(aev.queueCount, AEV_QUEUE);
    std::vector<int> order;
    // The sorting is in aev.order, which holds slot numbers into aev.queue.
    for (int i = 0; i < AEV_QUEUE; i++)
        order.push_back(aev.queue[aev.order[i]].event);
    std::vector<int> want;
    for (int e = 603; e < 620; e++)
        want.push_back(e);
    // The 17 events never said come first in the order they were queued, then 601 and 602 said
    // once, then 600 said twice, which makes 20.
    want.insert(want.end(), {601, 602, 600});
    EXPECT_EQ(order, want);
    // The queue stays after saying, until it is cleared.
    AEV_sayqueued();
    EXPECT_EQ(aev.queueCount, AEV_QUEUE);
    AEV_clearqueue();
    AEV_sayqueued();
    // Four lines were said directly and one from the full queue; saying from the cleared queue
    // added none.
    EXPECT_EQ(host.lines.size(), 5u);
}

TEST_F(Speech, AnUnrecordedLineIsNeverSaidAndDrawsNothing)
{
    host.unrecorded = {kFree};
    start();
    // A copy of the random state. If it is unchanged afterwards, refusing an unrecorded line has
    // drawn no number and later random choices stay the same.
    RandomState before = rndshow;
    EXPECT_EQ(AEV_saynow(kFree, nullptr), 0);
    AEV_queuespeech(kFree, AEV_NOFOLLOWUP, nullptr);
    EXPECT_EQ(aev.queueCount, 0);
    EXPECT_EQ(memcmp(&before, &rndshow, sizeof before), 0);
    EXPECT_EQ(AEV_saynow(AEV_EVENTS, nullptr), 0);
    EXPECT_EQ(AEV_saynow(-1, nullptr), 0);
}

TEST_F(Speech, ALowerChanceSaysSomeOfTheLines)
{
    start();
    int said = 0;
    for (int i = 0; i < 400; i++) {
        // A fresh state on each try leaves the chance alone to decide, with no earlier count or
        // tick in the way. About 200 of 400 should pass.
        aev.events[kHalfChance] = SpeechEventState{};
        said += AEV_admit(kHalfChance);
    }
    EXPECT_GT(said, 140);
    EXPECT_LT(said, 260);
}

TEST_F(Speech, LinesNameTheirPlayerAndTeamAndCarryTheirMode)
{
    start();
    PlayerView view{};
    view.nameSpeech = 0x1234;
    player(1, 3)->view = &view;
    at(500);
    host.variants = 3;
    AEV_saynow(kGap2s, player(1, 3));
    AEV_saynow(kFree, nullptr);
    ASSERT_EQ(host.lines.size(), 2u);
    // The name 0x1234 arrives as 0x234, without its top digit.
    EXPECT_EQ(host.lines[0][0], 0x234);
    EXPECT_EQ(host.lines[0][1], 1);
    // The variant is drawn from 0 to 2 when the host offers three.
    EXPECT_LT(host.lines[0][3], 3);
    EXPECT_EQ(host.lines[0][4], 1);
    // Without a player, both name and team are sent as -1.
    EXPECT_EQ(host.lines[1][0], -1);
    EXPECT_EQ(host.lines[1][1], -1);
    EXPECT_EQ(host.lines[1][4], 2);
    EXPECT_EQ(aev.lastEvent, kFree);
    EXPECT_EQ(aev.lastLineTick, 500u);
}

TEST_F(Speech, HeldLinesWaitForTheCommit)
{
    start();
    at(3000);
    aev.hold = 1;
    EXPECT_EQ(AEV_saynow(kFree, player(0, 5)), 1);
    EXPECT_EQ(AEV_saynow(kGap2s, nullptr), 1);
    // A result of 1 therefore does not prove that a line was kept: this one is neither held nor
    // said at the commit.
    EXPECT_EQ(AEV_saynow(kFree2, nullptr), 1);   // both held lines full: dropped
    EXPECT_TRUE(host.lines.empty());
    AEV_speechcommit();
    EXPECT_EQ(events(), (std::vector<int>{kFree, kGap2s}));
    EXPECT_EQ(aev.held[0].event, AEV_NOLINE);
    EXPECT_EQ(AEV_saynow(kFree2, nullptr), 1);   // released: said at once
    EXPECT_EQ(events().size(), 3u);
    AEV_periodstart();   // a new period ends holding and releasing
    // Neither flag can be negative, so a sum of 0 means both are clear.
    EXPECT_EQ(aev.hold + aev.release, 0);
}

TEST_F(Speech, AFollowUpIsSaidAfterItsLineOrHeld)
{
    start();
    at(100);
    AEV_clearqueue();
    AEV_queuespeech(kFree, kGap2s, player(0, 1));
    AEV_sayqueued();
    ASSERT_EQ(events(), (std::vector<int>{kFree, kGap2s}));
    // The follow-up does not inherit the player given for the first line.
    EXPECT_EQ(host.lines[1][0], -1);

    aev.hold = 1;
    at(10000);
    AEV_clearqueue();
    AEV_queuespeech(kFree2, kOnce, nullptr);
    AEV_sayqueued();
    // Holding does not stop the queued line itself, which is the third said; its follow-up alone
    // goes into the held slot.
    EXPECT_EQ(events().size(), 3u);
    EXPECT_EQ(aev.held[0].event, kOnce);
    EXPECT_EQ(aev.held[0].player, nullptr);
}

TEST_F(Speech, InTrainingAndShootOutsNoSpeechReachesTheHostButItIsCounted)
{
    for (int type : {MATCHTYPE_TRAINING, MATCHTYPE_SHOOTOUT}) {
        // A new recorder keeps the lines of one match type from being taken for those of the next.
        host = RecordingHost{};
        start(type);
        at(700);
        EXPECT_EQ(AEV_saynow(kFree, nullptr), 0) << type;
        AEV_clearqueue();
        AEV_queuespeech(kGap2s, kFree2, nullptr);
        AEV_sayqueued();
        EXPECT_TRUE(host.lines.empty()) << type;
        EXPECT_TRUE(host.ducks.empty()) << type;
        EXPECT_EQ(aev.events[kFree].timesSaid, 1) << type;
        EXPECT_EQ(aev.events[kGap2s].timesSaid, 1) << type;
        // The follow-up is counted as well, though no line before it was heard.
        EXPECT_EQ(aev.events[kFree2].lastTick, 700u) << type;
        EXPECT_EQ(aev.lastLineTick, 700u) << type;
        // The tick of the last line moves on but the last event does not.
        EXPECT_EQ(aev.lastEvent, AEV_NOLINE) << type;
        AEV_free();
    }
}

TEST_F(Speech, DuckingFollowsTheCrowdThePenaltyAreasAndWhatIsPending)
{
    start();
    // Crowd 62 lies on a line from 40 at 25 to 60 at 100: 40 + 20 * 37 / 75 is 49.8, cut to 49. In
    // the box the result stays at 40 even with a crowd of 100. A pending scoreline or emphasis
    // gives 10 with boost 30, and emphasis wins over hold and shot together, which give 15 and 15.
    struct Case {
        int crowd;
        bool inbox;
        int scoreline, emphasis, hold, shot;
        int duck, boost;
    } cases[] = {
        {0, false, 0, 0, 0, 0, 40, 0},     {25, false, 0, 0, 0, 0, 40, 0},   {100, false, 0, 0, 0, 0, 60, 0},
        {62, false, 0, 0, 0, 0, 49, 0},    {150, false, 0, 0, 0, 0, 60, 0},  {100, true, 0, 0, 0, 0, 40, 0},
        {100, false, 1, 0, 0, 0, 10, 30},  {50, false, 0, 1, 1, 1, 10, 30},  {50, false, 0, 0, 1, 1, 15, 15},
        {100, true, 0, 0, 0, 1, 30, 0},
    };
    for (const Case& c : cases) {
        host.ducks.clear();
        aev.crowdLevel = c.crowd;
        matchball.position = c.inbox ? pitchgeom.penaltySpot[0] : PitchPoint{0, 0, 0};
        aev.scorelinePending = uint8_t(c.scoreline);
        aev.emphasis = uint8_t(c.emphasis);
        aev.hold = uint8_t(c.hold);
        aev.shotPending = uint8_t(c.shot);
        AEV_duckforspeech();
        ASSERT_EQ(host.ducks.size(), 1u);
        EXPECT_EQ(host.ducks[0], (std::array<int, 4>{60, c.duck, c.boost, 120})) << c.crowd << " " << c.inbox;
    }
    // A parameter file cannot make the span zero, but the division is
    // guarded anyway.
    aevparams.crowdGoalMiddle = aevparams.crowdCentreMiddle;
    host.ducks.clear();
    // The last case left shotPending set, which would give 30 here instead of the crowd's own
    // value.
    aev = AevState{};
    AEV_duckforspeech();
    EXPECT_EQ(host.ducks[0][1], 40);
}

} // namespace
