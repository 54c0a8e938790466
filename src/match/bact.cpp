// Ball actions: preparing a kick (its motion from the angle to the target,
// the run-up and the kick class), starting it, and the launch at the
// motion's contact once the ball is really within reach.  Also the kick
// profiles the computer chooses from and the random deflection off a body.
#include "match/bact.h"

#include <cstring>

#include "cmn/fixmath.h"
#include "match/ball.h"
#include "match/ctl.h"
#include "match/kick.h"
#include "match/launch.h"
#include "match/match.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/pst.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/team.h"
#include "system/matchset.h"

namespace {

// Carries a player's kick through the flags in his BallAction. bact_preparekick turns the target
// angle into a sector, a motion, a contact frame and stored launch values; bact_start plays the
// motion and sets BACT_PENDING; bact_contact then either launches the ball and sets
// BACT_PERFORMED, or cancels when the ball is owned by another player or out of reach.
// bact_storekick can swap the launch values in between without touching the motion. The profile
// choice and the body deflection stand apart from this path and do not use the BallAction.
constexpr int32_t REACH = 39;           // height and distance of a kickable ball
constexpr int32_t HEADER_CLOSE = 17;    // a header this near may be moving away
constexpr int32_t CONTACT_COUNTDOWN = 20;

// Motion ids by (sector + 5 x runUp) x 2 + side; sector 4 has none.
const int16_t MotionsClass0[20] = {271, 272, 289, 288, 291, 290, 287, 286, 0, 0,
                                   274, 275, 258, 257, 260, 259, 256, 255, 0, 0};
const int16_t MotionsClass1[20] = {269, 270, 283, 282, 285, 284, 287, 286, 0, 0,
                                   253, 254, 253, 254, 252, 251, 256, 255, 0, 0};
const int16_t MotionsClass2[20] = {276, 277, 297, 296, 299, 298, 287, 286, 0, 0,
                                   265, 266, 262, 261, 264, 263, 256, 255, 0, 0};

int16_t tablemotion(const int16_t* table, int sector, int runUp, int side)
{
    // Sector 2 with a run-up on side 0 gives (2 + 5) x 2 + 0 = 14, which is motion 260 in
    // MotionsClass0. Sector 4 would yield the filler 0, so callers must pass 0 to 3.
    return table[(sector + 5 * runUp) * 2 + side];
}

// The side of the pitch z lies on, as a team end: 0 for z < 0.
uint32_t sideofz(int32_t z) { return z < 0 ? 0 : 1; }

// Styles 2 to 4 select the run-up half of the motion tables.
bool isrunning(const PlayerRecord* p)
{
    uint8_t m = p->motion.style;
    return m == 2 || m == 3 || m == 4;
}

// Drops the kick but leaves the motion playing; only the flags and the ball's dribbler change.
// Another player's dribble is left alone.
void cancel(BallAction* a)
{
    if (matchball.dribbler && matchball.dribbler == a->player)
        matchball.dribbler = nullptr;
    a->flags &= ~(BACT_PENDING | BACT_PREPARED);
}

// Class 2's special motion for a player called forward to a ball falling
// into the box.
bool calledvolley(const PlayerRecord* p, int sector)
{
    // True when the called player is more than 128 from the landing point in the box at the
    // opposite end, and the opponents' ball player is nearer or less than 160 farther. With mine
    // at 300, theirs at 450 passes (450 < 460). With no such opponent the distance counts as
    // 16000, so the answer is normally false.
    const TeamRecord* t = p->team;
    if (!t || t->callPlayer != p || sector > 2)
        return false;
    const PitchPoint& land = matchball.landingPoint;
    if (!pitch_inbox((int)(t->end ^ 1), &land))
        return false;
    int32_t mine = fx_octdist(land.x - p->steer.x, land.z - p->steer.z);
    if (mine <= 128)
        return false;
    const PlayerRecord* o = t->opponent ? t->opponent->ballPlayer : nullptr;
    int32_t theirs = o ? fx_octdist(land.x - o->steer.x, land.z - o->steer.z) : 16000;
    return theirs < mine + 160;
}

// The weather mask of class 7's lofted side-foot motions.
int32_t weathermask(const PlayerRecord* p)
{
    // The mask is ANDed with a random number and zero wins: 7 gives one chance in 8, 3 one in 4, 1
    // one in 2. Weather values of 5 and up fall back to the first entry.
    static const int32_t Masks[5] = {7, 7, 3, 3, 1};
    int w = matchsettings.weather < 5 ? matchsettings.weather : 0;
    int32_t m = Masks[w];
    // Style 4 doubles the chance. A mask of 1 becomes 0, which makes the test succeed every time.
    return p->motion.style == 4 ? m >> 1 : m;
}

// Working result of choosemotion. It starts out with the sector from the target angle and the
// caller's kick class, and a motion class may override any field. Sector 4 means no contact
// sector: bact_contactsector then gives no range.
struct Choice {
    int motion;
    int sector;
    Angle facing;
    int kickClass;
};

// The motion of a kick by motion class (the sector and side already set).
void choosemotion(PlayerRecord* p, BallAction* a, int motionClass, Angle target, int32_t distance, Choice* c)
{
    int side = (a->flags & BACT_NEGSIDE) ? 1 : 0;
    int runUp = isrunning(p) ? 1 : 0;
    int32_t phase = matchstate.phase;
    bool open = phase == PHASE_OPENPLAY;
    c->facing = p->steer.facing;
    switch (motionClass) {
    case 0:
    case 2: {
        const int16_t* table = motionClass == 0 ? MotionsClass0 : MotionsClass2;
        if (motionClass == 2) {
            msv_AEV_notekick(p);
            if (calledvolley(p, c->sector)) {
                c->motion = side ? 280 : 279;
                return;
            }
        }
        // Short-range exceptions, for open play only. The one for sector 3 also replaces the
        // caller's kick class with 14, which later reaches the launch.
        if (open) {
            if (motionClass == 0 && runUp && c->sector == 2 && distance < 480) {
                c->motion = side ? 245 : 247;
                return;
            }
            if (c->sector == 3 && distance < 480) {
                c->motion = 239;
                c->kickClass = 14;
                return;
            }
        } else {
            // At a restart the player's actual style is ignored: a kick-off uses the standing row,
            // other phases the run-up row.
            runUp = phase == PHASE_KICKOFF ? 0 : 1;
        }
        c->motion = tablemotion(table, c->sector, runUp, side);
        return;
    }
    case 1:
        if (!open) {
            // Outside open play slot 0 has its own pair of motions, and everyone else takes the
            // run-up row, kick-off included.
            if (p->slot == 0) {
                c->motion = side ? 249 : 250;
                return;
            }
            runUp = 1;
        }
        c->motion = tablemotion(MotionsClass1, c->sector, runUp, side);
        return;
    case 3:
        c->sector = 4;
        c->motion = 273;
        c->facing = target;
        return;
    case 4:
        if (distance < 721) {
            c->motion = side ? 248 : 246;
            c->facing = target;
            return;
        }
        if (c->sector == 0 && (rnd_match() & 3) == 0) {
            c->motion = 293;
            return;
        }
        c->motion = side ? 295 : 294;
        // Only in the half away from the team's own end, and only when the target covers more than
        // half the remaining length to that end line. With 600 left to the line, a dz of 301
        // qualifies and 300 does not.
        if (p->team && sideofz(p->steer.z) == (p->team->end ^ 1) && pitch_inshotzonernd(p)) {
            int32_t toEnd = (p->team->end == 0 ? pitchgeom.halfLength : -pitchgeom.halfLength) - p->steer.z;
            if (fx_abs(a->targetRec.dz) > fx_abs(toEnd) / 2)
                c->motion = side ? 21 : 20;
        }
        c->sector = 2;
        // The body is turned a quarter turn off the target, on the side the flag names, so the
        // ball leaves sideways. That is why the sector is forced to 2, whose range of 199 to 381
        // holds this angle.
        c->facing = fx_anglewrap(side ? target + 256 : target - 255);
        return;
    case 5:
        c->sector = 0;
        c->motion = (rnd_match() & 3) == 0 ? 2 : 240;
        // Half a turn from the target: the player has his back to it.
        c->facing = fx_anglewrap(target - 512);
        return;
    case 6:
        // Faces the ball, matching bact_preparekick, which measures this class's sector from
        // ballAngle instead of the facing.
        c->facing = p->steer.ballAngle;
        if (!(a->flags & BACT_HEADER))
            c->motion = 281;
        else if (c->sector == 0)
            c->motion = 35;
        else if (c->sector == 3)
            c->motion = 34;
        else
            c->motion = side ? 268 : 267;
        return;
    case 7: {
        const TeamRecord* t = p->team;
        if (t && t->callPlayer == p && c->sector <= 2 && (rnd_match() & 3) == 0) {
            c->motion = side ? 280 : 279;
            return;
        }
        c->motion = tablemotion(MotionsClass1, c->sector, runUp, side);
        // A standing player has one chance in 8 of the lofted motion; a running one gets the
        // weather draw first and then the same one in 8.
        if (c->sector >= 2 && ((runUp && (rnd_match() & weathermask(p)) == 0) || (rnd_match() & 7) == 0))
            c->motion = side ? 242 : 241;
        return;
    }
    case 8:
        c->sector = 0;
        // Motion 185 is used only if it resolves to itself; when seq_resolve substitutes another
        // id, 183 is played even for long distances.
        c->motion = distance > pitchgeom.halfLength && seq_resolve(185) == 185 ? 185 : 183;
        c->facing = target;
        return;
    case 9:
        c->sector = 0;
        c->motion = 184;
        c->facing = target;
        return;
    case 10:
        c->sector = 0;
        c->motion = distance >= 288 ? 187 : 186;
        c->facing = target;
        return;
    case 11:
        c->sector = 0;
        c->motion = 292;
        c->facing = target;
        return;
    case 12:
        c->sector = 4;
        c->motion = 36;
        return;
    case 13:
        c->sector = 4;
        c->motion = 128;
        return;
    case 14:
        c->sector = 4;
        c->motion = 115;
        c->facing = target;
        return;
    case 15:
        c->sector = 4;
        c->motion = 278;
        c->facing = target;
        return;
    default:
        c->motion = tablemotion(MotionsClass0, c->sector, runUp, side);
        return;
    }
}

}  // namespace

