// Match preparation from a fixture and the result's return.
#include "database/tournmatch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "database/fcdb.h"
#include "database/fcdbstat.h"
#include "database/matchres.h"
#include "database/matchside.h"
#include "database/tournplay.h"
#include "database/tournstage.h"
#include "system/arena.h"
#include "system/matchset.h"
#include "system/rand.h"


namespace {

// Weather thresholds by month: sunny below a, clear below b, rain below c,
// else snow, for the low four bits of the seed copy.
const uint8_t WEATHER[12][3] = {{0, 5, 13},  {0, 5, 14},  {0, 7, 15},  {1, 9, 16}, {3, 11, 16}, {5, 12, 16},
                                {7, 13, 16}, {9, 14, 16}, {6, 12, 16}, {2, 9, 16}, {0, 7, 13},  {0, 5, 10}};

// The ten attributes of the rating.
const int RATED[10] = {1, 4, 6, 7, 8, 10, 11, 12, 13, 14};

// One bit of fixtureflags; the preparation sets or clears it alone and leaves the other bits as
// they were.
constexpr uint32_t FIXTURE_DERBY = 0x2;

// Both ends count. Kinds 0 to 3, 23 and 24 fall outside, so they get no dated ratings, no
// top-scorer race and no statistics after the match.
bool scheduledkind(int kind)
{
    return kind >= 4 && kind <= 22;
}

// Kind 22 belongs here although it lies apart from 4 to 15; the scheduled kinds 16 to 21 are the
// ones left out.
bool leaguekind(int kind)
{
    return (kind >= 4 && kind <= 15) || kind == 22;
}

// For these stage types the teams come from userTeams and there is no fixture or group, so later
// code must test for that before using either pointer.
bool singlestage(int type)
{
    return type >= STAGE_SINGLE && type <= 10;
}

// Capped at the table's capacity, because callers index g.table and a local copy of it with this
// count.
int teamsof(const CompetitionGroup& g)
{
    return g.teamCount > TOURN_GROUPTEAMS ? TOURN_GROUPTEAMS : g.teamCount;
}

// Anything that is neither a win nor a draw earns the loss points.
int resultpoints(const CompetitionGroup& g, int result)
{
    return result == RESULT_WIN ? g.winPoints : result == RESULT_DRAW ? g.drawPoints : g.lossPoints;
}

// Sums over the groups of the stage; the preparation compares it with the recorded fixtures to
// recognise the stage's last one.
int stagefixtures(const CompetitionBody& b)
{
    int n = 0;
    for (int g = 0; g < b.groupCount && g < TOURN_GROUPS; g++)
        n += b.groups[g].fixtureCount;
    return n;
}

bool samedate(const Fixture& a, const Fixture& b)
{
    return FIX_day(a) == FIX_day(b) && FIX_month(a) == FIX_month(b) && FIX_year(a) == FIX_year(b);
}

// 0 stands for a side without a view, so the views must be set before the stakes and flags are
// worked out.
int sideteam(int side)
{
    const TeamView* v = matchteamsetup[side].view;
    return v ? v->id : 0;
}

int matchtypeof(int kind)
{
    // Indexed by competition kind: kind 2 gives 1, kind 16 gives 4, kind 23 gives 2. A kind
    // outside the 25 entries gives 0.
    static const int8_t types[25] = {0, 3, 1, 6, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 4, 5, 5, 5, 5, 5, 5, 2, 5};
    return kind >= 0 && kind < 25 ? types[kind] : 0;
}

// The players of a side in the line-up become its selected squad, rated;
// the rest of the squad is rated all the same for the team's average.
void selectplayers(Competition* r, int side, int team)
{
    // The views and line-up sheets must already be filled, since the squad ids and the test for
    // selection come from them.
    CompetitionWorkArea* w = TOURN_workArea();
    TeamView& v = w->views[side];
    TeamSheet& sheet = w->sheets[side];
    MatchTeamSetup& m = matchteamsetup[side];
    int n = v.squadCount > FCDB_SQUADMAX ? FCDB_SQUADMAX : v.squadCount;
    int k = 0, sum = 0;
    for (int i = 0; i < n; i++) {
        uint16_t id = v.squad[i];
        // The selected squad stops at 18 places.
        if (k < SQUAD_MAX && TMNG_isInMatchSquad(id, &sheet)) {
            PlayerView& p = w->players[side][k];
            memset(&p, 0, sizeof p);
            FCDB_getPlayer(&p, id);
            sum += TOURN_ratePlayer(&p, r, team);
            // Set after the player is loaded and rated, as the number comes from the team's squad
            // list at index i, not from the selected place k.
            p.shirtNumber = v.shirtNumbers[i];
            // The side keeps pointers into the work area, not copies, so its entries must stay in
            // place for as long as the side is used.
            m.squad[k] = &p;
            FCDB_getPlayerStats(&w->stats[side][k], id);
            m.stats[k] = &w->stats[side][k];
            k++;
        } else {
            // Rated in a throwaway view, so that only the rating enters the sum and no selected
            // place is taken.
            PlayerView scratch{};
            FCDB_getPlayer(&scratch, id);
            sum += TOURN_ratePlayer(&scratch, r, team);
        }
    }
    // The average runs over all n players visited, selected or not; an empty squad gives 0 instead
    // of a division by zero.
    v.averageRating = (uint8_t)(n ? sum / n : 0);
    m.squadSize = k;
    sheet.converted = 0;
    m.onPitch = sheet.formationSize;
}

// Draw rule and first-leg goals of a competition fixture.
int drawrule(Competition* r, const CompetitionGroup& g)
{
    // A draw rule applies only to the group's last fixture. With two fixtures, the first has 0
    // played and 0 + 1 is not 2, so it returns 0; the second has 1 played and goes on.
    if (g.fixtureCount == 0 || g.fixturesPlayed + 1 != g.fixtureCount)
        return 0;
    int rule = g.drawRule == 33 ? 1 : g.drawRule == 35 ? 2 : g.drawRule == 34 ? 4 : 0;
    int before = g.firstFixture + g.fixturesPlayed - 1;
    // A tie of one fixture has nothing played before it and so brings no first-leg goals, though
    // its rule still counts.
    if (rule && g.fixturesPlayed > 0 && before < TOURN_FIXTURES) {
        const Fixture& leg = r->body.fixtures[before];
        // The sides change places between the legs: today's home team was away in the previous
        // fixture, so it takes that fixture's away goals.
        matchteamsetup[0].firstLegGoals = leg.awayGoals;
        matchteamsetup[1].firstLegGoals = leg.homeGoals;
    }
    return rule;
}

// The position is asked for in every case, but the counts are copied only when the team has a row
// in the group.
void standings(CompetitionGroup& g, const int teams[2])
{
    for (int s = 0; s < 2; s++) {
        MatchTeamSetup& m = matchteamsetup[s];
        m.tablePosition = TOURN_getTablePosition(&g, teams[s]);
        if (const TableRow* row = TOURN_findRow(&g, teams[s])) {
            m.points = row->points;
            m.goalsAgainst = row->goalsAgainst;
            m.goalsFor = row->goalsFor;
            m.played = row->played;
            m.won = row->won;
            m.lost = row->lost;
            m.drawn = row->drawn;
        }
    }
}

} // namespace

