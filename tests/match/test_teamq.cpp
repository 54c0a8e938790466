// Player queries, team-wide helpers, computer levels and the controller
// hand-over.
#include <functional>

#include "match/cmd.h"
#include "match/move.h"
#include "match/pst.h"
#include "match/scaffold/scaffold.h"
#include "seqbind.h"
#include "match/squad.h"
#include "match/teamq.h"
#include "system/matchset.h"
#include "teamfixture.h"

namespace {

// Fixture that parks the whole field far from the centre spot, so a test has to move only the few
// players it cares about and they become the nearest. The ball lies over the same spot the queries
// start from.
class TeamQueryTest : public MatchTest {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        // ASSERT_EQ in SetUp returns from this function at once when binding fails, so the placing
        // below is skipped and GoogleTest does not run the test body.
        ASSERT_EQ(seqbind::bind(), 1);   // sequences play on the players
        matchclock.totalTicks = 1000;   // every pair-cache entry stale
        matchball.position = {0, 9, 0};
        // Distances grow with the index: ballDist runs 5000, 5001, 5002 and so on, so the
        // untouched players are in a known order and lose to a player set to a few hundred.
        for (int n = 0; n < MATCH_PLAYERS; n++) {
            PlayerRecord* p = &matchplayers[n];
            place(p, 3000 + n * 10, 3000);
            p->motion.steer = &p->steer;
            // Ball queries read this stored distance rather than working it out from the position,
            // so a test that moves a player with place() must set ballDist as well if it asks
            // about the ball.
            p->steer.ballDist = 5000 + n;
        }
    }
    void TearDown() override { seqbind::unbind(); }
    TeamRecord* t0 = &matchteams[0];
    TeamRecord* t1 = &matchteams[1];
};

const PitchPoint kOrigin{0, 0, 0};

// With nobody to look at, the queries must return null and still write the distance output. The
// outputs start at 1 and 2 so that a missing write would show up against TEAMQ_FAR.
TEST_F(TeamQueryTest, AnEmptyTeamGivesNoPlayerAndTheFarDistance)
{
    t0->playerCount = 0;
    int32_t d1 = 1, d2 = 2;
    // The 255 passed here and in most tests below is a role slot that no player in them holds, so
    // it excludes nobody.
    EXPECT_EQ(team_nearesttopoint(&kOrigin, t0, 255, &d1), nullptr);
    EXPECT_EQ(team_nearesttarget(&kOrigin, t0, 255, &d2), nullptr);
    EXPECT_EQ((uint32_t)d1, TEAMQ_FAR);
    EXPECT_EQ((uint32_t)d2, TEAMQ_FAR);
    EXPECT_EQ(team_nearestfree(&kOrigin, t0, 255), nullptr);
    EXPECT_EQ(team_findnearest(&kOrigin, t0, 255, 255, 0), nullptr);
    EXPECT_EQ(team_nearestto(&kOrigin, t0, 255, 0), nullptr);
    EXPECT_EQ(team_bestchaserfacing(t0, 255), nullptr);
    EXPECT_EQ(team_nearestnoctl(&kOrigin, t0, 255), nullptr);
    EXPECT_EQ(team_nearestuncontrolled(&kOrigin, t0, 255), nullptr);
    EXPECT_EQ(team_pickchaser(&kOrigin, t0, 255), nullptr);
    EXPECT_EQ(team_nearesttoball(t0, 255), nullptr);
    EXPECT_EQ(team_secondtoball(t0, 255), nullptr);
    EXPECT_EQ(team_nearesttargetany(&kOrigin, t0, 255), nullptr);
    EXPECT_EQ(team_nearestupright(&kOrigin, t0, 255), nullptr);
    EXPECT_EQ(team_nearestgoalside(t0, 255), nullptr);
    EXPECT_EQ(team_nearestcover(&kOrigin, t0, 255), nullptr);
    // This query searches the other side from the player passed in, so it is the count of team 1
    // that matters. Restoring 11 players with the same box and reach then gives a hit, which shows
    // that the empty team caused the null and not the box.
    t1->playerCount = 0;
    EXPECT_EQ(team_opponentinbox(player(0, 3), -5000, 5000, -5000, 5000, 99999, 255), nullptr);
    t1->playerCount = 11;
    EXPECT_NE(team_opponentinbox(player(0, 3), -5000, 5000, -5000, 5000, 99999, 255), nullptr);
}

