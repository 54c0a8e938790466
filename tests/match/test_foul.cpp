// Fouls: how an offence is graded, when the referee blows and which card he
// shows, and the foul stoppage with its bookings, sendings-off and forfeit.
#include <gtest/gtest.h>

#include "enginefixture.h"
#include "match/pst.h"

namespace {

// The bits of matchsettings.optionbits that these tests switch on and off.
constexpr uint32_t BOOKINGS = 0x1, INJURIES = 0x4, FOULS = 0x8;

// Tests either make a call through ref_callfoul, which grades the offence, or fill foulrecord by
// hand to test ref_judgefoul alone. refentry starts the whole stoppage. The settings are shared
// globals, given their usual values before each test.
class FoulTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        matchsettings.refstrictness = 50;
        matchsettings.optionbits = BOOKINGS | FOULS;
    }
    void start()
    {
        startmatch();
        match_startperiod(0);
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_TRUE(toopenplay());
        // Nobody has the ball at the start, so a goalkeeper is not protected as its holder until
        // holdball is called.
        matchball.owner = nullptr;
        matchball.flags &= ~BALL_CONTROLLED;
    }
    static PlayerRecord* player(int t, int i) { return matchteams[t].players[i]; }
    static PlayerRecord* keeper(int t) { return team_goalkeeper(&matchteams[t]); }
    // An outfield player of the team.
    static PlayerRecord* outfield(int t, int n = 0)
    {
        // Slot 0 is the goalkeeper's and is passed over without using up n, because the count
        // drops only for outfield players. So n = 3 gives the fourth outfield player, and too
        // large an n gives null.
        for (uint32_t i = 0; i < matchteams[t].playerCount; i++)
            if (player(t, (int)i)->slot != 0 && n-- == 0)
                return player(t, (int)i);
        return nullptr;
    }
    static void holdball(PlayerRecord* p)
    {
        // Sets the owner and the controlled flag together, as a firm hold on the ball needs both.
        matchball.owner = p;
        matchball.flags |= BALL_CONTROLLED;
    }
    // A record as ref_callfoul leaves it, for the referee to judge.
    static void offence(uint32_t kind, PlayerRecord* offender, PlayerRecord* victim, uint32_t range = 100)
    {
        // The record is cleared first, so no card, injury or box mark from an earlier offence
        // remains. inBox thus stays unset and the restart is a free kick unless a test uses
        // ref_callfoul.
        foulrecord = FoulRecord{};
        foulrecord.kind = kind;
        foulrecord.offender = offender;
        foulrecord.victim = victim;
        foulrecord.cardRange = range;
        foulrecord.spot = {300, 0, 200};
    }
    // Runs the whistled foul's stoppage to its end.
    static bool runstoppage()
    {
        // The limit of 4000 steps makes a stoppage that never ends fail the test and not hang it.
        return stepuntil([] { return situationstate.situation != SIT_FOUL; }, 4000);
    }
    // The share, in 2048ths, of carded calls turned into plain fouls.
    static int downgrades(int n)
    {
        int plain = 0;
        for (int i = 0; i < n; i++) {
            // No contact point and no tackle, and the victim is not a goalkeeper, so the only
            // change of kind left is the downgrade being measured.
            ref_callfoul(FOUL_BAD, outfield(0), outfield(1), nullptr, 0);
            plain += foulrecord.kind == FOUL_NOCARD;
        }
        // Scaled to 2048ths: with 8192 calls, 6400 plain ones give 1600.
        return plain * 2048 / n;
    }
};

// The share grows in a straight line, 31 for each minute plus 205, up to 45 minutes. A half of 5
// gives 360, 44 gives 1569 and 45 gives 1600, and from there it stays level, so 90 gives 1600 too.
TEST_F(FoulTest, CardedKindsAreDowngradedByHalfLength)
{
    struct Case {
        int32_t half;
        int expect;     // in 2048
    } cases[] = {{45, 1600}, {90, 1600}, {44, 31 * 44 + 205}, {5, 360}, {1, 236}};
    for (const Case& c : cases) {
        matchsettings.halflength = c.half;
        start();
        int got = downgrades(8192);
        // Over 8192 rolls the spread is about 11 at its widest, so 60 leaves ample room for chance
        // while still telling the cases apart, except 44 from 45.
        EXPECT_NEAR(got, c.expect, 60) << "half " << c.half;
    }
}

