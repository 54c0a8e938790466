// The screens' shared behaviour.
#include "Frontend/febase.h"

#include <algorithm>
#include <cstdio>

#include "Frontend/fechoice.h"
#include "Frontend/fecm.h"
#include "Frontend/fectrl.h"
#include "Frontend/fefocus.h"
#include "Frontend/fegfx.h"
#include "Frontend/fehilite.h"
#include "Frontend/fehooks.h"
#include "Frontend/femain.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/feprompt.h"
#include "Frontend/feuser.h"
#include "Frontend/fescreen.h"
#include "Frontend/festate.h"
#include "cmn/ticks.h"
#include "system/inputsvc.h"

namespace {

// Gives the menu screens their common behaviour: held buttons, pop-up menus, the side panel, Start
// and B, and the way to another screen. FE_screenInit resets the shared record for a new screen,
// and FE_screenDefault then takes its messages. Each accepted message first drives the open pop-up
// or the held-button timer, then a waiting profile or screen change, and last the rule for the
// message itself. Screen changes pass through FE_baseChangeScreen, which moves the generation
// counter when one succeeds, so code further up can tell that its record and pop-up belong to a
// screen already left.
FeBase B;
// Lives outside B because FE_screenInit clears B, and a profile screen still needs to know where
// to go back to.
uint32_t backScreen;
uint32_t generation;            // moves at every screen set-up

constexpr uint32_t PADA = 0x10;
// Alone, a hold is measured in library ticks. In a net game it is counted in calls, so it does not
// depend on the local clock.
constexpr uint32_t HELDTICKS = 61, HELDCALLS = 16;
enum : int { MOUSEPRESSED = 1, MOUSECLICKED = 4 };

uint32_t id(const char* name)
{
    return FE_makeId(name);
}

bool inmatch()
{
    return svc_inmatch() || (FE_inMatchFlags & FE_INMATCH_OPEN);
}

bool oneof(int n, std::initializer_list<int> list)
{
    return std::find(list.begin(), list.end(), n) != list.end();
}

// The entry list ends at a button id of 0, so 0 can't be looked up and is turned away first.
const FeIconEntry* entryof(uint32_t button)
{
    if (!B.icons || !B.icons->entries || !button)
        return nullptr;
    for (const FeIconEntry* e = B.icons->entries; e->button; ++e)
        if (e->button == button)
            return e;
    return nullptr;
}

// A kind-1 button whose icon entry asks for its text colour to follow.
void buttoncolour(uint32_t button, const char* colour)
{
    FeObject* o = FEOBJ_findObject(button);
    const FeIconEntry* e = entryof(button);
    if (o && e && o->f.subtype == 1 && (e->flags & FEICON_TEXTCOLOUR))
        FE_setTextColour(o, colour);
}

// Some game modes replace a screen: a request for SC31 gives SC62 in a season or custom cup, and
// SC30 gives SC35 in a custom cup. Other ids come back unchanged.
uint32_t remap(uint32_t screen)
{
    const uint16_t mode = FE_getGameMode();
    if ((mode == GAMEMODE_SEASON || mode == GAMEMODE_CUSTOMCUP) && screen == id("SC31"))
        return id("SC62");
    if (mode == GAMEMODE_CUSTOMCUP && screen == id("SC30"))
        return id("SC35");
    return screen;
}

// Two screens a pop-up's choice counts as one.
bool samescreen(uint32_t a, uint32_t b)
{
    // Both ids are remapped first, so in a season a choice leading to SC31 counts as the current
    // screen when SC62 is up.
    a = remap(a), b = remap(b);
    if (a == b)
        return true;
    const int x = FE_screenNumber(a), y = FE_screenNumber(b);
    auto pair = [&](int p, int q) { return (x == p && y == q) || (x == q && y == p); };
    return pair(28, 29) || pair(22, 23);
}

// ---- Pop-ups ----

// The move that puts a pop-up's object on one side of its button: 0 right,
// 1 below, 2 left, 3 above.
void popupoffset(const FeObject* button, const FeObject* icon, int side, int* dx, int* dy)
{
    *dx = button->f.x - icon->f.x;
    *dy = button->f.y - icon->f.y;
    // The offset so far lays the icon on the button's top left corner; this adds the step to one
    // side. With the button at x 100, 40 wide, and the icon at x 300, side 0 gives 100 - 300 + 40
    // = -160, which puts the icon at 140, against the button's right edge.
    switch (side) {
    case 0: *dx += button->f.width; break;
    case 1: *dy += button->f.height; break;
    case 2: *dx -= icon->f.width; break;
    default: *dy -= icon->f.height; break;
    }
}

bool onscreen(const FeObject* o, int dx, int dy)
{
    const int x = o->f.x + dx, y = o->f.y + dy;
    return x >= 0 && y >= 0 && x + o->f.width <= FE_WIDTH && y + o->f.height <= FE_HEIGHT;
}

// A pop-up moved by dx, dy kept on the screen as a whole: its icon and the
// items that share its controller slot move with it, and a menu whose
// first item is not its top one (the item on show first) would otherwise
// put the items above it out of sight.
void keeponscreen(const FeObject* icon, const FeIconItem* items, int* dx, int* dy)
{
    // Grows a box round the icon and its items, then limits the move so that the box stays on the
    // screen: with its left edge at 50, a dx of -80 becomes -50. The upper limit is raised to at
    // least the lower one, as std::clamp requires; a group wider or taller than the screen is
    // therefore held at the left or top edge.
    int left = icon->f.x, top = icon->f.y;
    int right = left + icon->f.width, bottom = top + icon->f.height;
    for (const FeIconItem* i = items; i && i->object; ++i) {
        const FeObject* o = FEOBJ_findObject(i->object);
        // Items in another controller slot don't move with the icon, so they must not widen the
        // box.
        if (!o || o->f.controllerSlot != icon->f.controllerSlot)
            continue;
        left = std::min(left, (int)o->f.x), top = std::min(top, (int)o->f.y);
        right = std::max(right, (int)(o->f.x + o->f.width)), bottom = std::max(bottom, (int)(o->f.y + o->f.height));
    }
    *dx = std::clamp(*dx, -left, std::max(-left, FE_WIDTH - right));
    *dy = std::clamp(*dy, -top, std::max(-top, FE_HEIGHT - bottom));
}

// Places and opens the pop-up of a button, taking its position, items and controller slots from
// the icon table. It expects A to be held still, so that letting go makes the choice; a caller
// that opens it after the release has to clear aWasHeld again.
void openpopup(ScreenState* record, FeObject* button)
{
    const FeIconEntry* e = entryof(button->f.id);
    FeObject* icon = e ? FEOBJ_findObject(e->icon) : nullptr;
    // A button without a pop-up of its own opens nothing.
    if (!icon)
        return;
    FE_releaseStartChange();
    B.iconButton = button->f.id;
    B.iconId = e->icon;
    B.iconSlot = icon->f.controllerSlot;
    B.items = e->items;
    B.itemCount = 0;
    B.itemSlot = 0;
    // The items' slot is the first non-zero one found, while the count includes items whose object
    // is absent from the screen.
    for (const FeIconItem* i = e->items; i && i->object; ++i) {
        const FeObject* o = FEOBJ_findObject(i->object);
        if (o && !B.itemSlot)
            B.itemSlot = o->f.controllerSlot;
        B.itemCount++;
    }
    // Beside the button, moved by the pop-up's controller slot; on the
    // button's other side where this one would put it off the screen.
    const int side = (int)((e->flags & FEICON_PLACE) >> 7);
    int dx = 0, dy = 0;
    popupoffset(button, icon, side, &dx, &dy);
    // side ^ 2 swaps right with left (0 and 2) and below with above (1 and 3). popupoffset
    // computes from the objects' own positions, so the rejected move is not added to the new one.
    if (!onscreen(icon, dx, dy))
        popupoffset(button, icon, side ^ 2, &dx, &dy);
    keeponscreen(icon, e->items, &dx, &dy);
    FE_setControllerOffset(B.iconSlot, dx, dy);
    FEOBJ_unselect(button->f.id);
    buttoncolour(button->f.id, "blak");
    // Cleared so that a push button which opened the pop-up by being held does not also act when A
    // is let go after the pop-up has closed.
    B.selected = 0;
    FE_highlightObjectOf(record, icon);
    FE_setControllerEnabled(B.iconSlot, 1);
    FE_setLinkedTextColour(B.iconId, id("wite"));
    if (B.itemSlot)
        FE_setControllerEnabled(B.itemSlot, 1);
    B.flags |= FEBASE_ICONMODE;
    B.aWasHeld = 1;
    FE_callHandler(record, FEMSG_MENU_POPUP, B.iconId);
    FE_setPadRepeatMode(1);
    FE_playSound(8, 0);
}

// Undoes openpopup: hides the slots, puts the highlight back on the button and ends the quick pad
// repeat. The button's id is cleared last because the lookup above needs it.
void closepopup(ScreenState* record)
{
    FE_setControllerEnabled(B.iconSlot, 0);
    if (B.itemSlot)
        FE_setControllerEnabled(B.itemSlot, 0);
    FE_playSound(9, 0);
    if (FeObject* b = FEOBJ_findObject(B.iconButton))
        FE_highlightObjectOf(record, b);
    FE_setPadRepeatMode(0);
    B.flags &= ~FEBASE_ICONMODE;
    B.iconId = 0;
    B.iconButton = 0;
}

bool overhighlight(ScreenState* record)
{
    FeObject* h = FE_getHighlightObject(record);
    return h && fehooks.mouseOverObject && fehooks.mouseOverObject(h);
}

// Runs while a pop-up is open and chooses when A goes from held to released, or on a mouse click
// over the highlighted item. An item that leads to another screen goes there; otherwise the
// screen's handler is told the choice and the pop-up closes.
void icontick(ScreenState* record)
{
    const bool held = (FE_takePadHeld() & PADA) != 0;
    const bool release = B.aWasHeld && !held;
    const bool click = FE_getMouseCode(0) == MOUSECLICKED && overhighlight(record);
    B.aWasHeld = held;
    if (!release && !click)
        return;
    if (svc_isnetgame())
        svc_command(18, nullptr, 0);
    FeObject* chosen = FE_getHighlightObject(record);
    const uint32_t chosenId = chosen ? chosen->f.id : 0;
    const uint32_t target = chosen ? chosen->f.gotoId : 0;
    const uint32_t current = FE_makeId(record->name);
    if (target && !samescreen(target, current) && !FE_takeStartChangeHold()) {
        // The counter is compared because FE_baseChangeScreen returns non-zero even when the
        // change itself failed. If it moved, the pop-up belongs to the old screen and must be left
        // alone; if not, the choice is treated as a plain selection.
        const uint32_t before = generation;
        FE_baseChangeScreen(target);
        if (generation != before)
            return;
    }
    FE_callHandler(record, FEMSG_MENU_SELECTION, chosenId);
    closepopup(record);
}

// The screens whose team buttons, or whose player rows, lead to a profile
// (the right button, or A held where no pop-up of its own opens).
bool teamscreen(int n)
{
    return oneof(n, {2, 13, 50, 55, 59, 60, 63});
}

bool squadscreen(int n)
{
    return oneof(n, {11, 12, 15, 16, 18, 19, 20});
}

bool profileshortcut(int n)
{
    return !inmatch() && (teamscreen(n) || squadscreen(n));
}

// Only notes the request and the way back. run makes the change at the next screen tick, when the
// focus that picks the profile is up to date.
void askprofile(ScreenState* record)
{
    backScreen = FE_makeId(record->name);
    B.profileAsked = 1;
}

// Times how long A is held on the highlighted object and acts once per hold: it opens the object's
// pop-up or, where there is no icon entry, asks for a profile. Letting go ends the hold and lets a
// selected push button act. Moving the highlight while A is held starts the count again.
void heldtick(ScreenState* record, uint32_t elapsed)
{
    const bool held = (FE_takePadHeld() & PADA) != 0;
    FeObject* h = FE_getHighlightObject(record);
    const bool mouse = FE_getMouseCode(0) == MOUSEPRESSED && overhighlight(record);
    if (mouse && h)
        FE_sendMessage(record, FEMSG_BUTTON_SELECTED, h->f.id);
    if (!held) {
        B.flags &= ~FEBASE_HELD;
        B.heldTicks = 0;
        B.heldDone = 0;
        // A push button acts once A is let go; one that leads nowhere
        // itself opens its pop-up, which the next press chooses from.
        if (h && h->f.subtype == 9 && B.selected == h->f.id) {
            B.selected = 0;
            // The change is only noted here; run carries it out later in the same call, after its
            // generation check.
            if (h->f.gotoId)
                B.pending = h->f.gotoId;
            else if (entryof(h->f.id)) {
                openpopup(record, h);
                // openpopup assumes A is down. Here it has just been let go, and with the flag
                // left set the next call would see a release and choose at once.
                B.aWasHeld = 0;
            }
        }
        return;
    }
    if (!h)
        return;
    if (!(B.flags & FEBASE_HELD) || B.heldObject != h->f.id) {
        B.flags |= FEBASE_HELD;
        B.heldObject = h->f.id;
        B.heldTicks = 0;
        B.heldDone = 0;
        return;
    }
    const bool linked = svc_isnetgame() != 0;
    B.heldTicks += linked ? 1 : elapsed;
    // The call that starts a hold sets the count to 0, so in a net game the 16th call after it
    // acts. heldDone then blocks a repeat until A is released or the highlight moves.
    if (!B.heldDone && B.heldTicks >= (linked ? HELDCALLS : HELDTICKS)) {
        B.heldDone = 1;
        if (entryof(h->f.id))
            openpopup(record, h);
        else if (profileshortcut(FE_screenNumberOfRecord(record)) && FE_isInputEnabled() &&
                 !FE_getUserPanelState())
            askprofile(record);
    }
}

// The order decides: the listed screens ignore Start, a match leads to SC99, and screen 69 goes
// back to SC08 even while Start is blocked. The block covers just the last case, the way into
// SC69.
int startrule(ScreenState* record)
{
    const int n = FE_screenNumberOfRecord(record);
    if (oneof(n, {34, 37, 38, 42, 43, 49, 50, 55, 56, 65}) || FE_getFlag())
        return 0;
    if (inmatch())
        return FE_baseChangeScreen(id("SC99"));
    if (n == 69)
        return FE_baseChangeScreen(id("SC08"));
    if (B.startBlocked)
        return 0;
    return FE_baseChangeScreen(id("SC69"));
}

// Gives the no-animation code only when a change was attempted; without a back screen, or when the
// request is dropped, the button behaves as usual.
int goback()
{
    return backScreen && FE_baseChangeScreen(backScreen) ? FEMSG_RETURN_NO_BUTTON_ANIM : 0;
}

uint32_t screenTick;            // the last screen tick's library tick

int bymessage(ScreenState* record, int message, uint32_t parameter)
{
    const int n = FE_screenNumberOfRecord(record);
    const bool playerview = n == 42 || n == 43;
    switch (message) {
    case FEMSG_TICK_SCREEN: {
        const uint32_t now = getticks();
        // Measured from the last screen tick and not with B.elapsed, which restarts at every
        // message and would leave out the time before the latest one.
        const uint32_t elapsed = (uint16_t)(now - screenTick);
        screenTick = now;
        FE_runHilites(B, elapsed);
        FE_runSelectEffect(B, elapsed);
        FE_runPanel(B, elapsed);
        FECM_updateAnims(elapsed);
        FE_updateBar(record);
        return 0;
    }
    case FEMSG_CHANGE_HILITE:
        FE_attachHilite(B, parameter);
        FE_updateBar(record);
        return 0;
    case FEMSG_START_PUSHED:
        return startrule(record);
    case FEMSG_SELECTION_LEFT:
        return playerview ? goback() : 0;
    case FEMSG_SELECTION_RIGHT: {
        const FeIconEntry* e = entryof(record->highlight);
        return playerview && e && (e->flags & FEICON_RIGHTBACK) ? goback() : 0;
    }
    case FEMSG_BUTTON_SELECTED:
        // In a pop-up A chooses when it is let go: nothing is selected, so
        // the pad still moves between the items while A is held.
        if (B.flags & FEBASE_ICONMODE)
            return FEMSG_RETURN_DONT_SELECT_BUTTON;
        // With the panel open, A does what Start does, unless the panel was opened to ignore A.
        if (B.flags & FEBASE_PANELOPEN)
            return (B.flags & FEBASE_PANELNOA) ? 0 : startrule(record);
        B.selected = parameter;
        buttoncolour(parameter, "wite");
        FE_attachHilite(B, parameter);
        FE_startSelectEffect(B, parameter);
        return 0;
    case FEMSG_BUTTON_UNSELECTED:
        // With a B target set, the screen is left for it and the button is not unselected, whether
        // or not the change goes through.
        if (B.bTarget) {
            FE_baseChangeScreen(B.bTarget);
            return FEMSG_RETURN_DONT_UNSELECT_BUTTON;
        }
        buttoncolour(parameter, "blak");
        if (B.effectObject == parameter)
            FE_endSelectEffect(B);
        return 0;
    case FEMSG_BUTTON_CANCEL:
        buttoncolour(parameter, "blak");
        return 0;
    case FEMSG_BUTTONB_PUSHED:
        // B closes the panel only if it was opened with that option. The closing is just flagged
        // here, and the highlight moves at once to the object named when the panel was opened.
        if ((B.flags & FEBASE_PANEL) && (B.flags & FEBASE_PANELOPEN) && (B.flags & FEBASE_PANELONB)) {
            B.flags |= FEBASE_PANELCLOSING;
            if (FeObject* o = FEOBJ_findObject(B.bHighlight))
                FE_highlightObjectOf(record, o);
        }
        return 0;
    case FEMSG_MOUSE_HELD:
        // The team profile comes back here; a custom team has none.
        if (profileshortcut(n) && (n != 63 || FE_teamFocus.team < FE_FIRSTCUSTOMTEAM) && !FE_getUserPanelState())
            askprofile(record);
        return 0;
    default:
        return 0;
    }
}

int run(ScreenState* record, int message, uint32_t parameter)
{
    const uint32_t now = getticks();
    // Keeping 16 bits makes the difference come out right across a wrap of the tick counter: from
    // 0xFFFE to 3 gives 5. Gaps of 65536 ticks or more lose their upper part.
    B.elapsed = (uint16_t)(now - B.lastTick);
    B.lastTick = now;
    const uint32_t before = generation;
    if (B.flags & FEBASE_ICONMODE)
        icontick(record);
    else
        heldtick(record, B.elapsed);
    // The pop-up or hold step has changed the screen, so the message was meant for the old one and
    // is dropped.
    if (generation != before)
        return FEMSG_RETURN_DONT_SELECT_BUTTON;
    const int right = FE_getMouseCode(1);
    // A right button still down from the last screen counts as carried until its code is none of
    // 1, 2 and 4, so one press is not taken up again by the new screen.
    if (B.rightCarried && right != 1 && right != 2 && right != 4)
        B.rightCarried = 0;
    // The screen has named its focus at this tick.
    if (B.profileAsked && message == FEMSG_TICK_SCREEN) {
        B.profileAsked = 0;
        if (const uint32_t profile = FE_profileOf(record))
            return FE_baseChangeScreen(profile);
    }
    if (const uint32_t pending = B.pending) {
        // Cleared before the change, because afterwards B may already hold the new screen's state.
        B.pending = 0;
        return FE_baseChangeScreen(pending);
    }
    return bymessage(record, message, parameter);
}

} // namespace

