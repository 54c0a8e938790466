// Ball-contact moves (see move.h): the move table, the choice of a row, the
// contact state 256 and the outcome at contact.
#include "match/move.h"

#include "match/ball.h"
#include "match/bpath.h"
#include "match/ctl.h"
#include "match/keeper.h"
#include "match/launch.h"
#include "match/match.h"
#include "match/msv.h"
#include "match/pitch.h"
#include "match/plangeom.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/ref.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamof.h"
#include "match/teamq.h"
#include "system/matchset.h"

// Chooses and plays out a player's challenge for the ball or against an opponent. move_initmoves
// must run first, joining the fixed rows with values measured from their sequences. move_try picks
// a target and a row and enters PST_BALLCONTACT; move_tick then steps that state through run-up,
// motion and recovery, with the row and step kept in the player's state words. At contact,
// inmotion wins the ball, knocks it loose or hits the body, and move_resolve settles the victim's
// reaction and the referee's call.
const int32_t RatingMarginTable[MOVE_RATINGS] = {-11, -9, -8, -6, -4, -3, -1, 1, 3, 5, 7, 8, 10, 13, 15, 17, 20, 20, 20, 20};
// Entries must stay above zero, because misjudge uses them as a modulus.
const int32_t RatingSpreadTable[MOVE_RATINGS] = {1, 1, 2, 3, 3, 4, 4, 5, 6, 7, 8, 9, 11, 13, 15, 18, 19, 20, 21, 22};

// findrow searches this array and not Rows, so no row can be chosen properly before move_initmoves
// has filled it.
ContactMove contactmoves[MOVE_ROWS];

namespace {

// The table as built: reactions, sequences, kind, variant, the two chances,
// severity and flags; the measured columns are filled at start-up.
struct RowData {
    uint32_t rough, clean, seqA, seqB;
    // The chances are percentages. A low severity is the harsh end: foulkind treats values under
    // 21 as card offences.
    uint8_t kind, variant, success, foul, severity;
    uint32_t flags;
};
// Four variants for each of the kinds 0 to 2, the variants matching the results of
// move_approachclass. Row 6, for example, is kind 1, variant 2. A success of 0, as in kind 2,
// variant 2, means the contact is never clean.
constexpr RowData Rows[MOVE_ROWS] = {
    {30, 61, 374, 375, 0, 0, 100, 5, 100, 0}, {16, 32, 372, 373, 0, 1, 100, 5, 100, 0},
    {30, 33, 374, 375, 0, 2, 95, 15, 60, 0},  {30, 61, 374, 375, 0, 3, 100, 5, 100, 0},
    {30, 32, 53, 54, 1, 0, 85, 25, 65, 7},    {17, 32, 380, 380, 1, 1, 85, 25, 65, 3},
    {15, 33, 52, 52, 1, 2, 75, 35, 20, 7},    {47, 49, 382, 383, 1, 3, 85, 25, 65, 7},
    {55, 50, 8, 9, 2, 0, 25, 35, 10, 1},      {11, 32, 371, 371, 2, 1, 25, 35, 10, 1},
    {18, 33, 381, 381, 2, 2, 0, 45, 0, 3},    {55, 50, 381, 381, 2, 3, 25, 35, 10, 3},
};

// The knock-away's lead by the team's AI level.
constexpr int32_t KnockLead[3] = {5, 0, -5};

constexpr uint32_t OPT_BOOKINGS = 0x1;
constexpr int32_t COMPUTER_REACH = 96;      // a computer player starts nothing farther from the ball
constexpr int32_t STAND_REACH = 160;        // nor a ball-winning tackle
// Applied only in the random branch of move_choose; the branch that takes the cheaper row has no
// limit.
constexpr int32_t COST_LIMIT = 288;
constexpr int32_t KNOCK_MIN = 32;
constexpr int32_t DISPOSSESSED_TICKS = 480;
constexpr int32_t STATE_ONBALL = 776;


bool validrow(int row) { return row >= 0 && row < MOVE_ROWS; }
int32_t wrapabs(int32_t a) { return fx_abs(fx_anglewrap(a)); }
int32_t octto(const PitchPoint* a, const PitchPoint* b) { return fx_octdist(b->x - a->x, b->z - a->z); }
int32_t exactto(const PitchPoint* a, const PitchPoint* b)
{
    PointDelta d{};
    return fx_vecdist(a, b, &d);
}
Angle angleto(const PitchPoint* a, const PitchPoint* b)
{
    PointDelta d{};
    return fx_diffangle(a, b, &d);
}
const PitchPoint* pos(const PlayerRecord* p) { return loco_pos(&p->steer); }

// A player without ratings counts as 10 in every skill, which gives him a margin of 7 and a spread
// of 8.
uint32_t skill(const PlayerRecord* p, int k) { return p->ratings ? p->ratings->skills[k] : 10; }
// A rating as a table index.
int rated(uint32_t v) { return v < MOVE_RATINGS ? (int)v : MOVE_RATINGS - 1; }
int32_t margin(const PlayerRecord* p) { return RatingMarginTable[rated(skill(p, 8))]; }
int32_t spread(const PlayerRecord* p) { return RatingSpreadTable[rated(skill(p, 10))]; }
uint32_t draw() { return (uint32_t)rnd_match(); }
// A draw reduced modulo a table entry, unsigned: a negative entry leaves it.
uint32_t drawmod(int32_t entry) { return entry ? draw() % (uint32_t)entry : draw(); }

// The result is 0 to 2 and can index KnockLead directly; without a team it is 0.
uint32_t ailevel(const PlayerRecord* p)
{
    uint32_t level = p->team ? p->team->aiLevel[0] : 0;
    return level < 3 ? level : 2;
}
bool sameteam(const PlayerRecord* a, const PlayerRecord* b) { return team_indexof(a) == team_indexof(b); }
bool iskeeper(const PlayerRecord* p) { return p->slot == 0; }

// The row in use: the one move_try chose until the state's first step
// took it over.
int rowof(const PlayerRecord* p)
{
    if (p->state != PST_BALLCONTACT)
        return -1;
    // At step 0 the row is still in the state's argument. Later it has to come from stateWord0,
    // because runup may exchange the row there.
    uint32_t row = p->stateWord1 == 0 ? p->stateArgA : p->stateWord0;
    return row < MOVE_ROWS ? (int)row : -1;
}

int findrow(int kind, int variant)
{
    for (int r = 0; r < MOVE_ROWS; r++)
        if (contactmoves[r].kind == kind && contactmoves[r].variant == variant)
            return r;
    return -1;
}

// The goalkeeper holds the ball: in his hands, or just put down to kick.
bool keeperholds(const PlayerRecord* t)
{
    // Slot 0 is the goalkeeper, and he must own the ball; being near it is not enough.
    if (!t || !iskeeper(t) || matchball.owner != t)
        return false;
    return (matchball.flags & BALL_CONTROLLED) || (t->state == 768 && t->prevState == PST_KEEPERBALL);
}

// +1 when the player's own goal is at +z.
int32_t ownsign(const PlayerRecord* p) { return p->team && p->team->end == 1 ? 1 : -1; }

}  // namespace

