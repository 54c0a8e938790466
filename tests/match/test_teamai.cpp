// The team AI on small hand-placed fixtures, for a team at either end: the
// turn rule, support roles and spots, line depths and marking links, swaps
// and out-of-position players, the goal-side counts, the marking choice,
// the attacking decision and the tactic modes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "match/ball.h"
#include "match/form.h"
#include "match/match.h"
#include "match/move.h"
#include "match/pitch.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/rnd.h"
#include "match/team.h"
#include "match/teamai.h"
#include "matchfixture.h"

namespace {

// Slots of the eleven: keeper, four defenders, four midfielders, two forwards.
constexpr uint32_t kSlots[TEAM_PLAYERS] = {0, 2, 3, 4, 5, 7, 8, 9, 10, 12, 13};
const uint8_t kShape[FORM_SHAPEBYTES] = {1, 0, 4, 4, 2};

class TeamAiTest : public MatchTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        matchstate.phase = PHASE_OPENPLAY;
        matchclock.stepTicks = 1;
        formtables.shapeBytes[0] = formtables.shapeBytes[1] = kShape;
        for (int t = 0; t < 2; t++) {
            matchteams[t].aiLevel[0] = 1;
            for (int i = 0; i < TEAM_PLAYERS; i++) {
                PlayerRecord* p = player(t, i);
                p->slot = p->roleSlot = p->baseSlot = kSlots[i];
                p->line = p->lineB = team_slotline(kSlots[i]);
                p->state = PST_THINK;
                p->steer.baseSpeed = 4 << 16;
            }
            for (int i = 0; i < TEAM_PLAYERS; i++)
                matchteams[t].orderedPlayers[i] = player(t, i);
        }
        rnd_seed(1);
    }
    void TearDown() override { rnd_cleardraws(); }

    // The team under test: the parameter's end; its turn.
    TeamRecord* T()
    {
        matchstate.teamTurn = GetParam();
        return &matchteams[GetParam()];
    }
    TeamRecord* O() { return &matchteams[1 - GetParam()]; }
    PlayerRecord* mine(int i) { return player(GetParam(), i); }
    PlayerRecord* theirs(int i) { return player(1 - GetParam(), i); }
    // Placed at x and a depth seen from the player's own team.
    static void at(PlayerRecord* p, int32_t x, int32_t depth) { place(p, x, teamai_depth(p->team, depth)); }
    // Every player of both teams far up the touch line, out of the way.
    void clearpitch()
    {
        for (int t = 0; t < 2; t++)
            for (int i = 0; i < TEAM_PLAYERS; i++)
                at(player(t, i), pitchgeom.halfWidth - 10 * i - 10, -pitchgeom.halfLength + 100);
    }
};

INSTANTIATE_TEST_SUITE_P(BothEnds, TeamAiTest, ::testing::Values(0, 1));

TEST_P(TeamAiTest, OffItsTurnATeamsWordsStayAsTheyAre)
{
    TeamRecord* t = T();
    matchstate.teamTurn = 1 - GetParam();
    t->goalSideCount = t->upfieldCount = 77;
    t->lineDepthA = 12345;
    t->defenceCount = 99;
    t->swapPartner = mine(3);
    mine(3)->markTarget = theirs(9);
    theirs(9)->markRecord = mine(3);
    mine(5)->supportRole = 9;
    teamai_countahead(t);
    teamai_linepositions(t);
    teamai_swappositions(t);
    teamai_supportspots(t);
    teamai_assignmarking(t);
    teamai_clearmarking(t);
    EXPECT_EQ(t->goalSideCount, 77u);
    EXPECT_EQ(t->lineDepthA, 12345);
    EXPECT_EQ(t->defenceCount, 99u);
    EXPECT_EQ(t->swapPartner, mine(3));
    EXPECT_EQ(mine(3)->markTarget, theirs(9));
    EXPECT_EQ(mine(5)->supportRole, 9u);
    matchstate.teamTurn = GetParam();
    teamai_countahead(t);
    EXPECT_NE(t->goalSideCount, 77u);
}

