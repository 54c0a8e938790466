// The team sheet editor (SC16 and the screens that open a view at once)
// with its real handlers and layouts on the sample data, before a match:
// the switcher out of reach for a single team, a line count pressed and
// kept through a reload, the sheet choice, the line-up's exchanges kept on
// leaving the view, and the positions view reopened on its player.
#include <filesystem>
#include <set>

#include "Frontend/febase.h"
#include "Frontend/fefocus.h"
#include "Frontend/screens/fesc16.h"
#include "Frontend/screens/fescreens.h"
#include "Frontend/screens/sc16view.h"
#include "cmn/memstd.h"
#include "database/fcdbview.h"
#include "database/tmng.h"
#include "fetest.h"
#include "samplescreens.h"
#include "platform/hostfs.h"
#include "sampledata.h"
#include "seenlinks.h"
#include "system/ctrl.h"
#include "system/gamefile.h"
#include "testutil.h"

using namespace fetest;

namespace {

struct TeamSheetScreen : SampleScreens {
    void SetUp() override
    {
        SampleScreens::SetUp();
        FE_loadDatabase(1);
        FE_setGameMode(GAMEMODE_FRIENDLY);
        feseason.friendlyTeams[0] = 4;
        feseason.friendlyTeams[1] = 9;
        for (int slot = 0; slot < CTRL_SLOTS; slot++)
            CTRL_setteam(slot, TEAM_NONE);
        CTRL_setteam(0, TEAM_HOME);
        FE_playerFocus = PlayerFocus{};
    }
    void TearDown() override
    {
        if (FE_getScreen()->name[0])
            FE_leaveScreen();
        for (int slot = 0; slot < CTRL_SLOTS; slot++)
            CTRL_setteam(slot, TEAM_NONE);
        FE_unloadDatabase();
        SampleScreens::TearDown();
    }
    static FeObject* obj(const char* name) { return FEOBJ_findObject(id(name)); }
    static std::string text(const char* name)
    {
        const FeObject* o = obj(name);
        return o && o->literalText ? o->literalText : "";
    }
    // The picked eleven of team 4 as the table keeps them.
    static std::vector<int> eleven()
    {
        TeamSheet s{};
        TMNG_autoPickGuarded(&s, 4, 0, 0);
        std::vector<int> ids;
        for (const FormationPlace& p : s.sheets[0].places)
            if (p.used)
                ids.push_back(p.playerId);
        return ids;
    }
    static const FormationSheet& sheet() { return TMNG_state()->sheet.sheets[0]; }
};

} // namespace

TEST_F(TeamSheetScreen, ASingleTeamCannotReachTheSwitcher)
{
    FE_enterScreen("SC16");
    ASSERT_NE(SC16, nullptr);
    EXPECT_EQ(SC16_teamCount(), 1);
    EXPECT_EQ(FE_getScreen()->highlight, id("BT08"));
    const FeObject* b1 = obj("BT01");
    ASSERT_NE(b1, nullptr);
    EXPECT_EQ(b1->f.type, FEOBJ_DISABLED);
    EXPECT_FALSE(FE_isControllerEnabled(13));
    for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o))
        for (uint32_t link : {o->f.up, o->f.down, o->f.left, o->f.right})
            EXPECT_NE(link, id("BT01")) << FE_idToName(o->f.id);
    EXPECT_TRUE(obj("AL01")->flags & FEOBJ_HIDDEN);
    EXPECT_EQ(obj("ML01")->f.shape, FEOBJ_id("MS00"));
    EXPECT_FALSE(text("BT01").empty()) << "the team's name";
}