int TOURN_ratePlayer(PlayerView* view, Competition* record, int team)
{
    int kind = record->kind;
    // Attributes are adjusted before they are summed: stored gains for a user team, the current
    // fixture's date for other teams. Other kinds, and a missing fixture, use the attributes as
    // loaded.
    if (scheduledkind(kind) && kind != 22) {
        if (TOURN_isUserTeam(&record->body, team)) {
            TOURN_applyPlayerGains(view);
        } else if (const Fixture* f = TOURN_getCurrentFixture(record)) {
            FCDB_ratePlayer(view, FIX_day(*f), FIX_month(*f), FIX_year(*f));
        }
    }
    int sum = 0;
    for (int a : RATED)
        sum += view->attributes[a];
    // Ten attributes of 12 sum to 120, and 12000 / 150 gives 80; ten of 15 give 100. The division
    // drops the remainder, and the product is cut to 16 bits first, which holds sums up to 655.
    int rating = (uint16_t)(sum * 100) / 150;
    // The match ranks its players by the code byte; the front end shows
    // a match player's rating from the rating byte.
    view->codeQ = (uint8_t)rating;
    view->rating = (uint8_t)rating;
    return rating;
}

void TOURN_applyPlayerGains(PlayerView* view)
{
    // Scaling comes first, so the gains are added in full on top of the scaled values.
    FCDB_scaleAttributes(view);
    PlayerGains g;
    TOURN_getPlayerGains(&g, view->id);
    // Low nibble, high nibble of each byte, in the record's order.
    static const int ORDER[10] = {4, 1, 7, 8, 11, 10, 12, 6, 14, 13};
    // Ten gains of 0 to 15 are packed in five bytes. If the first byte is 0x32, attribute 4 gains
    // 2 and attribute 1 gains 3. The ten targets are the same attributes that the rating sums.
    for (int k = 0; k < 10; k++) {
        uint8_t b = g.gains[k / 2];
        int gain = k % 2 ? b >> 4 : b & 15;
        view->attributes[ORDER[k]] = (uint8_t)(view->attributes[ORDER[k]] + gain);
    }
}

