// Squads: the request table, swaps and substitutions, the substitute's
// choice, the allowance and sendings-off, on two invented sides (members
// 0..10 start in a 1-0-4-4-2, the bench 11..17 has position codes
// 0, 4, 9, 14, 3, 8, 12).
#include <gtest/gtest.h>

#include <cstring>

#include "match/form.h"
#include "match/ref.h"
#include "match/squad.h"
#include "match/stat.h"
#include "teamfixture.h"

namespace {

// The first bench member, the one with position code 0.
constexpr int kBenchKeeper = 11;

// The on-pitch record that plays a squad member, or null.
PlayerRecord* recordof(int t, int member)
{
    // Only the first playerCount records are searched. A player sent off is moved behind them, so
    // he is not found any more.
    TeamRecord& tm = matchteams[t];
    for (uint32_t i = 0; i < tm.playerCount; i++)
        if (tm.players[i]->ratings && tm.players[i]->ratings->squadIndex == member)
            return tm.players[i];
    return nullptr;
}

// The sheet slot that names a member, -1 when none does.
int slotof(const FormationSheet& fs, int member)
{
    // The used flag is tested as well as the number, so an id standing in an unused place doesn't
    // count as a match.
    for (int s = 0; s < FORM_SLOTS; s++)
        if (fs.places[s].used && fs.places[s].playerId == member)
            return s;
    return -1;
}

}  // namespace

class SquadTest : public TeamSetupTest {
protected:
    // Sets up both sides from the beginning. Tests call it again for each case of a table, so
    // requests and replaced marks from the last case are gone.
    void start(int allowance)
    {
        matchsettings.subsallowed = allowance;
        // Any time after second 0 would do: stat_markreplaced ignores a change before the match
        // clock has started.
        matchclock.matchSeconds = 600;
        stat_init();   // a replaced player is marked only once the match runs
        initboth();
    }
    // Returns the live record, not a copy, so a test sees later changes; a snapshot has to be
    // copied by hand.
    static SquadRecord& sq(int t) { return squads[t]; }
};

TEST_F(SquadTest, TheElevenStandInSheetOrder)
{
    start(3);
    for (int i = 0; i < TEAM_PLAYERS; i++) {
        // Three views of the same list: who is on the pitch, who will be after the agreed changes,
        // and who has been asked for. With nothing asked they are equal, and list place i holds
        // member i.
        EXPECT_EQ(sq(0).current[i], i);
        EXPECT_EQ(sq(0).committed[i], i);
        EXPECT_EQ(sq(0).requested[i], i);
        EXPECT_EQ(matchteams[0].players[i]->ratings->squadIndex, i);
    }
    EXPECT_EQ(matchteams[0].players[0]->slot, 0u);
    // List place 0 is the keeper's.
    EXPECT_EQ(matchteams[0].keeperWithBall, matchteams[0].players[0]);
    EXPECT_EQ(squad_subsleft(0), 3);
}

// squad_checkchange's codes and kinds, each case from a fresh squad with
// the set-up its comment names.
struct RequestCase {
    const char* what;
    int before;     // 0 none, 1 request 5 -> 12, 2 request and agree it, 3 member 12 replaced,
                    // 4 no substitutions left, 5 member 5 booked in a foul
    int a, b;
    // A code of 0 means allowed. The kind then says what the request amounts to; a refusal has
    // kind 0.
    int code, kind;
};

