// The generated cut scenes as the match session loads them: the table lists
// every file on the command-file road, each file registers, names only
// motions of the generated archive, and plays to its end over the fixture
// match for the situations it is made for.
#include <cstdlib>
#include <set>

#include "cmn/bigfile.h"
#include "match/msv.h"
#include "sampledata.h"
#include "scenefixture.h"
#include "scene/cutscenes/scenebind.h"
#include "system/sessionsvc.h"
#include "system/shellsvc.h"

namespace {

using namespace scenetest;

// Checks the generated scene files against the real scene player, from the table on disk to the
// last event of a played scene. Generated::load sets the table, chooses every listed file and
// registers each one; a test then puts the match into a situation, starts the scene for it and
// ticks until the player is idle. The scene player, the match and the list of events heard are
// global, so tests that go through several cases call SetUp again before each. The last test takes
// the same road through the service tables.
const std::string& datadir()
{
    EXPECT_FALSE(testutil::sampledata().empty());
    return testutil::sampledata();
}

struct Generated : SceneTest {
    // Fills the foul record as the match would after a foul, and gives the restart to the victim's
    // side, so the two players should come from different teams.
    static void foul(uint32_t kind, PitchPoint spot, PlayerRecord* offender, PlayerRecord* victim)
    {
        foulrecord.kind = kind;
        foulrecord.spot = spot;
        foulrecord.offender = offender;
        foulrecord.victim = victim;
        matchstate.restartTeam = team_indexof(victim);
    }

    // Owns the images whose addresses are given to SCENE_register. Loading again only appends, so
    // earlier images stay alive until the fixture is destroyed, and the last test can pass the
    // same addresses to unregister.
    std::vector<std::unique_ptr<Image>> files;