void TOURN_mirrorSheet(TeamSheet* sheet)
{
    // An index outside the three sheets falls back to the first one.
    int cur = sheet->currentSheet < 3 ? sheet->currentSheet : 0;
    FormationPlace* p = sheet->sheets[cur].places;
    // Places exchanged across the pitch's middle. Places not listed, such as 4, 9 and 14, stay
    // where they are.
    static const int PAIRS[6][2] = {{2, 6}, {3, 5}, {7, 11}, {8, 10}, {12, 16}, {13, 15}};
    for (const auto& pair : PAIRS)
        if (p[pair[0]].used)
            std::swap(p[pair[0]], p[pair[1]]);
    // The other two sheets take over the mirrored places, so all three agree; only the places are
    // copied.
    for (int s = 0; s < 3; s++)
        if (s != cur)
            memcpy(sheet->sheets[s].places, p, sizeof sheet->sheets[s].places);
}

int TOURN_stageValue(const Competition* record)
{
    int kind = record->kind;
    bool bracket = record->body.stageType == STAGE_BRACKET;
    // A round code of 5 gives 8, the value for which the preparation may replace the stadium.
    int round = TOURN_getRoundCode(record) + 3;
    if (leaguekind(kind))
        return 1;
    // Outside a bracket, kinds 16, 18 and 21 count as a group stage with 1, while 17, 19 and 20
    // count as preliminary with 0.
    switch (kind) {
    case 17:
        return bracket ? round : 0;
    case 16:
    case 18:
    case 21:
        return bracket ? round : 1;
    case 19:
    case 20:
        return bracket ? round : 0;
    default:
        return 0;
    }
}

