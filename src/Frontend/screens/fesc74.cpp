// SC74, the modem link.
#include "Frontend/screens/fesc74.h"

#include "Frontend/feaddr.h"
#include "Frontend/febase.h"
#include "Frontend/fechat.h"
#include "Frontend/fechoice.h"
#include "Frontend/fecontrollers.h"
#include "Frontend/fekeyb.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/screens/linkscreen.h"
#include "netgame/commops.h"
#include "system/arena.h"
#include "system/inputsvc.h"
#include "system/linksvc.h"

namespace {

// ANSWERING, DIALLING and MESSAGE share one countdown in the view, and the state says what tick()
// does when it runs out. IDLE waits for nothing.
enum : uint32_t { IDLE = 0, ANSWERING = 1, DIALLING = 2, MESSAGE = 3 };
constexpr int MODEMKIND = 2;
constexpr uint32_t DIALFRAMES = 2, ANSWERFRAMES = 4;
constexpr uint32_t BOOKNAMELEN = 20;

// "FESC74 Locals".
struct Locals {
    Sc74View v;
    NameEntry entry;
};
// Never assigned here: FESC74 hands its address to LINK_runScreen, and SC74_view() treats null as
// the screen being away.
Locals* L;

constexpr uint32_t BT00 = FEOBJ_id("BT00"), BC01 = FEOBJ_id("BC01"), BK01 = FEOBJ_id("bk01"),
                   BK03 = FEOBJ_id("bk03"), GO00 = FEOBJ_id("GO00"), ATT5 = FEOBJ_id("ATT5"),
                   ATT6 = FEOBJ_id("ATT6"), BB00 = FEOBJ_id("BB00"), BB06 = FEOBJ_id("BB06");
// The name, number and dial button of a row sit at the same index in these three tables, so
// rowof() turns any of their ids into the row on the page.
constexpr uint32_t NAMEROWS[FE_BOOK_ROWS] = {FEOBJ_id("BB00"), FEOBJ_id("BB02"), FEOBJ_id("BB04"), FEOBJ_id("BB06")};
constexpr uint32_t DIALROWS[FE_BOOK_ROWS] = {FEOBJ_id("BB01"), FEOBJ_id("BB03"), FEOBJ_id("BB05"), FEOBJ_id("BB07")};
constexpr uint32_t DIALBUTTONS[FE_BOOK_ROWS] = {FEOBJ_id("ATT1"), FEOBJ_id("ATT2"), FEOBJ_id("ATT3"),
                                                FEOBJ_id("ATT4")};

int rowof(const uint32_t (&ids)[FE_BOOK_ROWS], uint32_t id)
{
    for (int r = 0; r < FE_BOOK_ROWS; r++)
        if (ids[r] == id)
            return r;
    return -1;
}

void shownames()
{
    LINK_showNames(BK03, FEOBJ_id("BB08"), FEOBJ_id("BB09"));
}

// The parts of the view the shared connect and messages set.
LinkView view()
{
    return {&L->v.state, &L->v.countdown, &L->v.connected, MESSAGE};
}

void nomodem()
{
    // The address book stays usable without a modem; only the machine name, answering and going on
    // are disabled.
    FE_showLinkMessage(LINKSTR_NOMODEM);
    FEOBJ_disable(BK03);
    FEOBJ_disable(BK01);
    FEOBJ_disable(GO00);
    // BT00 and BC01 are joined to each other, so moving up and down does not land on the objects
    // just disabled.
    if (FeObject* t = FEOBJ_findObject(BT00))
        t->f.down = BC01;
    if (FeObject* b = FEOBJ_findObject(BC01))
        b->f.up = BT00;
    // The flag also stops dialrow(), GO00 and Start, which do not go by the disabled objects.
    L->v.noModem = 1;
}

void enter(ScreenState* screen, int msg, uint32_t parameter)
{
    const int linked = svc_isnetgame();
    screen->highlight = linked ? ATT5 : BT00;
    FE_screenInit(screen, msg, parameter, nullptr);
    FE_loadAddressBook();
    FE_showBookPage();
    FE_setLinkKind(MODEMKIND);
    // A link already up is kept and the modem is not started again; starting it belongs to the
    // other branch.
    if (linked) {
        L->v.noModem = 0;
        FE_setModemConnected(1);
        L->v.connected = 1;
    } else {
        const int r = linkservices.COMM_startlink ? linkservices.COMM_startlink(1) : COMM_NO_MODEM;
        // Only a ready modem gets the new link defaults, and only COMM_NO_MODEM shuts the screen
        // down; another result does neither.
        if (r == COMM_LINK_READY) {
            LINK_newLinkDefaults();
            L->v.noModem = 0;
        } else if (r == COMM_NO_MODEM) {
            nomodem();
        }
        LINK_giveNames();
        // The idle control slot is switched on and the linked one off, as there is no link yet.
        FE_setControllerEnabled(FE_MODEMIDLESLOT, 1);
        FE_setControllerEnabled(FE_MODEMLINKEDSLOT, 0);
        FE_blockStartShortcut();
    }
    LINK_giveNames();
    shownames();
    FE_resetNameEntry(&L->entry);
    FE_closeChat(&FE_lobbyChat);
    FE_updateBookArrows();
}

// The modem screen has no message of its own for a cancel.
void connected(int r)
{
    LINK_connected(view(), r, shownames, FE_setModemConnected, LINKSTR_FAILED);
}

void dial()
{
    // Looks the number up again from the entry dialrow() stored; if there is none any more, the
    // failure message takes the place of the call.
    const char* number = FE_bookDialString((int)L->v.entry);
    if (!number) {
        LINK_message(view(), LINKSTR_FAILED);
        return;
    }
    // The number must be set before COMM_connectdial, which takes no argument.
    if (linkservices.COMM_setdialstring)
        linkservices.COMM_setdialstring(number);
    connected(linkservices.COMM_connectdial ? linkservices.COMM_connectdial() : COMM_CONNECT_FAILED);
}

// The link went (the other machine hung up): the screen is idle again.
void dropped()
{
    FE_clearMachineNames();
    FE_setModemConnected(0);
    L->v.connected = 0;
    shownames();
    FE_updateBookArrows();
}

void tick()
{
    if (L->entry.state)
        FE_nameEntryStep(&L->entry);
    if (L->v.connected && !svc_isnetgame())
        dropped();
    // Returns while the countdown is idle at 0 or still running, so the switch is reached only on
    // the tick that brings it from 1 to 0. Testing for 0 first keeps the unsigned count from
    // wrapping.
    if (!L->v.countdown || --L->v.countdown)
        return;
    switch (L->v.state) {
    case ANSWERING:
        // Reset before the attempt, so an Escape pressed earlier does not count against it.
        FE_resetEscape();
        connected(linkservices.COMM_connectanswer ? linkservices.COMM_connectanswer() : COMM_CONNECT_FAILED);
        break;
    case DIALLING:
        FE_resetEscape();
        dial();
        break;
    case MESSAGE:
        L->v.state = IDLE;
        LINK_messageDone();
        break;
    default:
        break;
    }
}

// A dial button: an entry with a number is dialled.
void dialrow(int row)
{
    if (L->v.noModem || L->v.connected)
        return;
    // The row is a place on the page, the entry a place in the book: with the page starting at
    // entry 4, row 2 is entry 6.
    const int entry = FE_bookFirst() + row;
    const char* number = FE_bookDialString(entry);
    // A row without a number does nothing, not even a message.
    if (!number)
        return;
    L->v.entry = (uint32_t)entry;
    LINK_format(L->v.message, sizeof L->v.message, FE_languageString(LINKSTR_DIALLING), FE_addressBook()->name[entry],
                number);
    FE_showLinkText(L->v.message);
    FE_disableInput();
    L->v.state = DIALLING;
    // The dialling itself happens two ticks later in dial(), which leaves time for the text to be
    // seen first.
    L->v.countdown = DIALFRAMES;
}

int selected(ScreenState*, uint32_t id)
{
    AddressBook* book = FE_addressBook();
    if (const int r = rowof(NAMEROWS, id); r >= 0) {
        // The entry edits the book's own text; its end arrives as FEMSG_USER_MESSAGE_3 in
        // handle(), which redraws the page.
        FE_startNameEntry(&L->entry, book->name[FE_bookFirst() + r], BOOKNAMELEN, FEMSG_USER_MESSAGE_3);
        return FEMSG_RETURN_DONT_SELECT_BUTTON;
    }
    if (const int r = rowof(DIALROWS, id); r >= 0) {
        // Digits mode is set just before the number's entry starts. handle() clears it when the
        // entry ends, or the next name typed would be held to digits too.
        FE_setNameEntryDigits(&L->entry);
        FE_startNameEntry(&L->entry, book->dial[FE_bookFirst() + r], BOOKNAMELEN, FEMSG_USER_MESSAGE_3);
        return FEMSG_RETURN_DONT_SELECT_BUTTON;
    }
    if (const int r = rowof(DIALBUTTONS, id); r >= 0) {
        dialrow(r);
        return FEMSG_RETURN_DONT_SELECT_BUTTON;
    }
    // Answering makes sense only without a link, so the button does nothing while connected.
    if (id == BK01 && !L->v.connected) {
        FE_showLinkMessage(LINKSTR_WAITING);
        FE_disableInput();
        L->v.state = ANSWERING;
        L->v.countdown = ANSWERFRAMES;
    } else if (id == GO00) {
        if (!L->v.noModem)
            LINK_continue(view());
        // GO00 is always kept from the default selection, even when the missing modem makes it do
        // nothing.
        return FEMSG_RETURN_DONT_SELECT_BUTTON;
    } else if ((id == ATT5 || id == ATT6) && svc_isnetgame()) {
        LINK_disconnect();
        dropped();
    }
    return -1;
}

NameEntry* entry()
{
    return &L->entry;
}

int handle(ScreenState*, int message, uint32_t parameter)
{
    switch (message) {
    case FEMSG_START_PUSHED:
        // The Return that ends a name entry also arrives as Start, so Start goes on only when no
        // entry is running.
        if (!L->entry.state && !L->v.noModem)
            LINK_continue(view());
        return FEMSG_RETURN_DONT_CHANGE_SCREEN;
    case FEMSG_USER_MESSAGE_3:
        FE_clearNameEntryDigits(&L->entry);
        FE_showBookPage();
        return 0;
    case FEMSG_SELECTION_UP:
    case FEMSG_SELECTION_DOWN:
    case FEMSG_PAD_UP:
    case FEMSG_PAD_DOWN: {
        // While text is being typed, the up and down messages are swallowed so the highlight stays
        // on the field.
        if (L->entry.state)
            return 0;
        // Past the top or bottom row the book scrolls under the rows.
        const bool up = message == FEMSG_SELECTION_UP || message == FEMSG_PAD_UP;
        // Only the name fields of the top and bottom rows scroll. When FE_scrollBook moved the
        // page, the message is cancelled and the highlight stays on its row while the entries
        // shift; when it did not, the normal movement goes ahead.
        if ((up && parameter == BB00 && FE_scrollBook(-1)) || (!up && parameter == BB06 && FE_scrollBook(1)))
            return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
        return -1;
    }
    default:
        return -1;
    }
}

} // namespace

const Sc74View* SC74_view()
{
    return L ? &L->v : nullptr;
}

int FESC74(ScreenState* screen, int message, uint32_t parameter)
{
    static const LinkScreen s = {(void**)&L, "FESC74 Locals", (int)sizeof(Locals), MODEMKIND, entry, enter, tick,
                                 shownames, handle, selected};
    return LINK_runScreen(s, screen, message, parameter);
}
