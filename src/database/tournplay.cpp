// Advancing a competition: play order, computer results and statistics,
// league tables and their tie-breaks, results grids.
#include "database/tournplay.h"

#include <algorithm>
#include <cstring>

#include "database/fcdb.h"
#include "database/fcdbstat.h"
#include "database/tournfix.h"
#include "database/tournstage.h"

// Moves a competition forward one fixture at a time. TOURN_pickNextFixture sets the current
// fixture and group on the body, a simulated or stored result is written into that fixture, and
// TOURN_recordResult carries it into the group's table, the ranking and the checks on user teams.
// Simulation, recording and the results grid work through that current fixture, so a pick must
// come before them. TOURN_advance loops over these steps until it meets a user fixture, a stage
// ends or the competition is finished. Random numbers are drawn from the record in a fixed order,
// which a replay depends on to reach the same results.
void (*tournresulthook)(const Competition* record, const Fixture* fixture);
void (*tournstagehook)(const Competition* record, int stage);

namespace {

// The count is capped at the array size, so loops over groups[] stay in bounds whatever the body
// holds.
int groupsof(const CompetitionBody* b)
{
    return b->groupCount > TOURN_GROUPS ? TOURN_GROUPS : b->groupCount;
}

int teamsof(const CompetitionGroup& g)
{
    return g.teamCount > TOURN_GROUPTEAMS ? TOURN_GROUPTEAMS : g.teamCount;
}

// TOURN_advance returns at once for a kind outside 4 to 22.
bool scheduledkind(int kind)
{
    return kind >= 4 && kind <= 22;
}

// Every group counted by the group count has played all its fixtures.
bool stagecomplete(const CompetitionBody* b)
{
    // A group without fixtures counts as complete, since 0 < 0 is false, and so does a body
    // without groups.
    for (int g = 0; g < groupsof(b); g++)
        if (b->groups[g].fixturesPlayed < b->groups[g].fixtureCount)
            return false;
    return true;
}

// A computer result entering the tables.
void playcomputer(Competition* r, Fixture* f)
{
    // The order matters. The simulation writes the goals that recording adds to the table, and it
    // tests for the group's last fixture before recording raises fixturesPlayed.
    TOURN_simulateResult(r, f);
    TOURN_recordResult(&r->body);
    TOURN_fillResultsGrid(r);
}

// Ends the replay once as many fixtures have been visited as the compact form counts. It is called
// after the fixture is played, so the fixture that reaches the count is still played as part of
// the replay.
void replayend(Competition* r)
{
    if (r->replay && r->compact && r->visited >= r->compact->visited)
        r->replay = 0;
}

// The stored result of a user fixture, in a replay.
void playstored(Competition* r, Fixture* f)
{
    // Stored results are taken in order, one per call. When none is left, the fixture keeps the
    // goals it has and is still recorded as played.
    if (r->compact && r->storedUsed < TOURN_STOREDMAX) {
        f->homeGoals = r->compact->stored[r->storedUsed][0];
        f->awayGoals = r->compact->stored[r->storedUsed][1];
        r->storedUsed++;
    }
    TOURN_recordResult(&r->body);
    TOURN_fillResultsGrid(r);
}

bool userteamqualified(const CompetitionBody* b)
{
    for (int i = 0; i < b->qualifierCount && i < TOURN_QUALIFIERS; i++)
        if (TOURN_isUserTeam(b, b->qualifiers[i].team))
            return true;
    return false;
}

// With no user teams there is nobody still in, so the answer is true.
bool alluserteamsout(const CompetitionBody* b)
{
    for (int i = 0; i < b->userCount && i < TOURN_USERTEAMS; i++)
        if (!b->userOut[i])
            return false;
    return true;
}

// The place of a team in the stage's user list; later than every user team
// when it is none.
int userplace(const CompetitionBody* b, int team)
{
    for (int i = 0; i < b->userCount && i < TOURN_USERTEAMS; i++)
        if (b->userTeams[i] == team)
            return i;
    return TOURN_USERTEAMS;
}

// A row's value by one tie-break code: of two rows, the one with the
// greater value is placed higher.
int tievalue(const CompetitionBody* b, const TableRow& a, int code)
{
    switch (code) {
    case TIE_GOALSFOR:
        return a.goalsFor;
    case TIE_HOMEGOALS:
        return a.homeGoals;
    case TIE_AWAYGOALS:
        return a.awayGoals;
    case TIE_AWAYGOALS2:
        // Doubling does not change which of two rows is greater, so this ranks rows the same way
        // as TIE_AWAYGOALS.
        return 2 * a.awayGoals;
    case TIE_DIFFERENCE:
        return a.goalsFor - a.goalsAgainst;
    case TIE_WINS:
        return a.won;
    case TIE_AWAYWINS:
        return a.wonAway;
    case TIE_HEADTOHEAD:
        return a.headToHead;
    case TIE_USERTEAM:
        // Negated because a greater value ranks higher: places 0 and 2 become 0 and -2, and a team
        // outside the list gets -TOURN_USERTEAMS, below both.
        return -userplace(b, a.team);
    // TIE_NONE and unknown codes give each row 0, so they separate nobody and the next code
    // decides.
    default:
        return 0;
    }
}

// A row's values by each of the group's tie-break codes in order.
struct TieValues {
    int v[TOURN_TIEBREAKMAX];
};

// Is a placed higher than c by the first tie-break that tells them apart?
bool better(const TieValues& a, const TieValues& c, int count)
{
    for (int k = 0; k < count; k++)
        if (a.v[k] != c.v[k])
            return a.v[k] > c.v[k];
    // Rows equal on all the values are not better than each other, so the sort does not swap them.
    return false;
}

// Looks at points, goal difference and goals scored, whatever tie-breaks the group itself uses.
// TOURN_sortTable finds its head-to-head runs with this.
bool level(const TableRow& a, const TableRow& c)
{
    return a.points == c.points && a.goalsFor - a.goalsAgainst == c.goalsFor - c.goalsAgainst &&
           a.goalsFor == c.goalsFor;
}

// Head-to-head wins of the teams in rows [from, to) among themselves.
void headtohead(CompetitionBody* b, CompetitionGroup& g, int from, int to)
{
    auto inrun = [&](uint16_t team) {
        for (int i = from; i < to; i++)
            if (g.table[i].team == team)
                return i;
        return -1;
    };
    // Counts a fixture when it is played and both its teams are in the run; a draw adds nothing.
    // The counts must be zero beforehand, and the rows must not move while counting, because teams
    // are found by their row index.
    for (int k = 0; k < g.fixtureCount && g.firstFixture + k < TOURN_FIXTURES; k++) {
        const Fixture& f = b->fixtures[g.firstFixture + k];
        if (!FIX_played(f))
            continue;
        int h = inrun(f.home);
        int a = h < 0 ? -1 : inrun(f.away);
        if (h < 0 || a < 0)
            continue;
        if (f.homeGoals > f.awayGoals)
            g.table[h].headToHead++;
        else if (f.awayGoals > f.homeGoals)
            g.table[a].headToHead++;
    }
}

// Squad places of a line-up: the keeper and the candidates of a simulated
// match (places 7-16 in order), the forwards being places 12-16.
struct Lineup {
    uint16_t keeper;
    uint16_t candidates[10];
    int count;
    int forwards;
};

Lineup lineupof(const TeamSheet& sheet)
{
    Lineup l{};
    // A sheet number of 3 or more falls back to the first sheet.
    const FormationSheet& s = sheet.sheets[sheet.currentSheet < 3 ? sheet.currentSheet : 0];
    if (s.places[0].used)
        l.keeper = s.places[0].playerId;
    for (int p = 7; p < TMNG_PLACES; p++) {
        if (!s.places[p].used || !s.places[p].playerId)
            continue;
        // Appending in place order puts the forwards last, which simulateside relies on when it
        // picks a scorer from the end of the list.
        l.candidates[l.count++] = s.places[p].playerId;
        if (p >= 12)
            l.forwards++;
    }
    return l;
}

// One side of a simulated match's statistics.
void simulateside(Competition* r, int team, int scored, int conceded, bool record)
{
    uint16_t squad[FCDB_SQUADMAX];
    TeamSheet sheet;
    Lineup l{};
    bool known = false;
    // Only the squad is read: the pick builds its own team view.
    int squadCount = record ? FCDB_getSquad(team, squad) : -1;
    // Without statistics to keep, or without a squad, the line-up stays empty and the players
    // picked below are all 0. The draws are still made.
    if (squadCount >= 0) {
        memset(&sheet, 0, sizeof sheet);
        known = TMNG_autoPickGuarded(&sheet, team, 0, 0) != 0;
        if (known)
            l = lineupof(sheet);
    }
    uint32_t n = (uint32_t)l.count;
    // From here the number of draws depends only on the goals scored, not on whether statistics
    // are kept: one for the booking, two per goal, one for the injury and 19 words, so 27 for a
    // side with three goals. Skipping any of them when nothing is kept would shift the results
    // that follow in a replay.
    uint32_t rb = TOURN_random(r);
    uint16_t booked = n ? l.candidates[rb % n] : 0;
    uint16_t scorers[255], assists[255];
    for (int k = 0; k < scored; k++) {
        uint32_t r1 = TOURN_random(r), r2 = TOURN_random(r);
        uint16_t s = 0, a = 0;
        // An odd r2 gives the goal to a forward if there is one. With 8 candidates of whom 3 are
        // forwards, r1 % 3 = 1 picks index 8 - 1 - 1 = 6. Otherwise r1 picks among all candidates.
        if (l.forwards && (r2 & 1))
            s = l.candidates[l.count - 1 - (int)(r1 % (uint32_t)l.forwards)];
        else if (n)
            s = l.candidates[r1 % n];
        if (n)
            a = l.candidates[r2 % n];
        scorers[k] = s;
        // Nobody assists his own goal; when both picks fall on the same player, the goal has no
        // assist.
        assists[k] = a == s ? 0 : a;
    }
    uint32_t ri = TOURN_random(r);
    uint16_t injured = 0;
    int length = 0;
    // One draw decides everything: whether there is an injury, who has it and its length. A
    // remainder of 0 or 1 gives length 1 and a remainder of 2 gives length 2.
    if (ri < 0xCCC && n) {
        injured = l.candidates[ri % n];
        length = ri % 3 ? (int)(ri % 3) : 1;
    }
    uint32_t words[19];
    for (uint32_t& w : words)
        w = TOURN_random(r);
    // Stored whether or not statistics are kept. The away side is simulated second, so its word is
    // the one that stays.
    r->seedCopy = words[0];
    if (!record || !known || team < 1 || team > 20)
        return;
    // Squad members who did nothing in the match are passed on too, which is how their suspensions
    // and injuries run down. The limit of 19 matches the words drawn above.
    for (int m = 0; m < squadCount && m < 19; m++) {
        uint16_t p = squad[m];
        int goals = 0, assisted = 0, yellows = 0, red = 0, clean = 0, saves = 0;
        for (int k = 0; k < scored; k++) {
            goals += scorers[k] == p;
            assisted += assists[k] == p;
        }
        if (p == l.keeper && p) {
            clean = conceded == 0;
            // Three bits give 0 to 7, so a keeper makes 2 to 9 saves; a word ending in binary 101
            // gives 7.
            saves = (int)(words[m] & 7) + 2;
        }
        if (p == booked && p) {
            // The booked player gets either one yellow or a red, never both.
            if (words[m] >= 0xCCC)
                yellows = 1;
            else
                red = 1;
        }
        // The rating 63 lies outside the range -4 to 59 that TOURN_recordPlayerMatch converts, so
        // it is stored as 0.
        TOURN_recordPlayerMatch(r, p, team, goals, yellows, red, p == injured && p ? length : 0, assisted, clean, saves,
                                63);
    }
}

} // namespace

