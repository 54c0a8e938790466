// The network lobby.
#include "Frontend/screens/fesc75.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Frontend/feaddr.h"
#include "Frontend/febase.h"
#include "Frontend/fechat.h"
#include "Frontend/fechoice.h"
#include "Frontend/fecontrollers.h"
#include "Frontend/fectrl.h"
#include "Frontend/feexch.h"
#include "Frontend/fenav.h"
#include "Frontend/feobj.h"
#include "Frontend/fescreen.h"
#include "Frontend/fesession.h"
#include "Frontend/feshape.h"
#include "Frontend/fetrace.h"
#include "Frontend/screens/fesc21.h"
#include "Frontend/screens/linkscreen.h"
#include "cmn/ticks.h"
#include "netgame/comm.h"
#include "system/arena.h"
#include "system/inputsvc.h"
#include "system/linksvc.h"
#include "win/abort.h"

namespace {

// Reserved on FEMSG_PRE_ENTER and purged on FEMSG_PURGE. The view in it (browsing, hosting,
// joined) decides what the rows list and what their buttons do, and the phase decides what
// statusstep() does on a tick.
Sc75Locals* L;
// This and the two variables below live outside the locals, so they outlast the screen: a loss can
// be noted while the lobby is away, and a return to it still knows the machine count. SC75_reset()
// clears all three.
uint32_t dropped;           // the session lost this machine's game
uint32_t nextrefresh;       // library ticks
int machinecount;           // the session's machines in the game

constexpr uint32_t BK01 = FEOBJ_id("bk01"), BK03 = FEOBJ_id("bk03"), BK04 = FEOBJ_id("bk04"),
                   GO00 = FEOBJ_id("GO00"), BT00 = FEOBJ_id("BT00"), BT01 = FEOBJ_id("BT01"),
                   NU02 = FEOBJ_id("NU02"), ATT1 = FEOBJ_id("ATT1");
constexpr uint32_t NAMES[SC75_ROWS] = {FEOBJ_id("bk05"), FEOBJ_id("bk07"), FEOBJ_id("bk09"), FEOBJ_id("bk10")};
constexpr uint32_t BUTTONS[SC75_ROWS] = {FEOBJ_id("ATT1"), FEOBJ_id("ATT2"), FEOBJ_id("BU00"), FEOBJ_id("BU01")};
// The link and name objects that wait while a game is on.
constexpr uint32_t LINKOBJECTS[] = {FEOBJ_id("AR02"), BT01, BT00, FEOBJ_id("AR00"), FEOBJ_id("AR01"), BK03, BK04, BK01};
constexpr int STR_HOSTLABEL = 327, STR_LEAVE = 334, STR_JOINLABEL = 332, STR_HOST = 333, STR_PLAYERROW = 338,
              STR_JOINING = 340, STR_JOINED = 341, STR_NOANSWER = 344, STR_GAMEROW = 345, STR_TOOFEW = 382,
              STR_NONETWORK = 384, STR_NOSERVICE = 385;
constexpr int MESSAGEFRAMES = 25;
constexpr int NAMECAPACITY = 12;

int ishost()
{
    return svc_command(COMM_ISHOST, nullptr, 0) != 0;
}

int startlink()
{
    // A missing service reads as COMM_NO_SERVICE, which enteralone() answers with a message.
    return linkservices.COMM_startlink ? linkservices.COMM_startlink(COMM_START_NETWORK) : COMM_NO_SERVICE;
}

void endsession()
{
    if (linkservices.COMM_endsession)
        linkservices.COMM_endsession();
}

void listchanged()
{
    if (linkservices.COMM_markplayerlist)
        linkservices.COMM_markplayerlist();
}

void clearplayerjoined()
{
    if (linkservices.COMM_clearplayerjoined)
        linkservices.COMM_clearplayerjoined();
}

// An accepted player waits for the host's connection.
int playerwaiting()
{
    return linkservices.COMM_playerwaiting && linkservices.COMM_playerwaiting();
}

void opengame()
{
    if (linkservices.COMMNETW_opengame)
        linkservices.COMMNETW_opengame();
}

void showmessage(int text)
{
    FE_showLinkMessage(text);
    // Kept as the record of the message on display, -1 for none; the guard lets the message itself
    // work without the locals.
    if (L)
        L->messageShown = text;
    char value[16];
    snprintf(value, sizeof value, "%d", text);
    FE_tracePanel("lobby message", value);
}

void hidemessage()
{
    FE_hideLinkMessage();
    if (L)
        L->messageShown = -1;
}

// A message that holds the input for 25 frames.
void holdmessage(int text)
{
    showmessage(text);
    FE_disableInput();
    L->phase = SC75_MESSAGE;
    // statusstep() counts this down and then gives the input back, so the phase and the countdown
    // must be set together with the disabling.
    L->countdown = MESSAGEFRAMES;
}

// A row's name and caption ("" and none: blank).
void showrow(int row, const char* text, int caption)
{
    FEOBJ_textPointer(NAMES[row], text);
    if (FeObject* o = FEOBJ_findObject(NAMES[row]))
        FEOBJ_setRedraw(o);
    FEOBJ_textId(BUTTONS[row], caption < 0 ? FEOBJ_NOTEXT : (uint16_t)caption);
    if (FeObject* b = FEOBJ_findObject(BUTTONS[row]))
        FEOBJ_setRedraw(b);
}

void blankrows()
{
    for (int r = 0; r < SC75_ROWS; r++)
        showrow(r, "", -1);
}

// A trace line when the rows' count changed: "listed 1 games NAME" or
// "players 2 NAME, NAME" (an input script waits for its first word).
void tracerows(const char* what, int n, int before, const char* (*name)(int))
{
    // Only a changed count is traced, so a name replaced by another at the same count writes
    // nothing.
    if (n == before || n <= 0)
        return;
    char line[200];
    int at = snprintf(line, sizeof line, "%s %d", what, n);
    // snprintf returns the length it wanted, so a cut line takes at past the buffer size and the
    // loop ends before the remaining size could go negative.
    for (int r = 0; r < n && at > 0 && at < (int)sizeof line; r++)
        at += snprintf(line + at, sizeof line - at, "%s%.32s", r ? ", " : " ", name(r));
    FE_traceFigures(line);
}

void showgames()
{
    const int n = std::clamp(L->gameCount, 0, SC75_ROWS);
    // Must come before gamesShown is updated, since it compares the new count with the old one.
    tracerows("listed", n, L->gamesShown, [](int r) -> const char* { return L->games[r].name; });
    L->gamesShown = n;
    for (int r = 0; r < SC75_ROWS; r++)
        if (r < n)
            showrow(r, L->games[r].name, STR_GAMEROW);
        else
            showrow(r, "", -1);
}

void showplayers()
{
    const int n = std::clamp(machinecount, 0, SC75_ROWS);
    tracerows("players", n, L->machinesShown, [](int r) -> const char* { return FE_machineNames[r].name; });
    L->machinesShown = n;
    for (int r = 0; r < SC75_ROWS; r++)
        if (r < n)
            showrow(r, FE_machineNames[r].name, STR_PLAYERROW);
        else
            showrow(r, "", -1);
}

void outofnavigation()
{
    for (uint32_t id : LINKOBJECTS)
        FEOBJ_disable(id);
}

// The machine leaves the game it hosted or joined (the dropped flag was
// seen, or the player chose to leave).
void leave()
{
    // The old session has to end before startlink() opens the network afresh for browsing. The
    // names are given again in between.
    endsession();
    LINK_giveNames();
    startlink();
    FE_setLobbyView(SC75_BROWSING);
    L->startRelaySent = 0;
    // Cleared here so that one loss is handled once; FE_refreshLobby() would otherwise leave again
    // on each tick.
    dropped = 0;
    clearplayerjoined();
    FE_netMatchPlayed = 0;
    FE_setMouseCode(0, 0);
    L->linkedAtEntry = 0;
}

void takerelay()
{
    uint8_t relay[4] = {};
    if (!svc_command(COMM_TAKERELAY, relay, 0))
        return;
    // The relay is four bytes, lowest first, whatever the machine's byte order: 1, 2, 0, 0 reads
    // as 513.
    const uint32_t value = (uint32_t)relay[0] | (uint32_t)relay[1] << 8 | (uint32_t)relay[2] << 16 |
                           (uint32_t)relay[3] << 24;
    // Only a host acts on the start relay: it ends the joining message, gives the input back and
    // opens both ways on, the GO00 button and the Start shortcut.
    if (value == SC75_STARTRELAY && L->view == SC75_HOSTING) {
        FE_enableInput();
        hidemessage();
        if (FeObject* go = FEOBJ_findObject(GO00))
            go->f.type = FEOBJ_SELECTABLE;
        FE_allowStartShortcut();
        // The list is marked as changed in answer to a machine that found no names;
        // exchangenames() sends that request.
        clearplayerjoined();
    } else if (value == SC75_NAMERELAY && ishost()) {
        listchanged();
    }
}

void exchangenames()
{
    int count = 0;
    // When there is nothing to exchange, the old count and rows stay as they are.
    if (!linkservices.COMM_exchangenames || !linkservices.COMM_exchangenames(FE_machineNames, &count))
        return;
    machinecount = std::clamp(count, 0, SC75_ROWS);
    // An empty list means the names have not arrived, so this machine asks for them by relay.
    if (machinecount <= 0) {
        svc_command(COMM_SENDRELAY, nullptr, (int)SC75_NAMERELAY);
        logprintf(nullptr, 0, "Requested machines in game\n");
    }
    if (linkservices.COMM_setmachinecount)
        linkservices.COMM_setmachinecount(machinecount);
    // The last free row closes the game to further players, and gameFull keeps that to a single
    // call.
    if (ishost() && machinecount == SC75_ROWS && !L->gameFull) {
        L->gameFull = 1;
        if (linkservices.COMM_closegame)
            linkservices.COMM_closegame();
    }
    showplayers();
}

int joinresult(int result)
{
    if (result == COMM_CONNECTED)
        return STR_JOINED;
    for (const auto& r : SC75_REFUSALS)
        if (result == r[0])
            return r[1];
    // A result that is not in the refusal table is shown as no answer.
    return STR_NOANSWER;
}

void statusstep()
{
    // The join runs on the tick after the row was pressed, so the joining message is put up before
    // the call is made.
    if (L->phase == SC75_JOINING) {
        const int result = linkservices.COMM_joinlobbygame ? linkservices.COMM_joinlobbygame((int)L->chosenGame) : 0;
        showmessage(joinresult(result));
        // The view is set before the refresh below, because FE_refreshLobby() lists games only
        // while browsing.
        FE_setLobbyView(result == COMM_CONNECTED ? SC75_JOINED : SC75_BROWSING);
        if (result != COMM_CONNECTED)
            FE_refreshLobby(1);
        L->phase = SC75_MESSAGE;
        // The input was disabled when the join began; the message phase started here is what
        // enables it again, after success and failure alike.
        L->countdown = MESSAGEFRAMES;
    } else if (L->phase == SC75_MESSAGE) {
        if (L->countdown > 0)
            L->countdown--;
        if (L->countdown == 0) {
            FE_enableInput();
            L->phase = SC75_NOPHASE;
            hidemessage();
        }
    }
    // Runs on every tick in every phase; with 0 it keeps to its own timer.
    FE_refreshLobby(0);
}

void hostfirst()
{
    if (!svc_isnetgame() && linkservices.COMM_setfirsthosting)
        linkservices.COMM_setfirsthosting(1);
}

void enterlinked()
{
    // Must be set before FE_setLobbyView(SC75_HOSTING), which would otherwise reopen the link and
    // host a new game over the running one.
    L->linkedAtEntry = 1;
    if (ishost()) {
        // machinecount still holds the count from before the lobby was left, so a full game is not
        // opened again.
        if (machinecount >= SC75_ROWS)
            L->gameFull = 1;
        else
            opengame();
        FE_setLobbyView(SC75_HOSTING);
    } else {
        FE_setLobbyView(SC75_JOINED);
    }
    listchanged();
    // This machine is already in the game, so tick() must not send its join again.
    L->startRelaySent = 1;
    L->noNetwork = 0;
    FE_refreshLobby(1);
}

void enteralone(int hosting)
{
    L->linkedAtEntry = 0;
    FE_setLinkKind(3);
    // The network is started only if the hosting service reported ready; otherwise its own result
    // decides below.
    int result = hosting;
    if (hosting == COMM_LINK_READY)
        result = startlink();
    if (result == COMM_LINK_FAILED || result == COMM_NO_SERVICE) {
        showmessage(result == COMM_LINK_FAILED ? STR_NONETWORK : STR_NOSERVICE);
        for (uint32_t id : {BK03, BK04, BK01, GO00})
            FEOBJ_disable(id);
        FE_blockStartShortcut();
        // Must be set before FE_setLobbyView(): the flag keeps the browsing view from enabling the
        // objects just disabled, and stops FE_refreshLobby() from listing games.
        L->noNetwork = 1;
        blankrows();
    } else if (result == COMM_LINK_READY) {
        LINK_newLinkDefaults();
        L->noNetwork = 0;
    }
    LINK_giveNames();
    FE_setLobbyView(SC75_BROWSING);
    L->startRelaySent = 0;
}

void enter(ScreenState* screen, int message, uint32_t parameter)
{
    L->messageShown = -1;
    const int linked = svc_isnetgame();
    FE_setHighlight(screen, linked ? ATT1 : BT00);
    FE_screenInit(screen, message, parameter, nullptr);
    // Comes before enterlinked() and enteralone(), as the latter may put up a network message that
    // has to stay.
    hidemessage();
    hostfirst();
    const int hosting = linkservices.COMMNETW_hostgame ? linkservices.COMMNETW_hostgame() : COMM_NO_SERVICE;
    FE_loadAddressBook();
    if (linked)
        enterlinked();
    else
        enteralone(hosting);
    // Starts level with the present count, so only machines that join from now on are announced.
    L->previousCount = machinecount;
    FEOBJ_textPointer(BK03, FE_machineName);
    FEOBJ_textPointer(BK04, FE_matchName);
    FE_resetNameEntry(&L->nameEntry);
    FE_closeChat(&FE_lobbyChat);
    statusstep();
    FE_setBackdropFile(FE_packCode("BKMP"));
    // The team badges' places lie under the rows: no badge here (hiding
    // the objects is not enough, the frame's badge refresh shows the main
    // menu's again).
    FE_setTeamBadges(-1, -1);
}

void tick()
{
    FE_nameEntryStep(&L->nameEntry);
    // Runs first because it may refresh machinecount, which the tests below compare with the
    // previous tick's count.
    statusstep();
    // A host going from 1 machine to 2 announces the join. This phase has no countdown: it lasts
    // until the start relay arrives, the player is lost or another phase replaces it.
    if (L->view == SC75_HOSTING && machinecount > L->previousCount && machinecount >= 2) {
        L->phase = SC75_PLAYERJOINED;
        showmessage(STR_JOINING);
        // The moment a player joined: the rows may show both at their
        // first trace line, so an input script waits for this one.
        char line[32];
        snprintf(line, sizeof line, "joined %d", machinecount);
        FE_traceFigures(line);
    } else if (L->view == SC75_HOSTING && L->phase == SC75_PLAYERJOINED && machinecount < 2) {
        // The player who joined was lost again: hosting alone.
        L->phase = SC75_NOPHASE;
        hidemessage();
    } else if (L->view == SC75_JOINED && machinecount > L->previousCount && !L->startRelaySent) {
        // Remembered once the session took it (it refuses one while a
        // barrier runs): till then the count stays grown, and the next
        // frame sends it again.
        if (!linkservices.COMM_sendjoinnow || !linkservices.COMM_sendjoinnow())
            return;
        L->startRelaySent = 1;
        // The newest machine is the last in the list: with 3 machines this one takes index 2.
        // leavefromrow() compares rows with it.
        FE_linkIndex = (uint32_t)std::max(machinecount - 1, 0);
    }
    L->previousCount = machinecount;
}

void startname(ScreenState* screen, uint32_t button)
{
    char* buffer = button == BK03 ? FE_machineName : FE_matchName;
    // Each name ends with its own message, and namedone() tells them apart by it.
    const uint32_t end = button == BK03 ? FEMSG_USER_MESSAGE_1 : FEMSG_USER_MESSAGE_2;
    FE_startNameEntry(&L->nameEntry, buffer, NAMECAPACITY, end);
    // selected() answers 0, which keeps the default handling from this press, so the button is
    // released here by hand.
    FE_callHandler(screen, FEMSG_BUTTON_UNSELECTED, button);
}

int rowof(uint32_t button)
{
    for (int r = 0; r < SC75_ROWS; r++)
        if (BUTTONS[r] == button)
            return r;
    return -1;
}

// A row button in a game: row 0 (the host's) or this machine's own row
// leaves it.
void leavefromrow(int row)
{
    // With a loss already noted, the next refresh does the leaving. Any other machine's row is
    // ignored.
    if (dropped || (row != 0 && row != (int)FE_linkIndex))
        return;
    // Taken before the session ends, while this machine still counts as its host.
    const int wasfull = ishost() && machinecount >= SC75_ROWS;
    endsession();
    // A full game was closed to new players, so it is opened again once the session is over.
    if (wasfull)
        opengame();
    L->gameFull = 0;
    LINK_giveNames();
    startlink();
    FE_setLobbyView(SC75_BROWSING);
    L->startRelaySent = 0;
    FE_netMatchPlayed = 0;
    FE_setMouseCode(0, 0);
    L->linkedAtEntry = 0;
    FE_setControlSlot(0);
}

int continuegame()
{
    // Both counts must reach 2: the session's own and the one from the exchanged names. A machine
    // that is connected but not yet listed is still too few.
    if (svc_machinecount() < 2 || machinecount < 2) {
        holdmessage(STR_TOOFEW);
        FE_blockStartShortcut();
        return FEMSG_RETURN_DONT_SELECT_BUTTON;
    }
    FE_changeScreen("SC02");
    return FEMSG_RETURN_DONT_SELECT_BUTTON;
}

// An answer of 0 or more ends the message in FESC75; -1 passes the button on to the default
// handling.
int selected(ScreenState* screen, uint32_t button)
{
    if (button == BK03 || button == BK04) {
        startname(screen, button);
        return 0;
    }
    if (button == BK01 && L->view == SC75_BROWSING) {
        FE_setLobbyView(SC75_HOSTING);
        return 0;
    }
    if (button == GO00)
        return continuegame();
    const int row = rowof(button);
    if (row < 0)
        return -1;
    if (L->view == SC75_BROWSING) {
        // Rows beyond the listed games are blank, and pressing one does nothing.
        if (row < std::clamp(L->gameCount, 0, SC75_ROWS)) {
            // The join goes by the index the entry carries, not by the row it is shown on.
            L->chosenGame = (uint32_t)L->games[row].index;
            // An input script presses until the join starts: a busy host
            // may miss a listing, and its row then shows nothing to press.
            char line[48];
            snprintf(line, sizeof line, "joining %.32s", L->games[row].name);
            FE_traceFigures(line);
            showmessage(STR_JOINING);
            L->phase = SC75_JOINING;
            FE_disableInput();
        }
    } else {
        leavefromrow(row);
    }
    return 0;
}

void namedone(int message)
{
    if (message == FEMSG_USER_MESSAGE_1) {
        // An emptied name is replaced by a default before it is given to the link, so other
        // machines do not see a blank one.
        if (!FE_machineName[0])
            snprintf(FE_machineName, sizeof FE_machineName, "PLAYER");
        LINK_giveNames();
        FEOBJ_textPointer(BK03, FE_machineName);
    } else {
        if (!FE_matchName[0])
            snprintf(FE_matchName, sizeof FE_matchName, "GAME");
        LINK_giveNames();
        FEOBJ_textPointer(BK04, FE_matchName);
    }
}

int sideways(int message, uint32_t parameter)
{
    // While hosting or joined, this keeps the game from being left sideways. An answer of 0 lets
    // the default handling go on.
    if (L->view != SC75_BROWSING)
        return 0;
    if (parameter == BT00) {
        FE_changeScreen(message == FEMSG_SELECTION_LEFT ? "sc74" : "sc73");
        return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
    }
    if (parameter == BT01 && message == FEMSG_SELECTION_LEFT) {
        FE_setLinkKind(0);
        FE_netMatchPlayed = 0;
        FE_changeScreen("SC01");
        return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
    }
    return 0;
}

int startpushed()
{
    const FeObject* go = FEOBJ_findObject(GO00);
    // Start needs GO00 to be selectable as well as a second machine in the session. takerelay()
    // makes the button selectable when the start relay arrives at a host.
    if (!go || go->f.type != FEOBJ_SELECTABLE || svc_machinecount() <= 1) {
        holdmessage(STR_TOOFEW);
        return FEMSG_RETURN_CANCEL_FURTHER_PROCESSING;
    }
    return 0;
}

} // namespace

