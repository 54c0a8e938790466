// The season and custom-cup screens with their real handlers on the sample
// data: the set-up screens' user panel answers and leaving checks (SC50,
// SC55), the competition options (SC49, SC62), the hubs (SC58, SC59, SC07)
// and the lists a restored save image at its limits gives them.
#include <cstring>
#include <string>

#include "Frontend/febase.h"
#include "Frontend/fecustom.h"
#include "Frontend/fefocus.h"
#include "Frontend/feoptions.h"
#include "Frontend/ferate.h"
#include "Frontend/fesettings.h"
#include "Frontend/fesetup.h"
#include "Frontend/feuser.h"
#include "Frontend/screens/fesc07.h"
#include "Frontend/screens/fesc49.h"
#include "Frontend/screens/fescreens.h"
#include "cmn/memstd.h"
#include "database/loadsave.h"
#include "database/matchside.h"
#include "database/profile.h"
#include "database/season.h"
#include "database/tmng.h"
#include "database/tourn.h"
#include "database/tourncustom.h"
#include "fetest.h"
#include "samplescreens.h"
#include "platform/hostfs.h"
#include "platform/msgbox.h"
#include "sampledata.h"
#include "testutil.h"

using namespace fetest;

namespace {

struct Competitions : SeasonScreens {
    void SetUp() override
    {
        SeasonScreens::SetUp();
        nameusers({"ABC", "DEF", "GHI", "JKL"});
    }
    static std::string shape(const char* name) { return FE_idToName(object(name)->f.shape); }
    // A team button chosen, then the panel's button b.
    static void give(const char* button, uint32_t b)
    {
        send(FEMSG_BUTTON_SELECTED, button);
        FE_callHandler(FE_getScreen(), FEMSG_POPUP_OPTION2, b);
    }
};

// ---- SC50 and SC55 ----

TEST_F(Competitions, PanelAnswersMoveAUserAndDeletingAProfileClearsItsTeam)
{
    struct Case {
        const char* screen;
        const char* first;
        const char* second;
        uint8_t user2;          // the choice of a team managed by user 2
        uint8_t left;           // a team that lost its user
    };
    const Case cases[] = {{"SC50", "TM01", "TM03", 3, 0}, {"SC55", "CT01", "CT03", 4, FE_CUPOUT}};
    for (const Case& c : cases) {
        FE_enterScreen(c.screen);
        const bool cup = c.screen[3] == '5';
        auto choice = [cup](int n) { return cup ? fecupsetup.choices[n] : feseason.chosenMarks[n]; };
        const char* marker1 = "pr01";
        give(c.first, 6);
        EXPECT_EQ(choice(0), c.user2) << c.screen;
        EXPECT_EQ(shape(marker1), "PI01") << c.screen;
        EXPECT_STREQ(object(marker1)->literalText, "GHI") << c.screen;
        // The same user for another team: the first loses it.
        give(c.second, 6);
        EXPECT_EQ(choice(2), c.user2) << c.screen;
        EXPECT_EQ(choice(0), c.left) << c.screen;
        EXPECT_EQ(shape(marker1), cup ? "UB00" : "pr01") << c.screen;
        EXPECT_EQ(object(marker1)->f.textId, cup ? 88 : 116) << c.screen;
        // The profile deleted in the panel: its team is cleared.
        FE_callHandler(FE_getScreen(), FEMSG_POPUP_OPTION1, 2);
        EXPECT_EQ(choice(2), c.left) << c.screen;
        FE_enterScreen("SC07");
    }
    // The panel's other buttons: a season's team goes back to the
    // computer; a cup's is entered as a computer team (3) or left out (2).
    FE_enterScreen("SC50");
    give("TM02", 4);
    give("TM02", 1);
    EXPECT_EQ(feseason.chosenMarks[1], 0);
    FE_enterScreen("SC55");
    give("CT02", 3);
    EXPECT_EQ(fecupsetup.choices[1], FE_CUPCOMPUTER);
    EXPECT_EQ(shape("pr02"), "pr01");
    give("CT02", 2);
    EXPECT_EQ(fecupsetup.choices[1], FE_CUPOUT);
}

TEST_F(Competitions, ANewSeasonsSetUpStartsAgainAndThePanelNamesItsButtons)
{
    // A season left on its second user team, its progress words written.
    SeasonUsers two{2, {5, 9}, {0, 1}};
    SEASON_setUsers(&two);
    SEASON_stepUserTeam(1);
    FE_gameSetup.seasonProgress[0] = FE_gameSetup.seasonProgress[1] = 7;
    FE_enterScreen("SC50");
    EXPECT_EQ(SEASON_stepUserTeam(0), 5) << "the user-team cursor on the first again";
    EXPECT_EQ(FE_gameSetup.seasonProgress[0], 0);
    EXPECT_EQ(FE_gameSetup.seasonProgress[1], 0);
    // The panel's own buttons say what they do on these screens: out
    // (refused in a season) and a computer team.
    for (const char* screen : {"SC50", "SC55"}) {
        FE_enterScreen(screen);
        EXPECT_EQ(object("WB02")->f.textId, 1861) << screen;
        EXPECT_EQ(object("WB03")->f.textId, 1860) << screen;
    }
}

// The arrows pass the buttons of teams there are not: up from Continue
// reaches the last team shown and down from it Continue, whatever number
// of custom teams the cup has; no link leads to a hidden button.
TEST_F(Competitions, TheArrowsPassTheButtonsOfTeamsThereAreNot)
{
    SaveImage* image = LOADSAVE_getImage();
    ASSERT_NE(image, nullptr);
    struct Case {
        const char* screen;
        int customs;            // custom teams made before entering
        const char* last;       // the last team shown
        const char* right;      // right of the first column's ninth row
    };
    const Case cases[] = {{"SC50", 0, "TM20", "TM19"}, {"SC55", 0, "CT20", nullptr},
                          {"SC55", 1, "CT21", "CT21"}, {"SC55", 3, "CT23", "CT21"}};
    int made = 0;
    for (const Case& c : cases) {
        for (; made < c.customs; made++)
            ASSERT_EQ(FE_makeCustomTeam(image, 7, 81 + made, "ROVERS"), 1);
        FE_enterScreen(c.screen);
        const char* p = c.screen[3] == '5' ? "CT" : "TM";
        EXPECT_EQ(object("BT01")->f.up, id(c.last)) << c.screen << " " << c.customs;
        EXPECT_EQ(object(c.last)->f.down, id("BT01")) << c.screen << " " << c.customs;
        EXPECT_EQ(object((std::string(p) + "09").c_str())->f.right, c.right ? id(c.right) : 0u)
            << c.screen << " " << c.customs;
        for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o))
            for (uint32_t link : {o->f.up, o->f.down, o->f.left, o->f.right}) {
                const FeObject* to = link ? FEOBJ_findObject(link) : nullptr;
                EXPECT_FALSE(to && !(o->flags & FEOBJ_HIDDEN) && (to->flags & FEOBJ_HIDDEN))
                    << c.screen << " " << c.customs << ": " << FE_idToName(o->f.id) << " to " << FE_idToName(link);
            }
        FE_enterScreen("SC07");
    }
}

