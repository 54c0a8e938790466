// seasonsim's report and its machine-readable lines.
#include "seasonreport.h"

#include <cstdio>
#include <set>
#include <string>
#include <tuple>

#include "database/fcdbview.h"
#include "database/fclg.h"
#include "database/profile.h"
#include "database/season.h"
#include "database/tourn.h"
#include "database/tournplay.h"

namespace {

// Prints a season or single competition either as tables for a reader or as records for a parser.
// report_begin chooses the form, empties the three sets of what was shown and hooks fixtureline
// and stageended into the competition engine, so results and stage ends print as the engine
// records them until report_end unhooks both. The caller drives the other report functions
// directly, and they follow the same chosen form. Because rebuilding a competition replays its
// results through the hooks, the sets must live as long as the run.
bool lines = false;
// Set for a whole season: the league then prints no winner, and the line form gets cup lines.
// Unset, main prints the winner line itself.
bool seasonroad = false;
// What was printed already: replays record the same results again.
std::set<std::tuple<int, int, int, int, int, int, int, int>> fixturesshown;
// Pairs of kind and stage, not records, since a rebuilt competition may sit at another address.
std::set<std::pair<int, int>> stagesshown;
std::set<int> cupsshown;

// ---- Names ----

// A language string; the words of the game's screens.
std::string text(int id)
{
    // Building a std::string from a null pointer is undefined, so a missing string becomes an
    // empty one.
    const char* s = FCLG_getString(id);
    return s ? s : "";
}

std::string teamname(int team)
{
    // Team 0 gives "-"; a negative or unknown id gives its number, as in "team 900".
    TeamView v{};
    if (team <= 0 || !FCDB_getTeam(&v, team))
        return team ? "team " + std::to_string(team) : "-";
    return v.name;
}

std::string competitionname(int kind)
{
    switch (kind) {
    case 4:
    case 6:
        return text(102);
    case 19:
        return text(103);
    case 17:
        return text(104);
    case 18:
        return text(105);
    case 20:
        return text(106);
    case 21:
    case 22:
        return text(490);
    default:
        return "Competition kind " + std::to_string(kind);
    }
}

// The round of a tie as the screens name it (the codes of TOURN_getRoundName
// for the tie in that stage).
std::string roundname(const Competition* record, int stage, int tie)
{
    static Competition probe;
    probe.kind = record->kind;
    probe.waiting = 0;
    probe.body.stagesCompleted = (uint8_t)stage;
    // Indexed by round code. Codes 4-6, 8-10 and 11-13 share the same three strings.
    static const int ids[15] = {102, 301, 295, 296, 297, 298, 299, 300, 297, 298, 299, 297, 298, 299, 106};
    int code = TOURN_getRoundName(&probe, tie);
    // A code outside the table gives an empty name, which stagereport doesn't print as a heading
    // for a first tie.
    return code >= 0 && code < 15 ? text(ids[code]) : std::string();
}

std::string datename(const Fixture& f)
{
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Months count from 0 here, so 0 is "Jan"; fixtureline adds 1 for its parsed form.
    int m = FIX_month(f);
    return std::to_string(FIX_day(f)) + " " + (m >= 0 && m < 12 ? months[m] : "?");
}

std::string result(const Fixture& f)
{
    return teamname(f.home) + " " + std::to_string(f.homeGoals) + "-" + std::to_string(f.awayGoals) + " " +
           teamname(f.away);
}

std::string username(int number)
{
    return number >= 0 ? std::string("user ") + char('A' + number) : std::string("no user");
}

std::string ordinal(int n)
{
    // The tens digit is tested first, so 11, 12 and 113 take "th" while 21 gives "21st" and 102
    // gives "102nd".
    const char* suffix = n % 100 / 10 == 1 ? "th" : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
    return std::to_string(n) + suffix;
}

// ---- Results and stages as they come ----

void fixtureline(const Competition* r, const Fixture* f)
{
    // The goals are left out of the key: a replayed fixture counts as the same one by its stage,
    // group, date and teams. The two legs of a tie differ in their home team.
    auto key = std::make_tuple((int)r->kind, (int)r->body.stagesCompleted, FIX_group(*f), FIX_year(*f),
                               FIX_month(*f), FIX_day(*f), (int)f->home, (int)f->away);
    if (!lines || !fixturesshown.insert(key).second)
        return;
    printf("fix %d %d %d %d %d %d %d %d %d %d\n", r->kind, r->body.stagesCompleted, FIX_group(*f), FIX_year(*f),
           FIX_month(*f) + 1, FIX_day(*f), f->home, f->away, f->homeGoals, f->awayGoals);
}

void rows(const Competition* r, int stage)
{
    const CompetitionBody& b = r->body;
    for (int g = 0; g < b.groupCount && g < TOURN_GROUPS; g++) {
        const CompetitionGroup& grp = b.groups[g];
        for (int i = 0; i < grp.teamCount && i < TOURN_GROUPTEAMS; i++) {
            // The position printed is just the row's index plus one, so the table has to be sorted
            // before the stage end is reported.
            const TableRow& t = grp.table[i];
            printf("row %d %d %d %d %d %d %d %d %d %d %d %d\n", r->kind, stage, g, i + 1, t.team, t.played, t.won,
                   t.drawn, t.lost, t.goalsFor, t.goalsAgainst, t.points);
        }
    }
}

void table(const CompetitionGroup& g)
{
    printf("    %3s  %-28s %3s %3s %3s %3s %4s %4s %4s\n", "Pos", "Team", "P", "W", "D", "L", "GF", "GA", "Pts");
    for (int i = 0; i < g.teamCount && i < TOURN_GROUPTEAMS; i++) {
        const TableRow& t = g.table[i];
        printf("    %3d  %-28s %3d %3d %3d %3d %4d %4d %4d\n", i + 1, teamname(t.team).c_str(), t.played, t.won,
               t.drawn, t.lost, t.goalsFor, t.goalsAgainst, t.points);
    }
}

// A tie: its legs' results and the team that went through.
void tie(const CompetitionBody& b, const CompetitionGroup& g)
{
    std::string legs;
    for (int i = 0; i < g.fixtureCount && g.firstFixture + i < TOURN_FIXTURES; i++) {
        // All groups share one fixture array; a tie's legs lie together from firstFixture on.
        const Fixture& f = b.fixtures[g.firstFixture + i];
        if (FIX_played(f))
            legs += (legs.empty() ? "" : ", ") + result(f);
    }
    printf("    %s", legs.empty() ? "not played" : legs.c_str());
    // The top row of the two-team table is taken as the team that went through, and is named only
    // once a leg has been played.
    if (g.fixturesPlayed && g.teamCount)
        printf("  (%s)", teamname(g.table[0].team).c_str());
    printf("\n");
}

void stagereport(const Competition* r, int stage)
{
    const CompetitionBody& b = r->body;
    bool last = b.stagesCompleted >= b.stageCount;
    std::string round;
    for (int g = 0; g < b.groupCount && g < TOURN_GROUPS; g++) {
        const CompetitionGroup& grp = b.groups[g];
        std::string name = roundname(r, stage, g);
        if (grp.teamCount == 2) {
            // Ties of one round follow each other, so eight ties with the same name get a single
            // heading.
            if (name != round)
                printf("  %s\n", name.c_str());
            round = name;
            tie(b, grp);
            continue;
        }
        if (b.groupCount == 1)
            printf("  %s\n", last ? "Final table" : ("Stage " + std::to_string(stage + 1)).c_str());
        else
            printf("  %s, group %c\n", name.c_str(), 'A' + g);
        table(grp);
    }
}

void stageended(const Competition* r, int stage)
{
    // Marked before printing and in both forms, so a replayed stage end stops here and doesn't
    // reach report_cupend either.
    if (!stagesshown.insert({r->kind, stage}).second)
        return;
    const CompetitionBody& b = r->body;
    bool last = b.stagesCompleted >= b.stageCount;
    if (lines) {
        rows(r, stage);
    } else {
        printf("\n%s\n", competitionname(r->kind).c_str());
        stagereport(r, stage);
    }
    // Comes after the tables so that the winner closes the report of the last stage.
    if (last)
        report_cupend(const_cast<Competition*>(r));
}

} // namespace

