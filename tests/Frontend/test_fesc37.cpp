// Making and exporting custom teams (SC37) on the sample database: a
// season team made a custom team, deleting one that saved custom cups play
// with, the floppy copy with and without a drive, and the export copy
// written on leaving even without a change.
#include <memory>

#include "Frontend/fecustom.h"
#include "Frontend/screens/fesc37.h"
#include "database/fcdbview.h"
#include "database/loadsave.h"
#include "platform/msgbox.h"
#include "samplescreens.h"

using namespace fetest;

namespace {

struct Export : SaveScreens {
    testutil::ScopedEnv driveA{"KESTO_DRIVE_A", nullptr}, driveB{"KESTO_DRIVE_B", nullptr};
    static std::vector<std::string> asked()
    {
        std::vector<std::string> texts;
        for (const plat::MsgBoxShown& s : plat::msgbox_history())
            texts.push_back(s.text);
        return texts;
    }
};

TEST_F(Export, ASeasonTeamBecomesACustomTeamWithItsPlayers)
{
    SaveImage* image = LOADSAVE_readSaveFile();
    TeamView season, custom;
    ASSERT_TRUE(FCDB_getTeam(&season, 7));
    ASSERT_EQ(FE_makeCustomTeam(image, 7, 81, "ROVERS"), 1);
    ASSERT_TRUE(FCDB_getTeam(&custom, 81));
    EXPECT_STREQ(custom.name, "ROVERS");
    EXPECT_EQ(image->customTeams[0].badgeOwner, FE_NOBADGE);
    EXPECT_EQ(image->customTeams[0].badgeTeam, 7);
    EXPECT_EQ(image->customTeams[0].squad[0], season.squad[0]);
    PlayerView from, to;
    ASSERT_TRUE(FCDB_getPlayer(&from, season.squad[1]));
    ASSERT_TRUE(FCDB_getPlayer(&to, custom.squad[1]));
    EXPECT_STREQ(to.surname, from.surname);
    EXPECT_EQ(to.initial, ' ');
    EXPECT_EQ(to.position, from.position);
    LOADSAVE_scanCustomTeams();
    EXPECT_EQ(LOADSAVE_isCustomTeamUsed(0), 1);
    EXPECT_GT(image->editTeamCount, 0);
    EXPECT_EQ(FE_makeCustomTeam(image, 7, 85, "X"), 0) << "only 81..84";
}

TEST_F(Export, DeletingATeamBothSavedCupsPlayWithAsks433AndRemovesBoth)
{
    SaveImage* image = LOADSAVE_readSaveFile();
    makecustomteam(82, "Harbour Town", "Keeper");
    LOADSAVE_storeEdits(image);
    for (CupSlot& cup : image->cups) {
        cup.inUse = 1;
        cup.state.userCount = 1;
        cup.state.userIds[0] = 82;
    }
    EXPECT_EQ(FE_customTeamCups(image, 82), 3);
    EXPECT_EQ(FE_customTeamCups(image, 81), 0);
    FE_enterScreen("SC37");
    EXPECT_STREQ(FEOBJ_findObject(id("NM09"))->literalText, "Harbour Town");
    send(FEMSG_BUTTON_SELECTED, "NM12");
    EXPECT_EQ(SC37_locals()->deleting, 1);
    plat::msgbox_script({plat::IDYES});
    send(FEMSG_BUTTON_SELECTED, "NM09");
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0], FE_languageString(433));
    EXPECT_EQ(image->cups[0].inUse, 0);
    EXPECT_EQ(image->cups[1].inUse, 0);
    EXPECT_STREQ(FEOBJ_findObject(id("NM09"))->literalText, "");
    EXPECT_EQ(SC37_locals()->changed, 1);
}

TEST_F(Export, TheFloppyCopyAndTheExportCopy)
{
    FE_enterScreen("SC37");
    send(FEMSG_BUTTON_SELECTED, "NM13");
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0], FE_languageString(434)) << "no floppy drive";
    std::filesystem::create_directories(dir / "floppy");
    setenv("KESTO_DRIVE_A", (dir / "floppy").c_str(), 1);
    send(FEMSG_BUTTON_SELECTED, "NM13");
    ASSERT_EQ(asked().size(), 2u);
    EXPECT_EQ(asked()[1], FE_languageString(451));
    EXPECT_EQ(std::filesystem::file_size(dir / "floppy/savefile.bin"), SAVE_SIZE);
    EXPECT_EQ(written, 3) << "the save file twice (before each copy), the floppy's once, all renamed into place";
    // Leaving without a change still writes the export copy, through a
    // temporary file too.
    FE_changeScreen("SC76");
    EXPECT_EQ(written, 4);
    const std::filesystem::path exported = dir / "data/Export/savefile.bin";
    ASSERT_TRUE(std::filesystem::exists(exported));
    EXPECT_EQ(std::filesystem::file_size(exported), SAVE_SIZE);
}

} // namespace