FeBase* FE_base()
{
    return &B;
}

void FE_screenInit(ScreenState* record, int, uint32_t, const FeIconTable* icons)
{
    // Two values outlive the reset. Set-up can run inside FE_screenDefault, which lowers depth on
    // its way out; from 0 that would leave it non-zero, and later messages would be turned away.
    // The Start block is meant to last across screens.
    const uint16_t depth = B.depth;
    const uint8_t blocked = B.startBlocked;
    B = FeBase{};
    // No pop-up is open on a new screen, even when a pop-up's choice left
    // the last one: its quick pad repeats end with it.
    FE_setPadRepeatMode(0);
    B.depth = depth;
    B.startBlocked = blocked;
    const int right = FE_getMouseCode(1);
    B.rightCarried = right == 1 || right == 2;
    generation++;
    B.icons = icons;
    // Both clocks start now, so the time spent on the last screen does not reach the first tick's
    // animations.
    B.lastTick = screenTick = getticks();
    if (record)
        FE_attachHilite(B, record->highlight);
    // The presence of "GO02" is what gives a screen a side panel. Its rectangle is copied as the
    // panel's place, and the object itself is hidden.
    if (FeObject* go = FEOBJ_findObject(id("GO02"))) {
        B.flags |= FEBASE_PANEL;
        B.panelX = go->f.x, B.panelY = go->f.y, B.panelW = go->f.width, B.panelH = go->f.height;
        FEOBJ_show(go, false);
        B.slide = 0;
        B.direction = 1;
        FE_showPanel(B);
    }
    if (icons)
        if (FeObject* go = FEOBJ_findObject(id("GO00"))) {
            go->f.up = icons->goLinks[0];
            go->f.down = icons->goLinks[1];
            go->f.left = icons->goLinks[2];
            go->f.right = icons->goLinks[3];
        }
    if (record)
        FE_updateBar(record);
    FE_clearNavigation();
}

