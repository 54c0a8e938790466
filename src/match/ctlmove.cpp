// Move recognition: the button layouts of the controller types, the command
// maps of the move contexts, the gesture recogniser and the choice of the
// context (with the commands some buttons give directly).
#include <array>
#include <initializer_list>

#include "match/ball.h"
#include "match/cmd.h"
#include "match/ctl.h"
#include "match/match.h"
#include "match/pitch.h"
#include "match/plan.h"
#include "match/pst.h"
#include "match/seq.h"
#include "match/team.h"

namespace {

// Turns a controller's buttons into player commands. ctl_recognise runs one small state machine
// per slot, and the gesture that comes out picks a command from the current context's map.
// ctl_choosecontext looks at the ball, the phase and the player, and swaps the map through
// ctl_setcontext, which also settles which slots carry a half-made gesture across. The tables are
// fixed and shared; slot states live in the controller's RecogniserBlock, and a block without a
// context gives no commands.
constexpr int LONG_TICKS = 12;

using Layout = std::array<ButtonSlot, CTL_SLOTS>;

constexpr Layout layout(std::initializer_list<uint32_t> masks)
{
    Layout l{};
    int i = 0;
    for (uint32_t m : masks)
        l[i++] = ButtonSlot{m, {0, 0}};
    return l;
}

constexpr Layout PLAIN = layout({0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800});
// Maps speak of slots, not buttons, so a type rearranges its pad by permuting masks. Button 0x40
// is slot 2 in PLAIN, slot 0 for types 2 and 3, and slot 1 for type 4.
constexpr Layout LAYOUTS[CTL_TYPES] = {
    PLAIN,
    PLAIN,
    layout({0x40, 0x10, 0x20, 0x80, 0x100, 0x200, 0x400, 0x800}),
    layout({0x40, 0x10, 0x20, 0x80, 0x100, 0x200, 0x400, 0x800}),
    layout({0x10, 0x40, 0x80, 0x100, 0x20, 0x200, 0x400, 0x800}),
    PLAIN,
    layout({0x10, 0x20, 0x40, 0x100, 0x80, 0x200, 0x400, 0x800}),
    PLAIN,
    PLAIN,
};

// Gesture sets.
constexpr uint32_t ALL = 0xFFFF;
constexpr uint32_t PRESSES = 1u << 0 | 1u << 7 | 1u << 8 | 1u << 9;
// The first press, then 15, which advance repeats on each step of a long hold, so a command in
// this set is sent again and again.
constexpr uint32_t HELD = 1u << 0 | 1u << 15;
constexpr uint32_t TAP = 1u << 2 | 1u << 3;
constexpr uint32_t TAPS = 1u << 2 | 1u << 3 | 1u << 4 | 1u << 7;
// One press, settled as a hold of LONG_TICKS (1) or as a tap with no second press in that time
// (4). The wait leaves room for LONGMORE to give a different command.
constexpr uint32_t LONGONE = 1u << 1 | 1u << 4;
constexpr uint32_t LONGMORE = 1u << 5 | 1u << 6 | 1u << 10 | 1u << 11 | 1u << 12;
constexpr uint32_t RELEASES = 1u << 2 | 1u << 3 | 1u << 6;
constexpr uint32_t ENDS = 1u << 1 | 1u << 3 | 1u << 6;
constexpr uint32_t G(int g) { return 1u << g; }

struct Rule {
    int slot;
    uint8_t command;
    uint32_t gestures;
};

using Map = std::array<uint8_t, CTL_GESTURES * CTL_SLOTS>;

// Rows are gestures and columns slots, so slot 2 under gesture 4 sits at 4 * CTL_SLOTS + 2, the
// index ctl_recognise uses too. Cells no rule names stay 0, which reads as no command, and a later
// rule overwrites an earlier one in a shared cell.
constexpr Map map(std::initializer_list<Rule> rules)
{
    Map m{};
    for (const Rule& r : rules)
        for (int g = 0; g < CTL_GESTURES; g++)
            if (r.gestures & (1u << g))
                m[(size_t)(g * CTL_SLOTS + r.slot)] = r.command;
    return m;
}

// The position in this list is the context number. In context 4, slot 2 sends 19 on a press and 13
// on the other gestures; in context 0, slot 6 sends 48 for a lone tap and 55 on the second press.
constexpr Map MAPS[CTL_CONTEXTS] = {
    map({{0, 102, HELD}, {0, 1, TAP}, {1, 2, ALL}, {2, 98, HELD}, {2, 3, TAPS}, {3, 102, HELD}, {3, 9, TAPS},
         {4, 4, ALL}, {6, 48, G(4)}, {6, 55, G(7)}, {7, 49, G(4)}, {7, 56, G(7)}}),
    map({{0, 66, PRESSES}, {1, 48, PRESSES}, {2, 55, PRESSES}, {3, 64, PRESSES}, {4, 4, ALL}, {5, 7, PRESSES},
         {6, 48, G(4)}, {6, 55, G(7)}}),
    map({{0, 68, PRESSES}, {1, 49, PRESSES}, {2, 56, PRESSES}, {3, 64, PRESSES}, {4, 4, ALL}, {5, 67, PRESSES},
         {7, 49, G(4)}, {7, 56, G(7)}}),
    map({{0, 70, PRESSES}, {1, 71, PRESSES}, {2, 73, PRESSES}, {3, 43, PRESSES}, {4, 72, PRESSES},
         {5, 42, PRESSES}}),
    map({{0, 11, ALL}, {1, 12, ALL}, {2, 13, ALL & ~PRESSES}, {2, 19, PRESSES}, {4, 4, ALL}, {5, 22, PRESSES}}),
    map({{0, 20, ALL}, {1, 21, ALL}, {2, 15, ALL}, {4, 4, ALL}, {5, 22, ALL}}),
    map({{0, 24, ALL}, {1, 25, ALL}, {2, 26, ALL}, {4, 4, ALL}, {3, 29, PRESSES}}),
    map({{2, 26, ALL}, {3, 29, PRESSES}, {4, 4, ALL}, {5, 22, PRESSES}}),
    map({{0, 84, LONGONE}, {0, 83, LONGMORE}, {1, 90, LONGONE}, {1, 89, LONGMORE}, {2, 86, LONGONE},
         {2, 85, LONGMORE}, {4, 4, ALL}}),
    map({{0, 36, TAP}, {1, 35, PRESSES}, {2, 37, PRESSES}, {5, 40, PRESSES}, {3, 44, G(0)}, {4, 4, ALL}}),
    map({{0, 31, ENDS}, {1, 32, ENDS}, {2, 33, ENDS}, {4, 34, ENDS}}),
    map({{0, 102, HELD}, {0, 100, RELEASES}, {1, 102, HELD}, {1, 15, G(1)}, {1, 99, RELEASES}, {2, 102, HELD},
         {2, 101, RELEASES}}),
    map({{0, 74, PRESSES}, {1, 75, PRESSES}, {2, 76, PRESSES}, {4, 80, PRESSES}}),
    map({{0, 97, PRESSES}, {1, 96, PRESSES}, {2, 98, HELD}, {2, 93, 0x3FC}}),
};

// Type 5's own maps in contexts 3 and 10.
constexpr Map AIMTYPE5 = map({{0, 69, PRESSES}, {2, 70, PRESSES}, {3, 73, PRESSES}, {4, 72, PRESSES},
                              {4, 4, G(15)}, {5, 71, PRESSES}, {1, 42, LONGONE}, {1, 43, LONGMORE}});
constexpr Map STOPTYPE5 = map({{0, 31, ENDS}, {1, 32, ENDS}, {4, 33, ENDS}, {5, 34, ENDS}});

// ctl_setcontext compares entry addresses, so each pair of type and context has its own entry even
// where the map is shared.
struct Entries {
    ContextEntry e[CTL_TYPES][CTL_CONTEXTS];
    Entries()
    {
        for (int t = 0; t < CTL_TYPES; t++)
            for (int c = 0; c < CTL_CONTEXTS; c++) {
                const Map* m = &MAPS[c];
                if (t == 5 && c == 3)
                    m = &AIMTYPE5;
                if (t == 5 && c == 10)
                    m = &STOPTYPE5;
                e[t][c] = ContextEntry{CTL_SLOTS, m->data(), (uint8_t)c};
            }
    }
};
const Entries entries;

using Row = std::array<uint8_t, CTL_CONTEXTS>;

constexpr Row row(std::initializer_list<std::pair<int, uint8_t>> cells)
{
    Row r{};
    for (const auto& [c, m] : cells)
        r[(size_t)c] = m;
    return r;
}

// The row is the context left, the cell the one entered, and a set bit lets that slot go on with
// its gesture. From 0 to 1 the mask 0xC0 keeps slots 6 and 7, so a tap pair begun on slot 6 still
// completes.
constexpr std::array<Row, CTL_CONTEXTS> CHANGEMASK = {
    row({{0, 0xFF}, {1, 0xC0}, {2, 0xC0}, {3, 0xC0}}),
    row({{0, 0xC0}, {1, 0xFF}, {2, 0xFF}}),
    row({{0, 0xC0}, {1, 0xFF}, {2, 0xFF}}),
    row({{0, 0xC0}, {3, 0xFF}}),
    row({{3, 0xC0}, {4, 0xFF}, {7, 0xFF}}),
    row({{3, 0xC0}, {5, 0xFF}, {7, 0x02}}),
    row({{0, 0xFF}, {6, 0xFF}, {7, 0xFF}, {3, 0xC0}}),
    row({{0, 0x07}, {3, 0xC0}, {5, 0x0F}, {7, 0xFF}}),
    row({{3, 0xC0}, {8, 0xFF}}),
    row({{3, 0xC0}, {9, 0xFF}}),
    row({{3, 0xC0}, {10, 0xFF}}),
    row({{3, 0xC0}, {11, 0xFF}}),
    row({{3, 0xC0}, {12, 0xFF}}),
    row({{3, 0xC0}, {13, 0xFF}}),
};

// A type outside the tables plays with type 0's.
int knowntype(int type) { return type >= 0 && type < CTL_TYPES ? type : 0; }

const ContextEntry* entryof(int context, int type)
{
    if (context < 0 || context >= CTL_CONTEXTS)
        return nullptr;
    return &entries.e[knowntype(type)][context];
}

// One step of a slot: the next state, the gesture (-1 none) and what
// happens to the counters.
struct Step {
    int next;
    int gesture;
    bool tap;           // taps + 1, timer 0
    bool restart;       // timer 0
    bool reset;         // state, timer and taps 0
};

// The timer restarts at a press and after a tap, so longhold means a long press while the button
// is down and a long pause while it is up. It is tested first and wins over a release in the same
// step. A double tap runs through states 0, 1, 3, 4 and 5 with gestures 0, 3, 7 and 3, then gives
// 5 once the pause reaches 12 ticks.
Step advance(int state, bool down, bool longhold)
{
    const Step stay{state, -1, false, false, false};
    auto to = [](int next, int g) { return Step{next, g, false, true, false}; };
    auto tapto = [](int next, int g) { return Step{next, g, true, false, false}; };
    auto reset = [](int g) { return Step{0, g, false, false, true}; };
    auto hold = [](int next, int g) { return Step{next, g, false, false, false}; };
    switch (state) {
    case 0: return down ? to(1, 0) : stay;
    case 1: return longhold ? hold(2, 1) : !down ? tapto(3, 3) : stay;
    case 2: return down ? hold(2, 15) : reset(2);
    case 3: return longhold ? reset(4) : down ? to(4, 7) : stay;
    case 4: return longhold ? hold(9, 10) : !down ? tapto(5, 3) : stay;
    case 5: return longhold ? reset(5) : down ? to(6, 8) : stay;
    case 6: return longhold ? hold(10, 11) : !down ? tapto(7, 6) : stay;
    case 7: return longhold ? reset(-1) : down ? to(8, 9) : stay;
    case 8: return longhold ? hold(11, 12) : !down ? tapto(7, 6) : stay;
    case 9: return !down ? reset(13) : stay;
    case 10: return !down ? reset(14) : stay;
    case 11: return !down ? reset(15) : stay;
    // A slot locked by ctl_setcontext waits here for the release, then starts afresh without a
    // gesture.
    case 12: return !down ? reset(-1) : stay;
    default: return reset(-1);
    }
}


bool openplay() { return matchstate.phase == PHASE_OPENPLAY; }

bool busy(const PlayerRecord* p) { return p->motion.seqFlags & SEQF_FLAG4; }

// The z test gives 1 at or above 0 and 0 below, so with end 0 the attacking half is z >= 0. A
// player without a team gets false.
bool attackinghalf(const PlayerRecord* p) { return p->team && p->team->end != (uint32_t)(p->steer.z >= 0); }

// The receiver the stick points at from the point, for the aim mode.
void choosereceiver(PlayerRecord* p, const PitchPoint* from, int aim)
{
    const ControllerRecord* c = p->controller;
    Angle dir = p->steer.facing;
    if (c && (c->dirX || c->dirZ))
        dir = fx_atan2(c->dirX, c->dirZ);
    // There is one pair for the whole match, so the last call decides the aim.
    matchstate.aimPlayer = p;
    matchstate.aimTarget = pst_findreceiver(from, p, dir, p->team, aim, 0);
}

// The two aim buttons: 1 when both are held for the two-button aim.
bool aimbuttons(PlayerRecord* p, ControllerRecord* c)
{
    bool left = c->command & BTN_AIMLEFT, right = c->command & BTN_AIMRIGHT;
    if (openplay() && (c->pressed & BTN_FORMATION) && !left && !right) {
        cmd_dispatch(c, 69, nullptr);
        return false;
    }
    bool owner = matchball.owner == p && openplay() && !kickCharging;
    // Cleared here and set again below, so a held aim button has to renew the flag on each call.
    p->flags &= ~PLF_AIMING;
    if (left && right)
        return !kickCharging;
    if ((left || right) && owner) {
        p->flags |= PLF_AIMING;
        c->aimSide = left ? 1 : 2;
    }
    return false;
}

// The goalkeeper's manual control: false when it took the controller's
// context away.
bool keepercontrol(PlayerRecord* p, ControllerRecord* c, bool twobutton)
{
    TeamRecord* t = p->team;
    ControllerRecord** manual = plan_manualcontrol(t);
    bool right = c->command & BTN_AIMRIGHT;
    if (twobutton || !right) {
        if (manual && *manual == c)
            *manual = nullptr;
        return true;
    }
    const PlayerRecord* o = matchball.owner;
    // Claims the empty slot while the own team is not on the ball. The claiming call alone returns
    // false; with the slot already taken, by this controller or another, the context choice goes
    // on.
    if ((!o || o->team != t) && team_goalkeeper(t) && manual && !*manual) {
        *manual = c;
        ctl_setcontext(c, -1);
        return false;
    }
    return true;
}

bool nocontext(const PlayerRecord* p)
{
    uint32_t s = p->state;
    if (s == PST_OPENING || s == PST_KICKOFF || s == PST_KICKOFFSECOND || (p->action.flags & BACT_PENDING))
        return true;
    int32_t ph = matchstate.phase;
    if ((ph == PHASE_PENALTY || ph == PHASE_SHOOTOUT) && p->slot == 0 && team_indexof(p) != matchstate.restartTeam)
        return true;
    const PlayerRecord* o = matchball.owner;
    return o && o->slot == 0 && o->state != PST_KEEPERBALL && (matchball.flags & BALL_CONTROLLED);
}

// Contexts while the ball is dead, for a holding goalkeeper and at
// penalties; -2 when open play decides.
int stoppagecontext(PlayerRecord* p, int aim)
{
    const MatchState& s = matchstate;
    const PlayerRecord* o = matchball.owner;
    bool mateowns = o && o->team == p->team;
    if (s.phase == PHASE_GOAL || s.phase == PHASE_SHOOTOUTMISS || s.phase == PHASE_FOUL ||
        (matchclock.periodFlags & PERF_FULLTIME))
        return 10;
    if (!openplay() && s.setPieceAimWord && mateowns && (s.setPieceMode == 2 || s.setPieceMode == 3))
        return 8;
    // Here -1 is an answer, no context at all, unlike the final -2, which passes the question to
    // openplaycontext.
    if (p->state == PST_PENALTY || p->state == PST_SHOOTOUTKICK)
        return s.setPieceAimWord ? 13 : -1;
    if (p->state == PST_KEEPERBALL) {
        choosereceiver(p, &matchball.position, aim);
        return 12;
    }
    // Set piece modes 2 and 3 have already left with 8. In another mode, with the aim word set,
    // the owner's side gets 11 and its opponents 5.
    if (!openplay())
        return s.setPieceAimWord && mateowns ? 11 : 5;
    return -2;
}

// The first test that fits wins: owner, opponents on the ball, high ball, supporting player,
// restart taker, then the rest. Past the second test, either nobody or a team-mate has the ball.
int openplaycontext(PlayerRecord* p, ControllerRecord* c, int aim)
{
    const MatchBall& b = matchball;
    TeamRecord* t = p->team;
    if (b.owner == p) {
        if ((p->flags & PLF_AIMING) && (c->options & CTLO_AIMING))
            return c->aimSide == 2 ? 2 : 1;
        choosereceiver(p, &b.position, aim);
        // Gives type 1 the commands of slots 5 and 3 in context 3 without the two-button hold.
        if (c->type == 1 && (c->pressed & 0x400000))
            cmd_dispatch(c, 42, nullptr);
        else if (c->type == 1 && (c->pressed & 0x800000))
            cmd_dispatch(c, 43, nullptr);
        return 0;
    }
    if (b.owner && b.owner->team != t)
        return 5;
    // A ball at height 30 with a bounceHeight of 100 already counts as high; exactly 84 does not.
    int32_t high = b.position.y > b.bounceHeight ? b.position.y : b.bounceHeight;
    if (high > 84 && !(p->state == 772 && busy(p)))
        return 4;
    if (t->support == p || matchstate.restartHelper == p || p->state == 779 || p->state == 775) {
        choosereceiver(p, &b.landingPoint, aim);
        return 6;
    }
    if (t->restartTaker == p) {
        if (c->type == 1 && (c->pressed & 0xC00000))
            cmd_dispatch(c, 44, nullptr);
        return 9;
    }
    // For 20 ticks after the launch the last kicker gets 7 only inside a box. Elsewhere he has -1
    // at tick 15 and 7 from tick 21.
    if (b.lastKicker != p || b.ticksSinceLaunch > 20)
        return 7;
    bool box = fx_abs(p->steer.x) < pitchgeom.boxHalfWidth && fx_abs(p->steer.z) > pitchgeom.boxLine;
    return box ? 7 : -1;
}

}  // namespace

