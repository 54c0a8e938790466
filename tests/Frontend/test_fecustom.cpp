// Custom teams between save images on the sample database: the lists of
// two images, a custom team copied from one into the other (name, players,
// record), the records of an outside image made safe, the user name clash
// and an imported user's texts ended within their fields.
#include <memory>

#include "Frontend/fecustom.h"
#include "Frontend/feprofile.h"
#include "database/fcdb.h"
#include "database/fcdbview.h"
#include "database/loadsave.h"
#include "samplescreens.h"

using namespace fetest;

namespace {

// Works with two save images, the player's own and an outside source, and one loaded database
// through which both are edited. customteam() changes the database first and then stores its edits
// into an image, so a test has to clear those edits before it prepares the other image. The tests
// build the lists, import a team or a user from the source, and read the result back from the
// database, the player's image or the profiles. Custom team ids 81 to 84 stand for image slots 0
// to 3.
struct CustomTeams : SampleScreens {
    std::unique_ptr<SaveImage> player{new SaveImage}, source{new SaveImage};
    void SetUp() override
    {
        SampleScreens::SetUp();
        FE_loadDatabase(1);
        LOADSAVE_defaultImage(player.get(), 1);
        LOADSAVE_defaultImage(source.get(), 1);
    }
    void TearDown() override
    {
        // The imported profiles point into the source image, which is freed with the fixture, so
        // the pointer is dropped here while the image still exists.
        FE_setImportedProfiles(nullptr);
        FE_unloadDatabase();
        SampleScreens::TearDown();
    }
    // Custom team 'id' in the database's edits, named, its first player
    // renamed, its record based on team 'base'; stored into the image.
    static void customteam(SaveImage* image, int id, const char* name, const char* surname, uint16_t badge, int base)
    {
        makecustomteam(id, name, surname);
        TeamView b;
        // A failed ASSERT leaves only this helper, not the test that called it; the image is then
        // left without the edits.
        ASSERT_TRUE(FCDB_getTeam(&b, base));
        CustomTeamRecord& r = image->customTeams[id - FE_CUSTOMFIRST];
        // The empty braces zero the whole squad, so places beyond the base team's squadCount stay
        // 0, the value for no player.
        r = CustomTeamRecord{badge, (uint16_t)base, {}};
        for (int i = 0; i < 18 && i < b.squadCount; i++)
            r.squad[i] = b.squad[i];
        LOADSAVE_storeEdits(image);
    }
    static std::string teamname(int id)
    {
        TeamView t;
        FCDB_getTeam(&t, id);
        return t.name;
    }
    static std::string firstplayer(int id)
    {
        TeamView t;
        PlayerView p;
        FCDB_getTeam(&t, id);
        FCDB_getPlayer(&p, t.squad[0]);
        return p.surname;
    }
};

TEST_F(CustomTeams, ATeamIsCopiedIntoTheChosenSlotWithItsPlayersAndRecord)
{
    // Kept to show at the end that team 83 had another name before the import, so the name found
    // there really came from the source.
    const std::string base83 = teamname(83);
    customteam(source.get(), 81, "Northern Rovers", "Striker", 3, 7);
    // Takes Northern Rovers out of the database again. Otherwise the next customteam() would store
    // it in the player's image too, and the player's list would count 2 teams instead of 1.
    FE_loadImageEdits(nullptr);
    customteam(player.get(), 82, "Harbour Town", "Keeper", FE_NOBADGE, 4);

    CustomTeamList mine, theirs;
    FE_buildCustomLists(player.get(), &mine, source.get(), &theirs, nullptr, nullptr);
    EXPECT_EQ(mine.count, 1);
    EXPECT_EQ(mine.used[1], 1);
    EXPECT_STREQ(mine.names[1], "Harbour Town");
    EXPECT_EQ(theirs.count, 1);
    EXPECT_STREQ(theirs.names[0], "Northern Rovers");
    EXPECT_EQ(teamname(82), "Harbour Town") << "the database ends with the player's edits";
    EXPECT_NE(teamname(81), "Northern Rovers");

    // Source slot 0 goes to player slot 2, so what was team 81 there becomes team 83 here.
    ASSERT_EQ(FE_importCustomTeam(source.get(), 0, player.get(), 2), 1);
    EXPECT_EQ(teamname(83), "Northern Rovers");
    EXPECT_EQ(firstplayer(83), "Striker");
    EXPECT_EQ(teamname(82), "Harbour Town") << "the player's other team untouched";
    EXPECT_NE(teamname(81), "Northern Rovers") << "nothing of the source left in the database";
    EXPECT_EQ(player->customTeams[2].badgeOwner, 3);
    EXPECT_EQ(player->customTeams[2].badgeTeam, 7);
    EXPECT_EQ(player->customTeams[2].squad[0], source->customTeams[0].squad[0]);
    // The import put the new team in the database; storing the edits brings it into the image that
    // the list is built from.
    LOADSAVE_storeEdits(player.get());
    FE_buildCustomLists(player.get(), &mine, source.get(), &theirs, nullptr, nullptr);
    EXPECT_EQ(mine.count, 2);
    EXPECT_STREQ(mine.names[2], "Northern Rovers");
    EXPECT_NE(base83, "Northern Rovers");

    // A slot the source does not have copies nothing.
    EXPECT_EQ(FE_importCustomTeam(source.get(), 3, player.get(), 0), 0);
    // The targets are slots 0 to 3, so 4 is refused even though the source team exists.
    EXPECT_EQ(FE_importCustomTeam(source.get(), 0, player.get(), 4), 0);
}

// Each field is checked on its own: a bad one is replaced while the others keep their values.
// Badges 0 to 8 and FE_NOBADGE pass. A dropped squad id leaves a 0 in its place and the next
// player does not move up, which the check of squad[1] shows.
TEST_F(CustomTeams, AnOutsideRecordIsMadeSafe)
{
    TeamView seven;
    ASSERT_TRUE(FCDB_getTeam(&seven, 7));
    struct Case {
        const char* name;
        uint16_t badge, base, squad0;
        uint16_t wantBadge, wantBase, wantSquad0;
    };
    const uint16_t real = seven.squad[0];
    const Case cases[] = {
        {"a custom badge kept", 8, 7, real, 8, 7, real},
        {"a badge past the nine means none", 9, 7, real, FE_NOBADGE, 7, real},
        {"none stays none", FE_NOBADGE, 7, real, FE_NOBADGE, 7, real},
        {"a base team the database lacks means none", 0, 999, real, 0, 0, real},
        {"a squad id naming no player is dropped", 0, 7, 16000, 0, 7, 0},
    };
    for (const Case& c : cases) {
        CustomTeamRecord r{c.badge, c.base, {c.squad0, real}};
        FE_checkCustomRecord(&r);
        EXPECT_EQ(r.badgeOwner, c.wantBadge) << c.name;
        EXPECT_EQ(r.badgeTeam, c.wantBase) << c.name;
        EXPECT_EQ(r.squad[0], c.wantSquad0) << c.name;
        EXPECT_EQ(r.squad[1], real) << c.name;
    }
}

TEST_F(CustomTeams, AUserNameClashesOnlyWithThePlayersOtherUsers)
{
    FE_setImportedProfiles(source->profiles);
    const char* mine[4] = {"ABC", nullptr, "XYZ", "Q"};
    for (int s = 0; s < 4; s++) {
        FE_clearProfile(0, s);
        if (mine[s]) {
            FE_setProfileName(0, s, mine[s]);
            FE_setProfileInUse(0, s, 1);
        }
    }
    struct Case {
        const char* theirs;
        int target;
        int clash;
    };
    const Case cases[] = {
        {"ABC", 1, 1}, {"ABC", 0, 0},   // the replaced user is not compared
        {"abc", 1, 0}, {"XY", 1, 0},    // case counts; the whole name
        {"XYZ", 0, 1}, {"Q", 2, 1}, {"", 1, 0},
    };
    for (const Case& c : cases) {
        // The name is written straight into the source image; the clash check reads it through the
        // pointer set above, so no new call is needed for each case.
        snprintf(source->profiles[0].name, sizeof source->profiles[0].name, "%s", c.theirs);
        source->profiles[0].inUse = 1;
        EXPECT_EQ(FE_importedNameClashes(0, c.target), c.clash) << c.theirs << " over " << c.target;
    }
    // An outside record's texts come over ended within their fields.
    memset(&source->profiles[1], 'x', sizeof source->profiles[1]);
    FE_importProfile(1, 3);
    char name[4];
    FE_getProfileName(0, 3, name);
    EXPECT_STREQ(name, "xxx");
    EXPECT_EQ(FE_getProfileInUse(0, 3), 1);
    EXPECT_EQ(strlen(FE_getUserProfile(0, 3)->fastestSurname), 17u);
    EXPECT_EQ(strlen(FE_getUserProfile(0, 3)->bestAwayTeam), 31u);
}

} // namespace
