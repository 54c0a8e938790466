// The competition record: creation, slots, the generator and the queries.
#include "database/tourn.h"

#include <cstring>

#include "database/fcdb.h"
#include "database/tourndef.h"
#include "database/tournfix.h"
#include "database/tournplay.h"
#include "database/tournstage.h"

// One work area per slot. A record keeps a pointer into the area that was active when it was
// created, while the grid code reads whichever area is active at the time of the call.
CompetitionWorkArea tournworkareas[TOURN_SLOTS];
// Shared by both slots and kept outside the competition record, so creating or wiping a record
// leaves the user-team rows, player gains and chosen team as they were.
CompetitionStateBlock tournstate;

namespace {

// Select the slot before creating a record or asking for a grid cell, since both go through
// TOURN_workArea.
int activeslot;

bool scheduledkind(int kind)
{
    // Kinds 4 to 22 inclusive. create refuses these without user teams because it shuffles them
    // with a remainder by userCount, and a count of 0 would divide by zero.
    return kind >= 4 && kind <= 22;
}

// Appends to the record's entered teams while there is room.
void enter(Competition* r, uint16_t team)
{
    // A team that finds the array full is dropped without any signal, and duplicates are not
    // filtered out.
    if (r->enteredCount < TOURN_ENTERED)
        r->entered[r->enteredCount++] = team;
}

void clearworkarea(CompetitionWorkArea* w)
{
    w->spare = 0;
    memset(&w->compact, 0, sizeof w->compact);
    memset(w->stats, 0, sizeof w->stats);
    w->metCount = 0;
    memset(w->met, 0, sizeof w->met);
}

// Kind 19: database team list 1, two teams a group in list order.
void fillnationalcup(Competition* r)
{
    CompetitionBody* b = &r->body;
    // The call's result is taken as the length of the shared team list read below. sortgridteams
    // clears and refills that same list, so its contents must be used at once.
    int n = FCDB_listGroupTeams(1);
    const FcdbTable* list = FCDB_getTable(FCDB_TTEAMLIST);
    int k = 0;
    // k runs on across the groups, so group g receives list entries 2g and 2g + 1: group 5 gets
    // entries 10 and 11. Filling stops when the list, the groups or the array runs out.
    for (int g = 0; g < b->groupCount && g < TOURN_GROUPS && k < n; g++) {
        CompetitionGroup& grp = b->groups[g];
        for (int s = 0; s < 2 && k < n; s++, k++) {
            uint16_t team = (uint16_t)FCDB_recordKey(list, k);
            grp.teams[s] = team;
            enter(r, team);
        }
        grp.teamsEntered = 2;
    }
    TOURN_redraw(r);
    // Cleared after the draw, so whatever count TOURN_redraw leaves behind does not survive
    // creation.
    r->pendingRedraws = 0;
}

const UserTeamRecord* userrow(int team)
{
    int i = TOURN_findUserTeamRow(team);
    return i < 0 ? nullptr : &tournstate.userTeams[i];
}

// Caps the stored count at the array size, so that loops over the gains stay inside the array even
// if the count is too high.
int gainscount()
{
    return tournstate.gainsCount > TOURN_GAINSMAX ? TOURN_GAINSMAX : tournstate.gainsCount;
}

// The teams met in name order, for the results grids.
void sortgridteams(Competition* r)
{
    // The teams come from the active slot's work area and not from the record passed in, so the
    // record's own slot must be active here.
    const CompetitionWorkArea* w = TOURN_workArea();
    FcdbTable* list = FCDB_getTable(FCDB_TTEAMLIST);
    FCDB_clearTable(list);
    int met = w->metCount > TOURN_METMAX ? TOURN_METMAX : w->metCount;
    for (int i = 0; i < met; i++)
        FCDB_appendId(list, w->met[i]);
    FCDB_sortList(list, 0);
    int n = (int)list->count;
    // Teams past the limit in name order are cut off and have no row or column in the grids.
    r->gridCount = (uint8_t)(n > TOURN_GRIDTEAMS ? TOURN_GRIDTEAMS : n);
    for (int i = 0; i < r->gridCount; i++)
        r->gridTeams[i] = (uint16_t)FCDB_recordKey(list, i);
    // From here on the order is fixed, because a team's index in gridTeams is also its row and
    // column. Teams met later are not added until the flag is cleared, as create does by wiping
    // the record.
    r->gridReady = 1;
}

} // namespace