TEST_F(Competitions, LeavingTheSetUpChecksTheChoiceInOrder)
{
    struct Case {
        const char* name;
        int computers;          // database buttons entered as computer teams
        int users;              // then this many user teams
        int customs;            // custom teams entered (computer)
        int refusal;            // string shown, 0: accepted
    };
    const Case cases[] = {
        {"one team", 0, 1, 0, 317},
        {"21 teams and no user: too many first", 20, 0, 1, 421},
        {"five computer teams", 5, 0, 0, 316},
        {"two teams, one a user's", 1, 1, 0, 0},
        {"20 teams with four users", 16, 4, 0, 0},
    };
    for (const Case& c : cases) {
        FE_enterScreen("SC55");
        FE_clearCupChoices();
        int n = 0;
        for (int i = 0; i < c.computers; i++)
            fecupsetup.choices[n++] = FE_CUPCOMPUTER;
        for (int i = 0; i < c.users; i++)
            fecupsetup.choices[n++] = (uint8_t)(FE_CUPUSER + i);
        fecupsetup.customCount = (uint8_t)c.customs;
        for (int k = 0; k < c.customs; k++) {
            fecupsetup.customIds[k] = (uint16_t)(81 + k);
            fecupsetup.choices[20 + k] = FE_CUPCOMPUTER;
        }
        FE_setupDone = 0;
        dialogs();
        const int r = leave("SC49");
        const std::vector<std::string> shown = dialogs();
        if (c.refusal) {
            EXPECT_EQ(r, FEMSG_RETURN_DONT_CHANGE_SCREEN) << c.name;
            ASSERT_EQ(shown.size(), 1u) << c.name;
            EXPECT_EQ(shown[0], text(c.refusal)) << c.name;
            EXPECT_EQ(FE_setupDone, 0) << c.name;
        } else {
            EXPECT_EQ(r, 0) << c.name;
            EXPECT_TRUE(shown.empty()) << c.name;
            EXPECT_EQ(FE_setupDone, 1) << c.name;
            EXPECT_EQ(fecupsetup.teamCount, c.computers + c.users) << c.name;
            EXPECT_EQ(fecupsetup.userCount, c.users) << c.name;
            // Database teams in button order; user numbers from the choices.
            EXPECT_EQ(fecupsetup.teams[0], TMNG_getTeamIdAt(0, 0)) << c.name;
            EXPECT_EQ(fecupsetup.users[c.users - 1], TMNG_getTeamIdAt(0, n - 1)) << c.name;
            EXPECT_EQ(fecupsetup.userNumbers[c.users - 1], c.users - 1) << c.name;
        }
    }
    // A season: no user team refused (316), one accepted.
    FE_enterScreen("SC50");
    EXPECT_EQ(leave("SC49"), FEMSG_RETURN_DONT_CHANGE_SCREEN);
    EXPECT_EQ(dialogs(), std::vector<std::string>{text(316)});
    give("TM04", 4);
    EXPECT_EQ(leave("SC49"), 0);
    EXPECT_EQ(FE_setupDone, 1);
}