// A later player must be strictly closer to replace the one found so far. Players 3 and 5 both
// stand 100 from the origin, and 3 wins. Callers get a repeatable answer this way, which matters
// where runs are compared.
TEST_F(TeamQueryTest, EqualDistancesGoToTheEarlierPlayer)
{
    place(player(0, 3), 100, 0);
    place(player(0, 5), -100, 0);
    int32_t d;
    EXPECT_EQ(team_nearesttopoint(&kOrigin, t0, 255, &d), player(0, 3));
    EXPECT_EQ(d, 100);
    EXPECT_EQ(team_nearestfree(&kOrigin, t0, 255), player(0, 3));
    player(0, 3)->steer.ballDist = player(0, 5)->steer.ballDist = 40;
    EXPECT_EQ(team_nearesttoball(t0, 255), player(0, 3));
    // On a tie the second place goes to the other player of the pair, not to the same one again.
    EXPECT_EQ(team_secondtoball(t0, 255), player(0, 5));
    // Player 2 is also 100 away, but along z instead of x. He comes earlier in the team, so he
    // takes over from player 3 although he was placed last.
    place(player(0, 2), 0, 100);
    EXPECT_EQ(team_nearesttopoint(&kOrigin, t0, 255, &d), player(0, 2));
}

// What takes a player out of a query.
enum Mod { ONGROUND, EXCLFLAG, CONTROLLED, EXCLSLOT, KEEPER, TAKER, CONTACT, MODS };
// Indexed by Mod, so the order must follow the enum. A name left out would compile and leave a
// null pointer at the end of the array.
const char* const ModNames[MODS] = {"lying", "excluded flag", "controlled", "excluded slot",
                                    "goalkeeper", "restart taker", "contact state"};

// One query with the conditions it respects. Bits that are not set are tested too: the query must
// then still return the player with that condition, so a filter added to a query needs its bit
// added here.
struct QueryRow {
    const char* name;
    std::function<PlayerRecord*(TeamRecord*)> query;
    unsigned out;   // bits of Mod that take the player out
};

TEST_F(TeamQueryTest, WhoEachQueryLeavesOut)
{
    // The slot given to the nearest player in the EXCLSLOT round and passed to most rows as the
    // one to leave out. The outfield row of team_nearestto passes 255 and has no EXCLSLOT bit,
    // because its slot argument admits a controlled player instead of excluding one.
    constexpr int SLOT = 9;
    auto bit = [](Mod m) { return 1u << m; };
    // The rows differ where the queries do: team_findnearest accepts the goalkeeper but
    // team_nearestfree does not, team_nearesttargetany accepts a lying player, and
    // team_nearestupright also drops one in a contact state.
    const QueryRow rows[] = {
        {"nearestfree", [](TeamRecord* t) { return team_nearestfree(&kOrigin, t, SLOT); },
         bit(ONGROUND) | bit(EXCLFLAG) | bit(CONTROLLED) | bit(EXCLSLOT) | bit(KEEPER) | bit(TAKER)},
        {"findnearest", [](TeamRecord* t) { return team_findnearest(&kOrigin, t, SLOT, 255, 0); },
         bit(ONGROUND) | bit(EXCLFLAG) | bit(CONTROLLED) | bit(EXCLSLOT) | bit(TAKER)},
        {"nearestto outfield", [](TeamRecord* t) { return team_nearestto(&kOrigin, t, 255, 1); },
         bit(ONGROUND) | bit(EXCLFLAG) | bit(CONTROLLED) | bit(KEEPER) | bit(TAKER)},
        {"nearestnoctl", [](TeamRecord* t) { return team_nearestnoctl(&kOrigin, t, SLOT); },
         bit(ONGROUND) | bit(EXCLFLAG) | bit(CONTROLLED) | bit(EXCLSLOT)},
        {"nearesttopoint", [](TeamRecord* t) { return team_nearesttopoint(&kOrigin, t, SLOT, nullptr); },
         bit(ONGROUND) | bit(EXCLFLAG) | bit(EXCLSLOT)},
        {"nearesttarget", [](TeamRecord* t) { return team_nearesttarget(&kOrigin, t, SLOT, nullptr); },
         bit(ONGROUND) | bit(EXCLFLAG) | bit(EXCLSLOT)},
        {"nearesttargetany", [](TeamRecord* t) { return team_nearesttargetany(&kOrigin, t, SLOT); },
         bit(EXCLFLAG) | bit(EXCLSLOT)},
        {"nearestupright", [](TeamRecord* t) { return team_nearestupright(&kOrigin, t, SLOT); },
         bit(ONGROUND) | bit(EXCLFLAG) | bit(EXCLSLOT) | bit(CONTACT)},
        {"nearesttoball", [](TeamRecord* t) { return team_nearesttoball(t, SLOT); },
         bit(ONGROUND) | bit(EXCLFLAG) | bit(EXCLSLOT)},
        {"bestchaserfacing", [](TeamRecord* t) { return team_bestchaserfacing(t, SLOT); },
         bit(ONGROUND) | bit(EXCLFLAG) | bit(CONTROLLED) | bit(EXCLSLOT) | bit(KEEPER)},
        {"nearestgoalside", [](TeamRecord* t) { return team_nearestgoalside(t, SLOT); },
         bit(ONGROUND) | bit(EXCLFLAG) | bit(EXCLSLOT)},
        {"nearestcover", [](TeamRecord* t) { return team_nearestcover(&kOrigin, t, SLOT); },
         bit(ONGROUND) | bit(EXCLFLAG) | bit(EXCLSLOT)},
    };
    for (const QueryRow& row : rows) {
        for (int m = 0; m < MODS; m++) {
            // Run again for each combination so that the flag, controller, slot or taker set in
            // the round before does not carry over into this one.
            SetUp();
            PlayerRecord* n = player(0, 4);
            PlayerRecord* r = player(0, 6);
            place(n, 10, 0);
            place(r, 50, 0);
            // Position and stored ball distance are given the same order, so the same two players
            // serve the rows that measure to a point and those that measure to the ball.
            n->steer.ballDist = 10;
            r->steer.ballDist = 50;
            switch (m) {
            case ONGROUND: n->flags |= PLF_ONGROUND; break;
            case EXCLFLAG: n->flags |= PLF_EXCLUDED; break;
            case CONTROLLED: n->controller = &controllers[0]; break;
            case EXCLSLOT: n->roleSlot = SLOT; break;
            // The goalkeeper is recognised by slot 0, not by his index in the team, so player 4
            // can be turned into one here.
            case KEEPER: n->slot = 0; break;
            case TAKER: t0->restartTaker = n; break;
            case CONTACT: n->state = 130; break;
            }
            // If the bit is set the runner-up must come back, otherwise the nearest. For KEEPER, m
            // is 4 and the mask 16: team_nearestfree has that bit and must give player 6 at 50,
            // while team_findnearest lacks it and must give player 4 at 10.
            PlayerRecord* want = row.out & (1u << m) ? r : n;
            EXPECT_EQ(row.query(t0), want) << row.name << " with the nearest " << ModNames[m];
        }
    }
}

