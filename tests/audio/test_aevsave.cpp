// Saves, goals, frame hits, shots wide, offside, substitutions, the replay
// line and the scene's cues, each through its entry point over a small
// match: team 0 attacks the +z goal that team 1's keeper defends.
#include "scenario.h"

#include <algorithm>

#include "audio/aevrestart.h"
#include "audio/aevresult.h"
#include "audio/aevsave.h"
#include "audio/aevshot.h"
#include "database/fcdbview.h"
#include "match/msv.h"
#include "system/bind/bindsvc.h"
#include "system/sessionsvc.h"
#include "system/scenesvc.h"

namespace {

// Shared fixture: team 0's player 9 shoots at the goal kept by team 1's player 0, and each test
// calls one commentary entry point and reads the transcript, the queue or the rating counters.
// Several tests call begin() again for each case, then set possession, transcript and kick state
// afresh, because one case's lines and touches would otherwise count in the next.
class SaveTest : public ScenarioTest {
protected:
    PlayerRecord* keeper = nullptr;
    PlayerRecord* shooter = nullptr;

    void SetUp() override
    {
        ScenarioTest::SetUp();
        matchlog = MatchLog{};
        shootoutrecord = ShootoutRecord{};
        // Each player's ratings point at the squad row of the same index, so row 0, the only one
        // given position 0, belongs to player 0. The substitution test relies on this when it
        // takes player(0, 0) off as the keeper.
        for (int t = 0; t < 2; t++) {
            for (int i = 0; i < SQUAD_MAX; i++)
                views[t][i].position = uint8_t(i == 0 ? 0 : 5);
            for (int i = 0; i < TEAM_PLAYERS; i++) {
                player(t, i)->ratings->squadIndex = i;
                player(t, i)->ratings->goals = 0;
            }
        }
        // With no goal tick the ball is not on a goal course. Tests that need one set goalTick to
        // 0 and validCount to 5, then put this value back.
        matchball.path.goalTick = BPATH_NOTICK;
        keeper = player(1, 0);
        shooter = player(0, 9);
        // The shooter stands 700 short of the goal line. The offside test measures its defender
        // against this spot, so moving him changes the lines expected there.
        place(shooter, 100, pitchgeom.halfLength - 700);
        begin();
        matchstate.possessionTeam = 0;
        // Cleared after begin(), so that the tests count only what their own calls say.
        transcript = Transcript{};
    }
    // The shooter's kick, then the keeper's touch; the keeper holds the
    // ball or it runs loose from him.
    void shot(bool holds = true, int kind = TOUCH_KICK)
    {
        // The order matters: the keeper's touch has to be the newer one, with the shooter left
        // behind him as the previous owner. With holds false the ball has no owner, which is how a
        // test describes a save that was not held.
        AEV_notetouch(shooter, kind);
        AEV_notetouch(keeper, TOUCH_NEW);
        matchball.prevOwner = shooter;
        matchball.owner = holds ? keeper : nullptr;
    }
    // Returns the events still waiting in the queue, sorted, so a comparison ignores their queue
    // order but still sees duplicates. Expected lists must therefore be written in ascending
    // order.
    std::vector<int> queued() const
    {
        std::vector<int> q;
        for (int i = 0; i < aev.queueCount; i++)
            q.push_back(aev.queue[i].event);
        std::sort(q.begin(), q.end());
        return q;
    }
    // The tests read counter 1 for the keeper and counter 0 for outfield players; the same event
    // can move both.
    static int32_t points(PlayerRecord* p, int c) { return AEV_ratingof(p)->counter[c]; }
};

TEST_F(SaveTest, SaveCountLinesAtTheirBoundaries)
{
    // The rows sit at the ends of each run of lines. Counts 1 to 9 run from 677 to 685, 10 to 15
    // start again at 671 and end at 676, and from 16 upwards the answer stays 686. Zero gives 0,
    // meaning no line.
    const std::pair<uint32_t, int> cases[] = {{0, 0},   {1, 677},  {9, 685},  {10, 671},
                                              {15, 676}, {16, 686}, {400, 686}};
    for (auto [n, line] : cases)
        EXPECT_EQ(AEV_savecountline(n), line) << n;
    // Goal lines climb by one from 734, so 3 goals give 736, and they stop at 739 from the sixth
    // goal on.
    const std::pair<uint32_t, int> goals[] = {{0, 0}, {1, 734}, {6, 739}, {7, 739}, {70000, 739}};
    for (auto [n, line] : goals)
        EXPECT_EQ(AEV_goalcountline(n), line) << n;
}

TEST_F(SaveTest, AnyOtherKeeperActionIsCountedAndSilent)
{
    shot();
    AEV_keepercomment(keeper, 11, 0);
    EXPECT_EQ(aevratings.teams[1].keeperActions, 1u);
    EXPECT_TRUE(transcript.lines.empty()) << transcript.text();
    // A negative kind takes the same route as one that is too large. There is no begin() in
    // between, so the count goes on from 1 to 2.
    AEV_keepercomment(keeper, -4, 0);
    EXPECT_EQ(aevratings.teams[1].keeperActions, 2u);
    EXPECT_TRUE(transcript.lines.empty());
}

TEST_F(SaveTest, ACatchOrGatherTheKeeperDoesNotHoldSaysNothing)
{
    for (int kind : {6, 7}) {
        begin();
        matchstate.possessionTeam = 0;
        transcript = Transcript{};
        // The patches are kept apart from the transcript, so they need their own reset; otherwise
        // the second kind would find the first one's sound still listed.
        host.patches.clear();
        shot(false);
        AEV_keepercomment(keeper, kind, 0);
        EXPECT_EQ(transcript.count(" ev="), 0) << kind << "\n" << transcript.text();
        EXPECT_EQ(transcript.count(" slot2 "), 0) << kind;
        EXPECT_EQ(transcript.names(), 0);
        // ASSERT rather than EXPECT, because the next line indexes the first patch and must not
        // run on an empty list.
        ASSERT_EQ(host.patches.size(), 1u);                // the save's sound still plays
        EXPECT_EQ(host.patches[0][1], 33);
        // Held, the same save is commented.
        begin();
        matchstate.possessionTeam = 0;
        transcript = Transcript{};
        shot(true);
        AEV_keepercomment(keeper, kind, 0);
        EXPECT_GE(transcript.count(" ev="), 1) << kind << "\n" << transcript.text();
    }
}

TEST_F(SaveTest, PenaltySavesByShotType)
{
    struct Case {
        int kind, type, line, crowd;
    };
    // The line depends on the kind and, for kind 0, on the shot type as well: type 0 says 721 and
    // type 2 says 715. Kind 1 says 716 for both types, and only the crowd's reaction changes, from
    // 15 to 14.
    const Case cases[] = {{0, 0, 721, 15}, {0, 2, 715, 14}, {3, 1, 722, 14}, {1, 0, 716, 15}, {1, 2, 716, 14}};
    for (const Case& c : cases) {
        begin();
        matchstate.possessionTeam = 0;
        matchstate.phase = PHASE_PENALTY;
        transcript = Transcript{};
        shot(true);
        AEV_keepercomment(keeper, c.kind, c.type);
        EXPECT_EQ(transcript.said(c.line), 1) << c.kind << "/" << c.type << "\n" << transcript.text();
        EXPECT_EQ(transcript.count(" ev="), 1);
        EXPECT_EQ(transcript.crowd(c.crowd), 1) << c.kind << "/" << c.type;
        // A penalty save is worth a flat 10 whatever its kind and type, while the same kind 0,
        // type 0 save in open play earns 4.
        EXPECT_EQ(points(keeper, 1), 10);
        EXPECT_TRUE(aevcomm.keeperDone);
    }
    // Put back by hand at the end. EXPECT failures do not leave the test, so this line is reached
    // even when a case fails.
    matchstate.phase = PHASE_OPENPLAY;
}

TEST_F(SaveTest, SavePointsByKindAndShotType)
{
    struct Case {
        int kind, type, period;
        int32_t keeper, shooter;
    };
    // For kind 2 the shot type sets both sides: types 0, 1 and 2 give the keeper 5, 6 and 7 and
    // the shooter 0, 2 and 3. In period 2 the keeper's 4 for kind 0, type 0 becomes 4 + 7 = 11,
    // while the shooter's 3 does not change.
    const Case cases[] = {
        {0, 0, 0, 4, 3}, {3, 1, 0, 4, 3}, {2, 0, 0, 5, 0}, {2, 1, 0, 6, 2},
        {2, 2, 0, 7, 3}, {5, 1, 0, 3, 2}, {6, 1, 0, 3, 0}, {0, 0, 2, 11, 3},   // extra time: +7
        {2, 0, 2, 5, 0},                                                       // not for kind 2, type 0
    };
    for (const Case& c : cases) {
        begin();
        matchstate.possessionTeam = 0;
        matchclock.periodIndex = c.period;
        shot(true);
        AEV_keepercomment(keeper, c.kind, c.type);
        EXPECT_EQ(points(keeper, 1), c.keeper) << c.kind << "/" << c.type << " period " << c.period;
        EXPECT_EQ(points(shooter, 0), c.shooter) << c.kind << "/" << c.type;
    }
    matchclock.periodIndex = 0;
}

TEST_F(SaveTest, TwoNamedSavesInARowTheSecondSaysItsQueue)
{
    // The name line is drawn (80 in 100); over a few seeds find a first
    // save that was named, then a second qualifying save is not.
    int firstnamed = 0;
    // Tries up to 39 seeds and stops once three of them have produced a named first save, which
    // keeps the test independent of any single draw.
    for (uint32_t seed = 1; seed < 40 && firstnamed < 3; seed++) {
        rnd_seed(seed);
        begin();
        matchstate.possessionTeam = 0;
        matchlog.teams[1].stats.saves = 2;
        transcript = Transcript{};
        shot(true);
        AEV_keepercomment(keeper, 3, 1);
        if (transcript.said(678) == 0)                     // the count of two saves
            continue;
        firstnamed++;
        transcript = Transcript{};
        // Three saves would normally give 679. No begin() is called before this second save, so
        // the engine still remembers the first; that is why 679 and the name are absent and 752 is
        // heard instead.
        matchlog.teams[1].stats.saves = 3;
        shot(true);
        AEV_keepercomment(keeper, 3, 1);
        EXPECT_EQ(transcript.names(), 0) << transcript.text();
        EXPECT_EQ(transcript.said(679), 0);
        EXPECT_EQ(transcript.said(752), 1) << transcript.text();
    }
    // Without this check the test would pass without testing anything if no seed ever named the
    // first save.
    EXPECT_GT(firstnamed, 0);
}

TEST_F(SaveTest, ASaveCountOfZeroSaysNoCountLine)
{
    // Many seeds are tried because the name line is drawn at random, and one silent run would
    // prove little.
    for (uint32_t seed = 1; seed < 20; seed++) {
        rnd_seed(seed);
        begin();
        matchstate.possessionTeam = 0;
        transcript = Transcript{};
        shot(true);
        AEV_keepercomment(keeper, 0, 0);
        // 671 to 686 is the whole range that AEV_savecountline can return for a count above zero.
        for (int line = 671; line <= 686; line++)
            EXPECT_EQ(transcript.said(line), 0) << transcript.text();
        EXPECT_EQ(transcript.names(), 0);
    }
}

// Adds a ball that has already crossed the line. The kick record is filled in directly instead of
// being built from touches, so each test can state exactly who kicked and from where before it
// calls score() or a frame, deflection or shot entry point.
class GoalTest : public SaveTest {
protected:
    PlayerRecord* scorer = nullptr;

