// Team management inside a match: which changes the substitution check
// allows, line-up swaps carried into the match, the movement words of a
// placed player, and the roles and set-piece pair chosen again.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "database/matchside.h"
#include "database/tmng.h"
#include "match/match.h"
#include "match/squad.h"
#include "match/stat.h"
#include "match/team.h"

namespace {

// The formation slots of the eleven in list order (places 0-10).
constexpr int SLOTS[11] = {0, 1, 2, 3, 5, 6, 7, 8, 10, 11, 14};

// The 22 player records bound to their teams' lists, as a match starts.
void bindplayers()
{
    // Records are reset before they are bound, so no rating pointer or slot survives from an
    // earlier test. Team 0 takes the first TEAM_PLAYERS records and team 1 the block after them.
    for (PlayerRecord& p : matchplayers)
        p = PlayerRecord{};
    for (int t = 0; t < 2; t++)
        for (int i = 0; i < TEAM_PLAYERS; i++)
            matchteams[t].players[i] = &matchplayers[t * TEAM_PLAYERS + i];
}

// Side 0 in the middle of a match: squad players 0-10 on the pitch in list order, 11-15 on the
// bench and three substitutions left. The state is global, so it is built anew for each test and
// cleared afterwards.
struct InMatch : ::testing::Test {
    void SetUp() override
    {
        MATCHSIDE_clear();
        // Has to come before the loop below, which writes through the team's player pointers.
        bindplayers();
        memset(&matchlog, 0, sizeof matchlog);
        memset(squads, 0, sizeof squads);
        matchstate.phase = 0;
        matchstate.setPieceTakerA = nullptr;
        matchteamsetup[0].squadSize = 16;
        TeamRecord& t = matchteams[0];
        t.index = 0;
        t.playerCount = 11;
        memset(&t.sheet, 0, sizeof t.sheet);
        SquadRecord& s = squads[0];
        for (int i = 0; i < 11; i++) {
            // Three line-ups side by side: who is on the pitch, who will be after the agreed
            // changes, and who is wanted by the edit. They start equal, so nothing is waiting.
            s.current[i] = s.committed[i] = s.requested[i] = (uint8_t)i;
            PlayerRecord* p = t.players[i];
            p->index = (uint32_t)i;
            // The slot is not the list place: place 9 has slot 11 and place 10 has slot 14. The
            // sheet below is indexed by slot.
            p->slot = p->sheetSlot = (uint32_t)SLOTS[i];
            p->ratings = stat_ratings(0, i);
            t.sheet.sheets[0].places[SLOTS[i]].used = 1;
            t.sheet.sheets[0].places[SLOTS[i]].playerId = (uint16_t)i;
        }
        // Every squad player, the bench included, starts with his own number here; a test changes
        // one to mark a player.
        for (int k = 0; k < 16; k++)
            stat_ratings(0, k)->squadIndex = k;
        s.subsLeft = 3;
    }
    void TearDown() override
    {
        MATCHSIDE_clear();
        memset(squads, 0, sizeof squads);
        matchstate.phase = 0;
        matchstate.setPieceTakerA = nullptr;
        bindplayers();
    }
    // The -1 shows whether the check wrote a kind at all, since a refusal is expected to give 0.
    static int check(int a, int b, int* kind)
    {
        *kind = -1;
        return TMNG_checkSubstitution(0, a, b, kind);
    }
};

} // namespace