TEST_F(Competitions, TheMainMenuQuestionAnsweredNoKeepsTheScreenAndTheHighlight)
{
    for (const char* screen : {"SC50", "SC55", "SC49"}) {
        FE_enterScreen(screen);
        const char* button = screen[3] == '9' ? "BT02" : screen[3] == '0' ? "TM07" : "CT07";
        FE_highlightObjectOf(FE_getScreen(), object(button));
        send(FEMSG_TICK_SCREEN, nullptr);
        send(FEMSG_CHANGE_HILITE, button);
        dialogs();
        plat::msgbox_script({plat::IDNO});
        EXPECT_EQ(leave("SC01"), FEMSG_RETURN_DONT_CHANGE_SCREEN) << screen;
        EXPECT_EQ(FE_getScreen()->highlight, id(button)) << screen;
        EXPECT_EQ(dialogs(), std::vector<std::string>{text(427)}) << screen;
        plat::msgbox_script({plat::IDYES});
        EXPECT_EQ(leave("SC01"), 0) << screen;
    }
}

TEST_F(Competitions, TheHighlightedTeamIsPublishedForTheTeamProfile)
{
    FE_enterScreen("SC50");
    FE_highlightObjectOf(FE_getScreen(), object("TM03"));
    send(FEMSG_TICK_SCREEN, nullptr);
    EXPECT_EQ(FE_teamFocus.valid, 1u);
    char name[32];
    SEASON_getTeamName(name, FE_teamFocus.team);
    EXPECT_STREQ(object("TM03")->literalText, name) << "the team on the button";
    EXPECT_EQ(FE_teamFocus.focusObject, id("TM03"));
    FE_highlightObjectOf(FE_getScreen(), object("BT01"));
    send(FEMSG_TICK_SCREEN, nullptr);
    EXPECT_EQ(FE_teamFocus.valid, 0u);
}

// ---- SC49 and SC62 ----