uint32_t ctl_slotmask(int type, int slot)
{
    return slot >= 0 && slot < CTL_SLOTS ? LAYOUTS[knowntype(type)][(size_t)slot].mask : 0;
}

uint8_t ctl_mapcommand(int type, int context, int gesture, int slot)
{
    const ContextEntry* e = entryof(context, type);
    if (!e || gesture < 0 || gesture >= CTL_GESTURES || slot < 0 || slot >= CTL_SLOTS)
        return 0;
    return e->map[gesture * CTL_SLOTS + slot];
}

uint8_t ctl_changemask(int from, int to)
{
    if (from < 0 || from >= CTL_CONTEXTS || to < 0 || to >= CTL_CONTEXTS)
        return 0;
    return CHANGEMASK[(size_t)from][(size_t)to];
}

// Puts the slots at rest, so a button already down counts as a new press on the next step, with no
// wait for its release.
void ctl_setconfig(RecogniserBlock* block, int context, int type)
{
    block->layout = LAYOUTS[knowntype(type)].data();
    block->context = entryof(context, type);
    for (GestureSlot& s : block->slots)
        s = GestureSlot{0, 0, 0, {-1, 0, 0}};
}

int ctl_contextof(const ControllerRecord* record)
{
    const ContextEntry* e = record->recogniser.context;
    return e ? e->context : -1;
}

