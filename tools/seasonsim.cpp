// seasonsim DATADIR --kind K --seed N --user TEAM [--user TEAM]... [--lines] [--bench]
// seasonsim DATADIR --season [--users N] [--custom F,T,G,Q,KL,FL,M,L] [--seed N]
//           [--stop-after DAYS] [--save DIR] [--restore DIR] [--lines] [--bench]
//           [--half MIN] [--quick]
//
// The first form creates one competition on a data folder's database and
// plays it to its end headless, every user fixture played as the computer
// would play it.  It prints every stage's tables and cup rounds as the
// stage ends, the winner and a hash of the final records.  Kinds 4 to 22
// need user teams, as the competition engine does.  With --lines it prints
// the lines of seasonreport.h instead, one per played fixture and per table
// row, then:
//
//     winner KIND TEAM
//     hash XXXXXXXX
//
// --bench times a 20-team league and the national cup played to their ends
// with every fixture's statistics and prints the cost per fixture.
//
// --season plays a whole season (league and national cup, with the
// follow-on cups the user teams earn) or, with --custom, a custom cup of
// those eight settings, the way the front end does: before every user
// match the save file is written (autosave), the match is prepared from the
// fixture and played by the match engine itself, headless, both sides the
// computer's, with halves of --half minutes (3, the game's default), its
// records left where a finished match leaves them; the competitions are
// dropped with the front end's memory and rebuilt by replay.  With --quick
// a user match's result is instead drawn from the seed and the fixture
// alone (a user side a goal better), for quick checks of the season's road.  The user teams are the first
// N of the league list (--users, 1 to 4; a custom cup's teams are the
// database ids 1 to T).  The game folder, where "save\savefile.bin" is
// written, is --save DIR (a temporary folder otherwise); --stop-after DAYS
// stops after that many match days (and prints the tables as they stand),
// and --restore DIR goes on from the season saved there.  It prints the user matches, each stage's tables and
// cup rounds as the stage ends, saves that failed, the honours and trophies
// and the hash of the tables, fixtures and honours (with --lines, the
// lines of seasonreport.h and "hash XXXXXXXX").  The language strings give
// the names and the save's dialogs their text; a save that cannot be
// written ends the run with its status (7 when the file cannot be written).
//
// With --bench the season is played quietly and timed beside the same two
// competitions played straight (no save, no rebuild): the times, their
// ratio and the slowest rebuild.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Frontend/fesettings.h"
#include "Frontend/festate.h"
#include "database/fcdb.h"
#include "database/fcdbstat.h"
#include "database/fclg.h"
#include "database/loadsave.h"
#include "database/matchside.h"
#include "database/profile.h"
#include "database/season.h"
#include "database/tmng.h"
#include "database/tourn.h"
#include "database/tourncompact.h"
#include "database/tournfix.h"
#include "database/tournmatch.h"
#include "database/tournplay.h"
#include "match/stat.h"
#include "system/arena.h"
#include "system/matchset.h"
#include "system/rand.h"
#include "simrun.h"

#include "seasonreport.h"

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
    std::vector<uint8_t> main, teams, players, strings;
};

