// The pair cache, the players' ratings, fatigue, sprints and speeds.
#include <algorithm>
#include <set>

#include "cmn/fixmath.h"
#include "database/invent.h"
#include "match/rnd.h"
#include "matchfixture.h"

namespace {

using PairTest = MatchTest;

// Twenty-two players make 22 x 21 / 2 = 231 pairs, and 231 different indices from 0 to 230 fill
// the table with no gap and no shared entry. The order of the two numbers does not matter. A
// player with himself, or a number outside 0..21, gives -1, which must not be used as an index.
TEST_F(PairTest, EveryPairHasItsOwnEntry)
{
    EXPECT_EQ(plr_pairindex(0, 1), 0);
    EXPECT_EQ(plr_pairindex(1, 0), 0);
    EXPECT_EQ(plr_pairindex(20, 21), 230);
    EXPECT_EQ(plr_pairindex(5, 5), -1);
    EXPECT_EQ(plr_pairindex(0, 22), -1);
    EXPECT_EQ(plr_pairindex(-1, 3), -1);
    std::set<int> seen;
    for (int a = 0; a < 22; a++)
        for (int b = a + 1; b < 22; b++)
            seen.insert(plr_pairindex(a, b));
    EXPECT_EQ(seen.size(), 231u);
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 230);
}

// An entry is good while it is at most ten ticks old, and a cleared one reads as if filled at tick
// 0. Until tick 10 the real positions are therefore ignored; code that needs true distances must
// run with the clock past that.
TEST_F(PairTest, ACleanCacheReadsZeroForElevenTicks)
{
    for (int i = 0; i < MATCH_PLAYERS; i++)
        place(&matchplayers[i], i * 100 - 1000, i * 37);
    for (int32_t tick = 0; tick <= 10; tick++) {
        matchclock.totalTicks = tick;
        for (int a = 0; a < MATCH_PLAYERS; a++)
            for (int b = 0; b < MATCH_PLAYERS; b++) {
                ASSERT_EQ(plr_distance(&matchplayers[a], &matchplayers[b]), 0) << tick << " " << a << " " << b;
                // Read from the higher number, the cleared angle comes back reversed.
                ASSERT_EQ(plr_angleto(&matchplayers[a], &matchplayers[b]), a <= b ? 0 : 512)
                    << tick << " " << a << " " << b;
            }
    }
    matchclock.totalTicks = 11;
    EXPECT_EQ(plr_distance(player(0, 0), player(0, 1)), fx_octdist(100, 37));
}

// Moving a player does not touch the cache; age alone makes an entry refresh. Filled at tick 100,
// it is still read at 110 although b has moved, and is worked out again at 111.
TEST_F(PairTest, CachedValuesLiveTenTicks)
{
    PlayerRecord *a = player(0, 2), *b = player(1, 3);
    place(a, 0, 0);
    place(b, 100, 100);
    matchclock.totalTicks = 100;
    EXPECT_EQ(plr_angleto(a, b), 128);
    EXPECT_EQ(plr_angleto(b, a), fx_anglereverse(128));   // the same entry, reversed
    EXPECT_EQ(plr_distance(b, a), 150);                   // the angle refreshed the distance too
    place(b, 300, 100);
    matchclock.totalTicks = 110;
    EXPECT_EQ(plr_distance(a, b), 150);
    EXPECT_EQ(plr_angleto(a, b), 128);
    matchclock.totalTicks = 111;
    EXPECT_EQ(plr_distance(a, b), 350);
    EXPECT_EQ(plr_angleto(b, a), fx_atan2(-300, -100));
    EXPECT_EQ(plr_angleto(a, b), fx_anglereverse(fx_atan2(-300, -100)));
}

// The entry keeps the angle as the lower number sees it, whoever asks first. Player 9's answer is
// turned by half a circle, 512 of 1024 units, before it is stored, and player 4 then reads it
// unchanged.
TEST_F(PairTest, TheHigherNumberAskingFirstStoresTheSameEntry)
{
    PlayerRecord *a = player(0, 4), *b = player(0, 9);
    place(a, 50, -20);
    place(b, -70, 400);
    matchclock.totalTicks = 500;
    Angle ba = plr_angleto(b, a);
    EXPECT_EQ(ba, fx_atan2(120, -420));
    EXPECT_EQ(paircache[plr_pairindex(4, 9)].angle, fx_anglereverse(ba));
    EXPECT_EQ(plr_angleto(a, b), fx_anglereverse(ba));
}