// ---- Advancing ----

void TOURN_advance(Competition* record)
{
    CompetitionBody* b = &record->body;
    // After a stage ends in live play, waiting stays set and further calls do nothing until it is
    // cleared.
    if (!scheduledkind(record->kind) || record->waiting || record->finished || !b->stream)
        return;
    // The next stage is set up on the call after the one that ended the last stage. The setup can
    // itself finish the competition, hence the second test.
    if (record->setupPending) {
        TOURN_setupNextStage(b);
        record->setupPending = 0;
        if (record->finished)
            return;
    }
    if (!record->replay)
        record->advanceCount++;
    for (;;) {
        Fixture* f = TOURN_pickNextFixture(record);
        bool user = false;
        if (f) {
            // Packs stage, group and fixture into one number: stage 1, group 2, fixture 5 gives
            // 0x01020005. A user fixture left unplayed comes up again with the same key on the
            // next call and is not counted as visited twice.
            uint32_t key = (uint32_t)b->stagesCompleted << 24 | (uint32_t)b->currentGroup << 16 | b->currentFixture;
            if (key != record->lastKey) {
                record->lastKey = key;
                record->visited++;
                record->visited2++;
            }
            if (!FIX_user(*f)) {
                playcomputer(record, f);
                replayend(record);
            } else {
                // Set even if a replay plays the fixture right below, so one call passes at most
                // one user fixture.
                user = true;
                b->userFixtureMet = 1;
                if (!record->replay) {
                    // Marks the fixture as still to be played. The index is not moved on, so the
                    // slot can still take the final outcome.
                    TOURN_writeOutcomeCode(record->compact, record->outcomesUsed, OUTCOME_TOPLAY);
                } else {
                    // Any code other than simulate or stored leaves the fixture unplayed and the
                    // index where it is, so the replay stops here.
                    int code = TOURN_getOutcomeCode(record->compact, record->outcomesUsed);
                    if (code == OUTCOME_SIMULATE) {
                        record->outcomesUsed++;
                        playcomputer(record, f);
                        replayend(record);
                    } else if (code == OUTCOME_STORED) {
                        record->outcomesUsed++;
                        playstored(record, f);
                        replayend(record);
                    }
                }
            }
        }
        // Tested even if no fixture was found, so a stage without fixtures ends at once.
        bool complete = stagecomplete(b);
        bool ended = false;
        if (complete) {
            b->stageComplete = 1;
            // Must run before stagesCompleted goes up, because it reads that count as the index of
            // the stage being finished.
            TOURN_finishStage(record, b);
            b->stagesCompleted++;
            if (record->kind == 21)
                TOURN_restartStageCalendar(record);
            if (b->stagesCompleted >= b->stageCount)
                b->allStagesDone = 1;
            ended = true;
            if (tournstagehook)
                tournstagehook(record, b->stagesCompleted - 1);
        }
        if (b->allStagesDone)
            record->finished = 1;
        if (ended && !b->allStagesDone)
            break;
        // The loop goes round again only after a computer fixture in an unfinished competition;
        // pauseAfterSetup cuts it to a single pass.
        if (user || record->finished || b->pauseAfterSetup || !f) {
            b->pauseAfterSetup = 0;
            return;
        }
    }
    // A stage ended and more follow.
    if (b->qualificationTest == 2 && alluserteamsout(b)) {
        record->finished = 1;
        // Keeps TOURN_setupNextStage from stopping on the same test if TOURN_playToEnd reopens the
        // competition.
        b->endWhenAllOut = 0;
    }
    b->pauseAfterSetup = 0;
    record->setupPending = 1;
    // Uses the qualifier list as TOURN_finishStage left it; without a user team in it the
    // competition is over for the user.
    if (!userteamqualified(b))
        record->finished = 1;
    if (!record->replay)
        record->waiting = 1;
}

