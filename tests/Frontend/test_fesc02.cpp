// The team choice screens (SC02, SC13) and the venue (SC03) with their real
// handlers on the sample data: the teams a friendly starts with, a side's
// step and its badge turn view by view, browsing and confirming the team
// list, B back to the team the button had, the practice counts, the
// ground's stepping, pop-ups and media, and the badge files' and views'
// bounds.
#include <filesystem>

#include "Frontend/febase.h"
#include "Frontend/fechoice.h"
#include "Frontend/fegfx.h"
#include "Frontend/ferate.h"
#include "Frontend/fesettings.h"
#include "Frontend/feshape.h"
#include "Frontend/screens/fesc02.h"
#include "Frontend/screens/fesc03.h"
#include "Frontend/screens/fesc13.h"
#include "Frontend/screens/fescreens.h"
#include "Frontend/screens/teamchoice.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "database/fcdbview.h"
#include "database/season.h"
#include "database/tmng.h"
#include "fetest.h"
#include "gamefolder.h"
#include "platform/hostfs.h"
#include "sampledata.h"
#include "system/gamefile.h"
#include "testutil.h"
#include "Frontend/fecontrollers.h"
#include "Frontend/screens/linkscreen.h"
#include "system/inputsvc.h"
#include "system/matchset.h"

using namespace fetest;

