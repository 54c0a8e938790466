// Speeds from ratings and the run speed each tick.
#include "match/pstspeed.h"

#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/ctl.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/plr.h"
#include "match/rnd.h"
#include "match/stat.h"
#include "match/team.h"

const Fixed pstAccelByRating[20] = {11468, 11468, 11468, 11468, 11468, 11468, 11468, 13107, 13107, 14745,
                                    16384, 18022, 19660, 21299, 22937, 24576, 26214, 27852, 29491, 31129};
// These are scaled by 16 in pst_setspeeds before use, unlike the acceleration table.
const Fixed pstBrakeByRating[20] = {112721, 116654, 120586, 124518, 128450, 138936, 142868,
                                    146800, 150732, 154664, 158597, 162529, 166461, 170393,
                                    174325, 178257, 182190, 186122, 190054, 193986};
// From 4.8 to 5.5 units a tick.
const Fixed pstKeeperSpeed[20] = {314572, 314572, 314572, 321126, 321126, 327680, 327680, 334233, 334233, 340787,
                                  340787, 347340, 347340, 347340, 347340, 347340, 353894, 353894, 360448, 360448};
const Fixed pstBodyScale[4] = {58982, 63351, 67720, 72089};

namespace {

constexpr Fixed SPRINT_EXTRA = 2 << 16;
constexpr Fixed STICK_SLOW = 26214;     // 0.4
constexpr Fixed STICK_CAPPED = 42598;   // 0.65
constexpr Fixed STICK_CREEP = 83886;    // 1.28 units a tick
constexpr int32_t MAX_TURNRATE = 12;
constexpr int32_t ENGAGE[4] = {85, 66, 47, 0};

// A player without ratings counts as 10, the same fallback as for the speed rating.
int rating(const PlayerRatings* r, int skill) { return r ? r->skills[skill] : 10; }

int index20(int v) { return v < 0 ? 0 : v > 19 ? 19 : v; }

// Whose ball it is for the sprint test: the owner's team, else the last
// owner's, -1 for nobody.
int ballteam()
{
    // A loose ball still counts for the side that last had it, so a pass in flight does not change
    // the answer.
    const PlayerRecord* p = matchball.owner ? matchball.owner : matchball.prevOwner;
    return p ? team_indexof(p) : -1;
}

// True when the player stands beyond the line an eighth of the pitch past
// halfway toward the opponents' goal.
bool pastmiddle(const PlayerRecord* p)
{
    if (!p->team)
        return false;
    return p->team->end == 0 ? p->steer.z > pitchgeom.middleLine[1] : p->steer.z < pitchgeom.middleLine[0];
}

void setoptions(SteeringBlock& s, uint32_t bits)
{
    // The upper half of the options is mirrored into the motion's locoFlags, so the two have to
    // change together.
    s.options |= bits;
    if (s.motion)
        s.motion->locoFlags = s.options >> 16;
}

}  // namespace

void pst_setspeeds(PlayerRecord* player)
{
    SteeringBlock& s = player->steer;
    const PlayerRatings* r = player->ratings;
    int speed = index20(r ? r->speedRating : 10);
    // Tested where the player stands at this moment: a goalkeeper outside his box gets the
    // outfield speed until this runs again.
    if (pst_keepercanhandle(player))
        s.baseSpeed = pstKeeperSpeed[index20(rating(r, PSTR_KEEPER))];
    else
        s.baseSpeed = r ? plr_topspeed(r) : SpeedByRating[10];
    s.runSpeed = s.baseSpeed;
    s.sprintSpeed = s.baseSpeed + SPRINT_EXTRA;
    s.accel = s.sprintAccel = pstAccelByRating[speed];
    // The reciprocals are stored copies and must be renewed whenever accel or decel changes.
    s.accelRecip = s.sprintAccelRecip = fixrecip(s.accel);
    s.decel = 16 * pstBrakeByRating[speed];
    s.decelRecip = fixrecip(s.decel);
    int32_t turn = rating(r, PSTR_TURN) >> 1;
    s.turnRate = turn > MAX_TURNRATE ? MAX_TURNRATE : turn;
    // A rating of 10 gives 18/32, or 0.5625 in 16.16; a higher rating lowers the penalty.
    s.ballPenalty = ((28 - rating(r, PSTR_AGILITY)) << 16) >> 5;
    int v = rating(r, PSTR_POSTUREA) - rating(r, PSTR_POSTUREB) + 16;
    v = v < 0 ? 0 : v > 14 ? 14 : v;
    // Each step of v is worth a degree and a half, converted to 1024 units a turn and rounded. v =
    // 0 gives -14; v = 14 gives 21 degrees, 60 units, so 46.
    player->motion.leanRest = (int16_t)(((v + v / 2) * 1024 + 180) / 360 - 14);
}

