// The controller records: hooks, reset and assignment, the per-tick poll,
// and the moves of a controller between team-mates.
#include "match/ctl.h"

#include <cstring>

#include "cmn/fixdiv.h"
#include "cmn/fixmath.h"
#include "database/matchside.h"
#include "match/ball.h"
#include "match/cmd.h"
#include "match/match.h"
#include "match/ref.h"
#include "match/seq.h"
#include "match/stat.h"
#include "match/team.h"
#include "match/teamof.h"
#include "match/teamq.h"
#include "system/matchset.h"

namespace {

// Defaults for the three hooks below: a device with no buttons down, a centred stick and no pad
// event. The setters ignore a null argument, so the hook pointers can be called without a test.
uint32_t nobuttons(int) { return 0; }
void noanalogue(int, Fixed* length, int32_t* angle, int32_t* camera) { *length = *angle = *camera = 0; }
int nopadevent(int, int, int, int) { return 0; }

CtlButtonHook buttonhook = nobuttons;
CtlAnalogueHook analoguehook = noanalogue;
CtlPadEventHook padeventhook = nopadevent;

constexpr uint32_t ROTATION_SLOTS = sizeof(TeamRecord::humanPlayers) / sizeof(PlayerRecord*);


// Notes the player in the team's rotation of human players.  The list has
// three places while up to four humans may play one side: the rotation
// wraps at whichever is smaller.
void rotate(TeamRecord* team, PlayerRecord* player)
{
    // With four humans on a side the limit is 3, so the places fill 0, 1, 2 and then 0 again. A
    // count of zero is raised to 1 so that place 0 can still be written.
    uint32_t limit = team->humanCount < ROTATION_SLOTS ? team->humanCount : ROTATION_SLOTS;
    if (limit == 0)
        limit = 1;
    // The human count may have fallen since the last call, which would leave the saved index
    // beyond the new limit.
    if (team->ctlRotation >= limit)
        team->ctlRotation = 0;
    team->humanPlayers[team->ctlRotation] = player;
    uint32_t next = team->ctlRotation + 1u;
    team->ctlRotation = (uint8_t)(next >= limit ? 0 : next);
}

// Steps of direction codes 0..8, and the code of each 4-bit combination.
constexpr int8_t STEPX[9] = {0, 1, 1, 0, -1, -1, -1, 0, 1};
// Read together with STEPX: code 1 is +x, and each following code turns 45 degrees by way of -z,
// so 3 is -z, 5 is -x, 7 is +z and 8 is +x+z. Code 0 is no step.
constexpr int8_t STEPZ[9] = {0, 0, -1, -1, -1, 0, 1, 1, 1};
// Indexed by the DIR_ bits. Combinations holding two opposite directions, such as 0x3 or 0xC, give
// code 0.
constexpr uint8_t CODEOF[16] = {0, 1, 5, 0, 3, 2, 4, 0, 7, 8, 6, 0, 0, 0, 0, 0};

// One row for each of quadrants 0 to 2, each a whole turn of the direction bits: row 0 takes +x to
// +z, row 1 reverses both axes, row 2 takes +x to -z. Diagonals follow their two parts, so in row
// 0 the word 0x5 becomes 0x9.
constexpr uint8_t REMAP[3][16] = {
    {0, 8, 4, 12, 1, 9, 5, 13, 2, 10, 6, 14, 3, 11, 7, 15},
    {0, 2, 1, 3, 8, 10, 9, 11, 4, 6, 5, 7, 12, 14, 13, 15},
    {0, 4, 8, 12, 2, 6, 10, 14, 1, 5, 9, 13, 3, 7, 11, 15},
};

// 0x8 and 0x4 swap, 0x1 and 0x2 swap.
uint32_t mirror(uint32_t w)
{
    uint32_t d = w & CTL_DIRMASK;
    // Reversing both axes amounts to a half turn: 0x9 (+x+z) becomes 0x6 (-x-z). The button bits
    // pass through unchanged.
    uint32_t m = ((d & 0x1) << 1) | ((d & 0x2) >> 1) | ((d & 0x4) << 1) | ((d & 0x8) >> 1);
    return (w & ~CTL_DIRMASK) | m;
}

// Looks at the records' own links rather than the team's humanCount, so the answer is right only
// after a record has been bound or released.
bool teamhashumans(int t)
{
    for (const ControllerRecord& c : controllers)
        if (c.player && team_indexof(c.player) == t)
            return true;
    return false;
}

// The team a goal counts for: an own goal's the other side, else the scorer's.
int scoringteam()
{
    const MatchState& s = matchstate;
    if (s.ownGoalPlayer)
        return team_indexof(s.ownGoalPlayer) ^ 1;
    return s.scorer ? team_indexof(s.scorer) : -1;
}

// After a goal, a press from the side that did not score is ignored when the other side has a
// human, so the scorers decide when to move on. In any other phase a button from any bound
// controller sets the flag.
void noteskip(const ControllerRecord* c)
{
    int t = team_indexof(c->player);
    if (matchstate.phase == PHASE_GOAL && teamhashumans(t ^ 1) && scoringteam() != t)
        return;
    matchstate.flags |= MSF_SKIPBUTTON;
}

// The analogue stick: the command word's directions and the pad's screen
// directions.  Lengths are held to 0..1.0 and angles wrapped, whatever the
// device (or a linked machine) reports.
uint32_t readstick(ControllerRecord* c, uint32_t w)
{
    Fixed length = 0;
    int32_t angle = 0, camera = 0;
    analoguehook(c->index, &length, &angle, &camera);
    // Dead zone of one eighth of full deflection. The word goes back without direction bits, while
    // both stick angles keep their last values, so readers must test stickLength first.
    if (length <= 0x2000) {
        c->stickX = c->stickZ = 0;
        c->stickLength = 0;
        return w;
    }
    if (length > FX_ONE)
        length = FX_ONE;
    Angle a = fx_anglewrap(angle);
    c->stickLength = length;
    c->stickRawAngle = (int16_t)fx_anglewrap(a - 256);
    // Taking the camera's angle off makes the command directions relative to the view; the pad
    // directions further down use the unturned angle `a`.
    Angle d = fx_anglewrap(fx_wrapsub(a, camera));
    c->stickAngle = (int16_t)d;
    // Full deflection gives a radius of 80. Halfway between +x and +z, both parts come to about
    // 56, well past the threshold of 5, so both direction bits are set.
    int32_t r = (int32_t)(((int64_t)length * 80) >> 16);
    c->stickX = (int32_t)(((int64_t)r * fixsin(d)) >> 16);
    c->stickZ = (int32_t)(((int64_t)r * fixcos(d)) >> 16);
    if (c->stickX > 5)
        w |= DIR_POSX;
    else if (c->stickX < -5)
        w |= DIR_NEGX;
    if (c->stickZ > 5)
        w |= DIR_POSZ;
    else if (c->stickZ < -5)
        w |= DIR_NEGZ;
    // A full turn is 1024 units, so each of the four tests spans about 120 degrees and neighbours
    // overlap by about 30. An angle of 50 sets +z alone, while 128 sets +z and +x, a diagonal.
    if (a > -171 && a < 171)
        c->pad |= DIR_POSZ;
    if (a < -341 || a > 341)
        c->pad |= DIR_NEGZ;
    if (a > 85 && a < 427)
        c->pad |= DIR_POSX;
    if (a > -427 && a < -85)
        c->pad |= DIR_NEGX;
    return w;
}

uint32_t readpad(ControllerRecord* c)
{
    int32_t phase = matchstate.phase;
    // The turned word is stored back in the record, so padDirCode sees the same half turn as the
    // command word.
    if (phase == PHASE_GOALKICK || phase == PHASE_FREEKICK || (phase == PHASE_CORNER && matchball.position.x > 0))
        c->pad = mirror(c->pad);
    uint32_t dirs = c->pad & CTL_DIRMASK;
    // For a throw-in the quadrant comes from bits 14 and 15 of the pad word. Only the command's
    // directions are remapped; the pad word stays raw, and the button mask drops the two quadrant
    // bits.
    if (phase == PHASE_THROWIN)
        dirs = ctl_quadrantremap(dirs, (int)((c->pad >> 14) & 3));
    return dirs | (c->pad & CTL_BUTTONMASK);
}

// The queue rule: while the owner's motion lets him, the oldest waiting
// command runs and this tick's joins the end.  True when `run` came from
// the queue.
bool takequeued(ControllerRecord* c, const QueuedCommand& now, QueuedCommand* run)
{
    *run = now;
    if (c->queueCount <= 0) {
        c->queuedWhileBusy = 0;
        return false;
    }
    PlayerRecord* p = c->player;
    // Commands wait only for the ball's owner in open play. Once he loses the ball or play stops
    // they are dropped, yet this tick's command still runs.
    if (matchball.owner != p || matchstate.phase != PHASE_OPENPLAY) {
        c->queueCount = c->queuedWhileBusy = 0;
        return false;
    }
    // The motion still holds him, so the queue stays as it is and this tick's command goes on to
    // cmd_dispatch, which decides whether it must wait.
    if (p->motion.seqFlags & SEQF_FLAG4)
        return false;
    int n = c->queueCount > CTL_QUEUE ? CTL_QUEUE : c->queueCount;
    *run = c->queue[0];
    // With A and B waiting and C recognised now, A runs and the queue becomes B, C. Taking one out
    // first leaves room for the new one, and a tick without a command adds nothing.
    memmove(c->queue, c->queue + 1, sizeof(QueuedCommand) * (size_t)(n - 1));
    c->queueCount = n - 1;
    if (now.command && c->queueCount < CTL_QUEUE)
        c->queue[c->queueCount++] = now;
    return true;
}

// Where a queued command's gesture record lives while it runs: handlers
// may keep a pointer to it (the set-piece charge does).
GestureRecord queuedgesture[CTL_RECORDS];

// The player link, type and options survive a reset; only the queue, the analogue mode, the
// recogniser and the switch locks start afresh.
void resetrecord(ControllerRecord* c, int index)
{
    c->index = index;
    memset(c->queue, 0, sizeof c->queue);
    c->queueCount = c->queuedWhileBusy = 0;
    c->analogue = 0;
    ctl_setconfig(&c->recogniser, -1, c->type);
    c->switchLock = c->lockSpare = -1;
}

// The player loses its controller: the team's count, the player's link and
// its places in the team's rotation.
void release(ControllerRecord* c)
{
    PlayerRecord* p = c->player;
    if (!p)
        return;
    TeamRecord* t = p->team;
    if (t) {
        if (t->humanCount)
            t->humanCount--;
        // The player may stand in several places of the rotation, so the search does not stop at
        // the first match.
        for (PlayerRecord*& h : t->humanPlayers)
            if (h == p)
                h = nullptr;
    }
    p->controller = nullptr;
    c->player = nullptr;
}

}  // namespace

