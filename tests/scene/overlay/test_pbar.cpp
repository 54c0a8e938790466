// The player bars: the element list by human players and pad icons, each
// element's fill and picture from the match, the states in which nothing
// is drawn, and a sheet without a needed picture.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "../../../tools/mkdata/mkgfont.h"
#include "../../../tools/mkdata/mkhud.h"
#include "database/fclg.h"
#include "hudfixture.h"
#include "match/ctl.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/team.h"
#include "scene/overlay/banner.h"
#include "scene/overlay/gamefont.h"
#include "scene/overlay/pbar.h"
#include "scene/sampletexts.h"
#include "system/bind/bindsvc.h"
#include "system/ctrl.h"
#include "system/scenesvc.h"
#include "system/sessionsvc.h"
#include "system/session.h"

namespace {

using namespace hudtest;

// Stands in for the engine's answers about the player bars. Tests change these values between
// draws, and the fake queries read them afresh at each call.
struct Engine {
    int32_t stamina = 0, power = 0, sprint = 0;
    PlayerRecord* owner = nullptr;
    bool sprinting = true;
    int32_t energy = 1;
};
// The fake queries are lambdas that capture nothing, so they reach the running test's engine
// through this pointer.
Engine* engine = nullptr;

// Sets up a match in open play with one ball owner, players[0], and no human controllers. Tests
// add humans first and then call create(), because the element list is built from the controllers
// and team counts as they stand at that moment.
struct PbarTest : HudFixture {
    Engine eng;
    PlayerBarManager bars{};
    PlayerRecord players[2]{};
    PlayerView views[2]{};
    PbarQueries savedQueries{};
    SessionState savedSession{};
    GameFont* font = nullptr;

