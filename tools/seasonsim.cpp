// seasonsim DATADIR --kind K --seed N [--user TEAM]... [--bench]
//
// Creates one competition on a data folder's database and plays it to its
// end headless, every user fixture played as the computer would play it.
// Prints one line per played fixture, every group table at each stage end,
// the winner and a hash of the final records:
//
//     fix KIND STAGE GROUP YEAR MONTH DAY HOME AWAY HG AG
//     row KIND STAGE GROUP POS TEAM P W D L GF GA PTS
//     winner KIND TEAM
//     hash XXXXXXXX
//
// --bench times a 20-team league and the national cup played to their ends
// with every fixture's statistics and prints the cost per fixture.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database/fcdb.h"
#include "database/fcdbstat.h"
#include "database/tourn.h"
#include "database/tournfix.h"
#include "database/tournplay.h"
#include "system/arena.h"
#include "system/rand.h"

namespace {

std::vector<uint8_t> slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        fprintf(stderr, "seasonsim: cannot read %s\n", path.c_str());
        exit(1);
    }
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

struct Images {
    std::vector<uint8_t> main, teams, players;
};

void attach(const std::string& dir, Images& im)
{
    im.main = slurp(dir + "/dataingame/fcdbeng.dbi");
    im.teams = slurp(dir + "/dataingame/fcdbteng.dbi");
    im.players = slurp(dir + "/dataingame/fcdbpeng.dbi");
    FCDB_init(0, 0, 0, 0, 0, 0, 0, 7000);
    FCDB_clearEdits();
    FCDB_reserveStats(0, 0);
    if (!FCDB_attachImages(im.main.data(), (uint32_t)im.main.size(), im.teams.data(), (uint32_t)im.teams.size(),
                           im.players.data(), (uint32_t)im.players.size())) {
        fprintf(stderr, "seasonsim: bad database in %s: %s\n", dir.c_str(), FCDB_attachError());
        exit(1);
    }
}

bool printing = true;

void printfixture(const Competition* r, const Fixture* f)
{
    if (!printing)
        return;
    printf("fix %d %d %d %d %d %d %d %d %d %d\n", r->kind, r->body.stagesCompleted, FIX_group(*f), FIX_year(*f),
           FIX_month(*f) + 1, FIX_day(*f), f->home, f->away, f->homeGoals, f->awayGoals);
}

void printtables(const Competition* r, int stage)
{
    const CompetitionBody& b = r->body;
    for (int g = 0; g < b.groupCount && g < TOURN_GROUPS; g++) {
        const CompetitionGroup& grp = b.groups[g];
        for (int i = 0; i < grp.teamCount && i < TOURN_GROUPTEAMS; i++) {
            const TableRow& t = grp.table[i];
            printf("row %d %d %d %d %d %d %d %d %d %d %d %d\n", r->kind, stage, g, i + 1, t.team, t.played, t.won,
                   t.drawn, t.lost, t.goalsFor, t.goalsAgainst, t.points);
        }
    }
}

// FNV-1a over the last stage: groups with their tables, and the fixtures.
uint32_t hashof(const Competition* r)
{
    uint32_t h = 2166136261u;
    auto byte = [&h](uint32_t b) {
        h ^= b & 0xFF;
        h *= 16777619u;
    };
    auto word = [&byte](uint32_t w) {
        for (int i = 0; i < 4; i++)
            byte(w >> (8 * i));
    };
    const CompetitionBody& b = r->body;
    word(r->kind);
    word(b.stageType);
    word(b.stagesCompleted);
    word(b.groupCount);
    for (int g = 0; g < b.groupCount && g < TOURN_GROUPS; g++) {
        const CompetitionGroup& grp = b.groups[g];
        word(grp.teamCount);
        word(grp.legs);
        word((uint32_t)(grp.winPoints * 65536 + grp.drawPoints * 256 + grp.lossPoints));
        word(grp.fixtureCount);
        word(grp.fixturesPlayed);
        for (int i = 0; i < grp.teamCount && i < TOURN_GROUPTEAMS; i++) {
            word(grp.teams[i]);
            const uint8_t* row = reinterpret_cast<const uint8_t*>(&grp.table[i]);
            for (size_t k = 0; k < sizeof(TableRow); k++)
                byte(row[k]);
        }
    }
    for (int i = 0; i < b.nextFreeFixture && i < TOURN_FIXTURES; i++) {
        const uint8_t* f = reinterpret_cast<const uint8_t*>(&b.fixtures[i]);
        for (size_t k = 0; k < sizeof(Fixture); k++)
            byte(f[k]);
    }
    return h;
}