// ----------------------------------------------------------------- columns

uint32_t move_cleanreaction(int row) { return validrow(row) ? contactmoves[row].cleanReaction : 0; }
uint32_t move_roughreaction(int row) { return validrow(row) ? contactmoves[row].roughReaction : 0; }
int move_contactheight(int row) { return validrow(row) ? contactmoves[row].contactHeight : 0; }
int move_variant(int row) { return validrow(row) ? contactmoves[row].variant : 0; }
// Gives 0 for an invalid row, which is also a real kind, so a caller that must tell them apart
// checks the row first.
int move_rowkind(int row) { return validrow(row) ? contactmoves[row].kind : 0; }
int move_successchance(int row) { return validrow(row) ? contactmoves[row].successChance : 0; }
int move_foulchance(int row) { return validrow(row) ? contactmoves[row].foulChance : 0; }
int move_severity(int row) { return validrow(row) ? contactmoves[row].severity : 0; }
int move_knocksaway(int row) { return validrow(row) && (contactmoves[row].flags & MOVEF_KNOCKAWAY) ? 1 : 0; }
int move_bumps(int row) { return validrow(row) && (contactmoves[row].flags & MOVEF_BUMP) ? 1 : 0; }
int move_limbdirection(int row) { return validrow(row) && (contactmoves[row].flags & MOVEF_LIMBDIRECTION) ? 1 : 0; }

// A non-zero side picks sequence A, zero picks B.
int move_sequence(int row, int side)
{
    if (!validrow(row))
        return SEQ_NONE;
    return (int)(side ? contactmoves[row].sequenceA : contactmoves[row].sequenceB);
}

int move_kind(const PlayerRecord* player)
{
    int row = rowof(player);
    return row < 0 ? 0 : contactmoves[row].kind;
}

// The row is tested first because move_kind also answers 0 for a player who is not in a move.
int move_iskind0(const PlayerRecord* player) { return rowof(player) >= 0 && move_kind(player) == 0; }
int move_iskind1(const PlayerRecord* player) { return rowof(player) >= 0 && move_kind(player) == 1; }
int move_iskind2(const PlayerRecord* player) { return rowof(player) >= 0 && move_kind(player) == 2; }

// ---------------------------------------------------------------- start-up