namespace {

namespace fs = std::filesystem;

struct TeamChoice : FrontEnd {
    testutil::TempDir dir;
    GameFolder folder;
    void SetUp() override
    {
        FrontEnd::SetUp();
        FE_registerScreens();
        ASSERT_NO_FATAL_FAILURE(folder.enter(dir / "data"));
        // The turning badges beside the banks.
        linkpictures(dir / "data", "bdgs");
        FE_loadDatabase(1);
        FE_setGameMode(GAMEMODE_FRIENDLY);
        TEAMCHOICE_reset();
        SC02_reset();
        SC03_reset();
        SC13_reset();
        FE_graphics.reducedEffects = 1;     // pictures: no films in these tests
    }
    void TearDown() override
    {
        FE_graphics.reducedEffects = 0;
        FE_unloadDatabase();
        FE_setGameMode(GAMEMODE_FRIENDLY);
        FrontEnd::TearDown();
    }
    static int send(int message, const char* object)
    {
        return FE_callHandler(FE_getScreen(), message, object ? id(object) : 0);
    }
    static void tick() { send(FEMSG_TICK_SCREEN, nullptr); }
    static const char* text(const char* object) { return FEOBJ_findObject(id(object))->literalText; }
    static std::string teamname(int team)
    {
        char name[32];
        SEASON_getTeamName(name, team);
        return name;
    }
    static int side0() { return teamchoice->badgeTeam[0][1]; }
    static int view0() { return TEAMCHOICE_viewOf(teamchoice->badgeDirection[0], teamchoice->badgeFrame[0]); }
};

TEST_F(TeamChoice, AFriendlyStartsWithTeamsFourAndNineTheirNamesRatingsAndBadges)
{
    FE_enterScreen("SC02");
    ASSERT_NE(teamchoice, nullptr);
    EXPECT_EQ(SC02_chosen[0], 4);
    EXPECT_EQ(SC02_chosen[1], 9);
    EXPECT_EQ(text("BT01"), teamname(4));
    EXPECT_EQ(text("BT02"), teamname(9));
    EXPECT_EQ(atoi(text("SR01")), FE_rateTeam(4));
    EXPECT_GT(FE_rateTeam(4), 0);
    EXPECT_EQ(side0(), 4);
    EXPECT_EQ(teamchoice->badgeTeam[1][1], 9);
    EXPECT_GT(teamchoice->badgeBytes[1], 0u) << "home's current badge loaded";
    EXPECT_EQ(FEOBJ_findObject(id("BD01"))->f.drawKind, 4);
    EXPECT_EQ(teamchoice->cycleCount, 20) << "no custom team in the sample save";
    // No custom team: the extra buttons and their decorations hidden, and
    // nothing leads to them.
    for (const char* hidden : {"TN21", "TN22", "TN23", "TN24", "WW60", "WW61", "WW66", "WW67"})
        EXPECT_TRUE(FEOBJ_findObject(id(hidden))->flags & FEOBJ_HIDDEN) << hidden;
    EXPECT_NE(FEOBJ_findObject(id("ME99")), nullptr);
    EXPECT_EQ(FEOBJ_findObject(id("TN99")), nullptr);
    // Leaving writes the pair and the home team's ground.
    send(FEMSG_SELECTION_RIGHT, "BT01");
    const int home = SC02_chosen[0];
    FE_callHandler(FE_getScreen(), FEMSG_EXIT, 0);
    EXPECT_EQ(feselection.home, home);
    EXPECT_EQ(feselection.away, 9);
    EXPECT_EQ(feseason.friendlyTeams[0], home);
    EXPECT_EQ(FE_gameOptions(2)->stadium, SC03_stadiumOfTeam(home));
}

// Each side's turn: the views it shows frame by frame, the badge's team
// changing at the half-way view, and the turn's end.
TEST_F(TeamChoice, AStepTurnsTheBadgeThroughItsViewsAndChangesTeamHalfWay)
{
    struct Case {
        const char* name;
        int start;          // list index before the step
        int message;
        std::vector<int> views;
    };
    const Case cases[] = {
        {"right on the last team", 19, FEMSG_SELECTION_RIGHT, {0, 7, 6, 5, 4, 3, 2, 1, 0}},
        {"left on the first team", 0, FEMSG_SELECTION_LEFT, {0, 1, 2, 3, 4, 5, 6, 7, 0}},
    };
    for (const Case& c : cases) {
        FE_enterScreen("SC02");
        TEAMCHOICE_listIndex[0] = (int16_t)c.start;
        SC02_changeTeam(id("BT01"), 0, 0);
        TEAMCHOICE_loadBadges(0);
        const int before = SC02_chosen[0];
        send(c.message, "BT01");
        const int after = SC02_chosen[0];
        EXPECT_EQ(TEAMCHOICE_listIndex[0], c.start == 19 ? 0 : 19) << c.name << ": wraps";
        EXPECT_EQ(text("BT01"), teamname(after)) << c.name << ": the name at once";
        std::vector<int> views = {view0()};
        std::vector<int> teams = {side0()};
        // A second step while turning is ignored.
        send(c.message, "BT01");
        EXPECT_EQ(SC02_chosen[0], after) << c.name;
        for (int f = 0; f < 8; f++) {
            tick();
            views.push_back(view0());
            teams.push_back(side0());
        }
        EXPECT_EQ(views, c.views) << c.name;
        // The buffers move on at the step that leaves the half-way view.
        EXPECT_EQ(teams, (std::vector<int>{before, before, before, before, before, after, after, after, after}))
            << c.name;
        tick();
        EXPECT_EQ(teamchoice->badgeDirection[0], 0) << c.name << ": the turn is over";
        EXPECT_EQ(view0(), 0) << c.name;
        // The neighbours follow the new team.
        EXPECT_EQ(teamchoice->badgeTeam[0][2], teamchoice->cycleTeams[(TEAMCHOICE_listIndex[0] + 1) % 20]) << c.name;
        EXPECT_EQ(teamchoice->badgeTeam[0][0], teamchoice->cycleTeams[(TEAMCHOICE_listIndex[0] + 19) % 20]) << c.name;
        FE_enterScreen("SC13");
    }
}

TEST_F(TeamChoice, BrowsingShowsNameAndRatingOnlyConfirmingLoadsTheBadgeAndBGoesBack)
{
    FE_enterScreen("SC02");
    send(FEMSG_BUTTON_SELECTED, "BT02");
    EXPECT_EQ(teamchoice->activeSide, 1u);
    EXPECT_EQ(FEOBJ_findObject(id("YW05"))->f.shape, id("yw01")) << "the side's frames on";
    EXPECT_EQ(FEOBJ_findObject(id("YW08"))->f.shape, id("yw01"));
    EXPECT_EQ(FEOBJ_findObject(id("YW01"))->f.shape, id("bk01"));
    const int team7 = teamchoice->cycleTeams[6];
    send(FEMSG_BUTTON_SELECTED, "TN07");
    EXPECT_EQ(SC02_chosen[1], team7);
    EXPECT_EQ(text("BT02"), teamname(team7));
    EXPECT_EQ(atoi(text("SR02")), FE_rateTeam(team7));
    EXPECT_EQ(teamchoice->badgeTeam[1][1], 9) << "the badge stays while browsing";
    EXPECT_EQ(teamchoice->badgeDirection[1], 0);
    // B: back to the team the button had, turning by that many steps.
    const int saved = teamchoice->savedIndex;
    send(FEMSG_BUTTONB_PUSHED, "BT02");
    EXPECT_EQ(SC02_chosen[1], 9);
    EXPECT_EQ(TEAMCHOICE_listIndex[1], saved);
    EXPECT_EQ(teamchoice->badgeDirection[1], saved - 6);
    EXPECT_EQ(teamchoice->savedIndex, TEAMCHOICE_NOINDEX);
    EXPECT_EQ(FEOBJ_findObject(id("YW05"))->f.shape, id("bk01"));
    for (int f = 0; f < 9; f++)
        tick();
    EXPECT_EQ(teamchoice->badgeTeam[1][1], 9) << "a multi-step turn reloads at its middle";
    // Confirming a team from the list: the badge at once, without a turn.
    send(FEMSG_BUTTON_SELECTED, "BT02");
    send(FEMSG_MENU_SELECTION, "TN07");
    EXPECT_EQ(SC02_chosen[1], team7);
    EXPECT_EQ(teamchoice->badgeTeam[1][1], team7);
    EXPECT_EQ(teamchoice->badgeDirection[1], 0);
    EXPECT_EQ(TEAMCHOICE_sideRows[1]->icon, id("TN07")) << "the list opens on the chosen team";
    // The focus follows the highlighted team button.
    FE_getScreen()->highlight = id("BT02");
    tick();
    EXPECT_EQ(FE_teamFocus.valid, 1u);
    EXPECT_EQ(FE_teamFocus.team, team7);
}

TEST_F(TeamChoice, PracticeCountsWrapHomeThreeToElevenAwayOneToEleven)
{
    struct Case {
        int side, from, delta, to;
    };
    const Case cases[] = {
        {0, 3, -1, 11}, {0, 11, 1, 3}, {0, 5, 1, 6}, {0, 4, -1, 3},
        {1, 1, -1, 11}, {1, 11, 1, 1}, {1, 2, -1, 1}, {1, 5, 1, 6},
    };
    for (const Case& c : cases) {
        (c.side ? fepractice.awayPlayers : fepractice.homePlayers) = c.from;
        SC13_stepPlayerCount(c.side, c.delta);
        EXPECT_EQ(c.side ? fepractice.awayPlayers : fepractice.homePlayers, c.to)
            << "side " << c.side << " from " << c.from << " by " << c.delta;
    }
    // The whole round from the screen: eleven steps come back to the start.
    feselection.home = 4, feselection.away = 9;
    fepractice.homePlayers = fepractice.awayPlayers = 5;
    FE_enterScreen("SC13");
    EXPECT_EQ(FE_getGameMode(), GAMEMODE_PRACTICE);
    EXPECT_EQ(teamchoice->cycleCount, 20);
    std::vector<int> home, away;
    for (int i = 0; i < 9; i++) {
        send(FEMSG_SELECTION_RIGHT, "BT03");
        home.push_back(fepractice.homePlayers);
    }
    for (int i = 0; i < 11; i++) {
        send(FEMSG_SELECTION_LEFT, "BT04");
        away.push_back(fepractice.awayPlayers);
    }
    EXPECT_EQ(home, (std::vector<int>{6, 7, 8, 9, 10, 11, 3, 4, 5}));
    EXPECT_EQ(away, (std::vector<int>{4, 3, 2, 1, 11, 10, 9, 8, 7, 6, 5}));
    EXPECT_NE(std::string(text("BT03")).find(": 5"), std::string::npos) << text("BT03");
    send(FEMSG_BUTTON_SELECTED, "BT06");
    EXPECT_EQ(fepractice.option, 1u);
    EXPECT_EQ(FEOBJ_findObject(id("BT05"))->f.textId, 355);
    EXPECT_EQ(SC13_chosen[0], 4);
    send(FEMSG_SELECTION_RIGHT, "BT02");
    const int away9 = SC13_chosen[1];
    EXPECT_NE(away9, 9);
    FE_callHandler(FE_getScreen(), FEMSG_EXIT, 0);
    EXPECT_EQ(feselection.away, away9);
}

// ---- The venue ----

TEST_F(TeamChoice, TheVenueStepsOverTheListAndShowsGroundPicturesWhenEffectsAreReduced)
{
    FE_gameOptions(2)->stadium = (int8_t)SC03_stadiumOfTeam(7);
    FE_enterScreen("SC03");
    const int count = TMNG_getTeamCount(0);
    ASSERT_EQ(count, 20);
    EXPECT_EQ(TMNG_getTeamIdAt(0, SC03_groundIndex()), 7) << "the ground of the stadium byte";
    EXPECT_STREQ(text("TX01"), SC03_groundName(7));
    EXPECT_STREQ(SC03_groundName(7), "Ironside Stadium");
    EXPECT_EQ(SC03_groundName(77), nullptr);
    const FeObject* movi = FEOBJ_findObject(id("MOVI"));
    EXPECT_EQ(movi->f.shapeFile, FE_packCode("ST07"));
    EXPECT_EQ(movi->f.shape, FE_packCode("ST07"));
    EXPECT_NE(FE_loadShapeFile(FE_packCode("ST07")), nullptr) << "the bank is there";
    // Left from the first ground gives the last.
    while (SC03_groundIndex() != 0)
        send(FEMSG_SELECTION_LEFT, "BT01");
    send(FEMSG_SELECTION_LEFT, "BT01");
    EXPECT_EQ(SC03_groundIndex(), count - 1);
    send(FEMSG_SELECTION_RIGHT, "BT01");
    EXPECT_EQ(SC03_groundIndex(), 0);
    const int team = TMNG_getTeamIdAt(0, 0);
    char code[8];
    snprintf(code, sizeof code, "ST%02d", team);
    EXPECT_EQ(movi->f.shape, FE_packCode(code));
    // Leaving keeps the ground for the next visit and writes its stadium.
    FE_callHandler(FE_getScreen(), FEMSG_EXIT, 0);
    EXPECT_EQ(FE_gameOptions(2)->stadium, SC03_stadiumOfTeam(team));
    FE_enterScreen("SC02");
    FE_enterScreen("SC03");
    EXPECT_EQ(SC03_groundIndex(), 0);
    SC03_forgetGround();
    FE_gameOptions(2)->stadium = (int8_t)SC03_stadiumOfTeam(12);
    FE_enterScreen("SC02");
    FE_enterScreen("SC03");
    EXPECT_EQ(TMNG_getTeamIdAt(0, SC03_groundIndex()), 12);
}

TEST_F(TeamChoice, BOnAnOpenWeatherListRestoresTheWeatherAndLeavingStoresTheChoices)
{
    FE_initMatchSettings();
    FE_setSettingsField(FE_currentModeSettings(), MSF_WEATHER, 1);     // sunny: position 1
    FE_setSettingsField(FE_currentModeSettings(), MSF_DAYNIGHT, 0);    // night: position 0
    FE_enterScreen("SC03");
    EXPECT_EQ(SC03_choices[0], 1u);
    EXPECT_EQ(SC03_choices[1], 0u);
    EXPECT_EQ(FEOBJ_findObject(id("BT02"))->f.textId, 242);
    send(FEMSG_BUTTON_SELECTED, "BT02");
    send(FEMSG_SELECTION_LEFT, "BT02");
    send(FEMSG_SELECTION_LEFT, "BT02");
    EXPECT_EQ(SC03_choices[0], 3u);
    send(FEMSG_BUTTONB_PUSHED, "BT02");
    EXPECT_EQ(SC03_choices[0], 1u) << "B restores the weather the list opened with";
    EXPECT_FALSE(FE_choiceListShowing());
    // A kept choice: rain (position 0) and day (position 1).
    send(FEMSG_BUTTON_SELECTED, "BT02");
    send(FEMSG_SELECTION_RIGHT, "BT02");
    send(FEMSG_BUTTON_UNSELECTED, "BT02");
    send(FEMSG_BUTTON_SELECTED, "BT03");
    send(FEMSG_SELECTION_LEFT, "BT03");
    send(FEMSG_BUTTON_UNSELECTED, "BT03");
    EXPECT_EQ(SC03_choices[0], 0u);
    EXPECT_EQ(SC03_choices[1], 1u);
    EXPECT_EQ(FEOBJ_findObject(id("BT02"))->f.textId, 244);
    EXPECT_EQ(FEOBJ_findObject(id("IC11"))->f.shape, id("IC00")) << "the chosen weather's icon";
    const uint32_t changes = settingsChangeCount;
    FE_callHandler(FE_getScreen(), FEMSG_EXIT, 0);
    EXPECT_EQ(settingsChangeCount, changes + 1);
}

// ---- Badge files and views ----

TEST_F(TeamChoice, ABadgeFileTooLargeForItsBufferIsNotReadAndShowsNothing)
{
    FE_enterScreen("SC02");
    const int b = 0;                // home's previous badge buffer
    ASSERT_GT(teamchoice->badgeBytes[b], 0u);
    // Team 3's badge replaced by a file one byte past the buffer.
    const std::string path = "artingame/fescreens/fsh/bdgs/PB03.fsh";
    fs::remove(path);
    {
        std::vector<uint8_t> big(TEAMCHOICE_BADGEBYTES + 1, 0xAB);
        FILE* f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(big.data(), 1, big.size(), f);
        fclose(f);
    }
    memset(teamchoice->badgeBuffers[b], 0x11, 16);
    TEAMCHOICE_loadBadgeFile(0, -1, 3);
    EXPECT_EQ(teamchoice->badgeBytes[b], 0u);
    EXPECT_EQ(teamchoice->badgeBuffers[b][0], 0x11) << "not read";
    BadgeView v;
    EXPECT_EQ(TEAMCHOICE_badgeView(teamchoice->badgeBuffers[b], teamchoice->badgeBytes[b], 0, &v), 0);
}

// A one-view file of w x h pixels; 'cut' bytes taken off its end.
std::vector<uint8_t> onebadge(int w, int h, int entries, size_t cut)
{
    std::vector<uint8_t> b = {'S', 'H', 'P', 'P', 0, 0, 0, 0, 1, 0, 0, 0, 'T', 'E', 'S', 'T', 'V', 'W', '0', '0', 24,
                              0, 0, 0};
    const uint8_t head[16] = {0x7B, 0, 0, 0, (uint8_t)w, 0, (uint8_t)h, 0};
    b.insert(b.end(), head, head + 16);
    for (int i = 0; i < w * h; i++)
        b.push_back((uint8_t)(i % entries));
    const uint8_t pal[16] = {0x2A, 0, 0, 0, (uint8_t)entries, 0, 1, 0};
    b.insert(b.end(), pal, pal + 16);
    for (int e = 0; e < entries; e++)
        b.insert(b.end(), {(uint8_t)(10 * e), (uint8_t)(20 * e), (uint8_t)(30 * e), (uint8_t)(e ? 128 : 0)});
    b.resize(b.size() - cut);
    return b;
}

TEST_F(TeamChoice, AViewWhosePixelsOrPaletteLiePastTheFileIsRefused)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int view;
        int ok;
    };
    const Case cases[] = {
        {"whole", onebadge(4, 3, 2, 0), 0, 1},
        {"no second view", onebadge(4, 3, 2, 0), 1, 0},
        {"palette one byte short", onebadge(4, 3, 2, 1), 0, 0},
        {"palette header cut", onebadge(4, 3, 2, 8 + 16), 0, 0},
        {"pixels cut", onebadge(4, 3, 2, 8 + 16 + 6), 0, 0},
        {"header only", onebadge(4, 3, 2, 8 + 16 + 12 + 8), 0, 0},
    };
    for (const Case& c : cases) {
        BadgeView v{};
        EXPECT_EQ(TEAMCHOICE_badgeView(c.file.data(), (uint32_t)c.file.size(), c.view, &v), c.ok) << c.name;
    }
}