void ctl_setbuttonhook(CtlButtonHook hook)
{
    if (hook)
        buttonhook = hook;
}

void ctl_setanaloghook(CtlAnalogueHook hook)
{
    if (hook)
        analoguehook = hook;
}

void ctl_setpadeventhook(CtlPadEventHook hook)
{
    if (hook)
        padeventhook = hook;
}

int ctl_padevent(const ControllerRecord* record, int a, int angle, int b)
{
    if (!record)
        return 0;
    // Turned a quarter and brought into -511..512.
    Angle turned = fx_anglewrap(fx_wrapadd(angle, 256));
    // The hook gets the half turn as +512, not -512: an angle of 256 turns to 512 and is passed as
    // 512, while 300 turns to 556 and wraps to -468.
    return padeventhook(record->index, a, turned == -512 ? 512 : turned, b);
}

int ctl_dircode(uint32_t word, int32_t* dx, int32_t* dz)
{
    // For example, word 0x9 gives code 8 and the step (1, 1). Button bits are masked off, so a
    // whole command word may be passed.
    int code = CODEOF[word & CTL_DIRMASK];
    *dx = STEPX[code];
    *dz = STEPZ[code];
    return code;
}

uint32_t ctl_quadrantremap(uint32_t dirs, int quadrant)
{
    dirs &= CTL_DIRMASK;
    // Quadrant 3, or any number outside 0 to 2, leaves the directions as they are.
    return quadrant >= 0 && quadrant < 3 ? REMAP[quadrant][dirs] : dirs;
}