TEST_F(TeamQueryTest, NearestToTakesTheGoalkeepersRoleUnlessOutfieldOnly)
{
    place(player(0, 0), 5, 0);
    place(player(0, 7), 20, 0);
    EXPECT_EQ(team_nearestto(&kOrigin, t0, 255, 0), player(0, 0));
    EXPECT_EQ(team_nearestto(&kOrigin, t0, 255, 1), player(0, 7));
    // A controlled player counts only in the allowed role slot.
    player(0, 0)->controller = &controllers[1];
    // Slot 255 matches nobody, so the controlled goalkeeper is passed over for player 7. Allowing
    // slot 0, his own, brings him back at distance 5.
    EXPECT_EQ(team_nearestto(&kOrigin, t0, 255, 0), player(0, 7));
    EXPECT_EQ(team_nearestto(&kOrigin, t0, 0, 0), player(0, 0));
}

// Controlling the outfield players one by one leaves the goalkeeper as the sole free man, which
// separates the queries that bar him from those that do not.
TEST_F(TeamQueryTest, FallbacksOfTheCombinedQueries)
{
    // Only the goalkeeper is uncontrolled: the free query has nobody, the
    // no-controller query takes him.
    for (int i = 1; i < 11; i++)
        player(0, i)->controller = &controllers[i];
    EXPECT_EQ(team_nearestfree(&kOrigin, t0, 255), nullptr);
    EXPECT_EQ(team_nearestuncontrolled(&kOrigin, t0, 255), player(0, 0));
    // The chaser by facing, else the nearest free player.
    player(0, 8)->controller = nullptr;
    // Both halves of team_pickchaser skip a lying player and the goalkeeper, so with player 8 down
    // nobody qualifies and the result is null. Callers have to handle that.
    player(0, 8)->flags |= PLF_ONGROUND;
    EXPECT_EQ(team_pickchaser(&kOrigin, t0, 255), nullptr);
    player(0, 8)->flags = 0;
    EXPECT_EQ(team_pickchaser(&kOrigin, t0, 255), player(0, 8));
}

// The chaser is the player with the smallest product of ball distance and a weight taken from his
// angle. At 100 with weight 27500 the product is 2750000; at 300 with weight 7500 it is 2250000,
// so the farther player wins because he is lined up.
TEST_F(TeamQueryTest, TheChaserByFacingWeighsTheBallDistance)
{
    // Own goal at -z, ball on the centre spot: the line points along +z.
    PlayerRecord* facingAway = player(0, 3);
    PlayerRecord* aligned = player(0, 5);
    facingAway->steer.ballDist = 100;
    facingAway->steer.ballAngle = -512;   // weight 27500
    aligned->steer.ballDist = 300;
    aligned->steer.ballAngle = 0;          // weight 7500
    EXPECT_EQ(team_bestchaserfacing(t0, 255), aligned);
    aligned->steer.ballDist = 367;          // 2752500 against 2750000
    EXPECT_EQ(team_bestchaserfacing(t0, 255), facingAway);
    // The weight comes in steps, not as a smooth curve: an angle of 15 still has weight 7500. 366
    // times 7500 is 2745000, just under 2750000, so the aligned player is back in front.
    aligned->steer.ballAngle = 15;          // still the first row
    aligned->steer.ballDist = 366;
    EXPECT_EQ(team_bestchaserfacing(t0, 255), aligned);
}

