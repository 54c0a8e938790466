// Building and finishing stages, brackets, user teams that are out, the
// kind-specific entrants and the teams met.
#include "database/tournstage.h"

#include <algorithm>
#include <cstring>

#include "database/fcdb.h"
#include "database/tourndef.h"
#include "database/tournfix.h"
#include "database/tournplay.h"

// Turns stage settings into groups with teams, tables and fixtures, and turns finished groups into
// the qualifiers that fill the next stage. TOURN_finishStage builds the qualifier list from the
// tables, and TOURN_setupNextStage then loads the stage definition and has a builder place those
// entries, each marked once placed. A bracket is a single stage that grows: TOURN_advanceBracket
// adds the next round's groups as a round ends. Team lists pass through one shared list table that
// the next user overwrites, so its contents must be read before another call refills it.
const uint16_t TOURN_cup8Entrants[8] = {0, 75, 66, 76, 63, 60, 57, 67};
// The first two entries are filled in by TOURN_setupTournament; each run of six makes one group.
const uint16_t TOURN_tournamentEntrants[24] = {0,  0,  21, 22, 41, 43, 50, 51, 74, 73, 64, 65,
                                               77, 78, 62, 61, 58, 59, 70, 71, 55, 56, 69, 68};
// These teams join the qualifiers when the first stage of kind 19 ends, and TOURN_collectTeams
// counts them as met.
const uint16_t TOURN_cup32Fixed[22] = {39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 28,
                                       21, 29, 32, 31, 22, 49, 50, 51, 52, 53, 54};