int TOURN_prepareMatch(Competition* record)
{
    CompetitionBody* b = &record->body;
    record->prepared = 0;
    record->abandoned = 0;
    // Emptied before the first check, so an early return cannot leave the previous match's sides
    // in place.
    MATCHSIDE_clear();
    int kind = record->kind;
    int type = b->stageType;
    bool single = singlestage(type);
    int teams[2];
    Fixture* fixture = nullptr;
    CompetitionGroup* group = nullptr;
    if (single) {
        if (b->userCount < 2)
            return 0;
        teams[0] = b->userTeams[0];
        teams[1] = b->userTeams[1];
    } else {
        fixture = TOURN_getCurrentFixture(record);
        if (!fixture || b->currentGroup >= TOURN_GROUPS)
            return 0;
        group = &b->groups[b->currentGroup];
        teams[0] = fixture->home;
        teams[1] = fixture->away;
    }
    CompetitionWorkArea* w = TOURN_workArea();
    // Both teams are loaded before either side is filled, so an unknown second team cannot leave
    // the first side half prepared.
    for (int s = 0; s < 2; s++) {
        if (!FCDB_getTeam(&w->views[s], teams[s])) {
            MATCHSIDE_clear();
            return 0;
        }
    }
    for (int s = 0; s < 2; s++) {
        MatchTeamSetup& m = matchteamsetup[s];
        m.view = &w->views[s];
        m.nationalFlags = w->views[s].isClub ? 0 : 1;
        TeamSheet& sheet = w->sheets[s];
        // The order matters: the sheet is emptied, picked, mirrored, and only then used to tell
        // which squad players are selected.
        memset(&sheet, 0, sizeof sheet);
        TMNG_autoPickGuarded(&sheet, teams[s], 0, 0);
        TOURN_mirrorSheet(&sheet);
        m.sheet = &sheet;
        selectplayers(record, s, teams[s]);
        // The side ahead wins and a level score stays level.
        m.winThreshold = 0;
        m.drawThreshold = m.trailThreshold = 0xFFFFFFFFu;
    }
    MatchSettings& ms = matchsettings;
    const TeamView& home = w->views[0];
    const TeamView& away = w->views[1];
    // It is enough that one of the two teams names the other.
    if (home.teamWordB == teams[1] || away.teamWordB == teams[0])
        ms.fixtureflags |= FIXTURE_DERBY;
    else
        ms.fixtureflags &= ~FIXTURE_DERBY;
    // A single match has no fixture to read, so stadium and light keep what the settings already
    // hold.
    if (!single) {
        ms.stadiumindex = home.stadium;
        ms.dayornight = FIX_light(*fixture);
    }
    ms.drawrule = type == STAGE_SINGLE ? 3 : single ? 0 : drawrule(record, *group);
    if (!single && (type == STAGE_GROUPS || type == STAGE_LEAGUE))
        standings(*group, teams);
    for (int s = 0; s < 2; s++) {
        MatchTeamSetup& m = matchteamsetup[s];
        // Must be settled before TOURN_setDecidingFlags runs, which keeps this bit and rebuilds
        // the rest.
        m.decidingFlags &= ~DECIDE_LASTLEAGUEMATCH;
        if (leaguekind(kind) && group) {
            const TableRow* row = TOURN_findRow(group, teams[s]);
            // With 4 teams and 2 legs a team plays (4 - 1) * 2 = 6 matches, so the flag is set
            // when 5 are played. Each side is judged by its own row.
            if (row && row->played == (teamsof(*group) - 1) * group->legs - 1)
                m.decidingFlags |= DECIDE_LASTLEAGUEMATCH;
        }
    }
    ms.compgoals = record->goals;
    if (fixture && !(kind <= 3 || kind == 23 || kind == 24)) {
        // The remainder keeps the index inside the twelve rows of the weather table.
        int month = FIX_month(*fixture) % 12;
        ms.fixturedate[0] = FIX_month(*fixture);
        ms.fixturedate[1] = FIX_day(*fixture);
        ms.fixturedate[2] = FIX_year(*fixture);
        uint32_t s = record->seedCopy & 15;
        const uint8_t* t = WEATHER[month];
        // With the row 0, 5, 13 a value of 0 to 4 is clear, 5 to 12 rain and 13 to 15 snow, and
        // sunny cannot occur. A threshold of 16 in the last column rules out snow.
        record->weather = t[0] > s ? WEATHER_SUNNY : t[1] > s ? WEATHER_CLEAR : t[2] > s ? WEATHER_RAIN : WEATHER_SNOW;
    }
    ms.matchtype = matchtypeof(kind);
    // Kinds outside 4 to 22 match no branch and leave the family as it was; the division and cup
    // below likewise change only for their own kinds.
    if (kind >= 4 && kind <= 15)
        ms.compfamily = 2;
    else if (kind >= 16 && kind <= 20)
        ms.compfamily = 3;
    else if (kind == 21)
        ms.compfamily = 1;
    else if (kind == 22)
        ms.compfamily = 0;
    if (kind == 4 || kind == 6)
        ms.leaguedivision = kind == 4 ? 0 : 1;
    if (kind >= 17 && kind <= 20)
        ms.cup = kind - 17;
    ms.stagevalue = TOURN_stageValue(record);
    // Has to follow the home team's stadium above, which it replaces. Kind 16 has match type 4 and
    // so keeps the home stadium.
    if (ms.stagevalue == 8 && ms.matchtype == 5)
        ms.stadiumindex = 30;
    // Written only while no outcome has been used, so later fixtures do not overwrite the stage
    // the competition began with.
    if (scheduledkind(kind) && record->outcomesUsed == 0)
        ms.firststage = ms.stagevalue;
    // 0 for the first fixture of a tie, 1 for a later one, and 2 where legs have no meaning.
    if (type == STAGE_BRACKET || type == STAGE_FIXEDGROUPS)
        ms.leg = group && group->fixturesPlayed > 0 ? 1 : 0;
    else
        ms.leg = 2;
    if (!single && b->scheduleCount > 0) {
        const Fixture& first = b->fixtures[b->schedule[0] % TOURN_FIXTURES];
        const Fixture& last = b->fixtures[b->schedule[b->scheduleCount - 1] % TOURN_FIXTURES];
        // 0 on the date of the first scheduled fixture, 2 on that of the last, 1 otherwise. When
        // both share a date, 0 wins because it is tested first.
        ms.seasonday = samedate(*fixture, first) ? 0 : samedate(*fixture, last) ? 2 : 1;
    }
    // True only when the fixture being prepared is the last one still to be recorded in the stage.
    if (scheduledkind(kind) && b->fixturesRecorded + 1 == stagefixtures(*b))
        TOURN_setTopScorerRace(record);
    uint16_t coin = (uint16_t)record->seedCopy;
    // Both flags come from the same 16 bits, so they are not independent: the first is set about
    // half the time, the second about 70 percent, and the first never without the second. A value
    // of 25000 sets only the second.
    ms.coinflags[0] = coin >= 32767;
    ms.coinflags[1] = coin >= 19660;
    TOURN_setMatchStakes(record);
    TOURN_setDecidingFlags(record);
    if (type == STAGE_SINGLE || type == 6)
        return 1;
    // A single stage that gets this far has no fixture outcome to mark, but its teams are still
    // kept.
    if (!single)
        TOURN_setOutcomeCode(record, OUTCOME_STORED);
    TOURN_keepTeam(record, teams[0]);
    TOURN_keepTeam(record, teams[1]);
    return 1;
}