TEST_F(Competitions, TheOptionsOfANewCompetition)
{
    // A custom cup of 13 teams: two formats, a stored third shows as the second.
    FE_setGameMode(GAMEMODE_CUSTOMCUP);
    FE_chosenGameMode = GAMEMODE_CUSTOMCUP;
    fecupsetup.teamCount = 13;
    fecupsetup.format = 2;
    FE_enterScreen("SC49");
    EXPECT_EQ(FE_firstChoices, 2);
    EXPECT_EQ(FE_firstChoice, 1);
    EXPECT_EQ(shape("DF01"), "BZ00");
    EXPECT_EQ(object("DF02")->f.alpha, 128);
    EXPECT_EQ(object("TB03")->f.textId, 204);
    send(FEMSG_BUTTON_SELECTED, "BT01");
    send(FEMSG_BUTTON_SELECTED, "BT01");
    EXPECT_EQ(FE_firstChoice, 1) << "two positions wrap";
    // Injuries cycle through three values.
    const int start = FE_working(MSF_INJURIES);
    std::vector<int> injuries;
    for (int i = 0; i < 3; i++) {
        send(FEMSG_BUTTON_SELECTED, "BT02");
        injuries.push_back(FE_working(MSF_INJURIES));
    }
    EXPECT_EQ(injuries, (std::vector<int>{(start + 1) % 3, (start + 2) % 3, start}));
    send(FEMSG_BUTTON_SELECTED, "BT02");
    EXPECT_EQ(shape(("IJ0" + std::to_string((start + 1) % 3)).c_str()), "BZ00");
    // Changed: the question; no keeps the screen, yes stores and mirrors.
    plat::msgbox_script({plat::IDNO});
    EXPECT_EQ(leave("SC07"), FEMSG_RETURN_DONT_CHANGE_SCREEN);
    EXPECT_EQ(dialogs(), std::vector<std::string>{text(302)});
    plat::msgbox_script({plat::IDYES});
    EXPECT_EQ(leave("SC07"), 0);
    EXPECT_EQ(fecupsetup.format, 1);
    EXPECT_EQ(tournstate.injuryOption, (start + 1) % 3);
    EXPECT_EQ(FE_setupDone, 1);

    // A season, left unchanged: nothing asked, the set-up done.
    FE_setGameMode(GAMEMODE_SEASON);
    FE_chosenGameMode = GAMEMODE_SEASON;
    FE_setupDone = 0;
    FE_enterScreen("SC49");
    EXPECT_EQ(FE_firstChoices, 3);
    EXPECT_EQ(SC49_difficultyOf(FE_firstChoice), FE_working(MSF_DIFFICULTY));
    dialogs();
    EXPECT_EQ(leave("SC58"), 0);
    EXPECT_TRUE(dialogs().empty());
    EXPECT_EQ(FE_setupDone, 1);
    // The positions stand for difficulties 2, 1, 0.
    EXPECT_EQ(SC49_difficultyOf(0), 2);
    EXPECT_EQ(SC49_difficultyOf(2), 0);
}