void move_initmoves()
{
    for (int r = 0; r < MOVE_ROWS; r++) {
        const RowData& d = Rows[r];
        ContactMove& m = contactmoves[r];
        m = ContactMove{};
        m.roughReaction = d.rough;
        m.cleanReaction = d.clean;
        m.kind = d.kind;
        m.variant = d.variant;
        m.successChance = d.success;
        m.foulChance = d.foul;
        m.severity = d.severity;
        m.flags = d.flags;
        // The table's sequence numbers go through seq_resolve, and the resolved ones are what
        // contactmoves keeps.
        const int a = seq_resolve((int)d.seqA), b = seq_resolve((int)d.seqB);
        int32_t dist = 0, dirA = 0, distB = 0, dirB = 0;
        // Frames, distance and contact height are taken from sequence A alone; B adds only its own
        // direction. A negative frame count or height is stored as 0, so the unsigned frame column
        // cannot wrap.
        const int frames = seq_measure(a, 0, SEQ_CONTACT, 0, 0, &dist, &dirA);
        seq_measure(b, 0, SEQ_CONTACT, 0, 0, &distB, &dirB);
        m.framesToContact = (uint16_t)(frames > 0 ? frames : 0);
        m.runDistance = (uint16_t)dist;
        m.runDirectionA = (int16_t)dirA;
        m.runDirectionB = (int16_t)dirB;
        const int h = seq_contactheight(a, SEQ_CONTACT);
        m.contactHeight = (int16_t)(h > 0 ? h : 0);
        m.sequenceA = (uint32_t)a;
        m.sequenceB = (uint32_t)b;
    }
}

// --------------------------------------------------------------- the choice

void move_predictball(int32_t ticks, PitchPoint* out)
{
    const MatchBall& b = matchball;
    const BallPath& p = b.path;
    const FixedPoint& at = b.positionFx;
    // The flight path applies to a ball nobody owns or dribbles. When it gives no position, the
    // straight-line estimate below is used.
    bool onpath = !b.owner && !b.dribbler;
    if (onpath && bpath_pos(ticks, 1, out))
        return;
    // Widened to 64 bits so the 16.16 product cannot overflow. A start of 10 with velocity 0.5
    // gives 13 after 6 ticks; the height stays at its present value.
    const int64_t t = ticks;
    out->x = (int32_t)((p.startPos.x + t * p.startVel.x) >> 16);
    out->z = (int32_t)((p.startPos.z + t * p.startVel.z) >> 16);
    out->y = at.y >> 16;
}

// Sorts the approach by how far the target's facing lies from the line running from player to
// target. A small angle means coming from behind (100 gives 2), a large one from the front (400
// gives 1), and in between from the side (200 gives 3). Class 0 is checked first: close together
// and moving the same way, but not from behind.
int move_approachclass(PlayerRecord* player, PlayerRecord* target)
{
    if (!target)
        return 1;
    const int32_t a = wrapabs(angleto(pos(player), pos(target)) - target->steer.facing);
    if (a > 128 && wrapabs(player->steer.moveDir - target->steer.moveDir) < 28 && plr_distance(player, target) < 96)
        return 0;
    if (a > 384)
        return 1;
    return a <= 128 ? 2 : 3;
}

// Kind 2 goes for the nearest opponent, with or without the ball. The other kinds need an opponent
// who owns it, so a loose ball or a team-mate's gives null. The run-up and the motion ask again
// each tick, so the target can change during a move.
PlayerRecord* move_target(PlayerRecord* player, int kind)
{
    if (kind == 2)
        return team_nearesttopoint(pos(player), team_opponentsof(player), -1, nullptr);
    PlayerRecord* owner = matchball.owner;
    return owner && !sameteam(owner, player) ? owner : nullptr;
}

// The cost is the distance the player must cover to the point from which the row's sequence B
// would meet the predicted ball.
int32_t move_cost(PlayerRecord* player, PlayerRecord* target, int row, int32_t* distance)
{
    (void)target;
    // An invalid row keeps this largest value, so it fails COST_LIMIT and cannot beat a real row.
    int32_t cost = 0x7FFFFFFF;
    if (validrow(row)) {
        PitchPoint contact{}, approach{};
        move_predictball(contactmoves[row].framesToContact, &contact);
        plan_approachpoint(player, (int)contactmoves[row].sequenceB, &contact, matchball.velocity.x, matchball.velocity.z,
                           pos(player), &approach);
        cost = octto(pos(player), &approach);
    }
    if (distance)
        *distance = cost;
    return cost;
}