TEST_F(TeamChoice, AViewBlendsByItsAlphaAndTheFadeInsideTheClip)
{
    if (!hasrowspace())
        initrow();
    Image32 im = IMG_create(16, 8);
    ASSERT_NE(im, nullptr);
    FE_graphics.image = im;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++)
            pixst32(im->base + im->rowtable[y] + x * 4, 0xFF402000);
    const std::vector<uint8_t> file = onebadge(4, 3, 2, 0);
    BadgeView v;
    ASSERT_TRUE(TEAMCHOICE_badgeView(file.data(), (uint32_t)file.size(), 0, &v));
    im->minx = 1;       // the clip takes the first column away
    TEAMCHOICE_drawView(v, 0, 0, 255);
    // Entry 1: blue 10, green 20, red 30, alpha 128: weight 127.
    const uint32_t w = 255 * 128 >> 8;
    const uint8_t* p = im->base + im->rowtable[0] + 1 * 4;     // pixel 1 is entry 1
    EXPECT_EQ(p[0], (uint8_t)((10 * w >> 8) + (0x00 * (255 - w) >> 8)));
    EXPECT_EQ(p[1], (uint8_t)((20 * w >> 8) + (0x20 * (255 - w) >> 8)));
    EXPECT_EQ(p[2], (uint8_t)((30 * w >> 8) + (0x40 * (255 - w) >> 8)));
    EXPECT_EQ(p[3], 0xFF) << "the fourth byte stays";
    EXPECT_EQ(pixld32(im->base + im->rowtable[0] + 2 * 4), 0xFF402000u) << "entry 0 is clear";
    EXPECT_EQ(pixld32(im->base + im->rowtable[1]), 0xFF402000u) << "outside the clip";
    // Faded out: nothing drawn.
    TEAMCHOICE_drawView(v, 8, 4, 0);
    EXPECT_EQ(pixld32(im->base + im->rowtable[4] + 9 * 4), 0xFF402000u);
    FE_graphics.image = nullptr;
    IMG_free(im);
}

