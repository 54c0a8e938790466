// The fade levels a screen change moves through, the finished match in
// the user profiles, and what a dialog keeps of its text.
#include <cstring>

#include "7limra/img.h"
#include "Frontend/fedialog.h"
#include "Frontend/fefade.h"
#include "Frontend/feresult.h"
#include "database/fcdbview.h"
#include "database/matchside.h"
#include "database/profile.h"
#include "fetest.h"
#include "match/match.h"
#include "match/stat.h"
#include "platform/msgbox.h"
#include "system/sessionsvc.h"

using namespace fetest;

namespace {

// ---- Fades ----

struct Fades : FrontEnd {
    void SetUp() override
    {
        FrontEnd::SetUp();
        FE_initFade();
    }
    void TearDown() override
    {
        // The levels are global; a test that ends dark or half faded would otherwise hand that
        // state to the next one.
        IMG_fade = IMGFADE{};
        FrontEnd::TearDown();
    }
};

TEST_F(Fades, InitialisedBothLevelsAreFullAndClearedBothAreZero)
{
    EXPECT_EQ(IMG_fade.mode, 1u);
    EXPECT_EQ(IMG_fade.screen, 255);
    EXPECT_EQ(IMG_fade.blend, 255);
    EXPECT_EQ(IMG_fade.screenstep, 48u);
    EXPECT_EQ(IMG_fade.objectstep, 48u);
    EXPECT_EQ(IMG_fade.kind, 1u);
    FE_clearFade();
    EXPECT_EQ(IMG_fade.screen, 0);
    EXPECT_EQ(IMG_fade.blend, 0);
    EXPECT_EQ(IMG_fade.mode, 0u);
}

TEST_F(Fades, KindZeroChangesWithoutFading)
{
    FE_setFadeKind(0);
    EXPECT_EQ(FE_fadeOut(), 0);
    // A change of kind 0 is not even counted as a fade, and both levels stay at the 255 that SetUp
    // left.
    EXPECT_EQ(IMG_fade.count, 0u);
    FE_fadeIn();
    EXPECT_EQ(IMG_fade.screen, 255);
    EXPECT_EQ(IMG_fade.blend, 255);
}

TEST_F(Fades, AScreenFadeGoesToZeroAndComesBackToFull)
{
    FE_setFadeKind(1);
    EXPECT_EQ(FE_fadeOut(), 1);
    EXPECT_EQ(IMG_fade.screen, 0);
    // Kind 1 moves only the screen level; the object level keeps its 255 through the fade-out.
    EXPECT_EQ(IMG_fade.blend, 255);
    EXPECT_EQ(IMG_fade.rate, FE_FADERATE);
    EXPECT_EQ(IMG_fade.mode & 2u, 2u);
    FE_fadeIn();
    EXPECT_EQ(IMG_fade.screen, 255);
    // One for the fade-out and one for the fade-in.
    EXPECT_EQ(IMG_fade.count, 2u);
    // The frames at full level drew only what changed, over an image shown
    // at the level below: the next frame shows the whole image.
    EXPECT_EQ(IMG_fade.blend, 254);
    int whole = 0;
    FEPC_drawFrame(&whole);
    EXPECT_EQ(IMG_fade.blend, 255);
    EXPECT_EQ(whole, 1);
}

// After an object fade-in the level is 254 until the renderer's next frame
// turns it into 255 and draws everything once.
TEST_F(Fades, AnObjectFadeInLeaves254ForOneFrame)
{
    FE_setFadeKind(2);
    EXPECT_EQ(FE_fadeOut(), 1);
    // Kind 2 is the reverse of kind 1: the objects fade while the screen level stays full, and
    // they stop at 1 instead of 0.
    EXPECT_EQ(IMG_fade.blend, 1) << "the objects wait at level 1";
    EXPECT_EQ(IMG_fade.screen, 255);
    FE_fadeIn();
    EXPECT_EQ(IMG_fade.blend, 254);
    int whole = 0;
    FEPC_drawFrame(&whole);
    EXPECT_EQ(IMG_fade.blend, 255);
    EXPECT_EQ(whole, 1);
}

// A screen fade-in starts from 15 when the screen went dark, then rises by
// its step of 48 a frame to full.
TEST_F(Fades, AFadeInRisesFrom15ByItsStep)
{
    // Static because the hook below is a lambda without captures, which can reach only static or
    // global data. The hook is called while the fade runs and so samples the screen level as it
    // rises.
    static std::vector<int> levels;
    const auto saved = sessionservices.AUD_musicservice;
    sessionservices.AUD_musicservice = [] { levels.push_back(IMG_fade.screen); };
    FE_setFadeKind(1);
    FE_fadeOut();
    // Drops the levels sampled during the fade-out, so that only the way up is compared.
    levels.clear();
    FE_fadeIn();
    sessionservices.AUD_musicservice = saved;
    // The first sample is still the dark 0. The start value 15 is not seen by itself, as the step
    // is already added at the next sample: 15 + 48 = 63, then 111, 159, 207 and exactly 255, which
    // is sampled twice.
    EXPECT_EQ(levels, (std::vector<int>{0, 63, 111, 159, 207, 255, 255}));
}

TEST_F(Fades, ADialogOverADarkScreenBringsTheScreenUp)
{
    FE_setFadeKind(1);
    FE_fadeOut();
    // The screen went dark under kind 1, and a kind 2 fade-in moves only the objects. The dialog
    // must therefore raise the screen level itself, or it would open on a black screen, and must
    // leave the kind at 2 for the change in progress.
    FE_setFadeKind(2);
    FE_dialogFadeIn();
    EXPECT_EQ(IMG_fade.screen, 255);
    EXPECT_EQ(IMG_fade.kind, 2u) << "the change's own kind is kept";
}

// ---- Results ----

struct Results : FrontEnd {
    // The match setup points into these views, so they live in the fixture and last as long as the
    // test does.
    TeamView views[2] = {};
    UserProfile saved[PROFILE_USERS];

