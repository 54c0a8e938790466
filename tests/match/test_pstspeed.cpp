// A player's speeds from its ratings, the run speed of human and computer
// players and starting a sprint.
#include <cstring>

#include "cmn/fixmath.h"
#include "match/loco.h"
#include "match/pstspeed.h"
#include "match/rnd.h"
#include "matchfixture.h"

namespace {

// Pins the speed code to exact numbers for one outfield player, placed at the pitch centre in open
// play with ratings of 10. Each test changes ratings, position, pad, state or ball owner, calls
// the pst_ function concerned and reads the result back from the steering block, the motion or the
// ratings. pst_setspeeds comes first where running speeds are compared, since it fills the base
// and sprint speeds that the later choices work from. Sprint decisions also depend on random
// draws, which drawsof scripts and counts.
class SpeedTest : public MatchTest {
protected:
    PlayerRecord* p = nullptr;
    void SetUp() override
    {
        MatchTest::SetUp();
        p = player(0, 5);
        PlayerRatings& r = *p->ratings;
        memset(r.skills, 10, sizeof r.skills);
        r.speedRating = 10;
        r.sprintCapacity = 10;
        place(p, 0, 0);
        matchstate.phase = PHASE_OPENPLAY;
    }
    void TearDown() override { rnd_inject(nullptr, 0); }

