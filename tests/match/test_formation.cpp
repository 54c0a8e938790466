// Formations: the loader's refusals, the role caches, the computer's choice
// of shape, the set-up's takers and the tables through formcheck.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "match/form.h"
#include "match/pst.h"
#include "match/squad.h"
#include "match/stat.h"
#include "match/teamupd.h"
#include "teamfixture.h"
#include "testutil.h"

namespace {

// form_setprint takes a plain function pointer, so the text it is handed collects in this
// file-level string. A test clears it before each load to see that load's lines alone.
std::string printed;
void capture(const char* text) { printed += text; }

// Where an entry's name stands in the archive's directory.
size_t entryname(const std::vector<uint8_t>& a, const char* name)
{
    // n leaves out the terminator, but n + 1 bytes are compared, so a name that merely begins with
    // the wanted text is not a match. The loop's bound keeps that last byte inside the vector.
    size_t n = strlen(name);
    // The search starts past the archive's first 16 bytes, so no match can be at 0 and a return of
    // 0 can stand for "not found".
    for (size_t i = 16; i + n < a.size(); i++)
        if (!memcmp(&a[i], name, n + 1))
            return i;
    return 0;
}

// Overwrites four bytes in place, most significant first, the order in which the directory's
// numbers are stored. The caller must leave room for at + 3.
void setbe32(std::vector<uint8_t>& a, size_t at, uint32_t v)
{
    // The shift runs 24, 16, 8, 0. The value 16 is therefore written as 00 00 00 10.
    for (int i = 0; i < 4; i++)
        a[at + i] = (uint8_t)(v >> (24 - 8 * i));
}

}  // namespace

using FormationTest = TeamSetupTest;

// One way of damaging a good archive and what the loader must make of it.
struct LoadCase {
    const char* what;
    const char* entry;       // the entry changed
    int change;              // 0 rename it, 1 cut its size, 2 cut the image, 3 rename to .FMM
    // Compared directly with form_load's return value, and also picks which table pointers are
    // checked afterwards.
    int loads;
    const char* named;       // in the console line
};

// Each case damages one directory entry or the image's length and leaves the rest intact, so a
// refusal can be put down to that one change.
TEST_F(FormationTest, LoadRefusesAMissingOrShortEntry)
{
    const LoadCase cases[] = {
        {"a missing penalty table", "N83PK.FMT", 0, 0, "N83PK.FMT"},
        {"a short pull table", "N83DF.FMT", 1, 0, "N83DF.FMT"},
        {"an image cut short", "N83FK.FMT", 2, 0, "gen4tbls.t"},
        {"the other spelling", "N83AT.FMT", 3, 1, ""},
    };
    form_setprint(capture);
    for (const LoadCase& c : cases) {
        // A new archive for each case keeps one case's damage out of the next.
        std::vector<uint8_t> a = mkform_archive();
        size_t at = entryname(a, c.entry);
        ASSERT_NE(at, 0u) << c.what;
        // A directory entry holds its offset at name - 8, its size at name - 4 and then the name.
        // Changing the fifth letter turns N83PK.FMT into N83PX.FMT, the size is rewritten at at -
        // 4, and at + 6 is the first letter after the dot.
        if (c.change == 0)
            a[at + 4] = 'X';
        else if (c.change == 1)
            setbe32(a, at - 4, 16);
        else if (c.change == 2)
            a.resize(a.size() / 2);
        else
            memcpy(&a[at + 6], "FMM", 3);
        printed.clear();
        // The image only points at the vector's bytes, so the vector must stay alive and keep its
        // size while form_load reads it.
        const MatchImage image{a.data(), a.size()};
        EXPECT_EQ(form_load(&image), c.loads) << c.what;
        EXPECT_NE(printed.find(c.named), std::string::npos) << c.what << ": " << printed;
        // A refused load leaves no table half set: KO and the last checked slotPL pointer are null
        // even when the damaged entry was a different one, such as the penalty table.
        if (!c.loads) {
            EXPECT_EQ(formtables.KO, nullptr) << c.what;
            EXPECT_EQ(formtables.slotPL[16], nullptr) << c.what;
        } else {
            EXPECT_NE(formtables.AT, nullptr) << c.what;
        }
    }
    form_setprint(nullptr);
}

