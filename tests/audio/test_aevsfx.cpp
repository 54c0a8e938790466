// The effect rules: kick sounds, bounces and their heights, the gaps
// between repeats, tackles, falls and bumps, the crowd samples the match
// plays and the scene cues.
#include "aevfixture.h"

namespace {

// Drives the effect functions directly and checks which sample ids and volumes reach the host's
// patch slot. A test sets the clock with at(), fills in the player and ball state the effect
// reads, calls it, then drains the record with played() so that the next check sees new sounds
// alone. Steps of hundreds of ticks between cases keep the repeat gaps from silencing a sound
// under test. Effects due later come out when AEV_tick runs at or after their tick, so those tests
// move the clock first.
class Effects : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        start();
        at(10000);
    }
    // The ids played through the patch slot since the last call.
    std::vector<int> played()
    {
        std::vector<int> ids;
        // A recorded patch is bank, sample id, a third value and volume, so index 1 is the id.
        for (auto& p : host.patches)
            ids.push_back(p[1]);
        host.patches.clear();
        return ids;
    }
    // Fills in the fields the kick effect reads from the player. His position and the ball's flags
    // must be set beforehand, because they decide between the open-play and box-shot samples.
    static void kick(PlayerRecord* p, uint32_t state, int kind, int32_t power)
    {
        p->state = state;
        p->action.kickClass = uint8_t(kind);
        p->action.power = power;
        AEV_kicksfx(p);
    }
};

// The power rows sit on the band edges. For kind 1, 479 gives 25, 480 and 960 give 21, 961 gives
// 20 and 1681 gives 19. In the box with the shot flag up, kind 3 changes from 21 at 576 to 0 at
// 577, while either condition alone leaves power 1000 at 20.
TEST_F(Effects, AKickSoundsByActionStateKindPowerBoxAndShotFlag)
{
    struct Case {
        uint32_t state;
        int kind;
        int32_t power;
        bool inbox, shotflag;
        int sample;   // 19 stands for 19 or 44
    } cases[] = {
        {184, 1, 1000, false, false, 43}, {186, 4, 1000, false, false, 43}, {187, 2, 100, false, false, 43},
        {0, 9, 1000, false, false, 43},   {0, 10, 100, true, true, 43},     {0, 4, 1000, false, false, 17},
        {0, 4, 50, true, true, 17},       {0, 2, 2000, false, false, 23},   {0, 2, 721, true, true, 23},
        {0, 2, 720, false, false, 24},    {0, 1, 479, false, false, 25},    {0, 1, 0, false, false, 0},
        {0, 1, 480, false, false, 21},    {0, 1, 960, false, false, 21},    {0, 1, 961, false, false, 20},
        {0, 1, 1681, false, false, 19},   {0, 3, 1000, true, false, 20},    {0, 3, 1000, false, true, 20},
        {0, 3, 576, true, true, 21},      {0, 3, 577, true, true, 0},       {0, 14, 1700, true, true, 0},
    };
    uint32_t t = 20000;
    for (const Case& c : cases) {
        at(t += 1000);
        PlayerRecord* p = player(0, 9);
        // Standing on the penalty spot is what puts the kicker in the box; z 0 keeps him out of
        // it.
        place(p, 0, c.inbox ? pitchgeom.penaltySpot[1].z : 0);
        matchball.flags = c.shotflag ? uint32_t(BALL_SHOTONGOAL) : 0u;
        kick(p, c.state, c.kind, c.power);
        std::vector<int> ids = played();
        ASSERT_FALSE(ids.empty()) << c.state << " " << c.kind << " " << c.power;
        int first = ids[0] == 44 ? 19 : ids[0];
        EXPECT_EQ(first, c.sample) << c.state << " " << c.kind << " " << c.power << " " << c.inbox;
        if (c.sample == 43) {
            // A 43 must come alone, with no grunt after it.
            EXPECT_EQ(ids.size(), 1u);
        }
        // The net ripple follows a shot from the box 20 ticks later.
        at(t + 20);
        AEV_tick();
        // played() has already emptied the list, so a patch found here was released by the tick.
        bool ripple = !host.patches.empty() && host.patches.back()[1] == AEVSFX_NET;
        // Sample 0 alone is not enough: kind 1 at power 0 also gives it, outside the box, and must
        // cause no ripple. Nor are box and flag enough, as the row with power 576 shows.
        EXPECT_EQ(ripple, c.sample == 0 && c.inbox && c.shotflag) << c.kind << " " << c.power;
        host.patches.clear();
    }
}