TEST_F(SquadTest, TheRequestTable)
{
    const RequestCase cases[] = {
        {"a member with himself", 0, 5, 5, SQUADR_BADREQUEST, 0},
        {"a member outside the squad", 0, 5, 18, SQUADR_BADREQUEST, 0},
        {"two players on the pitch swap at once", 0, 1, 5, 0, SQUADK_SWAP},
        {"a player off, a bench member on", 0, 5, 12, 0, SQUADK_ADD},
        {"the same asked the other way round", 0, 12, 5, 0, SQUADK_ADD},
        {"two bench members: checked only", 0, 12, 13, 0, SQUADK_CHECK},
        {"no substitutions left", 4, 5, 12, SQUADR_NOSUBS, 0},
        {"a bench member who may not play", 3, 5, 12, SQUADR_CANNOTPLAY, 0},
        {"a booked player in the foul", 5, 5, 12, SQUADR_BOOKED, 0},
        {"the request undone", 1, 12, 5, 0, SQUADK_REMOVE},
        {"the player asked off, with another", 1, 5, 13, 0, SQUADK_CHECK},
        {"the agreed substitute again", 2, 12, 13, SQUADR_PENDING, 0},
        {"the player on his way off again", 2, 5, 13, SQUADR_PENDING, 0},
    };
    for (const RequestCase& c : cases) {
        // Case 4 gets its empty allowance from here, the other set-ups keep three.
        start(c.before == 4 ? 0 : 3);
        // Phase and foul record are put back for each case, since set-up 5 changes both and the
        // booked-player refusal depends on them.
        matchstate.phase = PHASE_OPENPLAY;
        foulrecord = FoulRecord{};
        if (c.before == 1 || c.before == 2) {
            ASSERT_EQ(squad_makechange(0, 5, 12), 1) << c.what;
        }
        // Turns the request 5 -> 12 into an agreed change, which can no longer be undone or
        // altered and gives SQUADR_PENDING.
        if (c.before == 2) {
            ASSERT_EQ(squad_applychanges(0), 1) << c.what;
        }
        if (c.before == 3)
            stat_markreplaced(0, 12);
        if (c.before == 5) {
            matchstate.phase = PHASE_FOUL;
            foulrecord.card = 1;
            foulrecord.offender = recordof(0, 5);
        }
        // Starts at a value no case expects, so squad_checkchange must write kind even when it
        // refuses.
        int kind = -1;
        EXPECT_EQ(squad_checkchange(0, c.a, c.b, &kind), c.code) << c.what;
        EXPECT_EQ(kind, c.kind) << c.what;
        // squad_makechange accepts exactly what the check allows.
        SquadRecord before = sq(0);
        // SQUADK_CHECK counts as accepted and returns 1 as well, though it leaves the squad
        // unchanged, which the comparison below makes sure of.
        EXPECT_EQ(squad_makechange(0, c.a, c.b), c.code == 0 ? 1 : 0) << c.what;
        if (c.code != 0 || c.kind == SQUADK_CHECK) {
            EXPECT_TRUE(before == sq(0)) << c.what << ": a refused or checked request changed the squad";
        }
    }
}

TEST_F(SquadTest, ARequestAndItsUndoLeaveTheCountsBalanced)
{
    start(3);
    ASSERT_EQ(squad_makechange(0, 5, 12), 1);
    // The index is the list place of the player going off and the value is the member coming on.
    EXPECT_EQ(sq(0).requested[5], 12);
    EXPECT_EQ(sq(0).requests, 1);
    // An open request already uses up allowance, before it is agreed: 3 - 1 = 2.
    EXPECT_EQ(squad_subsleft(0), 2);
    // The same pair asked the other way round cancels the request and gives the allowance back.
    ASSERT_EQ(squad_makechange(0, 12, 5), 1);
    EXPECT_EQ(sq(0).requested[5], 5);
    EXPECT_EQ(sq(0).requests, 0);
    EXPECT_EQ(squad_subsleft(0), 3);
}

TEST_F(SquadTest, AnOnPitchSwapIsAppliedAtOnceAndNeverPending)
{
    start(3);
    TeamRecord& tm = matchteams[0];
    // A reference into the sheet in use, so slotof on it after the swap reads the new places.
    const FormationSheet& fs = tm.sheet.sheets[tm.sheet.currentSheet];
    int slot1 = slotof(fs, 1), slot5 = slotof(fs, 5);
    // Both slots must be found first: with -1 for either, the comparison after the swap would
    // prove nothing.
    ASSERT_GE(slot1, 0);
    ASSERT_GE(slot5, 0);
    ASSERT_EQ(squad_makechange(0, 1, 5), 1);
    EXPECT_EQ(squad_applychanges(0), 0) << "nothing to carry out later";
    EXPECT_EQ(sq(0).pending, 0);
    int team = -1, place = -1;
    EXPECT_EQ(squad_nextpending(&team, &place), 0);
    // The two members changed places: lists, records and sheets agree.
    EXPECT_EQ(sq(0).current[1], 5);
    EXPECT_EQ(sq(0).current[5], 1);
    // The agreed and the requested views must follow the swap too, or it would look like a change
    // still to be made.
    for (const uint8_t* view : {sq(0).committed, sq(0).requested})
        EXPECT_EQ(memcmp(view, sq(0).current, TEAM_PLAYERS), 0);
    // The records keep their list places and take over the other member's data: record 1 now plays
    // member 5.
    EXPECT_EQ(tm.players[1]->view, matchteamsetup[0].squad[5]);
    EXPECT_EQ(tm.players[1]->ratings->squadIndex, 5);
    EXPECT_EQ(tm.players[5]->ratings->squadIndex, 1);
    EXPECT_EQ(slotof(fs, 5), slot1);
    EXPECT_EQ(slotof(fs, 1), slot5);
    // A swap between two players on the pitch uses no substitution.
    EXPECT_EQ(squad_subsleft(0), 3);
}