// On the overview, with one team and with two, as it comes and after each
// view has been opened and closed again: up, down, left and right from
// every button a person can highlight reach the shown button lying that
// way, or nothing (never a hidden list row, no wrapping round).
TEST_F(TeamSheetScreen, OnTheOverviewTheArrowsGoWhereItsButtonsLie)
{
    static const char* const DIRECTIONS[4] = {"up", "down", "left", "right"};
    for (int teams : {1, 2}) {
        CTRL_setteam(1, teams == 2 ? TEAM_AWAY : TEAM_NONE);
        FE_enterScreen("SC16");
        ASSERT_EQ(SC16_teamCount(), teams);
        for (const char* view : {"", "BT02", "BT05", "BT06", "BT07"}) {
            if (*view) {
                send(FEMSG_BUTTON_SELECTED, view);
                ASSERT_NE(SC16_view(), SC16_OVERVIEW) << view;
                send(FEMSG_MENU_SELECTION, "BT24");
                ASSERT_EQ(SC16_view(), SC16_OVERVIEW) << view;
            }
            // The title, the switcher of two teams, the eight buttons and
            // the menu button.
            const std::vector<FeObject*> all = seenlinks::selectables();
            EXPECT_EQ(all.size(), 9u + teams) << view;
            for (const FeObject* o : all)
                for (int d = 0; d < 4; d++) {
                    EXPECT_EQ(seenlinks::linkfault(o, d, seenlinks::linkof(o, d), all), "")
                        << teams << " teams, after " << (*view ? view : "entry") << ": " << FE_idToName(o->f.id)
                        << " " << DIRECTIONS[d];
                }
        }
        FE_leaveScreen();
    }
}

TEST_F(TeamSheetScreen, TwoControllersSwitchBetweenTheirTeams)
{
    CTRL_setteam(1, TEAM_AWAY);
    FE_enterScreen("SC16");
    ASSERT_EQ(SC16_teamCount(), 2);
    EXPECT_TRUE(FE_isControllerEnabled(13));
    TeamView home, away;
    ASSERT_TRUE(TMNG_fetchTeam(&home, 4));
    ASSERT_TRUE(TMNG_fetchTeam(&away, 9));
    EXPECT_EQ(text("BT01"), std::string(home.name, strnlen(home.name, 32)));
    send(FEMSG_SELECTION_RIGHT, "BT01");
    EXPECT_EQ(text("BT01"), std::string(away.name, strnlen(away.name, 32)));
    EXPECT_EQ(SC16->team, 9);
    send(FEMSG_SELECTION_RIGHT, "BT01");
    EXPECT_EQ(SC16->team, 4) << "wraps";
}

// The defence pressed on the overview: raised by one from a neighbour
// line, kept in the table, every player still on a place.
TEST_F(TeamSheetScreen, ADefencePressIsKeptWithTheElevenOnTheirPlaces)
{
    FE_enterScreen("SC16");
    FormationSheet before = sheet();
    TmngFormationModel want = SC16_loadModel(before);
    SC16_pressLine(want, SC16_DEFENCE, SC16_lineLimit(before));
    send(FEMSG_BUTTON_SELECTED, "BT03");
    FE_leaveScreen();
    TeamSheet again{};
    ASSERT_EQ(TMNG_autoPickGuarded(&again, 4, 0, 0), 1);
    const TmngFormationModel got = SC16_loadModel(again.sheets[0]);
    EXPECT_EQ(got.defence, want.defence);
    EXPECT_EQ(got.midfield, want.midfield);
    EXPECT_EQ(got.attack, want.attack);
    const std::vector<int> ids = eleven();
    EXPECT_EQ(ids.size(), 11u);
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 11u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0), 0);
    // The numbers shown follow.
    FE_enterScreen("SC16");
    EXPECT_EQ(obj("EN03")->f.textId, want.defence);
    EXPECT_EQ(obj("EN05")->f.textId, want.midfield);
}

TEST_F(TeamSheetScreen, TheSheetChoiceFromTacticTwoGivesOneAndText27)
{
    FE_enterScreen("SC16");
    *TMNG_getSheetTactics(0) = 2;
    send(FEMSG_BUTTON_SELECTED, "BT04");
    EXPECT_EQ(*TMNG_getSheetTactics(0), 1);
    EXPECT_EQ(obj("EN04")->f.textId, 27);
    send(FEMSG_BUTTON_SELECTED, "BT04");
    EXPECT_EQ(obj("EN04")->f.textId, 25);
}

