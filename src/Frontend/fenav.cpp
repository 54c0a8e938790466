// The screen manager's input side.
#include "Frontend/fenav.h"

#include <cstring>
#include <initializer_list>

#include "Frontend/fectrl.h"
#include "Frontend/feobj.h"
#include "Frontend/fehooks.h"
#include "Frontend/femain.h"
#include "Frontend/fepc.h"
#include "Frontend/fescreen.h"
#include "Frontend/fetrace.h"
#include "win/keys.h"

namespace {

// Front-end pad bits.
enum : uint32_t { UP = 0x1, DOWN = 0x2, RIGHT = 0x4, LEFT = 0x8, BUTTONA = 0x10, BUTTONB = 0x20, CAMERA = 0x40,
                  START = 0x80, EXTRA = 0x400, MOVES = UP | DOWN | RIGHT | LEFT | CAMERA | EXTRA };
// Mouse codes.
enum : int { MOUSECLICK = 2, MOUSEHELDUP = 3, MOUSERELEASE = 4 };

// Indexed by direction: 0 up, 1 down, 2 left, 3 right. FE_moveHighlight fills both arrays on moves
// along ordinary links and reads them for negative links, which mean "go back".
struct Navigation {
    uint32_t left[4];           // the object last left in each direction
    uint32_t fallback[4];       // the same, of objects of no controller slot
};
Navigation N;

// Slot 0 stands for objects that belong to no slot and counts as enabled. A countdown below 0 is
// at rest.
struct Slots {
    uint8_t enabled[FE_CONTROLLERSLOTS];
    int32_t x[FE_CONTROLLERSLOTS], y[FE_CONTROLLERSLOTS];
    int32_t countdown = -1;     // the level cursors' redraw countdown
};
Slots S;

// The three callbacks come from FE_setSoundOption and may be null. pending and priority note the
// most important sound asked for since the last clearing, with -1 for none.
struct Sounds {
    void (*open)();
    void (*close)();
    void (*play)(int bank);
    intptr_t words[2];
    int pending = -1;
    int priority;
    int enabled;
};
Sounds snd;

struct Escape {
    uint8_t armed;
    uint8_t countdown = 30;
};
Escape esc;

// This order has to match the direction numbers in the PAD table of directions and in Navigation.
uint32_t linkof(const FeObject* o, int dir)
{
    const uint32_t links[4] = {o->f.up, o->f.down, o->f.left, o->f.right};
    return links[dir];
}

bool selectedkind(int subtype, std::initializer_list<int> kinds)
{
    for (int k : kinds)
        if (subtype == k)
            return true;
    return false;
}

int send(int message, uint32_t parameter)
{
    return FE_sendMessage(FE_getScreen(), message, parameter);
}

// A or the left button released over the highlight.
void activate(FeObject* h)
{
    if (!h) {
        send(FEMSG_BUTTONA_PUSHED, 0);
        return;
    }
    // The id and subtype are copied because a message handler may replace the objects; after each
    // send the object is looked up again by id.
    const uint32_t id = h->f.id;
    const int st = h->f.subtype;
    if (h->flags & FEOBJ_SELECTED) {
        // A second press lets go of these kinds; other selected kinds ignore it.
        if (selectedkind(st, {1, 2, 3, 4, 7, 8, 9})) {
            send(FEMSG_BUTTON_UNSELECTED, id);
            FE_playObjectSound(FEOBJ_findObject(id), 4, 0);
        }
        return;
    }
    if (st == 9) {
        // A push button: selected for the message only.
        send(FEMSG_BUTTON_SELECTED, id);
        // The flag is taken off again at once. If it stayed, the next press would take the
        // unselect branch above, as 9 is in its list.
        if (FeObject* again = FEOBJ_findObject(id))
            again->flags &= ~FEOBJ_SELECTED;
    } else if (st <= 8) {
        // Subtypes above 9, such as 255, get neither message nor sound.
        send(FEMSG_BUTTON_SELECTED, id);
        FE_playObjectSound(FEOBJ_findObject(id), 3, 0);
    }
}

// Directions on a selected button change its selection; on others they
// move the highlight.
void directions(FeObject* h, uint32_t e)
{
    const uint32_t id = h->f.id;
    const int st = h->f.subtype;
    if (h->flags & FEOBJ_SELECTED) {
        if (selectedkind(st, {1, 2, 3, 5, 7, 8, 9})) {
            // One message per call, with left before right, up and down: left and up together
            // count as left.
            const int msg = (e & LEFT) ? FEMSG_SELECTION_LEFT : (e & RIGHT) ? FEMSG_SELECTION_RIGHT
                            : (e & UP) ? FEMSG_SELECTION_UP : (e & DOWN) ? FEMSG_SELECTION_DOWN : 0;
            if (msg) {
                send(msg, id);
                FE_playObjectSound(FEOBJ_findObject(id), 5, 0);
            }
            return;
        }
        if (st == 6) {
            const int msg = (e & LEFT) ? FEMSG_SELECTION_LEFT : (e & RIGHT) ? FEMSG_SELECTION_RIGHT : 0;
            if (msg) {
                send(msg, id);
                FE_playObjectSound(FEOBJ_findObject(id), 5, 0);
            }
            return;
        }
        // A selected object of these kinds holds the highlight in place. Kind 4 is in none of the
        // lists, so it moves on like an unselected one.
        if (st == 0 || st == 255)
            return;
    }
    // A diagonal is sent besides the plain direction: up and right together give PAD_UPRIGHT and
    // then PAD_UP, after which the loop returns and PAD_RIGHT is not sent.
    if ((e & (UP | RIGHT)) == (UP | RIGHT))
        send(FEMSG_PAD_UPRIGHT, id);
    if ((e & (UP | LEFT)) == (UP | LEFT))
        send(FEMSG_PAD_UPLEFT, id);
    if ((e & (DOWN | RIGHT)) == (DOWN | RIGHT))
        send(FEMSG_PAD_DOWNRIGHT, id);
    if ((e & (DOWN | LEFT)) == (DOWN | LEFT))
        send(FEMSG_PAD_DOWNLEFT, id);
    static const struct {
        uint32_t bit;
        int message, direction;
    } PAD[] = {{UP, FEMSG_PAD_UP, 0}, {DOWN, FEMSG_PAD_DOWN, 1}, {LEFT, FEMSG_PAD_LEFT, 2}, {RIGHT, FEMSG_PAD_RIGHT, 3}};
    for (const auto& p : PAD) {
        if (!(e & p.bit))
            continue;
        // A screen can keep the highlight where it is by returning the cancel code. The object is
        // looked up again since the handler may have removed it.
        if (send(p.message, id) != FEMSG_RETURN_CANCEL_FURTHER_PROCESSING)
            if (FeObject* again = FEOBJ_findObject(id))
                FE_moveHighlight(again, p.direction);
        return;
    }
    // Reached only when no direction is down, as the loop above returns after the first one it
    // finds.
    if (e & CAMERA)
        send(FEMSG_CAMERA_LEFT, 0);
}

// B, or the right button released.
void back(FeObject* h)
{
    ScreenState* s = FE_getScreen();
    const uint32_t id = h ? h->f.id : 0;
    const bool selected = h && (h->flags & FEOBJ_SELECTED);
    const int st = h ? h->f.subtype : -1;
    // A selected button of these kinds is cancelled instead of leaving the screen. Selected kinds
    // 5 and 6 send nothing here, but the handler call below still tells the screen about B.
    if (selected && selectedkind(st, {1, 2, 3, 4, 7, 8, 9}))
        send(FEMSG_BUTTON_CANCEL, id);
    else if (!(selected && (st == 5 || st == 6)))
        send(FEMSG_BUTTONB_PUSHED, id);
    FE_callHandler(s, FEMSG_BUTTONB_PUSHED, id);
}

} // namespace