// Does nothing without a record, while a change is under way, or when called from inside itself.
// The depth count stops a message sent by run, such as the mouse press in heldtick, from running
// the timers a second time.
int FE_screenDefault(ScreenState* record, int message, uint32_t parameter)
{
    if (!record || FE_changeInProgress() || FE_isChanging() || B.depth)
        return 0;
    B.depth++;
    const int r = run(record, message, parameter);
    B.depth--;
    return r;
}

// Returns 0 when the request is dropped, otherwise the code that keeps the button from being
// selected, even if FE_changeScreen fails. Callers that must know whether the screen really
// changed compare the generation counter.
int FE_baseChangeScreen(uint32_t screen)
{
    ScreenState* s = FE_getScreen();
    const uint32_t current = FE_makeId(s->name);
    if (!screen || screen == current)
        return 0;
    // Compared again after remapping, since the replacement may be the current screen: SC31 asked
    // for on SC62 in a season.
    screen = remap(screen);
    if (screen == current)
        return 0;
    // Swallows one change. Requests for the current screen were turned away above and do not use
    // it up.
    if (B.flags & FEBASE_SWALLOW) {
        B.flags &= ~FEBASE_SWALLOW;
        return 0;
    }
    FE_releaseStartChange();
    FECM_stopAll();
    s->highlight = 0;
    FE_setRememberScreen(0);
    char name[FE_NAMELEN];
    snprintf(name, sizeof name, "%s", FE_idToName(screen));
    if (FE_changeScreen(name))
        generation++;
    return FEMSG_RETURN_DONT_SELECT_BUTTON;
}

