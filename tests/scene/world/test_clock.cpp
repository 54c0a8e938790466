// The clock and score display: display time from the match clock, the
// names kept upper-cased, and which boxes are drawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "database/fcdbview.h"
#include "database/matchside.h"
#include "match/match.h"
#include "match/stat.h"
#include "scene/meshes/meshmem.h"
#include "scene/overlay/gamefont.h"
#include "scene/overlay/screenquad.h"
#include "scene/scenetest.h"
#include "scene/world/world.h"
#include "system/matchset.h"
#include "system/scenesvc.h"

namespace {

using namespace scenetest;

struct ClockCase {
    int32_t length, kind, index, seconds, ticks;
    int32_t shown, added;
};

TEST(WorldClock, ShowsDisplayTimeWhateverTheRealLength)
{
    const MatchClock saved = matchclock;
    const ClockCase cases[] = {
        {180, 0, 0, 90, 0, 1350, 0},      // 22:30 half way through a 3-minute half
        {180, 0, 0, 180, 0, 2700, 0},     // 45:00 at its end
        {180, 0, 0, 192, 0, 2700, 180},   // 12 seconds later: 45:00 and 03:00 added
        {180, 1, 1, 0, 0, 2700, 0},       // the second half starts at 45:00
        {180, 1, 1, 200, 0, 5400, 300},
        {300, 2, 2, 0, 0, 0, 0},          // extra time from 00:00 ...
        {300, 2, 3, 300, 0, 900, 0},      // ... to 15:00
        {60, 0, 0, 1, 30, 67, 0},         // ticks of the current second count
        {600, 0, 5, 6000, 0, 27000, 0},   // other periods are not capped
    };
    for (const ClockCase& c : cases) {
        matchclock = MatchClock{};
        matchclock.periodLength = c.length;
        matchclock.periodKind = c.kind;
        matchclock.periodIndex = c.index;
        matchclock.periodSeconds = c.seconds;
        matchclock.clockTicks = c.ticks;
        EXPECT_EQ(WORLD_clockTime(), c.shown) << c.length << " " << c.seconds;
        EXPECT_EQ(WORLD_addedTime(), c.added) << c.length << " " << c.seconds;
    }
    // A period length of 0 shows 00:00 and keeps the added time.
    matchclock.periodLength = 0;
    EXPECT_EQ(WORLD_clockTime(), 0);
    EXPECT_EQ(WORLD_addedTime(), 0);
    matchclock = saved;
}

// The board at each period's end of a cup final with one-minute halves
// (the schedule's lengths: 60, 60, 20, 20 and 0 seconds for the shoot-out).
// Every period stops its clock at its own cap and counts on as added time;
// the shoot-out has no clock and shows 00:00.
TEST(WorldClock, EachPeriodOfACupFinalEndsAtItsOwnCap)
{
    const MatchClock saved = matchclock;
    const struct {
        int32_t length, kind, index, seconds;
        const char *shown, *added;
    } cases[] = {
        {60, 0, 0, 60, "45:00", "00:00"},   // half time
        {60, 0, 0, 67, "45:00", "05:15"},   // the attack played out past it
        {60, 1, 1, 0, "45:00", "00:00"},    // the second half starts where the first stopped
        {60, 1, 1, 60, "90:00", "00:00"},
        {60, 1, 1, 89, "90:00", "21:45"},   // a long dead ball after time is up
        {20, 2, 2, 20, "15:00", "00:00"},   // extra time: each period shows 15 minutes
        {20, 2, 3, 20, "15:00", "00:00"},
        {20, 2, 3, 28, "15:00", "06:00"},
        {0, 3, 4, 0, "00:00", "06:00"},     // shoot-out: no clock; the added time is kept,
                                            // its boxes hidden (the period start clears the bit)
        {0, 3, 4, 240, "00:00", "06:00"},
    };
    matchclock = MatchClock{};
    for (const auto& c : cases) {
        matchclock.periodLength = c.length;
        matchclock.periodKind = c.kind;
        matchclock.periodIndex = c.index;
        matchclock.periodSeconds = c.seconds;
        const int32_t t = WORLD_clockTime(), a = WORLD_addedTime();
        char shown[16], added[16];
        snprintf(shown, sizeof shown, "%02d:%02d", t / 60, t % 60);
        snprintf(added, sizeof added, "%02d:%02d", a / 60, a % 60);
        EXPECT_STREQ(shown, c.shown) << c.index << " " << c.seconds;
        EXPECT_STREQ(added, c.added) << c.index << " " << c.seconds;
    }
    matchclock = saved;
}

TEST(WorldClock, UpperCasesLatin1)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"rovers fc", "ROVERS FC"},
        {"\xE9quipe", "\xC9QUIPE"},
        {"a\xF7\xDF\xFF", "A\xF7\xDF\xFF"},   // division, sharp s and y diaeresis stay
        {"\xE0\xF6\xF8\xFE", "\xC0\xD6\xD8\xDE"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char text[32];
        strcpy(text, c.in);
        WORLD_upperCase(text);
        EXPECT_STREQ(text, c.out);
    }
    WORLD_upperCase(nullptr);
}