void FE_translateInput()
{
    // A drawn dialog owns the pads while it shows: a screen its frames
    // tick may change and enable input again, and would take its answer.
    if (!FE_isInputEnabled() || (fehooks.dialogShowing && fehooks.dialogShowing()))
        return;
    // Edges are given out once per event, so they are taken only after the test above; otherwise a
    // press meant for a dialog would be used up here.
    uint32_t e = FE_takePadEdges();
    ScreenState* s = FE_getScreen();
    if (FE_mouseMessages() && fehooks.mouseFindObject) {
        if (FeObject* o = fehooks.mouseFindObject()) {
            const uint32_t id = o->f.id;
            const int left = FE_getMouseCode(0);
            if (left == MOUSECLICK)
                send(FEMSG_MOUSE_CLICK, id);
            else if (left == MOUSEHELDUP)
                send(FEMSG_MOUSE_RELEASEHELD, id);
            else if (left == MOUSERELEASE)
                send(FEMSG_MOUSE_RELEASE, id);
            if (FE_getMouseCode(1) == MOUSECLICK)
                send(FEMSG_MOUSE_HELD, id);
        }
    }
    // No screen is entered yet, so there is nothing to act on. The mouse messages above are sent
    // even so.
    if (!s->name[0])
        return;
    // Such a screen treats Start as A. The Start bit is removed, so the Start block below is
    // skipped.
    if ((e & START) && s->startTarget == FEOBJ_id("BTNA"))
        e = (e & ~START) | BUTTONA;
    // Read after the mouse part, which may have moved the highlight.
    FeObject* h = FE_getHighlightObject(s);
    const bool over = h && fehooks.mouseOverObject && fehooks.mouseOverObject(h);
    // Releasing the left button over the highlighted object does the same as A.
    if ((over && FE_getMouseCode(0) == MOUSERELEASE) || (e & BUTTONA))
        activate(h);
    if (e & START) {
        const int r = send(FEMSG_START_PUSHED, 0);
        // Read after the message, so the screen's handler can still set or clear where Start
        // leads.
        const uint32_t target = s->startTarget;
        if (r != FEMSG_RETURN_DONT_CHANGE_SCREEN && target) {
            // Set before either way out, so that it is in place when the screen changes.
            FE_setRememberScreen(s->remember);
            if (target == FEOBJ_id("RTRN")) {
                send(FEMSG_BACKUP_PUSHED, 0);
                return;
            }
            // The earlier test turned Start into A for this target, so it can only be met here if
            // a handler set it meanwhile.
            if (target == FEOBJ_id("BTNA"))
                return;
            FE_callHandler(s, FEMSG_PRE_EXIT, target);
            char name[FE_NAMELEN];
            // Five bytes are the four characters and the terminator; the copy is made before the
            // change of screen begins.
            memcpy(name, FE_idToName(target), 5);
            FE_changeScreen(name);
            return;
        }
    }
    // Looked up once more, since A or Start may have moved the highlight or removed its object.
    h = FE_getHighlightObject(s);
    const bool rightrelease = FE_getMouseCode(1) == MOUSERELEASE;
    // B and the right button win over directions pressed in the same frame.
    if (!(e & BUTTONB) && !rightrelease) {
        if ((e & MOVES) && h)
            directions(h, e);
    } else {
        back(h);
    }
}

