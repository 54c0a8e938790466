// The match session's set-up: the settings it copies, the seed and
// schedule, the engine's set-up with its files, the cut scenes, and the
// presentation objects, over recording fakes.
#include "sessionfixture.h"

namespace sessiontest {
namespace {

class SessionSetup : public SessionFixture {};

TEST_F(SessionSetup, CopiesTheSettingsAndSetsTheOptionBits)
{
    struct Case {
        uint32_t gamemode, bookings, offsides, injuries, cutscenes, replaysdisabled;
        uint32_t start, bits;
        int32_t matchtype, strictness;
    };
    // In the third row the bits start at 0x400, offsides add 0x2, the 0x300 found in every row
    // comes in, and disabled replays take 0x400 away, leaving 0x302. The fourth row keeps its
    // starting 0x7 although the options are off. Both training modes give match type 1 and
    // strictness 100 in place of the setting's 40.
    static const Case CASES[] = {
        {GAMEMODE_GAME, 0, 0, 0, 0, 0, 0, 0x700, 0, 40},
        {GAMEMODE_GAME, 1, 1, 1, 1, 0, 0, 0xF0F, 0, 40},
        {GAMEMODE_GAME, 0, 1, 0, 0, 1, 0x400, 0x302, 0, 40},
        // Bits are only ever set here, save the automatic replays.
        {GAMEMODE_GAME, 0, 0, 0, 0, 0, 0x7, 0x707, 0, 40},
        {GAMEMODE_TRAINING, 1, 0, 0, 0, 0, 0, 0x709, 1, 100},
        {GAMEMODE_TRAINING_PK, 0, 0, 0, 0, 1, 0, 0x300, 1, 100},
    };
    for (const Case& c : CASES) {
        GameSettings& g = gamesettings;
        g.gamemode = c.gamemode;
        g.bookings = c.bookings;
        g.offsides = c.offsides;
        g.injuries = c.injuries;
        g.cutscenes = c.cutscenes;
        g.replaysdisabled = c.replaysdisabled;
        g.gamespeed = 2;
        g.halflength = 7;
        g.refstrictness = 40;
        g.difficulty = 1;
        matchsettings.optionbits = c.start;
        // Zeroed first, so that the 1 checked below must have been written by SESSION_setup in
        // this round.
        matchsettings.sprintenergy = 0;
        world.log.clear();
        SESSION_setup();
        const MatchSettings& m = matchsettings;
        EXPECT_EQ(m.optionbits, c.bits) << c.gamemode << " " << c.bookings << c.offsides << c.injuries;
        EXPECT_EQ(m.matchtype, c.matchtype);
        EXPECT_EQ(m.refstrictness, c.strictness);
        EXPECT_EQ(m.gamespeed, 2);
        EXPECT_EQ(m.halflength, 7);
        EXPECT_EQ(m.difficulty, 1);
        EXPECT_EQ(m.sprintenergy, 1);
        // The whole log is compared, so another recorded call made by the set-up would fail here
        // as well.
        EXPECT_EQ(world.log, (std::vector<std::string>{"AUD_setoption 0,80"}));
    }
}

TEST_F(SessionSetup, TheSeedAndTheScheduleKind)
{
    struct Case {
        int32_t matchtype;
        uint32_t readpackets, writepackets;
        int netgame;
        uint32_t seed;
        int kind;
    };
    // The first five rows vary the match type and so the schedule kind; the last three vary the
    // seed. Reading or writing packets forces 0, and a linked game takes 777 from COMM_seed
    // instead of the local 4242.
    static const Case CASES[] = {
        {0, 0, 0, 0, 4242, 0}, {1, 0, 0, 0, 4242, 4}, {3, 0, 0, 0, 4242, 2}, {6, 0, 0, 0, 4242, 5},
        {5, 0, 0, 0, 4242, 0}, {0, 1, 0, 0, 0, 0},    {0, 0, 1, 0, 0, 0},    {0, 0, 0, 1, 777, 0},
    };
    for (const Case& c : CASES) {
        matchsettings.matchtype = c.matchtype;
        gamesettings.readpackets = c.readpackets;
        gamesettings.writepackets = c.writepackets;
        // The plus turns the lambda into a function pointer; without it the two branches have no
        // common type. A null service counts as no linked game.
        inputservices.COMM_isnetgame = c.netgame ? +[] { return 1; } : nullptr;
        sessionservices.COMM_seed = [] { return 777u; };
        world.log.clear();
        SESSION_startmatch();
        EXPECT_EQ(world.log, (std::vector<std::string>{"match_start " + std::to_string(c.seed),
                                                        "setschedule 0," + std::to_string(c.kind)}))
            << c.matchtype << " " << c.readpackets << c.writepackets << c.netgame;
        // The word drawn locally stays in sessiondata even when the engine was started with 0 or
        // the linked seed.
        EXPECT_EQ(sessiondata.seedword, 4242u);
    }
}

TEST_F(SessionSetup, InitAiLoadsTheFilesThenSetsUpTheMatchInOrder)
{
    aifiles();
    matchsettings.stadiumindex = 1;
    gamesettings.popups = 1;
    ASSERT_EQ(SESSION_initai(0), 0);
    // The reference point is row 1 of the stadium table. The list is compared whole, so the order
    // matters: files first, then the engine's set-up, its start and schedule, and the replay and
    // popup hooks last.
    EXPECT_EQ(world.log, (std::vector<std::string>{
                             "load dataingame\\gen4tbls.t", "load dataingame\\moai.viv", "load dataingame\\aiseqs.tbi",
                             "match_init", "setrefpoints 2364,0,-5000", "match_start 4242", "setschedule 0,0",
                             "REPLAY_hookEvents", "IGPOPUP_startMatch", "IGPOPUP_setFrequency 85,85"}));
    // A restart resets the popups; popups off set the frequency to nothing.
    world.log.clear();
    gamesettings.popups = 0;
    // An index outside the table, which must fall back to the default row 2364,0,0 checked below.
    matchsettings.stadiumindex = 99;
    ASSERT_EQ(SESSION_initai(1), 0);
    EXPECT_GE(indexof("IGPOPUP_reset"), 0);
    EXPECT_EQ(indexof("IGPOPUP_startMatch"), -1);
    EXPECT_GE(indexof("IGPOPUP_setFrequency 0,0"), 0);
    EXPECT_GE(indexof("setrefpoints 2364,0,0"), 0);
    // The previous files were given back before the new ones came.
    EXPECT_EQ(world.unloads, 3);
}

TEST_F(SessionSetup, AMissingAiFileStopsBeforeTheMatchIsSetUp)
{
    for (const char* missing : {"dataingame\\gen4tbls.t", "dataingame\\moai.viv", "dataingame\\aiseqs.tbi"}) {
        // The file set is rebuilt for each round, so exactly one file is missing at a time. The
        // counters restart as well, since the last check compares the loads and unloads of this
        // round alone.
        world.files.clear();
        aifiles();
        world.files.erase(missing);
        world.log.clear();
        world.loads = world.unloads = 0;
        EXPECT_EQ(SESSION_initai(0), 3) << missing;
        EXPECT_EQ(std::string(SESSION_failtext()), std::string(missing) + " cannot be loaded.");
        EXPECT_EQ(indexof("match_init"), -1);
        EXPECT_EQ(world.unloads, world.loads) << "the files already loaded are given back";
    }
}

TEST_F(SessionSetup, ARefusedSetUpStopsWithStatusThree)
{
    aifiles();
    // Makes the fake engine refuse its set-up although the files loaded. The refusal gives the
    // same status as a missing file, and the match must not be started after it.
    world.initresult = 0;
    EXPECT_EQ(SESSION_initai(0), 3);
    EXPECT_EQ(indexof("match_start 4242"), -1);
}

class SessionScenes : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        aifiles();
        world.files["dataingame\\sctable.sti"] = "table";
        world.scenenames = {"goal1.sce", "foul1.sce", "open1.sce"};
        // Each scene file holds its own name as its contents.
        for (const std::string& n : world.scenenames)
            world.files["dataingame\\" + n] = n;
        // The bit is set by hand because these tests call SESSION_initai directly, without the
        // SESSION_setup that copies the settings into it.
        matchsettings.optionbits = MOPT_CUTSCENES;
    }
};