// At 200 from the ball an angle of 171 is accepted and -172 is not, so the choice moves on to
// player 6 at 300. At 96 the same -172 no longer counts against him.
TEST_F(TeamQueryTest, GoalSideSkipsFarPlayersFacingAway)
{
    PlayerRecord* p = player(0, 3);
    p->steer.ballDist = 200;
    p->steer.ballAngle = 171;
    player(0, 6)->steer.ballDist = 300;
    EXPECT_EQ(team_nearestgoalside(t0, 255), p);
    p->steer.ballAngle = -172;
    EXPECT_EQ(team_nearestgoalside(t0, 255), player(0, 6));
    p->steer.ballDist = 96;
    EXPECT_EQ(team_nearestgoalside(t0, 255), p) << "close players count whatever they face";
}

// A candidate must be goal-side of the ball or within 96 of the point, and the nearest to the
// point among those is chosen. The ball is at z 0 and the goal-side player at z -100, which is 600
// from the point, so the other wins whenever he is admitted.
TEST_F(TeamQueryTest, CoverTakesGoalSidePlayersOrThoseCloseToThePoint)
{
    PitchPoint point{0, 0, 500};
    PlayerRecord* near = player(0, 3);
    PlayerRecord* goalside = player(0, 6);
    place(goalside, 0, -100);
    place(near, 0, 560);   // not goal-side, 60 from the point
    EXPECT_EQ(team_nearestcover(&point, t0, 255), near);
    // 597 is 97 from the point and one too far, so the player at distance 600 is taken instead. At
    // 596 the distance is exactly 96, which still counts.
    place(near, 0, 597);
    EXPECT_EQ(team_nearestcover(&point, t0, 255), goalside);
    place(near, 0, 596);
    EXPECT_EQ(team_nearestcover(&point, t0, 255), near);
    // For end 1 goal-side means at or beyond the ball's z.
    t0->end = 1;
    // With the end switched, z 1000 is goal-side and 500 from the point. The player at -100 is now
    // on the wrong side and too far away to be let in by closeness.
    place(near, 0, 1000);
    EXPECT_EQ(team_nearestcover(&point, t0, 255), near);
    // The player at -10 is 510 from the point but neither goal-side nor within 96, so the one at
    // 3000 wins although he is 2500 away.
    place(goalside, 0, 3000);
    place(near, 0, -10);
    EXPECT_EQ(team_nearestcover(&point, t0, 255), goalside);
}

// The reach is inclusive and the box edges are not. The distance is the longer axis plus half the
// shorter, 50 + 25 = 75, so a reach of 75 finds the opponent and 74 does not, while a box that
// starts or ends at 50 leaves him out.
TEST_F(TeamQueryTest, OpponentInABoxIsStrictlyInsideAndWithinReach)
{
    PlayerRecord* a = player(0, 5);
    place(a, 0, 0);
    PlayerRecord* o = player(1, 4);
    place(o, 50, 50);   // octagonal 75 from a
    EXPECT_EQ(team_opponentinbox(a, 0, 100, 0, 100, 75, 255), o);
    EXPECT_EQ(team_opponentinbox(a, 0, 100, 0, 100, 74, 255), nullptr);
    EXPECT_EQ(team_opponentinbox(a, 50, 100, 0, 100, 75, 255), nullptr) << "on the edge";
    EXPECT_EQ(team_opponentinbox(a, 0, 50, 0, 100, 75, 255), nullptr);
    EXPECT_EQ(team_opponentinbox(a, 0, 100, 0, 100, 75, 4), nullptr) << "excluded slot";
    PlayerRecord* closer = player(1, 9);
    // 30 + 15 = 45 beats 75, so the nearest opponent in the box is returned and not the first in
    // team order. Lying down removes him and the answer falls back to the earlier one.
    place(closer, 30, 30);
    EXPECT_EQ(team_opponentinbox(a, 0, 100, 0, 100, 75, 255), closer);
    closer->flags |= PLF_ONGROUND;
    EXPECT_EQ(team_opponentinbox(a, 0, 100, 0, 100, 75, 255), o);
    EXPECT_EQ(team_opponentinbox(o, -100, 100, -100, 100, 999, 255), a) << "from the other side";
}