// The line-up: the same row twice forgets it; a picked player exchanged
// with a bench player is kept when the view closes; the diagram's markers
// follow.
TEST_F(TeamSheetScreen, TheLineupExchangesAPickedPlayerWithABenchPlayer)
{
    const std::vector<int> before = eleven();
    FE_enterScreen("SC16");
    send(FEMSG_BUTTON_SELECTED, "BT02");
    ASSERT_EQ(SC16_view(), SC16_LINEUP);
    EXPECT_EQ(FE_getScreen()->highlight, id("PLN0"));
    EXPECT_TRUE(FE_isControllerEnabled(1));
    EXPECT_FALSE(FE_isControllerEnabled(11));
    EXPECT_EQ(SC16->shownCount, 11);
    EXPECT_EQ(obj("BT08")->f.textId, 23);
    const std::string first = text("PLN1");
    send(FEMSG_BUTTON_SELECTED, "PLN1");
    EXPECT_TRUE(SC16->mode & SC16_KEPT);
    EXPECT_TRUE(FE_isControllerEnabled(2)) << "the bench shows";
    EXPECT_EQ(obj("PLN1")->f.right, id("SUN1"));
    send(FEMSG_BUTTON_SELECTED, "PLN1");
    EXPECT_FALSE(SC16->mode & SC16_KEPT);
    EXPECT_EQ(text("PLN1"), first) << "the same row twice changes nothing";
    EXPECT_EQ(TMNG_state()->changed, 0);

    send(FEMSG_BUTTON_SELECTED, "PLN1");
    const std::string benched = text("SUN0");
    const int benchPlayer = TMNG_getPlayerId(0, SC16->benchRow[0]);
    send(FEMSG_BUTTON_SELECTED, "SUN0");
    EXPECT_EQ(TMNG_state()->changed, 1);
    EXPECT_FALSE(FE_isControllerEnabled(2));
    // The new eleven: the bench player among them, the other left out.
    bool shown = false;
    for (int r = 0; r < 11; r++)
        shown |= text(("PLN" + std::string(1, "0123456789A"[r])).c_str()) == benched;
    EXPECT_TRUE(shown) << benched;
    send(FEMSG_MENU_SELECTION, "BT24");
    EXPECT_EQ(SC16_view(), SC16_OVERVIEW);
    EXPECT_EQ(FE_getScreen()->highlight, id("BT02"));
    const std::vector<int> after = eleven();
    EXPECT_NE(std::find(after.begin(), after.end(), benchPlayer), after.end());
    int changed = 0;
    for (size_t i = 0; i < before.size() && i < after.size(); i++)
        changed += before[i] != after[i];
    EXPECT_EQ(changed, 1);
}

// Back from the player profile to the screen named after the view: the
// positions view opens again on the same player.
TEST_F(TeamSheetScreen, ReturningToSC18ReopensThePositionsViewOnTheSamePlayer)
{
    FE_enterScreen("SC16");
    send(FEMSG_BUTTON_SELECTED, "BT06");
    ASSERT_EQ(SC16_view(), SC16_POSITIONS);
    FE_highlightId(id("PLN3"));
    send(FEMSG_TICK_SCREEN, nullptr);
    EXPECT_STREQ(FE_getScreen()->name, "SC18");
    EXPECT_EQ(FE_playerFocus.focusObject, id("PLN3"));
    FE_callHandler(FE_getScreen(), FEMSG_PRE_EXIT, id("SC43"));
    FE_leaveScreen();
    EXPECT_TRUE(FE_playerFocus.valid);
    FE_enterScreen("SC18");
    EXPECT_EQ(SC16_view(), SC16_POSITIONS);
    EXPECT_EQ(FE_getScreen()->highlight, id("PLN3"));
}

// ---- Inside a match ----

#include "database/matchside.h"
#include "match/match.h"
#include "match/squad.h"
#include "match/stat.h"
#include "match/team.h"

