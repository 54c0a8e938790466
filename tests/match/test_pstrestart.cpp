// The restart sequences: the motion scripts, the kick-off tap and the ball
// played back, the penalty taker's wait for the computer and for a human,
// the free kick's choice of cross, pass or shot, the throw-in's wait, the
// wall breaking and the penalty style when motions are missing.
#include <gtest/gtest.h>

#include "match/loco.h"
#include "match/mo.h"
#include "match/pst.h"
#include "match/pstrestart.h"
#include "match/rnd.h"
#include "match/scaffold/scaffold.h"
#include "match/seq.h"
#include "match/setp.h"
#include "match/squad.h"
#include "matchfixture.h"
#include "seqbind.h"

namespace {

// Holds the event ids in the order heard() got them. It outlives each test, so a test that
// compares it has to clear it first.
std::vector<int> listened;
void heard(int id) { listened.push_back(id); }

// Shared ground for the restart tests. A test places the ball and players, runs one handler tick
// at a chosen step with runat(), then reads the kick from the taker's action record.
class RestartTest : public MatchTest {
protected:
    // Tests with table rows call this again by hand for a fresh match per row, on top of the call
    // the framework makes. It must therefore work when run twice with no TearDown between.
    void SetUp() override
    {
        MatchTest::SetUp();
        ASSERT_EQ(seqbind::bind(), 1);
        // A fixed seed, no injected draws and a cleared count make the draws repeatable and let
        // tests check how many were used.
        rnd_seed(7);
        rnd_inject(nullptr, 0);
        rnd_cleardraws();
        pst_resetrestarts();
        match_resetslices();    // the kicks add their contact slices
        const PitchPoint centre{0, 0, 0};
        for (PlayerRecord& p : matchplayers) {
            loco_init(&p.steer, &p.motion, &centre);
            p.motion.steer = &p.steer;
            p.steer.baseSpeed = p.steer.runSpeed = 6 << 16;
            bact_init(&p.action, &p);
            // Only z is written, after loco_init has put everyone on the centre spot. With
            // ballDist at 4000 as well, a player the test doesn't place loses a nearest-player
            // search to those it does.
            p.steer.z = 40000;      // off the pitch until placed
            p.steer.ballDist = 4000;
        }
    }
    // Runs once per row in the looping tests and once more from the framework, so a second call in
    // a row must do no harm.
    void TearDown() override
    {
        // Injected draws a test left unused must not reach the next one.
        rnd_inject(nullptr, 0);
        // The flag sits in the motion's descriptor, not in the fixture, so it would outlast the
        // test. Only the ids hide() recorded are cleared.
        for (int id : hidden)
            descriptor(id)->dflags &= (uint16_t)~MO_NOTLOADED;
        hidden.clear();
        seqbind::unbind();
    }