TEST_P(TeamAiTest, GoalSideAndUpfieldCountsAroundTheBall)
{
    TeamRecord* t = T();
    clearpitch();
    matchball.position = {0, 0, teamai_depth(t, 1000)};
    // Depths relative to the ball: 1047 goal-side, 1048 not; 905 upfield,
    // 904 not.
    at(mine(1), 0, 1047);
    at(mine(2), 0, 1048);
    at(mine(3), 0, 904);
    mine(3)->markTarget = theirs(9);
    at(mine(5), 0, 905);
    at(mine(6), 0, 2000);
    mine(7)->flags |= PLF_ONGROUND;
    at(mine(7), 0, 0);
    // The others stand deep (goal-side, not upfield); the keeper is left out.
    teamai_countahead(t);
    // Goal-side: 1, 3, 5, 4, 8, 9, 10 (keeper and the one on the ground out).
    EXPECT_EQ(t->goalSideCount, 7u);
    EXPECT_EQ(t->upfieldCount, 4u);  // 2, 5, 6 and the 1047 one
    // Defenders goal-side marking nobody: 1 and 4 (3 marks).
    EXPECT_EQ(t->freeDefenders, 2u);
}

TEST_P(TeamAiTest, SupportersByStyleForwardsAlwaysSupport)
{
    const uint32_t limits[5] = {5, 4, 4, 3, 2};
    for (uint32_t style = 0; style < 5; style++) {
        TeamRecord* t = T();
        t->style = style;
        t->defenceCount = 4;
        t->midfieldCount = 4;
        matchball.owner = mine(10);
        teamai_supportspots(t);
        uint32_t made = 0;
        for (int i = 1; i < TEAM_PLAYERS; i++) {
            PlayerRecord* p = mine(i);
            if (p == mine(10))
                continue;
            if (p->line == 4) {
                EXPECT_EQ(p->supportRole == 6 || p->supportRole < 4, true) << "a forward always supports";
                EXPECT_NE(p->supportPoint, nullptr);
            } else {
                made += p->supportRole == 6 || (p->supportRole < 4 && p->supportPoint);
            }
        }
        EXPECT_LE(made, limits[style]) << "style " << style;
        for (int i = 0; i < TEAM_PLAYERS; i++)
            mine(i)->supportPoint = nullptr;
    }
}

TEST_P(TeamAiTest, StyleFourMakesAtMostTwoSupportersFromTheBack)
{
    TeamRecord* t = T();
    t->style = 4;
    t->defenceCount = t->midfieldCount = 4;
    matchball.owner = mine(9);
    teamai_supportspots(t);
    int back = 0;
    for (int i = 0; i < 9; i++)
        back += mine(i)->supportPoint != nullptr;
    EXPECT_EQ(back, 2);
    EXPECT_EQ(mine(9)->supportRole, 6u);
    EXPECT_EQ(mine(10)->supportRole, 6u);
    EXPECT_EQ(t->defenceCount, 2u) << "the two came from the first group in the order";
}

TEST_P(TeamAiTest, TheFourSpotsAroundAPivotInMidfield)
{
    TeamRecord* t = T();
    const PitchGeometry& g = pitchgeom;
    matchball.owner = mine(6);
    at(mine(6), 100, 200);
    teamai_supportspots(t);
    const int32_t w6 = g.width / 6, sx = GetParam() == 0 ? 1 : -1;
    // Left and right: a sixth of the width aside, a quarter of that ahead.
    EXPECT_EQ(t->spots[1].x, 100 - sx * w6);
    EXPECT_EQ(teamai_depth(t, t->spots[1].z), 200 + w6 / 4);
    EXPECT_EQ(t->spots[2].x, 100 + sx * w6);
    // Ahead and back: an eighth of the length toward each goal.
    EXPECT_GT(teamai_depth(t, t->spots[0].z), 200 + g.length / 8 - 40);
    EXPECT_LT(teamai_depth(t, t->spots[3].z), 200 - g.length / 8 + 40);
}