// Line-up membership of both players (on the pitch, after the agreed
// changes, as edited) with the edit's flag and the set-piece taker.
TEST_F(InMatch, SubstitutionCheckTable)
{
    struct Case {
        const char* what;
        std::function<void()> setup;
        int a, b;
        int refusal, kind;
    };
    SquadRecord& s = squads[0];
    // Refusal 0 allows the change and sets the kind: 2 a substitution, 4 a swap on the pitch, 5
    // two substitutes, 3 an edit undone, 1 another substitute for one edited on. Otherwise 2 means
    // the player is in an agreed substitution, 3 replaced or barred, 4 none left, 5 the set-piece
    // taker, and 1 the remaining refusals. For "spent on requests", 2 left less 1 pending less 1
    // requested leaves 0.
    const std::vector<Case> cases = {
        {"player off for a substitute", [] {}, 3, 12, 0, 2},
        {"substitute on for a player", [] {}, 12, 3, 0, 2},
        {"two players swap places", [] {}, 3, 5, 0, 4},
        {"two substitutes", [] {}, 12, 13, 0, 5},
        {"an edited substitution undone", [&] { s.requested[3] = 12; }, 12, 3, 0, 3},
        {"a substitute for one edited on", [&] { s.requested[3] = 12; }, 13, 12, 0, 1},
        {"an agreed substitution's player going off", [&] { s.committed[3] = 12; s.requested[3] = 12; }, 3, 13, 2, 0},
        {"an agreed substitute not yet on", [&] { s.committed[3] = 12; s.requested[3] = 12; }, 12, 13, 2, 0},
        {"an agreed substitution edited back: the player", [&] { s.committed[3] = 12; }, 3, 13, 1, 0},
        {"an agreed substitution edited back: the substitute", [&] { s.committed[3] = 12; }, 12, 13, 1, 0},
        {"a replaced player", [] { stat_ratings(0, 12)->status = RATE_REPLACED; }, 3, 12, 3, 0},
        {"a barred player", [] { stat_ratings(0, 12)->status = RATE_BARRED; }, 3, 12, 3, 0},
        {"no substitutions left", [&] { s.subsLeft = 0; }, 3, 12, 4, 0},
        {"substitutions spent on requests", [&] { s.subsLeft = 2; s.pending = 1; s.requests = 1; }, 3, 12, 4, 0},
        {"the set-piece taker at a set piece",
         [] {
             // Phase and taker must both match for the refusal; the cases after this one change
             // one of them and are allowed.
             matchstate.phase = 10;
             matchstate.setPieceTakerA = matchteams[0].players[3];
         },
         3, 12, 5, 0},
        {"the set-piece taker in open play", [] { matchstate.setPieceTakerA = matchteams[0].players[3]; }, 3, 12, 0,
         2},
        {"another player at a set piece",
         [] {
             matchstate.phase = 10;
             matchstate.setPieceTakerA = matchteams[0].players[4];
         },
         3, 12, 0, 2},
        {"the same player", [] {}, 3, 3, 1, 0},
        {"a squad index past the squad", [] {}, 3, 16, 1, 0},
        {"a negative squad index", [] {}, -1, 3, 1, 0},
    };
    for (const Case& c : cases) {
        // Every case starts from the fresh state, or a status or line-up edited by one would
        // decide the next. The records are reset in place, so the reference s held by the cases
        // stays good.
        SetUp();
        c.setup();
        int kind;
        EXPECT_EQ(check(c.a, c.b, &kind), c.refusal) << c.what;
        EXPECT_EQ(kind, c.kind) << c.what;
    }
    // The kind may be left out by passing null.
    EXPECT_EQ(TMNG_checkSubstitution(2, 3, 12, nullptr), 1) << "no side 2";
}