// The last two arguments of team_setallstates are exemptions: a state whose holders keep it, and a
// role slot to skip. Player 2 therefore stays in 777 and player 3 stays in 0, while the others go
// to 396.
TEST_F(TeamQueryTest, SettingStatesOnAWholeTeam)
{
    player(0, 2)->state = 777;
    player(0, 3)->roleSlot = 12;
    player(0, 4)->action.flags = BACT_PENDING | BACT_PREPARED | BACT_PERFORMED;
    team_setallstates(t0, 396, 777, 12);
    for (int i = 0; i < 11; i++) {
        uint32_t want = i == 2 ? 777u : i == 3 ? 0u : 396u;
        EXPECT_EQ(player(0, i)->state, want) << i;
    }
    // The call also drops an action that is pending or prepared, but keeps the mark of one already
    // performed.
    EXPECT_EQ(player(0, 4)->action.flags, (uint32_t)BACT_PERFORMED);

    // Cleared because the first call left most players in 396, and the checks below need to tell a
    // skipped player, still 0, from one that was set to 4.
    for (int i = 0; i < 11; i++)
        player(0, i)->state = 0;
    player(0, 5)->state = 130;
    player(0, 6)->state = 133;
    player(0, 7)->state = 134;
    player(0, 8)->state = PST_BALLCONTACT;
    player(0, 8)->stateWord0 = 9;   // a body challenge
    // Contact states 130 and 133 are left alone and 134 is not, so the bound lies right after 133.
    // A ball contact holding a body challenge is left to finish too. The goalkeeper gets his own
    // idle state instead of the 4 passed in.
    team_setidlestates(t0, 4, 1);
    EXPECT_EQ(player(0, 0)->state, PST_KEEPERIDLE);
    EXPECT_EQ(player(0, 1)->state, 0u) << "except slot";
    EXPECT_EQ(player(0, 5)->state, 130u);
    EXPECT_EQ(player(0, 6)->state, 133u);
    EXPECT_EQ(player(0, 7)->state, 4u);
    EXPECT_EQ(player(0, 8)->state, PST_BALLCONTACT);
    EXPECT_EQ(player(0, 9)->state, 4u);
}

// The first sequence is for the goalkeeper and the second for the rest. A lying player gets
// sequence 39 instead and loses the lying flag, unless the requested sequence is itself a lying
// one such as 38.
TEST_F(TeamQueryTest, PlayingASequenceOnTheTeamGetsLyingPlayersUp)
{
    player(0, 3)->flags |= PLF_ONGROUND;
    player(0, 4)->flags |= PLF_ONGROUND;
    // Players 0 to 7 are on the pitch, so player 8 is the first one the call must not touch; -1
    // means that no sequence is playing.
    t0->playerCount = 8;
    team_playsequence(t0, 60, 61);
    EXPECT_EQ(seq_playing(&player(0, 0)->motion), 60);
    EXPECT_EQ(seq_playing(&player(0, 1)->motion), 61);
    EXPECT_EQ(seq_playing(&player(0, 3)->motion), 39);
    EXPECT_EQ(player(0, 3)->flags & PLF_ONGROUND, 0u);
    EXPECT_EQ(seq_playing(&player(0, 8)->motion), -1) << "off the pitch";
    // Asked to lie, a lying player stays down.
    player(0, 4)->flags |= PLF_ONGROUND;
    team_playsequence(t0, 38, 38);
    EXPECT_EQ(seq_playing(&player(0, 4)->motion), 38);
    EXPECT_NE(player(0, 4)->flags & PLF_ONGROUND, 0u);
}