TEST_F(Competitions, TheMatchOptionsSliderAndDifficulty)
{
    FE_setGameMode(GAMEMODE_SEASON);
    FE_enterScreen("SC62");
    FE_setWorking(MSF_SPEED, 1);
    send(FEMSG_BUTTON_SELECTED, "BT00");
    send(FEMSG_SELECTION_RIGHT, "BT00");
    send(FEMSG_SELECTION_RIGHT, "BT00");
    send(FEMSG_SELECTION_RIGHT, "BT00");
    EXPECT_EQ(FE_working(MSF_SPEED), 3) << "at most 3";
    send(FEMSG_BUTTONB_PUSHED, "BT00");
    EXPECT_EQ(FE_working(MSF_SPEED), 1) << "B restores the speed";
    // Difficulty steps down and wraps from 0 to 2; the text follows.
    FE_setWorking(MSF_DIFFICULTY, 1);
    std::vector<int> steps;
    for (int i = 0; i < 3; i++) {
        send(FEMSG_BUTTON_SELECTED, "BT06");
        steps.push_back(FE_working(MSF_DIFFICULTY));
    }
    EXPECT_EQ(steps, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(object("yw06")->f.textId, 53 - 1);
    // Outside modes 22 and 25 the last switch leads down to Back.
    EXPECT_EQ(object("BT03")->f.down, id("BT04"));
    EXPECT_FALSE(FE_isControllerEnabled(6));
}

// ---- SC58, SC59, SC07 ----

TEST_F(Competitions, TheHubStartsTheSeasonOnceAndShowsTheNextFixture)
{
    FE_setGameMode(GAMEMODE_SEASON);
    feseason.chosenMarks[3] = 1;
    FE_setupDone = 1;
    FE_gameSetup.entryMarkers[0] = 2;
    FE_enterScreen("SC58");
    ASSERT_TRUE(SEASON_isCreated());
    EXPECT_EQ(FE_gameSetup.entryMarkers[0], 0) << "the fixture screen entered from the hub";
    Competition* first = FE_getCompetition();
    ASSERT_NE(first, nullptr);
    const Fixture* f = TOURN_getCurrentFixture(first);
    ASSERT_NE(f, nullptr);
    char home[32], away[32];
    SEASON_getTeamName(home, f->home);
    SEASON_getTeamName(away, f->away);
    EXPECT_STREQ(object("TE07")->literalText, home);
    EXPECT_STREQ(object("TE08")->literalText, away);
    EXPECT_STREQ(object("DA07")->literalText, SEASON_fixtureText(2));
    EXPECT_NE(std::string(object("DA07")->literalText), "");
    const uint16_t firsthome = f->home;
    // The set-up's save question once, at the first tick.
    plat::msgbox_script({plat::IDNO});
    send(FEMSG_TICK_SCREEN, nullptr);
    send(FEMSG_TICK_SCREEN, nullptr);
    EXPECT_EQ(dialogs(), std::vector<std::string>{text(444)});
    EXPECT_EQ(FE_setupDone, 0);
    // Entering again does not start it again.
    FE_enterScreen("SC59");
    FE_enterScreen("SC58");
    EXPECT_EQ(FE_getCompetition(), first);
    EXPECT_EQ(TOURN_getCurrentFixture(first)->home, firsthome);
    // Leaving for the main menu: 427 then 444.
    plat::msgbox_script({plat::IDYES, plat::IDNO});
    EXPECT_EQ(leave("SC01"), 0);
    EXPECT_EQ(dialogs(), (std::vector<std::string>{text(427), text(444)}));
}

TEST_F(Competitions, TheUserTeamSwitcher)
{
    FE_setGameMode(GAMEMODE_SEASON);
    // One user team: the switcher is out of reach, its arrows hidden.
    SeasonUsers one{1, {5}, {0}};
    SEASON_setUsers(&one);
    FE_enterScreen("SC59");
    EXPECT_EQ(object("BT01")->f.type, 2);
    EXPECT_TRUE(object("AR00")->flags & FEOBJ_HIDDEN);
    EXPECT_TRUE(object("wh34")->flags & FEOBJ_HIDDEN);
    for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o)) {
        if (o->f.type == 4) {
            for (uint32_t link : {o->f.up, o->f.down, o->f.left, o->f.right})
                EXPECT_NE(link, id("BT01")) << FE_idToName(o->f.id);
        }
    }
    EXPECT_EQ(FE_idToName(object("BA01")->f.shapeFile), std::string("MB05"));
    EXPECT_EQ(object("st03")->f.textId, FE_rateTeam(5));
    EXPECT_TRUE(object("st03")->flags & FEOBJ_NUMBER) << "the rating prints as a number";

    // Three: switching with the arrows, then B returns to the kept team.
    SeasonUsers three{3, {5, 9, 12}, {0, 1, 2}};
    SEASON_setUsers(&three);
    FE_gameSetup.entryMarkers[0] = 2;
    FE_enterScreen("SC59");
    EXPECT_EQ(FE_gameSetup.entryMarkers[0], 0);
    EXPECT_EQ(object("BT01")->f.type, 4);
    send(FEMSG_SELECTION_RIGHT, "BT01");
    send(FEMSG_BUTTON_SELECTED, "BT01");
    EXPECT_EQ(shape("SR00"), "yw01");
    send(FEMSG_SELECTION_RIGHT, "BT01");
    send(FEMSG_SELECTION_RIGHT, "BT01");
    EXPECT_EQ(SEASON_stepUserTeam(0), 5);
    send(FEMSG_BUTTONB_PUSHED, "BT01");
    EXPECT_EQ(SEASON_stepUserTeam(0), 9);
    EXPECT_EQ(shape("SR00"), "bk01");
    char name[32];
    SEASON_getTeamName(name, 9);
    EXPECT_STREQ(object("BT01")->literalText, name);
    send(FEMSG_TICK_SCREEN, nullptr);
    EXPECT_EQ(FE_teamFocus.team, 9);
    // No match played yet: the last match's statistics are refused.
    matchteamsetup[0].view = matchteamsetup[1].view = nullptr;
    EXPECT_EQ(leave("SC22"), FEMSG_RETURN_DONT_CHANGE_SCREEN);
    EXPECT_EQ(dialogs(), std::vector<std::string>{text(398)});
}