    void SetUp() override
    {
        HudFixture::SetUp();
        engine = &eng;
        // Saved before anything below overwrites them; TearDown() puts both back.
        savedQueries = pbarqueries;
        savedSession = sessionstate;
        sessionstate.framestate = FRAME_PLAY;
        matchstate = MatchState{};
        matchstate.phase = PHASE_OPENPLAY;
        memset(controllers, 0, sizeof controllers);
        matchteams[0] = TeamRecord{};
        matchteams[1] = TeamRecord{};
        for (int i = 0; i < CTL_RECORDS; ++i)
            controllers[i].index = i;
        snprintf(views[0].surname, sizeof views[0].surname, "van Dijkstra");
        players[0].view = &views[0];
        eng.owner = &players[0];
        // The sprint query ignores which controller is asked about and returns no player once
        // sprinting is false, which is how a test takes the sprint-capable player away.
        pbarqueries = PbarQueries{
            [](int32_t* v) { *v = engine->stamina; return engine->owner; },
            [](int32_t* v) { *v = engine->power; return engine->owner; },
            [](int, int32_t* v) { *v = engine->sprint; return engine->sprinting ? engine->owner : nullptr; },
            nullptr,
            [] { return engine->energy; },
        };
        PBAR_init(&bars);
    }
    void TearDown() override
    {
        // The bars go before the font they were created with, and before the real queries are
        // restored.
        PBAR_free(&bars, true);
        GFONT_destroy(font);
        for (int slot = 0; slot < CTRL_SLOTS; ++slot)
            CTRL_setpadicon(slot, slot % CTRL_PADS);
        pbarqueries = savedQueries;
        sessionstate = savedSession;
        // Cleared after the queries are restored, so no fake query is left installed that would
        // read a null engine.
        engine = nullptr;
        HudFixture::TearDown();
    }
    // The game font from the generator's sheet, for the texts.
    void fontInFolder()
    {
        const std::vector<uint8_t> f = mkgamefont();
        // The font loader looks for this relative path, so the working directory is switched to
        // the test folder for the load and switched back before the result is checked. An ASSERT
        // here leaves just this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        // Tests that skip the helper run with a null font.
        testutil::writefile(dir / "artingame/qrmFONT15.fsh", std::string(f.begin(), f.end()));
        char old[PATH_MAX] = {};
        ASSERT_NE(getcwd(old, sizeof old), nullptr);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        font = GFONT_create();
        ASSERT_EQ(chdir(old), 0);
        ASSERT_NE(font, nullptr);
    }
    // Human controllers in the given records with the given pad icons.
    void humans(std::initializer_list<std::pair<int, int>> recordIcons, uint32_t home, uint32_t away)
    {
        for (auto [record, icon] : recordIcons) {
            // Every human record points at players[1], which keeps the humans distinct from the
            // ball owner, players[0]. The team counts are given separately and are not derived
            // from the records.
            controllers[record].player = &players[1];
            CTRL_setpadicon(record, icon);
        }
        matchteams[0].humanCount = home;
        matchteams[1].humanCount = away;
    }
    bool create(const std::vector<SheetShape>& shapes = mkhud_barShapes())
    {
        // The log is cleared after the upload, so what a test counts later comes from drawing and
        // not from loading.
        const bool ok = PBAR_create(&bars, font, sheet(shapes).c_str());
        DTEX_uploadAll();
        recorder.log.clear();
        return ok;
    }
    std::vector<int32_t> kinds() const
    {
        std::vector<int32_t> out;
        for (int i = 0; i < bars.elementCount; ++i)
            out.push_back(bars.elements[i]->kind);
        return out;
    }
    PlayerBarElement* element(int32_t kind) const
    {
        for (int i = 0; i < bars.elementCount; ++i)
            if (bars.elements[i]->kind == kind)
                return bars.elements[i];
        return nullptr;
    }
    static PlayerBar* subBar(PlayerBarElement* e, const char* id)
    {
        // The id is four characters packed with the first in the highest byte, so "inhl" is
        // 0x696E686C. The casts to uint8_t keep a character above 0x7F from sign-extending into
        // the other bytes.
        for (int i = 0; i < e->subCount; ++i)
            if (e->subs[i].id == ((uint32_t)(uint8_t)id[0] << 24 | (uint32_t)(uint8_t)id[1] << 16 |
                                  (uint32_t)(uint8_t)id[2] << 8 | (uint32_t)(uint8_t)id[3]))
                return &e->subs[i];
        return nullptr;
    }
    int drawn()
    {
        // Draws one pass with a fresh log and returns its quad count. PBAR_draw() must report true
        // even when it draws nothing, so tests tell a hidden panel by the count and not by the
        // result.
        recorder.log.clear();
        EXPECT_TRUE(PBAR_draw(&bars));
        return recorder.calls("drawquad");
    }
    // The texture corners a shape of the bar sheet gives.
    static float leftU(const char* name)
    {
        // The left edge in a sheet 256 wide, moved in by half a texel. An unknown name gives -1,
        // which no picture on the sheet has as a coordinate, so a misspelt name fails the test.
        for (const SheetShape& s : mkhud_barShapes())
            if (s.name == name)
                return (float)s.x / 256.0f + 1.0f / 512.0f;
        return -1;
    }
    static float topV(const char* name)
    {
        for (const SheetShape& s : mkhud_barShapes())
            if (s.name == name)
                return (float)s.y / 256.0f + 1.0f / 512.0f;
        return -1;
    }
};

// Sprint elements come in the order of the controller records, not of the icons. Record 2 with
// icon 2 gives kind 7 and record 5 with icon 0 gives kind 5, so the kind here is 5 plus the icon.
// Unused controller slots hold -1, as does an element that belongs to no single controller.
TEST_F(PbarTest, SprintBarsFollowTheHumanControllersPadIconsInRecordOrder)
{
    humans({{2, 2}, {5, 0}}, 1, 1);
    ASSERT_TRUE(create());
    EXPECT_EQ(kinds(), (std::vector<int32_t>{0, 1, 2, 3, 7, 5}));
    EXPECT_EQ(bars.controllers[0], 2);
    EXPECT_EQ(bars.controllers[1], 5);
    EXPECT_EQ(bars.controllers[2], -1);
    EXPECT_EQ(bars.elements[4]->controller, 2);
    EXPECT_EQ(bars.elements[5]->controller, 5);
    EXPECT_EQ(bars.elements[0]->controller, -1);
}

// Having no humans is a success with an empty list. A missing picture is a failure, and it must
// leave the manager as if nothing had been made: no elements, no bank, and the controller slots
// back at -1.
TEST_F(PbarTest, NoHumansMakeNoElementsAndAMissingPictureFreesEverything)
{
    ASSERT_TRUE(create());
    EXPECT_EQ(bars.elementCount, 0);
    EXPECT_EQ(drawn(), 0);
    // A sheet without the sprint bar's marker.
    humans({{0, 0}}, 1, 0);
    std::vector<SheetShape> shapes = mkhud_barShapes();
    std::erase_if(shapes, [](const SheetShape& s) { return s.name == "slid"; });
    EXPECT_FALSE(create(shapes));
    EXPECT_EQ(bars.elements, nullptr);
    EXPECT_EQ(bars.elementCount, 0);
    EXPECT_EQ(bars.bank, nullptr);
    EXPECT_EQ(bars.controllers[0], -1);
    // And a missing sheet.
    EXPECT_FALSE(PBAR_create(&bars, font, (dir / "none.fsh").c_str()));
    EXPECT_EQ(bars.bank, nullptr);
}

// The fill runs from 275 to 349, 74 units. At 37 percent it ends at 275 + 27.38 = 302.38, while
// the marker sits on the whole unit 302 and is 2 wide. A negative percentage counts as 0. With the
// energy query at 0 the bar is full whatever the percentage says.
TEST_F(PbarTest, SprintFillAndMarkerFollowThePercentage)
{
    humans({{0, 0}}, 1, 0);
    ASSERT_TRUE(create());
    PlayerBarElement* e = element(5);
    ASSERT_NE(e, nullptr);
    const struct {
        int32_t percent, energy;
        float right;
        float marker;
    } cases[] = {
        {37, 1, 275 + 27.38f, 302}, {-20, 1, 275, 275}, {100, 1, 349, 349}, {37, 0, 349, 349}, {5, 0, 349, 349},
    };
    for (const auto& c : cases) {
        eng.sprint = c.percent;
        eng.energy = c.energy;
        drawn();
        EXPECT_NEAR(subBar(e, "inhl")->quad[1].x, c.right, 1e-3f) << c.percent << " " << c.energy;
        EXPECT_FLOAT_EQ(subBar(e, "inbr")->quad[0].x, c.marker) << c.percent;
        EXPECT_FLOAT_EQ(subBar(e, "inbr")->quad[1].x, c.marker + 2) << c.percent;
    }
    // No sprint-capable player: the bar's three quads are left out.
    const int withSprint = drawn();
    // The query now returns no player, and the rest of the panel goes on being drawn.
    eng.sprinting = false;
    EXPECT_EQ(drawn(), withSprint - 3);
}

TEST_F(PbarTest, StaminaPicksItsBackgroundAndPrintsThePercentage)
{
    ASSERT_NO_FATAL_FAILURE(fontInFolder());
    humans({{0, 0}}, 1, 0);
    ASSERT_TRUE(create());
    PlayerBarElement* e = element(3);
    ASSERT_NE(e, nullptr);
    // Up to 39 is the first picture, 40 to 69 the second, 70 and up the third. A negative value
    // keeps the picture from the draw before, so the order of the cases counts: 40 comes just
    // before -1, and "sta1" there would mean that -1 had been taken as low stamina.
    const struct {
        int32_t stamina;
        const char* shape;
    } cases[] = {{0, "sta1"}, {39, "sta1"}, {40, "sta2"}, {69, "sta2"}, {70, "sta3"}, {100, "sta3"},
                 {101, "sta3"}, {40, "sta2"}, {-1, "sta2"}};
    for (const auto& c : cases) {
        eng.stamina = c.stamina;
        drawn();
        EXPECT_FLOAT_EQ(e->own.quad[0].v, topV(c.shape)) << c.stamina;
        EXPECT_FLOAT_EQ(e->own.quad[0].u, leftU(c.shape)) << c.stamina;
    }
    // The name right-aligned, then "40%" (three glyphs), each a quad batch.
    eng.stamina = 40;
    recorder.quadmeshes.clear();
    drawn();
    // Fatal when too short, since size() - 2 would wrap around on the unsigned size.
    ASSERT_GE(recorder.quadmeshes.size(), 2u);
    EXPECT_EQ(recorder.quadmeshes[recorder.quadmeshes.size() - 2], (int)strlen("VAN DIJKSTRA"));
    EXPECT_EQ(recorder.quadmeshes.back(), 3);
}

// The ball owner's name, right-aligned, and his stamina beside it keep
// apart and on the screen with the sample set's widest surname at full
// stamina: in the first sample font they ran together and off the right
// edge ("GORARD100%").
TEST_F(PbarTest, TheOwnersNameAndStaminaKeepApartAndOnTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(fontInFolder());
    humans({{0, 0}}, 1, 0);
    ASSERT_TRUE(create());
    // Measured with the loaded font at scale 0.95, so the widest name is the widest as drawn and
    // not the one with the most letters.
    const std::string surname = sampletexts::widest(sampletexts::read().surnames, *font, 0.95f);
    ASSERT_FALSE(surname.empty());
    snprintf(views[0].surname, sizeof views[0].surname, "%s", surname.c_str());
    eng.stamina = 100;
    recorder.log.clear();
    recorder.triangles.clear();
    // Updates this one element directly, so the recorder holds its two texts and nothing from the
    // other elements: the name first, then the percentage.
    ASSERT_TRUE(element(3)->update());
    const std::vector<sampletexts::Extent> texts = sampletexts::textExtents(recorder);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_GE(texts[0].left, 453.0f) << surname;   // on its bar
    EXPECT_GE(texts[1].left - texts[0].right, 4.0f) << surname;
    EXPECT_LE(texts[1].right, 640.0f);
}

// Each letter gives one glyph, so the name's batch must be exactly as long as the field. A shorter
// batch would mean a lost last letter, a longer one a read past the field's end.
TEST_F(PbarTest, SurnameFillingItsWholeFieldIsCopiedBounded)
{
    ASSERT_NO_FATAL_FAILURE(fontInFolder());
    humans({{0, 0}}, 1, 0);
    ASSERT_TRUE(create());
    memset(views[0].surname, 'w', sizeof views[0].surname);   // no terminator
    eng.stamina = 50;
    recorder.quadmeshes.clear();
    drawn();
    ASSERT_GE(recorder.quadmeshes.size(), 2u);
    EXPECT_EQ(recorder.quadmeshes[recorder.quadmeshes.size() - 2], (int)sizeof views[0].surname);
}

TEST_F(PbarTest, TheSessionsEntriesMakeDrawAndFreeTheBars)
{
    SessionServices saved = sessionservices;
    const SceneServices savedScene = sceneservices;
    // The program binds the engine's queries too; the bars here read the
    // fixture's engine.
    const PbarQueries fakes = pbarqueries;
    SETUP_bindservices();
    // SETUP_bindservices() has just replaced the queries with the engine's own, so the fakes go
    // back in before any bar is drawn.
    pbarqueries = fakes;
    ASSERT_NE(sessionservices.PBAR_new, nullptr);
    ASSERT_NE(sessionservices.BANNER_new, nullptr);
    ASSERT_NE(sessionservices.GOALSTAR_reset, nullptr);
    humans({{0, 0}}, 1, 0);
    eng.sprint = 40;
    const std::vector<uint8_t> bytes = mksheet(mkhud_barShapes());
    testutil::writefile(dir / "artingame/popups/playerbars.fsh", std::string(bytes.begin(), bytes.end()));
    char old[PATH_MAX] = {};
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    // PBAR_new() is given no sheet path, so the bars' sheet has to be found from the working
    // directory.
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    PlayerBars* p = sessionservices.PBAR_new(nullptr);
    ASSERT_EQ(chdir(old), 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->elementCount, 5);
    DTEX_uploadAll();
    recorder.log.clear();
    sessionservices.PBAR_draw(p);
    EXPECT_GT(recorder.calls("drawquad"), 0);
    // Raising the away team's count without adding a controller takes the list from 5 elements to
    // 6, but not before the rebuild, as the list is not refreshed by drawing.
    matchteams[1].humanCount = 1;
    sessionservices.PBAR_rebuild(p, nullptr);
    EXPECT_EQ(p->elementCount, 6);
    sessionservices.PBAR_delete(p);
    sessionservices.GOALSTAR_reset();   // no world: nothing to reset
    MatchBanner* b = sessionservices.BANNER_new(3, nullptr);   // no world: letters of no size
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->letterCount, 23);
    sessionservices.BANNER_delete(b);
    sessionservices = saved;
    sceneservices = savedScene;
}