void ctl_setcontext(ControllerRecord* record, int context)
{
    RecogniserBlock& r = record->recogniser;
    const ContextEntry* next = entryof(context, record->type);
    if (!next) {
        // The slots keep their states, but ctl_recognise does not move them without a context, and
        // the next real context locks them all because keep is then 0.
        r.context = nullptr;
        return;
    }
    if (next == r.context)
        return;
    uint8_t keep = r.context ? ctl_changemask(r.context->context, next->context) : 0;
    r.context = next;
    if (keep == 0xFF)
        return;
    // State 12 stops a button held through the change from firing a command of the new map. With
    // 0xC0, from context 0 to 3, slots 0 to 5 are locked.
    for (int i = 0; i < CTL_SLOTS; i++)
        if (!(keep & (1u << i)))
            r.slots[i].state = 12;
}

// Slots are tried in order and the first gesture ends the pass, even when its command is 0, so
// later slots neither move nor age in that call.
uint8_t ctl_recognise(RecogniserBlock* block, int32_t ticks, uint32_t buttons, GestureRecord** gesture)
{
    *gesture = nullptr;
    const ContextEntry* e = block->context;
    if (!e)
        return 0;
    block->result = 0;
    int n = e->slotCount < CTL_SLOTS ? e->slotCount : CTL_SLOTS;
    const ButtonSlot* layout = block->layout ? block->layout : LAYOUTS[0].data();
    for (int i = 0; i < n; i++) {
        GestureSlot& s = block->slots[i];
        uint32_t mask = layout[i].mask;
        bool down = (buttons & mask) == mask;
        s.timer = fx_wrapadd(s.timer, ticks);
        Step st = advance(s.state, down, s.timer >= LONG_TICKS);
        int32_t at = s.timer;
        if (st.tap)
            s.taps++;
        if (st.tap || st.restart)
            s.timer = 0;
        if (st.reset)
            s.state = s.timer = s.taps = 0;
        else
            s.state = st.next;
        if (st.gesture < 0)
            continue;
        // The time was read before the timer was cleared, the taps after the update: 1 at the
        // first short release, 0 for a gesture that resets the slot.
        s.last = GestureRecord{st.gesture, at, s.taps};
        block->result = e->map[st.gesture * CTL_SLOTS + i];
        *gesture = &s.last;
        return block->result;
    }
    return 0;
}

