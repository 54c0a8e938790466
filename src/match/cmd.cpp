// Controller commands: the command table, the dispatcher and its queue
// rule, the shared kick, turn, tap and charge steps, the call for a pass,
// the restart and set-piece kicks, and the heads-up values.
#include "match/cmd.h"

#include "match/ball.h"
#include "match/bact.h"
#include "match/ctl.h"
#include "match/kick.h"
#include "match/loco.h"
#include "match/match.h"
#include "match/move.h"
#include "match/pitch.h"
#include "match/plan.h"
#include "match/plr.h"
#include "match/pst.h"
#include "match/rnd.h"
#include "match/seq.h"
#include "match/setp.h"
#include "match/squad.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamai.h"
#include "match/teamof.h"
#include "match/teamq.h"
#include "system/matchset.h"

namespace {

// States the commands start.
enum : uint32_t {
    ST_KICK = 768,
    ST_MEETPASS = 770,
    ST_HEADER = 771,
    ST_CHASE = 777,
    ST_INTERCEPT = 778,
    ST_KNOCKON = 780,
    ST_TURN = 781,
    ST_FALL = 130,
    ST_PICKUP = 520
};

constexpr int32_t KICK_REACH = 160;     // a loose ball nearer than this is left alone
constexpr uint32_t OPT_NOGAUGE = 0x40;

TeamRecord* T(const PlayerRecord* p) { return p->team; }

bool openplay() { return matchstate.phase == PHASE_OPENPLAY; }
bool interruptible(const PlayerRecord* p) { return p->flags & PLF_INTERRUPTIBLE; }
bool busy(const PlayerRecord* p) { return p->motion.seqFlags & SEQF_FLAG4; }
bool owns(const PlayerRecord* p) { return matchball.owner == p; }
// End 0 attacks toward positive z (0 != 1 when z >= 0) and end 1 toward negative z; z = 0 itself
// counts as the attacking half for end 0.
bool attackinghalf(const PlayerRecord* p) { return T(p)->end != (uint32_t)(p->steer.z >= 0); }
bool takerB(const PlayerRecord* p) { return matchstate.setPieceTakerB == p; }
bool intercepting(const PlayerRecord* p) { return p->state == ST_INTERCEPT || p->state == ST_HEADER; }
void setstate(PlayerRecord* p, uint32_t id, int force = 0) { pst_set(p, id, 0, force, 0, 0); }

// Away from the shooting zone in the attacking half a shot goes long.  The
// zone test draws a random number, so the order of the tests is kept.
bool longrange(PlayerRecord* p)
{
    const ControllerRecord* c = p->controller;
    return attackinghalf(p) && !pitch_inshotzonernd(p) && !T(p)->restartTaker &&
           (!c || (c->options & CTLO_SHOTATGOAL));
}

// A kick of kind k: at once with the ball, or by intercepting a loose ball
// that is not at his feet.
void kick(PlayerRecord* p, int k)
{
    if (!openplay() || !interruptible(p))
        return;
    if (owns(p)) {
        ball_setowner(p, 0);
        kick_perform(p, k, matchball.position.y);
        setstate(p, ST_KICK);
    } else if (!matchball.owner && p->steer.ballDist > KICK_REACH) {
        // The kind waits in intent while he goes for the ball; a ball owned by someone else leaves
        // the command without effect.
        p->intent = (int16_t)k;
        setstate(p, ST_INTERCEPT);
    }
}

void turn(PlayerRecord* p, int m)
{
    // For this state intent carries a motion number, not a kick kind as in kick().
    p->intent = (int16_t)m;
    setstate(p, ST_TURN);
}

// The first motion with the right aim button held, else the second.
void turnby(PlayerRecord* p, int right, int other)
{
    turn(p, p->controller && (p->controller->command & BTN_AIMRIGHT) ? right : other);
}

void tap(PlayerRecord* p, int32_t length, int32_t power, int motionClass, Angle along)
{
    PolarVector v;
    fx_polar4(length, along, &v);
    const PointDelta rec{length, v.x, v.z, along};
    bact_kickto(&p->action, &rec, 0, nullptr, power, -1, 0, 12, motionClass, 0, 0);
    if (owns(p))
        matchball.dribbler = p;
    setstate(p, ST_KICK);
}

void charge(PlayerRecord* p)
{
    // This flag also switches commands 55 and 56 from turning to charging, see chargeorturn. The
    // gauge belongs to the side, not the player, and rises by 7 per call up to 100: 98 becomes
    // 100, and from 0 it takes 15 calls.
    kickCharging = 1;
    int32_t& g = kickGauge[team_sideof(p)];
    if (g < 100)
        g = g + 7 > 100 ? 100 : g + 7 < 0 ? 0 : g + 7;
}

// The goalkeeper holding the ball as the set piece's first taker: a
// human's call switches away instead.  True when the command ends here.
bool keeperrule(PlayerRecord* p)
{
    const PlayerRecord* a = matchstate.setPieceTakerA;
    if (!a || a->state != PST_KEEPERBALL || !owns(a))
        return false;
    if (owns(p) || (!openplay() && takerB(p)))
        return true;
    pst_autoswitch(p, 1);
    return true;
}

// The team-mate nearest the point takes over; null ends the command.
PlayerRecord* nearest(PlayerRecord* p, const PitchPoint* point)
{
    PlayerRecord* q = team_nearestto(point, T(p), (int)p->roleSlot, 1);
    if (!q)
        return nullptr;
    // Control moves before the last test, so the command can end with null and still have changed
    // which player is controlled.
    if (q != p)
        ctl_handover(p, q);
    return intercepting(q) ? nullptr : q;
}

void hold(ControllerRecord* c, int id, const GestureRecord* g);

// Heads the high ball (ids 11 to 13).
void header(PlayerRecord* p, int intent)
{
    PlayerRecord* q = nearest(p, &matchball.landingPoint);
    if (!q || busy(q))
        return;
    q->intent = (int16_t)intent;
    setstate(q, ST_HEADER);
}

// Meets the cross at its head point (ids 17 to 19).
void meetcross(PlayerRecord* p, int id, int kind)
{
    PlayerRecord* q = nearest(p, &matchball.headCrossPoint);
    if (!q)
        return;
    // The same id is queued on q's own controller, which nearest() may have just given him, so the
    // command is not lost; a busy player without a controller drops it.
    if (busy(q)) {
        if (q->controller)
            hold(q->controller, id, nullptr);
        return;
    }
    q->intent = (int16_t)kind;
    kick_perform(q, kind, 85);
    q->action.deferredKind = kind;
    setstate(q, ST_INTERCEPT, 1);
}

bool setpieceowner(const PlayerRecord* p)
{
    // The aim word must be non-zero, and a set-piece kick clears it, so a second press cannot kick
    // again until a new aim is set.
    return owns(p) && matchstate.setPieceAimWord && matchstate.setPieceMode == 1;
}

// A pass just played by a team-mate is not called for again at once.
bool justpassed(const PlayerRecord* p)
{
    const PlayerRecord* k = matchball.lastKicker;
    // At 9 ticks the call is still refused, at 10 it goes through; the caller's own kick counts
    // too.
    return matchball.ticksSinceLaunch < 10 && k && k->team == T(p);
}

void call(PlayerRecord* p, bool longrule, int far, int near)
{
    cmd_callpass(p, longrule && openplay() && longrange(p) ? far : near);
}

void commandword(PlayerRecord* p, uint32_t w)
{
    if (openplay())
        T(p)->commandWord = w;
}

void setpiececommand(int32_t command, bool clearAim)
{
    matchstate.setPieceCommand = command;
    if (clearAim)
        matchstate.setPieceAimWord = 0;
}

// The set-piece mode step when the player may switch.
void modeswitch(PlayerRecord* p)
{
    uint32_t s = p->state;
    bool taker = s == PST_THROWIN || s == PST_CORNER || s == PST_FREEKICK || s == PST_GOALKICK || s == 395;
    bool second = takerB(p) && matchstate.setPieceMode == 2;
    if (!(taker || second) || (matchstate.setPieceMode == 1 && setpieceaim.powerSource))
        return;
    // The cycle acts on the ball's owner even when the second taker pressed. In mode 1 the test
    // above locks the mode once command 92 has attached a power source.
    if (matchball.owner)
        setp_cyclemode(matchball.owner);
}

// The second taker of mode 2 hands the set piece back.
bool secondtaker(const PlayerRecord* p) { return matchstate.setPieceMode == 2 && takerB(p); }

void marktaker(PlayerRecord* p)
{
    const ControllerRecord* c = p->controller;
    if (c && (c->options & CTLO_RECEIVER)) {
        T(p)->restartTaker = matchball.owner;
        T(p)->commandWord = 0;
    }
}

// The set-piece kicks of mode 1, from the aim's launch values.
using LaunchFn = void (*)(PolarVector*, int32_t*, int32_t*);

void setpiecekick(PlayerRecord* p, int id)
{
    if (!setpieceowner(p))
        return;
    static const LaunchFn launches[4] = {setp_calclaunch, setp_passlaunch, setp_loftlaunch, setp_shotlaunch};
    // Id 91 takes entry 0 and ids 99, 100 and 101 take 1, 2 and 3; another id would index outside
    // the table.
    int which = id == 91 ? 0 : id - 98;
    PolarVector out{};
    int32_t v = 0, e = 0;
    launches[which](&out, &v, &e);
    PointDelta rec{out.length, out.x, out.z, out.angle};
    bool throwin = matchstate.phase == PHASE_THROWIN;
    int kc = 3, mc = 1;
    switch (id) {
    case 91:
    case 100:
        if (throwin) {
            kc = 9;
            mc = 11;
            // Added before the zero test below, so a throw with launch power 0 arrives there as
            // 114 and keeps the throw-in classes 9 and 11.
            v += 114;
        }
        if (v == 0) {
            kc = 2;
            mc = 0;
        }
        if (id == 91 && e == 0)
            e = 1;
        break;
    case 99: {
        if (throwin)
            v += 114;
        PolarVector r;
        // Keeps just the direction of the aim: the length is fixed at 976, and the offset is
        // rebuilt so that all four fields agree.
        Angle a = fx_atan2(rec.dx, rec.dz);
        fx_polar4(976, a, &r);
        rec = PointDelta{976, r.x, r.z, a};
        kc = 2;
        mc = 0;
        if (e == 0)
            e = 1;
        break;
    }
    default:
        if (matchstate.phase == PHASE_FREEKICK) {
            int32_t limit = pitchgeom.length + 100;
            // Limits the offset along z to the pitch length plus 100 either way. When the overhit
            // test below succeeds, the limited offset replaces the aimed one and the distance is
            // worked out again: with a length of 3000, an offset of 3500 becomes 3100.
            int32_t z = matchball.position.z + (rec.dz < -limit ? -limit : rec.dz > limit ? limit : rec.dz);
            int32_t s = 2 * kick_spreadbyrating(p->ratings ? p->ratings->shootingRange : 0);
            PitchPoint target{rec.dx, 0, rec.dz};
            // s + (s >> 2) widens the spread by a quarter, 40 to 50, and v goes in by address, so
            // this call can change the power as well.
            if (kick_overhit(p, &target, &v, s + (s >> 2))) {
                rec.dz = z - matchball.position.z;
                rec.dist = fx_octdist(rec.dx, rec.dz);
            }
        }
        break;
    }
    bact_kickto(&p->action, &rec, 0, nullptr, v, -1, e, kc, mc, 0, 2);
    matchstate.setPieceAimWord = 0;
}

// Receiver selection: the controller passes to the marked receiver while
// the owner keeps the ball.
void selectreceiver(PlayerRecord* p)
{
    const ControllerRecord* c = p->controller;
    if (!c || !(c->options & CTLO_RECEIVER) || !owns(p) || !openplay())
        return;
    // A receiver marked earlier is reused. Otherwise one is looked for along the stick, or along
    // the facing when the stick is centred, since (0, 0) has no direction.
    PlayerRecord* r = matchstate.aimTarget;
    if (!r) {
        Angle dir = c->dirX || c->dirZ ? fx_atan2(c->dirX, c->dirZ) : p->steer.facing;
        r = pst_findreceiver(&matchball.position, p, dir, T(p), 0, 0);
        matchstate.aimTarget = r;
        if (!r)
            return;
    }
    // The ball stays with p while control passes to r; command 44 reverses this from r's side by
    // clearing the mark and handing control back to a team-mate who has the ball.
    T(p)->restartTaker = r;
    T(p)->commandWord = 0;
    ctl_handover(p, r);
}

void nextformation(PlayerRecord* p)
{
    int32_t type = matchsettings.matchtype;
    if (type == MATCHTYPE_TRAINING || type == MATCHTYPE_SHOOTOUT || matchclock.periodKind == PERIOD_SHOOTOUT)
        return;
    TeamRecord* t = T(p);
    t->commandTimer = 120;
    squad_setformation((int)t->index, (t->sheet.currentSheet + 1) % 3);
}

void tactic(PlayerRecord* p, void (*start)(TeamRecord*))
{
    if (!openplay() || matchclock.periodKind == PERIOD_SHOOTOUT)
        return;
    start(T(p));
    T(p)->tacticRequest = p->controller ? (uint32_t)p->controller->index : 0;
}

void callforball(PlayerRecord* p, const GestureRecord* g)
{
    if (!openplay() && takerB(p))
        return;
    if (!owns(p)) {
        // The call goes on just when the switch returns 2 and the ball is loose, and it is then
        // entered for p himself.
        int r = pst_autoswitch(p, 1);
        if (r != 2 || matchball.owner)
            return;
    }
    TeamRecord* t = T(p);
    t->callPlayer = p;
    t->callKind = g && g->gesture == 0 ? 5 : 8;
    t->callTimer = 60;
}

void challenge(PlayerRecord* p)
{
    const PlayerRecord* o = matchball.owner;
    // Slot 0 is the goalkeeper: while he has the ball under control, neither he nor either
    // set-piece taker may challenge, while other players go on to the tests below.
    bool held = o && o->slot == 0 && (matchball.flags & BALL_CONTROLLED);
    if (held && (o == p || matchstate.setPieceTakerA == p || takerB(p)))
        return;
    bool limping = p->ratings && (p->ratings->status & 0x1);
    if (!openplay() || !interruptible(p) || limping)
        return;
    move_try(p, 2);
}

void stopdead(PlayerRecord* p)
{
    SteeringBlock& s = p->steer;
    // 5 << 15 is 2.5 in 16.16. Faster than that he knocks the ball ahead along his facing instead
    // of stopping.
    if (s.speed > (5 << 15)) {
        tap(p, 400, 192, 3, s.facing);
        return;
    }
    s.runSpeed = 0;
    s.moveDir = s.facing;
    s.speed = 0;
    PitchPoint here = *loco_pos(&s);
    // The current position becomes the steering target as well as the stopping point, so an old
    // target does not pull him away again. The stop takes effect even if kick() then refuses.
    plan_steerto(p, &here);
    loco_stopat(&s, &here);
    matchstate.restartHelper = p;
    kick(p, 3);
}

void pickup(PlayerRecord* p)
{
    TeamRecord* t = T(p);
    if (p->slot == 0 && pitch_inbox((int)t->end, loco_pos(&p->steer)) && !t->handlingBarred) {
        // With a controller in the manual slot nothing happens here, and there is no fall through
        // to the tap either.
        ControllerRecord** manual = plan_manualcontrol(t);
        if (!manual || !*manual)
            setstate(p, ST_PICKUP);
        return;
    }
    tap(p, 384, 64, 14, p->steer.moveDir);
}

// 55 and 56: a charge while the gauge fills, else a turn.
void chargeorturn(PlayerRecord* p, int m)
{
    if (!kickCharging) {
        turn(p, m);
        return;
    }
    if (!openplay()) {
        if (owns(p))
            charge(p);
        return;
    }
    // In open play a press outside the attacking half, or without the ball, does nothing; it does
    // not fall back to a turn while kickCharging is set.
    if (owns(p) && attackinghalf(p))
        charge(p);
}

void powercharge(PlayerRecord* p)
{
    if (!owns(p))
        return;
    const ControllerRecord* c = p->controller;
    // longrange stands before the option test, so its random draw does not depend on the option;
    // swapping them would shift later draws.
    if (openplay() && c && (c->command & BTN_AIM) && longrange(p) && (matchsettings.optionbits & OPT_NOGAUGE))
        return;
    charge(p);
}

void changetaker(PlayerRecord* p)
{
    if (matchstate.restartPhase != PHASE_PENALTY || T(p)->playerCount < 3 || matchstate.phase == PHASE_SHOOTOUT)
        return;
    pst_reset(p);
    PlayerRecord* n = pst_nextteammate(p);
    if (n)
        setstate(n, PST_PENALTY, 1);
}

void hold(ControllerRecord* c, int id, const GestureRecord* g)
{
    if (ctl_contextof(c) != 1 && ctl_contextof(c) != 2) {
        // Outside contexts 1 and 2 one command is accepted until queuedWhileBusy is cleared;
        // further ones are dropped.
        if (c->queuedWhileBusy)
            return;
        c->queuedWhileBusy = 1;
    }
    if (c->queueCount < 0 || c->queueCount >= CTL_QUEUE)
        return;
    QueuedCommand& q = c->queue[c->queueCount++];
    q.command = (uint8_t)id;
    // The gesture is copied, so the caller's record need not outlive the wait.
    q.gesture = g ? *g : GestureRecord{};
}

using H = CommandHandler;
// The plus sign turns the lambda into a plain function pointer, which works because it captures
// nothing: a body can use p, g and file-level names. A comma outside parentheses in a body would
// split the macro argument, so declare one variable per statement.
#define CMD(body) +[](PlayerRecord* p, GestureRecord* g) { (void)p, (void)g; body; }

const H nothing = CMD();

}  // namespace