TEST_P(TeamAiTest, ASideSpotAtTheTouchLineMovesForwardOrBack)
{
    const PitchGeometry& g = pitchgeom;
    const int32_t w6 = g.width / 6, e = g.width / 2 - 240;
    const int32_t sx = GetParam() == 0 ? 1 : -1;
    struct Case {
        int32_t depth;
        int32_t dz;   // how the left spot's depth moves
    };
    // The pivot at x = -(e - w6) - 100: the left spot overflows by 100.
    const int32_t move = (100 * 21) >> 3 < w6 ? (100 * 21) >> 3 : w6;
    for (Case c : {Case{0, w6 / 4 + move}, Case{g.boxLine + 100, -move}}) {
        TeamRecord* t = T();
        matchball.owner = mine(6);
        at(mine(6), sx * (-(e - w6) - 100), c.depth);
        teamai_supportspots(t);
        EXPECT_EQ(t->spots[1].x, -sx * e);
        int32_t base = c.depth + w6 / 4 < g.length / 6 ? c.depth + w6 / 4 : c.depth;
        int32_t want = c.depth > g.boxLine ? base - move : base + move;
        EXPECT_EQ(teamai_depth(t, t->spots[1].z), want) << c.depth;
    }
}

TEST_P(TeamAiTest, TheSupportTableNamesWhoTakesEachSpot)
{
    TeamRecord* t = T();
    matchball.owner = mine(6);
    const uint32_t s = mine(6)->roleSlot;
    t->links[s][0] = 9;
    t->links[s][1] = 6;    // the pivot himself: the swap partner takes it
    t->links[s][2] = 255;
    t->links[s][3] = 40;   // no such player
    t->swapPartner = mine(2);
    teamai_supportspots(t);
    EXPECT_EQ(mine(9)->supportRole, 0u);
    EXPECT_EQ(mine(2)->supportRole, 1u);
    EXPECT_EQ(mine(6)->supportRole, 6u);
}

TEST_P(TeamAiTest, LineDepthsFromTheFirstTwoOfEachGroup)
{
    TeamRecord* t = T();
    t->flags |= TEAMF_ATTACKING;
    at(mine(1), 0, -1000);
    at(mine(2), 0, -800);
    at(mine(3), 0, 2000);   // a third defender does not count
    at(mine(5), 0, -100);
    at(mine(6), 0, 100);
    teamai_linepositions(t);
    EXPECT_EQ(teamai_depth(t, t->lineDepthA), -900 + 480);
    EXPECT_EQ(teamai_depth(t, t->lineDepthB), 0 + 720);
    // Midfield behind the defence: the defence line takes its depth.
    at(mine(5), 0, -2000);
    at(mine(6), 0, -2000);
    teamai_linepositions(t);
    EXPECT_EQ(teamai_depth(t, t->lineDepthA), -2000 + 480);
    // No midfielder thinking: that group counts as the far half length.
    for (int i = 5; i < 9; i++)
        mine(i)->state = PST_IDLE;
    teamai_linepositions(t);
    EXPECT_EQ(teamai_depth(t, t->lineDepthB), pitchgeom.halfLength + 720);
}

TEST_P(TeamAiTest, MarkLinksByOppositeSlotAndNoneForSlotsWithoutOne)
{
    TeamRecord* t = T();
    clearpitch();
    // Opponents deep in their own half: no zone counts, links are allowed.
    for (int i = 0; i < TEAM_PLAYERS; i++)
        at(theirs(i), 0, -pitchgeom.halfLength + 200);
    t->defenceCount = t->midfieldCount = 4;
    teamai_linepositions(t);
    // The opponents hold slots 0, 2..5, 7..10, 12, 13.  First choices where
    // the slot is held, then second choices; each opponent once; the
    // keeper's 17 links nobody.
    struct Case {
        int player;
        int want;   // opponent's base slot, -1 none
    } cases[] = {{0, -1}, {1, -1}, {2, -1}, {3, -1}, {4, 13}, {5, -1}, {6, 10}, {7, 9}, {8, 8}, {9, -1}, {10, -1}};
    for (Case c : cases) {
        const PlayerRecord* link = mine(c.player)->markLink;
        if (c.want < 0) {
            EXPECT_EQ(link, nullptr) << c.player;
        } else {
            EXPECT_EQ(link ? (int)link->baseSlot : -1, c.want) << c.player;
        }
    }
    // Too many opponents in the defence's zone: no defender is linked.
    for (int i = 0; i < TEAM_PLAYERS; i++)
        at(theirs(i), 0, pitchgeom.halfLength - 100);
    t->defenceCount = 2;
    teamai_linepositions(t);
    EXPECT_EQ(mine(4)->markLink, nullptr);
}