    // The session's load: the table, the all-matching list, every listed
    // file registered.
    int load()
    {
        std::string table = testutil::readfile(datadir() + "/dataingame/sctable.sti");
        EXPECT_FALSE(table.empty());
        SCTABLE_set(table.data(), table.size());
        // The table has to be set before this, because the list of files is chosen from it.
        const SceneList* list = SCENE_chooseFiles(nullptr, SCENE_ALLFILES);
        int registered = 0;
        for (int i = 0; i < list->count; ++i) {
            std::string bytes = testutil::readfile(datadir() + "/dataingame/" + list->entries[i]->name);
            files.push_back(std::make_unique<Image>(std::vector<uint8_t>(bytes.begin(), bytes.end())));
            // Only an answer of 2 is counted, so the total matches the size of the generator's set
            // only if every file registered with that answer.
            registered += SCENE_register(-1, files.back()->data(), files.back()->size) == 2;
        }
        return registered;
    }
};

TEST_F(Generated, EveryFileIsListedAndRegistersOnBothPitchOrientations)
{
    for (PitchPoint ref : {PitchPoint{2364, 0, 0}, PitchPoint{-2364, 0, 5000}}) {
        // gtest has already run SetUp once. Running it again gives each pass a fresh scene player,
        // so the group counts below are those of one load and not of two.
        SetUp();
        // Set after SetUp, which prepares the match anew, and before load, so that the files
        // register with this end point in place.
        pitchgeom.endPoint[0] = ref;
        EXPECT_EQ(load(), (int)mkscene_set().size());
        EXPECT_EQ(scenegroups[2].count, 5) << "a goal scene for every score category";
        EXPECT_EQ(scenegroups[5].count, 3);
        EXPECT_EQ(scenegroups[6].count, 3);
        for (int g : {1, 13, 14, 15})
            EXPECT_EQ(scenegroups[g].count, 2) << g;
    }
    // The files are the generator's, byte for byte.
    for (const MkSceneFile& f : mkscene_set()) {
        std::vector<uint8_t> bytes = mkscene_file(f.scene);
        EXPECT_EQ(testutil::readfile(datadir() + "/dataingame/" + f.entry.name), std::string(bytes.begin(), bytes.end()))
            << f.entry.name;
    }
}

TEST_F(Generated, EveryMotionAScenNamesIsInTheArchive)
{
    std::string archive = testutil::readfile(datadir() + "/dataingame/moai.viv");
    ASSERT_FALSE(archive.empty());
    // The names are kept as exact strings, so a motion that differs from the archive's entry only
    // in case would count as absent.
    std::set<std::string> names;
    for (uint32_t i = 0; i < bigfilecount(archive.data()); ++i) {
        char n[260];
        bigentryname(archive.data(), int(i), n, sizeof n);
        names.insert(n);
    }
    for (const MkSceneFile& f : mkscene_set()) {
        // Without this, a scene that names no motions would pass the loop below without a single
        // check.
        EXPECT_FALSE(f.scene.motions.empty());
        EXPECT_NE(f.entry.tag, "CORE");
        EXPECT_GE(f.scene.cameras.size(), 1u);
        EXPECT_FALSE(f.scene.referee.events.empty()) << f.entry.name;
        EXPECT_FALSE(f.scene.ball.events.empty()) << f.entry.name;
        for (const std::string& m : f.scene.motions)
            EXPECT_TRUE(names.count(m)) << f.entry.name << " names " << m;
    }
}

TEST_F(Generated, EachSituationPlaysAGeneratedSceneToItsEnd)
{
    // The setups are stored as functions because the table is built before SetUp clears the match;
    // run any earlier, their changes would be lost. The expected id can depend on more than the
    // situation: fouls of kind 0, 1 and 2 give 208, 224 and 240, which is 208 + 16 * kind, and
    // situation 12 gives 16 or, in the second period, 96.
    struct Case {
        const char* what;
        int situation;
        std::function<void()> setup;
        uint32_t id;
    } cases[] = {
        {"goal", 13, [] { matchstate.scorer = player(0, 9); matchlog.score[0] = 1; matchball.position = {0, 60, 2600}; },
         32},
        {"big win", 13, [] { matchstate.scorer = player(1, 9); matchlog.score[1] = 9; matchball.position = {0, 60, -2600}; },
         32},
        {"light foul", 10, [] { foul(0, {-400, 0, 900}, player(1, 4), player(0, 5)); }, 208},
        {"booking foul", 10, [] { foul(1, {400, 0, -900}, player(0, 4), player(1, 5)); }, 224},
        {"bad foul", 10, [] { foul(2, {0, 0, 0}, player(1, 2), player(0, 3)); }, 240},
        {"opening", 12, [] {}, 16},
        {"half time, level", 14, [] {}, 80},
        {"half time, ahead", 14, [] { matchlog.score[1] = 1; }, 80},
        {"drawn match", 15, [] { matchlog.score[0] = matchlog.score[1] = 2; }, 80},
        {"second half", 12, [] { matchclock.periodIndex = 1; matchclock.periodKind = 1; }, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        matchsettings.optionbits = 0x800;
        pitchgeom.endPoint[0] = {2364, 0, 0};
        ASSERT_EQ(load(), (int)mkscene_set().size());
        c.setup();
        EXPECT_EQ(SCENE_startCutScene(c.situation), (int)c.id);
        int ticks = playout();
        EXPECT_TRUE(SCENE_idle());
        ASSERT_NE(scene.file.header, nullptr);
        EXPECT_EQ(scene.file.header->id, c.id);
        // SetUp empties the list of events heard, so this is the full sequence for one case, and
        // an event sent twice or out of order fails.
        EXPECT_EQ(ids(), (std::vector<int>{EVT_SCENECHOSEN, EVT_SCENESTART, EVT_SCENEEND, EVT_SCENEIDLE}));
        // One frame every 4 ticks up to the last frame.
        EXPECT_EQ(ticks, 4 * (scene.file.header->lastFrame + 1) + 1);
        EXPECT_EQ(scene.frame, scene.file.header->lastFrame);
        EXPECT_NE(scenecamera.flags & SCENECAM_ACTIVE, 0u);
        EXPECT_EQ(scaffold_listsheld(), 0);
        // These scenes come in variants for a level score and for a lead, told apart by two flag
        // bits. At half time with the score 0 to 1 the chosen file must carry 0x40; at 2 to 2 it
        // must carry 0x80.
        if (c.id == 80 || c.id == 96) {
            bool level = matchlog.score[0] == matchlog.score[1];
            EXPECT_EQ(scene.file.header->flags & 0xC0, level ? 0x80u : 0x40u);
        }
    }
}

// The shell loads and the match plays through their service tables once
// they are bound: the same goal scene as when called directly.
TEST_F(Generated, TheShellAndTheMatchReachTheScenePlayerThroughTheirServices)
{
    ShellServices savedShell = shellservices;
    MatchServices savedMatch = matchservices;
    SessionServices savedSession = sessionservices;
    // The tables are emptied first, so the entries tested below can only have come from
    // SCENE_bindservices.
    shellservices = ShellServices{};
    matchservices = MatchServices{};
    sessionservices = SessionServices{};
    SCENE_bindservices();
    // These stop the test if an entry is still null, since the calls further down go straight
    // through the pointers.
    ASSERT_NE(shellservices.SCTABLE_set, nullptr);
    ASSERT_NE(shellservices.SCENE_chooseFiles, nullptr);
    ASSERT_NE(shellservices.SCENE_register, nullptr);
    ASSERT_NE(shellservices.SCENE_unregister, nullptr);
    ASSERT_NE(sessionservices.SCENE_listcount, nullptr);
    ASSERT_NE(sessionservices.SCENE_listname, nullptr);

    // The session reads the list's names through its own entries.
    std::string table = testutil::readfile(datadir() + "/dataingame/sctable.sti");
    EXPECT_EQ(shellservices.SCTABLE_set(table.data(), table.size()), (int)mkscene_set().size());
    const SceneList* list = shellservices.SCENE_chooseFiles(nullptr, SCENE_ALLFILES);
    const int n = sessionservices.SCENE_listcount(list);
    EXPECT_EQ(n, (int)mkscene_set().size());
    // One step outside the list at either end must answer null; valid places run from 0 to n - 1.
    EXPECT_EQ(sessionservices.SCENE_listname(list, -1), nullptr);
    EXPECT_EQ(sessionservices.SCENE_listname(list, n), nullptr);
    for (int i = 0; i < n; ++i) {
        const char* name = sessionservices.SCENE_listname(list, i);
        ASSERT_NE(name, nullptr);
        std::string bytes = testutil::readfile(datadir() + "/dataingame/" + name);
        files.push_back(std::make_unique<Image>(std::vector<uint8_t>(bytes.begin(), bytes.end())));
        EXPECT_EQ(shellservices.SCENE_register(-1, files.back()->data(), files.back()->size), 2);
    }
    matchsettings.optionbits = 0x800;
    matchstate.scorer = player(0, 9);
    matchlog.score[0] = 1;
    msv_SCENE_startCutScene(13);
    EXPECT_EQ(scenestateword, SCENESTATE_CHOOSING);
    EXPECT_FALSE(msv_SCENE_idle());
    // playout calls the scene player directly, so the loop is written out here with the msv_ calls
    // in the same order: control, a step only while playing, then the actors' tracks. The limit of
    // 2000 ticks keeps a scene that does not finish from hanging the test.
    int ticks = 0;
    bool played = false;
    for (; ticks < 2000 && !msv_SCENE_idle(); ++ticks) {
        msv_SCENE_control();
        if (msv_SCENE_playing()) {
            played = true;
            msv_SCENE_step(FX_ONE);
        }
        for (PlayerRecord& p : matchplayers)
            msv_SCENE_actorTrack(&p);
    }
    EXPECT_TRUE(played);
    EXPECT_TRUE(msv_SCENE_over());
    EXPECT_TRUE(msv_SCENE_started());
    EXPECT_EQ(ids(), (std::vector<int>{EVT_SCENECHOSEN, EVT_SCENESTART, EVT_SCENEEND, EVT_SCENEIDLE}));
    ASSERT_NE(scene.file.header, nullptr);
    EXPECT_EQ(scene.file.header->id, 32u);
    // Each file is unregistered with the address and size it was registered with, and before the
    // tables are put back, as the call goes through the bound entry.
    for (auto& f : files)
        EXPECT_EQ(shellservices.SCENE_unregister(-1, f->data(), f->size), 1);
    // The fixture's TearDown restores sceneservices but not these three tables, so the test puts
    // them back for the tests after it.
    shellservices = savedShell;
    matchservices = savedMatch;
    sessionservices = savedSession;
}

}  // namespace