TEST_F(SquadTest, ASubstitutionIsAgreedThenCarriedOut)
{
    start(3);
    ASSERT_EQ(squad_makechange(0, 5, 12), 1);
    // Returns the number of changes agreed. The request moves from requests to pending, and
    // committed names the substitute while current still has the old player.
    EXPECT_EQ(squad_applychanges(0), 1);
    EXPECT_EQ(sq(0).pending, 1);
    EXPECT_EQ(sq(0).requests, 0);
    EXPECT_EQ(sq(0).current[5], 5) << "still on until he walks off";
    EXPECT_EQ(sq(0).committed[5], 12);
    int team = -1, place = -1;
    ASSERT_EQ(squad_nextpending(&team, &place), 1);
    EXPECT_EQ(team, 0);
    EXPECT_EQ(place, 5);
    // Kept from before the change, to show that the substitute takes over the same record and not
    // a new one.
    PlayerRecord* record = matchteams[0].players[5];
    ASSERT_EQ(squad_subone(0), 1);
    EXPECT_EQ(sq(0).current[5], 12);
    EXPECT_EQ(record->ratings->squadIndex, 12);
    EXPECT_EQ(record->view, matchteamsetup[0].squad[12]);
    // Whoever has gone off is marked as replaced and can't be brought on again.
    EXPECT_FALSE(stat_canplay(0, 5));
    EXPECT_EQ(sq(0).pending, 0);
    // Nothing is pending any more, so a second call does nothing and returns 0.
    EXPECT_EQ(squad_subone(0), 0);
    // None of the set-piece roles may still name the member who went off.
    for (int k = 0; k < TMNG_ROLES; k++)
        EXPECT_NE(matchteams[0].sheet.roles[k], 5) << "taker " << k << " left the pitch";
}

struct AllowanceCase {
    int allowance;
    int left;   // subsLeft after three substitutions
};

TEST_F(SquadTest, AnUnlimitedAllowanceNeverFalls)
{
    // Only the exact value SQUAD_UNLIMITED stands still. The larger 10001 counts down like any
    // other: 10001 - 3 = 9998.
    const AllowanceCase cases[] = {{3, 0}, {5, 2}, {SQUAD_UNLIMITED, SQUAD_UNLIMITED}, {10001, 9998}};
    for (const AllowanceCase& c : cases) {
        start(c.allowance);
        const int out[3] = {5, 9, 2}, in[3] = {12, 14, 15};
        for (int k = 0; k < 3; k++) {
            ASSERT_EQ(squad_makechange(0, out[k], in[k]), 1) << c.allowance << " " << k;
            ASSERT_EQ(squad_applychanges(0), 1);
            // Each change is carried out before the next is asked, so no more than one is pending.
            ASSERT_EQ(squad_subone(0), 1);
        }
        // With no request open, the stored number and the computed one agree.
        EXPECT_EQ(sq(0).subsLeft, c.left) << c.allowance;
        EXPECT_EQ(squad_subsleft(0), c.left) << c.allowance;
    }
}

// The substitute for the player at a list place, by kind.
struct ChooseSubCase {
    const char* what;
    // The place in the list, which after a fresh start is also the member number.
    int place, kind;
    int unavailable;   // a bench member marked not available, -1 none
    int want;
};