// These helpers walk the first playerCount players. The flag on player 10 is seen with eleven on
// the pitch and not with ten, and the count stays at ten for the rest of the test.
TEST_F(TeamQueryTest, FlagsHooksAndThinkDelays)
{
    EXPECT_EQ(team_anyflag80(t0), 0);
    team_setflag80(t0, 1);
    EXPECT_EQ(team_anyflag80(t0), 1);
    EXPECT_NE(player(0, 10)->flags & PLF_TEAMWIDE, 0u);
    team_setflag80(t0, 0);
    EXPECT_EQ(team_anyflag80(t0), 0);
    EXPECT_EQ(team_anyflag100(t0), 0);
    player(0, 10)->flags |= PLF_STATE100;
    EXPECT_EQ(team_anyflag100(t0), 1);
    t0->playerCount = 10;
    EXPECT_EQ(team_anyflag100(t0), 0);

    for (int i = 0; i < 11; i++) {
        player(0, i)->thinkDelay = 30;
        player(0, i)->steer.posHook = [](SteeringBlock*, PitchPoint*) { return 0; };
    }
    PlayerRecord* marked = player(1, 2);
    player(0, 3)->markTarget = marked;
    player(0, 4)->markLink = marked;
    // The delay is cleared so that players think again at once, except those tied to the given
    // opponent through either markTarget or markLink. The 1 leaves out the goalkeeper as well.
    team_clearengaged(t0, 1, marked);
    EXPECT_EQ(player(0, 0)->thinkDelay, 30) << "outfield only";
    EXPECT_EQ(player(0, 3)->thinkDelay, 30);
    EXPECT_EQ(player(0, 4)->thinkDelay, 30);
    EXPECT_EQ(player(0, 5)->thinkDelay, 0);
    EXPECT_EQ(player(0, 10)->thinkDelay, 30) << "off the pitch";
    // With 0 and no opponent named, both exemptions fall away: the goalkeeper and the player who
    // still marks someone are reset too.
    team_clearengaged(t0, 0, nullptr);
    EXPECT_EQ(player(0, 0)->thinkDelay, 0);
    EXPECT_EQ(player(0, 3)->thinkDelay, 0);
    team_clearactions(t0);
    EXPECT_EQ(player(0, 9)->steer.posHook, nullptr);
    EXPECT_NE(player(0, 10)->steer.posHook, nullptr);
}

TEST_F(TeamQueryTest, StyleChangesRebuildTheLinks)
{
    t0->style = 1;
    // Nulled as a probe: the entry can only be filled again by a rebuild of the links, which makes
    // the early return for an unchanged style visible.
    t0->orderedPlayers[0] = nullptr;
    team_setstyle(t0, 1);
    EXPECT_EQ(t0->orderedPlayers[0], nullptr) << "unchanged style: no rebuild";
    team_setstyle(t0, 3);
    EXPECT_EQ(t0->style, 3u);
    EXPECT_EQ(t0->orderedPlayers[0], player(0, 9)) << "slots 0..10: slot 9 leads the order";
    // Values outside the valid range, negative ones included, fall back to style 2. The first of
    // them arrives while the style is 3, so the 2 is really written and not left over.
    for (int s : {5, -1, 200}) {
        team_setstyle(t0, s);
        EXPECT_EQ(t0->style, 2u) << s;
    }
}

// A base speed of 0 serves as the marker for "not refreshed". The goalkeeper in his own box is
// skipped while he may handle the ball; once handlingBarred is set he is refreshed like the
// others.
TEST_F(TeamQueryTest, SpeedsRefreshOnlyInOpenPlayAndNotForAHandlingKeeper)
{
    periodschedule[0].length = 2700;
    matchclock.matchSeconds = 600;
    place(player(0, 0), 0, -2400);   // in his own box
    for (int i = 0; i < 11; i++) {
        player(0, i)->ratings->speedRating = player(0, i)->ratings->baseSpeed = 12;
        player(0, i)->ratings->stamina = player(0, i)->ratings->startStamina = 60;
        player(0, i)->steer.baseSpeed = 0;
    }
    matchstate.phase = PHASE_KICKOFF;
    team_refreshspeeds(t0);
    EXPECT_EQ(player(0, 5)->steer.baseSpeed, 0);
    matchstate.phase = PHASE_OPENPLAY;
    team_refreshspeeds(t0);
    EXPECT_EQ(player(0, 0)->steer.baseSpeed, 0);
    EXPECT_NE(player(0, 5)->steer.baseSpeed, 0);
    player(0, 5)->steer.baseSpeed = 0;
    t0->handlingBarred = 1;
    team_refreshspeeds(t0);
    EXPECT_NE(player(0, 0)->steer.baseSpeed, 0);
}

// Inputs for one call of team_setcpulevel and the levels expected on team 0; humans counts that
// team's own human players and oppHumans those of team 1.
struct LevelCase {
    uint32_t humans, oppHumans;
    int32_t difficulty, matchtype;
    uint32_t levels[3];
};

// The parameter interface is added to the existing fixture because TestWithParam would bring in a
// second ::testing::Test base.
class CpuLevelTest : public TeamQueryTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(CpuLevelTest, TheThreeLevels)
{
    const LevelCase c = GetParam();
    t0->humanCount = c.humans;
    t1->humanCount = c.oppHumans;
    matchsettings.difficulty = c.difficulty;
    matchsettings.matchtype = c.matchtype;
    team_setcpulevel(0);
    EXPECT_EQ(t0->aiLevel[0], c.levels[0]);
    EXPECT_EQ(t0->aiLevel[1], c.levels[1]);
    EXPECT_EQ(t0->aiLevel[2], c.levels[2]);
}

