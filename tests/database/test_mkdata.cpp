// The sample database and language files from the generator: identical on
// every run, and good enough to play: full squads, full line-ups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "database/fcdb.h"
#include "database/fcdbstat.h"
#include "database/fcdbview.h"
#include "database/fclg.h"
#include "database/tmngsheet.h"
#include "sampledata.h"
#include "testutil.h"

namespace {

// Checks the generated sample set by loading it into the real database code and walking all 84
// teams, their squads and their automatic line-ups. The set's directory is found once for the
// suite and shared by the tests, while the database tables are global, so attach() rebuilds them
// from nothing and TearDown() releases them after each test. Three images (main, teams and players
// files of one language) go in together through FCDB_attachImages; after that the tests read only
// through the view calls, apart from the byte comparison, the match command file and the language
// files, which are read straight from disk.
const char* const FILES[] = {"fcdbeng.dbi", "fcdbteng.dbi", "fcdbpeng.dbi", "fceng.bin",
                             "fcdbger.dbi", "fcdbtger.dbi", "fcdbpger.dbi", "fcger.bin"};

struct Sample : ::testing::Test {
    static inline std::string dir;   // the generated sample set
    static void SetUpTestSuite()
    {
        dir = testutil::sampledata();
        ASSERT_FALSE(dir.empty());
    }
    std::string file(const std::string& name) { return testutil::readfile(dir + "/dataingame/" + name); }
    // Members rather than locals of attach(): the buffers stay alive through the test body and
    // TearDown(), so the tables are freed before the bytes they were attached from go away.
    std::string images[3];
    // Frees whatever an earlier test left, sets the tables up again, and only then attaches the
    // images. It returns void because a failing ASSERT_ leaves the function with a plain return;
    // that ends attach() and marks the test as failed.
    void attach(bool german)
    {
        FCDB_free();
        FCDB_freeStats();
        FCDB_init(0, 0, 0, 0, 0, 0, 0, 7000);
        FCDB_clearEdits();
        FCDB_reserveStats(0, 0);
        images[0] = file(german ? "fcdbger.dbi" : "fcdbeng.dbi");
        images[1] = file(german ? "fcdbtger.dbi" : "fcdbteng.dbi");
        images[2] = file(german ? "fcdbpger.dbi" : "fcdbpeng.dbi");
        ASSERT_EQ(FCDB_attachImages(images[0].data(), (uint32_t)images[0].size(), images[1].data(),
                                    (uint32_t)images[1].size(), images[2].data(), (uint32_t)images[2].size()),
                  1)
            << FCDB_attachError();
    }
    void TearDown() override
    {
        FCDB_free();
        FCDB_freeStats();
    }
};

// The second run's copy of the set (the sampleagain fixture).
TEST_F(Sample, TwoRunsWriteTheSameBytes)
{
    const std::string& again = testutil::sampleagain();
    ASSERT_FALSE(again.empty());
    // Two different directories are needed here, or each file would be compared with itself.
    ASSERT_NE(again, dir);
    for (const char* f : FILES) {
        std::string a = file(f);
        // Two empty strings would also compare equal, so the content is checked before the bytes
        // are.
        EXPECT_FALSE(a.empty()) << f;
        EXPECT_EQ(a, testutil::readfile(again + "/dataingame/" + f)) << f;
    }
}

TEST_F(Sample, DivisionsCupsAndCustomTeams)
{
    attach(false);
    // The four group sizes add up to the whole team table: 20 + 18 + 4 + 42 = 84.
    EXPECT_EQ(FCDB_listGroupTeams(1), 20);
    EXPECT_EQ(FCDB_listGroupTeams(2), 18);
    EXPECT_EQ(FCDB_listGroupTeams(19), 4);
    EXPECT_EQ(FCDB_listGroupTeams(10), 42);
    EXPECT_EQ(FCDB_getTable(FCDB_TTEAMS)->count, 84u);
    // Every team the cups name is there, and the match command file's two.
    for (int id = 1; id <= 84; id++)
        EXPECT_EQ(FCDB_getTeam(nullptr, id), 1) << id;
    std::string cmd = testutil::readfile(dir + "/match.cmd");
    // The newline is part of the search so that the whole number has to match: without it, 9 would
    // also be found in 90.
    EXPECT_NE(cmd.find("HOME_TEAM_ID: 9\n"), std::string::npos);
    EXPECT_NE(cmd.find("AWAY_TEAM_ID: 1\n"), std::string::npos);
}

TEST_F(Sample, NamesAreUniqueAndShort)
{
    attach(false);
    std::set<std::string> codes;
    for (int id = 1; id <= 84; id++) {
        TeamView v;
        ASSERT_EQ(FCDB_getTeam(&v, id), 1);
        // insert() reports false in second when the code is already in the set, so a code shared
        // by two teams fails at the later one.
        EXPECT_TRUE(codes.insert(v.shortCode).second) << v.shortCode;
        EXPECT_LE(strlen(v.shortCode), 5u);
        EXPECT_LE(strlen(v.shortName), 10u);
        EXPECT_LE(strlen(v.name), 31u);
        EXPECT_GT(strlen(v.name), 0u);
        EXPECT_LE(v.codeD, 4);
        EXPECT_LE(v.codeE, 13);
        EXPECT_EQ(v.nameSpeech, id) << "every team's name is recorded";
        for (int i = 0; i < v.squadCount; i++) {
            PlayerView p;
            ASSERT_EQ(FCDB_getPlayer(&p, v.squad[i]), 1);
            EXPECT_LE(strlen(p.surname), 14u);
            EXPECT_EQ(p.nameSpeech, p.id) << "every player's name is recorded";
            // The equality above would also hold for a player with id 0; this rules that out.
            EXPECT_GT(p.nameSpeech, 0);
        }
    }
}

// Every team: 16-18 players, two keepers, an eleven of first-choice players
// on the default formation, substitutes in every line, and a full line-up.
TEST_F(Sample, EveryTeamHasAFullSquadAndLineUp)
{
    attach(false);
    for (int id = 1; id <= 84; id++) {
        TeamView v;
        ASSERT_EQ(FCDB_getTeam(&v, id), 1);
        EXPECT_GE(v.squadCount, 16) << id;
        EXPECT_LE(v.squadCount, 18) << id;
        int keepers = 0, first = 0, lines[3] = {};
        for (int i = 0; i < v.squadCount; i++) {
            PlayerView p;
            FCDB_getPlayer(&p, v.squad[i]);
            keepers += p.position == 0;
            // The flag is added up, not tested, so the total of 11 is a head count only while
            // flags are 0 or 1. The last loop of this test checks the picked players for exactly
            // 1.
            first += p.playerFlag;
            // Counts substitutes by line: positions 2 to 6 go to lines[0], 7 to 11 to lines[1], 12
            // and above to lines[2]. A substitute at position 8 adds one to lines[1]; positions 0
            // and 1 are left out.
            if (!p.playerFlag && p.position >= 2)
                lines[p.position <= 6 ? 0 : p.position <= 11 ? 1 : 2]++;
            EXPECT_LE(p.c5, 13);
            EXPECT_GT(p.attributes[10], 0);
        }
        EXPECT_EQ(keepers, 2) << id;
        EXPECT_EQ(first, 11) << id;
        EXPECT_GT(lines[0], 0) << id;
        EXPECT_GT(lines[1], 0) << id;
        EXPECT_GT(lines[2], 0) << id;
        TeamSheet s{};
        ASSERT_EQ(TMNG_autoPickTeam(&s, id, 0), 1);
        EXPECT_EQ(s.formationSize, 11) << id;
        // A set, so that a player placed twice counts once: a size of 11 means eleven different
        // players, which formationSize alone does not show.
        std::set<uint16_t> on;
        for (const FormationPlace& p : s.sheets[0].places)
            if (p.used) {
                EXPECT_NE(p.playerId, 0) << id;
                on.insert(p.playerId);
            }
        EXPECT_EQ(on.size(), 11u) << id;
        for (uint16_t r : s.roles)
            EXPECT_NE(r, 0) << id;
        // The eleven are the first-choice players.
        for (uint16_t pid : on) {
            PlayerView p;
            FCDB_getPlayer(&p, pid);
            EXPECT_EQ(p.playerFlag, 1) << id;
        }
    }
}

TEST_F(Sample, StrongerClassesRateHigher)
{
    attach(false);
    TeamView strong, weak;
    FCDB_getTeam(&strong, 9);    // class 20
    FCDB_getTeam(&weak, 3);      // class 1
    // The margin must be more than 5 points: against a weak rating of 60 the strong team needs at
    // least 66.
    EXPECT_GT(strong.rating, weak.rating + 5);
    PlayerView a, b;
    FCDB_getPlayer(&a, strong.squad[0]);
    FCDB_getPlayer(&b, weak.squad[0]);
    EXPECT_GT(a.codeQ, b.codeQ);
}

TEST_F(Sample, SomeShirtsClashOrAreMissingAndSomeColoursRepeat)
{
    attach(false);
    int zero = 0, twice = 0;
    std::set<int> homes;
    int repeats = 0, derbies = 0;
    for (int id = 1; id <= 84; id++) {
        TeamView v;
        FCDB_getTeam(&v, id);
        std::set<int> wanted;
        for (int i = 0; i < v.squadCount; i++) {
            PlayerView p;
            FCDB_getPlayer(&p, v.squad[i]);
            zero += p.shirtNumber == 0;
            // The insert runs for every player, but a repeated 0 is not counted as a clash. Wanted
            // numbers 7, 0, 7, 0 add 2 to zero and 1 to twice.
            twice += !wanted.insert(p.shirtNumber).second && p.shirtNumber;
        }
        // The view's own shirt numbers must all differ, even in squads where the players' wanted
        // numbers clash or are missing.
        std::set<int> given(v.shirtNumbers, v.shirtNumbers + v.squadCount);
        EXPECT_EQ(given.size(), v.squadCount) << id;
        // Adds one for each team whose first home colour a lower team id already has.
        repeats += !homes.insert(v.homeColours[0]).second;
        EXPECT_NE(v.homeColours[0], v.awayColours[0]);
        // A non-zero word is the id of another team, and the link has to point back. Each linked
        // pair is met from both sides, so the 4 asked for below is two pairs.
        if (v.teamWordB) {
            TeamView o;
            ASSERT_EQ(FCDB_getTeam(&o, v.teamWordB), 1);
            EXPECT_EQ(o.teamWordB, id);
            derbies++;
        }
    }
    EXPECT_GT(zero, 0);
    EXPECT_GT(twice, 0);
    EXPECT_GT(repeats, 0);
    EXPECT_GE(derbies, 4);
}

TEST_F(Sample, GermanEditionAndBothLanguageFiles)
{
    attach(true);
    GroupView g;
    ASSERT_EQ(FCDB_getGroup(&g, 1), 1);
    EXPECT_STREQ(g.name, "Erste Liga");
    for (const char* name : {"fceng.bin", "fcger.bin"}) {
        std::string s = file(name);
        // The index is reserved, built and freed within each pass, while s is still alive, so the
        // second file starts with a fresh one.
        FCLG_reserveIndex(FCLG_STRINGS, 0);
        FCLG_buildIndex(s.data(), (uint32_t)s.size());
        int strings = 0;
        for (char c : s)
            strings += c == 0;
        // Each string ends in one zero byte, so counting the zeros counts the strings; the next
        // check makes sure that no unterminated text follows the last one.
        EXPECT_EQ(strings, FCLG_STRINGS) << name;
        EXPECT_EQ(s.back(), '\0');
        EXPECT_STRNE(FCLG_getString(229), "");
        EXPECT_EQ(std::string(FCLG_getString(1500)).find('%'), std::string::npos);
        EXPECT_STREQ(FCLG_getString(1500), "") << "an id the game gives no text is empty, shown as nothing";
        FCLG_freeIndex();
    }
}

} // namespace