int TOURN_whatIf(Competition* record, int side, int homeResult, int awayResult, int question, int homeTeam,
                 int awayTeam)
{
    CompetitionBody* b = &record->body;
    // The supposed results are worked out in group 0's own table, which is saved first and put
    // back at the end.
    CompetitionGroup& g = b->groups[0];
    int n = teamsof(g);
    if (n == 0)
        return 0;
    TableRow saved[TOURN_GROUPTEAMS];
    memcpy(saved, g.table, sizeof saved);
    int full = (n - 1) * g.legs;
    for (int i = 0; i < n; i++) {
        TableRow& row = g.table[i];
        // The two teams of the match get only this match's points, and their count of matches
        // played is left alone.
        if (row.team == homeTeam) {
            row.points = (int16_t)(row.points + resultpoints(g, homeResult));
        } else if (awayTeam && row.team == awayTeam) {
            row.points = (int16_t)(row.points + resultpoints(g, awayResult));
        } else {
            // Every other team is supposed to win all it has left, the hardest case for the team
            // in question. With 6 matches in full, 4 played and 3 points a win, it gains 6.
            int left = full - row.played;
            if (left > 0)
                row.points = (int16_t)(row.points + left * g.winPoints);
            row.played = (uint8_t)full;
        }
    }
    TOURN_sortTable(b, 0);
    int team = side == 0 ? homeTeam : awayTeam;
    const TableRow* t = g.table;
    int yes = 0;
    if (question == WHATIF_TITLE) {
        // Alone at the top on points is a plain yes; tie-break order alone is not enough.
        if (t[0].team == team && (n < 2 || t[0].points > t[1].points)) {
            yes = 1;
        } else {
            bool level = false, contender = t[0].team == team;
            for (int i = 1; i < n; i++)
                if (t[i].points == t[0].points) {
                    level = true;
                    contender = contender || t[i].team == team;
                }
            // A team that cannot be first is never told the title is at stake.
            yes = level && contender;
            for (int i = 1; i < n && yes; i++)
                if (t[i].points == t[0].points && t[i].team != team && saved[i].played < full)
                    yes = 0;
        }
    } else if (question == WHATIF_SECOND) {
        // Second place must be held alone, level with neither the first team nor the third, where
        // there is a third.
        yes = n >= 2 && t[1].team == team && t[1].points != t[0].points && (n <= 2 || t[1].points != t[2].points);
    } else if (question == WHATIF_BOTTOM) {
        // Last place must be held alone as well; sharing the points of the team above gives no.
        yes = n >= 2 && t[n - 1].team == team && t[n - 1].points != t[n - 2].points;
    }
    // Restores the order of the rows as well as their points, since the sort moved them. A return
    // added between the save and this line would leave supposed results in the real standings.
    memcpy(g.table, saved, sizeof saved);
    return yes;
}