void TOURN_advanceAndSort(Competition* record)
{
    TOURN_advance(record);
    TOURN_buildSchedule(&record->body, 3);
}

void TOURN_playToEnd(Competition* record)
{
    CompetitionBody* b = &record->body;
    // Kept in the compact form, so a replay plays it to its end too.
    record->spareWord |= TOURN_PLAYEDTOEND;
    // Each turn sets the next stage up and plays it out; a stage count past
    // the stream's stages ends on an empty stage.
    for (int turn = 0; b->stagesCompleted < b->stageCount && turn < 256; turn++) {
        // Each of these flags would make TOURN_advance return early or finish again, so they are
        // all reset before every turn. The turn limit ends the loop even if the stage count stops
        // rising.
        record->waiting = 0;
        record->finished = 0;
        record->setupPending = 1;
        b->allStagesDone = 0;
        TOURN_advance(record);
    }
    if (scheduledkind(record->kind))
        TOURN_advanceAndSort(record);
}

// A group's fixtures are played in stored order, so only its first unplayed one is compared, and
// the smallest key wins. On equal keys the lower group goes first: keys 40, 35, 35 pick the second
// group.
Fixture* TOURN_pickNextFixture(Competition* record)
{
    CompetitionBody* b = &record->body;
    int best = -1, bestGroup = 0;
    uint32_t bestKey = 0;
    for (int gi = 0; gi < groupsof(b); gi++) {
        CompetitionGroup& g = b->groups[gi];
        if (g.fixturesPlayed >= g.fixtureCount)
            continue;
        int k = g.firstFixture + g.fixturesPlayed;
        g.nextFixture = g.fixturesPlayed;
        if (k >= TOURN_FIXTURES)
            continue;
        uint32_t key = TOURN_fixtureKey(&b->fixtures[k]);
        if (best < 0 || key < bestKey) {
            best = k;
            bestGroup = gi;
            bestKey = key;
        }
    }
    // Nothing is left to play, and the current fixture and group stay as they were.
    if (best < 0)
        return nullptr;
    b->currentFixture = (uint16_t)best;
    b->currentGroup = (uint16_t)bestGroup;
    record->current = &b->fixtures[best];
    return record->current;
}