TEST_F(FoulTest, WithoutStrictnessOrFoulsOnlyAHeldKeeperIsFouledAndNeverCarded)
{
    // Each case switches off one thing only: strictness in the first, the fouls option in the
    // second.
    struct Case {
        int32_t strictness;
        uint32_t options;
    } cases[] = {{0, BOOKINGS | FOULS}, {100, BOOKINGS}};
    for (const Case& c : cases) {
        matchsettings.refstrictness = c.strictness;
        matchsettings.optionbits = c.options;
        start();
        // These records are written directly, so the refusal comes from the judging and not from
        // the grading.
        for (uint32_t kind : {FOUL_YELLOWCHANCE, FOUL_BAD, FOUL_SENDINGOFF}) {
            offence(kind, outfield(0), outfield(1));
            EXPECT_EQ(ref_judgefoul(), 0) << "kind " << kind << " strictness " << c.strictness;
        }
        PlayerRecord* k = keeper(1);
        holdball(k);
        // Holding the goalkeeper is still whistled, but the offence is reduced to a plain foul as
        // it is recorded, and so no card can follow.
        ref_callfoul(FOUL_BAD, outfield(0), k, nullptr, 0);
        EXPECT_EQ(foulrecord.kind, FOUL_NOCARD);
        EXPECT_EQ(ref_judgefoul(), 1);
        EXPECT_EQ(foulrecord.card, 0u);
    }
}

TEST_F(FoulTest, AKeeperHoldingTheBallIsProtected)
{
    start();
    PlayerRecord* k = keeper(1);
    holdball(k);
    // Even the mildest carded kind becomes a sending-off when the goalkeeper has the ball.
    ref_callfoul(FOUL_YELLOWCHANCE, outfield(0), k, nullptr, 0);
    EXPECT_EQ(foulrecord.kind, FOUL_SENDINGOFF) << "a held keeper with fouls on: straight red";
    EXPECT_EQ(ref_judgefoul(), 1);
    EXPECT_EQ(foulrecord.card, 2u);

    // Not holding it: a booking three times in four, else a sending-off.
    matchball.owner = nullptr;
    int bookings = 0, reds = 0;
    for (int i = 0; i < 400; i++) {
        ref_callfoul(FOUL_YELLOWCHANCE, outfield(0), k, nullptr, 0);
        bookings += foulrecord.kind == FOUL_BOOKING;
        reds += foulrecord.kind == FOUL_SENDINGOFF;
        EXPECT_EQ(foulrecord.cardRange, 100u);
    }
    // Every call comes out as a booking or a sending-off, so the downgrade to a plain foul does
    // not touch challenges on a goalkeeper.
    EXPECT_EQ(bookings + reds, 400);
    // Three quarters of 400 is 300. The spread is about 9, so 40 allows for chance.
    EXPECT_NEAR(bookings, 300, 40);
}

// The card range and the strictness decide together. At strictness 50 a range of 100 leaves the
// result open, while halving it to 50 makes the yellow certain. A bad foul turns on the same pair,
// with yellow as its lesser card and red as the greater.
TEST_F(FoulTest, CardsByKindAndStrictness)
{
    start();
    // Kind, card range, strictness: the cards seen over many rolls.
    struct Case {
        uint32_t kind, range;
        int32_t strictness;
        bool none, yellow, red;
    } cases[] = {
        {FOUL_YELLOWCHANCE, 100, 50, true, true, false},
        {FOUL_YELLOWCHANCE, 50, 50, false, true, false},    // an injuring tackle: certain
        {FOUL_BAD, 100, 50, false, true, true},
        {FOUL_BAD, 50, 60, false, false, true},
        {FOUL_SENDINGOFF, 100, 1, false, false, true},
        {FOUL_BOOKING, 100, 1, false, true, false},
        {FOUL_NOCARD, 100, 100, true, false, false},
    };
    for (const Case& c : cases) {
        matchsettings.refstrictness = c.strictness;
        bool seen[3] = {};
        // 200 rolls make it practically certain that both outcomes of an open case are seen, while
        // a single wrong card spoils a certain one.
        for (int i = 0; i < 200; i++) {
            // Written again for every roll, since judging stores its card in the same record.
            offence(c.kind, outfield(0), outfield(1), c.range);
            ASSERT_EQ(ref_judgefoul(), 1);
            // The card number is the index: 0 none, 1 yellow, 2 red.
            seen[foulrecord.card] = true;
        }
        EXPECT_EQ(seen[0], c.none) << "kind " << c.kind << " range " << c.range;
        EXPECT_EQ(seen[1], c.yellow) << "kind " << c.kind << " range " << c.range;
        EXPECT_EQ(seen[2], c.red) << "kind " << c.kind << " range " << c.range;
    }
}

