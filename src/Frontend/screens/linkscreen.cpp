// What the cable and modem link screens share.
#include "Frontend/screens/linkscreen.h"

#include <cstring>

#include "Frontend/feaddr.h"
#include "Frontend/febase.h"
#include "Frontend/fechat.h"
#include "Frontend/fechoice.h"
#include "Frontend/fecontrollers.h"
#include "Frontend/fectrl.h"
#include "Frontend/feexch.h"
#include "Frontend/fekeyb.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesession.h"
#include "netgame/commops.h"
#include "system/arena.h"
#include "system/inputsvc.h"
#include "system/linksvc.h"
#include "system/matchset.h"

namespace {

// The lobby's, the cable's and the modem's screen in the link-type
// button's order.
const char* const ROUND[3] = {"SC75", "SC73", "SC74"};
// The link kinds, entry for entry with ROUND: LINK_otherScreen finds an index here and uses it
// there, so both must change together.
constexpr int ROUNDKIND[3] = {3, 1, 2};

// The object gets the pointer, not a copy, so the text must stay valid while the object shows it.
// An id without an object is skipped.
void settext(uint32_t id, const char* text)
{
    if (FeObject* o = FEOBJ_findObject(id)) {
        o->literalText = text;
        FEOBJ_setRedraw(o);
    }
}

} // namespace

int LINK_linked()
{
    return svc_machinecount() >= 2 && svc_isnetgame();
}

// The match type a new link sets is 2, the front end's own one beside the
// ordinary (0), training (1) and competition (4, 5) kinds; the match
// preparation of the game mode may set another before the match.
void LINK_newLinkDefaults()
{
    feselection.home = 9;
    feselection.away = 1;
    matchsettings.matchtype = 2;
}

void LINK_giveNames()
{
    // Either service pointer may be null, so both are tested before the call.
    if (linkservices.COMM_setplayername)
        linkservices.COMM_setplayername(FE_machineName);
    if (linkservices.COMM_setgamename)
        linkservices.COMM_setgamename(FE_matchName);
}

void LINK_showNames(uint32_t machine, uint32_t first, uint32_t second)
{
    settext(machine, FE_machineName);
    settext(first, FE_machineNames[0].name);
    settext(second, FE_machineNames[1].name);
}

void LINK_message(const LinkView& v, int textId)
{
    FE_showLinkMessage(textId);
    *v.state = v.messageState;
    *v.countdown = LINK_MESSAGEFRAMES;
}

void LINK_connected(const LinkView& v, int r, void (*shownames)(), void (*look)(int on), int cancelled)
{
    if (r == COMM_CONNECTED) {
        // The exchange comes first so that the names are there when shownames runs. A failed or
        // cancelled connect leaves *v.connected as it was.
        FE_exchangeMachineNames();
        shownames();
        look(1);
        *v.connected = 1;
        LINK_message(v, LINKSTR_CONNECTED);
    } else {
        LINK_message(v, r == COMM_CONNECT_CANCELLED ? cancelled : LINKSTR_FAILED);
    }
}

int LINK_continue(const LinkView& v)
{
    if (LINK_linked()) {
        FE_changeScreen("SC02");
        return 1;
    }
    FE_showLinkMessage(LINKSTR_ALONE);
    // LINK_message leaves the input alone, but here it goes off, so LINK_messageDone has to run
    // when the countdown ends to turn it on again.
    FE_disableInput();
    *v.state = v.messageState;
    *v.countdown = LINK_MESSAGEFRAMES;
    return 0;
}

void LINK_disconnect()
{
    if (!svc_isnetgame())
        return;
    if (linkservices.COMM_endsession)
        linkservices.COMM_endsession();
    FE_setControlSlot(0);
}

void LINK_machineNameDone()
{
    // The default goes in before LINK_giveNames, so the session is not handed an empty name.
    if (!FE_machineName[0])
        std::strcpy(FE_machineName, "PLAYER");
    LINK_giveNames();
}

void LINK_exit(int kind)
{
    // The modem screen's block of the Start shortcut ends with the screen.
    FE_allowStartShortcut();
    if (svc_isnetgame()) {
        FE_linkIndex = svc_command(10, nullptr, 0) ? 0 : 1;
        FE_exchangeCustomTeams();
        FE_setLinkKind(kind);
    } else {
        FE_restoreCustomTeams();
        FE_setLinkKind(0);
    }
}

// Adding 2 modulo 3 steps one back without going below 0: from the cable at index 1, right gives 2
// (SC74) and left gives (1 + 2) % 3 = 0 (SC75). A kind missing from the table stops the search at
// index 2 and counts as the modem.
void LINK_otherScreen(int kind, int right)
{
    int at = 0;
    while (at < 2 && ROUNDKIND[at] != kind)
        at++;
    FE_changeScreen(ROUND[(at + (right ? 1 : 2)) % 3]);
}

void LINK_back()
{
    FE_setLinkKind(0);
    FE_changeScreen("SC01");
}

