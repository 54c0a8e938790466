// The in-match menu over the sample data: the manager's pages and badges,
// input reading (held keys, the mouse, greyed buttons), returning to the
// page below, each page's results, sounds and outside calls, the pause
// page's screen capture and the replay slider.
#include <gtest/gtest.h>

#include "database/loadsave.h"
#include "match/bindings.h"
#include "match/squad.h"
#include "match/stat.h"
#include "menufixture.h"
#include "popfixture.h"
#include "scene/camera/camera.h"
#include "scene/overlay/gamefont.h"
#include "scene/overlay/menu.h"
#include "scene/overlay/menuwidget.h"
#include "scene/sampletexts.h"
#include "system/session.h"

namespace {

using namespace menutest;

constexpr uint32_t UP = 1, DOWN = 2, LEFT = 4, RIGHT = 8, B1 = 0x10, B2 = 0x20;
constexpr uint32_t PAUSEKEY = 0x80000000u;   // a script step that presses pause

std::vector<int32_t> openedIds;
std::vector<std::string> frontEnd;

struct MenuTest : poptest::QueueTest {
    Recorder recorder;
    GLIMRA_ENTRIES savedTable{};
    GameSettings savedSettings{};
    MatchSettings savedMatch{};
    SessionState savedSession{};
    std::string oldDir, langImage;
    Outside out;
    Script scr;
    ScreenPage page;
    MenuManager* m = nullptr;
    uint32_t machine = mouse(600, 10);

    void SetUp() override
    {
        QueueTest::SetUp();
        savedTable = GLIMRA_TABLE;
        installSupportingRecorder(recorder, GLIMRA_TABLE);
        R3D_initConstants();
        matchViewport();
        savedSettings = gamesettings;
        savedMatch = matchsettings;
        savedSession = sessionstate;
        gamesettings.software = 0;
        gamesettings.texdetail = 2;
        DTEX_setPreferIndexed(0);
        char cwd[4096];
        oldDir = getcwd(cwd, sizeof cwd) ? cwd : ".";
        ASSERT_EQ(chdir(poptest::dataDir().c_str()), 0);
        langImage = testutil::readfile(poptest::dataDir() + "/dataingame/fceng.bin");
        ASSERT_EQ(FCLG_reserveIndex(FCLG_STRINGS, 0), 0);
        FCLG_buildIndex(langImage.data(), (uint32_t)langImage.size());
        installMenuHooks(out, scr);
        installScreen(page);
        page.make(640, 480, 4);
        squads[0].subsLeft = squads[1].subsLeft = 3;
        openedIds.clear();
        frontEnd.clear();
        sceneservices.FE_mapTeamId = [](int32_t id) {
            openedIds.push_back(id);
            return id;
        };
        sceneservices.matchphase = [] { return (int32_t)matchstate.phase; };
        sceneservices.FE_openInMatch = [](const char* name, const uint8_t*) {
            frontEnd.push_back(name);
            return 1;
        };
        currentinput = CurrentInput{machine, 0, 0};
        m = MENU_new(nullptr);
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->pages, nullptr);
    }
    void TearDown() override
    {
        MENU_delete(m);
        removeMenuHooks();
        screen = nullptr;
        FCLG_freeIndex();
        DTEX_reset();
        gamesettings = savedSettings;
        matchsettings = savedMatch;
        sessionstate = savedSession;
        GLIMRA_TABLE = savedTable;
        rec = nullptr;
        EXPECT_EQ(chdir(oldDir.c_str()), 0);
        QueueTest::TearDown();
    }

    MenuPanel* page_(int32_t i) const { return m->pages[i]; }
    MenuPanel* active() const { return m->pages[m->activePage]; }
    // One poll with these words selected; PAUSEKEY presses pause for it.
    int32_t step(uint32_t pad)
    {
        if (pad & PAUSEKEY)
            scr.pauseHeld = 2;
        currentinput.pad = pad & ~PAUSEKEY;
        currentinput.machine = machine;
        return MENU_update(m);
    }
    std::vector<int32_t> run(const std::vector<uint32_t>& pads)
    {
        std::vector<int32_t> r;
        for (uint32_t p : pads)
            r.push_back(step(p));
        return r;
    }
    std::string highlighted() const
    {
        const MenuPanel* p = m->childPage != MENU_NONE ? m->pages[m->childPage] : active();
        std::string s;
        for (int32_t i = 0; i < p->buttonCount; ++i)
            if (p->buttons[i]->state == MENUW_HIGHLIGHT)
                s += name(p->buttons[i]->id);
        return s;
    }
    static std::string name(uint32_t id)
    {
        return std::string{(char)(id >> 24), (char)(id >> 16), (char)(id >> 8), (char)id};
    }
    const char* text(int32_t p, const char id[5]) const
    {
        MenuWidget* w = page_(p)->findWidget(MENU_ID(*reinterpret_cast<const char(*)[5]>(id)));
        auto* t = dynamic_cast<MenuText*>(w);
        return t ? t->text : "";
    }
};

