// The goal celebration: when it starts and when it is not shown, the
// letters' timing, their click, a frame that covers a whole path, and the
// remembered goal total across matches.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../../tools/mkdata/mkhud.h"
#include "match/match.h"
#include "match/stat.h"
#include "match/team.h"
#include "scene/effects/goalstar.h"
#include "scene/overlay/hudfixture.h"
#include "scene/overlay/textovl.h"
#include "system/settings.h"

namespace {

using namespace hudtest;

// Runs the celebration without a scene: the HUD files are generated into the fixture's directory,
// match state is set by hand and time moves only through frame(). GOALSTAR_update compares the
// goal total with GOALSTAR_rememberedGoals, so a test first runs one frame to record 0-0, then
// calls goal(), then runs the frames it measures.
struct GoalStarTest : HudFixture {
    TextOverlay overlay{};
    GoalStar star{};
    PlayerRecord scorer{};
    std::string oldDir;
    // A quarter second is exact in binary, so frame f ends at exactly f x 0.25 s and tests can
    // name exact frame numbers.
    static constexpr float DT = 0.25f;

    void SetUp() override
    {
        HudFixture::SetUp();
        for (const MkHudFile& f : mkhud_files()) {
            const std::filesystem::path p = std::filesystem::path(dir.path) / f.path;
            std::filesystem::create_directories(p.parent_path());
            testutil::writefile(p.string(), std::string(f.bytes.begin(), f.bytes.end()));
        }
        oldDir = std::filesystem::current_path().string();
        // OVERLAY_load below is given no path, so the working directory moves to the generated
        // files before it runs.
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        matchsettings.matchtype = 0;
        gamesettings.replaysdisabled = 0;
        matchlog = MatchLog{};
        matchclock = MatchClock{};
        memset(periodschedule, 0, sizeof periodschedule);
        matchstate = MatchState{};
        // Without a scorer no celebration starts, as the "no scorer" case shows.
        matchstate.scorer = &scorer;
        // Globals outlive a test. With -1 no total is remembered yet, so the first frame records
        // one instead of starting the effect.
        GOALSTAR_rememberedGoals = -1;
        GOALSTAR_running = 0;
        OVERLAY_init(&overlay);
        OVERLAY_load(&overlay);
        GOALSTAR_init(&star);
        // Needs the loaded overlay: the letters point into its banks, which is also why TearDown
        // frees the star first.
        GOALSTAR_create(&star, nullptr, overlay.banks);
        DTEX_uploadAll();
    }
    void TearDown() override
    {
        GOALSTAR_free(&star);
        OVERLAY_free(&overlay);
        EXPECT_EQ(chdir(oldDir.c_str()), 0);
        HudFixture::TearDown();
    }
    void frame(float dt = DT)
    {
        GOALSTAR_update(&star, nullptr, dt);
    }
    // Only the score changes; the effect notices at the next frame().
    void goal()
    {
        ++matchlog.score[0];
    }
    GoalLetter& letter(int i) { return *star.letters[i]; }
};

TEST_F(GoalStarTest, LoadsFourStarsWithTheirBigLettersAndFourGlows)
{
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(star.letters[i], nullptr);
        ASSERT_NE(star.glows[i], nullptr);
        EXPECT_NE(letter(i).getMesh(), nullptr);
        EXPECT_EQ(letter(i).letterBank, overlay.banks->banks[1]) << i;   // the big letters' cell
        EXPECT_LT(letter(i).corners[0][0], letter(i).corners[1][0]);     // left of right
        EXPECT_GT(letter(i).corners[0][1], letter(i).corners[3][1]);     // bottom below top
    }
    EXPECT_FLOAT_EQ(letter(0).halfWidth, 3.4375f);
    EXPECT_FLOAT_EQ(letter(3).halfWidth, 2.9296875f);
    EXPECT_NE(star.starBank, nullptr);
    EXPECT_NE(star.glowBank, nullptr);
}

TEST_F(GoalStarTest, FirstFrameOnlyRecordsTheTotal)
{
    frame();
    EXPECT_EQ(GOALSTAR_rememberedGoals, 0);
    EXPECT_EQ(star.celebrating, 0);
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_EQ(heard.played.size(), 0u);
    EXPECT_EQ(recorder.calls("drawquad") + recorder.calls("drawtri"), 0);
}

TEST_F(GoalStarTest, LettersStartHalfASecondApartFlyTwoSecondsAndResetNearFive)
{
    // Records 0 as the total; without it the goal's own frame would be the one that only records.
    frame();
    goal();
    int lStarted = -1, lArrived = -1, resetAt = -1;
    std::vector<int> soundFrames;
    // Stops at the reset, or after 40 frames (10 s). The goal's own frame must already set
    // celebrating, or the loop would end at f = 1.
    for (int f = 1; f <= 40 && resetAt < 0; ++f) {
        const size_t sounds = heard.played.size();
        frame();
        if (heard.played.size() > sounds)
            soundFrames.push_back(f);
        if (lStarted < 0 && letter(3).running)
            lStarted = f;
        if (lArrived < 0 && letter(3).running && letter(3).remaining == 0)
            lArrived = f;
        if (!star.celebrating)
            resetAt = f;
    }
    // Frame f ends at f x 0.25 s: L's first step is in the frame that ends
    // at 1.5 s, and it arrives 2 s of steps later.
    EXPECT_EQ(lStarted, 6);
    // Frame 6 is itself the first of eight 0.25 s steps, so the 2 s flight ends seven frames
    // later.
    EXPECT_EQ(lArrived, 6 + 7);
    // One click a letter, as each arrives; the effect resets at about 5 s.
    EXPECT_EQ(heard.played, std::vector<int>(4, 64));
    EXPECT_EQ(heard.volumes, std::vector<int>(4, 65));
    // G, O, A and L take their first steps in frames 1, 2, 4 and 6, and each arrives seven frames
    // on.
    EXPECT_EQ(soundFrames, (std::vector<int>{8, 9, 11, 13}));
    // Accepts frames 18 to 22; a reset that never came leaves -1 and fails.
    EXPECT_NEAR(resetAt * DT, 5.0f, 0.5f);
    EXPECT_FLOAT_EQ(letter(0).position[0], 300.0f);
    EXPECT_FLOAT_EQ(letter(3).position[0], -300.0f);
    EXPECT_EQ(letter(0).starWhole, 1);
}