TEST_F(FoulTest, NoCardsForKeepersOffendingOrWithBookingsOff)
{
    start();
    for (uint32_t options : {BOOKINGS | FOULS, FOULS}) {
        matchsettings.optionbits = options;
        // With bookings on, the offender is the goalkeeper, and with them off an outfield player,
        // so each pass has exactly one reason for showing no card.
        PlayerRecord* offender = options & BOOKINGS ? keeper(0) : outfield(0);
        for (uint32_t kind : {FOUL_BAD, FOUL_SENDINGOFF, FOUL_BOOKING}) {
            offence(kind, offender, outfield(1));
            EXPECT_EQ(ref_judgefoul(), 1);
            EXPECT_EQ(foulrecord.card, 0u) << "kind " << kind << " options " << options;
        }
    }
    EXPECT_EQ(matchlog.teams[0].stats.fouls, 0u) << "whistled without counting";
    // Only a foul of the plain kind adds to the counts when judged: one for the team, one for the
    // offender and one against the victim's name as fouled.
    offence(FOUL_NOCARD, outfield(0), outfield(1));
    matchsettings.optionbits = BOOKINGS | FOULS;
    ref_judgefoul();
    EXPECT_EQ(matchlog.teams[0].stats.fouls, 1u);
    EXPECT_EQ(outfield(0)->ratings->fouls, 1u);
    EXPECT_EQ(outfield(1)->ratings->fouled, 1u);
}

TEST_F(FoulTest, OnlyOpenPlayWithBothPlayersIsWhistled)
{
    start();
    offence(FOUL_BAD, outfield(0), nullptr);
    EXPECT_EQ(ref_judgefoul(), 0);
    offence(FOUL_BAD, outfield(0), outfield(1));
    matchstate.phase = PHASE_FREEKICK;
    EXPECT_EQ(ref_judgefoul(), 0);
    // Nothing is recorded while a stoppage for an offence runs.
    for (int32_t phase : {PHASE_FOUL, PHASE_OFFSIDE}) {
        matchstate.phase = phase;
        ref_callfoul(FOUL_YELLOWCHANCE, outfield(1), outfield(0), nullptr, 0);
        // The call above swaps the two players, so finding team 0's player still here shows that
        // the record was not overwritten.
        EXPECT_EQ(foulrecord.offender, outfield(0)) << "phase " << phase;
    }
}

// Whether a foul gives a penalty depends on the offender's own end, not just on its being in a
// box.
TEST_F(FoulTest, TheSpotAndThePenaltyBox)
{
    start();
    const PitchGeometry& g = pitchgeom;
    PlayerRecord* offender = outfield(0);
    int32_t own = matchteams[0].end == 1 ? 1 : -1;   // sign of team 0's own end
    // How far the box's front line lies from the halfway line. 40 units less is just outside it.
    int32_t edge = g.halfLength - g.boxDepth;
    struct Case {
        int32_t x, z;
        uint32_t inBox;
    } cases[] = {
        {0, own * (g.halfLength - 100), 1},         // in his own box: a penalty
        {0, -own * (g.halfLength - 100), 0},        // in the box he attacks: a free kick
        {0, own * (edge - 40), 0},                  // just outside
        {g.boxHalfWidth + 40, own * (g.halfLength - 100), 0},
    };
    for (const Case& c : cases) {
        const PitchPoint at{c.x, 0, c.z};
        ref_callfoul(FOUL_YELLOWCHANCE, offender, outfield(1), &at, 0);
        EXPECT_EQ(foulrecord.inBox, c.inBox) << c.x << "," << c.z;
        // Multiplying by the sign of his own end gives a positive number only in his own half,
        // whichever end he defends. The same depth at the other end gives a negative one.
        EXPECT_EQ(foulrecord.inBox, (uint32_t)(pitch_inanybox(&at) && c.z * own > 0)) << "the box line decides";
    }
    // Without a spot: the victim's place, else the offender's, at height 0
    // and on the pitch.
    outfield(1)->steer.x = 30000;
    // A height above the ground, together with a place far off the pitch, so both corrections are
    // needed to get a valid spot.
    outfield(1)->steer.y = 50;
    ref_callfoul(FOUL_YELLOWCHANCE, offender, outfield(1), nullptr, 0);
    EXPECT_EQ(foulrecord.spot.y, 0);
    // The spot may lie up to 64 units beyond the side line.
    EXPECT_LE(foulrecord.spot.x, g.halfWidth + 64);
    // An offside has no victim, so the place comes from the offender.
    ref_callfoul(FOUL_OFFSIDE, offender, nullptr, nullptr, 0);
    EXPECT_EQ(foulrecord.spot.z, offender->steer.z);
    EXPECT_EQ(foulrecord.kind, FOUL_OFFSIDE);
}