TEST_F(TeamChoice, CustomDesignWordsOutsideZeroToEightCountAsNoneAndAnEmptyListShowsNothing)
{
    EXPECT_STREQ(TEAMCHOICE_customBadgeName(0), "PB81");
    EXPECT_STREQ(TEAMCHOICE_customBadgeName(8), "PB89");
    EXPECT_EQ(TEAMCHOICE_customBadgeName(9), nullptr);
    EXPECT_EQ(TEAMCHOICE_customBadgeName(65535), nullptr);
    FE_enterScreen("SC02");
    EXPECT_STREQ(TEAMCHOICE_badgeName(5), "PB05");
    // An empty cycle: the buttons stay empty, nothing wraps.
    teamchoice->cycleCount = 0;
    TEAMCHOICE_listIndex[0] = 0;
    SC02_changeTeam(id("BT01"), 0, 1);
    EXPECT_STREQ(text("BT01"), "");
    EXPECT_EQ(SC02_chosen[0], 0);
    TEAMCHOICE_badgeNeighbour(0, 1);
    EXPECT_EQ(teamchoice->badgeTeam[0][2], 0);
}

// The first pair: a new link's first team choice starts from the pair the
// link screen set (9 and 1), a later one from the pair remembered when it
// was left; outside a linked game the pair the selection holds (the one
// the friendly's set-up showed), or 4 and 9 when it holds none.
TEST_F(TeamChoice, ALinkedGameStartsFromTheLinkScreensPairOrTheRememberedOne)
{
    const InputServices saved = inputservices;
    const int32_t matchtype = matchsettings.matchtype;
    inputservices.COMM_machinecount = [] { return 2; };
    struct Case {
        int linkkind, remembered, cleared, home, away;
    } cases[] = {{1, 0, 0, 9, 1}, {3, 0, 0, 9, 1}, {1, 1, 0, 12, 7}, {0, 0, 0, 9, 1}, {0, 1, 0, 9, 1},
                 {0, 0, 1, 4, 9}};
    for (const Case& c : cases) {
        FE_setGameMode(GAMEMODE_FRIENDLY);
        FE_setLinkKind(c.linkkind);
        LINK_newLinkDefaults();
        if (c.cleared)
            feselection.home = feselection.away = 0;
        SC02_netRemembered = (uint32_t)c.remembered;
        SC02_netTeams[0] = 12;
        SC02_netTeams[1] = 7;
        FE_enterScreen("SC02");
        ASSERT_NE(teamchoice, nullptr);
        EXPECT_EQ(SC02_chosen[0], c.home) << "link kind " << c.linkkind << " remembered " << c.remembered;
        EXPECT_EQ(SC02_chosen[1], c.away) << "link kind " << c.linkkind << " remembered " << c.remembered;
        EXPECT_EQ(SC02_netRemembered, 0u);
        FE_enterScreen("SC13");
    }
    FE_setLinkKind(0);
    matchsettings.matchtype = matchtype;
    inputservices = saved;
}