// The rows agree with thresholds tried in order, where 113 or less is met and 114 is not. So 32 in
// the first gives 17, 113 in the second gives 18, 100 in the third gives 19, and failing all three
// gives 20. The last two rows differ in unused352 alone, which proves that the word is read.
TEST_F(Effects, TheHeaderBandReadsTheWordAfterTheHeadThresholds)
{
    struct Case {
        int32_t h0, h1, w352;
        int sample;
    } cases[] = {{32, 0, 0, 17}, {114, 113, 0, 18}, {200, 150, 100, 19}, {200, 150, 114, 20}};
    uint32_t t = 50000;
    for (const Case& c : cases) {
        at(t += 1000);
        aevparams.headHeight[0] = c.h0;
        aevparams.headHeight[1] = c.h1;
        aevparams.unused352 = c.w352;
        kick(player(1, 2), 0, 4, 300);
        std::vector<int> ids = played();
        ASSERT_FALSE(ids.empty());
        EXPECT_EQ(ids[0] == 44 ? 19 : ids[0], c.sample) << c.h0 << " " << c.w352;
    }
}

TEST_F(Effects, ALongKickSometimesGruntsAndALongShotInAttackStirsTheCrowd)
{
    // Static, because the lambda below captures nothing and could not otherwise reach it. It
    // outlives the test body, hence the clear.
    static std::vector<int> reactions;
    reactions.clear();
    audparts.crowdreact = [](int type) { reactions.push_back(type); };
    PlayerRecord* p = player(0, 9);   // team 0 attacks +z
    int grunts = 0, kicks = 0;
    for (int i = 0; i < 200; i++) {
        at(100000 + 1000 * uint32_t(i));
        // One unit past the line counts as attack. Further down the same kick from exactly on the
        // line stirs nobody.
        place(p, 0, pitchgeom.middleLine[1] + 1);
        kick(p, 0, 3, 1700);
        std::vector<int> ids = played();
        kicks++;
        if (ids.size() == 2) {
            EXPECT_GE(ids[1], 9);
            EXPECT_LE(ids[1], 15);
            grunts++;
        }
    }
    EXPECT_EQ(reactions.size(), 200u);
    // Of 200 kicks, 111 to 165 may grunt, a band wide enough for the random draw.
    EXPECT_GT(grunts, kicks * 55 / 100);
    EXPECT_LT(grunts, kicks * 83 / 100);
    reactions.clear();
    at(900000);
    place(p, 0, pitchgeom.middleLine[1]);
    kick(p, 0, 3, 1700);
    place(player(1, 9), 0, pitchgeom.middleLine[0] - 1);   // team 1 attacks -z
    at(901000);
    kick(player(1, 9), 0, 3, 1700);
    // A single 9 means team 1's kick counted and team 0's, taken on the line, did not.
    EXPECT_EQ(reactions, std::vector<int>{9});
    // After a touch of kind 13 the grunt comes more often (80 in 100).
    audparts.latesttouch = [](const PlayerRecord*) { return 13; };
    grunts = 0;
    for (int i = 0; i < 200; i++) {
        at(2000000 + 1000 * uint32_t(i));
        kick(p, 0, 1, 1700);
        // The comparison binds tighter than the addition, so this adds 1 when a grunt followed the
        // kick.
        grunts += played().size() == 2;
    }
    EXPECT_GT(grunts, 140);
}

TEST_F(Effects, ABounceSoundsByTheHighestBallAndClearsIt)
{
    struct Case {
        uint32_t highest;
        int sample;   // -1 silent
    } cases[] = {{0, -1}, {4, -1}, {5, 2}, {48, 2}, {49, 1}, {96, 1}, {97, 0}, {400, 0}};
    uint32_t t = 30000;
    for (const Case& c : cases) {
        at(t += 1000);
        aev.highestBall = c.highest;
        AEV_bouncesfx();
        std::vector<int> ids = played();
        EXPECT_EQ(ids.empty() ? -1 : ids[0], c.sample) << c.highest;
        // The height is cleared after a silent bounce too, so an old flight cannot colour the next
        // one.
        EXPECT_EQ(aev.highestBall, 0u);
    }
}

TEST_F(Effects, HeightScaledSamplesFollowTheBallsHeight)
{
    // Volume rises between two heights and stays level above the upper one: sample 0 gives 48 at
    // 96 and 68 at both 320 and 500. With the ball on the ground bounceHeight counts instead, and
    // 208, halfway up, gives 57.
    struct Case {
        int id;
        int32_t y, bounce;
        int volume;
    } cases[] = {
        {0, 320, 0, 68},  {0, 500, 0, 68}, {0, 96, 0, 48},   {0, 0, 208, 57},  {1, 96, 0, 68},   {1, 48, 0, 48},
        {2, 48, 0, 80},   {2, 0, 0, 55},   {17, 160, 0, 98}, {17, 32, 0, 68},  {18, 32, 0, 98},  {18, 0, 0, 68},
        {23, 0, 0, 73},   {19, 300, 0, 76},
    };
    uint32_t t = 40000;
    for (const Case& c : cases) {
        at(t += 1000);
        matchball.position = {0, c.y, 0};
        matchball.bounceHeight = c.bounce;
        AEV_playsfxat(&matchball.position, c.id);
        ASSERT_EQ(host.patches.size(), 1u);
        EXPECT_EQ(host.patches[0], (std::array<int, 4>{0, c.id, 0, c.volume})) << c.id << " at " << c.y;
        host.patches.clear();
    }
}

