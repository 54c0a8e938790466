// Match statistics, the discipline log, chances and the summary.
#include "database/invent.h"
#include "match/msv.h"
#include "matchfixture.h"

namespace {

class StatTest : public MatchTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, as the lines after it rely on the teams and players.
        MatchTest::SetUp();
        matchteams[0].humanCount = 1;
        matchstate.scorer = player(0, 9);
        // Player 5 is the one who gets the assist for team 0's goals in these tests.
        matchball.prevKickerOfTeam[0] = player(0, 5);
    }
    // Takes whole pitch units and stores them as 16.16 fixed point. Goal distances and chance
    // ratings are worked out from this start point.
    static void shotfrom(int32_t x, int32_t z) { chancerecord.kickStart = {x << 16, 0, z << 16}; }
};

TEST_F(StatTest, TheEightyFirstGoalDropsTheFirst)
{
    PlayerRecord* p = player(0, 9);
    for (int i = 0; i < 81; i++) {
        shotfrom(0, i == 4 ? 0 : 2400);   // goal 4 is the longest: 53 yards, the others 3
        stat_loggoal(0, p, 0, 0, i * 10);
        // The log is full here, with 80 goals, but nothing has been dropped. Goal 0 keeps its mark
        // although later goals are just as long, so a tie doesn't replace an earlier one.
        if (i == 79) {
            EXPECT_EQ(matchlog.bestGoal[0][0], 0);
            EXPECT_EQ(matchlog.bestGoal[0][1], 4);
        }
    }
    // The score goes on counting when the log is full; only the list is limited to 80.
    EXPECT_EQ(matchlog.score[0], 81);
    EXPECT_EQ(matchlog.goalCount, 80);
    // Entry 0 is now the goal of i = 1, with time 1 * 10, and the last entry is i = 80 with time
    // 800.
    EXPECT_EQ(matchlog.goals[0].time, 10);    // the first goal is gone
    EXPECT_EQ(matchlog.goals[79].time, 800);
    // The goal line is at z 2544 and a yard is 48 units: 2544 / 48 = 53. The goal logged as number
    // 4 has moved down to 3.
    EXPECT_EQ(matchlog.goals[3].distance, 53);
    // The longest goal's index followed the shift; the first goal's entry was
    // dropped, and the newest goal, logged into an empty mark, took it.
    EXPECT_EQ(matchlog.bestGoal[0][1], 3);
    EXPECT_EQ(matchlog.bestGoal[0][0], 79);
    EXPECT_EQ(p->ratings->goals, 81);
    EXPECT_EQ(player(0, 5)->ratings->assists, 81);
    // -1 means no goal is marked; the other team hasn't scored.
    EXPECT_EQ(matchlog.bestGoal[1][0], -1);
}

TEST_F(StatTest, GoalEntries)
{
    matchlog.goals[0].flags = 0xA0;   // the high bits are kept
    // 2544 - 2400 = 144 units to the goal line and 96 to the side. The longer side plus half the
    // shorter is 144 + 48 = 192, and 192 / 48 gives 4 yards.
    shotfrom(-96, 2400);
    stat_loggoal(0, player(0, 9), 0, 1, 125);
    const GoalEntry& g = matchlog.goals[0];
    EXPECT_EQ(g.flags, 0xA0 | GOAL_PENALTY);
    EXPECT_EQ(g.slot, 9);
    EXPECT_EQ(g.time, 125);
    // 125 seconds is 2 minutes and 5 seconds.
    EXPECT_EQ(g.minute, 2);
    EXPECT_EQ(g.second, 5);
    EXPECT_EQ(g.distance, 4);   // octagonal (96, 144) = 192 units
}