// A linked game: the lobby's custom teams join the cycle, their badges by
// design word (a damaged word takes the base team's badge), their names and
// ratings from the lobby, and a custom home team plays at its base team's
// ground.
TEST_F(TeamChoice, ALinkedGamesLobbyTeamsJoinTheCycleWithTheirBadgesNamesAndRatings)
{
    const InputServices saved = inputservices;
    inputservices.COMM_machinecount = [] { return 2; };
    FE_setLinkKind(1);
    TEAMCHOICE_lobby.count = 2;
    TEAMCHOICE_lobby.entries[0] = {4, 3, 71, "Custom One"};
    TEAMCHOICE_lobby.entries[1] = {12, 6, 64, "Custom Two"};
    TEAMCHOICE_lobby.transferBase[0] = 6;
    FE_enterScreen("SC02");
    EXPECT_EQ(teamchoice->cycleCount, 22);
    EXPECT_EQ(teamchoice->cycleTeams[20], 81);
    EXPECT_EQ(teamchoice->cycleTeams[21], 82);
    EXPECT_STREQ(TEAMCHOICE_badgeName(81), "PB85") << "design word 4";
    EXPECT_STREQ(TEAMCHOICE_badgeName(82), "PB06") << "a word past 8: the base team's badge";
    EXPECT_STREQ(text("TN21"), "Custom One");
    EXPECT_STREQ(text("TN22"), "Custom Two");
    EXPECT_TRUE(FEOBJ_findObject(id("TN23"))->flags & FEOBJ_HIDDEN);
    // Left from the first team: the last custom team, its lobby name and rating.
    TEAMCHOICE_listIndex[0] = 0;
    SC02_changeTeam(id("BT01"), 0, -1);
    EXPECT_EQ(SC02_chosen[0], 82);
    EXPECT_STREQ(text("BT01"), "Custom Two");
    EXPECT_STREQ(text("SR01"), "64");
    FE_callHandler(FE_getScreen(), FEMSG_EXIT, 0);
    EXPECT_EQ(FE_gameOptions(2)->stadium, SC03_stadiumOfTeam(0)) << "team 82's transfer block names no base";
    SC02_chosen[0] = 81;
    FE_callHandler(FE_getScreen(), FEMSG_EXIT, 0);
    EXPECT_EQ(FE_gameOptions(2)->stadium, SC03_stadiumOfTeam(6));
    FE_enterScreen("SC13");
    FE_setLinkKind(0);
    inputservices = saved;
}

} // namespace