// A press and its release.
std::vector<uint32_t> taps(std::initializer_list<uint32_t> keys)
{
    std::vector<uint32_t> out{0};   // the keys held at opening are let go first
    for (uint32_t k : keys) {
        out.push_back(k);
        out.push_back(0);
    }
    return out;
}

TEST_F(MenuTest, CreateBuildsEveryPageAndPutsTheBadgesInPlace)
{
    for (int i = 0; i < MENU_PAGES; ++i) {
        ASSERT_NE(page_(i), nullptr) << i;
        EXPECT_EQ(page_(i)->pageIndex(), i);
        EXPECT_GT(page_(i)->staticCount + page_(i)->buttonCount, 0) << i;
    }
    EXPECT_EQ(m->bankCount, 10);
    EXPECT_EQ(openedIds, (std::vector<int32_t>{9, 1}));
    // The page shows the badge; the bank keeps its own shape record.
    const int32_t home = m->banks[0]->indexOf("home");
    ASSERT_GE(home, 0);
    const SHAPEHDR* s = m->banks[0]->shapeAt(home);
    EXPECT_GE((const uint8_t*)s, (const uint8_t*)m->banks[0]->file);
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(m->banks[i]->current, nullptr) << i;
    EXPECT_EQ(MENU_current(m), MENU_NONE);
}

// A texel of a texture page as 0xRRGGBB, whatever its format.
uint32_t texelRgb(const DTexture* t, int32_t x, int32_t y)
{
    DTexInfo info;
    if (!DTEX_getInfo(t, &info) || !info.shape)
        return 0;
    const size_t i = (size_t)y * (size_t)info.shape->width + (size_t)x;
    const uint16_t* h = reinterpret_cast<const uint16_t*>(info.texels);
    switch (info.format) {
    case TEXTURE_RGB_565:
        return (h[i] >> 11) * 255 / 31 << 16 | ((h[i] >> 5) & 63) * 255 / 63 << 8 | (h[i] & 31) * 255 / 31;
    case TEXTURE_ARGB_1555:
        return ((h[i] >> 10) & 31) * 255 / 31 << 16 | ((h[i] >> 5) & 31) * 255 / 31 << 8 | (h[i] & 31) * 255 / 31;
    case TEXTURE_ARGB_4444:
        return ((h[i] >> 8) & 15) * 17 << 16 | ((h[i] >> 4) & 15) * 17 << 8 | (h[i] & 15) * 17;
    default:
        return reinterpret_cast<const uint32_t*>(info.texels)[i] & 0xFFFFFF;
    }
}

int luminance(uint32_t rgb)
{
    return (int)(((rgb >> 16) & 255) * 30 + ((rgb >> 8) & 255) * 59 + (rgb & 255) * 11) / 100;
}

// The texels a page's badge widget shows ("bdhm" or "bday" of the pause
// page), row by row, as 0xRRGGBB.
std::vector<uint32_t> badgeTexels(const MenuManager* m, const char (&id)[5])
{
    const MenuWidget* w = m->pages[MENU_PAUSE]->findWidget(MENU_ID(id));
    std::vector<uint32_t> out;
    if (!w || !w->frames[0].count)
        return out;
    const MenuRect& r = w->frames[0].rects[0];
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            out.push_back(texelRgb(m->banks[w->frames[0].bank]->current, x, y));
    return out;
}

// The program binds the front end's badge numbers: a custom team's page
// shows the badge its save record names (custom team 81 its base team 12's,
// 82 the badge of custom team 83), as the pages of those teams show them.
// Unbound, every team showed the badge of its own number.
TEST_F(MenuTest, TheProgramGivesACustomTeamTheBadgeItsRecordNames)
{
    const std::vector<uint32_t> before[2] = {badgeTexels(m, "bdhm"), badgeTexels(m, "bday")};
    teams[0].id = 12, teams[1].id = 83;
    MenuManager* named = MENU_new(nullptr);
    const std::vector<uint32_t> expect[2] = {badgeTexels(named, "bdhm"), badgeTexels(named, "bday")};
    ASSERT_FALSE(expect[0].empty());
    EXPECT_NE(expect[0], before[0]);
    EXPECT_NE(expect[1], expect[0]);
    {
        ProgramBindings bound;
        ASSERT_NE(sceneservices.FE_mapTeamId, nullptr);
        SaveImage* image = LOADSAVE_readSaveFile();
        ASSERT_NE(image, nullptr);
        image->customTeams[0] = CustomTeamRecord{65535, 12, {}};
        image->customTeams[1] = CustomTeamRecord{2, 5, {}};
        teams[0].id = 81, teams[1].id = 82;
        MenuManager* mapped = MENU_new(nullptr);
        EXPECT_EQ(badgeTexels(mapped, "bdhm"), expect[0]);
        EXPECT_EQ(badgeTexels(mapped, "bday"), expect[1]);
        MENU_delete(mapped);
        LOADSAVE_freeImage();
    }
    MENU_delete(named);
}