// bact_chooseprofile picks rows by fixed index, so their order must not change: 1 to 6 serve plain
// kicks, 7 to 9 lobs, 0 and 4 the mode value 48, and 2 and 3 headers.
const KickProfile kickprofiles[10] = {
    {12, 4, 96, 768, 114, 16, 3}, {6, 8, 240, 2880, 19, 64, 4},  {5, 4, 480, 1200, 95, 32, 5},
    {4, 6, 240, 720, 135, 64, 6}, {1, 8, 480, 2880, 133, 10, 1}, {2, 6, 192, 1680, 0, 32, 0},
    {3, 8, 480, 2160, 19, 64, 2}, {1, 8, 480, 4320, 133, 10, 1}, {2, 8, 192, 1440, 0, 32, 0},
    {3, 8, 480, 2400, 19, 64, 1}};

void bact_init(BallAction* action, PlayerRecord* player)
{
    memset(action, 0, sizeof *action);
    action->player = player;
}

void bact_cancel(BallAction* action) { cancel(action); }

// Sets a motion directly, without choosing one. It is refused while a kick is pending, so the
// contact data of the playing motion stays intact. The launch values are not set here.
int bact_arm(BallAction* action, int motion, int contactFrame, int32_t measure, Angle facing)
{
    if (action->flags & BACT_PENDING)
        return 0;
    action->motion = (int16_t)motion;
    action->contactFrame = (int16_t)contactFrame;
    action->measure = measure;
    action->motionFacing = (int16_t)facing;
    return 1;
}