namespace {

// Capped at the array size, so a larger stored count cannot take a loop past groups[].
int groupsof(const CompetitionBody* b)
{
    return b->groupCount > TOURN_GROUPS ? TOURN_GROUPS : b->groupCount;
}

int teamsof(const CompetitionGroup& g)
{
    return g.teamCount > TOURN_GROUPTEAMS ? TOURN_GROUPTEAMS : g.teamCount;
}

// Keeps the list of entrants without looking for duplicates and drops teams once it is full.
// TOURN_checkUserTeamOut never marks a team that is not in this list.
void enter(Competition* r, uint16_t team)
{
    if (r->enteredCount < TOURN_ENTERED)
        r->entered[r->enteredCount++] = team;
}

// Puts a team into the group's next free slot.
void place(CompetitionGroup& g, uint16_t team)
{
    // The limit is the array size, not the group's teamCount; a team that does not fit is dropped.
    if (g.teamsEntered < TOURN_GROUPTEAMS)
        g.teams[g.teamsEntered++] = team;
}

// Qualifier entries for group g that are not placed yet.
void placedestined(CompetitionBody* b, int group)
{
    CompetitionGroup& g = b->groups[group];
    int n = b->qualifierCount > TOURN_QUALIFIERS ? TOURN_QUALIFIERS : b->qualifierCount;
    for (int i = 0; i < n; i++) {
        QualifierEntry& q = b->qualifiers[i];
        // Takes entries sent to this very group. Those with TOURN_ANYGROUP are left for
        // TOURN_placeOpenQualifiers, and the placed mark keeps an entry from being used twice.
        if (q.destination == group && !q.placed) {
            place(g, q.team);
            q.placed = 1;
        }
    }
}

// 50 swaps of two qualifier entries.
void shufflequalifiers(Competition* r, CompetitionBody* b)
{
    int n = b->qualifierCount > TOURN_QUALIFIERS ? TOURN_QUALIFIERS : b->qualifierCount;
    // An empty list would mean a remainder by zero below; it also takes no random draws.
    if (n == 0)
        return;
    for (int k = 0; k < 50; k++) {
        int i = (int)(TOURN_random(r) % (uint32_t)n);
        int j = (int)(TOURN_random(r) % (uint32_t)n);
        // Whole entries change places, so a team keeps its place and destination.
        std::swap(b->qualifiers[i], b->qualifiers[j]);
    }
}

// The group's fixtures: a fixed schedule or the round robin.
int groupfixtures(CompetitionBody* b, int group)
{
    CompetitionGroup& g = b->groups[group];
    // Each group's fixtures form one unbroken run: if the first group makes 12 from index 0, the
    // next starts at 12. Code that walks firstFixture + k depends on this.
    g.firstFixture = g.fixtures = b->nextFreeFixture;
    g.fixtureCount = 0;
    g.fixturesPlayed = 0;
    int ok = b->scheduleMode == 48 ? TOURN_makeScheduledFixtures(b, group) : TOURN_makeRoundRobin(b->owner, group);
    b->nextFreeFixture = (uint16_t)(b->nextFreeFixture + g.fixtureCount);
    return ok;
}

// The group stage builders; 'shuffle' for groups drawn from team lists.
int buildgroups(CompetitionBody* b, bool shuffle)
{
    Competition* r = b->owner;
    int ok = 1;
    for (int gi = 0; gi < groupsof(b); gi++) {
        CompetitionGroup& g = b->groups[gi];
        // Teams from a list are placed first, and they are the only ones entered as competitors
        // here.
        if (g.teamListId) {
            int n = FCDB_listGroupTeams(g.teamListId);
            const FcdbTable* list = FCDB_getTable(FCDB_TTEAMLIST);
            for (int i = 0; i < n; i++) {
                uint16_t team = (uint16_t)FCDB_recordKey(list, i);
                place(g, team);
                enter(r, team);
            }
        }
        // The first stage has no qualifiers to place. Later on, the carried team goes in first,
        // then entries sent to this group, and open entries fill what is left up to teamCount.
        if (b->stagesCompleted >= 1) {
            if (g.receivesCarry && b->carriedTeam) {
                place(g, b->carriedTeam);
                if (b->holderOption)
                    r->holder = b->carriedTeam;
            }
            placedestined(b, gi);
            TOURN_placeOpenQualifiers(b, gi);
        }
        // The table rows are made from the teams, so this has to wait until the group is filled.
        TOURN_resetTable(b, gi);
        if (shuffle) {
            // The value is not used, but the draw moves the random sequence on; removing it would
            // change every later draw.
            TOURN_random(r);
            int n = teamsof(g);
            if (n > 0) {
                int i = (int)((TOURN_random(r) & 127) % (uint32_t)n);
                int j = (int)((TOURN_random(r) & 255) % (uint32_t)n);
                std::swap(g.teams[i], g.teams[j]);
            }
        }
        // A group that fails does not stop the others from being built; the result only reports
        // it.
        if (!groupfixtures(b, gi))
            ok = 0;
    }
    TOURN_buildSchedule(b, 3);
    return ok;
}

// Rounds of a bracket: first round of 2^k ties for codes 58 + k.
int bracketties(int code)
{
    // Code 58 gives 1 tie, 61 gives 8 and 62 gives 16; other codes give 0, meaning no bracket
    // size.
    return code >= 58 && code <= 62 ? 1 << (code - 58) : 0;
}

// Saves and restores a group's table around a question.
struct TableCopy {
    TableRow rows[TOURN_GROUPTEAMS];
};

} // namespace

// ---- Building ----

void TOURN_resetTable(CompetitionBody* body, int group)
{
    CompetitionGroup& g = body->groups[group];
    int n = teamsof(g);
    FcdbTable* list = FCDB_getTable(FCDB_TTEAMLIST);
    // The shared list is used to sort the teams for their starting rows; the order of g.teams is
    // left alone.
    FCDB_clearTable(list);
    for (int i = 0; i < n; i++)
        FCDB_appendId(list, g.teams[i]);
    FCDB_sortList(list, 0);
    // If the list did not take every team, the rows follow the group's own order, so no team loses
    // its row.
    bool sorted = (int)list->count == n;
    memset(g.table, 0, sizeof g.table);
    for (int i = 0; i < n; i++)
        g.table[i].team = sorted ? (uint16_t)FCDB_recordKey(list, i) : g.teams[i];
}

int TOURN_buildStage(CompetitionBody* body)
{
    switch (body->stageType) {
    case STAGE_GROUPS:
        return TOURN_buildGroupStage(body);
    case STAGE_BRACKET:
        return TOURN_buildBracketStage(body);
    case STAGE_FIXEDGROUPS:
        return TOURN_buildFixedGroupStage(body);
    case STAGE_LEAGUE:
        return TOURN_buildLeagueStage(body);
    // An unknown stage type builds nothing and counts as success.
    default:
        return 1;
    }
}

