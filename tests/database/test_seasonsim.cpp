// Competitions on the generated sample database: every kind created, and
// seasonsim playing leagues and cups to their ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "commandoutput.h"
#include "database/fcdb.h"
#include "database/fcdbview.h"
#include "database/tourn.h"
#include "database/tournstage.h"
#include "sampledata.h"
#include "testutil.h"
#include "tournfixture.h"

namespace {

// One "fix" line as seasonsim prints it, with the fields in the order they are read; months count
// from 1.
struct Fix {
    int kind, stage, group, year, month, day, home, away, hg, ag;
};
// One "row" line of a group's table, again in printed order. The tests take the order of rows from
// the order of the lines and do not look at pos.
struct Row {
    int kind, stage, group, pos, team, p, w, d, l, gf, ga, pts;
};
// What one run of seasonsim printed. The -1 defaults stand when the program could not be started,
// so the tests that check status for 0 stop there instead of comparing empty lists.
struct Outcome {
    std::vector<Fix> fixes;
    std::vector<Row> rows;
    int winner = -1;
    std::string hash;
    int status = -1;
};

struct Generated : ::testing::Test {
    // Shared by the whole suite because the sample set is made once, before the first test; each
    // run only passes the path on.
    static inline std::string dir;   // the generated sample set
    static void SetUpTestSuite()
    {
        dir = testutil::sampledata();
        ASSERT_FALSE(dir.empty());
    }
    // The competition's lines; a league's user team is 1 unless named (21
    // in the second division), and a cup's too.
    static Outcome run(int kind, int seed, std::vector<int> users = {})
    {
        // Second-division teams start after the twenty of the first, so kind 6 needs a user team
        // of its own.
        if (users.empty())
            users.push_back(kind == 6 ? 21 : 1);
        std::string cmd = testutil::programs() + "/seasonsim " + dir + " --lines --kind " +
                          std::to_string(kind) + " --seed " + std::to_string(seed);
        // One --user option per team, in the order given.
        for (int u : users)
            cmd += " --user " + std::to_string(u);
        Outcome r;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p)
            return r;
        // A line must fit in 255 characters, since fgets would hand back the rest of a longer one
        // as a separate line with its own tag.
        char line[256];
        while (fgets(line, sizeof line, p)) {
            std::istringstream in(line);
            std::string tag;
            in >> tag;
            // Lines are told apart by their first word. Any other word is skipped, so the program
            // may print more without upsetting the tests.
            if (tag == "fix") {
                Fix f;
                in >> f.kind >> f.stage >> f.group >> f.year >> f.month >> f.day >> f.home >> f.away >> f.hg >> f.ag;
                r.fixes.push_back(f);
            } else if (tag == "row") {
                Row w;
                in >> w.kind >> w.stage >> w.group >> w.pos >> w.team >> w.p >> w.w >> w.d >> w.l >> w.gf >> w.ga >>
                    w.pts;
                r.rows.push_back(w);
            } else if (tag == "winner") {
                // The kind comes before the winning team and has to be read to get past it.
                int k;
                in >> k >> r.winner;
            } else if (tag == "hash") {
                in >> r.hash;
            }
        }
        // The wait status, which is 0 only when the program ran to its end and exited with 0.
        r.status = pclose(p);
        return r;
    }
};

// The sample database attached in this process while it lives.
struct Attached {
    // The three images are members so that their bytes last as long as the attachment. The
    // destructor's body runs before members are destroyed, so the database is freed while they
    // still exist.
    std::string im[3];
    bool ok = false;
    explicit Attached(const std::string& dir)
        : im{testutil::readfile(dir + "/dataingame/fcdbeng.dbi"), testutil::readfile(dir + "/dataingame/fcdbteng.dbi"),
             testutil::readfile(dir + "/dataingame/fcdbpeng.dbi")}
    {
        // The database is global to the process, so whatever an earlier test left is freed before
        // it is set up afresh and attached.
        FCDB_free();
        FCDB_freeStats();
        FCDB_init(0, 0, 0, 0, 0, 0, 0, 7000);
        FCDB_clearEdits();
        FCDB_reserveStats(0, 0);
        // The constructor cannot return a result, so callers must assert ok before using the
        // database.
        ok = FCDB_attachImages(im[0].data(), (uint32_t)im[0].size(), im[1].data(), (uint32_t)im[1].size(),
                               im[2].data(), (uint32_t)im[2].size()) == 1;
    }
    ~Attached()
    {
        FCDB_free();
        FCDB_freeStats();
    }
};