void LINK_nameOrBack(ScreenState* screen, NameEntry* entry, uint32_t id)
{
    // An id other than "bk03" is taken as Back, so the caller must filter the ids first, as
    // LINK_runScreen does.
    if (id != FEOBJ_id("bk03")) {
        LINK_back();
        return;
    }
    FE_startNameEntry(entry, FE_machineName, 12, FEMSG_USER_MESSAGE_1);
    FE_sendMessage(screen, FEMSG_BUTTON_UNSELECTED, id);
}

int LINK_sideways(int kind, int message, uint32_t parameter)
{
    if (parameter == FEOBJ_id("BT00")) {
        LINK_otherScreen(kind, message == FEMSG_SELECTION_RIGHT);
        return 1;
    }
    if (parameter == FEOBJ_id("BC01") && message == FEMSG_SELECTION_LEFT) {
        LINK_back();
        return 1;
    }
    return 0;
}

void LINK_selectLinkType(ScreenState* screen)
{
    FEOBJ_select(FEOBJ_id("BT00"));
    FE_sendMessage(screen, FEMSG_BUTTON_SELECTED, FEOBJ_id("BT00"));
}

void LINK_postEnter(ScreenState* screen)
{
    // While linked, or when coming from the main menu, the button is left alone.
    if (!svc_isnetgame() && strcmp(screen->previousName, "SC01") != 0)
        LINK_selectLinkType(screen);
}

void LINK_messageDone()
{
    FE_enableInput();
    FE_hideLinkMessage();
    FE_armEscape();
}

// The size includes the terminator: at most size - 1 characters are written, the rest is dropped
// and the text still ends in 0. Size 6 with "%s!" and "HELLO" gives "HELLO". Null texts count as
// empty, and a third "%s" prints nothing.
void LINK_format(char* out, int size, const char* format, const char* first, const char* second)
{
    if (size <= 0)
        return;
    const char* args[2] = {first ? first : "", second ? second : ""};
    int used = 0, at = 0;
    auto put = [&](char c) {
        if (at < size - 1)
            out[at++] = c;
    };
    for (const char* f = format ? format : ""; *f; f++) {
        // A "%" at the very end finds the terminator in f[1], fails both tests and is copied.
        if (f[0] == '%' && f[1] == 's') {
            for (const char* a = used < 2 ? args[used] : ""; *a; a++)
                put(*a);
            used++;
            f++;
        } else if (f[0] == '%' && f[1] == '%') {
            put('%');
            f++;
        } else {
            put(*f);
        }
    }
    out[at] = 0;
}

int LINK_runScreen(const LinkScreen& s, ScreenState* screen, int message, uint32_t parameter)
{
    if (message == FEMSG_PRE_ENTER) {
        *s.locals = ARENA_reservememadrz(s.tag, s.size, 0);
        // If the reservation fails the pointer stays null, and the test below then sends later
        // messages to the base handler instead of the callbacks, whose name entry lives in the
        // locals. Clearing the pointer at FEMSG_PURGE has the same effect.
        if (*s.locals)
            s.enter(screen, message, parameter);
        else
            FE_screenInit(screen, message, parameter, nullptr);
        return 0;
    }
    if (!*s.locals)
        return FE_screenDefault(screen, message, parameter);
    if (message == FEMSG_PURGE) {
        ARENA_purgememadr(*s.locals);
        *s.locals = nullptr;
        FE_saveAddressBook();
        return 0;
    }
    // This runs before the name entry is looked at, so the screen's handler sees messages even
    // while a name is being typed. A result of 0 counts as handled.
    if (const int r = s.handle(screen, message, parameter); r >= 0)
        return r;
    const NameEntry* entry = s.entry();
    switch (message) {
    case FEMSG_TICK_SCREEN:
        s.tick();
        break;
    case FEMSG_POST_ENTER:
        LINK_postEnter(screen);
        break;
    case FEMSG_EXIT:
        LINK_exit(s.kind);
        break;
    case FEMSG_USER_MESSAGE_1:
        LINK_machineNameDone();
        s.shownames();
        return 0;
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
        if (entry->state || LINK_sideways(s.kind, message, parameter))
            return 0;
        break;
    case FEMSG_BUTTON_SELECTED:
        if (entry->state)
            return 0;
        // Caught ahead of the selected callback, which therefore does not get these two ids from
        // here.
        if (parameter == FEOBJ_id("bk03") || parameter == FEOBJ_id("BC01")) {
            LINK_nameOrBack(screen, s.entry(), parameter);
            return FEMSG_RETURN_DONT_SELECT_BUTTON;
        }
        if (const int r = s.selected(screen, parameter); r >= 0)
            return r;
        break;
    default:
        break;
    }
    // The state is read afresh, since the tick may have changed it. Messages that broke out of the
    // switch, such as FEMSG_EXIT, have had their shared work done by now; during a name entry just
    // the tick goes on to the base handler.
    if (entry->state && message != FEMSG_TICK_SCREEN)
        return 0;
    return FE_screenDefault(screen, message, parameter);
}