// The language strings: the names of competitions and rounds, and the
// save's dialogs.
void loadstrings(const std::string& dir, Images& im)
{
    im.strings = slurp(dir + "/dataingame/fceng.bin");
    FCLG_reserveIndex(FCLG_STRINGS, 0);
    FCLG_buildIndex(im.strings.data(), (uint32_t)im.strings.size());
}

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
    loadstrings(dir, im);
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
        TOURN_advanceAndSort(r);
        if (r->finished) {
            // No user team is left: the cup is finished off without them.
            if (b.stagesCompleted < b.stageCount)
                TOURN_playToEnd(r);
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
    report_end();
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

// ---- Seasons the front end's way ----

struct SeasonRun {
    uint32_t seed = 1;
    int users = 1;
    bool quick = false;        // user matches drawn from a hash, not played
    int half = 3;              // minutes a half of a played user match
    std::string data;          // the data folder (absolute)
    bool custom = false;
    uint8_t settings[8] = {};
    int stopAfter = -1;
    std::string folder;        // the game folder
    bool restore = false;
    bool quiet = false;
    int saveStatus = SAVE_OK;  // the first save that failed
    // Measured.
    int days = 0;
    double worstRebuild = 0;
};

uint32_t mix(uint32_t h, uint32_t v)
{
    h ^= v + 0x9E3779B9u + (h << 6) + (h >> 2);
    h *= 0x85EBCA6Bu;
    return h ^ (h >> 13);
}

// The finished match of the current fixture, drawn from the seed and the
// fixture alone, left in the match's log as a played match leaves it.
void playmatch(const Competition* r, const Fixture* f, uint32_t seed)
{
    uint32_t h = mix(mix(mix(mix(seed, f->home), f->away), (uint32_t)f->serialMonth), (uint32_t)f->date << 8 | r->kind);
    h = mix(h, f->time);
    // The users are a goal better than the computer's teams.
    int hg = (int)(h % 4) + (TOURN_isUserTeam(&r->body, f->home) ? 1 : 0);
    int ag = (int)((h >> 4) % 3) + (TOURN_isUserTeam(&r->body, f->away) ? 1 : 0);
    // A deciding match is never left level: the match plays it out.
    if (matchsettings.drawrule) {
        int home = hg + matchteamsetup[0].firstLegGoals, away = ag + matchteamsetup[1].firstLegGoals;
        if (home == away)
            ((h >> 9) & 1 ? hg : ag)++;
    }
    memset(&matchlog, 0, sizeof matchlog);
    matchlog.score[0] = hg;
    matchlog.score[1] = ag;
    for (int side = 0; side < 2; side++) {
        uint32_t k = mix(h, (uint32_t)side + 1);
        TeamMatchStats& t = matchlog.teams[side].stats;
        t.shots = k % 9;
        t.shotsWide = (k >> 4) % 7;
        t.saves = (k >> 8) % 5;
        t.corners = (k >> 12) % 8;
        t.fouls = (k >> 16) % 12;
        t.offsides = (k >> 20) % 4;
        int cards = (int)((k >> 24) % 3);
        for (int c = 0; c < cards && matchlog.bookingCount < STAT_BOOKINGS; c++) {
            BookingEntry& b = matchlog.bookings[matchlog.bookingCount++];
            b.flags = (uint8_t)((side ? BOOK_TEAM1 : 0) | ((k >> (26 + c)) % 7 == 0 ? BOOK_RED : 0));
            b.slot = (uint8_t)((k >> (28 - c)) % 11);
            t.bookings++;
        }
    }
}

// The prepared user match played by the match engine itself: both sides
// the computer's, headless; its records stay in the match's log as a
// played match leaves them.  False when the engine refused the data.
bool playengine(const Competition* r, const Fixture* f, const SeasonRun& run)
{
    SimOptions o;
    o.prepared = true;
    o.data = run.data;
    o.half = run.half;
    o.seed = mix(mix(mix(run.seed, f->home), f->away), (uint32_t)f->date << 8 | r->kind);
    const SimResult m = sim_playmatch(o, nullptr);
    if (m.failed)
        fprintf(stderr, "seasonsim: the match engine refused the data in %s\n", run.data.c_str());
    return !m.failed;
}

bool seasonover()
{
    Competition* l = FE_getCompetitionSlot(0);
    Competition* c = FE_getCompetitionSlot(1);
    if (FE_getGameMode() == GAMEMODE_CUSTOMCUP)
        return !c || c->finished;
    return (!l || l->finished) && (!c || c->finished);
}

// The four profiles in use, named after their user numbers.
void makeprofiles()
{
    for (int k = 0; k < PROFILE_USERS; k++) {
        UserProfile* p = FE_getUserProfile(0, k);
        memset(p, 0, sizeof *p);
        p->name[0] = (char)('A' + k);
        p->inUse = 1;
    }
}

bool startseason(SeasonRun& run)
{
    RAND_seed(run.seed);
    tournstate.saveSlot = 0;
    tournstate.injuryOption = 2;
    tournstate.suspensionOption = 1;
    if (run.custom) {
        std::vector<uint16_t> teams;
        for (int i = 1; i <= run.settings[1]; i++)
            teams.push_back((uint16_t)i);
        std::vector<uint16_t> users(teams.begin(), teams.begin() + std::min<int>(run.users, (int)teams.size()));
        std::vector<uint8_t> numbers;
        for (size_t i = 0; i < users.size(); i++)
            numbers.push_back((uint8_t)i);
        if (!SEASON_startCustomCup(run.settings, teams.data(), (int)teams.size(), users.data(), numbers.data(),
                                   (int)users.size())) {
            fprintf(stderr, "seasonsim: the custom cup settings were refused\n");
            return false;
        }
    } else {
        memset(feseason.chosenMarks, 0, sizeof feseason.chosenMarks);
        for (int i = 0; i < run.users; i++)
            feseason.chosenMarks[i] = (uint8_t)(i + 1);
        if (!SEASON_start()) {
            fprintf(stderr, "seasonsim: the season could not be started\n");
            return false;
        }
    }
    tournstate.saveSlot = 0;
    tournstate.injuryOption = 2;
    tournstate.suspensionOption = 1;
    feseason.currentIsLeague = 1;
    SEASON_recordHonours();
    return true;
}

// The autosave's outcome: reported, and the first failure's status kept
// for the run's exit status.
void notesave(SeasonRun& run)
{
    int status = LOADSAVE_getStatus();
    if (!run.quiet)
        report_saved(run.days, status);
    if (status != SAVE_OK && run.saveStatus == SAVE_OK)
        run.saveStatus = status;
}

// One front-end run between two matches: the save, the match, the rebuild.
// False when the season is over or the stop is reached.
bool matchday(SeasonRun& run, ArenaMark* mark)
{
    // The draw of a custom cup's next stage is shown and put away.
    for (int guard = 0; guard < 8; guard++) {
        Competition* c = FE_getCompetition();
        if (!c || !c->waiting)
            break;
        c->waiting = 0;
        TOURN_advanceAndSort(c);
        SEASON_pickCurrentCompetition();
    }
    if (seasonover())
        return false;
    LOADSAVE_autoSave();
    notesave(run);
    if (run.stopAfter >= 0 && run.days >= run.stopAfter)
        return false;
    if (seasonover())
        return false;
    Competition* c = FE_getCompetition();
    Fixture* f = c ? TOURN_getCurrentFixture(c) : nullptr;
    if (!f || !FIX_user(*f) || FIX_played(*f)) {
        fprintf(stderr, "seasonsim: no user fixture to play on day %d\n", run.days);
        return false;
    }
    int slot = c == FE_getCompetitionSlot(0) ? 0 : 1;
    feseason.currentIsLeague = slot == 0 ? 1 : 0;
    FE_selectCompetition(slot);
    FE_setSideMap(0, usernumberof(f->home));
    FE_setSideMap(1, usernumberof(f->away));
    c->prepared = 0;
    if (!TOURN_prepareMatch(c)) {
        fprintf(stderr, "seasonsim: the match of day %d cannot be prepared\n", run.days);
        return false;
    }
    if (run.quick)
        playmatch(c, f, run.seed);
    else if (!playengine(c, f, run))
        return false;
    if (!run.quiet)
        report_day(run.days, c, f, matchlog.score[0], matchlog.score[1]);
    feseason.pendingResult = 0;
    // The front end's memory goes with the match: the competitions and the
    // statistics table are rebuilt when it opens again.
    TMNG_close();
    FCDB_freeStats();
    FE_setCompetitionSlot(0, nullptr);
    FE_setCompetitionSlot(1, nullptr);
    ARENA_release(mark);
    ARENA_mark(mark);
    auto t0 = std::chrono::steady_clock::now();
    SEASON_rebuild();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    run.worstRebuild = std::max(run.worstRebuild, ms);
    run.days++;
    return true;
}

void finishcups()
{
    // A custom cup the user teams went out of is played to its end.
    if (FE_getGameMode() == GAMEMODE_CUSTOMCUP)
        if (Competition* c = FE_getCompetitionSlot(1))
            if (c->finished && c->body.stagesCompleted < c->body.stageCount)
                TOURN_playToEnd(c);
}

// FNV-1a of both competitions, the user teams' records and the trophies.
uint32_t seasonhash()
{
    uint32_t h = 2166136261u;
    auto bytes = [&h](const void* p, size_t n) {
        for (size_t i = 0; i < n; i++) {
            h ^= ((const uint8_t*)p)[i];
            h *= 16777619u;
        }
    };
    for (int slot = 0; slot < 2; slot++) {
        if (const Competition* r = FE_getCompetitionSlot(slot)) {
            uint32_t x = hashof(r);
            bytes(&x, sizeof x);
        }
    }
    bytes(tournstate.userTeams, sizeof tournstate.userTeams);
    bytes(tournstate.userTallies, sizeof tournstate.userTallies);
    for (int k = 0; k < PROFILE_USERS; k++) {
        uint16_t t[5] = {(uint16_t)PROFILE_getLeagueTitles(0, k), (uint16_t)PROFILE_getKnockout32Wins(0, k),
                         (uint16_t)PROFILE_getKind17Wins(0, k), (uint16_t)PROFILE_getKnockout8Wins(0, k),
                         (uint16_t)PROFILE_getSingleFinalWins(0, k)};
        bytes(t, sizeof t);
    }
    return h;
}

// The season's end: the cup it ended with (when its end was not printed
// as it came) and the honours.
void printseason()
{
    if (Competition* r = FE_getCompetitionSlot(1))
        report_cupend(r);
    report_honours();
}

// Plays the season in the game folder; 0, 1 after a failure, or the status
// of the first save that could not be written.
int playseason(SeasonRun& run)
{
    std::error_code ec;
    std::filesystem::create_directories(run.folder, ec);
    std::filesystem::current_path(run.folder, ec);
    if (ec) {
        fprintf(stderr, "seasonsim: cannot use the folder %s\n", run.folder.c_str());
        return 1;
    }
    FE_initMatchSettings();
    LOADSAVE_freeImage();
    SaveImage* image = LOADSAVE_readSaveFile();
    if (!image) {
        fprintf(stderr, "seasonsim: no memory for the save image\n");
        return 1;
    }
    ArenaMark mark;
    ARENA_mark(&mark);
    if (run.restore) {
        int status = LOADSAVE_getStatus();
        bool cup = image->cups[0].inUse && !image->seasons[0].inUse;
        int ok = status == SAVE_OK && (cup ? LOADSAVE_restoreCustomCup(0) : LOADSAVE_restoreSeason(0, 1));
        if (!ok) {
            fprintf(stderr, "seasonsim: no saved season in %s (status %d)\n", run.folder.c_str(), status);
            return 1;
        }
    } else {
        makeprofiles();
        if (!startseason(run))
            return 1;
    }
    while (run.days < 2000 && matchday(run, &mark)) {
    }
    if (run.stopAfter >= 0 && run.days >= run.stopAfter && !seasonover()) {
        if (!run.quiet) {
            report_stopped(run.days);
            Competition* league = FE_getCompetitionSlot(0);
            report_standing(league ? league : FE_getCompetitionSlot(1));
        }
        return run.saveStatus;
    }
    finishcups();
    // The season at its end saved too: the season review reads it.
    if (!run.quiet)
        LOADSAVE_autoSave();
    if (!run.quiet) {
        printseason();
        report_hash(seasonhash());
    }
    return run.saveStatus;
}

std::string tempfolder()
{
    std::string t = (std::filesystem::temp_directory_path() / "seasonsimXXXXXX").string();
    return mkdtemp(t.data()) ? t : std::string();
}

// The two competitions of a season played straight, without the front
// end's road: the cost the season's replays are measured against.
double straightseason(uint32_t seed, int users)
{
    report_end();
    Competition* r = newrecord();
    double total = 0;
    std::vector<int> ids;
    for (int i = 1; i <= users; i++)
        ids.push_back(i);
    for (int kind : {4, 19}) {
        FCDB_clearStats();
        TOURN_setActiveSlot0();
        CompetitionSetup s = setupof(kind, seed, ids);
        auto t0 = std::chrono::steady_clock::now();
        if (TOURN_create(r, &s))
            playout(r);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    ARENA_purgememadr(r);
    return total;
}

int benchseason(SeasonRun run)
{
    run.quiet = true;
    report_end();
    bool temporary = run.folder.empty();
    if (temporary)
        run.folder = tempfolder();
    if (run.folder.empty())
        return 1;
    run.folder = std::filesystem::absolute(run.folder).string();
    auto t0 = std::chrono::steady_clock::now();
    int rc = playseason(run);
    double season = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    double straight = straightseason(run.seed, run.users);
    printf("bench season: %d user matches in %.1f ms; straight %.1f ms; ratio %.1f; worst rebuild %.2f ms\n",
           run.days, season, straight, straight > 0 ? season / straight : 0.0, run.worstRebuild);
    if (temporary) {
        std::error_code ec;
        std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(run.folder, ec);
    }
    return rc;
}

bool parsecustom(const char* text, uint8_t out[8])
{
    int v[8];
    if (sscanf(text, "%d,%d,%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7]) != 8)
        return false;
    for (int i = 0; i < 8; i++) {
        if (v[i] < 0 || v[i] > 255)
            return false;
        out[i] = (uint8_t)v[i];
    }
    return true;
}

int usage()
{
    fprintf(stderr, "usage: seasonsim DATADIR --kind K --seed N --user TEAM [--user TEAM]... [--lines] [--bench]\n"
                    "       seasonsim DATADIR --season [--users N] [--custom F,T,G,Q,KL,FL,M,L] [--seed N]\n"
                    "                 [--stop-after DAYS] [--save DIR] [--restore DIR] [--lines] [--bench]\n"
                    "                 [--half MIN] [--quick]\n");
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
    bool benchmark = false, season = false, lines = false;
    std::vector<int> users;
    SeasonRun run;
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--season")
            season = true;
        else if (a == "--users" && i + 1 < argc)
            run.users = atoi(argv[++i]);
        else if (a == "--custom" && i + 1 < argc) {
            run.custom = true;
            if (!parsecustom(argv[++i], run.settings))
                return usage();
        } else if (a == "--stop-after" && i + 1 < argc)
            run.stopAfter = atoi(argv[++i]);
        else if (a == "--save" && i + 1 < argc)
            run.folder = argv[++i];
        else if (a == "--restore" && i + 1 < argc) {
            run.folder = argv[++i];
            run.restore = true;
        } else if (a == "--kind" && i + 1 < argc)
            kind = atoi(argv[++i]);
        else if (a == "--seed" && i + 1 < argc)
            seed = (uint32_t)strtoul(argv[++i], nullptr, 0);
        else if (a == "--user" && i + 1 < argc)
            users.push_back(atoi(argv[++i]));
        else if (a == "--bench")
            benchmark = true;
        else if (a == "--quick")
            run.quick = true;
        else if (a == "--half" && i + 1 < argc)
            run.half = atoi(argv[++i]);
        else if (a == "--lines")
            lines = true;
        else
            return usage();
    }
    Images im;
    attach(dir, im);
    run.data = std::filesystem::absolute(dir).string();
    report_begin(lines, season);
    if (season) {
        run.seed = seed;
        if (run.users < 1 || run.users > 4)
            return usage();
        if (benchmark)
            return benchseason(run);
        bool temporary = run.folder.empty();
        if (temporary)
            run.folder = tempfolder();
        if (run.folder.empty())
            return 1;
        run.folder = std::filesystem::absolute(run.folder).string();
        int rc = playseason(run);
        if (temporary) {
            std::error_code ec;
            std::filesystem::current_path("/", ec);
            std::filesystem::remove_all(run.folder, ec);
        }
        return rc;
    }
    tournstate.injuryOption = 2;
    tournstate.suspensionOption = 1;
    TOURN_setActiveSlot0();
    if (benchmark) {
        bench(users, seed);
        return 0;
    }
    choose(users);
    Competition* r = newrecord();
    CompetitionSetup s = setupof(kind, seed, users);
    if (!TOURN_create(r, &s)) {
        fprintf(stderr, "seasonsim: competition kind %d refused%s\n", kind,
                users.empty() ? " without user teams (--user TEAM)" : "");
        return 1;
    }
    playout(r);
    if (report_lines())
        printf("winner %d %d\n", kind, TOURN_getWinner(r, 0));
    report_hash(hashof(r));
    return 0;
}