// The position in the table is the command id, so an entry added or removed in the middle shifts
// the later ids. The second value is holdWhileBusy: 1 queues the command while the player is busy,
// 0 runs it at once. Handlers count on a player with a team, which cmd_dispatch has checked, but
// test phase, ownership and controller themselves where they need them.
const CommandEntry CommandTable[CMD_COUNT] = {
    {nothing, 0},
    /* 1 */ {CMD(if (openplay()) kick(p, longrange(p) ? 19 : 4)), 1},
    /* 2 */ {CMD(kick(p, 5)), 1},
    /* 3 */ {CMD(kick(p, 6)), 1},
    /* 4 */ {CMD(if (interruptible(p)) {
                T(p)->callTimer = 0;
                T(p)->callPlayer = nullptr;
                pst_startsprint(p);
            }),
             0},
    /* 5 */ {CMD(kick(p, attackinghalf(p) ? 2 : 18)), 1},
    /* 6 */ {CMD(stopdead(p)), 1},
    /* 7 */ {CMD(if (openplay() && interruptible(p)) setstate(p, ST_KNOCKON)), 0},
    /* 8 */ {CMD(kick(p, longrange(p) ? 20 : 7)), 1},
    /* 9 */ {CMD(kick(p, 8)), 1},
    /* 10 */ {CMD(kick(p, 1)), 1},
    /* 11 */ {CMD(header(p, 12)), 0},
    /* 12 */ {CMD(if (!keeperrule(p)) header(p, 13)), 0},
    /* 13 */ {CMD(if (attackinghalf(p)) header(p, 14)), 0},
    /* 14 */ {CMD(if (intercepting(p)) pst_reset(p)), 0},
    /* 15 */ {CMD(if (!owns(p) && (openplay() || !takerB(p))) pst_autoswitch(p, 1)), 0},
    /* 16 */ {CMD(callforball(p, g)), 0},
    /* 17 */ {CMD(meetcross(p, 17, 10)), 0},
    /* 18 */ {CMD(if (!keeperrule(p)) meetcross(p, 18, 9)), 0},
    /* 19 */ {CMD(if (attackinghalf(p)) meetcross(p, 19, pitch_inanybox(loco_pos(&p->steer)) && (rnd_match() & 1) ? 17 : 11)), 0},
    /* 20 */ {CMD(move_try(p, 1)), 1},
    /* 21 */ {CMD(move_try(p, 0)), 1},
    /* 22 */ {CMD(if (p->controller && (p->controller->command & (BTN_AIMLEFT | BTN_AIMRIGHT))) move_try(p, 2)), 1},
    /* 23 */ {CMD(challenge(p)), 1},
    /* 24 */ {CMD(call(p, true, 19, 4)), 0},
    /* 25 */ {CMD(if (!justpassed(p)) cmd_callpass(p, 5)), 0},
    /* 26 */ {CMD(if (attackinghalf(p)) cmd_callpass(p, 6)), 0},
    /* 27 */ {CMD(cmd_callpass(p, attackinghalf(p) ? 2 : 18)), 0},
    /* 28 */ {CMD(call(p, true, 20, 7)), 0},
    /* 29 */ {CMD(if (!justpassed(p)) cmd_callpass(p, 8)), 0},
    /* 30 */ {CMD(cmd_callpass(p, 1)), 0},
    /* 31 */ {nothing, 0},
    /* 32 */ {nothing, 0},
    /* 33 */ {nothing, 0},
    /* 34 */ {nothing, 0},
    /* 35 */ {CMD(commandword(p, 5)), 1},
    /* 36 */ {CMD(commandword(p, 4)), 1},
    /* 37 */ {CMD(commandword(p, 6)), 1},
    /* 38 */ {CMD(commandword(p, 1)), 1},
    /* 39 */ {CMD(commandword(p, attackinghalf(p) ? 2 : 18)), 1},
    /* 40 */ {CMD(commandword(p, 8)), 1},
    /* 41 */ {CMD(commandword(p, 7)), 1},
    /* 42 */ {CMD(if (!openplay()) return;
                 if (p->controller && (p->controller->options & CTLO_RECEIVER) && owns(p)) {
                     T(p)->restartTaker = p;
                     T(p)->commandWord = 0;
                 } kick(p, 5)),
              1},
    /* 43 */ {CMD(selectreceiver(p)), 0},
    /* 44 */ {CMD(if (T(p)->restartTaker != p) return; T(p)->restartTaker = nullptr;
                 if (matchball.owner && matchball.owner->team == T(p)) ctl_handover(p, matchball.owner)),
              0},
    /* 45 */ {CMD(turn(p, 129)), 0},
    /* 46 */ {CMD(turnby(p, 123, 122)), 0},
    /* 47 */ {CMD(turnby(p, 117, 116)), 0},
    /* 48 */ {CMD(turn(p, 116)), 0},
    /* 49 */ {CMD(turn(p, 117)), 0},
    /* 50 */ {CMD(if (g && g->eventTimer < 30) turn(p, 116)), 0},
    /* 51 */ {CMD(if (g && g->eventTimer < 30) turn(p, 117)), 0},
    /* 52 */ {CMD(turnby(p, 125, 124)), 0},
    /* 53 */ {CMD(turn(p, 124)), 0},
    /* 54 */ {CMD(turn(p, 125)), 0},
    /* 55 */ {CMD(chargeorturn(p, 126)), 0},
    /* 56 */ {CMD(chargeorturn(p, 127)), 0},
    /* 57 */ {CMD(turnby(p, 127, 126)), 0},
    /* 58 */ {CMD(turn(p, 129)), 0},
    /* 59 */ {CMD(p->intent = pst_turnmotion(p, p->controller ? p->controller->command & BTN_AIMLEFT : 0);
                 setstate(p, ST_TURN)),
              0},
    /* 60 */ {CMD(turn(p, 130)), 0},
    /* 61 */ {CMD(turn(p, 130)), 0},
    /* 62 */ {CMD(turn(p, 130)), 0},
    /* 63 */ {CMD(turn(p, 129)), 0},
    /* 64 */ {CMD(setstate(p, ST_FALL)), 0},
    /* 65 */ {CMD(pickup(p)), 0},
    /* 66 */ {CMD(tap(p, 25, 0, 3, p->steer.facing)), 0},
    /* 67 */ {CMD(turn(p, 108)), 0},
    /* 68 */ {CMD(if (owns(p)) matchball.dribbler = p; turn(p, 104)), 0},
    /* 69 */ {CMD(nextformation(p)), 0},
    /* 70 */ {CMD(tactic(p, teamai_starttactic1)), 0},
    /* 71 */ {CMD(tactic(p, teamai_starttactic2)), 0},
    /* 72 */ {CMD(tactic(p, teamai_starttactic3)), 0},
    /* 73 */ {CMD(tactic(p, teamai_starttactic4)), 0},
    /* 74 */ {CMD(setpiececommand(13, false)), 1},
    /* 75 */ {CMD(setpiececommand(12, false)), 1},
    /* 76 */ {CMD(setpiececommand(4, false)), 1},
    /* 77 */ {CMD(setpiececommand(15, false)), 1},
    /* 78 */ {CMD(setpiececommand(14, false)), 1},
    /* 79 */ {CMD(setpiececommand(16, false)), 1},
    /* 80 */ {CMD(setpiececommand(11, false)), 1},
    /* 81 */ {CMD(modeswitch(p)), 0},
    /* 82 */ {CMD(if (secondtaker(p)) pst_autoswitch(p, 1)), 0},
    /* 83 */ {CMD(cmd_restartkick(p, 83)), 1},
    /* 84 */ {CMD(cmd_restartkick(p, 84)), 1},
    /* 85 */ {CMD(cmd_restartkick(p, 85)), 1},
    /* 86 */ {cmd_restartpass, 1},
    /* 87 */ {CMD(if (!secondtaker(p)) {
                 cmd_restartkick(p, 89);
                 return;
             } marktaker(p);
                 pst_autoswitch(p, 1)),
              1},
    /* 88 */ {CMD(if (secondtaker(p)) marktaker(p); cmd_restartkick(p, 86)), 1},
    /* 89 */ {CMD(if (secondtaker(p)) pst_autoswitch(p, 1); else cmd_restartkick(p, 89)), 1},
    /* 90 */ {CMD(if (secondtaker(p)) pst_autoswitch(p, 1); else cmd_restartkick(p, 90)), 1},
    /* 91 */ {CMD(setpiecekick(p, 91)), 1},
    /* 92 */ {CMD(if (g && setpieceowner(p) && !setpieceaim.powerSource) {
                 // Stores the address of the gesture's timer, not its value, so the aim can follow
                 // it as it runs and the gesture record must stay in place for as long as
                 // powerSource is set. The test for an empty powerSource keeps a second press from
                 // restarting the timer.
                 setpieceaim.powerSource = &g->eventTimer;
                 g->eventTimer = 0;
             }),
              1},
    /* 93 */ {CMD(setpiececommand(0, true)), 1},
    /* 94 */ {nothing, 1},
    /* 95 */ {CMD(setpiececommand(4, true)), 1},
    /* 96 */ {CMD(changetaker(p)), 0},
    /* 97 */ {CMD(if (matchstate.setPieceAimWord) {
                 pst_restartapproach(p);
                 kickGauge[team_sideof(p)] = 0;
             }),
              1},
    /* 98 */ {CMD(if (openplay() && !attackinghalf(p)) return; if (owns(p)) charge(p)), 0},
    /* 99 */ {CMD(setpiecekick(p, 99)), 1},
    /* 100 */ {CMD(setpiecekick(p, 100)), 1},
    /* 101 */ {CMD(setpiecekick(p, 101)), 1},
    /* 102 */ {CMD(powercharge(p)), 0},
};