// The markers, the ball's hiding and the menus' greying read the session's
// loop state and the match's phase and pitch through the program's binding:
// unbound they read "no match" (never live), so nothing was marked.
TEST_F(PbarTest, TheProgramBindsTheLoopStatePhaseAndPitchTheSceneReads)
{
    const SceneServices saved = sceneservices;
    const SessionServices savedSession = sessionservices;
    const PbarQueries fakes = pbarqueries;
    const SessionState state = sessionstate;
    const MatchState match = matchstate;
    const PitchGeometry pitch = pitchgeom;
    // Emptied first to show the unbound answer, 1, which the values read after binding can be
    // compared with.
    sceneservices = SceneServices{};
    EXPECT_EQ(svc_loopstate(), 1);
    SETUP_bindservices();
    pbarqueries = fakes;
    // The frame state must come through unchanged for each of these values, with no mapping on the
    // way.
    for (int32_t frame : {FRAME_PLAY, FRAME_REPLAYPANEL, FRAME_DRAWONLY, FRAME_AUTOREPLAY, FRAME_FRONTEND}) {
        sessionstate.framestate = frame;
        EXPECT_EQ(svc_loopstate(), frame);
    }
    matchstate.phase = 9;
    EXPECT_EQ(svc_matchphase(), 9);
    // Width and length differ, so an exchange of the two would show.
    pitchgeom.width = 3264, pitchgeom.length = 5184;
    int32_t width = 0, length = 0;
    ASSERT_TRUE(svc_pitchsize(&width, &length));
    EXPECT_EQ(width, 3264);
    EXPECT_EQ(length, 5184);
    pitchgeom = pitch;
    matchstate = match;
    sessionstate = state;
    sessionservices = savedSession;
    sceneservices = saved;
}