// A team's page badge is its badge as the front end shows it (the large
// badge "BBnn" sampled over the page badge's shield): the sample pages
// showed a disc with the team's number in its place.
TEST_F(MenuTest, ATeamsPageBadgeIsItsFrontEndBadge)
{
    for (int32_t team : {9, 4, 1}) {
        teams[0].id = team;
        MenuManager* page = MENU_new(nullptr);
        const std::vector<uint32_t> shown = badgeTexels(page, "bdhm");
        MENU_delete(page);
        ASSERT_EQ(shown.size(), 120u * 106u);
        char path[64];
        snprintf(path, sizeof path, "artingame\\fescreens\\fsh\\BB%02d.fsh", (int)team);
        TextureBank large(path);
        large.build();
        int32_t w = 0, h = 0, x0 = 0, y0 = 0;
        uint32_t code;
        memcpy(&code, "BADG", 4);
        ASSERT_TRUE(large.getRect(code, &w, &h, &x0, &y0)) << path;
        // The shield stands as tall as the page's picture, in its middle.
        const int32_t shieldW = 106 * w / h, left = (120 - shieldW) / 2;
        int alike = 0;
        for (int32_t y = 0; y < 106; ++y)
            for (int32_t x = 0; x < shieldW; ++x) {
                const uint32_t a = texelRgb(large.current, x0 + (x * 2 + 1) * w / (2 * shieldW),
                                            y0 + (y * 2 + 1) * h / (2 * 106));
                const uint32_t b = shown[(size_t)y * 120 + (size_t)(left + x)];
                int d = 0;
                for (int k = 0; k < 24; k += 8)
                    d += std::abs((int)((a >> k) & 255) - (int)((b >> k) & 255));
                alike += d < 64;
            }
        EXPECT_GE(alike * 100, 85 * shieldW * 106) << "team " << team << ": " << alike << " of " << shieldW * 106;
    }
}

TEST_F(MenuTest, AFailedCreateLeavesNoPagesAndEveryCallDoesNothing)
{
    testutil::TempDir empty;
    ASSERT_EQ(chdir(empty.path.c_str()), 0);
    MenuManager* bad = MENU_new(nullptr);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->pages, nullptr);
    EXPECT_EQ(bad->banks, nullptr);
    MENU_openPanel(bad, MENU_STATS);
    EXPECT_EQ(MENU_current(bad), MENU_NONE);
    EXPECT_EQ(MENU_update(bad), MENUR_NONE);
    MENU_animate(bad);
    MENU_draw(bad);
    MENU_switchPanel(bad);
    MENU_updatePauseButtons(bad);
    MENU_setReplaySlider(bad, 1, 2);
    MENU_delete(bad);
}

TEST_F(MenuTest, KeysHeldWhenAPageOpensDoNothingUntilPressedAgain)
{
    scr.pauseHeld = 1000;   // the pause key that opened the page is still down
    MENU_openPanel(m, MENU_PAUSE);
    EXPECT_EQ(step(B1 | DOWN), MENUR_NONE);
    EXPECT_EQ(step(B1 | DOWN), MENUR_NONE);
    EXPECT_EQ(highlighted(), "cont");
    EXPECT_EQ(scr.pauseHeld, 1000);   // no wait for its release either
    EXPECT_TRUE(out.sounds.empty());
    scr.pauseHeld = 0;
    EXPECT_EQ(run({0, DOWN, 0}), (std::vector<int32_t>{-1, -1, -1}));
    EXPECT_EQ(highlighted(), "rply");
    EXPECT_EQ(out.sounds, (std::vector<int>{82}));
    // The pause key pressed again closes the page, after its release.
    EXPECT_EQ(step(PAUSEKEY), MENUR_CLOSE);
    EXPECT_EQ(scr.pauseHeld, 0);
    EXPECT_EQ(out.idles, 2);
}

TEST_F(MenuTest, TheMouseLeavingEveryButtonHighlightsNoneAndKeysGoOnFromTheLastHovered)
{
    MENU_openPanel(m, MENU_PAUSE);
    machine = mouse(300, 130);   // over "rply"
    step(0);
    EXPECT_EQ(highlighted(), "rply");
    EXPECT_TRUE(active()->pointerActive);
    machine = mouse(5, 470);     // over nothing
    step(0);
    EXPECT_EQ(highlighted(), "");
    EXPECT_EQ(active()->selected, -1);
    EXPECT_EQ(active()->selectedId(), 0u);
    step(DOWN);
    EXPECT_EQ(highlighted(), "cmhb");
    EXPECT_FALSE(active()->pointerActive);
    // A click chooses the button under the pointer.
    machine = mouse(300, 130);
    step(0);
    machine = mouse(300, 130, MENU_MOUSECLICK);
    EXPECT_EQ(step(0), MENUR_REPLAY);
}