const Sc75Locals* SC75_locals()
{
    return L;
}

void FE_setNetDropped()
{
    // Only a note is made, so this can be called while the screen is away; FE_refreshLobby() does
    // the leaving on a later tick.
    dropped = 1;
}

void SC75_reset()
{
    dropped = 0;
    nextrefresh = 0;
    machinecount = 0;
}

void FE_setLobbyView(uint32_t view)
{
    if (!L)
        return;
    L->view = view;
    // The captions for joining are set first for every view, and hosting then replaces them.
    FEOBJ_textId(NU02, STR_JOINLABEL);
    FEOBJ_textId(BK01, STR_HOST);
    if (view == SC75_HOSTING) {
        FEOBJ_textId(NU02, STR_HOSTLABEL);
        FEOBJ_textId(BK01, STR_LEAVE);
        // A game that was already running when the lobby was entered is shown as it is; only a
        // fresh one is created, with this machine at index 0.
        if (!L->linkedAtEntry) {
            if (linkservices.COMM_reopenlink)
                linkservices.COMM_reopenlink();
            if (linkservices.COMM_hostlobbygame)
                linkservices.COMM_hostlobbygame();
            FE_linkIndex = 0;
            FE_customTeamsTaken = 0;
        }
        // The highlight moves to the first row before the link objects are disabled, since it may
        // be standing on one of them.
        FE_highlightId(ATT1);
        outofnavigation();
    } else if (view == SC75_JOINED) {
        outofnavigation();
    } else if (!L->noNetwork) {
        FEOBJ_enableAll();
    }
}