TEST_F(SquadTest, TheSubstituteFitsThePosition)
{
    // The wanted members follow from the bench codes: code 14 is member 14, code 3 is member 15,
    // code 12 is member 17 and code 4 is member 12. The keeper's place accepts no outfield player,
    // so without member 11 the answer is SQUAD_NONE.
    const ChooseSubCase cases[] = {
        {"the keeper: the bench keeper", 0, 0, -1, kBenchKeeper},
        {"the keeper, the bench keeper out: nobody else will do", 0, 0, kBenchKeeper, SQUAD_NONE},
        {"a forward (13): another forward (14)", 9, 0, -1, 14},
        {"a centre back (3): the other centre back", 2, 0, -1, 15},
        {"kind 1: for the first free attack slot (12)", 5, 1, -1, 17},
        {"kind 2: for the first free defence slot (4)", 5, 2, -1, 12},
    };
    for (const ChooseSubCase& c : cases) {
        start(3);
        // Marking the member as replaced is the way to make him unavailable; -1 leaves the bench
        // whole.
        if (c.unavailable >= 0)
            stat_markreplaced(0, c.unavailable);
        EXPECT_EQ(squad_choosesub(0, c.place, c.kind), c.want) << c.what;
    }
    start(0);
    EXPECT_EQ(squad_choosesub(0, 0, 0), SQUAD_NONE) << "no substitutions left";
}

TEST_F(SquadTest, ASendingOffShrinksTheListAndTheSheets)
{
    start(3);
    TeamRecord& tm = matchteams[0];
    // An agreed substitution for the player sent off is dropped with him.
    ASSERT_EQ(squad_makechange(0, 5, 12), 1);
    ASSERT_EQ(squad_applychanges(0), 1);
    // Taken before the removal, because the list is reordered and players[5] is someone else
    // afterwards.
    PlayerRecord* gone = tm.players[5];
    squad_removeplayer(0, 5);
    EXPECT_EQ(tm.playerCount, 10u);
    EXPECT_EQ(sq(0).pending, 0);
    // The record is not dropped but put behind the ten who remain, in both the player list and
    // current.
    EXPECT_EQ(tm.players[10], gone);
    EXPECT_EQ(sq(0).current[10], 5);
    for (int i = 0; i < 10; i++) {
        EXPECT_NE(tm.players[i], gone);
        // The records behind the gap move up, so the index stored in each must be renumbered to
        // match its new place.
        EXPECT_EQ(tm.players[i]->index, (uint32_t)i);
        EXPECT_EQ(tm.players[i]->ratings->squadIndex, sq(0).current[i]) << i;
        EXPECT_EQ(sq(0).committed[i], sq(0).current[i]) << i;
    }
    // The sheets not in use are changed too, so that a later change of sheet can't bring him back.
    for (int k = 0; k < 3; k++) {
        const FormationSheet& fs = tm.sheet.sheets[k];
        EXPECT_EQ(slotof(fs, 5), -1) << "sheet " << k;
        // One of the four midfielders is gone, leaving 3, and the rest are spread over the places
        // again.
        EXPECT_EQ(fs.counts[3], 3) << "sheet " << k << ": midfield";
        EXPECT_EQ(fs.spare, 10) << "sheet " << k;
        int used = 0;
        // Adds up the used flags as 0 or 1, which gives the number of places filled.
        for (const FormationPlace& pl : fs.places)
            used += pl.used;
        EXPECT_EQ(used, 10) << "sheet " << k;
        // Three midfielders stand in the middle three places.
        EXPECT_TRUE(fs.places[8].used && fs.places[9].used && fs.places[10].used) << "sheet " << k;
        EXPECT_FALSE(fs.places[7].used || fs.places[11].used) << "sheet " << k;
    }
    for (int k = 0; k < TMNG_ROLES; k++)
        EXPECT_NE(tm.sheet.roles[k], 5) << "taker " << k;
    EXPECT_EQ(tm.keeperWithBall, tm.players[0]);

    // The keeper sent off: nobody keeps goal.
    squad_removeplayer(0, 0);
    EXPECT_EQ(tm.playerCount, 9u);
    // The pointer must be cleared, as his record no longer belongs to the players in the list. No
    // outfield player is put in goal in his stead.
    EXPECT_EQ(tm.keeperWithBall, nullptr);
    EXPECT_EQ(tm.sheet.sheets[tm.sheet.currentSheet].counts[0], 0);
}
