// Language strings and loading the database for the front end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Frontend/festate.h"
#include "database/fclg.h"
#include "database/fedb.h"
#include "dbfixture.h"
#include "system/arena.h"
#include "system/dbsvc.h"
#include "system/gamefile.h"
#include "testutil.h"

namespace {

using namespace dbtest;

// Checks the language string index and the loading of a whole database edition for the front end.
// A language file is a run of zero-terminated strings, and a string's number is its place in that
// run; the helper here builds such a run and can leave one string empty while keeping its
// terminator. The Loading fixture writes an English and a German edition, three database images
// and a string file apiece, into a temporary folder and makes it the current one, since the files
// are named by relative paths. The tests then set FE_language, load a slot and look at which
// strings and group names answer.
std::string strings(int n, int emptyAt = -1)
{
    std::string s;
    for (int i = 0; i < n; i++) {
        if (i != emptyAt)
            s += "s" + std::to_string(i);
        s += '\0';
    }
    return s;
}

struct Strings : ::testing::Test {
    // The index is global and a second reserve fails while one is held, so one left behind would
    // break the next test.
    void TearDown() override { FCLG_freeIndex(); }
};

TEST_F(Strings, IndexGivesEveryNumberAndNullOutside)
{
    std::string file = strings(1601, 7);
    ASSERT_EQ(FCLG_reserveIndex(1601, 0), 0);
    EXPECT_EQ(FCLG_reserveIndex(1601, 0), -1);
    EXPECT_EQ(FCLG_buildIndex(file.data(), (uint32_t)file.size()), 0);
    EXPECT_STREQ(FCLG_getString(1600), "s1600");
    EXPECT_STREQ(FCLG_getString(0), "s0");
    EXPECT_STREQ(FCLG_getString(7), "");    // an empty string keeps its number
    EXPECT_STREQ(FCLG_getString(8), "s8");
    EXPECT_EQ(FCLG_getString(1601), nullptr);
    EXPECT_EQ(FCLG_getString(-1), nullptr);
    EXPECT_EQ(FCLG_freeIndex(), 0);
    // A second free reports -1 instead of freeing twice, and lookups give null from then on.
    EXPECT_EQ(FCLG_freeIndex(), -1);
    EXPECT_EQ(FCLG_getString(0), nullptr);
}

TEST_F(Strings, AShortFileLeavesTheMissingStringsEmpty)
{
    // Ten whole strings and a tail without its terminator. The tail does not become string 10;
    // numbers 10 to 1600 read as empty strings, not null.
    std::string file = strings(10) + "unterminated";
    ASSERT_EQ(FCLG_reserveIndex(1601, 0), 0);
    FCLG_buildIndex(file.data(), (uint32_t)file.size());
    EXPECT_STREQ(FCLG_getString(9), "s9");
    EXPECT_STREQ(FCLG_getString(10), "");
    EXPECT_STREQ(FCLG_getString(1600), "");
    EXPECT_EQ(FCLG_getFileName(1), std::string("fceng.bin"));
    EXPECT_EQ(FCLG_getFileName(3), std::string("fcger.bin"));
    EXPECT_EQ(FCLG_getFileName(8), nullptr);
}

// A data folder with both editions as the current folder.
struct Loading : DbTest {
    testutil::TempDir dir;
    std::string olddir = std::filesystem::current_path();
    void SetUp() override
    {
        DbTest::SetUp();
        standard();
        std::vector<uint8_t> eng = db.images.teamText;
        // Renamed after the English images were built, so the group name tells the two editions
        // apart.
        db.groups[0].name = "Alpha Liga";
        FcdbBuiltImages ger = FCDB_buildImages(db.groups, db.teams, db.players);
        auto put = [this](const std::string& name, const std::vector<uint8_t>& b) {
            testutil::writefile(dir / ("dataingame/" + name), std::string(b.begin(), b.end()));
        };
        put("fcdbeng.dbi", db.images.main);
        put("fcdbteng.dbi", eng);
        put("fcdbpeng.dbi", db.images.playerText);
        put("FCDBGER.dbi", ger.main);
        put("fcdbtger.dbi", ger.teamText);
        put("fcdbpger.dbi", ger.playerText);
        testutil::writefile(dir / "dataingame/fceng.bin", "Hello" + std::string(1, '\0'));
        testutil::writefile(dir / "dataingame/fcger.bin", "Hallo" + std::string(1, '\0'));
        std::filesystem::current_path(dir.path);
        installflags = InstallFlags{1, 1, 1, 1, 1, 1, 1};
        // The base fixture's images are detached, so whatever the tests find afterwards came from
        // the files.
        FCDB_detachImages();
    }
    void TearDown() override
    {
        FEDB_unload();
        FE_language = 0;
        // The current folder goes back before the member dir is destroyed, which happens after
        // TearDown.
        std::filesystem::current_path(olddir);
        DbTest::TearDown();
    }
};

TEST_F(Loading, EnglishEditionAndOneLanguageLoadForTwoAttaches)
{
    FE_language = 1;
    int loads = FEDB_languageLoads();
    FEDB_load(0);
    EXPECT_EQ(FEDB_languageLoads(), loads + 1);
    EXPECT_STREQ(FCLG_getString(0), "Hello");
    EXPECT_EQ(FCLG_getCount(), FCLG_STRINGS);
    GroupView g;
    ASSERT_EQ(FCDB_getGroup(&g, 1), 1);
    EXPECT_STREQ(g.name, "Alpha League");
    FEDB_attachLanguage(0);
    // Slot 0 is already in memory, so attaching it again reads no file and the count stands still.
    EXPECT_EQ(FEDB_languageLoads(), loads + 1);
    FEDB_attachLanguage(5);    // no image in that slot
    EXPECT_EQ(FEDB_currentSlot(), 0);
    FEDB_setOption(7);
    EXPECT_EQ(FEDB_getOption(), 7u);
    FEDB_unload();
    // Unloading drops the slot, the database and the strings together.
    EXPECT_EQ(FEDB_currentSlot(), -1);
    EXPECT_EQ(FCDB_getTeam(nullptr, 1), 0);
    EXPECT_EQ(FCLG_getString(0), nullptr);
}

TEST_F(Loading, GermanForLanguageTwo)
{
    FE_language = FE_LANGUAGE_GERMAN;
    FEDB_load(2);
    EXPECT_EQ(FEDB_currentSlot(), 2);
    EXPECT_STREQ(FCLG_getString(0), "Hallo");
    GroupView g;
    ASSERT_EQ(FCDB_getGroup(&g, 1), 1);
    EXPECT_STREQ(g.name, "Alpha Liga");
}

TEST_F(Loading, AMissingFileStopsNamingIt)
{
    std::filesystem::remove(dir / "dataingame/fcdbpeng.dbi");
    // The load runs in a child process, so its exit does not end the test program. Both the exit
    // code 3 and the file's name in the error output must match.
    EXPECT_EXIT(FEDB_load(0), ::testing::ExitedWithCode(3), "fcdbpeng.dbi");
}

TEST_F(Loading, ABadFileStopsNamingIt)
{
    // Five bytes are there to be read but are no valid image; the program stops just as it does
    // for a missing file.
    testutil::writefile(dir / "dataingame/fcdbteng.dbi", "short");
    EXPECT_EXIT(FEDB_load(0), ::testing::ExitedWithCode(3), "fcdbteng.dbi");
}

TEST_F(Loading, TheShellReachesTheDatabaseThroughItsServices)
{
    // Emptied first, so that the services found below are the ones FEDB_bindservices put in.
    dbservices = DatabaseServices{};
    EXPECT_FALSE(dbsvc_present());
    FEDB_bindservices();
    EXPECT_TRUE(dbsvc_present());
    uint32_t size = 0;
    void* main = FILE_LoadSized("dataingame\\fcdbeng.dbi", 0, &size);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(size, db.images.main.size());
    EXPECT_EQ(dbservices.FCDB_attachImages(main, size, db.images.teamText.data(),
                                           (uint32_t)db.images.teamText.size(), db.images.playerText.data(),
                                           (uint32_t)db.images.playerText.size()),
              1);
    EXPECT_EQ(dbservices.FCDB_getTeam(nullptr, 90), 1);
    // Ten bytes are too few for a main image. The attach returns 0, and the error call then gives
    // a text and the number 1 for the image at fault.
    EXPECT_EQ(dbservices.FCDB_attachImages(main, 10, nullptr, 0, nullptr, 0), 0);
    int which = -1;
    EXPECT_STRNE(dbservices.FCDB_attachError(&which), "");
    EXPECT_EQ(which, 1);
    // Detached before the memory goes: attaching did not take the buffer over, so it is still this
    // test's to free.
    FCDB_detachImages();
    ARENA_free(main);
    dbservices = DatabaseServices{};
}

} // namespace