void FE_refreshLobby(int force)
{
    if (!L || L->noNetwork)
        return;
    const uint32_t now = getticks();
    if (dropped) {
        // leave() sets the browsing view, so the same call carries on below and, being forced,
        // lists the games at once.
        leave();
        force = 1;
    }
    // The signed difference stays right when the tick counter wraps: now 5 against a due time of
    // 0xFFFFFFF0 gives 21, which is due.
    const int due = force || (int32_t)(now - nextrefresh) >= 0;
    if (L->view == SC75_BROWSING) {
        if (!due)
            return;
        nextrefresh = now + SC75_REFRESHTICKS;
        // Zeroed, so entries the service does not fill copy over as empty ones.
        CommGameEntry games[COMM_LISTED] = {};
        const int n = linkservices.COMM_listgames ? linkservices.COMM_listgames(games) : 0;
        L->gameCount = std::clamp(n, 0, SC75_ROWS);
        for (int i = 0; i < SC75_ROWS; i++) {
            L->games[i] = games[i];
            // The last byte is forced to zero, so a name that fills its field still ends.
            L->games[i].name[sizeof L->games[i].name - 1] = 0;
        }
        showgames();
        return;
    }
    // Relays are taken on each call, before the timer is looked at, so a start or names request
    // does not wait for the next refresh.
    takerelay();
    // The joining guest gives up 500 ticks after it asked; a refresh 400
    // ticks away (longer on a busy host) would connect it too late.
    if (!due && !playerwaiting())
        return;
    nextrefresh = now + SC75_REFRESHTICKS;
    exchangenames();
}