TEST_P(TeamAiTest, AGroupOfOneIsNeverReducedOthersAreReslotted)
{
    TeamRecord* t = T();
    clearpitch();
    // Every defender busy (marking) and far from his role position (the
    // cleared cache's point at the centre).
    for (int i = 1; i <= 4; i++) {
        mine(i)->roleFunc = form_rolefunc(ROLE_OPENPLAY);
        mine(i)->markTarget = theirs(i);
        at(mine(i), 0, 9000);
    }
    static const uint8_t one[FORM_SHAPEBYTES] = {1, 0, 1, 4, 2};
    formtables.shapeBytes[GetParam()] = one;
    teamai_swappositions(t);
    EXPECT_EQ(t->defenceCount, 1u) << "one left, never fewer";
    formtables.shapeBytes[GetParam()] = kShape;
    teamai_swappositions(t);
    EXPECT_EQ(t->defenceCount, 1u) << "three flagged out, the last one stays";
    int out = 0;
    for (int i = 1; i <= 4; i++)
        out += (mine(i)->flags & TEAMAI_OUTOFPOS) != 0;
    EXPECT_EQ(out, 3);
    for (int i = 1; i <= 4; i++)
        if (!(mine(i)->flags & TEAMAI_OUTOFPOS)) {
            EXPECT_EQ(mine(i)->roleSlot, 4u) << "a group of one takes the middle slot";
        }
}

TEST_P(TeamAiTest, ReslottingByGroupSizeAndLeftAloneOutsideTheTable)
{
    TeamRecord* t = T();
    struct Case {
        int flagged;      // defenders 1..4 flagged out first
        uint32_t want[4];
    };
    for (Case c : {Case{0, {2, 3, 5, 6}}, Case{1, {0, 3, 4, 5}}, Case{2, {0, 0, 3, 5}}}) {
        for (int i = 1; i <= 4; i++) {
            mine(i)->roleSlot = kSlots[i];
            mine(i)->flags = i <= c.flagged ? (uint32_t)TEAMAI_OUTOFPOS : 0u;
        }
        teamai_reslot(t, 2, true);
        for (int i = c.flagged + 1; i <= 4; i++)
            EXPECT_EQ(mine(i)->roleSlot, c.want[i - 1]) << c.flagged << " out, player " << i;
    }
    // Six in the group (formation data of another shape): slots stay.
    for (int i = 1; i <= 6; i++) {
        mine(i)->line = 2;
        mine(i)->flags = 0;
        mine(i)->roleSlot = kSlots[i];
    }
    teamai_reslot(t, 2, true);
    for (int i = 1; i <= 6; i++)
        EXPECT_EQ(mine(i)->roleSlot, kSlots[i]);
    // The midfield adds five.
    for (int i = 5; i <= 8; i++)
        mine(i)->line = 3;
    mine(5)->flags = TEAMAI_OUTOFPOS;
    teamai_reslot(t, 3, true);
    EXPECT_EQ(mine(6)->roleSlot, 8u);
    EXPECT_EQ(mine(8)->roleSlot, 10u);
}

TEST_P(TeamAiTest, AllDefendersMarkingReleaseTheOneNearestTheGoalOnceFarFromIt)
{
    for (int32_t away : {200, 400}) {
        TeamRecord* t = T();
        t->style = 2;
        clearpitch();
        const PitchPoint goal = pitchgeom.goalCentre[GetParam()];
        for (int i = 1; i <= 4; i++) {
            mine(i)->markTarget = theirs(5 + i);
            theirs(5 + i)->markRecord = mine(i);
            mine(i)->markTimer = 100;
            at(mine(i), 0, -pitchgeom.halfLength + away + 50 * (i - 1));
            place(theirs(5 + i), 0, teamai_depth(t, -pitchgeom.halfLength + away));
        }
        // The keeper is out of it (far up the field).
        at(mine(0), 0, pitchgeom.halfLength);
        (void)goal;
        teamai_assignmarking(t);
        if (away > 240) {
            EXPECT_EQ(mine(1)->markTarget, nullptr) << away;
        } else {
            EXPECT_NE(mine(1)->markTarget, nullptr) << away;
        }
        for (int i = 1; i <= 4; i++)
            mine(i)->markTarget = nullptr;
        for (int i = 0; i < TEAM_PLAYERS; i++)
            theirs(i)->markRecord = nullptr;
    }
}