int TOURN_buildLeagueStage(CompetitionBody* body)
{
    Competition* r = body->owner;
    CompetitionGroup& g = body->groups[0];
    // For this kind only the entrants are noted here; the group's teams are used as they already
    // stand.
    if (r->kind == 22) {
        int n = FCDB_listGroupTeams(19);
        const FcdbTable* list = FCDB_getTable(FCDB_TTEAMLIST);
        for (int i = 0; i < n; i++)
            enter(r, (uint16_t)FCDB_recordKey(list, i));
    } else {
        int n = FCDB_listGroupTeams(body->division);
        const FcdbTable* list = FCDB_getTable(FCDB_TTEAMLIST);
        // Teams beyond the group's capacity are neither placed nor entered.
        n = n > TOURN_GROUPTEAMS ? TOURN_GROUPTEAMS : n;
        g.teamCount = (uint8_t)n;
        g.teamListId = body->division;
        for (int i = 0; i < n; i++) {
            g.teams[i] = (uint16_t)FCDB_recordKey(list, i);
            enter(r, g.teams[i]);
        }
        g.teamsEntered = (uint8_t)n;
    }
    TOURN_resetTable(body, 0);
    int n = teamsof(g);
    if (n > 0) {
        // Between 100 and 163 swaps, with two draws each. They change the order in which teams go
        // into the fixtures, not the table rows made just above.
        int times = (int)(TOURN_random(r) & 63) + 100;
        for (int k = 0; k < times; k++) {
            int i = (int)((TOURN_random(r) & 127) % (uint32_t)n);
            int j = (int)((TOURN_random(r) & 255) % (uint32_t)n);
            std::swap(g.teams[i], g.teams[j]);
        }
    }
    body->nextFreeFixture = 0;
    int ok = groupfixtures(body, 0);
    body->nextFreeFixture = g.fixtureCount;
    TOURN_buildSchedule(body, 3);
    return ok;
}

int TOURN_buildGroupStage(CompetitionBody* body)
{
    return buildgroups(body, true);
}

int TOURN_buildFixedGroupStage(CompetitionBody* body)
{
    return buildgroups(body, false);
}

int TOURN_buildBracketStage(CompetitionBody* body)
{
    body->nextFreeFixture = 0;
    int ties = bracketties(body->bracketCode);
    // The limit counts the groups of all rounds: 8 ties give 8 + 4 + 2 + 1 = 15. A single tie or
    // an unknown code keeps the group count already set.
    if (ties > 1) {
        body->groupCount = (uint8_t)ties;
        body->groupLimit = (uint8_t)(2 * ties - 1);
    }
    int ok = 1;
    // Only the first round exists at this point; the later ones are added by TOURN_advanceBracket.
    for (int g = 0; g < groupsof(body); g++)
        if (!TOURN_makeFixtures(body, g))
            ok = 0;
    TOURN_buildSchedule(body, 2);
    return ok;
}

int TOURN_makeFixtures(CompetitionBody* body, int group)
{
    TOURN_placeOpenQualifiers(body, group);
    if (body->stagesCompleted >= 1)
        placedestined(body, group);
    // Marks the group as part of the bracket; the check for user teams that are out skips bracket
    // groups without this mark.
    body->groups[group].drawn = 1;
    TOURN_resetTable(body, group);
    return groupfixtures(body, group);
}

void TOURN_placeOpenQualifiers(CompetitionBody* body, int group)
{
    if (body->stagesCompleted < 1)
        return;
    CompetitionGroup& g = body->groups[group];
    int n = body->qualifierCount > TOURN_QUALIFIERS ? TOURN_QUALIFIERS : body->qualifierCount;
    int next = 0;
    // The search never needs to go back, since entries it has passed are placed or meant for a
    // certain group. When they run out, the group stays short of teams.
    while (g.teamsEntered < g.teamCount && g.teamsEntered < TOURN_GROUPTEAMS) {
        while (next < n && (body->qualifiers[next].destination != TOURN_ANYGROUP || body->qualifiers[next].placed))
            next++;
        if (next >= n)
            return;
        place(g, body->qualifiers[next].team);
        body->qualifiers[next].placed = 1;
    }
}