// A page opened by the session (the half-time statistics) before anything
// has polled through the menu's hook: the pointer starts at the mouse, not
// at the input selected before, and shows only once the mouse moves.  It
// showed at once, a white arrow over "ON TARGET", with the mouse at rest in
// the middle of the screen.
TEST_F(MenuTest, APageOpensWithThePointerAtTheRestingMouseAndHidesItTillItMoves)
{
    static uint32_t live = 0;
    live = mouse(320, 240);
    menuinput.select = [](int) {
        currentinput.machine = live;
        return 0u;
    };
    currentinput = CurrentInput{};   // nothing selected yet: the mouse at 0, 0
    MENU_openPanel(m, MENU_STATSPAGE);
    machine = live;
    for (int i = 0; i < 3; ++i)
        step(0);
    EXPECT_FALSE(active()->pointerActive) << "the pointer shows over a resting mouse";
    machine = live = mouse(330, 240);
    step(0);
    EXPECT_TRUE(active()->pointerActive) << "a moved mouse shows it";
}

TEST_F(MenuTest, TheCursorSkipsGreyedButtonsAndStaysWhenAllOthersAre)
{
    MENU_openPanel(m, MENU_RESTART);
    MenuPanel* p = active();
    p->setGreyed(MENU_ID("quit"), true);
    run(taps({DOWN}));
    EXPECT_EQ(highlighted(), "star");
    run(taps({DOWN}));
    EXPECT_EQ(highlighted(), "rest");
    p->setGreyed(MENU_ID("star"), true);
    run(taps({DOWN, UP}));
    EXPECT_EQ(highlighted(), "rest");
    EXPECT_EQ(p->selectedId(), MENU_ID("rest"));
}

TEST_F(MenuTest, ClosingAPageOpenedOverAnotherReturnsToItsHighlightedButton)
{
    MENU_openPanel(m, MENU_PAUSE);
    // cont, rply, cmhb, cmzb, (camera texts), side, team, stat
    run(taps({DOWN, DOWN, DOWN, DOWN, DOWN, DOWN}));
    ASSERT_EQ(highlighted(), "stat");
    EXPECT_EQ(step(B1), MENUR_STATS);
    MENU_openPanel(m, MENU_STATSPAGE);
    EXPECT_EQ(m->returnPage, MENU_PAUSE);
    MENU_openPanel(m, MENU_REPLAY);   // a third level is refused
    EXPECT_EQ(m->activePage, MENU_STATSPAGE);
    EXPECT_EQ(run(taps({B1}))[1], MENUR_CLOSE);
    MENU_switchPanel(m);
    EXPECT_EQ(m->activePage, MENU_PAUSE);
    EXPECT_EQ(m->returnPage, MENU_NONE);
    EXPECT_EQ(highlighted(), "stat");
    EXPECT_EQ(active()->selectedId(), MENU_ID("stat"));
    MENU_switchPanel(m);
    EXPECT_EQ(MENU_current(m), MENU_NONE);
}

TEST_F(MenuTest, WithNoButtonHighlightedTheReturnButtonIsNone)
{
    MENU_openPanel(m, MENU_PAUSE);
    machine = mouse(5, 470);
    step(0);
    MENU_openPanel(m, MENU_STATSPAGE);
    EXPECT_EQ(m->savedButtonId, MENU_END);
    run(taps({B1}));
    MENU_switchPanel(m);
    EXPECT_EQ(highlighted(), "");
    // A choice then chooses nothing unseen.
    EXPECT_EQ(run(taps({B1})), (std::vector<int32_t>{-1, -1, -1}));
}