// The table rows of one stage's group, in position order.
std::vector<Row> table(const Outcome& r, int stage, int group)
{
    // Nothing is sorted here: the rows keep the order in which they were printed, and callers take
    // t[0] as the group's winner.
    std::vector<Row> t;
    for (const Row& w : r.rows)
        if (w.stage == stage && w.group == group)
            t.push_back(w);
    return t;
}

// The teams in groups from up to but not including to. A multiset, so a team drawn into two groups
// counts twice and spoils the comparison.
std::multiset<int> teams(const Outcome& r, int stage, int from, int to)
{
    std::multiset<int> s;
    for (int g = from; g < to; g++)
        for (const Row& w : table(r, stage, g))
            s.insert(w.team);
    return s;
}

// The first row's team of each group in the half-open range. A group without rows adds nothing,
// which leaves the set short when it is compared with the next round.
std::multiset<int> winners(const Outcome& r, int stage, int from, int to)
{
    std::multiset<int> s;
    for (int g = from; g < to; g++) {
        std::vector<Row> t = table(r, stage, g);
        if (!t.empty())
            s.insert(t[0].team);
    }
    return s;
}

// (month, day) pairs a round of a cup is played on, by stage and group.
using Dates = std::set<std::pair<int, int>>;

// Each fixture's date must be among those allowed for its stage and group. This does not check
// that every allowed date is used.
void expectdates(const Outcome& r, std::function<Dates(const Fix&)> datesof)
{
    for (const Fix& f : r.fixes)
        EXPECT_TRUE(datesof(f).count({f.month, f.day}))
            << "kind " << f.kind << " stage " << f.stage << " group " << f.group << " on " << f.day << "/" << f.month;
}

// Rounds are half-open ranges of group numbers, first round first, and at least one is needed.
// With {0,4}, {4,6}, {6,7} the winners of groups 0-3 must be the teams of groups 4-5, the winners
// of those the two teams of group 6, and its winner the competition's. Who meets whom is left
// open.
void expectbracket(const Outcome& r, int stage, std::vector<std::pair<int, int>> rounds)
{
    for (size_t k = 0; k + 1 < rounds.size(); k++)
        EXPECT_EQ(teams(r, stage, rounds[k + 1].first, rounds[k + 1].second),
                  winners(r, stage, rounds[k].first, rounds[k].second))
            << "round " << k + 1;
    EXPECT_EQ(winners(r, stage, rounds.back().first, rounds.back().second), std::multiset<int>{r.winner});
}

} // namespace