// ---- Creation and slots ----

void TOURN_setActiveSlot0()
{
    activeslot = 0;
}

void TOURN_setActiveSlot1()
{
    activeslot = 1;
}

int TOURN_getActiveSlot()
{
    return activeslot;
}

CompetitionWorkArea* TOURN_workArea()
{
    // The pointer belongs to the slot active now; a later switch does not redirect pointers
    // already handed out.
    return &tournworkareas[activeslot];
}

void TOURN_addUserTeam(CompetitionBody* body, uint16_t team)
{
    if (body->userCount < TOURN_USERTEAMS)
        body->userTeams[body->userCount++] = team;
}

// Sets or clears the user flag on a fixture and on the fixture its link names, so that the pair
// agrees. A null fixture is ignored, and a null body limits the change to the fixture itself.
void TOURN_setUserFixture(CompetitionBody* body, Fixture* fixture, int on)
{
    if (!fixture)
        return;
    auto set = [on](Fixture& f) { f.flags = (uint8_t)(on ? f.flags | FIXTURE_USER : f.flags & ~FIXTURE_USER); };
    set(*fixture);
    // A link of TOURN_FIXTURES or more means that no other fixture is linked.
    if (body && fixture->link < TOURN_FIXTURES)
        set(body->fixtures[fixture->link]);
}

void TOURN_markUserFixtures(Competition* record)
{
    CompetitionBody* b = &record->body;
    for (int u = 0; u < b->userCount && u < TOURN_USERTEAMS; u++) {
        uint16_t team = b->userTeams[u];
        // Team 0 is an empty entry; without this test it would match every fixture that has a side
        // still at 0.
        if (!team)
            continue;
        for (Fixture& f : b->fixtures)
            if (f.home == team || f.away == team)
                TOURN_setUserFixture(b, &f, 1);
    }
}

namespace {

// Builds a record in a fixed order: seeds and user teams, shuffle, definition, teams for certain
// kinds, first stage, user flags. Each failure returns 0 and leaves the record zeroed, but a work
// area cleared on the way stays cleared.
int create(Competition* record, const CompetitionSetup* setup, bool own, const uint32_t* stream, uint32_t length)
{
    // The record is wiped before setup is read, so setup must not point into the record.
    memset(record, 0, sizeof *record);
    int kind = setup->kind;
    if (scheduledkind(kind) && (setup->userCount == 0 || setup->userCount > TOURN_USERTEAMS))
        return 0;
    // A zero in fresh clears the active work area; any other value keeps the outcomes, statistics
    // and met teams already there.
    if (setup->fresh == 0)
        clearworkarea(TOURN_workArea());
    // The record does not own this memory. Its outcome codes are written into the work area of the
    // slot active at creation.
    record->compact = &TOURN_workArea()->compact;
    record->kind = (uint8_t)kind;
    CompetitionBody* b = &record->body;
    // The body points back at its record, so a plain byte copy of the record would still point at
    // the old one.
    b->owner = record;
    record->stagesCreated = 1;
    record->setup = *setup;
    // rng moves on with each draw, while initialSeeds keeps the starting state.
    for (int i = 0; i < 6; i++)
        record->initialSeeds[i] = record->rng[i] = setup->seeds[i];
    record->seedCopy = setup->seeds[0];
    for (int i = 0; i < setup->userCount && i < TOURN_USERTEAMS; i++)
        TOURN_addUserTeam(b, setup->userTeams[i]);
    if (scheduledkind(kind)) {
        // Twenty random swaps shuffle the user teams. Forty numbers are drawn even for a single
        // team, so the generator's later output does not depend on the number of users. A draw of
        // 10 with 4 users picks index 2.
        for (int i = 0; i < 20; i++) {
            int x = (int)(TOURN_random(record) % setup->userCount);
            int y = (int)(TOURN_random(record) % setup->userCount);
            uint16_t t = b->userTeams[x];
            b->userTeams[x] = b->userTeams[y];
            b->userTeams[y] = t;
        }
    }
    int ran = own ? TOURN_runDefinition(b, stream, length) : TOURN_runKindDefinition(b, kind);
    if (!ran) {
        memset(record, 0, sizeof *record);
        return 0;
    }
    // These fills need the definition to have run: before it the wiped record has a groupCount of
    // 0, and fillnationalcup would place no team. They also have to be done before the stage is
    // built from the groups.
    switch (kind) {
    case 17:
        TOURN_setupEightTeamCup(b);
        break;
    case 18:
        TOURN_setupTournament(b);
        break;
    case 19:
        fillnationalcup(record);
        break;
    case 20: {
        CompetitionGroup& g = b->groups[0];
        g.teams[0] = 80;
        // TOURN_setChosenTeam must have been called before a kind 20 competition is created, as
        // the id is entered here without a check.
        g.teams[1] = (uint16_t)TOURN_getChosenTeam();
        g.teamsEntered = 2;
        enter(record, g.teams[0]);
        enter(record, g.teams[1]);
        break;
    }
    case 21:
    case 22:
        TOURN_fillCustomCupGroups(b);
        break;
    default:
        break;
    }
    record->lastKey = 0xFFFF;
    if (!TOURN_buildStage(b)) {
        memset(record, 0, sizeof *record);
        return 0;
    }
    // Flags are put on the fixtures as TOURN_buildStage leaves them, so this has to follow it.
    TOURN_markUserFixtures(record);
    TOURN_collectTeams(record);
    return 1;
}

} // namespace

