// The world with its people: the kits and player models made at creation
// from the generated kit files and models, the shadow banks handed over,
// a frame drawn with the teams on the pitch, and everything given back.
#include <gtest/gtest.h>

#include "../../../tools/mkdata/mkkits.h"
#include "../../../tools/mkdata/mkpcmodel.h"
#include "database/matchside.h"
#include "match/team.h"
#include "scene/camera/camera.h"
#include "scene/players/blobshadow.h"
#include "scene/players/kits.h"
#include "scene/textures/texbank.h"
#include "worldfixture.h"
#include "../players/teamsfixture.h"

namespace {

using namespace worldtest;

struct WorldPlayersTest : WorldFixture, playertest::MatchTeams {
    CameraState savedCamera{};

    void SetUp() override
    {
        WorldFixture::SetUp();
        savedCamera = camstate;
        teams[0] = kitTeam(1, 2, 3, 4, 3, 12);
        teams[1] = kitTeam(3, 4, 1, 2, 9, 16);
        mkkit::TeamKits kits[2];
        for (int t = 0; t < 2; ++t) {
            const TeamView& v = teams[t];
            kits[t] = {v.homeKit1, v.homeKit2, v.awayKit1, v.awayKit2, {v.homeColours[0], 0, 0},
                       {v.awayColours[0], 0, 0}};
        }
        for (const mkkit::File& f : mkkit::files({kits[0], kits[1]}))
            write(f.path, f.bytes);
        for (int level = 0; level < mkpc::LEVELS; ++level)
            write(std::string("artingame/models/") + mkpc::fileName(level), mkpc::write(mkpc::person(level)));
        install();
    }
    void TearDown() override
    {
        WorldFixture::TearDown();
        camstate = savedCamera;
        restore();
    }
};

TEST_F(WorldPlayersTest, CreationDressesTheTeamsLoadsTheModelsAndHandsOverTheShadows)
{
    testing::internal::CaptureStdout();
    MatchWorld& w = create();
    testing::internal::GetCapturedStdout();
    ASSERT_NE(w.kits, nullptr);
    ASSERT_NE(w.kits->banks, nullptr);
    EXPECT_EQ(KIT_current(), w.kits);
    MatchPlayers& p = w.players;
    for (TextureBank* b : p.kitBanks) {
        ASSERT_NE(b, nullptr);
        EXPECT_NE(b->current, nullptr);
    }
    ASSERT_NE(p.models[MP_LOW], nullptr);
    EXPECT_NE(p.models[MP_LOW]->body, nullptr);
    ASSERT_NE(p.farModel, nullptr);
    EXPECT_EQ(p.slots[5].banks[KIT_KIT], p.kitBanks[MP_HOMEKIT]);
    EXPECT_EQ(p.slots[0].banks[KIT_HANDS], p.kitBanks[MP_HOMEKEEPER]);
    // The blob buffer reads the misc sheet's shadow entries; the ball shadow its "shad".
    ASSERT_NE(BLOBSHADOW_buffer.bank, nullptr);
    EXPECT_TRUE(BLOBSHADOW_buffer.bank->hasName("sleg"));
    EXPECT_TRUE(BLOBSHADOW_buffer.bank->hasName("sarm"));
    EXPECT_EQ(p.shadowBank, w.miscBanks->banks[0]);
    EXPECT_EQ(p.farModel->shadowBank, p.shadowBank);   // the silhouettes' model has it too
    EXPECT_GT(p.shadowCorners[3][0], p.shadowCorners[0][0]);
    EXPECT_NE(p.ballNormals, nullptr);
}

TEST_F(WorldPlayersTest, AFrameDrawsThePeopleInTheirKits)
{
    testing::internal::CaptureStdout();
    create();
    testing::internal::GetCapturedStdout();
    // The camera parked behind the centre spot, where everybody stands.
    parkEye(0, 300, -900);
    WORLD_draw(&world);
    recorder.triangles.clear();
    WORLD_draw(&world);
    // Slot textures: the kit pages reach the driver with triangles.
    EXPECT_GT(recorder.triangles.size(), 100u);
    EXPECT_GT(MATCHPLAYERS_order[0], -1);
}

} // namespace