// ---- Finishing a stage and the next one ----

void TOURN_finishStage(Competition* record, CompetitionBody* body)
{
    // A bracket leaves the qualifier list as it was; the other stage types rebuild it from their
    // tables, which must be sorted by now.
    if (body->stageType != STAGE_BRACKET) {
        body->qualifierCount = 0;
        for (int gi = 0; gi < groupsof(body); gi++) {
            const CompetitionGroup& g = body->groups[gi];
            for (int k = 0; k < g.qualifyCount && k < TOURN_QUALIFYMAX; k++) {
                if (body->qualifierCount >= TOURN_QUALIFIERS)
                    break;
                QualifierEntry& q = body->qualifiers[body->qualifierCount++];
                uint8_t code = g.qualifyPositions[k], dest = g.qualifyDestinations[k];
                q.team = (uint16_t)TOURN_getTeamAtPosition(&g, code);
                // Position codes count up from TOURN_FIRSTPLACE, so the group winner gets place 0,
                // the runner-up 1.
                q.place = (uint8_t)(code - TOURN_FIRSTPLACE);
                q.destination = dest == TOURN_DESTANY ? TOURN_ANYGROUP : (uint8_t)(dest - TOURN_DESTGROUP);
                q.placed = 0;
            }
        }
    }
    if (record->kind == 19 && body->stagesCompleted == 0) {
        for (uint16_t team : TOURN_cup32Fixed) {
            if (body->qualifierCount >= TOURN_QUALIFIERS)
                break;
            body->qualifiers[body->qualifierCount++] = QualifierEntry{TOURN_ANYGROUP, team, 0, 0};
        }
    }
    // Done for brackets as well. If several groups name a carry position, the last one decides the
    // carried team.
    for (int gi = 0; gi < groupsof(body); gi++) {
        const CompetitionGroup& g = body->groups[gi];
        if (g.carryPosition)
            body->carriedTeam = (uint16_t)TOURN_getTeamAtPosition(&g, g.carryPosition);
    }
    if (record->kind == 21 && body->qualifierCount > 0) {
        // Shuffling first and sorting stably afterwards leaves teams with the same place in random
        // order.
        shufflequalifiers(record, body);
        // Seeding: the best placed meet the worst placed.
        int n = body->qualifierCount > TOURN_QUALIFIERS ? TOURN_QUALIFIERS : body->qualifierCount;
        QualifierEntry order[TOURN_QUALIFIERS];
        std::copy(body->qualifiers, body->qualifiers + n, order);
        std::stable_sort(order, order + n, [](const QualifierEntry& a, const QualifierEntry& b) { return a.place > b.place; });
        // The sorted copy has the worst placed first. Taking turns from the front and the back,
        // places 3, 2, 1, 0 become 3, 0, 2, 1, so neighbours pair worst with best. Only the team
        // is written, so the other fields stay with their slots.
        for (int i = 0, lo = 0, hi = n - 1; i < n; i++)
            body->qualifiers[i].team = (i % 2 == 0) ? order[lo++].team : order[hi--].team;
    }
}

void TOURN_setupNextStage(CompetitionBody* body)
{
    Competition* r = body->owner;
    r->visited2 = 0;
    if (body->checkSeeded) {
        // The flag is cleared before the test, so the test is made once per request. If none of
        // the seeded teams is a user team, the competition ends and no stage is built.
        body->checkSeeded = 0;
        bool any = false;
        for (int i = 0; i < r->seededCount && i < TOURN_SEEDED; i++)
            any = any || TOURN_isUserTeam(body, r->seeded[i].team);
        if (!any) {
            r->finished = 1;
            return;
        }
    }
    if (body->endWhenAllOut) {
        body->endWhenAllOut = 0;
        // Starts true, so a body without user teams also ends here.
        bool allout = true;
        for (int i = 0; i < body->userCount && i < TOURN_USERTEAMS; i++)
            allout = allout && body->userOut[i];
        if (allout) {
            r->finished = 1;
            return;
        }
    }
    // The definition comes first because the builder works from its settings, and user fixtures
    // can be marked only once the fixtures exist.
    TOURN_runStageDefinition(body);
    body->fixturesRecorded = 0;
    // Kind 21 was paired by TOURN_finishStage, and another shuffle would undo that.
    if (r->kind != 21)
        shufflequalifiers(r, body);
    TOURN_buildStage(body);
    TOURN_markUserFixtures(r);
}

