// fcdbdump DATADIR: lists the football database and language strings of a
// data folder (groups, squads, kits, ratings, line-ups and strings).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "database/fcdb.h"
#include "database/fcdbstat.h"
#include "database/fcdbview.h"
#include "database/fclg.h"
#include "database/tmngsheet.h"

namespace {

// A data file the tool cannot do without ends it as the game ends a failed
// start-up: the file named, status 3.
[[noreturn]] void refused(const std::string& text)
{
    fprintf(stderr, "fcdbdump: %s\n", text.c_str());
    exit(3);
}

// Gives the whole file as bytes. A file that cannot be opened or has no bytes ends the program
// through refused(), so a caller gets at least one byte and needs no check of its own.
std::vector<uint8_t> slurp(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        refused("cannot read " + path);
    // The extra parentheses round the first iterator make this a variable; without them the line
    // would declare a function.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        refused(path + " is empty");
    return bytes;
}

void groups()
{
    const FcdbTable* t = FCDB_getTable(FCDB_TGROUPS);
    printf("groups: %u\n", t->count);
    for (uint32_t i = 0; i < t->count; i++) {
        GroupView g;
        // Groups are looked up by key, not by row, so row i is first turned into its record key;
        // the team count below then goes by the id in the filled view.
        FCDB_getGroup(&g, (int)FCDB_recordKey(t, (int)i));
        int teams = FCDB_listGroupTeams(g.id);
        printf("  group %u \"%s\": %u %s, %d teams\n", g.id, g.name, g.count, g.subgroups ? "subgroups" : "items",
               teams);
    }
}

const char* place(int p)
{
    static const char* const names[17] = {"GK", "SW", "RB", "RCB", "CB", "LCB", "LB", "RM", "RCM", "CM",
                                          "LCM", "LM", "RW", "RCF", "CF", "LCF", "LW"};
    return p >= 0 && p < 17 ? names[p] : "??";
}

// Prints one team's block: its record, kits, squad and an automatic line-up. An id that
// FCDB_getTeam turns down prints nothing.
void team(int id)
{
    TeamView v;
    if (!FCDB_getTeam(&v, id))
        return;
    printf("team %u %-5s %-10s \"%s\" style %u formation %u rating %u lines %u/%u/%u/%u stadium %u B %u\n", v.id,
           v.shortCode, v.shortName, v.name, v.codeD, v.codeE, v.rating, v.lineRating[0], v.lineRating[1],
           v.lineRating[2], v.lineRating[3], v.stadium, v.teamWordB);
    printf("  kits home %u/%u colours %u %u %u, away %u/%u colours %u %u %u\n", v.homeKit1, v.homeKit2,
           v.homeColours[0], v.homeColours[1], v.homeColours[2], v.awayKit1, v.awayKit2, v.awayColours[0],
           v.awayColours[1], v.awayColours[2]);
    // squad and shirtNumbers are parallel, so one index gives a player and his shirt.
    for (int i = 0; i < v.squadCount; i++) {
        PlayerView p;
        FCDB_getPlayer(&p, v.squad[i]);
        int rating = FCDB_ratePlayer(&p, 0, 0, 0);
        printf("  %2u %-4s %c. %-14s Q %3u rating %3d%s\n", v.shirtNumbers[i], place(p.position),
               p.initial, p.surname, p.codeQ, rating, p.playerFlag ? " first choice" : "");
    }
    TeamSheet s{};
    TMNG_autoPickTeam(&s, id, 0);
    printf("  line-up (%u):", s.formationSize);
    // The index of a place on the sheet is also its position number, so place() names both squad
    // players and line-up places.
    for (int p = 0; p < 17; p++)
        if (s.sheets[0].places[p].used)
            printf(" %s %u", place(p), s.sheets[0].places[p].playerId);
    printf("\n  roles:");
    for (uint16_t r : s.roles)
        printf(" %u", r);
    printf(" left out %u\n", s.leftOut);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: fcdbdump DATADIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/dataingame/";
    // The three images in the order the database takes them.
    const std::string files[3] = {dir + "fcdbeng.dbi", dir + "fcdbteng.dbi", dir + "fcdbpeng.dbi"};
    // All four files are read before the database is set up, so a missing one stops the program
    // before any listing. The vectors last until main returns, which keeps the pointers handed
    // over below valid throughout.
    std::vector<uint8_t> m = slurp(files[0]), t = slurp(files[1]), p = slurp(files[2]), l = slurp(dir + "fceng.bin");
    FCDB_init(0, 0, 0, 0, 0, 0, 0, 7000);
    FCDB_clearEdits();
    FCDB_reserveStats(0, 0);
    if (!FCDB_attachImages(m.data(), (uint32_t)m.size(), t.data(), (uint32_t)t.size(), p.data(),
                           (uint32_t)p.size())) {
        // An index outside 0 to 2 falls back to the first file, so the message always has a name
        // to show.
        int which = 0;
        const char* why = FCDB_attachError(&which);
        refused(files[which >= 0 && which < 3 ? which : 0] + " is refused (" + why + ")");
    }
    groups();
    const FcdbTable* teams = FCDB_getTable(FCDB_TTEAMS);
    printf("teams: %u, players: %u\n", teams->count, FCDB_getTable(FCDB_TPLAYERS)->count);
    for (uint32_t i = 0; i < teams->count; i++)
        team((int)FCDB_recordKey(teams, (int)i));
    FCLG_reserveIndex(FCLG_STRINGS, 0);
    FCLG_buildIndex(l.data(), (uint32_t)l.size());
    printf("strings: %d\n", FCLG_getCount());
    for (int id : {9, 102, 103, 104, 105, 106, 229, 230, 351, 452, 453, 469, 1152, 1600})
        printf("  %4d \"%s\"\n", id, FCLG_getString(id));
    return 0;
}
