// The import screen (SC38) on the sample database with an import copy in
// the game folder: the lists of both files, choosing a source and a free
// target (or a used one when all four are taken, with the replace
// question), the copy of a custom team, a user's name clash, the source
// button without a floppy, and the player's file written when it goes; the
// custom teams menu (SC76) leading to the editor.
#include <memory>

#include "Frontend/fecustom.h"
#include "Frontend/fectrl.h"
#include "Frontend/femouse.h"
#include "Frontend/feprofile.h"
#include "Frontend/screens/fesc38.h"
#include "database/fcdbview.h"
#include "database/loadsave.h"
#include "platform/msgbox.h"
#include "samplescreens.h"

using namespace fetest;

namespace {

struct Import : SaveScreens {
    std::unique_ptr<SaveImage> theirs{new SaveImage};
    testutil::ScopedEnv driveA{"KESTO_DRIVE_A", nullptr}, driveB{"KESTO_DRIVE_B", nullptr};
    void SetUp() override
    {
        SaveScreens::SetUp();
        // Theirs: custom teams 81 and 83, users ABC and XYZ.
        LOADSAVE_defaultImage(theirs.get(), 1);
        makecustomteam(81, "Northern Rovers", "Striker");
        makecustomteam(83, "Old Quay", "Back");
        user(theirs.get(), 0, "ABC");
        user(theirs.get(), 1, "XYZ");
        LOADSAVE_storeEdits(theirs.get());
        theirs->crc = LOADSAVE_checksum(theirs.get());
        std::filesystem::create_directories(dir / "data/import");
        testutil::writefile(dir / "data/import/savefile.bin",
                            std::string(reinterpret_cast<const char*>(theirs.get()), sizeof(SaveImage)));
        FE_loadImageEdits(nullptr);
    }
    static void user(SaveImage* image, int slot, const char* name)
    {
        snprintf(image->profiles[slot].name, sizeof image->profiles[slot].name, "%s", name);
        image->profiles[slot].inUse = 1;
    }
    // The player's own file: the custom teams named and the users given.
    void mine(std::vector<int> teams, std::vector<const char*> users)
    {
        SaveImage* image = LOADSAVE_readSaveFile();
        FE_loadImageEdits(nullptr);
        for (int id : teams)
            makecustomteam(id, ("Mine " + std::to_string(id)).c_str(), "Own");
        for (int s = 0; s < PROFILE_USERS; s++)
            FE_clearProfile(0, s);
        for (size_t s = 0; s < users.size(); s++)
            if (users[s]) {
                FE_setProfileName(0, (int)s, users[s]);
                FE_setProfileInUse(0, (int)s, 1);
            }
        LOADSAVE_storeEdits(image);
    }
    static const ImportLocals* L() { return SC38_locals(); }
    static const char* row(int n)
    {
        char name[8];
        snprintf(name, sizeof name, "NM%02d", n);
        return FEOBJ_findObject(id(name))->literalText;
    }
    static int press(const char* object) { return send(FEMSG_BUTTON_SELECTED, object); }
};

TEST_F(Import, BothFilesListedAndATeamCopiedIntoTheFirstFreeSlot)
{
    mine({82}, {"ABC"});
    FE_enterScreen("SC38");
    ASSERT_NE(L(), nullptr);
    EXPECT_EQ(L()->mode, SC38_OUTSIDE);
    EXPECT_STREQ(row(4), "Northern Rovers");
    EXPECT_STREQ(row(5), "");
    EXPECT_STREQ(row(6), "Old Quay");
    EXPECT_STREQ(row(1), "Mine 82");
    EXPECT_STREQ(row(12), "ABC");
    EXPECT_STREQ(row(13), "XYZ");
    EXPECT_STREQ(row(8), "ABC");
    // Down from the source button into the lists: their first team.
    FE_setHighlight(FE_getScreen(), id("BT09"));
    send(FEMSG_PAD_DOWN, "BT09");
    FE_sendMessage(FE_getScreen(), FEMSG_CHANGE_HILITE, id("BT02"));
    EXPECT_EQ(L()->mode, SC38_SOURCETEAM);
    EXPECT_EQ(L()->source, 0);
    send(FEMSG_PAD_DOWN, "BT02");
    EXPECT_EQ(L()->source, 2) << "the free source slot is passed";
    press("BT02");
    EXPECT_EQ(L()->mode, SC38_TARGETTEAM);
    EXPECT_EQ(L()->target, 0) << "the first free slot";
    EXPECT_EQ(L()->full, 0);
    send(FEMSG_PAD_DOWN, "BT02");
    EXPECT_EQ(L()->target, 2) << "the used slot is passed";
    EXPECT_EQ(press("BT02"), FEMSG_RETURN_DONT_SELECT_BUTTON);
    EXPECT_EQ(L()->mode, SC38_CONFIRM);
    EXPECT_EQ(FEOBJ_findObject(id("TK01"))->f.textId, 228);
    press("BT02");
    EXPECT_EQ(L()->mode, SC38_SOURCETEAM);
    EXPECT_STREQ(row(2), "Old Quay");
    EXPECT_EQ(L()->changed, 1);
    // Leaving writes the player's file with the copy.
    EXPECT_EQ(written, 0) << "nothing written before the screen goes";
    FE_changeScreen("SC76");
    EXPECT_EQ(written, 1) << "the save file, through a temporary file";
    ASSERT_TRUE(std::filesystem::exists(dir / "data/Save/savefile.bin"));
    LOADSAVE_freeImage();
    CustomTeamList list;
    FE_buildCustomList(LOADSAVE_readSaveFile(), &list);
    EXPECT_EQ(LOADSAVE_getStatus(), SAVE_OK);
    EXPECT_STREQ(list.names[2], "Old Quay");
    EXPECT_STREQ(list.names[1], "Mine 82");
}

// With the mouse on, the pointer over one of their teams puts it in focus
// (a free row does nothing) and a click chooses it.
TEST_F(Import, ThePointerOverTheirTeamFocusesItAndAClickChoosesIt)
{
    mine({}, {"ABC"});
    FE_mouseFlag = 1;
    ASSERT_NE(FEMOUSE_open(), nullptr);
    fehooks.mousePresent = [] { return 1; };
    struct Closed {
        ~Closed()
        {
            FE_setMouseCode(0, 0);
            FEMOUSE_close();
            FE_mouseFlag = 0;
        }
    } closed;
    FE_enterScreen("SC38");
    ASSERT_FALSE(FEMOUSE_isCursorHidden());
    auto over = [](const char* name) {
        const FeObject* o = FEOBJ_findObject(id(name));
        FEMOUSE_update(o->f.x + 10 - FEMOUSE_HOTX, o->f.y + 10 - FEMOUSE_HOTY, 0);
        tick();
    };
    over("NM05");
    EXPECT_EQ(L()->mode, SC38_OUTSIDE) << "a free row";
    over("NM06");
    EXPECT_EQ(L()->mode, SC38_SOURCETEAM);
    EXPECT_EQ(L()->source, 2);
    EXPECT_EQ(FE_getHighlight(), id("BT02"));
    over("NM13");
    EXPECT_EQ(L()->mode, SC38_SOURCEUSER) << "their users likewise";
    EXPECT_EQ(L()->source, 1);
    over("NM04");
    FE_setMouseCode(0, 4);
    tick();
    EXPECT_EQ(L()->mode, SC38_TARGETTEAM) << "the click chose their first team";
}

TEST_F(Import, WithFourTeamsTheTargetMovesOverTheUsedOnesAndReplacingIsAsked)
{
    mine({81, 82, 83, 84}, {});
    FE_enterScreen("SC38");
    press("NM04");
    EXPECT_EQ(L()->mode, SC38_TARGETTEAM);
    EXPECT_EQ(L()->full, 1);
    EXPECT_EQ(L()->target, 0);
    send(FEMSG_PAD_DOWN, "BT02");
    send(FEMSG_PAD_DOWN, "BT02");
    EXPECT_EQ(L()->target, 2);
    press("BT02");
    EXPECT_EQ(FEOBJ_findObject(id("TK01"))->f.textId, 288);
    // No keeps everything; B from the targets goes back to the source.
    send(FEMSG_PAD_RIGHT, "BT02");
    press("BT02");
    EXPECT_STREQ(row(2), "Mine 83");
    EXPECT_EQ(L()->changed, 0);
    press("NM06");
    send(FEMSG_BUTTONB_PUSHED, "BT02");
    EXPECT_EQ(L()->mode, SC38_SOURCETEAM);
    EXPECT_EQ(L()->source, 2);
}

TEST_F(Import, AUserWhoseNameTheOtherUsersHaveIsNeverCopiedSilently)
{
    struct Case {
        const char* name;
        std::vector<const char*> users;     // the player's
        int source;                         // their ABC or XYZ
        int target;
        std::vector<int> answers;           // the clash question's
        bool asked;
        const char* after;                  // the target's name afterwards
    };
    const Case cases[] = {
        {"no clash", {"ABC", "DEF"}, 1, 2, {}, false, "XYZ"},
        {"a clash given up", {"ABC", "DEF"}, 0, 2, {plat::IDNO}, true, ""},
        {"the replaced user is not compared", {"ABC", "DEF", "GHI", "JKL"}, 0, 0, {}, false, "ABC"},
        {"a clash with another when all are taken", {"ABC", "DEF", "GHI", "JKL"}, 0, 3, {}, true, "JKL"},
    };
    for (const Case& c : cases) {
        LOADSAVE_freeImage();
        mine({}, c.users);
        plat::msgbox_reset();
        plat::msgbox_quiet(true);
        plat::msgbox_script(c.answers);
        FE_enterScreen("SC38");
        press(c.source ? "NM13" : "NM12");
        ASSERT_EQ(L()->mode, SC38_TARGETUSER) << c.name;
        char target[16];
        snprintf(target, sizeof target, "NM%02d", 8 + c.target);
        press(target);
        press("YE01");
        bool asked = false;
        for (const plat::MsgBoxShown& s : plat::msgbox_history())
            asked |= s.text.find(FE_languageString(447)) != std::string::npos;
        EXPECT_EQ(asked, c.asked) << c.name;
        char name[4];
        FE_getProfileName(0, c.target, name);
        EXPECT_STREQ(name, c.after) << c.name;
        EXPECT_EQ(L()->renaming, 0) << c.name;
        FE_callHandler(FE_getScreen(), FEMSG_PURGE, 0);
        FE_resetScreens();
    }
}

TEST_F(Import, TheSourceButtonWithoutAFloppyDriveKeepsTheImportCopy)
{
    mine({}, {});
    FE_enterScreen("SC38");
    press("BT09");
    EXPECT_EQ(L()->fromFloppy, 0);
    EXPECT_STREQ(row(4), "Northern Rovers");
    // A drive whose disk holds nothing readable: still the import copy.
    setenv("KESTO_DRIVE_A", (dir / "floppy").c_str(), 1);
    std::filesystem::create_directories(dir / "floppy");
    press("BT09");
    EXPECT_EQ(L()->fromFloppy, 0);
}

} // namespace

namespace {

// The custom teams menu (SC76): its editor button shows string 431 and
// stays while no custom team exists, and goes to the editor on the next
// tick once one does.
TEST_F(Import, TheMenuLeadsToTheEditorOnlyWhenACustomTeamExists)
{
    mine({}, {});
    FE_enterScreen("SC76");
    EXPECT_EQ(FE_getHighlight(), id("BT06"));
    press("BT03");
    tick();
    EXPECT_EQ(screen(), "SC76");
    ASSERT_EQ(plat::msgbox_history().size(), 1u);
    EXPECT_EQ(plat::msgbox_history()[0].text, FE_languageString(431));

    LOADSAVE_freeImage();
    mine({84}, {});
    press("BT03");
    EXPECT_EQ(screen(), "SC76") << "not before the next tick";
    tick();
    EXPECT_EQ(screen(), "SC34");
    EXPECT_EQ(plat::msgbox_history().size(), 1u);
}

} // namespace