// ---- Highlight ----

void FE_setHighlight(ScreenState* record, uint32_t id)
{
    if (!record)
        return;
    // Only a change to a real object is traced; clearing the highlight or setting it again is not.
    if (id && id != record->highlight)
        FE_traceHighlight(id);
    record->highlight = id;
}

FeObject* FE_getHighlightObject(ScreenState* record)
{
    return record ? FEOBJ_findObject(record->highlight) : nullptr;
}

uint32_t FE_getHighlight()
{
    return FE_getScreen()->highlight;
}

void FE_highlightObject(FeObject* object)
{
    FE_setHighlight(FE_getScreen(), object ? object->f.id : 0);
}

void FE_highlightId(uint32_t id)
{
    FE_setHighlight(FE_getScreen(), id);
}

void FE_highlightObjectOf(ScreenState* record, FeObject* object)
{
    FE_setHighlight(record, object ? object->f.id : 0);
}

// Returns the id moved to, or 0 when the move was not made. It does not write the highlight itself
// but sends FEMSG_CHANGE_HILITE for it.
uint32_t FE_moveHighlight(FeObject* object, int direction)
{
    if (!object || direction < 0 || direction > 3)
        return 0;
    const uint32_t link = linkof(object, direction);
    if (link == 0)
        return 0;
    FeObject* target = nullptr;
    // A negative link is a mask of directions, negated. An up link of -2 gives m 2, bit 1, which
    // is down: it leads back to the object last left by going down. With several bits, -3 for up
    // and down, the lowest direction that still finds an object wins.
    const bool memory = (int32_t)link < 0;
    if (memory) {
        const uint32_t m = (uint32_t)(-(int32_t)link);
        int first = -1;
        for (int d = 0; d < 4; d++)
            if ((m & (1u << d)) && first < 0)
                first = d;
        for (int d = 0; d < 4 && !target; d++)
            if ((m & (1u << d)) && N.left[d])
                target = FEOBJ_findObject(N.left[d]);
        // If the remembered object sits in a slot now disabled, the last object of no slot, left
        // in the mask's lowest direction, takes its place.
        if (target && !FE_isControllerEnabled(target->f.controllerSlot))
            target = first >= 0 ? FEOBJ_findObject(N.fallback[first]) : nullptr;
    } else {
        target = FEOBJ_findObject(link);
    }
    // A disabled object is shown but out of navigation: a screen that
    // disables its buttons (a link made, a selector out of use) may keep
    // the links that name them.
    if (!target || target->f.type == FEOBJ_DISABLED)
        return 0;
    // Going back is not recorded, so it does not overwrite the memory it was led by.
    if (!memory) {
        N.left[direction] = object->f.id;
        if (object->f.controllerSlot == 0)
            N.fallback[direction] = object->f.id;
    }
    int sound = 0;
    if (target->f.id == FEOBJ_id("GO00"))
        sound = 2;
    else if (target->f.subtype2 == 0x85 || target->f.subtype2 == 0x86)
        sound = 1;
    FE_playObjectSound(target, sound, 0);
    // Copied before the message, whose handler may remove the target.
    const uint32_t id = target->f.id;
    send(FEMSG_CHANGE_HILITE, id);
    return id;
}

