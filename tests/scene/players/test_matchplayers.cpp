// The players container: which models are loaded and freed, the slot
// table, kit detail by distance, the card colour, the depth order of the
// people and the ball, and when the ball is hidden.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "match/ball.h"
#include "match/evt.h"
#include "match/ref.h"
#include "match/team.h"
#include "playerfixture.h"
#include "teamsfixture.h"
#include "scene/meshes/object3d.h"
#include "scene/players/matchplayers.h"
#include "system/session.h"

namespace {

using namespace playertest;

// The value speed() hands to the container. A test must set it before MATCHPLAYERS_loadModels,
// which picks the detail by it.
uint64_t fakeSpeed = 0;
uint64_t speed()
{
    return fakeSpeed;
}

struct PlayersTest : PlayerFixture, MatchTeams {
    std::unique_ptr<MatchPlayers> owned = std::make_unique<MatchPlayers>();
    MatchPlayers* p = owned.get();
    std::string oldDir;
    uint32_t savedBallFlags = 0;
    int32_t savedFrame = 0;
    R3DTransform view{};
    // True while p is initialised and not yet destroyed. A test that ends by calling
    // MATCHPLAYERS_destroy itself has to clear it, or TearDown would destroy the container a
    // second time.
    bool live = false;

    void SetUp() override
    {
        PlayerFixture::SetUp();
        oldDir = std::filesystem::current_path().string();
        // From here a relative artingame/models means the folder that modelFiles() fills. TearDown
        // goes back to oldDir.
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        install();
        savedBallFlags = matchball.flags;
        savedFrame = sessionstate.framestate;
        MATCHPLAYERS_cpuSpeed = speed;
        MATCHPLAYERS_init(p);
        live = true;
        // The eye stands at z = -400 and looks along +z, so a person's depth is his z plus 400: z
        // = -200 is 200 ahead, z = -5000 is far behind.
        const float eye[3] = {0, 50, -400}, target[3] = {0, 50, -300};
        R3D_lookAt(&view, eye, target);
    }
    void TearDown() override
    {
        // The container goes first, before restore() and before the globals it works with are put
        // back.
        if (live)
            MATCHPLAYERS_destroy(p);
        restore();
        matchball.flags = savedBallFlags;
        sessionstate.framestate = savedFrame;
        // The card test leaves a card in this global, and the next test must start without one.
        foulrecord.card = 0;
        EXPECT_EQ(chdir(oldDir.c_str()), 0);
        PlayerFixture::TearDown();
    }
    void modelFiles()
    {
        const std::filesystem::path models = std::filesystem::path(dir.path) / "artingame/models";
        std::filesystem::create_directories(models);
        for (int level = 0; level < mkpc::LEVELS; ++level) {
            const std::vector<uint8_t> b = mkpc::write(mkpc::person(level));
            testutil::writefile((models / mkpc::fileName(level)).string(), std::string(b.begin(), b.end()));
        }
    }
    // Kit banks with three levels each, and the skin banks.
    void banks()
    {
        // The loop variable is a reference to the pointer, so the new bank lands in the array.
        // Each kit gets a bank of its own, which lets a test tell by pointer or by current level
        // which one was used.
        for (TextureBank*& b : p->kitBanks)
            b = bankOf(mkpc::kitSheet(0xFFD02020u, 0xFFFFFFFFu, 0xFFD02020u), TEXBANK_KITS);
        // Three different kit banks stand in as skins; only their pointers are compared, to show
        // which skin index a slot took.
        p->skinBanks[0] = p->kitBanks[MP_HOMEKIT];
        p->skinBanks[1] = p->kitBanks[MP_AWAYKIT];
        p->skinBanks[2] = p->kitBanks[MP_REFEREEKIT];
    }
    // Models that draw nothing, so only the choices show.
    void emptyModels()
    {
        for (int i = 0; i < MP_MODELS; ++i)
            p->models[i] = new (ARENA_NEW) SkinnedPlayerModel;
        // MATCHPLAYERS_loadModels leaves these two indexes sharing one model, so the hand-made set
        // shares it too.
        p->models[MP_LOW2] = p->models[MP_LOW];
        p->highDetail = 1;
        // The slots take their bank and model pointers here, so banks() and any change to
        // skinIndex must come before emptyModels().
        MATCHPLAYERS_fillSlots(p);
    }
    // Everybody far behind the camera.
    void hideAll()
    {
        for (auto& at : p->positions)
            at[0] = 0, at[1] = 0, at[2] = -5000;
    }
    void place(int slot, float x, float z)
    {
        p->positions[slot][0] = (int32_t)x, p->positions[slot][1] = 0, p->positions[slot][2] = (int32_t)z;
    }
};

// 232999999 is one short of the limit and 233000000 meets it, while the software flag rules out
// high detail even at 900000000. Without high detail the high indexes point at the medium models,
// so destroy meets the same pointer twice and must free it once.
TEST_F(PlayersTest, HighDetailOnlyFastEnoughOnHardwareAndEachModelFreedOnce)
{
    modelFiles();
    banks();
    const struct {
        uint64_t speed;
        uint32_t software;
        bool high;
    } cases[] = {
        {232999999, 0, false},
        {233000000, 0, true},
        {900000000, 1, false},
    };
    for (auto c : cases) {
        fakeSpeed = c.speed;
        gamesettings.software = c.software;
        // Opening a model prints a line; it is captured and dropped to keep the test output
        // readable.
        testing::internal::CaptureStdout();
        MATCHPLAYERS_loadModels(p);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(p->highDetail, c.high ? 1u : 0u) << c.speed;
        EXPECT_EQ(p->models[MP_HIGH] == p->models[MP_MEDIUM], !c.high) << c.speed;
        EXPECT_EQ(p->models[MP_KEEPERHIGH] == p->models[MP_KEEPERMEDIUM], !c.high) << c.speed;
        EXPECT_EQ(p->models[MP_LOW2], p->models[MP_LOW]);
        EXPECT_EQ(dynamic_cast<BatchedPlayerModel*>(p->models[MP_MEDIUM]) != nullptr, c.software == 1);
        ASSERT_NE(p->farModel, nullptr);
        EXPECT_NE(p->farModel->kitPart, nullptr);   // the silhouette
        EXPECT_NE(p->models[MP_MEDIUM]->body, nullptr);
        MATCHPLAYERS_destroy(p);   // a double free would stop the sanitizers here
        for (SkinnedPlayerModel* m : p->models)
            EXPECT_EQ(m, nullptr);
        // Destroy has emptied the container, so the next case needs a new init and new banks.
        // After the last case this also leaves p ready for TearDown.
        MATCHPLAYERS_init(p);
        banks();
    }
}

// Slots 0 to 10 are the home team, 11 to 21 the away team and 22 the referee. Both keepers share
// number slot 20 and the referee has 21; the outfield players fill 0 to 19 without a gap, so home
// slot 3 gets 2 and away slot 12 gets 10.
TEST_F(PlayersTest, SlotTableGivesTeamsNumbersFacesAndBanks)
{
    banks();
    p->skinIndex[3] = 2;
    emptyModels();
    const struct {
        int slot, team, index, number, face, kit, hands;   // hands: -1 the slot's skin bank
    } cases[] = {
        {0, 0, 0, 20, 0, MP_HOMEKEEPER, MP_HOMEKEEPER}, {1, 0, 1, 0, 1, MP_HOMEKIT, -1},
        {3, 0, 3, 2, 3, MP_HOMEKIT, -1},                {11, 1, 0, 20, 11, MP_AWAYKEEPER, MP_AWAYKEEPER},
        {12, 1, 1, 10, 12, MP_AWAYKIT, -1},             {21, 1, 10, 19, 21, MP_AWAYKIT, -1},
        {22, 2, 22, 21, 0, MP_REFEREEKIT, -1},
    };
    for (auto c : cases) {
        const PlayerSlot& s = p->slots[c.slot];
        EXPECT_EQ(s.team, c.team) << c.slot;
        EXPECT_EQ(s.index, c.index) << c.slot;
        EXPECT_EQ(s.numberSlot, c.number) << c.slot;
        EXPECT_EQ(s.face, c.face) << c.slot;
        EXPECT_EQ(s.banks[KIT_KIT], p->kitBanks[c.kit]) << c.slot;
        EXPECT_EQ(s.banks[KIT_SKIN], p->skinBanks[p->skinIndex[c.slot]]) << c.slot;
        EXPECT_EQ(s.banks[KIT_HANDS], c.hands < 0 ? s.banks[KIT_SKIN] : p->kitBanks[c.hands]) << c.slot;
        EXPECT_EQ(s.banks[KIT_COMMON], p->kitBanks[MP_COMMON]);
        EXPECT_EQ(s.nearModel, p->models[MP_LOW]);
    }
}

// A limit belongs to the coarser level: 199.9 gives 0 but 200 gives 1, and 700 gives 2. The sign
// is ignored, so -250 counts as 250 and gives 1.
TEST_F(PlayersTest, KitDetailByDistance)
{
    const struct {
        float d;
        int level;
    } cases[] = {{0, 0}, {199.9f, 0}, {200.0f, 1}, {699.9f, 1}, {700.0f, 2}, {20000.0f, 2}, {-250.0f, 1}};
    for (auto c : cases)
        EXPECT_EQ(MATCHPLAYERS_kitLevel(c.d), c.level) << c.d;
}

TEST_F(PlayersTest, UnseenOutfieldKitsDropToLevelTwoWhileKeeperKitsStay)
{
    banks();
    emptyModels();
    hideAll();
    // Every bank starts at level 0, so a bank the draw leaves alone can be told from one it
    // lowers.
    for (TextureBank* b : p->kitBanks)
        b->current = b->levels[0];
    // Only the away keeper, close, is in view.
    place(11, 0, -300);
    MATCHPLAYERS_draw(p, &view, 0, nullptr);
    EXPECT_EQ(p->kitBanks[MP_HOMEKIT]->current, p->kitBanks[MP_HOMEKIT]->levels[2]);
    EXPECT_EQ(p->kitBanks[MP_AWAYKIT]->current, p->kitBanks[MP_AWAYKIT]->levels[2]);
    EXPECT_EQ(p->kitBanks[MP_HOMEKEEPER]->current, p->kitBanks[MP_HOMEKEEPER]->levels[0]);
    EXPECT_EQ(p->kitBanks[MP_REFEREEKIT]->current, p->kitBanks[MP_REFEREEKIT]->levels[0]);
    EXPECT_EQ(p->kitBanks[MP_AWAYKEEPER]->current, p->kitBanks[MP_AWAYKEEPER]->levels[0]);
    // Further away the keeper's kit follows him.
    place(11, 0, 600);
    // At z = 600 the keeper is 1000 ahead of the eye, past the 700 limit, so his kit drops to
    // level 2. The common bank goes with him.
    MATCHPLAYERS_draw(p, &view, 0, nullptr);
    EXPECT_EQ(p->kitBanks[MP_AWAYKEEPER]->current, p->kitBanks[MP_AWAYKEEPER]->levels[2]);
    EXPECT_EQ(p->kitBanks[MP_COMMON]->current, p->kitBanks[MP_COMMON]->levels[2]);
}

TEST_F(PlayersTest, CardColourFollowsTheLastCardUntilTheEnd)
{
    EXPECT_EQ(PLRDRAW_state.cardColour, 0xFFFFFF00u);
    // The steps build on each other: 0 after 1 and 3 after 2 must keep the colour already set, so
    // their order matters.
    const struct {
        uint32_t card, colour;
    } steps[] = {{1, 0xFFFFCC00u}, {0, 0xFFFFCC00u}, {2, 0xFFC80F0Fu}, {3, 0xFFC80F0Fu}, {1, 0xFFFFCC00u}};
    for (auto s : steps) {
        foulrecord.card = s.card;
        // Changing foulrecord.card does nothing by itself; the listener reads it when event 6
        // fires.
        evt_fire(6);
        EXPECT_EQ(PLRDRAW_state.cardColour, s.colour) << s.card;
    }
    MATCHPLAYERS_destroy(p);
    live = false;
    EXPECT_EQ(PLRDRAW_state.cardColour, 0xFFFFFF00u);
    foulrecord.card = 2;
    evt_fire(6);   // the listener is gone
    EXPECT_EQ(PLRDRAW_state.cardColour, 0xFFFFFF00u);
}

// Depths from the eye are 200 for slot 14, 500 for slot 22, 700 for the ball and 900 for slot 5.
// The order runs from near to far, MP_SLOTS stands for the ball, and the returned 4 counts the
// three people in view plus the ball.
TEST_F(PlayersTest, DrawOrderFollowsDepthWithTheBallInItsPlace)
{
    banks();
    emptyModels();
    hideAll();
    place(5, 0, 500);
    place(14, 40, -200);
    place(22, -40, 100);
    MATCHPLAYERS_shared.ballPosition[0] = 0;
    MATCHPLAYERS_shared.ballPosition[1] = 9;
    MATCHPLAYERS_shared.ballPosition[2] = 300;
    EXPECT_EQ(MATCHPLAYERS_draw(p, &view, 0, nullptr), 4);
    const int32_t want[4] = {14, 22, MP_SLOTS, 5};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(MATCHPLAYERS_order[i], want[i]) << i;
}

// Hiding takes both flag 0x10 and FRAME_PLAY: the same flag in frame 4 leaves the ball visible,
// and so does flag 0x1 in play.
TEST_F(PlayersTest, BallIsHiddenByItsFlagOnlyInPlay)
{
    banks();
    emptyModels();
    hideAll();
    const struct {
        uint32_t flags;
        int32_t frame;
        uint32_t visible;
    } cases[] = {{0x10, FRAME_PLAY, 0}, {0x10, 4, 1}, {0, FRAME_PLAY, 1}, {0x1, FRAME_PLAY, 1}};
    for (auto c : cases) {
        matchball.flags = c.flags;
        sessionstate.framestate = c.frame;
        MATCHPLAYERS_draw(p, &view, 0, nullptr);
        EXPECT_EQ(MATCHPLAYERS_shared.ballVisible, c.visible) << c.flags << " " << c.frame;
    }
}

} // namespace