void ctl_resetall()
{
    for (int i = 0; i < CTL_RECORDS; i++)
        resetrecord(&controllers[i], i);
}

void ctl_assignteam(int record, int side, int a3, int a4, int pairedFlag, int a6, int a7, int a8, int a9,
                    int optionBit)
{
    (void)a3, (void)a4, (void)a6, (void)a7, (void)a8, (void)a9;
    if (record < 0 || record >= CTL_RECORDS)
        return;
    ControllerRecord* c = &controllers[record];
    c->options &= ~(CTLO_PLAYSTATE | CTLO_DPADSHOTS | CTLO_ASSIGNED);
    c->options |= CTLO_AIMING | CTLO_SHOTATGOAL | CTLO_RECEIVER;
    // A DpadShots setting other than -1 overrides the session: its lowest bit decides. Otherwise
    // d-pad shots are on when pairedFlag is 0.
    bool dpad = DpadShots != -1 ? (DpadShots & 1) : pairedFlag == 0;
    if (dpad)
        c->options |= CTLO_DPADSHOTS;
    if (optionBit)
        c->options |= CTLO_ASSIGNED;
    // The old player is let go before the search, so the record never holds two. Any side other
    // than 0 or 1 stops at this release and leaves the record without a player.
    release(c);
    if (side == 0 || side == 1) {
        TeamRecord* t = &matchteams[side];
        PlayerRecord* p = team_nearestuncontrolled(&matchball.position, t, TEAMQ_NOSLOT);
        if (p) {
            p->controller = c;
            c->player = p;
            t->humanCount++;
        }
        bool own = matchsettings.optionbits & 0x20;
        // Must follow the binding above, since teamhashumans reads the records. Option bit 0x20
        // keeps the side marked as all computer even with a human on it.
        matchteamsetup[side].allComputer = teamhashumans(side) && !own ? 0 : 1;
    }
    foulrecord.offenderController = foulrecord.victimController = nullptr;
    matchstate.flags |= MSF_CONTROLLERSCHANGED;
    ctl_setconfig(&c->recogniser, -1, c->type);
}