TEST_F(StatTest, AnOwnGoalCountsForTheOtherTeamWithoutAnAssist)
{
    PlayerRecord* p = player(0, 2);
    // The third argument marks an own goal, the fourth a penalty.
    stat_loggoal(0, p, 1, 0, 100);
    EXPECT_EQ(matchlog.score[0], 0);
    EXPECT_EQ(matchlog.score[1], 1);
    EXPECT_EQ(p->ratings->ownGoals, 1);
    EXPECT_EQ(p->ratings->goals, 0);
    // The fixture has set a previous kicker, so an assist would be given here if own goals weren't
    // left out.
    EXPECT_EQ(player(0, 5)->ratings->assists, 0);
    // The flags tell the side of the player and not the side that gains: GOAL_TEAM1 is not set,
    // although team 1 gets the goal.
    EXPECT_EQ(matchlog.goals[0].flags, GOAL_OWN);
}

TEST_F(StatTest, AShootoutGoalIsLoggedButNotScored)
{
    matchclock.periodKind = PERIOD_SHOOTOUT;
    stat_loggoal(1, player(1, 4), 0, 0, 5400);
    EXPECT_EQ(matchlog.goalCount, 1);
    // The shoot-out flag comes from the period kind. The practice match below has an ordinary
    // period and so lacks it, but its goals don't count towards the score either.
    EXPECT_EQ(matchlog.goals[0].flags, GOAL_TEAM1 | GOAL_SHOOTOUT);
    EXPECT_EQ(matchlog.goals[0].slot, 4);
    EXPECT_EQ(matchlog.score[1], 0);
    EXPECT_EQ(player(1, 4)->ratings->goals, 0);
    // Shoot-out practice likewise, outside a shoot-out period.
    matchclock.periodKind = PERIOD_FIRST;
    matchsettings.matchtype = MATCHTYPE_SHOOTOUT;
    stat_loggoal(1, player(1, 4), 0, 0, 10);
    EXPECT_EQ(matchlog.goals[1].flags, GOAL_TEAM1);
    EXPECT_EQ(matchlog.score[1], 0);
}

TEST_F(StatTest, AGoalWithoutAPlayerCountsForNobody)
{
    stat_loggoal(1, nullptr, 0, 0, 61);
    EXPECT_EQ(matchlog.score[1], 1);
    // 255 stands for no player; the other goals in these tests hold the player's number here.
    EXPECT_EQ(matchlog.goals[0].slot, 255);
    EXPECT_EQ(matchlog.goals[0].flags, GOAL_TEAM1);
    // The whole side is searched, to show that neither the goal nor an assist lands on someone by
    // default.
    for (const PlayerRatings& r : matchlog.teams[1].ratings) {
        EXPECT_EQ(r.goals, 0);
        EXPECT_EQ(r.assists, 0);
    }
    stat_loggoal(2, player(0, 1), 0, 0, 61);   // no such team
    // The count is still 1: a team other than 0 or 1 is turned away before anything is logged.
    EXPECT_EQ(matchlog.goalCount, 1);
}

TEST_F(StatTest, CardsAndBookings)
{
    PlayerRatings* r = stat_ratings(0, 3);
    // Set first so that the exact comparison after the card also shows this bit being cleared.
    r->status = RATE_UNBOOKED;
    stat_card(0, 3, 1);
    EXPECT_EQ(r->status, RATE_BOOKED);
    // A second yellow becomes a sending-off and takes the booked bit away.
    stat_card(0, 3, 1);
    EXPECT_EQ(r->status, 0x28);   // sent off, may not play; no longer booked
    stat_card(1, 2, 2);
    EXPECT_EQ(stat_ratings(1, 2)->status, RATE_SENTOFF | RATE_BARRED);
    stat_card(1, 18, 2);   // no such slot
    stat_card(3, 0, 2);
    // Slots run from 0 to 17, so 18 yields null, and the two cards above for a wrong slot and a
    // wrong team must be ignored.
    EXPECT_EQ(stat_ratings(1, 18), nullptr);

    // One more booking than the log holds. The last is the red one, so it must be found at entry
    // 19 after the shift, while the team's total still says 21.
    for (int i = 0; i < 21; i++)
        stat_logbooking(1, player(1, 7), i == 20, i);
    EXPECT_EQ(matchlog.teams[1].stats.bookings, 21u);
    EXPECT_EQ(matchlog.bookingCount, 20);
    EXPECT_EQ(matchlog.bookings[0].time, 1);   // the oldest was dropped
    EXPECT_EQ(matchlog.bookings[19].flags, BOOK_TEAM1 | BOOK_RED);
    EXPECT_EQ(matchlog.bookings[19].slot, 7);
}