    // The draws `fn` takes; the first answers `next` when given.
    template <typename Fn>
    static uint32_t drawsof(Fn fn, const int32_t* next = nullptr)
    {
        // A null `next` injects no answers, so the generator runs unscripted and the draws are
        // just counted.
        rnd_inject(next, next ? 1 : 0);
        // Cleared right before the call, so draws made while the match was set up are not counted.
        rnd_cleardraws();
        fn();
        rnd_inject(nullptr, 0);
        return rnd_matchdraws();
    }
};

TEST_F(SpeedTest, SpeedsFollowTheRatings)
{
    PlayerRatings& r = *p->ratings;
    r.speedRating = 15;
    r.skills[PSTR_TURN] = 19;       // 9, within the cap of 12
    r.skills[PSTR_AGILITY] = 12;
    r.skills[PSTR_POSTUREA] = 7;
    r.skills[PSTR_POSTUREB] = 3;    // v = 20 capped to 14
    pst_setspeeds(p);
    const SteeringBlock& s = p->steer;
    EXPECT_EQ(s.baseSpeed, SpeedByRating[15]);
    EXPECT_EQ(s.runSpeed, s.baseSpeed);
    // Speeds are 16.16 fixed point, so the sprint is two whole units above the base speed.
    EXPECT_EQ(s.sprintSpeed, s.baseSpeed + (2 << 16));
    EXPECT_EQ(s.accel, 24576);
    EXPECT_EQ(s.sprintAccel, 24576);
    // The reciprocal is stored beside its rate, so whoever changes one has to recompute the other.
    EXPECT_EQ(s.accelRecip, fixrecip(24576));
    EXPECT_EQ(s.decel, 16 * 178257);
    EXPECT_EQ(s.decelRecip, fixrecip(16 * 178257));
    EXPECT_EQ(s.turnRate, 9);
    // 16 / 32, which is 0.5 in 16.16.
    EXPECT_EQ(s.ballPenalty, (16 << 16) >> 5);
    // An angle of 21 degrees on a circle of 1024, rounded to nearest by the added 180: 21684 / 360
    // gives 60, less 14 leaves 46.
    EXPECT_EQ(p->motion.leanRest, (21 * 1024 + 180) / 360 - 14);

    r.skills[PSTR_TURN] = 30;       // out of the rating range: capped
    r.skills[PSTR_POSTUREA] = 3;
    r.skills[PSTR_POSTUREB] = 19;   // v below 0 clamps to 0
    pst_setspeeds(p);
    EXPECT_EQ(p->steer.turnRate, 12);
    // The integer division 180 / 360 is 0, so the expected lean is -14.
    EXPECT_EQ(p->motion.leanRest, 0 - 14 + 180 / 360);
}

TEST_F(SpeedTest, TheGoalkeeperRunsByHisOwnTableOnlyWhereHeMayHandle)
{
    PlayerRecord* k = player(0, 0);
    k->ratings->speedRating = 10;
    k->ratings->skills[PSTR_KEEPER] = 19;
    place(k, 0, pitchgeom.goalLine[0] + 100);       // in his own box
    pst_setspeeds(k);
    // 5.5 in 16.16, from the goalkeeper's own table.
    EXPECT_EQ(k->steer.baseSpeed, 360448);
    // One condition changes at a time: first the bar while he stays in the box, then the place
    // with the bar lifted. Either is enough to put him back on the common table.
    matchteams[0].handlingBarred = 1;
    pst_setspeeds(k);
    EXPECT_EQ(k->steer.baseSpeed, SpeedByRating[10]);
    matchteams[0].handlingBarred = 0;
    place(k, 0, 0);
    pst_setspeeds(k);
    EXPECT_EQ(k->steer.baseSpeed, SpeedByRating[10]);
}

TEST_F(SpeedTest, BodyScaleBySizeAndALimpingPlayerSlowsForGood)
{
    const struct {
        uint8_t size;
        Fixed scale;
    } cases[] = {{0, 58982}, {1, 63351}, {2, 67720}, {3, 72089}, {9, 72089}};
    // The scale rises by 4369 a size, from 0.9 to 1.1, and a size above 3 counts as 3. The sprint
    // and the hold are set again before each call, so the zeros afterwards prove that the call
    // resets them.
    for (const auto& c : cases) {
        p->ratings->extraSkill = c.size;
        p->ratings->sprintLeft = 5;
        p->heldStill = 1;
        pst_setbodyscale(p);
        EXPECT_EQ(p->motion.bodyScale, c.scale) << int(c.size);
        EXPECT_EQ(p->ratings->sprintLeft, 0);
        EXPECT_EQ(p->heldStill, 0u);
    }
    // The goalkeeper keeps scale 1 even with the largest size.
    PlayerRecord* k = player(0, 0);
    k->ratings->extraSkill = 3;
    pst_setbodyscale(k);
    EXPECT_EQ(k->motion.bodyScale, FX_ONE);

    pst_setlimping(p);
    // A flat 3.0 replaces the rated speed. The status bit set with it is the one that refuses a
    // sprint in ASprintStartsOnlyWhenAllowed.
    EXPECT_EQ(p->steer.baseSpeed, 3 << 16);
    EXPECT_TRUE(p->ratings->status & PSTS_SLOWED);
}

TEST_F(SpeedTest, AHumanRunsAtTheStickDeflection)
{
    pst_setspeeds(p);
    ControllerRecord& c = controllers[0];
    c.analogue = 1;
    p->controller = &c;
    const Fixed base = p->steer.baseSpeed;
    const struct {
        Fixed stick;
        Fixed speed;
    } cases[] = {
        {0, 0},
        {19661, 83886},                             // 0.3: 1.28
        {32768, plr_speedcapped(p)},                // 0.5
        {52429, fixmul(52429, base)},               // 0.8 of the base
        {65536, base},
    };
    for (const auto& k : cases) {
        c.stickLength = k.stick;
        // pst_humanspeed consumes the flag, so it has to be raised again for each deflection.
        p->flags |= PSTF_PADSPEED;
        pst_humanspeed(p);
        EXPECT_EQ(p->steer.runSpeed, k.speed) << k.stick;
        EXPECT_FALSE(p->flags & PSTF_PADSPEED);
    }
    // Without the pad-speed flag, or on a digital pad: the base speed.
    c.stickLength = 19661;
    // The last pass of the loop used up the flag, so the 0.3 deflection is ignored here.
    pst_humanspeed(p);
    EXPECT_EQ(p->steer.runSpeed, base);
    c.analogue = 0;
    p->flags |= PSTF_PADSPEED;
    pst_humanspeed(p);
    EXPECT_EQ(p->steer.runSpeed, base);
    // Going for a far ball on the run: at least half as fast again.
    c.analogue = 1;
    p->state = 776;
    p->steer.ballDist = 67;
    p->flags |= PSTF_PADSPEED;
    pst_humanspeed(p);
    // The stick still rests at 0.3, which alone would give 1.28, so this speed comes from the
    // chase.
    EXPECT_EQ(p->steer.runSpeed, plr_speedx150(p));
}

TEST_F(SpeedTest, AComputerPlayersSpeedByStateAndPhase)
{
    pst_setspeeds(p);
    PlayerRecord* k = player(1, 0);
    const Fixed x150 = plr_speedx150(p), x087 = plr_speedx087(p), capped = plr_speedcapped(p);
    const int32_t past = pitchgeom.middleLine[1] + 10;
    // The rows work in groups: the first three keep state 4 and change the attacking flag or the
    // keeper's possession, and the last two keep state 640 and change the phase.
    const struct {
        int32_t phase;
        uint32_t state, teamFlags;
        int32_t z;
        bool keeperHolds;
        Fixed speed;
    } cases[] = {
        {PHASE_OPENPLAY, 4, 0, 0, false, x150},
        {PHASE_OPENPLAY, 4, TEAMF_ATTACKING, 0, false, x087},
        {PHASE_OPENPLAY, 4, 0, 0, true, capped},
        {PHASE_OPENPLAY, 777, 0, 0, false, x150},
        {PHASE_OPENPLAY, 779, 0, past, false, p->steer.baseSpeed},
        {PHASE_OPENPLAY, 640, 0, 0, false, capped},
        {PHASE_FREEKICK, 640, 0, 0, false, x150},
    };
    for (const auto& c : cases) {
        matchstate.phase = c.phase;
        p->state = c.state;
        matchteams[0].flags = c.teamFlags;
        place(p, 0, c.z);
        // Set in every pass, so ownership of the ball is what separates the keeper case from the
        // others.
        k->state = 513;
        matchball.owner = c.keeperHolds ? k : nullptr;
        pst_aispeed(p);
        EXPECT_EQ(p->steer.runSpeed, c.speed) << c.state << " phase " << c.phase;
    }
    // A sprint overrides the state; the goalkeeper in open play runs fast.
    p->ratings->sprintLeft = 3;
    // The loop ended on state 640 at a free kick, worth x150, so the sprint speed shows the
    // override.
    pst_aispeed(p);
    EXPECT_EQ(p->steer.runSpeed, p->steer.sprintSpeed);
    p->ratings->status |= PSTS_SPRINTBLOCKED;
    matchstate.phase = PHASE_OPENPLAY;
    p->state = 640;
    pst_aispeed(p);
    EXPECT_EQ(p->steer.runSpeed, capped);
    PlayerRecord* own = player(0, 0);
    pst_setspeeds(own);
    pst_aispeed(own);
    EXPECT_EQ(own->steer.runSpeed, plr_speedx150(own));
}

TEST_F(SpeedTest, ASprintStartsOnlyWhenAllowed)
{
    pst_setspeeds(p);
    PlayerRecord* opp = player(1, 4);
    // An idle computer side chasing the other side's ball: one draw, and
    // the sprint only on a draw of 0 in the low six bits.
    matchball.owner = opp;
    // Both values have bit 6 set: 0x41 leaves 1 in the low six bits and 0x40 leaves 0, so a
    // nonzero draw can still start the sprint.
    const int32_t held = 0x40 | 1, starts = 0x40;
    EXPECT_EQ(drawsof([&] { pst_startsprint(p); }, &held), 1u);
    EXPECT_EQ(p->ratings->sprintLeft, 0);
    EXPECT_EQ(drawsof([&] { pst_startsprint(p); }, &starts), 1u);
    EXPECT_EQ(p->ratings->sprintLeft, 15);
    EXPECT_EQ(p->steer.runSpeed, p->steer.sprintSpeed);
    EXPECT_TRUE(p->steer.options & LOCO_SPRINT);

    // Its own ball, or a side with a higher level: no draw at all.
    p->ratings->sprintLeft = 0;
    matchball.owner = player(0, 7);
    EXPECT_EQ(drawsof([&] { pst_startsprint(p); }), 0u);
    EXPECT_EQ(p->ratings->sprintLeft, 15);

    // Sprint load beyond three quarters of the allowance (8 x 10 + 296).
    p->ratings->sprintLeft = 0;
    // The allowance is 376 and three quarters of it is 282: a load of 283 refuses, 282 still
    // starts. The ball is still with his own side, so no draw can affect the outcome.
    p->ratings->sprintHeat = 376 - 376 / 4 + 1;
    pst_startsprint(p);
    EXPECT_EQ(p->ratings->sprintLeft, 0);
    p->ratings->sprintHeat = 376 - 376 / 4;
    pst_startsprint(p);
    EXPECT_EQ(p->ratings->sprintLeft, 15);

    // Never while slowed; a human is not held by the load.
    p->ratings->sprintLeft = 0;
    p->ratings->status |= PSTS_SLOWED;
    pst_startsprint(p);
    EXPECT_EQ(p->ratings->sprintLeft, 0);
    p->ratings->status = 0;
    // Far above the 282 that held the computer player. The status is cleared first, as a slowed
    // player would be refused anyway.
    p->ratings->sprintHeat = 10000;
    p->controller = &controllers[0];
    EXPECT_EQ(drawsof([&] { pst_startsprint(p); }), 0u);
    EXPECT_EQ(p->ratings->sprintLeft, 15);
}

TEST_F(SpeedTest, StepsEngageDistanceAndHandling)
{
    PolarVector v{};
    pst_polar(p, 100, 0, &v);
    EXPECT_EQ(v.length, 32 << 16);
    // At angle 0 the whole length lies along z.
    EXPECT_EQ(v.z, 32 << 16);
    p->ratings->sprintLeft = 1;
    pst_polar(p, 10, 256, &v);
    EXPECT_EQ(v.length, 20 << 16);

    // Levels 0 to 2 lose 19 a step; level 3 drops straight to 0 instead of 28.
    const int32_t engage[] = {85, 66, 47, 0, 0};
    for (uint32_t level = 0; level < 5; level++) {
        matchteams[0].aiLevel[1] = level;
        EXPECT_EQ(pst_engagedistance(p), engage[level]);
    }

    PlayerRecord* k = player(1, 0);
    place(k, 0, pitchgeom.goalLine[1] - 50);
    EXPECT_EQ(pst_keepercanhandle(k), 1);
    EXPECT_EQ(pst_keepercanhandle(player(1, 3)), 0);
    // An outfield player on the very spot where the keeper was allowed shows that the role counts
    // as well as the place.
    place(player(1, 3), 0, pitchgeom.goalLine[1] - 50);
    EXPECT_EQ(pst_keepercanhandle(player(1, 3)), 0);
    place(k, 0, pitchgeom.goalLine[0] + 50);        // the other box
    EXPECT_EQ(pst_keepercanhandle(k), 0);
}

}  // namespace