void bact_start(BallAction* action)
{
    // A second call while pending does nothing, so the motion is not restarted halfway.
    if (action->flags & BACT_PENDING)
        return;
    action->flags = (action->flags & ~BACT_PERFORMED) | BACT_PENDING;
    if (action->player)
        seq_play(&action->player->motion, action->motion, nullptr, action->motionFacing);
}

// Stores the launch values, then picks and measures the motion. Nothing is played: the kick waits
// for bact_start, except for motion class 16, which becomes pending at once. Calling it again
// overwrites the earlier preparation.
int bact_preparekick(PlayerRecord* player, const PointDelta* record, int launchKind, int targetMode,
                     const PitchPoint* point, int32_t power, int32_t loft, int32_t extra, int kickClass,
                     int motionClass, int flag, int32_t restriction)
{
    BallAction* a = &player->action;
    a->flags = (a->flags | BACT_PREPARED) & ~BACT_HEADER;
    if (flag)
        a->flags |= BACT_HEADER;
    a->deferredKind = -1;
    // Without a point the target holds the record's offsets. bact_contact adds the ball's position
    // to them unless targetMode is 1, which takes the target as a pitch position.
    a->target = point ? *point : PitchPoint{record->dx, 0, record->dz};
    a->launchKind = launchKind;
    a->targetMode = targetMode;
    a->power = power;
    a->loft = loft;
    a->extra = extra;
    a->restriction = restriction;
    a->receiver = player->team ? player->team->support : nullptr;
    a->targetRec = *record;
    // The length is recomputed from dx and dz, so the caller's dist is not relied on.
    a->targetRec.dist = fixlength(record->dx, record->dz);

    Angle target = fx_atan2(record->dx, record->dz);
    Angle ref = motionClass == 6 ? player->steer.ballAngle : player->steer.facing;
    // A shot from the own half is struck with the instep, not volleyed.
    if (kickClass == 3 && motionClass == 2 && player->team && player->team->end == sideofz(player->steer.z))
        motionClass = 1;
    // No motion is chosen or measured. Motion 16 with contact frame -1 is the pair by which
    // bact_contact knows to skip its reach test, so both must be set together.
    if (motionClass == 16) {
        a->contactFrame = -1;
        a->measure = 0;
        a->angleOffset = 0;
        a->flags = (a->flags & ~BACT_CONTACTBEFOREEND) | BACT_PENDING;
        a->motion = 16;
        a->kickClass = (uint8_t)kickClass;
        a->motionFacing = (int16_t)target;
        a->sector = 0;
        return 1;
    }
    // A target at 300 seen from a facing of 100 gives 200, hence sector 2 (199 to 383) on the
    // positive side. An angle of exactly 0 counts as the negative side.
    Angle rel = fx_anglewrap(target - ref);
    if (rel <= 0)
        a->flags |= BACT_NEGSIDE;
    else
        a->flags &= ~BACT_NEGSIDE;
    int32_t r = fx_abs(rel);
    Choice c{0, r < 85 ? 0 : r < 199 ? 1 : r < 384 ? 2 : 3, player->steer.facing, kickClass};
    choosemotion(player, a, motionClass, target, a->targetRec.dist, &c);

    int id = seq_resolve(c.motion);
    int32_t dist = 0;
    Angle offset = 0;
    // Measured on the resolved id, while the action keeps the unresolved one for seq_play. A
    // negative frame means no contact was found, and the measure and offset are then zeroed.
    int frame = seq_measure(id, 0, -100, 0, 1, &dist, &offset);
    a->contactFrame = (int16_t)frame;
    int last = seq_lastframe(id);
    if (frame >= 0 && frame < last)
        a->flags |= BACT_CONTACTBEFOREEND;
    else
        a->flags &= ~BACT_CONTACTBEFOREEND;
    if (frame < 0) {
        a->measure = 0;
        a->angleOffset = 0;
    } else {
        a->measure = dist;
        // The motion's own offset is relative to its facing; adding the facing makes it a pitch
        // angle.
        a->angleOffset = fx_anglewrap(offset + c.facing);
    }
    a->motion = (int16_t)c.motion;
    a->kickClass = (uint8_t)c.kickClass;
    a->motionFacing = (int16_t)fx_anglewrap(c.facing);
    a->sector = (uint8_t)c.sector;
    return 1;
}