namespace {

// Team 4 as a match side 0 of sixteen: the first eleven of its squad on
// the sheet's places, five on the bench, three substitutions allowed.
struct TeamSheetInMatch : TeamSheetScreen {
    TeamView team{};
    PlayerView players[16]{};
    void SetUp() override
    {
        TeamSheetScreen::SetUp();
        MATCHSIDE_clear();
        memset(squads, 0, sizeof squads);
        for (PlayerRecord& p : matchplayers)
            p = PlayerRecord{};
        ASSERT_TRUE(TMNG_fetchTeam(&team, 4));
        ASSERT_GE(team.squadCount, 16);
        MatchTeamSetup& m = matchteamsetup[0];
        m.view = &team;
        m.squadSize = 16;
        for (int k = 0; k < 16; k++) {
            ASSERT_TRUE(FCDB_getPlayerInTeam(&players[k], team.squad[k], 4));
            m.squad[k] = &players[k];
            stat_ratings(0, k)->squadIndex = k;
        }
        TeamRecord& t = matchteams[0];
        t.index = 0;
        t.playerCount = 11;
        memset(&t.sheet, 0, sizeof t.sheet);
        const uint8_t counts[5] = {1, 0, 4, 4, 2};
        memcpy(t.sheet.sheets[0].counts, counts, 5);
        TMNG_setRowFlags(t.sheet.sheets[0].counts, t.sheet.sheets[0].places);
        SquadRecord& s = squads[0];
        int i = 0;
        for (int place = 0; place < TMNG_PLACES; place++)
            if (t.sheet.sheets[0].places[place].used) {
                t.sheet.sheets[0].places[place].playerId = (uint16_t)i;
                t.players[i] = &matchplayers[i];
                matchplayers[i].index = (uint32_t)i;
                matchplayers[i].slot = matchplayers[i].sheetSlot = (uint32_t)place;
                matchplayers[i].ratings = stat_ratings(0, i);
                s.current[i] = s.committed[i] = s.requested[i] = (uint8_t)i;
                i++;
            }
        s.subsLeft = 3;
        FE_inMatch = 1;
        FE_inMatchFlags = FE_INMATCH_OPEN;
    }
    void TearDown() override
    {
        TeamSheetScreen::TearDown();
        FE_inMatch = 0;
        FE_inMatchFlags = 0;
        MATCHSIDE_clear();
        memset(squads, 0, sizeof squads);
        for (int t = 0; t < 2; t++)
            for (int i = 0; i < TEAM_PLAYERS; i++)
                matchteams[t].players[i] = &matchplayers[t * TEAM_PLAYERS + i];
    }
    // The bench entry showing a squad index.
    static std::string benchOf(int k)
    {
        for (int b = 0; b < SC16->benchCount; b++)
            if (TMNG_findPlayerRow(0, TMNG_getPlayerId(0, SC16->benchRow[b])) == k)
                return "SUN" + std::string(1, (char)('0' + b));
        return "";
    }
    static int squadOfRow(const char* object)
    {
        const int r = SC16_rowOf("PLN", id(object));
        return TMNG_findPlayerRow(0, TMNG_getPlayerId(0, SC16->shownRow[r]));
    }
};

} // namespace

// A bench player comes on for a picked one: one substitution used, played
// into the match when the screen is left (Start), agreed for the next
// stoppage.
TEST_F(TeamSheetInMatch, ASubstitutionIsPlayedIntoTheMatchOnLeaving)
{
    FE_enterScreen("SC16");
    ASSERT_NE(SC16, nullptr);
    send(FEMSG_BUTTON_SELECTED, "BT02");
    ASSERT_EQ(SC16_view(), SC16_LINEUP);
    EXPECT_EQ(SC16->shownCount, 11);
    EXPECT_EQ(TMNG_state()->subsLeft, 3);
    const int off = squadOfRow("PLN3");
    send(FEMSG_BUTTON_SELECTED, "PLN3");
    ASSERT_EQ(SC16->benchCount, 5);
    const int on = TMNG_findPlayerRow(0, TMNG_getPlayerId(0, SC16->benchRow[0]));
    send(FEMSG_BUTTON_SELECTED, "SUN0");
    EXPECT_EQ(TMNG_state()->subsLeft, 2);
    EXPECT_EQ(squadOfRow("PLN3"), on);
    FE_leaveScreen();
    EXPECT_EQ(TMNG_subsLeft(0), 2) << "one lower";
    EXPECT_EQ(squads[0].pending, 1);
    int place = -1;
    for (int i = 0; i < 11; i++)
        if (squads[0].current[i] == off)
            place = i;
    ASSERT_GE(place, 0);
    EXPECT_EQ(squads[0].committed[place], on) << "agreed for the next stoppage";
}