// Sample 23 has a gap of 30 ticks, so 1029 is silent and 1030 plays. The refused try at 1029 does
// not restart the gap, and 24 is unaffected by 23.
TEST_F(Effects, ARepeatInsideItsGapIsSilentButWhistlesNeverWait)
{
    at(1000);
    AEV_playsfxat(nullptr, 23);
    at(1029);
    AEV_playsfxat(nullptr, 23);
    AEV_playsfxat(nullptr, 24);
    at(1030);
    AEV_playsfxat(nullptr, 23);
    at(1059);
    AEV_playsfxat(nullptr, 22);
    at(1100);
    AEV_playsfxat(nullptr, 22);   // gap 60 from 1059
    for (int i = 0; i < 3; i++) {
        AEV_playsfxat(nullptr, AEVSFX_WHISTLE);
        AEV_playsfxat(nullptr, AEVSFX_LONGWHISTLE);
    }
    EXPECT_EQ(played(), (std::vector<int>{23, 24, 23, 22, 34, 35, 34, 35, 34, 35}));
    // Ids past the engine's samples are ignored.
    AEV_playsfxat(nullptr, 53);
    AEV_playsfxat(nullptr, -1);
    AEV_playcrowdsample(60);
    EXPECT_TRUE(host.patches.empty());
    EXPECT_TRUE(host.samples.empty());
}

TEST_F(Effects, CrowdSamplesPlayAtOnceOrThirtyTicksLater)
{
    AEV_playcrowdsample(AEVSFX_WHISTLE);
    AEV_playcrowdsample(AEVSFX_WHISTLE);
    EXPECT_EQ(host.samples, (std::vector<std::array<int, 2>>{{34, 63}, {34, 63}}));
    host.samples.clear();
    at(20000);
    // The delayed sample is due 30 ticks on, at 20030, and needs a tick to release it.
    AEV_playcrowdsamplelater(AEVSFX_LONGWHISTLE);
    at(20029);
    AEV_tick();
    EXPECT_TRUE(host.samples.empty());
    at(20030);
    AEV_tick();
    EXPECT_EQ(host.samples, (std::vector<std::array<int, 2>>{{35, 63}}));
}

TEST_F(Effects, TacklesFallsAndBumpsPickFromTheirLists)
{
    int grunts = 0;
    for (int i = 0; i < 100; i++) {
        at(100000 + 1000 * uint32_t(i));
        AEV_tacklesfx(nullptr);
        std::vector<int> ids = played();
        ASSERT_GE(ids.size(), 1u);
        EXPECT_TRUE(ids[0] >= 5 && ids[0] <= 7) << ids[0];
        if (ids.size() == 2) {
            EXPECT_TRUE(ids[1] >= 9 && ids[1] <= 15) << ids[1];
            grunts++;
        }
        // Half a step on, the tackle's sounds are well past and cannot hold back those of the
        // fall.
        at(100000 + 1000 * uint32_t(i) + 500);
        AEV_fallsfx(nullptr);
        ids = played();
        ASSERT_GE(ids.size(), 2u);
        EXPECT_EQ(ids.back(), AEVSFX_FALL);
        AEV_bumpsfx(nullptr);
        ids = played();
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_TRUE(ids[0] >= 28 && ids[0] <= 32) << ids[0];
    }
    EXPECT_GT(grunts, 78);
}

TEST_F(Effects, SceneCuesPlayTheirSamplesAtTheirLevels)
{
    struct Case {
        void (*cue)();
        int lo, hi, bank, pct;
    } cases[] = {
        {AEV_scenecue09, 5, 8, 0, 65},   {AEV_scenecue10, 9, 16, 0, 90}, {AEV_scenecue11, 9, 16, 0, 75},
        {AEV_scenecue12, 9, 16, 0, 60},  {AEV_scenecue13, 28, 32, 0, 65}, {AEV_scenecue14, 0, 0, 1, -1},
        {AEV_scenecue15, 0, 0, 1, -1},   {AEV_scenecue16, 0, 0, 1, -1},
    };
    for (const Case& c : cases) {
        // The clock stands still over the 20 rounds, yet a patch is expected from each, so scene
        // cues do not wait for a repeat gap. Repeating also samples the random picks.
        for (int i = 0; i < 20; i++) {
            c.cue();
            ASSERT_EQ(host.patches.size(), 1u);
            auto p = host.patches[0];
            host.patches.clear();
            EXPECT_EQ(p[0], c.bank);
            EXPECT_EQ(p[2], 0);
            if (c.bank == 1) {
                EXPECT_EQ(p[3], 51);
                continue;
            }
            EXPECT_GE(p[1], c.lo);
            EXPECT_LE(p[1], c.hi);
            // Integer division truncates twice, so the order matters: a volume of 50 at 65 percent
            // gives 32, then 27.
            EXPECT_EQ(p[3], aevparams.sampleVolume[p[1]] * c.pct / 100 * 85 / 100);
        }
    }
    AEV_scenecue26();
    EXPECT_TRUE(host.patches.empty());
}

} // namespace
