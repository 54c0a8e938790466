// Making and exporting custom teams (SC37) on the sample database: a
// season team made a custom team, deleting one that saved custom cups play
// with, the floppy copy with and without a drive, and the export copy
// written on leaving even without a change.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Frontend/fecustom.h"
#include "Frontend/fekeyb.h"
#include "Frontend/ferate.h"
#include "Frontend/screens/fesc37.h"
#include "database/fcdb.h"
#include "database/fcdbview.h"
#include "database/loadsave.h"
#include "database/season.h"
#include "database/tourn.h"
#include "Frontend/fesettings.h"
#include "Frontend/fesetup.h"
#include "Frontend/feuser.h"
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

// A name the extra teams know brings their players' names: one the test
// puts first (a null keeps the player's own), and one of the program's
// own typed in capitals as the name keyboard types.
TEST_F(Export, AnExtraTeamsNameBringsItsPlayersNames)
{
    static const char* const woodland[FCDB_RECORDSQUAD] = {"Alder", nullptr, "Birch"};
    const auto* crew = static_cast<const char* const*>(FE_findExtraTeam("Kesto Crew"));
    ASSERT_NE(crew, nullptr) << "the program's own table";
    const struct {
        const char* typed;
        const char* const* names;
        bool put;
    } cases[] = {{"WOODLAND", woodland, true}, {"KESTO CREW", crew, false}};
    for (const auto& c : cases) {
        SaveImage* image = LOADSAVE_readSaveFile();
        const FeExtraTeam kept = FE_extraTeams[0];
        if (c.put)
            FE_extraTeams[0] = FeExtraTeam{"Woodland", (void*)c.names};
        TeamView season, custom;
        ASSERT_TRUE(FCDB_getTeam(&season, 7));
        const int made = FE_makeCustomTeam(image, 7, 81, c.typed);
        FE_extraTeams[0] = kept;
        ASSERT_EQ(made, 1) << c.typed;
        ASSERT_TRUE(FCDB_getTeam(&custom, 81));
        const int n = std::min<int>({season.squadCount, custom.squadCount, FCDB_RECORDSQUAD});
        ASSERT_GE(n, 3) << c.typed;
        for (int i = 0; i < n; i++) {
            PlayerView p, own;
            ASSERT_TRUE(FCDB_getPlayer(&p, custom.squad[i]));
            ASSERT_TRUE(FCDB_getPlayer(&own, season.squad[i]));
            EXPECT_STREQ(p.surname, c.names[i] ? c.names[i] : own.surname) << c.typed << " " << i;
        }
    }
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

// A season of three user teams, started on its hub and saved as "TEST"
// in slot 1 (after 'beforesave' changed it), then freed as the main menu
// frees it; their ids.
std::vector<uint16_t> savedseason(void (*beforesave)(const std::vector<uint16_t>&) = nullptr)
{
    FE_listMode = 1;
    FE_resetSetup();
    FE_resetUserPanel();
    FE_resetMatchSettings();
    FE_initMatchSettings();
    tournstate = CompetitionStateBlock{};
    memset(feseason.chosenMarks, 0, sizeof feseason.chosenMarks);
    for (int n = 0; n < 3; n++) {
        UserProfile* p = FE_getUserProfile(0, n);
        memset(p, 0, sizeof *p);
        snprintf(p->name, sizeof p->name, "U%d", n);
        p->inUse = 1;
    }
    FE_setGameMode(GAMEMODE_SEASON);
    feseason.chosenMarks[3] = 1, feseason.chosenMarks[5] = 2, feseason.chosenMarks[8] = 3;
    FE_enterScreen("SC58");
    std::vector<uint16_t> ids;
    if (!SEASON_isCreated())
        return ids;
    ids.assign(tournstate.userIds, tournstate.userIds + tournstate.userCount);
    if (beforesave)
        beforesave(ids);
    tournstate.saveSlot = 1;
    memcpy(tournstate.name, "TEST", 5);
    LOADSAVE_autoSave();
    FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
    FE_resetScreens();
    SEASON_free();
    return ids;
}

struct Seasons : Export {
    void TearDown() override
    {
        // Restoring a season reserved its competitions in this test's memory.
        SEASON_free();
        Export::TearDown();
    }
    static bool shown(const char* name) { return !(FEOBJ_findObject(id(name))->flags & FEOBJ_HIDDEN); }
};

// Down from Back into the lists: the saved season, its three human teams
// (the fourth row takes neither the pad nor the mouse), the first free
// custom slot pointed at, the name typed (an empty one refused with 442)
// and the team made under it in that slot.
TEST_F(Seasons, ASeasonsHumanTeamBecomesACustomTeamThroughTheLists)
{
    SaveImage* image = LOADSAVE_readSaveFile();
    const std::vector<uint16_t> humans = savedseason();
    ASSERT_EQ(humans.size(), 3u);
    ASSERT_EQ(image->seasons[1].inUse, 1);
    makecustomteam(81, "Harbour Town", "Keeper");
    LOADSAVE_storeEdits(image);
    FE_enterScreen("SC37");
    const CustomScreenLocals* l = SC37_locals();
    EXPECT_EQ(l->section, SC37_OUTSIDE);
    EXPECT_STREQ(FEOBJ_findObject(id("NM01"))->literalText, "TEST");
    // Back's down link is the lists' entry: they start on the saved slot.
    send(FEMSG_PAD_DOWN, "BT04");
    FE_moveHighlight(FEOBJ_findObject(id("BT04")), 1);
    EXPECT_EQ(l->section, SC37_SEASONS);
    EXPECT_EQ(l->row, 1);
    EXPECT_EQ(FE_getHighlight(), id("NM01"));
    EXPECT_TRUE(shown("YL01"));
    send(FEMSG_BUTTON_SELECTED, "NM01");
    ASSERT_EQ(l->section, SC37_TEAMS);
    EXPECT_TRUE(shown("YL02"));
    EXPECT_STRNE(FEOBJ_findObject(id("NM06"))->literalText, "");
    EXPECT_STREQ(FEOBJ_findObject(id("NM07"))->literalText, "") << "three human teams";
    for (int i = 0; i < 4; i++)
        send(FEMSG_PAD_DOWN, "NM04");
    EXPECT_EQ(l->row, 2) << "the fourth row cannot be chosen";
    EXPECT_FALSE(SC37_mayHighlight(FEOBJ_findObject(id("NM07"))));
    EXPECT_TRUE(SC37_mayHighlight(FEOBJ_findObject(id("NM06"))));
    // The season team chosen: the first free slot is the target, pointed at.
    send(FEMSG_BUTTON_SELECTED, "NM06");
    EXPECT_EQ(l->pointing, 1);
    EXPECT_EQ(l->target, 1) << "81 is taken";
    EXPECT_EQ(l->seasonTeam, humans[2]);
    EXPECT_TRUE(shown("EB01"));
    EXPECT_TRUE(shown("YL03"));
    send(FEMSG_PAD_DOWN, "NM06");
    EXPECT_EQ(l->target, 2) << "on to the next free slot";
    send(FEMSG_BUTTONB_PUSHED, "NM06");
    EXPECT_EQ(l->pointing, 0);
    EXPECT_FALSE(shown("EB01"));
    send(FEMSG_BUTTON_SELECTED, "NM06");
    send(FEMSG_BUTTON_SELECTED, "NM06");
    ASSERT_EQ(l->keyboard, 1);
    EXPECT_TRUE(shown("SX02"));
    EXPECT_TRUE(FE_isControllerEnabled(FE_KEYBOARDSLOT));
    const FeObject* field = FEOBJ_findObject(id("NM09"));
    EXPECT_EQ(field->f.shape, id("bk00")) << "the name's field while it is typed";
    EXPECT_EQ(field->f.textColour, id("BLAK"));
    plat::msgbox_script({plat::IDOK});
    SC37_key('#');
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0], FE_languageString(442));
    EXPECT_EQ(l->keyboard, 1) << "the keyboard stays";
    const int before = FEOBJ_findObject(id("SX02"))->f.x;
    for (char c : std::string("ROVERSX<#"))
        SC37_key(c);
    EXPECT_EQ(l->keyboard, 0);
    EXPECT_FALSE(shown("SX02"));
    TeamView made{};
    ASSERT_TRUE(FCDB_getTeam(&made, 82));
    EXPECT_STREQ(made.name, "ROVERS");
    EXPECT_EQ(image->customTeams[1].badgeTeam, humans[2]);
    EXPECT_STREQ(FEOBJ_findObject(id("NM09"))->literalText, "ROVERS");
    EXPECT_EQ(field->f.shape, id("wh01")) << "a row again";
    EXPECT_EQ(l->changed, 1);
    EXPECT_GT(before, 0);
    // Leaving writes the edits and the export copy.
    written = 0;
    FE_changeScreen("SC76");
    EXPECT_EQ(written, 2);
}

