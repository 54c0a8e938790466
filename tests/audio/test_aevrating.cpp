// Player ratings, the player of the match, the full-time awards; and the
// commentary as a whole: replayed calls give the same transcript, the
// engine's log carries it, and the match's records are only read.
#include "scenario.h"

#include <cstring>

namespace {

// The cases call the commentary's AEV_ functions directly on the global match records and then
// read back the rating table, the marks or the transcript. begin() has to come before the calls
// under test. Some bodies run SetUp() and begin() again, so that a second scenario starts from
// cleared state. RatingTest uses the shared fixture as it is, while ReplayTest adds the positions
// and the foul that its list of calls, kStretch, relies on.
class RatingTest : public ScenarioTest {};

// A player's two counters are added up: slot 3 has 6 in counter 0, slot 7 has 6 in counter 1, and
// the later slot takes the tie. Then 2 + 4 = 6 for the second team's slot 1 ties both and wins,
// although its slot number is lower.
TEST_F(RatingTest, PlayerOfTheMatchTiesGoToTheLaterSlotAndSecondTeam)
{
    begin();
    AEV_addratingpoints(6, 0, player(0, 3));
    AEV_addratingpoints(6, 1, player(0, 7));
    // Preset to values that are never expected, so a call that leaves them unwritten fails.
    int team = 9, slot = 9;
    AEV_playerofmatch(&team, &slot);
    EXPECT_EQ(team, 0);
    EXPECT_EQ(slot, 7);
    AEV_addratingpoints(2, 0, player(1, 1));
    AEV_addratingpoints(4, 1, player(1, 1));
    AEV_playerofmatch(&team, &slot);
    EXPECT_EQ(team, 1);
    EXPECT_EQ(slot, 1);
}

// A sum of zero is still enough to be chosen, so each rated slot of both teams has to be below
// zero before -1 comes back for team and slot.
TEST_F(RatingTest, NoPlayerOfTheMatchWhenEverySumIsNegative)
{
    begin();
    for (int t = 0; t < 2; t++) {
        // i & 1 spreads the points over both counters. A choice that read only one of them would
        // find zeros in the other half of the team and name somebody.
        for (int i = 0; i < TEAM_PLAYERS; i++)
            AEV_addratingpoints(-1, i & 1, player(t, i));
    }
    // Slots 11..17 hold no player on the pitch but are listed: push them
    // below zero too.
    for (int t = 0; t < 2; t++) {
        for (int s = TEAM_PLAYERS; s < AEV_RATEDSLOTS; s++)
            aevratings.players[t][s].counter[0] = -3;
    }
    int team = 0, slot = 5;                            // not preset to -1 by this caller
    AEV_playerofmatch(&team, &slot);
    EXPECT_EQ(team, -1);
    EXPECT_EQ(slot, -1);
}

// The high totals sit where they must not count: 50 beyond the fourteen listed places and 40 on an
// empty one. Everybody else has zero, so the last listed slot of the second team wins, 14 - 1 =
// 13. With that list empty the first team's last slot, 17, takes it.
TEST_F(RatingTest, OnlyListedPlayersCount)
{
    begin();
    matchteamsetup[1].squadSize = 14;
    aevratings.players[1][15].counter[0] = 50;         // beyond the list
    matchteamsetup[0].squad[4] = nullptr;
    aevratings.players[0][4].counter[0] = 40;          // an empty place
    int team, slot;
    AEV_playerofmatch(&team, &slot);
    EXPECT_EQ(team, 1);                                // a listed zero ties later
    EXPECT_EQ(slot, 13);
    matchteamsetup[1].squadSize = 0;
    AEV_playerofmatch(&team, &slot);
    EXPECT_EQ(team, 0);
    EXPECT_EQ(slot, 17);
}

TEST_F(RatingTest, PointsOutsideTheTableAreDropped)
{
    begin();
    PlayerRecord* p = player(0, 3);
    // 18 is the first index past the table, whose slots run from 0 to 17; -1 covers the lower
    // side.
    for (int32_t bad : {18, 19, -1, 1000}) {
        p->ratings->squadIndex = bad;
        AEV_addratingpoints(7, 0, p);
        AEV_addratingpoints(7, 1, p);
    }
    p->ratings->squadIndex = 3;
    // The team index has to be 0 or 1 as well. It is put back before the next call, so that there
    // the counter number alone is out of range.
    matchteams[0].index = 2;
    AEV_addratingpoints(7, 0, p);
    matchteams[0].index = 0;
    AEV_addratingpoints(7, 2, p);                      // no counter 2
    AEV_addratingpoints(7, 0, nullptr);
    // The team counters are checked along with the players', so that a stray write into either
    // shows.
    for (int t = 0; t < 2; t++) {
        EXPECT_EQ(aevratings.teams[t].substitutions, 0u);
        EXPECT_EQ(aevratings.teams[t].keeperActions, 0u);
        EXPECT_EQ(aevratings.teams[t].sentOff, 0u);
        for (const RatingRecord& r : aevratings.players[t]) {
            EXPECT_EQ(r.counter[0], 0);
            EXPECT_EQ(r.counter[1], 0);
        }
    }
}

TEST_F(RatingTest, CleanSheetByHalfLength)
{
    // Half length on the left, points on the right. The rows stand on both sides of each step: 6
    // gives 4 and 7 gives 8, 10 gives 8 and 11 gives 15, 20 gives 15 and 21 gives 30.
    const int32_t table[][2] = {{1, 4}, {6, 4}, {7, 8}, {10, 8}, {11, 15}, {20, 15}, {21, 30}, {45, 30}};
    for (const auto& row : table)
        EXPECT_EQ(AEV_cleansheetpoints(row[0]), row[1]) << row[0];
}

TEST_F(RatingTest, FullTimeAwards)
{
    begin();
    matchsettings.halflength = 10;
    matchlog.score[0] = 0;
    matchlog.score[1] = 2;
    // Arguments are the winning team, with 2 for a draw, and whether it won on penalties. All the
    // winner's rated slots get 5 in counter 0; its keeper also gets the clean sheet in counter 1,
    // which is 8 for a half length of 10.
    AEV_fulltimeawards(1, false);
    EXPECT_EQ(counter(1, 0, 1), 8);                    // the keeper's clean sheet
    for (int s = 0; s < AEV_RATEDSLOTS; s++)
        EXPECT_EQ(counter(1, s, 0), 5) << s;
    EXPECT_EQ(counter(0, 0, 1), 0);

    // Starting over clears the points of the case before; otherwise the second team's 5 would
    // still be there when the draw is checked for zero.
    SetUp();
    begin();
    matchlog.score[0] = matchlog.score[1] = 1;
    AEV_fulltimeawards(0, true);                       // won on penalties: no clean sheet
    EXPECT_EQ(counter(0, 0, 1), 0);
    EXPECT_EQ(counter(0, 4, 0), 5);
    AEV_fulltimeawards(2, false);                      // a draw: nothing
    EXPECT_EQ(counter(1, 4, 0), 0);

    SetUp();
    begin();
    matchlog.score[0] = 1;
    matchlog.score[1] = 0;
    // The keeper is found by the slot field, not by the place in the player array: the first team
    // concedes nothing here, yet slot 0 gets no clean sheet.
    player(0, 0)->slot = 3;                            // no goalkeeper on the pitch
    AEV_fulltimeawards(0, false);
    EXPECT_EQ(counter(0, 0, 1), 0);
}

TEST_F(RatingTest, MarkingRoundClearsOldMarks)
{
    begin();
    AEV_markrating(player(0, 2));
    AEV_markrating(player(0, 3));
    EXPECT_TRUE(AEV_ismarked(player(0, 2)));
    AEV_endmarking();
    EXPECT_FALSE(AEV_ismarked(player(0, 2)));
    AEV_markrating(player(1, 5));
    // Looked at only after the new round has its first mark, so that opening a round cannot bring
    // back a mark of the one before.
    EXPECT_FALSE(AEV_ismarked(player(0, 3)));
    EXPECT_TRUE(AEV_ismarked(player(1, 5)));
    AEV_markrating(nullptr);
    EXPECT_TRUE(AEV_ismarked(player(1, 5)));
}

// A stretch of play as the match calls it: a pass, a cross, an
// interception, a tackle and a caution.
const std::vector<ScenarioCall> kStretch = {
    {"owner", 6},
    {"notenewtoucher", 6},
    {"kickcomment", 6, -1, 2, 4},
    {"owner", -1},
    {"notenewtoucher", 7, -1, 0, 6},
    {"owner", 7},
    {"controlcomment", 7, -1, 0, 40},
    {"markdribbler", 7, -1, 0, 60},
    {"kickcomment", 7, -1, 1, 10},
    {"owner", 109},
    {"notenewtoucher", 109},
    {"controlcomment", 109, -1, 0, 100},
    {"tacklebegin", 2, 109},
    {"tackleoutcome", -1, -1, 2},
    {"tacklestage", -1, -1, 2},
    {"refereefirstcall", -1, -1, 2},
    {"refereecard", -1, -1, 2},
    {"tacklecomment", -1, -1, 0, 30},
    {"foulcommentdue", -1, -1, 0, 200},
};

class ReplayTest : public ScenarioTest {
protected:
    // Has to run after begin() and before the calls. It gives the two kickers of kStretch their
    // positions and targets, and makes the offender the same player 2 that the tackle names.
    void stage()
    {
        place(player(0, 6), 0, -400);
        place(player(0, 7), 300, 800);
        player(0, 6)->action.targetRec = PointDelta{0, 300, 1200, 0};
        player(0, 7)->action.targetRec = PointDelta{0, 0, 900, 0};
        player(0, 7)->action.power = 700;
        foulrecord.offender = player(0, 2);
    }
};

TEST_F(ReplayTest, SameCallsGiveTheSameTranscript)
{
    begin();
    stage();
    play(kStretch);
    std::string first = transcript.text();
    // Without this check two transcripts with no commentary in them would compare equal and the
    // test would prove nothing.
    ASSERT_GT(transcript.count(" slot13 "), 1) << first;

    SetUp();
    // Draws from the generator can affect which line is chosen, so the second run needs a fixed
    // starting point to repeat the first.
    rnd_seed(11);
    begin();
    stage();
    play(kStretch);
    EXPECT_EQ(transcript.text(), first);
}

TEST_F(ReplayTest, RaisedLogLevelWritesTheTranscript)
{
    begin();
    stage();
    AEV_setloglevel(2);
    testing::internal::CaptureStdout();
    play(kStretch);
    std::string log = testing::internal::GetCapturedStdout();
    // The level is global and would otherwise stay raised for the tests that follow.
    AEV_setloglevel(1);
    for (const std::string& line : transcript.lines) {
        if (line.find(" slot13 ") != std::string::npos || line.find(" slot2 ") != std::string::npos) {
            // The added newline makes the log's line end where the transcript's does; a longer
            // line that merely begins the same way does not match.
            EXPECT_NE(log.find(line + "\n"), std::string::npos) << line << "\n" << log;
        }
    }
}

TEST_F(ReplayTest, CommentaryOnlyReadsTheMatch)
{
    begin();
    stage();
    matchball.prevOwner = player(1, 4);
    static MatchBall ball;
    static MatchState state;
    static PlayerRecord players[MATCH_PLAYERS];
    static TeamRecord teams[2];
    static FoulRecord foul;
    memcpy(&ball, &matchball, sizeof ball);           // padding too
    memcpy(&state, &matchstate, sizeof state);
    memcpy(players, matchplayers, sizeof players);
    memcpy(teams, matchteams, sizeof teams);
    memcpy(&foul, &foulrecord, sizeof foul);
    MatchClock clock = matchclock;
    uint64_t hash = match_statehash();
    for (const ScenarioCall& c : kStretch) {
        // The owner entries are left out because they are the script's own change to the match,
        // not the commentary's. The last field is set to 0 here, and the ticks follow in one go
        // after the loop.
        if (c.name != "owner")
            call(ScenarioCall{c.name, c.a, c.b, c.value, 0});
    }
    ticks(50);
    // Every draw of either generator is kept in lastRandom, which the
    // match's state hash leaves out.
    matchstate.lastRandom = state.lastRandom;
    EXPECT_EQ(memcmp(&ball, &matchball, sizeof ball), 0);
    EXPECT_EQ(memcmp(&state, &matchstate, sizeof state), 0);
    EXPECT_EQ(memcmp(players, matchplayers, sizeof players), 0);
    EXPECT_EQ(memcmp(teams, matchteams, sizeof teams), 0);
    EXPECT_EQ(memcmp(&foul, &foulrecord, sizeof foul), 0);
    // The clock may move during the ticks, so its saved value goes back before the hash is taken
    // again.
    matchclock = clock;
    EXPECT_EQ(match_statehash(), hash);
}

TEST_F(ReplayTest, BallAtTheEdgesOfTheNumberRange)
{
    begin();
    own(player(0, 6));
    // Apart from the zone at the end, nothing is asserted here. The loop takes the calls through
    // coordinates where a plain 32-bit sum or difference would overflow, with an owner who is
    // moving as well.
    for (int32_t v : {INT32_MIN, INT32_MAX}) {
        ballat(v, v, v);
        place(player(0, 6), v, v);
        player(0, 6)->steer.speed = 2 * FX_ONE;
        ticks(3);
        kick(player(0, 6), 4, v, v);
        ticks(3);
        own(player(1, 6));
        AEV_controlcomment(player(1, 6));
    }
    // The last pass leaves the ball at INT32_MAX, so this checks the upper end only.
    EXPECT_EQ(aev.ballZone, 1);                       // beyond the last band, and wide
}

} // namespace
