// The title, closing and line-up screens with their real handlers: what
// the title continues on, the closing screen's 600 frames, and the line-up
// of the sample database's teams: its rows, its frame, its music fade and
// when it leaves for the match.
#include <filesystem>

#include "Frontend/felineup.h"
#include "Frontend/ferate.h"
#include "Frontend/screens/fesc05.h"
#include "Frontend/screens/fesc08.h"
#include "Frontend/screens/fescreens.h"
#include "cmn/memstd.h"
#include "cmn/row.h"
#include "database/fcdbview.h"
#include "database/tmng.h"
#include "fetest.h"
#include "gamefolder.h"
#include "platform/hostfs.h"
#include "sampledata.h"
#include "system/sessionsvc.h"
#include "testutil.h"
#include "win/keys.h"

using namespace fetest;

namespace {

// Screens on in-memory layouts, with the real handlers.
struct TitleAndClosing : FrontEnd {
    void SetUp() override
    {
        FrontEnd::SetUp();
        // From here the screens' real handlers run, in place of the recording one that other tests
        // install.
        FE_registerScreens();
        layout("SC04", {"[object]", "objectname = TI01", "sname = NULL", "print = 65535"});
        layout("SC05", {"[object]", "objectname = TI01", "sname = NULL", "print = 65535"});
        layout("SC69", {"[object]", "objectname = BB00", "sname = NULL", "print = 65535"});
        FE_controlCommand(0, nullptr, 0);
        // The queue is static and outlives each test, so leftovers from the previous one have to
        // go.
        keys.clear();
    }
    void TearDown() override
    {
        setkeysource(nullptr);
        FrontEnd::TearDown();
    }
    // One frame: the key waiting (0 none) polled, then the screen's tick.
    void frame(uint32_t key = 0)
    {
        // The key is queued before the poll and the poll comes before the tick, so a key takes
        // effect in the very frame it is passed to. In tests that set no key source the queued
        // entries are simply never read.
        keys.push_back(key);
        FE_controlCommand(2, nullptr, 0);
        FE_controlCommand(3, nullptr, 0);
        FE_tickScreen();
    }
    // Static because nextkey is handed over as a plain function and has no fixture object to look
    // in.
    static inline std::vector<uint32_t> keys;
    static uint32_t nextkey()
    {
        if (keys.empty())
            return 0;
        const uint32_t k = keys.front();
        keys.erase(keys.begin());
        return k;
    }
};

TEST_F(TitleAndClosing, TheTitleContinuesOnTheSpaceBarAndOnNoOtherKey)
{
    setkeysource(nextkey);
    struct Case {
        uint32_t key;
        const char* screen;
    } cases[] = {{' ', "SC69"}, {'x', "SC04"}, {0x0D, "SC04"}, {0x1B, "SC04"}, {0x4800, "SC04"}, {'0', "SC04"}};
    for (const Case& c : cases) {
        // Leaving the title fills in teams 4 and 9 and turns the mouse on, so each case has to
        // start from zeros to show whether that happened.
        feseason.friendlyTeams[0] = feseason.friendlyTeams[1] = 0;
        FE_mouseFlag = 0;
        FE_enterScreen("SC04");
        frame(c.key);
        EXPECT_STREQ(FE_getScreen()->name, c.screen) << std::hex << c.key;
        const bool on = std::string(c.screen) == "SC69";
        EXPECT_EQ(feseason.friendlyTeams[0], on ? 4 : 0) << std::hex << c.key;
        EXPECT_EQ(feseason.friendlyTeams[1], on ? 9 : 0) << std::hex << c.key;
        EXPECT_EQ(FE_mouseFlag, on ? 1 : 0) << "the mouse is turned on as the title is left";
    }
}

TEST_F(TitleAndClosing, TheTitleContinuesOnEveryButtonItLists)
{
    for (int message : {FEMSG_BUTTONA_PUSHED, FEMSG_START_PUSHED, FEMSG_BUTTONB_PUSHED, FEMSG_L_SHOULDER_PUSHED,
                        FEMSG_R_SHOULDER_PUSHED, FEMSG_MOUSE_HELD}) {
        // Entered again for every message, since the one before has already moved on to SC69.
        FE_enterScreen("SC04");
        EXPECT_EQ(FE_callHandler(FE_getScreen(), message, 0), 0);
        EXPECT_STREQ(FE_getScreen()->name, "SC69") << message;
    }
    FE_enterScreen("SC04");
    FE_callHandler(FE_getScreen(), FEMSG_SELECTION_DOWN, 0);
    EXPECT_STREQ(FE_getScreen()->name, "SC04") << "a direction does not continue";
}

TEST_F(TitleAndClosing, TheFirstRunsDefaultsAreAppliedOnceTheTitleIsEntered)
{
    // A zero marker stands for a first run; entering the title writes the real marker value.
    FE_firstRunMarker = 0;
    FE_enterScreen("SC04");
    EXPECT_EQ(FE_firstRunMarker, FE_FIRSTRUNMARKER);
    EXPECT_FALSE(FE_escapeArmed()) << "no quit question on the title";
}

TEST_F(TitleAndClosing, TheClosingScreenDoesNothingAtFrame600AndQuitsAt601)
{
    FE_enterScreen("SC05");
    for (int i = 0; i < 600; i++)
        frame();
    // The limit is exceeded, not reached: with the count at 600 the screen still stays, and the
    // next tick quits.
    EXPECT_EQ(SC05_frameCount(), 600u);
    EXPECT_EQ(FE_getExitCode(), FE_EXIT_STAY);
    frame();
    EXPECT_EQ(FE_getExitCode(), FE_EXIT_QUIT);
    // A later run counts from 0 again.
    FE_setExitCode(0);
    FE_enterScreen("SC05");
    EXPECT_EQ(SC05_frameCount(), 0u);
}

// The line-up on the sample database.
int fadems = -1;
// The tick count at the moment the fade was asked for, or -1 while it was not. Both values live
// outside the fixture because the hook's lambda captures nothing.
int fadetick = -1;

struct LineUp : TitleAndClosing {
    // Declared before folder, so it is destroyed after it: the directory still exists while the
    // game folder is being given up.
    testutil::TempDir dir;
    GameFolder folder;
    void SetUp() override
    {
        TitleAndClosing::SetUp();
        // A fatal failure inside enter would only return from enter; the macro ends SetUp too,
        // before a database is loaded from a folder that is not there.
        ASSERT_NO_FATAL_FAILURE(folder.enter(dir / "data"));
        FE_loadDatabase(1);
        FE_setGameMode(GAMEMODE_FRIENDLY);
        feseason.friendlyTeams[0] = 4;
        feseason.friendlyTeams[1] = 9;
        fadems = fadetick = -1;
        sessionservices.AUD_musicfadeout = [](int ms) {
            fadems = ms;
            fadetick = (int)SC08_ticks();
        };
    }
    void TearDown() override
    {
        sessionservices.AUD_musicfadeout = nullptr;
        FE_unloadDatabase();
        FE_setGameMode(GAMEMODE_FRIENDLY);
        TitleAndClosing::TearDown();
    }
    static FeObject* object(const char* prefix, int n)
    {
        char name[8];
        // Takes two letters of the prefix and a two-digit number, so "NE" and 3 give "NE03".
        snprintf(name, sizeof name, "%.2s%02d", prefix, n);
        return FEOBJ_findObject(FE_makeId(name));
    }
    static bool shown(const char* prefix, int n)
    {
        const FeObject* o = object(prefix, n);
        // An object that does not exist counts as not shown, so callers need no null check.
        return o && !(o->flags & FEOBJ_HIDDEN);
    }
    static int rows(const char* prefix)
    {
        int n = 0;
        // Goes over every row the screen has room for, so rows shown beyond the expected ones are
        // counted too.
        for (int r = 0; r < SC08_ROWS; r++)
            n += shown(prefix, r);
        return n;
    }
    static int height(const char* name) { return FEOBJ_findObject(FE_makeId(name))->f.height; }
};

TEST_F(LineUp, BothTeamsShowElevenNamedRowsWithShirtsRatingsAndPositions)
{
    FE_enterScreen("SC08");
    TeamView home, away;
    ASSERT_TRUE(FCDB_getTeam(&home, 4));
    ASSERT_TRUE(FCDB_getTeam(&away, 9));
    EXPECT_STREQ(FEOBJ_findObject(FE_makeId("CL00"))->literalText, home.name);
    EXPECT_STREQ(FEOBJ_findObject(FE_makeId("CB00"))->literalText, away.name);
    for (const char* prefix : {"NE", "ST", "PL", "PP", "NW", "SS", "PM", "PR"})
        EXPECT_EQ(rows(prefix), 11) << prefix;
    // Each frame piece is 26 high per row, 286 for eleven.
    for (const char* frame : {"WL20", "WL21", "WL22", "WL23", "WL24", "WL25"})
        EXPECT_EQ(height(frame), 11 * 26) << frame;
    // The first row is the goalkeeper; every row a name and a number.
    EXPECT_EQ(object("PP", 0)->f.textId, 456);
    EXPECT_EQ(object("PP", 0)->f.shape, FEOBJ_id("UB00"));
    for (int r = 0; r < 11; r++) {
        EXPECT_GT(strlen(object("NE", r)->literalText), 0u) << r;
        EXPECT_GT(atoi(object("PL", r)->literalText), 0) << r;
        EXPECT_GT(atoi(object("SS", r)->literalText), 0) << r;
    }
    const FeObject* rating = FEOBJ_findObject(FE_makeId("SA01"));
    EXPECT_TRUE(rating->flags & FEOBJ_NUMBER);
    EXPECT_EQ(rating->f.textId, FE_rateTeam(4));
    EXPECT_GT(FE_rateTeam(4), 0);
    // Eleven rows have ten rules between them. The markers run from SR02 to SR11 for one side and
    // from SR13 to SR22 for the other, hence the offsets 2 and 13.
    for (int r = 0; r < 10; r++)
        EXPECT_TRUE(shown("WX", r) && shown("SR", r + 2) && shown("WY", r) && shown("SR", r + 13)) << r;
    EXPECT_EQ(FE_callHandler(FE_getScreen(), FEMSG_GET_TM_NUM_USER_TEAMS, 0), 2);
    EXPECT_EQ(FE_callHandler(FE_getScreen(), FEMSG_GET_TM_USER_TEAM, 1), 9);
    EXPECT_EQ(TMNG_state(), nullptr) << "the team manager is closed again";
}

// A team of nine fit players: nine rows and a shorter frame; in practice
// eleven.
TEST_F(LineUp, FewerPickedPlayersGiveFewerRowsExceptInPractice)
{
    TeamView t;
    ASSERT_TRUE(FCDB_getTeam(&t, 9));
    // Without a tenth player the loop below would injure nobody and the test would prove nothing.
    ASSERT_GT(t.squadCount, 9);
    for (int i = 9; i < t.squadCount; i++) {
        PlayerStatsView v;
        // The index returned by the read is needed again to write the changed record back.
        const int index = FCDB_getPlayerStats(&v, t.squad[i]);
        v.injury = 3;
        ASSERT_TRUE(FCDB_putPlayerStats(&v, t.squad[i], index)) << i;
    }
    struct Case {
        uint16_t mode;
        int rows;
    } cases[] = {{GAMEMODE_FRIENDLY, 9}, {GAMEMODE_PRACTICE, 11}};
    // The same injuries apply in both modes: a friendly shows nine rows and a frame of 234,
    // practice all eleven and 286.
    for (const Case& c : cases) {
        FE_setGameMode(c.mode);
        FE_enterScreen("SC08");
        EXPECT_EQ(rows("NW"), c.rows) << c.mode;
        EXPECT_EQ(rows("PR"), c.rows) << c.mode;
        EXPECT_EQ(height("WL20"), c.rows * 26) << c.mode;
        EXPECT_EQ(height("WL21"), 11 * 26) << "the home side keeps its eleven";
        // The rules and markers from the last shown row on are hidden.
        for (int r = 0; r < 10; r++) {
            // With nine rows, r from 0 to 7 is shown and 8 and 9 are hidden, which leaves eight
            // rules between nine rows. With eleven, all ten stay.
            EXPECT_EQ(shown("WY", r), r < c.rows - 1) << c.mode << " " << r;
            EXPECT_EQ(shown("SR", r + 13), r < c.rows - 1) << c.mode << " " << r;
        }
        FE_changeScreen("SC05");
        // While the leaving state is set a change only leaves, so it and the exit code are reset
        // before the next case enters the screen.
        FE_setLeaving(0);
        FE_setExitCode(0);
    }
}

TEST_F(LineUp, WithoutInputItLeavesOnTheFortySecondTickAndTheMusicFadesFromTheTwentyFirst)
{
    FE_enterScreen("SC08");
    for (int t = 1; t <= 41; t++) {
        frame();
        ASSERT_EQ(FE_getExitCode(), FE_EXIT_STAY) << "tick " << t;
        EXPECT_EQ(fadems, t >= 21 ? 2000 : -1) << "tick " << t;
    }
    // The hook reads the counter before the running tick is added, so the 21st tick reports 20. As
    // each call overwrites the value, 20 after 41 ticks also shows that no later tick asked for
    // the fade again.
    EXPECT_EQ(fadetick, 20) << "the fade starts as the 21st tick begins";
    frame();
    EXPECT_EQ(FE_getExitCode(), FE_EXIT_PLAY);
    EXPECT_TRUE(FE_isLeaving());
    EXPECT_TRUE(FE_escapeArmed());
}

TEST_F(LineUp, StartLeavesAtOnceForTheMatch)
{
    FE_mouseFlag = 1;
    FE_enterScreen("SC08");
    EXPECT_EQ(FE_mouseFlag, 0) << "no mouse on this screen";
    // One tick only, far short of the 21st, so no fade can have begun when Start arrives.
    frame();
    FE_sendMessage(FE_getScreen(), FEMSG_START_PUSHED, 0);
    EXPECT_EQ(FE_getExitCode(), FE_EXIT_PLAY);
    EXPECT_EQ(fadems, -1) << "left before the fade";
    EXPECT_EQ(FE_mouseFlag, 1) << "the mouse is back as the screen is left";
    FE_mouseFlag = 0;
}

// The line-up list undoes what it was not asked to keep, and keeps the
// rows' order as the sheet when it is.
TEST_F(LineUp, TheLineupListRestoresOrKeepsTheSheet)
{
    TMNG_open(TMNG_NOPLAYER);
    TMNG_selectTeam(4, 0);
    TmngPrivate* t = TMNG_state();
    ASSERT_NE(t, nullptr);
    // A copy, not a reference: the list works on the live sheet, and the comparison below needs
    // the bytes from before.
    const TeamSheet before = t->sheet;
    ASSERT_GE(FE_openLineupList(), 11);
    ASSERT_EQ(FE_lineupSheetRows(), 11);
    EXPECT_EQ(t->chosenRow, -1);
    const int first = TMNG_getPlayerId(0, 1), second = TMNG_getPlayerId(0, 2);
    // Only the display order is changed here; the sheet itself takes part when the list is closed.
    std::swap(t->order[0][1], t->order[0][2]);
    FE_closeLineupList(0);
    EXPECT_EQ(memcmp(&t->sheet, &before, sizeof before), 0);
    EXPECT_EQ(TMNG_getPlayerCount(0), 0) << "the rows are dropped";
    // Kept: the place each sheet row came from takes the player of the
    // row now at its position.
    FE_openLineupList();
    std::swap(t->order[0][1], t->order[0][2]);
    int place[11], want[11];
    for (int i = 0; i < 11; i++) {
        // Both arrays are filled before the close because closing drops the rows. If the order
        // began as 0, 1, 2 it is now 0, 2, 1, so the place of row 1's player is to receive row 2's
        // player and the other way round.
        place[i] = TMNG_findSheetSlot(0, t->rows[0][i].view.id);
        want[i] = t->rows[0][t->order[0][i]].view.id;
    }
    FE_closeLineupList(1);
    for (int i = 0; i < 11; i++)
        EXPECT_EQ(t->sheet.sheets[0].places[place[i]].playerId, want[i]) << i;
    EXPECT_NE(memcmp(&t->sheet, &before, sizeof before), 0) << "two players changed places";
    (void)first;
    (void)second;
    TMNG_close();
}

} // namespace