// Up and down through the lists go the way their rows lie on the screen:
// from Back up to the delete row, the floppy row above it and the saved
// season; down the same rows the other way.  Only past the lists' ends
// does the highlight leave for Back, below them all.
TEST_F(Seasons, UpAndDownThroughTheListsGoTheWayTheRowsLie)
{
    SaveImage* image = LOADSAVE_readSaveFile();
    ASSERT_EQ(savedseason().size(), 3u);
    makecustomteam(81, "Harbour Town", "Keeper");
    LOADSAVE_storeEdits(image);
    FE_enterScreen("SC37");
    const struct {
        int direction;
        std::vector<std::string> road;
    } WAYS[] = {{0, {"NM12", "NM13", "NM01", "BT04"}}, {1, {"NM01", "NM13", "NM12", "BT04"}}};
    for (const auto& w : WAYS) {
        ASSERT_EQ(FE_getHighlight(), id("BT04"));
        std::string from = "BT04";
        for (const std::string& to : w.road) {
            padpress(w.direction);
            ASSERT_EQ(FE_getHighlight(), id(to.c_str())) << from << (w.direction ? " down" : " up");
            const FeObject* a = FEOBJ_findObject(id(from.c_str()));
            const FeObject* b = FEOBJ_findObject(id(to.c_str()));
            if (from != "BT04" && to != "BT04") {
                EXPECT_TRUE(w.direction ? b->f.y >= a->f.y + a->f.height : b->f.y + b->f.height <= a->f.y)
                    << from << " to " << to << (w.direction ? " goes up" : " goes down");
            }
            from = to;
        }
    }
}