    // Ids marked by hide() and still to be restored by TearDown.
    std::vector<int> hidden;
    // seq_descriptor hands out a const pointer; the cast lets the tests switch the flag in place.
    static MotionDescriptor* descriptor(int id) { return const_cast<MotionDescriptor*>(seq_descriptor(id)); }
    // The sequence's motion is not resident for this test.
    void hide(int id)
    {
        descriptor(id)->dflags |= MO_NOTLOADED;
        hidden.push_back(id);
    }
    // Places a player and works out his ball distance from where the ball is now. Put the ball
    // down first if the test depends on ballDist.
    static void putat(PlayerRecord* p, int32_t x, int32_t z)
    {
        PitchPoint at{x, 0, z};
        loco_setpos(&p->steer, &at);
        p->steer.ballDist = fx_octdist(x - matchball.position.x, z - matchball.position.z);
        // The pair cache would answer for ten ticks with the old places.
        for (PairEntry& e : paircache)
            e.distanceTick = e.angleTick = matchclock.totalTicks - 1000;
    }
    // Sets the phase and the restart phase together, so handlers that read either one see the same
    // restart.
    static void restart(int32_t phase)
    {
        matchstate.phase = matchstate.restartPhase = phase;
    }
    // Enters the state at a step and runs one tick of it.
    static void runat(PlayerRecord* p, uint32_t state, uint32_t step, uint32_t ticks)
    {
        p->state = state;
        // The handler is a separate field from the state, so both must be set; otherwise the call
        // below would run the previous state's code.
        p->stateHandler = pst_handler(state);
        p->stateWord1 = step;
        // stateWord1 is the step within the state. Starting in the middle, with the tick count
        // given, tests a long wait without looping through it.
        p->stateTicks = ticks;
        p->stateHandler(p);
    }
};

// ---- Motion scripts ----

struct ScriptCase {
    const char* what;
    // Packed entries: a motion id in the low bits, then a number of plays or, with the duration
    // flag, of ticks, plus flags.
    std::vector<uint32_t> list;
    // Entries asked for, which may be fewer than the list holds: the last row asks for 1 of 2.
    uint32_t count;
    uint32_t ticks;             // the entry's ticks when its motion ends
    int want;                   // the id returned (-2: the caller's default)
    // Whether the script wants to be called again when the motion just chosen ends.
    bool callback;
    uint32_t index, bits;       // position afterwards: index and bits 30, 31
};

// Each row starts a script, pretends its first motion has ended and checks what pst_scriptnext
// picks and where it leaves the position.
TEST_F(RestartTest, ScriptNextTable)
{
    constexpr uint32_t RUN = SCRIPT_RUNNING, FIN = SCRIPT_FINALSTARTED;
    const ScriptCase cases[] = {
        {"a second play of an entry played twice", {script_entry(333, 2), script_entry(335, 1)}, 2, 0, 333, true, 0,
         RUN},
        {"a single play moves on", {script_entry(333, 1), script_entry(335, 1)}, 2, 0, 335, true, 1, RUN},
        {"a duration not yet over repeats", {script_entry(334, 60, SCRIPT_DURATION), script_entry(335, 1)}, 2, 59,
         334, true, 0, RUN},
        {"a duration over moves on", {script_entry(334, 60, SCRIPT_DURATION), script_entry(335, 1)}, 2, 60, 335,
         true, 1, RUN},
        {"the final entry plays without a callback",
         {script_entry(333, 1), script_entry(335, 1, SCRIPT_FINAL)}, 2, 0, 335, false, 2, FIN},
        {"a final entry before the end keeps the script running",
         {script_entry(333, 1), script_entry(335, 1, SCRIPT_FINAL), script_entry(340, 1)}, 3, 0, 335, false, 2,
         RUN | FIN},
        {"an entry with the loop bit goes back to the first",
         {script_entry(333, 1), script_entry(335, 1, SCRIPT_LOOP)}, 2, 0, 333, true, 0, RUN},
        {"past the count: the caller's default", {script_entry(333, 1), script_entry(335, 1)}, 1, 0, -2, false, 1,
         0},
    };
    PlayerRecord* p = player(0, 5);
    // pst_scriptnext takes no player argument; the player whose script moves on is the one set
    // here.
    matchstate.tickPlayer = p;
    for (const ScriptCase& c : cases) {
        // The list points into the row's vector, so the row must live as long as the script is in
        // use.
        ScriptList list{c.list.data(), (uint32_t)c.list.size()};
        pst_playscript(p, 0, &list, c.count);
        EXPECT_EQ(seq_playing(&p->motion), (int)(c.list[0] & SCRIPT_IDMASK)) << c.what;
        // Sets the elapsed ticks by OR, which gives the exact number only because the low bits are
        // still zero right after the start. The duration rows use 59 and 60 against a limit of 60.
        p->scriptCounters |= c.ticks;
        SeqChainOut out{nullptr};
        // 333 is passed even for rows that play 334, and those still expect 334 or 335: the choice
        // follows the script position, not the id handed in. 999 is the default that comes back
        // when the script is over.
        int got = pst_scriptnext(333, 999, &out);
        EXPECT_EQ(got, c.want == -2 ? 999 : c.want) << c.what;
        EXPECT_EQ(out.fn != nullptr, c.callback) << c.what;
        // Starting a final entry moves the index past it. With 333 then 335 final, the index
        // becomes 2; at a count of 2 that ends the run and clears the running bit, while at a
        // count of 3 an entry is left and the bit stays.
        EXPECT_EQ(p->scriptPosition & SCRIPT_INDEXMASK, c.index) << c.what;
        EXPECT_EQ(p->scriptPosition & (RUN | FIN), c.bits) << c.what;
    }
}

TEST_F(RestartTest, AScriptStartingOnItsFinalEntryHasNoCallback)
{
    PlayerRecord* p = player(0, 5);
    pst_playscript(p, 0, &scriptkickoff, 1);
    EXPECT_EQ(seq_playing(&p->motion), 337);
    EXPECT_EQ(p->motion.onEnd, nullptr);
    // The position packs the count, two flags and the index into one word. Here the index 1 has
    // already reached the count 1, yet the running bit is set: starting on a final entry differs
    // in this from arriving at one through pst_scriptnext.
    EXPECT_EQ(p->scriptPosition, 1u << SCRIPT_COUNTSHIFT | SCRIPT_RUNNING | SCRIPT_FINALSTARTED | 1);
}

// The penalty asks for three entries of every style: the one-entry list of
// style 0 keeps its own length, and the script ends after its entry.
TEST_F(RestartTest, AScriptCountIsHeldToItsListLength)
{
    PlayerRecord* p = player(0, 5);
    matchstate.tickPlayer = p;
    pst_playscript(p, 0, &scriptpenalty[0], 3);
    // Asked for 3 with one entry available, the stored count is 1; the next list has enough
    // entries and keeps 3. Without the limit the script would read past the end of the list.
    EXPECT_EQ((p->scriptPosition >> SCRIPT_COUNTSHIFT) & SCRIPT_COUNTMASK, 1u);
    pst_playscript(p, 0, &scriptpenalty[1], 3);
    EXPECT_EQ((p->scriptPosition >> SCRIPT_COUNTSHIFT) & SCRIPT_COUNTMASK, 3u);
}

// ---- Kick-off ----

TEST_F(RestartTest, AComputerKickOffTapsAtStrength8ToTheNearestTeamMate)
{
    // Both ends are played, with every z mirrored, to catch a sign that is right for one direction
    // only.
    for (int end = 0; end < 2; end++) {
        SetUp();
        matchteams[0].end = (uint32_t)end;
        matchteams[1].end = (uint32_t)(1 - end);
        restart(PHASE_KICKOFF);
        matchball.position = {0, 0, 0};
        PlayerRecord* taker = player(0, 9);
        putat(taker, 0, end == 0 ? -20 : 20);
        putat(player(0, 10), 140, end == 0 ? -40 : 40);
        putat(player(0, 8), -600, end == 0 ? -300 : 300);
        runat(taker, PST_KICKOFF, 4, 0);
        EXPECT_EQ(taker->action.power, 8) << end;
        // 768 is the state a player is in once his kick has started. The waiting tests below use
        // it to tell a kick from a taker still standing in his restart state.
        EXPECT_EQ(taker->state, 768u) << end;
        EXPECT_EQ(matchstate.restartKicker, taker);
        // Towards the team-mate, moved 16 towards the opponents' goal; a
        // backward offset becomes 16 forward.
        EXPECT_EQ(taker->action.targetRec.dx, 140) << end;
        // The team-mate at z -40, moved 16 forward, is at -24: still behind both the taker at -20
        // and the ball at 0. The backward offset is therefore replaced by 16 forward, or -16 for
        // the other end.
        EXPECT_EQ(taker->action.targetRec.dz, end == 0 ? 16 : -16) << end;
        TearDown();
    }
}

TEST_F(RestartTest, TheKickOffPartnerPlaysItBackIntoItsOwnHalf)
{
    struct Row {
        int32_t zDraw, want;    // the draw and the depth it aims at
    };
    const int32_t L = pitchgeom.length;
    // The depth is L/12 plus the draw modulo L/6. The rows take the lowest draw, the highest
    // before the wrap, and L/6 itself, which comes back to L/12.
    const Row rows[] = {{0, L / 12}, {L / 6 - 1, L / 12 + L / 6 - 1}, {L / 6, L / 12}};
    for (const Row& r : rows) {
        for (int end = 0; end < 2; end++) {
            SetUp();
            matchteams[0].end = (uint32_t)end;
            matchteams[1].end = (uint32_t)(1 - end);
            restart(PHASE_OPENPLAY);
            matchball.position = {0, 0, 0};
            // Sign of z in the team's own half, so one formula serves both ends.
            int32_t own = end == 0 ? -1 : 1;
            PlayerRecord* partner = player(0, 10);
            putat(partner, 30, 0);
            // Team-mates along the centre line: the one at the drawn depth
            // takes the pass.
            for (int i = 1; i < 10; i++)
                putat(player(0, i), 0, own * (L / 12 + (i - 1) * L / 48));
            // Players 1 to 9 stand from L/12 to L/4 deep, L/48 apart. The keeper stands exactly on
            // the aimed depth, so a search that let him in would pick him and fail the test.
            putat(player(0, 0), 0, own * r.want);    // the keeper never
            // The first draw sets the depth, the second the side. Half the width stands for x 0,
            // the line the team-mates are on and from which the expected distances are measured.
            const int32_t draws[] = {r.zDraw, pitchgeom.halfWidth};
            rnd_inject(draws, 2);
            runat(partner, PST_KICKOFFSECOND, 3, 0);
            PlayerRecord* got = matchteams[0].support;
            // Stops here when no receiver was chosen, since the checks below read through the
            // pointer.
            ASSERT_NE(got, nullptr);
            PlayerRecord* want = nullptr;
            int32_t best = 0;
            for (int i = 1; i < 11; i++) {
                PlayerRecord* q = player(0, i);
                int32_t d = fx_octdist(q->steer.x, q->steer.z - own * r.want);
                // Works out the expected receiver independently of the handler. The strict
                // comparison keeps the lower number on a tie.
                if (!want || d < best) {
                    want = q;
                    best = d;
                }
            }
            EXPECT_EQ(got, want) << r.zDraw << " end " << end;
            EXPECT_EQ(partner->state, 768u);
            // Strength is a sixteenth of the distance from the partner, who stands at x 30, to the
            // receiver.
            EXPECT_EQ(partner->action.power, fx_octdist(got->steer.x - 30, got->steer.z) >> 4);
            EXPECT_GE(own * got->steer.z, L / 12);
            EXPECT_LE(own * got->steer.z, L / 4);
            TearDown();
        }
    }
}

TEST_F(RestartTest, WithoutTheWaitMotionTheKickOffTakesStyle1)
{
    restart(PHASE_KICKOFF);
    PlayerRecord* taker = player(0, 9);
    putat(taker, 0, -20);
    // Ones make the style draw come out as style 1; the count of one draw below shows it really
    // was drawn.
    const int32_t odd[] = {1, 1, 1, 1};
    rnd_inject(odd, 4);
    runat(taker, PST_KICKOFF, 0, 0);
    EXPECT_EQ(matchstate.restartStyle, 1);
    EXPECT_EQ(rnd_matchdraws(), 1u) << "style drawn while 337 is resident";

    SetUp();
    // Must follow SetUp and come before the handler runs, because step 0 looks at whether the
    // motion is there.
    hide(337);
    restart(PHASE_KICKOFF);
    taker = player(0, 9);
    putat(taker, 0, -20);
    const int32_t even[] = {0, 0, 0, 0};
    rnd_inject(even, 4);
    runat(taker, PST_KICKOFF, 0, 0);
    EXPECT_EQ(matchstate.restartStyle, 1);
    // Style 1 alone would prove little, as the first half ends on it too. The zero count shows the
    // style was set without drawing.
    EXPECT_EQ(rnd_matchdraws(), 0u) << "no draw without 337";
    EXPECT_EQ(taker->steer.target->x, 32) << "style 1 stands 32 to the taker's side";
    EXPECT_EQ(taker->steer.target->z, -6);
}

// ---- Penalty ----

class PenaltyTest : public RestartTest {
protected:
    PlayerRecord* taker = nullptr;
    void SetUp() override
    {
        RestartTest::SetUp();
        restart(PHASE_PENALTY);
        // The spot is 576 in front of the goal line. The ball goes down before the players,
        // because putat() measures from it.
        matchball.restartSpot = matchball.position = {0, 0, pitchgeom.halfLength - 576};
        taker = player(0, 9);
        putat(taker, 0, pitchgeom.halfLength - 576 - 192);
        putat(player(1, 0), 0, pitchgeom.halfLength);
        // A target distance of 0 counts as having arrived, so the steps under test don't wait for
        // him to walk.
        taker->steer.targetDist = 0;    // on his run-up point
        matchclock.periodSeconds = 100;
    }
    // The steps at the run-up point: 7 opens the aim, 8 waits for the kick.
    void at(uint32_t ticks) { runat(taker, PST_PENALTY, taker->state == PST_PENALTY ? 8 : 7, ticks); }
};

// The first at() finds him outside the penalty state and opens the aim; later calls run the
// waiting step. Tick 179 must still wait and tick 180 must kick.
TEST_F(PenaltyTest, AComputerTakerKicks180TicksAfterReachingItsRunUpPoint)
{
    at(0);
    EXPECT_EQ(taker->state, (uint32_t)PST_PENALTY);
    EXPECT_EQ(matchstate.setPieceAimWord, 1);
    at(179);
    EXPECT_EQ(taker->state, (uint32_t)PST_PENALTY);
    at(180);
    EXPECT_EQ(taker->state, 768u);
    // Kick class 3 is the shot; the free-kick tests below expect 1 for a cross or pass and 3 for a
    // shot.
    EXPECT_EQ(taker->action.kickClass, 3);
    EXPECT_EQ(matchstate.takerInFocus, taker);
    EXPECT_EQ(matchclock.restartBusyUntil, matchclock.totalTicks + 90);
}

TEST_F(PenaltyTest, AHumanTakerWaitsForHisKickOr20ClockSeconds)
{
    // The link is set in both directions and the team's human count raised, so that whichever of
    // them the code reads, this taker is a human's.
    taker->controller = &controllers[0];
    controllers[0].player = taker;
    matchteams[0].humanCount = 1;
    // The steps run here start after the one that sets the deadline, so it is given by hand: 20
    // seconds past the period clock's 100.
    restartpoints.penaltyDeadline = 120;
    at(0);
    // 5000 ticks is far beyond the computer's 180, but the period clock still reads 100, so he is
    // left waiting.
    at(5000);
    EXPECT_EQ(taker->state, (uint32_t)PST_PENALTY) << "no deadline yet";
    matchclock.periodSeconds = 121;
    matchsettings.matchtype = MATCHTYPE_TRAINING;
    at(5000);
    EXPECT_EQ(taker->state, (uint32_t)PST_PENALTY) << "training never takes it for him";
    matchsettings.matchtype = MATCHTYPE_NORMAL;
    // No ticks in the state this time: the passed deadline alone, 121 against 120, brings the
    // kick.
    at(0);
    EXPECT_EQ(taker->state, 768u);
    EXPECT_EQ(matchstate.setPieceCommand, 1);

    // His own kick clears the aim word: taken at once.
    SetUp();
    taker->controller = &controllers[0];
    controllers[0].player = taker;
    matchteams[0].humanCount = 1;
    restartpoints.penaltyDeadline = 120;
    at(0);
    // Stands in for the player's own kick command. The clock is back at 100, before the deadline,
    // so nothing else can cause the kick.
    matchstate.setPieceAimWord = 0;
    at(1);
    EXPECT_EQ(taker->state, 768u);
}

// Where the period's clock stands still, an idle human taker's kick is still
// taken for him 20 seconds (of 60 ticks) after he reached his run-up point.
TEST_F(PenaltyTest, AnIdleHumanTakerIsNotWaitedForWhereTheClockStandsStill)
{
    struct Case {
        const char* what;
        int32_t periodKind, phase;
        uint32_t state;
        int32_t stopclock;
        uint32_t periodFlags;
    };
    const Case cases[] = {
        {"a shoot-out, which has no clock", PERIOD_SHOOTOUT, PHASE_SHOOTOUT, PST_SHOOTOUTKICK, 0, 0},
        {"the stop-clock option with the ball dead", PERIOD_SECOND, PHASE_PENALTY, PST_PENALTY, 1, PERF_BALLDEAD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        restart(c.phase);
        matchclock.periodKind = c.periodKind;
        matchclock.periodFlags = c.periodFlags;
        matchsettings.stopclock = c.stopclock;
        // The period clock stays at 0 throughout, so a deadline counted in its seconds could never
        // pass; only totalTicks moves on.
        matchclock.periodSeconds = 0;
        matchclock.totalTicks = 9000;
        taker->controller = &controllers[0];
        controllers[0].player = taker;
        matchteams[0].humanCount = 1;
        // Starts one step earlier than the tests above, so that the handler sets its own deadline.
        // The assertions check that the same tick reached step 8 and opened the aim.
        runat(taker, c.state, 6, 120);  // at the run-up point: the deadline is set
        ASSERT_EQ(taker->stateWord1, 8u);
        ASSERT_EQ(matchstate.setPieceAimWord, 1);
        // From 9000 to 10200 is exactly 20 seconds, and he may still wait. The further 60 ticks,
        // to 10260, go past the limit and the kick is taken.
        matchclock.totalTicks += 20 * 60;
        runat(taker, c.state, 8, 20 * 60);
        EXPECT_EQ(taker->state, c.state) << "20 seconds are his";
        matchclock.totalTicks += 60;
        runat(taker, c.state, 8, 21 * 60);
        EXPECT_EQ(taker->state, 768u) << "then the kick is taken for him";
        EXPECT_EQ(matchstate.setPieceCommand, 1);
    }
    // Set back by hand so that later tests don't run with the stop-clock option.
    matchsettings.stopclock = 0;
}

TEST_F(PenaltyTest, AMissingStyleGivesWayToTheNextAndNoneKeepsTheDrawn)
{
    struct Row {
        std::vector<int> hide;
        int32_t draw, want;
    };
    // Motion 341 belongs to style 2 and 42 to style 3. Without 341 a drawn 2 becomes 3; without 42
    // a drawn 3 wraps to 0. With all four missing the search finds nothing and the drawn 2 stands.
    const Row rows[] = {
        {{}, 2, 2},
        {{341}, 2, 3},
        {{42}, 3, 0},
        {{358, 334, 341, 42}, 2, 2},
    };
    for (const Row& r : rows) {
        SetUp();
        for (int id : r.hide)
            hide(id);
        const int32_t d[] = {r.draw};
        rnd_inject(d, 1);
        runat(taker, PST_PENALTY, 0, 0);
        EXPECT_EQ(matchstate.restartStyle, r.want) << r.draw << " hidden " << r.hide.size();
        TearDown();
    }
}

// The skip of the run-up sends the taker to the run-up point on the side
// away from where he stands, and on to the aim.
TEST_F(PenaltyTest, TheRunUpSkipGoesToTheFarSideAndTheAim)
{
    for (int32_t x : {-40, 40}) {
        SetUp();
        // The state fields are set directly and no handler runs, so the results below come from
        // pst_restartapproach alone.
        matchstate.restartStyle = 1;
        putat(taker, x, pitchgeom.halfLength - 576 - 400);
        taker->state = PST_PENALTY;
        taker->stateWord1 = 3;
        pst_restartapproach(taker);
        EXPECT_EQ(taker->stateWord1, 7u);
        EXPECT_EQ(taker->steer.target->z, pitchgeom.halfLength - 576 - 192);
        // From x -40 he goes to 96 and from 40 to -96. The z is the usual run-up distance of 192
        // behind the ball.
        EXPECT_EQ(taker->steer.target->x, x < 0 ? 96 : -96);
        EXPECT_EQ(taker->flags & PLF_STATE10, 0u);
        TearDown();
    }
}

// ---- Goal kick ----

TEST_F(RestartTest, AComputerGoalKickGoesAtTheKeepersTargetAtAnEighthOfItsLength)
{
    restart(PHASE_GOALKICK);
    matchstate.setPieceMode = 1;
    matchball.restartSpot = matchball.position = {300, 0, -pitchgeom.halfLength + 100};
    PlayerRecord* keeper = player(0, 0);
    putat(keeper, 440, -pitchgeom.halfLength - 60);
    runat(keeper, PST_GOALKICK, 6, 0);
    EXPECT_EQ(keeper->state, 768u);
    EXPECT_EQ(matchstate.setPieceCommand, 8);
    EXPECT_EQ(keeper->action.kickClass, 1);
    EXPECT_GT(keeper->action.targetRec.dz, pitchgeom.halfLength / 2) << "upfield";
}

// ---- Substitutions ----

TEST_F(RestartTest, ASubstitutionInPlaceEndsIdleWithTheTimeHeCameOn)
{
    restart(PHASE_THROWIN);
    matchstate.flags |= MSF_SUBSTITUTING;
    matchclock.matchSeconds = 1234;
    // Nobody else is waiting in either squad, so this substitution is the last and must also close
    // the whole sequence.
    squads[0].pending = squads[1].pending = 0;
    PlayerRecord* p = player(1, 6);
    putat(p, 100, 100);
    p->flags |= PLF_LOCKED;
    listened.clear();
    for (int id : {EVT_SUBSTART, EVT_SUBCHANGED, EVT_SUBNEXT, EVT_SUBEND})
        evt_addlistener(id, heard);
    runat(p, 391, 0, 0);
    // At most four more ticks: a sequence that gets stuck fails the checks below instead of
    // hanging the test.
    for (int i = 0; i < 4 && p->state == 391; i++)
        p->stateHandler(p);
    EXPECT_EQ(p->state, (uint32_t)PST_IDLE);
    EXPECT_EQ(p->ratings->onSince, 1234);
    EXPECT_EQ(p->flags & (PLF_LOCKED | PLF_STATE100), 0u);
    EXPECT_EQ(matchstate.flags & MSF_SUBSTITUTING, 0u);
    // Comparing whole lists catches a missing, repeated or out-of-order event, not just whether
    // each was raised.
    EXPECT_EQ(listened, (std::vector<int>{EVT_SUBSTART, EVT_SUBCHANGED, EVT_SUBNEXT, EVT_SUBEND}));
}

// ---- Free kick ----

class FreeKickTest : public RestartTest {
protected:
    PlayerRecord* taker = nullptr;
    void SetUp() override
    {
        // The base leaves everyone at z 40000, which would count as ahead of the ball for this
        // team. The loop below moves its players to -40000, so only those a test places can be
        // passed to.
        RestartTest::SetUp();
        restart(PHASE_FREEKICK);
        matchstate.setPieceMode = 1;
        taker = player(0, 7);
        // Those not placed stand behind the ball, out of the way.
        for (int i = 0; i < TEAM_PLAYERS; i++)
            player(0, i)->steer.z = -40000;
    }
    // Call this last, with the team-mates already placed: it puts the ball down, stands the taker
    // 20 behind it and runs the deciding tick with enough ticks gone for the computer to kick.
    void kickfrom(int32_t x, int32_t z)
    {
        matchball.restartSpot = matchball.position = {x, 0, z};
        putat(taker, x, z - 20);
        runat(taker, PST_FREEKICK, 5, 61);
    }
};

TEST_F(FreeKickTest, DeepInAttackItIsCrossed)
{
    const int32_t H = pitchgeom.halfLength;
    putat(player(0, 10), 300, H - 700);
    kickfrom(1500, H - 400);
    EXPECT_EQ(taker->state, 768u);
    EXPECT_EQ(taker->action.kickClass, 1);
    // The record holds an offset from the kicker, so his own z is added to get the place on the
    // pitch.
    int32_t z = taker->steer.z + taker->action.targetRec.dz;
    EXPECT_GE(z, H - 1280) << "crossed into the box";
    EXPECT_LE(z, H - 320);
    // Fixes how many draws a cross uses. One more or fewer would shift every later draw of a
    // seeded match.
    EXPECT_EQ(rnd_matchdraws(), 6u);
}

TEST_F(FreeKickTest, FurtherOutItGoesToTheForwardNearestGoal)
{
    const int32_t H = pitchgeom.halfLength;
    putat(player(0, 10), 300, H - 900);
    putat(player(0, 9), 200, 100);      // ahead of the ball, further from goal
    putat(player(0, 2), 0, -1500);      // behind the ball
    const int32_t even[] = {0, 0, 0, 0, 0, 0, 0, 0};
    rnd_inject(even, 8);
    kickfrom(-1600, -300);
    EXPECT_EQ(taker->state, 768u);
    EXPECT_EQ(taker->action.kickClass, 1);
    // The pass is aimed at the forward's exact place. The team-mate at z 100 is also ahead of the
    // ball at -300, so being ahead is not enough to be chosen.
    EXPECT_EQ(taker->action.target.x, 300);
    EXPECT_EQ(taker->action.target.z, H - 900);
}

TEST_F(FreeKickTest, ItIsShotWithNobodyAheadOrFromItsShootingZone)
{
    const int32_t H = pitchgeom.halfLength;
    struct Row {
        const char* what;
        int32_t mateZ, ballZ;   // mateZ 0: nobody ahead
    };
    const Row rows[] = {
        {"nobody ahead", 0, 1000},
        {"a forward ahead, but in the shooting zone", H - 300, H - 880},
    };
    for (const Row& r : rows) {
        SetUp();
        // A team-mate behind the ball must not count as someone to pass to.
        putat(player(0, 2), 0, -2000);      // behind the ball
        if (r.mateZ)
            putat(player(0, 10), 300, r.mateZ);
        kickfrom(0, r.ballZ);
        EXPECT_EQ(taker->state, 768u) << r.what;
        EXPECT_EQ(taker->action.kickClass, 3) << r.what;
        TearDown();
    }
}

TEST_F(RestartTest, AComputerCornerWaits200TicksOnTheNegativeSideElse140)
{
    const int32_t W = pitchgeom.halfWidth, H = pitchgeom.halfLength;
    struct Row {
        int32_t x;
        uint32_t wait;
    };
    // Each side is tried one tick short of its wait and then exactly on it, which fixes the limits
    // at 200 and 140.
    for (const Row& r : {Row{-W, 200}, Row{W, 140}}) {
        SetUp();
        restart(PHASE_CORNER);
        matchstate.setPieceMode = 1;
        matchball.restartSpot = matchball.position = {r.x, 0, H};
        PlayerRecord* taker = player(0, 7);
        putat(taker, r.x, H - 160);
        runat(taker, PST_CORNER, 5, r.wait - 1);
        EXPECT_EQ(taker->state, (uint32_t)PST_CORNER) << r.x;
        runat(taker, PST_CORNER, 5, r.wait);
        EXPECT_EQ(taker->state, 768u) << r.x;
        EXPECT_EQ(matchclock.countdown, 300);
        TearDown();
    }
}

// ---- Throw-in ----

TEST_F(RestartTest, AComputerThrowInWaitsAtMost300Ticks)
{
    restart(PHASE_THROWIN);
    matchstate.setPieceMode = 1;
    const int32_t W = pitchgeom.halfWidth;
    matchball.restartSpot = matchball.position = {W, 0, 0};
    PlayerRecord* thrower = player(0, 7);
    putat(thrower, W + 64, 0);
    putat(player(0, 8), W - 100, 0);    // nearest to the ball
    putat(player(0, 9), W - 900, 0);    // second nearest, 900 from him
    // The limit is passed only by more than 300: at 300 he still holds the ball, at 301 he throws.
    runat(thrower, PST_THROWIN, 4, 300);
    EXPECT_EQ(thrower->state, (uint32_t)PST_THROWIN);
    runat(thrower, PST_THROWIN, 4, 301);
    EXPECT_EQ(thrower->state, 768u);
    EXPECT_EQ(matchstate.throwInTaker, thrower);

    SetUp();
    restart(PHASE_THROWIN);
    matchstate.setPieceMode = 1;
    matchball.restartSpot = matchball.position = {W, 0, 0};
    thrower = player(0, 7);
    putat(thrower, W + 64, 0);
    putat(player(0, 8), W - 100, 0);
    // Only the second-nearest player differs from the first half. He was 900 from the ball and is
    // now 400 from it and 464 from the thrower, so he alone ends the wait at tick 0.
    putat(player(0, 9), W - 400, 0);    // within 640: at once
    runat(thrower, PST_THROWIN, 4, 0);
    EXPECT_EQ(thrower->state, 768u);
}

// ---- Wall ----

TEST_F(RestartTest, TheWallBreaksWith359Or234NearTheBallIn360)
{
    struct Row {
        int32_t ballDist, draw;
        int standing, want;
    };
    // Motion 234 needs a near ball, the right draw and standing motion 360 all together. Each
    // later row changes one of the three and falls back to 359.
    const Row rows[] = {
        {100, 4, 360, 234},
        {100, 0, 360, 359},
        {100, 4, 361, 359},
        {200, 4, 360, 359},
    };
    for (const Row& r : rows) {
        SetUp();
        restart(PHASE_OPENPLAY);
        PlayerRecord* p = player(1, 4);
        seq_play(&p->motion, r.standing, nullptr, 0);
        p->flags |= PLF_WALL;
        // Written directly, without putat(), because the row gives the distance and not a place.
        p->steer.ballDist = r.ballDist;
        const int32_t d[] = {r.draw};
        rnd_inject(d, 1);
        runat(p, PST_WALL, 2, 0);
        EXPECT_EQ(seq_playing(&p->motion), r.want) << r.ballDist << " " << r.draw << " " << r.standing;
        EXPECT_EQ(p->flags & PLF_WALL, 0u);
        EXPECT_EQ(p->stateWord1, 3u);
        // The distance is tested before drawing: 200 uses no draw. The row standing in 361 does
        // use one, although its result is 359 either way.
        EXPECT_EQ(rnd_matchdraws(), r.ballDist < 160 ? 1u : 0u);
        TearDown();
    }
}

}  // namespace
