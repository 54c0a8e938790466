// The engine core: the host table and its drops by match type, load and
// free, the parameter file, timers, ball zones, period stages, the ball's
// owner and height, and the weather samples.
#include "aevfixture.h"

namespace {

using AevHooks = EngineTest;

// A distinct stand-in for every slot, to see which ones a setter keeps.
namespace given {
void s0(int, int) {}
void s1(int, int, int, int) {}
void s2(int, int) {}
void s3(int) {}
void s4(int) {}
void s5(int, int, int, int, int) {}
void s6(int) {}
void s7(int) {}
void s8() {}
void s9(int, int, int, int) {}
int s10(int, int) { return 1; }
int s11() { return 1; }
int s12(int) { return 1; }
int s13(int, int, int, int, int) { return 1; }
int s14(int, int, int) { return 1; }
void s15() {}
} // namespace given

// Gives each slot a function of its own, so comparing pointers afterwards shows which slots a
// setter stored and which it replaced by a default.
AudioHostCallbacks everyslot()
{
    AudioHostCallbacks h{};
    h.playsample = given::s0;
    h.playpatch = given::s1;
    h.crowdevent = given::s2;
    h.crowdstart = given::s3;
    h.crowdlevel = given::s4;
    h.chantstart = given::s5;
    h.chantfade = given::s6;
    h.crowdsample = given::s7;
    h.unused8 = given::s8;
    h.speechducking = given::s9;
    h.sayname = given::s10;
    h.unused11 = given::s11;
    h.eventsamples = given::s12;
    h.playeventfor = given::s13;
    h.playevent = given::s14;
    h.prematchtail = given::s15;
    return h;
}

// Which of slots 0..15 hold what was given.
std::vector<bool> kept()
{
    // The list is in slot order, so index k of the result is slot k; the tests below count and
    // compare by that position.
    const AudioHostCallbacks& a = aevhost;
    return {a.playsample == given::s0,   a.playpatch == given::s1,    a.crowdevent == given::s2,
            a.crowdstart == given::s3,   a.crowdlevel == given::s4,   a.chantstart == given::s5,
            a.chantfade == given::s6,    a.crowdsample == given::s7,  a.unused8 == given::s8,
            a.speechducking == given::s9, a.sayname == given::s10,    a.unused11 == given::s11,
            a.eventsamples == given::s12, a.playeventfor == given::s13, a.playevent == given::s14,
            a.prematchtail == given::s15};
}

TEST_F(AevHooks, EachMatchTypeDropsItsSlots)
{
    // Column k of a row is slot k. Training keeps only 0, 1, 3 and 12; the shootout keeps 0 to 4,
    // 8 and 12; the other two types keep all sixteen.
    const bool T = true, F = false;
    struct Case {
        int type;
        std::vector<bool> kept;
    } cases[] = {
        {MATCHTYPE_NORMAL, {T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T}},
        {MATCHTYPE_TRAINING, {T, T, F, T, F, F, F, F, F, F, F, F, T, F, F, F}},
        {MATCHTYPE_SHOOTOUT, {T, T, T, T, T, F, F, F, T, F, F, F, T, F, F, F}},
        {MATCHTYPE_DECIDED, {T, T, T, T, T, T, T, T, T, T, T, T, T, T, T, T}},
    };
    for (const Case& c : cases) {
        // The type must be set before the setters run, because they drop the slots as they store
        // the table; kept() then reads aevhost with no tick or load in between.
        matchsettings.matchtype = c.type;
        AEV_setsoundhooks(everyslot());
        AEV_setspeechhooks(everyslot());
        EXPECT_EQ(kept(), c.kept) << "match type " << c.type;
    }
}

TEST_F(AevHooks, SettersResetTheirGroupAndLeaveTheOthers)
{
    matchsettings.matchtype = MATCHTYPE_NORMAL;
    AEV_setsoundhooks(everyslot());
    AEV_setspeechhooks(everyslot());
    AEV_setoptiongetter([](int) { return 42; });
    // An empty table puts defaults in the sound group, slots 0 to 9. The six speech slots, 10 to
    // 15, must still hold what they were given, hence the two counts split at index 10.
    AEV_setsoundhooks(AudioHostCallbacks{});
    std::vector<bool> k = kept();
    EXPECT_EQ(std::count(k.begin(), k.begin() + 10, true), 0);
    EXPECT_EQ(std::count(k.begin() + 10, k.end(), true), 6);
    AEV_setspeechhooks(AudioHostCallbacks{});
    EXPECT_EQ(aevhost.getoption(0), 42);   // never reset by the groups
    // The defaults answer "nothing there".
    EXPECT_EQ(aevhost.eventsamples(5), 0);
    EXPECT_EQ(aevhost.playeventfor(1, 0, 5, 0, 1), 0);
    EXPECT_STREQ(static_cast<const char*>(aevhost.info()), "V1-8-3");
    // Starts as its own address, not null, so the check below proves that the default reserve
    // writes a null through the pointer.
    void* out = &out;
    aevhost.reserve("x", &out, 8);
    EXPECT_EQ(out, nullptr);
}

using AevLoad = EngineTest;

TEST_F(AevLoad, TablesAreReservedByNameAndSpeechTablesOnlyWithRecordedSpeech)
{
    // The same number comes back as the size of "sample tbl" below. With 0 variants, in the second
    // half of the test, only four tables are reserved and "event tbl" is not among them.
    host.variants = 7;
    start();
    EXPECT_EQ(host.reserved.size(), 8u);
    EXPECT_EQ(host.reserved["sfx tbl"], 212);
    EXPECT_EQ(host.reserved["crowd tbl"], 64);
    EXPECT_EQ(host.reserved["event ndx"], 20);
    EXPECT_EQ(host.reserved["sample tbl"], 7);
    for (const char* n : {"timer list", "free list", "event tbl", "event list"})
        EXPECT_GT(host.reserved[n], 0) << n;
    EXPECT_EQ(host.filesasked, std::vector<std::string>{"audsfx.w"});
    AEV_free();
    EXPECT_TRUE(host.blocks.empty());
    EXPECT_EQ(host.freed.size(), 8u);

    // A fresh host empties the records, so the counts below belong to the second start alone.
    host = RecordingHost{};
    host.variants = 0;
    start();
    EXPECT_EQ(host.reserved.size(), 4u);
    EXPECT_EQ(host.reserved.count("event tbl"), 0u);
    // Without the speech tables the queue calls must still return normally: saying a line at once
    // answers 0 and nothing reaches the host.
    AEV_clearqueue();
    AEV_queuespeech(4, AEV_NOFOLLOWUP, nullptr);
    AEV_sayqueued();
    EXPECT_EQ(AEV_saynow(4, nullptr), 0);
    EXPECT_TRUE(host.lines.empty());
}

TEST_F(AevLoad, TheParameterFileIsTakenOnlyWhenWholeAndConsistent)
{
    start();
    AudioEventParams changed = AEV_builtinparams();
    changed.sampleScale = 50;
    // Differs from 'changed' in one field only. A scale of 50 after loading would mean the file
    // was taken, 98 that the built-in values stand.
    AudioEventParams broken = changed;
    broken.bounceHeight[1] = 200;
    // The file is the struct's raw memory. The "one byte short" case cuts it to 473 bytes, so that
    // number has to follow if the struct changes size.
    auto bytes = [](const AudioEventParams& p) { return std::string(reinterpret_cast<const char*>(&p), sizeof p); };
    struct Case {
        const char* what;
        std::optional<std::string> file;
        int scale;
    } cases[] = {
        {"missing", std::nullopt, 98},
        {"consistent", bytes(changed), 50},
        {"one byte short", bytes(changed).substr(0, 473), 98},
        {"one byte long", bytes(changed) + "x", 98},
        {"inconsistent", bytes(broken), 98},
        {"empty", std::string(), 98},
    };
    // The order matters: the refused files after the "consistent" one must bring 98 back, which
    // shows that each load returns to the built-in values and does not keep the 50 loaded before.
    for (const Case& c : cases) {
        host.paramfile = c.file;
        AEV_load();
        EXPECT_EQ(aevparams.sampleScale, c.scale) << c.what;
        if (c.scale == 98) {
            EXPECT_EQ(memcmp(&aevparams, &AEV_builtinparams(), sizeof aevparams), 0) << c.what;
        }
    }
}

using AevTimers = EngineTest;

int firings;
// Answering 1 ends the timer and frees its place; again() answers 0 and is run again after the
// same delay.
int donefirst()
{
    firings++;
    return 1;
}
int again()
{
    firings++;
    return 0;
}

TEST_F(AevTimers, FiveRunAtOnceAndASixthIsIgnored)
{
    start();
    firings = 0;
    at(100);
    // Six timers set at tick 100 with a delay of 10 fall due at 110: nothing at 109, five firings
    // at 110, and none at 200 since they have ended.
    for (int i = 0; i < 6; i++)
        AEV_addtimer(donefirst, 10);
    at(109);
    AEV_tick();
    EXPECT_EQ(firings, 0);
    at(110);
    AEV_tick();
    EXPECT_EQ(firings, 5);
    at(200);
    AEV_tick();
    EXPECT_EQ(firings, 5);
    // All five are free again.
    for (int i = 0; i < 6; i++)
        AEV_addtimer(donefirst, 1);
    // Set at tick 200 with a delay of 1, five more of the six run, making 10. A place not given
    // back would leave the total lower.
    at(201);
    AEV_tick();
    EXPECT_EQ(firings, 10);
}

TEST_F(AevTimers, ATimerAnsweringZeroRunsAgainAfterAnotherDelay)
{
    start();
    firings = 0;
    at(0);
    AEV_addtimer(again, 30);
    // With a delay of 30 from tick 0 the timer fires at 30, 60 and 90; the ticks at 29, 45 and 59
    // come too early.
    for (uint32_t t : {29u, 30u, 45u, 59u, 60u, 90u})
        at(t), AEV_tick();
    EXPECT_EQ(firings, 3);
    AEV_addtimer(nullptr, 1);   // no callback: nothing to run
    EXPECT_EQ(firings, 3);
}

TEST_F(AevTimers, WithoutTimerTablesNothingIsTimed)
{
    // Refused before start(), because the tables are reserved there; adding a timer afterwards
    // must then do nothing.
    host.refuse = {"free list"};
    start();
    firings = 0;
    at(0);
    AEV_addtimer(donefirst, 1);
    at(10);
    AEV_tick();
    EXPECT_EQ(firings, 0);
}

using AevTick = EngineTest;

TEST_F(AevTick, TheBallZoneFollowsDepthAndWidth)
{
    start();
    // Depth counts by distance from the centre, whatever the sign: zone 6 up to L/2, 4 up to L, 2
    // up to 3L/2, 0 beyond. A ball further out than W adds 1, so (W + 1, L + 1) is 2 + 1 = 3. A
    // ball exactly on a border belongs to the inner zone.
    int32_t W = pitchgeom.halfWidth / 2, L = pitchgeom.halfLength / 2;
    struct Case {
        int32_t x, z;
        int zone;
    } cases[] = {
        {0, 0, 6},          {W, L / 2, 6},       {W + 1, 0, 7},        {-W - 1, -L / 2, 7},
        {0, L / 2 + 1, 4},  {0, -L, 4},          {W + 1, L + 1, 3},    {0, -3 * L / 2, 2},
        {0, 3 * L / 2 + 1, 0}, {-W - 1, -3 * L / 2 - 1, 1},
    };
    for (const Case& c : cases) {
        matchball.position = {c.x, 0, c.z};
        AEV_tick();
        EXPECT_EQ(aev.ballZone, c.zone) << c.x << "," << c.z;
    }
}

TEST_F(AevTick, ThePeriodStageFollowsTheClock)
{
    start();
    matchclock.periodLength = 2700;
    AEV_periodstart();
    EXPECT_EQ(aev.periodQuarter, 675);
    EXPECT_EQ(aev.periodHalf, 1350);
    EXPECT_EQ(aev.periodThreeQuarters, 2025);
    // In kind 0 each mark still belongs to the stage before it: 1350 gives 0 and 1351 gives 2,
    // 2025 gives 2 and 2026 gives 3. Kind 1 at 1350 gives 1. Kind 3 gives 4, and so does match
    // type 6, even at 2600 seconds of kind 1.
    struct Case {
        int kind, index, seconds, type, stage;
    } cases[] = {
        {0, 0, 0, 0, 0},     {0, 0, 1350, 0, 0}, {1, 1, 1350, 0, 1}, {0, 0, 1351, 0, 2},
        {0, 0, 2025, 0, 2},  {0, 0, 2026, 0, 3}, {3, 4, 0, 0, 4},    {1, 1, 2600, 6, 4},
    };
    for (const Case& c : cases) {
        matchclock.periodKind = c.kind;
        matchclock.periodIndex = c.index;
        matchclock.periodSeconds = c.seconds;
        matchsettings.matchtype = c.type;
        AEV_tick();
        EXPECT_EQ(aev.periodStage, c.stage) << c.kind << " " << c.seconds << " " << c.type;
    }
    matchclock.periodLength = 0;
    AEV_periodstart();
    EXPECT_EQ(aev.periodQuarter + aev.periodHalf + aev.periodThreeQuarters, 0);
}

std::vector<std::string> ownerlog;
// Numbers run on across the teams: place 4 of team 0 is "4", place 2 of team 1 is "13".
std::string who(PlayerRecord* p)
{
    return p ? std::to_string(team_playernumber(p)) : "none";
}

TEST_F(AevTick, OwnersAndTheLooseBallAreFollowedInOpenPlay)
{
    ownerlog.clear();
    audparts.ownerloose = [](PlayerRecord* p) { ownerlog.push_back("loose " + who(p)); };
    audparts.ownernew = [](PlayerRecord* p) { ownerlog.push_back("new " + who(p)); };
    audparts.ownersame = [](PlayerRecord* p) { ownerlog.push_back("same " + who(p)); };
    start();
    matchstate.phase = PHASE_OPENPLAY;
    matchball.position = {0, 4, 0};
    ticks(3);
    // Three steps count 6, as a step is two engine ticks. The ball at height 4 counts as loose on
    // the ground; at height 8 the count drops back to 0, though the loose hook is still called.
    EXPECT_EQ(aev.looseTicks, 6u);
    matchball.position.y = 8;
    ticks(1);
    EXPECT_EQ(aev.looseTicks, 0u);
    matchball.owner = player(0, 4);
    ticks(2);
    matchball.owner = player(1, 2);
    ticks(1);
    // The throw-in step adds nothing to the log. Back in open play without an owner, the loose
    // hook gets the last owner, 13; the first four calls got none because nobody had owned the
    // ball yet.
    matchstate.phase = PHASE_THROWIN;
    ticks(1);
    matchstate.phase = PHASE_OPENPLAY;
    matchball.owner = nullptr;
    ticks(1);
    EXPECT_EQ(ownerlog, (std::vector<std::string>{"loose none", "loose none", "loose none", "loose none", "new 4",
                                                  "same 4", "new 13", "loose 13"}));
}

TEST_F(AevTick, TheHighestBallIsTheHigherOfTheTwoHeights)
{
    start();
    matchball.position = {0, 40, 0};
    matchball.bounceHeight = 70;
    AEV_tick();
    EXPECT_EQ(aev.highestBall, 70u);
    matchball.position.y = 90;
    AEV_tick();
    matchball.position.y = 10;
    // The record is unsigned, so a negative bounce height must not be taken for a huge one. The 90
    // of the step before also has to outlast the lower ball.
    matchball.bounceHeight = -1;
    AEV_tick();
    EXPECT_EQ(aev.highestBall, 90u);
}

TEST_F(AevTick, RainAndThunderAlternateInWeatherTwo)
{
    start();
    matchsettings.weather = WEATHER_RAIN;
    int rain = aev.rainCount;
    ASSERT_GE(rain, 900);
    ASSERT_LT(rain, 1200);
    int steps = 0;
    // The bound ends the test if no sample comes; the longest count, 1199, needs 600 steps. Steps
    // of two ticks round up, so a count of 901 takes 451.
    while (host.samples.empty() && steps < 1000)
        ticks(1), steps++;
    EXPECT_EQ(steps, (rain + 1) / 2);
    ASSERT_EQ(host.samples.size(), 1u);
    // Whole-number division makes the volumes 39 here and 44 for the thunder.
    EXPECT_EQ(host.samples[0], (std::array<int, 2>{AEVSFX_RAIN, 80 * 49 / 100}));
    int thunder = aev.thunderCount;
    EXPECT_GE(thunder, 200);
    EXPECT_LT(thunder, 280);
    ticks((thunder + 1) / 2);
    ASSERT_EQ(host.samples.size(), 2u);
    EXPECT_EQ(host.samples[1], (std::array<int, 2>{AEVSFX_THUNDER, 90 * 49 / 100}));
    EXPECT_GE(aev.rainCount, 900);
    matchsettings.weather = WEATHER_CLEAR;
    // 4000 ticks, longer than the longest rain or thunder count, so a count still running in clear
    // weather would have played a third sample.
    ticks(2000);
    EXPECT_EQ(host.samples.size(), 2u);
}

} // namespace