// For a computer team against humans the first level runs against the difficulty: 0 gives 2, 1
// gives 1 and 2 gives 0. Difficulties 3 and 7 act like 1. Match types 13 to 17 set the second
// level to 0 and may change the third, as 14 does, but 12 changes nothing. The last row shows type
// 14 leaving a human team alone.
INSTANTIATE_TEST_SUITE_P(
    Matrix, CpuLevelTest,
    ::testing::Values(
        // Nobody human: the hard computer whatever the difficulty.
        LevelCase{0, 0, 0, 0, {2, 1, 2}}, LevelCase{0, 0, 1, 0, {2, 1, 2}}, LevelCase{0, 0, 2, 0, {2, 1, 2}},
        // The computer against humans: 0 and 2 swapped.
        LevelCase{0, 1, 0, 0, {2, 1, 2}}, LevelCase{0, 1, 2, 0, {0, 1, 0}}, LevelCase{0, 2, 1, 0, {1, 1, 1}},
        LevelCase{0, 1, 3, 0, {1, 1, 1}},
        // Special match types.
        LevelCase{0, 1, 1, 13, {1, 0, 1}}, LevelCase{0, 1, 1, 14, {1, 0, 2}}, LevelCase{0, 1, 0, 16, {2, 0, 2}},
        LevelCase{0, 1, 2, 15, {0, 0, 1}}, LevelCase{0, 1, 1, 17, {1, 0, 1}}, LevelCase{0, 1, 1, 12, {1, 1, 1}},
        // A human team.
        LevelCase{1, 0, 2, 0, {0, 0, 2}}, LevelCase{1, 1, 2, 0, {0, 0, 0}}, LevelCase{2, 0, 0, 0, {0, 2, 0}},
        LevelCase{1, 1, 0, 0, {0, 2, 2}}, LevelCase{1, 0, 1, 0, {1, 1, 1}}, LevelCase{1, 1, 1, 0, {1, 1, 1}},
        LevelCase{1, 1, 7, 14, {1, 1, 1}}));

class HandoverTest : public TeamQueryTest {
protected:
    // Links both ways, since a hand-over reads the player's controller and rewrites the
    // controller's player. Setting one side alone would leave the pair inconsistent.
    void give(PlayerRecord* p, int c)
    {
        p->controller = &controllers[c];
        controllers[c].player = p;
    }
};

// Besides the link, a hand-over moves both control words, empties the whole command queue so that
// old orders do not reach the new player, and ends the sprint. Controller 2 is used with gauge 0
// to show that the gauge is not picked by controller number.
TEST_F(HandoverTest, TheControllerAndItsWordsMoveToTheTeamMate)
{
    PlayerRecord* from = player(0, 3);
    PlayerRecord* to = player(0, 7);
    give(from, 2);
    from->ctlWordA = 0x11;
    from->ctlWordB = 0x22;
    controllers[2].queue[0].command = 9;
    controllers[2].queue[3].command = 7;
    t0->sprintPlayer = from;
    t0->humanCount = 2;
    kickGauge[0] = 55;
    kickGauge[1] = 44;
    ctl_handover(from, to);
    EXPECT_EQ(to->controller, &controllers[2]);
    EXPECT_EQ(controllers[2].player, to);
    EXPECT_EQ(from->controller, nullptr);
    EXPECT_EQ(to->ctlWordA, 0x11u);
    EXPECT_EQ(to->ctlWordB, 0x22u);
    EXPECT_EQ(t0->sprintPlayer, nullptr);
    EXPECT_EQ(kickGauge[0], 0);
    EXPECT_EQ(kickGauge[1], 44);
    for (const QueuedCommand& q : controllers[2].queue)
        EXPECT_EQ(q.command, 0);
    // The receiver is stored at the old rotation index, 0, and the index then moves on to 1.
    EXPECT_EQ(t0->humanPlayers[0], to);
    EXPECT_EQ(t0->ctlRotation, 1);
}

TEST_F(HandoverTest, NothingMovesWithoutAControllerToGiveOrWhenTheReceiverHasOne)
{
    PlayerRecord* from = player(0, 3);
    PlayerRecord* to = player(0, 7);
    give(from, 2);
    give(to, 3);
    // Still 55 after the refused call, which shows that the refusal comes before any side effect
    // and not halfway through.
    kickGauge[0] = 55;
    ctl_handover(from, to);
    EXPECT_EQ(from->controller, &controllers[2]);
    EXPECT_EQ(to->controller, &controllers[3]);
    EXPECT_EQ(kickGauge[0], 55);
    // A missing receiver or giver is accepted and changes nothing, and so is a giver who has no
    // controller.
    ctl_handover(to, nullptr);
    ctl_handover(nullptr, to);
    EXPECT_EQ(to->controller, &controllers[3]);
    PlayerRecord* none = player(0, 9);
    ctl_handover(none, player(0, 10));
    EXPECT_EQ(player(0, 10)->controller, nullptr);
}