TEST_F(Generated, EveryKindIsCreatedOnTheGeneratedDatabase)
{
    Attached db(dir);
    ASSERT_TRUE(db.ok);
    tourntest::resetengine();
    // The choices are made before any competition is created: team 9 is later looked for in the
    // quarter-finals of kind 17 and in the final of kind 20.
    TOURN_setChosenTeam(9);
    TOURN_setCupEntrant(0, 9);
    TOURN_setCupEntrant(1, 1);
    // One record serves all the kinds, so creating must also clear what the last kind left: kind 5
    // has to come out with no groups right after kind 4 filled one with twenty teams.
    auto rec = std::make_unique<Competition>();
    for (int kind = 0; kind <= 24; kind++) {
        CompetitionSetup s = tourntest::makesetup(kind, {9, 1});
        if (kind == 21 || kind == 22) {
            // Eight teams in a knock-out of one-leg ties.
            const uint8_t knockout[8] = {2, 8, 0, 0, 1, 1, 8, 1};
            memcpy(s.customSettings, knockout, sizeof knockout);
            // Puts team 9 in the place of team 2, giving 1, 9, 3, 4, 5, 6, 7, 8 with no team
            // twice.
            for (int i = 0; i < 8; i++)
                s.customTeams[i] = (uint16_t)(i + 1 == 2 ? 9 : i + 1);
        }
        ASSERT_EQ(TOURN_create(rec.get(), &s), 1) << kind;
        const CompetitionBody& b = rec->body;
        int fixtures = 0;
        for (int g = 0; g < b.groupCount; g++)
            fixtures += b.groups[g].fixtureCount;
        switch (kind) {
        // These kinds get a pair of teams but no fixtures at creation.
        case 0: case 1: case 2: case 3: case 23:
            EXPECT_EQ(b.groupCount, 1) << kind;
            EXPECT_EQ(b.groups[0].teamCount, 2) << kind;
            EXPECT_EQ(fixtures, 0) << kind;
            break;
        case 4:
            EXPECT_EQ(b.groups[0].teamCount, 20);
            // Each of 20 teams is at home to the 19 others: 20 * 19 = 380.
            EXPECT_EQ(fixtures, 380);
            break;
        case 6:
            EXPECT_EQ(b.groups[0].teamCount, 18);
            // Likewise 18 * 17 = 306.
            EXPECT_EQ(fixtures, 306);
            break;
        case 17: {
            EXPECT_EQ(b.groupCount, 4);
            bool chosen = false;
            // The draw decides the group and the side, so team 9 is looked for in both places of
            // all four ties.
            for (int g = 0; g < 4; g++) {
                EXPECT_EQ(b.groups[g].legs, 2);
                EXPECT_EQ(b.groups[g].fixtureCount, 2);
                chosen = chosen || b.groups[g].teams[0] == 9 || b.groups[g].teams[1] == 9;
            }
            EXPECT_TRUE(chosen) << "the chosen team plays a quarter-final";
            break;
        }
        case 18:
            EXPECT_EQ(b.groupCount, 4);
            for (int g = 0; g < 4; g++) {
                EXPECT_EQ(b.groups[g].teamCount, 6);
                // Each pair of the six meets once: 6 * 5 / 2 = 15.
                EXPECT_EQ(b.groups[g].fixtureCount, 15);
            }
            break;
        case 19: {
            EXPECT_EQ(b.groupCount, 10);
            std::set<int> t;
            for (int g = 0; g < 10; g++)
                t.insert(b.groups[g].teams, b.groups[g].teams + 2);
            // Ten ties have twenty places, so finding all twenty teams in the set also shows that
            // none was drawn twice.
            EXPECT_EQ(t, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
            EXPECT_EQ(fixtures, 10);
            break;
        }
        case 20:
            EXPECT_EQ(b.groupCount, 1);
            // Compared as a set because either team may be the home side.
            EXPECT_EQ(std::set<int>(b.groups[0].teams, b.groups[0].teams + 2), (std::set<int>{9, 80}));
            break;
        case 21:
        case 22:
            EXPECT_EQ(b.stageType, STAGE_BRACKET) << kind;
            EXPECT_EQ(b.groupCount, 4) << kind << ": four quarter-finals drawn";
            // Room for the whole bracket, 4 + 2 + 1 ties, although only the first four are drawn
            // yet.
            EXPECT_EQ(b.groupLimit, 7) << kind;
            EXPECT_EQ(fixtures, 4) << kind;
            break;
        default:
            EXPECT_EQ(b.groupCount, 0) << kind << " stays empty";
            EXPECT_EQ(fixtures, 0) << kind;
            break;
        }
    }
}

TEST_F(Generated, LeaguesPlayEveryTeamHomeAndAway)
{
    // Matches played per team are twice the number of opponents: 2 * 19 = 38 and 2 * 17 = 34.
    struct Case {
        int kind, teams, played;
    } cases[] = {{4, 20, 38}, {6, 18, 34}};
    for (const Case& c : cases) {
        Outcome r = run(c.kind, 11);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ((int)r.fixes.size(), c.teams * (c.teams - 1));
        std::vector<Row> t = table(r, 0, 0);
        ASSERT_EQ((int)t.size(), c.teams);
        int gf = 0, ga = 0;
        for (const Row& w : t) {
            EXPECT_EQ(w.p, c.played);
            EXPECT_EQ(w.w + w.d + w.l, c.played);
            EXPECT_EQ(w.pts, 3 * w.w + w.d);
            gf += w.gf;
            ga += w.ga;
        }
        // A goal for one team is a goal against another, so the two sums over the whole table must
        // agree.
        EXPECT_EQ(gf, ga);
        EXPECT_EQ(r.winner, t[0].team);
        // Ordered pairs, so home and away count apart. As many different pairs as fixtures means
        // that no meeting was repeated.
        std::set<std::pair<int, int>> pairs;
        for (const Fix& f : r.fixes)
            pairs.insert({f.home, f.away});
        EXPECT_EQ((int)pairs.size(), c.teams * (c.teams - 1));
        // On the schedule table's dates.
        uint32_t table = c.kind == 4 ? SCHED_LEAGUE20 : SCHED_LEAGUE18;
        int rows = 0;
        const ScheduleRow* s = TOURN_scheduleTable(table, &rows);
        // Column 6 holds the year, column 3 the month counted from 0 and column 4 the day. The
        // month gets 1 added to match the printed lines.
        std::set<std::tuple<int, int, int>> dates;
        for (int i = 0; i < rows; i++)
            dates.insert({s[i][6], s[i][3] + 1, s[i][4]});
        for (const Fix& f : r.fixes)
            EXPECT_TRUE(dates.count({f.year, f.month, f.day}));
    }
}

TEST_F(Generated, TheEightTeamCup)
{
    Outcome r = run(17, 3, {9});
    ASSERT_EQ(r.status, 0);
    // Four quarter-finals and two semi-finals over two legs and a single final: 8 + 4 + 1 = 13.
    EXPECT_EQ(r.fixes.size(), 13u);
    expectbracket(r, 0, {{0, 4}, {4, 6}, {6, 7}});
    EXPECT_TRUE(teams(r, 0, 0, 4).count(9));
    expectdates(r, [](const Fix& f) {
        // Groups are numbered on through the rounds: 0-3 quarter-finals, 4-5 semi-finals, 6 the
        // final.
        return f.group < 4 ? Dates{{3, 1}, {3, 29}} : f.group < 6 ? Dates{{4, 5}, {4, 19}} : Dates{{5, 24}};
    });
}

TEST_F(Generated, TheTournament)
{
    Outcome r = run(18, 5, {9, 1});
    ASSERT_EQ(r.status, 0);
    // Four groups of 15 matches, then 4 + 2 + 1 single matches: 60 + 7 = 67.
    EXPECT_EQ(r.fixes.size(), 67u);
    std::multiset<int> topTwo;
    for (int g = 0; g < 4; g++) {
        std::vector<Row> t = table(r, 0, g);
        ASSERT_EQ(t.size(), 6u);
        topTwo.insert(t[0].team);
        topTwo.insert(t[1].team);
        for (const Row& w : t)
            EXPECT_EQ(w.p, 5);
    }
    // The eight places of the quarter-finals must go to the first two of each group, in whatever
    // pairing.
    EXPECT_EQ(teams(r, 1, 0, 4), topTwo);
    expectbracket(r, 1, {{0, 4}, {4, 6}, {6, 7}});
    expectdates(r, [](const Fix& f) {
        if (f.stage == 0)
            return Dates{{6, 19}, {6, 20}, {6, 21}, {6, 23}, {6, 24}, {6, 25}, {6, 27}, {6, 28},
                         {6, 29}, {7, 1},  {7, 2},  {7, 3},  {7, 5},  {7, 6},  {7, 7}};
        return f.group < 4 ? Dates{{7, 11}} : f.group < 6 ? Dates{{7, 14}} : Dates{{7, 18}};
    });
}

TEST_F(Generated, TheNationalCup)
{
    Outcome r = run(19, 8, {4});
    ASSERT_EQ(r.status, 0);
    // Ten single ties, then two legs in rounds of 16, 8, 4 and 2 ties and one final: 10 + 32 + 16
    // + 8 + 4 + 1 = 71.
    EXPECT_EQ(r.fixes.size(), 71u);
    std::multiset<int> first = winners(r, 0, 0, 10);
    // 10 + 22 = 32 teams, which fill the 16 ties of the first round.
    first.insert(TOURN_cup32Fixed, TOURN_cup32Fixed + 22);
    EXPECT_EQ(teams(r, 1, 0, 16), first) << "the ten winners and the 22 fixed entrants";
    expectbracket(r, 1, {{0, 16}, {16, 24}, {24, 28}, {28, 30}, {30, 31}});
    expectdates(r, [](const Fix& f) {
        if (f.stage == 0)
            return Dates{{8, 25}};
        // The first round is spread over two days: groups 0-7 play a day before groups 8-15 in
        // both legs.
        if (f.group < 8)
            return Dates{{9, 1}, {9, 22}};
        if (f.group < 16)
            return Dates{{9, 2}, {9, 23}};
        if (f.group < 24)
            return Dates{{10, 6}, {10, 20}};
        if (f.group < 28)
            return Dates{{11, 3}, {11, 17}};
        if (f.group < 30)
            return Dates{{1, 5}, {1, 19}};
        return Dates{{2, 9}};
    });
}

TEST_F(Generated, TheSingleFinal)
{
    Outcome r = run(20, 2, {9});
    ASSERT_EQ(r.status, 0);
    // Must stop the test on failure, since the only fixture is read next.
    ASSERT_EQ(r.fixes.size(), 1u);
    const Fix& f = r.fixes[0];
    EXPECT_EQ(std::set<int>({f.home, f.away}), (std::set<int>{9, 80}));
    // A single match has to be decided, so the score alone tells the winner.
    EXPECT_NE(f.hg, f.ag);
    EXPECT_EQ(r.winner, f.hg > f.ag ? f.home : f.away);
    EXPECT_EQ(f.month, 7);
    EXPECT_EQ(f.day, 25);
}

TEST_F(Generated, TheSameSeedGivesTheSameCompetition)
{
    for (int kind : {4, 6, 17, 18, 19, 20}) {
        Outcome a = run(kind, 21), b = run(kind, 21), c = run(kind, 22);
        // Also guards the comparison below: two runs without a hash line would both leave it empty
        // and so agree.
        ASSERT_EQ(a.hash.size(), 8u) << kind;
        EXPECT_EQ(a.hash, b.hash) << kind;
        EXPECT_NE(a.hash, c.hash) << kind;
    }
    // Pinned: the release build prints the same.
    EXPECT_EQ(run(4, 7).hash, "6B860BC5");
    EXPECT_EQ(run(19, 7).hash, "0F13EE7F");
}

TEST_F(Generated, SeasonsimRefusesWhatItCannotRun)
{
    std::string base = testutil::programs() + "/seasonsim ";
    // An option the program does not know must make it fail, even beside valid ones.
    EXPECT_NE(std::system((base + dir + " --kind 4 --user 1 --user 2 --what >/dev/null 2>&1").c_str()), 0);
    EXPECT_NE(std::system((base + dir + "/nowhere --kind 4 --user 1 >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(std::system((base + dir + " --bench >/dev/null").c_str()), 0);
    // A league or cup without user teams is refused as the engine refuses
    // it, not played with a team picked for the user.
    for (int kind : {4, 6, 19}) {
        int status = 0;
        // Error output is joined to the normal output so that the refusal is found whichever one
        // carries it.
        std::string said = testutil::commandoutput(base + dir + " --kind " + std::to_string(kind) + " 2>&1", &status);
        EXPECT_EQ(status, 1) << kind;
        EXPECT_NE(said.find("refused without user teams"), std::string::npos) << said;
    }
}

// What a person reads: the tables with names and headers, the rounds by
// name, the winner by name; the same competition as the lines give.
TEST_F(Generated, TheReportNamesTeamsRoundsAndTheWinner)
{
    // The same kind, seed and user team as the report below, so its winner and hash are what the
    // report must show.
    Outcome lines = run(19, 8, {4});
    ASSERT_EQ(lines.status, 0);
    int status = -1;
    const std::string cmd = testutil::programs() + "/seasonsim " + dir + " --kind 19 --seed 8 --user 4";
    const std::string report = testutil::commandoutput(cmd, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(report.find("fix "), std::string::npos);
    EXPECT_EQ(report.find("row "), std::string::npos);
    // The indent and line ends are part of each search, so "  Final" has to stand as a heading of
    // its own and is not met by the semi-finals.
    for (const char* words : {"National Cup\n  Preliminary Round\n", "  First Round\n", "  Second Round\n",
                              "  Quarter-finals\n", "  Semi-finals\n", "  Final\n"})
        EXPECT_NE(report.find(words), std::string::npos) << words;
    // The report comes from another process, so the database is attached here only to turn the
    // winner's number into a name.
    Attached db(dir);
    ASSERT_TRUE(db.ok);
    TeamView winner{};
    ASSERT_EQ(FCDB_getTeam(&winner, lines.winner), 1);
    EXPECT_NE(report.find(std::string("  Winner: ") + winner.name + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\nhash " + lines.hash + "\n"), std::string::npos);
}