void TOURN_advanceBracket(CompetitionBody* body)
{
    Competition* r = body->owner;
    int ties = bracketties(body->bracketCode);
    // Nothing follows a single tie, a code without a bracket size, or a bracket whose groups have
    // all been added.
    if (body->bracketCode == 58 || ties < 2 || body->groupCount >= body->groupLimit)
        return;
    // The round that holds the current group.
    int start = 0, size = ties;
    // Rounds lie one after another in groups[]. With 8 ties they start at 0, 8, 12 and 14, so
    // current group 9 gives start 8 and size 4.
    while (size >= 1 && !(body->currentGroup >= start && body->currentGroup < start + size)) {
        start += size;
        size /= 2;
    }
    if (size < 1 || start + size > TOURN_GROUPS)
        return;
    // The next round is drawn only when every tie of this one has been played.
    for (int g = start; g < start + size; g++)
        if (body->groups[g].fixturesPlayed < body->groups[g].fixtureCount)
            return;
    uint16_t winners[TOURN_GROUPTEAMS];
    for (int g = start; g < start + size; g++) {
        TOURN_sortTable(body, g);
        winners[g - start] = body->groups[g].table[0].team;
    }
    // Ten random swaps of the winners decide who meets whom in the next round.
    for (int k = 0; k < 10; k++) {
        int i = (int)(TOURN_random(r) % (uint32_t)size);
        int j = (int)(TOURN_random(r) % (uint32_t)size);
        std::swap(winners[i], winners[j]);
    }
    TOURN_stepFortnight(r);
    int next = start + size, nextSize = size / 2;
    if (nextSize < 1 || next + nextSize > TOURN_GROUPS) {
        TOURN_buildSchedule(body, 2);
        return;
    }
    for (int i = 0; i < nextSize; i++) {
        int gi = next + i;
        CompetitionGroup& g = body->groups[gi];
        // Winners are paired in order: after a first round of 8, group 8 gets winners 0 and 1,
        // group 9 gets winners 2 and 3.
        g.teams[0] = winners[2 * i];
        g.teams[1] = winners[2 * i + 1];
        g.teamsEntered = 2;
        TOURN_makeFixtures(body, gi);
        // Raising the count here, while the last result is still being recorded, is what keeps the
        // stage open: TOURN_advance tests for completion afterwards and finds the new fixtures
        // unplayed.
        if (body->groupCount < TOURN_GROUPS)
            body->groupCount++;
        for (int k = 0; k < g.fixtureCount && g.firstFixture + k < TOURN_FIXTURES; k++) {
            Fixture& f = body->fixtures[g.firstFixture + k];
            // The stage setup marked user fixtures before these existed, so they need their own
            // marking.
            if (TOURN_isUserTeam(body, f.home) || TOURN_isUserTeam(body, f.away))
                TOURN_setUserFixture(body, &f, 1);
        }
    }
    TOURN_buildSchedule(body, 2);
}

// ---- User teams that are out ----

uint32_t TOURN_lookupUserTeamFlag(const CompetitionBody* body, int team)
{
    // The answer 0 means either that the team is still in or that it is not a user team.
    for (int i = 0; i < body->userCount && i < TOURN_USERTEAMS; i++)
        if (body->userTeams[i] == team)
            return body->userOut[i];
    return 0;
}

