// The pair cache and the players' ratings, fatigue and speeds.
#include "match/plr.h"

#include <cstring>

#include "cmn/fixmath.h"
#include "database/matchside.h"
#include "match/ctl.h"
#include "match/match.h"
#include "match/rnd.h"
#include "match/stat.h"
#include "match/team.h"
#include "system/matchset.h"

// Caches distances and directions between players for a few ticks, and loads, changes and wears
// down the players' ratings. plr_prepareratings fills them from the squad views, so
// plr_setsidestats has to come before it and plr_boostratings after it. During play plr_tire and
// plr_updatesprint lower stamina and speed and track sprinting. The speed queries turn speedRating
// into a fixed-point speed through one table, so fatigue reaches movement through that field.
PairEntry paircache[PAIR_COUNT];
// -1 means the squad's own ratings are used.
int32_t SideStats[2] = {-1, -1};

// Speeds in 16.16: rating 0 is 4.5, rating 14 is 7.5, and 15 and above all share 8.0.
const Fixed SpeedByRating[20] = {0x48000, 0x50000, 0x58000, 0x5C000, 0x60000, 0x64000, 0x663D7,
                                 0x687AE, 0x6AB85, 0x6CF5C, 0x6F0A3, 0x7147A, 0x73851, 0x75C28,
                                 0x78000, 0x80000, 0x80000, 0x80000, 0x80000, 0x80000};

namespace {

// Fatigue by the schedule entry the playing time falls in.
const int16_t FatigueBase[4] = {10, 10, 12, 14};
// By stamina band: 48 and above, 32..47, 16..31, below 16.
const int16_t SpeedLoss[4][4] = {{4, 12, 15, 15}, {6, 17, 20, 20}, {8, 22, 25, 25}, {10, 27, 30, 30}};
// By skills[11]; ratings 16..19 take the last entry.
const int16_t EnduranceAdjust[16] = {2, 2, 2, 2, 1, 1, 0, 0, 0, 0, 0, -1, -1, -2, -2, -3};
const uint8_t SkillPercent[16] = {35, 39, 44, 48, 52, 57, 61, 65, 70, 74, 78, 83, 87, 91, 96, 100};

// The database bytes skills[0..13] come from.
const uint8_t kSkillBytes[14] = {38, 39, 24, 28, 31, 36, 25, 23, 37, 26, 27, 29, 30, 32};

constexpr uint8_t RATING_MIN = 3, RATING_MAX = 19;
constexpr Fixed SPEED_CAP = 0x3947A;     // 3.58
constexpr Fixed SPEED_LIMPING = 0x30000; // 3.0
constexpr uint32_t SPRINT_BUTTON = 0x100;

// Takes an int so that a sum below 0 or above 255 is clamped before it is narrowed to a byte.
uint8_t clamprating(int v) { return (uint8_t)(v < RATING_MIN ? RATING_MIN : v > RATING_MAX ? RATING_MAX : v); }

Fixed tablespeed(const PlayerRatings* r)
{
    // A player without ratings gets the slowest entry.
    int i = r ? r->speedRating : 0;
    return SpeedByRating[i > 19 ? 19 : i];
}

int staminaband(int stamina) { return stamina >= 48 ? 0 : stamina >= 32 ? 1 : stamina >= 16 ? 2 : 3; }

// min(1.0, a / b) for a, b at least 0.
Fixed ratio(int64_t a, int64_t b)
{
    // A zero or negative b gives the full 1.0, which also avoids a division by zero.
    if (b <= 0 || a >= b)
        return FX_ONE;
    if (a <= 0)
        return 0;
    return (Fixed)((a << 16) / b);
}

// Both players' numbers, or false when either is not one of the 22.
bool numbers(const PlayerRecord* a, const PlayerRecord* b, int* na, int* nb)
{
    *na = team_playernumber(a);
    *nb = team_playernumber(b);
    return *na >= 0 && *nb >= 0;
}

}  // namespace

// Numbers each unordered pair of the 22 players without gaps: 0 and 1 give 0, 1 and 2 give 22 - 3
// + 2 = 21, and 20 and 21 give 230. Equal or out-of-range numbers give -1, which must not be used
// as an index.
int plr_pairindex(int a, int b)
{
    if (a == b || a < 0 || b < 0 || a >= MATCH_PLAYERS || b >= MATCH_PLAYERS)
        return -1;
    if (a > b) {
        int t = a;
        a = b;
        b = t;
    }
    return a * 22 - (a + 2) * (a + 1) / 2 + b;
}