// ---- Simulated results ----

int TOURN_strengthClass(int team)
{
    static const uint8_t table[][2] = {
        {9, 20},  {1, 19},  {4, 18},  {7, 17},  {16, 16}, {2, 15},  {8, 14},  {15, 13}, {19, 12}, {10, 11},
        {20, 10}, {11, 9},  {13, 8},  {6, 7},   {5, 6},   {17, 5},  {14, 4},  {18, 3},  {12, 2},  {3, 1},
        {21, 20}, {29, 19}, {36, 18}, {28, 17}, {38, 16}, {22, 15}, {27, 14}, {35, 12}, {30, 11}, {33, 10},
        {31, 9},  {37, 8},  {25, 7},  {32, 5},  {26, 4},  {24, 3},  {34, 2},  {23, 1},  {43, 20}, {50, 19},
    };
    for (const auto& row : table)
        if (row[0] == team)
            return row[1];
    // A team without a row gets 10, about the middle of the scale.
    return 10;
}

// With r from 0 to 99, the limits 40 and 60 give 40 draws, 19 wins for the lower class and 41 for
// the higher. The class difference is taken as 16 unsigned bits, so a home side stronger by even
// one class wraps to 65535 and gets 20 and 35; the last branch is for differences of 0, 1 and 2.
void TOURN_resultThresholds(int homeClass, int awayClass, int userGame, int* drawLimit, int* upperLimit)
{
    if (userGame) {
        *drawLimit = 40;
        *upperLimit = 60;
    } else if ((uint16_t)(awayClass - homeClass) >= 3) {
        *drawLimit = 20;
        *upperLimit = 35;
    } else {
        *drawLimit = 50;
        *upperLimit = 70;
    }
}

