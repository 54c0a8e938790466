// SC73, the cable link.
#include "Frontend/screens/fesc73.h"

#include <cstring>

#include "Frontend/feaddr.h"
#include "Frontend/febase.h"
#include "Frontend/fechat.h"
#include "Frontend/fecontrollers.h"
#include "Frontend/fekeyb.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/screens/linkscreen.h"
#include "system/arena.h"
#include "system/inputsvc.h"
#include "netgame/commops.h"
#include "system/linksvc.h"

namespace {

// Connecting and showing a message are both timed by the view's countdown, which tick() runs down;
// at zero the one starts the connection and the other returns to IDLE.
enum : uint32_t { IDLE = 0, CONNECTING = 1, MESSAGE = 2 };
constexpr int CABLEKIND = 1;
constexpr uint32_t CONNECTFRAMES = 2;

// "FESC73 Locals".
struct Locals {
    Sc73View v;
    NameEntry entry;
};
// Never assigned here: FESC73 hands its address to LINK_runScreen, and SC73_view() treats null as
// the screen being away.
Locals* L;

constexpr uint32_t BT00 = FEOBJ_id("BT00"), BK01 = FEOBJ_id("bk01"), BK02 = FEOBJ_id("bk02"),
                   BK03 = FEOBJ_id("bk03"), GO00 = FEOBJ_id("GO00"), ATT0 = FEOBJ_id("ATT0"),
                   ATT1 = FEOBJ_id("ATT1"), ATT2 = FEOBJ_id("ATT2");

void showport()
{
    // The four port captions are consecutive string ids, and the mask keeps the offset within 0 to
    // 3.
    FEOBJ_textId(ATT0, (uint16_t)(LINKSTR_PORT0 + (FE_linkPort & 3)));
}

void shownames()
{
    LINK_showNames(BK03, FEOBJ_id("bk05"), FEOBJ_id("bk07"));
}

// The parts of the view the shared connect and messages set.
LinkView view()
{
    return {&L->v.state, &L->v.countdown, &L->v.connected, MESSAGE};
}

void enter(ScreenState* screen, int msg, uint32_t parameter)
{
    const int linked = svc_isnetgame();
    screen->highlight = linked ? ATT1 : BT00;
    FE_screenInit(screen, msg, parameter, nullptr);
    FE_loadAddressBook();
    // Coming back with the link still up keeps it: only the player list is marked and the
    // connected flags are set. Starting the link and clearing the machine names belong to the
    // other branch.
    if (linked) {
        if (linkservices.COMM_markplayerlist)
            linkservices.COMM_markplayerlist();
        FE_setCableConnected(1);
        L->v.connected = 1;
    } else {
        LINK_newLinkDefaults();
        LINK_giveNames();
        FE_setLinkKind(CABLEKIND);
        if (linkservices.COMM_startlink)
            linkservices.COMM_startlink(2);
        if (linkservices.COMM_setport)
            linkservices.COMM_setport((int)FE_linkPort);
        FE_setCableConnected(0);
        FE_clearMachineNames();
        if (strcmp(screen->previousName, "SC01") == 0)
            LINK_selectLinkType(screen);
    }
    LINK_giveNames();
    shownames();
    FE_hideLinkMessage();
    showport();
    L->v.state = IDLE;
    FE_closeChat(&FE_lobbyChat);
    FE_resetNameEntry(&L->entry);
}

void connect()
{
    // Reset before the attempt, so an Escape pressed earlier does not count against it.
    FE_resetEscape();
    // Without the service the attempt counts as failed and still goes through LINK_connected.
    const int r = linkservices.COMM_connecthost ? linkservices.COMM_connecthost() : COMM_CONNECT_FAILED;
    LINK_connected(view(), r, shownames, FE_setCableConnected, LINKSTR_CANCELLED);
}

// The link went (the other machine left or the cable came out): the
// screen is idle again.
void dropped()
{
    FE_clearMachineNames();
    FE_setCableConnected(0);
    L->v.connected = 0;
    shownames();
    FE_highlightId(BT00);
}

void tick()
{
    if (L->entry.state)
        FE_nameEntryStep(&L->entry);
    // Nothing reports a lost link to this screen, so each tick compares its own flag with the
    // session. dropped() clears the flag, so it runs once per loss.
    if (L->v.connected && !svc_isnetgame())
        dropped();
    // The test for non-zero comes first because the countdown is unsigned: decrementing 0 would
    // wrap to a huge wait.
    if (L->v.state == CONNECTING && L->v.countdown && --L->v.countdown == 0) {
        connect();
    } else if (L->v.state == MESSAGE && L->v.countdown && --L->v.countdown == 0) {
        L->v.state = IDLE;
        LINK_messageDone();
    }
}

int selected(ScreenState*, uint32_t id)
{
    if (id == BK02) {
        // Steps through the ports in a ring: 0, 1, 2, 3 and back to 0.
        FE_linkPort = (FE_linkPort + 1) & 3;
        if (linkservices.COMM_setport)
            linkservices.COMM_setport((int)FE_linkPort);
        showport();
    } else if (id == GO00) {
        LINK_continue(view());
        return FEMSG_RETURN_DONT_SELECT_BUTTON;
    } else if (id == BK01) {
        FE_showLinkMessage(LINKSTR_WAITING);
        FE_disableInput();
        L->v.state = CONNECTING;
        // The connection is made two ticks later in tick(), not here, which leaves time for the
        // waiting message to be seen before the call.
        L->v.countdown = CONNECTFRAMES;
    } else if ((id == ATT1 || id == ATT2) && svc_isnetgame()) {
        LINK_disconnect();
        // Called at once rather than left to the next tick, so the names and the highlight change
        // with the button.
        dropped();
    }
    return -1;
}

NameEntry* entry()
{
    return &L->entry;
}

int handle(ScreenState*, int message, uint32_t)
{
    // The link screens keep Start to themselves: the Return that ends a
    // name entry is Start too.
    return message == FEMSG_START_PUSHED ? FEMSG_RETURN_DONT_CHANGE_SCREEN : -1;
}

} // namespace

const Sc73View* SC73_view()
{
    return L ? &L->v : nullptr;
}

int FESC73(ScreenState* screen, int message, uint32_t parameter)
{
    static const LinkScreen s = {(void**)&L, "FESC73 Locals", (int)sizeof(Locals), CABLEKIND, entry, enter, tick,
                                 shownames, handle, selected};
    return LINK_runScreen(s, screen, message, parameter);
}