// List 0 asks about the qualifying places, 1 about the watched places and any other value about
// the carry place. An empty list gives 0.
int TOURN_canReachPlace(CompetitionBody* body, int group, int team, int list)
{
    CompetitionGroup& g = body->groups[group];
    uint8_t codes[TOURN_QUALIFYMAX];
    int n = 0;
    if (list == 0)
        for (int k = 0; k < g.qualifyCount && k < TOURN_QUALIFYMAX; k++)
            codes[n++] = g.qualifyPositions[k];
    else if (list == 1)
        for (int k = 0; k < g.watchCount && k < TOURN_WATCHMAX; k++)
            codes[n++] = g.watchPositions[k];
    else if (g.carryPosition)
        codes[n++] = g.carryPosition;
    if (n == 0)
        return 0;
    // With all fixtures played, only the real final places count. Sorting moves the rows, so they
    // are saved and put back, and the caller sees the table unchanged.
    if (g.fixturesPlayed >= g.fixtureCount) {
        TableCopy saved;
        memcpy(saved.rows, g.table, sizeof saved.rows);
        TOURN_sortTable(body, group);
        bool reached = false;
        for (int i = 0; i < n; i++)
            reached = reached || TOURN_getTeamAtPosition(&g, codes[i]) == team;
        memcpy(g.table, saved.rows, sizeof saved.rows);
        return reached ? 1 : 0;
    }
    const TableRow* row = TOURN_findRow(&g, team);
    if (!row)
        return 0;
    // The points the team would have after winning all its remaining matches. With 4 teams, 2
    // legs, 4 matches played, 7 points and 3 for a win: (3 * 2 - 4) * 3 + 7 = 13.
    int best = ((teamsof(g) - 1) * g.legs - row->played) * g.winPoints + row->points;
    for (int i = 0; i < n; i++) {
        int pos = codes[i] - TOURN_FIRSTPLACE;
        // Compared with the points that place has now, and a tie is enough. Points the rivals may
        // still win are ignored, so this can say yes to a team whose real chance has gone.
        if (pos >= 0 && pos < teamsof(g) && best >= g.table[pos].points)
            return 1;
    }
    return 0;
}

void TOURN_checkUserTeamOut(CompetitionBody* body, int, int team)
{
    int u = -1;
    for (int i = 0; i < body->userCount && i < TOURN_USERTEAMS; i++)
        if (body->userTeams[i] == team)
            u = i;
    const Competition* r = body->owner;
    // Once set, the mark is not looked at again here. The carried team and teams that never
    // entered are left alone.
    if (u < 0 || body->userOut[u] || team == body->carriedTeam ||
        FCDB_indexOfId((uint16_t)team, r->enteredCount > TOURN_ENTERED ? TOURN_ENTERED : r->enteredCount,
                       r->entered) < 0)
        return;
    // Keeps the last group holding the team, which in a bracket is its latest round.
    int last = -1;
    for (int gi = 0; gi < groupsof(body); gi++) {
        const CompetitionGroup& g = body->groups[gi];
        if (body->stageType == STAGE_BRACKET && !g.drawn)
            continue;
        if (FCDB_indexOfId((uint16_t)team, teamsof(g), g.teams) >= 0)
            last = gi;
    }
    // Out means being in no group at all, or being unable to reach any qualifying, watched or
    // carry place.
    if (last < 0 || !(TOURN_canReachPlace(body, last, team, 0) || TOURN_canReachPlace(body, last, team, 1) ||
                      TOURN_canReachPlace(body, last, team, 2)))
        body->userOut[u] = 1;
}

int TOURN_isTeamInAnyGroup(const Competition* record, int team)
{
    const CompetitionBody* b = &record->body;
    for (int gi = 0; gi < groupsof(b); gi++)
        if (FCDB_indexOfId((uint16_t)team, teamsof(b->groups[gi]), b->groups[gi].teams) >= 0)
            return 1;
    return 0;
}

void TOURN_checkAllUserTeams(Competition* record)
{
    CompetitionBody* b = &record->body;
    for (int i = 0; i < b->userCount && i < TOURN_USERTEAMS; i++)
        TOURN_checkUserTeamOut(b, 0, b->userTeams[i]);
}

// ---- Redraws and the kind-specific entrants ----