    void SetUp() override
    {
        // Has to run first: the scorer is copied from the shooter, and the kick's origin is read
        // from the place he was given there.
        SaveTest::SetUp();
        scorer = shooter;
        matchball.owner = nullptr;
        matchball.prevOwner = nullptr;
        ballat(0, 50, pitchgeom.halfLength + 40);
        matchball.exitPoint = PitchPoint{60, 40, pitchgeom.halfLength};
        aevcomm.kick.kicker = scorer;
        aevcomm.kick.from = AEV_where(scorer);
    }
    // Updates the score and the player's tally before asking for the comment. The goals argument
    // is his total including this goal, not an increment, so passing 3 makes the goal a hat-trick.
    void score(PlayerRecord* who, int goals = 1)
    {
        matchlog.score[team_indexof(who)]++;
        who->ratings->goals = uint16_t(goals);
        AEV_goalcomment(keeper, who);
    }
};

TEST_F(GoalTest, GoalPointsByTheFirstRuleThatApplies)
{
    struct Case {
        const char* what;
        int newest, framehit;
        int32_t speed, exitx, exity, distance;
        int goals, period;
        int32_t keeper, scorer;
    };
    const int32_t near = pitchgeom.halfLength - 700;
    // The first two rows share speed, exit point and distance, so only the touch and the frame hit
    // separate the keeper's -7 from his -5. The last three rows share one shot: it earns the
    // scorer 16, a third goal adds 5 to make 21, and period 2 adds 10 to make 26, while the keeper
    // stays at -7.
    const Case cases[] = {
        {"volley", TOUCH_VOLLEY, 0, 30, 60, 40, near, 1, 0, -7, 16},
        {"off the post", TOUCH_NEW, 1, 30, 60, 40, near, 1, 0, -5, 16},
        {"high and wide", TOUCH_NEW, 0, 13, 150, 110, near, 1, 0, -5, 16},
        {"a slow roll", TOUCH_NEW, 0, 7, 60, 20, near, 1, 0, -9, 12},
        {"close and placed", TOUCH_NEW, 0, 10, 60, 60, 800, 1, 0, -9, 12},
        {"close and hit", TOUCH_NEW, 0, 22, 60, 60, 800, 1, 0, -7, 14},
        {"from afar", TOUCH_NEW, 0, 20, 60, 60, 2000, 1, 0, -9, 16},
        {"a rocket", TOUCH_NEW, 0, 30, 60, 60, 800, 1, 0, -7, 16},
        {"a hat-trick goal", TOUCH_NEW, 0, 30, 60, 60, 800, 3, 0, -7, 21},
        {"late in the match", TOUCH_NEW, 0, 30, 60, 60, 800, 1, 2, -7, 26},
    };
    for (const Case& c : cases) {
        begin();
        matchclock.periodIndex = c.period;
        matchstate.ownGoalPlayer = c.period == 2 ? player(1, 4) : nullptr;   // the comment goes on
        place(scorer, 100, pitchgeom.halfLength - c.distance);
        aevcomm.kick.kicker = scorer;
        // The kick keeps its own starting point, so it has to be read again after the scorer is
        // moved; otherwise the distance column would have no effect on it.
        aevcomm.kick.from = AEV_where(scorer);
        AEV_notetouch(scorer, c.newest);
        aevcomm.frameHit = uint8_t(c.framehit);
        // The speed holds its whole units above 16 fraction bits, so the table can list plain
        // numbers such as 30.
        matchball.horizSpeed = c.speed << 16;
        matchball.exitPoint = PitchPoint{c.exitx, c.exity, pitchgeom.halfLength};
        ballat(0, c.exity, pitchgeom.halfLength + 40);
        score(scorer, c.goals);
        EXPECT_EQ(points(keeper, 1), c.keeper) << c.what;
        EXPECT_EQ(points(scorer, 0), c.scorer) << c.what;
        // Drops this row's goal, so that the next row does not start from a growing score.
        matchlog = MatchLog{};
    }
    matchstate.ownGoalPlayer = nullptr;
    matchclock.periodIndex = 0;
}

TEST_F(GoalTest, AnOwnGoalCostsThirty)
{
    PlayerRecord* defender = player(1, 3);
    // The scorer here is in the keeper's own team. That moves the whole cost to the defender, and
    // the keeper loses none of the points an opponent's goal would take from him.
    score(defender);
    EXPECT_EQ(points(defender, 0), -30);
    EXPECT_EQ(points(keeper, 1), 0);
}

TEST_F(GoalTest, AHatTrickSaysItsLineOrTheScorersNameAndCount)
{
    matchball.horizSpeed = 30 << 16;
    score(scorer, 3);
    bool named = transcript.names() == 1 && transcript.said(736) == 1 && transcript.said(25) == 1;
    EXPECT_TRUE(named || transcript.said(653) == 1) << transcript.text();
    EXPECT_EQ(transcript.said(650), 0);
}

TEST_F(GoalTest, ExtraTimeGoalWithNobodyNamedOnlySetsTheEmphasis)
{
    matchclock.periodIndex = 2;
    matchball.horizSpeed = 30 << 16;
    score(scorer);
    EXPECT_TRUE(aev.emphasis);
    EXPECT_EQ(transcript.count(" ev="), 0) << transcript.text();
}

TEST_F(GoalTest, TheSpecialGoalFlagIsSetAndClearedByItsRules)
{
    // Starts from 1 so that the call with no scorer has to clear the flag, not merely leave it
    // alone.
    GoalCommentFlag = 1;
    AEV_goalcomment(keeper, nullptr);
    EXPECT_EQ(GoalCommentFlag, 0);
    // A run and a shot by the last kicker.
    AEV_notetouch(scorer, TOUCH_RUN);
    matchball.horizSpeed = 30 << 16;
    score(scorer);
    EXPECT_EQ(GoalCommentFlag, 1);
    // A volley is not.
    begin();
    AEV_notetouch(scorer, TOUCH_VOLLEY);
    aevcomm.kick.kicker = scorer;
    score(scorer);
    EXPECT_EQ(GoalCommentFlag, 0);
    // Nor a goal after a keeper's rebound.
    begin();
    AEV_notetouch(scorer, TOUCH_RUN);
    aevcomm.kick.kicker = scorer;
    // The touch and the kicker match the case that set the flag, so the rebound mark is what keeps
    // it at 0 here.
    aevcomm.keeperRebound = 1;
    score(scorer);
    EXPECT_EQ(GoalCommentFlag, 0);
}

TEST_F(GoalTest, AShootoutGoalOnceDecidedKeepsItsOutcomeAndSaysNothing)
{
    matchclock.periodKind = PERIOD_SHOOTOUT;
    shootoutrecord.flags = SHOOT_DECIDED;
    // The outcome is stored even though nothing is said, because the decided flag silences only
    // the speech.
    score(scorer);
    EXPECT_EQ(transcript.count(" ev="), 0) << transcript.text();
    EXPECT_EQ(aevresult.shootoutOutcome, SHOOTOUT_GOAL);
}

TEST_F(GoalTest, EachShootoutKickKeepsItsOutcomeForTheEnding)
{
    struct Case {
        const char* what;
        uint32_t flags;
        uint8_t outcome;
        int line;                      // -1: nothing said
    };
    const Case cases[] = {
        {"goal", 0, SHOOTOUT_GOAL, 725},          {"saved", 0, SHOOTOUT_SAVED, 722},
        {"post", 0, SHOOTOUT_MISSED, 694},        {"saved, decided", SHOOT_DECIDED, SHOOTOUT_SAVED, -1},
        {"post, lost if missed", SHOOT_LOSESIFMISSES, SHOOTOUT_MISSED, -1},
    };
    for (const Case& c : cases) {
        begin();
        transcript = Transcript{};
        matchclock.periodKind = PERIOD_SHOOTOUT;
        shootoutrecord.flags = c.flags;
        std::string what = c.what;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The label therefore chooses the route: "saved, decided" goes through the keeper's
        // comment just as "saved" does, and labels with neither prefix go through the frame hit.
        if (what.rfind("goal", 0) == 0) {
            score(scorer);
        } else if (what.rfind("saved", 0) == 0) {
            shot(true);
            AEV_keepercomment(keeper, 3, 1);
        } else {
            // For a frame hit the ball is loose, and the kick is tied to the scorer through
            // aev.owner.
            matchball.owner = nullptr;
            aev.owner = scorer;
            AEV_ballhitcommenta(0);
        }
        EXPECT_EQ(aevresult.shootoutOutcome, c.outcome) << c.what;
        if (c.line < 0) {
            EXPECT_EQ(transcript.count(" ev="), 0) << c.what << "\n" << transcript.text();
        } else {
            EXPECT_EQ(transcript.said(c.line), 1) << c.what << "\n" << transcript.text();
        }
    }
    matchclock.periodKind = PERIOD_FIRST;
    shootoutrecord = ShootoutRecord{};
}

TEST_F(GoalTest, APenaltyGoalSaysThePenaltysLines)
{
    matchstate.phase = PHASE_PENALTY;
    score(scorer);
    // One of three lines is drawn, so the sum has to be exactly 1; two lines at once would fail as
    // well.
    EXPECT_EQ(transcript.said(725) + transcript.said(727) + transcript.said(729), 1) << transcript.text();
    // A penalty goal has its own small scale, -1 and 5, in place of the table used in open play.
    EXPECT_EQ(points(keeper, 1), -1);
    EXPECT_EQ(points(scorer, 0), 5);
    matchstate.phase = PHASE_OPENPLAY;
}

TEST_F(GoalTest, ASecondFrameHitInOneFlightIsSilent)
{
    matchball.horizSpeed = 20 << 16;
    AEV_ballhitcommenta(0);
    EXPECT_EQ(transcript.said(694), 1) << transcript.text();
    EXPECT_EQ(points(scorer, 0), 2);
    // The count is remembered and compared, so that either entry point, called in any order after
    // the first hit, is shown to add no line.
    int lines = transcript.count(" ev=");
    AEV_ballhitcommentb(0);
    AEV_ballhitcommenta(0);
    EXPECT_EQ(transcript.count(" ev="), lines);
    // On a goal course the hit is only kept for the goal comment.
    begin();
    aevcomm.kick.kicker = scorer;
    matchball.path.goalTick = 0;
    matchball.path.validCount = 5;
    transcript = Transcript{};
    AEV_ballhitcommentb(0);
    // The b entry point leaves 2 here although it stays silent, so the goal comment can still tell
    // that the frame was struck.
    EXPECT_EQ(aevcomm.frameHit, 2);
    EXPECT_EQ(transcript.count(" ev="), 0);
    matchball.path.goalTick = BPATH_NOTICK;
}

TEST_F(GoalTest, DeflectionsByWhoTouchedTheShot)
{
    // A defender in his own third blocks it: 504, the crowd, a rebound
    // that may still go in, and the kick is over.
    PlayerRecord* defender = player(1, 2);
    place(defender, 0, pitchgeom.halfLength - 400);
    AEV_deflectcomment(defender);
    EXPECT_EQ(transcript.said(504), 1) << transcript.text();
    EXPECT_EQ(transcript.crowd(6), 1);
    EXPECT_TRUE(aevcomm.outfieldRebound);
    // The kick is closed by moving its kicker to previous, so the shot is no longer live but its
    // taker is still known.
    EXPECT_EQ(aevcomm.kick.kicker, nullptr);
    EXPECT_EQ(aevcomm.kick.previous, scorer);
    // On a goal course only the rebound is marked.
    begin();
    transcript = Transcript{};
    aevcomm.kick.kicker = scorer;
    matchball.path.goalTick = 0;
    matchball.path.validCount = 5;
    AEV_deflectcomment(keeper);
    EXPECT_TRUE(aevcomm.keeperRebound);
    // The kicker stays in place because the ball is still going in, and the goal that follows has
    // to be credited to him.
    EXPECT_EQ(aevcomm.kick.kicker, scorer);
    EXPECT_EQ(transcript.count(" ev="), 0);
    matchball.path.goalTick = BPATH_NOTICK;
    // A team-mate's touch ends the kick silently.
    begin();
    transcript = Transcript{};
    aevcomm.kick.kicker = scorer;
    AEV_deflectcomment(player(0, 8));
    EXPECT_EQ(aevcomm.kick.previous, scorer);
    EXPECT_EQ(transcript.count(" ev="), 0);
}

TEST_F(GoalTest, NearMissClassesByWhereTheKickerStoodAndHowFarItMissed)
{
    struct Case {
        int32_t x, fromline, miss;
        int cls;
    };
    const int32_t g = pitchgeom.goalHalfWidth;
    // The limits widen with the kicker's distance. From x 400 and 300 out, a miss of 48 is class
    // 0, 49 is class 1 and 97 is class 2; from 1500 out, 80 and 240 are the last values of classes
    // 0 and 1. A negative miss lies inside the post and gives class 4, and a narrow miss from
    // close in front of goal gives class 3.
    const Case cases[] = {
        {0, 500, -10, 4},  {100, 500, 30, 3},  {400, 300, 48, 0},   {400, 300, 49, 1},  {400, 300, 97, 2},
        {800, 300, 64, 0}, {800, 300, 160, 1}, {1500, 300, 80, 0},  {1500, 300, 193, 2}, {0, 1500, 80, 0},
        {0, 1500, 81, 1},  {0, 1500, 240, 1},  {0, 1500, 241, 2},
    };
    for (const Case& c : cases) {
        place(scorer, c.x, pitchgeom.halfLength - c.fromline);
        matchball.exitPoint = PitchPoint{g + c.miss, 40, pitchgeom.halfLength};
        EXPECT_EQ(AEV_nearmissclass(scorer), c.cls) << c.x << " " << c.fromline << " " << c.miss;
    }
}

TEST_F(GoalTest, OverTheBarAShotIsOneClassWorse)
{
    struct Case {
        int32_t miss, height;
        int line;
    };
    const int32_t bar = pitchgeom.goalHeight + 33;
    // At a height of 40, a miss of 20 says 689 and one of 150 says 693. At bar height each moves
    // one step on, to 693 and 696. A miss of 300 says 696 too, since there is no worse line to
    // move to.
    const Case cases[] = {{20, 40, 689}, {20, bar, 693}, {150, 40, 693}, {150, bar, 696}, {300, bar, 696}};
    for (const Case& c : cases) {
        begin();
        transcript = Transcript{};
        place(scorer, 1500, pitchgeom.halfLength - 1500);
        AEV_notetouch(scorer, TOUCH_KICK);
        aevcomm.kick.kicker = scorer;
        aev.shotPending = 1;
        matchball.prevOwner = scorer;
        matchball.exitPoint = PitchPoint{pitchgeom.goalHalfWidth + c.miss, c.height, pitchgeom.halfLength};
        AEV_shotcomment();
        EXPECT_EQ(transcript.said(c.line), 1) << c.miss << " " << c.height << "\n" << transcript.text();
    }
}

TEST_F(SaveTest, OffsideByTheDistanceToTheLastDefender)
{
    PlayerRecord* defender = player(1, 2);
    matchteams[1].deepestPlayer = defender;
    place(defender, 0, pitchgeom.halfLength - 650);
    AEV_notetouch8(shooter);                            // 50 beyond him
    EXPECT_EQ(queued(), (std::vector<int>{700, 701}));
    // (Each call in a fresh engine: these lines wait for a quiet moment.)
    begin();
    // The shooter has not moved, so the gap along the pitch is now 100 instead of 50, and 700
    // gives way to a second 701.
    place(defender, 0, pitchgeom.halfLength - 800);
    AEV_notetouch8(shooter);
    EXPECT_EQ(queued(), (std::vector<int>{701, 701}));
    begin();
    // With no last defender there is no distance to judge, so just one 701 is queued, and the
    // touch is still recorded as an offside.
    matchteams[1].deepestPlayer = nullptr;
    AEV_notetouch8(shooter);
    EXPECT_EQ(queued(), (std::vector<int>{701}));
    EXPECT_EQ(AEV_latesttouch(shooter), TOUCH_OFFSIDE);
}

TEST_F(SaveTest, SubstitutionsAreAnnouncedByTheTeamsCount)
{
    struct Case {
        int before, allowed;
        bool keeperoff;
        std::vector<int> lines;
    };
    // The extra line follows the count before this change: 818 for the first, 820 for the second
    // and 821 when it uses up the allowance, as with 2 before and 3 allowed. With 5 allowed the
    // third gets only 817. Taking the keeper off replaces 820 with 819.
    const Case cases[] = {
        {0, 3, false, {818, 817}}, {1, 3, false, {820, 817}}, {2, 3, false, {821, 817}},
        {2, 5, false, {817}},      {3, 3, false, {817}},      {1, 3, true, {819, 817}},
    };
    for (const Case& c : cases) {
        begin();
        matchsettings.subsallowed = c.allowed;
        aevratings.teams[0].substitutions = uint32_t(c.before);
        transcript = Transcript{};
        AEV_countsubstitution(c.keeperoff ? player(0, 0) : shooter);
        // Pins the delay exactly: still silent after 89 ticks, and everything has been said by the
        // 90th.
        ticks(89);
        EXPECT_EQ(transcript.count(" ev="), 0);
        ticks(1);
        std::vector<int> said;
        // Each line is collected as often as it was heard, so a repeated announcement fails the
        // comparison. The result comes out in ascending order, which is why the expected list is
        // sorted too.
        for (int e = 817; e <= 821; e++) {
            for (int n = transcript.said(e); n > 0; n--)
                said.push_back(e);
        }
        std::vector<int> want = c.lines;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(said, want) << c.before << "\n" << transcript.text();
        EXPECT_EQ(aevratings.teams[0].substitutions, uint32_t(c.before + 1));
    }
}

TEST_F(SaveTest, EverySubstitutionOfAMatchEndsWithTheSubstitutionLine)
{
    matchsettings.subsallowed = 3;
    AEV_countsubstitution(shooter);
    ticks(90);
    AEV_saynow(4, nullptr);            // another line between the two
    AEV_countsubstitution(player(0, 7));
    ticks(90);
    // The count carries over between the two changes because begin() is not called, so the second
    // one says 820 and not 818 again.
    EXPECT_EQ(transcript.said(818), 1) << transcript.text();
    EXPECT_EQ(transcript.said(820), 1);
    EXPECT_EQ(transcript.said(817), 2);
}

TEST_F(SaveTest, TheReplayLineOnceSpeechIsIdle)
{
    AEV_replaycomment();
    EXPECT_EQ(transcript.said(669), 0);
    // The flag allows one replay line: before it is set the call says nothing, and once 669 has
    // been said the next call is silent again.
    AEV_setreplayflag(1);
    AEV_replaycomment();
    EXPECT_EQ(transcript.said(669), 1);
    AEV_replaycomment();
    EXPECT_EQ(transcript.said(669), 1);
}

TEST_F(SaveTest, RestartsAndPhases)
{
    // A free kick in attack late in the match, level: 11 or 12.
    foulrecord = FoulRecord{};
    foulrecord.spot = PitchPoint{0, 0, pitchgeom.halfLength - 900};
    matchclock.periodIndex = 2;
    AEV_restartcomment(shooter);
    EXPECT_EQ(transcript.said(11) + transcript.said(12), 1) << transcript.text();
    // The spot and period are unchanged, so the foul's kind alone silences the restart.
    foulrecord.kind = 3;
    transcript = Transcript{};
    AEV_restartcomment(shooter);
    EXPECT_EQ(transcript.count(" ev="), 0);
    matchclock.periodIndex = 0;
    // A corner's line, and the penalty taker's.
    matchstate.phase = PHASE_CORNER;
    AEV_phasecomment(shooter);
    EXPECT_EQ(transcript.said(452), 1);
    matchstate.phase = PHASE_OPENPLAY;
    foulrecord.inBox = 1;
    AEV_notetouch7(shooter);
    EXPECT_EQ(transcript.said(578), 1);
    EXPECT_EQ(AEV_latesttouch(shooter), TOUCH_PENALTY);
}

TEST_F(SaveTest, EveryCueTheSceneCallsIsBoundAndMakesItsHostCall)
{
    // Must come before the cue table below, which copies the function pointers out of the services
    // as they are at that moment.
    SETUP_bindservices();
    const SceneServices& s = sceneservices;
    struct Cue {
        const char* name;
        void (*fn)();
        // Either the text to look for in the transcript or the marker "patch", meaning the cue is
        // checked through the host's patch list. The trailing space matters: without it, "type=1"
        // would also match "type=14".
        const char* call;               // what the host hears
    };
    const Cue cues[] = {
        {"01", s.AEV_scenecue01, " slot2 type=0 "},  {"02", s.AEV_scenecue02, " slot2 type=14 "},
        {"03", s.AEV_scenecue03, " slot2 type=14 "}, {"04", s.AEV_scenecue04, " slot2 type=4 "},
        {"05", s.AEV_scenecue05, " slot2 type=12 "}, {"18", s.AEV_scenecue18, " slot2 type=2 "},
        {"19", s.AEV_scenecue19, " slot2 type=6 "},  {"20", s.AEV_scenecue20, " slot2 type=1 "},
        {"09", s.AEV_scenecue09, "patch"},           {"10", s.AEV_scenecue10, "patch"},
        {"11", s.AEV_scenecue11, "patch"},           {"12", s.AEV_scenecue12, "patch"},
        {"13", s.AEV_scenecue13, "patch"},
    };
    for (const Cue& c : cues) {
        // Stops the test on an unbound cue, because the pointer is called a few lines further
        // down.
        ASSERT_NE(c.fn, nullptr) << c.name;
        begin();
        transcript = Transcript{};
        host.patches.clear();
        c.fn();
        if (std::string(c.call) == "patch") {
            EXPECT_EQ(host.patches.size(), 1u) << c.name;
        } else {
            EXPECT_EQ(transcript.count(c.call), 1) << c.name << "\n" << transcript.text();
        }
    }
    // These are only checked for being bound; none of them is called here.
    for (auto fn : {s.AEV_scenecue14, s.AEV_scenecue15, s.AEV_scenecue16, s.AEV_scenecue21, s.AEV_scenecue22,
                    s.AEV_scenecue26, s.AEV_foulcomment, s.AEV_speechcommit})
        EXPECT_NE(fn, nullptr);
    EXPECT_NE(s.GoalCommentFlag, nullptr);
    EXPECT_NE(matchservices.AEV_goalcomment, nullptr);
    EXPECT_NE(matchservices.AEV_keepercomment, nullptr);
    EXPECT_NE(matchservices.AEV_periodend, nullptr);
    EXPECT_NE(sessionservices.AEV_leadingteam, nullptr);
    EXPECT_NE(sessionservices.AEV_replaycomment, nullptr);
}

} // namespace