int usernumberof(int team)
{
    // A user's place in the list need not be the profile number, so the number is looked up. The
    // -1 for a computer's team becomes "no user" in username.
    for (int i = 0; i < seasonusers.count && i < TOURN_SEASONUSERS; i++)
        if (seasonusers.ids[i] == team)
            return seasonusers.numbers[i];
    return -1;
}

void report_begin(bool asLines, bool season)
{
    lines = asLines;
    seasonroad = season;
    fixturesshown.clear();
    stagesshown.clear();
    cupsshown.clear();
    tournresulthook = fixtureline;
    tournstagehook = stageended;
}

void report_end()
{
    tournresulthook = nullptr;
    tournstagehook = nullptr;
}

bool report_lines() { return lines; }

void report_day(int day, const Competition* r, const Fixture* f, int homeGoals, int awayGoals)
{
    // Days count from 0 in the parsed form and from 1 in the readable one.
    if (lines) {
        printf("day %d %d %d %d %d %d\n", day, r->kind, f->home, f->away, homeGoals, awayGoals);
        return;
    }
    std::string what = competitionname(r->kind);
    if (r->kind != 4 && r->kind != 6)
        what += ", " + roundname(r, r->body.stagesCompleted, FIX_group(*f));
    // The score comes in separately from the fixture, so it is put into a copy that result can
    // format, leaving the competition's own fixture untouched.
    Fixture played = *f;
    played.homeGoals = (uint8_t)homeGoals;
    played.awayGoals = (uint8_t)awayGoals;
    printf("Day %2d  %-6s  %-36s %s\n", day + 1, datename(*f).c_str(), what.c_str(), result(played).c_str());
}

