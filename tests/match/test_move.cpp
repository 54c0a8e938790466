// Ball-contact moves: the move table and its measured rows, the choice of a
// row, the start gate, the ball-winning contest, immunity, the outcome at
// contact with the referee's offence kind, and whole matches with tackles.
#include <gtest/gtest.h>

#include "enginefixture.h"
#include "match/ctl.h"
#include "match/move.h"
#include "match/pitch.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/rnd.h"
#include "match/seq.h"

namespace {

constexpr uint32_t BOOKINGS = 0x1;

class MoveTest : public EngineTest {
protected:
    static inline ControllerRecord pad{};

    void SetUp() override
    {
        EngineTest::SetUp();
        matchsettings.refstrictness = 10;
        matchsettings.optionbits = BOOKINGS;
    }
    void TearDown() override
    {
        rnd_inject(nullptr, 0);
        EngineTest::TearDown();
    }
    void start()
    {
        startmatch();
        match_startperiod(0);
        ASSERT_TRUE(toopenplay());
    }
    static PlayerRecord* outfield(int t, int n = 0)
    {
        for (uint32_t i = 0; i < matchteams[t].playerCount; i++) {
            PlayerRecord* p = matchteams[t].players[i];
            if (p->slot != 0 && n-- == 0)
                return p;
        }
        return nullptr;
    }
    // Puts a player at a point facing and moving along `facing` at `speed`.
    static void put(PlayerRecord* p, int32_t x, int32_t z, Angle facing, Fixed speed = 0)
    {
        const PitchPoint at{x, 0, z};
        loco_setpos(&p->steer, &at);
        p->steer.facing = p->steer.moveDir = facing;
        p->steer.speed = speed;
        p->controller = nullptr;
        p->flags |= PLF_INTERRUPTIBLE;
        match_clearpaircache();
    }
    // The ball at the carrier's feet; the mover's ball distance and angle.
    static void giveball(PlayerRecord* carrier, PlayerRecord* mover)
    {
        matchball.owner = carrier;
        matchball.position = *loco_pos(&carrier->steer);
        PointDelta d{};
        mover->steer.ballAngle = fx_diffangle(loco_pos(&mover->steer), &matchball.position, &d);
        mover->steer.ballDist = fx_octdist(d.dx, d.dz);
        mover->steer.prevBallDist = mover->steer.ballDist;
    }
    static int row(int kind, int variant)
    {
        for (int r = 0; r < MOVE_ROWS; r++)
            if (move_rowkind(r) == kind && move_variant(r) == variant)
                return r;
        return -1;
    }
    // The mover in the contact state's motion step with a row.
    static void inmove(PlayerRecord* p, int r)
    {
        p->state = PST_BALLCONTACT;
        p->stateWord0 = (uint32_t)r;
        p->stateWord1 = 2;
        p->thinkDelay = 0;
        seq_play(&p->motion, move_sequence(r, 0), nullptr, p->steer.facing);
    }
};

// Every row is measured from its generated motion: a contact low enough for
// a ball on the ground and a run short enough for the move's reach.
TEST_F(MoveTest, TheTableIsMeasuredFromTheMotions)
{
    start();
    const int chances[MOVE_ROWS][3] = {{100, 5, 100}, {100, 5, 100}, {95, 15, 60}, {100, 5, 100},
                                       {85, 25, 65},  {85, 25, 65},  {75, 35, 20}, {85, 25, 65},
                                       {25, 35, 10},  {25, 35, 10},  {0, 45, 0},   {25, 35, 10}};
    for (int r = 0; r < MOVE_ROWS; r++) {
        const ContactMove& m = contactmoves[r];
        SCOPED_TRACE(r);
        EXPECT_EQ(m.kind, r / 4);
        EXPECT_EQ(m.variant, r % 4);
        EXPECT_GT(m.framesToContact, 0);
        EXPECT_LE(m.contactHeight, BALL_RADIUS + 24);
        EXPECT_LT(m.runDistance, 288 / 2);
        EXPECT_EQ(move_sequence(r, 1), (int)m.sequenceA);
        EXPECT_EQ(move_sequence(r, 0), (int)m.sequenceB);
        EXPECT_TRUE(seq_isavailable((int)m.sequenceA) && seq_isavailable((int)m.sequenceB));
        EXPECT_EQ(move_successchance(r), chances[r][0]);
        EXPECT_EQ(move_foulchance(r), chances[r][1]);
        EXPECT_EQ(move_severity(r), chances[r][2]);
        EXPECT_EQ(move_knocksaway(r), r >= 4 ? 1 : 0) << "only the ball-winning rows take the ball";
    }
    EXPECT_EQ(move_bumps(5) + move_bumps(10) + move_bumps(11) + move_bumps(0), 3);
    EXPECT_EQ(move_limbdirection(4) + move_limbdirection(5), 1);
    for (int bad : {-1, MOVE_ROWS}) {
        EXPECT_EQ(move_cleanreaction(bad), 0u);
        EXPECT_EQ(move_severity(bad), 0);
        EXPECT_EQ(move_sequence(bad, 0), SEQ_NONE);
    }
}

// 65 draws in 128 start the move; every refusal leaves the player and the
// generator as they were.
TEST_F(MoveTest, TheStartGateAndTheRefusals)
{
    start();
    PlayerRecord* p = outfield(0);
    PlayerRecord* carrier = outfield(1);
    put(carrier, 0, 200, 0, 2 << 16);
    put(p, 0, 140, 0);
    giveball(carrier, p);
    const int behind = row(0, move_approachclass(p, carrier));
    ASSERT_GE(behind, 0);
    struct Case {
        int32_t draw;
        bool starts;
    } gate[] = {{62, false}, {63, true}, {127, true}, {128 + 62, false}};
    for (const Case& c : gate) {
        pst_set(p, PST_THINK, 0, 1, 0, 0);
        p->flags |= PLF_INTERRUPTIBLE;
        rnd_inject(&c.draw, 1);
        move_try(p, 0);
        EXPECT_EQ(p->state == PST_BALLCONTACT, c.starts) << c.draw;
        if (c.starts) {
            EXPECT_EQ((int)p->stateArgA, behind);
            EXPECT_TRUE(move_iskind0(p));
            EXPECT_FALSE(move_iskind1(p) || move_iskind2(p));
        }
    }
    struct Refusal {
        const char* what;
        void (*spoil)(PlayerRecord* p);
    } refusals[] = {
        {"the owner", [](PlayerRecord* p) { matchball.owner = p; }},
        {"outside open play", [](PlayerRecord*) { matchstate.phase = PHASE_THROWIN; }},
        {"while a foul is dealt with", [](PlayerRecord*) { situationstate.situation = SIT_FOUL; }},
        {"busy", [](PlayerRecord* p) { p->flags &= ~PLF_INTERRUPTIBLE; }},
        {"limping", [](PlayerRecord* p) { p->ratings->status |= RATE_LIMPING; }},
    };
    for (const Refusal& r : refusals) {
        pst_set(p, PST_THINK, 0, 1, 0, 0);
        p->flags |= PLF_INTERRUPTIBLE;
        giveball(carrier, p);
        const MatchState m = matchstate;
        const uint32_t sit = situationstate.situation;
        r.spoil(p);
        rnd_cleardraws();
        move_try(p, 0);
        EXPECT_NE(p->state, PST_BALLCONTACT) << r.what;
        EXPECT_EQ(rnd_matchdraws(), 0u) << r.what;
        matchstate = m;
        situationstate.situation = sit;
        p->ratings->status &= ~RATE_LIMPING;
    }
}

// A computer player starts nothing from more than 96 from the ball, a human
// one can; against a carrier standing still kind 3 is the ball-winning row;
// a computer side at the lowest level only ever knocks the ball away.
TEST_F(MoveTest, TheRowChoice)
{
    start();
    PlayerRecord* p = outfield(0);
    PlayerRecord* carrier = outfield(1);
    put(carrier, 0, 0, 512, 2 << 16);
    for (int32_t gap : {96, 97}) {
        put(p, 0, gap, 512);
        giveball(carrier, p);
        p->steer.ballDist = gap;
        EXPECT_EQ(move_choose(p, carrier, 0) >= 0, gap == 96) << gap;
        p->controller = &pad;
        EXPECT_GE(move_choose(p, carrier, 0), 0) << gap;
        p->controller = nullptr;
    }
    // From the front.
    put(p, 0, -60, 0);
    giveball(carrier, p);
    const int variant = move_approachclass(p, carrier);
    ASSERT_EQ(variant, 1);
    matchteams[0].aiLevel[0] = 0;
    for (int i = 0; i < 40; i++) {
        const int r = move_choose(p, carrier, 3);
        EXPECT_TRUE(r == -1 || r == row(1, variant)) << r;
    }
    matchteams[0].aiLevel[0] = 2;
    carrier->steer.speed = 0;
    for (int i = 0; i < 40; i++)
        EXPECT_EQ(move_choose(p, carrier, 3), row(0, variant));
    EXPECT_EQ(move_choose(p, carrier, 2), row(2, variant));
    EXPECT_EQ(move_choose(p, carrier, 7), -1);
}

// The approach by the carrier's facing: from behind, from the front, from
// the side, and alongside when both run the same way close together.
TEST_F(MoveTest, TheApproachClasses)
{
    start();
    PlayerRecord* p = outfield(0);
    PlayerRecord* t = outfield(1);
    struct Case {
        int32_t px, pz;
        Angle pdir, tfacing;
        int expect;
    } cases[] = {
        {0, -200, 0, 0, 2},     // the carrier runs away from him
        {0, -200, 0, 512, 1},   // the carrier runs at him
        {-200, 0, 256, 0, 3},   // across the carrier's path
        {-60, 20, 0, 0, 0},     // beside him, the same way
        {-60, 20, 200, 0, 3},   // beside him, but running across
        {-160, 20, 0, 0, 3},    // the same way, too far apart
    };
    for (const Case& c : cases) {
        put(t, 0, 0, c.tfacing);
        put(p, c.px, c.pz, c.pdir);
        EXPECT_EQ(move_approachclass(p, t), c.expect) << c.px << "," << c.pz;
    }
    EXPECT_EQ(move_approachclass(p, nullptr), 1);
}

// Whether a knock-away may start: never within 32 of the ball, always
// without a target; the rating comparisons are unsigned, so a negative
// margin never passes; in a box the answer is the same at either end.
TEST_F(MoveTest, KnockAwaysAllowed)
{
    start();
    PlayerRecord* p = outfield(0);
    PlayerRecord* t = outfield(1);
    matchteams[0].deepestPlayer = nullptr;
    matchteams[1].breakPlayer = nullptr;
    put(t, 0, 0, 0, 1 << 16);
    put(p, 0, -100, 0);
    giveball(t, p);
    EXPECT_EQ(move_knockallowed(p, nullptr), 1);
    p->steer.ballDist = 31;
    EXPECT_EQ(move_knockallowed(p, t), 0);
    p->steer.ballDist = 100;
    // Outside the boxes at the centre line, the target in line with the
    // ball: only the rating decides.
    struct Rating {
        uint8_t skill;
        int expect;
    } ratings[] = {{0, 0}, {3, 0}, {7, 1}, {19, 0}};
    for (const Rating& r : ratings) {
        p->ratings->skills[8] = r.skill;
        for (int i = 0; i < 20; i++)
            EXPECT_EQ(move_knockallowed(p, t), r.expect) << (int)r.skill;
    }
    // Ball in the own box, the player goal-side of it and apart from the
    // target: yes, for either end.
    p->ratings->skills[8] = 0;
    for (int end = 0; end < 2; end++) {
        const int32_t s = end == 0 ? -1 : 1;
        matchteams[0].end = (uint32_t)end;
        matchteams[1].end = (uint32_t)(end ^ 1);
        put(t, s * 300, s * (pitchgeom.boxLine + 200), 0, 1 << 16);
        put(p, s * 200, s * (pitchgeom.boxLine + 300), 0);
        giveball(t, p);
        matchball.position.x = s * 100;
        PointDelta d{};
        p->steer.ballAngle = fx_diffangle(loco_pos(&p->steer), &matchball.position, &d);
        EXPECT_EQ(move_knockallowed(p, t), 1) << end;
        // Not goal-side: no.
        put(p, s * 200, s * (pitchgeom.boxLine + 100), 0);
        p->steer.ballDist = 150;
        p->steer.ballAngle = fx_diffangle(loco_pos(&p->steer), &matchball.position, &d);
        EXPECT_EQ(move_knockallowed(p, t), 0) << end;
    }
}

// The ball-winning contest: a fresh tackler rolls 20..94, one dispossessed
// within the last 480 ticks only 0..19, each plus three times view byte 36;
// a win stamps the loser for 480 ticks.
TEST_F(MoveTest, TheBallWinningContest)
{
    start();
    PlayerRecord* p = outfield(0);
    PlayerRecord* t = outfield(1);
    p->view->attributes[13] = 2;    // byte 36
    ASSERT_EQ(PV_byte(p->view, 36), 2);
    struct Case {
        bool dispossessed;
        int32_t draw;
        bool wins;
    } cases[] = {
        {false, 18, false},  // 18 + 20 + 6 = 44
        {false, 19, true},   // 45
        {false, 74, true},
        {true, 19, false},   // 19 + 6
        {true, 0, false},
    };
    for (const Case& c : cases) {
        put(t, 0, 0, 0, 1 << 16);
        put(p, 0, -60, 0);
        pst_set(t, PST_THINK, 0, 1, 0, 0);
        t->dispossessedUntil = 0;
        p->dispossessedUntil = c.dispossessed ? matchclock.totalTicks + 100 : 0;
        inmove(p, row(0, 2));
        giveball(t, p);
        seq_contactpoint(&p->motion, &matchball.position);
        rnd_inject(&c.draw, 1);
        move_tick(p);
        rnd_inject(nullptr, 0);
        EXPECT_EQ(t->dispossessedUntil, c.wins ? matchclock.totalTicks + 480 : 0) << c.draw;
        EXPECT_EQ(matchball.owner != t, c.wins) << c.draw;
        if (matchball.owner == p) {
            EXPECT_FALSE(matchball.flags & BALL_CONTROLLED) << "a won ball is at the feet, not held: " << c.draw;
        }
    }
}

// While the skill turns are on, a carrier's turn beats a ball-winning
// tackle and a drag-back a knock-away; nothing beats a body challenge.
TEST_F(MoveTest, Immunity)
{
    start();
    PlayerRecord* p = outfield(0);
    PlayerRecord* t = outfield(1);
    struct Case {
        int kind;
        int carrierMotion;
        bool skills;
        bool immune;
    } cases[] = {
        {0, 108, true, true}, {0, 127, true, true},  {0, 116, true, false}, {0, 108, false, false},
        {1, 116, true, true}, {1, 108, true, false}, {2, 108, true, false}, {2, 115, true, false},
    };
    for (const Case& c : cases) {
        // Far from everybody else, so the carrier is also the nearest.
        put(t, 1500, 2300, 0, 1 << 16);
        put(p, 1500, 2200, 0);
        inmove(p, row(c.kind, 2));
        giveball(t, p);
        matchball.position.x += 400;    // out of reach: no contact
        seq_play(&t->motion, c.carrierMotion, nullptr, 0);
        ASSERT_EQ(seq_playing(&t->motion), c.carrierMotion);
        matchstate.flags = c.skills ? matchstate.flags | MSF_CONTROLTURNSKILL : matchstate.flags & ~MSF_CONTROLTURNSKILL;
        move_tick(p);
        EXPECT_EQ(p->stateWord1, c.immune ? 3u : 2u) << c.kind << " " << c.carrierMotion;
    }
}

// The outcome at contact: clean or rough by the success chance, the
// victim's reaction and fall, and the offence kind the referee is told by
// bookings, the mover's foul count c and the severity (scripted draws).
TEST_F(MoveTest, TheOffenceKinds)
{
    start();
    PlayerRecord* p = outfield(0);
    PlayerRecord* v = outfield(1);
    PlayerRecord* keeper = team_goalkeeper(&matchteams[0]);
    const PlayerRatings& vr = *v->ratings;
    // A foul draw that never fouls.
    const int32_t nofoul = 2 * 3 + 100 - ShotRange[vr.shootingRange] / 2 - RatingSpreadTable[vr.skills[10]] / 2 -
                           vr.speedRating / 2 - 1;
    struct Case {
        int row;
        bool bookings;
        int halfLength;
        uint16_t c;
        bool clean;
        int32_t uDraw;
        uint32_t kind;
        uint16_t cAfter;
        bool byKeeper;
    } cases[] = {
        // Severity below 21 (row 10: 0 + 10 - 3): 4 when u < S, else 5.
        {10, true, 3, 0, false, 4, FOUL_SENDINGOFF, 0, false},
        {10, true, 3, 0, false, 19, FOUL_BOOKING, 1, false},
        // Rough, c >= 3.
        {4, true, 3, 3, false, 4, FOUL_SENDINGOFF, 3, false},
        {4, true, 3, 3, false, 19, FOUL_BOOKING, 4, false},
        // Rough, c 1 or 2.
        {4, true, 3, 1, false, 19, FOUL_BOOKING, 1, false},
        {4, true, 3, 2, false, 4, FOUL_BAD, 3, false},
        // Clean, c >= 1.
        {2, true, 3, 1, true, 19, FOUL_NOCARD, 2, false},
        {2, true, 3, 3, true, 4, FOUL_NONE, 3, false},
        // c = 0: rough counts either way, clean never.
        {4, true, 3, 0, false, 4, FOUL_NOCARD, 1, false},
        {4, true, 3, 0, false, 19, FOUL_NONE, 1, false},
        {2, true, 3, 0, true, 19, FOUL_NONE, 0, false},
        // Bookings off: only 0 and 6.
        {10, false, 3, 2, false, 4, FOUL_NOCARD, 3, false},
        {10, false, 3, 2, false, 19, FOUL_NONE, 3, false},
        {4, false, 3, 5, true, 19, FOUL_NONE, 5, false},
        // 15-minute halves: row 10's severity wraps to 100, so u is 0.
        {10, true, 15, 0, false, 93, FOUL_NOCARD, 1, false},
        {10, true, 15, 1, false, 93, FOUL_BAD, 2, false},
        // A goalkeeper's 2, 4 and 5 are 6.
        {10, true, 3, 0, false, 4, FOUL_NOCARD, 0, true},
        {10, true, 3, 0, false, 19, FOUL_NOCARD, 1, true},
        {4, true, 3, 2, false, 4, FOUL_NOCARD, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " c " << c.c << " u draw " << c.uDraw);
        matchsettings.optionbits = c.bookings ? BOOKINGS : 0;
        matchsettings.halflength = c.halfLength;
        PlayerRecord* m = c.byKeeper ? keeper : p;
        put(v, 0, 0, 300, 1 << 16);
        put(m, 0, -40, 0);
        pst_set(v, PST_THINK, 0, 1, 0, 0);
        inmove(m, c.row);
        m->ratings->fouls = c.c;
        foulrecord = FoulRecord{};
        const int32_t draws[4] = {c.clean ? 0 : 99, nofoul, c.uDraw, 2047};
        rnd_inject(draws, 4);
        move_resolve(m, v, loco_pos(&v->steer));
        rnd_inject(nullptr, 0);
        EXPECT_EQ(foulrecord.kind, c.kind);
        EXPECT_EQ(foulrecord.offender, m);
        EXPECT_EQ(m->ratings->fouls, c.cAfter);
        EXPECT_EQ(v->state, 129u);
        EXPECT_EQ(v->stateArgA, c.clean ? move_cleanreaction(c.row) : move_roughreaction(c.row));
        EXPECT_EQ((int32_t)v->stateArgB, 300) << "a low contact: he falls along his own run";
    }
}

// A rough tackle whose foul roll comes up brings the victim down in the
// foul state; a victim farther than 80 from the contact is left alone, and
// outside open play nothing happens.
TEST_F(MoveTest, FoulsAndMisses)
{
    start();
    PlayerRecord* p = outfield(0);
    PlayerRecord* v = outfield(1);
    struct Case {
        int32_t gap;
        int32_t phase;
        int32_t foulDraw;
        uint32_t state;
    } cases[] = {{40, PHASE_OPENPLAY, 0, 128}, {40, PHASE_OPENPLAY, 44, 129}, {81, PHASE_OPENPLAY, 0, PST_THINK},
                 {40, PHASE_THROWIN, 0, PST_THINK}};
    for (const Case& c : cases) {
        put(v, 0, 0, 0, 1 << 16);
        put(p, 0, -c.gap, 0);
        pst_set(v, PST_THINK, 0, 1, 0, 0);
        inmove(p, 4);
        matchstate.phase = c.phase;
        const int32_t draws[3] = {99, c.foulDraw, 50};
        rnd_inject(draws, 3);
        PitchPoint at = *loco_pos(&p->steer);
        move_resolve(p, v, &at);
        rnd_inject(nullptr, 0);
        matchstate.phase = PHASE_OPENPLAY;
        EXPECT_EQ(v->state, c.state) << c.gap << " " << c.foulDraw;
    }
}

// Whole matches: both sides start contact moves, run them through to the
// recovery, win the ball with some and bring players down; the same seed
// plays the same match.
TEST_F(MoveTest, BothSidesTackleInAMatch)
{
    uint64_t hashes[2] = {};
    for (int run = 0; run < 2; run++) {
        startmatch(7);
        match_startperiod(0);
        ASSERT_TRUE(toopenplay());
        int entered[2] = {}, falls = 0;
        bool recovered = false;
        uint32_t prev[MATCH_PLAYERS] = {};
        for (int i = 0; i < 4000; i++) {
            match_step(TWO, TWO);
            for (int k = 0; k < MATCH_PLAYERS; k++) {
                const PlayerRecord& q = matchplayers[k];
                entered[k / TEAM_PLAYERS] += q.state == PST_BALLCONTACT && prev[k] != PST_BALLCONTACT;
                recovered = recovered || (q.state == PST_BALLCONTACT && q.stateWord1 == 3);
                falls += (q.state == 128 || q.state == 129) && prev[k] != q.state;
                prev[k] = q.state;
            }
        }
        int won = 0;
        for (const TeamLog& t : matchlog.teams)
            for (const PlayerRatings& r : t.ratings)
                won += r.tacklesWon;
        EXPECT_GT(entered[0], 0);
        EXPECT_GT(entered[1], 0);
        EXPECT_TRUE(recovered);
        EXPECT_GT(won, 0);
        EXPECT_GT(falls, 0);
        hashes[run] = match_statehash();
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

}  // namespace