int TOURN_create(Competition* record, const CompetitionSetup* setup)
{
    return create(record, setup, false, nullptr, 0);
}

// Works like TOURN_create, but takes the definition from the caller's stream instead of looking it
// up by kind. The same checks on the user teams apply.
int TOURN_createFromStream(Competition* record, const CompetitionSetup* setup, const uint32_t* stream,
                           uint32_t length)
{
    return create(record, setup, true, stream, length);
}

void TOURN_freeStats()
{
    FCDB_freeStats();
}

// Steps the six-word state and returns its first word, 0 to 65535. Every draw changes later
// results, so adding, removing or reordering calls alters everything generated afterwards from the
// same seeds.
uint32_t TOURN_random(Competition* record)
{
    uint32_t* w = record->rng;
    // The seeds are 32-bit words: the first step reduces them, each carry
    // being 1 when the unreduced sum reaches 65536.
    uint64_t s = (uint64_t)w[4] + w[5];
    // For example, w[4] = 0xFFFF and w[5] = 1 sum to 0x10000: w[4] becomes 0 and a carry of 1 goes
    // into the next sum.
    w[4] = (uint32_t)(s & 0xFFFF);
    uint32_t c = s >= 0x10000;
    // Runs downwards because each word adds the neighbour that has just been updated, together
    // with its carry.
    for (int i = 3; i >= 0; i--) {
        s = (uint64_t)w[i] + w[i + 1] + c;
        w[i] = (uint32_t)(s & 0xFFFF);
        c = s >= 0x10000;
    }
    // The last word counts the draws. When it wraps from 0xFFFF to 0, the loop below carries 1
    // into w[4], and further down for as long as the words wrap to 0.
    w[5] = (w[5] + 1) & 0xFFFF;
    for (int i = 4; i >= 0 && w[i + 1] == 0; i--)
        w[i] = (w[i] + 1) & 0xFFFF;
    return w[0];
}

// ---- Queries ----

int TOURN_getKind(const Competition* record)
{
    return record->kind;
}

int TOURN_isScheduled(const Competition* record)
{
    return scheduledkind(record->kind) ? 1 : 0;
}

int TOURN_getStageStyle(const Competition* record, int)
{
    int t = record->body.stageType;
    // Every other stage type, the league included, gives 0. The unnamed second parameter is
    // ignored, here and in the queries below.
    return t == STAGE_BRACKET ? 1 : t == STAGE_FIXEDGROUPS ? 2 : 0;
}

int TOURN_getGroupCount(const Competition* record, int)
{
    return record->body.groupCount;
}

int TOURN_getGroupSize(const Competition* record, int, int group)
{
    return group >= 0 && group < TOURN_GROUPS ? record->body.groups[group].teamCount : 0;
}

int TOURN_getGroupTeam(const Competition* record, int, int group, int i)
{
    // The index is checked against the array and not against teamCount, so an unfilled place
    // returns what it holds.
    if (group < 0 || group >= TOURN_GROUPS || i < 0 || i >= TOURN_GROUPTEAMS)
        return 0;
    return record->body.groups[group].teams[i];
}