void ctl_pollall()
{
    // Cleared before the loop because any one controller may set it again, so the flag reflects
    // this tick's buttons only.
    matchstate.flags &= ~MSF_SKIPBUTTON;
    int32_t ticks = matchclock.stepTicks;
    for (ControllerRecord& c : controllers)
        if (c.player)
            ctl_poll(&c, ticks);
}

void ctl_poll(ControllerRecord* c, int32_t ticks)
{
    if (!c || !c->player)
        return;
    c->pad = buttonhook(c->index);
    uint32_t w = c->analogue ? readstick(c, c->pad & CTL_BUTTONMASK) : readpad(c);
    // The previous buttons come from the command word, so they must be read before it is
    // overwritten below.
    uint32_t b = w & CTL_BUTTONMASK, prev = c->command & CTL_BUTTONMASK;
    if (b)
        noteskip(c);
    c->command = w;
    // With 0x110 held last tick and 0x210 now, 0x200 counts as pressed and 0x100 as released.
    c->pressed = (prev ^ b) & b;
    c->released = (prev ^ b) & prev;
    // Counts while any button is down, even when one replaces another. The count survives the tick
    // of the release, so its length can still be read then, and drops to zero on the next idle
    // tick.
    if (b) {
        if (c->holdTicks < CTL_HOLDLIMIT)
            c->holdTicks += ticks;
    } else if (!c->released) {
        c->holdTicks = 0;
    }
    c->dirCode = ctl_dircode(w, &c->dirX, &c->dirZ);
    c->padDirCode = ctl_dircode(c->pad, &c->padDirX, &c->padDirZ);

    // Comes before recognition because the context decides which command a gesture stands for.
    ctl_choosecontext(c->player);
    // The context choice may have moved the controller on.
    if (!c->player)
        return;
    GestureRecord* g = nullptr;
    QueuedCommand now{ctl_recognise(&c->recogniser, ticks, b, &g), {}};
    // Copied by value, since the slot reuses its record and a queued command may run many ticks
    // later.
    if (g)
        now.gesture = *g;
    QueuedCommand run;
    bool queued = takequeued(c, now, &run);
    if (!run.command)
        return;
    GestureRecord* with = g;
    // `run` is local to this call, so a queued gesture moves to storage that outlives it before a
    // handler gets the pointer.
    if (queued) {
        with = &queuedgesture[c->index >= 0 && c->index < CTL_RECORDS ? c->index : 0];
        *with = run.gesture;
    }
    cmd_dispatch(c, run.command, with);
}