CompetitionSetup setupof(int kind, uint32_t seed, const std::vector<int>& users)
{
    CompetitionSetup s{};
    s.kind = (uint8_t)kind;
    s.userCount = (uint8_t)users.size();
    for (size_t i = 0; i < users.size() && i < 32; i++)
        s.userTeams[i] = (uint16_t)users[i];
    RAND_seed(seed);
    for (uint32_t& w : s.seeds)
        w = RAND_next();
    return s;
}

// The front end's choices a cup of these kinds is created with: the user
// teams stand as the chosen team and as the league's two qualifiers.
void choose(const std::vector<int>& users)
{
    if (users.empty())
        return;
    TOURN_setChosenTeam(users[0]);
    TOURN_setCupEntrant(0, users[0]);
    TOURN_setCupEntrant(1, users.size() > 1 ? users[1] : users[0] == 1 ? 2 : 1);
}

// Plays the competition to its end; the number of fixtures played.
int playout(Competition* r)
{
    CompetitionBody& b = r->body;
    int before = r->fixturesRecorded;
    for (int guard = 0; guard < 100000; guard++) {
        int stage = b.stagesCompleted;
        TOURN_advanceAndSort(r);
        if (b.stagesCompleted != stage && printing)
            printtables(r, stage);
        if (r->finished) {
            if (b.stagesCompleted >= b.stageCount)
                break;
            // No user team is left: the cup is finished off without them.
            int last = b.stagesCompleted;
            TOURN_playToEnd(r);
            if (printing && b.stagesCompleted != last)
                printtables(r, b.stagesCompleted - 1);
            break;
        }
        if (r->waiting) {
            r->waiting = 0;
            continue;
        }
        Fixture* f = TOURN_getCurrentFixture(r);
        if (f && FIX_user(*f) && !FIX_played(*f)) {
            TOURN_setOutcomeCode(r, OUTCOME_SIMULATE);
            TOURN_setUserFixture(&b, f, 0);
        }
    }
    return r->fixturesRecorded - before;
}

Competition* newrecord()
{
    auto* r = (Competition*)ARENA_reservememadrz("Competition", (int32_t)sizeof(Competition), 0);
    if (!r) {
        fprintf(stderr, "seasonsim: no memory for a competition\n");
        exit(1);
    }
    return r;
}

void bench(const std::vector<int>& users, uint32_t seed)
{
    printing = false;
    Competition* r = newrecord();
    struct Case {
        const char* name;
        int kind;
        std::vector<int> users;
    } cases[] = {{"league", 4, users.empty() ? std::vector<int>{1} : users},
                 {"national cup", 19, users.empty() ? std::vector<int>{1} : users}};
    for (const Case& c : cases) {
        double best = 1e9;
        int fixtures = 0;
        for (int run = 0; run < 5; run++) {
            FCDB_clearStats();
            CompetitionSetup s = setupof(c.kind, seed + (uint32_t)run, c.users);
            auto t0 = std::chrono::steady_clock::now();
            if (!TOURN_create(r, &s)) {
                fprintf(stderr, "seasonsim: kind %d refused\n", c.kind);
                exit(1);
            }
            fixtures = playout(r);
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            best = ms < best ? ms : best;
        }
        printf("bench %s: %d fixtures in %.2f ms, %.1f us a fixture\n", c.name, fixtures, best,
               fixtures ? 1000.0 * best / fixtures : 0.0);
    }
}

int usage()
{
    fprintf(stderr, "usage: seasonsim DATADIR --kind K --seed N [--user TEAM]... [--bench]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    std::string dir = argv[1];
    int kind = 4;
    uint32_t seed = 1;
    bool benchmark = false;
    std::vector<int> users;
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--kind" && i + 1 < argc)
            kind = atoi(argv[++i]);
        else if (a == "--seed" && i + 1 < argc)
            seed = (uint32_t)strtoul(argv[++i], nullptr, 0);
        else if (a == "--user" && i + 1 < argc)
            users.push_back(atoi(argv[++i]));
        else if (a == "--bench")
            benchmark = true;
        else
            return usage();
    }
    Images im;
    attach(dir, im);
    tournstate.injuryOption = 2;
    tournstate.suspensionOption = 1;
    TOURN_setActiveSlot0();
    if (benchmark) {
        bench(users, seed);
        return 0;
    }
    if (users.empty())
        users.push_back(kind == 6 ? 21 : 1);
    choose(users);
    tournresulthook = printfixture;
    Competition* r = newrecord();
    CompetitionSetup s = setupof(kind, seed, users);
    if (!TOURN_create(r, &s)) {
        fprintf(stderr, "seasonsim: competition kind %d refused\n", kind);
        return 1;
    }
    playout(r);
    printf("winner %d %d\n", kind, TOURN_getWinner(r, 0));
    printf("hash %08X\n", hashof(r));
    return 0;
}
