// The in-screen yes/no prompt.
#include "Frontend/feprompt.h"

#include <cstdio>

#include "Frontend/fecm.h"
#include "Frontend/fectrl.h"
#include "Frontend/fedialog.h"
#include "Frontend/fehooks.h"
#include "Frontend/femain.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/festate.h"
#include "Frontend/fetrace.h"
#include "cmn/ticks.h"

namespace {

// Runs a two-button question inside the current screen. The screen passes its messages to
// FE_askYesNo, which opens, words, ticks or closes the prompt. While P.marker holds the open value
// and no dialog shows, a tick reads mouse and pad, then either redraws the buttons or closes the
// prompt and reports the choice to the screen as FEMSG_USER_MESSAGE_2. P also carries the
// Start-change hold, which opening sets and answering leaves set.
FePrompt P;

// Front-end pad bits the prompt reads.
enum : uint32_t { RIGHT = 0x4, LEFT = 0x8, BUTTONA = 0x10, BUTTONB = 0x20 };
enum : int { MOUSECLICKED = 4 };

FeObject* find(const char (&name)[5])
{
    return FEOBJ_findObject(FEOBJ_id(name));
}

void setshape(FeObject* o, uint32_t shape)
{
    if (!o)
        return;
    const uint32_t bank = FEOBJ_id("BUTT"), glow = FEOBJ_id("wite");
    // The redraw is requested only on a change, because draw() comes through here on each tick
    // without an answer.
    if (o->f.shape != shape || o->f.shapeFile != bank || o->f.glowColour != glow) {
        o->f.shape = shape;
        o->f.shapeFile = bank;
        o->f.glowColour = glow;
        FEOBJ_setRedraw(o);
    }
}

void draw()
{
    FeObject* yes = find("YE01");
    FeObject* no = find("NO01");
    FeObject* chosen = P.answer ? no : yes;
    setshape(yes, FEOBJ_id(P.answer ? "BZ00" : "BZ01"));
    setshape(no, FEOBJ_id(P.answer ? "BZ01" : "BZ00"));
    FeObject* bar = find("SB03");
    if (bar && chosen) {
        // The bar sits 4 left of the chosen button, stopped at 0 so the unsigned value cannot
        // wrap: x 100 gives 96, x 3 gives 0.
        const uint16_t x = (uint16_t)(chosen->f.x >= 4 ? chosen->f.x - 4 : 0);
        if (bar->f.x != x) {
            bar->f.x = x;
            FEOBJ_setRedraw(bar);
        }
    }
}

void answer(int value)
{
    // The prompt is fully closed before the screen's handler runs, so a handler that opens another
    // prompt does not have it shut again on return.
    FE_enableInput();
    P.marker = 0;
    FE_setControllerEnabled(FE_PROMPTSLOT, 0);
    P.answer = (uint16_t)value;
    char text[8];
    const FeObject* q = find("TK01");
    snprintf(text, sizeof text, "%u", q ? (unsigned)q->f.textId : 0u);
    FE_traceDialog(text, value);
    FE_callHandler(FE_getScreen(), FEMSG_USER_MESSAGE_2, (uint32_t)value);
}

void tick()
{
    const uint32_t e = FE_takePadEdges();
    P.pad[2] = P.pad[0];
    P.pad[0] = e;
    P.pad[1] = ~P.pad[2];
    bool confirm = false, cancel = false;
    // Hovering alone moves the choice. Mouse button 0 confirms only over one of the two buttons,
    // while button 1 cancels anywhere.
    if (FE_mouseFlag && fehooks.mouseOverObject) {
        bool over = false;
        if (FeObject* yes = find("YE01"); yes && fehooks.mouseOverObject(yes))
            P.answer = 0, over = true;
        else if (FeObject* no = find("NO01"); no && fehooks.mouseOverObject(no))
            P.answer = 1, over = true;
        confirm = over && FE_getMouseCode(0) == MOUSECLICKED;
        cancel = FE_getMouseCode(1) == MOUSECLICKED;
    }
    // The pad is read after the mouse and so overrides it: a click on "yes" in the same tick as
    // RIGHT answers 1. With LEFT and RIGHT together, RIGHT wins.
    if (e & LEFT)
        P.answer = 0;
    if (e & RIGHT)
        P.answer = 1;
    confirm = confirm || (e & BUTTONA);
    cancel = cancel || (e & BUTTONB);
    // Cancel beats confirm and answers 1 whichever button is highlighted.
    if (cancel)
        answer(1);
    else if (confirm)
        answer(P.answer);
    else
        draw();
}

} // namespace