TEST_F(PbarTest, TacticTextsAreCutToSevenCapitals)
{
    ASSERT_NO_FATAL_FAILURE(fontInFolder());
    std::string image;
    // Entries 25, 26 and 27 of the string table are the three tactic names, and the others are
    // filler to put them at those positions. Each string ends with its own zero byte.
    for (int i = 0; i < 28; ++i) {
        image += i == 25 ? "defensive play" : i == 26 ? "normal" : i == 27 ? "attacking" : "x";
        image += '\0';
    }
    ASSERT_EQ(FCLG_reserveIndex(FCLG_STRINGS, 0), 0);
    FCLG_buildIndex(image.data(), (uint32_t)image.size());
    humans({{0, 0}}, 1, 0);
    const bool made = create();
    // Freed before the first draw, so the test also shows that the elements keep their own copies
    // of the texts. The result of create() is checked afterwards, so a failure does not leave the
    // index behind.
    FCLG_freeIndex();
    ASSERT_TRUE(made);
    PlayerBarElement* e = element(1);
    ASSERT_NE(e, nullptr);
    // The tactic display runs with style 1 (attacking): the highlight takes
    // the third box.
    matchteams[0].tacticTicks = 120;
    matchteams[0].sheet.sheets[0].style = 1;
    recorder.quadmeshes.clear();
    drawn();
    EXPECT_FLOAT_EQ(subBar(e, "hglt")->quad[0].x, 127.0f);
    // The tactic labels are the first three batches: "defensive play" and "attacking" are cut to 7
    // letters, and "normal" keeps its 6.
    std::vector<int> lengths(recorder.quadmeshes.begin(), recorder.quadmeshes.begin() + 3);
    EXPECT_EQ(lengths, (std::vector<int>{7, 6, 7}));
    // Mode 3 or a stopped timer hides the panel.
    for (auto [ticks, mode] : {std::pair{0, 0}, std::pair{120, 3}}) {
        matchteams[0].tacticTicks = ticks;
        matchteams[0].sheet.tacticFlag = (uint8_t)mode;
        recorder.quadmeshes.clear();
        drawn();
        EXPECT_LE(recorder.quadmeshes.size(), 2u) << ticks << " " << mode;   // the stamina texts only
    }
}