// form_getrolepos answers from the cache and queues a recalculation when its inputs change, while
// form_refreshcache works the queue off. form_calcrolepos calculates directly and so gives the
// reference values here.
TEST_F(FormationTest, TheCacheQueuesAChangeOnceAndKeepsTheOldPointUntilItsTurn)
{
    initboth();
    // Empties the cache first, because the counts below are absolute and a request left over would
    // spoil them.
    form_resetcache();
    PlayerRecord* p = team(0)->players[5];
    const uint32_t slot = p->roleSlot;
    RoleFunc f = form_rolefunc(ROLE_OPENPLAY);
    RoleCache& a = rolecaches[0][0];
    // The queue is a ring. FORM_SLOTS is added before the subtraction so that a write index that
    // has wrapped does not give a negative count: write 0 and read FORM_SLOTS - 1 gives 1. A
    // completely full ring would read as 0, like an empty one.
    auto queued = [&] { return (a.queueWrite + FORM_SLOTS - a.queueRead) % FORM_SLOTS; };
    auto drain = [&] {
        // One refresh per slot is enough to empty the ring even if a call settles just one entry.
        for (int i = 0; i < FORM_SLOTS; i++)
            form_refreshcache(0);
    };

    PitchPoint got{};
    // The first request finds nothing cached. Only the queueing is checked here, as the point is
    // not settled until the queue has been drained.
    form_getrolepos(f, p, &got, 100, 0);
    EXPECT_EQ(queued(), 1u);
    drain();
    PitchPoint want{};
    // The direct calculation must get the same zone, level and last argument as the cached
    // request, or the comparison would be between two different questions.
    form_calcrolepos(ROLE_OPENPLAY, p, &want, 100, form_level(p, 0), 0);
    form_getrolepos(f, p, &got, 100, 0);
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.z, want.z);
    // Asked again with the same inputs: the same point, nothing queued.
    for (int i = 0; i < 2; i++) {
        // Starts at zero on each pass, so a match shows that the call really wrote the point.
        PitchPoint again{};
        form_getrolepos(f, p, &again, 100, 0);
        EXPECT_EQ(again.x, want.x);
        EXPECT_EQ(again.z, want.z);
        EXPECT_EQ(queued(), 0u);
    }
    // Another zone: queued once, and the old point given until it is done.
    PitchPoint moved{}, far{};
    form_calcrolepos(ROLE_OPENPLAY, p, &far, 280, form_level(p, 0), 0);
    // If both zones gave the same z, the checks below could not tell the old point from the new
    // one.
    ASSERT_NE(far.z, want.z);
    // Asked twice before any refresh: the second request must see that the entry is already
    // waiting and not queue it again.
    form_getrolepos(f, p, &moved, 280, 0);
    form_getrolepos(f, p, &moved, 280, 0);
    EXPECT_EQ(queued(), 1u);
    EXPECT_EQ(moved.z, want.z);
    // State 2 is what an entry holds while its recalculation waits in the queue.
    EXPECT_EQ(rolecacheentries[0][0][slot].state, 2);
    drain();
    // Only after the drain does the same request give the new zone's point, and having nothing
    // left to change it queues nothing.
    form_getrolepos(f, p, &moved, 280, 0);
    EXPECT_EQ(moved.z, far.z);
    EXPECT_EQ(queued(), 0u);
}

// A player in the wall has been placed already, so the restart role must leave the caller's point
// alone. The point is therefore both input and output, and has to be filled in before the call.
TEST_F(FormationTest, AWallMemberKeepsThePointItWasGiven)
{
    initboth();
    PlayerRecord* p = team(1)->players[4];
    p->state = PST_WALL;
    // Distinct values for x and z, so that a point overwritten or with its axes swapped would
    // show.
    PitchPoint at{123, 0, 456};
    form_calcrolepos(ROLE_RESTARTPOS, p, &at, -1, 64, 0);
    EXPECT_EQ(at.x, 123);
    EXPECT_EQ(at.z, 456);
}