#undef CMD

// Checks id and player, then either queues the command or runs its table entry. Id 0 is refused,
// so the first entry is a placeholder.
void cmd_dispatch(ControllerRecord* record, int id, GestureRecord* gesture)
{
    if (!record || id < 1 || id >= CMD_COUNT)
        return;
    PlayerRecord* p = record->player;
    if (!p || !p->team)
        return;
    const CommandEntry& e = CommandTable[id];
    if (e.holdWhileBusy && busy(p)) {
        hold(record, id, gesture);
        return;
    }
    e.handler(p, gesture);
}

void cmd_callpass(PlayerRecord* p, int kind)
{
    TeamRecord* t = T(p);
    const ControllerRecord* c = p->controller;
    // Candidates in order: the player already called, the team's support player, then the one
    // nearest the landing point; with none, p calls for himself.
    PlayerRecord* q = t->callPlayer ? t->callPlayer : t->support;
    if (!q)
        q = team_nearestto(&matchball.landingPoint, t, (int)p->roleSlot, 1);
    if (q && q != p)
        ctl_handover(p, q);
    else
        q = p;
    if (intercepting(q) || busy(q))
        return;
    // c was read before the handover, so this is the controller p had on entry. A repeated call
    // for the same player is refused unless that controller is in context 7.
    if ((!c || ctl_contextof(c) != 7) && t->callPlayer == q)
        return;
    t->callPlayer = q;
    if (!matchstate.restartHelper)
        matchstate.restartHelper = q;
    t->callKind = (uint32_t)kind;
    t->callTimer = 100;
    // Compares his distance with what the ball covers in 12 ticks, in whole units: a speed of 10.5
    // counts as 10, so below 120 he chases, and from 120 on he goes to meet the pass.
    setstate(q, q->steer.ballDist < 12 * (matchball.horizSpeed >> 16) ? ST_CHASE : ST_MEETPASS);
}