TEST_F(SessionScenes, TheTableAndEveryListedSceneAreLoadedAndRegistered)
{
    ASSERT_EQ(SESSION_initai(0), 0);
    const int set = indexof("SCTABLE_set");
    ASSERT_GT(set, indexof("match_init"));
    // The exact neighbours are checked: the table is loaded right before it is set, the scene
    // files are chosen right after, and then each scene is loaded and registered before the next
    // one is touched.
    EXPECT_EQ(indexof("load dataingame\\sctable.sti"), set - 1);
    EXPECT_EQ(indexof("SCENE_chooseFiles -3"), set + 1);
    EXPECT_EQ(indexof("load dataingame\\goal1.sce"), set + 2);
    EXPECT_EQ(indexof("SCENE_register goal1.sce"), set + 3);
    EXPECT_EQ(sessiondata.scenecount, 3);

    // The next set-up unregisters and frees the scenes it had first.
    world.log.clear();
    const int unloads = world.unloads;
    ASSERT_EQ(SESSION_initai(1), 0);
    // open1.sce is the last scene listed, so finding it unregistered ahead of the new table puts
    // the clearing of the old scenes before the new set-up.
    EXPECT_LT(indexof("SCENE_unregister open1.sce"), indexof("SCTABLE_set"));
    EXPECT_EQ(countof("SCENE_unregister goal1.sce"), 1);
    EXPECT_EQ(world.unloads - unloads, 3 + 1 + 3);   // AI files, table, scenes
    // Freeing resets the count and the table pointer, so nothing is left that points at files
    // already given back.
    SESSION_freescenes();
    EXPECT_EQ(sessiondata.scenecount, 0);
    EXPECT_EQ(sessiondata.sctable.data, nullptr);
}