CompetitionGroup* TOURN_getGroup(Competition* record, int, int group)
{
    return group >= 0 && group < TOURN_GROUPS ? &record->body.groups[group] : nullptr;
}

Fixture* TOURN_getCurrentFixture(Competition* record)
{
    int i = record->body.currentFixture;
    // An index of TOURN_FIXTURES or more stands for no current fixture.
    return i < TOURN_FIXTURES ? &record->body.fixtures[i] : nullptr;
}

TableRow* TOURN_getTableRow(Competition* record, int, int group, int i)
{
    if (group < 0 || group >= TOURN_GROUPS || i < 0 || i >= TOURN_GROUPTEAMS)
        return nullptr;
    return &record->body.groups[group].table[i];
}

// Position counted from 1 in the table's present order. An empty group gives 1, and a team not
// found comes just after the last: 5 in a group of four.
int TOURN_getTablePosition(const CompetitionGroup* group, int team)
{
    int n = group->teamCount > TOURN_GROUPTEAMS ? TOURN_GROUPTEAMS : group->teamCount;
    if (n == 0)
        return 1;
    for (int i = 0; i < n; i++)
        if (group->table[i].team == team)
            return i + 1;
    return n + 1;
}

int TOURN_isUserTeam(const CompetitionBody* body, int team)
{
    for (int i = 0; i < body->userCount && i < TOURN_USERTEAMS; i++)
        if (body->userTeams[i] == team)
            return 1;
    return 0;
}

int TOURN_hasTeam(const Competition* record, int, int team)
{
    // Looks among the user teams, not among all teams entered in the competition.
    return TOURN_isUserTeam(&record->body, team);
}

TableRow* TOURN_findRow(CompetitionGroup* group, int team)
{
    int n = group->teamCount > TOURN_GROUPTEAMS ? TOURN_GROUPTEAMS : group->teamCount;
    for (int i = 0; i < n; i++)
        if (group->table[i].team == team)
            return &group->table[i];
    return nullptr;
}

// Codes count up from TOURN_FIRSTPLACE, so TOURN_FIRSTPLACE + 1 reads the second row. The table is
// not sorted here, so the answer is as current as its last sort. Codes outside the group give 0.
int TOURN_getTeamAtPosition(const CompetitionGroup* group, int code)
{
    int row = code - TOURN_FIRSTPLACE;
    if (row < 0 || row >= TOURN_QUALIFYMAX || row >= group->teamCount)
        return 0;
    return group->table[row].team;
}

int TOURN_getRoundCode(const Competition* record)
{
    const CompetitionBody& b = record->body;
    if (b.currentGroup >= TOURN_GROUPS)
        return 0;
    // The codes are characters, not numbers. '8' is not among them and falls to 0, while '9'
    // follows '7' in the result.
    switch (b.groups[b.currentGroup].roundCode) {
    case '4':
        return 1;
    case '5':
        return 2;
    case '6':
        return 3;
    case '7':
        return 4;
    case '9':
        return 5;
    default:
        return 0;
    }
}

// Gives a number for the round's name, from the kind, the progress and the tie's index in the
// bracket. Ties are numbered round by round, so index ranges tell the rounds apart.
int TOURN_getRoundName(const Competition* record, int tie)
{
    bool early = record->body.stagesCompleted == 0 || record->waiting;
    switch (record->kind) {
    case 4:
        return 0;
    case 20:
        return 14;
    case 18:
        if (early)
            return 7;
        return tie < 4 ? 8 : tie < 6 ? 9 : tie == 6 ? 10 : 0;
    case 19:
        if (early)
            return 1;
        // Rounds of 16, 8, 4, 2 and 1 ties occupy indices 0-15, 16-23, 24-27, 28-29 and 30. Tie 25
        // is therefore in the third round and gives 4.
        return tie < 16 ? 2 : tie < 24 ? 3 : tie < 28 ? 4 : tie < 30 ? 5 : tie == 30 ? 6 : 0;
    default:
        return tie < 4 ? 11 : tie < 6 ? 12 : tie == 6 ? 13 : 0;
    }
}