TEST_F(FoulTest, InjuringTacklesLameTheVictimOnceAndHalveTheCardRange)
{
    matchsettings.optionbits = BOOKINGS | FOULS | INJURIES;
    start();
    PlayerRecord* victim = outfield(1);
    TeamRecord& t = matchteams[1];
    // Indexed by severity 1 to 3. Entry 0 must stay empty, since every tackle gets a grade.
    int severities[4] = {};
    int injuring = 0;
    for (int i = 0; i < 200; i++) {
        ref_callfoul(FOUL_YELLOWCHANCE, outfield(0), victim, nullptr, 1);
        severities[foulrecord.severity]++;
        if (foulrecord.severity == 3) {
            // Only severity 3 injures. It names the victim and halves the range from 100 to 50,
            // which makes a card more certain when the foul is judged.
            injuring++;
            EXPECT_EQ(foulrecord.injured, victim);
            EXPECT_EQ(foulrecord.cardRange, 50u);
        } else {
            EXPECT_EQ(foulrecord.injured, nullptr);
            EXPECT_EQ(foulrecord.cardRange, 100u);
        }
    }
    EXPECT_EQ(severities[0], 0);
    EXPECT_GT(severities[1], 0);
    EXPECT_GT(severities[2], 0);
    // At least two injuring tackles are needed, or the check that the player is counted once would
    // prove nothing.
    ASSERT_GT(injuring, 1);
    EXPECT_TRUE(victim->ratings->status & RATE_LIMPING);
    EXPECT_EQ(t.injuredCount, 1u) << "a limping player is not counted again";
    EXPECT_EQ(t.injuredPending, 1u);

    // Training and injuries off: every tackle is light.
    for (bool train : {false, true}) {
        // One pass has injuries off in a normal match, the other has them on in training, so each
        // condition is tested by itself.
        matchsettings.optionbits = train ? BOOKINGS | FOULS | INJURIES : BOOKINGS | FOULS;
        matchsettings.matchtype = train ? MATCHTYPE_TRAINING : MATCHTYPE_NORMAL;
        for (int i = 0; i < 50; i++) {
            // A different victim from the one lamed above, so the grade does not depend on an
            // existing injury.
            ref_callfoul(FOUL_YELLOWCHANCE, outfield(0), outfield(1, 1), nullptr, 1);
            EXPECT_EQ(foulrecord.severity, 1u);
        }
    }
}

TEST_F(FoulTest, TrainingDropsBoxFouls)
{
    start();
    matchsettings.matchtype = MATCHTYPE_TRAINING;
    const PitchPoint box{0, 0, pitchgeom.halfLength - 100}, open{0, 0, 0};
    ref_callfoul(FOUL_BAD, outfield(0), outfield(1), &box, 0);
    EXPECT_EQ(foulrecord.kind, FOUL_NONE);
    EXPECT_EQ(ref_judgefoul(), 0);
    ref_callfoul(FOUL_BAD, outfield(0), outfield(1), &open, 0);
    // Only "not dropped" is checked, because the foul may have been downgraded to a plain one by
    // the roll.
    EXPECT_NE(foulrecord.kind, FOUL_NONE);
    EXPECT_EQ(foulrecord.inBox, 0u);
}