void TOURN_setMatchStakes(Competition* record)
{
    int kind = record->kind;
    // -1 means the question was not asked; 0 and 1 are answers. Clearing both sides first keeps an
    // earlier match's answers from showing through.
    for (MatchTeamSetup& m : matchteamsetup)
        std::fill(std::begin(m.titleStakes), std::end(m.titleStakes), -1);
    if (kind <= 15 || kind == 22 || kind == 24) {
        int home = sideteam(0), away = sideteam(1);
        for (int s = 0; s < 2; s++) {
            int32_t* stakes = matchteamsetup[s].titleStakes;
            // Results are passed as home then away, so a home win is a win and a loss. The side
            // only chooses whose title is asked about.
            stakes[STAKE_HOMEWIN] = TOURN_whatIf(record, s, RESULT_WIN, RESULT_LOSS, WHATIF_TITLE, home, away);
            stakes[STAKE_DRAW] = TOURN_whatIf(record, s, RESULT_DRAW, RESULT_DRAW, WHATIF_TITLE, home, away);
            stakes[STAKE_AWAYWIN] = TOURN_whatIf(record, s, RESULT_LOSS, RESULT_WIN, WHATIF_TITLE, home, away);
        }
    } else if (kind <= 21) {
        const CompetitionBody& b = record->body;
        const CompetitionGroup* g = b.currentGroup < TOURN_GROUPS ? &b.groups[b.currentGroup] : nullptr;
        // In a knock-out only the last fixture of the tie is marked, with 0 in the first entry
        // while the other two stay at -1.
        if (b.stageType == STAGE_BRACKET && g && g->fixturesPlayed + 1 == g->fixtureCount)
            for (MatchTeamSetup& m : matchteamsetup)
                m.titleStakes[STAKE_HOMEWIN] = 0;
    }
}

void TOURN_setDecidingFlags(Competition* record)
{
    if (!leaguekind(record->kind))
        return;
    // The second number is the question's first bit; the results follow it in the order win, loss,
    // draw, which differs from the order of the result values. Finishing bottom after a loss is
    // bit 3 + 1 = 4.
    static const int QUESTIONS[3][2] = {{WHATIF_TITLE, 0}, {WHATIF_BOTTOM, 3}, {WHATIF_SECOND, 6}};
    static const int RESULTS[3] = {RESULT_WIN, RESULT_LOSS, RESULT_DRAW};
    for (int s = 0; s < 2; s++) {
        MatchTeamSetup& m = matchteamsetup[s];
        // Keeps only the bit set during the preparation, so answers from an earlier call are
        // dropped.
        uint32_t flags = m.decidingFlags & DECIDE_LASTLEAGUEMATCH;
        int team = sideteam(s);
        for (const auto& q : QUESTIONS)
            for (int j = 0; j < 3; j++)
                if (TOURN_whatIf(record, 0, RESULTS[j], RESULT_DRAW, q[0], team, 0))
                    flags |= 1u << (q[1] + j);
        m.decidingFlags = flags;
    }
}