namespace {

// Fixtures of a group that pass 'keep', into a 20-entry list.
template <class Keep>
int listgroup(CompetitionBody* b, int group, uint16_t* list, uint16_t* count, Keep keep)
{
    *count = 0;
    // The count is already 0 at this point, so a bad group leaves an empty list and not the
    // previous one.
    if (group < 0 || group >= TOURN_GROUPS)
        return 0;
    const CompetitionGroup& g = b->groups[group];
    for (int i = 0; i < g.fixtureCount && *count < TOURN_LISTMAX; i++) {
        // A group's fixtures lie next to each other: with firstFixture 12, the group's fourth is
        // index 15. The list stores these indices, and matches beyond TOURN_LISTMAX are left out.
        int k = g.firstFixture + i;
        if (k >= TOURN_FIXTURES)
            break;
        if (keep(b->fixtures[k]))
            list[(*count)++] = (uint16_t)k;
    }
    return *count;
}

// Turns a list position into a fixture, or null if the position or the stored index is out of
// range.
Fixture* listed(CompetitionBody* b, const uint16_t* list, uint16_t count, int i)
{
    if (i < 0 || i >= count || i >= TOURN_LISTMAX || list[i] >= TOURN_FIXTURES)
        return nullptr;
    return &b->fixtures[list[i]];
}

} // namespace

int TOURN_listRoundFixtures(Competition* record, int, int group, int day, int month, int year)
{
    CompetitionBody* b = &record->body;
    // The list lives in the body and is overwritten by the next call, so read it with
    // TOURN_getRoundFixture before listing again. The team list is separate and is not disturbed.
    return listgroup(b, group, b->roundList, &b->roundListCount, [=](const Fixture& f) {
        return FIX_day(f) == day && FIX_month(f) == month && FIX_year(f) == year;
    });
}

Fixture* TOURN_getRoundFixture(Competition* record, int, int i)
{
    return listed(&record->body, record->body.roundList, record->body.roundListCount, i);
}

int TOURN_listTeamFixtures(Competition* record, int, int group, int team)
{
    CompetitionBody* b = &record->body;
    return listgroup(b, group, b->teamList, &b->teamListCount,
                     [=](const Fixture& f) { return f.home == team || f.away == team; });
}

Fixture* TOURN_getTeamFixture(Competition* record, int, int i)
{
    return listed(&record->body, record->body.teamList, record->body.teamListCount, i);
}

int TOURN_getScheduleCount(const Competition* record, int)
{
    return record->body.scheduleCount;
}

Fixture* TOURN_getScheduledFixture(Competition* record, int, int i)
{
    const CompetitionBody& b = record->body;
    // i is a position in the schedule, whose entry is the fixture's index; both are checked.
    if (i < 0 || i >= b.scheduleCount || i >= TOURN_FIXTURES || b.schedule[i] >= TOURN_FIXTURES)
        return nullptr;
    return &record->body.fixtures[b.schedule[i]];
}

int TOURN_returnZero()
{
    return 0;
}

// ---- User-team records and player gains ----

void TOURN_resetUserTeams(const CompetitionSetup* setup)
{
    // Wipes tallies, honours and final positions along with the ids. Rows beyond the setup's teams
    // keep team 0.
    memset(tournstate.userTeams, 0, sizeof tournstate.userTeams);
    for (int i = 0; i < setup->userCount && i < TOURN_SEASONUSERS; i++)
        tournstate.userTeams[i].team = setup->userTeams[i];
}

int TOURN_findUserTeamRow(int team)
{
    // Unused rows hold team 0, so a search for 0 would otherwise find one of them and treat it as
    // a real team.
    if (team <= 0)
        return -1;
    for (int i = 0; i < TOURN_SEASONUSERS; i++)
        if (tournstate.userTeams[i].team == team)
            return i;
    return -1;
}

namespace {

// Shared by the getters below. A team without a row gives 0, which callers cannot tell from a true
// count of 0.
int field(int team, int (*get)(const UserTeamRecord&))
{
    const UserTeamRecord* r = userrow(team);
    return r ? get(*r) : 0;
}

int sethonour(int team, uint16_t bit)
{
    int i = TOURN_findUserTeamRow(team);
    if (i < 0)
        return 0;
    // The honour bits share this word with two six-bit tallies, so the bit is ORed in.
    // TOURN_resetUserTeams clears it again.
    tournstate.userTeams[i].wonSheets |= bit;
    return 1;
}

} // namespace