// The season saved a transfer: a human team's player sold to another
// club.  Restored without its settings (as SC37 restores it), the database
// has forgotten the move; the custom team made of that human team is the
// squad the season plays with, without him.
TEST_F(Seasons, ACustomTeamIsMadeOfTheSquadInTheSeasonsOwnTransferList)
{
    SaveImage* image = LOADSAVE_readSaveFile();
    static uint16_t sold, buyer;
    sold = buyer = 0;
    const std::vector<uint16_t> humans = savedseason([](const std::vector<uint16_t>& ids) {
        TeamView t;
        if (!FCDB_getTeam(&t, ids[0]))
            return;
        for (int team = 1; team < 80 && !buyer; team++)
            if (std::find(ids.begin(), ids.end(), team) == ids.end() &&
                FCDB_recordTransfer(t.squad[t.squadCount - 1], ids[0], team) == 1)
                sold = t.squad[t.squadCount - 1], buyer = (uint16_t)team;
    });
    ASSERT_FALSE(humans.empty());
    ASSERT_NE(buyer, 0) << "no club took the player";
    EXPECT_EQ(FCDB_findTransferOut(sold, humans[0]), -1) << "freed with the season";
    ASSERT_EQ(LOADSAVE_restoreSeason(1, 0), 1);
    ASSERT_EQ(FE_makeCustomTeam(image, humans[0], 81, "ROVERS"), 1);
    const CustomTeamRecord& r = image->customTeams[0];
    EXPECT_EQ(std::count(r.squad, r.squad + FCDB_RECORDSQUAD, sold), 0) << "the sold player stays with his club";
    TeamView season;
    ASSERT_TRUE(FCDB_getTeam(&season, humans[0]));
    EXPECT_TRUE(std::equal(season.squad, season.squad + season.squadCount, r.squad));
    EXPECT_GE(FCDB_findTransferOut(sold, humans[0]), 0) << "the season's transfer list is the database's";
}

} // namespace