const FePrompt* FE_prompt()
{
    return &P;
}

int FE_promptOpen()
{
    return P.marker == FE_PROMPTOPEN;
}

int FE_askYesNo(int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_USER_MESSAGE_1:
        FE_setControllerEnabled(FE_PROMPTSLOT, 1);
        P.marker = FE_PROMPTOPEN;
        P.answer = parameter ? 1 : 0;
        P.hold = 1;
        FE_disableInput();
        // Presses made before the prompt opened are not its answer.
        FE_takePadEdges();
        FE_takePadEdges();
        FE_sendMessage(FE_getScreen(), FEMSG_TICK_SCREEN, 0);
        return 0;
    case FEMSG_USER_MESSAGE_3:
        FEOBJ_textId(FEOBJ_id("TK01"), (uint16_t)parameter);
        return 0;
    // The input is enabled and the answer cleared even when no prompt was open.
    case FEMSG_USER_MESSAGE_4:
        // A prompt closed without an answer is hidden too.
        if (P.marker == FE_PROMPTOPEN)
            FE_setControllerEnabled(FE_PROMPTSLOT, 0);
        P.marker = 0;
        P.answer = 0;
        FE_enableInput();
        return 0;
    case FEMSG_TICK_SCREEN:
        // A modal dialog over the prompt owns the pad until it is answered.
        if (P.marker == FE_PROMPTOPEN && !FE_dialogShowing())
            tick();
        return 0;
    default:
        return 0;
    }
}

void FE_holdStartChange()
{
    P.hold = 1;
}

void FE_releaseStartChange()
{
    P.hold = 0;
}

// Reading clears the hold, so one hold stops one change and a second call returns 0.
int FE_takeStartChangeHold()
{
    const int was = P.hold != 0;
    P.hold = 0;
    return was;
}

void FE_markListSlot(int number, const char* prefix, int on)
{
    if (!prefix || !prefix[0] || !prefix[1])
        return;
    // Brings any number into 0..99 so that the name is exactly four characters: 107 becomes 07 and
    // -1 becomes 99.
    const int n = ((number % 100) + 100) % 100;
    char name[8];
    snprintf(name, sizeof name, "%c%c%02d", prefix[0], prefix[1], n);
    const uint32_t id = FE_makeId(name);
    FeObject* o = FEOBJ_findObject(id);
    if (!o)
        return;
    if (on) {
        o->f.shape = FEOBJ_id("SW00");
        FEOBJ_setRedraw(o);
        FECM_startAnim(o, 0, 10, 8192, FECM_LOOP);
    } else {
        FECM_stopAnim(o);
        o->f.shape = FEOBJ_id("SA00");
        FEOBJ_setRedraw(o);
    }
}

void FE_stampListTicks(uint16_t stamps[2])
{
    if (stamps)
        stamps[0] = (uint16_t)getticks();
}

int FE_ticksElapsed(const uint16_t stamps[2])
{
    // The cast back to 16 bits carries the difference over the wrap: 30 - 65500 becomes 66, which
    // counts as elapsed. Exactly 60 does not, and null stamps give 0.
    return stamps && (uint16_t)(stamps[0] - stamps[1]) > 60;
}

void FE_resetPrompt()
{
    P = FePrompt{};
}