int TOURN_getWon(int team)
{
    // Wins are in bits 6-11 and another tally in bits 0-5, each at most 63. A word of 0x0142 holds
    // 5 wins and a lower tally of 2.
    return field(team, [](const UserTeamRecord& r) { return (int)fcdb_bits(r.wonSheets, 6, 6); });
}
int TOURN_getDrawn(int team)
{
    return field(team, [](const UserTeamRecord& r) { return (int)fcdb_bits(r.drawnLost, 0, 6); });
}
int TOURN_getLost(int team)
{
    return field(team, [](const UserTeamRecord& r) { return (int)fcdb_bits(r.drawnLost, 6, 6); });
}
int TOURN_getPlayed(int team)
{
    // Not stored but added up from the three results, so it follows them without an update of its
    // own.
    return TOURN_getWon(team) + TOURN_getDrawn(team) + TOURN_getLost(team);
}
int TOURN_getGoalsFor(int team)
{
    return field(team, [](const UserTeamRecord& r) { return (int)r.goalsFor; });
}
int TOURN_getGoalsAgainst(int team)
{
    return field(team, [](const UserTeamRecord& r) { return (int)r.goalsAgainst; });
}
int TOURN_getTeamTally2(int team)
{
    return field(team, [](const UserTeamRecord& r) { return (int)fcdb_bits(r.wonSheets, 0, 6); });
}
int TOURN_getTeamTally10(int team)
{
    return field(team, [](const UserTeamRecord& r) { return (int)r.shots; });
}
int TOURN_getTeamTally12(int team)
{
    return field(team, [](const UserTeamRecord& r) { return (int)r.shotsOnTarget; });
}
int TOURN_getTeamTally14(int team)
{
    return field(team, [](const UserTeamRecord& r) { return (int)r.yellow; });
}
int TOURN_getTeamTally15(int team)
{
    return field(team, [](const UserTeamRecord& r) { return (int)r.red; });
}
int TOURN_getTeamTally16(int team)
{
    return field(team, [](const UserTeamRecord& r) { return (int)r.fouls; });
}
int TOURN_getFinalPosition(int team)
{
    return field(team, [](const UserTeamRecord& r) { return (int)r.finalPosition; });
}
int TOURN_wonKnockout32(int team)
{
    return field(team, [](const UserTeamRecord& r) { return (r.wonSheets & HONOUR_KIND19) ? 1 : 0; });
}
int TOURN_wonKind17(int team)
{
    return field(team, [](const UserTeamRecord& r) { return (r.wonSheets & HONOUR_KIND17) ? 1 : 0; });
}
int TOURN_wonKnockout8(int team)
{
    return field(team, [](const UserTeamRecord& r) { return (r.wonSheets & HONOUR_KIND18) ? 1 : 0; });
}
int TOURN_wonSingleFinal(int team)
{
    return field(team, [](const UserTeamRecord& r) { return (r.wonSheets & HONOUR_KIND20) ? 1 : 0; });
}

int TOURN_setFinalPosition(int team, int position)
{
    int i = TOURN_findUserTeamRow(team);
    if (i < 0)
        return 0;
    // Stored in eight bits, so a position above 255 would lose its upper part.
    tournstate.userTeams[i].finalPosition = (uint8_t)position;
    return 1;
}
int TOURN_setWonKind19(int team)
{
    return sethonour(team, HONOUR_KIND19);
}
int TOURN_setWonKind17(int team)
{
    return sethonour(team, HONOUR_KIND17);
}
int TOURN_setWonKind18(int team)
{
    return sethonour(team, HONOUR_KIND18);
}
int TOURN_setWonKind20(int team)
{
    return sethonour(team, HONOUR_KIND20);
}

void TOURN_setCupEntrant(int i, int team)
{
    if (i == 0 || i == 1)
        tournstate.cupEntrants[i] = (uint16_t)team;
}

void TOURN_setChosenTeam(int team)
{
    // Read back by create as the second team of kind 20.
    tournstate.chosenTeam = (uint16_t)team;
}

int TOURN_getChosenTeam()
{
    return tournstate.chosenTeam;
}

int TOURN_isLeagueTeamId(int team)
{
    return team >= 1 && team <= 20 ? 1 : 0;
}

void TOURN_getPlayerGains(PlayerGains* out, int player)
{
    int n = gainscount();
    for (int i = 0; i < n; i++) {
        if (tournstate.gains[i].player == player) {
            *out = tournstate.gains[i];
            return;
        }
    }
    // A player without an entry still gets a usable result: all gains 0 and the id filled in,
    // ready to be changed and passed to TOURN_setPlayerGains.
    memset(out, 0, sizeof *out);
    out->player = (uint16_t)player;
}