void bact_kickto(BallAction* action, const PointDelta* record, int absolute, const PitchPoint* point, int32_t power,
                 int32_t loft, int32_t extra, int kickClass, int motionClass, int flag, int32_t restriction)
{
    bact_preparekick(action->player, record, LAUNCH_GENERAL, absolute, point, power, loft, extra, kickClass,
                     motionClass, flag, restriction);
}

// Changes only how the ball will leave. Motion, kick class and targetRec stay as prepared, and a
// null point keeps the old target.
void bact_storekick(PlayerRecord* player, int launchKind, int targetMode, const PitchPoint* point, int32_t power,
                    int32_t loft, int32_t extra)
{
    BallAction* a = &player->action;
    a->launchKind = launchKind;
    a->targetMode = targetMode;
    if (point)
        a->target = *point;
    a->power = power;
    a->loft = loft;
    a->extra = extra;
    a->receiver = player->team ? player->team->support : nullptr;
}

void bact_limitdistance(const PlayerRecord* player, const BallAction* action, PointDelta* record)
{
    // Players with a controller are not limited.
    if (player->controller)
        return;
    int32_t limit;
    switch (action->kickClass) {
    case 2:
    case 4:
        limit = 1680;
        break;
    case 3:
        limit = 2160;
        break;
    case 5:
        limit = 1200;
        break;
    case 6:
        limit = 1920;
        break;
    case 9:
        limit = 1600;
        break;
    default:
        limit = 2880;
        break;
    }
    if (record->dist <= limit)
        return;
    PolarVector v;
    // Shortens along record->angle, so the angle must be set before the call. Class 3 at distance
    // 3000 comes back as 2160 in the same direction.
    fx_polar4(limit, record->angle, &v);
    record->dist = limit;
    record->dx = v.x;
    record->dz = v.z;
}