TEST_F(StatTest, WhoMayPlay)
{
    struct Case {
        uint8_t status;
        int can;
    };
    // A booking or a limp doesn't stop a player; any of the other three marks does.
    const Case cases[] = {{0, 1}, {RATE_BOOKED, 1}, {RATE_LIMPING, 1}, {RATE_SENTOFF, 0}, {RATE_REPLACED, 0},
                          {RATE_BARRED, 0}};
    for (const Case& c : cases) {
        stat_ratings(0, 6)->status = c.status;
        EXPECT_EQ(stat_canplay(0, 6), c.can) << (int)c.status;
    }
    EXPECT_EQ(stat_canplay(0, 18), 0);
    EXPECT_EQ(stat_canplay(-1, 0), 0);

    // Three reasons not to mark a player are tried in turn: a match not yet started, unlimited
    // substitutions and training. The clock and the allowance are put right before the next is
    // tried, so the last call, with none left, must set the mark.
    matchclock.matchSeconds = 0;
    stat_markreplaced(0, 1);
    EXPECT_EQ(stat_ratings(0, 1)->status, 0);   // before the first second
    matchclock.matchSeconds = 10;
    matchsettings.subsallowed = 9999;
    stat_markreplaced(0, 1);
    EXPECT_EQ(stat_ratings(0, 1)->status, 0);   // unlimited substitutions
    matchsettings.subsallowed = 3;
    matchsettings.matchtype = MATCHTYPE_TRAINING;
    stat_markreplaced(0, 1);
    EXPECT_EQ(stat_ratings(0, 1)->status, 0);
    matchsettings.matchtype = MATCHTYPE_NORMAL;
    stat_markreplaced(0, 1);
    EXPECT_EQ(stat_ratings(0, 1)->status, RATE_REPLACED);
}

TEST_F(StatTest, ForfeitLosesNilTwo)
{
    // A result is in place beforehand, so that the 0-2 must replace it and not be added to it.
    matchlog.score[0] = 3;
    matchlog.score[1] = 1;
    matchlog.goalCount = 4;
    stat_ratings(0, 2)->goals = 2;
    stat_ratings(1, 5)->ownGoals = 1;
    stat_forfeit(0);
    EXPECT_EQ(matchlog.score[0], 0);
    EXPECT_EQ(matchlog.score[1], 2);
    EXPECT_EQ(matchlog.goalCount, 0);
    EXPECT_EQ(matchlog.teams[0].stats.forfeitFlags & 1, 1u);
    EXPECT_EQ(matchlog.teams[1].stats.forfeitFlags, 0u);
    // The goals and own goals of players on both sides go as well, since the goals they stand for
    // no longer exist.
    EXPECT_EQ(stat_ratings(0, 2)->goals, 0);
    EXPECT_EQ(stat_ratings(1, 5)->ownGoals, 0);

    // The limit is seven players: 6 are too few and 7 are enough.
    matchteams[1].playerCount = 6;
    EXPECT_EQ(stat_toofewplayers(1), 1);
    matchteams[1].playerCount = 7;
    EXPECT_EQ(stat_toofewplayers(1), 0);
    matchteams[1].playerCount = 2;
    matchsettings.matchtype = MATCHTYPE_TRAINING;
    EXPECT_EQ(stat_toofewplayers(1), 0);   // never in training
}

