// The competition's statistics screens with their real handlers on the
// sample data: the player lists (SC28: points, the team-name order of
// equal values, a new sort column from the top, B back to the kept top,
// no goalkeeper), the team list (SC29), the profiles (SC42 raw ratings
// from the set-up, SC43 a goalkeeper's figures and level marks), a user
// team's season record (SC60) and the user record (SC24); the hub and the
// lists entered again and again.
#include <algorithm>
#include <cstring>
#include <filesystem>

#include "Frontend/febase.h"
#include "Frontend/fefocus.h"
#include "Frontend/fenav.h"
#include "Frontend/ferate.h"
#include "Frontend/fesettings.h"
#include "Frontend/fesetup.h"
#include "Frontend/feuser.h"
#include "Frontend/screens/fesc24.h"
#include "Frontend/screens/fesc28.h"
#include "Frontend/screens/fesc42.h"
#include "Frontend/screens/fesc43.h"
#include "Frontend/screens/fesc60.h"
#include "database/fcdbstat.h"
#include "database/loadsave.h"
#include "database/profile.h"
#include "database/season.h"
#include "database/tmng.h"
#include "database/tourn.h"
#include "fetest.h"
#include "system/arena.h"
#include "samplescreens.h"

using namespace fetest;

namespace {

// ---- The values and the order, without a screen ----

StatsEntry entry(const char* surname, const TeamView* team, int rating, int goals, int assists, int saves, int sheets)
{
    // Starting from zero keeps the view's position and the other unset fields at 0. The team is
    // held as a pointer, so the TeamView given must outlive the entry; the value tests pass null
    // where no team is needed.
    StatsEntry e{};
    snprintf(e.view.surname, sizeof e.view.surname, "%s", surname);
    e.team = team;
    e.rating = (uint32_t)rating;
    // The goals go into count, which the value test reads back as the first column of an outfield
    // player.
    e.stats.count = (uint16_t)goals;
    e.stats.assists = (uint16_t)assists;
    e.stats.saves = (uint16_t)saves;
    e.stats.cleanSheets = (uint16_t)sheets;
    return e;
}

TEST(StatsLists, ColumnsAndPointsOfOutfieldPlayersAndGoalkeepers)
{
    // The five figures all differ, so a column that reads the wrong field gives a wrong number.
    // The same entry serves both kinds: as an outfield player it has 3 x 5 + 4 x 2 = 23 points, as
    // a goalkeeper 5 x 3 + 20 = 35.
    const StatsEntry e = entry("A", nullptr, 61, 3, 4, 20, 5);
    struct Case {
        int column, keeper, value;
    } cases[] = {
        {SC28_RATING, 0, 61}, {SC28_FIRST, 0, 3},  {SC28_SECOND, 0, 4}, {SC28_POINTS, 0, 3 * 5 + 4 * 2},
        {SC28_RATING, 1, 61}, {SC28_FIRST, 1, 20}, {SC28_SECOND, 1, 5}, {SC28_POINTS, 1, 5 * 3 + 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SC28_value(&e, c.column, c.keeper), c.value) << c.column << " keeper " << c.keeper;
}

TEST(StatsLists, LargestFirstAndEqualValuesInTeamNameOrder)
{
    // Four entries tie at rating 50 and come in as Rovers, Athletic, Albion, Albion, so leaving
    // them in input order would fail. B1 and B2 share a team; the checks look at the team's name
    // there and leave the order of those two open.
    TeamView teams[3]{};
    strcpy(teams[0].name, "Rovers");
    strcpy(teams[1].name, "Athletic");
    strcpy(teams[2].name, "Albion");
    StatsEntry e[6] = {entry("R1", &teams[0], 50, 2, 0, 0, 0), entry("A1", &teams[1], 50, 2, 0, 0, 0),
                       entry("B1", &teams[2], 50, 2, 0, 0, 0), entry("Top", &teams[0], 70, 0, 5, 0, 0),
                       entry("Low", &teams[1], 10, 0, 0, 0, 0), entry("B2", &teams[2], 50, 2, 0, 0, 0)};
    StatsEntry* list[6];
    for (int i = 0; i < 6; i++)
        list[i] = &e[i];
    SC28_sortEntries(list, 6, SC28_RATING, 0);
    EXPECT_STREQ(list[0]->view.surname, "Top");
    EXPECT_STREQ(list[1]->team->name, "Albion");
    EXPECT_STREQ(list[2]->team->name, "Albion");
    EXPECT_STREQ(list[3]->team->name, "Athletic");
    EXPECT_STREQ(list[4]->team->name, "Rovers");
    EXPECT_STREQ(list[5]->view.surname, "Low");
    // Points: 2 x 5 = 10 ties with 5 x 2 = 10; Athletic before Rovers.
    SC28_sortEntries(list, 6, SC28_POINTS, 0);
    // Five of the six entries have 10 points and Low has 0, so comparing neighbours covers both
    // the falling values and the run of ties.
    for (int i = 0; i + 1 < 6; i++) {
        const int a = SC28_value(list[i], SC28_POINTS, 0), b = SC28_value(list[i + 1], SC28_POINTS, 0);
        ASSERT_GE(a, b);
        // Names are compared within a tie alone: Low belongs to Athletic and rightly comes last,
        // behind teams with later names.
        if (a == b) {
            EXPECT_LE(strcmp(list[i]->team->name, list[i + 1]->team->name), 0);
        }
    }
}

TEST(StatsLists, WinPercentTruncatesAndIsZeroWithoutMatches)
{
    // 2 of 3 is 66.7 and 1 of 6 is 16.7, which tell cutting off from rounding. The row with 0
    // played must give 0 without dividing.
    struct Case {
        int played, won, percent;
    } cases[] = {{3, 2, 66}, {0, 0, 0}, {7, 7, 100}, {6, 1, 16}};
    for (const Case& c : cases) {
        TableRow row{};
        row.played = (uint8_t)c.played;
        row.won = (uint8_t)c.won;
        EXPECT_EQ(SC29_winPercent(&row), c.percent) << c.won << "/" << c.played;
    }
    // A missing table row counts as no matches.
    EXPECT_EQ(SC29_winPercent(nullptr), 0);
}

TEST(StatsLists, PerMatchValuesAndPercentages)
{
    // At most one decimal is written, and none for a whole result: 6 in 2 matches is "3", not
    // "3.0", and 17 in 4 is 4.25, written "4.2". With 0 played the text is "0" whatever the value.
    struct Case {
        int value, played;
        const char* text;
    } cases[] = {{5, 2, "2.5"}, {6, 2, "3"}, {0, 2, "0"}, {5, 0, "0"}, {1, 3, "0.3"}, {17, 4, "4.2"}};
    for (const Case& c : cases) {
        char out[12];
        SC60_perMatch(out, sizeof out, c.value, c.played);
        EXPECT_STREQ(out, c.text) << c.value << "/" << c.played;
    }
    char out[12];
    // The share is the second figure out of the sum of both: 5 and 15 give 15 of 20, so 75. A zero
    // on either side gives 0. The byte 0xA3 closes a percentage text.
    SC60_percent(out, sizeof out, SC60_keptOut(0, 40));
    EXPECT_STREQ(out, "0\xA3") << "nothing let in";
    EXPECT_EQ(SC60_keptOut(5, 15), 75);
    EXPECT_EQ(SC60_keptOut(3, 0), 0);
}

TEST(UserRecord, TimesAndDistances)
{
    char out[16];
    // The part after the colon is padded to two digits, so 65 is 1 x 60 + 5 and reads "1:05".
    // SC24_minutes uses the same form one unit up, 125 minutes being 2 hours and 5 minutes.
    SC24_goalTime(out, sizeof out, 65);
    EXPECT_STREQ(out, "1:05");
    SC24_goalTime(out, sizeof out, 0);
    EXPECT_STREQ(out, "0:00");
    SC24_minutes(out, sizeof out, 125);
    EXPECT_STREQ(out, "2:05");
    SC24_minutes(out, sizeof out, 600);
    EXPECT_STREQ(out, "10:00");
    // The last argument chooses metres (1) or yards (0). 100 yards are 91.44 metres and the
    // fraction is dropped.
    SC24_distance(out, sizeof out, 100, 1);
    EXPECT_STREQ(out, "91 MTR");
    SC24_distance(out, sizeof out, 100, 0);
    EXPECT_STREQ(out, "100 YDS");
    SC24_distance(out, sizeof out, 0, 1);
    EXPECT_STREQ(out, "0 MTR");
    // The surname is passed with the size of its field. A space as initial leaves out both the
    // letter and the dot, and an empty surname gives an empty text even when there is an initial.
    const char surname[18] = "Blake";
    SC24_scorer(out, sizeof out, 'J', surname, sizeof surname);
    EXPECT_STREQ(out, "J.Blake");
    SC24_scorer(out, sizeof out, ' ', surname, sizeof surname);
    EXPECT_STREQ(out, "Blake");
    SC24_scorer(out, sizeof out, 'J', "", 1);
    EXPECT_STREQ(out, "");
}

// ---- The screens in a season ----

struct Statistics : SeasonScreens {
    void SetUp() override
    {
        SeasonScreens::SetUp();
        nameusers({"U0", "U1", "U2", "U3"});
    }
    void TearDown() override
    {
        // These flags are globals that outlive the test; a value left behind by a profile opened
        // from the set-up would change the ratings of the tests that follow.
        FE_rawRating = 0;
        FE_setupDone = 0;
        SeasonScreens::TearDown();
    }
    // The screen entered, the one before left and purged first (as a
    // change does).
    bool entered = false;
    // Plays the part of a screen change by hand: the old screen gets its exit message, then its
    // purge message, and then the new one is entered. Tests that need the real change, with its
    // way back, call FE_changeScreen instead.
    void go(const char* name)
    {
        // The entered flag is tested before the name, so the first call of a test sends nothing to
        // a screen this fixture did not open.
        if (ScreenState* s = FE_getScreen(); entered && s->name[0]) {
            FE_callHandler(s, FEMSG_EXIT, 0);
            FE_callHandler(s, FEMSG_PURGE, 0);
        }
        entered = true;
        FE_enterScreen(name);
    }
    // A season with team list 0's fourth team the user's, started on its
    // hub.
    void season()
    {
        // The mode and the team's mark must be set before SC58 is entered, because entering the
        // hub is what creates the season from them.
        FE_setGameMode(GAMEMODE_SEASON);
        feseason.chosenMarks[3] = 1;
        go("SC58");
        ASSERT_TRUE(SEASON_isCreated());
    }
    // The shape is stored as an id; turning it back into its name lets a failed check print
    // something readable. The object must exist, unlike in the two helpers below.
    static std::string shape(const char* name) { return FE_idToName(object(name)->f.shape); }
    static int number(const char* name)
    {
        // textId holds a plain number just when FEOBJ_NUMBER is set; otherwise it may be the id of
        // a text. A missing object or one without the flag gives -1, which no expected figure
        // equals.
        const FeObject* o = object(name);
        return o && (o->flags & FEOBJ_NUMBER) ? o->f.textId : -1;
    }
    static std::string literal(const char* name)
    {
        const FeObject* o = object(name);
        return o && o->literalText ? o->literalText : "";
    }
};

// In both screen lists index 0 is the outfield players and index 1 the goalkeepers. The outfield
// rows begin at 00 and the goalkeepers' at 05, which is why NM05 shows rank 1 again.
TEST_F(Statistics, TheListsHoldTheCompetitionsPlayersSortedByRating)
{
    season();
    go("SC28");
    const Sc28Lists* l = SC28_lists();
    ASSERT_NE(l, nullptr);
    // Both lists must be longer than their visible rows, or there would be nothing to scroll to
    // and the lower arrow RR01 would rightly be hidden.
    ASSERT_GT(l->count[0], 5);
    ASSERT_GT(l->count[1], 4);
    // Keepers only in their list; each list largest first.
    for (int k = 0; k < 2; k++)
        for (int i = 0; i < l->count[k]; i++) {
            // Position 0 is the goalkeeper. Comparing the two truths checks both directions at
            // once: no goalkeeper in list 0 and nobody else in list 1.
            EXPECT_EQ(PV_position(&l->list[k][i]->view) == 0, k == 1);
            if (i) {
                EXPECT_GE(l->list[k][i - 1]->rating, l->list[k][i]->rating);
            }
        }
    // The rows: rank, name, the rating column marked.
    EXPECT_EQ(number("NM00"), 1);
    EXPECT_EQ(number("SR00"), (int)l->list[0][0]->rating);
    EXPECT_EQ(number("NM05"), 1);
    // The column sorted by takes the shape pi02; the others keep their plain shapes, pr01 or dp01.
    EXPECT_EQ(shape("SR00"), "pi02");
    EXPECT_EQ(shape("GL00"), "dp01");
    EXPECT_EQ(shape("AS00"), "pr01");
    char name[40];
    SC28_playerName(name, sizeof name, l->list[0][0]->view);
    EXPECT_EQ(literal("PL00"), name);
    EXPECT_EQ(shape("PL00"), l->list[0][0]->userTeam ? "rd01" : "bk01");
    EXPECT_TRUE(object("RR00")->flags & FEOBJ_HIDDEN) << "at the top";
    EXPECT_FALSE(object("RR01")->flags & FEOBJ_HIDDEN);
}

TEST_F(Statistics, ANewSortColumnStartsAtTheTopAndBReturnsToTheKeptTop)
{
    season();
    go("SC28");
    const Sc28Lists* l = SC28_lists();
    ASSERT_NE(l, nullptr);
    // Scroll the outfield list with its list button selected.
    send(FEMSG_BUTTON_SELECTED, "BT05");
    EXPECT_EQ(shape("OX00"), "SM01");
    for (int i = 0; i < 3; i++)
        send(FEMSG_SELECTION_DOWN, "BT05");
    // top is the index of the entry in the first row, and the rank shown is one more: after three
    // steps down row 00 shows 4.
    EXPECT_EQ(l->top[0], 3);
    EXPECT_EQ(number("NM00"), 4);
    send(FEMSG_SELECTION_UP, "BT05");
    EXPECT_EQ(l->top[0], 2);
    // B: back where the list stood when the button was selected.
    send(FEMSG_BUTTONB_PUSHED, "BT05");
    EXPECT_EQ(l->top[0], 0);
    // -1 means that no top is kept, as the list button has been let go; OX00 falls back to its
    // unselected shape with it.
    EXPECT_EQ(l->savedTop[0], -1);
    EXPECT_EQ(shape("OX00"), "SM00");
    // Scrolled, then a new column: the top; B keeps the new top.
    for (int i = 0; i < 4; i++)
        send(FEMSG_SELECTION_DOWN, "BT05");
    // A sort button both re-sorts and selects the list. The top to go back to is therefore kept
    // after the jump to 0, and the step down followed by B below ends at 0 and not at the older
    // position.
    send(FEMSG_BUTTON_SELECTED, "BT09");
    EXPECT_EQ(l->sort[0], SC28_POINTS);
    EXPECT_EQ(l->top[0], 0);
    EXPECT_EQ(shape("OX04"), "SM01");
    EXPECT_EQ(shape("PP00"), "pi02");
    EXPECT_EQ(shape("SR00"), "pr01");
    for (int i = 0; i + 1 < l->count[0]; i++)
        EXPECT_GE(SC28_value(l->list[0][i], SC28_POINTS, 0), SC28_value(l->list[0][i + 1], SC28_POINTS, 0));
    send(FEMSG_SELECTION_DOWN, "BT09");
    send(FEMSG_BUTTONB_PUSHED, "BT09");
    EXPECT_EQ(l->top[0], 0);
    // The goalkeepers' list scrolls on its own and stops at its end.
    send(FEMSG_BUTTON_SELECTED, "BT12");
    for (int i = 0; i < l->count[1] + 3; i++)
        send(FEMSG_SELECTION_DOWN, "BT12");
    // Four goalkeeper rows are visible, so the last possible top is the count less 4. With 20
    // goalkeepers, for example, the 23 presses stop at 16 and the last row stays filled.
    EXPECT_EQ(l->top[1], l->count[1] - 4);
    EXPECT_EQ(l->top[0], 0);
    EXPECT_TRUE(object("RR03")->flags & FEOBJ_HIDDEN) << "at the bottom";
    EXPECT_FALSE(object("RR02")->flags & FEOBJ_HIDDEN);
}

TEST_F(Statistics, ACompetitionWithoutGoalkeepersShowsTheEmptyText)
{
    season();
    // Every keeper of the competition plays outfield.
    Competition* c = FE_getCompetitionSlot(0);
    const int n = TOURN_getGroupSize(c, 0, 0);
    for (int t = 0; t < n; t++) {
        TeamView team{};
        ASSERT_TRUE(FCDB_getTeam(&team, TOURN_getTableRow(c, 0, 0, t)->team));
        for (int i = 0; i < team.squadCount; i++) {
            PlayerView p{};
            ASSERT_TRUE(FCDB_getPlayer(&p, team.squad[i]));
            if (PV_position(&p) == 0) {
                // The view is a local copy, so the new position has to be put back into the
                // database before it counts.
                p.position = 1;
                ASSERT_TRUE(FCDB_putPlayer(&p, team.squad[i]));
            }
        }
    }
    go("SC28");
    const Sc28Lists* l = SC28_lists();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->count[1], 0);
    EXPECT_EQ(object("NA01")->f.textId, 213);
    // Controller 14 shows the text for no goalkeepers in place of controllers 7 to 10, which go
    // off with the empty list.
    EXPECT_TRUE(FE_isControllerEnabled(14));
    for (int slot = 7; slot <= 10; slot++)
        EXPECT_FALSE(FE_isControllerEnabled(slot)) << slot;
    EXPECT_FALSE(FE_isControllerEnabled(13)) << "the outfield list is not empty";
    EXPECT_TRUE(object("RR02")->flags & FEOBJ_HIDDEN);
    EXPECT_TRUE(object("RR03")->flags & FEOBJ_HIDDEN);
}

TEST_F(Statistics, TheSquadListFollowsTheUserTeamSelector)
{
    // The common helper marks a single team, so this test sets up its own season with two marks.
    FE_setGameMode(GAMEMODE_SEASON);
    feseason.chosenMarks[3] = 1;
    feseason.chosenMarks[6] = 2;
    go("SC58");
    ASSERT_EQ(SEASON_getUserTeamCount(), 2);
    go("SC61");
    const Sc28Lists* l = SC28_lists();
    ASSERT_NE(l, nullptr);
    // A step of 0 reads the current user team without moving to another.
    const int first = SEASON_stepUserTeam(0);
    for (int k = 0; k < 2; k++)
        for (int i = 0; i < l->count[k]; i++)
            EXPECT_EQ(l->list[k][i]->team->id, first);
    EXPECT_EQ(object("BT01")->f.type, 4);
    // Selecting the button first is what gives B a team to return to. The same list pointer is
    // read after the step and after B, so the lists must be refilled in place when the team
    // changes.
    send(FEMSG_BUTTON_SELECTED, "BT01");
    send(FEMSG_SELECTION_RIGHT, "BT01");
    EXPECT_NE(SEASON_stepUserTeam(0), first);
    EXPECT_EQ(l->list[0][0]->team->id, SEASON_stepUserTeam(0));
    send(FEMSG_BUTTONB_PUSHED, "BT01");
    EXPECT_EQ(SEASON_stepUserTeam(0), first);
    EXPECT_EQ(l->list[0][0]->team->id, first);
    char name[32];
    SEASON_getTeamName(name, first);
    EXPECT_EQ(literal("BT01"), name);
}

// The room of the lists' pointer blocks: the competition's goalkeepers'
// as many as its outfield players', a squad's as many as its goalkeeper
// entries.
TEST_F(Statistics, TheGoalkeepersPointerListsHaveTheirRoom)
{
    season();
    const struct {
        const char* screen;
        int outfield, keepers;
    } cases[] = {{"SC28", SC28_PLAYERS, SC28_PLAYERS}, {"SC61", SC28_PLAYERS, SC28_KEEPERS}};
    for (const auto& c : cases) {
        go(c.screen);
        const Sc28Lists* l = SC28_lists();
        ASSERT_NE(l, nullptr) << c.screen;
        // Finds the arena block behind a list by its user pointer and works out how many pointers
        // fit. Eight bytes of the block's size are not room for entries: with 8-byte pointers a
        // block of 88 holds 10. No matching block gives -1, which fails the check.
        auto room = [](const void* list) {
            for (int i = 0; i < ARENA_state().lowcount; i++)
                if (ARENA_block(i).inuse && ARENA_block(i).user == list)
                    return (int)((ARENA_block(i).size - 8) / sizeof(StatsEntry*));
            return -1;
        };
        EXPECT_EQ(room(l->list[0]), c.outfield) << c.screen;
        EXPECT_EQ(room(l->list[1]), c.keepers) << c.screen;
    }
}

TEST_F(Statistics, TheTeamListSortsByTheChosenColumn)
{
    season();
    go("SC29");
    const Sc29List* l = SC29_list();
    ASSERT_NE(l, nullptr);
    // The list holds one entry for each table row of the competition's first group.
    ASSERT_EQ(l->count, TOURN_getGroupSize(FE_getCompetitionSlot(0), 0, 0));
    for (int i = 0; i + 1 < l->count; i++)
        EXPECT_GE(l->list[i]->rating, l->list[i + 1]->rating);
    EXPECT_EQ(number("SR00"), (int)l->list[0]->rating);
    EXPECT_EQ(literal("PL00"), l->list[0]->view.name);
    send(FEMSG_BUTTON_SELECTED, "OP00");
    send(FEMSG_SELECTION_DOWN, "OP00");
    send(FEMSG_SELECTION_DOWN, "OP00");
    EXPECT_EQ(l->top, 2);
    // A new column works as in the player lists: the top goes back to 0, and both the mark and the
    // selected look move to the new column.
    send(FEMSG_BUTTON_SELECTED, "OP02");
    EXPECT_EQ(l->sort, 1);
    EXPECT_EQ(l->top, 0);
    EXPECT_EQ(shape("AS00"), "pi02");
    EXPECT_EQ(shape("OX02"), "SM01");
}

TEST_F(Statistics, TheTeamProfileFromTheSetUpShowsRawRatings)
{
    go("SC50");
    // The focus names the team the profile will show, so it is set before the change to SC42.
    // Coming from the set-up screen SC50 is what switches the raw ratings on.
    FE_teamFocus = TeamFocus{5, 1, 0};
    ASSERT_EQ(FE_changeScreen("SC42"), 1);
    ASSERT_EQ(screen(), "SC42");
    EXPECT_EQ(FE_rawRating, 1);
    TeamView team{};
    ASSERT_TRUE(FCDB_getTeam(&team, 5));
    EXPECT_EQ(literal("bk00"), team.name);
    // The best player's rating and the lines' averages, from raw ratings.
    int best = 0, sum[4] = {}, count[4] = {};
    // The expected figures are worked out while SC42 is still open and FE_rawRating is 1, so that
    // the test and the screen rate the players alike.
    for (int i = 0; i < team.squadCount; i++) {
        PlayerView p{};
        ASSERT_TRUE(FCDB_getPlayer(&p, team.squad[i]));
        const int r = FE_ratePlayer(p.id);
        best = std::max(best, r);
        sum[SC28_group(PV_position(&p))] += r;
        count[SC28_group(PV_position(&p))]++;
    }
    EXPECT_EQ(number("ST14"), best);
    for (int g = 0; g < 4; g++) {
        // The averages drop the fraction, 60 and 61 giving 60, and a line without players must
        // give 0 without dividing.
        EXPECT_EQ(SC42_average(g), count[g] ? sum[g] / count[g] : 0) << g;
        char name[16];
        snprintf(name, sizeof name, "pr%02d", g + 1);
        EXPECT_EQ(number(name), SC42_average(g));
    }
    // B goes back; leaving ends the raw ratings.
    send(FEMSG_BUTTONB_PUSHED, "BT01");
    EXPECT_EQ(screen(), "SC50");
    EXPECT_EQ(FE_rawRating, 0);
}

TEST_F(Statistics, AGoalkeepersProfileShowsSavesAndCleanSheets)
{
    season();
    const int team = SEASON_stepUserTeam(0);
    TeamView v{};
    ASSERT_TRUE(FCDB_getTeam(&v, team));
    int keeper = -1, outfield = -1;
    // The last goalkeeper and the last outfield player of the squad are taken; -1 is left if there
    // is none of a kind.
    for (int i = 0; i < v.squadCount; i++) {
        PlayerView p{};
        ASSERT_TRUE(FCDB_getPlayer(&p, v.squad[i]));
        (PV_position(&p) == 0 ? keeper : outfield) = p.id;
    }
    ASSERT_GE(keeper, 0);
    ASSERT_GE(outfield, 0);
    // Both players get the same record, so the position alone decides the labels and figures. The
    // goalkeeper shows 7 saves, 2 clean sheets and 2 x 3 + 7 = 13 points, the outfield player 3, 4
    // and 23.
    struct Case {
        int player;
        int label3, label4;
        int first, second, points;
    } cases[] = {{keeper, 184, 97, 7, 2, 2 * 3 + 7}, {outfield, 39, 1689, 3, 4, 3 * 5 + 4 * 2}};
    for (const Case& c : cases) {
        PlayerStatsView s{};
        // The returned position is handed back when the record is stored, so the changed figures
        // go to the place they were read for.
        const int at = FCDB_getPlayerStats(&s, c.player);
        s.team = (uint16_t)team;
        s.count = 3;
        s.assists = 4;
        s.saves = 7;
        s.cleanSheets = 2;
        ASSERT_TRUE(FCDB_putPlayerStats(&s, c.player, at));
        FE_playerFocus = PlayerFocus{(uint16_t)c.player, 1, 0, 0, (uint16_t)team};
        FE_teamFocus = TeamFocus{(uint16_t)team, 1, 0};
        go("SC43");
        EXPECT_EQ(object("ta03")->f.textId, c.label3);
        EXPECT_EQ(object("ta04")->f.textId, c.label4);
        EXPECT_EQ(number("pr01"), c.first);
        EXPECT_EQ(number("dp01"), c.second);
        EXPECT_EQ(number("pr02"), c.points);
        EXPECT_EQ(number("ST03"), FE_ratePlayer(c.player));
    }
}

TEST_F(Statistics, LevelMarksShowTheBandAndTheMarksIntoIt)
{
    season();
    go("SC43");
    // The values hit both ends and the middle of the three bands: 1 to 5 is SM02, 6 to 10 SM01 and
    // 11 to 15 SM00. The marks shown are the steps into the band, so 13 gives 13 - 10 = 3 marks of
    // SM00, and 0 shows none.
    const uint8_t values[SC43_ATTRIBUTES] = {0, 1, 5, 6, 10, 11, 15, 3, 8, 13};
    SC43_showLevelMarks(values);
    const struct {
        int a, shown;
        const char* shape;
    } cases[] = {{0, 0, nullptr}, {1, 1, "SM02"}, {2, 5, "SM02"}, {3, 1, "SM01"}, {4, 5, "SM01"},
                 {5, 1, "SM00"},  {6, 5, "SM00"}, {7, 3, "SM02"}, {8, 3, "SM01"}, {9, 3, "SM00"}};
    for (const auto& c : cases)
        for (int k = 0; k < 5; k++) {
            char name[8];
            snprintf(name, sizeof name, "S%d0%d", c.a, k);
            const FeObject* o = object(name);
            ASSERT_NE(o, nullptr) << name;
            EXPECT_EQ(!(o->flags & FEOBJ_HIDDEN), k < c.shown) << name;
            // The shape is checked on the hidden marks too, since all five take the band's shape.
            // Level 0 has no band, so there the hiding alone counts.
            if (c.shape) {
                EXPECT_EQ(shape(name), c.shape) << name;
            }
        }
}

TEST_F(Statistics, SeededGainsAreTheGrowthOverTheScaledAttributes)
{
    season();
    const int team = SEASON_stepUserTeam(0);
    TeamView v{};
    ASSERT_TRUE(FCDB_getTeam(&v, team));
    const int player = v.squad[1];
    SC43_seedGains(player);
    PlayerView grown{}, base{};
    ASSERT_TRUE(FCDB_getPlayer(&grown, player));
    // The copy is taken before the rating below, which raises the attributes inside grown; base
    // must keep the values without growth.
    base = grown;
    const Fixture* f = TOURN_getCurrentFixture(FE_getCompetition());
    ASSERT_NE(f, nullptr);
    // The fixture's date is packed: the low two bits of date are one argument and the five bits
    // above them another. A date of 46, for example, splits into 11 and 2.
    FCDB_ratePlayer(&grown, (f->date >> 2) & 31, f->serialMonth >> 12, f->date & 3);
    FCDB_scaleAttributes(&base);
    PlayerGains g{};
    TOURN_getPlayerGains(&g, player);
    for (int k = 0; k < SC43_ATTRIBUTES; k++) {
        // Two gains share a byte, the even attribute in the low four bits and the odd one in the
        // high four. For k = 5 that is the high half of byte 2.
        const int gain = (g.gains[k / 2] >> (k % 2 ? 4 : 0)) & 15;
        // Four bits hold 0 to 15, so a fall from 9 to 7 is stored as 0 and a larger rise as 15.
        EXPECT_EQ(gain, std::clamp(grown.attributes[SC43_SHOWN[k]] - base.attributes[SC43_SHOWN[k]], 0, 15)) << k;
    }
    // The profile adds them to the scaled attributes.
    FE_playerFocus = PlayerFocus{(uint16_t)player, 1, 0, 0, (uint16_t)team};
    go("SC43");
    const uint8_t* shown = SC43_values();
    ASSERT_NE(shown, nullptr);
    for (int k = 0; k < SC43_ATTRIBUTES; k++) {
        const int gain = (g.gains[k / 2] >> (k % 2 ? 4 : 0)) & 15;
        // The sum is capped at 15 as well: a scaled 12 with a gain of 5 shows 15.
        EXPECT_EQ(shown[k], std::min(15, base.attributes[SC43_SHOWN[k]] + gain)) << k;
    }
}

TEST_F(Statistics, TheSeasonRecordShowsTheUserTeamsFigures)
{
    season();
    const int team = SEASON_stepUserTeam(0);
    go("SC60");
    EXPECT_EQ(number("PA02"), TOURN_getPlayed(team));
    EXPECT_EQ(number("st03"), FE_rateTeam(team));
    // Nothing played yet: every per-match value and share is 0.
    EXPECT_EQ(literal("PR01"), "0");
    EXPECT_EQ(literal("PR02"), "0");
    EXPECT_EQ(literal("PR04"), "0\xA3");
    EXPECT_EQ(literal("PR06"), "0\xA3");
    EXPECT_NE(literal("NA01"), "");
    EXPECT_EQ(object("BT01")->f.type, FEOBJ_DISABLED) << "one user team";
    EXPECT_TRUE(object("AR00")->flags & FEOBJ_HIDDEN);
    // The team focus is written on the screen's tick, so one has to be sent before it is checked.
    send(FEMSG_TICK_SCREEN, nullptr);
    EXPECT_EQ(FE_teamFocus.team, team);
}

TEST_F(Statistics, TheUserRecordShowsTheChosenProfile)
{
    // Profiles are cleared first, so that none left in use by the sample data decides which slot
    // is shown.
    for (int n = 0; n < 4; n++)
        memset(FE_getUserProfile(0, n), 0, sizeof(UserProfile));
    // No profile in use: slot 0.
    go("SC24");
    EXPECT_EQ(SC24_shownSlot(), 0);
    EXPECT_EQ(literal("PR04"), "0\xA3");
    EXPECT_EQ(literal("PR10"), "0-0");
    // Slot 2 is filled while SC24 is open; the screen picks its slot on entry, so it is entered
    // again below. Of 4 played, 3 won and 0 lost, one match is left over for PR02 and the win
    // share is 75.
    UserProfile* p = FE_getUserProfile(0, 2);
    strcpy(p->name, "KES");
    p->inUse = 1;
    p->played = 4;
    p->won = 3;
    p->lost = 0;
    p->fastestGoal = 65;
    p->fastestInitial = 'T';
    strcpy(p->fastestSurname, "Wren");
    strcpy(p->fastestTeam, "Rovers");
    p->minutes = 125;
    // A zero count takes up no honours line. The league titles are skipped and the 2 wins move up
    // to the first line, leaving the second one empty.
    p->leagueTitles = 0;
    p->kind17Wins = 2;
    go("SC24");
    EXPECT_EQ(SC24_shownSlot(), 2);
    EXPECT_EQ(literal("BT02"), "KES");
    EXPECT_EQ(literal("PR02"), "1");
    EXPECT_EQ(literal("PR04"), "75\xA3");
    EXPECT_EQ(literal("PR08"), "1:05");
    EXPECT_EQ(literal("tm00"), "T.Wren");
    EXPECT_EQ(literal("tm01"), "Rovers");
    EXPECT_EQ(literal("PR11"), "2:05");
    // The first honours line is the first non-zero count's.
    EXPECT_EQ(object("pg01")->f.textId, 104);
    EXPECT_EQ(literal("PR12"), "2");
    EXPECT_EQ(literal("eu01"), "");
    // The panel's answers: another slot, then the shown one deleted.
    FE_callHandler(FE_getScreen(), FEMSG_POPUP_OPTION2, 4);
    EXPECT_EQ(SC24_shownSlot(), 0);
    // Slot 0 is the shown one here. Once it is deleted the screen falls back to slot 2, the one
    // profile in use.
    FE_callHandler(FE_getScreen(), FEMSG_POPUP_OPTION1, 0);
    EXPECT_EQ(SC24_shownSlot(), 2);
}

// The user teams' hub leads to the user record, which goes back there
// (the main menu would end the season).
TEST_F(Statistics, TheUserRecordFromTheUserTeamsHubGoesBackThere)
{
    season();
    go("SC59");
    ASSERT_NE(object("BT16"), nullptr);
    EXPECT_EQ(object("BT16")->f.gotoId, id("SC24"));
    EXPECT_EQ(object("BT13")->f.down, id("BT16"));
    ASSERT_EQ(FE_changeScreen("SC24"), 1);
    EXPECT_EQ(object("BT01")->f.gotoId, id("SC59"));
    // The way back is chosen when SC24 is entered, so the mode is changed before the screen is
    // opened again.
    FE_setGameMode(GAMEMODE_FRIENDLY);
    go("SC24");
    EXPECT_EQ(object("BT01")->f.gotoId, id("SC01")) << "outside a competition";
}

} // namespace