void report_saved(int day, int status)
{
    // The parsed form records every save; the readable one speaks only of failures.
    if (lines)
        printf("saved %d %d\n", day, status);
    else if (status != 0)
        printf("Day %2d  the save file could not be written (status %d)\n", day + 1, status);
}

void report_stopped(int days)
{
    if (lines)
        printf("stopped %d\n", days);
    else
        printf("\nStopped after %d match days.\n", days);
}

void report_standing(const Competition* r)
{
    // The caller passes the second slot's competition when there is no league, and that slot may
    // be empty too.
    if (!r)
        return;
    const CompetitionBody& b = r->body;
    for (int g = 0; g < b.groupCount && g < TOURN_GROUPS; g++) {
        const CompetitionGroup& grp = b.groups[g];
        if (!lines) {
            printf("\n  The table as it stands (competition %d, group %d)\n", r->kind, g + 1);
            table(grp);
            continue;
        }
        for (int i = 0; i < grp.teamCount && i < TOURN_GROUPTEAMS; i++) {
            const TableRow& t = grp.table[i];
            printf("standing %d %d %d %d %d %d %d %d %d %d %d\n", r->kind, g, i + 1, t.team, t.played, t.won,
                   t.drawn, t.lost, t.goalsFor, t.goalsAgainst, t.points);
        }
    }
}

void report_cupend(Competition* r)
{
    // Returns before the kind is marked as shown, as a league in a season has no winner line.
    if ((r->kind == 4 || r->kind == 6) && seasonroad)
        return;
    // A cup can arrive here twice, from its last stage and again from the season's end; only the
    // first prints.
    if (!cupsshown.insert(r->kind).second)
        return;
    int winner = TOURN_getWinner(r, 0);
    if (!lines)
        printf("  Winner: %s\n", teamname(winner).c_str());
    else if (seasonroad)
        printf("cup %d %d\n", r->kind, winner);
}

void report_honours()
{
    if (lines) {
        for (int i = 0; i < TOURN_SEASONUSERS; i++) {
            const UserTeamRecord& u = tournstate.userTeams[i];
            // The shift brings honour bit 12 down to bit 0, so 0x5000 prints as 5.
            if (u.team)
                printf("honour %d %d %d %d\n", u.team, usernumberof(u.team), u.finalPosition, u.wonSheets >> 12);
        }
        // All profiles are listed here, even those without a team, whereas the readable form lists
        // just the season's users.
        for (int k = 0; k < PROFILE_USERS; k++)
            printf("trophies %d %d %d %d %d %d\n", k, PROFILE_getLeagueTitles(0, k), PROFILE_getKnockout32Wins(0, k),
                   PROFILE_getKind17Wins(0, k), PROFILE_getKnockout8Wins(0, k), PROFILE_getSingleFinalWins(0, k));
        return;
    }
    printf("\nHonours\n");
    // Honour bits 12-15: the national cup, the eight-team cup, the tournament, the final.
    const int cups[4] = {19, 17, 18, 20};
    for (int i = 0; i < TOURN_SEASONUSERS; i++) {
        const UserTeamRecord& u = tournstate.userTeams[i];
        if (!u.team)
            continue;
        std::string line = teamname(u.team) + " (" + username(usernumberof(u.team)) + ")";
        // A final position of 0 means none is recorded, so the league part is left out.
        if (u.finalPosition)
            line += ": " + ordinal(u.finalPosition) + " in the " + competitionname(4);
        for (int k = 0; k < 4; k++)
            if (u.wonSheets >> (12 + k) & 1)
                line += "; won the " + competitionname(cups[k]);
        printf("  %s\n", line.c_str());
    }
    printf("Trophies\n");
    for (int i = 0; i < seasonusers.count && i < TOURN_SEASONUSERS; i++) {
        int k = seasonusers.numbers[i];
        std::string who = username(k);
        who[0] = 'U';
        printf("  %s: %s %d, %s %d, %s %d, %s %d, %s %d\n", who.c_str(), competitionname(4).c_str(),
               PROFILE_getLeagueTitles(0, k), competitionname(19).c_str(), PROFILE_getKnockout32Wins(0, k),
               competitionname(17).c_str(), PROFILE_getKind17Wins(0, k), competitionname(18).c_str(),
               PROFILE_getKnockout8Wins(0, k), competitionname(20).c_str(), PROFILE_getSingleFinalWins(0, k));
    }
}

void report_hash(uint32_t hash)
{
    if (!lines)
        printf("\n");
    // Padded to eight digits, so 0x1A2B prints as 00001A2B, and worded alike in both forms.
    printf("hash %08X\n", hash);
}