// A later step is reached only when the earlier ones leave the context open. Commands go out along
// the way and may move the controller to another player, so its owner is tested again after the
// direct commands and before the final context is set.
void ctl_choosecontext(PlayerRecord* p)
{
    ControllerRecord* c = p ? p->controller : nullptr;
    if (!c || !p->team)
        return;
    TeamRecord* t = p->team;
    int aim = 0;
    if (c->command & BTN_AIM) {
        bool far = openplay() && attackinghalf(p) && !pitch_inshotzonernd(p) && !t->restartTaker &&
                   (c->options & CTLO_SHOTATGOAL);
        aim = far ? 4 : 1;
    }
    bool twobutton = aimbuttons(p, c);
    if (openplay() && c->type == 1) {
        // The commands of slots 4, 1, 0 and 2 in context 3, on buttons of their own. The break
        // lets one through per call.
        static const uint32_t direct[4][2] = {{0x40000, 72}, {0x80000, 71}, {0x100000, 70}, {0x200000, 73}};
        for (const auto& d : direct)
            if (c->pressed & d[0]) {
                cmd_dispatch(c, d[1], nullptr);
                break;
            }
    }
    // A command above may have moved the controller.
    if (p->controller != c)
        return;
    if (!keepercontrol(p, c, twobutton))
        return;
    if (twobutton && openplay() && matchclock.periodKind != PERIOD_SHOOTOUT) {
        ctl_setcontext(c, 3);
        choosereceiver(p, &matchball.position, aim);
        return;
    }
    if (nocontext(p)) {
        ctl_setcontext(c, -1);
        return;
    }
    int context = stoppagecontext(p, aim);
    if (context == -2)
        context = openplaycontext(p, c, aim);
    // openplaycontext may have sent a command as well; a controller that has moved on keeps its
    // present context.
    if (p->controller == c)
        ctl_setcontext(c, context);
}
