// Running with the ball and turning with it: the skill-move table and its
// fair choice, the condition bits, the turn motions of a human's command,
// the ball's held velocity of a turn, the skill that beats a tackle, the
// first touch on the run at the lines, the touch's shift on a wet pitch
// and the controlled turn's skill test.
#include <algorithm>
#include <vector>

#include "cmn/fixmath.h"
#include "database/fcdbview.h"
#include "loosefixture.h"
#include "match/ctl.h"
#include "match/move.h"
#include "match/msv.h"
#include "match/pstdribble.h"
#include "match/stat.h"
#include "system/matchset.h"

namespace {

class DribbleTest : public LooseTest {
protected:
    PlayerRecord* carrier() { return player(0, 9); }
    PlayerRecord* rival() { return player(1, 5); }
    void SetUp() override
    {
        LooseTest::SetUp();
        for (TeamRecord& t : matchteams)
            t.aiLevel[0] = t.aiLevel[1] = 2;
        matchstate.flags &= ~MSF_CONTROLTURNSKILL;
        matchstate.controlTurnCount = 0;
    }
    // The carrier owning the ball at its feet, in 776.
    void carry(int32_t x, int32_t z, Angle facing)
    {
        PlayerRecord* p = carrier();
        putat(p, x, z);
        p->steer.facing = p->steer.moveDir = facing;
        const PitchPoint at{x, 0, z + 10};
        ball_place(&at, 0, 0);
        ball_setowner(p, 0);
        seeball(p, p->steer.ballDist);
        pst_set(p, 776, 0, 1, 0, 0);
    }
    // One tick of a human's carrier running upfield at 4 a tick with the
    // pad pushed upfield and the ball `dist` ahead: the ball's velocity
    // along z after the touch.
    Fixed touchupfield(int32_t dist)
    {
        PlayerRecord* p = carrier();
        carry(0, 0, 0);
        ControllerRecord& c = controllers[0];
        c = ControllerRecord{};
        c.dirZ = 1;
        p->controller = &c;
        const PitchPoint ahead{0, 0, dist};
        ball_place(&ahead, 0, 0);
        ball_setowner(p, 0);
        seeball(p, dist);
        p->steer.speed = p->steer.velZ = 4 * FX_ONE;
        p->steer.velX = 0;
        p->motion.seqFlags |= SEQF_RUNCYCLE;
        pst_dribble(p);
        p->controller = nullptr;
        EXPECT_EQ(matchball.velocity.x, 0);
        return matchball.velocity.z;
    }
};

TEST_F(DribbleTest, EveryRowAcceptsItsRangesAndWrapsWhereLowIsNotBelowHigh)
{
    for (const SkillMove& r : pstskillmoves) {
        // The approach and distance ranges never wrap.
        ASSERT_LT(r.approachLow, r.approachHigh) << r.motion;
        EXPECT_TRUE(pst_skillrange(r.approachLow, r.approachLow, r.approachHigh)) << r.motion;
        EXPECT_TRUE(pst_skillrange(r.approachHigh, r.approachLow, r.approachHigh)) << r.motion;
        EXPECT_FALSE(pst_skillrange(r.approachLow - 1, r.approachLow, r.approachHigh)) << r.motion;
        EXPECT_FALSE(pst_skillrange(r.approachHigh + 1, r.approachLow, r.approachHigh)) << r.motion;
        EXPECT_TRUE(pst_skillrange(r.distanceMin, r.distanceMin, r.distanceMax)) << r.motion;
        EXPECT_FALSE(pst_skillrange(r.distanceMax + 1, r.distanceMin, r.distanceMax)) << r.motion;
        const bool wraps = r.facingLow >= r.facingHigh;
        // A wrapping range holds what lies beyond either end, not the ends
        // themselves, and nothing between them.
        EXPECT_EQ(pst_skillrange(r.facingLow, r.facingLow, r.facingHigh), !wraps) << r.motion;
        EXPECT_EQ(pst_skillrange(0, r.facingLow, r.facingHigh), !wraps && r.facingLow <= 0 && r.facingHigh >= 0)
            << r.motion;
        if (wraps) {
            EXPECT_TRUE(pst_skillrange(511, r.facingLow, r.facingHigh)) << r.motion;
            EXPECT_TRUE(pst_skillrange(-512, r.facingLow, r.facingHigh)) << r.motion;
            EXPECT_TRUE(pst_skillrange(r.facingLow + 1, r.facingLow, r.facingHigh)) << r.motion;
            EXPECT_TRUE(pst_skillrange(r.facingHigh - 1, r.facingLow, r.facingHigh)) << r.motion;
        }
    }
    // The four rows with a wrapping challenger range are the ones met head on.
    const int wrapping = (int)std::count_if(std::begin(pstskillmoves), std::end(pstskillmoves),
                                            [](const SkillMove& r) { return r.facingLow >= r.facingHigh; });
    EXPECT_EQ(wrapping, 4);
}

TEST_F(DribbleTest, ConditionBitsByPlaceFacingAndTheChallengersMove)
{
    const int32_t hl = pitchgeom.halfLength, hw = pitchgeom.halfWidth;
    struct Row {
        int team;
        int32_t x, z;
        Angle facing;
        uint32_t bits;
        bool pass;
    } rows[] = {
        // Bit 0: deep in the own half, not near halfway; anywhere beyond.
        {0, 0, -hl + 100, 0, 0x1, true},
        {0, 0, -hl / 2, 0, 0x1, false},
        {0, 0, 100, 0, 0x1, true},
        {1, 0, hl - 100, 0, 0x1, true},
        {1, 0, hl / 2, 0, 0x1, false},
        // Bits 1 and 2: the side of the pitch, mirrored for end 1.
        {0, -300, 0, 0, 0x2, false},
        {0, 300, 0, 0, 0x2, true},
        {1, -300, 0, 0, 0x2, true},
        {0, 300, 0, 0, 0x4, false},
        {1, 300, 0, 0, 0x4, true},
        // Bit 3: facing the goal attacked.
        {0, 0, 0, 0, 0x8, true},
        {0, 0, 0, 512, 0x8, false},
        {1, 0, 0, 512, 0x8, true},
        // Bits 5 and 6: not near a touch line; not central.
        {0, hw * 3 / 4, 0, 0, 0x20, true},
        {0, hw * 3 / 4 + 1, 0, 0, 0x20, false},
        {0, hw / 2, 0, 0, 0x40, true},
        {0, hw / 2 - 1, 0, 0, 0x40, false},
    };
    for (const Row& r : rows) {
        PlayerRecord* p = player(r.team, 9);
        putat(p, r.x, r.z);
        p->steer.facing = r.facing;
        EXPECT_EQ(pst_skillconditions(p, rival(), r.bits), r.pass ? 1 : 0)
            << r.team << " " << r.x << " " << r.z << " " << r.facing << " bits " << r.bits;
    }
    // Bit 4: the challenger in a knock-away move.
    PlayerRecord* o = rival();
    EXPECT_EQ(pst_skillconditions(carrier(), o, 0x10), 0);
    const ContactMove kept = contactmoves[4];
    contactmoves[4].kind = 1;
    o->state = PST_BALLCONTACT;
    o->stateWord1 = 0;
    o->stateArgA = 4;
    EXPECT_EQ(pst_skillconditions(carrier(), o, 0x10), 1);
    contactmoves[4] = kept;
    // Bit 7: five draws in a hundred.
    const int32_t draws[] = {4, 5, 104};
    rnd_inject(draws, 3);
    EXPECT_EQ(pst_skillconditions(carrier(), o, 0x80), 1);
    EXPECT_EQ(pst_skillconditions(carrier(), o, 0x80), 0);
    EXPECT_EQ(pst_skillconditions(carrier(), o, 0x80), 1);
}

TEST_F(DribbleTest, EachAcceptedSkillMoveIsEquallyLikelyAndEveryCandidateDraws)
{
    // Met head on at 150 while facing the goal attacked, away from the
    // lines: rows 107, 106, 117, 125, 124 and 119 accept, in table order.
    PlayerRecord* p = carrier();
    putat(p, 300, 400);
    p->steer.facing = p->steer.moveDir = 0;
    const std::vector<int16_t> accepted = {107, 106, 117, 125, 124, 119};
    const int k = (int)accepted.size();
    for (int pick = 0; pick < k; pick++) {
        // The i-th candidate takes over on a draw that is 0 modulo i: draws
        // of 0 up to the one picked, of 1 after it.
        std::vector<int32_t> draws(k);
        for (int i = 0; i < k; i++)
            draws[i] = i <= pick ? 0 : 1;
        rnd_inject(draws.data(), k);
        rnd_cleardraws();
        EXPECT_EQ(pst_skillmove(p, rival(), 150, 0, -512), accepted[pick]) << pick;
        EXPECT_EQ(rnd_matchdraws(), (uint32_t)k) << "one draw a candidate";
    }
    rnd_inject(nullptr, 0);
    // Nothing accepts an approach from 300 round without a knock-away
    // move: no draw.
    rnd_cleardraws();
    EXPECT_EQ(pst_skillmove(p, rival(), 100, 300, 0), -1);
    EXPECT_EQ(rnd_matchdraws(), 0u);
    // Against a knock-away move only the knock-on accepts there; the one
    // candidate takes its draw all the same.
    const ContactMove kept = contactmoves[4];
    contactmoves[4].kind = 1;
    rival()->state = PST_BALLCONTACT;
    rival()->stateWord1 = 0;
    rival()->stateArgA = 4;
    rnd_cleardraws();
    EXPECT_EQ(pst_skillmove(p, rival(), 100, 300, 0), 115);
    EXPECT_EQ(rnd_matchdraws(), 1u) << "the first candidate draws too";
    contactmoves[4] = kept;
    // The lowest computer level makes no skill moves and draws nothing.
    p->team->aiLevel[0] = 0;
    rnd_cleardraws();
    EXPECT_EQ(pst_skillmove(p, rival(), 150, 0, -512), -1);
    EXPECT_EQ(rnd_matchdraws(), 0u);
}

TEST_F(DribbleTest, TurnCommandMotionsByTheAngleToTheGoalAttacked)
{
    struct Row {
        int team;
        Angle facing;
        int16_t plain, variant;
    } rows[] = {
        {0, 512, 118, 119},     // back to the goal
        {0, 300, 118, 119},
        {0, 256, 110, 111},     // D 0..256
        {0, 0, 110, 111},
        {0, -1, 112, 109},      // D -256..-1
        {0, -256, 112, 109},
        {0, -257, 118, 119},
        {1, 0, 118, 119},       // the other end attacks -z
        {1, 512, 110, 111},
        {1, 511, 112, 109},
    };
    for (const Row& r : rows) {
        PlayerRecord* p = player(r.team, 9);
        putat(p, 0, 0);
        p->steer.facing = r.facing;
        EXPECT_EQ(pst_turnmotion(p, 0), r.plain) << r.team << " " << r.facing;
        EXPECT_EQ(pst_turnmotion(p, 1), r.variant) << r.team << " " << r.facing;
    }
}

TEST_F(DribbleTest, ATurnHoldsTheBallsVelocityAlongItsPush)
{
    PlayerRecord* p = carrier();
    p->ratings->skills[2] = 0;
    p->ratings->skills[10] = 0;
    struct Row {
        int motion;
        Angle push;
        Fixed speed;
    } rows[] = {{109, 28, 10 * FX_ONE}, {111, 28, 8 * FX_ONE},   {119, 28, 10 * FX_ONE}, {110, -28, 10 * FX_ONE},
                {112, -28, 8 * FX_ONE}, {118, -28, 10 * FX_ONE}, {122, 128, 8 * FX_ONE}, {124, 128, 8 * FX_ONE},
                {123, -128, 8 * FX_ONE}, {125, -128, 8 * FX_ONE}};
    for (const Row& r : rows) {
        matchball.savedVelocity = FixedPoint{};
        pst_turnvelocity(r.motion, 0, p);
        Fixed s, c;
        fixsincos(fx_anglewrap(r.push), &s, &c);
        EXPECT_EQ(matchball.savedVelocity.x, (Fixed)(((int64_t)r.speed * s) >> 16)) << r.motion;
        EXPECT_EQ(matchball.savedVelocity.z, (Fixed)(((int64_t)r.speed * c) >> 16)) << r.motion;
        EXPECT_EQ(matchball.velocityHoldTicks, 45) << r.motion;
    }
    // The turn and hold ratings stretch the push and its hold.
    p->ratings->skills[2] = 19;
    p->ratings->skills[10] = 19;
    pst_turnvelocity(109, 0, p);
    EXPECT_EQ(matchball.velocityHoldTicks, (int32_t)((45LL * (FX_ONE + 1200 * 19)) >> 16));
    Fixed s, c;
    fixsincos(28, &s, &c);
    const Fixed fast = (Fixed)(((int64_t)(10 * FX_ONE) * (FX_ONE + 1275 * 19)) >> 16);
    EXPECT_EQ(matchball.savedVelocity.z, (Fixed)(((int64_t)fast * c) >> 16));
    // Any other motion leaves the held velocity alone.
    matchball.savedVelocity = FixedPoint{1, 2, 3};
    matchball.velocityHoldTicks = 7;
    for (int other : {108, 115, 116, 384, 29}) {
        pst_turnvelocity(other, 100, p);
        EXPECT_EQ(matchball.velocityHoldTicks, 7) << other;
        EXPECT_EQ(matchball.savedVelocity.z, 3) << other;
    }
}

TEST_F(DribbleTest, ASkillMoveBeatsATackleOnlyAfterAPassedSkillTest)
{
    PlayerRecord* holder = carrier();
    PlayerRecord* tackler = rival();
    const ContactMove kept[2] = {contactmoves[0], contactmoves[4]};
    contactmoves[0].kind = 0;
    contactmoves[4].kind = 1;
    tackler->state = PST_BALLCONTACT;
    tackler->stateWord1 = 0;
    struct Row {
        int motion;
        bool vsWinning, vsKnock;
    } rows[] = {{108, true, false}, {115, true, true},   {126, true, false}, {127, true, false},
                {116, false, true}, {117, false, true},  {109, false, false}, {358, false, false}};
    for (const Row& r : rows) {
        seq_play(&holder->motion, r.motion, nullptr, 0);
        ASSERT_EQ(seq_playing(&holder->motion), r.motion);
        for (int skill : {0, 1}) {
            if (skill)
                matchstate.flags |= MSF_CONTROLTURNSKILL;
            else
                matchstate.flags &= ~MSF_CONTROLTURNSKILL;
            tackler->stateArgA = 0;
            EXPECT_EQ(pst_skillbeatstackle(holder, tackler), skill && r.vsWinning ? 1 : 0) << r.motion;
            tackler->stateArgA = 4;
            EXPECT_EQ(pst_skillbeatstackle(holder, tackler), skill && r.vsKnock ? 1 : 0) << r.motion;
        }
    }
    contactmoves[0] = kept[0];
    contactmoves[4] = kept[1];
}

TEST_F(DribbleTest, TheTouchShiftsFurtherOnAWetPitch)
{
    struct Row {
        int32_t wetness;
        uint8_t weather;
        int sprinting, shift;
    } rows[] = {{0, 2, 0, 10}, {0, 2, 1, 10}, {3, 1, 1, 10}, {3, 2, 0, 11}, {3, 2, 1, 12}, {1, 4, 0, 11}};
    for (const Row& r : rows) {
        matchsettings.pitchwetness = r.wetness;
        matchsettings.weather = r.weather;
        EXPECT_EQ(pst_touchshift(r.sprinting), r.shift) << r.wetness << " " << (int)r.weather;
    }
}

TEST_F(DribbleTest, AFirstTouchOnTheRunThatWouldLeaveThePitchIsNotMade)
{
    // Running at speed toward the touch line with the ball behind: the
    // first tick knocks it 84 ahead, unless that point lies beyond the line.
    const int32_t hw = pitchgeom.halfWidth;
    struct Row {
        int32_t x;
        bool made;
    } rows[] = {{0, true}, {hw - 100, true}, {hw - 40, false}};
    for (const Row& r : rows) {
        PlayerRecord* p = carrier();
        putat(p, r.x, 0);
        p->steer.facing = p->steer.moveDir = 256;
        p->steer.speed = 4 * FX_ONE;
        p->motion.seqFlags |= SEQF_RUNCYCLE;
        const PitchPoint behind{r.x - 20, 0, 0};
        ball_place(&behind, 0, 0);
        ball_setowner(p, 0);
        seeball(p, p->steer.ballDist);
        pst_set(p, 776, 0, 1, 0, 0);
        matchteams[1].chaser = nullptr;
        pst_dribble(p);
        EXPECT_EQ(p->state, 776u) << r.x;
        EXPECT_EQ(p->stateArgA, 1u) << r.x;
        EXPECT_EQ(p->stateWord1 == 2, r.made) << r.x;
        if (r.made) {
            EXPECT_GT(matchball.velocity.x, 0) << r.x;
            // The runner stops where the ball is sent: 4 x 4 + 2 + 66 ahead.
            EXPECT_EQ(p->steer.stopPoint.x, r.x + 84) << r.x;
        }
    }
}

TEST_F(DribbleTest, OnAWetPitchTheTouchSendsTheBallFurtherAhead)
{
    // A human's carrier running upfield at 4 a tick with the pad pushed
    // upfield and the ball 48 ahead: the touch's step shifts by 10 on a dry
    // pitch and by 11 on a wet one, so the wet push is the faster.
    Fixed pushed[2] = {0, 0};
    for (int wet = 0; wet < 2; wet++) {
        matchsettings.pitchwetness = wet ? 2 : 0;
        matchsettings.weather = 2;
        pushed[wet] = touchupfield(48);
        EXPECT_EQ(onballdecision.stepZ, 32) << wet;
    }
    // 4 + 32 / 2048 x 2^k, by the touch factor 1.5 of a walking touch at
    // normal game speed.
    EXPECT_NEAR(pushed[0], (4 * FX_ONE + FX_ONE / 2) * 3 / 2, 64);
    EXPECT_NEAR(pushed[1], (4 * FX_ONE + FX_ONE) * 3 / 2, 64);
}

TEST_F(DribbleTest, TheWalkingTouchFactorByGameSpeedAndTheFastestBeyond)
{
    // The same touch as above on a dry pitch: 4.5 a tick by the walking
    // touch factor of the game speed; a speed of 4 (the settings allow it)
    // touches as the fastest of the table.
    const Fixed factor[5] = {98304, 95027, 88473, 88473, 88473};
    for (int speed = 0; speed <= 4; speed++) {
        matchsettings.gamespeed = speed;
        EXPECT_NEAR(touchupfield(48), (Fixed)(((int64_t)(4 * FX_ONE + FX_ONE / 2) * factor[speed]) >> 16), 64)
            << speed;
    }
}

TEST_F(DribbleTest, ASprintersCloseTouchByDribbleClass)
{
    // Sprinting upfield at 4 a tick (base speed 6) with the pad pushed
    // upfield: the step doubles to 64.  A poor dribbler (class 3) counts
    // the ball close within 70, a fine one (class 0) within 47; a close
    // touch shifts by (50 - distance) / 4 more and is multiplied by the
    // class's close factor.
    auto fx = [](double v) { return (Fixed)(v * 65536.0); };
    struct Row {
        int rating;
        int32_t dist;
        double expect;
    } rows[] = {
        {0, 40, 6.6 * 1.3 * 1.4},           // 4 + 64 / 16 = 8.0, capped at 6.6
        {15, 40, 6.6 * 1.3 * 1.35},
        {0, 60, (4 + 0.25) * 1.3 * 1.4},    // shift 10 - 2
        {15, 60, (4 + 1.0) * 1.3},          // not close: shift 10, no factor
    };
    for (const Row& r : rows) {
        PlayerRecord* p = carrier();
        PlayerView view{};
        view.attributes[5] = (uint8_t)r.rating;   // view byte 28
        p->view = &view;
        p->ratings->sprintLeft = 30;
        p->ratings->status = 0;
        EXPECT_NEAR(touchupfield(r.dist), fx(r.expect), 256) << r.rating << " " << r.dist;
        EXPECT_EQ(onballdecision.stepZ, 64) << r.rating << " " << r.dist;
        p->view = nullptr;
    }
}

TEST_F(DribbleTest, AStandingCarrierTurnsFromTheStepTableAndSendsTheBallToItsMark)
{
    // Standing (a one-shot playing) and facing upfield with the pad pulled
    // back: a half turn (kind 1, row 3 of the step table) plays, the ball is
    // sent to where the turn meets it and the carrier dribbles it.
    PlayerRecord* p = carrier();
    carry(0, 0, 0);
    p->lastTurnDir = PST_NODIRECTION;
    p->lastTurnKind = 0;
    ControllerRecord& c = controllers[0];
    c = ControllerRecord{};
    c.dirZ = -1;
    p->controller = &c;
    seq_play(&p->motion, 29, nullptr, 0);
    ASSERT_EQ(p->motion.seqFlags & SEQF_RUNCYCLE, 0);
    pst_dribble(p);
    EXPECT_EQ(seq_playing(&p->motion), seq_stepcell(0, 3, 2));
    EXPECT_EQ(p->lastTurnKind, 1);
    EXPECT_EQ(fx_abs(p->lastTurnDir), 512);
    EXPECT_EQ(matchball.dribbler, p);
    int32_t dist = 0, ang = 0;
    const int k = seq_measure(seq_playing(&p->motion), 0, SEQ_MARKA, 0, 1, &dist, &ang);
    ASSERT_GT(k, 0) << "the turn meets the ball at its mark";
    EXPECT_NE(matchball.velocity.x | matchball.velocity.z, 0);
    // The next tick the turn toward the same direction plays on: no new
    // turn, the carrier waits at the ball.
    const int playing = seq_playing(&p->motion);
    pst_dribble(p);
    EXPECT_EQ(seq_playing(&p->motion), playing);
    EXPECT_EQ(p->lastTurnKind, 1);
    p->controller = nullptr;
}

TEST_F(DribbleTest, AHumansPadDirectionIsKeptOffTheLines)
{
    const int32_t hw = pitchgeom.halfWidth, hl = pitchgeom.halfLength;
    struct Row {
        int32_t x, z;
        Angle pad, step;
    } rows[] = {
        {-hw + 50, 0, -50, 14},   {-hw + 50, 0, -1, 14},   {-hw + 50, 0, -450, 498}, {-hw + 50, 0, 100, 100},
        {hw - 50, 0, 50, -14},    {hw - 50, 0, 450, -498}, {hw - 50, 0, -50, -50},   {0, 0, -50, -50},
        // Side 0's own goal line.
        {0, -hl + 50, 300, 242},  {0, -hl + 50, -300, -242}, {0, -hl + 50, 200, 200},
        // The goal line it attacks: bent only away from the goal mouth.
        {500, hl - 50, 200, 270}, {500, hl - 50, -200, -270}, {0, hl - 50, 200, 200},
    };
    for (const Row& r : rows) {
        PlayerRecord* p = carrier();
        carry(r.x, r.z, 0);
        ControllerRecord& c = controllers[0];
        c = ControllerRecord{};
        c.analogue = 1;
        c.stickLength = FX_ONE;
        c.stickAngle = (int16_t)r.pad;
        p->controller = &c;
        p->motion.seqFlags |= SEQF_RUNCYCLE;
        pst_dribble(p);
        EXPECT_EQ(onballdecision.stepAngle, r.step) << r.x << " " << r.z << " pad " << r.pad;
        p->controller = nullptr;
    }
}

PlayerRecord* lastturner = nullptr;

TEST_F(DribbleTest, TheControlledTurnsSkillTestByLevelAndTurnsMade)
{
    struct Row {
        uint32_t level;
        int32_t turnsMade, control, draw;
        bool skill;
    } rows[] = {
        {0, 0, 0, 0, false}, {0, 0, 0, 1, true},   {0, 0, 0, 0x10, false},  // only the low four bits count
        {2, 0, 10, 8, false}, {2, 0, 10, 9, true}, {1, 2, 0, 15, false}, {1, 2, 1, 15, true},
    };
    for (const Row& r : rows) {
        PlayerRecord* p = carrier();
        carry(0, 0, 0);
        p->team->aiLevel[1] = r.level;
        p->ratings->skills[3] = (uint8_t)r.control;
        matchstate.controlTurnCount = r.turnsMade;
        matchstate.flags ^= MSF_CONTROLTURNSKILL;   // whatever the last turn left
        p->intent = 109;
        pst_set(p, 781, 0, 1, 0, 0);
        p->intent = 109;
        const int32_t draws[] = {r.draw};
        rnd_inject(draws, 1);
        rnd_cleardraws();
        pst_controlturn(p);
        EXPECT_EQ(rnd_matchdraws(), 1u);
        EXPECT_EQ((matchstate.flags & MSF_CONTROLTURNSKILL) != 0, r.skill)
            << r.level << " " << r.turnsMade << " " << r.control << " " << r.draw;
        EXPECT_EQ(matchstate.controlTurnCount, r.turnsMade + 1);
        EXPECT_EQ(p->stateWord1, 1u);
        EXPECT_EQ(seq_playing(&p->motion), seq_resolve(109));
        EXPECT_EQ(matchball.dribbler, p);
    }
}

TEST_F(DribbleTest, TheControlledTurnRunsToItsStartThenHandsBackToTheRun)
{
    PlayerRecord* p = carrier();
    carry(0, 0, 0);
    // The ball far off: a sprint to the turn's start, no skill test yet.
    const PitchPoint far{0, 0, 400};
    ball_place(&far, 0, 0);
    ball_setowner(p, 0);
    seeball(p, p->steer.ballDist);
    pst_set(p, 781, 0, 1, 0, 0);
    p->intent = 109;
    rnd_cleardraws();
    pst_controlturn(p);
    EXPECT_EQ(rnd_matchdraws(), 0u);
    EXPECT_EQ(p->stateWord1, 0u);
    EXPECT_EQ(p->steer.runSpeed, p->steer.sprintSpeed);
    EXPECT_EQ(matchstate.controlTurnCount, 0);
    // Once the motion is back on a run cycle, the turner is recorded and
    // the run with the ball goes on.
    lastturner = nullptr;
    matchservices.AEV_setlastturner = [](PlayerRecord* who) { lastturner = who; };
    p->stateWord1 = 1;
    p->motion.seqFlags &= ~SEQF_RUNCYCLE;
    pst_controlturn(p);
    EXPECT_EQ(p->state, 781u);
    EXPECT_EQ(lastturner, nullptr);
    p->motion.seqFlags |= SEQF_RUNCYCLE;
    pst_controlturn(p);
    EXPECT_EQ(p->state, 776u);
    EXPECT_EQ(lastturner, p);
    EXPECT_EQ(p->intent, -1) << "leaving the turn drops its intent";
    matchservices.AEV_setlastturner = nullptr;
    // Without the ball the turn is over.
    pst_set(p, 781, 0, 1, 0, 0);
    ball_clearowner(p);
    pst_controlturn(p);
    EXPECT_EQ(p->state, 0u);
}

} // namespace