TEST_F(StatTest, FoulsAndOffsidesCountForPlayerAndTeam)
{
    foulrecord.offender = player(1, 3);
    foulrecord.victim = player(0, 8);
    stat_countfoul();
    EXPECT_EQ(player(1, 3)->ratings->fouls, 1);
    EXPECT_EQ(player(0, 8)->ratings->fouled, 1);
    EXPECT_EQ(matchlog.teams[1].stats.fouls, 1u);
    // Without a victim stat_countfoul adds nothing to the team's fouls, which stay at 1; the
    // offside has a counter of its own.
    foulrecord.victim = nullptr;   // an offside names no victim
    stat_countfoul();
    EXPECT_EQ(matchlog.teams[1].stats.fouls, 1u);
    stat_countoffside();
    EXPECT_EQ(player(1, 3)->ratings->offsides, 1);
    EXPECT_EQ(matchlog.teams[1].stats.offsides, 1u);
}

TEST_F(StatTest, PossessionAndTerritoryInOpenPlay)
{
    matchstate.phase = PHASE_KICKOFF;
    // The kick-off phase adds nothing to either count; both need open play.
    stat_possession(2, player(0, 1));
    stat_territory(2, 0, 0);
    EXPECT_EQ(player(0, 1)->ratings->possessionTicks, 0);
    EXPECT_EQ(matchlog.teams[0].stats.territoryMiddle, 0u);

    matchstate.phase = PHASE_OPENPLAY;
    stat_possession(2, player(0, 1));
    // The phase is still open play, so the ticks are counted, but into the separate total for
    // extra time.
    matchclock.periodKind = PERIOD_EXTRA;
    stat_possession(3, player(0, 1));
    EXPECT_EQ(player(0, 1)->ratings->possessionTicks, 2);
    EXPECT_EQ(player(0, 1)->ratings->possessionTicksExtra, 3);

    struct Case {
        int team;
        int32_t z;
        int which;   // 0 other half, 1 middle, 2 own end
    };
    // The middle third includes its edges, so 636 is inside and 637 is out. Team 0's other half is
    // at positive z and team 1's at negative z, so the same spot counts differently for the two.
    const Case cases[] = {{0, 636, 1}, {0, -636, 1}, {0, 637, 0}, {0, -637, 2},
                          {1, 637, 2}, {1, -637, 0}, {1, 0, 1}};
    for (const Case& c : cases) {
        TeamMatchStats& s = matchlog.teams[c.team].stats;
        // The teams come up more than once in the table, so the counters are cleared before each
        // case.
        s.territoryOtherHalf = s.territoryMiddle = s.territoryOwnEndHalf = 0;
        stat_territory(5, c.team, c.z);
        uint32_t got[3] = {s.territoryOtherHalf, s.territoryMiddle, s.territoryOwnEndHalf};
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(got[k], k == c.which ? 5u : 0u) << c.team << " " << c.z;
    }
    stat_territory(5, 2, 0);   // no team: nothing
}

TEST_F(StatTest, AShotFromOutsideTheAreasIsAGoodChance)
{
    PlayerRecord* p = player(0, 9);
    // Six chances against a counter that stops at four: the call still returns 1 each time, only
    // the team's total stands still.
    for (int i = 0; i < 6; i++) {
        shotfrom(300, 1000);
        EXPECT_EQ(stat_ratechance(p), 1) << i;
        // Team 2 means nobody owns the ball. The start point is cleared as well, which is why
        // shotfrom is called on each round.
        EXPECT_EQ(chancerecord.ownerTeam, 2);   // rated: the record starts again
        EXPECT_EQ(chancerecord.kickStart.z, 0);
    }
    EXPECT_EQ(matchlog.teams[0].stats.goodChances, 4u);   // stops at four
    EXPECT_EQ(matchlog.teams[1].stats.goodChances, 0u);
}