namespace {

// The arena's low-end blocks in use and their bytes, and the process's
// open descriptors.
struct Held {
    int blocks = 0;
    uint64_t bytes = 0;
    int descriptors = 0;
    // The defaulted comparison takes in all three counts, so a difference in blocks, bytes or
    // descriptors alone already fails the check.
    bool operator==(const Held&) const = default;
};

Held held()
{
    Held h;
    for (int i = 0; i < ARENA_state().lowcount; i++)
        if (ARENA_block(i).inuse) {
            h.blocks++;
            h.bytes += ARENA_block(i).size;
        }
    // Walking the folder opens a descriptor of its own, which is listed too. It adds the same to
    // both measurements and drops out of the comparison.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        h.descriptors++;
    return h;
}

// The hub and the player lists entered in turn, more times than the
// arena's table has blocks and a process has descriptors: each change
// gives back what the screen left took, and the data folder stays the
// current one.
TEST_F(Statistics, EnteringTheHubAndTheListsAgainAndAgainHoldsNoMore)
{
    season();
    // One round trip comes before the first measurement, so that what is taken once and kept does
    // not count as growth. Both measurements are made on SC58, as the two screens hold different
    // amounts.
    ASSERT_EQ(FE_changeScreen("SC28"), 1);
    ASSERT_EQ(FE_changeScreen("SC58"), 1);
    const Held before = held();
    const std::filesystem::path folder = std::filesystem::current_path();
    for (int round = 1; round <= 1100; round++) {
        ASSERT_EQ(FE_changeScreen("SC28"), 1);
        ASSERT_EQ(screen(), "SC28");
        ASSERT_EQ(FE_changeScreen("SC58"), 1);
        ASSERT_EQ(screen(), "SC58");
        const Held now = held();
        // Checking in each round stops at the first one that holds more, and the message then
        // gives the growth of a single trip.
        ASSERT_EQ(now, before) << "round " << round << ": " << now.blocks - before.blocks << " blocks, "
                               << now.descriptors - before.descriptors << " descriptors more";
    }
    EXPECT_EQ(std::filesystem::current_path(), folder);
}

} // namespace