void cmd_restartkick(PlayerRecord* p, int k)
{
    MatchBall& b = matchball;
    PlayerRecord* o = b.owner;
    bool throwin = matchstate.phase == PHASE_THROWIN;
    PointDelta off{};
    // In mode 2 the second taker gives the command but the owner o kicks, with p handed to the
    // receiver choice; otherwise p must be the owner, so o and p are the same.
    if (matchstate.setPieceMode == 2) {
        if (!takerB(p) || !o)
            return;
        if (throwin) {
            kick_perform(o, 25, 0);
            matchstate.setPieceAimWord = 0;
            return;
        }
        if (k == 89 || k == 90)
            return;
        kick_choosereceiver(o, &off, 0, k == 83 || k == 85 || k == 87 ? 1 : 2, 0, p);
    } else {
        if (!owns(p))
            return;
        fx_octdiff(&b.position, &matchstate.setPieceSpot, &off);
    }
    int32_t d = fx_octdist(off.dx, off.dz);
    int32_t lo = throwin ? 192 : 64, hi = throwin ? 1600 : 2880;
    // 3000 becomes 2880, or 1600 for a throw-in. The offset is then rebuilt from the limited
    // distance in the same direction, so distance and components agree.
    d = d < lo ? lo : d > hi ? hi : d;
    int32_t v = throwin ? d >> 6 : 0;
    Angle a = fx_atan2(off.dx, off.dz);
    PolarVector r;
    fx_polar4(d, a, &r);
    off = PointDelta{d, r.x, r.z, a};
    int kc = 0, mc = 0;
    int32_t height = 0;
    switch (k) {
    case 88:
        kc = 2;
        if (throwin)
            v += d >> 5;
        break;
    case 85:
    case 86:
        // For d = 1200 a kick gets 100; a throw with d = 640 already has 10 and gains 20, so 30.
        v += throwin ? d >> 5 : d / 12;
        mc = 2;
        kc = 3;
        break;
    case 83:
    case 84:
        kc = mc = 1;
        if (throwin) {
            height = 85;
            // A throw with d = 640 gets 10 + 85 + 80 = 175; a kick with d = 1200 gets 200 below.
            v += 85 + (d >> 3);
        } else {
            v += d / 6;
        }
        break;
    default:
        kc = 2;
        break;
    }
    int32_t third = 0;
    if (throwin) {
        // Overrides the classes chosen in the switch, so for a throw the case decides just power
        // and height.
        kc = 9;
        mc = 11;
    } else {
        third = setpieceaim.curl * 8000 / 171;
    }
    bact_kickto(&o->action, &off, 0, nullptr, v, height, third, kc, mc, 0, 3);
    matchstate.setPieceAimWord = 0;
}

void cmd_restartpass(PlayerRecord* player, GestureRecord* gesture)
{
    (void)gesture;
    cmd_restartkick(player, 86);
}

PlayerRecord* plr_ownerstamina(int32_t* value)
{
    // Falling back to the previous owner keeps a reading while the ball is loose. The factor
    // 104026 / 65536 is about 1.587, which takes 63 to 100 and 40 to 63, and the product is formed
    // in 64 bits so that it does not overflow before the shift. With no such player, or no
    // ratings, the result is null and the value 0.
    PlayerRecord* p = matchball.owner ? matchball.owner : matchball.prevOwner;
    *value = 0;
    if (!p || !p->ratings)
        return nullptr;
    *value = (int32_t)(((int64_t)plr_getstamina(p->ratings) * 104026) >> 16);
    return p;
}

int32_t team_kickgauge(const PlayerRecord* player) { return kickGauge[team_sideof(player)]; }