// The stoppage: whistle, booking, the foul events, then the restart.
TEST_F(FoulTest, ASecondYellowSendsOffAndTheTeamReforms)
{
    start();
    listen(EVT_FOULWHISTLE);
    listen(EVT_FOULNOCARD);
    listen(EVT_FOULCARD);
    listen(EVT_SENTOFFLEFT);
    PlayerRecord* offender = outfield(0, 3);
    // Already booked, so the certain yellow of FOUL_BOOKING becomes his second and is shown as
    // card 2.
    offender->ratings->status |= RATE_BOOKED;
    offence(FOUL_BOOKING, offender, outfield(1));
    // The second argument is the offending team, so the other side gets the restart.
    refentry(REF_FOUL, 0);
    ASSERT_EQ(situationstate.situation, SIT_FOUL);
    EXPECT_EQ(matchstate.restartTeam, 1);
    EXPECT_EQ(matchstate.restartPhase, PHASE_FREEKICK);
    ASSERT_TRUE(runstoppage());
    EXPECT_EQ(foulrecord.card, 2u);
    // The booked mark is replaced, not kept beside the sending-off.
    EXPECT_EQ(offender->ratings->status & (RATE_BOOKED | RATE_SENTOFF | RATE_BARRED), RATE_SENTOFF | RATE_BARRED);
    EXPECT_EQ(matchteams[0].playerCount, 10u);
    // The list closes up over the player who has gone: none of the ten remaining entries may still
    // point to him.
    for (uint32_t i = 0; i < matchteams[0].playerCount; i++)
        EXPECT_NE(player(0, (int)i), offender);
    // The second yellow makes a single entry, marked red, and not one for each card.
    ASSERT_EQ(matchlog.bookingCount, 1);
    EXPECT_TRUE(matchlog.bookings[0].flags & BOOK_RED);
    EXPECT_EQ(count(EVT_FOULWHISTLE), 1);
    EXPECT_EQ(count(EVT_FOULCARD), 1);
    EXPECT_EQ(count(EVT_FOULNOCARD), 0);
    EXPECT_EQ(count(EVT_SENTOFFLEFT), 1);
    EXPECT_FALSE(matchstate.flags & MSF_BOOKINGSHOWN);
    ASSERT_TRUE(stepuntil([] { return matchstate.phase == PHASE_FREEKICK; }, 2000)) << "then the free kick";
}

TEST_F(FoulTest, APlainFoulIsShownWithoutACard)
{
    start();
    listen(EVT_FOULNOCARD);
    listen(EVT_FOULCARD);
    PlayerRecord* offender = outfield(1);
    int32_t own = matchteams[1].end == 1 ? 1 : -1;
    const PitchPoint box{0, 0, own * (pitchgeom.halfLength - 100)};
    // The spot is in the offender's own box, so the record carries the box mark that turns the
    // restart into a penalty for team 0.
    ref_callfoul(FOUL_NOCARD, offender, outfield(0), &box, 0);
    refentry(REF_FOUL, 1);
    EXPECT_EQ(matchstate.restartPhase, PHASE_PENALTY);
    EXPECT_EQ(matchstate.restartTeam, 0);
    ASSERT_TRUE(runstoppage());
    EXPECT_EQ(count(EVT_FOULNOCARD), 1);
    EXPECT_EQ(count(EVT_FOULCARD), 0);
    EXPECT_EQ(matchlog.bookingCount, 0);
    EXPECT_EQ(matchteams[1].playerCount, 11u);
    // The stoppage itself has the foul judged and counted, since this test never calls
    // ref_judgefoul.
    EXPECT_EQ(matchlog.teams[1].stats.fouls, 1u);
    ASSERT_TRUE(stepuntil([] { return matchstate.phase == PHASE_PENALTY; }, 2000));
}

TEST_F(FoulTest, ATeamSentDownToSixForfeits)
{
    // Must be set before start, which builds the teams from this set-up.
    matchteamsetup[0].onPitch = 7;
    start();
    listen(EVT_FORFEIT);
    listen(EVT_SENTOFFLEFT);
    // One sending-off takes the team from seven to six, and that ends the match: a 0-2 score is
    // entered and the full-time flag set.
    offence(FOUL_SENDINGOFF, outfield(0), outfield(1));
    refentry(REF_FOUL, 0);
    ASSERT_TRUE(runstoppage());
    EXPECT_EQ(matchteams[0].playerCount, 6u);
    EXPECT_EQ(count(EVT_FORFEIT), 1);
    // The forfeit takes the place of the usual event for a player who has left the pitch.
    EXPECT_EQ(count(EVT_SENTOFFLEFT), 0);
    EXPECT_EQ(matchlog.score[0], 0);
    EXPECT_EQ(matchlog.score[1], 2);
    EXPECT_TRUE(matchclock.periodFlags & PERF_FULLTIME);
    EXPECT_EQ(matchstate.result, 1);
    // The stoppage ending does not close the period by itself, so the match is stepped on until
    // that flag appears.
    ASSERT_TRUE(stepuntil([] { return (matchclock.periodFlags & PERF_PERIODOVER) != 0; }));
}

}  // namespace