namespace {

void redrawonce(Competition* r)
{
    CompetitionBody* b = &r->body;
    int groups = groupsof(b);
    // The first group's size is used for all groups, so the swaps assume groups of equal size.
    int n = teamsof(b->groups[0]);
    if (groups > 0 && n > 0) {
        for (int k = 0; k < 20; k++) {
            int ga = (int)(TOURN_random(r) % (uint32_t)groups);
            int gb = (int)(TOURN_random(r) % (uint32_t)groups);
            int i = (int)(TOURN_random(r) % (uint32_t)n);
            int j = (int)(TOURN_random(r) % (uint32_t)n);
            // Swaps teams across groups or within one; each of the 20 takes four draws in this
            // order.
            std::swap(b->groups[ga].teams[i], b->groups[gb].teams[j]);
        }
    }
    // Tables and fixtures still describe the old teams, so the stage is built again, then marked
    // and its teams collected.
    TOURN_buildStage(b);
    TOURN_markUserFixtures(r);
    TOURN_collectTeams(r);
}

} // namespace

void TOURN_redraw(Competition* record)
{
    // The count lets TOURN_replayRedraws repeat the same number of redraws.
    record->pendingRedraws++;
    redrawonce(record);
}

void TOURN_replayRedraws(Competition* record)
{
    int n = record->compact ? record->compact->pendingRedraws : 0;
    for (int i = 0; i < n; i++)
        redrawonce(record);
    // Set to the number repeated, not added to, so the record agrees with its compact form.
    record->pendingRedraws = (uint16_t)n;
}

void TOURN_setupEightTeamCup(CompetitionBody* body)
{
    Competition* r = body->owner;
    uint16_t list[8];
    // Worked on as a copy, because the first entry is replaced by the chosen team.
    std::copy(TOURN_cup8Entrants, TOURN_cup8Entrants + 8, list);
    list[0] = (uint16_t)TOURN_getChosenTeam();
    for (int q = 0; q < 4; q++) {
        CompetitionGroup& g = body->groups[q];
        g.teams[0] = list[2 * q];
        g.teams[1] = list[2 * q + 1];
        g.teamsEntered = 2;
        enter(r, g.teams[0]);
        enter(r, g.teams[1]);
    }
    // Must be set before the redraw, which swaps and builds over this many groups.
    body->groupCount = 4;
    TOURN_redraw(r);
    // The redraw above belongs to the setup itself, so it is taken out of the count that a replay
    // would repeat.
    r->pendingRedraws = 0;
}

void TOURN_setupTournament(CompetitionBody* body)
{
    Competition* r = body->owner;
    uint16_t list[24];
    std::copy(TOURN_tournamentEntrants, TOURN_tournamentEntrants + 24, list);
    list[0] = tournstate.cupEntrants[0];
    list[1] = tournstate.cupEntrants[1];
    for (int gi = 0; gi < 4; gi++) {
        CompetitionGroup& g = body->groups[gi];
        for (int s = 0; s < 6; s++) {
            // Group 2 takes entries 12 to 17 of the list.
            g.teams[s] = list[6 * gi + s];
            enter(r, g.teams[s]);
        }
        g.teamsEntered = 6;
    }
    TOURN_redraw(r);
    r->pendingRedraws = 0;
}

void TOURN_fillCustomCupGroups(CompetitionBody* body)
{
    Competition* r = body->owner;
    int active = groupsof(body);
    if (body->stageType == STAGE_BRACKET) {
        int ties = bracketties(body->bracketCode);
        if (ties > 0) {
            // The bracket's first round decides how many groups are filled, not the group count
            // stored before.
            active = ties;
            body->groupCount = (uint8_t)ties;
            body->groupLimit = (uint8_t)(2 * ties - 1);
        }
    }
    // Entrants are listed afresh, so filling the groups again does not add them twice.
    r->enteredCount = 0;
    int k = 0;
    for (int gi = 0; gi < active && gi < TOURN_GROUPS; gi++) {
        CompetitionGroup& g = body->groups[gi];
        g.teamsEntered = 0;
        // The index k runs on across groups: with two teams per group, group 3 gets custom teams 6
        // and 7. At most 32 are used.
        for (int s = 0; s < teamsof(g) && k < 32; s++, k++) {
            place(g, r->setup.customTeams[k]);
            enter(r, r->setup.customTeams[k]);
        }
    }
}