// Replaces the player's entry or appends a new one, which keeps one entry per player. 0 means the
// table is full and the player was not in it; existing players can still be updated then.
int TOURN_setPlayerGains(const PlayerGains* gains)
{
    int n = gainscount();
    for (int i = 0; i < n; i++) {
        if (tournstate.gains[i].player == gains->player) {
            tournstate.gains[i] = *gains;
            return 1;
        }
    }
    if (n >= TOURN_GAINSMAX)
        return 0;
    tournstate.gains[n] = *gains;
    tournstate.gainsCount = (uint8_t)(n + 1);
    return 1;
}

int TOURN_sumPlayerGains(int player)
{
    PlayerGains g;
    TOURN_getPlayerGains(&g, player);
    int sum = 0;
    for (uint8_t b : g.gains)
        sum += (b & 15) + (b >> 4);
    return sum;
}

void TOURN_clearPlayerGains()
{
    // The entries themselves stay in memory, but the searches stop at the count and new entries
    // overwrite them from the start.
    tournstate.gainsCount = 0;
}

int TOURN_getSuspensionOption()
{
    return tournstate.suspensionOption;
}

int TOURN_getInjuryOption()
{
    return tournstate.injuryOption;
}

// ---- Outcome codes ----

int TOURN_getOutcomeCode(const CompactCompetition* compact, int i)
{
    if (!compact || i < 0 || i >= TOURN_OUTCOMEMAX)
        return 0;
    // Four two-bit codes to a byte, lowest bits first: outcome 6 is in byte 1, shifted by 4. An
    // index out of range also reads as 0.
    return (compact->outcomes[i / 4] >> (2 * (i % 4))) & 3;
}

void TOURN_writeOutcomeCode(CompactCompetition* compact, int i, int code)
{
    if (!compact || i < 0 || i >= TOURN_OUTCOMEMAX)
        return;
    int shift = 2 * (i % 4);
    uint8_t& b = compact->outcomes[i / 4];
    // Clears the two bits before writing, so a code can be replaced without touching its three
    // neighbours. For outcome 6 and code 2, the mask 0x30 is cleared and 0x20 set.
    b = (uint8_t)((b & ~(3 << shift)) | ((code & 3) << shift));
}

void TOURN_setOutcomeCode(Competition* record, int code)
{
    // Appends the next code, with the count kept in the record and the codes in the work area.
    // Once full, further codes are ignored.
    if (record->outcomesUsed >= TOURN_OUTCOMEMAX)
        return;
    TOURN_writeOutcomeCode(record->compact, record->outcomesUsed, code);
    record->outcomesUsed++;
}

// ---- Results grids ----

uint8_t* TOURN_gridCell(Competition* record, int grid, int home, int away)
{
    if (grid < 0 || grid > 1)
        return nullptr;
    // The team order is built on the first request, so that request needs the right slot to be
    // active and the met teams to be complete.
    if (!record->gridReady)
        sortgridteams(record);
    int h = FCDB_indexOfId((uint16_t)home, record->gridCount, record->gridTeams);
    int a = FCDB_indexOfId((uint16_t)away, record->gridCount, record->gridTeams);
    if (h < 0 || a < 0 || h >= TOURN_GRIDTEAMS || a >= TOURN_GRIDTEAMS)
        return nullptr;
    // One row per home team and one column per away team, so swapping the two teams gives the cell
    // of the reverse fixture.
    return record->grids[grid][a + TOURN_GRIDTEAMS * h];
}

int TOURN_getWinner(Competition* record, int group)
{
    CompetitionBody* b = &record->body;
    int g = group;
    if (b->stageType == STAGE_BRACKET && b->bracketCode >= 58 && b->bracketCode <= 62)
        g = (2 << (b->bracketCode - 58)) - 2;
    else if (b->stageType == STAGE_LEAGUE)
        g = 0;
    if (g < 0 || g >= TOURN_GROUPS)
        return 0;
    // Sorting first makes row 0 the winner, but it means this query changes the record's table.
    TOURN_sortTable(b, g);
    return b->groups[g].teamCount ? b->groups[g].table[0].team : 0;
}