TEST_F(Competitions, ACustomTeamShowsTheBadgeItBorrows)
{
    FE_setGameMode(GAMEMODE_SEASON);
    SaveImage* image = LOADSAVE_getImage();
    ASSERT_NE(image, nullptr);
    struct Case {
        uint16_t owner, team;
        const char* badge;
    };
    const Case cases[] = {{65535, 7, "MB07"}, {2, 7, "MB83"}};
    for (const Case& c : cases) {
        image->customTeams[0].badgeOwner = c.owner;
        image->customTeams[0].badgeTeam = c.team;
        SeasonUsers users{1, {81}, {0}};
        SEASON_setUsers(&users);
        FE_enterScreen("SC59");
        EXPECT_EQ(FE_idToName(object("BA01")->f.shapeFile), std::string(c.badge));
        FE_enterScreen("SC58");
    }
}

TEST_F(Competitions, TheCupHubStartsTheCustomCupAndAFriendlyShowsItsTeams)
{
    // A friendly: its two teams' badges, slot 7 on.
    feseason.friendlyTeams[0] = 4;
    feseason.friendlyTeams[1] = 9;
    FE_enterScreen("SC07");
    EXPECT_TRUE(FE_isControllerEnabled(7));
    EXPECT_FALSE(FE_isControllerEnabled(6));
    EXPECT_FALSE(SEASON_isCreated());

    // A custom cup of four, one of them a user's.
    setupcustomcup();
    memcpy(tournstate.name, "MYCUP", 5);
    FE_gameSetup.entryMarkers[0] = 2;
    FE_enterScreen("SC07");
    EXPECT_EQ(FE_gameSetup.entryMarkers[0], 0);
    ASSERT_TRUE(SEASON_isCreated());
    EXPECT_EQ(FE_getGameMode(), GAMEMODE_CUSTOMCUP);
    EXPECT_TRUE(FE_isControllerEnabled(6));
    EXPECT_FALSE(FE_isControllerEnabled(7));
    EXPECT_EQ(object("BT02")->f.gotoId, id("SC59"));
    ASSERT_NE(object("TE07")->literalText, nullptr);
    EXPECT_STRNE(object("TE07")->literalText, "");
    EXPECT_STREQ(object("DA07")->literalText, "MYCUP") << "the cup's own name heads it";
    plat::msgbox_script({plat::IDNO});
    EXPECT_EQ(leave("SC01"), FEMSG_RETURN_DONT_CHANGE_SCREEN);
    EXPECT_EQ(dialogs(), std::vector<std::string>{text(426)});
}

// ---- The engine's side ----

TEST_F(Competitions, FreeingACompetitionClearsTheCupChoices)
{
    memset(fecupsetup.choices, FE_CUPCOMPUTER, sizeof fecupsetup.choices);
    SEASON_free();
    for (uint8_t c : fecupsetup.choices)
        EXPECT_EQ(c, FE_CUPOUT);
}

TEST_F(Competitions, EveryFormatChoiceMakesACupTheEngineTakes)
{
    for (int teams = 2; teams <= 20; teams++)
        for (int format = 0; format < 3; format++) {
            uint8_t s[8];
            FE_cupSettings(format, teams, s);
            EXPECT_TRUE(TOURN_checkCustomCup(s)) << teams << " teams, format " << format;
            EXPECT_EQ(s[CUSTOM_TEAMS], teams);
        }
    uint8_t s[8];
    FE_cupSettings(2, 8, s);
    EXPECT_EQ(s[CUSTOM_FORMAT], CUSTOMFORMAT_KNOCKOUT);
    FE_cupSettings(2, 6, s);
    EXPECT_EQ(s[CUSTOM_FORMAT], CUSTOMFORMAT_GROUPS);
    FE_cupSettings(1, 20, s);
    EXPECT_EQ(s[CUSTOM_LEAGUELEGS], 2);
}

// Lists from outside (a save image, the set-up) never run past their arrays.
TEST_F(Competitions, ListsAreCutToTheirArrays)
{
    memset(fecupsetup.choices, FE_CUPUSER + 3, sizeof fecupsetup.choices);
    fecupsetup.customCount = 200;
    for (uint16_t& c : fecupsetup.customIds)
        c = 81;
    uint16_t teams[40];
    for (int i = 0; i < 40; i++)
        teams[i] = (uint16_t)(i + 1);
    FE_buildCupLists(teams, 40);
    EXPECT_EQ(fecupsetup.customCount, FE_CUPCUSTOMBUTTONS);
    EXPECT_EQ(fecupsetup.teamCount, FE_CUPBUTTONS);
    EXPECT_EQ(fecupsetup.userCount, FE_SETUPUSERS);
}

} // namespace