// No substitution left: a bench player cannot come on (1148), two picked
// players can still change places.
TEST_F(TeamSheetInMatch, WithNoSubstitutionLeftOnlyThePickedChangePlaces)
{
    squads[0].subsLeft = 0;
    FE_enterScreen("SC16");
    send(FEMSG_BUTTON_SELECTED, "BT02");
    send(FEMSG_BUTTON_SELECTED, "PLN3");
    send(FEMSG_BUTTON_SELECTED, "SUN0");
    EXPECT_EQ(TMNG_state()->changed, 0);
    EXPECT_EQ(TMNG_state()->subsLeft, 0);
    const int a = squadOfRow("PLN3"), b = squadOfRow("PLN4");
    send(FEMSG_BUTTON_SELECTED, "PLN3");
    send(FEMSG_BUTTON_SELECTED, "PLN4");
    EXPECT_EQ(TMNG_state()->changed, 1);
    EXPECT_EQ(squadOfRow("PLN3"), b);
    EXPECT_EQ(squadOfRow("PLN4"), a);
}

// Taking the substitute off again for the player he replaced gives the
// substitution back.
TEST_F(TeamSheetInMatch, UndoingASubstitutionGivesItBack)
{
    FE_enterScreen("SC16");
    send(FEMSG_BUTTON_SELECTED, "BT02");
    const int off = squadOfRow("PLN3");
    send(FEMSG_BUTTON_SELECTED, "PLN3");
    send(FEMSG_BUTTON_SELECTED, "SUN0");
    ASSERT_EQ(TMNG_state()->subsLeft, 2);
    send(FEMSG_BUTTON_SELECTED, "PLN3");
    const std::string back = benchOf(off);
    ASSERT_FALSE(back.empty());
    send(FEMSG_BUTTON_SELECTED, back.c_str());
    EXPECT_EQ(TMNG_state()->subsLeft, 3);
    FE_leaveScreen();
    EXPECT_EQ(squads[0].pending, 0);
    EXPECT_EQ(TMNG_subsLeft(0), 3);
}

// ---- The set-piece, position and level views ----

#include "Frontend/femouse.h"

// The goalkeeper takes no corner and no free kick but a penalty; a
// shoot-out duty given to the player who holds another moves that one's
// taker over.
TEST_F(TeamSheetScreen, SetPieceDutiesRefuseTheGoalkeeperAndKeepShootOutTakersApart)
{
    FE_enterScreen("SC20");
    ASSERT_EQ(SC16_view(), SC16_SETPIECES);
    uint16_t* roles = TMNG_state()->sheet.roles;
    const uint16_t corner = roles[0];
    send(FEMSG_BUTTON_SELECTED, "PLN0");
    EXPECT_TRUE(SC16->mode & SC16_PICKING);
    EXPECT_EQ(FE_getScreen()->highlight, id("KT00"));
    send(FEMSG_BUTTON_SELECTED, "KT02");     // duty 0
    EXPECT_EQ(roles[0], corner);
    EXPECT_TRUE(SC16->mode & SC16_PICKING) << "still choosing";
    send(FEMSG_BUTTON_SELECTED, "KT00");     // duty 3, the penalty
    const int keeper = TMNG_getPlayerId(0, SC16->shownRow[0]);
    EXPECT_EQ(roles[3], keeper);
    EXPECT_FALSE(SC16->mode & SC16_PICKING);
    // Duty 6 to duty 4's taker: duty 6's taker moves to duty 4.
    const uint16_t four = roles[4], six = roles[6];
    int row = -1;
    for (int r = 0; r < SC16->shownCount; r++)
        if (TMNG_getPlayerId(0, SC16->shownRow[r]) == four)
            row = r;
    ASSERT_GE(row, 0);
    send(FEMSG_BUTTON_SELECTED, ("PLN" + std::string(1, "0123456789A"[row])).c_str());
    send(FEMSG_BUTTON_SELECTED, "KT06");
    EXPECT_EQ(roles[6], four);
    EXPECT_EQ(roles[4], six);
    EXPECT_EQ(text("KT06"), text(("PLN" + std::string(1, "0123456789A"[row])).c_str())) << "the marker names him";
    send(FEMSG_MENU_SELECTION, "BT24");
    EXPECT_EQ(SC16_view(), SC16_OVERVIEW);
    EXPECT_EQ(FE_getScreen()->highlight, id("BT05"));
}