// Decides whether a knock-away may be considered at all; move_choose still weighs it against the
// standing tackle. The position tests come first and the rating draws last.
int move_knockallowed(PlayerRecord* player, PlayerRecord* target)
{
    const SteeringBlock& s = player->steer;
    if (s.ballDist < KNOCK_MIN)
        return 0;
    if (!target || (target->team && target->team->breakPlayer))
        return 1;
    const PitchPoint& ball = matchball.position;
    // Multiplying z by this makes the player's own end positive, so the tests below read the same
    // for both teams.
    const int32_t own = ownsign(player);
    const bool apart = wrapabs(s.ballAngle - angleto(pos(player), pos(target))) > 70;
    // With skill 8 and AI level 1 the limit is 12, so 12 draws in 20 make him keen.
    const bool keen = draw() % 20 < skill(player, 8) + 4 * ailevel(player);
    const int32_t eighth = pitchgeom.length / 8;
    const bool deepBall = own * ball.z > eighth;
    const bool farBall = -own * ball.z > eighth;
    // Matches the box at either end; the sign of own * s.z below tells whether the player is in
    // his own half.
    const bool inBox = fx_abs(ball.x) < pitchgeom.boxHalfWidth && fx_abs(ball.z) > pitchgeom.boxLine;
    const bool inGoalBand = inBox && fx_abs(ball.x) < 228;
    // The player is more than 64 nearer his own goal line than the ball.
    const bool goalSide = own * (s.z - ball.z) > 64;
    if (inBox) {
        if (own * s.z > 0)
            return (apart && goalSide) || (apart && !inGoalBand && fx_abs(s.x) < fx_abs(ball.x));
        return (apart && inGoalBand && goalSide) || keen;
    }
    if (deepBall && apart && fx_abs(ball.z) > pitchgeom.halfWidth)
        return 1;
    // The deepest player has been passed and the ball is getting farther from him, so he may try
    // anything.
    if (player->team && player->team->deepestPlayer == player && !goalSide && s.ballDist > s.prevBallDist)
        return 1;
    // As an unsigned value a negative margin becomes huge and fails both tests below, so the
    // function ends with 0. With margin 7 the first test passes for 12 of the 15 remainders.
    const uint32_t m = (uint32_t)margin(player);
    if (m < draw() % 15 + 5)
        return 1;
    if (m <= draw() % 15 && apart) {
        const uint32_t r = draw();
        return keen || (deepBall && (r & 31) < 20) || (farBall && (r & 31) < 10);
    }
    return 0;
}

// Kinds 0 to 2 look up the row for the present approach; kind 3 chooses between a standing tackle
// (kind 0) and a knock-away (kind 1). The result is -1 when nothing fits. The reach limit at the
// top does not bind a player with a controller.
int move_choose(PlayerRecord* player, PlayerRecord* target, int kind)
{
    const int32_t ballDist = player->steer.ballDist;
    if (!player->controller && ballDist > COMPUTER_REACH)
        return -1;
    // Without a target the ball's owner, whichever side he is on, sets the variant; with no owner
    // it is 1.
    PlayerRecord* against = target ? target : matchball.owner;
    const int variant = against ? move_approachclass(player, against) : 1;
    if (kind >= 0 && kind <= 2)
        return findrow(kind, variant);
    if (kind != 3)
        return -1;

    int stand = -1;
    if (ballDist <= STAND_REACH) {
        const int32_t held = (int32_t)((uint32_t)matchclock.totalTicks - matchball.possessionTick);
        const bool exposed = player->line == 2 || player->roleSlot == 1 || held < 121;
        const bool covered = player->team && player->team->goalSideCount > 2;
        // A standing tackle from behind is left out when the player is exposed and more than two
        // team-mates are counted goal side.
        if (!(variant == 2 && exposed && covered))
            stand = findrow(0, variant);
    }
    const int knock = move_knockallowed(player, target) ? findrow(1, variant) : -1;
    if (stand < 0 && knock < 0)
        return -1;

    // Either row may be -1 here; move_cost then returns its largest value and the comparisons
    // still work.
    const int32_t standCost = move_cost(player, against, stand, nullptr);
    const int32_t knockCost = move_cost(player, against, knock, nullptr);
    int row;
    // The draw is 0 to 15, so margin 7 takes this branch half the time, a negative margin takes it
    // every time, and 15 or more never does. Here the knock-away comes first, even when the tackle
    // is cheaper.
    if ((int32_t)(draw() & 15) > margin(player)) {
        row = knockCost < COST_LIMIT ? knock : standCost < COST_LIMIT ? stand : -1;
    } else {
        // Otherwise the cheaper row is used, and a tie goes to the standing tackle.
        row = stand >= 0 && standCost <= knockCost ? stand : knock;
    }
    // These two overrides come last on purpose of order: a level 0 computer player has just the
    // knock-away, and against a standing opponent the second line replaces even that. Either can
    // leave -1, meaning no move.
    if (!player->controller && ailevel(player) == 0)
        row = knock;
    if (against && against->steer.speed == 0)
        row = stand;
    return row;
}

// Starts a move only in open play, for an interruptible, unhurt player who does not own the ball
// and is not already in a move.
void move_try(PlayerRecord* player, int kind)
{
    const MatchBall& b = matchball;
    const bool limping = player->ratings && (player->ratings->status & RATE_LIMPING);
    if (b.owner == player || matchstate.phase != PHASE_OPENPLAY || situationstate.situation == SIT_FOUL ||
        !(player->flags & PLF_INTERRUPTIBLE) || limping || rowof(player) >= 0)
        return;
    PlayerRecord* target = move_target(player, kind);
    const int row = move_choose(player, target, kind);
    if (row < 0)
        return;
    // Lets 65 of 128 values through. The row has been chosen by now, so its draws are spent even
    // when nothing starts.
    if ((draw() & 127) < 63)
        return;
    pst_set(player, PST_BALLCONTACT, 0, 0, (uint32_t)row, 0);
}

// ----------------------------------------------------------- the contact state