// A player has no entry with himself, as the pair index is -1, so both calls must answer 0 without
// a lookup. At tick 1000 the cleared entries are out of date, so a refresh would show as changed
// bytes.
TEST_F(PairTest, AskingAPlayerAboutHimselfLeavesTheCacheAlone)
{
    PlayerRecord* a = player(1, 10);
    place(a, 123, 456);
    matchclock.totalTicks = 1000;
    PairEntry before[PAIR_COUNT];
    memcpy(before, paircache, sizeof before);
    EXPECT_EQ(plr_angleto(a, a), 0);
    EXPECT_EQ(plr_distance(a, a), 0);
    EXPECT_EQ(memcmp(before, paircache, sizeof before), 0);
}

class RatingsTest : public MatchTest {
protected:
    // The side stays bound to the team after SetUp: bytes changed after INVENT_bindside, here and
    // in the tests, are what plr_prepareratings reads. It has to live as long as those calls.
    InventedSide side;
    void SetUp() override
    {
        MatchTest::SetUp();
        INVENT_buildside(&side, 7, 1);
        INVENT_bindside(0, &side);
        // Player 0's bytes 23..39 read 3..19 in order; byte 7 reads 2.
        for (int b = 23; b <= 39; b++)
            side.players[0].attributes[b - 23] = (uint8_t)(b - 20);
        side.players[0].codeL = 2;
    }
    PlayerRatings& r(int slot) { return matchlog.teams[0].ratings[slot]; }
};

TEST_F(RatingsTest, RatingsComeFromTheirDatabaseBytes)
{
    side.stats[0].injury = 1;
    side.stats[0].suspension = 3;
    side.stats[0].rating = 50;
    plr_prepareratings(0, 1);
    // bytes[k] is the database byte that skills[k] comes from. Byte b holds b - 20, so skills[0],
    // from byte 38, must be 18. The bytes all differ, so two that were swapped would show.
    const uint8_t bytes[14] = {38, 39, 24, 28, 31, 36, 25, 23, 37, 26, 27, 29, 30, 32};
    for (int k = 0; k < 14; k++)
        EXPECT_EQ(r(0).skills[k], bytes[k] - 20) << k;
    EXPECT_EQ(r(0).extraSkill, 2);   // copied without the clamp
    EXPECT_EQ(r(0).shootingRange, 14);
    EXPECT_EQ(r(0).afterRange[0], 13);
    EXPECT_EQ(r(0).afterRange[1], 3);   // 0, clamped
    EXPECT_EQ(r(0).speedRating, 15);
    EXPECT_EQ(r(0).baseSpeed, 15);
    EXPECT_EQ(r(0).sprintCapacity, 9);
    EXPECT_EQ(r(0).afterBase, 9);
    EXPECT_EQ(r(0).squadIndex, 0);
    EXPECT_EQ(r(0).status, RATE_LIMPING | RATE_BARRED);
    EXPECT_EQ(r(0).stamina, 50);
    EXPECT_EQ(r(0).startStamina, 50);
    EXPECT_EQ(r(0).onSince, -1);
    EXPECT_EQ(r(0).fresh, 1);
    EXPECT_EQ(r(17).squadIndex, 17);
}

// The bytes are unsigned: 255 ends at the ceiling of 19, where a signed reading of -1 would have
// ended at the floor of 3. One speed byte feeds both speedRating and baseSpeed.
TEST_F(RatingsTest, RatingsAreClampedToThreeToNineteen)
{
    PlayerView& v = side.players[1];
    v.attributes[35 - 23] = 1;     // speed
    v.attributes[34 - 23] = 20;    // shooting range
    v.attributes[29 - 23] = 255;   // sprint capacity
    v.attributes[38 - 23] = 0;
    side.stats[1].rating = 200;   // fitness past its 0..63 range
    plr_prepareratings(0, 1);
    EXPECT_EQ(r(1).speedRating, 3);
    EXPECT_EQ(r(1).baseSpeed, 3);
    EXPECT_EQ(r(1).shootingRange, 19);
    EXPECT_EQ(r(1).sprintCapacity, 19);
    EXPECT_EQ(r(1).skills[0], 3);
    EXPECT_EQ(r(1).stamina, 63);
}