TEST_F(PbarTest, NothingIsDrawnOutsidePlayOrInLatePhases)
{
    humans({{0, 0}}, 1, 0);
    eng.sprint = 50;
    eng.power = 30;
    ASSERT_TRUE(create());
    // Something must be drawn to begin with, or the zero counts below would prove nothing.
    ASSERT_GT(drawn(), 0);
    const struct {
        int32_t frame, phase;
    } cases[] = {{4, PHASE_OPENPLAY}, {1, PHASE_OPENPLAY}, {FRAME_PLAY, 8}, {FRAME_PLAY, 10}, {FRAME_PLAY, 21}};
    for (const auto& c : cases) {
        sessionstate.framestate = c.frame;
        matchstate.phase = c.phase;
        EXPECT_EQ(drawn(), 0) << c.frame << " " << c.phase;
    }
    sessionstate.framestate = FRAME_PLAY;
    matchstate.phase = PHASE_OPENPLAY;
    // The pointer is kept and put back because TearDown() frees the bank through the manager.
    TextureBank* bank = bars.bank;
    bars.bank = nullptr;
    EXPECT_EQ(drawn(), 0);
    bars.bank = bank;
}

// The bar is 157 wide from 471. Power above the limit splits it into three parts, and each later
// part starts at the whole unit below the previous end: blue ends at 533.8, orange runs from 533
// to 548.7, red from 548 to 555.85, and the marker stands at 555. Unsplit, the same 55 percent
// ends at 557.35.
TEST_F(PbarTest, ShotPowerSplitsAtTheLimitOnceHeld)
{
    humans({{0, 0}}, 1, 0);
    ASSERT_TRUE(create());
    PlayerBarElement* e = element(0);
    ASSERT_NE(e, nullptr);
    ControllerRecord pad{};
    pad.command = 0x40;
    players[0].controller = &pad;
    views[0].attributes[11] = 6;
    // The query answers 50 for attribute value 6 and 0 for others, so the expected split also
    // shows that attributes[11] is the one passed in. Orange covers the ten points from 40 to 50,
    // and red what lies above 50.
    pbarqueries.powerLimit = [](int32_t a) { return a == 6 ? 50 : 0; };   // limit 40
    // Plain at a kick-off: the blue bar carries the whole power.
    matchstate.phase = PHASE_KICKOFF;
    eng.power = 55;
    drawn();
    EXPECT_NEAR(subBar(e, "hlbl")->quad[1].x, 471 + 157 * 0.55f, 1e-3f);
    // A set piece holds the split: 40 blue, 10 orange, 5 red, the marker
    // after the red.
    matchstate.phase = PHASE_PENALTY;
    drawn();
    const float blue = 471 + 157 * 0.40f;
    EXPECT_NEAR(subBar(e, "hlbl")->quad[1].x, blue, 1e-3f);
    const float orange = (float)(int)blue;
    EXPECT_FLOAT_EQ(subBar(e, "hlor")->quad[0].x, orange);
    EXPECT_NEAR(subBar(e, "hlor")->quad[1].x, orange + 15.7f, 1e-3f);
    const float red = (float)(int)(orange + 15.7f);
    EXPECT_NEAR(subBar(e, "hlrd")->quad[1].x, red + 157 * 0.05f, 1e-3f);
    EXPECT_FLOAT_EQ(subBar(e, "shbr")->quad[0].x, (float)(int)(red + 157 * 0.05f));
    // Held into the next kick-off until the owner is gone.
    matchstate.phase = PHASE_KICKOFF;
    drawn();
    EXPECT_NEAR(subBar(e, "hlbl")->quad[1].x, blue, 1e-3f);
    // The held split is dropped during a draw, so one pass without an owner is needed before he
    // returns; merely swapping the pointer would change nothing.
    eng.owner = nullptr;
    drawn();
    eng.owner = &players[0];
    drawn();
    EXPECT_NEAR(subBar(e, "hlbl")->quad[1].x, 471 + 157 * 0.55f, 1e-3f);
}

} // namespace