// Both teams are checked with each side kicking, since the kicking side's places differ from the
// other's. No player may stand nearer than 16 units to the halfway line at z = 0.
TEST_F(FormationTest, KickOffPlacesStayInTheTeamsHalf)
{
    initboth();
    matchstate.phase = PHASE_KICKOFF;
    for (int kicker = 0; kicker < 2; kicker++) {
        matchstate.restartTeam = kicker;
        for (int t = 0; t < 2; t++)
            for (uint32_t i = 0; i < team(t)->playerCount; i++) {
                PitchPoint at{};
                form_calcrolepos(ROLE_KICKOFFPOS, team(t)->players[i], &at, -1, 64, 0);
                // A team whose end is 1 has its own half at positive z, and the other team has
                // negative z.
                if (team(t)->end == 1) {
                    EXPECT_GE(at.z, 16) << t << " " << i;
                } else {
                    EXPECT_LE(at.z, -16) << t << " " << i;
                }
            }
    }
}

// The second half's places are the first half's turned about the centre
// spot: x and z both change sign, for every role that places by the table.
TEST_F(FormationTest, AtTheOtherEndEveryPlaceIsMirrored)
{
    initboth();
    struct Case {
        const char* what;
        int role;
        int32_t phase;
    } cases[] = {
        {"open play", ROLE_OPENPLAY, PHASE_OPENPLAY},
        {"kick-off", ROLE_KICKOFFPOS, PHASE_KICKOFF},
        {"free kick", ROLE_RESTARTPOS, PHASE_FREEKICK},
        {"penalty", ROLE_PENALTYPOS, PHASE_PENALTY},
    };
    // Both entries get the same zone, so the places do not depend on which one is read for a team.
    matchball.restartZone[0] = matchball.restartZone[1] = 37;
    for (const Case& c : cases) {
        matchstate.phase = c.phase;
        // Team 0 restarts in every case, so the loop over the teams covers both the side taking
        // the restart and the side facing it.
        matchstate.restartTeam = 0;
        for (int t = 0; t < 2; t++)
            for (uint32_t i = 0; i < team(t)->playerCount; i++) {
                PlayerRecord* p = team(t)->players[i];
                const uint32_t end = team(t)->end;
                // The restart's spot has to be mirrored along with the end. With the spot left at
                // z = 2000, a role that places players around it could not come out as the exact
                // negative.
                matchball.restartSpot = {0, 0, 2000};
                PitchPoint first{}, second{};
                form_calcrolepos(c.role, p, &first, 100, 64, 0);
                team(t)->end = 1 - end;
                matchball.restartSpot = {0, 0, -2000};
                form_calcrolepos(c.role, p, &second, 100, 64, 0);
                // The end is put back before the next player, otherwise every second player would
                // be measured with the two ends exchanged.
                team(t)->end = end;
                EXPECT_EQ(second.x, -first.x) << c.what << ": team " << t << " player " << i;
                EXPECT_EQ(second.z, -first.z) << c.what << ": team " << t << " player " << i;
            }
    }
}

// The computer's shapes hold exactly the players on the pitch.
struct ChooseCase {
    // Here behind is the number of goals the other side has scored against none, so 0 means level.
    int formation, players, behind;
    uint8_t want[5];   // {} when only the count is checked
    bool exact;
};