void FE_clearNavigation()
{
    N = Navigation{};
}

// Rewrites the links in place so that navigation skips hidden objects: if A leads down to hidden B
// and B down to visible C, A then leads to C. Where no visible object follows, a down link becomes
// below and the others 0. Links that find no object are left as they are.
void FE_linkPastHidden(uint32_t below)
{
    for (FeObject* o = FEOBJ_first(); o; o = FEOBJ_next(o)) {
        uint32_t* links[4] = {&o->f.up, &o->f.down, &o->f.left, &o->f.right};
        for (int d = 0; d < 4; d++) {
            const FeObject* to = *links[d] ? FEOBJ_findObject(*links[d]) : nullptr;
            if (!to || !(to->flags & FEOBJ_HIDDEN))
                continue;
            // Bounded: links may run round a ring of hidden objects.
            for (int hops = 0; to && (to->flags & FEOBJ_HIDDEN) && hops < FEOBJ_POOLSIZE; hops++)
                to = linkof(to, d) ? FEOBJ_findObject(linkof(to, d)) : nullptr;
            *links[d] = to && !(to->flags & FEOBJ_HIDDEN) ? to->f.id : d == 1 ? below : 0;
        }
    }
}

// ---- Controller slots ----

void FE_clearControllerSlots()
{
    // Starts at 1 because slot 0 is not switched; it is set to enabled below.
    for (int i = 1; i < FE_CONTROLLERSLOTS; i++) {
        S.enabled[i] = 0;
        S.x[i] = S.y[i] = 0;
    }
    S.enabled[0] = 1;
}

void FE_setControllerEnabled(int slot, int value)
{
    // Setting the value a slot already has does nothing, so the redraw and the countdown are not
    // started again.
    if (slot < 1 || slot >= FE_CONTROLLERSLOTS || S.enabled[slot] == value)
        return;
    const bool wasdisabled = S.enabled[slot] == 0;
    if (value == 1) {
        // During a fade FE_render shows the whole picture anyway, so the drawing side is told only
        // when both fade levels are full.
        if (IMG_fade.screen == 255 && IMG_fade.blend == 255)
            FEPC_slotShown(slot);
    } else if (value == 0) {
        FEPC_slotHidden(slot);
    }
    // Starts FE_runSlotCountdown only when a disabled slot comes on.
    if (value != 0 && wasdisabled)
        S.countdown = 2;
    S.enabled[slot] = (uint8_t)value;
}

int FE_isControllerEnabled(int slot)
{
    // Slot 0 and numbers beyond the slots belong to no slot.
    return slot < 1 || slot >= FE_CONTROLLERSLOTS || S.enabled[slot] != 0;
}

void FE_setControllerOffset(int slot, int32_t x, int32_t y)
{
    if (slot < 1 || slot >= FE_CONTROLLERSLOTS)
        return;
    S.x[slot] = x;
    S.y[slot] = y;
}