TEST_F(InMatch, SwapsAndSubstitutionsCarriedIntoTheMatch)
{
    SquadRecord& s = squads[0];
    EXPECT_EQ(TMNG_subsLeft(0), 3);
    ASSERT_EQ(TMNG_swapLineup(0, 3, 12), 1);
    // The substitute is named first here and second above: the order of the two does not matter.
    ASSERT_EQ(TMNG_swapLineup(0, 13, 5), 1);
    EXPECT_EQ(s.requests, 2);
    // 3 left, less none pending and 2 requested. A swap on the pitch, as below, costs nothing.
    EXPECT_EQ(TMNG_subsLeft(0), 1);
    ASSERT_EQ(TMNG_swapLineup(0, 1, 2), 1);   // two on the pitch change places
    EXPECT_EQ(s.requests, 2);
    // Undone and done again.
    ASSERT_EQ(TMNG_swapLineup(0, 13, 5), 1);
    // Repeating the same pair takes the edit back, so the request is returned and place 5 has its
    // own player again.
    EXPECT_EQ(s.requests, 1);
    EXPECT_EQ(s.requested[5], 5);
    ASSERT_EQ(TMNG_swapLineup(0, 5, 13), 1);
    EXPECT_EQ(s.requested[3], 12);
    EXPECT_EQ(s.requested[5], 13);

    // Counts only the substitutions newly agreed; the swap of players 1 and 2 is applied but not
    // counted.
    EXPECT_EQ(TMNG_applyLineupChanges(0), 2) << "two substitutions agreed";
    EXPECT_EQ(s.pending, 2);
    EXPECT_EQ(s.requests, 0);
    // Unchanged by applying: the two moved from requested to pending, and 3 - 2 - 0 is still 1.
    EXPECT_EQ(TMNG_subsLeft(0), 1);
    EXPECT_EQ(s.committed[3], 12);
    EXPECT_EQ(s.committed[5], 13);
    EXPECT_EQ(s.current[3], 3) << "still on until the substitution is made";
    EXPECT_EQ(s.current[1], 2) << "the swap is made at once";
    EXPECT_EQ(s.current[2], 1);
    // The sheet has to follow the swap, since it names the player by slot and not by list place.
    EXPECT_EQ(matchteams[0].sheet.sheets[0].places[SLOTS[1]].playerId, 2);
    EXPECT_EQ(TMNG_applyLineupChanges(0), 0) << "nothing new";
    EXPECT_EQ(TMNG_applyLineupChanges(5), 0);
}

// The movement words of a placed player from his rating bytes S and F
// (20-entry tables; above 19 reads 19), G and H.
TEST_F(InMatch, GoldenMovementWords)
{
    // Inputs, then the expected words. Each reciprocal is 65536 squared divided by its
    // acceleration, rounded down: 4294967296 / 73400 gives 58514. The limping row has the first
    // row's ratings: its run speed falls from 473169 to 196608, while sprinting stays 146800 above
    // it and the accelerations do not change.
    struct Case {
        uint8_t s, f, g, h, status;
        Fixed run, sprint, ballPenalty, accel, sprintAccel, accelRecip, sprintAccelRecip;
        int turn;
    };
    const Case cases[] = {
        {7, 12, 10, 30, 0, 473169, 619969, 26214, 13107, 73400, 327685, 58514, 7},
        {0, 0, 26, 0, 0, 294912, 407633, 9830, 11468, 56360, 374517, 76205, 0},
        {19, 19, 0, 80, 0, 524288, 718274, 36454, 31129, 96993, 137973, 44281, 12},
        {40, 200, 0, 80, 0, 524288, 718274, 36454, 31129, 96993, 137973, 44281, 12},
        {7, 12, 10, 30, RATE_LIMPING, 196608, 343408, 26214, 13107, 73400, 327685, 58514, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (int)c.s << " " << (int)c.f << " " << (int)c.status);
        PlayerRatings* r = stat_ratings(0, 14);
        r->baseSpeed = c.s;
        r->speedRating = c.f;
        r->afterBase = c.g;
        r->afterRange[1] = c.h;
        r->status = c.status;
        // Not zero on purpose, so that the check at the end shows placing a player resets it.
        r->sprintLeft = 5;
        TMNG_placeMatchPlayer(0, 4, 14);
        // Placing must change three things together: the line-up, the ratings the player record
        // points to, and the sheet's entry for the slot.
        EXPECT_EQ(squads[0].current[4], 14);
        EXPECT_EQ(matchteams[0].players[4]->ratings, r);
        EXPECT_EQ(matchteams[0].sheet.sheets[0].places[SLOTS[4]].playerId, 14);
        const SteeringBlock& b = matchteams[0].players[4]->steer;
        EXPECT_EQ(b.runSpeed, c.run);
        EXPECT_EQ(b.baseSpeed, c.run);
        EXPECT_EQ(b.sprintSpeed, c.sprint);
        EXPECT_EQ(b.ballPenalty, c.ballPenalty);
        EXPECT_EQ(b.accel, c.accel);
        EXPECT_EQ(b.decel, c.accel);
        EXPECT_EQ(b.sprintAccel, c.sprintAccel);
        EXPECT_EQ(b.accelRecip, c.accelRecip);
        EXPECT_EQ(b.decelRecip, c.accelRecip);
        EXPECT_EQ(b.sprintAccelRecip, c.sprintAccelRecip);
        EXPECT_EQ(b.turnRate, c.turn);
        EXPECT_EQ(r->sprintLeft, 0);
    }
    // Out of range: nothing placed.
    TMNG_placeMatchPlayer(0, 11, 14);
    // Each call breaks one limit: place 11 is past 0-10, squad index 16 is past 0-15, and there is
    // no side 3.
    TMNG_placeMatchPlayer(0, 4, 16);
    TMNG_placeMatchPlayer(3, 4, 1);
    EXPECT_EQ(squads[0].current[4], 14);
}