void FE_setBaseTimer(uint32_t value)
{
    B.timer = value;
}

void FE_setBaseWord(uint32_t value)
{
    B.word = value;
}

void FE_setBaseCallback(uint32_t value)
{
    B.callback = value;
}

void FE_setIconMode(int on)
{
    if (on)
        B.flags |= FEBASE_ICONMODE | FEBASE_ICONSET;
    else
        B.flags &= ~(FEBASE_ICONMODE | FEBASE_ICONSET);
}

int FE_isIconMode()
{
    return (B.flags & FEBASE_ICONMODE) != 0;
}

uint32_t FE_currentIconParent()
{
    return B.iconButton;
}

// Without an open pop-up every object counts as inside, so callers can use this as a plain filter.
// With one open, the object must share the icon's parent.
int FE_inOpenPopup(const FeObject* object)
{
    if (!(B.flags & FEBASE_ICONMODE))
        return 1;
    const FeObject* icon = FEOBJ_findObject(B.iconId);
    return object && icon && object->parent == icon->parent;
}

void FE_setBaseBTarget(uint32_t screen)
{
    B.bTarget = screen;
}

void FE_swallowNextChange()
{
    B.flags |= FEBASE_SWALLOW;
}

// Has no effect on a screen without a panel. The options of an earlier opening are cleared first,
// and with them a closing still in progress.
void FE_openPanel(int closesOnB, uint32_t bHighlight, int ignoreA)
{
    if (!(B.flags & FEBASE_PANEL))
        return;
    B.flags |= FEBASE_PANELOPEN;
    B.flags &= ~(FEBASE_PANELCLOSING | FEBASE_PANELONB | FEBASE_PANELNOA);
    if (closesOnB)
        B.flags |= FEBASE_PANELONB;
    if (ignoreA)
        B.flags |= FEBASE_PANELNOA;
    B.bHighlight = bHighlight;
    FE_showPanel(B);
}