TEST_P(TeamAiTest, AnOpponentDeepInOurHalfIsPickedUpAndDroppedOnceOut)
{
    TeamRecord* t = T();
    clearpitch();
    const PitchGeometry& g = pitchgeom;
    t->style = 2;   // style 0 would pick up everyone deep in his own half too
    PlayerRecord* x = theirs(9);
    // Seen from his own team he is deep in our half, centrally.
    at(x, 0, g.boxLine - 100);
    at(mine(2), 0, -(g.boxLine - 200));
    matchball.position = {0, 0, teamai_depth(t, 0)};
    teamai_assignmarking(t);
    ASSERT_NE(x->markRecord, nullptr);
    EXPECT_EQ(x->markRecord->markTarget, x);
    EXPECT_EQ(x->markRecord->markTimer, 120u);
    EXPECT_EQ(t->markCount, 1u);
    // Back up into his own half: released.
    at(x, 0, -1000);
    teamai_assignmarking(t);
    EXPECT_EQ(x->markRecord, nullptr);
    // Level 0 marks nobody at all.
    at(x, 0, g.boxLine - 100);
    t->aiLevel[0] = 0;
    teamai_assignmarking(t);
    EXPECT_EQ(x->markRecord, nullptr);
}

// Every "half the box width" limit of the team AI is the pitch's box half
// width (1056): the marking pick-up (+144) and keep (+192) limits, the
// counter chance on a wide landing ball and the wide pivot's support bonus,
// each tried either side of its limit.
TEST_P(TeamAiTest, TheBoxHalfWidthLimitsOnEachSide)
{
    const PitchGeometry& g = pitchgeom;
    struct Case {
        int32_t x;
        bool marked;   // already marked before the round
        bool want;     // marked after it
    };
    for (Case c : {Case{1199, false, true}, Case{1200, false, true}, Case{1201, false, false},
                   Case{1247, true, true}, Case{1248, true, true}, Case{1249, true, false}}) {
        TeamRecord* t = T();
        clearpitch();
        t->style = 2;
        PlayerRecord* x = theirs(9);
        at(x, c.x, g.boxLine - 100);
        at(mine(2), c.x, -(g.boxLine - 200));
        matchball.position = {0, 0, teamai_depth(t, 0)};
        if (c.marked) {
            mine(2)->markTarget = x;
            x->markRecord = mine(2);
        }
        teamai_assignmarking(t);
        EXPECT_EQ(x->markRecord != nullptr, c.want) << "opponent at x " << c.x;
        teamai_clearmarking(t);
    }
    // A loose ball landing beyond our eighth line and wide of the box width
    // is a counter chance for us; inside it, nothing.
    for (int32_t lx : {1056, 1057}) {
        TeamRecord* t = T();
        TeamRecord* o = O();
        clearpitch();
        t->chaser = t->ballPlayer = mine(9);
        o->chaser = o->ballPlayer = theirs(3);
        const int32_t depth = g.length / 4;
        at(mine(9), lx, depth - 50);
        at(theirs(3), lx, -depth - 100);
        matchball.owner = nullptr;
        matchball.position = {lx, 0, teamai_depth(t, depth - 100)};
        matchball.landingPoint = {lx, 0, teamai_depth(t, depth)};
        t->flags &= ~TEAMF_BREAK;
        teamai_isattacking(t);
        EXPECT_EQ((t->flags & TEAMF_BREAK) != 0, lx > g.boxHalfWidth) << "landing at x " << lx;
        t->flags &= ~TEAMF_BREAK;
    }
    // A pivot beyond the eighth line and wide of the box width sends the
    // ahead spot a quarter of the width farther.
    for (int32_t px : {1056, 1057}) {
        TeamRecord* t = T();
        clearpitch();
        matchball.owner = mine(6);
        const int32_t depth = g.length / 8 + 100;
        at(mine(6), px, depth);
        teamai_supportspots(t);
        const int32_t gain = teamai_depth(t, t->spots[0].z) - depth;
        if (px > g.boxHalfWidth) {
            EXPECT_GT(gain, g.length / 8) << "pivot at x " << px;
        } else {
            EXPECT_LT(gain, g.length / 8) << "pivot at x " << px;
        }
    }
}