TEST_F(StatTest, ChanceRatingsInsideTheArea)
{
    struct Case {
        int32_t z;   // 2200: 344 units from the goal line; 1700: 844
        int kind8, kind19, action, actionKind, receiver;
        int good;
    };
    // The flags matter in pairs. Close in, at 2200, an action needs kind 19 or the action kind
    // beside it, and a receiver needs kind 8 or kind 19. From 1700 an action is enough by itself,
    // while a receiver without kind 8 is still not.
    const Case cases[] = {
        {2200, 0, 0, 0, 0, 0, 0}, {2200, 1, 0, 0, 0, 0, 0}, {2200, 0, 1, 0, 0, 0, 0}, {2200, 0, 1, 0, 0, 1, 1},
        {2200, 0, 1, 1, 0, 0, 1}, {2200, 0, 0, 1, 0, 0, 0}, {2200, 0, 0, 1, 1, 0, 1}, {2200, 0, 0, 0, 0, 1, 0},
        {2200, 1, 0, 0, 0, 1, 1}, {1700, 0, 0, 1, 0, 0, 1}, {1700, 0, 0, 0, 0, 1, 0}, {1700, 1, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        // Must come before shotfrom, as the reset also clears the start of the kick.
        stat_resetchance();
        shotfrom(0, c.z);
        chancerecord.kind8Flag = c.kind8;
        chancerecord.kind19Flag = c.kind19;
        chancerecord.actionFlag = c.action;
        chancerecord.actionKindFlag = c.actionKind;
        chancerecord.receiverFlag = c.receiver;
        EXPECT_EQ(stat_ratechance(player(1, 2)), c.good)
            << c.z << " " << c.kind8 << c.kind19 << c.action << c.actionKind << c.receiver;
    }
}

TEST_F(StatTest, KicksBuildTheChance)
{
    PlayerRecord* p = player(0, 7);
    place(p, 0, 100);   // team 0 defends -z: the other half
    stat_notekick(p, 5);
    stat_notekick(p, 8);
    // Only one of the two kicks counts as an attack; the other still sets its flag.
    EXPECT_EQ(chancerecord.attackCount, 1);
    EXPECT_EQ(chancerecord.kickTeam, 0);
    EXPECT_EQ(chancerecord.kind8Flag, 1);
    place(p, 0, -100);
    stat_notekick(p, 5);
    stat_notekick(p, 19);
    // The kicks from z -100, in the team's own half, leave the count at 1, though kind 19 is still
    // noted.
    EXPECT_EQ(chancerecord.attackCount, 1);
    EXPECT_EQ(chancerecord.kind19Flag, 1);
    stat_notekick(player(1, 1), 4);   // the other team kicks: a new attack
    EXPECT_EQ(chancerecord.kickTeam, 1);
    EXPECT_EQ(chancerecord.attackCount, 0);
    EXPECT_EQ(chancerecord.kind8Flag, 0);
    EXPECT_EQ(chancerecord.kind19Flag, 0);

    PlayerRecord* q = player(1, 1);
    // A deferred kind of 20 sets both the action flag and the action kind flag.
    q->action.deferredKind = 20;
    stat_notekicker(q);
    EXPECT_EQ(chancerecord.actionFlag, 1);
    EXPECT_EQ(chancerecord.actionKindFlag, 1);
    stat_resetchance();
    // With no deferred kind, the launch kind decides. A general launch sets the action flag but
    // not the action kind.
    q->action.deferredKind = -1;
    q->action.launchKind = LAUNCH_GENERAL;
    stat_notekicker(q);
    EXPECT_EQ(chancerecord.actionFlag, 1);
    EXPECT_EQ(chancerecord.actionKindFlag, 0);
    stat_resetchance();
    q->action.launchKind = LAUNCH_PASS;
    // The receiver flag is set because the kicker is his team's support player.
    matchteams[1].support = q;
    stat_notekicker(q);
    EXPECT_EQ(chancerecord.receiverFlag, 1);

    stat_newowner(q);
    EXPECT_EQ(chancerecord.ownerTeam, 1);
    EXPECT_EQ(chancerecord.receiverFlag, 0);   // a new owner team resets the record
    // Set by hand to show that a new owner from the same team keeps the record going, where a
    // change of team clears it.
    chancerecord.kind8Flag = 1;
    stat_newowner(player(1, 4));
    EXPECT_EQ(chancerecord.kind8Flag, 1);
}

// File-level variables, because the service is set as a plain function and a lambda with captures
// would not do. The test changes them between calls.
int potmTeam, potmIndex;
void potm(int* team, int* index)
{
    *team = potmTeam;
    *index = potmIndex;
}

TEST_F(StatTest, SummaryOfTheMatch)
{
    InventedSide a, b;
    INVENT_buildside(&a, 11, 1);
    INVENT_buildside(&b, 22, 2);
    INVENT_bindside(0, &a);
    INVENT_bindside(1, &b);
    matchteams[0].sheet.teamId = 11;
    matchteams[1].sheet.teamId = 22;
    matchlog.score[0] = 12;
    matchlog.score[1] = 1;
    matchlog.teams[0].stats.goodChances = 3;
    // Fair play costs 1 for a foul, 3 for a booking and 6 for a sending-off. Team 1 has 1 + 3 + 6
    // = 10 and gets nothing; team 0 has 3 + 3 = 6 and gets the 25 points.
    stat_ratings(1, 0)->fouls = 1;
    stat_ratings(1, 1)->status = RATE_BOOKED;    // 3
    stat_ratings(1, 2)->status = RATE_SENTOFF;   // 6: 10 in all
    stat_ratings(0, 4)->fouls = 3;
    stat_ratings(0, 5)->status = RATE_BOOKED;    // 6 in all: still fair
    match_summarise(0);
    // A reference, so after each further match_summarise the same checks read the new result.
    const MatchSummary& m = matchsummary;
    EXPECT_EQ(m.teams[0].teamId, 11u);
    EXPECT_EQ(m.teams[1].teamId, 22u);
    EXPECT_EQ(m.teams[0].resultPoints, 50);
    EXPECT_EQ(m.teams[1].resultPoints, 0);
    // Ten points a goal would make 120 for twelve goals.
    EXPECT_EQ(m.teams[0].goalPoints, 100);   // capped
    EXPECT_EQ(m.teams[1].goalPoints, 10);
    // 25 points for each good chance: 3 * 25.
    EXPECT_EQ(m.teams[0].chancePoints, 75);
    EXPECT_EQ(m.teams[0].fairPlayPoints, 25);
    EXPECT_EQ(m.teams[1].fairPlayPoints, 0);
    // No commentary: no player of the match.
    EXPECT_EQ(m.teams[0].potmId, 0u);
    EXPECT_EQ(m.teams[1].potmPoints, 0);

    matchlog.score[0] = 1;
    matchservices.AEV_playerofmatch = potm;
    potmTeam = 1;
    potmIndex = 4;
    match_summarise(0);
    // At 1-1 the 50 points for a win are shared.
    EXPECT_EQ(m.teams[0].resultPoints, 25);
    EXPECT_EQ(m.teams[1].resultPoints, 25);
    // Team id times 100, plus the squad index counted from 1: 22 * 100 + 4 + 1 = 2205.
    EXPECT_EQ(m.teams[1].potmId, 2205u);
    EXPECT_EQ(m.teams[1].potmPoints, 50);
    EXPECT_EQ(m.teams[0].potmId, 0u);
    // The first index past the squad's 0 to 17. The points from the previous call must be cleared,
    // not left standing.
    potmIndex = 18;   // out of the squad: none
    match_summarise(0);
    EXPECT_EQ(m.teams[1].potmPoints, 0);
    // The service table outlives this test, so the callback is taken out again for those that
    // follow.
    matchservices.AEV_playerofmatch = nullptr;
}

}  // namespace