TEST_F(InMatch, RolesChosenAgainWhenTheKeepersPlaceChangesHands)
{
    uint16_t* roles = matchteams[0].sheet.roles;
    // Player 4 holds roles 0 and 3 before the change; the other seven roles belong to players who
    // do not move.
    const uint16_t before[TMNG_ROLES] = {4, 8, 7, 4, 6, 5, 10, 2, 3};
    memcpy(roles, before, sizeof before);
    // Player 9 (slot 11) the best shot.
    stat_ratings(0, 9)->shootingRange = 5;
    stat_ratings(0, 9)->afterRange[0] = 3;
    ASSERT_EQ(TMNG_swapLineup(0, 0, 4), 1);   // the keeper and player 4 change places
    // A swap on the pitch agrees no substitution, so 0 comes back although the change is made.
    EXPECT_EQ(TMNG_applyLineupChanges(0), 0);
    EXPECT_EQ(squads[0].current[0], 4) << "player 4 in goal";
    // Only the two roles held by player 4 are chosen again now that he is in goal, and both go to
    // player 9.
    EXPECT_EQ(roles[0], 9) << "corner A: the first place of its order (slot 11)";
    EXPECT_EQ(roles[3], 9) << "the penalty: the best score";
    for (int r : {1, 2, 4, 5, 6, 7, 8})
        EXPECT_EQ(roles[r], before[r]) << "role " << r << " kept";
}

TEST_F(InMatch, TheSetPiecePairFromTheMarkedPlayer)
{
    // A squad index of 255 is the mark that TMNG_chooseMatchRoles looks for.
    stat_ratings(0, 9)->squadIndex = 255;   // the marked player, slot 11
    TMNG_chooseMatchRoles(0);
    EXPECT_EQ(matchteams[0].fixedMarked, matchteams[0].players[9]);
    EXPECT_EQ(matchteams[0].fixedMarker, matchteams[0].players[6]) << "slot 7: the first used of 7, 2, 8...";
    const FormationSheet& f = matchteams[0].sheet.sheets[0];
    // Takes and returns slots, not list places: slot 11 is paired with slot 7, which is list place
    // 6.
    EXPECT_EQ(TMNG_findRolePlace(&f, 11), 7);
    EXPECT_EQ(TMNG_findRolePlace(&f, 0), -1) << "the keeper has no partner";
    EXPECT_EQ(TMNG_findRolePlace(&f, 17), -1);
    EXPECT_EQ(TMNG_findRolePlace(nullptr, 3), -1);
    // With the mark gone, choosing again must clear both pointers and not leave the earlier pair
    // standing.
    stat_ratings(0, 9)->squadIndex = 9;
    TMNG_chooseMatchRoles(0);
    EXPECT_EQ(matchteams[0].fixedMarked, nullptr);
    EXPECT_EQ(matchteams[0].fixedMarker, nullptr);
}