// ---- Teams met and kept ----

void TOURN_collectTeams(Competition* record)
{
    CompetitionWorkArea* w = TOURN_workArea();
    const CompetitionBody* b = &record->body;
    // Rebuilt from nothing. A team's position in this list is also its bit in the compact form's
    // kept flags, so a change in the order of adding would make saved flags point at other teams.
    w->metCount = 0;
    auto add = [w](uint16_t team) {
        if (team && w->metCount < TOURN_METMAX)
            w->met[w->metCount++] = team;
    };
    for (int gi = 0; gi < groupsof(b); gi++)
        for (int s = 0; s < teamsof(b->groups[gi]); s++)
            add(b->groups[gi].teams[s]);
    if (record->kind == 19)
        for (uint16_t team : TOURN_cup32Fixed)
            add(team);
    record->gridReady = 0;
}

namespace {

int metindex(const Competition*, int team)
{
    const CompetitionWorkArea* w = TOURN_workArea();
    int n = w->metCount > TOURN_METMAX ? TOURN_METMAX : w->metCount;
    int i = FCDB_indexOfId((uint16_t)team, n, w->met);
    // Positions beyond the kept bits count as not found, which keeps callers inside the array.
    return i < TOURN_KEPTBYTES * 8 ? i : -1;
}

int listinto(FcdbTable* list, const uint16_t* ids, int n)
{
    FCDB_clearTable(list);
    for (int i = 0; i < n; i++)
        FCDB_appendId(list, ids[i]);
    // The count is read back from the list, so it tells how many ids it really holds.
    return list ? (int)list->count : 0;
}

} // namespace

int TOURN_isTeamKept(const Competition* record, int team)
{
    int i = metindex(record, team);
    if (i < 0 || !record->compact)
        return 0;
    // One bit per met team: index 10 is bit 2 of byte 1.
    return (record->compact->kept[i / 8] >> (i % 8)) & 1;
}

void TOURN_keepTeam(Competition* record, int team)
{
    int i = metindex(record, team);
    // Without a compact form there is nowhere to keep the mark, and the call does nothing.
    if (i >= 0 && record->compact)
        record->compact->kept[i / 8] |= (uint8_t)(1 << (i % 8));
}

int TOURN_listKeptTeams(Competition* record)
{
    const CompetitionWorkArea* w = TOURN_workArea();
    uint16_t ids[TOURN_METMAX];
    int n = 0;
    for (int i = 0; i < w->metCount && i < TOURN_METMAX; i++)
        if (TOURN_isTeamKept(record, w->met[i]))
            ids[n++] = w->met[i];
    return listinto(FCDB_getTable(FCDB_TTEAMLIST), ids, n);
}

int TOURN_listMetTeams(Competition*)
{
    const CompetitionWorkArea* w = TOURN_workArea();
    return listinto(FCDB_getTable(FCDB_TTEAMLIST), w->met, w->metCount > TOURN_METMAX ? TOURN_METMAX : w->metCount);
}

int TOURN_listGroupTeamsSorted(Competition* record, int group)
{
    // For a group number out of range the shared list keeps its earlier contents.
    if (group < 0 || group >= TOURN_GROUPS)
        return 0;
    const CompetitionGroup& g = record->body.groups[group];
    FcdbTable* list = FCDB_getTable(FCDB_TTEAMLIST);
    int n = listinto(list, g.teams, teamsof(g));
    FCDB_sortList(list, 0);
    return n;
}

int TOURN_listMetPlayers(Competition*)
{
    const CompetitionWorkArea* w = TOURN_workArea();
    FcdbTable* list = FCDB_getTable(FCDB_TPLAYERLIST);
    FCDB_clearTable(list);
    for (int i = 0; i < w->metCount && i < TOURN_METMAX; i++) {
        TeamView v;
        // A team that cannot be read is skipped and the rest are still listed.
        if (!FCDB_getTeam(&v, w->met[i]))
            continue;
        for (int k = 0; k < v.squadCount && k < FCDB_SQUADMAX; k++)
            FCDB_appendId(list, v.squad[k]);
    }
    return list ? (int)list->count : 0;
}