namespace {

// An octahedron of radius 1, faces wound outward.
SdfModel octahedron()
{
    SdfModel m;
    // The vertices run +x, -x, +y, -y, +z, -z, so vertex 2 is the top and 3 the bottom; the ball
    // test relies on these numbers.
    m.vertices = {1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 1, 0, 0, -1};
    for (int sx : {1, -1})
        for (int sy : {1, -1})
            for (int sz : {1, -1}) {
                SdfModel::Face f;
                const uint32_t x = sx > 0 ? 0 : 1, y = sy > 0 ? 2 : 3, z = sz > 0 ? 4 : 5;
                f.v[0] = x;
                // Mirroring one axis reverses the winding, so y and z swap when the product of the
                // signs is negative: (+,+,+) gives 0, 2, 4 and (-,+,+) gives 1, 4, 2.
                f.v[1] = sx * sy * sz > 0 ? y : z;
                f.v[2] = sx * sy * sz > 0 ? z : y;
                f.code = "ball";
                m.faces.push_back(f);
            }
    return m;
}

TEST_F(PlayersTest, BallIsShadedFromItsNormalsAndItsShadowFollowsTheLight)
{
    banks();
    emptyModels();
    hideAll();
    auto* ball = new (ARENA_NEW) Object3D;
    ball->load(model(octahedron()).c_str(), nullptr);
    MATCHPLAYERS_prepareBall(p, ball);
    ASSERT_EQ(p->ballVertices, 6);
    // Normals are packed three floats to a vertex, so 3 * 2 + 1 is the y of vertex 2.
    EXPECT_NEAR(p->ballNormals[3 * 2 + 1], 1.0f, 1e-5);    // the top vertex faces up
    EXPECT_NEAR(p->ballNormals[3 * 3 + 1], -1.0f, 1e-5);
    ball->finish(0, 0, 0, 18, 18, 18);
    const float at[3] = {0, 0, 0};
    ball->setRotation(0, 0, 0, at);
    MATCHPLAYERS_shared.ballPosition[0] = 100;
    MATCHPLAYERS_shared.ballPosition[1] = 50;
    MATCHPLAYERS_shared.ballPosition[2] = 0;
    // One light up and to the side: the shadow lies toward the other side.
    const float light[8] = {1000, 1000, 0};
    MATCHPLAYERS_draw(p, &view, 1, light);
    // The light counts as a direction: -1000 / 1000 gives the factor -1, and the shadow's centre
    // moves 44.5 toward -x, from 100 to 55.5.
    EXPECT_NEAR(MATCHPLAYERS_shared.shadowCentre[0], 100 - 44.5f, 1e-3);
    EXPECT_NEAR(MATCHPLAYERS_shared.shadowCentre[1], 0, 1e-3);
    EXPECT_NEAR(MATCHPLAYERS_shared.shadowFactors[0], -1.0f, 1e-5);
    // Straight above: the top vertex fully lit, the bottom one dim.
    const float above[8] = {0, 1000, 0};
    MATCHPLAYERS_draw(p, &view, 1, above);
    // The top normal points straight at the light: (1 + 1.45) x 128 is about 313, which is capped
    // at 255. The bottom gives 57.6, cut to 57.
    EXPECT_EQ(p->ballColours[2] & 0xFF, 255u);
    EXPECT_EQ(p->ballColours[3] & 0xFF, 57u);   // (-1 + 1.45) x 128
    // The container goes before the ball it was given; the ball stays the test's own and is freed
    // here.
    MATCHPLAYERS_destroy(p);
    live = false;
    ARENA_delete(ball);
}

} // namespace