namespace {

// STEP_ENTRY must stay 0, because rowof compares stateWord1 with 0 to know where the row is kept.
enum : uint32_t { STEP_ENTRY = 0, STEP_RUNUP = 1, STEP_MOTION = 2, STEP_RECOVER = 3 };

// Clearing stateTicks makes the count run from the start of the step.
void tostep(PlayerRecord* p, uint32_t step)
{
    p->stateWord1 = step;
    p->stateTicks = 0;
}

// The target's own skill move beats this kind of move.
bool immune(PlayerRecord* target, PlayerRecord* mover) { return pst_skillbeatstackle(target, mover) != 0; }

// The aim may be misjudged: the contact point moved off the ball.
void misjudge(PlayerRecord* p, PlayerRecord* target, int kind, PitchPoint* contact)
{
    const Angle toContact = angleto(pos(p), contact);
    const Angle tba = target->steer.ballAngle;
    int32_t sk = (int32_t)skill(p, 5);
    // The skill is halved when the contact point and the target both lie along the target's own
    // line to the ball, and set to 16 at middling angles; beyond those it stays as rated.
    const int32_t off = wrapabs(toContact - tba);
    if (off < 114 && wrapabs(plr_angleto(p, target) - tba) < 114)
        sk /= 2;
    else if (off < 412)
        sk = 16;
    if (kind == 0)
        sk += 4;
    sk -= (int32_t)(draw() % (uint32_t)spread(target));
    const uint32_t level = ailevel(p);
    if (level == 0)
        sk >>= 2;
    else if (level == 1)
        sk >>= 1;
    // The aim holds when v is below sk. With sk at 7 after the reductions, margin 7 and a
    // remainder of 4, v is 11 and the aim is off. Against a standing target the point is kept
    // whatever the draw.
    const uint32_t v = 15u - drawmod(margin(p));
    if (v < (uint32_t)sk || target->steer.speed == 0)
        return;
    // A near point is replaced by one 64 ahead of the player, along his facing when slow and his
    // movement otherwise. A far one is pushed 56 beyond the contact on the same line. The height
    // is not touched.
    if (octto(pos(p), contact) < 64) {
        const bool slow = (p->steer.speed >> 16) < plr_speedband(p);
        PitchPoint out = *pos(p);
        fx_projectfrom(pos(p), 64, slow ? p->steer.facing : p->steer.moveDir, &out);
        contact->x = out.x, contact->z = out.z;
    } else {
        PitchPoint out = *contact;
        fx_projectfrom(contact, 56, toContact, &out);
        contact->x = out.x, contact->z = out.z;
    }
}

// Runs once a tick until the motion can start. It measures the sequence, predicts the contact, and
// then either steers toward the approach point and returns, gives up, or plays the motion and goes
// to STEP_MOTION.
void runup(PlayerRecord* p)
{
    MatchBall& b = matchball;
    const int kind = move_kind(p);
    PlayerRecord* target = move_target(p, kind);
    msv_AEV_tacklebegin(p, target);
    const bool mateOwns = b.owner && b.owner != p && sameteam(b.owner, p);

    int row = (int)p->stateWord0;
    int side;
    if (!target) {
        side = plan_sideof(p, &b.position);
    } else {
        // The same kind is asked for again, so the variant follows the changing angle. On -1 the
        // earlier row stays in use.
        const int again = move_choose(p, target, kind);
        if (again >= 0)
            row = again;
        p->stateWord0 = (uint32_t)row;
        side = plan_sideof(p, pos(target));
    }
    const int seq = move_sequence(row, side);
    int32_t runDist = 0, runDir = 0;
    const int frames = seq_measure(seq, 0, SEQ_CONTACT, 0, 0, &runDist, &runDir);
    // A motion without a contact mark cannot make the move.
    if (frames < 0) {
        pst_reset(p);
        return;
    }

    PitchPoint contact{};
    move_predictball(frames, &contact);
    if (target)
        misjudge(p, target, kind, &contact);

    PitchPoint approach{}, object = contact;
    if (!target) {
        plan_approachpoint(p, seq, &contact, b.velocity.x, b.velocity.z, pos(p), &approach);
    } else if (kind == 2) {
        // Kind 2 is aimed at the man, so it uses where he will be when the motion reaches contact.
        plan_predictplayer(target, frames, &object);
        plan_approachpoint(p, seq, &object, target->steer.velX, target->steer.velZ, pos(p), &approach);
    } else {
        // Close to the target the ball's present position replaces the predicted and possibly
        // misjudged one.
        if (octto(pos(p), pos(target)) <= 48)
            object = b.position;
        plan_approachpoint(p, seq, &object, b.velocity.x, b.velocity.z, pos(p), &approach);
    }

    // Kind 1 skips this chase and starts its motion at once.
    if (kind == 0 || kind == 2) {
        const uint32_t level = ailevel(p);
        // Ticks allowed for the chase: 45, 30 or 15 for AI levels 0, 1 and 2.
        const uint32_t limit = level == 0 ? 45 : level == 2 ? 15 : 30;
        if (p->stateTicks < limit && !mateOwns) {
            const int32_t d1 = exactto(pos(p), &approach), d2 = exactto(pos(p), &object);
            const int32_t d3 = exactto(&approach, &object);
            // Keeps running while the approach point is more than 23 away and either lies no
            // farther from the object than the player does, or the sequence's own run would fall
            // short. With 40 to go, 50 from approach to object and 90 from player to object, he
            // runs on.
            if (d1 > 23 && (d3 <= d2 || runDist < d2)) {
                PitchPoint aim = approach;
                if (d1 > 80) {
                    const Fixed speed = (p->steer.baseSpeed + p->steer.speed) / 2;
                    pst_interceptpoint(pos(p), speed, &aim);
                }
                pitch_clamp(&aim);
                plan_steerto(p, &aim);
                loco_stopat(&p->steer, &aim);
                pst_startsprint(p);
                return;
            }
        } else if (p->stateTicks >= limit && p->steer.targetDist > 479) {
            // Time is up and the goal of the run is still far off. When it is nearer, the motion
            // below starts even though the limit has passed.
            pst_reset(p);
            return;
        }
    }

    int32_t lead = frames;
    if (kind == 1) {
        // For a motion with 12 frames to contact the lead is 21 at AI level 0 and 51 at level 2.
        lead = (frames - KnockLead[ailevel(p)]) * 3;
        lead = lead > 0 ? lead : 0;
    }
    PitchPoint root = *pos(p);
    Angle facing = p->steer.facing;
    plan_runpoint(p, &approach, &object, lead, &root, &facing);
    // runDir is the sequence's travel direction relative to its heading; taking it off makes the
    // travel follow the planned facing.
    seq_play(&p->motion, seq, nullptr, fx_anglewrap(facing - runDir));
    match_addslice(frames);
    // Spreads the gap between the player and the planned root over the frames up to contact, so he
    // arrives as the contact does.
    seq_slide(&p->motion, root.x - p->steer.x, root.z - p->steer.z, frames);
    if (move_bumps(row)) {
        msv_AEV_tacklemarkb();
        msv_AEV_bumpsfx(pos(p));
    }
    tostep(p, STEP_MOTION);
}

// The ball knocked loose from the target, a short way off.
void knockaway(PlayerRecord* p, PlayerRecord* target, int row, const PitchPoint* object)
{
    MatchBall& b = matchball;
    if (target) {
        move_resolve(p, target, object);
        ball_clearowner(target);
        if (b.dribbler == target)
            b.dribbler = nullptr;
    }
    // Scatter shrinks with skill: 15 gives roll 5 and up to 32 of extra distance, 20 or more gives
    // none. The value has to stay at least 1, as it is a modulus.
    const int32_t roll = (int32_t)skill(p, 10) < 20 ? 20 - (int32_t)skill(p, 10) : 1;
    Angle dir;
    int32_t dist;
    if (!move_limbdirection(row)) {
        PitchPoint predicted{};
        seq_contactpredict(&p->motion, &predicted);
        dir = angleto(pos(p), &predicted);
        dist = octto(pos(p), &predicted) + 48 + 8 * (int32_t)(draw() % (uint32_t)roll);
    } else {
        int8_t vx = 0, vy = 0, vz = 0;
        seq_contactvelocity(seq_playing(&p->motion), 0, &vx, &vy, &vz);
        // The limb's velocity is relative to the motion, so the heading the motion started with is
        // added.
        dir = fx_anglewrap(fx_atan2(vx, vz) + p->motion.startHeading);
        dist = 112 + 8 * (int32_t)(draw() % (uint32_t)roll);
    }
    // Catches an owner who is not the target, such as a team-mate when there is no target.
    if (b.owner)
        ball_clearowner(b.owner);
    // The ball is put on the ground with no velocity before the launch, so the knock starts from
    // height 0.
    PitchPoint at{b.position.x, 0, b.position.z};
    ball_place(&at, 0, 0);
    PitchPoint to = at;
    fx_projectfrom(&at, dist, dir, &to);
    ball_launchat(p, &to, 60, 0);
    msv_AEV_tacklestage(1);
}

// Checked each tick while the motion plays: it waits, finds contact, or passes the contact mark
// without one. Apart from waiting, all outcomes lead to STEP_RECOVER.
void inmotion(PlayerRecord* p)
{
    MatchBall& b = matchball;
    const int row = (int)p->stateWord0;
    const int kind = move_kind(p);
    PlayerRecord* target = move_target(p, kind);
    if (matchstate.phase != PHASE_OPENPLAY || (target && (target->state == 772 || target->state == 779))) {
        tostep(p, STEP_RECOVER);
        return;
    }
    if ((target && immune(target, p)) || (p->motion.seqFlags & SEQF_RUNCYCLE)) {
        msv_AEV_tackleend();
        tostep(p, STEP_RECOVER);
        return;
    }
    PitchPoint cp{};
    seq_contactpoint(&p->motion, &cp);
    const bool holds = keeperholds(target);
    // A knock-away at a goalkeeper who holds the ball becomes a challenge on his body, since the
    // ball cannot be played.
    const bool body = kind == 2 || (kind == 1 && holds);
    const PitchPoint object = body && target ? *pos(target) : b.position;

    bool contact = false;
    if (!body) {
        if (plan_incontact(p)) {
            if (kind != 0 || !target) {
                contact = true;
            } else if (!p->thinkDelay) {
                // Marks the roll as used, so a standing tackle gets one try per motion however
                // many ticks it stays in contact; recover clears it.
                p->thinkDelay = 1;
                const uint32_t view = PV_byte(p->view, 36);
                const bool fresh = matchclock.totalTicks > p->dispossessedUntil;
                // A player not recently dispossessed starts from 20 to 94, and with a view of 0
                // succeeds on 50 of 75 remainders. Otherwise he starts from 0 to 19 and needs a
                // view of at least 9 to reach 45.
                const uint32_t roll = (fresh ? draw() % 75 + 20 : draw() % 20) + 3 * view;
                if (roll >= 45) {
                    contact = true;
                    // Puts the loser on the weaker roll above if he tries to win the ball back
                    // during this time.
                    target->dispossessedUntil = matchclock.totalTicks + DISPOSSESSED_TICKS;
                }
            }
        }
    } else if (target && exactto(&cp, pos(target)) <= 48 && plan_incontact(p)) {
        contact = true;
    }

    if (!contact || (kind == 0 && holds)) {
        // The contact mark has passed without a hit, so the rest of the motion cannot win
        // anything.
        if (seq_channeltime(&p->motion) >= seq_contactmark(&p->motion))
            tostep(p, STEP_RECOVER);
        return;
    }
    if (!body) {
        // A goalkeeper holding the ball does not get this far. Skill 5 keeps the ball on 6 draws
        // in 20; failing that, or with a knock-away row, it is knocked loose.
        if (!move_knocksaway(row) && draw() % 20 <= skill(p, 5)) {
            if (target)
                move_resolve(p, target, &object);
            // At the feet: close control is a goalkeeper's ball in his
            // hands, which nobody challenges, even outside his box.
            ball_setowner(p, 0);
            b.dribbler = p;
            msv_AEV_tacklestage(2);
        } else {
            knockaway(p, target, row, &object);
        }
        tostep(p, STEP_RECOVER);
        return;
    }
    if (target) {
        move_resolve(p, target, &object);
        if (target->controller && target->team)
            target->team->commandWord = 0;
    }
    msv_AEV_tackleend();
    tostep(p, STEP_RECOVER);
}

// Waits for the motion to return to the run cycle, then goes by who has the ball. Owning it leads
// to the on-ball state, a loose ball to a plain reset, and both count as a tackle won. If someone
// else has it, the state is just reset.
void recover(PlayerRecord* p)
{
    p->thinkDelay = 0;
    if (!(p->motion.seqFlags & SEQF_RUNCYCLE))
        return;
    PlayerRecord* owner = matchball.owner;
    if (owner == p) {
        ctl_takefromfarthest(p, nullptr);
        pst_set(p, STATE_ONBALL, 0, 0, 0, 0);
        if (p->ratings)
            p->ratings->tacklesWon++;
    } else if (!owner) {
        ctl_takefromfarthest(p, nullptr);
        pst_reset(p);
        if (p->ratings)
            p->ratings->tacklesWon++;
    } else {
        pst_reset(p);
    }
}

}  // namespace