void ctl_stickvector(const ControllerRecord* controller, int32_t scale, int32_t* x, int32_t* z)
{
    *x = *z = 0;
    if (!controller || controller->stickLength <= 0)
        return;
    Fixed s = fx_wrapmul(controller->stickLength, scale);
    *x = (int32_t)(((int64_t)s * fixsin(controller->stickRawAngle)) >> 32);
    *z = (int32_t)(((int64_t)s * fixcos(controller->stickRawAngle)) >> 32);
}

void ctl_swap(PlayerRecord* a, PlayerRecord* b)
{
    if (!a || !b || a == b || !a->controller || !b->controller || a->heldStill || b->heldStill)
        return;
    ControllerRecord* ca = a->controller;
    ControllerRecord* cb = b->controller;
    a->controller = cb;
    b->controller = ca;
    cb->player = a;
    ca->player = b;
    // The control words travel with the controllers, as they do in ctl_handover. Neither team's
    // human count changes.
    uint32_t wa = a->ctlWordA, wb = a->ctlWordB;
    a->ctlWordA = b->ctlWordA;
    a->ctlWordB = b->ctlWordB;
    b->ctlWordA = wa;
    b->ctlWordB = wb;
    if (a->team && a->team->sprintPlayer == a)
        a->team->sprintPlayer = nullptr;
}

void ctl_switchto(PlayerRecord* player, uint32_t n)
{
    if (!player || player->heldStill || !player->team)
        return;
    TeamRecord* t = player->team;
    ControllerRecord* mine[CTL_RECORDS];
    uint32_t count = 0;
    for (ControllerRecord& c : controllers)
        if (c.player && c.player->team == t)
            mine[count++] = &c;
    if (!count)
        return;
    // `n` wraps round: if records 2, 5 and 9 serve the team, n = 4 picks index 1, record 5.
    ControllerRecord* c = mine[n % count];
    if (c->player == player)
        return;
    // ctl_handover refuses a target that already has a controller, so the two players must swap
    // instead.
    if (player->controller)
        ctl_swap(player, c->player);
    else
        ctl_handover(c->player, player);
}

