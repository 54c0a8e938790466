// The screens after a match with their real handlers and the sample
// layouts: the awards (SC72) shown at once or in timed stages with their
// sounds, the teams' statistics (SC22: possession with its remainder, the
// thirds) and the players' page (SC23: stepping through a squad, the
// portraits), over match records filled by hand.
#include <filesystem>

#include "Frontend/febase.h"
#include "Frontend/fefocus.h"
#include "Frontend/fegfx.h"
#include "Frontend/fenav.h"
#include "Frontend/fplayer.h"
#include "Frontend/screens/fesc23.h"
#include "Frontend/screens/fesc72.h"
#include "Frontend/screens/fescreens.h"
#include "Frontend/screens/laststats.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "cmn/ticks.h"
#include "database/fcdbview.h"
#include "database/invent.h"
#include "database/loadsave.h"
#include "database/matchres.h"
#include "fetest.h"
#include "gamefolder.h"
#include "match/stat.h"
#include "platform/hostfs.h"
#include "sampledata.h"
#include "system/matchset.h"
#include "testutil.h"

using namespace fetest;

namespace {

namespace fs = std::filesystem;

std::vector<int> sounds;
// Installed as the sound player in place of the real one. It records the bank less 80, which is
// the number the tests compare with.
void playsound(int bank)
{
    sounds.push_back(bank - 80);
}

// Sets up a finished match between teams 4 and 9 by filling the match records by hand. The tests
// enter the real screens, send them messages, and read back the text and shape of their objects.
struct AfterMatch : FrontEnd {
    testutil::TempDir dir;
    GameFolder folder;
    InventedSide sides[2];
    uint16_t star = 0;
    void SetUp() override
    {
        // The memory classes are shared by the whole process, so they are set up by whichever test
        // comes first and left alone afterwards.
        if (!memclasses[0].load())
            initmem(8 << 20);
        // Once a process: a second start would hand out the row tables of
        // images other tests still draw on.
        if (!hasrowspace())
            initrow();
        FrontEnd::SetUp();
        FE_registerScreens();
        // An ASSERT inside enter would end only enter itself. The wrapper makes its failure stop
        // this set-up as well, before anything is read from the folder.
        ASSERT_NO_FATAL_FAILURE(folder.enter(dir / "data"));
        linkpictures(dir / "data", "fplayer2d");
        FE_loadDatabase(1);
        FE_setGameMode(GAMEMODE_FRIENDLY);
        FE_setSoundOption(2, reinterpret_cast<intptr_t>(&playsound));
        FE_initSounds();
        // Cleared after the sound set-up, so that the list starts with what the test itself
        // causes.
        sounds.clear();
        INVENT_buildside(&sides[0], 4, 11);
        INVENT_buildside(&sides[1], 9, 12);
        INVENT_bindside(0, &sides[0]);
        INVENT_bindside(1, &sides[1]);
        // The tests read these global records as if a match had been played, so everything not set
        // below has to be zero and not left over from another test.
        memset(&matchlog, 0, sizeof matchlog);
        memset(&matchsummary, 0, sizeof matchsummary);
        matchsettings.halflength = 4;
        // Home 2-1: result 50, goals 20, chances 50, fair play 25; the
        // away side's player of the match.
        matchlog.score[0] = 2, matchlog.score[1] = 1;
        // In the order result, goals, player of the match, chances, fair play. The home side adds
        // up to 50 + 20 + 0 + 50 + 25 = 145 and the away side to 0 + 10 + 50 + 25 + 0 = 85, the
        // totals the awards screen must show.
        award(0, 50, 20, 0, 50, 25);
        award(1, 0, 10, 50, 25, 0);
        TeamView nine{};
        ASSERT_TRUE(FCDB_getTeam(&nine, 9));
        matchsummary.teams[1].potmId = star = nine.squad[3];
    }
    void TearDown() override
    {
        FE_setSoundOption(2, 0);
        FPLAYER_destroy();
        FE_unloadDatabase();
        MATCHSIDE_clear();
        FrontEnd::TearDown();
    }
    // The points are stored in eight bits, so a value above 255 would wrap. Note that the player
    // of the match comes before the chances.
    static void award(int side, int result, int goals, int potm, int chances, int fair)
    {
        SummaryHalf& h = matchsummary.teams[side];
        h.resultPoints = (uint8_t)result, h.goalPoints = (uint8_t)goals, h.potmPoints = (uint8_t)potm;
        h.chancePoints = (uint8_t)chances, h.fairPlayPoints = (uint8_t)fair;
    }
    // Calls the current screen's handler directly and returns its answer, without the input layer
    // or the highlight in between. No object is passed on as id 0.
    static int send(int message, const char* object)
    {
        return FE_callHandler(FE_getScreen(), message, object ? id(object) : 0);
    }
    // Moves the tick clock on and nothing more. A screen sees the time that has passed when it is
    // next sent FEMSG_TICK_SCREEN.
    static void ticks(int n)
    {
        for (int i = 0; i < n; i++)
            advanceticks();
    }
    static FeObject* object(const char* name) { return FEOBJ_findObject(id(name)); }
    static std::string text(const char* name)
    {
        // Gives what an object shows as a string, so that numbers and texts compare alike. A
        // missing object gives a text of its own, which no expected value matches by accident.
        const FeObject* o = object(name);
        if (!o)
            return "(none)";
        // A literalText of -1 is a marker and not an address, so it has to be ruled out before the
        // pointer is read as a string.
        if (o->literalText && o->literalText != (const char*)-1)
            return o->literalText;
        return (o->flags & FEOBJ_NUMBER) ? std::to_string(o->f.textId) : "";
    }
    // SC72 entered from the screen given.
    static void awardsfrom(const char* previous)
    {
        // The awards screen behaves differently depending on where it was entered from, so the
        // earlier screen is really entered first and then changed.
        FE_enterScreen(previous);
        FE_changeScreen("SC72");
        ASSERT_NE(SC72_state(), nullptr);
    }
};

// Entered from anything but SC08 the awards are complete at once: values, bars and the player's
// name are there before the first tick, and time passing makes no sound.
TEST_F(AfterMatch, AwardsFromAnyScreenButTheLineUpShowAtOnceAndSilently)
{
    FE_setScreenHandler(5, nullptr);
    awardsfrom("SC05");
    // The first five columns are the awards in the order of their stages, and the sixth is their
    // total.
    const int expected[2][6] = {{50, 20, 0, 50, 25, 145}, {0, 10, 50, 25, 0, 85}};
    for (int t = 0; t < 2; t++)
        for (int s = 0; s < SC72_STAGES; s++)
            EXPECT_EQ(SC72_shown(t, s), expected[t][s]) << t << " " << s;
    const char* const objects[2][6] = {{"sh01", "ot01", "ps01", "fl01", "cd01", "gl01"},
                                       {"sh02", "ot02", "ps02", "fl02", "cd02", "gl02"}};
    for (int t = 0; t < 2; t++)
        for (int s = 0; s < SC72_STAGES; s++)
            EXPECT_EQ(text(objects[t][s]), std::to_string(expected[t][s]));
    EXPECT_EQ(text("bk01"), std::string(sides[0].view.name));
    EXPECT_EQ(object("BA00")->f.shapeFile, FE_makeId("SB04"));
    EXPECT_EQ(object("BA01")->f.shapeFile, FE_makeId("SB09"));
    PlayerView v{};
    ASSERT_TRUE(FCDB_getPlayer(&v, star));
    EXPECT_EQ(text("PY01"), std::string(1, v.initial) + "." + v.surname) << "the player of the match named";
    EXPECT_TRUE(object("PY00")->flags & FEOBJ_HIDDEN);
    EXPECT_FALSE(object("vb51")->flags & FEOBJ_HIDDEN);
    // Home bars grow to the left from the middle, so it is the right edge, x plus width, that
    // stays fixed whatever the value.
    EXPECT_EQ(object("vb01")->f.x + object("vb01")->f.width, SC72_HOMERIGHT) << "the home bar ends at the middle";
    EXPECT_TRUE(object("vb02")->flags & FEOBJ_HIDDEN) << "a value of 0 has no bar";
    // 600 ticks in all, ample time for a sound if the timed stages were running after all.
    for (int i = 0; i < 200; i++) {
        ticks(3);
        send(FEMSG_TICK_SCREEN, nullptr);
    }
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(send(FEMSG_START_PUSHED, nullptr), FEMSG_RETURN_DONT_CHANGE_SCREEN);
}

// Coming from the line-up everything starts blank, and the stages then run one after another on
// the tick clock.
TEST_F(AfterMatch, FromTheLineUpTheBarsFillStageByStageWithSounds)
{
    FE_setScreenHandler(8, nullptr);
    awardsfrom("SC08");
    const Sc72State* s = SC72_state();
    EXPECT_EQ(s->animate, 1u);
    EXPECT_EQ(SC72_shown(0, 0), -1) << "blank until the first step";
    EXPECT_EQ(text("sh01"), " ");
    EXPECT_EQ(text("gl01"), " ");
    EXPECT_EQ(text("PY01"), " ");
    // lastStage starts at -1 so that stage 0 is recorded as well. The limit on frames ends the
    // loop if a stage never finishes, and the check of the list after it then fails.
    int frames = 0, lastStage = -1;
    std::vector<int> stages;
    while (s->stage < SC72_STAGES && frames < 2000) {
        ticks(3);
        send(FEMSG_TICK_SCREEN, nullptr);
        frames++;
        if (s->stage != lastStage)
            stages.push_back(lastStage = s->stage);
        if (s->stage < 3) {
            EXPECT_EQ(text("PY01"), " ") << "no name before the fourth stage";
        }
        // No value ever passes its own.
        for (int t = 0; t < 2; t++)
            for (int i = 0; i < SC72_STAGES; i++)
                EXPECT_LE(SC72_shown(t, i), s->values[t][i]);
    }
    // Each stage is seen once and in order. The final 6 equals SC72_STAGES and means that the last
    // stage, the total, is over.
    EXPECT_EQ(stages, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(SC72_shown(0, 5), 145);
    EXPECT_EQ(text("gl02"), "85");
    EXPECT_NE(text("PY01"), " ");
    // One stage sound between stages, step sounds as the bars grow.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 4), 5);
    EXPECT_GT(std::count(sounds.begin(), sounds.end(), 6), 100);
    // Done: no more sounds.
    const size_t heard = sounds.size();
    ticks(30);
    send(FEMSG_TICK_SCREEN, nullptr);
    EXPECT_EQ(sounds.size(), heard);
}

TEST_F(AfterMatch, AStageWhoseTopIsZeroEndsOnTheFirstStepAfterItsWait)
{
    // Replaces the fixture's points so that the goals stage has 0 on both sides, while the result
    // stage before it still has something to fill.
    award(0, 25, 0, 0, 0, 25);
    award(1, 25, 0, 0, 0, 25);
    FE_setScreenHandler(8, nullptr);
    awardsfrom("SC08");
    const Sc72State* s = SC72_state();
    // A draw: both 25 in the result award.
    EXPECT_EQ(s->values[0][0], 25);
    EXPECT_EQ(s->values[1][0], 25);
    // Stops at the very step that enters stage 1, so the wait measured below starts from there.
    for (int i = 0; i < 200 && s->stage < 1; i++) {
        ticks(3);
        send(FEMSG_TICK_SCREEN, nullptr);
    }
    ASSERT_EQ(s->stage, 1);
    EXPECT_EQ(s->top, 0);
    // The goals stage (0 both): its wait of 6 ticks, then one step ends it.
    ticks(5);
    // Five of the six ticks have passed, so this step must change nothing. The sixth tick then
    // lets a single step end the stage, as there is no bar to grow.
    send(FEMSG_TICK_SCREEN, nullptr);
    EXPECT_EQ(s->stage, 1);
    ticks(1);
    send(FEMSG_TICK_SCREEN, nullptr);
    EXPECT_EQ(s->stage, 2);
}

TEST(LastStats, PossessionSharesTheirRemainderAndNobodyOnTheBallGivesNothing)
{
    EXPECT_EQ(LASTSTATS_value(0, 0, 4), 0);
    // The half length is a divisor, so 0 has to be answered before the division.
    EXPECT_EQ(LASTSTATS_value(600, 0, 0), 0) << "no half length";
    // 2700 a / (60 H) + 900 b / (20 H), over 60.
    EXPECT_EQ(LASTSTATS_value(1600, 160, 4), (1600 * 2700 / 240 + 160 * 900 / 80) / 60);
    LastPossession p{};
    // Three players a side with no time on the ball. The total is 0, so there is nothing to divide
    // by and no remainder to hand out.
    p.count[0] = p.count[1] = 3;
    LASTSTATS_share(&p);
    EXPECT_EQ(p.share[0], 0);
    EXPECT_EQ(p.share[1], 0);
    EXPECT_EQ(LASTSTATS_playerShare(p, 0, 0), 0);
    // Thirds of 100 each: 33 + 33 + 33, the remainder to the lowest index
    // with a value, the home side first at equal indexes.
    p.value[0][1] = 10, p.value[1][1] = 10, p.value[1][2] = 10;
    LASTSTATS_share(&p);
    EXPECT_EQ(p.takerSide, 0);
    EXPECT_EQ(p.takerSlot, 1);
    EXPECT_EQ(p.share[0], 34);
    EXPECT_EQ(p.share[1], 66);
    EXPECT_EQ(LASTSTATS_playerShare(p, 0, 1), 34);
    EXPECT_EQ(LASTSTATS_playerShare(p, 1, 2), 33);
    EXPECT_EQ(LASTSTATS_playerShare(p, 0, 0), 0);
    EXPECT_EQ(LASTSTATS_playerShare(p, 1, 7), 0) << "outside the squad";
    // The away side's index 0 comes before the home side's index 1.
    p.value[1][0] = 5;
    // Now 5, 10, 10 and 10 of 35 give 14, 28, 28 and 28 rounded down, 98 together. The missing two
    // go to the away player at index 0.
    LASTSTATS_share(&p);
    EXPECT_EQ(p.takerSide, 1);
    EXPECT_EQ(p.takerSlot, 0);
    EXPECT_EQ(p.share[0] + p.share[1], 100);
}

TEST(LastStats, ThirdsAlwaysAddUpToAHundred)
{
    // The away side's thirds are counted from the other end: out[0] is home[2] + away[0], out[1]
    // both middles, out[2] home[0] + away[2]. In the fourth case that is 6, 4 and 14 of 24, or 25,
    // 16 and 58 rounded down, and the middle gets the missing one. A negative value, as in the
    // last case, counts as 0.
    struct Case {
        int64_t home[3], away[3];
        int out[3];
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {{1, 1, 1}, {0, 0, 0}, {33, 34, 33}},
        {{0, 0, 7}, {0, 0, 0}, {100, 0, 0}},
        {{5, 3, 2}, {4, 1, 9}, {25, 17, 58}},
        {{2, 0, 0}, {0, 0, 1}, {0, 0, 100}},
        {{-4, 0, 0}, {0, 3, 0}, {0, 100, 0}},
    };
    for (const Case& c : cases) {
        int out[3];
        LASTSTATS_thirds(c.home, c.away, out);
        EXPECT_EQ(out[0], c.out[0]);
        EXPECT_EQ(out[1], c.out[1]);
        EXPECT_EQ(out[2], c.out[2]);
        // With no time anywhere the three stay 0, so the sum is checked only when something was
        // counted.
        if (out[0] || out[1] || out[2]) {
            EXPECT_EQ(out[0] + out[1] + out[2], 100);
        }
    }
    EXPECT_EQ(LASTSTATS_percent(7, 0), 0);
    // 700 / 9 is 77.7, and percentages are cut and not rounded.
    EXPECT_EQ(LASTSTATS_percent(7, 9), 77);
}

TEST_F(AfterMatch, TheTeamsPageShowsShotsPossessionAndThirds)
{
    matchlog.teams[0].stats.shots = 4, matchlog.teams[0].stats.shotsWide = 3;
    matchlog.teams[0].stats.fouls = 5, matchlog.teams[1].stats.bookings = 2;
    // Spread over both teams because the page adds one side's far half to the other's own end. The
    // parts are 40, 50 and 21 of 111.
    matchlog.teams[0].stats.territoryOwnEndHalf = 30, matchlog.teams[1].stats.territoryOtherHalf = 10;
    matchlog.teams[0].stats.territoryMiddle = 50, matchlog.teams[0].stats.territoryOtherHalf = 21;
    // With halves of 4 the ticks become 3000 * 2700 / 240 / 60 = 562 and 1000 * 2700 / 240 / 60 =
    // 187, the values the shares further down are worked out from.
    matchlog.teams[0].ratings[2].possessionTicks = 3000;
    matchlog.teams[1].ratings[4].possessionTicks = 1000;
    FE_enterScreen("SC22");
    // Four shots, three of them wide.
    EXPECT_EQ(text("sh01"), "4");
    EXPECT_EQ(text("ot01"), "1");
    EXPECT_EQ(text("fl01"), "5");
    EXPECT_EQ(text("cd02"), "2");
    EXPECT_EQ(text("gl01"), "2");
    EXPECT_EQ(text("gl02"), "1");
    // 562 and 187 of 749: 75 and 24, the rest to the home player.
    EXPECT_EQ(text("ps01"), "76");
    EXPECT_EQ(text("ps02"), "24");
    EXPECT_EQ(text("PC00"), "36\xA3");   // (30 + 10) / 111
    EXPECT_EQ(text("PC02"), "18\xA3");   // 21 / 111
    // 50 / 111 alone would be 45. The middle is what the other two leave of a hundred, 100 - 36 -
    // 18 = 46.
    EXPECT_EQ(text("PC01"), "46\xA3");
    EXPECT_EQ(FE_getScreen()->highlight, id("BT02"));
    send(FEMSG_SELECTION_RIGHT, "BT01");
    EXPECT_STREQ(FE_getScreen()->name, "SC23");
}

// The fixture's records hold a score but no possession or territory. The middle third must then
// show 0 as well and not the whole hundred that the other two leave.
TEST_F(AfterMatch, NobodyOnTheBallShowsNoPossessionAnywhere)
{
    FE_enterScreen("SC22");
    EXPECT_EQ(text("ps01"), "0");
    EXPECT_EQ(text("ps02"), "0");
    EXPECT_EQ(text("PC00"), "0\xA3");
    EXPECT_EQ(text("PC01"), "0\xA3");
    EXPECT_TRUE(object("pb01")->flags & FEOBJ_HIDDEN);
    FE_changeScreen("SC23");
    EXPECT_EQ(text("ps01"), "0");
}

TEST_F(AfterMatch, ThePlayersPageStepsThroughEachSquadWrapping)
{
    // The first player of the away side, whose column has BT02 as its name. BT04 is the name in
    // the home side's column.
    PlayerRatings& r = matchlog.teams[1].ratings[0];
    r.shots = 5, r.shotsWide = 2, r.goals = 1, r.assists = 1, r.passes = 8, r.completedPasses = 6;
    r.tackles = 3, r.tacklesWon = 1, r.fouls = 2, r.status = RATE_BOOKED;
    FE_enterScreen("SC23");
    EXPECT_EQ(FE_getScreen()->highlight, id("BT03"));
    EXPECT_EQ(SC23_shown(0), 0);
    const PlayerView& first = sides[1].players[0];
    EXPECT_EQ(text("BT02"), std::string(1, first.initial) + "." + first.surname);
    EXPECT_EQ(text("sh02"), "5");
    // Derived from the record: 5 shots less 2 wide are 3 on target, 6 of 8 passes are 75 per cent,
    // and 1 of 3 tackles is 33, rounded down.
    EXPECT_EQ(text("OT02"), "3");
    EXPECT_EQ(text("pa02"), "75");
    EXPECT_EQ(text("ta02"), "33");
    EXPECT_EQ(text("cy01"), "1");
    EXPECT_EQ(text("cr01"), "0");
    // The team names from team list 0 of the match's two teams.
    for (int side = 0; side < 2; side++) {
        TeamView team{};
        ASSERT_TRUE(FCDB_getTeam(&team, side ? 9 : 4));
        EXPECT_EQ(text(side ? "BN02" : "BN01"), std::string(team.name));
    }
    // Two portraits, bound and composed, in different kits.
    ASSERT_NE(FPLAYER_data, nullptr);
    EXPECT_EQ(object("TN00")->f.drawKind, FPLAYER_DRAWKIND);
    EXPECT_EQ(FPLAYER_portrait(0)->composed, 1u);
    EXPECT_EQ(FPLAYER_portrait(1)->awayKit, 1);
    // Left from the first player shows the last; right wraps back.
    send(FEMSG_SELECTION_LEFT, "BT04");
    // The last index is one less than the squad's size. The name checked next is that of player
    // 17, so the squad has 18.
    EXPECT_EQ(SC23_shown(0), MATCHSIDE_squadsize(0) - 1);
    EXPECT_EQ(text("BT04"), std::string(1, sides[0].players[17].initial) + "." + sides[0].players[17].surname);
    send(FEMSG_SELECTION_RIGHT, "BT04");
    EXPECT_EQ(SC23_shown(0), 0);
    send(FEMSG_SELECTION_RIGHT, "BT02");
    EXPECT_EQ(SC23_shown(1), 1);
    // The away side's second player has an empty record, so a 0 here shows that the figures moved
    // on together with the name.
    EXPECT_EQ(text("sh02"), "0");
    // Kept on A, put back on B.
    send(FEMSG_BUTTON_SELECTED, "BT02");
    // A press of A on player 1 marks him as the one to return to. Right goes on to player 2, and B
    // brings back player 1.
    send(FEMSG_SELECTION_RIGHT, "BT02");
    EXPECT_EQ(SC23_shown(1), 2);
    send(FEMSG_BUTTONB_PUSHED, "BT02");
    EXPECT_EQ(SC23_shown(1), 1);
    send(FEMSG_SELECTION_LEFT, "BT01");
    EXPECT_STREQ(FE_getScreen()->name, "SC22");
    EXPECT_EQ(FPLAYER_data, nullptr) << "the portraits go with the page";
}

TEST_F(AfterMatch, APlayerOutsideTheSquadShowsAnEmptyColumn)
{
    // With an empty squad even index 0 is outside it. The page must show an empty column, and a
    // step must stay at 0, as there is no last player to wrap to.
    matchteamsetup[1].squadSize = 0;
    FE_enterScreen("SC23");
    EXPECT_EQ(text("BT02"), "");
    EXPECT_EQ(text("sh02"), "0");
    send(FEMSG_SELECTION_RIGHT, "BT02");
    EXPECT_EQ(SC23_shown(1), 0);
}

// The ways on in a row under the awards, each answering a plain press:
// left and right go between them and never leave the screen; the middle
// one leads to the teams' page (held, its pop-up to the players' page).
TEST_F(AfterMatch, TheWaysOnAreButtonsInARowThatAnswerAPress)
{
    FE_setScreenHandler(5, nullptr);
    awardsfrom("SC05");
    // The row reads BT03, BT02, BT04 from left to right, and the highlight starts on the middle
    // one.
    EXPECT_EQ(FE_getHighlight(), id("BT02"));
    for (const char* b : {"BT02", "BT03", "BT04"}) {
        const FeObject* o = object(b);
        ASSERT_NE(o, nullptr) << b;
        EXPECT_EQ(o->f.controllerSlot, 0) << b << " is on the screen, not in a pop-up";
        EXPECT_EQ(o->f.type, 4) << b;
    }
    EXPECT_EQ(object("BT02")->f.subtype, 9) << "a push button";
    EXPECT_EQ(object("BT02")->f.gotoId, id("SC22"));
    EXPECT_EQ(object("BT95")->f.gotoId, id("SC23"));
    // Direction 2 is left and 3 is right, matching the pad messages sent in the loop. The table
    // covers the steps out from the middle and back to it.
    const struct {
        const char* from;
        int direction;
        const char* to;
    } moves[] = {{"BT02", 2, "BT03"}, {"BT02", 3, "BT04"}, {"BT03", 3, "BT02"}, {"BT04", 2, "BT02"}};
    for (const auto& m : moves) {
        FE_highlightId(id(m.from));
        // An answer of 0 means that the screen has not used the press itself, which leaves the
        // move to the framework. FE_moveHighlight is then asked where that move goes.
        EXPECT_EQ(send(m.direction == 2 ? FEMSG_PAD_LEFT : FEMSG_PAD_RIGHT, m.from), 0) << m.from;
        EXPECT_STREQ(FE_getScreen()->name, "SC72") << m.from;
        EXPECT_EQ(FE_moveHighlight(object(m.from), m.direction), id(m.to)) << m.from;
    }
    EXPECT_EQ(send(FEMSG_PAD_UP, "BT02"), 0);
    EXPECT_STREQ(FE_getScreen()->name, "SC72");
}

// Continue and Save and Continue lead to the hub of the game mode; a
// friendly's save writes the save image (the users' records), and a
// friendly's hub is the main menu.
TEST_F(AfterMatch, ContinueLeadsToTheModesHubAndAFriendlysSaveWritesTheSaveFile)
{
    EXPECT_STREQ(SC72_nextScreen(GAMEMODE_SEASON), "SC58");
    EXPECT_STREQ(SC72_nextScreen(GAMEMODE_CUSTOMCUP), "SC07");
    EXPECT_STREQ(SC72_nextScreen(GAMEMODE_FRIENDLY), "SC01");
    static int written;
    // The save calls this hook, so counting its calls counts the saves. It is global and is
    // therefore taken out again at the end.
    loadsavebeforerename = [] { written++; };
    // Loads the save image into memory, which the save made by BT03 needs. It is freed on the
    // test's last line.
    ASSERT_NE(LOADSAVE_readSaveFile(), nullptr);
    FE_setScreenHandler(1, nullptr);
    FE_setScreenHandler(5, nullptr);
    // BT04 goes on without saving and BT03 saves once before it goes on. Both end on the same
    // screen, so the count is what tells them apart.
    const struct {
        const char* button;
        int writes;
    } cases[] = {{"BT04", 0}, {"BT03", 1}};
    for (const auto& c : cases) {
        written = 0;
        awardsfrom("SC05");
        // The handler has changed the screen itself, and this answer tells the framework not to
        // follow the button's own way on as well.
        EXPECT_EQ(send(FEMSG_BUTTON_SELECTED, c.button), FEMSG_RETURN_DONT_SELECT_BUTTON);
        EXPECT_STREQ(FE_getScreen()->name, "SC01") << c.button;
        EXPECT_EQ(written, c.writes) << c.button;
    }
    loadsavebeforerename = nullptr;
    EXPECT_TRUE(fs::exists(dir / "data/Save/savefile.bin"));
    LOADSAVE_freeImage();
}

} // namespace