// Advances the contact state by one tick. Entry goes straight into the run-up on the same tick,
// and an unknown step resets the player.
void move_tick(PlayerRecord* player)
{
    switch (player->stateWord1) {
    case STEP_ENTRY:
        player->stateTicks = 0;
        // The row must be stored before stateWord1 leaves 0, because from then on rowof reads it
        // here; runup relies on that through move_kind.
        player->stateWord0 = player->stateArgA < MOVE_ROWS ? player->stateArgA : 0;
        player->stateWord1 = STEP_RUNUP;
        player->thinkDelay = 0;
        if (player->ratings)
            player->ratings->tackles++;
        runup(player);
        break;
    case STEP_RUNUP:
        runup(player);
        break;
    case STEP_MOTION:
        inmotion(player);
        break;
    case STEP_RECOVER:
        recover(player);
        break;
    default:
        pst_reset(player);
        break;
    }
}

// ------------------------------------------------------------- the outcome

namespace {

// The referee's offence kind for a tackle of the given severity; counts the
// mover's fouls in `count` where the rules say so.
uint32_t foulkind(bool clean, uint32_t severity, uint16_t* count)
{
    // Severity must not exceed 100, or the modulus would reach zero. At 100 u is 0; at 20 it
    // ranges over 0 to 80, so a higher severity makes u < S more likely.
    const uint32_t u = ((uint32_t)rnd_match() + 1) % (101 - severity);
    const uint32_t S = (uint32_t)matchsettings.refstrictness;
    const bool bookings = matchsettings.optionbits & OPT_BOOKINGS;
    const uint32_t c = *count;
    uint32_t kind;
    bool counted;
    if (bookings && (severity < 21 || (c >= 3 && !clean))) {
        // Against strictness 8 and severity 20, the 8 lowest of 81 remainders mean a sending-off
        // and the rest a booking.
        kind = u < S ? FOUL_SENDINGOFF : FOUL_BOOKING;
        counted = kind == FOUL_BOOKING;
    } else if (bookings && c >= 1 && !clean) {
        kind = S < u ? FOUL_BOOKING : FOUL_BAD;
        counted = kind == FOUL_BAD;
    } else if (bookings && c >= 1) {
        kind = S < u ? FOUL_NOCARD : FOUL_NONE;
        counted = kind == FOUL_NOCARD;
    } else {
        kind = !clean && u < S ? FOUL_NOCARD : FOUL_NONE;
        // Here a rough tackle is counted even when the referee lets it go, whereas the branches
        // above count it only for one of their two results.
        counted = !clean;
    }
    if (counted)
        ++*count;
    return kind;
}

}  // namespace