// Removing players must shrink the shape to fit. Formation 3 with seven left gives 1-0-2-2-2,
// which adds up to 7 with the goalkeeper counted in the first line.
TEST_F(FormationTest, TheComputersShapeHoldsThePlayersLeft)
{
    initboth();
    const ChooseCase cases[] = {
        {0, 7, 0, {1, 0, 2, 2, 2}, true},
        {3, 7, 1, {1, 0, 2, 2, 2}, true},
        {14, 5, 0, {1, 0, 1, 1, 2}, true},
        {14, 4, 0, {1, 0, 2, 1, 0}, true},
        {8, 8, 1, {1, 0, 3, 1, 3}, true},   // the empty slot-1 line gives nobody
        {9, 9, 1, {}, false},
    };
    for (const ChooseCase& c : cases) {
        TeamRecord& tm = *team(0);
        // With no human players the side is the computer's, so form_choose starts from
        // cpuFormation and not from the sheet's own counts.
        tm.humanCount = 0;
        tm.cpuFormation = c.formation;
        tm.playerCount = (uint32_t)c.players;
        matchlog.score[0] = 0;
        matchlog.score[1] = c.behind;
        form_choose(0);
        // The shape is written into the current sheet, so it is looked up after form_choose has
        // run.
        const uint8_t* got = tm.sheet.sheets[tm.sheet.currentSheet].counts;
        int sum = got[0] + got[1] + got[2] + got[3] + got[4];
        EXPECT_EQ(sum, c.players) << c.formation << "/" << c.players;
        // The total is checked for every case, the spread over the lines only where it is given.
        if (c.exact) {
            EXPECT_EQ(memcmp(got, c.want, 5), 0) << c.formation << "/" << c.players;
        }
    }
    // Every formation, ahead or behind, from 11 down to 8.
    for (int f = 0; f < FORM_BUILTIN; f++)
        for (int n = 8; n <= 11; n++)
            for (int behind = 0; behind < 2; behind++) {
                TeamRecord& tm = *team(0);
                tm.cpuFormation = f;
                tm.playerCount = (uint32_t)n;
                matchlog.score[1] = behind;
                form_choose(0);
                const uint8_t* got = tm.sheet.sheets[tm.sheet.currentSheet].counts;
                // Formation 14 is a five-man shape, 1-0-1-1-2, and cannot grow: with eight to
                // eleven players it still holds 5. Every other formation must come to exactly n.
                EXPECT_EQ(got[0] + got[1] + got[2] + got[3] + got[4], f == 14 ? 5 : n) << f << "/" << n;
            }
    // The log is shared state, so the goal is taken away again.
    matchlog.score[1] = 0;
}

// Exactly one player of the kicking side gets each of the two kick-off states and none of the
// other side does. restartTaker must be the first of the pair, not the second.
TEST_F(FormationTest, TheKickOffGivesTheKickingSideItsTwoTakers)
{
    initboth();
    matchstate.phase = PHASE_KICKOFF;
    matchstate.restartTeam = 1;
    matchball.restartSpot = pitchgeom.centreSpot;
    team_setupphase(0);
    team_setupphase(1);
    int first = 0, second = 0, other = 0;
    for (uint32_t i = 0; i < team(1)->playerCount; i++) {
        // Each comparison adds 1 when it holds, so the sums count players and would expose a
        // duplicate taker.
        first += team(1)->players[i]->state == PST_KICKOFF;
        second += team(1)->players[i]->state == PST_KICKOFFSECOND;
    }
    for (uint32_t i = 0; i < team(0)->playerCount; i++)
        other += team(0)->players[i]->state == PST_KICKOFF || team(0)->players[i]->state == PST_KICKOFFSECOND;
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(other, 0);
    ASSERT_NE(team(1)->restartTaker, nullptr);
    EXPECT_EQ(team(1)->restartTaker->state, (uint32_t)PST_KICKOFF);
}

// The goalkeeper normally takes a goal kick. With nobody in goal the set-up must still name a
// taker and put him in the goal-kick state.
TEST_F(FormationTest, AGoalKickWithoutAKeeperGoesToTheNearestPlayer)
{
    initboth();
    PlayerRecord* keeper = team_goalkeeper(team(0));
    ASSERT_NE(keeper, nullptr);
    // Both slot numbers are changed, so that neither of them still marks him as the goalkeeper.
    keeper->slot = keeper->roleSlot = 3;   // nobody in goal any more
    matchstate.phase = PHASE_GOALKICK;
    matchstate.restartTeam = 0;
    // The spot lies in the team's own half, whose sign follows its end.
    matchball.restartSpot = {0, 0, team(0)->end == 1 ? 2400 : -2400};
    team_setupphase(0);
    ASSERT_NE(team(0)->restartTaker, nullptr);
    EXPECT_EQ(team(0)->restartTaker->state, (uint32_t)PST_GOALKICK);
}