namespace {

// The screens a restored competition is walked through: each entered, a
// few ticks, and the switcher stepped round.
void walk(const std::vector<const char*>& screens)
{
    for (const char* s : screens) {
        FE_enterScreen(s);
        for (int i = 0; i < 3; i++)
            FE_callHandler(FE_getScreen(), FEMSG_TICK_SCREEN, 0);
        if (std::string(s) == "SC59" || std::string(s) == "SC26")
            for (int i = 0; i < 6; i++)
                FE_callHandler(FE_getScreen(), FEMSG_SELECTION_RIGHT, id("BT01"));
        // The calendar through every month.
        if (std::string(s) == "SC26")
            for (int i = 0; i < 12; i++)
                FE_callHandler(FE_getScreen(), FEMSG_SELECTION_RIGHT, id("MO00"));
    }
}

// The saved slot's state block with every count at its limit.
void atlimits(CompetitionStateBlock& st, int users)
{
    st.fixtureEntryCount = TOURN_FIXTUREENTRIES;
    st.gainsCount = TOURN_GAINSMAX;
    st.userCount = (uint16_t)users;
}

} // namespace

TEST_F(Competitions, ASeasonAndACupSavedWithEveryCountAtItsLimitWalkTheScreens)
{
    // A season of four user teams, saved, its counts set to their limits,
    // restored.
    FE_setGameMode(GAMEMODE_SEASON);
    for (int u = 0; u < 4; u++)
        feseason.chosenMarks[u * 5] = (uint8_t)(u + 1);
    FE_enterScreen("SC58");
    ASSERT_EQ(SEASON_getUserTeamCount(), 4);
    tournstate.saveSlot = 0;
    strcpy((char*)tournstate.name, "LIMITS");
    LOADSAVE_autoSave();
    ASSERT_EQ(LOADSAVE_getStatus(), SAVE_OK);
    SaveImage* image = LOADSAVE_getImage();
    ASSERT_TRUE(image->seasons[0].inUse);
    atlimits(image->seasons[0].state, 4);
    ASSERT_TRUE(LOADSAVE_checkImage(image));
    FE_enterScreen("SC07");
    SEASON_free();
    ASSERT_TRUE(LOADSAVE_restoreSeason(0, 1));
    EXPECT_EQ(SEASON_getUserTeamCount(), 4);
    walk({"SC58", "SC59", "SC62", "SC10", "SC09", "SC26", "SC65", "SC58"});

    // A custom cup of 20 teams, four of them users', the same way.
    FE_enterScreen("SC50");
    SEASON_free();
    FE_setGameMode(GAMEMODE_CUSTOMCUP);
    fecupsetup = FeCupSetup{};
    fecupsetup.teamCount = 20;
    for (int i = 0; i < 20; i++)
        fecupsetup.teams[i] = (uint16_t)(i + 1);
    fecupsetup.userCount = 4;
    for (int u = 0; u < 4; u++) {
        fecupsetup.users[u] = (uint16_t)(u * 5 + 1);
        fecupsetup.userNumbers[u] = (uint8_t)u;
    }
    fecupsetup.format = 1;
    FE_enterScreen("SC07");
    ASSERT_TRUE(SEASON_isCreated());
    tournstate.saveSlot = 0;
    strcpy((char*)tournstate.name, "CUP");
    LOADSAVE_autoSave();
    ASSERT_EQ(LOADSAVE_getStatus(), SAVE_OK);
    ASSERT_TRUE(image->cups[0].inUse);
    atlimits(image->cups[0].state, 4);
    ASSERT_TRUE(LOADSAVE_checkImage(image));
    FE_enterScreen("SC50");
    SEASON_free();
    ASSERT_TRUE(LOADSAVE_restoreCustomCup(0));
    EXPECT_EQ(SEASON_getUserTeamCount(), 4);
    walk({"SC07", "SC59", "SC62", "SC10", "SC09", "SC26", "SC65", "SC07"});
}