TEST_P(TeamAiTest, ClearMarkingAndUnmarkDropBothLinks)
{
    TeamRecord* t = T();
    mine(3)->markTarget = theirs(9);
    theirs(9)->markRecord = mine(3);
    theirs(9)->markTimer = 50;
    teamai_unmark(theirs(9));
    EXPECT_EQ(mine(3)->markTarget, nullptr);
    EXPECT_EQ(theirs(9)->markRecord, nullptr);
    EXPECT_EQ(theirs(9)->markTimer, 0u);
    mine(3)->markTarget = theirs(9);
    theirs(9)->markRecord = mine(3);
    t->markCount = 1;
    teamai_clearmarking(t);
    EXPECT_EQ(mine(3)->markTarget, nullptr);
    EXPECT_EQ(theirs(9)->markRecord, nullptr);
    EXPECT_EQ(t->markCount, 0u);
}

TEST_P(TeamAiTest, AttackingByPossessionAndTheLongBallAgainstUs)
{
    TeamRecord* t = T();
    TeamRecord* o = O();
    clearpitch();
    t->chaser = mine(5);
    o->chaser = theirs(5);
    t->ballPlayer = mine(5);
    o->ballPlayer = theirs(5);
    at(mine(5), 0, 0);
    at(theirs(5), 0, -200);
    matchball.position = {0, 0, teamai_depth(t, 0)};
    matchball.landingPoint = matchball.position;
    matchball.owner = mine(5);
    EXPECT_EQ(teamai_isattacking(t), 1);
    matchball.owner = theirs(5);
    EXPECT_EQ(teamai_isattacking(t), 0);
    // A loose ball dropping far toward our goal: not attacking, flag 0x100.
    matchball.owner = nullptr;
    matchball.landingPoint = {0, 0, teamai_depth(t, -pitchgeom.length / 4 - 100)};
    EXPECT_EQ(teamai_isattacking(t), 0);
    EXPECT_TRUE(t->flags & TEAMF_DEEP);
    // Landing in midfield nearer our focus player: attacking.
    matchball.landingPoint = {0, 0, teamai_depth(t, 50)};
    EXPECT_EQ(teamai_isattacking(t), 1);
    EXPECT_FALSE(t->flags & TEAMF_DEEP);
    // No chaser on one side: never.
    o->chaser = nullptr;
    EXPECT_EQ(teamai_isattacking(t), 0);
}

// ---------------------------------------------------------------- tactics

TEST_P(TeamAiTest, StepUpSendsAtMostSixAndHoldsNearTheirFrontPlayer)
{
    TeamRecord* t = T();
    TeamRecord* o = O();
    clearpitch();
    for (int i = 1; i < TEAM_PLAYERS; i++)
        at(mine(i), 0, -1500 + 10 * i);
    o->frontPlayer = theirs(10);
    at(theirs(10), 0, pitchgeom.length / 2 - 1000);   // deep in our half from his side
    teamai_starttactic1(t);
    ASSERT_EQ(t->tacticMode, 1);
    // Ball near their front player: hold only.
    matchball.position = matchball.landingPoint = *loco_pos(&theirs(10)->steer);
    teamai_runtactic(t);
    EXPECT_TRUE(t->tacticFlags & TEAMAI_HOLD);
    EXPECT_EQ(t->tacticWordB, 0u);
    // Ball far up: the line steps up, at most six go.
    matchball.position = matchball.landingPoint = {0, 0, teamai_depth(t, 0)};
    place(theirs(10), 0, teamai_depth(t, -800));
    teamai_runtactic(t);
    EXPECT_FALSE(t->tacticFlags & TEAMAI_HOLD);
    int sent = 0;
    for (int i = 0; i < TEAM_PLAYERS; i++)
        sent += mine(i)->state == 896;
    EXPECT_EQ(sent, 6);
    EXPECT_EQ(t->tacticWordB, 6u);
    EXPECT_EQ(mine(0)->state, (uint32_t)PST_THINK) << "never the keeper";
    teamai_runtactic(t);
    sent = 0;
    for (int i = 0; i < TEAM_PLAYERS; i++)
        sent += mine(i)->state == 896;
    EXPECT_EQ(sent, 6);
}