TEST_F(RatingsTest, SideStatsReplaceTenRatings)
{
    plr_setsidestats(15, 0);
    plr_prepareratings(0, 1);
    for (int k : {2, 4, 5, 8, 10, 11, 12})
        EXPECT_EQ(r(0).skills[k], 15) << k;
    EXPECT_EQ(r(0).skills[0], 18);   // not replaced
    EXPECT_EQ(r(0).shootingRange, 15);
    EXPECT_EQ(r(0).afterRange[0], 15);
    EXPECT_EQ(r(0).speedRating, 15);
    EXPECT_EQ(r(0).baseSpeed, 15);
    // 15 is the highest side value taken. One out of range is not clamped but switches the
    // replacement off, even after a valid one, so skills[2] goes back to the 4 of byte 24.
    for (int32_t bad : {-1, 16, 1000, -5}) {
        plr_setsidestats(bad, 0);
        plr_prepareratings(0, 1);
        EXPECT_EQ(r(0).skills[2], 4) << bad;   // as given, not a side value
    }
    plr_setsidestats(7, 5);   // no such side
    EXPECT_EQ(SideStats[1], -1);
}

// A team has 18 rating records. A squad size of 40 must stop at record 17 instead of writing past
// it, and a negative size must fill none.
TEST_F(RatingsTest, SquadSizeIsHeldToTheRecords)
{
    matchteamsetup[0].squadSize = 40;
    plr_prepareratings(0, 1);
    EXPECT_EQ(r(17).squadIndex, 17);
    // Empties the records the first call filled, so a 0 afterwards proves that a record was not
    // written. The squad of two relies on this as well for its third record.
    stat_init();
    matchteamsetup[0].squadSize = -3;
    plr_prepareratings(0, 1);
    EXPECT_EQ(r(0).skills[0], 0);   // nothing filled
    matchteamsetup[0].squadSize = 2;
    matchteamsetup[0].stats[1] = nullptr;   // no statistics: fit and free
    plr_prepareratings(0, 1);
    EXPECT_EQ(r(1).stamina, 63);
    EXPECT_EQ(r(1).status, 0);
    EXPECT_EQ(r(2).skills[0], 0);
}

// The boost adds 1 up to a ceiling of 19 and leaves out skill 6 and the speed. Position code 0
// skips the whole record, hence the comparison byte for byte.
TEST_F(RatingsTest, BoostSkipsPlayersWithoutAPositionCode)
{
    plr_prepareratings(0, 1);
    PlayerRatings keeper = r(0), outfield = r(1);
    plr_boostratings(0, 1);
    EXPECT_EQ(memcmp(&keeper, &r(0), sizeof keeper), 0);   // position 0
    for (int k = 0; k < 14; k++)
        EXPECT_EQ(r(1).skills[k], k == 6 ? outfield.skills[6] : std::min(outfield.skills[k] + 1, 19)) << k;
    EXPECT_EQ(r(1).shootingRange, std::min(outfield.shootingRange + 1, 19));
    EXPECT_EQ(r(1).afterRange[1], 4);
    EXPECT_EQ(r(1).speedRating, outfield.speedRating);
}

// Each of the 18 slots takes one draw for the size, 0..3, and one for the sign, giving -3..3. The
// sign is drawn even when the size is 0.
TEST_F(RatingsTest, FormTakesTwoDrawsPerSlot)
{
    rnd_seed(9);
    plr_setform(1);
    // Matching generator states show that exactly 36 draws were taken. One more or less would
    // shift the random numbers dealt to everything that follows.
    RandomState after = rndmatch;
    rnd_seed(9);
    for (int i = 0; i < 36; i++)
        rnd_match();
    EXPECT_EQ(memcmp(&after, &rndmatch, sizeof after), 0);
    rnd_seed(9);
    for (int i = 0; i < 18; i++) {
        int f = rnd_match() & 3;
        int want = rnd_match() & 1 ? -f : f;
        EXPECT_EQ(matchlog.teams[1].ratings[i].form, want) << i;
    }
}