TEST(WorldClock, TeamNamesAreCopiedBoundedAndUpperCased)
{
    const MatchTeamSetup saved[2] = {matchteamsetup[0], matchteamsetup[1]};
    TeamView views[2]{};
    strcpy(views[0].name, "north \xE9toile");
    memset(views[1].name, 'x', sizeof views[1].name);   // no NUL in the field
    matchteamsetup[0].view = &views[0];
    matchteamsetup[1].view = &views[1];
    WORLD_setTeamNames(7, 8);
    EXPECT_STREQ(WORLD_homeName(), "NORTH \xC9TOILE");
    EXPECT_EQ(WORLD_homeId(), 7);
    EXPECT_LE(strlen(WORLD_awayName()), 39u);
    EXPECT_EQ(WORLD_awayName()[0], 'X');
    matchteamsetup[0] = saved[0];
    matchteamsetup[1] = saved[1];
}

// A name is narrowed to keep inside its box: at the board's scale a long
// name ran on over the score box beside it ("HARRIERS0").
TEST(WorldClock, ANameIsNarrowedToFitItsBox)
{
    GameFont font{};
    for (GameFontGlyph& g : font.glyphs)
        g.width = 12, g.height = 15;
    const struct {
        const char* name;
        bool narrowed;
        int32_t box = 195;   // a name's box, or the clock's
    } cases[] = {
        {"KALBY ROVERS", false},
        {"SELMOUTH HARRIERS", true},                         // 17 glyphs: 210.8 pixels at 0.95
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLM", true},   // the longest name kept
        {"", false},
        {"90:00", true, 47},                                 // five glyphs: 62 pixels in a box of 47
        {"9", false, 24},                                    // a score
    };
    for (const auto& c : cases) {
        const int32_t box = c.box;
        const float scale = WORLD_nameScale(&font, c.name, box);
        EXPECT_EQ(scale < 0.95f, c.narrowed) << c.name;
        EXPECT_GT(scale, 0.0f) << c.name;
        // The width drawTextInBox lays out: two pixels clear at either end.
        const float width = (float)strlen(c.name) * (12 * scale + 1.0f);
        EXPECT_LE(width, box - 4 + 0.01f) << c.name;
    }
    EXPECT_FLOAT_EQ(WORLD_nameScale(nullptr, "ANY", 195), 0.95f);
}

struct BoardTest : RecordingTest {
    SceneMemory memory;
    MatchWorld world{};
    ScreenQuad quads[WORLD_BOXES];
    ScreenQuad* boxes[WORLD_BOXES];
    MatchSettings savedMatch{};
    MatchClock savedClock{};
    SceneOptions savedOptions{};
    void SetUp() override
    {
        RecordingTest::SetUp();
        memory.up();
        savedMatch = matchsettings;
        savedClock = matchclock;
        savedOptions = sceneoptions;
        for (int i = 0; i < WORLD_BOXES; ++i) {
            quads[i].init(10 * i, 9, 20, 20, 0xFF000000u);
            boxes[i] = &quads[i];
        }
        world.scoreboard = boxes;
        matchclock = MatchClock{};
        matchclock.periodLength = 180;
    }
    void TearDown() override
    {
        matchsettings = savedMatch;
        matchclock = savedClock;
        sceneoptions = savedOptions;
        memory.down();
        RecordingTest::TearDown();
    }
};

TEST_F(BoardTest, DrawsTheBoxesTheOptionsAndMatchAskFor)
{
    const struct {
        int matchtype;
        uint8_t score, clock;
        int32_t flags;
        int quads;
    } cases[] = {
        {0, 1, 1, 0, 5},   // names, scores, clock
        {1, 1, 1, 0, 3},   // training: names and clock, no scores
        {0, 1, 1, 4, 7},   // added time running: label and added time
        {0, 0, 1, 4, 3},
        {0, 1, 0, 4, 4},
        {0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        recorder.log.clear();
        matchsettings.matchtype = c.matchtype;
        sceneoptions.score = c.score;
        sceneoptions.clock = c.clock;
        matchclock.periodFlags = c.flags;
        WORLD_drawScoreboard(&world);
        EXPECT_EQ(recorder.calls("drawquad"), c.quads) << c.matchtype << " " << int(c.score) << int(c.clock);
    }
}

} // namespace