// Settles a contact in order: reaction, foul roll, the referee's call, then the victim's state.
// The mover must still be in the contact state, since his row is read from it.
void move_resolve(PlayerRecord* mover, PlayerRecord* victim, const PitchPoint* point)
{
    if (matchstate.phase != PHASE_OPENPLAY || !victim)
        return;
    victim->thinkDelay = 0;
    const bool holds = keeperholds(victim);
    // A victim more than 80 from the contact point is left alone, unless he is a goalkeeper
    // holding the ball.
    if (!holds && octto(pos(victim), point) > 80)
        return;
    const int row = rowof(mover);
    if (row < 0)
        return;
    const ContactMove& m = contactmoves[row];

    // With a half length of 5, a severity of 65 becomes 70, and 100 becomes 105 and is cut to 100,
    // as foulkind requires.
    uint32_t severity = (uint8_t)(m.severity + 10 - matchsettings.halflength);
    if (severity > 99)
        severity = 100;
    const bool clean = draw() % 100 < m.successChance;
    const uint32_t reaction = clean ? m.cleanReaction : m.roughReaction;
    // A chance of 0 for a clean contact makes the foul test below fail for any draw.
    const uint32_t foulChance = clean ? 0 : m.foulChance;
    msv_AEV_tackleoutcome(clean ? 1 : 2);
    if (reaction == 0xFFFFFFFFu)
        return;

    int foul = 0;
    if (!iskeeper(victim)) {
        const PlayerRatings* r = victim->ratings;
        const int32_t range = r ? ShotRange[rated(r->shootingRange)] : 0;
        const int32_t speed = r ? r->speedRating : 0;
        // A larger value makes a foul less likely. Half length 10, range 10, spread 8 and speed 12
        // give 105, so a foul chance of 25 passes on 25 of 105 remainders. It is held at 1 or more
        // because it is a modulus.
        int32_t mod = 2 * matchsettings.halflength + 100 - range / 2 - spread(victim) / 2 - speed / 2;
        mod = mod > 0 ? mod : 1;
        foul = draw() % (uint32_t)mod < foulChance;
    }
    const int strength = foul ? 5 : 4;
    plan_rumble(mover, strength, plr_angleto(mover, victim));
    plan_rumble(victim, strength, plr_angleto(victim, mover));

    // Gives foulkind somewhere to count for a mover without ratings; the count is then dropped.
    uint16_t spare = 0;
    uint16_t* count = mover->ratings ? &mover->ratings->fouls : &spare;
    uint32_t kind = foulkind(clean, severity, count);
    if (matchsettings.matchtype == MATCHTYPE_TRAINING && iskeeper(victim))
        kind = FOUL_NONE;
    if (holds) {
        // Comes after the training exemption and so overrides it. The ball is dropped and the foul
        // flag cleared, which sends the victim to state 129.
        kind = FOUL_SENDINGOFF;
        msv_AEV_tackleoutcome(0);
        ball_drop();
        foul = 0;
    }
    if (m.variant == 2)
        msv_AEV_tacklemarka();
    // Runs last, so a goalkeeper who commits the offence gets no card in any of the cases above.
    if (iskeeper(mover) && (kind == FOUL_BAD || kind == FOUL_SENDINGOFF || kind == FOUL_BOOKING))
        kind = FOUL_NOCARD;
    ref_callfoul(kind, mover, victim, pos(victim), foul);

    const Angle fall = keeper_fallangle(mover, victim, m.contactHeight);
    pst_set(victim, foul ? 128 : 129, 0, 0, reaction, (uint32_t)fall);
    // The referee is sent for only when the recorded foul is against this victim, and is given the
    // side opposing the offender.
    if (foulrecord.offender && foulrecord.victim == victim && refentry)
        refentry(REF_FOUL, 1 - team_sideof(foulrecord.offender));
    msv_AEV_tacklesfx(pos(mover));
}