// The low bit picks between two losing scores: 0 or 1 up to 0xA000, 0 or 2 up to 0xF000, 1 or 3
// above that. The winner has one goal more, and small words add up to two: 0x0201 gives 1 and 4,
// 0xB001 gives 2 and 3. A draw uses the losing score for both sides.
void TOURN_scoresFromWord(uint32_t g, int* losing, int* winning)
{
    int s = g <= 0xA000 ? (int)(g & 1) : g <= 0xF000 ? 2 * (int)(g & 1) : 2 * (int)(g & 1) + 1;
    int w = s + 1;
    if (g < 0x1000)
        w++;
    if (g < 0x400)
        w++;
    *losing = s;
    *winning = w;
}

int TOURN_resultOutcome(int r, int drawLimit, int upperLimit, int lastOfGroup)
{
    int outcome = r < drawLimit ? 0 : (r > drawLimit && r < upperLimit) ? 1 : 2;
    // A draw here is turned into a win by the same r: 5 goes to the lower class, 25 to the higher.
    if (outcome == 0 && lastOfGroup)
        outcome = r < 10 ? 1 : 2;
    return outcome;
}

void TOURN_simulateResult(Competition* record, Fixture* fixture)
{
    CompetitionBody* b = &record->body;
    int hc = TOURN_strengthClass(fixture->home), ac = TOURN_strengthClass(fixture->away);
    int drawLimit, upper;
    int user = TOURN_isUserTeam(b, fixture->home) || TOURN_isUserTeam(b, fixture->away);
    TOURN_resultThresholds(hc, ac, user, &drawLimit, &upper);
    int r = (int)(TOURN_random(record) % 100);
    uint32_t g = TOURN_random(record);
    int s, w;
    TOURN_scoresFromWord(g, &s, &w);
    const CompetitionGroup* grp = b->currentGroup < TOURN_GROUPS ? &b->groups[b->currentGroup] : nullptr;
    // The fixture is not recorded yet, so the group's last one is found by adding 1 to the number
    // played.
    int outcome = TOURN_resultOutcome(r, drawLimit, upper, grp && grp->fixturesPlayed + 1 == grp->fixtureCount);
    bool homeLower = hc <= ac;
    if (outcome == 0) {
        fixture->homeGoals = fixture->awayGoals = (uint8_t)s;
    } else {
        // Outcome 1 is a win for the lower class. With home class 12 and away class 15, outcome 1
        // gives the home side the win and outcome 2 the away side.
        bool homeWins = (outcome == 1) == homeLower;
        fixture->homeGoals = (uint8_t)(homeWins ? w : s);
        fixture->awayGoals = (uint8_t)(homeWins ? s : w);
    }
    // Comes after the goals are set, because they decide how many draws the statistics take.
    TOURN_simulateStats(record, 1);
}