TEST(Speeds, TablesAndBands)
{
    EXPECT_EQ(SpeedByRating[0], 0x48000);
    EXPECT_EQ(SpeedByRating[3], 0x5C000);
    EXPECT_EQ(SpeedByRating[10], 0x6F0A3);
    EXPECT_EQ(SpeedByRating[14], 0x78000);
    EXPECT_EQ(SpeedByRating[19], 0x80000);
    struct Case {
        int rating, percent;
    };
    // The rating is read as a byte and then held to the last entry: 264 becomes 8 and gives 70,
    // while -1 becomes 255 and gives the 100 of the top rating.
    const Case cases[] = {{0, 35}, {8, 70}, {15, 100}, {19, 100}, {264, 70}, {-1, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(plr_skillpercent(c.rating), c.percent) << c.rating;
}

TEST_F(RatingsTest, TopSpeeds)
{
    PlayerRecord* p = player(0, 1);
    PlayerRatings& x = *p->ratings;
    x.speedRating = 10;
    EXPECT_EQ(plr_topspeed(&x), 0x6F0A3);
    plr_setlimping(&x);
    EXPECT_EQ(x.speedRating, 3);
    EXPECT_EQ(x.baseSpeed, 6);
    // With a limp, plr_topspeed stays at 3.0 and plr_speedcapped at about 3.58 for all twenty
    // ratings, while the 1.5 and 0.866 multiples still follow the table. Speeds are 16.16 fixed
    // point.
    for (int s = 0; s < 20; s++) {
        x.speedRating = (uint8_t)s;
        EXPECT_EQ(plr_topspeed(&x), 0x30000) << s;   // limping: 3.0 whatever the rating
        EXPECT_EQ(plr_speedx150(p), fixmul(SpeedByRating[s], 0x18000)) << s;
        EXPECT_EQ(plr_speedx087(p), fixmul(SpeedByRating[s], 0xDDB2)) << s;
        EXPECT_EQ(plr_speedcapped(p), 0x3947A) << s;
        EXPECT_EQ(plr_speedband(p), s == 0 ? 4 : 5) << s;
    }
    x.speedRating = 200;   // never past the table
    EXPECT_EQ(plr_speedband(p), 5);
    EXPECT_EQ(plr_speedx150(p), fixmul(0x80000, 0x18000));
}

class FatigueTest : public MatchTest {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        periodschedule[0] = {PERIOD_FIRST, 2700, 0, 0};
        periodschedule[1] = {PERIOD_SECOND, 2700, 1, 1};
        matchclock.periodIndex = 1;
        matchclock.periodKind = PERIOD_SECOND;
        matchclock.periodLength = 2700;
        matchclock.matchSeconds = 5000;
        for (int i : {0, 1}) {
            PlayerRatings& x = *player(0, i)->ratings;
            x.stamina = x.startStamina = 60;
            x.baseSpeed = x.speedRating = 15;
            x.skills[11] = 10;   // no endurance adjustment
            x.onSince = 0;
        }
    }
};

TEST_F(FatigueTest, AGoalkeeperTiresAtHalfTheRate)
{
    // t = 5000 falls in the second half: base 10, loss 12.  The drop ratio is
    // (5000 - 2025) / (2700 - 2025 + 2700) = 0.881: stamina 8; the speed loss
    // 12 x 5000 / 5400 = 11, / 5 = 2.
    PlayerRecord *keeper = player(0, 0), *outfield = player(0, 1);
    EXPECT_EQ(plr_tire(outfield, 0), 1);
    // The keeper loses half of each: 8 / 2 = 4 leaves stamina at 56, and 2 / 2 = 1 leaves speed at
    // 14.
    EXPECT_EQ(plr_tire(keeper, 0), 1);
    EXPECT_EQ(outfield->ratings->staminaDrop, 8);
    EXPECT_EQ(outfield->ratings->stamina, 52);
    EXPECT_EQ(outfield->ratings->speedRating, 13);
    EXPECT_EQ(keeper->ratings->staminaDrop, 4);
    EXPECT_EQ(keeper->ratings->stamina, 56);
    EXPECT_EQ(keeper->ratings->speedRating, 14);
    EXPECT_EQ(outfield->ratings->fresh, 0);
}

TEST_F(FatigueTest, EnduranceAboveFifteenTakesTheLastAdjustment)
{
    PlayerRatings& x = *player(0, 1)->ratings;
    struct Case {
        int endurance, drop;
    };
    // base 10 + adjustment, times 0.881.
    const Case cases[] = {{0, 10}, {6, 8}, {15, 6}, {16, 6}, {19, 6}, {255, 6}};
    // Adjustments of +2, 0 and -3 make the base 12, 10 and 7; times 0.881 and cut to whole
    // numbers, that is 10, 8 and 6.
    for (const Case& c : cases) {
        x.stamina = x.startStamina = 60;
        x.skills[11] = (uint8_t)c.endurance;
        plr_tire(player(0, 1), 0);
        EXPECT_EQ(x.staminaDrop, c.drop) << c.endurance;
    }
}

TEST_F(FatigueTest, NoFatigueInAShootout)
{
    matchclock.periodKind = PERIOD_SHOOTOUT;
    PlayerRatings before = *player(0, 1)->ratings;
    EXPECT_EQ(plr_tire(player(0, 1), 0), 0);
    EXPECT_EQ(memcmp(&before, player(0, 1)->ratings, sizeof before), 0);
}

TEST_F(FatigueTest, SprintingIsChargedPerEighthOfAPeriod)
{
    // Beyond every scheduled entry: no base and no loss, speed restored.
    matchclock.matchSeconds = 6000;
    PlayerRatings& x = *player(0, 1)->ratings;
    // Speed is worked out from baseSpeed at each call, not lowered from its last value, so this 9
    // comes back as 15.
    x.speedRating = 9;
    x.sprintSpent = 20220;   // (2700 / 8) x 60: not more than a charge
    EXPECT_EQ(plr_tire(player(0, 1), 0), 1);
    EXPECT_EQ(x.speedRating, 15);
    EXPECT_EQ(x.sprintSpent, 20220);
    // One above the limit pays a single charge: 20220 is taken off, leaving 1, and speed and
    // stamina lose 1 each, 15 to 14 and 60 to 59.
    x.sprintSpent = 20221;
    plr_tire(player(0, 1), 0);
    EXPECT_EQ(x.sprintSpent, 1);
    EXPECT_EQ(x.speedRating, 14);
    EXPECT_EQ(x.stamina, 59);
}

class SprintTest : public MatchTest {
protected:
    void SetUp() override
    {
        MatchTest::SetUp();
        matchsettings.sprintenergy = 1;
        matchclock.stepTicks = 2;
        p = player(1, 6);
        p->controller = &controllers[0];
        controllers[0].player = p;
        controllers[0].command = 0x100;
    }
    PlayerRecord* p;
    // Sprints until the load stops rising; returns the ticks it took.
    int sprint(int capacity)
    {
        PlayerRatings& x = *p->ratings;
        // Clearing the record drops the load and the exhausted bit of an earlier run. sprintLeft
        // is set so high that the capacity ends the sprint, and the 10000-tick cap keeps the loop
        // finite if it does not.
        x = PlayerRatings{};
        x.sprintCapacity = (uint16_t)capacity;
        x.sprintLeft = 100000;
        int ticks = 0;
        while (plr_updatesprint(p, 0) == 1 && ticks < 10000)
            ticks += 2;
        return ticks;
    }
};

TEST_F(SprintTest, LoadStopsAtTheCapacityLimit)
{
    sprint(3);
    EXPECT_EQ(p->ratings->sprintHeat, 360);
    EXPECT_TRUE(p->ratings->status & RATE_EXHAUSTED);
    sprint(19);
    EXPECT_EQ(p->ratings->sprintHeat, 448);
    EXPECT_EQ(p->ratings->sprintSpent, p->ratings->sprintTicks);
    // Exhausted, the load no longer rises.
    EXPECT_EQ(plr_updatesprint(p, 50), 0);
    EXPECT_EQ(p->ratings->sprintHeat, 448);
}

TEST_F(SprintTest, LoadRecoversWhenTheSprintEnds)
{
    sprint(3);
    PlayerRatings& x = *p->ratings;
    x.sprintLeft = 0;
    EXPECT_EQ(plr_updatesprint(p, 0), 0);
    // A call of 2 ticks takes 4 off the load, 360 to 356. The exhausted bit stays until the load
    // is back at 0, and a load of 3 stops at 0 instead of going to -1.
    EXPECT_EQ(x.sprintHeat, 356);
    EXPECT_TRUE(x.status & RATE_EXHAUSTED);
    x.sprintHeat = 3;
    plr_updatesprint(p, 0);
    EXPECT_EQ(x.sprintHeat, 0);
    EXPECT_FALSE(x.status & RATE_EXHAUSTED);
    EXPECT_EQ(plr_updatesprint(p, 0), 0);   // nothing left to do
}

TEST_F(SprintTest, AComputerSprintJustRunsDown)
{
    // Without a controller the load and the exhausted bit are cleared, and sprintLeft alone limits
    // the sprint: 3, 1, 0 in steps of 2. The call that uses up the last tick still returns 1; the
    // next returns 0.
    p->controller = nullptr;
    PlayerRatings& x = *p->ratings;
    x.sprintLeft = 3;
    x.sprintHeat = 77;
    x.status = RATE_EXHAUSTED;
    EXPECT_EQ(plr_updatesprint(p, 9), 1);
    EXPECT_EQ(x.sprintLeft, 1);
    EXPECT_EQ(x.sprintHeat, 0);
    EXPECT_EQ(x.status, 0);
    EXPECT_EQ(plr_updatesprint(p, 9), 1);
    EXPECT_EQ(x.sprintLeft, 0);
    EXPECT_EQ(plr_updatesprint(p, 9), 0);
}

}  // namespace