// Pages, script in, results, sounds and outside calls out.
TEST_F(MenuTest, PagesAnswerTheirScripts)
{
    struct Case {
        const char* what;
        int32_t page;
        int32_t phase;
        int32_t matchtype;
        bool local;
        int32_t replaymode;
        std::vector<uint32_t> script;
        std::vector<int32_t> results;   // non -1 results in order
        std::vector<int> sounds;
        std::vector<std::string> calls;
    };
    const auto T = [](std::initializer_list<uint32_t> k) { return taps(k); };
    const Case cases[] = {
        {"pause key closes the pause page", 1, 9, 0, true, 0, {0, PAUSEKEY}, {1}, {80}, {}},
        {"continue closes on the poll after", 1, 9, 0, true, 0, T({B1}), {1}, {80}, {}},
        {"replay", 1, 9, 0, true, 0, T({DOWN, B1}), {4}, {82, 80}, {}},
        {"statistics", 1, 9, 0, true, 0, T({UP, UP, UP, UP, UP, B1}), {5}, {82, 82, 82, 82, 82, 80}, {}},
        {"quit asks, no stays, yes quits", 1, 9, 0, true, 0, T({UP, UP, B1, RIGHT, B1, B1, B1}), {0, 0, 3},
         {82, 82, 80, 82, 80, 80, 80}, {}},
        {"restart asks, yes restarts", 1, 9, 0, true, 0, T({UP, UP, UP, B1, B1}), {0, 2}, {82, 82, 82, 80, 80}, {}},
        {"pause key does nothing in the box", 1, 9, 0, true, 0, {0, UP, 0, UP, 0, B1, 0, PAUSEKEY, 0}, {0}, {82, 82, 80}, {}},
        {"camera height cycles and selects", 1, 9, 0, true, 0, T({DOWN, DOWN, B1, B1, B1}), {}, {82, 82, 80, 80, 80},
         {"select 2 1", "select 0 1", "select 1 1"}},
        {"camera zoom of a remote pauser only changes texts", 1, 9, 0, false, 0, T({DOWN, DOWN, DOWN, B1}), {},
         {82, 82, 82, 80}, {}},
        {"camera buttons greyed outside open play", 1, 5, 0, true, 0, T({DOWN, DOWN}), {}, {82, 82}, {}},
        {"training greys team, side and statistics", 1, 9, 1, true, 0, T({DOWN, DOWN, DOWN, DOWN, DOWN, B1}), {0},
         {82, 82, 82, 82, 82, 80}, {}},
        {"restart page restarts at once", 5, 9, 0, true, 0, T({B1}), {2}, {80}, {}},
        {"restart page star restarts", 5, 9, 0, true, 0, T({UP, B1}), {2}, {82, 80}, {}},
        {"restart page quit asks", 5, 9, 0, true, 0, T({DOWN, B1, B1}), {0, 3}, {82, 80, 80}, {}},
        {"statistics page closes on a choice", 2, 9, 0, true, 0, T({DOWN, B1}), {1}, {80}, {}},
        {"held left steps back running", 6, 9, 0, true, 2, {LEFT, LEFT, LEFT, 0}, {}, {82},
         {"step -131072", "step -131072", "step -131072"}},
        {"held left steps back halted", 6, 9, 0, true, 3, {LEFT, LEFT, 0}, {}, {82}, {"step -32768", "step -32768"}},
        {"up and down zoom", 6, 9, 0, true, 2, {UP, 0, DOWN, 0}, {}, {82, 82}, {"control 0", "control 1"}},
        {"camera arrows", 6, 9, 0, true, 2, {B2 | UP, B2 | DOWN, B2 | LEFT, B2 | RIGHT, B2}, {}, {82, 82, 82, 82},
         {"control 4", "control 5", "control 2", "control 3"}},
        {"button 1 toggles the play mode", 6, 9, 0, true, 2, {B1, 0, B1}, {}, {80, 80}, {}},
        {"pause key closes the replay", 6, 9, 0, true, 2, {0, PAUSEKEY}, {1}, {80}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        matchstate.phase = c.phase;
        matchsettings.matchtype = c.matchtype;
        scr.local = c.local;
        sessionstate.replaymode = c.replaymode;
        camstate.row = camstate.column = 1;
        out = Outside{};
        m->childPage = m->activePage = m->returnPage = MENU_NONE;
        MENU_openPanel(m, c.page);
        std::vector<int32_t> results;
        for (uint32_t p : c.script) {
            const int32_t r = step(p);
            if (r != MENUR_NONE)
                results.push_back(r);
        }
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(out.sounds, c.sounds);
        EXPECT_EQ(out.calls, c.calls);
        ASSERT_FALSE(out.volumes.empty());   // each page that opens sets it
        for (int v : out.volumes)
            EXPECT_EQ(v, 70);
        if (m->childPage != MENU_NONE) {
            page_(m->childPage)->close();
            m->childPage = MENU_NONE;
        }
        active()->close();
    }
}

TEST_F(MenuTest, PausePageGreysAndTextsFollowTheMatch)
{
    // The camera's middle row and column: the texts read "MEDIUM".
    camstate.row = camstate.column = 1;
    matchsettings.matchtype = 1;
    matchstate.phase = 5;
    MENU_openPanel(m, MENU_PAUSE);
    MenuPanel* p = active();
    for (const char* id : {"team", "side", "stat", "cmhb", "cmzb"})
        EXPECT_TRUE(p->findWidget(MENU_ID(*reinterpret_cast<const char(*)[5]>(id)))->greyed) << id;
    EXPECT_FALSE(p->findWidget(MENU_ID("rply"))->greyed);
    auto* cm = dynamic_cast<MenuText*>(p->findWidget(MENU_ID("cm02")));
    EXPECT_EQ(cm->colourOverride, 0xFF808080u);
    EXPECT_STREQ(text(MENU_PAUSE, "tmhm"), "HARBOUR ATHLETIC");
    EXPECT_STREQ(text(MENU_PAUSE, "cm02"), "MEDIUM");
    // Out of training with no substitutions left: only "team" stays grey.
    matchsettings.matchtype = 0;
    squads[0].subsLeft = squads[1].subsLeft = 0;
    MENU_updatePauseButtons(m);
    EXPECT_TRUE(p->findWidget(MENU_ID("team"))->greyed);
    EXPECT_FALSE(p->findWidget(MENU_ID("side"))->greyed);
    // Software rendering hides what is greyed.
    gamesettings.software = 1;
    MENU_updatePauseButtons(m);
    EXPECT_FALSE(p->findWidget(MENU_ID("team"))->shown);
    EXPECT_TRUE(p->findWidget(MENU_ID("stat"))->shown);
}

TEST_F(MenuTest, FrontEndChoicesCaptureTheScreenBehindAShapeHeader)
{
    gamesettings.pmscale[0] = 1.0f, gamesettings.pmscale[1] = 0.5f, gamesettings.pmscale[2] = 1.0f;
    m->pages[MENU_PAUSE]->build(nullptr, m->banks, m->bankCount);   // the scales are read at build
    auto* p = static_cast<PausePage*>(m->pages[MENU_PAUSE]);
    page.at(0, 0) = 0xFFFF;                            // white
    page.at(1, 0) = (uint16_t)(10 << 11 | 20 << 5 | 3);
    page.at(639, 479) = 0x001F;                        // blue
    MENU_openPanel(m, MENU_PAUSE);
    run(taps({DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, DOWN, B1}));   // "optn"
    EXPECT_EQ(frontEnd, (std::vector<std::string>{"SC30"}));
    const SHAPEHDR* h = reinterpret_cast<const SHAPEHDR*>(p->captureBlock);
    EXPECT_EQ(h->width, 640);
    EXPECT_EQ(h->height, 480);
    EXPECT_EQ((const uint8_t*)p->capture, p->captureBlock + 16);
    const auto word = [](uint32_t r, uint32_t g, uint32_t b, float gs) {
        return ((uint32_t)(int32_t)(r * 8.225806f) & 255) << 16 | ((uint32_t)(int32_t)(g * 4.047619f * gs) & 255) << 8 |
               ((uint32_t)(int32_t)(b * 8.225806f) & 255);
    };
    EXPECT_EQ(p->capture[0], word(31, 63, 31, 0.5f));
    EXPECT_EQ(p->capture[1], word(10, 20, 3, 0.5f));
    EXPECT_EQ(p->capture[640 * 480 - 1], word(0, 0, 31, 0.5f));
    EXPECT_EQ(page.window, 2);
    EXPECT_EQ(page.locks, page.unlocks);
    // A page it cannot read leaves black.
    for (uintptr_t format : {(uintptr_t)6, (uintptr_t)2}) {
        page.make(640, 480, format);
        std::fill(page.pixels.begin(), page.pixels.end(), 0xFFFF);
        EXPECT_FALSE(p->captureScreen());
        EXPECT_EQ(p->capture[0], 0u);
        EXPECT_EQ(page.locks, page.unlocks);
    }
    page.make(640, 480, 11);
    page.at(0, 0) = 0x7FFF;
    EXPECT_TRUE(p->captureScreen());
    EXPECT_EQ(p->capture[0], word(31, 0, 31, 0.0f) | (((uint32_t)(int32_t)(31 * 8.225806f * 0.5f) & 255) << 8));
}

TEST_F(MenuTest, StatisticsPagesShowTheMatchFigures)
{
    MatchLog& log = matchlog;
    log.score[0] = 2, log.score[1] = 1;
    log.teams[0].stats.shots = 5, log.teams[0].stats.shotsWide = 3, log.teams[1].stats.shots = 1;
    log.teams[0].stats.fouls = 4, log.teams[1].stats.bookings = 2;
    log.teams[0].stats.territoryOwnEndHalf = 10, log.teams[1].stats.territoryOtherHalf = 10;   // D 20
    log.teams[0].stats.territoryMiddle = 25, log.teams[1].stats.territoryMiddle = 25;          // M 50
    log.teams[0].stats.territoryOtherHalf = 30;                                               // A 30
    teams[0].rating = 77;
    MENU_openPanel(m, MENU_FINAL);
    const std::pair<const char*, const char*> want[] = {
        {"hsht", "5"}, {"asht", "1"}, {"htrg", "2"}, {"atrg", "1"}, {"hfol", "4"}, {"acrd", "2"},
        {"hgol", "2"}, {"agol", "1"}, {"gdef", "20%"}, {"gmid", "50%"}, {"gatt", "30%"}, {"lstr", "77"},
        {"tmay", "VALE ROVERS"},
    };
    for (const auto& [id, value] : want)
        EXPECT_STREQ(text(MENU_FINAL, id), value) << id;
    EXPECT_TRUE(active()->findWidget(MENU_ID("arrr"))->greyed);
    // No territory yet: all of it in the middle.
    log = MatchLog{};
    MENU_switchPanel(m);
    MENU_openPanel(m, MENU_STATS);
    EXPECT_STREQ(text(MENU_STATS, "gmid"), "100%");
    EXPECT_STREQ(text(MENU_STATS, "gdef"), "0%");
}

// Every text of the statistics pages (the team names and the figures set
// as a match would) fits its box in the game font and stands out of the
// picture under it.  The caption "MATCH STATISTICS" ran 176 pixels wide
// out of a box of 91, and the black ratings sat on dark navy plates.
TEST_F(MenuTest, StatisticsTextsFitTheirBoxesAndStandOutOfTheirPictures)
{
    GameFont* font = GFONT_create();
    ASSERT_NE(font, nullptr);
    matchlog = MatchLog{};
    matchlog.teams[0].stats.shots = 12;
    teams[0].rating = 77, teams[1].rating = 64;
    for (int32_t page : {MENU_STATS, MENU_FINAL}) {
        MENU_openPanel(m, page);
        const MenuPanel* p = active();
        for (int32_t i = 0; i < p->staticCount + p->buttonCount; ++i) {
            const MenuWidget* w = i < p->staticCount ? p->statics[i] : p->buttons[i - p->staticCount];
            const auto* t = dynamic_cast<const MenuText*>(w);
            if (!t || !t->shown || !t->text[0])
                continue;
            const std::string name = MenuTest::name(t->id);
            int width = 0;
            for (const char* c = t->text; *c; ++c)
                width += font->glyphs[(uint8_t)*c].width + 1;
            EXPECT_LE(width, t->width) << name << " \"" << t->text << "\" on page " << page;
            // The picture under the text's middle: its own, else the last
            // drawn before it there.
            const int32_t cx = t->x + t->width / 2, cy = t->y + t->height / 2;
            const MenuWidget* under = t->frames[t->state].count ? t : nullptr;
            for (int32_t j = i - 1; j >= 0 && !under; --j) {
                const MenuWidget* o = j < p->staticCount ? p->statics[j] : p->buttons[j - p->staticCount];
                if (o->shown && o->frames[o->state].count && cx >= o->x && cx < o->x + o->width && cy >= o->y &&
                    cy < o->y + o->height)
                    under = o;
            }
            if (!under)
                continue;   // over the match picture
            const MenuFrameSlot& f = under->frames[under->state];
            const MenuRect& r = f.rects[0];
            const int32_t tx = r.left + (cx - under->x) * (r.right - r.left) / under->width;
            const int32_t ty = r.top + (cy - under->y) * (r.bottom - r.top) / under->height;
            const uint32_t ground = texelRgb(m->banks[f.bank]->current, tx, ty);
            const int contrast = std::abs(luminance(MENUW_textColour(*t) & 0xFFFFFF) - luminance(ground));
            EXPECT_GE(contrast, 100) << name << " \"" << t->text << "\" on " << std::hex << ground;
        }
        // The pitch picture labels each territory box in the rows it
        // shows below them: light texels under each.
        const MenuWidget* pitch = p->findWidget(MENU_ID("ptch"));
        ASSERT_NE(pitch, nullptr);
        const MenuFrameSlot& f = pitch->frames[0];
        ASSERT_GT(f.count, 0);
        for (const char* box : {"gdef", "gmid", "gatt"}) {
            const MenuWidget* b = p->findWidget(MENU_ID(*reinterpret_cast<const char(*)[5]>(box)));
            int light = 0;
            for (int32_t y = b->y + b->height; y < pitch->y + pitch->height - 1; ++y)   // above its frame
                for (int32_t x = b->x; x < b->x + b->width; ++x)
                    light += luminance(texelRgb(m->banks[f.bank]->current, f.rects[0].left + x - pitch->x,
                                                f.rects[0].top + y - pitch->y)) > 200;
            EXPECT_GE(light, 12) << box << " has no label under it";
        }
        MENU_switchPanel(m);
    }
    GFONT_destroy(font);
}

// The statistics rows with their widest figures and the header with the
// sample set's widest team name, drawn in the game font: each figure keeps
// clear of its row's caption and each name of the screen's edge.  In the
// first sample font they ran together ("56%POSSESSION44%") and a long name
// ran on toward the edge.
TEST_F(MenuTest, StatisticsFiguresKeepClearOfTheirCaptionsWithTheLongestNames)
{
    GameFont* font = GFONT_create();
    ASSERT_NE(font, nullptr);
    MenuManager* drawn = MENU_new(font);
    ASSERT_NE(drawn->pages, nullptr);
    const std::string team = sampletexts::widest(sampletexts::read().teams, *font, 1.0f);
    ASSERT_FALSE(team.empty());
    MENU_openPanel(drawn, MENU_STATS);
    MenuPanel* p = drawn->pages[MENU_STATS];
    // Where the widget's text lands, with this text when given.
    auto place = [&](const char (&id)[5], const char* text) {
        auto* w = dynamic_cast<MenuText*>(p->findWidget(MENU_ID(id)));
        EXPECT_NE(w, nullptr) << id;
        if (!w)
            return sampletexts::Extent{};
        if (text)
            w->setText(text);
        recorder.log.clear();
        recorder.triangles.clear();
        w->draw();
        const std::vector<sampletexts::Extent> texts = sampletexts::textExtents(recorder);
        EXPECT_EQ(texts.size(), 1u) << id;
        return texts.empty() ? sampletexts::Extent{} : texts.back();
    };
    const struct {
        const char caption[5], home[5], away[5];
        const char* figure;
    } rows[] = {
        {"shot", "hsht", "asht", "99"}, {"targ", "htrg", "atrg", "99"}, {"poss", "hpss", "apss", "100%"},
        {"foul", "hfol", "afol", "99"}, {"card", "hcrd", "acrd", "99"}, {"goal", "hgol", "agol", "99"},
    };
    for (const auto& r : rows) {
        const sampletexts::Extent caption = place(r.caption, nullptr);
        const sampletexts::Extent home = place(r.home, r.figure), away = place(r.away, r.figure);
        EXPECT_GE(caption.left - home.right, 6.0f) << r.caption;
        EXPECT_GE(away.left - caption.right, 6.0f) << r.caption;
    }
    for (const char* id : {"tmhm", "tmay"}) {
        const MenuWidget* w = p->findWidget(MENU_ID(*reinterpret_cast<const char(*)[5]>(id)));
        const sampletexts::Extent name = place(*reinterpret_cast<const char(*)[5]>(id), team.c_str());
        EXPECT_GE(name.left, (float)w->x) << id << " " << team;
        EXPECT_LE(name.right, (float)(w->x + w->width)) << id << " " << team;
    }
    MENU_delete(drawn);
    GFONT_destroy(font);
}

TEST_F(MenuTest, ReplaySliderFollowsThePositionAndIsEmptyWithoutALength)
{
    MenuPanel* p = m->pages[MENU_REPLAY];
    MenuWidget* fill = p->findWidget(MENU_ID("sldo"));
    MenuWidget* marker = p->findWidget(MENU_ID("sldl"));
    struct Case {
        int32_t position, length;
        float width;
    };
    const Case cases[] = {{50 << 16, 200 << 16, 54.0f}, {200 << 16, 200 << 16, 216.0f}, {5 << 16, 0x8000, 0.0f},
                          {0, 0, 0.0f}};
    for (const Case& c : cases) {
        MENU_setReplaySlider(m, c.position, c.length);
        EXPECT_FLOAT_EQ(fill->quad[1].x - fill->quad[0].x, c.width) << c.position;
        EXPECT_NEAR(marker->x, 10.0f + c.width, 1.0f);   // the fill's right edge, truncated
        EXPECT_FLOAT_EQ(marker->quad[1].x - marker->quad[0].x, 2.0f);
    }
}

TEST_F(MenuTest, ReplayPadFormsFollowTheButtonsHeld)
{
    sessionstate.replaymode = 2;
    MENU_openPanel(m, MENU_REPLAY);
    MenuPanel* p = active();
    step(B2);
    EXPECT_EQ(p->findWidget(MENU_ID("dpad"))->width, 102);
    EXPECT_FALSE(p->findWidget(MENU_ID("zmin"))->shown);
    EXPECT_TRUE(p->findWidget(MENU_ID("rotu"))->shown);
    EXPECT_EQ(p->findWidget(MENU_ID("crot"))->state, MENUW_PRESSED);
    step(B2 | UP);
    EXPECT_EQ(p->findWidget(MENU_ID("rotu"))->state, MENUW_PRESSED);
    step(0);
    EXPECT_EQ(p->findWidget(MENU_ID("dpad"))->width, 61);
    EXPECT_TRUE(p->findWidget(MENU_ID("zmin"))->shown);
    EXPECT_FALSE(p->findWidget(MENU_ID("rotu"))->shown);
    EXPECT_EQ(p->findWidget(MENU_ID("afnc"))->state, MENUW_PRESSED);
    step(B1);
    EXPECT_EQ(sessionstate.replaymode, 3);
    step(B1 | B2);   // both held: the VCR form, no new toggle
    EXPECT_EQ(sessionstate.replaymode, 3);
    EXPECT_EQ(p->findWidget(MENU_ID("dpad"))->width, 61);
}

TEST_F(MenuTest, ClosingWaitsForButtonOneToBeLetGo)
{
    MENU_openPanel(m, MENU_STATS);
    scr.buttonHeld = 3;
    MENU_switchPanel(m);
    EXPECT_EQ(out.idles, 3);
    EXPECT_EQ(MENU_current(m), MENU_NONE);
}

TEST_F(MenuTest, PagesDrawTheirShownWidgetsOnly)
{
    MENU_openPanel(m, MENU_PAUSE);
    DTEX_uploadAll();
    recorder.log.clear();
    MENU_draw(m);
    const int all = recorder.calls("drawquad");
    EXPECT_GT(all, 20);
    active()->findWidget(MENU_ID("quit"))->hide();
    recorder.log.clear();
    MENU_animate(m);
    MENU_draw(m);
    EXPECT_EQ(recorder.calls("drawquad"), all - 1);
}

} // namespace