// Returns 1 when the ball was launched, 0 when nothing was pending or the kick was cancelled.
int bact_contact(BallAction* action)
{
    PlayerRecord* p = action->player;
    MatchBall& b = matchball;
    if (!(action->flags & BACT_PENDING) || !p)
        return 0;
    if (matchstate.phase == PHASE_OFFSIDE || (b.owner && b.owner != p)) {
        cancel(action);
        return 0;
    }
    TeamRecord* t = p->team;
    if (action->kickClass == 4 && t && t->humanCount == 0)
        pst_passatcontact(p);
    if (!(action->motion == 16 && action->contactFrame < 0)) {
        PitchPoint foot;
        seq_contactpoint(&p->motion, &foot);
        int32_t dy = fx_abs(foot.y - b.position.y);
        int32_t d = fx_octdist(b.position.x - foot.x, b.position.z - foot.z);
        bool reach = dy < REACH && d < REACH;
        // For kick class 4 a ball moving away is out of reach unless very near: going from 20 to
        // 25 fails though it is under REACH, while 15 still passes.
        if (reach && action->kickClass == 4 && p->steer.ballDist > p->steer.prevBallDist &&
            p->steer.ballDist > HEADER_CLOSE)
            reach = false;
        if (!reach) {
            cancel(action);
            return 0;
        }
    }
    // Runs before the target and launch kind are read below, so whatever it changes in the action
    // counts for this launch.
    if (action->deferredKind >= 0)
        kick_prepareonly(p, action->deferredKind, b.position.y);

    PointDelta rec{};
    if (action->targetMode != 1) {
        rec = action->targetRec;
        // Turns the offsets into a pitch position in place. This must happen once per kick;
        // clearing BACT_PENDING at the end prevents a second addition.
        action->target.x += b.position.x;
        action->target.z += b.position.z;
    } else {
        fx_vecdist(&b.position, &action->target, &rec);
    }
    rec.angle = fx_atan2(rec.dx, rec.dz);
    // Only rec is shortened. The launches that take the target point still get the full distance.
    bact_limitdistance(p, action, &rec);

    const PitchPoint& to = action->target;
    int cls = action->kickClass;
    switch (action->launchKind) {
    case LAUNCH_PASS:
        ball_launchpass(p, &rec);
        break;
    case LAUNCH_FREE:
        ball_launchvel(p, &to, 0, 0, cls);
        break;
    case LAUNCH_GROUND:
        ball_launchat(p, &to, action->power, cls);
        break;
    case LAUNCH_ARC:
        ball_launcharc(p, &to, action->power, 0, cls);
        break;
    case LAUNCH_LOB:
        ball_launchlob(p, &to, 0, action->loft, action->power, cls);
        break;
    case LAUNCH_CAPPED:
        ball_launchcapped(p, &to, action->power, 0, cls);
        break;
    default:
        kick_launch(p, &rec, action->power, to.y, 0, cls);
        break;
    }
    if (b.owner != p) {
        ball_setowner(p, 0);
        ball_clearowner(p);
    }
    // The receiver was noted at preparation and replaces whatever support the team has now. It
    // must be set before the control switch below, which goes to the support.
    if (action->receiver && t) {
        t->support = action->receiver;
        matchstate.restartHelper = action->receiver;
    }
    if (p->controller && t && t->support && !t->support->controller && !t->restartTaker) {
        if (t->humanCount < 2)
            ctl_handover(p, t->support);
        else
            ctl_takefromfarthest(t->support, nullptr);
    }
    msv_AEV_kicksfx(p);
    msv_AEV_kickcomment(p, cls);
    // The kicker's own think countdown: the match clock's countdown is the
    // restarts' (no offside straight after a throw-in or corner), and a
    // kick that set it would keep every pass from being judged offside.
    if (matchstate.tickPlayer == p)
        p->thinkDelay = CONTACT_COUNTDOWN;
    if (b.dribbler == p)
        b.dribbler = nullptr;
    action->flags = (action->flags & ~(BACT_PENDING | BACT_PREPARED)) | BACT_PERFORMED;
    return 1;
}

