// The custom team editor (SC34) on the sample database: browsing the
// custom teams, the team's and a player's name typed on the keyboard (with
// '#' on nothing storing nothing and the width limit), the badge grid with
// back restoring the badge, restoring the base team's names (which resets
// the badge), and the save file written when left changed.
#include <algorithm>

#include "Frontend/fecustom.h"
#include "Frontend/screens/fesc34.h"
#include "database/fcdbview.h"
#include "database/loadsave.h"
#include "samplescreens.h"

using namespace fetest;

namespace {

enum : uint32_t { DOWN = 0x2, RIGHT = 0x4, LEFT = 0x8, SELECT = 0x10, BACK = 0x20 };

struct Editor : SaveScreens {
    // Custom teams in the save image, each based on team 'base'.
    static void teams(std::vector<int> ids, int base = 7)
    {
        SaveImage* image = LOADSAVE_readSaveFile();
        TeamView b;
        FCDB_getTeam(&b, base);
        for (int id : ids) {
            makecustomteam(id, ("Custom " + std::to_string(id)).c_str(), "Own");
            CustomTeamRecord& r = image->customTeams[id - FE_CUSTOMFIRST];
            r = CustomTeamRecord{FE_NOBADGE, (uint16_t)base, {}};
            for (int i = 0; i < 18 && i < b.squadCount; i++)
                r.squad[i] = b.squad[i];
        }
        LOADSAVE_storeEdits(image);
    }
    static const EditorLocals* L() { return SC34_locals(); }
    static const char* text(const char* object) { return FEOBJ_findObject(id(object))->literalText; }
    static void type(const std::string& keys)
    {
        for (char k : keys)
            SC34_key(k);
    }
    // A frame with the pad's edges: 1 up, 2 down, 4 right, 8 left, 0x10
    // select, 0x20 back.
    static void press(uint32_t edges) { SC34_frame(edges); }
    static std::string teamname(int id)
    {
        TeamView t;
        FCDB_getTeam(&t, id);
        return t.name;
    }
};

TEST_F(Editor, BrowsingStepsOverTheCustomTeamsOnly)
{
    teams({81, 83});
    FE_enterScreen("SC34");
    ASSERT_NE(L(), nullptr);
    EXPECT_EQ(L()->current, 0);
    EXPECT_STREQ(text("BT01"), "Custom 81");
    EXPECT_STREQ(text("BK01"), "Own");
    EXPECT_EQ(L()->rows, L()->team.squadCount);
    EXPECT_FALSE(FEOBJ_findObject(id("AR01"))->flags & FEOBJ_HIDDEN);
    send(FEMSG_PAD_RIGHT, "BT01");
    EXPECT_EQ(L()->current, 2);
    send(FEMSG_PAD_RIGHT, "BT01");
    EXPECT_EQ(L()->current, 0) << "wraps past the free slots";
    send(FEMSG_PAD_LEFT, "BT01");
    EXPECT_EQ(L()->current, 2);
    EXPECT_STREQ(text("BT01"), "Custom 83");
    send(FEMSG_BUTTONB_PUSHED, "BT01");
    EXPECT_EQ(L()->current, 0) << "B goes back to the team kept";
}

TEST_F(Editor, WithOneCustomTeamLeftAndRightDoNothing)
{
    teams({82});
    FE_enterScreen("SC34");
    EXPECT_EQ(L()->current, 1);
    EXPECT_TRUE(FEOBJ_findObject(id("AR01"))->flags & FEOBJ_HIDDEN);
    send(FEMSG_PAD_LEFT, "BT01");
    send(FEMSG_PAD_RIGHT, "BT01");
    EXPECT_EQ(L()->current, 1);
}

// The bar follows the highlight (a player row; the name and badge actions
// put it on the name and back buttons; elsewhere it hides) and the restore
// button's marker glows only while that button is highlighted.
TEST_F(Editor, TheBarFollowsTheHighlightAndTheRestoreMarkerGlows)
{
    teams({81});
    FE_enterScreen("SC34");
    auto shown = [](const char* name) { return !(FEOBJ_findObject(id(name))->flags & FEOBJ_HIDDEN); };
    auto at = [](const char* name) { return FEOBJ_findObject(id(name)); };
    EXPECT_FALSE(shown("SL00"));
    const struct {
        const char* highlight;
        const char* under;  // null: no bar
    } cases[] = {{"BK03", "BK03"}, {"ED01", "BT01"}, {"ED02", "BT02"}, {"RP00", nullptr}, {"BK18", "BK18"}};
    for (const auto& c : cases) {
        FE_sendMessage(FE_getScreen(), FEMSG_CHANGE_HILITE, id(c.highlight));
        EXPECT_EQ(shown("SL00"), c.under != nullptr) << c.highlight;
        EXPECT_EQ(shown("SL02"), c.under != nullptr) << c.highlight;
        if (!c.under)
            continue;
        const FeObject* o = at(c.under);
        EXPECT_EQ(at("SL00")->f.x, o->f.x - 4) << c.highlight;
        EXPECT_EQ(at("SL00")->f.y, o->f.y - 1) << c.highlight;
        EXPECT_EQ(at("SL01")->f.x, o->f.x + 6) << c.highlight;
        EXPECT_EQ(at("SL01")->f.width, o->f.width - 6) << c.highlight;
        EXPECT_EQ(at("SL02")->f.x, o->f.x + o->f.width) << c.highlight;
    }
    FE_sendMessage(FE_getScreen(), FEMSG_CHANGE_HILITE, id("RP00"));
    int least = 255, most = 0;
    for (int t = 0; t < 30; t++) {
        tick();
        least = std::min<int>(least, at("RT00")->f.alpha);
        most = std::max<int>(most, at("RT00")->f.alpha);
    }
    EXPECT_LE(least, 100);
    EXPECT_GE(most, 240);
    FE_sendMessage(FE_getScreen(), FEMSG_CHANGE_HILITE, id("ED02"));
    tick();
    EXPECT_EQ(at("RT00")->f.alpha, 255) << "still once left";
}

TEST_F(Editor, NamesTypedAreStoredAndWrittenWhenLeft)
{
    teams({81});
    FE_enterScreen("SC34");
    // '#' on an untouched field stores nothing and keeps the keyboard.
    send(FEMSG_BUTTON_SELECTED, "BK01");
    EXPECT_EQ(L()->mode, SC34_PLAYERNAME);
    EXPECT_EQ(SC34_key('#'), 0);
    EXPECT_EQ(L()->mode, SC34_PLAYERNAME);
    type("<");
    press(BACK);   // back: closed, nothing stored
    EXPECT_EQ(L()->mode, SC34_BROWSE);
    EXPECT_STREQ(text("BK01"), "Own");
    EXPECT_EQ(L()->changed, 0);
    // A player's name: at most 14 characters, the cursor stopping at 13.
    send(FEMSG_BUTTON_SELECTED, "BK01");
    type("ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(L()->cursor, 13);
    type("#");
    EXPECT_EQ(L()->mode, SC34_BROWSE);
    EXPECT_EQ(std::string(text("BK01")).size(), 14u);
    EXPECT_EQ(std::string(text("BK01")).substr(0, 13), "ABCDEFGHIJKLM");
    // The team's name, an erase on the way.
    send(FEMSG_BUTTON_SELECTED, "ED01");
    EXPECT_EQ(L()->mode, SC34_TEAMNAME);
    type("ROVERX<S");
    EXPECT_STREQ(L()->field, "ROVERS            ");
    type("#");
    EXPECT_EQ(teamname(81), "ROVERS");
    EXPECT_EQ(L()->changed, 1);
    EXPECT_EQ(written, 0);
    FE_changeScreen("SC76");
    EXPECT_EQ(written, 1) << "the save file, through a temporary file";
    LOADSAVE_freeImage();
    FE_loadImageEdits(LOADSAVE_readSaveFile());
    EXPECT_EQ(LOADSAVE_getStatus(), SAVE_OK);
    EXPECT_EQ(teamname(81), "ROVERS");
}

TEST_F(Editor, TheBadgeGridAndRestoringTheNames)
{
    teams({84}, 12);
    FE_enterScreen("SC34");
    CustomTeamRecord* r = &LOADSAVE_readSaveFile()->customTeams[3];
    EXPECT_EQ(FEOBJ_findObject(id("BA00"))->f.shapeFile, FE_makeId("MB12")) << "the base team's badge";
    send(FEMSG_BUTTON_SELECTED, "ED02");
    EXPECT_EQ(L()->mode, SC34_BADGE);
    press(RIGHT);
    press(DOWN);
    EXPECT_EQ(r->badgeOwner, 4) << "row 1, column 1";
    EXPECT_EQ(FEOBJ_findObject(id("BA00"))->f.shapeFile, FE_makeId("MB85"));
    EXPECT_EQ(FEOBJ_findObject(id("WB05"))->f.alpha, 255);
    EXPECT_EQ(FEOBJ_findObject(id("WB01"))->f.alpha, 128);
    press(BACK);
    EXPECT_EQ(L()->mode, SC34_BROWSE);
    EXPECT_EQ(r->badgeOwner, FE_NOBADGE) << "back puts the badge shown at the start back";
    EXPECT_EQ(L()->changed, 0);
    send(FEMSG_BUTTON_SELECTED, "ED02");
    press(LEFT);
    press(SELECT);
    EXPECT_EQ(r->badgeOwner, 2);
    EXPECT_EQ(L()->changed, 1);
    // Restoring: the base team's names, the badge back to the base team's.
    send(FEMSG_USER_MESSAGE_2, 0);
    EXPECT_EQ(r->badgeOwner, FE_NOBADGE);
    EXPECT_EQ(teamname(84), teamname(12));
    TeamView base;
    PlayerView p;
    FCDB_getTeam(&base, 12);
    FCDB_getPlayer(&p, base.squad[0]);
    EXPECT_STREQ(text("BK01"), p.surname);
}

} // namespace