// formcheck passes on the generated tables and names the formation when a
// kick-off place is moved over halfway.
TEST(FormCheck, NamesTheFormationWhenAKickOffPlaceCrossesHalfway)
{
    testutil::TempDir dir;
    std::vector<uint8_t> a = mkform_archive();
    size_t at = entryname(a, "N83KO.FMT");
    ASSERT_NE(at, 0u);
    // Reads the table's start from the big-endian offset that stands eight bytes before the name,
    // so the change below hits the table's own bytes.
    uint32_t offset = (uint32_t)a[at - 8] << 24 | a[at - 7] << 16 | a[at - 6] << 8 | a[at - 5];
    // Slot 14, the kicking side's pair: z well over halfway.
    a[offset + 4 * 14 + 1] = (uint8_t)(int8_t)40;
    std::string file = dir.path + "/moved.t";
    FILE* f = fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(a.data(), 1, a.size(), f);
    // Closed before the tool is started, because buffered bytes might not have reached the file
    // yet.
    fclose(f);
    std::string cmd = std::string(KESTO_BIN_DIR) + "/formcheck " + file;
    // The pipe carries the tool's standard output only.
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    // Read to the end before pclose: closing early could break the tool's pipe and change the exit
    // status checked below.
    while (fgets(buf, sizeof buf, p))
        out += buf;
    int rc = pclose(p);
    EXPECT_NE(rc, 0);
    EXPECT_NE(out.find("formation00-11441: FAIL kick-off"), std::string::npos) << out;
    // Slot 14 is moved for the whole table, yet only formations that use that slot may fail.
    EXPECT_NE(out.find("formation14-10112: ok"), std::string::npos) << "formation 14 has no slot 14: " << out;
}

// ---- Shapes by score and time, and the support links ----

// The computer's late-game move of one player between lines.
struct LateCase {
    const char* what;
    int formation;
    int32_t kind;       // period kind
    int32_t left;       // periodLength - periodSeconds
    int score0, score1;
    int32_t matchtype;
    uint8_t want[5];
};