// Gives the angle range of the prepared sector around the motion's facing, as two wrapped angles
// with the smaller first. Sector 1 on the negative side with facing 100 gives -96 to 15. For
// sector 4 the outputs are left untouched.
void bact_contactsector(const BallAction* action, Angle* from, Angle* to)
{
    static const int32_t Lo[4] = {-82, 85, 199, 381};
    static const int32_t Hi[4] = {82, 196, 381, -381};
    if (action->sector > 3)
        return;
    int32_t lo = Lo[action->sector], hi = Hi[action->sector];
    if (action->flags & BACT_NEGSIDE) {
        lo = -lo;
        hi = -hi;
    }
    Angle a = fx_anglewrap(action->motionFacing + lo);
    Angle c = fx_anglewrap(action->motionFacing + hi);
    *from = a < c ? a : c;
    *to = a < c ? c : a;
}

const KickProfile* bact_chooseprofile(Angle facing, int header, int32_t height, int lob, uint32_t modeBits,
                                      int32_t dx, int32_t dz)
{
    static const uint8_t NoLob[18] = {4, 4, 1, 1, 3, 2, 5, 5, 1, 1, 3, 2, 6, 6, 1, 1, 3, 2};
    static const uint8_t WithLob[18] = {7, 7, 7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 9, 8, 9, 8, 9, 8};
    // Bit 0x40 wins over 0x10. Mode 0x10 at height 80 with the target behind gives m 0, h 1, b 1,
    // so row 3: profile 1 without a lob, 7 with one.
    int m = (modeBits & 0x40) ? 2 : !(modeBits & 0x10) ? 1 : 0;
    // A zero offset has no direction and counts as in front.
    int b = (dx || dz) && fx_isbehind(fx_atan2(dx, dz), facing) ? 1 : 0;
    if (header)
        return &kickprofiles[b ? 2 : 3];
    // Matches exactly 0x10 and 0x20 together, and is tested before the lob, which therefore has no
    // effect in this mode.
    if (modeBits == 48)
        return &kickprofiles[b ? 4 : 0];
    int h = height < 76 ? 0 : height < 114 ? 1 : 2;
    int row = (3 * m + h) * 2 + b;
    return &kickprofiles[lob ? WithLob[row] : NoLob[row]];
}

// A turn is 1024 steps, so behind means more than 135 degrees off.
bool fx_isbehind(Angle a, Angle b) { return fx_abs(fx_anglewrap(a - b)) > 384; }

void ball_deflectrandom(PlayerRecord* player)
{
    MatchBall& b = matchball;
    b.flags &= ~BALL_REBOUNDED;
    bool low = b.position.y < 86;
    int32_t a = low ? rnd_match() % 85 : 85;
    int32_t lim = a + (fx_abs(b.velocity.y) >> 9);
    if (lim > 511)
        lim = 511;
    Angle pitchAngle = 0;
    // Guards the modulo: lim can be 0 for a low ball with little vertical speed.
    if (lim) {
        pitchAngle = rnd_match() % lim;
        if (b.position.y < 85 && (rnd_match() & 1))
            pitchAngle = -pitchAngle;
    }
    Fixed speed = fixmul(fixmul(26214, b.horizSpeed), fixcos(pitchAngle)) + (rnd_match() & 0xFFFF);
    Angle dir;
    if (b.velocity.x || b.velocity.z)
        dir = fx_anglewrap(fx_atan2(-b.velocity.x, -b.velocity.z) + (rnd_match() & 511) - 256);
    else
        dir = fx_anglewrap(rnd_match() & 1023);
    FixedPoint v{fixmul(speed, fixsin(dir)), 0, fixmul(speed, fixcos(dir))};
    int32_t playerHeight = player ? player->steer.y : 0;
    // A ball falling from at least 106 above the player's base bounces up at half its vertical
    // speed instead of using the random pitch.
    if (b.velocity.y < 0 && b.position.y >= playerHeight + 106)
        v.y = -b.velocity.y / 2;
    else
        v.y = fixmul(speed, fixsin(pitchAngle));
    if (v.y == 0 && b.position.y >= 9)
        v.y = -12124;
    // Read before the launch, which works on the same ball and may change its flags.
    bool goalComing = (b.flags & BALL_SHOTONGOAL) != 0;
    ball_launchvel(player, &v, 0, 1, 0);
    if (goalComing)
        msv_AEV_deflectcomment(player);
    if (player && player->slot != 0) {
        matchstate.throwInTaker = nullptr;
        matchstate.takerInFocus = nullptr;
    }
}