int32_t plr_distance(const PlayerRecord* a, const PlayerRecord* b)
{
    if (a == b)
        return 0;
    int na, nb;
    int32_t dx = fx_wrapsub(b->steer.x, a->steer.x), dz = fx_wrapsub(b->steer.z, a->steer.z);
    // Records outside the 22 have no cache entry, so their distance is worked out each time.
    if (!numbers(a, b, &na, &nb))
        return fx_octdist(dx, dz);
    PairEntry& e = paircache[plr_pairindex(na, nb)];
    // A distance may be up to ten ticks old, so it can lag behind the players' present places.
    if (fx_wrapsub(matchclock.totalTicks, e.distanceTick) < 11)
        return e.distance;
    e.distance = fx_octdist(dx, dz);
    e.distanceTick = matchclock.totalTicks;
    return e.distance;
}

Angle plr_angleto(const PlayerRecord* a, const PlayerRecord* b)
{
    // The same player has no direction; its pair index would be another pair's.
    if (a == b)
        return 0;
    int32_t dx = fx_wrapsub(b->steer.x, a->steer.x), dz = fx_wrapsub(b->steer.z, a->steer.z);
    int na, nb;
    if (!numbers(a, b, &na, &nb))
        return fx_atan2(dx, dz);
    bool swapped = na > nb;
    // Either order of the players leads to the same entry, which is why the direction has to be
    // turned round for one of them.
    PairEntry& e = paircache[plr_pairindex(na, nb)];
    if (fx_wrapsub(matchclock.totalTicks, e.angleTick) > 10) {
        // The entry holds the direction from the lower number to the higher.
        Angle angle = fx_atan2(dx, dz);
        e.angle = swapped ? fx_anglereverse(angle) : angle;
        // The distance is renewed along with the angle since both deltas are at hand. plr_distance
        // does not do the reverse, so the two ticks may differ.
        e.distance = fx_octdist(dx, dz);
        e.distanceTick = e.angleTick = matchclock.totalTicks;
    }
    return swapped ? fx_anglereverse(e.angle) : e.angle;
}

// Any value is stored, but plr_prepareratings applies only 0 to 15; others switch the override
// off.
void plr_setsidestats(int value, int side)
{
    if (side == 0 || side == 1)
        SideStats[side] = value;
}

int plr_skillpercent(int rating)
{
    int i = rating & 0xFF;
    return SkillPercent[i > 15 ? 15 : i];
}

// Reloads one team's ratings. A nonzero full also resets stamina, injury, suspension and time on
// the pitch; with 0 those stay as play has left them.
void plr_prepareratings(int team, int full)
{
    if (team != 0 && team != 1)
        return;
    const MatchTeamSetup& side = matchteamsetup[team];
    int32_t sidestats = SideStats[team];
    bool replace = sidestats >= 0 && sidestats <= 15;
    int n = MATCHSIDE_squadsize(team);
    for (int i = 0; i < n; i++) {
        PlayerRatings& r = matchlog.teams[team].ratings[i];
        const PlayerView* v = side.squad[i];
        r.squadIndex = i;
        for (int k = 0; k < 14; k++)
            r.skills[k] = PV_byte(v, kSkillBytes[k]);
        r.extraSkill = PV_byte(v, 7);
        r.shootingRange = PV_byte(v, 34);
        r.afterRange[0] = PV_byte(v, 33);
        // The clamp at the end of the loop raises this to RATING_MIN.
        r.afterRange[1] = 0;
        r.speedRating = PV_byte(v, 35);
        r.baseSpeed = PV_byte(v, 35);
        r.sprintCapacity = PV_byte(v, 29);
        r.afterBase = PV_byte(v, 29);
        if (replace) {
            uint8_t s = (uint8_t)sidestats;
            r.skills[2] = r.skills[4] = r.skills[5] = r.skills[8] = r.skills[10] = r.skills[11] = r.skills[12] = s;
            r.shootingRange = r.afterRange[0] = r.speedRating = s;
        }
        if (full) {
            // A player without statistics reads as fit and free to play.
            const PlayerStatsView* e = side.stats[i];
            uint8_t injury = e ? e->injury : 0, suspension = e ? e->suspension : 0;
            // The character '?' is 63, the highest stamina allowed below.
            uint8_t fitness = e ? e->rating : '?';
            r.staminaDrop = r.dropSpare = 0;
            // Only the two flags set here are replaced; other status bits survive.
            r.status = (uint8_t)((r.status & ~(RATE_LIMPING | RATE_BARRED)) | (injury & 1 ? RATE_LIMPING : 0) |
                                 (suspension & 1 ? RATE_BARRED : 0));
            r.onSince = -1;
            r.fresh = 1;
            r.stamina = r.startStamina = fitness > 63 ? 63 : fitness;
        }
        plr_clampratings(&r);
    }
}