TEST_F(SessionScenes, ARefusedSceneGivesItsSlotToTheNext)
{
    world.sceneregister = 0;
    ASSERT_EQ(SESSION_initai(0), 0);
    EXPECT_EQ(countof("SCENE_register goal1.sce"), 1);
    EXPECT_EQ(sessiondata.scenecount, 0);
    // Three unloads are the three refused scene files, given back at once. The AI files and the
    // table are still held at this point.
    EXPECT_EQ(world.unloads, 3);
}

TEST_F(SessionScenes, AMissingTableOrSceneStopsNamingIt)
{
    world.files.erase("dataingame\\foul1.sce");
    EXPECT_EQ(SESSION_initai(0), 3);
    EXPECT_STREQ(SESSION_failtext(), "dataingame\\foul1.sce cannot be loaded.");
    // The scene is still missing here too, but the table is loaded before it and so is the one
    // named.
    world.files.erase("dataingame\\sctable.sti");
    EXPECT_EQ(SESSION_initai(0), 3);
    EXPECT_STREQ(SESSION_failtext(), "dataingame\\sctable.sti cannot be loaded.");
}

TEST_F(SessionScenes, TrainingAndCutScenesOffLoadNone)
{
    // Each half removes one of the two conditions: first training with the cut scenes on, then a
    // match with them off. Either is enough to skip the table.
    matchsettings.matchtype = 1;
    ASSERT_EQ(SESSION_initai(0), 0);
    EXPECT_EQ(indexof("SCTABLE_set"), -1);
    matchsettings.matchtype = 0;
    matchsettings.optionbits = 0;
    ASSERT_EQ(SESSION_initai(0), 0);
    EXPECT_EQ(indexof("SCTABLE_set"), -1);
}

TEST_F(SessionScenes, AtMostTheSlotsThereAre)
{
    world.scenenames.clear();
    // Ten more scenes than there are slots, and each has its file, so nothing but the slot limit
    // can stop the loading.
    for (int i = 0; i < SESSION_MAXSCENES + 10; ++i) {
        world.scenenames.push_back("s" + std::to_string(i) + ".sce");
        world.files["dataingame\\" + world.scenenames.back()] = world.scenenames.back();
    }
    ASSERT_EQ(SESSION_initai(0), 0);
    EXPECT_EQ(sessiondata.scenecount, SESSION_MAXSCENES);
    EXPECT_EQ(countof("SCENE_register s140.sce"), 0);
}

class SessionObjects : public SessionFixture {};

TEST_F(SessionObjects, CreatesTheObjectsInOrderWithTheirLines)
{
    testing::internal::CaptureStdout();
    ASSERT_EQ(SESSION_createdata(), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    // The deallocating line is printed on the first creation too, when there is nothing to free;
    // the log below shows no destroy call.
    EXPECT_EQ(out, "     Deallocating game data\n"
                   "     Creating game font\n"
                   "     Creating menu manager\n"
                   "     Initialising menus\n"
                   "     Creating popups\n"
                   "     Initialising popupst\n"
                   "     Creating playerbar manager\n"
                   "     Initialising player bars\n"
                   "     Creating screen wiper\n"
                   "     Creating world\n");
    EXPECT_EQ(world.log, (std::vector<std::string>{"GFONT_create", "MENU_new", "POPUP_new", "POPUP_create", "PBAR_new",
                                                    "WIPER_new", "WORLD_new"}));
    // A second creation frees the first set, in the same order.
    world.log.clear();
    testing::internal::CaptureStdout();
    ASSERT_EQ(SESSION_createdata(), 0);
    testing::internal::GetCapturedStdout();
    // The first seven calls of the second creation are the frees. The popups take two of them,
    // destroyed before they are deleted, to match their separate new and create calls.
    EXPECT_EQ(std::vector<std::string>(world.log.begin(), world.log.begin() + 7),
              (std::vector<std::string>{"GFONT_destroy", "MENU_delete", "POPUP_destroy", "POPUP_delete", "PBAR_delete",
                                        "WIPER_delete", "WORLD_delete"}));
    SESSION_freedata();
    EXPECT_EQ(matchdata.font, nullptr);
    EXPECT_EQ(matchdata.menus, nullptr);
    EXPECT_EQ(matchdata.world, nullptr);
}

TEST_F(SessionObjects, AFailedAllocationStopsNamingTheObject)
{
    // The menu manager comes second, after the font, so its failure must stop the sequence well
    // before the world.
    world.failmenu = true;
    testing::internal::CaptureStdout();
    EXPECT_EQ(SESSION_createdata(), 3);
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(SESSION_failtext(), "the menu manager cannot be created.");
    EXPECT_EQ(indexof("WORLD_new"), -1);
}

TEST_F(SessionObjects, ASubsystemNotThereLeavesItsObjectAbsent)
{
    // A null service is not a failure: the object's pointer stays null, the status is 0 and the
    // objects after it are still made. A service that is there but fails gives status 3, as the
    // test above shows.
    sessionservices.MENU_new = nullptr;
    sessionservices.WORLD_new = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(SESSION_createdata(), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(matchdata.menus, nullptr);
    EXPECT_EQ(matchdata.world, nullptr);
    EXPECT_NE(matchdata.wiper, nullptr);
}

} // namespace
} // namespace sessiontest