// The list of human players has three entries, so with four controllers the rotation must wrap at
// three: 0, 1, 2, 0. The two aiLevel values are sentinels that a write past the end of the list
// would overwrite.
TEST_F(HandoverTest, RotationWrapsWithinTheListForFourControllers)
{
    t0->humanCount = 4;
    t0->aiLevel[0] = 0xA1;
    t0->aiLevel[1] = 0xA2;
    give(player(0, 1), 0);
    give(player(0, 2), 1);
    give(player(0, 3), 2);
    give(player(0, 4), 3);
    for (int round = 0; round < 12; round++) {
        PlayerRecord* from = player(0, 1 + round % 4);
        PlayerRecord* to = player(0, 5 + round % 6);
        if (!from->controller || to->controller)
            continue;
        // There and back, so the next round finds the same four players controlled. Twelve rounds
        // make 24 hand-overs, enough to go round the list eight times.
        ctl_handover(from, to);
        ctl_handover(to, from);
        EXPECT_LT(t0->ctlRotation, 3);
    }
    EXPECT_EQ(t0->aiLevel[0], 0xA1u) << "nothing written past the list";
    EXPECT_EQ(t0->aiLevel[1], 0xA2u);
    // Two humans wrap at two.
    t0->humanCount = 2;
    t0->ctlRotation = 0;
    ctl_handover(player(0, 1), player(0, 9));
    ctl_handover(player(0, 9), player(0, 10));
    // Two hand-overs take the index from 0 to 1 and back to 0. Entry 0 still names player 9
    // although he has passed his controller on, so the list records receivers and does not by
    // itself say who is controlled now.
    EXPECT_EQ(t0->ctlRotation, 0);
    EXPECT_EQ(t0->humanPlayers[0], player(0, 9));
    EXPECT_EQ(t0->humanPlayers[1], player(0, 10));
}

TEST_F(HandoverTest, TakeFromTheFarthestControlledTeamMate)
{
    t0->humanCount = 2;
    PlayerRecord* p = player(0, 6);
    place(p, 0, 0);
    PlayerRecord* nearer = player(0, 2);
    PlayerRecord* farther = player(0, 9);
    place(nearer, 100, 0);
    place(farther, 0, 500);
    give(nearer, 4);
    give(farther, 5);
    // The second argument is a team mate who must keep his controller. The one at 500 is
    // protected, so the one at 100 gives up controller 4.
    ctl_takefromfarthest(p, farther);
    EXPECT_EQ(p->controller, &controllers[4]);
    EXPECT_EQ(nearer->controller, nullptr);
    ctl_takefromfarthest(p, nullptr);
    EXPECT_EQ(p->controller, &controllers[4]) << "already controlled";
    PlayerRecord* q = player(0, 7);
    place(q, 0, 0);
    // Player 6 stands on the same spot at distance 0 and player 9 is 500 away, so controller 5
    // comes from player 9.
    ctl_takefromfarthest(q, nullptr);
    EXPECT_EQ(q->controller, &controllers[5]) << "the farther of the two";
    // With no humans counted the call does nothing, even though two players of the team still hold
    // controllers.
    t0->humanCount = 0;
    PlayerRecord* r = player(0, 8);
    ctl_takefromfarthest(r, nullptr);
    EXPECT_EQ(r->controller, nullptr);
}

// The opponents' levels are evened up after a goal by re-preparing their
// ratings one up.
using RefreshOpponentTest = TeamSetupTest;

// A refresh is due when a computer side faces humans at level 0, or a human side faces a computer
// at level 2. Level 1, or the same kind of side on both teams, changes nothing.
TEST_F(RefreshOpponentTest, OnlyTheTwoMismatchesRefresh)
{
    initboth();
    const struct {
        uint32_t humans, oppHumans, oppLevel;
        bool refresh;
    } cases[] = {{0, 1, 0, true}, {0, 1, 1, false}, {1, 0, 2, true}, {1, 0, 1, false},
                 {0, 0, 0, false}, {1, 1, 2, false}};
    for (const auto& c : cases) {
        team(0)->humanCount = c.humans;
        team(1)->humanCount = c.oppHumans;
        team(1)->aiLevel[0] = c.oppLevel;
        // A marker value outside the levels in use: if it is gone, the levels were worked out
        // again.
        team(1)->aiLevel[1] = 77;
        // Puts the ratings back to their unraised values before each case, so that the one point
        // added by an earlier refresh does not pile up in the next comparison.
        plr_prepareratings(1, 0);
        uint8_t before = matchlog.teams[1].ratings[3].skills[0];
        team_refreshopponent(team(0));
        EXPECT_EQ(team(1)->aiLevel[1] != 77, c.refresh);
        EXPECT_EQ(matchlog.teams[1].ratings[3].skills[0], c.refresh ? before + 1 : before);
    }
}

}  // namespace
