// The player markers: the pad digit, the squares under controlled players
// and the pass receiver, the arrows at the screen's edges, and the states
// in which nothing is marked; the generated sheets hold every pad's.
#include <gtest/gtest.h>

#include <set>

#include "mkdata/mkworld.h"
#include "match/ball.h"
#include "match/ctl.h"
#include "match/match.h"
#include "match/team.h"
#include "scene/camera/camera.h"
#include "scene/effects/goalstar.h"
#include "scene/pipeline/r3dview.h"
#include "scene/textures/texbank.h"
#include "scene/textures/texfixture.h"
#include "system/ctrl.h"
#include "system/scenesvc.h"

namespace {

using namespace textest;

int32_t loopState = 0;

struct MarkerTest : TexFixture {
    TextureBankList banks;
    GoalStar star{};
    R3DTransform camera{};
    SceneOptions savedOptions{};
    CameraRecord* savedRecord = nullptr;

    void SetUp() override
    {
        TexFixture::SetUp();
        std::vector<SheetShape> shapes;
        int x = 0;
        for (const char* kind : {"PIS", "NON", "PAS", "OFF"})
            for (int d = 1; d <= 4; ++d, x += 16)
                shapes.push_back(solid(std::string(kind) + std::to_string(d), x % 256, (x / 256) * 16, 16, 16,
                                       0xFFFFFFFF));
        ASSERT_TRUE(banks.load(sheet(shapes).c_str(), TEXBANK_MISC));
        banks.buildAll();
        DTEX_uploadAll();
        GOALSTAR_init(&star);
        GOALSTAR_initQuad(&star);
        star.bankList = &banks;
        const float eye[3] = {0, 4000, -1000}, target[3] = {0, 0, 0};
        R3D_lookAt(&camera, eye, target);
        loopState = 0;
        sceneservices.SessionLoopState = [] { return loopState; };
        savedOptions = sceneoptions;
        sceneoptions.markers = sceneoptions.markers2 = 1;
        savedRecord = camstate.current;
        camstate.current = nullptr;
        matchstate = MatchState{};
        matchclock = MatchClock{};
        matchball = MatchBall{};
        memset(controllers, 0, sizeof controllers);
        for (int i = 0; i < CTL_RECORDS; ++i)
            controllers[i].index = i;
        for (int i = 0; i < MATCH_PLAYERS; ++i) {
            matchplayers[i] = PlayerRecord{};
            matchplayers[i].team = &matchteams[i / TEAM_PLAYERS];
        }
        recorder.log.clear();
    }
    void TearDown() override
    {
        for (int slot = 0; slot < CTRL_SLOTS; ++slot)
            CTRL_setpadicon(slot, slot % CTRL_PADS);
        camstate.current = savedRecord;
        sceneoptions = savedOptions;
        banks.free();
        TexFixture::TearDown();
    }
    // Player i under controller record r at (x, z).
    PlayerRecord* control(int i, int r, int32_t x, int32_t z)
    {
        PlayerRecord* p = &matchplayers[i];
        p->steer.x = x, p->steer.z = z;
        controllers[r].player = p;
        p->controller = &controllers[r];
        return p;
    }
    int draw()
    {
        recorder.log.clear();
        GOALSTAR_drawMarkers(&star, &camera, 0.02f);
        GOALSTAR_drawArrow(&star, &camera, 0.02f);
        return recorder.calls("drawquad") + recorder.calls("drawtri");
    }
    float uOf(const char* name) const
    {
        float u = 0, v = 0;
        banks.banks[0]->getUVBottomLeft(name, &u, &v);
        return u;
    }
    // The outcode of a ground point, near bit aside.
    uint8_t code(float x, float z)
    {
        R3D_setCamera(camera.m, camera.t);
        R3D_setOutputStride(32);
        const float p[3] = {x, 0, z};
        R3DVertex v{};
        uint8_t c = 0;
        R3D_projectCoded(1, p, &v, &c);
        return (uint8_t)(c & ~R3D_NEAR);
    }
};

TEST_F(MarkerTest, PadIconGivesTheDigit)
{
    const int32_t icons[] = {-1, 0, 1, 2, 3, 4, 9};
    const int32_t digits[] = {1, 1, 2, 3, 4, 1, 1};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(GOALSTAR_digit(icons[i]), digits[i]) << icons[i];
}

TEST_F(MarkerTest, ControlledPlayersGetSquaresTheOwnerHisOwn)
{
    CTRL_setpadicon(3, 2);
    PlayerRecord* a = control(0, 3, 0, 0);
    control(1, 7, 300, 200);
    matchball.owner = a;
    draw();
    ASSERT_EQ(recorder.calls("drawquad"), 2);
    // The last square drawn is the second player's "NON" with the digit of
    // record 7 (icon 7 % 4 = 3 gives 4); the quad holds it.
    EXPECT_FLOAT_EQ(star.quad[0].u, uOf("NON4"));
    // Alone, the owner's square is "PIS3".
    controllers[7].player = nullptr;
    draw();
    EXPECT_FLOAT_EQ(star.quad[0].u, uOf("PIS3"));
    // Records without a player add nothing; twenty give twenty squares.
    for (int r = 0; r < CTL_RECORDS; ++r)
        control(r, r, (r % 5) * 200 - 400, (r / 5) * 200 - 300);
    EXPECT_EQ(draw(), 20);
}

TEST_F(MarkerTest, CornerGivesASideArrowToPlayersAndATopOrBottomArrowToTheReceiver)
{
    // A ground point beyond two edges at once.
    float cx = 0, cz = 0;
    uint8_t c = 0;
    for (float x : {-9000.0f, 9000.0f})
        for (float z : {9000.0f, -3000.0f})
            if (uint8_t k = code(x, z); (k & (R3D_LEFT | R3D_RIGHT)) && (k & (R3D_TOP | R3D_BOTTOM)))
                cx = x, cz = z, c = k;
    ASSERT_NE(c, 0) << "no corner point";
    const float sideX = c & R3D_LEFT ? 0.0f : 607.0f;
    const float edgeY = c & R3D_TOP ? 32.0f : 479.0f;
    PlayerRecord* owner = control(0, 0, 0, 0);
    control(1, 1, (int32_t)cx, (int32_t)cz);
    matchball.owner = owner;
    GOALSTAR_drawMarkers(&star, &camera, 0.02f);
    EXPECT_FLOAT_EQ(star.quad[0].x, sideX);
    EXPECT_FLOAT_EQ(star.quad[1].x, sideX + 32.0f);
    EXPECT_EQ(star.markerBusy, 0);
    // The same place as the pass receiver: the top or bottom arrow, kept
    // for the arrow pass.
    controllers[1].player = nullptr;
    matchstate.aimTarget = &matchplayers[1];
    GOALSTAR_drawMarkers(&star, &camera, 0.02f);
    EXPECT_EQ(star.markerBusy, 1);
    EXPECT_FLOAT_EQ(star.quad[0].y, edgeY);
    // Record 1 has pad icon 1: "OFF2", its left side first above the
    // screen, its right side first below it.
    float right = 0, v = 0;
    banks.banks[0]->getUVBottomRight("OFF2", &right, &v);
    EXPECT_FLOAT_EQ(star.quad[0].u, c & R3D_TOP ? uOf("OFF2") : right);
}

TEST_F(MarkerTest, PlayerBeyondOneEdgeGetsAnArrowWhileArrowsAreAllowed)
{
    // A ground point beyond the left or right edge only.
    float sx = 0;
    for (float x = 1500.0f; x < 20000.0f && !sx; x += 250.0f)
        if (uint8_t k = code(x, 0); k == R3D_LEFT || k == R3D_RIGHT)
            sx = x;
    ASSERT_NE(sx, 0.0f);
    PlayerRecord* owner = control(0, 0, 0, 0);
    control(1, 1, (int32_t)sx, 0);
    matchball.owner = owner;
    EXPECT_EQ(draw(), 3);   // the owner's square, the arrow both ways
    // The receiver there: its arrow is drawn by the arrow pass, both ways.
    controllers[1].player = nullptr;
    matchstate.aimTarget = &matchplayers[1];
    recorder.log.clear();
    GOALSTAR_drawMarkers(&star, &camera, 0.02f);
    EXPECT_EQ(recorder.calls("drawquad"), 1);
    GOALSTAR_drawArrow(&star, &camera, 0.02f);
    EXPECT_EQ(recorder.calls("drawquad"), 3);
    // No arrows in a shoot-out or when the period flag says so.
    control(1, 1, (int32_t)sx, 0);
    for (int32_t kind : {PERIOD_SHOOTOUT, PERIOD_FIRST}) {
        matchclock.periodKind = kind;
        matchclock.periodFlags = kind == PERIOD_FIRST ? 0x20 : 0;
        EXPECT_EQ(draw(), 1) << kind;   // the owner's square only
        EXPECT_EQ(star.markerBusy, 0);
    }
}

TEST_F(MarkerTest, NothingInReplaysPausesOrUnderTheOutOfPlayCamera)
{
    PlayerRecord* owner = control(0, 0, 0, 0);
    control(1, 1, 200, 0);
    matchball.owner = owner;
    matchstate.aimTarget = &matchplayers[2];
    ASSERT_EQ(draw(), 3);   // two squares and the receiver's
    const struct {
        const char* what;
        int32_t loop;
        bool outOfPlay;
        bool bank;
    } cases[] = {
        {"replay", 2, false, true}, {"pause", 1, false, true}, {"not live", 3, false, true},
        {"out-of-play camera", 0, true, true}, {"no bank", 0, false, false},
    };
    for (const auto& c : cases) {
        loopState = c.loop;
        camstate.current = c.outOfPlay ? &camrecords[CAM_OUTOFPLAY] : nullptr;
        star.bankList = c.bank ? &banks : nullptr;
        EXPECT_EQ(draw(), 0) << c.what;
    }
}

// The generated misc sheets (by day and in snow) hold every marker the
// four pads can ask for, in the first bank where the markers look: the
// digits 2 and 3 were never written, and players under those pads went
// without a square.
TEST_F(MarkerTest, TheGeneratedSheetsHoldEveryPadsMarkers)
{
    for (const MkWorldFile& f : mkworld_files()) {
        if (f.path.find("/misc") == std::string::npos)
            continue;
        const std::string path = dir / "misc.fsh";
        testutil::writefile(path, std::string(f.bytes.begin(), f.bytes.end()));
        TextureBankList misc;
        ASSERT_TRUE(misc.load(path.c_str(), TEXBANK_MISC)) << f.path;
        ASSERT_GT(misc.bankCount, 0);
        const TextureBank* first = misc.banks[0];
        std::vector<std::string> missing;
        std::set<std::pair<int32_t, int32_t>> places;
        for (int32_t icon = 0; icon < 4; ++icon)
            for (const char* kind : {"PIS", "NON", "PAS", "OFF"}) {
                const std::string name = kind + std::to_string(GOALSTAR_digit(icon));
                int32_t w, h, x, y;
                if (!first->getRect(R3D_nameToCode(name.c_str()), &w, &h, &x, &y))
                    missing.push_back(name);
                else
                    places.insert({x, y});
            }
        EXPECT_TRUE(missing.empty()) << f.path << ": " << missing.size() << " of 16 missing, the first "
                                     << missing[0];
        EXPECT_EQ(places.size(), 16u) << "each pad's marker a picture of its own";
    }
}

} // namespace