int FESC75(ScreenState* screen, int message, uint32_t parameter)
{
    if (message == FEMSG_PRE_ENTER) {
        L = (Sc75Locals*)ARENA_reservememadrz("SC75 Locals", (int32_t)sizeof(Sc75Locals), 0);
        if (!L) {
            FE_screenInit(screen, message, parameter, nullptr);
            return 0;
        }
        enter(screen, message, parameter);
        return 0;
    }
    if (!L)
        return FE_screenDefault(screen, message, parameter);
    switch (message) {
    case FEMSG_TICK_SCREEN:
        tick();
        break;
    case FEMSG_POST_ENTER:
        // Arriving unlinked from a screen other than the main menu selects BT00 straight away.
        if (!svc_isnetgame() && strcmp(screen->previousName, "SC01") != 0)
            FE_callHandler(screen, FEMSG_BUTTON_SELECTED, BT00);
        break;
    case FEMSG_START_PUSHED:
        if (const int r = startpushed())
            return r;
        break;
    case FEMSG_SELECTION_LEFT:
    case FEMSG_SELECTION_RIGHT:
        // A non-zero answer ends the message here; 0 passes it to the default handling below.
        if (const int r = sideways(message, parameter))
            return r;
        break;
    case FEMSG_BUTTON_SELECTED:
        if (const int r = selected(screen, parameter); r >= 0)
            return r;
        break;
    case FEMSG_USER_MESSAGE_1:
    case FEMSG_USER_MESSAGE_2:
        namedone(message);
        return 0;
    case FEMSG_EXIT:
        // Leaving with a game on exchanges the custom teams with the other machines; without one,
        // this machine's are restored.
        if (svc_isnetgame())
            FE_exchangeCustomTeams();
        else
            FE_restoreCustomTeams();
        break;
    case FEMSG_PURGE:
        FE_saveAddressBook();
        // The link kind stays at 3 only if the session goes on after the lobby; otherwise it
        // returns to 0.
        FE_setLinkKind(svc_isnetgame() ? 3 : 0);
        ARENA_purgememadr(L);
        L = nullptr;
        return 0;
    default:
        break;
    }
    // While a name is being typed, messages that got this far stop here, so the default handling
    // cannot move or select.
    if (L && L->nameEntry.state)
        return 0;
    return FE_screenDefault(screen, message, parameter);
}