// Positions: the goalkeeper's row cannot be chosen; nine presses right
// stop at 31; B gives both offsets back.
TEST_F(TeamSheetScreen, PositionOffsetsStepClampAndBRestores)
{
    FE_enterScreen("SC18");
    send(FEMSG_BUTTON_SELECTED, "PLN0");
    EXPECT_FALSE(SC16->mode & SC16_MOVING);
    send(FEMSG_BUTTON_SELECTED, "PLN2");
    ASSERT_TRUE(SC16->mode & SC16_MOVING);
    const int row = TMNG_state()->chosenRow;
    const FormationSheet& f = sheet();
    const int place = TMNG_state()->rows[0][TMNG_state()->order[0][row]].place;
    const int8_t x0 = f.places[place].x, y0 = f.places[place].y;
    for (int i = 0; i < 9; i++)
        send(FEMSG_PAD_RIGHT, "Pos1");
    EXPECT_EQ(f.places[place].x, 31);
    send(FEMSG_PAD_DOWN, "Pos1");
    EXPECT_EQ(f.places[place].y, std::min(31, y0 + 4));
    send(FEMSG_BUTTONB_PUSHED, "Pos1");
    EXPECT_EQ(f.places[place].x, x0);
    EXPECT_EQ(f.places[place].y, y0);
    EXPECT_FALSE(SC16->mode & SC16_MOVING);
}

// Levels: a 5-pixel drag of the mouse in a tick raises the level by one,
// and 5 stays 5; the marker shows the digit 4 for 4 and 5.
TEST_F(TeamSheetScreen, ALevelFollowsTheMouseFivePixelsAStep)
{
    FE_mouseFlag = 1;
    FEMOUSE_open();
    FE_enterScreen("SC19");
    ASSERT_EQ(SC16_view(), SC16_LEVELS);
    int32_t x = 200, y = 200;
    FEMOUSE_update(x, y, 0);
    send(FEMSG_BUTTON_SELECTED, "PLN0");
    EXPECT_FALSE(SC16->mode & SC16_LEVELLING) << "not the goalkeeper";
    send(FEMSG_BUTTON_SELECTED, "PLN4");
    ASSERT_TRUE(SC16->mode & SC16_LEVELLING);
    const int row = TMNG_state()->chosenRow;
    uint8_t* level = TMNG_getSheetTactics(0) + 8 + row;
    *level = 3;
    // The cursor on the player's level marker.
    int marker = -1;
    for (int i = 0; i < SC16->markerCount; i++)
        if (SC16->markerRow[i] == row)
            marker = i;
    ASSERT_GE(marker, 0);
    const std::string name = marker ? "Att" + std::string(1, (char)('0' + marker - 1)) : "AttG";
    const FeObject* lv = obj(name.c_str());
    x = lv->f.x + lv->f.width / 2 - FEMOUSE_HOTX;
    y = lv->f.y + lv->f.height / 2 - FEMOUSE_HOTY;
    FEMOUSE_update(x, y, 0);
    send(FEMSG_TICK_SCREEN, nullptr);
    const int before = *level;
    FEMOUSE_update(x, y + 5, 0);
    send(FEMSG_TICK_SCREEN, nullptr);
    EXPECT_EQ(*level, before + 1);
    FEMOUSE_update(x, y + 10, 0);
    send(FEMSG_TICK_SCREEN, nullptr);
    EXPECT_EQ(*level, 5);
    EXPECT_EQ(lv->f.shape, FEOBJ_id("LEV4"));
    FEMOUSE_update(x, y + 15, 0);
    send(FEMSG_TICK_SCREEN, nullptr);
    EXPECT_EQ(*level, 5) << "5 stays 5";
    EXPECT_EQ(lv->f.shape, FEOBJ_id("LEV4"));
    FE_leaveScreen();
    FEMOUSE_close();
    FE_mouseFlag = 0;
}