TEST_P(TeamAiTest, StepUpEndsAfter360TicksOrWhenWeWinTheBall)
{
    TeamRecord* t = T();
    O()->frontPlayer = theirs(10);
    matchball.owner = theirs(10);
    teamai_starttactic1(t);
    matchclock.stepTicks = 2;
    int ticks = 0;
    while (t->tacticMode == 1 && ticks < 1000) {
        teamai_runtactic(t);
        ticks += 2;
    }
    EXPECT_EQ(ticks, 362);
    teamai_starttactic1(t);
    matchball.owner = mine(4);
    teamai_runtactic(t);
    EXPECT_EQ(t->tacticMode, 0);
    // Too few players: nothing starts.
    t->playerCount = 4;
    teamai_starttactic1(t);
    EXPECT_EQ(t->tacticMode, 0);
}

TEST_P(TeamAiTest, TheDoubleTeamComesFromTwoDirections)
{
    TeamRecord* t = T();
    clearpitch();
    PlayerRecord* target = theirs(9);
    at(target, 0, 0);
    matchball.owner = target;
    O()->ballPlayer = target;
    // Three midfielders close by: two side by side to the target's south,
    // one from the west.  The second of the pair is too close in direction.
    place(mine(5), 0, 100 * (GetParam() == 0 ? -1 : 1));
    place(mine(6), 20, 120 * (GetParam() == 0 ? -1 : 1));
    place(mine(7), -200, 0);
    for (int i = 5; i <= 7; i++)
        mine(i)->flags |= PLF_INTERRUPTIBLE;
    match_clearpaircache();
    matchclock.totalTicks = 5000;
    teamai_starttactic4(t);
    ASSERT_EQ(t->tacticMode, 4);
    EXPECT_EQ(t->tacticPlayerA, target);
    EXPECT_EQ(t->tacticCount, 2u);
    EXPECT_EQ(mine(5)->state, 899u);
    EXPECT_EQ(mine(7)->state, 899u);
    EXPECT_NE(mine(6)->state, 899u) << "within 114 of the first one's direction";
    Angle a = plr_angleto(mine(5), target), b = plr_angleto(mine(7), target);
    EXPECT_GE(std::abs(fx_anglewrap(a - b)), 114);
}

TEST_P(TeamAiTest, AFarSideRunEndsOnceBeyondTheLastDefender)
{
    TeamRecord* t = T();
    clearpitch();
    matchball.position = {300, 0, teamai_depth(t, -200)};
    O()->deepestPlayer = theirs(2);
    at(theirs(2), 0, -1000);   // their last defender, 1000 into our attacking half
    at(mine(9), -100, 800);
    teamai_starttactic2(t);
    ASSERT_EQ(t->tacticMode, 2);
    PlayerRecord* r = nullptr;
    for (int i = 0; i < TEAM_PLAYERS; i++)
        if (mine(i)->state == 897)
            r = mine(i);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->flags & TEAMAI_TACTIC);
    r->stateWord1 = 1;
    // Line = 1000 from our side; 160 beyond is still running, 161 ends it.
    at(r, 0, 1160);
    pst_farsiderun(r);
    EXPECT_EQ(t->tacticMode, 2);
    at(r, 0, 1161);
    pst_farsiderun(r);
    EXPECT_EQ(t->tacticMode, 0);
    EXPECT_FALSE(r->flags & TEAMAI_TACTIC);
    EXPECT_EQ(r->state, (uint32_t)PST_IDLE);
}

TEST_P(TeamAiTest, TacticsEndOutsideOpenPlay)
{
    for (int mode = 1; mode <= 4; mode++) {
        TeamRecord* t = T();
        O()->ballPlayer = theirs(9);
        O()->frontPlayer = theirs(9);
        matchstate.phase = PHASE_OPENPLAY;
        void (*start[4])(TeamRecord*) = {teamai_starttactic1, teamai_starttactic2, teamai_starttactic3,
                                         teamai_starttactic4};
        start[mode - 1](t);
        ASSERT_EQ(t->tacticMode, mode);
        matchstate.phase = PHASE_THROWIN;
        teamai_runtactic(t);
        EXPECT_EQ(t->tacticMode, 0) << mode;
        for (int i = 0; i < TEAM_PLAYERS; i++)
            EXPECT_FALSE(mine(i)->flags & TEAMAI_TACTIC);
    }
}

}  // namespace