void pst_setbodyscale(PlayerRecord* player)
{
    PlayerRatings* r = player->ratings;
    if (player->slot == 0 || !r) {
        player->motion.bodyScale = FX_ONE;
    } else {
        int size = r->extraSkill > 3 ? 3 : r->extraSkill;
        player->motion.bodyScale = pstBodyScale[size];
    }
    player->heldStill = 0;
    if (r) {
        r->sprintLeft = 0;
        r->sprintHeat = 0;
    }
    pst_setspeeds(player);
}

void pst_setlimping(PlayerRecord* player)
{
    if (player->ratings)
        plr_setlimping(player->ratings);
    // Runs after the ratings are changed, since the limits are derived from them; it also puts
    // runSpeed back to baseSpeed.
    pst_setspeeds(player);
}

void pst_resetword(PlayerRecord* player) { player->steer.posHook = nullptr; }

int pst_sprinting(const PlayerRecord* player)
{
    const PlayerRatings* r = player->ratings;
    return r && r->sprintLeft != 0 && !(r->status & PSTS_SPRINTBLOCKED);
}

void pst_humanspeed(PlayerRecord* player)
{
    SteeringBlock& s = player->steer;
    const ControllerRecord* c = player->controller;
    if (!c || !c->analogue || !(player->flags & PSTF_PADSPEED)) {
        s.runSpeed = s.baseSpeed;
        return;
    }
    // Good for one call: pad steering has to set the flag again, or the next call falls back to
    // baseSpeed.
    player->flags &= ~PSTF_PADSPEED;
    Fixed d = c->stickLength;
    Fixed speed;
    if (d <= 0)
        speed = 0;
    else if (d < STICK_SLOW)
        speed = STICK_CREEP;
    else if (d < STICK_CAPPED)
        speed = plr_speedcapped(player);
    else
        speed = fixmul(d, s.baseSpeed);
    // In state 776 with the ball more than 66 units off, even a resting stick is lifted to this
    // minimum speed.
    if (player->state == 776 && s.ballDist > 66) {
        Fixed fast = plr_speedx150(player);
        if (speed < fast)
            speed = fast;
    }
    s.runSpeed = speed;
}

void pst_aispeed(PlayerRecord* player)
{
    SteeringBlock& s = player->steer;
    if (player->controller) {
        pst_humanspeed(player);
        return;
    }
    if (pst_sprinting(player)) {
        s.runSpeed = s.sprintSpeed;
        return;
    }
    if (matchstate.phase != PHASE_OPENPLAY || player->slot == 0) {
        s.runSpeed = plr_speedx150(player);
        return;
    }
    switch (player->state) {
    case 4: {
        const PlayerRecord* owner = matchball.owner;
        if (owner && owner->slot == 0 && owner->state == 513)
            s.runSpeed = plr_speedcapped(player);
        else if (player->team && (player->team->flags & TEAMF_ATTACKING))
            s.runSpeed = plr_speedx087(player);
        else
            s.runSpeed = plr_speedx150(player);
        break;
    }
    case 777:
    case 779:
        s.runSpeed = pastmiddle(player) ? s.baseSpeed : plr_speedx150(player);
        break;
    default:
        s.runSpeed = plr_speedcapped(player);
        break;
    }
}

void pst_startsprint(PlayerRecord* player)
{
    PlayerRatings* r = player->ratings;
    if (!r || (r->status & PSTS_SLOWED))
        return;
    if (!player->controller) {
        const TeamRecord* t = player->team;
        // A side without humans at level 0 sprints for a ball that is not its own on about one try
        // in 64.
        if (t && t->humanCount == 0 && ballteam() != (int)t->index && t->aiLevel[0] == 0) {
            int32_t draw = rnd_match();
            if (draw & 63)
                return;
        }
        // Capacity 10 allows 376, and a new sprint is refused above three quarters of it, 282.
        // Below capacity 8 the floor of 360 applies, giving 270.
        int32_t allowance = 8 * r->sprintCapacity + 296;
        if (allowance < 360)
            allowance = 360;
        if (r->sprintHeat > allowance - allowance / 4)
            return;
    }
    setoptions(player->steer, LOCO_SPRINT);
    player->steer.runSpeed = player->steer.sprintSpeed;
    r->sprintLeft = 15;
}

void pst_polar(const PlayerRecord* player, int32_t distance, Angle angle, PolarVector* out)
{
    // Capped before doubling, so a sprinting step reaches at most 64.
    int32_t d = distance > 32 ? 32 : distance;
    if (pst_sprinting(player))
        d *= 2;
    fx_polar4(d << 16, angle, out);
}

int32_t pst_engagedistance(const PlayerRecord* player)
{
    // A level above 3 reads the last entry, 0; a player without a team counts as level 0 and gets
    // 85.
    uint32_t level = player->team ? player->team->aiLevel[1] : 0;
    return ENGAGE[level > 3 ? 3 : level];
}

int pst_keepercanhandle(const PlayerRecord* player)
{
    const TeamRecord* team = player->team;
    return player->slot == 0 && team && pitch_inbox((int)team->end, loco_pos(&player->steer)) &&
           !team->handlingBarred;
}