void TOURN_simulateStats(Competition* record, int recordFlag)
{
    const Fixture* f = TOURN_getCurrentFixture(record);
    if (!f)
        return;
    // A replay makes the same draws but writes no player statistics, so they are not added a
    // second time.
    bool keep = recordFlag && !record->replay;
    simulateside(record, f->home, f->homeGoals, f->awayGoals, keep);
    simulateside(record, f->away, f->awayGoals, f->homeGoals, keep);
}

int TOURN_recordPlayerMatch(Competition* record, int player, int team, int goals, int yellows, int red, int injury,
                            int assists, int cleanSheet, int saves, int rating)
{
    PlayerStatsView v;
    int index = FCDB_getPlayerStats(&v, player);
    if (v.banned)
        return 0;
    // A suspended or injured player sits this match out: each counter drops by one and whatever
    // was passed in for him is ignored.
    if (v.suspension || v.injury) {
        if (v.suspension)
            v.suspension--;
        if (v.injury)
            v.injury--;
        FCDB_putPlayerStats(&v, player, index);
        return 0;
    }
    int option = TOURN_getInjuryOption();
    // Option 0 turns injuries off, option 1 shortens them to one match, and other options allow up
    // to three.
    v.injury = (uint8_t)(option == 0 ? 0 : option == 1 ? (injury > 0 ? 1 : 0) : (injury > 3 ? 3 : injury));
    // Totals stop at their cap instead of wrapping: 2040 goals plus 10 gives 2047.
    auto add = [](int a, int b, int cap) { return std::min(std::max(a + b, 0), cap); };
    v.count = (uint16_t)add(v.count, goals, 2047);
    v.assists = (uint16_t)add(v.assists, assists, 1023);
    v.saves = (uint16_t)add(v.saves, saves, 1023);
    v.cleanSheets = (uint16_t)add(v.cleanSheets, cleanSheet, 31);
    // Stored upside down, so a rating of 6 becomes 53; values out of range become 0.
    v.rating = (uint8_t)(rating >= -4 && rating <= 59 ? 63 - (rating + 4) : 0);
    int kind = record->kind;
    // Cards lead to suspensions only in these kinds, but they are added to the totals in all of
    // them.
    if (kind == 4 || kind == 6 || kind == 22) {
        if (red || yellows >= 2) {
            // Seven would read back as a ban.
            int s = TOURN_getSuspensionOption();
            v.suspension = (uint8_t)(s > 6 ? 6 : s);
        }
        if (red && yellows == 1)
            yellows = 0;
    }
    v.yellow = (uint8_t)add(v.yellow, yellows, 15);
    v.red = (uint8_t)add(v.red, red, 15);
    // Worked out from the capped totals, not added up: 3 yellows and 1 red give 5.
    v.discipline = (uint8_t)(v.yellow + 2 * v.red);
    v.team = (uint16_t)team;
    FCDB_putPlayerStats(&v, player, index);
    return 1;
}