TEST_F(GoalStarTest, SecondGoalDuringTheEffectDoesNotRestartIt)
{
    frame();
    goal();
    // After 1.25 s G is still flying (it arrives in frame 8), so its remaining time can still be
    // seen to fall.
    for (int f = 0; f < 5; ++f)
        frame();
    const int32_t last = star.lastLetter;
    const float g = letter(0).remaining;
    goal();
    frame();
    EXPECT_GE(star.lastLetter, last);
    EXPECT_LT(letter(0).remaining, g);
    // The second goal is counted though it starts nothing, so it can't set off another celebration
    // after the reset.
    EXPECT_EQ(GOALSTAR_rememberedGoals, 2);
    for (int f = 0; f < 40 && star.celebrating; ++f)
        frame();
    EXPECT_EQ(heard.played.size(), 4u);   // one celebration
}

TEST_F(GoalStarTest, NotShownInTrainingShootOutsForfeitsOrWithoutReplays)
{
    const struct {
        const char* what;
        void (*set)(GoalStarTest&);
    } cases[] = {
        {"training", [](GoalStarTest&) { matchsettings.matchtype = 1; }},
        {"replays disabled", [](GoalStarTest&) { gamesettings.replaysdisabled = 1; }},
        {"no scorer", [](GoalStarTest&) { matchstate.scorer = nullptr; }},
        {"shoot-out", [](GoalStarTest&) {
             matchclock.periodIndex = 4;
             periodschedule[4].kind = PERIOD_SHOOTOUT;
         }},
        {"home forfeit", [](GoalStarTest&) { matchlog.teams[0].stats.forfeitFlags = 1; }},
        {"away forfeit", [](GoalStarTest&) { matchlog.teams[1].stats.forfeitFlags = 1; }},
    };
    // Each case records 0-0 first and sets its condition only then, so the condition alone can
    // hold the goal back.
    for (const auto& c : cases) {
        frame();
        c.set(*this);
        goal();
        recorder.log.clear();
        // 7.5 s, longer than a whole celebration.
        for (int f = 0; f < 30; ++f)
            frame();
        EXPECT_EQ(star.celebrating, 0) << c.what;
        EXPECT_EQ(heard.played.size(), 0u) << c.what;
        EXPECT_EQ(recorder.calls("drawquad") + recorder.calls("drawtri") + recorder.calls("drawtrimesh"), 0)
            << c.what;
        // Rebuilds the fixture so that one case's setting doesn't hide the next; the pair stays
        // balanced with gtest's own SetUp and TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(GoalStarTest, LongFramePutsTheLetterExactlyAtItsEnd)
{
    frame();
    goal();
    // G's flight takes 2 s and O's ends at 2.5 s. A, due at 1 s, still waits: this single update
    // starts no letter beyond O.
    frame(3.0f);   // G, and O started by the same frame, arrive at once
    const float ends[2][3] = {{15, 0, 0}, {5, 0, 0}};
    for (int i = 0; i < 2; ++i) {
        // Exact comparison, since a 3 s step must stop at the end point and not run past it.
        EXPECT_EQ(letter(i).remaining, 0.0f);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(letter(i).position[k], ends[i][k]) << i << " " << k;
    }
    EXPECT_EQ(heard.played, (std::vector<int>{64, 64}));
    // Letters not started yet were neither moved nor drawn.
    EXPECT_EQ(letter(2).running, 0);
    EXPECT_FLOAT_EQ(letter(2).position[1], 300.0f);
}

TEST_F(GoalStarTest, NextMatchAfterOneNilCelebratesItsFirstGoal)
{
    // After a final total of 1, the new match's first goal gives 1 again; it shows as a change
    // only because the 0-0 frame lowered the total.
    const int32_t ended[] = {1, 3};
    for (int32_t previous : ended) {
        GOALSTAR_rememberedGoals = previous;   // the last match's final total
        matchlog = MatchLog{};
        frame();                               // the new match at 0-0
        EXPECT_EQ(GOALSTAR_rememberedGoals, 0) << previous;
        goal();
        frame();
        EXPECT_EQ(star.celebrating, 1) << previous;
        // Ends the celebration so the next pass has to see a new start.
        GOALSTAR_reset(&star);
    }
}

TEST_F(GoalStarTest, SessionResetClearsARunningCelebration)
{
    frame();
    goal();
    // 1.5 s in, the last letter has just started, so the reset meets all four under way.
    for (int f = 0; f < 6; ++f)
        frame();
    // GOALSTAR_resetCurrent takes no argument and acts on the star registered here.
    GOALSTAR_setCurrent(&star);
    GOALSTAR_resetCurrent();
    EXPECT_EQ(star.celebrating, 0);
    EXPECT_EQ(star.lastLetter, 0);
    EXPECT_EQ(letter(0).running, 0);
    EXPECT_FLOAT_EQ(letter(0).position[0], 300.0f);
    frame();
    EXPECT_EQ(star.celebrating, 0);   // the total is remembered: no new start
}

} // namespace