void FE_getControllerOffset(int slot, int32_t* x, int32_t* y)
{
    // Objects of no slot get offset 0 and so stay at their own coordinates. Either pointer may be
    // null.
    const bool ok = slot >= 1 && slot < FE_CONTROLLERSLOTS;
    if (x)
        *x = ok ? S.x[slot] : 0;
    if (y)
        *y = ok ? S.y[slot] : 0;
}

void FE_runSlotCountdown()
{
    if (S.countdown < 0)
        return;
    // From 2, the first two calls leave the cursors shown at 1 and 0, the third hides them at -1,
    // and later calls return at once.
    S.countdown--;
    static const char* const CURSORS[] = {"SLXX", "SCXX", "SRXX", "SLCX", "SRCX"};
    for (const char* c : CURSORS)
        if (FeObject* o = FEOBJ_findObject(FE_makeId(c))) {
            if (S.countdown < 0)
                o->flags |= FEOBJ_HIDDEN;
            else
                o->flags &= ~FEOBJ_HIDDEN;
            // Slot 0 frees the cursor from any slot's offset and enabled state, leaving its
            // visibility to this countdown.
            o->f.controllerSlot = 0;
        }
}

// ---- Interface sounds ----

void FE_initSounds()
{
    snd.pending = -1;
    snd.priority = 0;
    snd.enabled = 1;
    if (snd.open)
        snd.open();
}

void FE_freeSounds()
{
    if (snd.close)
        snd.close();
}

void FE_setSoundOption(int index, intptr_t value)
{
    // Functions travel as intptr_t, so each value must really have the type it is cast to: no
    // arguments for 0 and 1, one int for 2. Indexes 3 and 4 are plain words that are only stored
    // and read back.
    switch (index) {
    case 0: snd.open = reinterpret_cast<void (*)()>(value); break;
    case 1: snd.close = reinterpret_cast<void (*)()>(value); break;
    case 2: snd.play = reinterpret_cast<void (*)(int)>(value); break;
    case 3:
    case 4: snd.words[index - 3] = value; break;
    default: break;
    }
}

intptr_t FE_getSoundOption(int index)
{
    switch (index) {
    case 0: return reinterpret_cast<intptr_t>(snd.open);
    case 1: return reinterpret_cast<intptr_t>(snd.close);
    case 2: return reinterpret_cast<intptr_t>(snd.play);
    case 3:
    case 4: return snd.words[index - 3];
    default: return 0;
    }
}

void FE_playSound(int n, int priority)
{
    // Nothing sounds while a screen is being entered, which keeps its own setting up silent.
    if (FE_isEntering() || !snd.enabled || n < 0 || n > 16)
        return;
    if (snd.play)
        snd.play(80 + n);
    // Priority does not decide what is played, only what is noted as pending; an equal priority
    // replaces the earlier sound.
    if (priority >= snd.priority) {
        snd.pending = n;
        snd.priority = priority;
    }
}

void FE_playObjectSound(FeObject* object, int n, int priority)
{
    // A null object is silent, so callers can pass the result of a lookup straight in.
    if (object && !(object->flags & FEOBJ_MUTE))
        FE_playSound(n, priority);
}

void FE_clearSound()
{
    snd.enabled = 1;
    snd.pending = -1;
    snd.priority = 0;
}

int FE_pendingSound()
{
    return snd.pending;
}

// ---- Escape guard ----

void FE_armEscape()
{
    // Keys already waiting are thrown away before arming, so an earlier press does not count for
    // the guard.
    flushkeys();
    FE_dropKey();
    esc.armed = 1;
}

void FE_resetEscape()
{
    esc.armed = 0;
    esc.countdown = 30;
}

int FE_escapeArmed()
{
    return esc.armed;
}

int FE_escapeCountdown()
{
    // Counts calls, not time: after a reset the first 30 return 0, and from the 31st on it returns
    // 1 until the next reset.
    if (esc.countdown) {
        esc.countdown--;
        return 0;
    }
    return 1;
}

// Goes back to the starting state, sound callbacks included, so FE_setSoundOption has to be called
// again before anything sounds.
void FE_resetNavigation()
{
    N = Navigation{};
    S = Slots{};
    // The fresh record has every slot off, slot 0 too, and this call turns slot 0 on again.
    FE_clearControllerSlots();
    snd = Sounds{};
    esc = Escape{};
}