    void SetUp() override
    {
        FrontEnd::SetUp();
        // The tests write to the live profiles, so the originals are kept by value and TearDown
        // copies them back.
        for (int n = 0; n < PROFILE_USERS; n++)
            saved[n] = *FE_getUserProfile(0, n);
        reset();
    }
    // A friendly of user 0 at home, its summary made, the profiles empty.
    void reset()
    {
        stat_init();
        // The summary is zeroed before its two point figures are set below; the other way round
        // they would be lost.
        memset(&matchsummary, 0, sizeof matchsummary);
        MATCHSIDE_clear();
        views[0].id = 12;
        views[1].id = 34;
        snprintf(views[0].name, sizeof views[0].name, "Home Town");
        snprintf(views[1].name, sizeof views[1].name, "Away Rovers");
        matchteamsetup[0].view = &views[0];
        matchteamsetup[1].view = &views[1];
        // The two sides get different amounts in different fields, so a tally shows both whose
        // points were taken and that result points and goal points each count.
        matchsummary.teams[0].resultPoints = 50;
        matchsummary.teams[1].goalPoints = 10;
        FE_setGameMode(GAMEMODE_FRIENDLY);
        // Side 0 belongs to user 0; -1 means that no user plays side 1.
        FE_setSideMap(0, 0);
        FE_setSideMap(1, -1);
        for (int n = 0; n < PROFILE_USERS; n++)
            *FE_getUserProfile(0, n) = UserProfile{};
    }
    void TearDown() override
    {
        for (int n = 0; n < PROFILE_USERS; n++)
            *FE_getUserProfile(0, n) = saved[n];
        FE_setSideMap(0, -1);
        FE_setSideMap(1, -1);
        MATCHSIDE_clear();
        stat_init();
        memset(&matchsummary, 0, sizeof matchsummary);
        FE_setGameMode(GAMEMODE_FRIENDLY);
        FrontEnd::TearDown();
    }
    static void score(int home, int away)
    {
        matchlog.score[0] = home;
        matchlog.score[1] = away;
    }
    // Returns a reference to the live profile, so assigning to it empties or changes the real
    // record.
    static UserProfile& user(int n) { return *FE_getUserProfile(0, n); }
};

TEST_F(Results, ADrawCountsPlayedAndGoalsButNeitherAWinNorALoss)
{
    score(2, 2);
    // The clock runs in seconds and the profile keeps minutes: 5400 seconds are recorded as 90.
    matchclock.matchSeconds = 90 * 60;
    FE_recordMatchResult();
    const UserProfile& p = user(0);
    EXPECT_EQ(p.played, 1);
    EXPECT_EQ(p.won, 0);
    EXPECT_EQ(p.lost, 0);
    EXPECT_EQ(p.goalsFor, 2);
    EXPECT_EQ(p.goalsAgainst, 2);
    EXPECT_EQ(p.cleanSheets, 0);
    EXPECT_EQ(p.minutes, 90u);
    EXPECT_EQ(p.tally, 0) << "points only in a season";
    matchclock = MatchClock{};
}

TEST_F(Results, EachSideItsOwnFiguresAndInASeasonItsOwnPoints)
{
    score(3, 0);
    FE_setGameMode(GAMEMODE_SEASON);
    // Side 1 goes to user 2 and not to user 1, so a result filed by side number instead of by user
    // would be caught.
    FE_setSideMap(1, 2);
    FE_recordMatchResult();
    EXPECT_EQ(user(0).won, 1);
    EXPECT_EQ(user(0).cleanSheets, 1);
    EXPECT_EQ(user(0).tally, 50);
    EXPECT_EQ(user(2).lost, 1);
    EXPECT_EQ(user(2).goalsAgainst, 3);
    EXPECT_EQ(user(2).tally, 10);
}

TEST_F(Results, WhatRecordsNothing)
{
    score(1, 0);
    // Each case takes away one condition that recording needs, leaving the rest of a valid 1-0
    // friendly in place.
    const struct {
        const char* what;
        std::function<void()> set;
    } cases[] = {
        {"game mode 2", [] { FE_setGameMode(GAMEMODE_PRACTICE); }},
        {"game mode 23", [] { FE_setGameMode(GAMEMODE_NOMATCH); }},
        {"no summary", [] { memset(&matchsummary, 0, sizeof matchsummary); }},
        {"no team views", [] { matchteamsetup[0].view = matchteamsetup[1].view = nullptr; }},
        {"no user on either side", [] { FE_setSideMap(0, -1); }},
    };
    for (const auto& c : cases) {
        // Undoes the case before, such as its null views or its mode, so that two missing
        // conditions never add up. The case's own change has to come after this, or it would be
        // wiped out.
        reset();
        score(1, 0);
        c.set();
        FE_recordMatchResult();
        for (int n = 0; n < PROFILE_USERS; n++)
            EXPECT_EQ(user(n).played, 0) << c.what;
    }
    // Called directly, past the side map, with user numbers that have no profile: none of the real
    // profiles may change.
    for (int bad : {-1, 4, 7, 255}) {
        FE_recordSideResult(0, 12, 34, bad, 0);
        for (int n = 0; n < PROFILE_USERS; n++)
            EXPECT_EQ(user(n).played, 0) << "user " << bad;
    }
}

// The stored result gives way to a wider margin, or the same margin with a
// higher score.
TEST_F(Results, TheMostDecisiveResultIsKept)
{
    // By margin first: 5-3 over 4-2 ties at 2 and wins on goals, 5-3 over 4-1 loses with 2 against
    // 3, and 4-2 over 5-3 ties but has fewer goals. An equal result, 0-0 over 0-0, replaces
    // nothing.
    const struct {
        int storedHome, storedAway, home, away;
        bool replaced;
    } cases[] = {{4, 2, 5, 3, true}, {4, 1, 5, 3, false}, {1, 0, 3, 0, true}, {5, 3, 4, 2, false}, {0, 0, 0, 0, false}};
    for (const auto& c : cases) {
        UserProfile& p = user(0);
        p = UserProfile{};
        p.bestHomeGoals = (uint16_t)c.storedHome;
        p.bestAwayGoals = (uint16_t)c.storedAway;
        score(c.home, c.away);
        FE_recordSideResult(0, 12, 34, 0, 0);
        const int h = c.replaced ? c.home : c.storedHome, a = c.replaced ? c.away : c.storedAway;
        EXPECT_EQ(p.bestHomeGoals, h) << c.home << "-" << c.away << " over " << c.storedHome << "-" << c.storedAway;
        EXPECT_EQ(p.bestAwayGoals, a);
        // The profile was emptied above, so a team name is there only if this result was written.
        EXPECT_EQ(std::string(p.bestHomeTeam), c.replaced ? "Home Town" : "");
    }
}

// A team name that fills its field without a NUL is copied no further.
TEST_F(Results, NamesAreCopiedBoundedAndTerminated)
{
    // Fills the whole field and leaves no NUL, so a copy that looks for the end of the string
    // would run on into the fields behind it.
    memset(views[0].name, 'X', sizeof views[0].name);
    score(2, 0);
    PlayerView scorer{};
    memset(scorer.surname, 'S', sizeof scorer.surname);
    scorer.initial = 'J';
    matchteamsetup[0].squad[3] = &scorer;
    matchlog.goalCount = 2;
    // Both goals are by the player at squad place 3. The first is early and short (7:30, from 25),
    // the second late and long (60:00, from 40), so the fastest and the longest cannot be mixed
    // up.
    matchlog.goals[0] = GoalEntry{0, 3, 0, 7, 30, 25};
    matchlog.goals[1] = GoalEntry{0, 3, 0, 60, 0, 40};
    // These are indexes into the goal list: the first entry names the fastest goal, the second the
    // longest.
    matchlog.bestGoal[0][0] = 0;
    matchlog.bestGoal[0][1] = 1;
    FE_recordMatchResult();
    const UserProfile& p = user(0);
    EXPECT_EQ(std::string(p.bestHomeTeam), std::string(31, 'X'));
    // Kept in seconds: 7 * 60 + 30 = 450.
    EXPECT_EQ(p.fastestGoal, 7 * 60 + 30);
    EXPECT_EQ(std::string(p.fastestSurname), std::string(17, 'S'));
    EXPECT_EQ(p.fastestInitial, 'J');
    EXPECT_EQ(std::string(p.fastestTeam), std::string(31, 'X'));
    EXPECT_EQ(p.longestGoal, 40);
    EXPECT_EQ(std::string(p.longestSurname), std::string(17, 'S'));
    // An own goal or a shoot-out goal is never the fastest.
    user(0) = UserProfile{};
    // The index set above still names this goal as the fastest, so it is the goal's own flag that
    // has to keep it out of the emptied profile.
    matchlog.goals[0].flags = GOAL_OWN;
    FE_recordMatchResult();
    EXPECT_EQ(user(0).fastestGoal, 0);
}

TEST_F(Results, CardsOfTheSidesPlayersCount)
{
    score(0, 1);
    // Covers places 0 to 2, which takes in the player sent off at place 2.
    matchteamsetup[0].squadSize = 3;
    matchlog.bookingCount = 3;
    matchlog.bookings[0] = BookingEntry{0, 1, 100};
    matchlog.bookings[1] = BookingEntry{0, 2, 200};
    // This booking carries the other team's flag, so of the three only two count for side 0,
    // although place 1 appears in both teams.
    matchlog.bookings[2] = BookingEntry{BOOK_TEAM1, 1, 300};
    // The red card is read from the player's rating status and not from the booking list, so
    // player 2 adds both a yellow and a red.
    matchlog.teams[0].ratings[2].status = RATE_SENTOFF;
    FE_recordMatchResult();
    EXPECT_EQ(user(0).yellows, 2);
    EXPECT_EQ(user(0).reds, 1);
    EXPECT_EQ(user(0).lost, 1);
}

// ---- Dialog texts ----

TEST(DialogText, LongTextsAreCutAndALoneQuoteLeavesNothing)
{
    plat::msgbox_quiet(true);
    const std::string longer(300, 'x');
    FE_showDialog(longer.c_str(), 1);
    // 300 characters go in and 255 are kept.
    EXPECT_EQ(strlen(FE_dialogText()), 255u);
    const struct {
        const char* text;
        // A pair of quotes around the text is taken off. A lone quote is the first and the last
        // character at once, so removing one at each end would give a length of minus one; it must
        // leave an empty text instead.
        const char* kept;
    } cases[] = {{"\"", ""}, {"\"\"", ""}, {"\"Quoted\"", "Quoted"}, {"plain", "plain"}, {"", ""}};
    for (const auto& c : cases) {
        FE_showDialog(c.text, 1);
        EXPECT_STREQ(FE_dialogText(), c.kept) << c.text;
    }
    plat::msgbox_reset();
    plat::msgbox_quiet(false);
}

} // namespace