void TOURN_setTopScorerRace(Competition* record)
{
    LeadingScorer& out = leadingscorer;
    // The shared player list is filled and then sorted, and the reads below rely on the leader
    // standing in record 0.
    TOURN_listMetPlayers(record);
    FCDB_sortPlayerList(3);
    const FcdbTable* list = FCDB_getTable(FCDB_TPLAYERLIST);
    int n = list ? (int)list->count : 0;
    if (n == 0) {
        out.goals = 0;
        return;
    }
    PlayerStatsView first;
    FCDB_getPlayerStats(&first, (int)FCDB_recordKey(list, 0));
    int k = 1;
    // Counts the leaders level with the first. As the list is sorted, the first different count
    // ends the search; at most ten are compared.
    while (k < n && k < 10) {
        PlayerStatsView s;
        FCDB_getPlayerStats(&s, (int)FCDB_recordKey(list, k));
        if (s.count != first.count)
            break;
        k++;
    }
    int player = first.id, team = first.team, goals = first.count;
    if (k > 1) {
        // Tied leaders: a small table ordered by goals, their teams'
        // statistics and the user teams.
        CompetitionGroup& t = record->topScorers;
        memset(&t, 0, sizeof t);
        for (int i = 0; i < k; i++) {
            PlayerStatsView s;
            FCDB_getPlayerStats(&s, (int)FCDB_recordKey(list, i));
            TeamView tv{};
            FCDB_getTeam(&tv, s.team);
            TableRow& row = t.table[i];
            row.team = s.team;
            row.won = (uint8_t)(tv.statsTotal & 0xFF);
            row.goalsFor = s.count;
            // The row has no field for a player, so this one carries his id through the sort and
            // gives it back below.
            row.homeGoals = s.id;
        }
        t.teamCount = (uint8_t)k;
        t.tieBreakCount = 3;
        // The goals are equal for everyone in this table, so the order is really decided by the
        // wins field, filled from the team's statistics, and then by the user teams.
        t.tieBreaks[0] = TIE_GOALSFOR;
        t.tieBreaks[1] = TIE_WINS;
        t.tieBreaks[2] = TIE_USERTEAM;
        TOURN_sortByRules(&record->body, &t);
        player = t.table[0].homeGoals;
        team = t.table[0].team;
        goals = t.table[0].goalsFor;
    }
    if (FCDB_getStatsCount() == 0) {
        out.goals = 0;
        return;
    }
    PlayerView p{};
    FCDB_getPlayer(&p, player);
    TeamView tv{};
    FCDB_getTeam(&tv, team);
    // Each text cut to its 20-byte field.
    memset(out.name, 0, sizeof out.name);
    memset(out.teamName, 0, sizeof out.teamName);
    // Bounded by the shorter of the two fields, so the copy neither reads past the surname nor
    // writes past the name.
    FCDB_copyText(out.name, p.surname, (int)std::min(sizeof out.name, sizeof p.surname));
    FCDB_copyText(out.teamName, tv.name, (int)sizeof out.teamName);
    out.goals = goals;
    out.teamId = team;
}