void plr_clampratings(PlayerRatings* r)
{
    for (uint8_t& s : r->skills)
        s = clamprating(s);
    r->shootingRange = clamprating(r->shootingRange);
    r->afterRange[0] = clamprating(r->afterRange[0]);
    r->afterRange[1] = clamprating(r->afterRange[1]);
    r->speedRating = clamprating(r->speedRating);
    r->baseSpeed = clamprating(r->baseSpeed);
    r->afterBase = clamprating(r->afterBase);
    r->sprintCapacity = clamprating(r->sprintCapacity);
}

// Raises or lowers a team's ratings by amount, within 3 to 19. skills[6], speedRating and
// baseSpeed get no boost, and players whose view byte 22 is 0 are skipped.
void plr_boostratings(int team, int amount)
{
    if (team != 0 && team != 1)
        return;
    int n = MATCHSIDE_squadsize(team);
    for (int i = 0; i < n; i++) {
        if (PV_byte(matchteamsetup[team].squad[i], 22) == 0)
            continue;
        PlayerRatings& r = matchlog.teams[team].ratings[i];
        for (int k = 0; k < 14; k++)
            if (k != 6)
                r.skills[k] = clamprating(r.skills[k] + amount);
        r.shootingRange = clamprating(r.shootingRange + amount);
        r.afterRange[0] = clamprating(r.afterRange[0] + amount);
        r.afterRange[1] = clamprating(r.afterRange[1] + amount);
        plr_clampratings(&r);
    }
}

void plr_setform(int team)
{
    if (team != 0 && team != 1)
        return;
    for (PlayerRatings& r : matchlog.teams[team].ratings) {
        // Form runs from -3 to 3. Two draws are made for every entry, used or not, so the number
        // of draws does not depend on the squad size.
        int f = rnd_match() & 3;
        r.form = (int8_t)(rnd_match() & 1 ? -f : f);
    }
}

int plr_getstamina(const PlayerRatings* ratings) { return ratings->stamina; }

// Works out fatigue from the time played. Stamina and speed are derived from startStamina and
// baseSpeed on each call instead of adding up small losses, so calling it often does not tire a
// player faster.
int plr_tire(PlayerRecord* player, int level)
{
    (void)level;
    PlayerRatings* r = player->ratings;
    const MatchClock& c = matchclock;
    if (!r || c.periodKind == PERIOD_SHOOTOUT)
        return 0;
    r->fresh = 0;
    // An onSince of -1 gives one second more than the match clock.
    uint32_t t = (uint32_t)c.matchSeconds - (uint32_t)r->onSince;
    int64_t H = periodschedule[0].length;
    int64_t S = 0;
    int base = 0, loss = 0;
    int last = c.periodIndex < 0 ? 0 : c.periodIndex >= MATCH_PERIODS ? MATCH_PERIODS - 1 : c.periodIndex;
    for (int k = 0; k <= last; k++) {
        S += periodschedule[k].length;
        // S ends as the total schedule length up to the period that the playing time falls in;
        // that period selects the fatigue and speed loss.
        if (t <= S) {
            int e = k > 3 ? 3 : k;
            base = FatigueBase[e];
            loss = SpeedLoss[staminaband(r->stamina)][e];
            break;
        }
    }
    int endurance = r->skills[11] > 15 ? 15 : r->skills[11];
    base += EnduranceAdjust[endurance];
    if (base < 0)
        base = 0;
    bool keeper = player->slot == 0;
    int result = 0;
    if (S > 0) {
        // Stamina holds for the first three quarters of a period. With two periods of 2700
        // seconds, q is 2025 and D is 2700 - 2025 + 2700 = 3375, so the full drop is reached at
        // 5400.
        int64_t q = 3 * H / 4;
        if (base > 0 && c.matchSeconds > q && t > q) {
            int64_t D = c.periodIndex == 0 || c.periodIndex == 1 ? periodschedule[1].length - q + H : S;
            int drop = (int)((base * (int64_t)ratio(t - q, D)) >> 16);
            if (keeper)
                drop /= 2;
            if (drop > r->startStamina)
                drop = r->startStamina;
            r->staminaDrop = (uint8_t)drop;
            // Stamina only moves down here, so points already lost to sprinting are not given
            // back.
            if (r->startStamina - drop < r->stamina)
                r->stamina = (uint8_t)(r->startStamina - drop);
        }
        // A loss of 30 at full playing time takes 6 from the speed rating, or 3 for the keeper.
        int y = (int)((loss * (int64_t)ratio(t, S)) >> 16) / 5;
        if (keeper)
            y /= 2;
        r->speedRating = (uint8_t)(y > r->baseSpeed ? 0 : r->baseSpeed - y);
        result = 1;
    }
    // Sprinting costs stamina and speed: one point per eighth of a period.
    int32_t P = (c.periodLength / 8) * 60;
    if (r->sprintSpent > P) {
        // The remainder carries over to later calls, and one call takes at most one point for
        // sprinting.
        r->sprintSpent = fx_wrapsub(r->sprintSpent, P);
        if (r->stamina > 0)
            r->stamina--;
        if (r->speedRating > 0)
            r->speedRating--;
        result = 1;
    }
    return result;
}