// The rows' cells show and hide with their rows (the sheet's columns A-E,
// the bench's F-J); while a view shows them the mouse is kept off every
// cell, and back on the overview the midfield and attack buttons, whose
// ids also begin with "Q", take the mouse again.
TEST_F(TeamSheetScreen, CellsFollowTheirRowsAndTheMouseKeepsOffThem)
{
    auto cell = [](char column, int row) {
        char name[8];
        snprintf(name, sizeof name, "Q%c%02d", column, row);
        return obj(name);
    };
    // Columns first..first+4 of rows 0..rows-1: shown on the first shown.
    auto expectcells = [&](char first, int rows, int shown) {
        for (int r = 0; r < rows; r++)
            for (char c = first; c < first + 5; c++) {
                ASSERT_NE(cell(c, r), nullptr) << c << r;
                EXPECT_EQ(!(cell(c, r)->flags & FEOBJ_HIDDEN), r < shown) << c << r;
            }
    };
    FE_mouseFlag = 1;
    FeMouse* m = FEMOUSE_open();
    ASSERT_NE(m, nullptr);
    FE_enterScreen("SC16");
    const FeObject* qt05 = obj("QT05");
    ASSERT_NE(qt05, nullptr);
    FEMOUSE_update(qt05->f.x + 20 - FEMOUSE_HOTX, qt05->f.y + 10 - FEMOUSE_HOTY, 0);
    EXPECT_EQ(FEMOUSE_findObject(), qt05) << "the overview's midfield count";

    send(FEMSG_BUTTON_SELECTED, "BT02");
    ASSERT_EQ(SC16_view(), SC16_LINEUP);
    const int n = SC16->shownCount;
    ASSERT_GT(n, 0);
    expectcells('A', 11, n);
    for (int r : {0, 10})
        for (char c : {'A', 'E', 'F', 'J'}) {
            char name[8];
            snprintf(name, sizeof name, "Q%c%02d", c, r);
            EXPECT_TRUE(FEMOUSE_matches(id(name), m->exclude)) << name;
        }
    EXPECT_EQ(m->exclude[0], 'Q') << "an exclude pattern is set";
    EXPECT_FALSE(FEMOUSE_matches(id("PLN0"), m->exclude));
    EXPECT_FALSE(FEMOUSE_matches(id("SUN0"), m->exclude));

    send(FEMSG_BUTTON_SELECTED, "PLN1");
    ASSERT_TRUE(FE_isControllerEnabled(2)) << "the bench shows";
    const int bench = SC16->benchCount;
    ASSERT_GT(bench, 0);
    expectcells('F', 7, bench);
    send(FEMSG_BUTTONB_PUSHED, nullptr);

    send(FEMSG_MENU_SELECTION, "BT24");
    ASSERT_EQ(SC16_view(), SC16_OVERVIEW);
    EXPECT_EQ(std::string(m->exclude, 4), std::string(4, '\0'));
    FEMOUSE_update(qt05->f.x + 20 - FEMOUSE_HOTX, qt05->f.y + 10 - FEMOUSE_HOTY, 0);
    EXPECT_EQ(FEMOUSE_findObject(), qt05) << "in reach again";
    FE_leaveScreen();
    FEMOUSE_close();
    FE_mouseFlag = 0;
}

#include "Frontend/fecm.h"

// Closing a view slides SWXX out to the left, its animation finished,
// whichever way the view closes.
TEST_F(TeamSheetScreen, ClosingAViewSendsTheSlidingPieceOffToTheLeft)
{
    FE_enterScreen("SC20");
    ASSERT_EQ(SC16_view(), SC16_SETPIECES);
    FeObject* sw = obj("SWXX");
    ASSERT_NE(sw, nullptr);
    ASSERT_GT(sw->f.width, 0);
    for (const char* close : {"BT24", "shoulder"}) {
        if (SC16_view() == SC16_OVERVIEW)
            send(FEMSG_BUTTON_SELECTED, "BT05");
        ASSERT_EQ(SC16_view(), SC16_SETPIECES);
        sw->f.x = 100;
        ASSERT_NE(FECM_startAnim(sw, 0, 5, 13653, 8), nullptr);
        if (std::string(close) == "BT24")
            send(FEMSG_MENU_SELECTION, "BT24");
        else
            send(FEMSG_L_SHOULDER_PUSHED, nullptr);
        EXPECT_EQ(SC16_view(), SC16_OVERVIEW) << close;
        EXPECT_EQ((int16_t)sw->f.x, -(int)sw->f.width) << close;
        EXPECT_EQ(FECM_findAnim(sw), nullptr) << close;
    }
}