void TOURN_enterMatchStats(Competition* record)
{
    if (!scheduledkind(record->kind) || record->abandoned)
        return;
    for (int side = 0; side < 2; side++) {
        const MatchTeamSetup& m = matchteamsetup[side];
        if (!m.view)
            continue;
        int team = m.view->id;
        // Only teams 1 to 20 have their players' matches recorded.
        if (team < 1 || team > 20)
            continue;
        TeamSheet sheet{};
        TMNG_autoPickGuarded(&sheet, team, 0, 0);
        const FormationPlace& keeperPlace = sheet.sheets[sheet.currentSheet < 3 ? sheet.currentSheet : 0].places[0];
        // 0 means no keeper was found; the test further down then gives nobody a clean sheet or
        // saves.
        uint16_t keeper = keeperPlace.used ? keeperPlace.playerId : 0;
        MatchSideResult mine;
        MRES_side(side, &mine);
        // What a side concedes is the other side's score.
        int conceded = MRES_score(1 - side);
        int selected = MATCHSIDE_squadsize(side);
        int members = m.view->squadCount > FCDB_SQUADMAX ? FCDB_SQUADMAX : m.view->squadCount;
        for (int i = 0; i < members; i++) {
            uint16_t id = m.view->squad[i];
            int slot = -1;
            // Match results are kept by selected place, so the squad id must first be turned into
            // its place.
            for (int k = 0; k < selected && slot < 0; k++)
                if (m.squad[k] && m.squad[k]->id == id)
                    slot = k;
            if (slot < 0) {
                // Not selected: nothing but the count-down of a suspension
                // or an injury.
                TOURN_recordPlayerMatch(record, id, team, 0, 0, 0, 0, 0, 0, 0, 0);
                continue;
            }
            MatchPlayerResult p;
            MRES_player(side, slot, &p);
            int injury = 0;
            if (p.injured) {
                bool carried = false;
                // A new injury counts only if nobody in the team's squad already carries one;
                // otherwise it is dropped.
                for (int j = 0; j < members && !carried; j++) {
                    PlayerStatsView s;
                    FCDB_getPlayerStats(&s, m.view->squad[j]);
                    carried = s.injury > 0;
                }
                if (!carried)
                    injury = 1 + (int)((record->seedCopy + id) & 1);
            }
            int clean = 0, saves = 0;
            if (keeper && id == keeper) {
                clean = conceded == 0;
                saves = mine.saves;
            }
            // The star player gets 31 more, up to 63: 20 becomes 51 and 40 becomes 63.
            int rating = p.star ? std::min(p.rating + 31, 63) : p.rating;
            TOURN_recordPlayerMatch(record, id, team, p.goals, p.yellows, p.red, injury, p.assists, clean, saves,
                                    rating);
        }
    }
}

void TOURN_appendStoredResult(Competition* record)
{
    CompactCompetition* c = record->compact;
    // Without a compact form, or with its list full, the score is not stored and nothing is
    // overwritten.
    if (!c || c->storedCount >= TOURN_STOREDMAX)
        return;
    // Each score is held in one byte, so it is capped at 255 instead of wrapping round.
    c->stored[c->storedCount][0] = (uint8_t)std::min(MRES_score(0), 255);
    c->stored[c->storedCount][1] = (uint8_t)std::min(MRES_score(1), 255);
    c->storedCount++;
}

int TOURN_prepareCommandMatch(Competition* record, int kind, int homeTeam, int awayTeam, char* why, int whySize)
{
    // Each text must hold exactly one %d for the id. A message too long for the buffer is cut, and
    // a null buffer is allowed.
    auto refuse = [why, whySize](const char* text, int id) {
        if (why && whySize > 0)
            snprintf(why, (size_t)whySize, text, id);
        return 0;
    };
    MATCHSIDE_clear();
    // Called without a view, just to learn whether the team exists, before anything is created.
    if (!FCDB_getTeam(nullptr, homeTeam))
        return refuse("HOME_TEAM_ID: %d is not a team of the database", homeTeam);
    if (!FCDB_getTeam(nullptr, awayTeam))
        return refuse("AWAY_TEAM_ID: %d is not a team of the database", awayTeam);
    CompetitionSetup s{};
    s.fresh = 0;
    s.kind = (uint8_t)kind;
    // The preparation of a single match refuses fewer than two user teams and takes the first as
    // home.
    s.userCount = 2;
    s.userTeams[0] = (uint16_t)homeTeam;
    s.userTeams[1] = (uint16_t)awayTeam;
    for (uint32_t& seed : s.seeds)
        seed = RAND_next();
    if (!TOURN_create(record, &s))
        return refuse("competition kind %d cannot be created", kind);
    if (!TOURN_prepareMatch(record))
        return refuse("the match of HOME_TEAM_ID: %d cannot be prepared", homeTeam);
    return 1;
}

int TOURN_commandFileMatch(int kind, int homeTeam, int awayTeam, char* why, int whySize)
{
    auto* record = (Competition*)ARENA_reservememadrz("CustomCup", (int32_t)sizeof(Competition), 0);
    if (!record) {
        if (why && whySize > 0)
            snprintf(why, (size_t)whySize, "no memory for the match's competition");
        return 0;
    }
    int ok = TOURN_prepareCommandMatch(record, kind, homeTeam, awayTeam, why, whySize);
    // Released on success and on failure alike, after the last use of the record.
    ARENA_purgememadr(record);
    return ok;
}