// Advances a sprint by one step and returns 1 while it may go on. Heat builds up only for a player
// with a controller when the sprint energy setting is on; otherwise the sprint just runs out its
// time.
int plr_updatesprint(PlayerRecord* player, int load)
{
    PlayerRatings* r = player->ratings;
    if (!r || (r->sprintHeat == 0 && r->sprintLeft == 0))
        return 0;
    int32_t ticks = matchclock.stepTicks;
    if (matchsettings.sprintenergy && player->controller) {
        if (r->sprintLeft == 0) {
            // Out of a sprint, heat falls by 2 per tick and exhaustion lifts only at 0, so 360
            // takes 180 ticks to clear.
            r->sprintHeat = fx_low32(int64_t(r->sprintHeat) - 2 * int64_t(ticks));
            if (r->sprintHeat <= 0) {
                r->sprintHeat = 0;
                r->status &= (uint8_t)~RATE_EXHAUSTED;
            }
            return 0;
        }
        r->sprintLeft = r->sprintLeft > ticks ? r->sprintLeft - ticks : 0;
        r->sprintTicks = fx_wrapadd(r->sprintTicks, ticks);
        if (player->controller->command & SPRINT_BUTTON)
            r->sprintSpent = fx_wrapadd(r->sprintSpent, ticks);
        // A capacity of 8 or less gives a limit of 360; 19 gives 448.
        int32_t limit = r->sprintCapacity * 8 + 296;
        if (limit < 360)
            limit = 360;
        // Each tick adds 1 plus half the load: 2 ticks at load 3 add 3 + 2 = 5.
        int64_t heat = int64_t(r->sprintHeat) + int64_t(ticks) * load / 2 + ticks;
        // The test uses the heat before this step, so the step that passes the limit is still
        // granted and the next one exhausts the player.
        if (!(r->status & RATE_EXHAUSTED) && r->sprintHeat < limit) {
            r->sprintHeat = fx_low32(heat);
            return 1;
        }
        r->sprintHeat = heat < limit ? (int32_t)heat : limit;
        r->status |= RATE_EXHAUSTED;
        return 0;
    }
    if (r->sprintLeft == 0)
        return 0;
    r->sprintLeft = r->sprintLeft > ticks ? r->sprintLeft - ticks : 0;
    r->sprintHeat = 0;
    r->status &= (uint8_t)~RATE_EXHAUSTED;
    return 1;
}

void plr_setlimping(PlayerRatings* ratings)
{
    // baseSpeed must drop too, because plr_tire rebuilds speedRating from it.
    ratings->speedRating = 3;
    ratings->baseSpeed = 6;
    ratings->status |= RATE_LIMPING;
}

Fixed plr_topspeed(const PlayerRatings* ratings)
{
    // The flag overrides the table, which would give 5.75 for the rating of 3 set by
    // plr_setlimping.
    if (ratings->status & RATE_LIMPING)
        return SPEED_LIMPING;
    return tablespeed(ratings);
}

Fixed plr_speedcapped(const PlayerRecord* player)
{
    Fixed v = tablespeed(player->ratings);
    return v > SPEED_CAP ? SPEED_CAP : v;
}

Fixed plr_speedx150(const PlayerRecord* player) { return fixmul(tablespeed(player->ratings), 0x18000); }

Fixed plr_speedx087(const PlayerRecord* player) { return fixmul(tablespeed(player->ratings), 0xDDB2); }

int plr_speedband(const PlayerRecord* player)
{
    Fixed v = tablespeed(player->ratings);
    // Speeds under 5.0 give their whole part, so 4.5 is band 4; anything faster is band 5.
    return v < 0x50000 ? v >> 16 : 5;
}