void FE_setBackScreen(uint32_t screen)
{
    backScreen = screen;
}

uint32_t FE_getBackScreen()
{
    return backScreen;
}

// Team screens need a valid team focus, and screen 63 gives no profile for custom teams; squad
// screens need a player. 0 means there is none, and run then handles the message normally.
uint32_t FE_profileOf(ScreenState* record)
{
    const int n = FE_screenNumberOfRecord(record);
    if (teamscreen(n) && FE_teamFocus.valid && (n != 63 || FE_teamFocus.team < FE_FIRSTCUSTOMTEAM))
        return id("SC42");
    if (squadscreen(n) && FE_playerFocus.valid && FE_playerFocus.player)
        return id("SC43");
    return 0;
}

int FE_rightCarried()
{
    return B.rightCarried;
}

void FE_setLinkedTextColour(uint32_t object, uint32_t colour)
{
    FeObjectPool* pool = FEOBJ_pool();
    if (!pool || !FEOBJ_findObject(object))
        return;
    // A breadth-first walk over the positive links, each object once.
    uint32_t queue[FEOBJ_POOLSIZE];
    // The array is both queue and visited list: entries stay in it after head has passed them, so
    // two objects linked to each other are not queued again and the walk ends.
    int head = 0, tail = 0;
    queue[tail++] = object;
    while (head < tail) {
        FeObject* o = FEOBJ_findObject(queue[head++]);
        if (!o)
            continue;
        if (o->f.textColour != colour) {
            o->f.textColour = colour;
            FEOBJ_setRedraw(o);
        }
        for (uint32_t link : {o->f.up, o->f.down, o->f.left, o->f.right}) {
            if (!link || (int32_t)link < 0 || !FEOBJ_findObject(link))
                continue;
            if (std::find(queue, queue + tail, link) == queue + tail && tail < FEOBJ_POOLSIZE)
                queue[tail++] = link;
        }
    }
}

void FE_openSelector(uint32_t selector, int slot1, int slot2)
{
    B.selectorOpen = 1;
    B.selector = selector;
    // Clamped so that the stored numbers are valid controller slots, whatever the caller passes.
    B.selectorSlots[0] = (uint8_t)std::clamp(slot1, 0, FE_CONTROLLERSLOTS - 1);
    B.selectorSlots[1] = (uint8_t)std::clamp(slot2, 0, FE_CONTROLLERSLOTS - 1);
}

void FE_setSelectorOptions(int on)
{
    B.selectorOptions = (uint8_t)(on != 0);
}

int FE_selectorOptions()
{
    return B.selectorOptions;
}

// Unlike FE_screenInit this also clears the depth count, the Start block and the back screen. The
// generation still moves forward, so a comparison made across the reset notices it.
void FE_resetBase()
{
    B = FeBase{};
    backScreen = 0;
    screenTick = 0;
    generation++;
    FECM_stopAll();
    FE_releaseStartChange();
}