// The cases sit on both sides of each limit. A leading side moves a player with 17999 left but not
// with 18000, and a side behind moves one at 3600 but not at 3601.
TEST_F(FormationTest, TheLateGameMoves)
{
    const LateCase cases[] = {
        {"leading with 17999 left: a midfielder drops back", 5, PERIOD_SECOND, 17999, 1, 0, 0, {1, 0, 5, 3, 2}},
        {"leading with 18000 left: no move yet", 5, PERIOD_SECOND, 18000, 1, 0, 0, {1, 0, 4, 4, 2}},
        {"leading in the first half: no move", 5, PERIOD_FIRST, 100, 1, 0, 0, {1, 0, 4, 4, 2}},
        {"leading with three up: an attacker drops back", 4, PERIOD_SECOND, 100, 2, 0, 0, {1, 1, 4, 3, 2}},
        {"leading, the back line full with the sweeper: into midfield", 0, PERIOD_SECOND, 100, 1, 0, 0,
         {1, 1, 4, 4, 1}},
        {"leading, five in midfield: one to defence", 9, PERIOD_SECOND, 100, 1, 0, 0, {1, 0, 5, 4, 1}},
        {"behind with 3600 left: a defender goes up", 5, PERIOD_SECOND, 3600, 0, 1, 0, {1, 0, 3, 4, 3}},
        {"behind with 3601 left: not yet", 5, PERIOD_SECOND, 3601, 0, 1, 0, {1, 0, 4, 4, 2}},
        {"behind, the sweeper alone in his line: a defender goes", 0, PERIOD_SECOND, 10, 0, 2, 0, {1, 1, 3, 4, 2}},
        {"level late on: no move", 5, PERIOD_SECOND, 10, 1, 1, 0, {1, 0, 4, 4, 2}},
        {"a decided match: no move", 5, PERIOD_SECOND, 100, 1, 0, MATCHTYPE_DECIDED, {1, 0, 4, 4, 2}},
    };
    for (const LateCase& c : cases) {
        // Teams are set up anew, so a shape moved in one case is not the starting point of the
        // next.
        initboth();
        TeamRecord& tm = *team(0);
        tm.humanCount = 0;
        tm.cpuFormation = c.formation;
        tm.playerCount = 11;
        matchsettings.matchtype = c.matchtype;
        matchclock.periodKind = c.kind;
        matchclock.periodLength = 27000;
        // The clock counts upwards, so the time left is turned round: 3600 left of 27000 means
        // 23400 gone.
        matchclock.periodSeconds = 27000 - c.left;
        matchlog.score[0] = c.score0;
        matchlog.score[1] = c.score1;
        form_choose(0);
        const uint8_t* got = tm.sheet.sheets[tm.sheet.currentSheet].counts;
        EXPECT_EQ(memcmp(got, c.want, 5), 0) << c.what << ": " << (int)got[0] << (int)got[1] << (int)got[2]
                                             << (int)got[3] << (int)got[4];
        // Chosen again: still one move, not two.
        form_choose(0);
        // A second choice must start from the formation again and not from the shape already
        // moved. The pointer still looks into the same sheet, so it sees what the second call
        // wrote.
        EXPECT_EQ(memcmp(got, c.want, 5), 0) << c.what << ", chosen again";
    }
    matchlog.score[0] = matchlog.score[1] = 0;
    matchsettings.matchtype = 0;
}

// A human side's own shape with the computer's rules: lines raised to
// their minimum counts and the raise taken back from lines with players to
// spare.
struct MinimumCase {
    const char* what;
    uint8_t sheet[5];
    int behind;
    uint8_t want[5];
};

// Short lines are filled first and the surplus is then taken from lines above their minimum. From
// 1-1-5-4-0 the attack rises to 2, making 13 players, and the defence pays two, giving 1-1-3-4-2
// and 11 again.
TEST_F(FormationTest, MinimumLineCountsAreRaisedAndPaidFor)
{
    const MinimumCase cases[] = {
        {"nothing below its minimum", {1, 1, 3, 3, 3}, 0, {1, 1, 3, 3, 3}},
        {"two forwards short: paid by the defence", {1, 1, 5, 4, 0}, 0, {1, 1, 3, 4, 2}},
        {"a midfielder short: paid by the attack, the sweeper kept", {1, 1, 3, 1, 5}, 0, {1, 1, 3, 2, 4}},
        {"behind, no forward: paid by midfield", {1, 0, 5, 5, 0}, 1, {1, 0, 5, 4, 1}},
        {"nobody to spare: the raised shape stays", {1, 0, 3, 2, 1}, 0, {1, 0, 3, 2, 2}},
    };
    for (const MinimumCase& c : cases) {
        initboth();
        TeamRecord& tm = *team(0);
        // A human player together with the all-computer flag is the combination under test: the
        // shape comes from the sheet, the minimum counts from the computer's rules.
        tm.humanCount = 1;
        matchteamsetup[0].allComputer = 1;
        tm.playerCount = 11;
        matchlog.score[0] = 0;
        matchlog.score[1] = c.behind;
        // A reference into the live sheet: the counts written here are form_choose's input, and
        // its result is read back from the same place.
        FormationSheet& fs = tm.sheet.sheets[tm.sheet.currentSheet];
        memcpy(fs.counts, c.sheet, 5);
        form_choose(0);
        EXPECT_EQ(memcmp(fs.counts, c.want, 5), 0) << c.what << ": " << (int)fs.counts[0] << (int)fs.counts[1]
                                                   << (int)fs.counts[2] << (int)fs.counts[3] << (int)fs.counts[4];
    }
    // Without the all-computer flag the sheet's shape is kept as it is.
    initboth();
    TeamRecord& tm = *team(0);
    tm.humanCount = 1;
    matchteamsetup[0].allComputer = 0;
    FormationSheet& fs = tm.sheet.sheets[tm.sheet.currentSheet];
    // The same shape that is altered above when the flag is set, so only the flag can account for
    // the difference.
    const uint8_t odd[5] = {1, 1, 5, 4, 0};
    memcpy(fs.counts, odd, 5);
    form_choose(0);
    EXPECT_EQ(memcmp(fs.counts, odd, 5), 0);
    matchlog.score[1] = 0;
}