// ---- Results and tables ----

void TOURN_recordResult(CompetitionBody* body)
{
    Competition* r = body->owner;
    // An index outside the arrays leaves everything untouched.
    if (body->currentFixture >= TOURN_FIXTURES || body->currentGroup >= TOURN_GROUPS)
        return;
    Fixture& f = body->fixtures[body->currentFixture];
    CompetitionGroup& g = body->groups[body->currentGroup];
    // Call this once per fixture, after its goals are set; a second call would count the result
    // again.
    f.flags |= FIXTURE_PLAYED;
    g.fixturesPlayed++;
    r->fixturesRecorded++;
    body->fixturesRecorded++;
    TOURN_updateTable(&g, &f);
    r->goals = (uint16_t)(r->goals + f.homeGoals + f.awayGoals);
    // Sorted before the user teams are checked, because that check compares points with the rows
    // at given places.
    TOURN_sortTable(body, body->currentGroup);
    for (int i = 0; i < body->userCount && i < TOURN_USERTEAMS; i++)
        TOURN_checkUserTeamOut(body, 0, body->userTeams[i]);
    if (body->stageType == STAGE_BRACKET)
        TOURN_advanceBracket(body);
    if (tournresulthook)
        tournresulthook(r, &f);
}

void TOURN_updateTable(CompetitionGroup* group, const Fixture* f)
{
    TableRow* h = TOURN_findRow(group, f->home);
    TableRow* a = TOURN_findRow(group, f->away);
    // A team without a row has its result written to this spare row, so its opponent's row is
    // still updated.
    TableRow none{};
    if (!h)
        h = &none;
    if (!a)
        a = &none;
    if (f->homeGoals == f->awayGoals) {
        h->drawn++;
        a->drawn++;
        h->points = (int16_t)(h->points + group->drawPoints);
        a->points = (int16_t)(a->points + group->drawPoints);
    } else if (f->homeGoals > f->awayGoals) {
        h->won++;
        a->lost++;
        h->points = (int16_t)(h->points + group->winPoints);
        a->points = (int16_t)(a->points + group->lossPoints);
    } else {
        a->won++;
        a->wonAway++;
        h->lost++;
        a->points = (int16_t)(a->points + group->winPoints);
        h->points = (int16_t)(h->points + group->lossPoints);
    }
    h->played++;
    a->played++;
    h->goalsFor = (uint16_t)(h->goalsFor + f->homeGoals);
    h->goalsAgainst = (uint16_t)(h->goalsAgainst + f->awayGoals);
    a->goalsFor = (uint16_t)(a->goalsFor + f->awayGoals);
    a->goalsAgainst = (uint16_t)(a->goalsAgainst + f->homeGoals);
    h->homeGoals = (uint16_t)(h->homeGoals + f->homeGoals);
    a->awayGoals = (uint16_t)(a->awayGoals + f->awayGoals);
}