void ctl_switchnearest(TeamRecord* team)
{
    for (ControllerRecord& c : controllers) {
        PlayerRecord* p = c.player;
        if (!p || (team && p->team != team) || !p->team)
            continue;
        // When two humans on a side find the same nearest player, the first record gets him; the
        // handover then refuses the second, who keeps his own man.
        PlayerRecord* q = team_nearestto(&matchball.position, p->team, (int)p->roleSlot, 1);
        if (q && q != p)
            ctl_handover(p, q);
    }
}

void ctl_switchallnearest() { ctl_switchnearest(nullptr); }

void ctl_handover(PlayerRecord* from, PlayerRecord* to)
{
    if (!from || !to || !from->controller || to->controller)
        return;
    TeamRecord* team = from->team;
    // The sprint belonged to the player who is losing control, so the team must not keep pointing
    // at him.
    if (team->sprintPlayer == from)
        team->sprintPlayer = nullptr;
    ControllerRecord* c = from->controller;
    to->controller = c;
    c->player = to;
    to->ctlWordA = from->ctlWordA;
    to->ctlWordB = from->ctlWordB;
    // Kick power built up by the old player does not pass to the new one.
    kickGauge[team->index & 1] = 0;
    from->controller = nullptr;
    rotate(team, to);
    memset(c->queue, 0, sizeof c->queue);
}

void ctl_takefromfarthest(PlayerRecord* player, PlayerRecord* excluded)
{
    if (!player || player->controller)
        return;
    TeamRecord* team = player->team;
    if (!team || team->humanCount == 0)
        return;
    PlayerRecord* farthest = nullptr;
    // Starting at -1 lets a team-mate at distance 0 qualify; on a tie the earlier player in the
    // team's list stays chosen.
    int32_t best = -1;
    for (uint32_t i = 0; i < team_onpitch(team); i++) {
        PlayerRecord* p = team->players[i];
        if (p == player || p == excluded || !p->controller)
            continue;
        int32_t d = fx_octdist(fx_wrapsub(p->steer.x, player->steer.x), fx_wrapsub(p->steer.z, player->steer.z));
        if (d > best) {
            best = d;
            farthest = p;
        }
    }
    if (farthest)
        ctl_handover(farthest, player);
}

PlayerRecord* ctl_ownergauge(int32_t* value)
{
    // While the ball is loose the last owner still counts, so his gauge stays readable. A null
    // result comes with a value of 0.
    PlayerRecord* p = matchball.owner ? matchball.owner : matchball.prevOwner;
    *value = 0;
    if (!p || !p->controller)
        return nullptr;
    int32_t g = kickGauge[team_sideof(p)];
    if (!g)
        return nullptr;
    *value = g;
    return p;
}

PlayerRecord* ctl_sprintpercent(int index, int32_t* value)
{
    // An index out of range returns before `value` is written, unlike the other null results,
    // which leave 0 in it.
    if (index < 0 || index >= CTL_RECORDS)
        return nullptr;
    *value = 0;
    PlayerRecord* p = controllers[index].player;
    if (!p || !p->controller || !(p->controller->command & BTN_SPRINT) || !p->ratings)
        return nullptr;
    const PlayerRatings* r = p->ratings;
    if (r->sprintLeft == 0 || (r->status & 0x40))
        return nullptr;
    // The limit grows by 8 per point of capacity: capacity 50 gives 696, and anything below 8 is
    // held at 360.
    int32_t limit = r->sprintCapacity * 8 + 296;
    if (limit < 360)
        limit = 360;
    if (r->sprintHeat < 1)
        return p;
    // The share of the limit used up, as a 16.16 fraction, taken from 100: with a limit of 696 and
    // a heat of 174 the share is 0.25 and the value 75.
    Fixed part = fixdivwide(fx_wrapshl(r->sprintHeat, 16), limit << 16);
    *value = 100 - (int32_t)(((int64_t)part * 100) >> 16);
    return p;
}