// Support links of a 4-4-2 (1-0-4-4-2: slots 0, 2, 3, 5, 6, 7, 8, 10, 11,
// 13, 15), worked by hand from the partner tables and fallback chains.
struct LinkCase {
    int style;
    int slot;
    int want[4];   // partner slots, -1 none
};

// A partner slot that is empty is replaced by the next usable one in its chain, passing over the
// player himself and partners already taken. When the chain runs out, the link stays empty.
TEST_F(FormationTest, FourFourTwoLinks)
{
    const LinkCase cases[] = {
        {0, 0, {-1, 6, 2, -1}},
        {0, 2, {8, 3, 7, -1}},
        {0, 3, {8, 5, 2, -1}},     // 4 empty: its chain gives 5
        {0, 5, {10, 6, 3, -1}},    // 4 empty: 3
        {0, 6, {10, 11, 5, -1}},
        {0, 7, {8, 3, 2, 5}},
        {0, 8, {10, 5, 2, 3}},     // 9 empty: 10; 4 empty: 5
        {0, 10, {8, 6, 3, 5}},     // 9's chain: 10 is himself, then 8
        {0, 11, {10, 6, 5, 3}},    // 4's chain: 5 is taken, then 3
        {0, 13, {-1, 10, 7, 8}},
        {0, 15, {-1, 11, 8, 10}},
        {1, 7, {13, 8, -1, 3}},    // 12 empty; its chain: 13 taken, 7 himself, 8 taken, then the end
        {3, 13, {-1, 15, 7, 8}},   // 14 empty: 15; 12 empty: 13 is himself, then 7
        {3, 15, {-1, 10, 13, 5}},  // 16 empty: 15 himself, 9 empty, 10; 10 then taken: 5
    };
    const uint32_t slots[11] = {0, 2, 3, 5, 6, 7, 8, 10, 11, 13, 15};
    for (const LinkCase& c : cases) {
        TeamRecord& tm = *team(0);
        tm.playerCount = 11;
        // Every case gets the same eleven slots. Only the style changes which partners are looked
        // for.
        for (int i = 0; i < 11; i++)
            tm.players[i]->slot = slots[i];
        tm.style = (uint32_t)c.style;
        team_buildlinks(&tm);
        for (int k = 0; k < 4; k++) {
            // Links hold indexes into players, with 255 for none, while the cases give slots.
            // Index 6, for example, is the player in slot 8.
            uint8_t index = tm.links[c.slot][k];
            int got = index == 255 ? -1 : (int)tm.players[index]->slot;
            EXPECT_EQ(got, c.want[k]) << "style " << c.style << " slot " << c.slot << " link " << k;
        }
    }
    // The ordered list walks attack to defence.
    const uint32_t order[11] = {13, 15, 8, 10, 7, 11, 6, 2, 5, 3, 0};
    // The list comes from the last build above. Within a line it is not in slot order: midfield
    // runs 8, 10, 7, 11.
    for (int i = 0; i < 11; i++) {
        ASSERT_NE(team(0)->orderedPlayers[i], nullptr);
        EXPECT_EQ(team(0)->orderedPlayers[i]->slot, order[i]) << i;
    }
}