void TOURN_sortByRules(const CompetitionBody* body, CompetitionGroup* group)
{
    CompetitionGroup& g = *group;
    int n = teamsof(g);
    // First pass, by points alone. Rows with 4, 6, 6 points become 6, 6, 4, and the tie-breaks
    // below then decide only between the two on 6.
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            if (g.table[j].points > g.table[i].points)
                std::swap(g.table[i], g.table[j]);
    // The rows' tie-break values are worked out once, not in every
    // comparison, and move with their rows.
    int count = g.tieBreakCount < TOURN_TIEBREAKMAX ? g.tieBreakCount : TOURN_TIEBREAKMAX;
    TieValues values[TOURN_GROUPTEAMS];
    for (int i = 0; i < n; i++)
        for (int k = 0; k < count; k++)
            values[i].v[k] = tievalue(body, g.table[i], g.tieBreaks[k]);
    // The rows are in points order now and only rows on the same points
    // change places, so the rows level with row i are those right after it.
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n && g.table[j].points == g.table[i].points; j++)
            if (better(values[j], values[i], count)) {
                std::swap(g.table[i], g.table[j]);
                std::swap(values[i], values[j]);
            }
}

void TOURN_sortTable(CompetitionBody* body, int group)
{
    CompetitionGroup& g = body->groups[group];
    int n = teamsof(g);
    // The first sort must not see head-to-head counts left from an earlier call.
    for (int i = 0; i < n; i++)
        g.table[i].headToHead = 0;
    TOURN_sortByRules(body, &g);
    bool h2h = false;
    for (int k = 0; k < g.tieBreakCount && k < TOURN_TIEBREAKMAX; k++)
        h2h = h2h || g.tieBreaks[k] == TIE_HEADTOHEAD;
    if (!h2h)
        return;
    // Takes each run of neighbouring level rows. A run of one has nobody to compare with, and each
    // run is counted before any row moves again.
    for (int i = 0; i < n;) {
        int j = i + 1;
        while (j < n && level(g.table[i], g.table[j]))
            j++;
        if (j - i >= 2)
            headtohead(body, g, i, j);
        i = j;
    }
    // The second sort uses the new counts, at the place head-to-head has among the group's
    // tie-breaks.
    TOURN_sortByRules(body, &g);
}

void TOURN_fillResultsGrid(Competition* record)
{
    const CompetitionBody& b = record->body;
    if (b.stagesCompleted != 0 || record->kind == 21 || b.stageType != STAGE_LEAGUE)
        return;
    const Fixture* f = TOURN_getCurrentFixture(record);
    if (!f)
        return;
    uint8_t* cell = TOURN_gridCell(record, 0, f->home, f->away);
    // The third byte marks a filled cell, so a second match with the same home and away teams goes
    // into the second grid.
    if (cell && cell[2])
        cell = TOURN_gridCell(record, 1, f->home, f->away);
    if (!cell)
        return;
    cell[0] = f->homeGoals;
    cell[1] = f->awayGoals;
    cell[2] = 1;
}
